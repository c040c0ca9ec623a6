#include "dxf/OdDxfTextFiler.h"

#include "win/codepage.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "db/OdDbDatabase.h"
#include "db/OdDbFieldsRead.h"

namespace {
constexpr double kDegPerRad = 180.0 / OdaPI;
constexpr size_t kReleaseStep = 16u << 20;

std::string_view trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool validUtf8(std::string_view s);

// Digits eight bytes at a time: a byte b is a digit when b - '0' and b + 0x46 both keep the high
// bit clear.
constexpr uint64_t kZeros = 0x3030303030303030ull;

// The high bit of each byte of w that is no digit (exact up to the first such byte).
inline uint64_t nonDigits(uint64_t w) { return ((w + 0x4646464646464646ull) | (w - kZeros)) & 0x8080808080808080ull; }

// The number the first k digits of w make (k from 1 to 8), whatever the bytes after them: pairs,
// then fours, then eight combined by multiplies.
inline uint64_t digitsOf(uint64_t w, int k)
{
    w = (w - kZeros) << (64 - 8 * k);
    w = w * 10 + (w >> 8);
    w = (((w & 0x000000FF000000FFull) * 0x000F424000000064ull) +
         (((w >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
        32;
    return static_cast<uint32_t>(w);
}

// A group code line as writers pad it, its '\n' left out: three places right-aligned ("  0",
// " 10", "100") or four digits ("1001"), maybe with a CR. False for any other line, which the
// general parse then reads.
inline bool paddedCode(const char* s, size_t len, int& code)
{
    if (len >= 4 && s[len - 1] == '\r') --len;
    if (len == 3) {
        const unsigned d2 = static_cast<unsigned>(s[2] - '0'), d1 = static_cast<unsigned>(s[1] - '0');
        if (d2 > 9) return false;
        if (d1 <= 9) {
            const unsigned d0 = static_cast<unsigned>(s[0] - '0');
            if (d0 <= 9)
                code = static_cast<int>(d0 * 100 + d1 * 10 + d2);
            else if (s[0] == ' ')
                code = static_cast<int>(d1 * 10 + d2);
            else
                return false;
            return true;
        }
        if (s[0] != ' ' || s[1] != ' ') return false;
        code = static_cast<int>(d2);
        return true;
    }
    if (len != 4) return false;
    uint32_t w4;
    std::memcpy(&w4, s, 4);
    // The four bytes above the code's read as digits, so that only the code's are tested.
    const uint64_t w = w4 | 0x3030303000000000ull;
    if (nonDigits(w)) return false;
    const int v = static_cast<int>(digitsOf(w, 4));
    if (v > 1071) return false;
    code = v;
    return true;
}

// The double nearest to w / 10^after (ties to even), for w of at least 2^53 and after up to 22:
// the quotient of w * 2^64 by 5^after in 128 bits keeps 65 bits or more, the remainder tells
// whether anything lies below them, so one rounding of them to 53 bits is the exact one.
inline double roundedQuotient(uint64_t w, int after)
{
    static constexpr uint64_t kPow5[] = {1ull,
                                         5ull,
                                         25ull,
                                         125ull,
                                         625ull,
                                         3125ull,
                                         15625ull,
                                         78125ull,
                                         390625ull,
                                         1953125ull,
                                         9765625ull,
                                         48828125ull,
                                         244140625ull,
                                         1220703125ull,
                                         6103515625ull,
                                         30517578125ull,
                                         152587890625ull,
                                         762939453125ull,
                                         3814697265625ull,
                                         19073486328125ull,
                                         95367431640625ull,
                                         476837158203125ull,
                                         2384185791015625ull};
    using u128 = unsigned __int128;
    const uint64_t d = kPow5[after];
    const u128 n = static_cast<u128>(w) << 64;
    const u128 q = n / d;
    const bool below = n - q * d != 0;
    const uint64_t hi = static_cast<uint64_t>(q >> 64);
    const int msb = hi ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(static_cast<uint64_t>(q));
    int drop = msb - 52;
    uint64_t mant = static_cast<uint64_t>(q >> drop);
    const u128 rest = q & ((static_cast<u128>(1) << drop) - 1);
    const u128 half = static_cast<u128>(1) << (drop - 1);
    if (rest > half || (rest == half && (below || (mant & 1)))) ++mant;
    if (mant == (1ull << 53)) {
        mant >>= 1;
        ++drop;
    }
    // mant * 2^(drop - 64 - after) with mant of 53 bits: a normal double (w / 10^22 at least
    // 2^53 / 10^22), its bits put together directly.
    const uint64_t bits = static_cast<uint64_t>(drop - 64 - after + 1075) << 52 | (mant & ((1ull << 52) - 1));
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// The double nearest to -m / 10^after or m / 10^after, for m of at most 19 digits and after up
// to 22. Below 2^53 m and the power of ten are both exact doubles and one division rounds
// correctly; above, the quotient is rounded exactly in integers.
inline double exactDecimal(uint64_t m, int after, bool neg)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v;
    if (m <= (1ull << 53)) {
        v = static_cast<double>(m);
        if (after) v /= kPow10[after];
    } else {
        v = roundedQuotient(m, after);
    }
    return neg ? -v : v;
}

// A value that at least kSlack bytes of the text follow from its start: its digits may be read
// eight bytes at a time, a little past its end, without leaving the text. Made only where the
// text is that long; a value nearer the end is left to the general parse.
class WordReadable {
public:
    static constexpr size_t kSlack = 32;
    static std::optional<WordReadable> in(std::string_view text, std::string_view value)
    {
        if (static_cast<size_t>(text.data() + text.size() - value.data()) < kSlack) return std::nullopt;
        return WordReadable(value);
    }
    const char* begin() const { return m_value.data(); }
    const char* end() const { return m_value.data() + m_value.size(); }
    // The eight bytes at p, which lies at most kSlack - 8 bytes from the start.
    uint64_t word(const char* p) const
    {
        assert(p >= begin() && p + 8 <= begin() + kSlack);
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }

private:
    explicit WordReadable(std::string_view value) : m_value(value) {}
    std::string_view m_value;
};

// A decimal as writers put coordinates ("-1234.567890123456"): up to 7 digits before the point
// and 15 after it, 19 in all, read a word at a time (the words read end 25 bytes from the start
// at most). Anything else is left to the general parse.
inline bool wordDecimal(const WordReadable& v, double& out)
{
    static constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const char* s = v.begin();
    const char* e = v.end();
    const bool neg = *s == '-';
    s += neg;
    uint64_t w = v.word(s);
    uint64_t nd = nonDigits(w);
    if (!nd) return false;
    const int k = __builtin_ctzll(nd) >> 3;
    if (k == 0) return false;
    uint64_t m = digitsOf(w, k);
    const char* q = s + k;
    int after = 0;
    if (q != e) {
        if (*q != '.') return false;
        ++q;
        w = v.word(q);
        nd = nonDigits(w);
        if (!nd) {
            m = m * kTens[8] + digitsOf(w, 8);
            q += 8;
            after = 8;
            w = v.word(q);
            nd = nonDigits(w);
            if (!nd) return false;
        }
        const int f = __builtin_ctzll(nd) >> 3;
        if (k + after + f > 19) return false;
        if (f) m = m * kTens[f] + digitsOf(w, f);
        q += f;
        after += f;
        if (q != e) return false;
    }
    out = exactDecimal(m, after, neg);
    return true;
}

// A piece of a damaged file as a message may show it: short, one line, no control bytes, and
// bytes that are not text shown as '?' so that nothing raw reaches the terminal.
std::string shown(std::string_view s)
{
    std::string r(s.substr(0, 40));
    bool text = validUtf8(r);
    for (char& c : r) {
        auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 0x7F || (u >= 0x80 && !text)) c = '?';
    }
    if (s.size() > 40) r += "...";
    return r;
}

bool validUtf8(std::string_view s)
{
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!len || i + len > n) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

// "'abc' is not a number (group 10)", built by appending (GCC 12 misreads chains of +).
std::string notA(std::string_view value, const char* what, int code)
{
    std::string m;
    m.reserve(96);
    m += '\'';
    m += shown(value);
    m += "' is not ";
    m += what;
    m += " (group ";
    m += std::to_string(code);
    m += ')';
    return m;
}

// The value of each byte as a hex digit, -1 for none.
constexpr auto kHexDigits = [] {
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                              : -1);
    return t;
}();

int hexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }
} // namespace

std::string odDxfAnsiToUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // \U+XXXX: a character outside the code page, as writers of these versions put it.
        if (c == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
            uint32_t cp = 0;
            bool ok = true;
            for (int k = 0; ok && k < 4; ++k) {
                int d = hexDigit(s[i + 3 + k]);
                if (d < 0)
                    ok = false;
                else
                    cp = (cp << 4) | static_cast<uint32_t>(d);
            }
            if (ok) {
                odAppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            odAppendUtf8(out, odCp1252CodePoint(c));
    }
    return out;
}

std::string odDxfDecodeCaret(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '^' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == ' ') {
                out += '^';
                ++i;
                continue;
            }
            if (n >= '@' && n <= '_') {
                out += static_cast<char>(n - '@');
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

void OdDxfTextFiler::setFilerStatus(OdResult r)
{
    if (r == eOk) {
        m_status = eOk;
        m_error.clear();
        return;
    }
    // A class that stops the reading: the message names where.
    if (m_status == eOk) fail(r, "the data could not be read (error " + std::to_string(r) + ")");
}

void OdDxfTextFiler::fail(OdResult r, const std::string& what, int line)
{
    if (m_status != eOk) return;
    m_status = r;
    m_error = "line " + std::to_string(line >= 0 ? line : m_codeLine) + ": " + what;
}

void OdDxfTextFiler::setText(std::string_view text)
{
    m_text = text;
    m_pos = 0;
    m_line = 1;
    m_haveCur = m_pushed = m_eof = false;
    m_releasedTo = 0;
    m_handleAt = SIZE_MAX;
    m_batchNext = m_batchEnd = 0;
    // A byte order mark is not part of the first group code.
    if (m_text.size() >= 3 && m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
}

OdDxfTextFiler::Mark OdDxfTextFiler::mark() const
{
    // A pushed-back group is read again after the reset.
    if (m_pushed) return {m_curStart, m_codeLine};
    return {m_pos, m_line};
}

void OdDxfTextFiler::reset(const Mark& m)
{
    m_pos = m.pos;
    m_line = m.line;
    m_batchNext = m_batchEnd = 0;
    m_pushed = false;
    m_haveCur = false;
    m_eof = false;
}

namespace {
// Bit i set when p[i] is '\n', for the 64 bytes from p or the fewer left before the end of
// the text (nothing past it is read).
inline uint64_t newlineBits(const char* p, size_t left)
{
    if (left >= 64) {
#if defined(__SSE2__)
        const __m128i nl = _mm_set1_epi8('\n');
        const auto bits16 = [&](int at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl))));
        };
        return bits16(0) | bits16(16) << 16 | bits16(32) << 32 | bits16(48) << 48;
#else
        left = 64;
#endif
    }
    uint64_t bits = 0;
    for (size_t i = 0; i < left; ++i) bits |= static_cast<uint64_t>(p[i] == '\n') << i;
    return bits;
}
} // namespace

