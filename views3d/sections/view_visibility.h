// The hidden-line passes of a view: segments cut where they pierce a face, then every segment
// tested against the faces that may hide it (those of the buckets it meets, found through the
// grid of the faces), the visible pieces collected with coincident ones merged.
#pragma once

#include <optional>

#include "ge/OdGePoint3d.h"
#include "views3d/sections/view_data.h"

namespace sections {

class CSezione;

void splitSegmentsAtFaces(CSezione& engine);
void computeSegmentVisibility(CSezione& engine);

// What a face hides of a segment: `hidden` when all of it; otherwise the segment may have been
// shortened, and the far piece is returned when the face hides a middle part.
std::optional<ViewSegment> hideSegmentBehindFace(const CSezione& engine, const ViewFace& face, ViewSegment& s,
                                                 bool& hidden);

// p in the triangle or on its edges (in plan, the edges within the tolerance).
bool isPointInTriangle2d(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                         double tolerance);
bool isPointInViewFace(const OdGePoint3d& p, const ViewFace& face, double tolerance);

} // namespace sections
