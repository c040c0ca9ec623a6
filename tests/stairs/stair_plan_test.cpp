// The plan drawing: where the section falls, the walking line and its marks, parapet lines,
// a side that the section line misses, and the outline handed to the cadastral export.
#include <gtest/gtest.h>

#include "common/service_registry.h"
#include "stairs/services/cadastral_collector_service.h"
#include "stairs/stair_geom.h"
#include "tests/stairs/stair_fixture.h"
#include "ui/uidriver.h"

using namespace stairtest;

namespace {

class StairPlan : public StairDrawing {
protected:
    // The model read at the origin and its plan built, as generation builds it.
    void plan(StairModel m, CSCALA& s)
    {
        m.insertion = OdGePoint3d::kOrigin;
        OdRbList data(stairEntityData(m));
        ASSERT_TRUE(s.readModeScaleXdata(data.get(), m.insertion, 0.0, 0)) << output();
        s.buildPlanDrawing();
    }
    static std::vector<PlanSegment> withCode(const PlanSegmentList& l, int code)
    {
        std::vector<PlanSegment> out;
        for (const PlanSegment& s : l)
            if (s.code == code) out.push_back(s);
        return out;
    }
    // A straight flight of n step lines 30 apart.
    static StairModel flight(int n)
    {
        StairModel m = straightFlight();
        m.steps.clear();
        for (int i = 0; i < n; ++i) m.steps.push_back(line(0, 30.0 * i, 100, 30.0 * i));
        m.side1 = {line(0, 0, 0, 30.0 * (n - 1))};
        m.side2 = {line(100, 0, 100, 30.0 * (n - 1))};
        return m;
    }
};

TEST_F(StairPlan, TheSectionFallsOnTheStepOfTheSectionHeight)
{
    struct Case {
        int steps;
        double sectionHeight;
        int sectionStep;
    };
    for (const Case& c : {Case{18, 140.0, 8}, Case{18, 400.0, 16}, Case{3, 20.0, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.steps << " " << c.sectionHeight);
        StairModel m = flight(c.steps);
        m.sectionHeight = c.sectionHeight;
        m.startPlanMode = 0;
        CSCALA s;
        plan(m, s);
        // Section line 1 crosses the section step at its middle.
        bool found = false;
        for (const PlanSegment& p : withCode(s.planStart, 4)) {
            const double mx = (p.first.x + p.second.x) / 2, my = (p.first.y + p.second.y) / 2;
            if (std::fabs(p.first.y - p.second.y) > 1 && std::fabs(mx - 50) < 1e-6 &&
                std::fabs(my - 30.0 * (c.sectionStep - 1)) < 1e-6)
                found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(StairPlan, TheArrivalStoreyShowsTheStairFromTheSecondSectionLineOn)
{
    StairModel m = landingFlight(); // arrival plan mode 0, arrival 288 above the start
    CSCALA s;
    plan(m, s);
    ASSERT_FALSE(s.planArrival.empty());
    EXPECT_EQ(s.arrivalPlanMode, 0);
    auto has = [](const std::vector<PlanSegment>& l, double y) {
        for (const PlanSegment& p : l)
            if (std::fabs(p.first.y - y) < 1e-9 && std::fabs(p.second.y - y) < 1e-9 &&
                std::fabs(p.first.distanceTo(p.second) - 120.0) < 1e-9)
                return true;
        return false;
    };
    EXPECT_TRUE(has(withCode(s.planArrival, 2), 0.0));   // the first step line beyond
    EXPECT_TRUE(has(withCode(s.planArrival, 4), 540.0)); // the last one in the outline
    // The steps below the section are not drawn, those above between the parapets.
    auto stepAt = [&](double y) {
        for (const PlanSegment& p : withCode(s.planArrival, 1))
            if (std::fabs(p.first.y - y) < 1e-9 && std::fabs(p.second.y - y) < 1e-9) return true;
        return false;
    };
    EXPECT_FALSE(stepAt(30.0));
    EXPECT_TRUE(stepAt(360.0));
    // The same levels: no arrival plan.
    m.arrivalLevel = m.startLevel;
    CSCALA one;
    plan(m, one);
    EXPECT_TRUE(one.planArrival.empty());
}

TEST_F(StairPlan, TheWalkingLineFollowsTheFlight)
{
    // A straight flight: one line from the middle of the first step line to that of the last,
    // a circle at its start, an arrow at its end.
    StairModel m = straightFlight();
    m.startPlanMode = 1;
    m.walkLineStart = 2;
    CSCALA s;
    plan(m, s);
    const auto walk = withCode(s.planStart, 3);
    ASSERT_EQ(walk.size(), 4u);
    int along = 0;
    for (const PlanSegment& p : walk)
        if (p.first.isEqualTo(OdGePoint3d(50, 0, 0)) && p.second.isEqualTo(OdGePoint3d(50, 330, 0))) ++along;
    EXPECT_EQ(along, 1);
    const auto circles = withCode(s.planStart, 13);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_TRUE(circles[0].first.isEqualTo(OdGePoint3d(50, 0, 0)));
    EXPECT_DOUBLE_EQ(circles[0].radius(), m.walkLineMarkSize);

    // Winders about one point: a line, one arc about it, a line.
    StairModel l = windersL();
    l.startPlanMode = 1;
    CSCALA w;
    plan(l, w);
    const auto arcs = withCode(w.planStart, -3);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_TRUE(arcs[0].first.isEqualTo(OdGePoint3d(100, 270, 0)));
    EXPECT_NEAR(arcs[0].radius(), 50.0, 1e-9);
    EXPECT_NEAR(getCcwSweep(arcs[0].second.y, arcs[0].second.z), gPi / 2, 1e-9);

    // A quarter turn without winders breaks the line in two, each with its start and arrow.
    StairModel q = windersL();
    q.startPlanMode = 1;
    q.walkLineStart = 2;
    q.steps.erase(q.steps.begin() + 9, q.steps.begin() + 11); // the two winders
    q.steps[9] = line(100, 370, 100, 270);
    CSCALA t;
    plan(q, t);
    EXPECT_EQ(withCode(t.planStart, 13).size(), 2u);
    EXPECT_TRUE(withCode(t.planStart, -3).empty());
    EXPECT_EQ(withCode(t.planStart, 3).size(), 2u + 2u * 3u);

    // No mark at the start when asked for none.
    StairModel n = straightFlight();
    n.startPlanMode = 1;
    n.walkLineStart = 0;
    CSCALA u;
    plan(n, u);
    EXPECT_EQ(withCode(u.planStart, 3).size(), 4u);
    EXPECT_TRUE(withCode(u.planStart, 13).empty());
}

TEST_F(StairPlan, ParapetLinesOnlyWithAWidthAndTheInnerStepsBetweenThem)
{
    for (double width : {0.0, 5.0}) {
        SCOPED_TRACE(width);
        StairModel m = straightFlight();
        m.startPlanMode = 1;
        for (double& p : m.parapets) p = width;
        CSCALA s;
        plan(m, s);
        // Slot 4: the two sides, the first and last step line, and a parapet line a side.
        const auto outline = withCode(s.planStart, 4);
        EXPECT_EQ(outline.size(), width > 0 ? 6u : 4u);
        for (const PlanSegment& p : withCode(s.planStart, 1))
            EXPECT_NEAR(p.first.distanceTo(p.second), 100.0 - 2 * width, 1e-9);
        if (width > 0) {
            int parapets = 0;
            for (const PlanSegment& p : outline)
                if (std::fabs(p.first.x - width) < 1e-9 && std::fabs(p.second.x - width) < 1e-9) ++parapets;
            EXPECT_EQ(parapets, 1);
        }
    }
}

TEST_F(StairPlan, ASideTheSectionLineMissesIsDrawnWholeAfterAMessage)
{
    StairModel m = flight(3);
    m.sectionLineAngle = 1.2; // steep enough to pass beyond both sides' ends
    m.startPlanMode = 0;
    uiClearMessageBoxLog();
    CSCALA s;
    plan(m, s);
    const auto& log = uiMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "Non trovo intersezione sul lato. Cambiare la quota di sezione scala");
    int sides = 0;
    for (const PlanSegment& p : withCode(s.planStart, 4))
        if (std::fabs(p.first.x - p.second.x) < 1e-9 && std::fabs(p.first.distanceTo(p.second) - 60.0) < 1e-9)
            ++sides;
    EXPECT_EQ(sides, 2);
}

// A collector that keeps what it is given.
class FakeCollector : public CadastralCollectorService {
public:
    Matrix4x4 transformation() const override
    {
        Matrix4x4 m;
        const double at[3] = {1000.0, 500.0, 0.0};
        setTranslationMatrix(&m, at);
        return m;
    }
    void addCircle(const OdGePoint3d& c, double, int cls) override { add(c, cls); }
    void addLine(const OdGePoint3d& a, const OdGePoint3d&, int cls) override { add(a, cls); }
    void addArc(const OdGePoint3d& c, double, double, double, int cls) override { add(c, cls); }
    int count = 0;
    int otherClass = 0;
    double minX = 1e300;

private:
    void add(const OdGePoint3d& p, int cls)
    {
        ++count;
        if (cls != kCadastralStairClass) ++otherClass;
        minX = std::min(minX, p.x);
    }
};

TEST_F(StairPlan, TheCadastralExportGetsTheStartPlanThroughItsService)
{
    StairModel m = straightFlight();
    m.insertion = OdGePoint3d(1000, 500, 0);
    OdRbList data(stairEntityData(m));
    {
        CSCALA s;
        ASSERT_TRUE(s.readModeScaleXdata(data.get(), m.insertion, 0.0, -100));
        ScopedService<CadastralCollectorService> none(nullptr);
        EXPECT_FALSE(s.addPlanOutlineToCollector());
    }
    FakeCollector collector;
    ScopedService<CadastralCollectorService> scoped(&collector);
    CSCALA s;
    ASSERT_TRUE(s.readModeScaleXdata(data.get(), m.insertion, 0.0, -100));
    ASSERT_TRUE(s.addPlanOutlineToCollector());
    EXPECT_EQ(collector.count, static_cast<int>(s.planStart.size()));
    EXPECT_GT(collector.count, 10);
    EXPECT_EQ(collector.otherClass, 0);
    EXPECT_NEAR(collector.minX, 1000.0, 1e-9);
}

} // namespace
