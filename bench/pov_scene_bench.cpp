// The POV-Ray scene of a drawing of 10^4 and 10^5 3DFACEs spread over 300 storey layers, with a
// layer-material table of a row for every other layer (the rest take their layer's colour):
// the whole scene built in memory, every face looked up by its layer. Growth should be linear
// in the faces: the layer facts and the table rows are hashed, not walked per face. Each run
// checks the count of polygons against the faces made.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "views3d/render/pov_scene.h"

namespace {

constexpr int kLayers = 300;

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int faces = -1;
    void ensure(int n)
    {
        if (faces == n) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        std::string names;
        for (int l = 0; l < kLayers; ++l) names += (l ? "," : "") + std::string("EDFX3DL") + std::to_string(l) + "$0";
        gcedCommand(RTSTR, "_-LAYER", RTSTR, "_New", RTSTR, names.c_str(), RTSTR, "", RTNONE);
        for (int i = 0; i < n; ++i) {
            const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
            const double a[3] = {x, y, 0}, b[3] = {x + 8, y, 0}, c[3] = {x + 8, y, 30}, d[3] = {x, y, 30};
            const std::string layer = "EDFX3DL" + std::to_string(i % kLayers) + "$0";
            resbuf* r = odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 10, a, 11, b, 12, c, 13, d, RTNONE);
            gcdbEntMake(r);
            odutRelRb(r);
        }
        if (EDFX_MATPOV* m = openMatPovObject()) {
            AAR_LAYERPOV rows;
            for (int l = 0; l < kLayers; l += 2)
                rows.push_back({"", "3DL" + std::to_string(l), "T_Stone1", 1.0, l % 4 ? 1 : 2});
            m->rowsForWrite() = rows;
            m->close();
        }
        faces = n;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PovScene(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    static const bool registered = (registerSettingsClasses(), true);
    (void)registered;
    fixture().ensure(n);
    long polygons = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        CPovRay pov;
        std::string text;
        if (!pov.buildScene(text)) state.SkipWithError("scene refused");
        polygons = pov.polygonsWritten;
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    if (polygons != n) state.SkipWithError("polygon count differs from the faces made");
    state.counters["faces"] = n;
    state.counters["MB"] = bytes / 1e6;
    state.counters["us_per_face"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PovScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
