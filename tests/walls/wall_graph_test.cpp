// Opening records, the wall-face graph and its contour queries on entities made through the
// host's entity lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/walls_fixture.h"
#include "walls/facade/facciate.h"

using namespace wallgraph_test;

namespace {

class WallGraph : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        setGeometricTolerance(1.0);
        // The opposite-facade test sets its gaps of 30 and 70 on either side of this 60, and the
        // orientation test relies on facades 1000 apart being out of reach.
        setSetupReal(kSetupDISCMURO, 60.0);
    }
    static int count(const Facciata* f)
    {
        int n = 0;
        for (; f; f = f->next) ++n;
        return n;
    }
    static int links(const Facciata* f) { return countListNodes(f->openings); }
    // Accepts the ends in either order, since a facade need not run the way its line was drawn.
    // Both ends must match, so a facade from 0 to 1000 is not found when asked for 0 to 500; this
    // is how the split tests tell the pieces from the whole.
    static Facciata* straightAt(CFACCIATE& g, const P& a, const P& b)
    {
        for (Facciata* f = g.facades; f; f = f->next)
            if (f->straight() && ((arePointsCoincident(f->first, a, 1) && arePointsCoincident(f->second, b, 1)) ||
                                  (arePointsCoincident(f->first, b, 1) && arePointsCoincident(f->second, a, 1))))
                return f;
        return nullptr;
    }
    // A closed room of inner faces only (counter-clockwise points).
    static void room(const std::vector<P>& v)
    {
        ads_name e;
        // The modulo joins the last point back to the first. A failed ASSERT leaves only this
        // helper, so the calling test would go on with an incomplete room.
        for (size_t i = 0; i < v.size(); ++i) ASSERT_TRUE(line(v[i], v[(i + 1) % v.size()], e));
    }
};

// ---- opening records -----------------------------------------------------------------------------

TEST_F(WallGraph, StraightOpeningRecordPointsOutlinesAndShares)
{
    OpeningData d = straightOpening(400, 490, 0, 30);
    d.outline[0].insert(d.outline[0].begin() + 2, {0, {490, 0, 0}}); // repeated: flag of the vertex before
    ads_name e;
    ASSERT_TRUE(opening(d, e));
    AperturaTag* t = readAperturaTag(e);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, 11);
    EXPECT_PT(t->A, 400, 0);
    EXPECT_PT(t->B, 490, 0);
    EXPECT_PT(t->C, 400, 30);
    EXPECT_PT(t->D, 490, 30);
    // The fallback is value3, which straightOpening sets to the width: 490 - 400 = 90.
    EXPECT_DOUBLE_EQ(t->value7, t->value3); // no seventh value
    EXPECT_DOUBLE_EQ(t->level, 0.0);
    // The face outline of the A-B face is the first; the repeated point changed the flag only.
    const GeomPoint p{0, 0, 0}, q{1000, 0, 0}, r{0, 30, 0}, s{1000, 30, 0};
    // The result is the record's own list and not a copy, as the pointer comparison below shows,
    // so it must not be used after the record is freed.
    VertexNode* o = selectApertureOutlineForFace(p, q, t);
    EXPECT_EQ(o, t->faceOutline[0]);
    EXPECT_EQ(selectApertureOutlineForFace(r, s, t), t->faceOutline[1]);
    // Five points were written and four remain. The second vertex, at x 490, takes flag 0 from its
    // repeat, while the third keeps its own 1.
    ASSERT_EQ(countListNodes(o), 4);
    EXPECT_EQ(o->next->edge, 0);
    EXPECT_EQ(o->next->next->edge, 1);
    // Shares of the width on face segments.
    struct Case {
        P a, b;
        double share;
    } cases[] = {
        {{0, 0, 0}, {1000, 0, 0}, 1.0},      // both jambs on it
        {{0, 0, 0}, {460, 0, 0}, 2.0 / 3.0}, // B 30 beyond the end
        {{600, 0, 0}, {900, 0, 0}, 0.0},     // neither
        {{0, 30, 0}, {1000, 30, 0}, 1.0},    // the other face (C-D)
        {{0, 100, 0}, {1000, 100, 0}, 0.0},  // no jamb pair on its line
    };
    // The share is the part of the opening's width that lies on the segment. For the segment
    // ending at 460 that is (460 - 400) / 90 = 2/3. The segment must also lie on the line of a
    // jamb pair, which is why y 100 gives 0 although it spans both jambs in x.
    for (const Case& c : cases) EXPECT_NEAR(apertureShareOnFace(t, c.a, c.b), c.share, 1e-12);
    freeAperturaTagList(t);
}

