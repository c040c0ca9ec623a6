// Faceting of solids on the pieces an explode gives (regions of LINEs, ARCs and CIRCLEs,
// surfaces of ARCs, CIRCLEs and an apex POINT), given directly or read from a 3DSOLID's own
// data: the chord rule, regions divided like the surfaces they border, bands and fans that
// neither twist nor cross an open side, holes bridged into the contour, and the volume of the
// faceted solid against the analytic one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "db/OdDbLines.h"
#include "db/OdDbModeler.h"
#include "views3d/faceting/contour_faces.h"
#include "views3d/faceting/solid_faceting.h"

using namespace faceting;

namespace {

constexpr double kPi = 3.14159265358979323846;

OdDbEntityPtr circle(double x, double y, double z, double r, OdGeVector3d n = OdGeVector3d::kZAxis)
{
    auto c = OdDbCircle::createObject();
    c->set(OdGePoint3d(x, y, z), n, r);
    return c;
}

OdDbEntityPtr arc(double z, double r, double a0, double a1, OdGeVector3d n = OdGeVector3d::kZAxis)
{
    auto a = OdDbArc::createObject();
    a->set(OdGePoint3d(0, 0, z), n, r, a0, a1);
    return a;
}

OdDbEntityPtr line(OdGePoint3d a, OdGePoint3d b)
{
    auto l = OdDbLine::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
}

OdDbEntityPtr point(double x, double y, double z)
{
    auto p = OdDbPoint::createObject();
    p->setPosition(OdGePoint3d(x, y, z));
    return p;
}

template <class T>
OdDbEntityPtr piece(const std::vector<OdDbEntityPtr>& curves)
{
    auto p = T::createObject();
    EXPECT_EQ(p->setBoundaryCurves(curves), eOk);
    return p;
}
OdDbEntityPtr surface(const std::vector<OdDbEntityPtr>& c) { return piece<OdDbSurface>(c); }
OdDbEntityPtr region(const std::vector<OdDbEntityPtr>& c) { return piece<OdDbRegion>(c); }

struct ContourVertex {
    OdGePoint3d p;
    int index = 0, edge = 0;
};

struct Collected final : SolidFaceSink {
    std::vector<std::vector<ContourVertex>> contours;
    std::vector<SolidFacetList> surfaces;
    std::vector<std::vector<FourCornerFace>> contourFaces;
    void planarContour(const VertexNode* c) override
    {
        std::vector<ContourVertex> v;
        for (; c; c = c->next) v.push_back({OdGePoint3d(c->x, c->y, c->z), c->index, c->edge});
        contours.push_back(v);
    }
    void curvedFacets(const SolidFacetList& f) override { surfaces.push_back(f); }
};

Collected facet(const std::vector<OdDbEntityPtr>& pieces, double t = 40.0)
{
    Collected c;
    FacetingRules rules;
    rules.targetLength = t;
    const FacetingReport r = facetPieces(pieces, rules, c);
    EXPECT_EQ(r.explode, eOk);
    return c;
}

double angleOf(const OdGePoint3d& p) { return std::atan2(p.y, p.x); }

bool sameAngle(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return std::min(d, 2 * kPi - d) < 1e-9;
}

// The volume bounded by triangles (each turned outwards from an inner point): the divergence
// theorem, one third of the sum of area x distance of the plane from the inner point.
double volumeOf(const std::vector<std::array<OdGePoint3d, 3>>& triangles, const OdGePoint3d& inner)
{
    double v = 0;
    for (const auto& t : triangles) {
        const OdGeVector3d n = (t[1] - t[0]).crossProduct(t[2] - t[0]); // twice the area
        v += std::fabs(n.dotProduct(t[0] - inner)) / 6.0;
    }
    return v;
}

std::vector<std::array<OdGePoint3d, 3>> trianglesOf(const Collected& c)
{
    std::vector<std::array<OdGePoint3d, 3>> out;
    for (const SolidFacetList& s : c.surfaces)
        for (const SolidFacet& f : s) {
            out.push_back({f.vertices[0], f.vertices[1], f.vertices[2]});
            if (f.vertices.size() == 4) out.push_back({f.vertices[0], f.vertices[2], f.vertices[3]});
        }
    for (const auto& contour : c.contours) {
        VertexNode* list = nullptr;
        for (auto v = contour.rbegin(); v != contour.rend(); ++v) {
            VertexNode* n = newVertexNode(v->p.x, v->p.y, v->p.z, v->edge, nullptr, v->index, 0);
            n->next = list;
            list = n;
        }
        for (const FourCornerFace& f : triangulateContour(list)) out.push_back({f.corners[0], f.corners[1], f.corners[2]});
        freeVertexList(list);
    }
    return out;
}

class Faceting : public ::testing::Test {
protected:
    void SetUp() override { setGeometricTolerance(1.0); } // gTolerance 0.001
};

} // namespace

