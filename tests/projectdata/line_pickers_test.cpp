// The lineweight and linetype pickers driven by "@" lines.
#include "projectdata/line_pickers.h"

#include <filesystem>
#include <fstream>

#include "resources/projectdata_dialogs.h"
#include "tests/projectdata/settings_fixture.h"
#include "ui/uidriver.h"

namespace {

// Runs the picker dialogs without a user: a test queues "@" lines in the session, and DoModal then
// plays them. The lines must therefore be fed before the dialog opens.
class LinePickers : public SettingsDrawing {
protected:
    void TearDown() override
    {
        // The hooks capture local variables of the tests by reference, so none may stay installed
        // once a test is over.
        uiSetDialogHook(nullptr);
        SettingsDrawing::TearDown();
    }
    // The rows a dialog offers, counted once it is shown.
    template <class Dlg>
    INT_PTR run(Dlg& dlg, int& rows)
    {
        uiSetDialogHook([&](CWnd*) { rows = dlg.listBox.GetCount(); });
        return dlg.DoModal();
    }
    CResourceScope scope{projectDataResourceModule()};
};

TEST_F(LinePickers, LineweightPresetSelectsItsRowAndOkReadsTheChosenOne)
{
    // Lineweights are hundredths of a millimetre, so "2.11 mm" reads back as 211, and "Default" is
    // -3. The presets -1 and -2 match no row, so OK without a choice yields nothing.
    struct Case {
        int16_t preset;
        const char* choose; // null: OK on the preset's row
        bool chosen;
        int16_t result;
    } cases[] = {
        {35, nullptr, true, 35},         {-3, nullptr, true, -3},       {0, "2.11 mm", true, 211},
        {-3, "0.00 mm", true, 0},        {50, "1.06 mm", true, 106},    {211, "Default", true, -3},
        {-1, nullptr, false, -1},        {-2, nullptr, false, -2},
    };
    for (const Case& c : cases) {
        CDlgSpessLinea dlg;
        dlg.setLineweight(c.preset);
        if (c.choose)
            session->feed({std::string("@select 1379 ") + c.choose, "@ok"});
        else
            session->feed({"@ok"});
        int rows = 0;
        ASSERT_EQ(run(dlg, rows), IDOK) << c.preset;
        EXPECT_EQ(rows, 25);
        // A value no row gives; it must survive when getLineweight returns false.
        int16_t lw = 999;
        EXPECT_EQ(dlg.getLineweight(lw), c.chosen) << c.preset;
        EXPECT_EQ(lw, c.chosen ? c.result : 999) << c.preset;
    }
}

TEST_F(LinePickers, LineweightCancelKeepsNothing)
{
    CDlgSpessLinea dlg;
    dlg.setLineweight(35);
    session->feed({"@select 1379 2.00 mm", "@cancel"});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    int16_t lw = 7;
    // After Cancel neither the 2.00 mm row nor the preset 35 is reported, and lw keeps its 7.
    EXPECT_FALSE(dlg.getLineweight(lw));
    EXPECT_EQ(lw, 7);
}

TEST_F(LinePickers, LinetypesComeFromTheLinFileOnTheSupportPath)
{
    gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    // A preset selects the first row that begins with it, whatever the case. Rows show name and
    // description, but getLinetype gives only the part before the comma. With no row selected it
    // empties the string.
    struct Case {
        const char* preset;
        const char* choose;
        const char* result;
    } cases[] = {
        {"Continuous", nullptr, "Continuous"},
        {"dash", nullptr, "DASHED"}, // the first of DASHED and DASHDOT in the file
        {"HIDDEN", "DOT,Punteggiata . . . . . . . . . .", "DOT"},
        {"NESSUNO", nullptr, ""},     // no row selected
    };
    for (const Case& c : cases) {
        CDlgTipoLinea dlg;
        dlg.setLinetype(c.preset);
        if (c.choose)
            session->feed({std::string("@select 1378 ") + c.choose, "@ok"});
        else
            session->feed({"@ok"});
        int rows = 0;
        ASSERT_EQ(run(dlg, rows), IDOK) << c.preset;
        EXPECT_EQ(rows, 7);
        std::string name = "x";
        dlg.getLinetype(name);
        EXPECT_EQ(name, c.result) << c.preset;
    }
}

TEST_F(LinePickers, WithoutTheLinFileOnlyContinuousIsOffered)
{
    gchSetSupportPath(kProjectFixtures);
    CDlgTipoLinea dlg;
    dlg.setLinetype("DASHED");
    // The preset DASHED has no row here, so row 0 is chosen by its index.
    session->feed({"@select 1378 0", "@ok"});
    int rows = 0;
    ASSERT_EQ(run(dlg, rows), IDOK);
    EXPECT_EQ(rows, 1);
    std::string name;
    dlg.getLinetype(name);
    EXPECT_EQ(name, "Continuous");
}

TEST_F(LinePickers, LongLinesAndLongNamesAreCut)
{
    const std::string dir = std::string(EDFX_TEST_SCRATCH) + "/lin";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir + "/gcad.lin", std::ios::binary);
        // The first entry has a name of 300 letters and no comma; the second is an ordinary one.
        f << "*" << std::string(300, 'L') << "\r\nA,1,-1\r\n*CORTA,breve\r\n";
    }
    gchSetSupportPath(dir);
    CDlgTipoLinea dlg;
    dlg.setLinetype("LLL");
    session->feed({"@ok"});
    std::string row;
    // Row 0 is Continuous, so the long entry is row 1. It is read while the dialog is shown and
    // comes out cut to 253 characters.
    uiSetDialogHook([&](CWnd*) { dlg.listBox.GetText(1, row); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(row.size(), 253u);
    std::string chosen;
    dlg.getLinetype(chosen);
    EXPECT_EQ(chosen, std::string(253, 'L')); // the preset's row was selected
    // Set directly, past the list and its cut at 253, to reach the separate limit in getLinetype:
    // of 300 letters before the comma, 259 remain.
    dlg.linetypeText = std::string(300, 'M') + ",x";
    std::string name;
    dlg.getLinetype(name);
    EXPECT_EQ(name.size(), 259u);
}

} // namespace
