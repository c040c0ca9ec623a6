/*
 * Wraps the host's entity calls for writing one anonymous block. A caller begins the block, writes
 * quads or triangulated rings into it and ends it, which records the host's name for it in
 * MadeBlocks. Unless the caller then sets `kept`, the destructor of that record undoes the work.
 */
#include "stairs/stair_blocks.h"

#include <cstdint>

#include "common/faces3d.h"
#include "common/polygon.h"
#include "common/triangulate.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_regen.h"

namespace {

bool make(resbuf* list)
{
    OdRbList l(list);
    return gcdbEntMake(l.get()) == RTNORM;
}

// Numbers the vertices of a list for the triangulation; the last number.
int numberVertices(VertexNode* list)
{
    // Numbers start at 0, so five vertices return 4 and an empty list returns -1.
    int i = 0;
    for (VertexNode* v = list; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(i++));
    return i - 1;
}

} // namespace

bool beginAnonymousBlock()
{
    const double origin[3] = {0.0, 0.0, 0.0};
    return make(odutBuildList(RTDXF0, "BLOCK", 8, "0", 70, 65, 2, "*U", 10, origin, RTNONE));
}

MadeBlocks::~MadeBlocks()
{
    if (kept) return;
    // A null list cancels a block definition still open.
    gcdbEntMake(nullptr);
    // Newest first, so a block that inserts an earlier one goes before it.
    for (auto it = names.rbegin(); it != names.rend(); ++it) purgeUnreferencedAnonymousBlock(*it);
}

bool endAnonymousBlock(std::string& name, MadeBlocks& made)
{
    name.clear();
    if (!make(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE)) || gcedGetInput(name) != RTNORM || name.empty())
        return false;
    made.names.push_back(name);
    return true;
}

int writeQuad(const std::string& layer, const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
              const OdGePoint3d& p4, int flags)
{
    // Each pointer to x is read as three consecutive coordinates.
    const double* pts[4] = {&p1.x, &p2.x, &p3.x, &p4.x};
    const int edges[4] = {flags & 1, (flags >> 1) & 1, (flags >> 2) & 1, (flags >> 3) & 1};
    return make3dFacesFromList(layer.c_str(), newPolygonOfPoints(4, pts, edges), 0);
}

int writeRing(const std::string& layer, VertexNode* list, const Matrix4x4& back)
{
    list = forcePolygonWinding(1, list, nullptr);
    // Fewer than three vertices enclose nothing; this counts as success.
    if (countListNodes(list) < 3) {
        freeVertexList(list);
        return RTNORM;
    }
    const int last = numberVertices(list);
    FaceListNode* faces = triangulateVertexListToFaceList(list, last, &back);
    return faces ? make3dFacesFromList(layer.c_str(), faces, 0) : RTNORM;
}

Matrix4x4 identityMatrix()
{
    Matrix4x4 m;
    setIdentityMatrix(&m);
    return m;
}
