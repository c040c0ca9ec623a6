// DEFSCALA as a user types it in the console host, on the example house: straight flights,
// landings and circular flights at typed points, keywords at the jig's prompts, the options
// dialog answered with @ lines; each drawing saved and read by ezdxf. To look at one:
//   ./dev run build/tests/scratch/test_stairs_e2e/defscala_arc.dxf --svg s.svg
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/stairs/stair_host_facts.h"

namespace {

using namespace stairhost;

class Defscala : public StairHostTest {};

// Width 100 and treads of 30 whatever the drawing's settings say, snap off.
const std::string kStart = "DEFSCALA\nLarghezza\n100\nPEdata\n30\n";

TEST_F(Defscala, StairsDrawnAtTypedPointsBecomeStairs)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        std::string points;
        int stepLines; // worked out by hand: one every tread, from each flight's start
    };
    const Case cases[] = {
        // 300 up +y: lines at 0, 30 .. 270.
        {"defscala_straight", "600,415\n600,715\n", 10},
        // 180 up, a landing 100 deep, then to the right up to 850: 6 lines, then the landing's
        // far edge and every 30 of the second flight (x = 650 .. 830).
        {"defscala_landing", "600,415\n600,595\nPIanerottolo\n600,695\nRampa\n850,695\n", 6 + 7},
        // 120 up, a quarter turn to the right about (750, 535) through three points, 150 to
        // the right: 4 lines, 8 radial ones (a tread's angle on the mean radius 150), 5.
        {"defscala_arc", "600,415\n600,535\nCircolare\n643.934,641.066\n750,685\n900,685\n", 4 + 8 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.name, kStart + c.points + "Genera\n@set 1158 300\n@ok\n");
        const Facts f = factsOf(dxf);
        EXPECT_EQ(f.audit, "");
        ASSERT_EQ(f.stairs.size(), 1u) << out;
        const Stair& s = f.stairs[0];
        ASSERT_EQ(s.treads.size(), static_cast<std::size_t>(c.stepLines - 1)) << out;
        const double rise = 300.0 / c.stepLines;
        for (std::size_t i = 0; i < s.treads.size(); ++i) EXPECT_NEAR(s.treads[i], rise * (i + 1), 1e-6) << i;
        // The definition lines went into the stair; nothing was left on the way.
        EXPECT_TRUE(f.loose.empty()) << f.loose.begin()->first;
        EXPECT_EQ(out.find("non incontrano"), std::string::npos) << out;
        // The stair starts at the first step line's end on the right of the walking line.
        EXPECT_DOUBLE_EQ(s.y, 415);
    }
}

TEST_F(Defscala, FinishedWithEnterLeavesTheDefinitionThatCreascalaBuilds)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // Snap on: 100 dragged from the start gives a flight 90 long with steps at 30 and 60.
    const std::string lines = cadhost_test::scratchDir() + "/defscala_enter_lines.dxf";
    run("defscala_enter", kStart + "ATtiva\n600,415\n600,515\n\n" + cadhost_test::saveAs(lines) + "CREASCALA\n" +
                              kPickFirstStep + "C\n540,405\n660,520\n\n@ok\n");
    const Facts drawn = factsOf(lines);
    EXPECT_TRUE(drawn.stairs.empty());
    std::vector<std::string> got = drawn.lines;
    std::sort(got.begin(), got.end());
    const std::vector<std::string> want = {
        "1 550.0 415.0 550.0 505.0", "1 650.0 415.0 650.0 505.0", // sides, red
        "2 550.0 445.0 650.0 445.0", "2 550.0 475.0 650.0 475.0", // steps, yellow
        "2 650.0 415.0 550.0 415.0",                              // the start line
    };
    EXPECT_EQ(got, want);
    const Facts built = factsOf(dxf);
    ASSERT_EQ(built.stairs.size(), 1u) << out;
    EXPECT_EQ(built.stairs[0].treads.size(), 2u);
    EXPECT_TRUE(built.loose.empty());
}

TEST_F(Defscala, PointsGivenTwiceAndAnnullaTakeNothingAway)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        std::string points;
    };
    // Each ends as the one straight flight 600,415 - 600,535 with lines at 0, 30, 60, 90.
    const Case cases[] = {
        {"defscala_twice", "600,415\n600,415\n600,535\n600,535\n"},
        {"defscala_annulla_first", "600,415\nAnnulla\n600,535\n"},
        {"defscala_annulla_second", "600,415\n600,535\n700,535\nAnnulla\n600,535\n"},
        {"defscala_annulla_arc", "600,415\n600,535\nCircolare\nAnnulla\n600,535\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.name, kStart + c.points + "\n");
        const Facts f = factsOf(dxf);
        EXPECT_EQ(f.loose.at("LINE 1"), 2) << out;
        EXPECT_EQ(f.loose.at("LINE 2"), 4) << out;
        EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), "1 650.0 415.0 650.0 535.0"), f.lines.end());
    }
}

