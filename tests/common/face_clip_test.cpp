// Cutting four-corner faces: random planar faces (convex, concave with the reflex corner in any
// slot, triangles with the repeated corner in any slot) checked against a clip of the polygon
// computed here (area and side of every corner, the code of every edge), and the cases of
// splitting and clipping by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/face_clip.h"
#include "common/geom.h"

namespace {

using Poly = std::vector<OdGePoint3d>;

// Area of a planar polygon, any orientation, degenerate edges allowed.
double area(const Poly& p)
{
    OdGeVector3d s(0, 0, 0);
    for (size_t i = 0; i < p.size(); ++i) s += p[i].asVector().crossProduct(p[(i + 1) % p.size()].asVector());
    return s.length() / 2;
}

double area(const FourCornerFace& f) { return area(Poly(f.corners.begin(), f.corners.end())); }

// The oracle: the polygon clipped to coordinate[axis] >= level (keepAbove) or < level.
Poly clipPolygon(const Poly& p, int axis, double level, bool keepAbove)
{
    auto in = [&](const OdGePoint3d& q) { return keepAbove ? q[axis] >= level : q[axis] < level; };
    Poly out;
    for (size_t i = 0; i < p.size(); ++i) {
        const OdGePoint3d& a = p[i];
        const OdGePoint3d& b = p[(i + 1) % p.size()];
        if (in(a)) out.push_back(a);
        if (in(a) != in(b)) out.push_back(a + (b - a) * ((level - a[axis]) / (b[axis] - a[axis])));
    }
    return out;
}

double distanceToSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    const OdGeVector3d d = b - a;
    const double l2 = d.lengthSqrd();
    const double t = l2 > 0 ? std::clamp((p - a).dotProduct(d) / l2, 0.0, 1.0) : 0.0;
    return p.distanceTo(a + d * t);
}

struct RandomFace {
    FourCornerFace face;
    Poly polygon; // the distinct corners in order
};

// Corners 1..4 carry the codes 11..14, so that every kept piece of an edge can be traced back.
RandomFace randomFace(std::mt19937_64& rng, int kind)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> slot(0, 3);
    Poly flat;
    if (kind == 0) { // convex: four angles in order on an ellipse
        std::vector<double> a(4);
        for (double& x : a) x = (u(rng) + 1) * gPi;
        std::sort(a.begin(), a.end());
        for (double x : a) flat.push_back({80 * std::cos(x), 50 * std::sin(x), 0});
    } else if (kind == 1) { // concave: a triangle with a point inside it between two corners
        const OdGePoint3d t0(-90, -60, 0), t1(90, -50, 0), t2(10, 80, 0);
        const double w0 = 0.2 + 0.3 * (u(rng) + 1) / 2, w1 = 0.2 + 0.3 * (u(rng) + 1) / 2;
        const OdGePoint3d r = t0 + (t1 - t0) * w0 + (t2 - t0) * (w1 * (1 - w0));
        flat = {t0, r, t1, t2};
    } else { // triangle
        flat = {{-70 + 20 * u(rng), -40, 0}, {60, -50 + 20 * u(rng), 0}, {10 * u(rng), 70, 0}};
    }
    // Any slot may hold the first corner (the reflex one lands anywhere).
    std::rotate(flat.begin(), flat.begin() + slot(rng) % flat.size(), flat.end());
    // A random plane through a point near the cutting planes.
    OdGeVector3d n(u(rng), u(rng), u(rng));
    if (n.length() < 0.1) n = OdGeVector3d(0.3, 0.4, 0.5);
    n.normalize();
    const OdGeVector3d ex = n.perpVector().normal(), ey = n.crossProduct(ex);
    const OdGePoint3d o(40 * u(rng), 40 * u(rng), 40 * u(rng));
    RandomFace r;
    for (const OdGePoint3d& q : flat) r.polygon.push_back(o + ex * q.x + ey * q.y);
    if (r.polygon.size() == 4) {
        for (int i = 0; i < 4; ++i) r.face.corners[i] = r.polygon[i];
    } else {
        // The repeated corner in any slot: corner k and corner k + 1 coincide.
        const int k = slot(rng);
        Poly c = r.polygon;
        if (k < 3) c.insert(c.begin() + k + 1, c[k]);
        else c.push_back(c[0]);
        for (int i = 0; i < 4; ++i) r.face.corners[i] = c[i];
    }
    r.face.codes = {11, 12, 13, 14};
    return r;
}

