// The queries of the wall-face graph: the facade seen from a point, the walk around a closed
// contour, the perimeter of a facade, the highlight of a contour and the facade across a wall.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "common/contour.h"
#include "common/polygon.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "walls/facade/facade_index.h"
#include "walls/facade/facciate.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The largest float value, used as a starting distance that a real one will undercut;
// findOppositeFacade also leaves it in distance when it finds nothing.
constexpr double kFar = 3.4028234663852886e38;
// Half the perpendicular drawn through a point to find the facade nearest to it: longer than any
// storey is wide.
constexpr double kPerpendicularHalf = 100000.0;
// Half the bar drawn across an open end of a highlighted contour, in centimetres.
constexpr double kOpenEndBarHalf = 20.0;
// The opposite facade is looked for this far each way across the wall, in centimetres.
constexpr double kOppositeReach = 1000.0;

// Brings an angle into 0 up to but not including 2π. The last test matters for tiny negative
// input: -1e-17 + 2π rounds to 2π itself, which must become 0.
double wrap(double a)
{
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// Both angles are wrapped first, so callers may pass running sums such as D, which can stand at
// exactly 2π.
double ccwFrom(double a, double b) { return getCcwSweep(wrap(a), wrap(b)); }

void printMessage(const char* text) { gcutPrintf("\n%s", text); }

VertexNode* lastOf(VertexNode* v)
{
    while (v && v->next) v = v->next;
    return v;
}

// Changes the caller's head pointer. The edge kind stored in a vertex describes the edge leaving
// it toward the next vertex, so here it is the edge back to the old front.
void pushFront(VertexNode*& head, const GeomPoint& p, int edge)
{
    VertexNode* n = newVertexNode(p[0], p[1], p[2], edge, nullptr, 0, 0);
    n->next = head;
    head = n;
}

// Walks to the tail on each call and also starts an empty list. The edge leading to the new vertex
// is described by the old tail, so a caller adding arc chords must mark that vertex itself.
void pushBack(VertexNode*& head, const GeomPoint& p, int edge)
{
    VertexNode* n = newVertexNode(p[0], p[1], p[2], edge, nullptr, 0, 0);
    VertexNode* t = lastOf(head);
    (t ? t->next : head) = n;
}

// The chord length of an arc: n equal parts when n > 1, else the length given.
double chordFor(const Facciata* f, int n, double length)
{
    // The chord is measured between the arc's start and the point one n-th of the sweep further
    // on. With radius 100, a sweep of 90° and n = 3, each part spans 30° and the chord is about
    // 51.8. For n of 0 or 1 the given length is used unchanged.
    if (n > 1) {
        const ArcRecord a = f->arc();
        const double sweep = getCcwSweep(a.startAngle, a.endAngle);
        GeomPoint p, q;
        const GeomPoint& c = a.center;
        p[0] = c[0] + a.radius * std::cos(a.startAngle);
        p[1] = c[1] + a.radius * std::sin(a.startAngle);
        q[0] = c[0] + a.radius * std::cos(a.startAngle + sweep / n);
        q[1] = c[1] + a.radius * std::sin(a.startAngle + sweep / n);
        p[2] = q[2] = 0;
        return getDistance2d(p, q);
    }
    return length;
}

// The list returned belongs to the caller and may be null when the arc cannot be divided. The area
// pointer may be null when the caller has no use for the area between arc and chords.
VertexNode* arcChords(const Facciata* f, int n, double length, double* area)
{
    const ArcRecord a = f->arc();
    return approximateArcByChords(chordFor(f, n, length), a.center, a.radius, a.startAngle, a.endAngle, area, n > 1,
                                  std::nullopt);
}

// Adds an arc facade to the contour where it touches; -1 when it cannot be divided, 0 when it
// does not touch, 1 when added.
int addArcToContour(VertexNode*& contour, Facciata* f, int arcMode, int n, double length, double& correction)
{
    // Without arc mode an arc enters the contour as one straight edge between its ends, so no area
    // between arc and chords is carried along.
    if (!arcMode) correction = 0.0;
    GeomPoint p1, p2;
    getArcEndPoints(f->arc(), p1, p2);
    VertexNode* last = lastOf(contour);
    // The four flags exclude one another and are tested in this order, so one branch at most runs
    // even when the arc touches both ends of the contour. An arc that would close the contour is
    // thus added once, at the first match.
    const bool atFront1 = contour && arePointsCoincident(contour->pt, p1, 1);
    const bool atLast1 = !atFront1 && last && arePointsCoincident(last->pt, p1, 1);
    const bool atLast2 = !atFront1 && !atLast1 && last && arePointsCoincident(last->pt, p2, 1);
    const bool atFront2 = !atFront1 && !atLast1 && !atLast2 && contour && arePointsCoincident(contour->pt, p2, 1);
    if (!atFront1 && !atLast1 && !atLast2 && !atFront2) return 0;
    // Read from front to back, the contour runs along the arc from p2 to p1 in these two cases,
    // against the arc's own start-to-end sense. The area sign below follows the same split:
    // subtracted when reversed, added otherwise.
    f->reversed = (atFront1 || atLast2) ? 1 : 0;
    if (!arcMode) {
        if (atFront1) pushFront(contour, p2, kEdgeLineEnd);
        if (atLast1) pushBack(contour, p2, kEdgeLineEnd);
        if (atLast2) pushBack(contour, p1, kEdgeLineEnd);
        if (atFront2) pushFront(contour, p1, kEdgeLineEnd);
        return 1;
    }
    double area = 0.0;
    // On failure the contour has not been touched yet, so the caller still holds the chain as it
    // was before this arc.
    VertexNode* chords = arcChords(f, n, length, &area);
    if (!chords) return -1;
    std::vector<VertexNode*> v;
    for (VertexNode* c = chords; c; c = c->next) v.push_back(c);
    // The first chord vertex repeats the contour's end it touches.
    auto put = [&](bool front, bool reverse) {
        const size_t m = v.size();
        // Starting at 1 skips the vertex already in the contour. With four chord vertices the
        // forward order is 1, 2, 3 and the reverse order 2, 1, 0, so the arc's far end is added
        // last and becomes the new end of the contour.
        for (size_t k = 1; k < m; ++k) {
            VertexNode* c = v[reverse ? m - 1 - k : k];
            if (front)
                pushFront(contour, c->pt, kEdgeArcChord);
            else
                pushBack(contour, c->pt, kEdgeArcChord);
        }
    };
    if (atFront1) {
        put(true, false);
        correction -= area;
    } else if (atLast1) {
        // The first chord leaves the old last vertex, so that vertex has to be marked as the start
        // of an arc chord before the others are appended.
        last->edge = kEdgeArcChord;
        put(false, false);
        correction += area;
    } else if (atLast2) {
        last->edge = kEdgeArcChord;
        put(false, true);
        correction -= area;
    } else {
        put(true, true);
        correction += area;
    }
    // The vertices put into the contour are copies, so the chord list is still owned here and has
    // to be released.
    freeVertexList(chords);
    return 1;
}

} // namespace

