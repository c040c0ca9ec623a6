// Cut outlines of the view engine: wall faces cut without an outline of their own closed
// through the cut lines of the objects that join them, the lines that face each other, the
// collinear cut lines merged, and the hatch of an outline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "views3d/sections/cut_outlines.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_creation.h"
#include "views3d/sections/view_stages.h"

using namespace sections;

namespace {

ViewSegment seg(double x0, double y0, double x1, double y1, int kind = kCutKind)
{
    ViewSegment s;
    s.kind = kind;
    s.start = OdGePoint3d(x0, y0, 0);
    s.end = OdGePoint3d(x1, y1, 0);
    return s;
}

CutLineGroup group(bool wall, std::vector<ViewSegment> lines)
{
    CutLineGroup g;
    g.wall = wall;
    g.lines = std::move(lines);
    g.used.assign(g.lines.size(), 0);
    return g;
}

double shoelace(const std::vector<OdGePoint3d>& p)
{
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::fabs(a) / 2;
}

int hatchCount()
{
    ads_name ss;
    if (!selectAllOfType("HATCH", false, ss)) return 0;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    gcedSSFree(ss);
    return n;
}

class CutOutlines : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
    }
    void TearDown() override { session.reset(); }
    std::unique_ptr<gch::ScriptedSession> session;
};

} // namespace

TEST(FacingCutLines, SideOverlapAndGap)
{
    setGeometricTolerance(1.0);
    const ViewSegment o = seg(0, 0, 100, 0);
    struct Case {
        const char* what;
        ViewSegment p;
        double gap;
        FacingSide side;
        double startX; // p's start after the call
    } cases[] = {
        {"below, same way", seg(0, -25, 100, -25), 60, FacingSide::Right, 0},
        {"above, same way", seg(0, 25, 100, 25), 60, FacingSide::Left, 0},
        {"above, turned the other way", seg(100, 25, 0, 25), 60, FacingSide::Left, 0},
        {"below, overlapping half", seg(50, -25, 150, -25), 60, FacingSide::Right, 50},
        {"above, reaching past both ends", seg(-50, 25, 150, 25), 60, FacingSide::Left, -50},
        {"beyond the end along the line", seg(150, -25, 250, -25), 60, FacingSide::None, 150},
        {"farther than the gap", seg(0, 70, 100, 70), 60, FacingSide::None, 0},
        {"slanting out past the gap", seg(0, 25, 100, 90), 60, FacingSide::None, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(classifyFacingCutLines(o, c.p, c.gap), c.side);
        EXPECT_DOUBLE_EQ(c.p.start.x, c.startX);
    }
}

TEST_F(CutOutlines, WallFacesAreClosedThroughTheLinesJoiningThemWithinTheWallGap)
{
    struct Case {
        const char* what;
        double apart, shift; // the second face's distance from the first, and its shift along it
        bool joined;         // lines of another object join the faces' ends
        size_t loops;
        int open;
    } cases[] = {
        {"25 apart, joined", 25, 0, true, 1, 0},
        {"70 apart, beyond the gap of 60", 70, 0, true, 0, 2},
        {"25 apart, nothing joins them", 25, 0, false, 0, 2},
        {"25 apart, side by side along their line", 25, 150, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSezione e(makeViewStages());
        e.settings.wallGap = 60;
        // The faces run opposite ways, as a wall's two faces do.
        e.lists.cutGroups.push_back(
            group(true, {seg(0, 0, 100, 0), seg(100 + c.shift, c.apart, c.shift, c.apart)}));
        if (c.joined)
            e.lists.cutGroups.push_back(group(false, {seg(c.shift, c.apart, 0, 0), seg(100, 0, 100 + c.shift, c.apart)}));
        EXPECT_EQ(closeOpenCutChains(e, 1e-4), c.open);
        ASSERT_EQ(e.lists.cutLoops.size(), c.loops);
        if (c.loops) {
            const std::vector<OdGePoint3d>& loop = e.lists.cutLoops.front();
            EXPECT_EQ(loop.size(), 4u);
            EXPECT_NEAR(shoelace(loop), 100 * c.apart, 1e-9);
        }
    }
}

TEST_F(CutOutlines, TheWalkTurnsTowardsTheWallAtABranch)
{
    // At the first face's end two lines go on: one back along the outline, one away from it;
    // the walk takes the one that closes the wall's cut.
    CSezione e(makeViewStages());
    e.settings.wallGap = 60;
    e.lists.cutGroups.push_back(group(true, {seg(0, 0, 100, 0), seg(100, -30, 0, -30)}));
    e.lists.cutGroups.push_back(group(false, {seg(100, 0, 100, 50), seg(100, 0, 100, -30), seg(0, -30, 0, 0),
                                              seg(0, 0, 0, 50)}));
    EXPECT_EQ(closeOpenCutChains(e, 1e-4), 0);
    ASSERT_EQ(e.lists.cutLoops.size(), 1u);
    EXPECT_NEAR(shoelace(e.lists.cutLoops.front()), 3000, 1e-9);
    for (const OdGePoint3d& p : e.lists.cutLoops.front()) EXPECT_LE(p.y, 0.0);
}

TEST_F(CutOutlines, CollinearCutLinesAreMergedAndProjectedLinesLeftAlone)
{
    CSezione e(makeViewStages());
    e.distanceTolerance = 1e-4;
    e.cellSize = 0.1;
    e.viewMin = OdGePoint3d(-100, -100, -100);
    e.viewMax = OdGePoint3d(100, 100, 100);
    e.lists.segments = {seg(0, 0, 10, 0),     seg(2, 0, 5, 0),      seg(15, 0, 8, 0),
                        seg(0, 0, 20, 0, 7), seg(5, 0, 12, 0, 7), seg(0, 5, 10, 5)};
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    mergeCollinearCutLines(e, order);
    const std::vector<ViewSegment>& S = e.lists.segments;
    // The line lying on the first is gone, the overlapping one merged into it; the projected
    // lines stay, after the cut lines.
    ASSERT_EQ(order, (std::vector<int>{0, 5, 3, 4}));
    EXPECT_DOUBLE_EQ(std::min(S[0].start.x, S[0].end.x), 0);
    EXPECT_DOUBLE_EQ(std::max(S[0].start.x, S[0].end.x), 15);
    EXPECT_DOUBLE_EQ(S[4].start.x, 5);
    EXPECT_DOUBLE_EQ(S[4].end.x, 12);
}

TEST_F(CutOutlines, AHatchNeedsThreeVerticesAndAPatternTheDrawingKnows)
{
    const std::vector<OdGePoint3d> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    hatchCutOutline(nullptr, {{0, 0, 0}, {10, 0, 0}}, "EDFXSEZIONI_H", "ANSI31", 1, 0);
    EXPECT_EQ(hatchCount(), 0) << "two vertices";
    hatchCutOutline(nullptr, square, "EDFXSEZIONI_H", "NESSUNMODELLO", 1, 0);
    EXPECT_EQ(hatchCount(), 0) << "a pattern the drawing does not know";
    hatchCutOutline(nullptr, square, "EDFXSEZIONI_H", "ANSI31", 2, 45);
    EXPECT_EQ(hatchCount(), 1);
}
