// For the import's tests: the merge rule of overlapping plot strokes applied by a plain loop,
// and crowded strokes to merge.
#pragma once

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <utility>
#include <vector>

#include "drafting/hpgl_import.h"

namespace hpglref {

// The merge rule as stated, on a list whose head is the newest stroke, walked from the head
// again after every merge.
inline std::vector<PlotSegment> referenceMerge(const std::vector<PlotSegment>& strokes, double tol)
{
    std::list<PlotSegment> stored;
    for (PlotSegment s : strokes) {
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = stored.begin(); it != stored.end(); ++it) {
                const PlotSegment& t = *it;
                if (t.pen != s.pen) continue;
                const double ax = s.x1, ay = s.y1, bx = s.x2, by = s.y2, sdx = bx - ax, sdy = by - ay;
                if (t.x1 < ax && t.x1 < bx) continue;
                if (t.y1 < ay && t.y1 < by) continue;
                if (t.x1 > ax && t.x1 > bx) continue;
                if (t.y1 > ay && t.y1 > by) continue;
                if (std::fabs(t.dy * sdx - t.dx * sdy) >= tol) continue;
                if (std::fabs((t.y2 - ay) * sdx - (t.x2 - ax) * sdy) >= tol) continue;
                const double L = std::hypot(sdx, sdy);
                double far = 0;
                for (auto [px, py] : {std::pair{t.x1, t.y1}, std::pair{t.x2, t.y2}})
                    for (auto [qx, qy] : {std::pair{ax, ay}, std::pair{bx, by}}) far = std::max(far, std::hypot(px - qx, py - qy));
                if (far - t.length - L > 1.1920928955078125e-7) continue;
                std::pair<double, double> P{ax, ay}, Q{bx, by};
                double span = L;
                if (t.length > L) P = {t.x1, t.y1}, Q = {t.x2, t.y2}, span = t.length;
                for (auto X : {std::pair{t.x1, t.y1}, std::pair{t.x2, t.y2}, std::pair{ax, ay}, std::pair{bx, by}}) {
                    double d = std::hypot(X.first - P.first, X.second - P.second);
                    if (d > span) Q = X, span = d;
                    d = std::hypot(X.first - Q.first, X.second - Q.second);
                    if (d > span) P = X, span = d;
                }
                s = makePlotSegment(s.pen, P.first, P.second, Q.first, Q.second);
                stored.erase(it);
                merged = true;
                break;
            }
        }
        stored.push_front(s);
    }
    return {stored.begin(), stored.end()};
}

// Strokes on a coarse lattice in few directions and along few lines, so that many overlap,
// touch, chain and cross; long ones among short ones.
inline std::vector<PlotSegment> latticeStrokes(unsigned seed, int n, double unit)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> line(0, 12), at(0, 60), len(1, 12), dir(0, 5), pen(1, 3), longOne(0, 30);
    const int dirs[6][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {-1, 3}};
    std::vector<PlotSegment> v;
    for (int i = 0; i < n; ++i) {
        const int d = dir(rng), k = line(rng), t = at(rng), l = longOne(rng) == 0 ? 40 : len(rng);
        // A point of line k across direction d, then t steps along it.
        const double bx = -dirs[d][1] * k + dirs[d][0] * t, by = dirs[d][0] * k + dirs[d][1] * t;
        double x1 = bx, y1 = by, x2 = bx + dirs[d][0] * l, y2 = by + dirs[d][1] * l;
        if (rng() & 1) std::swap(x1, x2), std::swap(y1, y2);
        v.push_back(makePlotSegment(pen(rng), x1 * unit, y1 * unit, x2 * unit, y2 * unit));
    }
    return v;
}

} // namespace hpglref
