// Floors, skirting and plaster of the rooms the user picks, and the walls of the item's wall
// type, measured through the wall-face graph and the wall model of the floor level, both built
// once for the whole measuring session (see CDDCOMP::roomGraph and CDDCOMP::wallModel).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "projectdata/wallutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "quantities/polygon_terms.h"
#include "quantities/quantity_measure.h"
#include "rooms/room_calc.h"
#include "rooms/room_objects.h"
#include "walls/faces/apertura.h"
#include "walls/facade/facciate.h"
#include "walls/model/wall_model.h"

namespace {

constexpr int kItemMinOpening = 14;     // CINTOMIN
constexpr int kItemNotDeducted = 15;    // CNONDETRAI
constexpr int kItemDeductPolygons = 176; // SETCOM_DETSCAINT
constexpr int kItemDeductPillars = 177;  // SETCOM_DETPILINT

// The fallback comes back whenever getSetupReal reports failure, even if the call had already
// changed v. Callers pass 0.0 for the opening limits, so with no setting there is neither a
// minimum nor a part left out of the deduction.
double setupReal(int item, double fallback)
{
    double v = fallback;
    return getSetupReal(item, v) ? v : fallback;
}
int setupShort(int item, int fallback)
{
    int v = fallback;
    return getSetupShort(item, v) ? v : fallback;
}

std::string fmt(double v, int decimals) { return formatFixed(v, decimals); }

PlanBox boxOf(const VertexNode* contour)
{
    PlanBox b;
    for (const VertexNode* v = contour; v; v = v->next) b.add(v->pt);
    // The margin keeps objects sitting on the contour's edge inside the search box, and the 1e-9
    // keeps it above zero even when gTolerance is zero. A null contour leaves the box empty and it
    // is not grown.
    if (!b.empty) b.grow(4.0 * gTolerance + 1e-9);
    return b;
}

// The lengths of the wall sides of the walked contour (functional lines left out).
std::string wallSides(const VisitedFacade* visited, double factor, int decimals)
{
    std::string s;
    for (const VisitedFacade* v = visited; v; v = v->next) {
        const Facciata* f = v->facade;
        if (f->functional) continue;
        if (!s.empty()) s += "+";
        if (f->straight()) {
            // A straight side is measured between the two points stored with the visit, while a
            // curved one takes radius and sweep from the face's own arc. Terms follow the order of
            // the walk, for example "4.00+3.00+4.00+3.00".
            s += fmt(getDistance2d(v->first, v->second) * factor, decimals);
        } else {
            const ArcRecord a = f->arc();
            s += arcLengthTerm(a.radius, getCcwSweep(a.startAngle, a.endAngle), factor, decimals);
        }
    }
    return s;
}

// The opening's deducted area on a face (its area less the part never deducted), as a term; empty
// when it is too small to deduct.
std::string openingAreaTerm(const AperturaTag* o, double share, double minOpening, double notDeducted, double factor,
                            int decimals)
{
    if (share < gTolerance) return {};
    const double area = o->value2 * share;
    // The limit is compared in drawing units, before the factor is applied, and for one opening,
    // not for the whole count in value1. An area equal to the limit is still deducted.
    if (area < minOpening) return {};
    const double deducted = area - notDeducted;
    if (deducted < gTolerance) return {};
    // The count goes in front as a multiplier and is left out when it is 1. With value2 4.0, share
    // 1, notDeducted 1.0, factor 1, two decimals and a count of 2, the term reads "2*3.00".
    std::string t = o->value1 != 1 ? std::to_string(o->value1) + "*" : std::string();
    // An area needs the factor twice: with 0.01, an area of 21000 becomes 2.10.
    return t + fmt(deducted * factor * factor, decimals);
}

} // namespace

