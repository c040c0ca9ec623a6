// Dialog template of the roofs' dialog "Assegnazione limiti" (310) of DDFMURO, and its caption.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddDDFMuro = 310,
    kIdcDDFMuroUpperHeight = 1357,
    kIdcDDFMuroFromStorey = 1228,
    kIdcDDFMuroUpperOverlap = 1356,
    kIdcDDFMuroUpperAssociate = 1353,
    kIdcDDFMuroUpperDetach = 1354,
    kIdcDDFMuroUpperShow = 1355,
    kIdcDDFMuroLowerHeight = 1362,
    kIdcDDFMuroLowerOverlap = 1361,
    kIdcDDFMuroLowerAssociate = 1358,
    kIdcDDFMuroLowerDetach = 1359,
    kIdcDDFMuroLowerShow = 1360,
    kIdcDDFMuroClose = 1229,
};

// The resource module holding them (registered on first use).
HINSTANCE roofsResourceModule();
