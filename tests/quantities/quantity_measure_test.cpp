// Measurements of picked geometry written into the current item, run with the answers a user
// types at their prompts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quantities/quantity_items.h"
#include "quantities/quantity_measure.h"
#include "quantities/polygon_terms.h"
#include "common/carrier_insert.h"
#include "common/entutil.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/rooms/room_fixture.h"

namespace {

using roomtest::RoomDrawing;

// Runs the measuring functions as a user would, by queuing the answers to their prompts and then
// comparing the expression lines they leave in the current item. The helpers draw lines and arcs
// into the fixture's drawing, measure() builds a new CDDCOMP with one item and returns its lines,
// and value() evaluates a line on that same object. So a test draws first, measures next and
// evaluates last. Drawing units are centimetres against metres in the expressions: 300 is written
// 3.00.
class PickedQuantities : public RoomDrawing {
protected:
    void SetUp() override
    {
        RoomDrawing::SetUp();
        setGeometricTolerance(1.0);
    }
    // Answers are queued before fn runs, because fn reads them as it prompts; their order must
    // match the order of the prompts. Each call replaces q, so lines from an earlier measurement
    // never mix with the new ones.
    template <class Fn>
    std::vector<std::string> measure(const std::vector<std::string>& answers, Fn&& fn)
    {
        q = std::make_unique<CDDCOMP>();
        q->currentItem = &q->addItem("Voce", "", "", "");
        for (const std::string& l : answers) session->input().push(l);
        fn(*q);
        return q->currentItem->expressions;
    }
    // Needs an earlier measure(), since q is null until then. A result other than 1 fails the test
    // without stopping it, and the line is shown with the failure.
    double value(const std::string& line)
    {
        double v = 0.0;
        EXPECT_EQ(q->evaluateQuantityExpression(line, v), 1) << line;
        return v;
    }
    // A failed ASSERT here returns from the helper alone; the calling test carries on.
    void line(double x0, double y0, double x1, double y1)
    {
        const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE));
        ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    }
    // Angles are in radians, counterclockwise from the x axis, so 0 to gPi is the upper half
    // circle.
    void arc(double cx, double cy, double r, double start, double end)
    {
        const double c[3] = {cx, cy, 0};
        OdRbList l(odutBuildList(RTDXF0, "ARC", 8, "0", 10, c, 40, r, 50, start, 51, end, RTNONE));
        ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    }
    std::unique_ptr<CDDCOMP> q;
};

TEST_F(PickedQuantities, PointsGiveLengthsHeightTimesLengthsOrAnArea)
{
    // The closing empty answer ends the point prompts. The two legs of 300 and 400 make a right
    // triangle, hence (3.00*4.00)/2 when the empty first answer asks for the area.
    const std::vector<std::string> path = {"0,0", "300,0", "300,400", ""};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), path.begin(), path.end());
        return head;
    };
    EXPECT_EQ(measure(with({"Lunghezza"}), measurePoints), (std::vector<std::string>{"3.00+4.00"}));
    EXPECT_EQ(measure(with({"Harea", "250"}), measurePoints), (std::vector<std::string>{"2.50*(3.00+4.00)"}));
    EXPECT_EQ(measure(with({""}), measurePoints), (std::vector<std::string>{"(3.00*4.00)/2"}));
    // Escape halfway leaves the item as it was.
    EXPECT_TRUE(measure({"", "0,0", "*cancel*"}, measurePoints).empty());
}

TEST_F(PickedQuantities, AnAreaOfTooManyTermsBecomesTheCommentLine)
{
    // A strip 6000 long and 100 high carrying 30 teeth, each 100 wide and 200 high. The loop walks
    // the top from right to left so the outline stays in order: k = 29 gives 6000,300 then
    // 5900,300 then 5900,100 then 5800,100, where the next tooth rises.
    std::vector<std::string> comb{"", "0,0", "6000,0"};
    for (int k = 30; k-- > 0;) {
        comb.push_back(std::to_string(k * 200 + 200) + ",300");
        comb.push_back(std::to_string(k * 200 + 100) + ",300");
        comb.push_back(std::to_string(k * 200 + 100) + ",100");
        comb.push_back(std::to_string(k * 200) + ",100");
    }
    comb.push_back("");
    EXPECT_EQ(measure(comb, measurePoints), (std::vector<std::string>{"*Espressione troppo lunga"}));
}

