// The superimposed state in-process: common parts of two lists of wall lines, short bridges,
// the relation of two openings, the rings followed for hatches (a hostile grid gives up
// within its bound, with a message), VLSSOVRA.LST, and the opening copies handed to the
// object engine's regeneration while the run's settings are in force.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/service_registry.h"
#include "db/OdDbHatch.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "tests/walls/ssovra_plan.h"
#include "tests/walls/walls_fixture.h"
#include "walls/superimposed/stato_sovrapposto.h"

using wallgraph_test::P;

namespace {

SsSegment seg(double x1, double y1, double x2, double y2)
{
    SsSegment s;
    s.a[0] = x1;
    s.a[1] = y1;
    s.b[0] = x2;
    s.b[1] = y2;
    return s;
}

double total(const SsSegments& v)
{
    double t = 0;
    for (const SsSegment& s : v)
        if (!s.removed) t += getDistance2d(s.a, s.b);
    return t;
}

int live(const SsSegments& v)
{
    int n = 0;
    for (const SsSegment& s : v) n += !s.removed;
    return n;
}

class SuperimposedGeometry : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
};

TEST_F(SuperimposedGeometry, CommonPartsOfTwoLists)
{
    struct Case {
        const char* name;
        SsSegments existing, design;
        double common, demolished, added;
        int leftExisting, leftDesign;
    } cases[] = {
        {"same wall", {seg(0, 0, 500, 0)}, {seg(0, 0, 500, 0)}, 500, 0, 0, 0, 0},
        {"same wall drawn the other way", {seg(0, 0, 500, 0)}, {seg(500, 0, 0, 0)}, 500, 0, 0, 0, 0},
        {"lengthened", {seg(0, 0, 500, 0)}, {seg(0, 0, 800, 0)}, 500, 0, 300, 0, 1},
        {"shortened at its end", {seg(0, 0, 800, 0)}, {seg(0, 0, 500, 0)}, 500, 300, 0, 1, 0},
        {"shortened at its start", {seg(0, 0, 800, 0)}, {seg(300, 0, 800, 0)}, 500, 300, 0, 1, 0},
        {"design inside existing", {seg(0, 0, 800, 0)}, {seg(200, 0, 500, 0)}, 300, 500, 0, 2, 0},
        {"existing inside design", {seg(200, 0, 500, 0)}, {seg(0, 0, 800, 0)}, 300, 0, 500, 0, 2},
        {"overlap ahead", {seg(0, 0, 500, 0)}, {seg(300, 0, 800, 0)}, 200, 300, 300, 1, 1},
        {"overlap behind", {seg(300, 0, 800, 0)}, {seg(0, 0, 500, 0)}, 200, 300, 300, 1, 1},
        {"end to end only", {seg(0, 0, 500, 0)}, {seg(500, 0, 800, 0)}, 0, 500, 300, 1, 1},
        {"parallel apart", {seg(0, 0, 500, 0)}, {seg(0, 30, 500, 30)}, 0, 500, 500, 1, 1},
        {"one existing over two design", {seg(0, 0, 800, 0)}, {seg(0, 0, 300, 0), seg(500, 0, 800, 0)}, 600, 200, 0, 1, 0},
        {"two existing over one design", {seg(0, 0, 300, 0), seg(500, 0, 800, 0)}, {seg(0, 0, 800, 0)}, 600, 0, 200, 0, 1},
    };
    for (Case& c : cases) {
        const std::vector<SsCommonSegment> common = extractCommonSegments(c.existing, c.design);
        double t = 0;
        for (const SsCommonSegment& s : common) t += getDistance2d(s.a, s.b);
        EXPECT_NEAR(t, c.common, 1e-9) << c.name;
        EXPECT_NEAR(total(c.existing), c.demolished, 1e-9) << c.name;
        EXPECT_NEAR(total(c.design), c.added, 1e-9) << c.name;
        EXPECT_EQ(live(c.existing), c.leftExisting) << c.name;
        EXPECT_EQ(live(c.design), c.leftDesign) << c.name;
    }
}

