// The POV-Ray scene of a drawing made in this process: the polygons a 3DFACE gives (flat,
// warped, with a corner twice, collinear, on a frozen layer, inside nested blocks), the
// material of a storey layer's row and the colour of a layer without one, the texture turned
// into the plane of a face, the camera of a camera object and of the current view, the lights
// of light objects, radiosity, and a break halfway that leaves no file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/sysvars.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/userbreak.h"
#include "projectdata/registry_vars.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/tools/test_files.h"
#include "tests/views3d/render/render_drawing.h"
#include "ui/uidriver.h"
#include "views3d/render/pov_scene.h"
#include "views3d/render/scene_faces.h"
#include "win/winreg.h"

namespace fs = std::filesystem;
using pdtest::Groups;

namespace {

// Counts by searching again one character after each hit, so occurrences that overlap would be
// counted too. The search texts used here cannot overlap themselves.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Appends one 3DFACE to the drawing, or to the block definition that is open at the time, which
// the nested block case relies on. The list must hold at least four corners, because indexes 0 to
// 3 are read without a check; a triangle is given by repeating a corner.
void face(const std::string& layer, const std::vector<std::array<double, 3>>& c)
{
    Groups g;
    g.text(0, "3DFACE").text(8, layer);
    for (int i = 0; i < 4; ++i) g.point(10 + i, c[i][0], c[i][1], c[i][2]);
    // A fatal assertion in a helper leaves the helper but not its caller. The failure is recorded
    // and the calling test goes on without the face.
    ASSERT_EQ(g.make(), RTNORM);
}

// A light object: class 49, its kind in EDFX5$_$PARASPEC-, its parameters.
void light(int kind, double x, double y, double z, double rotation, const std::vector<std::pair<int, double>>& params)
{
    // Extended data is accepted only under registered application names, so both names are
    // registered before the insert is made.
    pdtest::registerApp("EDFX5$_$PARAMETRI-");
    pdtest::registerApp("EDFX5$_$PARASPEC-");
    // The block is made for the first light and found again for the later ones, so several lights
    // can share a drawing. The buffer returned by the search belongs to the caller and is released
    // at once.
    if (resbuf* b = gcdbTblSearch("BLOCK", "OGGETTO", 0))
        odutRelRb(b);
    else
        pdtest::makeEmptyBlock("OGGETTO");
    Groups g;
    g.text(0, "INSERT").text(2, "OGGETTO").text(8, "0").point(10, x, y, z).real(50, rotation);
    g.xdata().text(1001, "EDFX5$_$PARAMETRI-").text(1000, "LUCE").text(1000, "Luce");
    g.shortValue(1070, 49).shortValue(1070, 1).point(1010, 0, 0, 0).shortValue(1070, 0).point(1010, 0, 0, 0);
    g.point(1010, 0, 0, 0);
    // A parameter is a pair: its number as a 1070 group, then its value as a 1040 group. An empty
    // list adds no pair, which is how a light with nothing but defaults is made.
    for (const auto& [n, v] : params) g.shortValue(1070, n).real(1040, v);
    // The second application holds pairs of the same form. The kind of light goes in as the value
    // of number 34, as a real although it is a whole number.
    g.text(1001, "EDFX5$_$PARASPEC-").shortValue(1070, 33).real(1040, 0).shortValue(1070, 34).real(1040, kind);
    ASSERT_EQ(g.make(), RTNORM);
}

using PovScene = RenderDrawing;

} // namespace

