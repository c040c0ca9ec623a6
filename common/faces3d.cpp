/*
 * Carries geometry between the drawing and the module's own lists: face records are made into
 * 3DFACE entities, and a lightweight polyline is copied into plain vertices from which the contour
 * segments are built.
 */
#include "common/faces3d.h"

#include <vector>

#include "common/triangulate.h"
#include "db/OdDb.h"
#include "host/gcdb.h"

int make3dFacesFromList(const char* layer, FaceListNode* faces, int colour)
{
    const std::vector<Face3dRecord> records = faceListToRecords(faces);
    // Freed before the first entity is made, so the loop below works from the records alone and a
    // failing status leaves no list behind.
    freePolygonList(faces);
    int status = RTNORM;
    for (const Face3dRecord& f : records) {
        resbuf* list = odutBuildList(RTDXF0, "3DFACE", 8, layer ? layer : "0", 62, faceColorOrByLayer(colour), 10,
                                     f.corner[0], 11, f.corner[1], 12, f.corner[2], 13, f.corner[3], 70, f.flags, 0);
        int made = gcdbEntMake(list);
        odutRelRb(list);
        // Only the first failure is kept; the loop goes on, so later faces are still made.
        if (made != RTNORM && status == RTNORM) status = made;
    }
    return status;
}

ContourSegment* readPolylineSegments(const ads_name polyline, const std::optional<GeomPoint>& point)
{
    OdDbPolyline* pl = nullptr;
    if (odOpenObject(pl, odNameToId(polyline), OdDb::kForRead) != eOk) return nullptr;
    std::vector<PolylineVertex> vertices(pl->numVerts());
    for (unsigned i = 0; i < vertices.size(); ++i) {
        OdGePoint2d p;
        pl->getPointAt(i, p);
        vertices[i] = {p.x, p.y, pl->getBulgeAt(i)};
    }
    const int closed = pl->isClosed() ? 1 : 0;
    const double elevation = pl->elevation();
    const OdGeVector3d n = pl->normal();
    pl->close();
    return polylineSegmentsFromVertices(vertices.data(), static_cast<int>(vertices.size()), closed, elevation,
                                        GeomVector(n), point);
}
