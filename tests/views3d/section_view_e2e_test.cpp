// The view engine's frame run stage by stage: the commands' roads with the stages after the
// input replaced by a fake that records its calls and writes given lines, the drawing saved and
// read back by ezdxf (blocks, INSERTs, their EDFXP$_$VISTASEZ- and EDFXP$_$PUNTIQUOTE- items);
// regeneration from the stored data, and breaks and empty views that keep what was there.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/rbutil.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/statusbar.h"
#include "host/userbreak.h"
#include "projectdata/setup_access.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_views.h"
#include "views3d/sections/section_input.h"
#include "views3d/sections/section_view.h"
#include "views3d/sections/sezione.h"

using namespace sections;

namespace {

// What the fake stages do, and what they saw.
struct FakePlan {
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines; // offsets from the insertion point
    // Handed to the engine by the scan stage, which replaces the engine's own list with these.
    std::vector<OdGePoint3d> levelPoints;
    // Compared as a prefix of the logged name: "scan" stops both "scan all" and "scan selection",
    // "create" also stops "create box". Empty means no break.
    std::string breakIn; // the stage that meets a user break
    bool camera = true;
    // A picture 1 wide and 0.5 high around the origin; the perspective test derives its expected
    // box corner from it.
    OdGePoint2d extentMin{-0.5, -0.25}, extentMax{0.5, 0.25};
    // The log runs on from one command to the next, so a test clears it before it checks a second
    // command.
    std::vector<std::string> calls;
};

// Stands in for the engine's stages. It keeps no state of its own: what it does and what it saw
// live in the plan, which must outlive it.
class FakeStages : public ViewStages {
public:
    explicit FakeStages(FakePlan& plan) : plan_(plan) {}
    void scanDrawing(CSezione& e, SelectionMode mode) override
    {
        // The step comes first, because a break met in it must leave the engine without level
        // points, as a scan cut short would.
        step(e, mode == SelectionMode::WholeDrawing ? "scan all" : "scan selection");
        if (!e.cancelled) e.levelPoints = plan_.levelPoints;
    }
    void splitSegmentsAtFaces(CSezione& e) override { step(e, "split"); }
    void distributeExtraSegments(CSezione& e) override { step(e, "distribute"); }
    void computeSegmentVisibility(CSezione& e) override { step(e, "visibility"); }
    void createViewEntities(CSezione& e, bool boxMode) override
    {
        // A break here returns before the first line is made, so linesWritten is not set and the
        // engine sees the same result as for an empty view.
        step(e, boxMode ? "create box" : "create");
        if (e.cancelled) return;
        for (const auto& [a, b] : plan_.lines) {
            e.linesWritten = true;
            // odutBuildList takes a point as the address of three doubles, so &p.x relies on x, y
            // and z lying together. With the insertion point 500,300 the offset 100,0,0 ends at
            // 600,300.
            const OdGePoint3d p = e.insertionPoint + a.asVector(), q = e.insertionPoint + b.asVector();
            OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "EDFXSEZIONE", 62, 7, 10, &p.x, 11, &q.x, RTNONE));
            // A failed ASSERT leaves this stage only; the command that called it carries on and
            // the test is marked as failed.
            ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
        }
    }
    bool readCameraObject(CSezione& e) override
    {
        // Logged directly and not through step(), so breakIn has no effect on the camera stage.
        plan_.calls.push_back("camera");
        if (!plan_.camera) return false;
        // The origin lies 160 up, the second point east of it and the third straight above it, so
        // the picture plane stands upright.
        OdGePoint3d o(0, 0, 160), x(1, 0, 160), obs;
        buildViewMatrixFromPoints(o, x, {0, 0, 161}, obs, ViewMatrixMode::Points, e.V);
        // This distance and the field of view below come back as the two 1040 items of the stored
        // perspective data.
        e.pictureDistance = 100;
        e.fieldOfView = 0.9;
        return true;
    }
    // Leaves no entry in the log, so the expected call lists say nothing about whether or when the
    // engine asks for the extent.
    bool visibleSegmentsExtent(const CSezione&, OdGePoint2d& lo, OdGePoint2d& hi) const override
    {
        lo = plan_.extentMin;
        hi = plan_.extentMax;
        return true;
    }
    void addShadowFills(CSezione&, const std::string& block) override { plan_.calls.push_back("shadows " + block); }
    void hatchCutOutlines(CSezione&, const std::string* block) override
    {
        // A null block means the view's lines lie loose in the drawing, not in a block of their
        // own.
        plan_.calls.push_back(block ? "hatch " + *block : "hatch model");
    }

