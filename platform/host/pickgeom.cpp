// What entities draw, as picks and windows see it.
#include "host/pickgeom.h"

#include <cmath>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/sysvars.h"

namespace gch::detail {

resbuf* objectList(const OdDbObjectId& id, const resbuf* apps);

OdGePoint3d PickArc::at(double t) const
{
    OdGeVector3d v = start * radius;
    v.rotateBy(sweep * t, normal);
    return center + v;
}

std::vector<std::pair<OdGePoint3d, OdGePoint3d>> PickGeometry::outline() const
{
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> out = segments;
    for (const PickArc& a : arcs) {
        int n = std::max(8, static_cast<int>(std::ceil(std::fabs(a.sweep) / (Oda2PI / 72))));
        OdGePoint3d prev = a.at(0);
        for (int i = 1; i <= n; ++i) {
            OdGePoint3d q = a.at(static_cast<double>(i) / n);
            out.emplace_back(prev, q);
            prev = q;
        }
    }
    for (const OdGePoint3d& p : nodes) out.emplace_back(p, p);
    for (const OdGePoint3d& p : inserts) out.emplace_back(p, p);
    return out;
}

// The arc or circle a drawn primitive stands for.
PickArc arcOf(const OdGiPrimitive& p, const OdGeVector3d& start, double sweep)
{
    PickArc a;
    a.center = p.center;
    a.radius = p.radius;
    a.normal = p.normal;
    a.start = start;
    a.sweep = sweep;
    return a;
}

PickGeometry pickGeometry(const OdDbEntity* ent)
{
    PickGeometry g;
    if (!ent) return g;
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(ent);
    for (const OdGiPrimitive& p : wd.primitives()) {
        switch (p.kind) {
        case OdGiPrimitive::kPolyline:
        case OdGiPrimitive::kPolygon:
            for (size_t i = 0; i < p.points.size(); ++i) {
                g.ends.push_back(p.points[i]);
                if (i + 1 < p.points.size()) g.segments.emplace_back(p.points[i], p.points[i + 1]);
            }
            if (p.kind == OdGiPrimitive::kPolygon && p.points.size() > 2)
                g.segments.emplace_back(p.points.back(), p.points.front());
            if (p.points.size() == 1) g.nodes.push_back(p.points[0]);
            break;
        case OdGiPrimitive::kCircle:
            g.arcs.push_back(arcOf(p, p.normal.perpVector().normal(), Oda2PI));
            break;
        case OdGiPrimitive::kArc: {
            PickArc a = arcOf(p, p.startVector, p.sweep);
            g.arcs.push_back(a);
            g.ends.push_back(a.at(0));
            g.ends.push_back(a.at(1));
            break;
        }
        case OdGiPrimitive::kText: {
            // The text's box along its direction.
            double len = std::max<double>(1, static_cast<double>(p.text.size())) * p.height * 0.8 * p.width;
            OdGeVector3d dir = p.startVector, up = p.normal.crossProduct(dir).normal() * p.height;
            OdGePoint3d a = p.center, b = a + dir * len, c = b + up, d = a + up;
            g.segments.emplace_back(a, b);
            g.segments.emplace_back(b, c);
            g.segments.emplace_back(c, d);
            g.segments.emplace_back(d, a);
            break;
        }
        case OdGiPrimitive::kShell:
        case OdGiPrimitive::kMesh:
            for (size_t i = 0; i + 1 < p.points.size(); ++i) g.segments.emplace_back(p.points[i], p.points[i + 1]);
            for (const OdGePoint3d& q : p.points) g.ends.push_back(q);
            break;
        case OdGiPrimitive::kXline:
        case OdGiPrimitive::kRay:
            if (p.points.size() == 2) g.segments.emplace_back(p.points[0], p.points[1]);
            break;
        }
    }
    if (auto* pt = OdDbPoint::cast(ent).get()) g.nodes.push_back(pt->position());
    // Kinds that draw nothing here (a dimension kept as its groups) are found by their points.
    if (g.segments.empty() && g.arcs.empty() && g.ends.empty() && !ent->objectId().isNull()) {
        OdRbList l(objectList(ent->objectId(), nullptr));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype >= 10 && r->restype <= 18)
                g.nodes.emplace_back(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]);
    }
    if (auto* r = OdDbBlockReference::cast(ent).get())
        g.inserts.push_back(r->position());
    else if (auto* t = OdDbText::cast(ent).get())
        g.inserts.push_back(t->position());
    return g;
}

