// Whether one polygon lies within another, boundaries touching allowed: tables of shapes, with
// shared edges, equal polygons and polygons whose vertices all lie on the other's boundary.
#include <gtest/gtest.h>

#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "geom_test_util.h"

namespace {

using Ring = std::vector<GeomPoint>;

Ring rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

} // namespace

TEST(PolygonInsidePolygon, TableOfShapes)
{
    setGeometricTolerance(1.0);
    // An L-shaped B: the notch x 5..10, y 5..10 is outside it.
    const Ring L = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
    struct Case {
        const char* what;
        Ring a, b;
        int inside;
    };
    const Case cases[] = {
        {"strictly inside", rect(2, 2, 4, 4), rect(0, 0, 10, 10), 1},
        {"sharing an edge from inside", rect(0, 2, 4, 4), rect(0, 0, 10, 10), 1},
        {"the same square", rect(0, 0, 10, 10), rect(0, 0, 10, 10), 1},
        {"a vertex outside", rect(8, 8, 12, 9), rect(0, 0, 10, 10), 0},
        {"around B", rect(-1, -1, 11, 11), rect(0, 0, 10, 10), 0},
        {"all vertices in the L but spanning the notch", {{1, 4}, {9, 4}, {4, 9}}, L, 0},
        {"inside the L's lower arm", rect(6, 1, 9, 4), L, 1},
        {"a corner in the notch", rect(4, 4, 6, 6), L, 0},
        {"beside B, touching along an edge", rect(10, 0, 12, 10), rect(0, 0, 10, 10), 0},
        {"within the tolerance of B's edge", rect(0.05, 1, 3, 3), rect(0.1, 0, 10, 10), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(isPolygonInsidePolygon(c.a, c.b), c.inside) << c.what;
}

TEST(PolygonInsidePolygon, SamePointWithinTolerancePerCoordinate)
{
    EXPECT_TRUE(isSamePoint2dWithin({0, 0, 5}, {0.1, -0.1, 0}, 0.1));
    EXPECT_FALSE(isSamePoint2dWithin({0, 0}, {0.1001, 0}, 0.1));
    EXPECT_FALSE(isSamePoint2dWithin({0, 0}, {0, -0.2}, 0.1));
}

namespace {

struct InsideCase {
    const char* what;
    std::vector<P3> a, b;
    bool inside;
};

const std::vector<P3> kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
// A U open at the top between x 10 and 20.
const std::vector<P3> kU = {{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                            {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};

TEST(PolygonInsidePolygon, SharedEdgesEqualPolygonsAndVerticesOnTheBoundary)
{
    setGeometricTolerance(1.0);
    const InsideCase cases[] = {
        {"well inside", {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}}, kSquare, true},
        {"the other way round", kSquare, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}}, false},
        {"equal", kSquare, kSquare, true},
        {"equal, run the other way", {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}}, kSquare, true},
        {"half sharing three edges", {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}, {0, 100, 0}}, kSquare, true},
        {"crossing out", {{50, 50, 0}, {150, 50, 0}, {150, 60, 0}, {50, 60, 0}}, kSquare, false},
        {"beside, sharing an edge", {{100, 0, 0}, {150, 0, 0}, {150, 100, 0}, {100, 100, 0}}, kSquare, false},
        {"the gap of a U, every vertex on its boundary", {{10, 10, 0}, {20, 10, 0}, {20, 30, 0}, {10, 30, 0}}, kU,
         false},
        {"a foot of the U", {{0, 0, 0}, {10, 0, 0}, {10, 30, 0}, {0, 30, 0}}, kU, true},
        {"vertices inside, an edge across the gap", {{5, 20, 0}, {25, 20, 0}, {25, 25, 0}, {5, 25, 0}}, kU, false},
    };
    for (const InsideCase& c : cases) {
        VertexNode* a = makeList(c.a);
        VertexNode* b = makeList(c.b);
        EXPECT_EQ(isPolygonInsidePolygon(a, b) != 0, c.inside) << c.what;
        freeVertexList(a);
        freeVertexList(b);
    }
}

} // namespace
