// The DATA section of an IFC file as records, the attribute reader, the length unit, placements
// and property sets. Nothing here talks to the host, so that hostile files can be thrown at it
// alone; every scan is bounded by the text it was given.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "interchange/ifc/ifc_import.h"
#include "interchange/ifc/ifc_model.h"

// The position of a name in this table is the kind its records get, through kindsByName. The order
// must therefore match the kIfc... constants that the readers below compare with; a name inserted
// in the middle shifts the kinds after it.
const char* const gIfcImportEntityNames[kIfcImportEntityNameCount] = {
    "IFCPROJECT",
    "IFCOWNERHISTORY",
    "IFCPERSONANDORGANIZATION",
    "IFCPERSON",
    "IFCORGANIZATION",
    "IFCAPPLICATION",
    "IFCUNITASSIGNMENT",
    "IFCSIUNIT",
    "IFCAXIS2PLACEMENT3D",
    "IFCAXIS2PLACEMENT2D",
    "IFCLOCALPLACEMENT",
    "IFCCARTESIANPOINT",
    "IFCDIRECTION",
    "IFCGEOMETRICREPRESENTATIONCONTEXT",
    "IFCGEOMETRICREPRESENTATIONSUBCONTEXT",
    "IFCPRODUCTDEFINITIONSHAPE",
    "IFCSHAPEREPRESENTATION",
    "IFCRELAGGREGATES",
    "IFCRELCONTAINEDINSPATIALSTRUCTURE",
    "IFCSITE",
    "IFCBUILDING",
    "IFCBUILDINGSTOREY",
    "IFCPOLYLINE",
    "IFCFACETEDBREP",
    "IFCCLOSEDSHELL",
    "IFCOPENSHELL",
    "IFCFACE",
    "IFCFACEOUTERBOUND",
    "IFCFACEBOUND",
    "IFCPOLYLOOP",
    "IFCFACEBASEDSURFACEMODEL",
    "IFCSHELLBASEDSURFACEMODEL",
    "IFCCONNECTEDFACESET",
    "IFCRELDEFINESBYPROPERTIES",
    "IFCPROPERTYSET",
    "IFCPROPERTYSINGLEVALUE",
    "IFCRELVOIDSELEMENT",
    "IFCRELFILLSELEMENT",
};

namespace {

using Kind = IfcAttribute::Kind;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII letters only and independent of the locale; bytes from 0x80 up pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Blanks and /* comments */ skipped.
std::size_t skipBlanks(std::string_view s, std::size_t i)
{
    // Loops because blanks and comments may alternate. A comment that is never closed swallows the
    // rest of the text, and a lone slash is left for the caller.
    for (;;) {
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i + 1 < s.size() && s[i] == '/' && s[i + 1] == '*') {
            const std::size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? s.size() : e + 2;
            continue;
        }
        return i;
    }
}

// The end of a string that opens at `i` (its apostrophe): the position after the closing one.
std::size_t skipString(std::string_view s, std::size_t i)
{
    for (++i; i < s.size(); ++i)
        if (s[i] == '\'') {
            // A doubled apostrophe is a character of the string, not its end: in 'a''b' the pair
            // at 2 and 3 is stepped over and the result is 6. An unclosed string ends with the
            // text.
            if (i + 1 < s.size() && s[i + 1] == '\'') ++i;
            else return i + 1;
        }
    return s.size();
}

// The end of one value at `i`: a string, a list, a typed value or a bare token.
std::size_t skipValue(std::string_view s, std::size_t i)
{
    // Stops at a comma or semicolon outside brackets, at a closing bracket it did not open, or
    // just after the bracket that brings the depth back to 0. For IFCLABEL('a)b'),$ the string is
    // jumped as a whole, so its bracket does not count, and the result is the position of the
    // comma.
    int depth = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'') {
            i = skipString(s, i);
            continue;
        }
        if (c == '(') ++depth;
        else if (c == ')') {
            if (depth == 0) return i;
            if (--depth == 0) return i + 1;
        } else if ((c == ',' || c == ';') && depth == 0)
            return i;
        ++i;
    }
    return i;
}

