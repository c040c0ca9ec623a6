// What the stair tests read back from a drawing the console host saved: ezdxf's view of each
// stair INSERT (place, record fields, tread heights, plan lines) and of the definition lines
// left loose; the script lines that draw definitions on the example house. For *_e2e_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/parobj/house_run.h"
#include "tests/tools/dxf_check.h"

namespace stairhost {

// One fact a line:
//   AUDIT errors fixes
//   STAIR x y rotation(degrees) structureKind floorToFloor  (stair INSERTs, xdata of EDFX6$_$MODE_SCALE-)
//   RECORD v...                                   (the record's values before the element lists)
//   LANDINGS i...                                 (the step lines marked as landings)
//   APPS name...                                  (the applications of its xdata)
//   TREADS n z...                                 (flat tread faces of its main block, by height)
//   PLAN x1 y1 x2 y2                              (its plan LINEs in drawing coordinates, rounded)
//   LOOSE type colour n                           (LINEs and ARCs left on layer 0 and the stair layers)
//   DEF colour x1 y1 x2 y2                        (each such LINE)
inline const char* kFacts = R"PY(
import sys, math
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
print("AUDIT", len(aud.errors), len(aud.fixes))
loose = {}
for e in doc.modelspace():
    t = e.dxftype()
    if t in ("LINE", "ARC") and e.dxf.layer in ("0", "LATI", "GRADINI"):
        k = (t, e.dxf.color)
        loose[k] = loose.get(k, 0) + 1
        if t == "LINE":
            print("DEF", e.dxf.color, *(round(v, 4) + 0.0 for v in (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)))
    if t != "INSERT" or not e.has_xdata("EDFX6$_$MODE_SCALE-"):
        continue
    x = [v.value for v in e.get_xdata("EDFX6$_$MODE_SCALE-")]
    p = e.dxf.insert
    print("STAIR", round(p.x, 6), round(p.y, 6), round(e.dxf.rotation, 6), x[5], round(x[3], 6))
    print("RECORD", *x[:38])
    print("APPS", *sorted(a for a in e.xdata.data.keys()))
    tags = e.get_xdata("EDFX6$_$MODE_SCALE-")
    k = [i for i, t in enumerate(tags) if t.code == 1002 and t.value == "{"]
    end = next((i for i, t in enumerate(tags) if i > k[0] and t.code == 1002), len(tags)) if k else 0
    steps = [t.value for t in tags[k[0] + 1:end] if t.code == 1070][1::2] if k else []
    print("LANDINGS", *[i for i, v in enumerate(steps) if v])
    c, s = math.cos(math.radians(e.dxf.rotation)), math.sin(math.radians(e.dxf.rotation))
    place = lambda q: (round(p.x + q.x * c - q.y * s, 4) + 0.0, round(p.y + q.x * s + q.y * c, 4) + 0.0)
    outer = doc.blocks.get(e.dxf.name)
    main = doc.blocks.get(list(outer)[0].dxf.name)
    zs = sorted({round(f.dxf.vtx0.z, 6) for f in main if f.dxftype() == "3DFACE" and f.dxf.layer == "3DSCALE_PE"
                 and max(v.z for v in (f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3)) - min(v.z for v in (f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3)) < 1e-9})
    print("TREADS", len(zs), *zs)
    for l in sorted(tuple(sorted([place(l.dxf.start), place(l.dxf.end)])) for l in main if l.dxftype() == "LINE"):
        print("PLAN", *l[0], *l[1])
for (t, col), n in sorted(loose.items()):
    print("LOOSE", t, col, n)
)PY";

struct Stair {
    double x = 0, y = 0, rotation = 0, floorToFloor = 0;
    int structureKind = -1;
    std::vector<double> treads;
    std::vector<std::string> plan;
    std::vector<std::string> record; // the record's values, as texts
    std::vector<int> landings;
    std::vector<std::string> apps;
};
struct Facts {
    std::string audit;
    std::vector<Stair> stairs;
    std::map<std::string, int> loose; // "LINE 1" -> count
    std::vector<std::string> lines;   // "colour x1 y1 x2 y2" of the loose LINEs
};

