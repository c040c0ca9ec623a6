// Regenerating every parametric object of a drawing: n doors of the library each rebuilt from
// its own xdata into a new block, the old block purged (the drawing keeps its size); and
// "T&utti" of MODIFICA over n doors standing in n walls drawn with MUROD, each door taken out of
// its wall, regenerated and cut into the wall again; one pillar put across a wall and erased
// among n walls with doors; and doors put with OGGETTO among n walls whose rows run end to end
// (one door, then 10 to 1000 of them), each checked placed and cutting its wall.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/entity_change_watch.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "parobj/context.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_commands.h"
#include "parobj/parobj_jigs.h"
#include "parobj/parobj_regen.h"
#include "parobj/varsection.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_neighbourhood.h"
#include "walls/faces/wall_segment.h"
#include "host/commands.h"
#include "common/rbutil.h"
#include "common/entutil.h"
#include "common/service_registry.h"
#include "views3d/walls3d/model3d.h"

namespace {

// Both fixtures need the settings classes, and a class registered twice is refused: one
// registration per process, whichever benchmark runs first.
void registerClassesOnce()
{
    static const bool once = (registerSettingsClasses(), EDFX_MUROJ::rxInit(), registerParObjPreviewClasses(), true);
    (void)once;
}

struct Drawing {
    std::unique_ptr<gch::ScriptedSession> session;
    OdDbDatabase* db = nullptr;
    std::string folder;
    std::vector<std::array<int64_t, 2>> objects;

    explicit Drawing(int n)
    {
        registerClassesOnce();
        gch::resetHost();
        folder = "/tmp/edfx_regen_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/APERTURE/PORTA1A.txt",
                                   folder + "/PORTA1A.txt", std::filesystem::copy_options::overwrite_existing);
        gchSetSupportPath(folder);
        session = std::make_unique<gch::ScriptedSession>();
        db = gcdbHostApplicationServices()->workingDatabase();
        AAR_LAYERC layers;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) {
            auto c = createParObjContext("PORTA1A");
            fillSystemVariables(*c);
            const int loaded = loadDefinitionFile(*c, "PORTA1A");
            const int var = loaded == 1 ? readVarSection(true, *c) : -1;
            if (loaded != 1 || var != 0) {
                std::fprintf(stderr, "%s\n", session->output().c_str());
                std::abort();
            }
            deriveObjectClass(*c);
            evaluateCalculatedVariables(c->variables, 1.0);
            findDefinitionSection("DIS", *c->definitionFile, true);
            interpretDisSection(*c, layers, nullptr);
            c->insertLayer = "0";
            c->insertionPoint[0] = (i % side) * 500.0;
            c->insertionPoint[1] = (i / side) * 500.0;
            if (c->blockName.empty() || writeParObjInsert(*c) != 1) {
                std::fprintf(stderr, "%s\n", session->output().c_str());
                std::abort();
            }
            ads_name e;
            gcdbEntLast(e);
            objects.push_back({e[0], e[1]});
            freeParObjContext(c);
        }
    }
    ~Drawing()
    {
        forgetAllEntityWatches();
        session.reset();
        std::filesystem::remove_all(folder);
    }
    int blocks() const
    {
        OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
        int live = 0;
        for (const OdDbObjectId& id : bt->recordIds()) live += !id.isErased();
        return live;
    }
};

