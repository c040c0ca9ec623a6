// Per-drawing messages and the document switch: tolerance, LISP functions and their dispatch,
// the "ASC_BOUNDS" clean-up, the status-bar panes and the modeless dialogs; and the help command.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/geom.h"
#include "common/rbutil.h"
#include "frame_fixture.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "projectdata/panes.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/version5.h"
#include "walls/edits/ddmuro.h"
#include "ui/afxwin.h"
#include "win/winprocess.h"

namespace {

// Drives the module through its entry point in an in-process host and checks what a drawing load,
// a document switch, a LISP call or a help command leaves behind. The fixture installs recorders
// for undo groups and process starts; the globals here hold what they record and are reset in
// SetUp, so tests do not see each other's numbers. load() sends only the application message, so a
// test that needs the per-drawing work sends the drawing-load message itself afterwards. The xdata
// helpers create lines and read back the texts of one application, which shows what the clean-up
// removed.
int gUndoBegins = 0, gUndoEnds = 0;

// ---- entities with "ACAD" xdata ----

// A LINE with the "ACAD" xdata's texts (none: only a 1070), or without "ACAD" xdata; every line
// also carries xdata of another application, which no clean-up touches.
struct AcadLine {
    // Becomes one 1000 group per entry, in this order; the order matters because the clean-up
    // looks at the first text. Ignored when hasAcad is false.
    std::vector<std::string> acadTexts;
    bool hasAcad = true;
};

// Builds one chain and creates the LINE from it, then returns its entity name through out. The
// ASSERT macros leave only this helper when they fail, not the test that called it.
void makeLine(const AcadLine& l, ads_name out)
{
    gcdbRegApp("ACAD");
    gcdbRegApp("EDFXPROVA");
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    OdRbList list(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, -3, 1001, "EDFXPROVA", 1000, "resta", RTNONE));
    // The loop below moves tail to the last node. It has to stay there after each append, or the
    // next assignment to rbnext would cut off part of the chain.
    resbuf* tail = list.get();
    while (tail->rbnext) tail = tail->rbnext;
    if (l.hasAcad) {
        tail->rbnext = odutBuildList(1001, "ACAD", RTNONE);
        tail = tail->rbnext;
        for (const std::string& t : l.acadTexts) {
            tail->rbnext = odutBuildList(1000, t.c_str(), RTNONE);
            tail = tail->rbnext;
        }
        // This integer is added even when there are no texts, so a line with an empty text list
        // still has ACAD xdata to find.
        tail->rbnext = odutBuildList(1070, static_cast<int16_t>(3), RTNONE);
    }
    ASSERT_EQ(gcdbEntMake(list.get()), RTNORM);
    ASSERT_EQ(gcdbEntLast(out), RTNORM);
}

// The texts of one application's xdata on the entity; nothing when it has none of it.
std::optional<std::vector<std::string>> appTexts(const ads_name e, const char* app)
{
    // The filter is a single node on the stack that borrows the caller's string, hence the
    // const_cast; nothing of it is released.
    resbuf apps{nullptr, 1001, {}};
    apps.resval.rstring = const_cast<char*>(app);
    OdRbList list(gcdbEntGetX(e, &apps));
    // in tells whether the current group belongs to app, and found remembers that app was met at
    // all. This keeps two results apart: xdata holding just a 1070 gives an empty vector, missing
    // xdata gives nullopt.
    bool in = false, found = false;
    std::vector<std::string> texts;
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
        if (rb->restype == 1001) {
            in = std::strcmp(rb->resval.rstring, app) == 0;
            found = found || in;
        } else if (in && rb->restype == 1000) {
            texts.emplace_back(rb->resval.rstring);
        }
    }
    if (!found) return std::nullopt;
    return texts;
}

// ---- process start ----

struct StartRequest {
    std::string program;
    std::vector<std::string> args;
};
// Filled by the recording launcher that SetUp installs. It stays empty in tests that put the real
// launcher back.
std::vector<StartRequest> gStarts;
// The answer the recording launcher gives; a test changes it to play a start that fails.
ProcessResult gStartResult;

