// LWPOLYLINE, and POLYLINE with its VERTEX entities.
#include <algorithm>
#include <cmath>

#include "db/OdDbPolylines.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbFaces.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbGeomUtil.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

using namespace oddbgeom;

namespace {
// The LINEs and ARCs of a chain of bulge segments, both polyline kinds explode through here:
// points in the object coordinates of the normal (z the elevation), every piece with the
// chain's normal, thickness and properties.
void explodeBulgeChain(const OdDbEntity* chain, const std::vector<OdGePoint3d>& ocs, const std::vector<double>& bulges,
                       bool closed, const OdGeVector3d& normal, double thickness, std::vector<OdDbEntityPtr>& pieces)
{
    // Points and bulges run in parallel: bulges[i] belongs to the segment from ocs[i] to the next
    // point, so both vectors must have the same length. The pieces are added to the vector after
    // whatever it already holds.
    size_t n = ocs.size();
    // A closed chain has one segment per point, the last one running back to the first point; an
    // open chain has one fewer. With 4 points that is 4 segments closed and 3 open. The n > 1 test
    // in the loop stops a lone closed point from giving a segment onto itself.
    size_t segs = closed ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segs && n > 1; ++i) {
        const OdGePoint3d& a = ocs[i];
        const OdGePoint3d& b = ocs[(i + 1) % n];
        OdDbEntityPtr piece;
        // Two equal ends have no chord to build an arc on, so such a segment becomes a zero-length
        // LINE even when it has a bulge. That keeps one piece per segment.
        if (bulges[i] == 0 || a.isEqualTo(b)) {
            auto l = OdDbLine::createObject();
            l->setStartPoint(toWcs(normal, a));
            l->setEndPoint(toWcs(normal, b));
            l->setNormal(normal);
            l->setThickness(thickness);
            piece = l;
        } else {
            OdGePoint2d c;
            double r, a0, sw;
            // bulgeArc works in the plane and gives the centre, the radius, the start angle and a
            // signed sweep; the sweep is negative for a clockwise segment.
            bulgeArc({a.x, a.y}, {b.x, b.y}, bulges[i], c, r, a0, sw);
            // An ARC runs counterclockwise from its start angle to its end angle, so a negative
            // sweep has its ends swapped: a0 = 90 degrees with a sweep of -90 is stored as 0 to
            // 90. The centre takes its elevation from the segment's first point.
            auto arc = OdDbArc::createObject();
            arc->set(toWcs(normal, OdGePoint3d(c.x, c.y, a.z)), normal, r, normAngle(sw >= 0 ? a0 : a0 + sw),
                     normAngle(sw >= 0 ? a0 + sw : a0));
            arc->setThickness(thickness);
            piece = arc;
        }
        piece->setPropertiesFrom(chain);
        pieces.push_back(piece);
    }
}
} // namespace

// LWPOLYLINE
ODRX_DEFINE_MEMBERS(OdDbPolyline, OdDbCurve, "LWPOLYLINE", "AcDbPolyline")

