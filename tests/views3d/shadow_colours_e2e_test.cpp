// EDFXGOMBRE through the console host on a drawing of 300 panels standing one behind the other,
// each stepped back and to the right of the one before: every panel but the first receives the
// shadow of the one in front of it, a receiving plane of its own, so the planes' numbers run
// past 255. Read back by ezdxf (audited): with colouring by plane each plane's fills take its
// number up to 255 and its outlines up to 256 (BYLAYER).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/views3d/saved_views.h"
#include "tests/walls/saved_lines_helpers.h"

namespace {

constexpr int kPanels = 300;

std::string scratch(const std::string& name) { return cadhost_test::scratchDir() + "/" + name + std::to_string(getpid()); }

// Panel i: 100 x 100 in the plane y = 2 i, from x = 20 i.
std::string panelsDrawing()
{
    gch::resetHost();
    for (int i = 0; i < kPanels; ++i) {
        const double x = 20.0 * i, y = 2.0 * i;
        const OdGePoint3d a(x, y, 0), b(x + 100, y, 0), c(x + 100, y, 100), d(x, y, 100);
        OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, "PANNELLI", 10, &a.x, 11, &b.x, 12, &c.x, 13, &d.x, RTNONE));
        EXPECT_EQ(gcdbEntMake(l.get()), RTNORM);
    }
    const std::string dxf = scratch("shadow_panels_in") + ".dxf";
    savedlines::saveCurrentDrawing(dxf);
    return dxf;
}

} // namespace

TEST(ShadowColoursThroughHost, PlanesPast255TakeColour255ForFillsAndByLayerForOutlines)
{
    ASSERT_TRUE(dxfcheck::haveEzdxf());
    const std::string in = panelsDrawing();
    const std::string out = scratch("shadow_panels_out") + ".dxf";
    // The sun to the south-west, 45 degrees up; the south elevation inserted at 0,3000.
    const std::string script = "EDFXPREFOMBRE\n@set 1325 225\n@set 1326 45\n@ok\n"
                               "EDFXGOMBRE\n-100,-50\n6200,-50\n3000,-500\n0,3000\n";
    const cadhost_test::HostRun r =
        cadhost_test::runModuleScript("shadow_panels" + std::to_string(getpid()), script, {in, "--save", out});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const SavedViews v = readSavedViews(out); // strict and audited
    ASSERT_EQ(v.inserts.size(), 1u) << r.out;
    std::map<int, int> fills, outlines; // colour -> count
    for (const SavedHatch& h : v.hatchesOf(v.inserts[0].block)) ++fills[h.colour];
    for (const SavedLine& l : v.linesOf(v.inserts[0].block))
        if (l.layer.find("OMBRE") != std::string::npos) ++outlines[l.colour];
    // One shadow on each panel behind the first, numbered 1 .. 299 in some order.
    int total = 0;
    for (const auto& [c, n] : fills) total += n;
    EXPECT_EQ(total, kPanels - 1);
    ASSERT_FALSE(fills.empty());
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(fills.begin()->first, 1);
    EXPECT_EQ(fills.rbegin()->first, 255);
    EXPECT_EQ(fills.size(), 255u); // every colour 1 .. 255 once, 255 for the rest
    EXPECT_EQ(fills[255], kPanels - 1 - 254);
    EXPECT_EQ(outlines.begin()->first, 1);
    EXPECT_EQ(outlines.rbegin()->first, 256);
    EXPECT_EQ(outlines.size(), 256u);
    // Plane 255 alone has colour 255 on its outlines; those past it are BYLAYER.
    EXPECT_GT(outlines[256], 3 * outlines[255]);
    std::remove(in.c_str());
    std::remove(out.c_str());
}
