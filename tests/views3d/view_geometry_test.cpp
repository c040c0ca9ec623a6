// The view engine's small geometry on plan segments, and the faces of a block reference as the
// engine and the IFC export read them (a block of 3DFACEs, one nested block, inserted moved,
// turned and scaled).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "views3d/sections/view_geometry.h"

using namespace sections;

namespace {

// Before and Beyond follow the direction from a to b, not the axis: -0.5 is Before on the segment
// from 0 to 10 and Beyond on the one from 10 to 0. The ends count as Inside, widened by t, so with
// t = 0.1 the point at 10.05 is still Inside and the one at 10.5 is not.
TEST(ViewGeometry, PointsAgainstASegment)
{
    const double t = 0.1, e = 1e-6;
    struct Case {
        OdGePoint3d a, b, p;
        // When set, a point on the line but outside the segment is reported as Collinear, with no
        // word on which side it lies, as for 15 and -15 below.
        bool collinearOnly;
        PointOnSegment expected;
    };
    const OdGePoint3d o(0, 0, 0), x10(10, 0, 0), y10(0, 10, 0);
    const std::vector<Case> cases = {
        {o, x10, o, false, PointOnSegment::Inside},           // the start itself
        {o, x10, {10, 0, 0}, false, PointOnSegment::Inside},  // the end itself
        {o, x10, {10.05, 0, 0}, false, PointOnSegment::Inside}, // past the end within t
        {o, x10, {10.5, 0, 0}, false, PointOnSegment::Beyond},
        {o, x10, {-0.5, 0, 0}, false, PointOnSegment::Before},
        {x10, o, {-0.5, 0, 0}, false, PointOnSegment::Beyond}, // reversed segment
        {x10, o, {10.5, 0, 0}, false, PointOnSegment::Before},
        {o, y10, {0, 11, 0}, false, PointOnSegment::Beyond},
        {o, y10, {0, -1, 0}, false, PointOnSegment::Before},
        {o, x10, {5, 1, 0}, false, PointOnSegment::NotCollinear},
        {o, x10, {15, 0, 3}, true, PointOnSegment::Collinear}, // depth is not looked at
        {o, x10, {-15, 0, 0}, true, PointOnSegment::Collinear},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(classifyPointOnSegment2d(c.a, c.b, c.p, c.collinearOnly, t, e), c.expected) << "case " << i;
    }
}

// Collinearity needs two things: both ends of the second segment within t of the first one's line,
// and nearly the same direction. An offset of 0.005 passes with t = 0.01 and 0.02 fails. A turn of
// 0.009 over 10 passes, while 0.005 over a length of 0.1 is a slope of 0.05 and fails although
// both ends are close.
TEST(ViewGeometry, CollinearSegmentsAndTheirOverlap)
{
    const double t = 0.01;
    struct Case {
        const char* name;
        OdGePoint3d a, b, c, d;
        bool collinear, overlap;
        // The order matters: the expected ends run in the order a, b, c, d of the points that
        // bound the common part. In the first row b = 10 comes before c = 6. Segments that only
        // touch in one point do not overlap.
        OdGePoint3d from, to; // the common part when they overlap
    };
    const std::vector<Case> cases = {
        {"overlapping", {0, 0, 0}, {10, 0, 0}, {6, 0, 0}, {15, 0, 0}, true, true, {10, 0, 0}, {6, 0, 0}},
        {"reversed and inside", {0, 0, 0}, {10, 0, 0}, {8, 0, 0}, {2, 0, 0}, true, true, {8, 0, 0}, {2, 0, 0}},
        {"end to end", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}, true, false, {}, {}},
        {"apart on one line", {0, 0, 0}, {10, 0, 0}, {12, 0, 0}, {20, 0, 0}, true, false, {}, {}},
        {"within the tolerance aside", {0, 0, 0}, {10, 0, 0}, {2, 0.005, 0}, {8, 0.005, 5}, true, true, {}, {}},
        {"parallel further aside", {0, 0, 0}, {10, 0, 0}, {2, 0.02, 0}, {8, 0.02, 0}, false, false, {}, {}},
        {"turned within the tolerance", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0.009, 0}, true, true, {}, {}},
        // Both ends within t of the line, but the direction turned too far.
        {"short and turned", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5.1, 0.005, 0}, false, false, {}, {}},
        {"diagonal", {0, 0, 0}, {10, 10, 0}, {-5, -5, 0}, {3, 3, 0}, true, true, {0, 0, 0}, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(areSegmentsCollinear2d(c.a, c.b, c.c, c.d, t), c.collinear);
        // The overlap is asked only of segments already found collinear, so the overlap flag of
        // the other rows is never read.
        if (!c.collinear) continue;
        OdGePoint3d common[2];
        EXPECT_EQ(getSegmentOverlap(c.a, c.b, c.c, c.d, common), c.overlap);
        // Rows that leave from and to at their defaults have zero distance between them; for these
        // only the yes or no of the overlap is tested, not its ends.
        if (c.overlap && c.from.distanceTo(c.to) > 0) {
            EXPECT_TRUE(common[0].isEqualTo(c.from)) << common[0].x << "," << common[0].y;
            EXPECT_TRUE(common[1].isEqualTo(c.to)) << common[1].x << "," << common[1].y;
        }
    }
    // The first segment runs along z only, so in plan it is a point without a direction and cannot
    // be collinear with anything, even a segment starting at that point.
    EXPECT_FALSE(areSegmentsCollinear2d({1, 1, 0}, {1, 1, 5}, {1, 1, 0}, {2, 1, 0}, t)); // no plan length
}

