// The working database through the host application services; the view and the viewport
// table's "*Active" record; the current floating viewport of a layout.
#include "db/OdDbEntities.h"
#include "db_fixture.h"

namespace {

class ViewTest : public DbHostTest {};

TEST_F(ViewTest, ApplicationServicesGiveTheWorkingDatabase)
{
    GcDbHostApplicationServices* s = gcdbHostApplicationServices();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->workingDatabase(), gchDocumentDatabase(gcDocManager->curDocument()));
    OdDbDatabasePtr other = OdDbDatabase::createObject(true);
    // Overrides the document's own database until null is set. That has to happen before other
    // goes out of scope, as its smart pointer may release the database.
    s->setWorkingDatabase(other.get());
    EXPECT_EQ(gchWorkingDatabase(), other.get());
    s->setWorkingDatabase(nullptr);
    EXPECT_EQ(s->workingDatabase(), gchDocumentDatabase(gcDocManager->curDocument()));
}

TEST_F(ViewTest, TheViewGoesThroughTheActiveRecordAndBack)
{
    ASSERT_EQ(gcedCommand(RTSTR, "_VPOINT", RTSTR, "1,-1,1", RTNONE), RTNORM);
    // Copies the current view into the table. Without this step the record would not yet have the
    // direction set by the command.
    ASSERT_EQ(gcedVports2VportTableRecords(), RTNORM);
    OdDbObjectId active = db()->getSymbolTableRecordId(db()->getViewportTableId(), "*Active");
    {
        // The record stays open for writing until this block ends. It must be closed before the
        // table is read back into the view.
        OdDbObjectPointer<OdDbViewportTableRecord> rec(active, OdDb::kForWrite);
        ASSERT_TRUE(rec.object());
        EXPECT_TRUE(rec->m_viewDir.isEqualTo(OdGeVector3d(1, -1, 1)));
        // A perspective camera as the module sets one up.
        rec->m_viewDir = OdGeVector3d(0, -10, 2);
        rec->m_target = OdGePoint3d(5, 5, 1);
        rec->m_lens = 35;
        rec->m_height = 40;
        rec->m_viewMode = 1;
    }
    ASSERT_EQ(gcedVportTableRecords2Vports(), RTNORM);
    double d[3], t[3];
    // The system variables show the view itself and not the record, so they prove that the values
    // arrived.
    gch::sysVarPoint("VIEWDIR", d);
    gch::sysVarPoint("TARGET", t);
    EXPECT_DOUBLE_EQ(d[1], -10);
    EXPECT_DOUBLE_EQ(d[2], 2);
    EXPECT_DOUBLE_EQ(t[0], 5);
    EXPECT_DOUBLE_EQ(gch::sysVarReal("LENSLENGTH"), 35);
    EXPECT_DOUBLE_EQ(gch::sysVarReal("VIEWSIZE"), 40);
    EXPECT_EQ(gch::sysVarInt("VIEWMODE"), 1);
    // A record without a direction is refused and the view stays.
    {
        OdDbObjectPointer<OdDbViewportTableRecord> rec(active, OdDb::kForWrite);
        // A zero vector gives no direction to look along. The record keeps it, but the view must
        // go on with its y of -10.
        rec->m_viewDir = OdGeVector3d(0, 0, 0);
    }
    EXPECT_EQ(gcedVportTableRecords2Vports(), RTERROR);
    gch::sysVarPoint("VIEWDIR", d);
    EXPECT_DOUBLE_EQ(d[1], -10);
}

TEST_F(ViewTest, CurrentFloatingViewportOfALayout)
{
    OdDbObjectId vpId;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ps(db()->getPaperSpaceId(), OdDb::kForWrite);
        ASSERT_TRUE(ps.object());
        OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
        // The viewport is numbered and appended while paper space is open for writing; appending
        // also fills in vpId, which the checks below compare with.
        vp->setNumber(2);
        ASSERT_EQ(ps->appendOdDbEntity(vpId, vp.get()), eOk);
        vp->close();
    }
    EXPECT_TRUE(gcedGetCurViewportObjectId().isNull()); // model space
    // Leaving model space takes two steps: TILEMODE 0 shows the layout, and _MSPACE then enters
    // its floating viewport. Only after the second is there a viewport id to return.
    gch::setSysVarInt("TILEMODE", 0);
    ASSERT_EQ(gcedCommand(RTSTR, "_MSPACE", RTNONE), RTNORM);
    EXPECT_EQ(gcedGetCurViewportObjectId(), vpId);
    ASSERT_EQ(gcedCommand(RTSTR, "_PSPACE", RTNONE), RTNORM);
    EXPECT_TRUE(gcedGetCurViewportObjectId().isNull()); // paper space itself
    gch::setSysVarInt("TILEMODE", 1);
}

TEST_F(ViewTest, NamedViewsAreSavedAndRestoredAndTheReactorsSeeTheCommand)
{
    // Records the name passed at the end of a command, to show the form in which reactors receive
    // it.
    struct Names : OdEditorReactor {
        std::vector<std::string> seen;
        void commandEnded(const char* n) override { seen.push_back(n); }
    } names;
    odedEditor()->addReactor(&names);
    ASSERT_EQ(gcedCommand(RTSTR, "_VPOINT", RTSTR, "1,-1,1", RTNONE), RTNORM);
    ASSERT_EQ(gcedCommand(RTSTR, "_-VIEW", RTSTR, "_S", RTSTR, "ASSONOMETRIA", RTNONE), RTNORM);
    // Turns the view away from the saved one; otherwise the restore below would pass without doing
    // anything.
    ASSERT_EQ(gcedCommand(RTSTR, "_PLAN", RTSTR, "", RTNONE), RTNORM);
    // The name was saved in capitals and is found in lower case.
    ASSERT_EQ(gcedCommand(RTSTR, "_-VIEW", RTSTR, "_R", RTSTR, "assonometria", RTNONE), RTNORM);
    odedEditor()->removeReactor(&names);
    double d[3];
    gch::sysVarPoint("VIEWDIR", d);
    EXPECT_DOUBLE_EQ(d[0], 1);
    EXPECT_DOUBLE_EQ(d[1], -1);
    // The underscore is stripped before reactors are told, while the hyphen stays as part of the
    // name. The failing commands below come after the reactor's removal and are not in the list.
    EXPECT_EQ(names.seen, (std::vector<std::string>{"VPOINT", "-VIEW", "PLAN", "-VIEW"}));
    EXPECT_EQ(gcedCommand(RTSTR, "_-VIEW", RTSTR, "_R", RTSTR, "NESSUNA", RTNONE), RTERROR);
    // The same restore that worked above must fail after this deletion.
    ASSERT_EQ(gcedCommand(RTSTR, "_-VIEW", RTSTR, "_D", RTSTR, "ASSONOMETRIA", RTNONE), RTNORM);
    EXPECT_EQ(gcedCommand(RTSTR, "_-VIEW", RTSTR, "_R", RTSTR, "ASSONOMETRIA", RTNONE), RTERROR);
}

} // namespace
