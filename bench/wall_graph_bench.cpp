// The wall-face graph of one generated storey and the contour of every room: rows of rooms
// between two long walls, partitions meeting them in T with a door in each partition, and a
// free pillar in every other room. Sizes are given in wall-face LINEs (about 10^2 to 10^5).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "walls/facade/facciate.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_face_readers.h"

namespace {

// Wall faces alone go on this layer; doors and pillars are inserted on layers of their own.
constexpr const char* kLayer = "EDFX2DMURI$0";

// The result buffer list is still owned here after gcdbEntMake, so it is released after the entity
// is made. The order of the two points sets the direction of the LINE, which makeStorey relies on.
void line(double x0, double y0, double x1, double y1)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, kLayer, 10, a, 11, b, RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
}

// Links a whole chain after tail, then moves the caller's tail to the chain's last node. tail must
// be the end of the list on entry: whatever hung from it would be cut off and leaked.
void append(resbuf*& tail, resbuf* r)
{
    tail->rbnext = r;
    while (tail->rbnext) tail = tail->rbnext;
}

// A door across a partition whose faces lie at x - 5 and x + 5, jambs at y0 and y1.
void door(double x, double y0, double y1)
{
    const double ins[3] = {x - 5, y0, 0};
    const double A[3] = {x - 5, y0, 0}, B[3] = {x - 5, y1, 0}, C[3] = {x + 5, y0, 0}, D[3] = {x + 5, y1, 0};
    // Each braced pair crosses the partition at one jamb: C and A at y0, D and B at y1, with the x
    // + 5 face first in both.
    resbuf* head = odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DPORTE$0", 2, "EDFXPORTA", 10, ins, -3, 1001,
                                 kAperturaApp, 1070, 11, 1070, 1, 1040, 80.0, 1040, 90.0, 1040, 210.0, 1070, 0,
                                 1040, 10.0, 1011, ins, 1011, ins, 1002, "{", 1011, C, 1011, A, 1002, "}", 1002, "{",
                                 1011, D, 1011, B, 1002, "}", RTNONE);
    resbuf* tail = head;
    while (tail->rbnext) tail = tail->rbnext;
    for (int k = 0; k < 2; ++k) {
        const double fx = k == 0 ? x + 5 : x - 5; // second outline first, then the first
        // The four corners go round an upright rectangle in the plane of one face: along the floor
        // from y0 to y1, then back at height 210.
        const double p[4][3] = {{fx, y0, 0}, {fx, y1, 0}, {fx, y1, 210}, {fx, y0, 210}};
        append(tail, odutBuildList(1002, "{", RTNONE));
        for (const auto& q : p) append(tail, odutBuildList(1070, 1, 1011, q, RTNONE));
        append(tail, odutBuildList(1002, "}", RTNONE));
    }
    // Two empty groups close the list; the braces must stay balanced for the extended data to be
    // well formed.
    for (int k = 0; k < 2; ++k) append(tail, odutBuildList(1002, "{", 1002, "}", RTNONE));
    gcdbEntMake(head);
    odutRelRb(head);
}

