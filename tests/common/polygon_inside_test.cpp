// Whether one polygon lies within another, with shared edges, equal polygons and polygons whose
// vertices all lie on the other's boundary.
#include <gtest/gtest.h>

#include <vector>

#include "common/polygon.h"
#include "geom_test_util.h"

namespace {

// The expected answer is whether a lies in b, where running along b's boundary still counts as
// inside.
struct InsideCase {
    const char* what;
    std::vector<P3> a, b;
    bool inside;
};

const std::vector<P3> kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
// A U open at the top between x 10 and 20.
const std::vector<P3> kU = {{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                            {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};

TEST(PolygonInsidePolygon, TableOfCases)
{
    // Vertices that are not on the other outline stay at least 5 away from it, so a tolerance of 1
    // cannot blur a case.
    setGeometricTolerance(1.0);
    // Testing vertices alone is not enough. The gap's four corners are all vertices of the U, yet
    // its area is outside. In the last case all four vertices are inside the feet, but the edge
    // from (5, 20) to (25, 20) leaves the U between x = 10 and 20.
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
        // EXPECT, not ASSERT, lets the loop go on after a mismatch, so both lists are still freed
        // and the remaining cases run.
        EXPECT_EQ(isPolygonInsidePolygon(a, b), c.inside) << c.what;
        freeVertexList(a);
        freeVertexList(b);
    }
}

} // namespace
