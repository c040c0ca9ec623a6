// Thresholds that the wall code shares: when faces make one wall, when they join, and how near
// a point must be to mean a wall line.
#pragma once

#include "common/geom.h"

// The two faces of one wall, or a face and the one that goes on from it across a pillar, run
// within about 21 degrees of each other: the cosine of the angle between them is at least this
// (cos 21.6 degrees)...
inline constexpr double kSameWallCosine = 0.93;
// ...and, where the two must also keep the same sense, the sine stays below this (sin 21.1).
inline constexpr double kSameWallSine = 0.36;

// Faces and facades continue each other in line within this: a hundred drawing tolerances,
// wider than point equality.
inline double wallJoinTolerance() { return 100.0 * gTolerance; }

// Wall identifiers are whole numbers kept as reals: two within this are the same wall.
inline constexpr double kSameWallIdSlack = 0.1;

// A point within this share of the wall's thickness from a wall line is at that line, well
// short of the wall's other face.
inline constexpr double kAtWallLineShare = 0.3;