// Calls facePolygons directly, without a drawing. The return value is the number of polygons, out
// receives their corners and counts the number of corners in each.
TEST(PovFacePolygons, TheRulesOfAFace)
{
    // No fixture sets up the geometry here, so the tolerance is given a known value first.
    setGeometricTolerance(1.0);
    struct Case {
        const char* name;
        std::array<OdGePoint3d, 4> c;
        int polygons, firstCorners;
    };
    // The warped case moves corner 2 by 10 in y. The plane of corners 0, 1 and 2 then has the
    // normal (0, -5000, 1000), and corner 3 lies 50000 / 5099, about 9.8, away from it. One flat
    // polygon cannot hold all four corners, so two triangles are expected.
    const Case cases[] = {
        {"flat quadrilateral", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}}}, 1, 4},
        {"corners 2 and 3 coincide", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {100, 0, 50}}}, 1, 3},
        {"corner 3 on corner 0", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 0}}}, 1, 3},
        {"corner 0 on corner 1", {{{0, 0, 0}, {0, 0, 0}, {100, 0, 50}, {0, 0, 50}}}, 1, 3},
        {"warped", {{{0, 0, 0}, {100, 0, 0}, {100, 10, 50}, {0, 0, 50}}}, 2, 3},
        {"collinear", {{{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 0, 0}}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdGePoint3d out[2][4];
        int counts[2] = {0, 0};
        ASSERT_EQ(render::facePolygons(c.c.data(), out, counts), c.polygons);
        // A face without area gives no polygon, so there is no first count to compare; the 0 in
        // that row is just a filler.
        if (c.polygons) {
            EXPECT_EQ(counts[0], c.firstCorners);
        }
    }
    // A corner on its successor is left out, the later ones moving up.
    const OdGePoint3d c[4] = {{0, 0, 0}, {0, 0, 0}, {100, 0, 50}, {0, 0, 50}};
    OdGePoint3d out[2][4];
    int counts[2];
    render::facePolygons(c, out, counts);
    EXPECT_EQ(out[0][1], c[2]);
    EXPECT_EQ(out[0][2], c[3]);
}

// Five faces cover the outcomes in one scene: 1 polygon from the flat one, 2 from the warped one,
// 1 from the one with a repeated corner and none from the frozen and collinear ones, 4 in all.
TEST_F(PovScene, DefaultSceneInOrderWithPolygonsMaterialsAndColours)
{
    pdtest::makeLayers("EDFX3DMURI$300,GRIGIO,GELO,NESSUNO");
    // Both changes must be in place before the scene is built: colour 8 comes back below as the
    // Gray pigment, and freezing GELO is what keeps its otherwise valid face out.
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_Color", RTSTR, "8", RTSTR, "GRIGIO", RTSTR, "_Freeze", RTSTR, "GELO",
                RTSTR, "", RTNONE);
    face("EDFX3DMURI$300", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}}});     // flat: one of 5
    face("GRIGIO", {{{0, 0, 0}, {100, 0, 0}, {100, 10, 50}, {0, 0, 50}}});            // warped: two of 4
    face("GRIGIO", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {100, 0, 50}}});           // a corner twice: 4
    face("GELO", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}}});               // frozen: none
    face("NESSUNO", {{{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 0, 0}}});             // collinear: none
    CPovRay pov;
    const std::string s = scene(pov);
    // POV-Ray reads a scene from top to bottom, so the includes that declare colours and materials
    // must stand ahead of the polygons that name them.
    EXPECT_TRUE(testfiles::inOrder(s, {"#include \"colors.inc\"", "#include \"edifox.inc\"",
                                       "#include \"edifoxUser2.inc\"", "camera { \northographic",
                                       "global_settings { ambient_light <", "background { color rgb < 0.00 0.13 0.93> }",
                                       "polygon {"}))
        << s;
    // The search text includes the word radiosity because the ambient light is written in a
    // global_settings block as well.
    EXPECT_EQ(count(s, "global_settings { radiosity"), 0);
    EXPECT_EQ(count(s, "polygon {"), 4);
    // POV-Ray closes a polygon by repeating its first point, and the number in front includes that
    // repeat: 5 for a quadrilateral and 4 for a triangle.
    EXPECT_EQ(count(s, "   5,"), 1);
    EXPECT_EQ(count(s, "   4,"), 3);
    EXPECT_EQ(pov.polygonsWritten, 4);
    // The storey layer finds the row 3DMURI (scale 1 m, 100 units a metre); the grey layer has no row.
    EXPECT_EQ(count(s, "texture { Edfx_Intonaco  scale 100.00 }"), 1);
    // Three grey polygons: the two triangles of the warped face and the one of the face with a
    // repeated corner.
    EXPECT_EQ(count(s, " pigment { color Gray }"), 3);
    EXPECT_NE(s.find(" <0.0000000000000000, 0.0000000000000000, 0.0000000000000000> <100.0000000000000000,"),
              std::string::npos);
}

