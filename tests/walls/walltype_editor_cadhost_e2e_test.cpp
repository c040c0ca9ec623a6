// DEFMXT through the console host, on a copy of the support folder: a wall type made with its
// strata is saved and MURO draws with it; tree edits land in the files on OK; Annulla leaves
// the folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

namespace fs = std::filesystem;
using cadhost_test::HostRun;
using cadhost_test::inOrder;

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = cadhost_test::readFile(e.path().string());
    return files;
}

class WallTypeEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(cadhost_test::scratchDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fs::path(EDFX_SOURCE_DIR) / "support", folder, fs::copy_options::recursive);
        before = snapshot(folder);
    }
    HostRun run(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{"--support", folder.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return cadhost_test::runModuleScript("defmxt_" + name, script, args);
    }
    std::string file(const std::string& name) { return cadhost_test::readFile((folder / name).string()); }
    fs::path folder;
    std::map<std::string, std::string> before;
};

std::string crlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

TEST_F(WallTypeEditor, NewTypeWithStrataSavedAndDrawnByMuro)
{
    const std::string dxf = (folder / "muro.dxf").string();
    const std::string script =
        "DEFMXT\n"
        // A new wall type (a wall type is selected): file, name, layer, colour, priority.
        "@select 1010 Tramezzo 8\n@click 1001\n@set 1020 Muro20\n@set 1021 Muro prova 20\n"
        "@select 1022 2DMURIEST\n@click 1023\n5\n@set 1024 4\n@ok\n"
        // Its one stratum "Muro" edited, then one inserted before it and one after it.
        "@select 1010 Muro prova 20/100/Muro\n@click 1004\n@set 1030 Muratura portante\n@set 1031 ANSI31\n"
        "@set 1032 2\n@set 1033 2DLATERIZIO\n@set 1034 $-3\n@ok\n"
        "@select 1010 Muro prova 20/100/Muratura portante\n@click 1001\n@set 1030 Intonaco esterno\n"
        "@set 1031 AR-SAND\n@set 1032 0.5\n@set 1033 2DINTONACO\n@set 1034 1.5\n@ok\n"
        "@check 1011 1\n@select 1010 Muro prova 20/100/Muratura portante\n@click 1001\n"
        "@set 1030 Intonaco interno\n@set 1031 AR-SAND\n@set 1032 0.5\n@set 1033 2DINTONACO\n@set 1034 1.5\n@ok\n"
        // A new scale variant named in place.
        "@select 1010 Muro prova 20/100\n@click 1001\n@type 50\n@key ENTER\n@ok\n"
        "MURO\n@select 1001 Muro prova 20\n@set 1066 20\n@focus 1067\n@click 1073\n0,0\n500,0\n\n";
    HostRun r = run("new", script, {"--save", dxf});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    EXPECT_EQ(file("Muro20.mxt"), crlf({"Muro prova 20",
                                        "Muro20",
                                        "5",
                                        "4",
                                        "2DMURIEST",
                                        "STRATIFICAZIONE100",
                                        "Intonaco esterno",
                                        "AR-SAND",
                                        "0.500000",
                                        "1.5",
                                        "2DINTONACO",
                                        "Muratura portante",
                                        "ANSI31",
                                        "2.000000",
                                        "$-3",
                                        "2DLATERIZIO",
                                        "Intonaco interno",
                                        "AR-SAND",
                                        "0.500000",
                                        "1.5",
                                        "2DINTONACO",
                                        "ENDSTRATIFICAZIONE100",
                                        "STRATIFICAZIONE50",
                                        "Muro",
                                        "0",
                                        "1.000000",
                                        "",
                                        "",
                                        "ENDSTRATIFICAZIONE50"}));
    // Every old type file kept as its backup, the library written again.
    for (const auto& [name, bytes] : before) {
        if (fs::path(name).extension() != ".mxt") continue;
        const std::string stem = fs::path(name).stem().string();
        EXPECT_EQ(file(stem + ".mxk"), bytes) << name;
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }

    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run faces = dxfcheck::ezdxfFacesWithXdata(dxf);
        ASSERT_TRUE(faces.ok()) << faces.err;
        const std::string type = "{\"EDFX5$_$DATITIPOMURO-\":[[1000,\"Muro prova 20\"]]}";
        EXPECT_NE(faces.out.find("LINE EDFX2DMURIEST$0 6.12323399574e-16 -10 500 -10 " + type), std::string::npos)
            << faces.out;
        EXPECT_NE(faces.out.find("LINE EDFX2DMURIEST$0 6.12323399574e-16 10 500 10 " + type), std::string::npos)
            << faces.out;
    }
}

