// The gable's rings as the preview and the command compute them.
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
