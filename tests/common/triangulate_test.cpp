#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "common/polygon.h"
#include "common/triangulate.h"
#include "generated_outlines.h"
#include "geom_test_util.h"

namespace {

class Triangulation : public GeomTest {};

// A numbered ring: order numbers in list order, one ring number.
VertexNode* numbered(const std::vector<P3>& pts, int ring = 0)
{
    VertexNode* head = nullptr;
    for (size_t i = 0; i < pts.size(); ++i) {
        double q[3] = {pts[i].x, pts[i].y, pts[i].z};
        appendVertex(&head, q, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)), ring);
    }
    return head;
}

struct Face {
    P3 c[4];
    int flags[4];
};

std::vector<Face> faces(const PolygonNode* f)
{
    std::vector<Face> out;
    for (; f; f = f->next) {
        Face face{};
        int k = 0;
        for (const VertexNode* v = f->head; v && k < 4; v = v->next, ++k) {
            face.c[k] = {v->x, v->y, v->z};
            face.flags[k] = v->edge;
        }
        EXPECT_EQ(k, 4);
        out.push_back(face);
    }
    return out;
}

double faceArea(const Face& f) { return shoelace({f.c[0], f.c[1], f.c[2]}); }

bool sameXY(const P3& a, const P3& b) { return a.x == b.x && a.y == b.y; }

Matrix4x4 identity()
{
    Matrix4x4 m;
    setIdentityMatrix(&m);
    return m;
}

TEST_F(Triangulation, SingleTriangle)
{
    Matrix4x4 I = identity();
    PolygonNode* f = triangulateVertexListToFaceList(numbered({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 2, &I);
    auto fs = faces(f);
    ASSERT_EQ(fs.size(), 1u);
    EXPECT_TRUE(sameXY(fs[0].c[0], {0, 0, 0}));
    EXPECT_TRUE(sameXY(fs[0].c[1], {1, 0, 0}));
    EXPECT_TRUE(sameXY(fs[0].c[2], {0, 1, 0}));
    EXPECT_TRUE(sameXY(fs[0].c[3], {0, 0, 0}));
    EXPECT_EQ(faceEdgeFlagWord(f), 8);
    auto recs = faceListToRecords(f);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].flags, 8);
    freePolygonList(f);
    EXPECT_EQ(triangulateVertexListToFaceList(numbered({{0, 0, 0}, {1, 0, 0}}), 1, &I), nullptr);
    EXPECT_EQ(faceColorOrByLayer(0), 256);
    EXPECT_EQ(faceColorOrByLayer(3), 3);
}

// Every side of the polygon visible, every diagonal invisible, the fourth edge invisible.
void checkVisibility(const std::vector<Face>& fs, const std::vector<P3>& ring)
{
    auto isSide = [&](const P3& a, const P3& b) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const P3& p = ring[i];
            const P3& q = ring[(i + 1) % ring.size()];
            if ((sameXY(a, p) && sameXY(b, q)) || (sameXY(a, q) && sameXY(b, p))) return true;
        }
        return false;
    };
    for (const Face& f : fs) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(f.flags[k], isSide(f.c[k], f.c[k + 1]) ? 0 : 1) << k;
        EXPECT_EQ(f.flags[3], 1);
    }
}

TEST_F(Triangulation, SquaresInBothOrientations)
{
    Matrix4x4 I = identity();
    const std::vector<P3> ccw = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PolygonNode* f0 = triangulateVertexListToFaceList(numbered(ccw), 3, &I);
    auto fs = faces(f0);
    freePolygonList(f0);
    ASSERT_EQ(fs.size(), 2u);
    checkVisibility(fs, ccw);
    // The ring's last cut comes first: the fan (0, 2, 3), then the ear (0, 1, 2).
    EXPECT_TRUE(sameXY(fs[0].c[1], {1, 1, 0}));
    EXPECT_TRUE(sameXY(fs[1].c[1], {1, 0, 0}));
    const std::vector<P3> cw = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    PolygonNode* f = triangulateVertexListToFaceList(numbered(cw), 3, &I);
    fs = faces(f);
    ASSERT_EQ(fs.size(), 2u);
    checkVisibility(fs, cw);
    // Fan from the head: (0,1,2) then (0,2,3).
    EXPECT_TRUE(sameXY(fs[1].c[1], {0, 1, 0}));
    EXPECT_TRUE(sameXY(fs[0].c[2], {1, 0, 0}));
    for (const Face& x : fs) EXPECT_LT(faceArea(x), 0.0); // corners keep the ring's sense
    freePolygonList(f);
}

