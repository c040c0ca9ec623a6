// EDFAUDIT on drawings of many wall lines over ten storeys: rows of lines that overlap their
// neighbours (merged into one per row) beside lines that touch no other, some off their level.
// Each run is checked: the drawing holds one line per overlapping row and every separate line,
// and the merges reported are the lines taken out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

constexpr int kStoreys = 10, kPerRow = 50;

void build(Drawing& d, int lines)
{
    gch::resetHost();
    d.session = std::make_unique<gch::ScriptedSession>();
    d.db = OdDbDatabase::createObject();
    gcDocManager->curDocument()->setDatabase(d.db.get());
    gchSetWorkingDatabase(d.db.get());
    std::string names;
    for (int s = 0; s < kStoreys; ++s) names += (s ? "," : "") + std::string("EDFX2DMURI$") + std::to_string(s * 300);
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_New", RTSTR, names.c_str(), RTSTR, "", RTNONE);
    OdDbBlockTableRecord* ms = nullptr;
    odOpenObject(ms, d.db->getModelSpaceId(), OdDb::kForWrite);
    const int perStorey = lines / kStoreys, perRow = kPerRow;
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

// Model space's LINEs, and how many of them span a whole overlapping row (one per row once merged).
struct LineCount {
    long lines = 0, wholeRows = 0;
};
LineCount countLines(OdDbDatabase* db)
{
    LineCount c;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    for (const OdDbObjectId& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        const OdDbLine* l = OdDbLine::cast(e.object()).get();
        if (!l) continue;
        ++c.lines;
        const double a = std::min(l->startPoint().x, l->endPoint().x), b = std::max(l->startPoint().x, l->endPoint().x);
        if (std::fabs(a) < 1e-6 && std::fabs(b - (kPerRow - 1) * 100.0 - 150.0) < 1e-6) ++c.wholeRows;
    }
    return c;
}

void BM_EdfAudit(benchmark::State& state)
{
    static bool registered = (registerSettingsClasses(), true);
    (void)registered;
    const int n = static_cast<int>(state.range(0));
    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        Drawing d;
        build(d, n);
        d.session->input().push("@ok"); // the audit's options, as they are
        state.ResumeTiming();
        cmdEDFAUDIT();
        state.PauseTiming();
        // What the report says, so that a run that repairs nothing shows.
        const std::string& out = d.session->output();
        const auto at = out.find("linee/archi muri sovrapposte");
        const auto from = out.rfind("Corrette ", at);
        const double merged =
            at != std::string::npos && from != std::string::npos ? std::stod(out.substr(from + 9, at - from - 9)) : -1;
        state.counters["merged"] = merged;
        // And what the drawing holds: each overlapping row (every other row) one LINE end to end,
        // every separate line still there.
        const int perStorey = n / kStoreys, rows = (perStorey + kPerRow - 1) / kPerRow;
        long overlappingRows = 0, separate = 0;
        for (int row = 0; row < rows; ++row) {
            const int inRow = std::min(kPerRow, perStorey - row * kPerRow);
            if (row % 2 == 0)
                ++overlappingRows;
            else
                separate += inRow;
        }
        const LineCount after = countLines(d.db.get());
        state.counters["lines_after"] = static_cast<double>(after.lines);
        state.counters["removed"] = static_cast<double>(n - after.lines);
        wrong = wrong || after.lines != kStoreys * (overlappingRows + separate) ||
                after.wholeRows != kStoreys * overlappingRows || merged != n - after.lines;
        gcDocManager->curDocument()->setDatabase(nullptr);
        gchSetWorkingDatabase(nullptr);
        d.session.reset();
        d.db.release();
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("the drawing after the audit is not the merged rows and the separate lines, or the "
                            "merges reported are not the lines it took out");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EdfAudit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
