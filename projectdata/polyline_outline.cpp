/*
 * Reads a picked polyline into contour segments and converts them to a vertex list, limiting chord
 * length only when n is below 2.
 */
#include "projectdata/polyline_outline.h"

#include "common/contour.h"
#include "common/faces3d.h"
#include "projectdata/program_vars.h"

VertexNode* polylineToVertexList(const ads_name polyline, const GeomPoint& point, int n)
{
    const double maxChord = n < 2 ? getPrintScaleFactor(0) : 0.0;
    ContourSegment* segments = readPolylineSegments(polyline, point);
    if (!segments) return nullptr;
    return contourSegmentsToVertexList(segments, n, maxChord);
}
