/*
 * Computes the module's plan and space geometry on plain values: sweeps, tolerance tests,
 * intersections, arcs, areas, planes and entity frames. The shared state is the set of tolerance
 * globals, which setGeometricTolerance rewrites together, so it has to run before tests that
 * should follow the drawing's unit. Larger functions build on smaller ones: the arc tests rest on
 * getCcwSweep, the arc centre on intersectInfiniteLines and that on intersectLines2d. When an
 * intersection, plane or arc centre function answers 0 its outputs are left unwritten, whereas
 * joinArcsThroughPoint writes its result either way.
 */
#include "common/geom.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Until setGeometricTolerance runs, gTolerance is 0.1 x 0.001 = 0.0001, while the intersection
// tolerances below start at the much tighter 1e-10.
double gTolerance = kDefaultUnitFactor * 0.001;
double gGeTol[2] = {1e-10, 1e-10};
double gGeTolSquared[2] = {1e-20, 1e-20};
const double gPi = std::acos(-1.0);

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

inline double sq(double v) { return v * v; }
} // namespace

double setGeometricTolerance(double unitFactor)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also falls
    // back; isfinite then catches infinity.
    if (!(unitFactor > 0.0) || !std::isfinite(unitFactor)) unitFactor = kDefaultUnitFactor;
    gTolerance = unitFactor * 0.001;
    gGeTol[0] = gGeTol[1] = gTolerance;
    gGeTolSquared[0] = gGeTolSquared[1] = gTolerance * gTolerance;
    return gTolerance;
}

// Counter-clockwise turn from a to b. Each angle is corrected by one turn at most, so inputs must
// lie between -2pi and 4pi. From 3pi/2 to pi/2 the sweep passes the x axis and gives 2pi + pi/2 -
// 3pi/2 = pi. Equal angles give 0, not a full turn.
double getCcwSweep(double a, double b)
{
    if (a > kTwoPi) a -= kTwoPi;
    if (a < 0.0) a += kTwoPi;
    if (b > kTwoPi) b -= kTwoPi;
    if (b < 0.0) b += kTwoPi;
    if (std::fabs(a - b) < kGeomEpsilon) return 0.0;
    double s = a < b ? b - a : kTwoPi + b - a;
    if (s > kTwoPi) s -= kTwoPi;
    return s;
}

// Counter-clockwise turn from direction p->q to direction r->s. It is not the smaller angle
// between them: from pi/2 to 0 the difference -pi/2 becomes 3pi/2.
double getAngleBetweenDirections(const GeomPoint& p, const GeomPoint& q, const GeomPoint& r, const GeomPoint& s)
{
    double a = getAngle2d(r, s) - getAngle2d(p, q);
    if (a < 0.0) a += kTwoPi;
    return a;
}

// Comparing cosine and sine makes angles a whole turn apart equal, such as 0 and 2pi. Both are
// needed, since the cosine alone cannot tell a from -a.
int areAnglesEqual(double a, double b)
{
    return std::fabs(std::cos(a) - std::cos(b)) <= gTolerance && std::fabs(std::sin(a) - std::sin(b)) <= gTolerance;
}

// Steps one unit to either side of base and takes the side that ends nearer the target; a tie goes
// right. The angle is not brought into [0, 2pi): angle 0 with a target below gives -pi/2.
double getPerpendicularAngleToward(const GeomPoint& base, double angle, const GeomPoint& target)
{
    double left = angle + gPi / 2.0, right = angle - gPi / 2.0;
    return getDistance3d(getPolarPoint(base, left, 1.0), target) < getDistance3d(getPolarPoint(base, right, 1.0), target)
               ? left
               : right;
}

double getSlopeLength(double length, double angleDegrees) { return length / std::cos(angleDegrees * gPi / 180.0); }

void applyPendingMulDiv(int& state, double& accumulator, double value)
{
    switch (state) {
    case 0:
        accumulator = value;
        break;
    case 1:
        accumulator *= value;
        break;
    case 2:
        accumulator = std::fabs(value) < kGeomEpsilon ? 0.0 : accumulator / value;
        break;
    default:
        break;
    }
    // An operand that follows without a new operator meets state 3 and is ignored, so the caller
    // has to set 1 or 2 between operands.
    state = 3;
}

void copyPoints(const GeomPoint* source, GeomPoint* target, int count)
{
    for (int i = 0; i < count; ++i) target[i] = source[i];
}

