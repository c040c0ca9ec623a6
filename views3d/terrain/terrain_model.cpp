/*
 * Builds a terrain of 3DFACE entities from survey inserts and the lines drawn between them, and in
 * a second command hides the edges that coplanar triangles share. Points are identified by their
 * index in one SurveyPoints list, so coincident points are refused before PlanGrid turns line ends
 * into indices. Contour lines are chained into rings, the outer one is moved to the front and the
 * others serve as holes; buildTerrainFaces depends on that order. It only computes faces, while
 * cmdTDTM does the prompting, the writing and the exchange of the old model for the new one.
 */
#include "views3d/terrain/terrain_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>

#include "common/entutil.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "common/vertexlist.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbTexts.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "views3d/terrain/delaunay.h"
#include "views3d/terrain/survey_input.h"
#include "views3d/walls3d/face_store.h"

namespace terrain {

namespace {

// Points in plan bucketed by cells of the drawing tolerance: a point within the tolerance of
// another lies in its cell or a neighbouring one.
class PlanGrid {
public:
    // Keeps a reference to pts and stores indices into it, so the list must outlive the grid and
    // stay unchanged. The lower limit of 1e-9 keeps the division in cellOf defined when the
    // tolerance is zero.
    explicit PlanGrid(const SurveyPoints& pts) : pts_(pts), cell_(std::max(gTolerance, 1e-9))
    {
        for (size_t i = 0; i < pts.size(); ++i) cells_[key(cellOf(pts[i][0]), cellOf(pts[i][1]))].push_back(static_cast<int>(i));
    }
    // Calls fn(index) for every point within the tolerance of (x, y), per coordinate.
    template <class Fn>
    void near(double x, double y, Fn&& fn) const
    {
        // A cell is at least one tolerance wide, so a match is at most one cell away each way and
        // nine cells are enough. They only supply candidates; the test on both coordinates
        // decides.
        const int64_t cx = cellOf(x), cy = cellOf(y);
        for (int64_t i = cx - 1; i <= cx + 1; ++i)
            for (int64_t j = cy - 1; j <= cy + 1; ++j) {
                auto it = cells_.find(key(i, j));
                if (it == cells_.end()) continue;
                for (int k : it->second)
                    if (std::fabs(pts_[k][0] - x) <= gTolerance && std::fabs(pts_[k][1] - y) <= gTolerance) fn(k);
            }
    }
    // The first point of the list at (x, y); -1 when none.
    int find(double x, double y) const
    {
        // The lowest index wins whatever order the cells are visited in, so the result does not
        // depend on the hashing.
        int best = -1;
        near(x, y, [&](int k) {
            if (best < 0 || k < best) best = k;
        });
        return best;
    }

private:
    // floor, not a bare cast, keeps cells equally wide across zero: with a cell of 0.5, -0.2 falls
    // in cell -1 and 0.2 in cell 0, where a cast would put both in 0.
    int64_t cellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
    // Unsigned arithmetic wraps, so negative cell numbers are well defined. Distant cells that
    // happen to share a key do no harm to near(), which compares the coordinates themselves.
    static uint64_t key(int64_t i, int64_t j)
    {
        return (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(j);
    }
    const SurveyPoints& pts_;
    double cell_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
};

// A ring as a vertex list for the polygon library at height z.
VertexNode* ringList(const Ring& ring, const SurveyPoints& pts, double z, bool reversed)
{
    // Nodes are added at the tail to keep ring order, and the first vertex is not repeated at the
    // end. An empty ring gives a null list. The caller takes over the nodes.
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    for (size_t k = 0; k < ring.size(); ++k) {
        const GeomPoint& p = pts[ring[reversed ? ring.size() - 1 - k : k]];
        VertexNode* v = newVertexNode(p[0], p[1], z, 0, nullptr, 0, 0);
        (last ? last->next : head) = v;
        last = v;
    }
    return head;
}

Face3dRecord face(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d)
{
    // The corners run around the face in the order given. A triangle is passed with its first
    // corner again as the fourth; flags 0 leaves every edge visible.
    Face3dRecord f{};
    const GeomPoint* p[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) f.corner[i][k] = (*p[i])[k];
    f.flags = 0;
    return f;
}

// Draws the lines highlighted in red.
void highlightSegments(const std::vector<std::pair<GeomPoint, GeomPoint>>& segs)
{
    for (const auto& [a, b] : segs) gcedGrDraw(a.data(), b.data(), 1, 1);
}

// The LINEs on the layer as pairs of survey points; lines whose ends are not on survey points
// are drawn in red, and then nothing is returned.
std::optional<std::vector<std::pair<int, int>>> linesOnSurveyPoints(const SurveyPoints& points, const std::string& layer,
                                                                    bool print)
{
    ads_name ss;
    if (!selectAllOfTypeOnLayer("LINE", layer, print, ss, false)) return std::nullopt;
    const PlanGrid grid(points);
    std::vector<std::pair<int, int>> out;
    std::vector<std::pair<GeomPoint, GeomPoint>> bad;
    // Ends are matched in x and y only, so the height at which a line was drawn plays no part. The
    // whole selection is gone through before giving up, which lets the user see all misplaced
    // lines at once.
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdRbList list(gcdbEntGet(e));
        const resbuf* s = findResbufByCode(list.get(), 10);
        const resbuf* t = findResbufByCode(list.get(), 11);
        if (!s || !t) return;
        const GeomPoint a(s->resval.rpoint), b(t->resval.rpoint);
        const int i = grid.find(a[0], a[1]), j = grid.find(b[0], b[1]);
        if (i < 0 || j < 0)
            bad.push_back({a, b});
        else
            out.push_back({i, j});
    });
    if (!bad.empty()) {
        highlightSegments(bad);
        gcutPrintf("\nLe linee evidenziate non hanno gli estremi sui punti del piano quotato");
        return std::nullopt;
    }
    return out;
}

// Every turn to the same side (straight vertices allowed).
bool isConvexRing(const Ring& ring, const SurveyPoints& P)
{
    // side takes the sign of the first real turn and later turns must agree. The square (0,0),
    // (4,0), (4,4), (0,4) turns left throughout; with (3,2) put between (4,0) and (4,4) the turn
    // there is to the right and the answer is false. A ring lying wholly on one line is not convex
    // either.
    int side = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const GeomPoint &a = P[ring[k]], &b = P[ring[(k + 1) % ring.size()]], &c = P[ring[(k + 2) % ring.size()]];
        const int o = orient2dSign(a[0], a[1], b[0], b[1], c[0], c[1]);
        if (o == 0) continue;
        if (side != 0 && o != side) return false;
        side = o;
    }
    return side != 0;
}

} // namespace

