// The format of EDFIMNU.LST: menus, titles, entries with their pictures, labels and words, and
// the line each fault is reported at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parobj/image_menus.h"

namespace {

// Checks the parser's verdict against `expectOk` and hands back the menus either way, so a test
// can look at them after a fault too. `line` starts at 0, and `errorLine` receives it only when
// the caller asks for the position.
std::vector<ImageMenu> parse(const std::vector<std::string>& lines, bool expectOk = true, int* errorLine = nullptr)
{
    std::vector<ImageMenu> menus;
    int line = 0;
    EXPECT_EQ(parseImageMenuLines(lines, menus, line), expectOk);
    if (errorLine) *errorLine = line;
    return menus;
}

TEST(ImageMenuFile, EntriesTakeTheirPictureLabelAndEndedWords)
{
    struct Case {
        const char* line;
        const char* picture;
        const char* label;
        std::vector<std::string> words;
    };
    // A missing or empty label falls back to the picture's name, as in "[FIN,]". Doubled brackets
    // count as one pair, and without a closing bracket the rest of the line is the picture.
    const Case cases[] = {
        {"[PORTA] OGGETTO;", "PORTA", "PORTA", {"OGGETTO"}},
        // The last word without ';' is dropped, as is everything after ';'.
        {"[PORTA,Porta interna] OGGETTO PORTA1A", "PORTA", "Porta interna", {"OGGETTO"}},
        {"[PORTA,Porta] OGGETTO PORTA1A; resto ignorato", "PORTA", "Porta", {"OGGETTO", "PORTA1A"}},
        // Separators in a row make no empty or repeated word.
        {"[FIN]  *-INSERT   blocco ;", "FIN", "FIN", {"*-INSERT", "blocco"}},
        {"[FIN,] LINE;", "FIN", "FIN", {"LINE"}},
        {"[[FIN]]", "FIN", "FIN", {}},
        {"[SENZA chiusa", "SENZA chiusa", "SENZA chiusa", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const auto menus = parse({"**M", "[Titolo]", k.line});
        // Stops here on any other count, since the next lines index the first menu and its first
        // entry.
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_EQ(menus[0].entries.size(), 1u);
        const ImageMenuEntry& e = menus[0].entries[0];
        EXPECT_EQ(e.picture, k.picture);
        EXPECT_EQ(e.label, k.label);
        EXPECT_EQ(e.words, k.words);
    }
}

TEST(ImageMenuFile, MenusTitlesAndTheLastDefinitionOfAName)
{
    // The line before the first "**" belongs to no menu, and of "** PRIMO altro" only the first
    // word is the name. A title counts with or without its brackets.
    const auto menus = parse({"testo prima dei menu", "** PRIMO altro", "[Il primo]", "[A] X;", "[B] Y;",
                              "**secondo", "Senza parentesi", "**primo", "[Di nuovo]"});
    // The repeated name is not merged: "PRIMO" and "primo" both stay in the list. The lookup
    // ignores case and takes the later one, hence "Di nuovo" and not "Il primo".
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].name, "PRIMO");
    EXPECT_EQ(menus[0].title, "Il primo");
    EXPECT_EQ(menus[0].entries.size(), 2u);
    EXPECT_EQ(menus[1].title, "Senza parentesi");
    EXPECT_TRUE(menus[1].entries.empty());
    const ImageMenu* found = findImageMenu(menus, "Primo");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, "Di nuovo");
    EXPECT_EQ(findImageMenu(menus, "terzo"), nullptr);
}

TEST(ImageMenuFile, FaultsAreReportedAtTheirLineAndLeaveNoMenu)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int line;
    };
    // Lines count from 1. A fault found only when the input runs out is reported at the last line
    // when no menu came (3 of 3), but one past it when the title is still due (2 after a single
    // line).
    const Case cases[] = {
        {"no menu line", {"a", "b", "c"}, 3},
        {"menu without a name", {"x", "**  ", "[T]"}, 2},
        {"empty title", {"**M", "[]"}, 2},
        {"no title line", {"**M"}, 2},
        {"empty picture", {"**M", "[T]", "[A] X;", "[] Y;"}, 4},
        {"second menu broken", {"**M", "[T]", "[A] X;", "**N", "]"}, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int line = 0;
        const auto menus = parse(k.lines, false, &line);
        EXPECT_EQ(line, k.line);
        // One fault empties the whole result: in the last case the complete menu M is dropped
        // along with the broken N.
        EXPECT_TRUE(menus.empty());
    }
}

} // namespace
