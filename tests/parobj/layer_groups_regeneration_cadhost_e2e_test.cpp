// GRUPPIG on the example house through the console host: with the 3-D layers left out of the
// groups to generate, "&Rigenera" makes every object again without its 3-D entities, where it
// stands and in its walls; OK only stores the groups and the objects keep what they had.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "house_run.h"
#include "house_expected.h"
#include "tests/tools/dxf_check.h"

namespace {

// Every parametric object: handle, insertion point, rotation and the entity counts of the
// block it shows ("3D" for the entities on 3-D layers, "2D" for the others).
const char* kObjectBlocks = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("INSERT"):
    if not e.has_xdata("EDFX5$_$PARAMETRI-"):
        continue
    three = two = 0
    for b in doc.blocks[e.dxf.name]:
        if b.dxf.layer.upper().startswith("3D") or b.dxf.layer.upper().startswith("EDFX3D"):
            three += 1
        else:
            two += 1
    print(e.dxf.handle, "%.2f,%.2f" % (e.dxf.insert[0], e.dxf.insert[1]), "%.2f" % e.dxf.rotation, two, three)
)PY";

struct Object {
    std::string at, rotation;
    int plan = 0, solid = 0;
};

std::map<std::string, Object> readObjects(const std::string& dxf)
{
    const std::string py = cadhost_test::scratchDir() + "/blocchi_oggetti.py";
    cadhost_test::writeFile(py, kObjectBlocks);
    const dxfcheck::Run r = dxfcheck::python({py, dxf});
    EXPECT_TRUE(r.ok()) << r.err << r.out;
    std::map<std::string, Object> out;
    std::istringstream lines(r.out);
    for (std::string handle; lines >> handle;) {
        Object o;
        lines >> o.at >> o.rotation >> o.plan >> o.solid;
        out[handle] = o;
    }
    return out;
}

TEST(LayerGroupsOnTheHouse, RigeneraMakesTheObjectsAgainWithTheGroupsAndOkKeepsThem)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf missing (./dev setup)";
    const std::string house = houserun::houseDrawing();
    const std::map<std::string, Object> before = readObjects(house);
    ASSERT_EQ(before.size(), 6u); // a door, two windows, a corner window, a pillar, an arch
    for (const auto& [h, o] : before) EXPECT_GT(o.solid, 0) << h;

    struct Case {
        const char* name;
        const char* button;
        bool regenerated;
    };
    for (const Case& k : {Case{"gruppi_ok", "@ok", false}, Case{"gruppi_rigenera", "@click 1085", true}}) {
        SCOPED_TRACE(k.name);
        cadhost_test::HostRun run;
        const std::string dxf =
            houserun::runOn(k.name, std::string("GRUPPIG\n@set 102 3D*\n@click 5\n") + k.button + "\n", house, &run);
        EXPECT_EQ(run.out.find("non disponibile"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("non rigenerato"), std::string::npos) << run.out;
        const std::map<std::string, Object> after = readObjects(dxf);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [h, o] : before) {
            ASSERT_TRUE(after.count(h)) << h;
            const Object& a = after.at(h);
            EXPECT_EQ(a.at, o.at) << h;
            EXPECT_EQ(a.rotation, o.rotation) << h;
            EXPECT_EQ(a.plan, o.plan) << h;
            EXPECT_EQ(a.solid, k.regenerated ? 0 : o.solid) << h;
        }
        // The walls stay cut at the objects as they were.
        std::string error;
        const auto walls = house::readBack(dxf, cadhost_test::scratchDir(), error);
        ASSERT_TRUE(error.empty()) << error;
        std::multiset<std::string> lines, expectedLines;
        for (const std::string& l : walls)
            if (l.rfind("INSERT", 0) != 0) lines.insert(l);
        for (const std::string& l : house::readBack(house, cadhost_test::scratchDir(), error))
            if (l.rfind("INSERT", 0) != 0) expectedLines.insert(l);
        EXPECT_EQ(lines, expectedLines);
    }
}

} // namespace
