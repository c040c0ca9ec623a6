// EDFXGOMBRE through the console host on the example house (examples/casa.scr, its 3-D walls
// by M3D): the north elevation with the sun behind the observer. The saved drawing is read back
// by ezdxf (audited): the view's block holds the shadow outlines and one solid fill per shadow,
// each fill's outline closed and inside the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_views.h"

namespace {

const std::string kSource = EDFX_SOURCE_DIR;

double shoelace(const std::vector<OdGePoint3d>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const OdGePoint3d& q = p[i];
        const OdGePoint3d& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return 0.5 * a;
}

} // namespace

TEST(ShadowsThroughHost, NorthElevationOfTheExampleHouseWithShadowsAndFills)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const std::string out = cadhost_test::scratchDir() + "/shadow_house.dxf";
    const std::string svg = cadhost_test::scratchDir() + "/shadow_house.svg";
    // The sun behind the observer of the north elevation: azimuth 120, elevation 40.
    const std::string script = "PREFPIANI\n@set 1306 300\n@ok\n" + cadhost_test::readFile(kSource + "/examples/casa.scr") +
                               "M3D\n\nEDFXPREFOMBRE\n@set 1325 120\n@set 1326 40\n@ok\n"
                               "EDFXGOMBRE\n1200,1300\n-200,1300\n600,2000\n0,3000\n";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", out, "--svg", svg});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("shadow_house", script, args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("non disponibile"), std::string::npos) << r.out;
    const SavedViews v = readSavedViews(out); // strict and audited
    const auto view = std::find_if(v.inserts.begin(), v.inserts.end(), [](const SavedInsert& i) {
        return std::fabs(i.at.x) < 1e-9 && std::fabs(i.at.y - 3000) < 1e-9;
    });
    ASSERT_NE(view, v.inserts.end()) << r.out;
    EXPECT_EQ(view->xdata.count("EDFXP$_$VISTASEZ-"), 1u);
    const std::string& block = view->block;
    const std::vector<SavedLine> lines = v.linesOf(block);
    const std::vector<SavedHatch> fills = v.hatchesOf(block);
    int outlines = 0;
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    for (const SavedLine& l : lines) {
        if (l.layer.find("OMBRE") != std::string::npos) ++outlines;
        minx = std::min({minx, l.a.x, l.b.x});
        maxx = std::max({maxx, l.a.x, l.b.x});
        miny = std::min({miny, l.a.y, l.b.y});
        maxy = std::max({maxy, l.a.y, l.b.y});
    }
    EXPECT_GT(outlines, 0) << r.out;
    ASSERT_FALSE(fills.empty()) << r.out;
    for (const SavedHatch& h : fills) {
        EXPECT_NE(h.layer.find("OMBRE"), std::string::npos) << h.layer;
        EXPECT_EQ(h.pattern, "SOLID");
        EXPECT_TRUE(h.closed);
        ASSERT_GE(h.outline.size(), 3u);
        EXPECT_GT(std::fabs(shoelace(h.outline)), 0.0);
        for (const OdGePoint3d& p : h.outline) {
            EXPECT_GE(p.x, minx - 1e-6);
            EXPECT_LE(p.x, maxx + 1e-6);
            EXPECT_GE(p.y, miny - 1e-6);
            EXPECT_LE(p.y, maxy + 1e-6);
        }
    }
}

TEST(ShadowsThroughHost, GradientFillsRunAlongTheLightFromTheFirstColour)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const std::string out = cadhost_test::scratchDir() + "/shadow_house_gradient.dxf";
    // Gradient on, colouring by plane off: each fill runs from colour 7 to the colour the layer
    // definitions give the fill layer (8 without one), along the light's angle in the view.
    const double az = 120 * M_PI / 180, el = 40 * M_PI / 180;
    const std::string script = "PREFPIANI\n@set 1306 300\n@ok\n" + cadhost_test::readFile(kSource + "/examples/casa.scr") +
                               "M3D\n\nEDFXPREFOMBRE\n@set 1325 120\n@set 1326 40\n@check 1329 1\n@check 1319 0\n@ok\n"
                               "EDFXGOMBRE\n1200,1300\n-200,1300\n600,2000\n0,3000\n";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", out});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("shadow_house_gradient", script, args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const SavedViews v = readSavedViews(out);
    const auto view = std::find_if(v.inserts.begin(), v.inserts.end(), [](const SavedInsert& i) {
        return std::fabs(i.at.x) < 1e-9 && std::fabs(i.at.y - 3000) < 1e-9;
    });
    ASSERT_NE(view, v.inserts.end()) << r.out;
    const std::vector<SavedHatch> fills = v.hatchesOf(view->block);
    ASSERT_FALSE(fills.empty());
    // The view looks south: view x runs along world -x, view y along world z.
    double expected = std::atan2(std::sin(el), -std::cos(el) * std::cos(az)) * 180 / M_PI;
    if (expected < 0) expected += 360;
    for (const SavedHatch& h : fills) {
        EXPECT_EQ(h.gradient, "LINEAR");
        EXPECT_NEAR(h.gradientRotation, expected, 1e-6);
        EXPECT_EQ(h.gradientColours[0], 7);
        EXPECT_GE(h.gradientColours[1], 1);
        EXPECT_LE(h.gradientColours[1], 255);
        EXPECT_EQ(h.gradientColours[1], fills[0].gradientColours[1]);
        EXPECT_TRUE(h.closed);
    }
}