TEST_F(WallGraph, OpeningRecordsThatCannotBeRead)
{
    ads_name e;
    OpeningData shortJamb = straightOpening(0, 90, 0, 30);
    shortJamb.jamb2 = {{90, 0, 0}, {90, 0, 0}}; // the repeated point is skipped: one point left
    ASSERT_TRUE(opening(shortJamb, e));
    EXPECT_EQ(readAperturaTag(e), nullptr);
    ads_name l;
    ASSERT_TRUE(line({0, 0, 0}, {1, 0, 0}, l));
    // A plain LINE carries neither application's xdata, and both readers answer with null instead
    // of an empty record.
    EXPECT_EQ(readAperturaTag(l), nullptr);
    EXPECT_EQ(readPilastroOutline(l), nullptr);
    // A seventh value and a level from the layer.
    OpeningData d = straightOpening(0, 90, 0, 30);
    // The extra 1040 stands between value6 and the first 1011 point, so the reader has to tell
    // from the group code whether it is there.
    d.value7 = true;
    d.layer = "EDFX2DFINESTRE$300";
    ASSERT_TRUE(opening(d, e));
    AperturaTag* t = readAperturaTag(e);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->value7, 7.5);
    EXPECT_DOUBLE_EQ(t->level, 300.0);
    freeAperturaTagList(t);
}

TEST_F(WallGraph, CornerOpeningAndPillarOutline)
{
    OpeningData d;
    d.kind = kAperturaCorner;
    d.jamb1 = {{-30, 100, 0}, {0, 100, 0}};  // D -> A on the wall along y
    d.jamb2 = {{100, -30, 0}, {100, 0, 0}};  // F -> C on the wall along x
    d.corner1 = {0, 0, 0};                   // B, inner corner
    d.corner2 = {-30, -30, 0};               // E, outer corner
    ads_name e;
    ASSERT_TRUE(opening(d, e));
    AperturaTag* t = readAperturaTag(e);
    ASSERT_NE(t, nullptr);
    EXPECT_PT(t->A, 0, 100);
    EXPECT_PT(t->B, 0, 0);
    EXPECT_PT(t->C, 100, 0);
    EXPECT_PT(t->D, -30, 100);
    EXPECT_PT(t->F, 100, -30);
    const GeomPoint a{0, 0, 0}, b{0, 500, 0}, c{200, 200, 0}, f{200, 300, 0};
    // One leg is enough for a corner opening: the segment along x 0 holds A at y 100 and gets the
    // whole share, not a fraction of the developed width.
    EXPECT_DOUBLE_EQ(apertureShareOnFace(t, a, b), 1.0); // holds A, not C
    EXPECT_DOUBLE_EQ(apertureShareOnFace(t, c, f), 0.0);
    freeAperturaTagList(t);

    ASSERT_TRUE(pillar({{0, 0, 5}, {40, 0, 5}, {40, 40, 5}, {0, 40, 5}}, e, "EDFX2DPILASTRI$300"));
    VertexNode* o = readPilastroOutline(e);
    std::vector<P> v = points(o);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_PT(v[0].data(), 0, 40); // reverse order of the items
    EXPECT_PT(v[3].data(), 0, 0);
    EXPECT_DOUBLE_EQ(v[0][2], 300.0); // z at the pillar's level
    freeVertexList(o);
}

