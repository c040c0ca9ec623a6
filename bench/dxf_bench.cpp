// DXF reading and writing of whole drawings, side by side with dxflib and ezdxf on the same
// files: 10^5 and 10^6 LINEs with and without xdata, and 10^5 mixed entities (LWPOLYLINE of 20
// vertices, INSERT, HATCH, TEXT). dxflib's reader stores the values its callbacks get; its
// writer writes the same entities twice: its formatting through a buffered stream of ours, and
// all its own (its stream flushes after every value). Every side's throughput is the
// bytes it read or wrote; every side's result is checked (entity count and coordinate sum of
// model space) against the drawing. The mixed INSERTs carry no ATTRIBs: dxflib's writer
// leaves them unattached, so they are not work both sides do. Peak memory of a read is
// reported against the heap of the database it builds.
#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"

namespace {

// Builds drawings of plain LINEs, LINEs with xdata or mixed entities, writes each to a temporary
// file and times readers and writers on it. fixture() makes a drawing, its file and its expected
// Tally on first request and keeps them, and ezdxfWritten() derives a second file from that one.
// Reading and writing runs end in check() against the Tally and in rates(); the memory run reports
// counters instead, and the filer runs parse text generated in memory. main() removes the shared
// files, while the runs remove their own output.
std::string tempPath(const std::string& name)
{
    return "/tmp/edfx_dxf_bench_" + std::to_string(getpid()) + "_" + name + ".dxf";
}

// Closes the entity after adding it, so a caller must have set its properties before this call.
void append(OdDbBlockTableRecord* btr, OdDbEntity* e)
{
    OdDbObjectId id;
    btr->appendOdDbEntity(id, e);
    e->close();
}

OdDbDatabasePtr makeLines(int n, bool xdata)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    // The xdata below opens with this name under group 1001, and DXF expects such application
    // names to be registered in the drawing.
    db->registerApp("EDFX");
    OdDbBlockTableRecord* ms = nullptr;
    odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
    for (int i = 0; i < n; ++i) {
        OdDbLinePtr l = OdDbLine::createObject();
        // Every LINE adds a different amount to the tally: its four coordinates sum to 0.94 * i +
        // 1.25, so i = 10 gives 10.65. A lost or altered LINE therefore shifts the sum as well as
        // the count.
        l->setStartPoint(OdGePoint3d(i * 0.1, i * 0.37, 0));
        l->setEndPoint(OdGePoint3d(i * 0.1 + 2.5, i * 0.37 - 1.25, 0));
        OdDbObjectId id;
        ms->appendOdDbEntity(id, l.get());
        if (xdata) {
            // Group 1070 holds a 16-bit integer, so the mask keeps the value within 0 to 32767; i
            // = 32768 gives 0 again. The last argument, 0, ends the list.
            resbuf* rb = odutBuildList(1001, "EDFX", 1000, "muro", 1040, i * 0.5, 1070, i & 0x7fff, 0);
            l->setXData(rb);
            odutRelRb(rb);
        }
        l->close();
    }
    ms->close();
    return db;
}

