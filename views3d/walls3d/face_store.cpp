/*
 * Keeps a record of each 3DFACE it has read or written, with corners, layer and entity name, and
 * changes the drawing and the records together. Faces come in through take, either all at once by
 * load or in portions by pull after loadOnDemand, which asks an index that follows the changes of
 * the database. The records are filed in a plan grid by first corner; a cell size of zero means
 * the grid is still to be built. An erased face keeps its record, marked dead, so the positions
 * held by the grid and the name table stay valid.
 */
#include "views3d/walls3d/face_store.h"

#include <algorithm>
#include <cmath>

#include "common/box_grid.h"
#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "db/OdDbFaces.h"
#include "host/gcdb.h"

namespace walls3d {

namespace {
std::string folded(const std::string& s)
{
    std::string t = s;
    // toupper is undefined for negative values other than EOF, so characters beyond ASCII pass
    // through unsigned char first.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}
} // namespace

// The first spelling met is the one kept in layers_; a later name that differs only in case gets
// the same number.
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
    // floor, not truncation: with origin 0 and cells of 100, -50 falls in cell -1 and 50 in cell
    // 0, where a plain cast would put both in 0. cell_ must be above zero here.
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
    // Aims at about four faces per cell: 100 faces spread over 1000 x 1000 give sqrt(1000000 /
    // 100) * 2 = 200, so 25 cells. When all first corners lie on one horizontal or vertical line
    // the area is zero, and the length is divided instead.
    double c = w > 0 && h > 0 ? std::sqrt(w * h / n) * 2.0 : std::max(w, h) / n * 2.0;
    // The lower limit of 1 also covers an empty store, whose size works out as 0, which would read
    // as a grid not yet built.
    cell_ = std::max(c, 1.0);
    ox_ = minx;
    oy_ = miny;
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].alive) insert(static_cast<int>(i));
}

// The name stays in taken_ after the face is erased, so a later pull does not bring it back. While
// cell_ is zero the record is only collected, and regrid files it later with the others.
void FaceStore::take(const ads_name e)
{
    if (taken_.count({e[0], e[1]})) return;
    StoredFace f;
    std::string layer;
    if (!read3dFaceCorners(e, f.corner, &layer)) return;
    f.layer = layerId(layer);
    f.entity[0] = e[0];
    f.entity[1] = e[1];
    taken_[{e[0], e[1]}] = static_cast<int>(faces_.size());
    faces_.push_back(f);
    if (cell_ > 0.0) insert(static_cast<int>(faces_.size()) - 1);
}

void FaceStore::load()
{
    faces_.clear();
    taken_.clear();
    cell_ = 0.0;
    onDemand_ = false;
    ads_name ss;
    if (selectAllOfType("3DFACE", false, ss)) forEachInSelectionAndFree(ss, [&](const ads_name e) { take(e); });
    regrid();
}

namespace {

struct CornerBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
};

// The drawing's 3DFACEs by their first corner, kept current from its notifications.
class Face3dIndex final : public EntityChangeWatch {
public:
    explicit Face3dIndex(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        // One walk over the layouts, each face read where it lies: a selection of the faces
        // would need a second walk for those open for write, and an entity list of each.
        forEachLayoutEntity([this](const OdDbObjectId& id, const OdDbEntity* ent) {
            if (!ent->isKindOf(OdDbFace::desc())) return;
            OdGePoint3d first;
            static_cast<const OdDbFace*>(ent)->getVertexAt(0, first);
            file(id, first);
        });
    }
    // The faces whose first corner lies in the box.
    template <class Fn>
    void forEachIn(double x0, double y0, double x1, double y1, Fn&& fn)
    {
        // Changes noted since the last query are applied first, so the search sees the drawing as
        // it is now.
        applyChanges([this](const OdDbObjectId& id) { faces_.remove(id); },
                     [this](const OdDbObjectId& id, const ads_name e) { add(id, e); });
        auto visit = [&](const OdDbObjectId& id) {
            auto it = faces_.records.find(id);
            if (it == faces_.records.end()) return;
            const CornerBox& b = it->second.box;
            // The grid offers candidates by cell, so the exact box is tested here; written as a
            // negation, it also turns away corners that are not numbers.
            if (!(b.x0 >= x0 && b.x0 <= x1 && b.y0 >= y0 && b.y0 <= y1)) return;
            ads_name e;
            if (!id.isErased() && gcdbGetAdsName(e, id) == eOk) fn(e);
        };
        faces_.grid.query(
            x0, y0, x1, y1, [](double) { return 0.0; }, visit);
        for (const OdDbObjectId& id : faces_.loose) visit(id);
    }

protected:
    bool watched(const OdDbObject* o) const override { return o->isKindOf(OdDbFace::desc()); }
    bool fillsWhenMade() const override { return false; }

private:
    struct Record {
        CornerBox box;
        LooseBoxGrid<OdDbObjectId>::Place place;
        bool boxed = false;
    };
    void add(const OdDbObjectId& id, const ads_name e)
    {
        // The old record goes first, so a face that moved is not filed twice; one whose corners
        // cannot be read then stays out of the index.
        faces_.remove(id);
        double c[4][3];
        if (read3dFaceCorners(e, c)) file(id, OdGePoint3d(c[0][0], c[0][1], c[0][2]));
    }
    void file(const OdDbObjectId& id, const OdGePoint3d& first)
    {
        Record r;
        r.box = CornerBox{first.x, first.y, first.x, first.y, false};
        faces_.file(id, r);
    }
    BoxedRecords<OdDbObjectId, Record> faces_;
};

