// LINE, POINT, CIRCLE, ARC, RAY and XLINE.
#include <algorithm>
#include <cmath>

#include "db/OdDbLines.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

ODRX_DEFINE_MEMBERS_ABSTRACT(OdDbCurve, OdDbEntity, "")

// LINE
ODRX_DEFINE_MEMBERS(OdDbLine, OdDbCurve, "LINE", "AcDbLine")
// Thickness (39) and normal (210) are kept outside the object: hooks give them the same
// place, defaults and binary layout as plain optional fields.
namespace {
// The cast is unchecked: a hook is handed a plain OdDbObject, and the hooks are listed only in the
// table of OdDbLine, which is an entity.
const OdDbEntity* ent(const OdDbObject* o) { return static_cast<const OdDbEntity*>(o); }
OdDbEntity* ent(OdDbObject* o) { return static_cast<OdDbEntity*>(o); }
// A normal counts as the default when its components lie within 1e-12 of (0, 0, 1), so rounding
// noise does not put a 210 in the DXF. (0, 0, -1) fails, since its z is off by 2.
bool isDefaultNormal(const OdGeVector3d& n)
{
    return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && std::fabs(n.z - 1) < 1e-12;
}
// DXF names a value by its group code, so a zero thickness can be left out; a LINE read without a
// 39 keeps 0.
void outThickness(const OdDbObject* o, OdDbDxfFiler* f)
{
    double t = ent(o)->dbThickness();
    if (t != 0) f->wrDouble(39, t);
}
// The code is tested before anything is read: false leaves the value in the filer for another
// field to take.
bool inThickness(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    if (code != 39) return false;
    ent(o)->dbSetThickness(f->rdDouble());
    return true;
}
// The binary form has no group code to show that a value was left out, so the thickness is written
// even when it is 0.
void dwgOutThickness(const OdDbObject* o, OdDbDwgFiler* f) { f->wrDouble(ent(o)->dbThickness()); }
void dwgInThickness(OdDbObject* o, OdDbDwgFiler* f) { ent(o)->dbSetThickness(f->rdDouble()); }
void outNormal(const OdDbObject* o, OdDbDxfFiler* f)
{
    OdGeVector3d n = ent(o)->dbNormal();
    if (!isDefaultNormal(n)) f->wrVector3d(210, n);
}
bool inNormal(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    if (code != 210) return false;
    ent(o)->dbSetNormal(f->rdVector3d());
    return true;
}
void dwgOutNormal(const OdDbObject* o, OdDbDwgFiler* f) { f->wrVector3d(ent(o)->dbNormal()); }
// dbSetNormal compares with (0, 0, 1) exactly, without the tolerance of isDefaultNormal: a normal
// off by 1e-13 is stored, though the DXF leaves it out.
void dwgInNormal(OdDbObject* o, OdDbDwgFiler* f) { ent(o)->dbSetNormal(f->rdVector3d()); }
} // namespace
template <>
struct OdDbFiling<OdDbLine> {
    static inline const OdDbFieldTable kLine{
        "AcDbLine",
        {ODHOOKC(outThickness, inThickness, dwgOutThickness, dwgInThickness, 39), ODFLD(10, Point3d, &OdDbLine::m_start, 0),
         ODFLD(11, Point3d, &OdDbLine::m_end, 0), ODHOOKC(outNormal, inNormal, dwgOutNormal, dwgInNormal, 210)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbLine, &OdDbEntity::entityTable(), &OdDbFiling<OdDbLine>::kLine)

OdResult OdDbLine::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_start = m * m_start;
    m_end = m * m_end;
    // The accessors return copies. transformNormalThickness changes these locals, and they reach
    // the object only when written back through the setters.
    OdGeVector3d n = dbNormal();
    double t = dbThickness();
    transformNormalThickness(m, n, t);
    dbSetNormal(n);
    dbSetThickness(t);
    return eOk;
}
// With a thickness the line covers a sheet, so four corners count: from (0, 0, 0) to (2, 0, 0)
// with thickness 3 along +Z the box reaches (2, 0, 3).
OdResult OdDbLine::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    e.addPoint(m_start).addPoint(m_end);
    double t = dbThickness();
    if (t != 0) {
        OdGeVector3d n = dbNormal();
        e.addPoint(m_start + n * t).addPoint(m_end + n * t);
    }
    return eOk;
}
bool OdDbLine::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdGePoint3d p[2] = {m_start, m_end};
    wd->geometry().polyline(2, p);
    return true;
}

