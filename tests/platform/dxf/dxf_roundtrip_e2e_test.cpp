// Round trips through ezdxf, and the written file read by dime and LibreCAD.
#include <gtest/gtest.h>

#include <filesystem>

#include "dxf/OdDxf.h"
#include "roundtrip_files.h"
#include "sample_drawing.h"
#include "tests/tools/dxf_check.h"

namespace fs = std::filesystem;

namespace {

using namespace roundtrip;

TEST(DxfIndependent, EzdxfAuditsCleanAndResavedFileReadsEqual)
{
    // GTEST_SKIP returns from the test body, so a machine without the tool reports a skip, not a
    // failure.
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf not installed (./dev setup)";
    OdDbDatabasePtr db = sample::build();
    std::string path = writeSample("sample.dxf", db);
    dxfcheck::Run r = dxfcheck::ezdxfCheck(path);
    ASSERT_TRUE(r.ok()) << r.err;
    // What ezdxf sees.
    EXPECT_NE(r.out.find("\"MURI\""), std::string::npos);
    EXPECT_NE(r.out.find("\"Testi àè\""), std::string::npos);
    EXPECT_NE(r.out.find("\"EDFX\": [[1000, \"muro\"], [1040, 2.5], [1070, 3]]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"*U1\": [\"LINE\", \"ATTDEF\"]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"tag\": \"NUM\", \"text\": \"12\""), std::string::npos) << r.out;
    // The 170 value is the number of doubles that follow, three here, and 1.5 is the first of
    // them.
    EXPECT_NE(r.out.find("[100, \"EDFX_TESTSET\"], [170, 3], [140, 1.5]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[1, \"dati\"], [70, 3], [40, 1.25]"), std::string::npos) << r.out;
    // Every kind, as ezdxf understands it.
    for (const char* want : {
             "\"type\": \"ARC\", \"handle\": \"27\", \"owner\": \"13\", \"layer\": \"0\", \"center\": [1.0, 2.0, 0.0], "
             "\"radius\": 3.0, \"start_angle\": 14.32394487827058, \"end_angle\": 114.59155902616465}",
             "[4.0, 0.0, 0.0, 0.0, 0.5], [4.0, 4.0, 0.1, 0.2, 0.0]]",
             "\"char_height\": 2.5, \"length\": 308}",
             "\"type\": \"3DFACE\"",
             "\"type\": \"SOLID\"",
             "\"type\": \"RAY\"",
             "\"type\": \"XLINE\"",
             "\"type\": \"LEADER\"",
             "\"paths\": 2, \"pattern\": \"ANSI31\"}",
             "\"paths\": 1, \"pattern\": \"SOLID\"}",
             "\"type\": \"3DSOLID\", \"handle\": \"3E\", \"owner\": \"13\", \"layer\": \"0\", \"modeler\": true}",
             "\"type\": \"REGION\"",
             "\"type\": \"BODY\"",
             "\"mode\": \"AcDb2dPolyline\", \"vertices\": 3}",
             "\"mode\": \"AcDb3dPolyline\", \"vertices\": 3}",
             "\"mode\": \"AcDbPolyFaceMesh\", \"vertices\": 4, \"faces\": 1}",
             "\"handle\": \"55\", \"owner\": \"13\", \"layer\": \"0\", \"geometry\": \"*D1\"}",
             "\"*D1\": [\"LINE\"]",
             "\"image_def\": \"pianta.png\"}",
             "\"type\": \"VIEWPORT\", \"handle\": \"57\", \"owner\": \"16\", \"layer\": \"0\", \"frozen\": 1}",
         })
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
    std::string resaved = scratch("sample_ezdxf.dxf");
    r = dxfcheck::ezdxfResave(path, resaved);
    ASSERT_TRUE(r.ok()) << r.err;
    OdDbDatabasePtr back = readBack(resaved);
    ASSERT_TRUE(back);
    // The comparison is with the database in memory, not with a reread of the first file, so a
    // loss in the writer, in ezdxf or in the reader shows up here.
    EXPECT_EQ(sample::summary(back, true), sample::summary(db, true));
}

TEST(DxfIndependent, FilesWrittenByEzdxfReadWithTheSameContent)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf not installed (./dev setup)";
    const std::vector<std::string> versions{"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"};
    std::vector<std::pair<std::string, std::string>> made;
    // The paths are fixed up front because a single ezdxf call makes the files for all the
    // versions.
    for (const std::string& v : versions) made.emplace_back(v, scratch("ezdxf_" + v + ".dxf"));
    dxfcheck::Run r = dxfcheck::ezdxfMake(made);
    ASSERT_TRUE(r.ok()) << r.err;
    std::vector<std::string> written;
    for (const auto& [version, path] : made) {
        SCOPED_TRACE(version);
        OdDbDatabasePtr db = readBack(path);
        // A null database ends the whole test, so later versions are not read and the audit below
        // does not run.
        ASSERT_TRUE(db);
        std::string s = sample::summary(db);
        EXPECT_NE(s.find("LAYER MURI color=1"), std::string::npos) << s;
        EXPECT_NE(s.find("LAYER Testi àè color=3"), std::string::npos) << s;
        EXPECT_NE(s.find("1001=EDFX;1000=muro;1040=2.5;1070=3;1001=ALTRA;1000=x;"), std::string::npos) << s;
        // DXF before R2007 stores accented text through a code page or escapes, later versions as
        // UTF-8; the summary must hold the same string either way.
        EXPECT_NE(s.find("1=Città;"), std::string::npos) << s;
        EXPECT_NE(s.find("BLOCK PORTA"), std::string::npos) << s;
        EXPECT_NE(s.find("    ATTRIB"), std::string::npos) << s;
        // An insert of PORTA at (20, 10, 0), rotated 30 degrees; 66=1 announces that attributes
        // follow.
        EXPECT_NE(s.find("66=1;2=PORTA;10=20;20=10;30=0;50=30;"), std::string::npos) << s;
        // What the platform writes of it is clean for ezdxf too.
        written.push_back(writeSample("platform_from_" + version + ".dxf", db));
    }
    r = dxfcheck::ezdxfAudit(written);
    EXPECT_TRUE(r.ok()) << r.err;
}

