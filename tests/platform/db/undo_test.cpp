// The database's undo history: steps of commands undone and redone with the notifications of
// ordinary changes; groups, marks and the control modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

namespace {

struct DbLog : OdDbDatabaseReactor {
    std::vector<std::string> events;
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override { add("modified", o); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool e) override
    {
        add(e ? "erased" : "unerased", o);
    }
    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override { add("appended", o); }
    void headerSysVarChanged(const OdDbDatabase*, const std::string& n) override { events.push_back("header " + n); }
    void add(const char* what, const OdDbObject* o) { events.push_back(std::string(what) + " " + o->objectHandle().ascii()); }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

struct ObjLog : OdDbObjectReactor {
    int nModified = 0, nErased = 0, nUnerased = 0;
    void modified(const OdDbObject*) override { ++nModified; }
    void erased(const OdDbObject*, bool e) override { ++(e ? nErased : nUnerased); }
    void reset() { nModified = nErased = nUnerased = 0; }
};

struct Undo : ::testing::Test {
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbUndoHistory& h = db->undoHistory();
    DbLog log;
    ObjLog objLog;
    void TearDown() override { db->removeReactor(&log); }

    OdDbObjectId addLine(double y)
    {
        OdDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite), eOk);
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(0, y, 0));
        l->setEndPoint(OdGePoint3d(10, y, 0));
        OdDbObjectId id;
        EXPECT_EQ(ms->appendOdDbEntity(id, l), eOk);
        l->close();
        ms->close();
        return id;
    }
    OdDbObjectId lineCommand(const char* name, double y)
    {
        h.beginCommand(name);
        OdDbObjectId id = addLine(y);
        h.endCommand();
        return id;
    }
    double endX(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbLine> l(id, OdDb::kForRead, true);
        return l->endPoint().x;
    }
    std::string xdataText(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbObject> o(id, OdDb::kForRead, true);
        resbuf* xd = o->xData("PROVA");
        std::string t = xd && xd->rbnext ? xd->rbnext->resval.rstring : "";
        odutRelRb(xd);
        return t;
    }
    size_t liveInModel()
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        return ms->entityIds().size();
    }
};

TEST_F(Undo, ACommandsChangesComeBackAndGoAgainWithTheirNotifications)
{
    const double textSize = db->getTEXTSIZE();
    OdDbObjectId line = lineCommand("LINE", 0);
    // One command: the line lengthened, given xdata of a new application, a layer, a new
    // dictionary entry, a header variable changed and one made.
    h.beginCommand("EDIT");
    db->registerApp("PROVA");
    {
        OdDbObjectPointer<OdDbLine> l(line, OdDb::kForWrite);
        l->setEndPoint(OdGePoint3d(20, 0, 0));
        resbuf* xd = odutBuildList(1001, "PROVA", 1000, "dato", RTNONE);
        EXPECT_EQ(l->setXData(xd), eOk);
        odutRelRb(xd);
    }
    db->getOrCreateLayer("NUOVO");
    {
        OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        OdDbDictionaryPtr d = OdDbDictionary::createObject();
        nod->setAt("PROVA_DICT", d);
        d->close();
    }
    db->setHeaderDouble("TEXTSIZE", 7.5);
    db->setHeaderInt("PROVAVAR", 3);
    h.endCommand();
    EXPECT_EQ(h.undoStepCount(), 2u);

    db->addReactor(&log);
    line.rawObject()->addReactor(&objLog);
    std::vector<std::string> names;
    EXPECT_EQ(h.undo(1, &names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"EDIT"});
    EXPECT_EQ(endX(line), 10);
    EXPECT_EQ(xdataText(line), "");
    EXPECT_TRUE(db->getLayerId("NUOVO").isNull());
    EXPECT_TRUE(db->getRegAppId("PROVA").isNull());
    {
        OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForRead);
        EXPECT_FALSE(nod->has("PROVA_DICT"));
    }
    EXPECT_EQ(db->getTEXTSIZE(), textSize);
    EXPECT_EQ(db->headerVar("PROVAVAR"), nullptr);
    EXPECT_TRUE(log.has("modified " + line.handle().ascii()));
    EXPECT_TRUE(log.has("header TEXTSIZE"));
    EXPECT_GE(objLog.nModified, 1);

    log.events.clear();
    objLog.reset();
    names.clear();
    ASSERT_TRUE(h.redo(&names));
    EXPECT_EQ(names, std::vector<std::string>{"EDIT"});
    EXPECT_EQ(endX(line), 20);
    EXPECT_EQ(xdataText(line), "dato");
    EXPECT_FALSE(db->getLayerId("NUOVO").isNull());
    EXPECT_EQ(db->getTEXTSIZE(), 7.5);
    EXPECT_EQ(db->getHeaderInt("PROVAVAR"), 3);
    EXPECT_TRUE(log.has("unerased " + db->getLayerId("NUOVO").handle().ascii()));
    EXPECT_GE(objLog.nModified, 1);
    EXPECT_FALSE(h.canRedo());

    // Past the start: both steps go, the appended line is erased (and told so).
    objLog.reset();
    EXPECT_EQ(h.undo(5), 2);
    EXPECT_TRUE(line.isErased());
    EXPECT_EQ(objLog.nErased, 1);
    EXPECT_TRUE(log.has("erased " + line.handle().ascii()));
    EXPECT_EQ(liveInModel(), 0u);
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.undo(1), 0);
    // One REDO brings back all that one UNDO took.
    ASSERT_TRUE(h.redo());
    EXPECT_FALSE(line.isErased());
    EXPECT_EQ(endX(line), 20);
    EXPECT_EQ(liveInModel(), 1u);
    EXPECT_EQ(objLog.nUnerased, 1);
    EXPECT_EQ(h.undoStepCount(), 2u);
    line.rawObject()->removeReactor(&objLog);
}