// Cycles through four entity types by i % 4, so n = 100000 gives 25000 of each. The block is made
// first because every INSERT needs its id.
OdDbDatabasePtr makeMixed(int n)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbObjectId blk;
    {
        OdDbBlockTable* t = nullptr;
        odOpenObject(t, db->getBlockTableId(), OdDb::kForWrite);
        OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::createObject();
        b->setName("PORTA");
        // Fills blk, which the INSERTs below refer to. The record is already in the table when its
        // attribute definitions are appended.
        t->add(b.get(), &blk);
        const char* tags[] = {"NUM", "TIPO", "QUOTA"};
        for (int k = 0; k < 3; ++k) {
            OdDbAttributeDefinitionPtr ad = OdDbAttributeDefinition::createObject();
            ad->setTag(tags[k]);
            ad->setPosition(OdGePoint3d(0, k * 0.5, 0));
            append(b.get(), ad.get());
        }
        b->close();
        t->close();
    }
    OdDbBlockTableRecord* ms = nullptr;
    odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
    for (int i = 0; i < n; ++i) {
        // Places the entities on a grid of 1000 columns, 10 apart: i = 2503 lands at x = 5030, y =
        // 20.
        double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        switch (i % 4) {
        case 0: {
            OdDbPolylinePtr pl = OdDbPolyline::createObject();
            // A zigzag of 20 vertices whose y alternates between two values. writeDxflibWith()
            // counts on exactly 20 per polyline when it splits the stored vertices, so both places
            // must change together.
            for (unsigned v = 0; v < 20; ++v) pl->addVertexAt(v, OdGePoint2d(x + v * 0.3, y + (v % 2) * 0.7));
            append(ms, pl.get());
            break;
        }
        case 1: {
            OdDbBlockReferencePtr r = OdDbBlockReference::createObject();
            r->setBlockTableRecord(blk);
            r->setPosition(OdGePoint3d(x, y, 0));
            append(ms, r.get());
            break;
        }
        case 2: {
            // HATCH is kept as the groups of its layout (a solid fill of a square).
            OdDbProxyEntityPtr h = OdDbProxyEntity::createObject();
            h->setOriginalDxfName("HATCH");
            std::vector<OdDbProxyGroup> groups;
            // Appends one group. The double goes only into v[0], so a point that needs y or z has
            // it set afterwards through groups.back().
            auto g = [&](int code, uint8_t kind, double a, int64_t iv, const char* s) {
                OdDbProxyGroup pg;
                pg.code = static_cast<int16_t>(code);
                pg.kind = kind;
                pg.v[0] = a;
                pg.i = iv;
                if (s) pg.s = s;
                groups.push_back(pg);
            };
            g(100, kRbString, 0, 0, "AcDbHatch");
            g(10, kRbPoint, 0, 0, nullptr);
            g(210, kRbPoint, 0, 0, nullptr);
            // Completes the extrusion direction of group 210 as (0, 0, 1), the normal of a hatch
            // lying in the XY plane.
            groups.back().v[2] = 1;
            g(2, kRbString, 0, 0, "SOLID");
            g(70, kRbShort, 0, 1, nullptr);
            g(71, kRbShort, 0, 0, nullptr);
            // One boundary path (91) with four edges (93). Each edge is then a 72 of 1, meaning a
            // line, with its start in group 10 and its end in group 11.
            g(91, kRbLong, 0, 1, nullptr);
            g(92, kRbLong, 0, 1, nullptr);
            g(93, kRbLong, 0, 4, nullptr);
            // The first corner is repeated at the end, so edge e can run from sq[e] to sq[e + 1]
            // without wrapping: edge 3 goes from (0, 1) to (0, 0).
            const double sq[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
            for (int e = 0; e < 4; ++e) {
                g(72, kRbShort, 0, 1, nullptr);
                g(10, kRbPoint, x + sq[e][0], 0, nullptr);
                groups.back().v[1] = y + sq[e][1];
                g(11, kRbPoint, x + sq[e + 1][0], 0, nullptr);
                groups.back().v[1] = y + sq[e + 1][1];
            }
            g(97, kRbLong, 0, 0, nullptr);
            g(75, kRbShort, 0, 0, nullptr);
            g(76, kRbShort, 0, 1, nullptr);
            g(98, kRbLong, 0, 0, nullptr);
            h->setGroups(std::move(groups));
            append(ms, h.get());
            break;
        }
        default: {
            OdDbTextPtr t = OdDbText::createObject();
            t->setPosition(OdGePoint3d(x, y, 0));
            t->setHeight(0.25);
            t->setTextString("Vano " + std::to_string(i));
            append(ms, t.get());
            break;
        }
        }
    }
    ms->close();
    return db;
}

enum class Kind { Lines, LinesXData, Mixed };
// These names become part of the temporary file names, so they must differ between kinds; main()
// rebuilds the same paths from them when it cleans up.
const char* kindName(Kind k) { return k == Kind::Lines ? "lines" : k == Kind::LinesXData ? "xlines" : "mixed"; }

// What a reader got or a writer wrote: entities of model space and the sum of their
// coordinates (LINE ends, LWPOLYLINE vertices, INSERT and TEXT points).
struct Tally {
    size_t entities = 0;
    double sum = 0;
    bool same(const Tally& o) const
    {
        // The count must match exactly, the sum only within a relative 1e-9, because the sides add
        // the coordinates in different orders and writers round them. For 10^5 LINEs the sum is
        // about 4.7e9, which allows about 4.7; below 1 the allowance stays at 1e-9.
        return entities == o.entities && std::fabs(sum - o.sum) <= 1e-9 * std::max(1.0, std::fabs(sum));
    }
};

// Walks model space and adds up x and y only. An entity of another type, such as the HATCH kept as
// a proxy, raises the count but adds nothing to the sum.
Tally tally(OdDbDatabase* db)
{
    Tally t;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    for (const OdDbObjectId& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        OdDbObject* o = e.object();
        ++t.entities;
        // Each cast gives null for an object of another class, so the chain falls through to the
        // type that fits.
        if (auto* l = OdDbLine::cast(o).get()) {
            t.sum += l->startPoint().x + l->startPoint().y + l->endPoint().x + l->endPoint().y;
        } else if (auto* pl = OdDbPolyline::cast(o).get()) {
            for (unsigned v = 0; v < pl->numVerts(); ++v) {
                OdGePoint2d p;
                pl->getPointAt(v, p);
                t.sum += p.x + p.y;
            }
        } else if (auto* r = OdDbBlockReference::cast(o).get()) {
            t.sum += r->position().x + r->position().y;
        } else if (auto* tx = OdDbText::cast(o).get()) {
            t.sum += tx->position().x + tx->position().y;
        }
    }
    return t;
}

size_t fileSize(const std::string& path)
{
    // A file that cannot be opened counts as 0 bytes, so a missing file shows as a throughput of
    // zero.
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return 0;
    std::fseek(fp, 0, SEEK_END);
    auto n = static_cast<size_t>(std::ftell(fp));
    std::fclose(fp);
    return n;
}

