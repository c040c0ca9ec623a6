// The survey tools as a user types them in the console host, the saved drawings read back by
// ezdxf (audit clean): TRIANG1 on a wall line of the example house and TRIANG2 on a typed side
// give the triangle worked out by hand from the three lengths; lengths that make no triangle
// are asked again; PSUP covers a sloped square with two faces whose shared diagonal is hidden;
// LINV hides the picked edge of a face.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/drafting/drafting_host_run.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

namespace {

struct Entity {
    std::string type, layer;
    int flags = 0;
    std::vector<double> v; // LINE: two points; 3DFACE: four corners
};

std::vector<Entity> entitiesOf(const std::string& dxf)
{
    const dxfcheck::Run r = dxfcheck::python({"-c", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
print("AUDIT", len(a.errors) + len(a.fixes), "-")
for e in d.modelspace():
    if e.dxftype() == "LINE":
        print("LINE", e.dxf.layer, 0, *e.dxf.start, *e.dxf.end)
    elif e.dxftype() == "3DFACE":
        print("3DFACE", e.dxf.layer, e.dxf.get("invisible", 0), *[x for v in e.wcs_vertices() for x in v])
)", dxf});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::vector<Entity> v;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Entity e;
        l >> e.type >> e.layer;
        if (e.type == "AUDIT") {
            EXPECT_EQ(e.layer, "0") << line;
            continue;
        }
        l >> e.flags;
        for (double x; l >> x;) e.v.push_back(x);
        v.push_back(e);
    }
    return v;
}

std::string run(const std::string& name, const std::string& script, std::string* out = nullptr,
                const std::string& drawing = "")
{
    return drafting_test::runScript(name, script, out, drawing);
}

double dist(const std::vector<double>& v, int i, int j)
{
    return std::hypot(v[3 * i] - v[3 * j], v[3 * i + 1] - v[3 * j + 1], v[3 * i + 2] - v[3 * j + 2]);
}

std::vector<Entity> ofLayer(const std::vector<Entity>& all, const std::string& layer)
{
    std::vector<Entity> v;
    for (const Entity& e : all)
        if (e.layer == layer) v.push_back(e);
    return v;
}

TEST(Survey, Triang2DrawsTheTriangleOfTheThreeLengthsOnTheChosenSide)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    struct Row {
        const char* name;
        const char* side;
        double y;
    };
    const Row rows[] = {{"triang2_above", "2,3", 2.4}, {"triang2_below", "2,-3", -2.4}};
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        const auto lines = ofLayer(
            entitiesOf(run(r.name, std::string("TRIANG2\n\n0,0\n5,0\n3\n4\n") + r.side + "\n")), "EDFX2DMURI$0");
        ASSERT_EQ(lines.size(), 2u);
        for (const Entity& l : lines) {
            EXPECT_NEAR(l.v[3], 1.8, 1e-9);
            EXPECT_NEAR(l.v[4], r.y, 1e-9);
        }
        // The right angle at the far end: 3, 4 and 5.
        EXPECT_NEAR(dist(lines[0].v, 0, 1), 3, 1e-9);
        EXPECT_NEAR(dist(lines[1].v, 0, 1), 4, 1e-9);
    });
}

