/*
 * Places dimension objects inside rooms and along broken lines. For a room, a graph of wall
 * facades is built once; each picked point then has its contour traced, its old objects erased and
 * new ones set along the straight facades. For a broken line, the picked path is chained and each
 * of its straight segments gets one object. Both commands read their options from the drawing's
 * settings, which the dialog edits, and both let the user erase unwanted dimensions after each
 * placement.
 */
#include "drafting/interior_dimensions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "common/contour.h"
#include "common/entutil.h"
#include "common/faces3d.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/vertexlist.h"
#include "drafting/dimension_chains.h"
#include "drafting/dimension_objects.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "resources/drafting_dialogs.h"
#include "roofs/outline_input.h"

namespace {

enum : int {
    kItemDistance = 72,      // CDISTQUOTE
    kItemSymbol = 73,        // CQUOTETIPO
    kItemDecimals = 74,      // CQUOTEPREC
    kItemOpenings = 75,      // CQUOTESTILE
    kItemSkipFunctional = 314, // SET_TRASCURALFQI
};
constexpr int kSymbols = 4;
constexpr int kMaxDecimals = 8;
const double kTwoPi = 2.0 * gPi;

// The interior-dimension options as the commands read them: a stored value out of range takes
// its default.
struct InteriorOptions {
    double distance = getSetupRealOr(kItemDistance, 30.0);
    int symbol = setupChoice(kItemSymbol, kSymbols, 1);
    // The limit is a count of choices and 0 is one of them, so the largest number of decimals
    // needs one more.
    int decimals = setupChoice(kItemDecimals, kMaxDecimals + 1, 2);
    int openings = setupChoice(kItemOpenings, 2, 0);
    bool skipFunctional = setupChoice(kItemSkipFunctional, 2, 0) != 0;
    // Has to stay below symbol, because members are initialised in the order they are declared.
    std::string definition = dimensionDefinitionName(symbol);
};

double wrapAngle(double a)
{
    // std::fmod keeps the sign of its argument, so a negative rest is moved up by one turn: -pi/2
    // becomes 3 pi/2.
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

GeomPoint towards(const GeomPoint& p, double angle, double distance)
{
    return {p[0] + distance * std::cos(angle), p[1] + distance * std::sin(angle), p[2]};
}

void insertAt(const GeomPoint& p, double direction, double distance, double textAngle, double length, int decimals,
              const std::string& name, double level, int16_t style)
{
    // The level replaces the height of p, so the object lies on the floor whatever height the wall
    // point has.
    const GeomPoint at = towards(p, direction, distance);
    insertDimensionObject(OdGePoint3d(at[0], at[1], level), textAngle, length, decimals, name, level, style);
}

// The user's pick of dimensions to erase, whatever they are, in one general selection; false
// when the user pressed Escape there (the command ends).
bool eraseChosenDimensions()
{
    gcutPrintf("\nSelezionare quote da cancellare:");
    const int old = sysVarInt("PICKADD");
    // With PICKADD at 1 each pick adds to the selection instead of replacing it. The user's value
    // is put back right after the selection, before any return.
    setSysVarInt("PICKADD", 1);
    ads_name ss;
    const int st = gcedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    setSysVarInt("PICKADD", old);
    if (st == RTCAN) return false;
    // An empty selection erases nothing and still returns true, so the command goes on.
    if (st == RTNORM) forEachInSelectionAndFree(ss, [](const ads_name e) { gcdbEntDel(e); });
    return true;
}

bool definitionOnSupportPath(const std::string& name)
{
    std::string path;
    if (gcedFindFile((name + ".txt").c_str(), path) == RTNORM) return true;
    gcutPrintf("\n%s: %s", name.c_str(), kMsgFileNotFound);
    return false;
}

// The room's old dimension objects: those the contour's crossing polygon meets whose record
// stands inside the contour, of the style about to be placed or of a broken line, at the
// graph's level.
void eraseOldRoomDimensions(const VertexNode* contour, int openings, double level)
{
    OdRbList polygon;
    for (const VertexNode* v = contour; v; v = v->next) polygon.append(odutBuildList(RT3DPOINT, v->pt.data(), RTNONE));
    // Lets through only entities that carry extended data of this application.
    OdRbList filter(odutBuildList(-3, 1001, kAppQuoteInt, RTNONE));
    ads_name ss;
    if (gcedSSGet("_CP", polygon.get(), nullptr, filter.get(), ss) != RTNORM) return;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        DimensionObjectRecord r;
        if (!readDimensionObjectRecord(e, r)) return;
        // A record without a style counts as being of the style about to be placed, so it is
        // replaced. With openings 0, an object of style 1 stays.
        const int style = r.style.value_or(static_cast<int16_t>(openings));
        if (style != openings && style >= 0) return;
        double at = 0.0;
        getEntityFloorLevel(e, at, nullptr, false);
        if (std::fabs(at - level) > gTolerance) return;
        // The crossing selection also catches objects that merely touch the contour from a
        // neighbouring room, so the recorded point decides which room an object belongs to.
        if (pointInPolygon({r.point.x, r.point.y, 0.0}, contour, 1) == 0) return;
        gcdbEntDel(e);
    });
}

