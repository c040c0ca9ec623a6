// The oracle of the hip-roof tests and benchmark: CGAL's interior 2-D straight skeleton of an
// outline, which at equal slopes is the plan of the hip roof (node height = slope x offset
// time), and the outlines both are run on.
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <cmath>
#include <random>
#include <vector>

#include "roofs/hip_solver.h"

namespace skeleton_oracle {

using hiproof::Pt;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

struct Edge {
    Pt a, b; // heights at the given slope
};

inline bool collinearEdges(const Pt& a1, const Pt& a2, const Pt& b1, const Pt& b2, double tol)
{
    const double len = std::hypot(a2.x - a1.x, a2.y - a1.y);
    auto off = [&](const Pt& p) { return std::fabs((a2.x - a1.x) * (p.y - a1.y) - (a2.y - a1.y) * (p.x - a1.x)) / len; };
    return len > 0 && off(b1) <= tol && off(b2) <= tol;
}

// The skeleton's inner edges (ridges, hips, valleys) at `slope` percent; an edge between the
// faces of two collinear outline edges (one pitch for the roof) is left out, so is one of no
// length. Empty when CGAL makes no skeleton.
inline std::vector<Edge> skeletonEdges(const std::vector<Pt>& outline, double slope, double tol)
{
    CGAL::Polygon_2<Kernel> poly;
    for (const Pt& p : outline) poly.push_back(Kernel::Point_2(p.x, p.y));
    if (poly.is_clockwise_oriented()) poly.reverse_orientation();
    auto ss = CGAL::create_interior_straight_skeleton_2(poly.vertices_begin(), poly.vertices_end(), Kernel());
    std::vector<Edge> out;
    if (!ss) return out;
    for (auto h = ss->halfedges_begin(); h != ss->halfedges_end(); ++h) {
        if (!h->is_bisector() || &*h < &*h->opposite()) continue;
        const auto ca = h->defining_contour_edge(), cb = h->opposite()->defining_contour_edge();
        const Pt a1{ca->opposite()->vertex()->point().x(), ca->opposite()->vertex()->point().y(), 0};
        const Pt a2{ca->vertex()->point().x(), ca->vertex()->point().y(), 0};
        const Pt b1{cb->opposite()->vertex()->point().x(), cb->opposite()->vertex()->point().y(), 0};
        const Pt b2{cb->vertex()->point().x(), cb->vertex()->point().y(), 0};
        if (collinearEdges(a1, a2, b1, b2, tol)) continue;
        auto at = [&](auto v) { return Pt{v->point().x(), v->point().y(), slope / 100.0 * v->time()}; };
        const Edge e{at(h->vertex()), at(h->opposite()->vertex())};
        if (std::hypot(e.a.x - e.b.x, e.a.y - e.b.y) > tol) out.push_back(e);
    }
    return out;
}

// Distance from p to the segment ab in 3-D.
inline double distanceToSegment(const Pt& p, const Pt& a, const Pt& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double l2 = dx * dx + dy * dy + dz * dz;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::sqrt(std::pow(p.x - a.x - t * dx, 2) + std::pow(p.y - a.y - t * dy, 2) + std::pow(p.z - a.z - t * dz, 2));
}

// Outlines of the benchmark and the tests.
inline std::vector<Pt> rectangle(double w, double h) { return {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}; }

// A star-shaped outline of n corners at random radii and angles: always simple.
inline std::vector<Pt> randomStar(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> radius(4.0, 10.0), jitter(0.15, 0.85);
    std::vector<Pt> out;
    for (int i = 0; i < n; ++i) {
        const double a = (i + jitter(rng)) * 2 * 3.14159265358979323846 / n;
        const double r = radius(rng);
        out.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return out;
}

// A comb of `teeth` teeth (4 + 4 x teeth corners) with every base corner between teeth on one
// line: many collinear edges.
inline std::vector<Pt> comb(int teeth, double toothWidth, double gap, double depth, double base)
{
    std::vector<Pt> out{{0, 0, 0}};
    const double width = teeth * toothWidth + (teeth + 1) * gap;
    out.push_back({width, 0, 0});
    out.push_back({width, base, 0});
    double x = width;
    for (int t = 0; t < teeth; ++t) {
        x -= gap;
        out.push_back({x, base, 0});
        out.push_back({x, base + depth, 0});
        x -= toothWidth;
        out.push_back({x, base + depth, 0});
        out.push_back({x, base, 0});
    }
    out.push_back({0, base, 0});
    return out;
}

} // namespace skeleton_oracle