// Returns 1 with point, comment and height filled in, 0 when the user ends with Enter, and -1 on
// cancel or failure. A height of 0.0 tells measureRooms to look up the storey height instead.
int pickRoomOrPoint(double* point, std::string& comment, double& height)
{
    for (;;) {
        // The keyword list holds only for the next input call, so it has to be set again on each
        // turn of the loop.
        gcedInitGet(0, "Punto");
        ads_name e;
        double at[3];
        const int r = gcedEntSel("\nSelezionare etichette vani, Invio per terminare o [Punto interno]:", e, at);
        if (r == RTNONE) return 0;
        if (r == RTCAN) return -1;
        if (r == RTKWORD) {
            // Flag 1 refuses an empty answer, so Enter cannot end this prompt without a point.
            gcedInitGet(1, nullptr);
            if (gcedGetPoint(nullptr, "\nPunto interno ad un vano chiuso:", point) != RTNORM) return -1;
            comment = "*";
            height = 0.0;
            return 1;
        }
        if (r != RTNORM) {
            // Nothing under the pick box asks again; any other failure ends.
            resbuf errnoValue;
            if (gcedGetVar("ERRNO", &errnoValue) == RTNORM && errnoValue.restype == RTSHORT &&
                errnoValue.resval.rint == 7)
                continue;
            return -1;
        }
        std::string type;
        getEntityTypeAndColor(e, type, nullptr);
        // Extended data is read only from block inserts. Any other entity leaves the list null, so
        // it falls into the "not a label" branch below and the user is asked again.
        OdRbList label(equalsNoCase(type, "INSERT") ? getEntityXdata(e, kAppRoomLabel) : nullptr);
        CCALCVANI room;
        if (!findXdataApp(label.get(), kAppRoomLabel) || !room.readLabelBack(e, false)) {
            gcutPrintf("%s", kMsgNotALabel);
            continue;
        }
        highlightEntity(e, 0);
        height = room.storedHeight;
        point[0] = room.roomPoint.x;
        point[1] = room.roomPoint.y;
        point[2] = room.roomPoint.z;
        char text[600];
        // The comment has the form "*12/A Cucina": room number, table name, use. snprintf cuts a
        // longer text to fit the buffer.
        std::snprintf(text, sizeof text, "*%d/%s %s", room.roomNumber, room.tableName.c_str(), room.roomUse.c_str());
        comment = text;
        return 1;
    }
}

// Returns a list owned by the caller, newest pillar first, or null when none qualifies. The box
// search only narrows the candidates; level and insertion point decide.
PolygonNode* collectPillarOutlines(const VertexNode* contour, double level)
{
    PolygonNode* out = nullptr;
    for (const auto& [n0, n1] : roomObjectsNear(RoomObjectKind::Pillar, boxOf(contour))) {
        const ads_name e{n0, n1};
        double at = 0.0;
        bool known = false;
        // A pillar stands in the room by its insertion point (one in a wall the contour already
        // goes around).
        OdRbList list(gcdbEntGet(e));
        const resbuf* inserted = findResbufByCode(list.get(), 10);
        VertexNode* outline = inserted ? readPilastroOutline(e, &at, &known) : nullptr;
        // The order of the tests matters: without an insertion point outline is null, so the first
        // test ends the condition before inserted is dereferenced. A pillar whose level is not
        // known passes the level test.
        if (!outline || (known && std::fabs(at - level) > kGeomEpsilon) ||
            !pointInPolygon(inserted->resval.rpoint, contour, 0)) {
            freeVertexList(outline);
            continue;
        }
        drawContourHighlight(outline, -5, false);
        PolygonNode* p = newPolygonNode(outline);
        p->next = out;
        out = p;
    }
    return out;
}

// Works like collectPillarOutlines, but builds each ring from the points in the entity's extended
// data. The caller owns the returned list.
PolygonNode* collectDeductionPolygons(const VertexNode* contour, double level)
{
    PolygonNode* out = nullptr;
    for (const auto& [n0, n1] : roomObjectsNear(RoomObjectKind::StairDeduction, boxOf(contour))) {
        const ads_name e{n0, n1};
        double at = 0.0;
        // Only a level that was read and differs from the floor's excludes the entity; one with no
        // readable level goes on to the next tests.
        if (getEntityFloorLevel(e, at, nullptr, true) && std::fabs(at - level) > kGeomEpsilon) continue;
        OdRbList data(getEntityXdata(e, kAppStairDeduction));
        const resbuf* app = findXdataApp(data.get(), kAppStairDeduction);
        if (!app) continue;
        VertexNode* ring = nullptr;
        bool crosses = false;
        // The walk stops at the next 1001 group, where another application's data begins, so
        // foreign points cannot enter the ring.
        for (const resbuf* rb = app->rbnext; rb && rb->restype != 1001; rb = rb->rbnext)
            if (rb->restype == 1011) {
                appendVertex(&ring, rb->resval.rpoint[0], rb->resval.rpoint[1], level, 0, nullptr, 0);
                // A single vertex accepted by pointInPolygon is enough to keep the whole ring. The
                // ring is not clipped to the contour here.
                crosses = crosses || pointInPolygon(rb->resval.rpoint, contour, 1);
            }
        if (!crosses || countListNodes(ring) < 3) {
            freeVertexList(ring);
            continue;
        }
        drawContourHighlight(ring, -5, false);
        PolygonNode* p = newPolygonNode(ring);
        p->next = out; // newest first
        out = p;
    }
    return out;
}

