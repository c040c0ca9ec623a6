// Boost.Geometry's overlay leaves locals that g++ cannot prove set.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "views3d/shadows/shadow_projection.h"

#include <algorithm>
#include <cmath>

#include "common/geom.h"
#include "views3d/shadows/shadow_planes.h"

namespace sections {

namespace {

using namespace shadowgeom;

constexpr double kEdgeOnC = 0.005;

struct Vec {
    double x = 0, y = 0, z = 0;
};
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec unit(const Vec& a)
{
    const double l = std::sqrt(dot(a, a));
    return l > 0.0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{};
}

// World to light frame: z towards the sun, so that projecting along the light drops z.
struct LightFrame {
    Vec u, v, l;
    explicit LightFrame(const OdGeVector3d& light)
    {
        l = unit({light.x, light.y, light.z});
        const Vec axis = std::fabs(l.z) < 0.9 ? Vec{0, 0, 1} : Vec{1, 0, 0};
        u = unit(cross(axis, l));
        v = cross(l, u);
    }
    Vec toLight(const Vec& w) const { return {dot(w, u), dot(w, v), dot(w, l)}; }
    Vec toWorld(const Vec& p) const
    {
        return {p.x * u.x + p.y * v.x + p.z * l.x, p.x * u.y + p.y * v.y + p.z * l.y, p.x * u.z + p.y * v.z + p.z * l.z};
    }
};

Vec apply(const Matrix4x4& M, const Vec& p)
{
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    transformPoint(&M, in, out);
    return {out[0], out[1], out[2]};
}

// The unit plane of a ring by Newell's sum; false for a ring of no area.
bool ringPlane(const std::vector<Vec>& r, DepthPlane& p, double& c)
{
    Vec n, mid;
    const size_t k = r.size();
    for (size_t i = 0; i < k; ++i) {
        const Vec& a = r[i];
        const Vec& b = r[(i + 1) % k];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
        mid.x += a.x, mid.y += a.y, mid.z += a.z;
    }
    const double len = std::sqrt(dot(n, n));
    if (!(len > 0.0) || k == 0) return false;
    n = {n.x / len, n.y / len, n.z / len};
    mid = {mid.x / k, mid.y / k, mid.z / k};
    p = {n.x, n.y, n.z, -dot(n, mid)};
    c = n.z;
    return true;
}

DepthPlane viewPlaneOf(const ShadowPlaneGroup& g) { return {g.plane.a, g.plane.b, g.plane.c, g.plane.d}; }

// The function z1(x, y) - z2(x, y) of two planes as alpha x + beta y + gamma.
void depthDifference(const DepthPlane& p1, const DepthPlane& p2, double& alpha, double& beta, double& gamma)
{
    alpha = -p1.a / p1.c + p2.a / p2.c;
    beta = -p1.b / p1.c + p2.b / p2.c;
    gamma = -p1.d / p1.c + p2.d / p2.c;
}

template <class G>
Box grownBox(const G& a, const G& b)
{
    Box box = bg::return_envelope<Box>(a);
    bg::expand(box, bg::return_envelope<Box>(b));
    const double w = box.max_corner().x() - box.min_corner().x(), h = box.max_corner().y() - box.min_corner().y();
    const double m = 0.01 * std::max(w, h) + 1.0;
    return Box(Pt(box.min_corner().x() - m, box.min_corner().y() - m), Pt(box.max_corner().x() + m, box.max_corner().y() + m));
}

struct LightGroup {
    bool casts = false;   // its plane does not contain the light direction
    DepthPlane plane;     // in the light frame
    std::vector<Poly> polys;
    std::vector<int> outline; // the group's outline each polygon was made from
};

// The outlines of the groups not seen edge-on, in view plan coordinates, by their boxes: the
// occluders of the shadows.
struct ViewOutlines {
    std::vector<Poly> polys;
    std::vector<int> owner;
    std::vector<std::vector<int>> idOf; // group, outline -> polygon (-1 for none)
    BoxTree tree;

