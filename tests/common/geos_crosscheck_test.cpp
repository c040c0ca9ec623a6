// Cross-check of point location, areas, intersections and triangulation against GEOS on
// generated simple polygons.
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "common/polygon.h"
#include "common/triangulate.h"
#include "geom_test_util.h"

namespace {

// Draws random simple polygons from fixed seeds, runs them through the geometry code and through
// GEOS, and compares the two answers. A case starts as a vector of points, from which both a GEOS
// geometry and a linked vertex list are made, so both sides see the same coordinates. The fixture
// holds one GEOS context per test, which every GEOS call needs; geometries must be destroyed
// before it is finished in TearDown. Counters at the end of some tests make sure that enough cases
// really were compared.
class GeosCrossCheck : public GeomTest {
protected:
    void SetUp() override
    {
        GeomTest::SetUp();
        ctx_ = GEOS_init_r();
    }
    void TearDown() override
    {
        GEOS_finish_r(ctx_);
        GeomTest::TearDown();
    }

    // GEOS wants a closed ring, so size + 1 points are written and the modulo repeats the first
    // one at the end. The points must not be empty. The ring takes over the coordinate sequence,
    // so the sequence is not destroyed here.
    GEOSGeometry* ring(const std::vector<P3>& p)
    {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx_, static_cast<unsigned>(p.size() + 1), 2);
        for (size_t i = 0; i <= p.size(); ++i)
            GEOSCoordSeq_setXY_r(ctx_, s, static_cast<unsigned>(i), p[i % p.size()].x, p[i % p.size()].y);
        return GEOSGeom_createLinearRing_r(ctx_, s);
    }
    // The polygon takes over the outer ring and the hole rings: destroying the result frees them
    // all, and destroying a ring separately would free it twice.
    GEOSGeometry* polygon(const std::vector<P3>& outer, const std::vector<std::vector<P3>>& holes = {})
    {
        std::vector<GEOSGeometry*> h;
        for (const auto& x : holes) h.push_back(ring(x));
        return GEOSGeom_createPolygon_r(ctx_, ring(outer), h.data(), static_cast<unsigned>(h.size()));
    }
    double area(const GEOSGeometry* g)
    {
        double a = 0;
        GEOSArea_r(ctx_, g, &a);
        return a;
    }
    bool contains(const GEOSGeometry* g, double x, double y)
    {
        GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(ctx_, x, y);
        // GEOS answers 2 when it fails, so only 1 counts as inside. A point exactly on the outline
        // is not contained.
        bool in = GEOSContains_r(ctx_, g, pt) == 1;
        GEOSGeom_destroy_r(ctx_, pt);
        return in;
    }

    GEOSContextHandle_t ctx_ = nullptr;
};

