#include "projectdata/parobj_hooks.h"

namespace {
ParObjRegenerateFn gRegenerate = nullptr;
}

void setParObjRegenerator(ParObjRegenerateFn regenerate) { gRegenerate = regenerate; }

bool regenerateParObjFromBelow(const ads_name entity, const AAR_LAYERC& layerDefinitions,
                               const double* overridePoint, int overrideMode, const char* familyFilter)
{
    if (!gRegenerate) return false;
    gRegenerate(entity, layerDefinitions, overridePoint, overrideMode, familyFilter);
    return true;
}
