// Wall joints made through the console host on walls drawn with MURO: each case draws its
// walls, runs ANGOLO, T, CROCE or CTESTA with its picks, saves, and the wall LINEs read back
// by ezdxf must be where a hand computation puts them, each piece with its face's xdata.
// Refused selections, Escape and bad picks leave the saved drawing as the walls alone left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "host/gcdb.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/tools/table_rows.h"
#include "tests/walls/wall_host_run.h"
#include "walls/cuts/wall_joints.h"

namespace {

// A centred wall of 30 between two points, on EDFX2DMURICA$0.
std::string wall(const std::string& from, const std::string& to)
{
    return "MURO\n@select 1001 Muro in c.a. 30\n@set 1066 30\n@focus 1067\n@click 1073\n" + from + "\n" + to + "\n\n";
}

using Line = wallhost_test::SavedLine;
using wallhost_test::HostResult;

// The wall LINEs of a saved drawing (the walls are on EDFX2DMURICA$0).
std::vector<Line> wallLines(const std::string& dxf) { return wallhost_test::savedLines(dxf, "EDFX2DMURI"); }

// A segment as a sortable key: rounded ends, the lower end first unless the direction counts.
using Key = std::array<long, 4>;
Key keyOf(double x1, double y1, double x2, double y2, bool directed)
{
    Key k{std::lround(x1 * 1000), std::lround(y1 * 1000), std::lround(x2 * 1000), std::lround(y2 * 1000)};
    if (!directed && std::make_pair(k[2], k[3]) < std::make_pair(k[0], k[1])) k = {k[2], k[3], k[0], k[1]};
    return k;
}

std::vector<Key> keys(const std::vector<Line>& lines)
{
    std::vector<Key> v;
    for (const Line& l : lines) v.push_back(keyOf(l.x1, l.y1, l.x2, l.y2, false));
    std::sort(v.begin(), v.end());
    return v;
}

struct Seg {
    double x1, y1, x2, y2;
};

std::vector<Key> keys(const std::vector<Seg>& segs)
{
    std::vector<Key> v;
    for (const Seg& s : segs) v.push_back(keyOf(s.x1, s.y1, s.x2, s.y2, false));
    std::sort(v.begin(), v.end());
    return v;
}

bool hasDirected(const std::vector<Line>& lines, const Seg& s)
{
    const Key want = keyOf(s.x1, s.y1, s.x2, s.y2, true);
    for (const Line& l : lines)
        if (keyOf(l.x1, l.y1, l.x2, l.y2, true) == want) return true;
    return false;
}

HostResult run(const std::string& name, const std::string& script, const std::string& drawing = "")
{
    return wallhost_test::runAndSave("joints_" + name, script, drawing);
}

// The two walls of each joint. L: a wall along x and one along y that do not touch. T: a wall
// along x and one ending short of it. Cross: two walls through each other. Apart: the second
// wall stops short of the first, so no face crosses.
const std::string kWallsL = wall("100,0", "500,0") + wall("0,100", "0,500");
const std::string kWallsT = wall("0,0", "600,0") + wall("200,100", "200,400");
const std::string kWallsCross = wall("0,0", "600,0") + wall("300,-200", "300,-100") + wall("300,100", "300,200");
const std::string kWallsApart = wall("0,0", "600,0") + wall("300,40", "300,200");

// The faces each pair of walls has before any joint.
const std::vector<Seg> kFacesL = {{100, -15, 500, -15}, {100, 15, 500, 15}, {-15, 100, -15, 500}, {15, 100, 15, 500}};
const std::vector<Seg> kFacesT = {{0, -15, 600, -15}, {0, 15, 600, 15}, {185, 100, 185, 400}, {215, 100, 215, 400}};

struct JointCase {
    const char* name;
    std::string walls;
    std::string command;       // the command and its answers
    std::vector<Seg> faces;    // every wall LINE afterwards, either direction
    std::vector<Seg> directed; // of those, the ones whose direction the joint fixes
    const char* message;       // in the output, when not null
};

const JointCase kJointCases[] = {
    // Run to the outer corner, the inner faces cut back to their crossing; each face from its
    // corner end to its far end.
    {"corner",
     kWallsL,
     "ANGOLO\n300,-15\n300,15\n-15,300\n15,300\n\n",
     {{-15, -15, 500, -15}, {15, 15, 500, 15}, {-15, -15, -15, 500}, {15, 15, 15, 500}},
     {{-15, -15, 500, -15}, {15, 15, 500, 15}, {-15, -15, -15, 500}, {15, 15, 15, 500}},
     nullptr},
    // The same corner with the other wall's faces picked first.
    {"corner_other_order",
     kWallsL,
     "ANGOLO\n15,300\n-15,300\n300,15\n300,-15\n\n",
     {{-15, -15, 500, -15}, {15, 15, 500, 15}, {-15, -15, -15, 500}, {15, 15, 15, 500}},
     {{-15, -15, 500, -15}, {15, 15, 500, 15}, {-15, -15, -15, 500}, {15, 15, 15, 500}},
     nullptr},
    // Four lines: the abutting faces end on the near face, which opens between them.
    {"tee_four",
     kWallsT,
     "T\n185,300\n215,300\n300,-15\n300,15\n\n",
     {{0, -15, 600, -15}, {0, 15, 185, 15}, {215, 15, 600, 15}, {185, 15, 185, 400}, {215, 15, 215, 400}},
     {{185, 15, 185, 400}, {215, 15, 215, 400}},
     nullptr},
    // The near face picked before the far one: the same joint.
    {"tee_near_face_first",
     kWallsT,
     "T\n185,300\n215,300\n300,15\n300,-15\n\n",
     {{0, -15, 600, -15}, {0, 15, 185, 15}, {215, 15, 600, 15}, {185, 15, 185, 400}, {215, 15, 215, 400}},
     {{185, 15, 185, 400}, {215, 15, 215, 400}},
     nullptr},
    // The through wall's faces picked first: the pairs change places.
    {"tee_through_wall_first",
     kWallsT,
     "T\n300,-15\n300,15\n185,300\n215,300\n\n",
     {{0, -15, 600, -15}, {0, 15, 185, 15}, {215, 15, 600, 15}, {185, 15, 185, 400}, {215, 15, 215, 400}},
     {{185, 15, 185, 400}, {215, 15, 215, 400}},
     nullptr},
    // Three lines: the abutting faces and the near face only.
    {"tee_three",
     kWallsT,
     "T\n185,300\n215,300\n300,15\n\n",
     {{0, -15, 600, -15}, {0, 15, 185, 15}, {215, 15, 600, 15}, {185, 15, 185, 400}, {215, 15, 215, 400}},
     {{185, 15, 185, 400}, {215, 15, 215, 400}},
     nullptr},
    // Three lines with the far face: the abutting faces run on through the near face to it,
    // and the far face opens.
    {"tee_three_far_face",
     kWallsT,
     "T\n185,300\n215,300\n300,-15\n\n",
     {{0, -15, 185, -15}, {215, -15, 600, -15}, {0, 15, 600, 15}, {185, -15, 185, 400}, {215, -15, 215, 400}},
     {{185, -15, 185, 400}, {215, -15, 215, 400}},
     nullptr},
    // A crossing: every face loses the part between the other wall's faces.
    {"cross",
     wall("0,0", "600,0") + wall("300,-200", "300,200"),
     "CROCE\n100,-15\n100,15\n285,150\n315,150\n\n",
     {{0, -15, 285, -15},
      {315, -15, 600, -15},
      {0, 15, 285, 15},
      {315, 15, 600, 15},
      {285, -200, 285, -15},
      {285, 15, 285, 200},
      {315, -200, 315, -15},
      {315, 15, 315, 200}},
     {},
     nullptr},
    // Faces that do not cross: nothing changes.
    {"cross_apart",
     kWallsApart,
     "CROCE\n100,-15\n100,15\n285,150\n315,150\n\n",
     {{0, -15, 600, -15}, {0, 15, 600, 15}, {285, 40, 285, 200}, {315, 40, 315, 200}},
     {},
     nullptr},
    // An end closed by a cap from the first line's end, square to it, to the second line.
    {"cap",
     kWallsL,
     "CTESTA\n490,-15\n300,15\n",
     {{100, -15, 500, -15}, {100, 15, 500, 15}, {-15, 100, -15, 500}, {15, 100, 15, 500}, {500, -15, 500, 15}},
     {{500, -15, 500, 15}},
     nullptr},
    // After the corner: the inner face's corner end capped; the outer face's end nearer the
    // cap moves to it.
    {"cap_after_corner",
     kWallsL,
     "ANGOLO\n300,-15\n300,15\n-15,300\n15,300\n\nCTESTA\n15,20\n-15,300\n",
     {{-15, -15, 500, -15}, {15, 15, 500, 15}, {-15, 15, -15, 500}, {15, 15, 15, 500}, {15, 15, -15, 15}},
     {{15, 15, -15, 15}},
     nullptr},
    // Refusals: too many lines, too few, a second cap line square to the first, Escape at the
    // selection and at the second cap pick, a pick of no wall line asked again.
    {"refused_five_lines",
     kWallsL + wall("100,300", "400,300"),
     "ANGOLO\n300,-15\n300,15\n-15,300\n15,300\n200,285\n\n",
     {{100, -15, 500, -15},
      {100, 15, 500, 15},
      {-15, 100, -15, 500},
      {15, 100, 15, 500},
      {100, 285, 400, 285},
      {100, 315, 400, 315}},
     {},
     "Numero linee eccessive:5"},
    {"refused_three_lines_for_a_corner",
     kWallsL,
     "ANGOLO\n300,-15\n300,15\n-15,300\n\n",
     kFacesL,
     {},
     "Numero linee insufficienti:3"},
    {"refused_two_lines_for_a_tee", kWallsT, "T\n185,300\n215,300\n\n", kFacesT, {}, "Numero linee insufficienti:2"},
    {"refused_square_cap",
     kWallsL,
     "CTESTA\n490,-15\n-15,300\n",
     kFacesL,
     {},
     "Le linee selezionate non possono essere ortogonali tra loro"},
    {"escape_at_selection", kWallsL, "ANGOLO\n300,-15\n300,15\n*cancel*\n", kFacesL, {}, nullptr},
    {"escape_at_second_cap_line",
     kWallsL,
     "CTESTA\n490,-15\n2000,2000\n490,-15\n*cancel*\n",
     kFacesL,
     {},
     "La seconda linea deve essere diversa dalla prima"},
};

// Rows with the same walls share the host run that draws them alone; each row runs its walls
// and its command in a host run of its own.
TEST(JointsThroughHost, FacesWhereTheHandComputationPutsThem)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    std::map<std::string, std::vector<Line>> drawnByWalls;
    testrows::forEachRow(kJointCases, [](const JointCase& c) { return c.name; }, [&](const JointCase& c) {
        auto drawnNow = drawnByWalls.find(c.walls);
        if (drawnNow == drawnByWalls.end())
            drawnNow = drawnByWalls.emplace(c.walls, wallLines(run(std::string(c.name) + "_walls", c.walls).dxf)).first;
        const std::vector<Line>& drawn = drawnNow->second;
        ASSERT_FALSE(drawn.empty());
        const HostResult after = run(c.name, c.walls + c.command);
        const std::vector<Line> lines = wallLines(after.dxf);
        EXPECT_EQ(keys(lines), keys(c.faces)) << after.out;
        for (const Seg& s : c.directed)
            EXPECT_TRUE(hasDirected(lines, s)) << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
        // Every piece is a copy of a face drawn: the same wall xdata.
        for (const Line& l : lines) EXPECT_EQ(l.xdata, drawn.front().xdata);
        if (c.message) {
            EXPECT_NE(after.out.find(c.message), std::string::npos) << after.out;
        }
    });
}

