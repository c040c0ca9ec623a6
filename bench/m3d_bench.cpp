// M3D on a generated storey: rows of rooms 400 x 300 drawn as single wall faces, a window in
// the front face of every room, in a drawing that already holds 10^5 3DFACEs of other layers
// and storeys over the same area. Sizes in facades (10^2 .. 10^4).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "views3d/walls3d/model3d.h"
#include "walls/faces/apertura.h"

namespace {

void line(double x0, double y0, double x1, double y1)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
}

// Needs tail to be the last node, since its link is overwritten. It then moves tail to the end of
// what was added, so a run of appends does not walk the list from its head each time. A null r
// leaves tail where it was.
void append(resbuf*& tail, resbuf* r)
{
    tail->rbnext = r;
    while (tail->rbnext) tail = tail->rbnext;
}

// A window 120 wide, sill 90, head 210, across a wall whose face runs along y = y0.
void window(double x0, double y0)
{
    const double x1 = x0 + 120;
    // A and B lie on the given face, C and D 10 behind it; the lists below pair C with A and D
    // with B, one pair for each end of the opening.
    const double A[3] = {x0, y0, 0}, B[3] = {x1, y0, 0}, C[3] = {x0, y0 - 10, 0}, D[3] = {x1, y0 - 10, 0};
    resbuf* head = odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DFINESTRE$0", 2, "EDFXFIN", 10, A, -3, 1001, kAperturaApp,
                                 1070, 11, 1070, 1, 1040, 80.0, 1040, 120.0, 1040, 210.0, 1070, 0, 1040, 10.0, 1011,
                                 A, 1011, B, 1002, "{", 1011, C, 1011, A, 1002, "}", 1002, "{", 1011, D, 1011, B, 1002,
                                 "}", RTNONE);
    resbuf* tail = head;
    while (tail->rbnext) tail = tail->rbnext;
    for (int k = 0; k < 2; ++k) {
        const double y = k == 0 ? y0 - 10 : y0; // second outline first, then the first
        const double p[4][3] = {{x0, y, 90}, {x1, y, 90}, {x1, y, 210}, {x0, y, 210}};
        // Each outline is a brace group of its own, four corners with a flag before each. Extended
        // data needs its braces balanced, so the opening and closing strings must stay paired.
        append(tail, odutBuildList(1002, "{", RTNONE));
        for (const auto& q : p) append(tail, odutBuildList(1070, 1, 1011, q, RTNONE));
        append(tail, odutBuildList(1002, "}", RTNONE));
    }
    for (int k = 0; k < 2; ++k) append(tail, odutBuildList(1002, "{", 1002, "}", RTNONE));
    gcdbEntMake(head);
    odutRelRb(head);
}

// A definition is made as a sequence: the header, its contents, then ENDBLK, which completes it.
// It must exist before an INSERT names it.
void block(const char* name)
{
    const double o[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    resbuf* r = odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 10, o, RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
    r = odutBuildList(RTDXF0, "LINE", 10, o, 11, b, RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
    r = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
}

void otherFace(double x, double y, const char* layer)
{
    const double c[4][3] = {{x, y, 0}, {x + 50, y, 0}, {x + 50, y + 50, 0}, {x, y + 50, 0}};
    resbuf* r = odutBuildList(RTDXF0, "3DFACE", 8, layer, 10, c[0], 11, c[1], 12, c[2], 13, c[3], RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
}

// Holds one drawing between benchmark runs. It is rebuilt only when another size is asked for,
// since the library may call a benchmark function several times for one size.
struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int facades = 0;
    void ensure(int n)
    {
        if (facades == n) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        // The application name has to be registered before entities carry extended data under it,
        // and the block defined before the windows insert it.
        gcdbRegApp(kAperturaApp);
        block("EDFXFIN");
        // Four facades make a room, and a remainder is dropped. 1000 facades give 250 rooms in 16
        // columns. n must be at least 4, because the row count below divides by cols.
        const int rooms = n / 4, cols = static_cast<int>(std::ceil(std::sqrt(rooms)));
        for (int i = 0; i < rooms; ++i) {
            const double x = (i % cols) * 500.0, y = (i / cols) * 400.0;
            line(x, y, x + 400, y);
            line(x + 400, y, x + 400, y + 300);
            line(x + 400, y + 300, x, y + 300);
            line(x, y + 300, x, y);
            // The window takes 140 to 260 of a front face 400 long, so 140 of wall remains on
            // either side.
            window(x + 140, y);
        }
        const double W = cols * 500.0, H = (rooms / cols + 1) * 400.0;
        // The two strides, wrapped at the storey's extent, scatter the faces over the rooms the
        // same way in every run. With 25 rooms the area is 2500 by 2400, so face 100 falls at
        // (1200, 500).
        for (int k = 0; k < 100000; ++k)
            otherFace(std::fmod(k * 37.0, W), std::fmod(k * 53.0, H), k % 2 ? "EDFX3DSOLAI$0" : "EDFX3DMURI$300");
        // Set last, once the drawing is complete, as this count is what lets the next call skip
        // the work.
        facades = n;
    }
};

Fixture& fixture()
{
    // The fixture is empty when constructed; the classes are registered before a caller can have
    // it build a drawing, and only once in the process.
    static Fixture f;
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    return f;
}

void BM_M3dStorey(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)));
    size_t faces = 0;
    for (auto _ : state) {
        // A new context each time makes loading part of the measurement. The drawing itself is not
        // rebuilt, so the second iteration works on what the first left.
        walls3d::Model3dContext ctx;
        ctx.load();
        walls3d::generateStorey(ctx, 0.0);
        faces = ctx.store.size();
    }
    state.counters["facades"] = static_cast<double>(fx.facades);
    state.counters["faces3d"] = static_cast<double>(faces);
}

} // namespace

BENCHMARK(BM_M3dStorey)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
