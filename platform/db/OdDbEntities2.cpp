// LWPOLYLINE, TEXT, ATTDEF, ATTRIB and INSERT.
#include <cmath>
#include <cstring>

#include "db/OdDbBlockNesting.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"

#include "db/OdDbTableMacros.h"

using namespace oddbgeom;

// LWPOLYLINE
ODRX_DEFINE_MEMBERS(OdDbPolyline, OdDbCurve, "LWPOLYLINE", "AcDbPolyline")

namespace {
// Group 90 is taken from the vertex list at the moment of writing, so there is no stored count
// that could drift from it.
void plCountOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    f->wrInt32(90, static_cast<int32_t>(static_cast<const OdDbPolyline*>(o)->m_verts.size()));
}
// The value must still be read to move the filer past it, even though it is dropped. Returning
// true marks the group as consumed.
bool plCountIn(OdDbObject*, OdDbDxfFiler* f, int code)
{
    if (code != 90) return false;
    f->rdInt32(); // the vertices themselves tell the count
    return true;
}
// Writes group 43 only when one width fits the whole polyline. In the other case plVertsOut writes
// groups 40 and 41 per vertex, so a file carries one form or the other.
void plConstWidthOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    double w;
    if (static_cast<const OdDbPolyline*>(o)->getConstantWidth(w)) f->wrDouble(43, w);
}
// Each vertex starts with its group 10, and its widths and bulge follow, because plVertsIn
// attaches groups 40, 41 and 42 to the vertex read last. A zero bulge is left out.
void plVertsOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    auto* pl = static_cast<const OdDbPolyline*>(o);
    double w;
    bool constant = pl->getConstantWidth(w);
    for (const auto& v : pl->m_verts) {
        f->wrPoint2d(10, v.pt);
        if (!constant) {
            f->wrDouble(40, v.startWidth);
            f->wrDouble(41, v.endWidth);
        }
        if (v.bulge != 0) f->wrDouble(42, v.bulge);
    }
}
// Rebuilds the vertex list one group at a time. Groups 40, 41 and 42 belong to the latest group
// 10. If they come before any vertex, their value is read and dropped, so the filer still moves
// on.
bool plVertsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    auto* pl = static_cast<OdDbPolyline*>(o);
    auto& vs = pl->m_verts;
    switch (code) {
    // The start of a read only sets a flag. The old vertices are cleared at the first group 10, so
    // input without vertices leaves the existing ones in place.
    case kOdDbReadStart:
        pl->m_readFresh = true;
        return false;
    case 10: {
        if (pl->m_readFresh) {
            vs.clear();
            pl->m_readFresh = false;
        }
        OdDbPolyline::Vertex v;
        v.pt = f->rdPoint2d();
        // A new vertex starts with the constant width, which later groups 40 and 41 may override.
        v.startWidth = v.endWidth = pl->m_constWidth;
        vs.push_back(v);
        return true;
    }
    case 40: {
        double d = f->rdDouble();
        if (!vs.empty()) vs.back().startWidth = d;
        return true;
    }
    case 41: {
        double d = f->rdDouble();
        if (!vs.empty()) vs.back().endWidth = d;
        return true;
    }
    case 42: {
        double d = f->rdDouble();
        if (!vs.empty()) vs.back().bulge = d;
        return true;
    }
    case 91:
        f->rdInt32();
        return true;
    // Group 43 can come before or after the vertices. The stored m_constWidth serves those still
    // to come, and the loop updates those already read.
    case 43: {
        double w = f->rdDouble();
        pl->m_constWidth = w;
        for (auto& v : vs) v.startWidth = v.endWidth = w;
        return true;
    }
    default:
        return false;
    }
}
// The binary form stores the count and then four values per vertex, with widths and bulge written
// even when zero. plVertsDwgIn must read the same values in the same order.
void plVertsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto* pl = static_cast<const OdDbPolyline*>(o);
    f->wrInt32(static_cast<int32_t>(pl->m_verts.size()));
    for (const auto& v : pl->m_verts) {
        f->wrPoint2d(v.pt);
        f->wrDouble(v.startWidth);
        f->wrDouble(v.endWidth);
        f->wrDouble(v.bulge);
    }
}
void plVertsDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto* pl = static_cast<OdDbPolyline*>(o);
    int32_t n = f->rdInt32();
    pl->m_verts.clear();
    // The count is checked before the loop: a negative one or one above 67,108,864 puts the filer
    // into error and leaves the polyline empty.
    if (n < 0 || n > (1 << 26)) {
        f->setFilerStatus(eFilerError);
        return;
    }
    // The filer status is tested on each pass, so data that ends early stops the loop instead of
    // running it to the stated count.
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) {
        OdDbPolyline::Vertex v;
        v.pt = f->rdPoint2d();
        v.startWidth = f->rdDouble();
        v.endWidth = f->rdDouble();
        v.bulge = f->rdDouble();
        pl->m_verts.push_back(v);
    }
}
} // namespace

