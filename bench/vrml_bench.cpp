// WRLOUT's world of a drawing of 10^4 and 10^5 3DFACEs on one layer, laid as a grid whose faces
// share their corners, built in memory: every corner merged through the tolerance cells of its
// shape. Beside it the POV-Ray scene of the same faces (the same walk, one polygon per face, no
// merging). Growth should be near linear; a scan of the shape's vertices per corner would make
// it quadratic. Each run checks the world: one shape, the grid's vertices once each, every face.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "views3d/render/pov_scene.h"
#include "views3d/render/vrml_out.h"

namespace {

constexpr int kColumns = 100;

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
        gcedCommand(RTSTR, "_-LAYER", RTSTR, "_New", RTSTR, "EDFX3DMURI$0", RTSTR, "", RTNONE);
        for (int i = 0; i < n; ++i) {
            const double x = (i % kColumns) * 10.0, y = (i / kColumns) * 10.0;
            const double a[3] = {x, y, 0}, b[3] = {x + 10, y, 0}, c[3] = {x + 10, y + 10, 0}, d[3] = {x, y + 10, 0};
            resbuf* r = odutBuildList(RTDXF0, "3DFACE", 8, "EDFX3DMURI$0", 10, a, 11, b, 12, c, 13, d, RTNONE);
            gcdbEntMake(r);
            odutRelRb(r);
        }
        faces = n;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void prepare(int n)
{
    static const bool registered = (registerSettingsClasses(), true);
    (void)registered;
    fixture().ensure(n);
}

long countOf(const std::string& text, const std::string& what)
{
    long k = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
    return k;
}

void BM_VrmlWorld(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    prepare(n);
    std::string text;
    long shapes = 0;
    for (auto _ : state) {
        fixture().session->feed({""}); // Enter at the camera prompt
        CVrmlOut vrml;
        if (!vrml.buildWorld(text)) state.SkipWithError("world refused");
        shapes = vrml.shapesWritten;
        benchmark::DoNotOptimize(text.data());
    }
    const long rows = (n + kColumns - 1) / kColumns;
    const long vertices = (kColumns + 1) * (rows + 1);
    const size_t from = text.find("point [\n"), to = text.find("]}\ncoordIndex");
    const long written = from == std::string::npos || to == std::string::npos
                             ? -1
                             : countOf(text.substr(from, to - from), "\n") - 1;
    if (shapes != 1 || written != vertices || countOf(text, " -1\n") != n)
        state.SkipWithError("world differs from the grid made");
    state.counters["faces"] = n;
    state.counters["vertices"] = static_cast<double>(written);
    state.counters["MB"] = text.size() / 1e6;
    state.counters["us_per_face"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}
BENCHMARK(BM_VrmlWorld)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_PovSceneSameFaces(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    prepare(n);
    long polygons = 0;
    for (auto _ : state) {
        CPovRay pov;
        std::string text;
        if (!pov.buildScene(text)) state.SkipWithError("scene refused");
        polygons = pov.polygonsWritten;
        benchmark::DoNotOptimize(text.data());
    }
    if (polygons != n) state.SkipWithError("polygon count differs from the faces made");
    state.counters["faces"] = n;
    state.counters["us_per_face"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PovSceneSameFaces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
