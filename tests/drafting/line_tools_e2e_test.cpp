// The survey corrections of wall lines run by the console host as a user answers them, on wall
// lines of the ground floor (layer EDFX2DMURI$0) laid by each row, the saved drawing read back
// by ezdxf: every corrected end where the geometry done by hand puts it, joined lines following
// it, and UNDO giving each change back exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

using Line = std::array<double, 4>; // x1 y1 x2 y2

// Builds the commands that make the wall layer current and draw each segment. The blank line after
// every pair of points ends that LINE, so each array becomes an entity of its own, in the given
// order.
std::string wallLines(const std::vector<Line>& lines)
{
    std::string s = "-LAYER\nM\nEDFX2DMURI$0\n\n";
    for (const Line& l : lines) {
        std::ostringstream o;
        // 17 significant digits carry a double through text unchanged; the stream's default of 6
        // would round longer coordinates and could open or close a joint between lines.
        o.precision(17);
        o << "LINE\n" << l[0] << "," << l[1] << "\n" << l[2] << "," << l[3] << "\n\n";
        s += o.str();
    }
    return s;
}

// Reads the LINE entities of model space in file order, x and y only. Python's repr prints enough
// digits to give the same double back, so no accuracy is lost before the comparison.
std::vector<Line> savedLines(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
if a.errors or a.fixes:
    print("AUDIT", len(a.errors), len(a.fixes)); sys.exit(1)
for e in d.modelspace().query('LINE'):
    print(repr(e.dxf.start.x), repr(e.dxf.start.y), repr(e.dxf.end.x), repr(e.dxf.end.y))
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<Line> v;
    std::istringstream in(r.out);
    // Stops at the first thing that is not a number. After an audit finding the output starts with
    // a word, so the result is empty and the caller's size check fails too.
    for (Line l; in >> l[0] >> l[1] >> l[2] >> l[3];) v.push_back(l);
    return v;
}

// Nothing is drawn beforehand here: the script has to bring its own lines, normally through
// wallLines.
std::string run(const std::string& name, const std::string& script, std::string* out = nullptr)
{
    const std::string dxf = cadhost_test::scratchDir() + "/" + name + ".dxf";
    std::filesystem::remove(dxf);
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, {"--save", dxf});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out) *out = r.out;
    return dxf;
}

// About 82.46. Turning keeps the length, so a line turned a quarter off the x axis has its free
// end this far above or below the end that stays.
const double kDiag = std::sqrt(80.0 * 80 + 20 * 20); // |(0,0)-(80,20)|

// The lines laid, the answers typed and the lines expected. Lines are compared by index, so a
// correction must edit a line in place; a line drawn by the answers themselves, as in the ALTRO
// row, comes last.
struct Row {
    const char* name;
    std::vector<Line> before;
    std::string answers;
    std::vector<Line> after;
    const char* said = "";
};

