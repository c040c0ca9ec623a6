// The auxiliary sections: fixed points, drag outline, quantities, tables, tags, roof rings,
// deductions, stair planes, handrail pieces and the hatch-free island.
#include "parobj_fixture.h"

#include <cmath>

#include "parobj/dis_aux.h"
#include "projectdata/setup_access.h"

namespace {

// Feeds small definition texts to the readers of the auxiliary sections and checks the returned
// code together with what the reader left in the context. with() makes a new context on each call,
// so a reader sees the text and scale of that call and nothing from the one before. The section
// readers give 1 for success and -1 for text they cannot use, while applyHandrailValuesSection
// gives 0 for failure. Several lists are filled from the front, so their expected values run in
// reverse file order.
class AuxTest : public ParObjTest {
protected:
    // The reference points into ctx, so the next with() call ends the life of the context it
    // names. Variables 5, 6 and 7 are added after loading because the VAR section is empty; the
    // texts then use $5 = 80, $6 = 2 and $7 = "rovere".
    ParObjContext& with(const std::string& text, double sx = 1, double sy = 1, double sz = 1)
    {
        writeFile("aux.txt", "VAR\nEND_VAR\n" + text);
        ctx = load("aux");
        ctx->scale[0] = sx;
        ctx->scale[1] = sy;
        ctx->scale[2] = sz;
        setVariable(5, kVarUser, 1, 'D', "", 80, "", 0, 0, ctx->variables);
        setVariable(6, kVarUser, 1, 'I', "", 2, "", 0, 0, ctx->variables);
        setVariable(7, kVarUser, 1, 'S', "", 0, "rovere", 0, 0, ctx->variables);
        return *ctx;
    }
    // Each point ends in a space, the last one too, and %g drops needless decimals: 20, 0, 0 with
    // flag 1 becomes "20,0,0/1 ".
    static std::string pts(const ParObjPointList& l)
    {
        std::string s;
        for (const ParObjPoint& p : l) {
            char b[96];
            std::snprintf(b, sizeof b, "%g,%g,%g/%d ", p.point[0], p.point[1], p.point[2], p.flag);
            s += b;
        }
        return s;
    }
    std::unique_ptr<ParObjContext> ctx;
};

TEST_F(AuxTest, FixedPoints)
{
    // An absent section is a success and still leaves one fixed point, with x 0.
    EXPECT_EQ(readPfissiSection(with(""), true), 1);
    ASSERT_TRUE(ctx->fixedPoints);
    EXPECT_EQ(ctx->fixedPoints->x, 0);
    EXPECT_FALSE(ctx->fixedPoints->next);

    // The fourth number is the index and counts as 0 when left out. With scales 2 and 3, ($5 10 0
    // 1) becomes x 80 * 2 = 160 and y 10 * 3 = 30. The word behind a point and the blank line are
    // skipped.
    auto& c = with("PFISSI\n(0 0 0) resto\n\n($5 10 0 1)\n(5 5 0 $6)\nEND_PFISSI\n", 2, 3, 1);
    c.activeFixedPoint = 3;
    EXPECT_EQ(readPfissiSection(c, true), 1);
    // The active point goes back to the first, although three points were read and 3 was set.
    EXPECT_EQ(c.activeFixedPoint, 1);
    std::string s;
    for (VertexNode* v = c.fixedPoints; v; v = v->next)
        s += std::to_string(int(v->x)) + "," + std::to_string(int(v->y)) + "/" + std::to_string(v->index) + " ";
    EXPECT_EQ(s, "0,0/0 160,30/1 10,15/2 ");

    // In turn: no point, no END_PFISSI, an undefined variable, and a line that is no point ahead
    // of a good one.
    for (const char* bad : {"PFISSI\nEND_PFISSI\n", "PFISSI\n(0 0 0)\n", "PFISSI\n(0 0 $99)\nEND_PFISSI\n",
                            "PFISSI\nnessun punto\n(1 1 1)\nEND_PFISSI\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(readPfissiSection(with(bad), true), -1);
    }
}

TEST_F(AuxTest, DragOutline)
{
    // Point number n, counted from 1, gets x = n - 1.
    auto points = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "(" + std::to_string(i) + " 0 0) ";
        return s;
    };
    EXPECT_EQ(readDragSection(with("")), 1);
    EXPECT_TRUE(ctx->dragEdges.empty());
    // The header line holds the numbers of points and edges. Seventy points are still accepted,
    // and the single edge is stored as its two end points, hence two entries.
    EXPECT_EQ(readDragSection(with("DRAG\n70 1\n" + points(70) + "\n(1 70)\n", 2)), 1);
    ASSERT_EQ(ctx->dragEdges.size(), 2u);
    EXPECT_EQ(ctx->dragEdges[1][0], 138); // the 70th point, scaled
    clearOutput();
    EXPECT_EQ(readDragSection(with("DRAG\n71 1\n" + points(71) + "\n(1 71)\n")), -1);
    EXPECT_NE(output().find("Troppi punti di dragging (max. consentiti 70)"), std::string::npos);
    // Edges number the points from 1, so with three points 0, 4 and -1 are out of range; the last
    // case lacks its second number.
    for (const char* edge : {"(0 1)", "(1 4)", "(-1 2)", "(1)"}) {
        SCOPED_TRACE(edge);
        EXPECT_EQ(readDragSection(with("DRAG\n3 1\n" + points(3) + "\n" + edge + "\n")), -1);
        EXPECT_TRUE(ctx->dragEdges.empty());
    }
    EXPECT_EQ(readDragSection(with("DRAG\ntre\n")), -1);
}

TEST_F(AuxTest, QuantitiesAndTables)
{
    // With these two settings the 80 of variable 5 is expected as "0.80", that is 80 * 0.01 with
    // two decimals, while the integer variable 6 stays "2".
    setSetupShort(16, 2);
    setSetupReal(13, 0.01);
    // An entry takes three lines: code, description and quantity.
    EXPECT_EQ(readComSection(with("COM\nA01\nPorta L=$5 ante $6\n$5\nB02\nLegno $7 scelto\n1\nEND_COM\n")), 1);
    ASSERT_EQ(ctx->comEntries.size(), 2u);
    EXPECT_EQ(ctx->comEntries[0].code, "B02"); // reverse file order
    // A text variable replaces the whole description by an asterisk and its text; numbers are put
    // in place within the sentence.
    EXPECT_EQ(ctx->comEntries[0].description, "*rovere");
    EXPECT_EQ(ctx->comEntries[1].description, "Porta L=0.80 ante 2");
    EXPECT_EQ(ctx->comEntries[1].quantity, "0.80");
    EXPECT_EQ(readComSection(with("COM\nA01\n$99\n1\nEND_COM\n")), -1);
    // The text stops after the description, before a quantity or END_COM.
    EXPECT_EQ(readComSection(with("COM\nA01\nsolo descrizione\n")), -1);

    clearOutput();
    // The undefined $98 is reported but kept in the list, and the section still succeeds. In COM
    // an undefined variable is a failure.
    EXPECT_EQ(readTabelleSection(with("TABELLE\n$5\n$98\n$6\nEND_TABELLE\n")), 1);
    EXPECT_EQ(ctx->tableVariables, (std::vector<int>{6, 98, 5}));
    EXPECT_NE(output().find("Variabile della sezione TABELLE non presente nella sezione VAR"), std::string::npos);
    EXPECT_EQ(readTabelleSection(with("TABELLE\n5\nEND_TABELLE\n")), -1);
    EXPECT_EQ(readTabelleSection(with("TABELLE\n$5\n")), -1);
}

TEST_F(AuxTest, Tags)
{
    // TAG2D holds up to two outlines here, each a count followed by its points, and needs no end
    // line. The 3D points carry a sign that becomes the flag: + gives 1 and - gives 0, so -(3 0 0)
    // at scale 2 reads back as "6,0,0/0 ".
    const std::string tags = "TAG2D\n2\n(0 0 0) (10 0 0)\n1\n(5 5 0)\n"
                             "TAG3DE\n2\n+(0 0 0) -(1 0 0)\n1\n+(2 0 0)\nENDTAG3DE\n"
                             "TAG3DI\n1\n-(3 0 0)\nENDTAG3DI\n";
    EXPECT_EQ(readTagSections(with(tags, 2)), 1);
    EXPECT_EQ(pts(ctx->tag2D), "20,0,0/0 0,0,0/0 ");
    EXPECT_EQ(pts(ctx->tag2D2), "10,5,0/0 ");
    EXPECT_EQ(pts(ctx->tag3DExternal), "2,0,0/0 0,0,0/1 ");
    EXPECT_EQ(pts(ctx->tag3DExternal2), "4,0,0/1 ");
    EXPECT_EQ(pts(ctx->tag3DInternal), "6,0,0/0 ");
    EXPECT_TRUE(ctx->tag3DInternal2.empty());
    // A pillar keeps only its first outline.
    auto& pillar = with(tags);
    // The class has to be set between with() and the reader, since with() starts from a fresh
    // context.
    pillar.objectClass = 17;
    EXPECT_EQ(readTagSections(pillar), 1);
    EXPECT_EQ(ctx->tag2D.size(), 2u);
    EXPECT_TRUE(ctx->tag2D2.empty());
    EXPECT_TRUE(ctx->tag3DExternal.empty());
    // TAG3DE without TAG3DI, and bad counts, fail.
    EXPECT_EQ(readTagSections(with("TAG3DE\n1\n+(0 0 0)\nENDTAG3DE\n")), -1);
    EXPECT_EQ(readTagSections(with("TAG2D\nmolti\n")), -1);
    EXPECT_EQ(readTagSections(with("TAG2D\n3\n(0 0 0)\n")), -1);
}

TEST_F(AuxTest, RoofRings)
{
    // The count -4 reads four points and gives them the flag -2; the scale of 2 acts on x alone.
    EXPECT_EQ(readPoligSection(with("POLIG\n-4\n(0 0 0) (10 0 0) (10 10 0) (0 10 0)\n", 2)), 1);
    EXPECT_EQ(pts(ctx->roofOpening), "0,10,0/-2 20,10,0/-2 20,0,0/-2 0,0,0/-2 ");
    EXPECT_EQ(readPoligSection(with("POLIG\n0\n")), 1);
    EXPECT_TRUE(ctx->roofOpening.empty());
    EXPECT_EQ(readPoligSection(with("POLIG\n3\n(0 0 0) (1 0 0)\n")), -1);

    // Two half circles of radius 10 and 5 about (0 0 7): 3 points on each.
    EXPECT_EQ(readPoligSection(with("POLIGARC\n(2) (0 0 7) (10 0 3.141592653589793) (0 0 7) "
                                    "(5 0 3.141592653589793)\n")),
              1);
    // The count (2) is the number of steps per arc, so each arc has 2 + 1 points, at 0, 90 and 180
    // degrees. The second arc is walked backwards: in file order the outline passes from (-10, 0)
    // to (-5, 0) and so stays one continuous ring.
    ASSERT_EQ(ctx->roofOpening.size(), 6u);
    const double expected[6][2] = {{5, 0}, {0, 5}, {-5, 0}, {-10, 0}, {0, 10}, {10, 0}}; // reverse order
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(ctx->roofOpening[i].point[0], expected[i][0], 1e-9) << i;
        EXPECT_NEAR(ctx->roofOpening[i].point[1], expected[i][1], 1e-9) << i;
        EXPECT_EQ(ctx->roofOpening[i].point[2], 7);
        EXPECT_EQ(ctx->roofOpening[i].flag, 1);
    }
    clearOutput();
    // Zero steps and far too many steps are both refused before a point is kept.
    for (const char* count : {"(0)", "(99999)"}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(readPoligSection(with(std::string("POLIGARC\n") + count + " (0 0 0) (1 0 1) (0 0 0) (1 0 1)\n")), -1);
        EXPECT_TRUE(ctx->roofOpening.empty());
    }
    EXPECT_NE(output().find("POLIGARC"), std::string::npos);

