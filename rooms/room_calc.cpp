/*
 * Measures one room into a CCALCVANI record and keeps the polyline that outlines it in the
 * drawing. A wall room needs its label type, fields and floorLevel set and a graph from
 * buildRoomGraph; measureRoomAtPoint then traces the contour and leaves the facades it met in
 * graph.visited, the list updateContourPolyline is meant to take. A room bounded by a polyline
 * goes through measureRoomFromPolyline, which fills polylineArea and polylinePerimeter instead of
 * netArea and perimeter. Both ways subtract computeRoomDeductions and, when flatCeiling is off,
 * hand their outline to computeVolumeUnderRoofs. contourHandle links the record to its polyline
 * from one operation to the next.
 */
#include "rooms/room_calc.h"

#include <cmath>
#include <string>

#include "common/contour.h"
#include "common/entutil.h"
#include "common/faces3d.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/supportutil.h"
#include "common/textline.h"
#include "db/OdDbPolylines.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/polyline_outline.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "parobj/parobj_regen.h"
#include "walls/facade/facade_index.h"

namespace {

// Settings items of the room measurement.
enum : int {
    kItemLeaderLine = 1,     // ETIDIRETTRICE
    kItemMinOpening = 14,    // CINTOMIN
    kItemNotDeducted = 15,   // CNONDETRAI
    kItemDecimals = 16,      // CIFRE_COMPUTO
    kItemPolylineLayer = 131, // LAYERPOLI
    kItemDrawTriangles = 270, // DISEGNATRIANGOLI
};

int setupShortOr(int item, int fallback)
{
    // The fallback is returned on a failed read even if the call has changed v.
    int v = fallback;
    return getSetupShort(item, v) ? v : fallback;
}

double contourPerimeter(const VertexNode* contour)
{
    // The list is open-ended, so the last vertex is paired with the first to close the ring: a 4
    // by 3 rectangle gives 4 + 3 + 4 + 3 = 14. A null contour gives 0.
    double sum = 0.0;
    for (const VertexNode* v = contour; v; v = v->next) {
        const VertexNode* w = v->next ? v->next : contour;
        sum += getDistance3d(v->pt, w->pt);
    }
    return sum;
}

std::vector<OdGePoint3d> pointsOf(const VertexNode* list)
{
    // The first point is not repeated at the end; whoever takes the ring has to close it.
    std::vector<OdGePoint3d> out;
    for (const VertexNode* v = list; v; v = v->next) out.emplace_back(v->x, v->y, v->z);
    return out;
}

double readNumberText(const std::string& text)
{
    // Text without a number counts as 0.0, so a caller cannot tell it from a written zero.
    double v = 0.0;
    std::size_t i = 0;
    return scanCReal(text, i, v) ? v : 0.0;
}

bool entityHandle(const ads_name e, std::string& handle)
{
    // Group code 5 holds the entity's handle. On failure the caller's string is left as it was.
    OdRbList list(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(list.get(), 5);
    if (!h || !h->resval.rstring) return false;
    handle = h->resval.rstring;
    return true;
}

// The polyline of a name opened for read, null when it is none.
OdDbObjectPointer<OdDbPolyline> openPolyline(const ads_name e, OdDb::OpenMode mode)
{
    OdDbObjectId id;
    if (gcdbGetObjectId(id, e) != eOk) return OdDbObjectPointer<OdDbPolyline>();
    return OdDbObjectPointer<OdDbPolyline>(id, mode);
}

} // namespace

// ---- the record -------------------------------------------------------------------------------

CCALCVANI::CCALCVANI()
{
    // A setting that cannot be read leaves no leader, no triangles and two decimals.
    leaderLine = setupShortOr(kItemLeaderLine, 0);
    drawTriangles = setupShortOr(kItemDrawTriangles, 0);
    decimals = setupShortOr(kItemDecimals, 2);
    extraTextVariable = getDconfigInt("STR_INF_VANI");
    extraNumberVariable = getDconfigInt("NUM_INF_VANI");
    textHeight = getPrintScaleFactor(1);
}

CCALCVANI::~CCALCVANI()
{
    // The record lives on its caller's stack, so this cleanup also runs when an operation stops
    // halfway.
    if (engine) freeParObjContext(engine);
    for (const std::string& block : replacedBlocks) purgeUnreferencedAnonymousBlock(block);
}

double CCALCVANI::fieldNumber(int variable, double fallback) const
{
    // The fallback stands in only for a field the label type lacks; a field that is there but
    // holds no number gives 0.0.
    const CDefEti* f = fields.findField(variable);
    return f ? readNumberText(f->value) : fallback;
}

// ---- label type -------------------------------------------------------------------------------

int CCALCVANI::readLabelTypeFile()
{
    // labelType must be set before this call, as it names the file.
    const std::string file = labelType + ".UA";
    std::vector<std::string> lines;
    if (!readSupportFileLines(file, kLabelTypeLineChars, lines)) {
        gcutPrintf("\n%s: %s", file.c_str(), kMsgFileNotFound);
        return 0;
    }
    LabelTypeDefinitions d;
    parseLabelTypeFile(lines, d);
    labelDefinition = d.label;
    tableHeadDefinition = d.tableHead;
    tableRowDefinition = d.tableRow;
    tableTotalDefinition = d.tableTotal;
    // Only the label part is compulsory. The head, row and total definitions may stay empty, and
    // the type is still accepted. By this point all four members have been replaced, even when 0
    // is returned.
    if (labelDefinition.empty()) {
        gcutPrintf("\nIl file di definizione etichette %s.ua non è corretto", labelType.c_str());
        return 0;
    }
    return 1;
}

bool CCALCVANI::readLabelFieldDefinitions()
{
    // Emptied first so that no field of an earlier label type survives a failed read. Values
    // already entered are lost too, so call this before filling the fields.
    fields = CArrayDefEti{};
    std::vector<std::string> lines;
    if (!readSupportFileLines(kLabelFieldsFile, kLabelFieldLineChars, lines)) {
        gcutPrintf("\nUA_DEF.DLC:%s", kMsgFileNotFound);
        return false;
    }
    // Only a complete section gives the fields their name. Broken leaves the switch and meets the
    // read error message below it.
    switch (parseLabelFieldSection(lines, labelType, fields)) {
    case LabelSectionResult::Read:
        fields.name = labelType;
        return true;
    case LabelSectionResult::Missing:
        gcutPrintf("\n%s:La finestra di dialogo non è definita", labelType.c_str());
        return false;
    case LabelSectionResult::Broken:
        break;
    }
    gcutPrintf("\nErrore di lettura nel file UA_DEF.DLC");
    return false;
}

// ---- room at a point --------------------------------------------------------------------------

void buildRoomGraph(CFACCIATE& graph, double level)
{
    // The order matters: the split at junctions works on the faces present at that moment, so wall
    // lines and pillar outlines go in before it. Functional lines come last and are not split by
    // it.
    graph.floorLevel = level;
    graph.storeyHeight = getStoreyHeightAtLevel(level);
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    graph.splitFacadesAtJunctions();
    graph.addFunctionalLines();
}

int CCALCVANI::measureRoomAtPoint(const OdGePoint3d& point, CFACCIATE& graph)
{
    // Both limits fall back to 0.0: with no settings, openings are deducted whole whatever their
    // size.
    const double minOpening = getSetupRealOr(kItemMinOpening, 0.0);
    const double notDeducted = getSetupRealOr(kItemNotDeducted, 0.0);
    roomPoint = point;

    const double p[3] = {point.x, point.y, point.z};
    double direction = 0.0;
    // The search for the nearest face comes first because the trace starts from that face and the
    // direction found with it.
    Facciata* first = graph.findNearestFacadeFromPoint(p, direction);
    if (!first) {
        gcutPrintf("%s", kMsgPointNotInRoom);
        return 0;
    }
    double arcCorrection = netArea;
    OwnedVertexList contour(graph.traceContourFromFace(direction, first, arcCorrection, 1));
    // Without visited facades there is nothing to measure. The traced contour is still drawn, with
    // other flags than a measured one, and of the record only roomPoint has changed so far.
    if (!graph.visited) {
        drawContourHighlight(contour.get(), 1, true);
        return 0;
    }
    // Runs for an imposed area too, where the result is not used, because the call also highlights
    // the deducted outlines. Otherwise a polygon of 20.0, an arcCorrection of 1.5 and deductions
    // of 0.5 give 21.0.
    const double deductions = computeRoomDeductions(contour.get(), floorLevel);
    double area = imposedArea;
    if (!areaImposed) {
        const double polygon = computePolygonAreaByEars(contour.get());
        if (polygon < 0.0) return 0; // a user break, or no polygon at all
        area = polygon + arcCorrection - deductions;
    }
    // areaToNetArea decides which of the two areas receives the result; the plaster formula
    // further down adds both, so it works either way.
    if (areaToNetArea) {
        netArea = area;
    } else {
        otherArea = area;
        netArea = 0.0;
    }
    drawContourHighlight(contour.get(), 0, false);
    perimeter = contourPerimeter(contour.get());

    // The sums restart from zero because the record may be measured more than once, and the loop
    // only adds to them.
    lightingSurface = openingArea = ventilatingSurface = plasterDeductions = 0.0;
    wallPerimeter = perimeter;
    for (const VisitedFacade* v = graph.visited; v; v = v->next) {
        const Facciata* f = v->facade;
        // Functional lines bound the room but are not walls: their stretch counts in perimeter and
        // is taken off wallPerimeter only.
        if (f->functional) wallPerimeter -= getDistance3d(v->first, v->second);
        for (const AperturaLink* l = f->openings; l; l = l->next) {
            const AperturaTag* o = l->tag;
            // An opening counts only for its share on the stretch of face this room touches, so
            // one that runs past the room's corner is not counted whole.
            const double share = apertureShareOnFace(o, v->first, v->second);
            if (share > kGeomEpsilon)
                writeRoomIntoOpening(o, f, roomNumber, roomUse, extraTextVariable, extraNumberVariable, extraText,
                                     extraNumber);
            lightingSurface += o->value3 * share;
            // With value1 1.2, value2 2.1 and a share of 0.5 the opening is 1.26. If notDeducted
            // is 1.0, only 0.26 goes to the plaster deductions, provided 2.1 * 0.5 = 1.05 reaches
            // minOpening.
            const double opening = o->value1 * share * o->value2;
            openingArea += opening;
            ventilatingSurface += o->value7 * share;
            // A part that is not deducted never adds plaster: the deduction stops at zero.
            if (o->value2 * share >= minOpening) plasterDeductions += std::max(0.0, opening - notDeducted);
        }
    }
    double roofLighting = 0.0, roofVentilating = 0.0;
    sumRoofWindowSurfaces(contour.get(), floorLevel, roofLighting, roofVentilating);
    lightingSurface += roofLighting;
    ventilatingSurface += roofVentilating;
    // Imposed values replace the totals after the roof windows are added; set earlier, they would
    // be increased by them.
    if (lightingImposed) lightingSurface = imposedLighting;
    if (ventilationImposed) ventilatingSurface = imposedVentilation;

    if (flatCeiling) {
        double h = 0.0;
        // The field decides, not its value: a height field that is present but unreadable measures
        // with 0 and does not fall back to the storey height.
        if (fields.findField(kVarRoomHeight)) {
            h = fieldNumber(kVarRoomHeight, 0.0);
        } else {
            // The label shows the storey height then: measure with the same.
            h = getStoreyHeightAtLevel(floorLevel);
            gcutPrintf("\nIl tipo di etichetta %s non ha il campo dell'altezza del vano ($70): "
                       "si usa l'altezza del piano",
                       labelType.c_str());
        }
        averageHeight = h;
        // Ceiling plus walls less openings: area 20, perimeter 18, height 2.7 and deductions 3
        // give 20 + 48.6 - 3 = 65.6.
        plasterSurface = netArea + otherArea + perimeter * h - plasterDeductions;
    } else {
        // Under roofs the height is a result, not an input, so it is written back into the label's
        // height field when the type has one.
        computeVolumeUnderRoofs(pointsOf(contour.get()));
        if (CDefEti* f = fields.findField(kVarRoomHeight)) f->value = formatCFixed(averageHeight);
    }
    return 1;
}

// ---- room from a polyline ---------------------------------------------------------------------

int CCALCVANI::measureRoomFromPolyline()
{
    ads_name pl{0, 0};
    // A stored handle is binding: if its polyline is gone or is another kind of entity, the call
    // stops and does not ask for a new one.
    if (!contourHandle.empty()) {
        if (gcdbHandEnt(contourHandle.c_str(), pl) != RTNORM || !openPolyline(pl, OdDb::kForRead).object()) {
            gcutPrintf("Non ritrovo la polilinea collegata all'etichetta!");
            return 0;
        }
    } else {
        double picked[3];
        if (gcedEntSel("\nSelezionare una polilinea chiusa:", pl, picked) != RTNORM) return 0;
    }
    std::vector<std::pair<OdGePoint3d, double>> vertices;
    double area = 0.0;
    {
        // The pointer lives in this inner block so that the polyline is closed again before it is
        // read by name further down.
        OdDbObjectPointer<OdDbPolyline> poly = openPolyline(pl, OdDb::kForRead);
        bool closed = poly.object() && poly->numVerts() > 2;
        if (closed && !poly->isClosed()) {
            // Drawn back to its first vertex without the closed flag: a closed outline still.
            OdGePoint3d a, b;
            poly->getPointAt(0u, a);
            poly->getPointAt(poly->numVerts() - 1, b);
            closed = arePointsCoincident(a, b, 0) != 0;
        }
        if (!closed) {
            gcutPrintf("\nPolilinea selezionata non valida");
            return 0;
        }
        for (unsigned i = 0; i < poly->numVerts(); ++i) {
            OdGePoint3d q;
            poly->getPointAt(i, q);
            vertices.emplace_back(q, poly->getBulgeAt(i));
        }
        if (poly->getArea(area) != eOk) area = 0.0;
    }
    std::string handle;
    entityHandle(pl, handle);
    // Replaced even when the handle could not be read; contourHandle is then empty, and the next
    // call asks the user to pick.
    contourHandle = handle;

    const double chord = getPrintScaleFactor(0);
    double length = 0.0;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const OdGePoint3d& a = vertices[i].first;
        // The index wraps to close the outline. If the last vertex already lies on the first, that
        // closing segment has no length and adds nothing.
        const OdGePoint3d& b = vertices[(i + 1) % n].first;
        const double bulge = vertices[i].second;
        const double d = getDistance2d(a, b);
        // Straight segments and coincident ends leave here, which also keeps the divisions by d
        // and by the sine below away from zero.
        if (std::fabs(bulge) < kGeomEpsilon || d < kGeomEpsilon) {
            length += d;
            gcedGrDraw(&a.x, &b.x, 2, 0);
            continue;
        }
        // A bulge is the tangent of a quarter of the arc's angle. For a chord of 2 and a bulge of
        // 0.4142 the sweep is 1.5708, the radius 2 / (2 * 0.7071) = 1.4142 and the length 2.2214.
        const double sweep = 4.0 * std::atan(std::fabs(bulge));
        const double radius = d / (2.0 * std::sin(sweep / 2.0));
        length += radius * sweep;
        // The arc drawn as chords no longer than the print scale's chord.
        const int parts = chord > kGeomEpsilon ? std::max(1, static_cast<int>(std::ceil(radius * sweep / chord))) : 1;
        // The centre lies on the chord's perpendicular at distance h from its middle, to the left
        // of a-b for a positive bulge. From (0,0) to (2,0) with bulge 0.4142, h is 1 and the
        // centre (1,1). Beyond a half circle the cosine turns negative and moves the centre across
        // the chord.
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, h = radius * std::cos(sweep / 2.0);
        const double ux = (b.x - a.x) / d, uy = (b.y - a.y) / d;
        const double side = bulge > 0 ? 1.0 : -1.0;
        const double cx = mx - side * uy * h, cy = my + side * ux * h;
        const double a0 = std::atan2(a.y - cy, a.x - cx);
        double prev[3] = {a.x, a.y, a.z};
        for (int k = 1; k <= parts; ++k) {
            const double t = a0 + side * sweep * k / parts;
            double cur[3] = {cx + radius * std::cos(t), cy + radius * std::sin(t), a.z};
            // The last chord ends on the vertex itself, so rounding leaves no gap before the next
            // segment.
            if (k == parts) copyPoint(cur, b);
            gcedGrDraw(prev, cur, 2, 0);
            copyPoint(prev, cur);
        }
    }
    polylineArea = area;
    polylinePerimeter = length;

