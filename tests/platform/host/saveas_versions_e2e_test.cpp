// SAVEAS writes the version asked for: its $ACADVER, its text encoding (Windows-1252 before
// AutoCAD 2007, UTF-8 from then on), read clean by ezdxf as that version; a name without an
// extension gets ".dxf".
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/table_rows.h"

namespace {

namespace fs = std::filesystem;
using cadhost_test::HostRun;
using cadhost_test::runCadhost;

// ezdxf's version of the file as loaded, as it stands after loading, its audit's errors and the
// text of the first TEXT.
std::string ezdxfReport(const std::string& path)
{
    const char* prog = "import sys, ezdxf\n"
                       "doc = ezdxf.readfile(sys.argv[1])\n"
                       "a = doc.audit()\n"
                       "t = [e.dxf.text for e in doc.modelspace() if e.dxftype() == 'TEXT']\n"
                       "print(doc.loaded_dxfversion, doc.dxfversion, len(a.errors), t[0] if t else '-')\n";
    const dxfcheck::Run r = dxfcheck::python({"-c", prog, path});
    return r.out + r.err;
}

TEST(SaveasVersions, EachVersionWithItsHeaderAndEncoding)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    struct Case {
        const char* asked;   // the answers to SAVEAS's format prompts
        const char* acadver; // in the file
        const char* ezdxfAs; // ezdxf's version after loading (R14 is upgraded to 2000)
        bool ansi;
    };
    const Case cases[] = {
        {"R14", "AC1014", "AC1015", true},         {"2000", "AC1015", "AC1015", true},
        {"2004", "AC1018", "AC1018", true},        {"2007", "AC1021", "AC1021", false},
        {"2010", "AC1024", "AC1024", false},       {"2013", "AC1027", "AC1027", false},
        {"_DXF\n_V\n2004\n\n", "AC1018", "AC1018", true},
    };
    const std::string dir = cadhost_test::scratchDir();
    // "Città €" is in the code page; Omega is not and goes as \U+03A9.
    const std::string text = "Citt\xC3\xA0 \xE2\x82\xAC \xCE\xA9";
    // One drawing saved in every version by one host run: SAVEAS leaves the drawing as it was.
    // Without an extension: each file is its name with ".dxf".
    auto base = [&](const Case& c) { return dir + "/saveas_" + std::to_string(&c - cases); };
    std::string script = "_TEXT\n1,2\n2.5\n0\n" + text + "\n";
    for (const Case& c : cases) {
        fs::remove(base(c) + ".dxf");
        std::string fmt = c.asked;
        if (fmt.back() != '\n') fmt += "\n";
        script += "_SAVEAS\n" + fmt + base(c) + "\n";
    }
    HostRun r = runCadhost({"--no-module", "-c", script});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("is not written here"), std::string::npos) << r.out;
    testrows::forEachRow(cases, [](const Case& c) { return c.asked; }, [&](const Case& c) {
        const std::string path = base(c) + ".dxf";
        EXPECT_EQ(r.out.find("is not written here; " + path), std::string::npos) << r.out;
        ASSERT_TRUE(fs::exists(path)) << r.out;
        EXPECT_FALSE(fs::exists(base(c)));
        const std::string file = cadhost_test::readFile(path);
        EXPECT_NE(file.find(std::string("$ACADVER\n  1\n") + c.acadver + "\n"), std::string::npos);
        const std::string expectedText = c.ansi ? "Citt\xE0 \x80 \\U+03A9" : text;
        EXPECT_NE(file.find("\n  1\n" + expectedText + "\n"), std::string::npos);
        // ezdxf decodes the code page and leaves \U+ as it is, as its own files of these versions carry it.
        const std::string seen = c.ansi ? "Citt\xC3\xA0 \xE2\x82\xAC \\U+03A9" : text;
        EXPECT_EQ(ezdxfReport(path), std::string(c.acadver) + " " + c.ezdxfAs + " 0 " + seen + "\n");
    });
}

} // namespace
