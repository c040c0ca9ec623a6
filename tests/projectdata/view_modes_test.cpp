// View modes in model space and in a layout's floating viewport, and the slab and roof lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/OdDbEntities.h"
#include "frame/reactors.h"
#include "db/OdDbSymbolTable.h"
#include "host/sysvars.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "projectdata/view_modes.h"
#include "tests/projectdata/storey_fixture.h"

void cmdVXD();
void cmdVSOLAI();

namespace {

// Fixture with its own support directory, so that a test can rewrite or remove the list files that
// the commands look up. The drawing has layers of both families, with and without a storey, and
// ALTRO, which is in no list.
class ViewModes : public StoreyDrawing {
protected:
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        // The test's name is part of the path, so tests do not overwrite each other's lists.
        dir = std::filesystem::path(EDFX_TEST_SCRATCH) /
              ("edfx_viewmodes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // The first line stands before any heading and must be ignored by the reader.
        writeFile("VXD.LST", "Modi di vista\r\nV2D\r\nEDFX2D*\r\n2D*\r\nV3D\r\nEDFX3D*\r\n3D*\r\nEND\r\n");
        writeFile("VLSOLAI.LST", "2DSOLAI*\r\n");
        gchSetSupportPath(dir.string());
        for (const char* n : {"2DMURI", "3DMURI", "EDFX2DMURI$0", "EDFX3DMURI$0", "EDFX3DMURI$300", "ALTRO", "2DSOLAI"})
            db->getOrCreateLayer(n);
    }
    void TearDown() override
    {
        // Returns to model space before the base class takes the drawing down, as several tests
        // end in a layout; the directory goes last.
        gch::setSysVarInt("TILEMODE", 1);
        gch::setSysVarInt("CVPORT", 2);
        StoreyDrawing::TearDown();
        std::filesystem::remove_all(dir);
    }
    void writeFile(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the \r\n as written on every platform. The temporary stream is closed
        // at the end of the statement, so the command finds the whole file.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    bool off(const std::string& name)
    {
        OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId(name), OdDb::kForRead);
        return r->isOff();
    }
    // A floating viewport numbered 2 in paper space, made current.
    OdDbObjectId enterLayout()
    {
        OdSmartPtr<OdDbViewport> vp = OdDbViewport::createObject();
        vp->setNumber(2);
        OdDbObjectId id;
        {
            OdDbObjectPointer<OdDbBlockTableRecord> ps(db->getPaperSpaceId(), OdDb::kForWrite);
            id = ps->appendOdDbEntity(vp.get());
        }
        vp->close();
        // TILEMODE 0 leaves model space and CVPORT 2 then makes the viewport just numbered 2 the
        // current one; CVPORT 1 would be paper space itself.
        gch::setSysVarInt("TILEMODE", 0);
        gch::setSysVarInt("CVPORT", 2);
        return id;
    }
    bool frozenIn(const OdDbObjectId& vpId, const std::string& layer)
    {
        OdDbObjectPointer<OdDbViewport> vp(vpId, OdDb::kForRead);
        return vp->isLayerFrozenInViewport(db->getLayerId(layer));
    }
    int vxdState()
    {
        int v = 0;
        getSetupShort(kSetupVXDSTATE, v);
        return v;
    }
    void answer(const std::string& line) { session->input().push(line); }
    std::filesystem::path dir;
};

TEST_F(ViewModes, PlanModeInModelSpaceSwitchesTheFamiliesOnAndOff)
{
    answer("2d");
    cmdVXD();
    EXPECT_FALSE(off("2DMURI"));
    EXPECT_FALSE(off("EDFX2DMURI$0"));
    EXPECT_TRUE(off("3DMURI"));
    EXPECT_TRUE(off("EDFX3DMURI$0"));
    // No wildcard matches this layer, so no mode may touch it.
    EXPECT_FALSE(off("ALTRO"));
    EXPECT_EQ(vxdState(), 50);
    answer("Entrambe");
    cmdVXD();
    EXPECT_FALSE(off("3DMURI"));
    EXPECT_EQ(vxdState(), 69);
}

TEST_F(ViewModes, LowerCaseSectionsWorkAndAMissingEndStillSwitchesModelSpace)
{
    writeFile("VXD.LST", "v2d\r\n2D*\r\nv3d\r\n3D*\r\nend\r\n");
    // Mode 51 shows 3D and hides 2D; the second list then uses mode 50, so both layers have to
    // change over and the result cannot be left from the first call.
    applyViewModeFromVxdList(1, 51);
    EXPECT_TRUE(off("2DMURI"));
    EXPECT_FALSE(off("3DMURI"));
    writeFile("VXD.LST", "V2D\r\n2D*\r\nV3D\r\n3D*\r\n");
    applyViewModeFromVxdList(1, 50);
    EXPECT_FALSE(off("2DMURI"));
    EXPECT_TRUE(off("3DMURI"));
}

TEST_F(ViewModes, MissingListIsReportedAndChangesNothing)
{
    std::filesystem::remove(dir / "VXD.LST");
    applyViewModeFromVxdList(1, 50);
    // Mode 50 would turn this layer off if a list had been found.
    EXPECT_FALSE(off("3DMURI"));
    EXPECT_NE(out().find("Non trovo il File:VXD.LST"), std::string::npos);
}

TEST_F(ViewModes, LayoutViewportIsFrozenAloneAndTheStoredModeStays)
{
    OdDbObjectId vp = enterLayout();
    answer("2d");
    cmdVXD();
    // In a layout the hidden family is frozen in the current viewport instead of being turned off,
    // so other views of the drawing are not affected.
    EXPECT_TRUE(frozenIn(vp, "3DMURI"));
    EXPECT_FALSE(frozenIn(vp, "2DMURI"));
    EXPECT_FALSE(off("3DMURI")); // the global state is untouched
    // The mode stored in the drawing belongs to model space: it keeps its value 69 although 2D was
    // chosen here.
    EXPECT_EQ(vxdState(), 69);
    // Paper space itself: nothing.
    gch::setSysVarInt("CVPORT", 1);
    applyViewModeFromVxdList(0, 51);
    // With the viewport current, mode 51 would thaw the 3D layers; with paper space current it
    // must do nothing, so the layer is still frozen.
    EXPECT_TRUE(frozenIn(vp, "3DMURI"));
}

TEST_F(ViewModes, BothModesInALayoutKeepAStoreyThatIsOffInTheViewport)
{
    AAR_PIANI t;
    t.push_back(AA_PIANO{0, 300, 1, 0, {}});
    t.push_back(AA_PIANO{300, 300, 1, 0, {}});
    {
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        p->close();
    }
    OdDbObjectId vp = enterLayout();
    // Just this copy is switched off: the stored table still has the storey on, so its state in
    // the viewport is a matter of the viewport alone.
    AA_PIANO upper = t[1];
    upper.on = 0;
    applyToCurrentViewport(upper, t);
    EXPECT_TRUE(frozenIn(vp, "EDFX3DMURI$300"));
    EXPECT_FALSE(frozenIn(vp, "EDFX3DMURI$0"));
    // Mode 69 shows both families and would thaw the layer if it looked at the family alone; the
    // storey that is off in the viewport has to win.
    applyViewModeFromVxdList(0, 69);
    EXPECT_TRUE(frozenIn(vp, "EDFX3DMURI$300"));
    upper.on = 1;
    applyToCurrentViewport(upper, t);
    EXPECT_FALSE(frozenIn(vp, "EDFX3DMURI$300"));
}

TEST_F(ViewModes, ViewDirectionGivesTheModeWhenAsked)
{
    ASSERT_TRUE(setSetupShort(kSetupSETMODVISTA, 1));
    // Looking straight down the Z axis counts as plan and gives mode 50; a slanted direction gives
    // 51.
    const double plan[3] = {0, 0, 1}, iso[3] = {1, 1, 1};
    gch::setSysVarPoint("VIEWDIR", plan);
    refreshViewModeAfterCommand();
    EXPECT_EQ(vxdState(), 50);
    gch::setSysVarPoint("VIEWDIR", iso);
    refreshViewModeAfterCommand();
    EXPECT_EQ(vxdState(), 51);
    gch::setSysVarPoint("VIEWDIR", plan);
    // The command name is accepted with its leading underscore and in lower case.
    viewModeCommandEnded("_vpoint");
    EXPECT_EQ(vxdState(), 50);
    gch::setSysVarPoint("VIEWDIR", iso);
    // LINE does not change the view, so the mode stays 50 although the direction is now slanted.
    viewModeCommandEnded("LINE");
    EXPECT_EQ(vxdState(), 50);
    ASSERT_TRUE(setSetupShort(kSetupSETMODVISTA, 0));
    // The direction is still the slanted one, which would give 51 if the setting were on.
    refreshViewModeAfterCommand(); // off: the mode stays
    EXPECT_EQ(vxdState(), 50);
}

TEST_F(ViewModes, LayoutAndBackRestoreTheModelSpaceStoreys)
{
    AAR_PIANI t;
    t.push_back(AA_PIANO{0, 300, 1, 0, {}});
    // The third value is 0: the upper storey is off, so its layers are frozen in model space.
    t.push_back(AA_PIANO{300, 300, 0, 0, {}});
    {
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        p->close();
    }
    applyStoreyStatesToLayers(t);
    storeViewMode(50);
    applyViewModeFromVxdList(1, 50);
    auto frozen = [&](const char* n) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId(n), OdDb::kForRead);
        return r->isFrozen();
    };
    // Without this the checks after the return to model space would prove nothing.
    ASSERT_TRUE(frozen("EDFX3DMURI$300"));
    // The two calls must enclose the change of the variable: one while the old space is still in
    // force, the other once the new one is.
    viewModeSysVarWillChange("TILEMODE");
    gch::setSysVarInt("TILEMODE", 0);
    gch::setSysVarInt("CVPORT", 2);
    viewModeSysVarChanged("TILEMODE");
    // In the layout the global freezing and switching off are lifted, so that each viewport can
    // decide for itself which layers it shows.
    EXPECT_FALSE(frozen("EDFX3DMURI$300"));
    EXPECT_FALSE(off("3DMURI"));
    viewModeSysVarWillChange("tilemode");
    gch::setSysVarInt("TILEMODE", 1);
    viewModeSysVarChanged("tilemode");
    // Back in model space the storey states come from the table and the families from the stored
    // mode 50, which the visit to the layout left unchanged.
    EXPECT_TRUE(frozen("EDFX3DMURI$300"));
    EXPECT_TRUE(off("3DMURI"));
    EXPECT_EQ(vxdState(), 50);
}