// Each picked room is traced through the shared graph and written to the current item at once.
// Floor writes the area and then the pillars and polygons to deduct; Skirting writes the side
// lengths; the remaining mode writes the area and the sides times the height. The last two modes
// then deduct openings.
void measureRooms(CDDCOMP& q, RoomMeasure mode)
{
    const double minOpening = setupReal(kItemMinOpening, 0.0);
    const double notDeducted = setupReal(kItemNotDeducted, 0.0);
    const bool deductPolygons = setupShort(kItemDeductPolygons, 1) != 0;
    const bool deductPillars = setupShort(kItemDeductPillars, 1) != 0;
    const double level = setupReal(kSetupSQPAV, 0.0);
    CFACCIATE& graph = *q.roomGraph(level);
    const double f = q.unitFactor;
    const int dec = q.quantityDecimals;

    double point[3];
    std::string comment;
    double height = 0.0;
    // Enter (0) and cancel (-1) both end the loop; rooms already written stay in the item.
    while (pickRoomOrPoint(point, comment, height) >= 1) {
        if (height < kGeomEpsilon) height = getStoreyHeightAtLevel(level);
        if (!comment.empty()) q.appendExpressionToCurrentItem(comment);
        double direction = 0.0;
        Facciata* first = graph.findNearestFacadeFromPoint(point, direction);
        if (!first) {
            gcutPrintf("%s", kMsgNotInClosedRoom);
            continue;
        }
        double correction = 0.0;
        // The direction found by the nearest-face search steers this trace, and graph.visited is
        // read below as its result. Tracing another contour before the room is finished would mix
        // the sides of two rooms.
        OwnedVertexList contour(graph.traceContourFromFace(direction, first, correction, 0));
        if (!graph.visited) {
            drawContourHighlight(contour.get(), 1, true);
            continue;
        }
        // The arcs of the contour, by whether each bulges out of the chord polygon.
        std::string arcs;
        for (const VisitedFacade* v = graph.visited; v; v = v->next) {
            if (v->facade->straight()) continue;
            const ArcRecord a = v->facade->arc();
            const double sweep = getCcwSweep(a.startAngle, a.endAngle);
            // The midpoint of the arc shows on which side of its chord the arc lies. For centre
            // (0,0), radius 1 and an arc from 0 to 90 degrees it is about (0.71,0.71): outside the
            // chord polygon the segment is added, otherwise it is subtracted.
            const double mid = a.startAngle + sweep / 2;
            const double m[3] = {a.center[0] + a.radius * std::cos(mid), a.center[1] + a.radius * std::sin(mid), 0};
            arcs += (pointInPolygon(m, contour.get(), 2) == 0 ? "+" : "-") + arcSegmentTerm(a.radius, sweep, f, dec);
        }
        auto floorLine = [&] {
            // polygonToExpression consumes its polygon, so it gets a copy and the contour stays
            // with its owner.
            VertexNode* copy = copyVertexList(contour.get());
            std::string e;
            // When the terms pass the line limit, the kLineTooLong text takes the place of the
            // whole line and the arc terms are dropped too.
            if (!polygonToExpression(copy, e, f, dec, q.drawDecomposition, DecompositionMode::Counted, kQuantityLineLimit))
                return std::string(kLineTooLong);
            joinExpressions(e, arcs);
            return e;
        };
        if (mode == RoomMeasure::Floor) {
            if (!contour && arcs.empty()) break;
            PolygonNode* pillars = deductPillars ? collectPillarOutlines(contour.get(), level) : nullptr;
            PolygonNode* polygons = deductPolygons ? collectDeductionPolygons(contour.get(), level) : nullptr;
            appendMeasuredLine(q, floorLine());
            std::vector<VertexNode*> deductions;
            for (PolygonNode* list : {pillars, polygons})
                for (PolygonNode* p = list; p; p = p->next) {
                    deductions.push_back(p->head);
                    // The outline now belongs to the deductions vector. Clearing head keeps
                    // freePolygonList from releasing it along with the node.
                    p->head = nullptr;
                }
            appendDeductionPolygons(q, deductions);
            freePolygonList(pillars);
            freePolygonList(polygons);
            continue;
        }
        const std::string sides = wallSides(graph.visited, f, dec);
        std::string openings;
        for (const VisitedFacade* v = graph.visited; v; v = v->next)
            for (const AperturaLink* l = v->facade->openings; l; l = l->next) {
                const AperturaTag* o = l->tag;
                const double share = apertureShareOnFace(o, v->first, v->second);
                if (mode == RoomMeasure::Skirting) {
                    // Skirting is interrupted by the opening's width on this face, value4 times
                    // share, whatever its size: the minimum area and the part not deducted play no
                    // role here.
                    if (o->value4 >= gTolerance && share >= gTolerance) openings += "-" + fmt(o->value4 * share * f, dec);
                } else {
                    const std::string t = openingAreaTerm(o, share, minOpening, notDeducted, f, dec);
                    if (!t.empty()) openings += "-" + t;
                }
            }
        if (mode == RoomMeasure::Skirting) {
            if (!sides.empty()) appendMeasuredLine(q, sides);
        } else {
            appendMeasuredLine(q, floorLine());
            // The brackets make the height apply to every side: sides "4.00+3.00" and height 2.70
            // give "(4.00+3.00)*2.70".
            if (!sides.empty()) appendMeasuredLine(q, "(" + sides + ")*" + fmt(height * f, dec));
        }
        if (!openings.empty()) {
            q.appendExpressionToCurrentItem(kDeductionComment);
            appendMeasuredLine(q, openings);
        }
    }
    // A null entity redraws the whole current viewport, once, however the picking ended.
    gcedRedraw(nullptr, 1);
}

