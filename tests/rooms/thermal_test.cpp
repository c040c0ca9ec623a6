// The pieces of the thermal model and its export that stand alone (the compass sectors, the
// perimeter expressions, the number check of the export, the XML names made of user text), and
// a room laid by hand in the test process: its storey kept from its label, the file's text.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "roofs/falda.h"
#include "rooms/room_calc.h"
#include "rooms/thermal_export.h"
#include "rooms/thermal_model.h"
#include "tests/rooms/room_fixture.h"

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

// ---- a room laid by hand, in the test process ------------------------------------------------

namespace {

void make(resbuf* list)
{
    gcdbEntMake(list);
    odutRelRb(list);
}

// One room 400 x 300 inside walls 20 thick on the storey at `level`, `dx` along x, labelled with
// `use` and `number`, heated; a slab on the storey; with `first` the blocks and a north arrow
// turned a quarter to the left.
void layRoom(double level, const char* use, int number = 7, double dx = 0, bool first = true)
{
    const std::string suffix = "$" + formatCFixed(level, 3);
    const std::string walls = "EDFX2DMURI" + suffix;
    auto face = [&](double x0, double y0, double x1, double y1) {
        const double a[3] = {x0 + dx, y0, level}, b[3] = {x1 + dx, y1, level};
        make(odutBuildList(RTDXF0, "LINE", 8, walls.c_str(), 10, a, 11, b, RTNONE));
    };
    face(0, 0, 400, 0);
    face(400, 0, 400, 300);
    face(400, 300, 0, 300);
    face(0, 300, 0, 0);
    face(-20, -20, 420, -20);
    face(420, -20, 420, 320);
    face(420, 320, -20, 320);
    face(-20, 320, -20, -20);
    const double o[3] = {0, 0, 0}, e[3] = {1, 0, 0};
    for (const char* name : {"PROVA", "NORD"}) {
        if (!first) break;
        make(odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 10, o, RTNONE));
        make(odutBuildList(RTDXF0, "LINE", 10, o, 11, e, RTNONE));
        make(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    }
    for (const char* app : {kAppRoomLabel, kAppVFalda}) gcdbRegApp(app);
    const double at[3] = {200 + dx, 150, level}, north[3] = {-500, 0, 0};
    if (first) make(odutBuildList(RTDXF0, "INSERT", 8, "NORD", 2, "NORD", 10, north, 50, gPi / 2, RTNONE));
    const std::string labels = "EDFX2DDATIVANI" + suffix;
    resbuf* label = odutBuildList(RTDXF0, "INSERT", 8, labels.c_str(), 2, "PROVA", 10, at, -3, 1001, kAppRoomLabel,
                                  1000, "VANI", RTNONE);
    for (int v = 60; v <= 85; ++v) {
        resbuf* item = v == 75   ? odutBuildList(1000, use, RTNONE)
                       : v == 78 ? odutBuildList(1040, static_cast<double>(number), RTNONE)
                       : v == 73 ? odutBuildList(1040, 1.0, RTNONE)
                                 : odutBuildList(1040, 0.0, RTNONE);
        resbuf* tail = label;
        while (tail->rbnext) tail = tail->rbnext;
        tail->rbnext = item;
    }
    resbuf* tail = label;
    while (tail->rbnext) tail = tail->rbnext;
    tail->rbnext = odutBuildList(1011, at, 1011, at, RTNONE);
    make(label);
    const std::string slabs = "EDFX3DSOLAI" + suffix;
    const double p[4][3] = {
        {-20 + dx, -20, level}, {420 + dx, -20, level}, {420 + dx, 320, level}, {-20 + dx, 320, level}};
    resbuf* slab = odutBuildList(RTDXF0, "INSERT", 8, slabs.c_str(), 2, "PROVA", 10, o, -3, 1001, kAppVFalda, 1000,
                                 "SOLAIO", 1000, "0", 1040, 25.0, 1070, 2, 1002, "{", RTNONE);
    tail = slab;
    while (tail->rbnext) tail = tail->rbnext;
    for (const auto& q : p) {
        tail->rbnext = odutBuildList(1011, q, 1070, 1, RTNONE);
        while (tail->rbnext) tail = tail->rbnext;
    }
    tail->rbnext = odutBuildList(1002, "}", RTNONE);
    make(slab);
}

using ThermalHandLaid = roomtest::RoomDrawing;

TEST_F(ThermalHandLaid, AStoreyWhoseLevelNeedsMoreDecimalsKeepsItsRoom)
{
    // The level printed with two decimals reads back as 12.35, no storey: the room keeps the
    // storey of its label all the same.
    layRoom(12.345, "Bagno");
    CDEFVANI model;
    ASSERT_EQ(model.build(), 1) << output();
    ASSERT_EQ(model.rooms().size(), 1u);
    const VanoRec& r = model.rooms().front();
    EXPECT_EQ(r.storey, "12.35");
    ASSERT_EQ(r.level, 0) << output();
    EXPECT_EQ(r.grossArea, "14.96"); // 440 x 340, every wall whole for a heated room
    // North points to -x: the south wall faces west, and so round.
    std::multiset<std::string> exposures;
    for (const PareteRec& w : r.walls) exposures.insert(w.exposure);
    EXPECT_EQ(exposures, (std::multiset<std::string>{"E", "N", "S", "W"}));
    for (const PareteRec& w : r.walls)
        if (w.length == "4.00") EXPECT_TRUE(w.exposure == "W" || w.exposure == "E") << w.exposure;
    ASSERT_EQ(r.slabs.size(), 2u);
    EXPECT_EQ(r.slabs.back().exposure, "FONDO");
    EXPECT_EQ(r.slabs.back().structure, "Solaio12.35_25.00");
    // Nothing over the only storey: no height, which the export refuses by name.
    EXPECT_EQ(checkThermalModel(model),
              "Il vano: 7 non ha altezza nulla o negativa.\nNon è possibile esportare il file xml.");
}

TEST_F(ThermalHandLaid, AFloorSharedOverLessThanTheSmallestPieceIsLeftOut)
{
    // The upper room moved along x: its gross plan (440 wide) meets the lower one's over a strip
    // 340 deep, of half the smallest piece (1000 tolerances), twice it, or the whole plan.
    const double smallest = 1000 * gTolerance;
    struct Case {
        double shift;
        std::size_t floors;
    } cases[] = {{440 - 0.5 * smallest / 340, 0}, {440 - 2 * smallest / 340, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        open("");
        layRoom(0.0, "Sotto", 1);
        layRoom(300.0, "Sopra", 2, c.shift, false);
        CDEFVANI model;
        ASSERT_EQ(model.build(), 1) << output();
        ASSERT_EQ(model.rooms().size(), 2u);
        const VanoRec& upper = model.rooms().front().code == "2" ? model.rooms().front() : model.rooms().back();
        std::size_t floors = 0;
        for (const SolaioRec& s : upper.slabs) floors += s.kind == SlabKind::Floor;
        EXPECT_EQ(floors, c.floors);
        for (const SolaioRec& s : upper.slabs)
            if (s.kind == SlabKind::Floor) EXPECT_EQ(s.exposure, "V1_Sotto");
    }
}

TEST_F(ThermalHandLaid, TheFileEscapesWhatTheUserTypedAndNamesItsElementsValidly)
{
    layRoom(0.0, "Bagno <1> & \"co\" \xCE\xA9");
    CDEFVANI model;
    ASSERT_EQ(model.build(), 1) << output();
    const std::string xml = formatThermalXml(model, "1 casa");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<_1_casa NomeOriginale=\"1 casa\">\n", 0),
              0u)
        << xml;
    EXPECT_NE(xml.find("\t<Vano7_Bagno__1_____co___ id=\"7\" Descrizione=\"Bagno &lt;1&gt; &amp; &quot;co&quot; &#937;\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("NomeOriginale=\"Vano7_Bagno &lt;1&gt; &amp; &quot;co&quot; &#937;\">\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find("\t</Vano7_Bagno__1_____co___>\n</_1_casa>\n"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<Soffitto"), std::string::npos);
    // The omega has no byte in the file's encoding: it travels as a reference.
    EXPECT_EQ(encodeThermalXml(xml).find('?'), xml.find('?'));
}

} // namespace
