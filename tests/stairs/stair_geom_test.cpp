// The stair geometry helpers and the model's own small operations, on plain values.
#include <gtest/gtest.h>

#include "stairs/stair_geom.h"
#include "tests/stairs/stair_fixture.h"

using namespace stairtest;

namespace {

// Checks the geometry helpers and CSCALA's small calculations against results that can be worked
// out by hand. Most tests pass literal points, segments or arcs to a function and look at what it
// returns or changes in place. The path, sorting and chord tests get their elements from
// newStairElement, while the tread test reads a whole stair from its xdata before looking at the
// rings.
class StairGeom : public StairDrawing {
protected:
    // A line's two pairs of points are the same; for an arc the first pair holds the centre and,
    // packed into one point, the radius and both angles.
    StairElement lineElement(const OdGePoint3d& a, const OdGePoint3d& b)
    {
        CSCALA m;
        return m.newStairElement(a, b, a, b, StairElementKind::Line, OdDbObjectId(), false);
    }
};

TEST_F(StairGeom, TrimmingAtAQuarterTurnChangesNothingOtherwiseByTheCosine)
{
    OdGePoint3d a(0, 0, 0), b(100, 0, 0);
    // The amounts are divided by the cosine, which is practically zero at 90 degrees, so the ends
    // must stay put instead of flying off.
    trimSegmentEnds(5, a, b, 10, gPi / 2);
    EXPECT_TRUE(a.isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(b.isEqualTo(OdGePoint3d(100, 0, 0)));
    // The sign sets the direction: 5 / 0.5 takes 10 off the start, and -10 / 0.5 moves the end
    // from 100 out to 120.
    trimSegmentEnds(5, a, b, -10, gPi / 3); // cos = 1/2: 10 in, 20 out
    EXPECT_NEAR(a.x, 10.0, 1e-9);
    EXPECT_NEAR(b.x, 120.0, 1e-9);
}

TEST_F(StairGeom, ClippingAnArcByALine)
{
    // Mode 1 with the flag set keeps the part after the cut, mode 2 the part before it, and
    // clearing the flag swaps them. Modes 0 and 7 leave the arc whole and still return true.
    struct Case {
        int mode;
        bool flag;
        double start, end; // degrees after the clip
    };
    // The upper half circle of radius 10 cut by the vertical line x = 5 (60 degrees).
    for (const Case& c : {Case{0, true, 0, 180}, Case{1, true, 60, 180}, Case{1, false, 0, 60},
                          Case{2, true, 0, 60}, Case{2, false, 60, 180}, Case{7, true, 0, 180}}) {
        SCOPED_TRACE(::testing::Message() << c.mode << c.flag);
        StairArc arc{OdGePoint3d::kOrigin, 10, 0, gPi};
        EXPECT_TRUE(clipArcByLine({OdGePoint3d(5, -20, 0), OdGePoint3d(5, 20, 0)}, arc, c.mode, c.flag));
        EXPECT_NEAR(arc.startAngle, c.start * gPi / 180, 1e-9);
        EXPECT_NEAR(arc.endAngle, c.end * gPi / 180, 1e-9);
    }
    StairArc arc{OdGePoint3d::kOrigin, 10, 0, gPi};
    // The circle meets x = 5 at y = 8.66 and -8.66, and this segment stops at -15.
    EXPECT_FALSE(clipArcByLine({OdGePoint3d(5, -20, 0), OdGePoint3d(5, -15, 0)}, arc, 1, true)); // segment too short
    EXPECT_FALSE(clipArcByLine({OdGePoint3d(20, -20, 0), OdGePoint3d(20, 20, 0)}, arc, 1, true)); // misses
}

TEST_F(StairGeom, ElementsBeforeAndEndsOfArcs)
{
    StairElementList list(3);
    EXPECT_EQ(findPreviousElement(list, 0), kNoElement);
    EXPECT_EQ(findPreviousElement(list, 2), 1u);
    // An index past the end gives the last element, 2, and not 8.
    EXPECT_EQ(findPreviousElement(list, 9), 2u);
    // Selector 0 stands for the centre, 1 for the start (1 + 2, 1) and 2 for the end (1, 1 + 2); 3
    // matches nothing, not even the centre.
    const StairArc arc{OdGePoint3d(1, 1, 0), 2, 0, gPi / 2};
    EXPECT_TRUE(isArcEndAt(OdGePoint3d(1, 1, 0), arc, 0));
    EXPECT_TRUE(isArcEndAt(OdGePoint3d(3, 1, 0), arc, 1));
    EXPECT_TRUE(isArcEndAt(OdGePoint3d(1, 3, 0), arc, 2));
    EXPECT_FALSE(isArcEndAt(OdGePoint3d(1, 3, 0), arc, 1));
    EXPECT_FALSE(isArcEndAt(OdGePoint3d(1, 1, 0), arc, 3));
}

TEST_F(StairGeom, ThePlaneOfTwoSegments)
{
    // The end of the second segment farther from the first one's.
    auto p = buildNearestEndSegment({OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0)},
                                    {OdGePoint3d(0, 30, 0), OdGePoint3d(100, 80, 0)});
    EXPECT_TRUE(p[2].isEqualTo(OdGePoint3d(100, 80, 0)));
    // Collinear: 10 to the left of the first segment's start.
    p = buildNearestEndSegment({OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0)},
                               {OdGePoint3d(200, 0, 0), OdGePoint3d(300, 0, 0)});
    // A third point on the same line would fix no plane, so one is made square to the first
    // segment: (0, 0) + 10 x (0, 1).
    EXPECT_NEAR(p[2].x, 0.0, 1e-9);
    EXPECT_NEAR(p[2].y, 10.0, 1e-9);
}

