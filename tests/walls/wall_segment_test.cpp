// Face geometry of wall segments: thickness and alignment, arcs, joints, triangle, the faces
// written as entities and the junctions with existing wall lines.
#include <cmath>

#include "gi/OdGi.h"

#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_segment.h"

namespace {

// Fixtures share one convention: face1 lies to the right of the direction of travel and face2 to
// the left, with index 0 at the start and 1 at the end. A test builds a segment with straight(),
// has its faces computed towards an end point, and only then joins, trims, writes or previews
// them, because those steps work on faces already filled in.
constexpr double kPi = 3.14159265358979323846;

// Sets only the start, the two thicknesses, the layer and the type. The end point isn't stored
// here: each test passes it to the compute call.
OdSmartPtr<EDFX_MUROJ> straight(const double* s, double t1, double t2)
{
    OdSmartPtr<EDFX_MUROJ> r = EDFX_MUROJ::createObject();
    r->startPoint = GeomPoint::at(s);
    r->startThickness = t1;
    r->endThickness = t2;
    r->wallLayer = "EDFX2DMURI$0";
    r->wallType = "Muratura 30";
    return r;
}

// One alignment code with the expected start and end of both faces, x then y.
struct AlignCase {
    int alignment;
    double f1s[2], f1e[2], f2s[2], f2e[2];
};

// The thickness runs from 30 to 10 over the segment, so each face is offset separately at its two
// ends. Code 0 puts the whole thickness on the right, 1 puts half on each side (15 at the start, 5
// at the end), and 2 puts it all on the left.
TEST(WallSegmentGeometry, StraightFacesByAlignmentTaper)
{
    const AlignCase cases[] = {
        {0, {0, -30}, {100, -10}, {0, 0}, {100, 0}},
        {1, {0, -15}, {100, -5}, {0, 15}, {100, 5}},
        {2, {0, 0}, {100, 0}, {0, 30}, {100, 10}},
    };
    for (const auto& c : cases) {
        WallDrawContext ctx;
        ctx.alignment = c.alignment;
        ctx.floorLevel = 300;
        const double s[3] = {0, 0, 0}, e[3] = {100, 0, 0};
        auto r = straight(s, 30, 10);
        computeStraightSegmentFaces(ctx, e, *r);
        SCOPED_TRACE(c.alignment);
        EXPECT_PT(r->face1[0], c.f1s[0], c.f1s[1]);
        EXPECT_PT(r->face1[1], c.f1e[0], c.f1e[1]);
        EXPECT_PT(r->face2[0], c.f2s[0], c.f2s[1]);
        EXPECT_PT(r->face2[1], c.f2e[0], c.f2e[1]);
        // The height comes from floorLevel, not from the input points, whose z is 0.
        EXPECT_EQ(r->face1[0][2], 300);
        EXPECT_EQ(r->face2[1][2], 300);
    }
}

// A left turn: the outer faces y = -30 and x = 530 are extended to meet at (530, -30), while the
// inner faces meet on the axis corner (500, 0).
TEST(WallSegmentGeometry, PerpendicularSegmentsMitreExactly)
{
    WallDrawContext ctx;
    ctx.alignment = 0;
    const double s[3] = {0, 0, 0}, m[3] = {500, 0, 0}, e[3] = {500, 400, 0};
    auto first = straight(s, 30, 30);
    computeStraightSegmentFaces(ctx, m, *first);
    auto second = OdSmartPtr<EDFX_MUROJ>(new EDFX_MUROJ(*first));
    // The copy still starts where the first segment does, so its start must move to the corner
    // before its faces are computed.
    second->startPoint = GeomPoint::at(m);
    computeStraightSegmentFaces(ctx, e, *second);
    // The newer segment comes first, the previous one second. Both are changed: the end of the
    // previous faces and the start of the new ones.
    joinSegmentFaces(*second, *first);
    EXPECT_PT(first->face1[0], 0, -30);
    EXPECT_PT(first->face1[1], 530, -30);
    EXPECT_PT(first->face2[1], 500, 0);
    EXPECT_PT(second->face1[0], 530, -30);
    EXPECT_PT(second->face1[1], 530, 400);
    EXPECT_PT(second->face2[0], 500, 0);
    EXPECT_PT(second->face2[1], 500, 400);
}

// Copying a segment prepares its successor: both thicknesses become the source's end thickness,
// and the arc kind, direction and start head go back to defaults.
TEST(WallSegmentGeometry, CollinearSegmentsContinueAndCopyTakesEndThickness)
{
    WallDrawContext ctx;
    const double s[3] = {0, 0, 0}, m[3] = {100, 0, 0}, e[3] = {300, 0, 0};
    auto first = straight(s, 40, 20);
    computeStraightSegmentFaces(ctx, m, *first);
    first->headAtStart = 1;
    first->kind = EDFX_MUROJ::kArc;
    first->ccw = 0;
    auto second = OdSmartPtr<EDFX_MUROJ>(new EDFX_MUROJ(*first));
    EXPECT_EQ(second->startThickness, 20);
    EXPECT_EQ(second->endThickness, 20);
    EXPECT_FALSE(second->isArc());
    EXPECT_EQ(second->ccw, 1);
    EXPECT_EQ(second->headAtStart, 0);
    // The arc settings were there only to show that the copy drops them. The joint needs the
    // source straight again, as its faces were computed.
    first->kind = EDFX_MUROJ::kStraight;
    second->startPoint = GeomPoint::at(m);
    computeStraightSegmentFaces(ctx, e, *second);
    joinSegmentFaces(*second, *first);
    EXPECT_PT(second->face1[0], first->face1[1][0], first->face1[1][1]);
    EXPECT_PT(second->face2[0], first->face2[1][0], first->face2[1][1]);
    // The context's default alignment is centred, so the end thickness 20 leaves face1 at y = -10.
    EXPECT_PT(first->face1[1], 100, -10);
}

// For an arc the face arrays change meaning: face1[1] and face2[1] hold radius, start angle and
// end angle, and face2[0] holds the centre.
TEST(WallSegmentGeometry, ArcFacesRadiiAndStoredAngles)
{
    WallDrawContext ctx;
    ctx.alignment = 1;
    const double s[3] = {0, 0, 0}, e[3] = {200, 0, 0};
    auto r = straight(s, 30, 10);
    r->kind = EDFX_MUROJ::kArc;
    // The centre's x goes in through face1[0] before the call.
    r->face1[0][0] = 100;
    r->ccw = 0; // clockwise: over the top
    computeArcSegmentFaces(ctx, s, e, *r);
    // Half the start thickness is taken from or added to the axis radius: 100 - 15 and 100 + 15.
    // The end thickness 10 plays no part.
    EXPECT_NEAR(r->face1[1][0], 85, 1e-9);
    EXPECT_NEAR(r->face2[1][0], 115, 1e-9);
    // Angles are stored counterclockwise whatever the travel. This clockwise arc runs from pi to
    // 0, so it is stored as 0 to pi.
    EXPECT_NEAR(r->face1[1][1], 0, 1e-9);
    EXPECT_NEAR(r->face1[1][2], kPi, 1e-9);
    EXPECT_PT(r->face2[0], 100, 0);
    r->ccw = 1;
    computeArcSegmentFaces(ctx, s, e, *r);
    // Counterclockwise travel puts the right-hand face on the outside, so face1 now has the larger
    // radius.
    EXPECT_NEAR(r->face1[1][0], 115, 1e-9);
    EXPECT_NEAR(r->face1[1][1], kPi, 1e-9);
    EXPECT_NEAR(r->face1[1][2], 0, 1e-9);
}

TEST(WallSegmentGeometry, StraightAfterArcMeetsTheCircle)
{
    WallDrawContext ctx;
    ctx.alignment = 1;
    const double s[3] = {0, 0, 0}, e[3] = {200, 0, 0}, next[3] = {200, -300, 0};
    auto arc = straight(s, 20, 20);
    arc->kind = EDFX_MUROJ::kArc;
    arc->face1[0][0] = 100;
    arc->ccw = 0;
    computeArcSegmentFaces(ctx, s, e, *arc);
    // The copy is straight again, so the joint is between a line and a circle.
    auto line = OdSmartPtr<EDFX_MUROJ>(new EDFX_MUROJ(*arc));
    line->startPoint = GeomPoint::at(e);
    computeStraightSegmentFaces(ctx, next, *line);
    joinSegmentFaces(*line, *arc);
    // Face 1 (right of travel, inside of the clockwise arc): radius 90, line x = 190.
    EXPECT_PT(line->face1[0], 190, 0);
    // The meeting point (190, 0) lies at angle 0 from the centre (100, 0), so the arc's stored end
    // doesn't move.
    EXPECT_NEAR(arc->face1[1][1], 0, 1e-9);
    EXPECT_PT(line->face2[0], 210, 0);
}

// The third point lies 60 from s and as far from d as the cursor is, here 80. With base 100, x =
// (3600 + 10000 - 6400) / 200 = 36 and y = 48, its sign taken from the cursor's side.
TEST(WallSegmentGeometry, TriangleEndPointOnTheCursorSide)
{
    const double s[3] = {0, 0, 0}, d[3] = {100, 0, 0};
    const double above[3] = {100, 80, 0}, below[3] = {100, -80, 0};
    double out[3];
    ASSERT_TRUE(solveTriangleEndPoint(s, d, 60, above, out));
    EXPECT_PT(out, 36, 48);
    ASSERT_TRUE(solveTriangleEndPoint(s, d, 60, below, out));
    EXPECT_PT(out, 36, -48);
    const double far[3] = {100, 500, 0};
    // The cursor is 500 from d, more than 60 + 100, so no triangle closes. The next call fails
    // because its base has no length.
    EXPECT_FALSE(solveTriangleEndPoint(s, d, 60, far, out));
    EXPECT_FALSE(solveTriangleEndPoint(s, s, 60, above, out));
}

// The match ignores case, the EDFX prefix and everything from the dollar sign. An overlong name
// gives -1 even when the list holds the same text.
TEST(WallFaceLayers, IndexOfBaseName)
{
    const std::vector<std::string> list{"2dmuri", "PARETI"};
    EXPECT_EQ(wallLayerIndexOf("EDFX2DMURI$0", list), 0);
    EXPECT_EQ(wallLayerIndexOf("2DMURI", list), 0);
    EXPECT_EQ(wallLayerIndexOf("edfxPARETI$300", list), 1);
    EXPECT_EQ(wallLayerIndexOf("EDFXALTRO$0", list), -1);
    EXPECT_EQ(wallLayerIndexOf(std::string(300, 'A'), {std::string(300, 'A')}), -1);
}

class WallFaceEntities : public WallsDrawing {};

TEST_F(WallFaceEntities, FacesAreLinesOnTheWallLayerWithTheType)
{
    ASSERT_TRUE(ensureWallTypeAppRegistered());
    ASSERT_TRUE(ensureWallTypeAppRegistered()); // already there: still fine
    WallDrawContext ctx;
    ctx.alignment = 0;
    ctx.floorLevel = 0;
    const double s[3] = {0, 0, 0}, e[3] = {500, 0, 0};
    auto r = straight(s, 30, 30);
    r->headAtStart = 1;
    computeStraightSegmentFaces(ctx, e, *r);
    ASSERT_TRUE(writeWallFaceEntity(ctx, *r));
    auto lines = ofType("LINE");
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) {
        EXPECT_EQ(l.layer, "EDFX2DMURI$0");
        // 256 is the colour number for BYLAYER.
        EXPECT_EQ(l.color, 256);
        EXPECT_EQ(l.thickness, 0.0);
        EXPECT_EQ(l.wallType, "Muratura 30");
    }
    EXPECT_PT(lines[0].p10, 0, -30);
    EXPECT_PT(lines[0].p11, 500, -30);
    EXPECT_PT(lines[2].p10, 0, -30); // the head across the start
    EXPECT_PT(lines[2].p11, 0, 0);