TEST_F(SuperimposedGeometry, ShortBridgesGoOverToTheOtherState)
{
    // A wall of 30 lengthened from 500 to 800: its old end cap joins the two new faces.
    SsSegments existing = {seg(500, 0, 500, 30)};
    SsSegments design = {seg(500, 0, 800, 0), seg(500, 30, 800, 30), seg(800, 0, 800, 30)};
    moveShortBridges(existing, design, 60.0);
    EXPECT_EQ(live(existing), 0);
    EXPECT_EQ(live(design), 4);
    // Too long to be a wall end, or touching one segment only: it stays.
    SsSegments longer = {seg(500, 0, 500, 80)}, lone = {seg(500, 0, 500, 30)};
    SsSegments far = {seg(500, 0, 800, 0), seg(500, 80, 800, 80)}, one = {seg(500, 0, 800, 0)};
    moveShortBridges(longer, far, 60.0);
    moveShortBridges(lone, one, 60.0);
    EXPECT_EQ(live(longer), 1);
    EXPECT_EQ(live(lone), 1);
}

// An opening across a wall along x between faces y 0 (A, B) and y 30 (C, D).
AperturaTag* openingAt(double x0, double x1, bool reversedFaces = false, bool exchanged = false)
{
    AperturaTag* t = initAperturaTag();
    t->kind = kAperturaStraight;
    const double y0 = reversedFaces ? 30 : 0, y1 = reversedFaces ? 0 : 30;
    const double j1 = exchanged ? x1 : x0, j2 = exchanged ? x0 : x1;
    appendVertex(&t->jamb1, j1, y1, 0, 0, nullptr, 0);
    appendVertex(&t->jamb1, j1, y0, 0, 0, nullptr, 0);
    appendVertex(&t->jamb2, j2, y1, 0, 0, nullptr, 0);
    appendVertex(&t->jamb2, j2, y0, 0, 0, nullptr, 0);
    const double A[3] = {j1, y0, 0}, B[3] = {j2, y0, 0}, C[3] = {j1, y1, 0}, D[3] = {j2, y1, 0};
    copyPoint(t->A.data(), A);
    copyPoint(t->B.data(), B);
    copyPoint(t->C.data(), C);
    copyPoint(t->D.data(), D);
    return t;
}

TEST_F(SuperimposedGeometry, RelationOfTwoOpenings)
{
    struct Case {
        const char* name;
        double x0, x1, y0, y1;
        bool reversedFaces, exchanged;
        int code;
    } cases[] = {
        {"narrowed", 100, 300, 150, 250, false, false, 2},
        {"widened", 150, 250, 100, 300, false, false, 3},
        {"moved on", 100, 200, 150, 250, false, false, 0},
        {"moved back", 150, 250, 100, 200, false, false, 1},
        {"apart", 100, 200, 300, 400, false, false, 4},
        {"widened on one side only", 100, 200, 100, 300, false, false, 4},
        {"narrowed, drawn from the other face", 100, 300, 150, 250, true, false, 2},
        {"moved on, jambs the other way round", 100, 200, 150, 250, false, true, 0},
        {"moved on, both", 100, 200, 150, 250, true, true, 0},
    };
    for (const Case& c : cases) {
        AperturaTag* x = openingAt(c.x0, c.x1);
        AperturaTag* y = openingAt(c.y0, c.y1, c.reversedFaces, c.exchanged);
        EXPECT_EQ(classifyOpeningPair(x, y), c.code) << c.name;
        if (c.code != 4) {
            // Normalised: y's A and B on x's face, its outline 1 at x's outline 1 end.
            EXPECT_NEAR(y->A[1], 0, 1e-9) << c.name;
            EXPECT_NEAR(y->A[0], std::min(c.y0, c.y1), 1e-9) << c.name;
            EXPECT_NEAR(y->jamb1->next->x, y->A[0], 1e-9) << c.name;
            EXPECT_NEAR(y->jamb1->next->y, y->A[1], 1e-9) << c.name;
        }
        EXPECT_TRUE(areOpeningsEqual(x, x)) << c.name;
        EXPECT_FALSE(areOpeningsEqual(x, y)) << c.name;
        freeAperturaTagList(x);
        freeAperturaTagList(y);
    }
}

