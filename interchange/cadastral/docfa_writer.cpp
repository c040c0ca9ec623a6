/*
 * Builds the cadastral DXF in one forward pass over the template's bytes. PairReader cuts them
 * into code and value lines, Output appends lines to the result, and buildDocfaDxf copies pairs
 * until it reaches a place where something is raised, replaced or inserted. Those places must come
 * in the order handle seed, LAYER table, STYLE table, ENTITIES section, because the reader cannot
 * go back. EntityWriter numbers the collected entities from the template's old seed. The output
 * file is touched only once the whole result stands in memory.
 */
#include "interchange/cadastral/docfa_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "common/geom.h"
#include "common/textline.h"
#include "interchange/cadastral/docfa_collector.h"

namespace {

constexpr const char* kEol = "\r\n";
constexpr double kBulgeEpsilon = 1.1920928955078125e-07;
// The cadastral layers, in the order they are added to the table.
constexpr const char* kDocfaLayers[] = {kDocfaPolygonLayer, "MURI", "SCALE", "PILASTRI"};

// One group of the template: the code line and the value line as they stand.
struct Pair {
    // Views into the template's bytes, so a Pair must not outlive them; the code line is kept
    // unparsed so that a copied pair keeps its original spacing.
    std::string_view codeLine, value;
    int code = 0;
};

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Hands out the template pair by pair without copying it. A false from next() means either the end
// or a broken pair, and `malformed` tells the two apart.
class PairReader {
public:
    explicit PairReader(std::string_view bytes) : bytes_(bytes) {}
    // False at the end; `malformed` set when a code is no number or has no value.
    bool next(Pair& p)
    {
        std::string_view code;
        if (!line(code)) return false;
        if (!line(p.value)) return fail();
        p.codeLine = code;
        const std::string_view t = trimmed(code);
        std::size_t i = 0;
        int n = 0;
        if (!scanCInt(t, i, n) || i != t.size()) return fail();
        p.code = n;
        return true;
    }
    bool malformed = false;

private:
    bool fail()
    {
        malformed = true;
        return false;
    }
    bool line(std::string_view& out)
    {
        // A last line without a newline still counts, as `end` falls back to the size; pos_ then
        // lies one past it, which is why this test is >= and not ==.
        if (pos_ >= bytes_.size()) return false;
        std::size_t end = bytes_.find('\n', pos_);
        if (end == std::string_view::npos) end = bytes_.size();
        out = bytes_.substr(pos_, end - pos_);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        pos_ = end + 1;
        return true;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

bool isName(const Pair& p, int code, std::string_view name)
{
    return p.code == code && equalsNoCase(trimmed(p.value), name);
}

class Output {
public:
    explicit Output(std::string& out) : out_(out) {}
    void raw(std::string_view line)
    {
        out_.append(line);
        out_.append(kEol);
    }
    void copy(const Pair& p)
    {
        raw(p.codeLine);
        raw(p.value);
    }
    void code(int c) { raw("  " + std::to_string(c)); }
    void text(int c, std::string_view utf8)
    {
        code(c);
        // One line per value: control characters would break the pair structure.
        std::string bytes = utf8ToCp1252(utf8);
        for (char& ch : bytes)
            if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
        raw(bytes);
    }
    void real(int c, double v)
    {
        code(c);
        raw(formatCFixed(std::isfinite(v) ? v : 0.0, 12));
    }
    void integer(int c, int v)
    {
        code(c);
        raw(std::to_string(v));
    }
    // DXF keeps Y and Z ten and twenty codes above X: c = 11 writes groups 11, 21 and 31.
    void point(int c, const OdGePoint3d& p)
    {
        real(c, p.x);
        real(c + 10, p.y);
        real(c + 20, p.z);
    }
    void handle(std::uint64_t h)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(h));
        code(5);
        raw(buf);
    }

private:
    std::string& out_;
};

double degrees(double radians) { return radians * 180.0 / gPi; }

// Writes the collected lists as R12 entities, each list from its last element to its first. Each
// head() call uses up one handle, so the collector's entityCount must cover them all, VERTEX and
// SEQEND included; otherwise handles would reach the raised seed.
class EntityWriter {
public:
    EntityWriter(const CdxfOutDocfa& c, Output& out, std::uint64_t first) : c_(c), out_(out), next_(first) {}

