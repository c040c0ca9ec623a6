// The example house with its library objects (examples/casa.scr), drawn through the console host
// where the example draws it and at other origins and angles, read back by ezdxf in the house's
// own coordinates: the arched opening opens the curved wall over its own range and INTERROMPI
// "Tutto" run again cuts nothing more; the wall strata beside the corner window are bands of
// wall, with no loop of no area and no line of no length, and cover the walls less their
// openings; with the outer walls' wall-type file damaged, DEFMURI's "Disegna" names the type of
// those walls and draws the others.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/drawing_frame.h"

namespace {

using drawing_frame::Frame;
using drawing_frame::Pt;

// ARCs of model space; the strata layer's blocks: their HATCH loops and LINEs.
const char* kReader = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT", len(a.errors), len(a.fixes))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "ARC":
        d = e.dxf
        print("ARC", d.layer, repr(d.center.x), repr(d.center.y), repr(d.radius), repr(d.start_angle), repr(d.end_angle))
    elif t == "INSERT" and e.dxf.layer.upper().startswith("EDFXBLOCCHI_DI_STRAT"):
        print("BLOCK", e.dxf.name)
        for b in doc.blocks[e.dxf.name]:
            if b.dxftype() == "LINE":
                s, f = b.dxf.start, b.dxf.end
                print("LINE", repr(s.x), repr(s.y), repr(f.x), repr(f.y))
            elif b.dxftype() == "HATCH":
                for p in b.paths:
                    print("LOOP", b.dxf.layer, " ".join("%r %r" % (v[0], v[1]) for v in p.vertices))
)";

struct Saved {
    int auditErrors = -1, auditFixes = -1;
    std::vector<std::string> lines; // the reader's output
};

Saved readBack(const std::string& dxf)
{
    const std::string script = cadhost_test::scratchDir() + "/casa_openings_reader.py";
    cadhost_test::writeFile(script, kReader);
    const dxfcheck::Run r = dxfcheck::python({script, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    Saved s;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("AUDIT ", 0) == 0)
            std::istringstream(l.substr(6)) >> s.auditErrors >> s.auditFixes;
        else
            s.lines.push_back(l);
    }
    return s;
}

// Runs the script on `drawing` (a new drawing when empty) with the library on the support
// path, `extra` support folders first; the saved drawing's path.
std::string run(const std::string& name, const std::string& script, const std::string& drawing = "",
                const std::vector<std::string>& extra = {}, std::string* out = nullptr)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    std::vector<std::string> args = extra;
    for (const std::string& a : cadhost_test::librarySupport({"APERTURE", "STRUTTURE"})) args.push_back(a);
    args.insert(args.end(), {"--save", dxf});
    if (!drawing.empty()) args.push_back(drawing);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, args);
    EXPECT_EQ(r.status, 0) << name << r.out << r.err;
    if (out) *out = r.out;
    return dxf;
}

// The wall ARCs in the house's coordinates: "radius start end", angles to a hundredth of a
// degree, the centre checked to lie where the example puts it.
std::multiset<std::string> arcsOf(const Saved& s, const Frame& f)
{
    std::multiset<std::string> arcs;
    for (const std::string& l : s.lines) {
        std::istringstream in(l);
        std::string kind, layer;
        double cx, cy, r, a0, a1;
        if (!(in >> kind >> layer >> cx >> cy >> r >> a0 >> a1) || kind != "ARC") continue;
        const Pt c = f.back(cx, cy);
        EXPECT_NEAR(c.x, 1300, 1e-6) << l;
        EXPECT_NEAR(c.y, 400, 1e-6) << l;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g %.2f %.2f", std::round(r * 1000) / 1000, f.backAngle(a0) + 0.0,
                      f.backAngle(a1) + 0.0);
        std::string text = buf;
        // 360.00 and 0.00 are one angle.
        for (std::size_t at; (at = text.find("360.00")) != std::string::npos;) text.replace(at, 6, "0.00");
        arcs.insert(text);
    }
    return arcs;
}

// The arched opening of chord 100 on the inner radius 185, at angle 0 from the centre: both
// arcs of the curved wall (270 to 90 degrees) open between 344.32 and 15.68 degrees.
const std::multiset<std::string> kOpenedArcs = {"185 270.00 344.32", "185 15.68 90.00", "215 270.00 344.32",
                                                "215 15.68 90.00"};

TEST(ExampleHouseOpenings, TheArchedOpeningOpensItsOwnRangeOfTheCurvedWallOnce)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    int n = 0;
    for (const Frame& f : drawing_frame::frames()) {
        SCOPED_TRACE(f.name());
        const std::string name = "casa_arco" + std::to_string(++n);
        const std::string house = run(name, drawing_frame::houseScript(f));
        const Saved placed = readBack(house);
        EXPECT_EQ(placed.auditErrors, 0);
        EXPECT_EQ(arcsOf(placed, f), kOpenedArcs);
        // Cutting again finds the opening's range already open: nothing changes.
        const Saved again = readBack(run(name + "_tutto", "INTERROMPI\nTutto\nINTERROMPI\nTutto\n", house));
        EXPECT_EQ(arcsOf(again, f), kOpenedArcs);
    }
}

// The loops and lines of the strata blocks, in the house's coordinates.
struct Strata {
    std::vector<std::vector<Pt>> loops;
    std::vector<std::pair<Pt, Pt>> lines;
    int blocks = 0;
};

