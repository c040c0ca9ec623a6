/*
 * Selected entities are dispatched by class, INSERTs by recursion with the product of their block
 * matrices; their geometry is multiplied by V, cut and appended to the engine's lists, which the
 * closing steps share. Only after the last entity does scanDrawing run the level points, the
 * perspective, the face planes, the view box, the cells, the shadows and the view faces, in that
 * order, because the later steps need the final coordinates. The engine's cancelled flag, raised
 * by a user break or a refused selection, is tested between entities and ends the work early,
 * whatever the lists then hold.
 */
#include "views3d/sections/view_scan.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "common/entutil.h"
#include "common/face_clip.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbFaces.h"
#include "db/OdDbHatch.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "views3d/faceting/view_engine_faces.h"
#include "views3d/sections/section_view.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_cells.h"
#include "views3d/sections/view_perspective.h"
#include "views3d/shadows/shadow_stage.h"

namespace sections {

namespace {

constexpr double kEps = 1.1920928955078125e-7; // 2^-23
constexpr const char* kMeterScan = "Scansione disegno...";
constexpr const char* kPromptSelect = "Selezionare oggetti dei quali elaborare la vista:";
constexpr const char* kPromptRemove = "Selezionare gli oggetti da rimuovere:";

// Hands the points over as bare arrays, which relies on x, y and z lying next to each other as
// doubles.
OdGePoint3d apply(const Matrix4x4& m, const OdGePoint3d& p)
{
    OdGePoint3d q;
    transformPoint(&m, &p.x, &q.x);
    return q;
}

// V after the block matrix M.
Matrix4x4 toView(const CSezione& e, const Matrix4x4& M)
{
    Matrix4x4 out;
    multiplyMatrix4(&e.V, &M, &out);
    return out;
}

Matrix4x4 identity()
{
    Matrix4x4 m;
    setIdentityMatrix(&m);
    return m;
}

// Where the line a-b meets the plane coordinate[axis] = level; false when it does not cross.
bool crossing(const OdGePoint3d& a, const OdGePoint3d& b, int axis, double level, OdGePoint3d& out)
{
    const double den = b[axis] - a[axis];
    // Written as a negated test so that NaN is refused along with a difference of zero.
    if (!(std::fabs(den) > 0.0)) return false;
    // From z -2 to z 6 with level 0, u is 2 / 8 = 0.25.
    const double u = (level - a[axis]) / den;
    out = a + (b - a) * u;
    // Set exactly, since the interpolation can miss the level by a rounding error and later tests
    // compare with it.
    out[axis] = level;
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// The part of a-b at or beyond the level: both ends below by less than eps drop it, both at or
// beyond keep it whole, otherwise the end below moves to the level.
bool cutAtLevel(OdGePoint3d& a, OdGePoint3d& b, double level, double eps, double t)
{
    const double za = a.z - level, zb = b.z - level;
    // A segment lying in the level itself goes here, where cutSegmentAtPlane would keep it.
    if (za < eps && zb < eps) return false;
    if (za >= 0.0 && zb >= 0.0) return true;
    if (a.distanceTo(b) < t) return false;
    // One end is now below the level and the other at least eps beyond it. After the swap b is the
    // far one, so the segment may come out reversed.
    if (!(zb >= eps)) std::swap(a, b);
    OdGePoint3d x;
    if (!crossing(a, b, 2, level, x)) return false;
    a = x;
    return true;
}

// The pieces of a segment kept by a stepped section: level d left of x = 0, level 0 right.
void cutStepped(const CSezione& e, OdGePoint3d a, OdGePoint3d b, std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& out)
{
    const double d = e.stepDepth, t = e.distanceTolerance;
    // These stand for the lower and the upper of the levels d and 0. With d = 50, a segment wholly
    // below 0 is lost and one wholly from 50 on is kept, whichever side it is on; with d = -50 the
    // limits are -50 and 0. Only what lies between has to ask for its side of the step.
    const double dropOffset = d < 0.0 ? -d : 0.0, keepLevel = d >= 0.0 ? d : 0.0;
    if (a.z + dropOffset < 0.0 && b.z + dropOffset < 0.0) return;
    if (a.z >= keepLevel && b.z >= keepLevel) {
        out.emplace_back(a, b);
        return;
    }
    auto side = [&](OdGePoint3d p, OdGePoint3d q) {
        // Both ends must be left of eps to get level d, so a segment lying in x = 0 counts as
        // left.
        const double level = p.x < kEps && q.x < kEps ? d : 0.0;
        if (cutAtLevel(p, q, level, kEps, t)) out.emplace_back(p, q);
    };
    if ((a.x < kEps && b.x < kEps) || (a.x > -kEps && b.x > -kEps)) {
        side(a, b);
        return;
    }
    OdGePoint3d x;
    // The crossing point gets exactly 0 as its x, so the left half passes the test for level d and
    // the right half does not. With d = 50, a segment from x -10 to x 10 at z 20 loses its left
    // half and keeps its right one.
    if (!crossing(a, b, 0, 0.0, x)) return;
    side(a, x);
    side(x, b);
}

// A LINE or hatch line in view coordinates, cut and handed on as extra segments.
void addCutLine(CSezione& e, OdGePoint3d a, OdGePoint3d b, int colour)
{
    if (e.stepped) {
        std::vector<std::pair<OdGePoint3d, OdGePoint3d>> pieces;
        cutStepped(e, a, b, pieces);
        for (const auto& [p, q] : pieces) addExtraSegment(e, p, q, colour);
        return;
    }
    if (cutSegmentAtPlane(a, b, e.distanceTolerance)) addExtraSegment(e, a, b, colour);
}

// LINEs and hatches count only on 3-D layers that are not frozen.
bool lineLayer(const CSezione& e, const OdDbEntity& ent, ScanLayer& layer)
{
    layer = scanLayerOf(e, ent.layerId());
    return layer.readable && !layer.frozen && layer.threeD;
}

// Face layer: readable and not frozen; its view name goes into the view-layer list.
bool faceLayer(CSezione& e, const OdDbEntity& ent, ScanLayer& layer)
{
    layer = scanLayerOf(e, ent.layerId());
    if (!layer.readable || layer.frozen) return false;
    e.viewLayerNumber(layer.name);
    return true;
}

FourCornerFace faceInView(const OdDbFace& face, const Matrix4x4& MV)
{
    FourCornerFace f;
    for (uint16_t i = 0; i < 4; ++i) {
        OdGePoint3d p;
        // A triangle repeats a corner, so four are read in either case; codes[i] tells whether the
        // edge leaving corner i is visible.
        face.getVertexAt(i, p);
        f.corners[i] = apply(MV, p);
        f.codes[i] = face.isEdgeVisibleAt(i) ? 1 : 0;
    }
    return f;
}

int countBelow(const FourCornerFace& f, double level)
{
    int n = 0;
    // A corner exactly at the level is not below it, so a face touching the plane from beyond
    // passes uncut.
    for (const OdGePoint3d& c : f.corners) n += c.z < level ? 1 : 0;
    return n;
}

void pollBreak(CSezione& e)
{
    // The flag is only raised here, not lowered, so a break noticed deep inside a block also stops
    // the loops outside it.
    if (gcedUsrBrk()) e.cancelled = true;
}

// Points equal within a tolerance per coordinate (z too, or x and y only), found through a hash
// of cells of the tolerance.
class NearPointSet {
public:
    // A tolerance of zero would be a zero divisor in cell(), so a tiny one takes its place.
    NearPointSet(double tolerance, bool withZ) : t_(tolerance > 0.0 ? tolerance : 1e-12), withZ_(withZ) {}
    // False (and nothing added) when an equal point is there already.
    bool add(const OdGePoint3d& p)
    {
        const int64_t cx = cell(p.x), cy = cell(p.y), cz = withZ_ ? cell(p.z) : 0;
        // A cell is as wide as the tolerance, so an equal point is looked for in the same cell and
        // its neighbours. With 0.01, 1.004 falls in cell 100 and 1.011 in cell 101, yet the two
        // are equal.
        for (int64_t z = cz - (withZ_ ? 1 : 0); z <= cz + (withZ_ ? 1 : 0); ++z)
            for (int64_t y = cy - 1; y <= cy + 1; ++y)
                for (int64_t x = cx - 1; x <= cx + 1; ++x) {
                    const auto at = cells_.find(key(x, y, z));
                    if (at == cells_.end()) continue;
                    // The coordinates decide, so two cells sharing one hash key cost time but
                    // merge nothing.
                    for (const OdGePoint3d& q : at->second)
                        if (std::fabs(q.x - p.x) <= t_ && std::fabs(q.y - p.y) <= t_ &&
                            (!withZ_ || std::fabs(q.z - p.z) <= t_))
                            return false;
                }
        cells_[key(cx, cy, cz)].push_back(p);
        return true;
    }

private:
    int64_t cell(double v) const
    {
        const double c = std::floor(v / t_);
        // Casting a double beyond the range of int64_t is undefined, so huge values and NaN go to
        // cell 0.
        return c > -1e15 && c < 1e15 ? static_cast<int64_t>(c) : 0;
    }
    static uint64_t key(int64_t x, int64_t y, int64_t z)
    {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    }
    double t_;
    bool withZ_;
    std::unordered_map<uint64_t, std::vector<OdGePoint3d>> cells_;
};

// The entities of the whole drawing in the scan's order, or those the user selects.
bool selectEntities(CSezione& e, SelectionMode mode, std::vector<OdDbObjectId>& ids)
{
    auto take = [&](ads_name ss) {
        forEachInSelectionAndFree(ss, [&](const ads_name ent) { ids.push_back(objectIdOf(ent)); });
    };
    ads_name ss;
    if (mode == SelectionMode::UserSelection) {
        const char* const prompts[2] = {kPromptSelect, kPromptRemove};
        // Any result but RTNORM, an empty selection included, counts as a cancel.
        if (gcedSSGet(":$", prompts, nullptr, nullptr, ss) != RTNORM) {
            e.cancelled = true;
            return false;
        }
        take(ss);
        return true;
    }
    if (selectAllOfType("3DFACE", false, ss)) take(ss);
    if (selectAllOfType("INSERT", false, ss)) take(ss);
    // The wildcard is a coarse filter: a layer such as A3DX passes it and is refused later by
    // lineLayer, which asks for the prefix.
    if (selectAllOfTypeOnLayer("HATCH", "*3D*", false, ss, false)) take(ss);
    if (selectAllOfTypeOnLayer("LINE", "*3D*", false, ss, false)) take(ss);
    if (selectAllOfType("3DSOLID", false, ss)) take(ss);
    return true;
}

// The scanned faces that have no area are dropped; the others get their plane, its normal
// turned towards the observer.
void settleScannedFaces(CSezione& e)
{
    std::vector<ScanFace>& faces = e.lists.scanFaces;
    const double t = e.collinearCornerTolerance;
    size_t kept = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        ScanFace& f = faces[i];
        const OdGePoint3d* c = f.corners.data();
        // Three corners in line fix no plane. A quadrilateral may still have one through its last
        // three corners; a triangle is dropped at once, without a look at c[3].
        const bool first = arePointsCollinear(c[0], c[1], c[2], t) != 0;
        if (first && (f.triangle || arePointsCollinear(c[1], c[2], c[3], t))) continue;
        const OdGePoint3d& p = first ? c[1] : c[0];
        const OdGePoint3d& q = first ? c[2] : c[1];
        const OdGePoint3d& r = first ? c[3] : c[2];
        if (!planeThrough(p, q, r, f.a, f.b, f.c, f.d)) continue;
        // Depth grows with z, so the observer is on the negative side; exchanging q and r turns
        // the normal round.
        if (f.c > 0.0) planeThrough(p, r, q, f.a, f.b, f.c, f.d);
        // Kept faces close up in place, and the test avoids moving a face onto itself.
        if (kept != i) faces[kept] = std::move(f);
        ++kept;
    }
    faces.resize(kept);
}

void measureViewBox(CSezione& e)
{
    // The box only grows, from the inverted limits set by scanDrawing, so with nothing scanned
    // viewMin stays above viewMax.
    auto take = [&](const OdGePoint3d& p) {
        for (int k = 0; k < 3; ++k) {
            e.viewMin[k] = std::min(e.viewMin[k], p[k]);
            e.viewMax[k] = std::max(e.viewMax[k], p[k]);
        }
    };
    for (const ScanFace& f : e.lists.scanFaces)
        for (int i = 0; i < f.cornerCount(); ++i) take(f.corners[i]);
    for (const ViewSegment& s : e.lists.extra) {
        take(s.start);
        take(s.end);
    }
}

// The level points of the INSERTs in front of the section plane, in plan, once each.
void settleLevelPoints(CSezione& e, const std::vector<OdGePoint3d>& gathered)
{
    NearPointSet seen(gTolerance, false);
    // Points already in the list go in first, so that gathered ones equal to them are not added
    // again.
    for (const OdGePoint3d& p : e.levelPoints) seen.add(p);
    for (auto p = gathered.rbegin(); p != gathered.rend(); ++p) {
        // The gathered points are world positions, so V alone brings them into the view. The depth
        // is tested before it is zeroed, and two points one behind the other become one.
        OdGePoint3d v = apply(e.V, *p);
        if (!(v.z >= 0.0)) continue;
        v.z = 0.0;
        if (seen.add(v)) e.levelPoints.push_back(v);
    }
}

void gatherLevelPoints(const OdDbEntity& insert, NearPointSet& seen, std::vector<OdGePoint3d>& out)
{
    resbuf* xd = insert.xData(kAppPuntiQuote);
    for (const resbuf* r = xd; r; r = r->rbnext) {
        // 1011 is a position in world coordinates that moves with its entity, so no block matrix
        // is applied to it.
        if (r->restype != 1011) continue;
        const OdGePoint3d p(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]);
        if (seen.add(p)) out.push_back(p);
    }
    if (xd) odutRelRb(xd);
}

bool isGeneratedView(const OdDbEntity& insert)
{
    // The answer is noted before the chain is released, as only its presence counts.
    resbuf* xd = insert.xData(kAppVistaSez);
    const bool has = xd != nullptr;
    if (xd) odutRelRb(xd);
    return has;
}

} // namespace

