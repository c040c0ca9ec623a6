// The wall strata drawn by ANTEMURI through the console host: the example house with the
// shipped wall types, and wall types of a test folder for the expressions, the pattern along
// the wall, a bad expression and the undefined layer at 1:200. The saved drawing is read back by
// ezdxf: every boundary line at the distance its expression gives from face A, every HATCH with
// its stratum's pattern, scale, angle and band; the plot shows the hatches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::readFile;
using cadhost_test::runModuleScript;
using cadhost_test::scratchDir;
using cadhost_test::writeFile;

// The strata layer's INSERTs with their blocks' LINEs and HATCHes, and its loose LINEs.
const char* kReader = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT", len(a.errors), len(a.fixes))
def name(s):
    return s.replace(" ", "\\s")
for e in doc.modelspace():
    if e.dxftype() == "LINE" and e.dxf.layer.upper().startswith("EDFX2DMURI"):
        print("FACE", e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    if not e.dxf.layer.upper().startswith("EDFXBLOCCHI_DI_STRAT"):
        continue
    if e.dxftype() == "LINE":
        print("SLINE", name(e.dxf.layer), e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)
    elif e.dxftype() == "INSERT":
        i = e.dxf.insert
        print("INSERT", name(e.dxf.layer), i.x, i.y, i.z, e.dxf.rotation)
        for b in doc.blocks[e.dxf.name]:
            if b.dxftype() == "LINE":
                print("LINE", name(b.dxf.layer), b.dxf.start.x, b.dxf.start.y, b.dxf.end.x, b.dxf.end.y)
            elif b.dxftype() == "HATCH":
                ps = list(b.paths)
                print("HATCH", name(b.dxf.layer), b.dxf.pattern_name, b.dxf.pattern_scale, b.dxf.pattern_angle,
                      b.dxf.elevation.z, b.dxf.associative, b.dxf.hatch_style, len(ps))
                for p in ps:
                    print("PATH", len(p.vertices), " ".join("%.9g %.9g" % (v[0], v[1]) for v in p.vertices))
            else:
                print("OTHER", b.dxftype())
)";

struct P2 {
    double x, y;
};
struct Seg {
    std::string layer;
    P2 a, b;
};
struct Hatch {
    std::string layer, pattern;
    double scale = 0, angle = 0, elevation = 0;
    int associative = -1, style = -1;
    std::vector<std::vector<P2>> paths;
};
struct Insert {
    std::string layer;
    double x = 0, y = 0, z = 0, rotation = 0;
    std::vector<Seg> lines;
    std::vector<Hatch> hatches;
    int others = 0;
};
struct Strata {
    int errors = -1, fixes = -1;
    std::vector<P2> faceEnds; // of the wall LINEs
    std::vector<Insert> inserts;
    std::vector<Seg> looseLines;
};

std::string unescape(std::string s)
{
    for (size_t at; (at = s.find("\\s")) != std::string::npos;) s.replace(at, 2, " ");
    return s;
}

