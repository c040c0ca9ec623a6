/*
 * Turns answers at a "Select objects" prompt into a list of entity ids from the working drawing.
 * selectObjects loops over host input and turns each answer into a nearest-entity pick, a box test
 * on extents, a handle lookup or a stored list. A pick draws the selectable entities into a
 * recorder and measures plan distance to the recorded primitives, within a tolerance taken from
 * the drawing's extents. Ids collect without duplicates until Enter, which also stores a non-empty
 * result for a later "P".
 */
#include "cadhost/selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "cadhost/session.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "gi/OdGi.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/textutil.h"

namespace cadhost {

namespace {

// Holds ids, not open entities, so an entry may have been erased since; the P branch opens each
// one before using it.
std::vector<OdDbObjectId> gPrevious;

// A layer that cannot be opened counts as selectable, so a bad layer id does not make its entities
// unreachable.
bool layerSelectable(OdDbDatabase* db, const OdDbObjectId& layer)
{
    (void)db;
    OdDbObjectPointer<OdDbLayerTableRecord> l(layer, OdDb::kForRead);
    return !l.object() || !l->isFrozen();
}

// Works in plan, ignoring z. With a = (0,0), b = (10,0) and p = (13,4), t is 1.3, is clamped to 1,
// and the distance is hypot(3,4) = 5.
double distToSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero; t = 0 measures to point a instead.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Within the swept angle the nearest point lies on the ring; outside it, it is one of the two
// ends.
double distToArc(const OdGePoint3d& p, const OdGiPrimitive& g, bool full)
{
    double d = std::hypot(p.x - g.center.x, p.y - g.center.y);
    double ring = std::fabs(d - g.radius);
    if (full)
        return ring;
    double a0 = std::atan2(g.startVector.y, g.startVector.x);
    // A normal pointing down reverses the sense of the sweep as seen in plan.
    double sweep = g.normal.z < 0 ? -g.sweep : g.sweep;
    double a = std::atan2(p.y - g.center.y, p.x - g.center.x);
    // The angle from the start to p in the direction of the sweep, brought into one turn. For a
    // start at 170 degrees, a sweep of 40 and p at -170, the difference is -340, which becomes 20
    // and lies on the arc.
    double rel = sweep >= 0 ? a - a0 : a0 - a;
    rel = std::fmod(rel, 2 * M_PI);
    if (rel < 0)
        rel += 2 * M_PI;
    if (rel <= std::fabs(sweep))
        return ring;
    OdGePoint3d s(g.center.x + g.radius * std::cos(a0), g.center.y + g.radius * std::sin(a0), 0);
    OdGePoint3d e(g.center.x + g.radius * std::cos(a0 + sweep), g.center.y + g.radius * std::sin(a0 + sweep), 0);
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
}

// Plan distance from a point to what an entity draws.
double distToEntity(const OdDbEntity* e, const OdGePoint3d& p)
{
    OdGiRecordingWorldDraw wd;
    wd.drawEntity(e);
    // Stays infinite when nothing was recorded, so such an entity does not pass a finite
    // tolerance.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& g : wd.primitives()) {
        switch (g.kind) {
        case OdGiPrimitive::kPolyline:
        case OdGiPrimitive::kPolygon:
        case OdGiPrimitive::kShell:
        case OdGiPrimitive::kMesh:
        case OdGiPrimitive::kXline:
        case OdGiPrimitive::kRay: {
            const auto& v = g.points;
            // A lone point forms no segment, so the loop below would miss it.
            if (v.size() == 1)
                best = std::min(best, std::hypot(p.x - v[0].x, p.y - v[0].y));
            for (std::size_t i = 1; i < v.size(); ++i)
                best = std::min(best, distToSegment(p, v[i - 1], v[i]));
            // The closing edge of a polygon is implied, not stored as a repeated first point.
            if (g.kind == OdGiPrimitive::kPolygon && v.size() > 2)
                best = std::min(best, distToSegment(p, v.back(), v.front()));
            break;
        }
        case OdGiPrimitive::kCircle: best = std::min(best, distToArc(p, g, true)); break;
        case OdGiPrimitive::kArc: best = std::min(best, distToArc(p, g, false)); break;
        case OdGiPrimitive::kText: {
            // The text's box along its direction.
            OdGeVector3d dir = g.startVector;
            // An estimate, since no font is measured: height 2.5, width 1 and four bytes of text
            // give 2.5 * 0.8 * 4 = 8.
            double len = g.height * g.width * 0.8 * static_cast<double>(g.text.size());
            OdGePoint3d a = g.center, b = g.center + dir * len;
            // Points within one text height of the baseline count as distance 0, so a pick on the
            // letters hits.
            best = std::min(best, std::max(0.0, distToSegment(p, a, b) - g.height));
            break;
        }
        }
    }
    return best;
}

// False for an id that does not open as an entity and for an entity without valid extents; callers
// skip both.
bool entityExtents(const OdDbObjectId& id, OdGeExtents3d& ext)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    return e.object() && e->getGeomExtents(ext) == eOk && ext.isValidExtents();
}

