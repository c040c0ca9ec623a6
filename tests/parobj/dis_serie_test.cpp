// SERIE and RUOTA blocks: copies, transforms, series variables, skipping and nesting.
#include "dis_fixture.h"

#include "parobj/dis_serie.h"

namespace {

// Runs SERIE and RUOTA blocks through interpret() and checks where their body records end up.
// SERIE repeats its body, stepping and turning each copy, and RUOTA turns its body once. A SERIE
// run that draws into the block returns 5100 and one sent to a RecordingTarget returns 0, while
// RUOTA returns 1; negative results name the failure. transformSeriesPoint holds the point
// arithmetic and is tested by itself first. Lines are compared as one string, so the order of the
// copies is checked along with their coordinates.
constexpr double kHalfPi = 1.5707963267948966;

// Writes start and end of every line in block order. Groups 10 and 11 are dereferenced without a
// test, so pass LINE entities only.
std::string linesOf(const std::vector<DisEntity>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += RecordingTarget::pt(l.find(10)->data()) + " " + RecordingTarget::pt(l.find(11)->data()) + "; ";
    return s;
}

// The point is stepped by i times D, then turned by i times b about C, then shifted by B, then
// turned by A about P. In the last row (10 0 0) steps to (110 50 0), and the quarter turn about
// (100 50 0) brings it to (100 60 0); turning before stepping would land elsewhere. In the third
// row q plus B is (10 0 0), which A turns to (0 10 0).
TEST_F(DisTest, TransformSeriesPointByHand)
{
    struct Case {
        double B[3], P[3], A;
        int i;
        double D[3], b, C[3], q[3], out[3];
    } cases[] = {
        // Plain step: q + i D.
        {{0, 0, 0}, {0, 0, 0}, 0, 2, {100, 0, 5}, 0, {0, 0, 0}, {1, 2, 3}, {201, 2, 13}},
        // Turned about the centre (10, 0): (20, 0) a quarter turn gives (10, 10).
        {{0, 0, 0}, {0, 0, 0}, 0, 1, {0, 0, 0}, kHalfPi, {10, 0, 0}, {20, 0, 0}, {10, 10, 0}},
        // The enclosing level: B shifts, A turns about P first.
        {{5, 0, 0}, {0, 0, 0}, kHalfPi, 0, {0, 0, 0}, 0, {0, 0, 0}, {5, 0, 0}, {0, 10, 0}},
        // Insertion-point use: insertion + Rz(rotation) q.
        {{0, 0, 0}, {0, 0, 0}, 0, 1, {100, 50, 0}, kHalfPi, {100, 50, 0}, {10, 0, 0}, {100, 60, 0}},
    };
    for (const Case& k : cases) {
        double out[3];
        transformSeriesPoint(k.B, k.P, k.A, k.i, k.D, k.b, k.C, k.q, out);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(out[j], k.out[j], 1e-9) << j;
    }
}

TEST_F(DisTest, SerieCopiesAndTurns)
{
    struct Case {
        // The header groups are the number of copies, the step, the centre and the angle per copy.
        const char* header;
        const char* line;
        const char* expected;
    } cases[] = {
        {"(3) (100 0 0) (0 0 0) (0)", "(0 0 0) (0 50 0)", "0,0,0 0,50,0; 100,0,0 100,50,0; 200,0,0 200,50,0; "},
        {"(4) (0 0 0) (0 0 0) (1.5707963267948966)", "(100 0 0) (200 0 0)",
         "100,0,0 200,0,0; 0,100,0 0,200,0; -100,0,0 -200,0,0; 0,-100,0 0,-200,0; "},
        {"(0) (100 0 0) (0 0 0) (0)", "(0 0 0) (0 50 0)", ""},
        {"($41) (100 0 0) (0 0 0) (0)", "(0 0 0) (0 50 0)", "0,0,0 0,50,0; 100,0,0 100,50,0; "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.header);
        // Copy 0 stays in place, so a count of 3 with step 100 starts at x = 0, 100 and 200. A
        // count of 0 draws nothing but still reads the body to its end and returns 5100. $41 shows
        // that the count may come from a variable, here 2.
        EXPECT_EQ(interpret(std::string("SERIE\n") + k.header + "\nLINE\n2DS\n" + k.line + "\nEND_SERIE\nEND\n",
                            [](ParObjContext& c) { setVariable(41, kVarUser, 1, 'I', "", 2, "", 0, 0, c.variables); }),
                  5100);
        EXPECT_EQ(linesOf(ofType("LINE")), k.expected);
    }
}

TEST_F(DisTest, SerieSkippedByItsFlagPassesItsNestedBlock)
{
    // The extra (0) after the header is the flag that skips the block. Skipping has to pair the
    // inner SERIE with its own END_SERIE: stopping at the first one would draw the line of length
    // 7. Only the line after the outer block, of length 9, is left.
    EXPECT_EQ(interpret("SERIE\n(2) (100 0 0) (0 0 0) (0)\n(0)\n"
                        "SERIE\n(2) (0 10 0) (0 0 0) (0)\nLINE\n2DS\n(0 0 0) (5 0 0)\nEND_SERIE\n"
                        "LINE\n2DS\n(0 0 0) (7 0 0)\nEND_SERIE\n"
                        "LINE\n2DS\n(0 0 0) (9 0 0)\nEND\n"),
              5100);
    EXPECT_EQ(linesOf(ofType("LINE")), "0,0,0 9,0,0; ");
}

TEST_F(DisTest, NestedSerieMakesTheGrid)
{
    EXPECT_EQ(interpret("SERIE\n(2) (100 0 0) (0 0 0) (0)\n"
                        "SERIE\n(3) (0 10 0) (0 0 0) (0)\nLINE\n2DS\n(0 0 0) (5 0 0)\nEND_SERIE\n"
                        "END_SERIE\nEND\n"),
              5100);
    // The inner block runs in full for each outer copy, so y changes fastest: three rows at x = 0,
    // then three at x = 100.
    EXPECT_EQ(linesOf(ofType("LINE")), "0,0,0 5,0,0; 0,10,0 5,10,0; 0,20,0 5,20,0; "
                                       "100,0,0 105,0,0; 100,10,0 105,10,0; 100,20,0 105,20,0; ");
}

TEST_F(DisTest, SeriesVariablesPerCopyAndAfter)
{
    // N is the copy number, counted from 0, so $40 takes 0, 10 and 20. $42 is not assigned in the
    // block, but its expression $40+1 is worked out again for each copy and gives 1, 11 and 21.
    EXPECT_EQ(interpret("SERIE\n(3) (0 0 0) (0 0 0) (0)\nSERIE_VARN\n$40 = N*10;\nEND_VARN\n"
                        "LINE\n2DS\n($40 0 0) ($40 5 0)\nLINE\n2DS\n($42 0 0) ($42 7 0)\nEND_SERIE\nEND\n",
                        [](ParObjContext& c) {
                            setVariable(40, kVarCalculated, 0, 'R', "1000", 1000, "", 0, 0, c.variables);
                            setVariable(42, kVarCalculated, 0, 'R', "$40+1", 1001, "", 0, 0, c.variables);
                        }),
              5100);
    EXPECT_EQ(linesOf(ofType("LINE")), "0,0,0 0,5,0; 1,0,0 1,7,0; 10,0,0 10,5,0; 11,0,0 11,7,0; "
                                       "20,0,0 20,5,0; 21,0,0 21,7,0; ");
    // Afterwards the calculated variable has its own expression's value again.
    EXPECT_EQ(ctx->variables.find(40)->value, 1000);
    EXPECT_EQ(ctx->variables.find(42)->value, 1001);

    // A line without an equals sign or without an expression gives -101; an expression that is
    // there but does not evaluate gives -102.
    struct Bad {
        const char* lines;
        int code;
    } bad[] = {
        {"SERIE_VARN\n$40 N*10\nEND_VARN\n", -101},
        {"SERIE_VARN\n$40 =\nEND_VARN\n", -101},
        {"SERIE_VARN\n$40 = (((\nEND_VARN\n", -102},
    };
    for (const Bad& k : bad) {
        SCOPED_TRACE(k.lines);
        EXPECT_EQ(interpret(std::string("SERIE\n(3) (0 0 0) (0 0 0) (0)\n") + k.lines +
                            "LINE\n2DS\n(0 0 0) (1 0 0)\nEND_SERIE\nEND\n"),
                  k.code);
    }
}

TEST_F(DisTest, SerieArcsFacesAndCircles)
{
    EXPECT_EQ(interpret("SERIE\n(3) (0 0 0) (0 0 0) (1.5707963267948966)\n"
                        "ARC\n2DA\n(10 0 0) (0 0 1) (5 0 0 1.5707963267948966)\n"
                        "3DFACE\n3DF\n(1 0 0) (2 0 0) (2 1 0) (1 1 0) (0)\n"
                        "3DFACE\n3DF\n(1 0 0) (2 0 0) (3 0 0) (4 0 0) (0)\n" // collinear: skipped
                        "CIRCLE\n2DC\n(10 0 0) (0 0 1) (3 0 0)\n"
                        "TEXT\n2DT\n(0 0 0) (STANDARD) (1) (0) (0) (\"no\")\n" // not a SERIE record
                        "END_SERIE\nEND\n"),
              5100);
    const auto arcs = ofType("ARC");
    ASSERT_EQ(arcs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Both angles grow by the turn of the copy and the centre goes round the origin: copy 1
        // runs from a quarter to a half turn with its centre at (0 10 0).
        EXPECT_NEAR(arcs[i].real(50), i * kHalfPi, 1e-12);
        EXPECT_NEAR(arcs[i].real(51), (i + 1) * kHalfPi, 1e-12);
        EXPECT_NEAR(arcs[i].at(10, 0), 10 * std::cos(i * kHalfPi), 1e-9);
        EXPECT_NEAR(arcs[i].at(10, 1), 10 * std::sin(i * kHalfPi), 1e-9);
    }
    // One face per copy; the collinear one is left out of all three without ending the run.
    EXPECT_EQ(ofType("3DFACE").size(), 3u);
    EXPECT_EQ(ofType("CIRCLE").size(), 3u);
    // The TEXT record is passed over and the block carries on to its end.
    EXPECT_TRUE(ofType("TEXT").empty());

    // With a target given, the arcs arrive as calls on it. The recorded text shows layer, centre,
    // radius, start and end angle, so the second copy reads 1.5708 to 3.14159.
    RecordingTarget t;
    EXPECT_EQ(interpret("SERIE\n(2) (0 0 0) (0 0 0) (1.5707963267948966)\n"
                        "ARC\n2DA\n(0 0 0) (0 0 1) (5 0 0 1.5707963267948966)\nEND_SERIE\nEND\n",
                        {}, &t),
              0);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"ARC 2DA 0,0,0 5 0 1.5708", "ARC 2DA 0,0,0 5 1.5708 3.14159"}));
}

