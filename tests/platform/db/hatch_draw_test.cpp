// A pattern hatch draws its pattern lines inside its loops, holes left out, dashes applied.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "db/OdDb.h"
#include "gi/OdGi.h"

namespace {

struct Segments {
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> pattern;
    int outlines = 0;
};

Segments draw(OdDbHatch* h)
{
    OdGiRecordingWorldDraw wd;
    h->worldDraw(&wd);
    Segments s;
    for (const OdGiPrimitive& p : wd.primitives()) {
        if (p.kind != OdGiPrimitive::kPolyline) continue;
        if (p.points.size() == 2)
            s.pattern.push_back({p.points[0], p.points[1]});
        else
            ++s.outlines;
    }
    return s;
}

bool inside(const OdGePoint3d& p, double lo, double hi)
{
    return p.x >= lo - 1e-9 && p.x <= hi + 1e-9 && p.y >= lo - 1e-9 && p.y <= hi + 1e-9;
}

TEST(HatchDrawing, PatternLinesFillTheOutlineAndSkipTheHole)
{
    OdDbHatchPtr h = OdDbHatch::createObject();
    ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
    ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {0, 0, 0, 0}), eOk);
    Segments plain = draw(h.get());
    EXPECT_EQ(plain.outlines, 1);
    // 45-degree lines 3.175 apart across a diagonal of 100 * sqrt(2).
    const double diag = 100 * std::sqrt(2.0);
    EXPECT_NEAR(static_cast<double>(plain.pattern.size()), diag / 3.175, 2.0);
    double total = 0;
    for (const auto& s : plain.pattern) {
        EXPECT_TRUE(inside(s.first, 0, 100) && inside(s.second, 0, 100));
        const double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y;
        EXPECT_NEAR(dx, dy, 1e-9); // every line runs at 45 degrees
        total += std::hypot(dx, dy);
    }
    // Lines 3.175 apart cover the square's area.
    EXPECT_NEAR(total * 3.175, 100.0 * 100.0, 100.0 * 100.0 * 0.03);

    // A hole in the middle: no line passes through it.
    ASSERT_EQ(h->appendLoop(OdDbHatch::kDefault, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}, {0, 0, 0, 0}), eOk);
    Segments holed = draw(h.get());
    EXPECT_GT(holed.pattern.size(), plain.pattern.size());
    for (const auto& s : holed.pattern) {
        const OdGePoint3d mid((s.first.x + s.second.x) / 2, (s.first.y + s.second.y) / 2, 0);
        EXPECT_FALSE(mid.x > 40 + 1e-6 && mid.x < 60 - 1e-6 && mid.y > 40 + 1e-6 && mid.y < 60 - 1e-6);
    }
}

// Ellipse edges bound the pattern like any other edge: a whole tilted ellipse, and the lower half
// of one (a clockwise edge) closed by its axis.
TEST(HatchDrawing, EllipseEdgesBoundThePattern)
{
    struct Case {
        const char* what;
        OdGePoint2d centre;
        OdGeVector2d major;
        double ratio, start, end;
        bool ccw, closedByAxis;
        double area;
    };
    const Case cases[] = {
        {"whole, tilted", {50, 20}, {24, 18}, 0.5, 0, 2 * OdaPI, true, false, OdaPI * 30 * 15},
        {"lower half, clockwise", {50, 0}, {30, 0}, 0.5, 0, OdaPI, false, true, OdaPI * 30 * 15 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbHatch::Edge e;
        e.type = OdDbHatch::kEllArc;
        e.a = c.centre;
        e.b = {c.major.x, c.major.y};
        e.radius = c.ratio;
        e.start = c.start;
        e.end = c.end;
        e.ccw = c.ccw;
        std::vector<OdDbHatch::Edge> edges{e};
        if (c.closedByAxis) {
            OdDbHatch::Edge axis;
            axis.a = {c.centre.x - c.major.x, c.centre.y - c.major.y};
            axis.b = {c.centre.x + c.major.x, c.centre.y + c.major.y};
            edges.push_back(axis);
        }
        OdDbHatchPtr h = OdDbHatch::createObject();
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
        ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, edges), eOk);
        Segments drawn = draw(h.get());
        EXPECT_EQ(drawn.outlines, 1);
        ASSERT_FALSE(drawn.pattern.empty());
        // Each end in the ellipse's own axes: within the unit circle, and below the axis for the half.
        const double a = c.major.length(), b = a * c.ratio;
        const OdGeVector2d u = c.major / a, v(-u.y, u.x);
        double total = 0;
        for (const auto& s : drawn.pattern) {
            for (const OdGePoint3d& q : {s.first, s.second}) {
                const double x = (q.x - c.centre.x) * u.x + (q.y - c.centre.y) * u.y;
                const double y = (q.x - c.centre.x) * v.x + (q.y - c.centre.y) * v.y;
                EXPECT_LE((x / a) * (x / a) + (y / b) * (y / b), 1 + 1e-9);
                if (c.closedByAxis) EXPECT_LE(y, 1e-9);
            }
            total += (s.second - s.first).length();
        }
        // Lines 3.175 apart cover the ellipse's area (its chords lose about 2%).
        EXPECT_NEAR(total * 3.175, c.area, c.area * 0.06);
    }
}