// A zero-length wall line in a joint selection goes only with a joint made.
TEST(JointsThroughHost, ZeroLengthLineErasedOnlyWhenTheJointIsMade)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "python3-ezdxf missing";
    const HostResult walls = run("zero_walls", kWallsL);
    savedlines::openSavedDrawing(walls.dxf);
    ads_name dot;
    ASSERT_TRUE(wallgraph_test::line({250, -15, 0}, {250, -15, 0}, dot, "EDFX2DMURICA$0"));
    const std::string withDot = wallhost_test::saveOpened("joints_zero_dot");
    auto count = [](const std::vector<Line>& v) {
        return std::count_if(v.begin(), v.end(), [](const Line& l) { return l.x1 == l.x2 && l.y1 == l.y2; });
    };
    ASSERT_EQ(count(wallLines(withDot)), 1);

    // Refused: three faces and the dot (a crossing window round it), then the four faces for
    // a T that they do not make. The dot stays both times.
    struct Refusal {
        const char* name;
        const char* script;
        const char* message;
    };
    const Refusal refusals[] = {
        {"zero_too_few", "ANGOLO\n300,15\n-15,300\nC\n245,-20\n255,-10\n\n", "Numero linee insufficienti:3"},
        {"zero_no_tee", "T\nC\n-20,-100\n450,450\n\n", nullptr},
    };
    for (const Refusal& r : refusals) {
        const HostResult refused = run(r.name, r.script, withDot);
        if (r.message) {
            EXPECT_NE(refused.out.find(r.message), std::string::npos) << refused.out;
        }
        EXPECT_EQ(count(wallLines(refused.dxf)), 1) << r.name;
        EXPECT_EQ(keys(wallLines(refused.dxf)).size(), 5u) << r.name;
    }
    // The same window for the corner: it is made and the dot goes.
    const HostResult made = run("zero_made", "ANGOLO\nC\n-20,-100\n450,450\n\n", withDot);
    const std::vector<Line> lines = wallLines(made.dxf);
    EXPECT_EQ(count(lines), 0);
    EXPECT_EQ(keys(lines),
              keys(std::vector<Seg>{{-15, -15, 500, -15}, {15, 15, 500, 15}, {-15, -15, -15, 500}, {15, 15, 15, 500}}));
}