// Group 43 has a write hook but no read hook, because plVertsIn handles it along with the
// vertices. It is written ahead of them, so the width is known when the first group 10 arrives.
// The count and width rows have no DWG hooks either, since plVertsDwgOut stores its own count and
// every width.
static const OdDbFieldTable kPolyline{
    "AcDbPolyline",
    {ODHOOK(plCountOut, plCountIn, nullptr, nullptr), ODFLD(70, Int16, &OdDbPolyline::m_flags, 0),
     ODHOOK(plConstWidthOut, nullptr, nullptr, nullptr), ODFLDF(38, Double, &OdDbPolyline::m_elevation, kFfOptional, 0),
     ODFLDF(39, Double, &OdDbPolyline::m_thickness, kFfOptional, 0),
     ODHOOK(plVertsOut, plVertsIn, plVertsDwgOut, plVertsDwgIn),
     ODFLDF(210, Vector3d, &OdDbPolyline::m_normal, kFfOptional, 0, 0, 1)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbPolyline, &OdDbEntity::entityTable(), &kPolyline)

void OdDbPolyline::addVertexAt(unsigned index, const OdGePoint2d& pt, double bulge, double sw, double ew)
{
    assertWriteEnabled();
    Vertex v;
    v.pt = pt;
    v.bulge = bulge;
    // Negative widths are stored as 0. An index at or past the end appends, so with 3 vertices
    // both index 3 and index 99 add a fourth.
    v.startWidth = sw < 0 ? 0 : sw;
    v.endWidth = ew < 0 ? 0 : ew;
    if (index >= m_verts.size())
        m_verts.push_back(v);
    else
        m_verts.insert(m_verts.begin() + index, v);
}
// Vertices after the removed one move down by one index, so a caller removing several should go
// from the highest index to the lowest.
OdResult OdDbPolyline::removeVertexAt(unsigned i)
{
    assertWriteEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    m_verts.erase(m_verts.begin() + i);
    return eOk;
}
OdResult OdDbPolyline::getPointAt(unsigned i, OdGePoint2d& p) const
{
    assertReadEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    p = m_verts[i].pt;
    return eOk;
}
// Unlike the 2d overload, which returns the stored plane coordinates, this one adds the elevation
// as z and converts the point to world coordinates through the normal.
OdResult OdDbPolyline::getPointAt(unsigned i, OdGePoint3d& p) const
{
    assertReadEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    p = toWcs(m_normal, OdGePoint3d(m_verts[i].pt.x, m_verts[i].pt.y, m_elevation));
    return eOk;
}
OdResult OdDbPolyline::setPointAt(unsigned i, const OdGePoint2d& p)
{
    assertWriteEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    m_verts[i].pt = p;
    return eOk;
}
// An index out of range gives 0, the same answer as for a straight segment. Callers that need to
// tell the two apart must check the index themselves.
double OdDbPolyline::getBulgeAt(unsigned i) const
{
    assertReadEnabled();
    return i < m_verts.size() ? m_verts[i].bulge : 0.0;
}
OdResult OdDbPolyline::setBulgeAt(unsigned i, double b)
{
    assertWriteEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    m_verts[i].bulge = b;
    return eOk;
}
OdResult OdDbPolyline::getWidthsAt(unsigned i, double& sw, double& ew) const
{
    assertReadEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    sw = m_verts[i].startWidth;
    ew = m_verts[i].endWidth;
    return eOk;
}
OdResult OdDbPolyline::setWidthsAt(unsigned i, double sw, double ew)
{
    assertWriteEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    m_verts[i].startWidth = sw;
    m_verts[i].endWidth = ew;
    return eOk;
}
// Segment i runs from vertex i to the next one. The last vertex starts a segment only when flag
// bit 1 (closed) is set: with 4 vertices, segment 3 is kEmpty when open and leads back to vertex 0
// when closed. A single vertex gives kPoint for any index, and equal end points give kCoincident
// even with a bulge.
OdDbPolyline::SegType OdDbPolyline::segType(unsigned i) const
{
    assertReadEnabled();
    size_t n = m_verts.size();
    if (n == 0) return kEmpty;
    if (n == 1) return kPoint;
    if (i >= n || (i == n - 1 && !(m_flags & 1))) return kEmpty;
    const Vertex& a = m_verts[i];
    const Vertex& b = m_verts[(i + 1) % n];
    if (a.pt.isEqualTo(b.pt)) return kCoincident;
    return a.bulge != 0 ? kArc : kLine;
}
// The answer comes from the vertices, compared exactly. The stored m_constWidth counts only while
// there are none. On a false return w still holds the first vertex's start width, so it should not
// be used then.
bool OdDbPolyline::getConstantWidth(double& w) const
{
    if (m_verts.empty()) {
        w = m_constWidth;
        return true;
    }
    w = m_verts.front().startWidth;
    for (const auto& v : m_verts)
        if (v.startWidth != w || v.endWidth != w) return false;
    return true;
}
// Both places are set: the vertices, which getConstantWidth looks at, and m_constWidth, which
// keeps the value for a polyline without vertices.
void OdDbPolyline::setConstantWidth(double w)
{
    assertWriteEnabled();
    m_constWidth = w;
    for (auto& v : m_verts) v.startWidth = v.endWidth = w;
}
bool OdDbPolyline::hasBulges() const
{
    for (const auto& v : m_verts)
        if (v.bulge != 0) return true;
    return false;
}
bool OdDbPolyline::hasWidth() const
{
    for (const auto& v : m_verts)
        if (v.startWidth != 0 || v.endWidth != 0) return true;
    return false;
}
// A closed polyline ends where it starts, so its end point is vertex 0. An empty one gives
// eInvalidIndex.
OdResult OdDbPolyline::getEndPoint(OdGePoint3d& p) const
{
    assertReadEnabled();
    if (m_verts.empty()) return eInvalidIndex;
    return getPointAt((m_flags & 1) ? 0u : static_cast<unsigned>(m_verts.size() - 1), p);
}

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& m)
{
    bool uniform = m.isUniScaledOrtho();
    // A non-uniform scale would turn bulge arcs into elliptic ones and give widths that vary with
    // direction, neither of which a vertex can hold. The refusal comes before anything is changed.
    if (!uniform && (hasBulges() || hasWidth())) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    // World points are computed first, while m_normal and m_elevation still describe the old
    // plane. Once the normal has been replaced, the stored 2d points can no longer be read
    // correctly.
    std::vector<OdGePoint3d> w(m_verts.size());
    for (size_t i = 0; i < m_verts.size(); ++i)
        w[i] = m * toWcs(m_normal, OdGePoint3d(m_verts[i].pt.x, m_verts[i].pt.y, m_elevation));
    // A non-uniform matrix gets here only when all vertex widths are zero, so a factor of 1 loses
    // nothing for them.
    double s = uniform ? m.scale() : 1.0;
    transformNormalThickness(m, m_normal, m_thickness);
    bool mirrored = m.det() < 0;
    for (size_t i = 0; i < m_verts.size(); ++i) {
        OdGePoint3d o = toOcs(m_normal, w[i]);
        m_verts[i].pt = {o.x, o.y};
        // The vertices share one plane, so the z of the first in the new object system serves as
        // the elevation for all.
        if (i == 0) m_elevation = o.z;
        m_verts[i].startWidth *= s;
        m_verts[i].endWidth *= s;
        // Mirroring reverses the sense in which an arc turns, and the sign of the bulge holds that
        // sense.
        if (mirrored) m_verts[i].bulge = -m_verts[i].bulge;
    }
    if (m_verts.empty()) m_elevation = toOcs(m_normal, m * toWcs(m_normal, OdGePoint3d(0, 0, m_elevation))).z;
    m_constWidth *= s;
    return eOk;
}

