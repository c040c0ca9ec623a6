// The IFC import on generated files of about 10^4, 10^5 and 10^6 entity lines: objects of one
// quadrilateral and one hexagonal face each, every one with its placement under a storey's and
// its own property set, the lines in an order where every reference points forward. The reader
// alone (records, unit, every object's placement, faces and sets resolved) over all three; the
// whole command, blocks and inserts placed in the drawing, over the two smaller ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "common/geom.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "interchange/ifc/ifc_import.h"
#include "projectdata/settings_objects.h"

namespace {

// Each object takes this many records and as many consecutive numbers, n to n + 29. A record added
// to the loop below or dropped from it must change this count too, or neighbouring objects would
// share numbers or leave gaps.
constexpr int kLinesPerObject = 30;

std::string generate(long lines)
{
    // A small count still gives one object. 10000 lines give 333 objects, so 9990 records beside
    // the seven shared ones, 9997 in all.
    const long objects = std::max(1L, lines / kLinesPerObject);
    std::ostringstream o;
    o << "ISO-10303-21;\r\nHEADER;\r\nFILE_SCHEMA(('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n"
         "#1= IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'P',$,$,$,$,(#5),#2);\r\n"
         "#2= IFCUNITASSIGNMENT((#3));\r\n#3= IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\r\n"
         "#5= IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#6,$);\r\n"
         "#6= IFCAXIS2PLACEMENT3D(#7,$,$);\r\n#7= IFCCARTESIANPOINT((0.,0.,0.));\r\n"
         "#8= IFCLOCALPLACEMENT($,#6);\r\n";
    // Objects start clear of the shared records 1 to 8; object k begins at 100 + 30k.
    long n = 100;
    for (long k = 0; k < objects; ++k, n += kLinesPerObject) {
        // Objects stand 3000 apart, a hundred to a row: object 250 lies at (150000, 6000). The
        // stream prints six significant digits by default, and the last row of the largest file,
        // at y = 999000, still fits without an exponent.
        const double x = static_cast<double>(k % 100) * 3000.0, y = static_cast<double>(k / 100) * 3000.0;
        o << "#" << n << "= IFCBUILDINGELEMENTPROXY('2O2Fr$t4X7Zf8NOew3FLOH',$,'Oggetto " << k << "',$,$,#" << n + 1
          << ",#" << n + 4 << ",$,$);\r\n";
        o << "#" << n + 1 << "= IFCLOCALPLACEMENT(#8,#" << n + 2 << ");\r\n#" << n + 2 << "= IFCAXIS2PLACEMENT3D(#" << n + 3
          << ",$,$);\r\n#" << n + 3 << "= IFCCARTESIANPOINT((" << x << "," << y << ",0.));\r\n";
        o << "#" << n + 4 << "= IFCPRODUCTDEFINITIONSHAPE($,$,(#" << n + 5 << "));\r\n#" << n + 5
          << "= IFCSHAPEREPRESENTATION(#5,'Body','Brep',(#" << n + 6 << "));\r\n#" << n + 6 << "= IFCFACETEDBREP(#"
          << n + 7 << ");\r\n#" << n + 7 << "= IFCCLOSEDSHELL((#" << n + 8 << ",#" << n + 14 << "));\r\n";
        // The first object's loop is 111, 112, 113, 129: number 114 belongs to the second face, so
        // the fourth corner takes the last number of the block.
        o << "#" << n + 8 << "= IFCFACE((#" << n + 9 << "));\r\n#" << n + 9 << "= IFCFACEOUTERBOUND(#" << n + 10
          << ",.T.);\r\n#" << n + 10 << "= IFCPOLYLOOP((#" << n + 11 << ",#" << n + 12 << ",#" << n + 13 << ",#" << n + 29
          << "));\r\n";
        o << "#" << n + 11 << "= IFCCARTESIANPOINT((0.,0.,0.));\r\n#" << n + 12 << "= IFCCARTESIANPOINT((1000.,0.,0.));\r\n#"
          << n + 13 << "= IFCCARTESIANPOINT((1000.,1000.,0.));\r\n#" << n + 29 << "= IFCCARTESIANPOINT((0.,1000.,0.));\r\n";
        o << "#" << n + 14 << "= IFCFACE((#" << n + 15 << "));\r\n#" << n + 15 << "= IFCFACEOUTERBOUND(#" << n + 16
          << ",.T.);\r\n#" << n + 16 << "= IFCPOLYLOOP((";
        for (int v = 0; v < 6; ++v) o << (v ? ",#" : "#") << n + 17 + v;
        o << "));\r\n";
        // Corners 60 degrees apart on a circle of radius 500 at height 1000: (500, 0), then (250,
        // 433.013), and so on round.
        for (int v = 0; v < 6; ++v)
            o << "#" << n + 17 + v << "= IFCCARTESIANPOINT((" << 500 * std::cos(v * M_PI / 3) << ","
              << 500 * std::sin(v * M_PI / 3) << ",1000.));\r\n";
        // The link runs from the relation to the object. The object's own record does not name its
        // set, so its properties can be reached only by way of these relations.
        o << "#" << n + 23 << "= IFCRELDEFINESBYPROPERTIES('1O2Fr$t4X7Zf8NOew3FLOH',$,$,$,(#" << n << "),#" << n + 24
          << ");\r\n#" << n + 24 << "= IFCPROPERTYSET('1kTvXnbbzCWw8lcMd1dR4o',$,'Dati',$,(#" << n + 25 << ",#" << n + 26
          << "));\r\n#" << n + 25 << "= IFCPROPERTYSINGLEVALUE('Codice',$,IFCLABEL('A-" << k << "'),$);\r\n#" << n + 26
          << "= IFCPROPERTYSINGLEVALUE('Altezza',$,IFCLENGTHMEASURE(2700.),$);\r\n";
        // No other record refers to these two; they bring the block to thirty and give the reader
        // records that belong to no object.
        o << "#" << n + 27 << "= IFCWALLTYPE('x',$,$,$,$,$,$,$,$,.STANDARD.);\r\n#" << n + 28
          << "= IFCMATERIAL('Calcestruzzo');\r\n";
    }
    o << "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    return o.str();
}

const std::string& fileOf(long lines)
{
    // Each size is generated once and kept, so the two benchmarks share the smaller texts. A map's
    // elements stay in place when others are added, which keeps the returned references valid.
    static std::map<long, std::string> files;
    auto it = files.find(lines);
    if (it == files.end()) it = files.emplace(lines, generate(lines)).first;
    return it->second;
}

void BM_IfcRead(benchmark::State& state)
{
    const std::string& text = fileOf(state.range(0));
    long records = 0;
    for (auto _ : state) {
        // A new reader for each iteration makes the parsing part of every measurement. The text
        // goes in first because the length unit is one of its records.
        CIfcLettura reader(1.0);
        reader.readText(text);
        reader.readLengthUnit();
        Matrix4x4 M;
        long resolved = 0;
        for (const IfcEntityRecord& r : reader.records()) {
            if (!CIfcLettura::isImportableKind(r.kind)) continue;
            // Attributes count from zero here: in the proxy record the placement follows the
            // identifier, four further fields and their commas, so index 5 gives #101 for object
            // #100.
            resolved += reader.placementMatrix(CIfcLettura::attribute(r, 5).reference, M);
            resolved += static_cast<long>(reader.readObjectPropertySets(r.number).size());
        }
        records = static_cast<long>(reader.records().size());
        // The sum has no other use; this keeps the compiler from dropping the work behind it.
        benchmark::DoNotOptimize(resolved);
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IfcRead)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_IfcImport(benchmark::State& state)
{
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    const long lines = state.range(0);
    const std::string dir = (std::filesystem::temp_directory_path() / "edfx_ifc_import_bench").string();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/objects_" + std::to_string(lines) + ".ifc";
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the command opens it.
    std::ofstream(path, std::ios::binary) << fileOf(lines);
    const long objects = std::max(1L, lines / kLinesPerObject);
    for (auto _ : state) {
        state.PauseTiming();
        gch::resetHost();
        auto session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        session->input().push(path);
        // The path is the first answer queued, then one point for each object: 333 of them for
        // 10000 lines.
        for (long k = 0; k < objects; ++k) session->input().push("0,0");
        state.ResumeTiming();
        cmdIMPORTAIFC();
        state.PauseTiming();
        // The old session goes before the host is reset, both outside the timing, so clearing the
        // drawing does not count as import time.
        session.reset();
        gch::resetHost();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.SetComplexityN(lines);
}
BENCHMARK(BM_IfcImport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
