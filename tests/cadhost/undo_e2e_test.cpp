// The host's own commands undone and redone: a line, a layer made current (a table record and a
// header variable), a move and an erase; each drawing saved compared with the one it goes back to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cadhost_helpers.h"

using namespace cadhost_test;

namespace {

TEST(HostUndo, TablesHeaderMovesAndErasesComeBack)
{
    const std::string dir = scratchDir() + "/host_undo";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto file = [&](const std::string& name) { return dir + "/" + name + ".dxf"; };
    auto save = [&](const std::string& name) { return "SAVEAS\nDXF\n16\n" + file(name) + "\n"; };
    std::string scr = save("start");
    scr += "LINE\n0,0\n10,0\n\n" + save("line");
    scr += "-LAYER\nMake\nPROVA\n\n" + save("layer");
    scr += "MOVE\nALL\n\n0,0\n5,5\n" + save("moved");
    scr += "ERASE\nALL\n\n" + save("erased");
    scr += "U\n" + save("u_moved");
    scr += "U\n" + save("u_layer");
    scr += "U\n" + save("u_line");
    scr += "REDO\n" + save("r_layer");
    scr += "UNDO\n9\n" + save("u_start");
    scr += "REDO\n" + save("r_layer2");
    writeFile(dir + "/undo.scr", scr);
    HostRun run = runCadhost({"--quiet", "--script", dir + "/undo.scr"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nERASE"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Everything has been undone"), std::string::npos) << run.out;

    // The steps differ where they should: the layer is current after -LAYER only.
    const std::string line = savedDrawingPart(file("line")), layer = savedDrawingPart(file("layer"));
    EXPECT_NE(layer.find("$CLAYER\n  8\nPROVA"), std::string::npos) << layer;
    EXPECT_EQ(line.find("PROVA"), std::string::npos);
    EXPECT_NE(savedDrawingPart(file("moved")), layer);
    EXPECT_NE(savedDrawingPart(file("erased")), savedDrawingPart(file("moved")));
    struct Case {
        const char* saved;
        const char* expected;
    };
    const Case cases[] = {{"u_moved", "moved"}, {"u_layer", "layer"}, {"u_line", "line"},
                          {"r_layer", "layer"}, {"u_start", "start"}, {"r_layer2", "layer"}};
    for (const Case& c : cases)
        EXPECT_TRUE(savedDrawingPart(file(c.saved)) == savedDrawingPart(file(c.expected)))
            << c.saved << " differs from " << c.expected;
}

// With UNDO Control None each of these is refused: its line fails, the script stops there and
// the drawing is not saved.
TEST(HostUndo, RefusedUnderControlNoneTheScriptStops)
{
    const std::string dxf = scratchDir() + "/undo_refused.dxf";
    for (const char* refused : {"U", "UNDO\n1", "REDO"}) {
        SCOPED_TRACE(refused);
        std::filesystem::remove(dxf);
        const HostRun r = runCadhost({"--no-module", "--quiet", "-c",
                                      std::string("LINE\n0,0\n10,0\n\nUNDO\nControl\nNone\n") + refused +
                                          "\nCIRCLE\n0,0\n5\n",
                                      "--save", dxf});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.out.find("UNDO has been disabled."), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("line 8: "), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dxf));
    }
}

} // namespace
