// A mapped file that another program shortens: the pages past its new end read as zeros and
// the mapping reports it, instead of SIGBUS killing the process; other faults stay fatal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dxf/OdDxf.h"
#include "win/mappedfile.h"

namespace fs = std::filesystem;

namespace {

// Files filled with one known byte are written to a scratch folder and mapped, and some are cut
// short while mapped. Sums and single bytes then show which pages still hold file content and
// which read as zeros. The flag for a cut file must be set on its own mapping and not on a
// neighbour. The death test checks that the handler leaves other mappings alone, and the last test
// reads a small drawing through the DXF reader.
std::string scratchFile(const std::string& name, size_t bytes, char fill)
{
    fs::path d = fs::path(EDFX_TEST_SCRATCH) / "mapped";
    fs::create_directories(d);
    std::string path = (d / name).string();
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
    return path;
}

size_t pageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

// The mapping outlives the descriptor, which is closed at once. A failure is recorded but still
// returns null, as ASSERT cannot be used in a function returning a value; callers check the
// pointer.
std::unique_ptr<MappedFile> mapPath(const std::string& path, size_t size)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    std::string why;
    auto m = MappedFile::map(fd, size, why);
    ::close(fd);
    EXPECT_TRUE(m) << why;
    return m;
}

long sumOf(std::string_view v)
{
    long s = 0;
    for (char c : v) s += static_cast<unsigned char>(c);
    return s;
}

} // namespace

TEST(MappedFileTest, ReadsTheWholeFileWhenNothingChanges)
{
    const size_t n = 3 * pageSize() + 17;
    std::string path = scratchFile("whole.bin", n, 'x');
    auto m = mapPath(path, n);
    ASSERT_TRUE(m);
    EXPECT_EQ(sumOf(m->text()), static_cast<long>(n) * 'x');
    EXPECT_FALSE(m->truncated());
}

TEST(MappedFileTest, AFileShortenedUnderTheMappingReadsAsZerosAndSaysSo)
{
    const size_t n = 8 * pageSize();
    std::string path = scratchFile("short.bin", n, 'y');
    std::string other = scratchFile("other.bin", n, 'z');
    auto m = mapPath(path, n);
    auto untouched = mapPath(other, n);
    ASSERT_TRUE(m && untouched);
    // Page 0 still has file content behind it and the rest of that page reads as zeros. Pages 1 to
    // 7 have nothing behind them, and touching those raises SIGBUS.
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);

    std::string_view v = m->text();
    EXPECT_EQ(v[0], 'y');
    EXPECT_EQ(v[99], 'y');
    EXPECT_EQ(v[3 * pageSize()], '\0'); // past the new end: would have been SIGBUS
    EXPECT_EQ(v[n - 1], '\0');
    EXPECT_TRUE(m->truncated());
    EXPECT_EQ(sumOf(untouched->text()), static_cast<long>(n) * 'z');
    EXPECT_FALSE(untouched->truncated());
}

TEST(MappedFileTest, ASlotIsReusedOnceItsMappingIsGone)
{
    std::string path = scratchFile("reuse.bin", pageSize(), 'r');
    for (int i = 0; i < 200; ++i) {
        auto m = mapPath(path, pageSize());
        ASSERT_TRUE(m) << i;
        EXPECT_FALSE(m->truncated());
    }
}

TEST(MappedFileDeathTest, AFaultOutsideAGuardedMappingStaysFatal)
{
    // In this style the child runs the test again from its start, so it makes its own guarded
    // mapping before the fault. If the read does not kill it, _exit(0) ends it normally and
    // EXPECT_DEATH fails.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const size_t n = 4 * pageSize();
    std::string path = scratchFile("unguarded.bin", n, 'u');
    std::string guarded = scratchFile("guarded.bin", n, 'g');
    auto keep = mapPath(guarded, n); // the handler is installed
    ASSERT_TRUE(keep);
    EXPECT_DEATH(
        {
            int fd = ::open(path.c_str(), O_RDONLY);
            auto* p = static_cast<volatile const char*>(::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0));
            if (::truncate(path.c_str(), 10) != 0) _exit(0);
            (void)p[3 * pageSize()];
            _exit(0);
        },
        "");
}

TEST(MappedFileTest, TheDxfReaderStillReadsAMappedDrawing)
{
    std::string path = scratchFile("empty.dxf", 0, ' ');
    std::ofstream(path) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n"
                           "  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr db;
    OdDxfError err;
    EXPECT_EQ(odDxfReadFile(path, db, &err), eOk) << err.message;
    EXPECT_TRUE(db.get());
}