TEST(DxfIndependent, DimeParsesTheWrittenFile)
{
    if (!dxfcheck::haveDime()) GTEST_SKIP() << "dime not installed (./dev setup)";
    OdDbDatabasePtr db = sample::build();
    std::string path = writeSample("sample_dime.dxf", db);
    dxfcheck::Run r = dxfcheck::dimeCheck(path, scratch("sample_dime.wrl"));
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    // And it does reject a malformed stream, so the check means something.
    std::string bad = scratch("bad_dime.dxf");
    {
        std::string text;
        ASSERT_EQ(odDxfWriteText(db, text), eOk);
        // The offset 9 skips the eight letters of ENTITIES and its newline, so the bad pair starts
        // on a line of its own. Group code 10 calls for a coordinate, which the text cannot
        // supply.
        text.insert(text.find("ENTITIES") + 9, "  10\nnot a number\n");
        // Binary mode keeps the line ends as written, and the temporary stream closes at the end
        // of this statement, before dime opens the file.
        std::ofstream(bad, std::ios::binary) << text;
    }
    EXPECT_FALSE(dxfcheck::dimeCheck(bad, scratch("bad_dime.wrl")).ok());
}

TEST(DxfIndependent, LibreCadRendersEveryKindToANonBlankPage)
{
    if (!dxfcheck::haveLibreCad()) GTEST_SKIP() << "LibreCAD not installed (./dev setup)";
    OdDbDatabasePtr db = sample::build();
    std::string path = writeSample("sample_librecad.dxf", db);
    std::string pdf = dxfcheck::pdfBeside(path);
    // A PDF left by an earlier run would otherwise pass for this run's output; removing a file
    // that does not exist is no error.
    fs::remove(pdf);
    dxfcheck::Run r = dxfcheck::librecadPdf(path);
    ASSERT_NE(r.exitCode, 124) << "LibreCAD rejected the file";
    ASSERT_TRUE(r.ok()) << r.err;
    std::string bytes = testfiles::readFile(pdf);
    EXPECT_NE(bytes.find("/Type /Page"), std::string::npos);
    // Not blank: well beyond the page of an empty drawing.
    OdDbDatabasePtr empty = OdDbDatabase::createObject();
    // The empty drawing takes the same route through writer and LibreCAD, so what the page itself
    // costs is in both sizes.
    std::string emptyPath = writeSample("empty_librecad.dxf", empty);
    std::string emptyPdf = dxfcheck::pdfBeside(emptyPath);
    fs::remove(emptyPdf);
    ASSERT_TRUE(dxfcheck::librecadPdf(emptyPath).ok());
    // The margin is relative: if the empty PDF has 1000 bytes, the sample's needs at least 1151.
    EXPECT_GT(bytes.size(), testfiles::readFile(emptyPdf).size() + 150);
}

} // namespace
