/*
 * Walks the drawing's faces, block references and solids and hands them to a sink as
 * world-coordinate geometry with a base layer name. walkDrawing gathers the object ids first, then
 * sends each object to face, to blockReference, which calls itself for nested references, or
 * straight to the sink as a solid. Faces reach the sink as four corners, and its default face
 * method turns them into flat polygons through facePolygons. The counts start afresh with each
 * walk, while the layer facts are kept as long as the walk object lives.
 */
#include "views3d/render/scene_faces.h"

#include <cmath>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/storey_layer.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbFaces.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"

namespace render {

namespace {

OdGePoint3d apply(const Matrix4x4& M, const OdGePoint3d& p)
{
    OdGePoint3d q;
    transformPoint(&M, &p.x, &q.x);
    return q;
}

Matrix4x4 identityMatrix()
{
    Matrix4x4 I;
    setIdentityMatrix(&I);
    return I;
}

bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(a, b, 1) != 0; }

constexpr double kOffPlane = 2.220446049250313e-16;
constexpr const char* kMeterLabel = "Scrittura facce";

} // namespace

int facePolygons(const OdGePoint3d c[4], OdGePoint3d out[2][4], int counts[2])
{
    if (areFourPointsCollinear(c[0], c[1], c[2], c[3], gTolerance)) return 0;
    int k = -1;
    // Finds the first corner equal to its successor, going round, so corner 3 is also compared
    // with corner 0. A triangle stored with its third corner repeated gives k = 2 and the polygon
    // c0 c1 c3.
    for (int i = 0; i < 4 && k < 0; ++i)
        if (samePoint(c[i], c[(i + 1) % 4])) k = i;
    if (k < 0) {
        const OdGeVector3d n = (c[1] - c[0]).crossProduct(c[2] - c[0]);
        const double len = n.length();
        // Distance of c3 from the plane of the first three corners. When those are collinear there
        // is no normal to divide by, and four corners with c3 off that line are still flat, so 0
        // is right. For (0,0,0), (1,0,0), (1,1,0), (0,1,0.5) the normal is (0,0,1) and the
        // distance 0.5: two triangles.
        const double off = len > 0.0 ? std::fabs(n.dotProduct(c[3] - c[0])) / len : 0.0;
        if (off > kOffPlane) {
            out[0][0] = c[0], out[0][1] = c[1], out[0][2] = c[2];
            // The halves share the edge c2-c0, and this order keeps both turning the same way as
            // the face.
            out[1][0] = c[2], out[1][1] = c[3], out[1][2] = c[0];
            counts[0] = counts[1] = 3;
            return 2;
        }
        for (int i = 0; i < 4; ++i) out[0][i] = c[i];
        counts[0] = 4;
        return 1;
    }
    int n = 0;
    for (int i = 0; i < 4 && n < 3; ++i)
        if (i != k) out[0][n++] = c[i];
    counts[0] = 3;
    return 1;
}

void SceneFaceSink::face(const OdGePoint3d c[4], const std::string& layer)
{
    OdGePoint3d polys[2][4];
    int counts[2] = {0, 0};
    const int n = facePolygons(c, polys, counts);
    for (int i = 0; i < n; ++i) polygon(polys[i], counts[i], layer);
}

const SceneFaceWalk::LayerFacts& SceneFaceWalk::layerOf(const OdDbEntity& e)
{
    const OdDbObjectId id = e.layerId();
    // The new entry starts as not usable and stays so for a frozen or unreadable layer, so that
    // answer is cached too. References into an unordered_map survive later insertions, so callers
    // may hold on to the result.
    auto [it, added] = layers_.try_emplace(id);
    if (!added) return it->second;
    OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForRead);
    if (rec.object() && !rec->isFrozen()) {
        std::string stripped;
        stripXrefPrefix(rec->getName(), stripped);
        getBaseLayerName(stripped, it->second.base);
        it->second.usable = true;
    }
    return it->second;
}

void SceneFaceWalk::face(const OdDbFace& f, const Matrix4x4& M)
{
    const LayerFacts& layer = layerOf(f);
    if (!layer.usable) return;
    // Counted before the sink sees it, so a collinear face that gives no polygon is included.
    ++result_.faces;
    OdGePoint3d c[4];
    for (uint16_t i = 0; i < 4; ++i) {
        OdGePoint3d p;
        f.getVertexAt(i, p);
        c[i] = apply(M, p);
    }
    sink_.face(c, layer.base);
}

void SceneFaceWalk::blockReference(const OdDbBlockReference& insert, const Matrix4x4* parent)
{
    OdDbObjectPointer<OdDbBlockTableRecord> block(insert.blockTableRecord(), OdDb::kForRead);
    if (!block.object()) return;
    const OdDbObjectIdArray ids = block->entityIds();
    // The ids are held in a local array, so the block is closed before its contents are visited
    // and the recursion starts.
    block.close();
    const Matrix4x4 own = toMatrix4x4(insert.blockTransform());
    Matrix4x4 M = own;
    // The reference's own transformation acts first, then its parent's. With a shift of 10 inside
    // a parent scaled by 2, a corner at x = 1 goes to 11 and then 22; the other order would give
    // 12.
    if (parent) multiplyMatrix4(parent, &own, &M);
    // Comes after the early return above, so each begin has its matching end.
    sink_.beginBlockReference();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        if (!ent.object()) continue;
        if (const OdDbFace* f = odrxCastPtr<OdDbFace>(ent.object()))
            face(*f, M);
        else if (const OdDbBlockReference* r = odrxCastPtr<OdDbBlockReference>(ent.object()))
            blockReference(*r, &M);
    }
    sink_.endBlockReference();
}

SceneWalkResult SceneFaceWalk::walkDrawing()
{
    result_ = SceneWalkResult();
    std::vector<OdDbObjectId> ids;
    auto take = [&](ads_name ss) {
        forEachInSelectionAndFree(ss, [&](const ads_name ent) { ids.push_back(objectIdOf(ent)); });
    };
    ads_name ss;
    if (selectAllOfType("3DFACE", false, ss)) take(ss);
    if (selectAllOfType("INSERT", false, ss)) take(ss);
    if (selectAllOfType("3DSOLID", false, ss)) take(ss);
    const Matrix4x4 I = identityMatrix();
    gcedSetStatusBarProgressMeter(kMeterLabel, 0, 100);
    int shown = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Integer percent, so the meter and the break test run at most a hundred times. With 250
        // objects, indexes 0 to 2 give 0 and index 3 gives 1. An empty list never gets here to
        // divide by zero.
        const int pos = static_cast<int>(i * 100 / ids.size());
        if (pos != shown) {
            shown = pos;
            gcedSetStatusBarProgressMeterPos(pos);
            if (gcedUsrBrk()) {
                result_.cancelled = true;
                // Leaves the loop instead of returning, so the status bar is still restored below.
                break;
            }
        }
        OdDbObjectPointer<OdDbEntity> ent(ids[i], OdDb::kForRead);
        if (!ent.object()) continue;
        if (const OdDbFace* f = odrxCastPtr<OdDbFace>(ent.object())) {
            face(*f, I);
        } else if (const OdDbBlockReference* r = odrxCastPtr<OdDbBlockReference>(ent.object())) {
            blockReference(*r, nullptr);
        } else if (odrxCastPtr<OdDb3dSolid>(ent.object())) {
            const LayerFacts& layer = layerOf(*ent.object());
            if (!layer.usable) continue;
            ++result_.solids;
            sink_.solid(*ent.object(), layer.base);
        }
    }
    gcedRestoreStatusBar();
    return result_;
}

} // namespace render
