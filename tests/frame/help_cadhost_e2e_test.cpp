// EDFHELP through the console host: the help file shipped in support/ is found on the host's
// default path and handed to the viewer; with a support path that lacks it the user is told.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/cadhost/cadhost_helpers.h"

namespace fs = std::filesystem;
using cadhost_test::HostRun;
using cadhost_test::runCadhost;
using cadhost_test::scratchDir;

TEST(HelpThroughTheHost, TheShippedHelpFileIsFoundAndOpened)
{
    const fs::path shipped = fs::path(EDFX_SOURCE_DIR) / "support" / "Edifex.chm";
    // A compiled help file, not a stand-in.
    ASSERT_EQ(cadhost_test::readFile(shipped.string()).substr(0, 4), "ITSF");

    // A viewer of our own on PATH writes down what it was given.
    const fs::path dir = fs::path(scratchDir()) / "guida_host", bin = dir / "bin", got = dir / "argomenti.txt";
    fs::remove_all(dir);
    fs::create_directories(bin);
    cadhost_test::writeFile((bin / "HH.EXE").string(), "#!/bin/sh\nprintf '%s' \"$1\" > '" + got.string() +
                                                           ".tmp'\nmv '" + got.string() + ".tmp' '" + got.string() +
                                                           "'\n");
    fs::permissions(bin / "HH.EXE", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::map<std::string, std::string> env = {{"PATH", bin.string() + ":" + (path ? path : "")}};
    const HostRun r = runCadhost({"--module", EDFX_MODULE, "--quiet", "-c", "EDFHELP"}, "", env);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Non trovo"), std::string::npos) << r.out;
    // The viewer is not waited for.
    for (int i = 0; i < 500 && !fs::exists(got); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fs::weakly_canonical(cadhost_test::readFile(got.string())), fs::weakly_canonical(shipped));
}
