// The hatches of cut areas on the example house through the console host: the house of
// examples/casa.scr with its 3-D walls between a floor slab and a ceiling slab, cut across by
// EDFXGENSEZ; the saved drawing read back by ezdxf (audited). The walls' faces have no cut
// lines of their own at top and bottom: each wall cut is closed through the slabs' lines and
// filled by one HATCH, each slab by its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/views3d/face_scenes.h"
#include "tests/walls/saved_lines_helpers.h"
#include "tests/cadhost/library_host_run.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_views.h"

namespace {

const std::string kSource = EDFX_SOURCE_DIR;

double shoelace(const std::vector<OdGePoint3d>& p)
{
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::fabs(a) / 2;
}

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
Box boxOf(const std::vector<OdGePoint3d>& p)
{
    Box b;
    for (const OdGePoint3d& q : p) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

const SavedInsert* viewAt(const SavedViews& v, double x, double y)
{
    for (const SavedInsert& i : v.inserts)
        if (std::fabs(i.at.x - x) < 1e-9 && std::fabs(i.at.y - y) < 1e-9) return &i;
    return nullptr;
}

} // namespace

TEST(CutHatchesThroughHost, EachWallCutOfTheExampleHouseIsHatchedOverItsOutline)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const std::string out = cadhost_test::scratchDir() + "/cut_hatch_house.dxf";
    const std::string svg = cadhost_test::scratchDir() + "/cut_hatch_house.svg";
    // A storey of 300, the house, its 3-D walls; slabs 20 thick under and over them.
    const std::string base = cadhost_test::scratchDir() + "/cut_hatch_base.dxf";
    const std::string make =
        "PREFPIANI\n@set 1306 300\n@ok\n" + cadhost_test::readFile(kSource + "/examples/casa.scr") + "M3D\n\n";
    std::vector<std::string> args = cadhost_test::librarySupport({"APERTURE", "STRUTTURE"});
    args.insert(args.end(), {"--save", base});
    const cadhost_test::HostRun b = cadhost_test::runModuleScript("cut_hatch_base", make, args);
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    savedlines::openSavedDrawing(base);
    for (double z : {-20.0, 300.0})
        for (const face_scenes::Quad& q : face_scenes::box(-50, -50, z, 1100, 900, 20)) face_scenes::addFace(q);
    const std::string slabs = cadhost_test::scratchDir() + "/cut_hatch_slabs.dxf";
    savedlines::saveCurrentDrawing(slabs);
    // A section at x = 600 seen from the east.
    const cadhost_test::HostRun r = cadhost_test::runModuleScript(
        "cut_hatch_house", "EDFXGENSEZ\n600,-300\n600,1100\n1500,400\n0,-1500\n", {slabs, "--save", out, "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const SavedViews v = readSavedViews(out);
    const SavedInsert* view = viewAt(v, 0, -1500);
    ASSERT_NE(view, nullptr) << r.out;
    const std::vector<SavedHatch> hatches = v.hatchesOf(view->block);
    std::vector<SavedLine> cuts;
    for (const SavedLine& l : v.linesOf(view->block))
        if (l.layer == "EDFXSEZIONE_SEZ") cuts.push_back(l);
    auto onACutLine = [&](const OdGePoint3d& p) {
        return std::any_of(cuts.begin(), cuts.end(), [&](const SavedLine& l) {
            return std::fabs(std::hypot(l.b.x - l.a.x, l.b.y - l.a.y) - std::hypot(p.x - l.a.x, p.y - l.a.y) -
                             std::hypot(l.b.x - p.x, l.b.y - p.y)) < 1e-6;
        });
    };
    // View x = world y + 50 (the slabs begin at y = -50), view y = height - 1480; the outer
    // walls stand outside the plan's lines, from y = -30 to 0 and from 800 to 830.
    struct Expected {
        const char* what;
        double x0, y0, x1, y1;
    };
    const Expected expected[] = {
        {"the front wall", 20, -1480, 50, -1180}, {"the back wall", 850, -1480, 880, -1180},
        {"the floor slab", 0, -1500, 900, -1480}, {"the ceiling slab", 0, -1180, 900, -1160}};
    ASSERT_EQ(hatches.size(), std::size(expected)) << r.out;
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.what);
        const auto h = std::find_if(hatches.begin(), hatches.end(), [&](const SavedHatch& s) {
            const Box b = boxOf(s.outline);
            return std::fabs(b.x0 - x.x0) < 1e-6 && std::fabs(b.y0 - x.y0) < 1e-6 && std::fabs(b.x1 - x.x1) < 1e-6 &&
                   std::fabs(b.y1 - x.y1) < 1e-6;
        });
        ASSERT_NE(h, hatches.end());
        EXPECT_EQ(h->layer, "EDFXSEZIONI_H");
        EXPECT_EQ(h->pattern, "ANSI31");
        EXPECT_EQ(h->loops, 1);
        EXPECT_TRUE(h->closed);
        // A rectangle's outline: its area is its box's, every vertex on a drawn cut line.
        EXPECT_NEAR(shoelace(h->outline), (x.x1 - x.x0) * (x.y1 - x.y0), 1e-6);
        for (const OdGePoint3d& p : h->outline) EXPECT_TRUE(onACutLine(p)) << p.x << "," << p.y;
    }
    EXPECT_EQ(r.out.find("rimaste aperte"), std::string::npos) << r.out;
    EXPECT_NE(cadhost_test::readFile(svg).find("data-layer=\"EDFXSEZIONI_H\""), std::string::npos);

    // Without the slabs nothing joins the walls' faces: no hatch, and the four face lines left
    // open are counted.
    const std::string bare = cadhost_test::scratchDir() + "/cut_hatch_bare.dxf";
    const cadhost_test::HostRun o = cadhost_test::runModuleScript(
        "cut_hatch_bare", "EDFXGENSEZ\n600,-300\n600,1100\n1500,400\n0,-1500\n", {base, "--save", bare});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("Linee di taglio di muri rimaste aperte, senza tratteggio: 4"), std::string::npos) << o.out;
    const SavedViews w = readSavedViews(bare);
    const SavedInsert* bareView = viewAt(w, 0, -1500);
    ASSERT_NE(bareView, nullptr) << o.out;
    EXPECT_TRUE(w.hatchesOf(bareView->block).empty());
}
