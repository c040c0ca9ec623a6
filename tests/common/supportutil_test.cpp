// Support files found through the host's search path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/supportutil.h"
#include "common_host_fixture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder with two search folders in it, supporto ahead of config.
// The tree is wiped on the way in and not on the way out, so a test's files stay on disk until it
// runs again.
class SupportUtil : public CommonHostTest {
protected:
    void SetUp() override
    {
        CommonHostTest::SetUp();
        // The running test's name is part of the path, so tests cannot find each other's files.
        root_ = fs::path(EDFX_TEST_SCRATCH) / "supportutil" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "supporto");
        fs::create_directories(root_ / "config");
        gchSetSupportPath((root_ / "supporto").string() + ";" + (root_ / "config").string());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the search path goes before the base fixture is torn
        // down.
        gchSetSupportPath("");
        CommonHostTest::TearDown();
    }
    void write(const std::string& rel, const std::string& bytes)
    {
        fs::create_directories((root_ / rel).parent_path());
        // Binary mode keeps "\r\n" as given; text mode on Windows would add another CR. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(root_ / rel, std::ios::binary) << bytes;
    }
    // The width serves as a label: each picture in a test gets a different one, which shows later
    // which file was loaded.
    void picture(const std::string& rel, int w)
    {
        fs::create_directories((root_ / rel).parent_path());
        Bitmap b;
        b.width = w;
        b.height = 2;
        b.pixels.assign(static_cast<size_t>(w) * 2, 0xFF00FF00u);
        ASSERT_TRUE(writeBmp24((root_ / rel).string(), b));
    }
    std::string folder(const std::string& name) const { return (root_ / name).string() + "/"; }
    fs::path root_;
};

TEST_F(SupportUtil, FoldersAndConfiguration)
{
    // Marker text that shows a failed lookup leaves the output alone.
    std::string f = "invariato";
    EXPECT_EQ(getVxdLstFolder(f), 0);
    EXPECT_EQ(getDconfigFolder(f), 0);
    EXPECT_EQ(f, "invariato");
    EXPECT_EQ(getDconfigInt("NUM_INF_VANI"), -1);
    EXPECT_EQ(getDconfigString("PATHCATALOG", f), 0);
    EXPECT_EQ(f, "invariato");

    write("supporto/VXD.LST", "x\r\n");
    write("config/EDFXDCONFIG.CFG",
          "NUM_INF_VANI=3\r\nNUM_INF_VANI=5\r\nSTR_INF_VANI = 4\r\nPATHCATALOG=C:\\Edifex 20\\Cat\r\n");
    EXPECT_EQ(getVxdLstFolder(f), 1);
    EXPECT_EQ(f, folder("supporto"));
    EXPECT_EQ(getDconfigFolder(f), 1); // the name's case does not matter
    EXPECT_EQ(f, folder("config"));
    // The first of two equal keys wins, 3 and not 5. The key below has a blank before its '=' and
    // is therefore not found.
    EXPECT_EQ(getDconfigInt("NUM_INF_VANI"), 3);
    EXPECT_EQ(getDconfigInt("STR_INF_VANI"), -1);
    EXPECT_EQ(getDconfigInt("MANCA"), -1);
    EXPECT_EQ(getDconfigString("PATHCATALOG", f), 1);
    EXPECT_EQ(f, "C:\\Edifex 20\\Cat");
}

TEST_F(SupportUtil, HatchPatternFileMatchesWholeNames)
{
    std::string path;
    EXPECT_EQ(findHatchPatternFile("ANSI31", path, false), 0);
    write("supporto/gcadiso.pat", "*ANSI31, ANSI Iron\r\n45, 0,0, 0,3.175\r\n*MATTONI\r\n0,0,0,0,1\r\n");
    EXPECT_EQ(findHatchPatternFile("ANSI31", path, true), 1);
    EXPECT_EQ(path, (root_ / "supporto/gcadiso.pat").string());
    EXPECT_EQ(findHatchPatternFile("ansi31", path, true), 1);
    EXPECT_EQ(findHatchPatternFile("ANSI3", path, true), 0); // a prefix is another pattern
    // Without the whole-name flag a prefix is enough, so ANSI3 finds ANSI31.
    EXPECT_EQ(findHatchPatternFile("ANSI3", path, false), 1);
    write("config/LEGNO.pat", "*LEGNO\r\n0,0,0,0,1\r\n");
    // LEGNO is not in gcadiso.pat; it is found in a file of its own name in the second search
    // folder.
    EXPECT_EQ(findHatchPatternFile("LEGNO", path, true), 1);
    EXPECT_EQ(path, (root_ / "config/LEGNO.pat").string());
    // A name with a path in it is refused although that file exists.
    EXPECT_EQ(findHatchPatternFile("../config/LEGNO", path, true), 0);
}

TEST_F(SupportUtil, ObjectBitmapFromLibraryThenFile)
{
    EXPECT_EQ(loadObjectBitmap("", "IDB_", "FINESTRA"), nullptr);
    EXPECT_EQ(loadedPictureLibraryCount(), 0);

    picture("supporto/edfxObjBmp.dll/IDB_FINESTRA.bmp", 3);
    picture("config/OBJ_PORTA.BMP", 5);
    picture("supporto/mialib.dll/IDB___PORTA.bmp", 7);
    // The first prefix belongs to loose files, the second to library pictures: IDB_FINESTRA is
    // sought in the library, OBJ_PORTA among the files.
    HBITMAP b = loadObjectBitmap("OBJ_", "IDB_", "FINESTRA");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 3);
    b = loadObjectBitmap("OBJ_", "IDB_", "PORTA"); // not in the library: the file
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 5);
    b = loadObjectBitmap("", "IDB___", "PORTA", "mialib.dll");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 7);
    EXPECT_EQ(loadObjectBitmap("", "IDB_", "NIENTE"), nullptr);
    // The picture exists at that relative place, yet a name that contains a path yields null.
    EXPECT_EQ(loadObjectBitmap("", "IDB_", "../config/OBJ_PORTA"), nullptr);
    EXPECT_EQ(loadedPictureLibraryCount(), 0); // never kept loaded
}

TEST_F(SupportUtil, PovMaterialPreview)
{
    EXPECT_EQ(loadPovMaterialPreview(folder("supporto"), "MARMO"), nullptr);
    picture("supporto/edfxPovTexture.dll/IDB_MARMO.bmp", 4);
    HBITMAP b = loadPovMaterialPreview(folder("supporto"), "MARMO");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 4);
    picture("supporto/edfxAnteprime/_MARMO.BMP", 6);
    // Both pictures exist now, and width 6 shows that the one in edfxAnteprime goes before the
    // library's.
    b = loadPovMaterialPreview(folder("supporto"), "MARMO");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 6);
    EXPECT_EQ(loadedPictureLibraryCount(), 0);
}

} // namespace
