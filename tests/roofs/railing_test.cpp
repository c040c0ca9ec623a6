// The mitre stretch of a railing's section and the blocks along a straight piece: finite where
// the path turns back, the blocks spread by the rounded count.
#include <gtest/gtest.h>

#include <cmath>

#include "common/geom.h"
#include "roofs/railing.h"

TEST(Railings, MitreScaleIsFiniteEvenWhereThePathTurnsBack)
{
    struct Case {
        OdGeVector3d in, out;
        double scale;
    };
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 1.0},
        {{1, 0, 0}, {0, 1, 0}, std::sqrt(2.0)},
        {{2, 0, 0}, {0, -5, 0}, std::sqrt(2.0)},
        {{1, 0, 0}, {-1, 0, 0}, 0.0}, // a U-turn: no mitre
        {{0, 0, 0}, {1, 0, 0}, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(getMitreScale(c.in, c.out), c.scale, 1e-12);
}

TEST(Railings, BlocksAlongAPieceByTheRoundedCount)
{
    struct Case {
        double length, distance, spacing;
        std::size_t count;
        double first, last;
    };
    const Case cases[] = {
        {400, 5, 20, 21, 5, 395},   // 19.5 goes up
        {400, 5, 20.6, 20, 5, 395}, // 18.93 goes up to 19
        {9, 5, 20, 0, 0, 0},        // shorter than twice the distance
        {10, 5, 20, 1, 5, 5},       // nothing between: one block
        {400, 5, 0, 0, 0, 0},       // no spacing: nothing, never a division by zero
    };
    for (const Case& c : cases) {
        const std::vector<double> d = railingBlockDistances(c.length, c.distance, c.spacing);
        ASSERT_EQ(d.size(), c.count) << c.length << " " << c.spacing;
        if (d.empty()) continue;
        EXPECT_NEAR(d.front(), c.first, 1e-9);
        EXPECT_NEAR(d.back(), c.last, 1e-9);
    }
}

TEST(Railings, BlocksAlongAnArcOnItsRadii)
{
    struct Case {
        double radius, sweepDegrees, spacing;
        std::size_t count;
    };
    const Case cases[] = {
        {100, 90, 20, 7},   // half chord angle asin(0.1): 7.84 steps go up to 8
        {100, 90, 90, 1},   // 1.68 steps go up to 2: one block in the middle
        {100, 10, 20, 0},   // a single step: none inside
        {19.9, 180, 20, 0}, // radius below the spacing
        {100, 90, 0, 0},    // no spacing: nothing, never a division by zero
    };
    for (const Case& c : cases) {
        const double sweep = c.sweepDegrees * gPi / 180;
        const std::vector<double> a = railingArcBlockAngles(c.radius, sweep, c.spacing);
        ASSERT_EQ(a.size(), c.count) << c.radius << " " << c.sweepDegrees << " " << c.spacing;
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], (k + 1) * sweep / (c.count + 1), 1e-12);
    }
}