TEST_F(Defscala, EscapeAtEveryStateLeavesTheDrawingAsItWas)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"defscala_esc_first", "*cancel*\n"},
        {"defscala_esc_straight", "600,415\n600,535\n*cancel*\n"},
        {"defscala_esc_width", "600,415\nLarghezza\n*cancel*\n*cancel*\n"},
        {"defscala_esc_second_point", "600,415\n600,535\nCircolare\n*cancel*\n"},
        // Escape at the third point goes back to the second; a second Escape ends.
        {"defscala_esc_third_point", "600,415\n600,535\nCircolare\n643.934,641.066\n*cancel*\n*cancel*\n"},
        {"defscala_esc_centre", "600,415\n600,535\nCircolare\nCentro\n*cancel*\n"},
        {"defscala_esc_angle", "600,415\n600,535\nCircolare\nCentro\n750,535\n*cancel*\n*cancel*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = cadhost_test::scratchDir() + "/" + c.name + "_before.dxf";
        // The drawing's own width and tread: the options written back are the ones it had.
        run(c.name, cadhost_test::saveAs(before) + "DEFSCALA\n" + c.input);
        EXPECT_TRUE(withoutHandleSeed(dxf) == withoutHandleSeed(before)) << out;
    }
}

TEST_F(Defscala, UndoAfterAGeneratedStairRestoresTheSavedDrawing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string before = cadhost_test::scratchDir() + "/defscala_undo_before.dxf";
    run("defscala_undo", cadhost_test::saveAs(before) + kStart + "600,415\n600,595\nPIanerottolo\n600,695\nRampa\n" +
                             "850,695\nGenera\n@ok\nUNDO\n1\n");
    EXPECT_TRUE(withoutHandleSeed(dxf) == withoutHandleSeed(before)) << out;
}

TEST_F(Defscala, AlignmentPutsTheWalkingLineOnASideOrBetweenThem)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        const char* alignment;
        std::vector<std::string> sides; // the red lines, sorted
    };
    // A flight up +y from (600, 415): "Sinistra" puts the walking line on side 2 and the stair
    // to its right, "Destra" on side 1 with the stair to its left.
    const Case cases[] = {
        {"defscala_left", "Sinistra", {"1 600.0 415.0 600.0 535.0", "1 700.0 415.0 700.0 535.0"}},
        {"defscala_centre", "Centro", {"1 550.0 415.0 550.0 535.0", "1 650.0 415.0 650.0 535.0"}},
        {"defscala_right", "Destra", {"1 500.0 415.0 500.0 535.0", "1 600.0 415.0 600.0 535.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.name, kStart + "ALlineamento\n" + c.alignment + "\n600,415\n600,535\n\n");
        std::vector<std::string> red;
        for (const std::string& l : factsOf(dxf).lines)
            if (l.rfind("1 ", 0) == 0) red.push_back(l);
        std::sort(red.begin(), red.end());
        EXPECT_EQ(red, c.sides) << out;
    }
}

TEST_F(Defscala, AClockwiseArcLeavesTheUsersAngleSettings)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // The arc turns clockwise (ANGDIR 1 while it is dragged); the drawing keeps ANGDIR 0 and
    // ANGBASE 0 afterwards, also after an arc given by its centre (ANGBASE turned to it).
    run("defscala_angles", kStart + "600,415\n600,535\nCircolare\n643.934,641.066\n750,685\n900,685\n" +
                               "Circolare\nCentro\n900,835\n90\n\n");
    const std::string text = cadhost_test::readFile(dxf);
    EXPECT_NE(text.find("$ANGDIR\n 70\n0\n"), std::string::npos);
    EXPECT_NE(text.find("$ANGBASE\n 50\n0.0\n"), std::string::npos);
    // Both arcs are in the definition: two red arcs each.
    EXPECT_EQ(factsOf(dxf).loose.at("ARC 1"), 4) << out;
}

TEST(DefscalaAtTheTerminal, PromptsAndTheDialogAnsweredAsTheyCome)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string dxf = cadhost_test::scratchDir() + "/defscala_terminal.dxf";
    std::filesystem::remove(dxf);
    cadhost_test::Conversation t({"--module", EDFX_MODULE, "--save", dxf}, true);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Comando: "));
    t.type("DEFSCALA\r");
    ASSERT_TRUE(t.waitFor("Dal punto:")) << t.output();
    t.type("600,415\r");
    ASSERT_TRUE(t.waitFor("Al punto:")) << t.output();
    t.type("600,715\r");
    ASSERT_TRUE(t.waitFor("Al punto:")) << t.output();
    t.type("Genera\r");
    ASSERT_TRUE(t.waitFor("@ lines for dialog ")) << t.output();
    t.type("@ok\r");
    ASSERT_TRUE(t.waitFor("Comando: ")) << t.output();
    t.type("\x04");
    EXPECT_EQ(t.finish(), 0) << t.output();
    const Facts f = factsOf(dxf);
    EXPECT_EQ(f.audit, "");
    EXPECT_EQ(f.stairs.size(), 1u) << t.output();
}

} // namespace
