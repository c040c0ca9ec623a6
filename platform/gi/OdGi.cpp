/*
 * Records what drawables draw as a flat list of primitives in world coordinates. drawEntity loads
 * an entity's traits into the current state and calls its worldDraw, which calls back into the
 * geometry methods here; those go through add, which stamps the current traits on a new primitive,
 * and then fill in transformed geometry. Nested drawables come in through draw, which restores the
 * traits afterwards. Traits and transforms therefore have to be set before the geometry they apply
 * to, since later changes don't reach primitives already recorded.
 */
#include "gi/OdGi.h"

#include <cmath>

#include "db/OdDbDatabase.h"

// The reference points into m_prims, or at the shared scratch primitive, so it holds only until
// the next add. With a limit of 2, the third call gets the scratch one.
OdGiPrimitive& OdGiRecordingWorldDraw::add(OdGiPrimitive::Kind k)
{
    if (m_prims.size() >= m_primLimit) {
        // Past the bound a primitive is drawn into a scratch one that is not kept.
        m_limitReached = true;
        m_scratch = OdGiPrimitive();
        return m_scratch;
    }
    m_prims.emplace_back();
    OdGiPrimitive& p = m_prims.back();
    p.kind = k;
    p.color = m_color;
    p.trueColor = m_trueColor;
    p.layer = m_layer;
    p.linetype = m_ltype;
    p.lineWeight = m_lw;
    p.linetypeScale = m_ltScale;
    p.filled = m_fill == kOdGiFillAlways;
    p.source = m_source;
    return p;
}

void OdGiRecordingWorldDraw::polyline(int32_t n, const OdGePoint3d* pts, const OdGeVector3d* normal)
{
    if (n <= 0 || !pts) return;
    OdGiPrimitive& p = add(OdGiPrimitive::kPolyline);
    for (int32_t i = 0; i < n; ++i) p.points.push_back(xf(pts[i]));
    if (normal) p.normal = xfv(*normal).normal();
}
void OdGiRecordingWorldDraw::polygon(int32_t n, const OdGePoint3d* pts)
{
    if (n <= 0 || !pts) return;
    OdGiPrimitive& p = add(OdGiPrimitive::kPolygon);
    for (int32_t i = 0; i < n; ++i) p.points.push_back(xf(pts[i]));
}
void OdGiRecordingWorldDraw::circle(const OdGePoint3d& c, double r, const OdGeVector3d& n)
{
    OdGiPrimitive& p = add(OdGiPrimitive::kCircle);
    p.center = xf(c);
    // A radius can't go through xf, so it takes the scale factor of the composed transform
    // instead.
    p.radius = r * (m_xforms.empty() ? 1.0 : m_xforms.back().scale());
    p.normal = xfv(n).normal();
}
void OdGiRecordingWorldDraw::circle(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
{
    // Circumcircle of three points.
    OdGeVector3d a = p2 - p1, b = p3 - p1;
    OdGeVector3d n = a.crossProduct(b);
    double d = 2 * n.lengthSqrd();
    // Collinear or coincident points give a near-zero cross product and no finite circle, so
    // nothing is recorded.
    if (d < 1e-300) return;
    // Offset from p1 to the centre. For (0,0), (2,0), (0,2): n is (0,0,4), d is 32, and (-8,8,0) x
    // n is (32,32,0), giving (1,1,0).
    OdGeVector3d c = (b * a.lengthSqrd() - a * b.lengthSqrd()).crossProduct(n) / d;
    circle(p1 + c, c.length(), n.normal());
}
void OdGiRecordingWorldDraw::circularArc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& sv,
                                         double sweep, OdGiArcType t)
{
    OdGiPrimitive& p = add(OdGiPrimitive::kArc);
    p.center = xf(c);
    p.radius = r * (m_xforms.empty() ? 1.0 : m_xforms.back().scale());
    p.normal = xfv(n).normal();
    p.startVector = xfv(sv).normal();
    p.sweep = sweep;
    p.arcType = t;
}
void OdGiRecordingWorldDraw::circularArc(const OdGePoint3d& s, const OdGePoint3d& m, const OdGePoint3d& e,
                                         OdGiArcType t)
{
    OdGeVector3d a = m - s, b = e - s;
    OdGeVector3d n = a.crossProduct(b);
    double d = 2 * n.lengthSqrd();
    // Three points in line have no arc through them; a straight segment from s to e stands in, and
    // m is dropped.
    if (d < 1e-300) {
        OdGePoint3d pts[2] = {s, e};
        polyline(2, pts);
        return;
    }
    OdGeVector3d cv = (b * a.lengthSqrd() - a * b.lengthSqrd()).crossProduct(n) / d;
    OdGePoint3d c = s + cv;
    n.normalize();
    OdGeVector3d v0 = s - c, v1 = e - c;
    // Centre and vectors are still in model coordinates, because the called overload applies the
    // transform; transforming here too would apply it twice.
    circularArc(c, v0.length(), n, v0, v0.angleTo(v1, n), t);
}
void OdGiRecordingWorldDraw::justifiedText(const OdGePoint3d& pos, const OdGeVector3d& n, const OdGeVector3d& dir,
                                           double h, double w, double obl, const std::string& msg, int hAlign,
                                           int vAlign, const OdGePoint3d& end)
{
    std::size_t before = m_prims.size();
    text(pos, n, dir, h, w, obl, msg);
    // Without this check, back() would be an earlier primitive, whose justification would be
    // overwritten.
    if (m_prims.size() == before) return; // past the primitive limit
    OdGiPrimitive& p = m_prims.back();
    p.hAlign = static_cast<int16_t>(hAlign);
    p.vAlign = static_cast<int16_t>(vAlign);
    p.alignEnd = xf(end);
}

