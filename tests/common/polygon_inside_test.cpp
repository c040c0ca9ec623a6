// Whether one polygon lies within another, boundaries touching allowed: a table of shapes.
#include <gtest/gtest.h>

#include <vector>

#include "common/geom.h"
#include "common/polygon.h"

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