TEST_F(DisTest, SerieFailuresGiveTheirCodes)
{
    // Each record kind has its own codes, split by what went wrong: for 3DFACE a missing corner is
    // -103, an unreadable one -104 and a bad flag -105. For a mesh face, having three numbers
    // instead of four and naming vertex 4 of 3 share -110.
    struct Case {
        const char* body;
        int code;
    } cases[] = {
        {"3DFACE\n3DF\n(1 0 0) (2 0 0) (2 1 0)\n", -103},
        {"3DFACE\n3DF\n(1 0 0) (2 0 0) (2 1 0) (x 1 0) (0)\n", -104},
        {"3DFACE\n3DF\n(1 0 0) (2 0 0) (2 1 0) (1 1 0) (x)\n", -105},
        {"PFACE\n3DM\nuno\n", -106},
        {"PFACE\n3DM\n81 1\n", -106}, // more vertices than a SERIE mesh holds
        {"PFACE\n3DM\n3 1\n(0 0 0) (1 0 0)\n", -107},
        {"PFACE\n3DM\n3 1\n(0 0 0) (1 0 0) (x 1 0)\n", -108},
        {"PFACE\n3DM\n3 1\n(0 0 0) (1 0 0) (1 1 0)\n", -109},
        {"PFACE\n3DM\n3 1\n(0 0 0) (1 0 0) (1 1 0) (1 2 3)\n", -110},
        {"PFACE\n3DM\n3 1\n(0 0 0) (1 0 0) (1 1 0) (1 2 3 4)\n", -110},
        {"LINE\n2DL\n(0 0 0)\n", -111},
        {"LINE\n2DL\n(0 0 0) (y 0 0)\n", -112},
        {"CIRCLE\n2DC\n(0 0 0)\n", -113},
        {"CIRCLE\n2DC\n(0 0 0) (0 0 1) (z 0 0)\n", -114},
        {"ARC\n2DA\n(0 0 0) (0 0 1) (1 0 0)\n", -115},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        EXPECT_EQ(interpret(std::string("SERIE\n(2) (0 0 0) (0 0 0) (0)\n") + k.body + "END_SERIE\nEND\n"), k.code);
    }
    // Earlier runs may have printed messages, and the search below must see only those of the next
    // run.
    clearOutput();
    // The text ends before END_SERIE. This shares -101 with a malformed SERIE_VARN line, so the
    // code alone does not tell the two apart.
    EXPECT_EQ(interpret("SERIE\n(2) (0 0 0) (0 0 0) (0)\nLINE\n2DL\n(0 0 0) (1 0 0)\n"), -101);
    EXPECT_NE(output().find("Errore: codice $ in espressione non valido: SERIE"), std::string::npos) << output();
    // The codes go in pairs along the header: an even one for an absent group, the odd one after
    // it for a group that is present but refused. "(2)" lacks the step and gives -122, while the
    // two-number step "(0 0)" gives -123.
    struct Header {
        const char* text;
        int code;
    } headers[] = {
        {"", -120},
        {"(x)", -121},
        {"(2)", -122},
        {"(2) (0 0)", -123},
        {"(2) (0 0 0)", -124},
        {"(2) (0 0 0) (0 x 0)", -125},
        {"(2) (0 0 0) (0 0 0)", -126},
        {"(2) (0 0 0) (0 0 0) (-1)", -127},
    };
    for (const Header& k : headers) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(interpret(std::string("SERIE\n") + k.text), k.code);
    }
}