    r->face1[1][0] = 600;
    // Writing left the entity names in the segment, so the rewrite updates the same line, and its
    // wall type must survive.
    rewriteWallFaceEntities(*r);
    EXPECT_PT(read(r->face1Name).p11, 600, -30);
    EXPECT_EQ(read(r->face1Name).wallType, "Muratura 30");
}

// With autoCut the wall line is split at the start point and trimming then draws the two pieces
// back to the new faces, 500 - 10 and 500 + 10. Without it the faces are still trimmed but the
// wall stays whole.
TEST_F(WallFaceEntities, StartOnExistingWallSplitsAndOpensIt)
{
    ASSERT_TRUE(ensureWallTypeAppRegistered());
    ads_name wall;
    const double a[3] = {0, 0, 0}, b[3] = {0, 1000, 0};
    ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", a, b, "Muro Generico", false, wall));
    for (bool autoCut : {true, false}) {
        SCOPED_TRACE(autoCut);
        WallDrawContext ctx;
        ctx.alignment = 1;
        ctx.autoCut = autoCut;
        ctx.startWall.line[0] = wall[0];
        ctx.startWall.line[1] = wall[1];
        ctx.startWall.a = GeomPoint::at(a);
        ctx.startWall.b = GeomPoint::at(b);
        const double x[3] = {0, 500, 0}, e[3] = {400, 500, 0};
        EXPECT_EQ(splitStartWallLine(ctx, x), autoCut);
        // The split comes before this, since trimming moves the ends of both pieces.
        auto r = straight(x, 20, 20);
        computeStraightSegmentFaces(ctx, e, *r);
        trimFacesToStartWall(ctx, *r);
        EXPECT_PT(r->face1[0], 0, 490);
        EXPECT_PT(r->face2[0], 0, 510);
        if (autoCut) {
            EXPECT_PT(read(wall).p10, 0, 0);
            EXPECT_PT(read(wall).p11, 0, 490);
            EntityData copy = read(ctx.startWall.splitCopy);
            EXPECT_PT(copy.p10, 0, 510);
            EXPECT_PT(copy.p11, 0, 1000);
            EXPECT_EQ(copy.layer, "EDFX2DMURI$0");
            EXPECT_EQ(copy.wallType, "Muro Generico");
            // Back to one whole line for the second round.
            gcdbEntDel(ctx.startWall.splitCopy);
            // Group 11 is a LINE's end point. Setting it back to b undoes the trim, and the list
            // from gcdbEntGet must be released by the caller.
            resbuf* l = gcdbEntGet(wall);
            for (resbuf* p = l; p; p = p->rbnext)
                if (p->restype == 11) std::copy(b, b + 3, p->resval.rpoint);
            gcdbEntMod(l);
            odutRelRb(l);
        } else {
            EXPECT_PT(read(wall).p11, 0, 1000);
            EXPECT_EQ(ofType("LINE").size(), 1u);
        }
    }
}

} // namespace

