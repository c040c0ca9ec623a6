// Drawing walls with MUROD through the host's command loop: grids of separate walls, and one
// two-segment wall in drawings that already hold many entities.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_segment.h"

namespace {

int runMurod()
{
    cmdMUROD();
    return RTNORM;
}

struct Drawing {
    std::unique_ptr<gch::ScriptedSession> session;
    OdDbDatabasePtr db;

    Drawing()
    {
        static bool once = (registerSettingsClasses(), EDFX_MUROJ::rxInit(), true);
        (void)once;
        gch::resetHost();
        gch::registerHostCommand("MUROD", &runMurod);
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        session = std::make_unique<gch::ScriptedSession>();
        db = OdDbDatabase::createObject();
        gcDocManager->curDocument()->setDatabase(db.get());
        gchSetWorkingDatabase(db.get());
        setSetupShort(2, 0);
        setSetupReal(69, 30);
        setSetupReal(70, 30);
        setSetupString(68, "Muratura 30");
    }
    ~Drawing()
    {
        gcDocManager->curDocument()->setDatabase(nullptr);
        gchSetWorkingDatabase(nullptr);
        session.reset();
        gch::unregisterHostCommand("MUROD");
    }
    // Other entities: short LINEs on a layer of their own, a square of them round the origin.
    void fill(int n)
    {
        OdDbObjectId layer = db->getOrCreateLayer("ARREDI");
        OdDbBlockTableRecord* ms = nullptr;
        odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) {
            const double x = (i % side) * 100.0 - side * 50.0, y = (i / side) * 100.0 - side * 50.0;
            OdDbLinePtr l = OdDbLine::createObject();
            l->setStartPoint(OdGePoint3d(x, y, 0));
            l->setEndPoint(OdGePoint3d(x + 40, y + 10, 0));
            l->setLayer(layer);
            OdDbObjectId id;
            ms->appendOdDbEntity(id, l);
            l->close();
        }
        ms->close();
    }
    // One MUROD from a start point through the given points.
    void murod(double x, double y, std::initializer_list<std::pair<double, double>> to)
    {
        session->input().push("MUROD");
        session->input().push(std::to_string(x) + "," + std::to_string(y));
        for (auto [dx, dy] : to) session->input().push(std::to_string(x + dx) + "," + std::to_string(y + dy));
        session->input().push("");
    }
    double count(const char* type)
    {
        resbuf* f = odutBuildList(RTDXF0, type, RTNONE);
        ads_name ss;
        int32_t n = 0;
        if (gcedSSGet("X", nullptr, nullptr, f, ss) == RTNORM) {
            gcedSSLength(ss, &n);
            gcedSSFree(ss);
        }
        odutRelRb(f);
        return n;
    }
};

// n separate walls of one segment on a square grid, one MUROD each.
void BM_MurodGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    double lines = 0, loopSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Drawing d;
            for (int i = 0; i < n; ++i) d.murod((i % side) * 1000.0, (i / side) * 1000.0, {{600, 0}});
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            gch::runCommandLoop();
            loopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.PauseTiming();
            lines = d.count("LINE");
        }
        state.ResumeTiming();
    }
    // Two faces per wall: a run that draws nothing shows.
    state.counters["faces"] = lines;
    state.counters["us_per_wall"] = 1e6 * loopSeconds / (static_cast<double>(n) * state.iterations());
}
BENCHMARK(BM_MurodGrid)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One two-segment MUROD in a drawing of n other entities (0: an empty drawing).
void BM_MurodInDrawing(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Drawing d;
    d.fill(n);
    // The first MUROD after opening brings the index up to date with everything appended so far:
    // a user pays it, so it is one of the timed iterations (and shown on its own as first_ms).
    int k = 0;
    double firstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (k == 0)
            d.murod(0, 0, {{500, 0}, {500, 400}});
        else
            d.murod(k * 2000.0, 5000.0, {{500, 0}, {500, 400}});
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        gch::runCommandLoop();
        if (k == 0) firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++k;
    }
    state.counters["first_ms"] = firstMs;
    // Four faces per two-segment wall, every iteration's.
    state.counters["faces"] = d.count("LINE") - n;
    state.counters["murods"] = k;
}
BENCHMARK(BM_MurodInDrawing)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
