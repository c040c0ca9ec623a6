/*
 * Tests the splitting of polygons into rectangles and triangles, and the sum of products written
 * from them. Points go through a helper into a linked vertex list, which is either decomposed into
 * terms or turned straight into text, and the outcome is held against hand-worked strings, the
 * shoelace area or the expression evaluator. The last test compares the terms one by one with a
 * plain quadratic search that follows the rectangle rule literally, so order and tie-breaking
 * count there, not just the total. The fixture sets the geometric tolerance before each test, and
 * the reference helpers read gTolerance too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "quantities/polygon_terms.h"
#include "quantities/quantity_items.h"

namespace {

using Pt = std::array<double, 2>;

// Keeps the order of the points, which matters because ties between equal rectangles are settled
// by list order. An empty vector gives a null head.
VertexNode* ring(const std::vector<Pt>& pts)
{
    VertexNode* head = nullptr;
    for (const Pt& p : pts) appendVertex(&head, p[0], p[1], 0.0, 0, nullptr, 0);
    return head;
}

// The index modulo the size closes the ring, and the absolute value makes the direction
// irrelevant. A 420 by 310 rectangle sums to 260400, halved to 130200.
double shoelace(const std::vector<Pt>& p)
{
    double s = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        s += a[0] * b[1] - b[0] * a[1];
    }
    return std::fabs(s) / 2.0;
}

// An orthogonal polygon: a histogram of columns of random heights over a base line, with
// neighbouring columns that may share a height (straight runs through a vertex).
std::vector<Pt> orthogonalPolygon(std::mt19937& rng, int columns)
{
    // Only eight heights are possible, so equal neighbours turn up often enough to exercise the
    // straight runs.
    std::uniform_int_distribution<int> h(1, 8), w(1, 4);
    std::vector<Pt> top;
    double x = 0.0;
    for (int k = 0; k < columns; ++k) {
        const double y = h(rng) * 50.0;
        top.push_back({x, y});
        x += w(rng) * 60.0;
        top.push_back({x, y});
    }
    // Starts at the lower right corner, walks the column tops from right to left and ends at the
    // origin. That makes the ring counter-clockwise, which slowRectangles needs.
    std::vector<Pt> p{{x, 0.0}};
    for (auto it = top.rbegin(); it != top.rend(); ++it) p.push_back(*it);
    p.push_back({0.0, 0.0});
    return p;
}

// A star-shaped polygon around the origin: simple, of any angles.
std::vector<Pt> generalPolygon(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> angle(0.0, 2 * gPi), radius(100.0, 500.0);
    std::vector<double> a(n);
    // Redraws the whole set until it passes. n must be at least 3: one or two gaps that add up to
    // a full turn cannot all stay below pi, so the loop would not end.
    for (bool aroundOrigin = false; !aroundOrigin;) {
        for (double& t : a) t = angle(rng);
        std::sort(a.begin(), a.end());
        // Every gap below pi: the origin sees each edge from inside, so the ring is simple.
        aroundOrigin = a.front() + 2 * gPi - a.back() < gPi;
        for (int k = 1; k < n; ++k) aroundOrigin = aroundOrigin && a[k] - a[k - 1] < gPi;
    }
    std::vector<Pt> p;
    for (double t : a) {
        const double r = radius(rng);
        p.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return p;
}

class PolygonTerms : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
};

TEST_F(PolygonTerms, TheCasesAnEstimatorChecksByHand)
{
    struct Case {
        const char* name;
        std::vector<Pt> polygon;
        const char* expression;
    };
    const Case cases[] = {
        // Every side gives the same rectangle: the last side in list order is its width.
        {"rectangle", {{0, 310}, {0, 0}, {420, 0}, {420, 310}}, "(4.20*3.10)"},
        {"rectangle from its lower corner", {{0, 0}, {420, 0}, {420, 310}, {0, 310}}, "(3.10*4.20)"},
        {"clockwise rectangle", {{0, 310}, {420, 310}, {420, 0}, {0, 0}}, "(4.20*3.10)"},
        {"vertex on a side", {{0, 310}, {0, 0}, {210, 0}, {420, 0}, {420, 310}}, "(4.20*3.10)"},
        {"spike", {{0, 310}, {0, 0}, {420, 0}, {420, 310}, {200, 310}, {200, 500}, {200, 310}}, "(4.20*3.10)"},
        {"right triangle", {{0, 0}, {300, 0}, {0, 400}}, "(3.00*4.00)/2"},
        {"L shape", {{0, 0}, {600, 0}, {600, 200}, {200, 200}, {200, 500}, {0, 500}}, "(2.00*6.00)+(3.00*2.00)"},
        // The concave corner lies inside the triangle of the first three: that is no ear.
        {"dart", {{0, 0}, {400, 0}, {0, 400}, {100, 100}}, "(5.66*1.41)/2+(4.00*1.00)/2"},
        {"two points", {{0, 0}, {100, 0}}, ""},
        {"three on a line", {{0, 0}, {100, 0}, {200, 0}}, ""},
    };
    for (const Case& c : cases) {
        VertexNode* p = ring(c.polygon);
        // Starts non-empty so that the degenerate cases prove the text is overwritten with "" and
        // not merely left alone.
        std::string e = "old";
        // The arguments 0.01 and 2 turn 420 units into "4.20". In the dart, 565.69 by 141.42
        // halved plus 400 by 100 halved gives 40000 + 20000, the full area of 60000.
        EXPECT_TRUE(polygonToExpression(p, e, 0.01, 2, false, DecompositionMode::Counted, 250)) << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
        EXPECT_EQ(e, c.expression) << c.name;
    }
}

TEST_F(PolygonTerms, AnLShapeGivesRectanglesOnlyAndARightTriangleOneTriangle)
{
    VertexNode* l = ring({{0, 0}, {600, 0}, {600, 200}, {200, 200}, {200, 500}, {0, 500}});
    const PolygonDecomposition d = decomposePolygon(l);
    ASSERT_EQ(d.terms.size(), 2u);
    for (const PolygonTerm& t : d.terms) EXPECT_FALSE(t.triangle);
    EXPECT_NEAR(d.terms[0].area() + d.terms[1].area(), 600.0 * 200 + 200.0 * 300, 1e-9);

    VertexNode* t = ring({{0, 0}, {3, 0}, {0, 4}});
    const PolygonDecomposition dt = decomposePolygon(t);
    ASSERT_EQ(dt.terms.size(), 1u);
    EXPECT_TRUE(dt.terms[0].triangle);
    EXPECT_NEAR(dt.terms[0].area() * 0.01 * 0.01, 6.0 * 0.01 * 0.01, 1e-15);
}

TEST_F(PolygonTerms, RandomPolygonsSumToTheirShoelaceArea)
{
    std::mt19937 rng(54);
    CDDCOMP eval;
    int written = 0;
    for (int k = 0; k < 200; ++k) {
        // Odd k gives orthogonal rings of 2 to 6 columns, even k gives star shapes of 3 to 11
        // vertices.
        const std::vector<Pt> poly = k % 2 ? orthogonalPolygon(rng, 2 + k % 5) : generalPolygon(rng, 3 + k % 9);
        const double area = shoelace(poly);
        VertexNode* p = ring(poly);
        const PolygonDecomposition d = decomposePolygon(p);
        ASSERT_TRUE(d.complete) << k;
        double sum = 0.0, rounding = 0.0;
        for (const PolygonTerm& t : d.terms) {
            sum += t.area();
            // Each length is printed to half a unit of its second decimal.
            const double w = t.width * 0.01, h = t.depth * 0.01;
            // Worst error of a product whose factors are each off by 0.005: 0.005 * (w + h) plus
            // 0.005 squared. For 4.20 by 3.10 that is 0.036525, and half of it for a triangle.
            rounding += (0.005 * (w + h) + 0.000025) * (t.triangle ? 0.5 : 1.0);
        }
        EXPECT_NEAR(sum, area, 1e-9 * area) << k;
        if (k % 2) {
            for (const PolygonTerm& t : d.terms) EXPECT_FALSE(t.triangle) << k;
        }
        const std::string text = formatDecomposition(d, 0.01, 2);
        // Text beyond the limit makes polygonToExpression fail, so such polygons are checked by
        // area only.
        if (text.size() > 250) continue;
        ++written;
        VertexNode* again = ring(poly);
        std::string e;
        ASSERT_TRUE(polygonToExpression(again, e, 0.01, 2, false, DecompositionMode::Counted, 250));
        EXPECT_EQ(e, text);
        double value = 0.0;
        ASSERT_EQ(eval.evaluateQuantityExpression(e, value), 1) << e;
        EXPECT_NEAR(value, area * 1e-4, rounding + 1e-12) << e;
    }
    // Keeps the skip above from hollowing out the test: more than 150 of the 200 polygons must
    // reach the evaluator.
    EXPECT_GT(written, 150);
}

TEST_F(PolygonTerms, TermsThatPassTheLimitFailWhole)
{
    // A comb of 30 teeth: 30 rectangles and more, far beyond 250 characters.
    std::vector<Pt> comb{{0, 0}, {6000, 0}};
    // Runs k from 29 down to 0, so the teeth are laid from right to left above the base and the
    // ring stays counter-clockwise.
    for (int k = 30; k-- > 0;) {
        comb.push_back({k * 200.0 + 200.0, 300.0});
        comb.push_back({k * 200.0 + 100.0, 300.0});
        comb.push_back({k * 200.0 + 100.0, 100.0});
        comb.push_back({k * 200.0, 100.0});
    }
    VertexNode* p = ring(comb);
    std::string e = "old";
    EXPECT_FALSE(polygonToExpression(p, e, 0.01, 2, false, DecompositionMode::Counted, 250));
    // A failed call leaves no partial sum behind, and the ring is taken over just as on success.
    EXPECT_EQ(e, "");
    EXPECT_EQ(p, nullptr);
}

// ---- the rectangle rule as written, every edge tried against every edge on each cut ---------

struct Rect {
    // One cut: the base edge from a to b, and the depth d measured to its left.
    double ax, ay, bx, by, d;
};

// Splits the offset from a into a part along the segment and a part across it, both in drawing
// units. A segment of zero length yields NaN, whose comparisons are false, so nothing lies on it.
bool onSeg(Pt p, Pt a, Pt b)
{
    const double l = std::hypot(b[0] - a[0], b[1] - a[1]);
    const double along = ((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1])) / l;
    const double across = ((p[1] - a[1]) * (b[0] - a[0]) - (p[0] - a[0]) * (b[1] - a[1])) / l;
    return std::fabs(across) <= gTolerance && along >= -gTolerance && along <= l + gTolerance;
}
bool same(Pt a, Pt b) { return std::fabs(a[0] - b[0]) <= gTolerance && std::fabs(a[1] - b[1]) <= gTolerance; }

// Drops repeated points, spikes and vertices on a straight run: (0,0), (210,0), (420,0) loses its
// middle one. The scan restarts after a removal because the indexes have shifted, and it ends
// because every change shortens the ring.
void clean(std::vector<Pt>& p)
{
    for (bool changed = true; changed && p.size() >= 3;) {
        changed = false;
        for (std::size_t i = 0; i < p.size() && !changed; ++i) {
            const std::size_t a = (i + 1) % p.size(), b = (i + 2) % p.size();
            if (same(p[i], p[b])) {
                const std::size_t hi = std::max(a, b), lo = std::min(a, b);
                // The higher index goes first, so the lower one still points at its vertex.
                p.erase(p.begin() + hi);
                p.erase(p.begin() + lo);
                changed = true;
            } else if (onSeg(p[a], p[i], p[b]) || onSeg(p[i], p[a], p[b]) || onSeg(p[b], p[i], p[a])) {
                p.erase(p.begin() + a);
                changed = true;
            }
        }
    }
}

// Greedy search: each round tries every edge as a base, cuts off the largest rectangle found and
// cleans the rest. The ring must run counter-clockwise, because the left normal is taken as the
// inward side.
std::vector<Rect> slowRectangles(std::vector<Pt> p)
{
    std::vector<Rect> out;
    clean(p);
    while (p.size() >= 4) {
        const std::size_t n = p.size();
        double best = 5.960464477539063e-8;
        int bestEdge = -1;
        double bestD = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Pt A = p[i], B = p[(i + 1) % n];
            bool on = false;
            for (std::size_t k = 0; k < n; ++k)
                if (k != i && k != (i + 1) % n && onSeg(p[k], A, B)) on = true;
            if (on) continue;
            const double len = std::hypot(B[0] - A[0], B[1] - A[1]);
            const Pt u{(B[0] - A[0]) / len, (B[1] - A[1]) / len}, nr{-u[1], u[0]};
            // Distance from a base end along the normal to the nearest parallel edge that does not
            // touch the base, or 1e300 when there is none.
            auto ray = [&](Pt from) {
                double hit = 1e300;
                for (std::size_t k = 0; k < n; ++k) {
                    const Pt P = p[k], Q = p[(k + 1) % n];
                    if (same(P, A) || same(P, B) || same(Q, A) || same(Q, B)) continue;
                    const double l = std::hypot(Q[0] - P[0], Q[1] - P[1]);
                    // The cross product of two unit directions is the sine of their angle, so this
                    // skips edges that are not parallel to the base.
                    if (std::fabs(((Q[0] - P[0]) * u[1] - (Q[1] - P[1]) * u[0]) / l) > std::sin(gTolerance)) continue;
                    const double t = (P[0] - from[0]) * nr[0] + (P[1] - from[1]) * nr[1];
                    if (t < -gTolerance) continue;
                    if (onSeg({from[0] + nr[0] * t, from[1] + nr[1] * t}, P, Q)) hit = std::min(hit, std::max(t, 0.0));
                }
                return hit;
            };
            const double w = ray(A), v = ray(B);
            if (w > 1e299 || v > 1e299 || w < gTolerance || v < gTolerance) continue;
            // The larger distance counts. In the L shape, the base (600,0) to (600,200) meets an
            // edge at 600 from one end and at 400 from the other; depth 600 puts both far corners
            // on the outline and gives 2.00*6.00.
            const double d = std::max(w, v);
            const Pt A1{A[0] + nr[0] * d, A[1] + nr[1] * d}, B1{B[0] + nr[0] * d, B[1] + nr[1] * d};
            bool a1 = false, b1 = false;
            for (std::size_t k = 0; k < n; ++k) {
                a1 = a1 || onSeg(A1, p[k], p[(k + 1) % n]);
                b1 = b1 || onSeg(B1, p[k], p[(k + 1) % n]);
            }
            // Only a strictly larger best rejects, so among equal areas the later edge wins. This
            // is why a plain rectangle is written from its last side.
            if (!a1 || !b1 || best > len * d) continue;
            bool empty = true;
            for (std::size_t k = 0; k < n && empty; ++k) {
                const Pt P = p[k], Q = p[(k + 1) % n];
                auto loc = [&](Pt q) {
                    // Coordinates in the frame of the base: first along it, then into the depth.
                    return Pt{(q[0] - A[0]) * u[0] + (q[1] - A[1]) * u[1], (q[0] - A[0]) * nr[0] + (q[1] - A[1]) * nr[1]};
                };
                // Orthogonal polygons: an edge is inside or along a side, or it crosses.
                const Pt s = loc(P), f = loc(Q), m{(s[0] + f[0]) / 2, (s[1] + f[1]) / 2};
                for (Pt x : {s, f, m})
                    if (x[0] > gTolerance && x[0] < len - gTolerance && x[1] > gTolerance && x[1] < d - gTolerance)
                        empty = false;
                // Catches an edge that passes right through with both ends outside, whose middle
                // may also fall outside the rectangle.
                const bool crossesX = std::min(s[0], f[0]) < gTolerance && std::max(s[0], f[0]) > len - gTolerance &&
                                      s[1] > gTolerance && s[1] < d - gTolerance;
                const bool crossesY = std::min(s[1], f[1]) < gTolerance && std::max(s[1], f[1]) > d - gTolerance &&
                                      s[0] > gTolerance && s[0] < len - gTolerance;
                if (crossesX || crossesY) empty = false;
            }
            if (!empty) continue;
            best = len * d;
            bestEdge = static_cast<int>(i);
            bestD = d;
        }
        if (bestEdge < 0) break;
        // Copies, not references: the insert below may move the vector's storage.
        const Pt A = p[bestEdge], B = p[(bestEdge + 1) % n];
        const double len = std::hypot(B[0] - A[0], B[1] - A[1]);
        const Pt nr{-(B[1] - A[1]) / len, (B[0] - A[0]) / len};
        out.push_back({A[0], A[1], B[0], B[1], bestD});
        // Putting the two far corners between A and B makes the outline go round the rectangle
        // instead of along its base. What then doubles back on itself is removed by clean, so a
        // plain rectangle shrinks to fewer than three points and the loop ends.
        p.insert(p.begin() + bestEdge + 1, {{A[0] + nr[0] * bestD, A[1] + nr[1] * bestD}, {B[0] + nr[0] * bestD, B[1] + nr[1] * bestD}});
        clean(p);
    }
    return out;
}

TEST_F(PolygonTerms, RectanglesAreTheOnesTheRuleAsWrittenCutsInItsOrder)
{
    std::mt19937 rng(56);
    for (int k = 0; k < 60; ++k) {
        std::vector<Pt> poly = orthogonalPolygon(rng, 2 + k % 12);
        // Counter-clockwise already; start the ring at another vertex now and then.
        std::rotate(poly.begin(), poly.begin() + k % poly.size(), poly.end());
        const std::vector<Rect> expected = slowRectangles(poly);
        VertexNode* p = ring(poly);
        const PolygonDecomposition d = decomposePolygon(p);
        // Must stop the test on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(d.terms.size(), expected.size()) << k;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const PolygonTerm& t = d.terms[i];
            // Corners 3 and 2 are matched with the base ends a and b, so an equal area cut from a
            // different side fails here.
            EXPECT_NEAR(t.corners[3][0], expected[i].ax, 1e-9) << k << " " << i;
            EXPECT_NEAR(t.corners[3][1], expected[i].ay, 1e-9) << k << " " << i;
            EXPECT_NEAR(t.corners[2][0], expected[i].bx, 1e-9) << k << " " << i;
            EXPECT_NEAR(t.corners[2][1], expected[i].by, 1e-9) << k << " " << i;
            EXPECT_NEAR(t.depth, expected[i].d, 1e-9) << k << " " << i;
        }
    }
}

} // namespace
