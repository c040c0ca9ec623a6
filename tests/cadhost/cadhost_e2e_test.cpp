// The console host run as a user runs it: scripts and -c, exit status, the module's messages,
// the host's drawing commands and the SVG plot.
#include <gtest/gtest.h>

#include <filesystem>

#include "cadhost_helpers.h"

using namespace cadhost_test;
namespace fs = std::filesystem;

namespace {

// The build passes the module's path as a macro. Tests that need no module start the host with
// --no-module instead.
const std::string kTestMod = CADHOST_TESTMOD;
// A file that exists but is no shared library, so that the case using it fails at loading and not
// for want of a file.
const std::string kSourceReadme = std::string(EDFX_SOURCE_DIR_FOR_TESTS) + "/README.md";

// Only joins the path and creates nothing, so it also serves for names that must not exist, such
// as no-such.scr.
std::string scratch(const std::string& name) { return scratchDir() + "/" + name; }

// Counts the places where `what` starts in `s`. The search resumes one character after each hit,
// so overlapping hits count too: "aa" is found twice in "aaa". `what` must not be empty, since an
// empty text matches at each position.
std::size_t count(const std::string& s, const std::string& what)
{
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

} // namespace

// ---- exit status and messages -------------------------------------------------------------------

TEST(CadhostRun, ScriptOfHostCommandsSucceedsAndEchoes)
{
    // The empty line after 10,0 ends LINE, which would otherwise go on asking for points; CIRCLE
    // then takes a centre and a radius. Standard error must stay empty, so a run that succeeds may
    // not even warn.
    HostRun r = runCadhost({"--no-module", "-c", "LINE\n0,0\n10,0\n\nCIRCLE\n5,5\n2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Comando: LINE"), std::string::npos);
    EXPECT_NE(r.out.find("Specify first point: 0,0"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST(CadhostRun, QuietDropsPromptsAndInputsButKeepsMessages)
{
    HostRun r = runCadhost({"--no-module", "--quiet", "-c", "LINE\n0,0\n10,0\n\nLIST\nL\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Command:"), std::string::npos) << r.out;
    // One search covers both points, because "10,0" contains "0,0" as well. LIST writes
    // coordinates with spaces between them, so a hit can only be an echoed input.
    EXPECT_EQ(r.out.find("0,0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(0 . \"LINE\")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(11 10.0 0.0 0.0)"), std::string::npos) << r.out;
}

TEST(CadhostRun, QuietMessagesStandOnTheirOwnLines)
{
    // 1e400 is beyond the range of a double (about 1.8e308), so the point is refused and LINE
    // keeps asking until *cancel* ends it.
    HostRun r = runCadhost({"--no-module", "--quiet", "-c", "LINE\n1e400,0\n*cancel*"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared, not searched: a leftover prompt, a missing line break or an
    // extra blank line would each fail here.
    EXPECT_EQ(r.out, "Invalid point.\n*Cancel*\n");
}

// Each of these gives a clear message and a non-zero exit, and writes no file.
TEST(CadhostRun, FailuresExitNonZeroAndWriteNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    // The cases share this one plot path, which is why the loop removes the file before each run.
    std::string svg = scratch("never.svg");
    std::vector<Case> cases = {
        {"unknown command", {"--no-module", "-c", "LINE\n0,0\n1,1\n\nNOSUCHCMD", "--svg", svg}, "line 5"},
        {"input ended inside a command", {"--no-module", "-c", "LINE\n0,0", "--svg", svg}, "ended inside"},
        {"failed LISP call", {"--no-module", "-c", "(nosuchfn 1)", "--svg", svg}, "failed"},
        {"missing script", {"--no-module", "--script", scratch("no-such.scr"), "--svg", svg}, "cannot read the script"},
        {"missing drawing", {"--no-module", scratch("no-such.dxf"), "-c", "", "--svg", svg}, "no such file"},
        {"module that does not exist",
         {"--module", scratch("no-such.so"), "-c", "", "--svg", svg},
         "cannot load the module"},
        {"unknown option", {"--frobnicate"}, "unknown option"},
        {"module that is no library", {"--module", kSourceReadme, "-c", "", "--svg", svg}, "cannot load the module"},
        {"bare module name", {"--module", "libgcplatform.so", "-c", "", "--svg", svg}, "no such file"},
        {"lines after QUIT", {"--no-module", "-c", "QUIT\nLINE", "--svg", svg}, "after QUIT"},
        {"drawing too large to plot", {"--no-module", "-c", "CIRCLE\n0,0\n1e308", "--svg", svg}, "too large"},
        {"collinear arc", {"--no-module", "-c", "ARC\n0,0\n1,0\n2,0", "--svg", svg}, "failed"},
    };
    for (const auto& c : cases) {
        // Without this, a plot written by one case would also fail the cases after it.
        fs::remove(svg);
        HostRun r = runCadhost(c.args);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(svg)) << c.what;
    }
    // Runs once after the whole table, so it finds a temporary plot file left behind by any of the
    // cases, not just the last.
    for (const auto& e : fs::directory_iterator(scratchDir()))
        EXPECT_EQ(e.path().filename().string().find(".never.svg.tmp"), std::string::npos) << e.path();
}

TEST(CadhostRun, CancelAndQuitAreNoFailures)
{
    // QUIT is followed by empty lines only, which is accepted; the table above shows that a
    // command after QUIT is a failure.
    HostRun r = runCadhost({"--no-module", "-c", "LINE\n0,0\n*cancel*\nQUIT\n\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("*Cancel*"), std::string::npos);
}

TEST(CadhostRun, StandardInputIsAScriptWhenNoTerminal)
{
    // With neither -c nor --script the host must take its commands from standard input, which
    // runCadhost connects to a file holding this text.
    HostRun r = runCadhost({"--no-module", "--quiet"}, "LINE\n0,0\n3,4\n\nLIST\nALL\n\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(11 3.0 4.0 0.0)"), std::string::npos) << r.out;
}

TEST(CadhostRun, VersionNamesThePlatform)
{
    HostRun r = runCadhost({"--version"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the very start, so this tests that the output begins
    // with the name.
    EXPECT_EQ(r.out.rfind("cadhost (", 0), 0u) << r.out;
}

// ---- the module -----------------------------------------------------------------------------------

TEST(CadhostModule, MessagesComeInTheHostsOrder)
{
    // Not quiet: the messages of loading and unloading are no command's output.
    HostRun r = runCadhost({"--module", kTestMod, "-c", "TMHELLO"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    auto at = [&](const std::string& s) { return r.out.find(s); };
    // The numbers do not follow the order of arrival: 1 and 3 come before the command's own
    // output, 4 and 2 after it.
    std::size_t m1 = at("[testmod] messaggio 1"), m3 = at("[testmod] messaggio 3"), hello = at("Ciao dal modulo"),
                m4 = at("[testmod] messaggio 4"), m2 = at("[testmod] messaggio 2");
    ASSERT_NE(m1, std::string::npos) << r.out;
    ASSERT_NE(m2, std::string::npos) << r.out;
    // A text that was not found has the position npos, the largest value there is. As m2 is known
    // to be found, a missing message 3, greeting or message 4 breaks one of these comparisons, so
    // they need no check of their own.
    EXPECT_LT(m1, m3);
    EXPECT_LT(m3, hello);
    EXPECT_LT(hello, m4);
    EXPECT_LT(m4, m2);
    // Exactly four, so no message is sent twice and no further one slips in between.
    EXPECT_EQ(count(r.out, "[testmod] messaggio"), 4u) << r.out;
    // "left" is a word of the report on commands that remain after unloading; a module that
    // removes its own must not cause it.
    EXPECT_EQ(r.out.find("left"), std::string::npos) << r.out;
}

TEST(CadhostModule, ListCommandsShowsWhatTheModuleRegistered)
{
    HostRun r = runCadhost({"--module", kTestMod, "--list-commands"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Tab-separated columns: group, global name, local name, flags and availability. The flags are
    // 1 for TMASK, which a later test runs inside LINE, and 0 for TMHELLO.
    EXPECT_NE(r.out.find("TESTMOD\tTMHELLO\tCIAO\t0\tavailable\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TESTMOD\tTMASK\tCHIEDI\t1\tavailable\n"), std::string::npos) << r.out;
    HostRun none = runCadhost({"--no-module", "--list-commands"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out.find("TESTMOD"), std::string::npos);
}

TEST(CadhostModule, LocalNamesAndLispFunctionsAreCallable)
{
    // CIAO is the local name that --list-commands gives for TMHELLO, so it must print the same
    // greeting. The second LISP call leaves out the argument and must yield nil rather than fail.
    HostRun r = runCadhost({"--module", kTestMod, "--quiet", "-c", "CIAO\n(tmgetvar \"SQPAV\")\n(tmgetvar)"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Ciao dal modulo"), std::string::npos);
    EXPECT_NE(r.out.find("\"valore di SQPAV\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nnil"), std::string::npos) << r.out;
}

TEST(CadhostModule, ARefusingModuleIsUnloadedWithAClearMessage)
{
    HostRun r = runCadhost({"--module", kTestMod, "-c", "TMHELLO"}, "", {{"TESTMOD_REFUSE", "1"}});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("refused to load"), std::string::npos) << r.err;
    // Message 2 is the last one of a normal run too; seeing it here shows that a module which
    // refuses is still told of its unloading.
    EXPECT_NE(r.out.find("[testmod] messaggio 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Ciao dal modulo"), std::string::npos);
}

TEST(CadhostModule, AModuleThatThrowsAtLoadIsRefused)
{
    HostRun r = runCadhost({"--module", kTestMod, "-c", "TMHELLO"}, "", {{"TESTMOD_THROW", "1"}});
    // The exact status is checked, not just non-zero, so a crash (-1 from runCadhost) or a host
    // that never started (127) does not pass as a refusal.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("failed on message 1"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("refused to load"), std::string::npos) << r.err;
}

TEST(CadhostModule, CommandsLeftAfterUnloadAreReportedAndRemoved)
{
    // The script is empty, so the commands counted in the report come from loading the module
    // alone.
    HostRun r = runCadhost({"--module", kTestMod, "--quiet", "-c", ""}, "", {{"TESTMOD_LEAVE_COMMAND", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("left 4 command(s)"), std::string::npos) << r.out;
}

TEST(CadhostModule, StatusBarTextsArePrintedWhenTheyChange)
{
    // The points 7,3 and 7,9 both give the text "Punto 7", so the second sets what already stands
    // there and prints nothing; 8,0 changes it. The run is not quiet, as --quiet leaves the status
    // bar out.
    HostRun r = runCadhost({"--module", kTestMod, "-c", "TMASK\n7,3\nTMASK\n7,9\nTMASK\n8,0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "[barra di stato] Pannello di prova\n"), 1u) << r.out;
    EXPECT_EQ(count(r.out, "[barra di stato] Punto 7"), 1u) << r.out; // unchanged the second time
    EXPECT_EQ(count(r.out, "[barra di stato] Punto 8"), 1u) << r.out;
}

TEST(CadhostModule, TransparentModuleCommandInsideAHostCommand)
{
    // The apostrophe runs TMASK while LINE is waiting for its next point. 4,4 answers TMASK and
    // 10,0 goes to LINE again, so the line must end at 10,0 and not at 4,4.
    HostRun r = runCadhost({"--module", kTestMod, "--quiet", "-c", "LINE\n0,0\n'TMASK\n4,4\n10,0\n\nLIST\nL\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Punto 4,4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(11 10.0 0.0 0.0)"), std::string::npos) << r.out;
}

TEST(CadhostModule, SupportFoldersComeFirstThenTheProjectsSupport)
{
    std::string a = scratchDir() + "/support_a", b = scratchDir() + "/support_b";
    fs::create_directories(a);
    fs::create_directories(b);
    // prova.txt is in both folders, so the path found tells which was searched first; solo_b.txt
    // is only in the second and shows that the search goes on. LAYERC.DEF is in neither and must
    // come from the project's own support folder.
    writeFile(a + "/prova.txt", "a");
    writeFile(b + "/prova.txt", "b");
    writeFile(b + "/solo_b.txt", "b");
    HostRun r = runCadhost({"--module", kTestMod, "--quiet", "--support", a, "--support", b, "-c",
                            "TMFIND\nprova.txt\nTMFIND\nsolo_b.txt\nTMFIND\nLAYERC.DEF\nTMFIND\nnessuno.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Trovato: " + a + "/prova.txt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Trovato: " + b + "/solo_b.txt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Trovato: " + std::string(EDFX_SOURCE_DIR_FOR_TESTS) + "/support/LAYERC.DEF"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Non trovato: nessuno.txt"), std::string::npos) << r.out;
}

// ---- the terminal ---------------------------------------------------------------------------------

TEST(CadhostTerminal, InteractiveLinesThroughReadlineUntilCtrlD)
{
    Conversation t({"--module", kTestMod}, true);
    ASSERT_TRUE(t.started());
    // Each line is typed once its prompt shows, as a user does.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"Comando: ", "LINE\r"}, {"first point: ", "0,0\r"},  {"next point", "10,0\r"},   {"next point", "\r"},
        {"Comando: ", "LIST\r"}, {"Select objects: ", "L\r"}, {"Select objects: ", "\r"}, {"Comando: ", "\x04"}};
    // waitFor searches on from the end of its last match, so the repeated "next point" and "Select
    // objects" must each be a newly printed prompt. \r is the Enter key and \x04 is Ctrl-D, which
    // ends the session at an empty prompt.
    for (const auto& [prompt, typed] : steps) {
        ASSERT_TRUE(t.waitFor(prompt)) << prompt << "\n" << t.output();
        ASSERT_TRUE(t.type(typed));
    }
    t.waitFor("[testmod] messaggio 2");
    EXPECT_EQ(t.finish(), 0) << t.output();
    const std::string& out = t.output();
    EXPECT_NE(out.find("Comando: "), std::string::npos) << out;
    EXPECT_NE(out.find("(11 10.0 0.0 0.0)"), std::string::npos) << out;
    // Leaving by Ctrl-D must unload the module in the same order as the end of a script: message
    // 4, then message 2.
    std::size_t m4 = out.find("[testmod] messaggio 4"), m2 = out.find("[testmod] messaggio 2");
    ASSERT_NE(m4, std::string::npos) << out;
    EXPECT_LT(m4, m2);
}
