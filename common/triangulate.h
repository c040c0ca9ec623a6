// Ear-clipping triangulation of a planar polygon into four-corner faces (3DFACEs) whose
// edges are flagged invisible where they are not edges of the polygon itself.
#pragma once

#include <vector>

#include "common/matrix4x4.h"
#include "common/vertexlist.h"

// The vertex list (counter-clockwise, in its plane's frame) carries in `data` each vertex's
// order number (0 .. lastOrder) and in `index` its ring number. The list is consumed; the
// corners of the faces are transformed by M. Null below 3 vertices.
PolygonNode* triangulateVertexListToFaceList(VertexNode* list, int lastOrder, const Matrix4x4* M);

// Group 70 of the 3DFACE written for a face: edge 1 + 2 edge 2 + 4 edge 3 + 8 edge 4.
int faceEdgeFlagWord(const FaceListNode* face);
// Colour group 62 of the faces: the given colour, or 256 (BYLAYER) for 0.
inline int faceColorOrByLayer(int colour) { return colour ? colour : 256; }

// One 3DFACE as the entity writer needs it.
struct Face3dRecord {
    double corner[4][3];
    int flags; // group 70
};
std::vector<Face3dRecord> faceListToRecords(const FaceListNode* faces);

// Copies a bridged contour (references, as bridgeHolesIntoContour returns) into a vertex list
// ready for the triangulation: order numbers 0.. in `data`, the position of each vertex's ring
// in `rings` in `index`. *lastOrder receives the last order number.
VertexNode* numberBridgedContour(const PolygonNode* refs, const PolygonNode* rings, int* lastOrder);

// getPolygonWinding's answer (0 counter-clockwise, 1 clockwise), bit for bit, mostly without its
// angles.
int ringWinding(const VertexNode* head);