// Every object of the drawing regenerated once, as a "regenerate all" does.
void BM_RegenerateAllObjects(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    AAR_LAYERC layers;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Drawing d(n);
            const int before = d.blocks();
            state.ResumeTiming();
            int done = 0;
            for (const auto& e : d.objects)
                done += regenerateParObjInsertChecked(e.data(), layers, nullptr, 0, nullptr, nullptr) == 1;
            state.PauseTiming();
            if (done != n) state.SkipWithError("an object was not regenerated");
            state.counters["blocks_grew"] = d.blocks() - before;
        }
        state.ResumeTiming();
    }
    state.counters["us_per_object"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RegenerateAllObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
int runModifica()
{
    cmdMODIFICA();
    return RTNORM;
}

// n walls of 600 on a grid (faces at y and y - 30), a door 100 from each wall's start; with
// `joined` the walls of a row run end to end (a pitch of 600, their faces collinear), doorless.
struct WallsWithDoors {
    std::unique_ptr<gch::ScriptedSession> session;
    int side = 1;
    double pitch = 1000.0;

    explicit WallsWithDoors(int n, bool joined = false) : pitch(joined ? 600.0 : 1000.0)
    {
        registerClassesOnce();
        gch::resetHost();
        gch::registerHostCommand("MUROD", &runMurod);
        gch::registerHostCommand("OGGETTO", &runOggetto);
        gch::registerHostCommand("MODIFICA", &runModifica);
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support;" + EDFX_SOURCE_DIR + "/support/LIBRERIA/APERTURE;" +
                          EDFX_SOURCE_DIR + "/support/LIBRERIA/STRUTTURE");
        session = std::make_unique<gch::ScriptedSession>();
        setSetupShort(2, 0);
        setSetupReal(69, 30);
        setSetupReal(70, 30);
        setSetupString(68, "Muratura 30");
        side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        // The first row through the commands; the others are copies of it, as COPY makes them
        // (a row of commands costs what the host's selections cost, which is not measured here).
        const int first = std::min(n, side);
        for (int i = 0; i < first; ++i) {
            const double x = i * pitch;
            for (const std::string& line : {std::string("MUROD"), point(x, 0), point(x + 600, 0), std::string()})
                session->input().push(line);
        }
        gch::runCommandLoop();
        for (int i = 0; i < first && !joined; ++i) {
            const double x = i * pitch;
            for (const std::string& line : {std::string("OGGETTO"), std::string("PORTA1A"), point(x + 300, 0),
                                            std::string("100"), std::string()})
                session->input().push(line);
        }
        gch::runCommandLoop();
        copyRows(n);
    }
    // Each entity of the first row copied into the rows below, every world point (10, 11 and
    // the xdata's 1011) moved with it.
    void copyRows(int n) const
    {
        std::vector<std::pair<int, OdRbList>> row;
        ads_name ss;
        if (gcedSSGet("X", nullptr, nullptr, nullptr, ss) != RTNORM) return;
        int32_t k = 0;
        gcedSSLength(ss, &k);
        resbuf apps{nullptr, RTSTR, {}};
        apps.resval.rstring = const_cast<char*>("*");
        for (int32_t i = 0; i < k; ++i) {
            ads_name e;
            gcedSSName(ss, i, e);
            OdRbList l(gcdbEntGetX(e, &apps));
            // The wall an entity belongs to, from the middle of its points (a face's ends may
            // be shared with the next wall of a joined row).
            double x = 0.0;
            int points = 0;
            for (const resbuf* r = l.get(); r && r->restype != -3; r = r->rbnext)
                if (r->restype == 10 || r->restype == 11) {
                    x += r->resval.rpoint[0];
                    ++points;
                }
            const int wall = points ? static_cast<int>(std::floor((x / points + 100.0) / pitch)) : 0;
            row.emplace_back(wall, copyListWithoutIdentity(l.get()));
        }
        gcedSSFree(ss);
        for (int at = side; at < n; at += side) {
            const double dy = (at / side) * 1000.0;
            for (const auto& [wall, list] : row) {
                if (at + wall >= n) continue;
                OdRbList copy = copyListWithoutIdentity(list.get());
                bool inXdata = false;
                for (resbuf* r = copy.get(); r; r = r->rbnext) {
                    if (r->restype == -3) inXdata = true;
                    if ((!inXdata && (r->restype == 10 || r->restype == 11)) || r->restype == 1011)
                        r->resval.rpoint[1] += dy;
                }
                if (gcdbEntMake(copy.get()) != RTNORM) std::abort();
            }
        }
    }
    ~WallsWithDoors()
    {
        forgetAllEntityWatches();
        session.reset();
        gch::unregisterHostCommand("MUROD");
        gch::unregisterHostCommand("OGGETTO");
        gch::unregisterHostCommand("MODIFICA");
    }
    static std::string point(double x, double y) { return std::to_string(x) + "," + std::to_string(y); }
    static int count(const char* type)
    {
        OdRbList f(odutBuildList(RTDXF0, type, RTNONE));
        ads_name ss;
        int32_t n = 0;
        if (gcedSSGet("X", nullptr, nullptr, f.get(), ss) == RTNORM) {
            gcedSSLength(ss, &n);
            gcedSSFree(ss);
        }
        return n;
    }
};

