// Operations on closed polygons held as VertexNode lists, in plan unless said otherwise.
// Coincidence and on-segment tests use gTolerance.
#pragma once

#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"

// Cleaning; each returns the possibly new head, removed nodes are freed.
VertexNode* removeShortEdges(VertexNode* head, double length);
VertexNode* removeCollinearVertices(VertexNode* head, int sameFlag);
VertexNode* removeVerticesOnSegments(VertexNode* head);
VertexNode* removeMiddleCollinearVertices(VertexNode* head);
VertexNode* removeFlatVertices(VertexNode* head, double threshold);

// Orientation, plane, area.
int getPolygonWinding(const VertexNode* head); // 0 counter-clockwise, 1 clockwise (or empty)
VertexNode* forcePolygonWinding(int mode, VertexNode* head, int* reversed);
int computePolygonPlane(const VertexNode* head, double* a, double* b, double* c, double* d);
// Area in plan of a simple polygon, either orientation; -2 below 3 vertices, -1 when the user
// pressed Escape (the host's break check).
double computePolygonAreaByEars(const VertexNode* head);
// Signed area in plan (positive counter-clockwise).
double signedPolygonArea(const VertexNode* head);

// Point location. Modes: 0 boundary ignored, 1 a boundary point gives 2, 2 it gives 0.
int pointInPolygon(const GeomPoint& point, const VertexNode* head, int mode);
int isPointInsideByInsertion(const GeomPoint& point, VertexNode* head, int onEdgeAnswer);

// Common area of A and B; both lists are consumed and their heads set to null.
PolygonNode* intersectPolygons(VertexNode** a, VertexNode** b);

// Joins an outer contour (first node) with its holes into one contour of references to the
// input vertices (free it with freePolygonNodes). Holes that no bridge can reach are left out
// and counted in *unbridged (when given); they stay at the end of the input list.
PolygonNode* bridgeHolesIntoContour(PolygonNode* rings, int* unbridged = nullptr);
int segmentCrossesContour(const PolygonNode* refs, const VertexNode* a, const VertexNode* b, const VertexNode* c);

// Crossing tests (segments in plan, within gGeTol).
int segmentCrossesPolygonList(const VertexNode* a, const VertexNode* b, const PolygonNode* list);
int isSimplePolygon(const VertexNode* head);
int segmentCrossesPolygon(const VertexNode* head, const VertexNode* a, const VertexNode* b, const VertexNode* c);
int segmentCrossesPolygonAwayFromEnds(const VertexNode* head, const VertexNode* a, const VertexNode* b,
                                      const VertexNode* c);

// Equal in x and in y within t (each coordinate apart by no more than t).
bool isSamePoint2dWithin(const GeomPoint& a, const GeomPoint& b, double t);
// Whether polygon A lies within polygon B in plan, boundaries within 100 x gTolerance counting
// as touching: 1 inside (touching B's boundary allowed), 0 when a vertex of B lies strictly
// inside A, a vertex of A outside B, or a stretch of an edge of A between two meetings with
// B's boundary runs outside B. A that lies wholly on B's boundary is decided by a point
// strictly inside A.
int isPolygonInsidePolygon(const VertexNode* a, const VertexNode* b);
int isPolygonInsidePolygon(const std::vector<GeomPoint>& a, const std::vector<GeomPoint>& b);
