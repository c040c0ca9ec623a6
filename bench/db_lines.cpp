// Appending and reading back many LINEs: the database's hot path when a drawing loads.
#include <benchmark/benchmark.h>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

// Times two operations on a database held in memory. The append run builds a whole database of n
// LINEs in each iteration, so creating and destroying it is timed too. The lookup run fills one
// database of 100000 LINEs before the clock starts and then only turns handles back into object
// ids.
static void BM_AppendLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        OdDbDatabasePtr db = OdDbDatabase::createObject();
        OdDbBlockTableRecord* ms = nullptr;
        odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
        for (int i = 0; i < n; ++i) {
            OdDbLinePtr l = OdDbLine::createObject();
            l->setStartPoint(OdGePoint3d(i, 0, 0));
            l->setEndPoint(OdGePoint3d(i, 1, 0));
            OdDbObjectId id;
            ms->appendOdDbEntity(id, l);
            l->close();
        }
        ms->close();
        benchmark::DoNotOptimize(db.get());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_HandleLookup(benchmark::State& state)
{
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbBlockTableRecord* ms = nullptr;
    odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
    std::vector<uint64_t> handles;
    for (int i = 0; i < 100000; ++i) {
        OdDbLinePtr l = OdDbLine::createObject();
        OdDbObjectId id;
        ms->appendOdDbEntity(id, l);
        l->close();
        handles.push_back(id.handle().value());
    }
    ms->close();
    size_t k = 0;
    for (auto _ : state) {
        // The modulo wraps k after 100000 lookups, so the handles are asked for in the order they
        // were appended and then again from the first. The OdDbHandle is built from its number
        // inside the timed part.
        benchmark::DoNotOptimize(db->getOdDbObjectId(OdDbHandle(handles[k++ % handles.size()])));
    }
}
BENCHMARK(BM_HandleLookup);

BENCHMARK_MAIN();
