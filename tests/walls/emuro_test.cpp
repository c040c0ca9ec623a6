// EMURO in this process on faces made through the host's entity lists: what the jig shows and
// computes, the opening handed to the object engine with its record already moved, and a
// failure at any change taking the whole edit back (the door's cut included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "projectdata/wallutil.h"
#include "common/service_registry.h"
#include "host/jig.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/drawing_state.h"
#include "tests/walls/walls_fixture.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/edits/wall_move_face.h"
#include "walls/services/facade3d_service.h"

using namespace wallgraph_test;
using walledit_test::drawingState;

namespace {

// What the object engine was handed: the object and its record at that moment.
struct Regenerated {
    std::vector<std::array<double, 3>> a, insertion;
    std::vector<double> thickness;
};
Regenerated gRegenerated;
struct RecordingEngine final : ParObjRegenerationService {
    void regenerateParObjInsert(const ads_name e, const AAR_LAYERC&, std::string_view) override
    {
        AperturaTag* t = readAperturaTag(e);
        if (!t) return;
        gRegenerated.a.push_back({t->A[0], t->A[1], t->A[2]});
        gRegenerated.insertion.push_back({t->insertion[0], t->insertion[1], t->insertion[2]});
        gRegenerated.thickness.push_back(t->value6);
        freeAperturaTagList(t);
    }
};

// Fails the n-th change (0: none) and counts them.
class FailingMove : public WallFaceMove {
public:
    explicit FailingMove(int failAt) : failAt_(failAt) {}
    int changes = 0;

protected:
    bool changeAllowed() override { return ++changes != failAt_; }

private:
    int failAt_;
};

class Emuro : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        if (!EDFX_EMUROENT::desc()) EDFX_EMUROENT::rxInit();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
        gRegenerated = {};
        engine_.emplace(&recorder_);
    }
    void TearDown() override
    {
        engine_.reset();
        WallsDrawing::TearDown();
    }
    RecordingEngine recorder_;
    std::optional<ScopedService<ParObjRegenerationService>> engine_;
    // The first room's wall of the house: inner face y 0 (0 to 495), outer face y -30, the
    // faces that meet the inner one's ends, and a door with jambs at 170 and 230 cut into both.
    void drawWall()
    {
        ASSERT_TRUE(line({0, 0, 0}, {495, 0, 0}, inner));
        ads_name e;
        ASSERT_TRUE(line({-30, -30, 0}, {1030, -30, 0}, e));
        ASSERT_TRUE(line({0, 395, 0}, {0, 0, 0}, e));
        ASSERT_TRUE(line({495, 0, 0}, {495, 395, 0}, e));
        ASSERT_TRUE(opening(straightOpening(170, 230, 0, -30), door));
        addClassCode(door, kAperturaStraight);
        cutWallsAtObject(door, 0.0, false);
        // The inner face's piece left of the door is the one picked.
        ads_name ss;
        ASSERT_EQ(selectOnWallLayers("LINE", ss, 0.0, false), 1);
        forEachInSelectionAndFree(ss, [&](const ads_name n) {
            EntityData d = read(n);
            if (d.p10[1] == 0 && d.p11[1] == 0 && (d.p10[0] == 0 || d.p11[0] == 0)) inner[0] = n[0], inner[1] = n[1];
        });
    }
    // The engine up to the drawing: the stretch from..to (the whole facade when equal), moved
    // by `amount` toward the outer face.
    void prepare(WallFaceMove& m, double from, double to, double amount)
    {
        const double pick[3] = {100, 0, 0};
        ASSERT_TRUE(m.findFacades(inner, pick, 0.0));
        if (from == to) {
            m.setStretch(m.facade->first, m.facade->second);
        } else {
            const double v[3] = {from, 0, 0}, w[3] = {to, 0, 0};
            m.setStretch(v, w);
        }
        m.findNeighbours();
        ASSERT_TRUE(m.classifyOpenings());
        m.measureThickness();
        m.jig.side = 0;
        m.jig.distance = amount;
        m.jig.update();
    }
    // A new drawing with the wall and its door.
    void freshDrawing()
    {
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
        drawWall();
    }
    void feed(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines) session->input().push(l);
    }
    ads_name inner{0, 0}, door{0, 0};
};

} // namespace