void swapPoints(GeomPoint& a, GeomPoint& b) { std::swap(a, b); }

GeomPoint getFartherPoint(const GeomPoint& reference, const GeomPoint& p, const GeomPoint& q)
{
    return getDistance3d(reference, p) > getDistance3d(reference, q) ? p : q;
}

GeomPoint getNearerPoint(const GeomPoint& reference, const GeomPoint& p, const GeomPoint& q)
{
    return getDistance3d(reference, p) < getDistance3d(reference, q) ? p : q;
}

GeomPoint rotateOffsetAboutPoint(const GeomPoint& base, double angle, const GeomVector& v)
{
    double c = std::cos(angle), s = std::sin(angle);
    return {base[0] + v[0] * c - v[1] * s, base[1] + v[0] * s + v[1] * c, v[2]};
}

std::array<GeomPoint, 2> offsetPointBothSides(const GeomPoint& p, const GeomPoint& q, const GeomPoint& base,
                                             double distance)
{
    double ang = getAngle2d(p, q);
    return {getPolarPoint(base, ang - gPi / 2.0, distance), getPolarPoint(base, ang + gPi / 2.0, distance)};
}

int isPointAtPolar(const GeomPoint& base, double distance, double angle, const GeomPoint& point)
{
    return arePointsCoincident(getPolarPoint(base, angle, distance), point, 1);
}

// t is the foot's position along a-b as a fraction and is not clamped, so the foot may lie beyond
// either end. For (3,4) on (0,0)-(10,0), t = 30 / 100 = 0.3 and the foot is (3,0). When a and b
// coincide in plan the result takes a's x and y.
GeomPoint projectPointOnLine2d(const GeomPoint& point, const GeomPoint& a, const GeomPoint& b)
{
    double dx = b[0] - a[0], dy = b[1] - a[1];
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((point[0] - a[0]) * dx + (point[1] - a[1]) * dy) / len2 : 0.0;
    return {a[0] + t * dx, a[1] + t * dy, point[2]};
}

int arePointsCollinearByValue(GeomPoint a, GeomPoint b, GeomPoint c, double t) { return arePointsCollinear(a, b, c, t); }

// All four triples are tested because one with two coincident points passes whatever the third is.
// If a equals b, the first two tests say nothing and only b-c-d and a-c-d can find a point off the
// line.
int areFourPointsCollinear(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d, double t)
{
    return arePointsCollinear(a, b, c, t) && arePointsCollinear(a, b, d, t) && arePointsCollinear(b, c, d, t) &&
           arePointsCollinear(a, c, d, t);
}

int areFourPointsCollinearByValue(GeomPoint a, GeomPoint b, GeomPoint c, GeomPoint d, double t)
{
    return areFourPointsCollinear(a, b, c, d, t);
}

int areFourPointsCollinear2d(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d,
                             double t)
{
    return arePointsCollinear2d(a, b, c, t) && arePointsCollinear2d(a, b, d, t) && arePointsCollinear2d(b, c, d, t) &&
           arePointsCollinear2d(a, c, d, t);
}

// The cross product is not divided by the lengths, so the angle allowed shrinks as the segments
// grow, and a zero-length segment counts as parallel to any other.
int areSegmentsParallel(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2)
{
    double ux = a1[0] - a2[0], uy = a1[1] - a2[1], uz = a1[2] - a2[2];
    double vx = b1[0] - b2[0], vy = b1[1] - b2[1], vz = b1[2] - b2[2];
    return std::fabs(uy * vz - uz * vy) < gTolerance && std::fabs(uz * vx - ux * vz) < gTolerance &&
           std::fabs(ux * vy - uy * vx) < gTolerance;
}

int areSegmentsJoinedCollinear(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d,
                               double t)
{
    if (!areFourPointsCollinear(a, b, c, d, t)) return 0;
    return arePointsCoincident(b, c, 1) || arePointsCoincident(b, d, 1);
}

int isCollinearContinuation(const GeomPoint& a, const GeomPoint& b, GeomPoint& c, GeomPoint& d, double t,
                            int foldBack)
{
    if (!areFourPointsCollinear(a, b, c, d, t)) return 0;
    int bc = arePointsCoincident(b, c, 1), bd = arePointsCoincident(b, d, 1);
    if (!bc && !bd) return 0;
    if (foldBack && bd && isPointOnSegment2d(c, a, b, gTolerance)) return 0;
    // After a 1 the caller can rely on c being the joint at b and d the far end; on a 0 neither
    // point has been touched.
    if (bd) swapPoints(c, d);
    return 1;
}