// Deletions cascade up to the scale variant (and the type when its last scale goes); copies,
// renames in place and refused duplicates.
TEST_F(WallTypeEditor, TreeEditsLandInTheFilesOnOk)
{
    const std::string script =
        "DEFMXT\n"
        "@select 1010 Muro in c.a. 30/200/Calcestruzzo armato\n@click 1003\n"  // last stratum: scale 200 goes
        "@select 1010 Muro in c.a. 30/50\n@click 1002\n"                       // copy of 50 is 51
        "@select 1010 Muro in c.a. 30/50\n@click 1001\n@type 51\n@key ENTER\n" // a new 51 is refused
        "@select 1010 Muro in c.a. 30/100\n@click 1001\n@key ESC\n"            // naming cancelled
        "@edit 1010 \"Muro in c.a. 30/100\" abc\n"                             // no number: scale 0
        "@edit 1010 \"Tramezzo 10\" Tramezzo 8\n"                              // refused: exists
        "@edit 1010 \"Tramezzo 10\" Tramezzo sottile\n"                        // renamed
        "@select 1010 Tramezzo 12\n@click 1002\n@set 1021 Tramezzo 8\n@ok\n"   // refused: exists
        "@set 1021 Tramezzo copiato\n@set 1020 a/b\n@ok\n"                     // refused: no file name
        "@set 1020 TramezzoCopia\n@ok\n"
        "@select 1010 Tramezzo 8/200/Laterizio forato\n@click 1003\n"
        "@select 1010 Tramezzo 8/100\n@click 1003\n"
        "@select 1010 Tramezzo 8/50\n@click 1003\n" // the last scale: the type goes
        "@ok\n";
    HostRun r = run("edits", script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(inOrder(r.out, {"La scala 51 è già presente", "Il muro Tramezzo 8 è già presente",
                                "Il muro Tramezzo 8 è già presente", "Nome di file non valido: a/b"}))
        << r.out;

    auto markers = [&](const std::string& name) {
        std::vector<std::string> m;
        std::string t = file(name), line;
        for (std::size_t b = 0, e; b < t.size(); b = e + 2) {
            e = t.find("\r\n", b);
            if (e == std::string::npos) e = t.size();
            line = t.substr(b, e - b);
            if (line.rfind("STRATIFICAZIONE", 0) == 0) m.push_back(line);
        }
        return m;
    };
    EXPECT_EQ(markers("MuroCA30.mxt"),
              (std::vector<std::string>{"STRATIFICAZIONE50", "STRATIFICAZIONE0", "STRATIFICAZIONE51"}));
    EXPECT_EQ(file("Tramezzo10.mxt").substr(0, 18), "Tramezzo sottile\r\n");
    EXPECT_EQ(file("TramezzoCopia.mxt").substr(0, 33), "Tramezzo copiato\r\nTramezzoCopia\r\n");
    auto afterTwoLines = [](const std::string& t) { return t.substr(t.find("\r\n", t.find("\r\n") + 2) + 2); };
    EXPECT_EQ(afterTwoLines(file("TramezzoCopia.mxt")), afterTwoLines(file("Tramezzo12.mxt")));
    EXPECT_FALSE(fs::exists(folder / "Tramezzo8.mxt"));
    EXPECT_EQ(file("Tramezzo8.mxk"), before.at("Tramezzo8.mxt"));
}

TEST_F(WallTypeEditor, AnnullaLeavesTheFolderAsItWas)
{
    const std::string script = "DEFMXT\n@select 1010 Tramezzo 8\n@click 1003\n"
                               "@click 1001\n@set 1020 Altro\n@set 1021 Altro muro\n@ok\n"
                               "@edit 1010 \"Tramezzo 10\" Tramezzo sottile\n@cancel\n";
    HostRun r = run("annulla", script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(snapshot(folder), before);
}

// A support folder that takes no more bytes (a full disk, played by a file-size limit on the
// host; its output goes through a pipe, which the limit does not reach): the save of the
// library writes nothing, every wall-type file and backup stays as it was, the message says so
// and the dialog stays open with its edits until Annulla. With room for the small files and not
// for a large one, the same: a library is saved whole or not at all.
TEST_F(WallTypeEditor, AFullDiskLeavesEveryWallTypeFileAsItWas)
{
    std::vector<std::string> large = {"Muro grande", "MuroGrande", "2", "0", "2DMURI", "STRATIFICAZIONE100"};
    for (int i = 0; i < 60; ++i)
        for (const char* l : {"Strato", "0", "1.000000", "1", "2DMURI"}) large.push_back(l);
    large.push_back("ENDSTRATIFICAZIONE100");
    cadhost_test::writeFile((folder / "MuroGrande.mxt").string(), crlf(large));
    cadhost_test::writeFile((folder / "Tramezzo8.mxk").string(), "backup di prima\r\n");
    before = snapshot(folder);
    const std::string scr = (folder.parent_path() / "defmxt_pieno.scr").string();
    cadhost_test::writeFile(scr, "DEFMXT\n@edit 1010 \"Tramezzo 10\" Tramezzo sottile\n@ok\n@cancel\n");
    for (const char* kib : {"0", "1"}) {
        SCOPED_TRACE(kib);
        const dxfcheck::Run r = dxfcheck::run(
            {"/bin/bash", "-c", "set -o pipefail; (trap '' XFSZ; ulimit -f $0; exec \"$@\") | cat", kib, EDFX_CADHOST,
             "--module", EDFX_MODULE, "--quiet", "--support", folder.string(), "--script", scr});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(inOrder(r.out, {"Errore nel salvataggio del file: ",
                                    "I tipi di muro non sono stati salvati: i file sono rimasti come erano."}))
            << r.out;
        EXPECT_EQ(snapshot(folder), before);
    }
}

} // namespace
