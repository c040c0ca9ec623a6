// The wall model of a storey on faces, openings and pillars made through the host's entity
// lists: chaining, pairing, orientation, corners in each arrangement, a crossing split.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/walls_fixture.h"
#include "walls/model/wall_model.h"

using namespace wallgraph_test;

namespace {

// One face LINE to draw, from a to b in the order given, since the drawing direction matters to
// several tests. The defaults give an internal face of type Muro.
struct Face {
    P a, b;
    const char* type = "Muro";
    // Written as the 1070 value after the type name; a face flagged 1 is expected to become face A
    // of its wall.
    int external = 0;
    // Any negative value leaves the identifier xdata off the LINE; zero and above are written.
    double wallId = -1.0; // none
};

// Each test draws LINEs, openings and pillars on layers named after a level, then builds that
// level and inspects the linked lists of walls, loose faces and openings. The drawing and the
// model last for a whole test, so tests with several cases give each case its own level.
class WallModel : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0); // 0.001
        // The upper limit for pairing, inclusive: faces 60.0 apart make a wall and faces 60.5
        // apart do not.
        model.maxWallDistance = 60.0;
        // Alto outranks Basso. The corner and crossing tests rest on this order, because the wall
        // of higher priority leads a corner and runs through a crossing.
        addType("Alto", 2);
        addType("Basso", 1);
    }
    void TearDown() override
    {
        // The journal's events point to wall records of the model, so they are dropped before the
        // drawing is torn down.
        journal = {};
        WallsDrawing::TearDown();
    }
    void addType(const char* name, int priority)
    {
        CMuro t;
        t.name = name;
        t.priority = priority;
        model.wallTypes.push_back(t);
    }
    // The level is cut to a whole number, so levels differing only in decimals would share a
    // layer: 100.0 gives EDFX2DMURI$100.
    static std::string layerAt(double level) { return "EDFX2DMURI$" + std::to_string(static_cast<int>(level)); }
    // Draws the LINE with its type, external flag and optional identifier as xdata. A failed
    // assertion here returns from this helper only, and the calling test goes on.
    static void face(const Face& f, double level = 0.0)
    {
        // Xdata can be attached only under a registered application name. Registering again for
        // each face is harmless here, as the result is not looked at.
        gcdbRegApp(kWallTypeApp);
        gcdbRegApp(kWallIdentifierApp);
        const std::string layer = layerAt(level);
        Chain c;
        c.add(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, f.a.data(), 11, f.b.data(), RTNONE));
        c.add(odutBuildList(-3, 1001, kWallTypeApp, 1000, f.type, 1070, f.external, RTNONE));
        // A second application group continues the list opened by -3 above, so it starts at 1001
        // without another -3.
        if (f.wallId >= 0) c.add(odutBuildList(1001, kWallIdentifierApp, 1040, f.wallId, RTNONE));
        ads_name e;
        ASSERT_TRUE(makeEntity(c.head, e));
    }
    static void faces(const std::vector<Face>& v, double level = 0.0)
    {
        for (const Face& f : v) face(f, level);
    }
    // Reads, links and pairs the level.
    WallModelLevel* build(double level = 0.0)
    {
        // Null when the level has already been read; the list and the journal are then left
        // untouched.
        WallModelLevel* lv = model.addFloorLevelModel(level);
        if (!lv) return nullptr;
        // The new level has to be in the model's list before pairing, which is given only the
        // elevation and must find the level by it.
        lv->next = model.levels;
        model.levels = lv;
        model.pairFacesIntoWalls(level, &journal);
        return lv;
    }
    // Keeps the list order, which the crossing test uses to find the added piece at the back.
    static std::vector<MuroRec*> walls(const WallModelLevel* lv)
    {
        std::vector<MuroRec*> v;
        for (MuroRec* w = lv->walls; w; w = w->next) v.push_back(w);
        return v;
    }
    // Finds the wall having a face with both ends on the given y, whichever letter that face got.
    // Both faces of each wall are dereferenced, so it expects fully paired walls; null means no
    // match.
    static MuroRec* wallWithFaceOn(const WallModelLevel* lv, double y)
    {
        for (MuroRec* w = lv->walls; w; w = w->next)
            for (WallModelFace* f : {w->faceA, w->faceB})
                if (std::fabs(f->start[1] - y) < 1e-9 && std::fabs(f->end[1] - y) < 1e-9) return w;
        return nullptr;
    }

    C_WALLMODELDEFMURI model;
    // Holds the corner and crossing events of the builds. Tests that count events after several
    // builds empty it between them.
    WallModelJournal journal;
};

