/*
 * Checks the geometric primitives against values worked out by hand: tolerance, angles,
 * collinearity, segments, intersections, arcs, areas, planes and entity frames. Many functions
 * return a success flag and write their result through reference arguments, so the tests check the
 * flag first and the points after it. The segment joining functions may also swap the points
 * passed to them, which is why fresh points are declared for new cases. The tolerance is global
 * state that setGeometricTolerance changes.
 */
#include <cmath>

#include "common/geom.h"
#include "geom_test_util.h"

namespace {
const double kPi = std::acos(-1.0);

class Primitives : public GeomTest {};

TEST_F(Primitives, ToleranceFollowsUnitFactorAndFallsBack)
{
    // The tolerance is a thousandth of the unit factor: 10 x 0.001 = 0.01, whose square is 0.0001.
    EXPECT_DOUBLE_EQ(setGeometricTolerance(10.0), 0.01);
    EXPECT_DOUBLE_EQ(gGeTol[0], 0.01);
    EXPECT_DOUBLE_EQ(gGeTolSquared[1], 0.0001);
    // Zero, NaN and negative factors give the fixed 0.0001, as a tolerance of zero or less would
    // make near points never match.
    EXPECT_DOUBLE_EQ(setGeometricTolerance(0.0), 0.0001);
    EXPECT_DOUBLE_EQ(setGeometricTolerance(std::nan("")), 0.0001);
    EXPECT_DOUBLE_EQ(setGeometricTolerance(-3.0), 0.0001);
}

TEST_F(Primitives, CoincidenceIsPerCoordinateWithinTolerance)
{
    struct Case {
        P3 a, b;
        int withZ, expected;
    };
    // A difference of exactly 0.001 still counts as coincident. The pair 0.0009 apart in both x
    // and y is about 0.00127 apart by distance, yet matches. With withZ at 0 a height difference
    // of 5 is ignored.
    const Case cases[] = {
        {{0, 0, 0}, {0.001, 0, 0}, 1, 1}, {{0, 0, 0}, {0.0011, 0, 0}, 1, 0},      {{0, 0, 0}, {0, 0, 5}, 0, 1},
        {{0, 0, 0}, {0, 0, 5}, 1, 0},     {{0, 0, 0}, {0.0009, 0.0009, 0}, 1, 1}, // per coordinate, not by distance
        {{3, 4, 5}, {3, 4, 5}, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arePointsCoincident({c.a.x, c.a.y, c.a.z}, {c.b.x, c.b.y, c.b.z}, c.withZ), c.expected) << c.b.x << "," << c.b.y << "," << c.b.z;
    }
}

TEST_F(Primitives, CcwSweepAndDirectionAngles)
{
    // The raw difference is -pi, and a full turn is added to make the sweep counter-clockwise.
    EXPECT_NEAR(getCcwSweep(3 * kPi / 2, kPi / 2), kPi, 1e-12);
    // A tiny sweep collapses to exactly zero, but the next case shows that a full turn is kept as
    // 2 pi and not reduced to zero.
    EXPECT_EQ(getCcwSweep(kPi / 2, kPi / 2 + 1e-8), 0.0);
    EXPECT_NEAR(getCcwSweep(0, 2 * kPi), 2 * kPi, 1e-12);
    EXPECT_NEAR(getCcwSweep(-kPi / 2, kPi / 2), kPi, 1e-12);
    GeomPoint o{0, 0, 0}, e{1, 0, 0}, n{0, 1, 0};
    EXPECT_NEAR(getAngleBetweenDirections(o, e, o, n), kPi / 2, 1e-12);
    // The angle is directed from the first direction to the second, so swapping them gives 2 pi -
    // pi / 2.
    EXPECT_NEAR(getAngleBetweenDirections(o, n, o, e), 3 * kPi / 2, 1e-12);
    // Takes dy before dx, like atan2, but brings the -pi / 2 that atan2 would give into the range
    // from 0 up.
    double dy = -1, dx = 0;
    EXPECT_NEAR(getAngleFromDeltas(dy, dx), 3 * kPi / 2, 1e-12);
    GeomPoint t{0, -5, 0};
    // Here the result stays signed: a target below gives -pi / 2, not 3 pi / 2.
    EXPECT_NEAR(getPerpendicularAngleToward(o, 0.0, t), -kPi / 2, 1e-12);
    GeomPoint t2{0, 5, 0};
    EXPECT_NEAR(getPerpendicularAngleToward(o, 0.0, t2), kPi / 2, 1e-12);
    double a1 = 0.0, a2 = 2 * kPi;
    EXPECT_TRUE(areAnglesEqual(a1, a2));
}

TEST_F(Primitives, CollinearityIsAnAreaTest)
{
    // c is only 0.0005 off the line, but the cross product multiplies that by the length 1000. A
    // tolerance given here must therefore grow with the segment lengths.
    GeomPoint a{0, 0, 0}, b{1000, 0, 0}, c{2000, 0.0005, 0};
    EXPECT_FALSE(arePointsCollinear(a, b, c, 0.001)); // cross component 0.5
    EXPECT_TRUE(arePointsCollinear(a, b, c, 1.0));
    EXPECT_FALSE(arePointsCollinear2d(a, b, c, 0.001));
    EXPECT_TRUE(arePointsCollinearByValue({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 1e-9));
    GeomPoint d{3000, 0, 0};
    GeomPoint c0{2000, 0, 0};
    EXPECT_TRUE(areFourPointsCollinear(a, b, c0, d, 1e-9));
    EXPECT_FALSE(areFourPointsCollinear(a, b, c, d, 1e-3));
    GeomPoint q1{0, 1, 0}, q2{10, 1, 0};
    EXPECT_TRUE(areSegmentsParallel(a, b, q1, q2));
    EXPECT_FALSE(areSegmentsParallel(a, b, a, q1));
}

TEST_F(Primitives, SegmentContinuations)
{
    GeomPoint a{0, 0, 0}, b{5, 0, 0};
    GeomPoint c{8, 0, 0}, d{5, 0, 0};
    EXPECT_TRUE(isCollinearContinuation(a, b, c, d, 1e-6, 0));
    expectPoint(c, 5, 0, 0); // swapped: c is the shared point
    expectPoint(d, 8, 0, 0);
    // The shared point is (5, 0), and c2 at x = 2 lies back between a and b. The last argument 1
    // refuses such a fold, while 0 accepts it.
    GeomPoint c2{2, 0, 0}, d2{5, 0, 0}; // folds back over a-b
    EXPECT_FALSE(isCollinearContinuation(a, b, c2, d2, 1e-6, 1));
    EXPECT_TRUE(isCollinearContinuation(a, b, c2, d2, 1e-6, 0));
    // The gap from b to the nearer end is 6 - 5 = 1, within 1.5, and that end is moved into c3. In
    // the next case the gap is 7 - 5 = 2 and the join is refused.
    GeomPoint c3{9, 0, 0}, d3{6, 0, 0};
    EXPECT_TRUE(isCollinearWithinGap(a, b, c3, d3, 1e-6, 1.5));
    expectPoint(c3, 6, 0, 0);
    GeomPoint c4{9, 0, 0}, d4{7, 0, 0};
    EXPECT_FALSE(isCollinearWithinGap(a, b, c4, d4, 1e-6, 1.5));
    // The segments share (5, 0) but meet at a right angle, so a common end alone is not enough.
    GeomPoint e{5, 1, 0};
    GeomPoint f{5, 0, 0};
    EXPECT_FALSE(areSegmentsJoinedCollinear(a, b, f, e, 1e-6));
}

TEST_F(Primitives, OnSegmentFamily)
{
    GeomPoint a{0, 0, 0}, b{10, 0, 0}, mid{5, 0, 0}, off{5, 0.5, 0};
    // isPointOnSegment accepts an end point, while the Inside and Within forms reject it.
    EXPECT_TRUE(isPointOnSegment(a, a, b));
    EXPECT_FALSE(isPointInsideSegment(a, a, b));
    EXPECT_FALSE(isPointWithinSegment(b, a, b));
    EXPECT_TRUE(isPointInsideSegment(mid, a, b));
    EXPECT_FALSE(isPointOnSegment(off, a, b));
    // off lies 0.5 from the segment and passes with 0.1, so the last argument is not a limit on
    // perpendicular distance.
    EXPECT_TRUE(isPointOnSegment2d(off, a, b, 0.1));
    EXPECT_TRUE(isPointOnSegmentAwayFromEnds(mid, a, b, 4.9));
    // mid is exactly 5 from both ends, so the required clearance must be exceeded, not just met.
    EXPECT_FALSE(isPointOnSegmentAwayFromEnds(mid, a, b, 5.0));
    GeomPoint p{3, 7, 2}, foot;
    foot = projectPointOnLine2d(p, a, b);
    // The projection is made in plan, and the foot keeps the z of the projected point, not that of
    // the line.
    expectPoint(foot, 3, 0, 2);
}

TEST_F(Primitives, LineIntersections)
{
    GeomPoint a1{0, 0, 0}, a2{1, 0, 0}, b1{2, -1, 0}, b2{2, 1, 0}, x;
    // The lines cross at x = 2, beyond a2 at x = 1. The last argument 1 demands a crossing within
    // the segments; 0 extends them.
    EXPECT_FALSE(intersectLines2d(a1, a2, b1, b2, x, gGeTol, 1)); // only when extended
    ASSERT_TRUE(intersectLines2d(a1, a2, b1, b2, x, gGeTol, 0));
    expectPoint(x, 2, 0, 0);
    GeomPoint c1{0, 1, 5}, c2{1, 1, 5};
    EXPECT_FALSE(intersectLines2d(a1, a2, c1, c2, x, gGeTol, 0)); // parallel
    // The lines cross in plan only, at heights 0 and 3, and the result takes its z from the first
    // line.
    GeomPoint d1{0.5, -1, 3}, d2{0.5, 1, 3};
    ASSERT_TRUE(intersectLines2d(a1, a2, d1, d2, x, gGeTol, 1));
    expectPoint(x, 0.5, 0, 0);
}

TEST_F(Primitives, LineCircleIntersections)
{
    // Both results take the z of the circle's centre, 2, although the line lies at 0. The point
    // farther along the line's direction comes first, which the vertical and diagonal cases
    // confirm.
    GeomPoint a{0, 0, 0}, b{10, 0, 0}, c{5, 0, 2}, o1, o2;
    ASSERT_TRUE(intersectLineCircle2d(a, b, c, 5, o1, o2));
    expectPoint(o1, 10, 0, 2);
    expectPoint(o2, 0, 0, 2);
    GeomPoint v1{3, -9, 0}, v2{3, 9, 0}; // vertical x = 3
    ASSERT_TRUE(intersectLineCircle2d(v1, v2, c, 5, o1, o2));
    // The half chord is sqrt(5 * 5 - 2 * 2), as the line passes 2 from the centre.
    expectPoint(o1, 3, std::sqrt(21.0), 2);
    expectPoint(o2, 3, -std::sqrt(21.0), 2);
    GeomPoint s1{0, 0, 0}, s2{10, 10, 0}, cc{0, 0, 0};
    ASSERT_TRUE(intersectLineCircle2d(s1, s2, cc, std::sqrt(2.0), o1, o2));
    expectPoint(o1, 1, 1, 0);
    expectPoint(o2, -1, -1, 0);
    // A tangent line counts as a hit and returns the same point twice.
    GeomPoint t1{0, 5, 0}, t2{10, 5, 0}; // tangent
    ASSERT_TRUE(intersectLineCircle2d(t1, t2, c, 5, o1, o2));
    expectPoint(o1, 5, 5, 2);
    expectPoint(o2, 5, 5, 2);
    GeomPoint m1{0, 6, 0}, m2{10, 6, 0};
    EXPECT_FALSE(intersectLineCircle2d(m1, m2, c, 5, o1, o2));
    // Two equal points give no direction, so the call fails even though the circle passes through
    // that point.
    EXPECT_FALSE(intersectLineCircle2d(a, a, c, 5, o1, o2));
}

TEST_F(Primitives, ArcHelpers)
{
    ArcRecord arc{{0, 0, 0}, 10, 0, kPi / 2};
    GeomPoint s, e;
    getArcEndPoints(arc, s, e);
    expectPoint(s, 10, 0, 0);
    expectPoint(e, 0, 10, 0, 1e-9);
    // The last argument 1 also checks the distance from the centre; 0 checks the angle alone. So
    // inner, at 45 degrees but only 1.41 from the centre, passes with 0 and fails with 1.
    GeomPoint in{7.0710678, 7.0710678, 0}, outside{-7, -7, 0}, inner{1, 1, 0};
    EXPECT_TRUE(isPointOnArc(in, arc, 1));
    EXPECT_FALSE(isPointOnArc(outside, arc, 0));
    EXPECT_TRUE(isPointOnArc(inner, arc, 0));
    EXPECT_FALSE(isPointOnArc(inner, arc, 1));

    // Joins a1.start -> a2.end (sweep 4) and a2.start -> a1.end (sweep 2pi - 2, tried first).
    ArcRecord a1{{0, 0, 0}, 10, 0, 1}, a2{{0, 0, 0}, 10, 3, 4}, out;
    // The return value tells which join was made and is not a success flag. Angle 5 lies in the
    // sweep from 3 round to 1, giving 1; angle 2 lies outside it, so the join from 0 to 4 is
    // taken, giving 0.
    GeomPoint p5{10 * std::cos(5.0), 10 * std::sin(5.0), 0};
    EXPECT_EQ(joinArcsThroughPoint(p5, a1, a2, out), 1);
    EXPECT_DOUBLE_EQ(out.startAngle, 3);
    EXPECT_DOUBLE_EQ(out.endAngle, 1);
    GeomPoint p2a{10 * std::cos(2.0), 10 * std::sin(2.0), 0};
    EXPECT_EQ(joinArcsThroughPoint(p2a, a1, a2, out), 0);
    EXPECT_DOUBLE_EQ(out.startAngle, 0);
    EXPECT_DOUBLE_EQ(out.endAngle, 4);

    GeomPoint c, p1{0, 0, 0}, p2{2, 0, 0};
    ASSERT_TRUE(getArcCenterFromChordAndRise(p1, p2, 1.0, c));
    expectPoint(c, 1, 0, 0, 1e-12);
    // The centre lies 1.25 - 0.5 = 0.75 below the chord, so the arc rises to the left of p1 to p2.
    // A zero rise would divide by zero in this formula.
    ASSERT_TRUE(getArcCenterFromChordAndRise(p1, p2, 0.5, c));
    EXPECT_NEAR(c[1], -0.75, 1e-12); // r = (1 + 0.25) / (2 * 0.5)
    EXPECT_FALSE(getArcCenterFromChordAndRise(p1, p2, 0.0, c));
    EXPECT_FALSE(getArcCenterFromChordAndRise(p1, p1, 1.0, c));
}

TEST_F(Primitives, QuadrilateralAreaPlanesAndExtremes)
{
    GeomPoint a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    EXPECT_NEAR(getQuadrilateralArea(a, b, c, d), 1.0, 1e-12);
    // Reversing the corners gives the same positive area, so orientation does not matter.
    EXPECT_NEAR(getQuadrilateralArea(d, c, b, a), 1.0, 1e-12);
    EXPECT_NEAR(getQuadrilateralArea(a, b, b, d), 0.5, 1e-12); // repeated corner: a triangle
    GeomPoint r0{0, 0, 0}, r1{4, 0, 0}, r2{4, 3, 0}, r3{0, 3, 0};
    EXPECT_NEAR(getQuadrilateralArea(r0, r1, r2, r3), 12.0, 1e-9);

    double pa, pb, pc, pd;
    GeomPoint z0{0, 0, 5}, z1{1, 0, 5}, z2{0, 1, 5};
    ASSERT_TRUE(getPlaneThroughPoints(z0, z1, z2, pa, pb, pc, pd));
    // The plane is pa x + pb y + pc z + pd = 0, so z = 5 gives pc = 1 and pd = -5. Three points in
    // a row, as with l2, define no plane.
    EXPECT_NEAR(pc, 1.0, 1e-12);
    EXPECT_NEAR(pd, -5.0, 1e-12);
    GeomPoint l2{2, 0, 5};
    EXPECT_FALSE(getPlaneThroughPoints(z0, z1, l2, pa, pb, pc, pd));

    // The farthest pair is q2 and q3, sqrt(72) or about 8.49 apart, against 7.07 from q0 to q2.
    GeomPoint q0{0, 0, 0}, q1{1, 0, 0}, q2{5, 5, 0}, q3{-1, -1, 0};
    const std::array<GeomPoint, 2> f = findFarthestPairOfFour(q0, q1, q2, q3);
    expectPoint(f[0], 5, 5, 0);
    expectPoint(f[1], -1, -1, 0);
}

TEST_F(Primitives, PointHelpers)
{
    // v is an offset, not a position: (1, 0) turns to (0, 1) and is added to base in plan, giving
    // (1, 2). The z is the offset's own 3, without the 7 of base.
    GeomPoint base{1, 1, 7}, v{1, 0, 3}, out;
    out = rotateOffsetAboutPoint(base, kPi / 2, v);
    expectPoint(out, 1, 2, 3);
    double p[3] = {0, 0, 0}, q[3] = {10, 0, 0};
    // Seen along p to q, the point on the right comes first and the left one second; both keep the
    // z of base.
    const std::array<GeomPoint, 2> two = offsetPointBothSides(p, q, base, 2);
    expectPoint(two[0], 1, -1, 7);
    expectPoint(two[1], 1, 3, 7);
    GeomPoint at{1, 3, 7};
    EXPECT_TRUE(isPointAtPolar(base, 2, kPi / 2, at));
    GeomPoint f = getFartherPoint(p, q, base);
    expectPoint(f, 10, 0, 0);
    f = getNearerPoint(p, q, q); // a tie takes the second
    expectPoint(f, 10, 0, 0);
    // The angle is in degrees: 10 / cos(60) = 20.
    EXPECT_NEAR(getSlopeLength(10, 60), 20, 1e-9);
    EXPECT_TRUE(isNearlyEqual(1.0, 1.0005, 0.001));
    EXPECT_FALSE(isNearlyEqual(1.0, 1.0011, 0.001));
}

TEST_F(Primitives, EntityFrameRoundTrip)
{
    // The normals need not have unit length. They include one tilted slightly off the z axis,
    // where the arbitrary axis rule of DXF builds the x axis from world Y instead of world Z.
    const double normals[][3] = {{0, 0, 1}, {0, 0, -1}, {1, 2, 3}, {0.001, 0.001, 1}, {1, 0, 0}};
    for (const auto& n : normals) {
        GeomPoint p{3, -4, 5}, e, w;
        e = wcsToEcs(n, p);
        w = ecsToWcs(n, e);
        expectPoint(w, 3, -4, 5, 1e-12);
    }
    // A round trip would pass with any consistent frame, so this case fixes the axes themselves:
    // for a downward normal x is world Y cross normal = (-1, 0, 0) and y stays (0, 1, 0).
    GeomPoint down{0, 0, -1}, p{3, 4, 5}, e;
    e = wcsToEcs(down, p);
    expectPoint(e, -3, 4, -5, 1e-12);
}

} // namespace
