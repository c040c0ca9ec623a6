// Filters read from entity fields against the entity lists; the database's entity index against
// plain scans of the drawing, after every kind of change.
#include <cmath>
#include <random>
#include <set>

#include "db/OdDbFiler.h"
#include "db_fixture.h"
#include "host/pickgeom.h"

namespace {

using gch::detail::WindowMode;

// Answers from gcedSSGet and gchPickEntity are checked against reference answers worked out by
// walking the entity lists of the block table records. drawn() and selectable() supply the
// candidates, scanX, scanWindow and scanPick test them one by one, and expectIndexAgrees puts a
// fixed set of queries both ways after a change. The scans must not take their candidates from a
// selection: both sides could then be wrong together and still agree.
class SelectionIndexTest : public DbHostTest {
protected:
    // Both application names are registered before a test attaches xdata under them, and the base
    // SetUp runs first because registering needs its database.
    void SetUp() override
    {
        DbHostTest::SetUp();
        gcdbRegApp("EDFX_MURO");
        gcdbRegApp("EDFX_PIANO");
    }

    // Every drawn entity of both spaces, model space first.
    std::vector<OdDbObjectId> drawn()
    {
        std::vector<OdDbObjectId> out;
        for (OdDbObjectId space : {db()->getModelSpaceId(), db()->getPaperSpaceId()}) {
            OdDbObjectPointer<OdDbBlockTableRecord> btr(space, OdDb::kForRead);
            // Ids of erased entities may still stand in the list, so they are passed over here;
            // after gcdbEntDel the scan then expects the entity to be gone from "X" as well.
            for (const OdDbObjectId& id : btr->m_entities)
                if (id.isValid() && !id.isErased()) out.push_back(id);
        }
        return out;
    }
    // Model space entities that windows and picks may take, as a plain scan finds them.
    std::vector<OdDbObjectId> selectable()
    {
        std::vector<OdDbObjectId> out;
        OdDbObjectPointer<OdDbBlockTableRecord> btr(db()->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : btr->m_entities) {
            if (!id.isValid() || id.isErased()) continue;
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            // Visibility is decided by the entity's layer, which is what separates this list from
            // drawn(): windows and picks are compared with this one, "X" with the other.
            if (e.object() && gch::detail::entityOnVisibleLayer(e.object(), false)) out.push_back(id);
        }
        return out;
    }
    // Comparing sets of stubs drops order and duplicates, so these tests say which entities were
    // found, not in what sequence.
    static std::set<OdDbStub*> asSet(const std::vector<OdDbObjectId>& v)
    {
        std::set<OdDbStub*> s;
        for (const OdDbObjectId& id : v) s.insert(id.stub());
        return s;
    }
    // A status other than RTNORM becomes an empty set, so a query that finds nothing compares
    // equal to a scan that finds nothing. The selection set is freed before returning; callers own
    // nothing.
    std::set<OdDbStub*> selected(const char* mode, const void* a, const void* b, const resbuf* filter)
    {
        ads_name ss;
        if (gcedSSGet(mode, a, b, filter, ss) != RTNORM) return {};
        std::set<OdDbStub*> s = asSet(gchSelectionSetIds(ss));
        gcedSSFree(ss);
        return s;
    }
    // Walks both spaces and ignores layer visibility, as "X" does, and decides by
    // gchFilterMatchesByList, the slower reading through the entity's list.
    std::set<OdDbStub*> scanX(const resbuf* filter)
    {
        std::vector<OdDbObjectId> v;
        for (const OdDbObjectId& id : drawn())
            if (gchFilterMatchesByList(id, filter) == RTNORM) v.push_back(id);
        return asSet(v);
    }
    // The corners are handed on in the order given and with z set to 0, so a caller can also try a
    // window drawn from right to left.
    std::set<OdDbStub*> scanWindow(const double* a, const double* b, WindowMode mode)
    {
        std::vector<OdDbObjectId> v;
        for (const OdDbObjectId& id : selectable())
            if (gch::detail::inWindow(id, OdGePoint3d(a[0], a[1], 0), OdGePoint3d(b[0], b[1], 0), mode))
                v.push_back(id);
        return asSet(v);
    }
    // The pick of a plain scan: the nearest within the pick box, the later of equals on top.
    OdDbObjectId scanPick(const double* p)
    {
        OdDbObjectId best;
        // Starting at the pick radius makes it the limit: an entity farther away never replaces
        // the null id, and one exactly at the radius still counts.
        double bestD = gchPickRadius();
        for (const OdDbObjectId& id : selectable()) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            double d = gch::detail::planDistance(gch::detail::pickGeometry(e.object()), OdGePoint3d(p[0], p[1], 0));
            // The test is <= and not <, so of two entities at the same distance the one later in
            // the list wins. With < the earlier would stay and ties would disagree with the pick.
            if (d <= bestD) bestD = d, best = id;
        }
        return best;
    }
    // Windows and crossings over the drawing, and "X" with a type and layer filter, as the scans.
    void expectIndexAgrees(const std::string& when)
    {
        // Against the six lines first drawn in TheIndexFollowsEveryChange: the first window holds
        // them whole, the second cuts the line from (4,0) and touches the one from (6,0), the
        // third is wide enough for most later moves, and the last meets just the top of the line
        // ending at (11,5).
        const double windows[][4] = {{-1, -1, 11, 6}, {4, -1, 6, 1}, {-100, -100, 100, 100}, {9.5, 4.5, 30, 30}};
        for (const auto& w : windows) {
            double a[3] = {w[0], w[1], 0}, b[3] = {w[2], w[3], 0};
            EXPECT_EQ(selected("_W", a, b, nullptr), scanWindow(a, b, WindowMode::kInside)) << when;
            EXPECT_EQ(selected("_C", a, b, nullptr), scanWindow(a, b, WindowMode::kCrossing)) << when;
        }
        // RTDXF0 stands for group 0 in the arguments, since a plain 0 ends the list. Type and
        // layer are tested together, so a change of layer alone must move an entity in or out of
        // this answer.
        RbPtr f = owned(odutBuildList(RTDXF0, "LINE", 8, "A*", 0));
        EXPECT_EQ(selected("X", nullptr, nullptr, f.get()), scanX(f.get())) << when;
        RbPtr x = owned(odutBuildList(-3, 1001, "EDFX_M*", 0));
        EXPECT_EQ(selected("X", nullptr, nullptr, x.get()), scanX(x.get())) << when;
        // Without a filter the answer must be the whole of drawn(), including paper space and
        // entities on hidden layers.
        EXPECT_EQ(selected("X", nullptr, nullptr, nullptr), asSet(drawn())) << when;
    }
};

