// VIEWPORT and LAYOUT.
#include <algorithm>
#include <cmath>

#include "db/OdDbLayouts.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

// VIEWPORT
ODRX_DEFINE_MEMBERS(OdDbViewport, OdDbEntity, "VIEWPORT", "AcDbViewport")
template <>
struct OdDbFiling<OdDbViewport> {
    static void frozenOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        // Erased layers are left out here, which works because DXF writes no count. The DWG form
        // writes its count first and so keeps each id.
        for (auto& id : static_cast<const OdDbViewport*>(o)->m_frozen)
            if (!id.isErased()) f->wrObjectId(331, id);
    }
    static bool frozenIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* vp = static_cast<OdDbViewport*>(o);
        // The start of a read only arms the flag. The old list is dropped when the first layer id
        // arrives, so a record without such ids leaves m_frozen as it was.
        if (code == kOdDbReadStart) {
            vp->m_readFresh = true;
            return false;
        }
        // Both 331 and 341 are accepted as frozen layers on input, while frozenOut writes only
        // 331.
        if (code != 331 && code != 341) return false;
        // Clears once per read: the first id empties the list and resets the flag, and the
        // following ids are appended.
        if (vp->m_readFresh) {
            vp->m_frozen.clear();
            vp->m_readFresh = false;
        }
        OdDbObjectId id = f->rdObjectId();
        // Null ids are dropped, but repeated ones are not filtered as freezeLayersInViewport does.
        if (!id.isNull()) vp->m_frozen.push_back(id);
        return true;
    }
    static void frozenDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto& v = static_cast<const OdDbViewport*>(o)->m_frozen;
        // The count has to equal the number of ids that follow, since frozenDwgIn reads exactly
        // that many. Filtering the loop would mean filtering the count too.
        f->wrInt32(static_cast<int32_t>(v.size()));
        for (auto& id : v) f->wrSoftPointerId(id);
    }
    static void frozenDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto& v = static_cast<OdDbViewport*>(o)->m_frozen;
        int32_t n = f->rdInt32();
        // A negative count or one above 1048576 marks the filer as failed and returns before the
        // clear, so the list held so far survives.
        if (n < 0 || n > (1 << 20)) {
            f->setFilerStatus(eFilerError);
            return;
        }
        v.clear();
        for (int32_t i = 0; i < n; ++i) v.push_back(f->rdSoftPointerId());
    }
    // The defaults match the member initialisers in the header and must change with them. The hook
    // for the frozen layers stands between codes 72 and 90, so moving it moves the layers within
    // the record.
    static inline const OdDbFieldTable kViewport{"AcDbViewport",
                                                 {ODFLD(10, Point3d, &OdDbViewport::m_center, 0),
                                                  ODFLD(40, Double, &OdDbViewport::m_width, 297),
                                                  ODFLD(41, Double, &OdDbViewport::m_height, 210),
                                                  ODFLD(68, Int16, &OdDbViewport::m_status, 1),
                                                  ODFLD(69, Int16, &OdDbViewport::m_id, 2),
                                                  ODFLD(12, Point2d, &OdDbViewport::m_viewCenter, 0),
                                                  ODFLD(13, Point2d, &OdDbViewport::m_snapBase, 0),
                                                  ODFLD(14, Point2d, &OdDbViewport::m_snapSpacing, 10, 10),
                                                  ODFLD(15, Point2d, &OdDbViewport::m_gridSpacing, 10, 10),
                                                  ODFLD(16, Vector3d, &OdDbViewport::m_viewDir, 0, 0, 1),
                                                  ODFLD(17, Point3d, &OdDbViewport::m_target, 0),
                                                  ODFLD(42, Double, &OdDbViewport::m_lens, 50),
                                                  ODFLD(43, Double, &OdDbViewport::m_front, 0),
                                                  ODFLD(44, Double, &OdDbViewport::m_back, 0),
                                                  ODFLD(45, Double, &OdDbViewport::m_viewHeight, 210),
                                                  ODFLD(50, Angle, &OdDbViewport::m_snapAngle, 0),
                                                  ODFLD(51, Angle, &OdDbViewport::m_twist, 0),
                                                  ODFLD(72, Int16, &OdDbViewport::m_circleSides, 1000),
                                                  ODHOOK(frozenOut, frozenIn, frozenDwgOut, frozenDwgIn),
                                                  ODFLD(90, Int32, &OdDbViewport::m_flags, 32864),
                                                  ODFLDF(340, Id, &OdDbViewport::m_clip, kFfOptional, 0),
                                                  ODFLD(1, String, &OdDbViewport::m_plotStyleSheet, 0),
                                                  ODFLD(281, Int16, &OdDbViewport::m_renderMode, 0),
                                                  ODFLD(71, Int16, &OdDbViewport::m_ucsPerViewport, 0),
                                                  ODFLD(74, Int16, &OdDbViewport::m_ucsIcon, 0),
                                                  ODFLD(110, Point3d, &OdDbViewport::m_ucsOrigin, 0),
                                                  ODFLD(111, Vector3d, &OdDbViewport::m_ucsX, 1, 0, 0),
                                                  ODFLD(112, Vector3d, &OdDbViewport::m_ucsY, 0, 1, 0),
                                                  ODFLD(79, Int16, &OdDbViewport::m_orthoType, 0),
                                                  ODFLD(146, Double, &OdDbViewport::m_elevation, 0),
                                                  ODFLD(170, Int16, &OdDbViewport::m_shadePlot, 0),
                                                  ODFLD(61, Int16, &OdDbViewport::m_gridMajor, 5)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbViewport, &OdDbEntity::entityTable(), &OdDbFiling<OdDbViewport>::kViewport)

double OdDbViewport::customScale() const
{
    assertReadEnabled();
    // A height of 210 showing a view height of 420 gives 0.5. A view height of zero or less has no
    // usable ratio and answers 1.0.
    return m_viewHeight > 0 ? m_height / m_viewHeight : 1.0;
}
OdResult OdDbViewport::setCustomScale(double s)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // infinity needs its own test.
    if (!(s > 0) || !std::isfinite(s)) return eInvalidInput;
    assertWriteEnabled();
    // The frame on paper stays and the view height gives way: height 210 at scale 0.5 stores 420,
    // which customScale turns back into 0.5.
    m_viewHeight = m_height / s;
    return eOk;
}
void OdDbViewport::freezeLayersInViewport(const OdDbObjectIdArray& ids)
{
    assertWriteEnabled();
    // The search runs over the growing list, so an id given twice in one call is still added once.
    // Null ids are passed over.
    for (auto& id : ids)
        if (!id.isNull() && std::find(m_frozen.begin(), m_frozen.end(), id) == m_frozen.end()) m_frozen.push_back(id);
}
void OdDbViewport::thawLayersInViewport(const OdDbObjectIdArray& ids)
{
    assertWriteEnabled();
    // Removes every copy of the id, which matters because the file readers can leave duplicates.
    // An id that is not in the list changes nothing.
    for (auto& id : ids) m_frozen.erase(std::remove(m_frozen.begin(), m_frozen.end(), id), m_frozen.end());
}
bool OdDbViewport::isLayerFrozenInViewport(const OdDbObjectId& id) const
{
    assertReadEnabled();
    return std::find(m_frozen.begin(), m_frozen.end(), id) != m_frozen.end();
}
OdResult OdDbViewport::transformBy(const OdGeMatrix3d& m)
{
    // The frame is stored as a centre, a width and a height, which cannot hold a skewed or
    // unevenly scaled rectangle. The test precedes the write, so a refusal changes nothing.
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    double s = m.scale();
    m_center = m * m_center;
    m_width *= s;
    // The view height is left alone, so the custom scale follows the transform: with both heights
    // at 210, a factor of 2 makes 420 over 210 and the scale goes from 1 to 2. Of a rotation only
    // the centre takes part.
    m_height *= s;
    return eOk;
}
OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    // Half sizes on either side of the centre and no depth: 297 by 210 around the origin spans
    // (-148.5, -105) to (148.5, 105).
    OdGeVector3d h(m_width / 2, m_height / 2, 0);
    e = OdGeExtents3d(m_center - h, m_center + h);
    return eOk;
}
bool OdDbViewport::subWorldDraw(OdGiWorldDraw* wd) const
{
    double w = m_width / 2, h = m_height / 2;
    // The four corners run round from the lower left, and the first is repeated to close the
    // frame. It is drawn whether the viewport is on or off.
    OdGePoint3d p[5] = {m_center + OdGeVector3d(-w, -h, 0), m_center + OdGeVector3d(w, -h, 0),
                        m_center + OdGeVector3d(w, h, 0), m_center + OdGeVector3d(-w, h, 0),
                        m_center + OdGeVector3d(-w, -h, 0)};
    wd->geometry().polyline(5, p);
    return true;
}