// ---- pairing and chaining ---------------------------------------------------------------------------

TEST_F(WallModel, FacesPairedByDistanceWithinTheWallLimits)
{
    struct Case {
        double apart;
        int walls;
    } cases[] = {
        {30.0, 1}, {60.0, 1}, {60.5, 0}, // DISCMURO 60
        {0.6, 1},  {0.4, 0},             // 500 x the tolerance is 0.5
    };
    double level = 0;
    for (const Case& c : cases) {
        // A fresh level gives a fresh layer, so faces of earlier cases cannot pair with these.
        level += 100;
        faces({{{0, 0, 0}, {500, 0, 0}}, {{0, c.apart, 0}, {500, c.apart, 0}}}, level);
        WallModelLevel* lv = build(level);
        ASSERT_NE(lv, nullptr);
        EXPECT_EQ(countListNodes(lv->walls), c.walls) << c.apart;
        // Pairing moves both faces off the level's loose list: one wall leaves 0, no wall leaves
        // 2.
        EXPECT_EQ(countListNodes(lv->faces), 2 - 2 * c.walls) << c.apart;
        if (c.walls) EXPECT_NEAR(wallThickness(lv->walls), c.apart, 1e-9);
    }
}

TEST_F(WallModel, FacesChainedAcrossDoorsAndGapsButNotAcrossWallsOrPillars)
{
    // The expected counts concern the level after pairing, except gapsOfWall and openingsOfWall,
    // which belong to the wall found on y = 0.
    struct Case {
        const char* what;
        std::vector<Face> lines;
        bool door, pillar;
        int walls, looseFaces, gapsOfWall, openingsOfWall;
        P first, last; // of the chained face on y = 0
    };
    // Where chaining is refused, the two runs on y = 0 stay separate faces: the longer one, such
    // as 450 to 1000, pairs with the face on y = 30 and the one from 0 to 400 is left loose.
    const std::vector<Case> cases = {
        {"door",
         {{{0, 0, 0}, {400, 0, 0}}, {{490, 0, 0}, {1000, 0, 0}}, {{0, 30, 0}, {400, 30, 0}}, {{490, 30, 0}, {1000, 30, 0}}},
         true, false, 1, 0, 0, 1, {0, 0, 0}, {1000, 0, 0}},
        {"gap of 50",
         {{{0, 0, 0}, {400, 0, 0}}, {{450, 0, 0}, {1000, 0, 0}}, {{0, 30, 0}, {1000, 30, 0}}},
         false, false, 1, 0, 1, 0, {0, 0, 0}, {1000, 0, 0}},
        {"gap at a pillar",
         {{{0, 0, 0}, {400, 0, 0}}, {{450, 0, 0}, {1000, 0, 0}}, {{0, 30, 0}, {1000, 30, 0}}},
         false, true, 1, 1, 0, 0, {450, 0, 0}, {1000, 0, 0}},
        {"other identifier",
         {{{0, 0, 0}, {400, 0, 0}, "Muro", 0, 1}, {{400, 0, 0}, {1000, 0, 0}, "Muro", 0, 2}, {{0, 30, 0}, {1000, 30, 0}, "Muro", 0, 2}},
         false, false, 1, 1, 0, 0, {400, 0, 0}, {1000, 0, 0}},
        {"other type",
         {{{0, 0, 0}, {400, 0, 0}, "Basso"}, {{400, 0, 0}, {1000, 0, 0}}, {{0, 30, 0}, {1000, 30, 0}}},
         false, false, 1, 1, 0, 0, {400, 0, 0}, {1000, 0, 0}},
        // A short LINE must not take a LINE beyond its other end as a gap behind its start.
        {"no fold back",
         {{{25, 0, 0}, {100, 0, 0}}, {{0, 0, 0}, {20, 0, 0}}, {{0, 30, 0}, {100, 30, 0}}},
         false, false, 1, 0, 1, 0, {0, 0, 0}, {100, 0, 0}},
    };
    double level = 0;
    for (const Case& c : cases) {
        level += 100;
        faces(c.lines, level);
        const std::string layer = "EDFX2DPORTE$" + std::to_string(static_cast<int>(level));
        ads_name e;
        // The opening spans x 400 to 490, exactly the break in both faces, so the break counts as
        // a door and not as a gap.
        if (c.door) {
            OpeningData d = straightOpening(400, 490, 0, 30);
            d.layer = layer.c_str();
            ASSERT_TRUE(opening(d, e));
        }
        const std::string pl = "EDFX2DPILASTRI$" + std::to_string(static_cast<int>(level));
        // The pillar's upper edge runs from 400 to 450 on y = 0 and fills the same break that the
        // case before it chains across.
        if (c.pillar) ASSERT_TRUE(pillar({{400, -40, 0}, {450, -40, 0}, {450, 0, 0}, {400, 0, 0}}, e, pl.c_str()));
        WallModelLevel* lv = build(level);
        ASSERT_NE(lv, nullptr) << c.what;
        EXPECT_EQ(countListNodes(lv->walls), c.walls) << c.what;
        EXPECT_EQ(countListNodes(lv->faces), c.looseFaces) << c.what;
        // A door taken by a wall leaves the level's list, so nothing may remain here even in the
        // door case.
        EXPECT_EQ(countListNodes(lv->openings), 0) << c.what;
        MuroRec* w = wallWithFaceOn(lv, 0.0);
        ASSERT_NE(w, nullptr) << c.what;
        // These faces carry no external flag, so the test does not assume which letter the face on
        // y = 0 received.
        WallModelFace* f = std::fabs(w->faceA->start[1]) < 1e-9 ? w->faceA : w->faceB;
        EXPECT_EQ(countListNodes(f->gaps), c.gapsOfWall) << c.what;
        EXPECT_EQ(countListNodes(w->openings), c.openingsOfWall) << c.what;
        EXPECT_PT(f->start, c.first[0], c.first[1]);
        EXPECT_PT(f->end, c.last[0], c.last[1]);
        // LINEs in order along the face, each run its way.
        for (FacciataSegment* s = f->segments; s; s = s->next) {
            EXPECT_LT(s->start[0], s->end[0]) << c.what;
            // Touching LINEs are allowed, hence less or equal; an overlap or a wrong order fails.
            if (s->next) EXPECT_LE(s->end[0], s->next->start[0]) << c.what;
        }
        if (c.gapsOfWall) {
            EXPECT_LT(f->gaps->start[0], f->gaps->end[0]) << c.what;
            // The gap runs from 400 to 450 in one case and from 20 to 25 in the fold-back case.
            // Building a std::string makes the comparison one of text and not of pointers.
            EXPECT_EQ(f->gaps->end[0] - f->gaps->start[0], c.what == std::string("gap of 50") ? 50.0 : 5.0);
        }
    }
}

