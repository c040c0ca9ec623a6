// The sweep that lets the ear clipping take the vertex test must never call a ring plain where
// two edges meet anywhere but at a shared end, nor where a sign is too near zero to trust; it
// must call the generated star outlines plain, or the fast way is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/plain_ring_check.h"
#include "common/polygon.h"
#include "common/triangulate.h"
#include "common/vertexlist.h"
#include "generated_outlines.h"

namespace {

using Ring = std::vector<GeomPoint>;

bool plain(const Ring& r)
{
    const int n = static_cast<int>(r.size());
    std::vector<int> next(n);
    for (int i = 0; i < n; ++i) next[i] = (i + 1) % n;
    return plainring::meetsOnlyAtEnds(n, next, [&](int i) { return r[i]; });
}

Ring ringOf(const std::vector<P3>& v)
{
    Ring r;
    for (const P3& p : v) r.push_back({p.x, p.y});
    return r;
}

struct Case {
    const char* what;
    Ring ring;
    bool plain;
};

TEST(PlainRingCheck, HandLaidRings)
{
    const Case cases[] = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
        {"a vertex on another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, false},
        {"a vertex on a vertical edge", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {4, 2}, {0, 2}}, false},
        {"edges lying on each other in part", {{0, 0}, {4, 0}, {4, 2}, {3, 0}, {1, 0}, {0, 2}}, false},
        {"a vertical edge across a level one", {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, -1}, {1, -1}, {1, 3}, {0, 3}},
         false},
        {"vertical edges lying on each other", {{0, 0}, {2, 0}, {2, 3}, {1, 3}, {2, 2}, {2, 1}, {1, 1}, {0, 2}},
         false},
        {"a vertex a hair off another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 1e-13}, {0, 4}}, false},
        // Left of a vertical edge by a hair: the places alone tell, no sign is asked.
        {"a vertex a hair short of a vertical edge", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {4 - 1e-13, 2}, {0, 2}}, true},
        {"a vertex a hair past a vertical edge", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {4 + 1e-13, 2}, {0, 2}}, false},
        {"a corner turning back a hair off its edge", {{0, 0}, {4, 0}, {1, 1e-13}}, false},
        {"a point given twice", {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(plain(c.ring), c.plain) << c.what;
}

// Any contact of two edges other than a shared end, exactly: on integer places every product
// below is exact.
bool touchesItself(const Ring& r)
{
    const size_t n = r.size();
    auto turn = [](const GeomPoint& p, const GeomPoint& q, const GeomPoint& s) {
        double t = (q[0] - p[0]) * (s[1] - p[1]) - (q[1] - p[1]) * (s[0] - p[0]);
        return (t > 0) - (t < 0);
    };
    auto same = [](const GeomPoint& a, const GeomPoint& b) { return a[0] == b[0] && a[1] == b[1]; };
    auto on = [](const GeomPoint& a, const GeomPoint& b, const GeomPoint& q) {
        return std::min(a[0], b[0]) <= q[0] && q[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= q[1] &&
               q[1] <= std::max(a[1], b[1]);
    };
    for (size_t i = 0; i < n; ++i) {
        const GeomPoint &a = r[i], &b = r[(i + 1) % n];
        if (same(a, b)) return true;
        for (size_t j = i + 1; j < n; ++j) {
            const GeomPoint &c = r[j], &d = r[(j + 1) % n];
            if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) continue;
            int o1 = turn(a, b, c), o2 = turn(a, b, d), o3 = turn(c, d, a), o4 = turn(c, d, b);
            if (o1 * o2 < 0 && o3 * o4 < 0) return true;
            if ((o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) || (o3 == 0 && on(c, d, a)) ||
                (o4 == 0 && on(c, d, b)))
                return true;
        }
    }
    return false;
}

// Random rings on a small grid touch and cross themselves in every way: shared places, vertical
// and collinear edges, edges on each other, vertices on edges. Plain only where no pair meets.
TEST(PlainRingCheck, NeverPlainWhereTwoEdgesMeetOnGridRings)
{
    std::mt19937 rng(46);
    int plainSeen = 0, touchingSeen = 0;
    for (int k = 0; k < 20000; ++k) {
        const int n = std::uniform_int_distribution<int>(3, 12)(rng);
        const int side = std::uniform_int_distribution<int>(2, 12)(rng);
        std::uniform_int_distribution<int> at(0, side);
        Ring r;
        for (int i = 0; i < n; ++i) r.push_back({double(at(rng)), double(at(rng))});
        const bool touches = touchesItself(r);
        const bool says = plain(r);
        touchingSeen += touches;
        plainSeen += says;
        if (touches) {
            std::string ring;
            for (const GeomPoint& p : r) ring += " " + std::to_string(int(p[0])) + "," + std::to_string(int(p[1]));
            ASSERT_FALSE(says) << ring;
        }
    }
    // Both kinds are common enough for the check to mean something.
    EXPECT_GT(plainSeen, 500);
    EXPECT_GT(touchingSeen, 5000);
}

// Star outlines as the benchmark draws them, plain, then with one fault planted: a vertex thrown
// across the centre (its edges cross the far side), a vertex on or a hair off another edge's
// middle, an edge laid on another, a point given twice.
TEST(PlainRingCheck, StarOutlinesArePlainUntilAFaultIsPlanted)
{
    std::mt19937 rng(2026);
    for (int k = 0; k < 60; ++k) {
        const int n = std::uniform_int_distribution<int>(8, 3000)(rng);
        Ring r = ringOf(generated::star(rng, n, 5.0, -3.0, 1000.0, k % 2 ? 0.3 : 0.9));
        // Rounded, with vertical and level edges (and runs along one line, which may answer no).
        const bool rounded = k % 3 == 0;
        if (rounded)
            for (GeomPoint& p : r) p = {std::round(p[0]), std::round(p[1])};
        if (touchesItself(r)) continue; // rounding made it touch
        if (!rounded) {
            ASSERT_TRUE(plain(r)) << "star " << k << " of " << n;
        }
        const int i = std::uniform_int_distribution<int>(0, n - 1)(rng);
        const int j = (i + n / 2) % n, j1 = (j + 1) % n; // an edge far from vertex i
        const GeomPoint a = r[j], b = r[j1];
        auto along = [&](double t) { return GeomPoint(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])); };
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        const GeomPoint mid = along(0.5);
        const GeomPoint hair = {mid[0] - 1e-13 * (b[1] - a[1]), mid[1] + 1e-13 * (b[0] - a[0])};
        const char* const planted[] = {"thrown across", "on an edge", "a hair off an edge", "an edge on an edge",
                                       "given twice"};
        for (int f = 0; f < 5; ++f) {
            Ring m = r;
            switch (f) {
            case 0: { // out past the far side, so its edges cross it
                const double dx = r[i][0] - 5.0, dy = r[i][1] + 3.0, d = std::hypot(dx, dy);
                m[i] = {5.0 - 1500.0 * dx / d, -3.0 - 1500.0 * dy / d};
                break;
            }
            case 1: m[i] = mid; break;
            case 2: m[i] = hair; break;
            case 3:
                m[i] = along(0.25);
                m[(i + 1) % n] = along(0.75);
                break;
            case 4: m[i] = m[(i + 1) % n]; break;
            }
            EXPECT_FALSE(plain(m)) << planted[f] << ", star " << k << " of " << n << ", edge length " << len;
        }
    }
}

