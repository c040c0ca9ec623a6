// The terrain commands through the console host as a surveyor uses them: survey points placed
// with PDTM (elevations typed and set in the options dialog), the outer contour and a hole drawn
// with CDTM, constraint lines with DDTM, the model built with TDTM, flat areas with PIANADTM.
// The saved drawing is read back by ezdxf (audit clean).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cadhost/cadhost_helpers.h"
#include "tests/tools/dxf_check.h"
#include "tests/tools/table_rows.h"

using cadhost_test::runModuleScript;
using cadhost_test::saveAs;
using cadhost_test::scratchDir;

namespace {

using P3 = std::array<double, 3>;

// Holds a drawing as the tests see it after saving, filled by readBack from the text dump. Each
// list keeps the order of the dump, which some tests rely on when they compare whole lists or
// match faces by index.
struct Saved {
    struct Face {
        std::string layer;
        // Bit k set means that the edge starting at corner k is hidden; 0 means that every edge is
        // drawn.
        int flags = 0;
        P3 c[4];
    };
    struct Insert {
        std::string layer, block;
        P3 at;
        double sx = 0, sy = 0;
        // The rest of the dump line after the scales, so a value may contain spaces. With one
        // attribute it reads like EDFXPUNTODTM=12.35.
        std::string attributes;
    };
    struct Line {
        std::string layer;
        P3 a, b;
    };
    bool ok = false;
    std::vector<Face> faces;
    std::vector<Insert> inserts;
    std::vector<Line> lines;
    // Copies the faces of one layer in dump order. The model's surface, sides and bottom lie on
    // separate layers, so this is how the tests tell them apart.
    std::vector<Face> on(const std::string& layer) const
    {
        std::vector<Face> v;
        for (const Face& f : faces)
            if (f.layer == layer) v.push_back(f);
        return v;
    }
};

// Runs the dump script on the drawing and parses one record per output line. A failed run is
// recorded as a test failure here, but parsing still goes on and the caller gets ok false with
// whatever was printed.
Saved readBack(const std::string& dxf)
{
    const dxfcheck::Run r =
        dxfcheck::python({std::string(EDFX_SOURCE_DIR) + "/tests/views3d/terrain/terrain_dump.py", dxf});
    Saved s;
    s.ok = r.ok();
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        // The first word picks the record type and lines of another kind are skipped. Fields are
        // split at white space, so layer and block names must not contain any.
        if (kind == "FACE") {
            Saved::Face f;
            l >> f.layer >> f.flags;
            for (auto& p : f.c) l >> p[0] >> p[1] >> p[2];
            s.faces.push_back(f);
        } else if (kind == "INSERT") {
            Saved::Insert i;
            l >> i.layer >> i.block >> i.at[0] >> i.at[1] >> i.at[2] >> i.sx >> i.sy;
            std::getline(l, i.attributes);
            // Extraction stops right after the scale, which leaves the separating space at the
            // front of the rest of the line. Without removing it, the prefix test on the attribute
            // text would fail.
            if (!i.attributes.empty() && i.attributes[0] == ' ') i.attributes.erase(0, 1);
            s.inserts.push_back(i);
        } else if (kind == "LINE") {
            Saved::Line k;
            l >> k.layer >> k.a[0] >> k.a[1] >> k.a[2] >> k.b[0] >> k.b[1] >> k.b[2];
            s.lines.push_back(k);
        }
    }
    return s;
}

