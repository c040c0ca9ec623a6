// The 5 x 5 cells of a view, whose boundaries follow the faces so that the cells hold about as
// many faces each, and the way scanned faces become view faces and edge segments in the 26
// buckets: bucket k (1..25) for what lies in cell k, bucket 0 for what spans several. A record
// of bucket 0 meets those of every bucket, one of bucket k those of buckets 0 and k.
#pragma once

#include "ge/OdGePoint3d.h"
#include "views3d/sections/view_data.h"

namespace sections {

class CSezione;

// Moves the boundaries from 0.2, 0.4, 0.6, 0.8 of the view box towards the quintiles of the
// face centroids, and prepares the indexes of the view box.
void placeCellBoundaries(CSezione& engine);
// The cell (1..25) of the points, 0 when the first lies on a boundary or another lies in
// another cell; later points on a boundary are passed over.
int getCellIndex(const CSezione& engine, const OdGePoint3d* points, int count);

// The view faces and edge segments of one scanned face, and with CALC_INT_SEZ the lines where
// its faces cross those made before.
void buildViewFaces(CSezione& engine, const ScanFace& face);
// A segment into bucket `cell` unless shorter than the distance tolerance in plan or merged
// into one with the same ends there.
void addViewSegment(CSezione& engine, const OdGePoint3d& a, const OdGePoint3d& b, int kind, int source, int cell,
                    int layer);
// A segment of a LINE or hatch, waiting for distributeExtraSegments.
void addExtraSegment(CSezione& engine, OdGePoint3d a, OdGePoint3d b, int kind);
void distributeExtraSegments(CSezione& engine);
// A segment of the bucket with n's ends (within t in plan, either way round) takes n's depths
// and kind where n lies nearer or is a cut line, or at equal depth n's higher colour: true,
// and n is to be dropped.
bool mergeDuplicateSegment(CSezione& engine, const ViewSegment& n, int bucket);

// The plane a x + b y + c z + d = 0 through three points (unit normal); false for collinear ones.
bool planeThrough(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& p2, double& a, double& b,
                  double& c, double& d);

} // namespace sections
