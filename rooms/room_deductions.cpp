// What a room's measurement finds inside the room besides its walls: the areas deducted from
// its floor, the roof windows over it, and the openings on its walls, which learn the room.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "common/entutil.h"
#include "common/faces3d.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "projectdata/polyline_outline.h"
#include "projectdata/wallutil.h"
#include "db/OdDbPolylines.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_insert.h"
#include "projectdata/setup_access.h"
#include "roofs/falda_openings.h"
#include "rooms/room_calc.h"
#include "rooms/room_objects.h"

namespace {

enum : int {
    kItemDeductStairs = 176,  // SETCOM_DETSCAINT
    kItemDeductPillars = 177, // SETCOM_DETPILINT
};
constexpr int kRoofWindowClass = 48;
// Keys sought in the number and value pairs of a roof window's data by sumRoofWindowSurfaces.
constexpr int kVarRoofLighting = 11015, kVarRoofVentilating = 11016;

bool setupFlag(int item, bool fallback)
{
    int v = fallback ? 1 : 0;
    return getSetupShort(item, v) ? v != 0 : fallback;
}

// The box only narrows the search for nearby objects, and exact tests against the contour follow.
// It is grown a little so that an object lying right on the edge is still found.
PlanBox boxOf(const VertexNode* contour)
{
    PlanBox b;
    for (const VertexNode* v = contour; v; v = v->next) b.add(v->pt);
    if (!b.empty) b.grow(4.0 * gTolerance + 1e-9);
    return b;
}

bool insertionPoint(const ads_name e, double* p)
{
    OdRbList list(gcdbEntGet(e));
    const resbuf* g = findResbufByCode(list.get(), 10);
    if (!g) return false;
    // Copied out because the list, and the point in it, are freed on return.
    copyPoint(p, g->resval.rpoint);
    return true;
}

bool atLevel(const ads_name e, double level, bool stairLookup)
{
    double l = 0.0;
    // An object whose level cannot be found counts as not on this level, so it is not deducted.
    return getEntityFloorLevel(e, l, nullptr, stairLookup) && std::fabs(l - level) <= kGeomEpsilon;
}

std::string handleOf(const ads_name e)
{
    OdRbList list(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(list.get(), 5);
    return h && h->resval.rstring ? h->resval.rstring : std::string();
}

double areaOf(const VertexNode* ring)
{
    // A negative result counts as 0, so a bad outline cannot reduce the sum of the deductions.
    const double a = computePolygonAreaByEars(ring);
    return a > 0.0 ? a : 0.0;
}

using NameSet = std::unordered_set<int64_t>;

} // namespace

// Builds a ring from the 1011 points stored under one application, in their stored order and with
// z replaced by the given level. The caller owns the ring, which is empty when there are no
// points.
OwnedVertexList pointsOfApp(const ads_name e, const char* app, double level)
{
    OdRbList list(getEntityXdata(e, app));
    VertexNode* head = nullptr;
    bool in = false;
    for (const resbuf* r = list.get(); r; r = r->rbnext) {
        // Each 1001 group opens another application's data, so the flag is set afresh there and
        // points of other applications are left out.
        if (r->restype == 1001) in = r->resval.rstring && equalsNoCase(r->resval.rstring, app);
        if (in && r->restype == 1011) appendVertex(&head, r->resval.rpoint[0], r->resval.rpoint[1], level, 0, nullptr, 0);
    }
    return OwnedVertexList(head);
}


double computeRoomDeductions(const VertexNode* contour, double floorLevel)
{
    if (!contour) return 0.0;
    const bool stairs = setupFlag(kItemDeductStairs, true);
    const bool pillars = setupFlag(kItemDeductPillars, true);
    const PlanBox box = boxOf(contour);
    const EntityNames pillarNames = pillars ? roomObjectsNear(RoomObjectKind::Pillar, box) : EntityNames{};
    const EntityNames stairNames = stairs ? roomObjectsNear(RoomObjectKind::StairDeduction, box) : EntityNames{};
    // The marked polylines must be handled before the stairs and pillars, because this set is what
    // keeps an area from being deducted twice.
    NameSet covered; // pillars and stairs inside a marked polyline, deducted with it
    double sum = 0.0;

    for (const auto& [n0, n1] : roomObjectsNear(RoomObjectKind::DeductionPolygon, box)) {
        const ads_name e{n0, n1};
        // A polyline of another storey does not reach into this one.
        double level = 0.0;
        // Only a level that is known and different excludes the polyline; one without a level is
        // still considered.
        if (getEntityFloorLevel(e, level, nullptr, false) && std::fabs(level - floorLevel) > kGeomEpsilon) continue;
        double area = 0.0;
        GeomPoint first{};
        {
            OdDbObjectId id;
            if (gcdbGetObjectId(id, e) != eOk) continue;
            // Open only within this block, so the polyline is closed again before
            // polylineToVertexList reads the same entity.
            OdDbObjectPointer<OdDbPolyline> poly(id, OdDb::kForRead);
            if (!poly.object() || poly->numVerts() <= 2) continue;
            OdGePoint3d p;
            poly->getPointAt(0u, p);
            first = p;
            // The polyline's own area is used, which takes arc segments into account; the vertex
            // outline built below serves for the tests and the highlight.
            if (poly->getArea(area) != eOk) continue;
        }
        OwnedVertexList outline(polylineToVertexList(e, first, 0));
        if (!outline) continue;
        int inside = 0, outside = 0;
        for (const VertexNode* v = outline.get(); v; v = v->next)
            ++(pointInPolygon(v->pt, contour, 1) ? inside : outside);
        // One vertex outside is enough to leave the polyline out whole; it is not clipped to the
        // room. One lying fully outside is passed over without a message.
        if (outside) {
            // Partly in the room: the user must know it was left out.
            if (inside)
                gcutPrintf("\nLa polilinea di detrazione %s esce dal vano: non viene detratta", handleOf(e).c_str());
            continue;
        }
        sum += area;
        drawContourHighlight(outline.get(), -5, false);
        // Example: a polyline of area 4 around a pillar of 0.25 deducts 4, not 4.25, because the
        // pillar is noted here and skipped later.
        for (const auto& [m0, m1] : pillarNames) {
            const ads_name p{m0, m1};
            double at[3];
            if (atLevel(p, floorLevel, false) && insertionPoint(p, at) && pointInPolygon(at, outline.get(), 0))
                covered.insert(m0);
        }
        for (const auto& [m0, m1] : stairNames) {
            const ads_name s{m0, m1};
            double at[3];
            if (atLevel(s, floorLevel, true) && insertionPoint(s, at) && pointInPolygon(at, outline.get(), 1))
                covered.insert(m0);
        }
    }

    // Stairs and pillars of the level standing in the room, each by its own outline.
    auto deduct = [&](const EntityNames& names, bool stair, int onEdge, auto&& outlineOf) {
        for (const auto& [n0, n1] : names) {
            const ads_name e{n0, n1};
            double at[3];
            // The insertion point alone decides whether the object belongs to the room; its whole
            // outline is then deducted, even where it crosses the contour.
            if (covered.count(n0) || !atLevel(e, floorLevel, stair) || !insertionPoint(e, at) ||
                !pointInPolygon(at, contour, onEdge))
                continue;
            OwnedVertexList outline = outlineOf(e);
            sum += areaOf(outline.get());
            drawContourHighlight(outline.get(), -5, false);
        }
    };
    // Stairs pass 1 and pillars 0 for the edge, the same values as in the tests against the marked
    // polylines, so both passes judge a point on the border alike.
    deduct(stairNames, true, 1, [&](const ads_name e) { return pointsOfApp(e, kAppStairDeduction, floorLevel); });
    deduct(pillarNames, false, 0, [](const ads_name e) { return OwnedVertexList(readPilastroOutline(e)); });
    return sum;
}

void sumRoofWindowSurfaces(const VertexNode* contour, double floorLevel, double& lighting, double& ventilating)
{
    // Zeroed before the test for a contour, so the caller gets defined results even without one.
    lighting = ventilating = 0.0;
    if (!contour) return;
    for (const auto& [n0, n1] : roomObjectsNear(RoomObjectKind::RoofOpening, boxOf(contour))) {
        const ads_name e{n0, n1};
        if (getParametricObjectClassCode(e) != kRoofWindowClass || !atLevel(e, floorLevel, false)) continue;
        OdRbList list(getEntityXdata(e, "*"));
        std::string type;
        getEntityTypeAndColor(e, type, nullptr);
        if (type != "INSERT") continue;
        OwnedVertexList ring(readPoligFaldaRing(findXdataApp(list.get(), kAppRoofOpening), nullptr));
        if (!ring) continue;
        bool inside = true;
        // Stops at the first vertex outside; a window that is only partly over the room adds
        // nothing.
        for (const VertexNode* v = ring.get(); v && inside; v = v->next) inside = pointInPolygon(v->pt, contour, 1) != 0;
        if (!inside) continue;
        const resbuf* r = findXdataApp(list.get(), kAppParaspec);
        // Walks the data two groups at a time, a 1070 key and its value. The pairs 11015, 1.2 and
        // 11016, 0.6 add 1.2 to lighting and 0.6 to ventilating. Another kind of key or the next
        // application's name ends the walk.
        for (r = r ? r->rbnext : nullptr; r && r->restype == 1070 && r->rbnext && r->rbnext->restype != 1001;
             r = r->rbnext->rbnext) {
            const resbuf* v = r->rbnext;
            if (v->restype != 1040) continue;
            if (r->resval.rint == kVarRoofLighting) lighting += v->resval.rreal;
            if (r->resval.rint == kVarRoofVentilating) ventilating += v->resval.rreal;
        }
    }
}

void writeRoomIntoOpening(const AperturaTag* opening, const Facciata* facade, int roomNumber,
                          const std::string& roomText, int textWanted, int valueWanted, const std::string& text,
                          double value)
{
    if (!opening || !facade || (opening->entity[0] == 0 && opening->entity[1] == 0)) return;
    const VertexNode* ring1 = opening->jamb1;
    const VertexNode* ring2 = opening->jamb2;
    if (!ring1 || !ring2) return;
    // An opening lies between two rooms, and the side tells which pair of items this room may
    // fill. It stays 0 for an unknown kind, and then no room is written, though text and value
    // still can be.
    int side = 0;
    switch (opening->kind) {
    case kAperturaStraight:
        // Side 1 when the facade runs along the line through the first points of both jambs,
        // otherwise side 2.
        side = areFourPointsCollinear(facade->first, facade->second, ring1->pt, ring2->pt, gTolerance) ? 1 : 2;
        break;
    case kAperturaArc: {
        const double radius = getDistance2d(opening->insertion, ring1->pt);
        // For an arc the facade's second[0] is compared with the distance from the insertion point
        // to the first jamb; a match means side 1.
        side = std::fabs(facade->second[0] - radius) < kGeomEpsilon ? 1 : 2;
        break;
    }
    case kAperturaCorner:
        side = (isPointOnSegment(ring1->pt, facade->first, facade->second) ||
                isPointOnSegment(ring2->pt, facade->first, facade->second))
                   ? 1
                   : 2;
        break;
    default:
        break;
    }
    OdRbList list(getEntityXdata(opening->entity, "*"));
    resbuf* app = findXdataApp(list.get(), kAppOpeningSchedule);
    if (!app) return;
    // Items counted from the application's name as the first; each written only where the
    // data holds an item of that kind.
    auto item = [app](int n) {
        // Item 1 is the application's name, so item 5 lies four steps on. The walk gives null at
        // the next 1001, which keeps a short record from being written into another application's
        // data.
        resbuf* r = app;
        for (int k = 1; k < n && r; ++k) {
            r = r->rbnext;
            if (r && r->restype == 1001) return static_cast<resbuf*>(nullptr);
        }
        return r;
    };
    auto putText = [&](int n, const std::string& t) {
        resbuf* r = item(n);
        if (r && r->restype == 1000) odutSetRbString(r, t.c_str());
    };
    auto putReal = [&](int n, double v) {
        if (resbuf* r = item(n); r && r->restype == 1040) r->resval.rreal = v;
    };
    auto putShort = [&](int n, int v) {
        // The group holds 16 bits, so the number is clamped: 40000 becomes 32767 and does not wrap
        // to a negative one.
        if (resbuf* r = item(n); r && r->restype == 1070) r->resval.rint = static_cast<short>(std::clamp(v, -32768, 32767));
    };
    if (textWanted > 0) putText(5, text);
    if (valueWanted > 0) putReal(7, value);
    // Side 1 uses items 17 and 18 and side 2 items 19 and 20, so the rooms on both sides do not
    // overwrite each other.
    if (side == 1) {
        putShort(17, roomNumber);
        putText(18, roomText);
    } else if (side == 2) {
        putShort(19, roomNumber);
        putText(20, roomText);
    }
    // The changes so far are in the list only; this call puts them into the drawing.
    gcdbEntMod(list.get());
}
