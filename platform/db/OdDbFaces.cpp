// 3DFACE and SOLID.
#include <cmath>

#include "db/OdDbFaces.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// 3DFACE
ODRX_DEFINE_MEMBERS(OdDbFace, OdDbEntity, "3DFACE", "AcDbFace")
template <>
struct OdDbFiling<OdDbFace> {
    // The corner groups 10 to 13 carry no optional flag, so they are written even at the origin.
    // Group 70 is left out while m_invis equals its default 0, that is, while all four edges are
    // visible.
    static inline const OdDbFieldTable kFace{
        "AcDbFace",
        {ODFLD(10, Point3d, &OdDbFace::m_p0, 0), ODFLD(11, Point3d, &OdDbFace::m_p1, 0),
         ODFLD(12, Point3d, &OdDbFace::m_p2, 0), ODFLD(13, Point3d, &OdDbFace::m_p3, 0),
         ODFLDF(70, Int16, &OdDbFace::m_invis, kFfOptional, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbFace, &OdDbEntity::entityTable(), &OdDbFiling<OdDbFace>::kFace)

OdDbFace::OdDbFace(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, bool e1,
                   bool e2, bool e3, bool e4)
    : m_p0(a), m_p1(b), m_p2(c), m_p3(d)
{
    // A false argument sets the hide bit of its edge: with e1 and e3 false the value is 1 | 4 = 5.
    m_invis = static_cast<int16_t>((e1 ? 0 : 1) | (e2 ? 0 : 2) | (e3 ? 0 : 4) | (e4 ? 0 : 8));
}
OdResult OdDbFace::getVertexAt(uint16_t i, OdGePoint3d& p) const
{
    assertReadEnabled();
    if (i > 3) return eInvalidIndex;
    p = i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3;
    return eOk;
}
OdResult OdDbFace::setVertexAt(uint16_t i, const OdGePoint3d& p)
{
    // The index is checked before write access is asserted, so a rejected call changes nothing.
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    (i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3) = p;
    return eOk;
}
OdResult OdDbFace::makeEdgeInvisibleAt(uint16_t i)
{
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    m_invis |= static_cast<int16_t>(1 << i);
    return eOk;
}
OdResult OdDbFace::makeEdgeVisibleAt(uint16_t i)
{
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    // For i = 2 the mask has every bit set but the one worth 4, so the flags of the other edges
    // survive.
    m_invis &= static_cast<int16_t>(~(1 << i));
    return eOk;
}
OdResult OdDbFace::transformBy(const OdGeMatrix3d& m)
{
    // The corners are stored without an object coordinate system, so the matrix applies to them
    // directly. The edge flags go by index and need no change.
    assertWriteEnabled();
    m_p0 = m * m_p0;
    m_p1 = m * m_p1;
    m_p2 = m * m_p2;
    m_p3 = m * m_p3;
    return eOk;
}
OdResult OdDbFace::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    // Starts from fresh extents, so whatever the caller passed in does not widen the result.
    e = OdGeExtents3d();
    e.addPoint(m_p0).addPoint(m_p1).addPoint(m_p2).addPoint(m_p3);
    return eOk;
}
bool OdDbFace::subWorldDraw(OdGiWorldDraw* wd) const
{
    // The first corner is repeated at the end so that edge i is p[i] to p[i + 1] for the closing
    // edge too: edge 3 runs from m_p3 back to m_p0.
    const OdGePoint3d p[5] = {m_p0, m_p1, m_p2, m_p3, m_p0};
    // Edges of no length are skipped. In a triangle, where m_p3 equals m_p2, edge 2 drops out and
    // edge 3 closes the outline, so bit 3 governs that closing side.
    for (int i = 0; i < 4; ++i)
        if (!(m_invis & (1 << i)) && !p[i].isEqualTo(p[i + 1])) wd->geometry().polyline(2, p + i);
    return true;
}

// SOLID
ODRX_DEFINE_MEMBERS(OdDbSolid, OdDbEntity, "SOLID", "AcDbTrace")
template <>
struct OdDbFiling<OdDbSolid> {
    // Thickness and normal are written only when they differ from 0 and (0, 0, 1); the four
    // corners are written regardless, as stored in object coordinates.
    static inline const OdDbFieldTable kSolid{
        "AcDbTrace",
        {ODFLD(10, Point3d, &OdDbSolid::m_p0, 0), ODFLD(11, Point3d, &OdDbSolid::m_p1, 0),
         ODFLD(12, Point3d, &OdDbSolid::m_p2, 0), ODFLD(13, Point3d, &OdDbSolid::m_p3, 0),
         ODFLDF(39, Double, &OdDbSolid::m_thickness, kFfOptional, 0),
         ODFLDF(210, Vector3d, &OdDbSolid::m_normal, kFfOptional, 0, 0, 1)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbSolid, &OdDbEntity::entityTable(), &OdDbFiling<OdDbSolid>::kSolid)

OdResult OdDbSolid::getPointAt(uint16_t i, OdGePoint3d& p) const
{
    assertReadEnabled();
    if (i > 3) return eInvalidIndex;
    // Callers see world coordinates; the stored corner is converted with the current normal.
    p = toWcs(m_normal, i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3);
    return eOk;
}
OdResult OdDbSolid::setPointAt(uint16_t i, const OdGePoint3d& p)
{
    if (i > 3) return eInvalidIndex;
    assertWriteEnabled();
    (i == 0 ? m_p0 : i == 1 ? m_p1 : i == 2 ? m_p2 : m_p3) = toOcs(m_normal, p);
    return eOk;
}
OdResult OdDbSolid::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    // The world corners must be taken while m_normal still holds the old normal. The corners go
    // back to object coordinates only after the normal has been updated, and mixing the two would
    // move the solid.
    OdGePoint3d w[4] = {m * toWcs(m_normal, m_p0), m * toWcs(m_normal, m_p1), m * toWcs(m_normal, m_p2),
                        m * toWcs(m_normal, m_p3)};
    transformNormalThickness(m, m_normal, m_thickness);
    m_p0 = toOcs(m_normal, w[0]);
    m_p1 = toOcs(m_normal, w[1]);
    m_p2 = toOcs(m_normal, w[2]);
    m_p3 = toOcs(m_normal, w[3]);
    return eOk;
}
OdResult OdDbSolid::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    for (const OdGePoint3d* p : {&m_p0, &m_p1, &m_p2, &m_p3}) {
        e.addPoint(toWcs(m_normal, *p));
        // With a thickness, each corner also counts at its place on the far side, shifted along
        // the normal; a negative thickness shifts it the other way.
        if (m_thickness != 0) e.addPoint(toWcs(m_normal, *p) + m_normal * m_thickness);
    }
    return eOk;
}
bool OdDbSolid::subWorldDraw(OdGiWorldDraw* wd) const
{
    // The last two corners are swapped, as the stored order zigzags. Corners stored as (0,0),
    // (1,0), (0,1), (1,1) give the outline (0,0), (1,0), (1,1), (0,1), which does not cross
    // itself.
    OdGePoint3d p[4] = {toWcs(m_normal, m_p0), toWcs(m_normal, m_p1), toWcs(m_normal, m_p3), toWcs(m_normal, m_p2)};
    // The fill type belongs to the shared traits, so it is saved here and put back after the
    // polygon.
    OdGiFillType old = wd->subEntityTraits().fillType();
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    // p[2] and p[3] are the stored fourth and third corners; when they coincide, three points are
    // enough for the triangle.
    wd->geometry().polygon(p[2].isEqualTo(p[3]) ? 3 : 4, p);
    wd->subEntityTraits().setFillType(old);
    return true;
}
