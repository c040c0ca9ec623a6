// The divisions of a cross vault's arcs: from the print scale's chord length, never below ten,
// whatever the chord (nothing, negative, not a number, longer than the arc) and never without end.
#include <gtest/gtest.h>

#include <cmath>

#include "roofs/cross_vault.h"

TEST(CrossVaults, DivisionsFollowTheChordAndNeverFallBelowTen)
{
    struct Case {
        double chord;
        int divisions;
    };
    // b + R = 340 over a half turn: 340 * 0.25 * pi = 267.04 of arc.
    const Case cases[] = {{0.0, 10}, {-5.0, 10}, {std::nan(""), 10}, {1000.0, 10}, {10.0, 26}, {1e-12, 100000}};
    for (const Case& c : cases) EXPECT_EQ(crossVaultDivisions(140.0, 200.0, 0.0, c.chord), c.divisions) << c.chord;
}