    void writeAll()
    {
        for (auto l = c_.lines.rbegin(); l != c_.lines.rend(); ++l) {
            start("LINE", l->layer);
            out_.point(10, l->start);
            out_.point(11, l->end);
            out_.real(39, c_.thickness(l->layer));
        }
        for (auto a = c_.arcs.rbegin(); a != c_.arcs.rend(); ++a) {
            start("ARC", a->layer);
            out_.point(10, a->centre);
            out_.real(39, c_.thickness(a->layer));
            out_.real(40, a->radius);
            out_.real(50, degrees(a->startAngle));
            out_.real(51, degrees(a->endAngle));
        }
        for (auto ci = c_.circles.rbegin(); ci != c_.circles.rend(); ++ci) {
            start("CIRCLE", ci->layer);
            out_.point(10, ci->centre);
            out_.real(39, c_.thickness(ci->layer));
            out_.real(40, ci->radius);
        }
        for (auto t = c_.texts.rbegin(); t != c_.texts.rend(); ++t) {
            start("TEXT", t->layer);
            out_.point(10, t->point);
            out_.real(40, t->height);
            out_.real(41, t->widthFactor);
            out_.real(50, degrees(t->rotation));
            out_.real(51, degrees(t->oblique));
            out_.integer(71, t->generation);
            out_.integer(72, t->horizontal);
            out_.integer(73, t->vertical);
            out_.point(11, t->alignment);
            out_.text(1, t->text);
        }
        for (auto p = c_.polylines.rbegin(); p != c_.polylines.rend(); ++p) {
            head("POLYLINE");
            layerPart(*p);
            // 66 announces the vertices that follow and 70 = 1 closes the polyline, so the last
            // vertex need not repeat the first. The strings alternate code and value and must stay
            // in pairs.
            for (const char* l : {"  10", "0.0", "  20", "0.0", "  30", "0.0", "  66", "     1", "  70", "     1"})
                out_.raw(l);
            for (const DocfaVertex& v : p->vertices) {
                head("VERTEX");
                layerPart(*p);
                out_.point(10, v.point);
                if (std::fabs(v.bulge) > kBulgeEpsilon) out_.real(42, v.bulge);
            }
            // SEQEND ends the vertex list and takes a handle too: a polyline of 4 vertices uses 6.
            head("SEQEND");
        }
    }

private:
    void head(const char* type)
    {
        out_.code(0);
        out_.raw(type);
        out_.handle(next_++);
    }
    void start(const char* type, DocfaLayer layer)
    {
        head(type);
        out_.text(8, c_.layerName(layer));
    }
    void layerPart(const DocfaPolyline& p)
    {
        // A polyline of this kind sets no colour and so takes its layer's; the others go to the
        // polygon layer with colour 2 set on the entity. VERTEX records repeat the groups of their
        // POLYLINE.
        if (p.kind == DocfaPolylineKind::OnLayer) {
            out_.text(8, c_.layerName(p.layer));
            return;
        }
        for (const char* l : {"  8", kDocfaPolygonLayer, "  62", "  2"}) out_.raw(l);
    }

    const CdxfOutDocfa& c_;
    Output& out_;
    std::uint64_t next_;
};

bool parseHex(std::string_view s, std::uint64_t& out)
{
    s = trimmed(s);
    // Sixteen hex digits fill 64 bits exactly, so this limit keeps the sum below from overflowing.
    // "1F" gives 1 * 16 + 15 = 31.
    if (s.empty() || s.size() > 16) return false;
    out = 0;
    for (char ch : s) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        out = out * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// The rest of a STYLE table, its font files "txt..." becoming "Arial"; false when the
// template ends first.
bool copyStyleTable(PairReader& in, Output& out)
{
    // Entered just after the pair with the table's name has been copied. Only group 3, the main
    // font file, is changed; "txt" and "txt.shx" both match. ENDTAB is copied before the return,
    // so the caller goes on behind the table.
    Pair p;
    while (in.next(p)) {
        if (p.code == 3 && startsWithNoCase(trimmed(p.value), "txt")) {
            out.raw(p.codeLine);
            out.raw("Arial");
            continue;
        }
        out.copy(p);
        if (isName(p, 0, "ENDTAB")) return true;
    }
    return false;
}

} // namespace

// On a result other than Ok, `bytes` may hold part of a file and must not be used. It is cleared
// before the template is read, so templateBytes must not be a view into it.
DocfaWriteResult buildDocfaDxf(const CdxfOutDocfa& collector, std::string_view templateBytes, std::string& bytes)
{
    using R = DocfaWriteResult;
    bytes.clear();
    PairReader in(templateBytes);
    Output out(bytes);
    Pair p;
    auto ended = [&](R r) { return in.malformed ? R::MalformedTemplate : r; };

    // The header up to $HANDSEED, whose value is raised by the new handles.
    for (;;) {
        if (!in.next(p)) return ended(R::NoHandseed);
        out.copy(p);
        if (p.code == 9 && startsWithNoCase(trimmed(p.value), "$HANDSEED")) break;
    }
    if (!in.next(p) || p.code != 5) return ended(R::BadHandseed);
    std::uint64_t seed = 0;
    const std::uint64_t count = static_cast<std::uint64_t>(std::max(collector.entityCount, 0));
    // Tested by subtraction because seed + count itself could wrap.
    if (!parseHex(p.value, seed) || seed > UINT64_MAX - count) return R::BadHandseed;
    {
        char buf[32];
        // With a seed of 1F and 10 entities the new seed is 31 + 10 = 41, written 29; the entities
        // take 1f to 28.
        std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(seed + count));
        out.raw(p.codeLine);
        out.raw(buf);
    }

