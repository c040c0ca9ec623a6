// Hidden lines of the view engine against an independent oracle: generated scenes of 3DFACEs
// (boxes, walls with openings, a pitched roof with a chimney through it, overlapping tilted
// faces) are scanned, split, tested and resolved by the engine's stages, and every drawn edge
// of the scene is sampled against a z-buffer rasterisation of the same faces made here: a
// sample the z-buffer shows must lie on a visible segment, a sample it hides on none. Samples
// within two pixels of another face's outline, of a visible piece's end, or at a depth where
// the buffer cannot tell, are passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/hostinput.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "tests/views3d/face_scenes.h"
#include "views3d/sections/section_input.h"
#include "views3d/sections/section_view.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_creation.h"

using namespace sections;
using namespace face_scenes;

namespace {

void addLine(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, "3DPROVA", 10, &a.x, 11, &b.x, RTNONE));
    ASSERT_EQ(gcdbEntMake(l.get()), RTNORM);
}

// A vertical wall face in the plane y with a rectangular opening, as four faces whose seams
// are not drawn.
std::vector<Quad> wallWithOpening(double y, double x0, double x1, double z0, double z1, double ox0, double ox1,
                                  double oz0, double oz1)
{
    auto q = [&](double a0, double a1, double b0, double b1, int invisible) {
        return Quad{{OdGePoint3d(a0, y, b0), OdGePoint3d(a1, y, b0), OdGePoint3d(a1, y, b1), OdGePoint3d(a0, y, b1)},
                    invisible};
    };
    // Edge k runs from corner k: 0 bottom, 1 right, 2 top, 3 left.
    return {q(x0, ox0, z0, z1, 2), q(ox1, x1, z0, z1, 8), q(ox0, ox1, z0, oz0, 1 | 2 | 8),
            q(ox0, ox1, oz1, z1, 2 | 4 | 8)};
}

// A z-buffer of faces in view coordinates.
class ZBuffer {
public:
    ZBuffer(const std::vector<std::array<OdGePoint3d, 4>>& faces, double pixel) : faces_(faces), px_(pixel)
    {
        lo_ = OdGePoint3d(1e300, 1e300, 0);
        hi_ = OdGePoint3d(-1e300, -1e300, 0);
        for (const auto& f : faces)
            for (const OdGePoint3d& p : f) {
                lo_.x = std::min(lo_.x, p.x - 10);
                lo_.y = std::min(lo_.y, p.y - 10);
                hi_.x = std::max(hi_.x, p.x + 10);
                hi_.y = std::max(hi_.y, p.y + 10);
            }
        nx_ = static_cast<int>((hi_.x - lo_.x) / px_) + 1;
        ny_ = static_cast<int>((hi_.y - lo_.y) / px_) + 1;
        depth_.assign(static_cast<size_t>(nx_) * ny_, std::numeric_limits<double>::infinity());
        for (const auto& f : faces) {
            raster(f[0], f[1], f[2]);
            raster(f[0], f[2], f[3]);
            const OdGeVector3d n = (f[1] - f[0]).crossProduct(f[2] - f[0]);
            slope_ = std::max(slope_, std::hypot(n.x, n.y) / std::fabs(n.z));
        }
    }
    // Depth at the pixel of the plan point; infinity over nothing.
    double at(const OdGePoint3d& p) const
    {
        const int i = static_cast<int>((p.x - lo_.x) / px_), j = static_cast<int>((p.y - lo_.y) / px_);
        if (i < 0 || j < 0 || i >= nx_ || j >= ny_) return std::numeric_limits<double>::infinity();
        return depth_[static_cast<size_t>(j) * nx_ + i];
    }
    // How far the depth of a face may move across two pixels.
    double tolerance() const { return 2.0 * px_ * slope_ + 1e-3; }
    double pixel() const { return px_; }

private:
    void raster(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
    {
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-9) return;
        const int i0 = std::max(0, static_cast<int>((std::min({a.x, b.x, c.x}) - lo_.x) / px_));
        const int i1 = std::min(nx_ - 1, static_cast<int>((std::max({a.x, b.x, c.x}) - lo_.x) / px_));
        const int j0 = std::max(0, static_cast<int>((std::min({a.y, b.y, c.y}) - lo_.y) / px_));
        const int j1 = std::min(ny_ - 1, static_cast<int>((std::max({a.y, b.y, c.y}) - lo_.y) / px_));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double x = lo_.x + (i + 0.5) * px_, y = lo_.y + (j + 0.5) * px_;
                const double u = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
                const double v = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
                const double w = 1.0 - u - v;
                if (u < 0 || v < 0 || w < 0) continue;
                double& d = depth_[static_cast<size_t>(j) * nx_ + i];
                d = std::min(d, u * a.z + v * b.z + w * c.z);
            }
    }
    std::vector<std::array<OdGePoint3d, 4>> faces_;
    double px_;
    OdGePoint3d lo_, hi_;
    int nx_ = 0, ny_ = 0;
    double slope_ = 0;
    std::vector<double> depth_;
};