// One file per drawing kind and size, written by the platform, shared by every reader.
struct Fixture {
    // Null until the fixture is built, which is how fixture() tells a new entry from a finished
    // one. It stays alive because writePlatform() writes from it.
    OdDbDatabasePtr db;
    std::string path;
    size_t bytes = 0;
    Tally expected;
};
Fixture& fixture(Kind kind, int n)
{
    // References to map elements stay valid when further entries are inserted, so a caller can
    // keep the Fixture it was given while others are built.
    static std::map<std::pair<Kind, int>, Fixture> all;
    Fixture& f = all[{kind, n}];
    if (!f.db) {
        f.db = kind == Kind::Mixed ? makeMixed(n) : makeLines(n, kind == Kind::LinesXData);
        f.path = tempPath(std::string(kindName(kind)) + "_" + std::to_string(n));
        odDxfWriteFile(f.db, f.path);
        f.bytes = fileSize(f.path);
        // Taken from the database in memory and not from the file, so a value lost in writing
        // shows up as a difference in the readers' checks.
        f.expected = tally(f.db.get());
    }
    return f;
}

// dxflib: a reader that only keeps what its callbacks give.
struct Store : DL_CreationAdapter {
    std::vector<DL_LineData> lines;
    std::vector<DL_PolylineData> polylines;
    // The vertices of all polylines in one flat list, in file order; which polyline a vertex
    // belongs to follows only from its position.
    std::vector<DL_VertexData> vertices;
    std::vector<DL_InsertData> inserts;
    std::vector<DL_AttributeData> attributes;
    std::vector<DL_TextData> texts;
    std::vector<DL_HatchData> hatches;
    // Also flat: with four edges per hatch, hatch h owns entries 4h to 4h + 3.
    std::vector<DL_HatchEdgeData> edges;
    // Takes both the application names and the string values, so a LINE with xdata adds two
    // entries here but one each to xreals and xints. That single entry per LINE lets the writer
    // find a LINE's values by its index.
    std::vector<std::string> xstrings;
    std::vector<double> xreals;
    std::vector<int> xints;
    void addLine(const DL_LineData& d) override { lines.push_back(d); }
    void addPolyline(const DL_PolylineData& d) override { polylines.push_back(d); }
    void addVertex(const DL_VertexData& d) override { vertices.push_back(d); }
    void addInsert(const DL_InsertData& d) override { inserts.push_back(d); }
    void addAttribute(const DL_AttributeData& d) override { attributes.push_back(d); }
    void addText(const DL_TextData& d) override { texts.push_back(d); }
    void addHatch(const DL_HatchData& d) override { hatches.push_back(d); }
    void addHatchEdge(const DL_HatchEdgeData& d) override { edges.push_back(d); }
    void addXDataApp(const std::string& a) override { xstrings.push_back(a); }
    void addXDataString(int, const std::string& v) override { xstrings.push_back(v); }
    void addXDataReal(int, double v) override { xreals.push_back(v); }
    void addXDataInt(int, int v) override { xints.push_back(v); }
};

// Must count and sum by the same rules as the database tally, or equal drawings would compare as
// different. Hatches are therefore counted while their edges stay out of the sum.
Tally tally(const Store& s)
{
    Tally t;
    t.entities = s.lines.size() + s.polylines.size() + s.inserts.size() + s.texts.size() + s.hatches.size();
    for (const auto& l : s.lines) t.sum += l.x1 + l.y1 + l.x2 + l.y2;
    for (const auto& v : s.vertices) t.sum += v.x + v.y;
    for (const auto& r : s.inserts) t.sum += r.ipx + r.ipy;
    for (const auto& x : s.texts) t.sum += x.ipx + x.ipy;
    return t;
}

void check(benchmark::State& state, const Tally& got, const Tally& expected)
{
    // A mismatch turns the benchmark into an error carrying both tallies, so a fast but wrong
    // reader or writer does not appear as a valid result.
    if (!got.same(expected)) {
        std::string m = "result differs: " + std::to_string(got.entities) + " entities, sum " + std::to_string(got.sum) +
                        " for " + std::to_string(expected.entities) + ", " + std::to_string(expected.sum);
        state.SkipWithError(m.c_str());
    }
}