// INTERNO holds the face, ESTERNO holds an insert of INTERNO, and the drawing holds an insert of
// ESTERNO. The inner block is closed before the outer one refers to it.
TEST_F(PovScene, FacesOfNestedBlocksInTheirTransformation)
{
    Groups b;
    b.text(0, "BLOCK").text(2, "INTERNO").shortValue(70, 0).text(8, "0").point(10, 0, 0, 0);
    ASSERT_EQ(b.make(), RTNORM);
    // Made between BLOCK and ENDBLK, so the face becomes part of INTERNO and reaches the scene
    // only through the inserts.
    face("0", {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}});
    Groups e1;
    e1.text(0, "ENDBLK");
    ASSERT_EQ(e1.make(), RTNORM);
    Groups o;
    o.text(0, "BLOCK").text(2, "ESTERNO").shortValue(70, 0).text(8, "0").point(10, 0, 0, 0);
    ASSERT_EQ(o.make(), RTNORM);
    Groups i;
    i.text(0, "INSERT").text(2, "INTERNO").text(8, "0").point(10, 1000, 0, 0);
    ASSERT_EQ(i.make(), RTNORM);
    Groups e2;
    e2.text(0, "ENDBLK");
    ASSERT_EQ(e2.make(), RTNORM);
    Groups top;
    top.text(0, "INSERT").text(2, "ESTERNO").text(8, "0").point(10, 0, 2000, 300);
    ASSERT_EQ(top.make(), RTNORM);
    CPovRay pov;
    const std::string s = scene(pov);
    EXPECT_EQ(count(s, "polygon {"), 1);
    // The corner (10, 0, 10) is moved by 1000 in x inside ESTERNO and then by (0, 2000, 300) in
    // the drawing, which gives (1010, 2000, 310). A missed level would lose one of the two shifts.
    EXPECT_NE(s.find("<1010.0000000000000000, 2000.0000000000000000, 310.0000000000000000>"), std::string::npos) << s;
}

TEST_F(PovScene, TextureTurnedIntoThePlaneOfTheFace)
{
    CPovRay pov;
    // The four rows take different paths: a texture turned into the face, a pigment written
    // without scale or rotation, a material that is no identifier, and a blank one. The third,
    // copied as it stands, would close the pigment block early with its brace.
    PovMaterialTable table(AAR_LAYERPOV{{"", "MURO", "T_Stone1", 0.5, kLayerPovFaceTexture},
                            {"", "PIGM", "Jade", 1, kLayerPovPigment},
                            {"", "STRANO", "Jade } #fopen", 1, kLayerPovPigment},
                            {"", "VUOTO", " ", 1, kLayerPovPigment}});
    struct Case {
        const char* name;
        double plane[4];
        const char* rotate;
    };
    // POV-Ray applies a rotate about x, then y, then z. The 90 about x brings the texture's z axis
    // onto the line of the y axis, and the further -90 about z brings it onto the x axis. A
    // horizontal face needs no turn, whether it looks up or down, and the plane's offset of 5
    // changes nothing.
    for (const Case& c : {Case{"normal y", {0, 1, 0, 0}, "rotate <90.000000,0.000000,0.000000>"},
                          Case{"normal x", {1, 0, 0, 0}, "rotate <90.000000,0.000000,-90.000000>"},
                          Case{"ground", {0, 0, 1, 0}, "rotate <0.000000,0.000000,0.000000>"},
                          Case{"downwards", {0, 0, -1, 5}, "rotate <0.000000,0.000000,0.000000>"}}) {
        SCOPED_TRACE(c.name);
        // The layer is passed in lower case while the row says MURO, so the lookup must ignore
        // case. The row's scale 0.5 becomes 50.00 at 100 drawing units a metre.
        EXPECT_EQ(pov.faceMaterial(c.plane, "muro", table),
                  std::string("texture { T_Stone1\tscale <50.00 50.00 50.00>  ") + c.rotate + " }\n");
    }
    const double p[4] = {0, 0, 1, 0};
    EXPECT_EQ(pov.faceMaterial(p, "PIGM", table), "pigment { Jade }\n");
    // Not an identifier, or no material: the layer's colour (Red without such a layer).
    EXPECT_EQ(pov.faceMaterial(p, "STRANO", table), " pigment { color Red }\n");
    EXPECT_EQ(pov.faceMaterial(p, "VUOTO", table), " pigment { color Red }\n");
}

