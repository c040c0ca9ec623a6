// MUROD driven from a queue of answers: the faces it leaves, undo, closing, heads, arcs, the
// triangle, junctions with existing walls, cancel, and the host variables given back.
#include <cmath>

#include "host/sysvars.h"
#include "projectdata/setup_access.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_faces.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each test sets the wall's options in the setup items, queues the answers and runs the whole
// command, then looks at the entities it left and the prompts it printed. The faces are compared
// with their direction and in drawing order, so these tests also fix which face of a segment is
// made first.
class WallDrawing : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        // Short item 2 places the picked line within the wall: with 0 and a thickness of 30 the
        // faces lie at 0 and 30 to the right of travel, with 1 they lie at half the thickness on
        // either side. Real items 69 and 70 are the thickness at the start and at the end, and
        // string item 68 is the wall type.
        setSetupShort(2, 0);
        setSetupReal(69, 30);
        setSetupReal(70, 30);
        setSetupString(68, "Muratura 30");
    }
    void run(std::initializer_list<std::string> lines)
    {
        // The whole queue is fed before the command starts, since the command reads its answers
        // while it runs. An empty string stands for Enter and "*cancel*" for Esc.
        session->feed(lines);
        cmdMUROD();
    }
    // The faces as (start, end) pairs, in drawing order.
    std::vector<EntityData> lines() { return ofType("LINE"); }
};

// Start and end are compared in the order given, so a face drawn the other way round fails.
void expectLine(const EntityData& l, double x1, double y1, double x2, double y2)
{
    EXPECT_PT(l.p10, x1, y1);
    EXPECT_PT(l.p11, x2, y2);
}

TEST_F(WallDrawing, StoredThicknessOfZeroDrawsNothing)
{
    for (int item : {69, 70}) {
        // Both items are restored in each pass so that a single one is zero: either thickness
        // alone must stop the command.
        setSetupReal(69, 30);
        setSetupReal(70, 30);
        setSetupReal(item, 0);
        run({"0,0", "500,0", ""});
        EXPECT_TRUE(lines().empty()) << item;
        EXPECT_NE(session->output().find("Spessore del muro non valido"), std::string::npos);
    }
}

TEST_F(WallDrawing, TwoSegmentsMitredAtTheCorner)
{
    run({"0,0", "500,0", "500,400", ""});
    auto l = lines();
    ASSERT_EQ(l.size(), 4u) << session->output();
    // Each segment gives its right face first, then its left. The run turns left at (500, 0), so
    // the right faces y = -30 and x = 530 are lengthened to meet at (530, -30), while the left
    // ones meet on the picked corner.
    expectLine(l[0], 0, -30, 530, -30);
    expectLine(l[1], 0, 0, 500, 0);
    expectLine(l[2], 530, -30, 530, 400);
    expectLine(l[3], 500, 0, 500, 400);
    for (const auto& f : l) {
        EXPECT_EQ(f.layer, "EDFX2DMURI$0");
        EXPECT_EQ(f.wallType, "Muratura 30");
        // Colour 256 is BYLAYER: the faces take the colour of their layer.
        EXPECT_EQ(f.color, 256);
    }
    // The prompt grows as the run does: a head or a selection before the first point, a selection
    // alone for the second point, and undo, arc and the rest once a segment exists.
    EXPECT_NE(session->output().find("[Testata/<Selezione>]Punto iniziale:"), std::string::npos);
    EXPECT_NE(session->output().find("[Selezione]Al punto:"), std::string::npos);
    EXPECT_NE(session->output().find("[ANnulla/ARco/Opzioni/Selezione/TEstata/TRiangolo]Al punto:"), std::string::npos);
}

TEST_F(WallDrawing, FloorLevelGivesStoreyLayerAndZ)
{
    // Real item 0 is the floor level. It names the layer, $300 in place of $0, and is the z of the
    // faces.
    setSetupReal(0, 300);
    run({"0,0", "100,0", ""});
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].layer, "EDFX2DMURI$300");
    EXPECT_EQ(l[0].p10[2], 300);
    EXPECT_EQ(l[1].p11[2], 300);
}

