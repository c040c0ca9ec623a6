// The lights of light objects in a VRML world of this process, each with its own colour, a
// spot's cone in radians, intensities within VRML's range; the world read by tovrmlx3d.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/tools/programs.h"
#include "tests/views3d/render/vrml_drawing.h"

namespace fs = std::filesystem;
using namespace vrmltest;

TEST_F(VrmlWorld, LightsEachWithItsOwnColourReadByTovrmlx3d)
{
    light(1, 0, 0, 0, 0, {{45, 250}, {59, 2}, {60, 255}, {61, 0}, {62, 0}}); // red, at 250 high
    light(1, 100, 0, 0, 0, {{59, 1}});                                        // no colour: white
    light(2, 0, 100, 0, 0, {{46, 30}, {47, 60}, {49, -90}, {51, 200}, {59, 9}});
    light(3, 0, 0, 0, gPi / 2, {{49, 0}, {51, 100}});
    light(4, 0, 0, 0, 0, {{59, 1}}); // no such kind
    const std::string s = world();
    EXPECT_EQ(count(s, "PointLight {"), 2);
    EXPECT_EQ(count(s, "SpotLight {"), 1);
    EXPECT_EQ(count(s, "DirectionalLight {"), 1);
    EXPECT_NE(s.find("PointLight {\nintensity 0.8000\nambientIntensity 0.5\ncolor 1.00 0.00 0.00\n"
                     "location 0.00, 0.00, 250.00\nattenuation 1 0 0\n}\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("intensity 0.4000\nambientIntensity 0.5\ncolor 1.00 1.00 1.00\nlocation 100.00"),
              std::string::npos);
    // Straight down; 30 and 60 degrees as radians, the intensity kept within 0..1.
    EXPECT_NE(s.find("SpotLight {\nintensity 1.0000\nambientIntensity 0.5\ncolor 1.00 1.00 1.00\n"
                     "location 0.00, 100.00, 0.00\ndirection 0.00, 0.00, -1.00\nattenuation 1 0 0\n"
                     "cutOffAngle 0.5236\nbeamWidth 1.0472\n}\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("DirectionalLight {\nintensity 0.4000\nambientIntensity 0.5\ncolor 1.00 1.00 1.00\n"
                     "direction 0.00, 1.00, 0.00\n}\n"),
              std::string::npos)
        << s;
    if (!fs::exists("/usr/bin/tovrmlx3d")) GTEST_SKIP() << "view3dscene (tovrmlx3d) missing";
    face("0", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}}});
    const std::string file = dir + "/luci.wrl";
    session->feed({""});
    CVrmlOut vrml;
    ASSERT_TRUE(vrml.writeFile(file));
    const dxfcheck::Run r = dxfcheck::python({std::string(EDFX_TEST_TOOLS) + "/vrml_check.py", "shapes", file});
    ASSERT_TRUE(r.ok()) << r.err;
    EXPECT_EQ(r.out, "4 1\nviewpoints 1\nlights 4\n");
}
