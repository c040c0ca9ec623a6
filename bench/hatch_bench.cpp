// What a drawing section's hatches cost the host and the hatch service: the last entity asked
// for with n erased entities behind it (each hatch of an object leaves one), a pattern hatch
// made inside a command (support files read once) or outside one (read every time), and a
// hatch search after a burst of edits.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/hatch_service.h"

namespace {

struct Session {
    std::unique_ptr<gch::ScriptedSession> session;
    OdDbDatabase* db = nullptr;
    Session()
    {
        gch::resetHost();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        session = std::make_unique<gch::ScriptedSession>();
        db = gcdbHostApplicationServices()->workingDatabase();
    }
    OdDbObjectId line(double x)
    {
        OdDbBlockTableRecord* ms = nullptr;
        odOpenObject(ms, db->getModelSpaceId(), OdDb::kForWrite);
        OdDbLinePtr l = OdDbLine::createObject();
        l->setStartPoint(OdGePoint3d(x, 0, 0));
        l->setEndPoint(OdGePoint3d(x, 1, 0));
        OdDbObjectId id;
        ms->appendOdDbEntity(id, l);
        l->close();
        ms->close();
        return id;
    }
    void erase(const OdDbObjectId& id)
    {
        OdDbObject* o = nullptr;
        odOpenObject(o, id, OdDb::kForWrite);
        o->erase();
        o->close();
    }
};

// One live line, then n appended and erased; each step appends and erases one more and asks
// for the last entity.
void BM_EntLastBehindErased(benchmark::State& state)
{
    Session s;
    s.line(0);
    for (int i = 0; i < state.range(0); ++i) s.erase(s.line(i));
    ads_name last;
    for (auto _ : state) {
        s.erase(s.line(1));
        benchmark::DoNotOptimize(gcdbEntLast(last));
    }
}
BENCHMARK(BM_EntLastBehindErased)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1000);

PolygonNode* square(double x)
{
    VertexNode* v = nullptr;
    appendVertex(&v, x, 0, 0, 0, nullptr, 0);
    appendVertex(&v, x + 100, 0, 0, 0, nullptr, 0);
    appendVertex(&v, x + 100, 100, 0, 0, nullptr, 0);
    appendVertex(&v, x, 100, 0, 0, nullptr, 0);
    return newPolygonNode(v);
}

// A sloped-element hatch of a 100 x 100 square with ANSI31 at scale 10.
void BM_PatternHatch(benchmark::State& state)
{
    Session s;
    const bool inCommand = state.range(0) != 0;
    if (inCommand) hatchCommandStarted();
    double angle = 0, scale = 10, offset = 0;
    for (auto _ : state) {
        PolygonNode* p = square(0);
        generatePatternHatch(p, "EDFXTETTI$300", angle, scale, offset, "ANSI31", kHatchSlopedElement, 0);
        freePolygonList(p);
    }
    if (inCommand) hatchCommandOver();
}
BENCHMARK(BM_PatternHatch)->ArgName("inCommand")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A hatch found by its outline, one line appended before each search, after a burst of n
// appended lines that the hatch index took once.
void BM_FindHatchAfterBurst(benchmark::State& state)
{
    Session s;
    PolygonNode* p = square(0);
    double angle = 0, scale = 10, offset = 0, p1[3], p2[3], p3[3];
    generatePatternHatch(p, "EDFXTETTI$300", angle, scale, offset, "ANSI31", kHatchSlopedElement, 0);
    std::string pattern, layer;
    ads_name found;
    auto find = [&] { return findHatchByOutline(p->head, scale, angle, pattern, p1, p2, p3, 0.01, found, layer); };
    find();
    for (int i = 0; i < state.range(0); ++i) s.line(i);
    find();
    for (auto _ : state) {
        s.line(0);
        benchmark::DoNotOptimize(find());
    }
    freePolygonList(p);
}
BENCHMARK(BM_FindHatchAfterBurst)->Arg(1000)->Arg(100000)->Iterations(1000);

} // namespace

BENCHMARK_MAIN();
