// The planes a wall's limit associations give, the plane chosen over a stretch and the split of
// a segment at outline edges, on roof elements written through the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/entutil.h"
#include "roofs/wall_limits.h"
#include "tests/roofs/wall_limits_fixture.h"

using namespace walllimits_test;

namespace {

struct Segments {
    FacciataSegment first, second;
    Segments() { first.next = &second; }
};

double heightAt(const FaldaPlane* p, double x, double y) { return -(p->a * x + p->b * y + p->d) / p->c; }

// A lower-limit pitch of 30 % and thickness 30 is its top face, 30 / cos(atan 0.3) = 31.3 above
// the stored outline; a horizontal slab of thickness 25, 25 above; as an upper limit the pitch
// is its underside. Every outline lies at the base height.
TEST_F(WallLimits, LowerLimitsAreTopFaces)
{
    ads_name e;
    ElementSpec pitch;
    pitch.thickness = 30;
    pitch.rings = {onPitch({{0, 0}, {600, 0}, {600, 400}, {0, 400}}, {0, 0, 0}, 0.0, std::atan(0.3) * 180 / gPi, 300)};
    makeElement(pitch, e);
    const std::string pitchHandle = handleOf(e);
    ElementSpec slab = slabWithHole();
    slab.thickness = 25;
    makeElement(slab, e);
    const std::string slabHandle = handleOf(e);
    struct Case {
        std::string handle;
        bool upper;
        double rise; // above the stored surface at (100, 100)
        double stored;
    };
    const std::vector<Case> cases = {{pitchHandle, false, 30 / std::cos(std::atan(0.3)), 330},
                                     {pitchHandle, true, 0.0, 330},
                                     {slabHandle, false, 25.0, 300}};
    for (const Case& c : cases) {
        Segments w;
        (c.upper ? w.first.upperHandles : w.first.lowerHandles) = appendStringNode(c.handle, nullptr, 0);
        bool overlap = false;
        double constant = -1;
        FaldaPlane* planes = collectAssociatedLimitPlanes(&w.first, 50.0, overlap, constant, c.upper);
        ASSERT_NE(planes, nullptr);
        EXPECT_EQ(planes->next, nullptr);
        const double x = c.handle == slabHandle ? 2100 : 100;
        EXPECT_NEAR(heightAt(planes, x, 100), c.stored + c.rise, 1e-9) << c.upper;
        EXPECT_NEAR(c.rise, c.upper ? 0.0 : (c.handle == slabHandle ? 25.0 : 31.3), 0.05);
        for (const VertexNode* v = planes->outline; v; v = v->next) EXPECT_DOUBLE_EQ(v->z, 50.0);
        freeFaldaPlaneList(planes);
    }
}

// What is passed over without a word, and what the out-parameters become.
TEST_F(WallLimits, SkippedElementsAndOutParameters)
{
    makeDrawing(); // a pitch, a profile element, a 3-D stair rising to 50
    ads_name e;
    ElementSpec erased = singlePitch();
    makeElement(erased, e);
    const std::string gone = handleOf(e);
    gcdbEntDel(e);
    Segments w;
    for (const std::string& h : {gone, profile, stair}) w.first.upperHandles = appendStringNode(h, w.first.upperHandles, 0);
    w.first.upperLimit = 320;
    w.second.upperLimitFlag = -1;
    bool overlap = true;
    double constant = 0;
    FaldaPlane* planes = collectAssociatedLimitPlanes(&w.first, 0.0, overlap, constant, true);
    ASSERT_NE(planes, nullptr); // the stair alone
    EXPECT_EQ(planes->next, nullptr);
    EXPECT_FALSE(overlap);
    EXPECT_DOUBLE_EQ(constant, 320);
    freeFaldaPlaneList(planes);
    // Above the stair's top nothing qualifies.
    EXPECT_EQ(collectAssociatedLimitPlanes(&w.first, 60.0, overlap, constant, true), nullptr);
    // No associations: an upper limit leaves the out-parameters alone, a lower one takes the
    // stored lower height.
    Segments none;
    none.first.lowerLimit = 7;
    overlap = true;
    constant = 99;
    EXPECT_EQ(collectAssociatedLimitPlanes(&none.first, 0.0, overlap, constant, true), nullptr);
    EXPECT_DOUBLE_EQ(constant, 99);
    EXPECT_TRUE(overlap);
    EXPECT_EQ(collectAssociatedLimitPlanes(&none.first, 0.0, overlap, constant, false), nullptr);
    EXPECT_DOUBLE_EQ(constant, 0); // the second line's, set whatever its value
}

FaldaPlane* square(FaldaPlane* next, double x0, double size, double a, double d)
{
    auto* p = new FaldaPlane;
    p->a = a;
    p->c = 1;
    p->d = d;
    for (auto [x, y] : {std::pair{x0, 0.0}, {x0 + size, 0.0}, {x0 + size, size}, {x0, size}})
        appendVertex(&p->outline, x, y, 0.0, 1, nullptr, 0);
    p->next = next;
    return p;
}

// The choice over the midpoint: the lowest or the highest by the two switches; equal heights
// keep the first record; an edge counts as inside; no outline holding it, none.
TEST(LimitPlanes, PlaneAtTheMidpoint)
{
    // Heights at x 100: first -(0.5 * 100 - 400) = 350, second 200, third 200 (equal).
    FaldaPlane* planes = square(square(square(nullptr, 0, 200, 0, -200), 0, 200, 0, -200), 0, 200, 0.5, -400);
    const FaldaPlane* second = planes->next;
    struct Case {
        bool lowest, invert;
        const FaldaPlane* want;
    };
    for (const Case& c : {Case{false, false, planes}, Case{true, false, second}, Case{false, true, second},
                          Case{true, true, planes}})
        EXPECT_EQ(pickFaldaPlaneAtMidpoint(planes, {50, 100, 0}, {150, 100, 0}, c.lowest, c.invert), c.want)
            << c.lowest << c.invert;
    EXPECT_EQ(pickFaldaPlaneAtMidpoint(planes, {150, 0, 0}, {250, 0, 0}, true, false), second); // on the edge y 0
    EXPECT_EQ(pickFaldaPlaneAtMidpoint(planes, {500, 0, 0}, {600, 0, 0}, true, false), nullptr);
    freeFaldaPlaneList(planes);
}

// Q first, the crossings by their distance from Q, P last; a crossing at an end or two edges
// crossing at one point count once.
TEST(LimitPlanes, SegmentSplitAtOutlineEdges)
{
    FaldaPlane* planes = square(square(nullptr, 100, 100, 0, 0), 200, 100, 0, 0);
    auto xs = [&](const GeomPoint& p, const GeomPoint& q) {
        std::vector<double> out;
        VertexNode* l = splitSegmentAtFaldaEdges(p, q, planes);
        for (const VertexNode* v = l; v; v = v->next) out.push_back(v->x);
        freeVertexList(l);
        return out;
    };
    EXPECT_EQ(xs({0, 50, 0}, {400, 50, 0}), (std::vector<double>{400, 300, 200, 100, 0}));
    EXPECT_EQ(xs({100, 50, 0}, {300, 50, 0}), (std::vector<double>{300, 200, 100}));
    EXPECT_EQ(xs({120, 50, 0}, {180, 50, 0}), (std::vector<double>{180, 120}));
    freeFaldaPlaneList(planes);
}

} // namespace
