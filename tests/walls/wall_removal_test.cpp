// The wall-removal engine on faces made through the host's entity lists: junction offsets, a
// failed edit at any point taking every change back, what the 3-D model is asked to follow,
// and the demolition mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "common/service_registry.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/drawing_state.h"
#include "tests/walls/walls_fixture.h"
#include "walls/edits/demolition.h"
#include "walls/edits/wall_removal.h"
#include "walls/services/facade3d_service.h"

using namespace wallgraph_test;
using walledit_test::drawingState;

namespace {

class WallRemoval : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
    }
    // A wall 30 thick along x (faces y = 0 and y = 30) and a partition 10 thick ending on its
    // y = 30 face at x 400..410, up to y = 300: the T of the house in small. The wall's y = 30
    // face is split at the partition.
    void drawT()
    {
        ads_name e;
        ASSERT_TRUE(line({0, 0, 0}, {1000, 0, 0}, e, "EDFX2DMURI$0"));
        ASSERT_TRUE(line({0, 30, 0}, {400, 30, 0}, left, "EDFX2DMURI$0"));
        ASSERT_TRUE(line({410, 30, 0}, {1000, 30, 0}, right, "EDFX2DMURI$0"));
        ASSERT_TRUE(line({400, 30, 0}, {400, 300, 0}, stem, "EDFX2DMURI$0"));
        ASSERT_TRUE(line({410, 30, 0}, {410, 300, 0}, e, "EDFX2DMURI$0"));
    }
    ads_name left{}, right{}, stem{};
    const double pick[3] = {400, 150, 0};
};

TEST(JunctionAngleOffset, ByTheAngleBetweenFacadeAndFace)
{
    setGeometricTolerance(1.0);
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    const double r2 = std::sqrt(0.5);
    struct Case {
        const char* what;
        double qx, qy;
        bool reversed; // the face ends at A instead of starting there
        double offset;
    } cases[] = {
        {"perpendicular", 0, 50, false, 0.0},
        {"perpendicular, other side", 0, -50, true, 0.0},
        {"collinear continuation", -50, 0, false, gPi / 2},
        {"obtuse (135 degrees)", -50 * r2, 50 * r2, false, gPi / 4},
        {"obtuse, face reversed", -50 * r2, -50 * r2, true, gPi / 4},
        {"acute (45 degrees)", 50 * r2, 50 * r2, false, -gPi / 4},
        {"folded back", 50, 0, false, -gPi / 2},
    };
    for (const Case& c : cases) {
        const double q[3] = {c.qx, c.qy, 0};
        const double got = c.reversed ? getJunctionAngleOffset(a, b, q, a) : getJunctionAngleOffset(a, b, a, q);
        EXPECT_NEAR(got, c.offset, 1e-12) << c.what;
    }
}

// Fails the n-th change of the drawing.
class FailingEngine : public CCANCMURO {
public:
    FailingEngine(int failAt) : CCANCMURO(kWallRemovalErase), failAt_(failAt) {}
    int changes = 0;

protected:
    bool eraseEntity(const ads_name e) override { return ++changes != failAt_ && CCANCMURO::eraseEntity(e); }
    bool makeEntity(const resbuf* l, ads_name made) override
    {
        return ++changes != failAt_ && CCANCMURO::makeEntity(l, made);
    }

private:
    int failAt_;
};

TEST_F(WallRemoval, AFailedEditAtAnyPointLeavesTheDrawingAsItWas)
{
    struct Case {
        const char* name;
        std::vector<std::pair<P, P>> faces; // the first is picked
        P pick;
        int changes; // erases and new entities of a run that does not fail
    } cases[] = {
        // Two faces erased; the wall's two pieces merged: one erased, one made again.
        {"T",
         {{{400, 30, 0}, {400, 300, 0}},
          {{410, 30, 0}, {410, 300, 0}},
          {{0, 30, 0}, {400, 30, 0}},
          {{410, 30, 0}, {1000, 30, 0}},
          {{0, 0, 0}, {1000, 0, 0}}},
         {400, 150, 0},
         5},
        // The inner face erased, the outer one trimmed, the two neighbours closed on their
        // crossing.
        {"L",
         {{{1000, 0, 0}, {1000, 800, 0}},
          {{1030, -30, 0}, {1030, 800, 0}},
          {{0, 0, 0}, {1000, 0, 0}},
          {{0, -30, 0}, {1030, -30, 0}}},
         {1000, 400, 0},
         7},
        // The inner face erased, the outer one split, each side closed on its crossing.
        {"split",
         {{{-30, -30, 0}, {1030, -30, 0}},
          {{0, 0, 0}, {495, 0, 0}},
          {{0, 395, 0}, {0, 0, 0}},
          {{-30, 830, 0}, {-30, -30, 0}},
          {{495, 0, 0}, {495, 395, 0}},
          {{1030, -30, 0}, {1030, 830, 0}}},
         {200, -30, 0},
         12},
    };
    for (const Case& c : cases) {
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
        ads_name picked{0, 0};
        for (const auto& [a, b] : c.faces) {
            ads_name e;
            ASSERT_TRUE(line(a, b, e));
            if (!picked[0] && !picked[1]) picked[0] = e[0], picked[1] = e[1];
        }
        const std::vector<std::string> before = drawingState();
        FailingEngine counting(0);
        counting.buildGraph(0.0);
        ASSERT_TRUE(counting.removeWall(picked, c.pick)) << c.name;
        EXPECT_EQ(counting.changes, c.changes) << c.name;
        EXPECT_NE(drawingState(), before) << c.name;
        counting.rollback();
        EXPECT_EQ(drawingState(), before) << c.name;
        for (int k = 1; k <= c.changes; ++k) {
            session->clearOutput();
            FailingEngine e(k);
            e.buildGraph(0.0);
            EXPECT_FALSE(e.removeWall(picked, c.pick)) << c.name << " " << k;
            EXPECT_TRUE(e.failed());
            EXPECT_EQ(drawingState(), before) << c.name << ": failing at change " << k;
            EXPECT_NE(session->output().find(kMsgWallNotRemoved + 1), std::string::npos) << session->output();
        }
    }
}

