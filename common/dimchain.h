// Chains of architectural dimensions: the picked points ordered along the dimension line. The
// chain sent to the host and its rounded texts, which follow the drawing's settings, are in
// projectdata/dimchain_draw.h.
#pragma once

#include "common/geom.h"
#include "common/vertexlist.h"

// Orders the picked points in `*points` along the line a-b (direction `lineAngle`): sorted from
// the far end on the side given by `outAngle` (the perpendicular towards the first point off
// the line), with points whose projections coincide reduced to the nearer one. `*points` then
// holds the projections numbered 0, 1, ... in their data fields; the result is a new list of
// the points as picked with the same numbers, highest first. `length` scales the far point.
VertexNode* orderDimensionPoints(VertexNode** points, double length, const GeomPoint& a, const GeomPoint& b,
                                 double lineAngle, double* outAngle);

// The number kept in a node's data field by orderDimensionPoints.
int dimensionPointNumber(const VertexNode* node);

// Decimals up to the last non-zero digit of the value printed with extra + 4 decimals, at least
// `minimum`.
int countNeededDecimals(double value, int minimum, int extra);