// The contour's vertices as a ring starting at the one on `start`; empty when none is.
std::vector<GeomPoint> ringFrom(const VertexNode* contour, const GeomPoint& start)
{
    std::vector<GeomPoint> all;
    for (const VertexNode* v = contour; v; v = v->next) all.push_back(v->pt);
    // A closed contour may repeat its first vertex at the end; left in, it would make an edge of
    // no length in the ring.
    if (all.size() > 1 && arePointsCoincident(all.front(), all.back(), 1)) all.pop_back();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (arePointsCoincident(all[i], start, 0)) {
            // Rotates the list without changing its sense: A B C D with the start at C becomes C D
            // A B.
            std::vector<GeomPoint> ring(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
            ring.insert(ring.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i));
            return ring;
        }
    return {};
}

// One room: the contour traced from the facade nearest the point, its old objects erased and
// new ones placed along its straight walls. False when the contour does not close.
bool dimensionRoom(CFACCIATE& graph, const FacadeEnds& ends, const GeomPoint& inside, const InteriorOptions& o)
{
    double direction = 0.0;
    Facciata* nearest = graph.findNearestFacadeFromPoint(inside, direction);
    // Finding no facade returns true, so the command asks for another point. A contour that does
    // not close returns false and ends it.
    if (!nearest) {
        gcutPrintf("%s", kMsgNotInsideRoom);
        return true;
    }
    double areaCorrection = 0.0;
    bool closed = false;
    // Kept so that the walk along the ring starts from the nearest facade's own direction,
    // whatever the trace leaves in the variable.
    const double start = direction;
    OwnedVertexList contour(graph.traceContourFromFace(direction, nearest, areaCorrection, 1, &closed));
    const bool walked = graph.visited != nullptr;
    // The list is released before the next room is traced; whether there was one has been noted
    // just above.
    graph.visited = freeVisitedFacadeList(graph.visited);
    if (!closed || !walked) {
        drawContourHighlight(contour.get(), 1, false);
        gcutPrintf("%s", kMsgNotInsideRoom);
        return false;
    }
    // Stands after the test for a closed contour, so a failed trace erases nothing.
    eraseOldRoomDimensions(contour.get(), o.openings, graph.floorLevel);
    // Starting the ring at the nearest facade's first point makes edge 0 match both that facade
    // and the saved direction.
    const std::vector<GeomPoint> ring = ringFrom(contour.get(), nearest->first);
    const std::size_t n = ring.size();
    if (n < 3) return true;
    direction = start;
    const Facciata* facade = nearest;
    for (std::size_t i = 0; i < n; ++i) {
        const GeomPoint &e1 = ring[i], &e2 = ring[(i + 1) % n], &e3 = ring[(i + 2) % n];
        // An edge without a facade, or with a curved one, gets no dimension, but the direction
        // still has to turn at its corner for the edges after it.
        if (facade && facade->straight())
            placeFacadeDimensions(direction, facade, o.openings, o.distance, o.decimals, o.definition, graph.floorLevel);
        // The direction follows the walls by adding the turn at each corner: at 3 pi/2, a turn of
        // pi/2 wraps to 0.
        direction = wrapAngle(direction + getAngleBetweenDirections(e1, e2, e2, e3));
        facade = ends.between(e2, e3);
    }
    return true;
}