TEST_F(SuperimposedGeometry, RingsFollowedAndAHostileGridGivesUpWithinItsBound)
{
    // A room with a loose line hanging off one corner: the ring is found from its first
    // side, the loose line has none.
    SsSegments room = {seg(0, 0, 100, 0), seg(100, 100, 100, 0), seg(100, 100, 0, 100), seg(0, 100, 0, 0),
                       seg(100, 100, 150, 150)};
    std::vector<AperturaTag*> none;
    {
        SsOutlineChainer chain(room, none);
        EXPECT_EQ(chain.chainClosedOutline(0).size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(room[k].state, -1) << k;
        EXPECT_TRUE(chain.chainClosedOutline(4).empty());
        EXPECT_FALSE(chain.gaveUp());
    }
    // A grid of 12 x 12 cells broken at every crossing, with a dangling line: every path from
    // its end runs through the grid and none comes back; an unbounded search would not end.
    SsSegments grid = {seg(-50, 0, 0, 0)};
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j < 12; ++j) {
            grid.push_back(seg(j * 10, i * 10, j * 10 + 10, i * 10));
            grid.push_back(seg(i * 10, j * 10, i * 10, j * 10 + 10));
        }
    SsOutlineChainer chain(grid, none, 20000, 100000);
    EXPECT_TRUE(chain.chainClosedOutline(0).empty());
    EXPECT_TRUE(chain.gaveUp());
}

TEST(SsovraList, SectionsAndPatterns)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> existing, design;
    } cases[] = {
        {"both sections", "VSA\r\n2DSSLINE_SA*\r\nVSP\r\n2DSSLINE_SP*\r\nEND\r\n", {"2DSSLINE_SA*"}, {"2DSSLINE_SP*"}},
        {"any case, text before, blank lines", "Elenco\nvsa\n\nA*\nvSp\nB*\nend\nC*\n", {"A*"}, {"B*"}},
        {"last line without a line end", "VSP\nX*\nY*", {}, {"X*", "Y*"}},
        {"nothing after END", "VSA\nEND\nVSP\nZ*\n", {}, {}},
        {"long line cut", "VSA\n" + std::string(130, 'L') + "\n", {std::string(123, 'L')}, {}},
        {"8-bit text", "VSA\nMURI\xc8*\n", {"MURIÈ*"}, {}},
    };
    for (const Case& c : cases) {
        const SsovraList l = parseSsovraList(c.bytes);
        EXPECT_EQ(l.existing, c.existing) << c.name;
        EXPECT_EQ(l.design, c.design) << c.name;
    }
}

// ---- the run in-process, with the engine's regeneration recorded -------------------------------

struct Regenerated {
    std::string layer;
    std::string paraspec;
    int printScale = 0;
    std::vector<std::string> generate, exclude;
};
std::vector<Regenerated> gRegenerated;

void recordRegeneration(const ads_name e)
{
    Regenerated r;
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>("EDFX5$_$PARASPEC-");
    resbuf* l = gcdbEntGetX(e, &apps);
    bool in = false;
    for (resbuf* p = l; p; p = p->rbnext) {
        if (p->restype == 8) r.layer = p->resval.rstring;
        if (p->restype == 1001) in = true;
        if (!in) continue;
        if (p->restype == 1070) r.paraspec += " " + std::to_string(p->resval.rint) + "=";
        if (p->restype == 1040) r.paraspec += std::to_string(static_cast<int>(p->resval.rreal));
        if (p->restype == 1000) r.paraspec += p->resval.rstring;
    }
    odutRelRb(l);
    getSetupShort(kSetupSFATSCALA, r.printScale);
    if (EDFX_GENGRUPPO* g = openGenGruppoObject(true)) {
        r.generate = g->generate();
        r.exclude = g->exclude();
        g->close();
    }
    gRegenerated.push_back(r);
}