double distanceToSegment2d(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double u = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

struct Edge {
    OdGePoint3d a, b;
};

struct Outcome {
    std::vector<ViewSegment> visible;
    std::vector<Edge> drawn; // the scene's drawn edges, in view coordinates
    std::vector<std::array<OdGePoint3d, 4>> faces;
};

class HiddenLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        setGeometricTolerance(1.0);
    }
    void TearDown() override { session.reset(); }

    // The scene seen from the south: view x = world x, y = world z, depth = world y + 1000.
    Outcome run(const std::vector<Quad>& scene, const std::vector<Edge>& lines = {}, int intersections = 0)
    {
        for (const Quad& q : scene) addFace(q);
        for (const Edge& l : lines) addLine(l.a, l.b);
        CSezione e(makeViewStages());
        e.settings.intersectionLines = intersections;
        OdGePoint3d o(0, -1000, 0), x(1, -1000, 0), obs(0, -2000, 0);
        EXPECT_TRUE(buildViewMatrixFromPoints(o, x, {0, -1000, 1}, obs, ViewMatrixMode::Points, e.V));
        ViewStages& st = *e.stages();
        st.scanDrawing(e, SelectionMode::WholeDrawing);
        st.splitSegmentsAtFaces(e);
        st.distributeExtraSegments(e);
        st.computeSegmentVisibility(e);
        createViewEntities(e, false);
        EXPECT_FALSE(e.cancelled);
        Outcome out;
        for (int id : e.lists.visible)
            if (e.lists.segments[id].alive) out.visible.push_back(e.lists.segments[id]);
        auto view = [&](const OdGePoint3d& p) {
            OdGePoint3d q;
            transformPoint(&e.V, &p.x, &q.x);
            return q;
        };
        for (const Quad& q : scene) {
            std::array<OdGePoint3d, 4> f;
            for (int k = 0; k < 4; ++k) f[k] = view(q.c[k]);
            const OdGeVector3d n = (f[1] - f[0]).crossProduct(f[2] - f[0]);
            if (std::fabs(n.z) > 1e-6 * n.length()) out.faces.push_back(f); // edge-on faces hide nothing
            for (int k = 0; k < 4; ++k)
                if (!(q.invisible & (1 << k)) && f[k].distanceTo(f[(k + 1) % 4]) > 1e-9)
                    out.drawn.push_back({f[k], f[(k + 1) % 4]});
        }
        for (const Edge& l : lines) out.drawn.push_back({view(l.a), view(l.b)});
        return out;
    }

    // Every drawn edge sampled: visible where the z-buffer shows it, hidden where it does not.
    void checkAgainstZBuffer(const Outcome& o, int minimumChecked)
    {
        const ZBuffer z(o.faces, 0.5);
        const double px = z.pixel(), tol = z.tolerance();
        std::vector<Edge> outlines;
        for (const auto& f : o.faces)
            for (int k = 0; k < 4; ++k) outlines.push_back({f[k], f[(k + 1) % 4]});
        // Near the outline of a face in front of the sample the buffer cannot tell whether the
        // face covers it; outlines behind it do not matter.
        auto ambiguous = [&](const OdGePoint3d& p) {
            for (const Edge& e : outlines) {
                if (distanceToSegment2d(p, e.a, e.b) >= 2 * px) continue;
                const double l = planDistance(e.a, e.b);
                const double along =
                    l > 0 ? std::clamp(((p.x - e.a.x) * (e.b.x - e.a.x) + (p.y - e.a.y) * (e.b.y - e.a.y)) / (l * l), 0.0, 1.0)
                          : 0.0;
                if (e.a.z + (e.b.z - e.a.z) * along < p.z - tol) return true;
            }
            for (const ViewSegment& s : o.visible)
                if (planDistance(p, s.start) < 2 * px || planDistance(p, s.end) < 2 * px) return true;
            const double depth = z.at(p);
            return std::isfinite(depth) && std::fabs(depth - p.z) < 2 * tol;
        };
        auto covered = [&](const OdGePoint3d& p) {
            for (const ViewSegment& s : o.visible)
                if (distanceToSegment2d(p, s.start, s.end) < 1e-3) return true;
            return false;
        };
        int checked = 0;
        for (const Edge& e : o.drawn)
            for (int k = 1; k < 40; ++k) {
                const OdGePoint3d p = e.a + (e.b - e.a) * (k / 40.0);
                if (ambiguous(p)) continue;
                ++checked;
                const bool shown = !(z.at(p) < p.z - tol);
                EXPECT_EQ(covered(p), shown) << "sample " << p.x << "," << p.y << " depth " << p.z << " buffer "
                                             << z.at(p);
            }
        for (const ViewSegment& s : o.visible)
            for (int k = 1; k < 10; ++k) {
                const OdGePoint3d p = s.start + (s.end - s.start) * (k / 10.0);
                bool onEdge = false;
                for (const Edge& e : o.drawn) onEdge = onEdge || distanceToSegment2d(p, e.a, e.b) < 1e-3;
                EXPECT_TRUE(onEdge) << "a visible piece off every edge at " << p.x << "," << p.y;
                if (ambiguous(p)) continue;
                ++checked;
                EXPECT_FALSE(z.at(p) < p.z - tol) << "a visible piece behind a face at " << p.x << "," << p.y;
            }
        EXPECT_GE(checked, minimumChecked);
    }

    std::unique_ptr<gch::ScriptedSession> session;
};

} // namespace

