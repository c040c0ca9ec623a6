// The view's lines: the cut lines cleaned (merged by object, split at junctions, grouped),
// overlapping collinear pieces resolved so that the nearer one is drawn, the view fitted to the
// insertion point (and into the box in box mode) and written as LINEs on "EDFXSEZIONE" and
// "EDFXSEZIONE_SEZ", with the trace of a stepped section's plane.
#pragma once

#include <functional>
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
// The overlapping collinear cut lines of the list merged into one, whatever their layer; the
// projected lines are left as they are, after the cut lines.
void mergeCollinearCutLines(CSezione& engine, std::vector<int>& order);

// One vertex of a cut contour: where a line of the contour starts, and that line's use mark.
struct CutVertex {
    OdGePoint3d point;
    int used = 0;
};
// A closed chain of the group's lines from `start` back to its start, each line once, no deeper
// than `limit` lines, found depth first with the lines in the group's order; a chain that
// `accept` refuses (given its vertices and its lines) is passed over. The search gives up after
// `budget` steps, so that groups whose lines branch at many junctions cannot make it run for
// ever.
using CutContourTest = std::function<bool(const std::vector<CutVertex>&, const std::vector<int>&)>;
bool chainCutContour(const CutLineGroup& group, int start, double t, int limit, const CutContourTest& accept,
                     std::vector<CutVertex>& out, long budget = 200000);
// At least two lines not used by an outline before, and none of `others` (the layer's lines not
// in the contour) with both ends inside or on it.
bool isCutContourAcceptable(const std::vector<CutVertex>& contour, const std::vector<const ViewSegment*>& others,
                            double t);
// The closed outlines of every group, the latest first in the loop list.
void buildCutContours(CSezione& engine, double t);
// The projected lines of the visible list with both ends inside or on a cut outline go.
void removeLinesInsideCutAreas(CSezione& engine, std::vector<int>& order);

} // namespace sections
