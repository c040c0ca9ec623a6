// The example house with its library objects (examples/casa.scr), drawn through the console host
// where the example draws it and at other origins and angles, read back by ezdxf in the house's
// own coordinates: the arched opening opens the curved wall over its own range and INTERROMPI
// "Tutto" run again cuts nothing more.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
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
    const dxfcheck::Run r = dxfcheck::run({"/usr/bin/python3", script, dxf});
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
    for (const std::string& a : drawing_frame::librarySupport()) args.push_back(a);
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

} // namespace
