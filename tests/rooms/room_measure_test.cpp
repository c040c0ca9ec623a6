// A room measured from hand-laid wall faces, openings, pillars and polylines: the floor with
// its deductions, the opening surfaces and what the plaster loses to them, the wall perimeter
// beside a functional line, imposed values, the two sides of an opening between two rooms,
// and a room taken from a polyline.
#include <gtest/gtest.h>

#include <cmath>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "rooms/room_objects.h"
#include "tests/rooms/room_fixture.h"
#include "tests/walls/wall_graph_helpers.h"

using namespace roomtest;
using wallgraph_test::P;

namespace {

constexpr double kHeight = 300.0;

class RoomMeasure : public RoomDrawing {
protected:
    // The four inner faces of a room from (x0, y0) to (x1, y1).
    void walls(double x0, double y0, double x1, double y1, const char* layer = "EDFX2DMURI$0")
    {
        ads_name e;
        const P a{x0, y0, 0}, b{x1, y0, 0}, c{x1, y1, 0}, d{x0, y1, 0};
        wallgraph_test::line(a, b, e, layer);
        wallgraph_test::line(b, c, e, layer);
        wallgraph_test::line(c, d, e, layer);
        wallgraph_test::line(d, a, e, layer);
    }
    static CArrayDefEti heightOnly()
    {
        CArrayDefEti t;
        CDefEti f;
        f.code = "$70";
        f.variable = 70;
        f.value = "300";
        t.fields.push_back(f);
        return t;
    }
    // The room around the point measured with a flat ceiling of kHeight.
    bool measure(CCALCVANI& room, const OdGePoint3d& at)
    {
        if (room.fields.fields.empty()) room.fields = heightOnly();
        CFACCIATE graph;
        buildRoomGraph(graph, 0.0);
        return room.measureRoomAtPoint(at, graph) == 1;
    }
    static void polyline(const std::vector<P>& v, const char* app, const char* layer = "0")
    {
        if (app) gcdbRegApp(app);
        wallgraph_test::Chain c;
        c.add(odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, layer, 100, "AcDbPolyline", 90,
                            static_cast<int>(v.size()), 70, 1, RTNONE));
        for (const P& p : v) c.p(10, p);
        // The mark DETRAIPOLI puts on a deduction area.
        if (app) c.add(odutBuildList(-3, 1001, app, 1070, 1, RTNONE));
        ads_name e;
        wallgraph_test::makeEntity(c.head, e);
    }
    static std::vector<P> square(double x, double y, double side)
    {
        return {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
    }
    // An INSERT carrying the stair outline deducted from floors.
    static void stairOutline(const std::vector<P>& outline)
    {
        gcdbRegApp(kAppStairDeduction);
        wallgraph_test::ensureBlock("EDFXSCALA");
        wallgraph_test::Chain c;
        c.add(odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DSCALE$0", 2, "EDFXSCALA", 10, outline[0].data(), RTNONE));
        c.add(odutBuildList(-3, 1001, kAppStairDeduction, RTNONE));
        for (const P& p : outline) c.p(1011, p);
        ads_name e;
        wallgraph_test::makeEntity(c.head, e);
    }
};

TEST_F(RoomMeasure, FloorDeductionsAsTheSettingsAsk)
{
    // Room 600 x 400; a pillar 40 x 40 at (100, 100); a stair outline 100 x 100 at (300, 100);
    // a marked deduction polygon 150 x 150 around a second pillar at (450, 250).
    struct Case {
        const char* what;
        bool stairs, pillars;
        double deducted;
    };
    const Case cases[] = {
        {"stairs and pillars", true, true, 1600 + 10000 + 22500},
        {"stairs only", true, false, 10000 + 22500},
        {"pillars only", false, true, 1600 + 22500},
        {"neither: only the marked polygon", false, false, 22500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("");
        walls(0, 0, 600, 400);
        ads_name e;
        wallgraph_test::pillar(square(80, 80, 40), e);
        wallgraph_test::pillar(square(430, 230, 40), e); // inside the polygon: never twice
        stairOutline(square(300, 100, 100));
        polyline(square(400, 200, 150), kAppDetraiPoligoni);
        setSetupShort(176, c.stairs ? 1 : 0);
        setSetupShort(177, c.pillars ? 1 : 0);
        CCALCVANI room;
        ASSERT_TRUE(measure(room, OdGePoint3d(200, 300, 0))) << output();
        EXPECT_NEAR(room.netArea, 600 * 400 - c.deducted, 1e-6);
    }
}

TEST_F(RoomMeasure, DeductionPolygonsThatLeaveTheRoomOrItsStoreyAreNotDeducted)
{
    walls(0, 0, 600, 400);
    polyline(square(550, 100, 100), kAppDetraiPoligoni);                    // across the wall
    polyline(square(100, 100, 50), kAppDetraiPoligoni, "EDFX2DDETRAZIONI$300"); // the storey above
    polyline(square(700, 100, 50), kAppDetraiPoligoni);                     // another room's
    polyline(square(200, 200, 50), nullptr);                                // not marked
    CCALCVANI room;
    ASSERT_TRUE(measure(room, OdGePoint3d(300, 300, 0)));
    EXPECT_NEAR(room.netArea, 600 * 400, 1e-6);
    EXPECT_NE(output().find("esce dal vano: non viene detratta"), std::string::npos) << output();
    EXPECT_EQ(output().find("esce dal vano", output().find("esce dal vano") + 1), std::string::npos) << output();
}

TEST_F(RoomMeasure, OpeningsLightingAndThePlasterTheyTakeAway)
{
    // A window 100 wide in the bottom wall: first size 2, second size 80 (the record's), its
    // lighting the width, its ventilating 7.5.
    struct Case {
        const char* what;
        double minimum, notDeducted;
        double plasterDeduction;
    };
    const Case cases[] = {
        {"deducted", 0.0, 0.0, 2 * 80.0},
        {"at the minimum", 80.0, 10.0, 2 * 80.0 - 10.0},
        {"just below the minimum", 80.0 + 1e-6, 0.0, 0.0},
        {"a part kept larger than the opening", 0.0, 500.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("");
        walls(0, 0, 600, 400);
        wallgraph_test::OpeningData d = wallgraph_test::straightOpening(200, 300, 0, -30);
        d.value7 = true;
        ads_name e;
        wallgraph_test::opening(d, e);
        setSetupReal(14, c.minimum);
        setSetupReal(15, c.notDeducted);
        CCALCVANI room;
        ASSERT_TRUE(measure(room, OdGePoint3d(300, 200, 0)));
        EXPECT_NEAR(room.lightingSurface, 100.0, 1e-9);
        EXPECT_NEAR(room.ventilatingSurface, 7.5, 1e-9);
        EXPECT_NEAR(room.openingArea, 160.0, 1e-9);
        EXPECT_NEAR(room.plasterDeductions, c.plasterDeduction, 1e-9);
        EXPECT_NEAR(room.plasterSurface, 600 * 400 + 2000 * kHeight - c.plasterDeduction, 1e-6);
        EXPECT_NEAR(room.averageHeight, kHeight, 0);
    }
}

TEST_F(RoomMeasure, AFunctionalLineClosesTheRoomButNoWall)
{
    ads_name e;
    const P a{0, 0, 0}, b{600, 0, 0}, c{600, 400, 0}, d{0, 400, 0};
    wallgraph_test::line(a, b, e);
    wallgraph_test::line(b, c, e);
    wallgraph_test::line(d, a, e);
    wallgraph_test::line(c, d, e, "EDFX2DLFUN$0");
    CCALCVANI room;
    ASSERT_TRUE(measure(room, OdGePoint3d(300, 200, 0))) << output();
    EXPECT_NEAR(room.perimeter, 2000.0, 1e-9);
    EXPECT_NEAR(room.wallPerimeter, 1400.0, 1e-9);
}

TEST_F(RoomMeasure, ImposedValuesAndTheAreaSwitch)
{
    walls(0, 0, 600, 400);
    ads_name e;
    wallgraph_test::opening(wallgraph_test::straightOpening(200, 300, 0, -30), e);
    CCALCVANI room;
    room.areaImposed = room.lightingImposed = true;
    room.imposedArea = 12345;
    room.imposedLighting = 6;
    room.areaToNetArea = false;
    ASSERT_TRUE(measure(room, OdGePoint3d(300, 200, 0)));
    EXPECT_EQ(room.netArea, 0.0);
    EXPECT_EQ(room.otherArea, 12345.0);
    EXPECT_EQ(room.lightingSurface, 6.0);
    EXPECT_NEAR(room.ventilatingSurface, 100.0, 1e-9); // measured: the lighting without its own
    EXPECT_NEAR(room.perimeter, 2000.0, 1e-9);
}

TEST_F(RoomMeasure, PointsThatFindNoClosedRoom)
{
    ads_name e;
    const P a{0, 0, 0}, b{600, 0, 0}, c{600, 400, 0}, d{0, 400, 0};
    wallgraph_test::line(a, b, e);
    wallgraph_test::line(b, c, e);
    wallgraph_test::line(c, d, e);
    CCALCVANI room;
    EXPECT_FALSE(measure(room, OdGePoint3d(300, 200, 0)));
    EXPECT_NE(output().find("Il contorno selezionato non è chiuso"), std::string::npos) << output();
    open("");
    EXPECT_FALSE(measure(room, OdGePoint3d(300, 200, 0)));
    EXPECT_NE(output().find("Il punto selezionato non è interno ad un vano chiuso"), std::string::npos);
}

TEST_F(RoomMeasure, ALabelTypeWithoutAHeightSaysSoAndTakesTheStoreyHeight)
{
    walls(0, 0, 600, 400);
    CCALCVANI room;
    room.labelType = "SENZA_ALTEZZA";
    CDefEti use;
    use.code = "$75";
    use.variable = 75;
    room.fields.fields.push_back(use);
    ASSERT_TRUE(measure(room, OdGePoint3d(300, 200, 0)));
    EXPECT_DOUBLE_EQ(room.averageHeight, getStoreyHeightAtLevel(0.0));
    EXPECT_NE(output().find("SENZA_ALTEZZA non ha il campo dell'altezza"), std::string::npos) << output();
}

// The schedule data of an opening as the engine writes it: 23 items after the application.
void addScheduleData(const ads_name e)
{
    gcdbRegApp(kAppOpeningSchedule);
    resbuf* l = gcdbEntGetX(e, OdRbList(odutBuildList(RTSTR, "*", RTNONE)).get());
    resbuf* t = l;
    while (t->rbnext) t = t->rbnext;
    t->rbnext = odutBuildList(1001, kAppOpeningSchedule, 1000, "PORTA", 1000, "PORTE", 1000, "T", 1000, "", 1000,
                              "", 1040, 0.0, 1000, "P-", 1070, 1, 1040, 0.0, 1040, 0.0, 1040, 0.0, 1070, 0, 1040, 0.0,
                              1040, 0.0, 1040, 0.0, 1070, 0, 1000, "", 1070, 0, 1000, "", 1000, "", 1040, 10.0, 1070,
                              1, 1040, 0.0, RTNONE);
    EXPECT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
}

std::vector<std::string> scheduleItems(const ads_name e)
{
    OdRbList list(getEntityXdata(e, kAppOpeningSchedule));
    std::vector<std::string> out;
    const resbuf* r = findXdataApp(list.get(), kAppOpeningSchedule);
    for (r = r ? r->rbnext : nullptr; r && r->restype != 1001; r = r->rbnext)
        out.push_back(r->restype == 1000   ? std::string(r->resval.rstring)
                      : r->restype == 1070 ? std::to_string(r->resval.rint)
                                           : formatCFixed(r->resval.rreal, 1));
    return out;
}

TEST_F(RoomMeasure, ADoorBetweenTwoRoomsLearnsBothOfThemOnItsTwoSides)
{
    // Two rooms 300 x 400 either side of a partition 10 thick at x = 300..310, a door in it
    // whose jambs begin on the left face.
    walls(0, 0, 300, 400);
    walls(310, 0, 610, 400);
    wallgraph_test::OpeningData d;
    d.insertion = {300, 100, 0};
    d.jamb1 = {{300, 100, 0}, {310, 100, 0}};
    d.jamb2 = {{300, 180, 0}, {310, 180, 0}};
    for (int k = 0; k < 2; ++k) {
        const double x = k == 0 ? 300 : 310;
        d.outline[k] = {{1, {x, 100, 0}}, {1, {x, 180, 0}}, {1, {x, 180, 210}}, {1, {x, 100, 210}}};
    }
    ads_name door;
    wallgraph_test::opening(d, door);
    addScheduleData(door);
    struct Side {
        OdGePoint3d at;
        int number;
        const char* use;
    };
    for (const Side& s : {Side{{150, 200, 0}, 7, "Cucina"}, Side{{450, 200, 0}, 8, "Bagno"}}) {
        CCALCVANI room;
        room.roomNumber = s.number;
        room.roomUse = s.use;
        room.extraNumberVariable = 80;
        room.extraNumber = 2.5;
        ASSERT_TRUE(measure(room, s.at)) << output();
    }
    const std::vector<std::string> items = scheduleItems(door);
    ASSERT_EQ(items.size(), 23u);
    EXPECT_EQ(items[5], "2.5");                                  // the configured value
    EXPECT_EQ(items[15], "7");                                   // the room on the first face
    EXPECT_EQ(items[16], "Cucina");
    EXPECT_EQ(items[17], "8");                                   // and the other
    EXPECT_EQ(items[18], "Bagno");
    EXPECT_EQ(items[3], "");                                     // no text configured
    EXPECT_EQ(items[19], "");
}

TEST_F(RoomMeasure, ARoomFromAPolylineWithItsArc)
{
    // 400 x 200 closed by a half circle of radius 100 on the right.
    gcdbRegApp(kAppRoomLabel);
    wallgraph_test::Chain c;
    c.add(odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 4, 70, 1, RTNONE));
    const P v[4] = {{0, 0, 0}, {400, 0, 0}, {400, 200, 0}, {0, 200, 0}};
    for (int k = 0; k < 4; ++k) {
        c.p(10, v[k]);
        c.r(42, k == 1 ? 1.0 : 0.0);
    }
    ads_name pl;
    wallgraph_test::makeEntity(c.head, pl);
    ads_name pillar;
    wallgraph_test::pillar(square(100, 100, 20), pillar);
    CCALCVANI room;
    room.fields = heightOnly();
    OdRbList data(gcdbEntGet(pl));
    session->input().push(std::string("#") + findResbufByCode(data.get(), 5)->resval.rstring);
    ASSERT_EQ(room.measureRoomFromPolyline(), 1) << output();
    const double half = gPi * 100 * 100 / 2;
    EXPECT_NEAR(room.polylineArea, 400 * 200 + half - 400, 1e-6);
    EXPECT_NEAR(room.polylinePerimeter, 400 + 200 + 400 + gPi * 100, 1e-9);
    EXPECT_FALSE(room.contourHandle.empty());

    // A label that knows its polyline finds it without asking; one whose polyline is gone says so.
    CCALCVANI again;
    again.contourHandle = room.contourHandle;
    ASSERT_EQ(again.measureRoomFromPolyline(), 1);
    gcdbEntDel(pl);
    EXPECT_EQ(again.measureRoomFromPolyline(), 0);
    EXPECT_NE(output().find("Non ritrovo la polilinea collegata all'etichetta!"), std::string::npos);
}

} // namespace
