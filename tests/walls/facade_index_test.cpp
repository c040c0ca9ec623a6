// The ends index answers, after any mix of insertions and erasures, exactly the live ids of
// the cells searched, whether the search walks cells or takes every id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "walls/facade/facade_index.h"

namespace {

struct Placed {
    int id;
    GeomPoint p;
};

// Every id whose point lies in a cell within r of p: what near() promises, from a plain list.
std::vector<int> expectedNear(const std::vector<Placed>& live, const GeomPoint& p, double r, double cell)
{
    auto c = [&](double v) { return static_cast<long long>(std::floor(v / cell)); };
    std::vector<int> out;
    for (const Placed& x : live)
        if (c(x.p[0]) >= c(p[0] - r) && c(x.p[0]) <= c(p[0] + r) && c(x.p[1]) >= c(p[1] - r) &&
            c(x.p[1]) <= c(p[1] + r))
            out.push_back(x.id);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

TEST(PointHash, AnswersTheLiveIdsWhileEndsMoveAndAreErased)
{
    const double cell = 2.0;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-20, 20);
    walls_index::PointHash hash(cell);
    std::vector<Placed> live;
    int nextId = 0;
    for (int step = 0; step < 4000; ++step) {
        if (live.size() < 30 || rng() % 2) {
            // New ids, and some ends placed twice in the same cell (both ends of a short face).
            Placed x{nextId++, {coord(rng), coord(rng), 0.0}};
            hash.insert(x.id, x.p);
            live.push_back(x);
            if (rng() % 4 == 0) {
                hash.insert(x.id, x.p);
                live.push_back(x);
            }
        } else {
            size_t k = rng() % live.size();
            hash.erase(live[k].id, live[k].p);
            live.erase(live.begin() + static_cast<long>(k));
        }
        if (step % 50 != 0) continue;
        // Searches of one cell, of a few, and one wider than the cells (every live id).
        struct Search {
            double r;
        };
        for (const Search& s : {Search{0.1}, Search{5.0}, Search{1e6}}) {
            SCOPED_TRACE(step);
            SCOPED_TRACE(s.r);
            const GeomPoint p{coord(rng), coord(rng), 0.0};
            std::vector<int> got;
            hash.near(p, s.r, got);
            EXPECT_EQ(got, expectedNear(live, p, s.r, cell));
        }
    }
    // Erasing an id never placed at that point leaves the others.
    const GeomPoint far{1000, 1000, 0};
    hash.erase(live.front().id, far);
    std::vector<int> all;
    hash.near(far, 1e6, all);
    EXPECT_EQ(all, expectedNear(live, far, 1e6, cell));
}

} // namespace