TEST_F(ViewModes, TheEditorReactorSwitchesStoreysWhenTilemodeChanges)
{
    AAR_PIANI t;
    t.push_back(AA_PIANO{0, 300, 1, 0, {}});
    t.push_back(AA_PIANO{300, 300, 0, 0, {}});
    {
        EDFX_PIANI* p = openPianiObject(false);
        p->storeysForWrite() = t;
        p->close();
    }
    applyStoreyStatesToLayers(t);
    // Here the test does not call the view mode functions itself: the registered reactor has to
    // answer the change that gcedSetVar makes.
    odedEditor()->addReactor(&gPrmtReactorED);
    auto frozen = [&](const char* n) {
        OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId(n), OdDb::kForRead);
        return r->isFrozen();
    };
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = 0;
    gcedSetVar("TILEMODE", &rb);
    EXPECT_FALSE(frozen("EDFX3DMURI$300"));
    rb.resval.rint = 1;
    gcedSetVar("TILEMODE", &rb);
    EXPECT_TRUE(frozen("EDFX3DMURI$300"));
    // The reactor is a global object and would otherwise stay registered for the tests that
    // follow. The checks above are EXPECT, so this line is reached even if one fails.
    odedEditor()->removeReactor(&gPrmtReactorED);
}

TEST_F(ViewModes, SlabListTurnsLayersOnAndRefusesPaperSpace)
{
    {
        // The layer starts off so that "On" has something to change, and the braces close its
        // record before the command opens it.
        OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId("2DSOLAI"), OdDb::kForWrite);
        r->setIsOff(true);
    }
    answer("On");
    cmdVSOLAI();
    EXPECT_FALSE(off("2DSOLAI"));
    // An empty answer means off.
    answer("");
    cmdVSOLAI();
    EXPECT_TRUE(off("2DSOLAI"));
    gch::setSysVarInt("TILEMODE", 0);
    gch::setSysVarInt("CVPORT", 1);
    // No answer is queued: in paper space the command must refuse before it asks anything.
    cmdVSOLAI();
    EXPECT_NE(out().find("Non è possibile usare questo comando nello spazio carta"), std::string::npos);
}

} // namespace

