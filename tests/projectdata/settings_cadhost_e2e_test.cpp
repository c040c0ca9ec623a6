// Settings given at the command line and from LISP travel with the saved drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the CAD host as a separate process, once to set values and save a drawing and once to
// reopen it and print them. The second process shares no memory with the first, so the values it
// prints must have travelled in the file.
struct HostRun {
    // Stays -1 if the process cannot be started, so the check for 0 fails.
    int status = -1;
    std::string out;
};

HostRun cadhost(const std::string& args)
{
    HostRun r;
    // Error output is merged into the captured text so that a failed check can show it.
    std::string cmd = std::string(EDFX_CADHOST) + " --module " + EDFX_MODULE + " " + args + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) r.out += buf;
        r.status = pclose(p);
    }
    return r;
}

// Single quotes keep the shell from expanding the $ in SCALE$100 or eating the double quotes; the
// text itself must contain no single quote.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(SettingsInTheDrawing, SetAtTheCommandLineAndFromLispThenReadBackAfterReopening)
{
    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "impostazioni.dxf").string();
    std::filesystem::remove(file);
    HostRun set = cadhost("--quiet -c " +
                          quoted("EDFXSETVAR\nSQPAV\n300\n(edfxsetvar \"DISCMURO\" 55.5)\n"
                                 "(edfxsetvar \"SCALE$100\" 3 12.5)\n") +
                          " --save " + file);
    ASSERT_EQ(set.status, 0) << set.out;
    HostRun get = cadhost("--quiet " + file + " -c " +
                          quoted("(edfxgetvar \"SQPAV\")\n(edfxgetvar \"DISCMURO\")\n(edfxgetvar \"SCALE$100\" 3)\n"));
    ASSERT_EQ(get.status, 0) << get.out;
    EXPECT_NE(get.out.find("300.0"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("55.5"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("12.5"), std::string::npos) << get.out;
}

} // namespace