double boundaryDistance(const std::vector<P3>& ring, const double* p)
{
    double best = 1e300;
    for (size_t i = 0; i < ring.size(); ++i) {
        const P3& a = ring[i];
        const P3& b = ring[(i + 1) % ring.size()];
        double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        // The foot of the perpendicular is clamped to the edge, so beyond its ends the distance is
        // to the nearer vertex. An edge of no length is treated as its first point, which avoids
        // dividing by zero.
        double t = l2 > 0 ? std::clamp(((p[0] - a.x) * dx + (p[1] - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(a.x + t * dx - p[0], a.y + t * dy - p[1]));
    }
    return best;
}

// A star-shaped simple polygon around c, counter-clockwise.
std::vector<P3> starPolygon(std::mt19937& rng, int n, double cx, double cy, double r)
{
    std::uniform_real_distribution<double> u(0, 1);
    const double twoPi = 2 * std::acos(-1.0);
    std::vector<double> ang(std::max(n, 3));
    for (;;) { // no angular gap of half a turn: the centre stays inside, the ring simple
        for (double& a : ang) a = u(rng) * twoPi;
        std::sort(ang.begin(), ang.end());
        // Starts with the gap that wraps from the last angle round to the first. Angles 0.5, 2.0
        // and 4.0 give 0.5 + 6.283 - 4.0 = 2.783, above 2.5, so the whole set is drawn again.
        double gap = ang.front() + twoPi - ang.back();
        for (size_t i = 1; i < ang.size(); ++i) gap = std::max(gap, ang[i] - ang[i - 1]);
        if (gap < 2.5) break;
    }
    n = static_cast<int>(ang.size());
    std::vector<P3> p;
    for (int i = 0; i < n; ++i) {
        // Of two nearly equal directions the later is dropped, so the ring can have fewer than n
        // points. The comparison is with the angle just before, even if that one was dropped too.
        if (i > 0 && ang[i] - ang[i - 1] < 1e-3) continue;
        double rr = r * (0.3 + 0.7 * u(rng));
        p.push_back({cx + rr * std::cos(ang[i]), cy + rr * std::sin(ang[i]), 0});
    }
    return p;
}

TEST_F(GeosCrossCheck, AreaAndPointLocation)
{
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> u(-120, 120);
    int checkedPoints = 0;
    for (int k = 0; k < 300; ++k) {
        // Drawn one by one: a call's arguments are evaluated in an order each compiler picks
        // (g++ the last first, which the cases were made with).
        const double cy = u(rng) / 4, cx = u(rng) / 4;
        auto pts = starPolygon(rng, 5 + k % 60, cx, cy, 100);
        if (pts.size() < 3) continue;
        // Every second case runs clockwise. The expected values below must therefore hold for both
        // windings: the area by ears is compared unsigned, and the winding is 1 for clockwise and
        // 0 for counter-clockwise.
        if (k % 2) pts = std::vector<P3>(pts.rbegin(), pts.rend());
        GEOSGeometry* g = polygon(pts);
        VertexNode* l = makeList(pts);
        EXPECT_NEAR(computePolygonAreaByEars(l), area(g), 1e-7) << k;
        EXPECT_NEAR(std::fabs(signedPolygonArea(l)), std::fabs(shoelace(pts)), 1e-7);
        EXPECT_EQ(getPolygonWinding(l), shoelace(pts) < 0 ? 1 : 0) << k;
        for (int j = 0; j < 20; ++j) {
            double p[3] = {u(rng), u(rng), 0};
            bool in = contains(g, p[0], p[1]);
            EXPECT_EQ(pointInPolygon(p, l, 0), in ? 1 : 0) << k << " " << p[0] << "," << p[1];
            // The on-edge test accepts points up to sqrt(L t / 2) off an edge of length L.
            if (boundaryDistance(pts, p) < 1.0) continue;
            EXPECT_EQ(pointInPolygon(p, l, 2), in ? 1 : 0);
            if (j < 5) {
                EXPECT_EQ(isPointInsideByInsertion(p, l, 0), in ? 1 : 0) << k << " " << p[0] << "," << p[1];
            }
            ++checkedPoints;
        }
        freeVertexList(l);
        GEOSGeom_destroy_r(ctx_, g);
    }
    // At most 300 * 20 = 6000 points can be counted, so the test fails if about a sixth of them
    // were skipped.
    EXPECT_GT(checkedPoints, 5000);
}

TEST_F(GeosCrossCheck, IntersectionAreas)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-60, 60);
    int nonEmpty = 0;
    for (int k = 0; k < 300; ++k) {
        // One draw at a time, in the order g++ evaluated the arguments (see above).
        const double ay = u(rng), ax = u(rng);
        auto a = starPolygon(rng, 4 + k % 40, ax, ay, 80);
        const double by = u(rng), bx = u(rng);
        auto b = starPolygon(rng, 4 + (k * 7) % 40, bx, by, 80);
        if (a.size() < 3 || b.size() < 3) continue;
        // The two periods differ so that all four pairs of windings occur: k = 0 reverses neither,
        // 1 only the first, 2 only the second and 10 both.
        if (k % 3 == 1) a = std::vector<P3>(a.rbegin(), a.rend());
        if (k % 4 == 2) b = std::vector<P3>(b.rbegin(), b.rend());
        GEOSGeometry* ga = polygon(a);
        GEOSGeometry* gb = polygon(b);
        GEOSGeometry* gi = GEOSIntersection_r(ctx_, ga, gb);
        double expected = area(gi);
        VertexNode* la = makeList(a);
        VertexNode* lb = makeList(b);
        PolygonNode* r = intersectPolygons(&la, &lb);
        double got = 0;
        for (PolygonNode* p = r; p; p = p->next) {
            got += std::fabs(shoelace(points(p->head)));
            // Every piece lies within the common area: each of its vertices is on it.
            for (const P3& q : points(p->head)) {
                GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(ctx_, q.x, q.y);
                double d = 0;
                GEOSDistance_r(ctx_, pt, gi, &d);
                EXPECT_LT(d, 1e-6) << k;
                GEOSGeom_destroy_r(ctx_, pt);
            }
        }
        // The 1 keeps an absolute tolerance when the common area is tiny or zero; for large areas
        // the tolerance is relative.
        EXPECT_NEAR(got, expected, 1e-6 * (1 + expected)) << k;
        if (expected > 0) ++nonEmpty;
        // Where the common area is zero no piece may be returned, whatever number GEOS reports for
        // an empty or flat result; the factor 0 sees to that.
        EXPECT_EQ(countListNodes(r), GEOSGetNumGeometries_r(ctx_, gi) * (expected > 0 ? 1 : 0)) << k;
        freePolygonList(r);
        for (GEOSGeometry* g : {ga, gb, gi}) GEOSGeom_destroy_r(ctx_, g);
    }
    EXPECT_GT(nonEmpty, 100);
}

