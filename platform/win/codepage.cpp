/*
 * Converts text between Windows-1252 bytes and UTF-8, with single code points as the step between
 * them. Towards UTF-8 each byte is mapped to its code point and encoded; the other way one code
 * point at a time is decoded and its byte searched for, with a replacement where there is none.
 * Both directions share one table, so a byte changed by one is restored by the other.
 */
#include "win/codepage.h"

namespace {

// Entry k belongs to byte 0x80 + k. No value may appear twice, or odCp1252Byte would find the
// first byte for both.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char32_t odCp1252CodePoint(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
    return b;
}

int odCp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == c) return 0x80 + k;
    return -1;
}

void odAppendUtf8(std::string& out, char32_t c)
{
    // The shortest form is chosen by range: 0x20AC takes three bytes, E2 82 AC.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must keep `i` below s.size(), since the first byte is read unchecked.
char32_t odNextCodePoint(std::string_view s, size_t& i)
{
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = b & 0x07;
    } else {
        ++i;
        return kOdBadCodePoint;
    }
    // i + extra is the sequence's last byte, which must lie inside the text.
    if (i + extra >= s.size()) {
        ++i;
        return kOdBadCodePoint;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80) {
            // Only the first byte is given up, so the one that broke the sequence is read again:
            // C3 41 yields a bad character, then 'A'.
            ++i;
            return kOdBadCodePoint;
        }
        c = (c << 6) | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kOdBadCodePoint;
    }
    i += extra + 1;
    return c;
}

std::string odCp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            odAppendUtf8(out, odCp1252CodePoint(b));
    }
    return out;
}

std::string odUtf8ToCp1252(std::string_view utf8, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = odNextCodePoint(utf8, i);
        // A broken sequence may cost several replacements: a text ending in E2 82 gives two.
        int b = c == kOdBadCodePoint ? -1 : odCp1252Byte(c);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}
