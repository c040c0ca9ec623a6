// TMURO hatching one wall face and QE dimensioning across a generated storey: rows of rooms
// 400 x 300 between long outer walls 10 thick, partitions 10 thick between the rooms. Sizes in
// wall faces: about 10^2, 10^3, 10^4. TMURO builds the storey's wall graph once and hatches the
// picked face; QE crosses every partition of one row along a line of two points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/bench_drawing.h"
#include "common/geom.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"

void cmdTMURO();
void cmdQE();

namespace {

using namespace benchdrawing;

constexpr double kW = 400, kH = 300;

// rows x cols rooms; about 4 faces a room.
void makeStorey(int rows, int cols)
{
    const double W = cols * kW;
    for (int r = 0; r < rows; ++r) {
        const double y0 = r * (kH + 40), y1 = y0 + kH;
        line(0, y0, W, y0);
        line(W, y1, 0, y1);
        line(-10, y0 - 10, W + 10, y0 - 10);
        line(W + 10, y1 + 10, -10, y1 + 10);
        line(0, y1, 0, y0);
        line(W, y0, W, y1);
        line(-10, y1 + 10, -10, y0 - 10);
        line(W + 10, y0 - 10, W + 10, y1 + 10);
        for (int c = 1; c < cols; ++c) {
            line(c * kW - 5, y0, c * kW - 5, y1);
            line(c * kW + 5, y1, c * kW + 5, y0);
        }
    }
}

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int faces = 0, cols = 0;
    void ensure(int wanted)
    {
        if (faces == wanted) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        const int rows = std::max(1, static_cast<int>(std::sqrt(wanted / 16.0)));
        cols = std::max(2, wanted / (2 * rows) + 1);
        makeStorey(rows, cols);
        faces = wanted;
    }
};

Fixture& fixture()
{
    static Fixture f;
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    return f;
}

void BM_TmuroOneFace(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fx.session->feed({"200,-10", "*cancel*"});
        cmdTMURO();
        fx.session->clearOutput();
    }
    state.counters["faces"] = fx.faces;
}

void BM_QeAcrossARow(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)));
    const std::string from = "-100,150", to = std::to_string(fx.cols * kW + 100) + ",150";
    for (auto _ : state) {
        fx.session->feed({"@check 1002 1", "@click 3", "0,-200", from, to, "", "N"});
        cmdQE();
        fx.session->clearOutput();
    }
    state.counters["faces"] = fx.faces;
}

} // namespace

BENCHMARK(BM_TmuroOneFace)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QeAcrossARow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
