// The dimension chain commands on the example house of examples/casa.scr, run by the console
// host as a user types them, the saved drawing read back by ezdxf (audit clean): every
// dimension's value is the distance of its two points along the dimension line, and the chains
// measure the house as its walls were typed: walls 30 thick outside, partitions 10 thick at
// x = 495..505, the front door at x = 100..180, the corner window at x = 900..1030 and y =
// -30..100 outside, the back window at x = 605..705, the right one at y = 150..250.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drafting/drafting_house.h"
#include "tests/tools/dxf_check.h"

namespace {

using drafting_test::house;
using drafting_test::kAuditedDrawing;
using drafting_test::runOnHouse;

struct Dim {
    std::string layer;
    double measured = 0, between = 0; // ezdxf's measurement; the points' distance along the line
};

// The DIMENSIONs of model space in drawing order.
std::vector<Dim> savedDimensions(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", kAuditedDrawing + R"(
for e in d.modelspace():
    if e.dxftype() != 'DIMENSION':
        continue
    p, q = e.dxf.defpoint2, e.dxf.defpoint3
    ang = math.radians(e.dxf.get('angle', 0.0))
    along = abs((p.x - q.x) * math.cos(ang) + (p.y - q.y) * math.sin(ang))
    print(e.dxf.layer, "%.9f %.9f" % (e.get_measurement(), along))
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<Dim> v;
    std::istringstream in(r.out);
    for (Dim d; in >> d.layer >> d.measured >> d.between;) v.push_back(d);
    return v;
}

struct Row {
    const char* name;
    std::string script;
    const char* layer;
    std::vector<double> chain; // the dimensions in drawing order, the overall one last when asked
    const char* said = "";
};

void checkRows(const std::vector<Row>& rows, const char* prefix)
{
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        const std::string dxf = runOnHouse(std::string(prefix) + std::to_string(n++), row.script, &out);
        if (*row.said) {
            EXPECT_NE(out.find(row.said), std::string::npos) << out;
        }
        const std::vector<Dim> dims = savedDimensions(dxf);
        std::vector<double> got;
        for (const Dim& d : dims) {
            EXPECT_EQ(d.layer, row.layer);
            EXPECT_NEAR(d.measured, d.between, 1e-6);
            got.push_back(d.measured);
        }
        ASSERT_EQ(got.size(), row.chain.size()) << out;
        // The library's openings stand within a few millionths of their typed places.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], row.chain[i], 1e-5) << "dimension " << i;
    }
}

TEST(DimensionChains, QeMeasuresTheHouseAlongALineOfPointsAndAlongItsFacades)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // Horizontal dimensions below the house; "S" asks for the overall one.
    const std::string horizontal = "QE\n@check 1002 1\n";
    checkRows(
        {
            {"a line of points across the house", horizontal + "@click 3\n500,-200\n-100,700\n1100,700\n\nS\n",
             "EDFX2DQ_E$0", {30, 495, 10, 495, 30, 1060}},
            {"the front facade with its jambs",
             horizontal + "@check 1010 1\n@click 4\n500,-200\n0,-30\n0,-30\nS\n",
             "EDFX2DQ_E$0", {130, 720, 80, 130, 1060}},
            // From the front facade round the right one (whose openings lie across the line)
            // to the back one with its window.
            {"the walk round the corner to the back facade",
             horizontal + "@check 1010 1\n@click 4\n500,-200\n0,-30\n300,830\nN\n",
             "EDFX2DQ_E$0", {130, 195, 100, 425, 80, 130}},
            // Vertical, from the right facade (the corner window, the window 150..250) round
            // the back one to the left one, which brings the front corner.
            {"the walk from the right facade to the left one", "QE\n@check 1010 1\n@click 4\n-200,400\n1030,500\n-30,400\nS\n",
             "EDFX2DQ_E$0", {130, 50, 100, 580, 860}},
            // A line along the house crosses only lines parallel to a vertical dimension line.
            {"no crossing within 45 degrees", "QE\n@check 1003 1\n@click 3\n-300,400\n-100,700\n1100,700\n\n",
             "EDFX2DQ_E$0", {}, "Punti e opzione orientamento non sono coerenti"},
            {"a path of one point", horizontal + "@click 3\n500,-200\n-100,700\n\n", "EDFX2DQ_E$0", {},
             "Non ci sono punti sufficienti per quotare"},
            {"cancelled", "QE\n@cancel\n", "", {}},
        },
        "qe");
}

TEST(DimensionChains, QpuntoAndQvMeasureARoomAndPickedVertices)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    checkRows(
        {
            // The kitchen from its left wall to the partition, through a point inside it.
            {"the kitchen's width", "QPUNTO\n@check 1002 1\n@ok\n250,200\nN\n\n", "EDFX2DQ_I$0", {495}},
            {"outside the house", "QPUNTO\n@check 1002 1\n@ok\n2000,2000\n\n", "EDFX2DQ_I$0", {},
             "Non ci sono facciate che incrociano la direzione di quotatura"},
            {"two vertices", "QV\n0\n500,-300\n-30,-30\n1030,-30\n\nN\n", "EDFX2DQ_E$0", {1060}},
            {"three vertices, Escape", "QV\n0\n500,-300\n-30,-30\n495,0\n1030,-30\n*cancel*\n", "", {}},
        },
        "qp");
}

} // namespace

namespace {

struct Mark {
    std::string name, layer, text;
    double x = 0, y = 0, scale = 0;
};

std::vector<Mark> savedMarks(const std::string& dxf, std::string& lastLineLayer)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", kAuditedDrawing + R"(
for e in d.modelspace():
    if e.dxftype() == 'INSERT' and e.dxf.name == 'EDFX--AQ':
        print("MARK", e.dxf.layer, e.attribs[0].dxf.text if e.attribs else '-', "%.9f %.9f %.9f" % (e.dxf.insert.x, e.dxf.insert.y, e.dxf.xscale))
    elif e.dxftype() == 'LINE':
        print("LINE", e.dxf.layer)
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<Mark> v;
    std::istringstream in(r.out);
    for (std::string tag; in >> tag;) {
        if (tag == "LINE") {
            in >> lastLineLayer;
            continue;
        }
        Mark m;
        in >> m.layer >> m.text >> m.x >> m.y >> m.scale;
        v.push_back(m);
    }
    return v;
}

} // namespace

TEST(LevelMarks, QaWritesTheHeightAlongYFromTheReferenceKeptForTheNextRun)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    // The reference at y = 100 stands at 300; the second run confirms it with Enter. A line
    // drawn afterwards goes onto the layer that was current before.
    const std::string dxf = runOnHouse("qa", "QA\n0,100\n300\n50,250\n0,-50\n\nQA\n\n10,400\n\nLINE\n0,0\n10,0\n\n");
    std::string lineLayer;
    const std::vector<Mark> marks = savedMarks(dxf, lineLayer);
    ASSERT_EQ(marks.size(), 3u);
    // As the host writes a length with the drawing's precision.
    const char* want[] = {"450", "150", "600"};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].text, want[i]) << i;
        EXPECT_EQ(marks[i].layer.find("2DQUOTE_ALZATO") == std::string::npos, false) << marks[i].layer;
        EXPECT_GT(marks[i].scale, 0);
    }
    EXPECT_EQ(lineLayer.find("2DQUOTE_ALZATO"), std::string::npos) << lineLayer;
}
