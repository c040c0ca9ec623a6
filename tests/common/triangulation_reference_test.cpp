// The hole bridging and the ear clipping give, on hundreds of generated polygons with holes,
// exactly what their earlier, plainer versions gave: the same bridges, the same faces in the
// same order with the same edge flags.
#include <algorithm>
#include <random>
#include <tuple>
#include <utility>

#include "generated_outlines.h"
#include "geom_test_util.h"
#include "triangulation_reference.h"

namespace {

class TriangulationReference : public GeomTest {};

using Ring = std::vector<P3>;

struct Shape {
    Ring outer;
    std::vector<Ring> holes;
};

// A star-shaped ring; on a coarse integer grid (snap) it gets collinear runs, repeated
// distances and vertices shared with other rings, where the tie rules decide.
Ring star(std::mt19937& rng, int n, double cx, double cy, double r, bool clockwise, double snap)
{
    std::uniform_real_distribution<double> u(0, 1);
    Ring out;
    for (int i = 0; i < n; ++i) {
        double a = 2 * gPi * (i + 0.8 * u(rng)) / n;
        double rr = r * (0.7 + 0.3 * u(rng));
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (snap > 0) {
            x = std::round(x / snap) * snap;
            y = std::round(y / snap) * snap;
        }
        if (!out.empty() && out.back().x == x && out.back().y == y) continue;
        out.push_back({x, y, 0.25 * x});
    }
    if (clockwise) std::reverse(out.begin(), out.end());
    return out;
}

Shape makeShape(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> vertices(3, seed % 10 == 0 ? 1500 : 150), holeCount(0, 12);
    bool snapped = seed % 3 == 1;
    Shape s;
    const double R = 100;
    s.outer = star(rng, vertices(rng), 0, 0, R, seed % 4 == 3, snapped ? 2.0 : 0.0);
    int holes = holeCount(rng), side = static_cast<int>(std::ceil(std::sqrt(holes)));
    double box = 1.2 * R / std::sqrt(2.0), cell = side ? box / side : 0;
    for (int k = 0; k < holes; ++k) {
        double cx = -box / 2 + cell * (k % side + 0.5), cy = -box / 2 + cell * (k / side + 0.5);
        std::uniform_int_distribution<int> hv(3, 16);
        s.holes.push_back(star(rng, hv(rng), cx, cy, cell / 2.5, seed % 5 != 2, snapped ? 1.0 : 0.0));
    }
    return s;
}

PolygonNode* toRings(const Shape& s)
{
    PolygonNode* rings = newPolygonNode(makeList(s.outer));
    PolygonNode* last = rings;
    for (const Ring& h : s.holes) last = last->next = newPolygonNode(makeList(h));
    return rings;
}

struct Outcome {
    int unbridged = 0;
    std::vector<P3> contour;                // the bridged contour's vertices in order
    std::vector<size_t> ringOrder;          // ring sizes after the bridging moved them
    std::vector<std::vector<double>> faces; // corners and edge flags of every face, in order
};

template <class Bridge, class Number, class Triangulate>
Outcome run(const Shape& s, Bridge bridge, Number number, Triangulate triangulate)
{
    Outcome o;
    PolygonNode* rings = toRings(s);
    PolygonNode* refs = bridge(rings, &o.unbridged);
    for (const PolygonNode* r = refs; r; r = r->next) o.contour.push_back({r->head->x, r->head->y, r->head->z});
    for (const PolygonNode* r = rings; r; r = r->next)
        o.ringOrder.push_back(static_cast<size_t>(countListNodes(r->head)));
    int lastOrder = 0;
    VertexNode* numbered = number(refs, rings, &lastOrder);
    freePolygonNodes(refs);
    Matrix4x4 M;
    setIdentityMatrix(&M);
    M.m[0][3] = 10.0; // a translation, so that the corners go through the matrix
    PolygonNode* f = triangulate(numbered, lastOrder, &M);
    for (const PolygonNode* p = f; p; p = p->next) {
        std::vector<double> face;
        for (const VertexNode* v = p->head; v; v = v->next)
            face.insert(face.end(), {v->x, v->y, v->z, double(v->edge)});
        o.faces.push_back(std::move(face));
    }
    freePolygonList(f);
    freePolygonList(rings);
    return o;
}

TEST_F(TriangulationReference, GeneratedPolygonsWithHolesGiveTheSameFaces)
{
    size_t totalFaces = 0;
    for (unsigned seed = 0; seed < 400; ++seed) {
        SCOPED_TRACE(seed);
        Shape s = makeShape(seed);
        Outcome was = run(
            s, [](PolygonNode* r, int* u) { return reference::bridgeHolesIntoContour(r, u); },
            reference::numberBridgedContour, reference::triangulateVertexListToFaceList);
        Outcome is = run(
            s, [](PolygonNode* r, int* u) { return bridgeHolesIntoContour(r, u); }, numberBridgedContour,
            triangulateVertexListToFaceList);
        EXPECT_EQ(is.unbridged, was.unbridged);
        EXPECT_EQ(is.ringOrder, was.ringOrder);
        ASSERT_EQ(is.contour.size(), was.contour.size());
        for (size_t i = 0; i < is.contour.size(); ++i)
            ASSERT_TRUE(is.contour[i].x == was.contour[i].x && is.contour[i].y == was.contour[i].y) << i;
        ASSERT_EQ(is.faces.size(), was.faces.size());
        for (size_t i = 0; i < is.faces.size(); ++i) ASSERT_EQ(is.faces[i], was.faces[i]) << "face " << i;
        totalFaces += is.faces.size();
    }
    EXPECT_GT(totalFaces, 10000u);
}

// Snapped rings touch and run along each other exactly; moved by a few times the point
// tolerance they pass within it, just beyond it and beyond twice it, where the searches' quick
// rejections of an edge border on what the crossing test itself decides.
TEST_F(TriangulationReference, RingsMovedByTheToleranceGiveTheSameFaces)
{
    // Everything the comparison above looks at, in one value.
    auto outcome = [](const Outcome& o) {
        std::vector<std::pair<double, double>> plan;
        for (const P3& p : o.contour) plan.push_back({p.x, p.y});
        return std::make_tuple(o.unbridged, o.ringOrder, plan, o.faces);
    };
    const double scales[] = {0.5, 1.0, 2.0, 4.0}; // times gTolerance, each coordinate at most
    size_t totalFaces = 0;
    for (double scale : scales)
        for (unsigned seed = 1; seed < 240; seed += 3) { // the snapped shapes
            SCOPED_TRACE(scale);
            SCOPED_TRACE(seed);
            Shape s = makeShape(seed);
            std::mt19937 rng(seed * 7 + 1);
            std::uniform_real_distribution<double> u(-scale * gTolerance, scale * gTolerance);
            auto move = [&](Ring& r) {
                for (P3& p : r) p = {p.x + u(rng), p.y + u(rng), p.z};
            };
            move(s.outer);
            for (Ring& h : s.holes) move(h);
            Outcome was = run(
                s, [](PolygonNode* r, int* n) { return reference::bridgeHolesIntoContour(r, n); },
                reference::numberBridgedContour, reference::triangulateVertexListToFaceList);
            Outcome is = run(
                s, [](PolygonNode* r, int* n) { return bridgeHolesIntoContour(r, n); }, numberBridgedContour,
                triangulateVertexListToFaceList);
            EXPECT_TRUE(outcome(is) == outcome(was));
            totalFaces += is.faces.size();
        }
    EXPECT_GT(totalFaces, 5000u);
}

// Everything the comparisons look at, in one value.
auto outcomeOf(const Outcome& o)
{
    std::vector<std::pair<double, double>> plan;
    for (const P3& p : o.contour) plan.push_back({p.x, p.y});
    return std::make_tuple(o.unbridged, o.ringOrder, plan, o.faces);
}

bool sameAsReference(const Shape& s, size_t* faces = nullptr)
{
    Outcome was = run(
        s, [](PolygonNode* r, int* n) { return reference::bridgeHolesIntoContour(r, n); },
        reference::numberBridgedContour, reference::triangulateVertexListToFaceList);
    Outcome is = run(
        s, [](PolygonNode* r, int* n) { return bridgeHolesIntoContour(r, n); }, numberBridgedContour,
        triangulateVertexListToFaceList);
    if (faces) *faces += is.faces.size();
    return outcomeOf(is) == outcomeOf(was);
}

// The outlines of the coverage test (spikes running back nearly along themselves, hairs of
// angle, sizes from a few tolerances up), as generated and with every vertex moved by up to
// twice the point tolerance, so that vertices and edges pass within it of each other.
TEST_F(TriangulationReference, GeneratedOutlinesGiveTheSameFaces)
{
    size_t shapes = 0, totalFaces = 0;
    for (unsigned seed = 0; seed < 4000; ++seed) {
        std::vector<std::vector<P3>> rings = generated::outlineWithHoles(seed);
        if (rings.empty()) continue;
        for (double scale : {0.0, 2.0}) {
            SCOPED_TRACE(seed);
            SCOPED_TRACE(scale);
            std::mt19937 rng(seed * 5 + 3);
            std::uniform_real_distribution<double> u(-scale * gTolerance, scale * gTolerance);
            Shape s;
            for (size_t k = 0; k < rings.size(); ++k) {
                Ring r = rings[k];
                for (P3& p : r) p = {p.x + u(rng), p.y + u(rng), p.z};
                (k == 0 ? s.outer : s.holes.emplace_back()) = std::move(r);
            }
            ASSERT_TRUE(sameAsReference(s, &totalFaces));
            ++shapes;
        }
    }
    EXPECT_GT(shapes, 4800u);
    EXPECT_GT(totalFaces, 200000u);
}

// Outlines whose edges are long beside the cells of the edge search, where the ear test asks the
// vertices near each ear instead: spikes from near the centre out to the rim, a thousand or two
// vertices, some in pairs a hair of angle apart, some crossing, with and without holes, as
// generated and moved by up to twice the point tolerance.
TEST_F(TriangulationReference, SpikyOutlinesGiveTheSameFaces)
{
    size_t totalFaces = 0;
    for (unsigned seed = 0; seed < 48; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0, 1);
        const double radii[] = {1, 10, 1000}, hairs[] = {0, 1e-6, 1e-4};
        const double R = radii[seed % 3], hair = hairs[seed / 3 % 3];
        const int n = std::uniform_int_distribution<int>(1200, 2400)(rng);
        const bool crossing = seed % 4 == 3;
        Shape base;
        const double slot = 2 * gPi / (n / 2 + 1);
        double root = 0;
        for (int i = 0, k = 0; i < n; ++i) {
            // Roots near the centre, tips at the rim, each tip a hair of angle (or a tenth of its
            // slot at most) after its root; the angles grow along the ring, so it is simple. On
            // every fourth seed a tip anywhere in its root's slot: a spike now and then crosses
            // the one before it.
            if (i % 2 == 0) root = slot * (k++ + 0.8 * u(rng));
            double a = i % 2 == 0 ? root
                       : crossing ? slot * (k - 1 + 0.8 * u(rng))
                                  : root + (hair > 0 ? hair : 0.1 * slot * u(rng));
            double r = R * (i % 2 ? 0.9 + 0.1 * u(rng) : 0.05 + 0.05 * u(rng));
            base.outer.push_back({r * std::cos(a), r * std::sin(a), 0});
        }
        const double inner = 0.04 * R; // within the spikes' roots
        for (int k = 0; k < static_cast<int>(seed % 4) * 2; ++k) {
            double a = 2 * gPi * k / 6, cx = 0.5 * inner * std::cos(a), cy = 0.5 * inner * std::sin(a);
            base.holes.push_back(generated::star(rng, 8, cx, cy, inner / 5, 0.3));
            std::reverse(base.holes.back().begin(), base.holes.back().end());
        }
        for (double scale : {0.0, 2.0}) {
            SCOPED_TRACE(seed);
            SCOPED_TRACE(scale);
            std::uniform_real_distribution<double> move(-scale * gTolerance, scale * gTolerance);
            Shape s = base;
            for (P3& p : s.outer) p = {p.x + move(rng), p.y + move(rng), p.z};
            for (Ring& h : s.holes)
                for (P3& p : h) p = {p.x + move(rng), p.y + move(rng), p.z};
            ASSERT_TRUE(sameAsReference(s, &totalFaces));
        }
    }
    EXPECT_GT(totalFaces, 150000u);
}

// Rings that cross themselves, and holes that cross the outline or each other: random points
// in a square (on a coarse grid for every other seed, where edges also run through vertices).
TEST_F(TriangulationReference, RingsThatCrossGiveTheSameFaces)
{
    size_t totalFaces = 0;
    for (unsigned seed = 0; seed < 600; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-50, 50);
        auto ring = [&](int n, double cx, double cy, double r) {
            Ring out;
            for (int i = 0; i < n; ++i) {
                double x = cx + r * u(rng) / 50, y = cy + r * u(rng) / 50;
                if (seed % 2) x = std::round(x), y = std::round(y);
                out.push_back({x, y, 0});
            }
            return out;
        };
        Shape s;
        s.outer = ring(std::uniform_int_distribution<int>(4, 40)(rng), 0, 0, 50);
        int holes = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int k = 0; k < holes; ++k)
            s.holes.push_back(ring(std::uniform_int_distribution<int>(3, 8)(rng), u(rng) / 2, u(rng) / 2, 10));
        ASSERT_TRUE(sameAsReference(s, &totalFaces));
    }
    EXPECT_GT(totalFaces, 5000u);
}

} // namespace
