/*
 * Finds the facades that have an opposite face at an accepted wall thickness and draws a parallel
 * line for each, interrupted where openings and pillars cut it. The command reads the settings
 * left by the dialog, builds the facade graph, and then handles one facade at a time: search,
 * offset with corner adjustment, drawing. The search gives the direction toward the opposite face,
 * which the offset needs. Facades are known by their position in the graph's list, and this number
 * links the states, the end-point hash and the segment grid. The search remembers its place, so
 * one object serves a single pass.
 */
#include "walls/facade/double_lines.h"

#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "resources/walls_dialogs.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_ids.h"

namespace {

// Start value for the nearest distance; a facade with nothing opposite keeps it and fails the test
// against the maximum.
constexpr double kFar = 3.4028234663852886e38;
// Beyond this an index would only cost: every facade is a candidate anyway.
constexpr double kLargestReach = 1e12;
// The facade across a wall runs within about 24 degrees of parallel: |sin| of the angle between
// the two at most this (sin 23.6 degrees).
constexpr double kParallelSine = 0.4;

// |sin| and cos of the angle between the directions of two straight facades, in plan.
void directionAngle(const Facciata* f, const Facciata* g, double& sn, double& cs)
{
    // The sine is the cross product over both lengths, without sign, so faces drawn in opposite
    // directions still count as parallel. Directions (10,0) and (10,3) give about 0.29 and pass
    // the limit; (10,0) and (10,5) give about 0.45 and do not. A facade without length counts as
    // parallel.
    const double ux = f->second[0] - f->first[0], uy = f->second[1] - f->first[1];
    const double vx = g->second[0] - g->first[0], vy = g->second[1] - g->first[1];
    const double l = std::hypot(ux, uy) * std::hypot(vx, vy);
    sn = l > 0 ? std::fabs(ux * vy - uy * vx) / l : 0.0;
    cs = l > 0 ? (ux * vx + uy * vy) / l : 1.0;
}

bool near(const GeomPoint& a, const GeomPoint& b) { return getDistance2d(a, b) <= gTolerance; }

// Facades that share an end adjoin at a corner, so they cannot be the two faces of one wall.
bool endsTouch(const Facciata* f, const Facciata* g)
{
    return near(g->first, f->first) || near(g->first, f->second) || near(g->second, f->first) ||
           near(g->second, f->second);
}

// A point of each facade facing the other: an end of one projected onto the other.
bool overlapPair(const Facciata* f, const Facciata* g, GeomPoint& pf, GeomPoint& pg)
{
    GeomPoint foot;
    // The first end whose projection falls on the other facade wins, not the closest pair. For f
    // from (0,0) to (10,0) and g from (4,20) to (15,20), g's first end gives (4,0) and (4,20).
    for (const GeomPoint& e : {g->first, g->second}) {
        foot = projectPointOnLine2d(e, f->first, f->second);
        if (isPointOnSegment2d(foot, f->first, f->second, gTolerance)) {
            pf = foot;
            pg = e;
            return true;
        }
    }
    // Needed when g reaches past f on both sides: neither end of g then projects onto f, but the
    // ends of f do project onto g.
    for (const GeomPoint& e : {f->first, f->second}) {
        foot = projectPointOnLine2d(e, g->first, g->second);
        if (isPointOnSegment2d(foot, g->first, g->second, gTolerance)) {
            pf = e;
            pg = foot;
            return true;
        }
    }
    return false;
}

// The pair meets the facades only at their ends, from where they run apart: no overlap.
bool onlyEndContact(const Facciata* f, const Facciata* g, const GeomPoint& pf, const GeomPoint& pg)
{
    // Counts how many of the four facade ends coincide with the point; a total of two for the pair
    // is the end-to-end case examined below.
    auto count = [&](const GeomPoint& x) {
        int n = 0;
        for (const GeomPoint& e : {f->first, f->second, g->first, g->second}) n += arePointsCoincident(x, e, 0);
        return n;
    };
    if (count(pf) + count(pg) != 2) return false;
    const GeomPoint& fFar = getDistance2d(pf, f->first) >= getDistance2d(pf, f->second) ? f->first : f->second;
    const GeomPoint& gFar = getDistance2d(pg, g->first) >= getDistance2d(pg, g->second) ? g->first : g->second;
    // Compares the directions in which the facades leave the pair. With f from (0,0) to (10,0) and
    // g from (10,20) to (20,20), the pair is (10,0) and (10,20) and the product is -100: they face
    // each other nowhere. If g ran back to (0,20) it would be +100, a real overlap.
    const double dot = (fFar[0] - pf[0]) * (gFar[0] - pg[0]) + (fFar[1] - pf[1]) * (gFar[1] - pg[1]);
    return dot < 0.0;
}

bool segmentsCross(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2)
{
    GeomPoint x;
    return intersectLines2d(a1, a2, b1, b2, x, gGeTol, 1) != 0;
}

bool makeLine(const GeomPoint& a, const GeomPoint& b, const std::string& layer)
{
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, a.data(), 11, b.data(), 39, 0.0, RTNONE));
    return gcdbEntMake(l.get()) == RTNORM;
}

} // namespace

