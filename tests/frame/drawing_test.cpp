// Per-drawing messages and the document switch: tolerance, LISP functions and their dispatch,
// (No drawing-database header here: the geometry library's gTolerance must stay the double.)
// the "ASC_BOUNDS" clean-up; and the help command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/geom.h"
#include "frame_fixture.h"
#include "host/commands.h"
#include "host/docman.h"

namespace {

// ---- the unit factor of each document ----

std::map<const GcApDocument*, double> gUnitFactors;

bool unitFactorOfCurrentDocument(double& factor)
{
    auto it = gUnitFactors.find(gcDocManager->curDocument());
    if (it == gUnitFactors.end()) return false;
    factor = it->second;
    return true;
}

// ---- LISP handlers that record what the host looked like while they ran ----

struct LispCall {
    int code;
    int undoDepth;
    int cmdecho;
};
std::vector<LispCall> gLispCalls;
int gLispStatus = RTNORM;

int recordCall(int code)
{
    gLispCalls.push_back({code, gch::undoGroupDepth(), gch::sysVarInt("CMDECHO")});
    gcedRetInt(code);
    return gLispStatus;
}
int fakeSetvar() { return recordCall(0); }
int fakeGetvar() { return recordCall(1); }

int gUndoBegins = 0, gUndoEnds = 0;

// ---- a drawing of entities with xdata, behind the selection and entity-list calls ----

struct FakeEntity {
    std::vector<std::string> acadTexts; // the "ACAD" xdata's 1000 items; empty: no xdata
    bool hasAcad = true;
    resbuf* modified = nullptr; // the list written back, if any
};
std::vector<FakeEntity> gEntities;
int gOpenSets = 0;
std::string gSelectionMode;
std::string gFilterApp;

int fakeSsGet(const char* mode, const void*, const void*, const resbuf* filter, ads_name ss)
{
    gSelectionMode = mode ? mode : "";
    gFilterApp = filter && filter->restype == 1001 && filter->resval.rstring ? filter->resval.rstring : "";
    bool any = false;
    for (const FakeEntity& e : gEntities) any = any || e.hasAcad;
    if (!any) return RTERROR; // an empty selection is no set
    ss[0] = 77;
    ss[1] = 0;
    ++gOpenSets;
    return RTNORM;
}
int fakeSsLength(const ads_name ss, int32_t* len)
{
    if (ss[0] != 77) return RTERROR;
    *len = 0;
    for (const FakeEntity& e : gEntities) *len += e.hasAcad;
    return RTNORM;
}
int fakeSsName(const ads_name, int32_t i, ads_name ent)
{
    int32_t k = -1;
    for (std::size_t n = 0; n < gEntities.size(); ++n)
        if (gEntities[n].hasAcad && ++k == i) {
            ent[0] = static_cast<int64_t>(n) + 1;
            ent[1] = 0;
            return RTNORM;
        }
    return RTERROR;
}
int fakeSsFree(const ads_name)
{
    --gOpenSets;
    return RTNORM;
}
resbuf* fakeEntGetX(const ads_name ent, const resbuf* apps)
{
    const FakeEntity& e = gEntities[static_cast<std::size_t>(ent[0] - 1)];
    EXPECT_TRUE(apps && apps->restype == 1001 && std::strcmp(apps->resval.rstring, "ACAD") == 0);
    // Built item by item: a build list ends at group 0.
    resbuf* head = odutNewRb(-1);
    head->resval.rlname[0] = ent[0];
    head->resval.rlname[1] = ent[1];
    resbuf* tail = head;
    auto append = [&tail](int code, const char* text) {
        tail->rbnext = odutNewRb(code);
        tail = tail->rbnext;
        if (text) odutSetRbString(tail, text);
    };
    append(0, "LINE");
    append(8, "0");
    append(-3, nullptr);
    append(1001, "ACAD");
    for (const std::string& t : e.acadTexts) append(1000, t.c_str());
    append(1070, nullptr);
    tail->resval.rint = 3;
    return head;
}
int fakeEntMod(const resbuf* list)
{
    FakeEntity& e = gEntities[static_cast<std::size_t>(list->resval.rlname[0] - 1)];
    odutRelRb(e.modified);
    e.modified = odutCopyList(list);
    return RTNORM;
}

// The group codes of a list, in order.
std::vector<int> codesOf(const resbuf* list)
{
    std::vector<int> codes;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) codes.push_back(rb->restype);
    return codes;
}

