// DMURI's search of the facade across each wall, through its indexes, against the plain scan
// of every pair in list order: the same facades in the same order with the same directions, on
// a plan of many walls of assorted thicknesses, broken faces and staggered pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/geom.h"
#include "tests/walls/wall_graph_helpers.h"
#include "tests/walls/walls_fixture.h"
#include "walls/facade/double_lines.h"

using namespace wallgraph_test;

namespace {

// One accepted facade with the angle from its point toward the facade across it. The pointer is a
// node of the graph's own list, so results can be compared by address only while both searches run
// on the same graph.
struct Found {
    const Facciata* facade;
    double direction;
};

// The search as a scan over every facade for every facade.
std::vector<Found> plainSearch(CFACCIATE& g, double minimum, double maximum)
{
    std::vector<Facciata*> list;
    for (Facciata* f = g.facades; f; f = f->next) list.push_back(f);
    std::vector<Found> out;
    auto near = [](const GeomPoint& a, const GeomPoint& b) { return getDistance2d(a, b) <= gTolerance; };
    for (Facciata* f : list) {
        if (!f->straight()) continue;
        // With no facade across, best keeps this huge value and the maximum test at the end
        // rejects f.
        double best = 3.4028234663852886e38, dir = 0;
        bool skip = false;
        for (Facciata* h : list) {
            if (h == f || !h->straight()) continue;
            const double ux = f->second[0] - f->first[0], uy = f->second[1] - f->first[1];
            const double vx = h->second[0] - h->first[0], vy = h->second[1] - h->first[1];
            // The cross product over both lengths is the sine of the angle between the faces, so
            // pairs more than about 23.6 degrees from parallel are passed over.
            if (std::fabs(ux * vy - uy * vx) / (std::hypot(ux, uy) * std::hypot(vx, vy)) > 0.4) continue;
            if (near(h->first, f->first) || near(h->first, f->second) || near(h->second, f->first) ||
                near(h->second, f->second))
                continue;
            GeomPoint pf, ph, foot;
            bool found = false;
            // The first end whose foot falls on the other segment fixes the pair of points: h's
            // ends are tried before f's. For faces not quite parallel another order could give
            // another distance and angle.
            for (const GeomPoint& e : {h->first, h->second})
                if (!found) {
                    foot = projectPointOnLine2d(e, f->first, f->second);
                    if (isPointOnSegment2d(foot, f->first, f->second, gTolerance)) {
                        pf = foot;
                        ph = e;
                        found = true;
                    }
                }
            for (const GeomPoint& e : {f->first, f->second})
                if (!found) {
                    foot = projectPointOnLine2d(e, h->first, h->second);
                    if (isPointOnSegment2d(foot, h->first, h->second, gTolerance)) {
                        pf = e;
                        ph = foot;
                        found = true;
                    }
                }
            if (!found) continue;
            int n = 0;
            for (const GeomPoint& x : {pf, ph})
                for (const GeomPoint& e : {f->first, f->second, h->first, h->second}) n += arePointsCoincident(x, e, 0);
            // Two exact matches mean the faces overlap only at their ends. For f from 0,0 to 100,0
            // and h from 100,30 to 200,30 the far ends lie at -100 and +100 from the contact, the
            // product is -10000 and h is not across f.
            if (n == 2) {
                const GeomPoint& ff = getDistance2d(pf, f->first) >= getDistance2d(pf, f->second) ? f->first : f->second;
                const GeomPoint& hf = getDistance2d(ph, h->first) >= getDistance2d(ph, h->second) ? h->first : h->second;
                if ((ff[0] - pf[0]) * (hf[0] - ph[0]) + (ff[1] - pf[1]) * (hf[1] - ph[1]) < 0) continue;
            }
            const double d = getDistance2d(pf, ph);
            // A facade lying on f drops f altogether, not just this pair.
            if (d < gTolerance) {
                skip = true;
                break;
            }
            // Strictly less, so of two equally distant facades the first in list order gives the
            // direction.
            if (d < best) {
                best = d;
                dir = getAngle2d(pf, ph);
            }
            // best can only fall, so once it is under the minimum no later facade can bring f
            // back.
            if (best < minimum) {
                skip = true;
                break;
            }
        }
        if (!skip && best - maximum <= kGeomEpsilon) out.push_back({f, dir});
    }
    return out;
}

class DoubleLineSearch : public WallsDrawing {};

TEST_F(DoubleLineSearch, IndexedSearchGivesThePlainScansFacadesInOrder)
{
    // A fixed seed draws the same plan at each run; the unsigned product wraps, and the shift
    // drops the low bits, which repeat soonest.
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const double thickness[] = {10, 15, 22, 30, 45, 50, 60};
    ads_name e;
    // Horizontal and vertical walls, their faces cut into pieces, some pieces shifted along.
    for (int k = 0; k < 24; ++k) {
        const bool horizontal = k % 2 == 0;
        // Parallel walls stay at least 170 - 39 - 60 = 71 apart, beyond the maximum of 50 in the
        // first range but within 1e6 in the second.
        const double at = 170.0 * (k / 2) + next(40);
        const double t = thickness[next(7)];
        // Each face is cut on its own, so breaks on the two sides seldom line up.
        for (double side : {0.0, t}) {
            double s = next(80);
            while (s < 2000) {
                const double len = 60 + next(400);
                const double shift = next(3) == 0 ? next(30) : 0;
                // The shift moves only the start: s 100, len 60 and shift 20 give a piece from 120
                // to 160.
                const double a = s + shift, b = std::fmin(s + len, 2100.0);
                if (b - a > 1) {
                    if (horizontal)
                        ASSERT_TRUE(line({a, at + side, 0}, {b, at + side, 0}, e));
                    else
                        ASSERT_TRUE(line({at + side, a, 0}, {at + side, b, 0}, e));
                }
                s += len + next(2) * 20;
            }
        }
    }
    CFACCIATE g;
    g.buildFromWallLines(true, false);
    g.insertPilastroOutlines();
    // The limits count as inside: 15 passes the first range and 30 the last, while a minimum of 0
    // rejects nothing.
    for (const auto& [minimum, maximum] : std::vector<std::pair<double, double>>{{15, 50}, {0, 1e6}, {25, 30}}) {
        SCOPED_TRACE(minimum);
        const std::vector<Found> expected = plainSearch(g, minimum, maximum);
        DoubleLineFacades facades(g, std::max(minimum, maximum));
        std::vector<Found> got;
        double dir = 0;
        while (const Facciata* f = facades.findNextWallFacade(minimum, maximum, dir)) got.push_back({f, dir});
        // Fatal, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(got.size(), expected.size());
        // Keeps two nearly empty lists from passing as agreement.
        EXPECT_GT(got.size(), 20u);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].facade, expected[i].facade) << i;
            EXPECT_DOUBLE_EQ(got[i].direction, expected[i].direction) << i;
        }
    }
}

} // namespace
