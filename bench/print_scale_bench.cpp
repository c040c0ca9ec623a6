// The print-scale update of a storey of n walls of a shipped type (their strata redrawn through
// the wall model) and n wall hatches, from 1:100 to 1:50; and of a storey of n openings of the
// library standing in walls drawn by MUROD, with the walls' strata and room labels, between
// 1:100 and 1:50 or 1:200 (at 1:200 the openings lose their 3-D parts).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "common/entity_change_watch.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/vertexlist.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_jigs.h"
#include "parobj/parobj_services.h"
#include "projectdata/hatch_service.h"
#include "projectdata/print_scale.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_segment.h"
#include "walls/strata/wall_strata.h"

namespace {

void face(double x0, double y0, double x1, double y1)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, -3, 1001, kWallTypeApp, 1000,
                              "Muro esterno 30", 1070, 0, RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
}

// n separate walls 400 long, 30 thick, in rows of 50; a wall hatch beside each.
void makeDrawing(int n)
{
    gcdbRegApp(kWallTypeApp);
    for (int i = 0; i < n; ++i) {
        const double x = (i % 50) * 600.0, y = (i / 50) * 600.0;
        face(x, y, x + 400, y);
        face(x, y + 30, x + 400, y + 30);
        VertexNode* v = nullptr;
        for (auto [dx, dy] : {std::pair{0.0, 100.0}, {100.0, 100.0}, {100.0, 200.0}, {0.0, 200.0}})
            appendVertex(&v, x + dx, y + dy, 0.0, 0, nullptr, 0);
        PolygonNode* ring = newPolygonNode(v);
        generatePatternHatchAnonymousBlock(ring, "2DMURI", 0.0, 4.0, "ANSI31", nullptr);
        freePolygonList(ring);
    }
}

// The classes and services the module's load would register, once for every benchmark.
void registerOnce()
{
    static WallStrataServiceImpl strata;
    static ParObjRegenerationServiceImpl engine;
    static bool once =
        (registerSettingsClasses(), EDFX_MUROJ::rxInit(), registerParObjPreviewClasses(),
         registerService<WallStrataService>(strata), registerService<ParObjRegenerationService>(engine), true);
    (void)once;
}

