// Operations on closed polygons held as VertexNode lists, in plan unless said otherwise.
// Coincidence and on-segment tests use gTolerance.
#pragma once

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
// Whether polygon A lies within polygon B in plan: no vertex of B strictly inside A, no vertex
// of A outside B, and between two points where an edge of A meets B's boundary (farther apart
// than gTolerance) the midpoint is not outside B. A polygon equal to B lies within it.
bool isPolygonInsidePolygon(const VertexNode* a, const VertexNode* b);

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