// Faces of the crossing wall that end on the far face of the other: the cut leaves no piece
// of zero length beyond it.
TEST(CrossJoint, FaceEndingOnTheOtherWallLeavesNoZeroLengthPiece)
{
    gch::resetHost();
    setGeometricTolerance(1.0);
    GESTINNESTO joint(GESTINNESTO::kCross);
    ASSERT_TRUE(wallgraph_test::line({0, -15, 0}, {600, -15, 0}, joint.pairFirst));
    ASSERT_TRUE(wallgraph_test::line({0, 15, 0}, {600, 15, 0}, joint.pairSecond));
    ASSERT_TRUE(wallgraph_test::line({285, -200, 0}, {285, 15, 0}, joint.otherFirst));
    ASSERT_TRUE(wallgraph_test::line({315, -200, 0}, {315, 15, 0}, joint.otherSecond));
    ASSERT_TRUE(joint.solveCrossJoint());
    std::vector<Seg> lines;
    ads_name ss;
    ASSERT_EQ(selectAllOfType("LINE", false, ss), 1);
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        double a[3], b[3];
        if (readLineEntity(e, a, b)) lines.push_back({a[0], a[1], b[0], b[1]});
    });
    EXPECT_EQ(keys(lines), keys(std::vector<Seg>{{0, -15, 285, -15},
                                                 {315, -15, 600, -15},
                                                 {0, 15, 285, 15},
                                                 {315, 15, 600, 15},
                                                 {285, -200, 285, -15},
                                                 {315, -200, 315, -15}}));
}

} // namespace
