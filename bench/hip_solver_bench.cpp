// The hip-roof solver against CGAL's straight skeleton on the same outlines: combs with many
// collinear eaves (up to 23 corners) and random star-shaped outlines of 4 to 23 corners.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "roofs/hip_solver.h"
#include "tests/roofs/skeleton/skeleton_oracle.h"

namespace {

using hiproof::Pt;

// Outlines of the collinear family: a comb of 4 teeth (20 corners, 5 collinear bases), the
// same with a step and a slanted edge on its long side (23 corners), and with 3 straight
// corners on its long side (23 corners, which the solver reports as not buildable).
std::vector<std::vector<Pt>> collinearOutlines()
{
    std::vector<Pt> comb = skeleton_oracle::comb(4, 3, 2, 6, 5);
    std::vector<Pt> notched = comb;
    notched.insert(notched.begin() + 1, {{4, 0, 0}, {4, 1.5, 0}, {7, 1.5, 0}});
    std::vector<Pt> straight = comb;
    straight.insert(straight.begin() + 1, {{4, 0, 0}, {9, 0, 0}, {15, 0, 0}});
    return {comb, notched, straight};
}

std::vector<std::vector<Pt>> randomOutlines(int count)
{
    std::mt19937 rng(4023);
    std::vector<std::vector<Pt>> out;
    for (int i = 0; i < count; ++i) out.push_back(skeleton_oracle::randomStar(4 + i % 20, rng));
    return out;
}

void solveAll(benchmark::State& state, const std::vector<std::vector<Pt>>& outlines)
{
    int solved = 0;
    for (auto _ : state) {
        for (const auto& o : outlines) {
            std::vector<Pt> n = o;
            hiproof::normaliseEavesPolygon(n);
            hiproof::HipRoofSolver s;
            std::vector<hiproof::Pitch> pitches;
            solved += s.solve(n, 100.0, 1e-3, nullptr, pitches) == hiproof::SolveOutcome::Solved;
            benchmark::DoNotOptimize(pitches.data());
        }
    }
    state.counters["outlines"] = static_cast<double>(outlines.size());
    state.counters["solved"] = benchmark::Counter(solved, benchmark::Counter::kAvgIterations);
}

void skeletonAll(benchmark::State& state, const std::vector<std::vector<Pt>>& outlines)
{
    for (auto _ : state)
        for (const auto& o : outlines) {
            auto edges = skeleton_oracle::skeletonEdges(o, 100.0, 1e-9);
            benchmark::DoNotOptimize(edges.data());
        }
    state.counters["outlines"] = static_cast<double>(outlines.size());
}

void BM_SolverCollinear(benchmark::State& s) { solveAll(s, collinearOutlines()); }
void BM_SkeletonCollinear(benchmark::State& s) { skeletonAll(s, collinearOutlines()); }
void BM_SolverRandom(benchmark::State& s) { solveAll(s, randomOutlines(40)); }
void BM_SkeletonRandom(benchmark::State& s) { skeletonAll(s, randomOutlines(40)); }

BENCHMARK(BM_SolverCollinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonCollinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonRandom)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