TEST_F(Emuro, TheJigMovesTheStretchByAnAmountOrToAThickness)
{
    AJIG_EMURO jig;
    const double p1[3] = {150, 0, 0}, p2[3] = {250, 0, 0};
    copyPoint(jig.preview->p1.data(), p1);
    copyPoint(jig.preview->p2.data(), p2);
    jig.direction = -gPi / 2; // toward the opposite facade at y -30
    jig.thickness = 30;
    struct Case {
        int mode, side;
        double distance, y;
    } cases[] = {
        {1, 0, 10, -10}, // inward: a niche
        {1, 1, 10, 10},  // outward: a projection
        {1, 1, -5, -5},  // a negative amount goes the other way
        {0, 1, 20, -10}, // a thickness of 20
        {0, 0, 45, 15},  // a thickness of 45, whatever the side
        {0, 1, 30, 0},   // the measured thickness: nothing moves
    };
    for (const Case& c : cases) {
        jig.mode = c.mode;
        jig.side = c.side;
        jig.distance = c.distance;
        ASSERT_TRUE(jig.update());
        EXPECT_NEAR(jig.preview->p3[0], 150, 1e-9);
        EXPECT_NEAR(jig.preview->p4[0], 250, 1e-9);
        EXPECT_NEAR(jig.preview->p3[1], c.y, 1e-9) << c.mode << " " << c.side << " " << c.distance;
        EXPECT_NEAR(jig.preview->p4[1], c.y, 1e-9);
    }

    // Jamb outlines with an end on p3-p4: kind 11 counts them, any other kind is one.
    jig.mode = 1;
    jig.distance = 0;
    jig.update();
    struct Jambs {
        double x0, x1;
        int kind, count;
    } jambs[] = {{170, 230, kAperturaStraight, 2}, {100, 200, kAperturaStraight, 1}, {100, 120, kAperturaStraight, 0},
                 {250, 300, kAperturaStraight, 1}, {170, 230, kAperturaCorner, 1},   {170, 230, kAperturaArc, 1}};
    for (const Jambs& j : jambs) {
        AperturaTag t;
        const double a[3] = {j.x0, 0, 0}, b[3] = {j.x1, 0, 0}, c[3] = {j.x0, -30, 0}, d[3] = {j.x1, -30, 0};
        copyPoint(t.A.data(), a), copyPoint(t.B.data(), b), copyPoint(t.C.data(), c), copyPoint(t.D.data(), d);
        t.kind = j.kind;
        EXPECT_EQ(jig.countJambsInStretch(&t), j.count) << j.x0 << " " << j.x1 << " " << j.kind;
    }
}

TEST_F(Emuro, TheCommandShowsTheMoveAndHandsTheMovedDoorToTheEngine)
{
    drawWall();
    feed({"100,0", "150", "100", "Interno", "Spessore", "Spostamento", "Interno", "10"});
    gch::clearJigRedraws();
    cmdEMURO();
    const std::string out = session->output();
    EXPECT_TRUE(out.find(kMsgMoveOutward + 1) < out.find(kMsgMoveInward + 1)) << out;
    EXPECT_NE(out.find(kMsgWallThickness + 1), std::string::npos) << out;
    // The last preview: the stretch, the moved line and back, in colour 2.
    ASSERT_FALSE(gch::jigRedraws().empty());
    std::vector<std::string> segs;
    for (const OdGiPrimitive& p : gch::jigRedraws().back().primitives) {
        ASSERT_EQ(p.kind, OdGiPrimitive::kPolyline);
        ASSERT_EQ(p.points.size(), 2u);
        EXPECT_EQ(p.color, 2);
        segs.push_back(std::to_string(int(p.points[0].x)) + "," + std::to_string(int(p.points[0].y)) + " " +
                       std::to_string(int(p.points[1].x)) + "," + std::to_string(int(p.points[1].y)));
    }
    EXPECT_EQ(segs, (std::vector<std::string>{"150,0 150,-10", "150,-10 250,-10", "250,-10 250,0"}));
    // The engine saw the door already on the moved face, 20 thick.
    ASSERT_EQ(gRegenerated.a.size(), 1u);
    EXPECT_NEAR(gRegenerated.a[0][0], 170, 1e-9);
    EXPECT_NEAR(gRegenerated.a[0][1], -10, 1e-9);
    EXPECT_NEAR(gRegenerated.insertion[0][1], -10, 1e-9);
    EXPECT_NEAR(gRegenerated.thickness[0], 20, 1e-9);
    EXPECT_EQ(read(inner).erased, true);
}

