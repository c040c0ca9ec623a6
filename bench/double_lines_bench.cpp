// DMURI's work on one generated storey without the drawing of the lines: the wall-face graph,
// the search of the facade across every wall and the second line of each. A grid of rooms in
// walls 30 thick whose faces are separate LINEs; sizes in rooms per side.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "walls/facade/double_lines.h"

namespace {

void line(double x0, double y0, double x1, double y1)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
}

// side x side rooms of 400 x 300; every wall piece between two crossings has its two faces.
int makeStorey(int side)
{
    const double w = 400, h = 300, t = 30;
    int faces = 0;
    for (int r = 0; r <= side; ++r)
        for (int c = 0; c < side; ++c) {
            const double x0 = c * (w + t) + t, y = r * (h + t);
            line(x0, y, x0 + w, y);
            line(x0, y + t, x0 + w, y + t);
            faces += 2;
        }
    for (int c = 0; c <= side; ++c)
        for (int r = 0; r < side; ++r) {
            const double y0 = r * (h + t) + t, x = c * (w + t);
            line(x, y0, x, y0 + h);
            line(x + t, y0, x + t, y0 + h);
            faces += 2;
        }
    return faces;
}

void BM_DoubleLineSearch(benchmark::State& state)
{
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    gch::resetHost();
    auto session = std::make_unique<gch::ScriptedSession>();
    setGeometricTolerance(1.0);
    const int faces = makeStorey(static_cast<int>(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        CFACCIATE g;
        g.buildFromWallLines(true, false);
        g.insertPilastroOutlines();
        DoubleLineFacades facades(g, 50.0);
        found = 0;
        double dir = 0;
        GeomPoint p, q;
        while (Facciata* f = facades.findNextWallFacade(15.0, 50.0, dir)) {
            facades.offsetFacadeLine(f, p, q, dir, 4.0);
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["faces"] = faces;
    state.counters["lines"] = found;
    session.reset();
}
BENCHMARK(BM_DoubleLineSearch)->Arg(4)->Arg(16)->Arg(48)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
