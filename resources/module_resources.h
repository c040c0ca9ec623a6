// The module's resources as the dialog framework holds them: the string table of
// resources/string_table.h (and, as dialogs land, their templates) under the module's own
// resource handle, made current around every dialog and string look-up.
#pragma once

#include "resources/string_table.h"
#include "ui/uiresource.h"

// The module's resource handle (the module instance itself is the frame's gModuleInstance).
extern HINSTANCE gModuleResources;

inline constexpr UINT IDS_VALORE_NON_VALIDO = kIdsInvalidValue;
inline constexpr UINT IDS_NON_POSSIBILE_DEFINIRE = kIdsCannotDefine;
