// DIMENSION and LEADER.
#include <cmath>

#include "db/OdDbDimensions.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// LEADER
ODRX_DEFINE_MEMBERS(OdDbLeader, OdDbCurve, "LEADER", "AcDbLeader")
template <>
struct OdDbFiling<OdDbLeader> {
    // Writes the vertex count as group 76, then one group 10 per vertex. leaderVertsIn empties its
    // list when it meets 76, so the count has to go out before the points.
    static void leaderVertsOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto& v = static_cast<const OdDbLeader*>(o)->m_points;
        f->wrInt16(76, static_cast<int16_t>(v.size()));
        for (auto& p : v) f->wrPoint3d(10, p);
    }
    // Called once with kOdDbReadStart, then with group codes; true means the group was taken here,
    // false leaves it to others. Old vertices are dropped only when the first 76 or 10 arrives, so
    // a read that brings neither keeps the points the leader had.
    static bool leaderVertsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* l = static_cast<OdDbLeader*>(o);
        if (code == kOdDbReadStart) {
            l->m_readFresh = true;
            return false;
        }
        // The count is read to consume the group but its value is not used: the list grows with
        // the 10 groups that follow. Clearing m_readFresh stops the first of those points from
        // emptying the list again.
        if (code == 76) {
            f->rdInt16();
            l->m_points.clear();
            l->m_readFresh = false;
            return true;
        }
        // Handles data without a 76 group: the first point clears the old list and lowers the
        // flag, and later points are appended. Three 10 groups after a read start therefore give
        // exactly three vertices.
        if (code == 10) {
            if (l->m_readFresh) {
                l->m_points.clear();
                l->m_readFresh = false;
            }
            l->m_points.push_back(f->rdPoint3d());
            return true;
        }
        return false;
    }
    // The 32-bit count must come first, because leaderVertsDwgIn uses it to know how many points
    // to take from the stream.
    static void leaderVertsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto& v = static_cast<const OdDbLeader*>(o)->m_points;
        f->wrInt32(static_cast<int32_t>(v.size()));
        for (auto& p : v) f->wrPoint3d(p);
    }
    static void leaderVertsDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto& v = static_cast<OdDbLeader*>(o)->m_points;
        int32_t n = f->rdInt32();
        // Accepts 0 to 1048576 vertices. Any other count puts the filer in error before m_points
        // is touched, so the old vertices stay and no loop runs on a corrupt count.
        if (n < 0 || n > (1 << 20)) {
            f->setFilerStatus(eFilerError);
            return;
        }
        v.clear();
        for (int32_t i = 0; i < n; ++i) v.push_back(f->rdPoint3d());
    }
    // Each row ties a group code to a member and its default; these defaults repeat the member
    // initialisers in the class, so change both together. The vertices go through a hook because
    // their number varies, which a row for one member cannot express.
    static inline const OdDbFieldTable kLeader{
        "AcDbLeader",
        {ODFLD(3, Name, &OdDbLeader::m_dimstyle, kTblDimStyle), ODFLD(71, Int16, &OdDbLeader::m_arrow, 1),
         ODFLD(72, Int16, &OdDbLeader::m_pathType, 0), ODFLD(73, Int16, &OdDbLeader::m_creation, 3),
         ODFLD(74, Int16, &OdDbLeader::m_hookDir, 0), ODFLD(75, Int16, &OdDbLeader::m_hook, 0),
         ODFLD(40, Double, &OdDbLeader::m_textHeight, 0), ODFLD(41, Double, &OdDbLeader::m_textWidth, 0),
         ODHOOK(leaderVertsOut, leaderVertsIn, leaderVertsDwgOut, leaderVertsDwgIn),
         ODFLDF(340, Id, &OdDbLeader::m_annotation, kFfOptional, 0),
         ODFLD(210, Vector3d, &OdDbLeader::m_normal, 0, 0, 1), ODFLD(211, Vector3d, &OdDbLeader::m_horizDir, 1, 0, 0),
         ODFLD(212, Vector3d, &OdDbLeader::m_blockOffset, 0), ODFLD(213, Vector3d, &OdDbLeader::m_annoOffset, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbLeader, &OdDbEntity::entityTable(), &OdDbFiling<OdDbLeader>::kLeader)

OdResult OdDbLeader::setVertexAt(int i, const OdGePoint3d& p)
{
    // Replaces an existing vertex only; appendVertex is the way to add one. A bad index returns
    // before the write check and changes nothing.
    if (i < 0 || i >= static_cast<int>(m_points.size())) return eInvalidIndex;
    assertWriteEnabled();
    m_points[i] = p;
    return eOk;
}
// The vertices are world points, so the matrix applies to them directly. A leader has no
// thickness, hence the dummy passed to the shared helper that turns the normal.
OdResult OdDbLeader::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    for (auto& p : m_points) p = m * p;
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    OdGeVector3d h = m * m_horizDir;
    // Normalising removes the scale of the matrix: (1,0,0) scaled by 2 becomes (2,0,0) and is
    // stored as (1,0,0) again. If the matrix flattens the direction to nothing, the old one is
    // kept, since a zero vector cannot be normalised.
    if (!h.isZeroLength()) m_horizDir = h.normal();
    return eOk;
}
OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    for (auto& p : m_points) e.addPoint(p);
    // With no vertices the box is left as constructed and the result tells the caller not to use
    // it.
    return m_points.empty() ? eInvalidExtents : eOk;
}
bool OdDbLeader::subWorldDraw(OdGiWorldDraw* wd) const
{
    // A single point makes no segment, so nothing is sent for fewer than two vertices.
    if (m_points.size() >= 2) wd->geometry().polyline(static_cast<int32_t>(m_points.size()), m_points.data());
    return true;
}

