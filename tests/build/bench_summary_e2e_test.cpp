// The summary of a benchmark run: its figures side by side, and a failed check of results
// (a count that differs, a row skipped with an error, a program that died) never reported as
// success. Result folders are made here, one fault each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/tools/programs.h"

namespace fs = std::filesystem;

namespace {

// Results::run writes files for these names alone, so rows, logs or a status stored under another
// name would never reach the script.
const char* const kPrograms[] = {"wall_bench",  "dxf_bench",         "geom_bench",         "entity_index_bench",
                                 "hatch_bench", "print_scale_bench", "parobj_regen_bench", "rooms_bench",
                                 "section_bench", "audit_bench", "ifc_bench", "pov_scene_bench", "vrml_bench", "terrain_bench",
                                 "thermal_bench", "hpgl_bench"};

// output joins what the script printed on both streams, standard output first; file is the text of
// the summary it wrote to disk.
struct Summary {
    int status = -1;
    std::string output, file;
};

// One row of Google Benchmark's JSON; extra is spliced in as further fields.
std::string row(const std::string& name, double ms, const std::string& extra = "")
{
    // extra must be bare JSON fields without a leading comma, such as "faces":200, because the
    // comma is added here. Both times get the same value, in milliseconds.
    return "{\"name\":\"" + name + "\",\"run_name\":\"" + name + "\",\"run_type\":\"iteration\",\"iterations\":20," +
           "\"real_time\":" + std::to_string(ms) + ",\"cpu_time\":" + std::to_string(ms) + ",\"time_unit\":\"ms\"" +
           (extra.empty() ? "" : "," + extra) + "}";
}

// A result folder: every program ran and left no rows, but for those given (JSON rows, log,
// exit status, or the raw text of the JSON file).
struct Results {
    fs::path dir;
    // All four maps are keyed by program name. An entry in raw replaces the whole JSON file, so
    // rows of the same program are then ignored; a program missing from status is written as
    // having exited with 0.
    std::map<std::string, std::string> rows, logs, raw;
    std::map<std::string, int> status;

    explicit Results(const std::string& name) : dir(fs::path(EDFX_TEST_SCRATCH) / ("bench_summary_" + name))
    {
        // The folder is emptied first, so a summary left by an earlier run can't be taken for the
        // result of this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The one log that isn't empty by default; the "sides" case below replaces it with a line
        // that reports a difference.
        logs["geom_bench"] = "check: every side agrees\n";
    }
    // Writes a .json, .log and .rc file for each program and one run.env, runs the summary script
    // on the folder, and collects its exit code, its printed text and its file.
    Summary run() const
    {
        for (const char* p : kPrograms) {
            // A program without an entry yields empty text, which leaves "benchmarks":[] and so
            // still valid JSON.
            auto text = [&](const std::map<std::string, std::string>& m) {
                auto it = m.find(p);
                return it == m.end() ? std::string() : it->second;
            };
            // Each stream is a temporary that closes at the end of its statement, so the files are
            // complete on disk before Python starts.
            std::ofstream(dir / (std::string(p) + ".json"))
                << (raw.count(p) ? raw.at(p)
                                 : "{\"context\":{\"num_cpus\":4},\"benchmarks\":[" + text(rows) + "]}\n");
            std::ofstream(dir / (std::string(p) + ".log")) << text(logs);
            std::ofstream(dir / (std::string(p) + ".rc")) << (status.count(p) ? status.at(p) : 0) << "\n";
        }
        // The load figures differ from each other so that the test of a passing run can tell
        // before from after and see their order.
        std::ofstream(dir / "run.env") << "QUICK=0\nLOAD_BEFORE=1.00 2.00 3.00\nLOAD_AFTER=4.00 5.00 6.00\n";
        Summary s;
        const fs::path out = dir / "summary.txt";
        const dxfcheck::Run run = dxfcheck::python({EDFX_BENCH_SUMMARY, dir.string(), out.string()});
        s.output = run.out + run.err;
        s.status = run.exitCode;
        // If the script wrote no file the stream fails to open and file stays empty, which a
        // comparison with output then shows.
        std::ifstream in(out);
        s.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return s;
    }
};

// Two faces a wall, so 100 walls give 200 and 1000 give 2000. The time per wall fits too: 10 ms
// over 100 walls is 100 us, and 80 ms over 1000 is 80 us. The growth from one row to the other is
// 80 / 10, the 8.00x looked for below.
const std::string kGrid = row("BM_MurodGrid/100/iterations:1", 10, "\"faces\":200,\"us_per_wall\":100") + "," +
                          row("BM_MurodGrid/1000/iterations:1", 80, "\"faces\":2000,\"us_per_wall\":80");

} // namespace

