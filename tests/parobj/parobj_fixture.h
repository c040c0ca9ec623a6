// A host with one document whose drawing holds the settings, the command line in a string, and
// a scratch folder on the support path where the tests write their definition files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/textline.h"
#include "host/docman.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "parobj/context.h"
#include "projectdata/setup_access.h"

class ParObjTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        // Suite and name: ctest runs tests of one name from different suites side by side.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(EDFX_TEST_SCRATCH) / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        gchSetSupportPath(dir.string());
    }
    void TearDown() override
    {
        session.reset();
        gchSetSupportPath("");
        gch::resetHost();
    }

    // Writes bytes as they are (Windows-1252, line ends as given).
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string readFile(const std::string& name) const
    {
        std::string bytes;
        readFileBytes((dir / name).string(), bytes);
        return bytes;
    }
    const std::string& output() const { return session->output(); }
    void clearOutput() { session->clearOutput(); }

    // A context with its definition loaded (1 expected).
    std::unique_ptr<ParObjContext> load(const std::string& name)
    {
        auto c = createParObjContext(name);
        EXPECT_EQ(loadDefinitionFile(*c, name), 1) << output();
        return c;
    }

    std::unique_ptr<gch::ScriptedSession> session;
    std::filesystem::path dir;
};
