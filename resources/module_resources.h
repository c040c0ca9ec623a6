// The module's own resources: the string table (and, as dialogs land, their templates),
// registered with the dialog framework under the module's resource handle.
#pragma once

#include "ui/uiresource.h"

// The module's resource handle; made current around every dialog and string look-up.
extern HINSTANCE gModuleInstance;

// String-table ids the common helpers use.
enum : UINT {
    IDS_VALORE_NON_VALIDO = 1015,    // "Valore non valido"
    IDS_NON_POSSIBILE_DEFINIRE = 1040,  // "\nNon è possibile definire %s"
};