// Extends the host fixture with undo and process recorders. The base SetUp runs first because it
// resets the host, and the base TearDown unloads the module if a test left it loaded.
class DrawingTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gUndoBegins = gUndoEnds = 0;
        gch::setUndoHooks({[] { ++gUndoBegins; }, [] { ++gUndoEnds; }, nullptr, nullptr});
        gStarts.clear();
        gStartResult = {};
        // Starts succeed unless a test says otherwise.
        gStartResult.started = true;
        // The lambda reads gStartResult when it is called, so a test can change the outcome
        // between two commands without installing a new launcher.
        setProcessLauncher([](const ProcessRequest& r) {
            gStarts.push_back({r.program, r.args});
            return gStartResult;
        });
        // The tolerance is a global of the program, so it is set to the default before the test
        // and again after it; otherwise one test's factor would leak into the next.
        setGeometricTolerance(kDefaultUnitFactor);
    }
    void TearDown() override
    {
        setProcessLauncher({});
        FrameTest::TearDown();
        setGeometricTolerance(kDefaultUnitFactor);
    }
};

} // namespace

TEST_F(DrawingTest, ToleranceFollowsTheDrawingLoadedAndTheDocumentMadeCurrent)
{
    load();
    GcApDocument* first = gcDocManager->curDocument();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    // A new drawing is in centimetres (SFTMTCM 1).
    EXPECT_DOUBLE_EQ(gTolerance, 0.001);
    EXPECT_DOUBLE_EQ(gGeTol[0], 0.001);
    EXPECT_DOUBLE_EQ(gGeTol[1], 0.001);
    EXPECT_DOUBLE_EQ(gGeTolSquared[0], 1e-6);
    EXPECT_DOUBLE_EQ(gGeTolSquared[1], 1e-6);
    // No message follows this write. Its effect is checked further down, when the first document
    // becomes current again and must give 0.01.
    ASSERT_TRUE(setSetupReal(kSetupSFTMTCM, 10.0));

    // A new document becomes current: its own factor counts at once.
    GcApDocument* second = gcDocManager->appendDocument("secondo.dwg");
    EXPECT_DOUBLE_EQ(gTolerance, 0.001);
    ASSERT_TRUE(setSetupReal(kSetupSFTMTCM, 0.1));
    gcDocManager->setCurDocument(first);
    EXPECT_DOUBLE_EQ(gTolerance, 0.01);
    gcDocManager->setCurDocument(second);
    EXPECT_DOUBLE_EQ(gTolerance, 0.0001);
    // The squared values have to follow the plain ones: 0.0001 squared is 1e-8.
    EXPECT_DOUBLE_EQ(gGeTolSquared[0], 1e-8);
    gcDocManager->setCurDocument(first);
    EXPECT_DOUBLE_EQ(gTolerance, 0.01);
}

// The fallback is 0.0001, ten times smaller than the 0.001 of a factor of 1, so the two cannot be
// confused. Zero, negative and infinite factors are refused as well as settings that cannot be
// read.
TEST_F(DrawingTest, UnreadableOrUnusableUnitFactorGivesTheFallbackTolerance)
{
    struct Case {
        bool readable;
        double factor;
    } cases[] = {{false, 1.0}, {true, 0.0}, {true, -1.0}, {true, INFINITY}};
    load();
    for (const Case& c : cases) {
        ASSERT_TRUE(setSetupReal(kSetupSFTMTCM, c.factor));
        // Gives 0.005, a value that neither the fallback nor a valid factor in this test produces,
        // so a load that left the tolerance alone would be noticed.
        setGeometricTolerance(5.0);
        // Settings held open for write by someone else cannot be read.
        EDFX_SETUP* held = c.readable ? nullptr : openSetupObject(false);
        ASSERT_TRUE(c.readable || held);
        gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
        // The settings must be closed before the next round, which writes a new factor to them.
        if (held) held->close();
        EXPECT_DOUBLE_EQ(gTolerance, 0.0001) << c.readable << " " << c.factor;
        EXPECT_DOUBLE_EQ(gGeTolSquared[1], 1e-8);
    }
    // After the refused factors a usable one works again, so the fallback does not stick.
    ASSERT_TRUE(setSetupReal(kSetupSFTMTCM, 1.0));
    setGeometricTolerance(5.0);
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_DOUBLE_EQ(gTolerance, 0.001);
}