// Adds every vertex, and for each bulged segment the box of its arc, since an arc can reach beyond
// its end points. A semicircle (bulge 1) from (0,0) to (2,0), for example, reaches y = -1 although
// both ends lie at y = 0.
OdResult OdDbPolyline::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    if (m_verts.empty()) return eInvalidExtents;
    size_t n = m_verts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = m_verts[i];
        e.addPoint(toWcs(m_normal, OdGePoint3d(a.pt.x, a.pt.y, m_elevation)));
        bool last = i + 1 == n;
        if (a.bulge == 0 || (last && !(m_flags & 1)) || n < 2) continue;
        const Vertex& b = m_verts[(i + 1) % n];
        if (a.pt.isEqualTo(b.pt)) continue;
        OdGePoint2d c;
        double r, a0, sw;
        bulgeArc(a.pt, b.pt, a.bulge, c, r, a0, sw);
        // The arc box is asked for from the smaller angle to the larger. With a0 at 90 degrees and
        // a sweep of -90, s0 becomes 0 and s1 becomes 90.
        double s0 = sw >= 0 ? a0 : a0 + sw, s1 = sw >= 0 ? a0 + sw : a0;
        e.addExt(arcExtents(m_normal, OdGePoint3d(c.x, c.y, m_elevation), r, s0, s1));
    }
    // Thickness extrudes the outline along the normal, so the box is joined with a copy of itself
    // shifted by that amount. A negative thickness shifts it the other way.
    if (m_thickness != 0) {
        OdGeExtents3d e2 = e;
        e2.transformBy(OdGeMatrix3d::translation(m_normal * m_thickness));
        e.addExt(e2);
    }
    return eOk;
}

// Gives one line or arc per segment and appends them to pieces without clearing it. Four vertices
// give 3 pieces when open and 4 when closed. Fewer than two vertices give none, and the result is
// still eOk.
OdResult OdDbPolyline::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    size_t n = m_verts.size();
    size_t segs = (m_flags & 1) ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segs && n > 1; ++i) {
        const Vertex& a = m_verts[i];
        const Vertex& b = m_verts[(i + 1) % n];
        OdDbEntityPtr piece;
        // Coincident ends become a zero-length line even if a bulge is set, because no arc can be
        // computed without a chord.
        if (a.bulge == 0 || a.pt.isEqualTo(b.pt)) {
            auto l = OdDbLine::createObject();
            l->m_start = toWcs(m_normal, OdGePoint3d(a.pt.x, a.pt.y, m_elevation));
            l->m_end = toWcs(m_normal, OdGePoint3d(b.pt.x, b.pt.y, m_elevation));
            l->setNormal(m_normal);
            l->setThickness(m_thickness);
            piece = l;
        } else {
            OdGePoint2d c;
            double r, a0, sw;
            bulgeArc(a.pt, b.pt, a.bulge, c, r, a0, sw);
            auto arc = OdDbArc::createObject();
            // The arc takes its center in object coordinates together with the normal, whereas the
            // line above takes world points.
            arc->m_center = OdGePoint3d(c.x, c.y, m_elevation);
            arc->m_normal = m_normal;
            arc->m_radius = r;
            arc->m_thickness = m_thickness;
            // The arc is stored by start and end angle alone, running counterclockwise, so a
            // clockwise segment (negative sweep) swaps the two. A start of 90 degrees with a sweep
            // of -90 is stored as 0 to 90.
            arc->m_startAngle = normAngle(sw >= 0 ? a0 : a0 + sw);
            arc->m_endAngle = normAngle(sw >= 0 ? a0 + sw : a0);
            piece = arc;
        }
        piece->setPropertiesFrom(this);
        pieces.push_back(piece);
    }
    return eOk;
}

