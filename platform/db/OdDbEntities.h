// The entity kinds of the drawing database, one header per kind. Each kind keeps exactly the
// fields of its DXF groups (points of planar kinds in their object coordinate system, as files
// carry them); accessors give world coordinates where the library does.
#pragma once
#include "db/OdDbBlocks.h"
#include "db/OdDbCurves.h"
#include "db/OdDbDimensions.h"
#include "db/OdDbFaces.h"
#include "db/OdDbHatch.h"
#include "db/OdDbImages.h"
#include "db/OdDbLayouts.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"
#include "db/OdDbPolylines.h"
#include "db/OdDbProxy.h"
#include "db/OdDbTexts.h"

// Registers every class of the drawing database (done at load; safe to repeat).
void odDbRegisterClasses();
void odDbRegisterMoreClasses();
void odDbRegisterMoreClasses2();
