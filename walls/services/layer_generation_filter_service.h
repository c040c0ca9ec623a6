// Whether a layer passes the drawing's layer-generation filter of the object engine (parobj/),
// which demolition asks before it copies an object's entities to another layer.
#pragma once

#include <string>

class LayerGenerationFilterService {
public:
    virtual ~LayerGenerationFilterService() = default;
    // The upper-cased name matches an include pattern of EDFX_GENGRUPPO and no exclude pattern.
    virtual bool isLayerGenerated(const std::string& layer) = 0;
};
