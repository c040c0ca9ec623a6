// The stair commands as a user runs them in the console host, on the example house: stairs
// drawn as red side lines and arcs with step lines, built with CREASCALA through the options
// dialog, edited with ESCALA, turned back into lines with MODELSCALA and rebuilt; each drawing
// saved and read by ezdxf. To look at one after a run:
//   ./dev run build/tests/scratch/test_stairs_e2e/stair_cmd_straight.dxf --svg s.svg
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/stairs/stair_host_facts.h"

namespace {

using namespace stairhost;

class StairCommands : public StairHostTest {};

std::string reversedFirstStep()
{
    std::string s = straightDefinition(11);
    const std::string first = lineOf(600, kY0, 700, kY0);
    return s.replace(s.find(first), first.size(), lineOf(700, kY0, 600, kY0));
}

TEST_F(StairCommands, StraightAndCurvedStairsRecognisedFromDrawnLinesAndArcs)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        std::string definition, pickAndSelect;
        int stepLines;
        double floorToFloor;
    };
    const Case cases[] = {
        {"stair_cmd_straight", straightDefinition(11), std::string(kPickFirstStep) + kSelectStraight, 11, 330},
        {"stair_cmd_curved", curvedDefinition(), "750,450\nC\n440,290\n870,720\n\n", 7, 140},
        // The first step drawn from right to left: reversed, so that side 1 is on its first end.
        {"stair_cmd_reversed", reversedFirstStep(), std::string(kPickFirstStep) + kSelectStraight, 11, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream dialog;
        dialog << "@set 1158 " << c.floorToFloor << "\n@ok\n";
        run(c.name, c.definition + "CREASCALA\n" + c.pickAndSelect + dialog.str());
        const Facts f = factsOf(dxf);
        EXPECT_EQ(f.audit, "");
        ASSERT_EQ(f.stairs.size(), 1u) << out;
        const Stair& s = f.stairs[0];
        // One riser per step line; the first tread one riser up, the last at the top.
        const double rise = c.floorToFloor / c.stepLines;
        ASSERT_EQ(s.treads.size(), static_cast<std::size_t>(c.stepLines - 1));
        for (int i = 0; i < c.stepLines - 1; ++i) EXPECT_NEAR(s.treads[i], rise * (i + 1), 1e-6) << i;
        EXPECT_DOUBLE_EQ(s.floorToFloor, c.floorToFloor);
        EXPECT_FALSE(s.plan.empty());
        // The definition has gone into the stair.
        EXPECT_TRUE(f.loose.empty()) << f.loose.begin()->first;
    }
    // The straight stair starts at the first step's first end, on the side it was drawn from.
    const Facts straight = factsOf(cadhost_test::scratchDir() + "/stair_cmd_straight.dxf");
    ASSERT_EQ(straight.stairs.size(), 1u);
    EXPECT_DOUBLE_EQ(straight.stairs[0].x, 600);
    EXPECT_DOUBLE_EQ(straight.stairs[0].y, 415);
}

TEST_F(StairCommands, RecognitionFailuresLeaveTheLinesAndTellWhy)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        std::string definition;
        const char* message;
        int looseLines;
    };
    const Case cases[] = {
        // Only the first step between its two sides.
        {"stair_cmd_one_step", layer("LATI", 1) + lineOf(600, 415, 600, 700) + lineOf(700, 415, 700, 700) +
                                   layer("GRADINI", 3) + lineOf(600, 415, 700, 415),
         "La scala deve avere almene due alzate", 3},
        // The sides start away from the first step's ends.
        {"stair_cmd_no_sides", layer("LATI", 1) + lineOf(610, 460, 610, 700) + lineOf(690, 460, 690, 700) +
                                   layer("GRADINI", 3) + lineOf(600, 415, 700, 415) + lineOf(590, 445, 710, 445),
         "Non è possibile riconoscere i due lati delle scale", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.name, c.definition + "CREASCALA\n" + kPickFirstStep + kSelectStraight);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        const Facts f = factsOf(dxf);
        EXPECT_TRUE(f.stairs.empty());
        int lines = 0;
        for (const auto& [k, n] : f.loose) lines += n;
        EXPECT_EQ(lines, c.looseLines);
    }
}