template <>
struct OdDbFiling<OdDbPolyline> {
    // Group 90 is taken from the vector itself, so it agrees with the number of 10 groups that
    // plVertsOut writes.
    static void plCountOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        f->wrInt32(90, static_cast<int32_t>(static_cast<const OdDbPolyline*>(o)->m_verts.size()));
    }
    static bool plCountIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        if (code != 90) return false;
        // The vertices themselves tell the count; room for a few is made at once, a count no
        // vertices follow costs little.
        const int32_t n = f->rdInt32();
        static_cast<OdDbPolyline*>(o)->m_verts.reserve(static_cast<size_t>(std::clamp(n, 0, 64)));
        return true;
    }
    // Writes group 43 when one width fits the whole polyline. It relies on the same
    // getConstantWidth test as plVertsOut, so a file has either the 43 or the 40 and 41 of each
    // vertex, not both. A width of 0 is written too.
    static void plConstWidthOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        double w;
        if (static_cast<const OdDbPolyline*>(o)->getConstantWidth(w)) f->wrDouble(43, w);
    }
    static void plVertsOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* pl = static_cast<const OdDbPolyline*>(o);
        double w;
        // With a constant width the vertex widths are left out, since group 43 already carries
        // them; on reading, plVertexIn gives them back from m_constWidth.
        bool constant = pl->getConstantWidth(w);
        for (const auto& v : pl->m_verts) {
            f->wrPoint2d(10, v.pt);
            if (!constant) {
                f->wrDouble(40, v.startWidth);
                f->wrDouble(41, v.endWidth);
            }
            // A missing 42 reads back as a straight segment, so a zero bulge needs no group.
            if (v.bulge != 0) f->wrDouble(42, v.bulge);
        }
    }
    // A vertex's own groups; false for any other code.
    static bool plVertexIn(OdDbPolyline* pl, OdDbDxfFiler* f, int code)
    {
        auto& vs = pl->m_verts;
        switch (code) {
        case 10: {
            OdDbPolyline::Vertex v;
            v.pt = f->rdPoint2d();
            // A new vertex starts with the constant width, so a 43 read before the vertices
            // reaches them. After a 43 of 2, a vertex with no 40 or 41 gets 2 and 2; one with a 40
            // of 3 gets 3 and 2.
            v.startWidth = v.endWidth = pl->m_constWidth;
            vs.push_back(v);
            return true;
        }
        case 40: {
            // The value is read even when there is no vertex to take it, so that the group is
            // consumed and the filer moves on to the next one.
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
        case 91: // the vertex's id: not kept
            f->rdInt32();
            return true;
        default:
            return false;
        }
    }
    static bool plVertsIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* pl = static_cast<OdDbPolyline*>(o);
        auto& vs = pl->m_verts;
        switch (code) {
        case kOdDbReadStart:
            // The old vertices are not dropped at the start of the read but at the first group 10.
            // A read that brings no vertex therefore leaves the existing ones in place. Returning
            // false leaves the start event unclaimed.
            pl->m_readFresh = true;
            return false;
        case 10: {
            // Cleared once per read: if another group, such as a 43, interrupts the run, the next
            // 10 comes back here with the flag off and adds to the vertices already read.
            if (pl->m_readFresh) {
                vs.clear();
                pl->m_readFresh = false;
            }
            plVertexIn(pl, f, code);
            // The run of vertices that follows is this hook's alone: read here, not group by group
            // through the level dispatch.
            while (f->filerStatus() == eOk) {
                const int c = f->nextItem();
                // The first group that is not a vertex's own ends the run. It is pushed back so
                // that the normal dispatch still sees it; the end of the file is the exception and
                // is not pushed back.
                if (!plVertexIn(pl, f, c)) {
                    if (c != OdDbDxfFiler::kEndOfFile) f->pushBackItem();
                    break;
                }
            }
            return true;
        }
        case 40:
        case 41:
        case 42:
        case 91:
            return plVertexIn(pl, f, code);
        case 43: {
            double w = f->rdDouble();
            pl->m_constWidth = w;
            // A 43 that comes after vertices overwrites their widths, while one that comes before
            // them works through m_constWidth. Both orders give a constant width.
            for (auto& v : vs) v.startWidth = v.endWidth = w;
            return true;
        }
        default:
            return false;
        }
    }
    // Unlike the DXF form, each vertex is written in full, zero bulges and constant widths
    // included, so that plVertsDwgIn can read a fixed layout: count, then point, start width, end
    // width and bulge.
    static void plVertsDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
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
    static void plVertsDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* pl = static_cast<OdDbPolyline*>(o);
        int32_t n = f->rdInt32();
        pl->m_verts.clear();
        // A negative count, or one above 67,108,864, marks the filer as failed and leaves the
        // polyline without vertices.
        if (n < 0 || n > (1 << 26)) {
            f->setFilerStatus(eFilerError);
            return;
        }
        // The status is tested before each vertex, so a count larger than the data stops at the
        // first failure. The vector grows as vertices are read and no room is reserved from the
        // count.
        for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) {
            OdDbPolyline::Vertex v;
            v.pt = f->rdPoint2d();
            v.startWidth = f->rdDouble();
            v.endWidth = f->rdDouble();
            v.bulge = f->rdDouble();
            pl->m_verts.push_back(v);
        }
    }
    // Group 43 is written by one hook and read by another: plVertsIn claims it because a constant
    // width changes the vertices. It also claims kOdDbReadStart, which it needs to know that a new
    // read has begun.
    static inline const OdDbFieldTable kPolyline{
        "AcDbPolyline",
        {ODHOOKC(plCountOut, plCountIn, nullptr, nullptr, 90), ODFLD(70, Int16, &OdDbPolyline::m_flags, 0),
         ODHOOK(plConstWidthOut, nullptr, nullptr, nullptr),
         ODFLDF(38, Double, &OdDbPolyline::m_elevation, kFfOptional, 0),
         ODFLDF(39, Double, &OdDbPolyline::m_thickness, kFfOptional, 0),
         ODHOOKC(plVertsOut, plVertsIn, plVertsDwgOut, plVertsDwgIn, kOdDbReadStart, 10, 40, 41, 42, 91, 43),
         ODFLDF(210, Vector3d, &OdDbPolyline::m_normal, kFfOptional, 0, 0, 1)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbPolyline, &OdDbEntity::entityTable(), &OdDbFiling<OdDbPolyline>::kPolyline)

void OdDbPolyline::addVertexAt(unsigned index, const OdGePoint2d& pt, double bulge, double sw, double ew)
{
    // Write access is asserted before the first change, as in the other setters of this class.
    assertWriteEnabled();
    Vertex v;
    v.pt = pt;
    v.bulge = bulge;
    v.startWidth = sw < 0 ? 0 : sw;
    v.endWidth = ew < 0 ? 0 : ew;
    if (index >= m_verts.size())
        m_verts.push_back(v);
    else
        m_verts.insert(m_verts.begin() + index, v);
}
// The bulge and widths of the removed vertex go with it. The previous vertex keeps its own, which
// now apply to the segment reaching the vertex after the removed one.
OdResult OdDbPolyline::removeVertexAt(unsigned i)
{
    assertWriteEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    m_verts.erase(m_verts.begin() + i);
    return eOk;
}
// Gives the stored point in object coordinates, without the elevation; the overload for a 3-D
// point gives world coordinates.
OdResult OdDbPolyline::getPointAt(unsigned i, OdGePoint2d& p) const
{
    assertReadEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    p = m_verts[i].pt;
    return eOk;
}
OdResult OdDbPolyline::getPointAt(unsigned i, OdGePoint3d& p) const
{
    assertReadEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    // The elevation serves as z in object coordinates, and the normal then carries the point into
    // world coordinates.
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
// An index out of range gives 0, the same as a straight segment, so the caller can't tell the two
// apart from the result.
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
// Changes one vertex and leaves m_constWidth alone. Once the widths differ, getConstantWidth gives
// false and DXF output switches from group 43 to 40 and 41 on each vertex.
OdResult OdDbPolyline::setWidthsAt(unsigned i, double sw, double ew)
{
    assertWriteEnabled();
    if (i >= m_verts.size()) return eInvalidIndex;
    m_verts[i].startWidth = sw;
    m_verts[i].endWidth = ew;
    return eOk;
}
// The number of vertices is judged first, then the index, then coincident ends, and the bulge
// last, so a segment between equal points is kCoincident even with a bulge.
OdDbPolyline::SegType OdDbPolyline::segType(unsigned i) const
{
    assertReadEnabled();
    size_t n = m_verts.size();
    if (n == 0) return kEmpty;
    if (n == 1) return kPoint;
    // The last vertex starts a segment only when bit 1 of the flags closes the polyline. With 3
    // vertices, index 2 is kEmpty when open and the segment from vertex 2 to vertex 0 when closed.
    if (i >= n || (i == n - 1 && !(m_flags & 1))) return kEmpty;
    const Vertex& a = m_verts[i];
    const Vertex& b = m_verts[(i + 1) % n];
    if (a.pt.isEqualTo(b.pt)) return kCoincident;
    return a.bulge != 0 ? kArc : kLine;
}
// With no vertices the remembered m_constWidth is the answer. Otherwise every start and end width
// must equal the first one exactly, with no tolerance. The argument is overwritten even when the
// result is false, so use it only after true.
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
void OdDbPolyline::setConstantWidth(double w)
{
    assertWriteEnabled();
    // Remembered apart from the vertices, so that a polyline that has none yet still reports the
    // width.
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
OdResult OdDbPolyline::getEndPoint(OdGePoint3d& p) const
{
    assertReadEnabled();
    if (m_verts.empty()) return eInvalidIndex;
    // A closed polyline ends where it starts, at vertex 0; an open one ends at its last vertex.
    // The empty case is handled before, as size() - 1 would wrap around.
    return getPointAt((m_flags & 1) ? 0u : static_cast<unsigned>(m_verts.size() - 1), p);
}

OdResult OdDbPolyline::getArea(double& area) const
{
    assertReadEnabled();
    area = 0;
    const size_t n = m_verts.size();
    // No vertices is an error, while a single vertex is a valid polyline of area 0.
    if (n < 2) return n ? eOk : eDegenerateGeometry;
    // The polygon of the vertices, and for each bulge the circular segment between its chord
    // and its arc, on the side the bulge's sign gives.
    double twice = 0, segments = 0;
    // The index wraps to vertex 0 whether or not the polyline is flagged closed, so an open one is
    // measured as if its ends were joined.
    for (size_t i = 0; i < n; ++i) {
        const OdGePoint2d& a = m_verts[i].pt;
        const OdGePoint2d& b = m_verts[(i + 1) % n].pt;
        // Sums the cross products of successive vertices, which gives twice the signed area:
        // positive for counterclockwise order. The unit square gives 2, hence the halving at the
        // end.
        twice += a.x * b.y - b.x * a.y;
        const double bulge = m_verts[i].bulge;
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (bulge == 0 || chord == 0) continue;
        // The bulge is the tangent of a quarter of the arc's angle. A bulge of 1 over a chord of 1
        // gives theta = pi and r = 0.5, so the segment adds 0.25 * pi / 2, about 0.393. On one
        // side of a counterclockwise unit square that makes the area about 1.393.
        const double theta = 4 * std::atan(std::fabs(bulge));
        const double r = chord / (2 * std::sin(theta / 2));
        segments += (bulge > 0 ? 1 : -1) * r * r * (theta - std::sin(theta)) / 2;
    }
    // The sign is dropped only after both sums are joined. For clockwise vertices both signs turn
    // around together, so the segments still add or subtract correctly.
    area = std::fabs(twice / 2 + segments);
    return eOk;
}

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& m)
{
    bool uniform = m.isUniScaledOrtho();
    // Uneven scaling would turn circular arcs into ellipses and leave no single factor for the
    // widths, so it is accepted only for straight segments of zero width. The refusal comes before
    // any change, so the polyline stays as it was.
    if (!uniform && (hasBulges() || hasWidth())) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    // World points are taken first, with the old normal and elevation, because
    // transformNormalThickness replaces the normal that toWcs depends on.
    std::vector<OdGePoint3d> w(m_verts.size());
    for (size_t i = 0; i < m_verts.size(); ++i)
        w[i] = m * toWcs(m_normal, OdGePoint3d(m_verts[i].pt.x, m_verts[i].pt.y, m_elevation));
    double s = uniform ? m.scale() : 1.0;
    transformNormalThickness(m, m_normal, m_thickness);
    // A negative determinant means a reflection, which turns counterclockwise arcs clockwise; the
    // bulges change sign below to match.
    bool mirrored = m.det() < 0;
    for (size_t i = 0; i < m_verts.size(); ++i) {
        OdGePoint3d o = toOcs(m_normal, w[i]);
        m_verts[i].pt = {o.x, o.y};
        // One elevation serves the whole polyline; it is taken from the first transformed vertex
        // and the z of the others is dropped.
        if (i == 0) m_elevation = o.z;
        m_verts[i].startWidth *= s;
        m_verts[i].endWidth *= s;
        if (mirrored) m_verts[i].bulge = -m_verts[i].bulge;
    }
    if (m_verts.empty()) m_elevation = toOcs(m_normal, m * toWcs(m_normal, OdGePoint3d(0, 0, m_elevation))).z;
    m_constWidth *= s;
    return eOk;
}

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
        // A bulge on the last vertex counts only when the polyline is closed, because otherwise no
        // segment starts there.
        if (a.bulge == 0 || (last && !(m_flags & 1)) || n < 2) continue;
        const Vertex& b = m_verts[(i + 1) % n];
        if (a.pt.isEqualTo(b.pt)) continue;
        OdGePoint2d c;
        double r, a0, sw;
        bulgeArc(a.pt, b.pt, a.bulge, c, r, a0, sw);
        // arcExtents gets its angles in rising order, so a clockwise sweep is turned round. The
        // arc is added besides its end points because it can reach beyond both: a half circle over
        // a chord of 2 rises 1 above it.
        double s0 = sw >= 0 ? a0 : a0 + sw, s1 = sw >= 0 ? a0 + sw : a0;
        e.addExt(arcExtents(m_normal, OdGePoint3d(c.x, c.y, m_elevation), r, s0, s1));
    }
    // Thickness extrudes the polyline along its normal, so the box is joined with a copy of itself
    // moved by that distance.
    if (m_thickness != 0) {
        OdGeExtents3d e2 = e;
        e2.transformBy(OdGeMatrix3d::translation(m_normal * m_thickness));
        e.addExt(e2);
    }
    return eOk;
}