// The face on y = 0 is 1010 long and the one on y = 30 is 1000, drawn the opposite way in two
// LINEs. The longer face sets the direction, while the external flag alone decides which face is
// A.
TEST_F(WallModel, SecondFaceRunsWithTheFirstAndTheExternalFaceIsFaceA)
{
    struct Case {
        std::vector<Face> lines;
        double yA; // face A's line
    } cases[] = {
        {{{{-10, 0, 0}, {1000, 0, 0}}, {{1000, 30, 0}, {600, 30, 0}}, {{600, 30, 0}, {0, 30, 0}}}, 0.0},
        {{{{-10, 0, 0}, {1000, 0, 0}}, {{1000, 30, 0}, {600, 30, 0}, "Muro", 1}, {{600, 30, 0}, {0, 30, 0}, "Muro", 1}},
         30.0},
    };
    double level = 0;
    for (const Case& c : cases) {
        level += 100;
        faces(c.lines, level);
        WallModelLevel* lv = build(level);
        ASSERT_EQ(countListNodes(lv->walls), 1);
        MuroRec* w = lv->walls;
        EXPECT_DOUBLE_EQ(w->faceA->start[1], c.yA);
        // The longer face leads: both run its way.
        for (WallModelFace* f : {w->faceA, w->faceB}) {
            // Only the face on y = 0 starts at -10; the other starts at 0 after being turned
            // round.
            EXPECT_PT(f->start, f->start[1] == 0.0 ? -10 : 0, f->start[1]);
            EXPECT_PT(f->end, 1000, f->end[1]);
        }
        // The face on y = 30 is the one turned round, and it is face A only in the second case.
        WallModelFace* reversed = c.yA == 0.0 ? w->faceB : w->faceA;
        ASSERT_EQ(countListNodes(reversed->segments), 2);
        // Turning a face round reverses the list as well as each LINE: 1000 to 600 then 600 to 0
        // becomes 0 to 600 then 600 to 1000.
        EXPECT_PT(reversed->segments->start, 0, 30);
        EXPECT_PT(reversed->segments->end, 600, 30);
        EXPECT_PT(reversed->segments->next->end, 1000, 30);
        EXPECT_EQ(w->faceA->externalSide, c.yA == 30.0 ? 1 : 0);
    }
}