// Two jagged rings of thousands of vertices whose outlines cross thousands of times: the
// common area must come out whole (crossings closer together than the tolerance included).
TEST_F(GeosCrossCheck, IntersectionOfDenselyCrossingRings)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    auto jagged = [&](int n, double cx, double cy, double rot) {
        std::vector<P3> p;
        for (int i = 0; i < n; ++i) {
            // Each vertex stays in the first 0.8 of its own angular slot, so the angles rise
            // strictly and the ring is simple and counter-clockwise. With 4000 vertices a slot is
            // about 1.6 wide at radius 1000, while the radius jumps by up to 300: the edges run
            // almost radially, hence the many crossings.
            double a = rot + 2 * std::acos(-1.0) * (i + 0.8 * u(rng)) / n;
            double r = 1000 * (0.7 + 0.3 * u(rng));
            p.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
        }
        return p;
    };
    // Both rings draw from the same generator. The declarators are evaluated left to right, so the
    // first ring is complete before the second begins.
    auto a = jagged(4000, 0, 0, 0), b = jagged(4000, 300, 200, 0.01);
    GEOSGeometry* ga = polygon(a);
    GEOSGeometry* gb = polygon(b);
    GEOSGeometry* gi = GEOSIntersection_r(ctx_, ga, gb);
    VertexNode* la = makeList(a);
    VertexNode* lb = makeList(b);
    PolygonNode* r = intersectPolygons(&la, &lb);
    double got = 0;
    // The signed area is summed here, so a piece wound clockwise would lower the total and fail
    // the comparison.
    for (PolygonNode* p = r; p; p = p->next) got += shoelace(points(p->head));
    EXPECT_NEAR(got, area(gi), 1e-6 * area(gi));
    // Only slivers narrower than the tolerance may be missing.
    EXPECT_GT(countListNodes(r), GEOSGetNumGeometries_r(ctx_, gi) * 95 / 100);
    // Piece by piece: each of ours is one of GEOS's (box within the tolerance, area within the
    // tolerance times the perimeter); the pieces left out are narrower than twice the tolerance.
    struct Outline {
        double minx, miny, maxx, maxy, area, perimeter;
        const GEOSGeometry* g;
        bool used;
    };
    std::vector<Outline> theirs;
    for (int i = 0; i < GEOSGetNumGeometries_r(ctx_, gi); ++i) {
        // The pieces still belong to the GEOS intersection: they are not destroyed one by one, and
        // the intersection must outlive this vector.
        Outline o{0, 0, 0, 0, 0, 0, GEOSGetGeometryN_r(ctx_, gi, i), false};
        GEOSGeom_getXMin_r(ctx_, o.g, &o.minx);
        GEOSGeom_getXMax_r(ctx_, o.g, &o.maxx);
        GEOSGeom_getYMin_r(ctx_, o.g, &o.miny);
        GEOSGeom_getYMax_r(ctx_, o.g, &o.maxy);
        GEOSArea_r(ctx_, o.g, &o.area);
        GEOSLength_r(ctx_, o.g, &o.perimeter);
        theirs.push_back(o);
    }
    // The binary search below needs this order.
    std::sort(theirs.begin(), theirs.end(), [](const Outline& x, const Outline& y) { return x.minx < y.minx; });
    const double tol = gTolerance;
    int unmatched = 0;
    for (PolygonNode* p = r; p; p = p->next) {
        auto q = points(p->head);
        Outline o{q[0].x, q[0].y, q[0].x, q[0].y, std::fabs(shoelace(q)), 0, nullptr, false};
        for (const P3& v : q) {
            o.minx = std::min(o.minx, v.x);
            o.maxx = std::max(o.maxx, v.x);
            o.miny = std::min(o.miny, v.y);
            o.maxy = std::max(o.maxy, v.y);
        }
        // Only pieces whose left edge is within the tolerance are candidates: for 5.000 and a
        // tolerance of 0.001 the scan runs from 4.999 to 5.001.
        auto it = std::lower_bound(theirs.begin(), theirs.end(), o.minx - tol,
                                   [](const Outline& x, double v) { return x.minx < v; });
        bool found = false;
        // A matched piece is marked as used, so two of our pieces cannot both claim the same one,
        // and a duplicate in our result shows up as unmatched.
        for (; !found && it != theirs.end() && it->minx <= o.minx + tol; ++it)
            if (!it->used && std::fabs(o.maxx - it->maxx) <= tol && std::fabs(o.miny - it->miny) <= tol &&
                std::fabs(o.maxy - it->maxy) <= tol && std::fabs(o.area - it->area) <= tol * it->perimeter)
                found = it->used = true;
        if (!found) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0);
    for (const Outline& o : theirs) {
        if (o.used) continue;
        // GEOS returns a line from the centre of the largest inscribed circle to the outline, so
        // its length is the radius. A radius within the tolerance means a piece no wider than
        // twice that.
        GEOSGeometry* radius = GEOSMaximumInscribedCircle_r(ctx_, o.g, tol / 100);
        double length = 0;
        GEOSLength_r(ctx_, radius, &length);
        GEOSGeom_destroy_r(ctx_, radius);
        EXPECT_LE(length, tol) << "left out: the piece at " << o.minx << " " << o.miny << ", area " << o.area;
    }
    freePolygonList(r);
    for (GEOSGeometry* g : {ga, gb, gi}) GEOSGeom_destroy_r(ctx_, g);
}

