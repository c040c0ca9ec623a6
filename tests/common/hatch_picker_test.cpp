// The hatch-pattern picker over pattern files and pictures of a scratch support folder.
#include "common/hatch_picker.h"

#include <filesystem>
#include <fstream>

#include "resources/projectdata_dialogs.h"
#include "tests/common/common_host_fixture.h"
#include "ui/uidriver.h"

namespace {

namespace fs = std::filesystem;

// Builds a small support folder of pattern files and pictures for each test, then opens the real
// dialog and works it from a hook. The hook runs while DoModal is active, so it must be set before
// that call and must close the dialog itself. Checks inside it look at the dialog's state and at
// the picture in each slot; checks after DoModal look at the pattern handed back. The support path
// and the hook outlast a test unless they are reset, which TearDown does.
class HatchPicker : public CommonHostTest {
protected:
    void SetUp() override
    {
        CommonHostTest::SetUp();
        // One folder per test: ctest runs them side by side.
        dir = fs::path(EDFX_TEST_SCRATCH) / ("hatch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left behind, since stray .pat files would change the names
        // found.
        fs::remove_all(dir);
        fs::create_directories(dir / "lib");
    }
    void TearDown() override
    {
        // The hook captures locals of the test body by reference, and these are gone by now.
        uiSetDialogHook(nullptr);
        gchSetSupportPath("");
        CommonHostTest::TearDown();
    }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // The pictures all have the same content; the tests tell them apart by file name alone.
    void picture(const std::string& name)
    {
        Bitmap b;
        b.width = b.height = 2;
        b.pixels.assign(4, 0xFF0000FFu);
        ASSERT_TRUE(writeBmp24((dir / "lib" / name).string(), b));
    }
    // gcadiso.pat with `iso` names in the lib folder, and `own` .pat files in the support folder.
    void makeSupport(int iso, int own)
    {
        std::string pat;
        for (int i = 0; i < iso; ++i) pat += "*P" + std::to_string(100 + i) + " , modello\r\n45, 0,0, 0,1\r\n";
        write(dir / "lib" / "gcadiso.pat", pat);
        // An empty file is enough: its presence in the folder is what lets the folder's own .pat
        // files be listed, as the test that removes it shows.
        write(dir / "VXD.LST", "");
        for (int i = 0; i < own; ++i) write(dir / ("Z" + std::to_string(i) + ".pat"), "*Z,x\r\n");
        gchSetSupportPath((dir.string()) + ";" + (dir / "lib").string());
    }
    // Name of the picture in a slot, "" without one.
    static std::string slot(CWnd* dlg, int k)
    {
        auto* pic = static_cast<CStatic*>(dlg->GetDlgItem(kIdcHatchFirstSlot + k));
        HBITMAP b = pic ? pic->GetBitmap() : nullptr;
        return b ? fs::path(b->name).filename().string() : "";
    }
    CResourceScope scope{projectDataResourceModule()};
    fs::path dir;
};

TEST_F(HatchPicker, PagesOfTwentyWithPicturesAndPlaceholders)
{
    makeSupport(40, 5);
    picture("P100.BMP");
    picture("_P100.BMP");
    picture("NONDISPO.BMP");
    picture("VUOTO.BMP");
    CDlgHatch dlg;
    dlg.setPattern("p100"); // found without regard to case
    std::vector<std::string> seen;
    uiSetDialogHook([&](CWnd* w) {
        UiDialogDriver drv(w);
        // 40 names from the shared file and 5 own ones fill pages starting at 0, 20 and 40, the
        // last with only slots 0 to 4 in use.
        EXPECT_EQ(dlg.nameCount, 45);
        EXPECT_EQ(dlg.highlightedSlot, 0);
        // The highlighted slot shows the picture with the underscore in front. The next name,
        // P101, has no picture and gets the placeholder.
        EXPECT_EQ(slot(w, 0), "_P100.BMP");
        EXPECT_EQ(slot(w, 1), "NONDISPO.BMP");
        EXPECT_FALSE(w->GetDlgItem(kIdcHatchPrev)->IsWindowEnabled());
        EXPECT_TRUE(w->GetDlgItem(kIdcHatchNext)->IsWindowEnabled());
        drv.click(kIdcHatchNext);
        drv.click(kIdcHatchNext);
        EXPECT_EQ(dlg.firstIndex, 40);
        EXPECT_FALSE(w->GetDlgItem(kIdcHatchNext)->IsWindowEnabled());
        EXPECT_EQ(slot(w, 4), "NONDISPO.BMP");
        for (int k = 5; k < 20; ++k) EXPECT_EQ(slot(w, k), "VUOTO.BMP") << k;
        drv.click(kIdcHatchFirstSlot + 7); // an empty slot: nothing chosen
        EXPECT_EQ(dlg.highlightedSlot, -1);
        // Clicking an empty slot removes the highlight but keeps the pattern chosen before.
        EXPECT_EQ(dlg.chosenPattern, "P100");
        // Back to the first page, so that the selection in the list has to turn the pages itself.
        // Entries count from 0: 41 is slot 1 of the page starting at 40.
        drv.click(kIdcHatchPrev);
        drv.click(kIdcHatchPrev);
        drv.select(kIdcHatchList, "#41"); // two pages forward, slot 1
        EXPECT_EQ(dlg.firstIndex, 40);
        EXPECT_EQ(dlg.highlightedSlot, 1);
        EXPECT_EQ(slot(w, 1), "NONDISPO.BMP"); // no highlighted picture: the slot keeps its own
        drv.ok();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::string chosen;
    dlg.getPattern(chosen);
    EXPECT_EQ(chosen, dlg.names[41]);
}

TEST_F(HatchPicker, UnknownPresetTakesTheFirstNameAndAnnullaIsTheCallersToIgnore)
{
    makeSupport(3, 0);
    CDlgHatch dlg;
    dlg.setPattern("NESSUNO");
    uiSetDialogHook([&](CWnd* w) { UiDialogDriver(w).ok(); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::string chosen;
    dlg.getPattern(chosen);
    EXPECT_EQ(chosen, "P100");
    std::vector<std::string> names;
    listHatchPatterns(names);
    EXPECT_EQ(names, (std::vector<std::string>{"P100", "P101", "P102"})); // no own files: no "pat" folder
}

TEST_F(HatchPicker, WithoutTheSupportFolderOnlyTheIsoFileIsRead)
{
    makeSupport(2, 2);
    fs::remove(dir / "VXD.LST");
    std::vector<std::string> names;
    listHatchPatterns(names);
    EXPECT_EQ(names, (std::vector<std::string>{"P100", "P101"}));
    gchSetSupportPath((dir / "nessuna").string());
    // The vector still holds the two names from the call before, so this also checks that old
    // entries are cleared.
    listHatchPatterns(names);
    EXPECT_TRUE(names.empty());
    CDlgHatch dlg;
    uiSetDialogHook([&](CWnd* w) { UiDialogDriver(w).ok(); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Starts non-empty to show that getPattern overwrites it even when there is no pattern to
    // return.
    std::string chosen = "x";
    dlg.getPattern(chosen);
    EXPECT_EQ(chosen, "");
}

} // namespace
