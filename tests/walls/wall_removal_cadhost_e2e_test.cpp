// CMURO through the console host: walls drawn with MURO (openings added as the object engine's
// INSERTs and cut with INTERROMPI), one wall removed, the saved drawing read by ezdxf. Every
// face left, cut and healed is where a hand computation puts it; U gives the drawing back;
// without a wall to remove nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_edit_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "walls/edits/wall_removal.h"

using namespace wallgraph_test;
using namespace walledit_test;

namespace {

const std::string kOuter =
    "MURO\n@select 1001 Muro esterno 30\n@set 1066 30\n@focus 1067\n@check 1068 1\n@click 1072\n";
const std::string kPartition = "MURO\n@select 1001 Tramezzo 10\n@set 1066 10\n@focus 1067\n@click 1073\n";

std::string path(const std::string& name) { return cadhost_test::scratchDir() + "/cmuro_" + name + ".dxf"; }

cadhost_test::HostRun run(const std::string& name, const std::string& script, const std::string& drawing = "")
{
    return runScript("cmuro_", name, script, drawing);
}

std::vector<Face> lines(const std::string& dxf) { return savedlines::savedLines(dxf); }

// The short partition gone from its two T junctions: the through faces' two pieces on each
// side are one LINE again.
std::vector<Face> houseWithoutShortPartition()
{
    return houseWith({{kPart, 0, 395, 495, 395},
                      {kPart, 0, 405, 495, 405},
                      {kExt, 0, 800, 0, 405},
                      {kExt, 0, 395, 0, 0},
                      {kPart, 495, 0, 495, 395},
                      {kPart, 495, 405, 495, 800}},
                     {{kExt, 0, 0, 0, 800}, {kPart, 495, 0, 495, 800}});
}

std::string undoPart(const std::string& dxf) { return cadhost_test::savedDrawingPart(dxf); }

std::string handleOf(const ads_name e)
{
    resbuf* l = gcdbEntGet(e);
    std::string h;
    for (resbuf* p = l; p; p = p->rbnext)
        if (p->restype == 5) h = p->resval.rstring;
    odutRelRb(l);
    return h;
}

bool hasEntity(const std::string& dxf, const std::string& handle)
{
    dxfcheck::Run r = dxfcheck::ezdxfCheck(dxf);
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out.find("\"handle\": \"" + handle + "\"") != std::string::npos;
}

} // namespace

TEST(WallRemovalThroughHost, RemovesTheWallAndHealsTheFacesItMet)
{
    const double t225 = std::tan(gPi / 8.0);
    const double s60 = std::sin(gPi / 3.0);
    struct Case {
        const char* name;
        std::string drawing;
        const char* pick;
        std::vector<Face> want;
    } cases[] = {
        // The short partition ends in T on the outer wall and on the long partition.
        {"t", house(), "200,395", houseWithoutShortPartition()},
        // The outer wall under the first room: its inner face goes, its outer face is split at
        // the stretch (0 to 495) and each piece meets the face beside it at their crossing.
        {"split", house(), "200,-30",
         houseWith({{kExt, -30, -30, 1030, -30}, {kExt, 0, 0, 495, 0}, {kExt, 0, 395, 0, 0}, {kPart, 495, 0, 495, 395}},
                   {{kExt, -30, -30, 0, -30},
                    {kExt, 495, -30, 1030, -30},
                    {kExt, 0, 395, 0, -30},
                    {kPart, 495, 395, 495, -30}})},
        // One arm of an L: the longer outer face keeps the piece at the corner, which closes
        // the other arm with its inner face carried to the corner.
        {"l",
         kOuter + "0,0\n1000,0\n1000,800\n\n",
         "1000,400",
         {{kExt, 0, -30, 1030, -30}, {kExt, 0, 0, 1030, 0}, {kExt, 1030, -30, 1030, 0}}},
        // The arm of an obtuse corner (135 degrees): the outer face reaching 30 tan 22.5 beyond
        // the overlap goes too; the two faces left are parallel, so the end stays open.
        {"obtuse",
         kOuter + "0,0\n1000,0\n1400,400\n\n",
         "1200,200",
         {{kExt, 0, -30, 1000 + 30 * t225, -30}, {kExt, 0, 0, 1000, 0}}},
        // A wall closed at both ends by a LINE across it: each closing face is the neighbour
        // of both faces at its end and goes too.
        {"caps",
         kOuter + "0,0\n1000,0\n\n-LAYER\nMake\n" + kExt + "\n\nLINE\n0,0\n0,-30\n\nLINE\n1000,-30\n1000,0\n\n",
         "500,0",
         {}},
        // A partition meeting a wall at 60 and 120 degrees: its face on the obtuse side starts
        // 10 / tan 60 before the other, within the allowance 1.7 x 10 x tan 30, so it goes
        // whole and the wall's face is one LINE again.
        {"oblique",
         kOuter + "0,0\n1000,0\n\n" + kPartition + "300,0\n500," + std::to_string(400 * s60) + "\n\n",
         nullptr,
         {{kExt, 0, -30, 1000, -30}, {kExt, 0, 0, 1000, 0}}},
    };
    for (Case& c : cases) {
        std::string pick = c.pick ? c.pick : "";
        if (!c.pick) { // on the partition's face on the obtuse side, halfway
            std::ostringstream s;
            s.precision(12);
            s << 300 - 5 / s60 + 100 << "," << 200 * s60;
            pick = s.str();
        }
        const std::string name = c.name, before = path(name + "_before"), after = path(name + "_after");
        const std::string script = c.drawing + saveAs(before) + "CMURO\n" + pick + "\n" + saveAs(after) + "U\n";
        run(name + "_undone", script);
        const std::vector<Face> was = lines(before);
        expectFaces(lines(after), c.want, was, name);
        // One undo step gives the drawing back.
        EXPECT_TRUE(undoPart(path(name + "_undone")) == undoPart(before))
            << name << ": U did not give the drawing back";
    }
}

