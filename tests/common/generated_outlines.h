// Generated outlines with holes of every size, for the triangulation's property tests: a
// star-shaped outline (spikes shallow to deep, so that some run back nearly along themselves),
// holes on a grid inside it, a few to many vertices each, either sense.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom_test_util.h"

namespace generated {

// Vertices in runs of `run` at angles a hair apart (`hair` radians) and radii apart: each run goes
// out and back nearly along one line through the centre, past the holes there.
inline std::vector<P3> star(std::mt19937& rng, int n, double cx, double cy, double r, double depth, int run = 1,
                            double hair = 0)
{
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<P3> out;
    const int runs = (n + run - 1) / run;
    double base = 0;
    for (int i = 0; i < n; ++i) {
        if (i % run == 0) base = 2 * gPi * (i / run + 0.8 * u(rng)) / runs;
        double a = base + hair * (i % run);
        double rr = r * (1.0 - depth + depth * u(rng));
        out.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), 0});
    }
    return out;
}

// The rings of the outline of one seed (outline first), empty where the seed gives no simple
// outline or a side shorter than the tolerance (dropped before the cut, changing the area).
inline std::vector<std::vector<P3>> outlineWithHoles(unsigned seed)
{
    std::mt19937 rng(seed);
    const int sizes[] = {3, 9, 40, 300};
    const double depths[] = {0.05, 0.3, 0.6, 0.9};
    int n = std::uniform_int_distribution<int>(3, sizes[seed % 4])(rng);
    int holes = std::uniform_int_distribution<int>(0, seed % 7 == 0 ? 40 : 6)(rng);
    // Sizes from a few tolerances up: where the tolerance is a larger part of the spacing, more
    // vertices lie within it of a diagonal.
    const double radii[] = {10, 100, 1000, 10000};
    const double R = radii[seed / 16 % 4], depth = depths[seed / 4 % 4];
    const int run = 1 + static_cast<int>(seed / 64 % 4);
    const double hairs[] = {1e-7, 1e-6, 1e-5, 1e-4};
    std::vector<std::vector<P3>> rings = {star(rng, n, 0, 0, R, depth, run, hairs[seed / 256 % 4])};
    // The holes keep within the outline's nearest approach to its centre.
    double inner = R;
    for (int i = 0; i < n; ++i) {
        const P3 &a = rings[0][i], &b = rings[0][(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y, t = std::clamp(-(a.x * dx + a.y * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        inner = std::min(inner, std::hypot(a.x + t * dx, a.y + t * dy));
        if (a.x * b.y - a.y * b.x <= 0) inner = -1;
    }
    // A side that does not turn about the centre could cross another: not a simple outline.
    if (inner < 0) return {};
    if (inner < 0.2 * R) holes = 0; // no room for holes of a useful size
    int side = static_cast<int>(std::ceil(std::sqrt(holes)));
    double box = 1.2 * inner / std::sqrt(2.0), cell = side ? box / side : 0;
    for (int k = 0; k < holes; ++k) {
        double cx = -box / 2 + cell * (k % side + 0.5), cy = -box / 2 + cell * (k / side + 0.5);
        int m = std::uniform_int_distribution<int>(3, seed % 3 == 0 ? 60 : 12)(rng);
        rings.push_back(star(rng, m, cx, cy, cell / 3, 0.3));
        if (seed % 2) std::reverse(rings.back().begin(), rings.back().end());
    }
    if (seed % 5 == 0) std::reverse(rings[0].begin(), rings[0].end());
    for (const auto& r : rings)
        for (size_t i = 0; i < r.size(); ++i)
            if (std::hypot(r[i].x - r[(i + 1) % r.size()].x, r[i].y - r[(i + 1) % r.size()].y) < 10 * gTolerance)
                return {};
    return rings;
}

} // namespace generated
