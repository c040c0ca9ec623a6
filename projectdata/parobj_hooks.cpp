/*
 * Keeps one function pointer for each service that lower code asks of the object engine. A setter
 * replaces the pointer, and the matching call passes its arguments on, or gives a fixed answer
 * while the pointer is null.
 */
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
    // True means that the engine was called; its function returns nothing, so a failed
    // regeneration does not show here.
    return true;
}

namespace {
ParObjInsertByNameFn gInsert = nullptr;
LayerGeneratedFn gLayerFilter = nullptr;
} // namespace

void setParObjInserter(ParObjInsertByNameFn insert) { gInsert = insert; }

bool parObjInserterConnected() { return gInsert != nullptr; }

int insertParObjByNameFromBelow(const char* definitionName, const double* atPoint)
{
    return gInsert ? gInsert(definitionName, atPoint) : -1;
}

void setLayerGenerationFilter(LayerGeneratedFn filter) { gLayerFilter = filter; }

// A null layer name reaches the filter as an empty string.
bool isLayerGeneratedFromBelow(const char* layer) { return !gLayerFilter || gLayerFilter(layer ? layer : ""); }

namespace {
AnonymousBlockPurgeFn gPurge = nullptr;
}

void setAnonymousBlockPurger(AnonymousBlockPurgeFn purge) { gPurge = purge; }

bool anonymousBlockPurgerConnected() { return gPurge != nullptr; }

bool purgeAnonymousBlockFromBelow(const std::string& blockName) { return gPurge && gPurge(blockName); }
