// The drawing section: its loop, the record frame, layers, the fixed-point marker, the
// deferred hatches, the export target and the records' failures.
#include "dis_fixture.h"

#include <random>

#include "parobj/dis_records.h"

namespace {

// Runs short drawing sections through interpret() and compares the result code with what is left
// in the context, the drawing or the export target. Without a target, 1 or 5100 goes with one new
// block and a negative code with none; with a target the tests expect 0 and the geometry arrives
// as calls. The interpretations of a test share one working drawing, so block counts are taken
// before a run and compared after it. The last test leaves the drawing aside and calls
// getFaceLightingArea on corner arrays.
TEST_F(DisTest, SectionResults)
{
    const int before = blockCount();
    EXPECT_EQ(interpret("END\n"), 1);
    EXPECT_FALSE(ctx->blockName.empty());
    EXPECT_EQ(ctx->blockName.rfind("*U", 0), 0u) << ctx->blockName;
    EXPECT_TRUE(entities().empty());
    EXPECT_EQ(blockCount(), before + 1);

    // A SERIE turns the success code from 1 into 5100, even when nothing stands inside it.
    EXPECT_EQ(interpret("SERIE\n(1) (0 0 0) (0 0 0) (0)\nEND_SERIE\nEND\n"), 5100);
    EXPECT_EQ(blockCount(), before + 2);

    // Keywords ignore case; a longer word is no keyword; the lines of a record are no keywords.
    EXPECT_EQ(interpret("Line\n2DA\n(0 0 0) (10 0 0)\nLINEA\n2DB\n(0 0 0) (20 0 0)\nEND\n"), 1);
    ASSERT_EQ(entities().size(), 1u);
    EXPECT_EQ(entities()[0].layer, "2DA");

    // A definition that ends before END fails and leaves no block behind.
    const int now = blockCount();
    EXPECT_EQ(interpret("LINE\n2DA\n(0 0 0) (10 0 0)\n"), -1000);
    EXPECT_TRUE(ctx->blockName.empty());
    EXPECT_EQ(blockCount(), now);
}

TEST_F(DisTest, GenerationFlags)
{
    // The flag line is optional, and without it the record is drawn. A value is cut to a whole
    // number and not rounded: 0.7 counts as 0 and draws nothing, 1.2 counts as 1. A flag that
    // cannot be read is reported, yet the line is still drawn.
    struct Case {
        const char* flag;
        double n;
        std::size_t lines;
        bool message;
    } cases[] = {
        {"(0)\n", 0, 0, false}, {"($40)\n", 0.7, 0, false}, {"($40)\n", 1.2, 1, false},
        {"(1)\n", 0, 1, false}, {"", 0, 1, false},          {"(x)\n", 0, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.flag) + " " + std::to_string(k.n));
        clearOutput();
        EXPECT_EQ(
            interpret(std::string("LINE\n") + k.flag + "2DA\n(0 0 0) (10 0 0)\nEND\n",
                      [&](ParObjContext& c) { setVariable(40, kVarUser, 1, 'R', "", k.n, "", 0, 0, c.variables); }),
            1);
        EXPECT_EQ(ofType("LINE").size(), k.lines);
        // Compares presence with expectation, so a message that appears without cause fails as
        // well.
        EXPECT_EQ(output().find("Flag di generazione non valido! in file") != std::string::npos, k.message) << output();
    }
}

