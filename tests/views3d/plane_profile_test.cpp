// The plane over a stretch of wall and the top profile of a segment under a list of planes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "walls/facade/plane_profile.h"

using namespace walls3d;

namespace {

// z = gx x + gy y + z0 over the plan rectangle (none: unbounded).
FaldaPlane* plane(double gx, double gy, double z0, std::vector<std::array<double, 2>> outline, FaldaPlane* next)
{
    auto* p = new FaldaPlane;
    p->a = gx, p->b = gy, p->c = -1.0, p->d = z0;
    for (const auto& q : outline) appendVertex(&p->outline, q[0], q[1], 0.0, 1, nullptr, 0);
    p->next = next;
    return p;
}

std::vector<std::array<double, 3>> points(VertexNode* list)
{
    std::vector<std::array<double, 3>> v;
    for (const VertexNode* p = list; p; p = p->next) v.push_back({p->x, p->y, p->z});
    freeVertexList(list);
    return v;
}

struct PlaneTest : ::testing::Test {
    void SetUp() override { setGeometricTolerance(kDefaultUnitFactor); }
};

} // namespace

TEST_F(PlaneTest, LowestPlaneAtTheMidpoint)
{
    const double a[3] = {100, 100, 0}, b[3] = {300, 100, 0}, far1[3] = {900, 900, 0}, far2[3] = {950, 900, 0};
    EXPECT_EQ(findLowestFaldaPlaneAtMidpoint(a, b, nullptr), nullptr);
    // Two overlapping roofs over the midpoint: the lower one; none over a far stretch.
    FaldaPlane* high = plane(0, 0, 500, {{0, 0}, {400, 0}, {400, 400}, {0, 400}}, nullptr);
    FaldaPlane* list = plane(0, 0.5, 300, {{0, 0}, {400, 0}, {400, 400}, {0, 400}}, high);
    EXPECT_EQ(findLowestFaldaPlaneAtMidpoint(a, b, list), list);
    list->d = 600;
    EXPECT_EQ(findLowestFaldaPlaneAtMidpoint(a, b, list), high);
    EXPECT_EQ(findLowestFaldaPlaneAtMidpoint(far1, far2, list), nullptr);
    freeFaldaPlaneList(list);
    // A first record without outline is used everywhere.
    FaldaPlane* open = plane(0, 0, 700, {}, nullptr);
    EXPECT_EQ(findLowestFaldaPlaneAtMidpoint(far1, far2, open), open);
    freeFaldaPlaneList(open);
}

TEST_F(PlaneTest, ProfileTable)
{
    const double s[3] = {0, 0, 0}, e[3] = {1000, 0, 0};
    const double lift = 3.0 * gTolerance;
    struct Case {
        const char* name;
        FaldaPlane* planes;
        std::vector<std::array<double, 3>> want;
    };
    const std::vector<Case> cases = {
        {"no plane: the constant height", nullptr, {{0, 0, 300}, {1000, 0, 300}}},
        {"unbounded plane", plane(0.1, 0, 400, {}, nullptr), {{0, 0, 400}, {1000, 0, 500}}},
        // Over the first half only: a step down to the storey height where the roof ends.
        {"roof over half the wall",
         plane(0.1, 0, 400, {{-10, -10}, {500, -10}, {500, 10}, {-10, 10}}, nullptr),
         {{0, 0, 400}, {500, 0, 450}, {500, 0, 300}, {1000, 0, 300}}},
        // A hip's two pitches meeting over the wall: one shared vertex at the ridge.
        {"two pitches",
         plane(0.2, 0, 300, {{-10, -10}, {500, -10}, {500, 10}, {-10, 10}},
               plane(-0.2, 0, 500, {{500, -10}, {1010, -10}, {1010, 10}, {500, 10}}, nullptr)),
         {{0, 0, 300}, {500, 0, 400}, {1000, 0, 300}}},
        {"plane at the wall's base is lifted", plane(0, 0, 0, {}, nullptr), {{0, 0, lift}, {1000, 0, lift}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = points(buildLimitProfileAlongSegment(s, e, c.planes, 300.0, false));
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], c.want[i][k], 1e-9) << i;
        freeFaldaPlaneList(c.planes);
    }
}
