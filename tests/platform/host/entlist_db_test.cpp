// Entity lists: layouts of each kind through make/get/mod, xdata, blocks, walks, tables.
#include <cstring>

#include "db_fixture.h"

namespace {

class EntListTest : public DbHostTest {};

// One row of the round-trip table. The list is a function, so its items are allocated when the row
// runs and are owned there; a modValue of 0 turns off the final value check.
struct KindCase {
    const char* name;
    std::function<resbuf*()> list;
    int modCode;     // a group changed by the entity mod
    double modValue; // its new real value (or first coordinate of a point)
};

// These stand at namespace scope because the table's lambdas capture nothing. P2 has a z of its
// own, so a lost third coordinate shows up in the comparison.
double P0[3] = {1, 2, 0}, P1[3] = {11, 7, 0}, P2[3] = {5, 5, 3};

// Each row is made, read back and compared group by group, then sent back unchanged, then sent
// back with one group altered. The later steps reuse the list read in the first, so their order
// matters.
TEST_F(EntListTest, EachKindRoundTripsThroughMakeGetAndMod)
{
    db()->registerApp("EDFX");
    // The LWPOLYLINE row alters group 38, which its own list does not give; that exercises the
    // branch below that adds a group to the list.
    const KindCase cases[] = {
        {"LINE", [] { return odutBuildList(RTDXF0, "LINE", 8, "MURI", 62, 3, 39, 2.5, 10, P0, 11, P1, 0); }, 11, 20},
        {"POINT", [] { return odutBuildList(RTDXF0, "POINT", 8, "0", 10, P2, 0); }, 10, 8},
        {"CIRCLE", [] { return odutBuildList(RTDXF0, "CIRCLE", 8, "0", 10, P0, 40, 4.0, 0); }, 40, 6},
        {"ARC", [] { return odutBuildList(RTDXF0, "ARC", 10, P0, 40, 3.0, 50, 0.0, 51, 1.5, 0); }, 51, 2.5},
        {"TEXT", [] { return odutBuildList(RTDXF0, "TEXT", 10, P0, 40, 2.0, 1, "Piano terra", 50, 0.5, 0); }, 40, 3},
        {"3DFACE", [] { return odutBuildList(RTDXF0, "3DFACE", 10, P0, 11, P1, 12, P2, 13, P2, 70, 1, 0); }, 12, 9},
        {"LWPOLYLINE", [] { return odutBuildList(RTDXF0, "LWPOLYLINE", 90, 3, 70, 1, 10, P0, 10, P1, 10, P2, 0); }, 38,
         0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        RbPtr in = owned(c.list());
        ASSERT_EQ(gcdbEntMake(in.get()), RTNORM);
        ads_name n;
        ASSERT_EQ(gcdbEntLast(n), RTNORM);
        RbPtr out = owned(gcdbEntGet(n));
        ASSERT_TRUE(out);
        EXPECT_STREQ(group(out.get(), 0)->resval.rstring, c.name);
        ASSERT_TRUE(group(out.get(), -1));
        EXPECT_EQ(group(out.get(), -1)->resval.rlname[0], n[0]);
        // Every group given comes back with its value.
        for (const resbuf* g = in.get(); g; g = g->rbnext) {
            // Group 90 carries the vertex count and is not compared, not even for presence.
            if (g->restype == 90) continue;
            const resbuf* o = group(out.get(), g->restype);
            ASSERT_TRUE(o) << "group " << g->restype;
            // The three vertices share code 10 and group() finds the first of them, so comparing
            // the second or third would set it against the wrong vertex. Their presence has been
            // asserted by then.
            if (g->restype == 10 && std::string(c.name) == "LWPOLYLINE") continue;
            // Each item is copied alone because listText prints to the end of the list it is
            // given; the copies yield one group each, for example "(40 4)" for the circle's
            // radius.
            EXPECT_EQ(listText(owned(odutCopyRb(g, false)).get()), listText(owned(odutCopyRb(o, false)).get()));
        }
        // A list read back applies unchanged, and a changed group is applied.
        EXPECT_EQ(gcdbEntMod(out.get()), RTNORM);
        // Reading again after the unchanged mod must give the same text, so a get followed by a
        // mod loses and adds nothing that listText shows.
        EXPECT_EQ(listText(owned(gcdbEntGet(n)).get()), listText(out.get()));
        // Casting const away is fine here: the item belongs to the list that out owns, and it is
        // edited in place before that list is sent again.
        resbuf* m = const_cast<resbuf*>(group(out.get(), c.modCode));
        if (!m) {
            // Optional groups left out at their default are added by the mod.
            resbuf* add = odutNewRb(c.modCode);
            add->rbnext = out->rbnext;
            // Linking the new item behind the head keeps the head pointer, so out still owns and
            // releases the whole list.
            out->rbnext = add;
            m = add;
        }
        // For a point the x coordinate alone changes: the LINE row turns its end from (11, 7, 0)
        // into (20, 7, 0).
        if (odGroupValueKind(c.modCode) == kGvPoint)
            m->resval.rpoint[0] = c.modValue;
        else
            m->resval.rreal = c.modValue;
        ASSERT_EQ(gcdbEntMod(out.get()), RTNORM);
        RbPtr after = owned(gcdbEntGet(n));
        const resbuf* g = group(after.get(), c.modCode);
        // A group at its default value may be left out of the list read back, so a row whose value
        // is 0 checks no more than that the mod was accepted.
        if (c.modValue != 0) {
            ASSERT_TRUE(g);
            EXPECT_DOUBLE_EQ(odGroupValueKind(c.modCode) == kGvPoint ? g->resval.rpoint[0] : g->resval.rreal,
                             c.modValue);
        }
    }
}

// Each case spoils one thing in a freshly read list of the same circle. The mod must fail, and the
// circle must still read back as the text taken at the start, so a partly applied list would be
// caught.
TEST_F(EntListTest, ModRejectsWhatItCannotApplyAndChangesNothing)
{
    // The colour is given explicitly so that the list read back holds a group 62; the colour case
    // below dereferences it without a null check.
    OdDbObjectId id = circle(0, 0, 5, "0", 1);
    RbPtr before = owned(nullptr);
    before = get(id);
    std::string text = listText(before.get());
    // The spoil functions use the result of group() directly, so the circle's list must hold every
    // code they look for: 0, 5, 8, 10, 40 and 62.
    struct Bad {
        const char* why;
        std::function<void(resbuf*)> spoil;
    } cases[] = {
        {"negative radius", [](resbuf* l) { const_cast<resbuf*>(group(l, 40))->resval.rreal = -1; }},
        {"zero radius", [](resbuf* l) { const_cast<resbuf*>(group(l, 40))->resval.rreal = 0; }},
        {"another type", [](resbuf* l) { odutSetRbString(const_cast<resbuf*>(group(l, 0)), "LINE"); }},
        {"another handle", [](resbuf* l) { odutSetRbString(const_cast<resbuf*>(group(l, 5)), "FFFF"); }},
        {"colour out of range", [](resbuf* l) { const_cast<resbuf*>(group(l, 62))->resval.rint = 300; }},
        {"centre not finite", [](resbuf* l) { const_cast<resbuf*>(group(l, 10))->resval.rpoint[0] = NAN; }},
        {"missing linetype",
         [](resbuf* l) {
             resbuf* lt = odutNewRb(6);
             // The name is duplicated on the heap because releasing the list frees the strings in
             // it; a literal here would be freed wrongly.
             lt->resval.rstring = odutStrDup("NONESUCH");
             lt->rbnext = l->rbnext;
             l->rbnext = lt;
         }},
        {"empty layer", [](resbuf* l) { odutSetRbString(const_cast<resbuf*>(group(l, 8)), ""); }},
        {"unregistered xdata",
         [](resbuf* l) {
             // The xdata has to go at the tail, since what follows a -3 item is read as xdata and
             // not as ordinary groups.
             resbuf* t = l;
             while (t->rbnext) t = t->rbnext;
             t->rbnext = odutBuildList(-3, 1001, "NOT_REGISTERED", 1000, "x", 0);
         }},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.why);
        // A new list is read for every case, so damage from one case cannot be the reason the next
        // is refused.
        RbPtr l = get(id);
        b.spoil(l.get());
        EXPECT_EQ(gcdbEntMod(l.get()), RTERROR);
        EXPECT_EQ(listText(get(id).get()), text);
    }
    // A list without a name, or naming an erased entity, is refused too.
    RbPtr noName = owned(odutBuildList(RTDXF0, "CIRCLE", 40, 2.0, 0));
    EXPECT_EQ(gcdbEntMod(noName.get()), RTERROR);
    // This list is read while the circle still exists and is valid as it stands, so the refusal
    // below comes from the erasure and nothing else.
    RbPtr l = get(id);
    ads_name n;
    gchIdToName(id, n);
    ASSERT_EQ(gcdbEntDel(n), RTNORM);
    EXPECT_EQ(gcdbEntMod(l.get()), RTERROR);
}

// Group 8 is left out of the first line and names an unknown layer in the second, which covers
// both ways a new entity gets its layer.
TEST_F(EntListTest, NewEntitiesTakeTheCurrentSettingsAndCreateLayers)
{
    db()->getOrCreateLayer("MURI");
    // This item lives on the stack and points at a literal, so it must never be handed to
    // odutRelRb or wrapped by owned().
    resbuf v;
    v.restype = RTSTR;
    v.resval.rstring = const_cast<char*>("MURI");
    ASSERT_EQ(gcedSetVar("CLAYER", &v), RTNORM);
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // No layer is given, so the line has to land on the CLAYER value set above.
    OdDbObjectId id = make(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0));
    ASSERT_FALSE(id.isNull());
    RbPtr l = get(id);
    EXPECT_STREQ(group(l.get(), 8)->resval.rstring, "MURI");
    // A layer named by the list that does not exist is made.
    OdDbObjectId id2 = make(odutBuildList(RTDXF0, "LINE", 8, "NUOVO_PIANO", 10, a, 11, b, 0));
    ASSERT_FALSE(id2.isNull());
    EXPECT_FALSE(db()->getLayerId("NUOVO_PIANO").isNull());
    // Kinds the database does not have, and lists without a type, make nothing.
    RbPtr bogus = owned(odutBuildList(RTDXF0, "NOSUCHKIND", 10, a, 0));
    EXPECT_EQ(gcdbEntMake(bogus.get()), RTERROR);
    RbPtr untyped = owned(odutBuildList(10, a, 0));
    EXPECT_EQ(gcdbEntMake(untyped.get()), RTERROR);
    // With no block being defined, a null list is an error; while one is open the same call gives
    // RTNORM, as the test of anonymous blocks shows.
    EXPECT_EQ(gcdbEntMake(nullptr), RTERROR);
}