// POINT
ODRX_DEFINE_MEMBERS(OdDbPoint, OdDbEntity, "POINT", "AcDbPoint")
template <>
struct OdDbFiling<OdDbPoint> {
    // The numbers closing an optional entry are its default, 0 for the thickness and 0, 0, 1 for
    // the normal. They match the member initialisers and have to change with them.
    static inline const OdDbFieldTable kPoint{"AcDbPoint",
                                              {ODFLD(10, Point3d, &OdDbPoint::m_pos, 0),
                                               ODFLDF(39, Double, &OdDbPoint::m_thickness, kFfOptional, 0),
                                               ODFLDF(210, Vector3d, &OdDbPoint::m_normal, kFfOptional, 0, 0, 1),
                                               ODFLDF(50, Angle, &OdDbPoint::m_xAngle, kFfOptional, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbPoint, &OdDbEntity::entityTable(), &OdDbFiling<OdDbPoint>::kPoint)

OdResult OdDbPoint::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_pos = m * m_pos;
    transformNormalThickness(m, m_normal, m_thickness);
    return eOk;
}
OdResult OdDbPoint::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d(m_pos, m_pos);
    return eOk;
}
bool OdDbPoint::subWorldDraw(OdGiWorldDraw* wd) const
{
    // A point is handed over as a polyline whose two vertices coincide.
    OdGePoint3d p[2] = {m_pos, m_pos};
    wd->geometry().polyline(2, p);
    return true;
}

// CIRCLE
ODRX_DEFINE_MEMBERS(OdDbCircle, OdDbCurve, "CIRCLE", "AcDbCircle")
template <>
struct OdDbFiling<OdDbCircle> {
    static inline const OdDbFieldTable kCircle{"AcDbCircle",
                                               {ODFLDF(39, Double, &OdDbCircle::m_thickness, kFfOptional, 0),
                                                ODFLD(10, Point3d, &OdDbCircle::m_center, 0),
                                                ODFLD(40, Double, &OdDbCircle::m_radius, 0),
                                                ODFLDF(210, Vector3d, &OdDbCircle::m_normal, kFfOptional, 0, 0, 1)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbCircle, &OdDbEntity::entityTable(), &OdDbFiling<OdDbCircle>::kCircle)

void OdDbCircle::set(const OdGePoint3d& c, const OdGeVector3d& n, double r)
{
    assertWriteEnabled();
    // The normal comes first, because toOcs depends on it. A zero vector has no direction and is
    // replaced by +Z.
    m_normal = n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
    m_center = toOcs(m_normal, c);
    m_radius = r;
}
OdGePoint3d OdDbCircle::center() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_center);
}
void OdDbCircle::setCenter(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_center = toOcs(m_normal, p);
}
OdResult OdDbCircle::setRadius(double r)
{
    // Written as !(r > 0) so that NaN is refused too, a comparison with NaN being false. The test
    // stands before the write check, so a refused radius raises no modified notice.
    if (!(r > 0) || !std::isfinite(r)) return eInvalidInput;
    assertWriteEnabled();
    m_radius = r;
    return eOk;
}
void OdDbCircle::setNormal(const OdGeVector3d& n)
{
    // The world centre is taken under the old normal and stored again under the new one; changing
    // m_normal alone would move the circle.
    OdGePoint3d c = center();
    assertWriteEnabled();
    m_normal = n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
    m_center = toOcs(m_normal, c);
}
OdResult OdDbCircle::transformBy(const OdGeMatrix3d& m)
{
    // Other matrices could turn the circle into an ellipse, which this class cannot hold. The
    // object is left untouched.
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    // Taken while the old normal still stands: transformNormalThickness replaces it, and the
    // stored OCS centre has no meaning under another normal.
    OdGePoint3d c = m * toWcs(m_normal, m_center);
    double s = m.scale();
    m_radius *= s;
    transformNormalThickness(m, m_normal, m_thickness);
    m_center = toOcs(m_normal, c);
    return eOk;
}
OdResult OdDbCircle::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = circleExtents(toWcs(m_normal, m_center), m_normal, m_radius);
    if (m_thickness != 0) {
        OdGeExtents3d e2 = circleExtents(toWcs(m_normal, m_center) + m_normal * m_thickness, m_normal, m_radius);
        e.addExt(e2);
    }
    return eOk;
}
bool OdDbCircle::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->geometry().circle(toWcs(m_normal, m_center), m_radius, m_normal);
    return true;
}