TEST(ViewGeometry, DepthAlongASegment)
{
    // The plan length is 50 (30, 40, 50) and z also rises by 50, so each unit of plan distance
    // adds one to z: the point 15,20 lies at distance 25 and gives 10 + 25 = 35.
    const OdGePoint3d a(0, 0, 10), b(30, 40, 60);
    EXPECT_DOUBLE_EQ(interpolateZAlongSegment2d(a, b, 0, 0), 10);
    EXPECT_DOUBLE_EQ(interpolateZAlongSegment2d(a, b, 15, 20), 35);
    EXPECT_DOUBLE_EQ(interpolateZAlongSegment2d(a, b, 30, 40), 60);
    EXPECT_DOUBLE_EQ(interpolateZAlongSegment2d(a, b, 60, 80), 110); // by distance, beyond the end
    // With both ends on one plan point there is no length to divide by; the z of the first end is
    // returned, not the 99 of the second.
    EXPECT_DOUBLE_EQ(interpolateZAlongSegment2d(a, {0, 0, 99}, 5, 5), 10); // no plan length
}

class InsertFaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
    }
    void TearDown() override { session.reset(); }

    // Defines a block by making BLOCK, its entities and ENDBLK in that order; the definition is
    // complete only with ENDBLK. Takes over the lists in entities, each freed once its entity is
    // made. A failed ASSERT leaves only this helper, not the test calling it.
    static void block(const char* name, const std::vector<resbuf*>& entities)
    {
        const double base[3] = {0, 0, 0};
        OdRbList head(odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 8, "0", 10, base, RTNONE));
        ASSERT_EQ(gcdbEntMake(head.get()), RTNORM);
        for (resbuf* e : entities) {
            OdRbList l(e);
            ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
        }
        OdRbList end(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
        ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
    }
    // Bit k of invisible hides the edge that starts at corner k, counted from 0: 15 hides all
    // four, 2 only the second. The caller owns the returned list.
    static resbuf* face(std::array<OdGePoint3d, 4> c, int invisible)
    {
        return odutBuildList(RTDXF0, "3DFACE", 8, "0", 10, &c[0].x, 11, &c[1].x, 12, &c[2].x, 13, &c[3].x, 70,
                             invisible, RTNONE);
    }
    // The rotation is in radians and the one scale serves all three axes. The caller owns the
    // returned list.
    static resbuf* insert(const char* name, const OdGePoint3d& at, double scale, double rotation)
    {
        return odutBuildList(RTDXF0, "INSERT", 2, name, 8, "0", 10, &at.x, 41, scale, 42, scale, 43, scale, 50,
                             rotation, RTNONE);
    }
    std::unique_ptr<gch::ScriptedSession> session;
};

