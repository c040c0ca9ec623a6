// TRASLAP: whole storeys and selections moved or copied to another floor level.
#include <gtest/gtest.h>

#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_stairs.h"
#include "projectdata/storeys.h"
#include "host/gcdb.h"
#include "projectdata/traslap.h"
#include "tests/projectdata/storey_fixture.h"

void cmdTRASLAP();
void cmdPSUPIANO();

namespace {

// Fixture for TRASLAP and PSUPIANO: a test draws lines on storey layers, queues the answers with
// feed in the order the prompts will ask for them, runs the command and then reads layers, Z and
// the storey table back from the drawing. Each test starts with storeys at 0 and 300.
class Traslap : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        setStoreys({0.0, 300.0});
    }
    void setStoreys(std::initializer_list<double> levels)
    {
        AAR_PIANI t;
        // Each storey gets height 300 and is on, whatever the distance to the next level; these
        // tests depend on the levels alone.
        for (double l : levels) t.push_back(AA_PIANO{l, 300, 1, 0, {}});
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        // The table is written and closed here so that the command can open the same object
        // itself.
        p->close();
    }
    // The layer and the Z are independent: most tests leave the line at Z 0 although its layer
    // names a higher storey. Lines run from x 0 to 10, so a pick at "5,y" hits the middle of the
    // line drawn at that y.
    OdDbObjectId addLine(const std::string& layer, double y, double z = 0)
    {
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, y, z));
        line->setEndPoint(OdGePoint3d(10, y, z));
        line->setLayer(db->getOrCreateLayer(layer));
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        OdDbObjectId id = ms->appendOdDbEntity(line.get());
        // The line stays open after being appended; closing it lets the command and the helpers
        // open it again by its id.
        line->close();
        return id;
    }
    std::string layerOf(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        OdDbObjectPointer<OdDbLayerTableRecord> l(e->layerId(), OdDb::kForRead);
        return l->getName();
    }
    double z(const OdDbObjectId& id)
    {
        OdDbObjectPointer<OdDbLine> l(id, OdDb::kForRead);
        return l->startPoint().z;
    }
    std::vector<double> levels()
    {
        std::vector<double> out;
        EDFX_PIANI* p = openPianiObject(true);
        for (const AA_PIANO& s : p->storeys()) out.push_back(s.level);
        p->close();
        return out;
    }
    // Lines of model space on a layer.
    int countOn(const std::string& layer)
    {
        int n = 0;
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        // Erased ids are skipped before layerOf opens the entity, so a deleted original is not
        // counted.
        for (const OdDbObjectId& id : ms->entityIds())
            if (!id.isErased() && layerOf(id) == layer) ++n;
        return n;
    }
    double currentLevel()
    {
        double l = 0;
        getSetupReal(kSetupSQPAV, l);
        return l;
    }
    void feed(std::initializer_list<std::string> lines) { session->feed(lines); }
};

TEST_F(Traslap, WholeStoreyMoveTakesItsObjectsUpAndDeletesTheStorey)
{
    OdDbObjectId wall = addLine("EDFX2DMURI$300", 0, 300);
    // The empty answer ends the object selection at once, which means a whole storey. Only storey
    // 300 holds an object, so no chooser appears; 600 is the destination and "Si" deletes the
    // source.
    feed({"", "600", "Si"});
    cmdTRASLAP();
    EXPECT_NE(out().find("Solo il piano a quota pav. 300 ha oggetti"), std::string::npos);
    EXPECT_EQ(layerOf(wall), "EDFX2DMURI$600");
    EXPECT_DOUBLE_EQ(z(wall), 600);
    // Storey 300 leaves the table and 600 is not added to it, although the layers and the current
    // level now refer to 600.
    EXPECT_EQ(levels(), (std::vector<double>{0}));
    EXPECT_TRUE(db->getLayerId("EDFX2DMURI$300").isNull());
    EXPECT_EQ(currentLevel(), 600);
}

TEST_F(Traslap, CopyLeavesACopyAndKeepsTheStorey)
{
    OdDbObjectId wall = addLine("EDFX2DMURI$300", 0, 300);
    // After "No" the command reads one more answer, here empty, which the deleting path does not
    // ask for.
    feed({"", "600", "No", ""});
    cmdTRASLAP();
    // The original entity is the one that goes to 600; what remains on 300 is the copy, hence the
    // count by layer rather than by id.
    EXPECT_EQ(layerOf(wall), "EDFX2DMURI$600");
    EXPECT_EQ(countOn("EDFX2DMURI$300"), 1);
    EXPECT_EQ(levels(), (std::vector<double>{0, 300}));
    EXPECT_EQ(currentLevel(), 0);
}

