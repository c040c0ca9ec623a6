// The module's one way to the host's system variables, against the host's own table.
#include <gtest/gtest.h>

#include <cmath>

#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common_host_fixture.h"

namespace {

using SysVars = CommonHostTest;

TEST_F(SysVars, ReadsWhicheverTypeTheHostAnswers)
{
    struct Case {
        const char* name;
        int asInt;
        double asReal;
    };
    // A short reads as a real too; a text is no number and gives the fallback.
    const Case cases[] = {
        {"TILEMODE", 1, 1.0}, {"CVPORT", 2, 2.0}, {"ELEVATION", 0, 0.0}, {"ACADVER", -7, -7.5}, {"NONESISTE", -7, -7.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sysVarInt(c.name, -7), c.asInt) << c.name;
        EXPECT_DOUBLE_EQ(sysVarReal(c.name, -7.5), c.asReal) << c.name;
    }
    ASSERT_TRUE(setSysVarReal("ELEVATION", 12.75));
    EXPECT_EQ(sysVarInt("ELEVATION"), 12);

    std::string text = "untouched";
    EXPECT_TRUE(sysVarString("CLAYER", text));
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(sysVarString("CMDECHO", text)); // readable, no text
    EXPECT_EQ(text, "");
    text = "untouched";
    EXPECT_FALSE(sysVarString("NONESISTE", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(sysVarString("ACADVER").rfind("24.0", 0), 0u);
}

TEST_F(SysVars, WritesReportWhetherTheHostTookThem)
{
    EXPECT_TRUE(setSysVarInt("CMDECHO", 0));
    EXPECT_EQ(sysVarInt("CMDECHO", -1), 0);
    EXPECT_FALSE(setSysVarInt("TILEMODE", 5)); // out of range
    EXPECT_EQ(sysVarInt("TILEMODE"), 1);
    EXPECT_FALSE(setSysVarString("ACADVER", "1.0")); // read-only
    EXPECT_FALSE(setSysVarInt("NONESISTE", 1));
    EXPECT_FALSE(setSysVarString("CLAYER", "NESSUNO")); // no such layer
    db()->getOrCreateLayer("MURI");
    EXPECT_TRUE(setSysVarString("CLAYER", "MURI"));
    EXPECT_EQ(sysVarString("CLAYER"), "MURI");

    const double base[3] = {1, -2, 3};
    ASSERT_TRUE(setSysVarPoint("INSBASE", base));
    double p[3] = {0, 0, 0};
    short type = 0;
    ASSERT_TRUE(sysVarPoint("INSBASE", p, &type));
    EXPECT_EQ(type, RT3DPOINT);
    EXPECT_DOUBLE_EQ(p[1], -2.0);
    EXPECT_DOUBLE_EQ(p[2], 3.0);
}

TEST_F(SysVars, APointIsReadOnlyFromAPointVariable)
{
    double p[3] = {9, 9, 9};
    EXPECT_FALSE(sysVarPoint("CMDECHO", p));
    EXPECT_FALSE(sysVarPoint("CLAYER", p));
    EXPECT_FALSE(sysVarPoint("NONESISTE", p));
    EXPECT_DOUBLE_EQ(p[0], 9.0);
    // The wrapper no longer hands back whatever the value's storage held.
    EXPECT_EQ(getSetPointSysVar("CMDECHO", nullptr, p), RTERROR);
    EXPECT_DOUBLE_EQ(p[0], 9.0);
}

TEST_F(SysVars, AScopeGivesTheOldValueBack)
{
    setSysVarReal("ELEVATION", 40.0);
    setSysVarInt("CMDECHO", 1);
    {
        SysVarScope elevation("ELEVATION", 300.0);
        SysVarScope echo("CMDECHO", 0);
        EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 300.0);
        EXPECT_EQ(sysVarInt("CMDECHO"), 0);
        {
            SysVarScope inner("ELEVATION", 600.0);
            EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 600.0);
        }
        EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 300.0);
    }
    EXPECT_DOUBLE_EQ(sysVarReal("ELEVATION"), 40.0);
    EXPECT_EQ(sysVarInt("CMDECHO"), 1);
    {
        // A value the host refuses leaves the old one, which comes back unchanged.
        SysVarScope tile("TILEMODE", 9);
        EXPECT_EQ(sysVarInt("TILEMODE"), 1);
        SysVarScope unknown("NONESISTE", 1);
    }
    EXPECT_EQ(sysVarInt("TILEMODE"), 1);
    EXPECT_EQ(sysVarInt("NONESISTE", -1), -1);
}

} // namespace