void BM_PrintScaleUpdate(benchmark::State& state)
{
    registerOnce();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        gch::resetHost();
        auto session = std::make_unique<gch::ScriptedSession>();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        setGeometricTolerance(1.0);
        setSetupShort(kSetupSFATSCALA, 100);
        if (EDFX_PIANI* p = openPianiObject(false)) {
            ensureStoreyAtLevel(p->storeysForWrite(), 0.0).height = 300;
            p->close();
        }
        makeDrawing(n);
        setSetupShort(kSetupSFATSCALA, 50);
        state.ResumeTiming();
        runPrintScaleUpdates(kFsUpdWalls | kFsUpdWallHatches);
        state.PauseTiming();
        // Every wall has its strata block and its hatch again.
        ads_name ss;
        int32_t blocks = 0;
        resbuf* f = odutBuildList(RTDXF0, "INSERT", 8, "EDFXBLOCCHI_DI_STRAT$0", RTNONE);
        if (gcedSSGet("X", nullptr, nullptr, f, ss) == RTNORM) {
            gcedSSLength(ss, &blocks);
            gcedSSFree(ss);
        }
        odutRelRb(f);
        if (blocks != n) state.SkipWithError(("strata blocks: " + std::to_string(blocks)).c_str());
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PrintScaleUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();


int runMurod()
{
    cmdMUROD();
    return RTNORM;
}
int runOggetto()
{
    cmdOGGETTO();
    return RTNORM;
}

int countOf(const char* type, const char* app, const char* layer = nullptr)
{
    OdRbList f(layer ? odutBuildList(RTDXF0, type, 8, layer, RTNONE)
                     : app ? odutBuildList(RTDXF0, type, -3, 1001, app, RTNONE) : odutBuildList(RTDXF0, type, RTNONE));
    ads_name ss;
    int32_t n = 0;
    if (gcedSSGet("X", nullptr, nullptr, f.get(), ss) == RTNORM) {
        gcedSSLength(ss, &n);
        gcedSSFree(ss);
    }
    return n;
}

constexpr const char* kAppRoomLabels = "EDFX5$_$ETICHETTEVANI-";

// n/2 walls of 1200 drawn with MUROD on a grid, each holding a door (PORTA1A, jamb 200 from the
// wall's start) and a window (FINESTRA1, jamb 700 from it), both inserted by OGGETTO as a user
// does; one room label per wall; the strata drawn once at 1:100. Kept between the runs of one n:
// each run brings the drawing to the other scale, so it is made once.
struct OpeningsDrawing {
    std::unique_ptr<gch::ScriptedSession> session;
    int n = 0, strata = 0;

    explicit OpeningsDrawing(int openings) : n(openings)
    {
        registerOnce();
        gch::resetHost();
        gch::registerHostCommand("MUROD", &runMurod);
        gch::registerHostCommand("OGGETTO", &runOggetto);
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support;" + EDFX_SOURCE_DIR + "/support/LIBRERIA/APERTURE");
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        setSetupShort(kSetupSFATSCALA, 100);
        if (EDFX_PIANI* p = openPianiObject(false)) {
            ensureStoreyAtLevel(p->storeysForWrite(), 0.0).height = 300;
            p->close();
        }
        // A 1:200 row besides the shipped 1:50 and 1:100, its factors twice those of 1:100.
        if (EDFX_FSCALA* t = openFscalaObject(false)) {
            AAR_FSCALA& rows = t->tableForWrite();
            AA_FSCALA r = rows.back();
            r.scale = 200;
            for (double& f : r.factors) f *= 2;
            rows.push_back(r);
            t->close();
        }
        setSetupShort(2, 0);
        setSetupReal(69, 30);
        setSetupReal(70, 30);
        setSetupString(68, "Muro esterno 30");
        const int walls = n / 2;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(walls))));
        auto at = [side](int i, double dx) {
            return point((i % side) * 1600.0 + dx, (i / side) * 1000.0);
        };
        for (int i = 0; i < walls; ++i)
            for (const std::string& line : {std::string("MUROD"), at(i, 0), at(i, 1200), std::string()})
                session->input().push(line);
        gch::runCommandLoop();
        for (int i = 0; i < walls; ++i)
            for (const std::string& line : {std::string("OGGETTO"), std::string("PORTA1A"), at(i, 300),
                                            std::string("200"), std::string(), std::string("OGGETTO"),
                                            std::string("FINESTRA1"), at(i, 800), std::string("700"), std::string()})
                session->input().push(line);
        gch::runCommandLoop();
        gcdbRegApp(kAppRoomLabels);
        for (int i = 0; i < walls; ++i) {
            const double p[3] = {(i % side) * 1600.0 + 600, (i / side) * 1000.0 + 300, 0};
            OdRbList label(odutBuildList(RTDXF0, "TEXT", 8, "0", 10, p, 40, 20.0, 1, "Vano", -3, 1001, kAppRoomLabels,
                                         1000, "Vano", RTNONE));
            gcdbEntMake(label.get());
        }
        runPrintScaleUpdates(kFsUpdWalls);
        strata = countOf("INSERT", nullptr, "EDFXBLOCCHI_DI_STRAT$0");
        // Once to 1:50 and back untimed: what a first update sets up (patterns, layers, the
        // definitions' caches) is not counted in the first run.
        const unsigned all = kFsUpdOpeningTexts | kFsUpdWalls | kFsUpdRooms;
        for (int to : {50, 100}) {
            setSetupShort(kSetupSFATSCALA, static_cast<int16_t>(to));
            runPrintScaleUpdates(all);
        }
        session->clearOutput();
    }
    ~OpeningsDrawing()
    {
        forgetAllEntityWatches();
        session.reset();
        gch::unregisterHostCommand("MUROD");
        gch::unregisterHostCommand("OGGETTO");
    }
    static std::string point(double x, double y) { return std::to_string(x) + "," + std::to_string(y); }
};

std::unique_ptr<OpeningsDrawing> gOpeningsDrawing;

std::unique_ptr<OpeningsDrawing>& openingsDrawing(int n)
{
    std::unique_ptr<OpeningsDrawing>& d = gOpeningsDrawing;
    if (!d || d->n != n) {
        d.reset();
        d = std::make_unique<OpeningsDrawing>(n);
    }
    return d;
}

