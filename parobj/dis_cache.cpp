#include "parobj/dis_cache.h"

namespace {
DisGenerationCache* gCurrent = nullptr;
}

const DisResolvedLayer* DisGenerationCache::layer(const std::string& key) const
{
    const auto it = layers_.find(key);
    return it == layers_.end() ? nullptr : &it->second;
}

void DisGenerationCache::keepLayer(const std::string& key, const DisResolvedLayer& resolved)
{
    layers_[key] = resolved;
}

int DisGenerationCache::pattern(const std::string& name) const
{
    const auto it = patterns_.find(name);
    return it == patterns_.end() ? -1 : (it->second ? 1 : 0);
}

void DisGenerationCache::keepPattern(const std::string& name, bool fillable) { patterns_[name] = fillable; }

DisGenerationScope::DisGenerationScope() : previous_(gCurrent) { gCurrent = &cache_; }
DisGenerationScope::~DisGenerationScope() { gCurrent = previous_; }
DisGenerationCache* DisGenerationScope::current() { return gCurrent; }
