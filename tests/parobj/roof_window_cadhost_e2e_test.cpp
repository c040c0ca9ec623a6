// Roof windows of the library put by OGGETTO through the console host on a pitch and on a slab
// laid over the example house: each element's INSERT shows a block whose faces leave the
// windows' rectangles open, and the element's xdata holds them as holes. Read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/hostinput.h"
#include "house_run.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/tools/dxf_check.h"

namespace {

// For every roof element: its handle, block name, the holes its xdata holds (each as its plan
// corners), the plan area of its faces that are not vertical, and the faces whose plan centre
// lies inside a hole.
const char* kElementFaces = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
aud = doc.audit()
if aud.has_errors or aud.has_fixes:
    print("AUDIT", len(aud.errors), len(aud.fixes))
def inside(p, ring):
    x, y = p
    c = False
    for i in range(len(ring)):
        (x1, y1), (x2, y2) = ring[i], ring[(i + 1) % len(ring)]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            c = not c
    return c
for e in doc.modelspace().query("INSERT"):
    if not e.has_xdata("EDFX5$_$VFALDA-"):
        continue
    rings, cur = [], None
    for t in e.get_xdata("EDFX5$_$VFALDA-"):
        if t.code == 1002 and t.value == "{":
            cur = []
        elif t.code == 1002:
            rings.append(cur)
        elif t.code == 1011 and cur is not None:
            cur.append((t.value[0], t.value[1]))
    holes = rings[1:]
    area, inHole = 0.0, 0
    for f in doc.blocks[e.dxf.name].query("3DFACE"):
        pts = []
        for v in (f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3):
            if not pts or abs(v[0] - pts[-1][0]) + abs(v[1] - pts[-1][1]) + abs(v[2] - pts[-1][2]) > 1e-9:
                pts.append((v[0], v[1], v[2]))
        if len(pts) > 3 and abs(pts[0][0] - pts[-1][0]) + abs(pts[0][1] - pts[-1][1]) + abs(pts[0][2] - pts[-1][2]) < 1e-9:
            pts.pop()
        a = 0.0
        for i in range(len(pts)):
            a += pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
        a = abs(a) / 2
        if a < 1e-6:
            continue
        area += a
        cx = sum(p[0] for p in pts) / len(pts)
        cy = sum(p[1] for p in pts) / len(pts)
        if any(inside((cx, cy), h) for h in holes):
            inHole += 1
    print("ELEMENT", e.dxf.handle, e.dxf.name, len(holes), "%.3f" % area, inHole,
          " ".join("%.2f,%.2f" % p for h in holes for p in h))
)PY";

struct Element {
    std::string block;
    int holes = 0;
    double faceArea = 0;
    int facesInHoles = 0;
    std::vector<std::pair<double, double>> holeCorners;
};

std::map<std::string, Element> readElements(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/falde_facce.py";
    cadhost_test::writeFile(py, kElementFaces);
    const dxfcheck::Run r = dxfcheck::python({py, dxf});
    EXPECT_TRUE(r.ok()) << r.err << r.out;
    EXPECT_EQ(r.out.find("AUDIT"), std::string::npos) << r.out;
    std::map<std::string, Element> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream w(line);
        std::string tag, handle;
        Element e;
        w >> tag >> handle >> e.block >> e.holes >> e.faceArea >> e.facesInHoles;
        for (std::string p; w >> p;)
            e.holeCorners.emplace_back(std::stod(p.substr(0, p.find(','))), std::stod(p.substr(p.find(',') + 1)));
        out[handle] = e;
    }
    return out;
}

// The example house with a pitch over its left half, rising 30 degrees to the north from 300
// at the south front, and a flat slab at 300 over its right half.
class RoofWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
        gch::resetHost();
        gcDocManager->appendDocument(houserun::houseDrawing());
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        rooftest::ElementSpec pitch;
        pitch.rings = {rooftest::onPitch({{-30, -30}, {500, -30}, {500, 830}, {-30, 830}}, {0, -30, 0}, 0.0, 30.0,
                                         300.0)};
        rooftest::makeElement(pitch, element[0]);
        rooftest::ElementSpec slab;
        slab.name = "SOLAIO";
        slab.thickness = -25.0;
        slab.rings = {{{500, -30, 300}, {1030, -30, 300}, {1030, 830, 300}, {500, 830, 300}}};
        rooftest::makeElement(slab, element[1]);
        for (int k = 0; k < 2; ++k) {
            OdRbList l(gcdbEntGet(element[k]));
            handle[k] = findResbufByCode(l.get(), 5)->resval.rstring;
        }
        drawing = cadhost_test::scratchDir() + "/casa_falde.dxf";
        ASSERT_EQ(odDxfWriteFile(gchWorkingDatabase(), drawing), eOk);
    }
    void TearDown() override
    {
        session.reset();
        gch::resetHost();
    }

    std::unique_ptr<gch::ScriptedSession> session;
    ads_name element[2]{};
    std::string handle[2], drawing;
};

