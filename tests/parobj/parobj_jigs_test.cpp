// The four placement loops driven by typed answers (points, angles, distances, Enter, Escape and
// each keyword), the insertion point and rotation they leave in the context, and what their
// preview draws; the preview entities themselves and their registration.
#include <cmath>
#include <cstring>

#include "common/hostutil.h"
#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "host/jig.h"
#include "parobj/dis_aux.h"
#include "parobj/parobj_jigs.h"
#include "parobj/varsection.h"
#include "parobj_fixture.h"
#include "projectdata/setup_access.h"

namespace {

constexpr double kEps = 1e-9;

// A door 80 wide and 30 deep: its outline a rectangle, fixed points at both jambs of both faces.
const std::string kDoor = "VAR\n"
                          "$5=\"Larghezza\"0D80\n"
                          "END_VAR\n"
                          "PFISSI\n"
                          "(0 0 0 0)\n"
                          "($5 0 0 1)\n"
                          "(0 30 0 2)\n"
                          "($5 30 0 3)\n"
                          "END_PFISSI\n"
                          "DRAG\n"
                          "4 4\n"
                          "(0 0 0) ($5 0 0) ($5 30 0) (0 30 0)\n"
                          "(1 2) (2 3) (3 4) (4 1)\n";

struct Seg {
    double x1, y1, x2, y2;
    int colour;
};

class JigTest : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        if (!EDFX_PRJ::desc()) {
            registerParObjPreviewClasses();
            registered = true;
        }
    }
    void TearDown() override
    {
        if (registered) unregisterParObjPreviewClasses();
        ParObjTest::TearDown();
    }

    std::unique_ptr<ParObjContext> object(const std::string& text = kDoor)
    {
        writeFile("porta.txt", text);
        auto c = load("porta");
        EXPECT_EQ(readVarSection(true, *c), 0) << output();
        EXPECT_EQ(readPfissiSection(*c, true), 1) << output();
        EXPECT_EQ(readDragSection(*c), 1) << output();
        return c;
    }
    void feed(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines) session->input().push(l);
    }
    // The segments of the newest redraw of any jig.
    static std::vector<Seg> lastDrawing()
    {
        std::vector<Seg> out;
        if (gch::jigRedraws().empty()) return out;
        for (const OdGiPrimitive& p : gch::jigRedraws().back().primitives)
            if (p.kind == OdGiPrimitive::kPolyline && p.points.size() == 2)
                out.push_back({p.points[0].x, p.points[0].y, p.points[1].x, p.points[1].y, p.color});
        return out;
    }
    // The centre of the cross of a colour in the newest redraw; false without one.
    static bool crossAt(int colour, double& x, double& y, double& arm)
    {
        int n = 0;
        x = y = arm = 0;
        for (const Seg& s : lastDrawing())
            if (s.colour == colour) {
                x += (s.x1 + s.x2) / 4;
                y += (s.y1 + s.y2) / 4;
                arm = std::hypot(s.x2 - s.x1, s.y2 - s.y1) / 2;
                ++n;
            }
        return n == 2;
    }
    // Whether the newest redraw holds the outline segment a-b (either way round).
    static bool hasSegment(double ax, double ay, double bx, double by)
    {
        for (const Seg& s : lastDrawing()) {
            auto near = [](double u, double v) { return std::fabs(u - v) < 1e-6; };
            if ((near(s.x1, ax) && near(s.y1, ay) && near(s.x2, bx) && near(s.y2, by)) ||
                (near(s.x1, bx) && near(s.y1, by) && near(s.x2, ax) && near(s.y2, ay)))
                return true;
        }
        return false;
    }

    // The output begins with the text (the host leaves out a new line at the start of a line).
    bool outputBeginsWith(const std::string& text) const
    {
        const std::size_t from = output().find_first_not_of('\n');
        return from != std::string::npos && output().compare(from, text.size(), text) == 0;
    }

    bool registered = false;
};

// ---- free placement ------------------------------------------------------------------------------

