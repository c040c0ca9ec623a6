// Faces interrupted at openings and pillars: walls drawn with MURO through the console host,
// the object engine's INSERTs added, INTERROMPI run in the host, the saved pieces read by
// ezdxf; erasing the door joins its faces into the original LINEs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/wall_host_run.h"
#include "walls/cuts/wall_cuts.h"

using namespace wallgraph_test;

namespace {

using wallhost_test::SavedLine;

// The wall LINEs of the saved drawing.
std::vector<SavedLine> savedLines(const std::string& dxf) { return wallhost_test::savedLines(dxf, "EDFX2DMURI"); }

bool same(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The saved LINE between the two plan points, in either direction.
const SavedLine* lineBetween(const std::vector<SavedLine>& v, double ax, double ay, double bx, double by)
{
    for (const SavedLine& l : v)
        if ((same(l.x1, ax) && same(l.y1, ay) && same(l.x2, bx) && same(l.y2, by)) ||
            (same(l.x1, bx) && same(l.y1, by) && same(l.x2, ax) && same(l.y2, ay)))
            return &l;
    return nullptr;
}

void addCode(const ads_name e, int code)
{
    addClassCode(e, code);
    ASSERT_EQ(getParametricObjectClassCode(e), code);
}

std::string run(const std::string& name, const std::string& script, const std::string& drawing = "",
                std::string* output = nullptr)
{
    wallhost_test::HostResult r = wallhost_test::runAndSave("cuts_" + name, script, drawing);
    if (output) *output = r.out;
    return r.dxf;
}

// The room of 600 x 400 inside a wall of 30: inner faces on the room's sides, outer faces 30
// outside them.
std::string roomScript() { return std::string(wallhost_test::kOuterWall30) + "0,0\n600,0\n600,400\n0,400\nChiusura\n"; }

} // namespace

TEST(WallCutsThroughHost, TuttoCutsDoorAndPillarKeepingXdataAndErasingTheDoorRejoins)
{
    const std::string base = run("base", roomScript());
    const std::vector<SavedLine> before = savedLines(base);
    const SavedLine* inner = lineBetween(before, 0, 0, 600, 0);
    const SavedLine* outer = lineBetween(before, -30, -30, 630, -30);
    const SavedLine* top = lineBetween(before, 0, 400, 600, 400);
    ASSERT_TRUE(inner && outer && top);
    ASSERT_NE(inner->xdata.find("EDFX"), std::string::npos) << inner->xdata;

    // A door across the bottom wall whose level is off by a rounding error, a pillar across
    // the top wall.
    savedlines::openSavedDrawing(base);
    OpeningData d = straightOpening(260, 350, 0, -30);
    d.insertion[2] = 1e-9;
    ads_name door, pil;
    ASSERT_TRUE(opening(d, door));
    addCode(door, 11);
    ASSERT_TRUE(pillar({{280, 390, 0}, {320, 390, 0}, {320, 440, 0}, {280, 440, 0}}, pil));
    addCode(pil, kPilastroKind);
    const std::string withObjects = cadhost_test::scratchDir() + "/cuts_objects.dxf";
    savedlines::saveCurrentDrawing(withObjects);

    // A pick of a wall face is refused, a pick of nothing asks again, then the whole storey.
    std::string out;
    const std::string cut = run("tutto", "INTERROMPI\n100,0\n300,200\nTutto\n", withObjects, &out);
    EXPECT_NE(out.find("Oggetto non è ne un'apertura ne un pilastro"), std::string::npos) << out;
    const std::vector<SavedLine> after = savedLines(cut);
    ASSERT_FALSE(after.empty()) << out;
    EXPECT_EQ(after.size(), before.size() + 4);
    EXPECT_EQ(lineBetween(after, 0, 0, 600, 0), nullptr);
    struct Piece {
        double ax, ay, bx, by;
        const SavedLine* from;
    };
    const Piece pieces[] = {{0, 0, 260, 0, inner},       {350, 0, 600, 0, inner}, {-30, -30, 260, -30, outer},
                            {350, -30, 630, -30, outer}, {0, 400, 280, 400, top}, {320, 400, 600, 400, top}};
    for (const Piece& p : pieces) {
        const SavedLine* l = lineBetween(after, p.ax, p.ay, p.bx, p.by);
        ASSERT_NE(l, nullptr) << p.ax << "," << p.ay << " " << p.bx << "," << p.by;
        EXPECT_EQ(l->xdata, p.from->xdata);
    }
    EXPECT_NE(lineBetween(after, -30, 430, 280, 430), nullptr);
    EXPECT_NE(lineBetween(after, 320, 430, 630, 430), nullptr);

    // The door erased: each of its faces is one LINE again, with the xdata it had.
    savedlines::openSavedDrawing(cut);
    ads_name ss;
    resbuf* filter = odutBuildList(-3, 1001, kAperturaApp, RTNONE);
    ASSERT_EQ(gcedSSGet("X", nullptr, nullptr, filter, ss), RTNORM);
    odutRelRb(filter);
    ads_name saved;
    ASSERT_EQ(gcedSSName(ss, 0, saved), RTNORM);
    gcedSSFree(ss);
    ads_name cd, ab;
    ASSERT_TRUE(eraseApertureAndRejoinWallLines(saved, cd, ab));
    const std::string rejoined = cadhost_test::scratchDir() + "/cuts_rejoined.dxf";
    savedlines::saveCurrentDrawing(rejoined);
    const std::vector<SavedLine> back = savedLines(rejoined);
    EXPECT_EQ(back.size(), before.size() + 2); // the pillar's cuts stay
    const SavedLine* i2 = lineBetween(back, 0, 0, 600, 0);
    const SavedLine* o2 = lineBetween(back, -30, -30, 630, -30);
    ASSERT_TRUE(i2 && o2);
    EXPECT_EQ(i2->xdata, inner->xdata);
    EXPECT_EQ(o2->xdata, outer->xdata);
}