TEST_F(DrawingTest, DocumentSwitchClosesTheModelessDialogsAndRefreshesThePanes)
{
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    ASSERT_TRUE(setSetupReal(kSetupSQPAV, 300.0));
    refreshStoreyStatusBarPanes();
    ASSERT_NE(gPaneQpav, nullptr);
    // Kept so that the return to the first drawing can be compared with the very text shown before
    // the switch.
    const std::string atThree = gPaneQpav->GetText();
    EXPECT_EQ(atThree, paneQpavText(300.0, 1.0));
    EXPECT_EQ(gch::executeCommandLine("DDMURO"), RTNORM);
    ASSERT_NE(gDlgDDMuro, nullptr);

    // The new drawing's floor level is 0; the dialog held the old drawing's faces.
    GcApDocument* first = gcDocManager->curDocument();
    // Appending also makes the new document current, so this one call is the switch that closes
    // the dialog and rewrites the pane.
    gcDocManager->appendDocument("altro.dwg");
    EXPECT_EQ(gDlgDDMuro, nullptr);
    EXPECT_EQ(gPaneQpav->GetText(), paneQpavText(0.0, 1.0));
    gcDocManager->setCurDocument(first);
    EXPECT_EQ(gPaneQpav->GetText(), atThree);

    // Unloaded, the module hears no switch and leaves no pane behind.
    unload();
    EXPECT_EQ(gPaneQpav, nullptr);
    gcDocManager->appendDocument("dopo.dwg");
    EXPECT_EQ(gPaneQpav, nullptr);
}

TEST_F(DrawingTest, LoadAddsThePanesDrawingLoadConvertsAndRefreshesUnloadRemovesThem)
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    ASSERT_NE(bar, nullptr);
    // Counts are compared with this starting value, so panes the host may have of its own do not
    // matter.
    const int before = bar->GetPaneCount();
    load();
    ASSERT_EQ(bar->GetPaneCount(), before + 2);
    ASSERT_NE(gPaneQpav, nullptr);
    ASSERT_NE(gPaneVista, nullptr);
    EXPECT_GE(bar->GetIndex(gPaneQpav), 0);
    EXPECT_GE(bar->GetIndex(gPaneVista), 0);

    // A drawing of the older format (its settings on an INSERT, a storey layer named the old
    // way) is converted at drawing load; the pane then reads the level.
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    // The three records form one block definition and must be sent in this order, before the
    // INSERT that refers to it.
    for (resbuf* l : {odutBuildList(RTDXF0, "BLOCK", 2, "IMPOSTAZIONI5", 70, 0, 10, o, RTNONE),
                      odutBuildList(RTDXF0, "LINE", 10, o, 11, x, RTNONE), odutBuildList(RTDXF0, "ENDBLK", RTNONE)}) {
        EXPECT_EQ(gcdbEntMake(l), RTNORM);
        odutRelRb(l);
    }
    gcdbRegApp(kAppVersion5Setup);
    OdRbList legacy(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "IMPOSTAZIONI5", 10, o, -3, 1001, kAppVersion5Setup,
                                  1000, "", RTNONE));
    ASSERT_EQ(gcdbEntMake(legacy.get()), RTNORM);
    // The old name writes the level as 300_5. After conversion the layer is looked up as 300.5,
    // the same level that is stored in SQPAV on the next line.
    ASSERT_EQ(gcedCommand(RTSTR, "_-LAYER", RTSTR, "_New", RTSTR, "EDFX2DMURI$300_5", RTSTR, "", RTNONE), RTNORM);
    ASSERT_TRUE(setSetupReal(kSetupSQPAV, 300.5));
    out.clear();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_NE(out.find("Conversione del disegno da Edifex versione 5"), std::string::npos) << out;
    EXPECT_TRUE(OdRbList(gcdbTblSearch("LAYER", "EDFX2DMURI$300.5", 0)).get());
    EXPECT_EQ(gPaneQpav->GetText(), paneQpavText(300.5, 1.0));

    // The drawing is unloaded before the module, and the pane count must then be back at its
    // starting value.
    gcrxEntryPoint(kEdfxUnloadDwgMsg, &appId);
    unload();
    EXPECT_EQ(bar->GetPaneCount(), before);
    EXPECT_EQ(gPaneQpav, nullptr);
    EXPECT_EQ(gPaneVista, nullptr);
}

