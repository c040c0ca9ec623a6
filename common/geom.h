// Geometry primitives of the module: points are three doubles (x, y, z), angles radians
// counter-clockwise from the x axis. Every test that decides "same point", "on a segment" or
// "collinear" works within the drawing tolerance gTolerance. Nothing here allocates.
#pragma once

#include <array>

// Geometric tolerance of the current drawing: unit factor (drawing units per centimetre) x 0.001.
extern double gTolerance;
// Point and vector tolerance handed to segment intersections, and their squares.
extern double gGeTol[2];
extern double gGeTolSquared[2];
// pi, acos(-1).
extern const double gPi;

// Fixed epsilon for degenerate cases that do not depend on the drawing unit (2^-23).
inline constexpr double kGeomEpsilon = 1.1920928955078125e-7;
// Unit factor used when the drawing's own cannot be read.
inline constexpr double kDefaultUnitFactor = 0.1;

// Sets gTolerance, gGeTol and gGeTolSquared from a drawing-unit factor; a factor that is not a
// positive finite number falls back to kDefaultUnitFactor. Returns the new gTolerance.
double setGeometricTolerance(double unitFactor);

// A point passed by value (the "...ByValue" variants).
using GeomPoint = std::array<double, 3>;

struct ArcRecord {
    double center[3];
    double radius;
    double startAngle; // radians, the arc runs counter-clockwise from start to end
    double endAngle;
};

// Distances, angles, numbers.
double getDistance2d(const double* a, const double* b);
double getDistance3d(const double* a, const double* b);
double getAngleFromDeltas(const double* dy, const double* dx);
double getCcwSweep(double startAngle, double endAngle);
double getAngleBetweenDirections(const double* p, const double* q, const double* r, const double* s);
int areAnglesEqual(const double* a, const double* b);
double getPerpendicularAngleToward(const double* base, double angle, const double* target);
int isNearlyEqual(double a, double b, double tolerance);
// The pending operator of the expression evaluators: state 0 assign, 1 multiply, 2 divide (a
// divisor below 2^-23 gives 0), 3 leave (an operand has been seen); then 3.
void applyPendingMulDiv(int& state, double& accumulator, double value);
double getSlopeLength(double length, double angleDegrees);
// Direction from a to b in plan, in [0, 2pi).
double getAngle2d(const double* a, const double* b);
// Point at a distance and direction from base in plan; z of the base kept.
void getPolarPoint(const double* base, double angle, double distance, double* out);

// Points.
double* copyPoint(double* target, const double* source);
void copyPoints(const double* source, double* target, int count);
void swapPoints(double* a, double* b);
void getMidpoint(const double* a, const double* b, double* out);
void getFartherPoint(const double* reference, const double* p, const double* q, double* out);
void getNearerPoint(const double* reference, const double* p, const double* q, double* out);
void rotateOffsetAboutPoint(const double* base, double angle, const double* vector, double* out);
// out receives two points (six doubles): right of p->q first, then left.
void offsetPointBothSides(const double* p, const double* q, const double* base, double distance, double* out);
int isPointAtPolar(const double* base, double distance, double angle, const double* point);
void projectPointOnLine2d(const double* point, const double* a, const double* b, double* out);

// Point equality per coordinate within gTolerance; z compared only when withZ is set.
int arePointsCoincident(const double* a, const double* b, int withZ);

// Collinearity: t bounds each cross-product component (an area, not a distance).
int arePointsCollinear(const double* a, const double* b, const double* c, double t);
int arePointsCollinearByValue(GeomPoint a, GeomPoint b, GeomPoint c, double t);
int arePointsCollinear2d(const double* a, const double* b, const double* c, double t);
int areFourPointsCollinear(const double* a, const double* b, const double* c, const double* d, double t);
int areFourPointsCollinearByValue(GeomPoint a, GeomPoint b, GeomPoint c, GeomPoint d, double t);
int areFourPointsCollinear2d(const double* a, const double* b, const double* c, const double* d, double t);
int areSegmentsParallel(const double* a1, const double* a2, const double* b1, const double* b2);

// Segments continued by segments (c and d may be swapped so that c is the shared/nearer point).
int areSegmentsJoinedCollinear(const double* a, const double* b, const double* c, const double* d, double t);
int isCollinearContinuation(const double* a, const double* b, double* c, double* d, double t, int foldBack);
int isCollinearWithinGap(const double* a, const double* b, double* c, double* d, double t, double gap);

// On-segment family.
int isPointOnSegment(const double* p, const double* a, const double* b);
int isPointOnSegment2d(const double* p, const double* a, const double* b, double t);
int isPointInsideSegment(const double* p, const double* a, const double* b);
int isPointWithinSegment(const double* p, const double* a, const double* b);
int isPointOnSegmentAwayFromEnds(const double* p, const double* a, const double* b, double distance);

// Intersections in plan. tol: point tolerance, vector tolerance (pass gGeTol).
// With segments set, both segments must hold the point; out z is 0.
int intersectLines2d(const double* a1, const double* a2, const double* b1, const double* b2, double* out,
                     const double* tol, int segments);
// Infinite lines (as the host's line intersection); out z is 0 on success.
int intersectInfiniteLines(const double* a1, const double* a2, const double* b1, const double* b2, double* out);
int intersectLineCircle2d(const double* a, const double* b, const double* center, double radius, double* out1,
                          double* out2);
// Two convex polygons in plan (either winding, z ignored) that overlap by more than `depth`
// along every direction that could part them: polygons that only touch, or share an edge, do
// not overlap.
bool convexPlanPolygonsOverlap(const GeomPoint* a, int na, const GeomPoint* b, int nb, double depth);

// Arcs.
void getArcEndPoints(const ArcRecord* arc, double* outStart, double* outEnd);
int isPointOnArc(const double* point, const ArcRecord* arc, int checkRadius);
int joinArcsThroughPoint(const double* point, const ArcRecord* arc1, const ArcRecord* arc2, ArcRecord* out);
int getArcCenterFromChordAndRise(const double* p1, const double* p2, double rise, double* outCenter);

// Areas, planes, extremes.
double getQuadrilateralArea(const double* p0, const double* p1, const double* p2, const double* p3);
int getPlaneThroughPointArray(const double* points /* 9 doubles */, double* a, double* b, double* c, double* d);
int getPlaneThroughPoints(const double* p1, const double* p2, const double* p3, double* a, double* b, double* c,
                          double* d);
// out receives two points (six doubles).
void findFarthestPairOfFour(const double* p0, const double* p1, const double* p2, const double* p3, double* out);

// Arbitrary-axis frame of a normal (the entity coordinate system of arcs and polylines).
void wcsToEcs(const double* normal, const double* point, double* out);
void ecsToWcs(const double* normal, const double* point, double* out);