// Every edge of a piece lies on the cut (code -1, both ends on the plane), on a diagonal of
// the face (code 0) or on the source edge whose code it carries.
void expectEdgesTraced(const FourCornerFace& piece, const FourCornerFace& source, int axis, double level,
                       int seamCode)
{
    const double tol = 1e-9;
    for (int i = 0; i < 4; ++i) {
        const OdGePoint3d& a = piece.corners[i];
        const OdGePoint3d& b = piece.corners[(i + 1) % 4];
        if (a.distanceTo(b) < tol) continue;
        const int code = piece.codes[i];
        const bool onPlane = std::fabs(a[axis] - level) < tol && std::fabs(b[axis] - level) < tol;
        if (code == seamCode && onPlane) continue;
        EXPECT_NE(code, kCutEdgeCode) << "a cut edge off the plane: edge " << i;
        bool traced = false;
        for (int j = 0; j < 4 && !traced; ++j) {
            const OdGePoint3d& s = source.corners[j];
            const OdGePoint3d& t = source.corners[(j + 1) % 4];
            traced = source.codes[j] == code && distanceToSegment(a, s, t) < tol && distanceToSegment(b, s, t) < tol;
        }
        for (int j = 0; j < 2 && !traced && code == 0; ++j) {
            const OdGePoint3d& s = source.corners[j];
            const OdGePoint3d& t = source.corners[j + 2];
            traced = distanceToSegment(a, s, t) < tol && distanceToSegment(b, s, t) < tol;
        }
        EXPECT_TRUE(traced) << "edge " << i << " code " << code;
    }
}

class FaceClip : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
};

double piecesArea(const FacePieces& p)
{
    double s = 0;
    for (int i = 0; i < p.count; ++i) s += area(p.faces[i]);
    return s;
}

TEST_F(FaceClip, ThousandRandomFacesKeepExactlyTheirPartAtOrAboveTheLevel)
{
    std::mt19937_64 rng(64);
    int straddling = 0;
    for (int n = 0; n < 1000; ++n) {
        const RandomFace f = randomFace(rng, n % 3);
        const double level = (n % 4 == 0) ? 0.0 : std::uniform_real_distribution<double>(-20, 20)(rng);
        int below = 0;
        for (const OdGePoint3d& c : f.face.corners) below += c.z < level;
        if (below == 4) continue; // the callers skip these
        SCOPED_TRACE(testing::Message() << "face " << n << " kind " << n % 3 << " level " << level);
        const double expected = area(clipPolygon(f.polygon, 2, level, true));
        const FacePieces at = clipFaceAtPlane(f.face, level);
        EXPECT_NEAR(piecesArea(at), expected, 1e-9 * expected);
        for (int i = 0; i < at.count; ++i) {
            for (const OdGePoint3d& c : at.faces[i].corners) EXPECT_GE(c.z, level);
            if (below > 0) expectEdgesTraced(at.faces[i], f.face, 2, level, kCutEdgeCode);
        }
        if (below == 0) {
            ASSERT_EQ(at.count, 1);
            EXPECT_EQ(at.faces[0].corners, f.face.corners);
            EXPECT_EQ(at.faces[0].codes, f.face.codes);
        } else {
            ++straddling;
        }
        if (level == 0.0) {
            const FacePieces zero = clipFaceAtZeroPlane(f.face);
            EXPECT_NEAR(piecesArea(zero), expected, 1e-9 * expected);
            for (int i = 0; i < zero.count; ++i) {
                for (const OdGePoint3d& c : zero.faces[i].corners) EXPECT_GE(c.z, 0.0);
                expectEdgesTraced(zero.faces[i], f.face, 2, 0.0, kCutEdgeCode);
            }
        }
    }
    EXPECT_GT(straddling, 300);
}

