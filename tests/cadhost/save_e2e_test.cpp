// Saves and plots of the console host in a folder that others share: through links, keeping
// modes, refusing what is no file, to standard output for "-", never a temporary left behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

using namespace cadhost_test;
namespace fs = std::filesystem;

namespace {

// Runs the console host on short scripts and judges each run from outside, by exit status,
// messages, file contents, permission bits and folder listings. Tests that write files start from
// freshDir, which deletes what an earlier run left, because namesIn compares whole listings and
// one stray name would fail them. Targets are prepared first with the content "old" or a chosen
// mode, so that what the run changed or kept can be told afterwards. The last test hands the saved
// files to ezdxf, so the host's own reader plays no part in the verdict.
std::string freshDir(const std::string& name)
{
    fs::path d = fs::path(scratchDir()) / "save" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

// The empty line at the end closes LINE, so a command appended to this string, such as SAVE,
// starts at a fresh prompt.
const std::string kLine = "LINE\n0,0\n10,5\n\n";

// Sorted because directory_iterator gives no fixed order. Names that begin with a dot are listed
// too, which is how a hidden temporary shows up; subfolders are named but not entered.
std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> r;
    for (auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

// stat follows links, so for a link this is the mode of its target. The mask drops the file type
// and keeps the permission bits; a file that is missing gives 0, which matches none of the
// expected modes.
unsigned modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(CadhostSave, StandardOutputTakesTheDrawingOrThePlotAlone)
{
    HostRun r = runCadhost({"--no-module", "-c", kLine, "--save", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match only at the start, so even one line printed by the host
    // ahead of the drawing fails this.
    EXPECT_EQ(r.out.rfind("  0\nSECTION\n", 0), 0u) << r.out.substr(0, 80);
    EXPECT_NE(r.out.find("\nLINE\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Command"), std::string::npos); // the host's own lines go to standard error
    HostRun s = runCadhost({"--no-module", "-c", kLine, "--svg", "-"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("<svg"), std::string::npos);
    EXPECT_EQ(s.out.find("Command"), std::string::npos);
    // Two outputs on one stream would be mixed beyond separating, so the pair has to be refused.
    HostRun both = runCadhost({"--no-module", "-c", kLine, "--save", "-", "--svg", "-"});
    EXPECT_NE(both.status, 0);
    EXPECT_NE(both.err.find("cannot both write to standard output"), std::string::npos) << both.err;
}

TEST(CadhostSave, BadTargetsFailWithAMessageAndLeaveNothing)
{
    std::string dir = freshDir("bad");
    // Opening a FIFO for writing blocks until someone reads it. Nobody does here, so a host that
    // opened the target before looking at its type would hang instead of failing.
    ASSERT_EQ(::mkfifo((dir + "/pipe.dxf").c_str(), 0600), 0);
    fs::create_directories(dir + "/folder.dxf");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* words;
    } cases[] = {
        {"an empty save name", {"--no-module", "-c", kLine, "--save", ""}, "--save needs a file name"},
        {"an empty plot name", {"--no-module", "-c", kLine, "--svg", ""}, "--svg needs a file name"},
        {"a FIFO", {"--no-module", "-c", kLine, "--save", dir + "/pipe.dxf"}, "not a regular file"},
        {"a device", {"--no-module", "-c", kLine, "--svg", "/dev/null"}, "not a regular file"},
        {"a folder", {"--no-module", "-c", kLine, "--save", dir + "/folder.dxf"}, "it is a folder"},
        {"SAVE to a FIFO", {"--no-module", "-c", kLine + "SAVE\n" + dir + "/pipe.dxf\n"}, "not a regular file"},
    };
    for (const Case& c : cases) {
        HostRun r = runCadhost(c.args);
        EXPECT_NE(r.status, 0) << c.what;
        // Both streams are searched, so a case passes wherever the host printed its reason.
        EXPECT_NE((r.err + r.out).find(c.words), std::string::npos) << c.what << ": " << r.err << r.out;
    }
    // lstat looks at the name itself. A save that renamed a finished temporary over the pipe would
    // leave a regular file here.
    struct stat st;
    ASSERT_EQ(::lstat((dir + "/pipe.dxf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"folder.dxf", "pipe.dxf"}));
}

TEST(CadhostSave, SavesGoThroughLinksKeepTheModeAndClearKilledSavesTemporaries)
{
    std::string dir = freshDir("links");
    fs::create_directories(dir + "/real");
    writeFile(dir + "/real/casa.dxf", "old");
    ::chmod((dir + "/real/casa.dxf").c_str(), 0600);
    // The link's target is relative to the folder of the link, not to the working directory: it
    // means real/casa.dxf under dir.
    fs::create_symlink("real/casa.dxf", dir + "/casa.dxf");
    // What a save killed halfway left beside the file.
    writeFile(dir + "/real/.casa.dxf.tmp-k1ll3d", "half");
    HostRun r = runCadhost({"--no-module", "-c", kLine, "--save", dir + "/casa.dxf"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Renaming a temporary onto the link's own name would turn the link into a regular file and
    // leave the real one with "old".
    EXPECT_TRUE(fs::is_symlink(dir + "/casa.dxf"));
    EXPECT_EQ(readFile(dir + "/real/casa.dxf").rfind("  0\nSECTION\n", 0), 0u);
    EXPECT_EQ(modeOf(dir + "/real/casa.dxf"), 0600u);
    // One name left means that both the planted temporary and the one of this save are gone.
    EXPECT_EQ(namesIn(dir + "/real"), (std::vector<std::string>{"casa.dxf"}));
    // The same through SAVE of the open drawing and through the plot.
    writeFile(dir + "/plan.svg", "old");
    ::chmod((dir + "/plan.svg").c_str(), 0640);
    // SAVE gets no name here, so it writes back to the path the drawing was opened by, which is
    // again the link.
    HostRun s = runCadhost({"--no-module", dir + "/casa.dxf", "-c", kLine + "SAVE\n", "--svg", dir + "/plan.svg"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(fs::is_symlink(dir + "/casa.dxf"));
    EXPECT_EQ(modeOf(dir + "/real/casa.dxf"), 0600u);
    EXPECT_EQ(modeOf(dir + "/plan.svg"), 0640u);
    EXPECT_NE(readFile(dir + "/plan.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"casa.dxf", "plan.svg", "real"}));
}

TEST(CadhostSave, AScriptThatCannotBeReadIsNoEmptyScript)
{
    // Standard input that is a folder: the read fails, it does not end.
    std::string dir = freshDir("script");
    std::string out = dir + "/never.dxf";
    // Forked by hand because the host needs a folder as its standard input. With no -c among the
    // arguments, the script is read from there.
    pid_t pid = fork();
    if (pid == 0) {
        // A folder can be opened for reading, but read() on it fails with an error instead of
        // returning 0 as at the end of a file.
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        dup2(fd, 0);
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string exe = EDFX_CADHOST;
        execl(exe.c_str(), exe.c_str(), "--no-module", "--save", out.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and the buffered output
        // that the child copied from the test process.
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // The exit code has a meaning only after a normal exit, so a host killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_NE(WEXITSTATUS(st), 0);
    EXPECT_FALSE(fs::exists(out));
}

// Under a file-size limit (ulimit -f) the save and the plot fail as on a full disk: status 4, the
// reason said, the old file as it was and no temporary beside it.
TEST(CadhostSave, AFileSizeLimitFailsTheSaveAndThePlotAsAFullDiskDoes)
{
    std::string dir = freshDir("fsize");
    writeFile(dir + "/casa.dxf", "old");
    writeFile(dir + "/plan.svg", "old");
    // Enough circles for a plot past the limit.
    std::string circles;
    for (int i = 0; i < 400; ++i) circles += "CIRCLE\n" + std::to_string(i) + ",0\n0.5\n";
    const auto limit = [] {
        rlimit r{};
        // In bytes. Even the drawing of a single line has to be larger than this for the save case
        // to fail as expected.
        r.rlim_cur = r.rlim_max = 2048;
        ::setrlimit(RLIMIT_FSIZE, &r);
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {"save", {"--no-module", "-c", kLine, "--save", dir + "/casa.dxf"}, "/casa.dxf"},
        {"plot", {"--no-module", "--quiet", "-c", circles, "--svg", dir + "/plan.svg"}, "/plan.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostRun r = runCadhost(c.args, "", {}, limit);
        // Writing past the limit raises SIGXFSZ, which kills a process by default. Status 4
        // therefore also shows that the host survived it and saw the write fail with EFBIG, whose
        // text is "File too large".
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("cannot "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(dir + c.file + ": File too large"), std::string::npos) << r.err;
        // The old content survives only if the target is not truncated before the new file is
        // complete.
        EXPECT_EQ(readFile(dir + c.file), "old");
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"casa.dxf", "plan.svg"}));
    }
}

} // namespace

// A saved file says where its drawing lies: $EXTMIN and $EXTMAX of what model space holds at the
// save, in every format the host writes (an empty drawing keeps the "nothing" values), as ezdxf
// reads them.
TEST(CadhostSave, SavedFilesCarryTheTrueExtentsOfModelSpace)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    const std::string dir = freshDir("estensioni");
    // The line spans x from -20 to 100 at y 0 and the circle reaches y 50 + 10 = 60, hence (-20,
    // 0) to (100, 60).
    const std::string drawn = "LINE\n-20,0\n100,0\n\nCIRCLE\n50,50\n10\n";
    struct Case {
        const char* name;
        std::string script; // after the drawing's lines
        const char* extents;
    };
    // In "erased" only the second circle counts, 0 plus or minus 5; extents that merely grew would
    // still reach -20 and 100. In "empty" the minimum lies above the maximum, which marks a box
    // that holds nothing.
    const std::vector<Case> cases = {
        {"2013", drawn, "(-20, 0, 0) (100, 60, 0)"},
        {"R12", drawn + "SAVEAS\nDXF\nVersion\nR12\n16\n" + dir + "/R12.dxf\n", "(-20, 0, 0) (100, 60, 0)"},
        {"2000", drawn + "SAVEAS\n2000\n" + dir + "/2000.dxf\n", "(-20, 0, 0) (100, 60, 0)"},
        {"erased", drawn + "ERASE\nALL\n\nCIRCLE\n0,0\n5\n", "(-5, -5, 0) (5, 5, 0)"},
        {"empty", "", "(1e+20, 1e+20, 1e+20) (-1e+20, -1e+20, -1e+20)"},
    };
    // %g prints whole coordinates without decimals, -20 and not -20.0, so the output can be
    // compared as text.
    const std::string reader = "import sys, ezdxf\n"
                               "d = ezdxf.readfile(sys.argv[1])\n"
                               "f = lambda p: '(' + ', '.join('%g' % c for c in p) + ')'\n"
                               "print(f(d.header['$EXTMIN']), f(d.header['$EXTMAX']))\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = dir + "/" + c.name + ".dxf";
        std::vector<std::string> args = {"--no-module", "--quiet", "-c", c.script};
        // Scripts with SAVEAS write the file themselves, and the path inside them must be the one
        // in saved: the folder, the case's name and .dxf.
        if (c.script.find("SAVEAS") == std::string::npos) args.insert(args.end(), {"--save", saved});
        const HostRun r = runCadhost(args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const dxfcheck::Run read = dxfcheck::python({"-c", reader, saved});
        ASSERT_TRUE(read.ok()) << read.err;
        EXPECT_EQ(read.out, std::string(c.extents) + "\n");
    }
}
