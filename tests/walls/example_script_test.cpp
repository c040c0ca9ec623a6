// The example house script, run through the host's command loop with the shipped wall types.
#include "dxf/OdDxf.h"
#include "host/commands.h"
#include "tests/tools/test_files.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_drawing.h"

namespace {

int runMuro()
{
    cmdMURO();
    return RTNORM;
}
int runMurod()
{
    cmdMUROD();
    return RTNORM;
}

TEST_F(WallsDrawing, ExampleHouseScriptDrawsItsWalls)
{
    gch::registerHostCommand("MURO", &runMuro);
    gch::registerHostCommand("MUROD", &runMurod);
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    for (const std::string& line : testfiles::exampleScriptLines("casa_muri.scr")) session->input().push(line);
    gch::runCommandLoop();
    gchSetSupportPath("");
    gch::unregisterHostCommand("MURO");
    gch::unregisterHostCommand("MUROD");

    int outer = 0, partitions = 0, concrete = 0;
    for (const auto& e : all()) {
        if (e.layer == "EDFX2DMURIEST$0") ++outer;
        if (e.layer == "EDFX2DTRAMEZZI$0") ++partitions;
        if (e.layer == "EDFX2DMURICA$0") ++concrete;
    }
    // Closed outline: 4 segments of 2 faces; three partition ends cut inner faces of the
    // outline open (one more piece each); the second partition ends on the first and cuts it.
    EXPECT_EQ(outer, 11) << session->output();
    EXPECT_EQ(partitions, 5);
    EXPECT_EQ(concrete, 4);
    EXPECT_EQ(ofType("ARC").size(), 2u);
    // The outline's outer corner at the origin is mitred.
    bool corner = false;
    for (const auto& e : ofType("LINE"))
        corner = corner || (std::abs(e.p10[0] + 30) < 1e-9 && std::abs(e.p10[1] + 30) < 1e-9);
    EXPECT_TRUE(corner);
    // Kept for a look at the house.
    EXPECT_EQ(odDxfWriteFile(db, std::string(EDFX_TEST_SCRATCH) + "/casa_muri.dxf"), eOk);
}

} // namespace
