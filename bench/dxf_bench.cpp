// DXF reading and writing of whole drawings, side by side with dxflib on the same files:
// 10^5 and 10^6 LINEs with xdata, and 10^5 mixed entities (LWPOLYLINE of 20 vertices,
// INSERT with 3 ATTRIBs, HATCH, TEXT). dxflib's reader stores the values its callbacks get;
// its writer writes the same entities. Memory per LINE is reported as a counter.
#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"

namespace {

std::string tempPath(const std::string& name)
{
    return "/tmp/edfx_dxf_bench_" + std::to_string(getpid()) + "_" + name + ".dxf";
}

void append(OdDbBlockTableRecord* btr, OdDbEntity* e)
{
    OdDbObjectId id;
    btr->appendOdDbEntity(id, e);
    e->close();
}

OdDbDatabasePtr makeLines(int n)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    db->registerApp("EDFX");
    OdDbBlockTableRecord* ms = nullptr;
    odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
    for (int i = 0; i < n; ++i) {
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(i * 0.1, i * 0.37, 0));
        l->setEndPoint(OdGePoint3d(i * 0.1 + 2.5, i * 0.37 - 1.25, 0));
        OdDbObjectId id;
        ms->appendOdDbEntity(id, l.get());
        resbuf* rb = odutBuildList(1001, "EDFX", 1000, "muro", 1040, i * 0.5, 1070, i & 0x7fff, 0);
        l->setXData(rb);
        odutRelRb(rb);
        l->close();
    }
    ms->close();
    return db;
}