TEST_F(PovScene, CameraObjectsAndTheCurrentView)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> params;
        double unit;
        const char* expected; // empty: refused
        const char* message;
    };
    // Parameter 35 is the eye's height, 36 the distance to the target, 40 the opening and 41 the
    // upward angle. With the object at 1000,2000 and no rotation the view runs along +y, so 500
    // ahead gives y 2500, and at 90 degrees the target is at z 160 + 500 = 660. A zero distance
    // falls back to 100 times the unit factor: y 2100 with factor 1, y 3000 with factor 10.
    const Case cases[] = {
        {"level", {{35, 160}, {36, 500}, {40, 60}, {41, 0}}, 1,
         "angle     60.00\nlocation  <1000.00, 2000.00, 160.00>\nlook_at   <1000.00, 2500.00, 160.00>\n}\n", ""},
        {"straight up", {{35, 160}, {36, 500}, {40, 60}, {41, 90}}, 1,
         "location  <1000.00, 2000.00, 160.00>\nlook_at   <1000.00, 2000.00, 660.00>", ""},
        {"no distance", {{35, 160}, {36, 0}, {40, 60}, {41, 0}}, 1, "look_at   <1000.00, 2100.00, 160.00>", ""},
        {"no distance in mm", {{35, 160}, {36, 0}, {40, 60}, {41, 0}}, 10, "look_at   <1000.00, 3000.00, 160.00>",
         ""},
        {"no opening", {{35, 160}, {36, 500}, {40, 0}, {41, 0}}, 1, "", kMsgBadOpening},
        {"a parameter missing", {{35, 160}, {36, 500}, {40, 60}}, 1, "", kMsgNotCamera},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh host. The old session is destroyed before the host is
        // reset, and the new one is created afterwards.
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        pdtest::makeEmptyBlock("OGGETTO");
        pdtest::makeParametricInsert("TMS_PROS", "0", 1000, 2000, 0, 0.0, c.params);
        ads_name last;
        ASSERT_EQ(gcdbEntLast(last), RTNORM);
        CPovRay pov;
        pov.unitFactor = c.unit;
        // An ads_name is an array and cannot be assigned, so its two halves are copied one by one.
        // The name counts as the camera once cameraChosen is set as well.
        pov.cameraObject[0] = last[0], pov.cameraObject[1] = last[1];
        pov.cameraChosen = true;
        std::string s;
        // An empty expected text marks a case that buildScene must refuse by returning false.
        EXPECT_EQ(pov.buildScene(s), *c.expected != 0);
        if (*c.expected) {
            // POV-Ray's own axes are left-handed. The negative right vector mirrors the image so
            // that the drawing's right-handed coordinates do not come out reversed, and 1.33 is
            // the 4:3 picture ratio.
            EXPECT_NE(s.find(std::string("perspective   sky  <0, 0, 1>\nright     <-1.33, 0, 0>\n")), std::string::npos);
            EXPECT_NE(s.find(c.expected), std::string::npos) << s;
        } else {
            EXPECT_NE(session->output().find(c.message + 1), std::string::npos) << session->output();
            EXPECT_EQ(s.find("polygon"), std::string::npos);
        }
    }

    // The current view in perspective: the eye is the target plus VIEWDIR.
    session.reset();
    gch::resetHost();
    session = std::make_unique<gch::ScriptedSession>();
    CPovRay pov;
    pov.viewMode = 1;
    // The eye is (100, 200, 0) + (0, -1000, 500) = (100, -800, 500). The angle of 53.13 degrees is
    // twice the arc tangent of 0.5, as for a frame as wide as the lens is long.
    const double t[3] = {100, 200, 0}, d[3] = {0, -1000, 500};
    std::copy(t, t + 3, pov.target);
    std::copy(d, d + 3, pov.viewDir);
    pov.lensLength = 35;
    const std::string s = scene(pov);
    EXPECT_NE(s.find("angle     53.13\nlocation  <100.00, -800.00, 500.00>\nlook_at  <100.00, 200.00, 0.00>"),
              std::string::npos)
        << s;
}

