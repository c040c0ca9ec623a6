// Dialog template of the typology editor "Gestione tipologie Oggetti" (197) and its strings.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddTypologies = 197,
    kIdcTypAddParameter = 8,
    kIdcTypNew = 3,
    kIdcTypCombo = 1065,
    kIdcTypDefaults = 1066,
    kIdcTypName = 1067,
    kIdcTypValues = 1070,
    kIdcTypDelete = 1052,
    kIdcTypInsert = 1202,
    kIdcTypPicture = 1374,
};

inline constexpr UINT kIdsTypColumnName = 1057;
inline constexpr UINT kIdsTypColumnValue = 1058;
inline constexpr UINT kIdsTypExisting = 1060;

// The parametric objects' resources with the typology editor added (the picture preview it
// opens lives there too).
HINSTANCE typologyResourceModule();
