// Cast shadows on small scenes of boxes, a ground and a wall, each shadow checked against the
// same region computed by GEOS from the closed form of a point's shadow along the light.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "views3d/shadows/shadow_planes.h"
#include "views3d/shadows/shadow_projection.h"

namespace {

using sections::ScanFace;
using sections::ShadowGroup;
using sections::ShadowVertex;

struct W {
    double x, y, z;
};

// Plan view from above: view (x, y, -z); elevation from the south: view (x, z, y).
Matrix4x4 planView()
{
    Matrix4x4 V{};
    V.m[0][0] = 1, V.m[1][1] = 1, V.m[2][2] = -1, V.m[3][3] = 1;
    return V;
}
Matrix4x4 southElevation()
{
    Matrix4x4 V{};
    V.m[0][0] = 1, V.m[1][2] = 1, V.m[2][1] = 1, V.m[3][3] = 1;
    return V;
}

W toView(const Matrix4x4& V, const W& p)
{
    const double in[3] = {p.x, p.y, p.z};
    double o[3];
    transformPoint(&V, in, o);
    return {o[0], o[1], o[2]};
}

ScanFace face(const Matrix4x4& V, const char* layer, std::vector<W> corners)
{
    ScanFace f;
    f.layer = layer;
    f.triangle = corners.size() == 3;
    for (size_t i = 0; i < corners.size(); ++i) {
        const W v = toView(V, corners[i]);
        f.corners[i] = OdGePoint3d(v.x, v.y, v.z);
        f.codes[i] = 1;
    }
    const OdGePoint3d &a = f.corners[0], &b = f.corners[1], &c = f.corners[2];
    double n[3] = {(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y), (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
                   (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
    if (n[2] > 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2]; // towards the observer
    f.a = n[0], f.b = n[1], f.c = n[2], f.d = -(n[0] * a.x + n[1] * a.y + n[2] * a.z);
    return f;
}

// The six faces of a box.
void box(std::vector<ScanFace>& out, const Matrix4x4& V, const char* layer, W lo, W hi)
{
    const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    out.push_back(face(V, layer, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}));
    out.push_back(face(V, layer, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}));
    out.push_back(face(V, layer, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}));
    out.push_back(face(V, layer, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}));
    out.push_back(face(V, layer, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}));
    out.push_back(face(V, layer, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}));
}

class Geos {
public:
    Geos() : c_(GEOS_init_r()) {}
    ~Geos()
    {
        for (GEOSGeometry* g : owned_) GEOSGeom_destroy_r(c_, g);
        GEOS_finish_r(c_);
    }
    GEOSGeometry* keep(GEOSGeometry* g)
    {
        owned_.push_back(g);
        return g;
    }
    GEOSGeometry* polygon(const std::vector<std::array<double, 2>>& p)
    {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(c_, static_cast<unsigned>(p.size() + 1), 2);
        for (size_t i = 0; i <= p.size(); ++i) GEOSCoordSeq_setXY_r(c_, s, static_cast<unsigned>(i), p[i % p.size()][0], p[i % p.size()][1]);
        return keep(GEOSGeom_createPolygon_r(c_, GEOSGeom_createLinearRing_r(c_, s), nullptr, 0));
    }
    GEOSGeometry* rect(double x0, double y0, double x1, double y1) { return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }
    // The shadow of a set of points swept along a translation: the hull of it and its copy.
    GEOSGeometry* sweep(const std::vector<std::array<double, 2>>& p, double tx, double ty)
    {
        std::vector<std::array<double, 2>> all = p;
        for (const auto& q : p) all.push_back({q[0] + tx, q[1] + ty});
        GEOSGeometry* pts = polygonOrPoints(all);
        return keep(GEOSConvexHull_r(c_, pts));
    }
    GEOSGeometry* unite(GEOSGeometry* a, GEOSGeometry* b) { return keep(GEOSUnion_r(c_, a, b)); }
    GEOSGeometry* meet(GEOSGeometry* a, GEOSGeometry* b) { return keep(GEOSIntersection_r(c_, a, b)); }
    GEOSGeometry* hull(const std::vector<std::array<double, 2>>& p) { return keep(GEOSConvexHull_r(c_, polygonOrPoints(p))); }
    GEOSGeometry* minus(GEOSGeometry* a, GEOSGeometry* b) { return keep(GEOSDifference_r(c_, a, b)); }
    double area(const GEOSGeometry* g)
    {
        double a = 0;
        GEOSArea_r(c_, g, &a);
        return a;
    }
    // A bridged outline as a polygon: the bridges cancel, the holes stay out.
    GEOSGeometry* outline(const std::vector<ShadowVertex>& v)
    {
        std::vector<std::array<double, 2>> p;
        for (const ShadowVertex& q : v) p.push_back({q.x, q.y});
        GEOSGeometry* g = polygon(p);
        return keep(GEOSMakeValid_r(c_, g));
    }
    double symmetricDifference(GEOSGeometry* a, GEOSGeometry* b) { return area(keep(GEOSSymDifference_r(c_, a, b))); }

private:
    GEOSGeometry* polygonOrPoints(const std::vector<std::array<double, 2>>& p)
    {
        std::vector<GEOSGeometry*> pts;
        for (const auto& q : p) pts.push_back(GEOSGeom_createPointFromXY_r(c_, q[0], q[1]));
        return keep(GEOSGeom_createCollection_r(c_, GEOS_MULTIPOINT, pts.data(), static_cast<unsigned>(pts.size())));
    }
    GEOSContextHandle_t c_;
    std::vector<GEOSGeometry*> owned_;
};