TEST(WallRemovalThroughHost, OpeningsStandingInTheStretchGoWithIt)
{
    // The house with a door (cut into the faces), an arc opening's record and, in the long
    // partition, a door that is not in the stretch.
    run("openings_base", house());
    savedlines::openSavedDrawing(path("openings_base"));
    ads_name door, arcOpening, other;
    ASSERT_TRUE(opening(straightOpening(200, 280, 395, 405), door)); // jambs at x 200 and 280
    addClassCode(door, kAperturaStraight);
    OpeningData a;
    a.kind = kAperturaArc;
    a.insertion = {325, 2000, 0};
    a.jamb1 = {{300, 395, 0}, {300, 405, 0}};
    a.jamb2 = {{350, 395, 0}, {350, 405, 0}};
    ASSERT_TRUE(opening(a, arcOpening));
    OpeningData o = straightOpening(600, 700, 0, 10);
    for (auto& p : o.jamb1) p = {495 + p[1], p[0], 0};
    for (auto& p : o.jamb2) p = {495 + p[1], p[0], 0};
    ASSERT_TRUE(opening(o, other));
    const std::string doorH = handleOf(door), arcH = handleOf(arcOpening), otherH = handleOf(other);
    const std::string withOpenings = path("openings_in");
    savedlines::saveCurrentDrawing(withOpenings);

    // The L of the corner case with a corner opening at the corner, cut into the four faces.
    run("corner_base", kOuter + "0,0\n1000,0\n1000,800\n\n");
    savedlines::openSavedDrawing(path("corner_base"));
    OpeningData k;
    k.kind = kAperturaCorner;
    k.corner1 = {1000, 0, 0};
    k.corner2 = {1030, -30, 0};
    k.jamb1 = {{900, -30, 0}, {900, 0, 0}};
    k.jamb2 = {{1030, 100, 0}, {1000, 100, 0}};
    ads_name corner;
    ASSERT_TRUE(opening(k, corner));
    addClassCode(corner, kAperturaCorner);
    const std::string cornerH = handleOf(corner);
    const std::string cornerIn = path("corner_in");
    savedlines::saveCurrentDrawing(cornerIn);

    const std::string openingsBefore = path("openings_before"), cornerBefore = path("corner_before");
    run("openings", "INTERROMPI\nTutto\n" + saveAs(openingsBefore) + "CMURO\n100,395\n", withOpenings);
    run("corner", "INTERROMPI\nTutto\n" + saveAs(cornerBefore) + "CMURO\n1000,400\n", cornerIn);

    // The door had cut the partition's faces: all four pieces go with it.
    EXPECT_EQ(lines(openingsBefore).size(), 20u);
    expectFaces(lines(path("openings")), houseWithoutShortPartition(), lines(openingsBefore), "openings");
    EXPECT_FALSE(hasEntity(path("openings"), doorH));
    EXPECT_FALSE(hasEntity(path("openings"), arcH));
    EXPECT_TRUE(hasEntity(path("openings"), otherH));
    EXPECT_TRUE(hasEntity(openingsBefore, doorH));

    // The corner opening goes and the arm left has its faces back up to the corner; they are
    // parallel, so its end stays open.
    const std::vector<Face> cut = lines(cornerBefore);
    EXPECT_EQ(cut.size(), 4u);
    expectFaces(lines(path("corner")), {{kExt, 0, 0, 1000, 0}, {kExt, 0, -30, 1030, -30}}, cut, "corner");
    EXPECT_FALSE(hasEntity(path("corner"), cornerH));
    EXPECT_TRUE(hasEntity(cornerBefore, cornerH));
}

TEST(WallRemovalThroughHost, NothingChangesWithoutAWallToRemove)
{
    const std::string faces = "-LAYER\nMake\nEDFX2DMURI$0\n\nLINE\n0,0\n100,0\n\n";
    struct Case {
        const char* name;
        std::string drawing, answers;
        const char* message; // null: none
    } cases[] = {
        // The face across starts over the picked face's end and runs away from it: the two
        // face each other nowhere, the stretch would come out reversed.
        {"reversed", faces + "LINE\n99,5\n250,80\n\n", "99.5,0\n", kMsgFacadesDoNotOverlap},
        {"alone", faces, "50,0\n", kMsgNoOppositeFacade},
        {"too_far", faces + "LINE\n0,70\n100,70\n\n", "50,0\n", kMsgNoOppositeFacade},
        {"cancel", house(), "*cancel*\n", nullptr},
        {"miss_then_cancel", house(), "3000,3000\n*cancel*\n", nullptr},
        {"enter", house(), "\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("none_") + c.name, before = path(name + "_before");
        cadhost_test::HostRun r = run(name, c.drawing + saveAs(before) + "CMURO\n" + c.answers);
        if (c.message) {
            EXPECT_NE(r.out.find(c.message + 1), std::string::npos) << name << ": " << r.out;
        } else {
            EXPECT_EQ(r.out.find("Non si riesce"), std::string::npos) << name << ": " << r.out;
        }
        EXPECT_TRUE(undoPart(path(name)) == undoPart(before)) << name << ": the drawing changed";
    }
}
