// VIEWPORT entities and LAYOUT objects.
#pragma once
#include <string>
#include <vector>

#include "db/OdDbFields.h"
#include "db/OdDbObject.h"

// VIEWPORT of a layout.
class OdDbViewport : public OdDbEntity {
    ODRX_DECLARE_MEMBERS(OdDbViewport);
    ODDB_TABLE_MEMBERS();

public:
    OdGePoint3d centerPoint() const
    {
        assertReadEnabled();
        return m_center;
    }
    // Moves the frame on the paper only; the part of the model it shows is set by the view centre
    // and target.
    void setCenterPoint(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_center = p;
    }
    double width() const
    {
        assertReadEnabled();
        return m_width;
    }
    double height() const
    {
        assertReadEnabled();
        return m_height;
    }
    void setWidth(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    // The view height is not adjusted, so this changes the custom scale: going from 210 to 105
    // with a view height of 210 takes it from 1 to 0.5. Call setCustomScale afterwards to hold a
    // scale.
    void setHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    OdGePoint2d viewCenter() const
    {
        assertReadEnabled();
        return m_viewCenter;
    }
    void setViewCenter(const OdGePoint2d& p)
    {
        assertWriteEnabled();
        m_viewCenter = p;
    }
    double viewHeight() const
    {
        assertReadEnabled();
        return m_viewHeight;
    }
    // Stored unchecked. With zero or a negative value customScale falls back to 1.0 instead of
    // dividing.
    void setViewHeight(double h)
    {
        assertWriteEnabled();
        m_viewHeight = h;
    }
    // Paper units per model unit: height / view height.
    double customScale() const;
    OdResult setCustomScale(double s);
    OdGeVector3d viewDirection() const
    {
        assertReadEnabled();
        return m_viewDir;
    }
    // Kept exactly as given, neither normalised nor tested for zero length, so readers must not
    // count on a unit vector.
    void setViewDirection(const OdGeVector3d& v)
    {
        assertWriteEnabled();
        m_viewDir = v;
    }
    OdGePoint3d viewTarget() const
    {
        assertReadEnabled();
        return m_target;
    }
    void setViewTarget(const OdGePoint3d& p)
    {
        assertWriteEnabled();
        m_target = p;
    }
    double twistAngle() const
    {
        assertReadEnabled();
        return m_twist;
    }
    void setTwistAngle(double a)
    {
        assertWriteEnabled();
        m_twist = a;
    }
    bool isOn() const
    {
        assertReadEnabled();
        // Two marks can switch a viewport off, a negative status or the bit 0x20000, and both must
        // be absent for it to be on.
        return m_status >= 0 && !(m_flags & 0x20000);
    }
    void setOn()
    {
        assertWriteEnabled();
        m_flags &= ~0x20000;
        // Clearing the bit is not enough when the status is negative, as isOn would still say off.
        // Turning -3 into 3 keeps the stacking order.
        if (m_status < 0) m_status = -m_status;
    }
    void setOff()
    {
        assertWriteEnabled();
        // Only the bit is set. The status keeps its number, so setOn can bring the viewport back
        // in the same order.
        m_flags |= 0x20000;
    }
    bool isLocked() const
    {
        assertReadEnabled();
        // The lock is just a flag. The view setters, setCustomScale and transformBy do not look at
        // it, so code that honours the lock has to ask first.
        return m_flags & 0x4000;
    }
    void setLocked(bool v)
    {
        assertWriteEnabled();
        // Each branch is a complete assignment to m_flags, so the other bits stay as they are.
        v ? m_flags |= 0x4000 : m_flags &= ~0x4000;
    }
    // 68: 0 off, else the stacking order
    int16_t status() const
    {
        assertReadEnabled();
        return m_status;
    }
    // 69: the viewport number (CVPORT)
    int16_t number() const
    {
        assertReadEnabled();
        return m_id;
    }
    // No check is made that another viewport of the layout already has this number.
    void setNumber(int16_t n)
    {
        assertWriteEnabled();
        m_id = n;
    }
    double lensLength() const
    {
        assertReadEnabled();
        return m_lens;
    }
    double frontClipDistance() const
    {
        assertReadEnabled();
        return m_front;
    }
    double backClipDistance() const
    {
        assertReadEnabled();
        return m_back;
    }
    int16_t circleSides() const
    {
        assertReadEnabled();
        return m_circleSides;
    }
    double snapAngle() const
    {
        assertReadEnabled();
        return m_snapAngle;
    }
    OdGePoint2d snapBasePoint() const
    {
        assertReadEnabled();
        return m_snapBase;
    }
    OdGePoint2d snapIncrement() const
    {
        assertReadEnabled();
        return m_snapSpacing;
    }
    OdGePoint2d gridIncrement() const
    {
        assertReadEnabled();
        return m_gridSpacing;
    }
    // Layers frozen in this viewport only.
    const OdDbObjectIdArray& frozenLayers() const
    {
        assertReadEnabled();
        // This is the live list, not a copy. Copy it before passing it to thawLayersInViewport,
        // which erases from the same array while walking its argument. It can also hold ids of
        // erased layers.
        return m_frozen;
    }
    void freezeLayersInViewport(const OdDbObjectIdArray& ids);
    void thawLayersInViewport(const OdDbObjectIdArray& ids);
    bool isLayerFrozenInViewport(const OdDbObjectId& id) const;
    OdResult transformBy(const OdGeMatrix3d& m) override;
    OdResult getGeomExtents(OdGeExtents3d& e) const override;
    // Perspective and clipping (the status bits 1, 2, 4 and 16 "front plane not at the eye"),
    // and the viewport's user coordinate system.
    void setLensLength(double v);
    void setFrontClipDistance(double d);
    void setBackClipDistance(double d);
    bool isPerspectiveOn() const;
    void setPerspectiveOn();
    void setPerspectiveOff();
    bool isFrontClipOn() const;
    void setFrontClipOn();
    void setFrontClipOff();
    bool isBackClipOn() const;
    void setBackClipOn();
    void setBackClipOff();
    bool isFrontClipAtEyeOn() const;
    void setFrontClipAtEyeOn();
    void setFrontClipAtEyeOff();
    void getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;
    void setUcsToWorld();

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;

private:
    void setStatusBit(int32_t bit, bool on);
    OdGePoint3d m_center;
    double m_width = 297, m_height = 210;
    int16_t m_status = 1, m_id = 2;
    OdGePoint2d m_viewCenter, m_snapBase, m_snapSpacing{10, 10}, m_gridSpacing{10, 10};
    OdGeVector3d m_viewDir{0, 0, 1};
    OdGePoint3d m_target;
    // The view height starts equal to m_height, so a new viewport has a custom scale of 1.
    double m_lens = 50, m_front = 0, m_back = 0, m_viewHeight = 210, m_snapAngle = 0, m_twist = 0;
    int16_t m_circleSides = 1000;
    OdDbObjectIdArray m_frozen;
    // Working state of a DXF read, not part of the record: set when reading starts and cleared by
    // the first frozen layer id.
    bool m_readFresh = false;
    // 32864 is 0x8060, which has neither 0x20000 nor 0x4000, so a new viewport is on and unlocked.
    int32_t m_flags = 32864;
    // Filed as an optional id. The extents and the drawn frame ignore it and use the plain
    // rectangle.
    OdDbObjectId m_clip;
    std::string m_plotStyleSheet;
    int16_t m_renderMode = 0, m_ucsPerViewport = 0, m_ucsIcon = 0, m_orthoType = 0;
    OdGePoint3d m_ucsOrigin;
    OdGeVector3d m_ucsX{1, 0, 0}, m_ucsY{0, 1, 0};
    double m_elevation = 0;
    int16_t m_shadePlot = 0, m_gridMajor = 5;
};

// LAYOUT with its plot settings: one per layout block (*Model_Space, *Paper_Space ...),
// kept in the ACAD_LAYOUT dictionary.
class OdDbLayout : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbLayout);
    ODDB_TABLE_MEMBERS();