// Xdata goes in with the make, is read back through application patterns, and is then removed for
// one application by a mod. The later checks depend on what the earlier steps left on the line.
TEST_F(EntListTest, XDataOfSeveralApplications)
{
    ASSERT_EQ(gcdbRegApp("EDFX_MURO"), RTNORM);
    ASSERT_EQ(gcdbRegApp("EDFX_PIANO"), RTNORM);
    ASSERT_EQ(gcdbRegApp("ALTRO"), RTNORM);
    // Registering is not repeatable: a second call with the same name reports an error, so callers
    // cannot take RTERROR to mean the name is absent.
    EXPECT_EQ(gcdbRegApp("EDFX_MURO"), RTERROR); // already there
    double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
    // One -3 opens the xdata and each 1001 starts the section of an application; the items up to
    // the next 1001 belong to it. The cast on the 1071 value fixes the width of the argument
    // passed through the variadic call.
    OdDbObjectId id = make(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, -3, 1001, "EDFX_MURO", 1000, "M1", 1040, 30.0,
                                         1001, "EDFX_PIANO", 1070, 2, 1001, "ALTRO", 1071, int32_t(7), 0));
    ASSERT_FALSE(id.isNull());
    // Without applications: no xdata.
    EXPECT_FALSE(group(get(id).get(), -3));
    // Joins the application names in list order, each followed by a semicolon. When the pattern
    // matches nothing there is no -3 group, the loop does not start and the result is empty.
    auto appsOf = [&](const char* pat) {
        std::string s;
        RbPtr l = get(id, pat);
        for (const resbuf* g = group(l.get(), -3); g; g = g->rbnext)
            if (g->restype == 1001) s += std::string(g->resval.rstring) + ";";
        return s;
    };
    EXPECT_EQ(appsOf("*"), "EDFX_MURO;EDFX_PIANO;ALTRO;");
    EXPECT_EQ(appsOf("EDFX_PIANO"), "EDFX_PIANO;");
    EXPECT_EQ(appsOf("EDFX_*"), "EDFX_MURO;EDFX_PIANO;");
    EXPECT_EQ(appsOf("NESSUNA"), "");
    RbPtr one = get(id, "EDFX_MURO");
    const resbuf* x = group(one.get(), 1001);
    // The items must follow in the order they were given: 1001, then the 1000 string, then the
    // 1040 real. The assertion guards the two steps along the list below.
    ASSERT_TRUE(x && x->rbnext && x->rbnext->rbnext);
    EXPECT_STREQ(x->rbnext->resval.rstring, "M1");
    EXPECT_DOUBLE_EQ(x->rbnext->rbnext->resval.rreal, 30.0);
    // A mod whose -3 names an application without data removes that application only.
    RbPtr cut = get(id);
    resbuf* t = cut.get();
    while (t->rbnext) t = t->rbnext;
    t->rbnext = odutBuildList(-3, 1001, "EDFX_MURO", 0);
    ASSERT_EQ(gcdbEntMod(cut.get()), RTNORM);
    // The two applications the list did not mention keep their data and their order: leaving an
    // application out of a mod does not erase it.
    EXPECT_EQ(appsOf("*"), "EDFX_PIANO;ALTRO;");
    // A list read with "*" applies as it is.
    RbPtr all = get(id, "*");
    EXPECT_EQ(gcdbEntMod(all.get()), RTNORM);
    EXPECT_EQ(appsOf("*"), "EDFX_PIANO;ALTRO;");
    // An unregistered application refuses the make.
    RbPtr bad = owned(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, -3, 1001, "MAI_REGISTRATA", 1000, "x", 0));
    EXPECT_EQ(gcdbEntMake(bad.get()), RTERROR);
}

