// Walls drawn by MUROD, saved as DXF and read back by ezdxf: geometry, layer and wall type.
#include <filesystem>

#include "dxf/OdDxf.h"
#include "projectdata/setup_access.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_drawing.h"

namespace {

// Both runs go into one drawing, which is written once and described as text by ezdxf. That text
// is searched for fragments, so their spacing and number format must match its output. Without
// ezdxf the test is skipped.
TEST_F(WallsDrawing, SavedFacesReadBackByEzdxf)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    setSetupShort(2, 0);
    setSetupReal(69, 30);
    setSetupReal(70, 30);
    setSetupString(68, "Muratura 30");
    setSetupReal(0, 0);
    session->feed({"0,0", "500,0", "500,400", ""});
    cmdMUROD();
    // An arc segment too: the ARC keeps its groups.
    setSetupShort(2, 1);
    session->feed({"0,1000", "200,1000", "ARco", "200", "100", "0", ""});
    cmdMUROD();
    // Four mitred faces of the first run and two of the second run's straight segment; the arcs
    // are not counted here.
    ASSERT_EQ(ofType("LINE").size(), 6u) << session->output();
    const std::string path = std::string(EDFX_TEST_SCRATCH) + "/walls_readback.dxf";
    ASSERT_EQ(odDxfWriteFile(db, path), eOk);
    dxfcheck::Run r = dxfcheck::ezdxfCheck(path);
    ASSERT_TRUE(r.ok()) << r.err;
    // Only the entities matter here.
    const std::size_t from = r.out.find("\"entities\""), to = r.out.find("\"paperspace\"");
    ASSERT_NE(from, std::string::npos);
    // Were "paperspace" missing, the slice would run to the end of the text.
    r.out = r.out.substr(from, to - from);
    const std::string xd = "\"xdata\": {\"EDFX5$_$DATITIPOMURO-\": [[1000, \"Muratura 30\"]]}";
    // The arc starts at (200, 1000) with chord 200 and rise 100: centre (300, 1000), radius 100,
    // and 115 for the outer face of a centred wall 30 thick.
    for (const char* line : {
             "\"type\": \"LINE\"",
             "\"end\": [530.0, -30.0, 0.0], \"xdata\": {\"EDFX5$_$DATITIPOMURO-\": [[1000, \"Muratura 30\"]]}",
             "\"start\": [530.0, -30.0, 0.0], \"end\": [530.0, 400.0, 0.0], ",
             "\"start\": [500.0, 0.0, 0.0], \"end\": [500.0, 400.0, 0.0], ",
             "\"type\": \"ARC\"",
             "\"center\": [300.0, 1000.0, 0.0], \"radius\": 115.0",
         }) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    EXPECT_NE(r.out.find(xd), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EDFX2DMURI$0"), std::string::npos);
}

} // namespace
