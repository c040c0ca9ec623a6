// The cut of a covering element's plane by a horizontal plane, on planes made here, and TLFUN /
// LTETTI drawing those cuts from a covering source standing in for the roofs subsystem.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/service_registry.h"
#include "projectdata/setup_access.h"
#include "tests/walls/walls_fixture.h"
#include "walls/facade/functional_lines.h"
#include "walls/services/covering_planes_service.h"

namespace {

using P = GeomPoint;

// The element on the plane z = z0 + 0.5 y through the outline's plan points.
FaldaPlane* sloped(const std::vector<std::pair<double, double>>& plan, double z0)
{
    // The coefficients follow a*x + b*y + c*z + d = 0, so 0.5*y - z + z0 = 0 gives z = z0 + 0.5*y.
    // Each vertex takes its z from the same formula, which keeps the outline on the plane; change
    // both together.
    auto* f = new FaldaPlane();
    f->a = 0.0;
    f->b = 0.5;
    f->c = -1.0;
    f->d = z0;
    for (auto [x, y] : plan) appendVertex(&f->outline, x, y, z0 + 0.5 * y, 0, nullptr, 0);
    return f;
}

// The order of start and end matters, since the test compares them one to one. Both are ignored
// when cut is false.
struct CutCase {
    const char* what;
    std::vector<std::pair<double, double>> outline;
    double height;
    bool cut;
    P start, end;
};

TEST(CutPlaneWithElement, ChordsOfConvexConcaveAndMissedOutlines)
{
    // Every outline is laid on z = 300 + 0.5*y, so a cut at 350 runs along y = 100. At 500 it
    // would need y = 400, past the outlines' 200; at 400 it meets just the edge y = 200, which
    // still counts as a cut.
    const std::vector<CutCase> cases = {
        {"convex quadrilateral", {{0, 0}, {400, 0}, {400, 200}, {0, 200}}, 350, true, {400, 100, 350}, {0, 100, 350}},
        {"through two vertices, each met twice",
         {{200, 0}, {400, 100}, {200, 200}, {0, 100}},
         350,
         true,
         {400, 100, 350},
         {0, 100, 350}},
        {"concave, four crossings: the outermost two",
         {{0, 0}, {300, 0}, {300, 200}, {200, 200}, {200, 50}, {100, 50}, {100, 200}, {0, 200}},
         350,
         true,
         {300, 100, 350},
         {0, 100, 350}},
        {"entirely below the cut", {{0, 0}, {400, 0}, {400, 200}, {0, 200}}, 500, false, {}, {}},
        {"only touched at its top edge",
         {{0, 0}, {400, 0}, {400, 200}, {0, 200}},
         400,
         true,
         {400, 200, 400},
         {0, 200, 400}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        FaldaPlane* f = sloped(c.outline, 300);
        double a[3], b[3];
        ASSERT_EQ(cutPlaneWithElement(c.height, *f, a, b), c.cut);
        if (c.cut) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[k], c.start[k], 1e-9);
                EXPECT_NEAR(b[k], c.end[k], 1e-9);
            }
        }
        freeFaldaPlaneList(f);
    }
    // A horizontal element has no chord.
    FaldaPlane flat;
    // This plane is z = 300, the very height asked for below: even a cut lying in the element's
    // own plane gives no chord.
    flat.c = 1.0;
    flat.d = -300.0;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}})
        appendVertex(&flat.outline, x, y, 300, 0, nullptr, 0);
    double a[3], b[3];
    EXPECT_FALSE(cutPlaneWithElement(300, flat, a, b));
    // The element is a local object, so only its vertex list is released here.
    flat.outline = freeVertexList(flat.outline);
}

// Two elements: one the cut crosses, one below it; what was asked is kept.
class TwoElements : public CoveringPlanesService {
public:
    // Each call builds a new list and keeps no pointer to it. The first element rises from z = 100
    // to 200, the second from 0 to 10, so heights of 140 and 150 cross only the first.
    FaldaPlane* collectCoveringPlanesAbove(double height, bool flatten, bool bit8, bool bit4, bool heightTest) override
    {
        asked.push_back({height, flatten, bit8, bit4, heightTest});
        FaldaPlane* f = sloped({{0, 0}, {400, 0}, {400, 200}, {0, 200}}, 100);
        f->next = sloped({{1000, 0}, {1400, 0}, {1400, 20}, {1000, 20}}, 0);
        return f;
    }
    // The fields stand in the order of the call's parameters, because the record is filled by
    // position.
    struct Ask {
        double height;
        bool flatten, bit8, bit4, heightTest;
    };
    std::vector<Ask> asked;
};

class CoveringCuts : public WallsDrawing {
protected:
    void TearDown() override
    {
        // Runs even when a failed ASSERT has left the test body early.
        roofs.reset();
        WallsDrawing::TearDown();
    }
    // Empty at first, so the test can run a command with no covering source before it puts one in
    // place.
    std::optional<ScopedService<CoveringPlanesService>> roofs;
};

TEST_F(CoveringCuts, TlfunAtTheFloorLevelLtettiAtTheCutHeightNoneWithoutElements)
{
    session->feed({""});
    cmdTLFUN();
    EXPECT_NE(session->output().find("Nel disegno non ci sono elementi di copertura validi"), std::string::npos);
    EXPECT_TRUE(ofType("LINE").empty());

    TwoElements source;
    roofs.emplace(&source);
    session->feed({""}); // the default height, 140
    cmdTLFUN();
    session->feed({"150"});
    cmdLTETTI();
    ASSERT_EQ(source.asked.size(), 2u);
    EXPECT_DOUBLE_EQ(source.asked[0].height, 140.0);
    EXPECT_DOUBLE_EQ(source.asked[1].height, 150.0);
    // Both commands ask with the same flags and differ only in height.
    for (const auto& a : source.asked) EXPECT_TRUE(!a.flatten && !a.bit8 && a.bit4 && a.heightTest);
    // The height typed for LTETTI stays in setup item 189.
    double stored = 0;
    ASSERT_TRUE(getSetupReal(189, stored));
    EXPECT_DOUBLE_EQ(stored, 150.0);

    const std::vector<EntityData> lines = ofType("LINE");
    // One line per command, in the order they ran: the low element adds none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].layer, "EDFX2DLFUN$0");
    // 140 = 100 + 0.5*y gives y = 80. The chord is found at 140 but drawn at z = 0.
    EXPECT_PT(lines[0].p10, 400, 80);
    EXPECT_PT(lines[0].p11, 0, 80);
    EXPECT_DOUBLE_EQ(lines[0].p10[2], 0.0);
    EXPECT_DOUBLE_EQ(lines[0].p11[2], 0.0);
    EXPECT_EQ(lines[1].layer, "LCOSTRUZIONE");
    // 150 = 100 + 0.5*y gives y = 100, and this line keeps the cut height as its z.
    EXPECT_PT(lines[1].p10, 400, 100);
    EXPECT_PT(lines[1].p11, 0, 100);
    EXPECT_DOUBLE_EQ(lines[1].p10[2], 150.0);
}

} // namespace