void rates(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // Relies on the first argument of every benchmark that calls this being its number of
    // entities; kIsRate divides the total by the measured time.
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// dxflib's ASCII writer with its own formatting of every value, into a buffer written in large
// pieces: dxflib's stream flushes after every value.
class BufferedWriterA : public DL_WriterA {
public:
    // The base class opens a file of its own, so it is given /dev/null; the values go through the
    // overrides below into m_buf and from there to m_fp.
    BufferedWriterA(const char* path, DL_Codes::version v) : DL_WriterA("/dev/null", v), m_fp(std::fopen(path, "wb"))
    {
        // The same size as the threshold in group(), so the buffer seldom has to grow before it is
        // written out.
        m_buf.reserve(1 << 20);
    }
    // Catches the paths that never called close(). Calling it twice does no harm, because the
    // first call sets m_fp to null.
    ~BufferedWriterA() override { close(); }
    bool failed() const { return !m_fp; }
    void close() const
    {
        if (!m_fp) return;
        // The last part of the file, less than the flush threshold, is still in the buffer at this
        // point and would be lost without this call.
        flush();
        std::fclose(m_fp);
        m_fp = nullptr;
    }
    void dxfReal(int gc, double value) const override
    {
        char str[256];
        std::snprintf(str, sizeof str, version == DL_Codes::AC1009_MIN ? "%.6lf" : "%.16lf", value);
        // snprintf follows the locale and may write a decimal comma, which DXF does not accept.
        strReplace(str, ',', '.');
        // Trailing zeros cut as dxflib cuts them.
        bool dot = false;
        // end is the length to keep. The dot sets it one digit past itself and every later nonzero
        // digit moves it on, so 2.5000000000000000 becomes 2.5 and 3.0000000000000000 becomes 3.0,
        // with one decimal kept.
        int end = -1;
        for (int i = 0; i < static_cast<int>(std::strlen(str)); ++i) {
            if (str[i] == '.') {
                dot = true;
                end = i + 2;
                continue;
            } else if (dot && str[i] != '0') {
                end = i + 1;
            }
        }
        if (end > 0 && end < static_cast<int>(std::strlen(str))) str[end] = '\0';
        group(gc, str);
    }
    void dxfInt(int gc, int value) const override { group(gc, std::to_string(value).c_str()); }
    void dxfHex(int gc, int value) const override
    {
        // Twelve characters hold the eight hex digits of a 32-bit value and the terminator.
        char str[12];
        std::snprintf(str, sizeof str, "%0X", value);
        group(gc, str);
    }
    // A null pointer is written as an empty value, so the group keeps its value line and the pairs
    // of code and value stay in step.
    void dxfString(int gc, const char* value) const override { group(gc, value ? value : ""); }
    void dxfString(int gc, const std::string& value) const override { group(gc, value.c_str()); }

private:
    void group(int gc, const char* value) const
    {
        // Right-aligns the code in three columns: 5 becomes two spaces and 5, 40 one space and 40,
        // while 100 and above get no padding.
        m_buf += gc < 10 ? "  " : gc < 100 ? " " : "";
        m_buf += std::to_string(gc);
        m_buf += '\n';
        m_buf += value;
        m_buf += '\n';
        // Tested only after a whole group has been added, so the buffer can pass 1 MiB by part of
        // one group before it is written.
        if (m_buf.size() >= (1u << 20)) flush();
    }
    void flush() const
    {
        if (m_fp && !m_buf.empty()) std::fwrite(m_buf.data(), 1, m_buf.size(), m_fp);
        m_buf.clear();
    }
    // Mutable because the base class declares its writing methods const, while here they fill a
    // buffer and may write to the file.
    mutable FILE* m_fp;
    mutable std::string m_buf;
};

// The same drawing as ezdxf writes it (the platform's file read and saved again by ezdxf), so
// that the readers also meet a file of another writer; empty when python or ezdxf cannot.
const std::string& ezdxfWritten(Kind kind, int n)
{
    static std::map<std::pair<Kind, int>, std::string> all;
    // The result is remembered even when it is empty, so a machine without python or ezdxf pays
    // for one failed attempt per drawing and not one per benchmark.
    auto it = all.find({kind, n});
    if (it != all.end()) return it->second;
    const Fixture& f = fixture(kind, n);
    std::string out = tempPath(std::string("ezdxf_") + kindName(kind) + "_" + std::to_string(n));
    // The paths go in as arguments within single quotes. The python code therefore must not
    // contain a single quote itself, as that would end the shell's quoting.
    const std::string cmd = "/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])' '" +
                            f.path + "' '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        // A failed run may leave part of a file behind; the empty path then tells sourceFile() to
        // skip the benchmark.
        std::remove(out.c_str());
        out.clear();
    }
    return all[{kind, n}] = out;
}

// The file a reader reads: the platform's, or ezdxf's of the same drawing.
const std::string& sourceFile(benchmark::State& state, Kind kind, bool byEzdxf)
{
    const int n = static_cast<int>(state.range(0));
    // Both branches are strings kept in static maps, so the returned reference outlives this call.
    const std::string& path = byEzdxf ? ezdxfWritten(kind, n) : fixture(kind, n).path;
    if (path.empty()) state.SkipWithError("ezdxf could not write the drawing");
    if (byEzdxf) state.SetLabel("file written by ezdxf");
    return path;
}

void readPlatformOf(benchmark::State& state, Kind kind, bool byEzdxf)
{
    Fixture& f = fixture(kind, static_cast<int>(state.range(0)));
    const std::string& path = sourceFile(state, kind, byEzdxf);
    // The skip has already been recorded by sourceFile(); returning here keeps the reader from
    // being run on an empty path.
    if (path.empty()) return;
    Tally got;
    for (auto _ : state) {
        OdDbDatabasePtr db;
        OdDxfError err;
        if (odDxfReadFile(path, db, &err) != eOk) {
            state.SkipWithError(err.message.c_str());
            // SkipWithError does not leave a range-for loop by itself, so the break is needed to
            // avoid using a database that was not read.
            break;
        }
        benchmark::DoNotOptimize(db.get());
        // Checking and freeing the drawing is not reading it.
        state.PauseTiming();
        got = tally(db.get());
        // Released while the clock is stopped; left to the end of the scope, freeing the drawing
        // would be timed as part of the read.
        db = nullptr;
        state.ResumeTiming();
    }
    // Compares the tally of the last iteration with the drawing's own, also when the file came
    // from ezdxf, since both files describe the same drawing.
    check(state, got, f.expected);
    rates(state, fileSize(path));
}