// A block is made by a sequence of calls: BLOCK opens it, the entities that follow go into it, and
// ENDBLK closes it and puts it in the table. The host keeps the open block between calls, so the
// order of the refusals at the end matters.
TEST_F(EntListTest, AnonymousBlocksFromBlockToEndblk)
{
    double o[3] = {0, 0, 0}, a[3] = {1, 1, 0}, b[3] = {2, 1, 0};
    ads_name last0;
    // Remembers whether the drawing had any entity at all, to compare with after the blocks are
    // made.
    bool hadLast = gcdbEntLast(last0) == RTNORM;
    // Two rounds with the same lists show the numbering: the first block becomes *U1 and the
    // second *U2, though both ask for plain "*U".
    for (int i = 1; i <= 2; ++i) {
        RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, o, 0));
        ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
        RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0));
        ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
        RbPtr c = owned(odutBuildList(RTDXF0, "CIRCLE", 10, a, 40, 0.5, 0));
        ASSERT_EQ(gcdbEntMake(c.get()), RTNORM);
        RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
        ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
        std::string name;
        // After ENDBLK the generated name is waiting as input, which is how the caller learns it.
        ASSERT_EQ(gcedGetInput(name), RTNORM);
        EXPECT_EQ(name, "*U" + std::to_string(i));
        OdDbObjectId bid = db()->getBlockId(name);
        ASSERT_FALSE(bid.isNull());
        OdDbObjectPointer<OdDbBlockTableRecord> btr(bid, OdDb::kForRead);
        EXPECT_EQ(btr->entityIds().size(), 2u);
        EXPECT_TRUE(btr->isAnonymous());
        // The block's first entity heads its table list.
        RbPtr rec = owned(gcdbTblSearch("BLOCK", name.c_str(), 0));
        ASSERT_TRUE(rec);
        ASSERT_TRUE(group(rec.get(), -2));
        // Group -2 is an entity name, so it is turned into an id before it is set against the
        // block's own first id.
        EXPECT_EQ(gchNameToId(group(rec.get(), -2)->resval.rlname), btr->entityIds()[0]);
    }
    // Entities of a block definition are not in the drawing.
    ads_name last;
    // Four entities went into blocks, yet the answer to "is there a last entity" must be what it
    // was before.
    EXPECT_EQ(gcdbEntLast(last) == RTNORM, hadLast);
    // ENDBLK without BLOCK, a BLOCK inside a BLOCK, and a named block that exists, are refused.
    RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
    EXPECT_EQ(gcdbEntMake(end.get()), RTERROR);
    // gcdbEntMake leaves its list with the caller, so this one BLOCK list can be sent again and
    // again below.
    RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, "PORTA", 70, 0, 10, o, 0));
    RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0));
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    EXPECT_EQ(gcdbEntMake(blk.get()), RTERROR);
    // This succeeds because the refusal just before also dropped the block that was open; had it
    // stayed open, this BLOCK would have been refused as well.
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);
    EXPECT_FALSE(db()->getBlockId("PORTA").isNull());
    // Opening a block under a name already taken is accepted. The clash is reported at ENDBLK,
    // when the definition would enter the table.
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    EXPECT_EQ(gcdbEntMake(end.get()), RTERROR); // PORTA exists
    // A null list abandons a block being defined.
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    EXPECT_EQ(gcdbEntMake(nullptr), RTNORM);
    // The null list left no block open, so this ENDBLK has nothing to close.
    EXPECT_EQ(gcdbEntMake(end.get()), RTERROR);
}

