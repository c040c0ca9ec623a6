// Boost.Geometry's overlay leaves locals that g++ cannot prove set.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "views3d/shadows/shadow_planes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/textline.h"
#include "common/vertexlist.h"
#include "host/gced.h"
#include "views3d/shadows/shadow_geometry.h"

namespace sections {

namespace {

using namespace shadowgeom;

// Limit on the z part of a unit normal: below it the plane is within about 0.3 degrees of being
// seen edge-on.
constexpr double kEdgeOnC = 0.005;

struct UnitPlane {
    double n[3]{0, 0, 0};
    double d = 0;
    bool ok = false;
};

// Scaling d along with the normal makes n·p + d a true distance: (0, 0, 2, -10) becomes (0, 0, 1,
// -5), the plane z = 5. A zero or non-finite normal leaves ok false, and the grouping skips such a
// face.
UnitPlane unitPlaneOf(const ScanFace& f)
{
    UnitPlane p;
    const double len = std::sqrt(f.a * f.a + f.b * f.b + f.c * f.c);
    if (!(len > 0.0) || !std::isfinite(len)) return p;
    p.n[0] = f.a / len;
    p.n[1] = f.b / len;
    p.n[2] = f.c / len;
    p.d = f.d / len;
    p.ok = true;
    return p;
}

bool coplanar(const UnitPlane& g, const ScanFace& f, const UnitPlane& fp)
{
    const double dot = g.n[0] * fp.n[0] + g.n[1] * fp.n[1] + g.n[2] * fp.n[2];
    // The absolute value lets faces of opposite normals share a plane. The angle allowed is about
    // 0.00004 radians, which 1000 units away is still some 0.04, so the corners are checked one by
    // one as well. They are measured against the group's own plane, which does not shift as faces
    // join.
    if (std::fabs(dot) < 1.0 - 1e-9) return false;
    const double tol = std::max(gTolerance, 1e-9);
    for (int k = 0; k < f.cornerCount(); ++k) {
        const OdGePoint3d& c = f.corners[k];
        if (std::fabs(g.n[0] * c.x + g.n[1] * c.y + g.n[2] * c.z + g.d) > tol) return false;
    }
    return true;
}

// Frame of a plane: origin and two unit axes in it.
struct PlaneFrame {
    double o[3], u[3], v[3];
    explicit PlaneFrame(const UnitPlane& p, const OdGePoint3d& origin)
    {
        o[0] = origin.x, o[1] = origin.y, o[2] = origin.z;
        const double* n = p.n;
        // The axis least along the normal, made perpendicular.
        double a[3] = {0, 0, 0};
        // Taking the axis least along the normal keeps the remainder well away from zero length,
        // so the division by ul is sound. For n = (0, 0, 1) this picks x, giving u = (1, 0, 0) and
        // v = (0, 1, 0). The normal must have unit length.
        const int k = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2]) ? 0
                      : std::fabs(n[1]) <= std::fabs(n[2])                                     ? 1
                                                                                               : 2;
        a[k] = 1.0;
        const double t = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
        for (int i = 0; i < 3; ++i) u[i] = a[i] - t * n[i];
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& x : u) x /= ul;
        v[0] = n[1] * u[2] - n[2] * u[1];
        v[1] = n[2] * u[0] - n[0] * u[2];
        v[2] = n[0] * u[1] - n[1] * u[0];
    }
    // Any small offset from the plane is lost here, so a corner that goes through toPlane and back
    // through toView comes out exactly on the plane through the origin o.
    Pt toPlane(const OdGePoint3d& p) const
    {
        const double d[3] = {p.x - o[0], p.y - o[1], p.z - o[2]};
        return Pt(d[0] * u[0] + d[1] * u[1] + d[2] * u[2], d[0] * v[0] + d[1] * v[1] + d[2] * v[2]);
    }
    std::array<double, 3> toView(const Pt& p) const
    {
        return {o[0] + p.x() * u[0] + p.y() * v[0], o[1] + p.x() * u[1] + p.y() * v[1],
                o[2] + p.x() * u[2] + p.y() * v[2]};
    }
};