// ---- nearest facade ----------------------------------------------------------------------------

Facciata* CFACCIATE::findNearestFacadeFromPoint(const GeomPoint& point, double& direction)
{
    FacadeIndex& ix = index();
    if (ix.list.empty()) return nullptr;
    double best = kFar, bestX[3]{};
    int bestId = -1;
    // Rings of growing radius until the nearest foot found lies within the searched radius.
    const double limit = std::max(ix.segments.extent() * 2.0, 100000.0);
    // The radius doubles from one grid cell. With a cell of 50 and the nearest foot at 120, the
    // rings are 50, 100 and 200. A foot at 120 met while searching 100 is not accepted yet,
    // because a facade at 110 might not have been among the candidates.
    double r = std::max(ix.segments.cellSize(), gTolerance * 10);
    std::vector<int> ids;
    for (;;) {
        ix.segments.around(point, r, ids);
        best = kFar;
        bestId = -1;
        for (int id : ids) {
            const Facciata* f = ix.list[id];
            // Arcs are left out, and so are facades too short to give a dependable perpendicular.
            if (!f->straight() || getDistance3d(f->first, f->second) < gTolerance) continue;
            const double dx = f->second[0] - f->first[0], dy = f->second[1] - f->first[1];
            const double h = std::hypot(dx, dy);
            if (!(h > 0)) continue;
            const double nx = -dy / h, ny = dx / h;
            const double a[3] = {point[0] - kPerpendicularHalf * nx, point[1] - kPerpendicularHalf * ny, point[2]};
            const double b[3] = {point[0] + kPerpendicularHalf * nx, point[1] + kPerpendicularHalf * ny, point[2]};
            GeomPoint x;
            if (!intersectLines2d(a, b, f->first, f->second, x, gGeTol, 1)) continue;
            // The foot takes the point's height, so facades are compared by their distance in
            // plan.
            x[2] = point[2];
            const double d = getDistance2d(x, point);
            if (d < best) {
                best = d;
                bestId = id;
                copyPoint(bestX, x);
            }
        }
        if ((bestId >= 0 && best <= r) || r >= limit) break;
        r *= 2.0;
    }
    if (bestId < 0 || best < gTolerance) return nullptr;
    // The angle runs from the foot to the point, so it shows on which side of the facade the point
    // lies. traceContourFromFace expects its direction in this form.
    direction = getAngle2d(bestX, point);
    return ix.list[bestId];
}

