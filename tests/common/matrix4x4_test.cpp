/*
 * Pins down the conventions of the 4x4 matrix functions with small cases whose results can be
 * worked out by hand. Points are multiplied as columns, so the translation sits in the fourth
 * column and the right factor of a product acts first. The tests build a frame, then either read
 * its cells or send a point through it, and check that zero scales, zero axes and points in line
 * in plan are refused.
 */
#include <cmath>
#include <random>

#include "common/matrix4x4.h"
#include "geom_test_util.h"

namespace {
const double kPi = std::acos(-1.0);

class Matrices : public GeomTest {};

void expectIdentity(const Matrix4x4& m, double eps = 1e-12)
{
    // A failure prints row and column as two digits: 12 means row 1, column 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], r == c ? 1.0 : 0.0, eps) << r << c;
}

TEST_F(Matrices, ProductAppliesTheRightFactorFirst)
{
    Matrix4x4 T, R, TR, RT;
    double v[3] = {1, 0, 0};
    setTranslationMatrix(&T, v);
    setRotationZMatrix(&R, kPi / 2);
    // TR turns (1, 0, 0) to (0, 1, 0) and then shifts it to (1, 1, 0). RT shifts it to (2, 0, 0)
    // first and turns that to (0, 2, 0).
    multiplyMatrix4(&T, &R, &TR);
    multiplyMatrix4(&R, &T, &RT);
    double p[3] = {1, 0, 0}, o[3];
    transformPoint(&TR, p, o);
    expectPoint(o, 1, 1, 0, 1e-12);
    transformPoint(&RT, p, o);
    expectPoint(o, 0, 2, 0, 1e-12);
    // Directions ignore the translation.
    transformByMatrix(&TR, p, 0, o);
    expectPoint(o, 0, 1, 0, 1e-12);
    double s[3] = {2, 3, 4}, q[3] = {1, 1, 1};
    scalePoint(q, s, o);
    expectPoint(o, 2, 3, 4);
}

TEST_F(Matrices, InverseOfRandomFramesAndRefusalOfSingular)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int k = 0; k < 50; ++k) {
        double o[3] = {u(rng), u(rng), u(rng)}, x[3] = {u(rng), u(rng), u(rng)};
        // An axis orthogonal to x.
        double t[3] = {u(rng), u(rng), u(rng)};
        // The cross product of x and t. Neither axis has unit length here, and the inverse is
        // checked from both sides.
        double y[3] = {x[1] * t[2] - x[2] * t[1], x[2] * t[0] - x[0] * t[2], x[0] * t[1] - x[1] * t[0]};
        Matrix4x4 M, I, P;
        ASSERT_TRUE(setAxesMatrix(o, x, y, &M));
        ASSERT_TRUE(invertMatrix4(&M, &I));
        multiplyMatrix4(&M, &I, &P);
        expectIdentity(P, 1e-9);
        multiplyMatrix4(&I, &M, &P);
        expectIdentity(P, 1e-9);
    }
    Matrix4x4 S, out;
    // One zero factor makes the determinant zero, so there is no inverse.
    double f[3] = {2, 0, 1};
    setScaleMatrix(&S, f);
    EXPECT_FALSE(invertMatrix4(&S, &out));
    double g[3] = {2, 4, 0.5};
    setScaleMatrix(&S, g);
    ASSERT_TRUE(invertMatrix4(&S, &out));
    EXPECT_DOUBLE_EQ(out.m[1][1], 0.25);
}

