// The top of a wall face under the roofs: clipped at the upper edge where a roof rises above
// it, following the roof piece by piece below it, lifted off the foot where a roof meets it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/geom.h"
#include "drafting/wall_face_hatch.h"

namespace {

using Pts = std::vector<std::array<double, 3>>;

// z = gx x + z0 over the plan rectangle x0..x1 x -50..50 (x0 == x1: unbounded).
FaldaPlane* plane(double gx, double z0, double x0, double x1, FaldaPlane* next = nullptr)
{
    auto* p = new FaldaPlane;
    p->a = gx, p->b = 0.0, p->c = -1.0, p->d = z0;
    if (x0 != x1)
        for (const auto& q : std::vector<std::array<double, 2>>{{x0, -50}, {x1, -50}, {x1, 50}, {x0, 50}})
            appendVertex(&p->outline, q[0], q[1], 0.0, 1, nullptr, 0);
    p->next = next;
    return p;
}

Pts points(VertexNode* list)
{
    Pts v;
    for (const VertexNode* p = list; p; p = p->next) v.push_back({p->x, p->y, p->z});
    freeVertexList(list);
    return v;
}

void expectPoints(const Pts& got, const Pts& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-9) << "vertex " << i << " coordinate " << k;
}

struct TopTest : ::testing::Test {
    void SetUp() override { setGeometricTolerance(kDefaultUnitFactor); }
};

} // namespace

TEST_F(TopTest, TheTopFollowsTheRoofsAndNeverRisesAboveTheUpperEdge)
{
    struct Row {
        const char* name;
        FaldaPlane* planes;
        double bottom;
        Pts top; // after the bottom edge (0,0,bottom) (400,0,bottom)
    };
    const double lift = 3 * gTolerance;
    Row rows[] = {
        // z = 100 + x/2 passes 270 at x = 340: cut there, nothing above.
        {"rising past the edge", plane(0.5, 100, 0, 0), 80, {{400, 0, 270}, {340, 0, 270}, {0, 0, 100}}},
        // Over 100..300 only, flat at 200; the upper edge elsewhere.
        {"a roof over the middle",
         plane(0, 200, 100, 300),
         80,
         {{400, 0, 270}, {300, 0, 270}, {300, 0, 200}, {100, 0, 200}, {100, 0, 270}, {0, 0, 270}}},
        // A roof at the foot itself: lifted off it, never a face of no height.
        {"a roof at the foot", plane(0, 0, 0, 0), 0, {{400, 0, lift}, {0, 0, lift}}},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        VertexNode* ring = nullptr;
        appendVertex(&ring, 0, 0, row.bottom, 0, nullptr, 0);
        appendVertex(&ring, 400, 0, row.bottom, 0, nullptr, 0);
        ring = buildWallFaceTopUnderRoofs({0, 0, 0}, {400, 0, 0}, 270, row.planes, ring);
        Pts want{{0, 0, row.bottom}, {400, 0, row.bottom}};
        want.insert(want.end(), row.top.begin(), row.top.end());
        expectPoints(points(ring), want);
        freeFaldaPlaneList(row.planes);
    }
}

TEST_F(TopTest, TheRoofLineOfAChordStopsAtTheUpperEdgeAndAShortChordHasNone)
{
    FaldaPlane* planes = plane(0.5, 100, 0, 0);
    expectPoints(points(roofProfileAlongChord({0, 0, 55}, {400, 0, 55}, 270, planes)),
                 {{0, 0, 100}, {400, 0, 270}});
    EXPECT_EQ(roofProfileAlongChord({10, 10, 0}, {10, 10, 0}, 270, planes), nullptr);
    freeFaldaPlaneList(planes);
}
