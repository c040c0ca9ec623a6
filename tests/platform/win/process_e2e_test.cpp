// Starting programs without a shell: arguments arrive unchanged, exit codes, PATH lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/winprocess.h"

namespace fs = std::filesystem;

namespace {

// The child writes its arguments, NUL-separated, to the file named by its first argument.
const char* kEcho = "import sys\nopen(sys.argv[1],'wb').write(b'\\0'.join(a.encode() for a in sys.argv[2:]))\n";

// The directory is created on demand, and calling this again when it already exists does no harm.
// The file itself is not created, so a caller must remove what an earlier run left there.
fs::path scratch(const std::string& name)
{
    fs::path d = fs::path(EDFX_TEST_SCRATCH) / "process";
    fs::create_directories(d);
    return d / name;
}

// Splits the bytes at NULs, which stand between arguments and not after them, so n separators give
// n + 1 entries: "a b", NUL, NUL, "x" reads as "a b", "", "x". An empty or unreadable file gives
// one empty string, not an empty list.
std::vector<std::string> readArgs(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t z = all.find('\0', start);
        out.push_back(all.substr(start, z == std::string::npos ? std::string::npos : z - start));
        if (z == std::string::npos) break;
        start = z + 1;
    }
    return out;
}


TEST(Process, ArgumentsWithSpacesAndQuotesArriveUnchanged)
{
    fs::path out = scratch("args.bin");
    // Without this, output from an earlier run could satisfy the comparison even if the child
    // wrote nothing.
    fs::remove(out);
    // A shell would split, expand or run parts of these, and the empty string would vanish if the
    // arguments were joined with plain spaces.
    std::vector<std::string> args = {"a b",   "say \"hi\"", "back\\slash\\\"", "", "x; touch /tmp/edfx_pwned",
                                     "$(id)", "è ù"};
    ProcessRequest rq;
    rq.program = "/usr/bin/python3";
    // With -c Python sets sys.argv[0] to "-c", so the output path is argv[1] and the arguments
    // under test begin at argv[2].
    rq.args = {"-c", kEcho, out.string()};
    rq.args.insert(rq.args.end(), args.begin(), args.end());
    rq.wait = true;
    ProcessResult r = startProcess(rq);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readArgs(out), args);
    EXPECT_FALSE(fs::exists("/tmp/edfx_pwned"));
}

TEST(Process, ExitCodeNotFoundAndPathLookup)
{
    ProcessRequest rq;
    rq.program = "python3"; // found on PATH
    rq.args = {"-c", "import sys; sys.exit(7)"};
    rq.wait = true;
    ProcessResult r = startProcess(rq);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 7);

    // The request is reused, so the arguments and the wait flag carry over and just the program
    // name differs.
    rq.program = "HH.EXE";
    r = startProcess(rq);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    rq.program = "/nonexistent/pvengine64.exe";
    EXPECT_FALSE(startProcess(rq).started);
    EXPECT_EQ(findProgram("sh; ls"), "");
}

TEST(Process, CreateProcessWaitAndExitCode)
{
    fs::path out = scratch("cp.bin");
    fs::remove(out);
    // CreateProcessW takes one string, so the list is quoted here and has to be split again on the
    // way to the child. The first entry fills the program's place in that line and is not among
    // the arguments the script writes.
    std::string cl = argvToCommandLine({"python3", "-c", kEcho, out.string(), "+I\"scena $.pov\"", "-D"});
    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW("/usr/bin/python3", cl.c_str(), nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS, nullptr,
                               nullptr, &si, &pi));
    // The wait comes before the exit code and the output file are read, since neither is final
    // while the child runs.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    // Starts at 99 so that a call leaving it untouched cannot pass for exit code 0.
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(readArgs(out), (std::vector<std::string>{"+I\"scena $.pov\"", "-D"}));

    // With no application name the program is taken from the first word of the command line, here
    // HH.EXE.
    EXPECT_FALSE(CreateProcessW(nullptr, "HH.EXE C:\\x.chm", nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