OdResult OdDbPolyline::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> pts;
    std::vector<double> bulges;
    for (const Vertex& v : m_verts) {
        // The points stay in object coordinates because explodeBulgeChain applies the normal
        // itself.
        pts.emplace_back(v.pt.x, v.pt.y, m_elevation);
        bulges.push_back(v.bulge);
    }
    explodeBulgeChain(this, pts, bulges, isClosed(), m_normal, m_thickness, pieces);
    return eOk;
}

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
            // Arcs are drawn as chords of at most 10 degrees, and at least two of them so that a
            // shallow arc still shows its bend. A sweep of 95 degrees gives 10 chords.
            int k = std::max(2, static_cast<int>(std::ceil(std::fabs(sw) / (OdaPI / 18))));
            // Only the inner points are added: the start is already in the list, and the end comes
            // with the next vertex or the closing point. Ten chords thus add 9 points.
            for (int j = 1; j < k; ++j) {
                double t = a0 + sw * j / k;
                pts.push_back(toWcs(m_normal, OdGePoint3d(c.x + r * std::cos(t), c.y + r * std::sin(t), m_elevation)));
            }
        }
    }
    // The geometry call draws an open run of points, so a closed polyline repeats its first point
    // to draw the last side.
    if ((m_flags & 1) && !pts.empty()) pts.push_back(pts.front());
    if (!pts.empty()) wd->geometry().polyline(static_cast<int32_t>(pts.size()), pts.data(), &m_normal);
    return true;
}

