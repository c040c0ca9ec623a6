// The two faces of each wall found among the faces of a storey.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "walls/model/wall_pairing.h"

namespace {

PairingFace face(double ax, double ay, double bx, double by, double id = 0.0, const char* type = "MURO30")
{
    PairingFace f;
    f.start[0] = ax, f.start[1] = ay, f.end[0] = bx, f.end[1] = by;
    f.wallId = id;
    f.typeName = type;
    return f;
}

using Walls = std::vector<std::pair<std::size_t, std::size_t>>;

// Every face against every later face, as the plain search does.
Walls pairPlain(const std::vector<PairingFace>& faces, const PairingLimits& limits)
{
    Walls walls;
    // Longest first, so each face is tried against the equal or shorter ones after it, and the
    // walls come out in that order.
    std::vector<std::size_t> order = facesByPlanLength(faces);
    std::vector<char> taken(faces.size(), 0);
    for (std::size_t r = 0; r < order.size(); ++r) {
        std::size_t p = order[r], found = SIZE_MAX;
        if (taken[p]) continue;
        double bestOverlap = 0.0;
        for (std::size_t s = r + 1; s < order.size(); ++s) {
            std::size_t q = order[s];
            if (taken[q] || !mayPairFaces(faces[p], faces[q], limits)) continue;
            double ov = faceOverlap(faces[p], faces[q]);
            // The first candidate is taken whatever its overlap, even none; after that an equal
            // overlap replaces it, so a tie goes to the later face in length order.
            if (found == SIZE_MAX || ov >= bestOverlap) found = q, bestOverlap = ov;
        }
        if (found == SIZE_MAX) continue;
        taken[p] = taken[found] = 1;
        walls.emplace_back(p, found);
    }
    return walls;
}

} // namespace

TEST(WallPairing, CasesOfTwoFaces)
{
    struct Case {
        const char* what;
        std::vector<PairingFace> faces;
        double tolerance, maxDistance;
        bool paired;
    };
    const std::vector<Case> cases = {
        {"parallel 30 apart", {face(0, 0, 400, 0), face(0, 30, 400, 30)}, 0.001, 60, true},
        {"0.4 apart, under 500 x tolerance", {face(0, 0, 400, 0), face(0, 0.4, 400, 0.4)}, 0.001, 60, false},
        {"farther than DISCMURO", {face(0, 0, 400, 0), face(0, 70, 400, 70)}, 0.001, 60, false},
        {"different identifiers", {face(0, 0, 400, 0, 1), face(0, 30, 400, 30, 2)}, 0.001, 60, false},
        {"type names differing only in case", {face(0, 0, 400, 0, 0, "Muro30"), face(0, 30, 400, 30, 0, "MURO30")},
         0.001, 60, true},
        {"other wall type", {face(0, 0, 400, 0, 0, "MURO30"), face(0, 30, 400, 30, 0, "MURO12")}, 0.001, 60, false},
        {"at right angles", {face(0, 0, 400, 0), face(0, 30, 0, 430)}, 0.001, 60, false},
        {"opposite directions", {face(0, 0, 400, 0), face(400, 30, 0, 30)}, 0.001, 60, true},
    };
    for (const Case& c : cases) {
        // With tolerance 0.001 the least distance is 0.5: faces 0.4 apart are refused, 30 apart
        // pair, and 70 exceeds the greatest distance of 60.
        PairingLimits limits{500 * c.tolerance, c.maxDistance};
        EXPECT_EQ(pairFaces(c.faces, limits).size(), c.paired ? 1u : 0u) << c.what;
    }
}

TEST(WallPairing, LongestFirstAndLargestOverlapWins)
{
    // The long face takes the face overlapping it most; the short ones pair with each other.
    std::vector<PairingFace> faces = {face(0, 30, 100, 30), face(0, 0, 400, 0), face(0, 30, 380, 30),
                                      face(-50, 30, -10, 30), face(-50, 0, -10, 0)};
    PairingLimits limits{0.5, 60};
    Walls walls = pairFaces(faces, limits);
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0], (std::pair<std::size_t, std::size_t>{1, 2}));
    // Face 0 spans x 0 to 100 and face 4 x -50 to -10, so they share no stretch, yet 4 is the only
    // candidate left: 2 is taken and 3 lies on the same line as 0. Face 3 then stays alone.
    EXPECT_EQ(walls[1], (std::pair<std::size_t, std::size_t>{0, 4}));
    // Faces 3 and 4 are both 40 long and keep their input order.
    EXPECT_EQ(facesByPlanLength(faces), (std::vector<std::size_t>{1, 2, 0, 3, 4}));
}

TEST(WallPairing, SameWallsAsComparingEveryFace)
{
    // A fixed seed gives the same faces on every run with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 3000), len(20, 600), off(0.2, 90), ang(-0.3, 0.3);
    for (int round = 0; round < 20; ++round) {
        std::vector<PairingFace> faces;
        for (int i = 0; i < 150; ++i) {
            double x = pos(rng), y = pos(rng), l = len(rng), a = (i % 2 ? 1.5708 : 0.0) + ang(rng);
            double dx = l * std::cos(a), dy = l * std::sin(a), o = off(rng);
            faces.push_back(face(x, y, x + dx, y + dy, i % 3));
            // Three faces in four get a partner with the same identifier. It starts o away at
            // right angles but ends at 0.7 of the length, moved by o in y alone, so the two need
            // not be parallel. As o runs from 0.2 to 90, starts can fall below the 0.5 limit or
            // beyond 60.
            if (i % 4 != 3) faces.push_back(face(x - dy / l * o, y + dx / l * o, x + dx * 0.7, y + dy * 0.7 + o, i % 3));
        }
        PairingLimits limits{0.5, 60};
        // The order of the walls and of the two faces in each must match too, not just the set of
        // pairs.
        EXPECT_EQ(pairFaces(faces, limits), pairPlain(faces, limits)) << "round " << round;
    }
}
