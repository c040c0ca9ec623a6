// EDFAUDIT on drawings of many wall lines over ten storeys: rows of lines that overlap their
// neighbours (merged into one per row) beside lines that touch no other, some off their level.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/audit.h"
#include "projectdata/settings_objects.h"

namespace {

struct Drawing {
    std::unique_ptr<gch::ScriptedSession> session;
    OdDbDatabasePtr db;
};

void build(Drawing& d, int lines)
{
    gch::resetHost();
    d.session = std::make_unique<gch::ScriptedSession>();
    d.db = OdDbDatabase::createObject();
    gcDocManager->curDocument()->setDatabase(d.db.get());
    gchSetWorkingDatabase(d.db.get());
    constexpr int kStoreys = 10;
    std::string names;
    for (int s = 0; s < kStoreys; ++s) names += (s ? "," : "") + std::string("EDFX2DMURI$") + std::to_string(s * 300);
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_New", RTSTR, names.c_str(), RTSTR, "", RTNONE);
    OdDbBlockTableRecord* ms = nullptr;
    odOpenObject(ms, d.db->getModelSpaceId(), OdDb::kForWrite);
    const int perStorey = lines / kStoreys, perRow = 50;
    for (int s = 0; s < kStoreys; ++s) {
        const double z = s * 300.0;
        const OdDbObjectId layer = d.db->getLayerId("EDFX2DMURI$" + std::to_string(s * 300));
        for (int i = 0; i < perStorey; ++i) {
            const int row = i / perRow, k = i % perRow;
            const bool overlapping = row % 2 == 0;
            const double x = overlapping ? k * 100.0 : k * 200.0, len = overlapping ? 150.0 : 100.0;
            const double y = row * 50.0;
            OdDbLinePtr l = OdDbLine::createObject();
            // Every tenth line of the separate rows lies off its level.
            const double lz = (!overlapping && k % 10 == 0) ? z - 5.0 : z;
            l->setStartPoint(OdGePoint3d(x, y, lz));
            l->setEndPoint(OdGePoint3d(x + len, y, lz));
            l->setLayer(layer);
            OdDbObjectId id;
            ms->appendOdDbEntity(id, l);
            l->close();
        }
    }
    ms->close();
}

void BM_EdfAudit(benchmark::State& state)
{
    static bool registered = (registerSettingsClasses(), true);
    (void)registered;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Drawing d;
        build(d, n);
        state.ResumeTiming();
        cmdEDFAUDIT();
        state.PauseTiming();
        // What the report says, so that a run that repairs nothing shows.
        const std::string& out = d.session->output();
        const auto at = out.find("linee/archi muri sovrapposte");
        const auto from = out.rfind("Corrette ", at);
        if (at != std::string::npos && from != std::string::npos)
            state.counters["merged"] = std::stod(out.substr(from + 9, at - from - 9));
        gcDocManager->curDocument()->setDatabase(nullptr);
        gchSetWorkingDatabase(nullptr);
        d.session.reset();
        d.db.release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EdfAudit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
