// The closed boundary of a picked polyline as a vertex list, its arcs divided into chords that
// follow the drawing's print scale.
#pragma once

#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

// The closed boundary of a polyline picked at `point`, arcs in n parts (n < 2: chords no longer
// than print-scale factor 0). Null when the boundary is not closed.
VertexNode* polylineToVertexList(const ads_name polyline, const GeomPoint& point, int n);