    explicit ViewOutlines(const std::vector<ShadowPlaneGroup>& groups) : idOf(groups.size())
    {
        std::vector<BoxEntry> boxes;
        for (size_t g = 0; g < groups.size(); ++g) {
            idOf[g].assign(groups[g].outlines.size(), -1);
            if (std::fabs(groups[g].plane.c) < kEdgeOnC) continue;
            for (size_t k = 0; k < groups[g].outlines.size(); ++k) {
                const PlaneGroupOutline& o = groups[g].outlines[k];
                idOf[g][k] = static_cast<int>(polys.size());
                polys.push_back(planPolygon(o.outer, &o.holes));
                owner.push_back(static_cast<int>(g));
                boxes.emplace_back(bg::return_envelope<Box>(polys.back()), static_cast<int>(polys.size() - 1));
            }
        }
        tree = BoxTree(boxes.begin(), boxes.end());
    }
};

// Polygon p of a plane lies wholly in the shadow of q of another plane when q covers it along
// the light and stands more than margin nearer the sun at each of p's corners (so at every
// point of p): whatever p shades, q shades. The margin keeps two copies of one face from
// taking each other out.
bool isShadowedBy(const Poly& p, const DepthPlane& pPlane, const Poly& q, const DepthPlane& qPlane, double margin)
{
    for (const Pt& v : p.outer())
        if (!(qPlane.depthAt(v.x(), v.y()) - pPlane.depthAt(v.x(), v.y()) > margin)) return false;
    return bg::covered_by(p, q);
}

// Polygon p of a plane is hidden from the viewer by q when q covers it in the view and stands
// more than margin in front of it at each of p's corners: every shadow on p would be cut away.
bool isHiddenBy(const Poly& p, const DepthPlane& pPlane, const Poly& q, const DepthPlane& qPlane, double margin)
{
    for (const Pt& v : p.outer())
        if (!(pPlane.depthAt(v.x(), v.y()) - qPlane.depthAt(v.x(), v.y()) > margin)) return false;
    return bg::covered_by(p, q);
}

void removeHiddenShadowsBy(std::vector<Multi>& shadows, const std::vector<DepthPlane>& receivers,
                           const std::vector<ShadowPlaneGroup>& occluders, const ViewOutlines& index,
                           const std::vector<int>& receiverGroup, double margin, const ShadowMeter& meter,
                           bool& cancelled);

// Ring vertices without the ones on a straight line through their neighbours.
std::vector<ShadowVertex> withoutCollinear(std::vector<ShadowVertex> r, double tol)
{
    bool changed = true;
    while (changed && r.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < r.size() && r.size() >= 3; ++i) {
            const ShadowVertex& p = r[(i + r.size() - 1) % r.size()];
            const ShadowVertex& q = r[i];
            const ShadowVertex& s = r[(i + 1) % r.size()];
            const double len = std::hypot(s.x - p.x, s.y - p.y);
            const double off = std::fabs((q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x));
            const bool same = std::hypot(q.x - p.x, q.y - p.y) <= tol;
            // A vertex on the segment of its neighbours (a bridge's turn is kept: its neighbours
            // coincide and it lies off them).
            const bool between = len > tol && off <= tol * len && (q.x - p.x) * (s.x - q.x) + (q.y - p.y) * (s.y - q.y) >= 0;
            if (same || between) {
                r.erase(r.begin() + static_cast<long>(i));
                changed = true;
                --i;
            }
        }
    }
    return r;
}

} // namespace

Multi clipShadowOnReceiver(const Poly& caster, const DepthPlane& casterPlane, const Poly& receiver,
                           const DepthPlane& receiverPlane, double margin)
{
    double alpha, beta, gamma;
    depthDifference(casterPlane, receiverPlane, alpha, beta, gamma);
    double highest = -std::numeric_limits<double>::max(), lowest = std::numeric_limits<double>::max();
    for (const Pt& p : caster.outer()) {
        const double h = alpha * p.x() + beta * p.y() + gamma;
        highest = std::max(highest, h);
        lowest = std::min(lowest, h);
    }
    if (!(highest > margin)) return {};
    // A caster nowhere below the receiver is not cut along the planes' meeting line: for one
    // standing on the receiver (a frame's side on its wall) that line runs along the caster's
    // own edge, and the cut's points, a hair off the neighbouring faces' shadows, made unions
    // that dropped whole shadows.
    if (lowest >= -gTolerance) {
        Multi m = intersect(Multi{caster}, Multi{receiver});
        dropSlivers(m, margin * margin);
        return m;
    }
    const Poly above = halfPlaneInBox(grownBox(caster, receiver), alpha, beta, gamma);
    if (above.outer().empty()) return {};
    Multi m = intersect(intersect(Multi{caster}, Multi{receiver}), Multi{above});
    dropSlivers(m, margin * margin);
    return m;
}