// LAYOUT
ODRX_DEFINE_MEMBERS(OdDbLayout, OdDbObject, "LAYOUT", "AcDbLayout")
template <>
struct OdDbFiling<OdDbLayout> {
    // Codes 1, 70 and 76 occur in this table and again in kLayout with other meanings: 1 is the
    // page setup here and the layout name there. The subclass name of each table keeps them apart,
    // so a field must stay in its own table.
    static inline const OdDbFieldTable kPlotSettings{
        "AcDbPlotSettings",
        {ODFLD(1, String, &OdDbLayout::m_pageSetup, 0),      ODFLD(2, String, &OdDbLayout::m_printer, 0),
         ODFLD(4, String, &OdDbLayout::m_paper, 0),          ODFLD(6, String, &OdDbLayout::m_plotView, 0),
         ODFLD(40, Double, &OdDbLayout::m_margin0, 0),       ODFLD(41, Double, &OdDbLayout::m_margin1, 0),
         ODFLD(42, Double, &OdDbLayout::m_margin2, 0),       ODFLD(43, Double, &OdDbLayout::m_margin3, 0),
         ODFLD(44, Double, &OdDbLayout::m_paperW, 297),      ODFLD(45, Double, &OdDbLayout::m_paperH, 210),
         ODFLD(46, Double, &OdDbLayout::m_originX, 0),       ODFLD(47, Double, &OdDbLayout::m_originY, 0),
         ODFLD(48, Double, &OdDbLayout::m_winMinX, 0),       ODFLD(49, Double, &OdDbLayout::m_winMinY, 0),
         ODFLD(140, Double, &OdDbLayout::m_winMaxX, 0),      ODFLD(141, Double, &OdDbLayout::m_winMaxY, 0),
         ODFLD(142, Double, &OdDbLayout::m_scaleNum, 1),     ODFLD(143, Double, &OdDbLayout::m_scaleDen, 1),
         ODFLD(70, Int16, &OdDbLayout::m_plotFlags, 688),    ODFLD(72, Int16, &OdDbLayout::m_plotUnits, 1),
         ODFLD(73, Int16, &OdDbLayout::m_plotRotation, 0),   ODFLD(74, Int16, &OdDbLayout::m_plotType, 5),
         ODFLD(7, String, &OdDbLayout::m_styleSheet, 0),     ODFLD(75, Int16, &OdDbLayout::m_stdScale, 16),
         ODFLD(76, Int16, &OdDbLayout::m_shadeMode, 0),      ODFLD(77, Int16, &OdDbLayout::m_shadeRes, 0),
         ODFLD(78, Int16, &OdDbLayout::m_shadeDpi, 300),     ODFLD(147, Double, &OdDbLayout::m_stdScaleFactor, 1),
         ODFLD(148, Double, &OdDbLayout::m_imageOriginX, 0), ODFLD(149, Double, &OdDbLayout::m_imageOriginY, 0)}};
    // The default extents are inverted, minimum 1e20 and maximum -1e20, which marks them as empty:
    // the first real point is below the one and above the other.
    static inline const OdDbFieldTable kLayout{
        "AcDbLayout",
        {ODFLD(1, String, &OdDbLayout::m_name, 0), ODFLD(70, Int16, &OdDbLayout::m_layoutFlags, 1),
         ODFLD(71, Int16, &OdDbLayout::m_tab, 0), ODFLD(10, Point2d, &OdDbLayout::m_limMin, 0),
         ODFLD(11, Point2d, &OdDbLayout::m_limMax, 420, 297), ODFLD(12, Point3d, &OdDbLayout::m_insBase, 0),
         ODFLD(14, Point3d, &OdDbLayout::m_extMin, 1e20, 1e20, 1e20),
         ODFLD(15, Point3d, &OdDbLayout::m_extMax, -1e20, -1e20, -1e20),
         ODFLD(146, Double, &OdDbLayout::m_elevation, 0), ODFLD(13, Point3d, &OdDbLayout::m_ucsOrigin, 0),
         ODFLD(16, Vector3d, &OdDbLayout::m_ucsX, 1, 0, 0), ODFLD(17, Vector3d, &OdDbLayout::m_ucsY, 0, 1, 0),
         ODFLD(76, Int16, &OdDbLayout::m_ucsType, 1), ODFLD(330, Id, &OdDbLayout::m_block, 0),
         ODFLDF(331, Id, &OdDbLayout::m_lastViewport, kFfOptional, 0)}};
};
// The plot settings come before the layout's own fields, and both tables fill the same object.
ODDB_DEFINE_TABLE_MEMBERS(OdDbLayout, &OdDbFiling<OdDbLayout>::kPlotSettings, &OdDbFiling<OdDbLayout>::kLayout)

