// The console host as a program and a person use it: scripts from every kind of stream, a
// program driving it through a pipe, clean machine-readable output, the keys of the terminal,
// dialogs at the terminal, and error messages that say what is wrong and where.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cadhost_helpers.h"

using namespace cadhost_test;

namespace {

// Draws one line from 0,0 to 3,4 and lists it. The first empty line ends LINE, the second ends the
// selection after ALL.
const std::string kScript = "LINE\n0,0\n3,4\n\nLIST\nALL\n\n";
// The line's end point as LIST prints it. The input spells the point 3,4, so an echo of the script
// cannot be mistaken for this text.
const std::string kListed = "(11 3.0 4.0 0.0)";

std::string scratch(const std::string& name) { return scratchDir() + "/" + name; }

// Counts line breaks, so a last line without one is not counted.
int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

} // namespace

TEST(CadhostStreams, ScriptsAreReadFromFilesPipesAndStandardInput)
{
    const std::string file = scratch("stream.scr");
    writeFile(file, kScript);
    // The start of a shell command line. runShell puts the whole command between single quotes, so
    // neither this nor the file's path may contain one.
    const std::string host = std::string(EDFX_CADHOST) + " --no-module --quiet";
    struct Case {
        const char* what;
        HostRun run;
    };
    // The five runs take place here, while the table is being built; the loop below only looks at
    // their results. In the first three the script is a regular file, even as standard input,
    // while the last two are real pipes, which cannot be rewound or measured beforehand.
    const Case cases[] = {
        {"a file", runCadhost({"--no-module", "--quiet", "--script", file})},
        {"-", runCadhost({"--no-module", "--quiet", "--script", "-"}, kScript)},
        {"/dev/stdin", runCadhost({"--no-module", "--quiet", "--script", "/dev/stdin"}, kScript)},
        {"a pipe into /dev/stdin", runShell("cat " + file + " | " + host + " --script /dev/stdin")},
        {"a process substitution", runShell(host + " --script <(cat " + file + ")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run.status, 0) << c.run.err << c.run.out;
        EXPECT_NE(c.run.out.find(kListed), std::string::npos) << c.run.out;
    }
}

TEST(CadhostStreams, AProgramDrivesTheHostThroughAPipe)
{
    // The second way passes no option at all: the host must treat a pipe on standard input just
    // like an explicit --script -.
    for (const char* how : {"--script -", "standard input"}) {
        SCOPED_TRACE(how);
        std::vector<std::string> args = {"--no-module"};
        if (std::string(how) == "--script -") args.insert(args.end(), {"--script", "-"});
        Conversation host(args, false);
        ASSERT_TRUE(host.started());
        // Each answer is written once its prompt has come, while the input is still open.
        ASSERT_TRUE(host.waitFor("Comando: "));
        ASSERT_TRUE(host.type("LINE\n"));
        ASSERT_TRUE(host.waitFor("first point: "));
        // The remaining answers go in one write, ahead of their prompts, so the host has to keep
        // the lines it has not asked for yet.
        ASSERT_TRUE(host.type("0,0\n3,4\n\nLIST\nALL\n\n"));
        // The listing must arrive while the input is still open, which shows that commands run as
        // they come and not only at the end of the input.
        ASSERT_TRUE(host.waitFor(kListed)) << host.output();
        // finish() reads until the host closes its output and has no time limit, so the input has
        // to be closed first or neither side would end.
        host.closeInput();
        EXPECT_EQ(host.finish(), 0) << host.output();
    }
}

TEST(CadhostOutput, ListCommandsIsOnlyTheTableAndHasTheHostsCommands)
{
    HostRun r = runCadhost({"--module", EDFX_MODULE, "--list-commands"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    // Five columns with tabs between them; the local name may be empty and the flags may be
    // negative. regex_match must cover the whole line, so a start-up message printed among the
    // rows fails the test.
    const std::regex row(R"([^\t]+\t[^\t]+\t[^\t]*\t-?[0-9]+\t(available|unavailable))");
    int rows = 0;
    while (std::getline(in, line)) {
        EXPECT_TRUE(std::regex_match(line, row)) << "not a row: " << line;
        ++rows;
    }
    // Without a lower bound an empty table would pass, since the loop above would have nothing to
    // check.
    EXPECT_GT(rows, 100);
    // Every command of the module has its handler: none is marked as still to come.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\tEDFXMURO\tMURO\t[0-9]+\tavailable\n")));
    // The pattern above accepts "unavailable" as a well-formed row; here it is ruled out for the
    // module's commands and the host's alike.
    EXPECT_EQ(r.out.find("\tunavailable\n"), std::string::npos);
    // The line break put in front ties the entry to the start of a row, and the tabs delimit whole
    // names, so LINE is not found inside a longer name such as PLINE.
    for (const char* c : {"HOST\tUNDO\tUNDO\t", "HOST\t-LAYER\t-LAYER\t", "HOST\tLINE\tLINE\t", "HOST\tZOOM\tZOOM\t"})
        EXPECT_NE(r.out.find(std::string("\n") + c), std::string::npos) << c;
}

TEST(CadhostOutput, QuietPrintsOnlyWhatTheCommandsWrite)
{
    HostRun r = runCadhost({"--module", EDFX_MODULE, "--quiet", "-c", "LINE\n0,0\n3,4\n\nLIST\nL\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("[barra di stato]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Menu loaded"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Customization"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kListed), std::string::npos) << r.out;
    // Without --quiet the start-up is shown as before.
    HostRun loud = runCadhost({"--module", EDFX_MODULE, "-c", ""});
    EXPECT_NE(loud.out.find("[barra di stato]"), std::string::npos) << loud.out;
}

// Each in one line on standard error: what is wrong, where, and why.
TEST(CadhostMessages, ErrorsSayWhatWhereAndWhy)
{
    const std::string damaged = scratch("damaged.dxf");
    writeFile(damaged, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n\x1b[31m\xff\xfe\n20\n0\n0\nENDSEC\n0\nEOF\n");
    const std::string folder = scratch("a_folder.dxf");
    // The folder is named like a drawing, so its extension cannot give it away; it serves as the
    // drawing and as the script.
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string words;
    };
    const Case cases[] = {
        {"a folder as the drawing", {"--no-module", folder}, folder + ": it is a folder, not a drawing file"},
        {"a missing drawing", {"--no-module", scratch("nope.dxf")}, "nope.dxf: no such file"},
        {"a missing script", {"--no-module", "--script", scratch("nope.scr")}, "nope.scr: No such file or directory"},
        {"a folder as the script", {"--no-module", "--script", folder}, "it is a folder"},
        {"a damaged drawing", {"--no-module", damaged, "-c", ""}, "line 10: '?[31m?\?' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostRun r = runCadhost(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        // Only printable ASCII and line breaks may reach the terminal, so text quoted from a
        // damaged file cannot change its colours or move its cursor. Bytes from 128 up fail
        // whether char is signed or not.
        for (char ch : r.err) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << r.err;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    }
}

TEST(CadhostTerminalKeys, OnlyALoneEscapeCancelsFunctionKeysDoNothing)
{
    Conversation t({"--no-module"}, true);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Comando: "));
    t.type("LINE\r");
    ASSERT_TRUE(t.waitFor("first point: "));
    // F1, F5 and Shift+F3 (xterm), then the point; arrow keys still edit the line.
    t.type("\x1bOP\x1b[15~\x1b[1;2R0,0\r");
    ASSERT_TRUE(t.waitFor("next point")) << t.output();
    // Line editing worked through: after 3,5 the left arrow puts the cursor before the 5, Delete
    // removes it and 4 is typed, so the host receives 3,4. The listing below confirms that end
    // point.
    t.type("3,5\x1b[D\x1b[3~4\r");
    ASSERT_TRUE(t.waitFor("next point")) << t.output();
    t.type("\r");
    ASSERT_TRUE(t.waitFor("Comando: "));
    t.type("LIST\r");
    ASSERT_TRUE(t.waitFor("Select objects: "));
    t.type("L\r");
    ASSERT_TRUE(t.waitFor("Select objects: "));
    t.type("\r");
    ASSERT_TRUE(t.waitFor("(10 0.0 0.0 0.0)")) << t.output();
    ASSERT_TRUE(t.waitFor(kListed)) << t.output();
    // A lone Escape cancels the command.
    ASSERT_TRUE(t.waitFor("Comando: "));
    t.type("LINE\r");
    ASSERT_TRUE(t.waitFor("first point: "));
    // Nothing more is typed until *Cancel* has come. Bytes sent right after the Escape could be
    // taken as the rest of a key sequence.
    t.type("\x1b");
    ASSERT_TRUE(t.waitFor("*Cancel*")) << t.output();
    ASSERT_TRUE(t.waitFor("Comando: "));
    t.type("\x04");
    EXPECT_EQ(t.finish(), 0) << t.output();
    // Had the host read part of a key sequence as text, it would have turned up as a command it
    // does not know.
    EXPECT_EQ(t.output().find("Unknown command"), std::string::npos) << t.output();
    EXPECT_EQ(t.output().find("F1"), std::string::npos) << t.output();
}

TEST(CadhostDialogs, AtTheTerminalADialogIsShownAndAnsweredWithItsLines)
{
    Conversation t({"--module", EDFX_MODULE}, true);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Comando: "));
    t.type("MURO\r");
    ASSERT_TRUE(t.waitFor("@ lines for dialog ")) << t.output();
    // The answer is typed only after the host has asked for the dialog's @ lines; the command
    // prompt that follows shows that the dialog is closed and MURO is over.
    t.type("@cancel\r");
    ASSERT_TRUE(t.waitFor("Comando: ")) << t.output();
    t.type("\x04");
    EXPECT_EQ(t.finish(), 0) << t.output();
    // Shown as @show shows it, with its controls.
    EXPECT_NE(t.output().find("dialog \""), std::string::npos) << t.output();
    EXPECT_NE(t.output().find("1066"), std::string::npos) << t.output();
}

TEST(CadhostDialogs, InAScriptADialogClosedByItsDefaultButtonSaysSo)
{
    // The script holds no @ line for the dialog that MURO opens, so the host closes it by itself
    // and must say which button it used. Only that message is checked, not the exit status.
    HostRun r = runCadhost({"--module", EDFX_MODULE, "--quiet", "-c", "MURO\n*cancel*\n"});
    EXPECT_NE(r.out.find(": no @ line closed it, closed with its default button \""), std::string::npos) << r.out;
}
