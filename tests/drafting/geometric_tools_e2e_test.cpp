// The geometric drafting commands run by the console host as a user answers them, each row on
// the entities it lays first, the saved drawing read back by ezdxf: breaks, wall lines broken
// along a path, offsets, a rectangle, a rotation and lines joined land where the geometry done
// by hand puts them, and UNDO gives each change back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

// One line per entity of model space: "LINE layer x1 y1 z1 x2 y2 z2", "ARC layer cx cy r a0 a1",
// "CIRCLE layer cx cy r", other types by name and layer.
std::vector<std::string> savedEntities(const std::string& dxf)
{
    // The reader prints the entities in model space order, so a test's expected list must follow
    // that order too. Values within 5e-7 of zero print as 0.000000, which keeps a tiny negative
    // rest from showing as -0.000000. Arc angles are brought into 0 to 360, so an end at 360 reads
    // as 0.
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes)); sys.exit(1)
def f(v): return "%.6f" % (0.0 if abs(v) < 5e-7 else v)
for e in d.modelspace():
    t = e.dxftype()
    if t == 'LINE':
        s, g = e.dxf.start, e.dxf.end
        print(t, e.dxf.layer, *[f(v) for v in (s.x, s.y, s.z, g.x, g.y, g.z)])
    elif t == 'ARC':
        c = e.dxf.center
        print(t, e.dxf.layer, *[f(v) for v in (c.x, c.y, e.dxf.radius, e.dxf.start_angle % 360, e.dxf.end_angle % 360)])
    elif t == 'CIRCLE':
        c = e.dxf.center
        print(t, e.dxf.layer, *[f(v) for v in (c.x, c.y, e.dxf.radius)])
    else:
        print(t, e.dxf.layer)
)", dxf});
    // A failed read does not stop the test here: the AUDIT line, if there is one, comes back as an
    // entity, so the caller's comparison fails as well.
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<std::string> v;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
}

std::string run(const std::string& name, const std::string& script, std::string* out = nullptr)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    // The file of an earlier run goes first; otherwise a host that saved nothing would have its
    // old drawing read back as the new result.
    std::filesystem::remove(dxf);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, {"--save", dxf});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    return dxf;
}

// M makes the layer and leaves it current, so whatever a script draws next without naming a layer
// lies on the walls. The empty answer ends the layer command.
const std::string kWall = "-LAYER\nM\nEDFX2DMURI$0\n\n";
const std::string kLayer0 = "-LAYER\nS\n0\n\n";

// Has to round as the reader's own f does, six decimals and the same 5e-7 limit about zero,
// because the tests compare whole lines of text and not numbers.
std::string fmt(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    return b;
}

// One z serves both ends, which is enough for lines drawn flat at a storey's level.
std::string line(const char* layer, double x1, double y1, double x2, double y2, double z = 0)
{
    return std::string("LINE ") + layer + " " + fmt(x1) + " " + fmt(y1) + " " + fmt(z) + " " + fmt(x2) + " " + fmt(y2) +
           " " + fmt(z);
}

// The entities are the whole model space after the script, not just what the command added. A row
// that leaves `said` out has its output unchecked.
struct Row {
    const char* name;
    std::string script;
    std::vector<std::string> entities;
    const char* said = "";
};