// A segment of a broken line, as it runs in the chain.
struct Segment {
    GeomPoint from, to;
};

// The ends of a straight segment, rounded to the tolerance, in a set: a chained edge is a
// straight segment of the path when its two ends are one's.
class StraightSegments {
public:
    void add(const GeomPoint& a, const GeomPoint& b) { keys_.insert(key(a, b)); }
    bool contains(const GeomPoint& a, const GeomPoint& b) const { return keys_.count(key(a, b)) > 0; }

private:
    using Cell = std::tuple<long long, long long>;
    static Cell cell(const GeomPoint& p)
    {
        // Ends are rounded to cells of four tolerances, so small differences from chaining usually
        // do not matter: with tolerance 0.01, both 1.00 and 1.01 fall in cell 25. The lower limit
        // avoids a division by zero.
        const double size = std::max(gTolerance, 1e-9) * 4.0;
        return {std::llround(p[0] / size), std::llround(p[1] / size)};
    }
    static std::pair<Cell, Cell> key(const GeomPoint& a, const GeomPoint& b)
    {
        const Cell ca = cell(a), cb = cell(b);
        // The smaller cell goes first, so a segment is found whichever way the chain runs through
        // it.
        return ca < cb ? std::pair{ca, cb} : std::pair{cb, ca};
    }
    std::set<std::pair<Cell, Cell>> keys_;
};

// The straight segments of the broken line through the picked one, chained from the picked
// segment's end nearer the pick; empty (after the message) when the pick is no straight
// segment of a LINE or polyline.
std::optional<std::vector<Segment>> pickBrokenLine(const ads_name picked, const GeomPoint& at)
{
    OdRbList data(gcdbEntGet(picked));
    const resbuf* type = findResbufByCode(data.get(), 0);
    const std::string kind = type && type->resval.rstring ? type->resval.rstring : "";
    ContourSegment* segments = nullptr;
    if (kind == "LINE") {
        ads_name joined;
        collectJoinedLinesAndArcs(picked, joined);
        segments = buildLineArcPathFromSelection(picked, joined);
        gcedSSFree(joined); // the picked line is the first record
    } else if (kind == "LWPOLYLINE") {
        segments = readPolylineSegments(picked, at);
    }
    // The head of the list is the picked segment. A null list, from any other kind of entity, is
    // refused in the same way as an arc.
    if (!segments || segments->kind != 0) {
        freeContourSegments(segments);
        gcutPrintf("%s", kMsgOnlyStraightSegments);
        return std::nullopt;
    }
    StraightSegments straight;
    // Recorded before the list is taken apart. The chain may also hold edges that are not straight
    // segments of the path, and the loop at the end drops those missing from this set.
    for (const ContourSegment* s = segments; s; s = s->next)
        if (s->kind == 0) straight.add(s->first, s->second);
    GeomPoint D = segments->first, E = segments->second;
    // D becomes the end nearer the pick. On a segment from 0 to 10 picked at 8, D is 10 and E is
    // 0, so the chain runs towards 0.
    if (getDistance2d(E, at) < getDistance2d(D, at)) std::swap(D, E);
    VertexNode* initial = nullptr;
    appendVertex(&initial, D, kEdgeLineEnd, nullptr, 0);
    appendVertex(&initial, E, kEdgeLineEnd, nullptr, 0);
    ContourSegment* rest = segments->next;
    // The picked segment is already in the initial vertices, so only the others are passed on.
    // Cutting the list also lets the two parts be freed separately.
    segments->next = nullptr;
    OwnedVertexList chain(
        chainSegmentsIntoContour(0, rest, D, E, initial, 2, getPrintScaleFactor(0), nullptr, 1));
    freeContourSegments(segments);
    freeContourSegments(rest);
    std::vector<Segment> out;
    for (const VertexNode* v = chain.get(); v && v->next; v = v->next)
        if (straight.contains(v->pt, v->next->pt)) out.push_back({v->pt, v->next->pt});
    return out;
}

} // namespace