TEST_F(WallDrawing, TaperedFirstSegmentThenEndThickness)
{
    setSetupShort(2, 1);
    setSetupReal(69, 40);
    setSetupReal(70, 20);
    run({"0,0", "100,0", "200,0", ""});
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    // The taper is used up by the first segment: half of 40 at its start, half of 20 at its end.
    // The second segment keeps the end thickness, so its faces are parallel at y = -10 and 10.
    expectLine(l[0], 0, -20, 100, -10);
    expectLine(l[2], 100, -10, 200, -10);
    expectLine(l[3], 100, 10, 200, 10);
}

TEST_F(WallDrawing, UndoRemovesTheLastSegmentAndTheHead)
{
    // The undo takes back the segment to (100, 0) but keeps the start point, so 0,100 draws
    // upwards from (0, 0).
    run({"TEstata", "0,0", "100,0", "ANnulla", "0,100", ""});
    auto l = lines();
    ASSERT_EQ(l.size(), 3u) << session->output();
    expectLine(l[0], 30, 0, 30, 100); // the face on the right going up
    expectLine(l[1], 0, 0, 0, 100);
    expectLine(l[2], 30, 0, 0, 0); // the head, made again for the new first segment
}

TEST_F(WallDrawing, UndoRightAfterTheFirstSegmentLeavesNothing)
{
    run({"Testata", "0,0", "100,0", "ANnulla", "*cancel*"});
    EXPECT_TRUE(lines().empty());
}

TEST_F(WallDrawing, CloseMitresBothEnds)
{
    // Three segments are drawn and closing adds the fourth, which gives eight faces.
    run({"0,0", "400,0", "400,300", "0,300", "C"});
    auto l = lines();
    ASSERT_EQ(l.size(), 8u) << session->output();
    // Outside rectangle (face 1, the right of a counter-clockwise run) and inside one.
    expectLine(l[0], -30, -30, 430, -30);
    expectLine(l[1], 0, 0, 400, 0);
    expectLine(l[2], 430, -30, 430, 330);
    expectLine(l[4], 430, 330, -30, 330);
    expectLine(l[6], -30, 330, -30, -30);
    expectLine(l[7], 0, 300, 0, 0);
    EXPECT_NE(session->output().find("[ANnulla/ARco/Chiusura/Opzioni/Selezione/TEstata/TRiangolo]Al punto:"),
              std::string::npos);
}

TEST_F(WallDrawing, HeadAtEndClosesTheWall)
{
    run({"0,0", "100,0", "TEstata"});
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    // The head runs from the end of the right face to the end of the left one and is drawn last.
    expectLine(l[2], 100, -30, 100, 0);
}

TEST_F(WallDrawing, CancelRemovesEverythingDrawn)
{
    // Esc at the point prompt drops the finished segments too, unlike Esc inside the arc's
    // questions, which EscInTheArcKeepsFinishedSegments covers.
    run({"0,0", "100,0", "100,100", "*cancel*"});
    EXPECT_TRUE(lines().empty());
}

TEST_F(WallDrawing, ArcByChordRiseRotationAndNoArcAfterIt)
{
    setSetupShort(2, 1);
    setSetupReal(69, 20);
    setSetupReal(70, 20);
    // Straight first, then a half circle of chord 200 bulging to the right of travel.
    run({"-100,0", "0,0", "ARco", "200", "100", "0", ""});
    auto arcs = ofType("ARC");
    ASSERT_EQ(arcs.size(), 2u) << session->output();
    // Chord 200 and rise 100 give a radius of (100 * 100 + 100 * 100) / (2 * 100) = 100 about
    // (100, 0). The bulge is to the right, so the right face is the outer one: 110, then 90 for
    // the left.
    EXPECT_PT(arcs[0].p10, 100, 0);
    EXPECT_NEAR(arcs[0].radius, 110, 1e-9);
    EXPECT_NEAR(arcs[1].radius, 90, 1e-9);
    // The straight faces (y = -10 and 10) meet the circles: the joint moves both.
    EXPECT_NEAR(arcs[0].startAngle, kPi + std::asin(10.0 / 110.0), 1e-9);
    EXPECT_NEAR(arcs[0].endAngle, 0, 1e-9);
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    // The line y = -10 meets the circle of radius 110 at x = 100 - 109.54 = -9.54, so this face is
    // lengthened past or cut back from x = 0 as the circle demands. The other, at radius 90, ends
    // at x = 10.56.
    EXPECT_PT(l[0].p11, 100 - std::sqrt(110.0 * 110.0 - 100.0), -10);
    EXPECT_PT(l[1].p11, 100 - std::sqrt(90.0 * 90.0 - 100.0), 10);
    EXPECT_NE(session->output().find("[Angolo incluso/Inverti senso di rotazione]Corda:"), std::string::npos);
    // With an arc just drawn the list of keywords has no ARco.
    EXPECT_NE(session->output().find("[ANnulla/Chiusura/Opzioni/Selezione/TEstata/TRiangolo]Al punto:"),
              std::string::npos);
}

