// Inserts and dimensions in the entity index follow the blocks they show, through nested blocks,
// renames, erasing, undo and redo: every selection and pick equals a plain scan of the drawing.
#include <functional>
#include <set>

#include "../host/db_fixture.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDimensions.h"
#include "db/OdDbHatch.h"
#include "db/OdDbTexts.h"
#include "db/OdDbUndo.h"
#include "host/pickgeom.h"

namespace {

using gch::detail::WindowMode;

// Holds the index to answers worked out the slow way. The helpers below make blocks, inserts and
// edits through the database; expectAgrees then asks the same questions twice, once through
// gcedSSGet, gchPickEntity and the index, once by testing the entities of a space one after
// another. Selections are compared as sets of stubs, so their order does not matter, while picks
// must name the same entity. The tests change one shared drawing step by step, so a step relies on
// those before it.
class BlockIndexTest : public DbHostTest {
protected:
    // Entities of one space, as a plain scan finds them.
    std::vector<OdDbObjectId> inSpace(const OdDbObjectId& space)
    {
        // The ids keep the order of m_entities. scanPick needs that order to settle ties, and the
        // tests take back() as the entity just made.
        std::vector<OdDbObjectId> out;
        OdDbObjectPointer<OdDbBlockTableRecord> btr(space, OdDb::kForRead);
        // Erased entities are skipped, so positions counted in this list shift down when an
        // earlier entity is erased and shift back when it returns.
        for (const OdDbObjectId& id : btr->m_entities)
            if (id.isValid() && !id.isErased()) out.push_back(id);
        return out;
    }
    // For "_W" and "_C" a and b are the two corners; for "_WP" and "_CP" a is the point list and b
    // is null.
    std::set<OdDbStub*> selected(const char* mode, const void* a, const void* b)
    {
        ads_name ss;
        std::set<OdDbStub*> s;
        // A selection that finds nothing does not return RTNORM and becomes an empty set, which
        // then equals an empty scan. There is no selection set to free on that path.
        if (gcedSSGet(mode, a, b, nullptr, ss) != RTNORM) return s;
        for (const OdDbObjectId& id : gchSelectionSetIds(ss)) s.insert(id.stub());
        gcedSSFree(ss);
        return s;
    }
    std::set<OdDbStub*> scan(const OdDbObjectId& space, const std::function<bool(const OdDbObjectId&)>& test)
    {
        std::set<OdDbStub*> s;
        for (const OdDbObjectId& id : inSpace(space))
            if (test(id)) s.insert(id.stub());
        return s;
    }
    OdDbObjectId scanPick(const double* p)
    {
        OdDbObjectId best;
        // Starting from the pick radius means that an entity farther away is never taken, and the
        // result is a null id when nothing is near enough.
        double bestD = gchPickRadius();
        for (const OdDbObjectId& id : inSpace(db()->getModelSpaceId())) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            double d = gch::detail::planDistance(gch::detail::pickGeometry(e.object()), OdGePoint3d(p[0], p[1], 0));
            // The comparison is <= so that of two entities at the same distance the later in the
            // space wins. With two lines through the point, both at distance 0, the second
            // replaces the first.
            if (d <= bestD) bestD = d, best = id;
        }
        return best;
    }

