// Wall face outlines as the export builds them from wall-model faces given directly: the lines'
// heights, steps where two lines differ, the taper measured from the floor wherever the wall
// stands, both faces of a tapered wall leaning each away from the other.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/geom.h"
#include "interchange/ifc/ifc_export.h"

namespace {

// A face from start to end of LINEs with (end x, bottom, top) along the x axis at y.
struct FaceLines {
    double y;
    std::vector<std::array<double, 3>> lines;
    double lean = 0.0;
};

struct OwnedFace {
    WallModelFace face;
    ~OwnedFace()
    {
        for (FacciataSegment* s = face.segments; s;) {
            FacciataSegment* n = s->next;
            delete s;
            s = n;
        }
    }
};

void fill(OwnedFace& f, const FaceLines& given, double x0, double dx, double dy)
{
    f.face.start[0] = x0 + dx, f.face.start[1] = given.y + dy;
    FacciataSegment** tail = &f.face.segments;
    double from = x0;
    for (const auto& l : given.lines) {
        auto* s = new FacciataSegment();
        s->start[0] = from + dx, s->start[1] = given.y + dy;
        s->end[0] = l[0] + dx, s->end[1] = given.y + dy;
        s->bottom = l[1], s->top = l[2];
        *tail = s;
        tail = &s->next;
        from = l[0];
    }
    f.face.end[0] = from + dx, f.face.end[1] = given.y + dy;
    f.face.lean = given.lean;
}

class WallOutline : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
};

TEST_F(WallOutline, LowerEdgeBackThenUpperEdgeWithStepsWhereLinesDiffer)
{
    OwnedFace a;
    fill(a, {0, {{400, 0, 300}, {1000, 0, 250}}}, 0, 0, 0);
    OwnedFace b;
    fill(b, {30, {{1000, 0, 300}}}, 0, 0, 0);
    StoreyCoveringPlanes none(0);
    const IfcPolygon p = buildWallFacePolygon(a.face, prepareTaperedFace(a.face, b.face), 0, 300, none);
    const IfcPolygon want{{1000, 0, 0}, {0, 0, 0}, {0, 0, 300}, {400, 0, 300}, {400, 0, 250}, {1000, 0, 250}};
    ASSERT_EQ(p.size(), want.size());
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_TRUE(p[i].isEqualTo(want[i], OdGeTol(1e-9))) << i;
    OwnedFace empty;
    fill(empty, {0, {}}, 0, 0, 0);
    EXPECT_TRUE(buildWallFacePolygon(empty.face, {}, 0, 300, none).empty());
}

TEST_F(WallOutline, TaperLeansFromTheFloorWhereverTheWallStandsBothFacesAwayFromEachOther)
{
    const double lean = std::asin(30.0 / 300.0);
    struct Case {
        double dx, dy, level;
    } cases[] = {{0, 0, 0}, {1e6, 2e6, 0}, {0, 0, 300}, {-5e5, 7e5, 600}};
    for (const Case& c : cases) {
        OwnedFace a, b;
        fill(a, {0, {{1000, c.level, c.level + 300}}, lean}, 0, c.dx, c.dy);
        fill(b, {30, {{1000, c.level, c.level + 300}}, lean}, 0, c.dx, c.dy);
        StoreyCoveringPlanes none(c.level);
        const IfcPolygon pa = buildWallFacePolygon(a.face, prepareTaperedFace(a.face, b.face), c.level, 300, none);
        const IfcPolygon pb = buildWallFacePolygon(b.face, prepareTaperedFace(b.face, a.face), c.level, 300, none);
        ASSERT_EQ(pa.size(), 4u);
        ASSERT_EQ(pb.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const double up = pa[i].z - c.level;
            // Face A at y = 0 leans to -y, face B at y = 30 to +y, by tan(lean) per unit of height.
            EXPECT_NEAR(pa[i].y - c.dy, -std::tan(lean) * up, 1e-6) << c.dx;
            EXPECT_NEAR(pb[i].y - c.dy, 30 + std::tan(lean) * up, 1e-6) << c.dx;
            EXPECT_NEAR(pa[i].x, pb[i].x, 1e-6);
        }
    }
}

} // namespace