// DIMENSION
ODRX_DEFINE_MEMBERS(OdDbDimension, OdDbEntity, "DIMENSION", "AcDbDimension")
ODRX_DEFINE_MEMBERS(OdDbRotatedDimension, OdDbDimension, "DIMENSION", "")
ODRX_DEFINE_MEMBERS(OdDbAlignedDimension, OdDbDimension, "DIMENSION", "")
ODRX_DEFINE_MEMBERS(OdDb2LineAngularDimension, OdDbDimension, "DIMENSION", "")
ODRX_DEFINE_MEMBERS(OdDbDiametricDimension, OdDbDimension, "DIMENSION", "")
ODRX_DEFINE_MEMBERS(OdDbRadialDimension, OdDbDimension, "DIMENSION", "")
ODRX_DEFINE_MEMBERS(OdDb3PointAngularDimension, OdDbDimension, "DIMENSION", "")
ODRX_DEFINE_MEMBERS(OdDbOrdinateDimension, OdDbDimension, "DIMENSION", "")

template <>
struct OdDbFiling<OdDbDimension> {
    // The subclass marker and the set of points depend on the kind, which a fixed field table
    // cannot express, so this hook writes them. The kind is the low three bits of m_flags70: 33 &
    // 7 gives 1, aligned, and 96 & 7 gives 0, rotated. Value 7 writes nothing.
    static void dimKindOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* d = static_cast<const OdDbDimension*>(o);
        switch (d->m_flags70 & 7) {
        case 0:
        case 1:
            f->wrSubclassMarker("AcDbAlignedDimension");
            f->wrPoint3d(13, d->m_p13);
            f->wrPoint3d(14, d->m_p14);
            // A rotated dimension is filed as an aligned one plus its angle, so its own marker
            // follows the aligned data instead of replacing it. The oblique angle is left out when
            // zero, for both kinds.
            if ((d->m_flags70 & 7) == 0) {
                f->wrAngle(50, d->m_rotation);
                if (d->m_oblique != 0) f->wrAngle(52, d->m_oblique);
                f->wrSubclassMarker("AcDbRotatedDimension");
            } else if (d->m_oblique != 0) {
                f->wrAngle(52, d->m_oblique);
            }
            break;
        case 2:
            f->wrSubclassMarker("AcDb2LineAngularDimension");
            f->wrPoint3d(13, d->m_p13);
            f->wrPoint3d(14, d->m_p14);
            f->wrPoint3d(15, d->m_p15);
            f->wrPoint3d(16, d->m_p16);
            break;
        case 3:
        case 4:
            f->wrSubclassMarker((d->m_flags70 & 7) == 3 ? "AcDbDiametricDimension" : "AcDbRadialDimension");
            f->wrPoint3d(15, d->m_p15);
            f->wrDouble(40, d->m_leader40);
            break;
        case 5:
            f->wrSubclassMarker("AcDb3PointAngularDimension");
            f->wrPoint3d(13, d->m_p13);
            f->wrPoint3d(14, d->m_p14);
            f->wrPoint3d(15, d->m_p15);
            break;
        case 6:
            f->wrSubclassMarker("AcDbOrdinateDimension");
            f->wrPoint3d(13, d->m_p13);
            f->wrPoint3d(14, d->m_p14);
            break;
        default:
            break;
        }
    }
    static inline const OdDbFieldTable kDimension{
        "AcDbDimension",
        {ODFLD(2, Name, &OdDbDimension::m_block, kTblBlock), ODFLD(10, Point3d, &OdDbDimension::m_def, 0),
         ODFLD(11, Point3d, &OdDbDimension::m_textPos, 0),
         ODFLDF(12, Point3d, &OdDbDimension::m_clone12, kFfOptional, 0),
         ODFLD(70, Int16, &OdDbDimension::m_flags70, 32), ODFLD(71, Int16, &OdDbDimension::m_attach, 5),
         ODFLDF(72, Int16, &OdDbDimension::m_spacingStyle, kFfOptional, 1),
         ODFLDF(41, Double, &OdDbDimension::m_spacingFactor, kFfOptional, 1),
         ODFLD(42, Double, &OdDbDimension::m_measurement, 0), ODFLDF(1, String, &OdDbDimension::m_text, kFfOptional, 0),
         ODFLDF(53, Angle, &OdDbDimension::m_textRotation, kFfOptional, 0),
         ODFLDF(51, Angle, &OdDbDimension::m_horizDir, kFfOptional, 0),
         ODFLDF(210, Vector3d, &OdDbDimension::m_normal, kFfOptional, 0, 0, 1),
         ODFLD(3, Name, &OdDbDimension::m_dimstyle, kTblDimStyle)}};
    // The marker is null because dimKindOut writes the one that fits the kind. The rows are barred
    // from DXF output, or the same groups would go out twice; they remain for reading, for which
    // the hook supplies no function.
    static inline const OdDbFieldTable kDimensionKind{
        nullptr,
        {ODHOOK(dimKindOut, nullptr, nullptr, nullptr), ODFLDF(13, Point3d, &OdDbDimension::m_p13, kFfNoDxfWrite, 0),
         ODFLDF(14, Point3d, &OdDbDimension::m_p14, kFfNoDxfWrite, 0),
         ODFLDF(15, Point3d, &OdDbDimension::m_p15, kFfNoDxfWrite, 0),
         ODFLDF(16, Point3d, &OdDbDimension::m_p16, kFfNoDxfWrite, 0),
         ODFLDF(50, Angle, &OdDbDimension::m_rotation, kFfNoDxfWrite, 0),
         ODFLDF(52, Angle, &OdDbDimension::m_oblique, kFfNoDxfWrite, 0),
         ODFLDF(40, Double, &OdDbDimension::m_leader40, kFfNoDxfWrite, 0)}};
};
// The order matters: entity data, then the data common to all dimensions, then the data of the
// kind.
ODDB_DEFINE_TABLE_MEMBERS(OdDbDimension, &OdDbEntity::entityTable(), &OdDbFiling<OdDbDimension>::kDimension,
                          &OdDbFiling<OdDbDimension>::kDimensionKind)

