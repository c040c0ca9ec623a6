// Geometry helpers of the entity kinds: object coordinates, arcs, extents.
#pragma once
#include <cmath>

#include "ge/OdGe.h"

namespace oddbgeom {

inline bool isWorldZ(const OdGeVector3d& n) { return n.x == 0 && n.y == 0 && n.z == 1; }
inline OdGePoint3d toWcs(const OdGeVector3d& n, const OdGePoint3d& p)
{
    return isWorldZ(n) ? p : OdGeMatrix3d::planeToWorld(n) * p;
}
inline OdGePoint3d toOcs(const OdGeVector3d& n, const OdGePoint3d& p)
{
    return isWorldZ(n) ? p : OdGeMatrix3d::worldToPlane(n) * p;
}
inline OdGeVector3d toWcsV(const OdGeVector3d& n, const OdGeVector3d& v)
{
    return isWorldZ(n) ? v : OdGeMatrix3d::planeToWorld(n) * v;
}
inline OdGeVector3d toOcsV(const OdGeVector3d& n, const OdGeVector3d& v)
{
    return isWorldZ(n) ? v : OdGeMatrix3d::worldToPlane(n) * v;
}
inline double normAngle(double a)
{
    a = std::fmod(a, Oda2PI);
    if (a < 0) a += Oda2PI;
    return a;
}
// Counter-clockwise sweep from a0 to a1, in (0, 2pi].
inline double sweepOf(double a0, double a1)
{
    double s = normAngle(a1 - a0);
    return s <= 1e-14 ? Oda2PI : s;
}
// The point of an arc (centre in object coordinates) at an angle, in world coordinates.
inline OdGePoint3d arcPoint(const OdGeVector3d& n, const OdGePoint3d& cOcs, double r, double a)
{
    return toWcs(n, OdGePoint3d(cOcs.x + r * std::cos(a), cOcs.y + r * std::sin(a), cOcs.z));
}
// The angle of a world point about a world centre, in the object coordinates of n.
inline double ocsAngle(const OdGeVector3d& n, const OdGePoint3d& cWcs, const OdGePoint3d& pWcs)
{
    OdGeVector3d v = toOcsV(n, pWcs - cWcs);
    return normAngle(std::atan2(v.y, v.x));
}
inline bool angleInSweep(double a, double a0, double sweep) { return normAngle(a - a0) <= sweep + 1e-12; }

inline OdGeExtents3d circleExtents(const OdGePoint3d& c, const OdGeVector3d& nIn, double r)
{
    OdGeVector3d n = nIn.normal();
    OdGeVector3d d(r * std::sqrt(std::max(0.0, 1 - n.x * n.x)), r * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                   r * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
    return OdGeExtents3d(c - d, c + d);
}

// Box of an arc: its ends and the extreme points of each world axis that lie on it.
inline OdGeExtents3d arcExtents(const OdGeVector3d& n, const OdGePoint3d& cOcs, double r, double a0, double a1)
{
    OdGeExtents3d e;
    double sw = sweepOf(a0, a1);
    e.addPoint(arcPoint(n, cOcs, r, a0));
    e.addPoint(arcPoint(n, cOcs, r, a0 + sw));
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(n);
    OdGeVector3d u = p2w * OdGeVector3d::kXAxis, v = p2w * OdGeVector3d::kYAxis;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(u[i]) < 1e-15 && std::fabs(v[i]) < 1e-15) continue;
        double t = std::atan2(v[i], u[i]);
        for (double a : {t, t + OdaPI})
            if (angleInSweep(a, a0, sw)) e.addPoint(arcPoint(n, cOcs, r, a));
    }
    return e;
}

// A bulged segment from p0 to p1 in a plane: centre, radius, start angle and sweep
// (negative sweep for a clockwise bulge).
inline void bulgeArc(const OdGePoint2d& p0, const OdGePoint2d& p1, double bulge, OdGePoint2d& c, double& r, double& a0,
                     double& sweep)
{
    OdGeVector2d d = p1 - p0;
    double chord = d.length();
    sweep = 4 * std::atan(bulge);
    double s = std::sin(sweep / 2);
    r = chord / (2 * std::fabs(s));
    // Centre along the chord's perpendicular: distance (1 - b^2) / (4 b) * chord.
    double h = (1 - bulge * bulge) / (4 * bulge) * chord;
    OdGePoint2d mid(p0.x + d.x / 2, p0.y + d.y / 2);
    OdGeVector2d perp = d.perpVector() / chord;
    c = mid + perp * h;
    a0 = std::atan2(p0.y - c.y, p0.x - c.x);
}

// Normal and thickness through a matrix: the normal follows the plane's image.
inline void transformNormalThickness(const OdGeMatrix3d& m, OdGeVector3d& n, double& thickness)
{
    OdGeVector3d nn = m * n;
    double l = nn.length();
    if (l > 1e-300) {
        thickness *= l;
        // Keep the normal of the plane: image of the plane's axes.
        OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(n);
        OdGeVector3d ax = m * (p2w * OdGeVector3d::kXAxis), ay = m * (p2w * OdGeVector3d::kYAxis);
        OdGeVector3d pn = ax.crossProduct(ay);
        if (pn.length() > 1e-300) {
            pn.normalize();
            // A reflection keeps the normal pointing the way the matrix sends it.
            if (pn.dotProduct(nn) < 0) pn = -pn;
            n = pn;
        } else {
            n = nn / l;
        }
    }
}

} // namespace oddbgeom
