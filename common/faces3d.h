// The drawing side of the contour and triangulation code: polylines read from the drawing,
// face lists written to it as 3DFACEs. The boundary of a picked polyline, whose chords follow
// the print scale, is in projectdata/polyline_outline.h.
#pragma once

#include "common/contour.h"
#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

// Every face of the list becomes one 3DFACE on the layer (colour 0: BYLAYER), its invisible
// edges in group 70. The face list is consumed. RTNORM, or the first failing status.
int make3dFacesFromList(const char* layer, FaceListNode* faces, int colour);

// The segments of a lightweight polyline, the one through `point` first. Null when the entity
// is not a polyline or has no vertices.
ContourSegment* readPolylineSegments(const ads_name polyline, const std::optional<GeomPoint>& point);
