// Geometry primitives of the module: points are three doubles (x, y, z), angles radians
// counter-clockwise from the x axis. Every test that decides "same point", "on a segment" or
// "collinear" works within the drawing tolerance gTolerance. Nothing here allocates.
//
// Points and vectors are passed and returned as GeomPoint values. The records, vertex nodes
// and result buffers of the module keep their points as three doubles (double[3]): such an
// array converts to a GeomPoint where one is asked for, and copyPoint writes a GeomPoint back.
// The host's variadic list builders (odutBuildList, gcedCommand) take a point as its address:
// pass data(), never the GeomPoint itself.
#pragma once

#include <array>
#include <cmath>

#include "ge/OdGe.h"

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

// A point or a vector of three doubles, indexed 0 (x), 1 (y), 2 (z). Like double[3] it is left
// uninitialised by default (GeomPoint p{} is the origin), so that it can sit in the vertex
// nodes' union and costs nothing where it is written at once.
class GeomPoint {
public:
    GeomPoint() = default;
    constexpr GeomPoint(double x, double y, double z = 0.0) : c_{x, y, z} {}
    // The three doubles that the module's records, vertex nodes and result buffers keep.
    constexpr GeomPoint(const double (&p)[3]) : c_{p[0], p[1], p[2]} {}
    constexpr GeomPoint(const std::array<double, 3>& p) : c_{p[0], p[1], p[2]} {}
    constexpr GeomPoint(const OdGePoint3d& p) : c_{p.x, p.y, p.z} {}
    constexpr GeomPoint(const OdGeVector3d& v) : c_{v.x, v.y, v.z} {}
    // The three doubles at p: a point inside a longer run of coordinates.
    static constexpr GeomPoint at(const double* p) { return {p[0], p[1], p[2]}; }

    constexpr double& operator[](int i) { return c_[i]; }
    constexpr double operator[](int i) const { return c_[i]; }
    constexpr double* data() { return c_; }
    constexpr const double* data() const { return c_; }
    constexpr double* begin() { return c_; }
    constexpr double* end() { return c_ + 3; }
    constexpr const double* begin() const { return c_; }
    constexpr const double* end() const { return c_ + 3; }
    constexpr OdGePoint3d toGePoint() const { return {c_[0], c_[1], c_[2]}; }
    // Exact comparison; arePointsCoincident compares within the drawing tolerance.
    constexpr bool operator==(const GeomPoint& o) const
    {
        return c_[0] == o.c_[0] && c_[1] == o.c_[1] && c_[2] == o.c_[2];
    }

private:
    double c_[3];
};
// A direction or an offset: the same three doubles.
using GeomVector = GeomPoint;

struct ArcRecord {
    GeomPoint center;
    double radius;
    double startAngle; // radians, the arc runs counter-clockwise from start to end
    double endAngle;
};

// Distances, angles, numbers.
inline double getDistance2d(const GeomPoint& a, const GeomPoint& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }
inline double getDistance3d(const GeomPoint& a, const GeomPoint& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// atan2(dy, dx) in [0, 2pi).
inline double getAngleFromDeltas(double dy, double dx)
{
    double a = std::atan2(dy, dx);
    if (a < 0.0) a += 6.283185307179586476925286766559;
    return a;
}
double getCcwSweep(double startAngle, double endAngle);
double getAngleBetweenDirections(const GeomPoint& p, const GeomPoint& q, const GeomPoint& r, const GeomPoint& s);
int areAnglesEqual(double a, double b);
double getPerpendicularAngleToward(const GeomPoint& base, double angle, const GeomPoint& target);
inline int isNearlyEqual(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }
// The pending operator of the expression evaluators: state 0 assign, 1 multiply, 2 divide (a
// divisor below 2^-23 gives 0), 3 leave (an operand has been seen); then 3.
void applyPendingMulDiv(int& state, double& accumulator, double value);
double getSlopeLength(double length, double angleDegrees);
// Direction from a to b in plan, in [0, 2pi).
inline double getAngle2d(const GeomPoint& a, const GeomPoint& b) { return getAngleFromDeltas(b[1] - a[1], b[0] - a[0]); }
// Point at a distance and direction from base in plan; z of the base kept.
inline GeomPoint getPolarPoint(const GeomPoint& base, double angle, double distance)
{
    return {base[0] + distance * std::cos(angle), base[1] + distance * std::sin(angle), base[2]};
}

// Points. copyPoint writes a point into three doubles of the module's records.
inline double* copyPoint(double* target, const GeomPoint& source)
{
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
    return target;
}
void copyPoints(const GeomPoint* source, GeomPoint* target, int count);
void swapPoints(GeomPoint& a, GeomPoint& b);
inline GeomPoint getMidpoint(const GeomPoint& a, const GeomPoint& b)
{
    return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0};
}
GeomPoint getFartherPoint(const GeomPoint& reference, const GeomPoint& p, const GeomPoint& q);
GeomPoint getNearerPoint(const GeomPoint& reference, const GeomPoint& p, const GeomPoint& q);
GeomPoint rotateOffsetAboutPoint(const GeomPoint& base, double angle, const GeomVector& vector);
// The points at the distance from base across the direction p->q: right of it first, then left.
std::array<GeomPoint, 2> offsetPointBothSides(const GeomPoint& p, const GeomPoint& q, const GeomPoint& base,
                                             double distance);
