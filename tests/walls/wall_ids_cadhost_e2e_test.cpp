// Wall identifiers and rectangle walls through the console host: MRET by corners and by
// thickness, ASSEGNAIDM on walls drawn with MURO (refusals leave everything as it was, a
// selection without wall lines uses no identifier), RIMUOVIIDM from one line of a rectangle,
// LMURO editing the wall-layer list; the saved drawing read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "walls/faces/wall_ids.h"

namespace {

// "none" or the identifier as printed with %g.
std::string identifierOf(const savedlines::SavedLine& l)
{
    const std::string key = "\"EDFX13CAD$_$RECTANGLINE-\":[[1040,";
    auto at = l.xdata.find(key);
    if (at == std::string::npos) return "none";
    return std::to_string(std::lround(std::stod(l.xdata.substr(at + key.size()))));
}

const char* kWall30 = "MURO\n@set 1066 30\n@focus 1067\n@click 1073\n";

TEST(WallIdentifiersThroughTheConsoleHost, RectanglesAssignmentsRefusalsAndRemoval)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string dxf = dir + "/wall_ids.dxf";
    std::string script =
        // Three rectangles: by corners, by a base and a typed thickness, by a vertical base and
        // the stored thickness; Escape at the second corner makes nothing.
        "MRET\n0,0\n300,30\n500,0\nSpessore\n30\n800,0\n0,500\nSpessore\n\n0,800\n1000,0\n*cancel*\n"
        // A plain line, a wall line of the storey at 300, three walls.
        "LINE\n0,2000\n100,2000\n\n-LAYER\nM\nEDFX2DMURI$300\n\nLINE\n0,1600\n600,1600\n\n-LAYER\nS\n0\n\n";
    script += std::string(kWall30) + "0,1000\n600,1000\n\n";
    script += std::string(kWall30) + "0,1300\n600,1300\n\n";
    script += std::string(kWall30) + "0,1700\n600,1700\n\n";
    script +=
        // No wall line: no identifier used.
        "ASSEGNAIDM\nW\n-10,1990\n110,2010\n\n"
        // The first wall: the next identifier, 3.
        "ASSEGNAIDM\nW\n-10,970\n610,1030\n\n"
        // Lines of two floor levels, then a line already identified: refused, nothing written.
        "ASSEGNAIDM\nW\n-10,1590\n610,1720\n\n"
        "ASSEGNAIDM\nW\n-10,970\n610,1330\n\n"
        // The second wall: 4.
        "ASSEGNAIDM\nW\n-10,1270\n610,1330\n\n"
        // One line of the first rectangle takes the identifier off all four.
        "RIMUOVIIDM\n150,0\n\n";
    const cadhost_test::HostRun run = cadhost_test::runModuleScript("wall_ids", script, {"--save", dxf});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Nessuna linea dei muri selezionata: nessun identificatore assegnato."), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("La linea evidenziata è su una quota pavimento diversa da: 300.000000"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("L'entità evidenziata ha già un identificatore muro."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Sono stati rimossi gli identificatori di muri alle entità evidenziate."),
              std::string::npos);

    std::map<std::string, std::string> ids;
    int rectangleLines = 0;
    for (const savedlines::SavedLine& l : savedlines::savedLines(dxf)) {
        ids[savedlines::seg(l.x1, l.y1, l.x2, l.y2)] = identifierOf(l);
        if (l.xdata.find("Muro Generico") != std::string::npos && l.layer == "EDFX2DMURI$0") ++rectangleLines;
    }
    const std::map<std::string, std::string> expected = {
        {savedlines::seg(0, 0, 0, 30), "none"},        {savedlines::seg(0, 30, 300, 30), "none"},
        {savedlines::seg(300, 30, 300, 0), "none"},    {savedlines::seg(300, 0, 0, 0), "none"},
        {savedlines::seg(500, 0, 800, 0), "1"},        {savedlines::seg(800, 0, 800, 30), "1"},
        {savedlines::seg(800, 30, 500, 30), "1"},      {savedlines::seg(500, 30, 500, 0), "1"},
        {savedlines::seg(0, 500, 0, 800), "2"},        {savedlines::seg(0, 800, -30, 800), "2"},
        {savedlines::seg(-30, 800, -30, 500), "2"},    {savedlines::seg(-30, 500, 0, 500), "2"},
        {savedlines::seg(0, 2000, 100, 2000), "none"}, {savedlines::seg(0, 1600, 600, 1600), "none"},
        {savedlines::seg(0, 985, 600, 985), "3"},      {savedlines::seg(0, 1015, 600, 1015), "3"},
        {savedlines::seg(0, 1285, 600, 1285), "4"},    {savedlines::seg(0, 1315, 600, 1315), "4"},
        {savedlines::seg(0, 1685, 600, 1685), "none"}, {savedlines::seg(0, 1715, 600, 1715), "none"},
    };
    EXPECT_EQ(ids, expected);
    EXPECT_GE(rectangleLines, 12);
}

TEST(WallIdentifiersThroughTheConsoleHost, LmuroWritesTheEditedWallLayerList)
{
    const std::string dxf = cadhost_test::scratchDir() + "/lmuro.dxf";
    const cadhost_test::HostRun run = cadhost_test::runModuleScript(
        "lmuro", "LMURO\n@set 1036 PARETI\n@click 1035\n@ok\nLMURO\n@set 1036 ALTRO\n@click 1035\n@cancel\n",
        {"--save", dxf});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    gch::resetHost();
    gcDocManager->appendDocument(dxf);
    EDFX_LAYERMURI* obj = openLayerMuriObject();
    ASSERT_NE(obj, nullptr);
    const std::vector<std::string> list = obj->list();
    obj->close();
    EXPECT_EQ(list, (std::vector<std::string>{"2DMURI", "PARETI"}));
    gch::resetHost();
}

} // namespace