TEST_F(JigTest, InsertionJigAnswers)
{
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    struct Case {
        std::vector<std::string> lines;
        int result;
        double x, y, z, rotation;
        int activeFixedPoint;
        const char* shown; // in the output
    };
    const Case cases[] = {
        // Point, angle, Enter: placed at the first point, turned.
        {{"100,200", "90", ""}, 1, 100, 200, 0, M_PI / 2, 1, "Punto di inserimento oppure Invio per terminare:"},
        // Enter at the angle: not turned, and the last prompt is not asked.
        {{"100,200", ""}, 1, 100, 200, 0, 0, 1, "Angolo di rotazione <0.0>:"},
        // The angle as a point about the first point.
        {{"100,200", "100,300", ""}, 1, 100, 200, 0, M_PI / 2, 1, nullptr},
        // The other jamb as fixed point: the door lies to the left of the picked point.
        {{"C", "100,200", "90", ""}, 1, 100, 120, 0, M_PI / 2, 2, nullptr},
        {{"c", "C", "100,200", ""}, 1, 100, 200, 0, 0, 1, nullptr}, // back to the first jamb
        // The turned outline placed again at a second point.
        {{"C", "100,200", "30", "300,400"}, 1, 300 - 80 * c30, 400 - 80 * s30, 0, M_PI / 6, 2, nullptr},
        // A 3-D point gives the base elevation; an angle equal to the start is still an answer.
        {{"100,200,50", "0", ""}, 1, 100, 200, 50, 0, 1, nullptr},
        {{""}, -1, 0, 0, 0, 0, 1, nullptr},
        {{"*cancel*"}, -1, 0, 0, 0, 0, 1, nullptr},
        {{"100,200", "*cancel*"}, -1, 0, 0, 0, 0, 1, nullptr},
        {{"100,200", "45", "*cancel*"}, -1, 0, 0, 0, 0, 1, nullptr},
        // Without askParametersAtPlacement there is no "Sostituisci": the word is no point.
        {{"S", "*cancel*"}, -1, 0, 0, 0, 0, 1, "Punto di inserimento oppure [Cambia punto fisso/Parametri]:"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines[0] + " " + std::to_string(k.lines.size()));
        auto c = object();
        clearOutput();
        feed(k.lines);
        EXPECT_EQ(runInsertionJig(*c, 1.0), k.result) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
        EXPECT_EQ(c->activeFixedPoint, k.activeFixedPoint);
        if (k.shown) {
            EXPECT_NE(output().find(k.shown), std::string::npos) << output();
        }
        EXPECT_EQ(output().find("Sostituisci"), std::string::npos);
        if (k.result != 1) continue;
        EXPECT_NEAR(c->insertionPoint[0], k.x, kEps);
        EXPECT_NEAR(c->insertionPoint[1], k.y, kEps);
        EXPECT_NEAR(c->insertionPoint[2], k.z, kEps);
        EXPECT_NEAR(c->baseElevation, k.z, kEps);
        EXPECT_NEAR(c->rotation, k.rotation, kEps);
    }
}

TEST_F(JigTest, InsertionJigOffersSostituisciOnlyWhenInserting)
{
    const char* withReplace = "Punto di inserimento oppure [Cambia punto fisso/Parametri/Sostituisci]:";
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        auto c = object();
        c->askParametersAtPlacement = 1;
        c->mode = mode;
        clearOutput();
        feed({"Sost", "*cancel*"});
        const int r = runInsertionJig(*c, 1.0);
        if (mode == 0) {
            EXPECT_EQ(r, 1000);
            EXPECT_NE(output().find(withReplace), std::string::npos) << output();
            EXPECT_EQ(session->input().remaining(), 1u);
            session->input().clear();
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(output().find("Sostituisci"), std::string::npos) << output();
        }
    }
}

TEST_F(JigTest, InsertionJigBaseFromFloorLevelKeepsTheBaseElevation)
{
    ASSERT_TRUE(setSysVarReal("ELEVATION", 300));
    auto c = object();
    c->baseFromFloorLevel = 1;
    c->baseElevation = 12;
    feed({"100,200,50", "", ""});
    EXPECT_EQ(runInsertionJig(*c, 1.0), 1);
    EXPECT_NEAR(c->baseElevation, 12, kEps);
    EXPECT_NEAR(c->insertionPoint[2], 12, kEps);
    // The outline lies at ELEVATION, whatever the z of the DRAG points.
    ASSERT_FALSE(gch::jigRedraws().empty());
    for (const OdGiPrimitive& p : gch::jigRedraws().back().primitives) {
        if (p.color == 1) continue;
        for (const OdGePoint3d& q : p.points) EXPECT_NEAR(q.z, 300, kEps);
    }
}