struct RecordingEngine final : ParObjRegenerationService {
    void regenerateParObjInsert(const ads_name e, const AAR_LAYERC&, std::string_view) override
    {
        recordRegeneration(e);
    }
};

class SuperimposedRun : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        gRegenerated.clear();
        engine_.emplace(&recorder_);
    }
    void TearDown() override
    {
        engine_.reset();
        gchSetSupportPath("");
        WallsDrawing::TearDown();
    }
    RecordingEngine recorder_;
    std::optional<ScopedService<ParObjRegenerationService>> engine_;
    void selectAndPlace()
    {
        for (const char* l : {"W", "-10,-10", "700,500", "", "0,0", "W", "1990,-10", "2700,500", "", "2000,0", "0,1000"})
            session->input().push(l);
    }
};

TEST_F(SuperimposedRun, CopiesAreRegeneratedOnTheirLayerUnderTheRunsSettings)
{
    ssovra_test::drawState(false);
    ssovra_test::drawState(true);
    // A hole through the upper wall of the existing state: copied, never regenerated.
    ads_name hole;
    wallgraph_test::OpeningData h = wallgraph_test::straightOpening(520, 560, 370, 400);
    ASSERT_TRUE(wallgraph_test::opening(h, hole));
    resbuf* l = gcdbEntGet(hole);
    resbuf* t = l;
    while (t->rbnext) t = t->rbnext;
    t->rbnext = odutBuildList(-3, 1001, "EDFX5$_$PARAMETRI-", 1000, "$$TEMP$$__$$", 1000, "", 1070, 0, RTNONE);
    ASSERT_EQ(gcdbEntMod(l), RTNORM);
    odutRelRb(l);
    setSetupShort(kSetupSET_SSNOINFISSI, 1);
    setSetupShort(kSetupSFATSCALA, 100);
    selectAndPlace();
    cmdSSOVRA();
    // The window that stays, on the common layer, and the walled-up one, on the existing
    // layer, drawn with the opening options of the run and with the print scale and layer
    // groups of a drawing without opening details; the hole's copy only copied.
    ASSERT_EQ(gRegenerated.size(), 2u) << session->output();
    for (const auto& [r, layer] : {std::pair{gRegenerated[0], "2DSSAPER_SS"}, std::pair{gRegenerated[1], "2DSSAPER_SA"}}) {
        EXPECT_EQ(r.layer, layer);
        EXPECT_EQ(r.paraspec, std::string(" 10001=1 10002=0 10003=1 10004=1 10005=1 11030=") + layer);
        EXPECT_EQ(r.printScale, 200);
        EXPECT_EQ(r.generate, std::vector<std::string>{"*_m"});
        EXPECT_TRUE(r.exclude.empty());
    }
    EXPECT_TRUE(WallsDrawing::ofType("HATCH").empty()); // hatching is off
    int holes = 0;
    for (const EntityData& d : WallsDrawing::ofType("INSERT")) holes += d.layer == "EDFX2DPORTE$0";
    EXPECT_EQ(holes, 4 + 1); // three windows and the hole, and the hole's copy
    int scale = 0;
    getSetupShort(kSetupSFATSCALA, scale);
    EXPECT_EQ(scale, 100);
    EDFX_GENGRUPPO* g = openGenGruppoObject(true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->generate(), std::vector<std::string>{"*"});
    g->close();

    // Kept opening options: the copy's own options stay.
    gRegenerated.clear();
    setSetupShort(kSetupSET_SSMANOPZAPER, 1);
    setSetupShort(kSetupSET_SSNOINFISSI, 0);
    selectAndPlace();
    cmdSSOVRA();
    ASSERT_EQ(gRegenerated.size(), 2u);
    EXPECT_EQ(gRegenerated[0].paraspec, " 11030=2DSSAPER_SS");
    EXPECT_EQ(gRegenerated[0].printScale, 100);
}