TEST_F(StairCommands, AStepLineMissingASideIsToldAndLeftInTheDrawing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // A line parallel to the sides inside the selection crosses neither of them.
    run("stair_cmd_stray", straightDefinition(6) + lineOf(650, 500, 650, 560) + "CREASCALA\n" + kPickFirstStep +
                               kSelectStraight + "@ok\n");
    EXPECT_NE(out.find("non incontrano i due lati della scala, non considerate: 1"), std::string::npos) << out;
    const Facts f = factsOf(dxf);
    ASSERT_EQ(f.stairs.size(), 1u);
    EXPECT_EQ(f.stairs[0].treads.size(), 5u);
    EXPECT_EQ(f.loose.at("LINE 256"), 1);
}

TEST_F(StairCommands, OptionsDialogRefusesAValueOutOfRangeAndComputesTheRiser)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // Twelve step lines with the last tread at the floor: 11 risers; a floor-to-floor height of
    // -5 is refused and the dialog stays open on it, 330 then gives risers of 30.
    run("stair_cmd_dialog", straightDefinition(12) + "CREASCALA\n" + kPickFirstStep + kSelectStraight +
                                "@click 1187\n@set 1158 -5\n@ok\n@show\n@set 1158 330\n@focus 1159\n@show\n@ok\n");
    EXPECT_NE(out.find("Valore non valido"), std::string::npos) << out;
    // After the refusal: still open, the refused edit focused; after leaving it, the riser.
    const std::size_t refused = out.find("1158 edit \"-5\" focus");
    EXPECT_NE(refused, std::string::npos) << out;
    EXPECT_NE(out.find("1160 edit \"11\""), std::string::npos) << out;
    EXPECT_NE(out.find("1157 edit \"30\"", refused), std::string::npos) << out;
    const Facts f = factsOf(dxf);
    ASSERT_EQ(f.stairs.size(), 1u);
    ASSERT_EQ(f.stairs[0].treads.size(), 11u);
    EXPECT_NEAR(f.stairs[0].treads.back(), 330.0, 1e-6);
}

TEST_F(StairCommands, OptionsDialogReactionsReachTheStairRecord)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // Eleven step lines: a riser of 17 given and left makes the floor-to-floor height 187;
    // treads only store no riser thickness; the section lines' angle typed as 10 degrees is
    // stored in radians and shown as 10 again when the stair is edited.
    run("stair_cmd_reactions",
        straightDefinition(11) + "CREASCALA\n" + kPickFirstStep + kSelectStraight +
            "@click 1166\n@set 1157 17\n@focus 1159\n@show\n@click 1189\n@set 1174 15\n@click 1207\n@set 1223 10\n"
            "@ok\n@ok\nESCALA\n650,445\n@click 1207\n@show\n@cancel\n@cancel\n");
    EXPECT_NE(out.find("1158 edit \"187\""), std::string::npos) << out;
    EXPECT_NE(out.find("1223 edit \"10\""), std::string::npos) << out;
    const Facts f = factsOf(dxf);
    ASSERT_EQ(f.stairs.size(), 1u) << out;
    const std::vector<std::string>& r = f.stairs[0].record;
    ASSERT_EQ(r.size(), 38u);
    EXPECT_EQ(r[2], "1");                                      // riser given
    EXPECT_DOUBLE_EQ(std::stod(r[3]), 187.0);                  // floor-to-floor height
    EXPECT_EQ(r[5], "3");                                      // treads only
    EXPECT_DOUBLE_EQ(std::stod(r[10]), 0.0);                   // riser thickness
    EXPECT_NEAR(std::stod(r[37]), 10 * std::acos(-1.0) / 180, 1e-12); // section lines' angle
    ASSERT_EQ(f.stairs[0].treads.size(), 10u);
    EXPECT_NEAR(f.stairs[0].treads.back(), 170.0, 1e-6);
}

