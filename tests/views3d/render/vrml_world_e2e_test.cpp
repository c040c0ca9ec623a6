// VRML worlds of drawings made in this process: the corners a 3DFACE keeps, the shapes of storey
// layers and of block references, the vertices merged within the
// tolerance (the first one found wins), the orientation of a viewpoint for any line of sight,
// the lights of light objects (each with its own colour, a spot's cone in radians), the rows of
// LAYERVRML.DEF read and written back, and a break halfway that leaves no file. The worlds with
// lights are read by tovrmlx3d.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/geom.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/userbreak.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "tests/tools/programs.h"
#include "tests/tools/test_files.h"
#include "tests/views3d/render/render_drawing.h"
#include "views3d/render/vrml_out.h"

namespace fs = std::filesystem;
using pdtest::Groups;

namespace {

// Builds small drawings in the process, has CVrmlOut turn them into a world text or file, and
// compares the outcome with exact VRML fragments, counts and order. The helpers face and light add
// entities to the current drawing, so they run before world(), which answers the camera prompt and
// returns the text that count and shapeWith then take apart. The orientation, vertex and
// LAYERVRML.DEF tests need no drawing and call the classes directly. Every build or file export
// takes one Enter from the scripted session, so it must be queued again each time.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character on, not past the match, so overlapping occurrences would
    // each be counted.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Makes one 3DFACE from the first four entries of c, which are read unchecked; a triangle is
// passed by repeating a corner. Called between BLOCK and ENDBLK, it adds the face to that block
// instead of model space. The ASSERT leaves only this helper, so the calling test goes on after a
// failure.
void face(const std::string& layer, const std::vector<std::array<double, 3>>& c)
{
    Groups g;
    g.text(0, "3DFACE").text(8, layer);
    for (int i = 0; i < 4; ++i) g.point(10 + i, c[i][0], c[i][1], c[i][2]);
    ASSERT_EQ(g.make(), RTNORM);
}

// Makes a light as an INSERT whose xdata carries its settings: the kind goes in the second
// application's list, the parameters in the first one's. Both application names are registered
// first, because xdata must name a registered application.
void light(int kind, double x, double y, double z, double rotation, const std::vector<std::pair<int, double>>& params)
{
    pdtest::registerApp("EDFX5$_$PARAMETRI-");
    pdtest::registerApp("EDFX5$_$PARASPEC-");
    // The block definition is shared by all lights of a drawing and made only when the search
    // finds none; a buffer that is found belongs to the caller and is released.
    if (resbuf* b = gcdbTblSearch("BLOCK", "OGGETTO", 0))
        odutRelRb(b);
    else
        pdtest::makeEmptyBlock("OGGETTO");
    Groups g;
    g.text(0, "INSERT").text(2, "OGGETTO").text(8, "0").point(10, x, y, z).real(50, rotation);
    g.xdata().text(1001, "EDFX5$_$PARAMETRI-").text(1000, "LUCE").text(1000, "Luce");
    g.shortValue(1070, 49).shortValue(1070, 1).point(1010, 0, 0, 0).shortValue(1070, 0).point(1010, 0, 0, 0);
    g.point(1010, 0, 0, 0);
    // Each parameter is a number followed by its value: {45, 250} becomes a 1070 of 45 and a 1040
    // of 250. Parameters left out of the list are not written, which lets a test reach the
    // exporter's defaults.
    for (const auto& [n, v] : params) g.shortValue(1070, n).real(1040, v);
    g.text(1001, "EDFX5$_$PARASPEC-").shortValue(1070, 33).real(1040, 0).shortValue(1070, 34).real(1040, kind);
    ASSERT_EQ(g.make(), RTNORM);
}

class VrmlWorld : public RenderDrawing {
protected:
    std::string world()
    {
        session->feed({""}); // Enter at the camera prompt
        CVrmlOut vrml;
        std::string text;
        // EXPECT rather than ASSERT, since the function returns a value; after a failure the
        // caller still gets whatever text was built.
        EXPECT_TRUE(vrml.buildWorld(text));
        return text;
    }
    // The shape text that holds `point`.
    static std::string shapeWith(const std::string& text, const std::string& point)
    {
        // The first occurrence decides, so the point must be one that no earlier shape holds. The
        // shape is cut from the nearest "Shape {" before it up to, and without, the next "solid
        // FALSE".
        const size_t at = text.find(point);
        if (at == std::string::npos) return {};
        const size_t from = text.rfind("Shape {", at), to = text.find("solid FALSE", at);
        return text.substr(from, to - from);
    }
};

// Turns v about an axis that must have unit length. With axis (1,0,0) and a quarter turn, (0,0,-1)
// becomes (0,1,0) and (0,1,0) becomes (0,0,1): the camera of the "level along y" case.
void rotate(const double axis[3], double angle, const double v[3], double r[3])
{
    // Rodrigues' formula.
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const double x[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2], axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i) r[i] = v[i] * c + x[i] * s + axis[i] * d * (1 - c);
}

} // namespace

