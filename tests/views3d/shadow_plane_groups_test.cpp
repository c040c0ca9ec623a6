// Plane groups of the shadow stage: coplanar faces of one layer merged into outlines, where an
// invisible shared edge joins two faces, a drawn one keeps them apart, and a triangle crossing
// one already in the group joins none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geom.h"
#include "views3d/shadows/shadow_planes.h"

namespace {

using sections::ScanFace;

struct P {
    double x, y;
};

// A face of the view plane z = 10 (normal towards the observer), every edge drawn unless listed.
ScanFace face(std::vector<P> corners, std::vector<int> invisible = {})
{
    ScanFace f;
    f.layer = "3DMURI";
    f.triangle = corners.size() == 3;
    for (size_t i = 0; i < corners.size(); ++i) {
        f.corners[i] = OdGePoint3d(corners[i].x, corners[i].y, 10);
        f.codes[i] = 1;
    }
    for (int k : invisible) f.codes[k] = 0;
    f.a = 0, f.b = 0, f.c = -1, f.d = 10;
    return f;
}

double ringArea(const sections::ShadowRing& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto &p = r[i], &q = r[(i + 1) % r.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) / 2;
}

} // namespace

TEST(ShadowPlaneGroups, SharedEdgesAndCrossingTriangles)
{
    setGeometricTolerance(1.0);
    struct Case {
        const char* name;
        std::vector<ScanFace> faces;
        std::vector<double> outlineAreas; // of the one group, sorted
    };
    const std::vector<Case> cases = {
        {"two triangles sharing an invisible diagonal make one square",
         {face({{0, 0}, {100, 0}, {100, 100}}, {2}), face({{0, 0}, {100, 100}, {0, 100}}, {0})},
         {10000}},
        {"a drawn diagonal keeps them two",
         {face({{0, 0}, {100, 0}, {100, 100}}), face({{0, 0}, {100, 100}, {0, 100}})},
         {5000, 5000}},
        {"a triangle crossing an earlier one joins no group",
         {face({{0, 0}, {100, 0}, {0, 100}}), face({{50, -20}, {120, 60}, {40, 60}})},
         {5000}},
        {"a corner on another's edge is no crossing",
         {face({{0, 0}, {100, 0}, {0, 100}}), face({{50, 50}, {100, 50}, {100, 100}})},
         {1250, 5000}},
        {"four-corner faces are not compared",
         {face({{0, 0}, {100, 0}, {0, 100}}), face({{50, -20}, {120, -20}, {120, 60}, {50, 60}})},
         {5000, 5600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScanFace> faces = c.faces;
        const auto groups = sections::buildShadowPlaneGroups(faces, {});
        ASSERT_EQ(groups.size(), 1u);
        std::vector<double> areas;
        for (const auto& o : groups[0].outlines) {
            double a = ringArea(o.outer);
            for (const auto& h : o.holes) a -= ringArea(h);
            areas.push_back(a);
        }
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.outlineAreas.size());
        for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.outlineAreas[i], 1e-6);
        // Faces of one plane hide none of each other: the face list keeps them all.
        EXPECT_EQ(faces.size(), c.faces.size());
    }
}

TEST(ShadowPlaneGroups, ATriangleCrossingALongStripOfTrianglesIsLeftOutOfItsOutline)
{
    setGeometricTolerance(1.0);
    // A strip 1000 x 1 of 2000 triangles joined by invisible edges, then a triangle standing up
    // through the strip's middle: it crosses the diagonal of one square far from its ends.
    std::vector<ScanFace> faces;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        const double x = i;
        faces.push_back(face({{x, 0}, {x + 1, 0}, {x + 1, 1}}, i + 1 < n ? std::vector<int>{1, 2} : std::vector<int>{2}));
        faces.push_back(face({{x, 0}, {x + 1, 1}, {x, 1}}, i > 0 ? std::vector<int>{0, 2} : std::vector<int>{0}));
    }
    faces.push_back(face({{500.6, 0.2}, {501.5, 3}, {499.5, 3}}));
    const auto groups = sections::buildShadowPlaneGroups(faces, {});
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].outlines.size(), 1u);
    EXPECT_NEAR(ringArea(groups[0].outlines[0].outer), n, 1e-9 * n);
    EXPECT_TRUE(groups[0].outlines[0].holes.empty());
}