std::vector<std::array<double, 2>> square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The library's overlay snaps vertices to a grid of about a millionth of the extent.
constexpr double kAreaTolerance = 1e-5;

class Shadows : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); }
    std::vector<ShadowGroup> run(std::vector<ScanFace>& faces, const Matrix4x4& V, OdGeVector3d light)
    {
        const auto groups = sections::buildShadowPlaneGroups(faces, {});
        sections::ShadowResult r = sections::computeShadows(groups, V, light);
        EXPECT_FALSE(r.cancelled);
        return std::move(r.groups);
    }
    // Every shadow polygon of the groups as one geometry in view plan coordinates.
    GEOSGeometry* all(Geos& g, const std::vector<ShadowGroup>& groups)
    {
        GEOSGeometry* u = nullptr;
        for (const ShadowGroup& s : groups)
            for (const auto& p : s.polygons) u = u ? g.unite(u, g.outline(p.vertices)) : g.outline(p.vertices);
        return u;
    }
};

} // namespace

TEST_F(Shadows, BoxOnTheGroundSeenFromAboveMatchesTheSweptTopLessItsFootprint)
{
    // A box 10 x 10 x h on a ground 400 x 400; the top's shadow falls h (lx, ly) / lz away.
    struct Case {
        OdGeVector3d light;
        double h;
    };
    const Case cases[] = {{{0.7071067811865476, 0.7071067811865476, 0.7071067811865476}, 10},
                          {{1, 0, 1}, 20},
                          {{-0.3, 0.5, 0.8}, 35},
                          {{0.2, -0.9, 0.4}, 5},
                          {{0.2, 0.9, 0.4}, 5},
                          {{-0.9, 0.2, 0.4}, 5},
                          {{0.9, 0.2, 0.4}, 5},
                          {{0, 0, 1}, 10}};
    for (const Case& c : cases) {
        const Matrix4x4 V = planView();
        std::vector<ScanFace> faces;
        faces.push_back(face(V, "TERRENO", {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}}));
        box(faces, V, "BOX", {0, 0, 0}, {10, 10, c.h});
        const auto groups = run(faces, V, c.light);
        const double len = c.light.length();
        const double tx = -c.h * c.light.x / c.light.z, ty = -c.h * c.light.y / c.light.z;
        (void)len;
        Geos g;
        GEOSGeometry* expected = g.minus(g.sweep(square(0, 0, 10, 10), tx, ty), g.rect(0, 0, 10, 10));
        if (g.area(expected) < 1e-9) {
            EXPECT_TRUE(groups.empty()) << c.light.x;
            continue;
        }
        ASSERT_EQ(groups.size(), 1u) << c.light.x << " " << c.light.y;
        GEOSGeometry* got = all(g, groups);
        EXPECT_NEAR(g.area(got), g.area(expected), kAreaTolerance * g.area(expected)) << c.light.x << " " << c.light.y;
        EXPECT_LT(g.symmetricDifference(got, expected), kAreaTolerance * g.area(expected));
        // The ground's plane: every vertex at view depth 0.
        for (const auto& p : groups[0].polygons)
            for (const ShadowVertex& v : p.vertices) EXPECT_NEAR(v.z, 0.0, 1e-9);
    }
}