TEST_F(StairCommands, LandingsPickedInPlanAndTheDialogAgain)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // A sloping-slab stair: the fourth tread (from the line at 505) is pointed at, then a
    // point beside the stair, then Enter; the dialog comes back with what was typed before.
    run("stair_cmd_landings", straightDefinition(11) + "CREASCALA\n" + kPickFirstStep + kSelectStraight +
                                  "@click 1172\n@set 1158 250\n@click 1177\n650,520\n800,520\n\n@show\n@ok\n");
    EXPECT_NE(out.find("Il punto indicato non è sulla scala"), std::string::npos) << out;
    EXPECT_NE(out.find("1158 edit \"250\""), std::string::npos) << out;
    const Facts f = factsOf(dxf);
    ASSERT_EQ(f.stairs.size(), 1u) << out;
    // The sloping slab marks its first step itself.
    EXPECT_EQ(f.stairs[0].landings, (std::vector<int>{0, 3}));
    EXPECT_EQ(f.stairs[0].structureKind, 2);
}

TEST_F(StairCommands, EscalaTakesAStairAlreadySelected)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string built = straightDefinition(6) + "CREASCALA\n" + kPickFirstStep + kSelectStraight + "@ok\n";
    // The stair selected: the dialog at once. A wall face selected: the prompt (which the second
    // pick answers; an unanswered one would fail the script), no message.
    run("stair_cmd_pickfirst", built + "PICKSET\n650,445\n\nESCALA\n@check 1189 1\n@ok\n" +
                                   "PICKSET\n200,0\n\nESCALA\n650,445\n@cancel\n");
    EXPECT_EQ(out.find("Entità selezionata non è una scala"), std::string::npos) << out;
    const Facts f = factsOf(dxf);
    ASSERT_EQ(f.stairs.size(), 1u) << out;
    EXPECT_EQ(f.stairs[0].structureKind, 3);
}

TEST_F(StairCommands, CancelledDialogLeavesTheDefinitionLines)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    run("stair_cmd_cancel", straightDefinition(6) + "CREASCALA\n" + kPickFirstStep + kSelectStraight + "@cancel\n");
    const Facts f = factsOf(dxf);
    EXPECT_TRUE(f.stairs.empty());
    EXPECT_EQ(f.loose.at("LINE 256"), 8); // both layers colour by layer
}

TEST_F(StairCommands, EscalaRegeneratesATurnedStairInPlaceWithTheNewOptions)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    // Built, turned 30 degrees by the host's ROTATE about its start, then edited: treads only
    // and a new floor-to-floor height. The stair is picked on its first step line, turned.
    const std::string before = cadhost_test::scratchDir() + "/stair_cmd_edit_before.dxf";
    const std::string onFirstStep = "643.3013,440\n";
    run("stair_cmd_edit", straightDefinition(11) + "CREASCALA\n" + kPickFirstStep + kSelectStraight +
                              "@set 1158 330\n@ok\nROTATE\n650,445\n\n600,415\n30\n" + cadhost_test::saveAs(before) +
                              "ESCALA\n" + onFirstStep + "@check 1189 1\n@set 1158 220\n@ok\n");
    const Facts was = factsOf(before), is = factsOf(dxf);
    EXPECT_EQ(is.audit, "");
    ASSERT_EQ(was.stairs.size(), 1u);
    ASSERT_EQ(is.stairs.size(), 1u) << out;
    const Stair &a = was.stairs[0], &b = is.stairs[0];
    EXPECT_NEAR(b.x, a.x, 1e-6);
    EXPECT_NEAR(b.y, a.y, 1e-6);
    // The turn is the INSERT's before and in the regenerated geometry after.
    EXPECT_NEAR(a.rotation, 30.0, 1e-9);
    EXPECT_EQ(a.structureKind, 1);
    EXPECT_EQ(b.structureKind, 3);
    // The record and its companions, as before (treads only keep their 3-D rings too).
    EXPECT_EQ(b.apps, a.apps);
    EXPECT_GE(b.apps.size(), 5u);
    EXPECT_DOUBLE_EQ(b.floorToFloor, 220.0);
    ASSERT_EQ(b.treads.size(), 10u);
    EXPECT_NEAR(b.treads.back(), 200.0, 1e-6);
    // The plan in the drawing where it was: the turned first step line is in both.
    const std::string firstStep = "600.0 415.0 686.6025 465.0";
    EXPECT_NE(std::find(a.plan.begin(), a.plan.end(), firstStep), a.plan.end());
    EXPECT_NE(std::find(b.plan.begin(), b.plan.end(), firstStep), b.plan.end());
}