TEST_F(PovScene, PhotoBehindTheTargetReplacesTheBackground)
{
    pdtest::makeEmptyBlock("OGGETTO");
    pdtest::makeParametricInsert("TMS_PROS", "0", 0, 0, 0, 0.0, {{35, 100}, {36, 500}, {40, 90}, {41, 0}});
    ads_name last;
    ASSERT_EQ(gcdbEntLast(last), RTNORM);
    CPovRay pov;
    pov.cameraObject[0] = last[0], pov.cameraObject[1] = last[1];
    pov.cameraChosen = true;
    pov.photoOn = 1;
    pov.photoFile = "/foto/sfondo.JPG";
    // The photo stands at 1000, beyond the target at 500. An opening of 90 degrees gives the width
    // 2 * 1000 * tan 45 = 2000, and 4:3 makes the height 1500. With the normal (0, -1, 0) the
    // offset -1000 places the plane at y = 1000.
    pov.photoDistance = 1000;
    const std::string s = scene(pov);
    // The plane across the line of sight (normal towards the eye) 1000 from it, 2000 wide.
    EXPECT_NE(s.find("0.000000,-1.000000,0.000000> , -1000.000000\ntexture {\npigment { image_map { jpeg "
                     "\"/foto/sfondo.JPG\" once } }\nscale <2000.000000,1500.000000,0.000000> "),
              std::string::npos)
        << s.substr(s.find("camera"));
    EXPECT_EQ(s.find("background {"), std::string::npos);
    EXPECT_EQ(s.find("sky_sphere"), std::string::npos);
}

TEST_F(PovScene, LightObjects)
{
    // Parameter 45 lifts the source to z 250. A colour component is written as 2 * intensity *
    // value / 255, so full white at intensity 1 gives 2.00 and red at 0.5 in the next light gives
    // 1.00.
    light(1, 0, 0, 0, 0, {{45, 250}, {59, 1}, {60, 255}, {61, 255}, {62, 255}});
    light(1, 10, 0, 0, 0, {{59, 0.5}, {60, 255}, {61, 0}, {62, 0}});
    // Numbers 46, 47 and 48 become radius, falloff and tightness. From z 300, tilted by -90 with a
    // distance of 300, the spotlight points at the origin.
    light(2, 0, 0, 300, 0, {{46, 20}, {47, 30}, {48, 5}, {49, -90}, {51, 300}, {59, 1}});
    // A light's direction starts along +x, unlike the camera's, which starts along +y. The quarter
    // turn therefore puts the point aimed at on the y axis, at 100.
    light(3, 0, 0, 0, gPi / 2, {{49, 0}, {51, 100}, {59, 1}});
    light(1, 5, 5, 0, 0, {}); // nothing given: full white, intensity 1
    // Kind 7 is not one that is written, so the six objects leave five light sources.
    light(7, 0, 0, 0, 0, {{59, 1}});
    CPovRay pov;
    const std::string s = scene(pov);
    EXPECT_NE(s.find("light_source { <0.00, 0.00, 250.00> color <2.00, 2.00, 2.00>}\n"), std::string::npos) << s;
    EXPECT_NE(s.find("light_source { <10.00, 0.00, 0.00> color <1.00, 0.00, 0.00>}\n"), std::string::npos);
    EXPECT_NE(s.find("light_source { <0.00, 0.00, 300.00> color <2.00, 2.00, 2.00> spotlight radius 20.00 falloff "
                     "30.00 tightness 5.00 point_at <0.00, 0.00, 0.00>}\n"),
              std::string::npos);
    EXPECT_NE(s.find("light_source { <0.00, 0.00, 0.00> color <2.00, 2.00, 2.00> parallel point_at <0.00, 100.00, "
                     "0.00>}\n"),
              std::string::npos);
    EXPECT_NE(s.find("light_source { <5.00, 5.00, 0.00> color <2.00, 2.00, 2.00>}\n"), std::string::npos);
    EXPECT_EQ(count(s, "light_source"), 5);
}

