// What each entity record of the drawing section makes in the object's block.
#include "dis_fixture.h"

#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbPolylines.h"
#include "parobj/dis_records.h"

namespace {

// Feeds small record texts to interpret() and compares the entities it leaves in the block by
// their DXF group codes. A record is a type line, a layer line and then its values, and END closes
// the section. An optional callback fills the context first, mostly with the variables that $
// numbers in the text refer to. entities() and ofType() read the block after the run, while ctx
// keeps the context, including the block name and the attribute records. Loops over cases count
// entities after every run, so they rely on the block holding only the latest run's output.
TEST_F(DisTest, LinesArcsCircles)
{
    EXPECT_EQ(interpret("LINE\n2DA\n(0 0 0) (0 0 0)\n" // coincident: nothing
                        "LINE\n2DA\n($5 $6 0) (100 0 0)\n"
                        "ARC\n2DB\n(10 20 0) (0 0 1) (15 2 0.5 3)\n"
                        "CIRCLE\n2DC\n(1 2 3) (0 0 1) (7 4 0)\n"
                        "PLINE\n2DP\n3 3\n(0 0 0) (10 0 0) (10 0 0)\n(1 2) (2 3) (3 1)\nEND\n",
                        [](ParObjContext& c) {
                            setVariable(5, kVarUser, 1, 'R', "", 12.5, "", 0, 0, c.variables);
                            setVariable(6, kVarUser, 1, 'R', "", -4, "", 0, 0, c.variables);
                        }),
              1);
    const auto e = entities();
    // The coincident LINE adds none, the second LINE, the ARC and the CIRCLE add one apiece, and
    // the PLINE figure adds two lines: five in file order, which the indexes below depend on.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].type, "LINE");
    EXPECT_EQ(e[0].at(10, 0), 12.5);
    EXPECT_EQ(e[0].at(10, 1), -4);
    EXPECT_EQ(e[0].at(11, 0), 100);
    EXPECT_EQ(e[0].real(62, 256), 256); // BYLAYER
    EXPECT_EQ(e[1].type, "ARC");
    EXPECT_EQ(e[1].at(10, 1), 20);
    // The group (15 2 0.5 3) is radius, thickness, start angle and end angle in radians, so 15
    // lands in group 40 and 2 in group 39.
    EXPECT_EQ(e[1].real(40), 15);
    EXPECT_EQ(e[1].real(39), 2);
    EXPECT_NEAR(e[1].real(50), 0.5, 1e-12);
    EXPECT_NEAR(e[1].real(51), 3, 1e-12);
    EXPECT_EQ(e[2].type, "CIRCLE");
    EXPECT_EQ(e[2].real(40), 7);
    EXPECT_EQ(e[2].real(39), 4);
    EXPECT_EQ(e[2].at(10, 2), 3);
    // The wire figure: edges 1-2 and 3-1 (2-3 joins equal points).
    EXPECT_EQ(e[3].type, "LINE");
    EXPECT_EQ(e[4].type, "LINE");
    // Edge (3 1) runs from the third point (10 0 0) back to the first, so the start x is 10 and
    // the end x is 0. Point numbers count from 1.
    EXPECT_EQ(e[4].at(10, 0), 10);
    EXPECT_EQ(e[4].at(11, 0), 0);
}

// A CIRCLE on certain 3D layers becomes a cylinder of 3DFACEs, three per segment: 27 faces mean 9
// segments and 18 mean 6. With variable 7 set to 1, radius 30 gives 9 and radius 3 gives 6;
// without it, radius 30 gives 6 as well. The layer name matches in lower case too, and on
// 2DCOLONNA the record stays a plain circle.
TEST_F(DisTest, CylindersOnThreeDLayers)
{
    struct Case {
        const char* layer;
        double radius;
        bool withUnit;
        std::size_t faces, circles;
    } cases[] = {
        {"3DCOLONNA", 30, true, 27, 0}, {"3DCOLONNA", 3, true, 18, 0}, {"EDFX3DPILA", 30, false, 18, 0},
        {"3dcolonna", 6, true, 27, 0},  {"2DCOLONNA", 30, true, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.layer) + " " + std::to_string(k.radius));
        EXPECT_EQ(interpret(std::string("CIRCLE\n") + k.layer + "\n(100 0 0) (0 0 1) (" + std::to_string(k.radius) +
                                " 250 0)\nEND\n",
                            [&](ParObjContext& c) {
                                if (k.withUnit) setVariable(7, kVarReserved, 0, 'R', "", 1, "", 0, 0, c.variables);
                            }),
                  1);
        const auto faces = ofType("3DFACE");
        EXPECT_EQ(faces.size(), k.faces);
        EXPECT_EQ(ofType("CIRCLE").size(), k.circles);
        // The 2D layer yields no faces, and the indexes below would read past an empty vector.
        if (faces.empty()) continue;
        // Side, bottom cap, top cap per segment; every corner on the cylinder or its axis.
        EXPECT_EQ(faces[0].real(70, 0), 0);
        // Group 70 hides edges by bits. 13 is 1 + 4 + 8, so a cap triangle shows only its second
        // edge, the one on the rim, while the side face with 0 shows its whole outline.
        EXPECT_EQ(faces[1].real(70, 0), 13);
        EXPECT_EQ(faces[2].real(70, 0), 13);
        for (const auto& f : faces)
            for (int code : {10, 11, 12, 13}) {
                const double r = std::hypot(f.at(code, 0) - 100, f.at(code, 1));
                // Distance is measured from the centre (100, 0): a corner is at the radius, or at
                // 0 where a cap meets the axis.
                EXPECT_TRUE(std::fabs(r - k.radius) < 1e-9 || r < 1e-9) << r;
                EXPECT_TRUE(f.at(code, 2) == 0 || std::fabs(f.at(code, 2) - 250) < 1e-9);
            }
    }
}

