// The unique codes of generic schedule objects: the per-drawing index answers as a scan of
// every coded object would, after each edit of a table (append, erase, undo, redo, a changed
// code, an object inside a block), and the objects found are highlighted.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "parobj/object_codes.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_place.h"
#include "parobj_fixture.h"
#include "tests/walls/wall_graph_helpers.h"

namespace {

// Makes coded objects and answers the same question in two ways: through the index under test and
// through a plain scan of the drawing, which serves as the reference.
class ObjectCodes : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        // Both have to exist before an object is made: xdata needs its application registered, and
        // an INSERT needs the block it refers to.
        gcdbRegApp(kAppAbGenericiObj);
        wallgraph_test::ensureBlock("EDFXVOCE");
    }
    void TearDown() override
    {
        // The watches are dropped before the base fixture tears down, so none of them outlives the
        // drawing it was set on.
        forgetAllEntityWatches();
        ParObjTest::TearDown();
    }
    // Builds the xdata chain with the code as the fifth 1000 string, the position at which scan()
    // reads it. The chain is not released here; the callers link it to the end of an entity list.
    static resbuf* codeXdata(const std::string& code)
    {
        return odutBuildList(-3, 1001, kAppAbGenericiObj, 1000, "VOCE", 1000, "TABELLA", 1000, "Tipo", 1000, "",
                             1000, code.c_str(), 1040, 1.0, RTNONE);
    }
    static OdDbObjectId object(const std::string& code, double x)
    {
        const double p[3] = {x, 0, 0};
        resbuf* l = odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXVOCE", 10, p, RTNONE);
        // The entity list has four buffers (type, layer, block, point), so the fourth rbnext is
        // its empty tail and receives the xdata. Adding a group above means adding a step here.
        l->rbnext->rbnext->rbnext->rbnext = codeXdata(code);
        ads_name e;
        EXPECT_TRUE(wallgraph_test::makeEntity(l, e));
        return idOf(e);
    }
    static OdDbObjectId idOf(const ads_name e)
    {
        OdDbObjectId id;
        gcdbGetObjectId(id, e);
        return id;
    }
    static void nameOf(const OdDbObjectId& id, ads_name e) { gcdbGetAdsName(e, id); }
    // gcdbEntGet without an application list returns no xdata, so the new chain can be appended at
    // the tail as the single -3 part; gcdbEntMod then replaces what the entity held for this
    // application. The OdRbList owns the joined list.
    static void setCode(const OdDbObjectId& id, const std::string& code)
    {
        ads_name e;
        nameOf(id, e);
        OdRbList l(gcdbEntGet(e));
        resbuf* t = l.get();
        while (t->rbnext) t = t->rbnext;
        t->rbnext = codeXdata(code);
        EXPECT_EQ(gcdbEntMod(l.get()), RTNORM);
    }
    // Every coded object the whole-drawing selection finds, read one by one.
    static std::vector<OdDbObjectId> scan(const std::string& code)
    {
        std::vector<OdDbObjectId> hits;
        OdRbList filter(odutBuildList(-3, 1001, kAppAbGenericiObj, RTNONE));
        ads_name ss;
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return hits;
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            OdRbList l(getEntityXdata(e, kAppAbGenericiObj));
            // The counter advances on 1000 groups alone, because the type test comes first in the
            // condition. The application name and the real therefore do not shift the count, and
            // the fifth string is the code.
            int texts = 0;
            for (const resbuf* r = l.get(); r; r = r->rbnext)
                if (r->restype == 1000 && ++texts == 5 && equalsNoCase(r->resval.rstring, code)) hits.push_back(idOf(e));
        });
        // Sorted by id so that the result can be compared directly; the index has to answer in the
        // same order.
        std::sort(hits.begin(), hits.end());
        return hits;
    }
    static OdDbDatabase* db() { return gcdbHostApplicationServices()->workingDatabase(); }
};

