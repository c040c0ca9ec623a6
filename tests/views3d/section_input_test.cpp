// The first prompt of a section as a user answers it (typed points, Enter and a picked symbol,
// the keywords): for every road the view matrix has orthonormal rows in the left-handed order
// x, y, z = y x x, the plane passes through the line or the symbol, the observer is in front
// of it and the picture is not mirrored; and the refusals say why.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/view_matrix.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "projectdata/setup_access.h"
#include "tests/projectdata/pd_test_drawings.h"
#include "views3d/sections/section_input.h"
#include "views3d/sections/sezione.h"

using namespace sections;

namespace {

constexpr double kTol = 1e-9;

OdGePoint3d apply(const Matrix4x4& m, const OdGePoint3d& p)
{
    OdGePoint3d r;
    transformPoint(&m, &p.x, &r.x);
    return r;
}

OdGeVector3d row(const Matrix4x4& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

// Orthonormal rows, z = y x x (looking along +z, x to the right and y up), fourth row 0 0 0 1.
void expectViewFrame(const Matrix4x4& m)
{
    const OdGeVector3d x = row(m, 0), y = row(m, 1), z = row(m, 2);
    EXPECT_NEAR(x.length(), 1, kTol);
    EXPECT_NEAR(y.length(), 1, kTol);
    EXPECT_NEAR(z.length(), 1, kTol);
    EXPECT_NEAR(x.dotProduct(y), 0, kTol);
    EXPECT_NEAR(x.dotProduct(z), 0, kTol);
    EXPECT_NEAR(y.dotProduct(z), 0, kTol);
    EXPECT_TRUE(z.isEqualTo(y.crossProduct(x), OdGeTol(kTol)));
    EXPECT_EQ(m.m[3][0], 0);
    EXPECT_EQ(m.m[3][1], 0);
    EXPECT_EQ(m.m[3][2], 0);
    EXPECT_EQ(m.m[3][3], 1);
}

std::string pointText(const OdGePoint3d& p)
{
    char b[128];
    std::snprintf(b, sizeof b, "%.17g,%.17g,%.17g", p.x, p.y, p.z);
    return b;
}

std::string lastHandle()
{
    ads_name e;
    gcdbEntLast(e);
    OdRbList l(gcdbEntGet(e));
    for (resbuf* p = l.get(); p; p = p->rbnext)
        if (p->restype == 5) return std::string("#") + p->resval.rstring;
    return "";
}

// A section symbol's INSERT; its pick as typed.
std::string makeSymbol(const char* definition, const OdGePoint3d& at, double rotation,
                       const std::vector<std::pair<int, double>>& parameters)
{
    pdtest::makeParametricInsert(definition, "0", at.x, at.y, at.z, rotation, parameters);
    return lastHandle();
}

OdGePoint3d polarPoint(const OdGePoint3d& base, double angle, double distance)
{
    return {base.x + distance * std::cos(angle), base.y + distance * std::sin(angle), base.z};
}

class SectionInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
        pdtest::makeEmptyBlock("OGGETTO");
    }
    void TearDown() override { session.reset(); }

    bool ask(std::initializer_list<std::string> answers)
    {
        session->feed(answers);
        engine = std::make_unique<CSezione>(nullptr);
        return engine->askSectionInput();
    }
    void setViewDirection(const OdGeVector3d& d)
    {
        ASSERT_EQ(gcedCommand(RTSTR, "_VPOINT", RTSTR, pointText(OdGePoint3d::kOrigin + d).c_str(), RTNONE), RTNORM);
    }
    void addLine(const OdGePoint3d& a, const OdGePoint3d& b)
    {
        OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "0", 10, &a.x, 11, &b.x, RTNONE));
        ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
    }

    std::unique_ptr<gch::ScriptedSession> session;
    std::unique_ptr<CSezione> engine;
};

