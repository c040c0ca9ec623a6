// VRML worlds of drawings made in this process: the corners a 3DFACE keeps, the shapes of storey
// layers and of block references, the vertices merged within the tolerance (the first one found
// wins), the orientation of a viewpoint for any line of sight, the rows of LAYERVRML.DEF read and
// written back, and a break halfway that leaves no file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "host/userbreak.h"
#include "tests/tools/test_files.h"
#include "tests/views3d/render/vrml_drawing.h"

namespace fs = std::filesystem;
using namespace vrmltest;

TEST(VrmlOrientation, TheDefaultCameraTurnedToLookFromTheEyeToTheTargetWithZUp)
{
    struct Case {
        const char* name;
        double eye[3], target[3];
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
        const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        EXPECT_NEAR(len, 1.0, 1e-9);
        double d[3] = {c.target[0] - c.eye[0], c.target[1] - c.eye[1], c.target[2] - c.eye[2]};
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& v : d) v /= dl;
        const double minusZ[3] = {0, 0, -1}, y[3] = {0, 1, 0};
        double look[3], up[3];
        rotate(axis, angle, minusZ, look);
        rotate(axis, angle, y, up);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(look[i], d[i], 1e-6) << i;
        // Up is square to the line of sight and, when the line is not vertical, towards +z.
        EXPECT_NEAR(up[0] * d[0] + up[1] * d[1] + up[2] * d[2], 0.0, 1e-6);
        if (std::fabs(d[2]) < 0.999) EXPECT_GT(up[2], 0.0);
        if (c.up[0] || c.up[1] || c.up[2])
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(up[i], c.up[i], 1e-6) << i;
    }
}

TEST(VrmlVertices, TheFirstVertexWithinTheToleranceWhateverItsCell)
{
    setGeometricTolerance(1.0); // 0.001
    VrmlLayerGroup g;
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0, 0.0, 0.0}, g), 0);
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0015, 0.0, 0.0}, g), 1);  // beyond the first
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0008, 0.0, 0.0}, g), 0);  // near both: the first
    EXPECT_EQ(CVrmlOut::findOrAddVertex({-0.0009, 0.0009, -0.0009}, g), 0); // across cell borders
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0039, 0.0, 0.0}, g), 2);
    EXPECT_EQ(CVrmlOut::findOrAddVertex({0.0041, 0.0, 0.0}, g), 2);  // the next cell, same vertex
    EXPECT_EQ(CVrmlOut::findOrAddVertex({1e300, -1e300, 0}, g), 3);  // far off: still a vertex
    EXPECT_EQ(CVrmlOut::findOrAddVertex({1e300, -1e300, 0}, g), 3);
    EXPECT_EQ(g.vertices.size(), 4u);
}

TEST_F(VrmlWorld, CornersKeptShapesByLayerAndByReference)
{
    pdtest::makeLayers("EDFX3DMURI$0,EDFX3DMURI$300,GELO");
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_Freeze", RTSTR, "GELO", RTSTR, "", RTNONE);
    face("EDFX3DMURI$0", {{{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {100, 0, 50}}}); // a triangle
    face("EDFX3DMURI$300", {{{0, 0, 300}, {100, 0, 300}, {100, 0, 350}, {0, 0, 350}}});
    face("EDFX3DMURI$0", {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}}}); // one point
    face("GELO", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}});
    Groups b;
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
    EXPECT_EQ(count(s, "Shape {"), 2);
    // The reference's shape first, model space's last.
    EXPECT_TRUE(testfiles::inOrder(s, {"1000.0000 0.0000 0.0000\n", "0.0000 0.0000 0.0000\n"}));
    const std::string model = shapeWith(s, "7.0000 7.0000 7.0000");
    ASSERT_FALSE(model.empty()) << s;
    EXPECT_EQ(count(model, "\n-1") + count(model, " -1\n"), 3);
    // Faces from the last read: the point (three equal numbers), the storey 300 quad, the
    // triangle.
    EXPECT_NE(model.find("coordIndex [\n7 7 7 -1\n3 4 5 6 -1\n0 1 2 -1\n]"), std::string::npos) << model;
    const std::string ref = shapeWith(s, "1000.0000 0.0000 0.0000");
    EXPECT_NE(ref.find("coordIndex [\n0 1 2 3 -1\n]"), std::string::npos) << ref;
}

TEST_F(VrmlWorld, BreakHalfwayLeavesNoFile)
{
    for (int k = 0; k < 300; ++k) face("0", {{{k * 1.0, 0, 0}, {k + 1.0, 0, 0}, {k + 1.0, 0, 5}, {k * 1.0, 0, 5}}});
    const std::string file = dir + "/interrotto.wrl";
    session->feed({""});
    gch::scheduleUserBreak(20);
    CVrmlOut vrml;
    EXPECT_FALSE(vrml.writeFile(file));
    gch::scheduleUserBreak(0);
    EXPECT_FALSE(fs::exists(file));
}

TEST(LayerVrmlDef, RowsReadAndWrittenBack)
{
    AAR_LAYERVRML t;
    t.parseLayerVrmlDef("**Muri,\r\n3DMURI,3,2,1,3271557120\r\nsenza virgola\r\n,4,4,4,4\r\n"
                        "NUMERI,1,x,1,1\r\nTROPPO,1,1,1,4294967296\r\n");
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
    EXPECT_EQ(t.find("3dmuri"), &t[1]);
    EXPECT_EQ(t.layerVrmlDefBytes(), "**Muri,\r\n3DMURI,3,2,1,3271557120\r\nsenza virgola,0,0,0,0\r\n,0,0,0,0\r\n"
                                     "NUMERI,0,0,0,0\r\nTROPPO,0,0,0,0\r\n");
    AAR_LAYERVRML again;
    again.parseLayerVrmlDef(t.layerVrmlDefBytes());
    EXPECT_EQ(again.layerVrmlDefBytes(), t.layerVrmlDefBytes());
}