TEST_F(DrawingTest, LispFunctionsRunInsideOneUndoGroupWithEchoOff)
{
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    // Echo is switched on first, so a call that turned it off without restoring it would show up
    // in the check below.
    gch::setSysVarInt("CMDECHO", 1);
    out.clear();
    resbuf* result = nullptr;
    ASSERT_EQ(gchEvalLisp("(edfxgetvar \"SFTMTCM\")", &result), RTNORM);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->restype, RTREAL);
    EXPECT_DOUBLE_EQ(result->resval.rreal, 1.0);
    odutRelRb(result);
    // The name is in upper case here and in lower case above; both reach the module's function.
    ASSERT_EQ(gchEvalLisp("(EDFXSETVAR \"SFTMTCM\" 2.0)"), RTNORM);
    double factor = 0;
    ASSERT_TRUE(getSetupReal(kSetupSFTMTCM, factor));
    EXPECT_DOUBLE_EQ(factor, 2.0);
    // Two calls make two groups: reading a variable opens one just as setting it does.
    EXPECT_EQ(gUndoBegins, 2);
    EXPECT_EQ(gUndoEnds, 2);
    EXPECT_EQ(gch::undoGroupDepth(), 0);
    EXPECT_EQ(gch::sysVarInt("CMDECHO"), 1);
    // The group's commands were sent with echo off.
    EXPECT_EQ(out.find("_UNDO"), std::string::npos) << out;
    EXPECT_EQ(out.find("_REDRAW"), std::string::npos) << out;
    // The change is the group's: one undo step takes it back.
    EXPECT_EQ(gch::executeCommandLine("_U"), RTNORM);
    ASSERT_TRUE(getSetupReal(kSetupSFTMTCM, factor));
    EXPECT_DOUBLE_EQ(factor, 1.0);

    // A failing call still closes its group.
    const int begins = gUndoBegins, ends = gUndoEnds;
    // The argument is missing, so the function fails. What counts here is that begin and end still
    // come in pairs, not the code returned.
    gchEvalLisp("(edfxgetvar)");
    EXPECT_EQ(gch::undoGroupDepth(), 0);
    EXPECT_EQ(gUndoBegins, begins + 1);
    EXPECT_EQ(gUndoEnds, ends + 1);

    // Drawing unload undefines both.
    gcrxEntryPoint(kEdfxUnloadDwgMsg, &appId);
    out.clear();
    EXPECT_EQ(gchEvalLisp("(edfxgetvar \"SFTMTCM\")"), RTERROR);
    EXPECT_NE(out.find("no function definition"), std::string::npos) << out;
    // Still the count reached by the failing call: an undefined function never gets as far as
    // opening a group.
    EXPECT_EQ(gUndoBegins, begins + 1);
}

TEST_F(DrawingTest, UnknownFunctionCodeOpensNoUndoGroupAndRunsNothing)
{
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    // The test defines code 2 itself, so the host passes the call on to the module's entry point,
    // which has no function for that code.
    ASSERT_EQ(gcedDefun("altra", 2), RTNORM);
    gch::setSysVarInt("CMDECHO", 1);
    EXPECT_EQ(gchEvalLisp("(altra)"), RTNORM);
    EXPECT_EQ(gUndoBegins, 0);
    EXPECT_EQ(gUndoEnds, 0);
    EXPECT_EQ(gch::sysVarInt("CMDECHO"), 1);
    gcedUndef("altra", 2);
}

