// The terrain's Delaunay triangulation against CGAL's 2-D Delaunay triangulation (exact
// predicates): random, grid (every cell's corners on one circle) and clustered sets of 10^2 to
// 10^5 points. Through the routine's own interface (points sorted by x, room for 3 n triangles):
// the same triangle count (2n - 2 - h), every triangle counter-clockwise and its circumcircle
// empty of the other points, and, where no four points share a circle, the same triangles.
// Forced edges against CGAL's constrained Delaunay triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include "tests/tools/table_rows.h"
#include "views3d/terrain/delaunay.h"

using terrain::DelaunayPoint;
using terrain::DelaunayTriangle;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<K, Tds>;
using CVb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using CFb = CGAL::Constrained_triangulation_face_base_2<K>;
using CTds = CGAL::Triangulation_data_structure_2<CVb, CFb>;
using CgalConstrained = CGAL::Constrained_Delaunay_triangulation_2<K, CTds, CGAL::Exact_predicates_tag>;

using Triple = std::array<int, 3>;

// A triangle named by its corners in increasing order.
Triple canonical(int a, int b, int c)
{
    Triple t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

enum class Kind { Random, Grid, Clustered };

std::vector<DelaunayPoint> makeSet(Kind kind, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<DelaunayPoint> v;
    if (kind == Kind::Grid) {
        const int side = static_cast<int>(std::lround(std::sqrt(n)));
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) v.push_back({i * 250.0, j * 250.0, (i + j) * 0.5});
        std::shuffle(v.begin(), v.end(), rng);
        return v;
    }
    std::uniform_real_distribution<double> u(0.0, 100000.0);
    if (kind == Kind::Random) {
        for (int i = 0; i < n; ++i) v.push_back({u(rng), u(rng), u(rng) / 1000});
        return v;
    }
    // A few tight clusters far apart, as survey points taken around buildings.
    std::normal_distribution<double> g(0.0, 40.0);
    std::vector<std::array<double, 2>> centres(8);
    for (auto& c : centres) c = {u(rng), u(rng)};
    for (int i = 0; i < n; ++i) {
        const auto& c = centres[static_cast<size_t>(i) % centres.size()];
        v.push_back({c[0] + g(rng), c[1] + g(rng), 0.0});
    }
    return v;
}

// Ours through the routine's interface: sorted by x, three more slots, room for 3 n triangles.
std::vector<Triple> ours(std::vector<DelaunayPoint>& sorted, int& code)
{
    const int nv = static_cast<int>(sorted.size());
    std::qsort(sorted.data(), sorted.size(), sizeof(DelaunayPoint), terrain::compareX);
    std::vector<DelaunayPoint> pts(sorted);
    pts.resize(sorted.size() + 3);
    std::vector<DelaunayTriangle> tris(3 * sorted.size());
    int ntri = -1;
    code = terrain::triangulatePointsDelaunay(nv, pts.data(), tris.data(), &ntri);
    std::vector<Triple> out;
    for (int i = 0; i < ntri; ++i) out.push_back({tris[i].p1, tris[i].p2, tris[i].p3});
    return out;
}

std::set<Triple> cgalTriangles(const std::vector<DelaunayPoint>& pts, size_t& hull)
{
    std::vector<std::pair<K::Point_2, int>> in;
    for (size_t i = 0; i < pts.size(); ++i) in.push_back({K::Point_2(pts[i].x, pts[i].y), static_cast<int>(i)});
    CgalDelaunay dt(in.begin(), in.end());
    std::set<Triple> out;
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        out.insert(canonical(f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()));
    hull = 0;
    auto c = dt.incident_vertices(dt.infinite_vertex()), done = c;
    if (c != nullptr) {
        do ++hull;
        while (++c != done);
    }
    return out;
}

// Every triangle counter-clockwise and no point strictly inside its circumcircle (CGAL's exact
// predicates); the points are looked up in a grid over the circle's box.
std::string emptyCircleFault(const std::vector<DelaunayPoint>& pts, const std::vector<Triple>& tris)
{
    double minx = pts[0].x, maxx = minx, miny = pts[0].y, maxy = miny;
    for (const auto& p : pts)
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x), miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    const int cells = std::max(1, static_cast<int>(std::sqrt(pts.size() / 2.0)));
    const double cw = std::max(maxx - minx, maxy - miny) / cells + 1e-9;
    std::map<std::pair<int, int>, std::vector<int>> grid;
    auto cell = [&](double x, double y) {
        return std::make_pair(static_cast<int>((x - minx) / cw), static_cast<int>((y - miny) / cw));
    };
    for (size_t i = 0; i < pts.size(); ++i) grid[cell(pts[i].x, pts[i].y)].push_back(static_cast<int>(i));
    for (const Triple& t : tris) {
        const K::Point_2 a(pts[t[0]].x, pts[t[0]].y), b(pts[t[1]].x, pts[t[1]].y), c(pts[t[2]].x, pts[t[2]].y);
        if (CGAL::orientation(a, b, c) != CGAL::LEFT_TURN) return "a triangle not counter-clockwise";
        const K::Point_2 o = CGAL::circumcenter(a, b, c);
        const double r = std::sqrt(CGAL::squared_distance(o, a)) * (1 + 1e-9) + 1e-9;
        // Far circles (slivers along the hull) are clamped to the points' box.
        const auto lo = cell(std::max(o.x() - r, minx), std::max(o.y() - r, miny));
        const auto hi = cell(std::min(o.x() + r, maxx), std::min(o.y() + r, maxy));
        for (int i = std::max(lo.first, 0); i <= std::min(hi.first, cells); ++i)
            for (int j = std::max(lo.second, 0); j <= std::min(hi.second, cells); ++j) {
                auto it = grid.find({i, j});
                if (it == grid.end()) continue;
                for (int k : it->second) {
                    if (k == t[0] || k == t[1] || k == t[2]) continue;
                    if (CGAL::side_of_oriented_circle(a, b, c, K::Point_2(pts[k].x, pts[k].y)) ==
                        CGAL::ON_POSITIVE_SIDE)
                        return "point " + std::to_string(k) + " inside a triangle's circle";
                }
            }
    }
    return "";
}

