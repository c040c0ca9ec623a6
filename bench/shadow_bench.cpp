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

namespace {

using sections::ScanFace;

// Elevation from the south: view (x, z, y).
Matrix4x4 southElevation()
{
    Matrix4x4 V{};
    V.m[0][0] = 1, V.m[1][2] = 1, V.m[2][1] = 1, V.m[3][3] = 1;
    return V;
}

ScanFace face(const char* layer, std::initializer_list<std::array<double, 3>> world)
{
    ScanFace f;
    f.layer = layer;
    f.triangle = false;
    int i = 0;
    for (const auto& w : world) {
        f.corners[i] = OdGePoint3d(w[0], w[2], w[1]);
        f.codes[i++] = 1;
    }
    const OdGePoint3d &a = f.corners[0], &b = f.corners[1], &c = f.corners[2];
    double n[3] = {(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y), (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
                   (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
    if (n[2] > 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    f.a = n[0], f.b = n[1], f.c = n[2], f.d = -(n[0] * a.x + n[1] * a.y + n[2] * a.z);
    return f;
}

void box(std::vector<ScanFace>& out, const char* layer, double x0, double y0, double z0, double x1, double y1, double z1)
{
    out.push_back(face(layer, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}));
    out.push_back(face(layer, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}));
    out.push_back(face(layer, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}));
    out.push_back(face(layer, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}));
    out.push_back(face(layer, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}));
}

// A facade at y = 0, ten openings a storey; each window a frame 10 deep, a balcony under every
// window 60 deep.
std::vector<ScanFace> facade(int windows)
{
    const int perRow = 10, rows = (windows + perRow - 1) / perRow;
    std::vector<ScanFace> faces;
    faces.push_back(face("MURO", {{0, 0, 0}, {perRow * 200.0, 0, 0}, {perRow * 200.0, 0, rows * 300.0 + 100}, {0, 0, rows * 300.0 + 100}}));
    for (int i = 0; i < windows; ++i) {
        const double x = 60 + (i % perRow) * 200.0, z = 100 + (i / perRow) * 300.0;
        box(faces, "FINESTRE", x, -10, z, x + 80, 0, z + 120);
        box(faces, "BALCONI", x - 20, -60, z - 20, x + 100, 0, z - 10);
    }
    return faces;
}

void BM_FacadeShadows(benchmark::State& state)
{
    setGeometricTolerance(1.0);
    const Matrix4x4 V = southElevation();
    const OdGeVector3d light(-0.4, -0.7, 0.6);
    const std::vector<ScanFace> model = facade(static_cast<int>(state.range(0)));
    double area = 0;
    for (auto _ : state) {
        std::vector<ScanFace> faces = model;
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
    const std::vector<ScanFace> model = facade(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<ScanFace> faces = model;
        benchmark::DoNotOptimize(sections::buildShadowPlaneGroups(faces, {}));
    }
}
BENCHMARK(BM_FacadePlaneGroups)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FacadeShadows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
