// Placing objects in their hosts on small drawings made here: straight walls (other face,
// rotation, thickness, taper per alignment, dimension positions), curved walls (the angular
// grid from angle 0), wall corners, roof planes, stair sides and corners, accessories, the
// pickers' prompts and answers, and the counters of openings and labels.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "parobj/parobj_insert.h"
#include "parobj/parobj_place.h"
#include "parobj/varsection.h"
#include "parobj_fixture.h"
#include "projectdata/program_vars.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "tests/roofs/roofs_fixture.h"
#include "tests/walls/wall_graph_helpers.h"

namespace {

using wallgraph_test::Chain;
using wallgraph_test::makeEntity;
using P = GeomPoint;

// Placement functions read the host from a context and write their results to it, as members and
// as numbered variables. This fixture prepares such a context, draws hosts and reads the results
// back.
class PlaceTest : public ParObjTest {
protected:
    void SetUp() override
    {
        ParObjTest::SetUp();
        prepare();
    }
    // An empty drawing again, for the next case of a table.
    void fresh()
    {
        // The old session ends before the host is reset and the new one starts after it. prepare()
        // comes last because its settings and its context belong to the new drawing.
        session.reset();
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        prepare();
    }
    void prepare()
    {
        setGeometricTolerance(1.0);
        setSetupReal(kSetupSFTMTCM, 1.0);
        setSetupReal(kSetupDISCMURO, 60.0);
        // The four dimension settings differ from each other so that a mix-up shows. They reappear
        // as 70 and 60 in $25 and $27 for windows, and as 5 and 4 in $11025 and $11027 for doors.
        // They are written before fillSystemVariables() turns them into variables.
        setSetupReal(21, 60.0); // window dimension distance
        setSetupReal(22, 70.0); // window dimension position
        setSetupReal(23, 4.0);  // door dimension distance
        setSetupReal(24, 5.0);  // door dimension position
        ctx = createParObjContext("prova");
        fillSystemVariables(*ctx);
    }
    void TearDown() override
    {
        // The context is dropped while the drawing and session are still there.
        ctx.reset();
        ParObjTest::TearDown();
    }

    // Declares a real user variable. This matters for $1 in particular: a placement in a straight
    // wall stores the thickness there if the definition declared it, and does not create it
    // otherwise.
    void declare(int n, double v = 0.0)
    {
        setVariable(n, kVarUser, 1, 'R', "", v, "", 0, 0, ctx->variables);
    }
    // A variable that is not there reads as NAN, which compares unequal to everything, so a check
    // against 0 cannot pass merely because nothing was written.
    double var(int n) const
    {
        const ParObjVariable* v = findVariable(n, ctx->variables);
        return v ? v->value : NAN;
    }
    // Gives the "#handle" form with which a scripted answer picks this very entity, without
    // depending on what lies at a point.
    static std::string handleOf(const ads_name e)
    {
        OdRbList l(gcdbEntGet(e));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype == 5) return std::string("#") + r->resval.rstring;
        return {};
    }
    static bool same(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }
    static void line(const P& a, const P& b, ads_name out) { ASSERT_TRUE(wallgraph_test::line(a, b, out)); }

    // The host face as the wall-face pick leaves it.
    void hostFace(const ads_name face, const P& a, const P& b, const P& pick)
    {
        // Stands in for the interactive pick: the entity, the two ends of its face in slots 4 and
        // 5, and the picked point. The ends also set the direction of the face, so swapping them
        // turns the object by half a turn.
        ctx->hostEntity[0] = face[0];
        ctx->hostEntity[1] = face[1];
        copyPoint(ctx->hostLines[4], a);
        copyPoint(ctx->hostLines[5], b);
        copyPoint(ctx->pickPoint, pick);
        ctx->baseElevation = 0.0;
        // Zero makes the placement search for the other face. A successful placement sets it to 1,
        // and a later call then reuses both faces.
        ctx->hostFacesKnown = 0;
    }
    // An empty drawing with two wall layers, for a case of a search among the storey's faces:
    // 'W' names the first, anything else the second.
    void freshWithTwoWallLayers()
    {
        fresh();
        if (EDFX_LAYERMURI* obj = openLayerMuriObject()) {
            // The list holds the bare names; the layers in the drawing carry a prefix and "$0", as
            // wallLayer() spells them. The order of the two names matters, since the first layer
            // wins between equal faces.
            obj->listForWrite() = {"2DMURI", "PARETI"};
            obj->close();
        }
    }
    static const char* wallLayer(char which) { return which == 'W' ? "EDFX2DMURI$0" : "EDFXPARETI$0"; }
    // The other face the search found is the case's entity `other` (-1: none, said in `message`).
    void expectOtherFace(int rc, const std::vector<std::array<int64_t, 2>>& drawn, int other, const char* message)
    {
        // A negative index expects the refusal: -1 as result and the message said exactly once.
        // Otherwise both halves of the entity name must match the drawn entity, so two faces in
        // the same position are still told apart.
        if (other < 0) {
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(count(message), 1) << output();
            return;
        }
        ASSERT_EQ(rc, 1) << output();
        EXPECT_EQ(ctx->hostEntity2[0], drawn[other][0]);
        EXPECT_EQ(ctx->hostEntity2[1], drawn[other][1]);
    }
    // Stores the chord for the print scale in force and reads it back, so that a chord that did
    // not arrive is reported here and not as a wrong angle later. On a circle of radius R the
    // chord gives an angular step of 2 asin(chord / 2R).
    static void setChord(double chord)
    {
        int scale = 0;
        ASSERT_TRUE(getSetupShort(kSetupSFATSCALA, scale));
        ASSERT_TRUE(accessPrintScaleFactor(scale, 0, chord, true));
        ASSERT_DOUBLE_EQ(getPrintScaleFactor(0), chord);
    }
    // What was said, without the line break that the command line drops at a line's start.
    std::string said() const
    {
        const std::string& o = output();
        return !o.empty() && o[0] == '\n' ? o.substr(1) : o;
    }
    // The command line drops the line break at a line's start.
    int count(std::string text) const
    {
        // With the leading break removed from the text looked for, a message is found whether or
        // not the command line kept its break. A text that begins another prompt is counted there
        // too, so a short prompt is a reliable count only where the longer ones are not shown.
        if (!text.empty() && text[0] == '\n') text.erase(0, 1);
        int n = 0;
        for (std::size_t at = output().find(text); at != std::string::npos; at = output().find(text, at + 1)) ++n;
        return n;
    }

    // Replaced by a new one for most cases, because placements leave variables and host data in
    // it.
    std::unique_ptr<ParObjContext> ctx;
};

// ---- straight walls ---------------------------------------------------------------------------

TEST_F(PlaceTest, StraightWallFindsTheOtherFaceItsSideAndThickness)
{
    // The expected values are the object's rotation, the thickness read from $1 and the side flag
    // read from $16.
    struct Case {
        P host0, host1, other0, other1, pick;
        double rotation, thickness, side;
    };
    const Case cases[] = {
        {{0, 0, 0}, {500, 0, 0}, {0, 30, 0}, {500, 30, 0}, {200, 0, 0}, 0.0, 30.0, 0.0},
        // Picked on the upper face: the object looks down, the texts read from the other side.
        {{500, 30, 0}, {0, 30, 0}, {0, 0, 0}, {500, 0, 0}, {200, 30, 0}, gPi, 30.0, 1.0},
        // A wall at 45 degrees 20 thick.
        {{0, 0, 0}, {300, 300, 0}, {-20 / std::sqrt(2.0), 20 / std::sqrt(2.0), 0},
         {300 - 20 / std::sqrt(2.0), 300 + 20 / std::sqrt(2.0), 0}, {100, 100, 0}, gPi / 4, 20.0, 1.0},
    };
    // Besides the two faces, each case has a third line at y = 500 that the perpendicular also
    // crosses within reach: 500 from the pick in the first case, 470 in the second and about 566
    // in the third. It has to lose to the true face 20 or 30 away.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rotation);
        fresh();
        // Without this declaration the thickness would have nowhere to go and var(1) would read
        // NAN.
        declare(1);
        ads_name host, other, far;
        line(k.host0, k.host1, host);
        line(k.other0, k.other1, other);
        // A face of another wall further along the same perpendicular.
        line({-1000, 500, 0}, {1000, 500, 0}, far);
        hostFace(host, k.host0, k.host1, k.pick);
        ASSERT_EQ(placeInStraightWall(*ctx, nullptr), 1) << output();
        EXPECT_TRUE(same(ctx->hostEntity2, other));
        EXPECT_NEAR(ctx->rotation, k.rotation, 1e-9);
        EXPECT_NEAR(var(1), k.thickness, 1e-9);
        EXPECT_EQ(var(16), k.side);
        // $18 and $19 share out the angle between the two faces; for parallel faces both are zero.
        EXPECT_NEAR(var(18), 0.0, 1e-12);
        EXPECT_NEAR(var(19), 0.0, 1e-12);
        EXPECT_EQ(ctx->hostFacesKnown, 1);
        EXPECT_EQ(ctx->wallAlignment, 2); // parallel faces ask nothing
        EXPECT_EQ(output().find("allineamento"), std::string::npos);
        // The facades are the faces themselves, oriented along the object.
        for (int k2 = 0; k2 < 2; ++k2)
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(ctx->hostLines[k2][i], ctx->hostLines[4 + k2][i], 1e-9);
        // The cosine of the difference is compared with 1 instead of the angles themselves, so
        // that directions near 0 and near a full turn count as equal.
        EXPECT_NEAR(std::cos(getCcwSweep(getAngle2d(ctx->hostLines[4], ctx->hostLines[5]), ctx->rotation)), 1.0,
                    1e-9);
    }
}

