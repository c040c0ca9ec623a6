#include "db/OdDbEntities.h"

#include <cmath>

#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"

#include "db/OdDbTableMacros.h"

using namespace oddbgeom;

ODRX_DEFINE_MEMBERS_ABSTRACT(OdDbCurve, OdDbEntity, "")

// LINE
ODRX_DEFINE_MEMBERS(OdDbLine, OdDbCurve, "LINE", "AcDbLine")
// Thickness (39) and normal (210) are kept outside the object: hooks give them the same
// place, defaults and binary layout as plain optional fields.
namespace {
const OdDbEntity* ent(const OdDbObject* o) { return static_cast<const OdDbEntity*>(o); }
OdDbEntity* ent(OdDbObject* o) { return static_cast<OdDbEntity*>(o); }
bool isDefaultNormal(const OdGeVector3d& n)
{
    return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && std::fabs(n.z - 1) < 1e-12;
}
void outThickness(const OdDbObject* o, OdDbDxfFiler* f)
{
    double t = ent(o)->dbThickness();
    if (t != 0) f->wrDouble(39, t);
}
bool inThickness(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    if (code != 39) return false;
    ent(o)->dbSetThickness(f->rdDouble());
    return true;
}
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
void dwgInNormal(OdDbObject* o, OdDbDwgFiler* f) { ent(o)->dbSetNormal(f->rdVector3d()); }
} // namespace
static const OdDbFieldTable kLine{"AcDbLine",
                                  {ODHOOK(outThickness, inThickness, dwgOutThickness, dwgInThickness),
                                   ODFLD(10, Point3d, &OdDbLine::m_start, 0), ODFLD(11, Point3d, &OdDbLine::m_end, 0),
                                   ODHOOK(outNormal, inNormal, dwgOutNormal, dwgInNormal)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbLine, &OdDbEntity::entityTable(), &kLine)

OdResult OdDbLine::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    m_start = m * m_start;
    m_end = m * m_end;
    OdGeVector3d n = dbNormal();
    double t = dbThickness();
    transformNormalThickness(m, n, t);
    dbSetNormal(n);
    dbSetThickness(t);
    return eOk;
}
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
static const OdDbFieldTable kPoint{"AcDbPoint",
                                   {ODFLD(10, Point3d, &OdDbPoint::m_pos, 0),
                                    ODFLDF(39, Double, &OdDbPoint::m_thickness, kFfOptional, 0),
                                    ODFLDF(210, Vector3d, &OdDbPoint::m_normal, kFfOptional, 0, 0, 1),
                                    ODFLDF(50, Angle, &OdDbPoint::m_xAngle, kFfOptional, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbPoint, &OdDbEntity::entityTable(), &kPoint)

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
    OdGePoint3d p[2] = {m_pos, m_pos};
    wd->geometry().polyline(2, p);
    return true;
}

// CIRCLE
ODRX_DEFINE_MEMBERS(OdDbCircle, OdDbCurve, "CIRCLE", "AcDbCircle")
static const OdDbFieldTable kCircle{
    "AcDbCircle",
    {ODFLDF(39, Double, &OdDbCircle::m_thickness, kFfOptional, 0), ODFLD(10, Point3d, &OdDbCircle::m_center, 0),
     ODFLD(40, Double, &OdDbCircle::m_radius, 0), ODFLDF(210, Vector3d, &OdDbCircle::m_normal, kFfOptional, 0, 0, 1)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbCircle, &OdDbEntity::entityTable(), &kCircle)

void OdDbCircle::set(const OdGePoint3d& c, const OdGeVector3d& n, double r)
{
    assertWriteEnabled();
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
    if (!(r > 0) || !std::isfinite(r)) return eInvalidInput;
    assertWriteEnabled();
    m_radius = r;
    return eOk;
}
void OdDbCircle::setNormal(const OdGeVector3d& n)
{
    OdGePoint3d c = center();
    assertWriteEnabled();
    m_normal = n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
    m_center = toOcs(m_normal, c);
}
OdResult OdDbCircle::transformBy(const OdGeMatrix3d& m)
{
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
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
static const OdDbFieldTable kArcCircle{
    "AcDbCircle",
    {ODFLDF(39, Double, &OdDbArc::m_thickness, kFfOptional, 0), ODFLD(10, Point3d, &OdDbArc::m_center, 0),
     ODFLD(40, Double, &OdDbArc::m_radius, 0), ODFLDF(210, Vector3d, &OdDbArc::m_normal, kFfOptional, 0, 0, 1)}};
static const OdDbFieldTable kArc{
    "AcDbArc", {ODFLD(50, Angle, &OdDbArc::m_startAngle, 0), ODFLD(51, Angle, &OdDbArc::m_endAngle, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbArc, &OdDbEntity::entityTable(), &kArcCircle, &kArc)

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
    OdGePoint3d s = m * arcPoint(m_normal, m_center, m_radius, m_startAngle);
    OdGePoint3d e = m * arcPoint(m_normal, m_center, m_radius, m_endAngle);
    bool mirrored = m.det() < 0;
    m_radius *= m.scale();
    transformNormalThickness(m, m_normal, m_thickness);
    // A reflection reverses the sense of travel: the ends change places.
    if (mirrored) std::swap(s, e);
    m_center = toOcs(m_normal, c);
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
    OdGeVector3d sv = p2w * OdGeVector3d(std::cos(m_startAngle), std::sin(m_startAngle), 0);
    wd->geometry().circularArc(toWcs(m_normal, m_center), m_radius, m_normal, sv, sweepOf(m_startAngle, m_endAngle));
    return true;
}

// SEQEND
ODRX_DEFINE_MEMBERS(OdDbSequenceEnd, OdDbEntity, "SEQEND", "")
ODDB_DEFINE_TABLE_MEMBERS(OdDbSequenceEnd, &OdDbEntity::entityTable())

// BLOCK and ENDBLK
ODRX_DEFINE_MEMBERS(OdDbBlockBegin, OdDbEntity, "BLOCK", "AcDbBlockBegin")
ODRX_DEFINE_MEMBERS(OdDbBlockEnd, OdDbEntity, "ENDBLK", "AcDbBlockEnd")

void OdDbBlockBegin::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbBlockBegin");
    auto* btr = odrxCastPtr<OdDbBlockTableRecord>(ownerId().rawObject());
    std::string name = btr ? btr->m_name : m_name;
    int16_t flags = btr ? btr->m_flags70 : m_flags70;
    if (btr && btr->isAnonymous() && !btr->isLayout()) flags |= 1;
    if (btr && btr->hasAttributeDefinitions()) flags |= 2;
    f->wrString(2, name);
    f->wrInt16(70, flags);
    f->wrPoint3d(10, btr ? btr->m_origin : m_origin);
    f->wrString(3, name);
    f->wrString(1, btr ? btr->m_xrefPath : m_xrefPath);
    if (btr && !btr->m_descr.empty()) f->wrString(4, btr->m_descr);
}
OdResult OdDbBlockBegin::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    if (!f->atSubclassData("AcDbBlockBegin") && f->filerType() != OdDb::kBagFiler) return eOk;
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        if (c == 0 || c == 100 || c == -3 || c == 1001) {
            f->pushBackItem();
            break;
        }
        switch (c) {
        case 2:
            m_name = f->rdString();
            break;
        case 3:
            if (m_name.empty()) m_name = f->rdString();
            break;
        case 70:
            m_flags70 = f->rdInt16();
            break;
        case 10:
            m_origin = f->rdPoint3d();
            break;
        case 1:
            m_xrefPath = f->rdString();
            break;
        case 4:
            m_descr = f->rdString();
            break;
        default:
            break;
        }
    }
    // The record takes what the BLOCK entity carries.
    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(ownerId().rawObject())) {
        if (btr->m_name.empty()) btr->m_name = m_name;
        btr->m_flags70 = m_flags70;
        btr->m_origin = m_origin;
        btr->m_xrefPath = m_xrefPath;
        if (!m_descr.empty()) btr->m_descr = m_descr;
    }
    return f->filerStatus();
}
void OdDbBlockEnd::dxfOutFields(OdDbDxfFiler* f) const
{
    OdDbEntity::dxfOutFields(f);
    f->wrSubclassMarker("AcDbBlockEnd");
}
OdResult OdDbBlockEnd::dxfInFields(OdDbDxfFiler* f)
{
    OdResult r = OdDbEntity::dxfInFields(f);
    if (r != eOk) return r;
    f->atSubclassData("AcDbBlockEnd");
    return f->filerStatus();
}