OdResult getAttributeOfId(OdDbAttribute*& attribute, const OdDbObjectId& id, OdDb::OpenMode openMode)
{
    // On eOk the attribute is open and the caller must close it. On any other result the pointer
    // is null and nothing stays open, which is why an object of another class is closed here
    // first.
    attribute = nullptr;
    if (id.isNull()) return eNullObjectId;
    OdDbObject* o = nullptr;
    const OdResult st = id.openObject(o, openMode);
    if (st != eOk) return st;
    if (!o->isKindOf(OdDbAttribute::desc())) {
        o->close();
        return eNotThatKindOfClass;
    }
    attribute = static_cast<OdDbAttribute*>(o);
    return eOk;
}

std::optional<SurveyPoints> collectSurveyPoints(const std::string& surveyLayer)
{
    ads_name ss;
    if (!selectAllOfTypeOnLayer("INSERT", surveyLayer, true, ss, false)) return std::nullopt;
    // This counts inserts of any block on the layer. The callback below drops foreign blocks and
    // unreadable elevations, so the list can still end up shorter than three and cmdTDTM checks
    // its size again.
    int32_t n = 0;
    gcedSSLength(ss, &n);
    if (n <= 2) {
        gcedSSFree(ss);
        gcutPrintf("\nIl numero dei punti non può essere inferiore a 3");
        return std::nullopt;
    }
    SurveyPoints pts;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        if (!equalsNoCase(insertBlockName(e), kSurveyBlock)) return;
        OdDbObjectId id;
        if (gcdbGetObjectId(id, e) != eOk) return;
        OdDbObjectPointer<OdDbBlockReference> ref(id, OdDb::kForRead);
        if (!ref.object()) return;
        const OdGePoint3d at = ref->position();
        // Attributes are tried in turn until one with the right tag yields a number; the insert's
        // own z is not used. sscanf reads a leading number, so "12.50 m" gives 12.5 and "h 12"
        // gives no point. Tag and text are taken before close(), after which the pointer must not
        // be used.
        for (const OdDbObjectId& aid : ref->attributeIds()) {
            OdDbAttribute* att = nullptr;
            if (getAttributeOfId(att, aid, OdDb::kForRead) != eOk) continue;
            const bool tagged = equalsNoCase(att->tag(), kSurveyAttributeTag);
            const std::string text = att->textString();
            att->close();
            if (!tagged) continue;
            double z = 0.0;
            // Only a finite number: a hostile text such as "nan" gives no point.
            if (std::sscanf(text.c_str(), "%lf", &z) == 1 && std::isfinite(z) && std::isfinite(at.x) &&
                std::isfinite(at.y)) {
                pts.push_back(GeomPoint(at.x, at.y, z));
                break;
            }
        }
    });
    std::reverse(pts.begin(), pts.end()); // each point was put in front of the list
    return pts;
}