TEST_F(JigTest, InsertionJigParametersRebuildTheOutline)
{
    auto c = object();
    feed({"P", "@set 115 120", "@ok", "150,250", ""});
    EXPECT_EQ(runInsertionJig(*c, 1.0), 1) << output();
    EXPECT_EQ(session->input().remaining(), 0u);
    EXPECT_DOUBLE_EQ(c->variables.find(5)->value, 120);
    EXPECT_NEAR(c->insertionPoint[0], 150, kEps);
    EXPECT_NEAR(c->insertionPoint[1], 250, kEps);
    ASSERT_EQ(c->dragEdges.size(), 8u);
    EXPECT_DOUBLE_EQ(c->dragEdges[1][0], 120);
    // The outline drawn 120 wide where the door is now.
    EXPECT_TRUE(hasSegment(150, 250, 270, 250));
    EXPECT_TRUE(hasSegment(270, 280, 150, 280));

    // The dialog cancelled ends the loop.
    auto d = object();
    feed({"P", "@cancel"});
    EXPECT_EQ(runInsertionJig(*d, 1.0), -1) << output();
    EXPECT_EQ(session->input().remaining(), 0u);
}

TEST_F(JigTest, InsertionPreviewDrawsTheOutlineAndTheMovingCross)
{
    ASSERT_TRUE(setSetupReal(kSetupSFTMTCM, 0.5));
    auto c = object();
    feed({"C", "100,200", ""});
    ASSERT_EQ(runInsertionJig(*c, 0.5), 1);
    // The second jamb at the point: the rectangle (80 cm, 40 units wide) to its left; the red
    // cross there, its arms 10 units.
    EXPECT_TRUE(hasSegment(60, 200, 100, 200));
    EXPECT_TRUE(hasSegment(100, 200, 100, 230));
    EXPECT_TRUE(hasSegment(100, 230, 60, 230));
    EXPECT_TRUE(hasSegment(60, 230, 60, 200));
    double x, y, arm;
    ASSERT_TRUE(crossAt(1, x, y, arm));
    EXPECT_NEAR(x, 100, kEps);
    EXPECT_NEAR(y, 200, kEps);
    EXPECT_NEAR(arm, 10, kEps);
    EXPECT_FALSE(crossAt(3, x, y, arm));
    EXPECT_EQ(lastDrawing().size(), 6u);
    EXPECT_EQ(lastDrawing()[0].colour, 256); // the entity's own colour
}

TEST_F(JigTest, DefinitionWithoutDragDrawsOnlyTheMarkers)
{
    auto c = object("VAR\nEND_VAR\n");
    ASSERT_TRUE(c->dragEdges.empty());
    feed({"C", "10,20", "90", ""});
    EXPECT_EQ(runInsertionJig(*c, 1.0), 1);
    EXPECT_NEAR(c->insertionPoint[0], 10, kEps);
    EXPECT_NEAR(c->rotation, M_PI / 2, kEps);
    ASSERT_EQ(lastDrawing().size(), 2u);
    double x, y, arm;
    ASSERT_TRUE(crossAt(1, x, y, arm));
    EXPECT_NEAR(x, 10, kEps);
    EXPECT_NEAR(arm, 20, kEps);

    // The wall jig shows both crosses and the arc jig nothing.
    auto w = object("VAR\nEND_VAR\n");
    w->hostLines[5][0] = 500;
    w->secondLine[0][0] = 500;
    feed({"50"});
    EXPECT_EQ(runWallDistanceJig(*w, 0, 1.0), 1);
    EXPECT_NEAR(w->insertionPoint[0], 50, kEps);
    EXPECT_EQ(lastDrawing().size(), 4u);
    auto a = object("VAR\nEND_VAR\n");
    feed({"30"});
    EXPECT_EQ(runArcAngleJig(*a, 0, 1.0), 1);
    EXPECT_TRUE(lastDrawing().empty());
}

// ---- along a straight wall -----------------------------------------------------------------------

// A wall along x: the picked face line (0,0)-(500,0) on its facade (-100,0)-(600,0); the
// other face line (500,30)-(0,30) on its facade (600,30)-(-100,30).
void straightWall(ParObjContext& c, double pickX)
{
    const double lines[6][3] = {{-100, 0, 0}, {600, 0, 0}, {600, 30, 0}, {-100, 30, 0}, {0, 0, 0}, {500, 0, 0}};
    std::memcpy(c.hostLines, lines, sizeof lines);
    const double second[2][3] = {{500, 30, 0}, {0, 30, 0}};
    std::memcpy(c.secondLine, second, sizeof second);
    c.pickPoint[0] = pickX;
    c.pickPoint[1] = 5;
}

