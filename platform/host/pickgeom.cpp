// What entities draw, as picks and windows see it.
#include "host/pickgeom.h"

#include <cmath>

#include "db/OdDbDatabase.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbEntities.h"
#include "db/OdDbHatch.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/sysvars.h"

namespace gch::detail {

// Turns entities into plain segments, arcs and points, and answers pick and window questions about
// them in plan. pickGeometry() records what an entity draws and addPrimitives() sorts it into a
// PickGeometry, which planDistance() measures and polygonTest() tests as the segments of
// outline(). pickBox() supplies the boxes of the entity index and is handed to it during static
// initialization. The selectable lists come from that index, filtered by layer, while inWindow()
// and inPolygon() open one entity by its id and test it.
resbuf* objectList(const OdDbObjectId& id, const resbuf* apps);

// Turns the start direction about the normal by a share of the sweep. The point lies on the arc
// only if start is a unit vector square to normal. With radius 2, start (1,0,0), normal (0,0,1)
// and a sweep of pi, at(0.5) is center + (0,2,0).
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
        // Pieces span at most 5 degrees, and there are at least 8 of them: a 30 degree arc would
        // need about 6 and gets 8.
        int n = std::max(8, static_cast<int>(std::ceil(std::fabs(a.sweep) / (Oda2PI / 72))));
        OdGePoint3d prev = a.at(0);
        for (int i = 1; i <= n; ++i) {
            OdGePoint3d q = a.at(static_cast<double>(i) / n);
            out.emplace_back(prev, q);
            prev = q;
        }
    }
    // Bare points become segments of zero length, so the window tests and boxes take them in
    // without a case of their own. An insertion point therefore counts for a window even when the
    // entity draws elsewhere.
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

namespace {
void addPrimitives(PickGeometry& g, const std::vector<OdGiPrimitive>& prims)
{
    for (const OdGiPrimitive& p : prims) {
        switch (p.kind) {
        case OdGiPrimitive::kPolyline:
        case OdGiPrimitive::kPolygon:
            for (size_t i = 0; i < p.points.size(); ++i) {
                g.ends.push_back(p.points[i]);
                if (i + 1 < p.points.size()) g.segments.emplace_back(p.points[i], p.points[i + 1]);
            }
            // With two points the closing side would only repeat the one segment already there.
            if (p.kind == OdGiPrimitive::kPolygon && p.points.size() > 2)
                g.segments.emplace_back(p.points.back(), p.points.front());
            // A single point yields no segment, so it is kept as a node for planDistance() and
            // outline() to find.
            if (p.points.size() == 1) g.nodes.push_back(p.points[0]);
            break;
        case OdGiPrimitive::kCircle:
            // A circle has no start of its own, so any direction square to the normal serves. It
            // adds no end points.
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
}

// Nodes and inserts do not count as drawn, so pickGeometry() can still turn to the group list when
// it holds nodes alone.
bool drewNothing(const PickGeometry& g) { return g.segments.empty() && g.arcs.empty() && g.ends.empty(); }
} // namespace

// A null entity gives empty geometry. The order matters: the drawn primitives go in first, because
// the search through the group list depends on whether they left anything, and the insertion
// points come last.
PickGeometry pickGeometry(const OdDbEntity* ent)
{
    PickGeometry g;
    if (!ent) return g;
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(ent);
    addPrimitives(g, wd.primitives());
    if (auto* pt = OdDbPoint::cast(ent).get()) g.nodes.push_back(pt->position());
    // Kinds that draw nothing here (a dimension kept as its groups) are found by their points.
    if (drewNothing(g) && !ent->objectId().isNull()) {
        // The id was checked above because the list is read by id: an entity outside a database,
        // such as the temporary insert of blockContentBounds(), skips this step.
        OdRbList l(objectList(ent->objectId(), nullptr));
        for (const resbuf* r = l.get(); r; r = r->rbnext)
            if (r->restype >= 10 && r->restype <= 18)
                g.nodes.emplace_back(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]);
    }
    // Insertion points stay apart from nodes because planDistance() ignores them once the entity
    // has segments or arcs.
    if (auto* r = OdDbBlockReference::cast(ent).get())
        g.inserts.push_back(r->position());
    else if (auto* t = OdDbText::cast(ent).get())
        g.inserts.push_back(t->position());
    return g;
}

namespace {
// Projects p onto the line and clamps the foot to the segment. For p (5,3) and the segment
// (0,0)-(4,0), t is 20/16, clamped to 1, and the distance is taken to (4,0). A segment of zero
// length keeps t at 0 and measures to its point, so nothing is divided by zero.
double segDist2d(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Compares on which side of each segment the ends of the other lie. Touching counts as crossing,
// and the comparisons are exact, without a tolerance.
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
    // Collinear segments and those of zero length give equal orientations above, so they are
    // settled here by whether an end of one lies within the other. This is how a node on a
    // window's edge counts as crossing it.
    return (o1 == 0 && onSeg(a, c, b)) || (o2 == 0 && onSeg(a, d, b)) || (o3 == 0 && onSeg(c, a, d)) ||
           (o4 == 0 && onSeg(c, b, d));
}

// Counts the edges met by a ray from p towards greater x; an odd count means inside. In the square
// (0,0)-(2,2) the point (1,1) meets the right edge alone.
bool pointInPoly(const OdGePoint3d& p, const std::vector<OdGePoint3d>& poly)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const OdGePoint3d &a = poly[i], &b = poly[j];
        // The strict test on one side of p.y counts a shared vertex once and passes over
        // horizontal edges, which also keeps the division from meeting a zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The polygon closes itself from its last point to its first. Fewer than three points, or an
// entity without geometry, match in neither mode.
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
    // Ends inside are not enough: in a concave polygon a segment can have both ends inside and
    // still leave through a notch, which the crossing test catches.
    if (mode == WindowMode::kInside) return allIn && !crosses;
    if (anyIn || crosses) return true;
    // The polygon lies inside a closed entity: a crossing polygon touches nothing then.
    return false;
}
} // namespace