Strata readStrata(const std::string& dxf)
{
    const std::string script = scratchDir() + "/strata_reader.py";
    writeFile(script, kReader);
    const dxfcheck::Run r = dxfcheck::python({script, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    Strata s;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        if (kind == "AUDIT") {
            l >> s.errors >> s.fixes;
        } else if (kind == "FACE") {
            P2 a, b;
            l >> a.x >> a.y >> b.x >> b.y;
            s.faceEnds.push_back(a);
            s.faceEnds.push_back(b);
        } else if (kind == "SLINE" || kind == "LINE") {
            Seg g;
            l >> g.layer >> g.a.x >> g.a.y >> g.b.x >> g.b.y;
            g.layer = unescape(g.layer);
            if (kind == "SLINE")
                s.looseLines.push_back(g);
            else if (!s.inserts.empty())
                s.inserts.back().lines.push_back(g);
        } else if (kind == "INSERT") {
            Insert i;
            l >> i.layer >> i.x >> i.y >> i.z >> i.rotation;
            i.layer = unescape(i.layer);
            s.inserts.push_back(i);
        } else if (kind == "HATCH" && !s.inserts.empty()) {
            Hatch h;
            int paths = 0;
            l >> h.layer >> h.pattern >> h.scale >> h.angle >> h.elevation >> h.associative >> h.style >> paths;
            h.layer = unescape(h.layer);
            s.inserts.back().hatches.push_back(h);
        } else if (kind == "PATH" && !s.inserts.empty() && !s.inserts.back().hatches.empty()) {
            int n = 0;
            l >> n;
            std::vector<P2> v(n);
            for (P2& p : v) l >> p.x >> p.y;
            s.inserts.back().hatches.back().paths.push_back(v);
        } else if (kind == "OTHER" && !s.inserts.empty()) {
            ++s.inserts.back().others;
        }
    }
    return s;
}

// A wall of the ANTEMURI report: its type and its two faces.
struct Wall {
    std::string type;
    P2 a0, a1, b0, b1;
};

std::vector<Wall> reportedWalls(const std::string& out)
{
    std::vector<Wall> walls;
    const std::regex re(
        R"(Muro \d+: (.+?), priorit[^\n]*\n  faccia A (-?[\d.]+),(-?[\d.]+) - (-?[\d.]+),(-?[\d.]+)(?: \(esterna\))?; faccia B (-?[\d.]+),(-?[\d.]+) - (-?[\d.]+),(-?[\d.]+))");
    // Only the last report: a script may check twice.
    const auto from = out.rfind("Muri riconosciuti");
    if (from == std::string::npos) return walls;
    const std::string tail = out.substr(from);
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), re); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        auto d = [&](int i) { return std::stod(m[i]); };
        walls.push_back({m[1], {d(2), d(3)}, {d(4), d(5)}, {d(6), d(7)}, {d(8), d(9)}});
    }
    return walls;
}

// The report prints two decimals: each face end is taken from the saved wall LINEs.
void exactFaces(std::vector<Wall>& walls, const Strata& s)
{
    for (Wall& w : walls)
        for (P2* p : {&w.a0, &w.a1, &w.b0, &w.b1})
            for (P2 q : s.faceEnds)
                if (std::fabs(q.x - p->x) <= 0.005 && std::fabs(q.y - p->y) <= 0.005) {
                    *p = q;
                    break;
                }
}

// Signed distance of p from face A's line, positive towards face B.
double fromFaceA(const Wall& w, P2 p)
{
    const double dx = w.a1.x - w.a0.x, dy = w.a1.y - w.a0.y, l = std::hypot(dx, dy);
    const double side = (dx * (w.b0.y - w.a0.y) - dy * (w.b0.x - w.a0.x)) > 0 ? 1.0 : -1.0;
    return side * (dx * (p.y - w.a0.y) - dy * (p.x - w.a0.x)) / l;
}

double thickness(const Wall& w) { return (fromFaceA(w, w.b0) + fromFaceA(w, w.b1)) / 2.0; }

// What a wall type gives at one print scale: per stratum its pattern ("0" none), scale, angle
// flag (along the wall) and layer, and the boundaries from face A (the last is face B).
struct StratumWant {
    std::string pattern;
    double scale;
    bool alongWall;
    std::string layer;
};
struct TypeWant {
    std::vector<StratumWant> strata;
    std::vector<double> boundaries; // from face A, one fewer than the strata; may use the thickness
};

