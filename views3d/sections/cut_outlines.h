// The outlines of what the section plane cuts: open wall cuts closed through the cut lines of
// the objects that join their faces, and one HATCH per closed outline.
#pragma once

#include <string>
#include <vector>

#include "ge/OdGePoint3d.h"
#include "views3d/sections/view_data.h"

namespace sections {

class CSezione;

enum class FacingSide {
    None = 0,  // too far apart, or not facing each other along their direction
    Right = 1, // p lies to the right of o: the outline runs along o, then back along p
    Left = 2,
};

// Whether p faces o within `gap` (each end of p at most gap from o's line, their spans
// overlapping along o) and on which side. p is turned to run the way o runs.
FacingSide classifyFacingCutLines(const ViewSegment& o, ViewSegment& p, double gap);

// The cut lines of the non-wall groups, indexed by their ends, that a wall cut is closed through.
class CutJoinLines {
public:
    explicit CutJoinLines(const CSezione& engine);
    // The outline from first's start along first, through joining lines to second's end, back
    // along second and through joining lines to first's start; empty when either walk stops.
    std::vector<OdGePoint3d> closeCutChain(const ViewSegment& first, const ViewSegment& second) const;

private:
    // From the directed line a->b: the joining lines taken at b, turning as far right as they
    // go, until one ends at `goal`. False when a point has no line to go on.
    bool walk(OdGePoint3d a, OdGePoint3d b, const OdGePoint3d& goal, bool firstWins, std::vector<unsigned char>& inWalk,
              std::vector<OdGePoint3d>& out) const;
    std::vector<const ViewSegment*> lines_;
    SegmentEnds ends_;
};

// Wall faces cut without an outline of their own: each isolated face line paired with the
// first isolated one facing it within the wall gap, the pair closed through the other cut
// lines. Returns how many isolated face lines stayed open.
int closeOpenCutChains(CSezione& engine, double t);

// One HATCH of the closed outline (x and y; fewer than three vertices make nothing) into the
// named block, or into model space without one. A pattern with its own .pat file on the
// support path is user-defined, any other is taken as predefined; a hatch the drawing cannot
// evaluate is not written.
void hatchCutOutline(const std::string* blockName, const std::vector<OdGePoint3d>& outline, const std::string& layer,
                     const std::string& pattern, double scale, double angleDegrees);
// Every cut-outline loop of the engine, the latest first.
void hatchCutOutlines(CSezione& engine, const std::string* blockName);

} // namespace sections