// ARC
ODRX_DEFINE_MEMBERS(OdDbArc, OdDbCurve, "ARC", "AcDbArc")
template <>
struct OdDbFiling<OdDbArc> {
    // An ARC is filed in two parts: the circle's groups under AcDbCircle, then the two angles
    // under AcDbArc. The table macro below lists both in that order.
    static inline const OdDbFieldTable kArcCircle{
        "AcDbCircle",
        {ODFLDF(39, Double, &OdDbArc::m_thickness, kFfOptional, 0), ODFLD(10, Point3d, &OdDbArc::m_center, 0),
         ODFLD(40, Double, &OdDbArc::m_radius, 0), ODFLDF(210, Vector3d, &OdDbArc::m_normal, kFfOptional, 0, 0, 1)}};
    static inline const OdDbFieldTable kArc{
        "AcDbArc", {ODFLD(50, Angle, &OdDbArc::m_startAngle, 0), ODFLD(51, Angle, &OdDbArc::m_endAngle, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbArc, &OdDbEntity::entityTable(), &OdDbFiling<OdDbArc>::kArcCircle,
                          &OdDbFiling<OdDbArc>::kArc)

void OdDbArc::set(const OdGePoint3d& c, const OdGeVector3d& n, double r, double a0, double a1)
{
    assertWriteEnabled();
    m_normal = n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
    m_center = toOcs(m_normal, c);
    m_radius = r;
    m_startAngle = a0;
    m_endAngle = a1;
}
OdGePoint3d OdDbArc::center() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_center);
}
void OdDbArc::setCenter(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_center = toOcs(m_normal, p);
}
OdResult OdDbArc::setRadius(double r)
{
    if (!(r > 0) || !std::isfinite(r)) return eInvalidInput;
    assertWriteEnabled();
    m_radius = r;
    return eOk;
}
void OdDbArc::setNormal(const OdGeVector3d& n)
{
    // The world centre is kept, but the angles keep their numbers. They count from the x axis of
    // the new normal's OCS, so the ends may turn.
    OdGePoint3d c = center();
    assertWriteEnabled();
    m_normal = n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
    m_center = toOcs(m_normal, c);
}
OdResult OdDbArc::getStartPoint(OdGePoint3d& p) const
{
    assertReadEnabled();
    p = arcPoint(m_normal, m_center, m_radius, m_startAngle);
    return eOk;
}
OdResult OdDbArc::getEndPoint(OdGePoint3d& p) const
{
    assertReadEnabled();
    p = arcPoint(m_normal, m_center, m_radius, m_endAngle);
    return eOk;
}
OdResult OdDbArc::transformBy(const OdGeMatrix3d& m)
{
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    OdGePoint3d c = m * toWcs(m_normal, m_center);
    // The ends travel as world points, because the OCS x axis from which the angles count may
    // change with the normal. They must be computed before the radius and normal are overwritten.
    OdGePoint3d s = m * arcPoint(m_normal, m_center, m_radius, m_startAngle);
    OdGePoint3d e = m * arcPoint(m_normal, m_center, m_radius, m_endAngle);
    // Example: an arc from 0 to 90 degrees about +Z, mirrored in x, has its ends at 180 and 90
    // degrees. With the normal still +Z, the swap gives 90 to 180, the true quarter; without it
    // the arc would be the other three quarters.
    bool mirrored = m.det() < 0;
    m_radius *= m.scale();
    transformNormalThickness(m, m_normal, m_thickness);
    // A reflection reverses the sense of travel: the ends change places.
    if (mirrored) std::swap(s, e);
    m_center = toOcs(m_normal, c);
    // ocsAngle takes the centre in world coordinates, hence c and not m_center; arcPoint and
    // arcExtents take the OCS one.
    m_startAngle = ocsAngle(m_normal, c, s);
    m_endAngle = ocsAngle(m_normal, c, e);
    return eOk;
}
OdResult OdDbArc::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = arcExtents(m_normal, m_center, m_radius, m_startAngle, m_endAngle);
    if (m_thickness != 0) {
        OdGeExtents3d e2 = e;
        e2.transformBy(OdGeMatrix3d::translation(m_normal * m_thickness));
        e.addExt(e2);
    }
    return eOk;
}
bool OdDbArc::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(m_normal);
    // The draw call wants the start direction in world space: the unit vector at the start angle
    // in the arc's plane, turned by the plane's matrix. The sweep then runs from there to the end
    // angle.
    OdGeVector3d sv = p2w * OdGeVector3d(std::cos(m_startAngle), std::sin(m_startAngle), 0);
    wd->geometry().circularArc(toWcs(m_normal, m_center), m_radius, m_normal, sv, sweepOf(m_startAngle, m_endAngle));
    return true;
}

