/*
 * Assembles a frame from three points and inverts it to get the world-to-view matrix. The
 * observer's side is tested last, after the mode may have moved the plane and the observer.
 */
#include "common/view_matrix.h"

#include "common/geom.h"
#include "ge/OdGeMatrix3d.h"

namespace {

OdGeMatrix3d worldToFrame(const OdGePoint3d& o, const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z)
{
    OdGeMatrix3d frame;
    frame.setCoordSystem(o, x, y, z);
    return frame.inverse();
}

} // namespace

bool buildViewMatrixFromPoints(OdGePoint3d& origin, OdGePoint3d& xPoint, const OdGePoint3d& yPoint,
                               OdGePoint3d& observer, ViewMatrixMode mode, const ViewPlaneReference& reference,
                               Matrix4x4& out)
{
    OdGeVector3d x = xPoint - origin, y = yPoint - origin;
    const double lx = x.length(), ly = y.length();
    // The negated >= also rejects a NaN length, which a plain < would let through.
    if (!(lx >= kGeomEpsilon) || !(ly >= kGeomEpsilon)) return false;
    x /= lx;
    y /= ly;
    OdGeVector3d z = y.crossProduct(x);
    if (!(z.length() >= kGeomEpsilon)) return false;
    if (mode != ViewMatrixMode::Points) {
        xPoint = reference.point;
        origin = reference.point - z * reference.distance;
        observer = origin - z;
    }
    OdGeMatrix3d m = worldToFrame(origin, x, y, z);
    // In the Vista and Prt modes the observer comes out at z = -1, so only Points can turn z.
    if ((m * observer).z > 0.0) m = worldToFrame(origin, x, y, x.crossProduct(y));
    out = toMatrix4x4(m);
    return true;
}