TEST_F(DisTest, LayersOfRecords)
{
    // A leading "-$" takes the layer name from the text of a variable, while a $ further on, as in
    // EDFX2DINFISSI$300, is part of the name. only3D drops the 2D layer and keeps the 3D one;
    // only2D drops the 3D layer and puts the 2D record on the layer named in pointPrompt.
    struct Case {
        const char* layer;
        uint8_t only3D, only2D;
        const char* expected; // null: nothing made
    } cases[] = {
        {"2DINFISSI", 0, 0, "2DINFISSI"},
        {"-$11030", 0, 0, "3DTELAIO"},
        {"-$11031", 0, 0, "-$11031"}, // empty text: the name as written
        {"EDFX2DINFISSI$300", 0, 0, "EDFX2DINFISSI$300"},
        {"2DINFISSI", 1, 0, nullptr},
        {"3DTELAIO", 1, 0, "3DTELAIO"},
        {"3DTELAIO", 0, 1, nullptr},
        {"2DINFISSI", 0, 1, "SOSTITUTO"},
        {"X3DNASCOSTO", 0, 0, nullptr}, // the layer groups leave X3D* out
        {"VECCHIO", 0, 0, "NUOVO"},     // the object's layer changes
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.layer);
        EXPECT_EQ(interpret(std::string("LINE\n") + k.layer + "\n(0 0 0) (10 0 0)\nEND\n",
                            [&](ParObjContext& c) {
                                setVariable(11030, kVarReserved, 0, 'S', "", 0, "3DTELAIO", 0, 0, c.variables);
                                setVariable(11031, kVarReserved, 0, 'S', "", 0, "", 0, 0, c.variables);
                                c.only3D = k.only3D;
                                c.only2D = k.only2D;
                                c.pointPrompt = "SOSTITUTO";
                                // The key is in lower case and the record says VECCHIO, so the
                                // match has to ignore case.
                                c.layerChanges = {{"vecchio", "NUOVO"}};
                            }),
                  1);
        const auto lines = ofType("LINE");
        if (!k.expected) {
            // Leaving a record out is no failure: the section has already returned 1 above.
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].layer, k.expected);
    }
    // A layer line that is no symbol name fails the record.
    EXPECT_EQ(interpret("LINE\nA<B\n(0 0 0) (10 0 0)\nEND\n"), kDisLineError);
}

TEST_F(DisTest, FixedPointMarker)
{
    // SetUp() turned the marker off with 0, so this test has to switch it on before interpreting.
    setSetupShort(261, 10);
    setSetupReal(256, 20.0);
    EXPECT_EQ(interpret("END\n",
                        [](ParObjContext& c) {
                            // Loading already left a list of fixed points. It is freed and the
                            // pointer cleared before appending, otherwise appendVertex would walk
                            // through freed vertices.
                            freeVertexList(c.fixedPoints);
                            c.fixedPoints = nullptr;
                            appendVertex(&c.fixedPoints, 100.0, 50.0, 7.0, 0, nullptr, 0);
                            c.activeFixedPoint = 1;
                        }),
              1);
    const auto lines = ofType("LINE");
    ASSERT_EQ(lines.size(), 6u);
    // The box is taken over both ends of the six lines, codes 10 and 11, so the test does not
    // depend on the order or direction in which they are drawn.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& l : lines) {
        EXPECT_EQ(l.layer, "EDFX_PFISSI_X");
        for (int code : {10, 11}) {
            minX = std::min(minX, l.at(code, 0));
            maxX = std::max(maxX, l.at(code, 0));
            minY = std::min(minY, l.at(code, 1));
            maxY = std::max(maxY, l.at(code, 1));
            // The marker lies flat at z 0 although the fixed point is at z 7.
            EXPECT_EQ(l.at(code, 2), 0.0);
        }
    }
    // The size 20 is the full width around the point: 100 - 10 = 90 and 100 + 10 = 110, and
    // likewise 40 to 60 about y 50.
    EXPECT_EQ(minX, 90.0);
    EXPECT_EQ(maxX, 110.0);
    EXPECT_EQ(minY, 40.0);
    EXPECT_EQ(maxY, 60.0);
    // Not for the classes that have no insertion point of their own.
    EXPECT_EQ(interpret("END\n", [](ParObjContext& c) { c.objectClass = 23; }), 1);
    EXPECT_TRUE(entities().empty());
}