// A spline edge bounds the pattern by its curve, not by its control polygon: a parabola from
// (20,0) to (80,0) dipping to -20 (its middle control point at -40), closed by a line.
TEST(HatchDrawing, SplineEdgesBoundThePatternByTheirCurve)
{
    OdDbHatch::Edge spl;
    spl.type = OdDbHatch::kSpline;
    spl.degree = 2;
    spl.knots = {0, 0, 0, 1, 1, 1};
    spl.ctrl = {{20, 0}, {50, -40}, {80, 0}};
    OdDbHatch::Edge top;
    top.a = {80, 0};
    top.b = {20, 0};
    OdDbHatchPtr h = OdDbHatch::createObject();
    ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
    ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, std::vector<OdDbHatch::Edge>{spl, top}), eOk);
    Segments drawn = draw(h.get());
    ASSERT_FALSE(drawn.pattern.empty());
    double total = 0;
    for (const auto& s : drawn.pattern) {
        for (const OdGePoint3d& q : {s.first, s.second}) {
            const double t = (q.x - 20) / 60;
            EXPECT_GE(q.y, -80 * t * (1 - t) - 1e-9) << q.x;
            EXPECT_LE(q.y, 1e-9);
        }
        total += (s.second - s.first).length();
    }
    // The area between the parabola and its chord: 2/3 of 60 x 20.
    EXPECT_NEAR(total * 3.175, 800.0, 800.0 * 0.06);
}

TEST(HatchDrawing, DashedFamilyAndSolidFill)
{
    OdDbHatchPtr h = OdDbHatch::createObject();
    ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
    ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 0, 0, 0}), eOk);
    // A horizontal family 1 apart with dashes of 0.5 on, 0.5 off.
    OdDbHatch::PatternLine l;
    l.angle = 0;
    l.offset = {0, 1};
    l.dashes = {0.5, -0.5};
    h->setPatternLines({l});
    Segments s = draw(h.get());
    double total = 0;
    for (const auto& seg : s.pattern) {
        EXPECT_NEAR(seg.first.y, seg.second.y, 1e-12);
        EXPECT_LE(seg.second.x - seg.first.x, 0.5 + 1e-9);
        total += seg.second.x - seg.first.x;
    }
    // Nine inner lines (y = 1..9) plus the borders y = 0 or 10 at most; half of each is drawn.
    EXPECT_GT(total, 9 * 10 * 0.5 - 1e-6);
    EXPECT_LT(total, 11 * 10 * 0.5 + 1e-6);

    ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "SOLID"), eOk);
    OdGiRecordingWorldDraw wd;
    h->worldDraw(&wd);
    ASSERT_EQ(wd.primitives().size(), 1u);
    EXPECT_EQ(wd.primitives()[0].kind, OdGiPrimitive::kPolygon);
}