// An INSERT with attributes is made in parts and closed by SEQEND, and a walk must then visit its
// parts in the order INSERT, ATTRIB, SEQEND. Lines made before and after it give the walk a known
// start and end.
TEST_F(EntListTest, InsertWithAttributesAndTheirWalk)
{
    double o[3] = {0, 0, 0}, a[3] = {1, 0, 0}, p[3] = {10, 20, 0};
    RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, "ETICHETTA", 70, 2, 10, o, 0));
    ASSERT_EQ(gcdbEntMake(blk.get()), RTNORM);
    RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, o, 11, a, 0));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    // The definition carries the tag NOME, which the ATTRIB sent after the INSERT repeats.
    RbPtr def = owned(odutBuildList(RTDXF0, "ATTDEF", 10, o, 40, 1.0, 1, "?", 3, "Nome", 2, "NOME", 70, 0, 0));
    ASSERT_EQ(gcdbEntMake(def.get()), RTNORM);
    RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
    ASSERT_EQ(gcdbEntMake(end.get()), RTNORM);

    OdDbObjectId before = line(100, 100, 101, 100);
    // Group 66 set to 1 announces that attributes follow, so the insert stays open until SEQEND
    // arrives.
    RbPtr ins = owned(odutBuildList(RTDXF0, "INSERT", 2, "ETICHETTA", 8, "0", 10, p, 66, 1, 0));
    ASSERT_EQ(gcdbEntMake(ins.get()), RTNORM);
    RbPtr att = owned(odutBuildList(RTDXF0, "ATTRIB", 8, "TESTI", 10, p, 40, 1.0, 1, "Cucina", 2, "NOME", 70, 0, 0));
    ASSERT_EQ(gcdbEntMake(att.get()), RTNORM);
    RbPtr seq = owned(odutBuildList(RTDXF0, "SEQEND", 0));
    ASSERT_EQ(gcdbEntMake(seq.get()), RTNORM);
    OdDbObjectId after = line(200, 100, 201, 100);

    ads_name n, cur;
    gchIdToName(before, cur);
    std::vector<std::string> walk;
    // The bound of 4 ends the loop on the line made last, before another call is made, so the
    // check for the end of the drawing below is the fifth call.
    for (int i = 0; i < 4 && gcdbEntNext(cur, n) == RTNORM; ++i) {
        RbPtr e = owned(gcdbEntGet(n));
        walk.push_back(group(e.get(), 0)->resval.rstring);
        if (walk.back() == "ATTRIB") {
            EXPECT_STREQ(group(e.get(), 1)->resval.rstring, "Cucina");
            EXPECT_STREQ(group(e.get(), 8)->resval.rstring, "TESTI"); // its own layer
        }
        // An ads_name is an array and cannot be assigned, so its two halves are copied one by one.
        cur[0] = n[0], cur[1] = n[1];
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"INSERT", "ATTRIB", "SEQEND", "LINE"}));
    EXPECT_EQ(gchNameToId(cur), after);
    EXPECT_EQ(gcdbEntNext(cur, n), RTERROR); // the end of the drawing
    // An ATTRIB without its INSERT, or SEQEND alone, is refused.
    EXPECT_EQ(gcdbEntMake(att.get()), RTERROR);
    EXPECT_EQ(gcdbEntMake(seq.get()), RTERROR);
}

// The header, its vertices and SEQEND arrive as separate lists and form one entity. The test then
// walks the parts, erases the whole, and shows that a wrong part makes the host give up the
// polyline that is open.
TEST_F(EntListTest, OldStylePolylineFromPolylineVertexSeqend)
{
    double z[3] = {0, 0, 0}, v[3][3] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
    OdDbObjectId before = line(100, 100, 101, 100);
    RbPtr pl = owned(odutBuildList(RTDXF0, "POLYLINE", 8, "TETTO", 66, 1, 10, z, 70, 1, 0));
    ASSERT_EQ(gcdbEntMake(pl.get()), RTNORM);
    for (auto& p : v) {
        // Only the vertex at (5, 0) gets a bulge of 0.5. The other arm is written 0.0 because the
        // variadic call needs a double for group 42.
        RbPtr vx = owned(odutBuildList(RTDXF0, "VERTEX", 10, p, 42, p[0] == 5 && p[1] == 0 ? 0.5 : 0.0, 0));
        ASSERT_EQ(gcdbEntMake(vx.get()), RTNORM);
    }
    // An attribute does not belong to a polyline: the polyline is abandoned.
    RbPtr att = owned(odutBuildList(RTDXF0, "ATTRIB", 10, z, 40, 1.0, 1, "x", 2, "X", 0));
    RbPtr seq = owned(odutBuildList(RTDXF0, "SEQEND", 0));
    ASSERT_EQ(gcdbEntMake(seq.get()), RTNORM);
    ads_name cur, n;
    gchIdToName(before, cur);
    std::vector<std::string> walk;
    std::vector<double> bulges;
    // No entity follows the polyline, so the walk runs until gcdbEntNext reports the end of the
    // drawing.
    while (gcdbEntNext(cur, n) == RTNORM) {
        RbPtr e = owned(gcdbEntGet(n));
        walk.push_back(group(e.get(), 0)->resval.rstring);
        if (walk.back() == "VERTEX") {
            const resbuf* b = group(e.get(), 42);
            // A vertex list without group 42 counts as a straight segment, so the result does not
            // depend on whether a zero bulge is written out.
            bulges.push_back(b ? b->resval.rreal : 0.0);
        }
        if (walk.back() == "POLYLINE") {
            EXPECT_STREQ(group(e.get(), 8)->resval.rstring, "TETTO");
        }
        cur[0] = n[0], cur[1] = n[1];
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    // Exact comparison works because 0 and 0.5 have exact binary forms.
    EXPECT_EQ(bulges, (std::vector<double>{0, 0.5, 0}));
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    RbPtr head = owned(gcdbEntGet(last));
    // The last entity is the header, not its final vertex or its SEQEND, so gcdbEntLast names
    // something that can be erased whole.
    EXPECT_STREQ(group(head.get(), 0)->resval.rstring, "POLYLINE");
    // A vertex cannot be erased alone; the polyline takes its vertices with it.
    ads_name vx;
    // The entity after the header is its first vertex.
    ASSERT_EQ(gcdbEntNext(last, vx), RTNORM);
    EXPECT_EQ(gcdbEntDel(vx), RTERROR);
    ASSERT_EQ(gcdbEntDel(last), RTNORM);
    // The vertex name was valid a moment ago; erasing the header is what makes reading it fail.
    EXPECT_FALSE(gcdbEntGet(vx));
    // A vertex without its polyline, and an attribute after a polyline, are refused.
    RbPtr lone = owned(odutBuildList(RTDXF0, "VERTEX", 10, z, 0));
    EXPECT_EQ(gcdbEntMake(lone.get()), RTERROR);
    ASSERT_EQ(gcdbEntMake(pl.get()), RTNORM);
    EXPECT_EQ(gcdbEntMake(att.get()), RTERROR);
    // The refused attribute gave up the open polyline, so the SEQEND that would have closed it is
    // refused too.
    EXPECT_EQ(gcdbEntMake(seq.get()), RTERROR);
}

// gcdbEntMakeX hands back the name of what it made. An entity goes into the drawing as with
// gcdbEntMake, while a dictionary is created with no owner.
TEST_F(EntListTest, EntMakeXNamesWhatItMade)
{
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    RbPtr l = owned(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0));
    ads_name n;
    ASSERT_EQ(gcdbEntMakeX(l.get(), n), RTNORM);
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    // Both names are turned into ids first, because comparing two ads_name arrays directly would
    // compare addresses.
    EXPECT_EQ(gchNameToId(n), gchNameToId(last));
    // An object without owner, for the caller to put in a dictionary.
    RbPtr x = owned(odutBuildList(RTDXF0, "DICTIONARY", 100, "AcDbDictionary", 281, 1, 0));
    ads_name xn;
    ASSERT_EQ(gcdbEntMakeX(x.get(), xn), RTNORM);
    OdDbObjectId xid = gchNameToId(xn);
    ASSERT_TRUE(xid.isValid());
    // The object exists and can be read by name, but it belongs to nothing until the caller gives
    // it an owner.
    EXPECT_TRUE(xid.rawObject()->ownerId().isNull());
    RbPtr back = owned(gcdbEntGet(xn));
    EXPECT_STREQ(group(back.get(), 0)->resval.rstring, "DICTIONARY");
    EXPECT_EQ(gchNameToId(last), gchNameToId(n)); // no entity was added
    RbPtr bogus = owned(odutBuildList(RTDXF0, "NOSUCHOBJECT", 1, "x", 0));
    EXPECT_EQ(gcdbEntMakeX(bogus.get(), xn), RTERROR);
}

