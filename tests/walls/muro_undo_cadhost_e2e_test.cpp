// The walls of the example house drawn with MURO through the console host, then undone and
// redone with U, UNDO (a number, Mark/Back, BEgin/End, Control None) and REDO: after each the
// drawing saved is the one saved at the step it went back (or forward) to, entities with their
// xdata and the layer table alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

// The MURO commands of the example script, each with its scripted answers.
std::vector<std::string> muroCommands()
{
    std::vector<std::string> cmds;
    for (const std::string& line : testfiles::exampleScriptLines("casa_muri.scr")) {
        if (line == "MURO") cmds.emplace_back();
        if (!cmds.empty()) cmds.back() += line + "\n";
    }
    return cmds;
}

TEST(MuroUndo, WallsUndoneAndRedoneGiveBackTheDrawingOfEachStep)
{
    const std::vector<std::string> muro = muroCommands();
    ASSERT_EQ(muro.size(), 4u);
    const std::string dir = cadhost_test::scratchDir() + "/muro_undo";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto file = [&](const std::string& name) { return dir + "/" + name + ".dxf"; };
    auto save = [&](const std::string& name) { return "SAVEAS\nDXF\n16\n" + file(name) + "\n"; };

    std::string scr = save("s0");
    scr += muro[0] + save("s1");
    scr += muro[1] + save("s2");
    scr += "UNDO\nMark\n";
    scr += muro[2] + save("s3");
    scr += muro[3] + save("s4");
    scr += "U\n" + save("u3");            // the arc wall goes
    scr += "REDO\n" + save("r4");         // and comes back
    scr += "UNDO\nBack\n" + save("b2");   // both walls after the mark
    scr += "UNDO\n1\n" + save("u1");      // the first partition
    scr += "REDO\n" + save("r2");
    scr += "UNDO\n9\n" + save("u0");      // past the start
    scr += "U\n";                         // nothing left
    scr += "REDO\n" + save("r2b");        // one REDO gives back all that UNDO 9 took
    scr += "UNDO\nBEgin\n" + muro[2] + muro[3] + "UNDO\nEnd\n" + save("g4");
    scr += "U\n" + save("ug");            // the group as one
    scr += "REDO\n" + save("rg");
    scr += "UNDO\nControl\nNone\n" + save("n4");
    scr += "UNDO\nControl\nAll\n" + muro[0] + "U\n" + save("a4");
    // Refused under Control None: the line fails and the script stops there.
    scr += "UNDO\nControl\nNone\nU\nLINE\n0,0\n10,0\n\n" + save("never");
    const std::string script = dir + "/undo.scr";
    cadhost_test::writeFile(script, scr);

    cadhost_test::HostRun run =
        cadhost_test::runCadhost({"--module", EDFX_MODULE, "--quiet", "--script", script});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::string& out = run.out;
    size_t failures = 0;
    for (size_t p = run.err.find(" failed"); p != std::string::npos; p = run.err.find(" failed", p + 1)) ++failures;
    EXPECT_EQ(failures, 1u) << run.err;
    EXPECT_NE(run.err.find("\"U\" failed; the script stops there"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(file("never")));
    // U names the steps it undoes by the names the user typed.
    EXPECT_NE(out.find("\nMURO"), std::string::npos) << out;
    EXPECT_EQ(out.find("EDFXMURO"), std::string::npos) << out;

    struct Case {
        const char* saved;
        const char* expected;
    };
    const Case cases[] = {{"u3", "s3"},  {"r4", "s4"}, {"b2", "s2"}, {"u1", "s1"}, {"r2", "s2"}, {"u0", "s0"},
                          {"r2b", "s2"}, {"ug", "s2"}, {"rg", "g4"}, {"n4", "g4"}, {"a4", "g4"}};
    for (const Case& c : cases) {
        std::string got = cadhost_test::savedDrawingPart(file(c.saved)), want = cadhost_test::savedDrawingPart(file(c.expected));
        ASSERT_FALSE(want.empty()) << c.expected;
        EXPECT_TRUE(got == want) << c.saved << " differs from " << c.expected;
    }
    // The steps really differ, and the walls carry their xdata in what was compared.
    EXPECT_NE(cadhost_test::savedDrawingPart(file("s1")), cadhost_test::savedDrawingPart(file("s0")));
    EXPECT_NE(cadhost_test::savedDrawingPart(file("s4")), cadhost_test::savedDrawingPart(file("s3")));
    EXPECT_NE(cadhost_test::savedDrawingPart(file("s4")).find("EDFX5$_$DATITIPOMURO-"), std::string::npos);
    EXPECT_NE(cadhost_test::savedDrawingPart(file("g4")).find("EDFX2DMURICA$0"), std::string::npos);

    EXPECT_NE(out.find("Mark encountered"), std::string::npos) << out;
    EXPECT_NE(out.find("Everything has been undone"), std::string::npos) << out;
    EXPECT_NE(out.find("\nGROUP"), std::string::npos) << out;
    EXPECT_NE(out.find("UNDO has been disabled. Use UNDO Control All to turn it on."), std::string::npos) << out;

    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run audit = dxfcheck::ezdxfAudit({file("u3"), file("u0"), file("rg")});
        EXPECT_TRUE(audit.ok()) << audit.out << audit.err;
    }
}

