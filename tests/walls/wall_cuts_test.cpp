// Cuts of wall faces at openings and pillars and the joins after the object is erased, on
// entities made through the host's entity lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/wallutil.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/walls_fixture.h"
#include "walls/cuts/wall_cuts.h"

using namespace wallgraph_test;

namespace {

using Seg = std::vector<long>; // x1 y1 x2 y2, the smaller end first

// Both ends are rounded to whole units and put in order by x, then y, so a face drawn from (600,
// -30) to (0, -30) compares equal to one drawn the other way. Differences below half a unit and
// the direction of drawing are therefore not seen by tests that compare through lines().
Seg seg(double ax, double ay, double bx, double by)
{
    Seg a = {std::lround(ax), std::lround(ay)}, b = {std::lround(bx), std::lround(by)};
    if (b < a) std::swap(a, b);
    return {a[0], a[1], b[0], b[1]};
}

// The tests draw faces, place an opening or a pillar, cut, erase the object and join, then compare
// what is left on the wall layers of level 0. They read the drawing itself through lines() and
// arcs(), so a stray piece left behind fails a test as surely as a missing one.
class WallCuts : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        // WallsDrawing::SetUp does not do this, so the loops that reset the host and call that
        // SetUp directly have to set the tolerance again.
        setGeometricTolerance(1.0);
    }
    // Every wall LINE of level 0, ends rounded.
    static std::multiset<Seg> lines()
    {
        // A multiset keeps duplicates: two LINEs lying on each other count as two, where a set
        // would hide a join that left both.
        std::multiset<Seg> v;
        ads_name ss;
        // A failed selection gives an empty set, so a drawing whose faces are all gone is compared
        // like any other.
        if (!selectOnWallLayers("LINE", ss, 0.0, false)) return v;
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            EntityData d = read(e);
            v.insert(seg(d.p10[0], d.p10[1], d.p11[0], d.p11[1]));
        });
        return v;
    }
    static std::vector<EntityData> arcs()
    {
        std::vector<EntityData> v;
        ads_name ss;
        if (!selectOnWallLayers("ARC", ss, 0.0, false)) return v;
        forEachInSelectionAndFree(ss, [&](const ads_name e) { v.push_back(read(e)); });
        // Sorting by radius and then start angle makes the result independent of the order in
        // which a cut creates its pieces. The table in the arc test is written in this order.
        std::sort(v.begin(), v.end(), [](const EntityData& a, const EntityData& b) {
            return std::make_pair(a.radius, a.startAngle) < std::make_pair(b.radius, b.startAngle);
        });
        return v;
    }
};

TEST_F(WallCuts, StraightOpeningCutsEachFaceAndTheJoinGivesOneLineBack)
{
    // Jambs inside the LINEs, at a LINE's start, at a LINE's end.
    struct Case {
        double x0, x1;
        std::multiset<Seg> cut;
    };
    // The first opening leaves two pieces of each face. The other two touch an end of the LINE,
    // where one piece must remain and no zero-length one: from 0 to 90 leaves just 90 to 600.
    const Case cases[] = {
        {260, 350, {seg(0, 0, 260, 0), seg(350, 0, 600, 0), seg(0, -30, 260, -30), seg(350, -30, 600, -30)}},
        {0, 90, {seg(90, 0, 600, 0), seg(90, -30, 600, -30)}},
        {510, 600, {seg(0, 0, 510, 0), seg(0, -30, 510, -30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        // All cases run inside one test, so the drawing is emptied here. Faces left by the case
        // before would otherwise turn up in lines().
        gch::resetHost();
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        ads_name a, b, o;
        ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, a));
        // This face runs from right to left, against the first one, so the cut and the join have
        // to cope with faces of opposite direction.
        ASSERT_TRUE(line({600, -30, 0}, {0, -30, 0}, b));
        ASSERT_TRUE(opening(straightOpening(c.x0, c.x1, 0, -30), o));
        // The class code goes on before cutWallsAtObject, here and in the other tests that cut.
        addClassCode(o, kAperturaStraight);
        cutWallsAtObject(o, 0.0, false);
        EXPECT_EQ(lines(), c.cut);
        ads_name cd, ab;
        // Where the opening touched a LINE's end there are no two pieces to merge: in the second
        // case 90 to 600 has to grow back to the jamb at x = 0. The two names handed back must be
        // live LINEs after the erase, which the reads below check.
        ASSERT_TRUE(eraseApertureAndRejoinWallLines(o, cd, ab));
        EXPECT_EQ(lines(), (std::multiset<Seg>{seg(0, 0, 600, 0), seg(0, -30, 600, -30)}));
        EXPECT_EQ(read(ab).type, "LINE");
        EXPECT_EQ(read(cd).type, "LINE");
        // The types are compared with each other and not with a fixed name: the faces of one wall
        // must still agree after the join.
        EXPECT_EQ(read(ab).wallType, read(cd).wallType);
    }
}

TEST_F(WallCuts, NotAnOpeningIsReportedAndAllModeComparesTheLevelWithinTheTolerance)
{
    ads_name a, o;
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, a));
    cutWallsAtObject(a, 0.0, false);
    EXPECT_NE(session->output().find("Oggetto non è ne un'apertura ne un pilastro"), std::string::npos);

    OpeningData d = straightOpening(260, 350, 0, -30);
    d.insertion[2] = gTolerance / 2; // a rounding error of the level
    ASSERT_TRUE(opening(d, o));
    addClassCode(o, kAperturaStraight);
    cutWallsAtObject(o, 50.0, true); // another storey: left alone
    // One LINE also shows that the refused call on the LINE itself, made above, changed nothing.
    EXPECT_EQ(lines().size(), 1u);
    cutWallsAtObject(o, 0.0, true);
    // The opening lies gTolerance / 2 above level 0 and still cuts. Its other side, y = -30, has
    // no face in this drawing, and the face at y = 0 is cut all the same.
    EXPECT_EQ(lines(), (std::multiset<Seg>{seg(0, 0, 260, 0), seg(350, 0, 600, 0)}));
}