TEST_F(WallModel, CornerOpeningIsTwoStraightHalvesThatEndTheFaces)
{
    OpeningData d;
    d.kind = kAperturaCorner;
    d.jamb1 = {{-30, 100, 0}, {0, 100, 0}}; // D -> A on the wall along y
    d.jamb2 = {{100, -30, 0}, {100, 0, 0}}; // F -> C on the wall along x
    d.corner1 = {0, 0, 0};                  // B
    d.corner2 = {-30, -30, 0};              // E
    ads_name e;
    ASSERT_TRUE(opening(d, e));
    // Read without pairing, so the two halves are still in the level's own list and no wall has
    // taken them.
    WallModelLevel* lv = model.addFloorLevelModel(0.0);
    ASSERT_NE(lv, nullptr);
    model.levels = lv;
    ASSERT_EQ(countListNodes(lv->openings), 2);
    const AperturaTag* h[2] = {lv->openings, lv->openings->next};
    // Points in the order A, B, C, D. The halves share the mitre between 0,0 and -30,-30: it is B
    // and D of the first half, and A and C of the second.
    const P want[2][4] = {{{0, 100, 0}, {0, 0, 0}, {-30, 100, 0}, {-30, -30, 0}},
                          {{0, 0, 0}, {100, 0, 0}, {-30, -30, 0}, {100, -30, 0}}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(h[k]->kind, kAperturaStraight);
        // Both words of the entity name are zero, because a half is not an entity of the drawing.
        EXPECT_EQ(h[k]->entity[0] | h[k]->entity[1], 0);
        EXPECT_EQ(h[k]->value1, 0);
        EXPECT_EQ(h[k]->value3, 0.0);
        EXPECT_PT(h[k]->A, want[k][0][0], want[k][0][1]);
        EXPECT_PT(h[k]->B, want[k][1][0], want[k][1][1]);
        EXPECT_PT(h[k]->C, want[k][2][0], want[k][2][1]);
        EXPECT_PT(h[k]->D, want[k][3][0], want[k][3][1]);
        // The jambs in the straight layout: jamb 1 from C to A, jamb 2 from D to B.
        const std::vector<P> j1 = points(h[k]->jamb1), j2 = points(h[k]->jamb2);
        ASSERT_EQ(j1.size(), 2u);
        ASSERT_EQ(j2.size(), 2u);
        EXPECT_PT(j1.front().data(), want[k][2][0], want[k][2][1]);
        EXPECT_PT(j1.back().data(), want[k][0][0], want[k][0][1]);
        EXPECT_PT(j2.front().data(), want[k][3][0], want[k][3][1]);
        EXPECT_PT(j2.back().data(), want[k][1][0], want[k][1][1]);
    }
}

