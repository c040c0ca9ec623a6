// Facades moved to another wall layer through the console host: two rooms drawn with MURO on
// the storeys at 0 and at 300, MLMURI and XLM3D run with their picks, the saved drawing read
// back by ezdxf. Each facade lands on the storey layer of its own level; Escape, a cancelled
// dialog and picks of no wall face change nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/gcdb.h"
#include "tests/tools/table_rows.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/wall_host_run.h"
#include "walls/edits/facade_layers.h"
#include "walls/facade/facciate.h"

namespace {

using wallgraph_test::P;

// A room of 600 x 400 from (x, 0) inside a wall of 30, at the current level.
std::string room(int x)
{
    auto pt = [](int a, int b) { return std::to_string(a) + "," + std::to_string(b) + "\n"; };
    return std::string(wallhost_test::kOuterWall30) + pt(x, 0) + pt(x + 600, 0) + pt(x + 600, 400) + pt(x, 400) +
           "Chiusura\n";
}

// The room at 0 on the storey at 0, the one at 1000 on the storey at 300, a loose line on
// layer 0 far from both.
const std::string kTwoStoreys = room(0) + "EDFXSETVAR\nSQPAV\n300\n" + room(1000) + "LINE\n3000,0\n3100,0\n\n";

std::string run(const std::string& name, const std::string& script, const std::string& drawing = "",
                std::string* output = nullptr)
{
    wallhost_test::HostResult r = wallhost_test::runAndSave("facl_" + name, script, drawing);
    if (output) *output = r.out;
    return r.dxf;
}

// The layer of every LINE, by its rounded ends in plan in the file's order.
std::map<std::string, std::string> lineLayers(const std::string& dxf)
{
    std::map<std::string, std::string> m;
    for (const wallhost_test::SavedLine& l : wallhost_test::savedLines(dxf)) {
        std::ostringstream k;
        k << std::lround(l.x1) << "," << std::lround(l.y1) << " " << std::lround(l.x2) << "," << std::lround(l.y2);
        m[k.str()] = l.layer;
    }
    return m;
}

// The layer of every 3DFACE by its handle, from ezdxf's strict and audited reading.
std::map<std::string, std::string> faceLayers(const std::string& dxf)
{
    dxfcheck::Run r = dxfcheck::ezdxfCheck(dxf);
    EXPECT_TRUE(r.ok()) << dxf << ": " << r.err;
    std::map<std::string, std::string> m;
    const std::regex face(R"re(\{"type": "3DFACE", "handle": "([0-9A-F]+)", "owner": "[^"]*", "layer": "([^"]*)")re");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), face); it != std::sregex_iterator(); ++it)
        m[(*it)[1]] = (*it)[2];
    return m;
}

// What changed between two readings: key -> layer afterwards.
std::map<std::string, std::string> changed(const std::map<std::string, std::string>& before,
                                           const std::map<std::string, std::string>& after)
{
    std::map<std::string, std::string> d;
    for (const auto& [k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v) d[k] = v;
    }
    for (const auto& [k, v] : before)
        if (!after.count(k)) d[k] = "(gone)";
    return d;
}

class FacadeLayers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // ctest runs each case in its own process, side by side: each makes its own base drawing.
        if (dxfcheck::haveEzdxf()) base_ = run("base_" + std::to_string(getpid()), kTwoStoreys);
    }
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    }
    static std::string base_;
};
std::string FacadeLayers::base_;

TEST_F(FacadeLayers, BaseDrawingHasBothRoomsOnTheirStoreys)
{
    const auto lines = lineLayers(base_);
    EXPECT_EQ(lines.at("0,0 600,0"), "EDFX2DMURIEST$0");
    EXPECT_EQ(lines.at("1000,0 1600,0"), "EDFX2DMURIEST$300");
    EXPECT_EQ(lines.size(), 17u);
}

struct MoveCase {
    const char* name;
    const char* script;
    std::map<std::string, std::string> moved; // LINE -> its new layer; every other stays
    const char* message;
};