TEST_F(SuperimposedRun, RefusalsAndTheHostileGridThroughTheCommand)
{
    // No wall line in the selection, then Escape at an origin: nothing drawn.
    ads_name e;
    wallgraph_test::line({0, 0, 0}, {100, 0, 0}, e, "0");
    session->input().push({"W", "-10,-10", "200,200", ""});
    cmdSSOVRA();
    EXPECT_NE(session->output().find("Non ci sono linee valide nella selezione"), std::string::npos);
    session->input().push({"W", "-1000,-1000", "-900,-900", ""});
    cmdSSOVRA();
    EXPECT_EQ(WallsDrawing::all().size(), 1u);

    // A demolished grid with a dangling line: the run ends, draws every line and says that
    // some parts were not hatched.
    setSetupShort(kSetupSET_SSEXECTRATT, 1);
    wallgraph_test::line({-50, 0, 0}, {0, 0, 0}, e, ssovra_test::kWallLayer);
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j < 12; ++j) {
            wallgraph_test::line({j * 10.0, i * 10.0, 0}, {j * 10.0 + 10, i * 10.0, 0}, e, ssovra_test::kWallLayer);
            wallgraph_test::line({i * 10.0, j * 10.0, 0}, {i * 10.0, j * 10.0 + 10, 0}, e, ssovra_test::kWallLayer);
        }
    wallgraph_test::line({5000, 500, 0}, {5100, 500, 0}, e, ssovra_test::kWallLayer);
    session->clearOutput();
    session->input().push(
        {"W", "-60,-10", "130,130", "", "0,0", "W", "4990,490", "5110,510", "", "5000,0", "0,1000"});
    cmdSSOVRA();
    EXPECT_NE(session->output().find("Contorni troppo intricati da seguire"), std::string::npos) << session->output();
    int demolished = 0;
    for (const EntityData& d : WallsDrawing::ofType("LINE")) demolished += d.layer == "2DSSLINE_SA";
    EXPECT_EQ(demolished, 1 + 2 * 13 * 12);
}

} // namespace

namespace {

class SuperimposedOptions : public WallsDrawing {};

TEST_F(SuperimposedOptions, DialogShowsEnablesAndStoresTheSixSettings)
{
    // Hatch fields follow the check box; OK stores every field, Cancel none.
    session->feed({"@show", "@check 1101 1", "@show", "@set 1103 NET", "@set 1105 2.5", "@set 1106 45",
                   "@check 1107 1", "@check 1108 1", "@ok"});
    testing::internal::CaptureStdout();
    cmdPREFSSOVRA();
    const std::string shown = testing::internal::GetCapturedStdout();
    const size_t second = shown.find("dialog \"Opzioni stato sovrapposto\"", 1);
    ASSERT_NE(second, std::string::npos) << shown;
    EXPECT_NE(shown.substr(0, second).find("1105 edit \"5\" disabled"), std::string::npos) << shown;
    EXPECT_NE(shown.substr(0, second).find("1102 button \"Tratteggio ...\" disabled"), std::string::npos);
    EXPECT_EQ(shown.substr(second).find("disabled"), std::string::npos) << shown;
    auto stored = [] {
        int hatch = 0, keep = 0, none = 0;
        double scale = 0, thickness = 0;
        std::string pattern;
        getSetupShort(kSetupSET_SSEXECTRATT, hatch);
        getSetupShort(kSetupSET_SSMANOPZAPER, keep);
        getSetupShort(kSetupSET_SSNOINFISSI, none);
        getSetupReal(kSetupSET_SSHATCHSCALA, scale);
        getSetupReal(kSetupDISCMURO, thickness);
        getSetupString(kSetupSET_SSHATPATTERN, pattern);
        return std::to_string(hatch) + std::to_string(keep) + std::to_string(none) + " " + pattern + " " + std::to_string(scale) + " " +
               std::to_string(thickness);
    };
    EXPECT_EQ(stored(), "111 NET 2.500000 45.000000");
    session->feed({"@check 1101 0", "@set 1103 DOTS", "@set 1105 9", "@cancel"});
    cmdPREFSSOVRA();
    EXPECT_EQ(stored(), "111 NET 2.500000 45.000000");
}

TEST_F(SuperimposedOptions, ModelSwitchRefusals)
{
    struct Case {
        const char* name;
        int tilemode, cvport;
        const char* support;
        std::vector<std::string> input;
        const char* message;
    } cases[] = {
        {"paper space", 0, 1, "/support", {}, "Non è possibile utilizzare questo comando nello spazio carta"},
        {"no list file", 1, 2, "", {"Demolizione"}, "\nNon trovo il File:VLSSOVRA.LST\n"},
        {"Escape", 1, 2, "/support", {"*cancel*"}, ""},
    };
    for (const Case& c : cases) {
        session->clearOutput();
        gchSetSupportPath(c.support[0] ? std::string(EDFX_SOURCE_DIR) + c.support : std::string());
        resbuf v{nullptr, RTSHORT, {}};
        v.resval.rint = static_cast<short>(c.tilemode);
        gcedSetVar("TILEMODE", &v);
        v.resval.rint = static_cast<short>(c.cvport);
        gcedSetVar("CVPORT", &v);
        for (const std::string& l : c.input) session->input().push(l);
        cmdVSSOVRA();
        if (c.message[0]) {
            EXPECT_NE(session->output().find(c.message), std::string::npos) << c.name << session->output();
        }
        EXPECT_EQ(session->output().find("Non è possibile") != std::string::npos, c.tilemode == 0) << c.name;
    }
    gchSetSupportPath("");
}

} // namespace

