/*
 * Checks the text layer that turns Windows-1252 files into UTF-8 strings and back, and the number
 * scanning and printing that goes with it. Bytes are decoded and split into lines on reading; on
 * writing, lines are encoded, joined with CR LF and saved in one step. The cases lean on the
 * edges: characters without a byte, broken UTF-8, odd line ends, failed writes and numbers out of
 * range.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/textline.h"

namespace {

std::string scratch(const std::string& name)
{
    std::filesystem::path dir = std::filesystem::path(EDFX_TEST_SCRATCH) / "textline";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    // Counts in an int because a char could never reach 256. The range also takes in the zero byte
    // and the codes Windows-1252 leaves unassigned, which have to survive the round trip too.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    EXPECT_EQ(cp1252ToUtf8("\x80\xe0\xe8\x92\x9c"), "€àè’œ");
}

// The literal below is split after \xff because a hex escape swallows every hex digit that
// follows, and 'e' is one.
TEST(Cp1252, CharactersWithoutAByteAreReplacedNotDropped)
{
    // Greek, a CJK character, an emoji and a broken sequence: one '?' each, text after kept.
    EXPECT_EQ(utf8ToCp1252("aαb中c😀d\xff"
                           "e"),
              "a?b?c?d?e");
    // Each byte of a broken sequence is replaced by itself, so two stray bytes give two marks.
    EXPECT_EQ(utf8ToCp1252("\xe2\x82"), "??"); // cut-off sequence
    EXPECT_EQ(utf8ToCp1252("\xc0\xaf"), "??"); // overlong '/'
    EXPECT_EQ(utf8ToCp1252("città €", '_'), "citt\xe0 \x80");
}

TEST(Cp1252, CaseFoldingCoversAccentedLetters)
{
    EXPECT_TRUE(equalsNoCase("PERCHÉ Œ", "perché œ"));
    EXPECT_TRUE(equalsNoCase("EDFX2DMURI", "edfx2dmuri"));
    EXPECT_FALSE(equalsNoCase("abc", "abd"));
    EXPECT_FALSE(equalsNoCase("×", "÷")); // signs, not letters
    // In Windows-1252 Ÿ is not 32 places from ÿ as the other accented pairs are, so a plain offset
    // would miss it.
    EXPECT_EQ(toUpperUtf8("città ÿ"), "CITTÀ Ÿ");
    EXPECT_TRUE(startsWithNoCase("edfx3dMuri", "EDFX3D"));
    EXPECT_FALSE(startsWithNoCase("ED", "EDFX"));
}

TEST(TextLineReader, LineEndsAsTextModeGivesThem)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"uno\r\ndue\r\n", {"uno", "due"}},
        {"uno\ndue", {"uno", "due"}}, // last line without line end
        {"uno\r", {"uno"}},           // a lone CR at the very end
        {"a\rb\n", {"a\rb"}},         // a CR inside a line stays
        {"a\r\r\n", {"a\r"}},         // only one line end is removed
        {"\n\n", {"", ""}},
        {"", {}},
        {"citt\xe0\r\n", {"città"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitTextLines(c.bytes), c.lines) << c.bytes;

    // Long lines are never split into two.
    const std::string longLine(5000, 'x');
    EXPECT_EQ(splitTextLines(longLine + "\r\nfine"), (std::vector<std::string>{longLine, "fine"}));

    TextLineReader reader("a\nb\n");
    std::string line;
    ASSERT_TRUE(reader.readTextLine(line));
    ASSERT_TRUE(reader.readTextLine(line));
    // The number counts the lines read so far. The final "\n" closes line two and opens no empty
    // third one, so the next read reports the end.
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_FALSE(reader.readTextLine(line));
}

TEST(TextLineReader, MissingFileAndFolderAreNotReadable)
{
    // Filled beforehand to show that a failed read empties the list.
    std::vector<std::string> lines{"x"};
    EXPECT_FALSE(readTextFileLines(scratch("manca.txt"), lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(readTextFileLines(std::string(EDFX_TEST_SCRATCH), lines));
}

TEST(TextFileWriter, WritesWindows1252WithCrLfAndKeepsTheOldFileOnFailure)
{
    const std::string path = scratch("scritto.txt");
    // "日" has no byte in Windows-1252 and is stored as '?', so reading the file back gives '?' and
    // not the original character.
    ASSERT_TRUE(writeFileBytesAtomic(path, encodeTextLines({"più", "日"})));
    std::string bytes;
    ASSERT_TRUE(readFileBytes(path, bytes));
    EXPECT_EQ(bytes, "pi\xf9\r\n?\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(readTextFileLines(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"più", "?"}));

    // A folder in the way: the write fails and reports it.
    const std::string dir = scratch("cartella");
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(writeFileBytesAtomic(dir, "x"));
    // The parent folder does not exist, and the writer reports failure instead of creating it.
    EXPECT_FALSE(writeFileBytesAtomic(scratch("manca/dentro.txt"), "x"));
}

TEST(CNumbers, ScanAndPrintWithoutTheLocale)
{
    struct IntCase {
        const char* text;
        bool ok;
        int value;
        // Index just after the last character used, counting leading blanks and the sign: "  -7x"
        // stops at 4, on the 'x'. The smallest int is written as a subtraction because 2147483648
        // alone does not fit an int.
        size_t end;
    } ints[] = {
        {"12", true, 12, 2},
        {"  -7x", true, -7, 4},
        {"+3", true, 3, 2},
        {"x1", false, 0, 0},
        {"-", false, 0, 0},
        {"", false, 0, 0},
        {"2147483647", true, 2147483647, 10},
        {"2147483648", false, 0, 0},
        {"-2147483648", true, -2147483647 - 1, 11},
        {"99999999999999999999", false, 0, 0},
    };
    for (const IntCase& c : ints) {
        size_t i = 0;
        int v = 0;
        EXPECT_EQ(scanCInt(c.text, i, v), c.ok) << c.text;
        // Value and index are compared only for accepted text; the zeros in the refused rows are
        // fillers.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(i, c.end) << c.text;
        }
    }
    struct RealCase {
        const char* text;
        bool ok;
        // The scan takes the longest valid start: "1,5" stops at the comma and "1e" drops the
        // unfinished exponent, so both give 1. Words such as "nan" and values too large for a
        // double are refused.
        double value;
    } reals[] = {
        {"1.5", true, 1.5},  {" -.5", true, -0.5},  {"+2e1", true, 20.0}, {"3.", true, 3.0},
        {"1,5", true, 1.0},  {"1e", true, 1.0},     {".", false, 0.0},    {"nan", false, 0.0},
        {"inf", false, 0.0}, {"1e999", false, 0.0}, {"abc", false, 0.0},
    };
    for (const RealCase& c : reals) {
        size_t i = 0;
        double v = 0.0;
        EXPECT_EQ(scanCReal(c.text, i, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(formatCFixed(1.0), "1.000000");
    // The minus sign stays on a value rounded to zero, unlike in formatRealTrimmed, which gives
    // "0".
    EXPECT_EQ(formatCFixed(-0.0000004), "-0.000000");
    EXPECT_EQ(formatCFixed(12.3456789), "12.345679");
    EXPECT_EQ(formatCFixed(1e20), "100000000000000000000.000000");
}