bool OdDxfTextFiler::fillBatch()
{
    if (m_release && m_pos >= m_releasedTo + kReleaseStep) releaseBehind();
    const char* base = m_text.data();
    const size_t n = m_text.size(), at = m_pos;
    // The line ends of a 64-byte window as a bitmask, taken in order: each line ends where the
    // lowest bit left says.
    size_t wAt = at;
    uint64_t bits = newlineBits(base + at, n - at);
    const auto nextNewline = [&]() -> size_t {
        while (!bits) {
            wAt += 64;
            if (wAt >= n) return n;
            bits = newlineBits(base + wAt, n - wAt);
        }
        const size_t r = wAt + static_cast<size_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
        return r;
    };
    // Groups as writers put them, each with its value line ended: the first other one (the end
    // of the file and faults included) is left to the general reading.
    // A value line that ends at or past lim is the general reading's too (the end of the text,
    // or offsets that would not fit the batch).
    const size_t lim = n - at >= UINT32_MAX ? at + UINT32_MAX - 1 : n;
    uint32_t k = 0;
    for (size_t p = at; k < kBatch;) {
        const size_t c = nextNewline();
        const size_t ve = nextNewline();
        int code;
        if (ve >= lim || !paddedCode(base + p, c - p, code)) break;
        // An empty value's line ends at c: base[ve - 1] is then its '\n'.
        const size_t len = ve - c - 1 - (base[ve - 1] == '\r');
        m_batch[k++] = {static_cast<uint32_t>(c + 1 - at), static_cast<uint32_t>(len), static_cast<uint32_t>(ve + 1 - at),
                        code};
        p = ve + 1;
    }
    m_batchAt = at;
    m_batchText = base + at;
    m_batchNext = 0;
    m_batchEnd = k;
    return k > 0;
}