std::optional<std::pair<int, int>> findCoincidentSurveyPoints(const SurveyPoints& points)
{
    const PlanGrid grid(points);
    // Each point finds itself in the grid, hence the test against i. If only points 1 and 2
    // coincide, point 0 meets just itself and point 1 meets 2, so the result is {1, 2}.
    for (size_t i = 0; i < points.size(); ++i) {
        int other = -1;
        grid.near(points[i][0], points[i][1], [&](int k) {
            if (k != static_cast<int>(i) && (other < 0 || k < other)) other = k;
        });
        if (other >= 0) return std::pair<int, int>{static_cast<int>(i), other};
    }
    return std::nullopt;
}

// Joins lines end to end into closed rings of survey indices, the first vertex not repeated. Lines
// (1,2), (2,3), (3,1) start the chain {1, 2}; the second line adds 3, and the third leads back to
// 1, which closes the ring {1, 2, 3}. Null means that linesOnSurveyPoints failed; lines that close
// nothing give an empty list.
std::optional<std::vector<Ring>> chainContourLines(const SurveyPoints& points, const std::string& layer)
{
    const auto lines = linesOnSurveyPoints(points, layer, true);
    if (!lines) return std::nullopt;
    // The lines at each survey point, in selection order: the chain takes the first unused one
    // at its newest point, as a scan restarted after each use would.
    std::unordered_map<int, std::vector<int>> at;
    for (size_t k = 0; k < lines->size(); ++k) {
        at[(*lines)[k].first].push_back(static_cast<int>(k));
        // A line with both ends on the same point is listed there once, not twice.
        if ((*lines)[k].second != (*lines)[k].first) at[(*lines)[k].second].push_back(static_cast<int>(k));
    }
    std::vector<char> used(lines->size(), 0);
    std::unordered_map<int, size_t> cursor;
    // First unused line at point v, or -1. Lines never become unused again, so the cursor of each
    // point only moves forward and used entries are not scanned twice.
    auto nextAt = [&](int v) -> int {
        auto& list = at[v];
        size_t& c = cursor[v];
        while (c < list.size() && used[list[c]]) ++c;
        return c < list.size() ? list[c] : -1;
    };
    std::vector<Ring> rings;
    for (size_t start = 0; start < lines->size(); ++start) {
        if (used[start]) continue;
        used[start] = 1;
        Ring chain{(*lines)[start].first, (*lines)[start].second};
        if (chain[0] == chain[1]) continue;
        // Grows while a line joins its newest point; stops at once when none does.
        for (;;) {
            // The chain grows at its back only. When no line continues it, it is dropped without a
            // ring and its lines stay used.
            const int k = nextAt(chain.back());
            if (k < 0) break;
            used[k] = 1;
            const auto [u, w] = (*lines)[k];
            const int far = u == chain.back() ? w : u;
            if (far == chain.front()) {
                rings.push_back(chain);
                break;
            }
            chain.push_back(far);
        }
    }
    std::reverse(rings.begin(), rings.end()); // each ring was put in front of the list
    return rings;
}