TEST(LineTools, CorrectedEndsLandWhereTheGeometryPutsThem)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // A reference along x, a line from the origin to turn, a wall line that starts on its far
    // end (it follows) and one that ends 0.001 away (it does not).
    const std::vector<Line> corner = {{0, 0, 100, 0}, {0, 0, 80, 20}, {80, 20, 150, 20}, {200, 50, 80.001, 20}};
    // About 58.31, the length of (0,10)-(50,40); laid along the x axis from (0,10) the line ends
    // at (58.31, 10).
    const double l2 = std::sqrt(50.0 * 50 + 30 * 30);
    // Worked by hand: NLUNG with 100 takes (30,40), 50 from the origin, to (60,80). RTLINEA with
    // 30, 40 and 50 has 30² + 40² = 50², a right angle, so the second line ends at (0,40); a
    // diagonal of 80 exceeds 30 + 40 and is refused. RTPUNTI on a segment of 40 with 30 and 50
    // gives (0,30). Swapping the two points gives the same end, so the 30 is measured from where
    // the picked line starts and not from the first point given.
    const std::vector<Row> rows = {
        {"ROLINEA turns the line a quarter turn off the reference", corner, "ROLINEA\n50,0\n8,2\n",
         {{0, 0, 100, 0}, {0, 0, 0, kDiag}, {0, kDiag, 150, 20}, {200, 50, 80.001, 20}}},
        {"ROLINEA below the reference turns clockwise", {{0, 0, 100, 0}, {0, 0, 80, -20}}, "ROLINEA\n50,0\n8,-2\n",
         {{0, 0, 100, 0}, {0, 0, 0, -kDiag}}},
        {"ROLINEA picked near the far end keeps that end", {{0, 0, 100, 0}, {0, 0, 80, 20}}, "ROLINEA\n50,0\n72,18\n",
         {{0, 0, 100, 0}, {80, 20 - kDiag, 80, 20}}},
        {"RPLINEA lays the line along the reference", {{0, 0, 100, 0}, {0, 10, 50, 40}}, "RPLINEA\n50,0\n5,13\n",
         {{0, 0, 100, 0}, {0, 10, l2, 10}}},
        {"RPLINEA refuses a line starting on the reference", {{0, 0, 100, 0}, {0, 0, 30, 30}}, "RPLINEA\n50,0\n3,3\n",
         {{0, 0, 100, 0}, {0, 0, 30, 30}}, "Le due linee verrebbero sovrapposte: non è possibile"},
        {"NLUNG doubles a line; joined lines stay; Enter and Escape ask for the next line",
         {{0, 0, 30, 40}, {30, 40, 90, 40}}, "NLUNG\n3,4\n100\n3,4\n\n3,4\n*cancel*\n5000,5000\n*cancel*\n",
         {{0, 0, 60, 80}, {30, 40, 90, 40}}},
        {"NLUNG on a line outside the wall layers asks again",
         {{0, 0, 30, 40}}, "-LAYER\nM\nALTRO\n\nLINE\n0,100\n50,100\n\nNLUNG\n25,100\n3,4\n25\n*cancel*\n",
         {{0, 0, 15, 20}, {0, 100, 50, 100}}, "Entità non è su un layer valido"},
        {"RTLINEA with 30, 40 and 50 makes the second line perpendicular", {{0, 0, 30, 0}, {0, 0, 25, 25}},
         "RTLINEA\n3,0\n12.5,12.5\n30\n40\n50\n*cancel*\n", {{0, 0, 30, 0}, {0, 0, 0, 40}}},
        {"RTLINEA with a diagonal of 80 closes no triangle", {{0, 0, 30, 0}, {0, 0, 25, 25}},
         "RTLINEA\n3,0\n12.5,12.5\n30\n40\n80\n*cancel*\n", {{0, 0, 30, 0}, {0, 0, 25, 25}},
         "Punto di intersezione non calcolabile"},
        {"RTLINEA on lines that do not meet", {{0, 0, 30, 0}, {0, 5, 25, 25}}, "RTLINEA\n3,0\n12.5,15\n*cancel*\n",
         {{0, 0, 30, 0}, {0, 5, 25, 25}}, "Gli estremi non si toccano nel vertice del triangolo"},
        {"RTLINEA with every length kept changes nothing", {{0, 0, 30, 0}, {0, 0, 25, 25}},
         "RTLINEA\n3,0\n12.5,12.5\n\n\n\n*cancel*\n", {{0, 0, 30, 0}, {0, 0, 25, 25}}},
        {"RTPUNTI closes the triangle on a fixed segment", {{0, 0, 20, 20}}, "RTPUNTI\n0,0\n40,0\n10,10\n30\n50\n",
         {{0, 0, 0, 30}}, "Lunghezza segmento evidenziato =40.0000"},
        {"RTPUNTI with the points given the other way round", {{0, 0, 20, 20}}, "RTPUNTI\n40,0\n0,0\n10,10\n30\n50\n",
         {{0, 0, 0, 30}}},
        {"RTPUNTI on two coincident points", {{0, 0, 20, 20}}, "RTPUNTI\n5,5\n5,5\n", {{0, 0, 20, 20}},
         "Valore nullo della distanza non valido."},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const std::vector<Line> got = savedLines(run("lines" + std::to_string(n++), wallLines(row.before) + row.answers, &out));
        if (*row.said) EXPECT_NE(out.find(row.said), std::string::npos) << out;
        // Has to stop the test, since the loop below indexes row.after by the position in got.
        ASSERT_EQ(got.size(), row.after.size()) << out;
        // The slack covers the rounding of the square roots. It is far below the 0.001 gap in the
        // corner lines, so an end that wrongly followed would be noticed.
        for (std::size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], row.after[i][k], 1e-9) << "line " << i << " value " << k;
    }
}

// The same corner without the line that stops short, so ROLINEA also has a joined line to give
// back.
TEST(LineTools, UndoGivesEachCorrectionBackExactly)
{
    const std::vector<Line> lines = {{0, 0, 100, 0}, {0, 0, 80, 20}, {80, 20, 150, 20}};
    const std::string before = cadhost_test::scratchDir() + "/lines_undo_before.dxf";
    const std::string after = cadhost_test::scratchDir() + "/lines_undo_after.dxf";
    int n = 0;
    // NLUNG and RTLINEA ask for another line when done, so *cancel* must end them before UNDO can
    // be read as a command. The lengths for RTLINEA and RTPUNTI do close a triangle: 100 + 70
    // exceeds 150, and so does 100 + 90.
    for (const char* c : {"ROLINEA\n50,0\n8,2\n", "RPLINEA\n50,0\n8,2\n", "NLUNG\n8,2\n200\n*cancel*\n",
                          "RTLINEA\n3,0\n8,2\n100\n70\n150\n*cancel*\n", "RTPUNTI\n0,0\n100,0\n8,2\n90\n150\n"}) {
        SCOPED_TRACE(c);
        // The lines are laid before the first save, so both files hold them and any difference
        // comes from the correction or its undoing.
        run("lines_undo" + std::to_string(n++),
            wallLines(lines) + cadhost_test::saveAs(before) + c + "UNDO\n1\n" + cadhost_test::saveAs(after));
        EXPECT_EQ(cadhost_test::savedDrawingPart(after), cadhost_test::savedDrawingPart(before));
    }
}

} // namespace
