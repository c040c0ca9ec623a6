// The storey commands through the host's prompts.
#include <gtest/gtest.h>

#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/sysvars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_cmds.h"
#include "projectdata/storeys.h"
#include "tests/projectdata/storey_fixture.h"

// Declared at global scope because the commands are defined elsewhere; inside the unnamed
// namespace these would be different functions.
void cmdPCORRENTE();
void cmdDISPIANO();
void cmdSELPIANO();
void cmdQZ();
void cmdCZ();

namespace {

class StoreyCommands : public StoreyDrawing {
protected:
    void SetUp() override
    {
        // Must come first, since it provides the drawing that receives the storeys.
        StoreyDrawing::SetUp();
        AAR_PIANI t;
        // 12.5, 12.55 and 125 look alike as layer suffixes, so a prefix or loose match would take
        // the wrong storey.
        for (double l : {0.0, 12.5, 12.55, 125.0}) t.push_back(AA_PIANO{l, 300, 1, 0, {}});
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        // Closed here so that the commands and storeyOn can open the object themselves.
        p->close();
    }
    // The line runs from x 0 to 10 at the given y, so a pick at "5,y" hits its middle. It is
    // closed before returning, and the id serves to reopen it.
    OdDbObjectId addLine(const std::string& layer, double y, double z0 = 0, double z1 = 0)
    {
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, y, z0));
        line->setEndPoint(OdGePoint3d(10, y, z1));
        line->setLayer(db->getOrCreateLayer(layer));
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        OdDbObjectId id = ms->appendOdDbEntity(line.get());
        line->close();
        return id;
    }
    OdGePoint3d start(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbLine> l(id, OdDb::kForRead);
        return l->startPoint();
    }
    OdGePoint3d end(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbLine> l(id, OdDb::kForRead);
        return l->endPoint();
    }
    bool storeyOn(double level)
    {
        EDFX_PIANI* p = openPianiObject(true);
        // The level must be one of the four from SetUp, because the search result is used
        // directly.
        bool on = findStoreyAtLevel(p->storeys(), level)->on;
        p->close();
        return on;
    }
    void feed(std::initializer_list<std::string> lines) { session->feed(lines); }
};

TEST_F(StoreyCommands, WholeStoreySelectionTakesOnlyItsOwnLevel)
{
    OdDbObjectId own = addLine("EDFX2DMURI$12.5", 0);
    OdDbObjectId own3d = addLine("edfx3dmuri$12.50", 5);
    addLine("EDFX2DMURI$12.55", 10);
    addLine("EDFX2DMURI$125", 20);
    addLine("EDFX2DMURI$12-5", 30); // '.' would match '-' in a wildcard
    addLine("0", 40);
    std::vector<OdDbObjectId> ids = entitiesOfStorey(12.5);
    // The layer's prefix matches in any case and its level by value, so "$12.50" belongs to storey
    // 12.5.
    EXPECT_EQ(ids, (std::vector<OdDbObjectId>{own, own3d}));
}

TEST_F(StoreyCommands, SelpianoMovesOnlyThePickedStorey)
{
    OdDbObjectId own = addLine("EDFX2DMURI$12.5", 0);
    OdDbObjectId other = addLine("EDFX2DMURI$12.55", 10);
    // Answers are queued before the command runs: the pick point first, then the keyword.
    feed({"5,0", "Sposta"});
    cmdSELPIANO();
    // MOVE waits for the user's base point and displacement.
    gcedCommand(RTSTR, "0,0", RTSTR, "0,100", RTNONE);
    EXPECT_DOUBLE_EQ(start(own).y, 100);
    EXPECT_DOUBLE_EQ(start(other).y, 10);
    EXPECT_EQ(gchOpenSelectionSetCount(), 0);
}

TEST_F(StoreyCommands, PcorrenteMakesThePickedStoreyCurrent)
{
    addLine("EDFX2DMURI$125", 0);
    addLine("0", 20);
    feed({"5,0"});
    cmdPCORRENTE();
    double level = 0;
    ASSERT_TRUE(getSetupReal(kSetupSQPAV, level));
    EXPECT_EQ(level, 125);
    // The line at y 20 is on layer "0", which names no storey, so the current level must remain
    // 125.
    feed({"5,20"});
    cmdPCORRENTE();
    EXPECT_NE(out().find("L'oggetto selezionato non individua un piano"), std::string::npos);
    ASSERT_TRUE(getSetupReal(kSetupSQPAV, level));
    EXPECT_EQ(level, 125);
}

TEST_F(StoreyCommands, DispianoWarnsForTheCurrentStoreyAndStillSwitchesItOff)
{
    addLine("EDFX2DMURI$0", 0);
    addLine("EDFX2DMURI$12.5", 10);
    feed({"5,0"});
    cmdDISPIANO();
    EXPECT_NE(out().find("Attenzione, verrà disattivato il piano corrente"), std::string::npos);
    EXPECT_FALSE(storeyOn(0));
    EXPECT_TRUE(storeyOn(12.5));
    // Switching a storey off changes two places, the storey record and its layers, so both are
    // checked.
    OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId("EDFX2DMURI$0"), OdDb::kForRead);
    EXPECT_TRUE(r->isFrozen());
}

TEST_F(StoreyCommands, SchemeOffRefusesTheStoreyCommands)
{
    // A nonzero value turns the multi-storey scheme off. No input is queued, as the refusal comes
    // before any prompt.
    ASSERT_TRUE(setSetupShort(kSetupEDFXLAYERQP, 1));
    cmdPCORRENTE();
    EXPECT_NE(out().find("Non è possibile usare questo comando con il sistema multipiano disattivato"),
              std::string::npos);
}

TEST_F(StoreyCommands, QzSetsLineEndsAndCzTranslates)
{
    OdDbObjectId line = addLine("0", 0, 0, 50);
    // The value comes first, then a pick, then an empty line to end the selection. QZ sets both
    // ends to 100 whatever they were; CZ adds its value, so 100 - 30 gives 70.
    feed({"100", "5,0", ""});
    cmdQZ();
    EXPECT_DOUBLE_EQ(start(line).z, 100);
    EXPECT_DOUBLE_EQ(end(line).z, 100);
    feed({"-30", "5,0", ""});
    cmdCZ();
    EXPECT_DOUBLE_EQ(start(line).z, 70);
    feed({"0"}); // zero is refused, then the input ends: nothing moves
    cmdCZ();
    EXPECT_DOUBLE_EQ(start(line).z, 70);
}

} // namespace
