// Dialog template of "Sostituzione oggetti" (199); it extends the resources of the parametric
// objects. The texts of its two labels are in the module's string table.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddSostituisci = 199,
    kIdcSostNewLabel = 1073,
    kIdcSostNewList = 1071,
    kIdcSostOldLabel = 1074,
    kIdcSostOldList = 1067,
    kIdcSostPair = 3,
    kIdcSostPicture = 1374,
    kIdcSostParameter = 1069,
    kIdcSostValue = 1068,
    kIdcSostTypologies = 1065,
    kIdcSostPairEqual = 4,
    kIdcSostNewPicture = 1072,
};

HINSTANCE replaceDialogResourceModule();
