// Dimension chains: points ordered along the line, rounded texts with their raised half or
// quarter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dimchain.h"
#include "common/geom.h"
#include "common/sysvars.h"
#include "dxf/OdDxf.h"
#include "projectdata/dimchain_draw.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/dimchain_fixture.h"
#include "tests/projectdata/pd_test_drawings.h"

namespace {

// With halves, a fraction above 0.25 and up to 0.75 becomes a raised 5: 312.25 gives plain 312,
// 312.3 and 312.75 give 312 and 5, 312.8 gives 313. With quarters, 312.3 gives 25, 312.7 gives 75
// and 312.9 goes up to 313.
TEST_F(DimensionChain, RoundingToHalvesAndQuarters)
{
    struct Case {
        double length;
        int quarters;
        double rounded;
        const char* sup;
    };
    const Case cases[] = {
        {312.2, 0, 312, ""},  {312.3, 0, 312, "5"},  {312.4, 0, 312, "5"}, {312.8, 0, 313, ""},
        {312.75, 0, 312, "5"}, {312.25, 0, 312, ""}, {312.3, 1, 312, "25"}, {312.9, 1, 313, ""},
        {312.5, 1, 312, "5"}, {312.7, 1, 312, "75"}, {312.1, 1, 312, ""},  {0.4, 0, 0, "5"},
    };
    for (const Case& c : cases) {
        setSetupShort(127, static_cast<int16_t>(c.quarters));
        // The outputs start at values that no case expects, so an output left unwritten fails the
        // check.
        double rounded = -1;
        std::string sup = "x";
        roundDimensionValue(c.length, rounded, sup);
        EXPECT_DOUBLE_EQ(rounded, c.rounded) << c.length << " quarters " << c.quarters;
        EXPECT_EQ(sup, c.sup) << c.length << " quarters " << c.quarters;
    }
    // Millimetres: the count is of centimetres, the result in drawing units again.
    setSetupShort(127, 0);
    // With ten drawing units to the centimetre, 3124 is 312.4 cm, which rounds to 312 with a
    // raised 5; 312 times 10 gives back 3120.
    setSetupReal(kSetupSFTMTCM, 10.0);
    double rounded = 0;
    std::string sup;
    roundDimensionValue(3124.0, rounded, sup);
    EXPECT_DOUBLE_EQ(rounded, 3120.0);
    EXPECT_EQ(sup, "5");
}

// The value is written as it comes, without rounding: 7.6 stays 7.6, and setting 128 only turns
// the point into a comma. Negative numbers, zero and whole numbers ending in zeros are here
// because trimming trailing zeros could spoil them, as 100 into 1.
TEST_F(DimensionChain, TextsGiveTheRightDigitsForEveryValue)
{
    setSysVarReal("DIMLFAC", 1.0);
    setSysVarReal("DIMSCALE", 100.0);
    struct Case {
        double value;
        int comma;
        const char* number;
    };
    const Case cases[] = {
        {312, 0, "312"},   {7, 0, "7"},        {7.6, 0, "7.6"},   {7.6, 1, "7,6"},  {12.25, 0, "12.25"},
        {99, 0, "99"},     {-7, 0, "-7"},      {-12.5, 0, "-12.5"}, {0.5, 0, "0.5"}, {-0.5, 0, "-0.5"},
        {0, 0, "0"},       {1000.8, 0, "1000.8"}, {100, 0, "100"},
    };
    for (const Case& c : cases) {
        setSetupShort(128, static_cast<int16_t>(c.comma));
        std::string out;
        // A negative last argument lets the height of the raised part be worked out: 2.5 times
        // DIMSCALE 100 times 0.714 is 178.5.
        formatDimensionText(2.5, c.value, "5", out, -1);
        EXPECT_EQ(out, std::string(c.number) + "\\H178.500000;\\S5^") << c.value;
    }
    setSetupShort(128, 0);
    std::string out;
    // A positive height is taken as given, without the scale. With no raised digits the stacked
    // part is still written, only empty.
    formatDimensionText(2.5, 312, "", out, 3.0);
    EXPECT_EQ(out, "312\\H3.000000;\\S^");
}

// The minimum wins over fewer needed digits: 12.5 with minimum 3 gives 3. The extra argument is no
// upper limit, as 0.125 with 2 still gives 3, but it decides how small a remainder counts:
// 1.0000001 gives 0 with 2 and 7 with 4. For 1e25 the minimum comes back.
TEST_F(DimensionChain, NeededDecimals)
{
    struct Case {
        double value;
        int minimum, extra, expected;
    };
    const Case cases[] = {{12.5, 0, 2, 1}, {12.5, 3, 2, 3}, {12, 0, 2, 0}, {0.125, 0, 2, 3},
                          {-0.25, 0, 2, 2}, {1.0000001, 0, 2, 0}, {1.0000001, 0, 4, 7}, {1e25, 2, 2, 2}};
    for (const Case& c : cases) EXPECT_EQ(countNeededDecimals(c.value, c.minimum, c.extra), c.expected) << c.value;
}

// Each row of dump is x, y, z and the point's number. The number ties a projected point to its
// picked one, since the two lists run in opposite orders.
TEST_F(DimensionChain, PointsOrderedAlongTheLineAndNumbered)
{
    VertexNode* list = points({{5, 1, 0}, {1, 1, 0}, {3, 1, 0}});
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    double out = 0;
    VertexNode* picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    EXPECT_NEAR(out, gPi / 2, 1e-12);
    using R = std::vector<std::array<double, 4>>;
    // The projected list has y 0 and is numbered from 0 at its head; the picked list keeps y 1 and
    // ends with number 0.
    EXPECT_EQ(dump(list), (R{{5, 0, 0, 0}, {3, 0, 0, 1}, {1, 0, 0, 2}}));
    EXPECT_EQ(dump(picked), (R{{1, 1, 0, 2}, {3, 1, 0, 1}, {5, 1, 0, 0}}));
    freeVertexList(list);
    freeVertexList(picked);

    // Points below the line: the chain runs from the other side. Two points on one projection
    // keep the nearer; all points on the line give the line's direction plus pi/2.
    list = points({{1, -1, 0}, {4, -3, 0}, {4, -1, 0}, {8, -2, 0}});
    // Of the two points at x 4, the one at y -1 is nearer to the line than the one at y -3 and is
    // kept, so four points give three numbers. Below the line the order is by rising x.
    picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    EXPECT_NEAR(out, -gPi / 2, 1e-12);
    EXPECT_EQ(dump(list), (R{{1, 0, 0, 0}, {4, 0, 0, 1}, {8, 0, 0, 2}}));
    EXPECT_EQ(dump(picked), (R{{8, -2, 0, 2}, {4, -1, 0, 1}, {1, -1, 0, 0}}));
    freeVertexList(list);
    freeVertexList(picked);

    list = points({{2, 0, 0}, {6, 0, 0}, {2, 0, 0}});
    picked = orderDimensionPoints(&list, 1.0, a, b, 0.0, &out);
    EXPECT_NEAR(out, gPi / 2, 1e-12);
    // The repeated point at x 2 is merged, and with no side to choose from the chain runs from the
    // larger x, as for points above the line.
    EXPECT_EQ(dump(list), (R{{6, 0, 0, 0}, {2, 0, 0, 1}}));
    freeVertexList(list);
    freeVertexList(picked);
}

} // namespace