    // Windows, crossings, polygons and picks over the drawing against scans; in paper space, every
    // entity a crossing takes is among the index's candidates.
    void expectAgrees(const std::string& when)
    {
        // Each row is x0, y0, x1, y1, placed for the first test's drawing: {9, 9, 12, 12} is round
        // the insert of TOP at (10, 10), {95, 40, 110, 50} round the place its attribute moves to.
        // When LEAF's line grows to x = 80, TOP shows it as far as x = 90, which {80, 5, 130, 15}
        // crosses.
        const double windows[][4] = {{-5, -5, 300, 300}, {9, 9, 12, 12},   {9, 9, 95, 12},  {19, 9, 22, 12},
                                     {29, 9, 32, 12},    {25, 12, 45, 60}, {38, 8, 42, 12}, {195, -5, 230, 20},
                                     {80, 5, 130, 15},   {-1, 30, 60, 60}, {0, 0, 1, 1},    {205, 25, 215, 35},
                                     {95, 40, 110, 50},  {55, 15, 70, 25}};
        OdDbObjectId model = db()->getModelSpaceId(), paper = db()->getPaperSpaceId();
        for (const auto& w : windows) {
            double a[3] = {w[0], w[1], 0}, b[3] = {w[2], w[3], 0};
            OdGePoint3d pa(a[0], a[1], 0), pb(b[0], b[1], 0);
            for (auto [mode, how] : {std::pair{"_W", WindowMode::kInside}, std::pair{"_C", WindowMode::kCrossing}}) {
                const WindowMode hw = how; // a lambda may not capture a structured binding before C++20
                // Both sides test the entity itself in the end, so a difference means that the
                // index left out or kept something the scan did not.
                EXPECT_EQ(selected(mode, a, b),
                          scan(model, [&](const OdDbObjectId& id) { return gch::detail::inWindow(id, pa, pb, hw); }))
                    << when << " " << mode << " " << w[0] << "," << w[1] << " " << w[2] << "," << w[3];
            }
            // The third corner lies under b, as far below a as b is above it. The window {9, 9,
            // 12, 12} gives the triangle (9, 9), (12, 12), (12, 6), whose slanted sides a plain
            // box test would get wrong.
            double m[3] = {w[2], w[1] - (w[3] - w[1]), 0};
            RbPtr poly = owned(odutBuildList(RTPOINT, a, RTPOINT, b, RTPOINT, m, 0));
            std::vector<OdGePoint3d> tri{pa, pb, {m[0], m[1], 0}};
            for (auto [mode, how] : {std::pair{"_WP", WindowMode::kInside}, std::pair{"_CP", WindowMode::kCrossing}}) {
                const WindowMode hw = how;
                EXPECT_EQ(selected(mode, poly.get(), nullptr),
                          scan(model, [&](const OdDbObjectId& id) { return gch::detail::inPolygon(id, tri, hw); }))
                    << when << " " << mode << " " << w[0] << "," << w[1];
            }
            // nearBox may return more than the crossing takes, as it gives candidates only. So the
            // sets are not compared for equality: just a missing entity fails.
            std::set<OdDbStub*> near;
            for (const OdDbObjectId& id : db()->entityIndex().nearBox(OdDbEntityIndex::kPaper, a[0], a[1], b[0], b[1]))
                near.insert(id.stub());
            for (OdDbStub* s : scan(paper, [&](const OdDbObjectId& id) {
                     return gch::detail::inWindow(id, pa, pb, WindowMode::kCrossing);
                 }))
                EXPECT_EQ(near.count(s), 1u) << when << " paper " << w[0] << "," << w[1];
        }
        // Every insert's kept box is the one drawing it gives.
        db()->entityIndex().size();
        for (const OdDbObjectId& id : inSpace(model)) {
            OdDbObjectPointer<OdDbBlockReference> r(id, OdDb::kForRead);
            // Opening as a block reference leaves the pointer empty for lines, circles and the
            // dimension, so their boxes are not compared here.
            if (!r.object()) continue;
            OdGeExtents3d kept, drawn;
            // The two must also agree on whether there is a box at all, since an insert may show a
            // block with nothing left in it.
            EXPECT_EQ(gch::detail::pickBox(r.object(), kept), gch::detail::drawnPickBox(r.object(), drawn)) << when;
            EXPECT_TRUE(kept.minPoint().isEqualTo(drawn.minPoint(), OdGeTol(1e-9)) &&
                        kept.maxPoint().isEqualTo(drawn.maxPoint(), OdGeTol(1e-9)))
                << when << " insert " << id.handle().ascii();
        }
        // The step of 1.5 is exact in binary, so x runs from -1 to 221 without drift: 149 columns
        // by 13 rows, 1937 picks. The rows include heights where things are drawn, such as 10 and
        // 11 for the two lines seen through TOP, and heights between them.
        for (double x = -1; x <= 222; x += 1.5)
            for (double y : {0.0, 0.5, 1.0, 5.0, 10.0, 10.5, 11.0, 20.0, 30.0, 39.0, 40.0, 45.3, 50.0}) {
                double p[3] = {x, y, 0};
                EXPECT_EQ(gchPickEntity(p), scanPick(p)) << when << " pick " << x << "," << y;
            }
    }

