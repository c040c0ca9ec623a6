// ABC recomputing a window schedule of a storey of n windows (10^2, 10^3, 10^4), each with the
// schedule data the object engine writes on it and its own row index: the rows of the table
// erased and one row generated from the module's row definition for each window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_drawing.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "quantities/opening_schedule.h"
#include "quantities/schedule_commands.h"

namespace {

using namespace benchdrawing;

void window(int i)
{
    const double at[3] = {(i % 100) * 200.0, (i / 100) * 200.0, 0};
    make(odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DFINESTRE$0", 2, "EDFXFINESTRA", 10, at, -3, 1001,
                       kAppScheduledOpening, 1000, "FINESTRA1", 1000, "FINESTRE", 1000, "T", 1000, "", 1000, "", 1040,
                       140.0, 1000, "F-", 1070, (i % 30000) + 1, 1040, 90.0, 1040, 100.0, 1040, 11264.0, 1070, 1, 1040,
                       11264.0, 1040, 0.0, 1040, 0.0, 1070, 0, 1000, "", 1070, 0, 1000, "", 1000, "", 1040, 30.0, 1070,
                       (i % 30000) + 1, 1040, 0.0, RTNONE));
}

// The head as the object engine leaves it: its schedule group and its parameters.
std::string head()
{
    const double at[3] = {-3000, 0, 0}, o[3] = {0, 0, 0};
    make(odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DDATIABC$0", 2, "EDFXTESTATA", 10, at, -3, 1001, kAppScheduleHead,
                       1000, "EDFXOA01", 1000, "FINESTRE", 1070, 1, 1001, kAppParametri, 1000, "ABCTAB", 1000, "T",
                       1070, 22, 1070, 1, 1010, o, 1070, 2, 1010, o, 1010, o, 1070, 40, 1040, 1.0, 1070, 79, 1000,
                       "FINESTRE", RTNONE));
    ads_name last;
    gcdbEntLast(last);
    OdRbList list(gcdbEntGet(last));
    const resbuf* h = findResbufByCode(list.get(), 5);
    return h ? h->resval.rstring : "";
}

struct Storey {
    std::unique_ptr<gch::ScriptedSession> session;
    int n = 0;
    std::string headHandle;
    void ensure(int windows)
    {
        if (n == windows) return;
        static bool classes = (registerSettingsClasses(), true);
        (void)classes;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        const std::string source = EDFX_SOURCE_DIR;
        gchSetSupportPath(source + "/support/tab;" + source + "/support");
        setGeometricTolerance(1.0);
        for (const char* app : {kAppScheduledOpening, kAppScheduleHead, kAppParametri}) gcdbRegApp(app);
        block("EDFXFINESTRA");
        block("EDFXTESTATA");
        for (int i = 0; i < windows; ++i) window(i);
        headHandle = head();
        n = windows;
        // Once untimed: the first run makes the schedule's layer and reads its definitions.
        session->input().push("#" + headHandle);
        cmdABC();
        session->clearOutput();
    }
};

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

void BM_RecomputeWindowSchedule(benchmark::State& state)
{
    static Storey storey;
    const int n = static_cast<int>(state.range(0));
    storey.ensure(n);
    for (auto _ : state) {
        storey.session->input().push("#" + storey.headHandle);
        cmdABC();
        state.PauseTiming();
        storey.session->clearOutput();
        gch::clearTempVectors();
        state.ResumeTiming();
    }
    const int rows = countWithApp(kAppScheduleRow);
    if (rows != n) state.SkipWithError(("rows: " + std::to_string(rows)).c_str());
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecomputeWindowSchedule)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->Complexity();

} // namespace

BENCHMARK_MAIN();
