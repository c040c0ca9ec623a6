// TRASLAP: whole storeys and selections moved or copied to another floor level.
#include <gtest/gtest.h>

#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "projectdata/traslap.h"
#include "tests/projectdata/storey_fixture.h"

void cmdTRASLAP();
void cmdPSUPIANO();

namespace {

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
        for (double l : levels) t.push_back(AA_PIANO{l, 300, 1, 0, {}});
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        p->close();
    }
    OdDbObjectId addLine(const std::string& layer, double y, double z = 0)
    {
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, y, z));
        line->setEndPoint(OdGePoint3d(10, y, z));
        line->setLayer(db->getOrCreateLayer(layer));
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        OdDbObjectId id = ms->appendOdDbEntity(line.get());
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
    feed({"", "600", "Si"});
    cmdTRASLAP();
    EXPECT_NE(out().find("Solo il piano a quota pav. 300 ha oggetti"), std::string::npos);
    EXPECT_EQ(layerOf(wall), "EDFX2DMURI$600");
    EXPECT_DOUBLE_EQ(z(wall), 600);
    EXPECT_EQ(levels(), (std::vector<double>{0}));
    EXPECT_TRUE(db->getLayerId("EDFX2DMURI$300").isNull());
    EXPECT_EQ(currentLevel(), 600);
}

TEST_F(Traslap, CopyLeavesACopyAndKeepsTheStorey)
{
    OdDbObjectId wall = addLine("EDFX2DMURI$300", 0, 300);
    feed({"", "600", "No", ""});
    cmdTRASLAP();
    EXPECT_EQ(layerOf(wall), "EDFX2DMURI$600");
    EXPECT_EQ(countOn("EDFX2DMURI$300"), 1);
    EXPECT_EQ(levels(), (std::vector<double>{0, 300}));
    EXPECT_EQ(currentLevel(), 0);
}

TEST_F(Traslap, SelectionMovesOnlyStoreyObjects)
{
    OdDbObjectId wall = addLine("EDFX2DMURI$300", 0);
    OdDbObjectId loose = addLine("0", 20);
    feed({"5,0", "5,20", "", "600", "Si"});
    cmdTRASLAP();
    EXPECT_EQ(layerOf(wall), "EDFX2DMURI$600");
    EXPECT_EQ(layerOf(loose), "0");
    EXPECT_EQ(levels(), (std::vector<double>{0, 300}));  // a selection leaves the table alone

    session->clearOutput();
    feed({"5,20", ""});
    cmdTRASLAP();
    EXPECT_NE(out().find("Gli oggetti selezionati non appartengono ad un piano"), std::string::npos);
}

TEST_F(Traslap, MovingStorey12Point5NeverTakesAnotherStorey)
{
    setStoreys({12.5, 12.55, 125.0});
    OdDbObjectId own = addLine("EDFX2DMURI$12.5", 0);
    OdDbObjectId near = addLine("EDFX2DMURI$12.55", 10);
    OdDbObjectId big = addLine("EDFX2DMURI$125", 20);
    OdDbObjectId dash = addLine("EDFX2DMURI$12-5", 30);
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
    addLine("EDFX2DMURI$0", 10);
    feed({"", "@cancel"});
    cmdTRASLAP();
    EXPECT_EQ(layerOf(a), "EDFX2DMURI$300");
    EXPECT_EQ(levels(), (std::vector<double>{0, 300}));
}

TEST_F(Traslap, PsupianoPutsLooseObjectsOnTheChosenStorey)
{
    OdDbObjectId loose = addLine("MURI", 0);
    OdDbObjectId onStorey = addLine("EDFX2DMURI$0", 10);
    addLine("EDFX2DMURI$300", 20);
    // Objects, then the destination picked from an object of storey 300, then Yes to Z.
    feed({"5,0", "5,10", "", "5,20", "Si"});
    cmdPSUPIANO();
    EXPECT_EQ(layerOf(loose), "EDFXMURI$300");
    EXPECT_DOUBLE_EQ(z(loose), 300);
    EXPECT_EQ(layerOf(onStorey), "EDFX2DMURI$0");
    EXPECT_DOUBLE_EQ(z(onStorey), 0);
}

TEST_F(Traslap, PsupianoToLevelZeroFromTheListNeverAsksAboutZ)
{
    OdDbObjectId loose = addLine("MURI", 0);
    feed({"5,0", "", "", "@select 2171 0", "@ok"});
    cmdPSUPIANO();
    EXPECT_EQ(layerOf(loose), "EDFXMURI$0");
    EXPECT_EQ(out().find("Traslare in Z"), std::string::npos);
}

}  // namespace
