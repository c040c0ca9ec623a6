// The 3-D wall options dialog in process: which entities count as wall faces, and what
// "Applica" writes on groups cut short and on faces without a group under "DIVERSI".
#include <string>
#include <vector>

#include "common/geom.h"
#include "host/commands.h"
#include "projectdata/settings_objects.h"
#include "projectdata/storeys.h"
#include "tests/walls/walls_fixture.h"
#include "ui/uidriver.h"
#include "walls/edits/ddmuro.h"
#include "walls/faces/wall_faces.h"

namespace {

TEST(DDMuroWallFace, LayerRulesWithAndWithoutStoreyLayers)
{
    struct Case {
        const char* type;
        const char* layer;
        std::vector<std::string> wallLayers;
        bool storeyLayers, face;
    };
    const Case cases[] = {
        {"LINE", "EDFX2DMURI$300", {"2DMURI"}, true, true},
        {"line", "edfx2dmuri$0", {"2DMURI"}, true, true},
        {"ARC", "EDFX2DTRAMEZZI$0", {"2DMURI", "2DTRAMEZZI"}, true, true},
        {"LINE", "2DMURI", {"2DMURI"}, true, false}, // plain layer while storey layers are on
        {"LINE", "EDFX2DMURIEST$0", {"2DMURI"}, true, false},
        {"CIRCLE", "EDFX2DMURI$0", {"2DMURI"}, true, false},
        {"LINE", "2DMURI", {"2DMURI"}, false, true},
        {"LINE", "EDFX2DMURI$0", {"2DMURI"}, false, false},
        {"LINE", "2DMURI", {}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDDMuroWallFace(c.type, c.layer, c.wallLayers, c.storeyLayers), c.face) << c.type << " " << c.layer;
}

class DDMuroDialog : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0); // storeys are found by level within the tolerance
    }
    void TearDown() override
    {
        closeDDMuroDialog();
        uiPumpMessages();
        WallsDrawing::TearDown();
    }
    // A LINE face on the storey layer of level 0, with the xdata given (or none).
    void line(double y, resbuf* xdata, ads_name out)
    {
        const double a[3] = {0, y, 0}, b[3] = {500, y, 0};
        resbuf* list = odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, 0);
        resbuf* end = list;
        while (end->rbnext) end = end->rbnext;
        if (xdata) {
            end->rbnext = odutNewRb(-3);
            end->rbnext->rbnext = xdata;
        }
        ASSERT_EQ(gcdbEntMake(list), RTNORM);
        odutRelRb(list);
        gcdbEntLast(out);
    }
    static std::vector<std::pair<int, double>> group(const ads_name e)
    {
        resbuf apps{nullptr, RTSTR, {}};
        apps.resval.rstring = const_cast<char*>(kWall3dOptionsApp);
        resbuf* list = gcdbEntGetX(e, &apps);
        std::vector<std::pair<int, double>> items;
        bool in = false;
        for (resbuf* p = list; p; p = p->rbnext) {
            if (p->restype == 1001)
                in = std::string(p->resval.rstring) == kWall3dOptionsApp;
            else if (in && p->restype == 1040)
                items.emplace_back(1040, p->resval.rreal);
            else if (in && p->restype == 1070)
                items.emplace_back(1070, p->resval.rint);
        }
        odutRelRb(list);
        return items;
    }
};

// Edges differ (DIVERSI) and are kept; the five-item group gets its taper as a sixth item;
// the face without a group takes its storey's edge visibility, which it read before.
TEST_F(DDMuroDialog, KeptValuesStayAndShortGroupsGrowATaper)
{
    ASSERT_EQ(gcdbRegApp(kWall3dOptionsApp), RTNORM);
    EDFX_PIANI* piani = openPianiObject(false);
    ASSERT_TRUE(piani);
    AA_PIANO storey;
    storey.level = 0;
    storey.height = 300;
    storey.marcapiano = 2;
    piani->storeysForWrite().clear();
    piani->storeysForWrite().push_back(storey);
    piani->close();
    ASSERT_EQ(getStoreyMarcapianoAtLevel(0.0), 2);

    ads_name five, six, bare;
    line(0, odutBuildList(1001, kWall3dOptionsApp, 1040, 300.0, 1040, 0.0, 1070, 1, 1040, 0.0, 1070, 0, 0), five);
    line(100, odutBuildList(1001, kWall3dOptionsApp, 1040, 300.0, 1040, 0.0, 1070, 3, 1040, 0.0, 1070, 0, 1040, 0.0, 0),
         six);
    line(200, nullptr, bare);
    ads_name ss;
    ASSERT_EQ(gcedSSAdd(five, nullptr, ss), RTNORM);
    gcedSSAdd(six, ss, ss);
    gcedSSAdd(bare, ss, ss);
    ASSERT_EQ(gcedSSSetFirst(ss, nullptr), RTNORM);
    gcedSSFree(ss);

    cmdDDMURO();
    ASSERT_NE(gDlgDDMuro, nullptr);
    EXPECT_EQ(gDlgDDMuro->heightText.find("300"), 0u);
    EXPECT_EQ(gDlgDDMuro->edgeVisibility, -1);
    EXPECT_TRUE(uiHandleLine("@set 1003 7"));
    EXPECT_TRUE(uiHandleLine("@click 1230"));
    using G = std::vector<std::pair<int, double>>;
    EXPECT_EQ(group(five), (G{{1040, 300}, {1040, 0}, {1070, 1}, {1040, 0}, {1070, 0}, {1040, 7}}));
    EXPECT_EQ(group(six), (G{{1040, 300}, {1040, 0}, {1070, 3}, {1040, 0}, {1070, 0}, {1040, 7}}));
    EXPECT_EQ(group(bare), (G{{1040, 300}, {1040, 0}, {1070, 2}, {1040, 0}, {1070, 0}, {1040, 7}}));

    EXPECT_TRUE(uiHandleLine("@click 1229"));
    EXPECT_EQ(gDlgDDMuro, nullptr);
    EXPECT_TRUE(uiModelessDialogs().empty());
}

} // namespace
