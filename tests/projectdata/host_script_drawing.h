// A drawing made in the test, then a script run on it by the console host: the saved drawing
// audited by ezdxf and read back by a small ezdxf program of the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/storey_fixture.h"
#include "tests/tools/dxf_check.h"

class HostScriptDrawing : public StoreyDrawing {
protected:
    // Scratch folder `prefix` + the test's name, emptied.
    void SetUpScratch(const std::string& prefix)
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
        dir = cadhost_test::scratchDir() + "/" + prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // Runs the script on the drawing, saves, audits, and answers what `readBack` (python, the
    // saved file as its argument) prints. The host's output in `out` when asked.
    std::string runScript(const std::string& drawing, const std::string& script, const char* readBack,
                          std::string* out = nullptr)
    {
        const std::string saved = dir + "/out" + std::to_string(++runs) + ".dxf";
        const std::string path = dir + "/s" + std::to_string(runs) + ".scr";
        cadhost_test::writeFile(path, script);
        cadhost_test::HostRun r =
            cadhost_test::runCadhost({"--module", EDFX_MODULE, drawing, "--script", path, "--save", saved});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        if (out) *out = r.out;
        dxfcheck::Run audit = dxfcheck::ezdxfAudit({saved});
        EXPECT_TRUE(audit.ok()) << audit.out << audit.err;
        dxfcheck::Run v = dxfcheck::python({"-c", readBack, saved});
        EXPECT_TRUE(v.ok()) << v.err;
        return v.out;
    }
    std::string dir;
    int runs = 0;
};
