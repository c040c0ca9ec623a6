// Regenerating a parametric object from its own xdata, which the print-scale updates, the
// opening options and the wall edits ask of the object engine (parobj/).
#pragma once

#include <string_view>

#include "db/resbuf.h"
#include "projectdata/layer_defs.h"

class ParObjRegenerationService {
public:
    virtual ~ParObjRegenerationService() = default;
    // Rebuilds the INSERT's block from its stored parameters, on the layers of layerDefinitions.
    // kindFilter: only openings of that schedule family ("PORTE", "FINESTRE"); empty or "*"
    // regenerates any object. An entity that is no parametric object is left alone.
    virtual void regenerateParObjInsert(const ads_name entity, const AAR_LAYERC& layerDefinitions,
                                        std::string_view kindFilter) = 0;
};