TEST_F(DisTest, RecordFailuresGiveTheirCodes)
{
    // Besides missing and unreadable values, the cases cover indexes outside the point list, such
    // as edge (1 7) with five points or corner 9 with three, and a face with three indexes where
    // four are needed. A bad record inside a SERIE gives the code of the series, -111 for the last
    // one, and not kDisLineError.
    struct Case {
        const char* record;
        int code;
    } cases[] = {
        {"LINE\n2DA\n(0 0 0)\n", kDisLineError},
        {"LINE\n2DA\n(0 0) (1 1 1)\n", kDisLineError},
        {"CIRCLE\n2DA\n(0 0 0) (0 0 1)\n", kDisCircleError},
        {"ARC\n2DA\n(0 0 0) (0 0 1) (x 0 0 1)\n", kDisArcError},
        {"TEXT\n2DA\n(0 0 0) (STANDARD) (10)\n", kDisTextError},
        {"TEXTNS\n2DA\n(0 0 0) (STANDARD) (10) (0) (2) (0) (\"a\")\n", kDisTextnsError},
        {"PLINE\n2DA\n5 1\n(0 0 0) (1 0 0) (2 0 0) (3 0 0) (4 0 0) (1 7)\n", kDisPlineError},
        {"PLINE\n2DA\ndue tre\n", kDisPlineError},
        {"LWPLINE\n2DA\n(0 0 0) (x)\n", kDisLwplineError},
        {"PFACE\n2DA\n3 1\n(0 0 0) (1 0 0) (1 1 0) (1 2 3)\n", kDisPfaceError},
        {"PFACE\n2DA\n3 1\n(0 0 0) (1 0 0) (1 1 0) (1 2 3 9)\n", kDisPfaceError},
        {"3DFACE\n3DA\n(0 0 0) (1 0 0) (1 1 0) (0 1 0) (x)\n", kDis3dFaceError},
        {"HATCH\n2DA\nANSI31\nquattro\n", kDisHatchError},
        {"DIM\n2DA\nSTANDARD\nLINEAR\n(*) (0 0 0) (10 0 0) (5 5 0)\n", kDisDimError},
        {"DIM\n2DA\nNESSUNO\nALIGNED\n(*) (0 0 0) (10 0 0) (5 5 0)\n", kDisDimError},
        {"ATTDEF\n2DA\n(0 0 0) (STANDARD) (10) (0) (0) (\"v\") (x)\n", kDisAttdefError},
        {"SPOLIG\n2DA\n(0 0 0) (1 0 0) (0 1 0)\nmolti\n", kDisSpoligError},
        {"RUOTA\n(0 0 0) (0 0 0)\nEND_RUOTA\n", -2},
        {"SERIE\n(x) (0 0 0) (0 0 0) (0)\nEND_SERIE\n", -121},
        {"SERIE\n(2)\n", -122},
        {"SERIE\n(2) (0 0 0) (0 0 0) (0)\nLINE\n2DA\n(0 0 0)\nEND_SERIE\n", -111},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.record);
        const int before = blockCount();
        // The good line in front makes sure the block already holds an entity when the failure
        // comes, so there is something to take back.
        EXPECT_EQ(interpret(std::string("LINE\n2DOK\n(0 0 0) (5 0 0)\n") + k.record + "END\n"), k.code);
        EXPECT_EQ(blockCount(), before) << "no half-made block";
    }
}

