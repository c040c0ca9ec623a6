// Pairing the faces of generated storeys into walls: a grid of rooms, each wall two faces.
#include <benchmark/benchmark.h>

#include <vector>

#include "walls/wall_pairing.h"

namespace {

std::vector<PairingFace> storey(int faces)
{
    std::vector<PairingFace> out;
    for (int i = 0; out.size() < static_cast<std::size_t>(faces); ++i) {
        int row = i / 50, col = i % 50;
        double x = col * 500.0, y = row * 500.0;
        bool vertical = i % 2;
        for (double o : {0.0, 30.0}) {
            PairingFace f;
            f.start[0] = vertical ? x + o : x;
            f.start[1] = vertical ? y : y + o;
            f.end[0] = vertical ? x + o : x + 470;
            f.end[1] = vertical ? y + 470 : y + o;
            f.typeName = "MURO30";
            out.push_back(f);
        }
    }
    return out;
}

void BM_PairFaces(benchmark::State& state)
{
    std::vector<PairingFace> faces = storey(static_cast<int>(state.range(0)));
    PairingLimits limits{0.5, 60};
    for (auto _ : state) benchmark::DoNotOptimize(pairFaces(faces, limits));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PairFaces)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