int isCollinearWithinGap(const GeomPoint& a, const GeomPoint& b, GeomPoint& c, GeomPoint& d, double t, double gap)
{
    if (!areFourPointsCollinear(a, b, c, d, t)) return 0;
    double dc = getDistance3d(b, c), dd = getDistance3d(b, d);
    // Strictly nearer: at equal distances c and d keep their order.
    bool nearerIsD = dd < dc;
    if ((nearerIsD ? dd : dc) > gap) return 0;
    if (nearerIsD) swapPoints(c, d);
    return 1;
}

int isPointInsideSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    // The segment test bounds the detour a-p-b against a-b, not the sideways distance. At the
    // middle of a segment 100 long, a point 0.05 off adds only about 0.00005.
    return isPointOnSegment(p, a, b) && !arePointsCoincident(p, a, 1) && !arePointsCoincident(p, b, 1);
}

int isPointWithinSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    return isPointInsideSegment(p, a, b);
}

int isPointOnSegmentAwayFromEnds(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b, double distance)
{
    return isPointOnSegment2d(p, a, b, gTolerance) && getDistance2d(p, a) > distance && getDistance2d(p, b) > distance;
}

// Solves a1 + t u = b1 + s v by cross products. For (0,0)-(4,0) and (1,-1)-(1,3), cross is 16 and
// t = 4 / 16 = 0.25, which gives (1,0). Segments no longer than tol[0] are refused first, so the
// divisions by the lengths below are defined.
int intersectLines2d(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2,
                     GeomPoint& out, const double (&tol)[2], int segments)
{
    double ux = a2[0] - a1[0], uy = a2[1] - a1[1];
    double vx = b2[0] - b1[0], vy = b2[1] - b1[1];
    double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
    if (lu <= tol[0] || lv <= tol[0]) return 0;
    double cross = ux * vy - uy * vx;
    // Cross over both lengths is the sine of the angle between the lines, so tol[1] limits the
    // angle whatever the lengths are.
    if (std::fabs(cross) <= tol[1] * lu * lv) return 0; // parallel
    double wx = b1[0] - a1[0], wy = b1[1] - a1[1];
    double t = (wx * vy - wy * vx) / cross; // along a
    if (segments) {
        double s = (wx * uy - wy * ux) / cross; // along b
        // tol[0] is a distance and t and s are fractions, so it is divided by each length to let a
        // segment reach the same distance past its ends.
        double mt = tol[0] / lu, ms = tol[0] / lv;
        if (t < -mt || t > 1.0 + mt || s < -ms || s > 1.0 + ms) return 0;
    }
    out[0] = a1[0] + t * ux;
    out[1] = a1[1] + t * uy;
    out[2] = 0.0;
    return 1;
}

int intersectInfiniteLines(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2,
                           GeomPoint& out)
{
    // Fixed tolerances keep this independent of the drawing unit; with gGeTol, lines at a very
    // small angle would already count as parallel.
    static const double tol[2] = {1e-12, 1e-12};
    return intersectLines2d(a1, a2, b1, b2, out, tol, 0);
}

namespace {
// The real roots of qa u^2 + qb u + qc = 0, the larger-numerator one first; false when none.
bool quadraticRoots(double qa, double qb, double qc, double& u1, double& u2)
{
    // qa must not be zero; the callers pass 1 or 1 + m^2. A tangent line has disc = 0 and gives
    // the same root twice.
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0) return false;
    const double r = std::sqrt(disc);
    u1 = (-qb + r) / (2.0 * qa);
    u2 = (-qb - r) / (2.0 * qa);
    return true;
}
} // namespace

