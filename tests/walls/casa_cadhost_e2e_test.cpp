// The example house drawn with MURO through the console host: every face where a hand
// computation puts it (mitred outer corners, the outline opened where the partitions meet it),
// on the wall layers of the storey, with the wall type attached; the drawing audits clean in an
// independent reader and the plot shows the faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "db/OdDb.h"
#include "dxf/OdDxf.h"
#include "tests/tools/dxf_check.h"

namespace {

using Face = std::tuple<std::string, long, long, long, long>;

long r(double v) { return std::lround(v); }

std::string firstXdataText(const OdDbObject* o, const char* app)
{
    resbuf* xd = o->xData(app);
    std::string t;
    for (resbuf* p = xd; p; p = p->rbnext)
        if (p->restype == 1000) {
            t = p->resval.rstring;
            break;
        }
    odutRelRb(xd);
    return t;
}

TEST(ExampleHouse, FacesOfTheWallsDrawnThroughTheConsoleHost)
{
    const std::filesystem::path dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string dxf = (dir / "casa.dxf").string(), svg = (dir / "casa.svg").string();
    const std::string cmd = std::string(EDFX_CADHOST) + " --module " + EDFX_MODULE + " --quiet --script " +
                            EDFX_SOURCE_DIR + "/examples/casa_muri.scr --save " + dxf + " --svg " + svg + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    ASSERT_EQ(pclose(p), 0) << out;

    OdDbDatabasePtr db;
    ASSERT_EQ(odDxfReadFile(dxf, db), eOk);
    std::set<Face> lines;
    int arcs = 0;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    for (OdDbObjectId id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        EXPECT_FALSE(firstXdataText(e.object(), "EDFX5$_$DATITIPOMURO-").empty()) << e->layer();
        EXPECT_EQ(e->colorIndex(), 256);
        if (OdDbLine* l = OdDbLine::cast(e.object()).get()) {
            OdGePoint3d a = l->startPoint(), b = l->endPoint();
            lines.insert({l->layer(), r(a.x), r(a.y), r(b.x), r(b.y)});
        } else if (OdDbArc::cast(e.object()).get()) {
            ++arcs;
            EXPECT_EQ(e->layer(), "EDFX2DMURICA$0");
        }
    }
    const std::string ext = "EDFX2DMURIEST$0", part = "EDFX2DTRAMEZZI$0", ca = "EDFX2DMURICA$0";
    const std::set<Face> expected = {
        // Outer faces of the closed outline, mitred at the corners.
        {ext, -30, -30, 1030, -30},
        {ext, 1030, -30, 1030, 830},
        {ext, 1030, 830, -30, 830},
        {ext, -30, 830, -30, -30},
        // Inner faces, opened where the partitions meet them.
        {ext, 0, 0, 495, 0},
        {ext, 505, 0, 1000, 0},
        {ext, 1000, 0, 1000, 800},
        {ext, 1000, 800, 505, 800},
        {ext, 495, 800, 0, 800},
        {ext, 0, 800, 0, 405},
        {ext, 0, 395, 0, 0},
        // The long partition, opened where the short one meets it, and the short one.
        {part, 505, 0, 505, 800},
        {part, 495, 0, 495, 395},
        {part, 495, 405, 495, 800},
        {part, 0, 395, 495, 395},
        {part, 0, 405, 495, 405},
        // The straight part of the concrete wall.
        {ca, 1100, 185, 1300, 185},
        {ca, 1100, 215, 1300, 215},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(arcs, 2);

    if (dxfcheck::haveEzdxf()) {
        dxfcheck::Run check = dxfcheck::ezdxfCheck(dxf);
        EXPECT_TRUE(check.ok()) << check.err << check.out;
    }
    std::ifstream in(svg);
    std::stringstream plot;
    plot << in.rdbuf();
    const std::string s = plot.str();
    EXPECT_NE(s.find("<svg"), std::string::npos);
    size_t drawn = 0;
    for (size_t at = s.find("data-layer=\"EDFX2DMURI"); at != std::string::npos;
         at = s.find("data-layer=\"EDFX2DMURI", at + 1))
        ++drawn;
    EXPECT_GE(drawn, 13u);
}

} // namespace