void readDxflibOf(benchmark::State& state, Kind kind, bool byEzdxf)
{
    Fixture& f = fixture(kind, static_cast<int>(state.range(0)));
    const std::string& path = sourceFile(state, kind, byEzdxf);
    if (path.empty()) return;
    Tally got;
    for (auto _ : state) {
        // Held by pointer so that the stored values can be freed explicitly while timing is
        // paused, as the platform's reader does with its database.
        auto s = std::make_unique<Store>();
        DL_Dxf dxf;
        if (!dxf.in(path, s.get())) state.SkipWithError("dxflib cannot read the file");
        benchmark::DoNotOptimize(s->lines.data());
        state.PauseTiming();
        got = tally(*s);
        s.reset();
        state.ResumeTiming();
    }
    check(state, got, f.expected);
    rates(state, fileSize(path));
}

void readPlatform(benchmark::State& state, Kind kind) { readPlatformOf(state, kind, false); }
void readDxflib(benchmark::State& state, Kind kind) { readDxflibOf(state, kind, false); }
void readPlatformEzdxfFile(benchmark::State& state, Kind kind) { readPlatformOf(state, kind, true); }
void readDxflibEzdxfFile(benchmark::State& state, Kind kind) { readDxflibOf(state, kind, true); }

void writePlatform(benchmark::State& state, Kind kind)
{
    Fixture& f = fixture(kind, static_cast<int>(state.range(0)));
    std::string out = tempPath(std::string("out_") + kindName(kind));
    for (auto _ : state) {
        // Each iteration writes to the same path, so the check after the loop reads the file of
        // the last one.
        if (odDxfWriteFile(f.db, out) != eOk) state.SkipWithError("write failed");
    }
    // What was written reads back to the drawing.
    OdDbDatabasePtr back;
    if (odDxfReadFile(out, back) != eOk)
        state.SkipWithError("the written file does not read back");
    else
        check(state, tally(back.get()), f.expected);
    // The size has to be taken before the file is removed on the next line, or the byte rate would
    // be zero.
    rates(state, fileSize(out));
    std::remove(out.c_str());
}

// dxflib writes the same entities from the values its reader stored: with its formatting of
// every value into a buffered stream of ours (buffered), or entirely its own, a stream that
// flushes after every value (700,180 write calls for 10^5 LINEs).
void writeDxflibWith(benchmark::State& state, Kind kind, bool ownStream)
{
    Fixture& f = fixture(kind, static_cast<int>(state.range(0)));
    const bool mixed = kind == Kind::Mixed;
    Store s;
    {
        DL_Dxf dxf;
        // dxflib reads the fixture's file before the timed loop, so the measurement covers only
        // the writing of values already in memory.
        dxf.in(f.path, &s);
    }
    std::string out = tempPath(std::string("out_dxflib_") + kindName(kind));
    // Layer 0 with colour 256 and width -1, the DXF values for "by layer". The tally does not look
    // at attributes, so one set serves every entity.
    const DL_Attributes attr("0", 256, -1, "BYLAYER", 1.0);
    for (auto _ : state) {
        DL_Dxf dxf;
        std::unique_ptr<BufferedWriterA> buffered;
        std::unique_ptr<DL_WriterA> own;
        if (ownStream)
            own = std::make_unique<DL_WriterA>(out.c_str(), DL_Codes::AC1015);
        else
            buffered = std::make_unique<BufferedWriterA>(out.c_str(), DL_Codes::AC1015);
        // Only one of the two writers exists. Through this base reference the code below is the
        // same for both, and the virtual calls reach the buffered overrides when that one is in
        // use.
        DL_WriterA& dw = ownStream ? *own : *buffered;
        // Each writer is asked about its own file: the buffered one's base has /dev/null open, so
        // openFailed() would say nothing about the real output.
        if (ownStream ? own->openFailed() : buffered->failed()) {
            state.SkipWithError("dxflib cannot write");
            break;
        }
        dxf.writeHeader(dw);
        // writeHeader() leaves its section open, so it is closed here before the entities section
        // begins.
        dw.sectionEnd();
        dw.sectionEntities();
        if (!mixed) {
            for (size_t i = 0; i < s.lines.size(); ++i) {
                dxf.writeLine(dw, s.lines[i], attr);
                if (kind == Kind::LinesXData) {
                    // Xdata must follow directly after its entity, and these four groups repeat
                    // the order used in makeLines(). The real and the integer are those read for
                    // the same LINE, with 0 if the store has fewer.
                    dw.dxfString(1001, "EDFX");
                    dw.dxfString(1000, "muro");
                    dw.dxfReal(1040, i < s.xreals.size() ? s.xreals[i] : 0.0);
                    dw.dxfInt(1070, i < s.xints.size() ? s.xints[i] : 0);
                }
            }
        } else {
            // Runs on across all polylines, because the vertices are stored in one list: the first
            // polyline takes 0 to 19, the second 20 to 39.
            size_t v = 0;
            for (const auto& p : s.polylines) {
                dxf.writePolyline(dw, DL_PolylineData(20, 0, 0, p.flags), attr);
                // The 20 must agree with the vertex count passed to DL_PolylineData and with
                // makeMixed(); the second condition stops the loop if fewer vertices were read.
                for (int k = 0; k < 20 && v < s.vertices.size(); ++k) dxf.writeVertex(dw, s.vertices[v++]);
                dxf.writePolylineEnd(dw);
            }
            for (const auto& ins : s.inserts) dxf.writeInsert(dw, ins, attr);
            for (size_t h = 0; h < s.hatches.size(); ++h) {
                // One solid loop of four edges, as in makeMixed(). The calls nest: hatch1, loop1,
                // the edges, loop2, hatch2, since each pair writes the groups before and after
                // what it encloses.
                DL_HatchData hd(1, true, 1.0, 0.0, "SOLID");
                dxf.writeHatch1(dw, hd, attr);
                DL_HatchLoopData loop(4);
                dxf.writeHatchLoop1(dw, loop);
                // Takes four edges per hatch from the flat list, so hatch 2 writes edges 8 to 11.
                for (size_t e = h * 4; e < h * 4 + 4 && e < s.edges.size(); ++e) dxf.writeHatchEdge(dw, s.edges[e]);
                dxf.writeHatchLoop2(dw, loop);
                dxf.writeHatch2(dw, hd, attr);
            }
            for (const auto& t : s.texts) dxf.writeText(dw, t, attr);
        }
        dw.sectionEnd();
        dw.dxfEOF();
        // Closing belongs to the timed work, as it pushes the last buffered data out. It also
        // completes the file before it is read back.
        if (ownStream)
            own->close();
        else
            buffered->close();
    }
    Store back;
    {
        DL_Dxf dxf;
        // The entities come back grouped by type and not in the drawing's order; the tally does
        // not depend on order beyond rounding, so it can still be compared.
        if (!dxf.in(out, &back)) state.SkipWithError("dxflib cannot read what it wrote");
    }
    check(state, tally(back), f.expected);
    rates(state, fileSize(out));
    state.SetLabel(ownStream ? "dxflib's own stream" : "dxflib's formatting, buffered stream of ours");
    std::remove(out.c_str());
}

