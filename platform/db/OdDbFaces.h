// 3DFACE and SOLID.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// 3DFACE: four corners (the fourth equal to the third for a triangle), invisible edges.
class OdDbFace : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbFace);
    ODDB_TABLE_MEMBERS();

public:
    OdDbFace() = default;
    // The flags tell which edges are visible: e1 is the edge from a to b, e4 the one from d back
    // to a.
    OdDbFace(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, bool e1 = true,
             bool e2 = true, bool e3 = true, bool e4 = true);
    // An index above 3 gives eInvalidIndex and leaves p as it was.
    OdResult getVertexAt(uint16_t i, OdGePoint3d& p) const;
    OdResult setVertexAt(uint16_t i, const OdGePoint3d& p);
    bool isEdgeVisibleAt(uint16_t i) const
    {
        assertReadEnabled();
        // An index of 4 or more answers false, just like a hidden edge.
        return i < 4 && !(m_invis & (1 << i));
    }
    OdResult makeEdgeInvisibleAt(uint16_t i);
    OdResult makeEdgeVisibleAt(uint16_t i);
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGePoint3d m_p0, m_p1, m_p2, m_p3;
    int16_t m_invis = 0; // 70: bit i hides edge i
};

// SOLID: four corners in object coordinates (drawn in the order 1, 2, 4, 3).
class OdDbSolid : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbSolid);
    ODDB_TABLE_MEMBERS();

public:
    OdResult getPointAt(uint16_t i, OdGePoint3d& p) const;
    // Takes a world point and stores it in the object coordinates of the current normal, so set
    // the normal first.
    OdResult setPointAt(uint16_t i, const OdGePoint3d& p);
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    // The stored corners are not converted, so after a change of normal the same numbers stand for
    // other world points.
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        // Kept at unit length, since the extents use m_normal * m_thickness as the offset.
        m_normal = n.normal();
    }
    double thickness() const
    {
        assertReadEnabled();
        return m_thickness;
    }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGePoint3d m_p0, m_p1, m_p2, m_p3; // OCS
    // Signed distance along m_normal.
    double m_thickness = 0;
    // Same as the default of group 210 in the field table, so an untouched normal is not written.
    OdGeVector3d m_normal{0, 0, 1};
};

typedef OdSmartPtr<OdDbFace> OdDbFacePtr;
typedef OdSmartPtr<OdDbSolid> OdDbSolidPtr;
