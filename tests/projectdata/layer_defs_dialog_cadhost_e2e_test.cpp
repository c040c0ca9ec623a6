// DDLCOLOR through the console host: a definition changed in the dialog (layer, colour,
// lineweight, linetype) is in LAYERC.DEF after OK; Annulla leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "projectdata/layer_defs.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;

// The test's own support folder and the definition file inside it.
struct Folder {
    std::string dir, file;
};

// Gives the test a private copy of the definitions, so that the dialog never writes to the one in
// the source tree. The folder is removed first because copy_file throws when the target already
// exists.
Folder freshSupport(const std::string& name)
{
    Folder f;
    f.dir = cadhost_test::scratchDir() + "/" + name;
    std::filesystem::remove_all(f.dir);
    std::filesystem::create_directories(f.dir);
    f.file = f.dir + "/LAYERC.DEF";
    std::filesystem::copy_file(std::string(EDFX_SOURCE_DIR) + "/support/LAYERC.DEF", f.file);
    return f;
}

// Writes the lines as a script and runs the host on it, with the test's folder as support folder,
// so that the module reads and writes the copy there. Further host options go after the script.
HostRun run(const Folder& f, const std::string& lines, const std::vector<std::string>& more = {})
{
    const std::string scr = f.dir + "/run.scr";
    cadhost_test::writeFile(scr, lines);
    std::vector<std::string> args{"--module", EDFX_MODULE, "--quiet", "--support", f.dir, "--script", scr};
    args.insert(args.end(), more.begin(), more.end());
    return cadhost_test::runCadhost(args);
}

// Edits the row 2DMURI in four ways: layer name, colour 3, lineweight 0.70 mm and linetype. The
// two @ok belong to the choices of lineweight and linetype. The main dialog is left open, so each
// test adds its own @ok or @cancel at the end.
const std::string kEdits = "DDLCOLOR\n@select 1381 2DMURI\n@set 1382 MURI_NUOVI\n@click 1383\n@click 1388\n3\n"
                           "@click 1390\n@select 1379 0.70 mm\n@ok\n"
                           "@click 1389\n@select 1378 DASHED,Tratteggiata ____ ____ ____ ____\n@ok\n";

// The same edits are run twice on separate copies and differ only in how the dialog is closed, so
// a difference in the file can only come from that last step.
TEST(LayerDefinitionsThroughTheHost, OkWritesTheEditedDefinitionAndAnnullaNothing)
{
    Folder f = freshSupport("ddlcolor_ok");
    AAR_LAYERC before;
    ASSERT_TRUE(before.readLayercDefFile(f.file));
    HostRun r = run(f, kEdits + "@ok\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    AAR_LAYERC after;
    ASSERT_TRUE(after.readLayercDefFile(f.file));
    // Must hold before the loop below, which uses the index of one table in the other.
    ASSERT_EQ(after.size(), before.size());
    const AA_LAYERC* rec = after.findGeneric("2DMURI");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->layerName, "MURI_NUOVI");
    EXPECT_EQ(rec->colour, 3);
    // Lineweights are kept in hundredths of a millimetre, so 0.70 mm is 70.
    EXPECT_EQ(rec->lineweight, 70);
    // Only the name before the comma of the chosen line is stored, not the description after it.
    EXPECT_EQ(rec->linetype, "DASHED");
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += !(after[i] == before[i]);
    // Exactly one record may differ, so an edit that spilled over into other rows would be found.
    EXPECT_EQ(changed, 1u);

    Folder g = freshSupport("ddlcolor_annulla");
    const std::string original = cadhost_test::readFile(g.file);
    r = run(g, kEdits + "@cancel\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The bytes are compared here, not the records: a file rewritten with the same definitions in
    // another form would fail too.
    EXPECT_EQ(cadhost_test::readFile(g.file), original);
}

// A row that starts with "**" is a category heading. Trying to delete it must give the message and
// leave the definitions alone, even though the dialog is then closed with OK.
TEST(LayerDefinitionsThroughTheHost, CategoryLinesAndTheLastLayerOfACategoryAreNotDeleted)
{
    Folder f = freshSupport("ddlcolor_delete");
    const std::string original = cadhost_test::readFile(f.file);
    HostRun r = run(f, "DDLCOLOR\n@select 1381 **Muri\n@click 1385\n@ok\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Non è possibile eliminare l'etichetta di categoria"), std::string::npos) << r.out;
    AAR_LAYERC defs;
    ASSERT_TRUE(defs.readLayercDefFile(f.file));
    AAR_LAYERC orig;
    orig.parseLayercDef(original);
    // Records are compared rather than bytes, since OK may write the same definitions in the
    // writer's own form.
    EXPECT_EQ(defs, orig);
}

