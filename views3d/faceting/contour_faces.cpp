/*
 * Cuts contours and facets into faces of at most four corners, each corner with a code that says
 * whether the edge leaving it is drawn. A contour is copied, moved into its own plane,
 * triangulated there and brought back to world coordinates; a facet needs no triangulation, only
 * the choice made by isWarpedFacet. Input that can't be handled yields an empty vector, not an
 * error.
 */
#include "views3d/faceting/contour_faces.h"

#include <cmath>
#include <cstdint>

#include "common/geom.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/triangulate.h"

namespace faceting {

std::vector<FourCornerFace> triangulateContour(const VertexNode* contour)
{
    std::vector<FourCornerFace> out;
    double a = 0, b = 0, c = 0, d = 0;
    if (!contour || !computePolygonPlane(contour, &a, &b, &c, &d)) return out;
    Matrix4x4 toWorld, toPlane;
    setPolygonCoordSystem(contour, &toWorld, a, b, c);
    if (!invertMatrix4(&toWorld, &toPlane)) return out;
    // The copy runs the other way round; the winding is set in the plane anyway.
    VertexNode* copy = nullptr;
    for (const VertexNode* v = contour; v; v = v->next) {
        VertexNode* n = newVertexNode(v->x, v->y, v->z, v->edge, v->data, v->index, v->mark);
        transformPoint(&toPlane, n->pt.data(), n->pt.data());
        n->next = copy;
        copy = n;
    }
    copy = forcePolygonWinding(1, copy, nullptr);
    int order = 0;
    for (VertexNode* v = copy; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(order++));
    // The loop leaves order at the number of vertices, so order - 1 is the last index given: 3 for
    // a contour of four.
    PolygonNode* faces = triangulateVertexListToFaceList(copy, order - 1, &toWorld);
    for (const PolygonNode* f = faces; f; f = f->next) {
        FourCornerFace face;
        int k = 0;
        for (const VertexNode* v = f->head; v && k < 4; v = v->next, ++k) {
            face.corners[k] = OdGePoint3d(v->x, v->y, v->z);
            face.codes[k] = v->edge == kEdgeInvisible ? 0 : 1;
        }
        if (k < 3) continue;
        // A triangle arrives with k = 3; its fourth corner closes it on the first, with no edge
        // drawn.
        for (; k < 4; ++k) {
            face.corners[k] = face.corners[0];
            face.codes[k] = 0;
        }
        out.push_back(face);
    }
    freePolygonList(faces);
    return out;
}

bool isWarpedFacet(const SolidFacet& facet)
{
    if (facet.vertices.size() != 4) return false;
    const OdGePoint3d* c = facet.vertices.data();
    OdGeVector3d n = (c[1] - c[0]).crossProduct(c[2] - c[0]);
    const double len = n.length();
    if (!(len > 0.0)) return false;
    // n isn't a unit vector, so the product is divided by its length to give a distance. If the
    // first three corners are collinear there is no plane, and the facet counts as not warped.
    return std::fabs((c[3] - c[0]).dotProduct(n) / len) > gTolerance;
}

std::vector<FourCornerFace> facetFaces(const SolidFacet& facet)
{
    const std::vector<OdGePoint3d>& c = facet.vertices;
    if (c.size() == 3) return {{{c[0], c[1], c[2], c[2]}, {1, 1, 1, 0}}};
    if (c.size() != 4) return {};
    if (!isWarpedFacet(facet)) return {{{c[0], c[1], c[2], c[3]}, {1, 1, 1, 1}}};
    return {{{c[0], c[1], c[3], c[0]}, {1, 0, 1, 1}}, {{c[1], c[2], c[3], c[1]}, {1, 0, 0, 1}}};
}

} // namespace faceting
