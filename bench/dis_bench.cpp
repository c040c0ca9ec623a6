// The drawing section of a door and of a window: each generation loads the definition, reads
// VAR, evaluates it and interprets DIS into a new anonymous block, 10^4 times per object. The
// repeated generations load the definition once and then do what each repetition of an
// insertion does: evaluate, read the auxiliary sections and interpret DIS.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host/gced.h"
#include "host/hostinput.h"
#include "parobj/context.h"
#include "parobj/dis_aux.h"
#include "parobj/dis_cache.h"
#include "parobj/dis_interp.h"
#include "parobj/expr.h"
#include "parobj/varsection.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"

namespace {

// Writes a door and a window as text definitions into a folder under /tmp, then loads, evaluates
// and interprets them against a host whose output is discarded. One static Setup, built on first
// use, must exist before a context is made, since it registers the classes and sets the support
// path. Each run then takes one context through loading, VAR, evaluation and DIS in that order.
// generate() uses a new context per iteration, while repeat() keeps one and leaves loading and VAR
// outside the timing.
const char* const kDoor = "VAR\n$3=11;\n$10=\"Larghezza\"1D80\n$11=\"Altezza\"2D210\n$12=\"Spessore telaio\"3D6\n"
                          "$31=$10-2*$12;\n$32=$11-$12;\n$33=$10/2;\nEND_VAR\nDIS\n"
                          "LINE\n2DINFISSI\n(0 0 0) ($12 0 0)\nLINE\n2DINFISSI\n($31 0 0) ($10 0 0)\n"
                          "LINE\n2DINFISSI\n($12 0 0) ($12 $31 0)\n"
                          "ARC\n2DINFISSI\n($12 0 0) (0 0 1) ($31 0 0 1.5707963267948966)\n"
                          "LWPLINE\n2DTELAIO\n(0 0 0) (4) (0 0 0) (0 0 0) ($12 0 0) (0 0 0) ($12 -10 0) (0 0 0) "
                          "(0 -10 0) (0 0 0)\n"
                          "TEXT\n2DTESTI\n($33 -30 0 201) (STANDARD) (10) (0) (0) (\"P\")\n"
                          "3DFACE\n3DTELAIO\n(0 0 0) ($10 0 0) ($10 0 $11) (0 0 $11) (0)\n"
                          "3DFACE\n3DTELAIO\n($12 -10 0) ($31 -10 0) ($31 -10 $32) ($12 -10 $32) (0)\n"
                          "ATTDEF\n2DTESTI\n(0 -50 0) (STANDARD) (8) (0) (0) (\"P1\") (0) (\"CODICE\") (\"Codice\")\n"
                          "END\n";

// Covers constructs the door lacks: SERIE with END_SERIE, PFACE and HATCH. The divisor $13 must
// not be zero, as $31 is $10/$13; with 120 and 2 it is 60.
const char* const kWindow = "VAR\n$3=11;\n$10=\"Larghezza\"1D120\n$11=\"Altezza\"2D140\n$13=\"Ante\"3I2\n"
                            "$31=$10/$13;\n$32=$11-10;\nEND_VAR\nDIS\n"
                            "SERIE\n($13) ($31 0 0) (0 0 0) (0)\n"
                            "LINE\n2DINFISSI\n(0 0 0) ($31 0 0)\nLINE\n2DINFISSI\n(0 5 0) ($31 5 0)\n"
                            "3DFACE\n3DFINESTRE_V\n(5 0 90) ($31 0 90) ($31 0 $32) (5 0 $32) (0)\n"
                            "PFACE\n3DTELAIO\n4 2\n(0 0 80) ($31 0 80) ($31 6 80) (0 6 80)\n(1 2 3 4) (-1 2 3 -4)\n"
                            "END_SERIE\n"
                            "HATCH\n2DDAVANZALE\nANSI31\n4\n(2 0 0) (0 -5 0) ($10 -5 0) ($10 -20 0) (0 -20 0)\n"
                            "END\n";

struct Setup {
    Setup()
    {
        // The reset comes before the registration, the setup value, the support path and the sink,
        // so that these settings are made on the host the benchmarks will use.
        gch::resetHost();
        registerSettingsClasses();
        setSetupShort(261, 0);
        // The process id keeps two runs at the same time from writing and deleting each other's
        // definitions.
        folder = "/tmp/edfx_dis_bench_" + std::to_string(getpid());
        std::string cmd = "mkdir -p " + folder;
        if (std::system(cmd.c_str()) != 0) std::abort();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a benchmark can load it. The benchmarks ask for it as "porta", without
        // the extension.
        std::ofstream(folder + "/porta.txt", std::ios::binary) << kDoor;
        std::ofstream(folder + "/finestra.txt", std::ios::binary) << kWindow;
        gchSetSupportPath(folder);
        gch::setOutputSink([](std::string_view) {});
    }
    ~Setup()
    {
        // The files go before the folder, because std::remove deletes a directory only when it is
        // empty.
        std::remove((folder + "/porta.txt").c_str());
        std::remove((folder + "/finestra.txt").c_str());
        std::remove(folder.c_str());
    }
    std::string folder;
};

Setup& setup()
{
    // Built by the first benchmark that calls it and shared by the later ones; its destructor runs
    // at program exit and removes the files.
    static Setup s;
    return s;
}

void generate(benchmark::State& state, const char* name)
{
    setup();
    const AAR_LAYERC layers;
    for (auto _ : state) {
        auto c = createParObjContext(name);
        // The success values differ: loading and finding a section give 1, reading VAR gives 0,
        // and DIS must give at least 1. The || chain stops at the first step that fails.
        if (loadDefinitionFile(*c, name) != 1 || readVarSection(true, *c) != 0 ||
            !evaluateCalculatedVariables(c->variables, 1.0) ||
            findDefinitionSection("DIS", *c->definitionFile, true) != 1 || interpretDisSection(*c, layers, nullptr) < 1)
            state.SkipWithError("the object was not generated");
        benchmark::DoNotOptimize(c->blockName.size());
        // Freed inside the loop, so the cost of making and releasing a context is part of each
        // measured generation.
        freeParObjContext(c);
    }
}

void repeat(benchmark::State& state, const char* name)
{
    setup();
    const AAR_LAYERC layers;
    auto c = createParObjContext(name);
    if (loadDefinitionFile(*c, name) != 1 || readVarSection(true, *c) != 0) state.SkipWithError("not loaded");
    const DisGenerationScope generation; // as the generator keeps it over its repetitions
    for (auto _ : state) {
        bool ok = evaluateCalculatedVariables(c->variables, 1.0) && readPfissiSection(*c, false) == 1 &&
                  readDragSection(*c) == 1;
        // These readers share one signature, so they can be called through a list of function
        // pointers. Once ok is false, && skips the remaining calls.
        for (auto* reader : {readIsoltrattSection, readComSection, readTabelleSection, readTagSections,
                             readPoligSection, readDetpoligSection, readSt3dplaneSection, readHandrailPieceSection})
            ok = ok && reader(*c) == 1;
        // DIS is looked up again before each interpretation, as in generate(), since the readers
        // above have worked on the same definition in between.
        ok = ok && findDefinitionSection("DIS", *c->definitionFile, true) == 1 &&
             interpretDisSection(*c, layers, nullptr) >= 1;
        if (!ok) state.SkipWithError("the object was not generated");
        benchmark::DoNotOptimize(c->blockName.size());
    }
    freeParObjContext(c);
}

void BM_GenerateDoor(benchmark::State& state) { generate(state, "porta"); }
BENCHMARK(BM_GenerateDoor)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_GenerateWindow(benchmark::State& state) { generate(state, "finestra"); }
BENCHMARK(BM_GenerateWindow)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_RepeatDoor(benchmark::State& state) { repeat(state, "porta"); }
BENCHMARK(BM_RepeatDoor)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_RepeatWindow(benchmark::State& state) { repeat(state, "finestra"); }
BENCHMARK(BM_RepeatWindow)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