TEST_F(RoofWindows, TheElementShowsTheBlockWithTheirHoles)
{
    const std::map<std::string, Element> before = readElements(drawing);
    ASSERT_EQ(before.size(), 2u);
    // Two windows of 78 x 98 on the pitch, one by its corner at (100, 150), one (the last) by
    // its centre at (250, 500) turned by 30 degrees; a window of 114 x 118 on the slab by its
    // corner.
    const std::string script = "OGGETTO\nLUCERNARIO\n#" + handle[0] + "\n100,150\n\n"
                               "OGGETTO\nLUCERNARIO\nParametri\n@select 1025 Finestra da tetto 114x118\n@ok\n#" +
                               handle[1] + "\n700,400\n\n"
                               "OGGETTO\nLUCERNARIO\nParametri\n@select 1025 Finestra da tetto 78x98\n@ok\n#" +
                               handle[0] + "\nCambia\n250,500\n30\n\n";
    cadhost_test::HostRun run;
    const std::string dxf = houserun::runOn("casa_lucernari", script, drawing, &run);
    EXPECT_EQ(run.out.find("Errore"), std::string::npos) << run.out;
    const std::map<std::string, Element> after = readElements(dxf);
    ASSERT_EQ(after.size(), 2u);

    const double pitchArea = 530.0 * 860.0, slabArea = 530.0 * 860.0;
    const double small = 78.0 * 98.0, large = 114.0 * 118.0;
    struct Want {
        int holes;
        double area; // plan area of one face of the element (the faces above and below count twice)
    };
    const Want want[2] = {{2, pitchArea - 2 * small}, {1, slabArea - large}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "pitch" : "slab");
        ASSERT_TRUE(before.count(handle[k]) && after.count(handle[k]));
        const Element& b = before.at(handle[k]);
        const Element& a = after.at(handle[k]);
        EXPECT_EQ(b.holes, 0);
        EXPECT_NEAR(b.faceArea, 2 * (k == 0 ? pitchArea : slabArea), 1e-3);
        // The INSERT shows a new block, and that block is open where the windows are.
        EXPECT_NE(a.block, b.block);
        EXPECT_EQ(a.holes, want[k].holes);
        EXPECT_NEAR(a.faceArea, 2 * want[k].area, 1e-3);
        EXPECT_EQ(a.facesInHoles, 0);
    }
    // The turned window's hole: its centre at (250, 500), its sides turned by 30 degrees.
    const Element& p = after.at(handle[0]);
    ASSERT_EQ(p.holeCorners.size(), 8u);
    bool turned = false;
    for (int h = 0; h < 2; ++h) {
        double cx = 0, cy = 0;
        for (int i = 0; i < 4; ++i) cx += p.holeCorners[4 * h + i].first / 4, cy += p.holeCorners[4 * h + i].second / 4;
        const auto& c0 = p.holeCorners[4 * h];
        const auto& c1 = p.holeCorners[4 * h + 1];
        const double side = std::atan2(c1.second - c0.second, c1.first - c0.first) * 180.0 / gPi;
        if (std::fabs(cx - 250) < 0.01 && std::fabs(cy - 500) < 0.01) {
            turned = true;
            EXPECT_NEAR(std::remainder(side - 30.0, 90.0), 0.0, 0.01) << side;
        }
    }
    EXPECT_TRUE(turned) << "no hole centred at (250, 500)";

    // The host's ERASE of the turned window closes its hole again, in the block shown too.
    const std::map<std::string, Element> erased = readElements(houserun::runOn("casa_lucernario_cancellato",
                                                                               "ERASE\nL\n\n", dxf));
    ASSERT_TRUE(erased.count(handle[0]));
    const Element& e = erased.at(handle[0]);
    EXPECT_NE(e.block, p.block);
    EXPECT_EQ(e.holes, 1);
    EXPECT_NEAR(e.faceArea, 2 * (pitchArea - small), 1e-3);
    EXPECT_EQ(e.facesInHoles, 0);
}

} // namespace
