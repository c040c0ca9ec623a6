// Selection sets: filters, windows, polygons, interactive selection, pick-first; picks and snaps.
#include "db_fixture.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/sysvars.h"

namespace {

// Runs gcedSSGet, the set functions, entity picks and object snaps against a drawing of four known
// entities, with typed answers fed to the prompts. Expected counts and points are written out by
// hand from that drawing, so a change to an entity in SetUp has to be followed through the tables
// below.
class SelectionTest : public DbHostTest {
protected:
    void SetUp() override
    {
        DbHostTest::SetUp();
        gcdbRegApp("EDFX_MURO");
        gcdbRegApp("EDFX_PIANO");
        double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
        wall = make(
            odutBuildList(RTDXF0, "LINE", 8, "MURI", 10, a, 11, b, 39, 300.0, -3, 1001, "EDFX_MURO", 1000, "M1", 0));
        double c[3] = {0, 5, 0}, d[3] = {10, 5, 0};
        outer = make(odutBuildList(RTDXF0, "LINE", 8, "MURI_EST", 62, 1, 10, c, 11, d, -3, 1001, "EDFX_MURO", 1000,
                                   "M2", 1001, "EDFX_PIANO", 1070, 1, 0));
        ring = circle(20, 20, 2, "TESTI", 3);
        double t[3] = {30, 0, 0};
        label = make(odutBuildList(RTDXF0, "TEXT", 8, "testi", 10, t, 40, 1.0, 1, "Soggiorno", 0));
        ASSERT_FALSE(wall.isNull() || outer.isNull() || ring.isNull() || label.isNull());
    }
    // Takes over the filter list and frees it. RTERROR counts as 0, which covers both nothing
    // found and a refused filter; another failure gives -1, so it cannot pass for an empty answer.
    int countX(resbuf* filter)
    {
        RbPtr f = owned(filter);
        ads_name ss;
        int st = gcedSSGet("X", nullptr, nullptr, f.get(), ss);
        if (st != RTNORM) return st == RTERROR ? 0 : -1;
        int n = count(ss);
        gcedSSFree(ss);
        return n;
    }
    OdDbObjectId wall, outer, ring, label;
};

// Each row builds one filter and names how many of the four entities it takes.
TEST_F(SelectionTest, FilterOperatorsTable)
{
    // p5 is the start point of outer and matches it exactly. p0 serves the per-axis test "*,>,*",
    // where x and z are free and y must exceed 0: outer starts at y = 5 and ring's centre is at y
    // = 20, which gives 2.
    double p5[3] = {0, 5, 0}, p0[3] = {0, 0, 0};
    // Some counts traced: XOR of LINE and colour 1 keeps wall, because outer meets both tests and
    // the other two meet neither. Bitwise & with 2 keeps ring, whose colour 3 has that bit, while
    // 1 and 256 do not. Greater than 1.5 on group 40 keeps ring with radius 2 and drops the text
    // of height 1.
    struct {
        const char* what;
        std::function<resbuf*()> filter;
        int expected;
    } cases[] = {
        {"no filter", [] { return nullptr; }, 4},
        {"type", [] { return odutBuildList(RTDXF0, "LINE", 0); }, 2},
        {"type wildcard list", [] { return odutBuildList(RTDXF0, "LINE,CIRCLE", 0); }, 3},
        {"layer without regard to case", [] { return odutBuildList(8, "TESTI", 0); }, 2},
        {"layer wildcard", [] { return odutBuildList(8, "MURI*", 0); }, 2},
        {"layer not", [] { return odutBuildList(8, "~MURI*", 0); }, 2},
        {"colour", [] { return odutBuildList(62, 1, 0); }, 1},
        {"colour by layer when no group", [] { return odutBuildList(62, 256, 0); }, 2},
        {"xdata application", [] { return odutBuildList(-3, 1001, "EDFX_MURO", 0); }, 2},
        {"xdata two applications", [] { return odutBuildList(-3, 1001, "EDFX_MURO", 1001, "EDFX_PIANO", 0); }, 1},
        {"xdata wildcard", [] { return odutBuildList(-3, 1001, "EDFX_P*", 0); }, 1},
        {"and", [] { return odutBuildList(-4, "<AND", RTDXF0, "LINE", 8, "MURI", -4, "AND>", 0); }, 1},
        {"or", [] { return odutBuildList(-4, "<OR", RTDXF0, "CIRCLE", 8, "MURI", -4, "OR>", 0); }, 2},
        {"not", [] { return odutBuildList(-4, "<NOT", RTDXF0, "LINE", -4, "NOT>", 0); }, 2},
        {"xor", [] { return odutBuildList(-4, "<XOR", RTDXF0, "LINE", 62, 1, -4, "XOR>", 0); }, 1},
        {"and with not xdata",
         [] {
             // Both lines pass the type test, but outer carries EDFX_PIANO, so wall alone is left.
             // The group marks are in lower case to show that case does not matter in them.
             return odutBuildList(-4, "<and", RTDXF0, "LINE", -4, "<not", -3, 1001, "EDFX_PIANO", -4, "not>", -4,
                                  "and>", 0);
         },
         1},
        {"nested or in and",
         [] { return odutBuildList(-4, "<AND", 8, "MURI*,TESTI", -4, "<OR", 62, 1, 62, 3, -4, "OR>", -4, "AND>", 0); },
         2},
        {"relational greater", [] { return odutBuildList(-4, ">", 40, 1.5, 0); }, 1},
        {"relational thickness", [] { return odutBuildList(-4, ">=", 39, 300.0, 0); }, 1},
        {"relational not equal", [] { return odutBuildList(-4, "!=", 62, 1, 0); }, 3},
        {"relational point", [&] { return odutBuildList(-4, "*,>,*", 10, p0, 0); }, 2},
        {"point equal", [&] { return odutBuildList(10, p5, 0); }, 1},
        {"bitwise", [] { return odutBuildList(-4, "&", 62, 2, 0); }, 1},
        {"text wildcard", [] { return odutBuildList(1, "Sogg*", 0); }, 1},
    };
    // The builder runs once and countX owns the result, so the call must not be repeated with the
    // same list.
    for (auto& c : cases) EXPECT_EQ(countX(c.filter()), c.expected) << c.what;
}

// A filter with a broken structure must give RTERROR and must not leave a selection set open.
TEST_F(SelectionTest, MalformedFiltersAreRefused)
{
    // In order: a group never closed, NOT with two operands, XOR with one, a close without an
    // open, an unknown relational operator, an operator with no group after it, and an xdata mark
    // with no application.
    std::function<resbuf*()> bad[] = {
        [] { return odutBuildList(-4, "<AND", 8, "MURI", 0); },
        [] { return odutBuildList(-4, "<NOT", 8, "MURI", 8, "TESTI", -4, "NOT>", 0); },
        [] { return odutBuildList(-4, "<XOR", 8, "MURI", -4, "XOR>", 0); },
        [] { return odutBuildList(-4, "OR>", 0); },
        [] { return odutBuildList(-4, "<>=", 62, 1, 0); },
        [] { return odutBuildList(-4, ">", 0); },
        [] { return odutBuildList(-3, 0); },
    };
    // The count is taken first and compared at the end, so sets opened elsewhere do not disturb
    // the check.
    int open = gchOpenSelectionSetCount();
    for (auto& f : bad) {
        RbPtr l = owned(f());
        ads_name ss;
        EXPECT_EQ(gcedSSGet("X", nullptr, nullptr, l.get(), ss), RTERROR) << listText(l.get());
    }
    EXPECT_EQ(gchOpenSelectionSetCount(), open);
}

// Goes through the modes that need no prompt. The order matters: "P" depends on the "L" selection
// just before it, and freezing the layer comes last because it hides wall from later windows.
TEST_F(SelectionTest, WindowsPolygonsLastAndPrevious)
{
    ads_name ss;
    // w0 to w1 encloses both lines, which end at x = 10; c1 stops at x = 5 and so cuts them in
    // half.
    double w0[3] = {-1, -1, 0}, w1[3] = {11, 6, 0}, c1[3] = {5, 6, 0};
    ASSERT_EQ(gcedSSGet("_W", w0, w1, nullptr, ss), RTNORM);
    EXPECT_EQ(count(ss), 2);
    gcedSSFree(ss);
    // A window that cuts the two lines takes nothing inside, both crossing.
    EXPECT_EQ(gcedSSGet("_W", w0, c1, nullptr, ss), RTERROR);
    ASSERT_EQ(gcedSSGet("_C", w0, c1, nullptr, ss), RTNORM);
    EXPECT_EQ(count(ss), 2);
    gcedSSFree(ss);
    // The circle's box meets a crossing window that its curve does not.
    double k0[3] = {21.8, 21.8, 0}, k1[3] = {23, 23, 0};
    // The nearest corner, (21.8, 21.8), is about 2.55 from the centre, beyond the radius of 2,
    // although the circle's box reaches 22. A test by extents alone would wrongly take it.
    EXPECT_EQ(gcedSSGet("_C", k0, k1, nullptr, ss), RTERROR);
    double q1[3] = {11, -1, 0}, q2[3] = {11, 2, 0}, q3[3] = {-1, 2, 0};
    // The polygon is a rectangle up to y = 2, so it holds wall at y = 0 and leaves out outer at y
    // = 5.
    RbPtr poly = owned(odutBuildList(RTPOINT, w0, RTPOINT, q1, RTPOINT, q2, RTPOINT, q3, 0));
    ASSERT_EQ(gcedSSGet("_WP", poly.get(), nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(count(ss), 1);
    ads_name first;
    ASSERT_EQ(gcedSSName(ss, 0, first), RTNORM);
    EXPECT_EQ(gchNameToId(first), wall);
    gcedSSFree(ss);
    ASSERT_EQ(gcedSSGet("L", nullptr, nullptr, nullptr, ss), RTNORM);
    ASSERT_EQ(gcedSSName(ss, 0, first), RTNORM);
    EXPECT_EQ(gchNameToId(first), label);
    gcedSSFree(ss);
    // "P" is the last set selected (the polygon's one was replaced by "L").
    ASSERT_EQ(gcedSSGet("P", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(count(ss), 1);
    gcedSSFree(ss);
    // Frozen layers are out of windows but not out of "X".
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db()->getLayerId("MURI"), OdDb::kForWrite);
        // Only the layer of wall is frozen. outer is on MURI_EST, so the same window that gave 2
        // above now gives 1.
        l->setIsFrozen(true);
    }
    ASSERT_EQ(gcedSSGet("_W", w0, w1, nullptr, ss), RTNORM);
    EXPECT_EQ(count(ss), 1);
    gcedSSFree(ss);
    EXPECT_EQ(countX(nullptr), 4);
}

// Each block feeds the answers first and then makes the call that consumes them; an answer left
// unread would be taken by the next prompt.
TEST_F(SelectionTest, InteractiveSelection)
{
    int open = gchOpenSelectionSetCount();
    ads_name ss;
    // A pick, a window to the right, a crossing to the left, removal, Enter.
    feed({"5,0.1", "W", "-1,-1", "40,1", "R", "30.5,0.5", "C", "9,4", "11,6", ""});
    ASSERT_EQ(gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTNORM);
    std::vector<OdDbObjectId> ids = gchSelectionSetIds(ss);
    // Once "R" is given, later choices take away. The crossing meets outer, which was never in the
    // set, so it is not added and one entity remains.
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_NE(out.find("Select objects: "), std::string::npos);
    EXPECT_NE(out.find("Remove objects: "), std::string::npos);
    gcedSSFree(ss);
    // A pick in empty space opens a window; ALL; a handle; a filter on what was selected.
    feed({"50,50", "-5,-5", "ALL", handleOf(ring), ""});
    // The filter applies to what the user chose, not to the prompt itself: the answers cover all
    // four entities and the two lines pass.
    RbPtr f = owned(odutBuildList(RTDXF0, "LINE", 0));
    ASSERT_EQ(gcedSSGet("", nullptr, nullptr, f.get(), ss), RTNORM);
    EXPECT_EQ(count(ss), 2);
    gcedSSFree(ss);
    // Single selection ends at the first pick.
    feed({"20,22", "5,0"});
    ASSERT_EQ(gcedSSGet(":S", nullptr, nullptr, nullptr, ss), RTNORM);
    ASSERT_EQ(count(ss), 1);
    gcedSSFree(ss);
    // The point "5,0" must still be waiting, which shows that ":S" stopped after the first pick.
    // It is then cleared so that the next selection does not read it.
    EXPECT_EQ(input.remaining(), 1u);
    input.clear();
    // Own prompts.
    const char* prompts[2] = {"\nScegli i muri: ", "\nTogli i muri: "};
    feed({"5,0", ""});
    // With ":$" the second argument carries the prompt pair, the one for adding first and the one
    // for removing second.
    ASSERT_EQ(gcedSSGet(":$", prompts, nullptr, nullptr, ss), RTNORM);
    EXPECT_NE(out.find("Scegli i muri: "), std::string::npos);
    gcedSSFree(ss);
    // Escape and nothing found leave no set behind.
    feed({"5,0", "*cancel*"});
    // Something had been picked before the cancel, and that partial set must be dropped too. ss is
    // not freed here because no set was returned.
    EXPECT_EQ(gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTCAN);
    feed({""});
    EXPECT_EQ(gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss), RTERROR);
    EXPECT_EQ(gchOpenSelectionSetCount(), open);
}

// Follows one set through adding, membership, removal and freeing, then through its use as the
// pick-first set. Each set handed out is freed, so the open count must end where it began.
TEST_F(SelectionTest, SetOperationsAndPickFirst)
{
    int open = gchOpenSelectionSetCount();
    // A zero name given as the set asks gcedSSAdd to create a new one.
    ads_name e1, e2, ss, none = {0, 0};
    gchIdToName(wall, e1);
    gchIdToName(ring, e2);
    ASSERT_EQ(gcedSSAdd(e1, none, ss), RTNORM);
    // The same name is passed as source and result, so the set is extended in place.
    EXPECT_EQ(gcedSSAdd(e2, ss, ss), RTNORM);
    EXPECT_EQ(gcedSSAdd(e2, ss, ss), RTNORM); // no duplicates
    EXPECT_EQ(count(ss), 2);
    EXPECT_EQ(gcedSSMemb(e2, ss), RTNORM);
    EXPECT_EQ(gcedSSDel(e2, ss), RTNORM);
    EXPECT_EQ(gcedSSDel(e2, ss), RTERROR);
    EXPECT_EQ(gcedSSMemb(e2, ss), RTERROR);
    ads_name x;
    // One member is left after the deletion, so index 0 is the last valid one; 1 and -1 fall just
    // outside on either side.
    EXPECT_EQ(gcedSSName(ss, 1, x), RTERROR);
    EXPECT_EQ(gcedSSName(ss, -1, x), RTERROR);
    // Pick-first: "I" gives it; a command without the pick-set flag clears it.
    ads_name got;
    EXPECT_EQ(gcedSSGet("_I", nullptr, nullptr, nullptr, got), RTERROR);
    ASSERT_EQ(gcedSSSetFirst(ss, nullptr), RTNORM);
    ASSERT_EQ(gcedSSGet("_I", nullptr, nullptr, nullptr, got), RTNORM);
    EXPECT_EQ(gchSelectionSetIds(got), std::vector<OdDbObjectId>{wall});
    gcedSSFree(got);
    resbuf* pick = nullptr;
    ASSERT_EQ(gcedSSGetFirst(nullptr, &pick), RTNORM);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->restype, RTPICKS);
    // The set's name is held inside the list, so the set is freed before the list is released. The
    // other way round would read freed memory, and releasing the list alone would leave the set
    // open.
    gcedSSFree(pick->resval.rlname);
    odutRelRb(pick);
    ASSERT_EQ(gcedSSFree(ss), RTNORM);
    // A freed name is no longer known, so freeing it again or asking its length gives RTERROR.
    EXPECT_EQ(gcedSSFree(ss), RTERROR);
    EXPECT_EQ(gcedSSLength(ss, nullptr), RTERROR);
    EXPECT_EQ(gchOpenSelectionSetCount(), open);
    // Two nulls clear the pick-first set, after which "_I" fails as it did at the start.
    gcedSSSetFirst(nullptr, nullptr);
    EXPECT_EQ(gcedSSGet("_I", nullptr, nullptr, nullptr, got), RTERROR);
}

// Picks at the command prompt: PICKSET adds to the pick-first set (PICKADD 0 replaces it),
// Enter at once clears it, a cancel leaves it; the editor hears each change once.
TEST_F(SelectionTest, PicksetMakesThePickFirstSelection)
{
    struct Watch : OdEditorReactor {
        int changes = 0;
        void pickfirstModified() override { ++changes; }
    } watch;
    // The editor keeps a pointer to this local object, so it has to be removed before the test
    // returns.
    odedEditor()->addReactor(&watch);
    // Reads the pick-first set as a vector, in order, and frees both the set and the list it came
    // in.
    auto pickFirst = [] {
        std::vector<OdDbObjectId> ids;
        resbuf* pick = nullptr;
        if (gcedSSGetFirst(nullptr, &pick) == RTNORM && pick) {
            ids = gchSelectionSetIds(pick->resval.rlname);
            gcedSSFree(pick->resval.rlname);
        }
        odutRelRb(pick);
        return ids;
    };
    struct Step {
        // The strings live as long as the steps array because the braces initialise it in place. A
        // copied Step would still point at the original strings.
        std::initializer_list<std::string> answers;
        int pickadd;
        std::vector<OdDbObjectId> after;
        // A running total since the start, not the changes of this step; that is why the third and
        // fifth rows repeat the number before them.
        int changes;
    };
    // The steps share one pick-first set. With PICKADD 2, wall and then ring are gathered; picking
    // wall again changes nothing; with PICKADD 0, outer replaces both; the cancel keeps it and
    // Enter clears it.
    const Step steps[] = {
        {{"5,0.1", ""}, 2, {wall}, 1},
        {{"20,22", ""}, 2, {wall, ring}, 2},
        {{"5,0.1", ""}, 2, {wall, ring}, 2}, // already in it: no change
        {{"5,5.1", ""}, 0, {outer}, 3},
        {{"*cancel*"}, 2, {outer}, 3},
        {{""}, 2, {}, 4},
    };
    for (const Step& st : steps) {
        gch::setSysVarInt("PICKADD", st.pickadd);
        feed(st.answers);
        gch::executeCommandLine("PICKSET");
        EXPECT_EQ(pickFirst(), st.after);
        EXPECT_EQ(watch.changes, st.changes);
    }
    odedEditor()->removeReactor(&watch);
}

// The set outlives its drawing: its name stays valid and can still be counted and freed, but it no
// longer holds ids. The pick-first and previous selections are gone as well.
TEST_F(SelectionTest, SetsForgetTheIdsOfAClosedDrawing)
{
    ads_name e, ss;
    gchIdToName(wall, e);
    ads_name none = {0, 0};
    ASSERT_EQ(gcedSSAdd(e, none, ss), RTNORM);
    ASSERT_EQ(gcedSSSetFirst(ss, nullptr), RTNORM);
    // Closing the drawing's document leaves the set empty, not pointing into freed memory.
    gcDocManager->closeDocument(gcDocManager->curDocument());
    EXPECT_EQ(count(ss), 0);
    ads_name got;
    EXPECT_EQ(gcedSSGet("_I", nullptr, nullptr, nullptr, got), RTERROR);
    EXPECT_EQ(gcedSSGet("_P", nullptr, nullptr, nullptr, got), RTERROR);
    EXPECT_EQ(gcedSSFree(ss), RTNORM);
}

// ERRNO tells failures apart that share the status RTERROR: 7 follows a pick in empty space and a
// handle that leads to no entity, 52 follows Enter with no pick. A successful pick leaves 0.
TEST_F(SelectionTest, EntitySelectionAndErrno)
{
    ads_name e;
    double p[3];
    feed({"5,0.2"});
    ASSERT_EQ(gcedEntSel("\nScegli: ", e, p), RTNORM);
    EXPECT_EQ(gchNameToId(e), wall);
    EXPECT_EQ(gch::sysVarInt("ERRNO"), 0);
    feed({"100,100"});
    EXPECT_EQ(gcedEntSel(nullptr, e, p), RTERROR);
    EXPECT_EQ(gch::sysVarInt("ERRNO"), 7);
    feed({""});
    EXPECT_EQ(gcedEntSel(nullptr, e, p), RTERROR);
    EXPECT_EQ(gch::sysVarInt("ERRNO"), 52);
    feed({handleOf(outer)});
    ASSERT_EQ(gcedEntSel(nullptr, e, p), RTNORM);
    EXPECT_EQ(gchNameToId(e), outer);
    feed({"#FFFFF"});
    EXPECT_EQ(gcedEntSel(nullptr, e, p), RTERROR);
    EXPECT_EQ(gch::sysVarInt("ERRNO"), 7);
    // The keyword is set up just before the prompt it is meant for. "op" is accepted as a short
    // form of it in either case, and the status is RTKWORD, not a failed pick.
    gcedInitGet(0, "Opzioni");
    feed({"op"});
    EXPECT_EQ(gcedEntSel(nullptr, e, p), RTKWORD);
    feed({"*cancel*"});
    EXPECT_EQ(gcedEntSel(nullptr, e, p), RTCAN);
    // Between two lines the nearer is taken.
    feed({"5,3.9"});
    // The point is 1.1 from outer and 3.9 from wall.
    ASSERT_EQ(gcedEntSel(nullptr, e, p), RTNORM);
    EXPECT_EQ(gchNameToId(e), outer);
}

// A fan of long 3DFACE triangles from one apex, as a facade's faces run along a row of walls:
// every box takes in the picks below, but only a face with a drawn side within the aperture
// is taken; of two sharing that side the later, and an invisible side is not there to pick.
TEST_F(SelectionTest, PicksAndSnapsAmongAFanOfFaces)
{
    const double apex[3] = {0, 1000, 0};
    std::vector<OdDbObjectId> fan;
    for (int k = 0; k < 10; ++k) {
        // Face k has its base from x = -500 + 100k to x = -400 + 100k at y = 1100, so neighbours
        // share a side up to the apex. The third corner is given twice, which makes the
        // four-cornered face a triangle.
        const double b[3] = {-500.0 + 100 * k, 1100, 0}, c[3] = {-400.0 + 100 * k, 1100, 0};
        // The eighth face hides its side from the apex to (200, 1100), which the seventh draws.
        fan.push_back(make(odutBuildList(RTDXF0, "3DFACE", 10, apex, 11, b, 12, c, 13, c, 70, k == 7 ? 1 : 0, 0)));
        ASSERT_FALSE(fan.back().isNull());
    }
    // Apart, a face hiding all its sides: drawing nothing, it is found by its corners alone.
    const double q[4][3] = {{3000, 0, 0}, {3100, 0, 0}, {3100, 100, 0}, {3000, 100, 0}};
    // 15 sets all four edge bits, so no side is drawn. This is fan[10], after the ten faces of the
    // fan.
    fan.push_back(make(odutBuildList(RTDXF0, "3DFACE", 10, q[0], 11, q[1], 12, q[2], 13, q[3], 70, 15, 0)));
    ASSERT_FALSE(fan.back().isNull());
    // Traced for two rows: (50, 1060) lies in face 5, yet its nearest side, the slanted one, is
    // about 7.07 away, so nothing is taken. (150.5, 1075) projects onto the line from the apex to
    // (200, 1100) at (150.4, 1075.2); faces 6 and 7 share that side, but 7 hides it.
    struct {
        const char* what;
        double at[2];
        int face; // -1: nothing
        double x, y;
    } cases[] = {
        {"a side two faces share: the later", {0.5, 1050}, 5, 0, 1050},
        {"within a face, its sides farther than the aperture", {50, 1060}, -1, 0, 0},
        {"by a base", {-450, 1099.5}, 0, -450, 1100},
        {"by the apex", {0, 999.5}, 9, 0, 1000},
        {"a hidden side: the face that draws it", {150.5, 1075}, 6, 150.4, 1075.2},
        {"by a corner of a face drawing nothing", {3000.5, 0.5}, 10, 3000, 0},
        {"the middle of a side of a face drawing nothing", {3050, 0.5}, -1, 0, 0},
    };
    for (const auto& c : cases) {
        ads_name e;
        double p[3] = {c.at[0], c.at[1], 0}, r[3];
        feed({std::to_string(c.at[0]) + "," + std::to_string(c.at[1])});
        // Where nothing is expected, the pick and the nearest snap must both fail, which keeps the
        // two in agreement about hidden sides.
        if (c.face < 0) {
            EXPECT_EQ(gcedEntSel(nullptr, e, r), RTERROR) << c.what;
            EXPECT_EQ(gcedOsnap(p, "_NEA", r), RTERROR) << c.what;
            continue;
        }
        ASSERT_EQ(gcedEntSel(nullptr, e, r), RTNORM) << c.what;
        EXPECT_EQ(gchNameToId(e), fan[c.face]) << c.what;
        ASSERT_EQ(gcedOsnap(p, "_NEA", r), RTNORM) << c.what;
        EXPECT_NEAR(r[0], c.x, 1e-9) << c.what;
        EXPECT_NEAR(r[1], c.y, 1e-9) << c.what;
    }
}

// The block's line runs from (0, 0) to (2, 0) and the insert stands at (100, 50), so the pick at
// (101, 50) hits the middle of the drawn line. The entity returned is the line within the block,
// not the insert.
TEST_F(SelectionTest, NestedPickIntoABlock)
{
    double a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, ins[3] = {100, 50, 0};
    ASSERT_TRUE(lineBlock("FINESTRA", a, b));
    OdDbObjectId ref = make(odutBuildList(RTDXF0, "INSERT", 2, "FINESTRA", 10, ins, 0));
    ASSERT_FALSE(ref.isNull());
    ads_name e;
    double p[3], xf[4][4];
    resbuf* refs = nullptr;
    feed({"101,50"});
    ASSERT_EQ(gcedNEntSelP(nullptr, e, p, 0, xf, &refs), RTNORM);
    RbPtr inner = owned(gcdbEntGet(e));
    EXPECT_STREQ(group(inner.get(), 0)->resval.rstring, "LINE");
    // The insert's offset stands in the last column of the matrix, one row per axis.
    EXPECT_DOUBLE_EQ(xf[0][3], 100);
    EXPECT_DOUBLE_EQ(xf[1][3], 50);
    ASSERT_TRUE(refs);
    EXPECT_EQ(gchNameToId(refs->resval.rlname), ref);
    // One level of nesting gives a list with a single insert. The list belongs to the caller and
    // is released next.
    EXPECT_FALSE(refs->rbnext);
    odutRelRb(refs);
    // A plain entity is not nested.
    double q[3] = {5, 0, 0};
    // Flag 1 makes the call use the point in q in place of asking, so no answer is fed here.
    ASSERT_EQ(gcedNEntSelP(nullptr, e, q, 1, xf, &refs), RTNORM);
    EXPECT_EQ(gchNameToId(e), wall);
    EXPECT_FALSE(refs);
    EXPECT_DOUBLE_EQ(xf[0][3], 0);
}

TEST_F(SelectionTest, ObjectSnaps)
{
    line(0, -5, 10, 5); // crosses the wall at (5, 0)
    // The perpendicular snap needs a point to come from: dropped from (5, -10) onto outer at y =
    // 5, it lands at (5, 5), wherever along the line the cursor is.
    double last[3] = {5, -10, 0};
    gch::setLastPoint(last);
    // The cursor has to be near the entity, not near the snap point: "_MID" at (2, 0.1) still
    // gives (5, 0), and "_CEN" is asked for on the circle's edge. "_NON" returns the point
    // unchanged.
    struct {
        const char* mode;
        double at[2];
        double x, y;
    } cases[] = {
        {"_END", {9.5, 0.2}, 10, 0},     {"_MID", {2, 0.1}, 5, 0},     {"_CEN", {22, 20}, 20, 20},
        {"_INT", {5.2, 0.1}, 5, 0},      {"_NEA", {3, 0.3}, 3, 0},     {"_QUA", {20.2, 21.8}, 20, 22},
        {"_PER", {7, 5.1}, 5, 5},        {"_INS", {30.2, 0.2}, 30, 0}, {"_NON", {3.3, 3.3}, 3.3, 3.3},
        {"_end,_mid", {4.6, 0.1}, 5, 0},
    };
    for (auto& c : cases) {
        double p[3] = {c.at[0], c.at[1], 0}, r[3];
        ASSERT_EQ(gcedOsnap(p, c.mode, r), RTNORM) << c.mode;
        EXPECT_NEAR(r[0], c.x, 1e-9) << c.mode;
        EXPECT_NEAR(r[1], c.y, 1e-9) << c.mode;
    }
    double far[3] = {500, 500, 0}, r[3];
    // Two refusals share the status RTERROR: a valid mode with nothing in reach, and a mode name
    // that does not exist.
    EXPECT_EQ(gcedOsnap(far, "_END", r), RTERROR);
    EXPECT_EQ(gcedOsnap(far, "_BOGUS", r), RTERROR);
    // At a point prompt the override takes the next answer as the pick.
    feed({"_END", "9.6,0.3"});
    double got[3];
    ASSERT_EQ(gcedGetPoint(nullptr, "\nPunto: ", got), RTNORM);
    // The result is the end point of the line itself and not the typed (9.6, 0.3).
    EXPECT_DOUBLE_EQ(got[0], 10);
    EXPECT_DOUBLE_EQ(got[1], 0);
    // The override lasted for one point, so it is given again, this time in lower case.
    feed({"_mid", "2,0.1"});
    ASSERT_EQ(gcedGetPoint(nullptr, "\nPunto: ", got), RTNORM);
    EXPECT_DOUBLE_EQ(got[0], 5);
}

} // namespace
