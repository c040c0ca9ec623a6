/*
 * Gathers 3D faces, solids and block references from a selection and saves them through the
 * SketchUp library as a model file. The work has two stages joined by state_: collecting fills a
 * list of records, and writeModel turns them into library objects. Record 0 is the model itself,
 * and each later record is one block, placed by instances that name it. The order of calls
 * matters: setUnits comes first because points are scaled while they are collected, then
 * collectSelection, then mergeTrianglePairs once, then writeModel.
 */
#include "interchange/sketchup/su_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "common/geom.h"
#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbFaces.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "ui/afxwin.h"
#include "views3d/sections/sezione.h"

namespace {

constexpr const char* kMsgNothing = "\nNon vi sono oggetti 3D da esportare";
constexpr const char* kMsgUnits = "La dimensione del disegno non sembra coerente con l'unità di misura corrente. "
                                  "Proseguire ugualmente?";
constexpr const char* kMsgSlow = "L'approssimazione curva dei solidi è molto piccola il processo sarà molto lento. "
                                 "Proseguire ugualmente?";
constexpr const char* kMsgProgress = "Scrittura file Sketchup";

using faceting::SuComponentRecord;
using faceting::SuCorner;
using faceting::SuFaceRecord;
using faceting::SuInstanceRecord;

void progressStep() { gcedSetStatusBarProgressMeterPos(-1); }

GeomPoint gp(const OdGePoint3d& p) { return GeomPoint{p.x, p.y, p.z}; }

// One test serves both for dropping zero-length sides and for giving corner ids, so the two judge
// coincidence alike.
bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(gp(a), gp(b), 1) != 0; }


bool coplanarRecords(const SuFaceRecord& a, const SuFaceRecord& b)
{
    const OdGeVector3d na(a.plane[0], a.plane[1], a.plane[2]), nb(b.plane[0], b.plane[1], b.plane[2]);
    // A zero normal comes from a face without a usable plane. Such a face counts as coplanar with
    // nothing and is not merged.
    if (na.isZeroLength() || nb.isZeroLength()) return false;
    const OdGePlane pa(a.plane[0], a.plane[1], a.plane[2], a.plane[3]);
    const OdGePlane pb(b.plane[0], b.plane[1], b.plane[2], b.plane[3]);
    return pa.isCoplanarTo(pb);
}

// Corners equal within the drawing tolerance share one id, so that edges are found by a hash.
class CornerIds {
public:
    // The tolerance is the cell width and a divisor, so zero or less is replaced by a tiny
    // positive width.
    explicit CornerIds(double tolerance) : t_(tolerance > 0 ? tolerance : 1e-12) {}
    uint32_t id(const OdGePoint3d& p)
    {
        const int64_t cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
        // Two points within the tolerance may lie on either side of a cell border: with a width of
        // 0.1, 0.099 falls in cell 0 and 0.101 in cell 1. The neighbours are therefore searched
        // too, 27 cells in all.
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = cells_.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == cells_.end()) continue;
                    // Different cells may share a key, so the points themselves decide. The first
                    // match gives the id, which makes the result depend on the order in which
                    // points arrive.
                    for (const auto& [q, n] : it->second)
                        if (samePoint(p, q)) return n;
                }
        const uint32_t n = next_++;
        cells_[key(cx, cy, cz)].push_back({p, n});
        return n;
    }

private:
    // Rounds down rather than towards zero, so the cells on both sides of zero have equal width:
    // -0.5 widths is cell -1, not 0.
    int64_t cell(double v) const { return static_cast<int64_t>(std::floor(v / t_)); }
    static uint64_t key(int64_t x, int64_t y, int64_t z)
    {
        // The unsigned casts make the overflow wrap in a defined way, also for negative cells.
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    }
    double t_;
    uint32_t next_ = 0;
    std::unordered_map<uint64_t, std::vector<std::pair<OdGePoint3d, uint32_t>>> cells_;
};