// ---- process start ----

struct StartRequest {
    std::string program;
    std::vector<std::string> args;
};
std::vector<StartRequest> gStarts;
EdfxProcessResult gStartResult{true, 0};

EdfxProcessResult fakeStart(const std::string& program, const std::vector<std::string>& args)
{
    gStarts.push_back({program, args});
    return gStartResult;
}

class DrawingTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gUnitFactors.clear();
        gLispCalls.clear();
        gLispStatus = RTNORM;
        gUndoBegins = gUndoEnds = 0;
        gch::setUndoHooks({[] { ++gUndoBegins; }, [] { ++gUndoEnds; }, nullptr, nullptr});
        gEntities.clear();
        gOpenSets = 0;
        gStarts.clear();
        gStartResult = {true, 0};
        edfxLinks().readUnitFactor = &unitFactorOfCurrentDocument;
        edfxLinks().lispEdfxsetvar = &fakeSetvar;
        edfxLinks().lispEdfxgetvar = &fakeGetvar;
        edfxLinks().startProcess = &fakeStart;
        setGeometricTolerance(kDefaultUnitFactor);
    }
    void TearDown() override
    {
        for (FakeEntity& e : gEntities) odutRelRb(e.modified);
        gEntities.clear();
        FrameTest::TearDown();
        setGeometricTolerance(kDefaultUnitFactor);
    }
    void useFakeDrawing()
    {
        EdfxLinks& l = edfxLinks();
        l.ssGet = &fakeSsGet;
        l.ssLength = &fakeSsLength;
        l.ssName = &fakeSsName;
        l.ssFree = &fakeSsFree;
        l.entGetX = &fakeEntGetX;
        l.entMod = &fakeEntMod;
    }
};

} // namespace

TEST_F(DrawingTest, ToleranceFollowsTheDrawingLoadedAndTheDocumentMadeCurrent)
{
    load();
    GcApDocument* first = gcDocManager->curDocument();
    gUnitFactors[first] = 1.0;
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_DOUBLE_EQ(gTolerance, 0.001);
    EXPECT_DOUBLE_EQ(gGeTol[0], 0.001);
    EXPECT_DOUBLE_EQ(gGeTol[1], 0.001);
    EXPECT_DOUBLE_EQ(gGeTolSquared[0], 1e-6);
    EXPECT_DOUBLE_EQ(gGeTolSquared[1], 1e-6);

    // A new document becomes current: its own factor counts at once.
    GcApDocument* second = gcDocManager->appendDocument("secondo.dwg");
    EXPECT_DOUBLE_EQ(gTolerance, 0.0001); // nothing known for it yet: the fallback
    gUnitFactors[second] = 0.1;
    gcDocManager->setCurDocument(first);
    EXPECT_DOUBLE_EQ(gTolerance, 0.001);
    gcDocManager->setCurDocument(second);
    EXPECT_DOUBLE_EQ(gTolerance, 0.0001);
    EXPECT_DOUBLE_EQ(gGeTolSquared[0], 1e-8);
    gUnitFactors[first] = 10.0;
    gcDocManager->setCurDocument(first);
    EXPECT_DOUBLE_EQ(gTolerance, 0.01);
}

TEST_F(DrawingTest, UnreadableOrUnusableUnitFactorGivesTheFallbackTolerance)
{
    struct Case {
        bool readable;
        double factor;
    } cases[] = {{false, 0}, {true, 0.0}, {true, -1.0}, {true, 1.0 / 0.0}};
    load();
    for (const Case& c : cases) {
        setGeometricTolerance(5.0);
        gUnitFactors.clear();
        if (c.readable) gUnitFactors[gcDocManager->curDocument()] = c.factor;
        gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
        EXPECT_DOUBLE_EQ(gTolerance, 0.0001) << c.readable << " " << c.factor;
        EXPECT_DOUBLE_EQ(gGeTolSquared[1], 1e-8);
    }
    // The drawing's own settings: a new drawing is in centimetres (SFTMTCM 1).
    edfxLinks() = edfxDefaultLinks();
    setGeometricTolerance(5.0);
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_DOUBLE_EQ(gTolerance, 0.001);
}

