// Contour segments: boundaries drawn as lines and arcs, chained end to end into closed
// VertexNode polygons with arcs divided into chords.
#pragma once

#include <optional>

#include "common/geom.h"
#include "common/vertexlist.h"

inline constexpr const char* kMsgContourNotClosed = "\nPoligono non definibile o contorno non chiuso";
inline constexpr const char* kMsgArcTooFine = "\nApprossimazione muro curvo troppo alta";

struct ContourSegment {
    ContourSegment* next;
    int kind;         // 0 line, 1 arc, 2 already chained; chained copies: 1 / -1 arc direction of use
    double param;     // -1.0 when created
    GeomPoint first;   // a line's start, an arc's centre (world)
    GeomPoint second;  // a line's end; an arc's radius, start angle, end angle (in its own plane)
    GeomVector normal; // (0, 0, 1) for a line; an arc's normal, turned upwards
    int flag;         // 0
};

// The record's constructor: six geometry values, the normal (none for (0, 0, 1)), kind, link.
ContourSegment* initContourSegment(const GeomPoint& first, const GeomPoint& second,
                                   const std::optional<GeomVector>& normal, int kind, ContourSegment* next);
ContourSegment* freeContourSegments(ContourSegment* head);

// The arc from its start point to its end point as chords no longer than maxChord (and than
// half the arc and the radius). aligned: steps start at the start angle, else at multiples of
// the step from angle 0. With a normal the centre and the angles are in the arc's own plane.
// *outArea (when given) receives the area between the arc and its chords. Null when the radius
// or the step is below 2^-23.
VertexNode* approximateArcByChords(double maxChord, const GeomPoint& center, double radius, double startAngle,
                                   double endAngle, double* outArea, int aligned,
                                   const std::optional<GeomVector>& normal);

// World end points of an arc segment (start, end).
void getContourArcEndPoints(const ContourSegment* arc, GeomPoint& outStart, GeomPoint& outEnd);

// Chains the segments onto the initial list (running from S to E) until the ends meet.
// n > 1 divides every arc into n equal parts, otherwise chords up to maxChord. Null (after the
// message) below minCount vertices, and, unless allowOpen is set, when the chain does not
// close: an open chain is not a contour. outChained (when given) receives a copy of every
// segment chained, arcs with kind 1 or -1 for their direction of use.
VertexNode* chainSegmentsIntoContour(int n, ContourSegment* segments, const GeomPoint& S, const GeomPoint& E,
                                     VertexNode* initial, int minCount, double maxChord, ContourSegment** outChained,
                                     int allowOpen = 0);

// One vertex of a light-weight polyline: plan position in its own frame and bulge.
struct PolylineVertex {
    double x, y, bulge;
};

// The segments of a polyline, as the polyline reader hands them on: the first segment through
// the point (when given) first, the others in the reverse of their order. No normal: (0, 0, 1).
// Null without vertices.
ContourSegment* polylineSegmentsFromVertices(const PolylineVertex* v, int count, int closed, double elevation,
                                             const std::optional<GeomVector>& normal,
                                             const std::optional<GeomPoint>& point);

// The closed contour chained from the first segment (consumed): its arc in n equal parts
// (n > 1) or chords up to maxChord, all with kEdgeArcChord ("\nApprossimazione muro curvo troppo
// alta" and null when it gives none), a line as its two end points; null below minCount
// vertices or when the chain does not close (after the message).
VertexNode* chainContourFromFirstSegment(ContourSegment* segments, int n, double maxChord, int minCount);

// The closed boundary of a polyline from its segments (first segment first; consumed):
// arcs in n equal parts (n > 1) or chords up to maxChord; short edges and vertices on
// straight runs removed.
VertexNode* contourSegmentsToVertexList(ContourSegment* segments, int n, double maxChord);