// Records what the 3-D model is asked to do.
struct RecordingFaces : Facade3dService {
    std::vector<const Facciata*> erased;
    std::vector<std::tuple<int64_t, int64_t, bool>> regenerated; // name, still in the drawing
    double level = -1;
    void eraseFacadeFaces(const Facciata& f, double floorLevel) override
    {
        erased.push_back(&f);
        level = floorLevel;
    }
    void regenerateFacadeFacesAfterEdit(const ads_name face, double) override
    {
        resbuf* l = gcdbEntGet(face);
        regenerated.emplace_back(face[0], face[1], l != nullptr);
        odutRelRb(l);
    }
};

TEST_F(WallRemoval, TouchedFacadesAndFacesGoToTheThreeDModel)
{
    drawT();
    RecordingFaces rec;
    {
        ScopedService<Facade3dService> model3d(&rec);
        CCANCMURO e(kWallRemovalErase);
        e.buildGraph(0.0);
        ASSERT_TRUE(e.removeWall(stem, pick));
        e.regenerate3d();
    }
    // The partition's two faces and the wall's two pieces, each its own facade.
    ASSERT_EQ(rec.erased.size(), 4u);
    for (size_t i = 0; i < rec.erased.size(); ++i)
        for (size_t k = i + 1; k < rec.erased.size(); ++k) EXPECT_NE(rec.erased[i], rec.erased[k]);
    EXPECT_EQ(rec.level, 0.0);
    ASSERT_EQ(rec.regenerated.size(), 4u);
    int live = 0;
    for (const auto& [n0, n1, alive] : rec.regenerated) {
        if (!alive) continue;
        ++live;
        ads_name n{n0, n1};
        EntityData d = read(n);
        EXPECT_DOUBLE_EQ(d.p10[0] + d.p11[0], 1000.0); // the merged face, 0..1000
        EXPECT_DOUBLE_EQ(std::fabs(d.p10[0] - d.p11[0]), 1000.0);
    }
    EXPECT_EQ(live, 1);
}

TEST_F(WallRemoval, DemolitionMarksOpeningsAndNarrowsTheDemolishedStretch)
{
    // A long outer face over a shorter inner one, a door across the wall.
    ads_name outer, inner, door;
    ASSERT_TRUE(line({-30, -30, 0}, {1030, -30, 0}, outer));
    ASSERT_TRUE(line({0, 0, 0}, {495, 0, 0}, inner));
    ASSERT_TRUE(opening(straightOpening(100, 200, -30, 0), door));
    RecordingFaces rec;
    ScopedService<Facade3dService> model3d(&rec);
    CCANCMURO e(kWallRemovalDemolish);
    e.buildGraph(0.0);
    const double at[3] = {300, -30, 0};
    ASSERT_TRUE(e.removeWall(outer, at));
    e.regenerate3d();

    // The door stays, marked as demolished; the faces carry no mark.
    EXPECT_TRUE(isMarkedDemolished(door));
    EXPECT_FALSE(isMarkedDemolished(outer));
    EXPECT_FALSE(read(door).erased);
    EXPECT_TRUE(read(inner).erased);
    EXPECT_EQ(e.pickedLayer, "EDFX2DMURI$0");
    EXPECT_EQ(e.oppositeLayer, "EDFX2DMURI$0");
    // The picked side was split at the stretch; the opposite side went whole.
    EXPECT_PT(e.demolishedPicked[0], 0, -30);
    EXPECT_PT(e.demolishedPicked[1], 495, -30);
    EXPECT_PT(e.demolishedOpposite[0], 0, 0);
    EXPECT_PT(e.demolishedOpposite[1], 495, 0);
    EXPECT_EQ(e.touchedFacades, nullptr);
    EXPECT_EQ(e.touchedFaces, nullptr);
    EXPECT_TRUE(rec.erased.empty());
    EXPECT_TRUE(rec.regenerated.empty());
}

} // namespace
