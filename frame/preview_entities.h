// The preview entities that the module's jigs drag, as the module's load and unload register
// them: each is defined by its owner (walls, parametric objects, roofs, stairs); none is ever
// added to a database.
#pragma once

#include "parobj/fixed_points.h"            // EDFX_SPFISSIENT and EDFX_SQUOTAENT, the fixed-point and dimension markers
#include "parobj/parobj_jigs.h"              // EDFX_PRJ and EDFX_PRJTRAVE, the object previews
#include "roofs/cornice.h"                 // EDFX_ASSECORNICIONI, the side preview of GPROF
#include "roofs/outline_input.h"           // EDFX_COPJ, the outline preview of the roof commands
#include "stairs/stair_jig.h"              // EDFX_OBJ_SCALAJ, the preview of DEFSCALA
#include "walls/edits/wall_move_face.h"     // EDFX_EMUROENT, the preview of EMURO
#include "walls/faces/wall_segment.h"       // EDFX_MUROJ, the wall segment record
#include "walls/strata/wall_types_assign.h" // EDFX_MUROESTERNO, the preview of DEFMURI and ATTMURI
