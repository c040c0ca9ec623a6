// The wall-layer pickers driven by "@" lines.
#include "walls/faces/layer_pickers.h"
#include "resources/walls_dialogs.h"
#include "tests/walls/walls_fixture.h"
#include "ui/uidriver.h"

namespace {

// Seeds the wall-layer list object with three names before each test, so the selection test has
// rows to choose from.
class LayerPickers : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        // Messages logged by an earlier test could otherwise satisfy the search for "Layer
        // esistente".
        uiClearMessageBoxLog();
        uiQueueMessageBoxAnswer(IDOK); // the "no wall-type file" message, when it comes
        if (EDFX_LAYERMURI* obj = openLayerMuriObject()) {
            obj->listForWrite() = {"2DMURI", "PARETI", "2dext"};
            obj->close();
        }
    }
    // As a member, the scope is in place before SetUp runs and lasts until the fixture is
    // destroyed.
    CResourceScope scope{wallsResourceModule()};
};

TEST_F(LayerPickers, DuplicateRefusedAndOkWritesSortedRows)
{
    CDlgLstLayer dlg;
    dlg.setPathList({"2DMURI", "PARETI"});
    // The lines are queued before DoModal, which consumes them. "2dmuri" differs from "2DMURI"
    // only in case and is still refused; "@answer OK" replies to that message.
    session->feed({"@set 1036 2dmuri", "@click 1035", "@answer OK", "@set 1036 ALTRO", "@click 1035", "@ok"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    bool shown = false;
    for (const auto& m : uiMessageBoxLog()) shown = shown || m.text == "Layer esistente";
    EXPECT_TRUE(shown);
    // The old "X" must disappear, which shows that the copy replaces the target's content instead
    // of appending.
    std::vector<std::string> target{"X"};
    dlg.copyLayerNamesTo(target);
    EXPECT_EQ(target, (std::vector<std::string>{"2DMURI", "ALTRO", "PARETI"}));
}

TEST_F(LayerPickers, DeletingEveryRowGivesAnEmptyListAndCancelKeepsThePreset)
{
    CDlgLstLayer dlg;
    dlg.setPathList({"2DMURI", "PARETI"});
    session->feed({"@select 1034 2DMURI|PARETI", "@key DELETE 1034", "@ok"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.names.empty());
    CDlgLstLayer other;
    other.setPathList({"2DMURI"});
    session->feed({"@set 1036 NUOVO", "@click 1035", "@cancel"});
    EXPECT_EQ(other.DoModal(), IDCANCEL);
    EXPECT_EQ(other.names, (std::vector<std::string>{"2DMURI"}));
}

TEST(WallLayer3dName, PrefixReplaced)
{
    EXPECT_EQ(wallLayer3dName("2DMURI"), "3DMURI");
    EXPECT_EQ(wallLayer3dName("PARETI"), "3DPARETI");
    // A lower-case "2d" counts as the prefix too, while the rest keeps its case.
    EXPECT_EQ(wallLayer3dName("2dext"), "3Dext");
}

TEST_F(LayerPickers, SelectionChoosesAtOnceUnder3dNames)
{
    CDlgSelezLayer dlg;
    dlg.planNames = 0;
    // No "@ok" follows, because selecting the row itself closes the dialog with IDOK. The seeded
    // "PARETI" is listed as "3DPARETI" when planNames is 0.
    session->feed({"@select 1452 3DPARETI"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.chosenName, "3DPARETI");
}

TEST_F(LayerPickers, EscapeCancelsWithNothingChosen)
{
    CDlgSelezLayer dlg;
    session->feed({"@cancel"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.chosenName.empty());
}

} // namespace