namespace {

TEST(WallSegmentPreview, FacesAndStartHeadInColourTwo)
{
    WallDrawContext ctx;
    const double s[3] = {0, 0, 0}, e[3] = {100, 0, 0};
    auto r = straight(s, 20, 20);
    r->headAtStart = 1;
    computeStraightSegmentFaces(ctx, e, *r);
    OdGiRecordingWorldDraw draw;
    r->worldDraw(&draw);
    ASSERT_EQ(draw.primitives().size(), 3u);
    for (const auto& p : draw.primitives()) {
        EXPECT_EQ(p.kind, OdGiPrimitive::kPolyline);
        EXPECT_EQ(p.color, 2);
    }
    // The head is drawn last, from the start of face1 to the start of face2.
    EXPECT_NEAR(draw.primitives()[2].points[0].y, -10, 1e-9);
    EXPECT_NEAR(draw.primitives()[2].points[1].y, 10, 1e-9);

    r->kind = EDFX_MUROJ::kArc;
    r->headAtStart = 0;
    r->face1[0][0] = 50;
    computeArcSegmentFaces(ctx, s, e, *r);
    // Without clearing, the three polylines of the straight preview would be counted with the two
    // arcs.
    draw.clear();
    r->worldDraw(&draw);
    ASSERT_EQ(draw.primitives().size(), 2u);
    EXPECT_EQ(draw.primitives()[0].kind, OdGiPrimitive::kArc);
}

} // namespace