// Draws the whole outline as one polyline in world coordinates, with arcs replaced by short
// chords. Vertex widths and thickness play no part here.
bool OdDbPolyline::subWorldDraw(OdGiWorldDraw* wd) const
{
    std::vector<OdGePoint3d> pts;
    size_t n = m_verts.size();
    size_t segs = (m_flags & 1) ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = m_verts[i];
        pts.push_back(toWcs(m_normal, OdGePoint3d(a.pt.x, a.pt.y, m_elevation)));
        if (i < segs && a.bulge != 0) {
            const Vertex& b = m_verts[(i + 1) % n];
            if (a.pt.isEqualTo(b.pt)) continue;
            OdGePoint2d c;
            double r, a0, sw;
            bulgeArc(a.pt, b.pt, a.bulge, c, r, a0, sw);
            // One chord spans at most 10 degrees, and an arc gets at least two. A sweep of 95
            // degrees gives k = 10, so the loop adds 9 inner points. The arc's ends are left to
            // the vertices themselves.
            int k = std::max(2, static_cast<int>(std::ceil(std::fabs(sw) / (OdaPI / 18))));
            for (int j = 1; j < k; ++j) {
                double t = a0 + sw * j / k;
                pts.push_back(toWcs(m_normal, OdGePoint3d(c.x + r * std::cos(t), c.y + r * std::sin(t), m_elevation)));
            }
        }
    }
    // Repeating the first point closes the outline. When the last segment is an arc, its inner
    // points are already in the list by now.
    if ((m_flags & 1) && !pts.empty()) pts.push_back(pts.front());
    if (!pts.empty()) wd->geometry().polyline(static_cast<int32_t>(pts.size()), pts.data(), &m_normal);
    return true;
}

// TEXT
ODRX_DEFINE_MEMBERS(OdDbText, OdDbEntity, "TEXT", "AcDbText")

namespace {
// Group 11 matters only for text that is not plain left and baseline justified, so files leave it
// out when both modes are 0.
void textAlignOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    if (f->filerType() == OdDb::kBagFiler) return; // lists always carry 11
    auto* t = static_cast<const OdDbText*>(o);
    if (t->m_hmode != 0 || t->m_vmode != 0) f->wrPoint3d(11, t->m_alignment);
}
bool textAlignIn(OdDbObject* o, OdDbDxfFiler* f, int code)
{
    if (code != 11) return false;
    static_cast<OdDbText*>(o)->m_alignment = f->rdPoint3d();
    return true;
}
} // namespace

// Group 11 appears twice. The hook reads it and writes it under a condition, while the list-only
// row supplies it to lists, where textAlignOut returns early. The vertical mode is missing here on
// purpose: its group number differs between TEXT and the attribute kinds, which share this table.
static const OdDbFieldTable kTextA{
    "AcDbText",
    {ODFLDF(39, Double, &OdDbText::m_thickness, kFfOptional, 0), ODFLD(10, Point3d, &OdDbText::m_position, 0),
     ODFLD(40, Double, &OdDbText::m_height, 0), ODFLD(1, String, &OdDbText::m_text, 0),
     ODFLDF(50, Angle, &OdDbText::m_rotation, kFfOptional, 0),
     ODFLDF(41, Double, &OdDbText::m_widthFactor, kFfOptional, 1),
     ODFLDF(51, Angle, &OdDbText::m_oblique, kFfOptional, 0),
     ODFLDF(7, Name, &OdDbText::m_style, kFfOptional, kTblStyle),
     ODFLDF(71, Int16, &OdDbText::m_genFlags, kFfOptional, 0), ODFLDF(72, Int16, &OdDbText::m_hmode, kFfOptional, 0),
     ODHOOK(textAlignOut, textAlignIn, nullptr, nullptr),
     ODFLDF(11, Point3d, &OdDbText::m_alignment, kFfNoRead | kFfListOnly, 0, 0, 0),
     ODFLDF(210, Vector3d, &OdDbText::m_normal, kFfOptional, 0, 0, 1)}};
// TEXT carries its vertical mode as group 73 in a second AcDbText section. Attributes use 73 for
// the field length and 74 for the vertical mode, so they leave this table out.
static const OdDbFieldTable kTextB{"AcDbText", {ODFLDF(73, Int16, &OdDbText::m_vmode, kFfOptional, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbText, &OdDbEntity::entityTable(), &kTextA, &kTextB)

OdGePoint3d OdDbText::position() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_position);
}
// Takes a world point and stores it in object coordinates using the current normal. If the normal
// changes afterwards, the same stored values mean another world point, so the normal has to be set
// first.
void OdDbText::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = toOcs(m_normal, p);
}
OdGePoint3d OdDbText::alignmentPoint() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_alignment);
}
void OdDbText::setAlignmentPoint(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_alignment = toOcs(m_normal, p);
}