    // The name is looked up at each call, so an edit finds the block as it stands when the edit
    // runs.
    OdDbObjectId block(const char* name) { return db()->getBlockId(name); }
    // The nth entity of a block.
    OdDbObjectId inBlock(const char* name, size_t nth = 0) { return inSpace(block(name)).at(nth); }
    OdDbObjectId insert(const char* name, double x, double y, bool paper = false)
    {
        // Group 67 with value 1 puts the insert in paper space, 0 in model space.
        double p[3] = {x, y, 0};
        return make(odutBuildList(RTDXF0, "INSERT", 2, name, 10, p, 67, paper ? 1 : 0, 0));
    }
    // A block of the given lists, its base point at the origin.
    bool makeBlock(const char* name, std::initializer_list<resbuf*> lists)
    {
        double o[3] = {0, 0, 0};
        // A name starting with '*' asks for an anonymous block, flag 1 in group 70. The database
        // then picks the final name, which the caller reads from gch::lastInput().
        RbPtr blk = owned(odutBuildList(RTDXF0, "BLOCK", 2, name, 70, name[0] == '*' ? 1 : 0, 10, o, 0));
        bool ok = gcdbEntMake(blk.get()) == RTNORM;
        // The loop goes on after a failure without making more entities, because each list still
        // has to be taken over and freed.
        for (resbuf* l : lists) {
            RbPtr own = owned(l);
            ok = ok && gcdbEntMake(l) == RTNORM;
        }
        RbPtr end = owned(odutBuildList(RTDXF0, "ENDBLK", 0));
        return ok && gcdbEntMake(end.get()) == RTNORM;
    }
    static resbuf* lineList(double x0, double y0, double x1, double y1)
    {
        double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        return odutBuildList(RTDXF0, "LINE", 10, a, 11, b, 0);
    }
    static resbuf* insertList(const char* name, double x, double y)
    {
        // There is no group 67 here: the list is meant for makeBlock, where the entity belongs to
        // the block being defined.
        double p[3] = {x, y, 0};
        return odutBuildList(RTDXF0, "INSERT", 2, name, 10, p, 0);
    }
    void setEnd(const OdDbObjectId& line, double x, double y)
    {
        // The line closes when the pointer leaves scope, so the change is complete before the next
        // question to the index.
        OdDbObjectPointer<OdDbLine> l(line, OdDb::kForWrite);
        l->setEndPoint(OdGePoint3d(x, y, 0));
    }
    void show(const OdDbObjectId& ref, const char* name)
    {
        // The insert keeps its id and position and only changes the block it shows. The index must
        // drop its link to the old block and follow the new one.
        OdDbObjectPointer<OdDbBlockReference> r(ref, OdDb::kForWrite);
        r->setBlockTableRecord(block(name));
    }
    void erase(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbObject> o(id, OdDb::kForWrite);
        // A failed ASSERT leaves only this helper, not the edit that called it; the loop over the
        // edits stops afterwards by looking at the test's failure state.
        ASSERT_EQ(o->erase(), eOk);
    }
    void appendTo(const char* name, OdDbEntityPtr e)
    {
        OdDbObjectPointer<OdDbBlockTableRecord> btr(block(name), OdDb::kForWrite);
        OdDbObjectId id;
        // The entity is appended while still open and closed afterwards, when it already belongs
        // to the database. The caller must not use it as open after this call.
        ASSERT_EQ(btr->appendOdDbEntity(id, e.get()), eOk);
        e->close();
    }
    static OdDbEntityPtr newLine(double x0, double y0, double x1, double y1)
    {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(x0, y0, 0));
        l->setEndPoint(OdGePoint3d(x1, y1, 0));
        return l;
    }
    OdDbEntityPtr newInsert(const char* name, double x, double y)
    {
        OdSmartPtr<OdDbBlockReference> r = OdDbBlockReference::createObject();
        // The block must exist by now, because its id is taken here and not when the insert is
        // appended.
        r->setBlockTableRecord(block(name));
        r->setPosition(OdGePoint3d(x, y, 0));
        return r;
    }
};