Multi subtractOccluderFromShadow(const Multi& shadow, const DepthPlane& shadowPlane, const Poly& occluder,
                                 const DepthPlane& occluderPlane, double margin)
{
    // Behind the occluder where the shadow's depth exceeds the occluder's.
    double alpha, beta, gamma;
    depthDifference(shadowPlane, occluderPlane, alpha, beta, gamma);
    double deepest = -std::numeric_limits<double>::max();
    for (const Poly& p : shadow)
        for (const Pt& v : p.outer()) deepest = std::max(deepest, alpha * v.x() + beta * v.y() + gamma);
    if (!(deepest > margin)) return shadow;
    Box box = bg::return_envelope<Box>(shadow);
    bg::expand(box, bg::return_envelope<Box>(occluder));
    const Poly behind = halfPlaneInBox(grownBox(box, box), alpha, beta, gamma);
    if (behind.outer().empty()) return shadow;
    const Multi cover = intersect(Multi{occluder}, Multi{behind});
    if (cover.empty()) return shadow;
    Multi m = subtract(shadow, cover);
    dropSlivers(m, margin * margin);
    return m;
}

Multi uniteOverlappingShadows(std::vector<Multi> pieces) { return unionAll(std::move(pieces)); }

void removeHiddenShadows(std::vector<Multi>& shadows, const std::vector<DepthPlane>& receivers,
                         const std::vector<ShadowPlaneGroup>& occluders, const std::vector<int>& receiverGroup,
                         double margin, const ShadowMeter& meter, bool& cancelled)
{
    removeHiddenShadowsBy(shadows, receivers, occluders, ViewOutlines(occluders), receiverGroup, margin, meter,
                          cancelled);
}

namespace {

void removeHiddenShadowsBy(std::vector<Multi>& shadows, const std::vector<DepthPlane>& receivers,
                           const std::vector<ShadowPlaneGroup>& occluders, const ViewOutlines& index,
                           const std::vector<int>& receiverGroup, double margin, const ShadowMeter& meter,
                           bool& cancelled)
{
    const std::vector<Poly>& polys = index.polys;
    const std::vector<int>& owner = index.owner;
    const BoxTree& tree = index.tree;
    if (meter && !meter(kMeterHiddenShadows, 0)) {
        cancelled = true;
        return;
    }
    const size_t step = std::max<size_t>(1, shadows.size() / 100);
    std::vector<BoxEntry> hits;
    for (size_t s = 0; s < shadows.size(); ++s) {
        if (meter && !meter(nullptr, static_cast<int>(s / step))) {
            cancelled = true;
            return;
        }
        std::vector<Multi> kept;
        for (const Poly& q : shadows[s]) {
            Multi piece{q};
            hits.clear();
            tree.query(bgi::intersects(bg::return_envelope<Box>(q)), std::back_inserter(hits));
            std::sort(hits.begin(), hits.end(), [](const BoxEntry& a, const BoxEntry& b) { return a.second < b.second; });
            for (const BoxEntry& h : hits) {
                if (owner[h.second] == receiverGroup[s]) continue;
                piece = subtractOccluderFromShadow(piece, receivers[s], polys[h.second],
                                                   viewPlaneOf(occluders[owner[h.second]]), margin);
                if (piece.empty()) break;
            }
            if (!piece.empty()) kept.push_back(std::move(piece));
        }
        shadows[s] = uniteOverlappingShadows(std::move(kept));
        dropSlivers(shadows[s], margin * margin);
    }
}

} // namespace

void pruneShadowGroups(std::vector<ShadowGroup>& groups, double tol)
{
    for (ShadowGroup& g : groups) {
        for (ShadowPolygon& p : g.polygons) p.vertices = withoutCollinear(std::move(p.vertices), tol);
        g.polygons.erase(std::remove_if(g.polygons.begin(), g.polygons.end(),
                                        [](const ShadowPolygon& p) { return p.vertices.size() < 3; }),
                         g.polygons.end());
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const ShadowGroup& g) { return g.polygons.empty(); }),
                 groups.end());
}

