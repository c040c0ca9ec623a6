#include <algorithm>
#include <cmath>
#include <random>

#include "common/polygon.h"
#include "geom_test_util.h"
#include "host/userbreak.h"

namespace {

class Polygons : public GeomTest {};

const std::vector<P3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<P3> kL = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};

std::vector<P3> reversed(std::vector<P3> p) { return {p.rbegin(), p.rend()}; }

TEST_F(Polygons, CleaningTable)
{
    struct Case {
        const char* name;
        std::vector<P3> in;
        std::vector<P3> out;
    };
    {
        VertexNode* l = removeShortEdges(makeList({{0, 0, 0}, {0, 0.0001, 0}, {5, 0, 0}, {5, 5, 0}}), 0.001);
        auto p = points(l);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].x, 0);
        EXPECT_EQ(p[1].x, 5);
        EXPECT_EQ(p[2].y, 5);
        freeVertexList(l);
    }
    { // the tail's edge to the head is short: the head goes
        VertexNode* l = removeShortEdges(makeList({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0.0001, 0}}), 0.001);
        auto p = points(l);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].x, 5);
        EXPECT_EQ(p[2].y, 0.0001);
        freeVertexList(l);
    }
    EXPECT_EQ(removeShortEdges(makeList({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}), 0.001), nullptr);
    {
        VertexNode* l = removeCollinearVertices(makeList({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}}), 0);
        auto p = points(l);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[1].x, 2);
        freeVertexList(l);
    }
    { // with the same-flag rule, differing flags keep the middle vertex
        VertexNode* l = makeList({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}});
        l->next->edge = 101;
        l = removeCollinearVertices(l, 1);
        EXPECT_EQ(countListNodes(l), 4);
        freeVertexList(l);
    }
    {
        VertexNode* l =
            removeMiddleCollinearVertices(makeList({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 3, 0}}));
        auto p = points(l);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[1].x, 1);
        EXPECT_EQ(p[1].y, 0);
        freeVertexList(l);
    }
    {
        VertexNode* l = removeVerticesOnSegments(
            makeList({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}}));
        EXPECT_EQ(countListNodes(l), 4);
        freeVertexList(l);
    }
    { // a spike out to (5, 0) and back is flattened
        VertexNode* l =
            removeFlatVertices(makeList({{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), 1e-6);
        auto p = points(l);
        EXPECT_EQ(p.size(), 5u);
        freeVertexList(l);
    }
}

TEST_F(Polygons, CleaningLongRingsMatchesTheRestartingScan)
{
    // A ring with long straight runs: the result must be the corners only, in order.
    std::vector<P3> pts;
    for (int i = 0; i < 2000; ++i) pts.push_back({i * 1.0, 0, 0});
    for (int i = 0; i < 2000; ++i) pts.push_back({2000, i * 1.0, 0});
    for (int i = 0; i < 2000; ++i) pts.push_back({2000.0 - i, 2000, 0});
    for (int i = 0; i < 2000; ++i) pts.push_back({0, 2000.0 - i, 0});
    VertexNode* l = removeVerticesOnSegments(makeList(pts));
    auto p = points(l);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 2000);
    EXPECT_EQ(p[2].y, 2000);
    freeVertexList(l);
    l = removeCollinearVertices(makeList(pts), 0);
    EXPECT_EQ(countListNodes(l), 4);
    EXPECT_DOUBLE_EQ(std::fabs(signedPolygonArea(l)), 2000.0 * 2000.0);
    freeVertexList(l);
}