TEST_F(WallDrawing, InvertFlipsTheArcAndAngdirComesBack)
{
    setSetupShort(2, 1);
    setSetupReal(69, 20);
    setSetupReal(70, 20);
    gch::setSysVarInt("ANGDIR", 0);
    run({"-100,0", "0,0", "ARco", "Inverti", "200", "100", "0", ""});
    auto arcs = ofType("ARC");
    ASSERT_EQ(arcs.size(), 2u) << session->output();
    // Inverted, the arc bulges to the left and is travelled clockwise, while an ARC is stored
    // counter-clockwise, so its start angle belongs to the end of travel. The right face is now
    // the inner one, which is why radius 90 comes first.
    EXPECT_NEAR(arcs[0].startAngle, 0, 1e-9);                          // clockwise: stored from the end
    EXPECT_NEAR(arcs[0].endAngle, kPi + std::asin(10.0 / 90.0), 1e-9); // joined to y = -10
    EXPECT_NEAR(arcs[0].radius, 90, 1e-9);
    EXPECT_EQ(gch::sysVarInt("ANGDIR"), 0);
}

TEST_F(WallDrawing, EscInTheArcKeepsFinishedSegments)
{
    // Esc here gives up just the arc and returns to the point prompt, so 100,100 adds a second
    // straight segment: two segments, four faces.
    run({"0,0", "100,0", "ARco", "*cancel*", "100,100", ""});
    EXPECT_EQ(ofType("ARC").size(), 0u);
    EXPECT_EQ(lines().size(), 4u) << session->output();
}

TEST_F(WallDrawing, TriangleConstruction)
{
    setSetupShort(2, 1);
    // The first answer gives the length, 60 from (100, 0) to (160, 0). The diagonal ends at (200,
    // 0), and the last point lies 80 from it. Sides 60 and 80 on a diagonal of 100 make a right
    // angle, whose foot is 60 * 60 / 100 = 36 along and 60 * 80 / 100 = 48 off the diagonal.
    run({"0,0", "100,0", "TRiangolo", "160,0", "200,0", "200,80", ""});
    auto l = lines();
    ASSERT_EQ(l.size(), 4u) << session->output();
    // Axis from (100,0) to (136,48): 60 long, 80 from the diagonal end.
    EXPECT_NEAR((l[2].p11[0] + l[3].p11[0]) / 2, 136, 1e-9);
    EXPECT_NEAR((l[2].p11[1] + l[3].p11[1]) / 2, 48, 1e-9);
    EXPECT_NE(session->output().find("Estremo diagonale:"), std::string::npos);
}

TEST_F(WallDrawing, StartOnAWallLineOpensIt)
{
    ads_name wall;
    // The application name has to be registered before an entity can carry its xdata, and
    // makeWallLine stores the wall type.
    ensureWallTypeAppRegistered();
    const double a[3] = {0, 0, 0}, b[3] = {0, 1000, 0};
    ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", a, b, "Muro Generico", false, wall));
    setSetupShort(2, 1);
    setSetupReal(69, 20);
    setSetupReal(70, 20);
    run({"0,500", "400,500", ""});
    EntityData w = read(wall);
    // The new wall is 20 thick and centred on y = 500, so the gap runs from 490 to 510. The
    // original entity keeps the part from its start.
    EXPECT_PT(w.p11, 0, 490);
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    expectLine(l[1], 0, 510, 0, 1000); // the split copy
    expectLine(l[2], 0, 490, 400, 490);
    expectLine(l[3], 0, 510, 400, 510);
    // Without automatic cut the line stays whole.
}

TEST_F(WallDrawing, EndOnAWallLineEndsTheCommand)
{
    ads_name wall;
    ensureWallTypeAppRegistered();
    const double a[3] = {400, 0, 0}, b[3] = {400, 1000, 0};
    ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", a, b, "Muro Generico", false, wall));
    setSetupShort(2, 1);
    setSetupShort(71, 0);
    setSetupReal(69, 20);
    setSetupReal(70, 20);
    // The second point lies on the wall line, which ends the run, so 800,500 gives no segment: the
    // wall line and two faces are all there is.
    run({"0,500", "400,500", "800,500"});
    auto l = lines();
    ASSERT_EQ(l.size(), 3u) << session->output();
    expectLine(l[0], 400, 0, 400, 1000); // whole: no automatic cut
    expectLine(l[1], 0, 490, 400, 490);
}