int report(std::size_t found, std::size_t total)
{
    gch::hostWrite("\n" + std::to_string(found) + " found");
    (void)total;
    return RTNORM;
}

// Keeps the order of picking. Callers count what they matched, so a repeated entity adds to
// "found" but not to the list.
void addUnique(std::vector<OdDbObjectId>& ids, const OdDbObjectId& id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

}  // namespace

// Empty when no drawing is open or model space cannot be opened.
std::vector<OdDbObjectId> selectableEntities()
{
    std::vector<OdDbObjectId> out;
    OdDbDatabase* db = workingDatabase();
    if (!db)
        return out;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    if (!ms.object())
        return out;
    for (const auto& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (e.object() && layerSelectable(db, e->layerId()))
            out.push_back(id);
    }
    return out;
}

// One percent of the diagonal of the combined extents: a drawing of 300 by 400 has a diagonal of
// 500 and a pick distance of 5. It is worked out afresh at each call, so it follows edits.
double pickDistance()
{
    OdGeExtents3d all;
    for (const auto& id : selectableEntities()) {
        OdGeExtents3d e;
        if (entityExtents(id, e))
            all.addExt(e);
    }
    if (!all.isValidExtents())
        return 1e-6;
    double diag = std::hypot(all.maxPoint().x - all.minPoint().x, all.maxPoint().y - all.minPoint().y);
    // The floor keeps the tolerance above zero when the extents shrink to a point.
    return std::max(diag * 0.01, 1e-6);
}

// The tolerance is inclusive, and at equal distances the entity later in model space order wins,
// because the comparison is <=.
OdDbObjectId pickEntity(const OdGePoint3d& pt, double tol)
{
    OdDbObjectId best;
    double bestD = tol;
    for (const auto& id : selectableEntities()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (!e.object())
            continue;
        double d = distToEntity(e.object(), pt);
        if (d <= bestD) {
            bestD = d;
            best = id;
        }
    }
    return best;
}