TEST_F(DrawingTest, AscBoundsXdataIsClearedOnlyWhenItsFirstTextIsExactlyAscBounds)
{
    const std::vector<AcadLine> lines = {
        {{"ASC_BOUNDS", "10", "20"}}, // loses its ACAD xdata
        {{"asc_bounds"}},             // case counts: kept
        {{"OTHER", "ASC_BOUNDS"}},    // only the first text counts: kept
        {{}},                         // no text: kept
        {{"ASC_BOUNDSX"}},            // kept
        {{}, false},                  // no ACAD xdata
        {{"ASC_BOUNDS"}},             // loses it too
    };
    load();
    // ads_name is a plain array and cannot be stored in a vector, so its two numbers are copied
    // into a std::array and turned back into a name below.
    std::vector<std::array<int64_t, 2>> names;
    for (const AcadLine& l : lines) {
        ads_name e;
        makeLine(l, e);
        names.push_back({e[0], e[1]});
    }
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    // A selection set the clean-up opened must be freed again by the time the message returns.
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);
    std::vector<bool> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ads_name e = {names[i][0], names[i][1]};
        const auto acad = appTexts(e, "ACAD");
        kept.push_back(acad.has_value());
        // Where the xdata is kept, the whole list of texts is compared, so losing a part of it
        // would fail too.
        if (acad) {
            EXPECT_EQ(*acad, lines[i].acadTexts) << i;
        }
        // Another application's xdata stays whatever happens to "ACAD".
        EXPECT_EQ(appTexts(e, "EDFXPROVA"), std::vector<std::string>{"resta"}) << i;
    }
    // Positions 0 and 6 are false because their xdata was cleared, position 5 because it never had
    // any.
    EXPECT_EQ(kept, (std::vector<bool>{false, true, true, true, true, false, false}));
}

TEST_F(DrawingTest, AscBoundsCleanUpWithNothingSelectedDoesNothing)
{
    load();
    ads_name e;
    // hasAcad is false, so the given text is never written and the drawing holds no ACAD xdata for
    // the clean-up to find.
    makeLine({{"ASC_BOUNDS"}, false}, e);
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);
    EXPECT_EQ(appTexts(e, "EDFXPROVA"), std::vector<std::string>{"resta"});
}

TEST_F(DrawingTest, HelpWithoutTheFileSaysSoAndStartsNothing)
{
    gchSetSupportPath((std::filesystem::path(EDFX_TEST_SCRATCH) / "vuota").string());
    load();
    out.clear();
    // The command could not do its work: its line fails (a script stops there).
    EXPECT_EQ(gch::executeCommandLine("EDFXHELP"), RTERROR);
    // Compares everything from the message to the end of the output, so nothing may be printed
    // after it.
    EXPECT_EQ(out.substr(out.find("\nNon")), "\nNon trovo il file di aiuto Edifex.chm");
    EXPECT_TRUE(gStarts.empty());
}

TEST_F(DrawingTest, HelpStartsTheViewerWithThePathAsOneArgument)
{
    namespace fs = std::filesystem;
    // A shell would split this name at the spaces and act on the other characters, so it shows
    // whether the path is kept whole.
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "guida con spazi & $(segni)";
    fs::create_directories(dir);
    std::ofstream(dir / "Edifex.chm") << "chm";
    gchSetSupportPath(dir.string());
    load();
    out.clear();
    EXPECT_EQ(gch::executeCommandLine("EDFHELP"), RTNORM);
    ASSERT_EQ(gStarts.size(), 1u);
    EXPECT_EQ(gStarts[0].program, "HH.EXE");
    EXPECT_EQ(gStarts[0].args, (std::vector<std::string>{(dir / "Edifex.chm").string()}));
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;

    // A start that fails names the line and the system's code.
    gStartResult = {};
    // The reset above also clears started. The number set here is the one the message must end
    // with.
    gStartResult.error = 2;
    out.clear();
    gch::executeCommandLine("EDFXHELP");
    // The path stands in quotes because it holds spaces; the test with the plain folder name
    // expects it without them.
    EXPECT_NE(out.find("HH.EXE \"" + (dir / "Edifex.chm").string() + "\" ERROR:2"), std::string::npos) << out;
}

