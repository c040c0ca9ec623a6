// The HPGL reader on small plots (what each instruction draws, the faults a hostile file holds)
// and the merge of overlapping strokes against the rule applied by a plain loop over a list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drafting/hpgl_import.h"
#include "tests/drafting/hpgl_reference.h"

namespace {

using hpglref::latticeStrokes;
using hpglref::referenceMerge;

// An expected stroke given by its ends alone; the derived fields of PlotSegment are left out of
// the tables.
struct Stroke {
    int pen;
    double x1, y1, x2, y2;
};

// What one plot text must give, with strokes and circles in the order they are read. When ok is
// false the lists are not compared, so their being empty says nothing about what was collected
// before the fault.
struct ReadCase {
    const char* name;
    std::string text;
    bool ok;
    std::vector<Stroke> strokes;
    std::vector<PlotCircle> circles = {};
};

TEST(HpglReader, InstructionsDrawWhatAPlotterDraws)
{
    // Pen position and up or down state live on while the pen is away. In the SP0 row, pen 2 draws
    // to 10, the moves to 20 and 30 draw nothing, and pen 3 then draws from 30 to 40 without a new
    // PD. In the relative row, PR10,0,0,10 from (5, 5) goes to (15, 5) and then (15, 15), each
    // pair counting from the point before it. In the circle row, CI -2 gives radius 2, and the
    // second number of CI5,2 is not used.
    const std::vector<ReadCase> cases = {
        {"the first instruction counts", "SP2;PU10,20;PD30,40;", true, {{2, 10, 20, 30, 40}}},
        {"pen 1 up at the origin before any instruction", "PD10,10;PA20,10;", true, {{1, 0, 0, 10, 10}, {1, 10, 10, 20, 10}}},
        {"a move with the pen up draws nothing", "PA10,10;PD20,10;", true, {{1, 10, 10, 20, 10}}},
        {"relative moves", "PU5,5;PD;PR10,0,0,10;PR-10,0;", true,
         {{1, 5, 5, 15, 5}, {1, 15, 5, 15, 15}, {1, 15, 15, 5, 15}}},
        {"decimals and signs", "PU0.5,-1.25;PD+10.75,.5;", true, {{1, 0.5, -1.25, 10.75, 0.5}}},
        {"blanks and line ends between numbers", "PU 0 , 0;\r\nPD 10,0 20 0 ;", true, {{1, 0, 0, 10, 0}, {1, 10, 0, 20, 0}}},
        {"a pair ended by the last byte", "PU0,0;PD10,0", true, {{1, 0, 0, 10, 0}}},
        {"an instruction straight after a pair", "PU0,0PD10,0PU20,0PD20,5", true, {{1, 0, 0, 10, 0}, {1, 20, 0, 20, 5}}},
        {"SP0 and a pen out of range put the pen away",
         "SP2;PU0,0;PD10,0;SP0;PD20,0;SP9;PD30,0;SP3;PD40,0;SP0;", true, {{2, 0, 0, 10, 0}, {3, 30, 0, 40, 0}}},
        {"SP; alone keeps the pen", "SP4;SP;PU0,0;PD1,1;", true, {{4, 0, 0, 1, 1}}},
        {"lower-case instructions are skipped", "pu0,0;pd50,50;sp2;PU0,0;PD5,5;", true, {{1, 0, 0, 5, 5}}},
        {"other instructions and label text are skipped", "IN;DF;LT;VS10;LBHELLO\x03;PU0,0;PD0,5;", true,
         {{1, 0, 0, 0, 5}}},
        {"a move onto the pen's position draws nothing", "PU3,3;PD3,3;", true, {}},
        {"circle about the pen, any pen state, chord skipped", "SP5;PU10,10;CI5,2;PD20,10;CI -2;", true,
         {{5, 10, 10, 20, 10}}, {{5, 10, 10, 5}, {5, 20, 10, 2}}},
        {"no circle with the pen away", "SP0;PU10,10;CI5;", true, {}},
        {"a letter for a number", "PU0,0;PD10,x;", false, {}},
        {"a coordinate without its partner", "PU0,0;PD10", false, {}},
        {"a number longer than a line", "PU" + std::string(300, '7') + ",0;", false, {}},
        {"a lone sign", "PU-,0;", false, {}},
        {"nothing but noise", "\x1b.(;\x1b.I81;;17:", true, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PLOTDRIVER plot(c.text, 1.0);
        // The same text is read twice, first for the extent and then for the strokes, and both
        // passes must give the same verdict on it.
        EXPECT_EQ(plot.readPlotPass(false), c.ok);
        // Putting the corner where it already is makes the shift zero, so with scale 1 the
        // expected numbers are those written in the plot.
        plot.placeLowerLeftAt(plot.minimum[0], plot.minimum[1]); // no offset
        EXPECT_EQ(plot.readPlotPass(true), c.ok);
        if (!c.ok) continue;
        // An ASSERT, because the loop indexes both lists.
        ASSERT_EQ(plot.strokes.size(), c.strokes.size());
        for (std::size_t i = 0; i < c.strokes.size(); ++i) {
            const PlotSegment& s = plot.strokes[i];
            EXPECT_EQ(s.pen, c.strokes[i].pen) << i;
            EXPECT_DOUBLE_EQ(s.x1, c.strokes[i].x1) << i;
            EXPECT_DOUBLE_EQ(s.y1, c.strokes[i].y1) << i;
            EXPECT_DOUBLE_EQ(s.x2, c.strokes[i].x2) << i;
            EXPECT_DOUBLE_EQ(s.y2, c.strokes[i].y2) << i;
        }
        ASSERT_EQ(plot.circles.size(), c.circles.size());
        for (std::size_t i = 0; i < c.circles.size(); ++i) {
            EXPECT_EQ(plot.circles[i].pen, c.circles[i].pen);
            EXPECT_DOUBLE_EQ(plot.circles[i].x, c.circles[i].x);
            EXPECT_DOUBLE_EQ(plot.circles[i].y, c.circles[i].y);
            EXPECT_DOUBLE_EQ(plot.circles[i].radius, c.circles[i].radius);
        }
    }
}

TEST(HpglReader, ExtentPassFindsTheLowerLeftOfStrokesAndCirclesThenPlacesIt)
{
    // The pen-up move to (0,0) and the one to (-50,-50) do not count; the circle reaches y = 20.
    PLOTDRIVER plot("PU0,0;PA100,50;PD200,80;CI60;PU-50,-50;SP3;PU400,400;PD400,420;", 0.25);
    // The stroke from (100, 50) gives the lowest x. The circle about (200, 80) with radius 60
    // spans x from 140 to 260 and y from 20 to 140, so it gives the lowest y. The minimum is in
    // plotter units, before the scale: 100, not 25.
    ASSERT_TRUE(plot.readPlotPass(false));
    EXPECT_DOUBLE_EQ(plot.minimum[0], 100);
    EXPECT_DOUBLE_EQ(plot.minimum[1], 20);
    // penUsed is indexed by pen number less one: pens 1 and 3 draw, pen 2 is not selected.
    EXPECT_TRUE(plot.penUsed[0]);
    EXPECT_TRUE(plot.penUsed[2]);
    EXPECT_FALSE(plot.penUsed[1]);
    // Must come between the passes: it needs the minimum from the first and sets the shift for the
    // second. A point x then lands at 1000 + (x - 100) * 0.25.
    plot.placeLowerLeftAt(1000, 2000);
    ASSERT_TRUE(plot.readPlotPass(true));
    ASSERT_EQ(plot.strokes.size(), 2u);
    // Scale 0.25: 100 plotter units are 25 drawing units; the corner (100, 20) lands on the point.
    EXPECT_DOUBLE_EQ(plot.strokes[0].x1, 1000);
    EXPECT_DOUBLE_EQ(plot.strokes[0].y1, 2000 + 30 * 0.25);
    // The length is in drawing units: 100 and 30 plotter units become 25 and 7.5.
    EXPECT_DOUBLE_EQ(plot.strokes[0].length, std::hypot(25, 7.5));
    ASSERT_EQ(plot.circles.size(), 1u);
    // The radius is scaled with the centre: centre y 2015 less radius 15 is 2000.
    EXPECT_DOUBLE_EQ(plot.circles[0].y - plot.circles[0].radius, 2000);
    EXPECT_DOUBLE_EQ(plot.strokes[1].x1, 1000 + 300 * 0.25);
}

// ---- merging ----------------------------------------------------------------------------------

std::vector<PlotSegment> segs(const std::vector<Stroke>& v)
{
    // makePlotSegment also fills in the differences and the length, which the merge rule reads.
    std::vector<PlotSegment> out;
    for (const Stroke& s : v) out.push_back(makePlotSegment(s.pen, s.x1, s.y1, s.x2, s.y2));
    return out;
}

// Compares order and coordinates exactly. That works because merging picks its ends from the ends
// it is given and computes no new points. The ASSERT leaves only this helper, so the caller goes
// on with its next case.
void expectSame(const std::vector<PlotSegment>& got, const std::vector<PlotSegment>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].pen, want[i].pen) << i;
        EXPECT_EQ(got[i].x1, want[i].x1) << i;
        EXPECT_EQ(got[i].y1, want[i].y1) << i;
        EXPECT_EQ(got[i].x2, want[i].x2) << i;
        EXPECT_EQ(got[i].y2, want[i].y2) << i;
    }
}