private:
    // A pass polls the break once, as the real ones do when their position moves.
    void step(CSezione& e, const std::string& name)
    {
        // Logged before the break is raised, so a stage that is broken off still appears as the
        // last call: a break in "split" leaves "scan all", "split".
        plan_.calls.push_back(name);
        // An empty breakIn equals the empty prefix of any name, so without the second test every
        // stage would be broken off.
        if (plan_.breakIn == name.substr(0, plan_.breakIn.size()) && !plan_.breakIn.empty()) {
            // The break is armed for the next poll, and moving the position by one makes the
            // engine poll at once, inside this stage.
            gch::scheduleUserBreak(1);
            e.setProgress(e.progressPosition + 1);
        }
    }
    FakePlan& plan_;
};

// Writes the current document under the given name and reads it back. It returns a value, so it
// can't use ASSERT: a failed write is reported and the reading is still tried.
SavedViews saveAndRead(const std::string& name)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    EXPECT_EQ(odDxfWriteFile(gchDocumentDatabase(gcDocManager->curDocument()), dxf), eOk);
    return readSavedViews(dxf);
}

// Gives the entity in the form the scripted input takes for a pick, "#" and the handle. Right
// after a command that made a view this is the view's INSERT, so call it before anything else is
// added.
std::string handleOfLastEntity()
{
    ads_name e;
    gcdbEntLast(e);
    OdRbList l(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(l.get(), 5);
    return h ? std::string("#") + h->resval.rstring : "";
}

// An ads_name is an array and can't be returned from a function, so it travels inside this struct.
// The conversion lets a temporary be passed straight to a call; the pointer holds until the end of
// that full expression.
struct EntityName {
    ads_name name{0, 0};
    operator const int64_t*() const { return name; }
};
// Undoes handleOfLastEntity: drops the "#" and looks the handle up. The text must not be empty, as
// substr(1) would throw.
EntityName nameOfHandle(const std::string& pick)
{
    EntityName e;
    gcdbHandEnt(pick.substr(1).c_str(), e.name);
    return e;
}

// The answers of a section line from 10,20 to 110,20 seen from the south, inserted at 500,300.
const std::vector<std::string> kSouthSection = {"10,20", "110,20", "60,-30", "500,300"};

// Sets up a fresh host with a scripted session and a default plan: an L of two lines, 100 across
// and 40 up, and three level points. A test changes the plan, queues answers, runs a command with
// fake() and then checks the log, the output and the saved drawing.
class SectionView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // reader it depends on.
        ASSERT_TRUE(dxfcheck::haveEzdxf());
        // The host is shared between tests. Starting it afresh empties the drawing, and the tests
        // count on their first view block being *U1.
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        plan.lines = {{{0, 0, 0}, {100, 0, 0}}, {{0, 0, 0}, {0, 40, 0}}};
        plan.levelPoints = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}};
    }
    void TearDown() override { session.reset(); }

    // Makes a new FakeStages for each command, all on the same plan, so a change to the plan
    // between two commands takes effect in the second. The factory holds this fixture and must not
    // outlive it.
    ViewStagesFactory fake()
    {
        return [this] { return std::make_unique<FakeStages>(plan); };
    }
    // Queues the answers for the command that follows, so it has to come before the call. An empty
    // string is a plain Enter.
    void answer(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines) session->input().push(l);
    }
    // Counts the block definitions with names beginning *U, the ones made for views. A block left
    // without an INSERT is counted too, which is how the tests notice leftovers.
    int anonymousBlocks()
    {
        int n = 0;
        // The 1 starts the walk at the beginning of the table and the 0 goes on from there. The
        // caller owns each list returned and releases it inside the loop.
        for (resbuf* r = gcdbTblNext("BLOCK", 1); r; r = gcdbTblNext("BLOCK", 0)) {
            const resbuf* name = findResbufByCode(r, 2);
            // Adds 1 or 0. The second character is read only once the first is known to be '*', so
            // an empty name is not read past its end.
            n += name && name->resval.rstring[0] == '*' && name->resval.rstring[1] == 'U';
            odutRelRb(r);
        }
        return n;
    }
    // Searches everything printed since the last clearOutput(), so a check that something was not
    // said needs the output cleared if an earlier command may have said it.
    bool said(const std::string& text) const { return session->output().find(text) != std::string::npos; }

    FakePlan plan;
    std::unique_ptr<gch::ScriptedSession> session;
};