TEST_F(DisTest, RuotaTurnsItsBody)
{
    // The angle is half a turn about the origin, so every point changes sign in x and y: (30 10)
    // becomes (-30 -10).
    EXPECT_EQ(interpret("RUOTA\n(0 0 0) (0 0 0) (3.141592653589793)\n"
                        "TEXT\n2DT\n(30 10 0 1) (STANDARD) (5) (0.25) (0) (\"Su\")\n"
                        "LINE\n2DL\n(10 0 0) (20 0 0)\n"
                        "SERIE\n" // no nested block inside RUOTA: passed over
                        "PFACE\n3DM\n3 1\n(0 0 0) (10 0 0) (10 10 0) (1 2 3 3)\n"
                        "ATTDEF\n2DATT\n(5 0 0) (STANDARD) (2) (0.5) (0) (\"x\") (0) (\"TAG\") (\"Tag\")\n"
                        "END_RUOTA\nEND\n",
                        [](ParObjContext& c) { c.mirrored = 1; }),
              1);
    const auto t = ofType("TEXT");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].at(10, 0), -30, 1e-9);
    EXPECT_NEAR(t[0].at(10, 1), -10, 1e-9);
    EXPECT_NEAR(t[0].real(50), 0.25 + M_PI, 1e-12);
    // The mirrored context gives 4 here, where a mirrored TEXT outside RUOTA gets 2.
    EXPECT_EQ(t[0].real(71), 4);
    const auto l = ofType("LINE");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(l[0].at(10, 0), -10, 1e-9);
    EXPECT_NEAR(l[0].at(11, 0), -20, 1e-9);
    const auto f = ofType("3DFACE");
    // The mesh face (1 2 3 3) repeats its last vertex, which makes a triangle and is accepted. It
    // also shows that reading resumed right after the SERIE line.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0].at(12, 1), -10, 1e-9);
    const auto a = ofType("ATTDEF");
    ASSERT_EQ(a.size(), 1u);
    // Inside RUOTA the angle goes to the entity as well as to the attribute record; outside, the
    // entity's group 50 stays 0.
    EXPECT_NEAR(a[0].real(50), 0.5 + M_PI, 1e-12);
    ASSERT_EQ(ctx->attributeRecords.size(), 1u);
    EXPECT_NEAR(ctx->attributeRecords[0].point[0], -5, 1e-9);
    EXPECT_NEAR(ctx->attributeRecords[0].rotation, 0.5 + M_PI, 1e-12);

    clearOutput();
    EXPECT_EQ(interpret("RUOTA\n(0 0 0) (0 0 0) (1)\nLINE\n2DL\n(10 0 0) (20 0 0)\n"), -2);
    EXPECT_NE(output().find("Errore: codice $ in espressione non valido: RUOTA"), std::string::npos) << output();
    // A mesh that cannot be read gives the same -2 as a missing END_RUOTA, unlike SERIE with its
    // separate codes.
    EXPECT_EQ(interpret("RUOTA\n(0 0 0) (0 0 0) (1)\nPFACE\n3DM\n100 1\nEND_RUOTA\nEND\n"), -2);
}

} // namespace