OdDbDatabasePtr makeMixed(int n)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbObjectId blk;
    {
        OdDbBlockTable* t = nullptr;
        odOpenObject(t, db->getBlockTableId(), OdDb::kForWrite);
        OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::createObject();
        b->setName("PORTA");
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
        double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        switch (i % 4) {
        case 0: {
            OdDbPolylinePtr pl = OdDbPolyline::createObject();
            for (unsigned v = 0; v < 20; ++v) pl->addVertexAt(v, OdGePoint2d(x + v * 0.3, y + (v % 2) * 0.7));
            append(ms, pl.get());
            break;
        }
        case 1: {
            OdDbBlockReferencePtr r = OdDbBlockReference::createObject();
            r->setBlockTableRecord(blk);
            r->setPosition(OdGePoint3d(x, y, 0));
            OdDbObjectId rid;
            ms->appendOdDbEntity(rid, r.get());
            const char* tags[] = {"NUM", "TIPO", "QUOTA"};
            for (int k = 0; k < 3; ++k) {
                OdDbAttributePtr a = OdDbAttribute::createObject();
                a->setTag(tags[k]);
                a->setTextString(std::to_string(i + k));
                a->setPosition(OdGePoint3d(x, y + k * 0.5, 0));
                OdDbObjectId aid;
                r->appendAttribute(aid, a.get());
                a->close();
            }
            r->close();
            break;
        }
        case 2: {
            // HATCH is kept as the groups of its layout (a solid fill of a square).
            OdDbProxyEntityPtr h = OdDbProxyEntity::createObject();
            h->setOriginalDxfName("HATCH");
            std::vector<OdDbProxyGroup> groups;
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
            groups.back().v[2] = 1;
            g(2, kRbString, 0, 0, "SOLID");
            g(70, kRbShort, 0, 1, nullptr);
            g(71, kRbShort, 0, 0, nullptr);
            g(91, kRbLong, 0, 1, nullptr);
            g(92, kRbLong, 0, 1, nullptr);
            g(93, kRbLong, 0, 4, nullptr);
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

// One file per drawing kind and size, written by the platform, shared by both readers.
struct Fixture {
    OdDbDatabasePtr db;
    std::string path;
    size_t bytes = 0;
};
Fixture& fixture(bool mixed, int n)
{
    static std::map<std::pair<bool, int>, Fixture> all;
    Fixture& f = all[{mixed, n}];
    if (!f.db) {
        f.db = mixed ? makeMixed(n) : makeLines(n);
        f.path = tempPath(std::string(mixed ? "mixed_" : "lines_") + std::to_string(n));
        odDxfWriteFile(f.db, f.path);
        FILE* fp = std::fopen(f.path.c_str(), "rb");
        if (fp) {
            std::fseek(fp, 0, SEEK_END);
            f.bytes = static_cast<size_t>(std::ftell(fp));
            std::fclose(fp);
        }
    }
    return f;
}

// dxflib: a reader that only keeps what its callbacks give.
struct Store : DL_CreationAdapter {
    std::vector<DL_LineData> lines;
    std::vector<DL_PolylineData> polylines;
    std::vector<DL_VertexData> vertices;
    std::vector<DL_InsertData> inserts;
    std::vector<DL_AttributeData> attributes;
    std::vector<DL_TextData> texts;
    std::vector<DL_HatchData> hatches;
    std::vector<DL_HatchEdgeData> edges;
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

void readPlatform(benchmark::State& state, bool mixed)
{
    Fixture& f = fixture(mixed, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OdDbDatabasePtr db;
        OdDxfError err;
        if (odDxfReadFile(f.path, db, &err) != eOk) state.SkipWithError(err.message.c_str());
        benchmark::DoNotOptimize(db.get());
        // Freeing the drawing is not reading it.
        state.PauseTiming();
        db = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void readDxflib(benchmark::State& state, bool mixed)
{
    Fixture& f = fixture(mixed, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto s = std::make_unique<Store>();
        DL_Dxf dxf;
        if (!dxf.in(f.path, s.get())) state.SkipWithError("dxflib cannot read the file");
        benchmark::DoNotOptimize(s->lines.data());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void writePlatform(benchmark::State& state, bool mixed)
{
    Fixture& f = fixture(mixed, static_cast<int>(state.range(0)));
    std::string out = tempPath(mixed ? "out_mixed" : "out_lines");
    for (auto _ : state) {
        if (odDxfWriteFile(f.db, out) != eOk) state.SkipWithError("write failed");
    }
    std::remove(out.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// dxflib writes the same entities from the values its reader stored.
void writeDxflib(benchmark::State& state, bool mixed)
{
    Fixture& f = fixture(mixed, static_cast<int>(state.range(0)));
    Store s;
    {
        DL_Dxf dxf;
        dxf.in(f.path, &s);
    }
    std::string out = tempPath(mixed ? "out_dxflib_mixed" : "out_dxflib_lines");
    const DL_Attributes attr("0", 256, -1, "BYLAYER", 1.0);
    for (auto _ : state) {
        DL_Dxf dxf;
        DL_WriterA* dw = dxf.out(out.c_str(), DL_Codes::AC1015);
        if (!dw) {
            state.SkipWithError("dxflib cannot write");
            break;
        }
        dxf.writeHeader(*dw);
        dw->sectionEnd();
        dw->sectionEntities();
        if (!mixed) {
            for (size_t i = 0; i < s.lines.size(); ++i) {
                dxf.writeLine(*dw, s.lines[i], attr);
                dw->dxfString(1001, "EDFX");
                dw->dxfString(1000, "muro");
                dw->dxfReal(1040, i < s.xreals.size() ? s.xreals[i] : 0.0);
                dw->dxfInt(1070, i < s.xints.size() ? s.xints[i] : 0);
            }
        } else {
            size_t v = 0, a = 0;
            for (const auto& p : s.polylines) {
                dxf.writePolyline(*dw, DL_PolylineData(20, 0, 0, p.flags), attr);
                for (int k = 0; k < 20 && v < s.vertices.size(); ++k) dxf.writeVertex(*dw, s.vertices[v++]);
                dxf.writePolylineEnd(*dw);
            }
            for (const auto& ins : s.inserts) {
                dxf.writeInsert(*dw, ins, attr);
                for (int k = 0; k < 3 && a < s.attributes.size(); ++k) dxf.writeAttribute(*dw, s.attributes[a++], attr);
            }
            for (size_t h = 0; h < s.hatches.size(); ++h) {
                DL_HatchData hd(1, true, 1.0, 0.0, "SOLID");
                dxf.writeHatch1(*dw, hd, attr);
                DL_HatchLoopData loop(4);
                dxf.writeHatchLoop1(*dw, loop);
                for (size_t e = h * 4; e < h * 4 + 4 && e < s.edges.size(); ++e) dxf.writeHatchEdge(*dw, s.edges[e]);
                dxf.writeHatchLoop2(*dw, loop);
                dxf.writeHatch2(*dw, hd, attr);
            }
            for (const auto& t : s.texts) dxf.writeText(*dw, t, attr);
        }
        dw->sectionEnd();
        dw->dxfEOF();
        dw->close();
        delete dw;
    }
    std::remove(out.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// Heap taken by a database read from a file of LINEs with xdata, per LINE.
void memoryPerLine(benchmark::State& state)
{
    Fixture& f = fixture(false, static_cast<int>(state.range(0)));
    double perLine = 0;
    for (auto _ : state) {
        malloc_trim(0);
        // Large blocks (the id arrays) are mapped apart and count too.
        size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        OdDbDatabasePtr db;
        odDxfReadFile(f.path, db);
        size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
        perLine = static_cast<double>(after - before) / static_cast<double>(state.range(0));
        benchmark::DoNotOptimize(db.get());
    }
    state.counters["bytes/LINE"] = perLine;
}

void BM_ReadLines_Platform(benchmark::State& s) { readPlatform(s, false); }
void BM_ReadLines_Dxflib(benchmark::State& s) { readDxflib(s, false); }
void BM_WriteLines_Platform(benchmark::State& s) { writePlatform(s, false); }
void BM_WriteLines_Dxflib(benchmark::State& s) { writeDxflib(s, false); }
void BM_ReadMixed_Platform(benchmark::State& s) { readPlatform(s, true); }
void BM_ReadMixed_Dxflib(benchmark::State& s) { readDxflib(s, true); }
void BM_WriteMixed_Platform(benchmark::State& s) { writePlatform(s, true); }
void BM_WriteMixed_Dxflib(benchmark::State& s) { writeDxflib(s, true); }

} // namespace

// First: databases freed by the other runs leave their blocks in the object pools, where
// a later database would reuse them unseen by the allocator's figures.
BENCHMARK(memoryPerLine)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines_Platform)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines_Dxflib)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLines_Platform)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLines_Dxflib)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed_Platform)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed_Dxflib)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMixed_Platform)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMixed_Dxflib)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared files go with the program.
    for (bool mixed : {false, true})
        for (int n : {100000, 1000000})
            std::remove(tempPath(std::string(mixed ? "mixed_" : "lines_") + std::to_string(n)).c_str());
    return 0;
}