uint64_t edgeKey(uint32_t a, uint32_t b)
{
    // Puts the smaller id first, so an edge has one key in both directions: (7, 3) and (3, 7) give
    // the same value.
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Joins the triangles of one record's face list (see mergeTrianglePairs).
void mergeRecordTriangles(std::vector<SuFaceRecord>& faces)
{
    std::vector<SuFaceRecord> others, candidates;
    // Triangles with a hidden edge become candidates and the rest pass through unmerged. The walk
    // runs backwards, so others ends up in reverse list order; the candidates are turned round
    // again below because merging goes by list order.
    for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
        const bool hasHidden =
            std::any_of(it->corners.begin(), it->corners.end(), [](const SuCorner& c) { return c.edge == 0; });
        if (it->corners.size() == 3 && hasHidden)
            candidates.push_back(std::move(*it));
        else
            others.push_back(std::move(*it));
    }
    std::reverse(candidates.begin(), candidates.end()); // in list order
    // Corners equal within the drawing tolerance share an id; each candidate is found by its
    // first hidden edge.
    CornerIds ids(gTolerance);
    // cid[i][k] is the id of corner k of candidate i. The two lists must stay in step, so a corner
    // inserted below is inserted in both.
    std::vector<std::vector<uint32_t>> cid(candidates.size());
    std::unordered_map<uint64_t, std::vector<uint32_t>> byFirstHidden;
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        for (const SuCorner& c : candidates[i].corners) cid[i].push_back(ids.id(c.point));
        for (size_t k = 0; k < 3; ++k)
            if (candidates[i].corners[k].edge == 0) {
                // Entered under the first hidden edge only, even if the triangle has two or three.
                // A search from another triangle's edges finds it through this one.
                byFirstHidden[edgeKey(cid[i][k], cid[i][(k + 1) % 3])].push_back(i);
                break;
            }
    }
    std::vector<char> alive(candidates.size(), 1);
    // Each survivor absorbs partners until none fits, growing from 3 corners to 4, 5 and more.
    // What is absorbed is marked dead, not erased, so the indexes in byFirstHidden stay valid.
    for (uint32_t a = 0; a < candidates.size(); ++a) {
        if (!alive[a]) continue;
        for (;;) {
            SuFaceRecord& A = candidates[a];
            // The earliest later triangle that one of A's hidden edges meets.
            uint32_t best = UINT32_MAX;
            for (size_t k = 0; k < A.corners.size(); ++k) {
                if (A.corners[k].edge != 0) continue;
                // The modulus is the present number of corners and not 3, because this face may
                // already have grown.
                auto it = byFirstHidden.find(edgeKey(cid[a][k], cid[a][(k + 1) % cid[a].size()]));
                if (it == byFirstHidden.end()) continue;
                // Candidates before a have had their turn, so only later ones count, and the
                // lowest index wins. Layer and plane must match too.
                for (uint32_t b : it->second)
                    if (b > a && b < best && alive[b] && candidates[b].layer == A.layer &&
                        coplanarRecords(A, candidates[b]))
                        best = b;
            }
            if (best == UINT32_MAX) break;
            SuFaceRecord& B = candidates[best];
            // Finds again the hidden edge under which B was entered. B comes after a and has
            // absorbed nothing yet, so it is still a triangle with its original edges and the
            // modulus of 3 below holds.
            size_t bk = 0;
            while (B.corners[bk].edge != 0) ++bk;
            const size_t nb = (bk + 1) % 3, qb = (bk + 2) % 3;
            bool merged = false;
            for (size_t k = 0; k < A.corners.size() && !merged; ++k) {
                if (A.corners[k].edge != 0) continue;
                const size_t kn = (k + 1) % A.corners.size();
                // The edge value of a corner belongs to the side from it to the next corner.
                // Neighbours wound alike run through the shared side in opposite directions;
                // "same" covers a neighbour wound the other way.
                const bool same = cid[a][k] == cid[best][bk] && cid[a][kn] == cid[best][nb];
                const bool opposite = cid[a][k] == cid[best][nb] && cid[a][kn] == cid[best][bk];
                if (!same && !opposite) continue;
                SuCorner q = B.corners[qb];
                if (same) {
                    A.corners[k].edge = B.corners[qb].edge;
                    q.edge = B.corners[nb].edge;
                } else {
                    // B's two other sides replace the shared one. With A = 1, 2, 3 hidden on 3-1
                    // and B = 1, 3, 4 hidden on 1-3, k is 2 and corner 4 goes in after 3. The
                    // result is 1, 2, 3, 4: side 3-4 takes the value at B's 3 and side 4-1 the
                    // value at B's 4.
                    A.corners[k].edge = B.corners[nb].edge;
                    q.edge = B.corners[qb].edge;
                }
                A.corners.insert(A.corners.begin() + static_cast<long>(k) + 1, q);
                cid[a].insert(cid[a].begin() + static_cast<long>(k) + 1, cid[best][qb]);
                merged = true;
            }
            alive[best] = 0;
            if (!merged) break; // cannot happen: the map holds only edges A has
        }
    }
    // Faces that took no part come first, followed by the surviving candidates with their added
    // corners.
    faces = std::move(others);
    for (uint32_t i = 0; i < candidates.size(); ++i)
        if (alive[i]) faces.push_back(std::move(candidates[i]));
}