// What the openings' blocks hold: entities on the 3-D layers of the object library and in all,
// and how many distinct blocks they use.
struct OpeningBlocks {
    int openings = 0, threeD = 0, entities = 0;
    std::map<std::string, int> blocks;
};
OpeningBlocks openingBlocks()
{
    OpeningBlocks o;
    OdRbList f(odutBuildList(RTDXF0, "INSERT", -3, 1001, "EDFX5$_$PARAMETRI-", RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, f.get(), ss) != RTNORM) return o;
    gcedSSLength(ss, &o.openings);
    OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
    for (int32_t i = 0; i < o.openings; ++i) {
        ads_name e;
        gcedSSName(ss, i, e);
        OdRbList l(gcdbEntGet(e));
        const resbuf* name = findResbufByCode(l.get(), 2);
        if (!name) continue;
        ++o.blocks[name->resval.rstring];
        OdDbObjectPointer<OdDbBlockTableRecord> b(db->getBlockId(name->resval.rstring), OdDb::kForRead);
        if (!b.object()) continue;
        for (const OdDbObjectId& id : b->entityIds()) {
            OdDbObjectPointer<OdDbEntity> s(id, OdDb::kForRead);
            if (!s.object()) continue;
            ++o.entities;
            o.threeD += s->layer().rfind("3D", 0) == 0;
        }
    }
    gcedSSFree(ss);
    return o;
}

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Args: openings, the other scale, the updates (bit 0 openings, 1 strata, 2 room labels). Each
// iteration goes from 1:100 to the other scale or back, so runs should be even in number.
void BM_PrintScaleUpdateWithOpenings(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), other = static_cast<int>(state.range(1));
    const int what = static_cast<int>(state.range(2));
    const unsigned mask = ((what & 1) ? kFsUpdOpeningTexts : 0u) | ((what & 2) ? kFsUpdWalls : 0u) |
                          ((what & 4) ? kFsUpdRooms : 0u);
    // Made before the timed loop.
    OpeningsDrawing& d = *openingsDrawing(n);
    if (d.strata == 0) state.SkipWithError("no strata drawn at 1:100");
    OpeningBlocks before = openingBlocks();
    if (before.openings != n || before.threeD == 0)
        state.SkipWithError(("openings at 1:100: " + std::to_string(before.openings)).c_str());
    double openingsMs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int to = (runs++ % 2) ? 100 : other;
        setSetupShort(kSetupSFATSCALA, static_cast<int16_t>(to));
        d.session->clearOutput();
        state.ResumeTiming();
        const auto t = std::chrono::steady_clock::now();
        runPrintScaleUpdates(mask);
        openingsMs += msSince(t);
        state.PauseTiming();
        const OpeningBlocks now = openingBlocks();
        std::string wrong;
        if (now.openings != n) wrong = "openings " + std::to_string(now.openings);
        if (mask & kFsUpdOpeningTexts) {
            // Every opening has a block of its own, made again; no 3-D parts at 1:200 and above.
            if (static_cast<int>(now.blocks.size()) != n) wrong = "blocks " + std::to_string(now.blocks.size());
            for (const auto& [name, count] : now.blocks)
                if (before.blocks.count(name)) wrong = "an opening not regenerated";
            if ((to >= 200) != (now.threeD == 0)) wrong = "3-D parts " + std::to_string(now.threeD);
        }
        const int strata = countOf("INSERT", nullptr, "EDFXBLOCCHI_DI_STRAT$0");
        if (strata != d.strata) wrong = "strata " + std::to_string(strata);
        if (countOf("TEXT", kAppRoomLabels) != n / 2) wrong = "room labels";
        const std::string& out = d.session->output();
        const bool roomsSaid = out.find("Servizi dei vani non disponibili") != std::string::npos;
        if (roomsSaid != ((mask & kFsUpdRooms) != 0)) wrong = "rooms message";
        if (!wrong.empty()) state.SkipWithError(wrong.c_str());
        state.counters["strata"] = strata;
        state.counters["entities_per_opening"] = static_cast<double>(now.entities) / n;
        before = now;
        state.ResumeTiming();
    }
    state.counters["openings"] = n;
    state.counters["ms_per_run"] = openingsMs / std::max(runs, 1);
    state.SetComplexityN(n);
}
// One n after the other: the drawing is made once for each.
BENCHMARK(BM_PrintScaleUpdateWithOpenings)
    ->ArgsProduct({{100}, {50, 200}, {7, 1, 2, 4}})
    ->ArgsProduct({{1000}, {50, 200}, {7, 1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The kept drawing goes while the host it lives in is still there.
    gOpeningsDrawing.reset();
    return 0;
}