inline bool OdDxfTextFiler::readGroup()
{
    if (m_status != eOk) return false;
    if (m_batchNext == m_batchEnd && !fillBatch()) return readGroupGeneral();
    const Group& g = m_batch[m_batchNext++];
    // The groups of a batch follow one another from where it was split.
    m_curStart = m_pos;
    m_codeLine = m_line;
    m_line += 2;
    m_value = std::string_view(m_batchText + g.value, g.len);
    m_pos = m_batchAt + g.next;
    m_code = g.code;
    m_haveCur = true;
    return true;
}

bool OdDxfTextFiler::readGroupGeneral()
{
    const size_t n = m_text.size();
    // Blank lines after the last group are not a group.
    size_t p = m_pos;
    if (p >= n) {
        m_eof = true;
        return false;
    }
    m_curStart = p;
    const char* base = m_text.data();
    m_codeLine = m_line;
    const char* nl = static_cast<const char*>(std::memchr(base + p, '\n', n - p));
    size_t end = nl ? static_cast<size_t>(nl - base) : n;
    std::string_view codeText = trim(m_text.substr(p, end - p));
    if (codeText.empty() && !nl) {
        m_eof = true;
        m_pos = n;
        return false;
    }
    int code = 0;
    auto r = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (codeText.empty() || r.ec != std::errc() || r.ptr != codeText.data() + codeText.size() || code < -5 ||
        code > 1071) {
        fail(eInvalidDxfCode, "bad group code '" + shown(codeText) + "'");
        return false;
    }
    ++m_line;
    p = nl ? end + 1 : n;
    if (p >= n) {
        fail(eEndOfFile, "the file ends after group code " + std::to_string(code) + " without its value");
        return false;
    }
    nl = static_cast<const char*>(std::memchr(base + p, '\n', n - p));
    end = nl ? static_cast<size_t>(nl - base) : n;
    size_t ve = end;
    if (ve > p && base[ve - 1] == '\r') --ve;
    m_value = std::string_view(base + p, ve - p);
    ++m_line;
    m_pos = nl ? end + 1 : n;
    m_code = code;
    m_haveCur = true;
    if (m_release && m_pos >= m_releasedTo + kReleaseStep) releaseBehind();
    return true;
}

