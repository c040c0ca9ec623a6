// "Opzioni muro 2D" driven by "@" lines through MURO, and the recent thicknesses.
#include <filesystem>
#include <fstream>

#include "projectdata/setup_access.h"
#include "tests/walls/walls_fixture.h"
#include "ui/uidriver.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_options_dialog.h"

namespace {

namespace fs = std::filesystem;

TEST(RecentThicknesses, SwapWithFrontOrShiftBack)
{
    std::array<double, 5> r{30, 10, 15, 20, 40};
    updateRecentThicknesses(r, 15);
    EXPECT_EQ(r, (std::array<double, 5>{15, 10, 30, 20, 40}));
    r = {30, 10, 15, 20, 40};
    updateRecentThicknesses(r, 25);
    EXPECT_EQ(r, (std::array<double, 5>{25, 30, 10, 15, 20}));
    // 30 stands at positions 0 and 2, so the swap leaves the list unchanged, whereas a shift would
    // give 30, 30, 10, 30, 20.
    r = {30, 10, 30, 20, 40};
    updateRecentThicknesses(r, 30); // the last equal position is swapped
    EXPECT_EQ(r, (std::array<double, 5>{30, 10, 30, 20, 40}));
}

// Gives each test its own support folder, so that wall-type files can be put there before MURO
// opens the dialog.
class WallOptionsDialog : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        folder = fs::path(EDFX_TEST_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Type files left by an earlier run would otherwise show up in the dialog's list.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "edfxDconfig.cfg") << "\r\n";
        gchSetSupportPath(folder.string());
        uiClearMessageBoxLog();
    }
    void TearDown() override
    {
        // The hook may hold references to a test's local variables, so it must be gone before
        // another test opens a dialog.
        uiSetDialogHook(nullptr);
        gchSetSupportPath("");
        WallsDrawing::TearDown();
    }
    void writeType(const std::string& file, const std::string& name, const std::string& layer)
    {
        // Binary mode keeps the CR LF pairs as written; text mode on Windows would add a second
        // CR.
        std::ofstream(folder / (file + ".mxt"), std::ios::binary) << name << "\r\n"
                                                                  << file << "\r\n1\r\n5\r\n"
                                                                  << layer << "\r\n";
    }
    fs::path folder;
};

TEST_F(WallOptionsDialog, InitialThicknessCopiedToFinalAndSettingsWritten)
{
    // Moving the focus to 1067 after setting 1066 is what copies 12 into the final thickness, read
    // back below as setting 70.
    session->feed({"@set 1066 12", "@focus 1067", "@check 1068 0", "@click 1072", "0,0", "100,0", ""});
    cmdMURO();
    double t1 = 0, t2 = 0;
    int side = -1, cut = -1;
    getSetupReal(69, t1);
    getSetupReal(70, t2);
    getSetupShort(2, side);
    getSetupShort(71, cut);
    EXPECT_EQ(t1, 12);
    EXPECT_EQ(t2, 12);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(cut, 0);
    EDFX_SPESSMURI* s = openSpessMuriObject();
    ASSERT_TRUE(s);
    // 12 was not among 30, 10, 15, 20, 40, so it goes in front and 40 drops out.
    EXPECT_EQ(s->thicknesses(), (std::array<double, 5>{12, 30, 10, 15, 20}));
    s->close();
    auto l = ofType("LINE");
    ASSERT_EQ(l.size(), 2u) << session->output();
    // With side 0 this face lies the full thickness below the typed path, not half of it as on the
    // axis.
    EXPECT_PT(l[0].p10, 0, -12);
    EXPECT_EQ(l[0].wallType, "Muro Generico");
}

TEST_F(WallOptionsDialog, CancelOrEnterWritesAndDrawsNothing)
{
    for (const char* close : {"@cancel", "@key ENTER"}) {
        SCOPED_TRACE(close);
        session->feed({"@set 1066 12", "@focus 1067", close, "0,0", "100,0", ""});
        cmdMURO();
        double t1 = 0;
        getSetupReal(69, t1);
        EXPECT_EQ(t1, 30);
        EXPECT_TRUE(ofType("LINE").empty());
        // The points after the closing line were not asked for; left in the queue, they would be
        // the first answers of the next round.
        session->input().clear();
    }
}

TEST_F(WallOptionsDialog, LibraryTypesListedOnceWithTheirLayers)
{
    // Differs from the built-in Muro Generico only in case, so the type is not listed again.
    writeType("Generico", "muro generico", "ALTRO");
    writeType("Muro30", "Muratura 30", "2DMURIEST");
    std::vector<std::string> types, layers;
    uiSetDialogHook([&](CWnd* d) {
        auto* t = dynamic_cast<CListBox*>(d->GetDlgItem(1001));
        auto* l = dynamic_cast<CListBox*>(d->GetDlgItem(1051));
        ASSERT_TRUE(t && l);
        for (int i = 0; i < t->GetCount(); ++i) {
            std::string s;
            t->GetText(i, s);
            types.push_back(s);
        }
        for (int i = 0; i < l->GetCount(); ++i) {
            std::string s;
            l->GetText(i, s);
            layers.push_back(s);
        }
    });
    // The cancel comes at the point prompt, after the dialog was accepted, so type and layer are
    // stored although no wall is drawn.
    session->feed({"@select 1001 Muratura 30", "@click 1073", "*cancel*"});
    cmdMURO();
    EXPECT_EQ(types, (std::vector<std::string>{"Muro Generico", "Muratura 30"}));
    // Each layer once; the drawing's list was read before the library added to it.
    EXPECT_EQ(layers, (std::vector<std::string>{"2DMURI", "2DMURIEST"}));
    std::string type, layer;
    getSetupString(68, type);
    getSetupString(124, layer);
    EXPECT_EQ(type, "Muratura 30");
    EXPECT_EQ(layer, "2DMURIEST");
    // ALTRO is here although its type was dropped as a duplicate.
    EXPECT_EQ(currentWallLayerList(), (std::vector<std::string>{"2DMURI", "ALTRO", "2DMURIEST"}));
}

} // namespace

namespace {

TEST_F(WallOptionsDialog, OptionsChangedInTheMiddleApplyToTheNextSegment)
{
    setSetupShort(2, 1);
    // The first dialog is accepted with 30 unchanged; Opzioni at a point prompt opens it again,
    // and the segment already drawn along x keeps its 30.
    session->feed(
        {"@click 1073", "0,0", "100,0", "Opzioni", "@set 1066 10", "@focus 1067", "@click 1073", "100,100", ""});
    cmdMURO();
    auto l = ofType("LINE");
    ASSERT_EQ(l.size(), 4u) << session->output();
    EXPECT_PT(l[0].p10, 0, -15);   // 30 thick, on the axis
    EXPECT_PT(l[2].p11, 105, 100); // 10 thick after "Opzioni"
    EXPECT_PT(l[3].p11, 95, 100);
}

} // namespace
