// Host commands that edit entities: ERASE, OOPS, MOVE, COPY, ROTATE, EXPLODE, BREAK, SELECT,
// STRETCH.
#include <algorithm>
#include <cmath>

#include "db/OdDbDatabase.h"
#include "db/OdDbDimensions.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/entparts.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/pickgeom.h"
#include "host/sysvars.h"

namespace {

// Tells whether the entity's layer is locked. A layer record that cannot be opened counts as not
// locked, so the edit goes ahead.
bool onLockedLayer(const OdDbEntity* e)
{
    OdDbObjectPointer<OdDbLayerTableRecord> l(e->layerId(), OdDb::kForRead);
    return l.object() && l->isLocked();
}

// The objects of an editing command; RTNORM with the set (maybe empty), RTCAN.
int selectObjects(std::vector<OdDbObjectId>& ids)
{
    ids.clear();
    // An empty set is still RTNORM and still becomes the previous selection, so callers that need
    // objects test ids.empty() themselves.
    int st = gchSelectObjects(ids);
    if (st != RTNORM) return st;
    gchSetPreviousSelection(ids);
    return RTNORM;
}

// Opens each object for write in turn and hands it to f. Ids that do not open are skipped
// silently; objects on locked layers are skipped but counted for one message at the end. The
// result is RTNORM even if nothing was edited, so callers can return it directly. The object stays
// open while f runs, so f must not open it a second time.
int forEachEditable(const std::vector<OdDbObjectId>& ids, const std::function<void(OdDbEntity*)>& f)
{
    int locked = 0;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (!e.object()) continue;
        if (onLockedLayer(e.object())) {
            ++locked;
            continue;
        }
        f(e.object());
    }
    if (locked) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "\n%d were on a locked layer.", locked);
        gch::hostWrite(msg);
    }
    return RTNORM;
}

// The list that ERASE and WBLOCK fill and OOPS empties. It holds ids, not open objects, and lives
// as long as the program, across commands and databases; forgetErased() takes out the entries of
// one database.
std::vector<OdDbObjectId>& lastErased()
{
    static std::vector<OdDbObjectId> v;
    return v;
}

// Erases the selection and remembers only the objects that erase() accepted, so OOPS has nothing
// to do for the ones on locked layers.
int cmdErase()
{
    std::vector<OdDbObjectId> ids;
    if (int st = selectObjects(ids); st != RTNORM) return st;
    std::vector<OdDbObjectId> erased;
    forEachEditable(ids, [&](OdDbEntity* e) {
        if (e->erase(true) == eOk) erased.push_back(e->objectId());
    });
    // An ERASE that removed nothing leaves the earlier list alone, so OOPS can still bring back
    // the erase before it.
    if (!erased.empty()) lastErased() = erased;
    return RTNORM;
}

// Brings back the objects of the last recorded erase. The list is cleared afterwards, so a second
// OOPS in a row does nothing.
int cmdOops()
{
    for (const OdDbObjectId& id : lastErased()) {
        // The last argument lets the pointer open an erased object, which a plain open would
        // refuse. The isErased() test below passes over objects that have come back some other way
        // in the meantime.
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite, true);
        if (e.object() && e->isErased()) e->erase(false);
    }
    lastErased().clear();
    return RTNORM;
}

// Base point and second point (Enter: the base point is the displacement).
int displacement(OdGeVector3d& d)
{
    double base[3], to[3];
    int st = gcedGetPoint(nullptr, "\nSpecify base point or [Displacement] <Displacement>: ", base);
    // Enter at the first prompt gives no point to work from, so it ends the command like a cancel.
    if (st != RTNORM) return st == RTNONE ? RTCAN : st;
    st = gcedGetPoint(base, "\nSpecify second point or <use first point as displacement>: ", to);
    if (st == RTNONE) {
        // With base (3,4,0), Enter here moves by (3,4,0), while a second point (10,4,0) would move
        // by (7,0,0).
        d = OdGeVector3d(base[0], base[1], base[2]);
        return RTNORM;
    }
    if (st != RTNORM) return st;
    d = OdGeVector3d(to[0] - base[0], to[1] - base[1], to[2] - base[2]);
    return RTNORM;
}