// Returns the rings with the enclosing one first, or null after telling the user why. A single
// ring is taken as the outer one without further tests.
std::optional<std::vector<Ring>> findOuterContour(std::vector<Ring> rings, const SurveyPoints& points)
{
    if (rings.empty()) {
        gcutPrintf("\nNon è stato riconosciuto nessun contorno nel disegno");
        return std::nullopt;
    }
    if (rings.size() == 1) return rings;
    // A survey point used by two rings: the vertices are survey points, so coincidence in plan is
    // the same index (duplicates were refused before).
    std::unordered_map<int, int> owner;
    for (size_t r = 0; r < rings.size(); ++r)
        for (int v : rings[r]) {
            // emplace leaves an existing entry alone, so it->second is the first ring that used
            // the point. Meeting the point again within that same ring is accepted.
            auto [it, fresh] = owner.emplace(v, static_cast<int>(r));
            if (!fresh && it->second != static_cast<int>(r)) {
                for (size_t q : {static_cast<size_t>(it->second), r}) {
                    std::vector<std::pair<GeomPoint, GeomPoint>> segs;
                    for (size_t k = 0; k < rings[q].size(); ++k)
                        segs.push_back({points[rings[q][k]], points[rings[q][(k + 1) % rings[q].size()]]});
                    highlightSegments(segs);
                }
                gcutPrintf("\nPresenza di contorni intersecanti o sovrapposti");
                return std::nullopt;
            }
        }
    for (size_t r = 0; r < rings.size(); ++r) {
        // Ring r is the outer contour when the vertices of all other rings lie inside it; one
        // vertex that does not is enough to move on to the next candidate.
        OwnedVertexList ring(ringList(rings[r], points, 0.0, false));
        bool holdsAll = true;
        for (size_t q = 0; q < rings.size() && holdsAll; ++q) {
            if (q == r) continue;
            for (int v : rings[q])
                if (pointInPolygon(GeomPoint(points[v][0], points[v][1], 0.0), ring.get(), 2) != 1) {
                    holdsAll = false;
                    break;
                }
        }
        if (holdsAll) {
            // Brings ring r to the front and keeps the others in order: A, B, C with r = 2 becomes
            // C, A, B.
            std::rotate(rings.begin(), rings.begin() + static_cast<long>(r), rings.begin() + static_cast<long>(r) + 1);
            return rings;
        }
    }
    gcutPrintf("\nNon si riesce a riconoscere il contorno esterno.");
    return std::nullopt;
}

std::optional<std::vector<std::pair<int, int>>> collectConstraintSegments(const SurveyPoints& points,
                                                                          const std::string& layer)
{
    return linesOnSurveyPoints(points, layer, false);
}