bool cutSegmentAtPlane(OdGePoint3d& a, OdGePoint3d& b, double t)
{
    if (a.z < 0.0 && b.z < 0.0) return false;
    if (a.z >= 0.0 && b.z >= 0.0) return true;
    if (a.distanceTo(b) < t) return false;
    // The end to be moved has to be a, so the ends may change places: from z 6 to z -2 the result
    // runs from z 0 to z 6.
    if (b.z < 0.0) std::swap(a, b);
    OdGePoint3d x;
    if (!crossing(a, b, 2, 0.0, x)) return false;
    a = x;
    return true;
}

ScanLayer scanLayerOf(const CSezione& e, const OdDbObjectId& layerId)
{
    ScanLayer l;
    OdDbObjectPointer<OdDbLayerTableRecord> rec(layerId, OdDb::kForRead);
    // A layer that cannot be opened goes back with readable false, which lineLayer and faceLayer
    // test first.
    if (!rec.object()) return l;
    l.readable = true;
    l.frozen = rec->isFrozen();
    l.name = rec->getName();
    l.threeD = startsWithNoCase(l.name, "EDFX3D") || startsWithNoCase(l.name, "3D");
    // A layer that is off may carry a negative colour index, so the sign is dropped; being off
    // does not leave a layer out of the scan, being frozen does.
    l.colour = e.settings.layerColours ? std::abs(rec->colorIndex()) : kByLayer;
    return l;
}