// Takes no picks: it goes through every wall of the level whose type matches the current item's
// article, ignoring case. Each wall gets a gross line and, if openings qualify, a deduction line.
// Walls lacking either face are passed over, since length and thickness need both.
void measureWalls(CDDCOMP& q, WallMeasure mode)
{
    if (!q.currentItem) return;
    const double minOpening = setupReal(kItemMinOpening, 0.0);
    const double notDeducted = setupReal(kItemNotDeducted, 0.0);
    const double level = setupReal(kSetupSQPAV, 0.0);
    const WallModelLevel* model = q.wallModel(level, nullptr);
    if (!model || !model->walls) {
        gcutPrintf("%s", kMsgNoWalls);
        return;
    }
    const double f = q.unitFactor;
    const int dec = q.quantityDecimals;
    auto faceLength = [](const WallModelFace* w) { return getDistance2d(w->start, w->end); };
    for (const MuroRec* wall = model->walls; wall; wall = wall->next) {
        if (!equalsNoCase(wall->wallType, q.currentItem->article) || !wall->faceA || !wall->faceB) continue;
        // Averaging the two faces evens out corners, where one face is longer than the other: 5.00
        // and 4.60 give 4.80.
        const double length = (faceLength(wall->faceA) + faceLength(wall->faceB)) / 2.0;
        double heights = 0.0;
        int pieces = 0;
        for (const WallModelFace* face : {wall->faceA, wall->faceB})
            for (const FacciataSegment* s = face->segments; s; s = s->next) {
                // The height is the plain mean over the segments of both faces, each counting once
                // whatever its length: heights of 3.00 and 2.00 give 2.50.
                heights += s->top - s->bottom;
                ++pieces;
            }
        // Without segments the division below would be by zero, so the wall is reported and left
        // out.
        if (pieces == 0) {
            gcutPrintf("\nMuro %s senza tratti di facciata: altezza non nota, non computato", wall->wallType.c_str());
            continue;
        }
        const double height = heights / pieces;
        // Across the first face, from its middle to the line of the second.
        const GeomPoint& a0 = wall->faceA->start;
        const GeomPoint& a1 = wall->faceA->end;
        const GeomPoint mid{(a0[0] + a1[0]) / 2, (a0[1] + a1[1]) / 2, 0};
        // Turning the face's direction by 90 degrees gives the normal through its middle. For a
        // face from (0,0) to (4,0), mid is (2,0) and across is (2,4); a second face along y = 0.3
        // is hit at (2,0.3), so the thickness is 0.3. If the lines do not meet, wallThickness
        // supplies the value.
        const GeomPoint across{mid[0] - (a1[1] - a0[1]), mid[1] + (a1[0] - a0[0]), 0};
        GeomPoint hit;
        const double thickness = intersectInfiniteLines(mid, across, wall->faceB->start, wall->faceB->end, hit)
                                     ? getDistance2d(mid, hit)
                                     : wallThickness(wall);
        // The thickness factor is kept as text because the gross line and the deduction line must
        // both end with it; for other modes it is empty and the lines stay areas.
        const std::string t = mode == WallMeasure::Volume ? "*" + fmt(thickness * f, dec) : std::string();
        appendMeasuredLine(q, fmt(length * f, dec) + "*" + fmt(height * f, dec) + t);
        std::string terms;
        for (const AperturaTag* o = wall->openings; o; o = o->next) {
            // Openings are measured on the first face only, so each one is deducted once per wall,
            // not once per face.
            const double share = apertureShareOnFace(o, wall->faceA->start, wall->faceA->end);
            const std::string term = openingAreaTerm(o, share, minOpening, notDeducted, f, dec);
            if (!term.empty()) terms += (terms.empty() ? "" : "+") + term;
        }
        // One minus sign and one bracket cover all the openings, for example
        // "-(1.50+2*2.10)*0.30".
        if (!terms.empty()) appendMeasuredLine(q, "-(" + terms + ")" + t);
    }
}