// A good conversion must return to the same id. A failed one must leave a null result, so a caller
// that ignores the status does not carry on with an old id.
TEST_F(EntListTest, ObjectIdsAndEntityNamesConvertBothWays)
{
    const OdDbObjectId id = line(0, 0, 1, 0);
    ads_name n = {0, 0};
    ASSERT_EQ(gcdbGetAdsName(n, id), eOk);
    OdDbObjectId back;
    ASSERT_EQ(gcdbGetObjectId(back, n), eOk);
    EXPECT_EQ(back, id);
    // Nothing named: refused, and the result left null.
    ads_name none = {0, 0};
    EXPECT_EQ(gcdbGetAdsName(none, OdDbObjectId()), eInvalidInput);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(gcdbGetObjectId(back, none), eInvalidInput);
    EXPECT_TRUE(back.isNull());
    // The id is filled again before the call, so the null check after it proves that the failure
    // clears the result.
    back = id;
    EXPECT_EQ(gcdbGetObjectId(back, nullptr), eInvalidInput);
    EXPECT_TRUE(back.isNull());
    EXPECT_EQ(gcdbGetAdsName(nullptr, id), eInvalidInput);
    // The second half is kept and the first is moved by 1000, so the pair no longer names anything
    // and must be refused.
    ads_name stale = {n[0] + 1000, n[1]};
    EXPECT_EQ(gcdbGetObjectId(back, stale), eInvalidInput);
}

// gcdbEntDel works as a switch: it erases a live entity and brings back an erased one. The walk
// from the first line must step over the second while it is erased and find it again in its old
// place afterwards.
TEST_F(EntListTest, EraseUneraseAndWalksSkipErased)
{
    OdDbObjectId a = line(0, 0, 1, 0), b = line(0, 1, 1, 1), c = line(0, 2, 1, 2);
    ads_name na, nb, nx;
    gchIdToName(a, na);
    gchIdToName(b, nb);
    ASSERT_EQ(gcdbEntDel(nb), RTNORM);
    EXPECT_FALSE(gcdbEntGet(nb));
    // With b erased, the entity after a is c.
    ASSERT_EQ(gcdbEntNext(na, nx), RTNORM);
    EXPECT_EQ(gchNameToId(nx), c);
    ASSERT_EQ(gcdbEntDel(nb), RTNORM); // unerase
    RbPtr back = owned(gcdbEntGet(nb));
    EXPECT_TRUE(back);
    ASSERT_EQ(gcdbEntNext(na, nx), RTNORM);
    EXPECT_EQ(gchNameToId(nx), b);
    ads_name first;
    // A null start asks for the first entity of the drawing.
    ASSERT_EQ(gcdbEntNext(nullptr, first), RTNORM);
    EXPECT_EQ(gchNameToId(first), a);
    // Handles find entities; bad or unknown handles do not.
    ads_name h;
    ASSERT_EQ(gcdbHandEnt(c.handle().ascii().c_str(), h), RTNORM);
    EXPECT_EQ(gchNameToId(h), c);
    // "ZZZ" is not a hexadecimal number, while "FFFFFF" in the next check is well formed but
    // belongs to no object; both give the same error.
    EXPECT_EQ(gcdbHandEnt("ZZZ", h), RTERROR);
    EXPECT_EQ(gcdbHandEnt("FFFFFF", h), RTERROR);
    // A stale name names nothing.
    ads_name forged = {static_cast<int64_t>(c.handle().value()), 12345};
    EXPECT_FALSE(gcdbEntGet(forged));
    EXPECT_EQ(gcdbEntDel(forged), RTERROR);
}