// ---- walking a contour -------------------------------------------------------------------------

VertexNode* CFACCIATE::traceContourFromFace(double& direction, Facciata* start, double& correction, int arcMode,
                                            bool* closed)
{
    if (closed) *closed = false;
    correction = 0.0;
    visited = freeVisitedFacadeList(visited);
    if (!start) return nullptr;
    FacadeIndex& ix = index();
    GeomPoint s, e;
    FacadeIndex::endPoints(start, s, e);
    VertexNode* contour = nullptr;
    pushBack(contour, s, kEdgeLineEnd);
    pushBack(contour, e, kEdgeLineEnd);
    VisitedFacade* vtail = nullptr;
    auto visit = [&](Facciata* f) {
        auto* n = new VisitedFacade();
        n->facade = f;
        FacadeIndex::endPoints(f, n->first, n->second);
        (vtail ? vtail->next : visited) = n;
        vtail = n;
    };
    visit(start);
    std::unordered_set<const Facciata*> seen{start};
    // J is the junction where the walk now stands and Q the other end of the facade it came along.
    // D is the angle toward the side being traced, turned along with the walk.
    GeomPoint J = s, Q = e;
    Facciata* current = start;
    double D = wrap(direction);
    std::vector<int> ids;
    for (;;) {
        // The next facade at the junction.
        double sweep0 = ccwFrom(getAngle2d(J, Q), D);
        if (sweep0 < kGeomEpsilon) sweep0 = 0.0;
        // The index is asked with twice the tolerance to be sure of catching candidates at its
        // edge; the coincidence test below decides which of them really touch J.
        ix.ends.near(J, gTolerance * 2, ids);
        Facciata* chosen = nullptr;
        GeomPoint nearEnd{}, farEnd{};
        double bestTurn = 0.0;
        for (int id : ids) {
            Facciata* f = ix.list[id];
            // Without this the walk could turn straight back along the facade it arrived on.
            if (f == current) continue;
            GeomPoint p1, p2;
            FacadeIndex::endPoints(f, p1, p2);
            const bool at1 = arePointsCoincident(p1, J, 1), at2 = !at1 && arePointsCoincident(p2, J, 1);
            if (!at1 && !at2) continue;
            if (!f->straight()) { // an arc at the junction wins over every straight facade
                chosen = f;
                nearEnd = at1 ? p1 : p2;
                farEnd = at1 ? p2 : p1;
                break;
            }
            const GeomPoint& other = at1 ? p2 : p1;
            const double turn = ccwFrom(getAngle2d(J, Q), getAngle2d(J, other));
            // Picks the first facade met when turning from J→Q toward the traced side. With J→Q at
            // 0° and others at 90° and 270°, D = 90° gives a sweep of at most π, so the smallest
            // turn, 90°, wins. D = 270° gives a sweep above π, and the largest turn, 270°, wins.
            if (!chosen || (sweep0 > gPi && turn > bestTurn) || (sweep0 <= gPi && turn < bestTurn)) {
                chosen = f;
                bestTurn = turn;
                nearEnd = J;
                farEnd = other;
            }
        }
        if (!chosen) {
            visited = freeVisitedFacadeList(visited);
            return contour;
        }
        // D turns by the change in walking direction, so it stays on the same side of the wall.
        // Walking at 180° with D at 90° and then turning to 90° adds 270°, giving 360°: the side
        // is now toward +x, still inside the same corner.
        D += ccwFrom(getAngle2d(Q, J), getAngle2d(nearEnd, farEnd));
        if (D > kTwoPi) D -= kTwoPi;
        if (chosen->straight()) {
            pushFront(contour, farEnd, kEdgeLineEnd);
        } else if (addArcToContour(contour, chosen, arcMode, 0, chordLength, correction) < 0) {
            printMessage(kMsgArcApproximation);
            visited = freeVisitedFacadeList(visited);
            return contour;
        }
        // Recorded before the closing test but judged after it: a facade met again is an error
        // only if the contour is still open. This bounds the walk, since a facade cannot be passed
        // twice without ending it.
        const bool again = !seen.insert(chosen).second;
        visit(chosen);
        VertexNode* last = lastOf(contour);
        if (!arePointsCoincident(contour->pt, last->pt, 1)) {
            if (again) {
                printMessage(kMsgContourRecognition);
                visited = freeVisitedFacadeList(visited);
                return contour;
            }
            // The chosen facade's ends become the new Q and J. For an arc these are its own end
            // points, so the next turn is measured from its chord.
            Q = nearEnd;
            J = farEnd;
            current = chosen;
            continue;
        }
        // Closed: the front repeats the last vertex.
        VertexNode* front = contour;
        contour = contour->next;
        delete front;
        // The correction and the arcs' reversed flags were gathered for one sense of travel. They
        // are flipped together here so that they keep agreeing with each other; the vertex order
        // is not changed.
        if (getPolygonWinding(contour) == 1) {
            correction = -correction;
            for (VisitedFacade* v = visited; v; v = v->next)
                if (!v->facade->straight()) v->facade->reversed = !v->facade->reversed;
        }
        direction = D;
        if (closed) *closed = true;
        return contour;
    }
}