// Height is ignored throughout. Geometry with nothing to measure returns 1e300, which is beyond
// any practical pick reach.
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
            // The angle from the arc's start to the point, reversed when the normal points down
            // and then brought into one turn. With the start at 350 degrees and the point at 10,
            // -340 becomes 20, which lies within a 30 degree sweep.
            double ang = std::atan2(v.y, v.x) - std::atan2(s.y, s.x);
            if (a.normal.z < 0) ang = -ang;
            ang = std::fmod(ang, Oda2PI);
            if (ang < 0) ang += Oda2PI;
            if (ang <= std::fabs(a.sweep) + 1e-12) best = std::min(best, std::fabs(d - a.radius));
            // Beyond the sweep the nearest place is an end of the arc. Measuring both ends each
            // time also covers a point that rounding puts just outside the sweep.
            best = std::min(best, std::hypot(p.x - a.at(0).x, p.y - a.at(0).y));
            best = std::min(best, std::hypot(p.x - a.at(1).x, p.y - a.at(1).y));
        } else {
            // A tilted circle is an ellipse in plan, so its distance is taken to the chords of
            // outline() instead of a radius.
            PickGeometry one;
            one.arcs.push_back(a);
            for (const auto& [q, r] : one.outline()) best = std::min(best, segDist2d(p, q, r));
        }
    }
    for (const OdGePoint3d& q : g.nodes) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
    // An insertion point can lie far from what is drawn, so it attracts a pick only when there are
    // no segments or arcs.
    if (g.segments.empty() && g.arcs.empty())
        for (const OdGePoint3d& q : g.inserts) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
    return best;
}

double planDistanceAtLeast(const OdDbEntity* ent, const OdGePoint3d& p)
{
    // A 3DFACE draws some of its sides, or, drawing none, is found by its corners: the nearest
    // of its four sides is never farther. The long triangles of a facade's faces fan along a
    // whole row of walls, and their boxes take in every pick beside the row. Told by its class,
    // not by a cast, which for every other kind walks the class tree.
    if (ent->isA() == OdDbFace::desc()) {
        // The exact class was compared above, which is what makes the unchecked cast valid. A
        // class derived from it would fall through to the 0 below.
        const auto* f = static_cast<const OdDbFace*>(ent);
        OdGePoint3d c[4];
        for (uint16_t i = 0; i < 4; ++i) f->getVertexAt(i, c[i]);
        double d = segDist2d(p, c[3], c[0]);
        for (int i = 0; i < 3; ++i) d = std::min(d, segDist2d(p, c[i], c[i + 1]));
        return d;
    }
    return 0.0;
}