void OdDxfTextFiler::releaseBehind()
{
    // What a reader looks back at (an object's own groups, a peek ahead) lies well within this.
    constexpr size_t kKeep = 4u << 20;
    if (m_pos <= kKeep) return;
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<uintptr_t>(m_text.data());
    uintptr_t from = (base + m_releasedTo + page - 1) & ~(page - 1);
    uintptr_t to = (base + m_pos - kKeep) & ~(page - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    m_releasedTo = m_pos - kKeep;
}

std::string odDxfShownValue(std::string_view s) { return shown(s); }

std::string odDxfTooLargeHandle(std::string_view value)
{
    std::string m = "the handle '";
    m += shown(trim(value));
    m += "' is larger than a drawing can hold (at most ";
    m += OdDbHandle(OdDbHandle::kMax).ascii();
    m += ')';
    return m;
}

inline int OdDxfTextFiler::nextGroup()
{
    if (m_pushed) {
        if (m_objectMode && m_code == 0) return kEndOfFile;
        m_pushed = false;
        return m_code;
    }
    if (!readGroup()) {
        m_haveCur = false;
        return kEndOfFile;
    }
    // The next object's group 0 stays for the reader: a class cannot read past its end.
    if (m_objectMode && m_code == 0) {
        m_pushed = true;
        return kEndOfFile;
    }
    return m_code;
}

int OdDxfTextFiler::nextItem() { return nextGroup(); }

bool OdDxfTextFiler::atEOF()
{
    int c = nextItem();
    if (c == kEndOfFile) return true;
    pushBackItem();
    return false;
}

bool OdDxfTextFiler::atEndOfObject()
{
    int c = nextItem();
    if (c == kEndOfFile) return true;
    pushBackItem();
    return c == 0;
}

bool OdDxfTextFiler::atSubclassData(const char* name)
{
    int c = nextItem();
    if (c == kEndOfFile) return false;
    if (c == 100 && name && trim(m_value) == name) return true;
    pushBackItem();
    return false;
}

std::string OdDxfTextFiler::rdString()
{
    if (!m_haveCur) return std::string();
    std::string_view v = m_value;
    bool caret = v.find('^') != std::string_view::npos;
    if (m_ansi) {
        bool plain = true;
        for (char c : v)
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') {
                plain = false;
                break;
            }
        // Text that is already UTF-8 (files that say an old version but are not) stays as it is.
        if (!plain &&
            (v.find("\\U+") != std::string_view::npos || v.find("\\u+") != std::string_view::npos || !validUtf8(v))) {
            std::string u = odDxfAnsiToUtf8(v);
            return caret ? odDxfDecodeCaret(u) : u;
        }
    }
    return caret ? odDxfDecodeCaret(v) : std::string(v);
}

