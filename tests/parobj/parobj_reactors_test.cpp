// The object reactors: objects erased, rotated and stretched with the host's own commands, and
// what is mended when the command ends. Doors are written by the object engine's INSERT
// writer and cut into the walls as an insertion does; the walls are read back in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/service_registry.h"
#include "projectdata/wallutil.h"
#include "db/OdDbDatabase.h"
#include "parobj_reactors_fixture.h"
#include "dxf/OdDxf.h"
#include "frame/command_table.h"
#include "frame/reactors.h"
#include "host/commands.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_reactors.h"
#include "parobj/services/dimension_text_service.h"
#include "parobj/varsection.h"
#include "roofs/falda_openings.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/services/facade3d_service.h"

using namespace wallgraph_test;

namespace {

using namespace reactortest;

struct RecordingFaces : Facade3dService {
    std::vector<double> levels;
    void eraseFacadeFaces(const Facciata&, double) override {}
    void regenerateFacadeFacesAfterEdit(const ads_name, double floorLevel) override { levels.push_back(floorLevel); }
};

std::vector<std::string> gRefreshed; // handles of the dimensions whose text was refreshed
struct RecordingDimensions final : DimensionTextService {
    void refreshDimensionTextOverride(const ads_name dimension) override { gRefreshed.push_back(handleOf(dimension)); }
};

class ReactorTest : public DoorMaker {
protected:
    void SetUp() override
    {
        DoorMaker::SetUp();
        setGeometricTolerance(1.0);
        odedEditor()->addReactor(&gPrmtReactorED);
        database()->addReactor(&gPrmtReactorDB);
        model3d.emplace(&faces);
        drafting.emplace(&dimensions);
        gRefreshed.clear();
    }
    void TearDown() override
    {
        odedEditor()->removeReactor(&gPrmtReactorED);
        if (OdDbDatabase* db = database()) db->removeReactor(&gPrmtReactorDB);
        for (const std::string& g : groups) odedRegCmds()->removeGroup(g.c_str());
        freePendingRepairs();
        drafting.reset();
        model3d.reset();
        DoorMaker::TearDown();
    }
    // The two faces of the wall along x, 600 long inside.
    void wall()
    {
        ads_name e;
        ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, e));
        ASSERT_TRUE(line({-30, -30, 0}, {630, -30, 0}, e));
    }
    // Runs command lines at the "Command:" prompt as a user types them.
    void run(const std::vector<std::string>& lines)
    {
        for (std::size_t i = 1; i < lines.size(); ++i) session->input().push(lines[i]);
        gch::executeCommandLine(lines.front());
        EXPECT_EQ(session->input().remaining(), 0u) << lines.front() << output();
    }
    // A new drawing carrying the database reactor, as the module gives every drawing one.
    void freshDrawing()
    {
        gch::resetHost();
        database()->addReactor(&gPrmtReactorDB);
        freePendingRepairs();
    }
    void command(const char* group, const char* name, OdEdCommandFunction fn)
    {
        groups.push_back(group);
        ASSERT_TRUE(odedRegCmds()->addCommand(group, name, name, 0, fn));
    }

    // An object INSERT at the origin carrying the xdata (from -3 on).
    static void insert(const char* layer, resbuf* xdata, ads_name out)
    {
        for (const char* app : {kAppParametri, kAppPoligFalda, kAppModeScale, kPilastroApp}) gcdbRegApp(app);
        ensureBlock("EDFXOGG");
        const GeomPoint o{0, 0, 0};
        ASSERT_TRUE(makeEntity(chain(odutBuildList(RTDXF0, "INSERT", 8, layer, 2, "EDFXOGG", 10, o.data(), RTNONE), xdata), out));
    }
    static resbuf* chain(resbuf* a, resbuf* b)
    {
        resbuf* t = a;
        while (t->rbnext) t = t->rbnext;
        t->rbnext = b;
        return a;
    }
    static resbuf* xdata(resbuf* apps) { return chain(odutBuildList(-3, RTNONE), apps); }
    // The object engine's parameters with the class, then `tail`.
    static resbuf* params(int objectClass, resbuf* tail)
    {
        return chain(odutBuildList(1001, kAppParametri, 1000, "OGG", 1000, kLastInsertionTypology, 1070, objectClass,
                                   RTNONE),
                     tail);
    }
    // A roof opening's ring as its object carries it.
    static resbuf* ring(int edge, const std::vector<std::array<double, 3>>& points = {{0, 0, 0}, {50, 0, 0}, {50, 40, 0}})
    {
        VertexNode* r = nullptr;
        for (const auto& p : points) appendVertex(&r, p, 0, nullptr, 0);
        resbuf* x = buildPoligFaldaXdata(r, edge); // from -3 on
        freeVertexList(r);
        resbuf* items = x->rbnext;
        x->rbnext = nullptr;
        odutRelRb(x);
        return items;
    }
    static resbuf* stair() { return odutBuildList(1001, kAppModeScale, 1070, 1, RTNONE); }

    const std::multiset<Seg> whole = {seg(0, 0, 600, 0), seg(-30, -30, 630, -30)};
    RecordingFaces faces;
    RecordingDimensions dimensions;
    std::optional<ScopedService<Facade3dService>> model3d;
    std::optional<ScopedService<DimensionTextService>> drafting;
    std::vector<std::string> groups;
};