TEST_F(DisTest, TextsAndJustification)
{
    struct Case {
        const char* placement;
        bool mirrored;
        // The optional fourth placement number packs both alignments: hundreds go to group 73 and
        // the rest to group 72. 201 gives 73 = 2 and 72 = 1; $9 holds 102 and gives 1 and 2. Group
        // 71 becomes 2 when the context is mirrored.
        int g71, g72, g73;
    } cases[] = {
        {"(10 20 0 201)", false, 0, 1, 2},
        {"(10 20 0)", false, 0, 0, 0},
        {"(10 20 0 $9)", true, 2, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.placement);
        EXPECT_EQ(
            interpret(std::string("TEXT\n2DT\n") + k.placement +
                          " (NESSUNO) (12.5) (0.25) (2) ($8)\n"
                          "TEXTNS\n2DT\n(0 0 0) (STANDARD) (5) (0) (3) (0) (\"L=\") (1) ($8) (0) (\" cm\")\nEND\n",
                      [&](ParObjContext& c) {
                          setVariable(8, kVarUser, 1, 'R', "", 2.5, "", 0, 0, c.variables);
                          setVariable(9, kVarUser, 1, 'R', "", 102, "", 0, 0, c.variables);
                          c.mirrored = k.mirrored;
                      }),
            1);
        const auto t = ofType("TEXT");
        ASSERT_EQ(t.size(), 2u);
        // The (2) before the value is its number of decimals, so 2.5 is written as 2.50.
        EXPECT_EQ(t[0].text(1), "2.50");
        EXPECT_TRUE(equalsNoCase(t[0].text(7), "STANDARD")) << t[0].text(7); // for a style the drawing lacks
        EXPECT_EQ(t[0].real(40), 12.5);
        EXPECT_NEAR(t[0].real(50), 0.25, 1e-12);
        EXPECT_EQ(t[0].real(71, 0), k.g71);
        EXPECT_EQ(t[0].real(72, 0), k.g72);
        EXPECT_EQ(t[0].real(73, 0), k.g73);
        // TEXTNS joins three pieces, each preceded by its own decimals: "L=" with 0, $8 with 1
        // giving 2.5, and " cm" with 0.
        EXPECT_EQ(t[1].text(1), "L=2.5 cm");
    }
}

TEST_F(DisTest, LightweightPolylinesBecomePolylines)
{
    // The first group is elevation, thickness and closed flag, and the second is the vertex count.
    // Every vertex then takes two groups, the point and a triple whose last number is the bulge.
    EXPECT_EQ(interpret("LWPLINE\n2DP\n(5 2 1) (3) (0 0 0) (0 0 0) (10 0 0) (1 2 0.5) (10 10 0) (0 0 0)\nEND\n"), 1);
    const auto e = entities();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, "POLYLINE");
    EXPECT_EQ(e[0].at(10, 2), 5);
    EXPECT_EQ(e[0].real(39), 2);
    EXPECT_EQ(static_cast<int>(e[0].real(70)) & 1, 1);
    OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(ctx->blockName), OdDb::kForRead);
    OdDbObjectPointer<OdDb2dPolyline> pl(b->entityIds()[0], OdDb::kForRead);
    ASSERT_TRUE(pl.object());
    // A POLYLINE keeps its vertices as separate entities, so points and bulges are read through
    // the opened object and not from the group list.
    std::vector<OdGePoint3d> pts;
    std::vector<double> bulges;
    ASSERT_EQ(pl->getVertexPoints(pts, &bulges), eOk);
    EXPECT_EQ(bulges, (std::vector<double>{0, 0.5, 0}));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2].y, 10);
}