void BM_ModifyAllDoorsInWalls(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            WallsWithDoors d(n);
            const int doors = WallsWithDoors::count("INSERT"), faces = WallsWithDoors::count("LINE");
            for (const std::string& line : {std::string("MODIFICA"), std::string("100,-15"), std::string("@set 115 90"),
                                            std::string("@click 5")})
                d.session->input().push(line);
            state.ResumeTiming();
            gch::runCommandLoop();
            state.PauseTiming();
            state.counters["doors"] = doors;
            state.counters["faces_before"] = faces;
            state.counters["faces_after"] = WallsWithDoors::count("LINE");
            state.counters["doors_after"] = WallsWithDoors::count("INSERT");
        }
        state.ResumeTiming();
    }
    state.counters["us_per_door"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModifyAllDoorsInWalls)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A door put with OGGETTO into wall `wall` of the grid (its faces at y and y - 30).
void pushDoorInto(WallsWithDoors& d, int wall)
{
    const double x = (wall % d.side) * d.pitch + 300.0, y = (wall / d.side) * 1000.0;
    for (const std::string& line :
         {std::string("OGGETTO"), std::string("PORTA1A"), WallsWithDoors::point(x, y), std::string("100"), std::string()})
        d.session->input().push(line);
}

// The counters every door benchmark is checked by: each door an INSERT, each cutting its
// wall's two faces (two LINEs more).
void countDoors(benchmark::State& state, int faces, int doors)
{
    state.counters["faces_before"] = faces;
    state.counters["doors_asked"] = doors;
    state.counters["doors_placed"] = WallsWithDoors::count("INSERT");
    state.counters["faces_added"] = WallsWithDoors::count("LINE") - faces;
    state.counters["us_per_door"] = benchmark::Counter(doors, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One OGGETTO among n walls in rows that run end to end: each iteration a door into the next
// wall of the middle row.
void BM_OneDoorAmongWalls(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    WallsWithDoors d(n, true);
    const int faces = WallsWithDoors::count("LINE");
    const int row = (n / d.side) / 2;
    int doors = 0;
    for (auto _ : state) {
        pushDoorInto(d, row * d.side + doors % d.side);
        gch::runCommandLoop();
        ++doors;
    }
    countDoors(state, faces, doors);
}
BENCHMARK(BM_OneDoorAmongWalls)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(8)->Unit(benchmark::kMillisecond);

// The 3-D faces of the facades a door cuts regenerated from the storey's whole wall graph: the
// way the module did it before, kept as the peer of the neighbourhood path.
class WholeStoreyFacade3d final : public Facade3dService {
public:
    void eraseFacadeFaces(const Facciata& facade, double floorLevel) override
    {
        walls3d::Facade3dServiceImpl().eraseFacadeFaces(facade, floorLevel);
    }
    void regenerateFacadeFacesAfterEdit(const ads_name face, double floorLevel) override
    {
        walls3d::regenerateFacadeFacesAfterEdit(face, nullptr, floorLevel, nullptr, nullptr,
                                                walls3d::EditGraph::kWholeStorey);
    }
};

// The 3DFACEs by their corners, sorted: what both paths must leave.
std::vector<std::string> faces3d()
{
    std::vector<std::string> v;
    OdRbList f(odutBuildList(RTDXF0, "3DFACE", RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, f.get(), ss) != RTNORM) return v;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        std::string t;
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype >= 10 && r->restype <= 13)
                for (int k = 0; k < 3; ++k) t += std::to_string(std::lround(r->resval.rpoint[k] * 1000)) + " ";
        v.push_back(t);
    });
    std::sort(v.begin(), v.end());
    return v;
}

