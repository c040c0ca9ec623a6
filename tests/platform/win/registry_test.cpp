// The file-backed registry: open/query/create/set/close semantics, value types, atomic
// writes, and values written by one process read by another.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "win/winreg.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own registry file in a directory named after the test, so values from one test
// cannot show up in another. The directory is emptied first, but the file is not created: it
// appears with the first write.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(EDFX_TEST_SCRATCH) /
              ("reg_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "registry.reg").string();
        setRegistryFile(file);
    }
    void TearDown() override { setRegistryFile(""); }
    // Creates the key or opens it if it exists, then stores the text with its terminating NUL
    // counted in the size, as REG_SZ expects. Returns the first error met; the key is closed
    // whether or not the value could be set.
    static LONG writeText(const char* key, const char* name, const std::string& text)
    {
        HKEY k = nullptr;
        LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &k, nullptr);
        if (r != ERROR_SUCCESS) return r;
        r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
        RegCloseKey(k);
        return r;
    }
    // Reads through a buffer of the given size, 260 bytes unless the caller says otherwise. On
    // failure the error is returned and out keeps its old content, which lets a caller preset a
    // default.
    static LONG readText(const char* key, const char* name, std::string& out, DWORD size = 260)
    {
        HKEY k = nullptr;
        LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
        if (r != ERROR_SUCCESS) return r;
        std::vector<BYTE> buf(size);
        DWORD type = 0, cb = size;
        r = RegQueryValueExW(k, name, nullptr, &type, buf.data(), &cb);
        RegCloseKey(k);
        // cb now holds the stored size including the NUL, so one byte is dropped: "2" is stored as
        // 2 bytes and read back as 1 character. The test for 0 keeps the unsigned subtraction from
        // wrapping.
        if (r == ERROR_SUCCESS) out.assign(reinterpret_cast<char*>(buf.data()), cb ? cb - 1 : 0);
        return r;
    }
    fs::path dir;
    std::string file;
};

constexpr const char* kKey = "Software\\Corvatek\\Variabili";

} // namespace