// Far from the origin, with tiny spacing or tiny dashes: the family is taken in the boundary's
// own frame and each hatch's work is bounded, with what was left out said.
TEST(HatchDrawing, HostileFamiliesAreBoundedAndSaySo)
{
    struct Case {
        const char* what;
        double x0;        // where the square of side 100 lies
        double spacing;   // of the family
        double dash;      // on and off lengths (0: continuous)
        bool cut;         // more than a hatch draws
        std::size_t most; // segments at most
    };
    const Case cases[] = {
        {"near the origin", 0, 1, 0, false, 200},
        {"at 1e15", 1e15, 1, 0, false, 200},
        {"at 1e300", 1e300, 1, 0, false, 5001}, // a square of 1e287 at that distance: the line cap
        {"spacing 1e-9", 0, 1e-9, 0, false, 5001},
        {"dashes 1e-6", 0, 1, 1e-6, true, 200000},
        {"dashes 1e-6 at 1e15", 1e15, 1, 1e-6, true, 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbHatchPtr h = OdDbHatch::createObject();
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
        const double a = c.x0, b = c.x0 + 100 * std::max(1.0, c.x0 * 1e-15);
        ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{a, a}, {b, a}, {b, b}, {a, b}}, {0, 0, 0, 0}), eOk);
        OdDbHatch::PatternLine l;
        l.angle = 0.3;
        l.offset = {0, c.spacing};
        if (c.dash > 0) l.dashes = {c.dash, -c.dash};
        h->setPatternLines({l});
        OdGiRecordingWorldDraw wd;
        h->worldDraw(&wd);
        std::size_t segs = 0;
        for (const OdGiPrimitive& p : wd.primitives())
            if (p.points.size() == 2) {
                ++segs;
                EXPECT_TRUE(inside(p.points[0], a, b)) << p.points[0].x << " " << p.points[0].y;
            }
        EXPECT_LE(segs, c.most);
        if (c.x0 < 1e100) EXPECT_GT(segs, 10u); // far beyond, the lines cannot be told apart
        EXPECT_EQ(!wd.leftOutNotes().empty(), c.cut);
        if (c.cut) EXPECT_NE(wd.leftOutNotes()[0].find("ANSI31"), std::string::npos);
    }
}

// A family whose base lies so far away that its line numbers there are past what a double
// counts in ones draws as the same family would from next to the boundary: parallel lines one
// spacing apart (or a whole number of spacings where the line cap spreads them), dashes of
// their length, all inside the boundary.
TEST(HatchDrawing, FarBasePointsDrawTheirFamilyNextToTheBoundary)
{
    struct Case {
        const char* what;
        double angleDeg;
        OdGePoint2d base;
        OdGeVector2d offset;
        double dash; // on and off lengths (0: continuous)
        double x0;   // where the square of side 10 lies
    };
    const Case cases[] = {
        {"slanted, base at -1e40", 30, {-1e40, 0}, {1, 2}, 0, 0},
        {"slanted, base at 1e32", 30, {0, 1e32}, {1, 2}, 0, 0},
        {"dashed, base at -1e40", 30, {-1e40, 0}, {1, 2}, 0.25, 0},
        {"dashed, base along the lines at 1e35", 0, {1e35, 0}, {0.3, 1}, 0.25, 0},
        {"base far, square away from the origin", 60, {-3e30, 7e29}, {0.5, 1.5}, 0, 1e6},
        {"base at the largest double", 45, {1.7e308, -1.7e308}, {0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbHatchPtr h = OdDbHatch::createObject();
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
        const double a = c.x0, b = c.x0 + 10;
        ASSERT_EQ(h->appendLoop(OdDbHatch::kExternal, {{a, a}, {b, a}, {b, b}, {a, b}}, {0, 0, 0, 0}), eOk);
        OdDbHatch::PatternLine l;
        l.angle = c.angleDeg * OdaPI / 180;
        l.base = c.base;
        l.offset = c.offset;
        if (c.dash > 0) l.dashes = {c.dash, -c.dash};
        h->setPatternLines({l});
        Segments s = draw(h.get());
        const double ca = std::cos(l.angle), sa = std::sin(l.angle);
        const double spacing = std::fabs(-c.offset.x * sa + c.offset.y * ca);
        // The lines a square of 10 crosses, its diagonal across them.
        const double across = 10 * (std::fabs(ca) + std::fabs(sa));
        ASSERT_GE(s.pattern.size(), static_cast<std::size_t>(across / spacing) - 1);
        const OdGePoint3d& first = s.pattern.front().first;
        double total = 0;
        for (const auto& seg : s.pattern) {
            EXPECT_TRUE(inside(seg.first, a, b) && inside(seg.second, a, b));
            const OdGeVector3d d = seg.second - seg.first;
            total += d.length();
            EXPECT_NEAR(-d.x * sa + d.y * ca, 0, 1e-9); // along the family's direction
            if (c.dash > 0) EXPECT_LE(d.length(), c.dash + 1e-9);
            // Across, a whole number of spacings from the first line.
            const double n = (-(seg.first.x - first.x) * sa + (seg.first.y - first.y) * ca) / spacing;
            EXPECT_NEAR(n, std::round(n), 1e-6);
        }
        // The lines cover the square's area, half of it when dashed.
        const double covered = total * spacing / (c.dash > 0 ? 0.5 : 1);
        EXPECT_NEAR(covered, 100, 100 * 0.25);
    }
}

// Loops are refused when a coordinate or a bulge is no number: nothing downstream can draw them.
TEST(HatchDrawing, LoopsWithValuesThatAreNoNumbersAreRefused)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        const char* what;
        std::vector<OdGePoint2d> pts;
        std::vector<double> bulges;
    };
    const Case cases[] = {
        {"a bulge that is no number", {{0, 0}, {10, 0}, {10, 10}}, {0, nan, 0}},
        {"an infinite bulge", {{0, 0}, {10, 0}, {10, 10}}, {inf, 0, 0}},
        {"a point that is no number", {{0, 0}, {nan, 0}, {10, 10}}, {}},
        {"an infinite point", {{0, 0}, {10, -inf}, {10, 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbHatchPtr h = OdDbHatch::createObject();
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, "ANSI31"), eOk);
        EXPECT_EQ(h->appendLoop(OdDbHatch::kExternal, c.pts, c.bulges), eInvalidInput);
        EXPECT_EQ(h->numLoops(), 0);
        EXPECT_TRUE(draw(h.get()).pattern.empty());
    }
}

} // namespace

