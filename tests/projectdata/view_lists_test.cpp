/*
 * Checks how view lists are parsed and how they decide which layers a view mode shows, without a
 * drawing: the lists are given as text and the layers as plain strings. A parsed list first sorts
 * a layer name into the 2D or 3D family, and a plan then combines that family with the mode to
 * give on or off for each layer. The matcher is passed in as a function, so a small recursive one
 * takes the place of the host's. The files are touched just to show what a failed read leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projectdata/view_lists.h"

namespace {

// Enough of the host's wildcard syntax for these lists: '*' any run, '?' one character.
bool simpleMatch(std::string_view s, std::string_view p)
{
    if (p.empty()) return s.empty();
    // A star first tries to match nothing, then takes one character and tries again with the same
    // pattern. Letters are compared exactly, so any tolerance of case seen in the tests comes from
    // the functions under test.
    if (p[0] == '*') return simpleMatch(s, p.substr(1)) || (!s.empty() && simpleMatch(s.substr(1), p));
    return !s.empty() && (p[0] == '?' || p[0] == s[0]) && simpleMatch(s.substr(1), p.substr(1));
}

using Strings = std::vector<std::string>;

} // namespace

// A heading counts by its first three characters in either case, so "v3dx" opens the 3D section.
// Lines before the first heading and after END are dropped, blank lines are skipped, and a missing
// END shows only in hasEnd.
TEST(VxdList, SectionsByTheirFirstThreeCharacters)
{
    struct Case {
        const char* bytes;
        bool v2d, end;
        Strings w2d, w3d;
    } cases[] = {
        {"V2D\r\n2D*\r\nV3D\r\n3D*\r\nEND\r\n", true, true, {"2D*"}, {"3D*"}},
        {"v2d\n2D*\nv3dx\n3D*\nend\n", true, true, {"2D*"}, {"3D*"}},
        {"testo libero\nV3D\nV2D\nA*\nB*\nV3D\n\nC*\nEND qualcosa\nD*\n", true, true, {"A*", "B*"}, {"C*"}},
        {"V2D\n2D*\nV3D\n3D*\n", true, false, {"2D*"}, {"3D*"}}, // no END
        {"2D*\n3D*\n", false, false, {}, {}},
        {"V2D\n2D*\nEND\n3D*\n", true, true, {"2D*"}, {}},
        {"", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        VxdList l = parseVxdList(c.bytes);
        EXPECT_EQ(l.hasV2d, c.v2d) << c.bytes;
        EXPECT_EQ(l.hasEnd, c.end) << c.bytes;
        EXPECT_EQ(l.wildcards2d, c.w2d) << c.bytes;
        EXPECT_EQ(l.wildcards3d, c.w3d) << c.bytes;
    }
}

TEST(VxdList, FamilyOfALayer)
{
    // The 2D section is tried first: EDFX2DMURI$300 also matches EDFX* in the 3D section but still
    // gives 1. EDFXQUOTE matches EDFX* alone and gives 0, and a name in neither section gives -1.
    const VxdList l = parseVxdList("V2D\nEDFX2D*\n2D*\nV3D\nEDFX3D*\n3D*\nEDFX*\nEND\n");
    struct Case {
        const char* name;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {"EDFX2DMURI$300", true, 1},
        {"edfx2dmuri$300", true, 1},
        {"edfx2dmuri$300", false, -1},
        {"EDFX3DMURI$0", true, 0},
        {"3DTETTO", false, 0},
        {"EDFXQUOTE", true, 0},
        {"0", true, -1},
        {"DEFPOINTS", true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getLayerFamilyVisibility(l, c.name, 1, 0, simpleMatch, c.ignoreCase), c.expected) << c.name;
    EXPECT_EQ(getLayerFamilyVisibility(parseVxdList("2D*\n"), "2DMURI", 1, 0, simpleMatch, true), -1);
    // Without a matcher no family can be found, so the answer is -1 even for a name that is in the
    // list.
    EXPECT_EQ(getLayerFamilyVisibility(l, "2DMURI", 1, 0, nullptr, true), -1);

    // Mode 50 shows 2D, 51 shows 3D, 69 shows both and 0 shows neither.
    EXPECT_TRUE(viewModeShows2d(50) && viewModeShows2d(69) && !viewModeShows2d(51));
    EXPECT_TRUE(viewModeShows3d(51) && viewModeShows3d(69) && !viewModeShows3d(50));
    EXPECT_FALSE(viewModeShows2d(0) || viewModeShows3d(0));
}

TEST(LayerListFile, OneWildcardPerLine)
{
    EXPECT_EQ(parseLayerListFile("3DSOLAI*\r\n\r\n*SOLAI*\r\n  \r\nEDFX2DSOLAI*"),
              (Strings{"3DSOLAI*", "*SOLAI*", "EDFX2DSOLAI*"}));
    // Starts with an entry so that the check proves a failed read empties the list; hasV2d is set
    // below for the same reason.
    Strings w{"x"};
    EXPECT_FALSE(readLayerListFile("/nessun/file/VLTETTI.LST", w));
    EXPECT_TRUE(w.empty());
    VxdList l;
    l.hasV2d = true;
    EXPECT_FALSE(readVxdListFile("/nessun/file/VXD.LST", l));
    EXPECT_FALSE(l.hasV2d);
}

TEST(VxdList, PlanOfAViewMode)
{
    const VxdList l = parseVxdList("V2D\r\nedfx2d*\r\nV3D\r\nEDFX3D*\r\nEND\r\n");
    // Layer 0 is in no family and must be missing from each plan. The others keep the spelling of
    // the drawing even where the list differs in case.
    const Strings layers = {"0", "EDFX2DMURI$300", "edfx3dmuri$300", "EDFX2DQ_E$0"};
    using Plan = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(planViewMode(l, kViewModePlan, layers, simpleMatch),
              (Plan{{"EDFX2DMURI$300", true}, {"EDFX2DQ_E$0", true}, {"edfx3dmuri$300", false}}));
    EXPECT_EQ(planViewMode(l, kViewMode3d, layers, simpleMatch),
              (Plan{{"EDFX2DMURI$300", false}, {"EDFX2DQ_E$0", false}, {"edfx3dmuri$300", true}}));
    EXPECT_EQ(planViewMode(l, kViewModeBoth, layers, simpleMatch),
              (Plan{{"EDFX2DMURI$300", true}, {"EDFX2DQ_E$0", true}, {"edfx3dmuri$300", true}}));
    EXPECT_EQ(planViewMode(l, 0, layers, simpleMatch),
              (Plan{{"EDFX2DMURI$300", false}, {"EDFX2DQ_E$0", false}, {"edfx3dmuri$300", false}}));
    // A list without headings has no families, so the plan is empty and not one that turns
    // everything off.
    EXPECT_TRUE(planViewMode(parseVxdList("2D*\n"), kViewModePlan, layers, simpleMatch).empty());

    // 3DSOLAI_L matches both wildcards but is returned once, and the result follows the order of
    // the layers, not that of the wildcards.
    EXPECT_EQ(layersMatchingList({"3dsolai*", "*SOLAI*"}, {"3DSOLAI_L", "2DSOLAI", "0", "3dsolai"}, simpleMatch),
              (Strings{"3DSOLAI_L", "2DSOLAI", "3dsolai"}));
}