TEST_F(GeosCrossCheck, TriangulationWithHolesCoversThePolygonExactly)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    Matrix4x4 I;
    setIdentityMatrix(&I);
    for (int k = 0; k < 200; ++k) {
        auto outer = starPolygon(rng, 8 + k % 80, 0, 0, 100);
        // Holes: small stars on a ring of radius 15, clockwise as drawn by hand.
        std::vector<std::vector<P3>> holes;
        int nh = k % 4;
        for (int h = 0; h < nh; ++h) {
            // The hole centres are spread evenly round the circle. Three of them are about 26
            // apart and each hole reaches at most 6, so holes never touch one another.
            double a = 2 * std::acos(-1.0) * h / std::max(nh, 1);
            auto hole = starPolygon(rng, 3 + k % 9, 15 * std::cos(a), 15 * std::sin(a), 6);
            if (hole.size() < 3) continue;
            // Every second hole is reversed, so the bridging gets holes of both windings.
            if (h % 2) hole = std::vector<P3>(hole.rbegin(), hole.rend());
            holes.push_back(hole);
        }
        GEOSGeometry* g = polygon(outer, holes);
        PolygonNode* rings = newPolygonNode(makeList(outer));
        PolygonNode* last = rings;
        // Assigns from right to left: the new node is linked behind the last one and then becomes
        // the last. The outer ring stays first, with the holes after it.
        for (const auto& h : holes) last = last->next = newPolygonNode(makeList(h));
        // Starts at a value that fails the check, so a count that is never written is noticed.
        int unbridged = -1;
        PolygonNode* refs = bridgeHolesIntoContour(rings, &unbridged);
        ASSERT_EQ(unbridged, 0) << k;
        int lastOrder = 0;
        VertexNode* contour = numberBridgedContour(refs, rings, &lastOrder);
        freePolygonNodes(refs);
        PolygonNode* faces = triangulateVertexListToFaceList(contour, lastOrder, &I);
        double sum = 0;
        int n = 0;
        for (PolygonNode* f = faces; f; f = f->next, ++n) {
            auto c = points(f->head);
            ASSERT_EQ(c.size(), 4u);
            double a = shoelace({c[0], c[1], c[2]});
            // Faces must come out counter-clockwise; the small negative margin lets flat triangles
            // through.
            EXPECT_GT(a, -1e-9) << k;
            sum += a;
            double cx = (c[0].x + c[1].x + c[2].x) / 3, cy = (c[0].y + c[1].y + c[2].y) / 3;
            // The centroid of a nearly flat triangle can fall on the outline through rounding, so
            // only triangles with some area are checked. Centroids inside and areas adding up to
            // the polygon's together show that the faces cover it.
            if (a > 1e-6) {
                EXPECT_TRUE(contains(g, cx, cy)) << k << " " << cx << "," << cy;
            }
        }
        EXPECT_NEAR(sum, area(g), 1e-6 * area(g)) << k;
        // A simple contour of m vertices is cut into m - 2 triangles. Numbered from 0 its last
        // vertex is m - 1, so the count is one less than the last number.
        EXPECT_EQ(n, lastOrder - 1);
        freePolygonList(faces);
        freePolygonList(rings);
        GEOSGeom_destroy_r(ctx_, g);
    }
}

} // namespace