void scanLine(CSezione& e, const OdDbLine& line, const Matrix4x4& M)
{
    ScanLayer layer;
    if (!lineLayer(e, line, layer)) return;
    const Matrix4x4 MV = toView(e, M);
    addCutLine(e, apply(MV, line.startPoint()), apply(MV, line.endPoint()), layer.colour);
}

void scanHatch(CSezione& e, const OdDbHatch& hatch, const Matrix4x4& M)
{
    if (!e.settings.extraSegments || hatch.isSolidFill()) return;
    ScanLayer layer;
    if (!lineLayer(e, hatch, layer)) return;
    std::vector<OdGePoint2d> starts, ends;
    hatch.getHatchLinesData(starts, ends);
    const Matrix4x4 MV = toView(e, M);
    const OdGeVector3d n = hatch.normal();
    const double z = hatch.elevation();
    for (size_t i = 0; i < starts.size() && i < ends.size(); ++i) {
        double p[3] = {starts[i].x, starts[i].y, z}, q[3] = {ends[i].x, ends[i].y, z};
        // The line ends lie in the hatch's own plane and need its normal to become points of the
        // block or drawing before MV applies. With normal (0, -1, 0) and elevation 5, the point
        // (2, 3) becomes (2, -5, 3).
        copyPoint(p, ecsToWcs(n, p));
        copyPoint(q, ecsToWcs(n, q));
        addCutLine(e, apply(MV, {p[0], p[1], p[2]}), apply(MV, {q[0], q[1], q[2]}), layer.colour);
    }
}