ads_name gDoor{};
void eraseTheDoor() { gcdbEntDel(gDoor); }

TEST_F(ReactorTest, HostCommandsAndWhatTheyMend)
{
    const std::multiset<Seg> cut = {seg(0, 0, 260, 0), seg(350, 0, 600, 0), seg(-30, -30, 260, -30),
                                    seg(350, -30, 630, -30)};
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> commands; // "#D" stands for the door's handle
        bool rejoined;
        std::size_t facadeCalls; // one per face kept by a repair
    };
    const Case cases[] = {
        {"ERASE", {{"ERASE", "#D", ""}}, true, 2},
        {"_ERASE", {{"_ERASE", "#D", ""}}, true, 2},
        {"_.ERASE", {{"_.ERASE", "#D", ""}}, true, 2},
        // Not in the reactors' lists: mended at its own end all the same.
        {"EXPLODE", {{"EXPLODE", "#D", ""}}, true, 2},
        // Rotating and stretching erase nothing: the walls keep their cut.
        {"ROTATE", {{"ROTATE", "#D", "", "300,0", "90"}}, false, 0},
        {"STRETCH", {{"STRETCH", "C", "300,-10", "310,10", "", "0,0", "10,0"}}, false, 0},
        // An erase given back by undo: the door and its cut are back, the unerase queues nothing.
        {"ERASE then U", {{"ERASE", "#D", ""}, {"U"}}, false, 2},
        // Redo gives back the erase with its repairs: nothing is mended twice.
        {"ERASE, U and REDO", {{"ERASE", "#D", ""}, {"U"}, {"REDO"}}, true, 2},
    };
    for (const Case& k : cases) {
        freshDrawing();
        wall();
        ads_name door;
        makeDoor(260, 350, door);
        ASSERT_EQ(walls(), cut) << k.what << output();
        faces.levels.clear();
        for (std::vector<std::string> lines : k.commands) {
            for (std::string& l : lines)
                if (l == "#D") l = "#" + handleOf(door);
            run(lines);
        }
        EXPECT_EQ(walls(), k.rejoined ? whole : cut) << k.what << output();
        // The kept face of each side goes to the 3-D facades, at the door's level.
        EXPECT_EQ(faces.levels, std::vector<double>(k.facadeCalls, 0.0)) << k.what;
        EXPECT_TRUE(pendingRepairs().empty()) << k.what;
    }
}

TEST_F(ReactorTest, ThreeDoorsErasedAtOnceRejoinTheWall)
{
    wall();
    ads_name d[3];
    makeDoor(60, 150, d[0]);
    makeDoor(250, 340, d[1]);
    makeDoor(420, 510, d[2]);
    ASSERT_EQ(walls().size(), 8u);
    run({"ERASE", "#" + handleOf(d[0]), "#" + handleOf(d[1]), "#" + handleOf(d[2]), ""});
    EXPECT_EQ(walls(), whole) << output();
    EXPECT_EQ(faces.levels.size(), 6u);
}

