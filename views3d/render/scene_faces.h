// The walk of the drawing's 3-D model that the rendering exports share: every 3DFACE of the
// drawing and of its block references (to any depth, in the references' transformation) as flat
// polygons, every 3DSOLID of model space handed on whole, each with the base name of its layer
// (no external-reference prefix, no storey suffix). Faces and solids on frozen or unreadable
// layers give nothing. Layers are looked up once each.
#pragma once

#include <string>
#include <unordered_map>

#include "common/matrix4x4.h"
#include "db/OdDbObjectId.h"
#include "ge/OdGePoint3d.h"

class OdDbEntity;
class OdDbFace;
class OdDbBlockReference;

namespace render {

class SceneFaceSink {
public:
    virtual ~SceneFaceSink() = default;
    // One flat polygon of three or four corners, world coordinates.
    virtual void polygon(const OdGePoint3d* corners, int count, const std::string& layer) = 0;
    // A solid of model space, its layer's base name.
    virtual void solid(const OdDbEntity& solid, const std::string& layer) = 0;
    // A 3DFACE's four corners as stored (world coordinates); by default the polygons they give.
    virtual void face(const OdGePoint3d corners[4], const std::string& layer);
    // Around what one block reference holds (nested references inside their parent's pair), for
    // writers that group by reference.
    virtual void beginBlockReference() {}
    virtual void endBlockReference() {}
};

// The polygons a 3DFACE's four corners give: none when all four are collinear; with no two
// neighbours coinciding one quadrilateral, or two triangles (c0 c1 c2) and (c2 c3 c0) when c3
// lies off the plane of the first three; with a corner on its successor that corner left out
// and one triangle. Returns the number of polygons; counts[i] their corners.
int facePolygons(const OdGePoint3d c[4], OdGePoint3d out[2][4], int counts[2]);

struct SceneWalkResult {
    bool cancelled = false; // the user broke off (Escape); what was handed on is incomplete
    long faces = 0;         // 3DFACEs met on usable layers
    long solids = 0;
};

class SceneFaceWalk {
public:
    explicit SceneFaceWalk(SceneFaceSink& sink) : sink_(sink) {}
    // 3DFACEs, INSERTs and 3DSOLIDs of the drawing in this order, with the status bar's meter;
    // polls the user break as the meter moves.
    SceneWalkResult walkDrawing();
    void face(const OdDbFace& face, const Matrix4x4& M);
    void blockReference(const OdDbBlockReference& insert, const Matrix4x4* parent);

private:
    struct LayerFacts {
        bool usable = false;
        std::string base;
    };
    const LayerFacts& layerOf(const OdDbEntity& e);

    SceneFaceSink& sink_;
    std::unordered_map<OdDbObjectId, LayerFacts> layers_;
    SceneWalkResult result_;
};

} // namespace render
