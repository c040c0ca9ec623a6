// The 3DFACEs of the drawing as the 3-D wall model writes and erases them: read once per command
// into a plan grid, so that erasing the old faces of a facade looks only at the faces near it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/entutil.h"
#include "db/resbuf.h"

namespace walls3d {

struct StoredFace {
    ads_name entity{0, 0};
    double corner[4][3]{};
    int layer = -1; // position in the store's layer names
    bool alive = true;
};

class FaceStore {
public:
    // Every 3DFACE of the drawing.
    void load();
    // The 3DFACEs read only as they are asked for: those of a place when faces are erased
    // there, every one when faces are erased by layer. A drawing's faces are then found through
    // an index kept with the drawing, not read one by one for each regeneration.
    void loadOnDemand();
    // One 3DFACE on the layer (colour 256 BYLAYER); flags = group 70. False when the host refused it.
    bool write(const std::string& layer, const double corner[4][3], int flags, int colour = 256);
    // Erases every face whose first corner lies in the plan box and that `test` accepts.
    int eraseIn(double minx, double miny, double maxx, double maxy,
                const std::function<bool(const StoredFace&, const std::string& layer)>& test);
    // Erases every face on one of the layers (names compared without regard to case).
    int eraseOnLayers(const std::vector<std::string>& layers,
                      const std::function<bool(const StoredFace&)>& test = nullptr);
    size_t size() const { return faces_.size(); }

private:
    int layerId(const std::string& name);
    int64_t key(int64_t i, int64_t j) const { return (i << 32) ^ (j & 0xffffffff); }
    int64_t cellOf(double v, double origin) const;
    void insert(int id);
    bool erase(StoredFace& f);
    void regrid();
    // The face read into the store, unless it is there already.
    void take(const ads_name e);
    // With faces read on demand: those of the place, or (null) all.
    void pull(const double* box);

    std::vector<StoredFace> faces_;
    std::vector<std::string> layers_;
    std::unordered_map<std::string, int> layerIds_;
    std::unordered_map<int64_t, std::vector<int>> grid_;
    double cell_ = 0.0, ox_ = 0.0, oy_ = 0.0;
    bool onDemand_ = false, all_ = false;
    std::unordered_map<std::pair<int64_t, int64_t>, int, EntityNameHash> taken_; // faces_ ids by name
};

} // namespace walls3d