int selectObjects(std::vector<OdDbObjectId>& ids)
{
    ids.clear();
    OdDbDatabase* db = workingDatabase();
    for (;;) {
        gch::HostInput in = gch::nextInput("\nSelect objects: ");
        switch (in.kind) {
        // An empty selection is a normal end too, but it leaves the stored previous selection as
        // it was.
        case gch::HostInput::kEnter:
            if (!ids.empty())
                gPrevious = ids;
            return RTNORM;
        case gch::HostInput::kCancel:
        case gch::HostInput::kEnd:
            ids.clear();
            return RTCAN;
        case gch::HostInput::kName: {
            OdDbObjectId id = odNameToId(in.name);
            if (id.isNull()) {
                gch::hostWrite("\n0 found");
                if (gch::rejectListAnswer(in))
                    return RTCAN;
            } else {
                addUnique(ids, id);
                report(1, ids.size());
            }
            continue;
        }
        case gch::HostInput::kPoint: {
            OdDbObjectId id = pickEntity(OdGePoint3d(in.pt[0], in.pt[1], in.pt[2]), pickDistance());
            if (!id.isNull())
                addUnique(ids, id);
            report(id.isNull() ? 0 : 1, ids.size());
            continue;
        }
        // Leaves the switch, not the loop: typed text is interpreted below, while the other kinds
        // have continued or returned by then.
        case gch::HostInput::kText: break;
        default:
            gch::hostWrite("\n*Invalid selection*");
            if (gch::rejectListAnswer(in))
                return RTCAN;
            continue;
        }
        std::string t = gch::trim(in.text);
        // Keywords match in either case; t keeps the text as typed for handles and points.
        std::string u = gch::upperCase(t);
        if (u == "ALL") {
            std::size_t n = 0;
            for (const auto& id : selectableEntities()) {
                addUnique(ids, id);
                ++n;
            }
            report(n, ids.size());
        } else if (u == "L") {
            OdDbObjectId id = lastEntity();
            if (!id.isNull())
                addUnique(ids, id);
            report(id.isNull() ? 0 : 1, ids.size());
        } else if (u == "P") {
            std::size_t n = 0;
            for (const auto& id : gPrevious) {
                OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
                if (e.object()) {
                    addUnique(ids, id);
                    ++n;
                }
            }
            report(n, ids.size());
        } else if (u == "W" || u == "C") {
            double a[3], b[3];
            // Failing to get either corner abandons the whole selection, including what was picked
            // earlier.
            if (gcedGetPoint(nullptr, "\nSpecify first corner: ", a) != RTNORM ||
                gcedGetCorner(a, "\nSpecify opposite corner: ", b) != RTNORM) {
                ids.clear();
                return RTCAN;
            }
            // The corners may come in any order; the letter typed, not the drag direction, chooses
            // between window and crossing.
            double x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
            double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
            std::size_t n = 0;
            for (const auto& id : selectableEntities()) {
                OdGeExtents3d e;
                if (!entityExtents(id, e))
                    continue;
                const auto &lo = e.minPoint(), &hi = e.maxPoint();
                // Both tests compare boxes. With a window from 0 to 10 on both axes, an entity
                // spanning 5 to 15 in x and 2 to 4 in y is taken by C but not by W.
                bool inside = lo.x >= x0 && hi.x <= x1 && lo.y >= y0 && hi.y <= y1;
                bool touches = lo.x <= x1 && hi.x >= x0 && lo.y <= y1 && hi.y >= y0;
                if (u == "W" ? inside : touches) {
                    addUnique(ids, id);
                    ++n;
                }
            }
            report(n, ids.size());
        } else if (t.size() > 1 && t[0] == '#') {
            // An entity by its handle.
            uint64_t h = 0;
            // The '#' and at most 16 hex digits, which is what 64 bits hold, so h cannot overflow.
            bool ok = t.size() <= 17;
            for (std::size_t i = 1; ok && i < t.size(); ++i) {
                char c = t[i];
                // Digits accumulate from the left: "#2F" gives 2, then 2 * 16 + 15 = 47. Another
                // character gives -1 and ends the parse.
                int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (v < 0)
                    ok = false;
                else
                    h = h * 16 + static_cast<uint64_t>(v);
            }
            // A malformed handle or no open drawing yields a null id, which ends in the same
            // message as an unknown handle.
            OdDbObjectId id = ok && db ? db->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
            OdDbObjectPointer<OdDbEntity> e;
            if (!id.isNull())
                e.open(id, OdDb::kForRead);
            if (e.object()) {
                addUnique(ids, id);
                report(1, ids.size());
            } else {
                gch::hostWrite("\nNo entity with handle " + t.substr(1) + ".");
            }
        } else {
            // Whatever matched no keyword is tried as typed coordinates, then picked like a point
            // from the screen.
            double p[3];
            if (gch::parsePoint(t, p)) {
                OdDbObjectId id = pickEntity(OdGePoint3d(p[0], p[1], p[2]), pickDistance());
                if (!id.isNull())
                    addUnique(ids, id);
                report(id.isNull() ? 0 : 1, ids.size());
            } else {
                gch::hostWrite("\n*Invalid selection*\nExpects a point or W/C/ALL/L/P or #handle.");
            }
        }
    }
}

}  // namespace cadhost