TEST_F(PlaceTest, TaperedWallTakesTheAlignmentThatIsPicked)
{
    // Faces y = 0 and y = 30 + x / 50: at x = 200 the wall is 34 thick, the taper atan(1/50).
    const double t = std::atan(1.0 / 50.0);
    // Thickness measured along the object's own normal. From (200, 0) the point at distance s is
    // (200 - s sin a, s cos a); putting it on y = 30 + x / 50 gives s = 34 / (cos a + sin a / 50).
    // With a = 0 this is the plain 34.
    auto thicknessAlong = [](double angle) { return 34.0 / (std::cos(angle) + std::sin(angle) / 50.0); };
    struct Case {
        const char* answer; // "" Enter, "other", "host", "far": a face of no concern
        bool mirrored;
        int alignment;
        double s18, s19, rotation;
    };
    // The alignment decides how the taper t is split. On the centre line each side gets t / 2 and
    // the object turns by t / 2; on the other face it turns by t and $19 takes the whole taper; on
    // the host it does not turn and $18 takes it. Mirroring flips the sign of the taper but not
    // the rotation. An unrelated face counts as the centre line.
    const Case cases[] = {
        {"", false, 2, t / 2, t / 2, t / 2},
        {"other", false, 1, 0.0, t, t},
        {"host", false, 0, t, 0.0, 0.0},
        {"host", true, 0, -t, 0.0, 0.0},
        {"other", true, 1, 0.0, -t, t},
        {"far", false, 2, t / 2, t / 2, t / 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.answer) + (k.mirrored ? " mirrored" : ""));
        fresh();
        declare(1);
        ads_name host, other, far;
        line({0, 0, 0}, {500, 0, 0}, host);
        line({0, 30, 0}, {500, 40, 0}, other);
        line({-200, -300, 0}, {-100, -300, 0}, far);
        hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
        ctx->mirrored = k.mirrored;
        const std::string a = k.answer;
        // Enter is the empty answer; the others pick a face by its handle, so the choice does not
        // depend on coordinates.
        session->feed({a == "other" ? handleOf(other) : a == "host" ? handleOf(host) : a == "far" ? handleOf(far) : ""});
        ASSERT_EQ(placeInStraightWall(*ctx, nullptr), 1) << output();
        EXPECT_EQ(count("\nSelezionare la facciata di allineamento oppure Invio per mezzeria:"), 1);
        EXPECT_EQ(ctx->wallAlignment, k.alignment);
        EXPECT_NEAR(var(18), k.s18, 1e-12);
        EXPECT_NEAR(var(19), k.s19, 1e-12);
        EXPECT_NEAR(ctx->rotation, k.rotation, 1e-12);
        // The thickness depends on the alignment, because the normal along which it is measured
        // turns with the object.
        EXPECT_NEAR(var(1), thicknessAlong(k.rotation), 1e-9);
        EXPECT_EQ(var(16), k.mirrored ? 1.0 : 0.0);
    }
    // A second call (after the drag) knows both faces and asks nothing.
    clearOutput();
    copyPoint(ctx->pickPoint, P{400, 0, 0});
    ASSERT_EQ(placeInStraightWall(*ctx, nullptr), 1);
    EXPECT_EQ(output(), "");
    // The context is the one of the last case, aligned on the centre line, so the angle is still t
    // / 2. At x = 400 the wall measures 30 + 400 / 50 = 38 across the host.
    EXPECT_NEAR(var(1), (30.0 + 8.0) / (std::cos(t / 2) + std::sin(t / 2) / 50.0), 1e-9);
}

// The wall is tapered, so a pick would lead to the alignment question. With the point given by the
// caller no answer is waiting in the session, and the centre line is taken.
TEST_F(PlaceTest, CallersPointMeansNoAlignmentQuestion)
{
    ads_name host, other;
    line({0, 0, 0}, {500, 0, 0}, host);
    line({0, 30, 0}, {500, 40, 0}, other);
    hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
    const double at[3] = {200, 0, 0};
    ASSERT_EQ(placeInStraightWall(*ctx, at), 1);
    EXPECT_EQ(output().find("allineamento"), std::string::npos);
    EXPECT_EQ(ctx->wallAlignment, 2);
}

TEST_F(PlaceTest, DimensionPositionsTakeTheThicknessByTheDigitsOfTheSetting)
{
    // The units digit of the setting adds the thickness to the window positions and the tens digit
    // to the door positions. With a wall of 30, setting 1 turns 70 and 60 into 100 and 90, setting
    // 10 turns 5 and 4 into 35 and 34, and 11 does both.
    struct Case {
        int setting;
        double s25, s27, s11025, s11027;
    };
    // Without a change the positions are the settings' own, as the system values left them.
    const Case cases[] = {{0, 70, 60, 5, 4}, {1, 100, 90, 5, 4}, {10, 70, 60, 35, 34}, {11, 100, 90, 35, 34}};
    ads_name host, other;
    line({0, 0, 0}, {500, 0, 0}, host);
    line({0, 30, 0}, {500, 30, 0}, other);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        // The placement adds to the values found in the context, so each case starts from a new
        // one; otherwise the thickness of the previous case would be added again.
        ctx = createParObjContext("prova");
        fillSystemVariables(*ctx);
        declare(1);
        ASSERT_TRUE(setSetupShort(322, static_cast<int16_t>(k.setting)));
        hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
        ASSERT_EQ(placeInStraightWall(*ctx, nullptr), 1) << output();
        EXPECT_DOUBLE_EQ(var(25), k.s25);
        EXPECT_DOUBLE_EQ(var(27), k.s27);
        EXPECT_DOUBLE_EQ(var(11025), k.s11025);
        EXPECT_DOUBLE_EQ(var(11027), k.s11027);
    }
    // Without $1 nothing is added and $1 stays undeclared.
    ctx = createParObjContext("prova");
    fillSystemVariables(*ctx);
    // Both digits are set, so the unchanged 70 and 5 below come from the missing $1 and not from
    // the setting.
    ASSERT_TRUE(setSetupShort(322, 11));
    hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
    ASSERT_EQ(placeInStraightWall(*ctx, nullptr), 1);
    EXPECT_DOUBLE_EQ(var(25), 70);
    EXPECT_DOUBLE_EQ(var(11025), 5);
    EXPECT_EQ(findVariable(1, ctx->variables), nullptr);
}