// Formats a point as the command line expects it, with six fixed decimals. The same coordinates
// always give the same text, so a line end typed later falls exactly on the survey point typed
// before.
std::string pt(double x, double y)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.6f,%.6f", x, y);
    return b;
}
std::string num(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

// PDTM with an elevation typed before each point; Enter at the last elevation and at the point
// prompt ends it.
std::string placePoints(const std::vector<P3>& pts)
{
    // The elevation goes before the position because that is the order of the prompts: {100, 0,
    // 11} becomes 11.000000 and then 100.000000,0.000000. The two newlines at the end are two
    // empty answers.
    std::string s = "EDFXPDTM\n";
    for (const P3& p : pts) s += num(p[2]) + "\n" + pt(p[0], p[1]) + "\n";
    return s + "\n\n";
}
// A closed run of lines through the points, back to the first.
std::string drawRing(const char* command, const std::vector<P3>& ring)
{
    // The first point is typed again to close the ring, so n points give n segments. The last
    // newline is the empty answer that ends the command. The ring must not be empty.
    std::string s = std::string(command) + "\n";
    for (const P3& p : ring) s += pt(p[0], p[1]) + "\n";
    return s + pt(ring[0][0], ring[0][1]) + "\n\n";
}
std::string drawLine(const char* command, const P3& a, const P3& b)
{
    return std::string(command) + "\n" + pt(a[0], a[1]) + "\n" + pt(b[0], b[1]) + "\n\n";
}

// A plane that rises by 1 in 100 along x and 2 in 100 along y: at (1400, 500) it gives 100 + 14 +
// 10 = 124.
double elevationAt(double x, double y) { return 100 + 0.01 * x + 0.02 * y; }

// Shoelace sum over the edges from j to i, where j starts at the last corner so that the closing
// edge is counted. The absolute value makes the direction of the ring irrelevant, and elevations
// play no part. The site's square hole gives 200 x 200 = 40000.
double area2d(const std::vector<P3>& ring)
{
    double a = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        a += ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
    return std::fabs(a) / 2;
}
// Uses three corners only, so it is right for triangles (fourth corner equal to the first) but
// would miss half of a four-cornered face.
double faceArea2d(const Saved::Face& f) { return area2d({f.c[0], f.c[1], f.c[2]}); }

// The ring must be convex and counter-clockwise. For each edge the cross product divided by the
// edge length is the signed distance of the point, positive on the left; a point nearer than
// margin to any edge's line, or beyond it, is rejected. Multiplying the margin by the length
// avoids the division.
bool inConvex(const std::vector<P3>& ring, double x, double y, double margin)
{
    for (size_t i = 0; i < ring.size(); ++i) {
        const P3 &a = ring[i], &b = ring[(i + 1) % ring.size()];
        const double cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        if (cross < margin * std::hypot(b[0] - a[0], b[1] - a[1])) return false;
    }
    return true;
}

// Distance in plan: t is the position of the foot of the perpendicular along the segment, clamped
// to 0..1 so that beyond an end the distance to that end counts. The ends a and b must differ, or
// the division is by zero.
double distToSegment(const P3& p, const P3& a, const P3& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    double t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

using Key = std::pair<long long, long long>;
// Names a point by its plan position in whole thousandths, so coordinates that went through text
// and file still compare equal: 100.0004 and 100 both give 100000. Elevation is left out, so
// points one above the other share a key.
Key key(const P3& p) { return {std::llround(p[0] * 1000), std::llround(p[1] * 1000)}; }

// The site: a convex outline, a square hole, two constraint lines (one of two segments) and
// scattered points between, each elevation on a tilted plane.
struct Site {
    std::vector<P3> outer, hole, points;
    std::vector<std::pair<P3, P3>> constraints;
    Site()
    {
        auto at = [](double x, double y) { return P3{x, y, elevationAt(x, y)}; };
        // Counter-clockwise, as inConvex requires. The outline is a 1000 x 1000 square with a
        // triangle of area 200000 on its left and right sides, 1400000 in all.
        outer = {at(0, 0), at(1000, 0), at(1400, 500), at(1000, 1000), at(0, 1000), at(-400, 500)};
        hole = {at(400, 400), at(600, 400), at(600, 600), at(400, 600)};
        const P3 c1 = at(100, 100), c2 = at(900, 250), c3 = at(150, 850), c4 = at(550, 780), c5 = at(950, 700);
        constraints = {{c1, c2}, {c3, c4}, {c4, c5}};
        // Every corner of the outline and the hole and every constraint end is a survey point too,
        // 6 + 4 + 5 = 15. A line ending elsewhere would make the model command refuse, as the
        // second refusal row shows.
        points = outer;
        points.insert(points.end(), hole.begin(), hole.end());
        for (const P3& c : {c1, c2, c3, c4, c5}) points.push_back(c);
        // A fixed seed and a plain generator with wrapping unsigned arithmetic give the same site
        // on every run, independent of the standard library's distributions. Sixteen bits of the
        // state are scaled to 0..1, both ends included.
        unsigned seed = 12345;
        auto rnd = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8 & 0xffff) / 65535.0;
        };
        // Draws until 75 scattered points have joined the 15 fixed ones. Each attempt takes three
        // random numbers even when the point is then rejected, so changing a draw or its order
        // changes all later points.
        while (points.size() < 90) {
            const double x = -400 + 1800 * rnd(), y = 1000 * rnd();
            P3 p = at(x, y);
            p[2] += 5 * rnd(); // not flat
            // Keeps scattered points at least 5 inside the outline, so the outline's own corners
            // stay the only points on it and the side count can be checked.
            if (!inConvex(outer, x, y, 5.0)) continue;
            // Leaves a band of 10 around the hole free as well, so no survey point lies inside the
            // hole or on its edges.
            if (x > 390 && x < 610 && y > 390 && y < 610) continue;
            bool nearLine = false;
            // Points near a constraint line are dropped, so each constraint has only its two ends
            // on it and must come out as a single edge.
            for (const auto& [a, b] : constraints) nearLine = nearLine || distToSegment(p, a, b) < 5;
            if (nearLine) continue;
            points.push_back(p);
        }
    }
    // The order matters: the points must exist before the model is built, and so must the contours
    // and constraints. The thickness answers the model command's prompt, and the drawing is saved
    // right after.
    std::string script(const std::string& dxf, double thickness) const
    {
        std::string s = placePoints(points) + drawRing("EDFXCDTM", outer) + drawRing("EDFXCDTM", hole);
        for (const auto& [a, b] : constraints) s += drawLine("EDFXDDTM", a, b);
        return s + "EDFXTDTM\n" + num(thickness) + "\n" + saveAs(dxf);
    }
};