TEST(GeometricTools, EachCommandDrawsWhatTheGeometrySays)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // SLA: the path (30,-10) -> (200,10) enters the upper half circle about (200,0) of radius 20.
    const double dx = 170, dy = 20; // direction of that path segment
    // With the centre moved to the origin, a point of the segment is (ox + t dx, oy + t dy), and
    // setting its squared distance to 20 * 20 gives qa t² + qb t + qc = 0.
    const double ox = 30 - 200, oy = -10; // its start from the centre
    const double qa = dx * dx + dy * dy, qb = 2 * (ox * dx + oy * dy), qc = ox * ox + oy * oy - 400;
    // The smaller root is where the path enters the circle: t is about 0.892, the point about
    // (-18.4, 7.8) from the centre, the angle about 156.9 degrees. The larger root, about 1.095,
    // lies past the segment's end, so the arc is cut once.
    const double t = (-qb - std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
    const double cut = std::atan2(oy + t * dy, ox + t * dx) * 180 / M_PI;
    // The path crosses y = 0 at x = 15 and x = 25, which cuts the wall line into three. Its last
    // segment meets y = 0 again at x = 115, but the line ends at 100, so no fourth piece is
    // expected.
    const std::string sla = kWall + "LINE\n0,0\n100,0\n\nARC\n220,0\n200,20\n180,0\n" +
                            "SLA\n10,-10\n20,10\n30,-10\n200,10\n\n";
    // Some results worked by hand: offsetting the circle of radius 5 inwards by 10 leaves no
    // radius, so it is refused, while outwards gives 15. Turning from 30 to 120 degrees is a
    // quarter turn, taking (10,0) to (0,10). Lines at an angle are joined by one line between
    // their farthest ends, (0,0) and (10,20), not by a corner at (10,0). After a refused pick the
    // script simply gives the next answer to the same question.
    const std::vector<Row> rows = {
        {"BREAKA splits a line at a point", "LINE\n0,0\n100,0\n\nBREAKA\n50,0\n30,0\n",
         {line("0", 0, 0, 30, 0), line("0", 30, 0, 100, 0)}},
        {"BREAKA on a text asks again", "TEXT\n0,50\n5\n0\nuno\nLINE\n0,0\n100,0\n\nBREAKA\n1,51\n50,0\n30,0\n",
         {"TEXT 0", line("0", 0, 0, 30, 0), line("0", 30, 0, 100, 0)}, "Oggetto selezionato non può essere spezzato"},
        {"BREAKX cuts a piece out", "LINE\n0,0\n100,0\n\nBREAKX\n50,0\n20,0\n60,0\n",
         {line("0", 0, 0, 20, 0), line("0", 60, 0, 100, 0)}},
        {"SLA breaks a wall line at both crossings and the arc inside the path only", sla,
         {line("EDFX2DMURI$0", 0, 0, 15, 0), "ARC EDFX2DMURI$0 200.000000 0.000000 20.000000 0.000000 " + fmt(cut),
          line("EDFX2DMURI$0", 15, 0, 25, 0), line("EDFX2DMURI$0", 25, 0, 100, 0),
          "ARC EDFX2DMURI$0 200.000000 0.000000 20.000000 " + fmt(cut) + " 180.000000"}},
        {"SLA leaves lines off the wall layers alone", "LINE\n0,0\n100,0\n\nSLA\n10,-10\n20,10\n\n",
         {line("0", 0, 0, 100, 0)}},
        {"OFFSETCL: a circle inside refused, outside grown, a line to either side, on the current layer",
         "CIRCLE\n0,0\n5\nLINE\n0,100\n100,100\n\n-LAYER\nM\nOFFS\n\nOFFSETCL\n10\n5,0\n1,1\n5,0\n20,20\n50,100\n50,120\n"
         "50,100\n50,80\n*cancel*\n",
         {"CIRCLE 0 0.000000 0.000000 5.000000", line("0", 0, 100, 100, 100), "CIRCLE OFFS 0.000000 0.000000 15.000000",
          line("OFFS", 0, 110, 100, 110), line("OFFS", 0, 90, 100, 90)},
         "Impossibile eseguire l'offset di questo oggetto"},
        {"OFFSETCL on an arc, the side point inside", "ARC\n20,0\n0,20\n-20,0\nOFFSETCL\n5\n0,20\n0,1\n*cancel*\n",
         {"ARC 0 0.000000 0.000000 20.000000 0.000000 180.000000", "ARC 0 0.000000 0.000000 15.000000 0.000000 180.000000"}},
        {"OFFSETCL with Enter takes the stored distance", "LINE\n0,0\n100,0\n\nOFFSETCL\n\n50,0\n50,5\n*cancel*\n",
         {line("0", 0, 0, 100, 0), line("0", 0, 10, 100, 10)}},
        {"RETTANGL draws four wall lines", "RETTANGL\n0,0\n4,3\n",
         {line("EDFX2DMURI$0", 0, 0, 0, 3), line("EDFX2DMURI$0", 0, 3, 4, 3), line("EDFX2DMURI$0", 4, 3, 4, 0),
          line("EDFX2DMURI$0", 4, 0, 0, 0)}},
        {"RETTANGL at floor level 3 on that storey's wall layer", "EDFXSETVAR\nSQPAV\n3\nRETTANGL\n0,0\n4,3\n",
         {line("EDFX2DMURI$3", 0, 0, 0, 3, 3), line("EDFX2DMURI$3", 0, 3, 4, 3, 3), line("EDFX2DMURI$3", 4, 3, 4, 0, 3),
          line("EDFX2DMURI$3", 4, 0, 0, 0, 3)}},
        {"RETTANGL with Enter at the first corner", "RETTANGL\n\n1,1\n5,4\n",
         {line("EDFX2DMURI$0", 1, 1, 1, 4), line("EDFX2DMURI$0", 1, 4, 5, 4), line("EDFX2DMURI$0", 5, 4, 5, 1),
          line("EDFX2DMURI$0", 5, 1, 1, 1)}},
        {"ROTUGUALE turns by the difference of the angles", "LINE\n10,0\n20,0\n\nROTUGUALE\n15,0\n\n0,0\n30\n120\n",
         {line("0", 0, 10, 0, 20)}},
        {"ULINEE joins collinear lines between their farthest ends",
         "LINE\n10,0\n0,0\n\nLINE\n20,0\n30,0\n\nULINEE\n5,0\n25,0\n\n", {line("0", 0, 0, 30, 0)}},
        {"ULINEE joins lines at an angle", "LINE\n0,0\n10,0\n\nLINE\n10,5\n10,20\n\nULINEE\n5,0\n10,15\n\n",
         {line("0", 0, 0, 10, 20)}},
        {"ULINEE leaves parallel lines side by side apart",
         "LINE\n0,50\n10,50\n\nLINE\n20,60\n30,60\n\nULINEE\n5,50\n25,60\n\n",
         {line("0", 0, 50, 10, 50), line("0", 20, 60, 30, 60)}, "Le linee sono parallele ma non allineate"},
        {"ULINEE: a circle, then the first line again, are refused",
         "LINE\n0,0\n10,0\n\nLINE\n20,0\n30,0\n\nCIRCLE\n50,50\n5\nULINEE\n55,50\n5,0\n5,0\n55,50\n25,0\n\n",
         {line("0", 0, 0, 30, 0), "CIRCLE 0 50.000000 50.000000 5.000000"},
         "La prima linea non può essere selezionata una seconda volta"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        // The counter gives each row a drawing of its own, so a failed row's file is still there
        // to look at after the later rows have run.
        const std::vector<std::string> got = savedEntities(run("geom" + std::to_string(n++), row.script, &out));
        EXPECT_EQ(got, row.entities) << out;
        if (*row.said) EXPECT_NE(out.find(row.said), std::string::npos) << out;
    }
}

TEST(GeometricTools, UndoGivesEachChangeBackExactly)
{
    const std::string before = cadhost_test::scratchDir() + "/geom_undo_before.dxf";
    const std::string after = cadhost_test::scratchDir() + "/geom_undo_after.dxf";
    // Two horizontal wall lines and an upright one, laid anew for each command. The SLA path goes
    // up at x = 10 and slants back down to (20,-10), crossing both horizontals twice, so one UNDO
    // has to mend four breaks.
    const std::string lines = kWall + "LINE\n0,0\n100,0\n\nLINE\n0,50\n100,50\n\nLINE\n200,0\n200,50\n\n";
    int n = 0;
    for (const char* c : {"BREAKA\n50,0\n30,0\n", "BREAKX\n50,0\n20,0\n60,0\n", "SLA\n10,-10\n10,60\n20,-10\n\n",
                          "OFFSETCL\n10\n50,0\n50,5\n*cancel*\n", "RETTANGL\n0,0\n4,3\n",
                          "ROTUGUALE\n50,0\n\n0,0\n0\n90\n", "ULINEE\n50,0\n50,50\n\n"}) {
        SCOPED_TRACE(c);
        // The first save stands after the lines and before the command, the second after a single
        // UNDO step. A command that left its changes in several steps, such as the four lines of
        // RETTANGL, would show as a difference.
        run("geom_undo" + std::to_string(n++),
            lines + cadhost_test::saveAs(before) + c + "UNDO\n1\n" + cadhost_test::saveAs(after));
        EXPECT_EQ(cadhost_test::savedDrawingPart(after), cadhost_test::savedDrawingPart(before));
    }
}

} // namespace
