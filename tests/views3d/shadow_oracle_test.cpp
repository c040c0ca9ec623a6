// Shadows on generated facades checked against an oracle of CGAL's exact 2-D Booleans: on
// every receiving plane, the outlines of the other groups projected along the light, kept
// where they stand between the sun and the plane, clipped to the plane's outlines, united, then
// cut by every outline in front of the plane. Each shadow polygon of the engine must equal one
// polygon of the oracle.
#include <gtest/gtest.h>

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_set_2.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "common/geom.h"
#include "tests/views3d/facade_scene.h"
#include "views3d/shadows/shadow_planes.h"
#include "views3d/shadows/shadow_projection.h"

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using P2 = K::Point_2;
using Polygon = CGAL::Polygon_2<K>;
using Holed = CGAL::Polygon_with_holes_2<K>;
using Set = CGAL::Polygon_set_2<K>;
using sections::ShadowPlane;
using sections::ShadowPlaneGroup;
using sections::ShadowVertex;

// The engine's threshold for a plane seen edge-on (by the viewer or by the sun).
constexpr double kEdgeOn = 0.005;
// Exact oracle against a double engine: symmetric difference within a millionth of the area.
// Pieces under (100 tolerances)^2 are the engine's slivers, dropped on purpose.
constexpr double kAreaTolerance = 1e-6;
constexpr double kSliverArea = 0.01;

struct V3 {
    double x, y, z;
};
double dot(const ShadowPlane& p, const V3& v) { return p.a * v.x + p.b * v.y + p.c * v.z; }

double area(const Set& s)
{
    std::vector<Holed> parts;
    s.polygons_with_holes(std::back_inserter(parts));
    double a = 0;
    for (const Holed& h : parts) {
        a += CGAL::to_double(h.outer_boundary().area());
        for (auto it = h.holes_begin(); it != h.holes_end(); ++it) a -= std::fabs(CGAL::to_double(it->area()));
    }
    return a;
}

CGAL::Bbox_2 boxOf(const Set& s)
{
    std::vector<Holed> parts;
    s.polygons_with_holes(std::back_inserter(parts));
    CGAL::Bbox_2 b(1, 1, 0, 0); // empty: overlaps nothing
    bool first = true;
    for (const Holed& h : parts) {
        b = first ? h.outer_boundary().bbox() : b + h.outer_boundary().bbox();
        first = false;
    }
    return b;
}

Polygon ccw(Polygon p)
{
    if (p.orientation() == CGAL::CLOCKWISE) p.reverse_orientation();
    return p;
}

// A ring's plan outline through a map of its points; empty when it has no area or crosses itself.
template <class F>
Polygon ringOf(const sections::ShadowRing& r, F map)
{
    Polygon p;
    for (const auto& q : r) {
        const auto [x, y] = map(q);
        if (p.is_empty() || p[p.size() - 1] != P2(x, y)) p.push_back(P2(x, y));
    }
    if (p.size() < 3 || !p.is_simple() || p.area() == 0) return {};
    return ccw(std::move(p));
}

template <class F>
Set outlineSet(const sections::PlaneGroupOutline& o, F map)
{
    Set s;
    const Polygon outer = ringOf(o.outer, map);
    if (outer.is_empty()) return s;
    s.insert(outer);
    for (const auto& h : o.holes) {
        const Polygon hole = ringOf(h, map);
        if (!hole.is_empty()) s.difference(hole);
    }
    return s;
}

// The part of a large box where alpha x + beta y + gamma > 0.
Set halfPlane(double alpha, double beta, double gamma)
{
    const double R = 1e6;
    const P2 box[4] = {P2(-R, -R), P2(R, -R), P2(R, R), P2(-R, R)};
    const K::FT A(alpha), B(beta), G(gamma);
    auto f = [&](const P2& p) { return A * p.x() + B * p.y() + G; };
    Polygon out;
    for (int i = 0; i < 4; ++i) {
        const P2 &p = box[i], &q = box[(i + 1) % 4];
        const K::FT fp = f(p), fq = f(q);
        if (fp > 0) out.push_back(p);
        if ((fp > 0) != (fq > 0) && fp != fq) {
            const K::FT t = fp / (fp - fq);
            out.push_back(P2(p.x() + t * (q.x() - p.x()), p.y() + t * (q.y() - p.y())));
        }
    }
    Set s;
    if (out.size() >= 3) s.insert(ccw(out));
    return s;
}

// z of the plane as alpha x + beta y + gamma.
void depthOf(const ShadowPlane& p, double& alpha, double& beta, double& gamma)
{
    alpha = -p.a / p.c, beta = -p.b / p.c, gamma = -p.d / p.c;
}

