/*
 * Builds the fourStairs() models, writes the drawing to a DXF file and has ezdxf audit it.
 */
#include "dxf/OdDxf.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/stairs/stair_fixture.h"
#include "tests/tools/dxf_check.h"

using namespace stairtest;

TEST_F(StairDrawing, Smoke)
{
    for (const StairModel& m : fourStairs()) {
        EXPECT_TRUE(buildStairFromModel(m)) << m.name << output();
    }
    const std::string dxf = cadhost_test::scratchDir() + "/smoke.dxf";
    // A failed write ends the test here, since the audit needs this file.
    ASSERT_EQ(odDxfWriteFile(db(), dxf), eOk);
    auto r = dxfcheck::ezdxfAudit({dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::cout << output() << std::endl;
}