// Checks that reading a filter straight from entity fields gives the same result as reading it
// from the entity's list. The drawing mixes groups that are given, left out and given with their
// default value, because a list may lack a group that the field still has a value for.
TEST_F(SelectionIndexTest, FieldFiltersAgreeWithEntityLists)
{
    double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 5, 0}, d[3] = {10, 5, 0}, e[3] = {20, 20, 0};
    make(odutBuildList(RTDXF0, "LINE", 8, "MURI", 10, a, 11, b, 39, 300.0, -3, 1001, "EDFX_MURO", 1000, "M1", 0));
    make(odutBuildList(RTDXF0, "LINE", 8, "MURI_EST", 62, 1, 6, "Continuous", 48, 2.0, 370, 50, 10, c, 11, d, -3,
                       1001, "EDFX_MURO", 1000, "M2", 1001, "EDFX_PIANO", 1070, 1, 0));
    // Linetype "ByLayer" is written out here while other entities leave group 6 away; both forms
    // have to answer a BYLAYER filter alike in the two readings. Group 60 also makes this the one
    // invisible entity.
    make(odutBuildList(RTDXF0, "LINE", 8, "MURI", 60, 1, 62, 7, 6, "ByLayer", 10, a, 11, d, 0));
    make(odutBuildList(RTDXF0, "CIRCLE", 8, "TESTI", 62, 3, 10, e, 40, 2.0, 0));
    make(odutBuildList(RTDXF0, "ARC", 8, "0", 10, e, 40, 3.0, 50, 0.0, 51, 1.5, 0));
    // The layer is spelled in lower case after "TESTI" was used for the circle, so layer filters
    // meet two spellings of one name.
    make(odutBuildList(RTDXF0, "TEXT", 8, "testi", 10, e, 40, 1.0, 1, "Soggiorno", 0));
    make(odutBuildList(RTDXF0, "POINT", 8, "0", 62, 0, 10, c, 0));
    make(odutBuildList(RTDXF0, "LWPOLYLINE", 8, "MURI", 90, 3, 70, 1, 10, a, 10, b, 10, d, 0));
    // Group 67 puts this line in paper space, which gives the 67 filters something to find and
    // makes drawn() reach nine.
    make(odutBuildList(RTDXF0, "LINE", 8, "0", 67, 1, 10, a, 11, b, 0));
    ASSERT_EQ(drawn().size(), 9u);
    double p5[3] = {0, 5, 0};
    // Builders are kept instead of finished lists so that each filter is made, owned and released
    // within its own turn of the loop. The two point filters capture p5 by reference, so it must
    // outlive the array.
    std::function<resbuf*()> filters[] = {
        [] { return odutBuildList(RTDXF0, "LINE", 0); },
        [] { return odutBuildList(RTDXF0, "~LINE", 0); },
        [] { return odutBuildList(RTDXF0, "L*,CIRCLE", 0); },
        [] { return odutBuildList(-4, "!=", RTDXF0, "LINE", 0); },
        [] { return odutBuildList(-4, "*", RTDXF0, "NONE", 0); },
        [] { return odutBuildList(8, "MURI", 0); },
        [] { return odutBuildList(8, "muri*", 0); },
        [] { return odutBuildList(8, "~MURI*", 0); },
        [] { return odutBuildList(-4, "<>", 8, "0", 0); },
        [] { return odutBuildList(6, "BYLAYER", 0); },
        [] { return odutBuildList(6, "Continuous", 0); },
        [] { return odutBuildList(6, "CONT*", 0); },
        [] { return odutBuildList(-4, "/=", 6, "BYLAYER", 0); },
        [] { return odutBuildList(62, 256, 0); },
        [] { return odutBuildList(62, 1, 0); },
        [] { return odutBuildList(62, 0, 0); },
        [] { return odutBuildList(-4, "<", 62, 3, 0); },
        [] { return odutBuildList(-4, ">=", 62, 3, 0); },
        [] { return odutBuildList(-4, "<=", 62, 7, 0); },
        [] { return odutBuildList(-4, "&", 62, 1, 0); },
        [] { return odutBuildList(-4, "&=", 62, 3, 0); },
        [] { return odutBuildList(-4, "!=", 62, 256, 0); },
        [] { return odutBuildList(370, -1, 0); },
        [] { return odutBuildList(-4, ">", 370, 0, 0); },
        [] { return odutBuildList(48, 1.0, 0); },
        [] { return odutBuildList(-4, ">", 48, 1.5, 0); },
        [] { return odutBuildList(60, 1, 0); },
        [] { return odutBuildList(60, 0, 0); },
        [] { return odutBuildList(67, 1, 0); },
        [] { return odutBuildList(-4, "<>", 67, 1, 0); },
        [] { return odutBuildList(-3, 1001, "EDFX_MURO", 0); },
        [] { return odutBuildList(1001, "EDFX_*", 0); },
        [] { return odutBuildList(-3, 1001, "EDFX_MURO", 1001, "EDFX_PIANO", 0); },
        [] { return odutBuildList(-3, 1001, "NOBODY", 0); },
        [] { return odutBuildList(39, 300.0, 0); },
        [] { return odutBuildList(-4, "<", 40, 2.5, 0); },
        [&] { return odutBuildList(10, p5, 0); },
        [&] { return odutBuildList(-4, "*,>=,*", 10, p5, 0); },
        [] { return odutBuildList(1, "Sogg*", 0); },
        [] { return odutBuildList(-4, "<NOT", 62, 256, -4, "NOT>", 0); },
        [] { return odutBuildList(-4, "<OR", RTDXF0, "CIRCLE", 8, "MURI", -4, "OR>", 0); },
        [] { return odutBuildList(-4, "<XOR", 6, "BYLAYER", 67, 1, -4, "XOR>", 0); },
        [] {
            // Lines without EDFX_PIANO xdata: the inner NOT wraps an xdata test, so a field
            // reading and an xdata reading meet in one expression.
            return odutBuildList(-4, "<AND", RTDXF0, "LINE", -4, "<NOT", -3, 1001, "EDFX_PIANO", -4, "NOT>", -4,
                                 "AND>", 0);
        },
        [] {
            // An AND group and a bare type test are the two operands of the OR, which checks that
            // a closed group counts as one operand.
            return odutBuildList(-4, "<OR", -4, "<AND", RTDXF0, "LINE", 8, "MURI*", -4, "AND>", RTDXF0, "ARC", -4,
                                 "OR>", 0);
        },
        [] { return odutBuildList(-4, "<OR", RTDXF0, "ARC", 62, 1, -4, "OR>", 8, "0", 0); },
    };
    // The loop variable hides the fixture's make() in this body, so no entity can be made here by
    // that name.
    for (auto& make : filters) {
        RbPtr f = owned(make());
        // The returned statuses themselves are compared, so a refusal on one side and a plain
        // mismatch on the other would also fail.
        for (const OdDbObjectId& id : drawn())
            EXPECT_EQ(gchFilterMatches(id, f.get()), gchFilterMatchesByList(id, f.get())) << listText(f.get());
        EXPECT_EQ(selected("X", nullptr, nullptr, f.get()), scanX(f.get())) << listText(f.get());
    }
}