// Carries the two points and the text's own x and y directions through the matrix, then reads
// rotation, height and width factor back from the results. Scaling by 3 along the text and 2
// across it doubles the height and multiplies the width factor by 1.5.
OdResult OdDbText::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(m_normal);
    OdGePoint3d pos = m * toWcs(m_normal, m_position), al = m * toWcs(m_normal, m_alignment);
    OdGeVector3d dir = m * (p2w * OdGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0));
    OdGeVector3d up = m * (p2w * OdGeVector3d(-std::sin(m_rotation), std::cos(m_rotation), 0));
    double sx = dir.length(), sy = up.length();
    // A matrix that flattens either text direction is refused here, before any member has changed.
    // The later division by sy relies on this test.
    if (sx < 1e-300 || sy < 1e-300) return eCannotScaleNonUniformly;
    double dummy = 0;
    transformNormalThickness(m, m_normal, dummy);
    // Thickness is scaled by how far the old normal direction stretches. p2w was built from the
    // normal before it was replaced, so it still gives that direction.
    m_thickness *= (m * (p2w * OdGeVector3d::kZAxis)).length();
    OdGeVector3d d = toOcsV(m_normal, dir);
    m_rotation = normAngle(std::atan2(d.y, d.x));
    m_height *= sy;
    m_widthFactor *= sx / sy;
    if (m.det() < 0) m_genFlags ^= 4; // upside down in the new frame
    m_position = toOcs(m_normal, pos);
    m_alignment = toOcs(m_normal, al);
    return eOk;
}

namespace {
// Counts characters rather than bytes by skipping UTF-8 continuation bytes, whose top two bits are
// 10. The bytes C3 A9 of one accented letter count as 1.
size_t utf8Length(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

OdResult OdDbText::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    // Without font metrics: a character is taken as wide as 0.8 of the height.
    double w = m_height * m_widthFactor * 0.8 * static_cast<double>(utf8Length(m_text));
    // Builds an upright box relative to the base point and then rotates it. With height 2, width
    // factor 1 and five characters, w is 8: left text spans x from 0 to 8, centered text from -4
    // to 4 and right text from -8 to 0.
    OdGePoint3d base = (m_hmode == 0 && m_vmode == 0) ? m_position : m_alignment;
    double shift = m_hmode == 1 || m_hmode == 4 ? -w / 2 : m_hmode == 2 ? -w : 0;
    double vshift = m_vmode == 2 || m_hmode == 4 ? -m_height / 2 : m_vmode == 3 ? -m_height : 0;
    // Aligned and fit text runs between its two points, so the distance between them replaces the
    // estimated width and the box starts at the position.
    if (m_hmode == 3 || m_hmode == 5) {
        base = m_position;
        shift = 0;
        w = m_alignment.distanceTo(m_position);
    }
    double c = std::cos(m_rotation), s = std::sin(m_rotation);
    e = OdGeExtents3d();
    // Bit 0 of i picks the left or right side and bit 1 the bottom or top, which visits the four
    // corners. They are turned by the rotation in the text plane before going to world
    // coordinates.
    for (int i = 0; i < 4; ++i) {
        double x = shift + ((i & 1) ? w : 0), y = vshift + ((i & 2) ? m_height : 0);
        e.addPoint(toWcs(m_normal, OdGePoint3d(base.x + x * c - y * s, base.y + x * s + y * c, base.z)));
    }
    return eOk;
}

bool OdDbText::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(m_normal);
    OdGeVector3d dir = p2w * OdGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0);
    // Left-justified texts stand at their position, aligned and fit ones between both points,
    // the others at their alignment point.
    const bool between = m_hmode == 3 || m_hmode == 5;
    const bool left = m_hmode == 0 && m_vmode == 0;
    OdGePoint3d base = toWcs(m_normal, left || between ? m_position : m_alignment);
    // The alignment point is passed along as well, since aligned and fit text needs its second
    // end. For those two the vertical mode is sent as 0.
    wd->geometry().justifiedText(base, m_normal, dir, m_height, m_widthFactor, m_oblique, m_text, m_hmode,
                                 between ? 0 : m_vmode, toWcs(m_normal, m_alignment));
    return true;
}

// ATTDEF and ATTRIB
ODRX_DEFINE_MEMBERS(OdDbAttributeDefinition, OdDbText, "ATTDEF", "AcDbAttributeDefinition")
ODRX_DEFINE_MEMBERS(OdDbAttribute, OdDbText, "ATTRIB", "AcDbAttribute")

