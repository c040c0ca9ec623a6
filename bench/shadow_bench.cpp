// Cast shadows on a facade with N windows (frames standing out of the wall) and N balconies:
// plane groups, projection along the light and hidden-shadow removal, for N = 10, 100, 1000.
// The shadow area is counted so the work is not optimised away.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/geom.h"
#include "common/matrix4x4.h"
#include "views3d/shadows/shadow_planes.h"
#include "views3d/shadows/shadow_projection.h"
#include "tests/views3d/facade_scene.h"

namespace {

using facade_scene::facade;
using facade_scene::southElevation;

void BM_FacadeShadows(benchmark::State& state)
{
    setGeometricTolerance(1.0);
    const Matrix4x4 V = southElevation();
    const OdGeVector3d light(-0.4, -0.7, 0.6);
    const std::vector<sections::ScanFace> model = facade(static_cast<int>(state.range(0)));
    double area = 0;
    for (auto _ : state) {
        std::vector<sections::ScanFace> faces = model;
        const auto groups = sections::buildShadowPlaneGroups(faces, {});
        const sections::ShadowResult r = sections::computeShadows(groups, V, light);
        for (const auto& g : r.groups)
            for (const auto& p : g.polygons) area += static_cast<double>(p.vertices.size());
        benchmark::DoNotOptimize(area);
    }
    state.counters["faces"] = static_cast<double>(model.size());
}
void BM_FacadePlaneGroups(benchmark::State& state)
{
    setGeometricTolerance(1.0);
    const std::vector<sections::ScanFace> model = facade(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<sections::ScanFace> faces = model;
        benchmark::DoNotOptimize(sections::buildShadowPlaneGroups(faces, {}));
    }
}
BENCHMARK(BM_FacadePlaneGroups)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FacadeShadows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
