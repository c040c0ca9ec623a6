// Triangulation with bridged holes and polygon intersection on generated simple polygons (an
// outer star-shaped ring of N vertices, H holes of 12 vertices), side by side with peers on the
// same shapes: GEOS (constrained Delaunay, intersection), CGAL's constrained Delaunay
// triangulation (faces inside the domain) and the npm earcut run by node (tests/tools/earcut,
// installed by ./dev setup). Before the benchmarks a table checks that every side gives the
// same triangle count and the same area, and that the intersection's pieces of ours and GEOS
// match one to one up to the tolerance (compareIntersection).
//
// What is timed: ours from the input rings (VertexNode lists, built untimed) to the face list;
// GEOS and CGAL from their input geometry; earcut from its flat coordinate array, timed inside
// node (the mean of a loop of calls after a warm-up) and reported as manual time.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef EDFX_HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif

#include "common/geom.h"
#include "common/polygon.h"
#include "common/triangulate.h"

namespace {

struct Pt {
    double x, y;
};
using Ring = std::vector<Pt>;

const double kTwoPi = 2 * std::acos(-1.0);

// Radii vary by `depth` of r: spikes as long as 0.3 r between vertices 2 pi r / n apart.
Ring star(std::mt19937& rng, int n, double cx, double cy, double r, double rot = 0, double depth = 0.3)
{
    std::uniform_real_distribution<double> u(0, 1);
    Ring out;
    for (int i = 0; i < n; ++i) {
        double a = rot + kTwoPi * (i + 0.8 * u(rng)) / n;
        double rr = r * (1.0 - depth + depth * u(rng));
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

const unsigned kTriangulationSeed = 42;
const unsigned kIntersectionSeed = 7;

Shape triangulationShape(const benchmark::State& st)
{
    return makeShape(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), kTriangulationSeed);
}

// Two stars crossing. Family 0 keeps the spikes 0.3 r deep at every size, so the crossings and
// the pieces grow with the square of N; family 1 makes them shallower as N grows beyond 1000
// (depth 300 / N), so that the pieces stay few and sizes up to 10^5 stay measurable.
void intersectionRings(int n, int family, Ring& a, Ring& b)
{
    std::mt19937 rng(kIntersectionSeed);
    double depth = family == 0 ? 0.3 : 0.3 * std::min(1.0, 1000.0 / n);
    a = star(rng, n, 0, 0, 1000, 0, depth);
    b = star(rng, n, 300, 200, 1000, 0.01, depth);
}

// One side's answer, for the check table.
struct Answer {
    long count = -1; // triangles or pieces; -1: side not available
    double area = 0;
    long inverted = 0; // ours: faces turned clockwise (overlapping their neighbours)
};

double triangleArea(const double* a, const double* b, const double* c)
{
    return std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
}

// ---------------------------------------------------------------- ours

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

PolygonNode* toRings(const Shape& s)
{
    PolygonNode* rings = newPolygonNode(toList(s.outer));
    PolygonNode* last = rings;
    for (const Ring& h : s.holes) last = last->next = newPolygonNode(toList(h));
    return rings;
}

PolygonNode* triangulateRings(PolygonNode* rings, const Matrix4x4& I)
{
    int unbridged = 0, lastOrder = 0;
    PolygonNode* refs = bridgeHolesIntoContour(rings, &unbridged);
    VertexNode* contour = numberBridgedContour(refs, rings, &lastOrder);
    freePolygonNodes(refs);
    return triangulateVertexListToFaceList(contour, lastOrder, &I);
}

Answer oursTriangulation(const Shape& s)
{
    Matrix4x4 I;
    setIdentityMatrix(&I);
    PolygonNode* rings = toRings(s);
    PolygonNode* f = triangulateRings(rings, I);
    Answer a;
    a.count = 0;
    for (const PolygonNode* p = f; p; p = p->next, ++a.count) {
        const double *u = p->head->pt.data(), *v = p->head->next->pt.data(), *w = p->head->next->next->pt.data();
        a.area += triangleArea(u, v, w);
        if ((v[0] - u[0]) * (w[1] - u[1]) - (w[0] - u[0]) * (v[1] - u[1]) < 0) ++a.inverted;
    }
    freePolygonList(f);
    freePolygonList(rings);
    return a;
}

void BM_Triangulate(benchmark::State& st)
{
    setGeometricTolerance(1.0);
    Shape s = triangulationShape(st);
    Matrix4x4 I;
    setIdentityMatrix(&I);
    size_t faces = 0;
    for (auto _ : st) {
        st.PauseTiming();
        PolygonNode* rings = toRings(s);
        st.ResumeTiming();
        PolygonNode* f = triangulateRings(rings, I);
        st.PauseTiming();
        faces = static_cast<size_t>(countListNodes(f));
        freePolygonList(f);
        freePolygonList(rings);
        st.ResumeTiming();
    }
    st.counters["faces"] = static_cast<double>(faces);
}

// One piece of an intersection, for matching the two sides' pieces.
struct PieceOutline {
    double minx = 0, miny = 0, maxx = 0, maxy = 0, area = 0, perimeter = 0;
    const GEOSGeometry* geos = nullptr; // GEOS's piece
};

std::vector<PieceOutline> oursPieces(int n, int family)
{
    Ring ra, rb;
    intersectionRings(n, family, ra, rb);
    VertexNode* la = toList(ra);
    VertexNode* lb = toList(rb);
    PolygonNode* r = intersectPolygons(&la, &lb);
    std::vector<PieceOutline> out;
    for (const PolygonNode* p = r; p; p = p->next) {
        PieceOutline o;
        o.minx = o.maxx = p->head->x;
        o.miny = o.maxy = p->head->y;
        for (const VertexNode* v = p->head; v; v = v->next) {
            o.minx = std::min(o.minx, v->x);
            o.maxx = std::max(o.maxx, v->x);
            o.miny = std::min(o.miny, v->y);
            o.maxy = std::max(o.maxy, v->y);
        }
        o.area = std::fabs(signedPolygonArea(p->head));
        out.push_back(o);
    }
    freePolygonList(r);
    return out;
}

void BM_Intersect(benchmark::State& st)
{
    setGeometricTolerance(1.0);
    Ring a, b;
    intersectionRings(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), a, b);
    size_t pieces = 0;
    for (auto _ : st) {
        st.PauseTiming();
        VertexNode* la = toList(a);
        VertexNode* lb = toList(b);
        st.ResumeTiming();
        PolygonNode* r = intersectPolygons(&la, &lb);
        st.PauseTiming();
        pieces = static_cast<size_t>(countListNodes(r));
        freePolygonList(r);
        st.ResumeTiming();
    }
    st.counters["pieces"] = static_cast<double>(pieces);
}

// ---------------------------------------------------------------- GEOS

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

Answer geosAnswer(GEOSContextHandle_t c, const GEOSGeometry* g)
{
    Answer a;
    a.count = GEOSGetNumGeometries_r(c, g);
    GEOSArea_r(c, g, &a.area);
    return a;
}

Answer geosTriangulation(const Shape& s)
{
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSGeometry* g = geosPolygon(c, s);
    GEOSGeometry* t = GEOSConstrainedDelaunayTriangulation_r(c, g);
    Answer a = geosAnswer(c, t);
    GEOSGeom_destroy_r(c, t);
    GEOSGeom_destroy_r(c, g);
    GEOS_finish_r(c);
    return a;
}

void BM_GeosTriangulate(benchmark::State& st)
{
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSGeometry* g = geosPolygon(c, triangulationShape(st));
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

// The two stars of an intersection case as GEOS polygons, with their context.
struct GeosStars {
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSGeometry* a = nullptr;
    GEOSGeometry* b = nullptr;
    GeosStars(int n, int family)
    {
        Shape sa, sb;
        intersectionRings(n, family, sa.outer, sb.outer);
        a = geosPolygon(c, sa);
        b = geosPolygon(c, sb);
    }
    ~GeosStars()
    {
        GEOSGeom_destroy_r(c, a);
        GEOSGeom_destroy_r(c, b);
        GEOS_finish_r(c);
    }
};

// Both sides piece by piece. Ours takes points within the tolerance for one point and an edge
// whose middle lies within the tolerance of the other ring for boundary, so: a piece of ours
// matches a GEOS piece whose box is the same within the tolerance and whose area differs by
// at most the tolerance times its perimeter; every piece of ours matches one; the GEOS pieces
// left over must be narrower than twice the tolerance (their largest inscribed circle's radius
// at most the tolerance).
struct PieceComparison {
    Answer ours, geos;
    long matched = 0, oursOnly = 0, geosOnly = 0, geosOnlyWide = 0;
    double geosOnlyArea = 0, widestLeftOut = 0, largestAreaDifference = 0;
    bool agrees() const { return oursOnly == 0 && geosOnlyWide == 0 && matched == ours.count; }
};

PieceComparison compareIntersection(int n, int family, double tol)
{
    PieceComparison cmp;
    std::vector<PieceOutline> mine = oursPieces(n, family);
    GeosStars g(n, family);
    GEOSGeometry* r = GEOSIntersection_r(g.c, g.a, g.b);
    cmp.geos = geosAnswer(g.c, r);
    std::vector<PieceOutline> theirs;
    for (int i = 0; i < cmp.geos.count; ++i) {
        PieceOutline o;
        o.geos = GEOSGetGeometryN_r(g.c, r, i);
        GEOSGeom_getXMin_r(g.c, o.geos, &o.minx);
        GEOSGeom_getXMax_r(g.c, o.geos, &o.maxx);
        GEOSGeom_getYMin_r(g.c, o.geos, &o.miny);
        GEOSGeom_getYMax_r(g.c, o.geos, &o.maxy);
        GEOSArea_r(g.c, o.geos, &o.area);
        GEOSLength_r(g.c, o.geos, &o.perimeter);
        theirs.push_back(o);
    }
    std::sort(theirs.begin(), theirs.end(),
              [](const PieceOutline& x, const PieceOutline& y) { return x.minx < y.minx; });
    std::vector<char> used(theirs.size(), 0);
    cmp.ours.count = static_cast<long>(mine.size());
    for (const PieceOutline& o : mine) {
        cmp.ours.area += o.area;
        auto it = std::lower_bound(theirs.begin(), theirs.end(), o.minx - tol,
                                   [](const PieceOutline& x, double v) { return x.minx < v; });
        bool found = false;
        for (; !found && it != theirs.end() && it->minx <= o.minx + tol; ++it) {
            size_t k = static_cast<size_t>(it - theirs.begin());
            double d = std::fabs(o.area - it->area);
            found = !used[k] && std::fabs(o.maxx - it->maxx) <= tol && std::fabs(o.miny - it->miny) <= tol &&
                    std::fabs(o.maxy - it->maxy) <= tol && d <= tol * it->perimeter;
            if (found) {
                used[k] = 1;
                ++cmp.matched;
                cmp.largestAreaDifference = std::max(cmp.largestAreaDifference, d);
            }
        }
        if (!found) ++cmp.oursOnly;
    }
    for (size_t k = 0; k < theirs.size(); ++k) {
        if (used[k]) continue;
        ++cmp.geosOnly;
        cmp.geosOnlyArea += theirs[k].area;
        GEOSGeometry* radius = GEOSMaximumInscribedCircle_r(g.c, theirs[k].geos, tol / 100);
        double length = 0;
        GEOSLength_r(g.c, radius, &length);
        GEOSGeom_destroy_r(g.c, radius);
        cmp.widestLeftOut = std::max(cmp.widestLeftOut, length);
        if (length > tol) ++cmp.geosOnlyWide;
    }
    GEOSGeom_destroy_r(g.c, r);
    return cmp;
}

void BM_GeosIntersect(benchmark::State& st)
{
    GeosStars g(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
    int pieces = 0;
    for (auto _ : st) {
        GEOSGeometry* r = GEOSIntersection_r(g.c, g.a, g.b);
        pieces = GEOSGetNumGeometries_r(g.c, r);
        GEOSGeom_destroy_r(g.c, r);
    }
    st.counters["pieces"] = pieces;
}

// ---------------------------------------------------------------- CGAL

#ifdef EDFX_HAVE_CGAL
namespace cgal {
struct FaceInfo {
    int nesting = -1; // rings crossed from the infinite face; odd inside the polygon
};
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

struct Input {
    std::vector<K::Point_2> points;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
};

Input input(const Shape& s)
{
    Input in;
    auto add = [&](const Ring& r) {
        std::size_t first = in.points.size();
        for (size_t i = 0; i < r.size(); ++i) {
            in.points.emplace_back(r[i].x, r[i].y);
            in.edges.emplace_back(first + i, first + (i + 1) % r.size());
        }
    };
    add(s.outer);
    for (const Ring& h : s.holes) add(h);
    return in;
}

// Faces are numbered by the constrained edges crossed from outside, breadth first.
void markNesting(CDT& cdt)
{
    std::vector<CDT::Edge> border;
    auto flood = [&](CDT::Face_handle start, int level) {
        std::vector<CDT::Face_handle> stack{start};
        while (!stack.empty()) {
            CDT::Face_handle f = stack.back();
            stack.pop_back();
            if (f->info().nesting != -1) continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1) continue;
                if (cdt.is_constrained(CDT::Edge(f, i)))
                    border.emplace_back(f, i);
                else
                    stack.push_back(n);
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    for (size_t k = 0; k < border.size(); ++k) {
        CDT::Face_handle n = border[k].first->neighbor(border[k].second);
        if (n->info().nesting == -1) flood(n, border[k].first->info().nesting + 1);
    }
}

Answer triangulate(const Input& in)
{
    CDT cdt;
    cdt.insert_constraints(in.points.begin(), in.points.end(), in.edges.begin(), in.edges.end());
    markNesting(cdt);
    Answer a;
    a.count = 0;
    for (CDT::Face_handle f : cdt.finite_face_handles()) {
        if (f->info().nesting % 2 != 1) continue;
        ++a.count;
        const K::Point_2 &p = f->vertex(0)->point(), &q = f->vertex(1)->point(), &r = f->vertex(2)->point();
        double pa[2] = {p.x(), p.y()}, qa[2] = {q.x(), q.y()}, ra[2] = {r.x(), r.y()};
        a.area += triangleArea(pa, qa, ra);
    }
    return a;
}
} // namespace cgal

Answer cgalTriangulation(const Shape& s) { return cgal::triangulate(cgal::input(s)); }

void BM_CgalTriangulate(benchmark::State& st)
{
    cgal::Input in = cgal::input(triangulationShape(st));
    long faces = 0;
    for (auto _ : st) faces = cgal::triangulate(in).count;
    st.counters["faces"] = static_cast<double>(faces);
}
#else
Answer cgalTriangulation(const Shape&) { return {}; }
#endif

// ---------------------------------------------------------------- earcut (node)

std::string shapeName(int n, int h) { return std::to_string(n) + "/" + std::to_string(h); }

struct EarcutRun {
    std::string name;
    double seconds = 0;
    Answer answer;
};

// The shapes go to a file in the format earcut_bench.mjs reads; node's answer comes back as
// one JSON line, parsed here field by field (no JSON library in the build).
std::vector<EarcutRun> runEarcut(const std::vector<std::pair<int, int>>& cases, double minSeconds)
{
    std::vector<EarcutRun> out;
    std::string script = std::string(EDFX_TEST_TOOLS) + "/earcut/earcut_bench.mjs";
    if (!std::filesystem::exists(std::string(EDFX_TEST_TOOLS) + "/earcut/node_modules/earcut")) return out;
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("edfx_earcut_shapes_" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream f(file);
        f.precision(17);
        f << "[";
        for (size_t k = 0; k < cases.size(); ++k) {
            Shape s = makeShape(cases[k].first, cases[k].second, kTriangulationSeed);
            f << (k ? "," : "") << "{\"name\":\"" << shapeName(cases[k].first, cases[k].second) << "\",\"rings\":[";
            auto ring = [&](const Ring& r, bool first) {
                f << (first ? "" : ",") << "[";
                for (size_t i = 0; i < r.size(); ++i) f << (i ? "," : "") << r[i].x << "," << r[i].y;
                f << "]";
            };
            ring(s.outer, true);
            for (const Ring& h : s.holes) ring(h, false);
            f << "]}";
        }
        f << "]\n";
    }
    std::string cmd = "node '" + script + "' '" + file.string() + "' " + std::to_string(minSeconds);
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string text;
    if (p) {
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
        ::pclose(p);
    }
    std::filesystem::remove(file);
    auto number = [&](size_t from, const char* key) {
        size_t at = text.find(key, from);
        return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + std::strlen(key), nullptr);
    };
    for (size_t at = text.find("{\"name\":\""); at != std::string::npos; at = text.find("{\"name\":\"", at + 1)) {
        EarcutRun r;
        size_t q = at + 9;
        r.name = text.substr(q, text.find('"', q) - q);
        r.seconds = number(at, "\"seconds\":");
        r.answer.count = static_cast<long>(number(at, "\"triangles\":"));
        r.answer.area = number(at, "\"area\":");
        out.push_back(r);
    }
    return out;
}

void BM_Earcut(benchmark::State& st)
{
    int n = static_cast<int>(st.range(0)), h = static_cast<int>(st.range(1));
    std::vector<EarcutRun> runs = runEarcut({{n, h}}, 1.0);
    if (runs.empty()) {
        st.SkipWithError("earcut not installed (./dev setup) or node failed");
        return;
    }
    for (auto _ : st) st.SetIterationTime(runs[0].seconds);
    st.counters["faces"] = static_cast<double>(runs[0].answer.count);
}

// ---------------------------------------------------------------- the cases and the check

const int kSizes[] = {100, 1000, 10000, 100000};
const int kHoles[] = {0, 10, 100};

std::vector<std::pair<int, int>> triangulationCases()
{
    std::vector<std::pair<int, int>> out;
    for (int n : kSizes)
        for (int h : kHoles) out.emplace_back(n, h);
    return out;
}

// 10^6 vertices for ours and CGAL only: GEOS's triangulation grows about as the square (5 s at
// 10^5) and earcut's ear search took more than ten minutes on this star at 10^6.
const std::pair<int, int> kLargeTriangulationCases[] = {{1000000, 0}, {1000000, 100}};

void triangulationArgs(benchmark::internal::Benchmark* b)
{
    for (auto [n, h] : triangulationCases()) b->Args({n, h});
    b->Unit(benchmark::kMicrosecond);
}

void largeTriangulationArgs(benchmark::internal::Benchmark* b)
{
    triangulationArgs(b);
    for (auto [n, h] : kLargeTriangulationCases) b->Args({n, h});
}

const std::pair<int, int> kIntersectionCases[] = {{100, 0}, {1000, 0}, {10000, 0}, {16000, 0}, {10000, 1}, {100000, 1}};

void intersectionArgs(benchmark::internal::Benchmark* b)
{
    for (auto [n, family] : kIntersectionCases) b->Args({n, family});
    b->Unit(benchmark::kMicrosecond);
}

bool agree(const Answer& a, const Answer& b)
{
    return a.count == b.count && std::fabs(a.area - b.area) <= 1e-9 * std::max(std::fabs(a.area), 1.0);
}

// The shape's own area, the outer ring's shoelace less the holes', summed with compensation.
double exactArea(const Shape& s)
{
    auto ring = [](const Ring& r) {
        long double sum = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const Pt &a = r[i], &b = r[(i + 1) % r.size()];
            sum += static_cast<long double>(a.x) * b.y - static_cast<long double>(b.x) * a.y;
        }
        return std::fabs(sum / 2);
    };
    long double area = ring(s.outer);
    for (const Ring& h : s.holes) area -= ring(h);
    return static_cast<double>(area);
}

// The right answer of a triangulation: n + 2 h - 2 triangles (every ring's vertices joined by
// h bridges), the shape's own area.
Answer exactAnswer(const Shape& s)
{
    Answer a;
    a.count = static_cast<long>(s.outer.size()) - 2;
    for (const Ring& h : s.holes) a.count += static_cast<long>(h.size()) + 2;
    a.area = exactArea(s);
    return a;
}

std::string cell(const Answer& a, const Answer& exact)
{
    if (a.count < 0) return "n/a";
    std::ostringstream s;
    s.precision(12);
    s << a.count << " " << a.area << (agree(a, exact) ? "" : " DIFFERS");
    return s.str();
}

// Seeds of the check besides the timed shape's: ours is checked on every one.
const unsigned kCheckSeeds[] = {kTriangulationSeed, 13, 1, 7, 2026};

// Every timed shape: each side's count and area against the shape's own (n + 2h - 2 triangles,
// the shoelace area within 1e-9), and ours also with no face turned clockwise, on the timed
// seed and on the other seeds of the check; false when one differs.
bool checkAnswers()
{
    setGeometricTolerance(1.0);
    bool ok = true;
    std::vector<EarcutRun> ear = runEarcut(triangulationCases(), 0.0);
    std::printf("triangulation (N/H: triangles area), each against the shape's own count and shoelace area; "
                "timed seed %u: exact | ours | GEOS CDT | CGAL CDT | earcut; then ours on seeds", kTriangulationSeed);
    for (unsigned seed : kCheckSeeds)
        if (seed != kTriangulationSeed) std::printf(" %u", seed);
    std::printf(" (faces turned clockwise counted as INVERTED)\n");
    std::vector<std::pair<int, int>> cases = triangulationCases();
    const size_t small = cases.size();
    cases.insert(cases.end(), std::begin(kLargeTriangulationCases), std::end(kLargeTriangulationCases));
    for (size_t k = 0; k < cases.size(); ++k) {
        auto [n, h] = cases[k];
        Shape s = makeShape(n, h, kTriangulationSeed);
        const Answer exact = exactAnswer(s);
        Answer ours = oursTriangulation(s), geos = k < small ? geosTriangulation(s) : Answer{},
               cgal = cgalTriangulation(s), e;
        for (const EarcutRun& r : ear)
            if (r.name == shapeName(n, h)) e = r.answer;
        std::printf("  %s: %s | %s%s | %s | %s | %s", shapeName(n, h).c_str(), cell(exact, exact).c_str(),
                    cell(ours, exact).c_str(),
                    ours.inverted ? (" (" + std::to_string(ours.inverted) + " faces INVERTED)").c_str() : "",
                    cell(geos, exact).c_str(), cell(cgal, exact).c_str(), cell(e, exact).c_str());
        if (ours.inverted || !agree(ours, exact)) ok = false;
        for (const Answer* a : {&geos, &cgal, &e})
            if (a->count >= 0 && !agree(*a, exact)) ok = false;
        long seedsRight = 0, seedsChecked = 0;
        for (unsigned seed : kCheckSeeds) {
            if (seed == kTriangulationSeed) continue;
            Shape o = makeShape(n, h, seed);
            const Answer x = exactAnswer(o), a = oursTriangulation(o);
            ++seedsChecked;
            if (!a.inverted && agree(a, x)) {
                ++seedsRight;
                continue;
            }
            ok = false;
            std::printf(" | seed %u: %s%s", seed, cell(a, x).c_str(),
                        a.inverted ? (" (" + std::to_string(a.inverted) + " faces INVERTED)").c_str() : "");
        }
        std::printf(" | other seeds right: %ld of %ld\n", seedsRight, seedsChecked);
    }
    std::printf("intersection (N/family: pieces area) ours | GEOS; pieces matched one to one (box within the "
                "tolerance, area within tolerance x perimeter); pieces left out by ours, each narrower than twice "
                "the tolerance\n");
    for (auto [n, family] : kIntersectionCases) {
        PieceComparison c = compareIntersection(n, family, gTolerance);
        std::printf("  %d/%d: %s | %s; matched %ld (largest area difference %.3g); left out %ld, area %.6g, widest "
                    "inscribed radius %.3g%s; ours alone %ld%s\n",
                    n, family, cell(c.ours, c.ours).c_str(), cell(c.geos, c.geos).c_str(), c.matched,
                    c.largestAreaDifference, c.geosOnly, c.geosOnlyArea, c.widestLeftOut,
                    c.geosOnlyWide ? (" (" + std::to_string(c.geosOnlyWide) + " WIDER)").c_str() : "", c.oursOnly,
                    c.agrees() ? "" : " DIFFERS");
        if (!c.agrees()) ok = false;
    }
    std::fflush(stdout);
    return ok;
}

BENCHMARK(BM_Triangulate)->Apply(largeTriangulationArgs);
BENCHMARK(BM_Earcut)->Apply(triangulationArgs)->UseManualTime()->Iterations(1);
#ifdef EDFX_HAVE_CGAL
BENCHMARK(BM_CgalTriangulate)->Apply(largeTriangulationArgs);
#endif
BENCHMARK(BM_GeosTriangulate)->Apply(triangulationArgs);
BENCHMARK(BM_Intersect)->Apply(intersectionArgs);
BENCHMARK(BM_GeosIntersect)->Apply(intersectionArgs);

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

// --hash: one line per triangulation shape, a hash of every face's corners (their bits) and edge
// flags in output order, so that a change of speed can be shown to keep every face. "--hash N/H"
// takes that shape only (one triangulation, for counting its instructions).
int printFaceHashes(const std::string& only)
{
    setGeometricTolerance(1.0);
    Matrix4x4 I;
    setIdentityMatrix(&I);
    std::vector<std::pair<int, int>> cases = triangulationCases();
    cases.insert(cases.end(), std::begin(kLargeTriangulationCases), std::end(kLargeTriangulationCases));
    for (auto [n, h] : cases) {
        if (!only.empty() && only != shapeName(n, h)) continue;
        PolygonNode* rings = toRings(makeShape(n, h, kTriangulationSeed));
        PolygonNode* f = triangulateRings(rings, I);
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&](uint64_t x) {
            for (int k = 0; k < 8; ++k) hash = (hash ^ (x >> (8 * k) & 0xff)) * 1099511628211ull;
        };
        long faces = 0;
        for (const PolygonNode* p = f; p; p = p->next, ++faces)
            for (const VertexNode* v = p->head; v; v = v->next) {
                for (double c : v->pt) {
                    uint64_t bits;
                    std::memcpy(&bits, &c, sizeof bits);
                    mix(bits);
                }
                mix(static_cast<uint64_t>(v->edge));
            }
        std::printf("%s %ld %016llx\n", shapeName(n, h).c_str(), faces, static_cast<unsigned long long>(hash));
        freePolygonList(f);
        freePolygonList(rings);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--hash") return printFaceHashes(argc > 2 ? argv[2] : "");
    benchmark::Initialize(&argc, argv);
    // --no_check: the benchmarks alone (for profiling one case).
    bool check = !(argc > 1 && std::string(argv[1]) == "--no_check");
    if (!check) argv[1] = argv[0], ++argv, --argc;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bool checked = !check || checkAnswers();
    if (check)
        std::printf(checked ? "check: every side agrees with the exact answers\n"
                            : "check: some side DIFFERS from the exact answers (see above)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return checked ? 0 : 1;
}
