// The storey table over the drawing's layers.
#include <gtest/gtest.h>

#include "common/geom.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "tests/projectdata/storey_fixture.h"

namespace {

// Builds a table row for the tests. The fourth field, the marcapiano, stays 0, so the test that
// needs one fills in AA_PIANO directly.
AA_PIANO storey(double level, bool on = true, std::vector<std::string> layers = {}, double height = 300)
{
    return AA_PIANO{level, height, static_cast<uint8_t>(on ? 1 : 0), 0, std::move(layers)};
}

// Keeps the order of the table, so comparing the result checks the sorting as well as the
// contents.
std::vector<double> levels(const AAR_PIANI& t)
{
    std::vector<double> out;
    for (const AA_PIANO& s : t) out.push_back(s.level);
    return out;
}

TEST(StoreyTable, SortDropsExactDuplicatesOnly)
{
    AAR_PIANI t;
    t.push_back(storey(300));
    t.push_back(storey(0));
    t.push_back(storey(300, false));
    // Only 1e-7 below 300, yet it must survive as a storey of its own: duplicates are found by
    // exact comparison, not within a tolerance.
    t.push_back(storey(299.9999999));
    t.push_back(storey(-50));
    sortByLevelDescending(t);
    EXPECT_EQ(levels(t), (std::vector<double>{300, 299.9999999, 0, -50}));
    EXPECT_EQ(t[0].on, 1); // the first of the duplicates stays
}

TEST(StoreyTable, ExactLookupAndOwningCounts)
{
    AAR_PIANI t;
    t.push_back(storey(0, false, {"Shared"}));
    t.push_back(storey(300, true, {"SHARED", "Own"}));
    // The lookup is exact too: a level 1e-7 away finds nothing.
    EXPECT_EQ(findStoreyAtLevel(t, 300.0000001), nullptr);
    ASSERT_NE(findStoreyAtLevel(t, 300.0), nullptr);
    double level = -1;
    int count = 0;
    // Layer names match without regard to case, so "shared" finds both rows. Storey 0 is off and
    // 300 is on, which gives a count of 2 and the level 300.
    EXPECT_TRUE(findStoreysOwningLayer(t, "shared", level, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(level, 300);
    t[1].on = 0;
    EXPECT_TRUE(findStoreysOwningLayer(t, "shared", level, count));
    // The size of the count is the number of owners and its sign tells their state: with both
    // storeys off, 2 becomes -2.
    EXPECT_EQ(count, -2);
    EXPECT_EQ(level, 300);
    // The preset 7 shows that a miss resets the count to 0 but leaves the caller's level as it
    // was.
    level = 7;
    EXPECT_FALSE(findStoreysOwningLayer(t, "nobody", level, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(level, 7);
}

TEST(StoreyTable, StoreyLayerOfALevelIsNotCaughtByAnotherLevelsText)
{
    // 12.5 is a prefix of 12.55 and of 125: a wildcard on the level text would catch them.
    EXPECT_TRUE(isStoreyLayerOfLevel("EDFX2DMURI$12.5", 12.5, false));
    EXPECT_FALSE(isStoreyLayerOfLevel("EDFX2DMURI$12.55", 12.5, false));
    EXPECT_FALSE(isStoreyLayerOfLevel("EDFX2DMURI$125", 12.5, false));
    EXPECT_FALSE(isStoreyLayerOfLevel("EDFX2DMURI$-12.5", 12.5, false));
    // Levels read from names match within 2^-23, not within the drawing tolerance.
    EXPECT_TRUE(isStoreyLayerOfLevel("EDFX2DMURI$300.0000001", 300, false));
    // 2^-23 is about 1.19e-7: the difference of 1e-7 above falls inside it, the 1e-6 here outside.
    EXPECT_FALSE(isStoreyLayerOfLevel("EDFX2DMURI$300.000001", 300, false));
    // With the last argument true, even a name without a level text belongs to level 0.
    EXPECT_TRUE(isStoreyLayerOfLevel("ANYTHING", 0, true));
}

class Storeys : public StoreyDrawing {
protected:
    // Sets the frozen flag on an existing layer too, so a second call without the argument thaws
    // it. addLine goes through here and thaws its layer in the same way.
    OdDbObjectId addLayer(const std::string& name, bool frozen = false)
    {
        OdDbObjectId id = db->getOrCreateLayer(name);
        OdDbObjectPointer<OdDbLayerTableRecord> r(id, OdDb::kForWrite);
        r->setIsFrozen(frozen);
        return id;
    }
    // Also false when the layer cannot be opened, so a false result alone does not prove that the
    // layer exists.
    bool frozen(const std::string& name)
    {
        OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId(name), OdDb::kForRead);
        return r.object() && r->isFrozen();
    }
    // Returns the id rather than the line, so that a test can still ask whether the entity was
    // erased after a storey is deleted.
    OdDbObjectId addLine(const std::string& layer)
    {
        OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
        line->setLayer(addLayer(layer));
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        OdDbObjectId id = ms->appendOdDbEntity(line.get());
        line->close();
        return id;
    }
    // The table of the drawing, replaced by `t`.
    void setTable(const AAR_PIANI& t)
    {
        EDFX_PIANI* p = openPianiObject(false);
        ASSERT_NE(p, nullptr);
        p->storeysForWrite() = t;
        // Closed before the functions under test open the same object themselves.
        p->close();
    }
};

TEST_F(Storeys, HeightAndMarcapianoUseTheDrawingTolerance)
{
    EXPECT_EQ(getStoreyMarcapianoAtLevel(0), 0);
    // Asking for a marcapiano before any table is stored answers 0 and must not leave a readable
    // storey object in the drawing.
    EXPECT_TRUE(nodEntry("EDIFEX_6").isNull() || openPianiObject(true) == nullptr);
    AAR_PIANI t;
    t.push_back(AA_PIANO{300, 280, 1, 2, {}});
    setTable(t);
    EXPECT_EQ(getStoreyHeightAtLevel(300.0000001), 280); // gTolerance 0.001 with factor 1
    EXPECT_EQ(getStoreyMarcapianoAtLevel(300.0000001), 2);
    EXPECT_EQ(getStoreyMarcapianoAtLevel(310), 0);
    // No storey lies at 600, so the default height of 275 is returned; with the unit factor 0.01
    // set below it becomes 2.75.
    EXPECT_EQ(getStoreyHeightAtLevel(600), 275);
    ASSERT_TRUE(setSetupReal(kSetupSFTMTCM, 0.01));
    EXPECT_DOUBLE_EQ(getStoreyHeightAtLevel(600), 2.75);
}

TEST_F(Storeys, RebuildCreatesStoreysFromLayerNamesAndSkipsSharedLayers)
{
    addLayer("EDFX2DMURI$600", true);
    addLayer("EDFX2DMURI$0", true);
    addLayer("SHARED");
    AAR_PIANI t;
    t.push_back(storey(0, true, {"SHARED"}));
    t.push_back(storey(300, true, {"shared"}));
    rebuildFromLayerTable(t);
    ASSERT_EQ(levels(t), (std::vector<double>{0, 300, 600}));
    EXPECT_EQ(t[0].on, 0); // its own layer is frozen, the shared one does not count
    // Storey 300 has no layer of its own here. The thawed layer it lists also belongs to storey 0,
    // so it is skipped and nothing keeps 300 on.
    EXPECT_EQ(t[1].on, 0);
    EXPECT_EQ(t[2].on, 1); // a new storey is on even from a frozen layer
    EXPECT_EQ(t[2].height, 275);
}

TEST_F(Storeys, RebuildWithTheSchemeOffGivesOneStoreyAtZero)
{
    // With this setting the level texts in layer names are ignored: EDFX2DMURI$300 adds no storey
    // at 300.
    ASSERT_TRUE(setSetupShort(kSetupEDFXLAYERQP, 1));
    addLayer("WALLS");
    addLayer("EDFX2DMURI$300");
    AAR_PIANI t;
    rebuildFromLayerTable(t);
    EXPECT_EQ(levels(t), (std::vector<double>{0}));
}

TEST_F(Storeys, StatesToLayersKeepSharedLayersOfAnOnStorey)
{
    addLayer("EDFX2DMURI$300");
    addLayer("EDFX2DMURI$0", true);
    addLayer("SHARED", true);
    AAR_PIANI t;
    t.push_back(storey(0, true, {"SHARED"}));
    t.push_back(storey(300, false, {"SHARED"}));
    applyStoreyStatesToLayers(t);
    EXPECT_TRUE(frozen("EDFX2DMURI$300"));
    EXPECT_FALSE(frozen("EDFX2DMURI$0"));
    // Both storeys list this layer, and 300 is off. One owner that is on is enough to thaw it,
    // whatever the order of the rows.
    EXPECT_FALSE(frozen("SHARED"));
    EXPECT_TRUE(isStoreyVisible(t, 1, 0));
    EXPECT_FALSE(isStoreyVisible(t, 1, 300));
    // Thaws the layers of storeys that are off as well, here the one just frozen for 300.
    thawAllStoreyLayers(t);
    EXPECT_FALSE(frozen("EDFX2DMURI$300"));
}

TEST_F(Storeys, DeleteErasesOwnLayersKeepsSharedAndReportsTheCurrentLayer)
{
    OdDbObjectId own = addLine("EDFX2DMURI$300");
    OdDbObjectId listed = addLine("ONLY300");
    OdDbObjectId shared = addLine("SHARED");
    // The level text 3000 begins with 300, so this line would be lost if layers were picked by a
    // name prefix.
    OdDbObjectId other = addLine("EDFX2DMURI$3000");
    addLayer("EDFX3DMURI$300");
    // A current layer cannot be removed, which forces the case where the storey goes but one of
    // its layers stays and is reported.
    db->setCLAYER(db->getLayerId("EDFX3DMURI$300"));
    AAR_PIANI t;
    t.push_back(storey(0, true, {"SHARED"}));
    t.push_back(storey(300, true, {"ONLY300", "SHARED"}));
    deleteStoreyAtLevel(t, 300);
    EXPECT_EQ(levels(t), (std::vector<double>{0}));
    EXPECT_TRUE(own.isErased());
    EXPECT_TRUE(listed.isErased());
    // Storey 0 still lists SHARED, so its objects outlive storey 300, while ONLY300 had no other
    // owner.
    EXPECT_FALSE(shared.isErased());
    EXPECT_FALSE(other.isErased());
    EXPECT_TRUE(db->getLayerId("EDFX2DMURI$300").isNull());
    EXPECT_FALSE(db->getLayerId("EDFX3DMURI$300").isNull());
    EXPECT_NE(out().find("Non riesco a eliminare il layer EDFX3DMURI$300, cancellare o modifcare l'oggetto"),
              std::string::npos);
    deleteStoreyAtLevel(t, 999); // no such storey: nothing
    EXPECT_EQ(levels(t), (std::vector<double>{0}));
}

} // namespace