namespace {
// A bit of m_plotFlags, not a value of its own. The default 688 is 512 + 128 + 32 + 16, so a new
// layout has it set.
constexpr int16_t kPlotUseStandardScale = 16;
constexpr int16_t kPlotUnitsInches = 0, kPlotUnitsMillimetres = 1;
} // namespace

double OdDbLayout::plotPaperMmPerUnit() const
{
    assertReadEnabled();
    // With the standard scale bit set the stored ratio does not count, so a new layout answers 0.
    // The negated comparisons also catch NaN and keep the division below from meeting a zero.
    if ((m_plotFlags & kPlotUseStandardScale) || !(m_scaleNum > 0) || !(m_scaleDen > 0)) return 0;
    const double perUnit = m_scaleNum / m_scaleDen;
    // Two finite numbers can still overflow when divided, as 1e300 by 1e-300 does.
    if (!std::isfinite(perUnit)) return 0;
    // The ratio is in paper units, so inches are converted: 1 over 4 is 0.25 inch per unit, or
    // 6.35 mm.
    return m_plotUnits == kPlotUnitsInches ? perUnit * 25.4 : perUnit;
}

OdResult OdDbLayout::setPlotScale(double paperMm, double drawingUnits)
{
    // The quotient is tested as well as its parts, so that plotPaperMmPerUnit does not meet an
    // infinite ratio from here. Nothing is changed on refusal.
    if (!(paperMm > 0) || !(drawingUnits > 0) || !std::isfinite(paperMm / drawingUnits)) return eInvalidInput;
    assertWriteEnabled();
    m_scaleNum = paperMm;
    m_scaleDen = drawingUnits;
    // The unit has to be set with the ratio; a layout left in inches would read the same numbers
    // back 25.4 times too large.
    m_plotUnits = kPlotUnitsMillimetres;
    // Without this the new ratio would be ignored and read back as 0. The default 688 becomes 672
    // and the other flags stay; the cast is needed because the operators work in int.
    m_plotFlags = static_cast<int16_t>(m_plotFlags & ~kPlotUseStandardScale);
    return eOk;
}
