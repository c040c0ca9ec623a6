// ELLIPSE and SPLINE: curves that later drawings bring and the plot draws.
#pragma once

#include <vector>

#include "db/OdDbLines.h"

// ELLIPSE: centre and major axis (from the centre) in WCS, the ratio of the minor axis to the
// major one, and the parameters where it starts and ends (0 and 2 pi for a whole ellipse).
class OdDbEllipse : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbEllipse);
    ODDB_TABLE_MEMBERS();

public:
    OdDbEllipse() = default;
    OdResult set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& majorAxis,
                 double radiusRatio, double startParam = 0, double endParam = 6.283185307179586);
    OdGePoint3d center() const
    {
        assertReadEnabled();
        return m_center;
    }
    OdGeVector3d majorAxis() const
    {
        assertReadEnabled();
        return m_major;
    }
    OdGeVector3d normal() const
    {
        assertReadEnabled();
        return m_normal;
    }
    double radiusRatio() const
    {
        assertReadEnabled();
        return m_ratio;
    }
    double startParam() const
    {
        assertReadEnabled();
        return m_start;
    }
    double endParam() const
    {
        assertReadEnabled();
        return m_end;
    }
    // The point at a parameter: centre + major cos t + minor sin t.
    OdGePoint3d pointAt(double param) const;
    bool isClosed() const override;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGePoint3d m_center;
    OdGeVector3d m_major{1, 0, 0};
    OdGeVector3d m_normal{0, 0, 1};
    double m_ratio = 1, m_start = 0, m_end = 6.283185307179586;
};

// SPLINE: a B-spline of its degree over its knots and control points (rational with weights),
// or only the fit points it passes through.
class OdDbSpline : public OdDbCurve {
    ODRX_DECLARE_MEMBERS(OdDbSpline);
    ODDB_TABLE_MEMBERS();

public:
    OdDbSpline() = default;
    // Control points with their knots (degree + points + 1 of them) and weights (empty: all 1).
    OdResult setNurbsData(int degree, const std::vector<OdGePoint3d>& controlPoints, const std::vector<double>& knots,
                          const std::vector<double>& weights = {}, bool closed = false);
    OdResult setFitPoints(const std::vector<OdGePoint3d>& fitPoints);
    int degree() const
    {
        assertReadEnabled();
        return m_degree;
    }
    const std::vector<OdGePoint3d>& controlPoints() const
    {
        assertReadEnabled();
        return m_ctrl;
    }
    const std::vector<OdGePoint3d>& fitPoints() const
    {
        assertReadEnabled();
        return m_fit;
    }
    const std::vector<double>& knots() const
    {
        assertReadEnabled();
        return m_knots;
    }
    const std::vector<double>& weights() const
    {
        assertReadEnabled();
        return m_weights;
    }
    // Points along the curve, as many as a plot needs (a cubic through the fit points when there
    // is no control polygon that a knot vector makes a curve of).
    std::vector<OdGePoint3d> sample() const;
    bool isClosed() const override { return m_flags & 1; }
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    OdGeVector3d m_normal{0, 0, 0}; // planar splines only
    int16_t m_flags = 8, m_degree = 3;
    double m_knotTol = 1e-10, m_ctrlTol = 1e-10, m_fitTol = 1e-10;
    OdGeVector3d m_startTangent, m_endTangent;
    std::vector<double> m_knots, m_weights;
    std::vector<OdGePoint3d> m_ctrl, m_fit;
    bool m_readFresh = false;
};

typedef OdSmartPtr<OdDbEllipse> OdDbEllipsePtr;
typedef OdSmartPtr<OdDbSpline> OdDbSplinePtr;

// Points along a B-spline of degree p (rational when weights are given), as SPLINE draws them;
// false, with out untouched, when the knots do not make a curve of the control points.
bool sampleSpline(int p, const std::vector<OdGePoint3d>& ctrl, const std::vector<double>& knots,
                  const std::vector<double>& weights, std::vector<OdGePoint3d>& out);

void odDbRegisterCurveClasses();