TEST(HatchPatterns, DefinitionsReadFromPatternFileBytes)
{
    const std::string file = "; library\r\n*ONE, first\r\n45, 0,0, 0,3\r\n*TWO,second ; comment\r\n"
                             "0, 1,2, 3,4, 5,-6, 0\r\n90,0,0,0,+2.5\r\nnot numbers\r\n1,2,3\r\n*THREE\r\n";
    struct Case {
        const char* name;
        bool found;
        size_t families;
    };
    const Case cases[] = {{"ONE", true, 1}, {"two", true, 2}, {"THREE", true, 0}, {"TW", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        std::vector<OdDbHatch::PatternDefLine> lines;
        EXPECT_EQ(OdDbHatch::readPatternDefinition(file, c.name, lines), c.found) << c.name;
        EXPECT_EQ(lines.size(), c.families) << c.name;
    }
    std::vector<OdDbHatch::PatternDefLine> two;
    ASSERT_TRUE(OdDbHatch::readPatternDefinition(file, "TWO", two));
    EXPECT_DOUBLE_EQ(two[0].baseY, 2);
    EXPECT_DOUBLE_EQ(two[0].offsetY, 4);
    EXPECT_EQ(two[0].dashes, (std::vector<double>{5, -6, 0}));
    EXPECT_DOUBLE_EQ(two[1].offsetY, 2.5);
}

// More segments than a plot draws, or a family without spacing, fail the evaluation and leave
// the hatch without pattern lines; the same pattern at a sensible scale evaluates.
TEST(HatchPatterns, TooDensePatternFailsTheEvaluation)
{
    struct Case {
        const char* pattern;
        OdDbHatch::HatchPatternType type;
        double scale, space;
        OdResult result;
        double height = 1000; // of the loop, 1000 wide
        double angle = 0;     // degrees
    };
    const Case cases[] = {
        {"ANSI31", OdDbHatch::kPreDefined, 1, 1, eOk},
        {"ANSI31", OdDbHatch::kPreDefined, 1e-3, 1, eHatchTooDense},
        {"DOTS", OdDbHatch::kPreDefined, 0.5, 1, eHatchTooDense}, // some 1,300 lines, too many dots
        {"_USER", OdDbHatch::kUserDefined, 1, 1e-9, eHatchTooDense},
        {"_USER", OdDbHatch::kUserDefined, 1, 5, eOk},
        {"NESSUNO", OdDbHatch::kPreDefined, 1, 1, eKeyNotFound},
        // A plaster stratum of a long wall: its band crosses some 900 lines of dots at a slant,
        // but holds only a few thousand dots; the same dots over the square are too many.
        {"DOTS", OdDbHatch::kPreDefined, 0.5, 1, eOk, 1.5, 45},
        {"DOTS", OdDbHatch::kPreDefined, 0.5, 1, eHatchTooDense, 1000, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        OdDbHatchPtr h = OdDbHatch::createObject();
        h->setPatternSpace(c.space);
        h->setPattern(c.type, c.pattern);
        h->setPatternScale(c.scale);
        h->setPatternAngle(c.angle * OdaPI / 180);
        h->appendLoop(OdDbHatch::kExternal, {{0, 0}, {1000, 0}, {1000, c.height}, {0, c.height}}, {});
        EXPECT_EQ(h->evaluateHatch(), c.result);
        EXPECT_EQ(h->patternLines().empty(), c.result != eOk);
    }
}

// The box of what a hatch draws, pattern lines and all, is the box its loops give: solid and
// pattern fills, islands, bulges, arc, ellipse and spline edges, a tilted plane.
TEST(HatchExtents, LoopsGiveTheBoxOfEverythingDrawn)
{
    using Edge = OdDbHatch::Edge;
    auto line = [](double x0, double y0, double x1, double y1) {
        Edge e;
        e.a = {x0, y0};
        e.b = {x1, y1};
        return e;
    };
    auto arc = [](double cx, double cy, double r, double a0, double a1, bool ccw) {
        Edge e;
        e.type = OdDbHatch::kCirArc;
        e.a = {cx, cy};
        e.radius = r;
        e.start = a0;
        e.end = a1;
        e.ccw = ccw;
        return e;
    };
    struct Case {
        const char* what;
        const char* pattern;
        double angle;
        OdGeVector3d normal;
        std::function<void(OdDbHatch*)> loops;
    };
    const std::vector<OdGePoint2d> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<OdGePoint2d> hole{{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    const Case cases[] = {
        {"solid square", "SOLID", 0, {0, 0, 1}, [&](OdDbHatch* h) { h->appendLoop(1, square, {0, 0, 0, 0}); }},
        {"slanted lines, island", "ANSI31", 0.3, {0, 0, 1},
         [&](OdDbHatch* h) {
             h->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, square, {0, 0, 0, 0});
             h->appendLoop(OdDbHatch::kPolyline, hole, {0, 0, 0, 0});
         }},
        {"bulges both ways", "NET", 0, {0, 0, 1},
         [&](OdDbHatch* h) {
             h->appendLoop(OdDbHatch::kPolyline, {{-1234.5, 10}, {-1000, 10}, {-1000, 300}, {-1234.5, 300}},
                           {0.7, 0, -0.4, 0});
         }},
        {"dashes, far from the origin", "DASH", 0.7, {0, 0, 1},
         [&](OdDbHatch* h) {
             h->appendLoop(OdDbHatch::kPolyline, {{1e6, 1e6}, {1e6 + 37, 1e6 + 5}, {1e6 + 20, 1e6 + 61}}, {});
         }},
        {"line and arc edges", "ANSI37", 0, {0, 0, 1},
         [&](OdDbHatch* h) {
             h->appendLoop(OdDbHatch::kExternal, std::vector<Edge>{line(0, 0, 50, 0), arc(50, 25, 25, -OdaPI / 2,
                                                                                            OdaPI / 2, true),
                                                                   line(50, 50, 0, 50), line(0, 50, 0, 0)});
             h->appendLoop(OdDbHatch::kDefault,
                           std::vector<Edge>{arc(20, 25, 10, 0, 2 * OdaPI, false)});
         }},
        {"ellipse and spline edges", "LINE", 0.2, {0, 0, 1},
         [&](OdDbHatch* h) {
             Edge ell;
             ell.type = OdDbHatch::kEllArc;
             ell.a = {50, 0};
             ell.b = {30, 0};
             ell.radius = 0.5;
             ell.start = 0;
             ell.end = OdaPI;
             Edge spl;
             spl.type = OdDbHatch::kSpline;
             spl.degree = 2;
             spl.knots = {0, 0, 0, 1, 1, 1};
             spl.ctrl = {{20, 0}, {50, -40}, {80, 0}};
             h->appendLoop(OdDbHatch::kExternal, std::vector<Edge>{ell, line(20, 0, 20, 0), spl});
         }},
        {"tilted plane", "ANSI31", 0, OdGeVector3d(0.3, -0.2, 1).normal(),
         [&](OdDbHatch* h) { h->appendLoop(OdDbHatch::kPolyline, square, {0, 0.5, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbHatchPtr h = OdDbHatch::createObject();
        h->setNormal(c.normal);
        h->setElevation(7);
        h->setPatternAngle(c.angle);
        c.loops(h.get());
        ASSERT_EQ(h->setPattern(OdDbHatch::kPreDefined, c.pattern), eOk);
        // What drawing gives: every point drawn, with the geometric extents.
        OdGeExtents3d drawn;
        ASSERT_EQ(h->getGeomExtents(drawn), eOk);
        OdGiRecordingWorldDraw wd;
        h->worldDraw(&wd);
        size_t patternLines = 0;
        for (const OdGiPrimitive& p : wd.primitives()) {
            patternLines += p.points.size() == 2;
            for (const OdGePoint3d& q : p.points) drawn.addPoint(q);
        }
        EXPECT_EQ(patternLines > 0, !h->isSolidFill());
        OdGeExtents3d loops;
        ASSERT_EQ(h->getDrawnExtents(loops), eOk);
        const double size = std::max(1.0, (drawn.maxPoint() - drawn.minPoint()).length());
        const double tol = 1e-12 * std::max(size, drawn.maxPoint().asVector().length());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(loops.minPoint()[i], drawn.minPoint()[i], tol) << i;
            EXPECT_NEAR(loops.maxPoint()[i], drawn.maxPoint()[i], tol) << i;
        }
    }
    // Loops that draw nothing give no box.
    OdDbHatchPtr empty = OdDbHatch::createObject();
    empty->appendLoop(OdDbHatch::kPolyline, {{5, 5}}, {});
    OdGeExtents3d none;
    EXPECT_NE(empty->getDrawnExtents(none), eOk);
}

// A pattern file is read again when it changes on disk, and not found once it is gone; a
// pattern added to it is found.
TEST(HatchPatterns, PatternFilesFollowTheirChangesOnDisk)
{
    static std::string path;
    path = (std::filesystem::temp_directory_path() / ("hatch_pat_" + std::to_string(::getpid()) + ".pat")).string();
    const OdDbHatch::PatternFileFinder before = OdDbHatch::patternFileFinder();
    OdDbHatch::setPatternFileFinder([](const std::string&, std::string& found) {
        found = path;
        return std::filesystem::exists(path);
    });
    struct Step {
        const char* text; // null: the file removed
        const char* pattern;
        OdResult result;
        double spacing;
        bool sameTime = false;
    };
    const Step steps[] = {
        {"*PROVA, prova\n0, 0,0, 0,5\n", "PROVA", eOk, 5},
        // Rewritten with the same size and time: taken as the file already read, not read again.
        {"*PROVA, prova\n0, 0,0, 0,6\n", "PROVA", eOk, 5, true},
        {"*PROVA, prova\n0, 0,0, 0,7.25\n", "PROVA", eOk, 7.25},
        {nullptr, "ALTRO", eKeyNotFound, 0},
        {"*PROVA, prova\n0, 0,0, 0,7.25\n*ALTRO\n90, 0,0, 0,2\n", "ALTRO", eOk, 2},
        {"", "PROVA", eKeyNotFound, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.text ? s.text : "(unchanged)") + " " + s.pattern);
        if (s.text) {
            const auto was = std::filesystem::exists(path) ? std::filesystem::last_write_time(path)
                                                           : std::filesystem::file_time_type{};
            std::ofstream(path, std::ios::binary | std::ios::trunc) << s.text;
            // Times apart, whatever the clock's step.
            std::filesystem::last_write_time(path, s.sameTime ? was : was + std::chrono::seconds(1 + (&s - steps)));
        }
        if (s.text && !*s.text) std::filesystem::remove(path);
        OdDbHatchPtr h = OdDbHatch::createObject();
        h->appendLoop(OdDbHatch::kPolyline, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {});
        h->setPattern(OdDbHatch::kCustomDefined, s.pattern);
        EXPECT_EQ(h->evaluateHatch(), s.result);
        if (s.result == eOk) {
            ASSERT_EQ(h->patternLines().size(), 1u);
            const auto& f = h->patternLines()[0];
            EXPECT_NEAR(std::hypot(f.offset.x, f.offset.y), s.spacing, 1e-12);
        }
    }
    OdDbHatch::setPatternFileFinder(before);
    std::filesystem::remove(path);
}