// Computes faces without touching the drawing. points and rings must not be empty, rings.front()
// must be the outer contour, and the indices in rings and constraints must refer to points. Sides
// and bottom may already be filled when triangulated comes back false, so callers must test that
// flag before using anything.
TerrainFaces buildTerrainFaces(const TerrainInput& in)
{
    TerrainFaces out;
    const SurveyPoints& P = in.points;
    const Ring& outer = in.rings.front();
    // Sides and bottom under the outer contour, from the lowest survey elevation down.
    if (in.thickness > 0) {
        // The minimum is taken over all survey points, including those outside the contour. With a
        // lowest elevation of 12 and a thickness of 300 the bottom lies at -288.
        double zmin = P.front()[2];
        for (const GeomPoint& p : P) zmin = std::min(zmin, p[2]);
        const double zb = zmin - in.thickness;
        Ring copy(outer.rbegin(), outer.rend());
        for (size_t k = 0; k < copy.size(); ++k) {
            const GeomPoint& v = P[copy[k]];
            const GeomPoint& w = P[copy[(k + 1) % copy.size()]];
            // Each side is a quadrilateral: two corners at the bottom height, then the same two
            // survey points at their own elevations in reverse order, so that the outline does not
            // cross itself.
            out.sides.push_back(face({v[0], v[1], zb}, {w[0], w[1], zb}, w, v));
        }
        VertexNode* bottom = forcePolygonWinding(1, ringList(copy, P, zb, false), nullptr);
        int order = 0;
        // Numbered after the winding call so that the numbers follow the list it returned. They
        // run from 0, and order - 1 is the number of the last vertex.
        for (VertexNode* v = bottom; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<intptr_t>(order++));
        Matrix4x4 I;
        setIdentityMatrix(&I);
        if (FaceListNode* faces = triangulateVertexListToFaceList(bottom, order - 1, &I)) {
            out.bottom = faceListToRecords(faces);
            freePolygonList(faces);
        }
    }
    // The points inside or on the outer contour.
    OwnedVertexList outerList(ringList(outer, P, 0.0, false));
    // Two maps between numberings: kept[mesh index] is the survey index, position[survey index]
    // the mesh index or -1. If point 1 of five lies outside, kept is {0, 2, 3, 4} and position is
    // {0, -1, 1, 2, 3}.
    std::vector<int> kept, position(P.size(), -1);
    std::vector<DelaunayPoint> pts;
    for (size_t i = 0; i < P.size(); ++i)
        if (pointInPolygon(GeomPoint(P[i][0], P[i][1], 0.0), outerList.get(), 1) != 0) {
            position[i] = static_cast<int>(kept.size());
            kept.push_back(static_cast<int>(i));
            pts.push_back({P[i][0], P[i][1], P[i][2]});
        }
    DelaunayMesh mesh;
    if (pts.size() < 3 || !mesh.build(pts)) return out;
    out.triangulated = true;
    // Constraint lines, then the edges of every hole.
    std::vector<std::pair<int, int>> segs = in.constraints;
    // The hole edges come after the constraint lines. insertConstraint refuses a segment that
    // crosses a forced edge, so where the two cross, the constraint line stands and the hole edge
    // is counted as unenforced.
    for (size_t h = 1; h < in.rings.size(); ++h)
        for (size_t k = 0; k < in.rings[h].size(); ++k)
            segs.push_back({in.rings[h][k], in.rings[h][(k + 1) % in.rings[h].size()]});
    for (auto [a, b] : segs) {
        if (position[a] < 0 || position[b] < 0 || a == b) continue; // an end outside the terrain
        if (!mesh.insertConstraint(position[a], position[b])) ++out.unenforced;
    }
    std::vector<OwnedVertexList> holes;
    std::vector<std::array<double, 4>> holeBox; // a midpoint outside a hole's box is not inside it
    for (size_t h = 1; h < in.rings.size(); ++h) {
        // The vertex lists are built once here because the triangle loop tests up to three
        // midpoints per triangle against them.
        holes.emplace_back(ringList(in.rings[h], P, 0.0, false));
        std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
        for (int v : in.rings[h])
            b = {std::min(b[0], P[v][0]), std::min(b[1], P[v][1]), std::max(b[2], P[v][0]), std::max(b[3], P[v][1])};
        holeBox.push_back(b);
    }
    // Inside a convex outline every segment between kept points stays inside: no test needed.
    const bool convex = isConvexRing(outer, P);
    for (const DelaunayTriangle& t : mesh.triangles()) {
        const GeomPoint& a = P[kept[t.p1]];
        const GeomPoint& b = P[kept[t.p2]];
        const GeomPoint& c = P[kept[t.p3]];
        bool inside = true;
        // A triangle is judged by the midpoints of its edges: one outside the outer contour or
        // inside a hole drops it. Midpoints on the outer contour count as inside, otherwise
        // triangles along the border would be lost.
        for (auto [u, w] : {std::pair{&a, &b}, std::pair{&b, &c}, std::pair{&c, &a}}) {
            const GeomPoint mid(((*u)[0] + (*w)[0]) / 2, ((*u)[1] + (*w)[1]) / 2, 0.0);
            if (!convex && pointInPolygon(mid, outerList.get(), 1) == 0) inside = false;
            for (size_t h = 0; h < holes.size() && inside; ++h) {
                const auto& b = holeBox[h];
                if (mid[0] < b[0] || mid[1] < b[1] || mid[0] > b[2] || mid[1] > b[3]) continue;
                if (pointInPolygon(mid, holes[h].get(), 2) == 1) inside = false;
            }
            if (!inside) break;
        }
        if (inside) out.surface.push_back(face(a, b, c, a));
    }
    return out;
}

