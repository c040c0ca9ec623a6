// Whole-or-nothing writes in a folder that others share: links followed to their file, modes
// kept, odd targets refused, no temporary left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/atomicfile.h"

namespace fs = std::filesystem;

namespace {

// Each test empties a scratch folder of its own, saves into it through writeFileAtomically or an
// AtomicFileSet, and then checks the contents, the permission bits and the names found in the
// folder. The single-file tests cover modes, links, refused targets, failing writers and leftover
// temporaries. The set tests prepare several changes and look at the folder around commit. The
// folder is deleted before it is made again, so two tests must not use the same name.
std::string freshDir(const std::string& name)
{
    fs::path d = fs::path(EDFX_TEST_SCRATCH) / "atomic" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// stat follows links, so this is the mode of the file at the end of them. The mask drops the file
// type bits: 0100644 becomes 0644. A path that cannot be read gives 0.
unsigned modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Names in the folder other than the ones expected.
std::vector<std::string> othersIn(const std::string& dir, std::initializer_list<std::string> expected)
{
    std::vector<std::string> r;
    // The iterator skips "." and ".." but does list other dot names, so a forgotten
    // ".a.dxf.tmp-..." is reported. Its order is unspecified, and an expected name that is absent
    // is not reported.
    for (auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), n) == expected.end()) r.push_back(n);
    }
    return r;
}

TEST(AtomicFile, NewAndExistingFilesKeepTheirModeAndNothingIsLeftBeside)
{
    std::string dir = freshDir("modes"), error;
    std::string p = dir + "/a.dxf";
    // A fixed umask makes the 0644 expected of a new file (0666 without 022) independent of the
    // environment. It belongs to the whole process, hence the restore at the end.
    mode_t mask = ::umask(022);
    ASSERT_TRUE(writeFileAtomically(p, "uno", error)) << error;
    EXPECT_EQ(slurp(p), "uno");
    EXPECT_EQ(modeOf(p), 0644u);
    ::chmod(p.c_str(), 0600);
    // No mode is passed, so 0600 has to come from the file being replaced; a file made afresh
    // under this umask would show 0644.
    ASSERT_TRUE(writeFileAtomically(p, "due", error)) << error;
    EXPECT_EQ(slurp(p), "due");
    EXPECT_EQ(modeOf(p), 0600u);
    // A private file is born private.
    ASSERT_TRUE(writeFileAtomically(dir + "/reg", "x", error, 0600)) << error;
    EXPECT_EQ(modeOf(dir + "/reg"), 0600u);
    ::umask(mask);
    EXPECT_TRUE(othersIn(dir, {"a.dxf", "reg"}).empty());
}

