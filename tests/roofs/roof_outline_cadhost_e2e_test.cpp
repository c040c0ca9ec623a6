// Slabs, single pitches and hip roofs over the example house, built through the console host as
// a user types them (dialog lines, points given twice, Annulla, a closed outline picked among
// loose lines), saved, read back by ezdxf (audit, the elements' rings and the 3DFACEs of their
// blocks in world coordinates) and looked at in a VPOINT view.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/roofs/roof_elements_reader.h"

namespace {

using roofread::Element;
using roofread::P3;
using roofread::readElements;

double planArea(const std::vector<P3>& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) a += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
    return a / 2;
}

double facesArea(const std::vector<std::vector<P3>>& faces)
{
    double a = 0;
    for (const auto& f : faces) a += std::fabs(planArea(f));
    return a;
}

// The example house, saved, with a square of four loose LINEs and a circle added by ezdxf: the
// outlines a user picks with "Contorno".
const std::string& houseDrawing()
{
    static const std::string dxf = [] {
        // One house per test process: ctest runs the tests in parallel processes.
        const std::string tag = std::to_string(::getpid());
        const std::filesystem::path dir = std::filesystem::path(cadhost_test::scratchDir()) / ("roofs_house" + tag);
        cadhost_test::runExampleHouse(dir);
        const std::string base = (dir / "casa.dxf").string();
        const std::string out = cadhost_test::scratchDir() + "/roofs_house_lines" + tag + ".dxf";
        const std::string py = cadhost_test::scratchDir() + "/roofs_add_lines.py";
        cadhost_test::writeFile(py, R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
for a, b in [((600, 200), (800, 200)), ((800, 400), (800, 200)), ((800, 400), (600, 400)), ((600, 200), (600, 400))]:
    msp.add_line(a, b)
msp.add_line((2000, 0), (2100, 0))
doc.saveas(sys.argv[2])
)PY");
        const dxfcheck::Run m = dxfcheck::run({"/usr/bin/python3", py, base, out});
        EXPECT_TRUE(m.ok()) << m.err;
        return out;
    }();
    return dxf;
}

cadhost_test::HostRun runOnHouse(const std::string& name, const std::string& script, const std::string& saved)
{
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {houseDrawing(), "--save", saved});
    return cadhost_test::runModuleScript(name, script, args);
}

class RoofOutlineHouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    }
};

// A slab over the house's outer faces with two holes: one typed (a point given twice, a vertex
// taken back with Annulla), one picked among loose lines. The triangulated faces cover the
// outline less the holes; every ring vertex lies at the underside height above the level.
TEST_F(RoofOutlineHouse, SlabWithTwoHoles)
{
    const std::string out = cadhost_test::scratchDir() + "/roofs_slab.dxf";
    const cadhost_test::HostRun r = runOnHouse("roofs_slab",
                                               "SOLAIO\n@click 4\n-30,-30\n1030,-30\n1030,830\n-30,830\n\n"
                                               "100,100\n300,100\n300,100\n250,250\nA\n300,300\n100,300\n\n"
                                               "C\n700,200\n\n",
                                               out);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
    ASSERT_TRUE(audit.ok()) << audit.err;
    const std::vector<Element> els = readElements(out);
    ASSERT_EQ(els.size(), 1u) << r.out;
    const Element& slab = els[0];
    EXPECT_EQ(slab.layer, "SOLAI");
    ASSERT_EQ(slab.rings.size(), 3u);
    EXPECT_EQ(slab.rings[0].size(), 4u);
    EXPECT_EQ(slab.rings[1].size(), 4u); // the repeated point counts once, the taken-back one not
    EXPECT_EQ(slab.rings[2].size(), 4u);
    for (const auto& ring : slab.rings)
        for (const P3& p : ring) EXPECT_DOUBLE_EQ(p.z, 275.0); // level 0 + the default underside
    const double expected = 1060.0 * 860.0 - 200.0 * 200.0 - 200.0 * 200.0;
    EXPECT_NEAR(std::fabs(planArea(slab.rings[0])) - std::fabs(planArea(slab.rings[1])) -
                    std::fabs(planArea(slab.rings[2])),
                expected, 1e-6);
    ASSERT_TRUE(slab.faces.count("3DSOLAI_I") && slab.faces.count("3DSOLAI_S"));
    EXPECT_NEAR(facesArea(slab.faces.at("3DSOLAI_I")), expected, 1e-3);
    EXPECT_NEAR(facesArea(slab.faces.at("3DSOLAI_S")), expected, 1e-3);
    for (const auto& f : slab.faces.at("3DSOLAI_I"))
        for (const P3& p : f) EXPECT_NEAR(p.z, 275.0, 1e-9);
    for (const auto& f : slab.faces.at("3DSOLAI_S"))
        for (const P3& p : f) EXPECT_NEAR(p.z, 300.0, 1e-9); // the default thickness above
}