int isPointAtPolar(const GeomPoint& base, double distance, double angle, const GeomPoint& point);
GeomPoint projectPointOnLine2d(const GeomPoint& point, const GeomPoint& a, const GeomPoint& b);

// Point equality per coordinate within gTolerance; z compared only when withZ is set.
inline int arePointsCoincident(const GeomPoint& a, const GeomPoint& b, int withZ)
{
    if (std::fabs(a[0] - b[0]) > gTolerance || std::fabs(a[1] - b[1]) > gTolerance) return 0;
    if (withZ && std::fabs(a[2] - b[2]) > gTolerance) return 0;
    return 1;
}

// Collinearity: t bounds each cross-product component (an area, not a distance).
inline int arePointsCollinear(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, double t)
{
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    return isNearlyEqual(uy * vz, uz * vy, t) && isNearlyEqual(uz * vx, ux * vz, t) &&
           isNearlyEqual(ux * vy, uy * vx, t);
}
int arePointsCollinearByValue(GeomPoint a, GeomPoint b, GeomPoint c, double t);
inline int arePointsCollinear2d(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, double t)
{
    return std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) < t;
}
int areFourPointsCollinear(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d, double t);
int areFourPointsCollinearByValue(GeomPoint a, GeomPoint b, GeomPoint c, GeomPoint d, double t);
int areFourPointsCollinear2d(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d,
                             double t);
int areSegmentsParallel(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2);

// Segments continued by segments (c and d may be swapped so that c is the shared/nearer point).
int areSegmentsJoinedCollinear(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d,
                               double t);
int isCollinearContinuation(const GeomPoint& a, const GeomPoint& b, GeomPoint& c, GeomPoint& d, double t,
                            int foldBack);
int isCollinearWithinGap(const GeomPoint& a, const GeomPoint& b, GeomPoint& c, GeomPoint& d, double t, double gap);

// On-segment family.
inline int isPointOnSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    return std::fabs(getDistance3d(a, b) - (getDistance3d(a, p) + getDistance3d(p, b))) <= gTolerance;
}
inline int isPointOnSegment2d(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b, double t)
{
    return std::fabs(getDistance2d(a, b) - (getDistance2d(a, p) + getDistance2d(p, b))) <= t;
}
int isPointInsideSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b);
int isPointWithinSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b);
int isPointOnSegmentAwayFromEnds(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b, double distance);

// Intersections in plan. tol: point tolerance, vector tolerance (pass gGeTol).
// With segments set, both segments must hold the point; out z is 0.
int intersectLines2d(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2,
                     GeomPoint& out, const double (&tol)[2], int segments);
// Infinite lines (as the host's line intersection); out z is 0 on success.
int intersectInfiniteLines(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2,
                           GeomPoint& out);
int intersectLineCircle2d(const GeomPoint& a, const GeomPoint& b, const GeomPoint& center, double radius,
                          GeomPoint& out1, GeomPoint& out2);
// Two convex polygons in plan (either winding, z ignored) that overlap by more than `depth`
// along every direction that could part them: polygons that only touch, or share an edge, do
// not overlap.
bool convexPlanPolygonsOverlap(const GeomPoint* a, int na, const GeomPoint* b, int nb, double depth);

// Arcs.
void getArcEndPoints(const ArcRecord& arc, GeomPoint& outStart, GeomPoint& outEnd);
int isPointOnArc(const GeomPoint& point, const ArcRecord& arc, int checkRadius);
int joinArcsThroughPoint(const GeomPoint& point, const ArcRecord& arc1, const ArcRecord& arc2, ArcRecord& out);
int getArcCenterFromChordAndRise(const GeomPoint& p1, const GeomPoint& p2, double rise, GeomPoint& outCenter);

// Areas, planes, extremes.
double getQuadrilateralArea(const GeomPoint& p0, const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& p3);
// The plane a x + b y + c z + d = 0 through three consecutive points, (a, b, c) of unit length.
int getPlaneThroughPointArray(const std::array<GeomPoint, 3>& points, double& a, double& b, double& c, double& d);
int getPlaneThroughPoints(const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& p3, double& a, double& b,
                          double& c, double& d);
std::array<GeomPoint, 2> findFarthestPairOfFour(const GeomPoint& p0, const GeomPoint& p1, const GeomPoint& p2,
                                               const GeomPoint& p3);

// Arbitrary-axis frame of a normal (the entity coordinate system of arcs and polylines).
GeomPoint wcsToEcs(const GeomVector& normal, const GeomPoint& point);
GeomPoint ecsToWcs(const GeomVector& normal, const GeomPoint& point);
