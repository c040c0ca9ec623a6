// The definition of a user opening as written: the reveal of its hole, the faces of each
// component over numbered constants, the sizes and tags; and holes that share edges joined.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "parobj/user_openings.h"

namespace {

double ringArea(const OpeningRing& r)
{
    double a = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const auto &p = r[i], &q = r[(i + 1) % r.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2.0;
}

OpeningRing box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct MergeCase {
    const char* what;
    std::vector<OpeningRing> holes;
    std::vector<double> areas; // of the rings left, in order
};

TEST(UserOpenings, HolesSharingEdgesAreJoined)
{
    setGeometricTolerance(1.0);
    const MergeCase cases[] = {
        {"two side by side", {box(0, 0, 10, 10), box(10, 0, 20, 10)}, {200}},
        {"three in a row, the outer two first", {box(0, 0, 10, 10), box(20, 0, 30, 10), box(10, 0, 20, 10)}, {300}},
        {"apart", {box(0, 0, 10, 10), box(11, 0, 20, 10)}, {100, 90}},
        {"a run of two edges",
         {{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 5}}},
         {200}},
    };
    for (const MergeCase& c : cases) {
        const std::vector<OpeningRing> out = mergeAdjacentHoles(c.holes);
        ASSERT_EQ(out.size(), c.areas.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(ringArea(out[i]), c.areas[i], 1e-9) << c.what;
            for (const auto& p : out[i]) EXPECT_FALSE(p[0] == 10 && p[1] == 5) << c.what << ": the common run stays";
        }
    }
}

// A frame 100 x 150, 6 thick at 10 from the outer face, around a glass without thickness.
CINFISSI frameAndGlass()
{
    setGeometricTolerance(1.0);
    CINFISSI d;
    d.sill = false;
    d.distancesFromInner = false;
    d.plan2d = true;
    d.illuminating = true;
    d.group = "FINESTRE";
    // The hole starts anywhere: the writer starts it after its lowest edge.
    d.inner = {{100, 150}, {0, 150}, {0, 0}, {100, 0}};
    d.components.push_back({box(0, 0, 100, 150), "3DFINESTRE", 6.0, 10.0});
    d.components.push_back({box(10, 10, 90, 140), "3DFINESTRE_V", 0.0, 2.0});
    d.components.push_back({box(0, 0, 100, 150), "VUOTO", 0.0, 0.0});
    return d;
}

TEST(UserOpenings, TheDefinitionOfAFrameAroundAGlass)
{
    CINFISSI d = frameAndGlass();
    std::string out;
    ASSERT_TRUE(d.writeDefinitionBody(out));
    // The reveal without its lowest face (no sill), starting at the lowest edge's end.
    EXPECT_EQ(out.rfind("PFACE\n3DAPERTURE_M\n8 3\n($1000 $6000 $2000)\n", 0), 0u) << out;
    EXPECT_NE(out.find("(1 2 6 5)\n(2 3 7 6)\n(3 4 8 7)\nPFACE\n"), std::string::npos) << out;
    EXPECT_NE(out.find("#1000 = 100.000000\n#1001 = 100.000000\n#1002 = 0.000000\n#1003 = 0.000000\n"),
              std::string::npos)
        << out;
    // The frame: thickness 8002 (6), distance 8004 (10), back 8006, front 8008, with a PFACE of
    // its outline and one of its hole, the glass; the glass has a front and no back.
    EXPECT_NE(out.find("#8002 = 6.000000\n#8004 = 10.000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("$8008 = $1 - $8004\n$8006 = $1 - ($8004 + $8002)\n"), std::string::npos) << out;
    std::size_t backs = 0;
    for (std::size_t at = out.find(" = $1 - ("); at != std::string::npos; at = out.find(" = $1 - (", at + 1)) ++backs;
    EXPECT_EQ(backs, 1u) << out;
    std::size_t faces = 0, pfaces = 0, glassFaces = 0;
    for (std::size_t at = out.find("3DFACE\n"); at != std::string::npos; at = out.find("3DFACE\n", at + 1)) {
        ++faces;
        glassFaces += out.compare(at + 7, 13, "3DFINESTRE_V\n") == 0;
    }
    for (std::size_t at = out.find("PFACE\n3DFINESTRE\n8 4\n"); at != std::string::npos;
         at = out.find("PFACE\n3DFINESTRE\n8 4\n", at + 1))
        ++pfaces;
    EXPECT_EQ(glassFaces, 2u);         // a rectangle in two triangles
    EXPECT_EQ(faces - glassFaces, 16u); // a ring of 8 triangles, front and back
    EXPECT_EQ(pfaces, 2u);
    EXPECT_EQ(out.find("VUOTO"), std::string::npos);
    for (const char* line : {"#38 = 100.000000\n", "#36 = 0.000000\n", "#37 = 150.000000\n", "$40 = 1\n",
                             "#130 = 50.000000\n", "$190 = 15000.000000*$7*$7\n", "$5002 = 5\n",
                             "$5003 = \"Finestra\"C\n", "$11015 = $190\n",
                             "$11098 =\"Prefisso codice infisso:\"s\"F\"\n", "$11102 =\"FINESTRE\"C\n",
                             "@\"_modinfissiDis.inc\"\nEND\nVAR\n", "@\"_modinfissiVar.inc\"\nEND_VAR\n",
                             "$7000 = -$1000*t($19)+$2000*t($10018)\n", "$4001 = -$1001*t($19)\n",
                             "$3002 = $1+$1502*t($18)\n",
                             // the hole runs (100,0) (100,150) (0,150) (0,0): least x first at
                             // index 2, greatest at index 0
                             "LINE\n2DFINESTRE_M\n($1002 $4002 0) ($1502 $3002 0)\n", "$10100 = $1002\n",
                             "$10101 = $1000\n",
                             "DRAG\n4 4\n($1000 $4000 0)\n($1500 $3000 0)\n($1502 $3002 0)\n($1002 $4002 0)\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("2DFINESTRE_S"), std::string::npos) << "no sill lines without a sill";
}

// Two regions inside a third are its holes; a region inside one of them is not.
TEST(UserOpenings, OnlyTheOutermostRegionsInsideAComponentAreItsHoles)
{
    setGeometricTolerance(1.0);
    CINFISSI d;
    d.inner = box(0, 0, 100, 100);
    d.components.push_back({box(0, 0, 100, 100), "TELAIO", 5.0, 0.0});
    d.components.push_back({box(10, 10, 40, 90), "ANTA", 0.0, 0.0});
    d.components.push_back({box(60, 10, 90, 90), kHoleLayer, 0.0, 0.0});
    d.components.push_back({box(20, 20, 30, 30), "VETRO", 0.0, 0.0});
    std::string out;
    ASSERT_TRUE(d.writeDefinitionBody(out));
    std::size_t frameRings = 0, sashRings = 0;
    for (std::size_t at = out.find("PFACE\nTELAIO\n8 4\n"); at != std::string::npos;
         at = out.find("PFACE\nTELAIO\n8 4\n", at + 1))
        ++frameRings;
    EXPECT_EQ(frameRings, 3u) << out; // its outline, the sash and the hole
    for (std::size_t at = out.find("PFACE\nANTA"); at != std::string::npos; at = out.find("PFACE\nANTA", at + 1))
        ++sashRings;
    EXPECT_EQ(sashRings, 0u) << "no thickness, no sides";
    // Front and back of the frame less both holes (not the glass inside the sash): 12 vertices
    // and 2 holes make 12 + 2 x 2 - 2 triangles.
    std::size_t frameFaces = 0;
    for (std::size_t at = out.find("3DFACE\nTELAIO\n"); at != std::string::npos; at = out.find("3DFACE\nTELAIO\n", at + 1))
        ++frameFaces;
    EXPECT_EQ(frameFaces, 2u * 14u) << out;
}

// Names read from a drawing become lines of the definition: one that would add lines or end a
// quoted text early is not written.
TEST(UserOpenings, NamesThatWouldBreakTheDefinitionAreNotWritten)
{
    CINFISSI d = frameAndGlass();
    d.components[0].layer = "3DFINESTRE\nLINE\n2DX\n(0 0 0) (1 1 0)";
    d.components[1].layer = "VETRO\"";
    d.sillLayer = "S\r\nLINE";
    d.group = "FIN\"ESTRE";
    d.sill = true;
    std::string out;
    ASSERT_TRUE(d.writeDefinitionBody(out));
    EXPECT_EQ(out.find("3DFACE"), std::string::npos) << out;
    EXPECT_EQ(out.find("2DX"), std::string::npos) << out;
    EXPECT_EQ(out.find("VETRO"), std::string::npos) << out;
    EXPECT_NE(out.find("LINE\n2DFINESTRE_S\n"), std::string::npos) << out;
    EXPECT_NE(out.find("$11102 =\"APERTURE\"C\n"), std::string::npos) << out;
}

// A different hole on the outer face: no reveal of equal faces; the sizes and the outer tag come
// from the outer contour.
TEST(UserOpenings, AnOuterContourOfItsOwn)
{
    CINFISSI d = frameAndGlass();
    d.outer = box(-10, 0, 110, 160);
    std::string out;
    ASSERT_TRUE(d.writeDefinitionBody(out));
    EXPECT_EQ(out.find("3DAPERTURE_M"), std::string::npos) << out;
    EXPECT_EQ(out.find("$7000"), std::string::npos) << out;
    for (const char* line : {"#38 = 120.000000\n", "#36 = 0.000000\n", "#37 = 160.000000\n", "#130 = 50.000000\n",
                             "#1500 = 110.000000\n#1501 = 110.000000\n#1502 = -10.000000\n",
                             "#2500 = 0.000000\n#2501 = 160.000000\n", "$3001 = $1+$1501*t($18)\n",
                             "TAG3DE\n4\n+($1500 $3000 $2500)\n", "$10102 = $1502\n", "$10103 = $1500\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST(UserOpenings, EqualValuesShareOneConstant)
{
    CINFISSI d = frameAndGlass();
    const int a = d.valueVariable(10.0);
    EXPECT_EQ(d.valueVariable(10.0 + gTolerance / 2), a);
    EXPECT_EQ(d.valueVariable(10.0 + 2 * gTolerance), a + 2);
    EXPECT_EQ(a, 8002);
}

} // namespace
