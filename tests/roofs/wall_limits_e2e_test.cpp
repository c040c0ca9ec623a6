// DDFMURO: its modeless dialog driven as a user drives it (buttons, then the selections at the
// prompt), the two limit records on the wall lines, and the saved drawing in which their handles
// name the roof INSERTs.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/entutil.h"
#include "dxf/OdDxf.h"
#include "roofs/wall_limits.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/roofs/wall_limits_fixture.h"
#include "tests/tools/dxf_check.h"
#include "ui/uidriver.h"

using namespace walllimits_test;

namespace {

TEST_F(WallLimits, AssociateViewDetachThroughTheDialog)
{
    makeDrawing();
    cmdDDFMURO();
    ASSERT_NE(gDlgDDFMuro, nullptr);
    EXPECT_TRUE(gDlgDDFMuro->IsWindowVisible());
    cmdDDFMURO();
    EXPECT_NE(output().find("Comando già attivo"), std::string::npos);
    // Initial values.
    EXPECT_EQ(text(1357), "");
    EXPECT_TRUE(checked(1228));
    EXPECT_EQ(text(1362), "0.0");

    // Upper limits at 280, the upper overlap flag on: the non-wall line and the profile drop out.
    UiDialogDriver drv(gDlgDDFMuro);
    ASSERT_TRUE(drv.set(1357, "280"));
    EXPECT_FALSE(checked(1228)); // a height given: no longer "Da piano"
    ASSERT_TRUE(drv.check(1356, 1));
    ASSERT_TRUE(click(1353, {"#" + wall1, "#" + wall2, "#" + other, "", "#" + roof, "#" + profile, "#" + stair, ""}));
    for (const std::string& w : {wall1, wall2}) {
        const Limit l = limit(w, kAppAssocFaldeSup);
        EXPECT_TRUE(l.present);
        EXPECT_EQ(l.height, 280.0);
        EXPECT_EQ(l.flag, 1);
        EXPECT_EQ(l.handles, (std::vector<std::string>{stair, roof})); // newest first
    }
    EXPECT_FALSE(limit(other, kAppAssocFaldeSup).present);

    // Refused heights write nothing; a lower 0 with no element writes height and flag only.
    struct Bad {
        int edit;
        std::string value;
    };
    for (const Bad& b : {Bad{1357, "0"}, Bad{1357, "12 cm"}, Bad{1362, "x"}}) {
        uiClearMessageBoxLog();
        ASSERT_TRUE(drv.set(b.edit, b.value));
        ASSERT_TRUE(click(b.edit == 1357 ? 1353 : 1358, {}));
        ASSERT_EQ(uiMessageBoxLog().size(), 1u) << b.value;
        EXPECT_EQ(uiMessageBoxLog()[0].text, "Valore non ammesso per Quota costante");
    }
    ASSERT_TRUE(drv.set(1362, "0"));
    ASSERT_TRUE(click(1358, {"#" + wall1, "", ""}));
    const Limit lower = limit(wall1, kAppAssocFaldeInf);
    EXPECT_TRUE(lower.present);
    EXPECT_EQ(lower.height, 0.0);
    EXPECT_TRUE(lower.handles.empty());
    EXPECT_EQ(limit(wall1, kAppAssocFaldeSup).handles.size(), 2u) << "the other limit stays";

    // Associating again replaces the whole group.
    ASSERT_TRUE(drv.set(1357, "310"));
    ASSERT_TRUE(drv.check(1356, 0));
    ASSERT_TRUE(click(1353, {"#" + wall2, "", "#" + roof, ""}));
    EXPECT_EQ(limit(wall2, kAppAssocFaldeSup).handles, (std::vector<std::string>{roof}));
    EXPECT_EQ(limit(wall2, kAppAssocFaldeSup).flag, 0);

    // Viewing shows the group and highlights its elements; an ARC-free pick elsewhere is refused.
    ASSERT_TRUE(click(1355, {"#" + other, "#" + wall1}));
    EXPECT_NE(output().find("L'entità selezionata non è ne una linea ne un arco di un muro"), std::string::npos);
    EXPECT_EQ(text(1357), "280.0");
    EXPECT_FALSE(checked(1228));
    EXPECT_TRUE(checked(1356));
    ads_name r, s;
    ASSERT_EQ(gcdbHandEnt(roof.c_str(), r), RTNORM);
    ASSERT_EQ(gcdbHandEnt(stair.c_str(), s), RTNORM);
    EXPECT_TRUE(isEntityHighlighted(r));
    EXPECT_TRUE(isEntityHighlighted(s));

    // An erased element: the message, and its handle leaves the record at once.
    ASSERT_EQ(gcdbEntDel(s), RTNORM);
    uiClearMessageBoxLog();
    ASSERT_TRUE(click(1355, {"#" + wall1}));
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, "Una o più falda o scala associate alla linea sono state cancellate!");
    EXPECT_EQ(limit(wall1, kAppAssocFaldeSup).handles, (std::vector<std::string>{roof}));
    EXPECT_EQ(limit(wall1, kAppAssocFaldeSup).height, 280.0);
    uiClearMessageBoxLog();
    ASSERT_TRUE(click(1355, {"#" + wall1}));
    EXPECT_TRUE(uiMessageBoxLog().empty());
    // A wall line without the record.
    ASSERT_TRUE(click(1360, {"#" + wall2}));
    ASSERT_FALSE(uiMessageBoxLog().empty());
    EXPECT_EQ(uiMessageBoxLog().back().text, "La linea selezionata non ha dati associati!");
    EXPECT_FALSE(isEntityHighlighted(r)) << "every button first removes the highlight";

    // "Disassocia tutto" takes the upper group off, the lower one stays; the controls reset.
    ASSERT_TRUE(click(1354, {"#" + wall1, "#" + other, ""}));
    EXPECT_FALSE(limit(wall1, kAppAssocFaldeSup).present);
    EXPECT_TRUE(limit(wall1, kAppAssocFaldeInf).present);
    EXPECT_TRUE(limit(wall2, kAppAssocFaldeSup).present);
    EXPECT_EQ(text(1357), "");
    EXPECT_TRUE(checked(1228));
    EXPECT_FALSE(checked(1356));

    // Saved: the handles left name the roof INSERT.
    const std::string dxf = cadhost_test::scratchDir() + "/wall_limits.dxf";
    ASSERT_EQ(odDxfWriteFile(db(), dxf), eOk);
    const dxfcheck::Run dump = dxfcheck::ezdxfCheck(dxf);
    ASSERT_TRUE(dump.ok()) << dump.err;
    const std::string py = cadhost_test::scratchDir() + "/limit_handles.py";
    cadhost_test::writeFile(py, R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("LINE"):
    for app in ("EDFX11CAD$_$ASSOCFALDESUP-", "EDFX11CAD$_$ASSOCFALDEINF-"):
        if e.has_xdata(app):
            for t in e.get_xdata(app):
                if t.code == 1000:
                    target = doc.entitydb.get(t.value)
                    print(e.dxf.handle, app, t.value, target.dxftype(), target.has_xdata("EDFX5$_$VFALDA-"))
)PY");
    const dxfcheck::Run refs = dxfcheck::python({py, dxf});
    ASSERT_TRUE(refs.ok()) << refs.err;
    EXPECT_EQ(refs.out, wall2 + " EDFX11CAD$_$ASSOCFALDESUP- " + roof + " INSERT True\n");

    ASSERT_TRUE(click(1229, {}));
    EXPECT_EQ(gDlgDDFMuro, nullptr);
}

} // namespace