// Checks the orientation by its effect on the camera instead of comparing axis and angle, because
// the same rotation can be written in more than one way, such as with both negated.
TEST(VrmlOrientation, TheDefaultCameraTurnedToLookFromTheEyeToTheTargetWithZUp)
{
    struct Case {
        const char* name;
        double eye[3], target[3];
        // All zeros means that no exact up is expected and only the general conditions apply.
        double up[3]; // expected screen up
    };
    const Case cases[] = {
        {"level along y", {0, -10, 0}, {0, 0, 0}, {0, 0, 1}},
        {"level along -x", {10, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"from above at an angle", {10, -15, 8}, {0, 0, 0}, {0, 0, 0}},
        {"from below", {3, 4, -20}, {0, 0, 0}, {0, 0, 0}},
        {"plan: straight down", {5, 5, 100}, {5, 5, 0}, {0, 1, 0}},
        {"straight up", {0, 0, 0}, {0, 0, 50}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double axis[3], angle = -1;
        CVrmlOut::lookAtOrientation(c.eye, c.target, axis, angle);
        ASSERT_TRUE(std::isfinite(angle));
        // rotate relies on a unit axis, so this is checked before the rotated vectors are judged.
        const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        EXPECT_NEAR(len, 1.0, 1e-9);
        double d[3] = {c.target[0] - c.eye[0], c.target[1] - c.eye[1], c.target[2] - c.eye[2]};
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& v : d) v /= dl;
        // A VRML viewpoint without orientation looks along -z with +y up. Straight down is
        // therefore no turn at all, which is why that case expects y as its up.
        const double minusZ[3] = {0, 0, -1}, y[3] = {0, 1, 0};
        double look[3], up[3];
        rotate(axis, angle, minusZ, look);
        rotate(axis, angle, y, up);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(look[i], d[i], 1e-6) << i;
        // Up is square to the line of sight and, when the line is not vertical, towards +z.
        EXPECT_NEAR(up[0] * d[0] + up[1] * d[1] + up[2] * d[2], 0.0, 1e-6);
        // The two vertical cases have d[2] of -1 and 1 and are left out, as their up is
        // horizontal. "From below" has about 0.97 and is still tested.
        if (std::fabs(d[2]) < 0.999) EXPECT_GT(up[2], 0.0);
        if (c.up[0] || c.up[1] || c.up[2])
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(up[i], c.up[i], 1e-6) << i;
    }
}

TEST(VrmlVertices, TheFirstVertexWithinTheToleranceWhateverItsCell)
{
    // The tolerance is shared state, and the distances below are chosen around it, so it is set
    // before the first vertex.
    setGeometricTolerance(1.0); // 0.001
    VrmlLayerGroup g;
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0, 0.0, 0.0}, g), 0);
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0015, 0.0, 0.0}, g), 1);  // beyond the first
    // 0.0008 from vertex 0 and 0.0007 from vertex 1: the lower index wins, not the nearer vertex.
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0008, 0.0, 0.0}, g), 0);  // near both: the first
    // The straight distance to vertex 0 is about 0.00156, beyond the tolerance; the match holds
    // because each coordinate differs by only 0.0009.
    EXPECT_EQ(CVrmlOut::findOrAddVertex({-0.0009, 0.0009, -0.0009}, g), 0); // across cell borders
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0039, 0.0, 0.0}, g), 2);
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0041, 0.0, 0.0}, g), 2);  // the next cell, same vertex
    // Divided by the tolerance, such a coordinate fits no integer type, yet the vertex must be
    // stored and found again.
    EXPECT_EQ(CVrmlOut::findOrAddVertex({1e300, -1e300, 0}, g), 3);  // far off: still a vertex
    EXPECT_EQ(CVrmlOut::findOrAddVertex({1e300, -1e300, 0}, g), 3);
    EXPECT_EQ(g.vertices.size(), 4u);
}