TEST_F(HiddenLines, GeneratedScenesAgreeWithAZBufferOfTheirFaces)
{
    struct Scene {
        const char* name;
        std::vector<Quad> faces;
    };
    std::vector<Scene> scenes;
    {
        Scene s{"boxes", {}};
        for (const auto& b : {box(0, 0, 0, 120, 60, 100), box(60, 100, 30, 150, 80, 120), box(-40, 260, -20, 300, 40, 200)})
            s.faces.insert(s.faces.end(), b.begin(), b.end());
        scenes.push_back(s);
    }
    {
        Scene s{"walls with openings", wallWithOpening(0, 0, 400, 0, 300, 150, 250, 100, 200)};
        const auto behind = wallWithOpening(150, -50, 450, 0, 350, 20, 120, 40, 260);
        s.faces.insert(s.faces.end(), behind.begin(), behind.end());
        const auto b = box(170, 60, 120, 60, 40, 60);
        s.faces.insert(s.faces.end(), b.begin(), b.end());
        s.faces.push_back({{OdGePoint3d(-100, 400, -50), OdGePoint3d(500, 400, -50), OdGePoint3d(500, 400, 400),
                            OdGePoint3d(-100, 400, 400)}});
        scenes.push_back(s);
    }
    {
        Scene s{"pitched roof and chimney", box(0, 0, 0, 400, 300, 250)};
        const OdGePoint3d e1(-20, -20, 250), e2(420, -20, 250), r1(-20, 150, 400), r2(420, 150, 400),
            e3(-20, 320, 250), e4(420, 320, 250);
        s.faces.push_back({{e1, e2, r2, r1}});
        s.faces.push_back({{r1, r2, e4, e3}});
        s.faces.push_back({{OdGePoint3d(0, 0, 250), OdGePoint3d(0, 300, 250), OdGePoint3d(0, 150, 382),
                            OdGePoint3d(0, 150, 382)}});
        s.faces.push_back({{OdGePoint3d(400, 0, 250), OdGePoint3d(400, 300, 250), OdGePoint3d(400, 150, 382),
                            OdGePoint3d(400, 150, 382)}});
        const auto chimney = box(300, 200, 300, 40, 40, 160);
        s.faces.insert(s.faces.end(), chimney.begin(), chimney.end());
        scenes.push_back(s);
    }
    {
        Scene s{"overlapping tilted faces", {}};
        std::mt19937 rng(20260101);
        std::uniform_real_distribution<double> pos(0, 300), size(50, 150), depth(50, 400), tilt(-0.6, 0.6);
        for (int i = 0; i < 14; ++i) {
            const double x = pos(rng), z = pos(rng), w = size(rng), h = size(rng), y = depth(rng);
            const double tx = tilt(rng), tz = tilt(rng);
            auto at = [&](double u, double v) { return OdGePoint3d(x + u, y + tx * u + tz * v, z + v); };
            s.faces.push_back({{at(0, 0), at(w, 0), at(w, h), at(0, h)}});
        }
        scenes.push_back(s);
    }
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        const Outcome o = run(s.faces);
        ASSERT_FALSE(o.visible.empty());
        checkAgainstZBuffer(o, 300);
    }
}