// A library call that failed: said once, with the call's name and status.
bool ok(SUResult r, const char* call)
{
    if (r == SU_ERROR_NONE) return true;
    gcutPrintf("\nErrore della libreria SketchUp in %s (codice %d).", call, static_cast<int>(r));
    return false;
}

} // namespace

// Keeps at most 259 bytes and does not split a UTF-8 character. text[n] is the first byte cut off;
// while it is a continuation byte, the cut moves back. A two-byte character at 258 and 259 is
// dropped whole, leaving 258 bytes.
std::string suLimitedText(const std::string& text)
{
    constexpr size_t kMax = 259;
    if (text.size() <= kMax) return text;
    size_t n = kMax;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

CEDFEXPORTDWG::CEDFEXPORTDWG()
{
    // The library has to be started before its other calls, and the destructor ends it, so the
    // exporter's lifetime encloses all use of it.
    SUInitialize();
    state_.nextLayerId = 1;
    state_.solidCount = 1;
    // The unnamed record for the model itself. It must stay at index 0, as the searches by block
    // name start at 1.
    state_.records.push_back({"", {}, {}});
}

CEDFEXPORTDWG::~CEDFEXPORTDWG()
{
    // The model goes before the library is shut down. This also covers the early returns of
    // writeModel, which leave the model to be released here.
    if (model_) SUModelRelease(&model_);
    SUTerminate();
}

// Zero, negative and non-finite settings fall back to 1, so the scale can be computed. The factor
// counts drawing units per centimetre and the scale gives inches: 0.01, for metres, yields 1 /
// 0.0254 = 39.37.
void CEDFEXPORTDWG::setUnits(double factor, double approx)
{
    unitFactor = factor > 0 && std::isfinite(factor) ? factor : 1.0;
    curveApprox = approx > 0 && std::isfinite(approx) ? approx : 1.0;
    state_.scale = 1.0 / (unitFactor * 2.54);
}

bool CEDFEXPORTDWG::empty() const
{
    // Looks at the model's own record alone, since a block shows up in the model only through an
    // instance.
    return state_.records.front().faces.empty() && state_.records.front().instances.empty();
}

// Names that differ only in case share one layer, which keeps the spelling met first.
int CEDFEXPORTDWG::layerIdOf(const std::string& base)
{
    for (const faceting::SuExportLayer& l : state_.layers)
        if (equalsNoCase(l.name, base)) return l.id;
    const int id = state_.nextLayerId++;
    state_.layers.push_back({base, id});
    return id;
}

void CEDFEXPORTDWG::addFace(const OdDbFace& face, SuComponentRecord* into)
{
    std::string base;
    if (!faceting::exportLayerName(face, base)) return; // frozen
    const int layer = layerIdOf(base);
    OdGePoint3d c[4];
    bool visible[4];
    // There are four corners even for a triangle, which repeats one; addFaceCorners removes the
    // repeat. visible[i] is the side from corner i to the next.
    for (uint16_t i = 0; i < 4; ++i) {
        face.getVertexAt(i, c[i]);
        visible[i] = face.isEdgeVisibleAt(i);
    }
    addFaceCorners(c, visible, layer, into);
}

void CEDFEXPORTDWG::addFaceCorners(const OdGePoint3d corners[4], const bool visible[4], int layer,
                                   SuComponentRecord* into)
{
    // Four corners on one line enclose no area and give no face.
    if (areFourPointsCollinear(gp(corners[0]), gp(corners[1]), gp(corners[2]), gp(corners[3]), gTolerance)) return;
    std::vector<OdGePoint3d> c(corners, corners + 4);
    std::vector<int> e;
    for (int i = 0; i < 4; ++i) e.push_back(visible[i] ? 1 : 0);
    // Looks for the first side of zero length and removes the corner where it starts, with that
    // side's flag. For corners A, B, C, C this is index 2, leaving A, B, C with flags 0, 1 and 3;
    // flag 3 belongs to the side from C back to A.
    int f = -1;
    for (int i = 0; i < 4 && f < 0; ++i)
        if (samePoint(c[i], c[(i + 1) % 4])) f = i;
    std::vector<std::pair<std::vector<OdGePoint3d>, std::vector<int>>> out;
    if (f >= 0) {
        c.erase(c.begin() + f);
        e.erase(e.begin() + f);
        out.push_back({c, e});
    } else {
        const OdGePlane plane(c[0], c[1], c[2]);
        // The limit is about the rounding step of a double at 1, so even a slight twist splits the
        // face in two. Corner 3 is measured against the plane of the first three.
        if (std::fabs(plane.signedDistanceTo(c[3])) > 2.220446049250313e-16) {
            // The added diagonal between corners 2 and 0 is marked hidden in both triangles. That
            // also makes them candidates for mergeTrianglePairs, which may join them again if
            // their planes pass its own test.
            out.push_back({{c[0], c[1], c[2]}, {e[0], e[1], 0}});
            out.push_back({{c[2], c[3], c[0]}, {e[2], e[3], 0}});
        } else {
            out.push_back({c, e});
        }
    }
    const double s = state_.scale;
    SuComponentRecord& rec = target(into);
    for (auto& [pts, edges] : out) {
        SuFaceRecord r;
        r.layer = layer;
        // The plane comes from the points in drawing units, while the corners are stored scaled.
        // It serves to compare faces when merging; emitRecord does not read it.
        faceting::planeOf(pts[0], pts[1], pts[2], r.plane);
        for (size_t i = 0; i < pts.size(); ++i)
            r.corners.push_back({OdGePoint3d(pts[i].x * s, pts[i].y * s, pts[i].z * s), edges[i]});
        rec.faces.push_back(std::move(r));
    }
}

// Adds one placement of a block and reads the block's contents the first time it is met. took is
// set to true when an instance is added and otherwise left unchanged, so a caller can gather it
// over several inserts.
void CEDFEXPORTDWG::addInstance(const OdDbBlockReference& insert, SuComponentRecord* into, bool& took)
{
    OdDbObjectPointer<OdDbBlockTableRecord> block(insert.blockTableRecord(), OdDb::kForRead);
    if (!block.object()) return;
    // The name is shortened before it is compared or stored, so records and instances match by the
    // same text later on.
    const std::string name = suLimitedText(block->getName());
    block.close();
    // Definitions hold their geometry in inches, so the whole placement is scaled, its
    // translation included (also for a block whose base point is not at its origin).
    const OdGeMatrix3d B = insert.blockTransform();
    SuInstanceRecord inst;
    inst.component = name;
    // The matrix is indexed by row and column, while the library's 16 values run column by column.
    // Only the translation, values 12 to 14, is scaled: the definition's points are in inches
    // already, so scaling the other columns would enlarge the block twice.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) inst.transform[4 * c + r] = B.entry[r][c] * (c == 3 && r < 3 ? state_.scale : 1.0);
    for (size_t k = 1; k < state_.records.size(); ++k)
        if (equalsNoCase(state_.records[k].name, name)) {
            target(into).instances.push_back(inst);
            took = true;
            return;
        }
    // A block inside itself would never end.
    for (const std::string& r : reading_)
        if (equalsNoCase(r, name)) return;
    // The new record joins the list once read, after the records of the blocks it holds.
    SuComponentRecord rec{"", {}, {}};
    // Holds the names of the blocks now being read, outermost first, and serves the test above. It
    // must be popped on return, or a later insert of the same block would be taken for a nested
    // one.
    reading_.push_back(name);
    // The record is a local until it is complete, because nested blocks append to state_.records
    // and may move its elements. For the same reason "into" points to a caller's local record,
    // which stays put.
    const bool filled = collectBlock(insert, rec);
    reading_.pop_back();
    // A block with nothing to export leaves neither a record nor an instance.
    if (!filled) return;
    rec.name = name;
    state_.records.push_back(std::move(rec));
    target(into).instances.push_back(inst);
    took = true;
}

// Reads the faces and nested blocks of one block; other entities are passed over. The result tells
// whether something was taken, and a face counts even if addFace then leaves it out.
bool CEDFEXPORTDWG::collectBlock(const OdDbBlockReference& insert, SuComponentRecord& record)
{
    OdDbObjectPointer<OdDbBlockTableRecord> block(insert.blockTableRecord(), OdDb::kForRead);
    if (!block.object()) return false;
    const OdDbObjectIdArray ids = block->entityIds();
    block.close();
    bool took = false;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        if (!ent.object()) continue;
        if (const OdDbFace* f = odrxCastPtr<OdDbFace>(ent.object())) {
            addFace(*f, &record);
            took = true;
        } else if (const OdDbBlockReference* r = odrxCastPtr<OdDbBlockReference>(ent.object())) {
            addInstance(*r, &record, took);
        }
    }
    return took;
}