// ---- building --------------------------------------------------------------------------------------

TEST_F(WallGraph, FacesBridgedAcrossAStraightOpeningAndNotDuplicatedByASecondBuild)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {400, 0, 0}, e));
    ASSERT_TRUE(line({490, 0, 0}, {1000, 0, 0}, e));
    ASSERT_TRUE(line({1000, 30, 0}, {490, 30, 0}, e));
    ASSERT_TRUE(line({400, 30, 0}, {0, 30, 0}, e));
    ASSERT_TRUE(opening(straightOpening(400, 490, 0, 30), e));
    CFACCIATE g;
    // The second round builds into the same graph without clearing it. Lines already held by a
    // facade must be recognised, as must the opening; a count of 4 would mean that both facades
    // had been added again.
    for (int round = 0; round < 2; ++round) {
        g.buildFromWallLines(false, false);
        EXPECT_EQ(count(g.facades), 2);
        EXPECT_EQ(countListNodes(g.openings), 1);
        Facciata* f = straightAt(g, {0, 0, 0}, {1000, 0, 0});
        ASSERT_NE(f, nullptr);
        // The one opening in g.openings is linked from both wall faces, each facade having its own
        // list of links.
        EXPECT_EQ(links(f), 1);
        EXPECT_EQ(countListNodes(f->faces), 2);
        // Faces run along the facade.
        for (FacciataSegment* s = f->faces; s; s = s->next)
            EXPECT_LT(getDistance3d(f->first, s->start), getDistance3d(f->first, s->end));
        Facciata* o = straightAt(g, {0, 30, 0}, {1000, 30, 0});
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(links(o), 1);
    }
}

TEST_F(WallGraph, CornerOpeningEndsTheFacadeAtTheInnerCorner)
{
    OpeningData d;
    d.kind = kAperturaCorner;
    d.jamb1 = {{-30, 100, 0}, {0, 100, 0}};
    d.jamb2 = {{100, -30, 0}, {100, 0, 0}};
    d.corner1 = {0, 0, 0};
    d.corner2 = {-30, -30, 0};
    ads_name e;
    ASSERT_TRUE(opening(d, e));
    // The wall line stops at y 100, so the last 100 units down to B can come only from the
    // opening. Growing on towards the outer corner at -30,-30 would be wrong, because the facade
    // turns at B.
    ASSERT_TRUE(line({0, 500, 0}, {0, 100, 0}, e)); // ends at A
    CFACCIATE g;
    g.buildFromWallLines(true, false);
    ASSERT_EQ(count(g.facades), 1);
    Facciata* f = g.facades;
    EXPECT_PT(f->second, 0, 0); // grown to B, and no further
    EXPECT_PT(f->first, 0, 500);
    EXPECT_EQ(links(f), 1);
}

TEST_F(WallGraph, ArcsOfOneCircleAndTheirOppositeArc)
{
    ads_name e;
    ASSERT_TRUE(arc({0, 0, 0}, 200, 0, 90, e));
    ASSERT_TRUE(arc({0, 0, 0}, 200, 90, 180, e));
    ASSERT_TRUE(arc({0, 0, 0}, 230, 0, 180, e));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    ASSERT_EQ(count(g.facades), 2);
    int inner = 0, outer = 0;
    for (Facciata* f = g.facades; f; f = f->next) {
        ASSERT_FALSE(f->straight());
        // An arc facade keeps numbers in second instead of a point: the radius in [0], and the
        // start and end angles in radians in [1] and [2]. The arcs 0-90 and 90-180 of radius 200
        // become one facade with a sweep of gPi.
        EXPECT_NEAR(getCcwSweep(f->second[1], f->second[2]), gPi, 1e-9);
        if (std::fabs(f->second[0] - 200) < 1e-9) inner += countListNodes(f->arcs);
        if (std::fabs(f->second[0] - 230) < 1e-9) outer += countListNodes(f->arcs);
    }
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(g.pendingArcs, nullptr);
}

