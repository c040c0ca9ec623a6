// The floor-level and view-mode panes: texts, menus and their actions.
#include <gtest/gtest.h>

#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/sysvars.h"
#include "host/hostinput.h"
#include "projectdata/panes.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "tests/projectdata/storey_fixture.h"

namespace {

// Works the two status bar panes by calling their mouse handlers directly, and reads the outcome
// from the setup values, the storey table, the layers and the pane texts. A chooser function
// installed by the fixture answers for the menu; the last test installs none, so there the answer
// comes from a scripted session. The fixture stores the storeys and their layers before it adds
// the panes, and removes the panes before the drawing goes. The test below needs no drawing, as it
// checks only the text functions.
TEST(PaneTexts, DecimalsFollowTheDrawingUnit)
{
    struct Case {
        double factor;
        int decimals;
    };
    // Smaller factors give more decimals, 2 for 0.1 and 3 for 0.01, but a factor of 10 still keeps
    // one.
    for (const Case& c : {Case{1, 1}, Case{0.01, 3}, Case{0.1, 2}, Case{10, 1}}) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(levelTextDecimals(c.factor), c.decimals);
    }
    EXPECT_EQ(paneQpavText(300, 1), "Quota piano corrente:300.0");
    EXPECT_EQ(paneQpavText(3, 0.01), "Quota piano corrente:3.000");
    EXPECT_EQ(paneVistaText(50), "VISTA:2D");
    EXPECT_EQ(paneVistaText(51), "VISTA:3D");
    EXPECT_EQ(paneVistaText(69), "VISTA:2D+3D");
}

// Four storeys are stored out of order, each with one layer that carries its level after the
// dollar sign.
class Panes : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        AAR_PIANI t;
        for (double l : {300.0, -50.0, 0.0, 1200.0}) t.push_back(AA_PIANO{l, 300, 1, 0, {}});
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        // Closed at once, because the panes and the tests open the same object again.
        p->close();
        for (const char* n : {"EDFX2DMURI$300", "EDFX2DMURI$-50", "EDFX2DMURI$0", "EDFX2DMURI$1200"})
            db->getOrCreateLayer(n);
        addStoreyStatusBarPanes();
    }
    void TearDown() override
    {
        removeStoreyStatusBarPanes();
        // The chooser installed by choose() holds a pointer to this fixture, so it must not
        // outlast it.
        setPaneMenuChooser({});
        StoreyDrawing::TearDown();
    }
    // Returns a copy taken while the object is open, so callers can loop over it after the close.
    AAR_PIANI table()
    {
        EDFX_PIANI* p = openPianiObject(true);
        AAR_PIANI t = p->storeys();
        p->close();
        return t;
    }
    // Chooses the entry with this text, remembering what was offered.
    void choose(const std::string& text)
    {
        setPaneMenuChooser([this, text](const std::vector<PaneMenuItem>& items) {
            offered = items;
            for (const PaneMenuItem& i : items)
                if (i.text == text) return i.id;
            // No entry has this text: 0 stands for a menu closed without a choice.
            return 0;
        });
    }
    std::vector<PaneMenuItem> offered;
};

TEST_F(Panes, MenuListIsInTextOrderAndFollowsTheLayers)
{
    db->getOrCreateLayer("EDFX3DMURI$600"); // a level the table does not hold yet
    ASSERT_TRUE(setSetupReal(kSetupSQPAV, 300));
    std::vector<std::string> texts;
    std::vector<std::string> checked;
    for (const StoreyMenuEntry& e : buildStoreyLevelMenuList()) {
        texts.push_back(e.text);
        if (e.checked) checked.push_back(e.text);
    }
    // Sorted as text and not by value, so "1200.0" comes before "300.0". The entry 600.0 exists
    // only through the layer made above.
    EXPECT_EQ(texts, (std::vector<std::string>{"-50.0", "0.0", "1200.0", "300.0", "600.0"}));
    EXPECT_EQ(checked, (std::vector<std::string>{"300.0"}));
}

TEST_F(Panes, LeftClickShowsTheStoreyAloneRightClickOnlyMakesItCurrent)
{
    ASSERT_NE(gPaneQpav, nullptr);
    choose("300.0");
    gPaneQpav->OnRButtonDown(0, {});
    double level = 0;
    ASSERT_TRUE(getSetupReal(kSetupSQPAV, level));
    EXPECT_EQ(level, 300);
    // A right click changes the current level only; every storey stays on.
    for (const AA_PIANO& s : table()) EXPECT_EQ(s.on, 1);
    EXPECT_EQ(gPaneQpav->GetText(), "Quota piano corrente:300.0");

    choose("0.0");
    gPaneQpav->OnLButtonDown(0, {});
    // The size is asserted first because the entries at 0 and 3 are read by index below.
    ASSERT_GE(offered.size(), 5u);
    EXPECT_EQ(offered[0].text, "Attiva tutti i piani");
    EXPECT_TRUE(offered[3].separator);
    for (const AA_PIANO& s : table()) EXPECT_EQ(s.on, s.level == 0 ? 1 : 0);
    OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId("EDFX2DMURI$300"), OdDb::kForRead);
    EXPECT_TRUE(r->isFrozen());
    // The record is closed before the next click, which has to change this same layer.
    r.close();
    EXPECT_EQ(gPaneQpav->GetText(), "Quota piano corrente:0.0");

    choose("Attiva tutti i piani");
    gPaneQpav->OnLButtonDown(0, {});
    for (const AA_PIANO& s : table()) EXPECT_EQ(s.on, 1);
}