void CEDFEXPORTDWG::collectSelection(const std::vector<OdDbObjectId>& selection)
{
    for (const OdDbObjectId& id : selection) {
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        if (!ent.object()) continue;
        // Solids are turned into faces by the faceting code, which gets the whole state and the
        // curve setting. Selected entities of other kinds are ignored.
        if (odrxCastPtr<OdDb3dSolid>(ent.object())) {
            faceting::exportSolidFaces(state_, *ent.object(), curveApprox);
        } else if (const OdDbFace* f = odrxCastPtr<OdDbFace>(ent.object())) {
            addFace(*f, nullptr);
        } else if (const OdDbBlockReference* r = odrxCastPtr<OdDbBlockReference>(ent.object())) {
            bool took = false;
            addInstance(*r, nullptr, took);
        }
    }
}

void CEDFEXPORTDWG::mergeTrianglePairs()
{
    // The model and the blocks are merged one by one, so faces of different records are not
    // joined. Each call reverses the lists again, so it should run once, between collecting and
    // writing.
    for (SuComponentRecord& r : state_.records) {
        progressStep();
        // Faces were gathered oldest first; the list runs newest first.
        std::reverse(r.faces.begin(), r.faces.end());
        mergeRecordTriangles(r.faces);
    }
}

bool CEDFEXPORTDWG::emitRecord(size_t index, SUEntitiesRef entities, int& facesRefused)
{
    progressStep();
    const SuComponentRecord& rec = state_.records[index];
    for (const SuInstanceRecord& in : rec.instances) {
        // Finds the block by name. The index also serves for definitions_ and filled_, which run
        // parallel to the records.
        size_t k = 1;
        while (k < state_.records.size() && !equalsNoCase(state_.records[k].name, in.component)) ++k;
        if (k >= state_.records.size()) continue;
        SUComponentInstanceRef instance = nullptr;
        if (!ok(SUComponentDefinitionCreateInstance(definitions_[k], &instance), "SUComponentDefinitionCreateInstance"))
            return false;
        SUTransformation t;
        std::copy(in.transform, in.transform + 16, t.values);
        if (!ok(SUComponentInstanceSetTransform(instance, &t), "SUComponentInstanceSetTransform") ||
            !ok(SUEntitiesAddInstance(entities, instance, nullptr), "SUEntitiesAddInstance")) {
            // The instance is still ours until the model accepts it, so a failure up to that point
            // has to release it.
            SUComponentInstanceRelease(&instance);
            return false;
        }
        // A block placed many times is filled once, at its first instance. The mark is set before
        // going deeper, so the contents are not added twice.
        if (!filled_[k]) {
            SUEntitiesRef inner = nullptr;
            if (!ok(SUComponentDefinitionGetEntities(definitions_[k], &inner), "SUComponentDefinitionGetEntities"))
                return false;
            filled_[k] = 1;
            if (!emitRecord(k, inner, facesRefused)) return false;
        }
    }
    for (const SuFaceRecord& f : rec.faces) {
        // Each face gets an input of its own, so one that the library refuses is lost alone and
        // its neighbours still go in.
        SUGeometryInputRef input = nullptr;
        if (!ok(SUGeometryInputCreate(&input), "SUGeometryInputCreate")) return false;
        bool good = true;
        for (const SuCorner& c : f.corners) {
            const SUPoint3D p{c.point.x, c.point.y, c.point.z};
            // Once a call has failed, the remaining ones are skipped and one message is printed,
            // not one per corner.
            good = good && ok(SUGeometryInputAddVertex(input, &p), "SUGeometryInputAddVertex");
        }
        SULoopInputRef loop = nullptr;
        good = good && ok(SULoopInputCreate(&loop), "SULoopInputCreate");
        for (size_t i = 0; good && i < f.corners.size(); ++i)
            good = ok(SULoopInputAddVertexIndex(loop, i), "SULoopInputAddVertexIndex");
        // Vertex numbers start at 0 in each input, and side i runs from vertex i to the next, just
        // as the corner's edge value does.
        for (size_t i = 0; good && i < f.corners.size(); ++i)
            if (f.corners[i].edge == 0) good = ok(SULoopInputEdgeSetHidden(loop, i, true), "SULoopInputEdgeSetHidden");
        size_t faceIndex = 0;
        good = good && ok(SUGeometryInputAddFace(input, &loop, &faceIndex), "SUGeometryInputAddFace");
        // An accepted loop passes to the input and the reference is cleared, so a loop still set
        // here was not taken over and has to be released.
        if (loop) SULoopInputRelease(&loop);
        // The face carries a layer id, not a position, so the layer is searched; layerRefs_ has
        // the same order as state_.layers.
        for (size_t l = 0; good && l < state_.layers.size(); ++l)
            if (state_.layers[l].id == f.layer)
                good = ok(SUGeometryInputFaceSetLayer(input, faceIndex, layerRefs_[l]), "SUGeometryInputFaceSetLayer");
        if (good) {
            // Refused geometry is counted and the export goes on, while other errors end it. The
            // input is released below in both cases.
            const SUResult r = SUEntitiesFill(entities, input, true);
            if (r == SU_ERROR_INVALID_INPUT)
                ++facesRefused; // too small once welded: the model has no room for it
            else
                good = ok(r, "SUEntitiesFill");
        }
        SUGeometryInputRelease(&input);
        if (!good) return false;
    }
    return true;
}