void writeDxflib(benchmark::State& state, Kind kind) { writeDxflibWith(state, kind, false); }
void writeDxflibStream(benchmark::State& state, Kind kind) { writeDxflibWith(state, kind, true); }

// ezdxf (Debian's python3-ezdxf) reads the same file and writes it again, timed inside python;
// it prints its times, the bytes it wrote and its tally of model space.
void ezdxfPeer(benchmark::State& state, Kind kind, bool write)
{
    Fixture& f = fixture(kind, static_cast<int>(state.range(0)));
    const std::string out = tempPath(std::string("out_ezdxf_") + kindName(kind));
    const std::string script = tempPath("ezdxf_peer") + ".py";
    {
        // The inner block closes the stream, so the script is completely on disk before python is
        // started.
        std::ofstream py(script);
        // The clock runs only around readfile and saveas, leaving out the start of the interpreter
        // and the import. The tally comes from reading the saved file again, so it covers both the
        // read and the write, and repr prints the sum with all its digits.
        py << "import sys, time, os, ezdxf\n"
              "t0 = time.perf_counter(); doc = ezdxf.readfile(sys.argv[1]); t1 = time.perf_counter()\n"
              "doc.saveas(sys.argv[2]); t2 = time.perf_counter()\n"
              "n = 0; s = 0.0\n"
              "for e in ezdxf.readfile(sys.argv[2]).modelspace():\n"
              "    n += 1; k = e.dxftype()\n"
              "    if k == 'LINE': s += e.dxf.start.x + e.dxf.start.y + e.dxf.end.x + e.dxf.end.y\n"
              "    elif k == 'LWPOLYLINE': s += sum(p[0] + p[1] for p in e.get_points('xy'))\n"
              "    elif k in ('INSERT', 'TEXT'): s += e.dxf.insert.x + e.dxf.insert.y\n"
              "print(t1 - t0, t2 - t1, os.path.getsize(sys.argv[2]), n, repr(s))\n";
    }
    size_t written = 0;
    for (auto _ : state) {
        std::string cmd = "/usr/bin/python3 '" + script + "' '" + f.path + "' '" + out + "' 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        double tr = 0, tw = 0, sum = 0;
        size_t n = 0;
        // The five values follow the order of the script's print: read time, write time, bytes
        // written, entities, sum. Anything but five means the script failed, as its error output
        // is discarded.
        int got = p ? std::fscanf(p, "%lf %lf %zu %zu %lf", &tr, &tw, &written, &n, &sum) : 0;
        if (p) pclose(p);
        if (got != 5) {
            state.SkipWithError("ezdxf did not run");
            break;
        }
        // Takes effect through UseManualTime() in the registration; without that, the whole python
        // process would be timed.
        state.SetIterationTime(write ? tw : tr);
        check(state, Tally{n, sum}, f.expected);
    }
    std::remove(out.c_str());
    std::remove(script.c_str());
    // A read is rated by the size of the file it was given, a write by the size that python
    // reported for its output.
    rates(state, write ? written : f.bytes);
}