TEST_F(Traslap, SelectionMovesOnlyStoreyObjects)
{
    OdDbObjectId wall = addLine("EDFX2DMURI$300", 0);
    OdDbObjectId loose = addLine("0", 20);
    // The two points pick the wall at y 0 and the loose line at y 20, and the empty answer closes
    // the selection. The loose line has no storey in its layer name, so it is left where it is.
    feed({"5,0", "5,20", "", "600", "Si"});
    cmdTRASLAP();
    EXPECT_EQ(layerOf(wall), "EDFX2DMURI$600");
    EXPECT_EQ(layerOf(loose), "0");
    EXPECT_EQ(levels(), (std::vector<double>{0, 300})); // a selection leaves the table alone

    // The output is cleared so that the message looked for below can come only from the second
    // run, whose selection holds nothing but the loose line.
    session->clearOutput();
    feed({"5,20", ""});
    cmdTRASLAP();
    EXPECT_NE(out().find("Gli oggetti selezionati non appartengono ad un piano"), std::string::npos);
}

TEST_F(Traslap, MovingStorey12Point5NeverTakesAnotherStorey)
{
    // The other names are close to 12.5 in different ways: 12.55 begins with it, 125 is it without
    // the point, and 12-5 would match if the point were taken as a wildcard for a non-alphanumeric
    // character.
    setStoreys({12.5, 12.55, 125.0});
    OdDbObjectId own = addLine("EDFX2DMURI$12.5", 0);
    OdDbObjectId near = addLine("EDFX2DMURI$12.55", 10);
    OdDbObjectId big = addLine("EDFX2DMURI$125", 20);
    OdDbObjectId dash = addLine("EDFX2DMURI$12-5", 30);
    // Several storeys have objects, so the chooser opens after the empty selection. The lines
    // beginning with @ answer that dialog: one selects the row of level 12.5, the next accepts it.
    feed({"", "@select 2171 12.5", "@ok", "600", "Si"});
    cmdTRASLAP();
    EXPECT_EQ(layerOf(own), "EDFX2DMURI$600");
    EXPECT_FALSE(near.isErased());
    EXPECT_FALSE(big.isErased());
    EXPECT_FALSE(dash.isErased());
    EXPECT_EQ(layerOf(near), "EDFX2DMURI$12.55");
    EXPECT_EQ(levels(), (std::vector<double>{12.55, 125}));
}

TEST_F(Traslap, CancelledChooserEndsWithoutChange)
{
    OdDbObjectId a = addLine("EDFX2DMURI$300", 0);
    // A second storey with an object is needed for the chooser to open; with 300 alone the command
    // would take it without asking.
    addLine("EDFX2DMURI$0", 10);
    feed({"", "@cancel"});
    cmdTRASLAP();
    EXPECT_EQ(layerOf(a), "EDFX2DMURI$300");
    EXPECT_EQ(levels(), (std::vector<double>{0, 300}));
}

TEST_F(Traslap, PsupianoPutsLooseObjectsOnTheChosenStorey)
{
    // The layer carries neither the EDFX prefix nor a level; PSUPIANO adds both, so MURI becomes
    // EDFXMURI$300.
    OdDbObjectId loose = addLine("MURI", 0);
    OdDbObjectId onStorey = addLine("EDFX2DMURI$0", 10);
    addLine("EDFX2DMURI$300", 20);
    // Objects, then the destination picked from an object of storey 300, then Yes to Z.
    feed({"5,0", "5,10", "", "5,20", "Si"});
    cmdPSUPIANO();
    EXPECT_EQ(layerOf(loose), "EDFXMURI$300");
    EXPECT_DOUBLE_EQ(z(loose), 300);
    // This line was selected too, but it already belongs to storey 0 and keeps both its layer and
    // its Z.
    EXPECT_EQ(layerOf(onStorey), "EDFX2DMURI$0");
    EXPECT_DOUBLE_EQ(z(onStorey), 0);
}

TEST_F(Traslap, PsupianoToLevelZeroFromTheListNeverAsksAboutZ)
{
    OdDbObjectId loose = addLine("MURI", 0);
    // The pick and the first empty answer make the selection; the second empty answer, given where
    // a destination object could be picked, brings up the list of storeys. No yes or no is queued,
    // since level 0 asks nothing about Z.
    feed({"5,0", "", "", "@select 2171 0", "@ok"});
    cmdPSUPIANO();
    EXPECT_EQ(layerOf(loose), "EDFXMURI$0");
    EXPECT_EQ(out().find("Traslare in Z"), std::string::npos);
}

