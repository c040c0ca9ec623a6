// Cutting four-corner faces (3DFACE corners) where a plane passes: a quadrilateral split into
// triangles along the diagonal that lies inside it, the part of a face at or beyond a depth
// level kept, a face split in two at the plane x = 0. Used by the section views, the roof
// elements and the half-plane cut, on faces in the caller's coordinates.
//
// A face has four corners; edge i runs from corner i to corner i + 1, the last back to corner 0.
// A triangle is a face with one degenerate edge: after a split or a cut its last corner repeats
// the third and the last two edge codes are equal. Edge codes: non-zero for a drawn edge (the
// source's codes are kept on what remains of its edges), 0 for an invisible edge (a diagonal of
// a split, the seam of splitFaceAtPlane), -1 for an edge made along a cut.
#pragma once

#include <array>

#include "ge/OdGePoint3d.h"

inline constexpr int kCutEdgeCode = -1;

struct FourCornerFace {
    std::array<OdGePoint3d, 4> corners{};
    std::array<int, 4> codes{};
};

// What a cut leaves of one face: at most two faces.
struct FacePieces {
    std::array<FourCornerFace, 2> faces{};
    int count = 0;
    void add(const FourCornerFace& f) { faces[count++] = f; }
};

// The first i in 0..3 whose corner i and corner i + 1 (the last with corner 0) coincide, each
// coordinate within gTolerance (z included); -1 for four distinct corners.
int findFirstDegenerateFaceEdge(const std::array<OdGePoint3d, 4>& corners);

// Corner j follows corner i along a face of three (triangle) or four corners.
bool areCornersAdjacent(int i, int j, bool triangle);

// Two triangles along the diagonal that lies inside the face: c0-c2 unless the face is concave
// with c0-c2 outside it, then c1-c3; the diagonal's codes are 0. With `keep` a convex face comes
// back whole (one face).
FacePieces splitQuadIntoTriangles(bool keep, const FourCornerFace& face);

// The part with z >= 0. A quadrilateral is always split into two triangles first (those wholly
// below are dropped); a triangle is clipped as it is.
FacePieces clipFaceAtZeroPlane(const FourCornerFace& face);

// The part with z >= level. A face with no corner below, or with every corner below (the caller
// skips those), comes back unchanged; a quadrilateral with one corner above becomes the
// triangle that holds that corner before the cut.
FacePieces clipFaceAtPlane(const FourCornerFace& face, double level);

// The two sides of the plane x = 0: `front` the pieces with x >= 0, `back` those with x < 0,
// code 0 along the seam. A quadrilateral is split into two triangles first.
struct SplitFacePieces {
    FacePieces front, back;
    int triangles = 0; // triangles processed, 1 or 2
};
SplitFacePieces splitFaceAtPlane(const FourCornerFace& face);