TEST_F(JigTest, WallJigDistancesAndReferences)
{
    struct Case {
        double pickX;
        double rotation;
        std::vector<std::string> lines;
        int result;
        double x; // on the picked face, y 0
        double refX, refY; // the green cross
        int activeFixedPoint;
    };
    const Case cases[] = {
        // Picked near the start: the first jamb measured from the start of the face line.
        {100, 0, {"120"}, 1, 120, 0, 0, 1},
        // Near the end: the second jamb measured back from the end.
        {450, 0, {"120"}, 1, 300, 500, 0, 2},
        // A distance as a point, measured from the reference.
        {100, 0, {"120,40"}, 1, std::hypot(120, 40), 0, 0, 1},
        {100, 0, {""}, 1, 0, 0, 0, 1},
        {100, 0, {"*cancel*"}, -1, 0, 0, 0, 1},
        // From the end of the facade, and back to the face line.
        {100, 0, {"F", "120"}, 1, 20, -100, 0, 1},
        {100, 0, {"F", "L", "120"}, 1, 120, 0, 0, 1},
        {450, 0, {"F", "120"}, 1, 400, 600, 0, 2},
        // The reference cycle 0 -> 1 -> 3 -> 2 -> 0.
        {100, 0, {"R", "120"}, 1, 380, 500, 0, 1},
        {100, 0, {"R", "R", "120"}, 1, 40, 0, 30, 4},
        {100, 0, {"R", "R", "R", "120"}, 1, 300, 500, 30, 4},
        {100, 0, {"R", "R", "R", "R", "120"}, 1, 120, 0, 0, 1},
        // The other fixed point of the reference's family; the reference stays.
        {100, 0, {"C", "120"}, 1, 40, 0, 0, 2},
        {100, 0, {"R", "R", "C", "120"}, 1, 120, 0, 30, 3},
        // A turned opening: its fixed point turned with it.
        {100, M_PI, {"C", "120"}, 1, 200, 0, 0, 2},
        {100, 0, {"P", "@cancel"}, -1, 0, 0, 0, 1},
    };
    for (const Case& k : cases) {
        std::string trace = std::to_string(k.pickX);
        for (const std::string& l : k.lines) trace += " " + l;
        SCOPED_TRACE(trace);
        auto c = object();
        straightWall(*c, k.pickX);
        c->rotation = k.rotation;
        c->baseElevation = 7;
        ASSERT_TRUE(setSysVarReal("ELEVATION", 7)); // as the caller sets it
        feed(k.lines);
        EXPECT_EQ(runWallDistanceJig(*c, 7, 1.0), k.result) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
        EXPECT_EQ(c->activeFixedPoint, k.activeFixedPoint);
        if (k.result != 1) continue;
        EXPECT_NEAR(c->insertionPoint[0], k.x, kEps);
        EXPECT_NEAR(c->insertionPoint[1], 0, kEps);
        EXPECT_NEAR(c->insertionPoint[2], 7, kEps);
        EXPECT_NEAR(c->pickPoint[0], k.x, kEps);
        EXPECT_NEAR(c->rotation, k.rotation, kEps);
        double x, y, arm;
        ASSERT_TRUE(crossAt(3, x, y, arm));
        EXPECT_NEAR(x, k.refX, kEps);
        EXPECT_NEAR(y, k.refY, kEps);
    }
}