// ---- the options dialog -------------------------------------------------------------------------

CDlgDMuri::CDlgDMuri(CWnd* parent) : CDialog(kIddDMuri, parent) {}

void CDlgDMuri::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, 1063, distance);
    DDX_Text(dx, 1064, minimum);
    DDX_Text(dx, 1065, maximum);
}

INT_PTR CDlgDMuri::DoModal()
{
    // The fields must be loaded before the base call, because the dialog fills its controls from
    // them through DoDataExchange. After a cancel the stored settings stay as they were.
    distance = getSetupRealOr(kSetupDLINEDISTE, 4.0);
    minimum = getSetupRealOr(kSetupDLINEMSPES, 15.0);
    maximum = getSetupRealOr(kSetupDLINEMASPE, 50.0);
    const INT_PTR r = CDialog::DoModal();
    if (r == IDOK) {
        setSetupReal(kSetupDLINEDISTE, distance);
        setSetupReal(kSetupDLINEMSPES, minimum);
        setSetupReal(kSetupDLINEMASPE, maximum);
    }
    return r;
}

// ---- facades ----------------------------------------------------------------------------------

DoubleLineFacades::DoubleLineFacades(CFACCIATE& graph, double reach) : ends_(walls_index::endPointCell())
{
    // The position in this list is the id used by `state_`, `ends_` and `segments_`. The pointers
    // belong to the graph, which must outlive this object.
    for (Facciata* f = graph.facades; f; f = f->next) list_.push_back(f);
    state_.assign(list_.size(), 0);
    for (size_t i = 0; i < list_.size(); ++i) {
        const Facciata* f = list_[i];
        // An edge the graph made of a pillar outline: one face of its own, no entity.
        if (f->faces && !f->faces->next && f->faces->entity[0] == 0 && f->faces->entity[1] == 0) state_[i] = 2;
        // Curved facades keep their place in the list, so the numbering holds, but enter neither
        // index.
        if (!f->straight()) continue;
        ends_.insert(static_cast<int>(i), f->first);
        ends_.insert(static_cast<int>(i), f->second);
    }
    // Written as a negation so that a NaN is caught along with negative values; both fall back to
    // the largest reach. The reach becomes the grid's margin, which lets a query along one facade
    // find those lying that far across the wall.
    if (!(reach >= 0.0) || reach > kLargestReach) reach = kLargestReach;
    indexStraightFacades(segments_, list_, reach + gTolerance * 2.0);
}