TEST_F(Polygons, WindingAndForcedWinding)
{
    VertexNode* sq = makeList(kSquare);
    EXPECT_EQ(getPolygonWinding(sq), 0);
    VertexNode* back = makeList(reversed(kSquare));
    EXPECT_EQ(getPolygonWinding(back), 1);
    EXPECT_EQ(getPolygonWinding(nullptr), 1);
    int rev = -1;
    sq = forcePolygonWinding(1, sq, &rev);
    EXPECT_EQ(rev, 0);
    // Clockwise A, B, C, D with per-edge flags: A, D, C, B, every edge keeps its flag.
    VertexNode* cw = makeList({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    int flags[4] = {10, 11, 12, 13}; // A->B, B->C, C->D, D->A
    int k = 0;
    for (VertexNode* v = cw; v; v = v->next) v->edge = flags[k++];
    cw = forcePolygonWinding(1, cw, &rev);
    EXPECT_EQ(rev, 1);
    auto p = points(cw);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 0); // A
    EXPECT_EQ(p[1].x, 1);
    EXPECT_EQ(p[1].y, 0); // D
    EXPECT_EQ(p[2].x, 1);
    EXPECT_EQ(p[2].y, 1); // C
    EXPECT_EQ(p[3].x, 0);
    EXPECT_EQ(p[3].y, 1);               // B
    int expected[4] = {13, 12, 11, 10}; // A->D was D->A, ...
    k = 0;
    for (VertexNode* v = cw; v; v = v->next) EXPECT_EQ(v->edge, expected[k++]);
    EXPECT_EQ(getPolygonWinding(cw), 0);
    freeVertexList(sq);
    freeVertexList(back);
    freeVertexList(cw);
}

TEST_F(Polygons, PlaneAndArea)
{
    VertexNode* tilted = makeList({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}});
    double a, b, c, d;
    ASSERT_TRUE(computePolygonPlane(tilted, &a, &b, &c, &d));
    EXPECT_NEAR(std::fabs(b), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::fabs(c), std::sqrt(0.5), 1e-12);
    VertexNode* flat = makeList({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    EXPECT_FALSE(computePolygonPlane(flat, &a, &b, &c, &d));
    VertexNode* L = makeList(kL);
    VertexNode* Lr = makeList(reversed(kL));
    EXPECT_NEAR(computePolygonAreaByEars(L), 3.0, 1e-12);
    EXPECT_NEAR(computePolygonAreaByEars(Lr), 3.0, 1e-12);
    VertexNode* two = makeList({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(computePolygonAreaByEars(two), -2.0);
    // Escape pressed while it runs: the host's break check says so.
    gch::scheduleUserBreak(1);
    EXPECT_EQ(computePolygonAreaByEars(L), -1.0);
    EXPECT_NEAR(computePolygonAreaByEars(L), 3.0, 1e-12);
    for (VertexNode* v : {tilted, flat, L, Lr, two}) freeVertexList(v);
}

TEST_F(Polygons, PointInPolygonModes)
{
    VertexNode* sq = makeList(kSquare);
    GeomPoint in{0.5, 0.5, 0}, edge{1, 0.5, 0}, out{2, 0.5, 0};
    for (int mode : {0, 1, 2}) EXPECT_EQ(pointInPolygon(in, sq, mode), 1);
    EXPECT_EQ(pointInPolygon(edge, sq, 1), 2);
    EXPECT_EQ(pointInPolygon(edge, sq, 2), 0);
    EXPECT_EQ(pointInPolygon(edge, sq, 0), 1);
    EXPECT_EQ(pointInPolygon(out, sq, 1), 0);
    freeVertexList(sq);
}

TEST_F(Polygons, InsideByInsertion)
{
    VertexNode* L = makeList(kL);
    struct Case {
        P3 p;
        int onEdge, expected;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0}, 0, 1}, {{1.5, 0.5, 0}, 0, 1}, {{0.5, 1.5, 0}, 0, 1}, {{1.5, 1.5, 0}, 0, 0}, // in the notch
        {{3, 3, 0}, 0, 0},                          // beyond every vertex from the first
        {{2, 0.5, 0}, 1, 1},   {{2, 0.5, 0}, 0, 0}, // on an edge
        {{-0.5, 1, 0}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPointInsideByInsertion({c.p.x, c.p.y, c.p.z}, L, c.onEdge), c.expected) << c.p.x << "," << c.p.y;
    EXPECT_EQ(countListNodes(L), 6); // the polygon is left as it was
    // A polygon with a doubled-back part still answers.
    VertexNode* spur = makeList({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {6, 2, 0}, {4, 2, 0}, {4, 4, 0}, {0, 4, 0}});
    GeomPoint inside{1, 1, 0}, outside{-1, 2, 0};
    EXPECT_EQ(isPointInsideByInsertion(inside, spur, 0), 1);
    EXPECT_EQ(isPointInsideByInsertion(outside, spur, 0), 0);
    VertexNode* two = makeList({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(isPointInsideByInsertion(inside, two, 1), 0);
    for (VertexNode* v : {L, spur, two}) freeVertexList(v);
}

TEST_F(Polygons, IntersectionOfOverlappingAndDisjointSquares)
{
    VertexNode* a = makeList({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    VertexNode* b = makeList({{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}});
    PolygonNode* r = intersectPolygons(&a, &b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->next, nullptr);
    auto p = points(r->head);
    EXPECT_EQ(p.size(), 4u);
    EXPECT_NEAR(shoelace(p), 1.0, 1e-12);
    for (const P3& q : p) {
        EXPECT_GE(q.x, 1 - 1e-12);
        EXPECT_LE(q.x, 2 + 1e-12);
        EXPECT_GE(q.y, 1 - 1e-12);
        EXPECT_LE(q.y, 2 + 1e-12);
    }
    freePolygonList(r);
    a = makeList({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    b = makeList({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}});
    EXPECT_EQ(intersectPolygons(&a, &b), nullptr);
    // B inside A: the roles are swapped and B comes back whole.
    a = makeList({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    b = makeList({{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}});
    r = intersectPolygons(&a, &b);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(shoelace(points(r->head)), 4.0, 1e-12);
    freePolygonList(r);
    // A cross of two bars: two crossings on each long edge.
    a = makeList({{0, 4, 0}, {10, 4, 0}, {10, 6, 0}, {0, 6, 0}});
    b = makeList({{4, 0, 0}, {6, 0, 0}, {6, 10, 0}, {4, 10, 0}});
    r = intersectPolygons(&a, &b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_NEAR(shoelace(points(r->head)), 4.0, 1e-12);
    freePolygonList(r);
    // A U-shape against a bar gives two pieces.
    a = makeList({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {4, 6, 0}, {4, 2, 0}, {2, 2, 0}, {2, 6, 0}, {0, 6, 0}});
    b = makeList({{-1, 3, 0}, {7, 3, 0}, {7, 5, 0}, {-1, 5, 0}});
    r = intersectPolygons(&a, &b);
    ASSERT_EQ(countListNodes(r), 2);
    EXPECT_NEAR(shoelace(points(r->head)) + shoelace(points(r->next->head)), 8.0, 1e-12);
    freePolygonList(r);
    // Clockwise inputs give the same common area (not the union or a difference).
    for (int variant = 0; variant < 3; ++variant) {
        std::vector<P3> pa = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
        std::vector<P3> pb = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
        if (variant != 1) pa = reversed(pa);
        if (variant != 0) pb = reversed(pb);
        a = makeList(pa);
        b = makeList(pb);
        r = intersectPolygons(&a, &b);
        ASSERT_EQ(countListNodes(r), 1) << variant;
        EXPECT_NEAR(shoelace(points(r->head)), 1.0, 1e-12) << variant;
        freePolygonList(r);
    }
    // Degenerate input is consumed too.
    a = makeList({{0, 0, 0}, {1, 0, 0}});
    b = makeList(kSquare);
    EXPECT_EQ(intersectPolygons(&a, &b), nullptr);
    EXPECT_EQ(b, nullptr);
}

// A thin spike of B (a triangle opening 1 in 100 from its tip at the origin) whose tip one
// long edge of A cuts at a shallow angle, from (12, -1.1) to (0.6, y2); A comes back round
// outside the spike and covers it again over 50 <= x <= 60, so A has edges inside B elsewhere.
// The tip piece is some 0.02 wide at the middle of its side on A; that point lies near the end
// of B's short edge from the tip to the cut, where pointInPolygon's sum-of-distances test
// counts it as on the edge, and the classification lost the piece for y2 = 0.12 and 0.14.
TEST_F(Polygons, IntersectionKeepsASpikeTipCutAtAShallowAngle)
{
    const double cutEnds[] = {0.12, 0.14, 0.2, 0.5};
    const std::vector<P3> spike = {{0, 0, 0}, {100, -1, 0}, {100, 1, 0}};
    for (double y2 : cutEnds) {
        const std::vector<P3> shapeA = {{12, -1.1, 0}, {0.6, y2, 0}, {-10, 10, 0}, {-10, -10, 0}, {60, -10, 0},
                                        {60, 10, 0},   {50, 10, 0},  {50, -5, 0},  {12, -5, 0}};
        // The cut y = -1.1 + k (x - 12) meets the spike's sides y = -x / 100 and y = x / 100.
        const double k = (y2 + 1.1) / (0.6 - 12), xLow = (1.1 + 12 * k) / (k + 0.01), xUp = (1.1 + 12 * k) / (k - 0.01);
        const double tip = xLow * xUp / 100, band = (60 * 60 - 50 * 50) / 100.0;
        const P3 tipCorners[] = {{0, 0, 0}, {xLow, -xLow / 100, 0}, {xUp, xUp / 100, 0}};
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(::testing::Message() << "y2 " << y2 << " variant " << variant);
            std::vector<P3> pa = variant == 1 ? reversed(shapeA) : shapeA;
            std::vector<P3> pb = variant == 2 ? reversed(spike) : spike;
            if (variant == 3) std::swap(pa, pb); // the spike walked first
            VertexNode* a = makeList(pa);
            VertexNode* b = makeList(pb);
            PolygonNode* r = intersectPolygons(&a, &b);
            EXPECT_EQ(countListNodes(r), 2);
            double total = 0;
            int tips = 0;
            for (PolygonNode* p = r; p; p = p->next) {
                auto q = points(p->head);
                total += std::fabs(shoelace(q));
                if (q[0].x > 40) continue;
                ++tips;
                EXPECT_EQ(q.size(), 3u);
                for (const P3& c : tipCorners)
                    EXPECT_TRUE(std::any_of(
                        q.begin(), q.end(),
                        [&](const P3& v) { return std::fabs(v.x - c.x) < 1e-9 && std::fabs(v.y - c.y) < 1e-9; }))
                        << c.x << " " << c.y;
            }
            EXPECT_EQ(tips, 1);
            EXPECT_NEAR(total, band + tip, 1e-9);
            freePolygonList(r);
        }
    }
}

// Two rings with one outline: no edge of either lies inside the other, all run along it, and
// the common area is the whole polygon (it came out empty). Touching rings and a flat ring on
// an edge still give nothing.
TEST_F(Polygons, IntersectionOfRingsWithOneOutline)
{
    struct Case {
        const char* name;
        std::vector<P3> a, b;
        int pieces;
        double area;
    };
    const std::vector<P3> sq = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const Case cases[] = {
        {"the same ring", sq, sq, 1, 4},
        {"another first vertex", sq, {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}, 1, 4},
        {"the other way round", sq, reversed(sq), 1, 4},
        {"a vertex in the middle of an edge", sq, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1, 4},
        {"a concave ring", kL, {{1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 1, 3},
        {"touching along an edge", sq, {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}}, 0, 0},
        {"a flat ring on an edge", sq, {{0.5, 0, 0}, {1.5, 0, 0}, {1, 0, 0}}, 0, 0},
    };
    for (const Case& c : cases)
        for (int swap = 0; swap < 2; ++swap) {
            SCOPED_TRACE(::testing::Message() << c.name << (swap ? ", swapped" : ""));
            VertexNode* a = makeList(swap ? c.b : c.a);
            VertexNode* b = makeList(swap ? c.a : c.b);
            PolygonNode* r = intersectPolygons(&a, &b);
            EXPECT_EQ(countListNodes(r), c.pieces);
            double total = 0;
            for (PolygonNode* p = r; p; p = p->next) total += shoelace(points(p->head));
            EXPECT_NEAR(total, c.area, 1e-12); // counter-clockwise
            freePolygonList(r);
        }
    // Outlines equal within the tolerance: one of the two.
    VertexNode* a = makeList(sq);
    VertexNode* b = makeList({{0.0004, 0, 0}, {2, 0.0003, 0}, {2, 2, 0}, {0, 2, 0}});
    PolygonNode* r = intersectPolygons(&a, &b);
    ASSERT_EQ(countListNodes(r), 1);
    EXPECT_NEAR(shoelace(points(r->head)), 4, 8 * gTolerance);
    freePolygonList(r);
}

std::vector<P3> refsToPoints(const PolygonNode* r)
{
    std::vector<P3> out;
    for (; r; r = r->next) out.push_back({r->head->x, r->head->y, r->head->z});
    return out;
}

TEST_F(Polygons, BridgingASquareHole)
{
    PolygonNode* outer = newPolygonNode(makeList({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    outer->next = newPolygonNode(makeList({{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}));
    int unbridged = -1;
    PolygonNode* c = bridgeHolesIntoContour(outer, &unbridged);
    EXPECT_EQ(unbridged, 0);
    auto p = refsToPoints(c);
    // (0,0) -> (4,4), round the hole clockwise, back to (4,4) and (0,0), then on.
    const std::vector<P3> expected = {{0, 0, 0}, {4, 4, 0}, {4, 6, 0},  {6, 6, 0},   {6, 4, 0},
                                      {4, 4, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    ASSERT_EQ(p.size(), expected.size());
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_EQ(p[i].y, expected[i].y) << i;
    }
    EXPECT_NEAR(shoelace(p), 96.0, 1e-12);
    // References point into the input rings.
    EXPECT_EQ(c->head, outer->head);
    freePolygonNodes(c);
    freePolygonList(outer);
}

TEST_F(Polygons, BridgingMovesBridgedHolesAndReportsUnreachableOnes)
{
    // A hole drawn twice: each copy blocks every bridge to the other (segments that touch an
    // edge cross it), so neither can be bridged; they are reported and stay at the end.
    PolygonNode* outer = newPolygonNode(makeList({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    PolygonNode* h1 = newPolygonNode(makeList({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}}));
    PolygonNode* h1copy = newPolygonNode(makeList({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}}));
    PolygonNode* tri = newPolygonNode(makeList({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}}));
    outer->next = h1;
    h1->next = h1copy;
    h1copy->next = tri;
    int unbridged = 0;
    PolygonNode* c = bridgeHolesIntoContour(outer, &unbridged);
    EXPECT_EQ(unbridged, 2);
    EXPECT_EQ(countListNodes(c), 4 + (3 + 2));
    EXPECT_EQ(outer->next, tri);
    EXPECT_EQ(tri->next, h1);
    EXPECT_EQ(h1->next, h1copy);
    freePolygonNodes(c);
    freePolygonList(outer);
    // An empty outer contour gives nothing.
    PolygonNode* empty = newPolygonNode(makeList({{1, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(bridgeHolesIntoContour(empty, nullptr), nullptr);
    freePolygonList(empty);
}

TEST_F(Polygons, CrossingTests)
{
    VertexNode* sq = makeList({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    EXPECT_TRUE(isSimplePolygon(sq));
    VertexNode* bow = makeList({{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}});
    EXPECT_FALSE(isSimplePolygon(bow));
    VertexNode* a = sq;
    VertexNode* b = sq->next;
    VertexNode* c = sq->next->next;
    EXPECT_FALSE(segmentCrossesPolygon(sq, a, b, c)); // every edge touches a, b or c
    VertexNode* dent = makeList({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}});
    EXPECT_TRUE(segmentCrossesPolygon(dent, dent, dent->next, dent->next->next));
    PolygonNode* list = newPolygonNode(copyVertexList(dent));
    VertexNode* x = newVertexNode(-1, 2, 0, 0, nullptr, 0, 0);
    VertexNode* y = newVertexNode(5, 2, 0, 0, nullptr, 0, 0);
    EXPECT_TRUE(segmentCrossesPolygonList(x, y, list));
    y->x = -0.5;
    EXPECT_FALSE(segmentCrossesPolygonList(x, y, list));
    delete x;
    delete y;
    freePolygonList(list);
    for (VertexNode* v : {sq, bow, dent}) freeVertexList(v);
}

} // namespace