TEST_F(PlaceTest, InclinedFacesGiveTheirInclination)
{
    ads_name host, other;
    line({0, 0, 0}, {500, 0, 0}, host);
    line({0, 30, 0}, {500, 30, 0}, other);
    // EDFX5$_$DDMURO-: height, base, edges, keep height, external side, top offset.
    const double h = getStoreyHeightAtLevel(0.0);
    // The expected angle is a ratio to the storey height, which therefore must not be zero.
    ASSERT_GT(h, 0.0);
    gcdbRegApp("EDFX5$_$DDMURO-");
    {
        OdRbList l(gcdbEntGet(host));
        // The extended data goes after the last group of the entity, so the walk ends at the tail.
        resbuf* t = l.get();
        while (t->rbnext) t = t->rbnext;
        // The height is written as 0 and the top offset as a quarter of the storey height. The
        // expected inclination is asin(0.25), so the storey's height serves as the length of the
        // face, and the result does not depend on what that height is.
        t->rbnext = odutBuildList(-3, 1001, "EDFX5$_$DDMURO-", 1040, 0.0, 1040, 0.0, 1070, 0, 1040, 0.0, 1070, 0,
                                  1040, h / 4, RTNONE);
        ASSERT_EQ(gcdbEntMod(l.get()), RTNORM);
    }
    hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
    ASSERT_EQ(placeInStraightWall(*ctx, nullptr), 1);
    EXPECT_NEAR(var(10018), std::asin(0.25), 1e-12);
    // The other face carries no such data and counts as upright.
    EXPECT_EQ(var(10019), 0.0);
}

TEST_F(PlaceTest, StraightWallRefusals)
{
    struct Case {
        const char* name;
        P other0, other1;
        const char* message;
    };
    // The host runs along y = 0 and is picked at x = 200. The first line lies on the host itself
    // around that point, the second is 1001 away, just past the reach of 1000, and the third
    // starts at x = 600 and is never crossed.
    const Case cases[] = {
        {"overlapping face", {100, 0, 0}, {300, 0, 0}, "\nCi sono linee sovrapposte, usare EDFAUDIT"},
        {"wall too thick", {0, 1001, 0}, {500, 1001, 0}, "\nNon si riesce ad individuare l'altra facciata del muro"},
        {"no other face", {600, 30, 0}, {900, 30, 0}, "\nNon si riesce ad individuare l'altra facciata del muro"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        ads_name host, other;
        line({0, 0, 0}, {500, 0, 0}, host);
        line(k.other0, k.other1, other);
        hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
        EXPECT_EQ(placeInStraightWall(*ctx, nullptr), -1);
        // The whole output is compared, not searched, so a second message would fail the test.
        EXPECT_EQ(said(), std::string(k.message).substr(1)); // nothing else said
        // A refused search must not mark the faces as known, or the next call would skip the
        // search and use a face that was never found.
        EXPECT_EQ(ctx->hostFacesKnown, 0);
    }
    // Without a host face there is nothing to place.
    ctx = createParObjContext("prova");
    // A missing host gives 0 and not the -1 of a refusal, so a caller can tell the two apart.
    EXPECT_EQ(placeInStraightWall(*ctx, nullptr), 0);
}

// The other face is the storey's nearest LINE crossed by the square through the pick, the first
// of the storey's selection among equals, however far within the reach it lies and whatever else
// the storey holds. Layers: W the first wall layer, P the second.
TEST_F(PlaceTest, StraightWallTakesTheOtherFaceTheWholeStoreyGives)
{
    // A candidate face with the layer it is drawn on. The position in the list is also the drawing
    // order, which some of the cases depend on.
    struct Face {
        P a, b;
        char layer;
    };
    struct Case {
        const char* what;
        std::vector<Face> faces;
        int other; // index into faces, -1: none
    };
    // The pick is at (200, 0). Of 60, 30 and -40 the face at 30 is nearest, on either side of the
    // host. For one face drawn twice the first wall layer wins even if drawn later, and on one
    // layer the first drawn wins. The short face covers x = 199 to 201 and is still crossed. A
    // distance of 990 is found and 1010 is not.
    const Case cases[] = {
        {"the nearest of three", {{{0, 60, 0}, {500, 60, 0}, 'W'}, {{0, 30, 0}, {500, 30, 0}, 'W'},
                                   {{0, -40, 0}, {500, -40, 0}, 'W'}}, 1},
        {"one face twice, the second layer's drawn first", {{{0, 30, 0}, {500, 30, 0}, 'P'},
                                                             {{0, 30, 0}, {500, 30, 0}, 'W'}}, 1},
        {"one face twice on one layer", {{{0, 30, 0}, {500, 30, 0}, 'W'}, {{0, 30, 0}, {500, 30, 0}, 'W'}}, 0},
        {"a short face just crossed", {{{199, 25, 0}, {201, 25, 0}, 'W'}, {{150, 35, 0}, {250, 35, 0}, 'W'}}, 0},
        {"far out within the reach", {{{-100, 990, 0}, {600, 990, 0}, 'W'}}, 0},
        {"only beyond the reach", {{{-100, 1010, 0}, {600, 1010, 0}, 'W'}}, -1},
        {"none crossed", {{{600, 30, 0}, {900, 30, 0}, 'W'}}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        freshWithTwoWallLayers();
        ads_name host, e;
        line({0, 0, 0}, {500, 0, 0}, host);
        // Entity names are raw arrays and cannot be vector elements, so their two halves are
        // copied into std::array. That also lets e be used again for the next line.
        std::vector<std::array<int64_t, 2>> drawn;
        for (const Face& f : k.faces) {
            ASSERT_TRUE(wallgraph_test::line(f.a, f.b, e, wallLayer(f.layer)));
            drawn.push_back({e[0], e[1]});
        }
        // Forty lines at y = 3000 fill the storey well outside the reach, so the search has other
        // entities to pass over and must still give the same answer.
        for (int i = 0; i < 40; ++i) line({i * 700.0, 3000, 0}, {i * 700.0 + 600, 3000, 0}, e);
        hostFace(host, {0, 0, 0}, {500, 0, 0}, {200, 0, 0});
        // Passing the point keeps the alignment question away, so no answer has to be queued.
        const double point[3] = {200, 0, 0};
        expectOtherFace(placeInStraightWall(*ctx, point), drawn, k.other,
                        "\nNon si riesce ad individuare l'altra facciata del muro");
    }
}

// ---- curved walls -----------------------------------------------------------------------------

TEST_F(PlaceTest, CurvedWallPickFindsTheConcentricOuterFace)
{
    // Four arcs with two traps for the search around the inner radius of 300: the one of 400 is
    // concentric and drawn before the right one of 330, and the one of 320 is nearer in radius but
    // has its centre 5 away.
    ads_name inner, outer, wider, elsewhere;
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 300, 0, 180, inner));
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 400, 0, 180, wider));
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 330, 0, 180, outer));
    ASSERT_TRUE(wallgraph_test::arc({5, 0, 0}, 320, 0, 180, elsewhere));
    // The point (0, 300) lies on the inner arc at 90 degrees.
    session->feed({"0,300"});
    ASSERT_EQ(pickCurvedWallHost(*ctx, 0), 1) << output();
    EXPECT_EQ(count("\nSelezionare l'arco della facciata interna del muro curvo:"), 1);
    EXPECT_TRUE(same(ctx->hostEntity, inner));
    EXPECT_TRUE(same(ctx->hostEntity2, outer));
    // For a curved wall the insertion point is the centre of the arcs, not the picked point; the
    // position along the wall is expressed by the rotation.
    EXPECT_NEAR(ctx->insertionPoint[0], 0, 1e-12);
    EXPECT_NEAR(ctx->insertionPoint[1], 0, 1e-12);
    EXPECT_EQ(ctx->baseElevation, 0.0);

    // A single arc has no other face.
    gcdbEntDel(outer);
    // The arc with the shifted centre is still in the drawing, so the refusal also shows that it
    // is not accepted as a last resort.
    gcdbEntDel(wider);
    clearOutput();
    session->feed({"0,300"});
    EXPECT_EQ(pickCurvedWallHost(*ctx, 0), -1);
    EXPECT_EQ(count("\nNon ci sono archi validi nei layer dei muri"), 1);
}

