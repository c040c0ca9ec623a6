// A drawing of this process with copies of the rendering support files on its support path, a
// registry file and a home folder of its own for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/geom.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "tests/tools/test_files.h"
#include "ui/uidriver.h"
#include "views3d/render/pov_scene.h"
#include "win/winreg.h"

// Gives each test a scratch folder named after itself and points the support path, the registry
// file and HOME into it, so tables and settings a test writes stay in its own copies. SetUp resets
// the host before opening the scripted session; TearDown restores HOME and drops the session.
class RenderDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        dir = testfiles::scratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run must go first, since copy_file without options fails on an
        // existing target.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/support/POV-Ray");
        std::filesystem::create_directories(dir + "/home");
        const std::string src = std::string(EDFX_SOURCE_DIR) + "/support/";
        for (const char* f : {"LAYERPOV.DEF", "TEXTUREPOV.DEF", "VXD.LST"}) std::filesystem::copy_file(src + f, dir + "/support/" + f);
        for (const char* f : {"edifox.inc", "edifoxUser2.inc"})
            std::filesystem::copy_file(src + "POV-Ray/" + f, dir + "/support/POV-Ray/" + f);
        gchSetSupportPath(dir + "/support");
        setRegistryFile(dir + "/registry.reg");
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", (dir + "/home").c_str(), 1);
        uiClearMessageBoxLog();
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        setRegistryFile("");
        session.reset();
    }
    std::string scene(CPovRay& pov)
    {
        std::string text;
        // EXPECT does not stop the test: after a failed build the caller still gets whatever the
        // text holds.
        EXPECT_TRUE(pov.buildScene(text));
        return text;
    }
    std::unique_ptr<gch::ScriptedSession> session;
    std::string dir, oldHome;
};