TEST_F(Faceting, ChordRuleSetsTheCountOfACircleAndTheDiscsFollowIt)
{
    struct Case {
        double radius;
        size_t facets; // also the edges of each disc
    };
    // r 100, t 40: 628.3 / 40 = 15.7 parts, 16; r 10: four parts would give a chord longer than
    // the radius, so six.
    for (const Case& k : {Case{100.0, 16}, Case{10.0, 6}}) {
        SCOPED_TRACE(k.radius);
        EXPECT_NEAR(chordLengthForArc(40.0, k.radius, 0, 2 * kPi), k.radius == 100.0 ? 2 * 100 * std::sin(kPi / 16) : 2 * 10 * std::sin(kPi / 4), 1e-12);
        const Collected c = facet({surface({circle(0, 0, 0, k.radius), circle(0, 0, 50, k.radius)}),
                                   region({circle(0, 0, 50, k.radius)}), region({circle(0, 0, 0, k.radius, -OdGeVector3d::kZAxis)})});
        ASSERT_EQ(c.surfaces.size(), 1u);
        EXPECT_EQ(c.surfaces[0].size(), k.facets);
        for (const SolidFacet& f : c.surfaces[0]) EXPECT_EQ(f.vertices.size(), 4u);
        ASSERT_EQ(c.contours.size(), 2u);
        for (const auto& contour : c.contours) {
            EXPECT_EQ(contour.size(), k.facets);
            // Every vertex of a disc is a vertex of the side: they meet (the bottom, seen from
            // below, starts 2^-22 off its circle's start).
            for (const ContourVertex& v : contour) {
                bool met = false;
                for (const SolidFacet& f : c.surfaces[0])
                    for (const OdGePoint3d& p : f.vertices) met = met || p.distanceTo(v.p) < gTolerance;
                EXPECT_TRUE(met) << v.p.x << "," << v.p.y << "," << v.p.z;
            }
        }
    }
}

