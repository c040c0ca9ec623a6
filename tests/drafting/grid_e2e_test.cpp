// MAGLIA as a user runs it in the console host, its dialog answered with @ lines, the saved
// drawing read back by ezdxf (audit clean): the axis lines at the positions worked out by hand,
// one LINE per interval with the overhang at both ends, the labels of the columns and the rows,
// the grid layer locked, refused intervals kept out.
//   ./dev run build/tests/scratch/test_drafting_e2e/grid_default.dxf --svg g.svg   to look at it
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drafting/grid.h" // kMsgGridIntervals
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/drafting/drafting_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

struct Grid {
    std::multiset<std::string> lines; // "x0 y0 x1 y1 z" rounded
    std::vector<std::pair<std::string, std::vector<double>>> labels; // text, insertion x y, circle centre x y
    std::string lineLayer;
    int lockedFlag = 0;
    std::string raw;
};

std::string key(double a, double b, double c, double d, double z)
{
    // Either direction of a line is the same line.
    if (std::make_pair(c, d) < std::make_pair(a, b)) std::swap(a, c), std::swap(b, d);
    std::ostringstream o;
    o << std::lround(a) << " " << std::lround(b) << " " << std::lround(c) << " " << std::lround(d) << " "
      << std::lround(z);
    return o.str();
}

Grid gridOf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
print("AUDIT", len(a.errors), len(a.fixes))
for e in d.modelspace():
    if e.dxftype() == "LINE":
        print("LINE", e.dxf.layer, *e.dxf.start, *e.dxf.end)
    elif e.dxftype() == "INSERT":
        text = [b.dxf.text for b in d.blocks[e.dxf.name] if b.dxftype() == "TEXT"]
        circ = [b.dxf.center for b in d.blocks[e.dxf.name] if b.dxftype() == "CIRCLE"]
        c = circ[0] if circ else (0, 0, 0)
        print("LABEL", text[0] if text else "-", e.dxf.insert[0], e.dxf.insert[1], e.dxf.insert[0] + c[0], e.dxf.insert[1] + c[1])
for l in d.layers:
    if "MAGLIA" in l.dxf.name:
        print("LAYER", l.dxf.name, l.dxf.flags)
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    Grid g;
    g.raw = r.out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag;
        l >> tag;
        if (tag == "AUDIT") {
            int e = -1, f = -1;
            l >> e >> f;
            EXPECT_EQ(e + f, 0) << line;
        } else if (tag == "LINE") {
            double v[6];
            l >> g.lineLayer;
            for (double& x : v) l >> x;
            EXPECT_DOUBLE_EQ(v[2], v[5]);
            g.lines.insert(key(v[0], v[1], v[3], v[4], v[2]));
        } else if (tag == "LABEL") {
            std::string text;
            std::vector<double> v(4);
            l >> text >> v[0] >> v[1] >> v[2] >> v[3];
            g.labels.emplace_back(text, v);
        } else if (tag == "LAYER") {
            std::string name;
            int flags = 0;
            l >> name >> flags;
            if (name == g.lineLayer || g.lineLayer.empty()) g.lockedFlag = flags & 4;
        }
    }
    return g;
}

std::string run(const std::string& name, const std::string& script, std::string* out = nullptr)
{
    return drafting_test::runScript(name, script, out, "", true);
}

// The lines of a grid of c columns and r rows from (x0, y0), worked out as the user draws them
// by hand: one per interval between nodes, the outer ones reaching s beyond the outer nodes.
std::multiset<std::string> expectedLines(int c, int r, double h, double v, double s, double x0, double y0, double z)
{
    std::multiset<std::string> want;
    for (int i = 0; i < c; ++i)
        for (int j = 0; j + 1 < r; ++j)
            want.insert(key(x0 + i * h, y0 + j * v - (j == 0 ? s : 0), x0 + i * h,
                            y0 + (j + 1) * v + (j + 2 == r ? s : 0), z));
    for (int j = 0; j < r; ++j)
        for (int i = 0; i + 1 < c; ++i)
            want.insert(key(x0 + i * h - (i == 0 ? s : 0), y0 + j * v, x0 + (i + 1) * h + (i + 2 == c ? s : 0),
                            y0 + j * v, z));
    return want;
}