namespace {

// A wall of 30 along y 0 in both states: its window moved on by 50 (filled on one side, cut on
// the other) and a window opened in the design; a wall along y 200 with a window only in the
// existing state (demolished with its window).
TEST_F(SuperimposedRun, ChangedNewAndDemolishedOpenings)
{
    using ssovra_test::PlanLine;
    const std::vector<PlanLine> existing = {
        {true, 0, 0, 100},    {true, 0, 200, 600},    {true, 30, 0, 100},    {true, 30, 200, 600},
        {false, 0, 0, 30},    {false, 600, 0, 30},    {true, 200, 0, 100},   {true, 200, 180, 300},
        {true, 230, 0, 100},  {true, 230, 180, 300},  {false, 0, 200, 230},  {false, 300, 200, 230},
    };
    const std::vector<PlanLine> design = {
        {true, 0, 0, 150},  {true, 0, 250, 400},  {true, 0, 480, 600},  {true, 30, 0, 150},
        {true, 30, 250, 400}, {true, 30, 480, 600}, {false, 0, 0, 30},    {false, 600, 0, 30},
    };
    ads_name e;
    for (const auto& [lines, dx] : {std::pair{&existing, 0.0}, std::pair{&design, ssovra_test::kDesignOffset}})
        for (const PlanLine& l : *lines)
            wallgraph_test::line(l.horizontal ? P{l.lo + dx, l.c, 0} : P{l.c + dx, l.lo, 0},
                                 l.horizontal ? P{l.hi + dx, l.c, 0} : P{l.c + dx, l.hi, 0}, e,
                                 ssovra_test::kWallLayer);
    const struct {
        double x0, x1, y0, dx;
    } windows[] = {{100, 200, 0, 0}, {100, 180, 200, 0}, {150, 250, 0, 2000}, {400, 480, 0, 2000}};
    for (const auto& w : windows) {
        wallgraph_test::opening(wallgraph_test::straightOpening(w.x0 + w.dx, w.x1 + w.dx, w.y0, w.y0 + 30), e);
        wallgraph_test::addClassCode(e, 11);
    }
    setSetupShort(kSetupSET_SSEXECTRATT, 1);
    selectAndPlace();
    cmdSSOVRA();
    std::map<std::string, double> length;
    std::map<std::string, int> hatches, copies;
    for (const EntityData& d : WallsDrawing::all()) {
        if (d.type == "LINE") length[d.layer] += getDistance2d(d.p10, d.p11);
        if (d.type == "HATCH") ++hatches[d.layer];
        if (d.type == "INSERT") ++copies[d.layer];
    }
    // Common: the wall's faces where both states have them, and its two ends.
    EXPECT_NEAR(length["2DSSLINE_SS"], 2 * (100 + 150 + 120) + 2 * 30, 1e-9) << session->output();
    // Demolished: the cut beside the moved window, the cut for the new one, and the wall along
    // y 200 (each side of its window); new: the fill beside the moved window.
    EXPECT_NEAR(length["2DSSLINE_SA"], 2 * 50 + 2 * 80 + (100 + 30 + 100) + (120 + 30 + 120), 1e-9);
    EXPECT_NEAR(length["2DSSLINE_SP"], 2 * 50, 1e-9);
    EXPECT_EQ(hatches, (std::map<std::string, int>{{"2DSSTRAT_SA", 4}, {"2DSSTRAT_SP", 1}}));
    EXPECT_EQ(copies["2DSSAPER_SA"], 2);
    EXPECT_EQ(copies["2DSSAPER_SP"], 2);
    EXPECT_EQ(copies["2DSSAPER_SS"], 0);
}

} // namespace