// The other face of a curved wall is the storey's concentric ARC through the pick nearest in
// radius, the first of the storey's selection among equals; W the first wall layer, P the second.
TEST_F(PlaceTest, CurvedWallPickTakesTheOtherFaceTheWholeStoreyGives)
{
    // A candidate arc. All are drawn from 0 to 180 degrees, so the cases differ in centre, radius,
    // layer and order.
    struct Arc {
        P centre;
        double radius;
        char layer;
    };
    struct Case {
        const char* what;
        std::vector<Arc> arcs;
        int other; // index into arcs, -1: none
    };
    // Against the picked radius of 300, the arc of 330 is nearer than 360 and 400. A centre 0.0008
    // away still counts as common, so its 320 beats the 330; at 0.0012 it no longer does and the
    // 330 is taken. A radius of 280 is never accepted, because the pick is on the inner face and
    // the other one has to lie outside it.
    const Case cases[] = {
        {"the nearest radius", {{{0, 0, 0}, 400, 'W'}, {{0, 0, 0}, 330, 'W'}, {{0, 0, 0}, 360, 'P'}}, 1},
        {"one face twice, the second layer's drawn first", {{{0, 0, 0}, 330, 'P'}, {{0, 0, 0}, 330, 'W'}}, 1},
        {"a centre within the tolerance", {{{0.0008, 0, 0}, 320, 'W'}, {{0, 0, 0}, 330, 'W'}}, 0},
        {"a centre just beyond it", {{{0.0012, 0, 0}, 320, 'W'}, {{0, 0, 0}, 330, 'W'}}, 1},
        {"another centre only", {{{5, 0, 0}, 320, 'W'}}, -1},
        {"a smaller radius only", {{{0, 0, 0}, 280, 'W'}}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        freshWithTwoWallLayers();
        ads_name inner, e;
        ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 300, 0, 180, inner));
        std::vector<std::array<int64_t, 2>> drawn;
        for (const Arc& a : k.arcs) {
            ASSERT_TRUE(wallgraph_test::arc(a.centre, a.radius, 0, 180, e, wallLayer(a.layer)));
            drawn.push_back({e[0], e[1]});
        }
        // These arcs have the same radius as the picked one but centres along y = 3000, so they
        // fill the storey without being concentric or lying under the pick.
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(wallgraph_test::arc({i * 1000.0, 3000, 0}, 300, 0, 180, e));
        session->feed({"0,300"});
        const int rc = pickCurvedWallHost(*ctx, 0);
        // The host is checked in the failing cases too: the picked arc is stored even when no
        // other face is found for it.
        EXPECT_TRUE(same(ctx->hostEntity, inner));
        expectOtherFace(rc, drawn, k.other, "\nNon ci sono archi validi nei layer dei muri");
    }
}

TEST_F(PlaceTest, CurvedWallGridStartsAtAngleZero)
{
    ads_name inner, outer;
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 300, 0, 180, inner));
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 330, 0, 180, outer));
    setChord(20.0);
    declare(1);
    declare(8, 80.0);
    // The faces are put into the context by hand, so the test covers the placement alone, without
    // the picker and its prompt.
    ctx->objectClass = ctx->placementClass = 12;
    ctx->hostEntity[0] = inner[0], ctx->hostEntity[1] = inner[1];
    ctx->hostEntity2[0] = outer[0], ctx->hostEntity2[1] = outer[1];
    struct Case {
        double rotation, side;
    };
    for (const Case& k : {Case{gPi / 2, 0.0}, Case{1.0, 0.0}, Case{2.5, 1.0}}) {
        SCOPED_TRACE(k.rotation);
        ctx->rotation = k.rotation;
        ASSERT_EQ(placeInCurvedWall(*ctx), 1) << output();
        // By hand: the chord step, the opening's span, the grid angles just inside it.
        const double d = 2.0 * std::asin(20.0 / 600.0);
        // The opening covers the rotation plus and minus asin(80 / 600). At pi / 2 the step d is
        // about 0.0667 and the span runs from 1.4371 to 1.7045, that is from 21.55 to 25.56 steps,
        // so the grid angles are numbers 22 and 25.
        const double a1 = k.rotation - std::asin(80.0 / 600.0), a2 = k.rotation + std::asin(80.0 / 600.0);
        // The first angle is rounded up, so one exactly on the edge is kept. The second uses ceil
        // minus 1 instead of floor, so one exactly on the far edge is left out.
        const double g1 = std::ceil(a1 / d) * d, g2 = (std::ceil(a2 / d) - 1.0) * d;
        EXPECT_NEAR(var(12), d, 1e-12);
        // The grid angles are stored relative to the object's rotation. In the case at pi / 2 that
        // makes about -0.104 and 0.096, which are not symmetric because the grid starts at angle 0
        // and not at the opening.
        EXPECT_NEAR(var(10), g1 - k.rotation, 1e-9);
        EXPECT_NEAR(var(11), g2 - k.rotation, 1e-9);
        EXPECT_NEAR(var(1), 30.0, 1e-12);
        // $13 holds the radius of the picked inner face, and $1 the difference of the two radii.
        EXPECT_NEAR(var(13), 300.0, 1e-12);
        EXPECT_EQ(var(16), k.side);
        // Two openings of one wall share the chord vertices: each grid angle is a multiple of d.
        EXPECT_NEAR(std::remainder(var(10) + k.rotation, d), 0.0, 1e-9);
    }
}

// Two ways to have no usable grid: a chord of 0.00001, whose angular step on a radius of 300 is
// next to nothing, and an opening 30 wide with the chord of 20 that works for one 80 wide.
TEST_F(PlaceTest, CurvedWallRefusesAStepBelowTheToleranceOrWiderThanTheOpening)
{
    ads_name inner, outer;
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 300, 0, 180, inner));
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 330, 0, 180, outer));
    ctx->objectClass = 12;
    ctx->hostEntity[0] = inner[0], ctx->hostEntity[1] = inner[1];
    ctx->hostEntity2[0] = outer[0], ctx->hostEntity2[1] = outer[1];
    ctx->rotation = gPi / 2;
    struct Case {
        double chord, width;
    };
    for (const Case& k : {Case{1e-5, 80.0}, Case{20.0, 30.0}}) {
        SCOPED_TRACE(k.chord);
        clearOutput();
        setChord(k.chord);
        declare(8, k.width);
        // The refusal is 0 here, unlike the -1 of the straight wall and of the pickers.
        EXPECT_EQ(placeInCurvedWall(*ctx), 0);
        EXPECT_EQ(said(), "Approssimazione muro curvo troppo alta");
    }
    // Without the opening width nothing is placed.
    setChord(20.0);
    // Clearing the variables removes $8, from which the span of the opening is taken. The chord is
    // set back to the usable 20 first, so the missing width is the remaining reason for the 0.
    ctx->variables.clear();
    EXPECT_EQ(placeInCurvedWall(*ctx), 0);
}

// ---- corners ----------------------------------------------------------------------------------

