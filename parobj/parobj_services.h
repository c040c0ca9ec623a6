// What the object engine does for the layers below it (registered at module load): regenerating
// and inserting objects, the layer-generation filter and the purge of anonymous blocks.
#pragma once

#include "projectdata/services/parobj_regeneration_service.h"
#include "walls/services/anonymous_block_purge_service.h"
#include "walls/services/layer_generation_filter_service.h"
#include "walls/services/parobj_insertion_service.h"

class ParObjRegenerationServiceImpl final : public ParObjRegenerationService {
public:
    void regenerateParObjInsert(const ads_name entity, const AAR_LAYERC& layerDefinitions,
                                std::string_view kindFilter) override;
};

class ParObjInsertionServiceImpl final : public ParObjInsertionService {
public:
    void insertParObjByName(const std::string& definitionName) override;
};

class LayerGenerationFilterServiceImpl final : public LayerGenerationFilterService {
public:
    bool isLayerGenerated(const std::string& layer) override;
};

class AnonymousBlockPurgeServiceImpl final : public AnonymousBlockPurgeService {
public:
    bool purgeUnreferencedAnonymousBlock(const std::string& blockName) override;
};