// The stored V of the south section: rows x = (1,0,0), y = up, z = (0,1,0); O = 10,20,0.
void expectSouthSectionData(const std::vector<std::pair<int, std::vector<double>>>& items, int flags, int shadows)
{
    // Guards the indexing below. In a helper ASSERT returns to the test, which goes on.
    ASSERT_GE(items.size(), 6u);
    EXPECT_EQ(items[0], (std::pair<int, std::vector<double>>{1070, {double(flags)}}));
    // The last entry moves O to the origin: O = 10,20,0 measured along x, y and z is 10, 0 and 20,
    // stored as -10, 0, -20.
    const std::vector<std::vector<double>> rows = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-10, 0, -20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[1 + i].first, 1010);
        ASSERT_EQ(items[1 + i].second.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(items[1 + i].second[k], rows[i][k], 1e-12) << i << " " << k;
    }
    EXPECT_EQ(items[5], (std::pair<int, std::vector<double>>{1070, {double(shadows)}}));
}

TEST_F(SectionView, WholeDrawingSectionAsABlockWithItsRegenerationData)
{
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    // Without shadows the shadow stage is not called at all, and hatching comes last because it
    // needs the finished block's name.
    EXPECT_EQ(plan.calls, (std::vector<std::string>{"scan all", "split", "distribute", "visibility", "create",
                                                    "hatch *U1"}));
    EXPECT_EQ(session->input().remaining(), 0u);
    EXPECT_FALSE(gcedGetApplicationStatusBar()->progress().active);
    const SavedViews v = saveAndRead("gensez");
    ASSERT_EQ(v.inserts.size(), 1u);
    const SavedInsert& ins = v.inserts[0];
    EXPECT_TRUE(ins.at.isEqualTo({500, 300, 0}));
    // The number of lines in the block, one for each line of the plan.
    EXPECT_EQ(v.blocks.at(ins.block), 2);
    for (const SavedLine& l : v.linesOf(ins.block)) {
        EXPECT_EQ(l.layer, "EDFXSEZIONE");
        EXPECT_TRUE(l.a.isEqualTo({500, 300, 0}));
    }
    expectSouthSectionData(ins.xdata.at(kAppVistaSez), 0, 0);
    // The flags word, four points for V and the shadows word; flags 0 adds no further group.
    EXPECT_EQ(ins.xdata.at(kAppVistaSez).size(), 6u);
    const auto& levels = ins.xdata.at(kAppPuntiQuote);
    ASSERT_EQ(levels.size(), 3u);
    // Level points keep their order and model coordinates: i = 0 gives 1,2,0 and i = 2 gives
    // 5,6,0.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(levels[i], (std::pair<int, std::vector<double>>{1011, {2.0 * i + 1, 2.0 * i + 2, 0}}));
}

