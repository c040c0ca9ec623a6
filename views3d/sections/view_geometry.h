// Small geometric operations of the view engine on points in view coordinates ("2-D": x and y
// only), and the faces of a block reference as the engine and the IFC export read them.
#pragma once

#include <vector>

#include "db/resbuf.h"
#include "ge/OdGePoint3d.h"

namespace sections {

// Where a point lies against a segment a-b.
enum class PointOnSegment {
    NotCollinear = 0,
    Collinear = 1, // only with the collinear-only test
    Inside = 2,
    Beyond = 10, // past b
    Before = 30, // before a, on the side away from b
};

// Collinear when |d x q| < e (d = b - a, q = p - a); inside, beyond or before decided per
// coordinate with the tolerance t.
PointOnSegment classifyPointOnSegment2d(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& p,
                                        bool collinearOnly, double t, double e);

// Both segments on one line in plan: parallel within t / 10 (as a sine), the second's ends
// within t of the first's line. A segment shorter than t / 10 is collinear with nothing.
bool areSegmentsCollinear2d(const OdGePoint3d& s1a, const OdGePoint3d& s1b, const OdGePoint3d& s2a,
                            const OdGePoint3d& s2b, double t);

// Two collinear segments a-b and c-d: true when they overlap (the two ends farthest apart span
// less than the two lengths), with their common part in `common`.
bool getSegmentOverlap(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d,
                       OdGePoint3d common[2]);

// The depth of segment a-b over the plan point (x, y), by plan distance from a.
double interpolateZAlongSegment2d(const OdGePoint3d& a, const OdGePoint3d& b, double x, double y);

// One corner of a face of a block reference, with the visibility of the edge that leaves it.
struct InsertFaceVertex {
    OdGePoint3d point;
    bool visible = true;
};
using InsertFace = std::vector<InsertFaceVertex>;

enum class InsertFaceMode {
    DrawnOnly = 0,     // faces with every edge invisible are left out
    WithNested = 1,    // every face, and the faces of the blocks inserted in the block
};

// The 3DFACEs of the INSERT's block in world coordinates less z0 in z, last of the block first;
// a triangle (two coincident corners) gives three vertices. Empty when the entity is no block
// reference or cannot be opened.
std::vector<InsertFace> collectInsertFaces(const ads_name insert, double z0, InsertFaceMode mode);

} // namespace sections