TEST_F(PickedQuantities, ChainsOfLinesAndArcs)
{
    // A room of three lines closed by a half circle on its top side.
    line(0, 0, 400, 0);
    line(400, 0, 400, 300);
    // Runs from 400,300 over the top to 0,300, joining the ends of the two side lines. With a
    // radius of 2 m its area is 0.5*4.00*3.14, where 4.00 is the radius squared.
    arc(200, 300, 200, 0.0, gPi);
    line(0, 300, 0, 0);
    const std::vector<std::string> area = measure({"", "200,0"}, measureSegments);
    ASSERT_EQ(area.size(), 1u);
    EXPECT_EQ(area[0], "(3.00*4.00)+(0.5*4.00*3.14)");
    EXPECT_NEAR(value(area[0]), 12.0 + 0.5 * 4.0 * 3.14, 1e-12);
    const std::vector<std::string> length = measure({"Lunghezza", "200,0"}, measureSegments);
    ASSERT_EQ(length.size(), 1u);
    // The arc adds radius times angle, 2.0*3.142; pi has three decimals here but two in the area.
    EXPECT_NEAR(value(length[0]), 4.0 + 3.0 + 3.0 + 2.0 * 3.142, 1e-9) << length[0];

    // An open chain has no area: said, and nothing written.
    line(1000, 0, 1400, 0);
    line(1400, 0, 1400, 300);
    EXPECT_TRUE(measure({"", "1200,0"}, measureSegments).empty());
    EXPECT_THAT(output(), ::testing::HasSubstr("Poligono non definibile o contorno non chiuso"));
    // A text is no line or arc: said, and asked again.
    const double at[3] = {2000, 0, 0};
    OdRbList text(odutBuildList(RTDXF0, "TEXT", 8, "0", 10, at, 40, 10.0, 1, "x", RTNONE));
    gcdbEntMake(text.get());
    // The first pick hits the text and is refused, the second takes the open chain, which still
    // has a length of 4.00+3.00.
    EXPECT_EQ(measure({"Lunghezza", "2000,0", "1200,0"}, measureSegments), (std::vector<std::string>{"4.00+3.00"}));
    EXPECT_THAT(output(), ::testing::HasSubstr("Selezionare solo archi, cerchi o linee"));
}

TEST_F(PickedQuantities, RoofElementsInTheirTruePlaneLessTheirHoles)
{
    struct Case {
        const char* name;
        rooftest::ElementSpec element;
        double area;  // m2 by hand
        double holes; // m2 by hand
    };
    // The true area is the plan area divided by the cosine of the slope: 24 / 0.866 is about 27.71
    // m2.
    const double slope = 30.0 * gPi / 180.0;
    rooftest::ElementSpec across; // the eaves at 30 degrees to x: it falls along x and y
    across.rings = {rooftest::onPitch({{0, 0}, {600, 0}, {600, 400}, {0, 400}}, {0, 0, 0}, gPi / 6, 30.0, 300.0)};
    const Case cases[] = {
        {"pitch rising along y", rooftest::singlePitch(), 6.0 * 4.0 / std::cos(slope), 0.0},
        {"pitch rising along x and y", across, 6.0 * 4.0 / std::cos(slope), 0.0},
        {"slab with a hole", rooftest::slabWithHole(), 10.0 * 8.0, 2.0 * 2.0},
    };
    for (const Case& c : cases) {
        ads_name e;
        rooftest::makeElement(c.element, e);
        OdRbList list(gcdbEntGet(e));
        // Group code 5 is the entity handle. The pointer leads into list, which must stay alive
        // until the answer string is built.
        const resbuf* handle = findResbufByCode(list.get(), 5);
        ASSERT_NE(handle, nullptr);
        const std::vector<std::string> lines =
            measure({std::string("#") + handle->resval.rstring, ""}, measureRoofElements);
        ASSERT_FALSE(lines.empty()) << c.name;
        double sum = 0.0;
        // Lines starting with '*' are comments and have no value. The deduction line is negative,
        // so a plain sum gives the net area: 80 - 4 = 76 for the slab.
        for (const std::string& l : lines)
            if (l[0] != '*') sum += value(l);
        // Two-decimal terms: a few hundredths of a square metre.
        EXPECT_NEAR(sum, c.area - c.holes, 0.05) << c.name << ": " << lines[0];
        if (c.holes > 0) {
            ASSERT_EQ(lines.size(), 3u) << c.name;
            EXPECT_EQ(lines[1], "*a detrarre");
            EXPECT_EQ(lines[2][0], '-');
        }
        gcdbEntDel(e);
    }
    EXPECT_THAT(output(), ::testing::HasSubstr("1 elementi di copertura selezionati e computati"));
}

