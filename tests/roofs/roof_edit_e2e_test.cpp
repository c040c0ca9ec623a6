// Editing roof elements through the console host: ECOP's dialog and its actions, ECOPP, EPERP,
// EPROFZ and the joining of two pitches, on pitches built first with T3D as a user builds them;
// read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <sstream>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/roofs/roof_elements_reader.h"
#include "tests/tools/dxf_check.h"

namespace {

using roofread::Element;
using roofread::P3;
using roofread::readElements;

// A pitch over 0,0 - 1000,500 rising from y 0 at 30 %, thickness 30 (T3D's defaults).
const std::string kPitch = "T3D\n@check 1027 1\n@set 104 30\n@ok\n0,0\n1000,0\n1000,500\n0,500\n\n\n\n*cancel*\n";
// A second pitch north of it, falling towards it at 30 %: their planes cross at y 500, z 150.
const std::string kNorthPitch = "T3D\n@ok\n1000,1000\n0,1000\n0,480\n1000,480\n\n\n\n*cancel*\n";

class RoofEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    }
    std::vector<Element> run(const std::string& name, const std::string& script, std::string& said)
    {
        const std::string out = cadhost_test::scratchDir() + "/" + name + ".dxf";
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, {"--save", out});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        said = r.out;
        const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
        EXPECT_TRUE(audit.ok()) << audit.err;
        return readElements(out);
    }
};

bool onPlane(const std::vector<std::vector<P3>>& rings, double slope, double z0)
{
    for (const auto& r : rings)
        for (const P3& p : r)
            if (std::fabs(p.z - (z0 + slope * p.y)) > 1e-6) return false;
    return true;
}