TEST_F(StairGeom, TheUndersideDropOfASlopingSlab)
{
    CSCALA m;
    m.riserHeight = 18;
    m.riserSetback = 0;
    m.treadLowering = 0;
    const double slope = std::atan(18.0 / 30.0);
    // The thickness is measured square to the slope, so the vertical drop is longer: 15 / 0.857 =
    // 17.49.
    EXPECT_NEAR(m.undersideDrop(15, 30), 15 / std::cos(slope), 1e-9);
    m.riserSetback = 4;
    m.treadLowering = 2;
    // The setback adds its rise along the slope, 4 x 0.6 = 2.4, and the lowering its full 2,
    // giving 21.89.
    EXPECT_NEAR(m.undersideDrop(15, 30), 2 + 4 * 18.0 / 30.0 + 15 / std::cos(slope), 1e-9);
}

TEST_F(StairGeom, StationsAlongASidePath)
{
    // The elements follow one another end to start, because a station adds the lengths before the
    // one crossed: 100 + 60 = 160 on the second.
    const StairElementList side{lineElement(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 100, 0)),
                                lineElement(OdGePoint3d(0, 100, 0), OdGePoint3d(100, 100, 0))};
    // The crossing nearest to the segment's middle, and the distance along the path.
    SideStation s = stationOnSidePath({OdGePoint3d(-50, 40, 0), OdGePoint3d(50, 40, 0)}, side);
    ASSERT_TRUE(s.found);
    EXPECT_NEAR(s.station, 40.0, 1e-9);
    EXPECT_TRUE(s.crossing.isEqualTo(OdGePoint3d(0, 40, 0)));
    s = stationOnSidePath({OdGePoint3d(60, 50, 0), OdGePoint3d(60, 150, 0)}, side);
    ASSERT_TRUE(s.found);
    EXPECT_NEAR(s.station, 160.0, 1e-9);
    // No crossing: reported, not a stale point.
    s = stationOnSidePath({OdGePoint3d(-50, 200, 0), OdGePoint3d(-40, 200, 0)}, side);
    EXPECT_FALSE(s.found);
    // A miss gives station 0, which is also the start of the path, so found has to be read first.
    EXPECT_EQ(s.station, 0.0);
    // Collinear lines touch at an end.
    auto t = intersectLinesOrTouch(OdGePoint3d(0, 100, 0), OdGePoint3d(0, 200, 0), OdGePoint3d(0, 0, 0),
                                   OdGePoint3d(0, 100, 0));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isEqualTo(OdGePoint3d(0, 100, 0)));
    EXPECT_FALSE(intersectLinesOrTouch(OdGePoint3d(0, 150, 0), OdGePoint3d(0, 200, 0), OdGePoint3d(0, 0, 0),
                                       OdGePoint3d(0, 100, 0)));
}