// The oracle's shadow on every group (empty where none), view plan coordinates.
std::vector<Set> oracle(const std::vector<ShadowPlaneGroup>& groups, const V3& l)
{
    std::vector<Set> out(groups.size());
    const double len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    for (size_t r = 0; r < groups.size(); ++r) {
        const ShadowPlane& R = groups[r].plane;
        // Seen, lit on the viewer's side (the normal points to the viewer), not along the light.
        if (std::fabs(R.c) < kEdgeOn || dot(R, l) < kEdgeOn * len) continue;
        double ra, rb, rg;
        depthOf(R, ra, rb, rg);
        Set receiver;
        for (const auto& o : groups[r].outlines)
            receiver.join(outlineSet(o, [](const std::array<double, 3>& p) { return std::pair{p[0], p[1]}; }));
        Set shadow;
        for (size_t g = 0; g < groups.size(); ++g) {
            const ShadowPlane& C = groups[g].plane;
            const double cl = dot(C, l);
            if (g == r || std::fabs(cl) < kEdgeOn * len) continue;
            // A point q of R is shaded where the caster's plane lies towards the sun from it.
            const double A = C.a + C.c * ra, B = C.b + C.c * rb, D = C.d + C.c * rg;
            const Set sunward = halfPlane(-A / cl, -B / cl, -D / cl);
            auto along = [&](const std::array<double, 3>& p) {
                const double t = R.distance(p[0], p[1], p[2]) / dot(R, l);
                return std::pair{p[0] - t * l.x, p[1] - t * l.y};
            };
            for (const auto& o : groups[g].outlines) {
                Set piece = outlineSet(o, along);
                if (!CGAL::do_overlap(boxOf(piece), boxOf(receiver))) continue;
                piece.intersection(sunward);
                piece.intersection(receiver);
                shadow.join(piece);
            }
        }
        // Cut by whatever stands in front of the plane.
        for (size_t g = 0; g < groups.size() && !shadow.is_empty(); ++g) {
            const ShadowPlane& O = groups[g].plane;
            if (g == r || std::fabs(O.c) < kEdgeOn) continue;
            double oa, ob, og;
            depthOf(O, oa, ob, og);
            const Set behind = halfPlane(ra - oa, rb - ob, rg - og);
            for (const auto& o : groups[g].outlines) {
                Set cover = outlineSet(o, [](const std::array<double, 3>& p) { return std::pair{p[0], p[1]}; });
                if (!CGAL::do_overlap(boxOf(cover), boxOf(shadow))) continue;
                cover.intersection(behind);
                shadow.difference(cover);
            }
        }
        out[r] = std::move(shadow);
    }
    return out;
}

// A bridged outline back into its rings: each bridge there and back again is left out and the
// walk goes on where the partner returns.
std::vector<Polygon> ringsOfBridged(const std::vector<ShadowVertex>& v)
{
    const size_t n = v.size();
    auto same = [](const ShadowVertex& a, const ShadowVertex& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; };
    auto partner = [&](size_t i) {
        for (size_t k = 0; k < n; ++k)
            if (k != i && v[k].bridge && same(v[k], v[(i + 1) % n]) && same(v[(k + 1) % n], v[i])) return k;
        return n;
    };
    std::vector<char> seen(n, 0);
    std::vector<Polygon> rings;
    for (size_t s = 0; s < n; ++s) {
        if (seen[s]) continue;
        Polygon ring;
        size_t i = s;
        while (!seen[i]) {
            seen[i] = 1;
            if (v[i].bridge) {
                // Past the bridge and its way back: the same point again, taken once (not at
                // all when the ring's walk is back at its start).
                const size_t k = partner(i);
                if (k == n) return {};
                i = (k + 1) % n;
                continue;
            }
            ring.push_back(P2(v[i].x, v[i].y));
            i = (i + 1) % n;
        }
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    return rings;
}

struct Case {
    const char* name;
    int windows;
    facade_scene::Layout layout;
    OdGeVector3d light;
    int holesPerWindow; // in the wall's shadow
};
// ctest lists a case by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShadowOracle : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
};