TEST_F(WallModel, ALevelIsReadOncePairedOnceAndMissingLevelsAreReported)
{
    faces({{{0, 0, 0}, {500, 0, 0}}, {{0, 30, 0}, {500, 30, 0}}});
    ASSERT_NE(build(0.0), nullptr);
    // Clears what the good build printed, so the messages found below come from the refused calls.
    session->clearOutput();
    // 0.0005 lies within the tolerance of 0.001 from level 0, so it counts as the same level and
    // is refused.
    EXPECT_EQ(model.addFloorLevelModel(0.0005), nullptr);
    EXPECT_NE(session->output().find("Si sta cercando di allocare la seconda volta un muro a quota pavimento 0.00"),
              std::string::npos);
    // A second pairing is refused with a message; the journal argument may be left out.
    model.pairFacesIntoWalls(0.0);
    EXPECT_NE(session->output().find("Esiste già un modello muri a quota pavimento 0.00"), std::string::npos);
    model.pairFacesIntoWalls(300.0);
    EXPECT_NE(session->output().find("Non esistono facciate sul muro a quota pavimento 300.00"), std::string::npos);
    // The refused calls changed nothing: the one wall is still there, not doubled.
    EXPECT_EQ(countListNodes(model.levels->walls), 1);
}

// ---- corners -------------------------------------------------------------------------------------------

// An L corner, mitred: R along x (external face y = 0) meets Q along y at x in [0, 30]. The
// inner ends meet within the tolerance only; the join puts them on the lines' crossing.
TEST_F(WallModel, CornersJoinedInEachOfTheEightArrangements)
{
    // The inner ends are 0.0004 apart in both x and y, about 0.00057 in all, which is inside the
    // tolerance of 0.001 but not equal.
    const double off = 0.0004;
    // R's points end at the corner and Q's points start there, so index 1 of R and index 0 of Q
    // are the corner ends.
    const P rOuter[2] = {{-500, 0, 0}, {30, 0, 0}}, rInner[2] = {{-500, 30, 0}, {off, 30 + off, 0}};
    const P qOuter[2] = {{30, 0, 0}, {30, 500, 0}}, qInner[2] = {{0, 30, 0}, {0, 500, 0}};
    // Where the inner lines cross: R's inner line at x = 0.
    const double yJoin = 30.0 + off * 500.0 / (500.0 + off);
    int arrangement = 0;
    for (int rTowardCorner = 0; rTowardCorner < 2; ++rTowardCorner)
        for (int qFromCorner = 0; qFromCorner < 2; ++qFromCorner)
            for (int qOuterExternal = 0; qOuterExternal < 2; ++qOuterExternal) {
                const double level = 100.0 * ++arrangement;
                // Gives the two points in stored order or swapped, which turns the drawing
                // direction without moving the face.
                auto run = [](const P* s, bool forward) { return std::pair<P, P>{forward ? s[0] : s[1], forward ? s[1] : s[0]}; };
                auto [ro0, ro1] = run(rOuter, rTowardCorner);
                auto [ri0, ri1] = run(rInner, rTowardCorner);
                auto [qo0, qo1] = run(qOuter, qFromCorner);
                auto [qi0, qi1] = run(qInner, qFromCorner);
                // R's outer face is external in every arrangement, so it is always face A. For Q
                // the flag moves between the two faces, which swaps its letters.
                faces({{ro0, ro1, "Alto", 1},
                       {ri0, ri1, "Alto", 0},
                       {qo0, qo1, "Basso", qOuterExternal},
                       {qi0, qi1, "Basso", 1 - qOuterExternal}},
                      level);
                WallModelLevel* lv = build(level);
                ASSERT_NE(lv, nullptr);
                ASSERT_EQ(countListNodes(lv->walls), 2) << arrangement;
                ASSERT_EQ(journal.corners.size(), 1u) << arrangement;
                EXPECT_TRUE(journal.corners[0].joined) << arrangement;
                // The wall of higher priority comes first in the event, independent of drawing
                // direction.
                EXPECT_EQ(journal.corners[0].first->wallType, "Alto");
                const MuroRec* r = journal.corners[0].first;
                const MuroRec* q = journal.corners[0].second;
                // The linked end is the start or the end of face A depending on the drawing
                // direction, so either is accepted.
                EXPECT_EQ(r->faceA->neighbourStart || r->faceA->neighbourEnd, true);
                // The inner faces' corner ends and their LINEs on the crossing point.
                const WallModelFace* innerR = r->faceB;
                // Q's inner face lies on x = 0 and its outer one on x = 30, so the position tells
                // them apart when the letters swap.
                const WallModelFace* innerQ = std::fabs(q->faceA->start[0]) < 1.0 ? q->faceA : q->faceB;
                const GeomPoint& er = rTowardCorner ? innerR->end : innerR->start;
                const GeomPoint& eq = qFromCorner ? innerQ->start : innerQ->end;
                EXPECT_NEAR(er[0], 0.0, 1e-12) << arrangement;
                EXPECT_NEAR(er[1], yJoin, 1e-12) << arrangement;
                // Exact equality on purpose: after the join both faces hold the same point, not
                // two points within tolerance.
                EXPECT_EQ(er[0], eq[0]);
                EXPECT_EQ(er[1], eq[1]);
                const FacciataSegment* line = innerR->segments;
                // The LINE under the face must move with it, otherwise the face and its segment
                // would end at different points.
                EXPECT_EQ((rTowardCorner ? line->end : line->start)[1], er[1]);
                // The outer corner was already exact.
                const GeomPoint& orr = rTowardCorner ? r->faceA->end : r->faceA->start;
                EXPECT_PT(orr, 30, 0);
                // The next arrangement again expects exactly one corner event.
                journal = {};
            }
}