TEST_F(StairCommands, ModelscalaGivesLinesThatCreascalaTurnsIntoTheSamePlan)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    struct Case {
        const char* name;
        std::string definition, pickAndSelect;
        const char* sideKind; // what the sides come back as
        int steps;
    };
    const Case cases[] = {
        {"stair_cmd_model_straight", straightDefinition(11), std::string(kPickFirstStep) + kSelectStraight, "LINE", 11},
        {"stair_cmd_model_curved", curvedDefinition(), "750,450\nC\n440,290\n870,720\n\n", "ARC", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = cadhost_test::scratchDir() + "/" + c.name + "_first.dxf";
        const std::string model = cadhost_test::scratchDir() + "/" + c.name + "_model.dxf";
        const std::string pick = c.pickAndSelect.substr(0, c.pickAndSelect.find('\n') + 1);
        run(c.name, c.definition + "CREASCALA\n" + c.pickAndSelect + "@ok\n" + cadhost_test::saveAs(first) +
                        "MODELSCALA\n" + pick + cadhost_test::saveAs(model) + "CREASCALA\n" + c.pickAndSelect + "@ok\n");
        const Facts a = factsOf(first), m = factsOf(model), b = factsOf(dxf);
        ASSERT_EQ(a.stairs.size(), 1u);
        EXPECT_TRUE(m.stairs.empty());
        // Steps in white, both sides in red.
        EXPECT_EQ(m.loose.at("LINE 7"), c.steps);
        EXPECT_EQ(m.loose.at(std::string(c.sideKind) + " 1"), 2);
        ASSERT_EQ(b.stairs.size(), 1u) << out;
        EXPECT_EQ(b.audit, "");
        EXPECT_DOUBLE_EQ(b.stairs[0].x, a.stairs[0].x);
        EXPECT_DOUBLE_EQ(b.stairs[0].y, a.stairs[0].y);
        EXPECT_EQ(b.stairs[0].plan, a.stairs[0].plan);
        EXPECT_EQ(b.stairs[0].treads, a.stairs[0].treads);
        EXPECT_TRUE(b.loose.empty());
    }
}

TEST_F(StairCommands, UndoAfterEachCommandRestoresTheSavedDrawing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string built = std::string("CREASCALA\n") + kPickFirstStep + kSelectStraight + "@ok\n";
    struct Case {
        const char* name;
        std::string before, command;
    };
    const Case cases[] = {
        {"stair_cmd_undo_crea", "", built},
        {"stair_cmd_undo_edit", built, "ESCALA\n650,445\n@check 1172 1\n@set 1158 250\n@ok\n"},
        {"stair_cmd_undo_model", built, "MODELSCALA\n650,445\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = cadhost_test::scratchDir() + "/" + c.name + "_before.dxf";
        const std::string done = cadhost_test::scratchDir() + "/" + c.name + "_done.dxf";
        run(c.name, straightDefinition(8) + c.before + cadhost_test::saveAs(saved) + c.command +
                        cadhost_test::saveAs(done) + "UNDO\n1\n");
        EXPECT_TRUE(withoutHandleSeed(done) != withoutHandleSeed(saved)) << "the command changed nothing";
        EXPECT_TRUE(withoutHandleSeed(dxf) == withoutHandleSeed(saved)) << "UNDO left " << dxf << " unlike " << saved;
    }
}

} // namespace
