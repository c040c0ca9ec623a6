// Image menus through the console host: a drawing inserted from a starred entry at the point the
// user gives and exploded, an entry's words run as a command line, and nothing exploded when the
// insertion did not happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "house_run.h"
#include "tests/tools/dxf_check.h"

namespace {

struct MenuFolder {
    std::string folder, drawing;
};

// A support folder with EDFIMNU.LST, a block drawing and one picture as a file; a drawing with
// one LINE to work on.
MenuFolder makeMenuFolder()
{
    MenuFolder m;
    m.folder = cadhost_test::scratchDir() + "/menu_immagini_" + std::to_string(::getpid());
    std::filesystem::create_directories(m.folder);
    cadhost_test::writeFile(m.folder + "/EDFIMNU.LST", "righe prima del menu\r\n"
                                                       "**CASA\r\n"
                                                       "[Oggetti della casa]\r\n"
                                                       "[BLOCCO,Blocco di prova] *-INSERT blocco;\r\n"
                                                       "[LINEA,Una linea] LINE 0,500 100,500 ;\r\n"
                                                       "[SOLO,Senza parole] LINE\r\n");
    const cadhost_test::HostRun b = cadhost_test::runModuleScript(
        "menu_blocco", "LINE\n0,0\n40,0\n40,30\n\n", {"--save", m.folder + "/blocco.dxf"});
    EXPECT_EQ(b.status, 0) << b.out << b.err;
    m.drawing = cadhost_test::scratchDir() + "/menu_disegno_" + std::to_string(::getpid()) + ".dxf";
    const cadhost_test::HostRun d =
        cadhost_test::runModuleScript("menu_disegno", "LINE\n-100,-100\n-50,-100\n\n", {"--save", m.drawing});
    EXPECT_EQ(d.status, 0) << d.out << d.err;
    return m;
}

const char* kCount = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
msp = doc.modelspace()
print(len(a.errors), len(msp.query("LINE")), len(msp.query("INSERT")))
)PY";

TEST(ImageMenus, ChosenEntriesRunOnTheDrawing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const MenuFolder m = makeMenuFolder();
    const std::string py = cadhost_test::scratchDir() + "/conta_" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, kCount);
    struct Case {
        const char* name;
        const char* script;
        const char* counts; // audit errors, LINEs, INSERTs
        const char* output; // expected in the output, or null
    };
    const Case cases[] = {
        // The first entry is chosen when the dialog opens: the block goes in at the point and is
        // exploded into its two lines.
        {"imnu_blocco", "EDFIMNU\ncasa\n@ok\n200,200\n", "0 3 0", nullptr},
        {"imnu_linea", "EDFIMNU\ncasa\n@select 1001 Una linea\n@ok\n\n", "0 2 0", nullptr},
        {"imnu_figura", "EDFIMNU\ncasa\n@click 1395\n@ok\n\n", "0 2 0", nullptr},
        // Escape at the point: nothing inserted, and the drawing's own last line is not exploded
        // or touched.
        {"imnu_esc", "EDFIMNU\ncasa\n@ok\n*cancel*\n", "0 1 0", nullptr},
        // An entry whose only word has no ';' sends nothing.
        {"imnu_vuoto", "EDFIMNU\ncasa\n@select 1001 Senza parole\n@ok\n", "0 1 0", nullptr},
        {"imnu_annulla", "EDFIMNU\ncasa\n@cancel\n", "0 1 0", nullptr},
        {"imnu_manca", "EDFIMNU\ngiardino\n", "0 1 0", "Il seguente menù immagini non è definito: giardino"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string dxf = cadhost_test::scratchDir() + "/" + k.name + ".dxf";
        std::filesystem::remove(dxf);
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript(k.name, k.script, {"--support", m.folder, "--save", dxf, m.drawing});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        if (k.output) EXPECT_NE(r.out.find(k.output), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("ERRORE lettura"), std::string::npos) << r.out;
        const dxfcheck::Run c = dxfcheck::python({py, dxf});
        EXPECT_EQ(c.out, std::string(k.counts) + "\n") << c.err << r.out;
    }
}

TEST(ImageMenus, ABrokenFileSaysWhereAndShowsNoDialog)
{
    const std::string folder = cadhost_test::scratchDir() + "/menu_rotto_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    cadhost_test::writeFile(folder + "/EDFIMNU.LST", "**CASA\n[Titolo]\n[A] LINE;\n[] X;\n");
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "imnu_rotto", "EDFIMNU\ncasa\n", {"--support", folder, "--save", folder + "/out.dxf"});
    EXPECT_NE(r.out.find("ERRORE lettura file EDFIMNU.LST Riga.4"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("(359)"), std::string::npos) << r.out;
}

} // namespace