TEST_F(Faceting, VolumesOfFacetedSolidsLieWithinTheChordErrorOfTheAnalyticOnes)
{
    const double r = 100, h = 50;
    struct Case {
        const char* name;
        std::vector<OdDbEntityPtr> pieces;
        double analytic, inscribed; // the solid, and the one on its inscribed polygons
        OdGePoint3d inner;
    };
    const int n = 16; // as the chord rule gives for r 100
    const double polygon = 0.5 * n * r * r * std::sin(2 * kPi / n);
    const std::vector<Case> cases = {
        {"cylinder",
         {surface({circle(0, 0, 0, r), circle(0, 0, h, r)}), region({circle(0, 0, h, r)}), region({circle(0, 0, 0, r)})},
         kPi * r * r * h, polygon * h, {0, 0, h / 2}},
        {"cone", {surface({point(0, 0, h), circle(0, 0, 0, r)}), region({circle(0, 0, 0, r)})}, kPi * r * r * h / 3,
         polygon * h / 3, {0, 0, h / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double v = volumeOf(trianglesOf(facet(c.pieces)), c.inner);
        EXPECT_LE(v, c.analytic + 1e-6);
        EXPECT_GE(v, c.inscribed - 1e-6);
        EXPECT_NEAR(v, c.inscribed, 1e-6 * c.analytic);
    }
}

TEST_F(Faceting, FansAndBandsFollowTheirCurvesWithoutTwistOrCrossingAnOpenSide)
{
    // A cone: a fan of triangles from the apex, whichever piece comes first.
    for (bool apexFirst : {true, false}) {
        const auto base = circle(0, 0, 0, 100);
        const Collected c = facet({surface(apexFirst ? std::vector<OdDbEntityPtr>{point(0, 0, 80), base}
                                                     : std::vector<OdDbEntityPtr>{base, point(0, 0, 80)})});
        ASSERT_EQ(c.surfaces.size(), 1u);
        ASSERT_EQ(c.surfaces[0].size(), 16u);
        for (const SolidFacet& f : c.surfaces[0]) {
            ASSERT_EQ(f.vertices.size(), 3u);
            EXPECT_EQ(f.vertices[0], OdGePoint3d(0, 0, 80));
        }
    }
    // Half a cylinder and a cone on half a circle: no facet across the open side (y < 0).
    for (const auto& s : {std::vector<OdDbEntityPtr>{arc(0, 100, 0, kPi), arc(50, 100, 0, kPi)},
                          std::vector<OdDbEntityPtr>{arc(0, 100, 0, kPi), point(0, 0, 60)}}) {
        const Collected c = facet({surface(s)});
        ASSERT_EQ(c.surfaces.size(), 1u);
        EXPECT_EQ(c.surfaces[0].size(), 8u); // 314 / 40 = 7.9 parts
        for (const SolidFacet& f : c.surfaces[0]) {
            OdGeVector3d mid(0, 0, 0);
            for (const OdGePoint3d& p : f.vertices) mid += p.asVector() / static_cast<double>(f.vertices.size());
            EXPECT_GT(mid.y, 0.0) << "a facet across the open side";
        }
    }
    // Truncated cones: the shorter circle sets the count, the other follows in equal parts at
    // the same angles, also when one arc's normal points the other way.
    struct Band {
        const char* name;
        std::vector<OdDbEntityPtr> curves;
        size_t facets;
    };
    const std::vector<Band> bands = {
        {"two circles", {circle(0, 0, 0, 100), circle(0, 0, 60, 50, OdGeVector3d(0, 0, -1))}, 8},
        {"two arcs, normals opposed", {arc(0, 100, 0, kPi / 2), arc(60, 50, kPi / 2, kPi, OdGeVector3d(0, 0, -1))}, 4},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.name);
        const Collected c = facet({surface(b.curves)});
        ASSERT_EQ(c.surfaces.size(), 1u);
        EXPECT_EQ(c.surfaces[0].size(), b.facets);
        for (const SolidFacet& f : c.surfaces[0]) {
            ASSERT_EQ(f.vertices.size(), 4u);
            // (successor of a, a, b, successor of b): a over b, and their successors.
            EXPECT_TRUE(sameAngle(angleOf(f.vertices[1]), angleOf(f.vertices[2])));
            EXPECT_TRUE(sameAngle(angleOf(f.vertices[0]), angleOf(f.vertices[3])));
            EXPECT_FALSE(sameAngle(angleOf(f.vertices[0]), angleOf(f.vertices[1])));
        }
    }
}

TEST_F(Faceting, RegionsCloseTheirLoopsWithHolesBridgedAndBrokenLoopsLeftOut)
{
    const OdGePoint3d a(-100, -100, 0), b(100, -100, 0), c(100, 100, 0), d(-100, 100, 0);
    // A square plate with a round hole: one contour, the hole bridged in (its vertices and the
    // two ends of the bridge once more).
    {
        const Collected plate = facet({region({line(a, b), line(b, c), line(c, d), line(d, a), circle(0, 0, 0, 30)})});
        ASSERT_EQ(plate.contours.size(), 1u);
        const auto& v = plate.contours[0];
        const size_t hole = 6; // 188 / 40: five parts, their chord limited to the radius: six
        EXPECT_EQ(v.size(), 4 + hole + 2);
        int inHole = 0;
        for (const ContourVertex& x : v) {
            EXPECT_EQ(x.edge, 1);
            inHole += x.index == 1;
            EXPECT_NEAR(x.p.z, 0.0, 1e-9);
        }
        EXPECT_EQ(inHole, static_cast<int>(hole) + 1);
        // The faces cover the plate less the hole.
        double area = 0;
        for (const auto& t : trianglesOf(plate)) area += 0.5 * (t[1] - t[0]).crossProduct(t[2] - t[0]).length();
        EXPECT_NEAR(area, 200.0 * 200.0 - 0.5 * 6 * 30 * 30 * std::sin(kPi / 3), 1e-6);
    }
    // Edges that do not close met first: the square after them still counts.
    {
        const Collected broken = facet({region({line(a, b), line(b, c), line(c, d), line(d, a),
                                                line({300, 0, 0}, {400, 0, 0}), line({400, 0, 0}, {400, 50, 0})})});
        ASSERT_EQ(broken.contours.size(), 1u);
        EXPECT_EQ(broken.contours[0].size(), 4u);
    }
    // A region bordering a surface that was not faceted (three boundary pieces): its circle is
    // still divided, by the chord rule.
    {
        const Collected c2 = facet({surface({circle(0, 0, 0, 100), circle(0, 0, 50, 100), point(0, 0, 99)}),
                                    region({circle(0, 0, 0, 100)})});
        EXPECT_TRUE(c2.surfaces.empty());
        ASSERT_EQ(c2.contours.size(), 1u);
        EXPECT_EQ(c2.contours[0].size(), 16u);
    }
}

TEST_F(Faceting, PiecesThatAreNeitherRegionNorSurfaceAreCountedForTheMessage)
{
    Collected c;
    const FacetingReport r = facetPieces({OdDbBody::createObject(), region({circle(0, 0, 0, 10)})}, {}, c);
    EXPECT_EQ(r.piecesLeftOut, 1);
    EXPECT_EQ(r.faces, 1);
    EXPECT_EQ(facetingMessage(r, "2A"), "\nSolido 3D 2A: una faccia non gestita è stata tralasciata.");
    FacetingReport unreadable;
    unreadable.explode = eInvalidInput;
    EXPECT_EQ(facetingMessage(unreadable, "2A"), "\nSolido 3D 2A non leggibile: tralasciato.");
    EXPECT_EQ(facetingMessage(FacetingReport{}, "2A"), "");
}