EntityWatches<Face3dIndex>& faceIndexes()
{
    static EntityWatches<Face3dIndex> all;
    return all;
}

} // namespace

void FaceStore::loadOnDemand()
{
    faces_.clear();
    taken_.clear();
    grid_.clear();
    cell_ = 0.0;
    onDemand_ = true;
    all_ = false;
}

// Does nothing after load, or once every face has been read. A null box, or no working database to
// index, reads the whole drawing; take skips the faces already known.
void FaceStore::pull(const double* box)
{
    if (!onDemand_ || all_) return;
    OdDbDatabase* db = box ? getWorkingDatabase() : nullptr;
    if (!db) {
        // Every face, read in the whole-drawing selection's order after those already read.
        all_ = true;
        ads_name ss;
        if (selectAllOfType("3DFACE", false, ss)) forEachInSelectionAndFree(ss, [&](const ads_name e) { take(e); });
        return;
    }
    faceIndexes().of(db).forEachIn(box[0], box[1], box[2], box[3], [&](const ads_name e) { take(e); });
}

bool FaceStore::write(const std::string& layer, const double corner[4][3], int flags, int colour)
{
    OdRbList list(odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, colour, 10, corner[0], 11, corner[1], 12,
                                corner[2], 13, corner[3], 70, flags, RTNONE));
    if (gcdbEntMake(list.get()) != RTNORM) return false;
    StoredFace f;
    // The face is in the drawing by now, so the answer is true even if its name cannot be read
    // back; it just gets no record here.
    if (gcdbEntLast(f.entity) != RTNORM) return true;
    std::copy(&corner[0][0], &corner[0][0] + 12, &f.corner[0][0]);
    f.layer = layerId(layer);
    // Without this entry a later pull would read the new face from the drawing and store it a
    // second time.
    taken_[{f.entity[0], f.entity[1]}] = static_cast<int>(faces_.size());
    faces_.push_back(f);
    if (cell_ <= 0.0) regrid();
    else insert(static_cast<int>(faces_.size()) - 1);
    return true;
}

// The record is marked dead even when the host refuses the deletion, so it is not tried again; the
// result tells whether the entity was really deleted.
bool FaceStore::erase(StoredFace& f)
{
    if (!f.alive) return false;
    f.alive = false;
    return gcdbEntDel(f.entity) == RTNORM;
}

int FaceStore::eraseIn(double minx, double miny, double maxx, double maxy,
                       const std::function<bool(const StoredFace&, const std::string&)>& test)
{
    // Every face the tests of the callers may accept: their corners lie within twice the
    // drawing tolerance of the place.
    const double pad =
        2.0 * gTolerance + 1e-6 + 1e-9 * std::max({std::fabs(minx), std::fabs(maxx), std::fabs(miny), std::fabs(maxy)});
    const double place[4] = {minx - pad, miny - pad, maxx + pad, maxy + pad};
    // Reading comes before regrid, so that a first grid is sized on the faces just read.
    pull(place);
    if (cell_ <= 0.0) regrid();
    int n = 0;
    const int64_t i0 = cellOf(place[0], ox_), i1 = cellOf(place[2], ox_);
    const int64_t j0 = cellOf(place[1], oy_), j1 = cellOf(place[3], oy_);
    // Whole cells are visited with no check against the box, so the caller's test must settle the
    // position of the face itself.
    auto visit = [&](std::vector<int>& ids) {
        for (int id : ids) {
            StoredFace& f = faces_[id];
            if (f.alive && test(f, layers_[f.layer]) && erase(f)) ++n;
        }
    };
    // A grid first sized on a single face has cells of 1, and a box of 5000 x 5000 would then span
    // some 25 million of them. When the box covers more cells than are filled, the filled ones are
    // walked instead.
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
    pull(nullptr);
    // Sized after pull, since reading faces can add layers. A requested name that no stored face
    // has used is simply passed over.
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