namespace {

// The support files the module ships with, as the commands use them.
class ShippedSupportFiles : public StoreyDrawing {
protected:
    // The base class runs first; the support path then points to the source tree, so a change to
    // the shipped lists can make these tests fail.
    void SetUp() override
    {
        StoreyDrawing::SetUp();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
    }
    bool off(const std::string& name)
    {
        OdDbObjectPointer<OdDbLayerTableRecord> r(db->getLayerId(name), OdDb::kForRead);
        // A missing layer counts as on, so a check that a layer is not off proves something only
        // after the layer is known to exist.
        return r.object() && r->isOff();
    }
};

TEST_F(ShippedSupportFiles, StoreyLayersFollowThePlanAndThreeDFamilies)
{
    std::string path;
    ASSERT_EQ(gcedFindFile("LAYERC.DEF", path), RTNORM);
    AAR_LAYERC defs;
    ASSERT_TRUE(defs.readLayercDefFile(path));
    for (const char* base : {"2DMURI", "3DMURI", "2DSOLAI", "3DTETTI", "TRATTPAV"}) {
        SCOPED_TRACE(base);
        ASSERT_NE(defs.findGeneric(base), nullptr);
        std::string name = base;
        // With level 300 the generic name gets prefix and level, so 2DMURI becomes the layer
        // EDFX2DMURI$300 that is checked below.
        ASSERT_TRUE(ensureLayerExists(name, defs, true, 300, false, nullptr));
    }
    applyViewModeFromVxdList(1, 50);
    EXPECT_FALSE(off("EDFX2DMURI$300"));
    EXPECT_TRUE(off("EDFX3DMURI$300"));
    EXPECT_TRUE(off("EDFX3DTETTI$300"));
    applyViewModeFromVxdList(1, 51);
    EXPECT_TRUE(off("EDFX2DMURI$300"));
    EXPECT_FALSE(off("EDFX3DMURI$300"));
    session->feed({""}); // Enter: off
    cmdVSOLAI();
    EXPECT_TRUE(off("EDFX2DSOLAI$300"));
    // The shipped slab list also covers this layer, although its name does not contain SOLAI.
    EXPECT_TRUE(off("EDFXTRATTPAV$300"));
}

} // namespace
