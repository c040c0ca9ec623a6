// Pairing the faces of generated storeys into walls, and the whole wall model of a storey:
// faces read and chained, paired, neighbours, corners and crossings.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "walls/faces/wall_faces.h"
#include "walls/model/wall_model.h"
#include "walls/model/wall_pairing.h"

namespace {

// Each index i makes one wall as two faces 30 apart and 470 long in a 500 by 500 cell, 50 cells to
// a row, along x for even i and along y for odd i, so no two walls touch. For i = 51, row and col
// are both 1 and the faces run from y 500 to 970 at x 500 and x 530.
std::vector<PairingFace> storey(int faces)
{
    std::vector<PairingFace> out;
    // The size is tested once per pair of faces, so an odd request yields one face more.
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

// ---- the whole model on a drawing ------------------------------------------------------------------

void face(double x0, double y0, double x1, double y1, const char* type)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "EDFX2DMURI$0", 10, a, 11, b, -3, 1001, kWallTypeApp, 1000, type,
                              1070, 0, RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
}

// n walls along x crossing n walls along y, 10 thick, 400 apart; every face is interrupted
// where it crosses a wall, so the model bridges each crossing and splits the walls along y.
int makeGrid(int n)
{
    gcdbRegApp(kWallTypeApp);
    const double step = 400, len = n * step;
    int faces = 0;
    for (int k = 0; k < n; ++k) {
        const double c = step / 2 + k * step;
        for (double side : {-5.0, 5.0}) {
            // For n = 2 the walls are centred at 200 and 600 and len is 800, so each face is drawn
            // as 0 to 195, 205 to 595 and 605 to 800. That is n + 1 pieces for each of the 4 n
            // faces, 24 in all, the count sideFor relies on.
            double from = 0;
            for (int j = 0; j <= n; ++j) {
                const double to = j < n ? step / 2 + j * step - 5 : len;
                face(from, c + side, to, c + side, "Alto");   // along x
                face(c + side, from, c + side, to, "Basso"); // along y
                faces += 2;
                from = to + 10;
            }
        }
    }
    return faces;
}

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int n = 0, faces = 0;
    void ensure(int size)
    {
        // Calls with the same size reuse the drawing, which matters because the library may run a
        // benchmark function several times while it settles on an iteration count.
        if (n == size) return;
        // The old session is destroyed before the host is reset and the next one opened, so two
        // sessions never overlap.
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        faces = makeGrid(size);
        n = size;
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

// The grid side for about that many faces (4 n (n + 1)).
int sideFor(int faces)
{
    // 1000 gives n = 15 and 960 faces, because 16 would need 1088; 10000 gives 49 and 9800. The
    // result is at least 1.
    int n = 1;
    while (4 * (n + 1) * (n + 2) <= faces) ++n;
    return n;
}

void BM_WallModelOfStorey(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(sideFor(static_cast<int>(state.range(0))));
    int walls = 0, crossings = 0;
    for (auto _ : state) {
        // A new model each round, so nothing is carried over from the last; the drawing is built
        // before the loop and is not timed.
        C_WALLMODELDEFMURI model;
        model.maxWallDistance = 60.0;
        for (auto [name, priority] : {std::pair{"Alto", 2}, std::pair{"Basso", 1}}) {
            CMuro t;
            t.name = name;
            t.priority = priority;
            model.wallTypes.push_back(t);
        }
        WallModelLevel* lv = model.addFloorLevelModel(0.0);
        model.levels = lv;
        WallModelJournal journal;
        model.pairFacesIntoWalls(0.0, &journal);
        walls = countListNodes(lv->walls);
        crossings = static_cast<int>(journal.crossings.size());
        benchmark::DoNotOptimize(walls);
    }
    // Each of the n walls along x meets each of the n along y, so n = 15 must give 225 crossings.
    // The counts come from the last round.
    if (crossings != fx.n * fx.n) state.SkipWithError("a crossing was not split");
    state.counters["faces"] = fx.faces;
    state.counters["walls"] = walls;
    state.counters["crossings"] = crossings;
    fx.session->clearOutput();
}
BENCHMARK(BM_WallModelOfStorey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reading and chaining alone.
void BM_WallModelReadAndChain(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(sideFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        C_WALLMODELDEFMURI model;
        model.maxWallDistance = 60.0;
        // No wall types are set and pairFacesIntoWalls is not called, so only the building of the
        // level is timed.
        model.levels = model.addFloorLevelModel(0.0);
        benchmark::DoNotOptimize(model.levels);
    }
    state.counters["faces"] = fx.faces;
}
BENCHMARK(BM_WallModelReadAndChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