void pillar(double x0, double y0, double x1, double y1)
{
    const double p[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    resbuf* l = odutBuildList(RTDXF0, "INSERT", 8, "EDFX2DPILASTRI$0", 2, "EDFXPILASTRO", 10, p[0], -3, 1001,
                              kPilastroApp, 1011, p[0], 1011, p[1], 1011, p[2], 1011, p[3], RTNONE);
    gcdbEntMake(l);
    odutRelRb(l);
}

// The three calls must keep this order: BLOCK opens the definition, the LINE made next falls
// inside it, and ENDBLK closes it. Run before any INSERT that names the block.
void block(const char* name)
{
    const double o[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    resbuf* r = odutBuildList(RTDXF0, "BLOCK", 2, name, 70, 0, 10, o, RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
    r = odutBuildList(RTDXF0, "LINE", 10, o, 11, b, RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
    r = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
    gcdbEntMake(r);
    odutRelRb(r);
}

struct Storey {
    std::vector<std::array<double, 3>> roomPoints;
    // Counts only the wall-face LINEs, not the LINE inside each block definition or the pillar
    // outlines.
    int faces = 0;
};

// rows x cols rooms of 400 x 300 between long walls 10 thick.
Storey makeStorey(int rows, int cols)
{
    Storey s;
    // Application names must be registered before entities carrying their extended data are made.
    gcdbRegApp(kAperturaApp);
    gcdbRegApp(kPilastroApp);
    block("EDFXPORTA");
    block("EDFXPILASTRO");
    const double w = 400, h = 300, W = cols * w;
    for (int r = 0; r < rows; ++r) {
        // Rows repeat every 340: row 0 has its outer face at y = 310 and row 1 starts at 330, so a
        // gap of 20 keeps the rows as separate buildings.
        const double y0 = r * (h + 40), y1 = y0 + h;
        // The inner faces run anticlockwise round the row, and the partition faces below follow
        // the same sense for the room each one bounds.
        line(0, y0, W, y0); // inner faces of the two long walls: partitions meet them in T
        line(W, y1, 0, y1);
        line(-10, y0 - 10, W + 10, y0 - 10); // their other faces
        line(W + 10, y1 + 10, -10, y1 + 10);
        line(0, y1, 0, y0); // end walls
        line(W, y0, W, y1);
        line(-10, y1 + 10, -10, y0 - 10);
        line(W + 10, y0 - 10, W + 10, y1 + 10);
        s.faces += 8;
        for (int c = 0; c < cols; ++c) {
            const double x = c * w;
            // The first room is closed by the end wall, so cols rooms have cols - 1 partitions.
            if (c > 0) {
                // A partition with a door: each face in two pieces.
                line(x - 5, y0, x - 5, y0 + 50);
                line(x - 5, y0 + 140, x - 5, y1);
                line(x + 5, y1, x + 5, y0 + 140);
                line(x + 5, y0 + 50, x + 5, y0);
                // The jambs coincide with the ends of the four face pieces, so the door exactly
                // fills the gap from y0 + 50 to y0 + 140.
                door(x, y0 + 50, y0 + 140);
                s.faces += 4;
            }
            // A 30 x 30 pillar, centred across the room and 50 clear of the upper wall, so it
            // touches no face.
            if (c % 2 == 1) pillar(x + 185, y1 - 80, x + 215, y1 - 50);
            // Only 20 from the lower wall face, against 195 or more to the sides and 200 to a
            // pillar, so the nearest face belongs to the room's own outline.
            s.roomPoints.push_back({x + w / 2, y0 + 20, 0});
        }
    }
    return s;
}

struct Fixture {
    std::unique_ptr<gch::ScriptedSession> session;
    Storey storey;
    int rows = 0, cols = 0;
    // Rebuilds only when the size changes, so repeated runs of one size share a drawing. The old
    // session goes before the host is reset, and the size is recorded last, once the storey is
    // complete.
    void ensure(int r, int c)
    {
        if (rows == r && cols == c) return;
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        storey = makeStorey(r, c);
        rows = r;
        cols = c;
    }
};

// Settings classes are registered once per process, before a caller can reach ensure.
Fixture& fixture()
{
    static Fixture f;
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    return f;
}

void BM_GraphAndAllRoomContours(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Fixture& fx = fixture();
    fx.ensure(side, side);
    int closed = 0, vertices = 0;
    for (auto _ : state) {
        CFACCIATE g;
        g.buildFromWallLines(false, false);
        g.insertPilastroOutlines();
        g.splitFacadesAtJunctions();
        g.addFunctionalLines();
        // Reset on each pass, so the check and counters after the loop describe one pass rather
        // than a sum.
        closed = 0;
        vertices = 0;
        for (const auto& p : fx.storey.roomPoints) {
            double dir = 0, corr = 0;
            Facciata* f = g.findNearestFacadeFromPoint(p, dir);
            bool ok = false;
            VertexNode* c = g.traceContourFromFace(dir, f, corr, 1, &ok);
            closed += ok;
            vertices += countListNodes(c);
            freeVertexList(c);
            // The visited list is emptied between rooms so that one room's trace does not carry
            // over into the next.
            g.visited = freeVisitedFacadeList(g.visited);
        }
        benchmark::DoNotOptimize(closed);
    }
    if (closed != static_cast<int>(fx.storey.roomPoints.size())) state.SkipWithError("a room contour did not close");
    state.counters["faces"] = fx.storey.faces;
    state.counters["rooms"] = static_cast<double>(fx.storey.roomPoints.size());
    state.counters["vertices"] = vertices;
}

// What the face readers cost alone: the host's selections and entity lists of every face.
void BM_ReadFaces(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FacciataSegment* lines = readLineFaces(0.0, WallFaceReader::kGraph);
        FacciataArc* arcs = readArcFaces(0.0);
        benchmark::DoNotOptimize(lines);
        // Both lists belong to the caller; freeing them here is part of the time measured.
        freeFacciataSegments(lines);
        freeFacciataArcs(arcs);
    }
}

// The steps alone: the reading and chaining, then the rest of the building.
void BM_BuildFromWallLines(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CFACCIATE g;
        g.buildFromWallLines(false, false);
        benchmark::DoNotOptimize(g.facades);
    }
}

void BM_PillarsJunctionsFunctional(benchmark::State& state)
{
    Fixture& fx = fixture();
    fx.ensure(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed while the clock is stopped; a local object
        // would be destroyed at the end of the pass, with timing on again.
        auto g = std::make_unique<CFACCIATE>();
        g->buildFromWallLines(false, false);
        state.ResumeTiming();
        g->insertPilastroOutlines();
        g->splitFacadesAtJunctions();
        g->addFunctionalLines();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

// The argument serves as both rows and columns: 16 gives 16 * (8 + 4 * 15) = 1088 wall faces.
BENCHMARK(BM_ReadFaces)->Arg(5)->Arg(16)->Arg(50)->Arg(158)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromWallLines)->Arg(5)->Arg(16)->Arg(50)->Arg(158)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PillarsJunctionsFunctional)->Arg(5)->Arg(16)->Arg(50)->Arg(158)->Unit(benchmark::kMillisecond);

// Square storeys of about 10^2, 10^3, 10^4 and 10^5 wall faces.
BENCHMARK(BM_GraphAndAllRoomContours)->Arg(5)->Arg(16)->Arg(50)->Arg(158)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