bool CEDFEXPORTDWG::writeModel(const std::string& path, int& facesRefused)
{
    facesRefused = 0;
    if (!ok(SUModelCreate(&model_), "SUModelCreate")) return false;
    SUOptionsManagerRef options = nullptr;
    SUOptionsProviderRef units = nullptr;
    SUTypedValueRef value = nullptr;
    bool good = ok(SUModelGetOptionsManager(model_, &options), "SUModelGetOptionsManager") &&
                ok(SUOptionsManagerGetOptionsProviderByName(options, "UnitsOptions", &units),
                   "SUOptionsManagerGetOptionsProviderByName") &&
                ok(SUTypedValueCreate(&value), "SUTypedValueCreate");
    if (good) {
        // Compared through the logarithm with a small margin, since 0.01 has no exact binary form.
        // A factor of 0.01 gives 4; a factor of 1 gives 2 instead of 0, and so 3.
        const int unit = std::fabs(std::log10(unitFactor) + 2.0) < 1.1920928955078125e-07 ? 4 : 3;
        good = ok(SUTypedValueSetInt32(value, 0), "SUTypedValueSetInt32") &&
               ok(SUOptionsProviderSetValue(units, "LengthFormat", value), "SUOptionsProviderSetValue") &&
               ok(SUTypedValueSetInt32(value, unit), "SUTypedValueSetInt32") &&
               ok(SUOptionsProviderSetValue(units, "LengthUnit", value), "SUOptionsProviderSetValue");
    }
    // The value was created here and is released on success and failure alike; the manager and
    // provider were merely fetched from the model.
    if (value) SUTypedValueRelease(&value);
    if (!good) return false;
    for (const faceting::SuExportLayer& l : state_.layers) {
        SULayerRef layer = nullptr;
        if (!ok(SULayerCreate(&layer), "SULayerCreate")) return false;
        if (!ok(SULayerSetName(layer, suLimitedText(l.name).c_str()), "SULayerSetName") ||
            !ok(SUModelAddLayers(model_, 1, &layer), "SUModelAddLayers")) {
            SULayerRelease(&layer);
            return false;
        }
        // Kept in the order of state_.layers, which emitRecord relies on. From here on the layer
        // belongs to the model.
        layerRefs_.push_back(layer);
    }
    // Entry 0 stays null, because record 0 is the model and has no definition.
    definitions_.assign(state_.records.size(), nullptr);
    filled_.assign(state_.records.size(), 0);
    // The definitions are created and added empty before one is filled, so emitRecord can place a
    // block in another whatever their order.
    for (size_t k = 1; k < state_.records.size(); ++k) {
        progressStep();
        SUComponentDefinitionRef d = nullptr;
        if (!ok(SUComponentDefinitionCreate(&d), "SUComponentDefinitionCreate")) return false;
        if (!ok(SUComponentDefinitionSetName(d, state_.records[k].name.c_str()), "SUComponentDefinitionSetName") ||
            !ok(SUModelAddComponentDefinitions(model_, 1, &d), "SUModelAddComponentDefinitions")) {
            SUComponentDefinitionRelease(&d);
            return false;
        }
        definitions_[k] = d;
    }
    // Filling starts at record 0 and reaches the blocks through their instances. Coplanar faces
    // are merged once the geometry is complete, just before saving.
    SUEntitiesRef entities = nullptr;
    if (!ok(SUModelGetEntities(model_, &entities), "SUModelGetEntities") ||
        !emitRecord(0, entities, facesRefused) ||
        !ok(SUModelMergeCoplanarFaces(model_), "SUModelMergeCoplanarFaces"))
        return false;
    return ok(SUModelSaveToFile(model_, path.c_str()), "SUModelSaveToFile");
}

