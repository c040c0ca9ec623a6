/*
 * Checks the geometry types against values that can be worked out by hand: matrices, planes,
 * extents and vectors. The tests share no state, so each one can run alone, and expectNear is
 * their common way to compare points. Degenerate input has its own checks: a zero scale, a
 * zero-length vector and extents with no points.
 */
#include <gtest/gtest.h>

#include "ge/OdGe.h"

namespace {

// The tolerance is absolute and applies to each coordinate on its own; EXPECT rather than ASSERT
// lets several wrong coordinates show up in one run.
void expectNear(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Ge, ArbitraryAxisAlgorithm)
{
    // Normal (0,0,1): the world axes.
    OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(OdGeVector3d::kZAxis);
    EXPECT_TRUE(m.isEqualTo(OdGeMatrix3d()));
    // Normal along x: Ax = Wy x N = (0,0,-1)... as the algorithm gives (0,1,0) x (1,0,0) is not used:
    // |Nx| >= 1/64 so Ax = Wz x N = (0,1,0).
    OdGeVector3d ax = OdGeMatrix3d::arbitraryXAxis(OdGeVector3d(1, 0, 0));
    EXPECT_NEAR(ax.x, 0, 1e-12);
    EXPECT_NEAR(ax.y, 1, 1e-12);
    EXPECT_NEAR(ax.z, 0, 1e-12);
    // Normal close to z: Wy x N.
    OdGeVector3d n(0.01, 0, 1);
    OdGeVector3d ax2 = OdGeMatrix3d::arbitraryXAxis(n);
    OdGeVector3d expect = OdGeVector3d::kYAxis.crossProduct(n.normal()).normal();
    EXPECT_TRUE(ax2.isEqualTo(expect));
    // Round trip through the plane frame.
    OdGeVector3d nn(0.3, -0.5, 0.8);
    OdGePoint3d p(1, 2, 3);
    expectNear(OdGeMatrix3d::worldToPlane(nn) * (OdGeMatrix3d::planeToWorld(nn) * p), p);
    // Downward normal (0,0,-1): x axis becomes (-1,0,0).
    expectNear(OdGeMatrix3d::planeToWorld(OdGeVector3d(0, 0, -1)) * OdGePoint3d(1, 0, 0), OdGePoint3d(-1, 0, 0));
}

TEST(Ge, MatrixOperations)
{
    // A quarter turn about (1,0,0): the offset (1,0) of the point (2,0,0) becomes (0,1), which
    // gives (1,1,0).
    OdGeMatrix3d r = OdGeMatrix3d::rotation(OdaPI / 2, OdGeVector3d::kZAxis, OdGePoint3d(1, 0, 0));
    expectNear(r * OdGePoint3d(2, 0, 0), OdGePoint3d(1, 1, 0));
    // Scaling keeps its centre fixed: the offset 1 from (1,1,1) doubles to 2, so 2 becomes 3.
    OdGeMatrix3d s = OdGeMatrix3d::scaling(2, OdGePoint3d(1, 1, 1));
    expectNear(s * OdGePoint3d(2, 2, 2), OdGePoint3d(3, 3, 3));
    OdGeMatrix3d t = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
    // The rightmost factor acts first: scaling, then rotation, then translation.
    OdGeMatrix3d all = t * r * s;
    expectNear(all.inverse() * (all * OdGePoint3d(5, -4, 2)), OdGePoint3d(5, -4, 2));
    EXPECT_NEAR(s.det(), 8, 1e-12);
    EXPECT_TRUE(r.isUniScaledOrtho());
    EXPECT_TRUE(all.isUniScaledOrtho());
    OdGeMatrix3d ns;
    // Unequal factors keep the axes perpendicular but not equally long, which is enough to fail
    // the uniform test.
    ns.setToScaling(OdGeVector3d(1, 2, 1));
    EXPECT_FALSE(ns.isUniScaledOrtho());
    OdGeMatrix3d mir = OdGeMatrix3d::mirroring(OdGeVector3d::kXAxis);
    expectNear(mir * OdGePoint3d(3, 1, 0), OdGePoint3d(-3, 1, 0));
    EXPECT_LT(mir.det(), 0);
    // A singular matrix inverts to the identity instead of dividing by zero.
    OdGeMatrix3d zero = OdGeMatrix3d::scaling(0);
    EXPECT_TRUE(zero.isSingular());
    EXPECT_TRUE(zero.inverse().isEqualTo(OdGeMatrix3d()));
}

TEST(Ge, PlaneAndExtents)
{
    OdGePlane pl(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0));
    EXPECT_TRUE(pl.normal().isEqualTo(OdGeVector3d::kZAxis));
    // Neither the length nor the sign of the normal matters for coplanarity, only that the planes
    // coincide.
    OdGePlane pl2(OdGePoint3d(5, 5, 0), OdGeVector3d(0, 0, -2));
    EXPECT_TRUE(pl.isCoplanarTo(pl2));
    OdGePlane pl3(0, 0, 1, -2); // z = 2
    EXPECT_NEAR(pl3.signedDistanceTo(OdGePoint3d(0, 0, 5)), 3, 1e-12);
    EXPECT_FALSE(pl.isCoplanarTo(pl3));
    OdGePoint3d hit;
    ASSERT_TRUE(pl3.intersectWith(OdGePoint3d(1, 1, 0), OdGeVector3d(0, 0, 1), hit));
    expectNear(hit, OdGePoint3d(1, 1, 2));
    // A direction parallel to the plane never meets it, so the call returns false.
    EXPECT_FALSE(pl3.intersectWith(OdGePoint3d(1, 1, 0), OdGeVector3d(1, 0, 0), hit));
    OdGeExtents3d e;
    EXPECT_FALSE(e.isValidExtents());
    e.addPoint(OdGePoint3d(1, 2, 3)).addPoint(OdGePoint3d(-1, 5, 0));
    expectNear(e.minPoint(), OdGePoint3d(-1, 2, 0));
    expectNear(e.maxPoint(), OdGePoint3d(1, 5, 3));
    e.transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 1, 1)));
    expectNear(e.minPoint(), OdGePoint3d(0, 3, 1));
}

TEST(Ge, VectorAngles)
{
    EXPECT_NEAR(OdGeVector3d::kXAxis.angleTo(OdGeVector3d::kYAxis), OdaPI / 2, 1e-12);
    // With a reference vector the angle runs counterclockwise about it through the full circle, so
    // -y lies at 270 degrees from x, not 90.
    EXPECT_NEAR(OdGeVector3d::kXAxis.angleTo(OdGeVector3d(0, -1, 0), OdGeVector3d::kZAxis), 3 * OdaPI / 2, 1e-12);
    EXPECT_TRUE(OdGeVector3d(1, 1, 0).isParallelTo(OdGeVector3d(-2, -2, 0)));
    EXPECT_TRUE(OdGeVector3d(0, 0, 0).normal().isZeroLength());
}

} // namespace