TEST_F(SectionInput, SectionLinesSeenFromEitherSideAreNeverMirrored)
{
    struct Case {
        const char* name;
        OdGePoint3d p1, p2, observer;
    };
    const std::vector<Case> cases = {
        {"along x, observer south", {0, 0, 0}, {100, 0, 0}, {50, -80, 0}},
        {"observer north: the ends exchanged", {0, 0, 0}, {100, 0, 0}, {50, 80, 0}},
        {"diagonal line", {10, 20, 0}, {-40, 70, 0}, {-40, 20, 0}},
        {"points typed with heights", {0, 0, 30}, {0, 100, 50}, {-60, 50, 10}},
        {"observer beyond an end", {0, 0, 0}, {100, 0, 0}, {300, -5, 0}},
        {"second point first", {100, 0, 0}, {0, 0, 0}, {50, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ask({pointText(c.p1), pointText(c.p2), pointText(c.observer)})) << session->output();
        const Matrix4x4& v = engine->V;
        expectViewFrame(v);
        EXPECT_FALSE(engine->axonometric || engine->stepped);
        const OdGePoint3d p1(c.p1.x, c.p1.y, 0), p2(c.p2.x, c.p2.y, 0), e(c.observer.x, c.observer.y, 0);
        EXPECT_NEAR(apply(v, p1).z, 0, kTol);
        EXPECT_NEAR(apply(v, p2).z, 0, kTol);
        EXPECT_LT(apply(v, e).z, 0);
        // Up stays up, and the end the observer has on the left is drawn on the left.
        EXPECT_NEAR(apply(v, p1 + OdGeVector3d(0, 0, 1)).y - apply(v, p1).y, 1, kTol);
        const OdGeVector3d a = p1 - e, b = p2 - e;
        const bool p1Left = b.x * a.y - b.y * a.x > 0;
        EXPECT_EQ(apply(v, p1).x < apply(v, p2).x, p1Left);
        // The line is shown while the observer is asked for.
        ASSERT_EQ(gch::tempVectors().size(), 1u);
        EXPECT_EQ(gch::tempVectors()[0].color, 1);
        gch::clearTempVectors();
    }
}

TEST_F(SectionInput, SymbolsPickedAfterEnter)
{
    struct Case {
        const char* name;
        const char* definition;
        double rotation;
        std::vector<std::pair<int, double>> parameters;
        SectionSymbolKind kind;
    };
    const OdGePoint3d at(200, 100, 0);
    const std::vector<Case> cases = {
        {"vertical", "TMS_SEZ", 0.0, {}, SectionSymbolKind::Vertical},
        {"vertical turned", "tms_sez", 2.5, {}, SectionSymbolKind::Vertical},
        {"stepped deeper ahead", "TMS_SEZ2", 0.3, {{42, 60}}, SectionSymbolKind::Stepped},
        {"stepped deeper behind", "TMS_SEZ2", -1.2, {{7, 1}, {42, -80}}, SectionSymbolKind::Stepped},
        {"horizontal at 300", "TMS_SEZS", 0.5, {{38, 300}, {39, 0}}, SectionSymbolKind::Inclined},
        {"inclined 30", "TMS_SEZS", 1.0, {{39, 30}, {38, 120}}, SectionSymbolKind::Inclined},
        {"inclined 90", "TMS_SEZS", 0.0, {{38, 50}, {39, 90}}, SectionSymbolKind::Inclined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pick = makeSymbol(c.definition, at, c.rotation, c.parameters);
        ASSERT_TRUE(ask({"", pick})) << session->output();
        const Matrix4x4& v = engine->V;
        expectViewFrame(v);
        const OdGeVector3d dir(std::cos(c.rotation), std::sin(c.rotation), 0);
        EXPECT_EQ(engine->stepped, c.kind == SectionSymbolKind::Stepped);
        if (c.kind == SectionSymbolKind::Vertical) {
            // Through the symbol, along its direction, seen from its right.
            EXPECT_TRUE(apply(v, at).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(kTol)));
            EXPECT_TRUE(apply(v, at + dir * 10).isEqualTo(OdGePoint3d(10, 0, 0), OdGeTol(kTol)));
            EXPECT_LT(apply(v, polarPoint(at, c.rotation - gPi / 2, 10)).z, 0);
        } else if (c.kind == SectionSymbolKind::Stepped) {
            const double d = c.parameters.back().second, s = std::fabs(d);
            const OdGePoint3d second = polarPoint(at, c.rotation - gPi / 2, s / 2);
            const OdGePoint3d first = polarPoint(at, c.rotation + gPi / 2, s / 2);
            const OdGePoint3d base = d < 0 ? first : second;
            EXPECT_DOUBLE_EQ(engine->stepDepth, d);
            EXPECT_TRUE(engine->stepPoint.isEqualTo(second, OdGeTol(kTol)));
            EXPECT_TRUE(apply(v, base).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(kTol)));
            EXPECT_NEAR(apply(v, base + dir).x, 1, kTol);
            EXPECT_LT(apply(v, polarPoint(at, c.rotation - gPi / 2, 2 * s)).z, 0);
        } else {
            double h = 0, a = 0;
            for (const auto& [n, value] : c.parameters) (n == 38 ? h : a) = value;
            a *= gPi / 180;
            const OdGePoint3d o = at + OdGeVector3d(0, 0, h);
            const OdGeVector3d up = polarPoint(OdGePoint3d(), c.rotation + gPi / 2, std::cos(a)).asVector() +
                                    OdGeVector3d(0, 0, std::sin(a));
            EXPECT_TRUE(apply(v, o).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(kTol)));
            EXPECT_TRUE(apply(v, o + dir).isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(kTol)));
            EXPECT_TRUE(apply(v, o + up).isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(kTol)));
            EXPECT_NEAR(apply(v, o + dir.crossProduct(up)).z, -1, kTol);
            if (a == 0) {
                EXPECT_LT(apply(v, o + OdGeVector3d(0, 0, 1)).z, 0); // seen from above
            }
            // An empty drawing has no screen view to show it in: a plain section.
            EXPECT_FALSE(engine->axonometric);
        }
    }
}