// Bit to add for an edge of a triangle stored as a, b, c, a; 0 when it is already set. Starting
// from 0, edge 0 gives 1, then edge 2 gives 12, for a total of 13.
int sharedEdgeBit(int edge, int bits)
{
    switch (edge) {
    case 0: return (bits & 1) ? 0 : 1;
    case 1: return (bits & 2) ? 0 : 2;
    // 12 is 4 + 8: the edge c-a together with the zero-length fourth edge a-a. The two are set
    // together, so testing 8 covers both.
    case 2: return (bits & 8) ? 0 : 12;
    default: return 0;
    }
}

} // namespace terrain

using namespace terrain;

// Everything the user can cancel or get wrong is dealt with before the drawing changes. The
// coincidence test must precede the chaining, because line ends are turned into point indices and
// a point in plan must then have just one.
void cmdTDTM()
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    const std::string surveyLayer = resolveLayerDefinition(defs, kSurveyLayer).name;
    std::optional<SurveyPoints> points = collectSurveyPoints(surveyLayer);
    if (!points) return;
    if (auto dup = findCoincidentSurveyPoints(*points)) {
        gcutPrintf("\nVi sono punti quotati sovrapposti. Il comando non può continuare. Eliminarli prima.");
        gcutPrintf("\nIl primo incontrato è in x=%f, y=%f.", (*points)[dup->first][0], (*points)[dup->first][1]);
        return;
    }
    if (points->size() < 3) {
        gcutPrintf("\nIl numero dei punti non può essere inferiore a 3");
        return;
    }
    auto chained = chainContourLines(*points, resolveLayerDefinition(defs, kContourLayer).name);
    if (!chained) return;
    auto rings = findOuterContour(std::move(*chained), *points);
    if (!rings) return;
    double thickness = 300.0;
    getSetupReal(kSetupSETSPESSTERRENO, thickness);
    {
        char text[64] = "";
        gcdbRToS(thickness, 2, -1, text, sizeof text);
        const std::string prompt = std::string("\nSpessore terreno <") + text + ">:";
        double value = 0.0;
        // Enter keeps the value shown. A typed value is also stored in the setup, while any other
        // answer ends the command with the drawing untouched.
        const int st = gcedGetReal(prompt.c_str(), &value);
        if (st == RTNORM) {
            thickness = value;
            setSetupReal(kSetupSETSPESSTERRENO, thickness);
        } else if (st != RTNONE) {
            return;
        }
    }
    TerrainInput in;
    in.points = std::move(*points);
    in.rings = std::move(*rings);
    in.thickness = thickness;
    // Unlike the contours, constraint lines are optional: if one end misses the survey points, the
    // lines are highlighted, no constraint at all is used and the command goes on.
    if (auto segs = collectConstraintSegments(in.points, resolveLayerDefinition(defs, kConstraintLayer).name))
        in.constraints = std::move(*segs);
    TerrainFaces faces;
    try {
        faces = buildTerrainFaces(in);
    } catch (const std::bad_alloc&) {
        gcutPrintf("\nErrore nell'allocazione triangoli");
        return;
    }
    if (!faces.triangulated || faces.surface.empty()) {
        // Reported, and the model in the drawing left as it was.
        gcutPrintf("\nI punti quotati dentro il contorno non si possono triangolare: il modello non è stato "
                   "aggiornato.");
        return;
    }
    if (faces.unenforced > 0)
        gcutPrintf("\nLinee di vincolo non rispettate perché ne incrociano altre: %d", faces.unenforced);
    // The old model, erased only once the new one stands.
    std::vector<std::array<int64_t, 2>> old;
    {
        // The names are gathered before the first new face is written; a later selection could
        // pick up the new faces as well, and they would be erased with the old ones.
        ads_name ss;
        if (selectAllOfTypeOnLayer("3DFACE", kModelLayers, false, ss, false))
            forEachInSelectionAndFree(ss, [&](const ads_name e) { old.push_back({e[0], e[1]}); });
    }
    std::string surface = kSurfaceLayer, side = kSideLayer, bottom = kBottomLayer;
    if (!ensureLayerExists(surface, defs, false, 0.0, false, nullptr)) return;
    // Without thickness there are no side or bottom faces, so their layers are not asked for.
    if (in.thickness > 0 && (!ensureLayerExists(side, defs, false, 0.0, false, nullptr) ||
                             !ensureLayerExists(bottom, defs, false, 0.0, false, nullptr)))
        return;
    walls3d::FaceStore store;
    std::vector<std::array<int64_t, 2>> made;
    bool ok = true;
    auto write = [&](const std::string& layer, const std::vector<Face3dRecord>& list) {
        for (const Face3dRecord& f : list) {
            // After one failure the remaining faces, and the later calls of write, are skipped.
            if (!ok) return;
            if (!store.write(layer, f.corner, f.flags)) {
                ok = false;
                return;
            }
            ads_name e;
            if (gcdbEntLast(e) == RTNORM) made.push_back({e[0], e[1]});
        }
    };
    write(side, faces.sides);
    write(bottom, faces.bottom);
    write(surface, faces.surface);
    // Either way one complete model remains: on success the old faces go, on failure the new ones
    // made so far.
    const auto& drop = ok ? old : made;
    for (const auto& e : drop) {
        const ads_name n{e[0], e[1]};
        gcdbEntDel(n);
    }
    if (!ok) gcutPrintf("\nFacce del terreno non create: il modello precedente è stato mantenuto.");
}