// The last entity as a walk back over the whole space sees it, after each step of a table of
// appends, erasures and their undoing, in model and in paper space.
TEST_F(EntListTest, LastEntityFollowsEraseUndoAndUnerase)
{
    // Works out the expected answer from the space's own id list: paper space when TILEMODE is 0
    // and CVPORT is 1, otherwise model space. An empty space gives a null id.
    auto lastByWalk = [&] {
        const bool paper = gch::sysVarInt("TILEMODE") == 0 && gch::sysVarInt("CVPORT") == 1;
        OdDbObjectPointer<OdDbBlockTableRecord> space(paper ? db()->getPaperSpaceId() : db()->getModelSpaceId(),
                                                      OdDb::kForRead);
        const OdDbObjectIdArray live = space->entityIds();
        return live.empty() ? OdDbObjectId() : live.back();
    };
    // The same call erases or restores, depending on the state the entity is in, so a step must
    // know that state beforehand.
    auto del = [](const OdDbObjectId& id) {
        ads_name n;
        gchIdToName(id, n);
        return gcdbEntDel(n);
    };
    // Ids in the order they were made, and they stay here when the entity is erased or undone.
    // Later steps use fixed positions: the first three lines are 0 to 2 and the next five are 3 to
    // 7.
    std::vector<OdDbObjectId> made;
    auto add = [&](int count) -> int {
        for (int i = 0; i < count; ++i) made.push_back(line(i, 0, i, 1));
        // A failed make leaves a null id at the end, which is what is tested here; an earlier
        // failure in the same batch would not be noticed.
        return made.empty() || !made.back().isNull() ? RTNORM : RTERROR;
    };
    // Finds its target through gcdbEntLast, so running it twice erases made[2] and then made[1].
    auto eraseLast = [&]() -> int {
        ads_name n;
        return gcdbEntLast(n) == RTNORM ? gcdbEntDel(n) : RTERROR;
    };
    struct Step {
        const char* what;
        std::function<int()> run;
    };
    // Adding or moving a row changes the state and the positions in made that the rows after it
    // rely on.
    const Step steps[] = {
        {"empty drawing", []() -> int { return RTNORM; }},
        {"three lines", [&]() -> int { return add(3); }},
        {"the last erased", eraseLast},
        {"the new last erased too", eraseLast},
        {"the first one unerased again", [&]() -> int { return del(made[2]); }},
        {"five more, the middle one erased", [&]() -> int { return add(5) == RTNORM ? del(made[5]) : RTERROR; }},
        {"all five erased from the newest", [&]() -> int {
             // made[5] was erased in the step before. Without the isErased test the switch in
             // gcdbEntDel would bring it back, and the step would end with a live line.
             for (int i = 7; i >= 3; --i)
                 if (!made[i].isErased() && del(made[i]) != RTNORM) return RTERROR;
             return RTNORM;
         }},
        {"ERASE of the last", [&]() -> int {
             // At this point made[0] and made[2] are live, so the command should take made[2].
             ads_name n;
             gcdbEntLast(n);
             return gcedCommand(RTSTR, "_ERASE", RTENAME, n, RTSTR, "", RTNONE);
         }},
        {"OOPS", []() -> int { return gcedCommand(RTSTR, "_OOPS", RTNONE); }},
        {"ERASE of every entity", [&]() -> int {
             ads_name all;
             if (gcedSSGet("X", nullptr, nullptr, nullptr, all) != RTNORM) return RTERROR;
             // The result is kept in a variable so that the selection set can be freed before
             // returning, whether the command worked or not.
             const int rc = gcedCommand(RTSTR, "_ERASE", RTPICKS, all, RTSTR, "", RTNONE);
             gcedSSFree(all);
             return rc;
         }},
        {"U", []() -> int { return gcedCommand(RTSTR, "_U", RTNONE); }},
        {"REDO", []() -> int { return gcedCommand(RTSTR, "_REDO", RTNONE); }},
        {"U again", []() -> int { return gcedCommand(RTSTR, "_U", RTNONE); }},
        {"an erased one in the middle unerased", [&]() -> int { return del(made[4]); }},
        {"two appended and undone", [&]() -> int {
             if (add(2) != RTNORM) return RTERROR;
             // The two ids stay in made although their lines are undone, so made.back() is not a
             // live entity until the paper-space line is added.
             return gcedCommand(RTSTR, "_U", RTNONE);
         }},
        {"paper space, empty", []() -> int {
             // TILEMODE has to be 0 before PSPACE is issued. Nothing has been drawn there yet, so
             // this step expects gcdbEntLast to fail.
             gch::setSysVarInt("TILEMODE", 0);
             return gcedCommand(RTSTR, "_PSPACE", RTNONE);
         }},
        {"a line in paper space", [&]() -> int {
             double a[3] = {0, 0, 0}, b[3] = {1, 1, 0};
             // Group 67 set to 1 puts the line in paper space. Since make() asks for the last
             // entity, this works while paper space is current.
             made.push_back(make(odutBuildList(RTDXF0, "LINE", 67, 1, 10, a, 11, b, 0)));
             return made.back().isNull() ? RTERROR : RTNORM;
         }},
        {"back in model space", []() -> int {
             // One change is enough, because lastByWalk turns to model space whenever TILEMODE is
             // not 0.
             gch::setSysVarInt("TILEMODE", 1);
             return RTNORM;
         }},
        {"the paper-space line erased, model space unchanged", [&]() -> int { return del(made.back()); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(s.run(), RTNORM);
        const OdDbObjectId expected = lastByWalk();
        ads_name n;
        // An empty space has to be reported as an error, not as a name left over from an earlier
        // step.
        if (expected.isNull()) {
            EXPECT_EQ(gcdbEntLast(n), RTERROR);
            continue;
        }
        ASSERT_EQ(gcdbEntLast(n), RTNORM);
        EXPECT_EQ(gchNameToId(n), expected);
    }
}

// Covers searching a table, walking it, combining the two, and checking names for new symbols.
TEST_F(EntListTest, TablesAndSymbolNames)
{
    db()->getOrCreateLayer("MURI");
    // The search ignores case, while the record keeps the spelling it was created with.
    RbPtr l = owned(gcdbTblSearch("LAYER", "muri", 0));
    ASSERT_TRUE(l);
    EXPECT_STREQ(group(l.get(), 0)->resval.rstring, "LAYER");
    EXPECT_STREQ(group(l.get(), 2)->resval.rstring, "MURI");
    EXPECT_TRUE(group(l.get(), 70));
    // A table record read this way carries no handle group, unlike an entity list.
    EXPECT_FALSE(group(l.get(), 5));
    EXPECT_FALSE(gcdbTblSearch("LAYER", "NESSUNO", 0));
    EXPECT_FALSE(gcdbTblSearch("NOTABLE", "0", 0));
    std::vector<std::string> names;
    // The argument 1 restarts the walk and 0 continues it. Assigning to r releases the record
    // before it, so its string is copied into names first.
    for (RbPtr r = owned(gcdbTblNext("LAYER", 1)); r; r = owned(gcdbTblNext("LAYER", 0)))
        names.push_back(group(r.get(), 2)->resval.rstring);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "MURI"}));
    // After a search with setNext, the walk goes on after the record found.
    db()->getOrCreateLayer("TESTI");
    // The last argument moves the table's walk to the record found: after MURI the next record is
    // TESTI, and not the start of the table.
    RbPtr s = owned(gcdbTblSearch("LAYER", "MURI", 1));
    RbPtr next = owned(gcdbTblNext("LAYER", 0));
    ASSERT_TRUE(next);
    EXPECT_STREQ(group(next.get(), 2)->resval.rstring, "TESTI");

    // The pipe flag decides one thing in these rows: "X|Y" is refused with 0 and accepted with 1.
    // Inner spaces and accented letters pass; an empty name, a leading space, a comma, "<" and "*"
    // do not.
    struct {
        const char* name;
        int pipe;
        int expected;
    } cases[] = {{"MURI", 0, RTNORM}, {"Piano 1", 0, RTNORM}, {"", 0, RTERROR},   {"A<B", 0, RTERROR},
                 {"A*", 0, RTERROR},  {"X|Y", 0, RTERROR},    {"X|Y", 1, RTNORM}, {" lead", 0, RTERROR},
                 {"àèì", 0, RTNORM},  {"a,b", 0, RTERROR}};
    for (auto& c : cases) EXPECT_EQ(gcdbSNValid(c.name, c.pipe), c.expected) << c.name;
}