Facciata* DoubleLineFacades::findNextWallFacade(double minimum, double maximum, double& direction)
{
    // Every facade before the cursor has been handled or excluded already.
    for (; cursor_ < list_.size(); ++cursor_) {
        const int fi = static_cast<int>(cursor_);
        Facciata* f = list_[fi];
        // Only facades in state 0 are searched for, yet handled ones still serve as opposite faces
        // below, so both faces of a wall can get their line.
        if (!f->straight() || state_[fi] != 0) continue;
        double best = kFar, bestDirection = 0.0;
        bool skip = false;
        segments_.along(f->first, f->second, found_);
        // The ids come sorted, so candidates are met in list order. That decides which one wins at
        // equal distance, since only a strictly smaller distance replaces the best.
        for (int gi : found_) {
            const Facciata* g = list_[gi];
            if (gi == fi || !g->straight() || state_[gi] == 2) continue;
            double sn, cs;
            directionAngle(f, g, sn, cs);
            if (sn > kParallelSine || endsTouch(f, g)) continue;
            GeomPoint pf, pg;
            if (!overlapPair(f, g, pf, pg) || onlyEndContact(f, g, pf, pg)) continue;
            const double dist = getDistance2d(pf, pg);
            if (dist < gTolerance) { // it lies on another facade's line
                skip = true;
                break;
            }
            if (dist < best) {
                best = dist;
                bestDirection = getAngle2d(pf, pg);
            }
            // The best distance can only shrink as the loop goes on, so one value under the
            // minimum settles the matter.
            if (best < minimum) { // its wall is too thin
                skip = true;
                break;
            }
        }
        state_[fi] = 1;
        // With limits 15 and 50, a nearest face at 30 is accepted and one at 60 refused; exactly
        // 50 still passes.
        if (!skip && best - maximum <= kGeomEpsilon) {
            direction = bestDirection;
            ++cursor_;
            return f;
        }
    }
    return nullptr;
}

const Facciata* DoubleLineFacades::neighbourAt(const Facciata* f, const GeomPoint& end, const Facciata* exclude) const
{
    // Overwrites `found_`, the buffer findNextWallFacade loops over, so this must not be called
    // from inside that loop. The hash answers by whole cells, hence the exact test on the ends
    // below.
    ends_.near(end, gTolerance * 2.0, found_);
    for (int id : found_) {
        const Facciata* n = list_[id];
        if (n == f || n == exclude || !n->straight() || state_[id] == 2) continue;
        if (!near(n->first, end) && !near(n->second, end)) continue;
        // A facade that continues f in the same line forms no corner, and its second line would
        // have no definite meeting point with f's.
        if (areFourPointsCollinear2d(f->first, f->second, n->first, n->second, gTolerance)) continue;
        return n;
    }
    return nullptr;
}

void DoubleLineFacades::cornerPoint(const Facciata* f, const Facciata* n, const GeomPoint& end, GeomPoint& moving,
                                    const GeomPoint& otherEnd, double distance) const
{
    const bool startShared = near(n->first, end);
    const GeomPoint& shared = startShared ? n->first : n->second;
    const GeomPoint& other = startShared ? n->second : n->first;
    const double theta = getAngle2d(shared, other);
    GeomPoint n1, n2, g;
    // Shifts the neighbour sideways by the same distance and intersects it, as an infinite line,
    // with the line being adjusted; the result is left in `g`.
    auto meet = [&](double side) {
        n1 = getPolarPoint(shared, theta + side, distance);
        n2 = getPolarPoint(other, theta + side, distance);
        return intersectInfiniteLines(n1, n2, moving, otherEnd, g) != 0;
    };
    if (!meet(gPi / 2.0)) return;
    // A crossing here means the neighbour was shifted to the wrong side. For f from (0,0) to
    // (100,0), offset 4 upward, and n from (0,0) to (0,100), the first try gives (-4,4), whose
    // line to (100,4) crosses n; the other side gives (4,4).
    if (segmentsCross(n2, g, f->first, f->second) || segmentsCross(g, otherEnd, n->first, n->second)) {
        if (!meet(-gPi / 2.0)) return;
    }
    // Only the plan position moves; the height stays. If the lines do not meet, the function has
    // returned earlier and the end keeps its plain offset.
    moving[0] = g[0];
    moving[1] = g[1];
}