TEST_F(PovScene, RadiosityWithoutLightsAskedAtEachLight)
{
    light(1, 0, 0, 0, 0, {{59, 1}});
    light(1, 10, 0, 0, 0, {{59, 1}});
    int quality = 3, noLights = 1;
    double brightness = 1.2;
    // The three pointers stand for an integer, a real and a text value; the one that is not null
    // is stored.
    writeUserVariable("qualitaRadiosity", &quality, nullptr, nullptr);
    writeUserVariable("povSenzaLuci", &noLights, nullptr, nullptr);
    writeUserVariable("povBrightness", nullptr, &brightness, nullptr);
    // The answers are queued before the scene is built because the question comes up while the
    // lights are being written. One No and one Yes leave one of the two lights in the scene.
    uiQueueMessageBoxAnswer(IDNO);
    uiQueueMessageBoxAnswer(IDYES);
    CPovRay pov;
    const std::string s = scene(pov);
    EXPECT_EQ(count(s, "light_source"), 1);
    EXPECT_NE(s.find("global_settings { radiosity { \npretrace_start 0.08\npretrace_end 0.005 \ncount 200 \n"
                     "nearest_count 10 \nerror_bound 1.000 \nrecursion_limit 1 \nlow_error_factor 0.300 \n"
                     "gray_threshold 0.000 \nminimum_reuse 0.100 \nbrightness 1.200 \nadc_bailout 0.01/2 \n}\n}\n\n"),
              std::string::npos)
        << s;
    // Two boxes for two lights: the question is put again for each one, not once for the whole
    // scene.
    ASSERT_EQ(uiMessageBoxLog().size(), 2u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, kMsgIgnoreLights);

    // A quality the list does not have is refused: the middle one, with a message.
    quality = 7, noLights = 0;
    writeUserVariable("qualitaRadiosity", &quality, nullptr, nullptr);
    writeUserVariable("povSenzaLuci", &noLights, nullptr, nullptr);
    CPovRay other;
    const std::string t = scene(other);
    EXPECT_NE(t.find("pretrace_end 0.040 \ncount 100 \nnearest_count 8 \nerror_bound 0.200 \nrecursion_limit 3 \n"),
              std::string::npos)
        << t;
    EXPECT_NE(session->output().find("Qualità radiosity 7 non valida"), std::string::npos);
}

// The ground plane and the sky sphere are switched on in the setup before the CPovRay is made.
// Real 260 is the height of the ground and comes out as the plane's offset of -20.00, and the sky
// sphere takes the place of the plain background.
TEST_F(PovScene, SkySphereGroundPlaneAndColours)
{
    setSetupShort(316, 1); // ground plane
    setSetupShort(317, 1); // sky sphere
    setSetupReal(260, -20.0);
    CPovRay pov;
    const std::string s = scene(pov);
    EXPECT_NE(s.find("sky_sphere { pigment { gradient z color_map {\n[0 color <0.88 0.26 0.06>]\n[1 color <0.44 "
                     "0.58 0.96>]\n} scale 1 translate -1 } }\n"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("background {"), std::string::npos);
    // The shipped table gives the ground its lawn.
    EXPECT_NE(s.find("plane { z, -20.00\ntexture { Edfx_Prato  scale 100.00 }\n}\n"), std::string::npos);
    EXPECT_NE(s.find("global_settings { ambient_light <0.94 1.00 0.57> }"), std::string::npos);
}

TEST_F(PovScene, BreakHalfwayLeavesNoFileAndAnUnwritableFileIsReported)
{
    // Separate small squares, 5 wide and 10 apart, are enough work for the break to arrive while
    // the scene is still being made.
    for (int i = 0; i < 300; ++i) face("0", {{{i * 10.0, 0, 0}, {i * 10.0 + 5, 0, 0}, {i * 10.0 + 5, 0, 5}, {i * 10.0, 0, 5}}});
    const std::string file = dir + "/scena.pov";
    gch::scheduleUserBreak(20);
    CPovRay pov;
    EXPECT_FALSE(pov.writeScene(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(session->output().find(kMsgSceneCancelled + 1), std::string::npos);
    // Clears the scheduled break so that it cannot cut short the writes that follow.
    gch::scheduleUserBreak(0);

    CPovRay again;
    // The folder manca does not exist, so the file cannot be opened. The same object then writes
    // the good path, which shows that a failed write does not spoil it.
    EXPECT_FALSE(again.writeScene(dir + "/manca/scena.pov"));
    EXPECT_NE(session->output().find("Non è possibile scrivere il file"), std::string::npos) << session->output();
    EXPECT_TRUE(again.writeScene(file));
    // The file has CR LF line ends, while the text built in memory has plain LF. Exactly 300
    // polygons also shows that nothing is carried over from the failed attempt.
    EXPECT_EQ(count(testfiles::readFile(file), "polygon {\r\n"), 300);
}