TEST_F(ObjectCodes, IndexAnswersAsAScanAfterEachEdit)
{
    OdDbObjectId a, b, c;
    OdDbUndoHistory& history = db()->undoHistory();
    // Brackets an edit as one command of the undo history, so that undo(1) takes back the whole of
    // it.
    auto command = [&](const std::function<void()>& edit) {
        history.beginCommand("EDIT");
        edit();
        history.endCommand();
    };
    // gcdbEntDel toggles the erased state, so calling this twice on one object brings it back,
    // which one of the steps uses.
    auto erase = [](const OdDbObjectId& id) {
        ads_name e;
        gcdbGetAdsName(e, id);
        gcdbEntDel(e);
    };
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    // The steps build on each other: each starts from the drawing the previous one left, and a, b
    // and c are filled by the early steps and used by the later ones. Moving or removing a step
    // changes what the following ones mean.
    const Step steps[] = {
        {"empty drawing", [] {}},
        {"first object", [&] { command([&] { a = object("P-1", 0); }); }},
        {"same code in other case", [&] { command([&] { b = object("p-1", 100); }); }},
        {"other code", [&] { command([&] { c = object("Q", 200); }); }},
        {"object inside a block",
         [&] {
             // Whatever is made between BLOCK and ENDBLK goes into the block definition INTERNO,
             // not into the drawing itself. This object also carries P-1, so counting it would
             // give two hits in the final check instead of one.
             const double o[3] = {0, 0, 0};
             resbuf* blk = odutBuildList(RTDXF0, "BLOCK", 2, "INTERNO", 70, 0, 10, o, RTNONE);
             gcdbEntMake(blk);
             odutRelRb(blk);
             resbuf* l = odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXVOCE", 10, o, RTNONE);
             l->rbnext->rbnext->rbnext->rbnext = codeXdata("P-1");
             gcdbEntMake(l);
             odutRelRb(l);
             resbuf* end = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
             gcdbEntMake(end);
             odutRelRb(end);
         }},
        {"erase", [&] { command([&] { erase(b); }); }},
        {"undo the erase", [&] { history.undo(1); }},
        {"redo the erase", [&] { history.redo(); }},
        {"undo again", [&] { history.undo(1); }},
        {"code changed", [&] { command([&] { setCode(c, "p-1"); }); }},
        {"code change undone", [&] { history.undo(1); }},
        {"append undone", [&] { command([&] { object("Z", 300); }); history.undo(1); }},
        {"erased and brought back", [&] { erase(a); erase(a); }},
        {"code emptied", [&] { setCode(a, ""); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.edit();
        // The questions start with the empty drawing, so later answers must follow the edits made
        // since the last one. The codes cover both cases of P-1, the Z whose append is undone, and
        // the empty code that a ends with.
        for (const std::string code : {"P-1", "p-1", "Q", "Z", ""}) {
            SCOPED_TRACE(code);
            EXPECT_EQ(objectsWithCode(code), scan(code));
        }
    }
    EXPECT_EQ(scan("P-1").size(), 1u); // b alone: a lost its code
}

// Highlighting is an effect of existsObjectWithCode, so the question for "VANO-12" has to come
// before the two highlight checks. It finds "Vano-12" despite the different case and leaves the
// other object alone.
TEST_F(ObjectCodes, FoundObjectsAreHighlighted)
{
    const OdDbObjectId a = object("Vano-12", 0), b = object("ALTRO", 50);
    EXPECT_FALSE(existsObjectWithCode("nessuno"));
    EXPECT_TRUE(existsObjectWithCode("VANO-12"));
    ads_name ea, eb;
    nameOf(a, ea);
    nameOf(b, eb);
    EXPECT_TRUE(isEntityHighlighted(ea));
    EXPECT_FALSE(isEntityHighlighted(eb));
    // Accented letters fold together.
    setCode(b, "Unità-è");
    EXPECT_TRUE(existsObjectWithCode("UNITÀ-È"));
    EXPECT_TRUE(isEntityHighlighted(eb));
}

// Dropping the watches stands for closing the drawing. The second K is added while nothing is
// watching, so an index kept from before would still answer with one object instead of two.
TEST_F(ObjectCodes, AClosedDrawingsIndexIsBuiltAgain)
{
    object("K", 0);
    EXPECT_EQ(objectsWithCode("K").size(), 1u);
    forgetAllEntityWatches(db());
    object("K", 10);
    EXPECT_EQ(objectsWithCode("K"), scan("K"));
    EXPECT_EQ(objectsWithCode("K").size(), 2u);
}

} // namespace
