#include "views3d/walls3d/face_store.h"

#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"

namespace walls3d {

namespace {
std::string folded(const std::string& s)
{
    std::string t = s;
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}
} // namespace

int FaceStore::layerId(const std::string& name)
{
    const std::string k = folded(name);
    auto it = layerIds_.find(k);
    if (it != layerIds_.end()) return it->second;
    layers_.push_back(name);
    layerIds_.emplace(k, static_cast<int>(layers_.size()) - 1);
    return static_cast<int>(layers_.size()) - 1;
}

int64_t FaceStore::cellOf(double v, double origin) const
{
    return static_cast<int64_t>(std::floor((v - origin) / cell_));
}

void FaceStore::insert(int id)
{
    const StoredFace& f = faces_[id];
    grid_[key(cellOf(f.corner[0][0], ox_), cellOf(f.corner[0][1], oy_))].push_back(id);
}

void FaceStore::regrid()
{
    grid_.clear();
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    bool first = true;
    for (const StoredFace& f : faces_) {
        if (!f.alive) continue;
        const double x = f.corner[0][0], y = f.corner[0][1];
        if (first) {
            minx = maxx = x;
            miny = maxy = y;
            first = false;
        }
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    const double n = std::max<double>(1.0, static_cast<double>(faces_.size()));
    const double w = maxx - minx, h = maxy - miny;
    double c = w > 0 && h > 0 ? std::sqrt(w * h / n) * 2.0 : std::max(w, h) / n * 2.0;
    cell_ = std::max(c, 1.0);
    ox_ = minx;
    oy_ = miny;
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].alive) insert(static_cast<int>(i));
}

void FaceStore::load()
{
    faces_.clear();
    ads_name ss;
    if (selectAllOfType("3DFACE", false, ss)) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            StoredFace f;
            if (!read3dFaceCorners(e, f.corner)) return;
            OdRbList list(gcdbEntGet(e));
            resbuf* l = findResbufByCode(list.get(), 8);
            f.layer = layerId(l ? l->resval.rstring : "0");
            f.entity[0] = e[0];
            f.entity[1] = e[1];
            faces_.push_back(f);
        });
    }
    regrid();
}

bool FaceStore::write(const std::string& layer, const double corner[4][3], int flags, int colour)
{
    OdRbList list(odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, colour, 10, corner[0], 11, corner[1], 12,
                                corner[2], 13, corner[3], 70, flags, RTNONE));
    if (gcdbEntMake(list.get()) != RTNORM) return false;
    StoredFace f;
    if (gcdbEntLast(f.entity) != RTNORM) return true;
    std::copy(&corner[0][0], &corner[0][0] + 12, &f.corner[0][0]);
    f.layer = layerId(layer);
    faces_.push_back(f);
    if (cell_ <= 0.0) regrid();
    else insert(static_cast<int>(faces_.size()) - 1);
    return true;
}

bool FaceStore::erase(StoredFace& f)
{
    if (!f.alive) return false;
    f.alive = false;
    return gcdbEntDel(f.entity) == RTNORM;
}

int FaceStore::eraseIn(double minx, double miny, double maxx, double maxy,
                       const std::function<bool(const StoredFace&, const std::string&)>& test)
{
    if (cell_ <= 0.0) regrid();
    int n = 0;
    const double pad = 1e-6 + cell_ * 1e-9;
    const int64_t i0 = cellOf(minx - pad, ox_), i1 = cellOf(maxx + pad, ox_);
    const int64_t j0 = cellOf(miny - pad, oy_), j1 = cellOf(maxy + pad, oy_);
    auto visit = [&](std::vector<int>& ids) {
        for (int id : ids) {
            StoredFace& f = faces_[id];
            if (f.alive && test(f, layers_[f.layer]) && erase(f)) ++n;
        }
    };
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > static_cast<int64_t>(grid_.size())) {
        for (auto& [k, ids] : grid_) visit(ids);
    } else {
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) {
                auto it = grid_.find(key(i, j));
                if (it != grid_.end()) visit(it->second);
            }
    }
    return n;
}

int FaceStore::eraseOnLayers(const std::vector<std::string>& layers, const std::function<bool(const StoredFace&)>& test)
{
    std::vector<char> wanted(layers_.size(), 0);
    for (const std::string& l : layers) {
        auto it = layerIds_.find(folded(l));
        if (it != layerIds_.end()) wanted[it->second] = 1;
    }
    int n = 0;
    for (StoredFace& f : faces_)
        if (f.alive && f.layer >= 0 && f.layer < static_cast<int>(wanted.size()) && wanted[f.layer] &&
            (!test || test(f)) && erase(f))
            ++n;
    return n;
}

} // namespace walls3d