int countOf(const std::string& out, const std::string& text)
{
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

TEST_F(JigTest, WallJigReferenceCycleWithoutFixedPointsOfAKind)
{
    // Only the kinds 0 and 2: from 1 the other face needs a kind 3, which is missing: the
    // reference stays at 1, with a message (going to 0 measured from the wrong end).
    const std::string noKind3 = "VAR\nEND_VAR\nPFISSI\n(0 0 0 0)\n(0 30 0 2)\nEND_PFISSI\n";
    // Only the kinds 1 and 3: from 2 a kind 0 is missing, and the reference stays at 2.
    const std::string noKind0 = "VAR\nEND_VAR\nPFISSI\n(80 0 0 1)\n(80 30 0 3)\nEND_PFISSI\n";
    struct Case {
        const std::string* text;
        std::vector<std::string> lines;
        double x, refX, refY;
    };
    const Case cases[] = {
        {&noKind3, {"R", "120"}, 380, 500, 0},      // 0 -> 1
        {&noKind3, {"R", "R", "120"}, 380, 500, 0}, // 1 stays
        {&noKind0, {"120"}, 300, 500, 0},           // the kind-1 point: reference 1
        {&noKind0, {"R", "120"}, 40, 0, 30},        // 1 -> 3
        {&noKind0, {"R", "R", "120"}, 300, 500, 30}, // 3 -> 2
        {&noKind0, {"R", "R", "R", "120"}, 300, 500, 30}, // 2 stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.lines.size()) + (k.text == &noKind3 ? " no kind 3" : " no kind 0"));
        auto c = object(*k.text);
        straightWall(*c, 100);
        feed(k.lines);
        const int told = countOf(output(), "il riferimento non cambia");
        EXPECT_EQ(runWallDistanceJig(*c, 0, 1.0), 1) << output();
        EXPECT_NEAR(c->insertionPoint[0], k.x, kEps);
        EXPECT_NEAR(c->insertionPoint[1], 0, kEps);
        double x, y, arm;
        ASSERT_TRUE(crossAt(3, x, y, arm));
        EXPECT_NEAR(x, k.refX, kEps);
        EXPECT_NEAR(y, k.refY, kEps);
        const bool stays = k.lines.size() == (k.text == &noKind3 ? 3u : 4u);
        EXPECT_EQ(countOf(output(), "il riferimento non cambia") - told, stays ? 1 : 0) << output();
    }
}

TEST_F(JigTest, WallJigPromptsPreviewAndObliqueWall)
{
    auto c = object();
    straightWall(*c, 100);
    feed({"F", "L", "*cancel*"});
    EXPECT_EQ(runWallDistanceJig(*c, 0, 1.0), -1);
    // The host echoes each answer after its prompt.
    const std::string line = "Distanza oppure [Facciata/cambia Riferimento/Cambia punto fisso/Parametri]:";
    const std::string facade = "Distanza oppure [Linea/cambia Riferimento/Cambia punto fisso/Parametri]:";
    EXPECT_EQ(output(), line + "F\n" + facade + "L\n" + line + "*cancel*\n*Cancel*");

    // The outline slides 120 along the wall; the green cross stays at the start.
    auto d = object();
    straightWall(*d, 100);
    feed({"120"});
    ASSERT_EQ(runWallDistanceJig(*d, 0, 1.0), 1);
    EXPECT_TRUE(hasSegment(120, 0, 200, 0));
    EXPECT_TRUE(hasSegment(200, 30, 120, 30));
    double x, y, arm;
    ASSERT_TRUE(crossAt(1, x, y, arm));
    EXPECT_NEAR(x, 120, kEps);
    ASSERT_TRUE(crossAt(3, x, y, arm));
    EXPECT_NEAR(x, 0, kEps);
    EXPECT_EQ(lastDrawing().size(), 8u);

    // A wall along (3,4), the opening turned with it, a fixed point off the face: the
    // insertion point is taken back onto the face across the opening.
    auto e = object("VAR\nEND_VAR\nPFISSI\n(10 30 0 0)\nEND_PFISSI\n");
    const double lines[6][3] = {{0, 0, 0}, {300, 400, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {300, 400, 0}};
    std::memcpy(e->hostLines, lines, sizeof lines);
    e->rotation = std::atan2(4, 3);
    feed({"100"});
    ASSERT_EQ(runWallDistanceJig(*e, 0, 1.0), 1);
    EXPECT_NEAR(e->insertionPoint[0], 54, kEps);
    EXPECT_NEAR(e->insertionPoint[1], 72, kEps);
}

TEST_F(JigTest, WallJigParametersKeepTheNewWidth)
{
    auto c = object();
    straightWall(*c, 450);
    feed({"P", "@set 115 120", "@ok", "100"});
    EXPECT_EQ(runWallDistanceJig(*c, 0, 1.0), 1) << output();
    EXPECT_EQ(session->input().remaining(), 0u);
    // The second jamb (now at 120) 100 back from the end.
    EXPECT_NEAR(c->insertionPoint[0], 280, kEps);
    EXPECT_TRUE(hasSegment(280, 0, 400, 0));
}

// ---- about the centre of a curved wall -----------------------------------------------------------

TEST_F(JigTest, ArcJigAnswers)
{
    struct Case {
        std::vector<std::string> lines;
        int result;
        double rotation;
    };
    const Case cases[] = {
        {{"90"}, 1, M_PI / 2},
        {{"400,500"}, 1, M_PI}, // a point left of the centre
        {{""}, 1, 0},
        {{"*cancel*"}, -1, 0.25},
        {{"P", "@ok", "45"}, 1, M_PI / 4},
        {{"P", "@cancel"}, -1, 0.25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines[0]);
        auto c = object();
        c->insertionPoint[0] = c->insertionPoint[1] = 500;
        c->rotation = 0.25;
        clearOutput();
        feed(k.lines);
        EXPECT_EQ(runArcAngleJig(*c, 0, 1.0), k.result) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
        EXPECT_NEAR(c->rotation, k.rotation, kEps);
        EXPECT_TRUE(outputBeginsWith("Angolo di inserimento dell'apertura o [Parametri]:")) << output();
    }
    // The outline turned about the centre.
    auto c = object();
    c->insertionPoint[0] = c->insertionPoint[1] = 500;
    feed({"90"});
    ASSERT_EQ(runArcAngleJig(*c, 0, 1.0), 1);
    EXPECT_TRUE(hasSegment(500, 500, 500, 580));
    EXPECT_TRUE(hasSegment(500, 580, 470, 580));
}

// ---- labels --------------------------------------------------------------------------------------

TEST_F(JigTest, LabelJigAnswers)
{
    struct Case {
        bool rotationAllowed;
        int flag; // pointJigFlag
        std::vector<std::string> lines;
        int result;
        double x, y, rotation;
    };
    // The base point is (10,10); the context starts at (1,2) turned by 0.25.
    const Case cases[] = {
        {false, 0, {"50,60"}, 1, 50, 60, 0.25},
        {false, 0, {""}, 0, 1, 2, 0.25},
        {false, 1, {""}, 0, 10, 10, 0.25},
        {false, 1, {"50,60"}, 1, 50, 60, 0.25},
        {false, 0, {"*cancel*"}, -1, 1, 2, 0.25},
        // With the rotation and a base point: the angle first, about the base point.
        {true, 1, {"90", "50,60"}, 1, 50, 60, M_PI / 2},
        {true, 1, {"10,20", "50,60"}, 1, 50, 60, M_PI / 2},
        {true, 1, {""}, 1, 10, 10, 0},
        {true, 1, {"90", ""}, 1, 10, 10, M_PI / 2},
        {true, 1, {"90", "*cancel*"}, -1, 1, 2, 0.25},
        {true, 1, {"*cancel*"}, -1, 1, 2, 0.25},
        // Without a base point: the point, the angle about it, the point again.
        {true, 0, {"50,60", "90", "70,80"}, 1, 70, 80, M_PI / 2},
        {true, 0, {"50,60", "50,70", "70,80"}, 1, 70, 80, M_PI / 2},
        {true, 0, {"50,60", ""}, 1, 50, 60, 0},
        {true, 0, {"50,60", "90", ""}, 1, 10, 10, M_PI / 2},
        // Enter at the point: the angle is still asked, the answer stays empty.
        {true, 0, {"", "90", "70,80"}, 0, 70, 80, M_PI / 2},
        {true, 0, {"", ""}, 0, 1, 2, 0},
    };
    for (const Case& k : cases) {
        std::string trace = std::to_string(k.rotationAllowed) + std::to_string(k.flag);
        for (const std::string& l : k.lines) trace += " " + l;
        SCOPED_TRACE(trace);
        auto c = object();
        c->pointPrompt = "\nPunto dell'etichetta:";
        c->pointJigFlag = static_cast<uint8_t>(k.flag);
        c->pointJigBasePoint[0] = c->pointJigBasePoint[1] = 10;
        c->insertionPoint[0] = 1;
        c->insertionPoint[1] = 2;
        c->rotation = 0.25;
        clearOutput();
        feed(k.lines);
        EXPECT_EQ(runLabelJig(*c, k.rotationAllowed), k.result) << output();
        EXPECT_EQ(session->input().remaining(), 0u);
        EXPECT_NEAR(c->insertionPoint[0], k.x, kEps);
        EXPECT_NEAR(c->insertionPoint[1], k.y, kEps);
        EXPECT_NEAR(c->rotation, k.rotation, kEps);
        const bool angleFirst = k.rotationAllowed && k.flag;
        EXPECT_TRUE(outputBeginsWith(angleFirst ? "Angolo di rotazione <0.0>:" : "Punto dell'etichetta:")) << output();
    }
}

TEST_F(JigTest, LabelJigWithoutPromptAndRubberBand)
{
    auto c = object();
    clearOutput();
    feed({"50,60"});
    EXPECT_EQ(runLabelJig(*c, true), 1);
    EXPECT_EQ(session->input().remaining(), 1u);
    EXPECT_TRUE(output().empty());
    session->input().clear();

    // A rubber band from the base point to the label's point; the outline at the base elevation.
    c->pointPrompt = "\nPunto di inserimento etichetta numerica:";
    c->pointJigFlag = 1;
    c->pointJigBasePoint[0] = 10;
    c->pointJigBasePoint[1] = 20;
    c->baseElevation = 40;
    gch::clearJigRedraws();
    feed({"50,60"});
    EXPECT_EQ(runLabelJig(*c, false), 1);
    ASSERT_EQ(gch::jigRedraws().size(), 1u);
    const gch::JigRedraw& r = gch::jigRedraws().back();
    EXPECT_EQ(r.prompt, "\nPunto di inserimento etichetta numerica:");
    ASSERT_TRUE(r.rubberBand);
    EXPECT_NEAR(r.bandFrom.x, 10, kEps);
    EXPECT_NEAR(r.bandFrom.y, 20, kEps);
    EXPECT_NEAR(r.bandTo.x, 50, kEps);
    EXPECT_NEAR(r.bandTo.y, 60, kEps);
    EXPECT_TRUE(hasSegment(50, 60, 130, 60));
    for (const OdGiPrimitive& p : r.primitives)
        for (const OdGePoint3d& q : p.points) EXPECT_NEAR(q.z, 40, kEps);
}

// ---- the preview entities ------------------------------------------------------------------------

TEST_F(JigTest, PreviewClassesRegistration)
{
    for (OdRxClass* d : {EDFX_PRJ::desc(), EDFX_PRJTRAVE::desc()}) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->dxfName(), d->name());
        EXPECT_EQ(d->appName(), "EDFX7");
        EXPECT_EQ(d->myParent(), OdDbEntity::desc());
        EXPECT_EQ(odrxClassByName(d->name()), d);
    }
    EXPECT_EQ(EDFX_PRJ::desc()->name(), "EDFX_PRJ");
    EXPECT_EQ(EDFX_PRJTRAVE::desc()->name(), "EDFX_PRJTRAVE");
    OdRxObjectPtr made = EDFX_PRJ::desc()->create();
    ASSERT_TRUE(made.get());
    EXPECT_EQ(made->isA(), EDFX_PRJ::desc());
    EXPECT_TRUE(made->isKindOf(OdDbEntity::desc()));
    EXPECT_TRUE(EDFX_PRJ::cast(made.get()).get());
    EXPECT_FALSE(EDFX_PRJTRAVE::cast(made.get()).get());
    try {
        EDFX_PRJ::rxInit();
        ADD_FAILURE() << "no error";
    } catch (const OdError& e) {
        EXPECT_EQ(static_cast<int>(e.code()), 313);
    }
    EXPECT_EQ(odrxClassByName("EDFX_PRJ"), EDFX_PRJ::desc());
}

