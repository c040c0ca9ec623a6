// The gable's rings and the edge visibility toggles, as the outline jig computes them.
#include <gtest/gtest.h>

#include "roofs/outline_input.h"

namespace {

// The unit computation behind the preview: a collapsed roof when the front pitches cannot fit
// along the eaves side (kind 3) or are wider than the roof (kind 1); nothing for a side of one
// point.
TEST(GableRings, KindsOfClip)
{
    GableParameters g;
    g.slope = 50;
    g.eavesHeight = 300;
    g.frontPitches = true;
    g.imposeFrontWidth = true;
    g.frontSlope = 10;
    GableRings out;
    g.frontWidth = 500;
    ASSERT_TRUE(computeGableRings(g, {0, 0, 0}, {300, 0, 0}, {0, 1000, 0}, out));
    EXPECT_EQ(out.clipKind, 3); // the clip of 1250 is longer than half the side
    g.frontWidth = 2000;
    ASSERT_TRUE(computeGableRings(g, {0, 0, 0}, {3000, 0, 0}, {0, 1000, 0}, out));
    EXPECT_EQ(out.clipKind, 1);
    for (const auto& p : out.rings[0]) EXPECT_EQ(p, out.rings[1][2]);
    EXPECT_FALSE(computeGableRings(g, {5, 5, 0}, {5, 5, 0}, {0, 1000, 0}, out));
}

} // namespace

namespace {

// The two visibility toggles: the jig's turns arc chords into plain edges, the editing
// command's leaves them; both undo themselves on the pending codes and the plain ones.
TEST(EdgeToggle, Tables)
{
    struct Case {
        int code, jig, editing;
    };
    const Case cases[] = {{1, 0, 0}, {0, 1, 1}, {-1, -2, -2}, {99, -2, -2}, {-2, -1, -1},
                          {98, -1, -1}, {101, 0, 101}, {100, 1, 100}, {91, 91, 91}};
    for (const Case& c : cases) {
        EXPECT_EQ(toggledEdgeCode(c.code, EdgeToggle::Jig), c.jig) << c.code;
        EXPECT_EQ(toggledEdgeCode(c.code, EdgeToggle::RoofEditing), c.editing) << c.code;
    }
    EXPECT_EQ(toggledEdgeCode(toggledEdgeCode(1, EdgeToggle::Jig), EdgeToggle::Jig), 1);
    EXPECT_EQ(toggledEdgeCode(toggledEdgeCode(101, EdgeToggle::Jig), EdgeToggle::Jig), 1);
}

} // namespace