// A layer that cannot be opened counts as visible. A frozen layer hides its entities even when
// includeOff is set, which concerns switched-off layers alone.
bool entityOnVisibleLayer(const OdDbEntity* ent, bool includeOff)
{
    OdDbObjectPointer<OdDbLayerTableRecord> layer(ent->layerId(), OdDb::kForRead);
    if (!layer.object()) return true;
    if (layer->isFrozen()) return false;
    return includeOff || !layer->isOff();
}

namespace {
// Working inside a viewport of a layout leaves CVPORT at another number, so model space is the
// current one then.
bool paperIsCurrent() { return gch::sysVarInt("TILEMODE") == 0 && gch::sysVarInt("CVPORT") == 1; }

// Drops ids that cannot be opened along with those on hidden layers, and keeps the order of the
// rest.
std::vector<OdDbObjectId> visibleOf(std::vector<OdDbObjectId> ids, bool includeOffLayers)
{
    std::erase_if(ids, [includeOffLayers](const OdDbObjectId& id) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        return !e.object() || !entityOnVisibleLayer(e.object(), includeOffLayers);
    });
    return ids;
}

// The index keeps each entity's box as picks and windows see it: what it draws, its insertion
// point and its geometric extents together.
bool drawnBounds(const OdDbEntity* e, OdGeExtents3d& ext)
{
    OdGeExtents3d own;
    bool has = e->getGeomExtents(own) == eOk && own.isValidExtents();
    // A line's extents already hold both of its ends, so drawing it would add nothing.
    if (has && OdDbLine::cast(e).get()) {
        ext = own;
        return true;
    }
    ext.reset();
    ext.addExt(own);
    // The chords of outline() fall slightly short of an arc's bulge, so the geometric extents
    // added above still matter. Nodes and insertion points come in through outline() too.
    for (const auto& [a, b] : pickGeometry(e).outline()) ext.addPoint(a).addPoint(b);
    return ext.isValidExtents();
}

// What a block's entities draw in the block's own frame, with their extents: the box of an
// insert of it at the block's base point, unscaled and unturned. False when they draw nothing.
bool blockContentBounds(const OdDbObjectId& block, OdGeExtents3d& ext)
{
    OdDbObjectPointer<OdDbBlockTableRecord> btr(block, OdDb::kForRead);
    if (!btr.object()) return false;
    OdSmartPtr<OdDbBlockReference> ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(block);
    // Placing the insert at the block's origin cancels the base point's offset, so the drawn
    // points keep the block's own coordinates.
    ref->setPosition(btr->origin());
    PickGeometry g = pickGeometry(ref.get());
    if (drewNothing(g)) return false;
    OdGeExtents3d own;
    ext.reset();
    if (ref->getGeomExtents(own) == eOk) ext.addExt(own);
    for (const auto& [a, b] : g.outline()) ext.addPoint(a).addPoint(b);
    return ext.isValidExtents();
}

// Moves and uniform enlargements without turning: the box of the moved points is the moved box,
// and arcs and texts draw as the moved ones.
bool keepsBoxes(const OdGeMatrix3d& m)
{
    const double s = m.entry[0][0];
    // Written as a negation so that a NaN scale is refused too. Mirrored or unequal scales are
    // refused along with it. The comparisons are exact: a tiny rotation left by rounding sends the
    // insert to the slower path of being drawn.
    if (!(s > 0) || m.entry[1][1] != s || m.entry[2][2] != s) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j && m.entry[i][j] != 0) return false;
    return m.entry[3][0] == 0 && m.entry[3][1] == 0 && m.entry[3][2] == 0 && m.entry[3][3] == 1 &&
           std::isfinite(m.entry[0][3]) && std::isfinite(m.entry[1][3]) && std::isfinite(m.entry[2][3]);
}

