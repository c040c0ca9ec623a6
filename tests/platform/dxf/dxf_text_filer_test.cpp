// The text filer's own reading: group splitting at every length of a text (no byte past its
// end is read), marks, and numbers exactly as the standard parse gives them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dxf/OdDxfTextFiler.h"

namespace {

struct Group {
    int code;
    std::string value;
    int line;
    bool operator==(const Group&) const = default;
};

std::vector<Group> readAll(OdDxfTextFiler& f)
{
    std::vector<Group> out;
    for (int c; (c = f.nextItem()) != OdDbDxfFiler::kEndOfFile;)
        out.push_back({c, std::string(f.currentValue()), f.currentLine()});
    return out;
}

// A text in a buffer of exactly its size, so that a read past its end is caught.
struct Exact {
    std::unique_ptr<char[]> bytes;
    std::string_view text;
    explicit Exact(std::string_view s) : bytes(new char[s.size() ? s.size() : 1])
    {
        std::memcpy(bytes.get(), s.data(), s.size());
        text = std::string_view(bytes.get(), s.size());
    }
};

uint64_t bitsOf(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// What a number group must read as: the standard parse of the value without the spaces
// around it and a leading '+'.
bool expectedNumber(std::string_view v, double& d)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(d);
}

std::vector<std::string> numberTexts()
{
    std::vector<std::string> t = {
        "0.0", "-0.0", "0", "-0", "5.", "-5.", ".5", "-.5", "007.250", "000000000000000000001.5", "1e5", "-2.5E-3",
        " 12.5", "12.5 ", "\t3.25", "+3.25", "9007199254740992", "9007199254740993", "9007199254740994",
        "9007199254740995", "900719925474099.3", "900719925474099.5", "4503599627370496.5", "4503599627370497.5",
        "0.1", "0.2", "0.3", "1.7976931348623157", "123456789.123456789", "1234567.123456789012", "9999999.999999999",
        "0.0000000000000000000001", "0.00000000000000000000015", "1.0000000000000002", "0.9999999999999999",
        "3.6999999999999997", "5.300000000000001", "18446744073709551615", "18446744073709551616",
        "9999999999999999999", "99999999999999999999", "1.2345678901234567890123", "12345678", "123456789",
        "1234567.8", "12345678.9", "-1234567.12345678", "0.12345678", "0.123456789", "12.3456789012345678",
        "2.2250738585072014e-308", "4.9e-324", "1e400", "1.5.2", "1,5", "abc", "", "-", "--1", "0x10", "nan", "inf",
        "1e", "5.\r", "7 7", "1.5\r\r"};
    // Shortest forms and fixed forms of many digits, as writers put them.
    std::mt19937_64 rng(20261227);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    char buf[64];
    for (int i = 0; i < 4000; ++i) {
        const double scale = std::pow(10.0, static_cast<int>(rng() % 16) - 8);
        double v = (unit(rng) - 0.5) * scale;
        t.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
        t.emplace_back(buf,
                       std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, static_cast<int>(rng() % 20)).ptr);
    }
    // Mantissas around 2^53 and ties at every length after the point.
    for (uint64_t m : {(1ull << 53) - 2, (1ull << 53) - 1, 1ull << 53, (1ull << 53) + 1, (1ull << 54) + 1,
                       9999999999999999999ull, 1000000000000000005ull})
        for (int after = 0; after <= 19; ++after) {
            std::string d = std::to_string(m);
            if (after >= static_cast<int>(d.size())) d.insert(0, after - d.size() + 1, '0');
            d.insert(d.size() - after, ".");
            t.push_back(d);
            t.push_back(d + "5");
            t.push_back("-" + d + "49");
        }
    return t;
}

TEST(DxfTextFiler, NumbersReadBitForBitAsTheStandardParse)
{
    const std::vector<std::string> values = numberTexts();
    // Each value as a group among others (room to read a word at a time after it), as the last
    // group with and without its final line end, and on CR LF lines.
    const std::string after = " 20\n1.0\n  0\nLINE\n  0\nEOF\n";
    for (const std::string& v : values) {
        double want = 0;
        const bool ok = expectedNumber(v, want);
        for (const std::string& text : {" 10\n" + v + "\n" + after, " 10\n" + v + "\n", " 10\n" + v,
                                        " 10\r\n" + v + "\r\n" + after}) {
            if (text == " 10\n") continue; // no value line at all

            const Exact e(text);
            OdDxfTextFiler f(nullptr);
            f.setText(e.text);
            ASSERT_EQ(f.nextItem(), 10) << v;
            const double got = f.rdDouble();
            if (ok) {
                EXPECT_EQ(bitsOf(got), bitsOf(want)) << "'" << v << "' read as " << got << ", expected " << want;
                EXPECT_EQ(f.filerStatus(), eOk) << v;
            } else {
                EXPECT_EQ(got, 0.0) << v;
                EXPECT_NE(f.filerStatus(), eOk) << v;
                EXPECT_NE(f.errorMessage().find("is not a number (group 10)"), std::string::npos) << f.errorMessage();
            }
        }
    }
}

