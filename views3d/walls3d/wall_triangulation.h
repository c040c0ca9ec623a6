// Planar faces with holes written as 3DFACE triangles: the holes bridged into the outline, the
// ring cut into ears, each triangle's edges drawn only where they lie on a drawn edge of the
// rings given.
#pragma once

#include <string>

#include "common/matrix4x4.h"
#include "common/vertexlist.h"

namespace walls3d {

class FaceStore;

// Rings: outline first, holes after, in a frame where they are flat; a vertex's edge value
// non-zero draws the edge to its ring successor. Returns the working ring (references into the
// rings), null below 3 outline vertices. The rings stay with the caller.
PolygonNode* bridgeHolesIntoOutline(PolygonNode* rings);

// Writes the triangles of the working ring on the layer, each corner mapped by M, and frees the
// working ring's nodes. Returns the number of faces written.
int triangulatePolygonToFaces(FaceStore& store, const std::string& layer, const PolygonNode* rings,
                              PolygonNode* working, const Matrix4x4& M);

} // namespace walls3d
