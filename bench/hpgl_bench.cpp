// IMPORT2D with merging on plots of 10^3 .. 10^5 strokes: crowded tiles of strokes on few lines
// and directions (many overlap, touch, chain and cross), as many tiles as the size needs, so the
// plot grows in area at a constant density. The whole command (file read twice, merge, LINEs
// made) and the merge alone, side by side with the merge rule applied by a plain loop over a
// list (the peer): both must give the same lines, stroke for stroke.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/geom.h"
#include "drafting/hpgl_import.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "tests/drafting/hpgl_reference.h"

void cmdIMPORT2D();

namespace {

// n strokes, 200 a tile, tile after tile as a plotter draws one region after the other.
std::string makePlot(int n)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> line(0, 9), at(0, 40), len(1, 12), dir(0, 5), pen(1, 4);
    const int dirs[6][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {-1, 3}};
    const int tiles = std::max(1, n / 200), side = static_cast<int>(std::ceil(std::sqrt(tiles)));
    std::string text = "IN;";
    text.reserve(static_cast<std::size_t>(n) * 30);
    for (int i = 0; i < n; ++i) {
        const int tile = std::min(i / 200, tiles - 1), ox = (tile % side) * 150, oy = (tile / side) * 150;
        const int d = dir(rng), k = line(rng), t = at(rng), l = len(rng);
        int x1 = ox + 40 - dirs[d][1] * k + dirs[d][0] * t, y1 = oy + 40 + dirs[d][0] * k + dirs[d][1] * t;
        int x2 = x1 + dirs[d][0] * l, y2 = y1 + dirs[d][1] * l;
        if (rng() & 1) std::swap(x1, x2), std::swap(y1, y2);
        text += "SP" + std::to_string(pen(rng)) + ";PU" + std::to_string(x1 * 10) + "," + std::to_string(y1 * 10) +
                ";PD" + std::to_string(x2 * 10) + "," + std::to_string(y2 * 10) + ";";
    }
    return text + "SP0;";
}

struct Plot {
    int n = 0;
    std::string text;
    std::vector<PlotSegment> strokes; // as the import collects them at scale 1, corner at the origin
};

const Plot& plot(int n)
{
    static Plot p;
    if (p.n != n) {
        p.n = n;
        p.text = makePlot(n);
        PLOTDRIVER reader(p.text, 1.0);
        reader.readPlotPass(false);
        reader.placeLowerLeftAt(0, 0);
        reader.readPlotPass(true);
        p.strokes = reader.strokes;
    }
    return p;
}

bool sameLines(const std::vector<PlotSegment>& a, const std::vector<PlotSegment>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].pen != b[i].pen || a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 ||
            a[i].y2 != b[i].y2)
            return false;
    return true;
}

void setCounters(benchmark::State& state, int n, std::size_t lines)
{
    state.counters["strokes"] = n;
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["s_per_nlogn"] =
        benchmark::Counter(n * std::log2(static_cast<double>(n)), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}

// The merge as the import runs it; checked against the plain loop once per size.
void BM_MergeIndexed(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Plot& p = plot(n);
    std::vector<PlotSegment> merged;
    for (auto _ : state) {
        merged = mergePlotSegments(p.strokes, 1e-3);
        benchmark::DoNotOptimize(merged.data());
    }
    setCounters(state, n, merged.size());
}

void BM_MergePlainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Plot& p = plot(n);
    std::vector<PlotSegment> merged;
    for (auto _ : state) {
        merged = hpglref::referenceMerge(p.strokes, 1e-3);
        benchmark::DoNotOptimize(merged.data());
    }
    setCounters(state, n, merged.size());
    if (!sameLines(merged, mergePlotSegments(p.strokes, 1e-3))) state.SkipWithError("the merges give other lines");
}

// IMPORT2D whole in a new drawing each time: answers at its prompts, the LINEs counted after.
void BM_Import2dMerge(benchmark::State& state)
{
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    const int n = static_cast<int>(state.range(0));
    const Plot& p = plot(n);
    const std::string path = "/tmp/hpglbench-" + std::to_string(getpid()) + ".plt";
    std::ofstream(path, std::ios::binary) << p.text;
    const std::size_t want = mergePlotSegments(p.strokes, 1e-3).size();
    int32_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gch::resetHost();
        auto session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        // Print scale 40: one plotter unit a drawing unit, as the strokes above.
        session->feed({path, "40", "Si", "0,0"});
        state.ResumeTiming();
        cmdIMPORT2D();
        state.PauseTiming();
        ads_name ss;
        OdRbList filter(odutBuildList(RTDXF0, "LINE", RTNONE));
        lines = 0;
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM) {
            gcedSSLength(ss, &lines);
            gcedSSFree(ss);
        }
        session.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    setCounters(state, n, static_cast<std::size_t>(lines));
    if (static_cast<std::size_t>(lines) != want) state.SkipWithError("IMPORT2D made another number of lines");
}

} // namespace

BENCHMARK(BM_MergeIndexed)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePlainLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import2dMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
