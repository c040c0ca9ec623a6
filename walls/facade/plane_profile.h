// Heights of roof and slab planes along a wall in plan: the plane that covers a stretch, and the
// profile of a segment's top under a list of planes.
#pragma once

#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "walls/facade/functional_lines.h"

namespace walls3d {

// The plane to use over p1-p2: the first record when it has no outline (an unbounded plane);
// otherwise the lowest at the plan midpoint among those whose outline holds it; null if none.
const FaldaPlane* findLowestFaldaPlaneAtMidpoint(const GeomPoint& p1, const GeomPoint& p2, const FaldaPlane* planes);

// Parameters along a-b (0 and 1 included, ascending, distinct) where it crosses an outline edge.
std::vector<double> splitSegmentAtFaldaEdges(const GeomPoint& a, const GeomPoint& b, const FaldaPlane* planes);

// The limit from start to end: two vertices (edge drawn) per stretch between outline crossings,
// at the height of the stretch's plane (the highest covering its midpoint when asked, else the
// lowest), at `height` where none covers; a height within the tolerance of the segment's own
// z is lifted by three tolerances so no face of zero height is made. Short edges removed.
VertexNode* buildLimitProfileAlongSegment(const GeomPoint& start, const GeomPoint& end, const FaldaPlane* planes,
                                          double height, bool chooseHighest);

// The top of a wall under the lowest plane at each point.
VertexNode* buildPlaneTopProfile(const GeomPoint& start, const GeomPoint& end, const FaldaPlane* planes, double height);

} // namespace walls3d
