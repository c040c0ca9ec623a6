/*
 * Matches parallel faces greedily: once two faces are paired neither is considered again, so the
 * visiting order decides the result. pairFaces ranks the faces by length, files their boxes in a
 * FaceGrid, then for each free face collects nearby candidates, filters them with mayPairFaces and
 * scores them with faceOverlap. The grid only shortens the search; when it yields no positive
 * overlap, the whole remainder of the ranking is tried. Results refer to the input vector by
 * index.
 */
#include "walls/model/wall_pairing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/textline.h"
#include "walls/faces/wall_thresholds.h"

namespace {

double planLength(const PairingFace& f)
{
    return std::hypot(f.end[0] - f.start[0], f.end[1] - f.start[1]);
}

// Measures to the infinite line through a and b, not to the segment: cross product over length.
// When a and b coincide there is no direction, so the distance to a is returned.
double distanceToLine(const double* a, const double* b, const double* x)
{
    double dx = b[0] - a[0], dy = b[1] - a[1];
    double len = std::hypot(dx, dy);
    if (len <= 0.0) return std::hypot(x[0] - a[0], x[1] - a[1]);
    return std::fabs(dx * (x[1] - a[1]) - dy * (x[0] - a[0])) / len;
}

struct Box {
    double lo[2], hi[2];
};

Box boxOf(const PairingFace& f, double grow)
{
    Box b;
    for (int k = 0; k < 2; ++k) {
        b.lo[k] = std::min(f.start[k], f.end[k]) - grow;
        b.hi[k] = std::max(f.start[k], f.end[k]) + grow;
    }
    return b;
}

// Uniform grid of face boxes; a face sits in every cell its box covers.
class FaceGrid {
public:
    // A cell size of zero would break the division in cellOf, hence the fallback to 1.
    FaceGrid(const std::vector<PairingFace>& faces, double cell) : cell_(cell > 0.0 ? cell : 1.0)
    {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            Box b = boxOf(faces[i], 0.0);
            forCells(b, [&](std::int64_t key) { cells_[key].push_back(i); });
        }
    }
    template <class F> void query(const Box& b, F&& visit) const
    {
        forCells(b, [&](std::int64_t key) {
            auto it = cells_.find(key);
            if (it != cells_.end())
                for (std::size_t i : it->second) visit(i);
        });
    }

private:
    template <class F> void forCells(const Box& b, F&& f) const
    {
        std::int64_t x0 = cellOf(b.lo[0]), x1 = cellOf(b.hi[0]);
        std::int64_t y0 = cellOf(b.lo[1]), y1 = cellOf(b.hi[1]);
        // The key holds x in its upper half and the low 32 bits of y in its lower half, so a
        // negative y leaves x untouched.
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y) f((x << 32) ^ (y & 0xffffffff));
    }
    std::int64_t cellOf(double v) const { return static_cast<std::int64_t>(std::floor(v / cell_)); }

    double cell_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
};

} // namespace

std::vector<std::size_t> facesByPlanLength(const std::vector<PairingFace>& faces)
{
    std::vector<std::size_t> order(faces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Neighbour swaps only on a strictly shorter face: equal lengths stay in list order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return planLength(faces[a]) > planLength(faces[b]);
    });
    return order;
}

double faceOverlap(const PairingFace& p, const PairingFace& q)
{
    double lp = planLength(p);
    double proj = 0.0;
    if (lp > 0.0) {
        double ux = (p.end[0] - p.start[0]) / lp, uy = (p.end[1] - p.start[1]) / lp;
        proj = std::fabs((q.end[0] - q.start[0]) * ux + (q.end[1] - q.start[1]) * uy);
    }
    const double* pts[4] = {p.start, p.end, q.start, q.end};
    double span = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            span = std::max(span, std::hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]));
    // The span is usually a diagonal, so distance between the faces lowers the score: p from (0,0)
    // to (10,0) and q from (4,5) to (12,5) give 10 + 8 - 13 = 5, though they share 6 along p.
    return lp + proj - span;
}