// A record is read whole before it touches anything: one that fails halfway registers no layer,
// leaves no layer, hatch or attribute behind and hands nothing to an export target, while the
// record before it keeps what it did.
TEST_F(DisTest, ARecordThatFailsLeavesNothingOfItself)
{
    // The fault sits late in each record, in the last point, edge, face or field, so that valid
    // parts have been read before it. In the SERIE cases the fault lies in the repeated record.
    struct Case {
        const char* record; // on layer 2DGUASTO, new to the drawing
        int code;
    } cases[] = {
        {"LINE\n2DGUASTO\n(0 0 0) (x 0 0)\n", kDisLineError},
        {"PLINE\n2DGUASTO\n3 3\n(0 0 0) (1 0 0) (1 1 0) (1 2) (2 3) (3 7)\n", kDisPlineError},
        {"PFACE\n3DGUASTO\n4 2\n(0 0 0) (1 0 0) (1 1 0) (0 1 0) (1 2 3 4) (1 2 3 9)\n", kDisPfaceError},
        {"HATCH\n2DGUASTO\nANSI31\n3\n(1 0 0) (0 0 0) (50 0 0) (x 50 0)\n", kDisHatchError},
        {"ATTDEF\n2DGUASTO\n(0 0 0) (STANDARD) (8) (0) (0) (\"v\") (x)\n", kDisAttdefError},
        {"SERIE\n(2) (10 0 0) (0 0 0) (0)\nLINE\n2DGUASTO\n(0 0 0) (x 0 0)\nEND_SERIE\n", -112},
        {"SERIE\n(2) (10 0 0) (0 0 0) (0)\nPFACE\n3DGUASTO\n3 2\n(0 0 0) (1 0 0) (1 1 0) (1 2 3 3) (1 2 3)\n"
         "END_SERIE\n",
         -110},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.record);
        // The good record's layer is new each time: a layer made once is no longer to make.
        const std::string good = "2DBUONO" + std::to_string(++round);
        EXPECT_EQ(interpret("LINE\n" + good + "\n(0 0 0) (5 0 0)\n" + k.record + "END\n"), k.code);
        std::vector<std::string> pending;
        for (const LayerSpec& s : ctx->pendingLayers) pending.push_back(s.name);
        // The good record's layer is the single one waiting to be made, which shows that the
        // failing record did not register its own.
        EXPECT_EQ(pending, std::vector<std::string>{good});
        EXPECT_TRUE(database()->getLayerId("2DGUASTO").isNull());
        EXPECT_TRUE(database()->getLayerId("3DGUASTO").isNull());
        EXPECT_TRUE(ctx->deferredHatches.empty());
        EXPECT_TRUE(ctx->attributeRecords.empty());
    }
    RecordingTarget target;
    // With a target the result is 0 although the PLINE is broken, so the recorded calls are the
    // evidence. Its edges (1 2) and (2 3) are valid and would show up here if edges were handed
    // over while still being read.
    EXPECT_EQ(interpret(std::string("LINE\n2DBUONO\n(0 0 0) (5 0 0)\n") + cases[1].record + "END\n", {}, &target), 0);
    EXPECT_EQ(target.calls, std::vector<std::string>{"LINE 2DBUONO 0,0,0 5,0,0"}); // no line of the wire figure
}

TEST_F(DisTest, EveryPrefixOfADefinitionEndsCleanly)
{
    // Mixes plain records, a SERIE that recalculates $40 from its counter N, and a hatch, so that
    // cuts fall inside several kinds of record and inside the nested block.
    const std::string full = "LINE\n2DA\n(0 0 0) (10 0 0)\nCIRCLE\n3DC\n(0 0 0) (0 0 1) (30 10 0)\n"
                             "TEXT\n2DT\n(0 0 0 201) (STANDARD) (10) (0.5) (0) (\"Porta\")\n"
                             "SERIE\n(3) (100 0 0) (0 0 0) (0)\nSERIE_VARN\n$40=N*10;\nEND_VARN\nLINE\n2DA\n"
                             "(0 0 0) (0 $40 0)\nEND_SERIE\nHATCH\n2DH\nANSI31\n4\n(1 0 0) (0 0 0) (100 0 0) "
                             "(100 50 0) (0 50 0)\nEND\n";
    // Cuts after every third character, beginning with an empty section.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        SCOPED_TRACE(n);
        const int r = interpret(full.substr(0, n), [](ParObjContext& c) {
            setVariable(40, kVarCalculated, 0, 'R', "5", 5, "", 0, 0, c.variables);
        });
        // Success is allowed as well, since a cut can leave the word END as the last line. A 0 is
        // not, because no target is given.
        EXPECT_TRUE(r == 1 || r == 5100 || r < 0) << r;
    }
}