// VERTEX
ODRX_DEFINE_MEMBERS(OdDb2dVertex, OdDbEntity, "VERTEX", "AcDbVertex")
ODRX_DEFINE_MEMBERS(OdDb3dPolylineVertex, OdDb2dVertex, "VERTEX", "")
ODRX_DEFINE_MEMBERS(OdDbPolyFaceMeshVertex, OdDb2dVertex, "VERTEX", "")
ODRX_DEFINE_MEMBERS(OdDbFaceRecord, OdDb2dVertex, "VERTEX", "")

template <>
struct OdDbFiling<OdDb2dVertex> {
    static void vertexMarkersOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* v = static_cast<const OdDb2dVertex*>(o);
        // A face record carries this one marker, without the AcDbVertex that the other kinds write
        // before their own.
        if (v->isFaceRecord()) {
            f->wrSubclassMarker("AcDbFaceRecord");
            return;
        }
        f->wrSubclassMarker("AcDbVertex");
        if (v->m_flags70 & 64)
            f->wrSubclassMarker("AcDbPolyFaceMeshVertex");
        else if (v->m_flags70 & 32)
            f->wrSubclassMarker("AcDb3dPolylineVertex");
        else
            f->wrSubclassMarker("AcDb2dVertex");
    }
    static void vertexFacesOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* v = static_cast<const OdDb2dVertex*>(o);
        if (!v->isFaceRecord()) return;
        // The first three corners are written even when 0; the fourth only when set, so a triangle
        // has no group 74.
        for (int i = 0; i < 4; ++i)
            if (v->m_face[i] != 0 || i < 3) f->wrInt16(71 + i, v->m_face[i]);
    }
    static bool vertexFacesIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        // Codes 71 to 74 map to corners 0 to 3: a 73 fills m_face[2].
        if (code < 71 || code > 74) return false;
        static_cast<OdDb2dVertex*>(o)->m_face[code - 71] = f->rdInt16();
        return true;
    }
    static void vertexFacesDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        for (int16_t x : static_cast<const OdDb2dVertex*>(o)->m_face) f->wrInt16(x);
    }
    static void vertexFacesDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        for (int16_t& x : static_cast<OdDb2dVertex*>(o)->m_face) x = f->rdInt16();
    }
    static void vertexSwOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* v = static_cast<const OdDb2dVertex*>(o);
        // Vertices with any of these bits get no width or bulge groups.
        if (v->m_flags70 & (32 | 64 | 128)) return;
        if (v->m_sw != 0) f->wrDouble(40, v->m_sw);
        if (v->m_ew != 0) f->wrDouble(41, v->m_ew);
        if (v->m_bulge != 0) f->wrDouble(42, v->m_bulge);
    }
    // The table has no marker name because vertexMarkersOut picks one from the flags. Groups 40 to
    // 42 are flagged kFfNoDxfWrite since vertexSwOut writes them; without the flag they would
    // appear twice.
    static inline const OdDbFieldTable kVertex{
        nullptr,
        {ODHOOK(vertexMarkersOut, nullptr, nullptr, nullptr), ODFLD(10, Point3d, &OdDb2dVertex::m_pos, 0),
         ODHOOK(vertexSwOut, nullptr, nullptr, nullptr), ODFLDF(40, Double, &OdDb2dVertex::m_sw, kFfNoDxfWrite, 0),
         ODFLDF(41, Double, &OdDb2dVertex::m_ew, kFfNoDxfWrite, 0),
         ODFLDF(42, Double, &OdDb2dVertex::m_bulge, kFfNoDxfWrite, 0), ODFLD(70, Int16, &OdDb2dVertex::m_flags70, 0),
         ODFLDF(50, Angle, &OdDb2dVertex::m_tangent, kFfOptional, 0),
         ODHOOK(vertexFacesOut, vertexFacesIn, vertexFacesDwgOut, vertexFacesDwgIn),
         ODFLDF(91, Int32, &OdDb2dVertex::m_vid, kFfOptional, 0)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDb2dVertex, &OdDbEntity::entityTable(), &OdDbFiling<OdDb2dVertex>::kVertex)

OdResult OdDb2dVertex::setVertexAt(int i, int16_t index)
{
    if (i < 0 || i > 3) return eInvalidIndex;
    assertWriteEnabled();
    m_face[i] = index;
    return eOk;
}
OdResult OdDb2dVertex::transformBy(const OdGeMatrix3d& m)
{
    // 2-D vertices move with their polyline, which knows the plane.
    assertWriteEnabled();
    if (m_flags70 & (32 | 64))
        m_pos = m * m_pos;
    else if (!isFaceRecord())
        m_pos = m * m_pos;
    return eOk;
}

// POLYLINE
ODRX_DEFINE_MEMBERS(OdDb2dPolyline, OdDbCurve, "POLYLINE", "AcDb2dPolyline")
ODRX_DEFINE_MEMBERS(OdDb3dPolyline, OdDb2dPolyline, "POLYLINE", "")
ODRX_DEFINE_MEMBERS(OdDbPolyFaceMesh, OdDb2dPolyline, "POLYLINE", "")

template <>
struct OdDbFiling<OdDb2dPolyline> {
    static void plineMarkerOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        auto* p = static_cast<const OdDb2dPolyline*>(o);
        int16_t fl = p->m_flags70;
        // The bits are tested in this order and the first match wins, so a polyline with both 64
        // and 16 set is written as a polyface mesh. With none of them it is a 2-D polyline.
        f->wrSubclassMarker((fl & 64)   ? "AcDbPolyFaceMesh"
                            : (fl & 16) ? "AcDbPolygonMesh"
                            : (fl & 8)  ? "AcDb3dPolyline"
                                        : "AcDb2dPolyline");
        if (f->filerType() != OdDb::kBagFiler) f->wrInt16(66, 1);
    }
    static void plineSubDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* p = static_cast<const OdDb2dPolyline*>(o);
        odDbWriteSubEntitiesDwg(f, p->m_vertices, p->m_seqend);
    }
    static void plineSubDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* p = static_cast<OdDb2dPolyline*>(o);
        odDbReadSubEntitiesDwg(f, p->m_vertices, p->m_seqend, 1 << 26);
    }
    // The marker depends on the flags, so plineMarkerOut writes it and the table names none. The
    // same entry files the vertices and the seqend through the DWG hooks.
    static inline const OdDbFieldTable kPolyline2{
        nullptr,
        {ODHOOKC(plineMarkerOut, odDbSkipEntitiesFollow, plineSubDwgOut, plineSubDwgIn, 66),
         ODFLD(10, Point3d, &OdDb2dPolyline::m_elev, 0),
         ODFLDF(39, Double, &OdDb2dPolyline::m_thickness, kFfOptional, 0),
         ODFLD(70, Int16, &OdDb2dPolyline::m_flags70, 0), ODFLDF(40, Double, &OdDb2dPolyline::m_sw, kFfOptional, 0),
         ODFLDF(41, Double, &OdDb2dPolyline::m_ew, kFfOptional, 0),
         ODFLDF(71, Int16, &OdDb2dPolyline::m_m71, kFfOptional, 0),
         ODFLDF(72, Int16, &OdDb2dPolyline::m_n72, kFfOptional, 0),
         ODFLDF(73, Int16, &OdDb2dPolyline::m_m73, kFfOptional, 0),
         ODFLDF(74, Int16, &OdDb2dPolyline::m_n74, kFfOptional, 0),
         ODFLDF(75, Int16, &OdDb2dPolyline::m_curve75, kFfOptional, 0),
         ODFLDF(210, Vector3d, &OdDb2dPolyline::m_normal, kFfOptional, 0, 0, 1)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDb2dPolyline, &OdDbEntity::entityTable(), &OdDbFiling<OdDb2dPolyline>::kPolyline2)

OdResult OdDb2dPolyline::appendVertex(OdDbObjectId& id, OdDb2dVertex* v)
{
    if (!v) return eNullObjectPointer;
    if (v->database()) return eAlreadyInDb;
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    assertWriteEnabled();
    Kind k = kind();
    // The vertex is marked to suit its polyline before it is appended, since vertexMarkersOut and
    // vertexSwOut later go by these bits alone.
    if (k == k3d) v->m_flags70 |= 32;
    if (k == kPolyFace && !v->isFaceRecord()) v->m_flags70 |= 64 | 128;
    // For a polyface mesh, m_m71 counts the position vertices and m_n72 the face records:
    // appending 4 corners and 1 face raises them by 4 and 1.
    if (k == kPolyFace) {
        if (v->isFaceRecord())
            ++m_n72;
        else
            ++m_m71;
    }
    id = odDbAppendSubEntity(this, v, m_vertices, m_seqend);
    return eOk;
}
void OdDb2dPolyline::getOwnedIds(OdDbObjectIdArray& ids) const { odDbOwnedSubEntities(ids, m_vertices, m_seqend); }
OdResult OdDb2dPolyline::getVertexPoints(std::vector<OdGePoint3d>& pts, std::vector<double>* bulges) const
{
    collectVertexPoints(pts, bulges, false);
    return eOk;
}
// Fills the points and, if asked, the bulges in step, so index i means the same vertex in both. A
// 2-D polyline gives object or world coordinates as inOcs says; for the other kinds inOcs has no
// effect and the bulges are 0.
void OdDb2dPolyline::collectVertexPoints(std::vector<OdGePoint3d>& pts, std::vector<double>* bulges, bool inOcs) const
{
    assertReadEnabled();
    bool planar = kind() == k2d;
    for (auto& id : m_vertices) {
        OdDb2dVertex* v = nullptr;
        if (odOpenObject(v, id, OdDb::kForRead) != eOk) continue;
        // Face records hold corner numbers rather than a position to use, so they are left out, as
        // are vertices with bit 16 set.
        if (!v->isFaceRecord() && !(v->m_flags70 & 16)) {
            // In a 2-D polyline the height comes from the polyline's elevation; a z stored in the
            // vertex is ignored.
            OdGePoint3d p = planar ? OdGePoint3d(v->m_pos.x, v->m_pos.y, m_elev.z) : v->m_pos;
            pts.push_back(planar && !inOcs ? toWcs(m_normal, p) : p);
            if (bulges) bulges->push_back(planar ? v->m_bulge : 0.0);
        }
        v->close();
    }
}
OdResult OdDb2dPolyline::transformBy(const OdGeMatrix3d& m)
{
    bool planar = kind() == k2d;
    if (planar && !m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    // Both old values are kept because the vertices still lie in the old plane:
    // transformNormalThickness replaces the normal, and the first vertex replaces the elevation
    // while the loop is running.
    OdGeVector3d oldN = m_normal;
    double oldElev = m_elev.z;
    bool mirrored = m.det() < 0;
    if (planar) transformNormalThickness(m, m_normal, m_thickness);
    bool first = true;
    for (auto& id : m_vertices) {
        OdDb2dVertex* v = nullptr;
        if (odOpenObject(v, id, OdDb::kForWrite) != eOk) continue;
        if (planar) {
            OdGePoint3d w = m * toWcs(oldN, OdGePoint3d(v->m_pos.x, v->m_pos.y, oldElev));
            OdGePoint3d o = toOcs(m_normal, w);
            // The vertex z is set to 0, as the height lives in the polyline's elevation, which the
            // first opened vertex supplies.
            v->m_pos = {o.x, o.y, 0};
            if (first) m_elev.z = o.z, first = false;
            double s = m.scale();
            v->m_sw *= s;
            v->m_ew *= s;
            if (mirrored) v->m_bulge = -v->m_bulge;
        } else if (!v->isFaceRecord()) {
            v->m_pos = m * v->m_pos;
        }
        v->close();
    }
    return eOk;
}
OdResult OdDb2dPolyline::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    std::vector<OdGePoint3d> pts;
    std::vector<double> bulges;
    getVertexPoints(pts, &bulges);
    if (pts.empty()) return eInvalidExtents;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        e.addPoint(pts[i]);
        if (bulges[i] == 0 || (i + 1 == n && !isClosed()) || n < 2) continue;
        // getVertexPoints gave world points, but bulgeArc works in the plane of the polyline, so
        // both ends go back to object coordinates. For kinds other than 2-D the bulges are 0 and
        // this is not reached.
        OdGePoint3d a = toOcs(m_normal, pts[i]), b = toOcs(m_normal, pts[(i + 1) % n]);
        if (a.isEqualTo(b)) continue;
        OdGePoint2d c;
        double r, a0, sw;
        bulgeArc({a.x, a.y}, {b.x, b.y}, bulges[i], c, r, a0, sw);
        e.addExt(arcExtents(m_normal, OdGePoint3d(c.x, c.y, a.z), r, sw >= 0 ? a0 : a0 + sw, sw >= 0 ? a0 + sw : a0));
    }
    return eOk;
}
OdResult OdDb2dPolyline::explode(std::vector<OdDbEntityPtr>& pieces) const
{
    assertReadEnabled();
    if (kind() == kPolyFace) {
        std::vector<OdGePoint3d> pts;
        getVertexPoints(pts);
        for (auto& id : m_vertices) {
            OdDb2dVertex* v = nullptr;
            if (odOpenObject(v, id, OdDb::kForRead) != eOk) continue;
            if (v->isFaceRecord()) {
                OdGePoint3d q[4];
                bool vis[4];
                int k = 0;
                for (int i = 0; i < 4; ++i) {
                    // Corner numbers count from 1, and a negative one hides the edge that starts
                    // at that corner. Faces of 1, -2, 3, 0 give points 0, 1 and 2 with the second
                    // edge hidden; the 0 and any number past the points are skipped.
                    int idx = std::abs(v->m_face[i]);
                    if (idx == 0 || idx > static_cast<int>(pts.size())) continue;
                    q[k] = pts[idx - 1];
                    vis[k++] = v->m_face[i] > 0;
                }
                // Fewer than three usable corners make no face, and the record gives no piece.
                if (k >= 3) {
                    if (k == 3) {
                        // A face has four corners, so a triangle repeats its third one, along with
                        // that corner's visibility.
                        q[3] = q[2];
                        vis[3] = vis[2];
                    }
                    OdDbFacePtr face = OdDbFace::createObject();
                    for (uint16_t i = 0; i < 4; ++i) {
                        face->setVertexAt(i, q[i]);
                        if (!vis[i]) face->makeEdgeInvisibleAt(i);
                    }
                    face->setPropertiesFrom(this);
                    pieces.push_back(face);
                }
            }
            v->close();
        }
        return eOk;
    }
    // A 3-D polyline or mesh has neither bulges nor thickness: its world points are the object
    // coordinates of the world z axis.
    bool planar = kind() == k2d;
    std::vector<OdGePoint3d> pts;
    std::vector<double> bulges;
    // A 2-D polyline asks for object coordinates here, since explodeBulgeChain converts to world
    // itself; world points would be converted twice.
    collectVertexPoints(pts, &bulges, planar);
    explodeBulgeChain(this, pts, bulges, isClosed(), planar ? m_normal : OdGeVector3d::kZAxis,
                      planar ? m_thickness : 0.0, pieces);
    return eOk;
}
bool OdDb2dPolyline::subWorldDraw(OdGiWorldDraw* wd) const
{
    // Drawing goes through explode, so the picture consists of the same pieces: faces for a
    // polyface mesh, lines and arcs for the other kinds. The pieces are temporary and are not
    // added to the database here.
    std::vector<OdDbEntityPtr> pieces;
    explode(pieces);
    for (auto& p : pieces) p->worldDraw(wd);
    return true;
}