void OdGiRecordingWorldDraw::text(const OdGePoint3d& pos, const OdGeVector3d& n, const OdGeVector3d& dir, double h,
                                  double w, double obl, const std::string& msg)
{
    OdGiPrimitive& p = add(OdGiPrimitive::kText);
    p.center = xf(pos);
    p.normal = xfv(n).normal();
    OdGeVector3d d = xfv(dir);
    // The height grows as the direction vector does: dir (2,0,0) under a scale of 3 becomes 6
    // long, so s is 3 and a height of 2.5 is stored as 7.5.
    double s = d.length() / (dir.length() > 0 ? dir.length() : 1);
    p.startVector = d.normal();
    p.height = h * s;
    p.width = w;
    p.oblique = obl;
    p.text = msg;
}
void OdGiRecordingWorldDraw::shell(int32_t nv, const OdGePoint3d* v, int32_t fs, const int32_t* fl)
{
    if (nv <= 0 || !v) return;
    OdGiPrimitive& p = add(OdGiPrimitive::kShell);
    for (int32_t i = 0; i < nv; ++i) p.points.push_back(xf(v[i]));
    // Indices are copied unchanged, as the points keep the order of the input vertices.
    if (fl && fs > 0) p.faces.assign(fl, fl + fs);
}
void OdGiRecordingWorldDraw::mesh(int32_t rows, int32_t cols, const OdGePoint3d* v)
{
    if (rows <= 0 || cols <= 0 || !v) return;
    OdGiPrimitive& p = add(OdGiPrimitive::kMesh);
    for (int32_t i = 0; i < rows * cols; ++i) p.points.push_back(xf(v[i]));
    p.faces = {rows, cols};
}
void OdGiRecordingWorldDraw::xline(const OdGePoint3d& a, const OdGePoint3d& b)
{
    add(OdGiPrimitive::kXline).points = {xf(a), xf(b)};
}
void OdGiRecordingWorldDraw::ray(const OdGePoint3d& a, const OdGePoint3d& b)
{
    add(OdGiPrimitive::kRay).points = {xf(a), xf(b)};
}
void OdGiRecordingWorldDraw::pushModelTransform(const OdGeMatrix3d& m)
{
    // The top of the stack is already the full product, with the innermost transform applied
    // first, so xf needs only that one matrix.
    m_xforms.push_back(m_xforms.empty() ? m : m_xforms.back() * m);
}
void OdGiRecordingWorldDraw::popModelTransform()
{
    if (!m_xforms.empty()) m_xforms.pop_back();
}

void OdGiRecordingWorldDraw::draw(const OdGiDrawable* d)
{
    if (!d) return;
    // Depth 64 is still drawn; each reference refused beyond it counts once.
    if (m_depth > kMaxDepth) {
        ++m_nestingCut;
        return;
    }
    if (m_limitReached) return;
    // Traits of the nested entity, restored after it.
    int16_t c = m_color;
    int32_t tc = m_trueColor;
    OdDbObjectId l = m_layer, lt = m_ltype;
    int16_t lw = m_lw;
    const double lts = m_ltScale;
    // drawEntity doesn't set the fill, but the drawable's worldDraw can through setFillType.
    OdGiFillType fill = m_fill;
    ++m_depth;
    drawEntity(d);
    --m_depth;
    m_color = c;
    m_trueColor = tc;
    m_layer = l;
    m_ltype = lt;
    m_lw = lw;
    m_ltScale = lts;
    m_fill = fill;
}

bool OdGiRecordingWorldDraw::drawEntity(const OdGiDrawable* d)
{
    if (!d) return false;
    const OdGiDrawable* outer = m_source;
    // Only the outermost drawable sets the source, so primitives from nested contents are
    // attributed to it.
    if (!m_source) m_source = d;
    if (auto* e = odrxCastPtr<OdDbEntity>(d)) {
        if (e->dbInvisible()) {
            m_source = outer;
            return true;
        }
        // Colour BYBLOCK keeps the enclosing colour; layer 0 likewise.
        OdCmColor col = e->color();
        // Depth 0 means drawEntity was called directly, with no enclosing entity to inherit from,
        // so even a BYBLOCK colour is taken as it is.
        if (!col.isByBlock() || m_depth == 0) {
            m_color = col.colorIndex();
            m_trueColor = col.isByColor() ? col.trueColor() : -1;
        }
        if (m_depth == 0 || !e->database() || e->layerId() != e->database()->getLayerZeroId()) m_layer = e->layerId();
        m_ltype = e->linetypeId();
        m_ltScale = e->linetypeScale();
        // Lineweight BYBLOCK keeps the enclosing one.
        if (e->lineWeight() != OdDb::kLnWtByBlock || m_depth == 0) m_lw = e->lineWeight();
    }
    bool r = d->worldDraw(this);
    m_source = outer;
    return r;
}