TEST_F(DisTest, MutatedDefinitionsEndWithACode)
{
    // Holds a wide choice of record kinds, with SERIE, RUOTA, variables and a generation flag, so
    // that random edits reach many readers.
    const std::string good = "LINE\n(1)\n2DA\n(0 0 0) ($10 0 0)\nARC\n2DA\n(0 0 0) (0 0 1) ($10 0 0 1.5)\n"
                             "CIRCLE\n3DC\n(0 0 0) (0 0 1) (30 10 0)\nPLINE\n2DP\n3 2\n(0 0 0) (1 0 0) (1 1 0) (1 2) "
                             "(2 3)\nLWPLINE\n2DL\n(0 0 0) (2) (0 0 0) (0 0 0) (10 0 0) (0 0 0.5)\n"
                             "TEXTNS\n2DT\n(0 0 0 201) (STANDARD) (10) (0) (2) (1) ($10) (0) (\"cm\")\n"
                             "PFACE\n3DM\n4 1\n(0 0 0) (1 0 0) (1 1 0) (0 1 0) (1 -2 3 4)\n"
                             "SPOLIG\n3DS\n(0 0 0) (1 0 0) (0 1 0)\n3\n(0 0 0) (5 0 0) (0 5 0)\n"
                             "SERIE\n(3) (10 0 0) (0 0 0) (0.5)\nSERIE_VARN\n$40=N*2;\nEND_VARN\n"
                             "PFACE\n3DM\n3 1\n(0 0 0) (1 0 0) (1 1 0) (1 2 3 3)\nARC\n2DA\n(0 0 0) (0 0 1) "
                             "($40 0 0 1)\nEND_SERIE\nRUOTA\n(1 0 0) (0 0 0) (1)\nTEXT\n2DT\n(0 0 0) (STANDARD) (5) "
                             "(0) (0) (\"x\")\nEND_RUOTA\nATTDEF\n2DA\n(0 0 0) (STANDARD) (8) (0) (0) (\"v\") (0) "
                             "(\"T\") (\"P\")\nHATCH\n2DH\nANSI31\n3\n(1 0 0) (0 0 0) (50 0 0) (0 50 0)\nEND\n";
    // Mostly characters that mean something in a definition, so that edits often give nearly valid
    // text. The last two bytes lie outside ASCII and are negative where char is signed.
    const std::string alphabet = "$()%-.0123456789 \nLINEARCSERUOTAPFH_\t\"\x80\xff";
    // The fixed seed and the standard's exact definition of mt19937 give the same numbers on each
    // run, so a failing round can be repeated.
    std::mt19937 rng(20261227);
    for (int round = 0; round < 300; ++round) {
        std::string s = good;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which is valid for an insertion at the end.
            // Erasing and overwriting need an existing character and therefore test for it below.
            const std::size_t at = rng() % (s.size() + 1);
            switch (rng() % 3) {
            case 0:
                s.insert(at, 1, alphabet[rng() % alphabet.size()]);
                break;
            case 1:
                // A length that runs past the end is cut off there by std::string.
                if (at < s.size()) s.erase(at, 1 + rng() % 12);
                break;
            default:
                if (at < s.size()) s[at] = alphabet[rng() % alphabet.size()];
            }
        }
        // Prints the changed text with a failure, as it stands nowhere in the source.
        SCOPED_TRACE(s);
        const int before = blockCount();
        const int r = interpret(s, [](ParObjContext& c) {
            setVariable(10, kVarUser, 1, 'R', "", 80, "", 0, 0, c.variables);
            setVariable(40, kVarCalculated, 0, 'R', "5", 5, "", 0, 0, c.variables);
        });
        EXPECT_TRUE(r == 1 || r == 5100 || r < 0) << r;
        // Ties the code to the drawing: a positive result adds exactly one block, and a failure
        // adds none, however far the section got.
        EXPECT_EQ(blockCount(), before + (r > 0 ? 1 : 0));
    }
}