TEST_F(DrawingTest, DocumentSwitchClosesTheModelessDialogsAndRefreshesThePanes)
{
    static std::vector<std::string> calls;
    calls.clear();
    edfxLinks().closeWallOptions3dDialog = [] { calls.push_back("ddmuro"); };
    edfxLinks().closeIfcObjectsDialog = [] { calls.push_back("ifc"); };
    edfxLinks().refreshStatusBarPanes = [] { calls.push_back("panes"); };
    load();
    calls.clear();
    gcDocManager->appendDocument("altro.dwg");
    EXPECT_EQ(calls, (std::vector<std::string>{"ddmuro", "ifc", "panes"}));
    calls.clear();
    unload();
    gcDocManager->appendDocument("dopo.dwg");
    EXPECT_TRUE(calls.empty());
}

TEST_F(DrawingTest, LoadAndUnloadCallTheStatusBarPanesInTurn)
{
    static std::vector<std::string> calls;
    calls.clear();
    edfxLinks().addStatusBarPanes = [] { calls.push_back("add"); };
    edfxLinks().removeStatusBarPanes = [] { calls.push_back("remove"); };
    edfxLinks().refreshStatusBarPanes = [] { calls.push_back("refresh"); };
    edfxLinks().convertOlderDrawing = [] { calls.push_back("convert"); };
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    gcrxEntryPoint(kEdfxUnloadDwgMsg, &appId);
    unload();
    EXPECT_EQ(calls, (std::vector<std::string>{"add", "convert", "refresh", "remove"}));
}

TEST_F(DrawingTest, LispFunctionsRunInsideOneUndoGroupWithEchoOff)
{
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    gch::setSysVarInt("CMDECHO", 1);
    resbuf* result = nullptr;
    ASSERT_EQ(gchEvalLisp("(edfxgetvar \"SFTMTCM\")", &result), RTNORM);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->restype, RTSHORT);
    EXPECT_EQ(result->resval.rint, 1);
    odutRelRb(result);
    ASSERT_EQ(gchEvalLisp("(EDFXSETVAR \"SFTMTCM\" 1.0)"), RTNORM);
    ASSERT_EQ(gLispCalls.size(), 2u);
    EXPECT_EQ(gLispCalls[0].code, 1);
    EXPECT_EQ(gLispCalls[1].code, 0);
    for (const LispCall& c : gLispCalls) {
        EXPECT_EQ(c.undoDepth, 1);
        EXPECT_EQ(c.cmdecho, 0);
    }
    EXPECT_EQ(gUndoBegins, 2);
    EXPECT_EQ(gUndoEnds, 2);
    EXPECT_EQ(gch::undoGroupDepth(), 0);
    EXPECT_EQ(gch::sysVarInt("CMDECHO"), 1);

    // A failing handler still closes its group.
    gLispStatus = RTERROR;
    gchEvalLisp("(edfxgetvar \"NONE\")");
    EXPECT_EQ(gch::undoGroupDepth(), 0);
    EXPECT_EQ(gUndoEnds, 3);

    // Drawing unload undefines both.
    gcrxEntryPoint(kEdfxUnloadDwgMsg, &appId);
    out.clear();
    EXPECT_EQ(gchEvalLisp("(edfxgetvar \"SFTMTCM\")"), RTERROR);
    EXPECT_NE(out.find("no function definition"), std::string::npos) << out;
    EXPECT_EQ(gLispCalls.size(), 3u);
}

TEST_F(DrawingTest, UnknownFunctionCodeOpensNoUndoGroupAndRunsNothing)
{
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    ASSERT_EQ(gcedDefun("altra", 2), RTNORM);
    gch::setSysVarInt("CMDECHO", 1);
    EXPECT_EQ(gchEvalLisp("(altra)"), RTNORM);
    EXPECT_EQ(gUndoBegins, 0);
    EXPECT_EQ(gUndoEnds, 0);
    EXPECT_TRUE(gLispCalls.empty());
    EXPECT_EQ(gch::sysVarInt("CMDECHO"), 1);
    gcedUndef("altra", 2);
}

