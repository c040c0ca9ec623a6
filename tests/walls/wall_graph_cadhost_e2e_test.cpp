// Walls drawn with MURO through the console host, saved, opened again as the current drawing
// with the openings and pillars the object engine would add, and read back through the
// wall-face graph: the facades, and every room's contour with an area equal to the one
// computed from the plan's own coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/facade/facciate.h"

using namespace wallgraph_test;

namespace {

const char* kOuterWall = "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";
const char* kPartition = "MURO\n@select 1001 Tramezzo 10\n@set 1066 10\n@focus 1067\n@click 1073\n";

std::string pts(const std::vector<P>& v)
{
    std::string s;
    for (const P& p : v) s += std::to_string(p[0]) + "," + std::to_string(p[1]) + "\n";
    return s;
}

std::string closedOutline(const std::vector<P>& v) { return kOuterWall + pts(v) + "Chiusura\n"; }

struct Room {
    P inside;
    double area;
};

struct Plan {
    std::string name, script;
    std::vector<Room> rooms;
    int facades = -1;                      // expected count after the build, -1: not checked
    std::function<void(CFACCIATE&)> check; // further checks on the built graph
    std::function<void()> beforeOpenings;  // run before the opening INSERTs are added
    std::function<void()> openings;        // INSERTs added to the saved drawing
};

// Draws the plan through cadhost and makes the saved drawing the current one.
bool drawAndOpen(const Plan& plan)
{
    const std::string dir = cadhost_test::scratchDir();
    const std::string scr = dir + "/graph_" + plan.name + ".scr", dxf = dir + "/graph_" + plan.name + ".dxf";
    cadhost_test::writeFile(scr, plan.script);
    cadhost_test::HostRun run = cadhost_test::runCadhost({"--quiet", "--script", scr, "--save", dxf});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    if (run.status != 0) return false;
    savedlines::openSavedDrawing(dxf);
    return true;
}

void buildForRooms(CFACCIATE& g)
{
    g.buildFromWallLines(false, false);
    g.insertPilastroOutlines();
    g.splitFacadesAtJunctions();
    g.addFunctionalLines();
}

int facadeCount(const CFACCIATE& g)
{
    int n = 0;
    for (const Facciata* f = g.facades; f; f = f->next) ++n;
    return n;
}

Facciata* facadeThrough(CFACCIATE& g, const P& a, const P& b)
{
    for (Facciata* f = g.facades; f; f = f->next)
        if (f->straight() && isPointOnSegment(a, f->first, f->second) &&
            isPointOnSegment(b, f->first, f->second))
            return f;
    return nullptr;
}

const std::vector<P> kL = {{0, 0, 0}, {600, 0, 0}, {600, 300, 0}, {300, 300, 0}, {300, 500, 0}, {0, 500, 0}};
const std::vector<P> kT = {{200, 0, 0},   {400, 0, 0},   {400, 300, 0}, {600, 300, 0},
                           {600, 500, 0}, {0, 500, 0},   {0, 300, 0},   {200, 300, 0}};
const std::vector<P> kCross = {{200, 0, 0},   {400, 0, 0},   {400, 200, 0}, {600, 200, 0},
                               {600, 400, 0}, {400, 400, 0}, {400, 600, 0}, {200, 600, 0},
                               {200, 400, 0}, {0, 400, 0},   {0, 200, 0},   {200, 200, 0}};
const std::vector<P> kRoom = {{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}};

// The door gap of the chain: jambs at x 260 and 350 of the bottom wall.
OpeningData door() { return straightOpening(260, 350, 0, -30); }

// A window across the right wall (inner face x 600, outer x 630), from y 100 to 220.
OpeningData window()
{
    OpeningData d;
    d.layer = "EDFX2DFINESTRE$0";
    d.insertion = {600, 100, 0};
    d.jamb1 = {{630, 100, 0}, {600, 100, 0}};
    d.jamb2 = {{630, 220, 0}, {600, 220, 0}};
    for (int k = 0; k < 2; ++k) {
        const double x = k == 0 ? 600 : 630;
        d.outline[k] = {{1, {x, 100, 90}}, {1, {x, 220, 90}}, {1, {x, 220, 210}}, {1, {x, 100, 210}}};
    }
    return d;
}

std::vector<Plan> plans()
{
    std::vector<Plan> v;
    // The example house: three rooms between the outline and two partitions in T.
    {
        Plan p{"casa", testfiles::exampleScript("casa_muri.scr"), {}, -1, {}, {}, {}};
        p.rooms = {{{200, 200, 0}, shoelace({{0, 0, 0}, {495, 0, 0}, {495, 395, 0}, {0, 395, 0}})},
                   {{200, 600, 0}, shoelace({{0, 405, 0}, {495, 405, 0}, {495, 800, 0}, {0, 800, 0}})},
                   {{700, 400, 0}, shoelace({{505, 0, 0}, {1000, 0, 0}, {1000, 800, 0}, {505, 800, 0}})}};
        p.check = [](CFACCIATE& g) {
            // The outer outline is one closed perimeter of four facades.
            Facciata* outer = facadeThrough(g, {-30, -30, 0}, {1030, -30, 0});
            ASSERT_NE(outer, nullptr);
            double corr = 0;
            bool closed = false;
            VertexNode* c = g.traceContourFromFacade(outer, corr, 0, false, -1, &closed);
            EXPECT_TRUE(closed);
            EXPECT_EQ(countListNodes(c), 4);
            EXPECT_NEAR(contourArea(c, corr), 1060.0 * 860.0, 1e-6);
            freeVertexList(c);
        };
        v.push_back(p);
    }
    v.push_back({"L", closedOutline(kL), {{{100, 100, 0}, shoelace(kL)}}, 12, {}, {}, {}});
    v.push_back({"T", closedOutline(kT), {{{300, 400, 0}, shoelace(kT)}}, 16, {}, {}, {}});
    v.push_back({"croce", closedOutline(kCross), {{{300, 300, 0}, shoelace(kCross)}}, 24, {}, {}, {}});
    // A room closed by a curved wall: a half circle of radius 200 on its right side.
    {
        Plan p{"curvo", std::string(kOuterWall) + "0,0\n600,0\nARco\n400\n200\n90\n0,400\nChiusura\n",
               {{{300, 200, 0}, shoelace(kRoom) + circularSegment(200, gPi)}},
               8,
               {},
               {},
               {}};
        p.check = [](CFACCIATE& g) {
            int arcs = 0;
            for (Facciata* f = g.facades; f; f = f->next) arcs += !f->straight();
            EXPECT_EQ(arcs, 2);
        };
        v.push_back(p);
    }
    // A room whose outline leaves a door gap, a window in a continuous wall, and a partition
    // that ends on a pillar inside the room.
    {
        Plan p{"porta",
               std::string(kOuterWall) + pts({{350, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}, {0, 0, 0},
                                              {260, 0, 0}}) +
                   "\n" + kPartition + "300,400\n300,200\n\n",
               {{{100, 100, 0}, shoelace(kRoom) - 10 * 200 - 30 * 20}},
               -1,
               {},
               {},
               {}};
        p.beforeOpenings = [] {
            // Without the door the contour stays open: reported and drawn red.
            gch::ScriptedSession s;
            CFACCIATE g;
            buildForRooms(g);
            gch::clearTempVectors();
            const double inside[3] = {100, 100, 0};
            EXPECT_EQ(g.findContourAroundPoint(inside), nullptr);
            EXPECT_NE(s.output().find("Il contorno selezionato non è chiuso"), std::string::npos);
            ASSERT_FALSE(gch::tempVectors().empty());
            for (const auto& t : gch::tempVectors()) EXPECT_EQ(t.color, 1);
        };
        p.openings = [] {
            ads_name e;
            ASSERT_TRUE(opening(door(), e));
            ASSERT_TRUE(opening(window(), e));
            ASSERT_TRUE(pillar({{285, 180, 0}, {315, 180, 0}, {315, 200, 0}, {285, 200, 0}}, e));
        };
        p.check = [](CFACCIATE& g) {
            EXPECT_EQ(countListNodes(g.openings), 2);
            Facciata* bottom = facadeThrough(g, {0, 0, 0}, {600, 0, 0});
            ASSERT_NE(bottom, nullptr); // one facade across the door
            EXPECT_EQ(countListNodes(bottom->openings), 1);
            EXPECT_EQ(countListNodes(bottom->faces), 2);
            Facciata* right = facadeThrough(g, {600, 0, 0}, {600, 400, 0});
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(countListNodes(right->openings), 1); // the window lies on it
            EXPECT_NE(facadeThrough(g, {285, 180, 0}, {315, 180, 0}), nullptr);
        };
        v.push_back(p);
    }
    return v;
}

TEST(WallGraphThroughTheConsoleHost, FacadesAndRoomContoursOfPlansDrawnWithMuro)
{
    for (const Plan& plan : plans()) {
        SCOPED_TRACE(plan.name);
        ASSERT_TRUE(drawAndOpen(plan));
        gch::ScriptedSession session;
        if (plan.beforeOpenings) plan.beforeOpenings();
        if (plan.openings) plan.openings();
        CFACCIATE g;
        g.chordLength = 10.0;
        buildForRooms(g);
        if (plan.facades >= 0) {
            EXPECT_EQ(facadeCount(g), plan.facades);
        }
        for (const Room& room : plan.rooms) {
            double dir = 0, corr = 0;
            Facciata* f = g.findNearestFacadeFromPoint(room.inside, dir);
            ASSERT_NE(f, nullptr);
            bool closed = false;
            VertexNode* c = g.traceContourFromFace(dir, f, corr, 1, &closed);
            EXPECT_TRUE(closed) << room.inside[0] << "," << room.inside[1];
            EXPECT_NEAR(contourArea(c, corr), room.area, 1e-6 * room.area) << room.inside[0] << "," << room.inside[1];
            freeVertexList(c);
            g.visited = freeVisitedFacadeList(g.visited);
        }
        if (plan.check) plan.check(g);
    }
}

} // namespace