TEST_F(DisTest, HugeCountsAndDeepNestingStop)
{
    clearOutput();
    // The SERIE is empty, so the refusal has to come from the count of repetitions and not from
    // the entities made.
    EXPECT_LT(interpret("SERIE\n(2000000000) (0 0 0) (0 0 0) (0)\nEND_SERIE\nEND\n"), 0);
    EXPECT_NE(output().find("ripete troppe righe"), std::string::npos) << output();
    std::string nested;
    // The forty levels are all closed properly, which leaves the depth as the reason for -102.
    for (int i = 0; i < 40; ++i) nested += "SERIE\n(1) (0 0 0) (0 0 0) (0)\n";
    for (int i = 0; i < 40; ++i) nested += "END_SERIE\n";
    clearOutput();
    EXPECT_EQ(interpret(nested + "END\n"), -102);
    EXPECT_NE(output().find("annidati"), std::string::npos) << output();
    // A count line asking for millions of points fails when the points are missing.
    EXPECT_EQ(interpret("PFACE\n3DA\n2000000000 2000000000\n(0 0 0)\nEND\n"), kDisPfaceError);
}

TEST_F(DisTest, ExportTargetTakesThePlanGeometry)
{
    RecordingTarget t;
    // The records on 3DC and 3DF are valid but absent from the expected calls: the target gets the
    // plan layers. The closing SERIE turns its arc by a quarter circle per repetition.
    const std::string dis = "LINE\n2DA\n(0 0 0) (10 0 0)\nCIRCLE\n2DC\n(5 5 0) (0 0 1) (3 0 0)\n"
                            "CIRCLE\n3DC\n(5 5 0) (0 0 1) (30 10 0)\nARC\n2DR\n(0 0 0) (0 0 1) (7 0 0 1.5)\n"
                            "3DFACE\n3DF\n(0 0 0) (1 0 0) (1 1 0) (0 1 0) (0)\n"
                            "TEXT\n2DT\n(1 2 0) (STANDARD) (10) (0.5) (0) (\"Porta\")\n"
                            "LWPLINE\n2DP\n(0 0 0) (2) (0 0 0) (0 0 0) (10 0 0) (0 0 0)\n"
                            "SERIE\n(2) (0 0 0) (0 0 0) (1.5707963267948966)\nARC\n2DR\n(0 0 0) (0 0 1) "
                            "(7 0 0 1.5707963267948966)\nEND_SERIE\nEND\n";
    const int before = blockCount();
    EXPECT_EQ(interpret(dis, {}, &t), 0);
    // The geometry went to the target, so no block is added to the drawing.
    EXPECT_EQ(blockCount(), before);
    // The circle's radius 3 comes from the first number of its third group. The first repetition
    // of the last arc runs from 0 to 1.5708; the second adds 1.5708 to both angles and ends at
    // 3.14159.
    const std::vector<std::string> expected = {
        "LINE 2DA 0,0,0 10,0,0",          "CIRCLE 2DC 5,5,0 3", "ARC 2DR 0,0,0 7 0 1.5",
        "TEXT 2DT Porta 1,2,0 0.5",       "PLINE 2DP 2",        "ARC 2DR 0,0,0 7 0 1.5708",
        "ARC 2DR 0,0,0 7 1.5708 3.14159",
    };
    EXPECT_EQ(t.calls, expected);
}

