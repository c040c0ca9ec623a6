// The thermal model of a generated building of two equal storeys (levels 0 and 300): rows of
// rooms 400 x 300 between outer walls 30 thick, partitions 10 thick between neighbours, every
// room labelled, a slab on each storey, a north arrow. Sizes in rooms: 10^2 and 10^3 (half on
// each storey). What the model must find: every partition seen from both sides as the room
// beyond, every upper room standing on the one below it, every floor and net area.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/bench_drawing.h"
#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "roofs/falda.h"
#include "rooms/room_calc.h"
#include "rooms/thermal_model.h"

namespace {

using namespace benchdrawing;

void face(double level, double x0, double y0, double x1, double y1)
{
    const std::string layer = level == 0 ? "EDFX2DMURI$0" : "EDFX2DMURI$300";
    const double a[3] = {x0, y0, level}, b[3] = {x1, y1, level};
    make(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, a, 11, b, RTNONE));
}

void roomLabel(double level, double x, double y, int number)
{
    const std::string layer = level == 0 ? "EDFX2DDATIVANI$0" : "EDFX2DDATIVANI$300";
    const double at[3] = {x, y, level};
    resbuf* head = odutBuildList(RTDXF0, "INSERT", 8, layer.c_str(), 2, "EDFXETI", 10, at, -3, 1001, kAppRoomLabel,
                                 1000, "VANI", RTNONE);
    for (int v = 60; v <= 85; ++v) {
        if (v == 75)
            tailOf(head)->rbnext = odutBuildList(1000, "Vano", RTNONE);
        else if (v == 78)
            tailOf(head)->rbnext = odutBuildList(1040, static_cast<double>(number), RTNONE);
        else if (v == 73)
            tailOf(head)->rbnext = odutBuildList(1040, static_cast<double>(number % 2), RTNONE);
        else
            tailOf(head)->rbnext = odutBuildList(1040, 0.0, RTNONE);
    }
    tailOf(head)->rbnext = odutBuildList(1011, at, 1011, at, RTNONE);
    make(head);
}

void slab(double level, double x0, double y0, double x1, double y1)
{
    const std::string layer = level == 0 ? "EDFX3DSOLAI$0" : "EDFX3DSOLAI$300";
    const double p[4][3] = {{x0, y0, level}, {x1, y0, level}, {x1, y1, level}, {x0, y1, level}};
    const double o[3] = {0, 0, 0};
    resbuf* head = odutBuildList(RTDXF0, "INSERT", 8, layer.c_str(), 2, "EDFXSOLAIO", 10, o, -3, 1001, kAppVFalda,
                                 1000, "SOLAIO", 1000, "0", 1040, 25.0, 1070, 2, 1002, "{", RTNONE);
    for (const auto& q : p) tailOf(head)->rbnext = odutBuildList(1011, q, 1070, 1, RTNONE);
    tailOf(head)->rbnext = odutBuildList(1002, "}", RTNONE);
    make(head);
}

struct Building {
    int rooms = 0;
    double netArea = 0; // drawing units²
};

// rows x cols rooms on each of the two storeys.
Building makeBuilding(int rows, int cols)
{
    for (const char* app : {kAppRoomLabel, kAppVFalda}) gcdbRegApp(app);
    block("EDFXETI");
    block("EDFXSOLAIO");
    block("NORD");
    const double o[3] = {-500, -500, 0};
    make(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "NORD", 10, o, 50, 0.0, RTNONE));
    Building b;
    const double w = 400, h = 300, W = cols * w, H = rows * h;
    int number = 0;
    for (double level : {0.0, 300.0}) {
        // Outer walls: the inner faces on the plan's outline, the outer 30 beyond.
        face(level, 0, 0, W, 0);
        face(level, W, 0, W, H);
        face(level, W, H, 0, H);
        face(level, 0, H, 0, 0);
        face(level, -30, -30, W + 30, -30);
        face(level, W + 30, -30, W + 30, H + 30);
        face(level, W + 30, H + 30, -30, H + 30);
        face(level, -30, H + 30, -30, -30);
        // Partitions across the whole plan, crossing each other: faces 5 either side of the
        // grid lines, broken where they cross.
        for (int c = 1; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                const double x = c * w, y0 = r * h + (r > 0 ? 5 : 0), y1 = (r + 1) * h - (r + 1 < rows ? 5 : 0);
                face(level, x - 5, y0, x - 5, y1);
                face(level, x + 5, y1, x + 5, y0);
            }
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const double y = r * h, x0 = c * w + (c > 0 ? 5 : 0), x1 = (c + 1) * w - (c + 1 < cols ? 5 : 0);
                face(level, x0, y - 5, x1, y - 5);
                face(level, x1, y + 5, x0, y + 5);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const double rw = w - (c > 0 ? 5 : 0) - (c + 1 < cols ? 5 : 0);
                const double rh = h - (r > 0 ? 5 : 0) - (r + 1 < rows ? 5 : 0);
                roomLabel(level, c * w + w / 2, r * h + h / 2, ++number);
                b.netArea += rw * rh;
                ++b.rooms;
            }
        slab(level, -30, -30, W + 30, H + 30);
    }
    return b;
}

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    Building building;
    int rows = 0, cols = 0;
    void ensure(int r, int c)
    {
        if (rows == r && cols == c) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        // The wall-type library of the module, which the wall model loads.
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        setGeometricTolerance(1.0);
        building = makeBuilding(r, c);
        rows = r;
        cols = c;
        // Once before timing: the drawing's indexes are made by the first command that asks.
        CDEFVANI model;
        model.build();
        session->clearOutput();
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

// What a model of the building must hold; empty when it does.
std::string checkModel(const CDEFVANI& model, const Building& b, int rows, int cols)
{
    if (static_cast<int>(model.rooms().size()) != b.rooms) return "rooms missing from the model";
    const int perStorey = rows * cols;
    const int sharedPartitions = 2 * ((cols - 1) * rows + (rows - 1) * cols); // seen from both sides
    int beyond = 0, upon = 0;
    double net = 0;
    for (const VanoRec& r : model.rooms()) {
        net += std::stod(r.netArea);
        for (const PareteRec& w : r.walls) beyond += w.exposure.rfind("V", 0) == 0;
        for (const SolaioRec& s : r.slabs) upon += s.kind == SlabKind::Floor && s.exposure.rfind("V", 0) == 0;
    }
    if (beyond != 2 * sharedPartitions) return "partitions without the room beyond";
    if (upon != perStorey) return "upper rooms not standing on the rooms below";
    const double want = b.netArea * model.ratio * model.ratio;
    if (std::fabs(net - want) > 0.01 * b.rooms) return "net areas differ from the building's";
    return {};
}

void BM_ThermalModelOfEveryRoom(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    Fixture& fx = fixture();
    fx.ensure(rows, cols);
    std::string fault;
    for (auto _ : state) {
        CDEFVANI model;
        if (!model.build()) {
            state.SkipWithError("the model was refused");
            break;
        }
        state.PauseTiming();
        fault = checkModel(model, fx.building, rows, cols);
        fx.session->clearOutput();
        gch::clearTempVectors();
        state.ResumeTiming();
    }
    if (!fault.empty()) state.SkipWithError(fault.c_str());
    state.counters["rooms"] = fx.building.rooms;
    state.SetItemsProcessed(state.iterations() * fx.building.rooms);
}

// 10^2 and 10^3 rooms, half on each storey.
BENCHMARK(BM_ThermalModelOfEveryRoom)->Args({5, 10})->Args({20, 25})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
