// Storeys and view modes driven through the console host the way a user types them: storeys
// drawn on their layers, the current storey picked, storeys switched off, TRASLAP with its
// chooser dialog, VXD/VSOLAI in model space and in a layout's viewport; the saved drawing is
// read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/projectdata/layout_drawing.h"
#include "tests/tools/dxf_check.h"

namespace {

using cadhost_test::HostRun;
using cadhost_test::inOrder;

// Layer states, lines and layout viewports of a DXF file, one sorted line each, as ezdxf reads
// them: "L name frozen off", "E layer x0 y0 z0 x1 y1 z1", "V number frozen-layers...".
const char* const kDumpCode =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "out = ['T %d' % doc.header.get('$TILEMODE', 1)]\n"
    "for l in doc.layers:\n"
    "    if l.dxf.name != 'Defpoints':\n"
    "        out.append('L %s %d %d' % (l.dxf.name, l.is_frozen(), l.is_off()))\n"
    "for e in doc.modelspace().query('LINE'):\n"
    "    out.append('E %s %g %g %g %g %g %g' % ((e.dxf.layer,) + tuple(e.dxf.start) + tuple(e.dxf.end)))\n"
    "for name in doc.layout_names():\n"
    "    if name != 'Model':\n"
    "        for v in doc.layout(name).query('VIEWPORT'):\n"
    "            out.append('V %d %s' % (v.dxf.id, ' '.join(sorted(v.frozen_layers))))\n"
    "print('\\n'.join(sorted(out)))\n";

std::string dumpDrawing(const std::string& file)
{
    dxfcheck::Run run = dxfcheck::python({"-c", kDumpCode, file});
    EXPECT_TRUE(run.ok()) << run.err;
    return run.out;
}

std::string joinLines(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

class StoreysThroughTheHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = cadhost_test::scratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // Runs the script as a user would with --script, the drawing opened first when given.
    HostRun run(const std::string& script, const std::string& save, const std::string& drawing = "")
    {
        const std::string path = dir + "/script" + std::to_string(++scripts) + ".scr";
        cadhost_test::writeFile(path, script);
        std::vector<std::string> args{"--module", EDFX_MODULE, "--script", path, "--save", save};
        if (!drawing.empty()) args.push_back(drawing);
        return cadhost_test::runCadhost(args);
    }
    std::string dir;
    int scripts = 0;
};

// Storeys 0, 300 and 600, each with a plan line (y 0/100/200) and a 3-D line (y 50/150/250)
// on its own storey layers; a slab on storey 300 (y 175) and a dimension line on a plain layer.
const char* const kThreeStoreys =
    "-LAYER\nNew\n"
    "EDFX2DMURI$0,EDFX3DMURI$0,EDFX2DMURI$300,EDFX3DMURI$300,EDFX3DSOLAI$300,EDFX2DMURI$600,EDFX3DMURI$600,QUOTE\n"
    "Set\nEDFX2DMURI$0\n\nLINE\n0,0,0\n500,0,0\n\n"
    "-LAYER\nSet\nEDFX3DMURI$0\n\nLINE\n0,50,0\n500,50,280\n\n"
    "-LAYER\nSet\nEDFX2DMURI$300\n\nLINE\n0,100,300\n500,100,300\n\n"
    "-LAYER\nSet\nEDFX3DMURI$300\n\nLINE\n0,150,300\n500,150,580\n\n"
    "-LAYER\nSet\nEDFX3DSOLAI$300\n\nLINE\n0,175,300\n500,175,300\n\n"
    "-LAYER\nSet\nEDFX2DMURI$600\n\nLINE\n0,200,600\n500,200,600\n\n"
    "-LAYER\nSet\nEDFX3DMURI$600\n\nLINE\n0,250,600\n500,250,880\n\n"
    "-LAYER\nSet\nQUOTE\n\nLINE\n0,-50\n500,-50\n\n";

TEST_F(StoreysThroughTheHost, StoreysSwitchedMovedCopiedAndViewModesInModelSpace)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string script = std::string(kThreeStoreys) +
                               // Storey 300 becomes current, then is shown alone: 0 is in the
                               // table from the start, 600 is known only from its layers.
                               "EDFXPCORRENTE\n250,100\n"
                               "EDFXDISPIANO\n250,0\n"
                               "EDFXDISPIANO\n250,200\n"
                               // Storey 600 moved whole to 900 (the chooser lists the levels).
                               "EDFXTRASLAP\n\n@select 2171 600\n@ok\n900\nSi\n"
                               // Storey 300 copied whole to 600, which becomes current.
                               "EDFXTRASLAP\n\n@show\n@select 2171 300\n@ok\n600\nNo\nSi\n"
                               // A selection: the plan line of 900 copied to 1200, the dimension
                               // line of the selection left alone; the current storey stays.
                               "EDFXTRASLAP\n250,200\n250,-50\n\n1200\nNo\nNo\n"
                               // 3-D view, then the slabs hidden (Enter: oFf).
                               "EDFXVXD\n3d\n"
                               "EDFXVSOLAI\n\n";
    const std::string file = dir + "/piani.dxf";
    HostRun r = run(script, file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The panes follow the current storey and the view mode.
    EXPECT_TRUE(
        inOrder(r.out, {"[barra di stato] Quota piano corrente:300.0", "[barra di stato] Quota piano corrente:900.0",
                        "[barra di stato] Quota piano corrente:600.0", "[barra di stato] VISTA:3D"}))
        << r.out;
    EXPECT_EQ(r.out.find("Quota piano corrente:1200.0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Attenzione, verrà disattivato il piano corrente"), std::string::npos) << r.out;
    // After the move the chooser offers 900 and no longer 600, whose layers went with it.
    EXPECT_NE(r.out.find("[*\"0\", \"300\", \"900\"]"), std::string::npos) << r.out;

    EXPECT_EQ(dumpDrawing(file), joinLines({
                                     "T 1",
                                     // name frozen off: storeys 0 and 600->900 were off; VXD 3d hides the plan
                                     // family, VSOLAI the slabs; the $600 layers are new ones made by the copy.
                                     "L 0 0 0",
                                     "L QUOTE 0 0",
                                     "L EDFX2DMURI$0 1 1",
                                     "L EDFX3DMURI$0 1 0",
                                     "L EDFX2DMURI$300 0 1",
                                     "L EDFX3DMURI$300 0 0",
                                     "L EDFX3DSOLAI$300 0 1",
                                     "L EDFX2DMURI$600 0 1",
                                     "L EDFX3DMURI$600 0 0",
                                     "L EDFX3DSOLAI$600 0 1",
                                     "L EDFX2DMURI$900 0 1",
                                     "L EDFX3DMURI$900 0 0",
                                     "L EDFX2DMURI$1200 0 1",
                                     // Storey 0 untouched.
                                     "E EDFX2DMURI$0 0 0 0 500 0 0",
                                     "E EDFX3DMURI$0 0 50 0 500 50 280",
                                     // Storey 300: the copies stay, the objects themselves go up to 600.
                                     "E EDFX2DMURI$300 0 100 300 500 100 300",
                                     "E EDFX3DMURI$300 0 150 300 500 150 580",
                                     "E EDFX3DSOLAI$300 0 175 300 500 175 300",
                                     "E EDFX2DMURI$600 0 100 600 500 100 600",
                                     "E EDFX3DMURI$600 0 150 600 500 150 880",
                                     "E EDFX3DSOLAI$600 0 175 600 500 175 600",
                                     // Old storey 600 now at 900; its plan line copied on to 1200.
                                     "E EDFX2DMURI$900 0 200 900 500 200 900",
                                     "E EDFX3DMURI$900 0 250 900 500 250 1180",
                                     "E EDFX2DMURI$1200 0 200 1200 500 200 1200",
                                     "E QUOTE 0 -50 0 500 -50 0",
                                 }));
    dxfcheck::Run audit = dxfcheck::ezdxfAudit({file});
    EXPECT_TRUE(audit.ok()) << audit.err;
}

TEST_F(StoreysThroughTheHost, ViewModesAndAStoreySwitchedOffInALayoutViewport)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string modelFile = dir + "/modello.dxf";
    HostRun made = run(kThreeStoreys, modelFile);
    ASSERT_EQ(made.status, 0) << made.out << made.err;