const std::map<std::string, std::string> kOuterOf300 = {{"970,-30 1630,-30", "EDFX2DTRAMEZZI$300"},
                                                        {"1630,-30 1630,430", "EDFX2DTRAMEZZI$300"},
                                                        {"1630,430 970,430", "EDFX2DTRAMEZZI$300"},
                                                        {"970,430 970,-30", "EDFX2DTRAMEZZI$300"}};

const MoveCase kMoveCases[] = {
    // One facade on each storey: each goes to the storey layer of its own level. A pick of
    // nothing asks again, a pick of a loose line says so and asks again.
    {"one_facade_per_storey",
     "MLMURI\n@select 1452 2DTRAMEZZI\n300,0\n5000,5000\n3050,0\n1300,400\n*cancel*\n",
     {{"0,0 600,0", "EDFX2DTRAMEZZI$0"}, {"1600,400 1000,400", "EDFX2DTRAMEZZI$300"}},
     "Entità non è un arco o linea valida"},
    // "Esterno": the whole outer contour of the room at 300.
    {"outer_contour", "MLMURI\n@select 1452 2DTRAMEZZI\nEsterno\n1300,-30\n*cancel*\n", kOuterOf300, nullptr},
    // Escape at the pick, at the second prompt and in the dialog: nothing moves.
    {"escape_at_pick", "MLMURI\n@select 1452 2DTRAMEZZI\n*cancel*\n", {}, nullptr},
    {"escape_after_esterno", "MLMURI\n@select 1452 2DTRAMEZZI\nEsterno\n*cancel*\n", {}, nullptr},
    {"dialog_cancelled", "MLMURI\n@cancel\n", {}, nullptr},
};

// Each row runs its command on the base drawing in a host run of its own.
TEST_F(FacadeLayers, OnlyThePickedFacadesChangeLayer)
{
    const auto base = lineLayers(base_);
    testrows::forEachRow(kMoveCases, [](const MoveCase& c) { return c.name; }, [&](const MoveCase& c) {
        std::string out;
        const std::string dxf = run(c.name, c.script, base_, &out);
        EXPECT_EQ(changed(base, lineLayers(dxf)), c.moved) << out;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
    });
}

// 3DFACEs as the 3-D model lays them on facades: upright quads from the floor level to the
// storey height, on the storey's 3-D wall layer.
std::string makeFace(const P& a, const P& b, double bottom, double top, const char* layer)
{
    ads_name e;
    const P c0{a[0], a[1], bottom}, c1{b[0], b[1], bottom}, c2{b[0], b[1], top}, c3{a[0], a[1], top};
    EXPECT_TRUE(wallgraph_test::makeEntity(
        odutBuildList(RTDXF0, "3DFACE", 8, layer, 10, c0.data(), 11, c1.data(), 12, c2.data(), 13, c3.data(), RTNONE),
        e));
    OdRbList l(gcdbEntGet(e));
    for (const resbuf* p = l.get(); p; p = p->rbnext)
        if (p->restype == 5) return p->resval.rstring;
    return std::string();
}

