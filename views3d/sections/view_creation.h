// The view's lines: the cut lines cleaned (merged by object, split at junctions, grouped),
// overlapping collinear pieces resolved so that the nearer one is drawn, the view fitted to the
// insertion point (and into the box in box mode) and written as LINEs on "EDFXSEZIONE" and
// "EDFXSEZIONE_SEZ", with the trace of a stepped section's plane.
#pragma once

#include <optional>

#include "ge/OdGePoint2d.h"
#include "views3d/sections/view_data.h"

namespace sections {

class CSezione;

void createViewEntities(CSezione& engine, bool boxMode);

// The plan extent of the visible segments; false when there are none.
bool visibleExtent(const CSezione& engine, OdGePoint2d& min, OdGePoint2d& max);

// Takes b's part out of a (both on one line): `identical` when their ends meet; a shortened at
// an end that meets b; otherwise a keeps the part before b and the part after b is returned.
std::optional<ViewSegment> subtractCollinearSegment(ViewSegment& a, const ViewSegment& b, double t, bool& identical);

// The clean-up of the cut lines of the visible list (the list's order, head first, in and out).
void collectCutLinesByObject(CSezione& engine, std::vector<int>& order);
void splitCutLinesAtJunctions(CSezione& engine, std::vector<int>& order);
void groupConnectedCutLines(CSezione& engine, const std::vector<int>& order);

} // namespace sections