TEST_F(WallCuts, PillarCutsCrossingLinesAndErasesSwallowedOnes)
{
    const std::vector<P> square = {{100, -20, 0}, {200, -20, 0}, {200, 50, 0}, {100, 50, 0}};
    ads_name e, p;
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, e));      // through: two pieces
    ASSERT_TRUE(line({120, 30, 0}, {180, 30, 0}, e));  // inside: erased
    ASSERT_TRUE(line({150, 10, 0}, {150, 300, 0}, e)); // from inside out: shortened
    ASSERT_TRUE(line({0, 100, 0}, {600, 100, 0}, e));  // apart: unchanged
    ASSERT_TRUE(pillar(square, p));
    addClassCode(p, kPilastroKind);
    cutWallsAtObject(p, 0.0, false);
    // The outline spans x from 100 to 200 and y from -20 to 50. The face on y = 0 loses 100 to
    // 200, and the one on x = 150, which starts inside at y = 10, now starts at the outline's
    // edge, y = 50.
    EXPECT_EQ(lines(), (std::multiset<Seg>{seg(0, 0, 100, 0), seg(200, 0, 600, 0), seg(150, 50, 150, 300),
                                           seg(0, 100, 600, 100)}));
}

TEST_F(WallCuts, ErasedPillarMergesCollinearLinesAndClosesCorners)
{
    struct Case {
        const char* what;
        std::vector<std::pair<P, P>> faces; // outline end first
        std::multiset<Seg> joined;
    };
    // In the L corner the faces stop at (100, 0) and (150, 50), and both are run to (150, 0),
    // where their lines cross. In the last case the lines would cross at (300, 0), beyond the
    // pillar's far side at x = 200, so joining them there would be wrong.
    const Case cases[] = {
        {"collinear", {{{100, 0, 0}, {0, 0, 0}}, {{200, 0, 0}, {400, 0, 0}}}, {seg(0, 0, 400, 0)}},
        {"L corner",
         {{{100, 0, 0}, {0, 0, 0}}, {{150, 50, 0}, {150, 300, 0}}},
         {seg(0, 0, 150, 0), seg(150, 0, 150, 300)}},
        // Nearly in line (both running away from the pillar the same way): left as they are.
        {"nearly in line",
         {{{100, 0, 0}, {0, 0, 0}}, {{100, 40, 0}, {0, 60, 0}}},
         {seg(0, 0, 100, 0), seg(0, 60, 100, 40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gch::resetHost();
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        ads_name e, p;
        for (const auto& [a, b] : c.faces) ASSERT_TRUE(line(a, b, e));
        ASSERT_TRUE(pillar({{100, -20, 0}, {200, -20, 0}, {200, 50, 0}, {100, 50, 0}}, p));
        // No cut comes first: the faces are drawn as a cut would leave them, ending on the
        // outline, so the join is tested alone.
        ASSERT_TRUE(erasePilastroAndRejoinWallLines(p));
        EXPECT_EQ(lines(), c.joined);
    }
}

TEST_F(WallCuts, ArcOpeningSplitsBothArcsAndTheJoinPassesThroughItsMiddle)
{
    // A curved wall of inner radius 300 and thickness 30 from 0 to 90 degrees; the opening
    // from 30 to 50 degrees.
    const double k = gPi / 180.0;
    ads_name e, o;
    ASSERT_TRUE(arc({0, 0, 0}, 300, 0, 90, e));
    ASSERT_TRUE(arc({0, 0, 0}, 330, 0, 90, e));
    OpeningData d;
    d.kind = kAperturaArc;
    d.insertion = {0, 0, 0};
    d.value6 = 30;
    // Gives the point at radius r and an angle in degrees about the origin, which is also the
    // centre of both arcs and the opening's insertion point. Each jamb lists its inner point
    // first.
    auto at = [&](double r, double deg) { return P{r * std::cos(deg * k), r * std::sin(deg * k), 0}; };
    d.jamb1 = {at(300, 30), at(330, 30)};
    d.jamb2 = {at(300, 50), at(330, 50)};
    ASSERT_TRUE(opening(d, o));
    addClassCode(o, kAperturaArc);
    cutWallsAtObject(o, 0.0, false);
    std::vector<EntityData> v = arcs();
    ASSERT_EQ(v.size(), 4u);
    const double expect[4][3] = {{300, 0, 30}, {300, 50, 90}, {330, 0, 30}, {330, 50, 90}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].radius, expect[i][0], 1e-9);
        // The host keeps angles in radians, so they are divided by k to compare with the degrees
        // of the table.
        EXPECT_NEAR(v[i].startAngle / k, expect[i][1], 1e-9);
        EXPECT_NEAR(v[i].endAngle / k, expect[i][2], 1e-9);
    }
    ads_name inner, outer;
    ASSERT_TRUE(eraseApertureAndRejoinArcWalls(o, inner, outer));
    v = arcs();
    ASSERT_EQ(v.size(), 2u);
    for (const EntityData& a : v) {
        // An ARC runs counter-clockwise from start to end, so 0 to 90 shows that the join bridged
        // the gap from 30 to 50 degrees. Joined the long way round, the two angles would change
        // places.
        EXPECT_NEAR(a.startAngle, 0, 1e-9);
        EXPECT_NEAR(a.endAngle / k, 90, 1e-9);
    }
}

TEST_F(WallCuts, CornerOpeningShortensTheFourFacesAndTheJoinRunsThemToTheCorners)
{
    // An L corner: inner faces meet at B (0, 0), outer faces at E (-30, -30). The opening's
    // jambs are A (100, 0) and C (0, 100) on the inner faces, D (100, -30) and F (-30, 100)
    // on the outer ones.
    ads_name e, o;
    ASSERT_TRUE(line({0, 0, 0}, {400, 0, 0}, e));
    ASSERT_TRUE(line({0, 0, 0}, {0, 400, 0}, e));
    ASSERT_TRUE(line({-30, -30, 0}, {400, -30, 0}, e));
    ASSERT_TRUE(line({-30, -30, 0}, {-30, 400, 0}, e));
    OpeningData d;
    d.kind = kAperturaCorner;
    d.insertion = {0, 0, 0};
    d.corner1 = {0, 0, 0};
    d.corner2 = {-30, -30, 0};
    d.jamb1 = {{100, -30, 0}, {100, 0, 0}}; // D then A
    d.jamb2 = {{-30, 100, 0}, {0, 100, 0}}; // F then C
    ASSERT_TRUE(opening(d, o));
    addClassCode(o, kAperturaCorner);
    cutWallsAtObject(o, 0.0, false);
    // Each face loses the stretch between its corner and its jamb: the inner ones 100 units from
    // B, the outer ones 130 units from E, for example -30 to 100 on y = -30.
    EXPECT_EQ(lines(), (std::multiset<Seg>{seg(100, 0, 400, 0), seg(0, 100, 0, 400), seg(100, -30, 400, -30),
                                           seg(-30, 100, -30, 400)}));
    ads_name faces[4];
    ASSERT_TRUE(eraseCornerApertureAndRejoinWallLines(o, faces));
    EXPECT_EQ(lines(), (std::multiset<Seg>{seg(0, 0, 400, 0), seg(0, 0, 0, 400), seg(-30, -30, 400, -30),
                                           seg(-30, -30, -30, 400)}));
    // The join hands back four names, one for each face, and each must belong to a LINE that still
    // exists.
    for (const ads_name& f : faces) EXPECT_EQ(read(f).type, "LINE");
}

} // namespace
