#include <cmath>
#include <string>

#include "common/contour.h"
#include "geom_test_util.h"
#include "host/hostinput.h"

namespace {
const double kPi = std::acos(-1.0);

// What the host's command line showed.
std::string gPrinted;

class Contours : public GeomTest {
protected:
    void SetUp() override
    {
        GeomTest::SetUp();
        gch::setOutputSink([](std::string_view s) { gPrinted.append(s); });
        // Not at the start of a line, where the host drops a leading line end.
        gch::hostWrite("|");
        gPrinted.clear();
    }
    void TearDown() override
    {
        gch::setOutputSink(nullptr);
        GeomTest::TearDown();
    }
};

void expectOnCircle(const VertexNode* l, const GeomPoint& c, double r)
{
    for (; l; l = l->next) EXPECT_NEAR(std::hypot(l->x - c[0], l->y - c[1]), r, 1e-9);
}

TEST_F(Contours, ChordsOfAHalfCircle)
{
    double c[3] = {0, 0, 0}, area = 0;
    VertexNode* l = approximateArcByChords(100, c, 10, 0, kPi, &area, 1, std::nullopt);
    auto p = points(l);
    ASSERT_EQ(p.size(), 4u); // chord limited by the radius: steps of pi/3
    EXPECT_NEAR(std::atan2(p[1].y, p[1].x), kPi / 3, 1e-12);
    EXPECT_NEAR(std::atan2(p[2].y, p[2].x), 2 * kPi / 3, 1e-12);
    EXPECT_NEAR(p[3].x, -10, 1e-12);
    expectOnCircle(l, c, 10);
    EXPECT_NEAR(area, 3 * 0.5 * 100 * (kPi / 3 - std::sin(kPi / 3)), 1e-9);
    freeVertexList(l);
}

TEST_F(Contours, UnalignedChordsSitOnMultiplesOfTheStep)
{
    double c[3] = {5, 5, 2}, area = 0;
    const double start = 0.3, end = 2.5;
    VertexNode* l = approximateArcByChords(1, c, 10, start, end, &area, 0, std::nullopt);
    double step = 2 * std::asin(1.0 / 20.0);
    auto p = points(l);
    ASSERT_GE(p.size(), 3u);
    EXPECT_NEAR(std::atan2(p[0].y - 5, p[0].x - 5), start, 1e-12);
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        double a = std::atan2(p[i].y - 5, p[i].x - 5);
        double k = a / step;
        EXPECT_NEAR(k, std::round(k), 1e-9);
        EXPECT_EQ(p[i].z, 2);
    }
    EXPECT_NEAR(std::atan2(p.back().y - 5, p.back().x - 5), end, 1e-12);
    expectOnCircle(l, c, 10);
    // The first intermediate vertex is the first multiple of the step at least gTolerance
    // past the start (here 3 steps fall only 0.00012 past it, so it is the fourth).
    EXPECT_NEAR(std::atan2(p[1].y - 5, p[1].x - 5), 4 * step, 1e-12);
    // Area between arc and chords: the sector minus the polygon fan from the centre.
    double fan = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        fan += 0.5 * ((p[i].x - 5) * (p[i + 1].y - 5) - (p[i + 1].x - 5) * (p[i].y - 5));
    EXPECT_NEAR(area, 0.5 * 100 * (end - start) - fan, 1e-9);
    freeVertexList(l);
    EXPECT_EQ(approximateArcByChords(1, c, 1e-9, 0, 1, &area, 0, std::nullopt), nullptr);
    EXPECT_EQ(approximateArcByChords(1e-12, c, 10, 0, 1, &area, 0, std::nullopt), nullptr);
}

TEST_F(Contours, ArcInItsOwnPlane)
{
    // An arc with a tilted normal: every chord vertex lies on the circle in space.
    GeomPoint n{0, 1, 1};
    GeomPoint cw{3, 4, 5}, ce;
    ce = wcsToEcs(n, cw);
    VertexNode* l = approximateArcByChords(2, cw, 6, 0, kPi / 2, nullptr, 1, n);
    ASSERT_NE(l, nullptr);
    for (VertexNode* v = l; v; v = v->next) {
        double d = std::sqrt((v->x - 3) * (v->x - 3) + (v->y - 4) * (v->y - 4) + (v->z - 5) * (v->z - 5));
        EXPECT_NEAR(d, 6, 1e-9);
        EXPECT_NEAR((v->x - 3) * n[0] + (v->y - 4) * n[1] + (v->z - 5) * n[2], 0, 1e-9);
    }
    freeVertexList(l);
}

ContourSegment* line(double x0, double y0, double x1, double y1, ContourSegment* next)
{
    GeomPoint a{x0, y0, 0}, b{x1, y1, 0};
    return initContourSegment(a, b, std::nullopt, 0, next);
}