TEST_F(FacadeLayers, Xlm3dMovesTheFacesOfThePickedFacadesOnTheirOwnLevel)
{
    savedlines::openSavedDrawing(base_);
    // On the inner face at the bottom of the room at 0: two faces. On its right inner face:
    // one, not picked. On the same line in plan but at level 300: one, of another level.
    // On the outer faces of the room at 300: one each on two of them.
    const std::string bottom1 = makeFace({0, 0, 0}, {600, 0, 0}, 0, 280, "EDFX3DMURIEST$0");
    const std::string bottom2 = makeFace({100, 0, 0}, {300, 0, 0}, 0, 280, "EDFX3DMURIEST$0");
    const std::string right = makeFace({600, 0, 0}, {600, 400, 0}, 0, 280, "EDFX3DMURIEST$0");
    const std::string otherLevel = makeFace({0, 0, 300}, {600, 0, 300}, 300, 580, "EDFX3DMURIEST$300");
    const std::string outerBottom = makeFace({970, -30, 300}, {1630, -30, 300}, 300, 580, "EDFX3DMURIEST$300");
    const std::string outerRight = makeFace({1630, -30, 300}, {1630, 100, 300}, 300, 580, "EDFX3DMURIEST$300");
    const std::string withFaces = wallhost_test::saveOpened("facl_with3dfaces");
    const auto before = faceLayers(withFaces);
    ASSERT_EQ(before.size(), 6u);

    std::string out;
    const std::string dxf = run(
        "xlm3d", "XLM3D\n@select 1452 3DTRAMEZZI\n300,0\n5000,5000\nEsterno\n1300,-30\n*cancel*\n", withFaces, &out);
    const std::map<std::string, std::string> moved = {{bottom1, "EDFX3DTRAMEZZI$0"},
                                                      {bottom2, "EDFX3DTRAMEZZI$0"},
                                                      {outerBottom, "EDFX3DTRAMEZZI$300"},
                                                      {outerRight, "EDFX3DTRAMEZZI$300"}};
    EXPECT_EQ(changed(before, faceLayers(dxf)), moved) << out;
    // The wall faces themselves stay.
    EXPECT_EQ(changed(lineLayers(withFaces), lineLayers(dxf)), (std::map<std::string, std::string>{}));

    // Without any 3DFACE the command says so after the pick and ends.
    std::string none;
    run("xlm3d_none", "XLM3D\n@select 1452 3DTRAMEZZI\n300,0\n", base_, &none);
    EXPECT_NE(none.find("Non esistono 3DFACE nel disegno"), std::string::npos) << none;
}

// Faces of an arc facade: on its circle (a chord's corners at the radius) and within its
// angles; a face beyond the arc's angles or at another radius is not the facade's.
TEST(Facade3dFaces, ArcFacadeTakesTheFacesOnItsCircleWithinItsAngles)
{
    gch::resetHost();
    setGeometricTolerance(1.0);
    ads_name a;
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 500, 0, 90, a));
    const double s = 500 * std::sqrt(0.5);
    auto corners = [](const P& p, const P& q) { return std::vector<P>{p, q, {q[0], q[1], 280}, {p[0], p[1], 280}}; };
    struct F {
        std::vector<P> c;
        bool belongs;
    };
    const F faces[] = {
        {corners({500, 0, 0}, {s, s, 0}), true},
        {corners({s, s, 0}, {0, 500, 0}), true},
        {corners({0, 500, 0}, {-s, s, 0}), false},  // beyond 90 degrees
        {corners({400, 0, 0}, {0, 400, 0}), false}, // another radius
    };
    ads_name all;
    ASSERT_EQ(gcedSSAdd(nullptr, nullptr, all), RTNORM);
    std::vector<std::array<int64_t, 2>> names;
    for (const F& f : faces) {
        ads_name e;
        ASSERT_TRUE(
            wallgraph_test::makeEntity(odutBuildList(RTDXF0, "3DFACE", 8, "EDFX3DMURI$0", 10, f.c[0].data(), 11,
                                                     f.c[1].data(), 12, f.c[2].data(), 13, f.c[3].data(), RTNONE),
                                       e));
        gcedSSAdd(e, all, nullptr);
        names.push_back({e[0], e[1]});
    }
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    Facciata* facade = g.findFacadeOfEntity(a);
    ASSERT_NE(facade, nullptr);
    ads_name out;
    ASSERT_EQ(gcedSSAdd(nullptr, nullptr, out), RTNORM);
    collectFacade3dFaces(0.0, facade, all, out);
    for (size_t i = 0; i < names.size(); ++i) {
        ads_name e{names[i][0], names[i][1]};
        EXPECT_EQ(gcedSSMemb(e, out) == RTNORM, faces[i].belongs) << i;
    }
    // The arc's own face is the facade's line set.
    ads_name lines;
    ASSERT_EQ(gcedSSAdd(nullptr, nullptr, lines), RTNORM);
    collectFacadeLines(facade, lines);
    int32_t n = 0;
    gcedSSLength(lines, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(gcedSSMemb(a, lines), RTNORM);
    gcedSSFree(all);
    gcedSSFree(out);
    gcedSSFree(lines);
}

} // namespace