// The objects of MOVE and COPY and the translation that takes them to their place.
int objectsAndTranslation(std::vector<OdDbObjectId>& ids, OdGeMatrix3d& m)
{
    // An empty selection returns RTNORM without asking for points and leaves m unset, so callers
    // must test ids.empty() before they use m.
    if (int st = selectObjects(ids); st != RTNORM || ids.empty()) return st;
    OdGeVector3d d;
    if (int st = displacement(d); st != RTNORM) return st;
    m.setToTranslation(d);
    return RTNORM;
}

// Transforms the objects in place, so their ids stay the same; objects on locked layers stay where
// they are.
int cmdMove()
{
    std::vector<OdDbObjectId> ids;
    OdGeMatrix3d m;
    if (int st = objectsAndTranslation(ids, m); st != RTNORM || ids.empty()) return st;
    return forEachEditable(ids, [&](OdDbEntity* e) { e->transformBy(m); });
}

// Appends a transformed copy of each object to the block that owns the original. The sources are
// only read and do not pass through forEachEditable(), so objects on locked layers are copied too.
// An object that fails at some step is skipped and the rest go on.
int cmdCopy()
{
    std::vector<OdDbObjectId> ids;
    OdGeMatrix3d m;
    if (int st = objectsAndTranslation(ids, m); st != RTNORM || ids.empty()) return st;
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr copy;
        OdDbObjectId owner;
        std::vector<OdDbEntityPtr> subs;
        {
            // The inner scope closes the source before its owner block is opened for write. All
            // that is needed later, the owner id and the attribute copies, is gathered here.
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            if (!e.object() || e->getTransformedCopy(m, copy) != eOk || !copy) continue;
            owner = e->ownerId();
            if (auto* ref = OdDbBlockReference::cast(e.object()).get())
                for (const OdDbObjectId& a : ref->attributeIds()) {
                    // Attributes are objects of their own under the block reference, so each is
                    // copied with the same matrix and kept until the new reference is in the
                    // database.
                    OdDbObjectPointer<OdDbEntity> at(a, OdDb::kForRead);
                    OdDbEntityPtr ac;
                    if (at.object() && at->getTransformedCopy(m, ac) == eOk && ac) subs.push_back(ac);
                }
            copy->setPropertiesFrom(e.object());
        }
        OdDbObjectPointer<OdDbBlockTableRecord> btr(owner, OdDb::kForWrite);
        if (!btr.object()) continue;
        OdDbObjectId nid;
        if (btr->appendOdDbEntity(nid, copy.get()) != eOk) continue;
        // The attributes are added only after the reference itself has been appended. The cast to
        // OdDbAttribute rests on subs being filled from attributeIds() alone.
        if (auto* ref = OdDbBlockReference::cast(copy.get()).get())
            for (const OdDbEntityPtr& s : subs)
                gch::detail::appendAttributeKeepingProperties(ref, static_cast<OdDbAttribute*>(s.get()));
        copy->close();
    }
    return RTNORM;
}

