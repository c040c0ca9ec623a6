// The drawing side of the contour and triangulation code: polylines read from the drawing,
// face lists written to it as 3DFACEs.
#pragma once

#include "common/contour.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

// Every face of the list becomes one 3DFACE on the layer (colour 0: BYLAYER), its invisible
// edges in group 70. The face list is consumed. RTNORM, or the first failing status.
int make3dFacesFromList(const char* layer, FaceListNode* faces, int colour);

// The segments of a lightweight polyline, the one through `point` first. Null when the entity
// is not a polyline or has no vertices.
ContourSegment* readPolylineSegments(const ads_name polyline, const double* point);

// The closed boundary of a polyline picked at `point`, arcs in n parts (n < 2: chords no longer
// than print-scale factor 0). Null when the boundary is not closed.
VertexNode* polylineToVertexList(const ads_name polyline, const double* point, int n);