TEST(TerrainCadhost, ModelThroughSurveyPointsWithHoleAndConstraints)
{
    const Site site;
    const std::string dxf = scratchDir() + "/terrain_site.dxf";
    // The first drawing is saved before the second model run, so the checks on it see one run
    // only. The empty line answers the thickness prompt of the second run.
    const auto run = runModuleScript("terrain_site", site.script(dxf, 50) + "EDFXTDTM\n\n" + saveAs(dxf + ".again.dxf"), {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Saved s = readBack(dxf);
    ASSERT_TRUE(s.ok);

    // The elevation comes from the attribute text, not from the insert's z, and is looked up by
    // plan position for every check on the model below.
    std::map<Key, double> elevation;
    for (const auto& i : s.inserts) {
        if (i.block != "EDFXPDTM") continue;
        EXPECT_EQ(i.layer, "EDFXPDTM");
        ASSERT_EQ(i.attributes.rfind("EDFXPUNTODTM=", 0), 0u) << i.attributes;
        // The prefix EDFXPUNTODTM= has 13 characters; what follows is the number.
        elevation[key(i.at)] = std::stod(i.attributes.substr(13));
    }
    // Two points on the same thousandth would fall on one key and make the count too small, so
    // this also shows that the site has no doubled points.
    EXPECT_EQ(elevation.size(), site.points.size());

    const auto surface = s.on("3DMODELLODTM");
    ASSERT_FALSE(surface.empty());
    std::set<std::pair<Key, Key>> edges;
    double area = 0;
    for (const auto& f : surface) {
        // A triangle is stored as a four-cornered face whose last corner repeats the first.
        EXPECT_EQ(key(f.c[3]), key(f.c[0]));
        EXPECT_EQ(f.flags, 0);
        for (int k = 0; k < 3; ++k) {
            auto it = elevation.find(key(f.c[k]));
            ASSERT_NE(it, elevation.end()) << "a vertex that is no survey point";
            // The attribute text has two decimals, so it may differ from the typed elevation by up
            // to 0.005; the tolerance leaves room for that.
            EXPECT_NEAR(f.c[k][2], it->second, 0.006);
            const Key a = key(f.c[k]), b = key(f.c[(k + 1) % 3]);
            // The ends are put in order so that the two triangles on either side of an edge, which
            // run through it in opposite directions, store the same entry.
            edges.insert({std::min(a, b), std::max(a, b)});
        }
        // No face over the hole.
        const double cx = (f.c[0][0] + f.c[1][0] + f.c[2][0]) / 3, cy = (f.c[0][1] + f.c[1][1] + f.c[2][1]) / 3;
        EXPECT_FALSE(cx > 400 && cx < 600 && cy > 400 && cy < 600);
        area += faceArea2d(f);
    }
    // The expected area is 1400000 - 40000 = 1360000. A gap lowers the sum and an overlap raises
    // it, so this backs up the centroid test, which looks at one point per face.
    EXPECT_NEAR(area, area2d(site.outer) - area2d(site.hole), 1e-3);
    // Each constraint segment and hole edge: the surface vertices on it, in order, are joined by edges.
    std::vector<std::pair<P3, P3>> forced = site.constraints;
    // The modulo adds the hole's closing edge, from the last corner back to the first.
    for (size_t k = 0; k < site.hole.size(); ++k) forced.push_back({site.hole[k], site.hole[(k + 1) % site.hole.size()]});
    for (const auto& [a, b] : forced) {
        std::vector<std::pair<double, Key>> on;
        for (const auto& [k, z] : elevation) {
            // Turns the key back into coordinates; z stays 0 because the distance is taken in
            // plan.
            const P3 p{k.first / 1000.0, k.second / 1000.0, 0};
            if (distToSegment(p, a, b) < 1e-3)
                on.push_back({std::hypot(p[0] - a[0], p[1] - a[1]), k});
        }
        // Sorting by distance from a puts the points in the order they are met along the segment,
        // so that only neighbours need to share an edge. A point in the middle would split the
        // segment into two edges.
        std::sort(on.begin(), on.end());
        ASSERT_GE(on.size(), 2u);
        for (size_t i = 0; i + 1 < on.size(); ++i)
            EXPECT_TRUE(edges.count({std::min(on[i].second, on[i + 1].second), std::max(on[i].second, on[i + 1].second)}))
                << "segment " << a[0] << "," << a[1] << " - " << b[0] << "," << b[1] << " not an edge";
    }
    // Sides down to the lowest elevation less the thickness, a bottom as large as the outline.
    double zmin = 1e300;
    // The lowest point is the outline corner (0, 0) at 100, because the scattered points only have
    // something added to the plane. With a thickness of 50 the bottom therefore lies at 50.
    for (const auto& [k, z] : elevation) zmin = std::min(zmin, z);
    const auto sides = s.on("3DMODELLODTM_L");
    // One face for each of the six outline edges; the hole gets no sides.
    EXPECT_EQ(sides.size(), site.outer.size());
    for (const auto& f : sides) {
        EXPECT_NEAR(f.c[0][2], zmin - 50, 1e-6);
        EXPECT_NEAR(f.c[1][2], zmin - 50, 1e-6);
        // Corners 0 and 1 are at the bottom and corner 2 is on the surface. A corner that is no
        // survey point would look up as 0, far from the elevations of 100 and more, and fail.
        EXPECT_NEAR(f.c[2][2], elevation[key(f.c[2])], 0.006);
    }
    double bottom = 0;
    for (const auto& f : s.on("3DMODELLODTM_I")) {
        EXPECT_NEAR(f.c[0][2], zmin - 50, 1e-6);
        bottom += faceArea2d(f);
    }
    // The bottom spans the whole outline, hole included, so the full 1400000 is expected here and
    // not the surface's 1360000.
    EXPECT_NEAR(bottom, area2d(site.outer), 1e-3);

    // Run again with the thickness kept: the model is replaced, not doubled.
    const Saved again = readBack(dxf + ".again.dxf");
    EXPECT_EQ(again.faces.size(), s.faces.size());
}

TEST(TerrainCadhost, RefusalsLeaveTheModelAsItWas)
{
    const Site site;
    struct Row {
        std::string name, extra, message;
    };
    // Each row changes the finished site and runs TDTM again.
    const P3 far{3000, 3000, 0};
    // Point 20 is one of the scattered ones, typed again with elevation 7. In the second row the
    // line starts on a survey point but ends at (3000, 3000), where there is none.
    const std::vector<Row> rows = {
        {"two survey points on one spot", "EDFXPDTM\n7\n" + pt(site.points[20][0], site.points[20][1]) + "\n\n\n",
         "Vi sono punti quotati sovrapposti"},
        {"a contour line ending off the survey points", drawLine("EDFXCDTM", site.outer[0], far),
         "Le linee evidenziate non hanno gli estremi sui punti del piano quotato"},
    };
    testrows::forEachRow(rows, [](const Row& r) { return r.name; }, [&](const Row& r) {
        // The row's index makes the file names unique. It is computed from addresses, so r must be
        // the element of rows itself and not a copy.
        const std::string base = scratchDir() + "/terrain_refusal_" + std::to_string(&r - rows.data());
        const auto run = runModuleScript("terrain_refusal_" + std::to_string(&r - rows.data()),
                                         site.script(base + ".dxf", 0) + r.extra + "EDFXTDTM\n" + saveAs(base + "_after.dxf"),
                                         {});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
        const Saved before = readBack(base + ".dxf"), after = readBack(base + "_after.dxf");
        EXPECT_EQ(after.on("3DMODELLODTM").size(), before.on("3DMODELLODTM").size());
        // Without this, two drawings with no model at all would pass the comparison above.
        EXPECT_FALSE(before.on("3DMODELLODTM").empty());
    });
}

// The line input: "Annulla" takes back the last segment, Escape erases the whole run, "Annulla"
// at the second point ends without a line, Enter keeps what was drawn.
TEST(TerrainCadhost, LineInputUndoesAndCancels)
{
    const std::string dxf = scratchDir() + "/terrain_lines.dxf";
    const std::string script = "EDFXCDTM\n0,0\n100,0\n200,0\nAnnulla\n100,50\n\n"   // 2 lines, the second bent
                               "EDFXDDTM\n0,0\n50,50\n60,60\n*cancel*\n"             // none left
                               "EDFXDDTM\n0,0\nAnnulla\n"                             // none
                               "EDFXDDTM\n5,5\n5,5\n9,9\n\n" +                        // a point given twice
                               saveAs(dxf);
    const auto run = runModuleScript("terrain_lines", script, {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Saved s = readBack(dxf);
    std::vector<std::string> got;
    for (const auto& l : s.lines) {
        char b[128];
        // The %g format prints 100.0 as 100, which keeps the expected strings short; elevations
        // are left out.
        std::snprintf(b, sizeof b, "%s %g,%g-%g,%g", l.layer.c_str(), l.a[0], l.a[1], l.b[0], l.b[1]);
        got.push_back(b);
    }
    // The comparison covers number, order and ends. The bent line starts at 100,0, which shows
    // that undo moved the start point back as well as removing the segment to 200,0.
    EXPECT_EQ(got, (std::vector<std::string>{"EDFXCDTM 0,0-100,0", "EDFXCDTM 100,0-100,50", "EDFXDDTM 5,5-9,9"}));
    EXPECT_NE(run.out.find("Punto coincidente con il precedente."), std::string::npos);
}

// The options dialog: with the flag off every later point takes the dialog's elevation and no
// elevation is asked (an elevation prompt would take the next point as its answer and the
// script would end inside the command).
TEST(TerrainCadhost, OptionsDialogSetsOneElevationForEveryPoint)
{
    const std::string dxf = scratchDir() + "/terrain_points.dxf";
    // The empty line after the first point accepts the offered elevation, so the keyword that
    // opens the dialog is given at the point prompt. After the dialog the two points follow each
    // other with no elevation between them.
    const std::string script = "EDFXPDTM\n12.345\n10,10\n\nImpostazioni\n@set 1345 7.5\n@check 1346 0\n@ok\n"
                               "20,10\n30,10\n\n" +
                               saveAs(dxf);
    const auto run = runModuleScript("terrain_points", script, {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Saved s = readBack(dxf);
    std::vector<std::string> got;
    for (const auto& i : s.inserts) got.push_back(i.block + " " + i.layer + " " + i.attributes);
    // Attribute texts are rounded to two decimals, so 12.345 reads 12.35. The point placed before
    // the dialog keeps its own elevation.
    EXPECT_EQ(got, (std::vector<std::string>{"EDFXPDTM EDFXPDTM EDFXPUNTODTM=12.35", "EDFXPDTM EDFXPDTM EDFXPUNTODTM=7.50",
                                             "EDFXPDTM EDFXPDTM EDFXPUNTODTM=7.50"}));
    for (const auto& i : s.inserts) EXPECT_EQ(i.sx, i.sy);
}

// PIANADTM on a plane with one raised point: an edge shared by two coplanar triangles is hidden
// in both, every other edge stays drawn; a second run changes nothing.
TEST(TerrainCadhost, FlatAreasHideOnlyEdgesBetweenCoplanarFaces)
{
    std::vector<P3> pts, ring;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const bool inner = i > 0 && i < 4 && j > 0 && j < 4;
            // Moves the inner points a little, for example (100, 100) to (107, 103), so that the
            // inner cells are not rectangles, whose four corners on one circle would allow either
            // diagonal. The point at i, j has index i * 5 + j.
            pts.push_back({i * 100.0 + (inner ? (j % 2) * 7 : 0), j * 100.0 + (inner ? (i % 2) * 3 : 0), 0});
        }
    // Done after the shifts, so that the moved points lie on the plane as well.
    for (P3& p : pts) p[2] = 10 + 0.1 * p[0] + 0.05 * p[1];
    // Index 12 is i = 2, j = 2, which the shifts leave at (200, 200). Its elevation becomes 10 +
    // 20 + 10 + 40 = 80, so the faces around it leave the plane.
    pts[12][2] += 40; // the middle point
    // The four loops walk the border counter-clockwise, each leaving out the corner already added:
    // 5 + 4 + 4 + 3 = 16 points. drawRing closes the ring.
    for (int i = 0; i <= 4; ++i) ring.push_back(pts[i * 5]);
    for (int j = 1; j <= 4; ++j) ring.push_back(pts[20 + j]);
    for (int i = 3; i >= 0; --i) ring.push_back(pts[i * 5 + 4]);
    for (int j = 3; j >= 1; --j) ring.push_back(pts[j]);
    const std::string dxf = scratchDir() + "/terrain_flat.dxf";
    const std::string script = placePoints(pts) + drawRing("EDFXCDTM", ring) + "EDFXTDTM\n0\nEDFXPIANADTM\n" +
                               saveAs(dxf) + "EDFXPIANADTM\n" + saveAs(dxf + ".again.dxf");
    const auto run = runModuleScript("terrain_flat", script, {});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Saved s = readBack(dxf);
    const auto faces = s.on("3DMODELLODTM");
    // 25 points with 16 on the border give 2 x 25 - 2 - 16 = 32 triangles.
    ASSERT_EQ(faces.size(), 32u);
    // Unit normal from the cross product of two sides; the face must have an area, or the length
    // is zero.
    auto normal = [](const Saved::Face& f) {
        const double ux = f.c[1][0] - f.c[0][0], uy = f.c[1][1] - f.c[0][1], uz = f.c[1][2] - f.c[0][2];
        const double vx = f.c[2][0] - f.c[0][0], vy = f.c[2][1] - f.c[0][1], vz = f.c[2][2] - f.c[0][2];
        P3 n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        const double l = std::hypot(n[0], n[1], n[2]);
        return P3{n[0] / l, n[1] / l, n[2] / l};
    };
    // Edge k of a face written P0 P1 P2 P0 is hidden by bit 1, 2 or 4.
    std::map<std::pair<Key, Key>, std::vector<std::pair<int, bool>>> users;
    for (size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const Key a = key(faces[i].c[k]), b = key(faces[i].c[(k + 1) % 3]);
            // Each edge collects the faces that use it together with their own hidden bit for it:
            // flags 2 hides edge 1, from corner 1 to corner 2.
            users[{std::min(a, b), std::max(a, b)}].push_back({static_cast<int>(i), (faces[i].flags >> k) & 1});
        }
    int hidden = 0;
    for (const auto& [edge, u] : users) {
        // An edge used by one face lies on the border of the model and must stay drawn.
        if (u.size() != 2) {
            EXPECT_FALSE(u[0].second) << "an outer edge hidden";
            continue;
        }
        const P3 n = normal(faces[u[0].first]), m = normal(faces[u[1].first]);
        // The faces share an edge, so parallel normals mean one common plane. The absolute value
        // lets faces of opposite winding count as coplanar too.
        const bool coplanar = std::fabs(n[0] * m[0] + n[1] * m[1] + n[2] * m[2]) > 1 - 1e-9;
        EXPECT_EQ(u[0].second, coplanar);
        EXPECT_EQ(u[1].second, coplanar);
        hidden += coplanar;
    }
    // Makes sure that the loop really met coplanar pairs, since a drawing with no hidden edge
    // would otherwise only be tested one way.
    EXPECT_GT(hidden, 0);
    for (const auto& f : faces) {
        // In the form P0 P1 P2 P0 the fourth edge has no length and belongs to bit 8; it must be
        // hidden together with the third edge.
        if (f.flags & 4) EXPECT_TRUE(f.flags & 8);
        EXPECT_EQ(key(f.c[3]), key(f.c[0]));
    }
    const Saved again = readBack(dxf + ".again.dxf");
    ASSERT_EQ(again.faces.size(), s.faces.size());
    // Faces are matched by position, so the second run must also keep their order.
    for (size_t i = 0; i < s.faces.size(); ++i) EXPECT_EQ(again.faces[i].flags, s.faces[i].flags);
}

// A drawing from elsewhere whose survey attributes hold no number ("abc", "nan", an overflow)
// or that name another block: those inserts give no point, the others make the terrain.
TEST(TerrainCadhost, SurveyTextsThatAreNoNumbersGiveNoPoint)
{
    const std::string in = scratchDir() + "/terrain_hostile.dxf", out = scratchDir() + "/terrain_hostile_after.dxf";
    // The script builds the drawing with ezdxf; with -c the path in the list arrives as
    // sys.argv[1]. The contour's corners are good survey points, so only the bad texts are put to
    // the test. The ALTRO insert has a valid number and the usual layer, and differs by its block
    // name alone.
    const dxfcheck::Run made = dxfcheck::python({"-c", R"(
import sys, ezdxf
doc = ezdxf.new('R2013')
for name in ('EDFXPDTM', 'ALTRO'):
    b = doc.blocks.new(name)
    b.add_circle((0, 0), 0.5)
    b.add_attdef('EDFXPUNTODTM', (0.8, 0.3), dxfattribs={'height': 0.5})
msp = doc.modelspace()
def point(x, y, text, block='EDFXPDTM'):
    r = msp.add_blockref(block, (x, y), dxfattribs={'layer': 'EDFXPDTM'})
    r.add_attrib('EDFXPUNTODTM', text, (x + 0.8, y + 0.3))
for x, y, z in ((0, 0, 10), (100, 0, 11), (100, 100, 12), (0, 100, 13), (50, 50, 20)):
    point(x, y, '%.2f' % z)
point(30, 60, 'abc')
point(60, 30, 'nan')
point(70, 70, '1e999')
point(20, 20, '5', 'ALTRO')
for a, b in (((0, 0), (100, 0)), ((100, 0), (100, 100)), ((100, 100), (0, 100)), ((0, 100), (0, 0))):
    msp.add_line(a, b, dxfattribs={'layer': 'EDFXCDTM'})
doc.saveas(sys.argv[1])
)", in});
    ASSERT_TRUE(made.ok()) << made.err;
    const auto run = runModuleScript("terrain_hostile", "EDFXTDTM\n0\n" + saveAs(out), {in});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Saved s = readBack(out);
    const auto faces = s.on("3DMODELLODTM");
    // Four corners and the centre leave 2 x 5 - 2 - 4 = 4 triangles; any of the other inserts
    // taken as a point would raise the count.
    EXPECT_EQ(faces.size(), 4u);
    for (const auto& f : faces)
        for (int k = 0; k < 3; ++k) {
            // Exact comparison works here because the coordinates are small whole numbers, which
            // come through the text unchanged.
            const bool corner = (f.c[k][0] == 0 || f.c[k][0] == 100) && (f.c[k][1] == 0 || f.c[k][1] == 100);
            const bool centre = f.c[k][0] == 50 && f.c[k][1] == 50;
            EXPECT_TRUE(corner || centre) << f.c[k][0] << "," << f.c[k][1];
            EXPECT_TRUE(std::isfinite(f.c[k][2]));
        }
}

} // namespace