ShadowResult computeShadows(const std::vector<ShadowPlaneGroup>& groups, const Matrix4x4& V, const OdGeVector3d& light,
                            const ShadowMeter& meter)
{
    ShadowResult result;
    Matrix4x4 Vinv;
    if (!invertMatrix4(&V, &Vinv) || !(light.length() > 0.0)) return result;
    const LightFrame frame(light);
    const double E = 100.0 * gTolerance;
    auto viewToLight = [&](const std::array<double, 3>& p) { return frame.toLight(apply(Vinv, {p[0], p[1], p[2]})); };

    // Every outline in the light frame.
    std::vector<LightGroup> lit(groups.size());
    std::vector<BoxEntry> boxes;
    std::vector<std::pair<int, int>> casterOf; // group, polygon
    for (size_t g = 0; g < groups.size(); ++g) {
        LightGroup& L = lit[g];
        bool first = true;
        for (const PlaneGroupOutline& o : groups[g].outlines) {
            std::vector<Vec> outer;
            ShadowRing ring;
            for (const auto& p : o.outer) {
                const Vec q = viewToLight(p);
                outer.push_back(q);
                ring.push_back({q.x, q.y, q.z});
            }
            if (first) {
                double c = 0.0;
                if (!ringPlane(outer, L.plane, c)) continue;
                first = false;
                L.casts = std::fabs(c) >= kEdgeOnC;
                if (!L.casts) break;
            }
            std::vector<ShadowRing> holes;
            for (const ShadowRing& h : o.holes) {
                holes.emplace_back();
                for (const auto& p : h) {
                    const Vec q = viewToLight(p);
                    holes.back().push_back({q.x, q.y, q.z});
                }
            }
            L.polys.push_back(planPolygon(ring, &holes));
            if (std::fabs(bg::area(L.polys.back())) <= E * E) {
                L.polys.pop_back();
                continue;
            }
            L.outline.push_back(static_cast<int>(&o - groups[g].outlines.data()));
            boxes.emplace_back(bg::return_envelope<Box>(L.polys.back()), static_cast<int>(casterOf.size()));
            casterOf.emplace_back(static_cast<int>(g), static_cast<int>(L.polys.size() - 1));
        }
    }
    const BoxTree casters(boxes.begin(), boxes.end());
    const ViewOutlines outlines(groups);

    // Casters wholly in the shadow of another cast nothing that one does not.
    std::vector<char> shadowed(casterOf.size(), 0);
    {
        std::vector<BoxEntry> covering;
        for (const BoxEntry& b : boxes) {
            const auto [g, k] = casterOf[b.second];
            if (!lit[g].casts) continue;
            covering.clear();
            casters.query(bgi::covers(b.first), std::back_inserter(covering));
            for (const BoxEntry& c : covering) {
                const auto [h, j] = casterOf[c.second];
                if (h == g || !lit[h].casts) continue;
                if (isShadowedBy(lit[g].polys[k], lit[g].plane, lit[h].polys[j], lit[h].plane, E)) {
                    shadowed[b.second] = 1;
                    break;
                }
            }
        }
    }
    // A receiving polygon that a nearer one hides wholly keeps no shadow: none is cast on it.
    auto hidden = [&](size_t r, int outline, const DepthPlane& plane) {
        const int id = outlines.idOf[r][outline];
        if (id < 0) return false;
        std::vector<BoxEntry> covering;
        outlines.tree.query(bgi::covers(bg::return_envelope<Box>(outlines.polys[id])), std::back_inserter(covering));
        for (const BoxEntry& c : covering) {
            const int o = outlines.owner[c.second];
            if (static_cast<size_t>(o) == r) continue;
            if (isHiddenBy(outlines.polys[id], plane, outlines.polys[c.second], viewPlaneOf(groups[o]), E)) return true;
        }
        return false;
    };

    // Receivers: seen in the view, not parallel to the light, lit on the side the viewer sees.
    std::vector<Multi> shadows;
    std::vector<int> receiverGroup;
    std::vector<DepthPlane> receiverPlanes;
    if (meter && !meter(kMeterShadows, 0)) {
        result.cancelled = true;
        return result;
    }
    const size_t step = std::max<size_t>(1, groups.size() / 100);
    std::vector<BoxEntry> hits;
    for (size_t r = 0; r < groups.size(); ++r) {
        if (meter && !meter(nullptr, static_cast<int>(r / step))) {
            result.cancelled = true;
            return result;
        }
        const LightGroup& R = lit[r];
        const DepthPlane viewPlane = viewPlaneOf(groups[r]);
        if (!R.casts || std::fabs(groups[r].plane.c) < kEdgeOnC || R.polys.empty()) continue;
        // The light comes from the far side when a point lifted towards the sun goes deeper.
        {
            const auto& p = groups[r].outlines.front().outer.front();
            const Vec w = apply(Vinv, {p[0], p[1], p[2]});
            const Vec up = apply(V, {w.x + frame.l.x, w.y + frame.l.y, w.z + frame.l.z});
            if (up.z > viewPlane.depthAt(up.x, up.y)) continue;
        }
        std::vector<Multi> pieces;
        for (size_t i = 0; i < R.polys.size(); ++i) {
            const Poly& rp = R.polys[i];
            if (hidden(r, R.outline[i], viewPlane)) continue;
            hits.clear();
            casters.query(bgi::intersects(bg::return_envelope<Box>(rp)), std::back_inserter(hits));
            std::sort(hits.begin(), hits.end(), [](const BoxEntry& a, const BoxEntry& b) { return a.second < b.second; });
            for (const BoxEntry& h : hits) {
                const auto [g, k] = casterOf[h.second];
                if (static_cast<size_t>(g) == r || !lit[g].casts || shadowed[h.second]) continue;
                Multi m = clipShadowOnReceiver(lit[g].polys[k], lit[g].plane, rp, R.plane, E);
                if (!m.empty()) pieces.push_back(std::move(m));
            }
        }
        if (pieces.empty()) continue;
        Multi united = uniteOverlappingShadows(std::move(pieces));
        // Light plan coordinates on R's plane to view plan coordinates (an affine map).
        auto toView = [&](const Pt& p) {
            const Vec v = apply(V, frame.toWorld({p.x(), p.y(), R.plane.depthAt(p.x(), p.y())}));
            return Pt(v.x, v.y);
        };
        Multi inView;
        for (const Poly& p : united) {
            Poly q;
            for (const Pt& v : p.outer()) q.outer().push_back(toView(v));
            for (const auto& h : p.inners()) {
                q.inners().emplace_back();
                for (const Pt& v : h) q.inners().back().push_back(toView(v));
            }
            bg::correct(q);
            inView.push_back(std::move(q));
        }
        dropSlivers(inView, E * E);
        if (inView.empty()) continue;
        shadows.push_back(std::move(inView));
        receiverGroup.push_back(static_cast<int>(r));
        receiverPlanes.push_back(viewPlane);
    }

    removeHiddenShadowsBy(shadows, receiverPlanes, groups, outlines, receiverGroup, E, meter, result.cancelled);
    if (result.cancelled) return result;

    for (size_t s = 0; s < shadows.size(); ++s) {
        ShadowGroup out;
        const DepthPlane& P = receiverPlanes[s];
        auto ringOf = [&](const auto& r) {
            ShadowRing ring;
            for (size_t i = 0; i + 1 < r.size(); ++i) ring.push_back({r[i].x(), r[i].y(), P.depthAt(r[i].x(), r[i].y())});
            return ring;
        };
        for (const Poly& p : shadows[s]) {
            std::vector<ShadowRing> holes;
            for (const auto& h : p.inners()) holes.push_back(ringOf(h));
            ShadowPolygon sp;
            sp.vertices = bridgeOutline(ringOf(p.outer()), holes);
            out.polygons.push_back(std::move(sp));
        }
        result.groups.push_back(std::move(out));
    }
    pruneShadowGroups(result.groups, gTolerance);
    for (ShadowGroup& g : result.groups) {
        for (ShadowPolygon& p : g.polygons) markBridgeEdges(p.vertices, E);
    }
    for (size_t i = 0; i < result.groups.size(); ++i) result.groups[i].number = static_cast<int>(i) + 1;
    return result;
}

} // namespace sections