// Changes the same few lines by every route the test knows and compares after each one. The steps
// build on each other: a line keeps the place and layer an earlier step gave it, so moving a block
// of code changes what later ones check.
TEST_F(SelectionIndexTest, TheIndexFollowsEveryChange)
{
    for (const char* name : {"A1", "A2", "B"}) db()->getOrCreateLayer(name);
    std::vector<OdDbObjectId> lines;
    // Line i runs from (2i, 0) to (2i+1, 5); odd ones lie on A1 and even ones on B, so the "A*"
    // filter starts with three of the six.
    for (int i = 0; i < 6; ++i) lines.push_back(line(i * 2, 0, i * 2 + 1, 5, i % 2 ? "A1" : "B"));
    expectIndexAgrees("appended");
    ads_name n;
    gchIdToName(lines[0], n);
    ASSERT_EQ(gcdbEntDel(n), RTNORM);
    expectIndexAgrees("erased");
    // gcdbEntDel works as a toggle: the second call on the same name brings the erased line back.
    ASSERT_EQ(gcdbEntDel(n), RTNORM);
    expectIndexAgrees("unerased");
    // A list that moves a line and changes its layer.
    {
        RbPtr l = owned(gcdbEntGet(n));
        double far[3] = {50, 50, 0};
        for (resbuf* g = l.get(); g; g = g->rbnext) {
            // Going from B to A2 brings the line into the "A*" filter, while the new end at (50,
            // 50) takes it out of the first window but leaves it crossing. Both kinds of lookup
            // therefore have to change.
            if (g->restype == 8) odutSetRbString(g, "A2");
            if (g->restype == 11) std::copy(far, far + 3, g->resval.rpoint);
        }
        ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
    }
    expectIndexAgrees("entmod");
    // Changed through the object itself.
    {
        // The inner scope closes the line before the comparison. Left open for write, it would be
        // missing from selections while the scans still looked at it.
        OdDbObjectPointer<OdDbLine> l(lines[1], OdDb::kForWrite);
        l->setStartPoint(OdGePoint3d(-20, -20, 0));
        l->setLayer(db()->getLayerId("B"));
    }
    expectIndexAgrees("modified");
    // Xdata given and taken away.
    {
        OdDbObjectPointer<OdDbLine> l(lines[4], OdDb::kForWrite);
        RbPtr xd = owned(odutBuildList(1001, "EDFX_MURO", 1000, "M1", 0));
        ASSERT_EQ(l->setXData(xd.get()), eOk);
    }
    expectIndexAgrees("xdata given");
    RbPtr mx = owned(odutBuildList(-3, 1001, "EDFX_MURO", 0));
    EXPECT_EQ(selected("X", nullptr, nullptr, mx.get()).size(), 1u);
    {
        OdDbObjectPointer<OdDbLine> l(lines[4], OdDb::kForWrite);
        // An application name with no data after it removes that application's xdata, so the count
        // has to fall from 1 back to 0.
        RbPtr xd = owned(odutBuildList(1001, "EDFX_MURO", 0));
        ASSERT_EQ(l->setXData(xd.get()), eOk);
    }
    expectIndexAgrees("xdata taken away");
    EXPECT_EQ(selected("X", nullptr, nullptr, mx.get()).size(), 0u);
    // A replay of a recorded state, as undo does: back to the line's first place and layer.
    OdDbMemDwgFiler snap(db(), OdDb::kUndoFiler);
    {
        OdDbObjectPointer<OdDbLine> l(lines[2], OdDb::kForRead);
        l->dwgOutFields(&snap);
    }
    {
        OdDbObjectPointer<OdDbLine> l(lines[2], OdDb::kForWrite);
        l->setEndPoint(OdGePoint3d(80, 3, 0));
    }
    expectIndexAgrees("before replay");
    {
        OdDbObjectPointer<OdDbLine> l(lines[2], OdDb::kForWrite);
        // Writing left the filer at its end, so it is wound back before the fields are read.
        snap.seek(0);
        ASSERT_EQ(l->dwgInFields(&snap), eOk);
    }
    expectIndexAgrees("replayed");
    // An entity open for write is in no selection; closed, it is back where it now lies.
    {
        OdDbObjectPointer<OdDbLine> l(lines[3], OdDb::kForWrite);
        l->setEndPoint(OdGePoint3d(7, 40, 0));
        double a[3] = {-100, -100, 0}, b[3] = {100, 100, 0};
        // The query is made while the line is still open, so the close must put it back even
        // though an answer was already given without it.
        EXPECT_EQ(selected("_C", a, b, nullptr).count(lines[3].stub()), 0u);
    }
    expectIndexAgrees("closed after a selection");
    // An insert follows its block's definition.
    double p[3] = {0, 0, 0}, q[3] = {2, 0, 0}, ins[3] = {100, 50, 0};
    ASSERT_TRUE(lineBlock("FINESTRA", p, q));
    OdDbObjectId ref = make(odutBuildList(RTDXF0, "INSERT", 2, "FINESTRA", 10, ins, 0));
    ASSERT_FALSE(ref.isNull());
    double w0[3] = {99, 49, 0}, w1[3] = {103, 51, 0};
    // The block's line is 2 long and the insert stands at (100, 50), so it is drawn from (100, 50)
    // to (102, 50), inside a window reaching x = 103.
    EXPECT_EQ(selected("_W", w0, w1, nullptr).count(ref.stub()), 1u);
    {
        OdDbObjectPointer<OdDbBlockTableRecord> btr(db()->getBlockId("FINESTRA"), OdDb::kForRead);
        OdDbObjectPointer<OdDbLine> l(btr->m_entities.front(), OdDb::kForWrite);
        // Only the definition is touched; the insert itself is never opened. It now reaches x =
        // 120, so it must leave the window ending at 103 and fit the one ending at 121.
        l->setEndPoint(OdGePoint3d(20, 0, 0));
    }
    EXPECT_EQ(selected("_W", w0, w1, nullptr).count(ref.stub()), 0u);
    double w2[3] = {99, 49, 0}, w3[3] = {121, 51, 0};
    EXPECT_EQ(selected("_W", w2, w3, nullptr).count(ref.stub()), 1u);
    expectIndexAgrees("block edited");
}