TEST(AtomicFile, ALinkIsWrittenThroughToItsFile)
{
    std::string dir = freshDir("links"), error;
    fs::create_directories(dir + "/real");
    std::ofstream(dir + "/real/target.dxf") << "vecchio";
    ::chmod((dir + "/real/target.dxf").c_str(), 0640);
    fs::create_symlink("real/target.dxf", dir + "/link.dxf");
    fs::create_symlink("link.dxf", dir + "/link2.dxf"); // a chain of links
    // The path runs from link2.dxf over link.dxf to real/target.dxf. A rename onto either link
    // would turn it into a plain file, which the two is_symlink checks rule out.
    ASSERT_TRUE(writeFileAtomically(dir + "/link2.dxf", "nuovo", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir + "/link.dxf"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link2.dxf"));
    EXPECT_EQ(slurp(dir + "/real/target.dxf"), "nuovo");
    EXPECT_EQ(modeOf(dir + "/real/target.dxf"), 0640u);
    EXPECT_TRUE(othersIn(dir + "/real", {"target.dxf"}).empty());
    // A dangling link makes its file.
    fs::create_symlink("real/new.dxf", dir + "/dangling.dxf");
    ASSERT_TRUE(writeFileAtomically(dir + "/dangling.dxf", "x", error)) << error;
    EXPECT_EQ(slurp(dir + "/real/new.dxf"), "x");
    // A loop of links is refused.
    fs::create_symlink("loop2", dir + "/loop1");
    // Each link names the other, so following them never reaches a file.
    fs::create_symlink("loop1", dir + "/loop2");
    EXPECT_FALSE(writeFileAtomically(dir + "/loop1", "x", error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, TargetsThatAreNoRegularFileAreRefused)
{
    std::string dir = freshDir("odd"), error;
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    fs::create_directories(dir + "/folder");
    // Only a fragment of each message is compared, so the words around it may change without
    // breaking the test.
    struct Case {
        std::string path;
        const char* words;
    } cases[] = {
        {dir + "/pipe", "not a regular file"},     {"/dev/null", "not a regular file"},
        {dir + "/folder", "it is a folder"},       {dir + "/folder/", "it is a folder"},
        {dir + "/no/such/x.dxf", "the folder does not exist"}, {"", "no file name given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        error.clear();
        EXPECT_FALSE(writeFileAtomically(c.path, "x", error));
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
    struct stat st;
    ASSERT_EQ(::lstat((dir + "/pipe").c_str(), &st), 0);
    // Replacing the pipe by a rename would have left an ordinary file under its name.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(othersIn(dir, {"pipe", "folder"}).empty());
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    std::string dir = freshDir("failed"), error;
    std::string p = dir + "/a.svg";
    std::ofstream(p) << "vecchio";
    // The writer puts "mezzo" into the descriptor and only then fails, so a half-written temporary
    // exists when the save is given up. Its reason must come back behind "cannot write", the path
    // and a colon.
    EXPECT_FALSE(writeFileAtomically(
        p,
        FdWriter([](int fd, std::string& why) {
            writeAllToFd(fd, "mezzo");
            why = "the plot could not be written";
            return false;
        }),
        error));
    EXPECT_EQ(error, "cannot write " + p + ": the plot could not be written");
    EXPECT_EQ(slurp(p), "vecchio");
    EXPECT_TRUE(othersIn(dir, {"a.svg"}).empty());
    // A stream writer gets the same.
    ASSERT_TRUE(writeFileAtomically(p, StreamWriter([](std::ostream& out, std::string&) {
                                        out << std::string(200000, 'z');
                                        return true;
                                    }),
                                    error))
        << error;
    EXPECT_EQ(slurp(p), std::string(200000, 'z'));
}

TEST(AtomicFile, TemporariesOfAKilledSaveGoWithTheNextSaveButALiveOneStays)
{
    std::string dir = freshDir("leftovers"), error;
    const std::string prefix = dir + "/" + atomicTempPrefix("a.dxf");
    EXPECT_EQ(atomicTempPrefix("a.dxf"), ".a.dxf.tmp-");
    // Of these four only the first may go. The second has the right form but will be locked, the
    // third belongs to another target, and "short" has five characters after the prefix where the
    // first two have six.
    std::ofstream(prefix + "Ab12Cd") << "left by a killed save";
    std::ofstream(prefix + "Zz99Yy") << "being written";
    std::ofstream(dir + "/.b.dxf.tmp-Ab12Cd") << "another file's";
    std::ofstream(prefix + "short") << "not the pattern";
    // A save still running holds a lock on its temporary.
    int live = ::open((prefix + "Zz99Yy").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    // flock locks belong to the open file description, so this one also holds against another open
    // of the same file within this process. It ends with the close, which therefore comes after
    // the save.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    ASSERT_TRUE(writeFileAtomically(dir + "/a.dxf", "x", error)) << error;
    ::close(live);
    auto left = othersIn(dir, {"a.dxf"});
    // Folder order is unspecified, so the names are sorted; in byte order 'Z' comes before 's'.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".a.dxf.tmp-Zz99Yy", ".a.dxf.tmp-short", ".b.dxf.tmp-Ab12Cd"}));
}

// A set: files replaced, one kept under a second name (an older one there replaced), one
// removed, all at commit; before commit nothing shows.
TEST(AtomicFileSet, EverythingLandsAtCommitAndNothingBefore)
{
    std::string dir = freshDir("set"), error;
    std::ofstream(dir + "/a.mxt") << "vecchio a";
    std::ofstream(dir + "/a.mxk") << "backup piu vecchio";
    std::ofstream(dir + "/b.mxt") << "vecchio b";
    {
        AtomicFileSet set;
        // b.mxt is both kept and removed, and a.mxt both kept and replaced. The old contents must
        // therefore reach the .mxk names before the removal or the new text takes effect.
        set.keepAs(dir + "/a.mxt", dir + "/a.mxk");
        set.keepAs(dir + "/b.mxt", dir + "/b.mxk");
        ASSERT_TRUE(set.replace(dir + "/a.mxt", "nuovo a", error)) << error;
        ASSERT_TRUE(set.replace(dir + "/c.mxt", "nuovo c", error)) << error;
        set.remove(dir + "/b.mxt");
        // Both replacements have already reported success here, yet the folder still shows the old
        // a.mxt and no c.mxt.
        EXPECT_EQ(slurp(dir + "/a.mxt"), "vecchio a");
        EXPECT_FALSE(fs::exists(dir + "/c.mxt"));
        ASSERT_TRUE(set.commit(error)) << error;
    }
    EXPECT_EQ(slurp(dir + "/a.mxt"), "nuovo a");
    EXPECT_EQ(slurp(dir + "/a.mxk"), "vecchio a");
    EXPECT_EQ(slurp(dir + "/b.mxk"), "vecchio b");
    EXPECT_EQ(slurp(dir + "/c.mxt"), "nuovo c");
    EXPECT_FALSE(fs::exists(dir + "/b.mxt"));
    EXPECT_TRUE(othersIn(dir, {"a.mxt", "a.mxk", "b.mxk", "c.mxt"}).empty());
}

// Writes refused past a size, as on a full disk: the set whose second file does not fit
// changes nothing, not even the first file or the names to be kept, and leaves nothing beside.
TEST(AtomicFileSet, AFileThatCannotBeWrittenLeavesEveryFileAsItWas)
{
    std::string dir = freshDir("setfull"), error;
    std::ofstream(dir + "/a.mxt") << "vecchio a";
    std::ofstream(dir + "/b.mxt") << "vecchio b";
    std::ofstream(dir + "/b.mxk") << "backup b";
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    // By default, a write past the limit kills the process with SIGXFSZ; with the signal ignored,
    // the write fails with an error instead.
    auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    // The limit is in bytes per file: "nuovo a" takes 7 and fits, the 64 bytes for b.mxt do not.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Results are stored now and checked after the limit is restored, so no check reports or
    // returns while it is in force. Each flag starts as the opposite of what is expected.
    bool replacedA = false, replacedB = true, committed = true;
    {
        AtomicFileSet set;
        set.keepAs(dir + "/a.mxt", dir + "/a.mxk");
        set.keepAs(dir + "/b.mxt", dir + "/b.mxk");
        replacedA = set.replace(dir + "/a.mxt", "nuovo a", error);
        replacedB = set.replace(dir + "/b.mxt", std::string(64, 'b'), error);
        set.remove(dir + "/b.mxt");
        std::string why;
        // commit must refuse because one replace failed, although a.mxt was prepared. It gets its
        // own string so that the message from replace stays in error for the check below.
        committed = set.commit(why);
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(replacedA);
    EXPECT_FALSE(replacedB);
    EXPECT_FALSE(committed);
    EXPECT_EQ(error.rfind("cannot write " + dir + "/b.mxt: ", 0), 0u) << error;
    EXPECT_EQ(slurp(dir + "/a.mxt"), "vecchio a");
    EXPECT_EQ(slurp(dir + "/b.mxt"), "vecchio b");
    EXPECT_EQ(slurp(dir + "/b.mxk"), "backup b");
    // a.mxk is not among the expected names, so this also proves that a.mxt was not kept under its
    // second name.
    EXPECT_TRUE(othersIn(dir, {"a.mxt", "b.mxt", "b.mxk"}).empty());
}

// A name that cannot take the kept file (a folder) stops the commit before anything changes.
TEST(AtomicFileSet, AKeptNameThatIsAFolderStopsTheCommitBeforeAnyChange)
{
    std::string dir = freshDir("setfolder"), error;
    std::ofstream(dir + "/a.mxt") << "vecchio a";
    fs::create_directory(dir + "/a.mxk");
    AtomicFileSet set;
    set.keepAs(dir + "/a.mxt", dir + "/a.mxk");
    ASSERT_TRUE(set.replace(dir + "/a.mxt", "nuovo a", error)) << error;
    // The set is still alive during the checks below, so the failed commit itself has to clear the
    // temporary away, without help from the destructor.
    EXPECT_FALSE(set.commit(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(dir + "/a.mxt"), "vecchio a");
    EXPECT_TRUE(fs::is_directory(dir + "/a.mxk"));
    EXPECT_TRUE(othersIn(dir, {"a.mxt", "a.mxk"}).empty());
}

} // namespace

// Two processes saving one file over and over: each save's temporary stays locked until it has
// its name, so neither process's clean-up can take the other's away halfway.
TEST(AtomicFile, TwoProcessesSavingOneFileBothLandEverySave)
{
    std::string dir = freshDir("two-writers-" + std::to_string(::getpid()));
    const std::string p = dir + "/a.dxf";
    auto saveMany = [&](char mark) {
        std::string error;
        // A body of one repeated letter makes a mixture of two saves visible in the final
        // comparison.
        const std::string body(4096, mark);
        for (int i = 0; i < 400; ++i)
            if (!writeFileAtomically(p, body, error)) return false;
        return true;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent, so
    // the child neither finishes the test run nor prints its output twice. Its result travels in
    // the exit status.
    if (child == 0) _exit(saveMany('b') ? 0 : 1);
    const bool parentOk = saveMany('a');
    int status = 0;
    // The child is reaped before the file and the folder are examined, so no save is running by
    // then. Either letter may have landed last.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(parentOk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string last = slurp(p);
    EXPECT_TRUE(last == std::string(4096, 'a') || last == std::string(4096, 'b'));
    EXPECT_TRUE(othersIn(dir, {"a.dxf"}).empty());
}