TEST_F(Shadows, BoxInFrontOfAWallCastsOnTheWallAndHidesItsOwnPart)
{
    // Seen from the south: a wall at y = 50 from x -100 to 100, 0 to 100 high; a box 20 x 10 x 30
    // in front of it. The sun stands behind the observer, to the left and above.
    const Matrix4x4 V = southElevation();
    const OdGeVector3d light(-0.4, -0.7, 0.6);
    std::vector<ScanFace> faces;
    faces.push_back(face(V, "MURO", {{-100, 50, 0}, {100, 50, 0}, {100, 50, 100}, {-100, 50, 100}}));
    box(faces, V, "BOX", {0, 10, 0}, {20, 20, 30});
    const auto groups = run(faces, V, light);
    // A point (x, y, z) falls on the wall at (x, z) - (50 - y) (lx, lz) / ly, in view x and y.
    auto onWall = [&](double y) {
        const double s = (50 - y) / light.y;
        return std::array<double, 2>{s * light.x, s * light.z};
    };
    Geos g;
    std::vector<std::array<double, 2>> corners;
    for (double x : {0.0, 20.0})
        for (double y : {10.0, 20.0})
            for (double z : {0.0, 30.0}) {
                const auto d = onWall(y);
                corners.push_back({x + d[0], z + d[1]});
            }
    GEOSGeometry* expected = g.minus(g.meet(g.hull(corners), g.rect(-100, 0, 100, 100)), g.rect(0, 0, 20, 30));
    ASSERT_FALSE(groups.empty());
    GEOSGeometry* got = all(g, groups);
    EXPECT_NEAR(g.area(got), g.area(expected), kAreaTolerance * g.area(expected));
    EXPECT_LT(g.symmetricDifference(got, expected), kAreaTolerance * g.area(expected));
}

TEST_F(Shadows, CanopyHidesTheShadowUnderItAndAnOccluderInsideAShadowLeavesAHole)
{
    // From above: a canopy 40 x 40 at height 100 over a box 4 x 4 x 10, the sun straight up:
    // the box's shadow lies under the canopy and is hidden, the canopy's own shadow on the
    // ground is hidden too but where the box stands in it: the ground's shadow is the canopy's
    // square less the box, one outline with a bridged hole.
    const Matrix4x4 V = planView();
    std::vector<ScanFace> faces;
    faces.push_back(face(V, "TERRENO", {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}}));
    faces.push_back(face(V, "TETTOIA", {{-20, -20, 100}, {20, -20, 100}, {20, 20, 100}, {-20, 20, 100}}));
    box(faces, V, "BOX", {-2, -2, 0}, {2, 2, 10});
    // Sun slightly off the vertical, so that the canopy's shadow moves 10 along x.
    const auto groups = run(faces, V, OdGeVector3d(-0.1, 0, 1));
    Geos g;
    // Ground: the canopy's square moved by 10, less the canopy (nearer), all of it hidden but
    // for x 20..30; the box's top receives the canopy's shadow, hidden by the canopy.
    GEOSGeometry* expected = g.rect(20, -20, 30, 20);
    ASSERT_EQ(groups.size(), 1u);
    GEOSGeometry* got = all(g, groups);
    EXPECT_NEAR(g.area(got), g.area(expected), kAreaTolerance * g.area(expected));
    EXPECT_LT(g.symmetricDifference(got, expected), kAreaTolerance * g.area(expected));

    // A post 2 x 2 x 5 standing in the shadow of a slab at 100 (the sun at 45 degrees puts it
    // at x 80..100): the post's top hides its foot, a hole in the ground's shadow.
    std::vector<ScanFace> hole;
    hole.push_back(face(V, "TERRENO", {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}}));
    hole.push_back(face(V, "TETTOIA", {{-20, -20, 100}, {0, -20, 100}, {0, 20, 100}, {-20, 20, 100}}));
    box(hole, V, "PALO", {89, -1, 0}, {91, 1, 5});
    const auto holed = run(hole, V, OdGeVector3d(-1, 0, 1));
    // The ground's shadow x 80..100 less the post's foot and the post's own shadow, which lies
    // inside the slab's; the post's top is in shadow too (a second group).
    ASSERT_FALSE(holed.empty());
    const ShadowGroup* ground = nullptr;
    for (const ShadowGroup& s : holed)
        if (std::fabs(s.polygons.front().vertices.front().z) < 1e-9) ground = &s;
    ASSERT_TRUE(ground);
    ASSERT_EQ(ground->polygons.size(), 1u);
    int bridges = 0;
    for (const ShadowVertex& v : ground->polygons[0].vertices) bridges += v.bridge;
    EXPECT_EQ(bridges, 2);
    Geos h;
    GEOSGeometry* want = h.minus(h.rect(80, -20, 100, 20), h.rect(89, -1, 91, 1));
    GEOSGeometry* have = h.outline(ground->polygons[0].vertices);
    EXPECT_NEAR(h.area(have), h.area(want), kAreaTolerance * h.area(want));
}