void DoubleLineFacades::offsetFacadeLine(const Facciata* f, GeomPoint& p, GeomPoint& q, double direction, double distance)
{
    p = getPolarPoint(f->first, direction, distance);
    q = getPolarPoint(f->second, direction, distance);
    const Facciata* atStart = neighbourAt(f, f->first, nullptr);
    if (atStart) cornerPoint(f, atStart, f->first, p, q, distance);
    // The facade used at the start is excluded, so one neighbour cannot shape both ends. The start
    // has already been moved, which leaves the line's direction unchanged.
    if (const Facciata* atEnd = neighbourAt(f, f->second, atStart)) cornerPoint(f, atEnd, f->second, q, p, distance);
}

// ---- pillars ----------------------------------------------------------------------------------

PillarOutlines::~PillarOutlines()
{
    for (VertexNode* r : rings_) freeVertexList(r);
}

void PillarOutlines::add(VertexNode* outline)
{
    if (!outline) return;
    rings_.push_back(outline);
    // The edge list and grid are rebuilt at the next query, so outlines can be added at any time.
    built_ = false;
}

void PillarOutlines::collect()
{
    OdRbList filter(odutBuildList(-3, 1001, kPilastroApp, RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return;
    forEachInSelectionAndFree(ss, [&](const ads_name e) { add(readPilastroOutline(e)); });
}

std::vector<int> PillarOutlines::near(const GeomPoint& a, const GeomPoint& b)
{
    if (!built_) {
        edges_.clear();
        for (size_t i = 0; i < rings_.size(); ++i)
            for (const VertexNode* v = rings_[i]; v; v = v->next)
                edges_.push_back({static_cast<int>(i), {v, v->next ? v->next : rings_[i]}});
        index_.build(
            static_cast<int>(edges_.size()),
            [&](int i, const GeomPoint*& p, const GeomPoint*& q) {
                p = &edges_[i].second.first->pt;
                q = &edges_[i].second.second->pt;
                return true;
            },
            gTolerance * 2.0);
        built_ = true;
    }
    std::vector<int> ids, out;
    index_.along(a, b, ids);
    for (int id : ids) out.push_back(edges_[id].first);
    std::sort(out.begin(), out.end());
    // Several edges of one outline may answer, but the caller must treat each outline once.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- drawing --------------------------------------------------------------------------------

void drawOffsetLineSegments(const Facciata* f, const GeomPoint& p, const GeomPoint& q, const std::string& layer,
                            PillarOutlines& pillars)
{
    std::vector<GeomPoint> pts{{p[0], p[1], p[2]}};
    // Gives the crossing the height of p, so jambs or pillars drawn at other heights do not
    // distort the distances used for sorting.
    auto crossing = [&](const GeomPoint& a, const GeomPoint& b, GeomPoint& x) {
        GeomPoint c;
        if (!intersectLines2d(p, q, a, b, c, gGeTol, 1)) return false;
        x = {c[0], c[1], p[2]};
        return true;
    };
    bool startCovered = false, endCovered = false;
    for (const AperturaLink* l = f->openings; l; l = l->next) {
        const AperturaTag* t = l->tag;
        if (t->kind == kAperturaCorner) {
            // A corner opening reaches the corner: the facade's end there lies inside it.
            for (const GeomPoint& c : {t->B, t->E}) {
                startCovered = startCovered || arePointsCoincident(c, f->first, 1);
                endCovered = endCovered || arePointsCoincident(c, f->second, 1);
            }
        }
        // The jambs run across the wall from face to face: they cut the second line.
        for (const VertexNode* jamb : {t->jamb1, t->jamb2})
            for (const VertexNode* v = jamb; v && v->next; v = v->next) {
                GeomPoint x;
                if (crossing(v->pt, v->next->pt, x)) pts.push_back(x);
            }
    }
    if (f->openings) {
        // The start point is still the first element only because nothing has been sorted yet;
        // this has to stay ahead of the first sort.
        if (startCovered) pts.erase(pts.begin());
        if (!endCovered) pts.push_back({q[0], q[1], q[2]});
    } else {
        pts.push_back({q[0], q[1], q[2]});
    }
    auto byDistance = [&] {
        std::stable_sort(pts.begin(), pts.end(), [&](const GeomPoint& a, const GeomPoint& b) {
            return getDistance3d(p, a) < getDistance3d(p, b);
        });
    };
    byDistance();
    for (int i : pillars.near(p, q)) {
        VertexNode* ring = pillars.outline(i);
        bool any = false;
        GeomPoint nearP{}, nearQ{};
        for (const VertexNode* v = ring; v; v = v->next) {
            const VertexNode* w = v->next ? v->next : ring;
            GeomPoint x;
            if (!crossing(v->pt, w->pt, x)) continue;
            // Keeps the outermost crossings seen from each end, so an outline that cuts the line
            // more than twice still makes a single gap.
            if (!any || getDistance3d(p, x) < getDistance3d(p, nearP)) nearP = x;
            if (!any || getDistance3d(q, x) < getDistance3d(q, nearQ)) nearQ = x;
            any = true;
        }
        if (!any || pts.empty()) continue;
        if (!arePointsCoincident(nearP, nearQ, 1)) {
            pts.push_back(nearP);
            pts.push_back(nearQ);
        } else {
            // A single contact means the line stops in the pillar or just touches it. An end lying
            // inside is pulled back to the outline; otherwise nothing changes.
            if (isPointInsideByInsertion(pts.front(), ring, 0)) pts.front() = nearP;
            if (isPointInsideByInsertion(pts.back(), ring, 0)) pts.back() = nearP;
        }
        // The next pillar reads the first and last points as the line's ends, so the order must be
        // restored after each one.
        byDistance();
    }
    // Points pair up as start and end of drawn stretches. A line from 0 to 100 with jambs at 30
    // and 50 gives 0, 30, 50, 100, drawn as 0-30 and 50-100. An unpaired last point draws nothing.
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        if (!arePointsCoincident(pts[i], pts[i + 1], 1))
            makeLine(pts[i], pts[i + 1], layer);
}

// ---- the command --------------------------------------------------------------------------------

void cmdDMURI()
{
    {
        CResourceScope scope(wallsResourceModule());
        CDlgDMuri dlg;
        if (dlg.DoModal() != IDOK) return;
    }
    // Read back from the settings, which the dialog has just written on OK.
    const double distance = getSetupRealOr(kSetupDLINEDISTE, 4.0);
    const double minimum = getSetupRealOr(kSetupDLINEMSPES, 15.0);
    const double maximum = getSetupRealOr(kSetupDLINEMASPE, 50.0);
    const double level = getSetupRealOr(kSetupSQPAV, 0.0);
    const std::string layer = ensureCommandLayer(kDoubleLineLayerBase, true, level, false);

    CFACCIATE graph;
    graph.buildFromWallLines(true, false);
    // Adds the pillar edges to the graph before the facades are listed, so that the constructor
    // can mark them as excluded.
    graph.insertPilastroOutlines();
    DoubleLineFacades facades(graph, std::max(minimum, maximum));
    if (facades.empty()) {
        // The lines of an earlier run stay: there is nothing to put in their place.
        gcutPrintf("\nNon ci sono facciate muri sulla quota pavimento corrente");
        return;
    }
    eraseEntitiesOfTypeOnLayer("LINE", layer);
    PillarOutlines pillars;
    pillars.collect();
    double direction = 0.0;
    while (Facciata* f = facades.findNextWallFacade(minimum, maximum, direction)) {
        GeomPoint p, q;
        facades.offsetFacadeLine(f, p, q, direction, distance);
        drawOffsetLineSegments(f, p, q, layer, pillars);
    }
}