// One OGGETTO among n walls in rows that run end to end, the storey modelled in 3-D first, as
// the module runs it: the door's facades get their 3-D faces again (path 0 from the walls around
// the cut faces, path 1 from the whole storey's graph). The same doors then go in down the
// other path on a second drawing, untimed, and both must leave the same 3DFACEs.
void BM_OneDoorAmongWallsIn3d(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), path = static_cast<int>(state.range(1));
    walls3d::Facade3dServiceImpl around;
    WholeStoreyFacade3d whole;
    std::vector<std::string> result[2];
    int placed = 0, faces = 0, doors = 0;
    for (int run = 0; run < 2; ++run) {
        WallsWithDoors d(n, true);
        if ((run == 0 ? path : 1 - path) == 0) registerService<Facade3dService>(around);
        else registerService<Facade3dService>(whole);
        {
            walls3d::Model3dContext ctx;
            ctx.load();
            walls3d::generateStorey(ctx, 0.0);
        }
        faces = WallsWithDoors::count("LINE");
        const int row = (n / d.side) / 2;
        doors = 0;
        if (run == 0) {
            for (auto _ : state) {
                pushDoorInto(d, row * d.side + doors % d.side);
                gch::runCommandLoop();
                ++doors;
            }
            placed = WallsWithDoors::count("INSERT");
            state.counters["faces_added"] = WallsWithDoors::count("LINE") - faces;
        } else {
            for (int i = 0; i < static_cast<int>(state.iterations()); ++i) {
                pushDoorInto(d, row * d.side + doors % d.side);
                gch::runCommandLoop();
                ++doors;
            }
        }
        result[run] = faces3d();
        unregisterService<Facade3dService>();
    }
    state.counters["faces_before"] = faces;
    state.counters["doors_asked"] = doors;
    state.counters["doors_placed"] = placed;
    state.counters["faces3d"] = static_cast<double>(result[0].size());
    state.counters["us_per_door"] = benchmark::Counter(doors, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (result[0] != result[1] || result[0].empty()) state.SkipWithError("the two paths left different 3DFACEs");
}
BENCHMARK(BM_OneDoorAmongWallsIn3d)
    ->ArgNames({"walls", "path"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// m doors put with OGGETTO one after another, spread over n walls in rows that run end to end.
void BM_DoorsAmongWalls(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    WallsWithDoors d(n, true);
    const int faces = WallsWithDoors::count("LINE");
    for (auto _ : state)
        for (int i = 0; i < m; ++i) {
            pushDoorInto(d, static_cast<int>(static_cast<long>(i) * n / m));
            gch::runCommandLoop();
        }
    countDoors(state, faces, m);
}
BENCHMARK(BM_DoorsAmongWalls)
    ->ArgNames({"walls", "doors"})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Args({1000, 1000})
    ->Args({10000, 10})
    ->Args({10000, 100})
    ->Args({10000, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One pillar put across a wall of the drawing's middle row with OGGETTO (its faces cut at the
// pillar), then erased with its faces joined again, as the object engine's repair of an erased
// pillar does (the engine's reactors are not connected here): the work lies at the pillar,
// however many walls and doors the drawing holds.
void BM_PillarInsertedAndErasedAmongWalls(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    WallsWithDoors d(n);
    const int faces = WallsWithDoors::count("LINE"), inserts = WallsWithDoors::count("INSERT");
    // A wall of the middle row: its faces at y and y - 30, its door at 100 to 180 from x.
    const int row = (n / d.side) / 2;
    const double x = 450.0, y = row * 1000.0 - 15.0;
    PlanBox place;
    const double corner[2][3] = {{x - 60, y - 60, 0}, {x + 60, y + 60, 0}};
    place.add(corner[0]);
    place.add(corner[1]);
    bool cut = true, erased = true;
    for (auto _ : state) {
        for (const std::string& line : {std::string("OGGETTO"), std::string("PILASTRO_R"), WallsWithDoors::point(x, y),
                                        std::string()})
            d.session->input().push(line);
        gch::runCommandLoop();
        state.PauseTiming();
        cut = cut && WallsWithDoors::count("LINE") == faces + 2 && WallsWithDoors::count("INSERT") == inserts + 1;
        state.ResumeTiming();
        const EntityNames near = openingObjectsNear(place);
        for (const auto& [n0, n1] : near) {
            const ads_name e{n0, n1};
            erased = erasePilastroAndRejoinWallLines(e) && erased;
        }
        erased = erased && near.size() == 1;
    }
    state.counters["faces"] = faces;
    // Each time the pillar cut the wall's two faces into four; erased, they are whole again.
    if (!cut) state.SkipWithError("the pillar did not cut the wall's two faces");
    if (!erased || WallsWithDoors::count("LINE") != faces || WallsWithDoors::count("INSERT") != inserts)
        state.SkipWithError("the walls or the objects did not come back as they were");
}
BENCHMARK(BM_PillarInsertedAndErasedAmongWalls)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
