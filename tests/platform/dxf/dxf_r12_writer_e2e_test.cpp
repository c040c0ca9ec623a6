// The R12 writer's file read by other programs: ezdxf as AC1009, and dime's strict tag check.
#include <gtest/gtest.h>

#include "dxf_r12_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

using namespace r12test;

TEST_F(DxfR12, EzdxfAndDimeReadIt)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf not installed";
    dxfcheck::Run r = dxfcheck::ezdxfCheck(path);
    EXPECT_TRUE(r.ok()) << r.err << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("AC1009"), std::string::npos) << r.out.substr(0, 500);
    if (dxfcheck::haveDime()) {
        dxfcheck::Run d = dxfcheck::dimeCheck(path, scratch("disegno_r12.wrl"));
        EXPECT_TRUE(d.ok()) << d.err << d.out;
    }
}

} // namespace