TEST_F(DisTest, FacesAndMeshes)
{
    EXPECT_EQ(interpret("3DFACE\n3DA\n(0 0 0) (1 0 0) (2 0 0) (3 0 0) (0)\n" // collinear: nothing
                        "3DFACE\n3DA\n(0 0 0) (100 0 0) (100 100 0) (0 100 0) (5)\n"
                        "PFACE\n3DM\n5 3\n(0 0 0) (10 0 0) (10 10 0) (0 10 0) (20 0 0)\n"
                        "(1 -2 3 4) (-1 2 -3 -4) (1 2 5 1)\n"
                        "PFACE\n3DM\n2 0\n(0 0 0) (1 1 1)\nEND\n"),
              1);
    const auto f = ofType("3DFACE");
    // The lone square gives one face and the first mesh two. Its face (1 2 5 1) uses points at x =
    // 0, 10 and 20 on one line, and the mesh with 0 faces adds nothing.
    ASSERT_EQ(f.size(), 3u); // the third mesh face is collinear
    EXPECT_EQ(f[0].real(70), 5);
    // A negative vertex number hides the edge starting there. (1 -2 3 4) sets bit 2 only, and (-1
    // 2 -3 -4) sets 1 + 4 + 8 = 13.
    EXPECT_EQ(f[1].real(70), 2);
    EXPECT_EQ(f[2].real(70), 13);
    EXPECT_EQ(f[1].at(11, 0), 10);
    EXPECT_EQ(f[2].at(13, 1), 10);
}

TEST_F(DisTest, PlanarPolygonsAreTriangulated)
{
    // An L in a vertical plane (x along world x, y along world z), a duplicate vertex merged.
    EXPECT_EQ(interpret("SPOLIG\n3DP\n(0 50 0) (1 0 0) (0 0 1)\n7\n"
                        "(0 50 0) (200 50 0) (200 50 0) (200 50 100) (100 50 100) (100 50 300) (0 50 300)\nEND\n"),
              1);
    const auto f = ofType("3DFACE");
    // Seven points with one merged leave six corners, and a polygon of n corners splits into n - 2
    // triangles.
    ASSERT_EQ(f.size(), 4u);
    double area = 0;
    for (const auto& e : f) {
        for (int code : {10, 11, 12, 13}) EXPECT_NEAR(e.at(code, 1), 50, 1e-9);
        const double ax = e.at(11, 0) - e.at(10, 0), az = e.at(11, 2) - e.at(10, 2);
        const double bx = e.at(12, 0) - e.at(10, 0), bz = e.at(12, 2) - e.at(10, 2);
        // Half the cross product of two sides is the triangle's area in the xz plane. The sum must
        // be 40000, so a triangle lying across the notch of the L or overlapping another would
        // show here.
        area += std::fabs(ax * bz - az * bx) / 2;
    }
    EXPECT_NEAR(area, 200 * 100 + 100 * 200, 1e-6);
}

TEST_F(DisTest, AttributeDefinitions)
{
    EXPECT_EQ(interpret("ATTDEF\n2DATT\n(10 20 0 102) (STANDARD) (8) (0.5) (2) ($8) (1) (\"CODICE\") "
                        "(\"Codice dell'infisso\")\nEND\n",
                        [](ParObjContext& c) { setVariable(8, kVarUser, 1, 'R', "", 3, "", 0, 0, c.variables); }),
              1);
    const auto a = ofType("ATTDEF");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].text(1), "3.00");
    EXPECT_EQ(a[0].text(2), "CODICE");
    EXPECT_EQ(a[0].text(3), "Codice dell'infisso");
    EXPECT_EQ(a[0].real(70), 1);
    EXPECT_EQ(a[0].real(72), 2);
    // An ATTDEF holds vertical alignment in group 74, where TEXT uses 73; 102 again splits into 1
    // and 2.
    EXPECT_EQ(a[0].real(74), 1);
    EXPECT_EQ(a[0].real(50, 0), 0); // the rotation goes to the record only
    ASSERT_EQ(ctx->attributeRecords.size(), 1u);
    const DisAttributeRecord& r = ctx->attributeRecords[0];
    EXPECT_EQ(r.tag, "CODICE");
    EXPECT_EQ(r.layer, "2DATT");
    EXPECT_DOUBLE_EQ(r.rotation, 0.5);
    EXPECT_EQ(r.justification, 102);
    EXPECT_EQ(r.point[1], 20);
}

TEST_F(DisTest, AlignedDimensionIsCopiedIntoTheBlock)
{
    // The record names a dimension style, so the test borrows the current one, which surely
    // exists, and later checks that the run left it current.
    const std::string style = sysVarString("DIMSTYLE");
    ASSERT_FALSE(style.empty());
    EXPECT_EQ(interpret("DIM\n2DQUOTE\n" + style + "\nALIGNED\n(\"120\") (0 0 0) (120 0 0) (60 30 0)\nEND\n"), 1)
        << output();
    const auto d = ofType("DIMENSION");
    ASSERT_EQ(d.size(), 1u) << output();
    EXPECT_EQ(d[0].layer, "2DQUOTE");
    // Group 2 names the block holding the dimension's graphics.
    EXPECT_FALSE(d[0].text(2).empty());
    EXPECT_EQ(sysVarString("DIMSTYLE"), style);
    // The host's temporary dimension is gone from model space.
    ads_name last;
    // A model space with no entities passes as well, since the loop runs only when there is a last
    // entity.
    if (gcdbEntLast(last) == RTNORM) {
        OdRbList l(gcdbEntGet(last));
        for (const resbuf* r = l.get(); r; r = r->rbnext) {
            if (r->restype == 0) {
                EXPECT_STRNE(r->resval.rstring, "DIMENSION");
            }
        }
    }
}

} // namespace
