// The faceting's other two consumers: the POV-Ray scene, which writes each flat face of a solid
// as a `polygon` with its material, and the SketchUp export, which makes face records of them
// and one component per solid. Both take the layer's base name (no external-reference prefix,
// no storey suffix); solids on frozen layers give nothing.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/matrix4x4.h"
#include "views3d/faceting/solid_faceting.h"

class OdDbEntity;

namespace faceting {

// The layer of a solid as the exporters name it: false for a frozen or unreadable layer.
bool exportLayerName(const OdDbEntity& solid, std::string& base);

// ---- POV-Ray -------------------------------------------------------------------------------------

// The material text the scene writer puts into a polygon, for the plane a x + b y + c z + d = 0
// of the polygon and its layer.
class PovMaterialWriter {
public:
    virtual ~PovMaterialWriter() = default;
    virtual std::string materialText(const double plane[4], const std::string& layer) = 0;
};

// A polygon's opening and points: "polygon {\n", "   %d," with the count of points plus one,
// then " <%.16lf, %.16lf, %.16lf>" for each point and the first again; numbers in the C format
// whatever the user's locale.
void appendPovPolygonPoints(std::string& out, const OdGePoint3d* points, int count);

void writePlanarSolidFace(std::ostream& out, const VertexNode* contour, const Matrix4x4& M, const std::string& layer,
                          PovMaterialWriter& materials);
void writeCurvedSolidFacets(std::ostream& out, const SolidFacetList& facets, const Matrix4x4& M,
                            const std::string& layer, PovMaterialWriter& materials);
// Every flat face of the solid as polygons, its region arcs divided as made.
FacetingReport writeSolidPolygons(std::ostream& out, const OdDbEntity& solid, const Matrix4x4& M, double targetLength,
                                  PovMaterialWriter& materials);

// ---- SketchUp ------------------------------------------------------------------------------------

// One corner of a face record and whether the edge leaving it is drawn.
struct SuCorner {
    OdGePoint3d point; // in inches
    int edge = 1;
};
struct SuFaceRecord {
    std::vector<SuCorner> corners;
    int layer = 0;
    double plane[4] = {0, 0, 0, 0}; // through the first three corners before scaling
};
struct SuInstanceRecord {
    std::string component;
    double transform[16]; // column by column
};
struct SuComponentRecord {
    std::string name;
    std::vector<SuFaceRecord> faces;
    std::vector<SuInstanceRecord> instances;
};
struct SuExportLayer {
    std::string name;
    int id = 0;
};
// What the SketchUp export keeps while it collects: its layers, the count of solids, its
// component records (the first is the model's top record) and the scale to inches.
struct SuSolidExport {
    std::vector<SuExportLayer> layers;
    int nextLayerId = 0;
    int solidCount = 0;
    std::vector<SuComponentRecord> records;
    double scale = 1.0;
};

SuFaceRecord newSuFaceFromContour(const VertexNode* contour, int layer, double scale);
// The records of the facets, the last made first; a warped quadrilateral as (c0, c1, c2) and
// (c0, c2, c3).
std::vector<SuFaceRecord> newSuFacesFromFacets(const SolidFacetList& facets, int layer, double scale);
// The faces of a solid into a component named after the count of solids ("3dSolid%d"), kept
// once whatever the name's case, and its instance in the top record.
FacetingReport exportSolidFaces(SuSolidExport& state, const OdDbEntity& solid, double targetLength);

// The plane through three points (a unit normal and d, a x + b y + c z + d = 0); zeros when
// they are collinear.
void planeOf(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, double plane[4]);

} // namespace faceting
