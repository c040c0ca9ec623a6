// What the code below the object engine (settings, walls) asks of it: regenerating a parametric
// object from its own data. The engine connects itself at module load.
#pragma once

#include "db/resbuf.h"
#include "projectdata/layer_defs.h"

// overridePoint/overrideMode and familyFilter as the engine's regeneration takes them.
using ParObjRegenerateFn = void (*)(const ads_name entity, const AAR_LAYERC& layerDefinitions,
                                    const double* overridePoint, int overrideMode, const char* familyFilter);

void setParObjRegenerator(ParObjRegenerateFn regenerate);
// False when no engine is connected (nothing done).
bool regenerateParObjFromBelow(const ads_name entity, const AAR_LAYERC& layerDefinitions,
                               const double* overridePoint, int overrideMode, const char* familyFilter);