static const OdDbFieldTable kAttdef{"AcDbAttributeDefinition",
                                    {ODFLDF(280, Int16, &OdDbAttributeDefinition::m_version, kFfFileOnly, 0),
                                     ODFLD(3, String, &OdDbAttributeDefinition::m_prompt, 0),
                                     ODFLD(2, String, &OdDbAttributeDefinition::m_tag, 0),
                                     ODFLD(70, Int16, &OdDbAttributeDefinition::m_attFlags, 0),
                                     ODFLDF(73, Int16, &OdDbAttributeDefinition::m_fieldLength, kFfOptional, 0),
                                     ODFLDF(74, Int16, &OdDbText::m_vmode, kFfOptional, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbAttributeDefinition, &OdDbEntity::entityTable(), &kTextA, &kAttdef)

static const OdDbFieldTable kTextAttr{"AcDbText", {}};
// The vertical mode comes from OdDbText but is listed here under group 74, because 73 holds the
// field length. The text fields themselves come from the shared kTextA.
static const OdDbFieldTable kAttrib{
    "AcDbAttribute",
    {ODFLDF(280, Int16, &OdDbAttribute::m_version, kFfFileOnly, 0), ODFLD(2, String, &OdDbAttribute::m_tag, 0),
     ODFLD(70, Int16, &OdDbAttribute::m_attFlags, 0), ODFLDF(73, Int16, &OdDbAttribute::m_fieldLength, kFfOptional, 0),
     ODFLDF(74, Int16, &OdDbText::m_vmode, kFfOptional, 0)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbAttribute, &OdDbEntity::entityTable(), &kTextA, &kAttrib)

void OdDbAttribute::setAttributeFromBlock(const OdDbAttributeDefinition* def, const OdGeMatrix3d& xf)
{
    assertWriteEnabled();
    // With no definition the attribute stays as it was.
    if (!def) return;
    setPropertiesFrom(def);
    m_thickness = def->m_thickness;
    m_position = def->m_position;
    m_alignment = def->m_alignment;
    m_height = def->m_height;
    m_text = def->m_text;
    m_rotation = def->m_rotation;
    m_widthFactor = def->m_widthFactor;
    m_oblique = def->m_oblique;
    m_style = def->m_style;
    m_genFlags = def->m_genFlags;
    m_hmode = def->m_hmode;
    m_vmode = def->m_vmode;
    m_normal = def->m_normal;
    m_tag = def->m_tag;
    // Clears the bit of value 2 and keeps the rest, so flags 3 become 1.
    m_attFlags = static_cast<int16_t>(def->m_attFlags & ~2);
    m_fieldLength = def->m_fieldLength;
    m_lockPosition = def->m_lockPosition;
    // The copied values are still in the block's own coordinates. The transform comes last because
    // it moves position, alignment, normal, height and rotation together.
    transformBy(xf);
}

// INSERT
ODRX_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity, "INSERT", "AcDbBlockReference")

namespace {
// Group 66 announces that attribute entities follow the INSERT, so it is written only when there
// are some.
void insAttribsFollowOut(const OdDbObject* o, OdDbDxfFiler* f)
{
    if (!static_cast<const OdDbBlockReference*>(o)->m_attribs.empty()) f->wrInt16(66, 1);
}
void insSubDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
{
    auto* r = static_cast<const OdDbBlockReference*>(o);
    odDbWriteSubEntitiesDwg(f, r->m_attribs, r->m_seqend);
}
void insSubDwgIn(OdDbObject* o, OdDbDwgFiler* f)
{
    auto* r = static_cast<OdDbBlockReference*>(o);
    odDbReadSubEntitiesDwg(f, r->m_attribs, r->m_seqend, 1 << 24);
}
} // namespace

// The trailing numbers are the defaults of the optional groups: scales and array counts 1,
// rotation and spacings 0, normal (0,0,1). The first row also carries the attribute and sequence
// end ids through DWG by its last two hooks.
static const OdDbFieldTable kInsert{"AcDbBlockReference",
                                    {ODHOOK(insAttribsFollowOut, odDbSkipEntitiesFollow, insSubDwgOut, insSubDwgIn),
                                     ODFLD(2, Name, &OdDbBlockReference::m_block, kTblBlock),
                                     ODFLD(10, Point3d, &OdDbBlockReference::m_position, 0),
                                     ODFLDF(41, Double, &OdDbBlockReference::m_sx, kFfOptional, 1),
                                     ODFLDF(42, Double, &OdDbBlockReference::m_sy, kFfOptional, 1),
                                     ODFLDF(43, Double, &OdDbBlockReference::m_sz, kFfOptional, 1),
                                     ODFLDF(50, Angle, &OdDbBlockReference::m_rotation, kFfOptional, 0),
                                     ODFLDF(70, Int16, &OdDbBlockReference::m_cols, kFfOptional, 1),
                                     ODFLDF(71, Int16, &OdDbBlockReference::m_rows, kFfOptional, 1),
                                     ODFLDF(44, Double, &OdDbBlockReference::m_colSpacing, kFfOptional, 0),
                                     ODFLDF(45, Double, &OdDbBlockReference::m_rowSpacing, kFfOptional, 0),
                                     ODFLDF(210, Vector3d, &OdDbBlockReference::m_normal, kFfOptional, 0, 0, 1)}};
ODDB_DEFINE_TABLE_MEMBERS(OdDbBlockReference, &OdDbEntity::entityTable(), &kInsert)

OdGePoint3d OdDbBlockReference::position() const
{
    assertReadEnabled();
    return toWcs(m_normal, m_position);
}
void OdDbBlockReference::setPosition(const OdGePoint3d& p)
{
    assertWriteEnabled();
    m_position = toOcs(m_normal, p);
}

// Maps block coordinates to world, the rightmost factor acting first: subtract the block origin,
// scale, rotate, tilt to the normal, move to the position. With origin (1,0,0), scale 2, rotation
// 90 degrees, position (10,0,0) and normal z, block point (3,0,0) goes to (2,0,0), (4,0,0),
// (0,4,0) and finally (10,4,0). Array rows and columns are not part of it.
OdGeMatrix3d OdDbBlockReference::blockTransform() const
{
    assertReadEnabled();
    OdGePoint3d origin;
    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(m_block.rawObject())) origin = btr->m_origin;
    OdGeMatrix3d s;
    s.setToScaling(OdGeVector3d(m_sx, m_sy, m_sz));
    return OdGeMatrix3d::translation(toWcs(m_normal, m_position).asVector()) * OdGeMatrix3d::planeToWorld(m_normal) *
           OdGeMatrix3d::rotation(m_rotation, OdGeVector3d::kZAxis) * s * OdGeMatrix3d::translation(-origin.asVector());
}

// The inverse of blockTransform: finds normal, rotation and scales that reproduce m, or refuses.
// The members are written only after all tests have passed, so a refused matrix leaves the
// reference unchanged.
OdResult OdDbBlockReference::setBlockTransform(const OdGeMatrix3d& m)
{
    OdGePoint3d origin;
    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(m_block.rawObject())) origin = btr->m_origin;
    // m = T(pos) * P2W(n) * Rz(rot) * S * T(-origin): take the linear part apart.
    OdGeVector3d c0(m(0, 0), m(1, 0), m(2, 0)), c1(m(0, 1), m(1, 1), m(2, 1)), c2(m(0, 2), m(1, 2), m(2, 2));
    // The third column is the image of the block's z axis. Its length is the z scale and its
    // direction the new normal, so sz comes out positive.
    double sz = c2.length();
    if (sz < 1e-300) return eCannotScaleNonUniformly;
    OdGeVector3d n = c2 / sz;
    OdGeMatrix3d w2p = OdGeMatrix3d::worldToPlane(n);
    OdGeVector3d v0 = w2p * c0, v1 = w2p * c1;
    double sx = std::hypot(v0.x, v0.y);
    // The image of the x axis must lie in the plane of the normal, within a relative tolerance of
    // 1e-9. Otherwise no rotation about the normal can produce it.
    if (sx < 1e-300 || std::fabs(v0.z) > 1e-9 * sx) return eCannotScaleNonUniformly;
    double rot = std::atan2(v0.y, v0.x);
    // This is the y image measured along the rotated y axis, sign included. For a matrix that only
    // negates x, rot is 180 degrees, sx is 1 and sy is -1.
    double sy = -std::sin(rot) * v1.x + std::cos(rot) * v1.y;
    // What remains must be the y axis itself: no shear.
    if (std::fabs(std::cos(rot) * v1.x + std::sin(rot) * v1.y) > 1e-9 * std::fabs(sy) + 1e-12 ||
        std::fabs(v1.z) > 1e-9 * std::fabs(sy) + 1e-12 || std::fabs(sy) < 1e-300)
        return eCannotScaleNonUniformly;
    // A negative determinant lands in sy; a block reference mirrored in x keeps that form.
    assertWriteEnabled();
    m_normal = n;
    m_rotation = normAngle(rot);
    m_sx = sx;
    m_sy = sy;
    m_sz = sz;
    // The block origin is the point that blockTransform places at the insertion position, so its
    // image under m is that position. It is converted with the normal assigned just above.
    OdGePoint3d pos = m * origin;
    m_position = toOcs(m_normal, pos);
    return eOk;
}