TEST_F(SelectionIndexTest, WindowsPolygonsAndPicksAgreeWithAScanOnGeneratedDrawings)
{
    for (const char* name : {"A", "FROZEN", "OFF"}) db()->getOrCreateLayer(name);
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db()->getLayerId("FROZEN"), OdDb::kForWrite);
        l->setIsFrozen(true);
    }
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db()->getLayerId("OFF"), OdDb::kForWrite);
        l->setIsOff(true);
    }
    // A block drawn away from its base point: picks and crossings see an insert at that point too.
    double p0[3] = {50, 0, 0}, p1[3] = {60, 0, 0};
    ASSERT_TRUE(lineBlock("LONTANO", p0, p1));
    std::vector<OdGePoint3d> bases;
    // The fixed seed repeats the same engine sequence, so a failure can be found again by its
    // index. Adding or removing a draw shifts everything generated after it.
    std::mt19937 rng(18);
    std::uniform_real_distribution<double> pos(-500, 500), unit(0, 1);
    const char* layers[] = {"0", "A", "A", "FROZEN", "OFF"};
    for (int i = 0; i < 600; ++i) {
        // Sizes from a hundredth of a unit to the drawing's width.
        double size = std::pow(10.0, -2 + 5 * unit(rng));
        double x = pos(rng), y = pos(rng), c[3] = {x, y, 0}, d[3] = {x + size * (unit(rng) - 0.5), y + size * unit(rng), 0};
        const char* layer = layers[i % 5];
        // Gives 24 inserts, at i = 0, 25, up to 575. These are also multiples of 5, so they fall
        // on layer "0" and stay visible for the checks around their base points.
        if (i % 25 == 0) {
            make(odutBuildList(RTDXF0, "INSERT", 8, layer, 2, "LONTANO", 10, c, 0));
            bases.emplace_back(x, y, 0);
            continue;
        }
        // Shapes go by i % 6 and layers by i % 5; as 5 and 6 share no factor, shapes and layers do
        // not stay locked together.
        switch (i % 6) {
        case 0:
        case 1:
            make(odutBuildList(RTDXF0, "LINE", 8, layer, 10, c, 11, d, 0));
            break;
        case 2:
            make(odutBuildList(RTDXF0, "CIRCLE", 8, layer, 10, c, 40, size / 2, 0));
            break;
        case 3:
            // The two angles are drawn independently, so the end may be smaller than the start and
            // the arc then passes through angle zero.
            make(odutBuildList(RTDXF0, "ARC", 8, layer, 10, c, 40, size / 2, 50, unit(rng) * 6, 51, unit(rng) * 6, 0));
            break;
        case 4:
            make(odutBuildList(RTDXF0, "TEXT", 8, layer, 10, c, 40, size / 10, 1, "Testo", 0));
            break;
        default:
            // The third vertex repeats the first, so this closed polyline runs out and back over
            // one segment and ends in a side of no length.
            make(odutBuildList(RTDXF0, "LWPOLYLINE", 8, layer, 90, 3, 70, 1, 10, c, 10, d, 10, c, 0));
            break;
        }
    }
    // Three of the five layer slots are neither frozen nor off, which puts 360 of the 600 entities
    // on them. The bound guards against comparing almost empty answers.
    ASSERT_GT(selectable().size(), 300u);
    for (int i = 0; i < 60; ++i) {
        double w = std::pow(10.0, 3 * unit(rng)), x = pos(rng), y = pos(rng);
        double a[3] = {x, y, 0}, b[3] = {x + w, y + w * unit(rng), 0};
        EXPECT_EQ(selected("_W", a, b, nullptr), scanWindow(a, b, WindowMode::kInside)) << i;
        // The corners are swapped for the crossing, so windows given from upper right to lower
        // left are covered too.
        EXPECT_EQ(selected("_C", b, a, nullptr), scanWindow(b, a, WindowMode::kCrossing)) << i;
        double m[3] = {x + w, y - w, 0};
        RbPtr poly = owned(odutBuildList(RTPOINT, a, RTPOINT, b, RTPOINT, m, 0));
        // The same triangle as in poly, in the form the plain test takes; both must be kept alike.
        // Its third corner lies below the first, so the triangle never collapses.
        std::vector<OdGePoint3d> tri{{a[0], a[1], 0}, {b[0], b[1], 0}, {m[0], m[1], 0}};
        for (auto [mode, how] : {std::pair{"_WP", WindowMode::kInside}, std::pair{"_CP", WindowMode::kCrossing}}) {
            std::vector<OdDbObjectId> v;
            for (const OdDbObjectId& id : selectable())
                if (gch::detail::inPolygon(id, tri, how)) v.push_back(id);
            EXPECT_EQ(selected(mode, poly.get(), nullptr, nullptr), asSet(v)) << mode << i;
        }
    }
    for (const OdGePoint3d& b : bases) {
        // A unit box around the base point, while the block's line starts 50 units to the right:
        // the insert can be met here by its insertion point and not by its drawn line.
        double a[3] = {b.x - 0.5, b.y - 0.5, 0}, c[3] = {b.x + 0.5, b.y + 0.5, 0}, p[3] = {b.x, b.y, 0};
        EXPECT_EQ(selected("_C", a, c, nullptr), scanWindow(a, c, WindowMode::kCrossing));
        EXPECT_EQ(gchPickEntity(p), scanPick(p));
    }
    // Picks on and near entities: the same entity as the scan's.
    std::vector<OdDbObjectId> ids = selectable();
    for (int i = 0; i < 200; ++i) {
        double p[3] = {pos(rng), pos(rng), 0};
        // Odd turns aim at the lower left corner of an entity's extents, which may lie on the
        // entity or just beside it; even turns keep the random point, which often hits nothing.
        if (i % 2) {
            OdDbObjectPointer<OdDbEntity> e(ids[static_cast<size_t>(i) % ids.size()], OdDb::kForRead);
            OdGeExtents3d ext;
            ASSERT_EQ(e->getGeomExtents(ext), eOk);
            p[0] = ext.minPoint().x, p[1] = ext.minPoint().y;
        }
        EXPECT_EQ(gchPickEntity(p), scanPick(p)) << i;
    }
}

} // namespace
