// Geometry and text utilities of the host: polar, angle, distance, wildcard match, real and
// angle to text.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/gced.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace {

// Turns values into text, matches names against wildcard patterns and does small plan geometry for
// the host's callers. A pattern is decoded and split into alternatives of tokens, which are then
// tried in turn until one accepts the text; the last pattern read stays in static storage for the
// next call. Number and angle conversion first replace -1 by the system variable, then check the
// ranges, build a string by unit and copy it to the caller's buffer. A null argument, a bad unit
// or precision, or a failed copy gives an error status, while the geometry functions answer null
// pointers with zero or no change.
const double kPi = 3.14159265358979323846;

// ---- wildcards ---------------------------------------------------------------------------------

struct WcTok {
    // The kind decides which fields count: c, already case-folded, belongs to kChar, while ranges
    // and negate belong to kSet.
    enum Kind { kChar, kAny, kStar, kDigit, kAlpha, kNonAlnum, kSet } kind = kChar;
    char32_t c = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

struct WcAlt {
    bool negate = false;
    std::vector<WcTok> toks;
};

bool isLetter(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // Beyond ASCII a letter is recognised by having another case; 0xDF is listed by itself because
    // it may have no single-character partner. Characters of scripts without case therefore count
    // as not alphanumeric and match ".".
    return c >= 0xC0 && (gch::foldCase(c) != c || gch::upperCase(c) != c || c == 0xDF);
}

bool isAlnum(char32_t c) { return isLetter(c) || (c >= '0' && c <= '9'); }

// Splits the pattern at unescaped commas and reads each alternative's tokens.
bool parsePattern(const std::u32string& p, std::vector<WcAlt>& alts)
{
    WcAlt cur;
    bool atStart = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == ',') {
            alts.push_back(std::move(cur));
            cur = WcAlt();
            atStart = true;
            continue;
        }
        // Only a "~" that opens an alternative negates it; anywhere else it falls through to the
        // default case and is an ordinary character.
        if (c == '~' && atStart) {
            cur.negate = true;
            atStart = false;
            continue;
        }
        atStart = false;
        WcTok t;
        switch (c) {
        case '`':
            // Taking the next character here keeps an escaped comma from reaching the split above.
            // A lone escape at the end of the pattern stands for itself.
            if (i + 1 < p.size())
                t.kind = WcTok::kChar, t.c = gch::foldCase(p[++i]);
            else
                t.kind = WcTok::kChar, t.c = U'`';
            break;
        case '*':
            t.kind = WcTok::kStar;
            break;
        case '?':
            t.kind = WcTok::kAny;
            break;
        case '#':
            t.kind = WcTok::kDigit;
            break;
        case '@':
            t.kind = WcTok::kAlpha;
            break;
        case '.':
            t.kind = WcTok::kNonAlnum;
            break;
        case '[': {
            t.kind = WcTok::kSet;
            std::size_t j = i + 1;
            if (j < p.size() && p[j] == '~') {
                t.negate = true;
                ++j;
            }
            bool first = true;
            bool closed = false;
            while (j < p.size()) {
                char32_t a = p[j];
                // A "]" right after the opening bracket is a member of the set, so "[]a]" holds
                // "]" and "a".
                if (a == ']' && !first) {
                    closed = true;
                    break;
                }
                first = false;
                if (a == '`' && j + 1 < p.size()) a = p[++j];
                char32_t b = a;
                // A "-" makes a range only between two members: "[a-c]" gives one range a to c,
                // while in "[a-]" the dash is a member. A single character is stored as a range
                // with equal ends.
                if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
                    b = p[j + 2];
                    if (b == '`' && j + 3 < p.size()) {
                        b = p[j + 3];
                        ++j;
                    }
                    j += 2;
                }
                t.ranges.emplace_back(a, b);
                ++j;
            }
            if (!closed) return false; // a set that never closes matches nothing
            // Leaves i on the closing bracket, which the loop's own step then passes.
            i = j;
            break;
        }
        default:
            t.kind = WcTok::kChar, t.c = gch::foldCase(c);
            break;
        }
        cur.toks.push_back(std::move(t));
    }
    alts.push_back(std::move(cur));
    return true;
}

bool tokMatches(const WcTok& t, char32_t c)
{
    switch (t.kind) {
    case WcTok::kChar:
        return gch::foldCase(c) == t.c;
    case WcTok::kAny:
        return true;
    case WcTok::kDigit:
        return c >= '0' && c <= '9';
    case WcTok::kAlpha:
        return isLetter(c);
    case WcTok::kNonAlnum:
        return !isAlnum(c);
    case WcTok::kSet: {
        // The character is tried as typed, folded and in upper case, so "[A-Z]" accepts "q" and
        // "[a-z]" accepts "Q". Negation applies once, after all ranges have been tried.
        char32_t f = gch::foldCase(c), u = gch::upperCase(c);
        bool in = false;
        for (const auto& r : t.ranges) {
            char32_t lo = r.first, hi = r.second;
            if ((c >= lo && c <= hi) || (f >= lo && f <= hi) || (u >= lo && u <= hi) ||
                (f >= gch::foldCase(lo) && f <= gch::foldCase(hi))) {
                in = true;
                break;
            }
        }
        return in != t.negate;
    }
    case WcTok::kStar:
        return false;
    }
    return false;
}