    EXPECT_EQ(readDetpoligSection(with("DETPOLIG\n2\n(1 2 3) (4 5 6)\n", 10)), 1);
    EXPECT_EQ(pts(ctx->deductionOutline), "40,5,6/0 10,2,3/0 ");
    // A negative count is an error here, unlike in POLIG.
    EXPECT_EQ(readDetpoligSection(with("DETPOLIG\n-1\n")), -1);
}

TEST_F(AuxTest, StairPlanes)
{
    EXPECT_EQ(readSt3dplaneSection(with("ST3DPLANE\nBEGIN\n3\n(0 0 0) (10 0 0) (10 10 0)\n"
                                        "SERIES\n(3) (0 0 20) (0 0 0) (0)\nCONTORNO\n2\n(0 0 0) (5 0 0)\n"
                                        "CONTORNO\n(0)\n2\n(9 9 9) (9 9 9)\nEND_SERIE\nEND_ST3DPLANE\n",
                                        2)),
              1);
    // Three steps of the first CONTORNO and BEGIN's plane make four; the CONTORNO marked (0) adds
    // none. The third step lies at z 2 * 20 = 40. Its x of 5 is not multiplied by the scale 2,
    // whereas BEGIN's x of 10 becomes 20.
    ASSERT_EQ(ctx->stairPlanes.size(), 4u);
    // Newest first: the series' third step, then the second and first, then BEGIN's plane (scaled).
    EXPECT_EQ(pts(ctx->stairPlanes[0]), "0,0,40/0 5,0,40/0 ");
    EXPECT_EQ(pts(ctx->stairPlanes[2]), "0,0,0/0 5,0,0/0 ");
    EXPECT_EQ(pts(ctx->stairPlanes[3]), "0,0,0/0 20,0,0/0 20,10,0/0 ");
    EXPECT_EQ(readSt3dplaneSection(with("ST3DPLANE\nEND_ST3DPLANE\n")), -1);
    EXPECT_EQ(readSt3dplaneSection(with("ST3DPLANE\nBEGIN\n2\n(0 0 0)\n")), -1);
    EXPECT_TRUE(ctx->stairPlanes.empty());
    // Two billion steps must end in a failure code, not in a loop of that length.
    EXPECT_EQ(readSt3dplaneSection(with("ST3DPLANE\nSERIES\n(2000000000) (0 0 0) (0 0 0) (0)\nCONTORNO\n")), -1);
}