Strata strataOf(const Saved& s, const Frame& f)
{
    Strata st;
    for (const std::string& l : s.lines) {
        std::istringstream in(l);
        std::string kind;
        in >> kind;
        if (kind == "BLOCK") {
            ++st.blocks;
        } else if (kind == "LINE") {
            double x0, y0, x1, y1;
            in >> x0 >> y0 >> x1 >> y1;
            st.lines.push_back({f.back(x0, y0), f.back(x1, y1)});
        } else if (kind == "LOOP") {
            std::string layer;
            in >> layer;
            std::vector<Pt> loop;
            for (double x, y; in >> x >> y;) loop.push_back(f.back(x, y));
            st.loops.push_back(loop);
        }
    }
    return st;
}

double loopArea(const std::vector<Pt>& v)
{
    double a = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Pt& p = v[i];
        const Pt& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2;
}

int distinctCorners(const std::vector<Pt>& v)
{
    int n = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::hypot(v[i].x - v[(i + 1) % v.size()].x, v[i].y - v[(i + 1) % v.size()].y) > 1e-6) ++n;
    return n;
}

TEST(ExampleHouseOpenings, StrataBesideTheCornerWindowAreBandsOfWall)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    int n = 0;
    for (const Frame& f : drawing_frame::frames()) {
        SCOPED_TRACE(f.name());
        std::string out;
        const std::string dxf = run("casa_strati" + std::to_string(++n),
                                    drawing_frame::houseScript(f) + "ANTEMURI\n" + f.pt(0, 100) + "\n", "", {}, &out);
        EXPECT_EQ(out.find("troppo denso"), std::string::npos) << out;
        const Saved s = readBack(dxf);
        EXPECT_EQ(s.auditErrors, 0);
        EXPECT_EQ(s.auditFixes, 0);
        const Strata st = strataOf(s, f);
        // The eight walls of the house: four outer walls, three pieces of partition, the
        // straight part of the concrete wall.
        EXPECT_EQ(st.blocks, 8);
        double area = 0;
        for (const auto& loop : st.loops) {
            EXPECT_GE(distinctCorners(loop), 3) << "a loop of " << loop.size() << " points";
            EXPECT_GT(loopArea(loop), 1e-3) << "a loop of no area at " << loop.front().x << "," << loop.front().y;
            area += loopArea(loop);
        }
        for (const auto& [a, b] : st.lines)
            EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 1e-3) << "a line of no length at " << a.x << "," << a.y;
        // Every stratum is hatched at 1:50: the bands cover the walls in plan less the openings.
        // The outer ring 1060 x 860 less 1000 x 800, less the door (80 x 30), the two windows
        // (100 x 30 each) and the corner window (130 x 130 less the room's 100 x 100 corner);
        // the partitions (10 x 760 and 10 x 495); the concrete wall's straight part (200 x 30).
        const double outer = 1060.0 * 860 - 1000.0 * 800 - 80 * 30 - 2 * 100 * 30 - (130.0 * 130 - 100 * 100);
        EXPECT_NEAR(area, outer + 10 * 760 + 10 * 495 + 200 * 30, 1e-3);
    }
}

// The wall types of the support folder with MuroEsterno30.mxt replaced by `damaged`; the
// folder, which holds edfxDconfig.cfg and so is the wall-type folder when it comes first.
std::string damagedTypes(const std::string& name, const std::string& damaged)
{
    const std::string dir = cadhost_test::scratchDir() + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(std::string(EDFX_SOURCE_DIR) + "/support"))
        if (e.path().extension() == ".mxt" || e.path().filename() == "edfxDconfig.cfg")
            std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string());
    cadhost_test::writeFile(dir + "/MuroEsterno30.mxt", damaged);
    return dir;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ExampleHouseOpenings, ADamagedWallTypeFileIsNamedByTheTypeOfItsWalls)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string good = cadhost_test::readFile(std::string(EDFX_SOURCE_DIR) + "/support/MuroEsterno30.mxt");
    struct Damage {
        const char* name;
        std::string text;
    };
    const std::vector<Damage> damages = {
        {"cut short inside a stratum", good.substr(0, good.find("ANSI31"))},
        {"garbage", std::string("\x01\xff garbage\r\n\r\n", 14)},
    };
    int n = 0;
    for (const Frame& f : drawing_frame::frames()) {
        SCOPED_TRACE(f.name());
        const std::string house = run("casa_tipi" + std::to_string(++n), drawing_frame::houseScript(f));
        int k = 0;
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.name);
            const std::string types = damagedTypes("tipi_rotti" + std::to_string(n) + std::to_string(++k), d.text);
            std::string out;
            const std::string dxf = run("casa_tipi_rotti" + std::to_string(n) + std::to_string(k),
                                        "DEFMURI\n@click 1061\n", house, {"--support", types}, &out);
            EXPECT_NE(out.find("Errore nel file: MuroEsterno30"), std::string::npos) << out;
            // The four outer walls name their own type; partitions and the concrete wall are drawn.
            EXPECT_EQ(count(out, "Non trovo la definizione del muro: Muro esterno 30"), 4u) << out;
            EXPECT_EQ(out.find("Muro Generico"), std::string::npos) << out;
            EXPECT_EQ(strataOf(readBack(dxf), f).blocks, 4);
        }
    }
}

} // namespace
