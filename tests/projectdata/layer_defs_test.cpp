/*
 * Checks the table of layer definitions from its text form up to the command that creates a layer.
 * Comma-separated lines are parsed into records, written out again and read from disk, directly or
 * through a cache. A generic name is then resolved against the table into a layer name, colour,
 * linetype and lineweight; a request adds the naming scheme and the view mode, and the result
 * becomes a list of command arguments. Each test builds its own table, and the two that use files
 * keep to separate scratch folders.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/textline.h"
#include "projectdata/layer_defs.h"

namespace {

// Builds a record in one line for the tables of expected results. After the category the arguments
// follow the order of the fields in a line of the file.
AA_LAYERC rec(const char* category, const char* generic, const char* layer, int colour, const char* material,
              const char* linetype, int16_t lineweight)
{
    AA_LAYERC r;
    r.category = category;
    r.genericName = generic;
    r.layerName = layer;
    r.colour = colour;
    r.material = material;
    r.linetype = linetype;
    r.lineweight = lineweight;
    return r;
}

} // namespace

// A "**" line opens a category and a "***" line a subcategory; both stay in the table as records,
// with the stars in the generic name. The lines below them get the path "Muri%Esterni". A new "**"
// line drops the subcategory too, so the window belongs to "Aperture" alone.
TEST(LayerDefs, CategoriesSubcategoriesAndDataLines)
{
    AAR_LAYERC table;
    table.parseLayercDef("**Muri,\r\n***Esterni,ignorato\r\n2DMURI,MURI,1,Mattone,Continuous,50\r\n"
                         "**Aperture\r\n2DFINESTRE_M,FINESTRE,4, ,HIDDEN,-1\r\n");
    const std::vector<AA_LAYERC> expected = {
        rec("", "**Muri", "", 256, "", "Continuous", -3),
        rec("", "***Esterni", "ignorato", 256, "", "Continuous", -3),
        rec("Muri%Esterni", "2DMURI", "MURI", 1, "Mattone", "Continuous", 50),
        rec("", "**Aperture", "", 256, "", "Continuous", -3),
        rec("Aperture", "2DFINESTRE_M", "FINESTRE", 4, " ", "HIDDEN", -1),
    };
    // The table derives from a vector of records; the cast compares it as that vector with the
    // plain list.
    EXPECT_EQ(static_cast<const std::vector<AA_LAYERC>&>(table), expected);

    std::string cat, sub;
    table[2].splitCategoryPath(cat, sub);
    EXPECT_EQ(cat, "Muri");
    EXPECT_EQ(sub, "Esterni");
    // sub still holds "Esterni" from the call above, so this also shows that a path without a
    // percent sign empties it.
    table[4].splitCategoryPath(cat, sub);
    EXPECT_EQ(cat, "Aperture");
    EXPECT_EQ(sub, "");
}

// Reading a line stops at the first field that is empty or no number where one is needed; that
// field and those after it keep 256, an empty material, "Continuous" and -3. So
// "A,B,x,M,DASHED,25" loses its linetype too. A space before a number is accepted. One after it
// keeps the number but ends the reading, as in "3 ,M". Texts in the file are in Windows code page
// 1252 and become UTF-8, so byte C0 is read as À.
TEST(LayerDefs, FieldsThatCannotBeReadKeepTheLineDefaults)
{
    struct Case {
        const char* line;
        AA_LAYERC expected;
    } cases[] = {
        // The line end never becomes part of the last field read.
        {"A,B\r\n", rec("", "A", "B", 256, "", "Continuous", -3)},
        {"A,B,3\r\n", rec("", "A", "B", 3, "", "Continuous", -3)},
        {"A,B,3,,DASHED,25\r\n", rec("", "A", "B", 3, "", "Continuous", -3)}, // empty material
        {"A,B,x,M,DASHED,25\n", rec("", "A", "B", 256, "", "Continuous", -3)},
        {"A,B, 3,M,DASHED, 25\n", rec("", "A", "B", 3, "M", "DASHED", 25)},
        {"A,B,3 ,M,DASHED,25\n", rec("", "A", "B", 3, "", "Continuous", -3)},
        {"A,B,3,M,DASHED,99999\n", rec("", "A", "B", 3, "M", "DASHED", -3)}, // no int16
        {"A,B,3,M,DASHED,25,altro\n", rec("", "A", "B", 3, "M", "DASHED", 25)},
        {",B,3,M,L,1\n", rec("", "", "", 256, "", "Continuous", -3)},
        {"PIET\xc0,ROSS\xc8,1,M,L,1", rec("", "PIETÀ", "ROSSÈ", 1, "M", "L", 1)},
    };
    for (const Case& c : cases) {
        AAR_LAYERC table;
        table.parseLayercDef(c.line);
        // One record comes out even when the generic name is empty; only blank lines give none.
        ASSERT_EQ(table.size(), 1u) << c.line;
        EXPECT_EQ(table[0], c.expected) << c.line;
    }
    AAR_LAYERC table;
    table.parseLayercDef("\r\n  \r\nA,B,1,M,L,1\r\n\r\n");
    EXPECT_EQ(table.size(), 1u); // blank lines are no records
}

// The category rows carry colour 7 and a blank material, but only their name and a comma are
// written, so they come back with the line defaults. That is why full records are compared from
// index 2 on, and the first two by name alone.
TEST(LayerDefs, WriteAndReadBackKeepsEveryRecord)
{
    AAR_LAYERC table;
    table.push_back(rec("", "**Muri", "", 7, " ", "Continuous", -3));
    table.push_back(rec("", "***Esterni", "", 7, " ", "Continuous", -3));
    table.push_back(rec("Muri%Esterni", "2DMURI", "2DMURI", 1, "Mattone", "Continuous", 50));
    table.push_back(rec("Muri%Esterni", "3DMURI", "3DMURI", 8, " ", "DASHED", -1));
    table.push_back(rec("Muri%Esterni", "CITTÀ", "€URO", 30, " ", "Continuous", 0));
    const std::string bytes = table.formatLayercDef();
    // Written text goes back to code page 1252, where À is byte C0 and the euro sign byte 80, and
    // every line ends with CR LF.
    EXPECT_EQ(bytes, "**Muri,\r\n***Esterni,\r\n2DMURI,2DMURI,1,Mattone,Continuous,50\r\n"
                     "3DMURI,3DMURI,8, ,DASHED,-1\r\nCITT\xc0,\x80URO,30, ,Continuous,0\r\n");

    const std::filesystem::path dir = std::filesystem::path(EDFX_TEST_SCRATCH) / "layerc";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "LAYERC.DEF").string();
    ASSERT_TRUE(table.writeLayercDefFile(path));
    AAR_LAYERC back;
    ASSERT_TRUE(back.readLayercDefFile(path));
    ASSERT_EQ(back.size(), table.size());
    for (size_t i = 2; i < table.size(); ++i) EXPECT_EQ(back[i], table[i]) << i;
    EXPECT_EQ(back[0].genericName, "**Muri");
    EXPECT_EQ(back[1].genericName, "***Esterni");
    // Writing what was read gives the same bytes, so repeated saves do not change the file even
    // though the category records differ in memory.
    EXPECT_EQ(back.formatLayercDef(), bytes);

    EXPECT_FALSE(back.readLayercDefFile((dir / "MANCA.DEF").string()));
    // back held five records before this call, so a failed read empties the table and leaves
    // nothing of the former file.
    EXPECT_TRUE(back.empty());
    // The folder "manca" does not exist. The writer does not create it and reports failure.
    EXPECT_FALSE(table.writeLayercDefFile((dir / "manca" / "LAYERC.DEF").string()));
}

// An empty field would end the reading of its line, so the writer fills it: the layer with the
// generic name, the material with a space, the linetype with "Continuous". Otherwise the empty
// material of 2DQ_E would cost it DASHED and 18. A comma inside a text would shift the fields
// after it and is written as an underscore.
TEST(LayerDefs, EmptyTextsAndCommasAreWrittenSoThatTheyReadBack)
{
    AAR_LAYERC table;
    table.push_back(rec("", "2DQ_E", "", 3, "", "DASHED", 18));
    table.push_back(rec("", "A,B", "C,D", 3, "M,N", "", 18));
    AAR_LAYERC back;
    back.parseLayercDef(table.formatLayercDef());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], rec("", "2DQ_E", "2DQ_E", 3, " ", "DASHED", 18));
    EXPECT_EQ(back[1], rec("", "A_B", "C_D", 3, "M_N", "Continuous", 18));
}

// The lookup ignores case and always gives usable properties, with defined telling whether the
// table had the name.
TEST(LayerDefs, ResolvingAGenericName)
{
    AAR_LAYERC table;
    table.parseLayercDef("**Muri,\r\n2DMURI,MURATURE,1, ,Continuous,50\r\n"
                         "2dmuri,ALTRO,2, ,Continuous,50\r\n2DQ_E,,3, ,DASHED,18\r\n");
    LayerResolution r = resolveLayerDefinition(table, "2dMuri");
    EXPECT_TRUE(r.defined);
    EXPECT_EQ(r.name, "MURATURE"); // the first record wins
    EXPECT_EQ(r.colour, 1);
    EXPECT_EQ(r.lineweight, 50);

    // An empty layer field ends the line's reading: the generic name stays, and the colour the
    // line did not give becomes 7.
    r = resolveLayerDefinition(table, "2DQ_E");
    // The name counts as defined although its line was read only in part. DASHED and 18 stand
    // after the empty field and are therefore not taken.
    EXPECT_TRUE(r.defined);
    EXPECT_EQ(r.name, "2DQ_E");
    EXPECT_EQ(r.colour, 7);
    EXPECT_EQ(r.linetype, "Continuous");

    // A name that is not in the table stands for itself, with colour 7, "Continuous" and
    // lineweight -3, so a layer can still be made from it.
    r = resolveLayerDefinition(table, "NUOVO");
    EXPECT_FALSE(r.defined);
    EXPECT_EQ(r.name, "NUOVO");
    EXPECT_EQ(r.colour, 7);
    EXPECT_EQ(r.linetype, "Continuous");
    EXPECT_EQ(r.lineweight, -3);

    EXPECT_FALSE(resolveLayerDefinition(table, "**Muri").defined); // a category is no layer
    // Names starting with "tc" have a definition file of their own; "T" alone is too short for
    // that prefix.
    EXPECT_EQ(layerDefinitionFileFor("tcPorta"), "TCLAYERC.DEF");
    EXPECT_EQ(layerDefinitionFileFor("Porta"), "LAYERC.DEF");
    EXPECT_EQ(layerDefinitionFileFor("T"), "LAYERC.DEF");
}

// Mode 50 turns off layers whose name starts with 3D and mode 51 those with 2D, in model space
// only; mode 69 leaves 3DMURI on. A leading EDFX is passed over in any case, so edfx3dmuri$0
// counts as 3D, while X3DMURI does not.
TEST(LayerDefs, ViewModeRuleAndTheLayerCommand)
{
    struct Case {
        const char* name;
        int mode;
        bool modelSpace;
        bool off;
    } cases[] = {
        {"3DMURI", 50, true, true},   {"EDFX3DMURI$300", 50, true, true}, {"edfx3dmuri$0", 50, true, true},
        {"2DMURI", 50, true, false},  {"2DMURI", 51, true, true},         {"EDFX2DMURI$0", 51, true, true},
        {"3DMURI", 51, true, false},  {"3DMURI", 69, true, false},        {"3DMURI", 50, false, false},
        {"X3DMURI", 50, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLayerOffInViewMode(c.name, c.mode, c.modelSpace), c.off) << c.name << c.mode;

    using A = LayerCommandArg;
    // A text argument; its two number fields stay zero, since the comparison covers them too.
    auto t = [](const char* s) { return A{A::Text, s, 0.0, 0}; };
    LayerSpec spec{"EDFX2DMURI$300", "Continuous", 25, 1, false, true};
    // Each option is followed by its value and then by the layer it applies to, and the empty text
    // at the end leaves the command. The lineweight 25 is passed in millimetres as 0.25.
    EXPECT_EQ(layerCreationCommand(spec),
              (std::vector<A>{t("_-LAYER"), t("_N"), t("EDFX2DMURI$300"), t("_L"), t("Continuous"), t("EDFX2DMURI$300"),
                              t("_LW"), A{A::Real, "", 0.25, 0}, t("EDFX2DMURI$300"), t("_C"), A{A::Int, "", 0.0, 1},
                              t("EDFX2DMURI$300"), t("")}));
    spec = LayerSpec{"3DMURI", "DASHED", -3, 8, true, true};
    // A lineweight of -3 gives no _LW option at all, which leaves the new layer at the host's
    // default. The off flag adds _OFF as the last option.
    EXPECT_EQ(layerCreationCommand(spec),
              (std::vector<A>{t("_-LAYER"), t("_N"), t("3DMURI"), t("_L"), t("DASHED"), t("3DMURI"), t("_C"),
                              A{A::Int, "", 0.0, 8}, t("3DMURI"), t("_OFF"), t("3DMURI"), t("")}));
}

// With the scheme on, a name becomes EDFX, the name, a dollar sign and the number without needless
// zeros: 12.5 gives $12.5 and 0.0 gives $0. Turned off by the third field of the request, the
// plain name is used. The mode and the model space flag decide whether a new layer starts off.
TEST(LayerDefs, DescribingALayerForCreation)
{
    AAR_LAYERC table;
    table.parseLayercDef("**Muri,\r\n2DMURI,2DMURI,7, ,Continuous,50\r\n"
                         "3DMURI,3DMURI,8, ,Continuous,-1\r\n");
    // The second name differs from the EDFX2DMURI$300 of the first case in letter case and in how
    // the number is written. It is still recognised as the same layer, and its own spelling is
    // returned, so no second layer is created.
    const std::vector<std::string> layers = {"0", "edfx2dmuri$300.0", "3DMURI"};
    struct Case {
        const char* name;
        LayerRequest req;
        const char* expectedName;
        bool create, off;
    } cases[] = {
        {"2DMURI", {true, 300.0, false, false, 69, true}, "edfx2dmuri$300.0", false, false},
        {"2DMURI", {true, 300.0, true, false, 69, true}, "2DMURI", true, false}, // scheme off
        {"2DMURI", {true, 12.5, false, true, 51, true}, "EDFX2DMURI$12.5", true, true},
        {"3DMURI", {true, 0.0, false, true, 50, true}, "EDFX3DMURI$0", true, true},
        {"3DMURI", {true, 0.0, false, true, 69, true}, "EDFX3DMURI$0", true, false},
        {"3DMURI", {true, 0.0, false, true, 50, false}, "EDFX3DMURI$0", true, false}, // layout
        {"3DMURI", {false, 0.0, false, true, 50, true}, "3DMURI", false, false},      // exists
        {"NUOVO", {false, 0.0, false, false, 69, true}, "NUOVO", true, false},
    };
    for (const Case& c : cases) {
        LayerSpec s = describeLayer(table, c.name, c.req, layers);
        EXPECT_EQ(s.name, c.expectedName) << c.name;
        EXPECT_EQ(s.needsCreating, c.create) << c.name << " " << c.expectedName;
        EXPECT_EQ(s.off, c.off) << c.name << " " << c.expectedName;
    }
    // An empty request uses the plain name. NUOVO is not in the table and gets the defaults, while
    // "2dmuri" finds its record regardless of case and takes 50 from it.
    LayerSpec s = describeLayer(table, "NUOVO", {}, layers);
    EXPECT_EQ(s.colour, 7);
    EXPECT_EQ(s.linetype, "Continuous");
    EXPECT_EQ(s.lineweight, -3);
    s = describeLayer(table, "2dmuri", {}, layers);
    EXPECT_EQ(s.lineweight, 50);
}

// Commands read the table over and over and get it as the file holds it now: read again after
// each change of the file, by another program (same size, only the time moved; a longer file)
// or by the module's own writer within the same clock tick, and gone with the file.
TEST(LayerDefs, CachedReadsFollowEveryChangeOfTheFile)
{
    const std::filesystem::path dir = std::filesystem::path(EDFX_TEST_SCRATCH) / "layerc_cached";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "LAYERC.DEF").string();
    // Stands for another program: the bytes reach the file without passing through the table's own
    // writer.
    auto writeRaw = [&](const std::string& bytes) { ASSERT_TRUE(writeFileBytesAtomic(path, bytes)); };
    // Reads through the cache and gives the colour, 0 when the name is not in the table, or -1
    // when the file cannot be read.
    auto colourOf = [&](const char* generic) {
        AAR_LAYERC t;
        if (!readLayercDefFileCached(path, t)) return -1;
        const AA_LAYERC* r = t.findGeneric(generic);
        return r ? r->colour : 0;
    };
    writeRaw("2DMURI,2DMURI,1, ,Continuous,-3\r\n");
    EXPECT_EQ(colourOf("2DMURI"), 1);
    // The second read finds the file unchanged and has to give the same answer.
    EXPECT_EQ(colourOf("2DMURI"), 1);

    // Same size, the time moved on.
    const auto before = std::filesystem::last_write_time(path);
    writeRaw("2DMURI,2DMURI,2, ,Continuous,-3\r\n");
    // Two writes can fall within one tick of the file clock, so the time is moved by five seconds
    // to make it the one thing that differs besides the content.
    std::filesystem::last_write_time(path, before + std::chrono::seconds(5));
    EXPECT_EQ(colourOf("2DMURI"), 2);

    // Another size, the time put back to what it was.
    const auto stamp = std::filesystem::last_write_time(path);
    writeRaw("2DMURI,2DMURI,33, ,Continuous,-3\r\n");
    // The line is one byte longer with 33, and with the time put back only the size can show the
    // change.
    std::filesystem::last_write_time(path, stamp);
    EXPECT_EQ(colourOf("2DMURI"), 33);

    // The module's writer, keeping size and time: what it wrote is read.
    AAR_LAYERC table;
    ASSERT_TRUE(table.readLayercDefFile(path));
    table[0].colour = 44;
    ASSERT_TRUE(table.writeLayercDefFile(path));
    // 44 is as long as 33 and the time is put back, so neither size nor time shows the change; the
    // cache has to learn of it from the writer itself.
    std::filesystem::last_write_time(path, stamp);
    EXPECT_EQ(colourOf("2DMURI"), 44);

    std::filesystem::remove(path);
    EXPECT_EQ(colourOf("2DMURI"), -1);
    AAR_LAYERC gone;
    // The table starts with one record, so finding it empty shows that a failed cached read clears
    // what the caller passed in, as the direct read does.
    gone.push_back(AA_LAYERC{});
    EXPECT_FALSE(readLayercDefFileCached(path, gone));
    EXPECT_TRUE(gone.empty());
}