TEST_F(SectionInput, AxonometricSectionsTakeTheScreenView)
{
    addLine({0, 0, 0}, {1000, 800, 300});
    const OdGeVector3d viewDir = OdGeVector3d(1, -2, 1.5).normal();
    setViewDirection(viewDir);
    struct Case {
        const char* name;
        std::vector<std::string> before; // answers before the symbol's pick
        const char* definition;
        std::vector<std::pair<int, double>> parameters;
        bool stepped;
    };
    const std::vector<Case> cases = {
        {"keyword and a vertical symbol", {"Assonometria"}, "TMS_SEZ", {}, false},
        {"keyword and a stepped symbol", {"Assonometria"}, "TMS_SEZ2", {{42, 40}}, true},
        {"an inclined symbol after Enter", {""}, "TMS_SEZS", {{38, 100}, {39, 45}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pick = makeSymbol(c.definition, {300, 200, 0}, 0.4, c.parameters);
        for (const std::string& a : c.before) session->input().push(a);
        ASSERT_TRUE(ask({pick})) << session->output();
        EXPECT_TRUE(engine->axonometric);
        EXPECT_EQ(engine->stepped, c.stepped);
        expectViewFrame(engine->V);
        expectViewFrame(engine->W);
        // The screen view: depth away from the viewer, the whole drawing in front of the plane.
        EXPECT_TRUE(row(engine->W, 2).isEqualTo(-viewDir, OdGeTol(kTol)));
        EXPECT_GT(apply(engine->W, {0, 0, 0}).z, 0);
        EXPECT_GT(apply(engine->W, {1000, 800, 300}).z, 0);
        Matrix4x4 product;
        multiplyMatrix4(&engine->Vinv, &engine->V, &product);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, kTol);
    }
}

TEST_F(SectionInput, VistaAndPrtLookAlongTheScreenView)
{
    setViewDirection({0, -1, 0}); // from the south
    // An empty drawing has nothing to show.
    EXPECT_FALSE(ask({"Vista"}));
    EXPECT_NE(session->output().find("Il disegno è vuoto, non è utile usare questo comando"), std::string::npos);
    addLine({0, 0, 0}, {500, 400, 300});
    ASSERT_TRUE(ask({"Vista"})) << session->output();
    expectViewFrame(engine->V);
    EXPECT_TRUE(row(engine->V, 2).isEqualTo(OdGeVector3d(0, 1, 0), OdGeTol(kTol)));
    // Nothing is cut: the nearest point lies the extents' diagonal beyond the plane.
    EXPECT_NEAR(apply(engine->V, {0, 0, 0}).z, OdGePoint3d(0, 0, 0).distanceTo({500, 400, 300}), kTol);
    EXPECT_GT(apply(engine->V, {500, 400, 300}).z, 0);
    // Prt: the plane PRITAGLIOZMAX in front of PRT_ORIGINE.
    ASSERT_TRUE(setSetupPoint(kSetupPRT_ORIGINE, {10, 20, 30}));
    ASSERT_TRUE(ask({"Prt"})) << session->output();
    expectViewFrame(engine->V);
    EXPECT_NEAR(apply(engine->V, {10, 20, 30}).z, 150, kTol);
    ASSERT_TRUE(setSetupReal(kSetupPRITAGLIOZMAX, 40));
    ASSERT_TRUE(ask({"Prt"}));
    EXPECT_NEAR(apply(engine->V, {10, 20, 30}).z, 40, kTol);
}

TEST_F(SectionInput, RefusalsSayWhyAndEscapeEndsQuietly)
{
    ads_name line;
    addLine({0, 0, 0}, {10, 0, 0});
    gcdbEntLast(line);
    const std::string linePick = lastHandle();
    const std::string noDepth = makeSymbol("TMS_SEZ2", {50, 50, 0}, 0, {{41, 3}});
    // Stored as 38, 38, 39 (the helper writes the pairs last first).
    const std::string noAngle = makeSymbol("TMS_SEZS", {60, 50, 0}, 0, {{39, 10}, {38, 4}, {38, 3}});
    const std::string good = makeSymbol("TMS_SEZ", {70, 50, 0}, 0, {});
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        bool ok;
        const char* message; // "" for none
    };
    const std::vector<Case> cases = {
        {"same point twice", {"10,10", "10,10"}, false, "Selezionare due punti non coincidenti"},
        {"observer on the line", {"0,0", "100,0", "250,0"}, false, "Selezionare due punti non coincidenti"},
        {"escape at the first point", {"*cancel*"}, false, ""},
        {"enter at the second point", {"0,0", ""}, false, ""},
        {"escape at the observer", {"0,0", "100,0", "*cancel*"}, false, ""},
        {"a line is no symbol, then escape", {"", linePick, "*cancel*"}, false, "Oggetto non è un simbolo sezione"},
        {"a missed pick asks again", {"", "-5000,-5000", good}, true, ""},
        {"a line, then a symbol", {"", linePick, good}, true, "Oggetto non è un simbolo sezione"},
        {"stepped symbol without its depth", {"", noDepth}, false, "Oggetto sezione non valido"},
        // Two matches end the walk: 38 twice leaves the inclination unread.
        {"inclined symbol without its angle", {"", noAngle}, false, "Oggetto sezione non valido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->clearOutput();
        for (const std::string& a : c.answers) session->input().push(a);
        engine = std::make_unique<CSezione>(nullptr);
        EXPECT_EQ(engine->askSectionInput(), c.ok);
        const std::string out = session->output();
        for (const char* m : {"Selezionare due punti non coincidenti", "Oggetto non è un simbolo sezione",
                              "Oggetto sezione non valido"})
            EXPECT_EQ(out.find(m) != std::string::npos, std::string(c.message) == m) << m << "\n" << out;
        // Every answer was asked for, no more.
        EXPECT_EQ(session->input().remaining(), 0u);
    }
}

TEST(ViewMatrix, ModesAndDegenerateAxes)
{
    OdGePoint3d o(0, 0, 0), x(10, 0, 0), e(0, -5, 0);
    Matrix4x4 m;
    ASSERT_TRUE(buildViewMatrixFromPoints(o, x, {0, 0, 10}, e, ViewMatrixMode::Points, {}, m));
    expectViewFrame(m);
    // An observer on the far side turns the depth round (the picture then reads mirrored: the
    // section roads never ask for it).
    OdGePoint3d far(0, 5, 0);
    ASSERT_TRUE(buildViewMatrixFromPoints(o, x, {0, 0, 10}, far, ViewMatrixMode::Points, {}, m));
    EXPECT_LT(apply(m, far).z, 0);
    // The Vista and Prt modes move origin and observer and report the reference point.
    OdGePoint3d o2(0, 0, 0), x2(1, 0, 0), e2(99, 99, 99);
    ASSERT_TRUE(buildViewMatrixFromPoints(o2, x2, {0, 1, 0}, e2, ViewMatrixMode::Prt, {{5, 6, 7}, 30}, m));
    EXPECT_TRUE(x2.isEqualTo({5, 6, 7}));
    EXPECT_TRUE(o2.isEqualTo({5, 6, 37})); // z = y x x points down: the plane 30 above
    EXPECT_TRUE(e2.isEqualTo({5, 6, 38}));
    EXPECT_NEAR(apply(m, {5, 6, 7}).z, 30, kTol);
    // Axes that cannot make a frame are refused.
    for (const auto& [xp, yp] : std::vector<std::pair<OdGePoint3d, OdGePoint3d>>{
             {{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}}) {
        OdGePoint3d oo, xx = xp, ee;
        EXPECT_FALSE(buildViewMatrixFromPoints(oo, xx, yp, ee, ViewMatrixMode::Points, {}, m));
    }
}

} // namespace
