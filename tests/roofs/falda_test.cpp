// Roof elements in one drawing: the flag word, writing and reading an element, the faces of
// its block, the plane collectors and the hatch found again for an element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "common/entutil.h"
#include "projectdata/hatch_service.h"
#include "roofs/falda_writer.h"
#include "roofs/falda_xdata.h"
#include "tests/roofs/roofs_fixture.h"

using namespace rooftest;

namespace {

TEST(FaldaFlagWord, DecodesBySuccessiveSubtraction)
{
    struct Case {
        int word;
        bool f16, f8, f4, f2, f1;
    };
    // Each word is the sum of the weights 16, 8, 4, 2 and 1 of its set flags, listed in that
    // order: 21 = 16 + 4 + 1 gives 1, 0, 1, 0, 1. The words 0 and 31 are the two ends, no flag and
    // all five.
    const Case cases[] = {{0, 0, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 1},  {2, 0, 0, 0, 1, 0},  {9, 0, 1, 0, 0, 1},
                          {12, 0, 1, 1, 0, 0}, {21, 1, 0, 1, 0, 1}, {28, 1, 1, 1, 0, 0}, {31, 1, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        CFALDA f;
        f.decodeFlagWord(c.word);
        EXPECT_EQ(f.flag16, c.f16);
        EXPECT_EQ(f.flag8, c.f8);
        EXPECT_EQ(f.flag4, c.f4);
        EXPECT_EQ(f.flag2, c.f2);
        EXPECT_EQ(f.flag1, c.f1);
        // Encoding the decoded flags must give the same word back, so a weight changed in only one
        // of the two directions shows up here.
        EXPECT_EQ(f.flagWord(), c.word);
    }
}

TEST(FaldaSlope, PercentAndKindOfRings)
{
    struct Case {
        Ring ring;
        int kind;
        double value;
    };
    // The meaning of the value depends on the kind: a pitch of 30 degrees gives kind 1 and 100 x
    // tan 30 = 57.7 percent, a level ring gives kind 2 and its height, 250. A vertical ring and
    // one whose points lie on a line have no usable slope and give -1 with value 0.
    const Case cases[] = {
        {onPitch({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {0, 0, 0}, 0.0, 30.0, 0.0), 1,
         100.0 * std::tan(30.0 * gPi / 180.0)},
        {{{0, 0, 250}, {100, 0, 250}, {100, 100, 250}}, 2, 250.0},
        {{{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, -1, 0.0},
        {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, -1, 0.0},
    };
    for (const Case& c : cases) {
        PolygonNode* r = ringsOf({c.ring});
        // None of the cases expects 0, so a call that leaves the kind unset fails.
        int kind = 0;
        EXPECT_NEAR(computeRingSlopePercent(r->head, kind), c.value, 1e-9);
        EXPECT_EQ(kind, c.kind);
        freePolygonList(r);
    }
}

class FaldaWriter : public RoofsDrawing {};

// Written and read back in the same drawing: rings (codes, flags, ring indices), thickness,
// flags, side key, slope.
TEST_F(FaldaWriter, ElementsReadBackAsWritten)
{
    std::vector<ElementSpec> specs = {singlePitch(), slabWithHole()};
    for (const ElementSpec& s : hipPitches(5000)) specs.push_back(s);
    specs[0].sideKey = key_sup;
    // The word 11 mixes three flags, so a single one lost on the way through the drawing changes
    // the sum.
    specs[0].flagWord = 1 + 2 + 8;
    specs[0].codes = {{11, 1, 10, 1}};
    specs[1].sideKey = key_ent;
    specs[2].sideKey = key_inf;
    for (const ElementSpec& s : specs) {
        SCOPED_TRACE(s.name);
        ads_name e;
        makeElement(s, e);
        // The reference is filled straight from the spec and never passes through the drawing; it
        // supplies the slope and the rings to compare with.
        CFALDA want;
        fill(want, s);
        CFALDA got;
        // Starting from -1 proves that the reader sets the level itself, since the expected value
        // is 0.
        double level = -1;
        ASSERT_TRUE(readFaldaFromInsert(e, got, level));
        EXPECT_EQ(level, 0.0);
        EXPECT_EQ(got.name, s.name);
        EXPECT_EQ(got.sideKey, s.sideKey);
        EXPECT_EQ(got.thickness, s.thickness);
        EXPECT_EQ(got.flagWord(), s.flagWord);
        EXPECT_NEAR(got.slope, want.slope, 1e-9);
        expectSameRings(got.rings, want.rings);
        // The element read back keeps the sign of its thickness, while this shortcut gives the
        // absolute value. The tolerance of 0 asks for an exact match.
        EXPECT_NEAR(getFaldaThickness(e), std::fabs(s.thickness), 0.0);
    }
    EXPECT_NEAR(CFALDA().slope, 0.0, 0.0);
}

TEST_F(FaldaWriter, VertexFlagsAndArcChordsInTheXdata)
{
    ElementSpec s = singlePitch();
    // One code per vertex. 11 comes back as edge 1 with index 1, and 10 as edge 0; the two 99
    // codes are smooth-arc chords and make the reader set smoothArcs.
    s.codes = {{11, 10, 99, 99}};
    ads_name e;
    makeElement(s, e);
    OdRbList x(getEntityXdata(e, kAppVFalda));
    std::vector<int> codes;
    // Group 1070 holds the integers of the xdata, so names, thickness and coordinates are passed
    // over and what remains is the flag word followed by the four vertex codes.
    for (const resbuf* rb = findXdataApp(x.get(), kAppVFalda); rb; rb = rb->rbnext)
        if (rb->restype == 1070) codes.push_back(rb->resval.rint);
    EXPECT_EQ(codes, (std::vector<int>{2, 11, 10, 99, 99})); // the flag word first
    CFALDA f;
    double level;
    ASSERT_TRUE(readFaldaFromInsert(e, f, level));
    EXPECT_TRUE(f.smoothArcs);
    EXPECT_EQ(f.rings->head->edge, 1);
    EXPECT_EQ(f.rings->head->index, 1);
    EXPECT_EQ(f.rings->head->next->edge, 0);
    // Without the smooth-arc flag every chord code above 89 is written as 101.
    f.smoothArcs = false;
    f.prepareLayers();
    ASSERT_EQ(f.rewriteInsert(e, 0.0, nullptr), 1);
    CFALDA g;
    ASSERT_TRUE(readFaldaFromInsert(e, g, level));
    EXPECT_FALSE(g.smoothArcs);
    // The third vertex was written as 99 the first time; after the rewrite with the flag off it
    // comes back as 101, and smoothArcs stays false on reading.
    EXPECT_EQ(g.rings->head->next->next->edge, 101);
}

TEST_F(FaldaWriter, ListsEndingBeforeTheThicknessAreRefused)
{
    // Xdata can be attached only under an application name registered in the drawing, and here the
    // lists are built by hand.
    gcdbRegApp(kAppVFalda);
    struct Case {
        const char* what;
        resbuf* xdata;
        bool read;
    };
    const double p[3] = {0, 0, 0};
    // The thickness is the first real (1040). Strings alone are not enough to read an element, nor
    // is a thickness without a name before it; the flag word may be missing, and all flags are
    // then off.
    Case cases[] = {
        {"name only", odutBuildList(-3, 1001, kAppVFalda, 1000, "TETTO", RTNONE), false},
        {"name and key", odutBuildList(-3, 1001, kAppVFalda, 1000, "TETTO", 1000, "key_sup", RTNONE), false},
        {"no text", odutBuildList(-3, 1001, kAppVFalda, 1040, 20.0, RTNONE), false},
        {"no flag word", odutBuildList(-3, 1001, kAppVFalda, 1000, "TETTO", 1000, "x", 1040, 20.0, RTNONE), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any entity can carry the list for the reader.
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, "0", 10, p, 11, p, RTNONE));
        line.append(c.xdata);
        ads_name e;
        ASSERT_EQ(gcdbEntMakeX(line.get(), e), RTNORM);
        CFALDA f;
        // The key and the level start from values that the lists do not contain: the key must
        // survive an unknown text, while the level must go back to 0 even when the list is
        // refused.
        f.sideKey = key_ent;
        double level = 5;
        EXPECT_EQ(readFaldaFromInsert(e, f, level), c.read);
        EXPECT_EQ(level, 0.0);
        if (c.read) {
            EXPECT_EQ(f.sideKey, key_ent); // an unknown key text changes nothing
            EXPECT_FALSE(f.flag1 || f.flag2 || f.flag4 || f.flag8 || f.flag16);
        }
    }
    EXPECT_NE(output().find("Elemento di copertura TETTO danneggiato: manca lo spessore."), std::string::npos)
        << output();
}

// The faces of the block by layer, and the invisible-edge words the side key asks for.
TEST_F(FaldaWriter, FacesOfTheBlock)
{
    // A four-sided pitch has 4 side faces and 2 triangles on each surface. The slab has 4 outline
    // and 4 hole edges, so 8 sides and 8 plan lines; joining the hole to the outline by a bridge
    // gives a polygon of 4 + 4 + 2 = 10 corners, cut into 10 - 2 = 8 triangles. With thickness 0
    // only the lower surface is left.
    struct Case {
        const char* what;
        ElementSpec spec;
        int side, lower, upper, lines;
    };
    ElementSpec flat = singlePitch();
    flat.thickness = 0;
    ElementSpec keyed = singlePitch();
    keyed.sideKey = key_ent;
    ElementSpec oneLayer = singlePitch();
    oneLayer.flagWord = 4;
    Case cases[] = {{"thickness 0", flat, 0, 2, 0, 4},
                    {"side key 3", keyed, 4, 2, 2, 4},
                    {"slab with hole", slabWithHole(), 8, 8, 8, 8},
                    {"flag 4 without plan lines", oneLayer, 4 + 2 + 2, 0, 0, 0}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ads_name e;
        makeElement(c.spec, e);
        std::map<std::string, int> count;
        for (const auto& be : blockEntities(e)) ++count[be.type + " " + be.layer];
        const std::string& n = c.spec.name;
        // Flag 4 puts sides, bottom and top together on one layer without suffix, hence the sum 4
        // + 2 + 2 in the side column. A key absent from the map counts as 0, which the cases
        // expecting no faces or lines rely on.
        if (c.spec.flagWord & 4) {
            EXPECT_EQ(count["3DFACE 3D" + n], c.side);
        } else {
            EXPECT_EQ(count["3DFACE 3D" + n + "_L"], c.side);
            EXPECT_EQ(count["3DFACE 3D" + n + "_I"], c.lower);
            EXPECT_EQ(count["3DFACE 3D" + n + "_S"], c.upper);
        }
        EXPECT_EQ(count["LINE 2D" + n], c.lines);
    }
}

TEST_F(FaldaWriter, EdgeWordsOfSideKeysHolesAndChords)
{
    ElementSpec keyed = singlePitch();
    keyed.sideKey = key_ent;
    ads_name e;
    makeElement(keyed, e);
    // The flags are the invisible-edge word of a 3DFACE: 1 hides the first edge, 2 the second, 4
    // the third and 8 the fourth. A side face with 5 therefore shows only its two vertical edges.
    for (const auto& be : blockEntities(e)) {
        if (be.type != "3DFACE") continue;
        if (be.layer == "3DTETTO_L")
            EXPECT_EQ(be.flags, 1 + 4) << "top and bottom hidden";
        else
            EXPECT_EQ(be.flags, 15) << be.layer << ": outline edges and the diagonal hidden";
    }
    // A hole's edges stay visible; the bridges do not.
    ads_name s;
    makeElement(slabWithHole(), s);
    int holeSides = 0, visibleEdges = 0;
    for (const auto& be : blockEntities(s)) {
        if (be.type != "3DFACE") continue;
        // The first corner tells the sides of the hole from those of the outline: it must lie
        // strictly inside the slab, within a window around the hole.
        if (be.layer == "3DSOLAIO_L" && be.c[0][0] > 2100 && be.c[0][0] < 2900 && be.c[0][1] > 100 &&
            be.c[0][1] < 700) {
            ++holeSides;
            EXPECT_EQ(be.flags, 0);
        }
        // Only the three low bits count, one for each edge of a triangle: a word of 5 leaves 3 - 2
        // = 1 visible edge. A bridge or diagonal left visible would raise the total above 8.
        if (be.layer == "3DSOLAIO_I")
            visibleEdges += 3 - ((be.flags & 1) + ((be.flags >> 1) & 1) + ((be.flags >> 2) & 1));
    }
    EXPECT_EQ(holeSides, 4);
    EXPECT_EQ(visibleEdges, 8); // four outline edges and four hole edges, nothing else
    // Two consecutive smooth chords: the vertical edges of the side face between them hidden too.
    ElementSpec arcs = singlePitch();
    arcs.codes = {{99, 99, 1, 1}};
    makeElement(arcs, e);
    std::vector<int> sideWords;
    for (const auto& be : blockEntities(e))
        if (be.layer == "3DTETTO_L") sideWords.push_back(be.flags);
    // 10 = 2 + 8 hides the second and fourth edges, the vertical ones, on the side between the two
    // chords. The sides touching only one chord, or none, keep all their edges. The list follows
    // the order of the faces in the block.
    EXPECT_EQ(sideWords, (std::vector<int>{10, 0, 0, 0}));
}

TEST_F(FaldaWriter, OffsetsAlongTheNormalOrRaised)
{
    ElementSpec s = singlePitch();
    // The first two vertices, on the eaves, carry 11 and the other two a plain 1, so one element
    // shows both ways of offsetting the upper surface.
    s.codes = {{11, 11, 1, 1}};
    ads_name e;
    makeElement(s, e);
    const double t = s.thickness, sl = 30.0 * gPi / 180.0;
    bool normal = false, raised = false;
    for (const auto& be : blockEntities(e)) {
        if (be.layer != "3DTETTO_S") continue;
        for (const P& c : be.c) {
            // Along the normal the vertex moves back by t sin and up by t cos: with a thickness of
            // 20 at 30 degrees, 10 back and 17.32 up from y 0, z 300.
            if (std::fabs(c[1] - (-t * std::sin(sl))) < 1e-9 && std::fabs(c[2] - (300 + t * std::cos(sl))) < 1e-9)
                normal = true; // the flagged eaves vertices moved along the normal
            // A raised vertex keeps its place in plan and goes up by t / cos, so that the
            // thickness measured square to the pitch is still t: 20 becomes 23.09 at 30 degrees.
            if (std::fabs(c[1] - 400) < 1e-9 && std::fabs(c[2] - (s.rings[0][2][2] + t / std::cos(sl))) < 1e-9)
                raised = true;
        }
    }
    EXPECT_TRUE(normal);
    EXPECT_TRUE(raised);
}

TEST_F(FaldaWriter, RewritingResetsScaleAndRotationAndKeepsOtherXdata)
{
    ads_name e;
    makeElement(singlePitch(), e);
    OdRbList l(gcdbEntGet(e));
    // Groups 41 and 50 are the X scale and the rotation of an insert; they are changed here as an
    // edit in the drawing would do, so that the rewrite has something to reset.
    setResbufReal(l.get(), 41, 2.0);
    setResbufReal(l.get(), 50, 1.0);
    ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
    CFALDA f;
    double level;
    ASSERT_TRUE(readFaldaFromInsert(e, f, level));
    f.flag1 = true;
    f.prepareLayers();
    // The level of 300 must turn up in three places: the Z of the insertion point, the end of the
    // storey layer name that flag1 asks for, and the level read back.
    ASSERT_EQ(f.rewriteInsert(e, 300.0, nullptr), 1);
    OdRbList back(gcdbEntGet(e));
    // A default value may be left out of the list.
    auto real = [&](int code, double absent) {
        const resbuf* rb = findResbufByCode(back.get(), code);
        return rb ? rb->resval.rreal : absent;
    };
    EXPECT_EQ(real(41, 1.0), 1.0);
    EXPECT_EQ(real(50, 0.0), 0.0);
    EXPECT_EQ(findResbufByCode(back.get(), 10)->resval.rpoint[2], 300.0);
    EXPECT_STREQ(findResbufByCode(back.get(), 8)->resval.rstring, "EDFXTETTO$300");
    // This list belongs to another application name, and a rewrite that replaced all the xdata of
    // the insert would lose it.
    OdRbList ifc(getEntityXdata(e, "EDFX19IFC$_$PROPERTYSET-"));
    EXPECT_TRUE(ifc);
    CFALDA g;
    ASSERT_TRUE(readFaldaFromInsert(e, g, level));
    EXPECT_EQ(level, 300.0);
    // Faces are written less the level: the block's lowest corner is 300 below the world's.
    double lowest = 1e9;
    for (const auto& be : blockEntities(e))
        for (const P& c : be.c) lowest = std::min(lowest, c[2]);
    EXPECT_NEAR(lowest, 0.0, 1e-9);
}

class FaldaCollectors : public RoofsDrawing {};

TEST_F(FaldaCollectors, FlagWordsExclusionsAndHeights)
{
    struct Element {
        int flagWord;
        double z0;
    };
    const Element elements[] = {{0, 300}, {9, 300}, {12, 300}, {28, 300}, {2, 100}};
    for (const Element& el : elements) {
        ElementSpec s = singlePitch();
        s.flagWord = el.flagWord;
        // The pitch starts with its eaves at 300, so z0 is reached by a shift: for 100 every
        // vertex goes down by 200.
        for (P& p : s.rings[0]) p[2] += el.z0 - 300;
        ads_name e;
        makeElement(s, e);
    }
    // bit8 and bit4 leave out the elements with that flag. At 200 the element with word 28 is
    // missing even with both off, so 4 of 5 remain; bit8 also drops 9 and 12, leaving 2, and bit4
    // drops 12, leaving 3. With above set, one vertex over the height is enough: at 400 the
    // pitches crossing it count, while the one ending at 330.9 does not. At 600 without above,
    // height no longer matters.
    struct Case {
        double height;
        bool bit8, bit4, above;
        size_t count;
    };
    // Outline heights: 300 .. 530.9 (four), 100 .. 330.9 (the last).
    const Case cases[] = {{200, false, false, true, 4}, {200, true, false, true, 2},  {200, false, true, true, 3},
                          {200, true, true, true, 2},   {400, false, false, true, 3}, {600, false, false, true, 0},
                          {600, false, false, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        FaldaPlane* list = collectCoveringPlanesFromDrawing(c.height, true, c.bit8, c.bit4, c.above);
        size_t n = 0;
        for (FaldaPlane* p = list; p; p = p->next, ++n) {
            // No vertical plane may enter the list: with c near 0 the plane equation cannot be
            // solved for z.
            EXPECT_GE(std::fabs(p->c), kGeomEpsilon);
            for (VertexNode* v = p->outline; v; v = v->next) EXPECT_EQ(v->z, c.height);
        }
        EXPECT_EQ(n, c.count);
        freeFaldaPlaneList(list);
    }
    // A vertex exactly at the height does not count as above.
    FaldaPlane* at =
        collectCoveringPlanesFromDrawing(300.0 + 400 * std::tan(30 * gPi / 180), false, false, false, true);
    // No match gives a null pointer, not an empty node, and the free function is called on it all
    // the same.
    EXPECT_EQ(at, nullptr);
    freeFaldaPlaneList(at);
}

TEST_F(FaldaCollectors, RoofElementsAboveNameTheirInserts)
{
    ads_name plain, storey;
    makeElement(singlePitch(), plain);
    ElementSpec s = singlePitch();
    s.flagWord = 1;
    makeElement(s, storey); // on a storey layer: left out
    FaldaPlane* list = collectRoofElementsAbove(400);
    // The assertion stops the test before the list is dereferenced, which would crash if nothing
    // were collected.
    ASSERT_EQ(countListNodes(list), 1);
    EXPECT_EQ(list->entity[0], plain[0]);
    EXPECT_EQ(list->entity[1], plain[1]);
    // Here the outline is flattened to z 0, whereas collectCoveringPlanesFromDrawing puts it at
    // the height asked for.
    for (VertexNode* v = list->outline; v; v = v->next) EXPECT_EQ(v->z, 0.0);
    // The outline reads from the last stored vertex to the first.
    EXPECT_EQ(list->outline->x, 0.0);
    EXPECT_EQ(list->outline->y, 400.0);
    freeFaldaPlaneList(list);
    EXPECT_EQ(collectRoofElementsAbove(600), nullptr);
}

TEST_F(FaldaCollectors, TheCoveringSourceAnswersTheWalls)
{
    ads_name e;
    makeElement(singlePitch(), e);
    CoveringPlanesServiceImpl roofs;
    FaldaPlane* list = roofs.collectCoveringPlanesAbove(350, false, false, true, true);
    ASSERT_EQ(countListNodes(list), 1);
    double a[3], b[3];
    ASSERT_TRUE(cutPlaneWithElement(350, *list, a, b));
    // The pitch starts at 300 on y 0, so it reaches 350 after a run of 50 / tan 30 = 86.6.
    EXPECT_NEAR(a[1], 50.0 / std::tan(30.0 * gPi / 180.0), 1e-9);
    freeFaldaPlaneList(list);
}

class FaldaHatch : public RoofsDrawing {};

// The hatch of an element is found again through the index, which follows erasing, bringing
// back and changing hatches, and new ones.
TEST_F(FaldaHatch, FoundAgainAfterChanges)
{
    ElementSpec s = singlePitch();
    s.hatch = true;
    ads_name e;
    makeElement(s, e);
    CFALDA f;
    double level;
    ASSERT_TRUE(readFaldaFromInsert(e, f, level));
    ASSERT_EQ(f.hatchMode, kHatchSlopedElement);
    EXPECT_EQ(f.patternName, "ANSI31");
    EXPECT_EQ(f.hatchText, "TETTO");
    // The entity name is copied because the later steps erase this hatch, bring it back and
    // compare it with its replacement.
    ads_name hatch = {f.hatchEntity[0], f.hatchEntity[1]};

    // gcdbEntDel works as a switch: the first call erases the hatch, the second on the same name
    // restores it. Each reading goes into a new CFALDA, so no hatch found earlier can be left over
    // in the result.
    ASSERT_EQ(gcdbEntDel(hatch), RTNORM);
    CFALDA g;
    ASSERT_TRUE(readFaldaFromInsert(e, g, level));
    EXPECT_EQ(g.hatchMode, 0);
    ASSERT_EQ(gcdbEntDel(hatch), RTNORM); // back again
    CFALDA h;
    ASSERT_TRUE(readFaldaFromInsert(e, h, level));
    EXPECT_EQ(h.hatchMode, kHatchSlopedElement);
    EXPECT_EQ(h.hatchEntity[0], hatch[0]);

    // Rewriting makes the hatch again: the new one is found, the old one is gone.
    h.prepareLayers();
    ASSERT_EQ(h.rewriteInsert(e, 0.0, nullptr), 1);
    CFALDA k;
    ASSERT_TRUE(readFaldaFromInsert(e, k, level));
    EXPECT_EQ(k.hatchMode, kHatchSlopedElement);
    // An entity name is a pair of numbers, and two names differ as soon as one of them does, so
    // the pair is compared as a whole.
    EXPECT_FALSE(k.hatchEntity[0] == hatch[0] && k.hatchEntity[1] == hatch[1]);
    OdRbList gone(gcdbEntGet(hatch));
    EXPECT_FALSE(gone);

    // Another element elsewhere finds nothing.
    ElementSpec other = singlePitch();
    // This element has the same name and shape as the first and differs only by 10000 along X, so
    // a search by name alone would wrongly give it the first one's hatch.
    for (P& p : other.rings[0]) p[0] += 10000;
    makeElement(other, e);
    CFALDA m;
    ASSERT_TRUE(readFaldaFromInsert(e, m, level));
    EXPECT_EQ(m.hatchMode, 0);
}

} // namespace