// Makes a view, changes the plan as if the model had changed, and regenerates. Geometry and level
// points must be new, while the insertion point and the stored view data stay as they were.
TEST_F(SectionView, RegenerationReplacesTheViewWithTheSameDataFromTheCurrentModel)
{
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    const std::string view = handleOfLastEntity();
    plan.calls.clear();
    plan.lines.push_back({{0, 40, 0}, {100, 40, 0}}); // the model changed
    plan.levelPoints = {{7, 8, 0}};
    // The pick of the view, then Enter to end the selection.
    answer({view, ""});
    regenerateSelectedViews(fake());
    // Regeneration passes through the shadow stage here although the stored shadows word is 0,
    // unlike a new section made without shadows.
    EXPECT_EQ(plan.calls, (std::vector<std::string>{"scan all", "split", "distribute", "visibility", "create",
                                                    "shadows *U2", "hatch *U2"}));
    const SavedViews v = saveAndRead("sezvista");
    ASSERT_EQ(v.inserts.size(), 1u); // the old INSERT is gone
    // The new view gets a block of its own; the old definition is not rewritten.
    EXPECT_EQ(v.inserts[0].block, "*U2");
    EXPECT_TRUE(v.inserts[0].at.isEqualTo({500, 300, 0}));
    EXPECT_EQ(v.blocks.at("*U2"), 3);
    expectSouthSectionData(v.inserts[0].xdata.at(kAppVistaSez), 0, 0);
    EXPECT_EQ(v.inserts[0].xdata.at(kAppPuntiQuote).size(), 1u);
    EXPECT_FALSE(said("Oggetto selezionato non ha informazioni"));
}

TEST_F(SectionView, AViewThatComesOutEmptyOrIsBrokenOffKeepsTheOldOne)
{
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    const std::string view = handleOfLastEntity();
    // Kept as an entity name, so that each case can ask whether this very INSERT still exists.
    ads_name old;
    gcdbEntLast(old);
    const int blocks = anonymousBlocks();
    struct Case {
        const char* name;
        std::string breakIn;
        bool noLines;
        bool message;
    };
    // The message depends on whether the run reached the creation of lines. A break there leaves
    // no line written and is reported like an empty view; a break in an earlier stage ends
    // silently.
    const std::vector<Case> cases = {
        {"no visible line", "", true, true},
        {"break while the lines are written", "create", false, true},
        {"break in the scan", "scan", false, false},
        {"break in the visibility pass", "visibility", false, false},
    };
    // A copy, since the first case empties plan.lines and the later ones need the lines back.
    const auto lines = plan.lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->clearOutput();
        plan.breakIn = c.breakIn;
        plan.lines = c.noLines ? decltype(plan.lines){} : lines;
        answer({view, ""});
        regenerateSelectedViews(fake());
        EXPECT_EQ(said("Non ci sono linee visibili nella vista selezionata"), c.message) << session->output();
        EXPECT_FALSE(said("Oggetto selezionato non ha informazioni")); // the data was valid
        // Reading an erased entity gives no list, so an empty result here means the old view was
        // lost.
        OdRbList still(gcdbEntGet(old));
        EXPECT_TRUE(still) << "the old view was erased";
        EXPECT_EQ(anonymousBlocks(), blocks); // and no empty block is left behind
        EXPECT_FALSE(gcedGetApplicationStatusBar()->progress().active);
    }
}