TEST_F(WallModel, CornersOnlyBetweenWallsOfDifferentPriorityAndParallelOnesReported)
{
    struct Case {
        const char* typeR;
        const char* typeQ;
        bool collinear;
        // A corner that could not be joined is still recorded, with joined false; walls of equal
        // priority record none.
        size_t corners;
        bool joined, message;
    } cases[] = {
        {"Alto", "Alto", false, 0, false, false},  // equal priority: left as drawn
        {"Basso", "Alto", false, 1, true, false},  // the higher one leads whichever comes first
        {"Alto", "Basso", true, 1, false, true},   // end to end: parallel faces
    };
    double level = 0;
    for (const Case& c : cases) {
        level += 100;
        // Both walls lie on the same two lines and touch at x = 0. Their different types keep the
        // faces from being chained into a single wall.
        if (c.collinear)
            faces({{{-500, 0, 0}, {0, 0, 0}, c.typeR, 1}, {{-500, 30, 0}, {0, 30, 0}, c.typeR},
                   {{0, 0, 0}, {500, 0, 0}, c.typeQ, 1}, {{0, 30, 0}, {500, 30, 0}, c.typeQ}},
                  level);
        else
            faces({{{-500, 0, 0}, {30, 0, 0}, c.typeR, 1}, {{-500, 30, 0}, {0, 30.0004, 0}, c.typeR},
                   {{30, 0, 0}, {30, 500, 0}, c.typeQ, 1}, {{0, 30, 0}, {0, 500, 0}, c.typeQ}},
                  level);
        // Keeps a message of an earlier case from satisfying the search below.
        session->clearOutput();
        WallModelLevel* lv = build(level);
        ASSERT_EQ(countListNodes(lv->walls), 2);
        ASSERT_EQ(journal.corners.size(), c.corners) << c.typeR << c.typeQ;
        if (c.corners) {
            EXPECT_EQ(journal.corners[0].joined, c.joined);
            EXPECT_EQ(journal.corners[0].first->wallType, "Alto");
        }
        EXPECT_EQ(session->output().find("Angolo non unito tra facce parallele in 0.00,0.00") != std::string::npos,
                  c.message)
            << session->output();
        journal = {};
    }
}