bool mayPairFaces(const PairingFace& p, const PairingFace& q, const PairingLimits& limits)
{
    if (std::fabs(p.wallId - q.wallId) > kSameWallIdSlack) return false;
    double lp = planLength(p), lq = planLength(q);
    if (lp <= 0.0 || lq <= 0.0) return false;
    double dot = (p.end[0] - p.start[0]) * (q.end[0] - q.start[0]) +
                 (p.end[1] - p.start[1]) * (q.end[1] - q.start[1]);
    // The absolute value accepts faces drawn in opposite directions.
    if (std::fabs(dot / (lp * lq)) < kSameWallCosine) return false;
    // The farther end of q counts, measured from p's line, so swapping p and q can change the
    // answer for faces not quite parallel.
    double d = std::max(distanceToLine(p.start, p.end, q.start), distanceToLine(p.start, p.end, q.end));
    if (d < limits.minDistance || d > limits.maxDistance) return false;
    return foldCaseUtf8(p.typeName) == foldCaseUtf8(q.typeName);
}

std::vector<std::pair<std::size_t, std::size_t>> pairFaces(const std::vector<PairingFace>& faces,
                                                           const PairingLimits& limits)
{
    std::vector<std::pair<std::size_t, std::size_t>> walls;
    std::vector<std::size_t> order = facesByPlanLength(faces);
    std::vector<std::size_t> rank(faces.size());
    for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
    std::vector<char> taken(faces.size(), 0);
    // Holds the last p that listed each face. A face is filed in several cells and would otherwise
    // be listed repeatedly; stamping with p avoids clearing the vector every round.
    std::vector<std::size_t> seen(faces.size(), SIZE_MAX);

    double cell = limits.maxDistance;
    if (!faces.empty()) {
        double total = 0.0;
        for (const PairingFace& f : faces) total += planLength(f);
        // Cells at least as large as the mean face length keep the number of cells a typical face
        // covers small.
        cell = std::max(cell, total / static_cast<double>(faces.size()));
    }
    FaceGrid grid(faces, cell);

    std::vector<std::size_t> near;
    for (std::size_t r = 0; r < order.size(); ++r) {
        std::size_t p = order[r];
        if (taken[p]) continue;
        // A face overlapping p has a point within DISCMURO of p's segment, so a positive best
        // among the nearby faces is the best of all; otherwise every later face is compared.
        near.clear();
        grid.query(boxOf(faces[p], limits.maxDistance), [&](std::size_t i) {
            if (seen[i] != p && !taken[i] && rank[i] > r) {
                seen[i] = p;
                near.push_back(i);
            }
        });
        // The grid returns faces in cell order, but ties below depend on the order of candidates,
        // so ranking order is restored to match a full scan.
        std::sort(near.begin(), near.end(), [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
        auto best = [&](auto&& candidates, std::size_t& found, double& bestOverlap) {
            for (std::size_t q : candidates) {
                if (taken[q] || !mayPairFaces(faces[p], faces[q], limits)) continue;
                double ov = faceOverlap(faces[p], faces[q]);
                // On equal overlap the later candidate wins. The first admissible one is taken
                // even with a negative overlap.
                if (found == SIZE_MAX || ov >= bestOverlap) {
                    found = q;
                    bestOverlap = ov;
                }
            }
        };
        std::size_t found = SIZE_MAX;
        double overlap = 0.0;
        best(near, found, overlap);
        if (found == SIZE_MAX || overlap <= 0.0) {
            found = SIZE_MAX;
            std::vector<std::size_t> later(order.begin() + static_cast<std::ptrdiff_t>(r) + 1, order.end());
            best(later, found, overlap);
        }
        // A face without a partner appears in no pair, and later faces do not try it again because
        // its rank is lower.
        if (found == SIZE_MAX) continue;
        taken[p] = taken[found] = 1;
        walls.emplace_back(p, found);
    }
    return walls;
}