TEST_F(Contours, LooseLinesChainIntoARectangle)
{
    // First line given as the initial chain; the others in scrambled order and directions.
    ContourSegment* segs = line(0, 5, 0, 0, line(10, 0, 10, 5, line(10, 5, 0, 5, nullptr)));
    GeomPoint S{0, 0, 0}, E{10, 0, 0};
    VertexNode* init = makeList({{0, 0, 0}, {10, 0, 0}}, kEdgeLineEnd);
    ContourSegment* chained = nullptr;
    VertexNode* poly = chainSegmentsIntoContour(0, segs, S, E, init, 3, 1.0, &chained);
    // The left side is put in front (its end meets S), the others follow E; the closing
    // vertex is not repeated.
    auto p = points(poly);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 5);
    EXPECT_EQ(p[1].x, 0);
    EXPECT_EQ(p[1].y, 0);
    EXPECT_EQ(p[3].x, 10);
    EXPECT_EQ(p[3].y, 5);
    for (VertexNode* v = poly; v; v = v->next) EXPECT_EQ(v->edge, kEdgeLineEnd);
    EXPECT_EQ(countListNodes(chained), 3);
    for (ContourSegment* s = segs; s; s = s->next) EXPECT_EQ(s->kind, 2);
    EXPECT_TRUE(gPrinted.empty());
    freeVertexList(poly);
    freeContourSegments(segs);
    freeContourSegments(chained);
}

TEST_F(Contours, AnOpenChainIsNotAContour)
{
    ContourSegment* segs = line(10, 0, 10, 5, line(10, 5, 0, 5, nullptr));
    GeomPoint S{0, 0, 0}, E{10, 0, 0};
    VertexNode* init = makeList({{0, 0, 0}, {10, 0, 0}}, kEdgeLineEnd);
    EXPECT_EQ(chainSegmentsIntoContour(0, segs, S, E, init, 2, 1.0, nullptr), nullptr);
    EXPECT_EQ(gPrinted, kMsgContourNotClosed);
    freeContourSegments(segs);
    // Paths may ask for the open chain.
    segs = line(10, 0, 10, 5, line(10, 5, 0, 5, nullptr));
    init = makeList({{0, 0, 0}, {10, 0, 0}}, kEdgeLineEnd);
    VertexNode* path = chainSegmentsIntoContour(0, segs, S, E, init, 2, 1.0, nullptr, 1);
    EXPECT_EQ(countListNodes(path), 4);
    freeVertexList(path);
    freeContourSegments(segs);
}

TEST_F(Contours, PolylineWithABulgedSide)
{
    // Rectangle 0,0 - 10,0 - 10,6 - 0,6 whose right side bulges outwards (half circle).
    PolylineVertex v[4] = {{0, 0, 0}, {10, 0, 1.0}, {10, 6, 0}, {0, 6, 0}};
    GeomPoint pick{5, 0, 0};
    GeomPoint up{0, 0, 1};
    ContourSegment* segs = polylineSegmentsFromVertices(v, 4, 1, 0, up, pick);
    ASSERT_NE(segs, nullptr);
    EXPECT_EQ(segs->kind, 0); // the picked bottom side first
    EXPECT_EQ(segs->first[0], 0);
    EXPECT_EQ(segs->second[0], 10);
    EXPECT_EQ(countListNodes(segs), 4);
    // The others in reverse order: left side, top, then the arc.
    EXPECT_EQ(segs->next->first[1], 6);
    EXPECT_EQ(segs->next->next->next->kind, 1);
    const ContourSegment* arc = segs->next->next->next;
    EXPECT_NEAR(arc->first[0], 10, 1e-12);
    EXPECT_NEAR(arc->first[1], 3, 1e-12);
    EXPECT_NEAR(arc->second[0], 3, 1e-12);
    VertexNode* poly = contourSegmentsToVertexList(segs, 0, 1.0);
    ASSERT_NE(poly, nullptr);
    int arcPts = 0, corners = 0;
    GeomPoint c{10, 3, 0};
    for (VertexNode* q = poly; q; q = q->next) {
        if (q->edge == kEdgeArcChord) {
            ++arcPts;
            EXPECT_NEAR(std::hypot(q->x - c[0], q->y - c[1]), 3, 1e-9);
            EXPECT_GE(q->x, 10 - 1e-9);
        } else {
            EXPECT_EQ(q->edge, kEdgeLineEnd);
            ++corners;
        }
    }
    EXPECT_GT(arcPts, 5);
    EXPECT_EQ(corners + arcPts, countListNodes(poly));
    double area = std::fabs(shoelace(points(poly)));
    EXPECT_GT(area, 60.0);
    EXPECT_LT(area, 60.0 + 0.5 * kPi * 9);
    freeVertexList(poly);
    // A negative bulge curves inwards: the arc is then on the left of the side.
    PolylineVertex w[4] = {{0, 0, 0}, {10, 0, -1.0}, {10, 6, 0}, {0, 6, 0}};
    segs = polylineSegmentsFromVertices(w, 4, 1, 0, up, pick);
    poly = contourSegmentsToVertexList(segs, 4, 1.0);
    ASSERT_NE(poly, nullptr);
    arcPts = 0;
    for (VertexNode* q = poly; q; q = q->next)
        if (q->edge == kEdgeArcChord) {
            ++arcPts;
            EXPECT_LE(q->x, 10 + 1e-9);
        }
    EXPECT_EQ(arcPts, 3); // four equal parts; both ends belong to the straight sides
    EXPECT_NEAR(std::fabs(shoelace(points(poly))), 60.0 - 4 * 0.5 * 9 * std::sin(kPi / 4), 1e-9);
    freeVertexList(poly);
    EXPECT_EQ(polylineSegmentsFromVertices(v, 0, 1, 0, up, pick), nullptr);
}

} // namespace