// The reference must already be in a database and the attribute must not be. The attribute takes
// over the reference's common properties, replacing its own, and becomes owned by it. This method
// does not close the attribute.
OdResult OdDbBlockReference::appendAttribute(OdDbObjectId& id, OdDbAttribute* att)
{
    if (!att) return eNullObjectPointer;
    if (att->database()) return eAlreadyInDb;
    assertWriteEnabled();
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    att->setPropertiesFrom(this);
    att->setOwnerId(objectId());
    id = db->addOdDbObject(att, objectId());
    m_attribs.push_back(id);
    // The sequence end that terminates the attribute list is created once, with the first
    // attribute, and is closed here because no caller gets to see it.
    if (m_seqend.isNull()) {
        OdDbSequenceEndPtr se = OdDbSequenceEnd::createObject();
        se->setPropertiesFrom(this);
        m_seqend = db->addOdDbObject(se, objectId());
        se->close();
    }
    return eOk;
}

// Appends to ids without clearing it, with the attributes in stored order and the sequence end
// last.
void OdDbBlockReference::getOwnedIds(OdDbObjectIdArray& ids) const
{
    ids.insert(ids.end(), m_attribs.begin(), m_attribs.end());
    if (!m_seqend.isNull()) ids.push_back(m_seqend);
}

// Combines m with the present placement and takes the product apart on a temporary reference. The
// temporary needs m_block so that the same block origin is used. If the product cannot be
// expressed, the error is returned and neither this reference nor its attributes have moved.
OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& m)
{
    OdGeMatrix3d nm = m * blockTransform();
    OdDbBlockReference copy;
    copy.m_block = m_block;
    OdResult r = copy.setBlockTransform(nm);
    if (r != eOk) return r;
    assertWriteEnabled();
    m_normal = copy.m_normal;
    m_rotation = copy.m_rotation;
    m_sx = copy.m_sx;
    m_sy = copy.m_sy;
    m_sz = copy.m_sz;
    m_position = copy.m_position;
    m_colSpacing *= m.scale();
    m_rowSpacing *= m.scale();
    // Attributes are objects of their own with world placement, so they do not follow the
    // reference by themselves. The block's entities need nothing, as they are always placed
    // through blockTransform.
    for (const OdDbObjectId& id : m_attribs) {
        OdDbEntity* a = nullptr;
        if (odOpenObject(a, id, OdDb::kForWrite) == eOk) {
            a->transformBy(m);
            a->close();
        }
    }
    return eOk;
}