// Treats a-b as an infinite line, so the points may lie outside the segment. For the circle of
// radius 5 about the origin and the line y = 3, the roots of x^2 - 16 = 0 give (4,3) and then
// (-4,3). A tangent still answers 1, with both points equal.
int intersectLineCircle2d(const GeomPoint& a, const GeomPoint& b, const GeomPoint& center, double radius,
                          GeomPoint& out1, GeomPoint& out2)
{
    if (getDistance3d(a, b) < gTolerance || radius < gTolerance) return 0;
    double f = -2.0 * center[0], l = -2.0 * center[1];
    double g = center[0] * center[0] + center[1] * center[1] - radius * radius;
    double dx = b[0] - a[0], dy = b[1] - a[1];
    // A tiny difference is set to exactly 0 to choose the vertical or horizontal case below, which
    // avoids a slope from dividing by a near-zero dx.
    if (std::fabs(dx) < gTolerance) dx = 0.0;
    if (std::fabs(dy) < gTolerance) dy = 0.0;
    // The circle is x^2 + y^2 + f x + l y + g = 0; the line gives one coordinate of the other.
    double x1, y1, x2, y2;
    if (dx == 0.0) {
        const double x = a[0];
        if (!quadraticRoots(1.0, l, x * x + f * x + g, y1, y2)) return 0;
        x1 = x2 = x;
    } else if (dy == 0.0) {
        const double y = a[1];
        if (!quadraticRoots(1.0, f, y * y + l * y + g, x1, x2)) return 0;
        y1 = y2 = y;
    } else {
        const double m = dy / dx, o = a[1] - m * a[0];
        if (!quadraticRoots(1.0 + m * m, 2.0 * m * o + f + l * m, o * o + o * l + g, x1, x2)) return 0;
        y1 = m * x1 + o;
        y2 = m * x2 + o;
    }
    out1 = {x1, y1, center[2]};
    out2 = {x2, y2, center[2]};
    return 1;
}

void getArcEndPoints(const ArcRecord& arc, GeomPoint& outStart, GeomPoint& outEnd)
{
    outStart = getPolarPoint(arc.center, arc.startAngle, arc.radius);
    outEnd = getPolarPoint(arc.center, arc.endAngle, arc.radius);
}

namespace {

// Whether an edge of `a` parts the two: their projections on its normal overlap by `depth` at
// most.
bool edgeParts(const GeomPoint* a, int na, const GeomPoint* b, int nb, double depth)
{
    for (int i = 0; i < na; ++i) {
        const GeomPoint& p = a[i];
        const GeomPoint& q = a[(i + 1) % na];
        const double nx = q[1] - p[1], ny = p[0] - q[0];
        const double len = std::hypot(nx, ny);
        // An edge without length has no normal to project on.
        if (len <= kGeomEpsilon) continue;
        double amin = HUGE_VAL, amax = -HUGE_VAL, bmin = HUGE_VAL, bmax = -HUGE_VAL;
        for (int k = 0; k < na; ++k) {
            const double t = (a[k][0] * nx + a[k][1] * ny) / len;
            amin = std::min(amin, t), amax = std::max(amax, t);
        }
        for (int k = 0; k < nb; ++k) {
            const double t = (b[k][0] * nx + b[k][1] * ny) / len;
            bmin = std::min(bmin, t), bmax = std::max(bmax, t);
        }
        // Dividing by len made the projections true distances, so depth is in drawing units. Unit
        // squares that share an edge overlap by 0 across it and are parted even at depth 0; a gap
        // gives a negative overlap.
        if (std::min(amax, bmax) - std::max(amin, bmin) <= depth) return true;
    }
    return false;
}

} // namespace

// Separating axis test: convex polygons are apart exactly when the normal of some edge parts them.
// That edge may belong to either polygon, hence the two calls. A concave outline could be reported
// as overlapping when it is not.
bool convexPlanPolygonsOverlap(const GeomPoint* a, int na, const GeomPoint* b, int nb, double depth)
{
    if (na < 3 || nb < 3) return false;
    return !edgeParts(a, na, b, nb, depth) && !edgeParts(b, nb, a, na, depth);
}

// A direction inside the arc splits its sweep into two parts that add up to the whole; outside,
// the parts come to a full turn more. For an arc from 0 to pi/2, direction pi/4 gives pi/4 + pi/4,
// while direction pi gives pi + 3pi/2. Without checkRadius only the direction counts.
int isPointOnArc(const GeomPoint& point, const ArcRecord& arc, int checkRadius)
{
    double dir = getAngle2d(arc.center, point);
    double whole = getCcwSweep(arc.startAngle, arc.endAngle);
    double parts = getCcwSweep(arc.startAngle, dir) + getCcwSweep(dir, arc.endAngle);
    if (std::fabs(whole - parts) > gTolerance) return 0;
    if (checkRadius && std::fabs(getDistance2d(arc.center, point) - arc.radius) > gTolerance) return 0;
    return 1;
}