// Sets up the drawing, compares once, then runs a table of edits with a comparison after each. The
// edits are not independent: later ones count on what earlier ones changed, erased or brought
// back.
TEST_F(BlockIndexTest, SelectionsAndPicksFollowEveryChangeOfTheBlocksInsertsShow)
{
    // TOP shows MID shows LEAF; OTHER is a circle; *D blocks are a dimension's drawing.
    ASSERT_TRUE(makeBlock("LEAF", {lineList(0, 0, 1, 0)}));
    // The order counts: entity 0 of MID is the insert and entity 1 the line, and the edits reach
    // them by these positions.
    ASSERT_TRUE(makeBlock("MID", {insertList("LEAF", 0, 0), lineList(0, 1, 1, 1)}));
    ASSERT_TRUE(makeBlock("TOP", {insertList("MID", 0, 0)}));
    double c0[3] = {0, 0, 0};
    ASSERT_TRUE(makeBlock("OTHER", {odutBuildList(RTDXF0, "CIRCLE", 10, c0, 40, 0.5, 0)}));
    ASSERT_TRUE(makeBlock("*D", {lineList(200, 0, 210, 0)}));
    // The name given to the anonymous block must be read at once, before the second "*D" block
    // replaces it.
    std::string dimBlock1 = gch::lastInput();
    ASSERT_TRUE(makeBlock("*D", {lineList(205, 30, 215, 30)}));
    std::string dimBlock2 = gch::lastInput();
    ASSERT_NE(dimBlock1, dimBlock2);

    OdDbObjectId top = insert("TOP", 10, 10), mid = insert("MID", 20, 10), leaf = insert("LEAF", 30, 10);
    OdDbObjectId other = insert("OTHER", 40, 10);
    insert("LEAF", 5, 5, true);
    ASSERT_EQ(inSpace(db()->getPaperSpaceId()).size(), 1u);
    // The id comes from paper space itself, which the line before has shown to hold exactly one
    // entity.
    OdDbObjectId paperLeaf = inSpace(db()->getPaperSpaceId()).front();
    ASSERT_FALSE(top.isNull() || mid.isNull() || leaf.isNull() || other.isNull());
    line(0, 0, 5, 5);
    // An insert with an attribute of its own, part of what picks see of it.
    OdDbObjectId labelled, attribute;
    {
        double p[3] = {60, 20, 0};
        // Group 66 with value 1 announces attributes, so the insert, the attribute and the closing
        // SEQEND must be made in this order, with nothing between them.
        RbPtr ins = owned(odutBuildList(RTDXF0, "INSERT", 2, "LEAF", 10, p, 66, 1, 0));
        RbPtr att = owned(odutBuildList(RTDXF0, "ATTRIB", 10, p, 40, 1.0, 1, "Cucina", 2, "NOME", 70, 0, 0));
        RbPtr seq = owned(odutBuildList(RTDXF0, "SEQEND", 0));
        ASSERT_EQ(gcdbEntMake(ins.get()), RTNORM);
        ASSERT_EQ(gcdbEntMake(att.get()), RTNORM);
        ASSERT_EQ(gcdbEntMake(seq.get()), RTNORM);
        labelled = inSpace(db()->getModelSpaceId()).back();
        OdDbObjectPointer<OdDbBlockReference> r(labelled, OdDb::kForRead);
        ASSERT_TRUE(r.object());
        OdDbObjectIdArray parts;
        r->getOwnedIds(parts);
        // The owned ids can include more than attributes, so the attribute is recognised by
        // opening each one as that class.
        for (const OdDbObjectId& id : parts)
            if (OdDbObjectPointer<OdDbAttribute> a(id, OdDb::kForRead); a.object()) attribute = id;
        ASSERT_FALSE(attribute.isNull());
    }
    OdDbObjectId dim;
    {
        OdSmartPtr<OdDbAlignedDimension> d = OdDbAlignedDimension::createObject();
        d->setXLine1Point(OdGePoint3d(200, 0, 0));
        d->setXLine2Point(OdGePoint3d(210, 0, 0));
        // The dimension starts with the block whose line runs from (200, 0) to (210, 0), the same
        // points it measures.
        d->setDimBlockId(block(dimBlock1.c_str()));
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db()->getModelSpaceId(), OdDb::kForWrite);
        ASSERT_EQ(ms->appendOdDbEntity(dim, d.get()), eOk);
        d->close();
    }
    // The index answers once before the first edit, so the edits that follow have to correct boxes
    // it already holds.
    expectAgrees("drawn");

    OdDbUndoHistory& h = db()->undoHistory();
    // Wraps an edit as one undo step, so undo(1) takes back everything f did, however many objects
    // it touched. The function is copied into the result, which runs long after the argument is
    // gone.
    auto command = [&h](const std::function<void()>& f) {
        return [&h, f] {
            h.beginCommand("PROVA");
            f();
            h.endCommand();
        };
    };
    auto undo = [&h] { ASSERT_EQ(h.undo(1), 1); };
    auto redo = [&h] { ASSERT_TRUE(h.redo()); };
    // The lambdas look up blocks and entities when they run, not when the table is built, so
    // inBlock("MID", 1) means the second live entity at that moment.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a block two levels down changed", command([&] { setEnd(inBlock("LEAF"), 80, 0); })},
        {"undone", undo},
        {"redone", redo},
        {"an insert's attribute moved", command([&] {
             // Only the attribute moves, from (60, 20) to (100, 45), while the insert and its
             // block stay put. The insert's box must still grow to reach it.
             OdDbObjectPointer<OdDbAttribute> a(attribute, OdDb::kForWrite);
             a->setPosition(OdGePoint3d(100, 45, 0));
         })},
        {"undone", undo},
        {"a line added to the middle block", command([&] { appendTo("MID", newLine(0, 5, 0, 30)); })},
        {"the insert of MID shows OTHER", command([&] { show(mid, "OTHER"); })},
        {"the insert inside MID shows OTHER", command([&] { show(inBlock("MID"), "OTHER"); })},
        {"LEAF changed after MID left it", command([&] { setEnd(inBlock("LEAF"), 1, 40); })},
        {"OTHER, now under TOP, changed", command([&] {
             // By now MID's own insert shows OTHER, so the circle is seen through TOP at (10, 10):
             // with radius 4 it spans x from 6 to 14 instead of 9.5 to 10.5.
             OdDbObjectPointer<OdDbCircle> c(inBlock("OTHER"), OdDb::kForWrite);
             c->setRadius(4);
         })},
        {"undone", undo},
        {"redone", redo},
        {"the insert of TOP erased", command([&] { erase(top); })},
        {"MID changed while no insert of TOP is left", command([&] { setEnd(inBlock("MID", 1), 3, 39); })},
        {"both undone", [&] {
             // The steps come back in reverse, first the change inside MID and then the insert of
             // TOP. The insert must return with the box of MID as it is then, not as it was while
             // the insert was erased.
             undo();
             undo();
         }},
        {"both redone", [&] {
             redo();
             redo();
         }},
        {"both undone again", [&] {
             // The table goes on from this state, with TOP in the drawing again and MID's line at
             // its earlier length.
             undo();
             undo();
         }},
        {"MID changed again", command([&] { setEnd(inBlock("MID", 1), 50, 1); })},
        {"the line inside MID erased", command([&] { erase(inBlock("MID", 1)); })},
        {"undone", undo},
        {"redone", redo},
        {"a new block made and inserted into LEAF",
         command([&] {
             ASSERT_TRUE(makeBlock("NUOVO", {lineList(0, 0, 0, 2)}));
             // NUOVO sits at (2, 0) in LEAF. Once its line ends at (60, 50), the insert of LEAF at
             // (30, 10) shows that end at (30 + 2 + 60, 10 + 0 + 50) = (92, 60).
             appendTo("LEAF", newInsert("NUOVO", 2, 0));
         })},
        {"the new block, three levels under TOP, changed", command([&] { setEnd(inBlock("NUOVO"), 60, 50); })},
        {"a dimension's block changed", command([&] { setEnd(inBlock(dimBlock1.c_str()), 220, 5); })},
        {"the dimension given another block", command([&] {
             // From here the dimension is drawn by the line from (205, 30) to (215, 30). Changes
             // to its old block must no longer move it, and changes to the new one must.
             OdDbObjectPointer<OdDbDimension> d(dim, OdDb::kForWrite);
             d->setDimBlockId(block(dimBlock2.c_str()));
         })},
        {"its old block changed", command([&] { setEnd(inBlock(dimBlock1.c_str()), 200, 50); })},
        {"its old block erased", command([&] { erase(block(dimBlock1.c_str())); })},
        {"its new block changed", command([&] { setEnd(inBlock(dimBlock2.c_str()), 190, 40); })},
        {"undone", undo},
        {"several changes between two questions", [&] {
             // Four undo steps run with no question between them, so the index meets all their
             // changes at once, including one to a block that an insert has only just begun to
             // show.
             command([&] { show(leaf, "TOP"); })();
             command([&] { setEnd(inBlock("LEAF"), 90, 0); })();
             command([&] { erase(other); })();
             command([&] { show(inBlock("MID"), "LEAF"); })();
         }},
        {"the inserts of OTHER gone and OTHER erased", command([&] {
             // The insert mid has shown OTHER since an earlier edit and the insert other is
             // already erased, so this removes the last insert of OTHER before the block. One undo
             // must bring back both, with the link between them.
             erase(mid);
             erase(block("OTHER"));
         })},
        {"undone", undo},
        {"OTHER changed after coming back", command([&] {
             OdDbObjectPointer<OdDbCircle> c(inBlock("OTHER"), OdDb::kForWrite);
             c->setRadius(9);
         })},
        {"LEAF defined again, from another base point", command([&] {
             {
                 // The inner scope closes the block before the lines below open it again to read
                 // its entities and to append to it.
                 OdDbObjectPointer<OdDbBlockTableRecord> b(block("LEAF"), OdDb::kForWrite);
                 b->setOrigin(OdGePoint3d(-3, -3, 0));
             }
             // inSpace returns its own list, so erasing does not disturb the loop.
             for (const OdDbObjectId& id : inSpace(block("LEAF"))) erase(id);
             appendTo("LEAF", newLine(0, 0, 7, 7));
         })},
        {"undone", undo},
        {"redone", redo},
    };
    for (const auto& [what, edit] : edits) {
        edit();
        expectAgrees(what);
        // Later edits build on this one, so the first disagreement ends the run and its message
        // names the edit that caused it.
        if (HasFatalFailure() || HasFailure()) break;
    }
    // The paper space insert keeps following LEAF.
    command([&] { setEnd(inBlock("LEAF"), 0, -70); })();
    // LEAF's base point is now (-3, -3) and the insert is at (5, 5), so the line's end (0, -70)
    // appears at (0 + 3 + 5, -70 + 3 + 5) = (8, -62), in the middle of this box.
    double a[3] = {7, -63, 0}, b[3] = {9, -61, 0};
    std::set<OdDbStub*> near;
    for (const OdDbObjectId& id : db()->entityIndex().nearBox(OdDbEntityIndex::kPaper, a[0], a[1], b[0], b[1]))
        near.insert(id.stub());
    EXPECT_EQ(near.count(paperLeaf.stub()), 1u);
}


