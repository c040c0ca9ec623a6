// DIMENSION and LEADER.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbLines.h"
#include "db/OdDbObject.h"

// DIMENSION: one class for the kinds the module makes, told apart by the type in its
// flags (0 rotated, 1 aligned, 2 angular by two lines, 3 diameter, 4 radius, 5 angular by
// three points, 6 ordinate). Its picture is the anonymous block it names.
class OdDbDimension : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbDimension);
    ODDB_TABLE_MEMBERS();

public:
    // The kind is the low three bits; the higher bits are independent flags. For a radius
    // dimension 36 & 7 gives 4.
    int dimType() const
    {
        assertReadEnabled();
        return m_flags70 & 7;
    }
    OdDbObjectId dbBlockId() const { return m_block; } // internal: unopened, for a copy between drawings
    OdDbObjectId dimBlockId() const
    {
        assertReadEnabled();
        return m_block;
    }
    // Stores the id only. The former block is neither erased nor emptied, so the caller decides
    // what becomes of it.
    void setDimBlockId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_block = id;
    }
    OdDbObjectId dimensionStyle() const
    {
        assertReadEnabled();
        return m_dimstyle;
    }
    void setDimensionStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_dimstyle = id;
    }
    // The reference is to the member itself, so copy the string if it must outlast a later
    // setDimensionText or the object.
    const std::string& dimensionText() const
    {
        assertReadEnabled();
        return m_text;
    }
    // Like the other setters here, this changes the data but not the picture: the block's entities
    // keep showing the old text until the caller rebuilds them.
    void setDimensionText(const std::string& s)
    {
        assertWriteEnabled();
        m_text = s;
    }
    OdGePoint3d textPosition() const;
    void setTextPosition(const OdGePoint3d& p);
    double measurement() const
    {
        assertReadEnabled();
        return m_measurement;
    }
    // The value is stored as given and is not derived from the points, so whoever moves a point
    // has to set it again.
    void setMeasurement(double m)
    {
        assertWriteEnabled();
        m_measurement = m;
    }
    double textRotation() const
    {
        assertReadEnabled();
        return m_textRotation;
    }
    void setTextRotation(double a)
    {
        assertWriteEnabled();
        m_textRotation = a;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    // Normalises its argument, so do not pass a zero vector. The stored text position is not
    // converted: its numbers would then be read against the new plane, so call setTextPosition
    // after this.
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    // Points of the kinds: definition point (10), and 13, 14, 15, 16 by kind.
    OdGePoint3d dimLinePoint() const
    {
        assertReadEnabled();
        return m_def;
    }
    void setDimLinePoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_def = p;
    }
    OdGePoint3d xLine1Point() const
    {
        assertReadEnabled();
        return m_p13;
    }
    OdGePoint3d xLine2Point() const
    {
        assertReadEnabled();
        return m_p14;
    }
    // Points 13 and 14 are written to DXF for all kinds except diameter and radius.
    void setXLine1Point(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p13 = p;
    }
    void setXLine2Point(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p14 = p;
    }
    OdGePoint3d point15() const
    {
        assertReadEnabled();
        return m_p15;
    }
    // Written to DXF for the two angular kinds, diameter and radius; a value set on another kind
    // is not written there.
    void setPoint15(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p15 = p;
    }
    OdGePoint3d point16() const
    {
        assertReadEnabled();
        return m_p16;
    }
    // Among the kinds, only the angular dimension by two lines writes this point to DXF.
    void setPoint16(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_p16 = p;
    }
    double rotation() const
    {
        assertReadEnabled();
        return m_rotation;
    }
    // The angle is in radians, measured in the plane of the normal, and is stored as given;
    // transformBy is what brings it to the normal range.
    void setRotation(double a)
    {
        assertWriteEnabled();
        m_rotation = a;
    }
    double oblique() const
    {
        assertReadEnabled();
        return m_oblique;
    }
    // Reaches DXF only for rotated and aligned dimensions, and only when it is not zero.
    void setOblique(double a)
    {
        assertWriteEnabled();
        m_oblique = a;
    }
    bool isUsingXAxis() const
    {
        assertReadEnabled();
        return m_flags70 & 64;
    }
    void setUsingXAxis(bool v)
    {
        assertWriteEnabled();
        // Changes bit 64 alone, so the kind and the other flags survive: 38 becomes 102 and then
        // 38 again, and both give type 6.
        v ? m_flags70 |= 64 : m_flags70 &= ~64;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
    // The block whose entities are the picture; drawing, extents and explode all work from it.
    OdDbObjectId m_block;
    // The OCS points mean nothing without m_normal, so code that changes the normal has to convert
    // them, as transformBy does.
    OdGePoint3d m_def, m_textPos, m_clone12; // 10 WCS, 11 and 12 OCS
    // With 32 the low three bits are zero, so a plain OdDbDimension counts as rotated until its
    // flags are set or read.
    int16_t m_flags70 = 32, m_attach = 5, m_spacingStyle = 1;
    double m_spacingFactor = 1, m_measurement = 0;
    std::string m_text;
    double m_textRotation = 0, m_horizDir = 0;
    OdGeVector3d m_normal{0, 0, 1};
    OdDbObjectId m_dimstyle;
    // Shared by all kinds, with the kind deciding which are in use. transformBy moves all four
    // regardless.
    OdGePoint3d m_p13, m_p14, m_p15, m_p16;
    double m_rotation = 0, m_oblique = 0, m_leader40 = 0;
};
// The kinds add no data, only a constructor that sets the type bits: Type 4 gives 32 | 4 = 36.
// Group 70 is filed into the same member, so after a read the type comes from the data and not
// from the class.
#define ODDB_DECLARE_DIM(Name, Type)                                                                                   \
    class Name : public OdDbDimension {                                                                                \
        ODRX_DECLARE_MEMBERS(Name);                                                                                    \
                                                                                                                       \
    public:                                                                                                            \
        Name() { m_flags70 = static_cast<int16_t>(32 | (Type)); }                                                      \
    };                                                                                                                 \
    typedef OdSmartPtr<Name> Name##Ptr