TEST_F(FaceClip, RandomFacesSplitAtTheViewPlaneIntoTheirTwoSides)
{
    std::mt19937_64 rng(65);
    for (int n = 0; n < 300; ++n) {
        const RandomFace f = randomFace(rng, n % 3);
        SCOPED_TRACE(testing::Message() << "face " << n);
        const SplitFacePieces s = splitFaceAtPlane(f.face);
        EXPECT_EQ(s.triangles, f.polygon.size() == 4 ? 2 : 1);
        const double front = area(clipPolygon(f.polygon, 0, 0.0, true)), back = area(clipPolygon(f.polygon, 0, 0.0, false));
        EXPECT_NEAR(piecesArea(s.front), front, 1e-9 * area(f.polygon));
        EXPECT_NEAR(piecesArea(s.back), back, 1e-9 * area(f.polygon));
        for (int i = 0; i < s.front.count; ++i) {
            for (const OdGePoint3d& c : s.front.faces[i].corners) EXPECT_GE(c.x, 0.0);
            expectEdgesTraced(s.front.faces[i], f.face, 0, 0.0, 0);
        }
        for (int i = 0; i < s.back.count; ++i) {
            for (const OdGePoint3d& c : s.back.faces[i].corners) EXPECT_LE(c.x, 0.0);
            expectEdgesTraced(s.back.faces[i], f.face, 0, 0.0, 0);
        }
    }
}

FourCornerFace face(std::array<OdGePoint3d, 4> c, std::array<int, 4> codes = {1, 1, 1, 1}) { return {c, codes}; }