TEST(DxfTextFiler, NumbersNearTheEndOfTheTextReadAsTheStandardParse)
{
    // A decimal read a word at a time reads a little past its end: with every number of bytes
    // from none to well past a word's reach left after the value, in a buffer of exactly the
    // text's size, every form reads as the standard parse gives it and nothing past the text.
    const std::vector<std::string> values = {"0.0",
                                             "7",
                                             "-1234567.123456789012",
                                             "1234.5678901234567",
                                             "9999999.999999999",
                                             "0.30000000000000004",
                                             "12345678.5",
                                             "-0.000000000000001",
                                             "4503599627370497.5"};
    for (const std::string& v : values) {
        double want = 0;
        ASSERT_TRUE(expectedNumber(v, want)) << v;
        for (size_t left = 0; left <= 40; ++left) {
            // The value's line end, comment groups and blanks after the last group fill the room.
            std::string tail = left ? "\n" : "";
            while (tail.size() + 8 <= left) tail += "999\nabc\n";
            if (tail.size() < left) tail += std::string(left - tail.size(), ' ');
            const Exact e(" 10\n" + v + tail);
            OdDxfTextFiler f(nullptr);
            f.setText(e.text);
            ASSERT_EQ(f.nextItem(), 10) << v;
            EXPECT_EQ(bitsOf(f.rdDouble()), bitsOf(want)) << "'" << v << "' with " << left << " bytes after it";
            EXPECT_EQ(f.filerStatus(), eOk) << v << ": " << f.errorMessage();
        }
    }
}

// The groups of a text split by its lines: the reference the filer's splitting is held to.
// False when a code line has no value line after it.
bool referenceGroups(std::string_view t, std::vector<Group>& out)
{
    std::vector<std::string> lines;
    for (size_t p = 0; p < t.size();) {
        const size_t nl = t.find('\n', p);
        std::string l(t.substr(p, (nl == std::string_view::npos ? t.size() : nl) - p));
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
        p = nl == std::string_view::npos ? t.size() : nl + 1;
    }
    for (size_t i = 0; i < lines.size(); i += 2) {
        // Blanks after the last group, without a line end, are not a group.
        if (i + 1 == lines.size() && t.back() != '\n' && lines[i].find_first_not_of(" \t") == std::string::npos)
            break;
        if (i + 1 == lines.size()) return false;
        out.push_back({std::stoi(lines[i]), lines[i + 1], static_cast<int>(i) + 1});
    }
    return true;
}

TEST(DxfTextFiler, GroupsSplitAtEveryLengthOfTheText)
{
    // Every width of code line writers use, CR LF among LF, values empty, long (across the
    // 64-byte windows) and of one byte, and more groups than are split ahead at a time.
    std::string text;
    const std::string longValue(150, 'x');
    for (int i = 0; i < 40; ++i) {
        text += "  0\nLINE\n  5\n" + std::to_string(100 + i) + "\n100\nAcDbEntity\n";
        text += i % 3 ? " 10\n1.5\n" : " 10\r\n1.5\r\n";
        text += "1001\nEDFX\n1000\n\n   8\n0\n62\n7\n";
        if (i % 7 == 0) text += "  1\n" + longValue + "\n 1\nA\n";
    }
    for (size_t len = 0; len <= text.size(); ++len) {
        const Exact e(std::string_view(text).substr(0, len));
        std::vector<Group> want;
        const bool complete = referenceGroups(e.text, want);
        OdDxfTextFiler f(nullptr);
        f.setText(e.text);
        const std::vector<Group> got = readAll(f);
        ASSERT_EQ(got, want) << "text cut at " << len;
        ASSERT_EQ(f.filerStatus() == eOk, complete) << "text cut at " << len << ": " << f.errorMessage();
        if (!complete) {
            EXPECT_NE(f.errorMessage().find("without its value"), std::string::npos) << f.errorMessage();
        }
    }
}

TEST(DxfTextFiler, MarksAndPushedGroupsComeBackToTheSameGroups)
{
    std::string text;
    for (int i = 0; i < 300; ++i) text += "  0\nLINE\n 10\n" + std::to_string(i) + ".25\n 20\n2.0\n";
    text += "  0\nEOF\n";
    const Exact e(text);
    OdDxfTextFiler f(nullptr);
    f.setText(e.text);
    const std::vector<Group> all = readAll(f);
    ASSERT_EQ(all.size(), 901u);
    // Marks taken at every kind of place (after a push-back too), read on, then come back to.
    for (size_t at : {0u, 1u, 127u, 128u, 129u, 255u, 256u, 500u, 899u}) {
        f.setText(e.text);
        for (size_t k = 0; k < at; ++k) f.nextItem();
        const bool pushed = at % 2 == 1;
        if (pushed) f.pushBackItem();
        const OdDxfTextFiler::Mark m = f.mark();
        for (int k = 0; k < 200 && f.nextItem() != OdDbDxfFiler::kEndOfFile; ++k) {
        }
        f.reset(m);
        const size_t from = pushed ? at - 1 : at;
        const std::vector<Group> rest = readAll(f);
        ASSERT_EQ(rest, std::vector<Group>(all.begin() + static_cast<long>(from), all.end())) << "mark at " << at;
    }
    // A point read whole, its last coordinate missing, and the group after it left unread.
    f.setText(e.text);
    f.nextItem();
    ASSERT_EQ(f.nextItem(), 10);
    const OdGePoint3d p = f.rdPoint3d();
    EXPECT_EQ(p, OdGePoint3d(0.25, 2.0, 0.0));
    EXPECT_EQ(f.nextItem(), 0);
    EXPECT_EQ(f.currentValue(), "LINE");
}

} // namespace