// A single pitch at 45 degrees over the house: the slope is kept as 100 percent, so the pitch
// rises by its depth from the eaves through the first two vertices; a layer name the host
// refuses keeps the dialog open. A plane through three collinear points is refused with the
// alert, and nothing is built.
TEST_F(RoofOutlineHouse, SinglePitchAt45DegreesAndCollinearPlanePoints)
{
    const std::string out = cadhost_test::scratchDir() + "/roofs_t3d.dxf";
    const cadhost_test::HostRun r =
        runOnHouse("roofs_t3d",
                   "T3D\n@set 107 TETTI<1>\n@check 1027 1\n@check 1028 1\n@set 104 45\n@ok\n@set 107 TETTI\n@ok\n"
                   "-30,-30\n1030,-30\n1030,830\n-30,830\n\n\n\n\n"
                   "T3D\n@check 1027 0\n@ok\n0,1000\n100,1000\n100,1100\n0,1100\n\n\n0,0\n100,0\n200,0\n",
                   out);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Nome del layer non valido"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("I tre punti selezionati sono allineati e quindi non definiscono un piano"),
              std::string::npos)
        << r.out;
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
    ASSERT_TRUE(audit.ok()) << audit.err;
    const std::vector<Element> els = readElements(out);
    ASSERT_EQ(els.size(), 1u) << r.out;
    ASSERT_EQ(els[0].rings.size(), 1u);
    const std::vector<P3>& ring = els[0].rings[0];
    ASSERT_EQ(ring.size(), 4u);
    for (const P3& p : ring) EXPECT_NEAR(p.z - ring[0].z, p.y + 30.0, 1e-9) << p.x << "," << p.y;
}

// A hip roof over the house's outer perimeter, picked on one wall line: with the default
// overhang of 20 and slope of 30 percent, four pitches over the eaves rectangle of 1100 x 900,
// the ridge from x 400 to 600 at y 400, 450 x 0.3 above the eaves at 650. Looked at from
// VPOINT 1,-1,1: every corner drawn on the pitches' layers is a projected corner of their faces.
TEST_F(RoofOutlineHouse, HipRoofOverTheOuterPerimeter)
{
    const std::string out = cadhost_test::scratchDir() + "/roofs_tpad.dxf";
    const cadhost_test::HostRun r = runOnHouse("roofs_tpad", "TPAD\n@click 3\n2050,0\n-30,400\n", out);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Oggetto selezionato non è una linea o arco di un muro"), std::string::npos) << r.out;
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
    ASSERT_TRUE(audit.ok()) << audit.err;
    const std::vector<Element> els = readElements(out);
    ASSERT_EQ(els.size(), 4u) << r.out;
    int trapezoids = 0;
    std::vector<std::vector<P3>> faces;
    for (const Element& e : els) {
        ASSERT_EQ(e.rings.size(), 1u);
        const std::vector<P3>& ring = e.rings[0];
        EXPECT_NEAR(ring[0].z, 650.0, 1e-9);
        EXPECT_NEAR(ring[1].z, 650.0, 1e-9);
        for (size_t i = 2; i < ring.size(); ++i) {
            EXPECT_NEAR(ring[i].y, 400.0, 1e-9);
            EXPECT_TRUE(std::fabs(ring[i].x - 400.0) < 1e-9 || std::fabs(ring[i].x - 600.0) < 1e-9) << ring[i].x;
            EXPECT_NEAR(ring[i].z, 650.0 + 135.0, 1e-9);
        }
        trapezoids += ring.size() == 4;
        for (const auto& [layer, list] : e.faces) faces.insert(faces.end(), list.begin(), list.end());
    }
    EXPECT_EQ(trapezoids, 2);

    const std::string svg = cadhost_test::scratchDir() + "/roofs_tpad_view.svg";
    const std::string scr = cadhost_test::scratchDir() + "/roofs_tpad_view.scr";
    cadhost_test::writeFile(scr, "VPOINT\n1,-1,1\n");
    const cadhost_test::HostRun v = cadhost_test::runCadhost({"--quiet", "--script", scr, "--svg", svg, out});
    ASSERT_EQ(v.status, 0) << v.out << v.err;
    std::vector<std::array<double, 3>> corners;
    for (const auto& f : faces)
        for (const P3& p : f) corners.push_back({p.x, p.y, p.z});
    const cadhost_test::ProjectedPlot plot = cadhost_test::checkPlotAgainstCorners(svg, "3DTETTI", corners, 10);
    EXPECT_TRUE(plot.strays.empty()) << plot.strays.front();
    EXPECT_GT(plot.drawn, 0);
}

} // namespace