// Each action of ECOP's dialog on the pitch, with what it leaves.
TEST_F(RoofEdit, DialogActions)
{
    struct Case {
        const char* name;
        std::string script;
        const char* said;
        std::function<void(const Element&)> check;
    };
    const std::vector<Case> cases = {
        {"slope changed about a fixed vertex", "ECOP\n500,0\n@set 1043 50\n@click 4\n0,0\n", nullptr,
         [](const Element& e) { EXPECT_TRUE(onPlane(e.rings, 0.5, 0.0)); }},
        {"slope in degrees", "EDFXSETVAR\nPENDINGRADI\n1\nECOP\n500,0\n@set 1043 45\n@click 4\n1000,0\n", nullptr,
         [](const Element& e) { EXPECT_TRUE(onPlane(e.rings, 1.0, 0.0)); }},
        {"a vertex moved in plan (a point given twice)", "ECOP\n500,0\n@click 5\n1000,500\n1000,500\n\n0,0\n100,0\n",
         "Il punto è già stato selezionato",
         [](const Element& e) {
             EXPECT_NEAR(e.rings[0][2].x, 1100, 1e-9);
             EXPECT_TRUE(onPlane(e.rings, 0.3, 0.0));
         }},
        {"a point off the roof", "ECOP\n500,0\n@click 5\n300,300\n0,500\n\n0,0\n0,-50\n", "Il punto indicato non è sulla copertura",
         [](const Element& e) { EXPECT_NEAR(e.rings[0][3].y, 450, 1e-9); }},
        {"a typed hole on the plane", "ECOP\n500,0\n@click 12\n200,100\n400,100\n400,300\n200,300\n\n", nullptr,
         [](const Element& e) {
             ASSERT_EQ(e.rings.size(), 2u);
             EXPECT_EQ(e.rings[1].size(), 4u);
             EXPECT_TRUE(onPlane(e.rings, 0.3, 0.0));
         }},
        {"a hole of two points", "ECOP\n500,0\n@click 12\n200,100\n400,100\n200,100.0001\n\n", "Numero punti non sufficienti",
         [](const Element& e) { EXPECT_EQ(e.rings.size(), 1u); }},
        {"a vertex inserted and dragged", "ECOP\n500,0\n@click 8\n500,0\n500,-100\n\n", nullptr,
         [](const Element& e) {
             ASSERT_EQ(e.rings[0].size(), 5u);
             EXPECT_NEAR(e.rings[0][1].y, -100, 1e-9);
             EXPECT_NEAR(e.rings[0][1].z, -30, 1e-9);
         }},
        {"a vertex deleted", "ECOP\n500,0\n@click 7\n1000,500\n\n", nullptr,
         [](const Element& e) { EXPECT_EQ(e.rings[0].size(), 3u); }},
        {"a vertex of a triangular hole deleted: the hole goes",
         "ECOP\n500,0\n@click 12\n200,100\n400,100\n300,300\n\nECOP\n500,0\n@click 7\n300,300\n\n", nullptr,
         [](const Element& e) {
             EXPECT_EQ(e.rings.size(), 1u);
             EXPECT_EQ(e.rings[0].size(), 4u);
         }},
        {"an edge made invisible", "ECOP\n500,0\n@click 3\n500,0\n\n", nullptr,
         [](const Element& e) {
             EXPECT_EQ(e.codes[0][0], 0);
             EXPECT_EQ(e.codes[0][1], 1);
         }},
        {"the thickness edited before &2D is lost", "ECOP\n500,0\n@set 1044 99\n@click 5\n1000,500\n\n0,0\n10,0\n", nullptr,
         [](const Element& e) {
             EXPECT_NEAR(e.rings[0][2].x, 1010, 1e-9);
             ASSERT_TRUE(e.faces.count("3DTETTI_S"));
             for (const auto& f : e.faces.at("3DTETTI_S"))
                 for (const P3& p : f) EXPECT_NEAR(p.z - 0.3 * p.y, 30 / std::cos(std::atan(0.3)), 1e-6);
         }},
        {"the plane tilted: two fixed vertices, one raised by 100",
         "ECOP\n500,0\n@click 6\n0,0\n1000,0\n1000,500\n0,0\n0,0,100\n", nullptr,
         [](const Element& e) {
             EXPECT_NEAR(e.rings[0][2].z, 250, 1e-9);
             EXPECT_NEAR(e.rings[0][3].z, 250, 1e-9);
             EXPECT_NEAR(e.rings[0][0].z, 0, 1e-9);
         }},
        {"Escape in the dialog", "ECOP\n500,0\n@set 1043 90\n@cancel\n", nullptr,
         [](const Element& e) { EXPECT_TRUE(onPlane(e.rings, 0.3, 0.0)); }},
        {"Escape while a new vertex is placed", "ECOP\n500,0\n@click 8\n500,0\n*cancel*\n", nullptr,
         [](const Element& e) { EXPECT_EQ(e.rings[0].size(), 4u); }},
        {"Escape halfway through a move", "ECOP\n500,0\n@click 5\n1000,500\n\n*cancel*\n", nullptr,
         [](const Element& e) { EXPECT_NEAR(e.rings[0][2].x, 1000, 1e-9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        const std::vector<Element> els = run("roof_edit_action", kPitch + c.script, said);
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        ASSERT_EQ(els.size(), 1u) << said;
        c.check(els[0]);
    }
}

// A hole added and deleted again (a point that is no hole vertex asked again); a slab's height
// given in the dialog puts every vertex there.
TEST_F(RoofEdit, HoleRemovedAndFlatSlab)
{
    std::string said;
    std::vector<Element> els = run("roof_edit_hole",
                                   kPitch + "ECOP\n500,0\n@click 12\n200,100\n400,100\n400,300\n\n"
                                            "ECOP\n500,0\n@click 11\n300,300\n400,300\n",
                                   said);
    ASSERT_EQ(els.size(), 1u);
    EXPECT_NE(said.find("Il punto selezionato non è un vertice di una foratura della copertura"), std::string::npos);
    EXPECT_EQ(els[0].rings.size(), 1u);
    els = run("roof_edit_slab", "SOLAIO\n@click 4\n0,0\n1000,0\n1000,500\n0,500\n\n\nECOP\n500,0\n@set 1042 400\n@ok\n",
              said);
    ASSERT_EQ(els.size(), 1u) << said;
    for (const P3& p : els[0].rings[0]) EXPECT_NEAR(p.z, 400, 1e-9);
}

// Two pitches joined: each one's block reaches the line where their planes cross (y 500) on
// both faces, the xdata stay as they were; joining a pitch with itself is refused.
TEST_F(RoofEdit, JoinTwoPitches)
{
    std::string said;
    const std::vector<Element> els =
        run("roof_edit_join", kPitch + kNorthPitch + "ECOP\n500,0\n@click 1469\n500,0\n500,1000\n", said);
    EXPECT_NE(said.find("Selezionare un elemento di copertura diverso dal primo selezionato"), std::string::npos) << said;
    ASSERT_EQ(els.size(), 2u);
    const Element& north = els[0].rings[0][0].y > 600 ? els[0] : els[1];
    EXPECT_NEAR(north.rings[0][2].y, 480, 1e-9); // the xdata unchanged
    double lowest = 1e9;
    for (const auto& f : north.faces.at("3DTETTI_I"))
        for (const P3& p : f) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, 500, 1e-6);
    double lowestTop = 1e9;
    for (const auto& f : north.faces.at("3DTETTI_S"))
        for (const P3& p : f) lowestTop = std::min(lowestTop, p.y);
    EXPECT_NEAR(lowestTop, 500, 1e-6);
}

// EPERP: the eaves edge's two ends carry the vertex flag (stored +10) and the upper face leaves
// the plane there along the normal; Elimina clears them again.
TEST_F(RoofEdit, PerpendicularEaves)
{
    std::string said;
    std::vector<Element> els = run("roof_edit_perp", kPitch + "EPERP\n500,0\n", said);
    ASSERT_EQ(els.size(), 1u);
    EXPECT_EQ(els[0].codes[0], (std::vector<int>{11, 11, 1, 1}));
    els = run("roof_edit_perp_clear", kPitch + "EPERP\n500,0\nEPERP\nElimina\n500,0\n", said);
    EXPECT_EQ(els[0].codes[0], (std::vector<int>{1, 1, 1, 1}));
}

// ECOPP: picked vertices moved, a vertex inserted with "Inserisci", Enter ends.
TEST_F(RoofEdit, VertexEditing)
{
    std::string said;
    const std::vector<Element> els =
        run("roof_edit_ecopp", kPitch + "ECOPP\n500,0\n1000,500\n0,500\n\n0,0\n0,100\nInserisci\n500,0\n500,-50\n\n\n", said);
    ASSERT_EQ(els.size(), 1u);
    ASSERT_EQ(els[0].rings[0].size(), 5u) << said;
    EXPECT_NEAR(els[0].rings[0][3].y, 600, 1e-9);
    EXPECT_NEAR(els[0].rings[0][4].y, 600, 1e-9);
    EXPECT_TRUE(onPlane(els[0].rings, 0.3, 0.0));
}

} // namespace

namespace {

// EPROFZ refuses a roof pitch and takes a profile element; its thickness is changed in place.
TEST_F(RoofEdit, ProfileElement)
{
    std::string said;
    const std::vector<Element> els =
        run("roof_edit_profile",
            kPitch + "PROFZ\n@click 4\n2000,0\n2400,0\n2400,300\n2000,300\n\n\nEPROFZ\n500,0\n2200,0\n@set 1044 50\n@ok\n",
            said);
    EXPECT_NE(said.find("Elemento selezionato non è un profilo valido."), std::string::npos) << said;
    ASSERT_EQ(els.size(), 2u);
    const Element& profile = els[0].rings[0][0].x >= 2000 ? els[0] : els[1];
    double top = -1e9, bottom = 1e9;
    for (const auto& [layer, faces] : profile.faces)
        for (const auto& f : faces)
            for (const P3& p : f) {
                top = std::max(top, p.z);
                bottom = std::min(bottom, p.z);
            }
    EXPECT_NEAR(top - bottom, 50, 1e-9) << said;
}

} // namespace

namespace {

// The HATCHes and LINEs of model space: "H layer" and "L layer x1 y1 z1 x2 y2 z2".
struct Drawn {
    std::vector<std::string> hatches;
    std::vector<std::pair<std::string, std::array<double, 6>>> lines;
};
Drawn drawnIn(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/roof_hatch_lines" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    if e.dxftype() == "HATCH":
        print("H", e.dxf.layer)
    elif e.dxftype() == "LINE":
        print("L", e.dxf.layer, *e.dxf.start, *e.dxf.end)
)PY");
    const dxfcheck::Run r = dxfcheck::run({"/usr/bin/python3", py, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    Drawn d;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string k, layer;
        l >> k >> layer;
        if (k == "H") d.hatches.push_back(layer);
        if (k == "L") {
            std::array<double, 6> c{};
            for (double& v : c) l >> v;
            d.lines.push_back({layer, c});
        }
    }
    return d;
}

// TCOP: a pitch without a hatch gets the roof hatch, a flat slab the slab hatch; a slab tilted
// by editing is hatched as a roof. The join of two pitches stays through a later hatch.
TEST_F(RoofEdit, HatchAgain)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> hatches;
    };
    const std::vector<Case> cases = {
        {"a pitch", kPitch + "TCOP\n500,0\n", {"3DTETTI_H"}},
        {"a tilted slab", "SOLAIO\n@click 4\n0,0\n1000,0\n1000,500\n0,500\n\n\nECOP\n500,0\n@click 6\n0,0\n1000,0\n1000,500\n0,0\n0,0,100\n"
                          "TCOP\n500,0\n",
         {"3DTETTI_H"}},
        {"a flat slab", "SOLAIO\n@click 4\n0,0\n1000,0\n1000,500\n0,500\n\n\nTCOP\n500,0\n", {"3DSOLAI_H"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = cadhost_test::scratchDir() + "/roof_hatch_again.dxf";
        const cadhost_test::HostRun r = cadhost_test::runModuleScript("roof_hatch_again", c.script, {"--save", out});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(dxfcheck::ezdxfCheck(out).ok());
        EXPECT_EQ(drawnIn(out).hatches, c.hatches) << r.out;
    }
    std::string said;
    const std::vector<Element> els = run(
        "roof_join_hatch", kPitch + kNorthPitch + "ECOP\n500,0\n@click 1469\n500,1000\nTCOP\n500,1000\n", said);
    ASSERT_EQ(els.size(), 2u);
    const Element& north = els[0].rings[0][0].y > 600 ? els[0] : els[1];
    double lowest = 1e9;
    for (const auto& f : north.faces.at("3DTETTI_I"))
        for (const P3& p : f) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, 500, 1e-6) << said;
}

// TPFALDA: vertical segments over the pitch find its plane below them; from the second point on
// each is joined to the one before on the construction layer; a second point equal to the
// first is refused, a horizontal segment over a flat slab finds nothing.
TEST_F(RoofEdit, PointsOnAPitch)
{
    const std::string out = cadhost_test::scratchDir() + "/roof_points_on_pitch.dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "roof_points_on_pitch",
        kPitch + "TPFALDA\n500,0\n100,100\n100,100\n100,100,10\n200,300\n200,300,10\n2000,2000\n2000,2000,5\n\n"
                 "SOLAIO\n@click 4\n3000,0\n4000,0\n4000,500\n3000,500\n\n\nTPFALDA\n3500,0\n3100,100,275\n3200,100,275\n\n",
        {"--save", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Il secondo punto non può essere coincidente con il primo:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Il segmento non individua un punto sulla falda!"), std::string::npos) << r.out;
    const Drawn d = drawnIn(out);
    ASSERT_EQ(d.lines.size(), 2u) << r.out;
    const std::array<double, 6> first{100, 100, 30, 200, 300, 90}, second{200, 300, 90, 2000, 2000, 600};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(d.lines[0].second[k], first[k], 1e-9);
        EXPECT_NEAR(d.lines[1].second[k], second[k], 1e-9);
    }
    EXPECT_EQ(d.lines[0].first, "LCOSTRUZIONE");
}

} // namespace