// Turns the selection about an axis through the base point parallel to world Z. The angle is in
// radians, either given directly or as the difference of two angles under Reference.
int cmdRotate()
{
    std::vector<OdDbObjectId> ids;
    if (int st = selectObjects(ids); st != RTNORM || ids.empty()) return st;
    double base[3];
    int st = gcedGetPoint(nullptr, "\nSpecify base point: ", base);
    if (st != RTNORM) return RTCAN;
    double angle = 0;
    for (;;) {
        // Keywords set by gcedInitGet hold for the next input call only, so they are set again on
        // each pass of the loop.
        gcedInitGet(0, "Copy Reference _ Copy Reference");
        st = gcedGetAngle(base, "\nSpecify rotation angle or [Copy/Reference] <0>: ", &angle);
        if (st == RTNONE) {
            angle = 0;
            break;
        }
        if (st == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (kw == "Reference") {
                double a1 = 0, a2 = 0;
                // Only a cancel stops here; Enter leaves the angle at its preset 0. A reference of
                // 30 degrees and a new angle of 90 turn the objects by 60.
                if (gcedGetAngle(base, "\nSpecify the reference angle <0>: ", &a1) == RTCAN ||
                    gcedGetAngle(base, "\nSpecify the new angle or [Points] <0>: ", &a2) == RTCAN)
                    return RTCAN;
                angle = a2 - a1;
                break;
            }
            continue;
        }
        if (st != RTNORM) return st;
        break;
    }
    OdGeMatrix3d m;
    m.setToRotation(angle, OdGeVector3d::kZAxis, OdGePoint3d(base[0], base[1], base[2]));
    return forEachEditable(ids, [&](OdDbEntity* e) { e->transformBy(m); });
}

// Replaces each object with the pieces explode() gives. The pieces are appended before the
// original is erased. The original is not entered in lastErased(), so OOPS does not bring it back.
int cmdExplode()
{
    std::vector<OdDbObjectId> ids;
    if (int st = selectObjects(ids); st != RTNORM) return st;
    int cannot = 0;
    for (const OdDbObjectId& id : ids) {
        std::vector<OdDbEntityPtr> pieces;
        OdDbObjectId owner;
        {
            OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
            // Locked, unreadable and unexplodable objects, and those that yield no pieces, share
            // one count and stay as they are.
            if (!e.object() || onLockedLayer(e.object()) || e->explode(pieces) != eOk || pieces.empty()) {
                ++cannot;
                continue;
            }
            owner = e->ownerId();
        }
        OdDbObjectPointer<OdDbBlockTableRecord> btr(owner, OdDb::kForWrite);
        if (!btr.object()) continue;
        for (const OdDbEntityPtr& p : pieces) {
            OdDbObjectId nid;
            // An appended piece belongs to the database and has to be closed; one that was refused
            // is left to its smart pointer.
            if (btr->appendOdDbEntity(nid, p.get()) == eOk) p->close();
        }
        // The block is closed before the original is opened for write, so the two are not held
        // open together.
        btr.close();
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (e.object()) e->erase(true);
    }
    if (cannot) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "\n%d could not be exploded.", cannot);
        gch::hostWrite(msg);
    }
    return RTNORM;
}

// The angle of a world point about a centre in the plane of an arc (object coordinates).
double planeAngle(const OdGePoint3d& center, const OdGeVector3d& normal, const double* p)
{
    // Arc angles are stored against the X axis of the arc's own plane, so point and centre are
    // both taken into that system first. With normal (0,0,-1) that X axis points along world -X,
    // so a point on the world +X side of the centre comes out at 180 degrees, not 0.
    double n[3] = {normal.x, normal.y, normal.z}, c[3] = {center.x, center.y, center.z}, q[3], co[3];
    gcdbWcs2Ecs(p, n, false, q);
    gcdbWcs2Ecs(c, n, false, co);
    return std::atan2(q[1] - co[1], q[0] - co[0]);
}

