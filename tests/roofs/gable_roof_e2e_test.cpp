// The gable roof through the console host as a user builds it: the dialog filled with @ lines,
// the eaves side and a point on the opposite eaves typed, read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <string>
#include <vector>

#include "roofs/outline_input.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/roofs/roof_elements_reader.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_faces.h"

namespace {

using roofread::Element;
using roofread::P3;
using roofread::readElements;

class GableRoof : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    }
    // The script in a new drawing; the elements saved.
    std::vector<Element> run(const std::string& name, const std::string& script, std::string* said = nullptr)
    {
        const std::string out = saved(name);
        const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, script, {"--save", out});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        if (said) *said = r.out;
        const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
        EXPECT_TRUE(audit.ok()) << audit.err;
        return readElements(out);
    }
    static std::string saved(const std::string& name) { return cadhost_test::scratchDir() + "/" + name + ".dxf"; }
};

// The sorted corner list of every element: the same roof whatever order it was built in.
std::vector<std::vector<double>> cornersOf(const std::vector<Element>& els)
{
    std::vector<std::vector<double>> out;
    for (const Element& e : els)
        for (const P3& p : e.rings.at(0))
            out.push_back({std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6, std::round(p.z * 1e6) / 1e6});
    std::sort(out.begin(), out.end());
    return out;
}

// H 650 at the wall line, overhang 20, slope 30 %: the eaves at 650 - 0.3 x 20 = 644, the ridge
// over the middle of the 840 wide roof at 644 + 0.3 x 420; the front overhang of 30 widens both
// gable ends.
TEST_F(GableRoof, EavesHeightAtTheWallLine)
{
    const std::vector<Element> els = run("gable_wall", "TCAP\n@set 106 650\n@check 1027 1\n@set 1028 20\n@set 104 30\n"
                                                       "@set 109 30\n@check 1029 0\n@ok\n0,0\n1000,0\n300,800\n");
    ASSERT_EQ(els.size(), 2u);
    for (const Element& e : els) {
        ASSERT_EQ(e.rings.size(), 1u);
        ASSERT_EQ(e.rings[0].size(), 4u);
        int eaves = 0, ridge = 0;
        for (const P3& p : e.rings[0]) {
            EXPECT_NEAR(std::fabs(p.x - 500.0), 530.0, 1e-9);
            if (std::fabs(p.z - 644.0) < 1e-9) {
                ++eaves;
                EXPECT_TRUE(std::fabs(p.y + 20.0) < 1e-9 || std::fabs(p.y - 820.0) < 1e-9) << p.y;
            } else {
                ++ridge;
                EXPECT_NEAR(p.z, 644.0 + 0.3 * 420.0, 1e-9);
                EXPECT_NEAR(p.y, 400.0, 1e-9);
            }
        }
        EXPECT_EQ(eaves, 2);
        EXPECT_EQ(ridge, 2);
        EXPECT_FALSE(e.faces.at("3DTETTI_I").empty());
    }
    // Looked at from VPOINT 1,-1,1: every corner drawn on the roof's layers is a projected
    // corner of its faces.
    std::vector<std::array<double, 3>> corners;
    for (const Element& e : els)
        for (const auto& [layer, list] : e.faces)
            for (const auto& f : list)
                for (const P3& p : f) corners.push_back({p.x, p.y, p.z});
    const std::string svg = cadhost_test::scratchDir() + "/gable_wall_view.svg";
    const std::string scr = cadhost_test::scratchDir() + "/gable_wall_view.scr";
    cadhost_test::writeFile(scr, "VPOINT\n1,-1,1\n");
    const cadhost_test::HostRun v = cadhost_test::runCadhost({"--quiet", "--script", scr, "--svg", svg, saved("gable_wall")});
    ASSERT_EQ(v.status, 0) << v.out << v.err;
    const cadhost_test::ProjectedPlot plot = cadhost_test::checkPlotAgainstCorners(svg, "3DTETTI", corners, 10);
    EXPECT_TRUE(plot.strays.empty()) << plot.strays.front();
    EXPECT_GT(plot.drawn, 0);
}

// The opposite eaves picked on the right of the first side gives the roof of the ends picked
// the other way round; with no overhangs the roof covers the rectangle of the picks.
TEST_F(GableRoof, SideOfTheOppositePointAndNoOverhang)
{
    const std::string dlg = "TCAP\n@set 1028 0\n@set 109 0\n@set 106 300\n@check 1029 0\n@ok\n";
    const std::vector<Element> left = run("gable_left", dlg + "0,0\n1000,0\n200,600\n");
    const std::vector<Element> right = run("gable_right", dlg + "1000,0\n0,0\n700,600\n");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(cornersOf(left), cornersOf(right));
    for (const auto& c : cornersOf(left)) {
        EXPECT_TRUE(c[0] == 0 || c[0] == 1000) << c[0];
        EXPECT_TRUE(c[1] == 0 || c[1] == 300 || c[1] == 600) << c[1];
    }
}