TEST_F(JigTest, PreviewSwitchesAnOffCurrentLayerOnForItsLife)
{
    OdDbDatabase* db = getWorkingDatabase();
    ASSERT_TRUE(db);
    auto layerOff = [&](const char* name) {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getOrCreateLayer(name), OdDb::kForRead);
        return l->isOff();
    };
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getOrCreateLayer("SPENTO"), OdDb::kForWrite);
        l->setIsOff(true);
    }
    ASSERT_TRUE(setSysVarString("CLAYER", "SPENTO"));
    {
        OdSmartPtr<EDFX_PRJ> p = EDFX_PRJ::createObject();
        EXPECT_EQ(p->currentLayer, "SPENTO");
        EXPECT_EQ(p->layerWasOff, 1);
        EXPECT_FALSE(layerOff("SPENTO"));
    }
    EXPECT_TRUE(layerOff("SPENTO"));
    // A layer that was on stays on; a frozen one is left as it is.
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getOrCreateLayer("SPENTO"), OdDb::kForWrite);
        l->setIsOff(false);
        l->setIsFrozen(true);
    }
    {
        OdSmartPtr<EDFX_PRJ> p = EDFX_PRJ::createObject();
        EXPECT_EQ(p->layerWasOff, 0);
    }
    EXPECT_FALSE(layerOff("SPENTO"));
    // And a jig ended by Escape gives the layer back off.
    {
        OdDbObjectPointer<OdDbLayerTableRecord> l(db->getOrCreateLayer("SPENTO"), OdDb::kForWrite);
        l->setIsFrozen(false);
        l->setIsOff(true);
    }
    auto c = object();
    feed({"*cancel*"});
    EXPECT_EQ(runInsertionJig(*c, 1.0), -1);
    EXPECT_TRUE(layerOff("SPENTO"));
}