// The reading of every group of an object: the filer's own calls are inlined into it.
[[gnu::flatten]] OdResult OdDxfTextFiler::readLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& levels)
{
    return oddbfld::readLevels(obj, levels, this);
}

OdResult OdDxfTextFiler::readXData(OdDbObject* obj) { return odDbReadXData(obj, this, &m_apps); }

inline bool OdDxfTextFiler::number(double& d)
{
    // What files write for nearly every z and elevation.
    if (m_value.size() == 3 && std::memcmp(m_value.data(), "0.0", 3) == 0) {
        d = 0.0;
        return true;
    }
    if (const auto v = WordReadable::in(m_text, m_value); v && wordDecimal(*v, d)) return true;
    return numberGeneral(d);
}

bool OdDxfTextFiler::numberGeneral(double& d)
{
    std::string_view t = trim(m_value);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d)) {
        fail(eInvalidDxfCode, notA(m_value, "a number", m_code), valueLine());
        d = 0;
        return false;
    }
    return true;
}

bool OdDxfTextFiler::integer(int64_t& v)
{
    // Plain digits, maybe after a '-', and no more than 18 of them: what from_chars reads without
    // spaces to trim or room to overflow.
    {
        const char* p = m_value.data();
        const char* end = p + m_value.size();
        const bool neg = p < end && *p == '-';
        if (neg) ++p;
        if (end > p && end - p <= 18) {
            int64_t r = 0;
            const char* d = p;
            for (; d < end && static_cast<unsigned>(*d - '0') < 10u; ++d) r = r * 10 + (*d - '0');
            if (d == end) {
                v = neg ? -r : r;
                return true;
            }
        }
    }
    std::string_view t = trim(m_value);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size()) return true;
    // Some writers put integers as reals ("1.0").
    double d = 0;
    auto rd = std::from_chars(t.data(), t.data() + t.size(), d);
    if (!t.empty() && rd.ec == std::errc() && rd.ptr == t.data() + t.size() && std::isfinite(d) && d == std::floor(d) &&
        std::fabs(d) < 9.2e18) {
        v = static_cast<int64_t>(d);
        return true;
    }
    fail(eInvalidDxfCode, notA(m_value, "an integer", m_code), valueLine());
    v = 0;
    return false;
}

int64_t OdDxfTextFiler::rdInt64()
{
    if (!m_haveCur) return 0;
    int64_t v = 0;
    integer(v);
    return v;
}

double OdDxfTextFiler::rdDouble()
{
    if (!m_haveCur) return 0;
    double d = 0;
    number(d);
    return d;
}