// The box the index keeps of an insert, taken from its block's kept box when the insert only
// moves and enlarges it, is the box drawing the insert gives: moved, enlarged, shrunk, turned,
// mirrored and stretched inserts, with attributes, before and after their blocks change.
TEST_F(BlockIndexTest, InsertBoxesEqualTheDrawnOnesAsBlocksChange)
{
    double c0[3] = {3, 4, 0}, t0[3] = {-2, 6, 0};
    ASSERT_TRUE(makeBlock("LEAF", {lineList(0, 0, 1, 0)}));
    // FIG holds the line, the circle, the text and the insert of LEAF as entities 0 to 3, with the
    // hatch after them; the changes below pick the line and the circle by position.
    ASSERT_TRUE(makeBlock("FIG", {lineList(-5, -1, 8, 2), odutBuildList(RTDXF0, "CIRCLE", 10, c0, 40, 2.5, 0),
                                  odutBuildList(RTDXF0, "TEXT", 10, t0, 40, 1.5, 1, "Porta", 50, 0.4, 0),
                                  insertList("LEAF", 10, 10)}));
    {
        OdDbHatchPtr h = OdDbHatch::createObject();
        // The second edge is an arc: a bulge of 0.8 on a chord of 3 swells by 0.8 * 1.5 = 1.2, so
        // the hatch reaches x = 7.2, beyond its corners at 6.
        h->appendLoop(OdDbHatch::kPolyline, {{0, 0}, {6, 0}, {6, 3}, {0, 3}}, {0, 0.8, 0, 0});
        h->setPattern(OdDbHatch::kPreDefined, "ANSI31");
        h->setPatternScale(0.05);
        appendTo("FIG", h);
    }
    struct Placed {
        const char* what;
        double x, y, scale[3], rotation;
    };
    // Moving and enlarging carry a box over exactly: with scale 2.5 at (-40, 7.25) the point (11,
    // 10) goes to (-12.5, 32.25). A turned box does not give the box of the turned drawing, as its
    // empty corners would count too, so those cases need the entities themselves.
    const Placed placed[] = {
        {"moved", 100, 50, {1, 1, 1}, 0},
        {"enlarged", -40, 7.25, {2.5, 2.5, 2.5}, 0},
        {"shrunk far away", 1e6 + 0.3, -3e5, {0.01, 0.01, 0.01}, 0},
        {"turned", 30, -30, {1, 1, 1}, 0.5},
        {"turned a quarter", 60, -30, {1, 1, 1}, OdaPI / 2},
        {"mirrored", 90, -30, {-1, 1, 1}, 0},
        {"stretched", 120, -30, {2, 0.5, 1}, 0},
    };
    std::vector<std::pair<const char*, OdDbObjectId>> inserts;
    for (const Placed& p : placed) {
        OdDbObjectId id = insert("FIG", p.x, p.y);
        // Scale and rotation are set after the insert is in the drawing, so the index has to
        // notice the change of an insert as well as that of a block.
        OdDbObjectPointer<OdDbBlockReference> r(id, OdDb::kForWrite);
        r->setScaleFactors(OdGeVector3d(p.scale[0], p.scale[1], p.scale[2]));
        r->setRotation(p.rotation);
        inserts.emplace_back(p.what, id);
    }
    {
        double p[3] = {200, 20, 0};
        RbPtr ins = owned(odutBuildList(RTDXF0, "INSERT", 2, "FIG", 10, p, 66, 1, 0));
        // The attribute stands at x = 240, well beyond the block's own drawing, which ends near
        // 211, so a box taken from the block alone would be too small.
        double q[3] = {240, 21, 0};
        RbPtr att = owned(odutBuildList(RTDXF0, "ATTRIB", 10, q, 40, 1.0, 1, "Cucina", 2, "NOME", 70, 0, 0));
        RbPtr seq = owned(odutBuildList(RTDXF0, "SEQEND", 0));
        ASSERT_EQ(gcdbEntMake(ins.get()), RTNORM);
        ASSERT_EQ(gcdbEntMake(att.get()), RTNORM);
        ASSERT_EQ(gcdbEntMake(seq.get()), RTNORM);
        inserts.emplace_back("with an attribute", inSpace(db()->getModelSpaceId()).back());
    }
    auto expectDrawnBoxes = [&](const char* when) {
        db()->entityIndex().size(); // brings the kept block boxes up to date
        for (const auto& [what, id] : inserts) {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            OdGeExtents3d kept, drawn;
            ASSERT_TRUE(gch::detail::pickBox(e.object(), kept)) << when << " " << what;
            ASSERT_TRUE(gch::detail::drawnPickBox(e.object(), drawn)) << when << " " << what;
            // The tolerance grows with the coordinates, since rounding does too: for the insert
            // near (1e6, -3e5) it is about 2e-6, and close to the origin it never falls below
            // 1e-12.
            const double tol = 1e-12 * std::max(1.0, drawn.maxPoint().asVector().length() +
                                                         drawn.minPoint().asVector().length());
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(kept.minPoint()[i], drawn.minPoint()[i], tol) << when << " " << what << " " << i;
                EXPECT_NEAR(kept.maxPoint()[i], drawn.maxPoint()[i], tol) << when << " " << what << " " << i;
            }
        }
    };
    expectDrawnBoxes("drawn");
    // Entity 0 is the long line; its new end (40, -9) pushes the box out to the right and
    // downwards.
    setEnd(inBlock("FIG"), 40, -9);
    expectDrawnBoxes("a line of the block longer");
    // FIG itself is untouched here. Its insert of LEAF is at (10, 10), so the new end (-30, 25)
    // lands at (-20, 35) in FIG, and FIG's kept box must follow.
    setEnd(inBlock("LEAF"), -30, 25);
    expectDrawnBoxes("the block inside it changed");
    // Entity 1 is the circle, which spans 0.5 to 5.5 by 1.5 to 6.5, within what the rest of FIG
    // covers. The box must therefore survive the erasing unchanged.
    erase(inBlock("FIG", 1));
    expectDrawnBoxes("its circle erased");
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(block("FIG"), OdDb::kForWrite);
        // No entity changes, yet each insert shows FIG shifted by (-4, 2) times its own scale and
        // rotation: the enlarged one moves by (-10, 5).
        b->setOrigin(OdGePoint3d(4, -2, 0));
    }
    expectDrawnBoxes("its base point moved");
    expectAgrees("after the changes");
}

} // namespace
