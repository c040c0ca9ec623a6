// DEFSCALA's preview in this process: what each redraw of the jig shows while a flight is
// dragged, whatever else the drawing holds.
#include <gtest/gtest.h>

#include <map>

#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/jig.h"
#include "stairs/stair_jig.h"
#include "tests/stairs/stair_fixture.h"

void cmdDEFSCALA();

namespace {

using namespace stairtest;

class StairJig : public StairDrawing {
protected:
    void SetUp() override
    {
        StairDrawing::SetUp();
        if (!EDFX_OBJ_SCALAJ::desc()) EDFX_OBJ_SCALAJ::rxInit();
        gch::clearJigRedraws();
    }
    void TearDown() override
    {
        gch::clearJigRedraws();
        StairDrawing::TearDown();
    }
    // Polylines of the last redraw by colour.
    static std::map<int, int> lastRedraw()
    {
        std::map<int, int> byColour;
        if (gch::jigRedraws().empty()) return byColour;
        for (const OdGiPrimitive& p : gch::jigRedraws().back().primitives)
            if (p.kind == OdGiPrimitive::kPolyline) ++byColour[p.color];
        return byColour;
    }
};

TEST_F(StairJig, PreviewShowsTheFlightsOnlyHoweverFullTheDrawing)
{
    for (int lines : {0, 2000}) {
        SCOPED_TRACE(lines);
        for (int i = 0; i < lines; ++i) {
            const double a[3] = {0.0, 2.0 * i, 0.0}, b[3] = {50.0, 2.0 * i, 0.0};
            OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE));
            ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
        }
        gch::clearJigRedraws();
        // Width 100, treads of 30; the second flight dragged to 655, then Escape.
        session->feed({"Larghezza", "100", "PEdata", "30", "600,415", "600,535", "600,655", "*cancel*"});
        cmdDEFSCALA();
        // Last shown: the first flight (2 sides, the start line and 3 steps) and the second
        // (2 sides, its first line at the joint and 3 more).
        const std::map<int, int> shown = lastRedraw();
        EXPECT_EQ(shown.at(1), 4);
        EXPECT_EQ(shown.at(2), 8);
        EXPECT_EQ(shown.size(), 2u);
    }
}

} // namespace
