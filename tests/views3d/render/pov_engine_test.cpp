// The engine's start for POVRAYD, with the engine replaced by a recorder: POV-Ray's options as
// separate arguments (paths with blanks quoted for its own option reader, the include folder on
// its library path, PNG output), the scene's folder as working folder, no wait; the engine
// named by the user variable, the message when it is not there, a path POV-Ray could not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projectdata/registry_vars.h"
#include "tests/views3d/render/render_drawing.h"
#include "views3d/render/pov_commands.h"
#include "views3d/render/pov_include.h"
#include "win/winprocess.h"

namespace {

class PovEngine : public RenderDrawing {
protected:
    void SetUp() override
    {
        RenderDrawing::SetUp();
        setProcessLauncher([this](const ProcessRequest& r) {
            started.push_back(r);
            ProcessResult res;
            res.started = !failStart;
            res.error = failStart ? 5 : 0;
            return res;
        });
    }
    void TearDown() override
    {
        setProcessLauncher({});
        RenderDrawing::TearDown();
    }
    std::vector<ProcessRequest> started;
    bool failStart = false;
};

} // namespace

TEST_F(PovEngine, ArgumentsWorkingFolderAndNoWait)
{
    // A stand-in engine: any executable named by the user's setting.
    const std::string engine = "/bin/true";
    writeUserVariable("povEngine", nullptr, nullptr, &engine);
    const std::string scene = dir + "/progetto casa/casa$.pov";
    ASSERT_TRUE(renderPovScene(scene, dir + "/progetto casa/casa$.png"));
    ASSERT_EQ(started.size(), 1u);
    const ProcessRequest& r = started[0];
    EXPECT_EQ(r.program, engine);
    EXPECT_FALSE(r.wait);
    EXPECT_EQ(r.workingFolder, dir + "/progetto casa");
    const std::string include = dir + "/home/Documents/POV-Ray/v3.7/include/";
    EXPECT_EQ(r.args, (std::vector<std::string>{"+I\"" + scene + "\"", "+O\"" + dir + "/progetto casa/casa$.png\"",
                                                "+FN", "-D", "-V", "+L\"" + include + "\""}));
    // The include folder got the project's files on the way.
    EXPECT_TRUE(std::filesystem::exists(include + "edifox.inc"));

    failStart = true;
    EXPECT_FALSE(renderPovScene(scene, dir + "/x.png"));
    EXPECT_NE(session->output().find("/bin/true ERROR:5"), std::string::npos) << session->output();
}

TEST_F(PovEngine, MissingEngineAndUnreadablePaths)
{
    const std::string engine = dir + "/nessun/povray";
    writeUserVariable("povEngine", nullptr, nullptr, &engine);
    uiClearMessageBoxLog();
    EXPECT_FALSE(renderPovScene(dir + "/a.pov", dir + "/a.png"));
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, kMsgPovNotInstalled);
    EXPECT_TRUE(started.empty());

    const std::string real = "/bin/true";
    writeUserVariable("povEngine", nullptr, nullptr, &real);
    EXPECT_FALSE(renderPovScene(dir + "/a\"b.pov", dir + "/a.png"));
    EXPECT_TRUE(started.empty());
    EXPECT_NE(session->output().find("contiene virgolette"), std::string::npos);
}

TEST_F(PovEngine, PreviewsFolderSetUpAgainAfterTheUserDeletedTheLibrary)
{
    std::string include;
    setUpPovIncludeFolder(&include);
    ASSERT_TRUE(std::filesystem::exists(include + "edifoxUser2.inc"));
    // A second set-up after edifoxUser2.inc was deleted, and a third one with ...Bak there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(include + "edifoxUser2.inc");
        uiClearMessageBoxLog();
        setUpPovIncludeFolder(nullptr);
        EXPECT_TRUE(std::filesystem::exists(include + "edifoxUser2.inc"));
        EXPECT_TRUE(std::filesystem::is_directory(include + "edfxAnteprime"));
        EXPECT_TRUE(std::filesystem::is_directory(include + "edfxAnteprimeBak"));
        EXPECT_TRUE(uiMessageBoxLog().empty());
    }
}
