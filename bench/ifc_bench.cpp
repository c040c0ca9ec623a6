// IFCOUT on generated storeys of 10^2, 10^3 and 10^4 straight walls 400 long and 30 thick, each
// with an opening 100 wide (the wall model recognises them, the export writes every wall as a
// brep with its opening and its voids relation), beside writing the same number of entity lines
// as plain text into a file (the floor that the disk and the C library give).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_drawing.h"
#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "interchange/ifc/ifc_export.h"
#include "interchange/ifc/ifc_setup.h"
#include "parobj/parobj_insert.h"
#include "projectdata/settings_objects.h"
#include "walls/faces/apertura.h"

namespace {

using namespace benchdrawing;

// An opening from x0 to x1 in the wall whose faces lie at ya and yb, with its outline on both
// faces and the schedule data of a plain opening.
void opening(double x0, double x1, double ya, double yb)
{
    const double ins[3] = {x0, ya, 0};
    const double A[3] = {x0, ya, 0}, B[3] = {x0, yb, 0}, C[3] = {x1, ya, 0}, D[3] = {x1, yb, 0};
    resbuf* head = odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DAPERTURE$0", 2, "EDFXVANO", 10, ins, -3, 1001,
                                 kAperturaApp, 1070, 11, 1070, 1, 1040, 100.0, 1040, 90.0, 1040, 210.0, 1070, 0,
                                 1040, 30.0, 1011, ins, 1011, ins, 1002, "{", 1011, A, 1011, B, 1002, "}", 1002, "{",
                                 1011, C, 1011, D, 1002, "}", RTNONE);
    for (double f : {yb, ya}) {
        const double p[4][3] = {{x0, f, 0}, {x1, f, 0}, {x1, f, 210}, {x0, f, 210}};
        tailOf(head)->rbnext = odutBuildList(1002, "{", RTNONE);
        for (const auto& q : p) tailOf(head)->rbnext = odutBuildList(1070, 1, 1011, q, RTNONE);
        tailOf(head)->rbnext = odutBuildList(1002, "}", RTNONE);
    }
    for (int k = 0; k < 2; ++k) tailOf(head)->rbnext = odutBuildList(1002, "{", 1002, "}", RTNONE);
    tailOf(head)->rbnext = odutBuildList(
        1001, kAppAbInfissiObj, 1000, "VANO", 1000, "APERTURE", 1000, "T", 1000, "", 1000, "", 1040, 0.0, 1000, "A-",
        1070, 1, 1040, 100.0, 1040, 210.0, RTNONE);
    make(head);
}

void makeWalls(int rows, int cols)
{
    for (const char* app : {kAperturaApp, kAppAbInfissiObj}) gcdbRegApp(app);
    block("EDFXVANO");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double x = c * 600.0, ya = r * 100.0, yb = ya + 30;
            line(x, ya, x + 150, ya);
            line(x + 250, ya, x + 400, ya);
            line(x + 400, yb, x + 250, yb);
            line(x + 150, yb, x, yb);
            opening(x + 150, x + 250, ya, yb);
        }
}

std::string scratch() { return (std::filesystem::temp_directory_path() / "edfx_ifc_bench").string(); }

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    int walls = 0;
    void ensure(int rows, int cols)
    {
        if (walls == rows * cols) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        setGeometricTolerance(1.0);
        makeWalls(rows, cols);
        walls = rows * cols;
        std::filesystem::create_directories(scratch());
        EDFX_IFC_SETUP* s = openIfcSetupObject(false);
        s->itemForWrite(kIfcFolder).setText(scratch() + "/");
        s->itemForWrite(kIfcFileName).setText("bench");
        s->close();
        cmdIFCOUT(); // the drawing's indexes made once before timing
        session->clearOutput();
    }
};

Fixture& fixture()
{
    static Fixture f;
    static bool classes = [] {
        registerSettingsClasses();
        EDFX_IFC_SETUP::rxInit();
        return true;
    }();
    (void)classes;
    return f;
}

// Entity lines and walls of the last file written.
void countFile(const std::string& path, long& lines, long& walls)
{
    lines = walls = 0;
    std::ifstream in(path, std::ios::binary);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] == '#') {
            ++lines;
            walls += l.find("= IFCWALL(") != std::string::npos;
        }
}

void BM_IfcOut(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    Fixture& fx = fixture();
    fx.ensure(rows, cols);
    for (auto _ : state) {
        cmdIFCOUT();
        fx.session->clearOutput();
    }
    long lines = 0, walls = 0;
    countFile(scratch() + "/bench.ifc", lines, walls);
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["lines"] = static_cast<double>(lines);
}

// The same number of lines as the export of that many walls, printed and written in blocks.
void BM_PlainLines(benchmark::State& state)
{
    const long lines = state.range(0) * 101 + 22; // the export writes 101 lines a wall with its opening
    const std::string path = scratch() + "/plain.txt";
    std::filesystem::create_directories(scratch());
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::string buf;
        buf.reserve(1 << 17);
        char l[96];
        for (long i = 1; i <= lines; ++i) {
            buf.append(l, static_cast<std::size_t>(std::snprintf(l, sizeof l, "#%ld = IFCCARTESIANPOINT((1.5, 0.3, 2.1));\r\n", i)));
            if (buf.size() >= (1 << 16)) {
                std::fwrite(buf.data(), 1, buf.size(), f);
                buf.clear();
            }
        }
        std::fwrite(buf.data(), 1, buf.size(), f);
        std::fclose(f);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

} // namespace

BENCHMARK(BM_IfcOut)->Args({10, 10})->Args({20, 50})->Args({100, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