// Each kind is mended by its own re-join when the host's ERASE took it.
TEST_F(ReactorTest, ArcAndCornerOpeningsAndPillarsAreMendedByTheirKind)
{
    const double k = gPi / 180.0;
    auto at = [&](double r, double deg) { return P{r * std::cos(deg * k), r * std::sin(deg * k), 0}; };
    // Wall LINEs and ARCs of level 0: ends rounded, arcs as radius and angles in degrees.
    auto shapes = [&] {
        std::multiset<Seg> v = walls();
        onWallLayers("ARC", [&](const resbuf* l) {
            v.insert({std::lround(findGroup(l, 40)->resval.rreal), std::lround(findGroup(l, 50)->resval.rreal / k),
                      std::lround(findGroup(l, 51)->resval.rreal / k)});
        });
        return v;
    };
    struct Case {
        const char* what;
        std::function<void(ads_name)> make; // the walls and the object cut into them
        std::multiset<Seg> mended;
    };
    const Case cases[] = {
        {"opening in a curved wall",
         [&](ads_name o) {
             ads_name e;
             ASSERT_TRUE(arc({0, 0, 0}, 300, 0, 90, e));
             ASSERT_TRUE(arc({0, 0, 0}, 330, 0, 90, e));
             OpeningData d;
             d.kind = kAperturaArc;
             d.value6 = 30;
             d.jamb1 = {at(300, 30), at(330, 30)};
             d.jamb2 = {at(300, 50), at(330, 50)};
             ASSERT_TRUE(opening(d, o));
             addClassCode(o, kAperturaArc);
         },
         {{300, 0, 90}, {330, 0, 90}}},
        {"corner opening",
         [&](ads_name o) {
             ads_name e;
             ASSERT_TRUE(line({0, 0, 0}, {400, 0, 0}, e));
             ASSERT_TRUE(line({0, 0, 0}, {0, 400, 0}, e));
             ASSERT_TRUE(line({-30, -30, 0}, {400, -30, 0}, e));
             ASSERT_TRUE(line({-30, -30, 0}, {-30, 400, 0}, e));
             OpeningData d;
             d.kind = kAperturaCorner;
             d.corner1 = {0, 0, 0};
             d.corner2 = {-30, -30, 0};
             d.jamb1 = {{100, -30, 0}, {100, 0, 0}};
             d.jamb2 = {{-30, 100, 0}, {0, 100, 0}};
             ASSERT_TRUE(opening(d, o));
             addClassCode(o, kAperturaCorner);
         },
         {seg(0, 0, 400, 0), seg(0, 0, 0, 400), seg(-30, -30, 400, -30), seg(-30, -30, -30, 400)}},
        {"pillar",
         [&](ads_name o) {
             ads_name e;
             ASSERT_TRUE(line({0, 0, 0}, {400, 0, 0}, e));
             ASSERT_TRUE(pillar({{100, -20, 0}, {200, -20, 0}, {200, 50, 0}, {100, 50, 0}}, o));
             addClassCode(o, kPilastroKind);
         },
         {seg(0, 0, 400, 0)}},
    };
    for (const Case& c : cases) {
        freshDrawing();
        ads_name o;
        c.make(o);
        cutWallsAtObject(o, 0.0, false);
        ASSERT_NE(shapes(), c.mended) << c.what;
        run({"ERASE", "#" + handleOf(o), ""});
        EXPECT_EQ(shapes(), c.mended) << c.what << output();
    }
}

