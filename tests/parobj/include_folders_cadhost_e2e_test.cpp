// A definition's include lines through the console host: an include named with a folder is
// taken from the definition's folder and followed only inside the library and support folders,
// so a table whose length comes from a file outside them is refused with the include message,
// and a length changed at the insertion is written back only into an include inside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cadhost/cadhost_helpers.h"

namespace {

namespace fs = std::filesystem;
using cadhost_test::readFile;

const std::string kLength = "$38 = \"Lunghezza\"1D160\r\n";

TEST(IncludeFoldersThroughHost, IncludesOutsideTheFoldersAreRefusedAndNeverRewritten)
{
    const fs::path dir = fs::path(cadhost_test::scratchDir()) / "include_folders";
    fs::remove_all(dir);
    fs::create_directories(dir / "supporto" / "sub");
    fs::create_directories(dir / "fuori");
    // The library's table, its length in an include.
    std::string table = readFile(std::string(EDFX_SOURCE_DIR) + "/support/LIBRERIA/ARREDI/TAVOLO.txt");
    const std::size_t at = table.find("$38 = ");
    ASSERT_NE(at, std::string::npos);
    table.erase(at, table.find('\n', at) + 1 - at);
    const std::string outside = (dir / "fuori" / "lunghezza.txt").string();
    cadhost_test::writeFile(outside, kLength);
    cadhost_test::writeFile((dir / "supporto" / "sub" / "lunghezza.txt").string(), kLength);
    struct Case {
        const char* what;
        std::string include;
        bool inserted;
        std::string rewritten; // the include's file, when a changed length goes back into it
    };
    const Case cases[] = {
        {"up and out of the support folder", "../fuori/lunghezza.txt", false, ""},
        {"an absolute path", outside, false, ""},
        {"a system file", "/etc/passwd", false, ""},
        {"a subfolder of the support folder", "sub\\lunghezza.txt", true,
         (dir / "supporto" / "sub" / "lunghezza.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string def = table;
        def.insert(at, "@\"" + c.include + "\"\r\n");
        cadhost_test::writeFile((dir / "supporto" / "PROVA.txt").string(), def);
        const std::string dxf = (dir / "prova.dxf").string();
        fs::remove(dxf);
        // The length changed in the dialog, as the user does it. Where the object is refused the
        // script stops at OGGETTO, so nothing is saved.
        const std::string script =
            "OGGETTO\nPROVA\nParametri\n@set 115 120\n@ok\n100,100\n\nSAVEAS\nDXF\n16\n" + dxf + "\n";
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript("include_folders", script, {"--support", (dir / "supporto").string()});
        EXPECT_EQ(r.status, c.inserted ? 0 : 1) << r.out << r.err;
        if (!c.inserted) {
            EXPECT_FALSE(fs::exists(dxf)) << r.out;
            EXPECT_NE(r.out.find("Non è possibile aprire il file include " + c.include), std::string::npos) << r.out;
        } else {
            const std::string saved = cadhost_test::savedDrawingPart(dxf);
            ASSERT_FALSE(saved.empty()) << r.err;
            EXPECT_NE(saved.find("\nINSERT\n"), std::string::npos) << r.out;
            EXPECT_EQ(readFile(c.rewritten).rfind("$38 = \"Lunghezza\"1D120", 0), 0u) << readFile(c.rewritten);
        }
        EXPECT_EQ(readFile(outside), kLength);
    }
}

} // namespace