TEST_F(Undo, AnEraseIsUndoneAndANewStepForgetsTheRedo)
{
    OdDbObjectId line = lineCommand("LINE", 0);
    h.beginCommand("ERASE");
    {
        OdDbObjectPointer<OdDbObject> o(line, OdDb::kForWrite);
        EXPECT_EQ(o->erase(), eOk);
    }
    h.endCommand();
    db->addReactor(&log);
    EXPECT_EQ(h.undo(1), 1);
    EXPECT_FALSE(line.isErased());
    EXPECT_TRUE(log.has("unerased " + line.handle().ascii()));
    EXPECT_TRUE(h.canRedo());
    lineCommand("LINE", 5);
    EXPECT_FALSE(h.canRedo());
    // Changes outside a command are not steps.
    addLine(9);
    EXPECT_EQ(h.undoStepCount(), 2u);
}

TEST_F(Undo, GroupsAreOneStepMarksStopBackAndControlLimitsTheHistory)
{
    OdDbObjectId first = lineCommand("LINE", 0);
    h.beginGroup();
    OdDbObjectId a = lineCommand("A", 1);
    h.beginGroup(); // nested: still the same step
    OdDbObjectId b = lineCommand("B", 2);
    EXPECT_TRUE(h.endGroup());
    h.endGroup();
    EXPECT_FALSE(h.endGroup());
    EXPECT_EQ(h.undoStepCount(), 2u);
    std::vector<std::string> names;
    EXPECT_EQ(h.undo(1, &names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"GROUP"});
    EXPECT_TRUE(a.isErased() && b.isErased());
    EXPECT_FALSE(first.isErased());
    ASSERT_TRUE(h.redo());

    h.mark();
    EXPECT_EQ(h.markCount(), 1);
    OdDbObjectId c = lineCommand("C", 3), d = lineCommand("D", 4);
    names.clear();
    EXPECT_TRUE(h.undoBack(&names));
    EXPECT_EQ(names, (std::vector<std::string>{"D", "C"}));
    EXPECT_TRUE(c.isErased() && d.isErased());
    EXPECT_FALSE(a.isErased());
    EXPECT_EQ(h.markCount(), 0);
    // No mark left: back to the start.
    EXPECT_FALSE(h.undoBack());
    EXPECT_TRUE(first.isErased());
    EXPECT_EQ(liveInModel(), 0u);

    h.setControl(OdDbUndoHistory::kControlOne);
    OdDbObjectId e = lineCommand("E", 5), f = lineCommand("F", 6);
    EXPECT_EQ(h.undoStepCount(), 1u);
    EXPECT_EQ(h.undo(2), 1);
    EXPECT_TRUE(f.isErased());
    EXPECT_FALSE(e.isErased());

    h.setControl(OdDbUndoHistory::kControlNone);
    EXPECT_FALSE(h.canRedo());
    lineCommand("G", 7);
    EXPECT_EQ(h.undoStepCount(), 0u);
    EXPECT_EQ(h.undo(1), 0);
    h.setControl(OdDbUndoHistory::kControlAll);
    OdDbObjectId g = lineCommand("H", 8);
    EXPECT_EQ(h.undo(1), 1);
    EXPECT_TRUE(g.isErased());
}