// i moves on only after success. A number too large for int fails like a missing one.
bool readInt(std::string_view s, std::size_t& i, int& out)
{
    const char* b = s.data() + i;
    const auto r = std::from_chars(b, s.data() + s.size(), out);
    if (r.ec != std::errc()) return false;
    i += static_cast<std::size_t>(r.ptr - b);
    return true;
}

bool readReal(std::string_view s, std::size_t& i, double& out)
{
    // from_chars takes no leading plus, so that is stepped over by hand. It does accept "inf" and
    // "nan", which the finite check turns away. As in readInt, a failure leaves i where it was.
    const char* b = s.data() + i;
    // STEP reals may carry a "+" and end in "." with no digits after it.
    if (i < s.size() && *b == '+') ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), out);
    if (r.ec != std::errc() || !std::isfinite(out)) return false;
    i = static_cast<std::size_t>(r.ptr - s.data());
    return true;
}

void appendUtf8(std::string& out, unsigned cp)
{
    // One to four bytes by the size of the code point: 0xE9 gives C3 A9. Beyond 0x10FFFF there is
    // no encoding and a question mark stands in.
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += '?';
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// `n` hex digits at i, or -1.
long hexAt(std::string_view s, std::size_t i, int n)
{
    // The length is checked first, so a run cut off by the end of the text gives -1 instead of a
    // shorter number.
    if (i + static_cast<std::size_t>(n) > s.size()) return -1;
    long v = 0;
    for (int k = 0; k < n; ++k) {
        const int d = hexDigit(s[i + static_cast<std::size_t>(k)]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Length of a valid UTF-8 sequence at i, 0 when it is none.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text counts as none.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

const std::unordered_map<std::string, int>& kindsByName()
{
    // Built once, at the first call. The fixed entities get their table position as kind, the
    // object classes kIfcObjectKindBase plus theirs. emplace does not overwrite, so a name present
    // in both tables would keep the kind from the first.
    static const std::unordered_map<std::string, int> m = [] {
        std::unordered_map<std::string, int> t;
        for (int k = 0; k < kIfcImportEntityNameCount; ++k) t.emplace(gIfcImportEntityNames[k], k);
        for (int c = 0; c < kIfcObjectClassCount; ++c) t.emplace(gIfcObjectClasses[c].entity, kIfcObjectKindBase + c);
        return t;
    }();
    return m;
}

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// out must not be a or b, since it is written while they are still being read.
void cross3(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

// Takes the characters between the outer apostrophes and returns UTF-8. A backslash sequence that
// fits none of the forms below is not an error: its backslash is copied and reading goes on with
// the next character.
std::string decodeStepString(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\'') { // a doubled apostrophe is one
            out += '\'';
            i += i + 1 < s.size() && s[i + 1] == '\'' ? 2 : 1;
            continue;
        }
        if (c == '\\' && i + 1 < s.size()) {
            const char d = s[i + 1];
            if (d == '\\') {
                out += '\\';
                i += 2;
                continue;
            }
            // For \X\E9 the digits are at i + 3 and the whole form is 5 long. Without two hex
            // digits nothing is consumed and the backslash ends up copied as it stands.
            if (d == 'X' && i + 2 < s.size() && s[i + 2] == '\\') { // \X\hh: one Latin-1 character
                const long v = hexAt(s, i + 3, 2);
                if (v >= 0) {
                    appendUtf8(out, static_cast<unsigned>(v));
                    i += 5;
                    continue;
                }
            }
            if (d == 'X' && i + 3 < s.size() && (s[i + 2] == '2' || s[i + 2] == '4') && s[i + 3] == '\\') {
                const int width = s[i + 2] == '2' ? 4 : 8;
                std::size_t j = i + 4;
                const long first = hexAt(s, j, width);
                // j is at most s.size() here, as the test above made sure of four characters, so
                // substr cannot throw.
                if (first < 0 && s.substr(j, 4) != "\\X0\\") { // no run: the characters as they stand
                    out += c;
                    ++i;
                    continue;
                }
                unsigned high = 0;
                for (;;) {
                    const long v = hexAt(s, j, width);
                    if (v < 0) break;
                    j += static_cast<std::size_t>(width);
                    unsigned cp = static_cast<unsigned>(v);
                    // The first half of a surrogate pair yields nothing yet; it waits in high for
                    // the unit that follows.
                    if (width == 4 && cp >= 0xD800 && cp < 0xDC00) {
                        high = cp;
                        continue;
                    }
                    // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A second half
                    // with no first half waiting becomes a question mark.
                    if (width == 4 && cp >= 0xDC00 && cp < 0xE000 && high) cp = 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00);
                    else if (width == 4 && cp >= 0xDC00 && cp < 0xE000) cp = '?';
                    high = 0;
                    appendUtf8(out, cp);
                }
                // The run ended while a first half was still waiting.
                if (high) out += '?';
                if (s.substr(j, 4) == "\\X0\\") j += 4;
                i = j;
                continue;
            }
            // \S\i is 0x69 with the high bit set, 0xE9, taken as Latin-1.
            if (d == 'S' && i + 3 < s.size() && s[i + 2] == '\\') { // \S\c: c with the high bit
                appendUtf8(out, static_cast<unsigned char>(s[i + 3]) | 0x80u);
                i += 4;
                continue;
            }
            if (d == 'P' && i + 3 < s.size() && s[i + 3] == '\\') { // a code page switch: Latin-1 kept
                i += 4;
                continue;
            }
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Raw bytes above ASCII are copied when they form valid UTF-8; otherwise the single
            // byte is read as Latin-1, so text in either encoding comes through.
            if (const std::size_t n = utf8Length(s, i)) {
                out.append(s.substr(i, n));
                i += n;
            } else {
                appendUtf8(out, static_cast<unsigned char>(c));
                ++i;
            }
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// How many of the prefixed metre make up one centimetre: MILLI gives 10^(-2 + 3) = 10, KILO 10^(-2
// - 3) = 0.00001, and no prefix 0.01. An unknown prefix counts as none. The caller divides by
// this.
double ifcPrefixFactor(std::string_view prefix)
{
    // Powers of ten of the prefixes, from the metre.
    static const struct {
        const char* name;
        int exponent;
    } kPrefixes[] = {{"EXA", 18},  {"PETA", 15}, {"TERA", 12},  {"GIGA", 9},   {"MEGA", 6},   {"KILO", 3},
                     {"HECTO", 2}, {"DECA", 1},  {"DECI", -1},  {"CENTI", -2}, {"MILLI", -3}, {"MICRO", -6},
                     {"NANO", -9}, {"PICO", -12}, {"FEMTO", -15}, {"ATTO", -18}};
    for (const auto& p : kPrefixes)
        if (prefix == p.name) return std::pow(10.0, -2 - p.exponent);
    return 0.01;
}

bool CIfcLettura::isImportableKind(int kind)
{
    // The code is a position in gIfcObjectClasses. The three excluded numbers are tied to the
    // order of that table and have to follow if it changes.
    const int code = kind - kIfcObjectKindBase;
    return code >= 0 && code < kIfcObjectClassCount && code != 1 && code != 9 && code != 13;
}

// Finds the DATA line, then reads instance by instance up to ENDSEC; and keeps those whose entity
// name is known. Truncated means the text ran out before ENDSEC;, Malformed that an instance did
// not start as #number = NAME(. In both cases the records read until then stay in place. Whatever
// an earlier file left is cleared first.
CIfcLettura::ReadResult CIfcLettura::readText(std::string text)
{
    text_ = std::move(text);
    records_.clear();
    index_.clear();
    setsOfObject_.clear();
    // Makes readObjectPropertySets build its index again for the new records.
    setsIndexed_ = false;
    // Taken from the member, since the parameter has been moved from.
    const std::string_view s(text_);

    // The line that opens the DATA section.
    std::size_t i = 0;
    for (;;) {
        if (i >= s.size()) return ReadResult::NoData;
        // A last line without a newline ends with the text; i then passes the end and the next
        // turn reports NoData.
        const std::size_t e = std::min(s.find('\n', i), s.size());
        if (e - i >= 5) {
            bool data = true;
            for (int k = 0; k < 5; ++k) data = data && upper(s[i + static_cast<std::size_t>(k)]) == "DATA;"[k];
            if (data) {
                // Reading resumes at the end of this line, so anything behind DATA; on it is
                // passed over.
                i = e;
                break;
            }
        }
        i = e + 1;
    }
    const auto& kinds = kindsByName();
    std::string name;
    for (;;) {
        i = skipBlanks(s, i);
        if (i >= s.size()) return ReadResult::Truncated;
        if (s[i] != '#') {
            if (s.size() - i >= 7) {
                bool end = true;
                for (int k = 0; k < 7; ++k) end = end && upper(s[i + static_cast<std::size_t>(k)]) == "ENDSEC;"[k];
                if (end) return ReadResult::Ok;
            }
            // Not an instance: the rest of the line is passed over.
            const std::size_t e = s.find('\n', i);
            if (e == std::string_view::npos) return ReadResult::Truncated;
            i = e + 1;
            continue;
        }
        ++i;
        int number = 0;
        // An instance number beyond the int range also ends the reading here.
        if (!readInt(s, i, number)) return ReadResult::Malformed;
        i = skipBlanks(s, i);
        if (i >= s.size() || s[i] != '=') return ReadResult::Malformed;
        i = skipBlanks(s, i + 1);
        if (i >= s.size()) return ReadResult::Malformed;
        const std::size_t nameStart = i;
        while (i < s.size() && s[i] != '(' && s[i] != ';' && !isBlank(s[i])) ++i;
        name.assign(s.substr(nameStart, i - nameStart));
        i = skipBlanks(s, i);
        if (i >= s.size() || s[i] != '(') return ReadResult::Malformed;
        // The whole instance, whatever lines it spans: up to its semicolon outside strings.
        std::size_t end = i;
        int depth = 0;
        for (; end < s.size(); ++end) {
            const char c = s[end];
            if (c == '\'') {
                // skipString returns the position after the string and the loop adds one more,
                // hence the -1. An unclosed string brings end to the text's size, which is
                // reported as Truncated.
                end = skipString(s, end) - 1;
                continue;
            }
            if (c == '(') ++depth;
            else if (c == ')') --depth;
            else if (c == ';' && depth <= 0) break;
        }
        if (end >= s.size()) return ReadResult::Truncated;
        std::transform(name.begin(), name.end(), name.begin(), upper);
        const auto k = kinds.find(name);
        if (k != kinds.end()) {
            // The arguments run from behind the opening bracket up to and including the semicolon:
            // #5=IFCDIRECTION((0.,1.)); keeps "(0.,1.));". The closing bracket left at the end is
            // what readAttribute recognises as the end. The min keeps the length from wrapping
            // when a comment with a semicolon in it puts a behind end.
            const std::size_t a = skipBlanks(s, i + 1);
            IfcEntityRecord rec;
            rec.number = number;
            rec.kind = k->second;
            rec.arguments = s.substr(std::min(a, end), end + 1 - std::min(a, end));
            // The later of two lines of one number is the one found, as it is in the file.
            index_[number] = static_cast<std::uint32_t>(records_.size());
            // The index holds positions, not pointers, so it survives the growth of the vector. An
            // earlier record with the same number stays here, out of reach of find but still met
            // by the loops over all records.
            records_.push_back(rec);
        }
        i = end + 1;
    }
}

// Reads the attribute at i into out and returns where the next one starts. Behind the last one the
// kind is End and the result s.size(), so that further calls give End again.
std::size_t CIfcLettura::readAttribute(std::string_view s, std::size_t i, IfcAttribute& out)
{
    // The reference outlives the reset, so it can still be that of an attribute read earlier into
    // the same out. It means something only when kind is Reference, which callers have to test
    // first.
    const int keep = out.reference;
    out = IfcAttribute{};
    out.reference = keep;
    i = skipBlanks(s, i);
    if (i >= s.size() || s[i] == ';' || s[i] == ')') {
        out.kind = Kind::End;
        return s.size();
    }
    const std::size_t start = i;
    const char c = s[i];
    std::size_t end = skipValue(s, i);
    if (c == '#') {
        std::size_t j = i + 1;
        out.kind = readInt(s, j, out.reference) ? Kind::Reference : Kind::Other;
    } else if (c == '$' || c == '*') {
        out.kind = Kind::Unset;
    } else if (c == '\'') {
        // close lies behind the closing apostrophe: for 'ab' at 0 it is 4, and the content is 4 -
        // 0 - 2 = 2 characters from position 1.
        const std::size_t close = skipString(s, i);
        out.kind = Kind::Text;
        out.text = decodeStepString(s.substr(i + 1, close > i + 1 ? close - i - 2 : 0));
    } else if (c == '.') {
        const std::size_t close = s.find('.', i + 1);
        out.kind = Kind::Enumeration;
        // The second dot must lie inside this value; one found in a later attribute does not close
        // it.
        if (close != std::string_view::npos && close < end) out.text.assign(s.substr(i + 1, close - i - 1));
        else out.kind = Kind::Other;
    } else if (c == '(') {
        out.kind = Kind::List;
        // The list without its brackets, so that its elements can be walked with the same
        // skipValue.
        const std::string_view list = s.substr(i + 1, end > i + 1 ? end - i - 2 : 0);
        for (std::size_t j = 0; j < list.size();) {
            j = skipBlanks(list, j);
            if (j >= list.size()) break;
            const std::size_t e = skipValue(list, j);
            std::size_t q = j;
            int ref = 0;
            double real = 0.0;
            // References and numbers go into separate vectors; strings, $ and nested lists are
            // dropped without a placeholder. A position in either vector matches the position in
            // the file only if the list holds nothing else.
            if (list[j] == '#' && (++q, readInt(list, q, ref))) out.references.push_back(ref);
            else if (readReal(list, q, real)) out.reals.push_back(real);
            j = e < list.size() ? e + 1 : list.size();
        }
    } else if (c == '-' || c == '+' || (c >= '0' && c <= '9')) {
        double v = 0.0;
        std::size_t j = i;
        // Integers take this way too and arrive as a double; readSetProperties checks later
        // whether one is whole.
        out.kind = readReal(s, j, v) ? Kind::Number : Kind::Other;
        if (out.kind == Kind::Number) out.reals.push_back(v);
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        // A typed value: TYPE(value).
        std::size_t j = i;
        while (j < end && s[j] != '(' && !isBlank(s[j])) ++j;
        out.kind = Kind::Typed;
        out.text.assign(s.substr(i, j - i));
        std::transform(out.text.begin(), out.text.end(), out.text.begin(), upper);
        j = skipBlanks(s, j);
        if (j < end && s[j] == '(') {
            IfcAttribute inner;
            // The text is cut before the closing bracket, so the inner value sees only itself.
            // IFCLABEL('Muro') gives text IFCLABEL, innerKind Text and innerText Muro. Of an inner
            // list only the numbers are passed on.
            readAttribute(s.substr(0, end > 0 ? end - 1 : 0), j + 1, inner);
            out.innerKind = inner.kind;
            out.innerText = inner.text;
            out.reals = inner.reals;
        }
    } else {
        out.kind = Kind::Other;
    }
    (void)start;
    i = skipBlanks(s, end);
    // One comma is consumed, so an empty place between two commas is not merged with its
    // neighbour.
    if (i < s.size() && s[i] == ',') i = skipBlanks(s, i + 1);
    return i;
}

// index counts from 0. Attributes have no fixed width, so each call reads from the first one on;
// an index behind the last gives kind End, which callers treat like any other unexpected kind.
IfcAttribute CIfcLettura::attribute(const IfcEntityRecord& rec, int index)
{
    IfcAttribute a;
    std::size_t pos = 0;
    for (int k = 0; k < index; ++k) {
        pos = readAttribute(rec.arguments, pos, a);
        if (a.kind == Kind::End) return a;
    }
    readAttribute(rec.arguments, pos, a);
    return a;
}

const IfcEntityRecord* CIfcLettura::find(int number) const
{
    const auto it = index_.find(number);
    // The pointer goes into records_ and is good only until the next readText.
    return it == index_.end() ? nullptr : &records_[it->second];
}

IfcEntityRecord* CIfcLettura::find(int number)
{
    const auto it = index_.find(number);
    return it == index_.end() ? nullptr : &records_[it->second];
}

// Follows project, unit assignment and units to an SI metre and sets lengthFactor_, which point
// multiplies with; it therefore has to run before coordinates are read. Units of another entity
// kind are passed over, and on false the factor stays as it was.
bool CIfcLettura::readLengthUnit()
{
    const IfcEntityRecord* project = nullptr;
    // Searched from the end, so of several projects the last one counts, in line with index_,
    // where the later record wins.
    for (auto it = records_.rbegin(); it != records_.rend() && !project; ++it)
        if (it->kind == kIfcProject) project = &*it;
    if (!project) return false;
    const IfcAttribute units = attribute(*project, 8);
    const IfcEntityRecord* assignment = units.kind == Kind::Reference ? find(units.reference) : nullptr;
    if (!assignment || assignment->kind != kIfcUnitAssignment) return false;
    const IfcAttribute list = attribute(*assignment, 0);
    for (auto r = list.references.rbegin(); r != list.references.rend(); ++r) {
        const IfcEntityRecord* u = find(*r);
        if (!u || u->kind != kIfcSiUnit) continue;
        const IfcAttribute type = attribute(*u, 1), prefix = attribute(*u, 2), name = attribute(*u, 3);
        if (type.kind != Kind::Enumeration || type.text != "LENGTHUNIT") continue;
        if (name.kind != Kind::Enumeration || name.text != "METRE") continue;
        // With MILLI the divisor is 10: if unitFactor_ is 1, a coordinate of 2500 becomes 250.
        // Without a prefix the divisor is 0.01 and 2.5 becomes 250 as well.
        lengthFactor_ = unitFactor_ / ifcPrefixFactor(prefix.kind == Kind::Enumeration ? prefix.text : "");
        return true;
    }
    return false;
}

bool CIfcLettura::point(int number, double out[3]) const
{
    const IfcEntityRecord* r = find(number);
    if (!r || r->kind != kIfcCartesianPoint) return false;
    const IfcAttribute a = attribute(*r, 0);
    if (a.reals.empty()) return false;
    // Coordinates are scaled here and nowhere later in the placement. A 2D point gets 0 as its
    // third coordinate.
    for (int k = 0; k < 3; ++k) out[k] = k < static_cast<int>(a.reals.size()) ? a.reals[static_cast<std::size_t>(k)] * lengthFactor_ : 0.0;
    return true;
}

bool CIfcLettura::direction(int number, double out[3]) const
{
    const IfcEntityRecord* r = find(number);
    if (!r || r->kind != kIfcDirection) return false;
    const IfcAttribute a = attribute(*r, 0);
    if (a.reals.size() < 2) return false;
    // Unlike a point, a direction is not scaled by the length unit but brought to length 1. One
    // too short to have a direction is refused, with out already overwritten by then.
    for (int k = 0; k < 3; ++k) out[k] = k < static_cast<int>(a.reals.size()) ? a.reals[static_cast<std::size_t>(k)] : 0.0;
    const double n = norm3(out);
    if (n < 1e-12) return false;
    for (int k = 0; k < 3; ++k) out[k] /= n;
    return true;
}

// Walks from the object's own placement up through its parents and gathers their frames in M. M is
// usable only when the result is true; after a failure it holds the part of the chain done so far.
bool CIfcLettura::placementMatrix(int placement, Matrix4x4& M) const
{
    setIdentityMatrix(&M);
    // A chain longer than the records can only be a loop.
    for (std::size_t steps = 0; steps <= records_.size(); ++steps) {
        const IfcEntityRecord* p = find(placement);
        if (!p || p->kind != kIfcLocalPlacement) return false;
        const IfcAttribute parent = attribute(*p, 0), relative = attribute(*p, 1);
        const IfcEntityRecord* axes = relative.kind == Kind::Reference ? find(relative.reference) : nullptr;
        if (!axes) return false;
        // The frame used where the file gives no axes: the world's, at the origin.
        double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
        const IfcAttribute location = attribute(*axes, 0);
        if (location.kind != Kind::Reference || !point(location.reference, origin)) return false;
        if (axes->kind == kIfcAxis2Placement2d) {
            const IfcAttribute ref = attribute(*axes, 1);
            // A 2D placement turns about z only, so z keeps its default and x is held in the
            // plane.
            if (ref.kind == Kind::Reference && direction(ref.reference, x)) x[2] = 0.0;
        } else {
            const IfcAttribute axis = attribute(*axes, 1), ref = attribute(*axes, 2);
            if (axis.kind == Kind::Reference && !direction(axis.reference, z)) return false;
            if (ref.kind == Kind::Reference && !direction(ref.reference, x)) return false;
            if (ref.kind != Kind::Reference) { // the x axis nearest to the world's in the plane of z
                x[0] = 1, x[1] = 0, x[2] = 0;
                // With z along the world's x that axis cannot serve. For z = (1,0,0) x becomes
                // (0,0,-1), and for z = (-1,0,0) it becomes (0,0,1); in both cases y comes out as
                // (0,1,0), the world's.
                if (std::fabs(z[0]) > 1.0 - 1e-9) x[0] = 0, x[2] = -z[0];
            }
        }
        // x made square to z, as the schema does, so that a slightly skewed file keeps its faces.
        const double d = x[0] * z[0] + x[1] * z[1] + x[2] * z[2];
        // The part of x along z is taken away: for z = (0,0,1) and x = (0.8,0,0.6) d is 0.6,
        // leaving (0.8,0,0), then (1,0,0) once normalised. An x parallel to z leaves nothing and
        // the placement is refused.
        for (int k = 0; k < 3; ++k) x[k] -= d * z[k];
        const double nx = norm3(x);
        if (nx < 1e-9) return false;
        for (double& v : x) v /= nx;
        double y[3];
        // z and x are square to each other and of length 1, so y is too, and the frame is
        // right-handed.
        cross3(z, x, y);
        Matrix4x4 F, out;
        setIdentityMatrix(&F);
        for (int r = 0; r < 3; ++r) {
            // The axes are the columns of the matrix and the origin is its fourth column.
            F.m[r][0] = x[r];
            F.m[r][1] = y[r];
            F.m[r][2] = z[r];
            F.m[r][3] = origin[r];
        }
        // Every turn adds the next frame outwards, F as the first factor and what was gathered as
        // the second. The order matters, since matrix products do not commute.
        multiplyMatrix4(&F, &M, &out);
        M = out;
        // No parent: the chain has reached the world and M is complete.
        if (parent.kind != Kind::Reference) return true;
        placement = parent.reference;
    }
    return false;
}

std::vector<CIfcLettura::ImportedPropertySet> CIfcLettura::readObjectPropertySets(int object)
{
    // The index from object to sets is built at the first call, so later objects need no pass over
    // all the records.
    if (!setsIndexed_) {
        setsIndexed_ = true;
        for (const IfcEntityRecord& r : records_) {
            if (r.kind != kIfcRelDefinesByProperties) continue;
            const IfcAttribute related = attribute(r, 4), set = attribute(r, 5);
            if (set.kind != Kind::Reference) continue;
            // One relation may serve several objects: with (#10,#11) related to #50, both 10 and
            // 11 get 50 in their list.
            for (int o : related.references) setsOfObject_[o].push_back(set.reference);
        }
    }
    std::vector<ImportedPropertySet> out;
    const auto it = setsOfObject_.find(object);
    if (it == setsOfObject_.end()) return out;
    for (int number : it->second) {
        const IfcEntityRecord* r = find(number);
        // A relation can also point to other definitions, such as quantities; only property sets
        // are read.
        if (!r || r->kind != kIfcPropertySet) continue;
        ImportedPropertySet set;
        const IfcAttribute id = attribute(*r, 0), name = attribute(*r, 2), description = attribute(*r, 3),
                           props = attribute(*r, 4);
        // An IFC GlobalId has 22 characters; anything longer is cut to that.
        set.globalId = id.kind == Kind::Text ? id.text.substr(0, 22) : std::string();
        if (name.kind == Kind::Text) set.name = name.text;
        if (description.kind == Kind::Text) set.description = description.text;
        set.properties = readSetProperties(props.references);
        // A set in which no property could be read is left out altogether.
        if (!set.properties.empty()) out.push_back(std::move(set));
    }
    return out;
}

std::vector<CIfcLettura::ImportedProperty> CIfcLettura::readSetProperties(const std::vector<int>& references) const
{
    // Maps the IFC value types to the four types a property can have. A type not listed leaves
    // type at -1 and the property is skipped.
    static const struct {
        const char* type;
        int valueType;
    } kValueTypes[] = {{"IFCINTEGER", kIfcInteger},         {"IFCCOUNTMEASURE", kIfcInteger},
                       {"IFCREAL", kIfcReal},               {"IFCAREAMEASURE", kIfcReal},
                       {"IFCLENGTHMEASURE", kIfcReal},      {"IFCPOSITIVELENGTHMEASURE", kIfcReal},
                       {"IFCVOLUMEMEASURE", kIfcReal},      {"IFCIDENTIFIER", kIfcText},
                       {"IFCTEXT", kIfcText},               {"IFCLABEL", kIfcText},
                       {"IFCLOGICAL", kIfcLogical},         {"IFCBOOLEAN", kIfcLogical}};
    std::vector<ImportedProperty> out;
    for (int number : references) {
        const IfcEntityRecord* r = find(number);
        if (!r || r->kind != kIfcPropertySingleValue) continue;
        const IfcAttribute name = attribute(*r, 0), description = attribute(*r, 1), value = attribute(*r, 2);
        // A bare or unset value names no type, so there is nothing to choose the storage by.
        if (value.kind != Kind::Typed) continue;
        int type = -1;
        for (const auto& t : kValueTypes)
            if (value.text == t.type) type = t.valueType;
        ImportedProperty p;
        p.type = type;
        if (type == kIfcInteger) {
            if (value.innerKind != Kind::Number || value.reals.empty()) continue;
            const double v = value.reals[0];
            // The number arrives as a double: 3. is accepted, 3.5 is not. The range test comes
            // before the cast, which would be undefined for a value that does not fit an int.
            if (v != std::floor(v) || std::fabs(v) > 2147483647.0) continue;
            p.intValue = static_cast<int>(v);
        } else if (type == kIfcReal) {
            if (value.innerKind != Kind::Number || value.reals.empty()) continue;
            p.realValue = value.reals[0];
        } else if (type == kIfcText) {
            if (value.innerKind != Kind::Text) continue;
            p.textValue = value.innerText;
        } else if (type == kIfcLogical) {
            if (value.innerKind != Kind::Enumeration || value.innerText.empty()) continue;
            const char l = upper(value.innerText[0]);
            if (l != 'F' && l != 'T' && l != 'U') continue;
            // True is 1, false 0 and unknown -1. Only the first letter counts, in either case, so
            // .T. and .TRUE. read alike.
            p.intValue = l == 'T' ? 1 : l == 'F' ? 0 : -1;
        } else {
            continue;
        }
        if (name.kind == Kind::Text) p.name = name.text;
        if (description.kind == Kind::Text) p.description = description.text;
        out.push_back(std::move(p));
    }
    return out;
}