// The preferences sheet's help button is the module's help.
TEST_F(DrawingTest, PreferencesHelpButtonOpensTheHelpFile)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "guida preferenze";
    fs::create_directories(dir);
    std::ofstream(dir / "Edifex.chm") << "chm";
    gchSetSupportPath(dir.string());
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    // Queued before the command runs, because the sheet takes its input while it is open: first
    // the help button, then cancel to close it.
    input.push({"@click " + std::to_string(ID_HELP), "@cancel"});
    EXPECT_EQ(gch::executeCommandLine("EDFPREF"), RTNORM);
    ASSERT_EQ(gStarts.size(), 1u) << out;
    EXPECT_EQ(gStarts[0].program, "HH.EXE");
    EXPECT_EQ(gStarts[0].args, (std::vector<std::string>{(dir / "Edifex.chm").string()}));
}

TEST_F(DrawingTest, MissingViewerIsReportedWithFileNotFound)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "guida";
    fs::create_directories(dir);
    std::ofstream(dir / "Edifex.chm") << "chm";
    gchSetSupportPath(dir.string());
    // Takes the recorder out, so a real start is tried and PATH decides whether the viewer is
    // found.
    setProcessLauncher({});
    const char* path = std::getenv("PATH");
    // Copied at once, since the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    std::string saved = path ? path : "";
    setenv("PATH", (fs::path(EDFX_TEST_SCRATCH) / "senza-programmi").c_str(), 1);
    load();
    out.clear();
    gch::executeCommandLine("EDFXHELP");
    // PATH is restored before the check, so a failing check cannot leave the process without its
    // programs.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_NE(out.find("HH.EXE " + (dir / "Edifex.chm").string() + " ERROR:2"), std::string::npos) << out;
}

// The real start, with a viewer of our own on PATH that writes down the arguments it got: the
// help file's path, shell characters and all, arrives as one argument and runs nothing else.
TEST_F(DrawingTest, TheViewerIsSpawnedWithoutAShell)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "spawn";
    // If a shell expanded this name, the command inside it would create a file called intruso,
    // which is looked for at the end.
    const fs::path help = dir / "guida & $(touch intruso) 'x'";
    const fs::path bin = dir / "bin", got = dir / "argomenti.txt";
    // A result file left from an earlier run would end the wait below before the new viewer had
    // written anything.
    fs::remove_all(dir);
    fs::create_directories(help);
    fs::create_directories(bin);
    std::ofstream(help / "Edifex.chm") << "chm";
    {
        std::ofstream viewer(bin / "HH.EXE");
        // Each argument is printed in brackets, so two arguments would read as [a][b]. The script
        // writes to a temporary name and renames it when done, which keeps the test from reading a
        // half-written file.
        viewer << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << got.string() << ".tmp'\n"
               << "mv '" << got.string() << ".tmp' '" << got.string() << "'\n";
    }
    fs::permissions(bin / "HH.EXE", fs::perms::owner_all);
    gchSetSupportPath(help.string());
    setProcessLauncher({});
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    // The test's folder comes first so that its viewer is the one found; the old PATH stays behind
    // it because the script needs mv.
    setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
    load();
    out.clear();
    gch::executeCommandLine("EDFXHELP");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("Non trovo"), std::string::npos) << out;
    // The viewer is not waited for.
    for (int i = 0; i < 500 && !fs::exists(got); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(got);
    const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(args, "[" + (help / "Edifex.chm").string() + "]");
    // Both the working directory and the help folder are searched, as a relative file name could
    // end up in either.
    EXPECT_FALSE(fs::exists(fs::current_path() / "intruso"));
    EXPECT_FALSE(fs::exists(help / "intruso"));
}