TEST_F(WallGraph, ArcFacadeBridgedAcrossAnOpeningInTheCurvedWall)
{
    const double k = gPi / 180.0;
    // Gives the point at radius r and an angle in degrees, so that the jambs fall exactly on the
    // ends of the two arcs at 60 and 80.
    auto at = [&](double r, double deg) { return P{r * std::cos(deg * k), r * std::sin(deg * k), 0}; };
    ads_name first, e;
    ASSERT_TRUE(arc({0, 0, 0}, 200, 0, 60, first));
    ASSERT_TRUE(arc({0, 0, 0}, 200, 80, 180, e));
    OpeningData d;
    d.kind = kAperturaArc;
    d.insertion = {0, 0, 0};
    d.jamb1 = {at(200, 60), at(230, 60)};
    d.jamb2 = {at(200, 80), at(230, 80)};
    ASSERT_TRUE(opening(d, e));
    CFACCIATE g;
    // Starting from the first arc alone, the search must cross the gap from 60 to 80 degrees by
    // way of the opening and take in the second arc, giving 0 to gPi.
    Facciata* f = g.buildFacadeOfArc(first);
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->second[1], 0.0, 1e-9);
    EXPECT_NEAR(f->second[2], gPi, 1e-9);
    EXPECT_EQ(countListNodes(f->arcs), 2);
    EXPECT_EQ(links(f), 1);
    EXPECT_EQ(f->openings->tag->kind, kAperturaArc);
    // No xdata item holds 200 as a number; it is the distance from the insertion point, here the
    // arc's centre, to the jamb points on the inner face.
    EXPECT_NEAR(f->openings->tag->radius, 200.0, 1e-9);
    // The facade returned by buildFacadeOfArc is released by the caller, not left to the graph.
    freeFacciataList(f);
    ads_name line0;
    ASSERT_TRUE(line({0, 0, 0}, {1, 0, 0}, line0, "0"));
    EXPECT_EQ(g.buildFacadeOfArc(line0), nullptr);
}

TEST_F(WallGraph, PillarsFreeAndAtTheEndOfAWall)
{
    ads_name e;
    ASSERT_TRUE(pillar({{500, 500, 0}, {540, 500, 0}, {540, 540, 0}, {500, 540, 0}}, e));
    {
        // The scope ends this graph before more entities are drawn; the later graph starts empty
        // and reads the free pillar again.
        CFACCIATE g;
        g.buildFromWallLines(false, false);
        g.insertPilastroOutlines();
        EXPECT_EQ(count(g.facades), 4); // a ring of its own
    }
    // A wall whose two faces end on the left edge of a pillar.
    ASSERT_TRUE(line({0, 0, 0}, {300, 0, 0}, e));
    ASSERT_TRUE(line({300, 30, 0}, {0, 30, 0}, e));
    ASSERT_TRUE(pillar({{300, -10, 0}, {340, -10, 0}, {340, 40, 0}, {300, 40, 0}}, e));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    g.insertPilastroOutlines();
    // The free pillar gives 4 and the wall faces 2. The second pillar's left edge, y -10 to 40, is
    // cut at 0 and 30 and loses the middle piece, so its 2 remaining pieces and the 3 other edges
    // make 5.
    EXPECT_EQ(count(g.facades), 4 + 2 + 5);
    EXPECT_NE(straightAt(g, {300, 0, 0}, {300, -10, 0}), nullptr);
    EXPECT_NE(straightAt(g, {340, -10, 0}, {340, 40, 0}), nullptr);
    EXPECT_NE(straightAt(g, {300, 40, 0}, {300, 30, 0}), nullptr);
    EXPECT_EQ(straightAt(g, {300, 0, 0}, {300, 30, 0}), nullptr); // inside the wall
}