// Finds a line such as "VmRSS:", a tab, padding and "1234 kB". Skipping the key and one character
// leaves the padding and the number, and atol stops at the unit. Gives -1 when the key is not
// there.
long procStatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
    return -1;
}

// Heap taken by the database read, and the peak of the process's resident memory above what
// it held before the read: the reader's own memory besides the database.
void readMemory(benchmark::State& state, Kind kind)
{
    Fixture& f = fixture(kind, static_cast<int>(state.range(0)));
    double dbBytes = 0, peakBytes = 0;
    for (auto _ : state) {
        // Hands free heap pages back to the system, so that the read cannot reuse resident pages
        // and make its peak look smaller than it is.
        malloc_trim(0);
        // Large blocks (the id arrays) are mapped apart and count too.
        size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        {
            // The block ends the stream's life, so the request reaches the kernel before the
            // resident size is taken and the read begins.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5"; // the peak starts again from here
        }
        long rssBefore = procStatusKb("VmRSS:");
        OdDbDatabasePtr db;
        odDxfReadFile(f.path, db);
        // Read while the database is still alive, so the peak includes it as well as the reader's
        // temporary memory.
        long peak = procStatusKb("VmHWM:");
        size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        dbBytes = static_cast<double>(after - before);
        // The status file gives kilobytes, while the heap figures are in bytes; the factor puts
        // both on one scale.
        peakBytes = static_cast<double>(peak - rssBefore) * 1024.0;
        benchmark::DoNotOptimize(db.get());
    }
    state.counters["db_MB"] = dbBytes / 1e6;
    state.counters["peak_MB"] = peakBytes / 1e6;
    // Near 1 means that reading needed little beyond the database itself; 2 would mean as much
    // again in temporary memory.
    state.counters["peak/db"] = peakBytes / dbBytes;
    state.counters["bytes/entity"] = dbBytes / static_cast<double>(state.range(0));
}

// The text filer's fast readings on their own, each beside the general parse of the same groups
// in the same run: code lines as writers pad them against the same codes unpadded, and decimals
// as writers put them against the same values behind a '+', both of which only the general
// parse reads. A LINE with xdata a record: points computed (shortest forms of up to 17 digits),
// whole and short values, zeros.
std::string filerText(bool paddedCodes, bool plainNumbers)
{
    // Makes 100000 records of 13 groups, seven of them decimals, followed by EOF. The two flags
    // change only the form of codes and numbers, never the values, so the variants can be
    // compared.
    std::string t;
    char buf[32];
    const auto code = [&](int c) {
        char* e = std::to_chars(buf, buf + sizeof buf, c).ptr;
        // Pads to three columns, so 10 gets one space and 1001 none. The length test also keeps
        // the subtraction from going negative before it is cast to an unsigned size.
        if (paddedCodes && e - buf < 3) t.append(static_cast<size_t>(3 - (e - buf)), ' ');
        t.append(buf, static_cast<size_t>(e - buf));
        t += '\n';
    };
    const auto group = [&](int c, std::string_view value) {
        code(c);
        t += value;
        t += '\n';
    };
    const auto number = [&](int c, double v) {
        code(c);
        if (!plainNumbers) t += '+';
        char* e = std::to_chars(buf, buf + sizeof buf, v).ptr;
        t.append(buf, static_cast<size_t>(e - buf));
        // The shortest form of a whole number has no decimal point, so 0 becomes 0.0 and 300
        // becomes 300.0. A form with an exponent, such as 1e+05, is left alone, as adding .0 would
        // spoil it.
        if (std::string_view(buf, static_cast<size_t>(e - buf)).find_first_of(".e") == std::string_view::npos) t += ".0";
        t += '\n';
    };
    for (int i = 0; i < 100000; ++i) {
        group(0, "LINE");
        group(5, std::to_string(0x30 + i));
        group(100, "AcDbEntity");
        group(8, "MURI");
        group(100, "AcDbLine");
        number(10, i * 0.37);
        number(20, (i % 1000) * 10.5);
        number(30, 0.0);
        // The cosine gives values with long fractions, in contrast to the short decimals, whole
        // numbers and zeros of the other groups.
        number(11, i * 0.37 + std::cos(i * 0.01) * 250);
        number(21, (i % 1000) * 10.5 + 30);
        number(31, 0.0);
        group(1001, "EDFX");
        number(1040, 300.0 + i % 7);
    }
    group(0, "EOF");
    return t;
}

