// The many-point locator of the polygon intersection answers as pointInPolygon mode 2 does,
// on rings where its index has to be exact: equal ordinates everywhere (a coarse grid),
// horizontal edges, points on vertices and edges and just off them, self-crossing rings.
#include <algorithm>
#include <cmath>
#include <random>

#include "common/polygon.h"
#include "common/polygon_locate.h"
#include "geom_test_util.h"

namespace {

class RingLocatorTest : public GeomTest {};

std::vector<P3> ringFor(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    int n = 3 + static_cast<int>(u(rng) * (seed % 7 == 0 ? 500 : 60));
    double snap = seed % 3 == 0 ? 5.0 : seed % 3 == 1 ? 0.5 : 0.0;
    bool crossing = seed % 5 == 4; // angles out of order: a self-crossing ring
    std::vector<P3> out;
    for (int i = 0; i < n; ++i) {
        double a = crossing ? 2 * gPi * u(rng) : 2 * gPi * (i + 0.8 * u(rng)) / n;
        double r = 100 * (0.5 + 0.5 * u(rng));
        double x = r * std::cos(a), y = r * std::sin(a);
        if (snap > 0) {
            x = std::round(x / snap) * snap;
            y = std::round(y / snap) * snap;
        }
        out.push_back({x, y, 0});
    }
    return out;
}

std::vector<std::array<double, 2>> inPlan(const std::vector<P3>& ring)
{
    std::vector<std::array<double, 2>> pts;
    for (const P3& p : ring) pts.push_back({p.x, p.y});
    return pts;
}

TEST_F(RingLocatorTest, AnswersAsPointInPolygonBoundaryOut)
{
    long insideCount = 0, boundaryCount = 0, total = 0;
    for (unsigned seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<P3> ring = ringFor(seed);
        RingPointLocator loc(inPlan(ring), gTolerance);
        VertexNode* list = makeList(ring);
        std::mt19937 rng(seed + 1000);
        std::uniform_real_distribution<double> u(-110, 110), t(0, 1), off(-2e-3, 2e-3);
        std::vector<std::array<double, 3>> queries;
        size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const P3& a = ring[i];
            const P3& b = ring[(i + 1) % n];
            double s = t(rng);
            queries.push_back({a.x, a.y, 0});                         // a vertex
            queries.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, 0}); // a midpoint
            queries.push_back({a.x + s * (b.x - a.x) + off(rng), a.y + s * (b.y - a.y) + off(rng), 0});
            queries.push_back({u(rng), a.y, 0}); // a vertex's ordinate
            queries.push_back({std::round(u(rng)), std::round(u(rng) / 5) * 5, 0});
        }
        for (const auto& q : queries) {
            int want = pointInPolygon(q, list, 2);
            int got = loc.locate(q);
            ASSERT_EQ(got, want) << q[0] << " " << q[1];
            insideCount += want;
            boundaryCount += pointInPolygon(q, list, 1) == 2;
            ++total;
        }
        freeVertexList(list);
    }
    // The cases really mix inside, outside and boundary points.
    EXPECT_GT(insideCount, total / 10);
    EXPECT_GT(boundaryCount, total / 10);
    EXPECT_LT(insideCount + boundaryCount, total * 9 / 10);
}

// With the boundary taken as the points within tol of an edge: 0 there, else the crossing
// parity; queries near edge ends and a short way off long edges, where the sum-of-distances
// test would still say "on the edge".
TEST_F(RingLocatorTest, BoundaryWithinToleranceAnswersAsTheDistance)
{
    long boundaryCount = 0, widerCount = 0, total = 0;
    for (unsigned seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<P3> ring = ringFor(seed);
        RingPointLocator loc(inPlan(ring), gTolerance, RingPointLocator::Boundary::WithinTolerance);
        VertexNode* list = makeList(ring);
        std::mt19937 rng(seed + 2000);
        std::uniform_real_distribution<double> t(0, 1), side(-3e-3, 3e-3), u(-110, 110);
        size_t n = ring.size();
        std::vector<std::array<double, 3>> queries;
        for (size_t i = 0; i < n; ++i) {
            const P3& a = ring[i];
            const P3& b = ring[(i + 1) % n];
            double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len == 0) continue;
            double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
            for (double s : {t(rng), 0.5, t(rng) * 0.05, 1 - t(rng) * 0.05}) {
                double off = side(rng);
                queries.push_back({a.x + s * (b.x - a.x) + off * nx, a.y + s * (b.y - a.y) + off * ny, 0});
            }
            queries.push_back({u(rng), a.y, 0});
        }
        for (const auto& q : queries) {
            double d2 = 1e300;
            for (size_t i = 0; i < n; ++i) {
                const P3& a = ring[i];
                const P3& b = ring[(i + 1) % n];
                double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
                double s = l2 > 0 ? std::clamp(((q[0] - a.x) * dx + (q[1] - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
                double ex = a.x + s * dx - q[0], ey = a.y + s * dy - q[1];
                d2 = std::min(d2, ex * ex + ey * ey);
            }
            bool near = d2 <= gTolerance * gTolerance;
            int want = near ? 0 : pointInPolygon(q, list, 0);
            ASSERT_EQ(loc.locate(q), want) << q[0] << " " << q[1];
            boundaryCount += near;
            widerCount += !near && pointInPolygon(q, list, 1) == 2;
            ++total;
        }
        freeVertexList(list);
    }
    // Both kinds of point occur: within the tolerance, and off it where the old test says edge.
    EXPECT_GT(boundaryCount, total / 10);
    EXPECT_GT(widerCount, total / 20);
}

TEST_F(RingLocatorTest, DegenerateRings)
{
    // Empty, a point, a flat ring with every vertex on one ordinate.
    RingPointLocator none({}, gTolerance);
    GeomPoint p{0, 0, 0};
    EXPECT_EQ(none.locate(p), 0);
    RingPointLocator one({{{1, 1}}}, gTolerance);
    EXPECT_EQ(one.locate(p), 0);
    RingPointLocator flat({{{0, 0}}, {{10, 0}}, {{5, 0}}}, gTolerance);
    GeomPoint q{5, 1, 0}, r{3, 0, 0};
    EXPECT_EQ(flat.locate(q), 0);
    EXPECT_EQ(flat.locate(r), 0);
}

} // namespace
