/*
 * Checks the lookup of support files along a path of folders, the reading of KEY=value settings
 * and the parsing of hatch pattern files. The plain tests hand text straight to the parsers, while
 * the SupportPath tests write real files into two scratch folders and pass the fixture's search
 * function to the code under test. Several of those first ask with the folders empty and then
 * write the file, so the order of their steps matters and a search must look at the disk at each
 * call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/dconfig.h"
#include "common/pattern_file.h"
#include "common/support_files.h"

namespace {

namespace fs = std::filesystem;

// A support path of two folders; the files are made per test.
class SupportPath : public ::testing::Test {
protected:
    // Each test has a folder named after itself, wiped first: files left by an earlier run would
    // break the checks that expect nothing to be found.
    void SetUp() override
    {
        root_ = fs::path(EDFX_TEST_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "primo");
        fs::create_directories(root_ / "secondo");
        find_ = makeFolderSearch({(root_ / "primo").string(), (root_ / "secondo").string()});
    }
    void write(const std::string& folder, const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the \r\n of the test data as written. The temporary stream closes at
        // the end of the statement, so the file is complete before the next lookup.
        std::ofstream(root_ / folder / name, std::ios::binary) << bytes;
    }
    // Ends with a slash because the folder functions return the separator too.
    std::string folder(const std::string& name) const { return (root_ / name).string() + "/"; }

    fs::path root_;
    FindFileFn find_;
};

} // namespace

TEST(Dconfig, KeysAndValuesAsTheScanFormatsReadThem)
{
    const std::string cfg = "; commento\r\n"
                            "NUM_INF_VANI=3\r\n"
                            "NUM_INF_VANI=5\r\n"
                            "STR_INF_VANI = 4\r\n"
                            "num_altro=7\r\n"
                            "LUNGO=12abc\r\n"
                            "VUOTO=\r\n"
                            "VUOTO=pieno\r\n"
                            "PATHCATALOG=C:\\Programmi\\Edifex 20\\CAT\r\n"
                            "PER%d=9\r\n";
    EXPECT_EQ(getDconfigIntFromText(cfg, "NUM_INF_VANI"), 3);  // the first line wins
    EXPECT_EQ(getDconfigIntFromText(cfg, "STR_INF_VANI"), -1); // spaces round "="
    EXPECT_EQ(getDconfigIntFromText(cfg, "NUM_ALTRO"), -1);    // case is part of the key
    EXPECT_EQ(getDconfigIntFromText(cfg, "MANCA"), -1);
    EXPECT_EQ(getDconfigIntFromText(cfg, "LUNGO"), 12);
    EXPECT_EQ(getDconfigIntFromText(cfg, "NUM_INF"), -1); // a key is followed by "="
    EXPECT_EQ(getDconfigIntFromText(cfg, "PER%d"), 9);    // a key is never a format
    // An empty key matches no line, not even one with an empty value.
    EXPECT_EQ(getDconfigIntFromText(cfg, ""), -1);

    std::string value = "prima";
    EXPECT_TRUE(getDconfigStringFromText(cfg, "PATHCATALOG", value));
    // Backslashes and the inner space stay in the value; the \r\n that ends the line does not.
    EXPECT_EQ(value, "C:\\Programmi\\Edifex 20\\CAT");
    // The first VUOTO line has nothing after "=", so the search goes on to the second one.
    EXPECT_TRUE(getDconfigStringFromText(cfg, "VUOTO", value)); // an empty value reads nothing
    EXPECT_EQ(value, "pieno");
    // A missing key must leave the caller's variable as it was, which lets callers preset a
    // default.
    value = "prima";
    EXPECT_FALSE(getDconfigStringFromText(cfg, "MANCA", value));
    EXPECT_EQ(value, "prima");
}

TEST_F(SupportPath, ConfigurationFoundWithoutRegardToCase)
{
    // With no file at all the integer is -1, the string call returns false and the folder call
    // returns 0.
    EXPECT_EQ(getDconfigInt(find_, "NUM_INF_VANI"), -1);
    std::string out = "x";
    EXPECT_FALSE(getDconfigString(find_, "PATHCATALOG", out));
    EXPECT_EQ(getDconfigFolder(find_, out), 0);

    // Placed in the second folder only, so the search has to go past the empty first one.
    write("secondo", "EDFXDCONFIG.CFG", "NUM_INF_VANI=62\nPATHCATALOG=/tmp/cat alogo\n");
    EXPECT_EQ(getDconfigInt(find_, "NUM_INF_VANI"), 62);
    ASSERT_TRUE(getDconfigString(find_, "PATHCATALOG", out));
    EXPECT_EQ(out, "/tmp/cat alogo");
    ASSERT_EQ(getDconfigFolder(find_, out), 1);
    EXPECT_EQ(out, folder("secondo"));

    // The list file has a lookup of its own: having found the configuration in `secondo` does not
    // help, and it counts as missing until it is written to `primo`.
    EXPECT_EQ(getVxdLstFolder(find_, out), 0);
    write("primo", "VXD.LST", "V2D\n");
    ASSERT_EQ(getVxdLstFolder(find_, out), 1);
    EXPECT_EQ(out, folder("primo"));
}

TEST(SupportFiles, FolderOfPath)
{
    // The cut comes after the last separator, which is kept. Backslash, slash and the drive colon
    // all count; a bare file name gives an empty folder.
    EXPECT_EQ(folderOfPath("C:\\Edifex\\Supporto\\VXD.LST"), "C:\\Edifex\\Supporto\\");
    EXPECT_EQ(folderOfPath("/opt/edfx/VXD.LST"), "/opt/edfx/");
    EXPECT_EQ(folderOfPath("C:VXD.LST"), "C:");
    EXPECT_EQ(folderOfPath("VXD.LST"), "");
}

TEST_F(SupportPath, HatchPatternFileByExactName)
{
    std::string path = "x";
    EXPECT_EQ(findHatchPatternFile(find_, "ANSI31", path, true), 0); // nothing at all

    write("secondo", "gcadiso.pat",
          "; motivi\r\n*ANSI31, ANSI Iron\r\n45, 0,0, 0,3.175\r\n*MATTONI,Mattoni\r\n"
          "0, 0,0, 0,10\r\n");
    // With `check` false, finding the file is enough, so "ANSI3" gives 1 though no such pattern is
    // in it. With `check` true the name must equal a header's, ignoring case.
    struct Case {
        const char* name;
        bool check;
        int result;
    } cases[] = {
        {"ANSI31", true, 1},  {"ansi31", true, 1}, {"ANSI3", true, 0}, // no prefix match
        {"ANSI311", true, 0}, {"ANSI3", false, 1}, {"MATTONI", true, 1}, {"", true, 0}, {"../ANSI31", true, 0},
    };
    for (const Case& c : cases) {
        path.clear();
        EXPECT_EQ(findHatchPatternFile(find_, c.name, path, c.check), c.result) << c.name;
        // The path is filled in even when the result is 0, so a caller must go by the result and
        // not by a non-empty path.
        EXPECT_EQ(path, (root_ / "secondo" / "gcadiso.pat").string()) << c.name;
    }

    // gcadiso.pat has no LEGNO, so the match must come from the file named after the pattern, here
    // in lower case.
    write("primo", "legno.pat", "*LEGNO\r\n0,0,0,0,1\r\n");
    ASSERT_EQ(findHatchPatternFile(find_, "LEGNO", path, true), 1);
    EXPECT_EQ(path, (root_ / "primo" / "legno.pat").string());
}

TEST(PatternFile, ReadsPatternsAndTheirLineFamilies)
{
    PatternFile file;
    file.parse("; intestazione\r\n"
               "*ANSI31, ANSI Iron, Brick, Stone masonry\r\n"
               "45, 0,0, 0,3.175\r\n"
               "*ANSI37 ; commento\r\n"
               "45, 0,0, 0,3.175\r\n"
               "135, 0,0, 0,3.175, 2,-1, 0\r\n"
               "135, x,0, 0,3.175\r\n"
               "\r\n"
               "*Citt\xe0,Muratura\r\n"
               "0,0,0,0\r\n");
    ASSERT_EQ(file.patterns().size(), 3u);
    const HatchPattern* p = file.find("ansi31");
    ASSERT_NE(p, nullptr);
    // Only the first comma separates name from description; the later ones belong to the text.
    EXPECT_EQ(p->description, "ANSI Iron, Brick, Stone masonry");
    ASSERT_EQ(p->lines.size(), 1u);
    EXPECT_EQ(p->lines[0].angle, 45.0);
    EXPECT_EQ(p->lines[0].offsetY, 3.175);
    EXPECT_EQ(file.find("ANSI3"), nullptr);
    p = file.find("ANSI37");
    ASSERT_NE(p, nullptr);
    // Three families are written under ANSI37; the one with "x" is dropped alone and its
    // neighbours survive.
    ASSERT_EQ(p->lines.size(), 2u);
    // Whatever follows the first five numbers of a family is its dash list, zero included.
    EXPECT_EQ(p->lines[1].dashes, (std::vector<double>{2.0, -1.0, 0.0}));
    // The file holds the accented letter as the single byte E0, so the match needs both decoding
    // and case folding beyond ASCII. The pattern exists even though its only family was rejected.
    EXPECT_NE(file.find("CITTÀ"), nullptr);
    // The family with a letter and the one of four numbers are left out and named.
    ASSERT_EQ(file.problems().size(), 2u);
    // Lines count from 1 and include comments and blank ones, which puts the "x" family on 7 and
    // the four-number one on 10.
    EXPECT_EQ(file.problems()[0].line, 7);
    EXPECT_EQ(file.problems()[1].line, 10);
    EXPECT_EQ(patternHeaderName("*ANSI31,x"), "ANSI31");
    EXPECT_EQ(patternHeaderName("ANSI31"), "");
}