namespace {

// The hip roof from typed vertices in a new drawing: what the command says and what it builds.
TEST_F(RoofOutlineHouse, HipRoofFromTypedVertices)
{
    auto points = [](std::initializer_list<const char*> l) {
        std::string s;
        for (const char* p : l) s += std::string(p) + "\n";
        return s;
    };
    std::string many;
    for (int i = 0; i < 24; ++i) {
        const double a = i * 2 * 3.14159265358979323846 / 24;
        many += std::to_string(500 * std::cos(a)) + "," + std::to_string(500 * std::sin(a)) + "\n";
    }
    struct Case {
        const char* name;
        std::string script;
        const char* said; // null: nothing to say
        int pitches;
    };
    const std::string rect = points({"0,0", "2000,0", "2000,1000", "0,1000"});
    const std::vector<Case> cases = {
        {"rectangle", "TPAD\n@set 105 0\n@click 4\n" + rect + "\n", nullptr, 4},
        {"clockwise, a point given twice", "TPAD\n@set 105 0\n@click 4\n" + points({"0,0", "0,1000", "0,1000", "2000,1000", "2000,0"}) + "\n",
         nullptr, 4},
        {"a vertex taken back", "TPAD\n@set 105 0\n@click 4\n" + points({"0,0", "2000,0", "3000,500", "A", "2000,1000", "0,1000"}) + "\n",
         nullptr, 4},
        {"24 vertices", "TPAD\n@click 4\n" + many + "\n", "24:Numero punti eccessivo.", 0},
        {"two vertices", "TPAD\n@click 4\n" + points({"0,0", "100,0", "100,0", "0,0"}) + "\n",
         "Numero punti non sufficienti", 0},
        {"a corner between collinear edges", "TPAD\n@click 4\n" + points({"0,0", "800,0", "2000,0", "2000,1000", "0,1000"}) + "\n",
         "Tetto non costruibile! Eliminato troppi segmenti.", 0},
        {"Escape while solving", "USRBRK\n30\nTPAD\n@click 4\n" + rect + "\n", "Generazione tetto interrotta!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = cadhost_test::scratchDir() + "/roofs_tpad_typed.dxf";
        const cadhost_test::HostRun r = cadhost_test::runModuleScript("roofs_tpad_typed", c.script, {"--save", out});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        if (c.said) {
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        }
        const std::vector<Element> els = readElements(out);
        ASSERT_EQ(static_cast<int>(els.size()), c.pitches) << r.out;
        for (const Element& e : els) {
            // With the overhang at 0 the eaves are the outline; the ridge of 1000 at y 500.
            for (size_t i = 2; i < e.rings[0].size(); ++i) {
                EXPECT_NEAR(e.rings[0][i].y, 500.0, 1e-9);
                EXPECT_NEAR(e.rings[0][i].z, 650.0 + 150.0, 1e-9);
            }
        }
    }
}

// Heights given at the wall line: H 650, overhang 20, slope 30 percent put the eaves corners at
// 644, 20 outside the outline.
TEST_F(RoofOutlineHouse, HipRoofHeightAtTheWallLine)
{
    const std::string out = cadhost_test::scratchDir() + "/roofs_tpad_wall.dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "roofs_tpad_wall", "TPAD\n@check 1027 1\n@click 4\n0,0\n2000,0\n2000,1000\n0,1000\n\n", {"--save", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Element> els = readElements(out);
    ASSERT_EQ(els.size(), 4u) << r.out;
    for (const Element& e : els)
        for (size_t i = 0; i < 2; ++i) {
            const P3& p = e.rings[0][i];
            EXPECT_NEAR(p.z, 644.0, 1e-9);
            EXPECT_NEAR(std::fabs(p.x - 1000.0), 1020.0, 1e-9);
            EXPECT_NEAR(std::fabs(p.y - 500.0), 520.0, 1e-9);
        }
}

} // namespace