    // The same drawing with a layout current that holds floating viewport 2.
    const std::string layoutFile = dir + "/layout.dxf";
    ASSERT_TRUE(pdtest::writeWithLayoutViewport(modelFile, layoutFile));

    const std::string file = dir + "/vista.dxf";
    HostRun r = run("MSPACE\n"
                    "EDFXVXD\n3d\n"
                    "EDFXVSOLAI\noFf\n"
                    "EDFXPCORRENTE\n250,250\n"
                    "EDFXDISPIANO\n250,50\n"
                    "EDFXDISPIANO\n250,150\n"
                    // Paper space itself: VXD changes nothing, VSOLAI refuses.
                    "PSPACE\n"
                    "EDFXVXD\n2d\n"
                    "EDFXVSOLAI\n\n",
                    file, layoutFile);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Non è possibile usare questo comando nello spazio carta"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[barra di stato] Quota piano corrente:600.0"), std::string::npos) << r.out;
    // The view mode of model space is not the viewport's: the pane keeps its text.
    EXPECT_EQ(r.out.find("[barra di stato] VISTA:3D"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[barra di stato] VISTA:2D\n"), std::string::npos) << r.out;

    // Global layer states untouched; the viewport alone hides the plan family and the slabs,
    // and storeys 0 and 300 (300 known only from its layers) so that 600 shows alone.
    EXPECT_EQ(dumpDrawing(file),
              joinLines({
                  "T 0",
                  "L 0 0 0",
                  "L QUOTE 0 0",
                  "L EDFX2DMURI$0 0 0",
                  "L EDFX3DMURI$0 0 0",
                  "L EDFX2DMURI$300 0 0",
                  "L EDFX3DMURI$300 0 0",
                  "L EDFX3DSOLAI$300 0 0",
                  "L EDFX2DMURI$600 0 0",
                  "L EDFX3DMURI$600 0 0",
                  "V 2 EDFX2DMURI$0 EDFX2DMURI$300 EDFX2DMURI$600 EDFX3DMURI$0 EDFX3DMURI$300 EDFX3DSOLAI$300",
                  "E EDFX2DMURI$0 0 0 0 500 0 0",
                  "E EDFX3DMURI$0 0 50 0 500 50 280",
                  "E EDFX2DMURI$300 0 100 300 500 100 300",
                  "E EDFX3DMURI$300 0 150 300 500 150 580",
                  "E EDFX3DSOLAI$300 0 175 300 500 175 300",
                  "E EDFX2DMURI$600 0 200 600 500 200 600",
                  "E EDFX3DMURI$600 0 250 600 500 250 880",
                  "E QUOTE 0 -50 0 500 -50 0",
              }));
    dxfcheck::Run audit = dxfcheck::ezdxfAudit({file});
    EXPECT_TRUE(audit.ok()) << audit.err;
}

TEST_F(StoreysThroughTheHost, AStoreyMovedOntoItsOwnLevelIsKept)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string file = dir + "/stesso.dxf";
    // Storey 0 is in the table, 300 only in its layers; both "moved" where they are.
    HostRun r = run(std::string(kThreeStoreys) + "EDFXTRASLAP\n\n@select 2171 0\n@ok\n0\nSi\n" +
                        "EDFXTRASLAP\n\n@select 2171 300\n@ok\n300.0\nSi\n",
                    file);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string dump = dumpDrawing(file);
    for (const char* kept : {"L EDFX2DMURI$0 0 0\n", "L EDFX3DMURI$0 0 0\n", "L EDFX2DMURI$300 0 0\n",
                             "L EDFX3DSOLAI$300 0 0\n", "E EDFX2DMURI$0 0 0 0 500 0 0\n",
                             "E EDFX3DMURI$0 0 50 0 500 50 280\n", "E EDFX2DMURI$300 0 100 300 500 100 300\n",
                             "E EDFX3DMURI$300 0 150 300 500 150 580\n", "E EDFX3DSOLAI$300 0 175 300 500 175 300\n"})
        EXPECT_NE(dump.find(kept), std::string::npos) << kept << "\n" << dump;
}

// The example a user runs with ./dev run --script examples/piani.scr --save out.dxf --svg out.svg.
TEST_F(StoreysThroughTheHost, ExampleScriptRunsAndLeavesTheUpperStoreyAloneInPlan)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf is not installed";
    const std::string file = dir + "/esempio.dxf", svg = dir + "/esempio.svg";
    HostRun r =
        cadhost_test::runCadhost({"--module", EDFX_MODULE, "--quiet", "--script",
                                  std::string(EDFX_SOURCE_DIR) + "/examples/piani.scr", "--save", file, "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The plan shows the first floor alone: its two wall outlines and the partition.
    std::vector<std::string> plotted;
    for (const cadhost_test::SvgElement& e : cadhost_test::parseSvg(cadhost_test::readFile(svg)))
        if (!e.attr("data-layer").empty()) plotted.push_back(e.attr("data-layer"));
    EXPECT_EQ(plotted, std::vector<std::string>(3, "EDFX2DMURI$300"));
    const std::string dump = dumpDrawing(file);
    EXPECT_NE(dump.find("L EDFX2DMURI$0 1 0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("L EDFX2DMURI$300 0 0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("L EDFX3DMURI$300 0 1\n"), std::string::npos) << dump;
}

} // namespace