double OdDxfTextFiler::rdAngle() { return rdDouble() / kDegPerRad; }

OdGePoint3d OdDxfTextFiler::rdPoint3d()
{
    OdGePoint3d p;
    if (!m_haveCur) return p;
    const int c = m_code;
    number(p.x);
    int n = nextGroup();
    if (n == c + 10) {
        number(p.y);
        n = nextGroup();
        if (n == c + 20)
            number(p.z);
        else if (n != kEndOfFile)
            pushBackItem();
    } else if (n != kEndOfFile) {
        pushBackItem();
    }
    return p;
}

OdGePoint2d OdDxfTextFiler::rdPoint2d()
{
    OdGePoint3d p = rdPoint3d();
    return {p.x, p.y};
}

namespace {
// The value as a hex handle; t receives it trimmed. Parsed in place: a handle is read for
// nearly every object of a file.
bool hexValue(std::string_view value, std::string_view& t, uint64_t& v)
{
    t = value;
    if (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t = trim(t);
    v = 0;
    if (t.empty() || t.size() > 16) return false;
    for (char ch : t) {
        int d = hexDigit(ch);
        if (d < 0) return false;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    return true;
}
} // namespace

bool OdDxfTextFiler::rdHandleValue(bool pointer, uint64_t& v)
{
    v = 0;
    if (!m_haveCur) return false;
    std::string_view t;
    if (!hexValue(m_value, t, v)) {
        // Too many digits is a bad handle, not a name.
        bool digits = t.size() > 16;
        for (size_t i = 0; digits && i < t.size(); ++i) digits = hexDigit(t[i]) >= 0;
        if (!pointer || digits) {
            fail(eInvalidDxfCode, notA(m_value, "a handle", m_code), valueLine());
        } else {
            // No record name is longer than 255 bytes: a longer value can name nothing, and a
            // hostile one is not copied whole.
            constexpr size_t kLongestName = 256;
            m_named.push_back({m_code, valueLine(), std::string(t.substr(0, kLongestName))});
        }
        v = 0;
        return false;
    }
    if (v > OdDbHandle::kMax) {
        fail(eInvalidDxfCode, odDxfTooLargeHandle(m_value), m_codeLine + 1);
        v = 0;
        return false;
    }
    return true;
}

OdDbHandle OdDxfTextFiler::rdHandle()
{
    // The reader looks at an object's handle before the object reads it: parsed once.
    if (m_haveCur && m_curStart == m_handleAt) return OdDbHandle(m_handleValue);
    uint64_t v;
    if (!rdHandleValue(false, v)) return OdDbHandle();
    m_handleAt = m_curStart;
    m_handleValue = v;
    return OdDbHandle(v);
}

OdDbObjectId OdDxfTextFiler::rdObjectId()
{
    uint64_t v;
    if (!rdHandleValue(true, v) || v == 0 || !m_db) return OdDbObjectId();
    return m_db->getOdDbObjectId(OdDbHandle(v), true);
}

std::vector<uint8_t> OdDxfTextFiler::rdBinaryChunk()
{
    std::vector<uint8_t> out;
    if (!m_haveCur) return out;
    std::string_view t = trim(m_value);
    if (t.size() % 2) {
        fail(eInvalidDxfCode, "binary data of odd length (group " + std::to_string(m_code) + ")", valueLine());
        return out;
    }
    out.reserve(t.size() / 2);
    for (size_t i = 0; i < t.size(); i += 2) {
        int a = hexDigit(t[i]), b = hexDigit(t[i + 1]);
        if (a < 0 || b < 0) {
            fail(eInvalidDxfCode, "bad binary data (group " + std::to_string(m_code) + ")", valueLine());
            out.clear();
            return out;
        }
        out.push_back(static_cast<uint8_t>(a * 16 + b));
    }
    return out;
}

// Writing.
void OdDxfTextFiler::wrCode(int code)
{
    if (code == 5 && m_handleCode != 5) code = m_handleCode;
    char buf[16];
    char* e = std::to_chars(buf, buf + sizeof buf, code).ptr;
    size_t len = static_cast<size_t>(e - buf);
    if (len < 3) m_out.append(3 - len, ' ');
    m_out.append(buf, len);
    m_out += '\n';
}

void OdDxfTextFiler::wrRaw(int code, std::string_view value)
{
    wrCode(code);
    m_out.append(value);
    m_out += '\n';
}

namespace {
// UTF-8 to Windows-1252 as files before AutoCAD 2007 carry it; a character beyond the basic
// plane (which \U+ cannot name) becomes '?'.
std::string ansiEscaped(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = odNextCodePoint(s, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (int b = odCp1252Byte(c); b >= 0) {
            out += static_cast<char>(b);
        } else if (c <= 0xFFFF) {
            static const char* kHex = "0123456789ABCDEF";
            out += "\\U+";
            for (int k = 12; k >= 0; k -= 4) out += kHex[(c >> k) & 15];
        } else {
            out += '?';
        }
    }
    return out;
}
} // namespace

void OdDxfTextFiler::wrString(int code, const std::string& text)
{
    if (m_ansiOut) {
        bool ascii = true;
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (!ascii) {
            wrPlainString(code, ansiEscaped(text));
            return;
        }
    }
    wrPlainString(code, text);
}

void OdDxfTextFiler::wrPlainString(int code, const std::string& s)
{
    wrCode(code);
    // A line end inside a value would break the file: control characters go as ^X.
    bool plain = true;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || c == '^') {
            plain = false;
            break;
        }
    if (plain) {
        m_out.append(s);
    } else {
        for (char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 32) {
                m_out += '^';
                m_out += static_cast<char>(u + '@');
            } else if (c == '^')
                m_out += "^ ";
            else
                m_out += c;
        }
    }
    m_out += '\n';
}

