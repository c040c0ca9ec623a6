// Drag jigs driven by a queue.
#include "db_fixture.h"
#include "host/jig.h"

namespace {

// A preview line from a base point to the point being dragged, as the module's jigs draw.
class Preview : public OdDbEntity {
public:
    OdGePoint3d from, to;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        OdGePoint3d p[2] = {from, to};
        wd->subEntityTraits().setColor(2);
        wd->geometry().polyline(2, p);
        return true;
    }
};

class LineJig : public GcEdJig {
public:
    enum class Mode { kPoint, kPointFromBase, kDist, kAngle };
    Mode mode = Mode::kPoint;
    OdGePoint3d last{1e300, 0, 0}, base{0, 0, 0};
    double value = -1, lastValue = -1;
    int updates = 0;
    OdSmartPtr<Preview> preview = OdSmartPtr<Preview>(new Preview);

    DragStatus sampler() override
    {
        DragStatus s;
        if (mode == Mode::kDist || mode == Mode::kAngle) {
            double v = value;
            s = mode == Mode::kDist ? acquireDist(v, base) : acquireAngle(v, base);
            if (s != kNormal) return s;
            if (v == lastValue) return kNoChange;
            value = lastValue = v;
            return kNormal;
        }
        OdGePoint3d p;
        s = mode == Mode::kPoint ? acquirePoint(p) : acquirePoint(p, base);
        if (s != kNormal) return s;
        if (p == last) return kNoChange;
        last = p;
        return kNormal;
    }
    bool update() override
    {
        ++updates;
        preview->from = base;
        preview->to = last;
        return true;
    }
    OdDbEntity* entity() const override { return preview.get(); }
};

class JigTest : public DbHostTest {};

TEST_F(JigTest, DragStatusesFromTheQueue)
{
    LineJig jig;
    jig.setDispPrompt("\n%s: ", "Punto finale");
    jig.setKeywordList("Selezione Opzioni ANnulla TEstata");
    jig.setUserInputControls(GcEdJig::kNullResponseAccepted | GcEdJig::kAccept3dCoordinates);
    feed({"10,20", "10,20", "an", "TE", "", "*cancel*"});
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_NE(out.find("Punto finale: "), std::string::npos);
    ASSERT_EQ(jig.drawCount(), 1);
    ASSERT_EQ(jig.drawing().primitives().size(), 1u);
    const OdGiPrimitive& pr = jig.drawing().primitives()[0];
    EXPECT_EQ(pr.kind, OdGiPrimitive::kPolyline);
    EXPECT_EQ(pr.color, 2);
    EXPECT_DOUBLE_EQ(pr.points[1].y, 20);
    // The same point again: the sampler answers no change, nothing is redrawn.
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_EQ(jig.drawCount(), 1);
    EXPECT_EQ(jig.updates, 1);
    // Keywords answer their 1-based position; the jig can be dragged again after one.
    EXPECT_EQ(jig.drag(), 3);
    EXPECT_EQ(jig.drag(), 4);
    EXPECT_EQ(jig.drag(), GcEdJig::kNull);
    EXPECT_EQ(jig.drag(), GcEdJig::kCancel);
    EXPECT_EQ(jig.drag(), GcEdJig::kCancel); // the end of the input cancels
}

TEST_F(JigTest, EnterIsAskedAgainUnlessAcceptedAndElevationGivesZ)
{
    LineJig jig;
    jig.setDispPrompt("\nPunto: ");
    resbuf e;
    e.restype = RTREAL;
    e.resval.rreal = 270;
    ASSERT_EQ(gcedSetVar("ELEVATION", &e), RTNORM);
    feed({"", "3,4,99"});
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_DOUBLE_EQ(jig.last.z, 270); // 3-D input not accepted: the floor level
    jig.setUserInputControls(GcEdJig::kAccept3dCoordinates);
    feed({"5,6,7"});
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_DOUBLE_EQ(jig.last.z, 7);
}

TEST_F(JigTest, DistancesAndAnglesFromABasePoint)
{
    LineJig jig;
    jig.base = OdGePoint3d(1, 1, 0);
    jig.mode = LineJig::Mode::kDist;
    feed({"4,5", "12.5", "no"});
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_DOUBLE_EQ(jig.value, 5);
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_DOUBLE_EQ(jig.value, 12.5);
    // Text that is neither asks again, and the end of the input cancels.
    EXPECT_EQ(jig.drag(), GcEdJig::kCancel);
    jig.mode = LineJig::Mode::kAngle;
    feed({"1,5", "90"});
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_NEAR(jig.value, OdaPI / 2, 1e-12);
    jig.value = 0;
    jig.lastValue = 0;
    // ANGBASE turns typed angles.
    resbuf b;
    b.restype = RTREAL;
    b.resval.rreal = OdaPI / 2;
    ASSERT_EQ(gcedSetVar("ANGBASE", &b), RTNORM);
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_NEAR(jig.value, OdaPI, 1e-12);
    jig.mode = LineJig::Mode::kPointFromBase;
    feed({"@2,0"});
    gch::setLastPoint(&jig.base.x);
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_DOUBLE_EQ(jig.last.x, 3);
}

TEST_F(JigTest, RubberBandAndTheLogOfRedraws)
{
    gch::clearJigRedraws();
    LineJig jig;
    jig.base = OdGePoint3d(1, 2, 0);
    jig.setDispPrompt("\nPunto: ");
    jig.mode = LineJig::Mode::kPointFromBase;
    OdGePoint3d from, to;
    // A point from a base point draws no band with the plain cursor.
    feed({"5,6", "7,8", "7,8", "9,9"});
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_FALSE(jig.rubberBand(from, to));
    jig.setSpecialCursorType(GcEdJig::kRubberBand);
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    ASSERT_TRUE(jig.rubberBand(from, to));
    EXPECT_DOUBLE_EQ(from.x, 1);
    EXPECT_DOUBLE_EQ(to.y, 8);
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal); // no change: no redraw
    // A point without a base point has no band.
    jig.mode = LineJig::Mode::kPoint;
    EXPECT_EQ(jig.drag(), GcEdJig::kNormal);
    EXPECT_FALSE(jig.rubberBand(from, to));

    // The log holds what each redraw showed, after the jig is gone, up to its bound.
    const std::deque<gch::JigRedraw>& log = gch::jigRedraws();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].prompt, "\nPunto: ");
    EXPECT_FALSE(log[0].rubberBand);
    EXPECT_TRUE(log[1].rubberBand);
    EXPECT_DOUBLE_EQ(log[1].bandTo.x, 7);
    ASSERT_EQ(log[2].primitives.size(), 1u);
    EXPECT_DOUBLE_EQ(log[2].primitives[0].points[1].x, 9);
    for (std::size_t k = 0; k < gch::kJigRedrawsKept + 5; ++k) {
        feed({std::to_string(k) + ",100"});
        jig.drag();
    }
    EXPECT_EQ(log.size(), gch::kJigRedrawsKept);
    EXPECT_DOUBLE_EQ(log.back().primitives[0].points[1].x, gch::kJigRedrawsKept + 4.0);
    gch::resetHost();
    EXPECT_TRUE(gch::jigRedraws().empty());
}

} // namespace
