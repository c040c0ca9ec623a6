// Preview entities that the module's jigs drag, and the IFC export settings class, as far as
// the module's load and unload need them: each has its class identity, its rxInit/rxUninit
// and draws nothing. Their owners (walls, parametric objects, roofs, stairs, interchange) give
// them their content; none is ever added to a database.
#pragma once

#include "db/OdDbObject.h"
#include "common/module_class.h"
#include "parobj/parobj_jigs.h"              // EDFX_PRJ and EDFX_PRJTRAVE, the object previews
#include "roofs/cornice.h"                 // EDFX_ASSECORNICIONI, the side preview of GPROF
#include "roofs/outline_input.h"           // EDFX_COPJ, the outline preview of the roof commands
#include "stairs/stair_jig.h"              // EDFX_OBJ_SCALAJ, the preview of DEFSCALA
#include "walls/edits/wall_move_face.h"     // EDFX_EMUROENT, the preview of EMURO
#include "walls/faces/wall_segment.h"       // EDFX_MUROJ, the wall segment record
#include "walls/strata/wall_types_assign.h" // EDFX_MUROESTERNO, the preview of DEFMURI and ATTMURI

#define EDFX_PREVIEW_ENTITY(Name)                                                                                      \
    class Name : public OdDbEntity {                                                                                   \
        EDFX_DECLARE_MODULE_CLASS(Name);                                                                               \
                                                                                                                       \
    public:                                                                                                            \
        ~Name() override;                                                                                              \
                                                                                                                       \
    protected:                                                                                                         \
        bool subWorldDraw(OdGiWorldDraw* wd) const override;                                                           \
    };

EDFX_PREVIEW_ENTITY(EDFX_SQUOTAENT)
EDFX_PREVIEW_ENTITY(EDFX_SPFISSIENT)

#undef EDFX_PREVIEW_ENTITY