// An insert's box from its block's, kept by the index while the block stays as it is, and its
// attributes: what drawing it would give, without drawing the block again.
bool insertBounds(const OdDbBlockReference* br, OdGeExtents3d& ext)
{
    OdDbDatabase* db = br->database();
    if (!db) return false;
    const OdGeMatrix3d xf = br->blockTransform();
    if (!keepsBoxes(xf)) return false;
    OdGeExtents3d content;
    // blockContentBounds is passed along so that the index can work out a box it does not hold
    // yet.
    if (!db->entityIndex().blockBounds(br->blockTableRecord(), blockContentBounds, content)) return false;
    // Scaling by 2 and moving by (10,0) turns a content box (0,0)-(3,1) into (10,0)-(16,2).
    ext = content.transformBy(xf);
    OdGiRecordingWorldDraw wd;
    // Attributes belong to this insert and not to the block, so the kept box lacks them. They
    // already stand in the drawing's coordinates and are added after the transform.
    for (const OdDbObjectId& id : br->attributeIds()) {
        OdDbObjectPointer<OdDbAttribute> a(id, OdDb::kForRead);
        if (!a.object() || a->isInvisible()) continue;
        OdGeExtents3d ae;
        if (a->getGeomExtents(ae) == eOk) ext.addExt(ae);
        wd.draw(a.object());
    }
    PickGeometry g;
    addPrimitives(g, wd.primitives());
    for (const auto& [a, b] : g.outline()) ext.addPoint(a).addPoint(b);
    ext.addPoint(br->position());
    return ext.isValidExtents();
}

} // namespace

bool drawnPickBox(const OdDbEntity* e, OdGeExtents3d& ext) { return drawnBounds(e, ext); }

// Tries the cheaper ways first. A failed try may leave something in ext, which does no harm
// because drawnBounds() overwrites or resets it.
bool pickBox(const OdDbEntity* e, OdGeExtents3d& ext)
{
    // The pattern lies within the loops: the loops give the box.
    if (auto* h = OdDbHatch::cast(e).get(); h && h->getDrawnExtents(ext) == eOk) return true;
    if (auto* br = OdDbBlockReference::cast(e).get(); br && insertBounds(br, ext)) return true;
    return drawnBounds(e, ext);
}

namespace {
struct BoundsInstaller {
    BoundsInstaller() { OdDbEntityIndex::setBoundsFunction(pickBox); }
};
const BoundsInstaller gBoundsInstaller;
} // namespace

std::vector<OdDbObjectId> selectableEntities(bool includeOffLayers)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return {};
    // The two null arguments leave type and layer unfiltered; visibleOf() applies the layer rule
    // afterwards.
    return visibleOf(
        db->entityIndex().byTypeAndLayer(paperIsCurrent() ? OdDbEntityIndex::kPaper : OdDbEntityIndex::kModel,
                                         nullptr, nullptr),
        includeOffLayers);
}

std::vector<OdDbObjectId> selectableEntitiesNear(const OdGePoint3d& c1, const OdGePoint3d& c2, bool includeOffLayers)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return {};
    return visibleOf(db->entityIndex().nearBox(paperIsCurrent() ? OdDbEntityIndex::kPaper : OdDbEntityIndex::kModel,
                                               c1.x, c1.y, c2.x, c2.y),
                     includeOffLayers);
}

// The corners may come in any order, and their heights are ignored. The extents settle the clear
// cases, so the entity is drawn only for the rest.
bool inWindow(const OdDbObjectId& id, const OdGePoint3d& c1, const OdGePoint3d& c2, WindowMode mode)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object()) return false;
    double x0 = std::min(c1.x, c2.x), x1 = std::max(c1.x, c2.x), y0 = std::min(c1.y, c2.y), y1 = std::max(c1.y, c2.y);
    OdGeExtents3d ext;
    if (e->getGeomExtents(ext) == eOk && ext.isValidExtents()) {
        const OdGePoint3d &mn = ext.minPoint(), &mx = ext.maxPoint();
        if (mn.x >= x0 && mx.x <= x1 && mn.y >= y0 && mx.y <= y1) return true;
        // For the window (0,0)-(10,10), an entity with the box (2,2)-(12,5) fails kInside at once,
        // while kCrossing goes on to the drawn geometry, since a box can overlap where nothing is
        // drawn.
        if (mode == WindowMode::kInside || mx.x < x0 || mn.x > x1 || mx.y < y0 || mn.y > y1) return false;
    }
    std::vector<OdGePoint3d> rect{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    return polygonTest(pickGeometry(e.object()), rect, mode);
}

// Goes straight to the drawn geometry, since the extents shortcuts of inWindow() rely on an
// upright rectangle.
bool inPolygon(const OdDbObjectId& id, const std::vector<OdGePoint3d>& poly, WindowMode mode)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object()) return false;
    return polygonTest(pickGeometry(e.object()), poly, mode);
}

} // namespace gch::detail
