// A script run by the console host stops at its first failed line, as CAD scripts do: the host
// names the line, exits 1 and saves and plots nothing; the lines after it are not run. A line
// fails when its command is unknown, not available yet, or could not do its work.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"

namespace {

using cadhost_test::HostRun;
using cadhost_test::runCadhost;
using cadhost_test::scratchDir;

// The global name of a module command that --list-commands marks as not available.
std::string anUnavailableCommand()
{
    const HostRun list = runCadhost({"--module", EDFX_MODULE, "--list-commands"});
    std::smatch m;
    const std::regex row("\nEDFX[^\t]*\t([^\t]+)\t[^\t]*\t[0-9]+\tunavailable\n");
    return std::regex_search(list.out, m, row) ? m[1].str() : std::string();
}

} // namespace

TEST(ScriptFailure, TheScriptStopsAtItsFirstFailedLineAndSavesNothing)
{
    // Empty once every command has its handler: that case then has nothing to run.
    const std::string unavailable = anUnavailableCommand();
    // The wall typed before the failing line is there; the circle after it must not be drawn.
    const std::string wall = "LINE\n0,0\n100,0\n\n";
    const std::string after = "CIRCLE\n50,50\n10\nLINE\n200,0\n300,0\n\n";
    struct Case {
        const char* what;
        std::string failing; // the lines from the failing one on (it is line 5)
        std::string message; // what the host or the command says
    };
    std::vector<Case> cases = {
        {"object without its definition", "OGGETTO\nNONESISTE\n", "Non trovo il file di definizione"},
        {"unknown command", "NONESISTE\n", "Unknown command"},
        {"object definition named by a point", "OGGETTO\n200,0\n", "Non trovo il file di definizione"},
    };
    if (!unavailable.empty())
        cases.push_back({"command not available yet", unavailable + "\n", "Comando " + unavailable + " non disponibile."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dxf = scratchDir() + "/fermata.dxf", svg = scratchDir() + "/fermata.svg";
        std::filesystem::remove(dxf);
        std::filesystem::remove(svg);
        const HostRun r = runCadhost(
            {"--module", EDFX_MODULE, "--quiet", "-c", wall + c.failing + after, "--save", dxf, "--svg", svg});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.err.find("line 5: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the script stops there"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was saved or plotted"), std::string::npos) << r.err;
        // One failure, reported once: the lines after it were neither run nor taken as commands.
        EXPECT_EQ(r.err.find("line 5: ", r.err.find("line 5: ") + 1), std::string::npos) << r.err;
        EXPECT_EQ((r.out + r.err).find("Unknown command \"50,50\""), std::string::npos) << r.out << r.err;
        EXPECT_EQ((r.out + r.err).find("Unknown command \"200,0\""), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(std::filesystem::exists(dxf));
        EXPECT_FALSE(std::filesystem::exists(svg));
    }
}

// A cancel is the user's choice, not a failure: the script goes on and the drawing is saved.
TEST(ScriptFailure, ACancelledObjectIsNoFailure)
{
    const std::string dxf = scratchDir() + "/annullato.dxf";
    std::filesystem::remove(dxf);
    const HostRun r = runCadhost({"--module", EDFX_MODULE, "--quiet", "-c",
                                  "OGGETTO\n*cancel*\nLINE\n0,0\n100,0\n\n", "--save", dxf});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(dxf));
}
