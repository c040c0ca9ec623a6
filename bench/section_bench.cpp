// The whole pipeline of a section (scan, cells, view faces and segments, split, visibility,
// clean-up and resolution of the visible pieces) on a street of boxes six deep and 10^3 .. 10^5
// 3DFACEs long, cut through its middle and seen from the south, with the lines where faces
// cross computed (CALC_INT_SEZ on) and not; and, as a floor, a plain z-buffer render of the
// same faces in view coordinates at two drawing units a pixel, whose depths check that no
// segment left visible lies behind a face. The street keeps the depth of
// the picture the same at every size, as a building's does: a town seen whole from one side
// would hide more behind every face the larger it grew.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "views3d/sections/section_input.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_creation.h"

using namespace sections;

namespace {

// A deterministic value in [0, 1) for an index.
double hash01(unsigned k)
{
    k = (k ^ 61u) ^ (k >> 16);
    k *= 9u;
    k ^= k >> 4;
    k *= 0x27d4eb2du;
    k ^= k >> 15;
    return (k & 0xFFFFFF) / double(0x1000000);
}

constexpr int kRows = 6;

struct Town {
    int boxes = 0, cols = 0;
    std::vector<std::array<OdGePoint3d, 4>> faces; // world
    double depthMid = 0;
};

// Boxes 80..120 wide and 100..400 high on a grid of 150, each a little off its place so that
// neighbours overlap now and then; six faces a box.
Town makeTown(int faces)
{
    Town t;
    t.boxes = faces / 6;
    t.cols = (t.boxes + kRows - 1) / kRows;
    for (int i = 0; i < t.boxes; ++i) {
        const double x = (i % t.cols) * 150.0 + 40 * hash01(3 * i), y = (i / t.cols) * 150.0 + 40 * hash01(3 * i + 1);
        const double w = 80 + 40 * hash01(7 * i), d = 80 + 40 * hash01(7 * i + 1), h = 100 + 300 * hash01(3 * i + 2);
        const OdGePoint3d p[8] = {{x, y, 0},     {x + w, y, 0},     {x + w, y + d, 0},     {x, y + d, 0},
                                  {x, y, h},     {x + w, y, h},     {x + w, y + d, h},     {x, y + d, h}};
        const int q[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (const auto& f : q) t.faces.push_back({p[f[0]], p[f[1]], p[f[2]], p[f[3]]});
    }
    t.depthMid = kRows * 150.0 / 2;
    return t;
}

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int faces = -1;
    Town town;
    void ensure(int n)
    {
        if (faces == n) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        town = makeTown(n);
        for (const auto& f : town.faces) {
            resbuf* r = odutBuildList(RTDXF0, "3DFACE", 8, "3DEDIFICI", 10, &f[0].x, 11, &f[1].x, 12, &f[2].x, 13,
                                      &f[3].x, RTNONE);
            gcdbEntMake(r);
            odutRelRb(r);
        }
        faces = n;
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

// The section through the middle of the town, seen from the south.
void setView(CSezione& e, double y)
{
    OdGePoint3d o(0, y, 0), x(1, y, 0), obs(0, y - 1000, 0);
    buildViewMatrixFromPoints(o, x, {0, y, 1}, obs, ViewMatrixMode::Points, e.V);
}

// The faces taken into view coordinates, cut at the plane, and rasterised into a depth buffer
// at two units a pixel: the nearest depth at each pixel, infinity where no face is.
struct DepthBuffer {
    double x0 = 1e300, y0 = 1e300, px = 2.0;
    int nx = 0, ny = 0;
    std::vector<float> depth;
    float at(int i, int j) const
    {
        return i < 0 || j < 0 || i >= nx || j >= ny ? std::numeric_limits<float>::infinity()
                                                     : depth[static_cast<size_t>(j) * nx + i];
    }
};

void renderDepth(const Town& town, const CSezione& e, DepthBuffer& out)
{
    std::vector<std::array<OdGePoint3d, 3>> tris;
    tris.reserve(2 * town.faces.size());
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& f : town.faces) {
        std::array<OdGePoint3d, 4> v;
        bool front = false;
        for (int k = 0; k < 4; ++k) {
            transformPoint(&e.V, &f[k].x, &v[k].x);
            front = front || v[k].z >= 0;
            x0 = std::min(x0, v[k].x);
            y0 = std::min(y0, v[k].y);
            x1 = std::max(x1, v[k].x);
            y1 = std::max(y1, v[k].y);
        }
        if (!front) continue;
        tris.push_back({v[0], v[1], v[2]});
        tris.push_back({v[0], v[2], v[3]});
    }
    const double px = out.px;
    const int nx = static_cast<int>((x1 - x0) / px) + 1, ny = static_cast<int>((y1 - y0) / px) + 1;
    out.x0 = x0;
    out.y0 = y0;
    out.nx = nx;
    out.ny = ny;
    out.depth.assign(static_cast<size_t>(nx) * ny, std::numeric_limits<float>::infinity());
    for (const auto& t : tris) {
        const OdGePoint3d &a = t[0], &b = t[1], &c = t[2];
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-12) continue;
        const int i0 = std::max(0, static_cast<int>((std::min({a.x, b.x, c.x}) - x0) / px));
        const int i1 = std::min(nx - 1, static_cast<int>((std::max({a.x, b.x, c.x}) - x0) / px));
        const int j0 = std::max(0, static_cast<int>((std::min({a.y, b.y, c.y}) - y0) / px));
        const int j1 = std::min(ny - 1, static_cast<int>((std::max({a.y, b.y, c.y}) - y0) / px));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double x = x0 + (i + 0.5) * px, y = y0 + (j + 0.5) * px;
                const double u = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
                const double v = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
                const double w = 1 - u - v;
                if (u < 0 || v < 0 || w < 0) continue;
                const double z = u * a.z + v * b.z + w * c.z;
                if (z < 0) continue;
                float& d = out.depth[static_cast<size_t>(j) * nx + i];
                d = std::min(d, static_cast<float>(z));
            }
    }
}