TEST(Survey, Triang1OnAWallOfTheHouseAsksAgainUntilTheLengthsMakeATriangle)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::filesystem::path dir = cadhost_test::scratchDir() + "/house_triang1";
    cadhost_test::runExampleHouse(dir);
    const std::string house = (dir / "casa.dxf").string();
    std::string out;
    // The back wall's outer face picked near its left end; 100 and 5000 make no triangle, nor
    // does a zero side; then 400 and 500; the new side inside the house (below the wall).
    const std::vector<Entity> after =
        entitiesOf(run("triang1_house", "TRIANG1\nMURI<>\n\n300,830\n100\n5000\n0\n100\n400\n500\n300,500\n", &out,
                       house));
    EXPECT_NE(out.find("Il nome del layer non è valido per AutoCAD"), std::string::npos) << out;
    std::size_t retries = 0;
    for (std::size_t at = 0; (at = out.find("Punto di intersezione non calcolabile", at)) != std::string::npos; ++at)
        ++retries;
    EXPECT_EQ(retries, 2u) << out;
    const std::vector<Entity> before = entitiesOf(house);
    ASSERT_EQ(after.size(), before.size() + 1);
    const Entity& side = after.back();
    EXPECT_EQ(side.layer, "EDFX2DMURI$0");
    // Starts at an end of the picked wall line, 400 long, its far end 500 from the other end.
    bool found = false;
    for (const Entity& w : before) {
        if (w.type != "LINE") continue;
        for (int end = 0; end < 2; ++end) {
            const double* a = &w.v[3 * end];
            const double* b = &w.v[3 * (1 - end)];
            if (std::hypot(a[0] - side.v[0], a[1] - side.v[1]) > 1e-9) continue;
            if (std::fabs(std::hypot(b[0] - side.v[3], b[1] - side.v[4]) - 500) > 1e-6) continue;
            found = std::fabs(a[1] - 830) < 20 && std::hypot(b[0] - a[0], b[1] - a[1]) > 300;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_NEAR(dist(side.v, 0, 1), 400, 1e-9);
    EXPECT_LT(side.v[4], side.v[1]); // on the side of the point given
}

TEST(Survey, PsupCoversASlopedSquareAndLinvHidesThePickedEdge)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::string out;
    const std::vector<Entity> all = entitiesOf(
        run("psup_square", "PSUP\n\n0,0,0\n100,0,0\n100,100,50\n0,100,50\n\nLINV\n50,0,0\n*cancel*\n", &out));
    ASSERT_EQ(all.size(), 2u) << out;
    double area = 0;
    int hidden = 0, seen = 0;
    for (const Entity& f : all) {
        area += dist(f.v, 0, 1) * dist(f.v, 1, 2) * std::sin(std::acos(
                    ((f.v[3] - f.v[0]) * (f.v[6] - f.v[3]) + (f.v[4] - f.v[1]) * (f.v[7] - f.v[4]) +
                     (f.v[5] - f.v[2]) * (f.v[8] - f.v[5])) /
                    (dist(f.v, 0, 1) * dist(f.v, 1, 2)))) / 2;
        // The diagonal from (0,0,0) to (100,100,50) is hidden in both faces.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const bool diagonal = (dist(f.v, i, j) > 149 && dist(f.v, i, j) < 151);
            if (diagonal) {
                ++seen;
                hidden += (f.flags >> i) & 1;
            }
        }
    }
    EXPECT_NEAR(area, 100 * std::hypot(100, 50), 1e-6);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(hidden, 2);
    // LINV on the bottom edge of the face that holds it: that edge's bit is set.
    int bottom = 0;
    for (const Entity& f : all)
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if (std::fabs(f.v[3 * i + 1]) < 1e-9 && std::fabs(f.v[3 * j + 1]) < 1e-9 && dist(f.v, i, j) > 99)
                bottom += (f.flags >> i) & 1;
        }
    EXPECT_EQ(bottom, 1);
}

TEST(Survey, RefusedInputDrawsNothing)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    struct Row {
        const char* name;
        std::string script;
        const char* message;
    };
    const Row rows[] = {
        {"psup_collinear", "PSUP\n\n0,0\n50,0\n100,0\n\n", "Non è possibile definire il piano di definizione"},
        {"psup_two_points", "PSUP\n\n0,0\n50,0\n\n", "Occorre selezionare almeno tre punti"},
        {"psup_escape", "PSUP\n\n0,0\n50,0\n*cancel*\n", ""},
        {"triang2_escape_side", "TRIANG2\n\n0,0\n5,0\n3\n4\n*cancel*\n", ""},
        {"triang2_not_a_number", "TRIANG2\n\n0,0\n5,0\ntre\n*cancel*\n", ""},
        {"linv_line", "LINE\n0,0\n100,0\n\nLINV\n50,0\n*cancel*\n", "Entità non è una superficie 3DFACCIA"},
        {"triang1_not_a_line", "CIRCLE\n0,0\n50\nTRIANG1\n\n50,0\n*cancel*\n", "Entità selezionata non è una linea"},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        std::string out;
        const std::vector<Entity> all = entitiesOf(run(r.name, r.script, &out));
        std::size_t ours = 0;
        for (const Entity& e : all) ours += e.type == "3DFACE" || e.layer != "0";
        EXPECT_EQ(ours, 0u) << out;
        if (*r.message) {
            EXPECT_NE(out.find(r.message), std::string::npos) << out;
        }
    });
}

} // namespace