TEST_F(JigTest, PreviewDrawing)
{
    OdSmartPtr<EDFX_PRJ> p = EDFX_PRJ::createObject();
    p->setColorIndex(5);
    p->outline = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}, {99, 99, 0}}; // an odd last point
    OdGiRecordingWorldDraw none;
    EXPECT_TRUE(p->worldDraw(&none));
    ASSERT_EQ(none.primitives().size(), 2u);
    EXPECT_EQ(none.primitives()[1].color, 5);
    p->showReferenceMarker = p->showMovingMarker = 1;
    p->referenceMarker = OdGePoint3d(1, 2, 3);
    p->movingMarker = OdGePoint3d(4, 5, 6);
    OdGiRecordingWorldDraw both;
    p->worldDraw(&both);
    ASSERT_EQ(both.primitives().size(), 6u);
    struct Want {
        int colour;
        double x1, y1, x2, y2;
    };
    const Want want[] = {{3, 21, 2, -19, 2}, {3, 1, 22, 1, -18}, {1, 24, 5, -16, 5}, {1, 4, 25, 4, -15}};
    for (int k = 0; k < 4; ++k) {
        const OdGiPrimitive& g = both.primitives()[2 + k];
        EXPECT_EQ(g.color, want[k].colour) << k;
        EXPECT_NEAR(g.points[0].x, want[k].x1, kEps) << k;
        EXPECT_NEAR(g.points[0].y, want[k].y1, kEps) << k;
        EXPECT_NEAR(g.points[1].x, want[k].x2, kEps) << k;
        EXPECT_NEAR(g.points[1].y, want[k].y2, kEps) << k;
        EXPECT_NEAR(g.points[1].z, k < 2 ? 3 : 6, kEps) << k;
    }

    // The beam preview: sides joined in pairs, its last pair closed, two extra segments in
    // green, and the first pair closed last.
    OdSmartPtr<EDFX_PRJTRAVE> t = EDFX_PRJTRAVE::createObject();
    t->setColorIndex(2);
    t->sideA = {{0, 0, 0}, {10, 0, 0}};
    t->sideB = {{0, 5, 0}, {10, 5, 0}};
    t->extra[0] = OdGePoint3d(0, 9, 0);
    t->extra[1] = OdGePoint3d(10, 9, 0);
    t->extra[2] = OdGePoint3d(0, -9, 0);
    t->extra[3] = OdGePoint3d(10, -9, 0);
    OdGiRecordingWorldDraw beam;
    EXPECT_TRUE(t->worldDraw(&beam));
    const Want segs[] = {{2, 0, 0, 10, 0}, {2, 0, 0, 0, 5},  {2, 0, 5, 10, 5},  {2, 10, 0, 10, 5},
                         {3, 0, 9, 10, 9}, {3, 0, -9, 10, -9}, {3, 0, 0, 0, 5}};
    ASSERT_EQ(beam.primitives().size(), std::size(segs));
    for (std::size_t k = 0; k < std::size(segs); ++k) {
        const OdGiPrimitive& g = beam.primitives()[k];
        EXPECT_EQ(g.color, segs[k].colour) << k;
        EXPECT_NEAR(g.points[0].x, segs[k].x1, kEps) << k;
        EXPECT_NEAR(g.points[0].y, segs[k].y1, kEps) << k;
        EXPECT_NEAR(g.points[1].x, segs[k].x2, kEps) << k;
        EXPECT_NEAR(g.points[1].y, segs[k].y2, kEps) << k;
    }
    // Empty: only the extra segments.
    OdSmartPtr<EDFX_PRJTRAVE> empty = EDFX_PRJTRAVE::createObject();
    OdGiRecordingWorldDraw e;
    empty->worldDraw(&e);
    EXPECT_EQ(e.primitives().size(), 2u);
}

} // namespace