// A command that changes nothing is one step as any other: UNDO 1 right after it undoes that
// command and leaves the walls drawn before it; U then takes the last wall.
TEST(MuroUndo, ACommandThatChangesNothingIsOneStepOfItsOwn)
{
    const std::vector<std::string> muro = muroCommands();
    ASSERT_EQ(muro.size(), 4u);
    const std::string dir = cadhost_test::scratchDir() + "/muro_undo_empty";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto file = [&](const std::string& name) { return dir + "/" + name + ".dxf"; };
    auto save = [&](const std::string& name) { return "SAVEAS\nDXF\n16\n" + file(name) + "\n"; };
    struct Case {
        const char* name;
        const char* lines; // the command with its answers
    };
    const Case cases[] = {
        {"interrompi", "INTERROMPI\nTutto\n"}, // no opening or pillar to cut at
        {"layer", "-LAYER\n\n"},
        {"erase", "ERASE\n\n"},
        {"t", "T\n\n"},
        {"angolo", "ANGOLO\n\n"},
        {"escaped", "ANGOLO\n*cancel*\n"},
    };
    std::string scr = muro[0] + muro[1] + muro[2] + save("three") + muro[3] + save("four");
    for (const Case& c : cases) scr += std::string(c.lines) + "UNDO\n1\n" + save(c.name);
    scr += "U\n" + save("u");
    const std::string script = dir + "/undo.scr";
    cadhost_test::writeFile(script, scr);
    cadhost_test::HostRun run = cadhost_test::runCadhost({"--module", EDFX_MODULE, "--quiet", "--script", script});
    EXPECT_EQ(run.status, 0) << run.out << run.err;

    const std::string four = cadhost_test::savedDrawingPart(file("four"));
    ASSERT_NE(four, cadhost_test::savedDrawingPart(file("three")));
    for (const Case& c : cases)
        EXPECT_TRUE(cadhost_test::savedDrawingPart(file(c.name)) == four) << c.name << " undid more than itself";
    EXPECT_TRUE(cadhost_test::savedDrawingPart(file("u")) == cadhost_test::savedDrawingPart(file("three")));
    // Each undo named the command it undid, the escaped one too, and U the last wall.
    EXPECT_TRUE(cadhost_test::inOrder(
        run.out, {"INTERROMPI\n", "-LAYER\n", "ERASE\n", "T\n", "ANGOLO\n", "ANGOLO\n", "MURO\n"}))
        << run.out;
}

} // namespace