TEST_F(WallGraph, PillarEdgeFlushWithAWallFaceContinuesItsFacade)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {300, 0, 0}, e));
    ASSERT_TRUE(line({300, 30, 0}, {0, 30, 0}, e));
    ASSERT_TRUE(pillar({{300, 0, 0}, {340, 0, 0}, {340, 40, 0}, {300, 40, 0}}, e));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    g.insertPilastroOutlines();
    // The pillar's lower edge is absorbed by the wall face on y 0, so the wall still counts 2. The
    // right edge, the top edge and the piece of the left edge from y 30 to 40 make the other 3.
    EXPECT_EQ(count(g.facades), 2 + 3);
    Facciata* merged = straightAt(g, {0, 0, 0}, {340, 0, 0});
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(countListNodes(merged->faces), 2);
    EXPECT_PT(merged->faces->next->start, 300, 0);
    EXPECT_PT(merged->faces->next->end, 340, 0);
    EXPECT_NE(straightAt(g, {300, 30, 0}, {300, 40, 0}), nullptr);
}

TEST_F(WallGraph, TJunctionSplitsTheCrossedFacadeWithItsOpeningsAndFaces)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {1000, 0, 0}, e));
    ASSERT_TRUE(line({500, 0, 0}, {500, 300, 0}, e));
    ASSERT_TRUE(opening(straightOpening(700, 790, 0, -30), e));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    g.splitFacadesAtJunctions();
    // The stem only touches the long face at its end, so it stays whole: two halves and the stem.
    ASSERT_EQ(count(g.facades), 3);
    Facciata* left = straightAt(g, {0, 0, 0}, {500, 0, 0});
    Facciata* right = straightAt(g, {500, 0, 0}, {1000, 0, 0});
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Both halves carry the link although the opening, x 700 to 790, lies on the right one. A link
    // alone therefore does not prove that an opening is on a facade.
    EXPECT_EQ(links(left), 1);
    EXPECT_EQ(links(right), 1);
    // The single face from 0 to 1000 is cut along with its facade; each half must own a face that
    // stops or starts at 500.
    ASSERT_EQ(countListNodes(left->faces), 1);
    ASSERT_EQ(countListNodes(right->faces), 1);
    EXPECT_PT(left->faces->end, 500, 0);
    EXPECT_PT(right->faces->start, 500, 0);
}

TEST_F(WallGraph, FunctionalLinesSplitAtTheirCrossingAndSplitTheWallTheyEndOn)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {1000, 0, 0}, e));
    ASSERT_TRUE(line({500, 0, 0}, {500, 400, 0}, e, "EDFX2DLFUN$0"));
    ASSERT_TRUE(line({200, 200, 0}, {800, 200, 0}, e, "EDFX2DLFUN$0"));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    g.splitFacadesAtJunctions();
    g.addFunctionalLines();
    // The functional lines cross at 500,200 and give two pieces each, 4 in all. The foot of the
    // vertical one at 500,0 divides the wall, which gives the other 2.
    EXPECT_EQ(count(g.facades), 2 + 4);
    EXPECT_NE(straightAt(g, {0, 0, 0}, {500, 0, 0}), nullptr);
    EXPECT_NE(straightAt(g, {500, 0, 0}, {1000, 0, 0}), nullptr);
    EXPECT_NE(straightAt(g, {500, 200, 0}, {800, 200, 0}), nullptr);
    EXPECT_NE(straightAt(g, {200, 200, 0}, {500, 200, 0}), nullptr);
}

