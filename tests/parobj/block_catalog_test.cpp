// The index of the block catalogue: catalog.ini read whatever its line ends, written and read
// back, refused as a whole when a group is cut short; names that would leave the catalogue
// folder refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parobj/block_catalog.h"

namespace {

// Builds index lines in memory, feeds them to the parser and compares the slots that come out,
// with no file opened. groupLines supplies a well-formed group for the tests to alter: a preamble
// line, the section header, the "#=" line with the group name, then the slots, so slot k sits at
// lines[3 + k]. The parser tests overwrite slot lines or ask for fewer slots, then check whether
// parseCatalogLines accepts the result. Fresh groups and file names are checked on their own,
// without the parser.
std::vector<std::string> groupLines(const std::string& name, const std::string& end, int slots = kCatalogSlots)
{
    std::vector<std::string> lines{"intestazione", "[catalog]" + end, "#=" + name + end};
    for (int k = 0; k < slots; ++k) lines.push_back(name + std::to_string(k) + "=?,?,R,R,R,N,\"\"" + end);
    return lines;
}

TEST(CatalogIndex, ANewGroupHasTwentyEmptySlotsNamedAfterIt)
{
    const CatalogGroup g = newCatalogGroup("Arredi");
    EXPECT_EQ(g.slots[0].key, "Arredi0");
    EXPECT_EQ(g.slots[19].key, "Arredi19");
    for (const CatalogSlot& s : g.slots) {
        EXPECT_EQ(s.scaleX + s.scaleY + s.scaleZ, "RRR");
        EXPECT_EQ(s.layer, "?");
        EXPECT_FALSE(s.hasDrawing);
    }
}

TEST(CatalogIndex, TheStoreyFlagIsReadWhateverTheLineEnds)
{
    // The storey flag is the last character before the line end, so a stray CR left on the line
    // must not hide it.
    for (const std::string end : {"", "\r", "\r\r", "\n", "\r\n", "\r\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::vector<std::string> lines = groupLines("Arredi", end);
        // Slot 0: the comma inside the quotes belongs to the description and must not split the
        // field, and the 1 after the closing quote sets onStorey.
        lines[3] = "Tavolo=MOBILI,!,1.000000,2.000000,3.000000,S,\"Tavolo, da pranzo\"1" + end;
        lines[4] = "Sedia=?,45.000000,S,S,S,N" + end; // no description
        std::vector<CatalogGroup> groups;
        ASSERT_TRUE(parseCatalogLines(lines, groups));
        ASSERT_EQ(groups.size(), 1u);
        const CatalogSlot& t = groups[0].slots[0];
        EXPECT_EQ(t.key, "Tavolo");
        EXPECT_EQ(t.layer, "MOBILI");
        EXPECT_EQ(t.rotation, "!");
        EXPECT_EQ(t.scaleZ, "3.000000");
        EXPECT_EQ(t.explode, 'S');
        EXPECT_EQ(t.description, "Tavolo, da pranzo");
        EXPECT_TRUE(t.onStorey);
        EXPECT_FALSE(groups[0].slots[1].onStorey);
        EXPECT_EQ(groups[0].slots[1].description, "");
        EXPECT_FALSE(groups[0].slots[2].onStorey);
        // Written and read back, nothing changes.
        std::vector<CatalogGroup> again;
        // The comparison is between two written forms, not with the input lines, so the writer may
        // normalise line ends and omitted descriptions as long as a second pass gives the same
        // text.
        ASSERT_TRUE(parseCatalogLines(catalogLines(groups), again));
        EXPECT_EQ(catalogLines(again), catalogLines(groups));
        EXPECT_TRUE(again[0].slots[0].onStorey);
    }
}

TEST(CatalogIndex, BrokenIndexesAreRefusedWhole)
{
    std::vector<CatalogGroup> groups;
    // One slot short of the twenty a group needs; the output list must stay empty, with no partial
    // group left in it.
    EXPECT_FALSE(parseCatalogLines(groupLines("A", "\r\n", 19), groups)); // a group of 19 slots
    EXPECT_TRUE(groups.empty());
    std::vector<std::string> lines = groupLines("A", "");
    lines[5] = "Corto=?,?,R,R,R"; // six items
    EXPECT_FALSE(parseCatalogLines(lines, groups));
    lines = groupLines("A", "");
    // An unset field is written as "?", so nothing between two commas counts as damage and not as
    // a default.
    lines[5] = "Vuoto=?,,R,R,R,N,\"\""; // an empty field
    EXPECT_FALSE(parseCatalogLines(lines, groups));
    EXPECT_FALSE(parseCatalogLines({"#=A", "x=?,?,R,R,R,N"}, groups)); // no [CATALOG]
    // Two groups: the second is read too.
    lines = groupLines("A", "");
    std::vector<std::string> second = groupLines("B", "");
    // Skips the second group's preamble and section header, since both groups belong under one
    // [catalog] section.
    lines.insert(lines.end(), second.begin() + 2, second.end());
    ASSERT_TRUE(parseCatalogLines(lines, groups));
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].slots[19].key, "B19");
}

TEST(CatalogIndex, NamesThatWouldLeaveTheFolderAreNoFileNames)
{
    // Separators of both kinds, a drive colon, wildcards, quotes, control characters and a
    // trailing dot are refused on whatever platform runs the test.
    for (const char* bad : {"", "../x", "..", "a/b", "a\\b", "c:x", "a*b", "a?", "x.", "\t", "a\"b"})
        EXPECT_FALSE(isCatalogFileName(bad)) << bad;
    // An inner dot, a space and accented letters remain valid.
    for (const char* good : {"Tavolo", "Arredi19", "sedia 2", "àèé", "a.b"}) EXPECT_TRUE(isCatalogFileName(good)) << good;
}

} // namespace
