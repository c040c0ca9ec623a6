// The terrain's Delaunay triangulation side by side with CGAL's 2-D Delaunay triangulation and
// the npm delaunator run by node (tests/tools/delaunator, installed by ./dev setup), on the same
// random points (10^3 .. 10^6), each result checked against ours: the triangle count and a
// checksum of the triangles (general position: one answer). Then TDTM itself on 10^4 survey
// points inside a contour of 200 points with 20 holes and 40 constraint lines.
//
// What is timed: ours from the point array sorted by x (the routine's input) to the triangles;
// CGAL from its points with their indices (its own spatial sort included); delaunator from its
// flat coordinate array, timed inside node and reported as manual time. The counter
// s_per_nlogn shows the growth (flat when the cost grows as n log n).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef EDFX_HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/settings_objects.h"
#include "views3d/terrain/delaunay.h"
#include "views3d/terrain/terrain_model.h"

using terrain::DelaunayPoint;
using terrain::DelaunayTriangle;

namespace {

// A fixed seed gives every run the same points, so timings and checksums stay comparable between
// runs.
constexpr unsigned kSeed = 20261228;

// The random points of a size, sorted by x as the routine takes them.
const std::vector<DelaunayPoint>& pointsOf(int n)
{
    // One set is kept per size, so the benchmarks of that size share points and numbering.
    // References into a std::map survive later insertions, so a returned set stays valid when
    // other sizes are added.
    static std::map<int, std::vector<DelaunayPoint>> sets;
    auto it = sets.find(n);
    if (it != sets.end()) return it->second;
    std::mt19937_64 rng(kSeed + static_cast<unsigned>(n));
    std::uniform_real_distribution<double> u(0.0, 1e6);
    std::vector<DelaunayPoint> v(static_cast<size_t>(n));
    for (auto& p : v) p = {u(rng), u(rng), 0.0};
    // Sorting happens before any index is taken. A triangle corner therefore means a position in
    // this sorted array for each triangulator, and without that the checksums could not be
    // compared.
    std::qsort(v.data(), v.size(), sizeof(DelaunayPoint), terrain::compareX);
    return sets.emplace(n, std::move(v)).first->second;
}

// Order-free checksum of a triangle set, the same formula as delaunator_bench.mjs.
uint32_t checksum(const std::vector<std::array<int, 3>>& tris)
{
    uint32_t s = 0;
    for (auto t : tris) {
        std::sort(t.begin(), t.end());
        // Adding 1 keeps point 0 from turning the product into zero. Product and sum wrap modulo
        // 2^32, so the order of the triangles does not matter. The triangle {2, 0, 1} adds 1 * 2 *
        // 3 = 6.
        s += static_cast<uint32_t>(t[0] + 1) * static_cast<uint32_t>(t[1] + 1) * static_cast<uint32_t>(t[2] + 1);
    }
    return s;
}

struct Answer {
    long triangles = 0;
    uint32_t sum = 0;
};
// Answers by point count, filled through reference() so that each size is triangulated for
// comparison just once.
std::map<int, Answer>& ourAnswers()
{
    static std::map<int, Answer> a;
    return a;
}

// An untimed run of our routine, reduced to the count and checksum that the other triangulators
// are held against.
Answer ours(int n)
{
    const std::vector<DelaunayPoint>& in = pointsOf(n);
    std::vector<DelaunayPoint> pts(in);
    // The array must be three elements longer than the n passed to the routine; the timed
    // benchmark sizes its buffer the same way.
    pts.resize(in.size() + 3);
    // A planar triangulation of n points has fewer than 2n triangles, so 3n slots hold the result
    // with room to spare. Only the first ntri entries are read afterwards.
    std::vector<DelaunayTriangle> tris(3 * in.size());
    int ntri = 0;
    terrain::triangulatePointsDelaunay(n, pts.data(), tris.data(), &ntri);
    std::vector<std::array<int, 3>> t;
    for (int i = 0; i < ntri; ++i) t.push_back({tris[i].p1, tris[i].p2, tris[i].p3});
    return {ntri, checksum(t)};
}

// Computes the answer on first request and returns the stored one after that. Callers use it
// outside their timed loops, so its cost never enters a measurement.
const Answer& reference(int n)
{
    auto& a = ourAnswers();
    auto it = a.find(n);
    if (it == a.end()) it = a.emplace(n, ours(n)).first;
    return it->second;
}

// The rate flag multiplies the value by the iterations and divides by the elapsed time, and
// kInvert turns that into time per unit. For n = 1000 the value is about 9966, so a run of 10 ms
// shows roughly 1e-6 s.
void growth(benchmark::State& st, int n)
{
    // Seconds per n log2 n of one triangulation.
    st.counters["s_per_nlogn"] = benchmark::Counter(n * std::log2(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

void BM_TerrainDelaunay(benchmark::State& st)
{
    const int n = static_cast<int>(st.range(0));
    const std::vector<DelaunayPoint>& in = pointsOf(n);
    std::vector<DelaunayPoint> pts(in.size() + 3);
    std::vector<DelaunayTriangle> tris(3 * in.size());
    int ntri = 0;
    for (auto _ : st) {
        // Each pass starts again from the sorted input, whatever the previous one left in the
        // buffer. The copy is part of the timed work, while the allocations above are not.
        std::copy(in.begin(), in.end(), pts.begin());
        terrain::triangulatePointsDelaunay(n, pts.data(), tris.data(), &ntri);
        benchmark::DoNotOptimize(tris.data());
    }
    st.counters["triangles"] = ntri;
    growth(st, n);
    // The result is dropped on purpose: the call fills the cache for later comparisons at this
    // size.
    reference(n);
}

#ifdef EDFX_HAVE_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

void BM_CgalDelaunay(benchmark::State& st)
{
    const int n = static_cast<int>(st.range(0));
    std::vector<std::pair<K::Point_2, int>> in;
    // The size is read before the element is added, so the first point gets 0 and each info value
    // equals the point's position in the sorted set.
    for (const DelaunayPoint& p : pointsOf(n)) in.push_back({K::Point_2(p.x, p.y), static_cast<int>(in.size())});
    // Declared outside the loop so that the last triangulation is still there for the check.
    std::unique_ptr<CgalDelaunay> dt;
    for (auto _ : st) {
        // From the second iteration on, the assignment also destroys the previous triangulation,
        // and that falls inside the timing.
        dt = std::make_unique<CgalDelaunay>(in.begin(), in.end());
        benchmark::DoNotOptimize(dt.get());
    }
    std::vector<std::array<int, 3>> t;
    // Only finite faces are compared; those touching CGAL's infinite vertex are not triangles of
    // the point set.
    for (auto f = dt->finite_faces_begin(); f != dt->finite_faces_end(); ++f)
        t.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    const Answer& mine = reference(n);
    st.counters["triangles"] = static_cast<double>(t.size());
    growth(st, n);
    if (static_cast<long>(t.size()) != mine.triangles || checksum(t) != mine.sum)
        st.SkipWithError("CGAL's triangles differ from ours");
}
#endif

// ---- delaunator (node) ------------------------------------------------------------------------

struct NodeRun {
    double seconds = 0;
    long triangles = 0;
    uint32_t sum = 0;
    // Stays false unless node reported a positive time, so the caller can tell a missing result
    // from a real one.
    bool ok = false;
};

// Writes the points to a temporary JSON file, runs the node script on it and picks three numbers
// out of its standard output.
NodeRun runDelaunator(int n)
{
    NodeRun r;
    const std::string tools = std::string(EDFX_SOURCE_DIR) + "/tests/tools/delaunator";
    if (!std::filesystem::exists(tools + "/node_modules/delaunator")) return r;
    // Process id and size in the name keep simultaneous runs and different sizes from overwriting
    // each other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("edfx_delaunator_" + std::to_string(::getpid()) + "_" + std::to_string(n) + ".json");
    {
        // The enclosing block closes the stream, which flushes the file before node opens it.
        std::ofstream f(file);
        // Seventeen significant digits bring a double back exactly, so node triangulates the very
        // same coordinates.
        f.precision(17);
        f << "[{\"name\":\"" << n << "\",\"coords\":[";
        bool first = true;
        for (const DelaunayPoint& p : pointsOf(n)) {
            f << (first ? "" : ",") << p.x << "," << p.y;
            first = false;
        }
        f << "]}]\n";
    }
    const std::string cmd = "node '" + tools + "/delaunator_bench.mjs' '" + file.string() + "' 1";
    std::string text;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
        ::pclose(p);
    }
    // Removed only after pclose has waited for node to end.
    std::filesystem::remove(file);
    // Reads the number right after the first occurrence of the key: "seconds":0.25 gives 0.25. A
    // missing key gives -1, which for the seconds leaves ok false.
    auto number = [&](const char* key) {
        const size_t at = text.find(key);
        return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + std::strlen(key), nullptr);
    };
    r.seconds = number("\"seconds\":");
    r.triangles = static_cast<long>(number("\"triangles\":"));
    r.sum = static_cast<uint32_t>(number("\"checksum\":"));
    r.ok = r.seconds > 0;
    return r;
}

void BM_Delaunator(benchmark::State& st)
{
    const int n = static_cast<int>(st.range(0));
    const NodeRun r = runDelaunator(n);
    if (!r.ok) {
        st.SkipWithError("delaunator not installed (./dev setup) or node failed");
        return;
    }
    // Node has already run once, before the loop; the loop only hands over the time it measured
    // itself.
    for (auto _ : st) st.SetIterationTime(r.seconds);
    st.counters["triangles"] = static_cast<double>(r.triangles);
    growth(st, n);
    const Answer& mine = reference(n);
    if (r.triangles != mine.triangles || r.sum != mine.sum) st.SkipWithError("delaunator's triangles differ from ours");
}

// ---- TDTM in a drawing ------------------------------------------------------------------------

void make(resbuf* list)
{
    // The list is released here, so callers can pass a freshly built one straight in and must not
    // use it afterwards.
    gcdbEntMake(list);
    odutRelRb(list);
}

// The insertion point lies at height 0; the elevation exists only as the attribute's text, rounded
// to two decimals. INSERT, ATTRIB and SEQEND must follow each other in this order, as group 66
// announces attributes and SEQEND closes them.
void surveyPoint(double x, double y, double z)
{
    const double p[3] = {x, y, 0}, t[3] = {x + 1, y, 0};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", z);
    make(odutBuildList(RTDXF0, "INSERT", 8, "EDFXPDTM", 2, "EDFXPDTM", 10, p, 66, 1, RTNONE));
    make(odutBuildList(RTDXF0, "ATTRIB", 8, "EDFXPDTM", 10, t, 40, 1.0, 1, text, 2, "EDFXPUNTODTM", RTNONE));
    make(odutBuildList(RTDXF0, "SEQEND", RTNONE));
}

void line(const char* layer, double x0, double y0, double x1, double y1)
{
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    make(odutBuildList(RTDXF0, "LINE", 8, layer, 10, a, 11, b, RTNONE));
}

// The survey drawing and the session it lives in, rebuilt only when another number of points is
// asked for.
struct Site {
    std::unique_ptr<gch::ScriptedSession> session;
    int points = 0;
    void ensure(int n)
    {
        if (points == n) return;
        // The old session goes before the host is reset, and the new one is made on the clean
        // host.
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        gchSetSupportPath(std::string(EDFX_SOURCE_DIR) + "/support");
        setGeometricTolerance(1.0);
        {
            const double o[3] = {0, 0, 0}, b[3] = {1, 0, 0};
            // The block has to be defined before surveyPoint inserts it.
            make(odutBuildList(RTDXF0, "BLOCK", 2, "EDFXPDTM", 70, 2, 10, o, RTNONE));
            make(odutBuildList(RTDXF0, "LINE", 10, o, 11, b, RTNONE));
            make(odutBuildList(RTDXF0, "ATTDEF", 10, o, 40, 1.0, 1, "0", 3, "Quota", 2, "EDFXPUNTODTM", 70, 0, RTNONE));
            make(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
        }
        std::mt19937 rng(kSeed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        const double R = 10000;
        // A gently tilted plane with waves of at most 5 units; at the origin it gives 100.
        auto z = [](double x, double y) { return 100 + 0.002 * x + 0.001 * y + 5 * std::sin(x / 700) * std::cos(y / 900); };
        // The outline: 200 points on a circle.
        std::vector<std::array<double, 2>> ring;
        for (int k = 0; k < 200; ++k) ring.push_back({R * std::cos(k * 2 * M_PI / 200), R * std::sin(k * 2 * M_PI / 200)});
        for (size_t k = 0; k < ring.size(); ++k) {
            surveyPoint(ring[k][0], ring[k][1], z(ring[k][0], ring[k][1]));
            // The modulo joins point 199 back to point 0 and closes the contour.
            const auto& q = ring[(k + 1) % ring.size()];
            line("EDFXCDTM", ring[k][0], ring[k][1], q[0], q[1]);
        }
        // 20 square holes of side 200 on a ring of radius R / 2.
        std::vector<std::array<double, 2>> holeCentres;
        // Neighbouring centres are about 1564 apart, so holes 200 wide cannot touch.
        for (int h = 0; h < 20; ++h) {
            const double cx = R / 2 * std::cos(h * 2 * M_PI / 20), cy = R / 2 * std::sin(h * 2 * M_PI / 20);
            holeCentres.push_back({cx, cy});
            const double c[4][2] = {{cx - 100, cy - 100}, {cx + 100, cy - 100}, {cx + 100, cy + 100}, {cx - 100, cy + 100}};
            for (int k = 0; k < 4; ++k) {
                surveyPoint(c[k][0], c[k][1], z(c[k][0], c[k][1]));
                line("EDFXCDTM", c[k][0], c[k][1], c[(k + 1) % 4][0], c[(k + 1) % 4][1]);
            }
        }
        // 40 constraint lines: radial chords from near the centre outwards, between the holes.
        for (int k = 0; k < 40; ++k) {
            // The half step keeps the chords off the holes, which sit at multiples of 18 degrees.
            // The nearest chord is 4.5 degrees away, about 392 units at radius 5000, against a
            // half diagonal of 141.
            const double a = (k + 0.5) * 2 * M_PI / 40;
            const double x0 = 800 * std::cos(a), y0 = 800 * std::sin(a), x1 = 0.9 * R * std::cos(a), y1 = 0.9 * R * std::sin(a);
            surveyPoint(x0, y0, z(x0, y0));
            surveyPoint(x1, y1, z(x1, y1));
            line("EDFXDDTM", x0, y0, x1, y1);
        }
        // Points already placed: 200 on the outline, 20 * 4 hole corners and 40 * 2 chord ends.
        // With n = 10000 that leaves 9640 random ones.
        int made = 200 + 80 + 80;
        while (made < n) {
            const double x = R * u(rng), y = R * u(rng);
            // The 200-sided outline comes no closer to the centre than about 0.9999 R, so points
            // within 0.98 R are inside it.
            if (std::hypot(x, y) > 0.98 * R) continue;
            bool inHole = false;
            // The limit of 110 against a half side of 100 keeps points at least 10 units clear of
            // the hole edges.
            for (const auto& c : holeCentres) inHole = inHole || (std::fabs(x - c[0]) < 110 && std::fabs(y - c[1]) < 110);
            if (inHole) continue;
            surveyPoint(x, y, z(x, y));
            ++made;
        }
        points = n;
    }
};

Site& site()
{
    static Site s;
    // The static initialiser registers the classes once per process, before any caller can run
    // ensure().
    static bool classes = [] {
        registerSettingsClasses();
        return true;
    }();
    (void)classes;
    return s;
}

// Counts the 3DFACEs of the whole drawing on layers whose name begins with 3DMODELLODTM; the count
// stays 0 when nothing is selected.
int modelFaces()
{
    ads_name ss;
    resbuf* filter = odutBuildList(RTDXF0, "3DFACE", 8, "3DMODELLODTM*", RTNONE);
    int32_t n = 0;
    if (gcedSSGet("X", nullptr, nullptr, filter, ss) == RTNORM) {
        gcedSSLength(ss, &n);
        gcedSSFree(ss);
    }
    odutRelRb(filter);
    return n;
}

void BM_TdtmWithContours(benchmark::State& st)
{
    Site& s = site();
    s.ensure(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        // The command takes its answer from the scripted input, so one is queued before each run.
        // The drawing itself carries over from one iteration to the next.
        s.session->feed({"50"});
        cmdTDTM();
    }
    st.counters["faces3d"] = modelFaces();
}

} // namespace

BENCHMARK(BM_TerrainDelaunay)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
#ifdef EDFX_HAVE_CGAL
BENCHMARK(BM_CgalDelaunay)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
#endif
// UseManualTime makes the benchmark take the time set in the loop, and one iteration is enough
// because node runs only once.
BENCHMARK(BM_Delaunator)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_TdtmWithContours)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