// These numbers must agree with the cases in dimKindOut and with the kind tests in transformBy and
// getGeomExtents.
ODDB_DECLARE_DIM(OdDbRotatedDimension, 0);
ODDB_DECLARE_DIM(OdDbAlignedDimension, 1);
ODDB_DECLARE_DIM(OdDb2LineAngularDimension, 2);
ODDB_DECLARE_DIM(OdDbDiametricDimension, 3);
ODDB_DECLARE_DIM(OdDbRadialDimension, 4);
ODDB_DECLARE_DIM(OdDb3PointAngularDimension, 5);
ODDB_DECLARE_DIM(OdDbOrdinateDimension, 6);

// LEADER
class OdDbLeader : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbLeader);
    ODDB_TABLE_MEMBERS();

public:
    int numVertices() const
    {
        assertReadEnabled();
        return static_cast<int>(m_points.size());
    }
    // An index out of range gives a default point and no error, so compare with numVertices when
    // the difference matters.
    OdGePoint3d vertexAt(int i) const
    {
        assertReadEnabled();
        return i >= 0 && i < numVertices() ? m_points[i] : OdGePoint3d();
    }
    void appendVertex(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_points.push_back(p);
    }
    OdResult setVertexAt(int i, const OdGePoint3d& p);
    bool hasArrowHead() const
    {
        assertReadEnabled();
        return m_arrow != 0;
    }
    void enableArrowHead()
    {
        assertWriteEnabled();
        m_arrow = 1;
    }
    void disableArrowHead()
    {
        assertWriteEnabled();
        m_arrow = 0;
    }
    OdDbObjectId dimensionStyle() const
    {
        assertReadEnabled();
        return m_dimstyle;
    }
    void setDimensionStyle(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_dimstyle = id;
    }
    OdDbObjectId annotationObjId() const
    {
        assertReadEnabled();
        return m_annotation;
    }
    // Records the id only; the annotation object is not opened or changed.
    void attachAnnotation(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_annotation = id;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdDbObjectId m_dimstyle;
    int16_t m_arrow = 1, m_pathType = 0, m_creation = 3, m_hookDir = 0, m_hook = 0;
    double m_textHeight = 0, m_textWidth = 0;
    // World coordinates: transformBy and getGeomExtents use them without any conversion.
    std::vector<OdGePoint3d> m_points;
    // Used only during a DXF read: raised at its start and lowered by the first 76 or 10 group, to
    // show that the vertices held are still the old ones.
    bool m_readFresh = false;
    OdDbObjectId m_annotation;
    OdGeVector3d m_normal{0, 0, 1}, m_horizDir{1, 0, 0}, m_blockOffset, m_annoOffset;
};

typedef OdSmartPtr<OdDbDimension> OdDbDimensionPtr;
typedef OdSmartPtr<OdDbLeader> OdDbLeaderPtr;