// Code lines only: the groups split, no value read.
void filerGroups(benchmark::State& state, bool padded)
{
    const std::string text = filerText(padded, true);
    size_t groups = 0;
    for (auto _ : state) {
        // A new filer for every pass, without a database, since only the splitting of the text is
        // measured.
        OdDxfTextFiler f(nullptr);
        f.setText(text);
        // Started again in each pass, so it ends as the count of one pass, and the rate below
        // multiplies it by the iterations.
        groups = 0;
        while (f.nextItem() != OdDbDxfFiler::kEndOfFile) ++groups;
        benchmark::DoNotOptimize(groups);
        // Reaching kEndOfFile ends the loop, so the status is asked afterwards to tell a complete
        // pass from one that met an error.
        if (f.filerStatus() != eOk) state.SkipWithError(f.errorMessage().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["groups/s"] = benchmark::Counter(static_cast<double>(state.iterations() * groups), benchmark::Counter::kIsRate);
}

// The decimals read as well, summed to check both forms give the same values.
void filerNumbers(benchmark::State& state, bool plain)
{
    const std::string text = filerText(true, plain);
    // Static, so it is shared by the plain and the signed run: whichever runs first sets it, and
    // the other has to arrive at the same sum.
    static double reference = 0;
    double sum = 0;
    size_t numbers = 0;
    for (auto _ : state) {
        OdDxfTextFiler f(nullptr);
        f.setText(text);
        sum = 0;
        numbers = 0;
        // Reads a value only for the point groups from 10 to 39 and for the xdata real 1040, seven
        // per record; the remaining groups are passed over unread.
        for (int c; (c = f.nextItem()) != OdDbDxfFiler::kEndOfFile;)
            if ((c >= 10 && c < 40) || c == 1040) {
                sum += f.rdDouble();
                ++numbers;
            }
        benchmark::DoNotOptimize(sum);
        if (f.filerStatus() != eOk) state.SkipWithError(f.errorMessage().c_str());
    }
    if (reference == 0) reference = sum;
    // An exact comparison is right here, because both forms add the same doubles in the same
    // order. When only one form is run, it is compared with itself.
    if (sum != reference) state.SkipWithError("the two forms read as different values");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["numbers/s"] = benchmark::Counter(static_cast<double>(state.iterations() * numbers), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(filerGroups, padded_fast, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filerGroups, unpadded_general, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filerNumbers, plain_fast, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filerNumbers, signed_general, false)->Unit(benchmark::kMillisecond);

// First: databases freed by the other runs leave their blocks in the object pools, where
// a later database would reuse them unseen by the allocator's figures.
BENCHMARK_CAPTURE(readMemory, xlines, Kind::LinesXData)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
// One iteration only, as a second would build its database from the blocks the first one returned
// to the pools, and the heap figures would come out too small.
BENCHMARK_CAPTURE(readMemory, lines, Kind::Lines)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
// Registers the five read and write benchmarks for one kind. The variable arguments are a chain of
// Arg calls pasted after "->", and the last line has no semicolon, so each use supplies it.
#define SIDES(kind, tag, ...)                                                                                          \
    BENCHMARK_CAPTURE(readPlatform, tag, kind)->__VA_ARGS__->Unit(benchmark::kMillisecond);                             \
    BENCHMARK_CAPTURE(readDxflib, tag, kind)->__VA_ARGS__->Unit(benchmark::kMillisecond);                               \
    BENCHMARK_CAPTURE(writePlatform, tag, kind)->__VA_ARGS__->Unit(benchmark::kMillisecond);                            \
    BENCHMARK_CAPTURE(writeDxflib, tag, kind)->__VA_ARGS__->Unit(benchmark::kMillisecond);                              \
    BENCHMARK_CAPTURE(writeDxflibStream, tag, kind)->__VA_ARGS__->Unit(benchmark::kMillisecond)
SIDES(Kind::Lines, lines, Arg(100000)->Arg(1000000));
SIDES(Kind::LinesXData, xlines, Arg(100000)->Arg(1000000));
// Mixed drawings are run at 10^5 entities only, where a single LWPOLYLINE already carries 20
// vertices.
SIDES(Kind::Mixed, mixed, Arg(100000));
BENCHMARK_CAPTURE(readPlatformEzdxfFile, xlines, Kind::LinesXData)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDxflibEzdxfFile, xlines, Kind::LinesXData)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPlatformEzdxfFile, mixed, Kind::Mixed)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDxflibEzdxfFile, mixed, Kind::Mixed)->Arg(100000)->Unit(benchmark::kMillisecond);
// Python measures itself, so the time comes from SetIterationTime(). Reading and writing are
// separate entries, and each starts the script once, does both and reports its own half.
BENCHMARK_CAPTURE(ezdxfPeer, read_xlines, Kind::LinesXData, false)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ezdxfPeer, write_xlines, Kind::LinesXData, true)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ezdxfPeer, read_mixed, Kind::Mixed, false)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ezdxfPeer, write_mixed, Kind::Mixed, true)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Written out in place of BENCHMARK_MAIN() so that the shared files can be removed after the last
// benchmark has used them.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared files go with the program.
    for (Kind k : {Kind::Lines, Kind::LinesXData, Kind::Mixed})
        for (int n : {100000, 1000000}) {
            // The names are rebuilt exactly as fixture() and ezdxfWritten() form them, so a new
            // kind or size has to be added to these loops too. Files that were not made in this
            // run simply fail to be removed, and the result is ignored.
            std::remove(tempPath(std::string(kindName(k)) + "_" + std::to_string(n)).c_str());
            std::remove(tempPath(std::string("ezdxf_") + kindName(k) + "_" + std::to_string(n)).c_str());
        }
    return 0;
}
