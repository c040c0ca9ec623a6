// One script through the console host that drives the host interface as a user or the module
// does: -LAYER options, UNDO groups, -INSERT of a drawing file on the support path, windows and
// crossings for MOVE/COPY/ROTATE/ERASE/OOPS/STRETCH, SAVE and SAVEAS; the saved drawing is read
// back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/cadhost/cadhost_helpers.h"

namespace {

namespace fs = std::filesystem;
using cadhost_test::dxfSummary;
using cadhost_test::HostRun;
using cadhost_test::runCadhost;

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

TEST(HostScript, ABroadSliceOfTheInterfaceChangesTheSavedDrawing)
{
    const fs::path dir = fs::path(cadhost_test::scratchDir()) / "hostscript";
    fs::remove_all(dir);
    fs::create_directories(dir / "support");
    // A drawing file for -INSERT: a line and a circle.
    const std::string door = (dir / "support" / "PORTA.dxf").string();
    HostRun made =
        runCadhost({"--no-module", "--quiet", "-c", "LINE\n0,0\n1,0\n\nCIRCLE\n0.5,0.5\n0.25\nSAVE\n" + door});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(fs::exists(door));

    const std::string out = (dir / "pianta.dxf").string(), out12 = (dir / "catasto.dxf").string();
    const std::string script =
        // Two layers, one coloured with a lineweight and made current, the other frozen.
        "_-LAYER\n_N\nMURI,TESTI\n_C\n3\nMURI\n_LW\n0.35\nMURI\n_S\nMURI\n_F\nTESTI\n\n"
        // Two lines in one undo group.
        "_UNDO\n_BEGIN\nLINE\n0,0\n10,0\n\nLINE\n0,5\n10,5\n\n_UNDO\n_END\n"
        "CIRCLE\n50,50\n5\n"
        // The file on the support path as a block: point, X scale, Y = X, rotation.
        "_-INSERT\nPORTA\n20,20\n2\n\n30\n"
        // A crossing round the first line moves it down; a window copies the circle.
        "_MOVE\n_C\n-1,-1\n11,1\n\n0,0\n0,-10\n"
        "_COPY\nW\n45,45\n55,55\n\n0,0\n100,0\n\n"
        "_ROTATE\nL\n\n150,50\n90\n"
        // ERASE of the second line by a window, OOPS brings it back; the copy goes for good.
        "_ERASE\nW\n-1,4\n11,6\n\n_OOPS\n"
        "_ERASE\nL\n\n"
        // STRETCH of the right end of the moved line.
        "_STRETCH\nC\n9,-11\n11,-9\n\n0,0\n5,0\n"
        "SAVE\n" +
        out +
        "\n"
        "_SAVEAS\n_DXF\n_V\n_R12\n\n" +
        out12 + "\n";
    HostRun r = runCadhost({"--no-module", "--support", (dir / "support").string(), "-c", script});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // SAVEAS R12 writes an AC1009 file.
    EXPECT_EQ(r.out.find("is not written here"), std::string::npos) << r.out;
    {
        std::ifstream in(out12, std::ios::binary);
        std::string head(200, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_NE(head.find("$ACADVER\n  1\nAC1009\n"), std::string::npos) << head;
    }
    const std::vector<std::string> expected = {
        "errors 0",
        "layer MURI 3 on thawed",
        "layer TESTI 7 on frozen",
        "LINE MURI 0.0000 -10.0000 15.0000 -10.0000",
        "LINE MURI 0.0000 5.0000 10.0000 5.0000",
        "CIRCLE MURI 50.0000 50.0000 5.0000",
        "INSERT MURI PORTA 20.0000 20.0000 2.0000 30.0000 2",
    };
    for (const std::string& path : {out, out12}) {
        std::vector<std::string> got = dxfSummary(path);
        std::vector<std::string> relevant;
        for (const auto& l : got)
            if (std::find(expected.begin(), expected.end(), l) != expected.end() || l.rfind("LINE", 0) == 0 ||
                l.rfind("CIRCLE", 0) == 0 || l.rfind("INSERT", 0) == 0 || l.rfind("errors", 0) == 0)
                relevant.push_back(l);
        EXPECT_EQ(relevant, expected) << path << "\n" << joined(got);
    }
    // An unbalanced UNDO group fails the script's command and the script's status says so.
    HostRun bad = runCadhost({"--no-module", "--quiet", "-c", "_UNDO\n_END\n"});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("\"_UNDO\" failed"), std::string::npos) << bad.err;
    fs::remove_all(dir);
}

} // namespace
