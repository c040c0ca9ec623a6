// The SketchUp export's face intake and triangle-pair joining, on corners given directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/sketchup/su_export.h"

namespace {

using faceting::SuFaceRecord;

// Both lists need four entries, because intake reads indexes 0 to 3 unchecked. A triangle repeats
// its last corner. visible[i] belongs to the edge from corner i to the next, the last one closing
// the face.
struct Face {
    std::vector<OdGePoint3d> c;
    std::vector<bool> visible;
    int layer = 1;
};

// A new exporter for each call keeps the rows apart. The faces are returned by value, so they
// outlive it.
std::vector<SuFaceRecord> intake(const std::vector<Face>& faces, bool merge)
{
    CEDFEXPORTDWG e;
    e.setUnits(1.0 / 2.54, 1.0); // one drawing unit is one inch
    for (const Face& f : faces) {
        const OdGePoint3d c[4] = {f.c[0], f.c[1], f.c[2], f.c[3]};
        const bool v[4] = {f.visible[0], f.visible[1], f.visible[2], f.visible[3]};
        e.addFaceCorners(c, v, f.layer, nullptr);
    }
    if (merge) e.mergeTrianglePairs();
    return e.state().records.front().faces;
}

std::string edges(const SuFaceRecord& r)
{
    std::string s;
    for (const auto& c : r.corners) s += c.edge ? '1' : '0';
    return s;
}

TEST(SketchUpExport, FaceIntakeTable)
{
    struct Row {
        const char* name;
        Face face;
        std::vector<std::string> faces; // edge flags of each resulting face, oldest first
    };
    // A flag goes with the edge that starts at its corner. With two equal corners the third edge
    // has no length, so its 0 disappears with it and 1101 becomes 111. The warped face splits
    // between first and third corner, and the new diagonal is hidden in both halves: 11 and 0,
    // then 10 and 0.
    const std::vector<Row> rows = {
        {"planar quadrilateral", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {1, 0, 1, 1}}, {"1011"}},
        {"two equal corners", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}}, {1, 1, 0, 1}}, {"111"}},
        {"warped", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 3}, {0, 10, 0}}, {1, 1, 1, 0}}, {"110", "100"}},
        {"four in a line", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {1, 1, 1, 1}}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<SuFaceRecord> got = intake({r.face}, false);
        ASSERT_EQ(got.size(), r.faces.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(edges(got[i]), r.faces[i]);
    }
}

TEST(SketchUpExport, CoplanarTrianglePairsJoinAcrossTheirHiddenEdge)
{
    // Two triangles of a square sharing the hidden diagonal (0,0)-(10,10), in either direction.
    const Face lower{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}}, {1, 1, 0, 0}};
    // The lower triangle runs along the diagonal from (10,10) back to (0,0); this one runs from
    // (0,0) to (10,10).
    const Face upperOpposite{{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 10, 0}}, {0, 1, 1, 1}};
    const Face upperSame{{{10, 10, 0}, {0, 0, 0}, {0, 10, 0}, {0, 10, 0}}, {0, 1, 1, 1}};
    Face otherLayer = upperOpposite;
    otherLayer.layer = 2;
    // Shares the hidden diagonal too, but its third corner is raised to 4, so a common edge alone
    // must not be enough to join.
    const Face tilted{{{0, 0, 0}, {10, 10, 0}, {0, 10, 4}, {0, 10, 4}}, {0, 1, 1, 1}};
    struct Row {
        const char* name;
        std::vector<Face> faces;
        size_t count;
        size_t corners; // of the face that absorbs
    };
    const std::vector<Row> rows = {
        {"opposite direction", {lower, upperOpposite}, 1, 4},
        {"same direction", {lower, upperSame}, 1, 4},
        {"other layer", {lower, otherLayer}, 2, 3},
        {"not coplanar", {lower, tilted}, 2, 3},
        {"warped face split in two", {{{{0, 0, 0}, {10, 0, 0}, {10, 10, 3}, {0, 10, 0}}, {1, 1, 1, 1}}}, 2, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<SuFaceRecord> got = intake(r.faces, true);
        ASSERT_EQ(got.size(), r.count);
        // Looks for the largest face, so the test does not depend on which of the two absorbs the
        // other.
        size_t most = 0;
        for (const SuFaceRecord& f : got) most = std::max(most, f.corners.size());
        EXPECT_EQ(most, r.corners);
        if (r.count == 1) {
            EXPECT_EQ(edges(got[0]), "1111"); // the outer edges drawn, the diagonal gone
        }
    }
}

TEST(SketchUpExport, NamesAreCutAtACharacterNotInsideOne)
{
    // The name is 260 bytes long. A plain cut at 259 would keep half of the last letter, so the
    // whole letter goes and 258 bytes remain.
    std::string name(258, 'a');
    name += "è"; // two bytes, the second past 259
    EXPECT_EQ(suLimitedText(name), std::string(258, 'a'));
    EXPECT_EQ(suLimitedText("Muro è"), "Muro è");
}

} // namespace