// Brings an angle into the range from 0 to 2 pi. fmod keeps the sign of its argument, so -90
// degrees stays -90 and then becomes 270.
double normAngle(double a)
{
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

// An arc loses the piece between two points (along the arc); a circle loses the piece counter-
// clockwise from the first point to the second and becomes an arc.
int breakArc(OdDbObjectPointer<OdDbEntity>& e, const double* p1, const double* p2)
{
    const double eps = 1e-10;
    if (auto* circle = OdDbCircle::cast(e.object()).get()) {
        double a1 = planeAngle(circle->center(), circle->normal(), p1);
        double a2 = planeAngle(circle->center(), circle->normal(), p2);
        // Two points at the same angle would leave an arc whose start and end coincide, so the
        // circle is left untouched.
        if (std::fabs(normAngle(a2 - a1)) < eps) {
            gch::hostWrite("\nArc cannot be full 360 degrees.");
            return RTERROR;
        }
        OdSmartPtr<OdDbArc> arc = OdDbArc::createObject();
        arc->setPropertiesFrom(circle);
        // The arc runs counter-clockwise from the second point round to the first. Breaking at 0
        // and then 90 degrees keeps the 270 degrees from 90 to 360.
        arc->set(circle->center(), circle->normal(), circle->radius(), normAngle(a2), normAngle(a1));
        arc->setThickness(circle->thickness());
        // The owner is read while the circle is open, because the raw circle pointer must not be
        // used after e.close().
        OdDbObjectId owner = circle->ownerId();
        circle->erase(true);
        e.close();
        OdDbObjectPointer<OdDbBlockTableRecord> btr(owner, OdDb::kForWrite);
        OdDbObjectId nid;
        if (!btr.object() || btr->appendOdDbEntity(nid, arc.get()) != eOk) return RTERROR;
        arc->close();
        return RTNORM;
    }
    auto* arc = OdDbArc::cast(e.object()).get();
    const double s = arc->startAngle();
    double span = normAngle(arc->endAngle() - s);
    // Equal start and end angles give a span of 0, which here stands for a full turn.
    if (span < eps) span = 2 * M_PI;
    // Both points become distances along the arc from its start, which removes the jump at 360
    // degrees, and are capped at the span. On an arc from 350 to 80 degrees (span 90), points at
    // 10 and 40 degrees give 20 and 50; the arc keeps 350 to 10 and a new arc takes 40 to 80.
    double t1 = std::min(normAngle(planeAngle(arc->center(), arc->normal(), p1) - s), span);
    double t2 = std::min(normAngle(planeAngle(arc->center(), arc->normal(), p2) - s), span);
    if (t1 > t2) std::swap(t1, t2);
    const bool keepFirst = t1 > eps, keepSecond = t2 < span - eps;
    if (!keepFirst && !keepSecond) {
        arc->erase(true);
        return RTNORM;
    }
    // Saved now because setEndAngle() below overwrites it, and the second piece needs the old end.
    const double end = arc->endAngle();
    if (!keepFirst) {
        arc->setStartAngle(normAngle(s + t2));
        return RTNORM;
    }
    arc->setEndAngle(normAngle(s + t1));
    if (!keepSecond) return RTNORM;
    OdSmartPtr<OdDbArc> rest = OdDbArc::createObject();
    rest->setPropertiesFrom(arc);
    rest->set(arc->center(), arc->normal(), arc->radius(), normAngle(s + t2), end);
    rest->setThickness(arc->thickness());
    OdDbObjectId owner = arc->ownerId();
    // The first piece keeps the original object and id. It is closed before the owner block is
    // opened for write, so everything taken from arc has to be read above.
    e.close();
    OdDbObjectPointer<OdDbBlockTableRecord> btr(owner, OdDb::kForWrite);
    OdDbObjectId nid;
    if (btr.object() && btr->appendOdDbEntity(nid, rest.get()) == eOk) rest->close();
    return RTNORM;
}

// BREAK of a line between two points; an arc or circle between the angles of two points.
int cmdBreak()
{
    ads_name en;
    // The point that picked the object serves as the first break point unless the user answers
    // First, which asks for both points again.
    double p1[3], p2[3];
    int st = gcedEntSel("\nSelect object: ", en, p1);
    if (st != RTNORM) return st == RTERROR ? RTCAN : st;
    gcedInitGet(0, "First _ First");
    st = gcedGetPoint(p1, "\nSpecify second break point or [First point]: ", p2);
    if (st == RTKWORD) {
        if (gcedGetPoint(nullptr, "\nSpecify first break point: ", p1) != RTNORM ||
            gcedGetPoint(p1, "\nSpecify second break point: ", p2) != RTNORM)
            return RTCAN;
    } else if (st != RTNORM) {
        return st;
    }
    OdDbObjectId id = gchNameToId(en);
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
    if (!e.object() || onLockedLayer(e.object())) return RTERROR;
    // breakArc() gets the open pointer by reference because it must close the object itself before
    // appending to the owner block.
    if (OdDbArc::cast(e.object()).get() || OdDbCircle::cast(e.object()).get()) return breakArc(e, p1, p2);
    auto* line = OdDbLine::cast(e.object()).get();
    if (!line) {
        gch::hostWrite("\nCannot break that object.");
        return RTERROR;
    }
    OdGeVector3d d = line->endPoint() - line->startPoint();
    double l2 = d.lengthSqrd();
    // A line without length has no direction, and the projection below would divide by zero.
    if (l2 <= 0) return RTERROR;
    // Projects a point onto the line as a fraction of its length, 0 at the start and 1 at the end,
    // and clamps points beyond the ends. On a line from (0,0) to (10,0), points (7,2) and (3,0)
    // give 0.7 and 0.3; after the swap, 0 to 3 and 7 to 10 remain.
    auto param = [&](const double* p) {
        return std::clamp((OdGePoint3d(p[0], p[1], p[2]) - line->startPoint()).dotProduct(d) / l2, 0.0, 1.0);
    };
    double t1 = param(p1), t2 = param(p2);
    if (t1 > t2) std::swap(t1, t2);
    // All three points are worked out before the line is changed, since setEndPoint() would alter
    // what they derive from. Breaking twice at one inner point makes a equal b and gives two lines
    // that touch.
    OdGePoint3d a = line->startPoint() + d * t1, b = line->startPoint() + d * t2, end = line->endPoint();
    bool keepFirst = t1 > 1e-12, keepSecond = t2 < 1 - 1e-12;
    if (!keepFirst && !keepSecond) {
        line->erase(true);
        return RTNORM;
    }
    if (keepFirst) {
        line->setEndPoint(a);
        if (keepSecond) {
            OdSmartPtr<OdDbLine> rest = OdDbLine::createObject();
            rest->setPropertiesFrom(line);
            rest->setStartPoint(b);
            rest->setEndPoint(end);
            rest->setThickness(line->thickness());
            rest->setNormal(line->normal());
            OdDbObjectId owner = line->ownerId();
            // The line is closed before its owner is opened for write; its properties, normal and
            // owner id are already copied.
            e.close();
            OdDbObjectPointer<OdDbBlockTableRecord> btr(owner, OdDb::kForWrite);
            OdDbObjectId nid;
            if (btr.object() && btr->appendOdDbEntity(nid, rest.get()) == eOk) rest->close();
        }
    } else {
        line->setStartPoint(b);
    }
    return RTNORM;
}

// STRETCH: what lies wholly inside a window of the selection moves; of the others, the line
// ends and the plan polyline vertices inside a window move.
int cmdStretch()
{
    gch::hostWrite("\nSelect objects to stretch by crossing-window or crossing-polygon...");
    std::vector<OdDbObjectId> ids;
    if (int st = selectObjects(ids); st != RTNORM || ids.empty()) return st;
    // The test for what moves needs the selection windows, so a selection that left none cannot be
    // stretched.
    const auto windows = gch::detail::selectionWindows();
    if (windows.empty()) {
        gch::hostWrite("\nSelect the objects with a crossing window.");
        return RTNORM;
    }
    OdGeVector3d d;
    if (int st = displacement(d); st != RTNORM) return st;
    // Looks at X and Y only, counts the border as inside and accepts window corners in any order.
    auto inside = [&](const OdGePoint3d& p) {
        for (const auto& [a, b] : windows)
            if (p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
                p.y <= std::max(a.y, b.y))
                return true;
        return false;
    };
    // An object is whole only if a single window contains it; lying inside two windows taken
    // together is not enough. Sorting is finished before anything moves, so the window tests see
    // the old positions.
    std::vector<OdDbObjectId> whole, partial;
    for (const OdDbObjectId& id : ids) {
        bool all = false;
        for (const auto& [a, b] : windows)
            all = all || gch::detail::inWindow(id, a, b, gch::detail::WindowMode::kInside);
        (all ? whole : partial).push_back(id);
    }
    OdGeMatrix3d m;
    m.setToTranslation(d);
    forEachEditable(whole, [&](OdDbEntity* e) { e->transformBy(m); });
    // Objects that are not a line, a dimension or a plan polyline match no branch and stay
    // unchanged.
    return forEachEditable(partial, [&](OdDbEntity* e) {
        if (auto* l = OdDbLine::cast(e).get()) {
            if (inside(l->startPoint())) l->setStartPoint(l->startPoint() + d);
            if (inside(l->endPoint())) l->setEndPoint(l->endPoint() + d);
        } else if (auto* dim = OdDbDimension::cast(e).get()) {
            // Its measured points inside a window move, and it measures again.
            bool moved = false;
            // The comma expression moves the point and then yields true, so the dimension is
            // redrawn once if either point moved.
            if (inside(dim->xLine1Point())) moved = (dim->setXLine1Point(dim->xLine1Point() + d), true);
            if (inside(dim->xLine2Point())) moved = (dim->setXLine2Point(dim->xLine2Point() + d), true);
            if (moved) gch::detail::redrawLinearDimension(dim);
        } else if (auto* pl = OdDbPolyline::cast(e).get(); pl && pl->normal().isParallelTo(OdGeVector3d::kZAxis)) {
            // Vertices are set in the polyline's own coordinates, whose X axis is reversed when
            // the normal points down. With d = (5,2), a vertex stored as (-3,1), world (3,1),
            // becomes (-8,3), world (8,3).
            const double sign = pl->normal().z > 0 ? 1 : -1;
            for (unsigned i = 0; i < pl->numVerts(); ++i) {
                OdGePoint3d w;
                OdGePoint2d o;
                // The two getPointAt() overloads differ: the 3D point is in world coordinates for
                // the window test, the 2D one in the polyline's own for the change.
                if (pl->getPointAt(i, w) == eOk && inside(w) && pl->getPointAt(i, o) == eOk)
                    pl->setPointAt(i, OdGePoint2d(o.x + sign * d.x, o.y + d.y));
            }
        }
    });
}

// Its only lasting effect is the previous selection that selectObjects() records.
int cmdSelect()
{
    std::vector<OdDbObjectId> ids;
    return selectObjects(ids);
}

} // namespace

namespace gch::detail {
// Replaces the list even with an empty one, unlike ERASE, which keeps the old list when it removed
// nothing.
void setLastErased(const std::vector<OdDbObjectId>& ids) { lastErased() = ids; }
// Drops only the ids of this database, so OOPS no longer tries to open them; entries from other
// drawings stay.
void forgetErased(OdDbDatabase* db)
{
    std::erase_if(lastErased(), [db](const OdDbObjectId& id) { return id.database() == db; });
}
} // namespace gch::detail

namespace {

// The constructor registers the commands, so the static object below makes them available at
// program start without a call from elsewhere.
struct Installer {
    Installer()
    {
        gch::registerHostCommand("ERASE", cmdErase);
        gch::registerHostCommand("OOPS", cmdOops);
        gch::registerHostCommand("MOVE", cmdMove);
        gch::registerHostCommand("COPY", cmdCopy);
        gch::registerHostCommand("ROTATE", cmdRotate);
        gch::registerHostCommand("EXPLODE", cmdExplode);
        gch::registerHostCommand("BREAK", cmdBreak);
        gch::registerHostCommand("SELECT", cmdSelect);
        gch::registerHostCommand("STRETCH", cmdStretch);
    }
};
const Installer gInstaller;

} // namespace
