// The print-scale update of a storey of n walls of a shipped type (their strata redrawn through
// the wall model) and n wall hatches, from 1:100 to 1:50.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/geom.h"
#include "common/hatch_service.h"
#include "common/vertexlist.h"
#include "frame/print_scale_services.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/print_scale.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "walls/wall_faces.h"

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

void BM_PrintScaleUpdate(benchmark::State& state)
{
    static bool once = [] {
        registerSettingsClasses();
        connectPrintScaleServices(true);
        return true;
    }();
    (void)once;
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

} // namespace

BENCHMARK_MAIN();
