// Windows command lines split as the C runtime splits them, and a launcher that a test puts
// in place of starting programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/winprocess.h"

namespace fs = std::filesystem;

TEST(Process, CommandLineSplitsAsTheCRuntimeDoes)
{
    struct Case {
        std::string line;
        std::vector<std::string> argv;
    };
    // A leading space makes the first entry empty. Two backslashes before a quote give one
    // backslash and the quote still opens or closes, so a\\"b c" becomes a\b c; backslashes not
    // followed by a quote stay as they are. A doubled quote inside quotes gives one literal quote.
    const Case cases[] = {
        {"HH.EXE C:\\Edifex\\Edifex.chm", {"HH.EXE", "C:\\Edifex\\Edifex.chm"}},
        {" +I\"C:\\a b\\x$.pov\" +O\"C:\\a b\\x$.bmp\" +D -V",
         {"", "+IC:\\a b\\x$.pov", "+OC:\\a b\\x$.bmp", "+D", "-V"}},
        {"\"C:\\Program Files\\p.exe\" a\\\\\"b c\" d", {"C:\\Program Files\\p.exe", "a\\b c", "d"}},
        {"p \"\" \"a\\\"b\"  \"x\"\"y\"", {"p", "", "a\"b", "x\"y"}},
        {"p a\\\\b c\\", {"p", "a\\\\b", "c\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLineToArgv(c.line), c.argv) << c.line;
    // Round trip through quoting and splitting. The hard entries are the trailing backslash, the
    // empty string, and backslashes directly before a quote, which need escaping along with the
    // quote.
    std::vector<std::string> args = {"prog", "a b", "q\"uote", "tail\\", "", "back\\\\\"x"};
    EXPECT_EQ(CommandLineToArgv(argvToCommandLine(args)), args);
}

TEST(Process, ReplaceableLauncherRecordsRequests)
{
    std::vector<ProcessRequest> seen;
    // Stands in for the real start: it records the request and reports success, so no program
    // runs. It holds a reference to seen and must be removed before seen goes out of scope.
    setProcessLauncher([&](const ProcessRequest& r) {
        seen.push_back(r);
        ProcessResult res;
        res.started = true;
        res.exitCode = 0;
        return res;
    });
    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    // The command line starts with a space, so its first entry is empty and /EXIT is the first
    // argument recorded. The quotes inside +I"..." group the text and are dropped.
    EXPECT_TRUE(CreateProcessW("C:\\POV\\bin\\pvengine64.exe", " /EXIT +W160 +H120  +I\"p\\$$TEMP$$__$$.POV\" -D -V",
                               nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // Removed before the assertions, because a failing ASSERT_EQ returns from the test at once.
    setProcessLauncher(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].program, "C:\\POV\\bin\\pvengine64.exe");
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{"/EXIT", "+W160", "+H120", "+Ip\\$$TEMP$$__$$.POV", "-D", "-V"}));
}