struct DisjointSets {
    std::vector<int> parent;
    explicit DisjointSets(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // Shortens the chain of parents while climbing it, so repeated lookups stay quick.
    int find(int i)
    {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) { parent[find(a)] = find(b); }
};

struct GroupBuild {
    ShadowPlaneGroup group;
    UnitPlane plane;
    std::vector<int> members;        // face positions
    std::optional<PlaneFrame> frame; // at the first member's first corner
    // The edges of the member triangles in the plane's frame, for the crossing test.
    std::vector<std::pair<Pt, Pt>> triangleEdges;
    // The number in each entry is a position in triangleEdges, so the two must grow together.
    BoxTree triangleEdgeTree;
};

// Whether segments ab and cd cross at a point farther than tol from all four ends: a shared
// corner, a corner on the other's edge or a shared edge is no crossing.
bool crossAwayFromEnds(const Pt& a, const Pt& b, const Pt& c, const Pt& d, double tol)
{
    // The segments (0,0)-(4,4) and (0,4)-(4,0) cross at (2,2), far from the ends, so the answer is
    // true. (0,0)-(4,0) and (2,0)-(2,3) meet at (2,0), an end of the second, so it is false.
    const GeomPoint a3(a.x(), a.y(), 0), b3(b.x(), b.y(), 0), c3(c.x(), c.y(), 0), d3(d.x(), d.y(), 0);
    const double tols[2] = {tol, 1e-12};
    GeomPoint at;
    if (!intersectLines2d(a3, b3, c3, d3, at, tols, 1)) return false;
    for (const GeomPoint* e : {&a3, &b3, &c3, &d3})
        if (std::hypot(at[0] - (*e)[0], at[1] - (*e)[1]) <= tol) return false;
    return true;
}

// A triangle crossing one already in its group joins none (overlapping triangles of one plane,
// as a surface folded onto itself leaves them, would give no sound outline); otherwise its edges
// are kept for the next.
bool acceptTriangle(GroupBuild& g, const ScanFace& f)
{
    // All three sides are tested before any is added, so a refused triangle leaves the group
    // unchanged. Only triangles come here: four-cornered faces are neither tested nor entered in
    // the tree. The first triangle of a group meets an empty tree and is accepted.
    std::array<Pt, 3> p;
    for (int k = 0; k < 3; ++k) p[k] = g.frame->toPlane(f.corners[k]);
    std::vector<BoxEntry> near;
    for (int k = 0; k < 3; ++k) {
        const Pt &a = p[k], &b = p[(k + 1) % 3];
        const Box box(Pt(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      Pt(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        near.clear();
        g.triangleEdgeTree.query(bgi::intersects(box), std::back_inserter(near));
        for (const BoxEntry& e : near) {
            const auto& [c, d] = g.triangleEdges[e.second];
            if (crossAwayFromEnds(a, b, c, d, gTolerance)) return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const Pt &a = p[k], &b = p[(k + 1) % 3];
        const Box box(Pt(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      Pt(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        g.triangleEdgeTree.insert(BoxEntry(box, static_cast<int>(g.triangleEdges.size())));
        g.triangleEdges.emplace_back(a, b);
    }
    return true;
}

// The key of a point rounded to the tolerance, for finding shared edges.
struct EdgeKey {
    // Holds x and y of one end of an edge, then x and y of the other. The order counts: an edge
    // and its reverse have different keys unless the ends are sorted first.
    long long k[4];
    bool operator==(const EdgeKey& o) const { return std::equal(k, k + 4, o.k); }
};
struct EdgeKeyHash {
    size_t operator()(const EdgeKey& e) const
    {
        size_t h = 1469598103934665603ull;
        for (long long v : e.k) h = (h ^ static_cast<size_t>(v)) * 1099511628211ull;
        return h;
    }
};

// Members sharing an invisible edge form one outline; the outlines of a group in view
// coordinates.
void buildOutlines(GroupBuild& g, const std::vector<ScanFace>& faces)
{
    // Builds one polygon per member in the plane's frame, links members through shared invisible
    // edges, then unites each linked set and turns the result back into view coordinates.
    const size_t m = g.members.size();
    const PlaneFrame& frame = *g.frame;
    DisjointSets sets(m);
    const double q = std::max(gTolerance, 1e-9) * 2.0;
    std::unordered_map<EdgeKey, int, EdgeKeyHash> invisible;
    auto keyOf = [&](const Pt& a, const Pt& b) {
        long long ka[2] = {std::llround(a.x() / q), std::llround(a.y() / q)};
        long long kb[2] = {std::llround(b.x() / q), std::llround(b.y() / q)};
        // Neighbouring faces may run their common edge in opposite directions, so the ends are put
        // in order: with q = 1, (4,0)-(0,0) and (0,0)-(4,0) both give 0, 0, 4, 0.
        if (std::make_pair(ka[0], ka[1]) > std::make_pair(kb[0], kb[1])) std::swap(ka, kb);
        return EdgeKey{{ka[0], ka[1], kb[0], kb[1]}};
    };
    std::vector<Poly> polys(m);
    for (size_t i = 0; i < m; ++i) {
        const ScanFace& f = faces[g.members[i]];
        const int n = f.cornerCount();
        std::array<Pt, 4> p;
        for (int k = 0; k < n; ++k) p[k] = frame.toPlane(f.corners[k]);
        for (int k = 0; k < n; ++k) polys[i].outer().push_back(p[k]);
        polys[i].outer().push_back(p[0]);
        bg::correct(polys[i]);
        for (int k = 0; k < n; ++k) {
            // A nonzero code marks an edge that separates outlines. Two faces are joined only if
            // the edge has code 0 in both, since other edges neither enter the map nor are looked
            // up.
            if (f.codes[k] != 0) continue;
            const auto [at, fresh] = invisible.emplace(keyOf(p[k], p[(k + 1) % n]), static_cast<int>(i));
            if (!fresh) sets.join(static_cast<int>(i), at->second);
        }
    }
    std::unordered_map<int, std::vector<Multi>> components;
    // A member without area adds nothing to the union, but it has already taken part in the
    // joining and may link its neighbours.
    for (size_t i = 0; i < m; ++i)
        if (std::fabs(bg::area(polys[i])) > 0.0) components[sets.find(static_cast<int>(i))].push_back(Multi{polys[i]});
    const double minArea = gTolerance * gTolerance;
    std::vector<int> roots;
    for (const auto& [root, parts] : components) roots.push_back(root);
    // The map has no defined order, so the roots are sorted to make the order of the outlines
    // repeatable.
    std::sort(roots.begin(), roots.end());
    for (int root : roots) {
        Multi u = unionAll(std::move(components[root]));
        dropSlivers(u, minArea);
        for (const Poly& p : u) {
            PlaneGroupOutline o;
            auto ringToView = [&](const auto& r, ShadowRing& out) {
                // The polygon's rings repeat their first point at the end; it is left out, as
                // ShadowRing is open.
                for (size_t k = 0; k + 1 < r.size(); ++k) out.push_back(frame.toView(r[k]));
            };
            ringToView(p.outer(), o.outer);
            for (const auto& h : p.inners()) {
                o.holes.emplace_back();
                ringToView(h, o.holes.back());
            }
            if (o.outer.size() >= 3) g.group.outlines.push_back(std::move(o));
        }
    }
}

double lowestZ(const ShadowPlaneGroup& g)
{
    // The outer rings suffice: the outline is flat, so no hole reaches a lower z than the ring
    // around it. A group without outlines would give the largest double.
    double z = std::numeric_limits<double>::max();
    for (const PlaneGroupOutline& o : g.outlines)
        for (const auto& p : o.outer) z = std::min(z, p[2]);
    return z;
}

// Faces wholly behind an outline of a group not seen edge-on are hidden by it: they leave the
// list.
void cullFacesBehindPlaneGroups(std::vector<ScanFace>& faces, const std::vector<ShadowPlaneGroup>& groups)
{
    // Marks the faces hidden by a single outline, then closes the gaps in the list. A face covered
    // only by several outlines together stays. Positions in the list change here, so no index into
    // it may be used afterwards.
    if (faces.empty()) return;
    BoxTree tree;
    {
        std::vector<BoxEntry> boxes;
        boxes.reserve(faces.size());
        for (size_t i = 0; i < faces.size(); ++i) {
            const ScanFace& f = faces[i];
            Box b(Pt(f.corners[0].x, f.corners[0].y), Pt(f.corners[0].x, f.corners[0].y));
            for (int k = 1; k < f.cornerCount(); ++k) bg::expand(b, Pt(f.corners[k].x, f.corners[k].y));
            boxes.emplace_back(b, static_cast<int>(i));
        }
        tree = BoxTree(boxes.begin(), boxes.end());
    }
    std::vector<unsigned char> gone(faces.size(), 0);
    std::vector<GeomPoint> facePts;
    for (const ShadowPlaneGroup& g : groups) {
        if (std::fabs(g.plane.c) < kEdgeOnC) continue;
        for (const PlaneGroupOutline& o : g.outlines) {
            // The inside test takes a single contour, so the holes are first tied to the outer
            // ring by bridges. Taking ring[0] below requires a ring that is not empty.
            const std::vector<ShadowVertex> ring = bridgeOutline(o.outer, o.holes);
            std::vector<GeomPoint> outline;
            Box ob(Pt(ring[0].x, ring[0].y), Pt(ring[0].x, ring[0].y));
            for (const ShadowVertex& v : ring) {
                outline.emplace_back(v.x, v.y, v.z);
                bg::expand(ob, Pt(v.x, v.y));
            }
            std::vector<BoxEntry> hits;
            // A face can only lie inside the outline if its box lies inside the outline's box, so
            // the tree need not return those that merely overlap it.
            tree.query(bgi::covered_by(ob), std::back_inserter(hits));
            for (const BoxEntry& h : hits) {
                const ScanFace& f = faces[h.second];
                if (gone[h.second]) continue;
                bool behind = true;
                facePts.clear();
                for (int k = 0; k < f.cornerCount() && behind; ++k) {
                    const OdGePoint3d& c = f.corners[k];
                    // Behind means on the negative side of the group's plane, whose sign comes
                    // from the face that founded the group. The margin keeps faces lying in the
                    // plane itself, the group's own members among them. The loop stops at the
                    // first corner that fails; the unfinished facePts is then not used.
                    behind = g.plane.distance(c.x, c.y, c.z) <= -gTolerance;
                    facePts.emplace_back(c.x, c.y, c.z);
                }
                if (behind && isPolygonInsidePolygon(facePts, outline)) gone[h.second] = 1;
            }
        }
    }
    size_t w = 0;
    for (size_t i = 0; i < faces.size(); ++i)
        if (!gone[i]) {
            if (w != i) faces[w] = std::move(faces[i]);
            ++w;
        }
    faces.resize(w);
}

} // namespace

void markBridgeEdges(std::vector<ShadowVertex>& poly, double tol)
{
    // Tying a hole to the outer ring makes the contour run the same edge twice, once each way. An
    // edge is therefore a bridge when another runs from its end back to its start. The flag sits
    // on the vertex where the edge begins, and fewer than four vertices are left unmarked.
    const size_t n = poly.size();
    for (ShadowVertex& v : poly) v.bridge = false;
    if (n < 4) return;
    // Edges by their rounded ends, to find the one run the other way.
    const double q = std::max(tol, 1e-12) * 2.0;
    std::unordered_map<EdgeKey, std::vector<int>, EdgeKeyHash> edges;
    auto key = [&](const ShadowVertex& a, const ShadowVertex& b) {
        return EdgeKey{{std::llround(a.x / q), std::llround(a.y / q), std::llround(b.x / q), std::llround(b.y / q)}};
    };
    for (size_t i = 0; i < n; ++i) edges[key(poly[i], poly[(i + 1) % n])].push_back(static_cast<int>(i));
    for (size_t i = 0; i < n; ++i) {
        const ShadowVertex& r = poly[(i + 1) % n];
        const auto at = edges.find(key(r, poly[i]));
        if (at == edges.end()) continue;
        for (int s : at->second) {
            // An edge so short that both ends round to one cell has the same key as its reverse
            // and would find itself.
            if (static_cast<size_t>(s) == i) continue;
            // Equal rounded keys allow more than the tolerance, so the actual start of the other
            // edge is compared as well.
            if (std::fabs(poly[s].x - r.x) <= tol && std::fabs(poly[s].y - r.y) <= tol) {
                poly[i].bridge = poly[s].bridge = true;
                break;
            }
        }
    }
}

std::vector<ShadowVertex> bridgeOutline(const ShadowRing& outer, const std::vector<ShadowRing>& holes)
{
    std::vector<ShadowVertex> out;
    auto listOf = [](const ShadowRing& r) {
        VertexNode* head = nullptr;
        for (const auto& p : r) appendVertex(&head, p[0], p[1], p[2], 0, nullptr, 0);
        return head;
    };
    if (holes.empty()) {
        for (const auto& p : outer) out.push_back({p[0], p[1], p[2], false});
        return out;
    }
    // The outer ring must head the chain, with the holes after it.
    PolygonNode* rings = newPolygonNode(listOf(outer));
    PolygonNode* tail = rings;
    for (const ShadowRing& h : holes) {
        tail->next = newPolygonNode(listOf(h));
        tail = tail->next;
    }
    PolygonNode* bridged = bridgeHolesIntoContour(rings);
    // Here each node yields one vertex through its head, whereas a node of rings holds a whole
    // ring. The points are copied before either chain is freed.
    for (const PolygonNode* r = bridged; r; r = r->next) out.push_back({r->head->x, r->head->y, r->head->z, false});
    freePolygonNodes(bridged);
    freeVertexList(rings);
    markBridgeEdges(out, std::max(gTolerance, 1e-12));
    return out;
}

std::vector<ShadowPlaneGroup> buildShadowPlaneGroups(std::vector<ScanFace>& faces,
                                                     const std::vector<std::string>& excludedLayers)
{
    std::vector<std::string> wild;
    for (const std::string& w : excludedLayers) wild.push_back(w); // the matcher folds case itself
    std::unordered_map<std::string, bool> excluded;
    std::unordered_map<std::string, std::vector<int>> byLayer;
    std::vector<GroupBuild> builds;
    // Nearest the back of the view first, as the faces' depth order.
    std::vector<int> order(faces.size());
    std::iota(order.begin(), order.end(), 0);
    auto maxZ = [&](int i) {
        double z = -std::numeric_limits<double>::max();
        for (int k = 0; k < faces[i].cornerCount(); ++k) z = std::max(z, faces[i].corners[k].z);
        return z;
    };
    std::vector<double> depth(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) depth[i] = maxZ(static_cast<int>(i));
    // The order decides which face founds a group and so sets its plane, sign and frame. The
    // depths are computed beforehand to spare the comparisons, and equal ones keep their order in
    // the input.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return depth[x] > depth[y]; });
    for (int i : order) {
        const ScanFace& f = faces[i];
        const UnitPlane fp = unitPlaneOf(f);
        if (!fp.ok) continue;
        const std::string key = foldCaseUtf8(f.layer);
        auto ex = excluded.find(key);
        // The wildcards are matched once per layer name and the answer is remembered for its other
        // faces.
        if (ex == excluded.end()) {
            const std::string& up = f.layer;
            bool match = false;
            for (const std::string& w : wild) match = match || gcutWcMatch(up.c_str(), w.c_str()) == RTNORM;
            ex = excluded.emplace(key, match).first;
        }
        // A face of an excluded layer founds and joins no group, but it stays in the list and can
        // still be culled as hidden.
        if (ex->second) continue;
        // Groups of the layer by the plane's offset from the origin, the normal's sign made
        // alike (a face seen edge-on may face either way): neighbouring cells are looked at too.
        const double sign = (fp.n[0] != 0.0 ? fp.n[0] : fp.n[1] != 0.0 ? fp.n[1] : fp.n[2]) < 0.0 ? -1.0 : 1.0;
        const double cell = std::max(gTolerance, 1e-9) * 100.0;
        const long long dk = std::llround(sign * fp.d / cell);
        GroupBuild* into = nullptr;
        // Two nearly equal offsets may round to different cells: with a cell of 0.1, 0.149 goes to
        // 1 and 0.151 to 2. The cells only narrow the search; coplanar decides.
        for (long long k = dk - 1; k <= dk + 1 && !into; ++k) {
            // The separator keeps name and number apart, so that layer A1 with cell 2 is not
            // confused with layer A and cell 12.
            const auto at = byLayer.find(key + '\x1f' + std::to_string(k));
            if (at == byLayer.end()) continue;
            for (int g : at->second)
                if (coplanar(builds[g].plane, f, fp)) {
                    into = &builds[g];
                    break;
                }
        }
        if (!into) {
            byLayer[key + '\x1f' + std::to_string(dk)].push_back(static_cast<int>(builds.size()));
            // Growing builds may move its elements, which is why byLayer holds positions and the
            // pointer is taken only after this.
            builds.emplace_back();
            into = &builds.back();
            into->plane = fp;
            into->group.layer = f.layer;
            into->group.plane = {fp.n[0], fp.n[1], fp.n[2], fp.d};
            into->frame.emplace(fp, f.corners[0]);
        }
        // A refused triangle belongs to no group and founds none of its own, but it remains in the
        // list of faces.
        if (f.triangle && !acceptTriangle(*into, f)) continue;
        into->members.push_back(i);
    }
    std::vector<ShadowPlaneGroup> groups;
    for (GroupBuild& g : builds) {
        buildOutlines(g, faces);
        if (!g.group.outlines.empty()) groups.push_back(std::move(g.group));
    }
    std::vector<double> low(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) low[i] = lowestZ(groups[i]);
    std::vector<int> idx(groups.size());
    std::iota(idx.begin(), idx.end(), 0);
    // The result runs from the group that comes nearest the viewer to the farthest; ties keep the
    // order in which the groups were founded.
    std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) { return low[x] < low[y]; });
    std::vector<ShadowPlaneGroup> sorted;
    sorted.reserve(groups.size());
    for (int i : idx) sorted.push_back(std::move(groups[i]));
    // This has to come last: the members of the groups are positions in faces, and buildOutlines
    // has finished with them by now.
    cullFacesBehindPlaneGroups(faces, sorted);
    return sorted;
}

} // namespace sections