TEST_F(PlaceTest, CornerFromEitherLineGivesTheSameCorner)
{
    // An L of two walls 30 thick: inner corner (30, 30), outer (0, 0).
    ads_name i1, o1, i2, o2;
    // The two inner faces meet at (30, 30) and the outer ones at (0, 0). The lines are drawn in
    // different directions, some starting at the corner and some ending there, so the corner has
    // to be found from either end.
    line({30, 30, 0}, {500, 30, 0}, i1);
    line({0, 0, 0}, {500, 0, 0}, o1);
    line({30, 400, 0}, {30, 30, 0}, i2);
    line({0, 0, 0}, {0, 400, 0}, o2);
    struct Case {
        const char* pick;
        ads_name* host;
        ads_name* other;
    };
    // Picking in one wall or the other changes which lines become host and other face. The checks
    // that follow are the same for both, because the corner itself must come out equal.
    for (const Case& k : {Case{"40,30", &i1, &o1}, Case{"30,40", &i2, &o2}}) {
        SCOPED_TRACE(k.pick);
        ctx = createParObjContext("prova");
        declare(1);
        clearOutput();
        session->feed({k.pick});
        ASSERT_EQ(pickCornerHost(*ctx, 0), 1) << output();
        EXPECT_EQ(count("\nSelezionare una delle due linee che forma l'angolo:"), 1);
        EXPECT_TRUE(same(ctx->hostEntity, *k.host));
        EXPECT_TRUE(same(ctx->hostEntity2, *k.other));
        EXPECT_EQ(ctx->wallAlignment, 2);
        EXPECT_NEAR(ctx->insertionPoint[0], 30, 1e-12);
        EXPECT_NEAR(ctx->insertionPoint[1], 30, 1e-12);
        // The object looks from the inner corner to the outer one, along (-1, -1), which is 225
        // degrees or 1.25 pi.
        EXPECT_NEAR(ctx->rotation, 1.25 * gPi, 1e-12);
        // In a corner the thickness is the diagonal between the two corners, here 30 times the
        // square root of 2, about 42.4.
        EXPECT_NEAR(var(1), 30.0 * std::sqrt(2.0), 1e-9);
        // $20 to $23 are the angles from the diagonal, which leaves the outer corner at 45
        // degrees, to the faces. The wall along y is at 90 degrees, hence pi / 4; the wall along x
        // is at 0, hence -45 degrees, written as 1.75 pi.
        EXPECT_NEAR(var(20), gPi / 4, 1e-12);
        EXPECT_NEAR(var(21), gPi / 4, 1e-12);
        EXPECT_NEAR(var(22), 1.75 * gPi, 1e-12);
        EXPECT_NEAR(var(23), 1.75 * gPi, 1e-12);
        EXPECT_EQ(var(16), 0.0); // 1.25 pi lies past 1.24 pi
        // The first host point is the outer corner and the second the inner one.
        EXPECT_NEAR(ctx->hostPoint1[0], 0, 1e-12);
        EXPECT_NEAR(ctx->hostPoint1[1], 0, 1e-12);
        EXPECT_NEAR(ctx->hostPoint2[0], 30, 1e-12);
        EXPECT_NEAR(ctx->hostPoint2[1], 30, 1e-12);
    }
    // The other wall's inner face gone: the corner is not complete.
    gcdbEntDel(i2);
    // A new context is needed, as the last one still holds the complete corner. The picked line
    // itself is untouched, so the refusal comes from its missing partner in the other wall.
    ctx = createParObjContext("prova");
    clearOutput();
    session->feed({"40,30"});
    EXPECT_EQ(pickCornerHost(*ctx, 0), -1);
    EXPECT_EQ(count("\nNell'angolo non si trovano le facce di entrambi i muri"), 1);
}

TEST_F(PlaceTest, CornerOfAnObtuseWall)
{
    // Walls along x and at 135 degrees, 20 thick, meeting at inner (a, 20) and outer (b, 0).
    const double k = std::tan(gPi / 8) * 20.0; // the inner corner lies 20 tan 22.5 inside
    ads_name i1, o1, i2, o2;
    // k is about 8.28. The point (k, 20) is 20 above the x axis and (k + 20) / sqrt(2) = 20 away
    // from the outer line at 135 degrees, so both walls are 20 thick.
    line({k, 20, 0}, {400, 20, 0}, i1);
    line({0, 0, 0}, {400, 0, 0}, o1);
    // Unit vector along the second wall; both of its faces are drawn 300 long from their corner in
    // this direction.
    const double u[2] = {std::cos(0.75 * gPi), std::sin(0.75 * gPi)};
    line({k, 20, 0}, {k + 300 * u[0], 20 + 300 * u[1], 0}, i2);
    line({0, 0, 0}, {300 * u[0], 300 * u[1], 0}, o2);
    declare(1);
    session->feed({"100,20"});
    ASSERT_EQ(pickCornerHost(*ctx, 0), 1) << output();
    const double a0[3] = {k, 20, 0}, b0[3] = {0, 0, 0};
    EXPECT_NEAR(ctx->rotation, getAngle2d(a0, b0), 1e-12);
    // Again the distance between the two corners, about 21.65 for a wall of 20, shorter in
    // proportion than in the right angle.
    EXPECT_NEAR(var(1), std::hypot(k, 20.0), 1e-9);
    // Angles from the diagonal B0 -> A0 to each face, as drawn.
    const double diag = getAngle2d(b0, a0);
    // Brings the difference into the range from 0 to a full turn. The diagonal stands at 67.5
    // degrees, so the wall at 135 gives 67.5, and the wall at 0 gives -67.5, that is 292.5.
    auto from = [&](double dir) {
        double a = dir - diag;
        return a < 0 ? a + 2 * gPi : a;
    };
    EXPECT_NEAR(var(20), from(0.75 * gPi), 1e-9);
    EXPECT_NEAR(var(21), from(0.75 * gPi), 1e-9);
    EXPECT_NEAR(var(22), from(0.0), 1e-9);
    EXPECT_NEAR(var(23), from(0.0), 1e-9);
}

// ---- roof planes ------------------------------------------------------------------------------

