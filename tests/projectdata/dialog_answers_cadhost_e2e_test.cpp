// Dialogs and colour choosers of the project-data commands as a script answers them, through
// the console host on a copy of the support folder: a script that ends inside a dialog fails
// and writes no support file; a command line after a dialog still closes it with its default
// button; "@color N" answers every colour chooser, and a chooser left unanswered or given a
// colour it cannot take fails the run without eating the lines after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "projectdata/layer_defs.h"
#include "tests/cadhost/cadhost_helpers.h"

namespace {

namespace fs = std::filesystem;
using cadhost_test::HostRun;

bool shows(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The last line of an output that holds something.
std::string lastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of("\n");
    if (end == std::string::npos) return {};
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class DialogAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(cadhost_test::scratchDir()) /
                 ("dlgans_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fs::path(EDFX_SOURCE_DIR) / "support", folder, fs::copy_options::recursive);
        before = snapshot();
    }
    // Every file of the support folder (not below it) with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files[e.path().filename().string()] = cadhost_test::readFile(e.path().string());
        return files;
    }
    HostRun run(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{"--support", folder.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // Named for the test too: two tests run in parallel processes must not share a script.
        return cadhost_test::runModuleScript(folder.filename().string() + "_" + name, script, args);
    }
    int colourOf(const std::string& generic) const
    {
        AAR_LAYERC defs;
        EXPECT_TRUE(defs.readLayercDefFile((folder / "LAYERC.DEF").string()));
        const AA_LAYERC* rec = defs.findGeneric(generic);
        return rec ? rec->colour : -1;
    }
    fs::path folder;
    std::map<std::string, std::string> before;
};

const char kRenameInEditor[] = "DEFMXT\n@edit 1010 \"Tramezzo 10\" Tramezzo sottile\n";
const char kEditLayerDefs[] = "DDLCOLOR\n@select 1381 2DMURI\n@set 1382 MURI_NUOVI\n@click 1383\n";

TEST_F(DialogAnswers, AScriptThatEndsInsideADialogFailsAndWritesNothing)
{
    struct Case {
        const char* name;
        std::string script;
        const char* command;
    };
    const Case cases[] = {
        {"defmxt", kRenameInEditor, "DEFMXT"},
        {"ddlcolor", kEditLayerDefs, "DDLCOLOR"},
        // The chooser of "Colore" open when the input ends: it and the dialog are cancelled.
        {"ddlcolor_chooser", std::string(kEditLayerDefs) + "@click 1388\n", "DDLCOLOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dxf = (folder / (std::string(c.name) + ".dxf")).string();
        HostRun r = run(c.name, "LINE\n0,0\n100,0\n\n" + c.script, {"--save", dxf});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(shows(r.err, "the input ended inside \"" + std::string(c.command) + "\"")) << r.err;
        EXPECT_TRUE(shows(r.out, "cancelled: the input ended")) << r.out;
        EXPECT_FALSE(shows(r.out, "default button")) << r.out;
        EXPECT_FALSE(fs::exists(dxf));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(DialogAnswers, ACommandLineAfterADialogStillClosesItWithItsDefaultButton)
{
    HostRun r = run("default", std::string(kRenameInEditor) + "LINE\n0,0\n100,0\n\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(shows(r.out, "closed with its default button \"OK\"")) << r.out;
    EXPECT_EQ(cadhost_test::readFile((folder / "Tramezzo10.mxt").string()).substr(0, 18), "Tramezzo sottile\r\n");
    EXPECT_EQ(cadhost_test::readFile((folder / "Tramezzo10.mxk").string()), before.at("Tramezzo10.mxt"));
}

TEST_F(DialogAnswers, AtColorAnswersEveryColourChooser)
{
    // The layer definitions' "Colore".
    HostRun r = run("ddlcolor", "DDLCOLOR\n@select 1381 2DMURI\n@click 1388\n@color 3\n@ok\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(shows(r.out, "Invalid color.")) << r.out;
    EXPECT_EQ(colourOf("2DMURI"), 3);

    // The preferences' closure colour, read back from the drawing by the module.
    r = run("preferences", "EDFPREF\n@page 1\n@check 1211 1\n@click 1212\n@color 4\n@ok\n"
                           "(edfxgetvar \"M3D_CLOSECOL\")\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(shows(r.out, "Invalid color.")) << r.out;
    EXPECT_EQ(lastLine(r.out), "4") << r.out;

    // A wall type's colour in the wall-type editor.
    r = run("defmxt", "DEFMXT\n@select 1010 Tramezzo 8\n@click 1004\n@click 1023\n@color 6\n@ok\n@ok\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(cadhost_test::readFile((folder / "Tramezzo8.mxt").string()).substr(0, 26),
              "Tramezzo 8\r\nTramezzo8\r\n6\r\n");
}

TEST_F(DialogAnswers, AColourAChooserCannotTakeFailsTheRunAndTheNextLinesStayTheDialogs)
{
    for (const char* answer : {"@color 300", "@color 256", "@color verde", "@check 1005 1"}) {
        SCOPED_TRACE(answer);
        // Annulla after the refusal is the dialog's own line: the dialog closes by it, so the
        // input does not run out and the layer definitions stay as they were.
        HostRun r = run("refused", "DDLCOLOR\n@select 1381 2DMURI\n@click 1388\n" + std::string(answer) +
                                       "\n@cancel\nLINE\n0,0\n100,0\n\n");
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(shows(r.out, "Invalid color.")) << r.out;
        EXPECT_TRUE(shows(r.err, "\"DDLCOLOR\" failed")) << r.err;
        EXPECT_FALSE(shows(r.err, "input ended")) << r.err;
        EXPECT_FALSE(shows(r.err, "\"LINE\"")) << r.err;
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