// With TILEMODE 0 and viewport 2 current, the click must freeze layers for that viewport and leave
// the layer records themselves thawed.
TEST_F(Panes, LeftClickInALayoutFreezesOtherStoreysInTheViewportOnly)
{
    OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
    vp->setNumber(2);
    OdDbObjectId vpId;
    {
        // The inner scope closes the paper space record before the test goes on.
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForWrite);
        vpId = ps->appendOdDbEntity(vp.get());
    }
    vp->close();
    gch::setSysVarInt("TILEMODE", 0);
    gch::setSysVarInt("CVPORT", 2);
    choose("300.0");
    gPaneQpav->OnLButtonDown(0, {});
    gch::setSysVarInt("TILEMODE", 1);
    for (const AA_PIANO& s : table()) EXPECT_EQ(s.on, 1); // the model-space state is kept
    OdDbObjectPointer<OdDbViewport> v(vpId, OdDb::kForRead);
    EXPECT_TRUE(v->isLayerFrozenInViewport(db->getLayerId("EDFX2DMURI$0")));
    EXPECT_FALSE(v->isLayerFrozenInViewport(db->getLayerId("EDFX2DMURI$300")));
    OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId("EDFX2DMURI$0"), OdDb::kForRead);
    EXPECT_FALSE(r->isFrozen());
}

TEST_F(Panes, ViewPaneSetsTheModeAndItsText)
{
    ASSERT_NE(gPaneVista, nullptr);
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support"); // a mode is stored once VXD.LST applied it
    choose("Bidimensionale (2D)");
    gPaneVista->OnLButtonDown(0, {});
    int state = 0;
    ASSERT_TRUE(getSetupShort(kSetupVXDSTATE, state));
    EXPECT_EQ(state, 50);
    EXPECT_EQ(gPaneVista->GetText(), "VISTA:2D");
    choose("nothing"); // dismissed: the stored mode stays
    gPaneVista->OnLButtonDown(0, {});
    // The menu is built again on each click, so the entry for the stored 2D mode is offered with
    // its check mark.
    EXPECT_TRUE(offered[1].checked);
    EXPECT_EQ(gPaneVista->GetText(), "VISTA:2D");
}

TEST_F(Panes, PanesLiveInTheStatusBarUntilRemoved)
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->GetIndex(gPaneVista), 0);
    EXPECT_EQ(bar->GetIndex(gPaneVista), 0);
    EXPECT_EQ(gPaneQpav->GetToolTipText(), "Selezione e visualizzazione piani");
    // Taken before the removal, so the test does not depend on how many other panes the bar holds.
    const int before = bar->GetPaneCount();
    removeStoreyStatusBarPanes();
    EXPECT_EQ(gPaneQpav, nullptr);
    EXPECT_EQ(gPaneVista, nullptr);
    // The bar deleted them (the sanitized build reports a pane left over or deleted twice).
    EXPECT_EQ(bar->GetPaneCount(), before - 2);
    refreshStoreyStatusBarPanes(); // no panes: nothing
}

} // namespace

namespace {

// Without a chooser of its own the menu takes the answer typed at the host's prompt: an entry's
// text or its number; anything else, or Escape, chooses nothing.
TEST_F(Panes, TheMenuAnswerComesFromTheHostsPrompt)
{
    struct Case {
        const char* typed;
        double level; // the current storey after a right click
    };
    // The cases run in sequence on one setting: 300 becomes 1200, the cancelled and the unknown
    // answer leave 1200, and the last one gives -50.
    const Case cases[] = {{"1200.0", 1200}, {"*cancel*", 1200}, {"nessuno", 1200}, {"-50.0", -50}};
    gch::ScriptedSession session;
    ASSERT_TRUE(setSetupReal(kSetupSQPAV, 300));
    for (const Case& c : cases) {
        session.feed({c.typed});
        gPaneQpav->OnRButtonDown(0, {});
        double level = 0;
        ASSERT_TRUE(getSetupReal(kSetupSQPAV, level));
        EXPECT_EQ(level, c.level) << c.typed;
    }
}

} // namespace
