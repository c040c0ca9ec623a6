/*
 * Builds and takes apart layer names that carry a floor level, and decides from such a name
 * whether an entity counts as a wall face. No state is kept: settings and layer lists come in as
 * arguments. The level is searched for from the end of the name, while the base stops at the first
 * "$"; checkWallFaceData needs both answers before it accepts a layer.
 */
#include "common/storey_layer.h"

#include <cmath>

#include "common/textline.h"

namespace {

bool isDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Position of the "$" that precedes the level at the end of `name` (digits and points, with an
// optional '-' right after the "$"), or npos.
size_t levelSeparator(std::string_view name)
{
    if (name.empty()) return std::string_view::npos;
    // For "EDFX2DMURI$-12.5" the scan stops at index 12, steps over the minus to 11 and the result
    // is 10. A name that ends in "$" also gives a position, so the caller must still parse a
    // number.
    size_t k = name.size();
    while (k > 0 && isDigitOrPoint(name[k - 1])) --k;
    if (k > 0 && name[k - 1] == '-') --k;
    if (k == 0 || name[k - 1] != '$') return std::string_view::npos;
    return k - 1;
}

} // namespace

std::string formatRealTrimmed(double value)
{
    std::string s = formatCFixed(value);
    // Only a text with a point is trimmed, otherwise "300" would lose its own zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

bool parseStoreyLayerName(std::string_view name, double& level, std::string* suffix, bool layerQp)
{
    if (suffix) suffix->clear();
    level = 0.0;
    if (layerQp) return true;
    if (!startsWithNoCase(name.substr(0, 4), "EDFX") || name.size() < 4) return false;
    size_t dollar = levelSeparator(name);
    // Index 4 is allowed, so an empty base as in "EDFX$300" still reads as a level.
    if (dollar == std::string_view::npos || dollar < 4) return false;
    std::string_view text = name.substr(dollar + 1);
    size_t i = 0;
    double v = 0.0;
    if (!scanCReal(text, i, v)) return false;
    level = v;
    if (suffix) suffix->assign(text);
    return true;
}

std::string getStoreyLayerName(std::string_view baseName, double level, bool layerQp,
                               const std::vector<std::string>& layerNames)
{
    if (layerQp) return std::string(baseName);
    const std::string wanted = "EDFX" + std::string(baseName);
    for (const std::string& layer : layerNames) {
        size_t dollar = levelSeparator(layer);
        // For base "2DMURI" the "$" must stand at index 10. A table entry "EDFX2DMURI$300.0" then
        // matches level 300 and is returned as spelt, which avoids a second layer for the same
        // storey.
        if (dollar == std::string::npos || dollar != wanted.size()) continue;
        if (!equalsNoCase(std::string_view(layer).substr(0, dollar), wanted)) continue;
        double found = 0.0;
        if (!parseStoreyLayerName(layer, found, nullptr, false)) continue;
        if (std::fabs(found - level) < kStoreyLevelEpsilon) return layer;
    }
    return wanted + "$" + formatRealTrimmed(level);
}

bool getBaseLayerName(std::string_view name, std::string& base)
{
    size_t dollar = name.find('$');
    if (name.size() >= 4 && startsWithNoCase(name.substr(0, 4), "EDFX") && dollar != std::string_view::npos &&
        dollar >= 4) {
        base.assign(name.substr(4, dollar - 4));
        return true;
    }
    base.assign(name);
    return false;
}

bool stripXrefPrefix(std::string_view name, std::string& out)
{
    size_t bar = name.find('|');
    if (bar != std::string_view::npos && bar + 1 < name.size()) {
        out.assign(name.substr(bar + 1));
        return true;
    }
    out.assign(name);
    return false;
}

std::string storeyLayerPrefix(std::string_view layerName, bool layerQp)
{
    if (layerQp) return std::string(layerName);
    return std::string(layerName.substr(0, layerName.find('$')));
}

bool isWallLayerName(std::string_view layerName, const std::vector<std::string>& wallLayers, bool layerQp)
{
    const std::string prefix = storeyLayerPrefix(layerName, layerQp);
    for (const std::string& base : wallLayers)
        if (equalsNoCase(prefix, layerQp ? base : "EDFX" + base)) return true;
    return false;
}

WallFaceCheck checkWallFaceData(std::string_view entityType, std::string_view wantedType, std::string_view layer,
                                bool hasConstructionLineXdata, bool refuseConstructionLines, bool levelCheck,
                                double level, bool layerQp, const std::vector<std::string>& wallLayers)
{
    static const char kNotValidLayer[] = "\nEntità non è su un layer valido";
    WallFaceCheck res;
    res.level = level;
    if (refuseConstructionLines && hasConstructionLineXdata) {
        res.message = kNotValidLayer;
        return res;
    }
    if (!equalsNoCase(entityType, wantedType)) {
        res.message = "\nEntità non è una " + std::string(wantedType);
        return res;
    }
    double entityLevel = 0.0;
    // With the scheme off both levels are 0, so the exact comparison below passes whatever level
    // the caller gave.
    if (layerQp) {
        res.level = 0.0;
    } else if (!parseStoreyLayerName(layer, entityLevel, nullptr, false)) {
        res.message = kNotValidLayer;
        return res;
    }
    // Exact: the caller asks for the storey it stands on.
    if (levelCheck && entityLevel != res.level) {
        res.message = "\nEntità selezionata non è sulla quota pavimento valida";
        return res;
    }
    // The one refusal that leaves the message empty: the level was read, but the base is not a
    // wall layer.
    if (!isWallLayerName(layer, wallLayers, layerQp)) return res;
    res.ok = true;
    // Without the check, the caller learns the storey from the entity's own layer name.
    if (!levelCheck) res.level = entityLevel;
    return res;
}