// A new stroke joins a stored one only if the stored start lies in the new stroke's box, edges
// included. Stored 5 to 20, new 0 to 10: the start 5 is inside, and the farthest ends are 20
// apart, no more than 15 + 10, so they become 0 to 20. In the other order the stored start 0 lies
// outside 5 to 20, and both stay.
TEST(HpglMerge, OrderDecidesWhichStrokesJoin)
{
    struct Case {
        const char* name;
        std::vector<Stroke> in;
        // A merged stroke keeps the new stroke's direction when the lengths are equal, and counts
        // as the newest.
        std::vector<Stroke> out; // newest first
    };
    const std::vector<Case> cases = {
        {"the same stroke twice", {{1, 0, 0, 10, 0}, {1, 0, 0, 10, 0}}, {{1, 0, 0, 10, 0}}},
        {"the same stroke back again", {{1, 0, 0, 10, 0}, {1, 10, 0, 0, 0}}, {{1, 10, 0, 0, 0}}},
        {"the same stroke with two pens", {{1, 0, 0, 10, 0}, {2, 0, 0, 10, 0}}, {{2, 0, 0, 10, 0}, {1, 0, 0, 10, 0}}},
        {"overlap, stored start inside the new box", {{1, 5, 0, 20, 0}, {1, 0, 0, 10, 0}}, {{1, 0, 0, 20, 0}}},
        {"overlap the other way round stays two", {{1, 0, 0, 10, 0}, {1, 5, 0, 20, 0}}, {{1, 5, 0, 20, 0}, {1, 0, 0, 10, 0}}},
        {"touching at the new end", {{1, 10, 0, 20, 0}, {1, 0, 0, 10, 0}}, {{1, 0, 0, 20, 0}}},
        {"touching at the new start stays two", {{1, 0, 0, 10, 0}, {1, 10, 0, 20, 0}}, {{1, 10, 0, 20, 0}, {1, 0, 0, 10, 0}}},
        {"stored start outside the box", {{1, 15, 0, 5, 0}, {1, 0, 0, 10, 0}}, {{1, 0, 0, 10, 0}, {1, 15, 0, 5, 0}}},
        {"parallel but apart", {{1, 0, 1, 10, 1}, {1, 0, 0, 10, 0}}, {{1, 0, 0, 10, 0}, {1, 0, 1, 10, 1}}},
        {"a chain swallowed by one long stroke", {{1, 2, 2, 4, 4}, {1, 6, 6, 8, 8}, {1, 0, 0, 9, 9}}, {{1, 0, 0, 9, 9}}},
        {"a gap between collinear strokes", {{1, 12, 0, 20, 0}, {1, 0, 0, 10, 0}}, {{1, 0, 0, 10, 0}, {1, 12, 0, 20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSame(mergePlotSegments(segs(c.in), 1e-4), segs(c.out));
        // The plain loop meets the same hand-written results, since the lattice test below relies
        // on it alone.
        expectSame(referenceMerge(segs(c.in), 1e-4), segs(c.out));
    }
}

TEST(HpglMerge, IndexedMergeGivesTheRulesLinesOnCrowdedLattices)
{
    struct Case {
        unsigned seed;
        int n;
        // tol bounds a cross product, not a distance, so it has to suit the unit. At unit 0.025
        // the smallest offset between parallel lattice lines gives 0.025 * 0.025 = 0.000625, above
        // 1e-4, so neighbouring lines stay apart.
        double unit, tol;
    };
    // Unit 0.025 is a plotter unit at scale 1: sums of steps are not exact there.
    for (const Case c : {Case{1, 400, 1.0, 1e-4}, Case{2, 3000, 1.0, 1e-4}, Case{3, 3000, 0.025, 1e-4},
                         Case{4, 2000, 250.0, 0.1}, Case{5, 5000, 0.5, 1e-3}}) {
        SCOPED_TRACE(c.seed);
        const std::vector<PlotSegment> in = latticeStrokes(c.seed, c.n, c.unit);
        const std::vector<PlotSegment> want = referenceMerge(in, c.tol);
        EXPECT_LT(want.size(), in.size() * 19 / 20) << "the lattice should make many merges";
        expectSame(mergePlotSegments(in, c.tol), want);
    }
}

} // namespace
