/*
 * Keeps lookup results for repeated drawing passes and publishes the running generation's cache
 * through one file-level pointer. The lookups store nothing on a miss: the caller finds the answer
 * and hands it back with the matching keep call. Text styles and layer groups are instead fetched
 * and stored here on first use.
 */
#include "parobj/dis_cache.h"

#include "parobj/dis_interp.h"
#include "parobj/expr.h"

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

const DisTextStyle& DisGenerationCache::textStyle(const std::string& name)
{
    auto it = styles_.find(name);
    // Searching first keeps a known style from being read again, since the arguments of emplace
    // are evaluated even when the key exists.
    if (it == styles_.end())
        it = styles_.emplace(name, DisTextStyle{getTextStyleWidthFactor(name), getTextStyleObliqueAngle(name)}).first;
    return it->second;
}

void DisGenerationCache::layerGroups(std::vector<std::string>& generate, std::vector<std::string>& exclude)
{
    if (!groupsKnown_) {
        readLayerGroups(generate_, exclude_);
        groupsKnown_ = true;
    }
    generate = generate_;
    exclude = exclude_;
}

// Scopes nest: an inner one starts with an empty cache, and its destructor puts the outer one
// back, so they must end in reverse order.
DisGenerationScope::DisGenerationScope() : previous_(gCurrent) { gCurrent = &cache_; }
DisGenerationScope::~DisGenerationScope() { gCurrent = previous_; }
DisGenerationCache* DisGenerationScope::current() { return gCurrent; }
