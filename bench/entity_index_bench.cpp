// One block changed, then one crossing selection, in drawings of many inserts of other blocks:
// the entity index re-places only what shows the changed block, so the cost stays flat in n.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"

namespace {

// The new block holds a single line from (0, 0) to (40, 10). Its id goes out through `line`, so
// that a caller can later change the block's content without searching for it. Line and record are
// closed here because callers open them again by id for writing.
OdDbObjectId newBlock(OdDbDatabase* db, const std::string& name, OdDbObjectId& line)
{
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
    OdSmartPtr<OdDbBlockTableRecord> rec = OdDbBlockTableRecord::createObject();
    rec->setName(name);
    OdDbObjectId id;
    bt->add(rec.get(), &id);
    OdDbLinePtr l = OdDbLine::createObject();
    l->setStartPoint(OdGePoint3d(0, 0, 0));
    l->setEndPoint(OdGePoint3d(40, 10, 0));
    rec->appendOdDbEntity(line, l);
    l->close();
    rec->close();
    return id;
}

// `space` must already be open for write; the new insert's id is dropped, as nothing looks it up
// later.
void insert(OdDbBlockTableRecord* space, const OdDbObjectId& block, double x, double y)
{
    OdSmartPtr<OdDbBlockReference> r = OdDbBlockReference::createObject();
    r->setBlockTableRecord(block);
    r->setPosition(OdGePoint3d(x, y, 0));
    OdDbObjectId id;
    space->appendOdDbEntity(id, r);
    r->close();
}

// n inserts of a hundred blocks in a square grid; the changed block "X" is shown by one insert
// at the origin, directly (nest 0) or through a block inserted in a block (nest 1).
static void BM_BlockChangedThenCrossing(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool nested = state.range(1) != 0;
    gch::resetHost();
    auto session = std::make_unique<gch::ScriptedSession>();
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    gcDocManager->curDocument()->setDatabase(db.get());
    gchSetWorkingDatabase(db.get());
    std::vector<OdDbObjectId> others;
    OdDbObjectId unused, changing;
    for (int b = 0; b < 100; ++b) others.push_back(newBlock(db.get(), "B" + std::to_string(b), unused));
    OdDbObjectId x = newBlock(db.get(), "X", changing);
    // The holder takes the place of `x`, so model space receives an insert of the holder and shows
    // "X" only through it.
    if (nested) {
        OdDbObjectId holder = newBlock(db.get(), "PORTA_X", unused);
        OdDbObjectPointer<OdDbBlockTableRecord> h(holder, OdDb::kForWrite);
        insert(h.object(), x, 0, 0);
        x = holder;
    }
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForWrite);
        // Smallest side whose square holds n: 1000 inserts give 32 columns, and i = 33 lands in
        // column 1, row 1, at (1100, 1100). The grid starts at 1000, well outside the crossing
        // window that ends at 100.
        int side = 1;
        while (side * side < n) ++side;
        for (int i = 0; i < n; ++i)
            insert(ms.object(), others[static_cast<size_t>(i) % others.size()], 1000.0 + (i % side) * 100.0,
                   1000.0 + (i / side) * 100.0);
        insert(ms.object(), x, 0, 0);
    }
    double a[3] = {-5, -5, 0}, b[3] = {100, 100, 0};
    ads_name ss;
    // One selection before the loop keeps first-use work out of the timing.
    if (gcedSSGet("_C", a, b, nullptr, ss) == RTNORM) gcedSSFree(ss);
    int64_t found = 0;
    double end = 40;
    for (auto _ : state) {
        {
            // The inner scope closes the line before the selection runs.
            OdDbObjectPointer<OdDbLine> l(changing, OdDb::kForWrite);
            // The end goes 40, 60, 40, so each pass makes a real change while the line stays
            // inside the window.
            end = end == 40 ? 60 : 40;
            l->setEndPoint(OdGePoint3d(end, 10, 0));
        }
        if (gcedSSGet("_C", a, b, nullptr, ss) == RTNORM) {
            int32_t len = 0;
            gcedSSLength(ss, &len);
            found += len;
            gcedSSFree(ss);
        }
    }
    // Each pass should select just the insert at the origin, adding one; a failed selection adds
    // nothing and shows up here.
    if (found != static_cast<int64_t>(state.iterations())) state.SkipWithError("the crossing took more or less than X");
    // Document and host were given a raw pointer, so both are cleared before `db` goes out of
    // scope.
    gcDocManager->curDocument()->setDatabase(nullptr);
    gchSetWorkingDatabase(nullptr);
}
BENCHMARK(BM_BlockChangedThenCrossing)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"n", "nest"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