TEST_F(SectionView, BreaksAndEmptyViewsOfANewSectionWriteNothing)
{
    struct Case {
        const char* name;
        std::string breakIn;
        bool noLines;
        std::vector<std::string> calls;
    };
    // The expected calls end with the stage that was broken off. In the last case all stages run,
    // but with no line written there is nothing to hatch.
    const std::vector<Case> cases = {
        {"scan", "scan", false, {"scan all"}},
        {"split", "split", false, {"scan all", "split"}},
        {"distribute", "distribute", false, {"scan all", "split", "distribute"}},
        {"visibility", "visibility", false, {"scan all", "split", "distribute", "visibility"}},
        {"no line", "", true, {"scan all", "split", "distribute", "visibility", "create"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan.calls.clear();
        plan.breakIn = c.breakIn;
        // The lines are not put back afterwards, so this case has to stay last in the table.
        if (c.noLines) plan.lines.clear();
        session->clearOutput();
        answer(kSouthSection);
        generateSectionView(SelectionMode::WholeDrawing, false, fake());
        EXPECT_EQ(plan.calls, c.calls);
        EXPECT_EQ(said("Non ci sono linee visibili nella vista selezionata"), c.noLines);
        // Must be exactly 0 in each round, since no case may leave a block for the next one.
        EXPECT_EQ(anonymousBlocks(), 0);
        EXPECT_FALSE(gcedGetApplicationStatusBar()->progress().active);
    }
    const SavedViews v = saveAndRead("nothing");
    EXPECT_TRUE(v.inserts.empty());
    EXPECT_TRUE(v.lines.empty());
    // Escape at the insertion point: the stages never run.
    plan.calls.clear();
    // The cancel takes the place of the fourth answer, the insertion point, after the section line
    // and the side have been given.
    answer({"10,20", "110,20", "60,-30", "*cancel*"});
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    EXPECT_TRUE(plan.calls.empty());
}

TEST_F(SectionView, SelectionViewsAreMarkedOnlyAndRefusedByRegeneration)
{
    struct Case {
        const char* name;
        std::string corner;
        const char* create;
    };
    // The fifth answer decides the size: Enter keeps the real size, a corner fits the view between
    // the insertion point and 900,500 and shows as "create box".
    for (const Case& c : std::vector<Case>{{"real size", "", "create"}, {"fitted into a box", "900,500", "create box"}}) {
        SCOPED_TRACE(c.name);
        plan.calls.clear();
        std::vector<std::string> answers = kSouthSection;
        answers.push_back(c.corner);
        answer(answers);
        // The fake scan asks for no objects, so no selection has to be queued for this mode.
        generateSectionView(SelectionMode::UserSelection, false, fake());
        ASSERT_GE(plan.calls.size(), 5u);
        EXPECT_EQ(plan.calls[0], "scan selection");
        // Index 4 follows the scan, split, distribute and visibility.
        EXPECT_EQ(plan.calls[4], c.create);
    }
    const std::string view = handleOfLastEntity();
    const SavedViews v = saveAndRead("selsez");
    ASSERT_EQ(v.inserts.size(), 2u);
    for (const SavedInsert& i : v.inserts) {
        // The regeneration item is left out while the level points are stored as usual, so these
        // INSERTs are still marked as views.
        EXPECT_EQ(i.xdata.count(kAppVistaSez), 0u);
        EXPECT_EQ(i.xdata.at(kAppPuntiQuote).size(), 3u);
    }
    // One view selected: told why nothing happens; a regenerable view beside it: silent.
    plan.calls.clear();
    answer({view, ""});
    regenerateSelectedViews(fake());
    EXPECT_TRUE(said("\nOggetto selezionato non ha informazioni per la rigenerazione della vista."));
    EXPECT_TRUE(plan.calls.empty());
}

TEST_F(SectionView, LevelPointsBeyondTheLimitKeepTheLatest500AndSaySo)
{
    plan.levelPoints.clear();
    // The x of each point is its index, which shows later which ones were kept.
    for (int i = 0; i < 600; ++i) plan.levelPoints.push_back({double(i), 0, 0});
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    EXPECT_TRUE(said("500 punti quota"));
    const SavedViews v = saveAndRead("levels");
    ASSERT_EQ(v.inserts.size(), 1u);
    const auto& levels = v.inserts[0].xdata.at(kAppPuntiQuote);
    ASSERT_EQ(levels.size(), 500u);
    // 600 points less the 500 kept drops the first 100, those with x from 0 to 99.
    EXPECT_EQ(levels.front().second[0], 100);
    EXPECT_EQ(levels.back().second[0], 599);
    // Exactly 500: no message.
    plan.levelPoints.resize(500);
    // The first command's message contains the same words and would make the last check fail.
    session->clearOutput();
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    EXPECT_FALSE(said("punti quota"));
}

TEST_F(SectionView, LooseLinesWhenViewsAreNotBlocks)
{
    // With this setting at 0 the view's lines go straight into the drawing, without block or
    // INSERT.
    ASSERT_TRUE(setSetupShort(kSetupSETSEZ_GENESPLO, 0));
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    EXPECT_EQ(plan.calls.back(), "hatch model");
    const SavedViews v = saveAndRead("loose");
    // With no INSERT there is nothing to carry the view data.
    EXPECT_TRUE(v.inserts.empty());
    EXPECT_TRUE(v.blocks.empty());
    EXPECT_EQ(v.linesOf("*").size(), 2u);
    EXPECT_FALSE(said("Non ci sono linee visibili"));
}

TEST_F(SectionView, ShadowsRequestedAreStoredAndFilled)
{
    answer(kSouthSection);
    generateSectionView(SelectionMode::WholeDrawing, true, fake());
    EXPECT_EQ(plan.calls.back(), "hatch *U1");
    // The shadow fills are added before the cut outlines are hatched, the last call.
    EXPECT_EQ(plan.calls[plan.calls.size() - 2], "shadows *U1");
    const SavedViews v = saveAndRead("shadows");
    ASSERT_EQ(v.inserts.size(), 1u);
    expectSouthSectionData(v.inserts[0].xdata.at(kAppVistaSez), 0, 1);
}

TEST_F(SectionView, PerspectiveKeepsItsBoxAndCornerAndRegenerates)
{
    plan.levelPoints = {{1, 1, 0}};
    answer({"200,100", ""}); // insertion point, Enter: real size
    generatePerspectiveView(fake());
    // The camera is read before the scan, because it supplies the view matrix. A perspective is
    // created in box mode even at real size.
    EXPECT_EQ(plan.calls, (std::vector<std::string>{"camera", "scan all", "split", "distribute", "visibility",
                                                    "create box", "hatch *U1"}));
    const std::string view = handleOfLastEntity();
    SavedViews v = saveAndRead("prosp");
    ASSERT_EQ(v.inserts.size(), 1u);
    const auto items = v.inserts[0].xdata.at(kAppVistaSez);
    // The six common items and the four of the perspective group: distance, field of view, box
    // word and corner.
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0].second[0], 4);
    EXPECT_EQ(items[5].second[0], 0); // no shadows
    EXPECT_EQ(items[6], (std::pair<int, std::vector<double>>{1040, {100}}));
    EXPECT_EQ(items[7], (std::pair<int, std::vector<double>>{1040, {0.9}}));
    EXPECT_EQ(items[8], (std::pair<int, std::vector<double>>{1070, {1}}));
    // The picture at 100 drawing units per unit (SFTMTCM 1): 1 x 0.5 units.
    EXPECT_EQ(items[9].first, 1010);
    // The size of 100 x 50 is added to the insertion point 200,100, which gives 300,150.
    EXPECT_TRUE(OdGePoint3d(items[9].second[0], items[9].second[1], items[9].second[2]).isEqualTo({300, 150, 0}));
    // The scan did supply a level point, but a perspective does not store any.
    EXPECT_EQ(v.inserts[0].xdata.count(kAppPuntiQuote), 0u);

    plan.calls.clear();
    // Goes by entity name, without the selection prompt of regenerateSelectedViews.
    ASSERT_TRUE(regenerateSectionView(nameOfHandle(view), fake()));
    // At index 4 and not 5 as above: regeneration takes the view from the stored data and does not
    // read the camera again.
    EXPECT_EQ(plan.calls[4], "create box");
    v = saveAndRead("prosp_regen");
    ASSERT_EQ(v.inserts.size(), 1u);
    // The whole list must be the same, corner included, so that repeated regeneration does not
    // make the box drift.
    EXPECT_EQ(v.inserts[0].xdata.at(kAppVistaSez), items);

    // No camera, or paper space: nothing.
    plan.calls.clear();
    plan.camera = false;
    answer({"200,100", ""});
    generatePerspectiveView(fake());
    EXPECT_EQ(plan.calls, std::vector<std::string>{"camera"});
    // Paper space takes both settings: with TILEMODE 0 and another CVPORT a model viewport would
    // be current.
    gch::setSysVarInt("TILEMODE", 0);
    gch::setSysVarInt("CVPORT", 1);
    plan.calls.clear();
    generatePerspectiveView(fake());
    // Not even "camera" is logged, so the refusal comes before the camera is read.
    EXPECT_TRUE(plan.calls.empty());
    EXPECT_TRUE(said("\nIl comando non può essere usato nello spazio carta"));
}