// Combines the nearest-facade query with the walk, dividing arcs into chords. An open contour is
// highlighted and freed, and null is returned; a closed one is highlighted and passes to the
// caller. The visited list is emptied in both cases.
VertexNode* CFACCIATE::findContourAroundPoint(const GeomPoint& point)
{
    double direction = 0.0;
    Facciata* f = findNearestFacadeFromPoint(point, direction);
    if (!f) return nullptr;
    double correction = 0.0;
    bool closed = false;
    VertexNode* c = traceContourFromFace(direction, f, correction, 1, &closed);
    visited = freeVisitedFacadeList(visited);
    if (!closed) {
        // The user sees where the walls leave the contour open.
        drawContourHighlight(c, 1, true);
        freeVertexList(c);
        return nullptr;
    }
    drawContourHighlight(c, 0, false);
    return c;
}

// ---- perimeter of a facade ---------------------------------------------------------------------

VertexNode* CFACCIATE::traceContourFromFacade(Facciata* facade, double& correction, int n, bool stop,
                                              double length, bool* closed)
{
    if (closed) *closed = false;
    correction = 0.0;
    if (!facade) return nullptr;
    // A negative length asks for the graph's own chord length.
    if (length < 0) length = chordLength;
    FacadeIndex& ix = index();
    auto found = ix.order.find(facade);
    if (found == ix.order.end()) return nullptr; // not in the facade list
    VertexNode* contour = nullptr;
    if (facade->straight()) {
        pushBack(contour, facade->first, kEdgeLineEnd);
        pushBack(contour, facade->second, kEdgeLineEnd);
    } else {
        // The start arc's own area opens the sum, and the arcs added later add to it or subtract
        // from it.
        contour = arcChords(facade, n, length, &correction);
        if (!contour) {
            printMessage(kMsgArcApproximation);
            return nullptr;
        }
        for (VertexNode* v = contour; v; v = v->next) v->edge = kEdgeArcChord;
    }
    // Flags run parallel to the index's list, while taken keeps the order in which facades were
    // used, which the relinking below preserves.
    std::vector<char> used(ix.list.size(), 0);
    std::vector<Facciata*> taken{facade};
    used[found->second] = 1;
    std::vector<int> a, b;
    bool open = false;
    for (;;) {
        VertexNode* last = lastOf(contour);
        // Tested before the search, so a facade whose own two ends coincide counts as closed at
        // once.
        if (arePointsCoincident(contour->pt, last->pt, 1)) break;
        // The first facade in list order touching either end of the contour.
        ix.ends.near(contour->pt, gTolerance * 2, a);
        ix.ends.near(last->pt, gTolerance * 2, b);
        a.insert(a.end(), b.begin(), b.end());
        // Ids are positions in the facade list, so sorting the candidates of both ends gives list
        // order. A facade near both ends appears twice, which does no harm as the search ends at
        // the first one added.
        std::sort(a.begin(), a.end());
        bool added = false;
        for (int id : a) {
            if (used[id]) continue;
            Facciata* f = ix.list[id];
            if (f->straight()) {
                // The front is tried before the back. A facade joining both ends is therefore
                // added at the front, and its far end then meets the last vertex, closing the
                // contour.
                if (arePointsCoincident(f->first, contour->pt, 1))
                    pushFront(contour, f->second, kEdgeLineEnd);
                else if (arePointsCoincident(f->second, contour->pt, 1))
                    pushFront(contour, f->first, kEdgeLineEnd);
                else if (arePointsCoincident(f->first, last->pt, 1))
                    pushBack(contour, f->second, kEdgeLineEnd);
                else if (arePointsCoincident(f->second, last->pt, 1))
                    pushBack(contour, f->first, kEdgeLineEnd);
                else
                    continue;
            } else {
                const int r = addArcToContour(contour, f, 1, n, length, correction);
                if (r == 0) continue;
                if (r < 0) {
                    printMessage(kMsgArcApproximation);
                    open = true;
                    break;
                }
            }
            used[id] = 1;
            taken.push_back(f);
            added = true;
            break;
        }
        if (open || !added) {
            open = true;
            break;
        }
    }
    // The facades used leave the facade list for the holding list.
    auto moveToHolding = [&]() {
        std::unordered_set<const Facciata*> t(taken.begin(), taken.end());
        std::vector<Facciata*> keep;
        for (Facciata* f : ix.list)
            if (!t.count(f)) keep.push_back(f);
        Facciata* head = nullptr;
        for (size_t i = keep.size(); i-- > 0;) {
            keep[i]->next = head;
            head = keep[i];
        }
        facades = head;
        for (Facciata* f : taken) {
            f->next = nullptr;
            Facciata* e = holding;
            while (e && e->next) e = e->next;
            (e ? e->next : holding) = f;
        }
        // The index describes the old list and must be rebuilt on next use. From here on ix refers
        // to a destroyed object, so whatever is needed from it has to be read before this.
        index_.reset();
    };
    // The last vertex repeats the front and is dropped, leaving the closing edge implied.
    if (!open) {
        VertexNode* last = lastOf(contour);
        VertexNode* prev = contour;
        while (prev->next != last) prev = prev->next;
        prev->next = nullptr;
        delete last;
        if (getPolygonWinding(contour) == 1) correction = -correction;
        moveToHolding();
        if (closed) *closed = true;
        return contour;
    }
    if (stop) {
        moveToHolding();
        freeVertexList(contour);
        if (facade->straight()) return nullptr;
        VertexNode* chords = arcChords(facade, n, length, nullptr);
        for (VertexNode* v = chords; v; v = v->next) v->edge = kEdgeArcChord;
        return chords;
    }
    // Open: every facade stays in (or goes back to the end of) the facade list.
    std::unordered_set<const Facciata*> t(taken.begin(), taken.end());
    // Facades not used come first and the used ones follow. With A B C D in the list and A, C
    // taken, the new order is B D A C, so later calls working in list order try B and D earlier.
    std::vector<Facciata*> order;
    for (Facciata* f : ix.list)
        if (!t.count(f)) order.push_back(f);
    order.insert(order.end(), taken.begin(), taken.end());
    Facciata* head = nullptr;
    for (size_t i = order.size(); i-- > 0;) {
        order[i]->next = head;
        head = order[i];
    }
    facades = head;
    index_.reset();
    return contour;
}