// Feeds consistent rows with round times, so that each expected ratio can be worked out by hand
// from two of them.
TEST(BenchSummary, ChecksThatPassGiveTheFiguresSideBySide)
{
    Results r("pass");
    // One MUROD costs 1 ms in the empty drawing and 4 ms in the large one; the difference is the
    // 3.00 ms expected below. first_ms is kept far from both times.
    r.rows["wall_bench"] = kGrid + "," + row("BM_MurodInDrawing/0/iterations:20", 1, "\"faces\":80,\"first_ms\":2") +
                           "," + row("BM_MurodInDrawing/1000000/iterations:20", 4, "\"faces\":80,\"first_ms\":900");
    // The 4.00x of the two readers is 40 ms over 10 ms, or equally 3.0e8 over 7.5e7 bytes per
    // second, and the 2.50x of the filer is 25 over 10. The 300.0 expected below is 3.0e8 bytes
    // per second in millions.
    r.rows["dxf_bench"] = row("readPlatform/lines/100000", 10, "\"bytes_per_second\":3.0e8") + "," +
                          row("readDxflib/lines/100000", 40, "\"bytes_per_second\":7.5e7") + "," +
                          row("filerGroups/padded_fast", 10, "\"bytes_per_second\":1.0e9") + "," +
                          row("filerGroups/unpadded_general", 25, "\"bytes_per_second\":4.0e8");
    // The wall count is the product of the two arguments: 10 x 10 = 100 and 20 x 50 = 1000. Time
    // grows by 140 / 20 = 7.00x, and against plain lines of nearly the same number it is 140 / 35
    // = 4.00x.
    r.rows["ifc_bench"] = row("BM_IfcOut/10/10", 20, "\"walls\":100,\"lines\":10130") + "," +
                          row("BM_IfcOut/20/50", 140, "\"walls\":1000,\"lines\":101030") + "," +
                          row("BM_PlainLines/1000", 35, "\"lines\":101022");
    // Rooms are twice the product of the arguments: 2 x 5 x 10 = 100 and 2 x 20 x 25 = 1000. The
    // growth is 165 / 15 = 11.00x.
    r.rows["thermal_bench"] = row("BM_ThermalModelOfEveryRoom/5/10", 15, "\"rooms\":100") + "," +
                              row("BM_ThermalModelOfEveryRoom/20/25", 165, "\"rooms\":1000");
    // The two series grow differently, 130 / 10 = 13.00x and 90 / 9 = 10.00x, so a ratio printed
    // under the wrong name is noticed.
    r.rows["vrml_bench"] = row("BM_VrmlWorld/10000", 10, "\"vertices\":10201") + "," +
                           row("BM_VrmlWorld/100000", 130, "\"vertices\":101101") + "," +
                           row("BM_PovSceneSameFaces/10000", 9) + "," + row("BM_PovSceneSameFaces/100000", 90);
    const Summary s = r.run();
    EXPECT_NE(s.output.find("BM_VrmlWorld: 10x the faces take 13.00x"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("BM_PovSceneSameFaces: 10x the faces take 10.00x"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("11.00x"), std::string::npos) << "growth of the thermal model from 100 to 1000 rooms\n"
                                                           << s.output;
    EXPECT_EQ(s.status, 0) << s.output;
    EXPECT_NE(s.output.find("7.00x"), std::string::npos) << "growth of IFCOUT from 100 to 1000 walls\n" << s.output;
    EXPECT_NE(s.output.find("4.00x"), std::string::npos) << "IFCOUT against the plain lines\n" << s.output;
    // output also carries standard error, so a warning printed there and missing from the file
    // fails this line.
    EXPECT_EQ(s.output, s.file);
    EXPECT_NE(s.output.find("load (1/5/15 min) before: 1.00 2.00 3.00; after: 4.00 5.00 6.00"), std::string::npos);
    EXPECT_NE(s.output.find("8.00x"), std::string::npos) << "growth of the grid from 100 to 1000 walls\n" << s.output;
    EXPECT_NE(s.output.find("3.00 ms"), std::string::npos) << "one MUROD above the empty drawing\n" << s.output;
    EXPECT_NE(s.output.find("100.0 us"), std::string::npos) << "microseconds a wall\n" << s.output;
    EXPECT_NE(s.output.find("300.0"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("4.00x"), std::string::npos) << "ours against dxflib\n" << s.output;
    EXPECT_NE(s.output.find("2.50x"), std::string::npos) << "the filer's general parse against its fast path\n"
                                                          << s.output;
    EXPECT_NE(s.output.find("every result check passed"), std::string::npos);
}

// Each fault alone makes the run fail and is named in the summary.
TEST(BenchSummary, AFailedCheckFailsTheRun)
{
    // name also names the scratch folder. A null raw or log and a status of 0 leave the defaults
    // of Results in place, and said is a piece of text the summary must contain.
    struct Case {
        const char* name;
        const char* program;
        std::string rows;
        int status;
        const char* raw;
        const char* log;
        const char* said;
    };
    // Expected counts follow from the row names or from a second counter: 100 walls need 200
    // faces, so 199 fails; 20 x 50 needs 1000 walls, so 999 fails; 4900 merges against 4899 lines
    // removed fails by one. Faults of a program rather than of a count are given by its exit
    // status, by its log, or by JSON that breaks off in the middle. A row with error_occurred must
    // have its own message repeated in the summary.
    const Case cases[] = {
        {"faces", "wall_bench", row("BM_MurodGrid/100/iterations:1", 10, "\"faces\":199"), 0, nullptr, nullptr,
         "faces drawn 199, 200 expected"},
        {"skipped", "dxf_bench",
         row("readPlatform/lines/100000", 10, "\"error_occurred\":true,\"error_message\":\"result differs: 3\""), 0,
         nullptr, nullptr, "result differs: 3"},
        {"died", "hatch_bench", "", 134, nullptr, nullptr, "hatch_bench exited with status 134"},
        {"cut", "print_scale_bench", "", 134, "{\"context\":{},\"benchmarks\":[{\"name\":", nullptr, "unreadable"},
        {"sides", "geom_bench", "", 1, nullptr, "check: some side DIFFERS (see above)\n", "did not pass"},
        {"grew", "parobj_regen_bench", row("BM_RegenerateAllObjects/1000/iterations:1", 300, "\"blocks_grew\":3"), 0,
         nullptr, nullptr, "grew by 3 blocks"},
        {"doors", "parobj_regen_bench",
         row("BM_ModifyAllDoorsInWalls/100/iterations:1", 60,
             "\"doors\":100,\"doors_after\":99,\"faces_before\":400,\"faces_after\":400"),
         0, nullptr, nullptr, "99 after"},
        {"door not cutting", "parobj_regen_bench",
         row("BM_OneDoorAmongWalls/100/iterations:8", 30,
             "\"doors_asked\":8,\"doors_placed\":8,\"faces_added\":15,\"faces_before\":200"),
         0, nullptr, nullptr, "8 placed, 15 faces added"},
        {"walls", "ifc_bench", row("BM_IfcOut/20/50", 140, "\"walls\":999,\"lines\":100929"), 0, nullptr, nullptr,
         "walls written 999, 1000 expected"},
        {"merge", "hpgl_bench",
         row("BM_MergeIndexed/1000", 1, "\"lines\":943") + "," +
             row("BM_MergePlainLoop/1000/iterations:1", 2,
                 "\"error_occurred\":true,\"error_message\":\"the merges give other lines\""),
         0, nullptr, nullptr, "the merges give other lines"},
        {"delaunay", "terrain_bench",
         row("BM_TerrainDelaunay/1000", 1, "\"triangles\":1979") + "," +
             row("BM_CgalDelaunay/1000", 1,
                 "\"triangles\":1978,\"error_occurred\":true,\"error_message\":\"CGAL's triangles differ from ours\""),
         0, nullptr, nullptr, "CGAL's triangles differ from ours"},
        {"hidden", "section_bench",
         row("BM_SectionPipeline/faces:1000/int:0/iterations:3", 5,
             "\"visible\":239,\"checked\":237,\"shown_hidden\":2,\"too_short\":2"),
         0, nullptr, nullptr, "visible segments behind the z-buffer 2, 0 expected"},
        {"thermal rooms", "thermal_bench", row("BM_ThermalModelOfEveryRoom/5/10", 15, "\"rooms\":99"), 0, nullptr,
         nullptr, "rooms in the model 99, 100 expected"},
        {"merges", "audit_bench",
         row("BM_EdfAudit/10000/iterations:3", 130, "\"merged\":4900,\"removed\":4899,\"lines_after\":5101"), 0,
         nullptr, nullptr, "merges reported against lines taken out 4900, 4899 expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the one fault set below is the only one the script can
        // find.
        Results r(c.name);
        r.rows[c.program] = c.rows;
        if (c.status) r.status[c.program] = c.status;
        if (c.raw) r.raw[c.program] = c.raw;
        if (c.log) r.logs[c.program] = c.log;
        const Summary s = r.run();
        // Python also exits with 1 when a script dies of an exception, so the status alone proves
        // little; the two texts below show that the failure was found and named.
        EXPECT_EQ(s.status, 1) << s.output;
        EXPECT_NE(s.output.find("RESULT CHECKS FAILED"), std::string::npos) << s.output;
        EXPECT_NE(s.output.find(c.said), std::string::npos) << s.output;
    }
}

// Repeated rows: the median stands for them, not the mean nor the first repetition.
TEST(BenchSummary, RepetitionsGiveTheirMedian)
{
    Results r("median");
    // Imitates the summary rows that Google Benchmark adds for repeated runs: the name carries the
    // kind as a suffix, while run_name stays the same for all of them.
    auto aggregate = [](const char* kind, double ms) {
        const std::string name = std::string("BM_BlockChangedThenCrossing/n:1000/nest:0");
        return "{\"name\":\"" + name + "_" + kind + "\",\"run_name\":\"" + name +
               "\",\"run_type\":\"aggregate\",\"aggregate_name\":\"" + kind + "\",\"repetitions\":3,\"real_time\":" +
               std::to_string(ms) + ",\"cpu_time\":1,\"time_unit\":\"us\"}";
    };
    // Three different values, 9, 7 and 2, so the figure printed tells which row it was taken from.
    // The unit is microseconds here, not the milliseconds of row().
    r.rows["entity_index_bench"] = aggregate("mean", 9) + "," + aggregate("median", 7) + "," + aggregate("stddev", 2);
    const Summary s = r.run();
    EXPECT_EQ(s.status, 0) << s.output;
    EXPECT_NE(s.output.find("7.0 us"), std::string::npos) << s.output;
    // Neither the mean nor the deviation may be printed as if it were a time of its own.
    EXPECT_EQ(s.output.find("9.0 us"), std::string::npos) << s.output;
    EXPECT_EQ(s.output.find("2.0 us"), std::string::npos) << s.output;
}