TEST_F(VrmlWorld, CornersKeptShapesByLayerAndByReference)
{
    pdtest::makeLayers("EDFX3DMURI$0,EDFX3DMURI$300,GELO");
    // Freezing the layer must keep its model space face, added below, out of the world.
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_Freeze", RTSTR, "GELO", RTSTR, "", RTNONE);
    face("EDFX3DMURI$0", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {100, 0, 50}}}); // a triangle
    face("EDFX3DMURI$300", {{{0, 0, 300}, {100, 0, 300}, {100, 0, 350}, {0, 0, 350}}});
    face("EDFX3DMURI$0", {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}}}); // one point
    face("GELO", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}});
    Groups b;
    // Faces made from here to ENDBLK belong to CORPO and reach the world only through the INSERT,
    // moved by 1000 in x.
    b.text(0, "BLOCK").text(2, "CORPO").shortValue(70, 0).text(8, "0").point(10, 0, 0, 0);
    ASSERT_EQ(b.make(), RTNORM);
    face("EDFX3DMURI$0", {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}});
    Groups e;
    e.text(0, "ENDBLK");
    ASSERT_EQ(e.make(), RTNORM);
    Groups i;
    i.text(0, "INSERT").text(2, "CORPO").text(8, "GELO").point(10, 1000, 0, 0); // its layer not tested
    ASSERT_EQ(i.make(), RTNORM);
    const std::string s = world();
    // Both storey layers share the single model space shape, and the reference gives the other;
    // the frozen face adds none.
    EXPECT_EQ(count(s, "Shape {"), 2);
    // The reference's shape first, model space's last.
    EXPECT_TRUE(testfiles::inOrder(s, {"1000.0000 0.0000 0.0000\n", "0.0000 0.0000 0.0000\n"}));
    // Only the one-point face has this vertex. Vertices are numbered as the faces were made, 0 to
    // 2 for the triangle, 3 to 6 for the quad and 7 for the point, while the faces are listed in
    // reverse.
    const std::string model = shapeWith(s, "7.0000 7.0000 7.0000");
    ASSERT_FALSE(model.empty()) << s;
    EXPECT_EQ(count(model, "\n-1") + count(model, " -1\n"), 3);
    // Faces from the last read: the point (three equal numbers), the storey 300 quad, the
    // triangle.
    EXPECT_NE(model.find("coordIndex [\n7 7 7 -1\n3 4 5 6 -1\n0 1 2 -1\n]"), std::string::npos) << model;
    // Each shape numbers its vertices from 0 again.
    const std::string ref = shapeWith(s, "1000.0000 0.0000 0.0000");
    EXPECT_NE(ref.find("coordIndex [\n0 1 2 3 -1\n]"), std::string::npos) << ref;
}