TEST_F(PlaceTest, RoofPlaneOfAPitchAndOfASlab)
{
    using rooftest::ElementSpec;
    struct Case {
        const char* name;
        double slope; // degrees
        double thickness;
    };
    // Thickness is expected as measured vertically: a pitch of 30 degrees that is 20 thick across
    // its plane takes 20 / cos 30, about 23.09, along z. For the flat slab the two are the same.
    for (const Case& k : {Case{"falda", 30.0, 20.0 / std::cos(gPi / 6)}, Case{"solaio", 0.0, 20.0}}) {
        SCOPED_TRACE(k.name);
        ElementSpec s;
        s.thickness = 20.0;
        s.rings = {rooftest::onPitch({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, {0, 0, 0}, 0.0, k.slope, 300.0)};
        ads_name e;
        rooftest::makeElement(s, e);
        ctx = createParObjContext("prova");
        ctx->hostEntity[0] = e[0], ctx->hostEntity[1] = e[1];
        ASSERT_EQ(placeOnRoofPlane(*ctx), 1) << output();
        // $20 to $23 are the coefficients of the plane a x + b y + c z + d = 0. The sign of the
        // normal is left open: c is compared by its absolute value, and the other checks divide by
        // c, so a flipped normal gives the same slope and height.
        const double c = var(22);
        EXPECT_NEAR(std::fabs(c), std::cos(k.slope * gPi / 180.0), 1e-9);
        EXPECT_NEAR(var(20), 0.0, 1e-9);
        EXPECT_NEAR(-var(21) / c, std::tan(k.slope * gPi / 180.0), 1e-9); // z rises with y
        // The height of the plane above the origin. The ring is put on a pitch that passes there
        // at z = 300.
        EXPECT_NEAR(-var(23) / c, 300.0, 1e-9);
        EXPECT_NEAR(var(24), k.thickness, 1e-9);
    }
    // No host: a horizontal plane through the origin, no thickness.
    ctx = createParObjContext("prova");
    // Without a host the call still succeeds, and the plane is z = 0 with the normal pointing up.
    ASSERT_EQ(placeOnRoofPlane(*ctx), 1);
    EXPECT_EQ(var(20), 0.0);
    EXPECT_EQ(var(21), 0.0);
    EXPECT_EQ(var(22), 1.0);
    EXPECT_EQ(var(23), 0.0);
    EXPECT_EQ(var(24), 0.0);
}

TEST_F(PlaceTest, RoofPlaneRefusesAVerticalPlaneAndAProfileElement)
{
    gcdbRegApp(kAppVFalda);
    wallgraph_test::ensureBlock("EDFXFALDA");
    // Writes a roof element by hand, with the thickness, a flag word and one ring of points in its
    // xdata. The refused kinds are made this way because the test needs to choose the flag word
    // and a ring that stands upright.
    auto element = [](int flags, const std::vector<P>& ring, ads_name out) {
        Chain c;
        const P o{0, 0, 0};
        c.add(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXFALDA", 10, o.data(), RTNONE));
        c.add(odutBuildList(-3, 1001, kAppVFalda, RTNONE));
        c.s(1000, "PARETE").s(1000, "0").r(1040, 20.0).i(1070, flags).s(1002, "{");
        for (const P& p : ring) c.p(1011, p).i(1070, 1);
        c.s(1002, "}");
        ASSERT_TRUE(makeEntity(c.head, out));
    };
    const std::vector<P> vertical = {{0, 0, 0}, {400, 0, 0}, {400, 0, 300}, {0, 0, 300}};
    const std::vector<P> flat = {{0, 0, 0}, {400, 0, 0}, {400, 300, 0}, {0, 300, 0}};
    struct Case {
        int flags;
        const std::vector<P>* ring;
    };
    // The first ring stands upright in the plane y = 0. The second lies flat and would be a good
    // plane, so its refusal has to come from the flag value 16.
    for (const Case& k : {Case{2, &vertical}, Case{16, &flat}}) {
        SCOPED_TRACE(k.flags);
        ads_name e;
        element(k.flags, *k.ring, e);
        ctx = createParObjContext("prova");
        ctx->hostEntity[0] = e[0], ctx->hostEntity[1] = e[1];
        EXPECT_EQ(placeOnRoofPlane(*ctx), -1);
        // A refused element must not leave a half written plane in the context.
        EXPECT_EQ(findVariable(20, ctx->variables), nullptr);
    }
    // The output is not cleared between the two cases, so this finds what the first one said.
    EXPECT_NE(output().find("verticale"), std::string::npos);
}

// ---- stairs -----------------------------------------------------------------------------------

// A stair INSERT at the origin whose block draws its two straight flight sides (z = x / 2) and
// an arc side, with its handrail records: side y = 0, a corner entry, side y = 100, the arc.
class StairPlaceTest : public PlaceTest {
protected:
    // Makes one stair reference. The scale and the rotation go to the INSERT, and with withData
    // false the handrail records are left out while the drawing stays the same.
    void makeStair(ads_name out, double rotation, double scaleX, bool withData = true)
    {
        auto make = [](resbuf* l) {
            EXPECT_EQ(gcdbEntMake(l), RTNORM);
            odutRelRb(l);
        };
        // The block is drawn once per drawing. A second stair shares it, still turned back by the
        // rotation of the first, so its lines match its own records only if both rotations are
        // equal. The list returned by the search belongs to the caller and is released.
        if (resbuf* found = gcdbTblSearch("BLOCK", "SCALA", 0)) {
            odutRelRb(found);
        } else {
            // Drawn turned back by the INSERT's rotation: in the drawing the sides lie where
            // the records say.
            auto back = [rotation](const P& p) {
                // Multiplies by the inverse rotation, so that the INSERT turns the point back to
                // where it was. The result has z = 0: the block is flat, and the rise of the
                // flights appears in the records alone.
                const double cs = std::cos(rotation), sn = std::sin(rotation);
                return P{cs * p[0] + sn * p[1], -sn * p[0] + cs * p[1], 0};
            };
            const P o{0, 0, 0}, c = back({500, 0, 0});
            make(odutBuildList(RTDXF0, "BLOCK", 2, "SCALA", 70, 0, 10, o.data(), RTNONE));
            // The first two lines are the flight sides at y = 0 and y = 100. The third crosses the
            // flight at x = 150 like a step and has no record, so a pick on it cannot lead to a
            // side.
            for (const auto& [a, b] : std::vector<std::pair<P, P>>{{{0, 0, 0}, {300, 0, 0}},
                                                                    {{0, 100, 0}, {300, 100, 0}},
                                                                    {{150, 0, 0}, {150, 100, 0}}})
                make(odutBuildList(RTDXF0, "LINE", 10, back(a).data(), 11, back(b).data(), RTNONE));
            // A quarter circle of radius 100 around (500, 0), from (600, 0) to (500, 100). Its
            // angles are turned back like the points.
            make(odutBuildList(RTDXF0, "ARC", 10, c.data(), 40, 100.0, 50, -rotation, 51, gPi / 2 - rotation, RTNONE));
            make(odutBuildList(RTDXF0, "ENDBLK", RTNONE));
        }
        gcdbRegApp(kAppDatiCManoScala);
        Chain c;
        const P o{0, 0, 0};
        c.add(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "SCALA", 10, o.data(), 41, scaleX, 50, rotation, RTNONE));
        if (withData) {
            c.add(odutBuildList(-3, 1001, kAppDatiCManoScala, RTNONE));
            // Writes one record between braces: six reals, then a point, the rotation and three
            // more points. The fifth real is the radius, read back as value4, and a negative one
            // marks a corner entry. The fourth is read back as value6, so the written order is not
            // that of the member names.
            auto piece = [&](double radius, double arc, double rot, const P& p1, const P& p2, const P& p3) {
                c.s(1002, "{").r(1040, 1).r(1040, 2).r(1040, 3).r(1040, 6).r(1040, radius).r(1040, arc);
                c.p(1011, p1).r(1040, rot).p(1011, p1).p(1011, p2).p(1011, p3).s(1002, "}");
            };
            // Each record has its own rotation (0.1, 0.7, 0.2, 0.3), which serves as a label to
            // recognise it by after the pieces have been put in a new order.
            piece(0, 0, 0.1, {0, 0, 0}, {300, 0, 150}, {0, 100, 0});
            piece(-1, 0, 0.7, {300, 0, 150}, {300, 100, 150}, {0, 0, 0});
            piece(0, 0, 0.2, {0, 100, 0}, {300, 100, 150}, {0, 0, 0});
            piece(100, 1, 0.3, {600, 0, 0}, {500, 100, 0}, {500, 0, 0});
        }
        ASSERT_TRUE(makeEntity(c.head, out));
    }
};

TEST_F(StairPlaceTest, SideFoundFromThePickedPointComesFirst)
{
    ads_name stair;
    makeStair(stair, 0.05, 1.0);
    struct Case {
        std::vector<std::string> answers;
        std::vector<double> rotations; // the kept sides in their new order
        bool retyped;
    };
    // The kept pieces are rotated as a ring until the picked one is first. From 0.1, 0.2, 0.3 a
    // pick on the side at y = 100 gives 0.2, 0.3, 0.1. The corner record 0.7 is dropped, and just
    // the first piece gets the INSERT's rotation of 0.05 added. The third point lies on the arc at
    // 45 degrees.
    const Case cases[] = {
        {{"150,100"}, {0.2 + 0.05, 0.3, 0.1}, false},
        {{"200,0"}, {0.1 + 0.05, 0.2, 0.3}, false},
        {{"570.710678118655,70.710678118655"}, {0.3 + 0.05, 0.1, 0.2}, false},
        // A step line is no side: a point is asked again.
        {{"150,50", "100,100"}, {0.2 + 0.05, 0.3, 0.1}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answers[0]);
        ctx = createParObjContext("prova");
        clearOutput();
        for (const std::string& a : k.answers) session->feed({a});
        ASSERT_EQ(pickStairSide(*ctx, 0), 1) << output();
        EXPECT_TRUE(same(ctx->hostEntity, stair));
        ASSERT_EQ(ctx->handrailPieces.size(), k.rotations.size());
        for (std::size_t i = 0; i < k.rotations.size(); ++i)
            EXPECT_NEAR(ctx->handrailPieces[i].rotation, k.rotations[i], 1e-12);
        // A second look at the same rule: no piece with a negative value4, that is no corner
        // entry, may be among the sides.
        for (const HandrailPiece& h : ctx->handrailPieces) EXPECT_GE(h.value4, 0.0);
        EXPECT_EQ(count("\nDal punto selezionato non è possibile riconoscere un lato di una rampa"), k.retyped ? 1 : 0);
        EXPECT_EQ(ctx->mirrored, 0);
    }
    // The first piece keeps its values in the written order.
    const HandrailPiece& h = ctx->handrailPieces.front();
    // The context is that of the last case, so this is the record of the side at y = 100.
    EXPECT_EQ(h.value1, 1);
    EXPECT_EQ(h.value2, 2);
    EXPECT_EQ(h.value3, 3);
    EXPECT_EQ(h.value6, 6);
    EXPECT_EQ(h.value5, 0);
    EXPECT_EQ(h.point2[2], 150);

    // A point that is still no side, then Escape.
    ctx = createParObjContext("prova");
    // The picker keeps asking after a point that is no side, so the second answer is needed to end
    // it.
    session->feed({"150,50", "*cancel*"});
    EXPECT_EQ(pickStairSide(*ctx, 0), -1);
}

// The corner picker is the counterpart of the side picker: from the same records it keeps the
// entry with the negative value4 and drops the sides.
TEST_F(StairPlaceTest, CornerEntryAndStairsWithoutData)
{
    ads_name stair, plain;
    makeStair(stair, 0.05, -1.0);
    session->feed({handleOf(stair)});
    ASSERT_EQ(pickStairCorner(*ctx, 0), 1) << output();
    EXPECT_EQ(count("\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano"), 1);
    ASSERT_EQ(ctx->handrailPieces.size(), 1u);
    // The mirrored INSERT negates the recorded 0.7 before its own rotation is added, which gives
    // -0.65. Adding first and then negating would give -0.75.
    EXPECT_NEAR(ctx->handrailPieces[0].rotation, -0.7 + 0.05, 1e-12); // scaled by x, then turned
    EXPECT_EQ(ctx->handrailPieces[0].value4, -1);
    // The negative x scale sets the mirrored flag and is also handed on as the scale of the
    // object.
    EXPECT_EQ(ctx->mirrored, 1);
    EXPECT_EQ(ctx->scale[0], -1.0);

    // The same block drawing without records, which is enough here because the stair is picked by
    // its handle and refused for the data it lacks.
    makeStair(plain, 0.0, 1.0, false);
    struct Case {
        int (*picker)(ParObjContext&, int);
        const char* message;
    };
    // Both pickers refuse with the same message, so a stair without data is told apart from one
    // that has data but no corner entry.
    for (const Case& k : {Case{pickStairSide, "\nLa scala non ha informazioni sufficienti per il corrimano"},
                          Case{pickStairCorner, "\nLa scala non ha informazioni sufficienti per il corrimano"}}) {
        ctx = createParObjContext("prova");
        clearOutput();
        session->feed({handleOf(plain)});
        EXPECT_EQ(k.picker(*ctx, 0), -1);
        EXPECT_EQ(count(k.message), 1);
    }
}

TEST_F(StairPlaceTest, StairWithoutCornerEntry)
{
    gcdbRegApp(kAppDatiCManoScala);
    wallgraph_test::ensureBlock("EDFXSCALA_B");
    Chain c;
    const P o{0, 0, 0};
    c.add(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXSCALA_B", 10, o.data(), RTNONE));
    c.add(odutBuildList(-3, 1001, kAppDatiCManoScala, RTNONE));
    c.s(1002, "{");
    // The fifth real is the radius, set to 100, so the single record counts as a side. The stair
    // has data, but nothing in it describes a corner.
    for (int i = 0; i < 6; ++i) c.r(1040, i == 4 ? 100.0 : 0.0);
    c.p(1011, o).r(1040, 0.0).p(1011, o).p(1011, {1, 0, 0}).p(1011, {0, 1, 0}).s(1002, "}");
    ads_name e;
    ASSERT_TRUE(makeEntity(c.head, e));
    session->feed({handleOf(e)});
    EXPECT_EQ(pickStairCorner(*ctx, 0), -1);
    EXPECT_EQ(count("\nLa scala selezionata non ha informazioni per creare l'angolo del corrimano"), 1);
}

// ---- accessories ------------------------------------------------------------------------------

TEST_F(PlaceTest, AccessorySitsAtTheHostsEndWithItsRotation)
{
    wallgraph_test::ensureBlock("EDFXOGGETTO");
    // Places a block reference at a point with a rotation. The x scale of 100 is the same for both
    // objects, so it cannot be the reason why one of them is refused.
    auto insert = [](const P& at, double rotation, ads_name out) {
        ASSERT_TRUE(makeEntity(odutBuildList(RTDXF0, "INSERT", 8, "0", 2, "EDFXOGGETTO", 10, at.data(), 41, 100.0,
                                             50, rotation, RTNONE),
                               out));
    };
    ads_name host, plain;
    insert({200, 50, 120}, 0.5, host);
    // The class code is what makes this reference acceptable as a host; the plain one is the same
    // block without it.
    wallgraph_test::addClassCode(host, 10);
    insert({-500, -500, 0}, 0.0, plain);
    // A plain block first: refused, asked again.
    session->feed({"-500,-500", "200,50"});
    // Adds the keywords to the prompt, which is the longer text counted below.
    ctx->askParametersAtPlacement = 1;
    ASSERT_EQ(pickAccessoryHost(*ctx, 0), 1) << output();
    // Shown twice: once for the plain block that is refused and once more for the host.
    EXPECT_EQ(count("\nSelezionare oggetto nel punto di inserimento accessorio o Invio per inserimento libero o "
                    "[Parametri/Sostituisci]:"),
              2);
    EXPECT_EQ(count("\nOggetto selezionato non valido"), 1);
    EXPECT_TRUE(same(ctx->hostEntity, host));
    EXPECT_NEAR(ctx->rotation, 0.5, 1e-12);
    EXPECT_NEAR(ctx->insertionPoint[0], 200, 1e-9);
    EXPECT_NEAR(ctx->insertionPoint[1], 50, 1e-9);
    // The elevation comes from the host's insertion point at z = 120, although the scripted pick
    // gives just x and y.
    EXPECT_NEAR(ctx->baseElevation, 120, 1e-9);
}

// The prompt of each picker by mode and repetition, and what Enter, Escape and "Sostituisci"
// give.
TEST_F(PlaceTest, PickerPromptsAndAnswers)
{
    // One picker function with the four texts its prompt can have. A single table of cases can
    // then run over all of them, with the differences kept here.
    struct Picker {
        int (*pick)(ParObjContext&, int);
        const char* confirm;
        const char* end;
        const char* plain;
        const char* keywords;
        // The accessory picker accepts Enter as a free insertion at the first prompt. The others
        // need a host and ask again.
        bool enterIsFreeFirstTime; // Enter the first time: 0 rather than asking again
    };
    const Picker pickers[] = {
        {pickCurvedWallHost,
         "\nSelezionare l'arco della facciata interna del muro curvo o Invio per confermare la posizione precedente:",
         "\nSelezionare l'arco della facciata interna del muro curvo oppure Invio per terminare:",
         "\nSelezionare l'arco della facciata interna del muro curvo:",
         "\nSelezionare l'arco della facciata interna del muro curvo o [Parametri/Sostituisci]:", false},
        {pickCornerHost,
         "\nSelezionare una delle due linee che forma l'angolo o Invio per confermare la posizione precedente:",
         "\nSelezionare una delle due linee che forma l'angolo oppure Invio per terminare:",
         "\nSelezionare una delle due linee che forma l'angolo:",
         "\nSelezionare una delle due linee che forma l'angolo o [Parametri/Sostituisci]:", false},
        {pickStairSide,
         "\nSelezionare il lato della rampa alla quale applicare il corrimano o Invio per confermare la posizione "
         "precedente:",
         "\nSelezionare il lato della rampa alla quale applicare il corrimano oppure Invio per terminare:",
         "\nSelezionare il lato della rampa alla quale applicare il corrimano:",
         "\nSelezionare il lato della rampa alla quale applicare il corrimano o [Parametri/Sostituisci]:", false},
        {pickStairCorner,
         "\nSelezionare l'angolo della scala dove inserire l'elemento ad angolo del corrimano o Invio per confermare "
         "la posizione precedente:",
         "\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano oppure Invio per terminare:",
         "\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano",
         "\nSelezionare la scala dove inserire l'elemento ad angolo del corrimano o [Parametri/Sostituisci]", false},
        {placeOnRoofElement,
         "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto o Invio per confermare la posizione "
         "precedente:",
         "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto oppure Invio per terminare:",
         "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto:",
         "\nSelezionare l'elemento di copertura sul quale applicare l'oggetto oppure Invio per terminare o "
         "[Parametri/Sostituisci]:",
         false},
        {pickAccessoryHost, "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per non cambiare:",
         "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per terminare:",
         "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per inserimento libero:",
         "\nSelezionare oggetto nel punto di inserimento accessorio o Invio per inserimento libero o "
         "[Parametri/Sostituisci]:",
         true},
    };
    // The state in which the picker is called, the scripted answers, and what must come of them.
    struct Case {
        int mode, repetition;
        bool ask;
        std::vector<std::string> answers;
        int result;
        int which; // 0 confirm, 1 end, 2 plain, 3 keywords
        int times; // how often the prompt was shown
    };
    // Mode 1 and a repetition decide the text before the keywords do: with ask set, the confirm
    // and end prompts stay as they are. Enter gives 0 when it confirms the old position and -1
    // when it ends a repetition. "Sostituisci" gives 1000, also from its first letter. A pick on
    // an empty place shows the prompt a second time.
    const Case cases[] = {
        {1, 0, false, {""}, 0, 0, 1},
        {1, 0, true, {""}, 0, 0, 1},
        {0, 1, false, {""}, -1, 1, 1},
        {0, 1, true, {""}, -1, 1, 1},
        {0, 0, false, {"*cancel*"}, -1, 2, 1},
        {0, 0, true, {"Sostituisci"}, 1000, 3, 1},
        {0, 0, true, {"S"}, 1000, 3, 1},
        // A pick on nothing asks again.
        {0, 0, false, {"-9000,-9000", "*cancel*"}, -1, 2, 2},
    };
    for (const Picker& p : pickers) {
        const char* texts[4] = {p.confirm, p.end, p.plain, p.keywords};
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(p.plain) + " mode " + std::to_string(k.mode) + " rep " +
                         std::to_string(k.repetition) + " " + k.answers[0]);
            // Mode, repetition and question flag must not carry over from the previous
            // combination, so each gets its own context.
            ctx = createParObjContext("prova");
            ctx->mode = k.mode;
            ctx->askParametersAtPlacement = k.ask;
            clearOutput();
            for (const std::string& a : k.answers) session->feed({a});
            EXPECT_EQ(p.pick(*ctx, k.repetition), k.result);
            EXPECT_EQ(count(texts[k.which]), k.times) << output();
            // Unused answers would mean that the picker stopped early, so the queue has to be
            // empty. It is then cleared anyway, to keep one failing case from feeding its answers
            // to the next.
            EXPECT_EQ(session->input().remaining(), 0u);
            session->input().clear();
        }
        // Enter at the first insertion.
        ctx = createParObjContext("prova");
        clearOutput();
        // Pickers that ignore Enter use up the cancel at the second prompt and return -1. The
        // accessory picker returns 0 at once and leaves the cancel in the queue, which is why the
        // queue is cleared below.
        session->feed({"", "*cancel*"});
        EXPECT_EQ(p.pick(*ctx, 0), p.enterIsFreeFirstTime ? 0 : -1);
        EXPECT_EQ(count(p.plain), p.enterIsFreeFirstTime ? 1 : 2);
        session->input().clear();
    }
}