namespace {
void appendInteger(std::string& out, int64_t v)
{
    char buf[24];
    char* e = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, static_cast<size_t>(e - buf));
}
void appendReal(std::string& out, double v)
{
    char buf[40];
    if (!std::isfinite(v)) v = 0; // a file cannot carry these
    if (v == 0) v = 0;            // no "-0.0"
    char* e = std::to_chars(buf, buf + sizeof buf, v).ptr;
    // Shortest form that reads back to the same double; a point marks it as real.
    bool hasPoint = false;
    for (char* p = buf; p < e; ++p)
        if (*p == '.' || *p == 'e') {
            hasPoint = true;
            break;
        }
    out.append(buf, static_cast<size_t>(e - buf));
    if (!hasPoint) out += ".0";
}
} // namespace

void OdDxfTextFiler::wrInteger(int code, int64_t v)
{
    wrCode(code);
    appendInteger(m_out, v);
    m_out += '\n';
}

void OdDxfTextFiler::wrDouble(int code, double v, int)
{
    wrCode(code);
    appendReal(m_out, v);
    m_out += '\n';
}

void OdDxfTextFiler::wrAngle(int code, double radians, int precision)
{
    wrDouble(code, radians * kDegPerRad, precision);
}

void OdDxfTextFiler::wrPoint2d(int code, const OdGePoint2d& p, int)
{
    wrDouble(code, p.x);
    wrDouble(code + 10, p.y);
}

void OdDxfTextFiler::wrPoint3d(int code, const OdGePoint3d& p, int)
{
    wrDouble(code, p.x);
    wrDouble(code + 10, p.y);
    wrDouble(code + 20, p.z);
}

void OdDxfTextFiler::wrObjectId(int code, const OdDbObjectId& id)
{
    // A pointer to nothing, or to an erased object that is not written, reads as none.
    if (id.isNull() || !id.isValid() || id.isErased() || (m_db && id.database() != m_db)) {
        wrRaw(code, "0");
        return;
    }
    wrRaw(code, id.handle().ascii());
}

void OdDxfTextFiler::wrHandle(int code, const OdDbHandle& h) { wrRaw(code, h.ascii()); }

void OdDxfTextFiler::wrBinaryChunk(int code, const uint8_t* data, uint32_t n)
{
    static const char* kHex = "0123456789ABCDEF";
    wrCode(code);
    for (uint32_t i = 0; i < n; ++i) {
        m_out += kHex[data[i] >> 4];
        m_out += kHex[data[i] & 15];
    }
    m_out += '\n';
}