TEST_F(VrmlWorld, LightsEachWithItsOwnColourReadByTovrmlx3d)
{
    // Parameter 59 sets the intensity: 2 comes out as 0.8, 1 as 0.4, and 9 is held at 1.
    light(1, 0, 0, 0, 0, {{45, 250}, {59, 2}, {60, 255}, {61, 0}, {62, 0}}); // red, at 250 high
    light(1, 100, 0, 0, 0, {{59, 1}});                                        // no colour: white
    light(2, 0, 100, 0, 0, {{46, 30}, {47, 60}, {49, -90}, {51, 200}, {59, 9}});
    // The quarter turn of the INSERT shows in the direction, expected along +y.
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
    // The text checks stand before this, so they also run where the converter is not installed.
    if (!fs::exists("/usr/bin/tovrmlx3d")) GTEST_SKIP() << "view3dscene (tovrmlx3d) missing";
    face("0", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}}});
    const std::string file = dir + "/luci.wrl";
    // world() has used up the earlier Enter, and writeFile asks for the camera again.
    session->feed({""});
    CVrmlOut vrml;
    ASSERT_TRUE(vrml.writeFile(file));
    const dxfcheck::Run r = dxfcheck::python({std::string(EDFX_TEST_TOOLS) + "/vrml_check.py", "shapes", file});
    ASSERT_TRUE(r.ok()) << r.err;
    EXPECT_EQ(r.out, "4 1\nviewpoints 1\nlights 4\n");
}

TEST_F(VrmlWorld, BreakHalfwayLeavesNoFile)
{
    // Enough faces that the export is still at work when the scheduled break arrives.
    for (int k = 0; k < 300; ++k) face("0", {{{k * 1.0, 0, 0}, {k + 1.0, 0, 0}, {k + 1.0, 0, 5}, {k * 1.0, 0, 5}}});
    const std::string file = dir + "/interrotto.wrl";
    session->feed({""});
    gch::scheduleUserBreak(20);
    CVrmlOut vrml;
    EXPECT_FALSE(vrml.writeFile(file));
    // Clears the schedule so that no break reaches a later test.
    gch::scheduleUserBreak(0);
    EXPECT_FALSE(fs::exists(file));
}

TEST(LayerVrmlDef, RowsReadAndWrittenBack)
{
    AAR_LAYERVRML t;
    // A row with one bad field keeps its name but loses all its numbers: the x in NUMERI voids its
    // valid 1s too, and 4294967296 is one more than 32 bits hold.
    t.parseLayerVrmlDef("**Muri,\r\n3DMURI,3,2,1,3271557120\r\nsenza virgola\r\n,4,4,4,4\r\n"
                        "NUMERI,1,x,1,1\r\nTROPPO,1,1,1,4294967296\r\n");
    // The loop below indexes rows by t's size, so a different size must stop the test here.
    ASSERT_EQ(t.size(), 6u);
    struct Row {
        const char* name;
        int r, s, tr;
        uint32_t colour;
    };
    const Row rows[] = {{"**Muri", 0, 0, 0, 0}, {"3DMURI", 3, 2, 1, 3271557120u}, {"senza virgola", 0, 0, 0, 0},
                        {"", 0, 0, 0, 0},       {"NUMERI", 0, 0, 0, 0},           {"TROPPO", 0, 0, 0, 0}};
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(t[i].name, rows[i].name);
        EXPECT_EQ(t[i].reflection, rows[i].r);
        EXPECT_EQ(t[i].shininess, rows[i].s);
        EXPECT_EQ(t[i].transparency, rows[i].tr);
        EXPECT_EQ(t[i].colour, rows[i].colour);
    }
    // The lookup ignores case and returns a pointer to the table's own row.
    EXPECT_EQ(t.find("3dmuri"), &t[1]);
    // The "**" row is written with just its comma, while other rows without values gain four
    // zeros. The output thus differs from the input, but reading and writing it again changes
    // nothing more.
    EXPECT_EQ(t.layerVrmlDefBytes(), "**Muri,\r\n3DMURI,3,2,1,3271557120\r\nsenza virgola,0,0,0,0\r\n,0,0,0,0\r\n"
                                     "NUMERI,0,0,0,0\r\nTROPPO,0,0,0,0\r\n");
    AAR_LAYERVRML again;
    again.parseLayerVrmlDef(t.layerVrmlDefBytes());
    EXPECT_EQ(again.layerVrmlDefBytes(), t.layerVrmlDefBytes());
}
