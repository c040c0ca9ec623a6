/*
 * Provides stateless text helpers over UTF-8 strings. Case conversion and the slower comparison
 * decode to code points, map them one by one and, for conversion, encode again. The remaining
 * helpers work on bytes: cutting text to a buffer without splitting a character, trimming,
 * splitting, file titles and printf-style formatting.
 */
#include "host/textutil.h"

#include <cstdio>
#include <cstring>

namespace gch {

std::u32string utf8Decode(std::string_view s)
{
    std::u32string out;
    // An upper bound, as a code point uses at least one byte.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives the length and the top bits. C3 A9 starts with 3, then (3 << 6)
            // | 0x29 gives 0xE9.
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A stray continuation byte or an invalid lead becomes one U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end is replaced byte by byte: a final E2 82 gives two U+FFFD.
        if (i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips the lead byte alone, so the byte that broke the sequence is decoded by itself:
            // C3 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

void utf8Append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For example 0x20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8Encode(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) utf8Append(out, c);
    return out;
}

char32_t foldCase(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32; // Latin-1 capitals, not the multiplication sign
    // Must precede the range below, whose even-capital rule would turn 0x178 into 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs, capital even, except the odd-based run 0x139..0x148, 0x179..0x17E
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x130 ? U'i' : c;
        return (c & 1) ? c : c + 1;
    }
    // Letters past Latin Extended-A, such as Greek and Cyrillic, are not folded.
    return c;
}

char32_t upperCase(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x131 ? U'I' : c;
        return (c & 1) ? c - 1 : c;
    }
    return c;
}

std::string foldCase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    // The byte length may change: U+0130 takes two bytes and folds to a one-byte i.
    for (char32_t c : utf8Decode(s)) utf8Append(out, foldCase(c));
    return out;
}

std::string upperCase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : utf8Decode(s)) utf8Append(out, upperCase(c));
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // ASCII fast path; fall back to full decoding only when needed.
    if (a.size() == b.size()) {
        bool ascii = true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            // Bytes before this point were ASCII on both sides, so one mismatch settles the
            // answer.
            if (x != y && foldCase(char32_t(x)) != foldCase(char32_t(y))) return false;
        }
        if (ascii) return true;
    }
    // Different byte lengths can still match, as with U+0130 and i, so the lengths are compared
    // after decoding.
    std::u32string da = utf8Decode(a), db = utf8Decode(b);
    if (da.size() != db.size()) return false;
    for (std::size_t i = 0; i < da.size(); ++i)
        if (foldCase(da[i]) != foldCase(db[i])) return false;
    return true;
}

std::size_t utf8FitPrefix(std::string_view s, std::size_t max)
{
    if (s.size() <= max) return s.size();
    // Backs up while the first byte left out is a continuation byte. For 61 C3 A9 and max 2, s[2]
    // is one, so n drops to 1 and the split character is left out whole.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

bool copyToBuffer(std::string_view text, char* buf, std::size_t size)
{
    if (!buf || size == 0) return false;
    // One byte is reserved for the terminator. A cut text is still copied and terminated, but the
    // result is false.
    std::size_t n = utf8FitPrefix(text, size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return n == text.size();
}

std::string trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> splitWords(std::string_view s)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    // Runs of blanks yield no empty words; a line break is not a separator and stays in its word.
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > b) out.emplace_back(s.substr(b, i - b));
    }
    return out;
}

std::string fileTitle(std::string_view path)
{
    // The folder goes first, so a dot in its name is not taken for the extension.
    auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    auto dot = path.rfind('.');
    // Only the last extension is removed, and a leading dot is kept: plan.v2.dwg gives plan.v2,
    // .cfg stays .cfg.
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

bool formatV(std::string& out, const char* format, va_list ap)
{
    // Cleared before formatting, so neither format nor the arguments may point into out.
    out.clear();
    va_list ap2;
    // The measuring pass uses up ap, so the writing pass needs its own copy.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    if (n < 0) {
        va_end(ap2);
        return false;
    }
    out.resize(static_cast<std::size_t>(n));
    // The extra byte is for the terminator, which lands on the one the string already has.
    std::vsnprintf(out.data(), out.size() + 1, format, ap2);
    va_end(ap2);
    return true;
}

} // namespace gch