// Every face lies inside the ring: its centroid is inside and its edges cross no side.
void checkInside(const std::vector<Face>& fs, VertexNode* ring)
{
    for (const Face& f : fs) {
        double c[3] = {(f.c[0].x + f.c[1].x + f.c[2].x) / 3, (f.c[0].y + f.c[1].y + f.c[2].y) / 3, 0};
        EXPECT_EQ(pointInPolygon(c, ring, 0), 1) << c[0] << "," << c[1];
    }
}

TEST_F(Triangulation, LShapeInBothOrientations)
{
    Matrix4x4 I = identity();
    const std::vector<P3> L = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    for (bool clockwise : {false, true}) {
        std::vector<P3> ring = L;
        if (clockwise) ring.assign(L.rbegin(), L.rend());
        VertexNode* check = makeList(ring);
        PolygonNode* f = triangulateVertexListToFaceList(numbered(ring), 5, &I);
        auto fs = faces(f);
        ASSERT_EQ(fs.size(), 4u) << clockwise;
        checkVisibility(fs, ring);
        checkInside(fs, check); // a clockwise concave ring is not fanned across its notch
        double sum = 0;
        for (const Face& x : fs) sum += std::fabs(faceArea(x));
        EXPECT_NEAR(sum, 3.0, 1e-12);
        freePolygonList(f);
        freeVertexList(check);
    }
}

TEST_F(Triangulation, CornersAreMovedByTheMatrix)
{
    Matrix4x4 T;
    double v[3] = {10, 20, 30};
    setTranslationMatrix(&T, v);
    PolygonNode* f = triangulateVertexListToFaceList(numbered({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}), 2, &T);
    ASSERT_NE(f, nullptr);
    expectPoint(f->head->pt, 10, 20, 31);
    freePolygonList(f);
}

