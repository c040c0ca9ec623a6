// The material library dialog driven by "@" lines: a material added under the selected row
// (its name without blanks as identifier), refused when it is a duplicate, no identifier, on a
// category row or an image without a file; the roughness slider's scale; a built-in texture
// showing the defaults; the last material of a sub-category kept; a name changed refused by
// Salva; OK writing both files; the preview scene and the engine's start and time limit, with
// the engine replaced by a recorder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "resources/render_dialogs.h"
#include "tests/views3d/render/render_drawing.h"
#include "ui/uidriver.h"
#include "views3d/render/pov_include.h"
#include "views3d/render/pov_material_library.h"
#include "win/winprocess.h"

namespace {

class PovLibrary : public RenderDrawing {
protected:
    void TearDown() override
    {
        uiSetDialogHook({});
        setProcessLauncher({});
        RenderDrawing::TearDown();
    }
    std::string include() const { return dir + "/home/Documents/POV-Ray/v3.7/include"; }
    std::vector<std::string> messages()
    {
        std::vector<std::string> t;
        for (const MessageBoxRecord& m : uiMessageBoxLog()) t.push_back(m.text);
        return t;
    }
};

} // namespace

TEST(PovLibrarySliders, RoughnessScale)
{
    EXPECT_DOUBLE_EQ(roughnessOfPosition(0), 0.0005);
    EXPECT_DOUBLE_EQ(roughnessOfPosition(1), 0.001);
    EXPECT_NEAR(roughnessOfPosition(5), 16 * 0.00276 + 0.001, 1e-15);
    EXPECT_EQ(positionOfRoughness(0.0005), 0);
    EXPECT_EQ(positionOfRoughness(0.05), 5);
    EXPECT_EQ(positionOfRoughness(roughnessOfPosition(13)), 13);
}

TEST_F(PovLibrary, AddRefusalsAndOkWritesBothFiles)
{
    uiClearMessageBoxLog();
    session->feed({"@select 1407 Pietra",                              // the row to add in front of
                   "@set 1416 Marmo verde", "@check 1408 1", "@click 1431",   // added as MarmoVerde
                   "@select 1407 Pietra", "@set 1416 Marmo verde", "@click 1431", // the same name again
                   "@set 1416 MarmoVerde", "@click 1431",              // the same identifier
                   "@set 1416 3 marmo", "@click 1431",                 // no identifier
                   "@set 1416    ", "@click 1431",                     // empty
                   "@set 1416 Foto", "@check 1409 1", "@click 1431",   // an image without its file
                   "@select 1407 **Murature", "@set 1416 Altro", "@click 1431", // a category row
                   "@ok"});
    cmdDEFMATPOV();
    EXPECT_EQ(session->input().remaining(), 0u);
    EXPECT_EQ(messages(), (std::vector<std::string>{kMsgDuplicate, kMsgDuplicate, kMsgNotIdentifier, kMsgEmptyName,
                                                    kMsgImageMissing, kMsgCategorySelected}));
    AAR_TEXTUREPOV cat;
    ASSERT_TRUE(cat.readTexturePovDefFile(dir + "/support/TEXTUREPOV.DEF"));
    size_t at = 0;
    while (at < cat.size() && cat[at].identifier != "MarmoVerde") ++at;
    ASSERT_LT(at + 1, cat.size());
    EXPECT_EQ(cat[at], (AA_TEXTUREPOV{"Murature%Pietra", "MarmoVerde", "Marmo verde", 1.0, 1}));
    EXPECT_EQ(cat[at + 1].identifier, "Edfx_Pietra");
    AAR_MATERIALIPOV users;
    ASSERT_TRUE(users.readUserMaterialFile(include()));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].name, "MarmoVerde");
}

TEST_F(PovLibrary, BuiltInTextureDefaultsSubCategoryKeptNameChangeRefused)
{
    bool saveOnBuiltIn = true, saveOnUser = false;
    int roughness = -1;
    std::string roughText;
    uiSetDialogHook([&](CWnd* dlg) {
        UiDialogDriver d(dlg);
        d.select(kIdcDefMatList, "Pietra grigia");
        saveOnBuiltIn = dlg->GetDlgItem(kIdcDefMatSave)->IsWindowEnabled();
        d.select(kIdcDefMatList, "\u2022Marmo rosa");
        saveOnUser = dlg->GetDlgItem(kIdcDefMatSave)->IsWindowEnabled();
        roughness = dlg->GetDlgItem(kIdcDefMatRoughness)->data()->pos;
        d.scroll(kIdcDefMatRoughness, "0");
        roughText = dlg->GetDlgItem(kIdcDefMatRoughnessText)->windowText();
    });
    uiClearMessageBoxLog();
    session->feed({"@set 1416 Marmo", "@click 1422",           // Salva with the name changed
                   "@select 1407 \u2022Marmo rosa", "@click 1041", // the only one of its category
                   "@cancel"});
    cmdDEFMATPOV();
    EXPECT_FALSE(saveOnBuiltIn);
    EXPECT_TRUE(saveOnUser);
    EXPECT_EQ(roughness, 5);
    EXPECT_EQ(roughText, "0.0005");
    EXPECT_EQ(messages(), (std::vector<std::string>{kMsgNameChanged, kMsgOnlyMaterial}));
}

TEST_F(PovLibrary, PreviewWritesItsSceneAndWaitsForTheEngineWithinALimit)
{
    std::vector<ProcessRequest> started;
    bool timeOut = false;
    setProcessLauncher([&](const ProcessRequest& r) {
        started.push_back(r);
        ProcessResult res;
        res.started = true;
        res.timedOut = timeOut;
        res.exitCode = 0;
        return res;
    });
    uiClearMessageBoxLog();
    // The edited values are previewed without Salva; a built-in texture starts nothing.
    session->feed({"@select 1407 Pietra grigia", "@click 1448", "@select 1407 \u2022Marmo rosa", "@scroll 1421 4",
                   "@click 1448", "@cancel"});
    cmdDEFMATPOV();
    if (povEnginePath().empty()) {
        EXPECT_TRUE(started.empty());
        GTEST_SKIP() << "no engine installed";
    }
    ASSERT_EQ(started.size(), 1u);
    const ProcessRequest& r = started[0];
    EXPECT_EQ(r.program, povEnginePath());
    EXPECT_TRUE(r.wait);
    EXPECT_EQ(r.waitLimitMs, kPreviewSeconds * 1000L);
    const std::string previews = include() + "/edfxAnteprime";
    EXPECT_EQ(r.workingFolder, previews);
    EXPECT_EQ(r.args, (std::vector<std::string>{"+W160", "+H120", "+I\"" + previews + "/$$TEMP$$__$$.POV\"",
                                                "+O\"" + previews + "/_MarmoRosa.bmp\"", "+FB", "-D", "-V",
                                                "+L\"" + include() + "/\""}));
    const std::string scene = testfiles::readFile(previews + "/$$TEMP$$__$$.POV");
    EXPECT_NE(scene.find("#declare MarmoRosa = texture { pigment { rgb\n < 0.85, 0.60, 0.56 > }\nfinish { ambient "
                         "0.10 diffuse 0.60 specular 0.20 roughness 0.05 reflection { 0.20 } } }\n"),
              std::string::npos)
        << scene;
    EXPECT_TRUE(messages().empty());

    // An engine that does not end in time is ended, with the message.
    timeOut = true;
    started.clear();
    session->feed({"@select 1407 \u2022Marmo rosa", "@click 1448", "@cancel"});
    cmdDEFMATPOV();
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("entro 60 secondi"), std::string::npos);
}
