// Sections and elevations of the example house through the console host: the house of
// examples/casa.scr with its door, windows and pillar on a storey 300 high, its 3-D walls made
// by M3D, a pitched roof of 3DFACEs and a round chimney that is a 3DSOLID (read from its SAT
// data); then EDFXGENSEZ with typed points (a section across the house and the south
// elevation), EDFXSELSEZ into a box and EDFXSEZVISTA after the chimney is erased. The saved
// drawing is read back by ezdxf, audited, and the views' LINEs are checked where a draughtsman
// expects them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "db/OdDbModeler.h"
#include "host/gcdb.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_views.h"
#include "tests/walls/saved_lines_helpers.h"

namespace {

const std::string kSource = EDFX_SOURCE_DIR;

// A vertical cylinder as SAT text: its side between two circles and two discs.
std::vector<std::string> satCylinder(double x, double y, double z0, double z1, double r)
{
    char b[8][200];
    std::snprintf(b[0], sizeof b[0], "cone-surface $-1 -1 $-1 %g %g %g 0 0 1 %g 0 0 1 I I 0 1 %g forward I I I I #", x, y,
                  z0, r, r);
    std::snprintf(b[1], sizeof b[1], "plane-surface $-1 -1 $-1 %g %g %g 0 0 1 1 0 0 forward_v I I I I #", x, y, z1);
    std::snprintf(b[2], sizeof b[2], "plane-surface $-1 -1 $-1 %g %g %g 0 0 1 1 0 0 forward_v I I I I #", x, y, z0);
    std::snprintf(b[3], sizeof b[3], "ellipse-curve $-1 -1 $-1 %g %g %g 0 0 1 %g 0 0 1 I I #", x, y, z0, r);
    std::snprintf(b[4], sizeof b[4], "ellipse-curve $-1 -1 $-1 %g %g %g 0 0 1 %g 0 0 1 I I #", x, y, z1, r);
    std::snprintf(b[5], sizeof b[5], "point $-1 -1 $-1 %g %g %g #", x + r, y, z0);
    std::snprintf(b[6], sizeof b[6], "point $-1 -1 $-1 %g %g %g #", x + r, y, z1);
    return {"21200 0 1 0",
            "@8 edfxtest @12 ACIS 21.0 NT @24 Thu Jan 01 00:00:00 2026",
            "1 9.9999999999999995e-007 1e-010",
            "body $-1 -1 $-1 $1 $-1 $-1 #",
            "lump $-1 -1 $-1 $-1 $2 $0 #",
            "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #",
            "face $-1 -1 $-1 $4 $6 $2 $-1 $7 forward single #",
            "face $-1 -1 $-1 $5 $8 $2 $-1 $9 forward single #",
            "face $-1 -1 $-1 $-1 $10 $2 $-1 $11 reversed single #",
            "loop $-1 -1 $-1 $12 $13 $3 #",
            b[0],
            "loop $-1 -1 $-1 $-1 $14 $4 #",
            b[1],
            "loop $-1 -1 $-1 $-1 $15 $5 #",
            b[2],
            "loop $-1 -1 $-1 $-1 $16 $3 #",
            "coedge $-1 -1 $-1 $13 $13 $15 $17 forward $6 $-1 #",
            "coedge $-1 -1 $-1 $14 $14 $16 $18 forward $8 $-1 #",
            "coedge $-1 -1 $-1 $15 $15 $13 $17 reversed $10 $-1 #",
            "coedge $-1 -1 $-1 $16 $16 $14 $18 reversed $12 $-1 #",
            "edge $-1 -1 $-1 $19 0 $19 6.2831853071795862 $13 $21 forward @7 unknown #",
            "edge $-1 -1 $-1 $20 0 $20 6.2831853071795862 $14 $22 forward @7 unknown #",
            "vertex $-1 -1 $-1 $17 $23 #",
            "vertex $-1 -1 $-1 $18 $24 #",
            b[3],
            b[4],
            b[5],
            b[6],
            "End-of-ACIS-data"};
}

void face(const char* layer, OdGePoint3d a, OdGePoint3d b, OdGePoint3d c, OdGePoint3d d)
{
    OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, layer, 10, &a.x, 11, &b.x, 12, &c.x, 13, &d.x, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
}

struct House {
    std::string dxf;
    std::string chimney; // the 3DSOLID's handle
};

// The house of the example script, a storey of 300, its 3-D walls; a gable roof over it (eaves
// at 300 along y = -60 and 860, ridge at 520 along y = 400) and the chimney, r 30 at (250, 500)
// from 350 to 600.
House buildHouse()
{
    House h;
    const std::string base = cadhost_test::scratchDir() + "/house_base.dxf";
    const std::string script =
        "PREFPIANI\n@set 1306 300\n@ok\n" + cadhost_test::readFile(kSource + "/examples/casa.scr") + "M3D\n\n";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", base});
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("house_base", script, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    savedlines::openSavedDrawing(base);
    const OdGePoint3d e1(-30, -60, 300), e2(1030, -60, 300), r1(-30, 400, 520), r2(1030, 400, 520),
        e3(-30, 860, 300), e4(1030, 860, 300);
    face("3DTETTI", e1, e2, r2, r1);
    face("3DTETTI", r1, r2, e4, e3);
    face("3DTETTI", {0, -30, 300}, {0, 830, 300}, {0, 400, 500}, {0, 400, 500});
    face("3DTETTI", {1000, -30, 300}, {1000, 830, 300}, {1000, 400, 500}, {1000, 400, 500});
    OdDb3dSolidPtr chimney = OdDb3dSolid::createObject();
    chimney->setAcisData(satCylinder(250, 500, 350, 600, 30));
    OdDbObjectId id;
    EXPECT_EQ(appendToModelSpace(chimney.get(), &id), 0);
    h.chimney = id.handle().ascii();
    h.dxf = cadhost_test::scratchDir() + "/house_roofed.dxf";
    savedlines::saveCurrentDrawing(h.dxf);
    return h;
}

const SavedInsert* insertAt(const SavedViews& v, double x, double y)
{
    for (const SavedInsert& i : v.inserts)
        if (std::fabs(i.at.x - x) < 1e-9 && std::fabs(i.at.y - y) < 1e-9) return &i;
    return nullptr;
}

bool vertical(const SavedLine& l, double x, double y0, double y1, double tol = 1e-6)
{
    return std::fabs(l.a.x - x) < tol && std::fabs(l.b.x - x) < tol &&
           std::fabs(std::min(l.a.y, l.b.y) - y0) < tol && std::fabs(std::max(l.a.y, l.b.y) - y1) < tol;
}

bool horizontal(const SavedLine& l, double y, double x0, double x1, double tol = 1e-6)
{
    return std::fabs(l.a.y - y) < tol && std::fabs(l.b.y - y) < tol &&
           std::fabs(std::min(l.a.x, l.b.x) - x0) < tol && std::fabs(std::max(l.a.x, l.b.x) - x1) < tol;
}

int count(const std::vector<SavedLine>& lines, const char* layer, const auto& test)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const SavedLine& l) { return l.layer == layer && test(l); }));
}