// ---- highlight ---------------------------------------------------------------------------------

void drawContourHighlight(const VertexNode* contour, int status, bool message)
{
    if (!contour) return;
    // A negative status carries the colour itself, so -5 draws in colour 5.
    const int colour = status >= 1 ? 1 : status == 0 ? 3 : -status;
    const VertexNode* last = contour;
    for (const VertexNode* v = contour; v->next; v = v->next) {
        gcedGrDraw(v->pt.data(), v->next->pt.data(), colour, 1);
        last = v->next;
    }
    if (status < 1) {
        // The contour holds no repeated vertex, so the closing edge is drawn separately; a lone
        // vertex has none.
        if (last != contour) gcedGrDraw(last->pt.data(), contour->pt.data(), colour, 1);
        return;
    }
    double unit = 1.0;
    // A missing or non-positive setting falls back to 1, which keeps the bar from shrinking to
    // nothing.
    if (!getSetupReal(kSetupSFTMTCM, unit) || !(unit > 0)) unit = 1.0;
    const double half = kOpenEndBarHalf * unit;
    // A bar across each open end, perpendicular to its edge.
    auto bar = [&](const GeomPoint& end, const GeomPoint& toward) {
        const double dx = toward[0] - end[0], dy = toward[1] - end[1];
        const double h = std::hypot(dx, dy);
        // An edge without length has no perpendicular, so that end gets no bar.
        if (!(h > 0)) return;
        const double nx = -dy / h * half, ny = dx / h * half;
        const GeomPoint a{end[0] + nx, end[1] + ny, end[2]}, b{end[0] - nx, end[1] - ny, end[2]};
        gcedGrDraw(a.data(), b.data(), colour, 1);
    };
    if (contour->next) {
        bar(contour->pt, contour->next->pt);
        // The list is linked one way, so the vertex before the last is found by walking; with two
        // vertices it is the front itself.
        const VertexNode* before = contour;
        while (before->next != last) before = before->next;
        bar(last->pt, before->pt);
    }
    if (message) printMessage(kMsgContourNotClosedHighlight);
}