// Joins two arcs taken to lie on one circle, since centre and radius come from arc1 alone. The
// longer candidate is tried first: arcs 0 to pi/2 and pi/2 to pi give 0 to pi before the empty
// pi/2 to pi/2. On a 0, out holds the other candidate, which has not been tested against the
// point.
int joinArcsThroughPoint(const GeomPoint& point, const ArcRecord& arc1, const ArcRecord& arc2, ArcRecord& out)
{
    ArcRecord j1 = arc1, j2 = arc1;
    j1.endAngle = arc2.endAngle;     // arc1's start to arc2's end
    j2.startAngle = arc2.startAngle; // arc2's start to arc1's end
    bool firstIsJ1 = getCcwSweep(j1.startAngle, j1.endAngle) > getCcwSweep(j2.startAngle, j2.endAngle);
    const ArcRecord& first = firstIsJ1 ? j1 : j2;
    const ArcRecord& second = firstIsJ1 ? j2 : j1;
    if (isPointOnArc(point, first, 0)) {
        out = first;
        return 1;
    }
    out = second;
    return 0;
}

// The arc bulges to the left of p1->p2, so swapping the points turns it over. For (0,0), (8,0) and
// rise 2 the top is (4,2), and the bisectors of the two half chords meet at (4,-3), which is 5
// from all three points.
int getArcCenterFromChordAndRise(const GeomPoint& p1, const GeomPoint& p2, double rise, GeomPoint& outCenter)
{
    if (rise < kGeomEpsilon || getDistance3d(p1, p2) < kGeomEpsilon) return 0;
    const GeomPoint mid = getMidpoint(p1, p2);
    const GeomPoint top = getPolarPoint(mid, getAngle2d(p1, p2) + gPi / 2.0, rise);
    const GeomPoint m1 = getMidpoint(p1, top), m2 = getMidpoint(p2, top);
    // Perpendicular bisectors: through the midpoints, across the chords p1-top and p2-top.
    const GeomPoint e1{m1[0] - (top[1] - p1[1]), m1[1] + (top[0] - p1[0]), m1[2]};
    const GeomPoint e2{m2[0] - (top[1] - p2[1]), m2[1] + (top[0] - p2[0]), m2[2]};
    GeomPoint c;
    if (!intersectInfiniteLines(m1, e1, m2, e2, c)) return 0;
    outCenter = {c[0], c[1], mid[2]};
    return 1;
}

double getQuadrilateralArea(const GeomPoint& p0, const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& p3)
{
    const GeomPoint* p[4] = {&p0, &p1, &p2, &p3};
    double side[4];
    for (int i = 0; i < 4; ++i) side[i] = getDistance3d(*p[i], *p[(i + 1) % 4]);
    for (int i = 0; i < 4; ++i) {
        // With one side collapsed the face is a triangle, and Heron's formula on the three other
        // sides gives its area.
        if (arePointsCoincident(*p[i], *p[(i + 1) % 4], 1)) {
            double a = side[(i + 1) % 4], b = side[(i + 2) % 4], c = side[(i + 3) % 4];
            double s = (a + b + c) / 2.0;
            double v = s * (s - a) * (s - b) * (s - c);
            return v > 0.0 ? std::sqrt(v) : 0.0;
        }
    }
    double a = side[0], b = side[1], c = side[2], d = side[3];
    double s = (a + b + c + d) / 2.0;
    // Half the sum of the opposite angles at p2 and p0, as Bretschneider's formula needs.
    // Clockwise corners turn each angle into 2pi minus itself, which leaves the squared cosine
    // unchanged, so the winding does not matter. A unit square gives theta = pi/2, v = 1 and area
    // 1.
    double theta = (getAngleBetweenDirections(p2, p3, p2, p1) + getAngleBetweenDirections(p0, p1, p0, p3)) / 2.0;
    double cs = std::cos(theta);
    double v = (s - a) * (s - b) * (s - c) * (s - d) - a * b * c * d * cs * cs;
    return v > 0.0 ? std::sqrt(v) : 0.0;
}