TEST_F(DrawingTest, AscBoundsXdataIsClearedOnlyWhenItsFirstTextIsExactlyAscBounds)
{
    useFakeDrawing();
    gEntities = {
        {{"ASC_BOUNDS", "10", "20"}}, // loses its ACAD xdata
        {{"asc_bounds"}},             // case counts: kept
        {{"OTHER", "ASC_BOUNDS"}},    // only the first text counts: kept
        {{}},                         // no text: kept
        {{"ASC_BOUNDSX"}},            // kept
        {{}, false},                  // no ACAD xdata: not selected
        {{"ASC_BOUNDS"}},             // loses it too
    };
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_EQ(gSelectionMode, "X");
    EXPECT_EQ(gFilterApp, "ACAD");
    EXPECT_EQ(gOpenSets, 0);
    std::vector<bool> modified;
    for (const FakeEntity& e : gEntities) modified.push_back(e.modified != nullptr);
    EXPECT_EQ(modified, (std::vector<bool>{true, false, false, false, false, false, true}));
    // The list goes back cut after the application's own item.
    EXPECT_EQ(codesOf(gEntities[0].modified), (std::vector<int>{-1, 0, 8, -3, 1001}));
    EXPECT_STREQ(gEntities[0].modified->rbnext->rbnext->rbnext->rbnext->resval.rstring, "ACAD");
}

TEST_F(DrawingTest, AscBoundsCleanUpWithNothingSelectedDoesNothing)
{
    useFakeDrawing();
    gEntities = {{{"ASC_BOUNDS"}, false}};
    load();
    gcrxEntryPoint(kEdfxLoadDwgMsg, &appId);
    EXPECT_EQ(gOpenSets, 0);
    EXPECT_EQ(gEntities[0].modified, nullptr);
}

TEST_F(DrawingTest, HelpWithoutTheFileSaysSoAndStartsNothing)
{
    gchSetSupportPath((std::filesystem::path(EDFX_TEST_SCRATCH) / "vuota").string());
    load();
    out.clear();
    EXPECT_EQ(gch::executeCommandLine("EDFXHELP"), RTNORM);
    EXPECT_EQ(out.substr(out.find("\nNon")), "\nNon trovo il file di aiuto Edifex.chm");
    EXPECT_TRUE(gStarts.empty());
}

TEST_F(DrawingTest, HelpStartsTheViewerWithThePathAsOneArgument)
{
    namespace fs = std::filesystem;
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
    gStartResult = {false, 2};
    out.clear();
    gch::executeCommandLine("EDFXHELP");
    EXPECT_NE(out.find("HH.EXE \"" + (dir / "Edifex.chm").string() + "\" ERROR:2"), std::string::npos) << out;
}

TEST_F(DrawingTest, MissingViewerIsReportedWithFileNotFound)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "guida";
    fs::create_directories(dir);
    std::ofstream(dir / "Edifex.chm") << "chm";
    gchSetSupportPath(dir.string());
    edfxLinks().startProcess = &edfxSpawnProcess;
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    setenv("PATH", (fs::path(EDFX_TEST_SCRATCH) / "senza-programmi").c_str(), 1);
    load();
    out.clear();
    gch::executeCommandLine("EDFXHELP");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_NE(out.find("HH.EXE " + (dir / "Edifex.chm").string() + " ERROR:2"), std::string::npos) << out;
}

TEST(ProcessStart, SpawnsAnExistingProgramWithoutAShell)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(EDFX_TEST_SCRATCH) / "spawn";
    fs::create_directories(dir);
    fs::path marker = dir / "a file; rm -rf x";
    fs::remove(marker);
    EdfxProcessResult r = edfxSpawnProcess("touch", {marker.string()});
    ASSERT_TRUE(r.started) << r.error;
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
    EdfxProcessResult missing = edfxSpawnProcess("edfx-no-such-program", {});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, 2);
}