// RAY and XLINE
ODRX_DEFINE_MEMBERS(OdDbRay, OdDbCurve, "RAY", "AcDbRay")
ODRX_DEFINE_MEMBERS(OdDbXline, OdDbRay, "XLINE", "AcDbXline")
template <>
struct OdDbFiling<OdDbRay> {
    static inline const OdDbFieldTable kRay{
        "AcDbRay", {ODFLD(10, Point3d, &OdDbRay::m_base, 0), ODFLD(11, Vector3d, &OdDbRay::m_dir, 1, 0, 0)}};
};
template <>
struct OdDbFiling<OdDbXline> {
    // Lists the members inherited from OdDbRay again under its own marker. The table of OdDbRay is
    // not chained in below, so no AcDbRay part is filed for an XLINE.
    static inline const OdDbFieldTable kXline{
        "AcDbXline", {ODFLD(10, Point3d, &OdDbRay::m_base, 0), ODFLD(11, Vector3d, &OdDbRay::m_dir, 1, 0, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbRay, &OdDbEntity::entityTable(), &OdDbFiling<OdDbRay>::kRay)
ODDB_DEFINE_TABLE_MEMBERS(OdDbXline, &OdDbEntity::entityTable(), &OdDbFiling<OdDbXline>::kXline)

OdResult OdDbRay::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_base = m * m_base;
    OdGeVector3d d = m * m_dir;
    // The matrix may scale, so the direction is brought back to length 1. If it collapses to zero
    // the old direction stays, while the base point has already moved.
    if (!d.isZeroLength()) m_dir = d.normal();
    return eOk;
}
bool OdDbRay::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->geometry().ray(m_base, m_base + m_dir);
    return true;
}
bool OdDbXline::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->geometry().xline(m_base, m_base + m_dir);
    return true;
}