TEST_F(ReactorTest, WhoseCommandErasedTheDoorDecides)
{
    struct Case {
        const char* what;
        const char* group;
        bool rejoined;
    };
    // The module's own commands mend their walls themselves; another application's do not.
    const Case cases[] = {{"a command of the module", kEdfxCommandGroup, false},
                          {"another application's command", "ALTRAAPP", true}};
    for (const Case& k : cases) {
        freshDrawing();
        wall();
        makeDoor(260, 350, gDoor);
        command(k.group, "CANCELLAPORTA", &eraseTheDoor);
        run({"CANCELLAPORTA"});
        EXPECT_EQ(walls().size(), k.rejoined ? 2u : 4u) << k.what;
        EXPECT_TRUE(pendingRepairs().empty()) << k.what;
        odedRegCmds()->removeGroup(k.group);
    }
}

TEST_F(ReactorTest, AnErasureOutsideAnyCommandIsDroppedWhenTheNextCommandStarts)
{
    wall();
    ads_name door, other;
    makeDoor(260, 350, door);
    makeDoor(420, 510, other);
    gcdbEntDel(door);
    ASSERT_EQ(pendingRepairs().size(), 1u);
    EXPECT_EQ(pendingRepairs()[0].tag->kind, kAperturaStraight);
    run({"ROTATE", "#" + handleOf(other), "", "465,0", "0"});
    EXPECT_TRUE(pendingRepairs().empty());
    EXPECT_EQ(walls().size(), 6u); // both cuts stay
}

std::vector<ads_name*> gDims;
void modifyDimensions()
{
    // The first one twice: it is queued once.
    for (ads_name* d : {gDims[0], gDims[1], gDims[0]}) {
        OdRbList l(gcdbEntGet(*d));
        gcdbEntMod(l.get());
    }
}

TEST_F(ReactorTest, StretchedDimensionsAreRefreshedOnceEachNewestFirst)
{
    ads_name a, b;
    auto dim = [](double y, ads_name out) {
        const GeomPoint p1{0, y, 0}, p2{100, y, 0}, at{50, y + 10, 0};
        ASSERT_TRUE(makeEntity(odutBuildList(RTDXF0, "DIMENSION", 8, "0", 10, at.data(), 13, p1.data(), 14, p2.data(), 70, 1, 1, "<>",
                                             RTNONE),
                               out));
    };
    dim(0, a);
    dim(50, b);
    gDims = {&a, &b};
    // The Italian name of the stretch, run by another application.
    command("ALTRAAPP", "STIRA", &modifyDimensions);
    run({"STIRA"});
    EXPECT_EQ(gRefreshed, (std::vector<std::string>{handleOf(b), handleOf(a)}));
    // The host's STRETCH moving both; MOVE, not in the lists, refreshes nothing.
    gRefreshed.clear();
    run({"STRETCH", "C", "-10,-10", "110,80", "", "0,0", "0,5"});
    EXPECT_EQ(gRefreshed.size(), 2u) << output();
    EXPECT_EQ(std::set<std::string>(gRefreshed.begin(), gRefreshed.end()),
              (std::set<std::string>{handleOf(a), handleOf(b)}));
    gRefreshed.clear();
    run({"MOVE", "#" + handleOf(a), "", "0,0", "0,5"});
    EXPECT_TRUE(gRefreshed.empty());
    EXPECT_TRUE(pendingRepairs().empty());
}

