/*
 * Moves text between one-byte-per-character files and UTF-8 strings, and scans and prints numbers
 * without consulting a locale. On the way in, readFileBytes loads the whole file, TextLineReader
 * cuts lines out of that buffer and decodes each one as it is asked for. On the way out, lines or
 * whole texts are encoded first, given their line ends, and handed to writeFileBytesAtomic. The
 * scan functions share a cursor `i` that moves only on success, so a caller can chain them along a
 * line or try another form at the same place.
 */
#include "common/textline.h"

#include "win/atomicfile.h"
#include "win/codepage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

char32_t foldChar(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign; adding 32 would turn it into the division sign, 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A pairs capitals with the next code point.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1u;
    // In these two runs the capitals are the odd code points: 0x139 becomes 0x13A, while 0x13A
    // stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c + 1 : c;
    // The small form of this capital lies back in Latin-1, outside the pairs above.
    if (c == 0x178) return 0xFF;
    return c;
}

// Covers less than foldChar: beyond Latin-1 only the listed letters change, so 0x101 stays as it
// is although 0x100 folds to it.
char32_t upperChar(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xFF is left to the switch, since 32 less would give 0xDF, a different letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
    case 0x0161:
        return 0x0160;
    case 0x0153:
        return 0x0152;
    case 0x017E:
        return 0x017D;
    case 0x00FF:
        return 0x0178;
    default:
        return c;
    }
}

template <class F>
std::string mapChars(std::string_view text, F f)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        char32_t c = odNextCodePoint(text, i);
        if (c == kOdBadCodePoint)
            out.append(text.substr(start, i - start)); // kept as it was
        else
            odAppendUtf8(out, f(c));
    }
    return out;
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes) { return odCp1252ToUtf8(bytes); }

std::string utf8ToCp1252(std::string_view utf8, char replacement) { return odUtf8ToCp1252(utf8, replacement); }

std::string foldCaseUtf8(std::string_view text) { return mapChars(text, foldChar); }
std::string toUpperUtf8(std::string_view text) { return mapChars(text, upperChar); }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Folding keeps the byte length of every character, so texts of different lengths differ
    // and ASCII text is compared without building copies.
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
        // The first byte outside ASCII hands the whole comparison to the folded copies, because
        // single bytes of a longer character cannot be folded.
        if (x >= 0x80 || y >= 0x80) return foldCaseUtf8(a) == foldCaseUtf8(b);
        if (foldChar(x) != foldChar(y)) return false;
    }
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test keeps the cut at exactly the prefix's length in bytes; an empty prefix matches
    // any text.
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool readFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    std::error_code ec;
    // With `ec` given, a missing path yields false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool TextLineReader::open(const std::string& path)
{
    std::string bytes;
    bool ok = readFileBytes(path, bytes);
    // Replaced even after a failed read, so the reader then holds no lines rather than those of
    // the previous file.
    bytes_ = std::move(bytes);
    pos_ = 0;
    lineNumber_ = 0;
    return ok;
}

void TextLineReader::setBytes(std::string_view fileBytes)
{
    bytes_.assign(fileBytes);
    pos_ = 0;
    lineNumber_ = 0;
}

bool TextLineReader::readTextLine(std::string& line)
{
    if (pos_ >= bytes_.size()) return false;
    std::string_view all(bytes_);
    size_t eol = all.find('\n', pos_);
    std::string_view raw = all.substr(pos_, eol == std::string_view::npos ? all.npos : eol - pos_);
    // Stepping past the LF means "a\n" gives one line, not a second empty one, while "a\n\nb"
    // gives "a", "" and "b".
    pos_ = eol == std::string_view::npos ? all.size() : eol + 1;
    // Text mode turns CR LF into LF, and one CR or LF at the end is removed.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    line = cp1252ToUtf8(raw);
    ++lineNumber_;
    return true;
}

std::vector<std::string> splitTextLines(std::string_view fileBytes)
{
    std::vector<std::string> lines;
    TextLineReader reader(fileBytes);
    std::string line;
    while (reader.readTextLine(line)) lines.push_back(line);
    return lines;
}

bool readTextFileLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string bytes;
    if (!readFileBytes(path, bytes)) return false;
    lines = splitTextLines(bytes);
    return true;
}

std::string encodeTextLines(const std::vector<std::string>& lines, bool crlf)
{
    std::string out;
    for (const std::string& l : lines) {
        // The last line gets an ending too, so splitting a file without a final line end and
        // encoding it again adds one.
        out += utf8ToCp1252(l);
        out += crlf ? "\r\n" : "\n";
    }
    return out;
}

bool writeFileBytesAtomic(const std::string& path, std::string_view bytes)
{
    std::string error;
    return writeFileAtomically(path, bytes, error);
}

namespace {

// The range from tab to CR also takes in LF, vertical tab and form feed.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

bool scanCInt(std::string_view s, size_t& i, int& out)
{
    size_t j = i;
    while (j < s.size() && isCSpace(s[j])) ++j;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    if (j >= s.size() || s[j] < '0' || s[j] > '9') return false;
    long long v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        v = v * 10 + (s[j] - '0');
        // Checked at each digit, so `v` cannot overflow however long the number is. 2147483648
        // must pass here because it is valid after a minus sign; the range test below refuses it
        // without one.
        if (v > 2147483648LL) return false;
        ++j;
    }
    if (negative) v = -v;
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = static_cast<int>(v);
    i = j;
    return true;
}

// `i` may be at most s.size(). On "ab,cd" from 0 it gives "ab" and leaves `i` at 2, on the comma,
// for scanComma to take.
bool scanCField(std::string_view s, size_t& i, std::string& out)
{
    size_t end = s.find(',', i);
    if (end == std::string_view::npos) end = s.size();
    if (end == i) return false;
    out.assign(s.substr(i, end - i));
    i = end;
    return true;
}

bool scanComma(std::string_view s, size_t& i)
{
    if (i >= s.size() || s[i] != ',') return false;
    ++i;
    return true;
}

bool isBlankText(std::string_view s)
{
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

bool scanCReal(std::string_view s, size_t& i, double& out)
{
    size_t j = i;
    while (j < s.size() && isCSpace(s[j])) ++j;
    size_t start = j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers and "." is not.
    size_t digits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        ++j;
        ++digits;
    }
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            ++j;
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        // The exponent is taken only if a digit follows: "2e+x" reads as 2 and leaves `i` at the
        // "e".
        if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
            while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
            j = k;
        }
    }
    std::string_view num = s.substr(start, j - start);
    // std::from_chars accepts a leading minus but no plus.
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    double v = 0.0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec != std::errc() || end != num.data() + num.size() || !std::isfinite(v)) return false;
    out = v;
    i = j;
    return true;
}

std::string formatCFixed(double value, int decimals)
{
    std::string out;
    appendCFixed(out, value, decimals);
    return out;
}

void appendCFixed(std::string& out, double value, int decimals)
{
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The clamp also bounds the length: the largest double has 309 digits before the point, so
    // with sign, point and 100 decimals it needs 411 characters of the buffer.
    decimals = std::clamp(decimals, 0, 100);
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += decimals ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
        return;
    }
    out.append(buf, end);
}

bool writeTextFileCrLf(const std::string& path, std::string_view utf8)
{
    const std::string bytes = utf8ToCp1252(utf8);
    std::string crlf;
    crlf.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        // Each LF gets a CR whatever stands before it, so the text must come with bare LF ends; CR
        // LF would become CR CR LF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return writeFileBytesAtomic(path, crlf);
}
