// The render preferences and the layer-material dialogs driven by "@" lines: what they show,
// what OK stores and Cancel does not, sliders and their steps (a value the slider cannot show
// kept until it moves), the photo and sky options excluding each other, a negative distance
// refused; materials assigned to several layers at once, a layer added twice, the last layer
// of a category kept, a missing LAYERPOV.DEF imported changing nothing, the export written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "projectdata/registry_vars.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/render_dialogs.h"
#include "tests/views3d/render/render_drawing.h"
#include "ui/uidriver.h"
#include "views3d/render/pov_layer_materials.h"
#include "views3d/render/pov_preferences.h"

namespace {

class PovDialogs : public RenderDrawing {
protected:
    void TearDown() override
    {
        uiSetDialogHook({});
        RenderDrawing::TearDown();
    }
    double userReal(const char* name)
    {
        double v = -1;
        readUserVariable(name, nullptr, &v, nullptr);
        return v;
    }
    std::string userText(const char* name)
    {
        std::string v;
        readUserVariable(name, nullptr, nullptr, &v);
        return v;
    }
    AAR_LAYERPOV drawingTable()
    {
        AAR_LAYERPOV rows;
        if (EDFX_MATPOV* m = openMatPovObject()) {
            rows = m->rows();
            m->close();
        }
        return rows;
    }
    const AA_LAYERPOV* row(const AAR_LAYERPOV& rows, const std::string& layer)
    {
        for (const AA_LAYERPOV& r : rows)
            if (r.layerName == layer) return &r;
        return nullptr;
    }
};

std::string text(CWnd* dlg, int id) { return dlg->GetDlgItem(id)->windowText(); }
bool enabled(CWnd* dlg, int id) { return dlg->GetDlgItem(id)->IsWindowEnabled(); }

} // namespace

TEST_F(PovDialogs, PreferencesShowTheDefaultsAndStoreTheSlidersSteps)
{
    int position = -1;
    std::string ambientText, folder;
    uiSetDialogHook([&](CWnd* dlg) {
        position = dlg->GetDlgItem(kIdcPovAmbientSlider)->data()->pos;
        ambientText = text(dlg, kIdcPovAmbientText);
        folder = text(dlg, kIdcPovSupportFolder);
    });
    double brightness = 0.3; // no position of the slider shows it
    writeUserVariable("povBrightness", nullptr, &brightness, nullptr);
    session->feed({"@scroll 1436 7", "@select 1458 Alta", "@ok"});
    cmdPREFPOV();
    EXPECT_EQ(session->input().remaining(), 0u);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(ambientText, "1.00");
    EXPECT_NEAR(userReal("povIntAmbiente"), 1.05, 1e-9);
    EXPECT_NEAR(userReal("povBrightness"), 0.3, 1e-9); // its slider never moved
    int quality = -1;
    readUserVariable("qualitaRadiosity", &quality, nullptr, nullptr);
    EXPECT_EQ(quality, 4);
    // With no folder stored the include folder is shown, and OK stores it.
    EXPECT_EQ(folder, dir + "/home/Documents/POV-Ray/v3.7/include/");
    EXPECT_EQ(userText("povDirSupporto"), folder);
}

TEST_F(PovDialogs, PhotoAndSkyExcludeEachOtherANegativeDistanceIsRefusedCancelStoresNothing)
{
    bool skyAfterPhoto = true, backgroundWithPhoto = true, skyBoxWithPhoto = true, backgroundAfter = false;
    uiSetDialogHook([&](CWnd* dlg) {
        UiDialogDriver d(dlg);
        d.check(kIdcPovSkyOn, 1);
        EXPECT_FALSE(enabled(dlg, kIdcPovBackgroundButton));
        EXPECT_TRUE(enabled(dlg, kIdcPovZenithButton));
        d.check(kIdcPovPhotoOn, 1);
        skyAfterPhoto = dlg->IsDlgButtonChecked(kIdcPovSkyOn) != 0;
        backgroundWithPhoto = enabled(dlg, kIdcPovBackgroundButton);
        skyBoxWithPhoto = enabled(dlg, kIdcPovSkyOn);
        EXPECT_FALSE(enabled(dlg, kIdcPovZenithButton));
        EXPECT_TRUE(enabled(dlg, kIdcPovPhotoDistance));
        d.check(kIdcPovPhotoOn, 0);
        backgroundAfter = enabled(dlg, kIdcPovBackgroundButton) && enabled(dlg, kIdcPovSkyOn);
    });
    uiClearMessageBoxLog();
    session->feed({"@set 1444 -25", "@check 1395 1", "@set 1398 -5", "@ok", "@cancel"});
    cmdPREFPOV();
    EXPECT_EQ(session->input().remaining(), 0u);
    EXPECT_FALSE(skyAfterPhoto);
    EXPECT_FALSE(backgroundWithPhoto);
    EXPECT_FALSE(skyBoxWithPhoto);
    EXPECT_TRUE(backgroundAfter);
    bool refused = false;
    for (const MessageBoxRecord& m : uiMessageBoxLog()) refused = refused || m.text.find("Valore non valido") == 0;
    EXPECT_TRUE(refused);
    int photo = -1;
    getSetupShort(315, photo);
    EXPECT_EQ(photo, 0);
    EXPECT_DOUBLE_EQ(getSetupRealOr(260, 99), 0.0);
    EXPECT_EQ(userText("povDirSupporto"), "");

    // A negative height is a height: accepted and stored.
    uiSetDialogHook({});
    session->feed({"@set 1444 -25", "@check 1446 1", "@ok"});
    cmdPREFPOV();
    EXPECT_DOUBLE_EQ(getSetupRealOr(260, 99), -25.0);
    int ground = -1;
    getSetupShort(316, ground);
    EXPECT_EQ(ground, 1);
}