// Matching with one backtrack point per star: linear in practice, never exponential.
bool matchAlt(const std::vector<WcTok>& toks, const std::u32string& s)
{
    // starT and starS remember the latest star and where its run of text began. On a mismatch the
    // star takes one more character and matching resumes behind it: "a*bc" on "abbc" first tries
    // "b" at index 1, fails on "c", then succeeds from index 2. Earlier stars need no retry, since
    // the latest one can absorb whatever they could.
    std::size_t ti = 0, si = 0, starT = std::string::npos, starS = 0;
    while (si < s.size()) {
        if (ti < toks.size() && toks[ti].kind == WcTok::kStar) {
            starT = ti++;
            starS = si;
        } else if (ti < toks.size() && tokMatches(toks[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starT != std::string::npos) {
            ti = starT + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (ti < toks.size() && toks[ti].kind == WcTok::kStar) ++ti;
    return ti == toks.size();
}

// ---- numbers to text ------------------------------------------------------------------------------

std::string fixed(double v, int prec)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", prec, v);
    return buf;
}

std::string suppressZeros(std::string s, int dimzin)
{
    // The test for a point protects whole numbers: "2.500" becomes "2.5" and "3.000" becomes "3",
    // but "100" keeps its zeros.
    if ((dimzin & 8) && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (dimzin & 4) {
        if (s.compare(0, 2, "0.") == 0)
            s.erase(0, 1);
        else if (s.compare(0, 3, "-0.") == 0)
            s.erase(1, 1);
    }
    // A tiny negative value rounds to "-0.00", which stripping leaves as "-0"; the sign is
    // dropped.
    if (s == "-0" || s.empty()) s = "0";
    return s;
}

// Inches with a fraction of denominator 2^prec, e.g. "3 1/2".
std::string fraction(double v, int prec)
{
    // The value is rounded to whole fraction units before it is split, so a carry reaches the
    // whole part. With prec 4, 3.5 gives 56 sixteenths: whole 3, remainder 8/16, halved down to
    // 1/2.
    long den = 1L << prec;
    long total = std::lround(v * static_cast<double>(den));
    long whole = total / den, num = total % den;
    while (num && num % 2 == 0 && den > 1) {
        num /= 2;
        den /= 2;
    }
    std::string s = std::to_string(whole);
    if (num) s += (whole ? " " : "") + std::to_string(num) + "/" + std::to_string(den);
    if (!whole && num) s = std::to_string(num) + "/" + std::to_string(den);
    return s;
}

} // namespace

void gcutPolar(const double* point, double angle, double distance, double* result)
{
    if (!point || !result) return;
    // The coordinates are read before any is written, so result may be the same array as point.
    double x = point[0], y = point[1], z = point[2];
    result[0] = x + distance * std::cos(angle);
    result[1] = y + distance * std::sin(angle);
    result[2] = z;
}

double gcutAngle(const double* from, const double* to)
{
    if (!from || !to) return 0;
    double a = std::atan2(to[1] - from[1], to[0] - from[0]);
    if (a < 0) a += 2 * kPi;
    // Adding a full turn to a minute negative angle can round to exactly 2pi, which would break
    // the half-open range.
    return a >= 2 * kPi ? 0 : a;
}

double gcutDistance(const double* from, const double* to)
{
    if (!from || !to) return 0;
    double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int gcutWcMatch(const char* text, const char* pattern)
{
    if (!text || !pattern) return RTERROR;
    // Selection filters match one pattern against many names: keep the last one read.
    static std::string lastPattern;
    static std::vector<WcAlt> alts;
    static bool lastValid = false;
    // The pattern is remembered only after it parsed; one that fails is read again at the next
    // call instead of leaving half-built alternatives in use.
    if (!lastValid || lastPattern != pattern) {
        alts.clear();
        lastValid = false;
        if (!parsePattern(gch::utf8Decode(pattern), alts)) return RTNONE;
        lastPattern = pattern;
        lastValid = true;
    }
    std::u32string s = gch::utf8Decode(text);
    for (const WcAlt& a : alts)
        if (matchAlt(a.toks, s) != a.negate) return RTNORM;
    return RTNONE;
}

int gcdbRToS(double value, int unit, int precision, char* result, std::size_t size)
{
    if (!result || size == 0 || !std::isfinite(value)) return RTERROR;
    if (unit == -1) unit = gch::sysVarInt("LUNITS");
    if (precision == -1) precision = gch::sysVarInt("LUPREC");
    if (unit < 1 || unit > 5 || precision < 0 || precision > 8) return RTERROR;
    int dimzin = gch::sysVarInt("DIMZIN");
    std::string s;
    bool neg = value < 0;
    double a = std::fabs(value);
    if (unit >= 3 && a >= 1e15) return RTERROR; // feet and fractions of such a number are not representable
    switch (unit) {
    case 1: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", precision, value);
        s = buf;
        break;
    }
    case 2:
        s = suppressZeros(fixed(value, precision), dimzin);
        break;
    case 3: {
        long feet = static_cast<long>(std::floor(a / 12.0));
        double inches = a - static_cast<double>(feet) * 12.0;
        // The test uses the rounded inches. At precision 2, 23.999 leaves 11.999 inches, which
        // would print as 12.00; the carry makes it 2'-0.00".
        if (std::stod(fixed(inches, precision)) >= 12.0) {
            ++feet;
            inches = 0;
        }
        s = (neg ? "-" : "") + std::to_string(feet) + "'-" + fixed(inches, precision) + "\"";
        break;
    }
    case 4: {
        long den = 1L << precision;
        // Rounding the total first keeps the inches below 12. At precision 4, 15.5 is 248
        // sixteenths, so 1 foot and 56 sixteenths, shown as 1'-3 1/2".
        long total = std::lround(a * static_cast<double>(den));
        long feet = total / (12 * den);
        double inches = static_cast<double>(total - feet * 12 * den) / static_cast<double>(den);
        s = (neg ? "-" : "") + std::to_string(feet) + "'-" + fraction(inches, precision) + "\"";
        break;
    }
    case 5:
        s = (neg ? "-" : "") + fraction(a, precision);
        break;
    }
    return gch::copyToBuffer(s, result, size) ? RTNORM : RTERROR;
}

int gcdbAngToS(double radians, int unit, int precision, char* result, std::size_t size)
{
    if (!result || size == 0 || !std::isfinite(radians)) return RTERROR;
    if (unit == -1) unit = gch::sysVarInt("AUNITS");
    if (precision == -1) precision = gch::sysVarInt("AUPREC");
    if (unit < 0 || unit > 4 || precision < 0 || precision > 8) return RTERROR;
    // Brings any angle into one positive turn, so -pi/2 is written as 270 degrees. ANGBASE and
    // ANGDIR play no part.
    double a = std::fmod(radians, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    int dimzin = gch::sysVarInt("DIMZIN");
    std::string s;
    auto dms = [&](double deg) {
        // Degrees, minutes, seconds at the precision asked: 0 d, 1-2 d m, 3-4 d m s, more: s decimals.
        double total = deg * 3600.0;
        int secDec = precision > 4 ? precision - 4 : 0;
        double q = std::pow(10.0, secDec);
        // Rounding the whole amount of seconds before the split keeps 60 from appearing: at
        // precision 4, 29.99999 degrees becomes 108000 seconds, hence 30d0'0".
        total = std::round(total * q) / q;
        long d = static_cast<long>(total / 3600.0);
        double rest = total - static_cast<double>(d) * 3600.0;
        long m = static_cast<long>(rest / 60.0);
        double sec = rest - static_cast<double>(m) * 60.0;
        std::string out = std::to_string(d) + "d";
        if (precision == 0) return std::to_string(std::lround(deg)) + "d";
        if (precision <= 2)
            return std::to_string(std::lround(deg * 60.0) / 60) + "d" + std::to_string(std::lround(deg * 60.0) % 60) +
                   "'";
        return out + std::to_string(m) + "'" + fixed(sec, secDec) + "\"";
    };
    switch (unit) {
    case 0:
        // Masking with 8 lets angles lose trailing zeros but keep the zero before the point.
        s = suppressZeros(fixed(a * 180.0 / kPi, precision), dimzin & 8);
        break;
    case 1:
        s = dms(a * 180.0 / kPi);
        break;
    case 2:
        s = suppressZeros(fixed(a * 200.0 / kPi, precision), dimzin & 8) + "g";
        break;
    case 3:
        s = suppressZeros(fixed(a, precision), dimzin & 8) + "r";
        break;
    case 4: {
        // Bearing: from north or south toward east or west.
        double deg = a * 180.0 / kPi;
        if (std::fabs(deg - 90) < 1e-12)
            s = "N";
        else if (std::fabs(deg - 270) < 1e-12)
            s = "S";
        else if (deg < 1e-12)
            s = "E";
        else if (std::fabs(deg - 180) < 1e-12)
            s = "W";
        else {
            char ns = (deg < 180) ? 'N' : 'S';
            char ew = (deg < 90 || deg > 270) ? 'E' : 'W';
            // The offset is measured from the north or south axis: 200 degrees lies 70 from south
            // on the west side and reads S70dW at precision 0.
            double off = ns == 'N' ? std::fabs(90 - deg) : std::fabs(270 - deg);
            s = std::string(1, ns) + dms(off) + std::string(1, ew);
        }
        break;
    }
    }
    return gch::copyToBuffer(s, result, size) ? RTNORM : RTERROR;
}