TEST_F(WallGraph, OrientationAndSingleFacadeLookups)
{
    ads_name tapered, plain, other;
    // The application name has to be registered before an entity with its xdata can be made.
    gcdbRegApp("EDFX5$_$DDMURO-");
    ASSERT_TRUE(makeEntity(odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, P{0, 0, 0}.data(), 11,
                                         P{500, 0, 0}.data(), -3, 1001, "EDFX5$_$DDMURO-", 1040, 0.0, 1040, 0.0, 1070,
                                         0, 1040, 0.0, 1070, 0, 1040, 10.0, RTNONE),
                           tapered));
    ASSERT_TRUE(line({0, 1000, 0}, {500, 1000, 0}, plain));
    ASSERT_TRUE(line({0, 2000, 0}, {500, 2000, 0}, other, "0"));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    g.orientFacades();
    Facciata* f = g.findFacadeOfEntity(tapered);
    ASSERT_NE(f, nullptr);
    // The sixth DDMURO item gives a taper of 10, but the nearest parallel facade is 1000 away
    // against a wall distance of 60, so no lean is set.
    EXPECT_DOUBLE_EQ(f->lean, 0.0); // no parallel facade within reach
    EXPECT_NEAR(f->direction[0], 1.0, 1e-12);
    EXPECT_NEAR(f->normal[1], 1.0, 1e-12);
    EXPECT_EQ(g.findFacadeOfEntity(other), nullptr);

    CFACCIATE single;
    EXPECT_EQ(single.buildFacadeOfLine(other), nullptr);
    Facciata* one = single.buildFacadeOfLine(plain);
    ASSERT_NE(one, nullptr);
    EXPECT_PT(one->second, 500, 1000);
    freeFacciataList(one);
}

// ---- contours ---------------------------------------------------------------------------------------

TEST_F(WallGraph, RectangularRoomContour)
{
    room({{0, 0, 0}, {400, 0, 0}, {400, 300, 0}, {0, 300, 0}});
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    const GeomPoint inside{100, 100, 0}, onWall{100, 0, 0};
    double dir = 0;
    // A point lying on a face finds no facade, so callers must handle null before they trace.
    EXPECT_EQ(g.findNearestFacadeFromPoint(onWall, dir), nullptr);
    Facciata* f = g.findNearestFacadeFromPoint(inside, dir);
    ASSERT_NE(f, nullptr);
    // Starts at -1 so that the 0.0 checked below proves the walk wrote it.
    double corr = -1;
    bool closed = false;
    // The direction and the facade come from the same lookup and belong together: the walk uses
    // both to start. The facades it passes are noted in g.visited, one for each of the four sides.
    VertexNode* c = g.traceContourFromFace(dir, f, corr, 1, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(countListNodes(c), 4);
    EXPECT_EQ(countListNodes(g.visited), 4);
    EXPECT_DOUBLE_EQ(corr, 0.0);
    EXPECT_NEAR(contourArea(c, corr), 120000.0, 1e-6);
    freeVertexList(c);
}

TEST_F(WallGraph, CurvedWallContourAreaWithAndWithoutChords)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {600, 0, 0}, e));
    // Counter-clockwise from 270 to 90 degrees passes through 0, so the arc bulges to the right
    // and joins 600,0 to 600,400.
    ASSERT_TRUE(arc({600, 200, 0}, 200, 270, 90, e));
    ASSERT_TRUE(line({600, 400, 0}, {0, 400, 0}, e));
    ASSERT_TRUE(line({0, 400, 0}, {0, 0, 0}, e));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    g.chordLength = 20.0;
    const GeomPoint inside{300, 200, 0};
    // 240000 for the rectangle plus 200 * 200 / 2 * gPi, about 62832, for the half circle: about
    // 302832.
    const double exact = 600 * 400 + circularSegment(200, gPi);
    for (int arcMode : {1, 0}) {
        double dir = 0;
        Facciata* f = g.findNearestFacadeFromPoint(inside, dir);
        ASSERT_NE(f, nullptr);
        double corr = 0;
        bool closed = false;
        // Mode 1 replaces the arc by chords and returns in corr the area left between chords and
        // arc, so the sum is exact whatever the chord length. Mode 0 leaves the four corners and
        // no correction.
        VertexNode* c = g.traceContourFromFace(dir, f, corr, arcMode, &closed);
        ASSERT_TRUE(closed);
        int chordVertices = 0;
        for (VertexNode* v = c; v; v = v->next) chordVertices += v->edge == kEdgeArcChord;
        if (arcMode) {
            // The half circle is about 628 long, so chords of 20 give around 31 pieces; 10 is a
            // loose lower bound.
            EXPECT_GT(chordVertices, 10);
            EXPECT_NEAR(contourArea(c, corr), exact, 1e-6 * exact);
        } else {
            EXPECT_EQ(chordVertices, 0);
            EXPECT_EQ(countListNodes(c), 4);
            EXPECT_DOUBLE_EQ(corr, 0.0);
        }
        freeVertexList(c);
    }
    // A chord of length zero cannot divide the arc: the walk fails.
    g.chordLength = 0.0;
    double dir = 0, corr = 0;
    bool closed = true;
    session->clearOutput();
    VertexNode* c = g.traceContourFromFace(dir, g.findNearestFacadeFromPoint(inside, dir), corr, 1, &closed);
    EXPECT_FALSE(closed);
    // The failed walk leaves no visited list behind, unlike a closed one, which keeps the facades
    // it passed.
    EXPECT_EQ(g.visited, nullptr);
    EXPECT_NE(session->output().find(kMsgArcApproximation), std::string::npos);
    freeVertexList(c);
}

