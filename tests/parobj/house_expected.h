// The example house with its openings as the saved drawing must hold it: every LINE, ARC and
// INSERT of model space as ezdxf reads it after a strict audit, against the hand computation.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/tools/dxf_check.h"

namespace house {

// Every LINE, ARC and INSERT of model space, one line each, after a strict audit; an INSERT
// with whether its block holds entities and the object applications it carries. The 3-D faces
// of the walls, made where automatic 3-D is on, are not listed.
inline constexpr const char* kReader = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors or auditor.has_fixes:
    print("AUDIT", len(auditor.errors), len(auditor.fixes))
def n(v):
    return "%g" % (round(v, 2) + 0)
def p(v):
    return "%s,%s" % (n(v[0]), n(v[1]))
apps = ["EDFX5$_$PARAMETRI-", "EDFX5$_$TAG3DISTR-", "EDFX5$_$PILASTROSTR-"]
for e in doc.modelspace():
    t, d = e.dxftype(), e.dxf
    if t == "LINE":
        print(t, d.layer, p(d.start), p(d.end))
    elif t == "ARC":
        print(t, d.layer, p(d.center), n(d.radius), n(d.start_angle), n(d.end_angle))
    elif t == "INSERT":
        blk = doc.blocks[d.name]
        print(t, d.layer, p(d.insert), n(d.rotation), "block" if len(blk) > 0 else "empty",
              " ".join(a for a in apps if e.has_xdata(a)))
)PY";

// The lines the reader prints for the drawing at `dxf` (`scratch` takes the reader script).
inline std::multiset<std::string> readBack(const std::string& dxf, const std::filesystem::path& scratch,
                                           std::string& error)
{
    // One a process: tests running at once would read the script while another writes it.
    const std::string reader = (scratch / ("leggi_casa_" + std::to_string(getpid()) + ".py")).string();
    std::ofstream(reader) << kReader;
    const dxfcheck::Run r = dxfcheck::python({reader, dxf});
    error = r.ok() ? std::string() : r.err + r.out;
    std::multiset<std::string> got;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) got.insert(l);
    return got;
}

// The walls of examples/casa_muri.scr with a door, two windows, a corner window, a pillar and
// an arched opening inserted as examples/casa.scr inserts them.
inline std::multiset<std::string> expected()
{
    const std::string ext = "EDFX2DMURIEST$0", part = "EDFX2DTRAMEZZI$0", ca = "EDFX2DMURICA$0";
    auto line = [](const std::string& layer, const char* a, const char* b) {
        return "LINE " + layer + " " + a + " " + b;
    };
    const std::string opening = " block EDFX5$_$PARAMETRI- EDFX5$_$TAG3DISTR-";
    return {
        // Untouched faces.
        line(ext, "-30,830", "-30,-30"), line(ext, "0,800", "0,405"), line(ext, "495,800", "0,800"),
        line(ext, "0,395", "0,0"), line(part, "495,0", "495,395"), line(part, "0,395", "495,395"),
        line(part, "0,405", "495,405"), line(ca, "1100,185", "1300,185"), line(ca, "1100,215", "1300,215"),
        // The door of 80: its fixed point at its far jamb, typed 100 from the wall's end at x = 0,
        // turned by 180 degrees: jambs at x = 100 and 180 on both faces.
        "INSERT EDFXAPERTURE$0 180,0 180" + opening, line(ext, "100,0", "0,0"), line(ext, "180,0", "495,0"),
        line(ext, "100,-30", "-30,-30"),
        // The window of 100 measured from the partition's face at x = 505: jambs at 605 and 705.
        "INSERT EDFXAPERTURE$0 605,800 0" + opening, line(ext, "705,800", "1000,800"),
        line(ext, "605,800", "505,800"), line(ext, "705,830", "1030,830"), line(ext, "605,830", "-30,830"),
        // The window measured 150 from the bottom end of the right wall: jambs at y = 150, 250.
        "INSERT EDFXAPERTURE$0 1000,250 270" + opening, line(ext, "1000,250", "1000,800"),
        line(ext, "1030,250", "1030,830"),
        // The corner window takes 100 of each wall from the inner corner (1000, 0), turned
        // towards the outer corner; the faces of both walls stop at x = 900 and y = 100.
        "INSERT EDFXAPERTURE$0 1000,0 315" + opening, line(ext, "1000,100", "1000,150"),
        line(ext, "1030,100", "1030,150"), line(ext, "900,0", "505,0"), line(ext, "900,-30", "180,-30"),
        // The pillar of 30 x 40 centred at (500, 600) interrupts both partition faces at y = 580, 620.
        "INSERT EDFXSTRUTTURE$0 500,600 0 block EDFX5$_$PARAMETRI- EDFX5$_$PILASTROSTR-",
        line(part, "505,0", "505,580"), line(part, "505,620", "505,800"), line(part, "495,405", "495,580"),
        line(part, "495,620", "495,800"),
        // The arched opening of chord 100 on the inner radius 185 at angle 0: both arcs open
        // between -asin(50/185) and +asin(50/185), 344.32 and 15.68 degrees, each arc running
        // up to the opening and on from it.
        "INSERT EDFXAPERTURE$0 1300,400 0" + opening, "ARC " + ca + " 1300,400 185 270 344.32",
        "ARC " + ca + " 1300,400 185 15.68 90", "ARC " + ca + " 1300,400 215 270 344.32",
        "ARC " + ca + " 1300,400 215 15.68 90"};
}

} // namespace house
