// Roof tiles and ridge pieces through the console host, with a tile and a ridge block drawn by
// ezdxf: where the tiles and pieces go, which are cut and what the cut keeps, read back by ezdxf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"

namespace {

// A drawing with the block TEGOLA (a 30 x 40 face and a line) and COLMO (a 40 long face).
std::string blocksDrawing()
{
    const std::string dxf = cadhost_test::scratchDir() + "/tiles_blocks" + std::to_string(::getpid()) + ".dxf";
    const std::string py = cadhost_test::scratchDir() + "/tiles_blocks" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, R"PY(
import sys
import ezdxf
doc = ezdxf.new("R2013")
t = doc.blocks.new("TEGOLA")
t.add_3dface([(0, 0, 0), (30, 0, 0), (30, 40, 0), (0, 40, 0)])
t.add_line((0, 0, 0), (30, 40, 0))
c = doc.blocks.new("COLMO")
c.add_3dface([(0, 0, 0), (40, 0, 0), (40, 10, 5), (0, 10, 5)])
doc.saveas(sys.argv[1])
)PY");
    const dxfcheck::Run r = dxfcheck::run({"/usr/bin/python3", py, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    return dxf;
}

struct Placed {
    std::string block, layer;
    double x = 0, y = 0, z = 0;
    double faceMaxX = 0; // in the block's own coordinates
    int lines = 0;
};

std::vector<Placed> placed(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/tiles_read" + std::to_string(::getpid()) + ".py";
    cadhost_test::writeFile(py, R"PY(
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("INSERT"):
    b = doc.blocks.get(e.dxf.name)
    xs = [v[0] for f in b.query("3DFACE") for v in f.wcs_vertices()]
    print(e.dxf.name, e.dxf.layer, *e.dxf.insert, max(xs) if xs else 0, len(b.query("LINE")))
)PY");
    const dxfcheck::Run r = dxfcheck::run({"/usr/bin/python3", py, dxf});
    EXPECT_TRUE(r.ok()) << r.err;
    std::vector<Placed> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Placed p;
        l >> p.block >> p.layer >> p.x >> p.y >> p.z >> p.faceMaxX >> p.lines;
        if (l) out.push_back(p);
    }
    return out;
}

class RoofTiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing";
    }
    std::vector<Placed> run(const std::string& name, const std::string& script, std::string& said)
    {
        const std::string out = cadhost_test::scratchDir() + "/" + name + ".dxf";
        const cadhost_test::HostRun r =
            cadhost_test::runModuleScript(name, script, {blocksDrawing(), "--save", out});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        said = r.out;
        EXPECT_TRUE(dxfcheck::ezdxfCheck(out).ok());
        return placed(out);
    }
};

// A 1000 x 500 slab (top face at 300) picked on a long side, a 30 x 40 tile, H 23, V 37: 14
// rows from 0 to 481, tiles at x = 0, 23, ..., 989; the last column and the last row cut at the
// outline (the cut ones lose the line), the others whole.
TEST_F(RoofTiles, RowsOverAPitch)
{
    std::string said;
    const std::vector<Placed> all = run("tiles_rows",
                                        "SOLAIO\n@click 4\n0,0\n1000,0\n1000,500\n0,500\n\n\n"
                                        "TEGOLE3D\nOpzioni\n@set 1479 TEGOLA\n@set 1476 23\n@set 1477 37\n@ok\n500,0\n",
                                        said);
    std::vector<Placed> tiles;
    for (const Placed& p : all)
        if (p.layer == "3DTEGOLE") tiles.push_back(p);
    ASSERT_EQ(tiles.size(), 14u * 44u) << said;
    std::set<long> xs, ys;
    int whole = 0;
    for (const Placed& t : tiles) {
        xs.insert(std::lround(t.x));
        ys.insert(std::lround(t.y));
        EXPECT_NEAR(t.z, 300, 1e-6);
        const bool lastColumn = std::lround(t.x) == 989, lastRow = std::lround(t.y) == 481;
        if (!lastColumn && !lastRow) {
            ++whole;
            EXPECT_EQ(t.block, "TEGOLA");
        } else {
            EXPECT_NE(t.block, "TEGOLA");
            EXPECT_EQ(t.lines, 0);
            if (lastColumn) EXPECT_NEAR(t.faceMaxX, 11, 1e-6);
        }
    }
    EXPECT_EQ(whole, 13 * 43);
    EXPECT_EQ(*xs.rbegin(), 989);
    EXPECT_EQ(*ys.rbegin(), 481);
    EXPECT_EQ(xs.size(), 44u);
    EXPECT_EQ(ys.size(), 14u);
}

// A ridge of 100 with 40 long pieces and D 38: whole pieces at 0 and 38, the one at 76 cut at
// the line's end keeping 24; one point alone is asked again; the pieces 15 above the line.
TEST_F(RoofTiles, RidgePieces)
{
    std::string said;
    const std::vector<Placed> all =
        run("tiles_ridge", "COLMI3D\nOpzioni\n@set 1114 COLMO\n@set 1478 38\n@ok\n0,2000,100\n\n0,2000,100\n100,2000,100\n\n",
            said);
    EXPECT_NE(said.find("Occorre selezionare almeno due punti"), std::string::npos) << said;
    std::vector<Placed> pieces;
    for (const Placed& p : all)
        if (p.layer == "3DCOLMO") pieces.push_back(p);
    ASSERT_EQ(pieces.size(), 3u) << said;
    std::sort(pieces.begin(), pieces.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    const double at[] = {0, 38, 76};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pieces[i].x, at[i], 1e-6);
        EXPECT_NEAR(pieces[i].z, 115, 1e-6);
    }
    EXPECT_EQ(pieces[0].block, "COLMO");
    EXPECT_EQ(pieces[1].block, "COLMO");
    EXPECT_NEAR(pieces[2].faceMaxX, 24, 1e-6);
}

// The options dialog refuses a step of 0 and keeps itself open; a missing block ends the
// command before anything is laid; a profile element is not a pitch.
TEST_F(RoofTiles, Refusals)
{
    std::string said;
    const std::vector<Placed> all = run("tiles_refused",
                                        "SOLAIO\n@click 4\n0,0\n1000,0\n1000,500\n0,500\n\n\n"
                                        "TEGOLE3D\nOpzioni\n@set 1476 0\n@ok\n@set 1476 23\n@set 1479 NESSUNO\n@ok\n500,0\n",
                                        said);
    EXPECT_NE(said.find("La <Distanza di posa orizzontale> deve essere maggiore di zero"), std::string::npos) << said;
    EXPECT_NE(said.find("Nome blocco tegola non presente nel disegno."), std::string::npos) << said;
    for (const Placed& p : all) EXPECT_NE(p.layer, "3DTEGOLE");
}

// A tile run is one step back: U takes every tile of it away and leaves the slab.
TEST_F(RoofTiles, OneStepBack)
{
    std::string said;
    const std::vector<Placed> all = run("tiles_undo",
                                        "SOLAIO\n@click 4\n0,0\n1000,0\n1000,500\n0,500\n\n\n"
                                        "TEGOLE3D\nOpzioni\n@set 1479 TEGOLA\n@ok\n500,0\nU\n",
                                        said);
    ASSERT_EQ(all.size(), 1u) << said;
    EXPECT_EQ(all[0].layer, "SOLAI");
}

} // namespace
