// Joists and boards under a pitch through the console host (TRAVETTI, RTRAVETTI), read back by
// ezdxf: where they stand along the picked edge, how far below the pitch, and their sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/roofs/roof_elements_reader.h"
#include "tests/tools/dxf_check.h"

namespace {

using roofread::Element;
using roofread::P3;
using roofread::readElements;

// The pitch over 0,0 - 1000,500 rising from y 0 at 30 %.
const std::string kPitch = "T3D\n@check 1027 1\n@set 104 30\n@ok\n0,0\n1000,0\n1000,500\n0,500\n\n\n\n*cancel*\n";
const double kCos = std::cos(std::atan(0.3));

struct Laid {
    std::vector<Element> joists;
    std::string said;
};

Laid run(const std::string& name, const std::string& script)
{
    Laid l;
    const std::string out = cadhost_test::scratchDir() + "/" + name + ".dxf";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(name, kPitch + script, {"--save", out});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    l.said = r.out;
    const dxfcheck::Run audit = dxfcheck::ezdxfCheck(out);
    EXPECT_TRUE(audit.ok()) << audit.err;
    for (Element& e : readElements(out))
        if (e.layer != "TETTI") l.joists.push_back(std::move(e));
    std::sort(l.joists.begin(), l.joists.end(), [](const Element& a, const Element& b) {
        return a.rings[0][0].x < b.rings[0][0].x;
    });
    return l;
}

double minX(const Element& e)
{
    double m = 1e300;
    for (const P3& p : e.rings[0]) m = std::min(m, p.x);
    return m;
}
double maxX(const Element& e)
{
    double m = -1e300;
    for (const P3& p : e.rings[0]) m = std::max(m, p.x);
    return m;
}

class Joists : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    }
};

// Spacing 100 and width 10: joists 110 apart from 20 in from the edge's start, the last one
// that ends before 20 from its end; each spans the pitch across, its lower face 80 + 18 below
// the pitch vertically with upright sides.
TEST_F(Joists, SpacingAndDistanceBelowThePitch)
{
    const Laid l = run("joists_spacing", "TRAVETTI\nOpzioni\n@check 1547 0\n@set 1548 100\n@set 1244 10\n@ok\n500,0\n");
    ASSERT_EQ(l.joists.size(), 9u) << l.said;
    for (size_t i = 0; i < l.joists.size(); ++i) {
        const Element& j = l.joists[i];
        EXPECT_EQ(j.layer, "TRAVETTI");
        EXPECT_NEAR(minX(j), 20 + 110.0 * i, 1e-6);
        EXPECT_NEAR(maxX(j) - minX(j), 10, 1e-6);
        double lowY = 1e300, highY = -1e300;
        for (const P3& p : j.rings[0]) {
            EXPECT_NEAR(p.z, 0.3 * p.y - (80 + 18) / kCos, 1e-6);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        EXPECT_NEAR(lowY, 0, 1e-2);
        EXPECT_NEAR(highY, 500, 1e-2);
        for (int c : j.codes[0]) EXPECT_EQ(c, 1);
        ASSERT_TRUE(j.faces.count("3DTRAVETTI"));
    }
}

// The layouts: boards 11 apart with the last cut at the end distance; a fixed number of 1 at
// the start (ten by default, the last ending at the end distance); a turned section carries the vertex flag on every vertex.
TEST_F(Joists, Layouts)
{
    Laid l = run("joists_boards", "TRAVETTI\nOpzioni\n@check 1545 1\n@set 1546 1\n@set 1244 10\n@ok\n500,0\n");
    ASSERT_EQ(l.joists.size(), 88u) << l.said;
    EXPECT_NEAR(minX(l.joists[1]) - minX(l.joists[0]), 11, 1e-6);
    EXPECT_NEAR(maxX(l.joists.back()), 980, 1e-6);
    EXPECT_NEAR(maxX(l.joists.back()) - minX(l.joists.back()), 3, 1e-6);
    l = run("joists_one", "TRAVETTI\nOpzioni\n@set 1241 1\n@ok\n500,0\n");
    ASSERT_EQ(l.joists.size(), 1u) << l.said;
    EXPECT_NEAR(minX(l.joists[0]), 20, 1e-6);
    l = run("joists_turned", "TRAVETTI\nOpzioni\n@check 1245 1\n@ok\n500,0\n");
    ASSERT_FALSE(l.joists.empty()) << l.said;
    EXPECT_EQ(l.joists[0].codes[0], (std::vector<int>{11, 11, 11, 11}));
}

// Refusals: a negative start distance keeps the dialog open; a missed pick asks again; a
// direction given by one point twice. RTRAVETTI with a distance of 50 rebuilds the joists 50 + 18 below.
TEST_F(Joists, RefusalsAndRebuild)
{
    Laid l = run("joists_refused", "TRAVETTI\nOpzioni\n@set 1239 -5\n@ok\n@set 1239 20\n@ok\n3000,3000\nAngolo\n0,0\n0,0\n500,0\n");
    EXPECT_NE(l.said.find("Distanze iniziale e finale devono essere uguali o superiori zero"), std::string::npos) << l.said;
    EXPECT_NE(l.said.find("I due punti che definiscono l'angolo sono coincidenti"), std::string::npos) << l.said;
    EXPECT_TRUE(l.joists.empty());
    l = run("joists_rebuilt", "TRAVETTI\n500,0\nRTRAVETTI\n@set 1242 50\n@ok\n500,0\nW\n-100,-100\n1100,600\n\n");
    ASSERT_EQ(l.joists.size(), 10u) << l.said; // the default: ten of them
    for (const Element& j : l.joists)
        for (const P3& p : j.rings[0]) EXPECT_NEAR(p.z, 0.3 * p.y - (50 + 18) / kCos, 1e-6);
    EXPECT_NEAR(minX(l.joists.back()), 970, 1e-6);
}

} // namespace
