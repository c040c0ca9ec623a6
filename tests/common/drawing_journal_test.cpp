// The drawing journal takes back what an edit did, last first: appends, erasures, unerasures
// and modified entities; by its scope it also takes back the layers made on the way.
#include <gtest/gtest.h>

#include "common/drawing_journal.h"
#include "common_host_fixture.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

namespace {

class DrawingJournalTest : public CommonHostTest {
protected:
    static OdDbObjectId line(double y, const char* layer = "0")
    {
        const double a[3] = {0, y, 0}, b[3] = {10, y, 0};
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, 0));
        ads_name n;
        if (gcdbEntMake(l.get()) != RTNORM || gcdbEntLast(n) != RTNORM) return OdDbObjectId();
        return gchNameToId(n);
    }
    static ads_name& nameOf(const OdDbObjectId& id, ads_name& n)
    {
        gchIdToName(id, n);
        return n;
    }
    static double endY(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbLine> l(id, OdDb::kForRead);
        return l->endPoint().y;
    }
};

TEST_F(DrawingJournalTest, RollbackTakesBackEveryChangeLastFirst)
{
    const OdDbObjectId kept = line(0), gone = line(1), back = line(2);
    ads_name n;
    gcdbEntDel(nameOf(back, n));
    for (const auto scope : {DrawingJournal::Scope::kEntities, DrawingJournal::Scope::kEveryObject}) {
        SCOPED_TRACE(scope == DrawingJournal::Scope::kEntities ? "entities" : "every object");
        DrawingJournal journal(db(), scope);
        const char* layerName = scope == DrawingJournal::Scope::kEntities ? "NUOVO_E" : "NUOVO_O";
        const OdDbObjectId made = line(3, layerName);
        ASSERT_EQ(gcdbEntDel(nameOf(gone, n)), RTNORM);
        ASSERT_EQ(gcdbEntDel(nameOf(back, n)), RTNORM); // unerased
        ASSERT_TRUE(journal.noteModified(nameOf(kept, n)));
        OdRbList l(gcdbEntGet(n));
        for (resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 11) r->resval.rpoint[1] = 50;
        ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
        // The same entity appended, then erased within the edit.
        const OdDbObjectId brief = line(4);
        gcdbEntDel(nameOf(brief, n));
        EXPECT_EQ(journal.entries().front().kind, DrawingJournal::kAppended);

        journal.rollback();
        EXPECT_TRUE(journal.entries().empty());
        EXPECT_TRUE(made.isErased());
        EXPECT_TRUE(brief.isErased());
        EXPECT_FALSE(gone.isErased());
        EXPECT_TRUE(back.isErased());
        EXPECT_DOUBLE_EQ(endY(kept), 0);
        // The layer made for the new line goes only with every object noted.
        const OdDbObjectId layer = db()->getLayerId(layerName);
        EXPECT_EQ(layer.isNull() || layer.isErased(), scope == DrawingJournal::Scope::kEveryObject);
        // Nothing is noted after a rollback.
        line(5);
        EXPECT_TRUE(journal.entries().empty());
    }
}

TEST_F(DrawingJournalTest, StoppedJournalKeepsItsEntriesAndNotesNoMore)
{
    DrawingJournal journal; // the working drawing
    const OdDbObjectId a = line(0);
    journal.stop();
    line(1);
    ASSERT_EQ(journal.entries().size(), 1u);
    EXPECT_EQ(journal.entries()[0].id, a);
    const ads_name none = {0, 0};
    EXPECT_FALSE(journal.noteModified(none));
    EXPECT_EQ(journal.entries().size(), 1u);
}

// A drawing closed while its journal lives leaves nothing to take back: its ids die with it.
TEST(DrawingJournalClosed, ADrawingClosedLeavesNothingToTakeBack)
{
    OdDbDatabasePtr other = OdDbDatabase::createObject();
    DrawingJournal journal(other.get(), DrawingJournal::Scope::kEveryObject);
    OdDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(odOpenObject(ms, other->getModelSpaceId(), OdDb::kForWrite), eOk);
    OdDbLinePtr l = OdDbLine::createObject();
    OdDbObjectId id;
    ASSERT_EQ(ms->appendOdDbEntity(id, l), eOk);
    l->close();
    ms->close();
    EXPECT_FALSE(journal.entries().empty());
    other = nullptr;
    EXPECT_TRUE(journal.entries().empty());
    journal.rollback();
}

} // namespace