TEST_F(Matrices, AxesMatrixSubtractsTheOriginAfterRotating)
{
    double o[3] = {1, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    Matrix4x4 M;
    ASSERT_TRUE(setAxesMatrix(o, x, y, &M));
    // The rows are x, y and their cross product (1, 0, 0). The last column is -o as given, not -o
    // turned into the new axes, which would be (0, 0, -1). The origin therefore lands on (0, 0, 1)
    // - (1, 0, 0) = (-1, 0, 1), not on zero.
    const double expected[4][4] = {{0, 1, 0, -1}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(M.m[r][c], expected[r][c]);
    double out[3];
    transformPoint(&M, o, out);
    expectPoint(out, -1, 0, 1);
    double zero[3] = {0, 0, 0};
    EXPECT_FALSE(setAxesMatrix(o, zero, y, &M));
    EXPECT_FALSE(setAxesMatrix(o, x, zero, &M));
}

TEST_F(Matrices, VerticalPlaneFrames)
{
    double a, b, c, d;
    Matrix4x4 M, I;
    // In plan the three points lie on one line, so they span no plane.
    double p1[3] = {0, 0, 0}, p2[3] = {1, 1, 0}, p3[3] = {2, 2, 0};
    EXPECT_FALSE(getVerticalPlaneMatrices(p1, p2, p3, &a, &b, &c, &d, &M, &I));
    double q1[3] = {0, 0, 0}, q2[3] = {0, 0, 3}, q3[3] = {4, 0, 3};
    ASSERT_TRUE(getVerticalPlaneMatrices(q1, q2, q3, &a, &b, &c, &d, &M, &I));
    // Only the size of b is checked, so the normal may point either way.
    EXPECT_NEAR(std::fabs(b), 1.0, 1e-12); // the plane y = 0
    double w[3] = {4, 0, 3}, l[3], back[3];
    transformPoint(&M, w, l);
    expectPoint(l, 4, 3, 0, 1e-12); // local x along world x, local y = world z
    transformPoint(&I, l, back);
    expectPoint(back, 4, 0, 3, 1e-12);
    // p3 straight above p1: the direction is taken from p2, and p2 is the origin.
    double r1[3] = {0, 0, 0}, r2[3] = {-2, 0, 0}, r3[3] = {0, 0, 5};
    ASSERT_TRUE(getVerticalPlaneMatrices(r1, r2, r3, &a, &b, &c, &d, &M, &I));
    EXPECT_NEAR(M.m[0][0], 1.0, 1e-12);
    // With its origin at x = -2, the frame has to add 2 to bring that point to local 0.
    EXPECT_NEAR(M.m[0][3], 2.0, 1e-12);
}

TEST_F(Matrices, PolygonAndSlopeFrames)
{
    VertexNode* poly = makeList({{1, 1, 0}, {1, 1, 0}, {3, 1, 0}});
    Matrix4x4 F;
    // The normal is passed pointing down. Unlike setAxesMatrix, this frame holds the origin with a
    // plus sign.
    setPolygonCoordSystem(poly, &F, 0, 0, -1);
    EXPECT_DOUBLE_EQ(F.m[2][2], 1.0); // normal turned upwards
    EXPECT_DOUBLE_EQ(F.m[0][0], 1.0); // degenerate first edge: x = (1, 0, 0)
    EXPECT_DOUBLE_EQ(F.m[0][3], 1.0); // origin at the first vertex
    freeVertexList(poly);

    VertexNode* pitch = makeList({{10, 5, 3}, {0, 5, 3}, {0, 0, 0}, {10, 0, 0}});
    // The plane through the pitch: normal (0, -3, 5) up to scale.
    double n = std::sqrt(34.0);
    double s[3], e[3], up[3];
    // The normal is again given downwards. The lowest edge is the third one, from (0, 0, 0) to
    // (10, 0, 0).
    setFaceCoordSystemFromLowestEdge(pitch, &F, 0, 3 / n, -5 / n, 0, s, e, up, nullptr);
    expectPoint(s, 0, 0, 0);
    expectPoint(e, 10, 0, 0);
    EXPECT_NEAR(F.m[0][0], 1.0, 1e-12);
    // The length matches the 10 of the lowest edge, not the sqrt(34) of the sloping side.
    EXPECT_NEAR(std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]), 10.0, 1e-9);
    EXPECT_NEAR(up[1] * 3 - up[2] * 5, 0.0, 1e-9); // in the pitch's plane
    EXPECT_GT(up[2], 0.0);                         // up the slope
    double shift = 2.5;
    setFaceCoordSystemFromLowestEdge(pitch, &F, 0, 3 / n, -5 / n, 0, s, e, up, &shift);
    // The shift enters the x translation with its sign reversed.
    EXPECT_NEAR(F.m[0][3], -2.5, 1e-12);
    freeVertexList(pitch);
}

} // namespace