    OwnedVertexList outline(polylineToVertexList(pl, vertices.front().first, 0));
    if (!outline) return 0;
    // The outline is brought to the floor level whatever the polyline's own elevation, since
    // deductions and roof heights are taken from that level.
    for (VertexNode* v = outline.get(); v; v = v->next) v->z = floorLevel;
    polylineArea -= computeRoomDeductions(outline.get(), floorLevel);
    if (!flatCeiling) {
        computeVolumeUnderRoofs(pointsOf(outline.get()));
        if (CDefEti* f = fields.findField(kVarRoomHeight)) f->value = formatCFixed(averageHeight);
    }
    return 1;
}

// ---- contour polyline -------------------------------------------------------------------------

void CCALCVANI::updateContourPolyline(const VisitedFacade* facades)
{
    std::vector<const Facciata*> walk;
    for (const VisitedFacade* v = facades; v; v = v->next) walk.push_back(v->facade);
    if (walk.size() < 2) return;

    // The vertices with the bulge of the segment each one starts.
    std::vector<std::pair<OdGePoint3d, double>> out;
    auto add = [&](const GeomPoint& p, double bulge) {
        // Keeps two neighbouring vertices from coinciding, which would put a segment of no length
        // into the polyline.
        if (!out.empty() && arePointsCoincident(out.back().first, p, 0)) {
            // The same point twice: the segment it starts is the one that follows.
            out.back().second = bulge;
            return;
        }
        out.emplace_back(p.toGePoint(), bulge);
    };
    auto ends = [](const Facciata* f, GeomPoint& p1, GeomPoint& p2) { FacadeIndex::endPoints(f, p1, p2); };
    const std::size_t n = walk.size();
    std::size_t start = n;
    // The walk starts at an arc if there is one: an arc adds both its ends, so it needs no known
    // point before it.
    for (std::size_t i = 0; i < n && start == n; ++i)
        if (!walk[i]->straight()) start = i;
    GeomPoint current{};
    bool known = false;
    if (start == n) {
        // No arc: from the point the first two facades share, along the second.
        start = 1;
        GeomPoint a1, a2, b1, b2;
        ends(walk[0], a1, a2);
        ends(walk[1], b1, b2);
        // If the first facade's a1 touches neither end of the second, a2 is taken as the shared
        // point without a check. Four straight walls are then walked as 1, 2, 3, 0, each adding
        // its far end, which gives the four corners once.
        current = (arePointsCoincident(a1, b1, 0) || arePointsCoincident(a1, b2, 0)) ? a1 : a2;
        known = true;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Facciata* f = walk[(start + k) % n];
        GeomPoint p1, p2;
        ends(f, p1, p2);
        if (f->straight()) {
            const GeomPoint far = arePointsCoincident(p1, current, 0) ? p2 : p1;
            add(far, 0.0);
            current = far;
            known = true;
            continue;
        }
        // An arc runs from the end that meets the walk so far; the first one of the walk from
        // the end away from the next facade.
        bool forward = !f->reversed;
        if (known) {
            // Later facades are oriented by the current point. Only the first arc has none and has
            // to look at the next facade.
            forward = arePointsCoincident(p1, current, 0) != 0;
        } else {
            const Facciata* next = walk[(start + k + 1) % n];
            GeomPoint q1, q2;
            ends(next, q1, q2);
            forward = arePointsCoincident(p2, q1, 0) || arePointsCoincident(p2, q2, 0);
        }
        const ArcRecord a = f->arc();
        // A half circle gives tan(180 / 4 degrees) = 1. The sign is turned when the arc is walked
        // from p2 to p1, as a positive bulge means counter-clockwise.
        const double bulge = std::tan(getCcwSweep(a.startAngle, a.endAngle) / 4.0);
        add(forward ? p1 : p2, forward ? bulge : -bulge);
        // The end vertex gets bulge 0 for now; if another arc starts there, add() replaces it with
        // that arc's bulge.
        add(forward ? p2 : p1, 0.0);
        current = forward ? p2 : p1;
        known = true;
    }
    // The walk usually ends where it began, and setClosed supplies the last segment, so the
    // repeated vertex goes. Its bulge moves to the first vertex only when it is not 0; otherwise a
    // first arc would be flattened.
    if (out.size() > 1 && arePointsCoincident(out.back().first, out.front().first, 0)) {
        if (std::fabs(out.back().second) > 0.0) out.front().second = out.back().second;
        out.pop_back();
    }
    if (out.size() < 2) return;

    const double level = walk.front()->first[2];
    std::string layer = "2DCONTORNI";
    std::string configured;
    if (getSetupString(kItemPolylineLayer, configured) && !configured.empty()) layer = configured;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    // Up to here nothing drawn has been touched, so each early return leaves an existing contour
    // polyline as it was.
    if (!ensureLayerExists(layer, defs, true, level, false, nullptr)) return;

    OdDbObjectPointer<OdDbPolyline> poly;
    ads_name old{0, 0};
    if (!contourHandle.empty() && gcdbHandEnt(contourHandle.c_str(), old) == RTNORM) {
        OdDbObjectId id;
        // Rewriting the polyline in place keeps its handle valid for whatever refers to it. An
        // entity that cannot be opened as a polyline is erased and a new one takes over, with a
        // new handle.
        if (gcdbGetObjectId(id, old) == eOk) poly.open(id, OdDb::kForWrite);
        if (!poly.object()) gcdbEntDel(old);
    }
    OdSmartPtr<OdDbPolyline> made;
    OdDbPolyline* target = poly.object();
    if (!target) {
        made = OdDbPolyline::createObject();
        made->setDatabaseDefaults(getWorkingDatabase());
        target = made.get();
    }
    while (target->numVerts() > 0) target->removeVertexAt(target->numVerts() - 1);
    for (const auto& [p, bulge] : out) target->addVertexAt(target->numVerts(), OdGePoint2d(p.x, p.y), bulge);
    target->setClosed(true);
    target->setElevation(level);
    target->setLayer(layer, getWorkingDatabase());
    if (made) {
        OdDbObjectId id;
        // A failed append returns before contourHandle and fromPolyline are changed.
        if (appendToModelSpace(made.get(), &id) != eOk) return;
        gcdbGetAdsName(contourEntity, id);
        entityHandle(contourEntity, contourHandle);
    } else {
        contourHandle = target->objectHandle().ascii();
        poly.close();
    }
    // The outline now follows the walls, so the room no longer counts as one taken from a
    // polyline.
    fromPolyline = false;
}