// ---- counters ---------------------------------------------------------------------------------

TEST_F(PlaceTest, CountersOfOpeningsAndLabels)
{
    // One counter kept in the settings and the variable of the object that receives it.
    struct Case {
        int flag;
        int declared; // 0 none, 'S' a letter, 'R' a number; openings: the family
        const char* family;
        int item;
        int before;
        int variable;
        double value;
        const char* text;
    };
    // The variable gets the value after the step. A letter is kept as its character code: 98 is
    // "b", so the setting becomes 99 and the text is "c", while the value stays 0. A number goes
    // from 7 to 8 and leaves the text empty. For openings the family selects the counter, and
    // "PORTE" and "APERTURE" share one.
    const Case cases[] = {
        {1, 'S', "", 235, 98, 11034, 0, "c"},
        {1, 'R', "", 201, 7, 11034, 8, ""},
        {0, 0, "finestre", 117, 3, 11100, 4, ""},
        {0, 0, "PORTE", 116, 5, 11101, 6, ""},
        {0, 0, "APERTURE", 116, 5, 11101, 6, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.item);
        ctx = createParObjContext("prova");
        ASSERT_TRUE(setSetupShort(k.item, static_cast<int16_t>(k.before)));
        // Labels find their variable already declared, and its type chooses between letter and
        // number. For openings just the family in $11102 is given, and the call itself creates the
        // variable with the count.
        if (k.flag)
            setVariable(11034, kVarReserved, 0, static_cast<char>(k.declared), "", 0, "", 0, 0, ctx->variables);
        else
            setVariable(11102, kVarReserved, 0, 'S', "", 0, k.family, 0, 0, ctx->variables);
        advanceOpeningCounters(*ctx, k.flag);
        int now = 0;
        ASSERT_TRUE(getSetupShort(k.item, now));
        // The setting in the drawing moves on together with the variable, so the next object
        // continues from there.
        EXPECT_EQ(now, k.before + 1);
        const ParObjVariable* v = findVariable(k.variable, ctx->variables);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->value, k.value);
        EXPECT_EQ(v->text, k.text);
    }
    // A label without $11034 counts nothing.
    ctx = createParObjContext("prova");
    // The number counter is given a known value, so that a step taken without the variable would
    // show as 8.
    ASSERT_TRUE(setSetupShort(201, 7));
    advanceOpeningCounters(*ctx, 1);
    int now = 0;
    ASSERT_TRUE(getSetupShort(201, now));
    EXPECT_EQ(now, 7);
}