// ---- opposite facade ---------------------------------------------------------------------------

Facciata* CFACCIATE::findOppositeFacade(const GeomPoint& point, Facciata* facade, double& distance,
                                        double& direction, bool limit)
{
    distance = kFar;
    if (!facade || !facade->straight()) return nullptr;
    const double dx = facade->second[0] - facade->first[0], dy = facade->second[1] - facade->first[1];
    const double h = std::hypot(dx, dy);
    if (!(h > 0)) return nullptr;
    const double reach = kOppositeReach * unitFactor;
    // Rotates the facade's direction by 90° and scales it to the reach. For a facade running along
    // +x this gives (0, reach), so the line spans from below the point to above it.
    const double nx = -dy / h * reach, ny = dx / h * reach;
    const GeomPoint a{point[0] - nx, point[1] - ny, point[2]}, b{point[0] + nx, point[1] + ny, point[2]};
    FacadeIndex& ix = index();
    std::vector<int> ids;
    ix.segments.along(a, b, ids);
    Facciata* best = nullptr;
    GeomPoint bestX{};
    for (int id : ids) {
        Facciata* f = ix.list[id];
        if (f == facade || !f->straight()) continue;
        GeomPoint x;
        if (!intersectLines2d(a, b, f->first, f->second, x, gGeTol, 1)) continue;
        // The height of the point on the facade.
        const double l = getDistance2d(f->first, f->second);
        // The height is interpolated along the facade, so a sloping one is measured in space: a
        // facade rising from 0 to 100 and crossed at a quarter of its length gives 25. The guard
        // avoids dividing by zero on a facade without length in plan.
        const double t = l > 0 ? getDistance2d(f->first, x) / l : 0.0;
        x[2] = f->first[2] + t * (f->second[2] - f->first[2]);
        const double d = getDistance3d(point, x);
        if (d < distance) {
            distance = d;
            best = f;
            bestX = x;
        }
    }
    if (!best) return nullptr;
    direction = getAngle2d(point, bestX);
    // Distance and direction are already filled in when this rejects the result, so callers must
    // go by the returned pointer. Only the nearest facade is judged: if it touches the point or,
    // with limit set, lies too far away, no other is tried.
    if (distance < gTolerance || (limit && distance > maxWallDistance)) return nullptr;
    return best;
}