TEST_P(ShadowOracle, EachShadowPolygonEqualsTheExactOne)
{
    const Case& c = GetParam();
    const Matrix4x4 V = facade_scene::southElevation();
    std::vector<sections::ScanFace> faces = facade_scene::facade(c.windows, c.layout);
    const auto groups = sections::buildShadowPlaneGroups(faces, {});
    const sections::ShadowResult result = sections::computeShadows(groups, V, c.light);
    ASSERT_FALSE(result.cancelled);

    const double o[3] = {0, 0, 0}, w[3] = {c.light.x, c.light.y, c.light.z};
    double vo[3], vw[3];
    transformPoint(&V, o, vo);
    transformPoint(&V, w, vw);
    const std::vector<Set> want = oracle(groups, {vw[0] - vo[0], vw[1] - vo[1], vw[2] - vo[2]});

    // Each engine group on the plane of one receiver, each of its polygons one of the oracle's.
    std::vector<char> matched(groups.size(), 0);
    int wallHoles = 0;
    for (const sections::ShadowGroup& s : result.groups) {
        size_t r = 0;
        for (; r < groups.size(); ++r) {
            bool on = !matched[r];
            for (const auto& p : s.polygons)
                for (const ShadowVertex& v : p.vertices) on = on && std::fabs(groups[r].plane.distance(v.x, v.y, v.z)) < 1e-6;
            if (on && !want[r].is_empty()) break;
        }
        ASSERT_LT(r, groups.size()) << c.name << ": shadow group " << s.number << " on no plane the oracle shades";
        matched[r] = 1;
        std::vector<Holed> exact;
        want[r].polygons_with_holes(std::back_inserter(exact));
        {
            std::ostringstream areas;
            for (const Holed& h : exact) areas << " " << area(Set(h));
            areas << "; the engine's";
            for (const auto& p : s.polygons) {
                double a = 0;
                for (size_t i = 0; i < p.vertices.size(); ++i) {
                    const ShadowVertex &u = p.vertices[i], &w = p.vertices[(i + 1) % p.vertices.size()];
                    a += 0.5 * (u.x * w.y - w.x * u.y);
                }
                areas << " " << a;
            }
            EXPECT_EQ(s.polygons.size(), exact.size()) << c.name << ": polygons on " << groups[r].layer << ", the oracle's of area" << areas.str();
        }
        std::vector<char> taken(exact.size(), 0);
        for (size_t k = 0; k < s.polygons.size(); ++k) {
            const std::vector<Polygon> rings = ringsOfBridged(s.polygons[k].vertices);
            ASSERT_FALSE(rings.empty()) << c.name << ": polygon " << k << " of " << groups[r].layer << " has an unpaired bridge";
            bool simple = true;
            for (const Polygon& ring : rings) simple = simple && ring.is_simple();
            EXPECT_TRUE(simple) << c.name << ": polygon " << k << " of " << groups[r].layer << " has a ring that crosses itself";
            if (!simple) continue;
            Set got;
            for (const Polygon& ring : rings)
                if (ring.orientation() == CGAL::COUNTERCLOCKWISE) got.join(ring);
            for (const Polygon& ring : rings)
                if (ring.orientation() == CGAL::CLOCKWISE) got.difference(ccw(ring));
            if (groups[r].layer == "MURO") wallHoles += static_cast<int>(rings.size()) - 1;
            // The oracle's polygon that overlaps it most.
            double best = -1, bestArea = 0, bestDiff = 0;
            size_t bestIndex = 0;
            for (const Holed& h : exact) {
                Set e(h), meet = got, diff = got;
                meet.intersection(e);
                diff.symmetric_difference(e);
                if (area(meet) > best) best = area(meet), bestArea = area(e), bestDiff = area(diff), bestIndex = static_cast<size_t>(&h - exact.data());
            }
            if (best > 0) taken[bestIndex] = 1;
            EXPECT_LE(bestDiff, kAreaTolerance * bestArea + kSliverArea)
                << c.name << ": polygon " << k << " of " << groups[r].layer << ", engine area " << area(got)
                << ", oracle area " << bestArea << ", symmetric difference " << bestDiff;
        }
        for (size_t j = 0; j < exact.size(); ++j) {
            const CGAL::Bbox_2 b = exact[j].outer_boundary().bbox();
            EXPECT_TRUE(taken[j]) << c.name << ": the oracle's polygon of area " << area(Set(exact[j])) << " on "
                                  << groups[r].layer << " at x " << b.xmin() << ".." << b.xmax() << ", y " << b.ymin()
                                  << ".." << b.ymax() << " has no engine polygon";
        }
    }
    for (size_t r = 0; r < groups.size(); ++r)
        EXPECT_TRUE(matched[r] || area(want[r]) < 1e-6)
            << c.name << ": the oracle shades " << groups[r].layer << " (area " << area(want[r]) << "), the engine not";
    EXPECT_EQ(wallHoles, c.holesPerWindow * c.windows) << c.name;
}

const facade_scene::Layout kBalconies{};
const facade_scene::Layout kDeepBalconies{10, 120, false};
const facade_scene::Layout kCanopies{10, 150, true};

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); }

INSTANTIATE_TEST_SUITE_P(
    Facades, ShadowOracle,
    ::testing::Values(Case{"balconies, sun right, two storeys", 20, kBalconies, {0.5, -0.6, 0.6}, 0},
                      Case{"deep balconies, low sun", 10, kDeepBalconies, {-0.7, -0.5, 0.3}, 0},
                      // Each frame's sides stand on the wall: their shadows meet the front's.
                      Case{"balconies, sun left", 10, kBalconies, {-0.4, -0.7, 0.6}, 0},
                      // The frame stands inside the canopy's shadow: a hole.
                      Case{"canopies, high sun", 2, kCanopies, {0, -0.5, 0.85}, 1},
                      Case{"canopies, high sun aslant", 2, kCanopies, {0.08, -0.5, 0.85}, 1}),
    caseName);

} // namespace