TEST_F(DisTest, DeferredHatchMakesItsLayerAndLiesInsideItsBoundary)
{
    // The layer must be unknown at the start, or finding it afterwards would not show that the
    // hatch made it.
    ASSERT_FALSE(gcdbTblSearch("LAYER", "2DTRATTEGGIO", 0));
    // The second hatch is switched off by its flag (0) and announces four points that are not
    // there. It must be passed over without asking for them, and the HATCH line after it must
    // still be seen as a keyword.
    EXPECT_EQ(interpret("HATCH\n2DTRATTEGGIO\nANSI31\n4\n(2 0.5 0) (10 10 0) (110 10 0) (110 60 0) (10 60 0)\n"
                        "HATCH\n(0)\n2DALTRO\nANSI31\n4\n"
                        "HATCH\n2DSOLIDO\nSOLID\n3\n(1 0 0) (0 0 0) (50 0 0) (0 50 0)\nEND\n"),
              1);
    resbuf* layer = gcdbTblSearch("LAYER", "2DTRATTEGGIO", 0);
    ASSERT_TRUE(layer);
    // The caller owns the list returned by the table search and has to release it.
    odutRelRb(layer);
    const auto hatches = ofType("HATCH");
    ASSERT_EQ(hatches.size(), 2u);
    // Newest record first.
    EXPECT_EQ(hatches[0].layer, "2DSOLIDO");
    EXPECT_EQ(hatches[1].layer, "2DTRATTEGGIO");
    EXPECT_EQ(hatches[1].text(2), "ANSI31");
    // The group in front of the boundary, (2 0.5 0), holds the scale and then the angle.
    EXPECT_DOUBLE_EQ(hatches[1].real(41), 2.0);
    EXPECT_DOUBLE_EQ(hatches[1].real(52), 0.5); // radians in the entity list
    OdDbObjectIdArray ids;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(database()->getBlockId(ctx->blockName), OdDb::kForRead);
        ids = b->entityIds();
    }
    // The limits are those of both boundaries together, x from 0 to 110 and y from 0 to 60,
    // because the triangle starts at the origin while the rectangle starts at 10, 10. The small
    // tolerance allows for rounding at the edges.
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        OdGeExtents3d ext;
        ASSERT_EQ(e->getGeomExtents(ext), eOk);
        EXPECT_GE(ext.minPoint().x, -1e-9);
        EXPECT_GE(ext.minPoint().y, -1e-9);
        EXPECT_LE(ext.maxPoint().x, 110 + 1e-9);
        EXPECT_LE(ext.maxPoint().y, 60 + 1e-9);
    }
    // A pattern the host does not know drops that hatch with a message.
    clearOutput();
    // The section still returns 1: a hatch that cannot be made does not undo the rest of the
    // block.
    EXPECT_EQ(interpret("HATCH\n2DH\nNONESISTE\n3\n(1 0 0) (0 0 0) (50 0 0) (0 50 0)\nEND\n"), 1);
    EXPECT_TRUE(ofType("HATCH").empty());
    EXPECT_NE(output().find("NONESISTE"), std::string::npos) << output();
    // So does a scale that would fill the drawing with lines.
    clearOutput();
    EXPECT_EQ(interpret("HATCH\n2DH\nANSI31\n3\n(0.0000001 0 0) (0 0 0) (5000 0 0) (0 5000 0)\nEND\n"), 1);
    EXPECT_TRUE(ofType("HATCH").empty());
    EXPECT_NE(output().find("Tratteggio troppo denso"), std::string::npos) << output();
}

TEST_F(DisTest, LightingAreaOfWindowFaces)
{
    // Faces count by their layer, whatever its case: 3dfinestre_v is taken like 3DFINESTRE_V,
    // while the equally large face on 3DALTRO adds nothing. Both 3DFACE and PFACE records
    // contribute to the sum.
    EXPECT_EQ(interpret("3DFACE\n3DFINESTRE_V\n(0 0 0) (100 0 0) (100 0 200) (0 0 200) (0)\n"
                        "PFACE\n3dfinestre_v\n4 1\n(0 10 0) (50 10 0) (50 10 100) (0 10 100) (1 2 3 4)\n"
                        "3DFACE\n3DALTRO\n(0 0 0) (100 0 0) (100 0 200) (0 0 200) (0)\nEND\n",
                        [](ParObjContext& c) {
                            setVariable(10011, kVarReserved, 0, 'R', "", 1, "", 0, 0, c.variables);
                            // Sets the lower limit of the counted band to 50; variable 36 below
                            // sets the upper one to 180.
                            setVariable(11011, kVarReserved, 0, 'R', "", 50, "", 0, 0, c.variables);
                            setVariable(36, kVarReserved, 0, 'R', "", 180, "", 0, 0, c.variables);
                            setVariable(37, kVarReserved, 0, 'R', "", 0, "", 0, 0, c.variables);
                            setVariable(11010, kVarReserved, 0, 'R', "", 0, "", 0, 0, c.variables);
                        }),
              1);
    // 100 x (180 - 50) and 50 x (100 - 50).
    EXPECT_DOUBLE_EQ(ctx->lightingArea, 13000.0 + 2500.0);
    // The sum is also stored as variable 11015, where formulas can reach it.
    const ParObjVariable* v = ctx->variables.find(11015);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->value, 15500.0);
}

