// The cells a triangle or a segment is walked over: every cell that holds a point within the
// margin of it, each once, for triangles fat and thin, at every angle, with sides across no
// height, for segments level, upright and steep, in cells of both shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "common/geomindex.h"

namespace {

// Distance from q to the segment p r.
double distanceToSegment(const GeomPoint& p, const GeomPoint& r, const GeomPoint& q)
{
    double dx = r[0] - p[0], dy = r[1] - p[1], len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((q[0] - p[0]) * dx + (q[1] - p[1]) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p[0] + t * dx - q[0], p[1] + t * dy - q[1]);
}

// Distance from q to the triangle a b c (0 inside).
double distanceToTriangle(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& q)
{
    auto turn = [](const GeomPoint& p, const GeomPoint& r, const GeomPoint& s) {
        return (r[0] - p[0]) * (s[1] - p[1]) - (r[1] - p[1]) * (s[0] - p[0]);
    };
    double t1 = turn(a, b, q), t2 = turn(b, c, q), t3 = turn(c, a, q);
    if ((t1 >= 0 && t2 >= 0 && t3 >= 0) || (t1 <= 0 && t2 <= 0 && t3 <= 0)) return 0;
    return std::min({distanceToSegment(a, b, q), distanceToSegment(b, c, q), distanceToSegment(c, a, q)});
}

// Cells square and long, fine and coarse beside the margin.
struct Case {
    double width, height; // of the box the cells divide
    int cells;
    double margin;
};
const Case kCases[] = {{100, 100, 400, 0.5}, {300, 40, 250, 0.01}, {10, 200, 90, 2.0}};

geomindex::CellLayout layoutOf(const Case& k)
{
    geomindex::CellLayout layout;
    layout.init(geomindex::Box{0, 0, k.width, k.height}, k.cells, k.margin, true);
    return layout;
}

TEST(CellLayout, TriangleWalkMeetsEveryCellNearTheTriangleOnce)
{
    std::mt19937 rng(5);
    for (const Case& k : kCases) {
        const geomindex::CellLayout layout = layoutOf(k);
        std::uniform_real_distribution<double> x(0, k.width), y(0, k.height), unit(-1, 1);
        for (int shape = 0; shape < 340; ++shape) {
            SCOPED_TRACE(shape);
            GeomPoint a{x(rng), y(rng), 0}, b{x(rng), y(rng), 0}, c;
            if (shape >= 320) // a side across no height, lowest, highest or in the middle
                c = {x(rng), shape % 2 ? a[1] : b[1], 0};
            else if (shape >= 300 && shape % 2) { // all three on one level
                b[1] = a[1];
                c = {x(rng), a[1], 0};
            } else if (shape >= 300) { // all three on one upright line
                b[0] = a[0];
                c = {a[0], y(rng), 0};
            }
            else if (shape % 2) // a sliver: the third corner a hair off the side a-b
                c = {(a[0] + b[0]) / 2 + 0.01 * unit(rng), (a[1] + b[1]) / 2 + 0.01 * unit(rng), 0};
            else
                c = {x(rng), y(rng), 0};
            std::multiset<size_t> walked;
            layout.forTriangleCells(a, b, c, [&](size_t cell) {
                walked.insert(cell);
                return false;
            });
            for (size_t cell : walked) ASSERT_EQ(walked.count(cell), 1u);
            // Points of the triangle and its sides moved by up to the margin, and points anywhere.
            std::uniform_real_distribution<double> share(0, 1);
            for (int i = 0; i < 2000; ++i) {
                double u = share(rng), v = share(rng);
                if (u + v > 1) u = 1 - u, v = 1 - v;
                if (i % 2) v = 0; // on a side
                const GeomPoint& o = i % 3 == 0 ? a : i % 3 == 1 ? b : c;
                const GeomPoint& p1 = i % 3 == 0 ? b : i % 3 == 1 ? c : a;
                const GeomPoint& p2 = i % 3 == 0 ? c : i % 3 == 1 ? a : b;
                double angle = 2 * gPi * share(rng), r = k.margin * share(rng);
                GeomPoint q{o[0] + u * (p1[0] - o[0]) + v * (p2[0] - o[0]) + r * std::cos(angle),
                            o[1] + u * (p1[1] - o[1]) + v * (p2[1] - o[1]) + r * std::sin(angle), 0};
                if (distanceToTriangle(a, b, c, q) <= k.margin) ASSERT_EQ(walked.count(layout.cellOf(q)), 1u);
                GeomPoint any{x(rng), y(rng), 0};
                if (distanceToTriangle(a, b, c, any) <= k.margin) ASSERT_EQ(walked.count(layout.cellOf(any)), 1u);
            }
        }
    }
}

TEST(CellLayout, SegmentRowsMeetEveryCellNearTheSegmentOnce)
{
    std::mt19937 rng(11);
    for (const Case& k : kCases) {
        const geomindex::CellLayout layout = layoutOf(k);
        std::uniform_real_distribution<double> x(0, k.width), y(0, k.height), share(0, 1);
        for (int shape = 0; shape < 300; ++shape) {
            SCOPED_TRACE(shape);
            GeomPoint a{x(rng), y(rng), 0}, b{x(rng), y(rng), 0};
            if (shape % 5 == 1) b[1] = a[1];                   // level
            if (shape % 5 == 2) b[0] = a[0];                   // upright
            if (shape % 5 == 3) b[1] = a[1] + 1e-9 * k.height; // a hair off level
            if (shape == 299) b = a;                           // a point
            std::multiset<size_t> walked;
            layout.forSegmentRows(a, b, [&](size_t first, size_t last) {
                EXPECT_LE(first, last);
                for (size_t c = first; c <= last; ++c) walked.insert(c);
                return false;
            });
            for (size_t cell : walked) ASSERT_EQ(walked.count(cell), 1u);
            // Points of the segment moved by up to the margin, and points anywhere.
            for (int i = 0; i < 1000; ++i) {
                double t = share(rng), angle = 2 * gPi * share(rng), r = k.margin * share(rng);
                GeomPoint q{a[0] + t * (b[0] - a[0]) + r * std::cos(angle), a[1] + t * (b[1] - a[1]) + r * std::sin(angle),
                            0};
                if (distanceToSegment(a, b, q) <= k.margin) {
                    ASSERT_EQ(walked.count(layout.cellOf(q)), 1u);
                }
                GeomPoint any{x(rng), y(rng), 0};
                if (distanceToSegment(a, b, any) <= k.margin) {
                    ASSERT_EQ(walked.count(layout.cellOf(any)), 1u);
                }
            }
        }
    }
}

} // namespace
