// Triangulation with bridged holes and polygon intersection, side by side with GEOS, on
// generated simple polygons: an outer star-shaped ring of N vertices, H holes of 12 vertices.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/triangulate.h"

namespace {

struct Pt {
    double x, y;
};
using Ring = std::vector<Pt>;

const double kTwoPi = 2 * std::acos(-1.0);

Ring star(std::mt19937& rng, int n, double cx, double cy, double r, double rot = 0)
{
    std::uniform_real_distribution<double> u(0, 1);
    Ring out;
    for (int i = 0; i < n; ++i) {
        double a = rot + kTwoPi * (i + 0.8 * u(rng)) / n;
        double rr = r * (0.7 + 0.3 * u(rng));
        out.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return out;
}

struct Shape {
    Ring outer;
    std::vector<Ring> holes;
};

Shape makeShape(int n, int holes, unsigned seed)
{
    std::mt19937 rng(seed);
    Shape s;
    const double R = 1000;
    s.outer = star(rng, n, 0, 0, R);
    // Holes on a grid inside the outer ring's smallest radius.
    int side = static_cast<int>(std::ceil(std::sqrt(holes)));
    double box = 1.2 * R / std::sqrt(2.0), cell = side ? box / side : 0;
    for (int k = 0; k < holes; ++k) {
        double cx = -box / 2 + cell * (k % side + 0.5), cy = -box / 2 + cell * (k / side + 0.5);
        Ring h = star(rng, 12, cx, cy, cell / 3);
        std::reverse(h.begin(), h.end()); // holes drawn clockwise
        s.holes.push_back(h);
    }
    return s;
}

VertexNode* toList(const Ring& r)
{
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    for (const Pt& p : r) {
        VertexNode* v = newVertexNode(p.x, p.y, 0, 0, nullptr, 0, 0);
        if (last)
            last->next = v;
        else
            head = v;
        last = v;
    }
    return head;
}

GEOSGeometry* geosRing(GEOSContextHandle_t c, const Ring& r)
{
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(c, static_cast<unsigned>(r.size() + 1), 2);
    for (size_t i = 0; i <= r.size(); ++i)
        GEOSCoordSeq_setXY_r(c, s, static_cast<unsigned>(i), r[i % r.size()].x, r[i % r.size()].y);
    return GEOSGeom_createLinearRing_r(c, s);
}

GEOSGeometry* geosPolygon(GEOSContextHandle_t c, const Shape& s)
{
    std::vector<GEOSGeometry*> h;
    for (const Ring& r : s.holes) h.push_back(geosRing(c, r));
    return GEOSGeom_createPolygon_r(c, geosRing(c, s.outer), h.data(), static_cast<unsigned>(h.size()));
}

void BM_Triangulate(benchmark::State& st)
{
    setGeometricTolerance(1.0);
    Shape s = makeShape(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), 42);
    Matrix4x4 I;
    setIdentityMatrix(&I);
    size_t faces = 0;
    for (auto _ : st) {
        PolygonNode* rings = newPolygonNode(toList(s.outer));
        PolygonNode* last = rings;
        for (const Ring& h : s.holes) last = last->next = newPolygonNode(toList(h));
        int unbridged = 0, lastOrder = 0;
        PolygonNode* refs = bridgeHolesIntoContour(rings, &unbridged);
        VertexNode* contour = numberBridgedContour(refs, rings, &lastOrder);
        freePolygonNodes(refs);
        PolygonNode* f = triangulateVertexListToFaceList(contour, lastOrder, &I);
        faces = static_cast<size_t>(countListNodes(f));
        freePolygonList(f);
        freePolygonList(rings);
    }
    st.counters["faces"] = static_cast<double>(faces);
}

void BM_GeosTriangulate(benchmark::State& st)
{
    GEOSContextHandle_t c = GEOS_init_r();
    Shape s = makeShape(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), 42);
    GEOSGeometry* g = geosPolygon(c, s);
    int faces = 0;
    for (auto _ : st) {
        GEOSGeometry* t = GEOSConstrainedDelaunayTriangulation_r(c, g);
        faces = GEOSGetNumGeometries_r(c, t);
        GEOSGeom_destroy_r(c, t);
    }
    st.counters["faces"] = faces;
    GEOSGeom_destroy_r(c, g);
    GEOS_finish_r(c);
}

void BM_Intersect(benchmark::State& st)
{
    setGeometricTolerance(1.0);
    int n = static_cast<int>(st.range(0));
    std::mt19937 rng(7);
    Ring a = star(rng, n, 0, 0, 1000), b = star(rng, n, 300, 200, 1000, 0.01);
    size_t pieces = 0;
    for (auto _ : st) {
        VertexNode* la = toList(a);
        VertexNode* lb = toList(b);
        PolygonNode* r = intersectPolygons(&la, &lb);
        pieces = static_cast<size_t>(countListNodes(r));
        freePolygonList(r);
    }
    st.counters["pieces"] = static_cast<double>(pieces);
}

void BM_GeosIntersect(benchmark::State& st)
{
    GEOSContextHandle_t c = GEOS_init_r();
    int n = static_cast<int>(st.range(0));
    std::mt19937 rng(7);
    Shape sa, sb;
    sa.outer = star(rng, n, 0, 0, 1000);
    sb.outer = star(rng, n, 300, 200, 1000, 0.01);
    GEOSGeometry* ga = geosPolygon(c, sa);
    GEOSGeometry* gb = geosPolygon(c, sb);
    int pieces = 0;
    for (auto _ : st) {
        GEOSGeometry* r = GEOSIntersection_r(c, ga, gb);
        pieces = GEOSGetNumGeometries_r(c, r);
        GEOSGeom_destroy_r(c, r);
    }
    st.counters["pieces"] = pieces;
    GEOSGeom_destroy_r(c, ga);
    GEOSGeom_destroy_r(c, gb);
    GEOS_finish_r(c);
}

// Cleaning a ring whose sides are long runs of collinear points (all but the corners go).
void BM_CleanCollinearRuns(benchmark::State& st)
{
    setGeometricTolerance(1.0);
    int n = static_cast<int>(st.range(0)), side = n / 4;
    Ring r;
    for (int i = 0; i < side; ++i) r.push_back({double(i), 0});
    for (int i = 0; i < side; ++i) r.push_back({double(side), double(i)});
    for (int i = 0; i < side; ++i) r.push_back({double(side - i), double(side)});
    for (int i = 0; i < side; ++i) r.push_back({0, double(side - i)});
    for (auto _ : st) {
        VertexNode* l = removeVerticesOnSegments(toList(r));
        l = removeCollinearVertices(l, 0);
        benchmark::DoNotOptimize(l);
        freeVertexList(l);
    }
    st.SetComplexityN(n);
}
BENCHMARK(BM_CleanCollinearRuns)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMicrosecond);

void triangulationArgs(benchmark::internal::Benchmark* b)
{
    for (int n : {100, 1000, 10000})
        for (int h : {0, 10, 100}) b->Args({n, h});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Triangulate)->Apply(triangulationArgs);
BENCHMARK(BM_GeosTriangulate)->Apply(triangulationArgs);
BENCHMARK(BM_Intersect)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeosIntersect)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