TEST_F(DisTest, FaceLightingAreaAgainstTheClippedArea)
{
    writeFile("luce.txt", "VAR\nEND_VAR\n");
    auto c = load("luce");
    // Rewrites the four limits in the one shared context, so that each case starts from its own
    // band and not from the one before.
    auto band = [&](double lower, double h36, double h37, double h11010) {
        setVariable(11011, kVarReserved, 0, 'R', "", lower, "", 0, 0, c->variables);
        setVariable(36, kVarReserved, 0, 'R', "", h36, "", 0, 0, c->variables);
        setVariable(37, kVarReserved, 0, 'R', "", h37, "", 0, 0, c->variables);
        setVariable(11010, kVarReserved, 0, 'R', "", h11010, "", 0, 0, c->variables);
    };
    // A face of width w along a direction at 30 degrees, from z0 to z1, given in several corner orders.
    const double w = 120, ca = std::cos(M_PI / 6), sa = std::sin(M_PI / 6);
    // The bands cut the face at both ends, enclose it, miss its top or bottom, or are upside down,
    // as with 150 to 120, where the area must be 0.
    struct Case {
        double z0, z1, lower, upper;
        int rotateBy; // corner order shifted
    } cases[] = {
        {0, 200, 50, 180, 0},   {0, 200, 50, 180, 2},  {0, 200, 50, 180, 1},
        {0, 200, -10, 300, 1},  {60, 100, 50, 180, 3}, {0, 40, 50, 180, 0},
        {190, 250, 50, 180, 0}, {0, 200, 150, 120, 0}, {80, 300, 50, 180, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.z0) + "-" + std::to_string(k.z1) + " band " + std::to_string(k.lower) + "-" +
                     std::to_string(k.upper));
        band(k.lower, k.upper, 0, 0);
        const double base[4][3] = {{0, 0, k.z0}, {w * ca, w * sa, k.z0}, {w * ca, w * sa, k.z1}, {0, 0, k.z1}};
        double corners[4][3];
        // Shifting the start keeps the corners in their order around the face; with rotateBy 1 the
        // list begins at base[1] and ends at base[0]. The 1000 added to x moves the face away from
        // the origin, which must not change its area.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) corners[i][j] = base[(i + k.rotateBy) % 4][j] + (j == 0 ? 1000 : 0);
        // The part of the height inside the band. For a face from 0 to 200 and a band from 50 to
        // 180 it is 180 - 50 = 130, giving an area of 120 * 130 = 15600; without overlap the
        // difference is negative and counts as 0.
        const double height = std::max(0.0, std::min(k.z1, k.upper) - std::max(k.z0, k.lower));
        EXPECT_NEAR(getFaceLightingArea(*c, corners), k.lower >= k.upper ? 0.0 : w * height, 1e-6);
    }
    // A triangle (two corners the same) has its plain area.
    band(50, 180, 0, 0);
    const double tri[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {0, 0, 100}};
    // The band from 50 to 180 does not cut the triangle, although it reaches from z 0 to 100: 100
    // * 100 / 2 = 5000.
    EXPECT_NEAR(getFaceLightingArea(*c, tri), 5000.0, 1e-9);
    // Four corners on one vertical line span no width, so the result must be exactly 0 and not
    // NaN.
    const double dot[4][3] = {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}, {0, 0, 1}};
    EXPECT_EQ(getFaceLightingArea(*c, dot), 0.0);
}

} // namespace