// Checks one INSERT against its wall and wall type: lines at the boundaries (on the layer of
// the stratum beyond), one hatch per patterned stratum filling its band.
void expectWallStrata(const std::string& what, const Insert& ins, const Wall& w, const TypeWant& t)
{
    EXPECT_EQ(ins.x, 0.0) << what;
    EXPECT_EQ(ins.y, 0.0) << what;
    EXPECT_EQ(ins.rotation, 0.0) << what;
    EXPECT_EQ(ins.others, 0) << what;
    const double th = thickness(w);
    std::vector<double> edges = {0.0};
    edges.insert(edges.end(), t.boundaries.begin(), t.boundaries.end());
    edges.push_back(th);

    ASSERT_EQ(ins.lines.size(), t.boundaries.size()) << what;
    std::vector<bool> seen(t.boundaries.size(), false);
    for (const Seg& g : ins.lines) {
        const double da = fromFaceA(w, g.a), db = fromFaceA(w, g.b);
        EXPECT_NEAR(da, db, 1e-6) << what << ": a boundary line runs along face A";
        size_t k = 0;
        while (k < t.boundaries.size() && std::fabs(t.boundaries[k] - da) > 1e-6) ++k;
        ASSERT_LT(k, t.boundaries.size()) << what << ": a line at " << da << " from face A";
        EXPECT_FALSE(seen[k]) << what;
        seen[k] = true;
        EXPECT_EQ(g.layer, t.strata[k + 1].layer) << what;
    }

    const double wallDeg = std::atan2(w.a1.y - w.a0.y, w.a1.x - w.a0.x) * 180.0 / M_PI;
    size_t patterned = 0;
    for (const StratumWant& s : t.strata) patterned += s.pattern != "0";
    ASSERT_EQ(ins.hatches.size(), patterned) << what;
    std::vector<bool> hatched(t.strata.size(), false);
    for (const Hatch& h : ins.hatches) {
        ASSERT_EQ(h.paths.size(), 1u) << what;
        double lo = 1e300, hi = -1e300;
        for (P2 p : h.paths[0]) {
            lo = std::min(lo, fromFaceA(w, p));
            hi = std::max(hi, fromFaceA(w, p));
        }
        size_t k = 0;
        while (k < t.strata.size() && !(std::fabs(edges[k] - lo) < 1e-6 && std::fabs(edges[k + 1] - hi) < 1e-6)) ++k;
        ASSERT_LT(k, t.strata.size()) << what << ": a hatch from " << lo << " to " << hi;
        EXPECT_FALSE(hatched[k]) << what;
        hatched[k] = true;
        const StratumWant& s = t.strata[k];
        const std::string band = what + " stratum " + std::to_string(k + 1);
        EXPECT_EQ(h.pattern, s.pattern) << band;
        EXPECT_EQ(h.layer, s.layer) << band;
        EXPECT_NEAR(h.scale, s.scale, 1e-9) << band;
        const double want = s.alongWall ? std::fmod(wallDeg + 360.0, 360.0) : 0.0;
        EXPECT_NEAR(std::fmod(h.angle + 360.0, 360.0), want, 1e-6) << band;
        EXPECT_EQ(h.elevation, 0.0) << band;
        EXPECT_EQ(h.associative, 0) << band;
        EXPECT_EQ(h.style, 0) << band;
        // A band between two sections: four corners, two on each boundary.
        EXPECT_EQ(h.paths[0].size(), 4u) << band;
    }
}

// The shipped wall types at 1:50 (the drawing's default scale), unit factor 1.
std::map<std::string, TypeWant> shippedAt50()
{
    const StratumWant plaster{"AR-SAND", 0.5, false, "2DINTONACO"};
    return {
        {"Muro esterno 30", {{plaster, {"ANSI31", 1.0, false, "2DLATERIZIO"}, plaster}, {1.5, 28.5}}},
        {"Tramezzo 10", {{plaster, {"ANSI31", 0.5, false, "2DLATERIZIO"}, plaster}, {1.5, 8.5}}},
        {"Muro in c.a. 30", {{{"AR-CONC", 0.05, false, "2DCALCESTRUZZO"}}, {}}},
    };
}

const std::string kHouse = testfiles::exampleScript("casa_muri.scr");
const std::string kCheck = "ANTEMURI\n0,100\n";