namespace {

// The hatch of a ring: none with hatching off or fewer than three points; a pattern file on
// the support path makes a custom-pattern hatch at the ring's elevation, else predefined.
TEST_F(SuperimposedRun, HatchOfARing)
{
    const std::string folder = std::string(EDFX_TEST_SCRATCH) + "/ssovra_patterns";
    std::filesystem::create_directories(folder);
    {
        std::ofstream pat(folder + "/MIOTRATT.pat", std::ios::binary);
        pat << "*MIOTRATT, prova\r\n45, 0,0, 0,10\r\n";
    }
    gchSetSupportPath(folder + ";" + std::string(EDFX_SOURCE_DIR) + "/support");
    CStatoSovrap run;
    const std::vector<SsPoint> ring = {{{0, 0, 12}}, {{100, 0, 12}}, {{100, 100, 12}}, {{0, 100, 12}}};
    struct Case {
        bool on;
        const char* pattern;
        std::vector<SsPoint> ring;
        int hatches;
        OdDbHatch::HatchPatternType type;
    } cases[] = {
        {false, "ANSI31", ring, 0, OdDbHatch::kPreDefined},
        {true, "ANSI31", {ring[0], ring[1]}, 0, OdDbHatch::kPreDefined},
        {true, "ANSI31", ring, 1, OdDbHatch::kPreDefined},
        {true, "MIOTRATT", ring, 1, OdDbHatch::kCustomDefined},
    };
    for (const Case& c : cases) {
        const size_t before = WallsDrawing::ofType("HATCH").size();
        run.hatchOn = c.on;
        run.hatchPattern = c.pattern;
        run.hatchOutline(c.ring, "2DSSTRAT_SA");
        ASSERT_EQ(WallsDrawing::ofType("HATCH").size(), before + c.hatches) << c.pattern;
        if (!c.hatches) continue;
        ads_name last;
        ASSERT_EQ(gcdbEntLast(last), RTNORM);
        OdDbObjectId id;
        ASSERT_EQ(gcdbGetObjectId(id, last), eOk);
        OdDbObjectPointer<OdDbHatch> h(id, OdDb::kForRead);
        ASSERT_TRUE(h.object());
        EXPECT_EQ(h->patternType(), c.type) << c.pattern;
        EXPECT_EQ(h->patternName(), c.pattern);
        EXPECT_DOUBLE_EQ(h->elevation(), 12.0);
        EXPECT_EQ(h->layer(), "2DSSTRAT_SA");
    }
}

} // namespace
