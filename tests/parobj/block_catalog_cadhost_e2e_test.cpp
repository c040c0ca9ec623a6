// The block catalogue through the console host: objects written as a slot's drawing, the index
// written back and read again, the block inserted from its slot; a slot name that would leave
// the catalogue folder refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parobj/block_catalog.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;

// A support folder of its own whose configuration puts the catalogue in CAT beside it, with an
// index of one empty group.
std::string catalogSupport(const std::string& name)
{
    const std::string folder = cadhost_test::scratchDir() + "/" + name + "_" + std::to_string(::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder + "/CAT");
    cadhost_test::writeFile(folder + "/edfxDconfig.cfg", "");
    std::vector<std::string> lines = catalogLines({newCatalogGroup("Arredi")});
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    cadhost_test::writeFile(folder + "/CAT/catalog.ini", text);
    return folder;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* kInserts = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(len(doc.audit().errors), len(doc.modelspace().query("LINE")))
for e in doc.modelspace().query("INSERT"):
    print(e.dxf.name, "%.1f,%.1f" % (e.dxf.insert[0], e.dxf.insert[1]), len(doc.blocks[e.dxf.name]))
)PY";

TEST(BlockCatalog, ObjectsCataloguedThenInsertedFromTheirSlot)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string folder = catalogSupport("catalogo");
    const std::string dxf = folder + "/disegno.dxf";
    const std::string script = "LINE\n0,0\n100,0\n100,50\n\n"
                               "CATBLOCCHI\n@click 1115\n@set 1128 Tavolino\n@set 1129 Un tavolino\n@click 1115\n"
                               "W\n-10,-10\n110,60\n\n0,0\n@ok\n@click 6\n300,300\n0\n";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("catalogo", script, {"--support", folder, "--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_regular_file(folder + "/CAT/Tavolino.dxf"));
    // The index read back names the slot with its description; the drawing keeps its lines.
    std::vector<CatalogGroup> groups;
    std::istringstream lines(fileText(folder + "/CAT/catalog.ini"));
    std::vector<std::string> text;
    for (std::string l; std::getline(lines, l);) text.push_back(l);
    ASSERT_TRUE(parseCatalogLines(text, groups));
    EXPECT_EQ(groups[0].slots[0].key, "Tavolino");
    EXPECT_EQ(groups[0].slots[0].description, "Un tavolino");
    EXPECT_EQ(groups[0].slots[1].key, "Arredi1");

    const std::string py = folder + "/inserti.py";
    cadhost_test::writeFile(py, kInserts);
    dxfcheck::Run c = dxfcheck::python({py, dxf});
    EXPECT_EQ(c.out, "0 2\nTavolino 300.0,300.0 2\n") << c.err << r.out;
    c = dxfcheck::python({py, folder + "/CAT/Tavolino.dxf"});
    EXPECT_EQ(c.out, "0 2\n") << c.err;

    // Inserted again in another drawing from the slot the command remembers.
    const std::string second = folder + "/secondo.dxf";
    const cadhost_test::HostRun again =
        cadhost_test::runModuleScript("catalogo_ancora", "CATBLOCCHI\n@click 6\n50,50\n0\n", {"--support", folder, "--save", second});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    c = dxfcheck::python({py, second});
    EXPECT_EQ(c.out, "0 0\nTavolino 50.0,50.0 2\n") << c.err << again.out;
}

TEST(BlockCatalog, NamesThatLeaveTheFolderAreRefusedAndNothingIsWritten)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string folder = catalogSupport("catalogo_fuori");
    for (const char* name : {"../x", "..\\x", "a/b"}) {
        SCOPED_TRACE(name);
        const std::string script = std::string("LINE\n0,0\n100,0\n\nCATBLOCCHI\n@click 1115\n@set 1128 ") + name +
                                   "\n@click 1115\nW\n-10,-10\n110,60\n\n0,0\n@ok\n@cancel\n@click 2\n";
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript("catalogo_fuori", script, {"--support", folder, "--save", folder + "/d.dxf"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Il nome del blocco non è valido"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(folder + "/x.dxf"));
        EXPECT_FALSE(fs::exists(folder + "/CAT/a"));
        EXPECT_EQ(fileText(folder + "/CAT/catalog.ini").find(name), std::string::npos);
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder + "/CAT")) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"catalog.ini"});
}

} // namespace
