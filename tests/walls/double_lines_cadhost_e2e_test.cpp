// DMURI through the console host on walls drawn with MURO: a room in a wall of 30 with a door
// in one wall and a pillar across another, a partition too thin and a wall too thick. The
// second lines lie DLINEDISTE inside each face, meet at the corners and are broken at the door's
// jambs and the pillar's outline; a second run leaves one set; a run on a storey without walls
// keeps the lines of the earlier run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/facade/double_lines.h"

using namespace wallgraph_test;
using savedlines::seg;

namespace {

const char* kOuterWall = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";

std::multiset<std::string> lines(const std::string& dxf)
{
    return savedlines::linesOnLayer(dxf, "EDFX2DLMURI$0", true);
}

std::string runHost(const std::string& name, const std::string& script, const std::string& drawing,
                    std::string* out = nullptr)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string dxf = dir + "/dmuri_" + name + ".dxf";
    std::vector<std::string> extra = {"--save", dxf};
    if (!drawing.empty()) extra.push_back(drawing);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("dmuri_" + name, script, extra);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    return dxf;
}

TEST(DoubleLinesThroughTheConsoleHost, SecondLinesInsideEachFaceBrokenAtDoorAndPillar)
{
    const std::string walls = runHost("walls",
                                      std::string(kOuterWall) + "0,0\n600,0\n600,400\n0,400\nChiusura\n" +
                                          "MURO\n@select 1001 Tramezzo 10\n@set 1066 10\n@focus 1067\n@click "
                                          "1073\n1000,0\n1200,0\n\n" +
                                          "MURO\n@set 1066 60\n@focus 1067\n@click 1073\n1000,300\n1200,300\n\n",
                                      "");
    // The object engine's door across the bottom wall and a pillar across the top wall.
    savedlines::openSavedDrawing(walls);
    {
        gch::ScriptedSession session;
        ads_name e;
        ASSERT_TRUE(opening(straightOpening(260, 350, 0, -30), e));
        ASSERT_TRUE(pillar({{280, 390, 0}, {320, 390, 0}, {320, 440, 0}, {280, 440, 0}}, e));
    }
    const std::string objects = cadhost_test::scratchDir() + "/dmuri_objects.dxf";
    ASSERT_EQ(odDxfWriteFile(gchDocumentDatabase(gcDocManager->curDocument()), objects), eOk);
    gch::resetHost();

    // The defaults from the dialog (4, 15, 50); run twice.
    const std::string drawn = runHost("drawn", "DMURI\n@ok\nDMURI\n@ok\n", objects);
    const std::multiset<std::string> expected = {
        // Bottom: inner and outer lines, each broken at the door's jambs.
        seg(-4, -4, 260, -4), seg(350, -4, 604, -4), seg(-26, -26, 260, -26), seg(350, -26, 626, -26),
        // Top: broken where the pillar crosses.
        seg(-4, 404, 280, 404), seg(320, 404, 604, 404), seg(-26, 426, 280, 426), seg(320, 426, 626, 426),
        // Sides, meeting the others at the corners.
        seg(-4, -4, -4, 404), seg(-26, -26, -26, 426), seg(604, -4, 604, 404), seg(626, -26, 626, 426)};
    EXPECT_EQ(lines(drawn), expected);
    EXPECT_TRUE(dxfcheck::ezdxfCheck(drawn).ok());

    // Other distances from the dialog: 10 inside, and a minimum that leaves the 30 walls out.
    const std::string wider = runHost("wider", "DMURI\n@set 1063 10\n@ok\n", objects);
    EXPECT_EQ(lines(wider).count(seg(-10, -10, -10, 410)), 1u);
    EXPECT_EQ(lines(wider).size(), 12u);
    const std::string none = runHost("none", "DMURI\n@set 1064 31\n@ok\n", drawn);
    EXPECT_TRUE(lines(none).empty());
    // Cancel changes nothing.
    const std::string cancelled = runHost("cancelled", "DMURI\n@set 1063 10\n@cancel\n", drawn);
    EXPECT_EQ(lines(cancelled), expected);
}

TEST(DoubleLinesThroughTheConsoleHost, NoFacadeKeepsTheLinesOfTheEarlierRun)
{
    std::string out;
    const std::string dxf = runHost("empty", "-LAYER\nM\nEDFX2DLMURI$0\n\nLINE\n0,0\n100,0\n\nDMURI\n@ok\n", "", &out);
    EXPECT_NE(out.find("Non ci sono facciate muri sulla quota pavimento corrente"), std::string::npos) << out;
    EXPECT_EQ(lines(dxf), (std::multiset<std::string>{seg(0, 0, 100, 0)}));
}

} // namespace