OdGePoint3d OdDbDimension::textPosition() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_textPos);
}
// Takes a world point and stores it in the coordinate system of the current normal, so set the
// normal first.
void OdDbDimension::setTextPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_textPos = toOcs(m_normal, p);
}

// Only rotation, mirroring, moving and uniform scaling are accepted, because one angle and one
// leader length cannot describe a skewed result. The refusal comes before any member changes.
OdResult OdDbDimension::transformBy(const OdGeMatrix3d& m)
{
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    OdGeVector3d oldN = m_normal;
    // These points and the rotation direction are brought to world coordinates while the old
    // normal still holds. Once transformNormalThickness has changed m_normal, their stored values
    // could no longer be interpreted.
    OdGePoint3d tp = m * toWcs(oldN, m_textPos), c12 = m * toWcs(oldN, m_clone12);
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(oldN);
    OdGeVector3d dir = m * (p2w * OdGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0));
    m_def = m * m_def;
    m_p13 = m * m_p13;
    m_p14 = m * m_p14;
    m_p15 = m * m_p15;
    m_p16 = m * m_p16;
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    m_textPos = toOcs(m_normal, tp);
    m_clone12 = toOcs(m_normal, c12);
    OdGeVector3d d = toOcsV(m_normal, dir);
    // The angle is recovered from the moved direction, whose length does not affect atan2. With a
    // normal along Z, a rotation of 30 degrees turned by 90 about Z gives 120.
    m_rotation = normAngle(std::atan2(d.y, d.x));
    // Only diameter and radius dimensions use the leader length: 5 under a scale of 2 becomes 10.
    if ((m_flags70 & 7) == 3 || (m_flags70 & 7) == 4) m_leader40 *= m.scale();
    // The picture moves with it.
    OdDbBlockTableRecord* btr = nullptr;
    // The picture's entities are changed in place, so another dimension naming the same block
    // would see its picture move too. Entities that cannot be opened for write are skipped, and
    // without a block only the dimension's own data moves; both still return eOk.
    if (odOpenObject(btr, m_block, OdDb::kForRead) == eOk) {
        for (auto& id : btr->entityIds()) {
            OdDbEntity* e = nullptr;
            if (odOpenObject(e, id, OdDb::kForWrite) == eOk) {
                e->transformBy(m);
                e->close();
            }
        }
        btr->close();
    }
    return eOk;
}
OdResult OdDbDimension::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    OdDbBlockTableRecord* btr = nullptr;
    // The block's entities are taken as they stand, with no insertion transform, because the
    // picture is kept in world coordinates.
    if (odOpenObject(btr, m_block, OdDb::kForRead) == eOk) {
        for (auto& id : btr->entityIds()) {
            OdDbEntity* ent = nullptr;
            if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
            OdGeExtents3d x;
            if (ent->getGeomExtents(x) == eOk) e.addExt(x);
            ent->close();
        }
        btr->close();
    }
    // Reached when the block is missing or none of its entities has extents. Only points the kind
    // uses are added, since an unused one would stretch the box to its default position. An
    // ordinate dimension, type 6, gives the definition point, the text position, 13 and 14.
    if (!e.isValidExtents()) {
        e.addPoint(m_def).addPoint(toWcs(m_normal, m_textPos));
        int t = m_flags70 & 7;
        if (t != 3 && t != 4) e.addPoint(m_p13).addPoint(m_p14);
        if (t == 2 || t == 3 || t == 4 || t == 5) e.addPoint(m_p15);
    }
    return eOk;
}
// Appends copies of the picture's entities to pieces without clearing it first; the block itself
// is unchanged. A block that cannot be opened returns its error, while a single entity that cannot
// be opened is left out.
OdResult OdDbDimension::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    OdDbBlockTableRecord* btr = nullptr;
    OdResult r = odOpenObject(btr, m_block, OdDb::kForRead);
    if (r != eOk) return r;
    for (auto& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        OdDbEntityPtr c = OdDbEntity::cast(ent->clone().get());
        if (c) {
            // Passes this dimension to the helper so that the copy, now outside its block, can
            // take properties from it.
            odDbTakeReferenceProperties(c.get(), this);
            pieces.push_back(c);
        }
        ent->close();
    }
    btr->close();
    return eOk;
}
bool OdDbDimension::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdDbBlockTableRecord* btr = nullptr;
    // Without its block a dimension draws nothing, unlike getGeomExtents, which falls back on the
    // points.
    if (odOpenObject(btr, m_block, OdDb::kForRead) != eOk) return true;
    for (auto& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        // The entity must stay open until draw returns, so close comes after it.
        wd->geometry().draw(ent);
        ent->close();
    }
    btr->close();
    return true;
}