TEST_F(PickedQuantities, WithoutACurrentItemNothingIsWritten)
{
    // No current item is set, so there is nowhere to write; the measurements must not create an
    // item themselves.
    CDDCOMP none;
    line(0, 0, 100, 0);
    for (const std::string& l : {"ALL", ""}) session->input().push(l);
    measureObjects(none, true);
    EXPECT_TRUE(none.items.empty());
    measureWalls(none, WallMeasure::Volume);
    EXPECT_TRUE(none.items.empty());
}

TEST_F(PickedQuantities, TheDecompositionIsDrawnOnTheLayerOfItsMode)
{
    for (const auto mode : {DecompositionMode::Counted, DecompositionMode::Deducted}) {
        VertexNode* p = nullptr;
        // An L-shape: 600 by 200 at the bottom with 200 by 300 standing on its left end.
        for (const auto& v : {GeomPoint{0, 0, 0}, GeomPoint{600, 0, 0}, GeomPoint{600, 200, 0}, GeomPoint{200, 200, 0},
                              GeomPoint{200, 500, 0}, GeomPoint{0, 500, 0}})
            appendVertex(&p, v[0], v[1], v[2], 0, nullptr, 0);
        std::string e;
        ASSERT_TRUE(polygonToExpression(p, e, 0.01, 2, true, mode, 250));
        // The storey layer of the level: EDFX, the name, "$" and the level.
        const char* base = mode == DecompositionMode::Counted ? "EDFXdecomposizioni$0" : "EDFXdecomposizioni-$0";
        ads_name ss;
        // Filtering on the full layer name keeps the passes apart, as the lines drawn by the first
        // mode are still in the drawing during the second.
        OdRbList filter(odutBuildList(RTDXF0, "LINE", 8, base, RTNONE));
        ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, filter.get(), ss), RTNORM) << base;
        int32_t n = 0;
        gcedSSLength(ss, &n);
        gcedSSFree(ss);
        EXPECT_EQ(n, 8) << base; // two rectangles of four sides
    }
}

// A carrier INSERT with the xdata of each application, texts only.
void makeObject(const std::vector<std::pair<const char*, std::vector<std::string>>>& apps)
{
    OdRbList x;
    for (const auto& [app, texts] : apps) {
        // An application name must be registered before xdata can be attached under it. Code 1001
        // then opens its group, and the 1000 strings that follow belong to it.
        registerAppIfMissing(app);
        x.append(odutBuildList(1001, app, RTNONE));
        for (const std::string& t : texts) x.append(odutBuildList(1000, t.c_str(), RTNONE));
    }
    ASSERT_EQ(makeXdataCarrierInsert(x.release()), RTNORM);
}

TEST_F(PickedQuantities, OpeningsAndObjectsByTheirQuantityData)
{
    // The TERNACOMP texts go in threes: key, description, expression. With true, the "edfxinfissi"
    // triple of the first object is taken; its "ALTRO" triple matches nothing in either run.
    makeObject({{"EDFX5$_$TAG3DISTR-", {"x"}},
                {"EDFX5$_$TERNACOMP-", {"ALTRO", "x", "9", "edfxinfissi", "Finestra", "1.20*1.40"}}});
    // Both keys match the item "Voce" whatever their case, yet just the first triple is written:
    // 2*3 and not 5.
    makeObject({{"EDFX5$_$TERNACOMP-", {"voce", "Tinteggiatura", "2*3", "Voce", "seconda", "5"}}});
    EXPECT_EQ(measure({"ALL", ""}, [](CDDCOMP& c) { measureObjects(c, true); }),
              (std::vector<std::string>{"1.20*1.40"}));
    EXPECT_EQ(measure({"ALL", ""}, [](CDDCOMP& c) { measureObjects(c, false); }), (std::vector<std::string>{"2*3"}));
    ASSERT_TRUE(setSetupShort(11, 1)); // the description as a comment line before
    EXPECT_EQ(measure({"ALL", ""}, [](CDDCOMP& c) { measureObjects(c, false); }),
              (std::vector<std::string>{"*Tinteggiatura", "2*3"}));
}

} // namespace
