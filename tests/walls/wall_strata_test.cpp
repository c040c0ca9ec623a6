// The strata of a wall: the thickness expressions, the cross sections and the bands between
// face A and face B, built on walls made in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/apertura.h"
#include "walls/model/wall_model.h"
#include "walls/strata/wall_strata.h"

namespace {

CListStrati strataOf(const std::vector<std::string>& thicknesses)
{
    CListStrati l;
    for (const std::string& t : thicknesses) {
        CStrato s;
        s.thickness = t;
        s.layer = "2DSTRATO" + std::to_string(l.size() + 1);
        s.hatchPattern = "ANSI31";
        l.insertStratum(l.end(), s, CListStrati::kTail);
    }
    return l;
}

// Stratum k's expression is "s(k+1)" down to the last, which is "7".
std::vector<std::string> chain(int strata)
{
    std::vector<std::string> v;
    for (int k = 1; k < strata; ++k) v.push_back("s" + std::to_string(k + 1));
    v.push_back("7");
    return v;
}

TEST(ThicknessExpression, ValuesAndErrors)
{
    const double kError = -1e300;
    std::vector<std::string> wide; // each stratum names the next eight times
    for (int k = 1; k < 15; ++k) {
        std::string t;
        for (int i = 0; i < 8; ++i) t += (i ? "+s" : "s") + std::to_string(k + 1);
        wide.push_back(t);
    }
    wide.push_back("1");
    // Stratum 3 nests 14 deep: named from stratum 1 it fits, named again through stratum 2 not.
    std::vector<std::string> twice = {"s3+s2", "s3"};
    for (int k = 3; k < 17; ++k) twice.push_back("s" + std::to_string(k + 1));
    twice.push_back("5");
    std::vector<std::string> once = twice;
    once[0] = "s3+s3";

    struct Case {
        const char* name;
        std::vector<std::string> strata;
        int which; // 1-based stratum evaluated
        double unit, x, want;
    } cases[] = {
        {"2*$ scales the factor", {"2*$"}, 1, 2.0, 30.0, 120.0},
        {"$*2 is a plain factor", {"$*2"}, 1, 2.0, 30.0, 60.0},
        {"a length in centimetres", {"10"}, 1, 2.0, 30.0, 20.0},
        {"$-20", {"$-20"}, 1, 1.0, 30.0, 10.0},
        {"$/2", {"$/2"}, 1, 1.0, 30.0, 15.0},
        {"spaces", {" $ - 3 "}, 1, 1.0, 30.0, 27.0},
        {"* binds tighter than +", {"2*3+4"}, 1, 2.0, 30.0, 20.0},
        {"a leading minus", {"-5"}, 1, 1.0, 30.0, -5.0},
        {"$ is never scaled", {"$+1"}, 1, 10.0, 30.0, 40.0},
        {"division by zero gives 0", {"$/0"}, 1, 1.0, 30.0, 0.0},
        {"nested s1", {"$/2", "s1*2"}, 2, 1.0, 30.0, 30.0},
        {"two strata named", {"10", "$-20", "s1+s2"}, 3, 1.0, 30.0, 20.0},
        {"a chain nested 15 deep", chain(16), 1, 1.0, 30.0, 7.0},
        {"a stratum named often is worked out once", wide, 1, 1.0, 30.0, std::pow(8.0, 14)},
        {"the same stratum twice at one depth", once, 1, 1.0, 30.0, 10.0},
        {"10 5", {"10 5"}, 1, 1.0, 30.0, kError},
        {"10$", {"10$"}, 1, 1.0, 30.0, kError},
        {"$$", {"$$"}, 1, 1.0, 30.0, kError},
        {"a", {"a"}, 1, 1.0, 30.0, kError},
        {"1.2.3", {"1.2.3"}, 1, 1.0, 30.0, kError},
        {"a lone point", {"."}, 1, 1.0, 30.0, kError},
        {"s without a number", {"s"}, 1, 1.0, 30.0, kError},
        {"s0", {"s0", "1"}, 1, 1.0, 30.0, kError},
        {"no such stratum", {"s3", "1"}, 1, 1.0, 30.0, kError},
        {"a stratum of value 0", {"0", "s1"}, 2, 1.0, 30.0, kError},
        {"s1 in stratum 1", {"s1"}, 1, 1.0, 30.0, kError},
        {"two strata naming each other", {"s2", "$-s1"}, 1, 1.0, 30.0, kError},
        {"a chain nested 16 deep", chain(17), 1, 1.0, 30.0, kError},
        {"the same stratum again one level deeper", twice, 1, 1.0, 30.0, kError},
    };
    for (const Case& c : cases) {
        C_WALLMODELDEFMURI model;
        model.unitFactor = c.unit;
        model.errorFlag = 1; // every evaluation starts clean
        const CListStrati strata = strataOf(c.strata);
        const std::string& text = c.strata[c.which - 1];
        std::size_t pos = 0;
        const double v = evaluateThicknessExpression(model, false, 0, pos, text, strata, c.x);
        if (c.want == kError) {
            EXPECT_NE(model.errorFlag, 0) << c.name;
            EXPECT_EQ(v, 0.0) << c.name;
        } else {
            EXPECT_EQ(model.errorFlag, 0) << c.name;
            EXPECT_NEAR(v, c.want, 1e-9 * std::max(1.0, std::fabs(c.want))) << c.name;
            EXPECT_EQ(pos, text.size()) << c.name;
        }
    }
}

// ---- bands of a wall in memory ----------------------------------------------------------------

struct Pt {
    double x, y;
};

// A wall type "Prova" with one scale entry of the given strata (pattern, thickness).
void addType(C_WALLMODELDEFMURI& model, int scale, const std::vector<std::pair<std::string, std::string>>& strata,
             const std::string& name = "Prova")
{
    CMuro m;
    m.name = name;
    CScala s;
    s.scale = scale;
    int n = 0;
    for (const auto& [pattern, thickness] : strata) {
        CStrato st;
        st.hatchPattern = pattern;
        st.hatchScale = 2.0;
        st.thickness = thickness;
        st.layer = "2DSTRATO" + std::to_string(++n);
        s.strata.insertStratum(s.strata.end(), st, CListStrati::kTail);
    }
    m.scales.push_back(s);
    model.wallTypes.push_back(m);
}

// A wall from face A (a0-a1) to face B (b0-b1), both running the same way.
struct TestWall {
    WallModelFace a, b;
    MuroRec rec;
    TestWall(Pt a0, Pt a1, Pt b0, Pt b1, const char* type = "Prova")
    {
        a.start[0] = a0.x, a.start[1] = a0.y, a.end[0] = a1.x, a.end[1] = a1.y;
        b.start[0] = b0.x, b.start[1] = b0.y, b.end[0] = b1.x, b.end[1] = b1.y;
        rec.faceA = &a;
        rec.faceB = &b;
        rec.wallType = type;
    }
    // A straight opening: jamb 1 from c (on one face) to pa (on the other), jamb 2 from d to pb.
    void addOpening(Pt pa, Pt pb, Pt c, Pt d)
    {
        AperturaTag* t = initAperturaTag();
        t->kind = kAperturaStraight;
        auto set = [](GeomPoint& p, Pt q) { p = {q.x, q.y, 0.0}; };
        set(t->A, pa);
        set(t->B, pb);
        set(t->C, c);
        set(t->D, d);
        appendVertex(&t->jamb1, t->C, 1, nullptr, 0);
        appendVertex(&t->jamb1, t->A, 1, nullptr, 0);
        appendVertex(&t->jamb2, t->D, 1, nullptr, 0);
        appendVertex(&t->jamb2, t->B, 1, nullptr, 0);
        AperturaTag** tail = &rec.openings;
        while (*tail) tail = &(*tail)->next;
        *tail = t;
    }
    ~TestWall()
    {
        rec.faceA = rec.faceB = nullptr;
        freeAperturaTagList(rec.openings);
    }
};

// What a stratum record holds, in plain values.
struct Band {
    std::string layer, pattern;
    double angle, scale;
    std::vector<std::vector<Pt>> regions;
    std::vector<std::pair<Pt, Pt>> drawn;
};

std::vector<Band> bands(StratumRecord* head)
{
    std::vector<Band> out;
    for (StratumRecord* r = head; r; r = r->next) {
        Band b{r->layer, r->pattern, r->angle, r->scale, {}, {}};
        for (PolygonNode* g = r->regions; g; g = g->next) {
            std::vector<Pt> pts;
            for (VertexNode* v = g->head; v; v = v->next) {
                pts.push_back({v->x, v->y});
                if (v->edge == kEdgeDrawn) {
                    const VertexNode* w = v->next ? v->next : g->head;
                    b.drawn.push_back({{v->x, v->y}, {w->x, w->y}});
                }
            }
            b.regions.push_back(pts);
        }
        out.push_back(b);
    }
    freeStratumRecords(head);
    return out;
}

class WallStrata : public WallsDrawing {};

TEST_F(WallStrata, BandsLieWhereTheExpressionsPutThem)
{
    setGeometricTolerance(1.0);
    // Face A on y = 0, face B on y = 30, from x = 0 to 400; the distances of the boundaries
    // between strata from face A.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> strata;
        std::vector<double> boundaries;
    } cases[] = {
        {"one stratum: no line", {{"ANSI31", "$"}}, {}},
        {"10 and $-20 and the rest", {{"ANSI31", "10"}, {"0", "$-20"}, {"SOLID", "5"}}, {10.0, 20.0}},
        {"$/2 in the middle", {{"ANSI31", "$/2"}, {"SOLID", "0"}}, {15.0}},
        {"a bad expression starts the next from the same boundary",
         {{"ANSI31", "10 5"}, {"0", "4"}, {"SOLID", "$"}},
         {4.0}},
    };
    for (const Case& c : cases) {
        C_WALLMODELDEFMURI model;
        model.printScale = 100;
        addType(model, 100, c.strata);
        TestWall w({0, 0}, {400, 0}, {0, 30}, {400, 30});
        session->clearOutput();
        const std::vector<Band> got = bands(buildStrataOfWall(model, w.rec, 0.0));
        const bool bad = std::string(c.name).find("bad") != std::string::npos;
        EXPECT_EQ(session->output().find("Errore nelle espressione degli spessori strati") != std::string::npos, bad)
            << c.name << ": " << session->output();
        ASSERT_EQ(got.size(), c.boundaries.size() + 1) << c.name;
        // Newest first: the stratum next to face B leads.
        for (size_t i = 0; i < got.size(); ++i) {
            const Band& b = got[got.size() - 1 - i];
            const double from = i == 0 ? 0.0 : c.boundaries[i - 1];
            const double to = i == c.boundaries.size() ? 30.0 : c.boundaries[i];
            ASSERT_EQ(b.regions.size(), 1u) << c.name;
            const std::vector<Pt>& g = b.regions[0];
            ASSERT_EQ(g.size(), 4u) << c.name;
            // Round the band: far at the start, near at the start, near at the end, far at the end.
            const Pt want[4] = {{0, to}, {0, from}, {400, from}, {400, to}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(g[k].x, want[k].x, 1e-9) << c.name << " stratum " << i + 1 << " vertex " << k;
                EXPECT_NEAR(g[k].y, want[k].y, 1e-9) << c.name << " stratum " << i + 1 << " vertex " << k;
            }
            // Face A is the wall's own LINE, also when the first stratum was left out.
            if (i == 0) {
                EXPECT_TRUE(b.drawn.empty()) << c.name;
            } else {
                ASSERT_EQ(b.drawn.size(), 1u) << c.name;
                EXPECT_NEAR(b.drawn[0].first.y, from, 1e-9) << c.name;
                EXPECT_NEAR(b.drawn[0].second.y, from, 1e-9) << c.name;
            }
            EXPECT_EQ(b.layer, "2DSTRATO" + std::to_string(i + 1 + (bad ? 1 : 0))) << c.name;
            EXPECT_DOUBLE_EQ(b.scale, 2.0) << c.name;
        }
    }
}