TEST_F(WallGraph, OpenContourIsReportedAndDrawnRed)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {400, 0, 0}, e));
    ASSERT_TRUE(line({400, 0, 0}, {400, 300, 0}, e));
    ASSERT_TRUE(line({400, 300, 0}, {0, 300, 0}, e));
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    gch::clearTempVectors();
    session->clearOutput();
    const GeomPoint inside{200, 100, 0};
    EXPECT_EQ(g.findContourAroundPoint(inside), nullptr);
    EXPECT_NE(session->output().find("Il contorno selezionato non è chiuso"), std::string::npos);
    // Without this check an empty list would let the colour loop pass with nothing tested.
    ASSERT_FALSE(gch::tempVectors().empty());
    for (const auto& v : gch::tempVectors()) EXPECT_EQ(v.color, 1);
    // Perimeter walks of the open outline.
    double corr = 0;
    bool closed = true;
    VertexNode* c = g.traceContourFromFacade(g.facades, corr, 0, false, -1, &closed);
    EXPECT_FALSE(closed);
    // Three facades in a row have four end points; an open walk returns both outer ends. Its
    // facades stay in g.facades and none are moved to g.holding.
    EXPECT_EQ(countListNodes(c), 4);
    EXPECT_EQ(g.holding, nullptr);
    EXPECT_EQ(count(g.facades), 3);
    freeVertexList(c);
    // With the fourth argument true the same open outline yields no list at all.
    EXPECT_EQ(g.traceContourFromFacade(g.facades, corr, 0, true, -1, &closed), nullptr);
}