void BM_SectionPipeline(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)));
    size_t visible = 0, segments = 0, checked = 0, hidden = 0, tooShort = 0;
    // The check, untimed, against the depth buffer of the same faces: a segment left visible
    // must not lie behind the nearest face at its middle. At the pixel's size an edge and the
    // face beside it cannot be told apart, so it counts as hidden only when every pixel around
    // its middle is nearer by more than a pixel.
    DepthBuffer buffer;
    {
        CSezione view(makeViewStages());
        setView(view, fx.town.depthMid);
        renderDepth(fx.town, view, buffer);
    }
    auto check = [&](const CSezione& e) {
        checked = hidden = tooShort = 0;
        for (int id : e.lists.visible) {
            const ViewSegment& s = e.lists.segments[id];
            if (!s.alive) continue;
            const double mx = (s.start.x + s.end.x) / 2, my = (s.start.y + s.end.y) / 2;
            const double mz = (s.start.z + s.end.z) / 2;
            if (mz < 0) continue; // before the plane: cut away
            // Shorter than a pixel (a point, even): beyond what the buffer can tell.
            if (std::hypot(s.end.x - s.start.x, s.end.y - s.start.y) < buffer.px) {
                ++tooShort;
                continue;
            }
            ++checked;
            const int i = static_cast<int>((mx - buffer.x0) / buffer.px);
            const int j = static_cast<int>((my - buffer.y0) / buffer.px);
            bool behind = true;
            for (int dj = -1; dj <= 1 && behind; ++dj)
                for (int di = -1; di <= 1 && behind; ++di) behind = buffer.at(i + di, j + dj) < mz - buffer.px;
            hidden += behind;
        }
    };
    for (auto _ : state) {
        CSezione e(makeViewStages());
        e.settings.intersectionLines = static_cast<int>(state.range(1));
        setView(e, fx.town.depthMid);
        ViewStages& st = *e.stages();
        st.scanDrawing(e, SelectionMode::WholeDrawing);
        st.splitSegmentsAtFaces(e);
        st.distributeExtraSegments(e);
        st.computeSegmentVisibility(e);
        // The LINEs go into a block that is abandoned: the drawing stays as it was.
        const double base[3] = {0, 0, 0};
        resbuf* head = odutBuildList(RTDXF0, "BLOCK", 8, "0", 70, 65, 2, "*U", 10, base, RTNONE);
        gcdbEntMake(head);
        odutRelRb(head);
        createViewEntities(e, false);
        gcdbEntMake(nullptr);
        segments = e.lists.segments.size();
        visible = 0;
        for (int id : e.lists.visible) visible += e.lists.segments[id].alive;
        state.PauseTiming();
        check(e);
        state.ResumeTiming();
    }
    state.counters["faces"] = fx.faces;
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["visible"] = static_cast<double>(visible);
    state.counters["checked"] = static_cast<double>(checked);
    state.counters["shown_hidden"] = static_cast<double>(hidden);
    state.counters["too_short"] = static_cast<double>(tooShort);
    if (visible == 0 || checked == 0) state.SkipWithError("no visible segment to check");
}

// The floor: the same faces through the depth buffer alone.
void BM_ZBufferFloor(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)));
    CSezione e(makeViewStages());
    setView(e, fx.town.depthMid);
    size_t covered = 0;
    for (auto _ : state) {
        DepthBuffer buffer;
        renderDepth(fx.town, e, buffer);
        covered = static_cast<size_t>(
            std::count_if(buffer.depth.begin(), buffer.depth.end(), [](float d) { return std::isfinite(d); }));
        benchmark::DoNotOptimize(buffer.depth.data());
    }
    state.counters["faces"] = fx.faces;
    state.counters["pixels"] = static_cast<double>(covered);
}

} // namespace

BENCHMARK(BM_SectionPipeline)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"faces", "int"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ZBufferFloor)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("faces")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
