/*
 * Maps a source layer name to its view layer and tells wall layers from the others. The name pairs
 * and the wall bases are loaded first, each load replacing the previous one, and mapViewLayerName
 * then consults both. Keys are case-folded on both sides.
 */
#include "views3d/sections/view_layers.h"

#include "common/storey_layer.h"
#include "common/textline.h"
#include "host/gced.h"

namespace sections {

namespace {

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A storey name longer than this before its '$' is no valid layer name.
constexpr size_t kLayerNameMax = 259;

} // namespace

std::vector<FluLayerPair> parseFluLayerPairs(const std::vector<std::string>& lines)
{
    std::vector<FluLayerPair> pairs;
    for (const std::string& line : lines) {
        // "A, B rest" gives source "A" and view layer "B"; blanks before the comma stay in the
        // source name.
        const size_t comma = line.find(',');
        if (comma == 0 || comma == std::string::npos) continue;
        size_t i = comma + 1;
        while (i < line.size() && isCSpace(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !isCSpace(line[j])) ++j;
        if (j == i) continue;
        pairs.push_back({line.substr(0, comma), line.substr(i, j - i)});
    }
    return pairs;
}

void ViewLayerMap::readFluLayerPairs()
{
    std::string path;
    std::vector<std::string> lines;
    if (gcedFindFile(kFluFileName, path) != RTNORM || !readTextFileLines(path, lines)) return;
    setPairs(parseFluLayerPairs(lines));
}

void ViewLayerMap::setPairs(std::vector<FluLayerPair> pairs)
{
    pairs_ = std::move(pairs);
    bySource_.clear();
    // When a source layer is listed twice, the later pair wins.
    for (size_t i = 0; i < pairs_.size(); ++i) bySource_[foldCaseUtf8(pairs_[i].sourceLayer)] = i;
}

void ViewLayerMap::setWallLayers(const std::vector<std::string>& wallLayers, bool layerQp)
{
    wallBases_.clear();
    for (const std::string& w : wallLayers) wallBases_.insert(foldCaseUtf8(w.size() > 2 ? w.substr(2) : ""));
    layerQp_ = layerQp;
}

// Rewrites the name in place and returns -1 for a wall layer, otherwise 1. A listed pair is
// settled before the wall test, so it gives 1 even for a wall's name.
int ViewLayerMap::mapViewLayerName(std::string& name) const
{
    std::string stripped;
    if (stripXrefPrefix(name, stripped)) name = stripped;
    const auto pair = bySource_.find(foldCaseUtf8(name));
    if (pair != bySource_.end()) {
        name = pairs_[pair->second].viewLayer;
        return 1;
    }
    double level = 0.0;
    if (!startsWithNoCase(name, "EDFX3D") || !parseStoreyLayerName(name, level, nullptr, layerQp_)) return 1;
    const size_t dollar = name.find('$');
    const size_t end = dollar == std::string::npos ? name.size() : dollar;
    if (end > kLayerNameMax) return 1;
    // The prefix test guarantees that end is at least 6. In "EDFX3DMURI$P1" the '$' is at 10, so
    // "MURI" is looked up among the bases.
    return wallBases_.count(foldCaseUtf8(std::string_view(name).substr(6, end - 6))) ? -1 : 1;
}

} // namespace sections