// ---- crossings -------------------------------------------------------------------------------------------

// U along x (higher priority) and V along y cross; every face is interrupted at the crossing.
// V is cut in two and its door beyond the crossing goes with the new piece.
TEST_F(WallModel, CrossingSplitsTheWallOfLowerPriority)
{
    // The faces of U break from x = -15 to 15 and those of V from y = 0 to 30. V breaks again from
    // 200 to 290 for the door, so each of its faces is three LINEs.
    faces({{{-500, 0, 0}, {-15, 0, 0}, "Alto", 1}, {{15, 0, 0}, {500, 0, 0}, "Alto", 1},
           {{-500, 30, 0}, {-15, 30, 0}, "Alto"}, {{15, 30, 0}, {500, 30, 0}, "Alto"},
           {{-15, -500, 0}, {-15, 0, 0}, "Basso", 1}, {{-15, 30, 0}, {-15, 200, 0}, "Basso", 1},
           {{-15, 290, 0}, {-15, 500, 0}, "Basso", 1}, {{15, -500, 0}, {15, 0, 0}, "Basso"},
           {{15, 30, 0}, {15, 200, 0}, "Basso"}, {{15, 290, 0}, {15, 500, 0}, "Basso"}});
    OpeningData d;
    d.jamb1 = {{15, 200, 0}, {-15, 200, 0}};
    d.jamb2 = {{15, 290, 0}, {-15, 290, 0}};
    d.insertion = {-15, 200, 0};
    ads_name e;
    ASSERT_TRUE(opening(d, e));
    WallModelLevel* lv = build();
    ASSERT_NE(lv, nullptr);
    const std::vector<MuroRec*> w = walls(lv);
    // U, the first piece of V and the piece added by the split; the added one is last in the list.
    ASSERT_EQ(w.size(), 3u);
    ASSERT_EQ(journal.crossings.size(), 1u);
    const WallCrossingEvent& x = journal.crossings[0];
    EXPECT_EQ(x.through->wallType, "Alto");
    EXPECT_EQ(x.split->wallType, "Basso");
    EXPECT_EQ(x.added, w.back());
    // The centre of the crossing: midway between x = -15 and 15, and between y = 0 and 30.
    EXPECT_PT(x.point, 0, 15);
    // The first piece ends at the crossing, the new one starts beyond it; no gaps left.
    struct End {
        const WallModelFace* f;
        double x, y0, y1;
    } ends[] = {{x.split->faceA, -15, -500, 0}, {x.split->faceB, 15, -500, 0},
                {x.added->faceA, -15, 30, 500},  {x.added->faceB, 15, 30, 500}};
    for (const End& en : ends) {
        EXPECT_PT(en.f->start, en.x, en.y0);
        EXPECT_PT(en.f->end, en.x, en.y1);
        EXPECT_EQ(en.f->gaps, nullptr);
    }
    // The new piece keeps the LINEs on both sides of the door, 30 to 200 and 290 to 500; the first
    // piece keeps only -500 to 0.
    EXPECT_EQ(countListNodes(x.added->faceA->segments), 2);
    EXPECT_EQ(countListNodes(x.split->faceA->segments), 1);
    EXPECT_EQ(x.added->wallType, "Basso");
    // The added piece has the type Basso but priority 0, not the 1 registered for that type.
    EXPECT_EQ(x.added->priority, 0);
    EXPECT_EQ(countListNodes(x.added->openings), 1);
    EXPECT_EQ(x.split->openings, nullptr);
    // The wall running through keeps its gaps.
    EXPECT_EQ(countListNodes(x.through->faceA->gaps), 1);
    EXPECT_EQ(countListNodes(x.through->faceB->gaps), 1);
}

} // namespace
