// Hatches of vertical wall faces: one facade of the wall-face graph between two heights above
// its floor level, the openings left out and, when planes are given, the top following the roofs.
// A straight facade is hatched in its own vertical plane; an arc facade chord by chord, each
// chord's pattern shifted by the chords before it so that it runs on round the curve.
#pragma once

#include <string>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "walls/facade/facciate.h"
#include "walls/facade/functional_lines.h"

inline constexpr const char* kMsgWallHatchNoHeight =
    "\nLa quota superiore del tratteggio non è maggiore di quella inferiore: faccia non tratteggiata";

// The options every wall-face hatch takes.
struct WallHatchStyle {
    std::string layer;
    double angle = 0.0; // degrees
    double scale = 1.0;
    std::string pattern;
};

// False, with the message, when the face has no height (upper at or below lower).
bool hatchStraightWallFace(Facciata* facade, const WallHatchStyle& style, double level, double lower, double upper,
                           const FaldaPlane* planes);
bool hatchArcWallFace(Facciata* facade, const WallHatchStyle& style, double level, double lower, double upper,
                      const FaldaPlane* planes);

// Appends to `ring` the top edge of the face over `start`-`end` under the planes, running from
// `end` back to `start`, never above `top`; returns the ring.
VertexNode* buildWallFaceTopUnderRoofs(const GeomPoint& start, const GeomPoint& end, double top,
                                       const FaldaPlane* planes, VertexNode* ring);

// The roof line over the chord a-b from a to b (doubled vertices where it crosses a plane's
// outline), never above `top`, `top` where no plane covers; null when the chord is shorter than
// the drawing tolerance.
VertexNode* roofProfileAlongChord(const GeomPoint& a, const GeomPoint& b, double top, const FaldaPlane* planes);

// One chord of an arc facade between the angles, as sweeps from the facade's start (chord ends
// on the arc): the band between the heights, the opening (may be null) left out, each polygon
// hatched with the pattern shifted by `shift`. `roof` makes the top follow the planes.
void hatchArcWallChord(const Facciata* facade, const AperturaTag* opening, double t0, double t1,
                       const WallHatchStyle& style, double level, double lower, double upper, bool roof,
                       const FaldaPlane* planes, double shift);