// The first half intersects lines given by two points each. The second moves points between the
// world and an object's own system, which depends on the normal.
TEST_F(EntListTest, IntersAndCoordinateSystems)
{
    // With teston at 1 the crossing must lie within both segments; with 0 they are taken as
    // endless lines. The second and third rows have the same points: x = 15 is past the end at 10,
    // so the first gives RTNONE and the other gives the point (15, 0).
    struct {
        double a[3], b[3], c[3], d[3];
        int teston, expected;
        double x, y;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, 1, RTNORM, 5, 0},
        {{0, 0, 0}, {10, 0, 0}, {15, -5, 0}, {15, 5, 0}, 1, RTNONE, 0, 0}, // beyond the segment
        {{0, 0, 0}, {10, 0, 0}, {15, -5, 0}, {15, 5, 0}, 0, RTNORM, 15, 0},
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, 0, RTNONE, 0, 0}, // parallel
        {{0, 0, 0}, {10, 0, 0}, {5, -5, 1}, {5, 5, 1}, 0, RTNONE, 0, 0}, // skew in 3-D
    };
    int k = 0;
    for (auto& c : cases) {
        double r[3];
        ASSERT_EQ(gcdbInters(c.a, c.b, c.c, c.d, c.teston, r), c.expected) << "case " << k++;
        // The point is read on success alone, since r starts out uninitialised.
        if (c.expected == RTNORM) {
            EXPECT_NEAR(r[0], c.x, 1e-9);
            EXPECT_NEAR(r[1], c.y, 1e-9);
        }
    }
    // An entity's object system: a circle with a downward normal mirrors x (its list's centre
    // is in that system).
    double c[3] = {3, 4, 0}, n[3] = {0, 0, -1};
    OdDbObjectId id = make(odutBuildList(RTDXF0, "CIRCLE", 10, c, 40, 1.0, 210, n, 0));
    ASSERT_FALSE(id.isNull());
    resbuf from, to;
    // An entity name as the source means that entity's own system; the short 0 set below stands
    // for the world.
    from.restype = RTENAME;
    gchIdToName(id, from.resval.rlname);
    to.restype = RTSHORT;
    to.resval.rint = 0;
    RbPtr l = get(id);
    double w[3];
    // The 0 before the result asks for a point to be transformed, not a displacement.
    ASSERT_EQ(gcedTrans(group(l.get(), 10)->resval.rpoint, &from, &to, 0, w), RTNORM);
    EXPECT_NEAR(w[0], -3, 1e-9);
    EXPECT_NEAR(w[1], 4, 1e-9);
    double e[3], back[3];
    // There and back with the same normal must return the starting point, whatever axes were
    // chosen in between.
    ASSERT_EQ(gcdbWcs2Ecs(c, n, false, e), RTNORM);
    ASSERT_EQ(gcdbEcs2Wcs(e, n, false, back), RTNORM);
    EXPECT_NEAR(back[0], 3, 1e-9);
    EXPECT_NEAR(back[1], 4, 1e-9);
    double zero[3] = {0, 0, 0};
    // A zero normal gives no direction to build axes from, so the conversion is refused.
    EXPECT_EQ(gcdbWcs2Ecs(c, zero, false, e), RTERROR);
}