TEST_F(FaceClip, QuadrilateralsSplitAlongTheDiagonalInsideThem)
{
    struct Case {
        const char* name;
        FourCornerFace face;
        bool keep;
        int count;
        OdGePoint3d diagonalFrom, diagonalTo;
    };
    const FourCornerFace square = face({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, {1, 2, 3, 4});
    // Reflex corner at c3 and at c1: c0-c2 runs outside the face either way.
    const FourCornerFace dart3 = face({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {7, 3, 0}}}, {1, 2, 3, 4});
    const FourCornerFace dart1 = face({{{0, 0, 0}, {3, 6, 0}, {10, 10, 0}, {0, 10, 0}}}, {1, 2, 3, 4});
    const FourCornerFace dart2 = face({{{0, 0, 0}, {10, 0, 0}, {3, 3, 0}, {0, 10, 0}}}, {1, 2, 3, 4});
    const std::vector<Case> cases = {
        {"convex kept whole", square, true, 1, {}, {}},
        {"convex split along c0-c2", square, false, 2, {0, 0, 0}, {10, 10, 0}},
        {"reflex c3 split along c1-c3", dart3, false, 2, {10, 0, 0}, {7, 3, 0}},
        {"reflex c1 split along c1-c3", dart1, true, 2, {3, 6, 0}, {0, 10, 0}},
        {"reflex c2 split along c0-c2", dart2, true, 2, {0, 0, 0}, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FacePieces p = splitQuadIntoTriangles(c.keep, c.face);
        ASSERT_EQ(p.count, c.count);
        EXPECT_NEAR(piecesArea(p), area(Poly(c.face.corners.begin(), c.face.corners.end())), 1e-9);
        if (c.count == 1) {
            EXPECT_EQ(p.faces[0].codes, c.face.codes);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // Each triangle repeats its third corner; its diagonal edge is the invisible one.
            const FourCornerFace& t = p.faces[i];
            EXPECT_TRUE(t.corners[2].isEqualTo(t.corners[3]));
            int diagonals = 0;
            for (int e = 0; e < 3; ++e) {
                const OdGePoint3d& a = t.corners[e];
                const OdGePoint3d& b = t.corners[e == 2 ? 0 : e + 1];
                const bool onDiagonal = (a.isEqualTo(c.diagonalFrom) && b.isEqualTo(c.diagonalTo)) ||
                                        (a.isEqualTo(c.diagonalTo) && b.isEqualTo(c.diagonalFrom));
                diagonals += onDiagonal;
                EXPECT_EQ(t.codes[e] == 0, onDiagonal) << "edge " << e;
            }
            EXPECT_EQ(diagonals, 1);
        }
    }
}

TEST_F(FaceClip, CutsByHand)
{
    // A square with one corner below the zero plane: two triangles, one cut into four corners.
    const FourCornerFace tilted = face({{{0, 0, 1}, {10, 0, -1}, {10, 10, 1}, {0, 10, 3}}}, {1, 2, 3, 4});
    const FacePieces z = clipFaceAtZeroPlane(tilted);
    ASSERT_EQ(z.count, 2);
    int quads = 0;
    for (int i = 0; i < 2; ++i) quads += findFirstDegenerateFaceEdge(z.faces[i].corners) < 0;
    EXPECT_EQ(quads, 1);
    // A triangle with two corners below: one smaller triangle, the cut coded -1.
    const FourCornerFace tri = face({{{0, 0, -2}, {10, 0, -2}, {5, 10, 2}, {5, 10, 2}}}, {5, 6, 7, 7});
    const FacePieces t = clipFaceAtZeroPlane(tri);
    ASSERT_EQ(t.count, 1);
    EXPECT_NEAR(area(t.faces[0]), area(Poly{{0, 0, -2}, {10, 0, -2}, {5, 10, 2}}) / 4, 1e-9);
    EXPECT_EQ(t.faces[0].codes[1], kCutEdgeCode);
    // At another level: a face crossed through two edges gets one cut edge.
    const FacePieces l = clipFaceAtPlane(tilted, 2.0);
    int cuts = 0;
    for (int i = 0; i < l.count; ++i)
        for (int e = 0; e < 4; ++e) cuts += l.faces[i].codes[e] == kCutEdgeCode;
    EXPECT_EQ(cuts, 1); // one corner above: the triangle of that corner, cut once
    // Wholly above and wholly below: unchanged, one face.
    for (double level : {-5.0, 5.0}) {
        const FacePieces w = clipFaceAtPlane(tilted, level);
        ASSERT_EQ(w.count, 1);
        EXPECT_EQ(w.faces[0].corners, tilted.corners);
    }
    // Split at x = 0: the seam is invisible on both sides.
    const FourCornerFace across = face({{{-5, 0, 1}, {5, 0, 1}, {5, 10, 1}, {-5, 10, 1}}}, {1, 2, 3, 4});
    const SplitFacePieces s = splitFaceAtPlane(across);
    for (const FacePieces* side : {&s.front, &s.back})
        for (int i = 0; i < side->count; ++i)
            for (int e = 0; e < 4; ++e) {
                const OdGePoint3d& a = side->faces[i].corners[e];
                const OdGePoint3d& b = side->faces[i].corners[(e + 1) % 4];
                if (a.x == 0.0 && b.x == 0.0 && a.distanceTo(b) > 0) EXPECT_EQ(side->faces[i].codes[e], 0);
            }
}

TEST_F(FaceClip, DegenerateEdgeAndCornerOrder)
{
    const OdGePoint3d a(0, 0, 0), b(10, 0, 0), c(10, 10, 0), d(0, 10, 0), nearA(0.0005, 0, 0), aboveA(0, 0, 0.5);
    struct Case {
        std::array<OdGePoint3d, 4> corners;
        int edge;
    };
    const std::vector<Case> cases = {
        {{a, b, c, d}, -1}, {{a, a, c, d}, 0}, {{a, b, b, d}, 1}, {{a, b, c, c}, 2},
        {{a, b, c, a}, 3},  {{a, nearA, c, d}, 0}, // within the tolerance (1 x 0.001)
        {{a, aboveA, c, d}, -1},                   // z counts
        {{a, a, a, d}, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(findFirstDegenerateFaceEdge(k.corners), k.edge);
    EXPECT_TRUE(areCornersAdjacent(0, 1, false));
    EXPECT_TRUE(areCornersAdjacent(3, 0, false));
    EXPECT_FALSE(areCornersAdjacent(2, 0, false));
    EXPECT_TRUE(areCornersAdjacent(2, 0, true));
    EXPECT_FALSE(areCornersAdjacent(1, 0, true));
}

} // namespace