TEST_F(WallStrata, ADoorLeavesItsOpeningOutOfEveryStratum)
{
    setGeometricTolerance(1.0);
    C_WALLMODELDEFMURI model;
    addType(model, 100, {{"ANSI31", "10"}, {"SOLID", "$"}});
    TestWall w({0, 0}, {400, 0}, {0, 30}, {400, 30});
    // The jambs given from face B to face A and from A to B: both sections start on face A.
    w.addOpening({100, 0}, {200, 0}, {100, 30}, {200, 30});
    w.addOpening({300, 30}, {350, 30}, {300, 0}, {350, 0});

    PolygonNode* sections = buildWallCrossSections(w.rec, 12.0);
    std::vector<std::pair<int, Pt>> firsts;
    for (PolygonNode* s = sections; s; s = s->next) {
        firsts.push_back({s->head->index, {s->head->x, s->head->y}});
        EXPECT_DOUBLE_EQ(s->head->z, 12.0);
        EXPECT_NEAR(s->head->next->y, 30.0, 1e-9);
    }
    freePolygonList(sections);
    const std::vector<std::pair<int, double>> order = {{-2, 0}, {1, 100}, {1, 200}, {2, 300}, {2, 350}, {-1, 400}};
    ASSERT_EQ(firsts.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(firsts[i].first, order[i].first) << i;
        EXPECT_NEAR(firsts[i].second.x, order[i].second, 1e-9) << i;
        EXPECT_NEAR(firsts[i].second.y, 0.0, 1e-9) << i;
    }

    const std::vector<Band> got = bands(buildStrataOfWall(model, w.rec, 12.0));
    ASSERT_EQ(got.size(), 2u);
    const std::vector<std::pair<double, double>> stretches = {{0, 100}, {200, 300}, {350, 400}};
    for (const Band& b : got) {
        ASSERT_EQ(b.regions.size(), stretches.size());
        // Regions newest first: the last stretch leads.
        for (size_t k = 0; k < stretches.size(); ++k) {
            const std::vector<Pt>& g = b.regions[stretches.size() - 1 - k];
            ASSERT_EQ(g.size(), 4u);
            EXPECT_NEAR(g[0].x, stretches[k].first, 1e-9);
            EXPECT_NEAR(g[3].x, stretches[k].second, 1e-9);
        }
    }
    // One boundary line per solid stretch, at 10 from face A.
    ASSERT_EQ(got[0].drawn.size(), 3u);
    for (const auto& [p, q] : got[0].drawn) {
        EXPECT_NEAR(p.y, 10.0, 1e-9);
        EXPECT_NEAR(q.y, 10.0, 1e-9);
    }
}