void placeFacadeDimensions(double direction, const Facciata* facade, int style, double distance, int decimals,
                           const std::string& name, double level)
{
    // The text runs at right angles to the direction, on the side that keeps its angle between
    // -pi/4 and 3 pi/4. Directions pi/2 and 3 pi/2 both give 0, and directions 0 and pi both give
    // pi/2. The direction is expected between 0 and 2 pi, as wrapAngle leaves it.
    const double textAngle = wrapAngle(direction > gPi / 4.0 && direction < 5.0 * gPi / 4.0 ? direction - gPi / 2.0
                                                                                          : direction + gPi / 2.0);
    GeomPoint S = facade->first, E = facade->second;
    // The object extends from its insertion point along the text, so S has to be the end where the
    // text begins. A facade running the other way gives a cosine near -1 and is turned round.
    if (std::cos(getAngle2d(S, E) - textAngle) < 0.95) std::swap(S, E);
    if (style != static_cast<int>(InteriorOpenings::kPieces)) {
        insertAt(S, direction, distance, textAngle, getDistance2d(S, E), decimals, name, level,
                 static_cast<int16_t>(style));
        return;
    }
    // The openings on the facade by their jambs, the nearer to S first.
    struct Gap {
        GeomPoint near, far;
    };
    std::vector<Gap> gaps;
    for (const AperturaLink* l = facade->openings; l; l = l->next) {
        GeomPoint j1, j2;
        // An opening whose jambs cannot be found on this facade does not split it.
        if (!openingJambsOnFacade(l->tag, facade, j1, j2)) continue;
        if (getDistance2d(S, j2) < getDistance2d(S, j1)) std::swap(j1, j2);
        gaps.push_back({j1, j2});
    }
    // The walk below only moves forward from S, so the openings have to come in order of distance.
    std::sort(gaps.begin(), gaps.end(),
              [&](const Gap& a, const Gap& b) { return getDistance2d(S, a.near) < getDistance2d(S, b.near); });
    // p is the end of the part already measured. On a facade of 500 with openings at 100-180 and
    // 300-400, the pieces are 100, 120 and 100.
    GeomPoint p = S;
    for (const Gap& g : gaps) {
        // Only an opening wholly ahead of the current point splits the wall.
        if (!isPointOnSegment2d(g.near, p, E, gTolerance) || !isPointOnSegment2d(g.far, p, E, gTolerance)) continue;
        // An opening that begins right at p leaves no wall to measure, but p still moves to its
        // far jamb.
        const double piece = getDistance2d(p, g.near);
        if (piece >= gTolerance)
            insertAt(p, direction, distance, textAngle, piece, decimals, name, level, kDimensionStylePiece);
        p = g.far;
    }
    const double last = getDistance2d(p, E);
    if (last >= gTolerance) insertAt(p, direction, distance, textAngle, last, decimals, name, level, kDimensionStylePiece);
}

// ---- CDlgQi -------------------------------------------------------------------------------------

CDlgQi::CDlgQi(CWnd* parent) : CDialog(kIddQi, parent)
{
    bindPictures(*this, kIdcQiSymbolPicture, kSymbols, symbol);
}

// Going through the options shows the default for a stored value out of range, the same value the
// commands would use.
void CDlgQi::load()
{
    const InteriorOptions o;
    distance = o.distance;
    decimals = o.decimals;
    openings = o.openings;
    symbol = o.symbol;
    skipFunctional = o.skipFunctional ? 1 : 0;
}

void CDlgQi::store() const
{
    setSetupReal(kItemDistance, distance);
    setSetupShort(kItemSymbol, static_cast<int16_t>(symbol));
    setSetupShort(kItemDecimals, static_cast<int16_t>(decimals));
    setSetupShort(kItemOpenings, static_cast<int16_t>(openings));
    setSetupShort(kItemSkipFunctional, static_cast<int16_t>(skipFunctional ? 1 : 0));
}