TEST_F(Undo, AnUndoInsideACommandStartsFromThePresentState)
{
    h.beginCommand("OUTER");
    OdDbObjectId a = addLine(0);
    EXPECT_EQ(h.undo(1), 1); // what the command did so far
    EXPECT_TRUE(a.isErased());
    OdDbObjectId b = addLine(1);
    h.endCommand();
    EXPECT_EQ(h.undo(1), 1);
    EXPECT_TRUE(b.isErased());
}

// A command that changes nothing is a step of its own: U takes it and nothing else, REDO gives
// it back, and the next U takes the command before. Changes under a lock outside any command are
// a step only when there are some; a command that undid what it did so far counts once.
TEST_F(Undo, ACommandThatChangesNothingIsOneStep)
{
    OdDbObjectId line = lineCommand("LINE", 0);
    h.beginCommand("ZOOM");
    h.endCommand();
    h.beginCommand("LOCK", false); // a modeless dialog's button that changed nothing
    h.endCommand();
    EXPECT_EQ(h.undoStepCount(), 2u);
    std::vector<std::string> names;
    EXPECT_EQ(h.undo(1, &names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"ZOOM"});
    EXPECT_FALSE(line.isErased());
    names.clear();
    ASSERT_TRUE(h.redo(&names));
    EXPECT_EQ(names, std::vector<std::string>{"ZOOM"});
    EXPECT_EQ(h.undoStepCount(), 2u);
    EXPECT_EQ(h.undo(2), 2);
    EXPECT_TRUE(line.isErased());

    // An empty command inside a group adds to the group's one step.
    h.beginGroup();
    h.beginCommand("ERASE");
    h.endCommand();
    h.endGroup();
    EXPECT_EQ(h.undoStepCount(), 1u);

    // What a command did before it undid it was its step; it ends with no second one.
    h.beginCommand("OUTER");
    addLine(1);
    EXPECT_EQ(h.undo(1), 1);
    h.endCommand();
    EXPECT_EQ(h.undoStepCount(), 1u);
}

} // namespace

namespace {
// A renamed layer undone and redone is found by the name it has at each step, as a reader asks
// (the table's index and its recent names follow the restored record).
TEST_F(Undo, ARenameUndoneAndRedoneIsFoundByItsNameAtEachStep)
{
    const OdDbObjectId muri = db->getOrCreateLayer("Muri");
    EXPECT_EQ(db->getLayerId("Muri"), muri);
    h.beginCommand("RENAME");
    {
        OdDbObjectPointer<OdDbLayerTableRecord> r(muri, OdDb::kForWrite);
        ASSERT_EQ(r->setName("Pareti"), eOk);
    }
    h.endCommand();
    EXPECT_EQ(db->getLayerId("Pareti"), muri);
    ASSERT_EQ(h.undo(1), 1);
    EXPECT_EQ(db->getLayerId("Muri"), muri);
    EXPECT_EQ(db->getLayerId("MURI"), muri);
    EXPECT_TRUE(db->getLayerId("Pareti").isNull());
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(db->getLayerId("Pareti"), muri);
    EXPECT_TRUE(db->getLayerId("Muri").isNull());
}
} // namespace