TEST_F(HiddenLines, ALineCrossingAFaceTwiceBehindItComesOutInTwoPieces)
{
    // A square in front, a line behind it across its whole width.
    const Outcome o = run({{{OdGePoint3d(100, 0, 0), OdGePoint3d(200, 0, 0), OdGePoint3d(200, 0, 100),
                             OdGePoint3d(100, 0, 100)}}},
                          {{OdGePoint3d(0, 50, 50), OdGePoint3d(300, 50, 50)}});
    std::vector<std::pair<double, double>> pieces;
    for (const ViewSegment& s : o.visible)
        if (std::fabs(s.start.y - 50) < 1e-9 && std::fabs(s.end.y - 50) < 1e-9)
            pieces.emplace_back(std::min(s.start.x, s.end.x), std::max(s.start.x, s.end.x));
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].first, 0, 1e-9);
    EXPECT_NEAR(pieces[0].second, 100, 1e-6);
    EXPECT_NEAR(pieces[1].first, 200, 1e-6);
    EXPECT_NEAR(pieces[1].second, 300, 1e-9);
    checkAgainstZBuffer(o, 20);
}

TEST_F(HiddenLines, CrossingFacesGiveTheirCommonLineOnlyWithIntersectionsOn)
{
    // Two faces through each other: a vertical one and one leaning back through it.
    const std::vector<Quad> scene = {
        {{OdGePoint3d(0, 100, 0), OdGePoint3d(200, 100, 0), OdGePoint3d(200, 100, 200), OdGePoint3d(0, 100, 200)}},
        {{OdGePoint3d(50, 0, 50), OdGePoint3d(150, 0, 50), OdGePoint3d(150, 200, 150), OdGePoint3d(50, 200, 150)}},
    };
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        gch::resetHost();
        session = std::make_unique<gch::ScriptedSession>();
        const Outcome o = run(scene, {}, on);
        // The common line: y = 100 meets the leaning face at z = 100, from x 50 to 150.
        int common = 0;
        for (const ViewSegment& s : o.visible)
            common += std::fabs(s.start.y - 100) < 1e-6 && std::fabs(s.end.y - 100) < 1e-6 &&
                      std::fabs(std::fabs(s.end.x - s.start.x) - 100) < 1e-6;
        EXPECT_EQ(common, on);
    }
}

