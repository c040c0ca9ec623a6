// Dialog template of the survey point options "Opzioni inserimento punti" (302) of PDTM.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddOpzioniPuntiDTM = 302,
    kIdcPuntiDTMQuota = 1345,
    kIdcPuntiDTMChiediQuota = 1346,
    kIdcPuntiDTMQuotaLabel = 1347,
};

// The resource module holding it (registered on first use).
HINSTANCE terrainResourceModule();