namespace {
double segDist2d(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool segsCross2d(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d)
{
    auto orient = [](const OdGePoint3d& p, const OdGePoint3d& q, const OdGePoint3d& r) {
        double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    auto onSeg = [](const OdGePoint3d& p, const OdGePoint3d& q, const OdGePoint3d& r) {
        return std::min(p.x, r.x) <= q.x && q.x <= std::max(p.x, r.x) && std::min(p.y, r.y) <= q.y &&
               q.y <= std::max(p.y, r.y);
    };
    int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && onSeg(a, c, b)) || (o2 == 0 && onSeg(a, d, b)) || (o3 == 0 && onSeg(c, a, d)) ||
           (o4 == 0 && onSeg(c, b, d));
}

bool pointInPoly(const OdGePoint3d& p, const std::vector<OdGePoint3d>& poly)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const OdGePoint3d &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool polygonTest(const PickGeometry& g, const std::vector<OdGePoint3d>& poly, WindowMode mode)
{
    auto segs = g.outline();
    if (segs.empty() || poly.size() < 3) return false;
    bool anyIn = false, allIn = true, crosses = false;
    for (const auto& [a, b] : segs) {
        bool ia = pointInPoly(a, poly), ib = pointInPoly(b, poly);
        anyIn = anyIn || ia || ib;
        allIn = allIn && ia && ib;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size() && !crosses; j = i++)
            crosses = segsCross2d(a, b, poly[j], poly[i]);
    }
    if (mode == WindowMode::kInside) return allIn && !crosses;
    if (anyIn || crosses) return true;
    // The polygon lies inside a closed entity: a crossing polygon touches nothing then.
    return false;
}
} // namespace

double planDistance(const PickGeometry& g, const OdGePoint3d& p)
{
    double best = 1e300;
    for (const auto& [a, b] : g.segments) best = std::min(best, segDist2d(p, a, b));
    for (const PickArc& a : g.arcs) {
        if (std::fabs(a.normal.z) > 1 - 1e-9) {
            // A plan arc: the distance to the circle when the point lies within the sweep.
            OdGeVector3d v(p.x - a.center.x, p.y - a.center.y, 0);
            double d = v.length();
            OdGeVector3d s = a.start;
            double ang = std::atan2(v.y, v.x) - std::atan2(s.y, s.x);
            if (a.normal.z < 0) ang = -ang;
            ang = std::fmod(ang, Oda2PI);
            if (ang < 0) ang += Oda2PI;
            if (ang <= std::fabs(a.sweep) + 1e-12) best = std::min(best, std::fabs(d - a.radius));
            best = std::min(best, std::hypot(p.x - a.at(0).x, p.y - a.at(0).y));
            best = std::min(best, std::hypot(p.x - a.at(1).x, p.y - a.at(1).y));
        } else {
            PickGeometry one;
            one.arcs.push_back(a);
            for (const auto& [q, r] : one.outline()) best = std::min(best, segDist2d(p, q, r));
        }
    }
    for (const OdGePoint3d& q : g.nodes) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
    if (g.segments.empty() && g.arcs.empty())
        for (const OdGePoint3d& q : g.inserts) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
    return best;
}

bool entityOnVisibleLayer(const OdDbEntity* ent, bool includeOff)
{
    OdDbObjectPointer<OdDbLayerTableRecord> layer(ent->layerId(), OdDb::kForRead);
    if (!layer.object()) return true;
    if (layer->isFrozen()) return false;
    return includeOff || !layer->isOff();
}

std::vector<OdDbObjectId> selectableEntities(bool includeOffLayers)
{
    std::vector<OdDbObjectId> out;
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return out;
    bool paper = gch::sysVarInt("TILEMODE") == 0 && gch::sysVarInt("CVPORT") == 1;
    OdDbObjectPointer<OdDbBlockTableRecord> btr(paper ? db->getPaperSpaceId() : db->getModelSpaceId(), OdDb::kForRead);
    if (!btr.object()) return out;
    for (const OdDbObjectId& id : btr->m_entities) {
        if (!id.isValid() || id.isErased()) continue;
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (e.object() && entityOnVisibleLayer(e.object(), includeOffLayers)) out.push_back(id);
    }
    return out;
}

bool inWindow(const OdDbObjectId& id, const OdGePoint3d& c1, const OdGePoint3d& c2, WindowMode mode)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object()) return false;
    double x0 = std::min(c1.x, c2.x), x1 = std::max(c1.x, c2.x), y0 = std::min(c1.y, c2.y), y1 = std::max(c1.y, c2.y);
    OdGeExtents3d ext;
    if (e->getGeomExtents(ext) == eOk && ext.isValidExtents()) {
        const OdGePoint3d &mn = ext.minPoint(), &mx = ext.maxPoint();
        if (mn.x >= x0 && mx.x <= x1 && mn.y >= y0 && mx.y <= y1) return true;
        if (mode == WindowMode::kInside || mx.x < x0 || mn.x > x1 || mx.y < y0 || mn.y > y1) return false;
    }
    std::vector<OdGePoint3d> rect{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    return polygonTest(pickGeometry(e.object()), rect, mode);
}

bool inPolygon(const OdDbObjectId& id, const std::vector<OdGePoint3d>& poly, WindowMode mode)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object()) return false;
    return polygonTest(pickGeometry(e.object()), poly, mode);
}

} // namespace gch::detail
