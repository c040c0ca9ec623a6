// Object definitions: a definition of 200 variables (60 user parameters, 140 calculated
// variables over them) loaded from its file, its VAR section read and its variables evaluated,
// 10^4 times; apart, the evaluation alone and the 15 section searches of one generation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host/gced.h"
#include "host/hostinput.h"
#include "parobj/context.h"
#include "parobj/expr.h"
#include "parobj/varsection.h"
#include "projectdata/settings_objects.h"

namespace {

std::string definitionText()
{
    std::string s = "; 200 variabili\nVAR\n";
    // The parameters are numbered 101 to 160; the first line reads $101="Parametro 1"1D11.5.
    for (int i = 1; i <= 60; ++i)
        s += "$" + std::to_string(100 + i) + "=\"Parametro " + std::to_string(i) + "\"" + std::to_string(i) + "D" +
             std::to_string(10 + i) + ".5\n";
    for (int i = 0; i < 140; ++i) {
        const int n = 1000 + i;
        const int a = 101 + i % 60, b = 101 + (i * 7) % 60;
        // Each calculated variable uses the one before it, and the first uses the constant 1, so
        // 1000 to 1139 form a chain. For i = 1 the operands are $102 and $108 and the previous
        // value is $1000.
        const std::string prev = i ? "$" + std::to_string(n - 1) : "1";
        s += (i % 5 == 0 ? "#" : "$") + std::to_string(n) + "=i($" + std::to_string(a) + "*2+$" + std::to_string(b) +
             "/3)+q(" + prev + "/100)-c($" + std::to_string(a) + ")+(<$" + std::to_string(a) + " $" +
             std::to_string(b) + ")*r$" + std::to_string(b) + ";\n";
    }
    s += "END_VAR\nTIPO\nEND_TIPO\n";
    for (const char* section : {"PFISSI", "DRAG", "COM", "TABELLE", "TAG2D", "TAG3DE", "TAG3DI", "POLIG", "DIS"})
        s += std::string(section) + "\n(0 0 0)\n";
    // These lines follow DIS, the last section, so they lengthen only the part of the file that a
    // search for a missing section still has to pass.
    for (int i = 0; i < 400; ++i) s += "LINEA (0 0 0) ($101 0 0)\n";
    return s;
}

struct Setup {
    Setup()
    {
        gch::resetHost();
        registerSettingsClasses();
        // The process number keeps two runs at the same time out of each other's folder.
        folder = "/tmp/edfx_parobj_bench_" + std::to_string(getpid());
        std::string cmd = "mkdir -p " + folder;
        if (std::system(cmd.c_str()) != 0) std::abort();
        std::ofstream(folder + "/bench200.txt", std::ios::binary) << definitionText();
        // The definition is then asked for by its bare name, bench200, which is looked up in this
        // folder.
        gchSetSupportPath(folder);
    }
    ~Setup()
    {
        // The file goes first, because a folder that still holds something cannot be removed this
        // way.
        std::remove((folder + "/bench200.txt").c_str());
        std::remove(folder.c_str());
    }
    std::string folder;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_LoadReadVarAndEvaluate200(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        auto c = createParObjContext("bench200");
        // The three steps depend on each other in this order, and the first failure stops the
        // rest. Success is 1 for loading, 0 for reading the section and true for the evaluation.
        if (loadDefinitionFile(*c, "bench200") != 1 || readVarSection(true, *c) != 0 ||
            !evaluateCalculatedVariables(c->variables, 1.0))
            state.SkipWithError("the definition did not load");
        // Variable 1139 is the end of the chain, so its value rests on all the calculated ones
        // before it.
        benchmark::DoNotOptimize(c->variables.find(1139)->value);
        // Freed inside the loop, so the time includes giving the context back.
        freeParObjContext(c);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_LoadReadVarAndEvaluate200)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_Evaluate200(benchmark::State& state)
{
    setup();
    // Loading and reading happen once, before the loop; the same context is then evaluated again
    // and again, which leaves the file work out of the time.
    auto c = createParObjContext("bench200");
    loadDefinitionFile(*c, "bench200");
    readVarSection(true, *c);
    for (auto _ : state) {
        evaluateCalculatedVariables(c->variables, 1.0);
        benchmark::DoNotOptimize(c->variables.find(1139)->value);
    }
    freeParObjContext(c);
}
BENCHMARK(BM_Evaluate200)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The searches one generation makes: through the index, and as a scan from the first line.
const char* const kSearches[] = {"VAR",    "TIPO",   "PFISSI",  "DRAG",      "COM",         "TABELLE",
                                 "TAG2D",  "TAG3DE", "TAG3DI",  "POLIG",     "POLIGARC",    "DETPOLIG",
                                 "ST3DPLANE", "DCCORRIMANO", "DIS"};

void BM_SectionSearches(benchmark::State& state)
{
    setup();
    auto c = createParObjContext("bench200");
    loadDefinitionFile(*c, "bench200");
    DefinitionFileLines& f = *c->definitionFile;
    const bool indexed = state.range(0) != 0;
    for (auto _ : state) {
        int found = 0;
        // Eleven of the fifteen names are sections of the generated file; POLIGARC, DETPOLIG,
        // ST3DPLANE and DCCORRIMANO are not, so failed searches are measured too.
        for (const char* key : kSearches) {
            if (indexed) {
                found += findDefinitionSection(key, f, true);
            } else {
                // The cursor goes back to the start before every scan; otherwise a search would
                // depend on where the previous one ended.
                f.cursorLine = 0;
                f.cursorColumn = 0;
                found += findDefinitionSection(key, f, false);
            }
        }
        benchmark::DoNotOptimize(found);
    }
    freeParObjContext(c);
}
// Argument 1 searches through the index, 0 by scanning.
BENCHMARK(BM_SectionSearches)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