public:
    const std::string& getLayoutName() const
    {
        assertReadEnabled();
        return m_name;
    }
    // Changes the stored name only; the entry in the ACAD_LAYOUT dictionary is not renamed here.
    void setLayoutName(const std::string& n)
    {
        assertWriteEnabled();
        m_name = n;
    }
    OdDbObjectId getBlockTableRecordId() const
    {
        assertReadEnabled();
        return m_block;
    }
    // Sets the layout's side of the link only; nothing is written to the block table record.
    void setBlockTableRecordId(const OdDbObjectId& id)
    {
        assertWriteEnabled();
        m_block = id;
    }
    int16_t getTabOrder() const
    {
        assertReadEnabled();
        return m_tab;
    }
    // The tabs of other layouts are not shifted, so the caller has to keep the numbers distinct.
    void setTabOrder(int16_t t)
    {
        assertWriteEnabled();
        m_tab = t;
    }

    // The scale the layout plots at, in paper millimetres per drawing unit; 0 when it has no scale
    // of its own (plotted to fit, or at a standard scale).
    double plotPaperMmPerUnit() const;
    // Plots at paperMm millimetres for drawingUnits units; refused unless both are positive.
    OdResult setPlotScale(double paperMm, double drawingUnits);

public:
    // Plot settings.
    std::string m_pageSetup, m_printer = "none_device", m_paper = "ISO_A4_(297.00_x_210.00_MM)", m_plotView,
                             m_styleSheet;
    // These fields are public, and direct access bypasses the read and write assertions that the
    // accessors make.
    double m_margin0 = 0, m_margin1 = 0, m_margin2 = 0, m_margin3 = 0;
    double m_paperW = 297, m_paperH = 210;
    double m_originX = 0, m_originY = 0, m_winMinX = 0, m_winMinY = 0, m_winMaxX = 0, m_winMaxY = 0;
    // Only the quotient matters, paper units over drawing units, so 1 and 50 mean 0.02. It takes
    // effect only once the standard scale bit in m_plotFlags is cleared, as setPlotScale does.
    double m_scaleNum = 1, m_scaleDen = 1;
    // Flags and unit are read together with the ratio by plotPaperMmPerUnit: 688 includes the
    // standard scale bit 16, and unit 1 is millimetres, 0 inches.
    int16_t m_plotFlags = 688, m_plotUnits = 1, m_plotRotation = 0, m_plotType = 5, m_stdScale = 16, m_shadeMode = 0,
            m_shadeRes = 0, m_shadeDpi = 300;
    double m_stdScaleFactor = 1;
    double m_imageOriginX = 0, m_imageOriginY = 0;
    // The layout.
    std::string m_name;
    int16_t m_layoutFlags = 1, m_tab = 0, m_ucsType = 1;
    OdGePoint2d m_limMin, m_limMax{420, 297};
    // The extents start inverted to mean empty, so test that the minimum does not exceed the
    // maximum before using them as a box.
    OdGePoint3d m_insBase, m_extMin{1e20, 1e20, 1e20}, m_extMax{-1e20, -1e20, -1e20}, m_ucsOrigin;
    double m_elevation = 0;
    OdGeVector3d m_ucsX{1, 0, 0}, m_ucsY{0, 1, 0};
    // m_block ties the layout to its block; m_lastViewport is filed as optional.
    OdDbObjectId m_block, m_lastViewport;
};

typedef OdSmartPtr<OdDbViewport> OdDbViewportPtr;
typedef OdSmartPtr<OdDbLayout> OdDbLayoutPtr;