TEST_F(PovDialogs, MaterialAssignedToThreeLayersAtOnce)
{
    std::string selected;
    uiSetDialogHook([&](CWnd* dlg) {
        CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(kIdcPovMatLayers));
        const int first = list->GetNextItem(-1, LVNI_SELECTED);
        selected = first >= 0 ? list->GetItemText(first, 0) : "";
    });
    session->feed({"@select 1385 3DMURIEST|3DMURI|3DMURICA", "@select 1002 Pietra grigia", "@click 5",
                   "@select 1385 3DMURIT", "@set 1386 2.5", "@focus 1385", "@ok"});
    cmdPOVMAT();
    EXPECT_EQ(session->input().remaining(), 0u);
    EXPECT_EQ(selected, "***Esterni"); // the second row, the file beginning with a category
    const AAR_LAYERPOV rows = drawingTable();
    for (const char* layer : {"3DMURIEST", "3DMURI", "3DMURICA"}) {
        SCOPED_TRACE(layer);
        const AA_LAYERPOV* r = row(rows, layer);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->materialName, "T_Stone8");
        EXPECT_EQ(r->mappingType, 2);
        EXPECT_DOUBLE_EQ(r->scale, 1.0);
    }
    EXPECT_EQ(row(rows, "3DMURIT")->materialName, "Edfx_Mattoni");
    EXPECT_DOUBLE_EQ(row(rows, "3DMURIT")->scale, 2.5); // the scale typed, taken when the edit is left
}

TEST_F(PovDialogs, LayerRowsAddedAndDeletedWithTheirRefusals)
{
    uiClearMessageBoxLog();
    session->feed({"@select 1021 Esterno",  // the category of povRayPiano alone
                   "@select 1385 povRayPiano", "@click 1406",
                   "@select 1021 Tutti i layer",
                   "@select 1385 3DMURI", "@set 1404 3dmuri", "@click 1405",
                   "@set 1404 3DNUOVO", "@select 1385 3DMURI", "@click 1405",
                   "@select 1385 3DMURI|3DMURICA", "@click 1406", // disabled for two rows: nothing
                   "@ok"});
    cmdPOVMAT();
    EXPECT_EQ(session->input().remaining(), 0u);
    std::vector<std::string> texts;
    for (const MessageBoxRecord& m : uiMessageBoxLog()) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{kMsgOnlyLayer, kMsgLayerPresent}));
    const AAR_LAYERPOV rows = drawingTable();
    ASSERT_NE(row(rows, "povRayPiano"), nullptr);
    ASSERT_NE(row(rows, "3DMURICA"), nullptr);
    const AA_LAYERPOV* added = row(rows, "3DNUOVO");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->category, "");
    // In front of the row it was added at.
    size_t at = 0;
    while (rows[at].layerName != "3DNUOVO") ++at;
    EXPECT_EQ(rows[at + 1].layerName, "3DMURI");
}

TEST_F(PovDialogs, ImportOfAMissingFileChangesNothingExportWritesTheFile)
{
    const AAR_LAYERPOV before = drawingTable();
    ASSERT_FALSE(before.empty());
    const std::string def = dir + "/support/LAYERPOV.DEF";
    std::filesystem::rename(def, dir + "/LAYERPOV.DEF.via");
    int rows = -1;
    uiSetDialogHook([&](CWnd* dlg) {
        UiDialogDriver d(dlg);
        d.click(kIdcPovMatImport);
        rows = static_cast<CListCtrl*>(dlg->GetDlgItem(kIdcPovMatLayers))->GetItemCount();
        d.click(kIdcPovMatExport); // no file on the support path: none is made
    });
    session->feed({"@cancel"});
    cmdPOVMAT();
    EXPECT_EQ(rows, static_cast<int>(before.size()));
    EXPECT_FALSE(std::filesystem::exists(def));
    EXPECT_EQ(drawingTable(), before);

    // With the file back, the export rewrites it from the dialog's table.
    std::filesystem::rename(dir + "/LAYERPOV.DEF.via", def);
    uiSetDialogHook({});
    session->feed({"@select 1385 3DMURI", "@select 1002 Legno", "@click 5", "@click 1465", "@cancel"});
    cmdPOVMAT();
    AAR_LAYERPOV exported;
    ASSERT_TRUE(exported.readLayerPovDefFile(def));
    EXPECT_EQ(row(exported, "3DMURI")->materialName, "Edfx_Legno");
    EXPECT_EQ(drawingTable(), before); // Annulla: the drawing keeps its table
}