inline Facts factsOf(const std::string& dxf)
{
    Facts f;
    // The rest of a row's line after its tag and one blank.
    auto rest = [](std::istream& w) {
        std::string r;
        std::getline(w, r);
        return r.empty() ? r : r.substr(1);
    };
    f.audit = dxfcheck::ezdxfFacts(kFacts, {dxf}, [&](const std::string& tag, std::istream& w) {
        if (tag == "STAIR") {
            Stair s;
            w >> s.x >> s.y >> s.rotation >> s.structureKind >> s.floorToFloor;
            f.stairs.push_back(s);
        } else if (tag == "APPS" && !f.stairs.empty()) {
            for (std::string a; w >> a;) f.stairs.back().apps.push_back(a);
        } else if (tag == "LANDINGS" && !f.stairs.empty()) {
            for (int i; w >> i;) f.stairs.back().landings.push_back(i);
        } else if (tag == "RECORD" && !f.stairs.empty()) {
            for (std::string v; w >> v;) f.stairs.back().record.push_back(v);
        } else if (tag == "TREADS" && !f.stairs.empty()) {
            int n = 0;
            w >> n;
            for (double z; w >> z;) f.stairs.back().treads.push_back(z);
        } else if (tag == "PLAN" && !f.stairs.empty()) {
            f.stairs.back().plan.push_back(rest(w));
        } else if (tag == "DEF") {
            f.lines.push_back(rest(w));
        } else if (tag == "LOOSE") {
            std::string type;
            int colour = 0, n = 0;
            w >> type >> colour >> n;
            f.loose[type + " " + std::to_string(colour)] = n;
        }
    });
    return f;
}

// Script lines: a layer made current (colour 1 for the red sides), lines and 3-point arcs.
inline std::string layer(const std::string& name, int colour)
{
    return "-LAYER\nMake\n" + name + "\nColor\n" + std::to_string(colour) + "\n" + name + "\n\n";
}
inline std::string lineOf(double x1, double y1, double x2, double y2)
{
    std::ostringstream s;
    s << "LINE\n" << x1 << "," << y1 << "\n" << x2 << "," << y2 << "\n\n";
    return s.str();
}
inline std::string arcOf(double cx, double cy, double r, double a0, double a1)
{
    std::ostringstream s;
    s.precision(12);
    auto at = [&](double a) {
        std::ostringstream p;
        p.precision(12);
        p << cx + r * std::cos(a) << "," << cy + r * std::sin(a);
        return p.str();
    };
    s << "ARC\n" << at(a0) << "\n" << at((a0 + a1) / 2) << "\n" << at(a1) << "\n";
    return s.str();
}

// In the house's room at the upper right (505..970 x 405..770): a straight flight 100 wide
// going up +y from (600, 415), `n` step lines 30 apart, the later ones drawn 10 beyond both
// sides as a user draws them.
inline constexpr double kY0 = 415;
inline std::string straightDefinition(int n)
{
    const double top = kY0 + 30.0 * (n - 1) + 10;
    std::string s = layer("LATI", 1) + lineOf(600, kY0, 600, top) + lineOf(700, kY0, 700, top) + layer("GRADINI", 3) +
                    lineOf(600, kY0, 700, kY0);
    for (int i = 1; i < n; ++i) s += lineOf(590, kY0 + 30.0 * i, 710, kY0 + 30.0 * i);
    return s;
}
inline const char* kPickFirstStep = "650,415\n";
inline const char* kSelectStraight = "C\n580,410\n720,765\n\n";

// A quarter turn about (600, 450) from +x to +y, inner radius 100, outer 250, a step line every
// 15 degrees; the inner arc drawn clockwise, the outer counter-clockwise.
inline std::string curvedDefinition()
{
    const double pi = std::acos(-1.0);
    std::string s =
        layer("LATI", 1) + arcOf(600, 450, 100, pi / 2, 0) + arcOf(600, 450, 250, 0, pi / 2) + layer("GRADINI", 3);
    for (int i = 0; i <= 6; ++i) {
        const double a = i * pi / 12;
        s += lineOf(600 + 100 * std::cos(a), 450 + 100 * std::sin(a), 600 + 250 * std::cos(a), 450 + 250 * std::sin(a));
    }
    return s;
}

class StairHostTest : public ::testing::Test {
protected:
    // The house with `script` run on it, saved as name.dxf and plotted; the host's output.
    std::string run(const std::string& name, const std::string& script, bool mayFail = false)
    {
        cadhost_test::HostRun r;
        dxf = houserun::runOn(name, script, houserun::houseDrawing(), &r, mayFail);
        out = r.out;
        return dxf;
    }
    std::string dxf, out;
};

// The file without its handle seed, which an undone command leaves advanced.
inline std::string withoutHandleSeed(const std::string& path)
{
    std::string text = cadhost_test::readFile(path);
    const std::size_t at = text.find("$HANDSEED");
    if (at == std::string::npos) return text;
    // "$HANDSEED", the group code, the value.
    std::size_t end = at;
    for (int line = 0; line < 3 && end != std::string::npos; ++line) end = text.find('\n', end + 1);
    return end == std::string::npos ? text : text.erase(at, end - at);
}

} // namespace stairhost
