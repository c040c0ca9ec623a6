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

// Inserts an object of a definition found on the support path by its name through the
// engine's interactive insertion; atPoint as the insertion driver takes it (null: the host
// is picked by the engine). The driver's result, or -1 when no engine is connected.
using ParObjInsertByNameFn = int (*)(const char* definitionName, const double* atPoint);

void setParObjInserter(ParObjInsertByNameFn insert);
bool parObjInserterConnected();
int insertParObjByNameFromBelow(const char* definitionName, const double* atPoint);

// Whether a layer name passes the drawing's layer-generation filter of the object engine.
// Without an engine every name passes.
using LayerGeneratedFn = bool (*)(const char* layer);

void setLayerGenerationFilter(LayerGeneratedFn filter);
bool isLayerGeneratedFromBelow(const char* layer);

// Erases an anonymous block no block reference of the drawing names any more, through the
// engine's counted references; false when the block stays (or no engine is connected).
using AnonymousBlockPurgeFn = bool (*)(const std::string& blockName);

void setAnonymousBlockPurger(AnonymousBlockPurgeFn purge);
bool anonymousBlockPurgerConnected();
bool purgeAnonymousBlockFromBelow(const std::string& blockName);
