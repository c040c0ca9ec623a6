/*
 * Carries a 3DSOLID into the list of scanned faces of the view. addSolidFaces runs the faceting
 * with a ViewSolidSink, which passes contours and facets on as they arrive. Both are broken into
 * four-corner faces, and projectFace moves these into view coordinates and cuts them at z = 0.
 * addScanFaces then reduces faces with coinciding corners to triangles and appends the result to
 * e.lists.scanFaces.
 */
#include "views3d/faceting/view_engine_faces.h"

#include "common/geom.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "views3d/faceting/contour_faces.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_scan.h"

namespace sections {

namespace {

bool same(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(a, b, 1) != 0; }

// A face in world coordinates taken by M and V and cut at the section plane.
void projectFace(CSezione& e, FourCornerFace f, const Matrix4x4& M, const std::string& layer, int colour)
{
    // Counts the corners behind the section plane; a corner exactly at z = 0 is not one of them.
    // Four drop the face, none keeps it whole, and one to three send it through the clipping,
    // which can leave several pieces.
    int below = 0;
    for (OdGePoint3d& c : f.corners) {
        // M has to come before e.V, since the cut at z = 0 is made in view coordinates. The face
        // was passed by value, so its corners can be overwritten.
        transformPoint(&M, &c.x, &c.x);
        transformPoint(&e.V, &c.x, &c.x);
        below += c.z < 0.0 ? 1 : 0;
    }
    if (below == 4) return;
    FacePieces kept;
    if (below == 0)
        kept.add(f);
    else
        kept = clipFaceAtPlane(f, 0.0);
    addScanFaces(e, kept.faces.data(), kept.count, layer, colour);
}

// The view engine's consumer of one solid's faceting.
class ViewSolidSink final : public faceting::SolidFaceSink {
public:
    // M is kept by reference and has to outlive the sink, while the layer name is the sink's own.
    ViewSolidSink(CSezione& e, const Matrix4x4& M, std::string layer, int colour)
        : e_(e), M_(M), layer_(std::move(layer)), colour_(colour)
    {
    }
    void planarContour(const VertexNode* contour) override { projectPlanarSolidFace(e_, contour, M_, layer_, colour_); }
    void curvedFacets(const faceting::SolidFacetList& facets) override
    {
        projectCurvedSolidFacets(e_, facets, M_, layer_, colour_);
    }

private:
    CSezione& e_;
    const Matrix4x4& M_;
    std::string layer_;
    int colour_;
};

} // namespace

void addScanFaces(CSezione& e, const FourCornerFace* faces, int count, const std::string& layer, int colour)
{
    for (int k = 0; k < count; ++k) {
        // A copy, because the axonometric case moves the corners while the caller's faces are
        // const.
        std::array<OdGePoint3d, 4> c = faces[k].corners;
        const std::array<int, 4>& q = faces[k].codes;
        // Done before the corners are compared, so coincidence is judged on the coordinates that
        // get stored.
        if (e.axonometric)
            for (OdGePoint3d& p : c) {
                transformPoint(&e.Vinv, &p.x, &p.x);
                transformPoint(&e.W, &p.x, &p.x);
            }
        // Index of the first corner that coincides with its successor, corner 3 being followed by
        // corner 0; 4 means there is none.
        int j = 4;
        for (int i = 0; i < 4 && j == 4; ++i)
            if (same(c[i], c[(i + 1) % 4])) j = i;
        ScanFace s;
        s.layer = layer;
        s.colour = colour;
        const OdGePoint3d O(0, 0, 0);
        switch (j) {
        case 4:
            s.corners = c;
            s.codes = q;
            s.triangle = false;
            break;
        case 0:
            // Corners 0 and 1 are one point here, so the triangle is 2, 3, 1. Code k belongs to
            // the edge from corner k to the next, so q[0] goes with the edge that vanished. The
            // continue leaves the switch as well and skips the push_back below.
            if (same(c[2], c[3]) || same(c[0], c[2]) || same(c[0], c[3])) continue;
            s.corners = {c[2], c[3], c[1], O};
            s.codes = {q[2], q[3], q[1], 0};
            break;
        case 1:
            // Corners 0 and 1 are known to differ, or the search would have stopped at 0.
            if (same(c[0], c[3]) || same(c[1], c[3])) continue;
            s.corners = {c[3], c[0], c[2], O};
            s.codes = {q[3], q[0], q[2], 0};
            break;
        case 2:
            if (same(c[2], c[0])) continue;
            // The fourth corner is a filler at the origin with code 0.
            s.corners = {c[0], c[1], c[3], O};
            s.codes = {q[0], q[1], q[3], 0};
            break;
        default:
            if (same(c[3], c[1])) continue;
            s.corners = {c[1], c[2], c[0], O};
            s.codes = {q[1], q[2], q[0], 0};
            break;
        }
        e.lists.scanFaces.push_back(std::move(s));
    }
}

void projectPlanarSolidFace(CSezione& e, const VertexNode* contour, const Matrix4x4& M, const std::string& layer,
                            int colour)
{
    for (const FourCornerFace& f : faceting::triangulateContour(contour)) projectFace(e, f, M, layer, colour);
}

void projectCurvedSolidFacets(CSezione& e, const faceting::SolidFacetList& facets, const Matrix4x4& M,
                              const std::string& layer, int colour)
{
    for (const faceting::SolidFacet& facet : facets)
        for (const FourCornerFace& f : faceting::facetFaces(facet)) projectFace(e, f, M, layer, colour);
}

void addSolidFaces(CSezione& e, const OdDbEntity& solid, const Matrix4x4& M)
{
    const ScanLayer layer = scanLayerOf(e, solid.layerId());
    // Returns before the solid is exploded, so a frozen or unreadable layer costs nothing and
    // prints no message.
    if (!layer.readable || layer.frozen) return;
    e.viewLayerNumber(layer.name);
    faceting::FacetingRules rules;
    // regionArcShortEdge keeps its default of 0, so the divisions of region arcs lose no short
    // edges here.
    rules.targetLength = e.settings.curveApproximation;
    ViewSolidSink sink(e, M, layer.name, layer.colour);
    const faceting::FacetingReport report = faceting::facetSolid(solid, rules, sink);
    const std::string message = faceting::facetingMessage(report, solid.objectId().handle().ascii());
    // Printed through "%s" so that a percent sign in the text is not read as a format.
    if (!message.empty()) gcutPrintf("%s", message.c_str());
}

} // namespace sections