// A star with holes bridged into it, as the benchmark's outlines are: every bridge and its
// return lie on one line, where the sweep's search for an edge leaving it may land beside it.
// The bridged ring is plain, or the fast way is lost for every outline with holes.
TEST(PlainRingCheck, BridgedStarsWithHolesArePlain)
{
    for (const auto& [n, holes] : {std::pair{500, 4}, std::pair{3000, 100}, std::pair{20000, 400}}) {
        std::mt19937 rng(42);
        std::vector<std::vector<P3>> rings = {generated::star(rng, n, 0, 0, 1000, 0.9)};
        const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
        const double box = 1.2 * 100 / std::sqrt(2.0), cell = box / side;
        for (int k = 0; k < holes; ++k) {
            const double cx = -box / 2 + cell * (k % side + 0.5), cy = -box / 2 + cell * (k / side + 0.5);
            rings.push_back(generated::star(rng, 12, cx, cy, cell / 3, 0.3));
            std::reverse(rings.back().begin(), rings.back().end()); // clockwise
        }
        PolygonNode *list = nullptr, *last = nullptr;
        for (const auto& r : rings) {
            VertexNode *head = nullptr, *tail = nullptr;
            for (const P3& p : r) {
                VertexNode* v = newVertexNode(p.x, p.y, 0, 0, nullptr, 0, 0);
                (tail ? tail->next : head) = v;
                tail = v;
            }
            PolygonNode* poly = newPolygonNode(head);
            (last ? last->next : list) = poly;
            last = poly;
        }
        int unbridged = 0, lastOrder = 0;
        PolygonNode* refs = bridgeHolesIntoContour(list, &unbridged);
        VertexNode* contour = numberBridgedContour(refs, list, &lastOrder);
        ASSERT_EQ(unbridged, 0);
        Ring bridged;
        for (VertexNode* v = contour; v; v = v->next) bridged.push_back({v->x, v->y});
        EXPECT_EQ(bridged.size(), static_cast<size_t>(n + 14 * holes)) << n << "/" << holes;
        EXPECT_TRUE(plain(bridged)) << n << "/" << holes;
        freeVertexList(contour);
        freePolygonNodes(refs);
        while (list) {
            PolygonNode* next = list->next;
            delete list;
            list = next;
        }
    }
}

} // namespace