    // The tables up to LAYER (a STYLE table on the way gets its fonts).
    for (;;) {
        if (!in.next(p)) return ended(R::NoLayerTable);
        out.copy(p);
        if (!isName(p, 0, "TABLE")) continue;
        if (!in.next(p)) return ended(R::NoLayerTable);
        out.copy(p);
        if (p.code != 2) continue;
        if (startsWithNoCase(trimmed(p.value), "STYLE")) {
            if (!copyStyleTable(in, out)) return ended(R::NoLayerTable);
        } else if (startsWithNoCase(trimmed(p.value), "LAYER")) {
            break;
        }
    }

    // Inside the LAYER table: its entry count raised and the cadastral layers the template does
    // not hold already added before its ENDTAB.
    std::set<std::string> present;
    std::vector<std::string> missing;
    std::size_t countAt = std::string::npos;
    bool inHeader = true, nameNext = false;
    for (;;) {
        if (!in.next(p)) return ended(R::LayerTableUnfinished);
        // ENDTAB is held back in p and written only behind the added layers.
        if (isName(p, 0, "ENDTAB")) break;
        if (p.code == 0) {
            // The first entry ends the table's header; after it a 70 holds a layer's flags and
            // must not be mistaken for the entry count.
            inHeader = false;
            nameNext = equalsNoCase(trimmed(p.value), "LAYER");
        } else if (p.code == 2 && nameNext) {
            present.insert(toUpperUtf8(cp1252ToUtf8(trimmed(p.value))));
            nameNext = false;
        } else if (p.code == 70 && inHeader && countAt == std::string::npos) {
            out.raw(p.codeLine);
            countAt = bytes.size();
            out.raw(p.value);
            continue;
        }
        out.copy(p);
    }
    // The chosen layer too: its entities would otherwise name a layer the file does not have.
    std::vector<std::string> wanted(std::begin(kDocfaLayers), std::end(kDocfaLayers));
    if (collector.useChosenLayer && !collector.layerName(DocfaLayer::Chosen).empty())
        wanted.push_back(collector.layerName(DocfaLayer::Chosen));
    // insert() also catches names repeated within `wanted`, so a chosen layer called "muri" is not
    // added beside MURI.
    for (const std::string& name : wanted)
        if (present.insert(toUpperUtf8(name)).second) missing.push_back(name);
    if (countAt != std::string::npos) {
        const std::size_t end = bytes.find(kEol, countAt);
        const std::string_view old = trimmed(std::string_view(bytes).substr(countAt, end - countAt));
        std::size_t i = 0;
        int n = 0;
        // A count of 5 with 4 layers missing becomes 9; a count that is no plain non-negative
        // number stays as it is. The text may change length, and no other offset into `bytes` is
        // held by then.
        if (scanCInt(old, i, n) && i == old.size() && n >= 0)
            bytes.replace(countAt, end - countAt, std::to_string(n + static_cast<int>(missing.size())));
    }
    for (const std::string& name : missing) {
        out.code(0);
        out.raw("LAYER");
        out.text(2, name);
        out.code(70);
        out.raw("0");
        out.code(62);
        out.raw("7");
        out.code(6);
        out.raw("CONTINUOUS");
    }
    out.copy(p);

    // The STYLE table after LAYER.
    for (;;) {
        if (!in.next(p)) return ended(R::NoEntitiesSection);
        out.copy(p);
        if (!isName(p, 0, "TABLE")) continue;
        if (!in.next(p)) return ended(R::NoEntitiesSection);
        out.copy(p);
        if (p.code == 2 && startsWithNoCase(trimmed(p.value), "STYLE")) {
            if (!copyStyleTable(in, out)) return ended(R::NoEntitiesSection);
            break;
        }
    }

    // The collected entities first in the ENTITIES section.
    for (;;) {
        if (!in.next(p)) return ended(R::NoEntitiesSection);
        out.copy(p);
        if (isName(p, 2, "ENTITIES")) break;
    }
    // Starts from the old seed, the first handle the template leaves free, and must run directly
    // behind the section's name, before any pair of its content is copied.
    EntityWriter(collector, out, seed).writeAll();
    while (in.next(p)) out.copy(p);
    // A broken pair behind the ENTITIES name still fails the build, although the entities are
    // already in.
    return in.malformed ? R::MalformedTemplate : R::Ok;
}

DocfaWriteResult writeDocfaDxf(const CdxfOutDocfa& collector, const std::string& outputPath)
{
    std::string templateBytes, bytes;
    if (!readFileBytes(collector.templatePath, templateBytes)) return DocfaWriteResult::TemplateUnreadable;
    const DocfaWriteResult r = buildDocfaDxf(collector, templateBytes, bytes);
    if (r != DocfaWriteResult::Ok) return r;
    return writeFileBytesAtomic(outputPath, bytes) ? DocfaWriteResult::Ok : DocfaWriteResult::OutputNotWritten;
}
