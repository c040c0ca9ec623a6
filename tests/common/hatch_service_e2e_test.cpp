// The saved drawing of the hatch generators read by ezdxf, and the plot's pattern lines in
// process and through the console host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cadhost/svg_plot.h"
#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "projectdata/hatch_service.h"
#include "common/hostutil.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "hatch_service_fixture.h"
#include "projectdata/layer_defs.h"
#include "tests/tools/dxf_check.h"

namespace {

using namespace hatchtest;

// The saved drawing: ezdxf reads every hatch clean with its pattern, scale, angle, loops and
// islands; the platform reads it back the same; the plot draws the pattern lines.
TEST_F(HatchServiceTest, SavedDrawingAndPlotShowThePatterns)
{
    double angle = 30, scale = 2, offset = 0;
    {
        Rings r(rings({kSquare, kHole}));
        generatePatternHatch(r.p, "EDFXSOLAI$0", angle, scale, offset, "ANSI31", 2, 0);
    }
    {
        std::vector<P3> floor = kSquare;
        for (auto& p : floor) p.x += 200;
        Rings r(rings({floor}));
        generateFloorHatch(r.p, "PAVIMENTI", 45, 1, "PIETRA");
    }
    {
        std::ofstream(dir_ + "/MIOPAV.pat") << "*MIOPAV, Pavimento di prova\r\n0, 0,0, 0,25\r\n90, 0,0, 0,25\r\n";
        std::vector<P3> floor = kSquare;
        for (auto& p : floor) p.y += 200;
        Rings r(rings({floor}));
        generateFloorHatch(r.p, "PAVIMENTI", 0, 1, "MIOPAV");
    }
    {
        std::vector<P3> face{{400, 0, 0}, {600, 0, 0}, {600, 0, 300, 1}, {400, 0, 300}};
        Rings r(rings({face}));
        double s = 2;
        generatePatternHatchAnonymousBlock(r.p, "EDFX3DMURIT$0", angle, s, "AR-SAND", nullptr);
    }
    const std::string path = dir_ + "/hatches.dxf";
    ASSERT_EQ(odDxfWriteFile(db(), path), eOk);

    OdDbDatabasePtr back;
    ASSERT_EQ(odDxfReadFile(path, back), eOk);
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(back->getModelSpaceId(), OdDb::kForRead);
        int hatches = 0;
        for (OdDbObjectId id : ms->entityIds()) {
            OdDbObjectPointer<OdDbHatch> h(id, OdDb::kForRead);
            if (h.openStatus() != eOk) continue;
            ++hatches;
            EXPECT_FALSE(h->patternLines().empty()) << h->patternName();
        }
        EXPECT_EQ(hatches, 3);
    }

    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    dxfcheck::Run check = dxfcheck::ezdxfCheck(path);
    ASSERT_TRUE(check.ok()) << check.out << check.err;
    const std::string query = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for space in [doc.modelspace()] + [b for b in doc.blocks if b.name.startswith("*U")]:
    for h in space.query("HATCH"):
        loops = ";".join("%d:%d" % (p.path_type_flags & 1, len(p.vertices)) for p in h.paths)
        x = h.get_xdata("EDFX5$_$TRATTEGGI-") if h.has_xdata("EDFX5$_$TRATTEGGI-") else []
        print("%s %d %.3f %.3f %s %d %d" % (h.dxf.pattern_name, h.dxf.pattern_type, h.dxf.pattern_scale,
              h.dxf.pattern_angle, loops, len(h.pattern.lines), len(x)))
for i in doc.modelspace().query("INSERT"):
    x = i.get_xdata("EDFX5$_$TRATTEGGI-")
    print("INSERT", x[0].value, x[3].value, len(x))
)";
    dxfcheck::Run q = dxfcheck::python({"-c", query, path});
    ASSERT_TRUE(q.ok()) << q.err;
    // Record after its name: 9 fixed items, then "{", 4 points, "}" for the outline and the same for
    // the island.
    EXPECT_NE(q.out.find("ANSI31 1 2.000 30.000 1:4;0:4 1 21\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("PIETRA 1 1.000 45.000 1:4 2 0\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("AR-SAND 1 2.000 30.000 1:4 3 0\n"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("MIOPAV 2 1.000 0.000 1:4 2 0\n"), std::string::npos) << q.out;
    // Mode 3, its pattern, and a 1070 edge flag after each of the four points.
    EXPECT_NE(q.out.find("INSERT 3 AR-SAND 19\n"), std::string::npos) << q.out;

    std::ostringstream svg;
    std::string error;
    ASSERT_TRUE(cadhost::plotModelSpaceSvg(back.get(), svg, error)) << error;
    auto count = [&](const std::string& layer) {
        size_t n = 0;
        const std::string tag = "data-layer=\"" + layer + "\"";
        for (size_t at = svg.str().find(tag); at != std::string::npos; at = svg.str().find(tag, at + 1)) ++n;
        return n;
    };
    // Beyond the loops' outlines: ANSI31 at spacing 6.4 across a 100 square gives some 20 lines.
    EXPECT_GT(count("3DSOLAI_H"), 20u);
    EXPECT_GT(count("PAVIMENTI"), 10u);

    // The console host plots the saved drawing the same way.
    const std::string svgPath = dir_ + "/hatches.svg";
    dxfcheck::Run host = dxfcheck::run({EDFX_CADHOST, "--no-module", "--quiet", "-c", "", path, "--svg", svgPath});
    ASSERT_TRUE(host.ok()) << host.out << host.err;
    const std::string plotted = testfiles::readFile(svgPath);
    size_t lines = 0;
    for (size_t at = plotted.find("data-layer=\"3DSOLAI_H\""); at != std::string::npos;
         at = plotted.find("data-layer=\"3DSOLAI_H\"", at + 1))
        ++lines;
    EXPECT_EQ(lines, count("3DSOLAI_H"));
}

} // namespace