TEST_F(SectionView, AxonometricSteppedViewStoresBothGroupsAndRegenerates)
{
    const double a[3] = {0, 0, 0}, b[3] = {400, 300, 250};
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    // Sets the current viewing direction, from the south-east and above.
    ASSERT_EQ(gcedCommand(RTSTR, "_VPOINT", RTSTR, "1,-1,1", RTNONE), RTNORM);
    const double at[3] = {100, 100, 0};
    // BLOCK opens the definition and ENDBLK closes it; both must be done before the INSERT below
    // can refer to the name.
    OdRbList blk(odutBuildList(RTDXF0, "BLOCK", 2, "SIMBOLO", 70, 0, 8, "0", 10, a, RTNONE));
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
    ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
    // Extended data is accepted only for a registered application, so this has to precede the
    // INSERT that carries it.
    gcdbRegApp("EDFX5$_$PARAMETRI-");
    const double zero[3] = {0, 0, 0};
    // The symbol that makes the section stepped. Its last value, -35, is the depth expected back
    // in the stored view data.
    OdRbList sym(odutBuildList(RTDXF0, "INSERT", 2, "SIMBOLO", 8, "0", 10, at, 50, 0.25, -3, 1001,
                               "EDFX5$_$PARAMETRI-", 1000, "TMS_SEZ2", 1000, "", 1070, 30, 1070, 0, 1010, zero, 1070,
                               0, 1010, zero, 1010, zero, 1070, 42, 1040, -35.0, RTNONE));
    ASSERT_EQ(gcdbEntMake(sym.get()), RTNORM);
    // The symbol's handle is read here, while the symbol is still the last entity; the third
    // answer is the insertion point.
    answer({"Assonometria", handleOfLastEntity(), "600,0"});
    generateSectionView(SelectionMode::WholeDrawing, false, fake());
    const std::string view = handleOfLastEntity();
    SavedViews v = saveAndRead("axo_stepped");
    // The symbol comes first and the view second, hence the index 1 below.
    ASSERT_EQ(v.inserts.size(), 2u);
    const auto items = v.inserts[1].xdata.at(kAppVistaSez);
    // The six common items, four for W and two for the step.
    ASSERT_EQ(items.size(), 12u);
    // Flags 1 for axonometric and 2 for stepped, added together.
    EXPECT_EQ(items[0].second[0], 3);
    for (int i = 6; i < 10; ++i) EXPECT_EQ(items[i].first, 1010); // W
    EXPECT_EQ(items[10], (std::pair<int, std::vector<double>>{1040, {-35}}));
    EXPECT_EQ(items[11].first, 1010);
    ASSERT_TRUE(regenerateSectionView(nameOfHandle(view), fake()));
    v = saveAndRead("axo_stepped_regen");
    // The count stays at two: the new view has replaced the old one and the symbol is untouched.
    ASSERT_EQ(v.inserts.size(), 2u);
    EXPECT_EQ(v.inserts[1].xdata.at(kAppVistaSez), items);
}

} // namespace