// These tests share a wall line on x = 0 from y = 0 to 1000 and a centred wall 20 thick, so a
// junction at y = 500 opens the line from 490 to 510.
class WallJunctions : public WallDrawing {
protected:
    void SetUp() override
    {
        WallDrawing::SetUp();
        ensureWallTypeAppRegistered();
        setSetupShort(2, 1);
        setSetupReal(69, 20);
        setSetupReal(70, 20);
        const double a[3] = {0, 0, 0}, b[3] = {0, 1000, 0};
        ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", a, b, "Muro Generico", false, wall));
    }
    // Gives the line a wall identifier.
    void identify()
    {
        gcdbRegApp("EDFX13CAD$_$RECTANGLINE-");
        // The list comes back without xdata, so a new -3 group is hung on its tail. Modifying the
        // entity replaces the data of the application named there and leaves the wall type, which
        // belongs to another one.
        resbuf* l = gcdbEntGet(wall);
        resbuf* t = l;
        while (t->rbnext) t = t->rbnext;
        t->rbnext = odutNewRb(-3);
        t->rbnext->rbnext = odutBuildList(1001, "EDFX13CAD$_$RECTANGLINE-", 1040, 3.0, 0);
        ASSERT_EQ(gcdbEntMod(l), RTNORM);
        odutRelRb(l);
    }
    ads_name wall{};
};

TEST_F(WallJunctions, CancelGivesTheCutLineBack)
{
    run({"0,500", "400,500", "400,900", "*cancel*"});
    auto l = lines();
    ASSERT_EQ(l.size(), 1u) << session->output();
    // The start had cut the line in two. Cancelling must remove the split copy and give the
    // original its end back, since either alone would leave a gap or an overlap.
    expectLine(l[0], 0, 0, 0, 1000);
}

TEST_F(WallJunctions, SelezioneAndDistanceStartOnThePickedLine)
{
    // The empty first answer takes the default, Selezione. The pick at 0,10 is near the lower end
    // and the distance 300 is measured from there, so the wall starts at (0, 300) and the gap is
    // 290 to 310.
    run({"", "0,10", "300", "400,300", ""});
    auto l = lines();
    ASSERT_EQ(l.size(), 4u) << session->output();
    EXPECT_NE(session->output().find("Selezionare il muro da dove partire:"), std::string::npos);
    expectLine(l[0], 0, 0, 0, 290);
    expectLine(l[1], 0, 310, 0, 1000);
}

TEST_F(WallJunctions, IdentifiedLinesAreNoJunctionButCanBePicked)
{
    identify();
    run({"0,500", "400,500", ""});
    // The line on x = 0 and the two faces.
    EXPECT_EQ(lines().size(), 3u); // the line stays whole
    expectLine(lines()[0], 0, 0, 0, 1000);
    run({"Selezione", "0,10", "300", "400,300", ""});
    expectLine(read(wall), 0, 0, 0, 290);
}

TEST_F(WallJunctions, TwoLinesInTheWindowMakeNoJunction)
{
    ads_name second;
    const double a[3] = {-100, 500, 0}, b[3] = {100, 500, 0};
    ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", a, b, "Muro Generico", false, second));
    run({"0,500", "400,500", ""});
    // Both lines pass through the start point (0, 500), so it is not clear which to open and
    // neither is: two wall lines and two new faces.
    EXPECT_EQ(lines().size(), 4u);
    expectLine(read(wall), 0, 0, 0, 1000);
}

TEST_F(WallDrawing, OsmodeAndElevationGivenBack)
{
    gch::setSysVarInt("OSMODE", 33);
    gch::setSysVarReal("ELEVATION", 7);
    setSetupReal(0, 300);
    // Set again after the floor level is stored, so that 7 is the value the command finds,
    // whatever storing the level does to it.
    gch::setSysVarReal("ELEVATION", 7);
    run({"0,0", "100,0", ""});
    EXPECT_EQ(gch::sysVarInt("OSMODE"), 33);
    EXPECT_EQ(gch::sysVarReal("ELEVATION"), 7);
}

} // namespace