TEST_F(Emuro, AFailureAtAnyChangeLeavesTheDrawingAsItWas)
{
    drawWall();
    const std::vector<std::string> before = drawingState();
    struct Case {
        const char* name;
        double from, to, amount;
        int changes;
    } cases[] = {
        // The door joined, two returns and the moved face made, the old face cut in two, the
        // door regenerated.
        {"niche", 150, 250, 10, 8},
        // The door joined, both neighbours carried, the moved face made, the old face erased,
        // the door regenerated.
        {"whole", 0, 0, 10, 6},
    };
    for (const Case& c : cases) {
        {
            FailingMove counting(0);
            prepare(counting, c.from, c.to, c.amount);
            ASSERT_TRUE(counting.apply()) << c.name << session->output();
            EXPECT_EQ(counting.changes, c.changes) << c.name;
        }
        EXPECT_NE(drawingState(), before) << c.name;
        freshDrawing();
        const std::vector<std::string> fresh = drawingState();
        for (int k = 1; k <= c.changes; ++k) {
            session->clearOutput();
            FailingMove m(k);
            prepare(m, c.from, c.to, c.amount);
            EXPECT_FALSE(m.apply()) << c.name << " " << k;
            EXPECT_EQ(drawingState(), fresh) << c.name << ": failing at change " << k;
            EXPECT_NE(session->output().find(kMsgFacadeNotMoved + 1), std::string::npos) << session->output();
        }
        {
            // Without an engine the door cannot follow: nothing is done.
            ScopedService<ParObjRegenerationService> noEngine(nullptr);
            session->clearOutput();
            FailingMove m(0);
            prepare(m, c.from, c.to, c.amount);
            EXPECT_FALSE(m.apply());
            EXPECT_EQ(drawingState(), fresh) << c.name;
            EXPECT_NE(session->output().find(kMsgNoObjectEngine + 1), std::string::npos) << session->output();
        }
        freshDrawing();
    }
}

namespace {
// What the 3-D model is asked to follow.
struct RecordingFaces : Facade3dService {
    std::vector<std::pair<P, P>> erased;
    std::vector<std::string> regenerated; // the faces' ends, "x1,y1 x2,y2"
    void eraseFacadeFaces(const Facciata& f, double) override
    {
        erased.push_back({P{f.first[0], f.first[1], 0}, P{f.second[0], f.second[1], 0}});
    }
    void regenerateFacadeFacesAfterEdit(const ads_name face, double) override
    {
        resbuf* l = gcdbEntGet(face);
        ASSERT_TRUE(l);
        std::string s;
        for (resbuf* p = l; p; p = p->rbnext)
            if (p->restype == 10 || p->restype == 11)
                s += (s.empty() ? "" : " ") + std::to_string(int(std::lround(p->resval.rpoint[0]))) + "," +
                     std::to_string(int(std::lround(p->resval.rpoint[1])));
        odutRelRb(l);
        regenerated.push_back(s);
    }
};
} // namespace

TEST_F(Emuro, TheThreeDModelFollowsTheFacadeAndEveryFaceLeft)
{
    drawWall();
    RecordingFaces rec;
    {
        ScopedService<Facade3dService> model3d(&rec);
        feed({"100,0", "150", "100", "Interno", "10"});
        cmdEMURO();
    }
    // The facade as it stood, once; no neighbour for a niche.
    ASSERT_EQ(rec.erased.size(), 1u);
    EXPECT_EQ(rec.erased[0].first[0], 0);
    EXPECT_EQ(rec.erased[0].second[0], 495);
    // The faces made and changed that are left, the door's new cut included, each once.
    std::vector<std::string> got = rec.regenerated;
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {"0,0 150,0",       "250,0 495,0",     "150,-10 150,0",   "250,-10 250,0",
                                     "170,-10 150,-10", "230,-10 250,-10", "170,-30 -30,-30", "230,-30 1030,-30"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}
