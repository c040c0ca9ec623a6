// The decomposition of a polygon into rectangle and triangle terms, without formatting, on
// polygons of 10, 100 and 1000 edges: orthogonal ones (a skyline, mostly rectangles) and
// star-shaped ones of any angles (mostly ears). Growth should stay near n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "quantities/polygon_terms.h"

namespace {

// Runs counterclockwise: the bottom right corner, each column's top from right to left, then the
// origin. The same seed gives the same outline.
VertexNode* skyline(int edges, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> h(1, 20);
    // Each column adds two vertices and the base line two more, so 10 edges make 4 columns and 4 *
    // 2 + 2 = 10 vertices. An odd count comes out one edge short.
    const int columns = std::max(1, (edges - 2) / 2);
    VertexNode* head = nullptr;
    appendVertex(&head, columns * 50.0, 0.0, 0.0, 0, nullptr, 0);
    double last = -1;
    std::vector<double> heights(columns);
    for (double& y : heights) {
        // Drawn again while equal to the neighbour's height, since equal heights would put two
        // vertices on the same point between the columns.
        do y = h(rng) * 40.0;
        while (y == last);
        last = y;
    }
    for (int k = columns; k-- > 0;) {
        appendVertex(&head, (k + 1) * 50.0, heights[k], 0.0, 0, nullptr, 0);
        appendVertex(&head, k * 50.0, heights[k], 0.0, 0, nullptr, 0);
    }
    appendVertex(&head, 0.0, 0.0, 0.0, 0, nullptr, 0);
    return head;
}

VertexNode* star(int edges, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(0.1, 0.9), radius(400.0, 1000.0);
    VertexNode* head = nullptr;
    for (int k = 0; k < edges; ++k) {
        // The jitter keeps each vertex inside its own angular step, at least 0.2 of a step from
        // the next. The angles therefore only grow, and the outline goes once round the origin
        // without crossing itself.
        const double t = (k + jitter(rng)) * 2 * gPi / edges, r = radius(rng);
        appendVertex(&head, r * std::cos(t), r * std::sin(t), 0.0, 0, nullptr, 0);
    }
    return head;
}

template <VertexNode* (*Make)(int, unsigned)>
void BM_Decompose(benchmark::State& state)
{
    setGeometricTolerance(1.0);
    const int n = static_cast<int>(state.range(0));
    std::size_t terms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Built with the clock stopped. The fixed seed gives every iteration the same polygon, so
        // the term count kept from the last one stands for all.
        VertexNode* p = Make(n, 7);
        state.ResumeTiming();
        const PolygonDecomposition d = decomposePolygon(p);
        terms = d.terms.size();
        benchmark::DoNotOptimize(terms);
    }
    state.counters["terms"] = static_cast<double>(terms);
    // The n against which Complexity fits the n log n curve.
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_Decompose<skyline>)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decompose<star>)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
