// Every room of a generated storey measured at a point as the room commands do it: rows of
// rooms 400 x 300 between long walls, partitions meeting them in T with a door in each (its
// schedule data learning the rooms on both sides), a free pillar in every other room and a
// marked deduction area in every fourth. Sizes in rooms: 10^2, 10^3, 10^4. The graph is built
// once per storey, as a command builds it once for its floor level. Then every room labelled in
// one room table and UNITAMBR "Tutto" measuring every label of the storey again: each label and
// its row replaced, the table's total made again once.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_drawing.h"
#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "rooms/room_calc.h"
#include "rooms/room_commands.h"
#include "rooms/room_objects.h"
#include "rooms/room_tables.h"
#include "walls/faces/apertura.h"

namespace {

using namespace benchdrawing;

// A door across a partition whose faces lie at x - 5 and x + 5, jambs at y0 and y1, with the
// schedule data the object engine writes on it.
void door(double x, double y0, double y1)
{
    const double ins[3] = {x - 5, y0, 0};
    const double A[3] = {x - 5, y0, 0}, B[3] = {x - 5, y1, 0}, C[3] = {x + 5, y0, 0}, D[3] = {x + 5, y1, 0};
    resbuf* head = odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DPORTE$0", 2, "EDFXPORTA", 10, ins, -3, 1001,
                                 kAperturaApp, 1070, 11, 1070, 1, 1040, 80.0, 1040, 90.0, 1040, 210.0, 1070, 0,
                                 1040, 10.0, 1011, ins, 1011, ins, 1002, "{", 1011, A, 1011, C, 1002, "}", 1002, "{",
                                 1011, B, 1011, D, 1002, "}", RTNONE);
    for (int k = 0; k < 2; ++k) {
        const double fx = k == 0 ? x + 5 : x - 5; // second outline first, then the first
        const double p[4][3] = {{fx, y0, 0}, {fx, y1, 0}, {fx, y1, 210}, {fx, y0, 210}};
        tailOf(head)->rbnext = odutBuildList(1002, "{", RTNONE);
        for (const auto& q : p) tailOf(head)->rbnext = odutBuildList(1070, 1, 1011, q, RTNONE);
        tailOf(head)->rbnext = odutBuildList(1002, "}", RTNONE);
    }
    for (int k = 0; k < 2; ++k) tailOf(head)->rbnext = odutBuildList(1002, "{", 1002, "}", RTNONE);
    tailOf(head)->rbnext = odutBuildList(
        1001, kAppOpeningSchedule, 1000, "PORTA", 1000, "PORTE", 1000, "T", 1000, "", 1000, "", 1040, 0.0, 1000, "P-",
        1070, 1, 1040, 0.0, 1040, 0.0, 1040, 0.0, 1070, 0, 1040, 0.0, 1040, 0.0, 1040, 0.0, 1070, 0, 1000, "", 1070,
        0, 1000, "", 1000, "", 1040, 10.0, 1070, 1, 1040, 0.0, RTNONE);
    make(head);
}

void pillar(double x0, double y0, double x1, double y1)
{
    const double p[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    make(odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DPILASTRI$0", 2, "EDFXPILASTRO", 10, p[0], -3, 1001, kAppPillar,
                       1011, p[0], 1011, p[1], 1011, p[2], 1011, p[3], RTNONE));
}

