// The extents of what a drawing's model space holds now.
#pragma once
#include "db/OdDbDatabase.h"

// The header's EXTMIN and EXTMAX are only what was last stored there; false when nothing in
// model space has extents.
bool odDbModelSpaceExtents(const OdDbDatabase* db, OdGeExtents3d& ext);
