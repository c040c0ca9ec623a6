// Finding the two faces of each wall: faces taken longest first, each paired with the later
// face of the same wall that overlaps it most. A grid over the faces keeps the partner search
// local; the result and its order are those of comparing each face with every later one.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct PairingFace {
    double start[2]{};
    double end[2]{};
    double wallId = 0.0;
    std::string typeName; // compared without regard to case
};

struct PairingLimits {
    double minDistance = 0.0; // 500 x the drawing tolerance
    double maxDistance = 0.0; // DISCMURO
};

// Indices of the faces by length in plan, longest first; equal lengths keep their order.
std::vector<std::size_t> facesByPlanLength(const std::vector<PairingFace>& faces);

// The overlap of q on p: length(p) + length of q's projection on p - the span of the four
// points. Negative when they lie apart along p.
double faceOverlap(const PairingFace& p, const PairingFace& q);

// Whether q may be the other face of p's wall (identifier, type, direction, distance).
bool mayPairFaces(const PairingFace& p, const PairingFace& q, const PairingLimits& limits);

// The walls as (face A, face B) indices, in the order they are made.
std::vector<std::pair<std::size_t, std::size_t>> pairFaces(const std::vector<PairingFace>& faces,
                                                           const PairingLimits& limits);