size_t countOnLayer(const std::vector<cadhost_test::SvgElement>& svg, const std::string& layer)
{
    return std::count_if(svg.begin(), svg.end(), [&](const auto& e) { return e.attr("data-layer") == layer; });
}

TEST(WallStrataCadhost, ExampleHouseStrataLieAtTheirDistancesAndAreHatched)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string dir = scratchDir();
    const std::string dxf = dir + "/strati_casa.dxf", svg = dir + "/strati_casa.svg";
    // Checked twice: the second drawing replaces the first.
    const auto run = runModuleScript("strati_casa", kHouse + kCheck + kCheck, {"--save", dxf, "--svg", svg});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("troppo denso"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Errore"), std::string::npos) << run.out;
    std::vector<Wall> walls = reportedWalls(run.out);
    ASSERT_EQ(walls.size(), 7u) << run.out;

    const Strata s = readStrata(dxf);
    exactFaces(walls, s);
    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.fixes, 0);
    EXPECT_TRUE(s.looseLines.empty());
    ASSERT_EQ(s.inserts.size(), walls.size());
    const auto want = shippedAt50();
    for (size_t i = 0; i < walls.size(); ++i) {
        const std::string what = "wall " + std::to_string(i + 1) + " (" + walls[i].type + ")";
        ASSERT_TRUE(want.count(walls[i].type)) << what;
        EXPECT_EQ(s.inserts[i].layer, "EDFXBLOCCHI_DI_STRAT$0") << what;
        expectWallStrata(what, s.inserts[i], walls[i], want.at(walls[i].type));
    }

    // The plot draws the pattern lines of every hatched layer, far more than the boundaries.
    const auto elements = cadhost_test::parseSvg(readFile(svg));
    for (const char* layer : {"2DINTONACO", "2DLATERIZIO", "2DCALCESTRUZZO"})
        EXPECT_GT(countOnLayer(elements, layer), 500u) << layer;
}

// Wall types of a test folder (the wall-type folder is the folder of edfxDconfig.cfg).
std::string testTypesFolder()
{
    const std::string dir = scratchDir() + "/strati_tipi_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(EDFX_SOURCE_DIR) + "/support/edfxDconfig.cfg", dir + "/edfxDconfig.cfg");
    // Material, pattern, scale, thickness, layer.
    using Stratum = std::array<const char*, 5>;
    auto mxt = [&](const std::string& file, const std::string& name, const std::vector<int>& scales,
                   const std::vector<Stratum>& strata) {
        std::string t = name + "\r\n" + file + "\r\n2\r\n3\r\n2DMURIEST\r\n";
        for (int sc : scales) {
            t += "STRATIFICAZIONE" + std::to_string(sc) + "\r\n";
            for (const Stratum& st : strata)
                for (const char* item : st) t += std::string(item) + "\r\n";
            t += "ENDSTRATIFICAZIONE" + std::to_string(sc) + "\r\n";
        }
        writeFile(dir + "/" + file + ".mxt", t);
    };
    mxt("ProvaEspr", "Prova espressioni", {100},
        {{"Esterno", "ANSI31", "1.000000", "$/2", "2DLATERIZIO"},
         {"Errato", "SOLID", "1.000000", "s2", "2DSTRATI"},
         {"Lungo il muro", "-ANSI31", "2.000000", "s1/3", "2DINTONACO"},
         {"Resto", "0", "1.000000", "$", "2DSTRATI"}});
    mxt("ProvaDef", "Prova da definire", {100, 200},
        {{"Paramento", "ANSI31", "1.000000", "10", "2DLATERIZIO"},
         {"Da definire", "SOLID", "1.000000", "$", "ldadefinire"}});
    return dir;
}

std::string wall(const std::string& type, const std::string& from, const std::string& to)
{
    return "MURO\n@select 1001 " + type + "\n@set 1066 30\n@focus 1067\n@click 1073\n" + from + "\n" + to + "\n\n";
}