// The same for every pair of triangles across an edge (by the Delaunay lemma the whole
// property, for a triangulation whose edges each join at most two triangles): cheap enough for
// the largest sets.
std::string locallyDelaunayFault(const std::vector<DelaunayPoint>& pts, const std::vector<Triple>& tris)
{
    std::map<std::pair<int, int>, int> across; // directed edge -> opposite corner
    for (const Triple& t : tris)
        for (int k = 0; k < 3; ++k)
            if (!across.emplace(std::pair{t[k], t[(k + 1) % 3]}, t[(k + 2) % 3]).second) return "an edge used twice";
    for (const Triple& t : tris)
        for (int k = 0; k < 3; ++k) {
            auto it = across.find({t[(k + 1) % 3], t[k]});
            if (it == across.end()) continue;
            const K::Point_2 a(pts[t[0]].x, pts[t[0]].y), b(pts[t[1]].x, pts[t[1]].y), c(pts[t[2]].x, pts[t[2]].y);
            if (CGAL::side_of_oriented_circle(a, b, c, K::Point_2(pts[it->second].x, pts[it->second].y)) ==
                CGAL::ON_POSITIVE_SIDE)
                return "a neighbour's corner inside a triangle's circle";
        }
    return "";
}

TEST(TerrainDelaunay, MatchesCgalOnRandomGridAndClusteredSets)
{
    struct Row {
        std::string name;
        Kind kind;
        int n;
        bool ties; // four points on one circle: only the count and the empty circles must agree
    };
    const std::vector<Row> rows = {
        {"random 100", Kind::Random, 100, false},         {"random 1000", Kind::Random, 1000, false},
        {"random 10000", Kind::Random, 10000, false},     {"random 100000", Kind::Random, 100000, false},
        {"grid 10x10", Kind::Grid, 100, true},            {"grid 100x100", Kind::Grid, 10000, true},
        {"grid 316x316", Kind::Grid, 99856, true},        {"clustered 1000", Kind::Clustered, 1000, false},
        {"clustered 100000", Kind::Clustered, 100000, false},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [](const Row& r) {
        std::vector<DelaunayPoint> pts = makeSet(r.kind, r.n, 17u + static_cast<unsigned>(r.n));
        int code = -1;
        const std::vector<Triple> tris = ours(pts, code); // pts now sorted by x
        ASSERT_EQ(code, terrain::kDelaunayOk);
        size_t hull = 0;
        const std::set<Triple> cgal = cgalTriangles(pts, hull);
        EXPECT_EQ(tris.size(), cgal.size());
        EXPECT_EQ(tris.size(), 2 * pts.size() - 2 - hull);
        EXPECT_EQ(locallyDelaunayFault(pts, tris), "");
        if (r.n <= 10000) EXPECT_EQ(emptyCircleFault(pts, tris), "");
        if (!r.ties) {
            std::set<Triple> mine;
            for (const Triple& t : tris) mine.insert(canonical(t[0], t[1], t[2]));
            EXPECT_TRUE(mine == cgal);
        }
    });
}

TEST(TerrainDelaunay, DegenerateInputGivesWhatCanBeTriangulated)
{
    struct Row {
        std::string name;
        std::vector<DelaunayPoint> pts;
        size_t triangles;
    };
    const std::vector<Row> rows = {
        {"three on a line", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0},
        {"one point twice", {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}}, 0},
        {"a square with its corner twice", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}}, 2},
        {"collinear points on a hull edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1.5, 2, 0}}, 3},
        {"a point on an inner edge", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}}, 4},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [](const Row& r) {
        std::vector<DelaunayPoint> pts = r.pts;
        int code = -1;
        const std::vector<Triple> tris = ours(pts, code);
        EXPECT_EQ(code, terrain::kDelaunayOk);
        EXPECT_EQ(tris.size(), r.triangles);
        if (!tris.empty()) EXPECT_EQ(emptyCircleFault(pts, tris), "");
    });
}