void scanFace(CSezione& e, const OdDbFace& face, const Matrix4x4& M)
{
    if (e.stepped) {
        scanFaceStepped(e, face, M);
        return;
    }
    const FourCornerFace f = faceInView(face, toView(e, M));
    const int below = countBelow(f, 0.0);
    // Leaving before the layer is read keeps a layer out of the view-layer list when its faces are
    // all cut away.
    if (below == 4) return;
    ScanLayer layer;
    if (!faceLayer(e, face, layer)) return;
    FacePieces pieces;
    if (below == 0)
        pieces.add(f);
    else
        pieces = clipFaceAtPlane(f, 0.0);
    addScanFaces(e, pieces.faces.data(), pieces.count, layer.name, layer.colour);
    pollBreak(e);
}

void scanFaceStepped(CSezione& e, const OdDbFace& face, const Matrix4x4& M)
{
    const double d = e.stepDepth;
    const FourCornerFace f = faceInView(face, toView(e, M));
    // The same two limits as in cutStepped, asked here of the corners.
    const double dropOffset = d < 0.0 ? -d : 0.0, keepLevel = d >= 0.0 ? d : 0.0;
    int dropped = 0;
    for (const OdGePoint3d& c : f.corners) dropped += c.z + dropOffset < 0.0 ? 1 : 0;
    if (dropped == 4) return;
    ScanLayer layer;
    if (!faceLayer(e, face, layer)) return;
    if (countBelow(f, keepLevel) == 0) {
        addScanFaces(e, &f, 1, layer.name, layer.colour);
        pollBreak(e);
        return;
    }
    int left = 0, right = 0;
    for (const OdGePoint3d& c : f.corners) {
        left += c.x < -kEps ? 1 : 0;
        right += c.x > kEps ? 1 : 0;
    }
    if (left == 0 && right == 0) return; // within eps of the plane x = 0
    std::vector<FourCornerFace> pieces;
    if (left == 0 || right == 0) {
        pieces.push_back(f);
    } else {
        // A face across the step meets two levels, so it is divided before it is clipped. With d =
        // 50 and all corners at z 20, the left pieces are dropped whole against 50 and the right
        // ones pass whole against 0.
        const SplitFacePieces split = splitFaceAtPlane(f);
        for (int i = 0; i < split.front.count; ++i) pieces.push_back(split.front.faces[i]);
        for (int i = 0; i < split.back.count; ++i) pieces.push_back(split.back.faces[i]);
    }
    for (const FourCornerFace& p : pieces) {
        // One corner clearly to the right is enough, since a piece no longer reaches across the
        // step.
        bool onRight = false;
        for (const OdGePoint3d& c : p.corners) onRight = onRight || c.x > kEps;
        const double level = onRight ? 0.0 : d;
        const int below = countBelow(p, level);
        if (below == 4) continue;
        FacePieces kept;
        if (below == 0)
            kept.add(p);
        else
            kept = clipFaceAtPlane(p, level);
        addScanFaces(e, kept.faces.data(), kept.count, layer.name, layer.colour);
    }
    pollBreak(e);
}

