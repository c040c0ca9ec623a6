/*
 * Feeds layer definition text to AAR_LAYERPOV and compares the rows it yields, first from a
 * fixture file, then from strings held in the tests. Header lines stay in the table as rows with
 * an empty category, and their names build the category of the lines below, as in "Muri%Esterni".
 * A line that gives no mapping type takes the one of the line before, so the order of lines
 * matters to the result. The parser returns how many lines were incomplete, while the file reader
 * returns success and hands that count back through a pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projectdata/layerpov.h"

namespace {

const std::string kFixture = std::string(EDFX_SOURCE_DIR) + "/tests/projectdata/fixtures/LAYERPOV.DEF";

AA_LAYERPOV row(const char* category, const char* layer, const char* material, double scale, int type)
{
    return AA_LAYERPOV{category, layer, material, scale, type};
}

void expectRows(const AAR_LAYERPOV& table, const std::vector<AA_LAYERPOV>& expected)
{
    // The fatal check leaves this helper before table[i] could run past a shorter table. It ends
    // only the helper, so the calling test goes on.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].category, expected[i].category) << "row " << i;
        EXPECT_EQ(table[i].layerName, expected[i].layerName) << "row " << i;
        EXPECT_EQ(table[i].materialName, expected[i].materialName) << "row " << i;
        EXPECT_EQ(table[i].scale, expected[i].scale) << "row " << i;
        EXPECT_EQ(table[i].mappingType, expected[i].mappingType) << "row " << i;
    }
}

} // namespace

// The support file: CR LF lines, Windows-1252 letters, a scale that is no number, a line without
// a type, one without commas, a blank line, and a last line without a line end.
TEST(LayerPovDef, ReadsTheSupportFile)
{
    AAR_LAYERPOV table;
    // Starts at a value no count can have, so the 3 checked at the end must have been written by
    // the reader.
    int incomplete = -1;
    ASSERT_TRUE(table.readLayerPovDefFile(kFixture, &incomplete));
    // Header rows carry a type too: "**Finestre" has 2 because MURO_INT just above it has 2, and
    // "**Muri" has 0 because nothing precedes it.
    expectRows(table, {
                          row("", "**Muri", "", 0.0, 0),
                          row("", "***Esterni", "", 0.0, 0),
                          row("Muri%Esterni", "MURO_EST", "Stone1", 1.0, 1),
                          row("Muri%Esterni", "MURO_INT", "Intonaco", 0.5, 2),
                          row("", "**Finestre", "", 0.0, 2),
                          row("", "***Città", "", 0.0, 2),
                          row("Finestre%Città", "VETRO_€", "Glass1", 2.0, 0),
                          row("Finestre%Città", "MURO_ROTTO", "Mattone", 0.0, 0),
                          row("Finestre%Città", "SENZA_TIPO", "Marmo", 3.5, 0),
                          row("Finestre%Città", "RIGA SENZA VIRGOLE", "", 0.0, 0),
                          row("", "**Tetti", "", 0.0, 0),
                          row("Tetti", "COPPI", "Coppo_Rosso", 1.25, 1),
                          row("Tetti", "ULTIMO", "Legno", 0.25, 1),
                      });
    // The three are MURO_ROTTO, SENZA_TIPO and the line without commas. Headers and the blank line
    // are not counted.
    EXPECT_EQ(incomplete, 3);
}

TEST(LayerPovDef, MissingFileEmptiesTheTable)
{
    AAR_LAYERPOV table;
    // The old row and the 7 below must both be gone after the failed read: failure empties the
    // table and sets the count to 0.
    table.push_back(row("A", "B", "C", 1.0, 1));
    int incomplete = 7;
    EXPECT_FALSE(table.readLayerPovDefFile(kFixture + ".manca", &incomplete));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(incomplete, 0);
    table.push_back(row("A", "B", "C", 1.0, 1));
    // A directory fails like a missing file, here with the count pointer left out.
    EXPECT_FALSE(table.readLayerPovDefFile(std::string(EDFX_SOURCE_DIR) + "/tests"));
    EXPECT_TRUE(table.empty());
}

TEST(LayerPovDef, LineEndsNeverReachTheFields)
{
    const std::string lf = "**Muri,\n***Esterni,\nMURO_EST,Stone1,1.0,1\n";
    const std::string crlf = "**Muri,\r\n***Esterni,\r\nMURO_EST,Stone1,1.0,1\r\n";
    std::vector<AA_LAYERPOV> expected = {
        row("", "**Muri", "", 0.0, 0),
        row("", "***Esterni", "", 0.0, 0),
        row("Muri%Esterni", "MURO_EST", "Stone1", 1.0, 1),
    };
    for (const std::string& text : {lf, crlf}) {
        AAR_LAYERPOV table;
        EXPECT_EQ(table.parseLayerPovDef(text), 0);
        expectRows(table, expected);
    }
    // A line that stops after the material: the material has no line end in it.
    AAR_LAYERPOV table;
    // Only "A,B" counts as incomplete. It keeps its two names and takes scale 0 and type 0, as no
    // line comes before it.
    EXPECT_EQ(table.parseLayerPovDef("A,B\r\nC,D,2,1\r\n"), 1);
    expectRows(table, {row("", "A", "B", 0.0, 0), row("", "C", "D", 2.0, 1)});
}

TEST(LayerPovDef, FieldsAsTheLineFormatReadsThem)
{
    // Reading goes field by field and stops at the first that fails; what was read before it
    // stays. "L,M,1,x" thus keeps scale 1 and falls back to type 9, while "L,,1,2" loses
    // everything after the layer. Spaces are kept in names but skipped before numbers, and a fifth
    // field is ignored.
    struct Case {
        const char* line;
        AA_LAYERPOV expected; // category empty: no header above
        bool complete;
    } cases[] = {
        {"L,M, 1.5, 2", row("", "L", "M", 1.5, 2), true},  {"L,M,-2e1,+1", row("", "L", "M", -20.0, 1), true},
        {"L,M,.5,2", row("", "L", "M", 0.5, 2), true},     {" L ,M ,1,2", row("", " L ", "M ", 1.0, 2), true},
        {"L,M,1.0 ,2", row("", "L", "M", 1.0, 9), false}, // the comma must follow the number
        {"L,M,1,x", row("", "L", "M", 1.0, 9), false},     {"L,M,1,99999999999", row("", "L", "M", 1.0, 9), false},
        {"L,M,nan,2", row("", "L", "M", 0.0, 9), false},   {"L,M,inf,2", row("", "L", "M", 0.0, 9), false},
        {"L,M,1e999,2", row("", "L", "M", 0.0, 9), false}, {"L,,1,2", row("", "L", "", 0.0, 9), false},
        {",M,1,2", row("", "", "", 0.0, 9), false},        {"L,M,3,4,5", row("", "L", "M", 3.0, 4), true},
    };
    for (const Case& c : cases) {
        AAR_LAYERPOV table;
        // The line before gives type 9, which a line without its own type keeps.
        std::string text = std::string("P,Q,1,9\n") + c.line + "\n";
        // "P,Q,1,9" is complete, so the count speaks for the case's own line alone.
        EXPECT_EQ(table.parseLayerPovDef(text), c.complete ? 0 : 1) << c.line;
        ASSERT_EQ(table.size(), 2u) << c.line;
        const AA_LAYERPOV& r = table[1];
        EXPECT_EQ(r.layerName, c.expected.layerName) << c.line;
        EXPECT_EQ(r.materialName, c.expected.materialName) << c.line;
        EXPECT_EQ(r.scale, c.expected.scale) << c.line;
        EXPECT_EQ(r.mappingType, c.expected.mappingType) << c.line;
    }
}

TEST(LayerPovDef, GroupsAndSubGroups)
{
    AAR_LAYERPOV table;
    // "***Sub" comes before any group, which gives "%Sub". "**G1" then drops that subgroup, so C
    // gets plain "G1", and "***S2" replaces S1 without touching G1.
    table.parseLayerPovDef("A,a,1,1\n***Sub,\nB,b,1,1\n**G1\nC,c,1,1\n***S1,x\nD,d,1,1\n"
                           "***S2,\nE,e,1,1\n**G2,\nF,f,1,1\n");
    std::vector<std::string> categories;
    for (const AA_LAYERPOV& r : table) categories.push_back(r.category);
    EXPECT_EQ(categories, (std::vector<std::string>{"", "", "%Sub", "", "G1", "", "G1%S1", "", "G1%S2", "", "G2"}));
    EXPECT_EQ(table[5].layerName, "***S1");
    EXPECT_EQ(table[5].materialName, "x");
    EXPECT_EQ(table[3].layerName, "**G1"); // a header without its comma
}

TEST(LayerPovDef, DecodesWindows1252AndKeepsLongLinesWhole)
{
    AAR_LAYERPOV table;
    // à, è, €, the curly quote 0x92 and the unassigned byte 0x81.
    EXPECT_EQ(table.parseLayerPovDef("PIET\xe0,Cer\xe8_\x80\x92\x81,1,0\r\n"), 0);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].layerName, "PIETà");
    // Fields come out as UTF-8. 0x92 becomes U+2019, and 0x81, which has no letter in
    // Windows-1252, becomes U+0081, written as the bytes C2 81.
    EXPECT_EQ(table[0].materialName, "Cerè_€’\xc2\x81");

    const std::string longName(600, 'L');
    EXPECT_EQ(table.parseLayerPovDef(longName + ",M,1,2\n"), 0);
    // Still one row: each parse replaces the table's former content instead of adding to it.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].layerName, longName);
    EXPECT_EQ(table[0].mappingType, 2);

    EXPECT_EQ(table.parseLayerPovDef(""), 0);
    EXPECT_TRUE(table.empty());
    // Lines that are empty or hold only spaces make no row and are not counted as incomplete.
    EXPECT_EQ(table.parseLayerPovDef("\r\n\n  \n"), 0);
    EXPECT_TRUE(table.empty());
}