TEST(TerrainDelaunay, CircumcircleTestKeepsItsTieRules)
{
    double xc = 0, yc = 0, r = 0;
    // Three corners on one horizontal line: never a circle.
    EXPECT_FALSE(terrain::circumcircleContains(1, 0, 0, 0, 2, 0, 5, 1e-9, xc, yc, r));
    // A point on the circle counts as inside; one just outside does not.
    EXPECT_TRUE(terrain::circumcircleContains(0, 10, 10, 0, 0, -10, -10, 0, xc, yc, r));
    EXPECT_NEAR(xc, 0, 1e-12);
    EXPECT_NEAR(yc, 0, 1e-12);
    EXPECT_NEAR(r, 10, 1e-12);
    EXPECT_FALSE(terrain::circumcircleContains(0, 10.001, 10, 0, 0, -10, -10, 0, xc, yc, r));
    // The first two corners at one height take the other branch of the formula.
    EXPECT_TRUE(terrain::circumcircleContains(5, 5, 0, 0, 10, 0, 5, 5, xc, yc, r));
    EXPECT_NEAR(xc, 5, 1e-12);
    EXPECT_NEAR(yc, 0, 1e-12);
    const DelaunayPoint a{1, 0, 0}, b{2, 0, 0};
    EXPECT_EQ(terrain::compareX(&a, &b), -1);
    EXPECT_EQ(terrain::compareX(&b, &a), 1);
    EXPECT_EQ(terrain::compareX(&a, &a), 0);
}

// Forced edges that cross many triangles come out as CGAL's constrained Delaunay triangulation
// makes them; a segment across a forced edge is refused and changes nothing.
TEST(TerrainDelaunay, ForcedEdgesMatchCgalConstrainedTriangulation)
{
    std::vector<DelaunayPoint> pts = makeSet(Kind::Random, 3000, 5);
    // Long segments that do not cross each other: chords of a fan from one point.
    std::vector<std::pair<int, int>> segs;
    int centre = 0;
    for (int i = 0; i < static_cast<int>(pts.size()); ++i)
        if (std::hypot(pts[i].x - 50000, pts[i].y - 50000) < std::hypot(pts[centre].x - 50000, pts[centre].y - 50000))
            centre = i;
    for (int k = 1; k <= 12; ++k) segs.push_back({centre, k * 200});
    terrain::DelaunayMesh mesh;
    ASSERT_TRUE(mesh.build(pts));
    for (auto [a, b] : segs) EXPECT_TRUE(mesh.insertConstraint(a, b));
    // A segment from the far end of one chord to another's crosses the fan.
    const std::vector<DelaunayTriangle> before = mesh.triangles();
    int crossing = -1;
    for (int k = 0; k < static_cast<int>(pts.size()) && crossing < 0; ++k) {
        const auto& a = pts[segs[0].second];
        const auto& b = pts[k];
        const auto& c = pts[centre];
        const auto& d = pts[segs[3].second];
        const double s1 = terrain::orient2dSign(a.x, a.y, b.x, b.y, c.x, c.y);
        const double s2 = terrain::orient2dSign(a.x, a.y, b.x, b.y, d.x, d.y);
        const double s3 = terrain::orient2dSign(c.x, c.y, d.x, d.y, a.x, a.y);
        const double s4 = terrain::orient2dSign(c.x, c.y, d.x, d.y, b.x, b.y);
        if (s1 * s2 < 0 && s3 * s4 < 0) crossing = k;
    }
    ASSERT_GE(crossing, 0);
    EXPECT_FALSE(mesh.insertConstraint(segs[0].second, crossing));
    EXPECT_EQ(mesh.triangles().size(), before.size());

    CgalConstrained cdt;
    std::vector<CgalConstrained::Vertex_handle> vh;
    for (size_t i = 0; i < pts.size(); ++i) {
        vh.push_back(cdt.insert(K::Point_2(pts[i].x, pts[i].y)));
        vh.back()->info() = static_cast<int>(i);
    }
    for (auto [a, b] : segs) cdt.insert_constraint(vh[a], vh[b]);
    std::set<Triple> cgal;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        cgal.insert(canonical(f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()));
    std::set<Triple> mine;
    for (const DelaunayTriangle& t : before) mine.insert(canonical(t.p1, t.p2, t.p3));
    EXPECT_EQ(mine.size(), cgal.size());
    EXPECT_TRUE(mine == cgal);
    // Each forced segment is a union of edges: here a single edge, the chord's points being the
    // only ones on it.
    std::set<std::pair<int, int>> edges;
    for (const DelaunayTriangle& t : before)
        for (auto [u, w] : {std::pair{t.p1, t.p2}, std::pair{t.p2, t.p3}, std::pair{t.p3, t.p1}})
            edges.insert({std::min(u, w), std::max(u, w)});
    for (auto [a, b] : segs) EXPECT_TRUE(edges.count({std::min(a, b), std::max(a, b)})) << a << "-" << b;
}

} // namespace