// Header values are set in one document and looked for in a second, and then the first must be
// current again. The last part replaces the drawing reader and has to put it back.
TEST_F(EntListTest, EachDocumentHasItsDatabaseAndHeaderVariables)
{
    OdDbDatabase* first = db();
    ASSERT_TRUE(first);
    EXPECT_EQ(gcDocManager->curDocument()->database(), first);
    first->getOrCreateLayer("MURI");
    resbuf v;
    v.restype = RTSTR;
    v.resval.rstring = const_cast<char*>("muri");
    ASSERT_EQ(gcedSetVar("CLAYER", &v), RTNORM);
    // The lower-case name is resolved to the existing layer, so the header holds that layer's id
    // and the variable reads back in the spelling of the record.
    EXPECT_EQ(first->getCLAYER(), first->getLayerId("MURI"));
    EXPECT_EQ(gch::sysVarString("CLAYER"), "MURI");
    // The same item is reused with another type. The string it pointed at was a literal, so
    // overwriting the union loses nothing that needed releasing.
    v.restype = RTREAL;
    v.resval.rreal = 300;
    ASSERT_EQ(gcedSetVar("ELEVATION", &v), RTNORM);
    EXPECT_DOUBLE_EQ(first->getELEVATION(), 300);
    // The drawing's own header shows through the variable.
    first->setINSUNITS(5);
    EXPECT_EQ(gch::sysVarInt("INSUNITS"), 5);
    // The extents are those of what the drawing holds.
    line(-5, 2, 20, 7);
    circle(0, 0, 3);
    double mn[3], mx[3];
    gch::sysVarPoint("EXTMIN", mn);
    gch::sysVarPoint("EXTMAX", mx);
    EXPECT_DOUBLE_EQ(mn[0], -5);
    EXPECT_DOUBLE_EQ(mn[1], -3);
    EXPECT_DOUBLE_EQ(mx[0], 20);
    EXPECT_DOUBLE_EQ(mx[1], 7);

    // The reactor is a local object and the host is given its address, so it must be removed
    // before this test returns.
    struct Counter : OdDbDatabaseReactor {
        int appended = 0;
        void objectAppended(const OdDbDatabase*, const OdDbObject*) override { ++appended; }
    } counter;
    gchAddDatabaseReactor(&counter);
    // Appending makes the new document current, which is why db() now gives another database.
    GcApDocument* second = gcDocManager->appendDocument();
    OdDbDatabase* db2 = db();
    ASSERT_TRUE(db2);
    EXPECT_NE(db2, first);
    EXPECT_EQ(gch::sysVarString("CLAYER"), "0");
    EXPECT_DOUBLE_EQ(gch::sysVarReal("ELEVATION"), 0);
    line(0, 0, 1, 1);
    // A lower bound, as the reactor counts whatever objects are appended and not just lines.
    EXPECT_GE(counter.appended, 1);
    gcDocManager->closeDocument(second);
    gchRemoveDatabaseReactor(&counter);
    // Closing the second document makes the first one current again.
    EXPECT_EQ(db(), first);
    // A document for a drawing file gets the drawing the reader makes of its DXF file.
    std::vector<std::string> paths;
    // The reader captures paths by reference, so it must not stay installed once this test has
    // ended.
    gchSetDrawingReader([&](const std::string& path, OdDbDatabasePtr& out) {
        paths.push_back(path);
        out = OdDbDatabase::createObject(true);
        out->getOrCreateLayer("DAL_FILE");
        return true;
    });
    GcApDocument* third = gcDocManager->appendDocument("/tmp/progetti/pianta.dwg");
    // The document is asked for a .dwg file, but the reader is called once, with the same folder
    // and stem and the ending .dxf.
    EXPECT_EQ(paths, std::vector<std::string>{"/tmp/progetti/pianta.dxf"});
    ASSERT_TRUE(third->database());
    EXPECT_FALSE(third->database()->getLayerId("DAL_FILE").isNull());
    // Puts the DXF reader in place so that later documents do not get the drawing made above.
    gchSetDrawingReader(gchDxfDrawingReader());
    gcDocManager->closeDocument(third);
}

} // namespace

namespace {

// Here a polyline and an insert are built while a block is open, so two levels are pending at
// once. Each SEQEND must close the inner entity and leave the block open for what follows.
TEST_F(EntListTest, PolylinesAndInsertsInsideABlockKeepTheirParts)
{
    double o[3] = {0, 0, 0}, a[3] = {1, 1, 0}, b[3] = {5, 1, 0}, c[3] = {5, 4, 0};
    // A named block with an attribute definition for the insert below.
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "BLOCK", 2, "TARGA", 70, 2, 10, o, 0)).get()), RTNORM);
    ASSERT_EQ(
        gcdbEntMake(owned(odutBuildList(RTDXF0, "ATTDEF", 10, o, 40, 1.0, 1, "x", 2, "TAG", 3, "Tag", 70, 0, 0)).get()),
        RTNORM);
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "ENDBLK", 0)).get()), RTNORM);

    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, o, 0)).get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "POLYLINE", 10, o, 66, 1, 70, 1, 0)).get()), RTNORM);
    for (const double* p : {a, b, c})
        ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "VERTEX", 10, p, 42, 0.25, 0)).get()), RTNORM);
    // Closes the polyline alone; the INSERT sent next still goes into the open block.
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "SEQEND", 0)).get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "INSERT", 2, "TARGA", 10, a, 66, 1, 0)).get()), RTNORM);
    ASSERT_EQ(
        gcdbEntMake(owned(odutBuildList(RTDXF0, "ATTRIB", 10, a, 40, 1.0, 1, "valore", 2, "TAG", 70, 0, 0)).get()),
        RTNORM);
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "SEQEND", 0)).get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0)).get()), RTNORM);
    ASSERT_EQ(gcdbEntMake(owned(odutBuildList(RTDXF0, "ENDBLK", 0)).get()), RTNORM);
    std::string name;
    // The generated name must be fetched before the block can be looked up, since the list asked
    // for plain "*U".
    ASSERT_EQ(gcedGetInput(name), RTNORM);
    OdDbObjectPointer<OdDbBlockTableRecord> btr(db()->getBlockId(name), OdDb::kForRead);
    ASSERT_TRUE(btr.object());
    const OdDbObjectIdArray ids = btr->entityIds();
    // Three entities: the polyline, the insert and the line. The vertices and the attribute belong
    // to their owners and are not counted, which fixes the indexes used below.
    ASSERT_EQ(ids.size(), 3u); // in the order made
    {
        OdDbObjectPointer<OdDb2dPolyline> pl(ids[0], OdDb::kForRead);
        ASSERT_TRUE(pl.object());
        std::vector<OdGePoint3d> pts;
        std::vector<double> bulges;
        ASSERT_EQ(pl->getVertexPoints(pts, &bulges), eOk);
        ASSERT_EQ(pts.size(), 3u);
        // The second vertex is b, at (5, 1, 0); the order of the VERTEX calls must be kept.
        EXPECT_EQ(pts[1].x, 5);
        EXPECT_EQ(bulges[2], 0.25);
    }
    OdDbObjectPointer<OdDbBlockReference> ref(ids[1], OdDb::kForRead);
    ASSERT_TRUE(ref.object());
    OdDbObjectIdArray atts = ref->attributeIds();
    // The attribute is reached through the insert, which proves it was attached there and not
    // dropped or added to the block.
    ASSERT_EQ(atts.size(), 1u);
    OdDbObjectPointer<OdDbAttribute> att(atts[0], OdDb::kForRead);
    ASSERT_TRUE(att.object());
    EXPECT_EQ(att->textString(), "valore");
}

} // namespace