// "Parametri" at a placement prompt opens the parameter dialog and asks for the host again.
TEST_F(PlaceTest, ParametersKeywordOpensTheDialogThenAsksAgain)
{
    writeFile("angolare.txt", "VAR\n$5=\"Larghezza:\"0D80\nEND_VAR\n");
    ctx = load("angolare");
    // The VAR section has to be read first; it puts $5 into the context, where the dialog and the
    // last check look for it.
    ASSERT_EQ(readVarSection(true, *ctx), 0) << output();
    ctx->askParametersAtPlacement = 1;
    // The same L of two walls 30 thick as in the corner test, with its inner corner at (30, 30).
    ads_name i1, o1, i2, o2;
    line({30, 30, 0}, {500, 30, 0}, i1);
    line({0, 0, 0}, {500, 0, 0}, o1);
    line({30, 400, 0}, {30, 30, 0}, i2);
    line({0, 0, 0}, {0, 400, 0}, o2);
    // The keyword opens the dialog, which takes the next two answers, and the point goes to the
    // prompt that is shown again afterwards.
    session->feed({"Parametri", "@set 115 120", "@ok", "40,30"});
    ASSERT_EQ(pickCornerHost(*ctx, 0), 1) << output();
    EXPECT_EQ(count("\nSelezionare una delle due linee che forma l'angolo o [Parametri/Sostituisci]:"), 2);
    // The value entered in the dialog is in the context the placement goes on with, in place of
    // the declared 80.
    EXPECT_DOUBLE_EQ(findVariable(5, ctx->variables)->value, 120);
    EXPECT_TRUE(same(ctx->hostEntity, i1));
    EXPECT_EQ(session->input().remaining(), 0u);
}

// A class 16 object spans the whole facade of the other face: centred on it, the grid over all
// of it.
TEST_F(PlaceTest, CurvedWallObjectOverTheWholeFacade)
{
    ads_name inner, outer;
    // The faces run from 30 to 150 degrees, so their middle is at 90 and the sweep is 120 degrees.
    // These are the rotation pi / 2 and the 2 pi / 3 expected in $20.
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 300, 30, 150, inner));
    ASSERT_TRUE(wallgraph_test::arc({0, 0, 0}, 330, 30, 150, outer));
    setChord(20.0);
    ctx->objectClass = ctx->placementClass = 16;
    ctx->hostEntity[0] = inner[0], ctx->hostEntity[1] = inner[1];
    ctx->hostEntity2[0] = outer[0], ctx->hostEntity2[1] = outer[1];
    ctx->rotation = 0.3; // whatever the drag left: the facade decides
    ASSERT_EQ(placeInCurvedWall(*ctx), 1) << output();
    // The step still comes from the inner radius of 300, though $13 gives the outer 330 for this
    // class. The facade runs from 7.85 to 39.26 steps, so the first grid angle is number 8 and the
    // last is number 39.
    const double d = 2.0 * std::asin(20.0 / 600.0), a1 = gPi / 6, a2 = 5 * gPi / 6;
    EXPECT_NEAR(ctx->rotation, gPi / 2, 1e-9);
    EXPECT_NEAR(var(20), 2 * gPi / 3, 1e-9);
    EXPECT_NEAR(var(13), 330.0, 1e-9);
    EXPECT_NEAR(var(10), std::ceil(a1 / d) * d - gPi / 2, 1e-9);
    EXPECT_NEAR(var(11), (std::ceil(a2 / d) - 1.0) * d - gPi / 2, 1e-9);
    EXPECT_EQ(var(16), 0.0);
}

} // namespace