TEST_F(InsertFaces, DrawnFacesOrEveryFaceWithTheNestedBlocks)
{
    // Made before FACCE, whose definition refers to it by name.
    block("INNER", {face({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 15)});
    block("FACCE", {
                       face({{{0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {0, 0, 5}}}, 0),  // all edges drawn
                       face({{{0, 0, 0}, {0, 10, 0}, {0, 10, 5}, {0, 0, 5}}}, 15), // none drawn
                       face({{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0}}}, 2), // triangle, edge 1 hidden
                       insert("INNER", {20, 0, 0}, 3, 0),
                   });
    OdRbList ref(insert("FACCE", {100, 50, 40}, 2, gPi / 2));
    ads_name e;
    ASSERT_EQ(gcdbEntMakeX(ref.get(), e), RTNORM);
    // The block turned a quarter left and doubled, at 100,50,40; read less z0 = 40.
    auto world = [](double x, double y, double z) { return OdGePoint3d(100 - 2 * y, 50 + 2 * x, 2 * z); };

    // Of the four entities in FACCE the face with no drawn edge and the nested block drop out,
    // which leaves the triangle and the fully drawn face. With z0 = 40 the insertion height
    // cancels: the corner 10,0,5 comes back at z = 40 + 2 * 5 - 40 = 10.
    const std::vector<InsertFace> drawn = collectInsertFaces(e, 40, InsertFaceMode::DrawnOnly);
    ASSERT_EQ(drawn.size(), 2u);
    // Last of the block first: the triangle with three vertices, its hidden edge on the second.
    ASSERT_EQ(drawn[0].size(), 3u);
    // The fourth corner in the block repeats the third, so it must not appear as a vertex of its
    // own.
    const std::vector<OdGePoint3d> tri = {world(0, 0, 0), world(10, 0, 0), world(0, 10, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(drawn[0][i].point.isEqualTo(tri[i], OdGeTol(1e-9))) << i;
        EXPECT_EQ(drawn[0][i].visible, i != 1) << i;
    }
    ASSERT_EQ(drawn[1].size(), 4u);
    EXPECT_TRUE(drawn[1][2].point.isEqualTo(world(10, 0, 5), OdGeTol(1e-9)));
    for (const InsertFaceVertex& v : drawn[1]) EXPECT_TRUE(v.visible);

    // The order is again last entity first: the nested face, the triangle, the hidden face, the
    // drawn face. Here z0 is 0, so heights keep the 40 of the insertion point.
    const std::vector<InsertFace> all = collectInsertFaces(e, 0, InsertFaceMode::WithNested);
    ASSERT_EQ(all.size(), 4u);
    // The nested face through both transformations, the hidden face as well.
    ASSERT_EQ(all[0].size(), 4u);
    // The corner 1,1,0 of INNER, tripled and moved by 20, is 23,3,0 in FACCE; doubled and turned
    // it becomes -6,46, then the insertion point is added.
    EXPECT_TRUE(all[0][2].point.isEqualTo(OdGePoint3d(100 - 6, 50 + 46, 40), OdGeTol(1e-9)));
    for (const InsertFaceVertex& v : all[0]) EXPECT_FALSE(v.visible);
    EXPECT_EQ(all[2].size(), 4u);
    for (const InsertFaceVertex& v : all[2]) EXPECT_FALSE(v.visible);
    EXPECT_TRUE(all[2][1].point.isEqualTo(OdGePoint3d(world(0, 10, 0).x, world(0, 10, 0).y, 40), OdGeTol(1e-9)));

    // Not a block reference.
    const OdGePoint3d a(0, 0, 0), b(5, 5, 0);
    OdRbList line(odutBuildList(RTDXF0, "LINE", 8, "0", 10, &a.x, 11, &b.x, RTNONE));
    ads_name l;
    ASSERT_EQ(gcdbEntMakeX(line.get(), l), RTNORM);
    EXPECT_TRUE(collectInsertFaces(l, 0, InsertFaceMode::WithNested).empty());
}

} // namespace