void cmdESPORTASU()
{
    // Its destructor releases the model and the library on each of the returns below.
    CEDFEXPORTDWG exporter;
    exporter.setUnits(getSetupRealOr(kSetupSFTMTCM, 1.0), getSetupRealOr(sections::kSetupSETSEZAPPROXCURVI, 40.0));
    std::vector<OdDbObjectId> chosen;
    if (selectObjects(chosen, "\nSelezionare oggetti da esportare:",
                      "\nSelezionare oggetti da rimuovere dal set di selezione:") != RTNORM)
        return;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    if (sysVarPoint("EXTMIN", lo) && sysVarPoint("EXTMAX", hi)) {
        // Asks for confirmation if the drawing's diagonal exceeds 100000 centimetres. With a
        // factor of 0.01 that is 1000 drawing units. If the extents cannot be read, the question
        // is left out.
        const double d = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                   (hi[2] - lo[2]) * (hi[2] - lo[2]));
        if (d / exporter.unitFactor > 100000 && AfxMessageBox(kMsgUnits, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    // A small curve setting means many faces: with a factor of 1, the question comes for values
    // below 0.1.
    if (exporter.unitFactor / exporter.curveApprox > 10 && AfxMessageBox(kMsgSlow, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Restores the status bar on every way out from here, including a cancelled dialog.
    struct Meter {
        Meter() { gcedSetStatusBarProgressMeter(kMsgProgress, 0, 300); }
        ~Meter() { gcedRestoreStatusBar(); }
    } meter;
    exporter.collectSelection(chosen);
    if (exporter.empty()) {
        gcutPrintf("%s", kMsgNothing);
        return;
    }
    gcedSetStatusBarProgressMeterPos(20);
    std::string def = sysVarString("DWGPREFIX") + sysVarString("DWGNAME");
    // Removes an extension of three letters, so that "pianta.dwg" proposes "pianta".
    if (def.size() > 4 && def[def.size() - 4] == '.') def.resize(def.size() - 4);
    // The model library here writes COLLADA documents, not .skp files.
    resbuf* chosenFile = nullptr;
    const int st = gcedGetFileNavDialog("File sketchup", def.c_str(), "dae", "Export sketchup", 1, &chosenFile);
    std::string path;
    if (st == RTNORM && chosenFile && chosenFile->restype == RTSTR && chosenFile->resval.rstring)
        path = chosenFile->resval.rstring;
    // The path has been copied by now, so the result list can be freed whatever the dialog
    // returned.
    if (chosenFile) odutRelRb(chosenFile);
    if (path.empty()) return;
    // Comes after the dialog, so cancelling does not cost the time for merging.
    exporter.mergeTrianglePairs();
    gcedSetStatusBarProgressMeterPos(40);
    int refused = 0;
    // The failing library call has already been named by ok(); this message adds which file is
    // concerned.
    if (!exporter.writeModel(path, refused)) {
        gcutPrintf("\nIl file %s non è stato scritto.", path.c_str());
        return;
    }
    if (refused > 0) gcutPrintf("\n%d facce troppo piccole non sono state esportate.", refused);
}