TEST_F(WallStrata, PatternAngleFollowsTheWallWhenTheNameBeginsWithMinus)
{
    setGeometricTolerance(1.0);
    const double a = 30.0 * gPi / 180.0, c = std::cos(a), s = std::sin(a);
    // A wall turned 30 degrees, 20 thick; face A on the right of its direction.
    const Pt a0{0, 0}, a1{400 * c, 400 * s}, b0{-20 * s, 20 * c}, b1{400 * c - 20 * s, 400 * s + 20 * c};
    C_WALLMODELDEFMURI model;
    model.unitFactor = 0.5;
    addType(model, 100, {{"-ANSI31", "$/4"}, {"ANSI31", "$"}});
    TestWall w(a0, a1, b0, b1);
    const std::vector<Band> got = bands(buildStrataOfWall(model, w.rec, 0.0));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].pattern, "ANSI31");
    EXPECT_NEAR(got[1].angle, a, 1e-9);
    EXPECT_EQ(got[0].pattern, "ANSI31");
    EXPECT_EQ(got[0].angle, 0.0);
    EXPECT_DOUBLE_EQ(got[0].scale, 1.0); // unit factor x the stratum's scale
    // The boundary at a quarter of the thickness, along the wall.
    ASSERT_EQ(got[0].drawn.size(), 1u);
    const auto& [p, q] = got[0].drawn[0];
    EXPECT_NEAR(p.x, -5 * s, 1e-9);
    EXPECT_NEAR(p.y, 5 * c, 1e-9);
    EXPECT_NEAR(q.x, 400 * c - 5 * s, 1e-9);
    EXPECT_NEAR(q.y, 400 * s + 5 * c, 1e-9);
}

TEST_F(WallStrata, MissingWallTypeOrScaleLeavesTheWallOut)
{
    struct Case {
        const char* type;
        int scale;
        const char* message;
    } cases[] = {
        {"Altro", 100, "Non trovo la definizione del muro: Altro"},
        {"Prova", 200, "Non trovo la definizione del fattore di scala: 200 del muro: Prova"},
    };
    for (const Case& c : cases) {
        C_WALLMODELDEFMURI model;
        model.printScale = c.scale;
        addType(model, 100, {{"ANSI31", "$"}});
        TestWall w({0, 0}, {400, 0}, {0, 30}, {400, 30}, c.type);
        session->clearOutput();
        EXPECT_EQ(buildStrataOfWall(model, w.rec, 0.0), nullptr) << c.type;
        EXPECT_NE(session->output().find(c.message), std::string::npos) << session->output();
    }
}

} // namespace
