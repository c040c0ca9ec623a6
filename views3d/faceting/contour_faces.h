// The flat faces the consumers of the faceting make of its results: a region's contour cut
// into triangles in its own plane, and a curved surface's facet taken whole when it is flat or
// cut along a diagonal when it is not.
#pragma once

#include <vector>

#include "common/face_clip.h"
#include "views3d/faceting/solid_faceting.h"

namespace faceting {

// The contour triangulated in its plane: faces of four corners (the fourth repeats the first)
// in world coordinates, code 1 on the contour's own edges, 0 on the diagonals. Empty when the
// contour's plane cannot be found.
std::vector<FourCornerFace> triangulateContour(const VertexNode* contour);

// A facet of four vertices whose fourth lies farther than gTolerance from the plane of the
// first three.
bool isWarpedFacet(const SolidFacet& facet);

// The faces of a facet for the view engine and POV-Ray: a warped quadrilateral as (c0, c1, c3)
// and (c1, c2, c3), codes (1, 0, 1) and (1, 0, 0); a flat one whole, codes 1; a triangle with
// codes (1, 1, 1, 0). Nothing for a facet of other than three or four vertices.
std::vector<FourCornerFace> facetFaces(const SolidFacet& facet);

} // namespace faceting