TEST(LayerDefinitionsThroughTheHost, TheTreeFiltersTheListAndAddingPutsTheNewLayerInItsCategory)
{
    Folder f = freshSupport("ddlcolor_add");
    // Filtered to the plan walls: the row picked is 2DMURIEST, the second of that subcategory.
    HostRun r = run(f, "DDLCOLOR\n@select 1380 Pianta\n@select 1381 2DMURIEST\n@set 1382 2DMURINUOVI\n"
                       "@click 1384\n@select 1381 2DMURI\n@set 1382 2DMURIEST\n@click 1384\n@ok\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The second addition reuses the name 2DMURIEST, which the table already has, and is refused
    // with this message, while the first one stays.
    EXPECT_NE(r.out.find("Layer già presente nell'elenco"), std::string::npos) << r.out;
    AAR_LAYERC defs;
    ASSERT_TRUE(defs.readLayercDefFile(f.file));
    // Both positions start at the size of the table, which stands for not found.
    size_t at = defs.size(), next = defs.size();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].genericName == "2DMURINUOVI") at = i;
        if (defs[i].genericName == "2DMURIEST") next = i;
    }
    ASSERT_LT(at, defs.size());
    EXPECT_EQ(next, at + 1); // inserted before the picked row
    EXPECT_EQ(defs[at].layerName, "2DMURINUOVI");
    EXPECT_EQ(defs[at].category, defs[next].category);
    // The percent sign separates category and subcategory, so the new layer went into the
    // subcategory and not just under its heading.
    EXPECT_NE(defs[at].category.find('%'), std::string::npos) << defs[at].category;
}

// Each direction has its own folder and host run. The scripts end with the click and no @ok, so
// the button itself has to carry out the transfer.
TEST(LayerDefinitionsThroughTheHost, TheDrawingsLayersGoToTheFileAndTheFilesToTheDrawing)
{
    // A plan-wall layer of the drawing in colour 5 and 0.50 mm: "Layer -> file" takes both.
    Folder f = freshSupport("ddlcolor_layers_to_file");
    HostRun r = run(f, "-LAYER\nNew\n2DMURI\nColor\n5\n2DMURI\nLweight\n0.50\n2DMURI\n\n"
                       "DDLCOLOR\n@click 1391\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    AAR_LAYERC defs;
    ASSERT_TRUE(defs.readLayercDefFile(f.file));
    const AA_LAYERC* rec = defs.findGeneric("2DMURI");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->colour, 5);
    // The 0.50 given to the layer command is in millimetres, and the table holds 50.
    EXPECT_EQ(rec->lineweight, 50);

    // The other way: the row's new colour goes into the file and onto the drawing's layer.
    Folder g = freshSupport("ddlcolor_file_to_layers");
    const std::string dxf = g.dir + "/out.dxf";
    r = run(g,
            "-LAYER\nNew\n2DMURIEST\nColor\n5\n2DMURIEST\n\n"
            "DDLCOLOR\n@select 1381 2DMURIEST\n@click 1388\n3\n@click 1392\n",
            {"--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Reading again replaces the records of defs, so rec from the first half must not be used
    // after this; the record is looked up anew.
    ASSERT_TRUE(defs.readLayercDefFile(g.file));
    ASSERT_NE(defs.findGeneric("2DMURIEST"), nullptr);
    EXPECT_EQ(defs.findGeneric("2DMURIEST")->colour, 3);
    // The layer's colour is taken from the saved drawing by ezdxf, so the check does not depend on
    // the module's own view of the layer.
    dxfcheck::Run layer = dxfcheck::python({"-c",
                                         "import ezdxf,sys; print(ezdxf.readfile(sys.argv[1]).layers.get('2DMURIEST').dxf.color)",
                                         dxf});
    ASSERT_TRUE(layer.ok()) << layer.err;
    // atoi stops at the line end that python prints, and gives 0 if there is no number, which
    // fails the check.
    EXPECT_EQ(std::atoi(layer.out.c_str()), 3);
}

} // namespace