TEST(Grid, TheDefaultGridHasItsLinesWhereTheHandPutsThemAndItsLabelsOutside)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const Grid g = gridOf(run("grid_default", "MAGLIA\n@ok\n\n"));
    EXPECT_EQ(g.lines.size(), 8u * 7 + 8 * 7) << g.raw;
    EXPECT_EQ(g.lines, expectedLines(8, 8, 200, 200, 10, 0, 0, 0));
    EXPECT_EQ(g.lineLayer, "EDFX2DMAGLIA$0");
    EXPECT_EQ(g.lockedFlag, 4);
    std::vector<std::string> below, left;
    for (const auto& [text, v] : g.labels) {
        if (std::fabs(v[1] + 10) < 1e-9) {
            below.push_back(text);
            EXPECT_LT(v[3], -10); // the circle below the axis's end
            EXPECT_NEAR(v[2], v[0], 1e-9);
        } else if (std::fabs(v[0] + 10) < 1e-9) {
            left.push_back(text);
            EXPECT_LT(v[2], -10);
            EXPECT_NEAR(v[3], v[1], 1e-9);
        } else {
            ADD_FAILURE() << "a label at " << v[0] << "," << v[1];
        }
    }
    EXPECT_EQ(below, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(left, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST(Grid, ThirtyColumnsAtALevelAndATypedOriginAreLabelledPastZ)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const Grid g = gridOf(run("grid_thirty", "MAGLIA\n@set 1262 30\n@set 1260 3\n@set 1261 150\n@set 1259 100\n"
                                             "@set 1263 300\n@check 1313 1\n@check 1310 0\n@check 1311 1\n@set 1268 9\n"
                                             "@ok\n100,50\n"));
    EXPECT_EQ(g.lines, expectedLines(30, 3, 150, 100, 10, 100, 50, 300));
    EXPECT_EQ(g.lineLayer, "EDFX2DMAGLIA$300");
    std::vector<std::string> below, above, right;
    for (const auto& [text, v] : g.labels) {
        if (std::fabs(v[1] - 40) < 1e-9) below.push_back(text);
        else if (std::fabs(v[1] - 260) < 1e-9) above.push_back(text);
        else if (std::fabs(v[0] - (100 + 29 * 150 + 10)) < 1e-9) right.push_back(text);
    }
    ASSERT_EQ(below.size(), 30u) << g.raw;
    EXPECT_EQ(below, above);
    EXPECT_EQ(below[25], "Z");
    EXPECT_EQ(below[26], "AA");
    EXPECT_EQ(below[29], "AD");
    EXPECT_EQ(right, (std::vector<std::string>{"9", "10", "11"}));
}

TEST(Grid, RefusedIntervalsAndEscapeDrawNothingWrong)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    struct Row {
        const char* name;
        std::string script;
        std::size_t lines;
        const char* message;
    };
    const Row rows[] = {
        {"grid_zero_interval", "MAGLIA\n@set 1261 0\n@ok\n@set 1261 -5\n@ok\n@set 1261 100\n@set 1262 2\n@set 1260 2\n@ok\n\n",
         2 + 2, kMsgGridIntervals},
        {"grid_not_a_number", "MAGLIA\n@set 1259 due\n@ok\n@cancel\n", 0, ""},
        {"grid_cancelled", "MAGLIA\n@cancel\n", 0, ""},
        {"grid_escape_origin", "MAGLIA\n@ok\n*cancel*\n", 0, ""},
        {"grid_one_row", "MAGLIA\n@set 1260 1\n@ok\n\n", 7, ""},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        std::string out;
        const Grid g = gridOf(run(r.name, r.script, &out));
        EXPECT_EQ(g.lines.size(), r.lines) << g.raw;
        if (*r.message) {
            EXPECT_NE(out.find(r.message), std::string::npos) << out;
        }
    });
}

} // namespace
