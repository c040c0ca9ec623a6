/*
 * Writes a solid's faces as POV-Ray polygons or collects them as SketchUp records. Both routes
 * find the layer name first, then let facetSolid push planar contours and curved facets into a
 * sink, PovSink or SuSink, which passes them to the functions for that format. POV-Ray text goes
 * straight to the stream; SketchUp faces gather in the sink and enter the shared SuSolidExport
 * state only after the whole solid is done. planeOf supplies the plane for both.
 */
#include "views3d/faceting/export_solid_faces.h"

#include <cmath>
#include <cstdio>

#include "common/geom.h"
#include "common/storey_layer.h"
#include "common/textline.h"
#include "db/OdDbSymbolTable.h"
#include "views3d/faceting/contour_faces.h"

namespace faceting {

namespace {

OdGePoint3d apply(const Matrix4x4& M, const OdGePoint3d& p)
{
    OdGePoint3d q;
    transformPoint(&M, &p.x, &q.x);
    return q;
}


// One polygon: its points, the first again at the end, then its material.
void polygon(std::ostream& out, const std::vector<OdGePoint3d>& points, PovMaterialWriter& materials,
             const std::string& layer)
{
    // Needs at least three points, already transformed, since the plane given to the material is
    // computed from them. appendPovPolygonPoints leaves the brace open so that the material text
    // falls inside it.
    std::string text;
    appendPovPolygonPoints(text, points.data(), static_cast<int>(points.size()));
    double plane[4];
    planeOf(points[0], points[1], points[2], plane);
    out << text << materials.materialText(plane, layer) << "}\n";
}

class PovSink final : public SolidFaceSink {
public:
    PovSink(std::ostream& out, const Matrix4x4& M, const std::string& layer, PovMaterialWriter& m)
        : out_(out), M_(M), layer_(layer), m_(m)
    {
    }
    void planarContour(const VertexNode* c) override { writePlanarSolidFace(out_, c, M_, layer_, m_); }
    void curvedFacets(const SolidFacetList& f) override { writeCurvedSolidFacets(out_, f, M_, layer_, m_); }

private:
    // The sink borrows its stream, matrix, layer and material writer; they must outlive the
    // facetSolid call that uses it.
    std::ostream& out_;
    const Matrix4x4& M_;
    const std::string& layer_;
    PovMaterialWriter& m_;
};

SuFaceRecord recordOf(const std::vector<OdGePoint3d>& points, const std::vector<int>& edges, int layer, double scale)
{
    SuFaceRecord r;
    r.layer = layer;
    // With fewer than three points the plane stays at its zeros. The loop below reads one edge
    // flag per point, so edges must be at least as long as points.
    if (points.size() >= 3) planeOf(points[0], points[1], points[2], r.plane);
    for (size_t i = 0; i < points.size(); ++i)
        r.corners.push_back({OdGePoint3d(points[i].x * scale, points[i].y * scale, points[i].z * scale), edges[i]});
    return r;
}

class SuSink final : public SolidFaceSink {
public:
    SuSink(int layer, double scale) : layer_(layer), scale_(scale) {}
    void planarContour(const VertexNode* c) override { faces.push_back(newSuFaceFromContour(c, layer_, scale_)); }
    void curvedFacets(const SolidFacetList& f) override
    {
        std::vector<SuFaceRecord> r = newSuFacesFromFacets(f, layer_, scale_);
        // Each batch arrives with its last facet first, but batches are appended, so they keep the
        // order in which the solid delivered them.
        faces.insert(faces.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
    }
    std::vector<SuFaceRecord> faces;

private:
    int layer_;
    double scale_;
};

} // namespace

void appendPovPolygonPoints(std::string& out, const OdGePoint3d* points, int count)
{
    out += "polygon {\n   ";
    out += std::to_string(count + 1);
    out += ',';
    // The index wraps to repeat the first point: three points announce 4 and write 0, 1, 2, 0. The
    // count must be at least 1, as it is also the divisor.
    for (int i = 0; i <= count; ++i) {
        const OdGePoint3d& p = points[i % count];
        out += " <";
        appendCFixed(out, p.x, 16);
        out += ", ";
        appendCFixed(out, p.y, 16);
        out += ", ";
        appendCFixed(out, p.z, 16);
        out += '>';
    }
}

bool exportLayerName(const OdDbEntity& solid, std::string& base)
{
    OdDbObjectPointer<OdDbLayerTableRecord> rec(solid.layerId(), OdDb::kForRead);
    if (!rec.object() || rec->isFrozen()) return false;
    std::string stripped;
    stripXrefPrefix(rec->getName(), stripped);
    getBaseLayerName(stripped, base);
    return true;
}

void writePlanarSolidFace(std::ostream& out, const VertexNode* contour, const Matrix4x4& M, const std::string& layer,
                          PovMaterialWriter& materials)
{
    // The faces are triangles whose fourth corner repeats the first, so three corners are enough.
    // Cutting happens in the solid's coordinates, and M is applied afterwards.
    for (const FourCornerFace& f : triangulateContour(contour))
        polygon(out, {apply(M, f.corners[0]), apply(M, f.corners[1]), apply(M, f.corners[2])}, materials, layer);
}

void writeCurvedSolidFacets(std::ostream& out, const SolidFacetList& facets, const Matrix4x4& M,
                            const std::string& layer, PovMaterialWriter& materials)
{
    for (const SolidFacet& f : facets) {
        const size_t n = f.vertices.size();
        if (n != 3 && n != 4) continue;
        SolidFacet t;
        for (const OdGePoint3d& p : f.vertices) t.vertices.push_back(apply(M, p));
        std::vector<OdGePoint3d>& c = t.vertices;
        // Tested after the transform, so gTolerance is measured in scene units; the SketchUp route
        // tests the untransformed facet and may decide differently when M scales.
        if (isWarpedFacet(t)) {
            polygon(out, {c[0], c[1], c[3]}, materials, layer);
            polygon(out, {c[1], c[2], c[3]}, materials, layer);
            continue;
        }
        if (n == 4) {
            // The fourth corner onto the plane of the first three, so that the polygon is flat.
            double plane[4];
            planeOf(c[0], c[1], c[2], plane);
            // The signed distance of the corner from the plane; moving back by it along the unit
            // normal lands on the plane. For the plane z = 0, a corner at height h gives d = h and
            // ends at z = 0. Only the transformed copy is changed.
            const double d = plane[0] * c[3].x + plane[1] * c[3].y + plane[2] * c[3].z + plane[3];
            c[3] -= OdGeVector3d(plane[0], plane[1], plane[2]) * d;
        }
        polygon(out, c, materials, layer);
    }
}

FacetingReport writeSolidPolygons(std::ostream& out, const OdDbEntity& solid, const Matrix4x4& M, double targetLength,
                                  PovMaterialWriter& materials)
{
    std::string layer;
    if (!exportLayerName(solid, layer)) return {};
    FacetingRules rules;
    rules.targetLength = targetLength;
    PovSink sink(out, M, layer, materials);
    return facetSolid(solid, rules, sink);
}

SuFaceRecord newSuFaceFromContour(const VertexNode* contour, int layer, double scale)
{
    std::vector<OdGePoint3d> points;
    std::vector<int> edges;
    // The contour stays one face with all its vertices and edge flags; nothing is triangulated
    // here.
    for (const VertexNode* v = contour; v; v = v->next) {
        points.emplace_back(v->x, v->y, v->z);
        edges.push_back(v->edge);
    }
    return recordOf(points, edges, layer, scale);
}

std::vector<SuFaceRecord> newSuFacesFromFacets(const SolidFacetList& facets, int layer, double scale)
{
    std::vector<SuFaceRecord> out;
    for (const SolidFacet& f : facets) {
        const std::vector<OdGePoint3d>& c = f.vertices;
        if (c.size() != 3 && c.size() != 4) continue;
        if (isWarpedFacet(f)) {
            // Inserting at the front reverses the order, so (c0, c2, c3) ends up before (c0, c1,
            // c2). The cut runs along c0-c2, whereas the POV-Ray writer cuts along c1-c3.
            out.insert(out.begin(), recordOf({c[0], c[1], c[2]}, {1, 1, 1}, layer, scale));
            out.insert(out.begin(), recordOf({c[0], c[2], c[3]}, {1, 1, 1}, layer, scale));
        } else {
            out.insert(out.begin(), recordOf(c, std::vector<int>(c.size(), 1), layer, scale));
        }
    }
    return out;
}

FacetingReport exportSolidFaces(SuSolidExport& state, const OdDbEntity& solid, double targetLength)
{
    std::string layer;
    if (!exportLayerName(solid, layer)) return {};
    int id = -1;
    // Layer names match whatever their case, so "Muri" and "MURI" share one id; a name not found
    // keeps -1 and gets the next free number.
    for (const SuExportLayer& l : state.layers)
        if (equalsNoCase(l.name, layer)) id = l.id;
    if (id < 0) {
        id = state.nextLayerId++;
        state.layers.push_back({layer, id});
    }
    FacetingRules rules;
    rules.targetLength = targetLength;
    // Set for this export only; writeSolidPolygons keeps the default of FacetingRules.
    rules.regionArcShortEdge = gTolerance * 0.01;
    SuSink sink(id, state.scale);
    const FacetingReport report = facetSolid(solid, rules, sink);
    // A solid without faces uses up no number and adds no component, though its layer has already
    // been registered.
    if (sink.faces.empty()) return report;
    // The top record must exist before a component is added, because instances go to the front
    // record.
    if (state.records.empty()) state.records.push_back({"", {}, {}});
    char name[32];
    std::snprintf(name, sizeof name, "3dSolid%d", state.solidCount++);
    // An identity matrix: the corners already hold their scaled positions, so the instance moves
    // nothing.
    SuInstanceRecord instance{name, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    bool known = false;
    for (const SuComponentRecord& r : state.records) known = known || equalsNoCase(r.name, name);
    if (!known) state.records.push_back({name, std::move(sink.faces), {}});
    state.records.front().instances.push_back(instance);
    return report;
}

void planeOf(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, double plane[4])
{
    OdGeVector3d n = (b - a).crossProduct(c - a);
    const double len = n.length();
    // Written as a negation so that a length that isn't a number also ends in the zero plane
    // instead of being divided by.
    if (!(len > 0.0)) {
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0;
        return;
    }
    n /= len;
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
    // Makes the first point satisfy the equation. For (0,0,2), (1,0,2), (0,1,2) the normal is
    // (0,0,1) and d is -2.
    plane[3] = -(n.x * a.x + n.y * a.y + n.z * a.z);
}

} // namespace faceting
