// Dialog template of "Correzione errori" (213), the corrections of EDFAUDIT; it extends the
// module's own resources.
#pragma once

#include "ui/uiresource.h"

enum : int {
    kIddAudit = 213,
    kIdcAuditWallLevel = 1007,
    kIdcAuditWallOverlap = 1008,
    kIdcAuditObjectLevel = 1009,
    kIdcAuditFunctionalLevel = 1011,
    kIdcAuditFunctionalOverlap = 1012,
};

// The resource module holding it (registered on first use).
HINSTANCE auditResourceModule();
