// The hip-roof solver against CGAL's straight skeleton at equal slopes: over a table of
// outlines, every ridge, hip and valley the solver traces lies on the skeleton's edges and
// every skeleton edge on the solver's (within 1e-6 of the outline's size), the pitches tile the
// outline, and every pitch vertex lies on its pitch's plane. Where two pitches have collinear
// eaves they are one plane, and where they part is no roof edge on either side. Outlines where
// the solver's own rules give another answer say which and why.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/roofs/skeleton/skeleton_oracle.h"

namespace {

using hiproof::HipRoofSolver;
using hiproof::Pitch;
using hiproof::Pt;
using hiproof::SolveOutcome;
using namespace skeleton_oracle;

constexpr double kSlope = 100.0;
constexpr double kTol = 1e-3; // the drawing tolerance of a centimetre drawing

double area(const std::vector<Pt>& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const Pt& p = r[i];
        const Pt& q = r[(i + 1) % r.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

std::vector<Pt> ccwOf(std::vector<Pt> o)
{
    if (area(o) < 0) std::reverse(o.begin(), o.end());
    return o;
}

struct Solved {
    SolveOutcome outcome;
    std::vector<Pitch> pitches; // in drawing coordinates
    std::vector<Pt> corners;    // the outline as solved, counter-clockwise
};

Solved solve(const std::vector<Pt>& outline, hiproof::SolverMonitor* monitor = nullptr)
{
    Solved s;
    s.corners = ccwOf(outline);
    std::vector<Pt> n = s.corners;
    const hiproof::Normalisation norm = hiproof::normaliseEavesPolygon(n);
    HipRoofSolver solver;
    s.outcome = solver.solve(n, kSlope, kTol, monitor, s.pitches);
    for (Pitch& p : s.pitches)
        for (Pt& v : p.ring) v = norm.back(v);
    return s;
}

double diameterOf(const std::vector<Pt>& o)
{
    double d = 0;
    for (const Pt& a : o)
        for (const Pt& b : o) d = std::max(d, std::hypot(a.x - b.x, a.y - b.y));
    return d;
}

// The roof's inner edges: every pitch edge but the eaves (the first edge of each ring), and but
// an edge between two pitches of collinear eaves (one plane: where they part is no roof edge).
std::vector<Edge> roofEdges(const std::vector<Pitch>& pitches, const std::vector<Pt>& corners)
{
    const size_t n = corners.size();
    auto eavesCollinear = [&](const Pitch& a, const Pitch& b) {
        return collinearEdges(corners[a.edge], corners[(a.edge + 1) % n], corners[b.edge], corners[(b.edge + 1) % n],
                              1e-9 * diameterOf(corners));
    };
    auto onRing = [](const Pt& p, const std::vector<Pt>& ring) {
        for (size_t i = 0; i < ring.size(); ++i)
            if (distanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]) < 1e-9) return true;
        return false;
    };
    std::vector<Edge> out;
    for (const Pitch& p : pitches)
        for (size_t i = 1; i < p.ring.size(); ++i) {
            const Edge e{p.ring[i], p.ring[(i + 1) % p.ring.size()]};
            const Pt mid{(e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2, (e.a.z + e.b.z) / 2};
            bool flat = false;
            for (const Pitch& q : pitches)
                flat = flat || (&q != &p && eavesCollinear(p, q) && onRing(mid, q.ring));
            if (!flat) out.push_back(e);
        }
    return out;
}

// Every end and middle of each edge of `a` lies on an edge of `b`.
bool coveredBy(const std::vector<Edge>& a, const std::vector<Edge>& b, double tol, std::string& why)
{
    for (const Edge& e : a) {
        const Pt m{(e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2, (e.a.z + e.b.z) / 2};
        for (const Pt& p : {e.a, m, e.b}) {
            double best = 1e300;
            for (const Edge& f : b) best = std::min(best, distanceToSegment(p, f.a, f.b));
            if (best > tol) {
                why = "point (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
                      ") is " + std::to_string(best) + " away";
                return false;
            }
        }
    }
    return true;
}

// What every solved roof satisfies whatever the skeleton says: the pitches tile the outline and
// each vertex lies on its pitch's plane (rising at the slope from its eaves line).
void expectSoundRoof(const Solved& s)
{
    const double size = diameterOf(s.corners);
    double total = 0;
    for (const Pitch& p : s.pitches) {
        const Pt& e1 = s.corners[p.edge];
        const Pt& e2 = s.corners[(p.edge + 1) % s.corners.size()];
        const double len = std::hypot(e2.x - e1.x, e2.y - e1.y);
        // The eaves line of a merged pitch is the one of its own edge, which its partners share.
        for (const Pt& v : p.ring) {
            const double inward = ((e2.x - e1.x) * (v.y - e1.y) - (e2.y - e1.y) * (v.x - e1.x)) / len;
            EXPECT_NEAR(v.z, kSlope / 100.0 * inward, 1e-6 * size) << "pitch of edge " << p.edge;
        }
        EXPECT_GT(area(p.ring), 0) << "pitch of edge " << p.edge;
        total += area(p.ring);
    }
    EXPECT_NEAR(total, area(s.corners), 1e-6 * size * size);
}

void expectSkeleton(const Solved& s)
{
    const double size = diameterOf(s.corners);
    const std::vector<Edge> skeleton = skeletonEdges(s.corners, kSlope, 1e-9 * size);
    ASSERT_FALSE(skeleton.empty());
    const std::vector<Edge> roof = roofEdges(s.pitches, s.corners);
    std::string why;
    EXPECT_TRUE(coveredBy(roof, skeleton, 1e-6 * size, why)) << "a roof edge off the skeleton: " << why;
    EXPECT_TRUE(coveredBy(skeleton, roof, 1e-6 * size, why)) << "a skeleton edge off the roof: " << why;
}

std::vector<Pt> pts(std::initializer_list<std::pair<double, double>> l)
{
    std::vector<Pt> out;
    for (auto [x, y] : l) out.push_back({x, y, 0});
    return out;
}

struct Case {
    const char* name;
    std::vector<Pt> outline;
};
// ctest lists a case by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> agreeingCases()
{
    std::mt19937 rng(20261228);
    std::vector<Case> c = {
        {"rectangle 20 x 10", rectangle(20, 10)},
        {"rectangle 106 x 86, its hips crossing inside", rectangle(106, 86)},
        {"rectangle 20 x 10 clockwise", pts({{0, 0}, {0, 10}, {20, 10}, {20, 0}})},
        {"square far from the origin", pts({{5000, 3000}, {5600, 3000}, {5600, 3600}, {5000, 3600}})},
        {"L", pts({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}})},
        {"T", pts({{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 25}, {10, 25}, {10, 10}, {0, 10}})},
        {"U", pts({{0, 0}, {30, 0}, {30, 20}, {22, 20}, {22, 8}, {8, 8}, {8, 20}, {0, 20}})},
        {"cross", pts({{10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}, {20, 20}, {20, 30}, {10, 30}, {10, 20},
                       {0, 20}, {0, 10}, {10, 10}})},
        {"trapezoid", pts({{0, 0}, {30, 0}, {22, 9}, {6, 9}})},
        {"cross of collinear arms", pts({{10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}, {20, 20}, {20, 30}, {10, 30},
                                         {10, 20}, {0, 20}, {0, 10}, {10, 10}})},
    };
    for (int n : {5, 9, 14}) c.push_back({"random star", randomStar(n, rng)});
    c.push_back({"comb of 4 teeth, collinear bases", comb(4, 3, 2, 6, 5)});
    std::vector<Pt> regular;
    for (int i = 0; i < 23; ++i) regular.push_back({std::cos(i * 2 * 3.14159265358979323846 / 23) * 10, std::sin(i * 2 * 3.14159265358979323846 / 23) * 10, 0});
    c.push_back({"regular 23-gon", regular});
    return c;
}

// Where the solver's rules give another answer than the skeleton, the rules hold.
struct Differing {
    const char* name;
    std::vector<Pt> outline;
    SolveOutcome outcome;
};

std::vector<Differing> differingCases()
{
    std::mt19937 rng(20261228);
    randomStar(5, rng);
    randomStar(9, rng);
    randomStar(14, rng);
    const std::vector<Pt> star23 = randomStar(23, rng);
    std::vector<Pt> comb23 = comb(4, 3, 2, 6, 5);
    comb23.insert(comb23.begin() + 1, {{4, 0, 0}, {9, 0, 0}, {15, 0, 0}});
    return {
        // A corner between two collinear edges: its two pitches share one plane, no line of
        // intersection passes through the corner, the pitch keeps a hip with a free end only
        // and the filter empties it before the alignment solution could merge the two.
        {"rectangle with a corner on its long side", pts({{0, 0}, {8, 0}, {20, 0}, {20, 10}, {0, 10}}),
         SolveOutcome::TooManyRemoved},
        {"rectangle with corners on every side",
         pts({{0, 0}, {7, 0}, {13, 0}, {20, 0}, {20, 4}, {20, 10}, {9, 10}, {0, 10}, {0, 6}}),
         SolveOutcome::TooManyRemoved},
        {"comb of 23 corners, 3 of them straight", comb23, SolveOutcome::TooManyRemoved},
        // A skeleton face that reaches past the wedge of its eaves' half angles: the wedge
        // test refuses its far segments and the pitch is emptied.
        {"random star of 23", star23, SolveOutcome::TooManyRemoved},
    };
}

TEST(HipRoofSolver, WhereItsRulesDifferFromTheSkeletonTheyHold)
{
    for (const Differing& d : differingCases()) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(d.outline.size() <= 23, true);
        const Solved s = solve(d.outline);
        EXPECT_EQ(static_cast<int>(s.outcome), static_cast<int>(d.outcome));
        if (s.outcome != SolveOutcome::Solved) EXPECT_TRUE(s.pitches.empty());
    }
}

class HipAgainstSkeleton : public ::testing::TestWithParam<Case> {};

TEST_P(HipAgainstSkeleton, RidgesAndHipsAreTheSkeletonsEdges)
{
    const Solved s = solve(GetParam().outline);
    ASSERT_EQ(s.outcome, SolveOutcome::Solved);
    expectSoundRoof(s);
    expectSkeleton(s);
}

INSTANTIATE_TEST_SUITE_P(Outlines, HipAgainstSkeleton, ::testing::ValuesIn(agreeingCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(HipRoofSolver, RectangleRidgeAndSquareApex)
{
    const Solved r = solve(rectangle(20, 10));
    ASSERT_EQ(r.outcome, SolveOutcome::Solved);
    ASSERT_EQ(r.pitches.size(), 4u);
    int trapezoids = 0, triangles = 0;
    for (const Pitch& p : r.pitches) {
        trapezoids += p.ring.size() == 4;
        triangles += p.ring.size() == 3;
        if (p.ring.size() == 4) EXPECT_NEAR(std::hypot(p.ring[2].x - p.ring[3].x, p.ring[2].y - p.ring[3].y), 10, 1e-9);
    }
    EXPECT_EQ(trapezoids, 2);
    EXPECT_EQ(triangles, 2);

    const double side = 600;
    const Solved q = solve(pts({{5000, 3000}, {5000 + side, 3000}, {5000 + side, 3000 + side}, {5000, 3000 + side}}));
    ASSERT_EQ(q.outcome, SolveOutcome::Solved);
    ASSERT_EQ(q.pitches.size(), 4u);
    for (const Pitch& p : q.pitches) {
        ASSERT_EQ(p.ring.size(), 3u);
        EXPECT_NEAR(p.ring[2].x, 5000 + side / 2, 1e-9);
        EXPECT_NEAR(p.ring[2].y, 3000 + side / 2, 1e-9);
        EXPECT_NEAR(p.ring[2].z, kSlope / 100 * side / 2, 1e-9);
    }
}

} // namespace