TEST_F(AuxTest, HandrailPiecesAndTheirValues)
{
    const std::string pieces = "DCMANOSCALA\nBEGIN\n(1 2 3) (10 20 30)\n(0.5 4 5) (7 7 7) (8 8 8) (9 9 9) resto\n"
                               "END_DCMANO\nDCCORRIMANO\n$40\n$41\n$42\n$43\n$44\n";
    auto& c = with(pieces);
    EXPECT_EQ(readHandrailPieceSection(c), 1);
    ASSERT_EQ(c.handrailPieces.size(), 1u);
    const HandrailPiece& h = c.handrailPieces.front();
    EXPECT_EQ(h.value1, 1);
    EXPECT_EQ(h.value4, 4);
    EXPECT_EQ(h.value5, 5);
    EXPECT_EQ(h.value6, 30);
    EXPECT_EQ(h.rotation, 0.5);
    EXPECT_EQ(h.point3[0], 9);
    // Needs the piece read just before from the same context. $40 to $43 take value1 to value4 and
    // $44 takes value6, the 30; the 5 of value5 goes to none of them.
    EXPECT_EQ(applyHandrailValuesSection(c), 1);
    const double expected[5] = {1, 2, 3, 4, 30};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.variables.find(40 + i)->value, expected[i]) << i;
    EXPECT_EQ(c.rotation, 0.5);
    EXPECT_EQ(c.insertionPoint[1], 20);

    // No section is no failure, with or without pieces; a section without pieces is.
    EXPECT_EQ(applyHandrailValuesSection(with("")), 1);
    EXPECT_EQ(applyHandrailValuesSection(with("DCCORRIMANO\n$40\n")), 0);
    auto& wrong = with(pieces);
    // The piece must be there first, so that the 0 expected below comes from the changed line, a
    // variable line that has lost its $.
    readHandrailPieceSection(wrong);
    wrong.definitionFile->replaceLine(wrong.definitionFile->lines.size() - 2, "40");
    EXPECT_EQ(applyHandrailValuesSection(wrong), 0);
    EXPECT_EQ(readHandrailPieceSection(with("DCMANOSCALA\naltro\nEND_DCMANO\n")), -1);
    auto& stairSide = with("DCMANOSCALA\naltro\n");
    // Class 27 accepts a section without BEGIN, which fails for the class the context is loaded
    // with.
    stairSide.objectClass = 27;
    EXPECT_EQ(readHandrailPieceSection(stairSide), 1);
}

TEST_F(AuxTest, HatchFreeIsland)
{
    EXPECT_EQ(readIsoltrattSection(with("ISOLTRATT\n(0 0 0)\n(10 0 0) resto\n(10 10 0)\nEND_ISOLTRATT\n", 2)), 1);
    ASSERT_EQ(ctx->islandOutline.size(), 3u);
    EXPECT_EQ(ctx->islandOutline[1].point[0], 20);
    // No points, no end line, and a coordinate that is no number.
    for (const char* bad :
         {"ISOLTRATT\nEND_ISOLTRATT\n", "ISOLTRATT\n(0 0 0)\n", "ISOLTRATT\n(0 x 0)\nEND_ISOLTRATT\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(readIsoltrattSection(with(bad)), -1);
        EXPECT_TRUE(ctx->islandOutline.empty());
    }
}

} // namespace