void scanBlockReference(CSezione& e, const OdDbBlockReference& insert, const Matrix4x4* parent)
{
    OdDbObjectPointer<OdDbBlockTableRecord> block(insert.blockTableRecord(), OdDb::kForRead);
    if (!block.object()) return;
    // The ids are copied and the record closed first, so that it is not held open while nested
    // references are scanned.
    const OdDbObjectIdArray ids = block->entityIds();
    block.close();
    const Matrix4x4 own = toMatrix4x4(insert.blockTransform());
    Matrix4x4 M = own;
    // own acts first, then parent: a point at x 1 in a block placed at 5 inside a block placed at
    // 100 comes to 6 and then to 106.
    if (parent) multiplyMatrix4(parent, &own, &M);
    for (const OdDbObjectId& id : ids) {
        if (e.cancelled) return;
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        if (!ent.object()) continue;
        if (const OdDbHatch* h = odrxCastPtr<OdDbHatch>(ent.object()))
            scanHatch(e, *h, M);
        else if (const OdDbLine* l = odrxCastPtr<OdDbLine>(ent.object()))
            scanLine(e, *l, M);
        else if (const OdDbFace* f = odrxCastPtr<OdDbFace>(ent.object()))
            scanFace(e, *f, M);
        else if (const OdDbBlockReference* r = odrxCastPtr<OdDbBlockReference>(ent.object()))
            scanBlockReference(e, *r, &M);
    }
}