// The normal follows the right-hand rule over the order of the points, so swapping two of them
// flips all four coefficients. (0,0,5), (1,0,5), (0,1,5) give 0, 0, 1, -5.
int getPlaneThroughPointArray(const std::array<GeomPoint, 3>& pts, double& a, double& b, double& c, double& d)
{
    const GeomPoint& p0 = pts[0];
    const GeomPoint& p1 = pts[1];
    const GeomPoint& p2 = pts[2];
    if (arePointsCollinear(p0, p1, p2, gTolerance)) return 0;
    double ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
    double vx = p2[0] - p0[0], vy = p2[1] - p0[1], vz = p2[2] - p0[2];
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len <= 0.0) return 0;
    nx /= len;
    ny /= len;
    nz /= len;
    a = nx;
    b = ny;
    c = nz;
    d = -(nx * p0[0] + ny * p0[1] + nz * p0[2]);
    return 1;
}

int getPlaneThroughPoints(const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& p3, double& a, double& b,
                          double& c, double& d)
{
    return getPlaneThroughPointArray({p1, p2, p3}, a, b, c, d);
}

std::array<GeomPoint, 2> findFarthestPairOfFour(const GeomPoint& p0, const GeomPoint& p1, const GeomPoint& p2,
                                               const GeomPoint& p3)
{
    const GeomPoint* p[4] = {&p0, &p1, &p2, &p3};
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    int best = 0;
    double bestD = getDistance3d(p0, p1);
    for (int k = 1; k < 6; ++k) {
        double dk = getDistance3d(*p[pairs[k][0]], *p[pairs[k][1]]);
        // Strict comparison keeps the earlier pair on a tie: of a square's equal diagonals, 0-2 is
        // returned.
        if (dk > bestD) {
            bestD = dk;
            best = k;
        }
    }
    return {*p[pairs[best][0]], *p[pairs[best][1]]};
}

namespace {
// Builds the unit axes of the DXF arbitrary axis algorithm, which both conversions below must
// share to stay inverse to each other. Normal (0,0,1) gives the world axes; (0,0,-1) gives x =
// (-1,0,0) and y = (0,1,0).
void arbitraryAxes(const GeomVector& normal, double* ax, double* ay, double* az)
{
    double len = std::sqrt(sq(normal[0]) + sq(normal[1]) + sq(normal[2]));
    // A zero normal cannot be scaled to unit length, so world Z stands in for it.
    if (len <= 0.0) {
        az[0] = 0.0;
        az[1] = 0.0;
        az[2] = 1.0;
    } else {
        for (int i = 0; i < 3; ++i) az[i] = normal[i] / len;
    }
    // The limit belongs to the DXF definition. Near world Z the product Z x N shrinks towards
    // zero, so Y x N is used there; another limit would turn the frame against the one the drawing
    // stores.
    const double limit = 1.0 / 64.0;
    if (std::fabs(az[0]) < limit && std::fabs(az[1]) < limit) {
        // world Y x N
        ax[0] = az[2];
        ax[1] = 0.0;
        ax[2] = -az[0];
    } else {
        // world Z x N
        ax[0] = -az[1];
        ax[1] = az[0];
        ax[2] = 0.0;
    }
    double l = std::sqrt(sq(ax[0]) + sq(ax[1]) + sq(ax[2]));
    for (int i = 0; i < 3; ++i) ax[i] /= l;
    ay[0] = az[1] * ax[2] - az[2] * ax[1];
    ay[1] = az[2] * ax[0] - az[0] * ax[2];
    ay[2] = az[0] * ax[1] - az[1] * ax[0];
}
} // namespace

// Each coordinate is the projection of p on one axis. With normal (0,0,-1), (3,4,5) becomes
// (-3,4,-5).
GeomPoint wcsToEcs(const GeomVector& normal, const GeomPoint& p)
{
    double ax[3], ay[3], az[3];
    arbitraryAxes(normal, ax, ay, az);
    return {p[0] * ax[0] + p[1] * ax[1] + p[2] * ax[2], p[0] * ay[0] + p[1] * ay[1] + p[2] * ay[2],
            p[0] * az[0] + p[1] * az[1] + p[2] * az[2]};
}

// Sums the axes weighted by the coordinates, which undoes wcsToEcs for the same normal because the
// axes are unit length and perpendicular.
GeomPoint ecsToWcs(const GeomVector& normal, const GeomPoint& p)
{
    double ax[3], ay[3], az[3];
    arbitraryAxes(normal, ax, ay, az);
    GeomPoint out;
    for (int i = 0; i < 3; ++i) out[i] = p[0] * ax[i] + p[1] * ay[i] + p[2] * az[i];
    return out;
}