TEST_F(RegistryTest, MissingKeyAndValueAreReportedNotCreated)
{
    HKEY k = nullptr;
    // Opening, unlike RegCreateKeyExW, must not bring the key into being: the handle stays null
    // and no file is written.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(writeText(kKey, "povColSfondo", "15540736"), ERROR_SUCCESS);
    std::string v;
    // The key exists by now but the value does not; the next check has the key itself missing.
    // Both give the same error code.
    EXPECT_EQ(readText(kKey, "povGrayHold", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readText("Software\\POV-Ray\\CurrentVersion\\Windows", "Home", v), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, TextDwordAndBinaryValuesRoundTrip)
{
    ASSERT_EQ(writeText(kKey, "povIntAmbiente", "1.500000"), ERROR_SUCCESS);
    ASSERT_EQ(writeText(kKey, "povDirSupporto", "C:\\Dati \"POV\"\nriga è"), ERROR_SUCCESS);
    HKEY k = nullptr;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
              ERROR_SUCCESS);
    // The key was made by the writeText calls above, so creating it again has to report an
    // existing key and keep its values.
    EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    DWORD dw = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExW(k, "numero", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dw), 4), ERROR_SUCCESS);
    // Zero, 255, a quote and a newline are bytes that a line-based text file with quoted strings
    // must encode to get back unchanged.
    const BYTE bin[] = {0, 1, 2, 255, '"', '\n'};
    ASSERT_EQ(RegSetValueExW(k, "dati", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
    RegCloseKey(k);

    std::string v;
    ASSERT_EQ(readText(kKey, "POVINTAMBIENTE", v), ERROR_SUCCESS); // names without regard to case
    EXPECT_EQ(v, "1.500000");
    ASSERT_EQ(readText("software\\corvatek\\variabili", "povDirSupporto", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "C:\\Dati \"POV\"\nriga è");

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    // cb is the buffer's capacity on entry and the value's size on return.
    DWORD type = 0, out = 0, cb = 4;
    ASSERT_EQ(RegQueryValueExW(k, "numero", nullptr, &type, reinterpret_cast<BYTE*>(&out), &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(out, 0xDEADBEEFu);
    BYTE got[16];
    // Must be set again: the DWORD query left 4 in it, too little for the 6 bytes of "dati".
    cb = sizeof got;
    ASSERT_EQ(RegQueryValueExW(k, "dati", nullptr, &type, got, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(cb, sizeof bin);
    EXPECT_EQ(std::memcmp(got, bin, sizeof bin), 0);
    RegCloseKey(k);
}

TEST_F(RegistryTest, TooSmallBufferGivesMoreDataAndTheSizeNeeded)
{
    // 300 characters and the NUL make 301 bytes, more than the 260 that readText offers below.
    std::string longText(300, 'x');
    ASSERT_EQ(writeText(kKey, "povDirSupporto", longText), ERROR_SUCCESS);
    std::string v = "default";
    EXPECT_EQ(readText(kKey, "povDirSupporto", v, 260), ERROR_MORE_DATA);
    EXPECT_EQ(v, "default");
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD cb = 0, type = 0;
    // A null buffer asks for the size alone, so the call succeeds where a short buffer gives
    // ERROR_MORE_DATA.
    EXPECT_EQ(RegQueryValueExW(k, "povDirSupporto", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 301u);
    RegCloseKey(k);
}

TEST_F(RegistryTest, WritesReplaceTheFileWhole)
{
    ASSERT_EQ(writeText(kKey, "a", "1"), ERROR_SUCCESS);
    ASSERT_EQ(writeText(kKey, "a", "2"), ERROR_SUCCESS);
    // A temporary file still lying beside the registry after two writes would mean that a
    // replacement was not completed.
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    // A damaged line is skipped; the rest of the file still reads.
    {
        // Appends a value with unbalanced quotes and a key header without its closing bracket. The
        // inner scope closes the stream, so the text is on disk before the next read.
        std::ofstream f(file, std::ios::app);
        f << "\"rotto=sz:\"senza fine\n[HKEY_CURRENT_USER\\Altro\n";
    }
    std::string v;
    ASSERT_EQ(readText(kKey, "a", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "2");
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ValuesWrittenInOneProcessAreReadInAnother)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int rc = writeText(kKey, "qualitaRadiosity", "3") == ERROR_SUCCESS ? 0 : 1;
        // _exit ends the child without running exit handlers or the rest of the test, which belong
        // to the parent. The exit status carries the outcome, since a failed expectation in the
        // child would not reach the parent's results.
        _exit(rc);
    }
    int st = 0;
    ASSERT_EQ(waitpid(child, &st, 0), child);
    // The exit status has a meaning only if the child ended normally, so this is checked first.
    ASSERT_TRUE(WIFEXITED(st));
    ASSERT_EQ(WEXITSTATUS(st), 0);
    std::string v;
    ASSERT_EQ(readText(kKey, "qualitaRadiosity", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "3");

    // The other direction: the parent writes, and a child forked afterwards reads.
    ASSERT_EQ(writeText(kKey, "povSenzaLuci", "1"), ERROR_SUCCESS);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string got;
        _exit(readText(kKey, "povSenzaLuci", got) == ERROR_SUCCESS && got == "1" ? 0 : 1);
    }
    ASSERT_EQ(waitpid(child, &st, 0), child);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

TEST_F(RegistryTest, KeyNamesThatWouldBreakTheFileAreRefused)
{
    HKEY k = nullptr;
    // Key names stand in bracketed header lines of the file, so a newline or a bracket in one
    // would change how the file is read. Both are refused with an error and leave the handle null.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\a\nb", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, "Software\\[x]", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(k, nullptr);
    // Value names and texts may hold anything.
    ASSERT_EQ(writeText(kKey, "nome\n\"strano\"]", "x"), ERROR_SUCCESS);
    std::string v;
    EXPECT_EQ(readText(kKey, "nome\n\"strano\"]", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "x");
}