// A stair at 300: an INSERT of a block whose part lies on EDFXSCALE$300, with its two levels
// as the 14th and 15th items of its xdata.
class StairTraslap : public Traslap {
protected:
    // Builds the block first, then the INSERT, then its xdata. It adds a block with the fixed name
    // SCALA1, so a test calls it once, and the level has to be a whole number because of the layer
    // name.
    OdDbObjectId addStair(double level)
    {
        OdDbObjectId blockId;
        {
            OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
            OdDbBlockTableRecordPtr rec = OdDbBlockTableRecord::createObject();
            rec->setName("SCALA1");
            bt->add(rec, &blockId);
            OdSmartPtr<OdDbLine> part = OdDbLine::createObject();
            part->setEndPoint(OdGePoint3d(5, 5, 0));
            // The cast drops the decimals: std::to_string on the double 300 would give
            // "300.000000" and the layer would not be EDFXSCALE$300.
            part->setLayer(db->getOrCreateLayer("EDFXSCALE$" + std::to_string(static_cast<int>(level))));
            rec->appendOdDbEntity(part.get());
            part->close();
            rec->close();
        }
        // The application name has to be registered in the drawing before xdata can be attached
        // under it.
        gcdbRegApp(kStairApp);
        OdSmartPtr<OdDbBlockReference> ref = OdDbBlockReference::createObject();
        ref->setBlockTableRecord(blockId);
        ref->setPosition(OdGePoint3d(100, 100, level));
        OdDbObjectId id;
        {
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
            id = ms->appendOdDbEntity(ref.get());
        }
        // head is a dummy node on the stack that spares push a special case for the first item.
        // The real list starts at head.rbnext, and that is what is attached and released.
        resbuf head{};
        resbuf* tail = &head;
        auto push = [&](resbuf* rb) {
            tail->rbnext = rb;
            tail = rb;
        };
        resbuf* app = odutNewRb(1001);
        odutSetRbString(app, kStairApp);
        push(app);
        for (int i = 1; i <= 15; ++i) {
            resbuf* rb = odutNewRb(1040);
            // Items count from 1 after the application name. For level 300 item 14 is 300 and item
            // 15 is 600; the others hold their own number, so an unwanted change to one of them
            // can be seen.
            rb->resval.rreal = i == 14 ? level : i == 15 ? level + 300 : i;
            push(rb);
        }
        ref->setXData(head.rbnext);
        odutRelRb(head.rbnext);
        ref->close();
        return id;
    }
    std::vector<double> stairItems(const OdDbObjectId& id)
    {
        std::vector<double> items;
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        resbuf* x = e->xData(kStairApp);
        // The first node is the application name and is skipped, so items[0] is item 1 and the two
        // levels are at indexes 13 and 14. A stair without this xdata gives an empty vector.
        for (resbuf* rb = x ? x->rbnext : nullptr; rb; rb = rb->rbnext) items.push_back(rb->resval.rreal);
        odutRelRb(x);
        return items;
    }
    std::string partLayer(const OdDbObjectId& stair)
    {
        OdDbObjectPointer<OdDbBlockReference> ref(stair, OdDb::kForRead);
        OdDbObjectPointer<OdDbBlockTableRecord> block(ref->blockTableRecord(), OdDb::kForRead);
        // The first entity stands for all the parts, as addStair puts exactly one line in the
        // block.
        return layerOf(block->entityIds().front());
    }
    // Gives the answer that selects an entity by its handle, so that no point on the stair's
    // geometry has to be hit.
    std::string handleOf(const OdDbObjectId& id) { return "#" + id.handle().ascii(); }
};

TEST_F(StairTraslap, StairMovesWithItsPartsAndStoredLevels)
{
    OdDbObjectId stair = addStair(300);
    double level = -1;
    // Checked before the move because addStair gives the INSERT itself no storey layer: the level
    // must still be found. Starting from -1 shows that 300 was really written.
    ASSERT_TRUE(floorLevelOfEntity(stair, level, true));
    EXPECT_EQ(level, 300);
    feed({handleOf(stair), "", "600", "Si"});
    cmdTRASLAP();
    OdDbObjectPointer<OdDbBlockReference> ref(stair, OdDb::kForRead);
    EXPECT_DOUBLE_EQ(ref->position().z, 600);
    ref.close();
    EXPECT_EQ(partLayer(stair), "EDFXSCALE$600");
    std::vector<double> items = stairItems(stair);
    ASSERT_EQ(items.size(), 15u);
    // Both stored levels shift by the same 300 as the stair: 300 becomes 600 and 600 becomes 900.
    // Item 1 keeps its value, as it is not a level.
    EXPECT_EQ(items[13], 600);
    EXPECT_EQ(items[14], 900);
    EXPECT_EQ(items[0], 1);
}

TEST_F(StairTraslap, CopiedStairLeavesASecondStairWithItsOwnBlock)
{
    OdDbObjectId stair = addStair(300);
    feed({handleOf(stair), "", "600", "No", ""});
    cmdTRASLAP();
    std::vector<OdDbObjectId> stairs;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
        for (const OdDbObjectId& id : ms->entityIds())
            if (!id.isErased() && isStairEntity(id)) stairs.push_back(id);
    }
    ASSERT_EQ(stairs.size(), 2u);
    // The order of the two stairs in model space is not relied on: the copy is whichever one is
    // not the original.
    OdDbObjectId copy = stairs[0] == stair ? stairs[1] : stairs[0];
    OdDbObjectPointer<OdDbBlockReference> a(stair, OdDb::kForRead), b(copy, OdDb::kForRead);
    // The storey layer is on the part inside the block, so a shared block would put the parts of
    // both stairs on one storey. Each needs its own record for the copy to stay on 300 while the
    // original goes to 600.
    EXPECT_NE(a->blockTableRecord(), b->blockTableRecord());
    EXPECT_DOUBLE_EQ(b->position().z, 300);
    a.close();
    b.close();
    EXPECT_EQ(partLayer(copy), "EDFXSCALE$300");
    EXPECT_EQ(partLayer(stair), "EDFXSCALE$600");
    EXPECT_EQ(stairItems(copy)[13], 300);
}

} // namespace
