// DDFMURO: "Da piano" and the upper height of its modeless dialog, and "Disassocia tutto" on
// lines without a record.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/entutil.h"
#include "dxf/OdDxf.h"
#include "roofs/wall_limits.h"
#include "tests/roofs/wall_limits_fixture.h"
#include "ui/uidriver.h"

using namespace walllimits_test;

namespace {

TEST_F(WallLimits, DaPianoAndTheUpperHeightFollowEachOther)
{
    cmdDDFMURO();
    ASSERT_NE(gDlgDDFMuro, nullptr);
    UiDialogDriver drv(gDlgDDFMuro);
    ASSERT_TRUE(drv.set(1357, "250"));
    EXPECT_FALSE(checked(1228));
    ASSERT_TRUE(drv.check(1228, 1));
    EXPECT_EQ(text(1357), "");
    ASSERT_TRUE(drv.set(1357, ""));
    EXPECT_TRUE(checked(1228));
    // "Disassocia tutto" on lines without the record changes nothing; Escape closes.
    makeDrawing();
    ASSERT_TRUE(click(1359, {"#" + wall1, ""}));
    EXPECT_FALSE(limit(wall1, kAppAssocFaldeInf).present);
    ASSERT_TRUE(drv.cancel());
    EXPECT_EQ(gDlgDDFMuro, nullptr);
}

} // namespace