namespace {

// U3F: the picked sides of two pitches rising over a slab at 300 are brought down onto it,
// sliding along their neighbouring sides, and the slab takes their footprint as an opening;
// the destination and the same pitch twice are refused at the picks.
TEST_F(RoofEdit, TwoPitchesProjectedOntoASlab)
{
    const std::string script =
        "SOLAIO\n@set 106 300\n@click 4\n0,0\n1000,0\n1000,1000\n0,1000\n\n\n"
        "T3D\n@check 1027 0\n@ok\n200,200,200\n500,200,200\n500,500,400\n200,500,400\n\n\n\n*cancel*\n"
        "T3D\n@ok\n800,300,200\n800,700,200\n650,700,400\n650,300,400\n\n\n\n*cancel*\n"
        "U3F\n0,500\n0,500\n350,500\n350,500\n650,500\n";
    std::string said;
    const std::vector<Element> els = run("roof_u3f", script, said);
    EXPECT_NE(said.find("Non è possibile proiettare la falda di destinazione!"), std::string::npos) << said;
    EXPECT_NE(said.find("La prima e seconda falda non possono essere la stessa falda!"), std::string::npos) << said;
    ASSERT_EQ(els.size(), 3u) << said;
    const Element* slab = nullptr;
    for (const Element& e : els)
        if (e.layer == "SOLAI") slab = &e;
    ASSERT_NE(slab, nullptr);
    ASSERT_EQ(slab->rings.size(), 2u) << said;
    ASSERT_EQ(slab->rings[1].size(), 4u);
    const std::vector<std::array<double, 2>> hole = {{200, 350}, {500, 350}, {725, 700}, {725, 300}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(slab->rings[1][i].x, hole[i][0], 1e-6) << i;
        EXPECT_NEAR(slab->rings[1][i].y, hole[i][1], 1e-6) << i;
        EXPECT_NEAR(slab->rings[1][i].z, 300, 1e-6) << i;
    }
    int onSlab = 0;
    for (const Element& e : els)
        if (&e != slab)
            for (const P3& p : e.rings[0]) onSlab += std::fabs(p.z - 300) < 1e-6;
    EXPECT_EQ(onSlab, 4);
}

} // namespace