// Objects that make a record when erased, and those that do not.
TEST_F(ReactorTest, WhatAnErasedObjectLeavesInTheQueue)
{
    struct Case {
        const char* what;
        std::function<resbuf*()> xd;
        const char* layer;
        int kind; // 0: no record
        int ringSize;
        bool edge;
        double level;
    };
    auto pillarItems = [] {
        return odutBuildList(1001, kPilastroApp, 1011, std::array<double, 3>{0, 0, 0}.data(), 1011,
                             std::array<double, 3>{40, 0, 0}.data(), 1011, std::array<double, 3>{40, 40, 0}.data(),
                             1011, std::array<double, 3>{0, 40, 0}.data(), RTNONE);
    };
    const Case cases[] = {
        {"pillar on a storey layer", [&] { return xdata(params(17, pillarItems())); }, "EDFX2DPILASTRI$300", 17, 4,
         false, 300},
        {"pillar on a layer of no storey", [&] { return xdata(params(17, pillarItems())); }, "PILASTRI", 0, 0, false, 0},
        {"pillar without its outline", [&] { return xdata(params(17, nullptr)); }, "EDFX2DPILASTRI$0", 0, 0, false, 0},
        {"roof accessory at the eaves", [&] { return xdata(params(19, ring(1))); }, "0", 19, 3, true, 0},
        {"stair symbol with its ring", [&] { return xdata(params(14, ring(0))); }, "0", 14, 3, false, 0},
        {"stair symbol without a ring", [&] { return xdata(params(15, nullptr)); }, "0", 0, 0, false, 0},
        {"stair", [&] {
             return xdata(chain(stair(), ring(1)));
         },
         "0", kRepairStairOpening, 3, false, 0},
        {"opening without its tag", [&] { return xdata(params(11, nullptr)); }, "EDFX2DPORTE$0", 0, 0, false, 0},
        {"generic object", [&] { return xdata(params(10, ring(0))); }, "0", 0, 0, false, 0},
        {"plain block", [&] { return static_cast<resbuf*>(nullptr); }, "0", 0, 0, false, 0},
    };
    for (const Case& k : cases) {
        freePendingRepairs();
        ads_name e;
        insert(k.layer, k.xd(), e);
        gcdbEntDel(e);
        const auto& q = pendingRepairs();
        ASSERT_EQ(q.size(), k.kind ? 1u : 0u) << k.what;
        if (!k.kind) continue;
        EXPECT_EQ(q[0].tag->kind, k.kind) << k.what;
        EXPECT_EQ(countListNodes(q[0].ring), k.ringSize) << k.what;
        EXPECT_EQ(q[0].edge, k.edge) << k.what;
        EXPECT_EQ(q[0].tag->level, k.level) << k.what;
        EXPECT_EQ(handleOf(q[0].tag->entity), handleOf(e)) << k.what;
        // Brought back before the command ends: nothing left to mend.
        gcdbEntDel(e);
        EXPECT_TRUE(q.empty()) << k.what;
    }
    // The pillar's outline runs the other way round, at its storey's level.
    ads_name p;
    insert("EDFX2DPILASTRI$300", xdata(params(17, pillarItems())), p);
    gcdbEntDel(p);
    ASSERT_EQ(pendingRepairs().size(), 1u);
    const VertexNode* v = pendingRepairs()[0].ring;
    ASSERT_TRUE(v && v->next);
    EXPECT_EQ(v->pt[0], 0);
    EXPECT_EQ(v->pt[1], 40);
    EXPECT_EQ(v->pt[2], 300);
    EXPECT_EQ(v->next->pt[0], 40);
    EXPECT_EQ(v->next->pt[1], 40);
}

// A roof accessory and a stair erased by the host's ERASE take their opening out of the pitch.
TEST_F(ReactorTest, RoofAndStairOpeningsLeaveThePitch)
{
    const std::vector<std::array<double, 3>> hole = {{200, 100, 0}, {300, 100, 0}, {300, 200, 0}, {200, 200, 0}};
    struct Case {
        const char* what;
        std::function<resbuf*()> xd;
    };
    const Case cases[] = {
        {"roof accessory", [&] { return xdata(params(19, ring(0, hole))); }},
        {"stair", [&] { return xdata(chain(stair(), ring(0, hole))); }},
    };
    auto rings = [](const ads_name element) {
        CFALDA f;
        double level = 0;
        EXPECT_TRUE(readFaldaFromInsert(element, f, level));
        return countListNodes(f.rings);
    };
    for (const Case& k : cases) {
        freshDrawing();
        ads_name element, object;
        rooftest::makeElement(rooftest::singlePitch(), element);
        insert("0", k.xd(), object);
        applyOpeningToFalda(object, element);
        ASSERT_EQ(rings(element), 2) << k.what;
        run({"ERASE", "#" + handleOf(object), ""});
        // The element is made again without the hole.
        ads_name now;
        ASSERT_EQ(gcdbEntLast(now), RTNORM);
        EXPECT_EQ(rings(now), 1) << k.what << output();
    }
}

} // namespace