TEST_F(HiddenLines, WhatLiesInsideACutBodyIsNotDrawn)
{
    // A box across the section plane (world y = -1000) with a smaller one inside it beyond the
    // plane: the cut outline of the large box closes, and the small box, inside the cut part,
    // is not drawn.
    std::vector<Quad> scene = box(0, -50, 0, 100, 100, 100);
    const auto inner = box(30, 20, 30, 40, 20, 40);
    scene.insert(scene.end(), inner.begin(), inner.end());
    for (Quad& q : scene)
        for (OdGePoint3d& c : q.c) c.y -= 1000; // the plane of the view at world y = -1000
    const Outcome o = run(scene);
    int cut = 0, insideInner = 0;
    for (const ViewSegment& s : o.visible) {
        cut += s.kind < 0;
        const bool in = std::min(s.start.x, s.end.x) > 25 && std::max(s.start.x, s.end.x) < 75 &&
                        std::min(s.start.y, s.end.y) > 25 && std::max(s.start.y, s.end.y) < 75;
        insideInner += in;
    }
    EXPECT_EQ(cut, 4);
    EXPECT_EQ(insideInner, 0);
}

TEST(CutContours, ClosedChainsDepthFirstWithinTheirBudget)
{
    setGeometricTolerance(1.0);
    auto seg = [](double x0, double y0, double x1, double y1) {
        ViewSegment s;
        s.kind = kCutKind;
        s.start = OdGePoint3d(x0, y0, 0);
        s.end = OdGePoint3d(x1, y1, 0);
        return s;
    };
    CutLineGroup square;
    square.lines = {seg(0, 0, 10, 0), seg(10, 10, 10, 0), seg(0, 10, 10, 10), seg(0, 0, 0, 10), seg(0, 0, 10, 10)};
    square.used.assign(square.lines.size(), 0);
    const CutContourTest any = [](const std::vector<CutVertex>&, const std::vector<int>&) { return true; };
    std::vector<CutVertex> c;
    ASSERT_TRUE(chainCutContour(square, 0, 1e-4, 150, any, c));
    // From the first line on, the first line that goes on each time: 0, 1 (reversed), 2, 3.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1].point, OdGePoint3d(10, 0, 0));
    EXPECT_EQ(c[2].point, OdGePoint3d(10, 10, 0));
    // A limit of three lines finds the triangle through the diagonal instead.
    ASSERT_TRUE(chainCutContour(square, 0, 1e-4, 3, any, c));
    EXPECT_EQ(c.size(), 3u);
    // The outline with a line inside it is refused; without, accepted.
    std::vector<CutVertex> outline = {{{0, 0, 0}, 0}, {{10, 0, 0}, 0}, {{10, 10, 0}, 0}, {{0, 10, 0}, 0}};
    const ViewSegment inside = seg(2, 2, 5, 5), across = seg(5, 5, 20, 5);
    EXPECT_FALSE(isCutContourAcceptable(outline, {&inside}, 1e-4));
    EXPECT_TRUE(isCutContourAcceptable(outline, {&across}, 1e-4));
    outline[0].used = outline[1].used = outline[2].used = 1;
    EXPECT_FALSE(isCutContourAcceptable(outline, {}, 1e-4)) << "an outline of lines used before";

    // A grid of lines branching at every junction, and no chain acceptable: the search gives
    // up at its budget instead of trying every path.
    CutLineGroup grid;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j < 12; ++j) {
            grid.lines.push_back(seg(i, j, i, j + 1));
            grid.lines.push_back(seg(j, i, j + 1, i));
        }
    grid.used.assign(grid.lines.size(), 0);
    long tried = 0;
    const CutContourTest none = [&](const std::vector<CutVertex>&, const std::vector<int>&) {
        ++tried;
        return false;
    };
    EXPECT_FALSE(chainCutContour(grid, 0, 1e-4, 150, none, c, 20000));
    EXPECT_LE(tried, 20000);
    EXPECT_GT(tried, 0);
}