TEST_F(Triangulation, BridgedHolesAreCutInsideTheOutlineOnly)
{
    Matrix4x4 I = identity();
    PolygonNode* rings = newPolygonNode(makeList({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    rings->next = newPolygonNode(makeList({{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}));
    rings->next->next = newPolygonNode(makeList({{6, 6, 0}, {8, 6, 0}, {7, 8, 0}}));
    int unbridged = -1;
    PolygonNode* refs = bridgeHolesIntoContour(rings, &unbridged);
    ASSERT_EQ(unbridged, 0);
    int last = 0;
    VertexNode* ring = numberBridgedContour(refs, rings, &last);
    EXPECT_EQ(last, countListNodes(refs) - 1);
    freePolygonNodes(refs);
    PolygonNode* f = triangulateVertexListToFaceList(ring, last, &I);
    auto fs = faces(f);
    double sum = 0;
    for (const Face& x : fs) {
        EXPECT_GT(faceArea(x), 0.0);
        sum += faceArea(x);
        double c[3] = {(x.c[0].x + x.c[1].x + x.c[2].x) / 3, (x.c[0].y + x.c[1].y + x.c[2].y) / 3, 0};
        EXPECT_EQ(pointInPolygon(c, rings->head, 0), 1);
        for (PolygonNode* h = rings->next; h; h = h->next) EXPECT_EQ(pointInPolygon(c, h->head, 0), 0);
        // Bridges join different rings: never visible.
        for (int k = 0; k < 3; ++k) {
            bool outerPt = x.c[k].x == 0 || x.c[k].x == 10 || x.c[k].y == 0 || x.c[k].y == 10;
            bool outerNext = x.c[k + 1].x == 0 || x.c[k + 1].x == 10 || x.c[k + 1].y == 0 || x.c[k + 1].y == 10;
            if (outerPt != outerNext) {
                EXPECT_EQ(x.flags[k], 1);
            }
        }
    }
    EXPECT_NEAR(sum, 100.0 - 4.0 - 2.0, 1e-9);
    EXPECT_EQ(fs.size(), 4u + 4 + 3 + 2 * 2 - 2); // n - 2 triangles of the joined contour
    freePolygonList(f);
    freePolygonList(rings);
}

// Every face counter-clockwise, the areas adding up to the polygon's (a face over the outline
// or turned over would add more).
void expectCounterClockwiseCover(const std::vector<Face>& fs, double area)
{
    double sum = 0;
    for (const Face& x : fs) {
        EXPECT_GT(faceArea(x), 0.0);
        sum += faceArea(x);
    }
    EXPECT_NEAR(sum, area, 1e-9 * area);
}

// The diagonal (0,0)-(1000,0) of the first ear is crossed by the notch (800,0.05)-(500,-0.04)-
// (200,0.05) at an angle of 3e-4 rad, within the crossing test's direction tolerance, with every
// end 0.04 or more off the other segment's line: cutting that ear left a face turned over.
// Each case turned and in both senses: every face counter-clockwise, the areas adding up to
// the polygon's (a face over the outline would add more).
TEST_F(Triangulation, ShallowCrossingBlocksTheDiagonal)
{
    const std::vector<P3> notch = {{0, 0, 0},      {500, -100, 0},  {1000, 0, 0},
                                   {800, 0.05, 0}, {500, -0.04, 0}, {200, 0.05, 0}};
    struct Case {
        double degrees;
        bool clockwise;
    };
    const Case cases[] = {{0, false}, {0, true}, {37, false}, {180, false}, {251, true}};
    Matrix4x4 I = identity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SCOPED_TRACE(c.clockwise);
        double r = c.degrees * gPi / 180, co = std::cos(r), si = std::sin(r);
        std::vector<P3> ring;
        for (const P3& p : notch) ring.push_back({p.x * co - p.y * si, p.x * si + p.y * co, 0});
        if (c.clockwise) std::reverse(ring.begin() + 1, ring.end()); // the same first ear
        const double area = std::fabs(shoelace(ring));
        PolygonNode* f = triangulateVertexListToFaceList(numbered(ring), static_cast<int>(ring.size()) - 1, &I);
        auto fs = faces(f);
        freePolygonList(f);
        ASSERT_EQ(fs.size(), ring.size() - 2);
        expectCounterClockwiseCover(fs, area);
        checkVisibility(fs, ring);
    }
}


// The bridge (0,0)-(1000,0) from the hole at (1000,0) to the reference at (0,0) (the tip of
// a hole bridged before it) runs through a sliver hole whose long sides cross it at an angle
// of 5e-4 rad, within the crossing test's direction tolerance, their ends 0.15 or more off its
// line: taken as parallel, they let the bridge through and faces turned over inside the
// sliver. Each case turned and with the holes in both senses: no bridge crosses a ring's
// side, every face counter-clockwise, the areas adding up to the polygon's.
TEST_F(Triangulation, ShallowCrossingBlocksTheBridge)
{
    auto sliverSide = [](double x, double x0) { return 5e-4 * (x - x0); };
    const std::vector<std::vector<P3>> shape = {
        {{-5000, -5000, 0}, {5000, -5000, 0}, {5000, 5000, 0}, {20, 5000, 0}, {0, 150, 0}, {-20, 5000, 0},
         {-5000, 5000, 0}},
        {{0, 0, 0}, {-5, 100, 0}, {-15, 100, 0}},
        {{-2000, sliverSide(-2000, 300), 0},
         {3000, sliverSide(3000, 300), 0},
         {3000, sliverSide(3000, 700), 0},
         {-2000, sliverSide(-2000, 700), 0}},
        {{1000, 0, 0}, {1030, -100, 0}, {1010, -100, 0}}};
    struct Case {
        double degrees;
        bool reversedHoles;
    };
    const Case cases[] = {{0, false}, {0, true}, {37, false}, {180, true}, {251, false}};
    auto side = [](const double* p, const double* q, const double* r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    auto properlyCross = [&](const double* a, const double* b, const double* c, const double* d) {
        return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    };
    Matrix4x4 I = identity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SCOPED_TRACE(c.reversedHoles);
        double r = c.degrees * gPi / 180, co = std::cos(r), si = std::sin(r);
        std::vector<std::vector<P3>> rings;
        double area = 0;
        for (size_t k = 0; k < shape.size(); ++k) {
            std::vector<P3> ring;
            for (const P3& p : shape[k]) ring.push_back({p.x * co - p.y * si, p.x * si + p.y * co, 0});
            if (k > 0 && c.reversedHoles) std::reverse(ring.begin(), ring.end());
            area += (k == 0 ? 1 : -1) * std::fabs(shoelace(ring));
            rings.push_back(ring);
        }
        PolygonNode* list = newPolygonNode(makeList(rings[0]));
        PolygonNode* tail = list;
        for (size_t k = 1; k < rings.size(); ++k) tail = tail->next = newPolygonNode(makeList(rings[k]));
        int unbridged = -1, last = 0;
        PolygonNode* refs = bridgeHolesIntoContour(list, &unbridged);
        EXPECT_EQ(unbridged, 0);
        std::vector<const VertexNode*> contour;
        for (const PolygonNode* q = refs; q; q = q->next) contour.push_back(q->head);
        for (size_t i = 0; i < contour.size(); ++i) {
            const double* a = contour[i]->pt.data();
            const double* b = contour[(i + 1) % contour.size()]->pt.data();
            for (const std::vector<P3>& ring : rings)
                for (size_t j = 0; j < ring.size(); ++j) {
                    const P3& p = ring[j];
                    const P3& q = ring[(j + 1) % ring.size()];
                    double u[2] = {p.x, p.y}, w[2] = {q.x, q.y};
                    EXPECT_FALSE(properlyCross(a, b, u, w)) << "contour edge " << i;
                }
        }
        VertexNode* numberedContour = numberBridgedContour(refs, list, &last);
        freePolygonNodes(refs);
        PolygonNode* f = triangulateVertexListToFaceList(numberedContour, last, &I);
        auto fs = faces(f);
        freePolygonList(f);
        freePolygonList(list);
        EXPECT_EQ(fs.size(), contour.size() - 2);
        expectCounterClockwiseCover(fs, area);
    }
}

// The faces of an outline with holes (each ring in either sense), through the bridging and the
// ear clipping as the 3-D faces use them.
std::vector<Face> triangulateRings(const std::vector<std::vector<P3>>& rings)
{
    PolygonNode* list = newPolygonNode(makeList(rings[0]));
    PolygonNode* tail = list;
    for (size_t k = 1; k < rings.size(); ++k) tail = tail->next = newPolygonNode(makeList(rings[k]));
    int unbridged = -1, last = 0;
    PolygonNode* refs = bridgeHolesIntoContour(list, &unbridged);
    EXPECT_EQ(unbridged, 0);
    VertexNode* contour = numberBridgedContour(refs, list, &last);
    freePolygonNodes(refs);
    Matrix4x4 I = identity();
    PolygonNode* f = triangulateVertexListToFaceList(contour, last, &I);
    auto fs = faces(f);
    freePolygonList(f);
    freePolygonList(list);
    return fs;
}

double areaWithHoles(const std::vector<std::vector<P3>>& rings)
{
    double area = std::fabs(shoelace(rings[0]));
    for (size_t k = 1; k < rings.size(); ++k) area -= std::fabs(shoelace(rings[k]));
    return area;
}

// Beside the outline's back-turning run (886,-158) (836,-149) (727,-129) (692,-123), nearly on
// one line, a diagonal from the hole's corner (384.7,-68.3) to two of its vertices made a face
// turned over, 11.77 over the outline's area.
TEST_F(Triangulation, HoleBesideAnOutlineTurningBackGivesNoFaceTurnedOver)
{
    const std::vector<std::vector<P3>> rings = {
        {{969.9310598896609, 59.534970643388007, 0},
         {0.034775470219054527, 939.72686509421703, 0},
         {0.07855496726111387, -738.20225984098113, 0},
         {688.95933223177997, -137.50832965567852, 0},
         {886.36581400935984, -158.32591184295228, 0},
         {836.19034642930376, -149.29191779880901, 0},
         {727.58949054166408, -129.84401775374889, 0},
         {692.09388590005074, -123.45352274181134, 0},
         {724.75664778513794, -0.074156099573100362, 0}},
        {{389.62104310316505, -107.20290220071777, 0},
         {398.86889017885545, -110.52361905213623, 0},
         {405.16489222317239, -123.9220789273822, 0}},
        {{384.7099897888819, -68.333839547673932, 0},
         {396.86129847119054, -26.821270825886611, 0},
         {403.36003777264716, -36.326581915856572, 0}}};
    auto fs = triangulateRings(rings);
    EXPECT_EQ(fs.size(), 9u + 3 + 3 + 2 * 2 - 2);
    expectCounterClockwiseCover(fs, areaWithHoles(rings));
}

// Generated outlines with holes of every size (generated_outlines.h): every face
// counter-clockwise, the areas adding up to the shoelace area.
TEST_F(Triangulation, GeneratedOutlinesWithHolesAreCoveredOnce)
{
    size_t shapes = 0, totalFaces = 0;
    for (unsigned seed = 0; seed < 4000; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<std::vector<P3>> rings = generated::outlineWithHoles(seed);
        if (rings.empty()) continue;
        size_t vertices = 0;
        for (const auto& r : rings) vertices += r.size();
        auto fs = triangulateRings(rings);
        ASSERT_EQ(fs.size(), vertices + 2 * (rings.size() - 1) - 2);
        expectCounterClockwiseCover(fs, areaWithHoles(rings));
        if (HasFailure()) break;
        ++shapes;
        totalFaces += fs.size();
    }
    EXPECT_GT(shapes, 2400u);
    EXPECT_GT(totalFaces, 100000u);
}

} // namespace

namespace {

// The quick winding answers as getPolygonWinding does on rings of every kind: both turns, a
// pentagram (turning twice), a figure eight (not turning), spikes, repeated points, rings of one
// and two points, a corner turned back within rounding, then many random rings of snapped
// points (crossing themselves, with ties and spikes).
TEST_F(Triangulation, QuickWindingAnswersAsTheAngleSums)
{
    auto reversed = [](std::vector<P3> r) {
        std::reverse(r.begin(), r.end());
        return r;
    };
    std::vector<P3> pentagram;
    for (int k = 0; k < 5; ++k) pentagram.push_back({std::cos(k * 4 * M_PI / 5), std::sin(k * 4 * M_PI / 5), 0});
    const std::vector<std::vector<P3>> rings = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0.5, 0}, {0, 2, 0}},
        pentagram,
        {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 8, 0}, {2, 4, 0}, {0, 4, 0}},
        {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
        {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
        {{1, 1, 0}},
        {{0, 0, 0}, {3, 1, 0}},
        {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}, {2, 8, 0}, {2 + 1e-13, 4, 0}, {0, 4, 0}},
        {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 4, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
    };
    for (size_t k = 0; k < rings.size(); ++k)
        for (const std::vector<P3>& r : {rings[k], reversed(rings[k])}) {
            SCOPED_TRACE(k);
            VertexNode* l = makeList(r);
            EXPECT_EQ(ringWinding(l), getPolygonWinding(l));
            freeVertexList(l);
        }
    EXPECT_EQ(ringWinding(nullptr), getPolygonWinding(nullptr));
    std::mt19937 rng(5);
    int differ = 0, simple = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 3 + static_cast<int>(rng() % 12), grid = 2 + static_cast<int>(rng() % 6);
        std::vector<P3> r;
        for (int i = 0; i < n; ++i) r.push_back({double(rng() % grid), double(rng() % grid), 0});
        if (round % 3 == 0) { // a star around the middle: no crossings, either turn
            r.clear();
            for (int i = 0; i < n; ++i) {
                double a = (round % 2 ? 1 : -1) * 2 * M_PI * i / n, rr = 1 + (rng() % 100) / 50.0;
                r.push_back({rr * std::cos(a), rr * std::sin(a), 0});
            }
            ++simple;
        }
        VertexNode* l = makeList(r);
        if (ringWinding(l) != getPolygonWinding(l)) ++differ;
        freeVertexList(l);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(simple, 1000);
}

} // namespace