void deductionArea(double x0, double y0, double x1, double y1)
{
    const double p[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    make(odutBuildList(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 4, 70, 1, 10, p[0],
                       10, p[1], 10, p[2], 10, p[3], -3, 1001, kAppDetraiPoligoni, 1070, 1, RTNONE));
}

struct Storey {
    std::vector<OdGePoint3d> roomPoints;
    double expectedArea = 0.0;
};

// rows x cols rooms of 400 x 300 between long walls 10 thick.
Storey makeStorey(int rows, int cols)
{
    Storey s;
    for (const char* app : {kAperturaApp, kAppPillar, kAppOpeningSchedule, kAppDetraiPoligoni}) gcdbRegApp(app);
    block("EDFXPORTA");
    block("EDFXPILASTRO");
    const double w = 400, h = 300, W = cols * w;
    for (int r = 0; r < rows; ++r) {
        const double y0 = r * (h + 40), y1 = y0 + h;
        line(0, y0, W, y0);
        line(W, y1, 0, y1);
        line(-10, y0 - 10, W + 10, y0 - 10);
        line(W + 10, y1 + 10, -10, y1 + 10);
        line(0, y1, 0, y0);
        line(W, y0, W, y1);
        line(-10, y1 + 10, -10, y0 - 10);
        line(W + 10, y0 - 10, W + 10, y1 + 10);
        for (int c = 0; c < cols; ++c) {
            const double x = c * w;
            double area = (w - (c > 0 ? 5 : 0) - (c + 1 < cols ? 5 : 0)) * h;
            if (c > 0) {
                line(x - 5, y0, x - 5, y0 + 50);
                line(x - 5, y0 + 140, x - 5, y1);
                line(x + 5, y1, x + 5, y0 + 140);
                line(x + 5, y0 + 50, x + 5, y0);
                door(x, y0 + 50, y0 + 140);
            }
            if (c % 2 == 1) {
                pillar(x + 185, y1 - 80, x + 215, y1 - 50);
                area -= 30 * 30;
            }
            if (c % 4 == 0) {
                deductionArea(x + 50, y0 + 200, x + 150, y0 + 250);
                area -= 100 * 50;
            }
            s.roomPoints.emplace_back(x + w / 2, y0 + 20, 0);
            s.expectedArea += area;
        }
    }
    return s;
}

// Every room of the storey measured in a graph built for it; the number measured.
int measureAll(CFACCIATE& graph, const std::vector<OdGePoint3d>& points, double& area)
{
    area = 0;
    int measured = 0, number = 0;
    for (const OdGePoint3d& p : points) {
        CCALCVANI room;
        room.roomNumber = ++number;
        room.roomUse = "Vano";
        CDefEti height;
        height.code = "$70";
        height.variable = 70;
        height.value = "270";
        room.fields.fields.push_back(height);
        if (room.measureRoomAtPoint(p, graph)) {
            ++measured;
            area += room.netArea;
        }
    }
    return measured;
}

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    Storey storey;
    int rooms = 0;
    void ensure(int rows, int cols)
    {
        if (rooms == rows * cols) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        storey = makeStorey(rows, cols);
        rooms = rows * cols;
        // Once before timing: the drawing's indexes are made by the first command that asks,
        // and a one-iteration row would count them against its rooms.
        CFACCIATE graph;
        buildRoomGraph(graph, 0.0);
        double area = 0;
        measureAll(graph, storey.roomPoints, area);
        gch::clearTempVectors();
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

void BM_MeasureEveryRoomOfAStorey(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    Fixture& fx = fixture();
    fx.ensure(rows, cols);
    double area = 0;
    int measured = 0;
    for (auto _ : state) {
        CFACCIATE graph;
        buildRoomGraph(graph, 0.0);
        measured = measureAll(graph, fx.storey.roomPoints, area);
        state.PauseTiming();
        fx.session->clearOutput();
        gch::clearTempVectors(); // the highlights a redraw would clear
        state.ResumeTiming();
        benchmark::DoNotOptimize(area);
    }
    if (measured != fx.rooms) state.SkipWithError("a room could not be measured");
    if (std::abs(area - fx.storey.expectedArea) > 1e-6 * fx.storey.expectedArea)
        state.SkipWithError("the floor areas differ from the storey's");
    state.counters["rooms"] = fx.rooms;
    state.SetItemsProcessed(state.iterations() * fx.rooms);
}

BENCHMARK(BM_MeasureEveryRoomOfAStorey)->Args({10, 10})->Args({20, 50})->Args({100, 100})->Unit(benchmark::kMillisecond);

// The measurements alone, in a graph built once: what each room costs beyond its storey's graph.
void BM_MeasureInABuiltGraph(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    Fixture& fx = fixture();
    fx.ensure(rows, cols);
    CFACCIATE graph;
    buildRoomGraph(graph, 0.0);
    int measured = 0;
    double area = 0;
    for (auto _ : state) {
        measured = measureAll(graph, fx.storey.roomPoints, area);
        state.PauseTiming();
        fx.session->clearOutput();
        gch::clearTempVectors();
        state.ResumeTiming();
    }
    if (measured != fx.rooms) state.SkipWithError("a room could not be measured");
    state.SetItemsProcessed(state.iterations() * fx.rooms);
}

BENCHMARK(BM_MeasureInABuiltGraph)->Args({10, 10})->Args({20, 50})->Args({100, 100})->Unit(benchmark::kMillisecond);

// Every room of the storey labelled as UNITAMB labels it, in the table "Piano": its head placed
// beside the storey, then one label and one row per room, and the total row.
int labelEveryRoom(const Storey& storey)
{
    const std::string source = EDFX_SOURCE_DIR;
    gchSetSupportPath(source + "/support/tab;" + source + "/support");
    setSetupString(19, "TMS_TAB1");
    setSetupShort(16, 2);
    int labelled = 0, number = 0;
    CFACCIATE graph;
    buildRoomGraph(graph, 0.0);
    RoomTableIndex index;
    index.load();
    for (const OdGePoint3d& p : storey.roomPoints) {
        CCALCVANI room;
        room.labelType = "TMS_TAB1";
        room.tables = &index;
        if (!room.readLabelTypeFile() || !room.readLabelFieldDefinitions()) return 0;
        room.roomNumber = ++number;
        room.tableName = "Piano";
        for (CDefEti& f : room.fields.fields) {
            if (f.variable == kVarRoomHeight) f.value = "270";
            if (f.variable == kVarRoomNumber) f.value = std::to_string(number);
            if (f.variable == kVarRoomUse) f.value = "Vano";
            if (f.variable == kVarTableName) f.value = "Piano";
        }
        if (!findRoomTable(room)) {
            room.tablePoint = OdGePoint3d(-2000, 0, 0);
            if (!insertRoomTableHead(room, false, true)) return 0;
        }
        if (!room.measureRoomAtPoint(p, graph)) continue;
        room.labelPoint = p;
        if (room.insertRoomLabel(false)) ++labelled;
    }
    CCALCVANI total;
    total.labelType = "TMS_TAB1";
    total.tableName = "Piano";
    if (!total.readLabelTypeFile() || !findRoomTable(total) || !rebuildRoomTableTotal(total, false)) return 0;
    return labelled;
}

int countWithApp(const char* app)
{
    ads_name ss;
    OdRbList filter(odutBuildList(-3, 1001, app, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return 0;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    gcedSSFree(ss);
    return n;
}

struct LabelledFixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int rooms = 0, labelled = 0;
    void ensure(int rows, int cols)
    {
        if (rooms == rows * cols) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        const Storey storey = makeStorey(rows, cols);
        rooms = rows * cols;
        if (EDFX_PIANI* p = openPianiObject(false)) p->close(); // the storey table: level 0
        labelled = labelEveryRoom(storey);
        gch::clearTempVectors();
        session->clearOutput();
    }
};

void BM_RecomputeEveryLabelOfAStorey(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    fixture(); // the settings classes
    static LabelledFixture fx;
    fx.ensure(rows, cols);
    if (fx.labelled != fx.rooms) {
        state.SkipWithError("a room could not be labelled");
        return;
    }
    for (auto _ : state) {
        fx.session->input().push("Tutto");
        cmdUNITAMBR();
        state.PauseTiming();
        fx.session->clearOutput();
        gch::clearTempVectors();
        state.ResumeTiming();
    }
    state.counters["labels"] = countWithApp(kAppRoomLabel);
    state.counters["rows"] = countWithApp(kAppRoomTableRow);
    state.counters["totals"] = countWithApp(kAppRoomTableTotal);
    state.SetItemsProcessed(state.iterations() * fx.rooms);
}

BENCHMARK(BM_RecomputeEveryLabelOfAStorey)->Args({10, 10})->Args({20, 50})->Args({100, 100})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