// The LINEs of the view within a plan box.
int linesWithin(const std::vector<SavedLine>& lines, double x0, double y0, double x1, double y1)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const SavedLine& l) {
        return std::min(l.a.x, l.b.x) >= x0 && std::max(l.a.x, l.b.x) <= x1 && std::min(l.a.y, l.b.y) >= y0 &&
               std::max(l.a.y, l.b.y) <= y1;
    }));
}

} // namespace

TEST(HouseViewsThroughHost, SectionElevationAndBoxedViewOfTheExampleHouseWithRoofAndChimney)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const House house = buildHouse();
    const std::string out = cadhost_test::scratchDir() + "/house_views.dxf";
    const std::string svg = cadhost_test::scratchDir() + "/house_views.svg";
    // A section across the house at x = 600 seen from the east, the south elevation, and the
    // north elevation of the objects selected, fitted into a box 500 x 300.
    const std::string views = "EDFXGENSEZ\n600,-300\n600,1100\n1500,400\n0,-1500\n"
                              "EDFXGENSEZ\n-200,-400\n1200,-400\n600,-1000\n0,-3000\n"
                              "EDFXSELSEZ\n1200,1300\n-200,1300\n600,2000\n2000,-3000\n2500,-2700\nALL\n\n";
    const cadhost_test::HostRun r = cadhost_test::runModuleScript("house_views", views, {house.dxf, "--save", out, "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("non leggibile"), std::string::npos) << r.out;
    const SavedViews v = readSavedViews(out); // strict and audited
    const SavedInsert* section = insertAt(v, 0, -1500);
    const SavedInsert* south = insertAt(v, 0, -3000);
    const SavedInsert* boxed = insertAt(v, 2000, -3000);
    ASSERT_TRUE(section && south && boxed);

    // The section: view x = world y + 60 (the roof's eave at y = -60 is its left end), view
    // y = height. The outer walls are cut on both faces over the storey's height, red lines.
    const std::vector<SavedLine> s = v.linesOf(section->block);
    for (double x : {30.0, 60.0, 860.0, 890.0})
        EXPECT_EQ(count(s, "EDFXSEZIONE_SEZ", [&](const SavedLine& l) { return vertical(l, x, -1500, -1200); }), 1) << x;
    // The roof is cut along its two pitches, from the eaves to the ridge.
    EXPECT_EQ(count(s, "EDFXSEZIONE_SEZ", [&](const SavedLine& l) { return std::fabs(std::max(l.a.y, l.b.y) + 980) < 1e-6; }), 2);
    // Beyond the plane: the chimney drawn whole, seen through the cut-open attic, from 350 to
    // 600 (a hexagon: its radius of 30 is divided into six chords, so it shows 30 sin 60 either
    // side of y = 500); the partition's face at x = 505 from 0 to 300 with its bottom edge.
    const double half = 30 * std::sqrt(3.0) / 2;
    EXPECT_EQ(count(s, "EDFXSEZIONE", [&](const SavedLine& l) { return horizontal(l, -900, 560 - half, 560 + half, 1e-6); }), 1);
    // Its top and bottom and the three edges of its side that face the observer.
    EXPECT_EQ(linesWithin(s, 560 - half - 1e-6, -1150 - 1e-6, 560 + half + 1e-6, -900 + 1e-6), 5);
    EXPECT_GE(count(s, "EDFXSEZIONE", [&](const SavedLine& l) { return std::fabs(l.a.y + 1500) < 1e-6 && std::fabs(l.b.y + 1500) < 1e-6; }), 1);
    // Nothing of the view lies below the ground or above the chimney.
    EXPECT_EQ(linesWithin(s, -1e9, -1500 - 1e-6, 1e9, -900 + 1e-6), static_cast<int>(s.size()));

    // The south elevation: nothing is cut; the eaves and the ridge of the roof over the whole
    // front, the chimney's top above the ridge, the door's opening in the front wall.
    const std::vector<SavedLine> e = v.linesOf(south->block);
    EXPECT_EQ(count(e, "EDFXSEZIONE_SEZ", [](const SavedLine&) { return true; }), 0);
    EXPECT_EQ(count(e, "EDFXSEZIONE", [](const SavedLine& l) { return horizontal(l, -2700, 0, 1060); }), 1);
    EXPECT_EQ(count(e, "EDFXSEZIONE", [](const SavedLine& l) { return horizontal(l, -2480, 0, 1060); }), 1);
    EXPECT_EQ(count(e, "EDFXSEZIONE", [](const SavedLine& l) { return horizontal(l, -2400, 250, 310, 1e-3); }), 1);
    int doorJambs = 0;
    for (const SavedLine& l : e)
        if (l.layer == "EDFXSEZIONE" && std::fabs(l.a.x - l.b.x) < 1e-6 && std::fabs(std::min(l.a.y, l.b.y) + 3000) < 1e-6 &&
            std::fabs(std::max(l.a.y, l.b.y) + 2790) < 1e-6 && l.a.x > 30 && l.a.x < 600)
            ++doorJambs;
    EXPECT_GE(doorJambs, 2);
    // Below the ridge the chimney is hidden by the front pitch.
    EXPECT_EQ(linesWithin(e, 250 + 1e-3, -2700 + 1e-3, 310 - 1e-3, -2480 - 1e-3), 0);

    // The boxed view: only the empty marker and the level points in its data, the lines fitted
    // into 500 x 300 from the insertion point, as large as the box lets them be.
    EXPECT_EQ(boxed->xdata.count("EDFXP$_$VISTASEZ-"), 0u);
    const std::vector<SavedLine> b = v.linesOf(boxed->block);
    ASSERT_FALSE(b.empty());
    double maxx = -1e300, maxy = -1e300, minx = 1e300, miny = 1e300;
    for (const SavedLine& l : b) {
        maxx = std::max({maxx, l.a.x, l.b.x});
        maxy = std::max({maxy, l.a.y, l.b.y});
        minx = std::min({minx, l.a.x, l.b.x});
        miny = std::min({miny, l.a.y, l.b.y});
    }
    EXPECT_NEAR(minx, 2000, 1e-6);
    EXPECT_NEAR(miny, -3000, 1e-6);
    EXPECT_LE(maxx, 2500 + 1e-6);
    EXPECT_LE(maxy, -2700 + 1e-6);
    EXPECT_TRUE(std::fabs(maxx - 2500) < 1e-6 || std::fabs(maxy + 2700) < 1e-6);

    // The plot draws the views' lines on their layers.
    const std::string plot = cadhost_test::readFile(svg);
    EXPECT_NE(plot.find("data-layer=\"EDFXSEZIONE_SEZ\""), std::string::npos);
    EXPECT_NE(plot.find("data-layer=\"EDFXSEZIONE\""), std::string::npos);

    // The chimney erased and the views regenerated from the model: its lines are gone from both,
    // the rest stands as it was.
    const std::string regen = cadhost_test::scratchDir() + "/house_regen.dxf";
    const cadhost_test::HostRun g = cadhost_test::runModuleScript(
        "house_regen", "ERASE\n#" + house.chimney + "\n\nEDFXSEZVISTA\nALL\n\n", {out, "--save", regen});
    ASSERT_EQ(g.status, 0) << g.out << g.err;
    const SavedViews w = readSavedViews(regen);
    const SavedInsert* section2 = insertAt(w, 0, -1500);
    const SavedInsert* south2 = insertAt(w, 0, -3000);
    ASSERT_TRUE(section2 && south2);
    EXPECT_NE(section2->block, section->block);
    const std::vector<SavedLine> s2 = w.linesOf(section2->block), e2 = w.linesOf(south2->block);
    EXPECT_EQ(linesWithin(s2, 560 - half - 1e-6, -1150 - 1e-6, 560 + half + 1e-6, -900 + 1e-6), 0);
    EXPECT_EQ(count(e2, "EDFXSEZIONE", [](const SavedLine& l) { return horizontal(l, -2400, 250, 310, 1e-3); }), 0);
    for (double x : {30.0, 60.0, 860.0, 890.0})
        EXPECT_EQ(count(s2, "EDFXSEZIONE_SEZ", [&](const SavedLine& l) { return vertical(l, x, -1500, -1200); }), 1) << x;
    EXPECT_TRUE(insertAt(w, 2000, -3000)) << "the view of a selection is not regenerated";
}
