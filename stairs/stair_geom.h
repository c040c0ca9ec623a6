// Small geometric operations on the stair model that the plan and 3-D builders use: trimming
// and clipping segments, finding where a step line meets a side, arcs cut by lines.
#pragma once

#include <array>
#include <cstddef>

#include "stairs/stair_model.h"

// Moves the first point towards the second by a / cos(angle) and the second towards the first
// by b / cos(angle); nothing when cos(angle) is below the tolerance.
void trimSegmentEnds(double a, OdGePoint3d& first, OdGePoint3d& second, double b, double angle);

// The first element of the side holding the step's point number index (0 first, 1 second) and
// the point there: on a line the point itself, on an arc the crossing of the step's line with
// the arc's circle nearer to it. The list's size when none holds it, or the line misses the
// circle.
std::size_t findSideElementAtStep(int index, const StairSegment& step, const StairElementList& side,
                                  OdGePoint3d& result);

// The element before the given one; npos for the first one.
inline constexpr std::size_t kNoElement = static_cast<std::size_t>(-1);
std::size_t findPreviousElement(const StairElementList& list, std::size_t element);

// The first crossing of the segment's line with the arc's circle that lies on the arc and on
// the segment. Mode 1: flag set replaces the start angle, else the end angle; mode 2 the
// reverse; any other mode changes nothing. True when a crossing was found.
bool clipArcByLine(const StairSegment& segment, StairArc& arc, int mode, bool flag);

// Which: 0 the arc's centre, 1 its start-angle point, 2 its end-angle point.
bool isArcEndAt(const OdGePoint3d& point, const StairArc& arc, int which);

bool isPointOnArcChords(const OdGePoint3d& point, const StairElement& element);

// Three points of a plane through the first segment and the end of the second one that lies
// farther from it; a point 10 to the left of the first segment when they are collinear.
std::array<OdGePoint3d, 3> buildNearestEndSegment(const StairSegment& first, const StairSegment& second);

// The plan crossings of a segment's line with a circle (false when it misses it).
bool crossLineCircle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& centre, double radius,
                     OdGePoint3d& first, OdGePoint3d& second);
// The crossing of two segments (both must hold it).
bool crossSegments(const StairSegment& s, const StairSegment& t, OdGePoint3d& out);

// In a ring, the first vertex over one of the step line's points (else the last but one) and
// the one after it: the corners of the face that closes the top of the stair.
void cornersAtStep(const StairRing& ring, const StairElement& step, OdGePoint3d& first, OdGePoint3d& next);
