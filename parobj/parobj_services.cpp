/*
 * Thin adapters that let lower layers reach the object engine through service interfaces: each
 * method converts its arguments where needed and forwards to a free function.
 */
#include "parobj/parobj_services.h"

#include <string>

#include "parobj/dis_interp.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_regen.h"

void ParObjRegenerationServiceImpl::regenerateParObjInsert(const ads_name entity, const AAR_LAYERC& layerDefinitions,
                                                           std::string_view kindFilter)
{
    // A string_view need not end in a null, so it is copied before c_str(). An empty filter
    // becomes null, which means every object.
    const std::string filter(kindFilter);
    ::regenerateParObjInsert(entity, layerDefinitions, nullptr, 0, filter.empty() ? nullptr : filter.c_str(), nullptr);
}

void ParObjInsertionServiceImpl::insertParObjByName(const std::string& definitionName)
{
    ::insertParObjByName(definitionName);
}

bool LayerGenerationFilterServiceImpl::isLayerGenerated(const std::string& layer)
{
    // With the filter flag and no run the name is only checked, never changed.
    std::string name = layer;
    return resolveGeneratedLayer(true, name, nullptr, false, 0.0);
}

bool AnonymousBlockPurgeServiceImpl::purgeUnreferencedAnonymousBlock(const std::string& blockName)
{
    // The leading :: matters: without it the method would call itself.
    return ::purgeUnreferencedAnonymousBlock(blockName);
}
