// The pieces of the thermal model and its export that stand alone: the compass sectors, the
// perimeter expressions, the number check of the export and the XML names made of user text.
#include <gtest/gtest.h>

#include <cmath>

#include "common/geom.h"
#include "rooms/thermal_export.h"
#include "rooms/thermal_model.h"

namespace {

TEST(ThermalCompass, TheSectorOfAnOutwardNormalFromNorthCounterClockwise)
{
    const double d = gPi / 4;
    struct Case {
        double sweep; // counter-clockwise from north
        const char* sector;
    } cases[] = {
        {0.0, "N"},     {0.25 * d, "N"}, {0.5 * d, "NW"}, {d, "NW"},      {2 * d, "W"},  {3 * d, "SW"},
        {4 * d, "S"},   {5 * d, "SE"},   {6 * d, "E"},    {6.5 * d, "E"}, {7 * d, "NE"}, {7.5 * d, "NE"},
        {7.9 * d, "N"},
    };
    for (double north : {gPi / 2, 0.3, 5.0})
        for (const Case& c : cases)
            EXPECT_EQ(getCompassExposure(north + c.sweep, north), c.sector) << c.sweep / d << " from " << north;
}

TEST(ThermalPerimeter, EdgesInRingOrderWithTheClosingEdgeLast)
{
    const std::vector<GeomPoint> ring = {{0, 0, 0}, {300, 0, 0}, {300, 400, 0}};
    EXPECT_EQ(formatPerimeterExpression(ring, 0.01, 2), "3.00+4.00+5.00");
    EXPECT_EQ(formatPerimeterExpression(ring, 1.0, 0), "300+400+500");
    EXPECT_EQ(formatPerimeterExpression({}, 0.01, 2), "");
}

TEST(ThermalExportCheck, OnlyAPositiveNumberPassesTheNumberCheck)
{
    struct Case {
        const char* text;
        bool passes;
    } cases[] = {
        {"2.70", true},  {"0.00", false}, {"-1.00", false}, {"0.0000001", false}, {"0.0000002", true},
        {"", false},     {"abc", false},  {"12abc", false}, {" 3.5 ", true},      {"1e3", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isPositiveFigure(c.text), c.passes) << '"' << c.text << '"';
}

TEST(ThermalExportNames, UserTextBecomesAValidNameOnlyWhereItMustChange)
{
    struct Case {
        const char* text;
        const char* name;
        bool changed;
    } cases[] = {
        {"Vano1_Cucina", "Vano1_Cucina", false},
        {"Vano12_Soggiorno-pranzo.2", "Vano12_Soggiorno-pranzo.2", false},
        {"Vano3_Camera è più", "Vano3_Camera_è_più", true},
        {"Vano4_<A&B>", "Vano4__A_B_", true},
        {"Vano5_a:b\"c'd", "Vano5_a_b_c_d", true},
        {"Vano6_\xE2\x82\xAC", "Vano6__", true}, // the euro sign has a byte but is no name character
        {"casa 2", "casa_2", true},
        {"2casa", "_2casa", true},
        {"", "_", true},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(xmlNameOf(c.text, changed), c.name) << c.text;
        EXPECT_EQ(changed, c.changed) << c.text;
    }
}

TEST(ThermalExportBytes, WindowsBytesWithCrLfAndReferencesForTheRest)
{
    EXPECT_EQ(encodeThermalXml("<a b=\"\xC3\xA8\"/>\n"), "<a b=\"\xE8\"/>\r\n");
}

} // namespace