void CDlgQi::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcQiDistance, distance);
    // Checked only when the controls are read back. The condition is negated so that a NaN is
    // refused together with negative and infinite values.
    if (dx->m_bSaveAndValidate && !(distance >= 0.0 && std::isfinite(distance))) {
        AfxMessageBox("La distanza dal muro non può essere negativa.", MB_OK);
        dx->PrepareEditCtrl(kIdcQiDistance);
        dx->Fail();
        return;
    }
    DDX_Text(dx, kIdcQiDecimals, decimals);
    // Directly follows the exchange of its field, because MFC puts the focus on the control
    // exchanged last when the check fails.
    DDV_MinMaxInt(dx, decimals, 0, kMaxDecimals);
    DDX_Radio(dx, kIdcQiOpeningsFirst, openings);
    DDX_Radio(dx, kIdcQiSymbolFirst, symbol);
    DDX_Check(dx, kIdcQiSkipFunctional, skipFunctional);
    // Nothing checked keeps the default rather than storing -1.
    if (dx->m_bSaveAndValidate) {
        openings = openings < 0 ? 0 : openings;
        symbol = symbol < 0 ? 1 : symbol;
    }
}

// ---- QI -----------------------------------------------------------------------------------------

void cmdQI()
{
    CDlgQi dlg;
    dlg.load();
    {
        // The dialog's resources come from the drafting module, and the scope ends with the block,
        // before any drawing work starts.
        CResourceScope scope(draftingResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    dlg.store();
    // Built after store(), so it holds the values just confirmed in the dialog.
    const InteriorOptions o;
    if (!definitionOnSupportPath(o.definition)) return;
    CFACCIATE graph;
    graph.floorLevel = getSetupRealOr(kSetupSQPAV, 0.0);
    graph.storeyHeight = getStoreyHeightAtLevel(graph.floorLevel);
    // The outlines are added before the split, so that junctions with them also divide the
    // facades. The lookup by end points is made last, from the finished graph, and serves every
    // room picked afterwards.
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    graph.splitFacadesAtJunctions();
    if (!o.skipFunctional) graph.addFunctionalLines();
    const FacadeEnds ends(graph);
    for (;;) {
        double p[3];
        if (gcedGetPoint(nullptr, "\nPunto interno al vano da quotare:", p) != RTNORM) break;
        if (!dimensionRoom(graph, ends, {p[0], p[1], graph.floorLevel}, o) || !eraseChosenDimensions()) return;
    }
}

// ---- QSPEZ --------------------------------------------------------------------------------------

void cmdQSPEZ()
{
    for (;;) {
        ads_name picked;
        double at[3];
        const int st = gcedEntSel("\nSelezionare tratto di linea della spezzata da quotare:", picked, at);
        if (st == RTCAN) break;
        if (st != RTNORM) {
            // A pick that fails with ERRNO 7 asks again; any other failure ends the command.
            if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
            break;
        }
        // The pick put on the entity where the host can.
        double snapped[3];
        // The position on the entity matters because the end nearer to it becomes the start of the
        // chain.
        if (gcedOsnap(at, "_NEAR", snapped) == RTNORM) std::copy(snapped, snapped + 3, at);
        const std::optional<std::vector<Segment>> path = pickBrokenLine(picked, {at[0], at[1], at[2]});
        if (!path) continue;
        const InteriorOptions o;
        const double level = getSetupRealOr(kSetupSQPAV, 0.0);
        for (const Segment& s : *path) {
            const double a = wrapAngle(getAngle2d(s.from, s.to));
            // Keeps the text angle between -pi/4 and 3 pi/4. A segment running at angle pi is not
            // readable as it stands, so its text gets angle 0 and starts from the segment's far
            // end.
            const bool reads = a < 0.75 * gPi || a > 1.75 * gPi;
            const double textAngle = reads ? a : wrapAngle(a - gPi);
            // The offset uses the segment's own angle, not the text's, so the dimensions stay on
            // the left of the chain even where the text is turned. The end nearer the pick sets
            // the sense of the chain and with it the side.
            insertAt(reads ? s.from : s.to, a + gPi / 2.0, o.distance, textAngle, getDistance2d(s.from, s.to),
                     o.decimals, o.definition, level, kDimensionStyleSegment);
        }
        if (!eraseChosenDimensions()) return;
    }
}