TEST_F(StairGeom, StepEndsAreSortedAlongTheSides)
{
    CSCALA m;
    const StairElementList side1{lineElement(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 100, 0))};
    const StairElementList side2{lineElement(OdGePoint3d(100, 0, 0), OdGePoint3d(100, 100, 0))};
    // The second and third step lines cross each other: their ends on side 2 are exchanged.
    StairElementList steps{lineElement(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0)),
                           lineElement(OdGePoint3d(0, 30, 0), OdGePoint3d(100, 70, 0)),
                           lineElement(OdGePoint3d(0, 60, 0), OdGePoint3d(100, 40, 0))};
    // Each side is ordered on its own: 0, 70, 40 becomes 0, 40, 70 on side 2, while 0, 30, 60 on
    // side 1 is kept. The lines then no longer cross.
    sortStepEndsAlongSides(steps, side1, side2);
    EXPECT_NEAR(steps[1].def2.y, 40.0, 1e-9);
    EXPECT_NEAR(steps[2].def2.y, 70.0, 1e-9);
    EXPECT_NEAR(steps[1].def1.y, 30.0, 1e-9);
}

TEST_F(StairGeom, ArcChordsStayBoundedWhateverTheChordLength)
{
    CSCALA m;
    // The half circle is 628 long: 10 gives some 63 chords, but 1e-9 would ask for over 6e11, and
    // zero or NaN gives no usable count.
    for (double chord : {10.0, 1e-9, 0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(chord);
        m.chordLength = chord;
        StairElement e = m.newStairElement(OdGePoint3d::kOrigin, OdGePoint3d(200, 0, gPi), OdGePoint3d(200, 0, 0),
                                           OdGePoint3d(-200, 0, 0), StairElementKind::Arc, OdDbObjectId(), false);
        EXPECT_GE(e.chords.size(), 2u);
        EXPECT_LE(e.chords.size(), 512u);
        // Whatever the number of chords, the first and last must keep the arc's own ends, or
        // neighbouring elements would not join.
        EXPECT_TRUE(e.chords.front().first.isEqualTo(OdGePoint3d(200, 0, 0), OdGeTol(1e-9)));
        EXPECT_TRUE(e.chords.back().second.isEqualTo(OdGePoint3d(-200, 0, 0), OdGeTol(1e-9)));
    }
}

TEST_F(StairGeom, TreadPolygonsOnePerPairOfStepLines)
{
    OdRbList data(stairEntityData(windersL()));
    CSCALA s;
    ASSERT_TRUE(s.readModeScaleXdata(data.get(), OdGePoint3d::kOrigin, 0.0, 0));
    // Tread i lies between step lines i and i + 1, so the last step line starts no tread.
    ASSERT_EQ(s.treads.size(), s.steps.size() - 1);
    // A winder tread about the inner corner: the upper step's end there is marked, not drawn.
    const StairRing& winder = s.treads[9];
    int skipped = 0, lower = 0, upper = 0;
    for (const StairVertex& v : winder.v) {
        skipped += v.skip;
        lower += v.edge == kRingLowerStep;
        upper += v.edge == kRingUpperStep;
    }
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(lower, 2);
    EXPECT_EQ(upper, 2);
    // A straight tread: lower step, side 2, upper step, side 1.
    const StairRing& first = s.treads[0];
    ASSERT_EQ(first.v.size(), 4u);
    EXPECT_EQ(first.v[0].edge, kRingLowerStep);
    EXPECT_EQ(first.v[2].edge, kRingUpperStep);
    // Vertices run round the tread, so number 2 is where the second step line, at y = 30, meets
    // side 2 at x = 100, one riser up.
    EXPECT_TRUE(first.v[2].p.isEqualTo(OdGePoint3d(100, 30, s.riserHeight)));
}

} // namespace
