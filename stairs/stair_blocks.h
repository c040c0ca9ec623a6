// Writing the anonymous blocks of stairs, handrails and ramps: the block's frame, its faces,
// and the blocks given back when a generation cannot be finished.
#pragma once

#include <string>
#include <vector>

#include "common/matrix4x4.h"
#include "ge/OdGe.h"

struct VertexNode;

// BLOCK "*U" (flags 65, layer "0", base point at the origin).
bool beginAnonymousBlock();

// The blocks made so far: purged again when the one who made them does not keep them.
struct MadeBlocks {
    std::vector<std::string> names;
    bool kept = false;
    MadeBlocks() = default;
    MadeBlocks(const MadeBlocks&) = delete;
    MadeBlocks& operator=(const MadeBlocks&) = delete;
    ~MadeBlocks();
};

// ENDBLK, and the name the host gave the block; false when it refused it.
bool endAnonymousBlock(std::string& name, MadeBlocks& made);

// One 3DFACE, colour BYLAYER; flags is the edge-visibility word of group 70. The host's status.
int writeQuad(const std::string& layer, const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
              const OdGePoint3d& p4, int flags);

// A planar ring (counter-clockwise forced, in plan or in a frame given by M) triangulated; the
// faces' corners go through `back`. The list is consumed. The host's status.
int writeRing(const std::string& layer, VertexNode* list, const Matrix4x4& back);

Matrix4x4 identityMatrix();