void scanDrawing(CSezione& e, SelectionMode mode)
{
    // Cleared before the selection, so a refused one leaves an inverted, empty box.
    e.viewMin = OdGePoint3d(3.4028234663852886e38, 3.4028234663852886e38, 3.4028234663852886e38);
    e.viewMax = OdGePoint3d(-3.4028234663852886e38, -3.4028234663852886e38, -3.4028234663852886e38);
    const Matrix4x4 I = identity();
    std::vector<OdDbObjectId> ids;
    if (!selectEntities(e, mode, ids)) return;
    e.startProgress(kMeterScan);
    // Below 100 objects the quotient is 0, and max keeps it usable as a divisor.
    const size_t step = std::max<size_t>(1, ids.size() / 100);
    NearPointSet seenLevels(gTolerance, true);
    std::vector<OdGePoint3d> gathered;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!e.setProgress(static_cast<int>(i / step)) || e.cancelled) return;
        OdDbObjectPointer<OdDbEntity> ent(ids[i], OdDb::kForRead);
        if (!ent.object()) continue;
        if (const OdDbHatch* h = odrxCastPtr<OdDbHatch>(ent.object())) {
            scanHatch(e, *h, I);
        } else if (const OdDbLine* l = odrxCastPtr<OdDbLine>(ent.object())) {
            scanLine(e, *l, I);
        } else if (const OdDbFace* f = odrxCastPtr<OdDbFace>(ent.object())) {
            scanFace(e, *f, I);
        } else if (odrxCastPtr<OdDb3dSolid>(ent.object())) {
            addSolidFaces(e, *ent.object(), I);
        } else if (const OdDbBlockReference* r = odrxCastPtr<OdDbBlockReference>(ent.object())) {
            // An INSERT marked as a generated view is itself a result; scanned, its flat lines
            // would come back as part of the model.
            if (isGeneratedView(*r)) continue;
            scanBlockReference(e, *r, nullptr);
            gatherLevelPoints(*r, seenLevels, gathered);
        }
    }
    if (e.cancelled) return;
    // Level points go through V alone and stay in view units even under a perspective.
    settleLevelPoints(e, gathered);
    // Has to come before the planes: coefficients taken from undivided corners would not fit the
    // divided ones, and settleScannedFaces reads a tolerance that is set here.
    if (e.perspective) applyPerspective(e);
    settleScannedFaces(e);
    measureViewBox(e);
    placeCellBoundaries(e);
    if (e.shadows) {
        // Runs while scanFaces is still filled, since the list is emptied just below.
        runShadowStage(e);
        if (e.cancelled) return;
    }
    // The scanned faces, from the head of their list, become view faces and segments.
    std::vector<ScanFace> faces = std::move(e.lists.scanFaces);
    e.lists.scanFaces.clear();
    // The face scanned last is built first; the loop holds the faces itself, so the engine's own
    // list starts out empty.
    for (auto f = faces.rbegin(); f != faces.rend() && !e.cancelled; ++f) buildViewFaces(e, *f);
}

} // namespace sections
