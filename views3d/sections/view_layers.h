// The view form of a layer name, which groups an entity's lines in a section or elevation: an
// external-reference prefix dropped, the name replaced through the pairs of EDFXFLU.LST, and the
// storeys' 3-D wall layers told apart from every other layer.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sections {

inline constexpr const char* kFluFileName = "EDFXFLU.LST";

// One line of EDFXFLU.LST: "source,view".
struct FluLayerPair {
    std::string sourceLayer;
    std::string viewLayer;
};

// The lines read as "%[^,],%s": the source runs up to the first comma (blanks included), the view
// name is the first word after it. Lines without both are left out.
std::vector<FluLayerPair> parseFluLayerPairs(const std::vector<std::string>& lines);

class ViewLayerMap {
public:
    // EDFXFLU.LST from the support path, when there is one; a missing or unreadable file gives
    // no pairs, silently.
    void readFluLayerPairs();
    // The pairs in file order; a later pair for the same source wins.
    void setPairs(std::vector<FluLayerPair> pairs);
    const std::vector<FluLayerPair>& pairs() const { return pairs_; }

    // The wall layers of EDFX_LAYERMURI ("2DMURI" ...) and whether storey layers are off.
    void setWallLayers(const std::vector<std::string>& wallLayers, bool layerQp);

    // Changes the name into its view form: 1, or -1 for a 3-D wall face layer of a storey
    // ("EDFX3D" + a wall layer without its first two characters + "$" level).
    int mapViewLayerName(std::string& name) const;

private:
    std::vector<FluLayerPair> pairs_;
    std::unordered_map<std::string, size_t> bySource_; // folded source name -> pair
    std::unordered_set<std::string> wallBases_;        // folded, without the first two characters
    bool layerQp_ = false;
};

} // namespace sections