const std::string kTestWalls =
    wall("Prova espressioni", "0,0", "300,300") + wall("Prova da definire", "600,0", "900,0");
const std::string kCheckTest = "ANTEMURI\n750,15\n";
std::string scale(int s) { return "EDFXSETVAR\nSFATSCALA\n" + std::to_string(s) + "\n"; }

TEST(WallStrataCadhost, ExpressionsPatternAlongTheWallAndABadStratum)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string types = testTypesFolder();
    const std::string dxf = scratchDir() + "/strati_prova.dxf";
    const auto run =
        runModuleScript("strati_prova", scale(100) + kTestWalls + kCheckTest, {"--support", types, "--save", dxf});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<Wall> walls = reportedWalls(run.out);
    ASSERT_EQ(walls.size(), 2u) << run.out;
    // One stratum that names itself: it nests to the limit and is refused, once per wall that has it.
    const std::string bad = "Errore nelle espressione degli spessori strati";
    const auto first = run.out.find(bad);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(bad, first + 1), std::string::npos) << run.out;

    const Strata s = readStrata(dxf);
    exactFaces(walls, s);
    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.fixes, 0);
    EXPECT_TRUE(s.looseLines.empty());
    ASSERT_EQ(s.inserts.size(), 2u);
    // "$/2" gives 15; the refused stratum is left out and "s1/3" (5) starts from the same boundary.
    const std::map<std::string, TypeWant> want = {
        {"Prova espressioni",
         {{{"ANSI31", 1.0, false, "2DLATERIZIO"}, {"ANSI31", 2.0, true, "2DINTONACO"}, {"0", 1.0, false, "2DSTRATI"}},
          {15.0, 20.0}}},
        {"Prova da definire", {{{"ANSI31", 1.0, false, "2DLATERIZIO"}, {"SOLID", 1.0, false, "ldadefinire"}}, {10.0}}},
    };
    for (size_t i = 0; i < walls.size(); ++i) {
        ASSERT_TRUE(want.count(walls[i].type)) << walls[i].type;
        expectWallStrata(walls[i].type, s.inserts[i], walls[i], want.at(walls[i].type));
    }
}

TEST(WallStrataCadhost, UndefinedLayerAt200DrawsOnlyTheLinesAndADrawingReplacesTheLast)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string types = testTypesFolder();
    const std::string dxf = scratchDir() + "/strati_200.dxf";
    // At 1:100 blocks, then twice at 1:200: no INSERT is left and one set of lines.
    const auto run =
        runModuleScript("strati_200", scale(100) + kTestWalls + kCheckTest + scale(200) + kCheckTest + kCheckTest,
                        {"--support", types, "--save", dxf});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Non trovo la definizione del fattore di scala: 200 del muro: Prova espressioni"),
              std::string::npos)
        << run.out;
    const std::vector<Wall> walls = reportedWalls(run.out);
    ASSERT_EQ(walls.size(), 2u) << run.out;
    const Wall* w = walls[0].type == "Prova da definire" ? &walls[0] : &walls[1];
    ASSERT_EQ(w->type, "Prova da definire");

    const Strata s = readStrata(dxf);
    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.fixes, 0);
    EXPECT_TRUE(s.inserts.empty());
    ASSERT_EQ(s.looseLines.size(), 1u);
    const Seg& g = s.looseLines[0];
    EXPECT_EQ(g.layer, "EDFXBLOCCHI_DI_STRAT$0");
    EXPECT_NEAR(fromFaceA(*w, g.a), 10.0, 1e-6);
    EXPECT_NEAR(fromFaceA(*w, g.b), 10.0, 1e-6);
    EXPECT_NEAR(std::hypot(g.b.x - g.a.x, g.b.y - g.a.y), 300.0, 1e-6);
}

} // namespace
