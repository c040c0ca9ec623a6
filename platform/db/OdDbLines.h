// The curves of straight lines and circles: LINE, POINT, CIRCLE, ARC, RAY and XLINE.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// Base of the curve entities with an answer for each query, so a derived class overrides what
// applies to it: OdDbCircle reports itself closed but leaves the end points alone, and a caller
// then gets eNotApplicable.
class OdDbCurve : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbCurve);

public:
    virtual bool isClosed() const { return false; }
    // On eNotApplicable the point passed in is left unchanged, so the result has to be tested
    // before the point is used.
    virtual OdResult getStartPoint(OdGePoint3d&) const { return eNotApplicable; }
    virtual OdResult getEndPoint(OdGePoint3d&) const { return eNotApplicable; }
    // The plan area a closed curve encloses (an open one as if closed), in its own plane.
    virtual OdResult getArea(double&) const { return eNotApplicable; }
};

// Both ends are kept in world coordinates, unlike the centre of a CIRCLE or ARC, so a change of
// the normal does not move the line.
class OdDbLine : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbLine);
    ODDB_TABLE_MEMBERS();

public:
    OdDbLine() = default;
    OdDbLine(const OdGePoint3d& a, const OdGePoint3d& b) : m_start(a), m_end(b) {}
    OdGePoint3d startPoint() const
    {
        assertReadEnabled();
        return m_start;
    }
    OdGePoint3d endPoint() const
    {
        assertReadEnabled();
        return m_end;
    }
    void setStartPoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_start = p;
    }
    void setEndPoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_end = p;
    }
    double thickness() const
    {
        assertReadEnabled();
        return dbThickness();
    }
    void setThickness(double t)
    {
        assertWriteEnabled();
        dbSetThickness(t);
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return dbNormal();
    }
    // n is stored as given, without normalising. Callers pass a unit vector, because
    // getGeomExtents multiplies it by the thickness: a length of 2 would double the offset.
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        dbSetNormal(n);
    }
    OdResult getStartPoint(OdGePoint3d& p) const override
    {
        p = startPoint();
        return eOk;
    }
    OdResult getEndPoint(OdGePoint3d& p) const override
    {
        p = endPoint();
        return eOk;
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    // Thickness and normal live in the rare block: almost every LINE has the defaults.
    OdGePoint3d m_start, m_end;
};

// An entity but not a curve, so a cast to OdDbCurve does not find it. Thickness and normal are
// plain members here, where a LINE keeps them in the rare block.
class OdDbPoint : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbPoint);
    ODDB_TABLE_MEMBERS();

public:
    OdDbPoint() = default;
    explicit OdDbPoint(const OdGePoint3d& p) : m_pos(p) {}
    OdGePoint3d position() const
    {
        assertReadEnabled();
        return m_pos;
    }
    void setPosition(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_pos = p;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n)
    {
        assertWriteEnabled();
        m_normal = n;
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
    OdGePoint3d m_pos;
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
    double m_xAngle = 0;
};

// CIRCLE; the centre is kept in object coordinates.
class OdDbCircle : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbCircle);
    ODDB_TABLE_MEMBERS();

public:
    OdDbCircle() = default;
    OdDbCircle(const OdGePoint3d& c, const OdGeVector3d& n, double r) { set(c, n, r); }
    // The centre comes in world coordinates and is stored in OCS. r is taken as given, so the
    // caller passes a positive, finite one.
    void set(const OdGePoint3d& centerWcs, const OdGeVector3d& n, double r);
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& p);
    double radius() const
    {
        assertReadEnabled();
        return m_radius;
    }
    OdResult setRadius(double r);
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    // Keeps the world centre: the stored OCS centre is worked out anew for the new normal.
    void setNormal(const OdGeVector3d& n);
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
    bool isClosed() const override { return true; }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    // Its numbers depend on m_normal. By DXF's arbitrary axis rule the world point (1, 2, 3) is
    // (-1, 2, -3) under the normal (0, 0, -1), so code that changes the normal has to recompute
    // the centre as well.
    OdGePoint3d m_center; // OCS
    double m_radius = 0;
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
};

// ARC: angles in radians counter-clockwise about the normal from the OCS x axis.
class OdDbArc : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbArc);
    ODDB_TABLE_MEMBERS();

public:
    OdDbArc() = default;
    OdDbArc(const OdGePoint3d& c, const OdGeVector3d& n, double r, double a0, double a1) { set(c, n, r, a0, a1); }
    // The angles belong to the OCS of n, so they are measured about the new normal, not about one
    // the arc had before.
    void set(const OdGePoint3d& centerWcs, const OdGeVector3d& n, double r, double a0, double a1);
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& p);
    double radius() const
    {
        assertReadEnabled();
        return m_radius;
    }
    OdResult setRadius(double r);
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    void setNormal(const OdGeVector3d& n);
    double startAngle() const
    {
        assertReadEnabled();
        return m_startAngle;
    }
    double endAngle() const
    {
        assertReadEnabled();
        return m_endAngle;
    }
    // Stored as given, without reduction to one turn; transformBy replaces both angles by what
    // ocsAngle returns.
    void setStartAngle(double a)
    {
        assertWriteEnabled();
        m_startAngle = a;
    }
    void setEndAngle(double a)
    {
        assertWriteEnabled();
        m_endAngle = a;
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
    // Worked out from normal, centre, radius and angle at the call. No end point is stored, so a
    // change to one of those shows at once.
    OdResult getStartPoint(OdGePoint3d& p) const override;
    OdResult getEndPoint(OdGePoint3d& p) const override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGePoint3d m_center; // OCS
    double m_radius = 0;
    double m_thickness = 0;
    OdGeVector3d m_normal{0, 0, 1};
    double m_startAngle = 0, m_endAngle = 0;
};

// Holds what RAY and XLINE share: a base point and a direction, both in world coordinates. The
// direction starts with length 1, and setUnitDir and transformBy normalise what they store.
class OdDbRay : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbRay);
    ODDB_TABLE_MEMBERS();

public:
    OdGePoint3d basePoint() const
    {
        assertReadEnabled();
        return m_base;
    }
    void setBasePoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_base = p;
    }
    OdGeVector3d unitDir() const
    {
        assertReadEnabled();
        return m_dir;
    }
    void setUnitDir(const OdGeVector3d& v)
    {
        assertWriteEnabled();
        m_dir = v.normal();
    }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    // A ray runs to infinity and has no box. e is still reset, so an earlier box in it cannot be
    // mistaken for an answer. XLINE inherits this.
    OdResult getGeomExtents(OdGeExtents3d& e) const override
    {
        e = OdGeExtents3d();
        return eInvalidExtents;
    }

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
    // Protected, because OdDbXline draws from these two as well.
    OdGePoint3d m_base;
    OdGeVector3d m_dir{1, 0, 0};
};

// Differs from its base in two things: the field table with its own marker, and the draw call for
// a line endless both ways. Data, transform and extents are inherited.
class OdDbXline : public OdDbRay {
    ODRX_DECLARE_MEMBERS(OdDbXline);
    ODDB_TABLE_MEMBERS();

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

typedef OdSmartPtr<OdDbLine> OdDbLinePtr;
typedef OdSmartPtr<OdDbPoint> OdDbPointPtr;
typedef OdSmartPtr<OdDbCircle> OdDbCirclePtr;
typedef OdSmartPtr<OdDbArc> OdDbArcPtr;
typedef OdSmartPtr<OdDbRay> OdDbRayPtr;
typedef OdSmartPtr<OdDbXline> OdDbXlinePtr;