TEST_F(WallGraph, ClosedContourIsDrawnGreenAndPerimeterClosesIntoTheHoldingList)
{
    room({{0, 0, 0}, {400, 0, 0}, {400, 300, 0}, {0, 300, 0}});
    CFACCIATE g;
    g.buildFromWallLines(false, false);
    gch::clearTempVectors();
    const GeomPoint inside{200, 100, 0};
    VertexNode* c = g.findContourAroundPoint(inside);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(gch::tempVectors().size(), 4u);
    for (const auto& v : gch::tempVectors()) EXPECT_EQ(v.color, 3);
    freeVertexList(c);
    double corr = 0;
    bool closed = false;
    // A closed walk moves the facades it used from g.facades to g.holding, so afterwards the
    // graph's main list is empty. The vertex list is separate and still has to be freed.
    c = g.traceContourFromFacade(g.facades, corr, 0, false, -1, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(countListNodes(c), 4);
    EXPECT_EQ(count(g.holding), 4);
    EXPECT_EQ(g.facades, nullptr);
    freeVertexList(c);
}

TEST_F(WallGraph, OppositeFacadeWithinTheWallDistance)
{
    for (double gap : {30.0, 70.0}) {
        // Clears the walls of the previous gap. The tolerance and the wall distance are then set
        // again for the fresh host.
        gch::resetHost();
        setGeometricTolerance(1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
        ads_name a, b;
        ASSERT_TRUE(line({0, 0, 0}, {500, 0, 0}, a));
        ASSERT_TRUE(line({0, gap, 0}, {500, gap, 0}, b));
        CFACCIATE g;
        g.buildFromWallLines(true, false);
        Facciata* f = g.findFacadeOfEntity(a);
        ASSERT_NE(f, nullptr);
        const GeomPoint p{250, 0, 0};
        double d = 0, dir = 0;
        Facciata* limited = g.findOppositeFacade(p, f, d, dir, true);
        // Overwrites d and dir from the limited search, so the checks below measure the unlimited
        // one, which finds a facade at both gaps.
        Facciata* free = g.findOppositeFacade(p, f, d, dir, false);
        EXPECT_EQ(limited != nullptr, gap < 60.0) << gap;
        ASSERT_NE(free, nullptr);
        EXPECT_EQ(free, g.findFacadeOfEntity(b));
        EXPECT_NEAR(d, gap, 1e-9);
        EXPECT_NEAR(dir, gPi / 2, 1e-12);
    }
}

// ---- face polygons at openings -----------------------------------------------------------------

TEST_F(WallGraph, FacePolygonNotchedAndSplitAtOpenings)
{
    ads_name e;
    ASSERT_TRUE(line({0, 0, 0}, {1000, 0, 0}, e));
    // A door from the floor (crossing the bottom of the face) and a window in the middle.
    ASSERT_TRUE(opening(straightOpening(200, 290, 0, 30, -10, 210), e));
    CFACCIATE g;
    g.buildFromWallLines(true, false);
    ASSERT_EQ(links(g.facades), 1);
    VertexNode* face = nullptr;
    for (const P& p : std::vector<P>{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 300}, {0, 0, 300}})
        appendVertex(&face, p, 1, nullptr, 0);
    // The cut can change the head of the list, so the result must replace the old pointer.
    face = cutAperturesFromFacePolygon(face, g.facades);
    EXPECT_EQ(links(g.facades), 0); // the notch used the opening
    // The four corners plus the four points of the notch: 200 and 290 at z 0, and the same two at
    // z 210.
    EXPECT_EQ(countListNodes(face), 8);
    freeVertexList(face);

    // A tall opening runs right across a low face strip: split in two.
    CFACCIATE g2;
    ASSERT_TRUE(opening(straightOpening(500, 590, 0, 30, -10, 400), e));
    g2.buildFromWallLines(true, false);
    Facciata* f = g2.facades;
    // The first door is still in the drawing, so the new graph links it as well as the tall one.
    ASSERT_EQ(links(f), 2);
    VertexNode* strip = nullptr;
    for (const P& p : std::vector<P>{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 300}, {0, 0, 300}})
        appendVertex(&strip, p, 1, nullptr, 0);
    session->clearOutput();
    // The strip passes into the polygon node and from there into the result, so only the final
    // list is freed.
    PolygonNode* parts = splitFacePolygonsAtApertures(newPolygonNode(strip), f);
    EXPECT_EQ(countListNodes(parts), 2);
    // The door crosses the strip in two points only: reported, left whole.
    EXPECT_NE(session->output().find("Apertura non tagliata"), std::string::npos);
    double total = 0;
    for (PolygonNode* p = parts; p; p = p->next) {
        double sx = 0;
        std::vector<P> v = points(p->head);
        for (size_t i = 0; i < v.size(); ++i) {
            const P &a = v[i], &b = v[(i + 1) % v.size()];
            // The shoelace helper works on x and y; this face stands upright at y 0, so the area
            // is taken in x and z.
            sx += a[0] * b[2] - b[0] * a[2];
        }
        total += std::fabs(sx) / 2;
    }
    // The parts run from x 0 to 500 and from 590 to 1000: 150000 + 123000 = 273000. The first
    // door's 90 by 210 is not subtracted.
    EXPECT_NEAR(total, 1000 * 300 - 90 * 300, 1e-6);
    freePolygonList(parts);
}

} // namespace