// Joins the boxes of the block's entities, placed through blockTransform, with those of the
// visible attributes. Entities that cannot be opened are skipped. An unavailable block, or one
// that yields no box at all, gives eInvalidExtents.
OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    OdDbBlockTableRecord* btr = nullptr;
    if (odOpenObject(btr, m_block, OdDb::kForRead) != eOk) return eInvalidExtents;
    OdGeMatrix3d xf = blockTransform();
    // Nested references count each block once, in the block's own frame.
    OdDbBlockExtentsMemo memo;
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        OdGeExtents3d ee;
        if (auto* nested = odrxCastPtr<OdDbBlockReference>(ent)) {
            // A nested reference to this same block contributes an empty box, which keeps a block
            // that contains itself from being measured inside itself.
            OdGeExtents3d be = nested->blockTableRecord() == m_block
                                   ? OdGeExtents3d()
                                   : odDbBlockExtents(nested->blockTableRecord(), memo);
            if (be.isValidExtents()) e.addExt(be.transformBy(xf * nested->blockTransform()));
            // A nested reference's attributes are already placed in the frame of the enclosing
            // block, so only xf applies to them, not the nested transform.
            for (const OdDbObjectId& aid : nested->attributeIds()) {
                OdDbAttribute* a = nullptr;
                if (odOpenObject(a, aid, OdDb::kForRead) != eOk) continue;
                OdGeExtents3d ae;
                if (!a->isInvisible() && a->getGeomExtents(ae) == eOk) e.addExt(ae.transformBy(xf));
                a->close();
            }
        } else if (!odrxCastPtr<OdDbAttributeDefinition>(ent) && ent->getGeomExtents(ee) == eOk) {
            // Exact for what transforms exactly; a box of the transformed box otherwise.
            OdDbEntityPtr moved;
            if (ent->getTransformedCopy(xf, moved) == eOk && moved && moved->getGeomExtents(ee) == eOk)
                e.addExt(ee);
            else
                e.addExt(ee.transformBy(xf));
        }
        ent->close();
    }
    btr->close();
    for (const OdDbObjectId& id : m_attribs) {
        OdDbEntity* a = nullptr;
        if (odOpenObject(a, id, OdDb::kForRead) != eOk) continue;
        OdGeExtents3d ee;
        // Flag bit 1 marks an invisible attribute, which adds nothing to the box. The others are
        // already in world coordinates, so xf is not applied.
        if (!(static_cast<OdDbAttribute*>(a)->m_attFlags & 1) && a->getGeomExtents(ee) == eOk) e.addExt(ee);
        a->close();
    }
    return e.isValidExtents() ? eOk : eInvalidExtents;
}

// Returns transformed copies of the block's entities, leaving out attribute definitions and this
// reference's own attributes. A nested reference comes out as one piece and is not broken up
// further.
OdResult OdDbBlockReference::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    OdDbBlockTableRecord* btr = nullptr;
    OdResult r = odOpenObject(btr, m_block, OdDb::kForRead);
    if (r != eOk) return r;
    OdGeMatrix3d xf = blockTransform();
    // Copies are gathered here first, so a failure halfway leaves the caller's list as it was. An
    // entity that cannot be opened is skipped, but one that cannot be transformed ends the whole
    // operation with its error.
    std::vector<OdDbEntityPtr> out;
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        if (!odrxCastPtr<OdDbAttributeDefinition>(ent)) {
            OdDbEntityPtr moved;
            r = ent->getTransformedCopy(xf, moved);
            if (r == eOk && moved) {
                // Entities on layer 0 and BYBLOCK properties take the reference's.
                if (ent->m_layer == database()->getLayerZeroId()) moved->m_layer = m_layer;
                if (moved->m_color.isByBlock()) moved->m_color = m_color;
                out.push_back(moved);
            }
        }
        // The entity is closed before the loop can break, and the block record before the error
        // return, so no path leaves either of them open.
        ent->close();
        if (r != eOk) break;
    }
    btr->close();
    if (r != eOk) return r;
    pieces.insert(pieces.end(), out.begin(), out.end());
    return eOk;
}

// Draws the block's entities under a pushed model transform. A block that cannot be opened draws
// nothing, not even the attributes, and still returns true.
bool OdDbBlockReference::subWorldDraw(OdGiWorldDraw* wd) const
{
    OdDbBlockTableRecord* btr = nullptr;
    if (odOpenObject(btr, m_block, OdDb::kForRead) != eOk) return true;
    wd->geometry().pushModelTransform(blockTransform());
    for (const OdDbObjectId& id : btr->entityIds()) {
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        // Attribute definitions are templates. What shows in an inserted block is the attributes
        // of the reference, drawn below.
        if (!odrxCastPtr<OdDbAttributeDefinition>(ent)) wd->geometry().draw(ent);
        ent->close();
    }
    // The transform must be popped before the attributes are drawn: they hold world coordinates
    // and would otherwise be placed twice.
    wd->geometry().popModelTransform();
    btr->close();
    for (const OdDbObjectId& id : m_attribs) {
        OdDbEntity* a = nullptr;
        if (odOpenObject(a, id, OdDb::kForRead) != eOk) continue;
        if (!(static_cast<OdDbAttribute*>(a)->m_attFlags & 1)) wd->geometry().draw(a);
        a->close();
    }
    return true;
}
