// Degenerate and hostile input: every operation answers without crashing or leaking.
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/contour.h"
#include "common/polygon.h"
#include "common/triangulate.h"
#include "geom_test_util.h"
#include "host/hostinput.h"

namespace {

// Feeds malformed and extreme rings through the polygon, contour and triangulation functions. In
// the big loop nothing is asserted about the results: getting through each ring is itself the
// check, and exact answers are expected just for null input, NaN arguments and an arc of radius 0.
// Each ring becomes fresh vertex lists through numbered or makeList, since intersectPolygons and
// the cleaning calls take or replace the heads they are given.
class Degenerate : public GeomTest {};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Covers an empty ring, a single point, one point repeated, collinear points, a ring that runs
// past its own start, a self-crossing ring, a NaN coordinate, and coordinates of 1e300, whose
// products overflow a double to infinity.
std::vector<std::vector<P3>> degenerateRings()
{
    return {
        {},
        {{1, 1, 0}},
        {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
        {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}},
        {{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}},
        {{0, 0, 0}, {kNaN, 1, 0}, {2, 2, 0}},
        {{0, 0, 0}, {1e300, 0, 0}, {1e300, 1e300, 0}},
    };
}

// Stores each vertex's index in its pointer field, so vertex 2 carries the value 2 cast to a
// pointer; it is a number, not an address to follow. An empty ring gives a null head.
VertexNode* numbered(const std::vector<P3>& pts)
{
    VertexNode* head = nullptr;
    for (size_t i = 0; i < pts.size(); ++i) {
        GeomPoint q{pts[i].x, pts[i].y, pts[i].z};
        appendVertex(&head, q, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)), 0);
    }
    return head;
}

TEST_F(Degenerate, EveryOperationAnswers)
{
    Matrix4x4 I;
    setIdentityMatrix(&I);
    GeomPoint p{1, 1, 0};
    for (const auto& ring : degenerateRings()) {
        // The index of the last vertex, so the empty ring passes -1 together with a null list.
        int last = static_cast<int>(ring.size()) - 1;
        freePolygonList(triangulateVertexListToFaceList(numbered(ring), last, &I));
        VertexNode* a = makeList(ring);
        VertexNode* b = makeList({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
        freePolygonList(intersectPolygons(&a, &b));
        // Both lists are built anew, because the call above received the heads by address. A ring
        // against itself makes all the edges coincide.
        a = makeList(ring);
        b = makeList(ring);
        freePolygonList(intersectPolygons(&a, &b));
        VertexNode* l = makeList(ring);
        (void)pointInPolygon(p, l, 1);
        (void)isPointInsideByInsertion(p, l, 1);
        (void)computePolygonAreaByEars(l);
        (void)getPolygonWinding(l);
        (void)isSimplePolygon(l);
        double c[4];
        (void)computePolygonPlane(l, c, c + 1, c + 2, c + 3);
        int rev = 0;
        // The head is taken back at each step, as the vertex it pointed to may be among those
        // removed; the final free needs the current one.
        l = forcePolygonWinding(1, l, &rev);
        l = removeCollinearVertices(l, 0);
        l = removeMiddleCollinearVertices(l);
        l = removeVerticesOnSegments(l);
        l = removeFlatVertices(l, 1e-6);
        freeVertexList(l);
        // The degenerate ring becomes a hole in a 20 by 20 square; further down it stands alone as
        // the outer contour.
        PolygonNode* rings = newPolygonNode(makeList({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}));
        rings->next = newPolygonNode(makeList(ring));
        int unbridged = 0;
        PolygonNode* refs = bridgeHolesIntoContour(rings, &unbridged);
        freePolygonNodes(refs);
        freePolygonList(rings);
        rings = newPolygonNode(makeList(ring));
        freePolygonNodes(bridgeHolesIntoContour(rings, nullptr));
        freePolygonList(rings);
    }
    EXPECT_EQ(bridgeHolesIntoContour(nullptr, nullptr), nullptr);
    VertexNode* n1 = nullptr;
    VertexNode* n2 = nullptr;
    EXPECT_EQ(intersectPolygons(&n1, &n2), nullptr);
    EXPECT_EQ(intersectPolygons(nullptr, nullptr), nullptr);
    EXPECT_EQ(contourSegmentsToVertexList(nullptr, 0, 1), nullptr);
    GeomPoint ctr{0, 0, 0};
    EXPECT_EQ(approximateArcByChords(kNaN, ctr, 10, 0, 1, nullptr, 0, std::nullopt), nullptr);
    EXPECT_EQ(approximateArcByChords(1, ctr, kNaN, 0, 1, nullptr, 0, std::nullopt), nullptr);
}

TEST_F(Degenerate, UnclosableChainsAndUndividableArcs)
{
    std::string shown;
    // The sink appends to a local string by reference, so it has to be reset before the test
    // returns.
    gch::setOutputSink([&shown](std::string_view s) { shown.append(s); });
    // An arc of radius 0 cannot be divided: the alert, and no contour.
    GeomPoint c{0, 0, 0}, second{0, 0, 1};
    ContourSegment* arc = initContourSegment(c, second, std::nullopt, 1, nullptr);
    EXPECT_EQ(contourSegmentsToVertexList(arc, 0, 1.0), nullptr);
    EXPECT_NE(shown.find(std::string("** ") + kMsgArcTooFine + " **"), std::string::npos) << shown;
    gch::setOutputSink(nullptr);
}

} // namespace