// Front pitches: fitting values give four pitches, the front ones triangles reaching the ridge;
// a front eaves height below the main eaves leaves two triangular main pitches only.
TEST_F(GableRoof, FrontPitches)
{
    const std::string dlg = "TCAP\n@set 1028 0\n@set 109 0\n@set 106 300\n@set 104 50\n@check 1029 1\n";
    // Width 1000, rise 250, ridge at 550; the front eaves 100 wide drop 25 from the ridge, the
    // clip along the ridge 25 x 100 / 40 = 62.5.
    const std::vector<Element> fit =
        run("gable_front", dlg + "@check 1030 1\n@set 110 100\n@set 112 40\n@ok\n0,0\n2000,0\n0,1000\n");
    ASSERT_EQ(fit.size(), 4u);
    int triangles = 0;
    for (const Element& e : fit) {
        const auto& r = e.rings.at(0);
        if (r.size() == 3) {
            ++triangles;
            const bool atStart = r[0].x < 1000;
            EXPECT_NEAR(r[1].x, atStart ? 62.5 : 2000 - 62.5, 1e-9);
            EXPECT_NEAR(r[1].z, 550.0, 1e-9);
            EXPECT_NEAR(r[0].z, 525.0, 1e-9);
            EXPECT_NEAR(std::fabs(r[0].y - r[2].y), 100.0, 1e-9);
        } else {
            EXPECT_EQ(r.size(), 6u);
        }
    }
    EXPECT_EQ(triangles, 2);
    const std::vector<Element> low =
        run("gable_front_low", dlg + "@check 1030 0\n@set 111 250\n@set 112 40\n@ok\n0,0\n2000,0\n0,1000\n");
    ASSERT_EQ(low.size(), 2u);
    for (const Element& e : low) EXPECT_EQ(e.rings.at(0).size(), 3u);
}

// What is refused: a front slope of 0, front pitches past the ridge (their eaves above it), the
// eaves side given as one point twice; Escape halfway builds nothing and the next roof is
// built; a non-number at a point prompt is asked again.
TEST_F(GableRoof, RefusalsAndEscape)
{
    struct Case {
        const char* name;
        std::string script;
        const char* said;
        size_t built;
    };
    const std::string front = "TCAP\n@set 1028 0\n@set 109 0\n@set 106 300\n@check 1029 1\n@check 1030 0\n";
    const std::vector<Case> cases = {
        {"front slope 0", front + "@set 112 0\n@ok\n", "Pendenza delle falde frontali nulla", 0},
        {"front eaves above the ridge", front + "@set 112 40\n@set 111 900\n@ok\n0,0\n1000,0\n0,600\n",
         "oltrepasserebbero il colmo", 0},
        {"one point twice", "TCAP\n@check 1029 0\n@ok\n0,0\n0,0\n0,600\n", "I due estremi del lato gronda coincidono", 0},
        {"Escape halfway", "TCAP\n@check 1029 0\n@ok\n0,0\n1000,0\n*cancel*\nTCAP\n@ok\n0,0\nabc\n1000,0\n0,600\n",
         nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        const std::vector<Element> els = run("gable_refusal", c.script, &said);
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        EXPECT_EQ(els.size(), c.built) << said;
    }
}

// The example house under a gable over its main block (eaves 300 on the eaves line, overhang
// 30, no front overhang): the 3-D walls made by ST3D rise to the pitches' underside wherever
// the roof covers them, and nowhere above it.
TEST_F(GableRoof, HouseWallsUnderTheGable)
{
    const std::string tag = std::to_string(::getpid());
    const std::filesystem::path dir = std::filesystem::path(cadhost_test::scratchDir()) / ("gable_house" + tag);
    cadhost_test::runExampleHouse(dir);
    const std::string out = saved("gable_house_st3d" + tag);
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {(dir / "casa.dxf").string(), "--save", out});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "gable_house_st3d" + tag,
        "TCAP\n@set 106 300\n@check 1026 1\n@set 1028 30\n@set 109 0\n@set 104 30\n@check 1029 0\n@ok\n"
        "-30,-30\n1030,-30\n-30,830\nST3D\n\n",
        args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<Element> roof = readElements(out);
    ASSERT_EQ(roof.size(), 2u) << r.out;
    // The underside: eaves at 300 on y -60 and 860, the ridge on y 400.
    auto under = [](double y) { return 300.0 + 0.3 * (460.0 - std::fabs(y - 400.0)); };
    int onRoof = 0;
    for (const faces3d_test::Face& f : faces3d_test::savedFaces(out))
        for (const auto& p : f.c) {
            if (p[0] < -60 + 1e-6 || p[0] > 1060 - 1e-6 || p[1] < -60 + 1e-6 || p[1] > 860 - 1e-6) continue;
            EXPECT_LE(p[2], under(p[1]) + 1e-4) << f.layer << " " << p[0] << "," << p[1];
            onRoof += std::fabs(p[2] - under(p[1])) < 1e-4;
        }
    EXPECT_GT(onRoof, 20) << r.out;
}

} // namespace
