// DDFMURO on a small drawing: a roof INSERT, a 3-D stair and wall lines on two levels; the
// limit records read from a line, the dialog's controls read and clicked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/entutil.h"
#include "roofs/wall_limits.h"
#include "tests/common/common_host_fixture.h"
#include "tests/roofs/roofs_fixture.h"
#include "ui/uidriver.h"

namespace walllimits_test {

using namespace rooftest;

// Tests name entities by handle string: makeDrawing stores the handles, click feeds them back as
// "#handle" picks, and limit resolves one to read its record. The handle members stay empty until
// makeDrawing runs, and text, checked and click need the dialog already opened by cmdDDFMURO. A
// Limit is a snapshot, so read it again after each click that may change the record.
struct Limit {
    bool present = false;
    double height = 0;
    int flag = 0;
    std::vector<std::string> handles;
};

class WallLimits : public CommonHostTest {
protected:
    void TearDown() override
    {
        // The dialog is modeless and held in a global, so one left open by a failed assertion
        // would reach the next test.
        closeDDFMuroDialog();
        CommonHostTest::TearDown();
    }
    std::string line(const char* layer, double y)
    {
        const double a[3] = {0, y, 0}, b[3] = {500, y, 0};
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, RTNONE));
        ads_name e;
        EXPECT_EQ(gcdbEntMakeX(l.get(), e), RTNORM);
        return handleOf(e);
    }
    static std::string handleOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        // Group 5 holds the handle; the returned string is a copy, so it outlives the list.
        return findResbufByCode(l.get(), 5)->resval.rstring;
    }
    static Limit limit(const std::string& handle, const char* app)
    {
        Limit r;
        ads_name e;
        EXPECT_EQ(gcdbHandEnt(handle.c_str(), e), RTNORM);
        r.present = readLimitAssociation(e, app, r.handles, r.height, r.flag);
        return r;
    }
    std::string text(int id)
    {
        std::string t;
        gDlgDDFMuro->GetDlgItemText(id, t);
        return t;
    }
    bool checked(int id) { return gDlgDDFMuro->IsDlgButtonChecked(id) == BST_CHECKED; }
    bool click(int id, std::initializer_list<std::string> answers)
    {
        // Queued before the click, because the button's handler asks for its selections while
        // drv.click runs; an empty answer ends one selection.
        feed(answers);
        UiDialogDriver drv(gDlgDDFMuro);
        return drv.click(id);
    }
    std::string roof, profile, stair, wall1, wall2, other;

    void makeDrawing()
    {
        ads_name e;
        makeElement(singlePitch(), e);
        roof = handleOf(e);
        ElementSpec p = singlePitch();
        p.flagWord = 28;
        makeElement(p, e);
        profile = handleOf(e);
        // A 3-D stair: any INSERT carrying its rings.
        gcdbRegApp("EDFX7$_$INFOSCALEST3D-");
        // The ring climbs from z 0 to 50, so a base height of 60 finds no limit here.
        const double o[3] = {0, 0, 0}, q[3] = {100, 0, 0}, r[3] = {100, 100, 50};
        OdRbList s(odutBuildList(RTDXF0, "POINT", 8, "0", 10, o, -3, 1001, "EDFX7$_$INFOSCALEST3D-", 1002, "{", 1011, o,
                                 1011, q, 1011, r, 1002, "}", RTNONE));
        EXPECT_EQ(gcdbEntMakeX(s.get(), e), RTNORM);
        stair = handleOf(e);
        wall1 = line("EDFX2DMURI$0", 1000);
        wall2 = line("EDFX2DMURI$300", 1100);
        // Its layer lacks the wall prefix, so picking it must leave no record.
        other = line("ALTRO", 1200);
    }
};

} // namespace walllimits_test