// Sets the invisible-edge bits of neighbouring triangles that lie in one plane, so that flat areas
// show only their outline. It works on the faces in the drawing and needs nothing from the run
// that made them.
void cmdPIANADTM()
{
    ads_name ss;
    if (!selectAllOfTypeOnLayer("3DFACE", kModelLayers, false, ss, false)) return;
    int32_t count = 0;
    gcedSSLength(ss, &count);
    if (count < 2) {
        gcedSSFree(ss);
        return;
    }
    struct Candidate {
        std::array<int64_t, 2> entity;
        GeomPoint p[3];
        OdGePlane plane;
        int bits = 0;
        int vertex[3];
    };
    std::vector<Candidate> list;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        double c[4][3];
        if (!read3dFaceCorners(e, c)) return;
        bool triangle = false;
        std::vector<GeomPoint> corners;
        // A corner equal to the next one is skipped and marks the face as a triangle. Both a, b,
        // c, a and a, b, c, c give a, b, c. The side faces, with four distinct corners, are left
        // out, and so are collinear corners, which define no plane.
        for (int i = 0; i < 4; ++i) {
            const GeomPoint a(c[i]), b(c[(i + 1) % 4]);
            if (arePointsCoincident(a, b, true))
                triangle = true;
            else if (corners.size() < 3)
                corners.push_back(a);
        }
        if (!triangle || corners.size() < 3 || arePointsCollinear(corners[0], corners[1], corners[2], gTolerance)) return;
        Candidate k;
        k.entity = {e[0], e[1]};
        for (int i = 0; i < 3; ++i) k.p[i] = corners[i];
        k.plane = OdGePlane(corners[0].toGePoint(), corners[1].toGePoint(), corners[2].toGePoint());
        list.push_back(k);
    });
    std::reverse(list.begin(), list.end()); // each record was put in front of the list
    // Corners equal within the tolerance share one number; an edge is the pair of numbers.
    SurveyPoints corners;
    for (const Candidate& k : list)
        for (const GeomPoint& p : k.p) corners.push_back(p);
    {
        const PlanGrid grid(corners);
        std::vector<int> number(corners.size(), -1);
        int next = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            // A corner already numbered was matched to an earlier one. The grid compares only x
            // and y, so z is tested here too. Triangles A B C and C B D give the numbers 0 1 2 and
            // 2 1 3.
            if (number[i] >= 0) continue;
            number[i] = next;
            grid.near(corners[i][0], corners[i][1], [&](int k) {
                if (number[k] < 0 && std::fabs(corners[k][2] - corners[i][2]) <= gTolerance) number[k] = next;
            });
            ++next;
        }
        for (size_t r = 0; r < list.size(); ++r)
            for (int i = 0; i < 3; ++i) list[r].vertex[i] = number[3 * r + i];
    }
    std::unordered_map<uint64_t, std::vector<std::pair<int, int>>> edges; // -> (record, edge)
    for (size_t r = 0; r < list.size(); ++r)
        for (int i = 0; i < 3; ++i) {
            const uint32_t u = static_cast<uint32_t>(list[r].vertex[i]);
            const uint32_t w = static_cast<uint32_t>(list[r].vertex[(i + 1) % 3]);
            // Smaller number in the high half, larger in the low half, so both directions of
            // travel give the same key. In the example above, edge 1 of the first triangle and
            // edge 0 of the second meet under the pair 1, 2.
            edges[(static_cast<uint64_t>(std::min(u, w)) << 32) | std::max(u, w)].push_back({static_cast<int>(r), i});
        }
    for (auto& [key, users] : edges)
        for (size_t x = 0; x < users.size(); ++x)
            for (size_t y = x + 1; y < users.size(); ++y) {
                Candidate& s = list[users[x].first];
                Candidate& p = list[users[y].first];
                // Pairs are compared one by one, so an edge used by three or more faces is hidden
                // just in those that have a coplanar partner there.
                if (users[x].first == users[y].first || !s.plane.isCoplanarTo(p.plane)) continue;
                s.bits |= sharedEdgeBit(users[x].second, s.bits);
                p.bits |= sharedEdgeBit(users[y].second, p.bits);
            }
    for (const Candidate& k : list) {
        if (!k.bits) continue;
        const ads_name e{k.entity[0], k.entity[1]};
        OdRbList data(gcdbEntGet(e));
        if (!data.get()) continue;
        // The corners are rewritten as a, b, c, a because the bits were computed for that order; a
        // face stored as a, b, c, c would otherwise have them applied to the wrong edges.
        const GeomPoint* at[4] = {&k.p[0], &k.p[1], &k.p[2], &k.p[0]};
        for (int i = 0; i < 4; ++i) setResbufPoint(data.get(), 10 + i, at[i]->data());
        // Group 70 of a 3DFACE holds the invisible-edge flags. The computed bits replace the old
        // value and are not merged with it.
        setResbufInt(data.get(), 70, k.bits);
        gcdbEntMod(data.get());
    }
}
