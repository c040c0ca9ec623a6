// The outline graph of an opening drawn in elevation: segments split where they cross, repeats
// and loose ends dropped, the closed region around a point.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/vertexlist.h"
#include "parobj/outline_graph.h"

namespace {

void square(OutlineGraph& g, double x0, double y0, double x1, double y1)
{
    const double p[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) g.addSegment(p[k], p[(k + 1) % 4]);
}

// The region's corners as "x,y" in a set, and its signed area.
std::set<std::string> corners(VertexNode* ring, double* area = nullptr)
{
    std::set<std::string> out;
    double a = 0.0;
    for (VertexNode* v = ring; v; v = v->next) {
        const VertexNode* w = v->next ? v->next : ring;
        a += v->x * w->y - w->x * v->y;
        out.insert(std::to_string(static_cast<int>(std::lround(v->x))) + "," +
                   std::to_string(static_cast<int>(std::lround(v->y))));
    }
    if (area) *area = a / 2.0;
    freeVertexList(ring);
    return out;
}

TEST(OutlineGraph, CrossingSquaresAreSplitAndTheOverlapIsARegion)
{
    OutlineGraph g(0.001);
    square(g, 0, 0, 100, 100);
    square(g, 50, 50, 150, 150);
    g.clean();
    EXPECT_EQ(g.segments().size(), 12u); // each square's two crossed edges in two
    const double inOverlap[2] = {75, 75};
    double area = 0;
    EXPECT_EQ(corners(g.findRegionAroundPoint(inOverlap, false), &area),
              (std::set<std::string>{"50,50", "100,50", "100,100", "50,100"}));
    EXPECT_NEAR(std::fabs(area), 2500.0, 1e-6);
    const double inFirst[2] = {20, 20};
    EXPECT_EQ(corners(g.findRegionAroundPoint(inFirst, false), &area),
              (std::set<std::string>{"0,0", "100,0", "100,50", "50,50", "50,100", "0,100"}));
    EXPECT_NEAR(std::fabs(area), 7500.0, 1e-6);
}

TEST(OutlineGraph, RepeatsAndLooseEndsLeaveTheGraph)
{
    OutlineGraph g(0.001);
    square(g, 0, 0, 10, 10);
    square(g, 0, 0, 10, 10); // drawn twice
    const double a[2] = {10, 0}, b[2] = {0, 0};
    g.addSegment(a, b); // again, the other way
    // A tail hanging off a corner, and a chain of two loose segments.
    const double t0[2] = {10, 10}, t1[2] = {20, 20}, t2[2] = {30, 20};
    g.addSegment(t0, t1);
    g.addSegment(t1, t2);
    g.clean();
    EXPECT_EQ(g.segments().size(), 4u);
    const double inside[2] = {5, 5};
    EXPECT_EQ(corners(g.findRegionAroundPoint(inside, false)).size(), 4u);
}

TEST(OutlineGraph, NoRegionOnAnEdgeOrOutsideEveryClosedChain)
{
    OutlineGraph g(0.001);
    square(g, 0, 0, 10, 10);
    g.clean();
    const double onEdge[2] = {5, 0};
    EXPECT_EQ(g.findRegionAroundPoint(onEdge, false), nullptr);
    OutlineGraph empty(0.001);
    const double anywhere[2] = {5, 5};
    EXPECT_EQ(empty.findRegionAroundPoint(anywhere, false), nullptr);
}

TEST(OutlineGraph, AGridOfManyLinesGivesEveryCell)
{
    // 41 horizontal and 41 vertical lines: 1600 cells, each crossing found once.
    OutlineGraph g(0.001);
    for (int k = 0; k <= 40; ++k) {
        const double h0[2] = {0, k * 10.0}, h1[2] = {400, k * 10.0}, v0[2] = {k * 10.0, 0}, v1[2] = {k * 10.0, 400};
        g.addSegment(h0, h1);
        g.addSegment(v0, v1);
    }
    g.clean();
    EXPECT_EQ(g.segments().size(), 2u * 41 * 40);
    const double p[2] = {255, 135};
    EXPECT_EQ(corners(g.findRegionAroundPoint(p, false)),
              (std::set<std::string>{"250,130", "260,130", "260,140", "250,140"}));
}

} // namespace

// ---- labels read back over the graph -------------------------------------------------------------

#include "host/gcdb.h"
#include "parobj/opening_labels.h"
#include "parobj_fixture.h"

namespace {

class ComponentLabelsTest : public ParObjTest {};

void line(double x0, double y0, double x1, double y1, const char* layer = "0")
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
}

TEST_F(ComponentLabelsTest, LabelsInsideRegionsBecomeComponentsAndThoseOnAnEdgeDoNot)
{
    // A frame with a glass; and a line on the layer that takes no part.
    for (const auto& s : {std::array<double, 4>{0, 0, 100, 0}, {100, 0, 100, 150}, {100, 150, 0, 150}, {0, 150, 0, 0},
                          {10, 10, 90, 10}, {90, 10, 90, 140}, {90, 140, 10, 140}, {10, 140, 10, 10}})
        line(s[0], s[1], s[2], s[3]);
    line(0, 0, 100, 150, "SOLOFORATURA");
    const double a[3] = {50, 75, 0}, b[3] = {0, 75, 0}, c[3] = {-50, -50, 0};
    struct Label {
        const double* at;
        const char* layer;
        double thickness;
    };
    for (const Label& l : {Label{a, "VUOTO", 0.0}, Label{b, "3DFINESTRE", 6.0}, Label{c, "3DPORTE", 4.0}}) {
        CINFISSIETI r;
        r.layer = l.layer;
        r.thickness = l.thickness;
        for (int k = 0; k < 3; ++k) r.internalPoint[k] = r.textPoint[k] = l.at[k];
        r.textPoint[0] += 30;
        ASSERT_TRUE(r.writeLabel()) << output();
    }
    OutlineGraph graph(0.001);
    graph.collectFromDrawing(10.0);
    EXPECT_EQ(graph.segments().size(), 8u);
    const std::vector<OpeningComponent> parts = readComponentLabels(graph);
    // The label on the frame's edge and the one outside it are left out.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].layer, "VUOTO");
    EXPECT_EQ(parts[0].outline.size(), 4u);
}

} // namespace
