/*
 * Turns loose line and arc segments, in any order and direction, into one chain of vertices.
 * Polyline vertices become a segment list, its first segment seeds the chain, and others join
 * whichever end they touch until the chain closes or nothing fits; arcs are cut into chords as
 * they join. In a segment's kind, 0 is a line, 2 marks one already used and other values are arcs,
 * so chaining uses a list up. An arc keeps its world centre in first, and its radius, start angle
 * and end angle in second, the angles measured in the frame of its normal.
 */
#include "common/contour.h"

#include <cmath>
#include <algorithm>
#include <deque>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "host/gced.h"

namespace {
constexpr GeomVector kUp{0.0, 0.0, 1.0};

// Area between an arc and its chord: for r = 1 and a quarter turn it is 0.5 * (1.5708 - 1), about
// 0.285.
double segmentArea(double r, double theta) { return 0.5 * r * r * (theta - std::sin(theta)); }
} // namespace

ContourSegment* initContourSegment(const GeomPoint& first, const GeomPoint& second,
                                   const std::optional<GeomVector>& normal, int kind, ContourSegment* next)
{
    // Passing the current list as next puts the new segment in front of it, which is how
    // polylineSegmentsFromVertices builds its list.
    ContourSegment* s = new ContourSegment;
    s->next = next;
    s->kind = kind;
    s->param = -1.0;
    s->first = first;
    s->second = second;
    s->normal = normal.value_or(kUp);
    s->flag = 0;
    return s;
}

ContourSegment* freeContourSegments(ContourSegment* head) { return freeVertexList(head); }

VertexNode* approximateArcByChords(double maxChord, const GeomPoint& center, double radius, double startAngle,
                                   double endAngle, double* outArea, int aligned,
                                   const std::optional<GeomVector>& normal)
{
    const GeomPoint c = normal ? wcsToEcs(*normal, center) : center;
    if (radius < kGeomEpsilon) return nullptr;
    double sweep = getCcwSweep(startAngle, endAngle);
    // The chord is held to the radius, which limits a step to 60 degrees, and to half the arc's
    // length, so that even a short arc is divided. Radius 100, a quarter turn and maxChord 20 give
    // ratio 0.1 and a step of about 0.2003 radians; aligned, that makes 7 intermediate vertices
    // and 8 chords.
    double chord = std::min({maxChord, radius * sweep / 2.0, radius});
    double ratio = chord / (2.0 * radius);
    // Written as a negation so that NaN is turned away along with zero and negative ratios. A null
    // return leaves outArea untouched.
    if (!(ratio > 0.0)) return nullptr;
    double step = 2.0 * std::asin(std::min(ratio, 1.0));
    if (!(step >= kGeomEpsilon)) return nullptr;
    double end = startAngle + sweep;
    // Angles of the vertices: start, the intermediate ones, end.
    std::vector<double> ang;
    ang.push_back(startAngle);
    // Aligned steps count from the arc's own start. Otherwise vertices fall on whole multiples of
    // step from angle 0, so arcs with the same centre, radius and step share their vertex angles:
    // with step 0.2 and a small tolerance, a start of 0.5 gives a first vertex at 0.6.
    double first = aligned ? startAngle + step : std::ceil((startAngle + gTolerance) / step) * step;
    if (!aligned && first < startAngle + gTolerance) first += step;
    const double endGuard = 1e-9;
    for (long k = 0;; ++k) {
        // Computed from k rather than summed up, so rounding errors do not build up along the arc.
        double h = first + k * step;
        // The guard stops a step that lands on the end angle within rounding from adding a second
        // vertex there, as happens when the step divides the sweep exactly.
        if (!(h < end - endGuard)) break;
        ang.push_back(h);
    }
    ang.push_back(end);
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    double area = 0.0;
    for (size_t i = 0; i < ang.size(); ++i) {
        GeomPoint p{c[0] + radius * std::cos(ang[i]), c[1] + radius * std::sin(ang[i]), c[2]};
        if (normal) p = ecsToWcs(*normal, p);
        VertexNode* n = newVertexNode(p[0], p[1], p[2], 0, nullptr, 0, 0);
        if (last)
            last->next = n;
        else
            head = n;
        last = n;
        // Sums the slivers between the arc and its chords, the area lost by the approximation.
        if (i > 0) area += segmentArea(radius, ang[i] - ang[i - 1]);
    }
    if (outArea) *outArea = area;
    return head;
}

void getContourArcEndPoints(const ContourSegment* arc, GeomPoint& outStart, GeomPoint& outEnd)
{
    const GeomPoint c = wcsToEcs(arc->normal, arc->first);
    double r = arc->second[0];
    outStart = ecsToWcs(arc->normal, {c[0] + r * std::cos(arc->second[1]), c[1] + r * std::sin(arc->second[1]), c[2]});
    outEnd = ecsToWcs(arc->normal, {c[0] + r * std::cos(arc->second[2]), c[1] + r * std::sin(arc->second[2]), c[2]});
}

namespace {
// Divides an arc segment as the chaining does; null when it cannot be divided.
VertexNode* divideArc(const ContourSegment* arc, int n, double maxChord, const std::optional<GeomVector>& normal)
{
    double r = arc->second[0], sa = arc->second[1], ea = arc->second[2];
    if (n > 1) {
        double sweep = getCcwSweep(sa, ea);
        // The chord of one n-th of the sweep, so maxChord plays no part when n > 1. For r = 10, a
        // half circle and n = 4 it is 7.65 and gives 4 chords; for n = 2 it is 14.14, which is cut
        // to the radius and gives 3 chords of 60 degrees.
        double chord = 2.0 * r * std::sin(sweep / (2.0 * n));
        return approximateArcByChords(chord, arc->first, r, sa, ea, nullptr, 1, normal);
    }
    return approximateArcByChords(maxChord, arc->first, r, sa, ea, nullptr, 0, normal);
}

void appendCopy(ContourSegment** out, const ContourSegment* s, int kind)
{
    if (!out) return;
    ContourSegment* c = initContourSegment(s->first, s->second, s->normal, kind, nullptr);
    c->param = s->param;
    if (!*out) {
        *out = c;
        return;
    }
    // Copies are listed in the order in which segments were chained, so one prepended at S also
    // goes to the end of this list.
    ContourSegment* t = *out;
    while (t->next) t = t->next;
    t->next = c;
}
} // namespace

namespace {
// Where a segment joins the chain: at E (append) or at S (prepend), by its start or its end.
enum class Join { None = -1, AppendOwn = 0, AppendReversed = 1, PrependReversed = 2, PrependOwn = 3 };

bool joinsAtEnd(Join j) { return j == Join::AppendOwn || j == Join::AppendReversed; }
// True when the segment's own run from p0 to p1 agrees with the chain's run from S to E.
bool keepsDirection(Join j) { return j == Join::AppendOwn || j == Join::PrependOwn; }

void segmentEnds(const ContourSegment* seg, GeomPoint& p0, GeomPoint& p1)
{
    if (seg->kind != 0) {
        getContourArcEndPoints(seg, p0, p1);
    } else {
        p0 = seg->first;
        p1 = seg->second;
    }
}

Join findJoin(const GeomPoint& p0, const GeomPoint& p1, const GeomPoint& s, const GeomPoint& e)
{
    // The order of the tests settles ties: a segment that touches both ends, and so closes the
    // contour, is appended at E.
    if (arePointsCoincident(p0, e, 1)) return Join::AppendOwn;
    if (arePointsCoincident(p1, e, 1)) return Join::AppendReversed;
    if (arePointsCoincident(p0, s, 1)) return Join::PrependReversed;
    if (arePointsCoincident(p1, s, 1)) return Join::PrependOwn;
    return Join::None;
}

// The new points of a segment in chain order (S .. E), without the vertex it shares with the
// chain. False when an arc cannot be divided.
bool newPointsInChainOrder(const ContourSegment* seg, Join join, const GeomPoint& p0, const GeomPoint& p1, int n,
                           double maxChord, std::vector<VertexNode*>& pts)
{
    if (seg->kind == 0) {
        const GeomPoint& far = (join == Join::AppendOwn || join == Join::PrependReversed) ? p1 : p0;
        pts.push_back(newVertexNode(far[0], far[1], far[2], kEdgeLineEnd, nullptr, 0, 0));
        return true;
    }
    VertexNode* list = divideArc(seg, n, maxChord, seg->normal);
    if (!list) return false;
    for (VertexNode* v = list; v;) {
        VertexNode* nx = v->next;
        v->next = nullptr;
        v->edge = kEdgeArcChord;
        pts.push_back(v);
        v = nx;
    }
    // Arc points run p0 -> p1; in chain order the shared end is dropped.
    if (!keepsDirection(join)) std::reverse(pts.begin(), pts.end());
    // The points now run from S to E, so the shared vertex is first when appending and last when
    // prepending. An arc A B C that meets E at C is reversed to C B A, loses C, and A becomes the
    // new end.
    if (joinsAtEnd(join)) {
        delete pts.front();
        pts.erase(pts.begin());
    } else {
        delete pts.back();
        pts.pop_back();
    }
    return true;
}

// The chain from S to E, growing at both ends, one segment at a time.
class SegmentChain {
public:
    // Takes over the initial nodes and unlinks them. The class has no destructor to free them, so
    // release must be called to get them back.
    SegmentChain(VertexNode* initial, const GeomPoint& S, const GeomPoint& E) : s_(S), e_(E)
    {
        for (VertexNode* v = initial; v;) {
            VertexNode* nx = v->next;
            v->next = nullptr;
            chain_.push_back(v);
            v = nx;
        }
    }

    bool closed() const { return arePointsCoincident(s_, e_, 1) != 0; }
    const GeomPoint& start() const { return s_; }
    const GeomPoint& end() const { return e_; }
    int size() const { return static_cast<int>(chain_.size()); }

    // Adds the points at the joining end; a segment that closes the contour does not repeat
    // the vertex it closes on.
    void attach(std::vector<VertexNode*>& pts, bool atEnd)
    {
        const GeomPoint& other = atEnd ? s_ : e_;
        VertexNode* farNode = atEnd ? (pts.empty() ? nullptr : pts.back()) : (pts.empty() ? nullptr : pts.front());
        GeomPoint farPt;
        // The point is copied because its node may be deleted below, while the chain's end still
        // has to move there.
        if (farNode) farPt = farNode->pt;
        bool closes = farNode && arePointsCoincident(farPt, other, 1);
        if (closes && !chain_.empty()) {
            if (atEnd) {
                delete pts.back();
                pts.pop_back();
            } else {
                delete pts.front();
                pts.erase(pts.begin());
            }
        }
        if (atEnd) {
            for (VertexNode* v : pts) chain_.push_back(v);
            if (farNode) e_ = farPt;
        } else {
            // Pushing to the front reverses the order, so the points are taken from the back to
            // keep them running from S to E.
            for (auto it = pts.rbegin(); it != pts.rend(); ++it) chain_.push_front(*it);
            if (farNode) s_ = farPt;
        }
    }

    VertexNode* release()
    {
        VertexNode* head = nullptr;
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
            (*it)->next = head;
            head = *it;
        }
        chain_.clear();
        return head;
    }

private:
    std::deque<VertexNode*> chain_;
    GeomPoint s_, e_;
};

enum class Step { Added, NoneJoins, ArcFailed };

// Chains the first unused segment (in list order) that joins either end of the chain.
Step chainNextSegment(SegmentChain& chain, ContourSegment* segments, int n, double maxChord,
                      ContourSegment** outChained)
{
    // Each call scans from the head again, because a segment passed over earlier may fit the new
    // ends. Where several fit, the first in the list wins.
    for (ContourSegment* seg = segments; seg; seg = seg->next) {
        if (seg->kind == 2) continue;
        GeomPoint p0, p1;
        segmentEnds(seg, p0, p1);
        Join join = findJoin(p0, p1, chain.start(), chain.end());
        if (join == Join::None) continue;
        std::vector<VertexNode*> pts;
        if (!newPointsInChainOrder(seg, join, p0, p1, n, maxChord, pts)) {
            gcedAlert(kMsgArcTooFine);
            return Step::ArcFailed;
        }
        chain.attach(pts, joinsAtEnd(join));
        bool isArc = seg->kind != 0;
        // The copy records the direction of travel of an arc, 1 for its own and -1 for reversed.
        // The original is then marked used but stays in the caller's list.
        appendCopy(outChained, seg, isArc ? (keepsDirection(join) ? 1 : -1) : 0);
        seg->kind = 2;
        return Step::Added;
    }
    return Step::NoneJoins;
}
} // namespace

VertexNode* chainSegmentsIntoContour(int n, ContourSegment* segments, const GeomPoint& S, const GeomPoint& E,
                                     VertexNode* initial, int minCount, double maxChord, ContourSegment** outChained,
                                     int allowOpen)
{
    SegmentChain chain(initial, S, E);
    // If S and E already coincide, no segment is added. An arc that cannot be divided also ends
    // the loop, and the tests below judge what has been chained so far.
    while (!chain.closed() && chainNextSegment(chain, segments, n, maxChord, outChained) == Step::Added) {}
    bool closed = chain.closed();
    int count = chain.size();
    VertexNode* head = chain.release();
    // The closing vertex is not repeated, so a square seeded with its first side counts 4. On
    // refusal the initial nodes are freed too, while the segments stay with the caller.
    if (count < minCount || (!allowOpen && !closed)) {
        freeVertexList(head);
        gcutPrintf("%s", kMsgContourNotClosed);
        return nullptr;
    }
    return head;
}

ContourSegment* polylineSegmentsFromVertices(const PolylineVertex* v, int count, int closed, double elevation,
                                             const std::optional<GeomVector>& normal,
                                             const std::optional<GeomPoint>& point)
{
    if (!v || count <= 0) return nullptr;
    const GeomVector N = normal.value_or(kUp);
    int segs = closed ? count : count - 1;
    ContourSegment* list = nullptr; // built by putting each segment in front
    for (int i = 0; i < segs; ++i) {
        const PolylineVertex& a = v[i];
        const PolylineVertex& b = v[(i + 1) % count];
        const GeomPoint wa = ecsToWcs(N, {a.x, a.y, elevation}), wb = ecsToWcs(N, {b.x, b.y, elevation});
        if (std::fabs(a.bulge) < 1e-12) {
            list = initContourSegment(wa, wb, std::nullopt, 0, list);
            continue;
        }
        // Arc in the polyline's frame: counter-clockwise from a to b for a positive bulge.
        double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        if (chord < kGeomEpsilon) continue;
        // A bulge is the tangent of a quarter of the arc's angle. From (0,0) to (2,0) with bulge
        // 0.41421, theta is a quarter turn, radius 1.414 and h 1, which puts the centre at (1,1),
        // left of the chord.
        double theta = 4.0 * std::atan(std::fabs(a.bulge));
        double radius = chord / (2.0 * std::sin(theta / 2.0));
        double h = radius * std::cos(theta / 2.0); // centre distance from the chord
        double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        double lx = -dy / chord, ly = dx / chord; // left of a->b
        double sgn = a.bulge > 0 ? 1.0 : -1.0;
        // Centre on the left for a positive bulge; h turns negative beyond a half circle.
        double side = sgn;
        // Turning the normal over for a negative bulge makes the arc counter-clockwise about its
        // own normal, as the stored start and end angles require.
        GeomVector arcN{N[0] * sgn, N[1] * sgn, N[2] * sgn};
        const GeomPoint wc = ecsToWcs(N, {mx + side * h * lx, my + side * h * ly, elevation});
        const GeomPoint* ws = &wa;
        const GeomPoint* we = &wb;
        // A downward normal is turned up again and the ends are swapped, which describes the same
        // arc run the other way. The polyline's direction is lost here, but chaining accepts a
        // segment by either end.
        if (arcN[2] < 0.0) {
            for (int i = 0; i < 3; ++i) arcN[i] = -arcN[i];
            ws = &wb;
            we = &wa;
        }
        const GeomPoint cs = wcsToEcs(arcN, wc), ps = wcsToEcs(arcN, *ws), pe = wcsToEcs(arcN, *we);
        list = initContourSegment(wc, {radius, getAngle2d(cs, ps), getAngle2d(cs, pe)}, arcN, 1, list);
    }
    // The first segment through the point goes in front.
    if (point) {
        ContourSegment* prev = nullptr;
        ContourSegment* found = nullptr;
        for (ContourSegment* s = list; s; prev = s, s = s->next) {
            bool on;
            if (s->kind == 0) {
                on = isPointOnSegment(*point, s->first, s->second);
            } else {
                const ArcRecord arc{wcsToEcs(s->normal, s->first), s->second[0], s->second[1], s->second[2]};
                on = isPointOnArc(wcsToEcs(s->normal, *point), arc, 1);
            }
            if (on) found = s; // the list is reversed: the last match is the first in the polyline
            (void)prev;
        }
        if (found && found != list) {
            ContourSegment* p = list;
            while (p->next != found) p = p->next;
            // The segment is unlinked and put at the head, where chainContourFromFirstSegment
            // takes its seed. If none passes through the point, the order stays as built.
            p->next = found->next;
            found->next = list;
            list = found;
        }
    }
    return list;
}

// Consumes the segment list on each path, so the caller must not use or free it afterwards.
VertexNode* chainContourFromFirstSegment(ContourSegment* segments, int n, double maxChord, int minCount)
{
    if (!segments) return nullptr;
    ContourSegment* first = segments;
    VertexNode* chain = nullptr;
    if (first->kind == 0) {
        appendVertex(&chain, first->first, kEdgeLineEnd, nullptr, 0);
        appendVertex(&chain, first->second, kEdgeLineEnd, nullptr, 0);
    } else {
        chain = divideArc(first, n, maxChord, std::nullopt);
        if (!chain) {
            gcedAlert(kMsgArcTooFine);
            freeContourSegments(segments);
            return nullptr;
        }
        for (VertexNode* v = chain; v; v = v->next) v->edge = kEdgeArcChord;
    }
    // Marked before chaining starts, or the seed would be found again and joined to itself.
    first->kind = 2;
    VertexNode* tail = chain;
    while (tail->next) tail = tail->next;
    const GeomPoint S = chain->pt, E = tail->pt;
    VertexNode* poly = chainSegmentsIntoContour(n, segments, S, E, chain, minCount, maxChord, nullptr, 0);
    freeContourSegments(segments);
    return poly;
}

VertexNode* contourSegmentsToVertexList(ContourSegment* segments, int n, double maxChord)
{
    // The chain has to close and hold at least 2 vertices before it is cleaned of short edges and
    // then of vertices lying on segments.
    VertexNode* poly = chainContourFromFirstSegment(segments, n, maxChord, 2);
    poly = removeShortEdges(poly, gTolerance);
    poly = removeVerticesOnSegments(poly);
    return poly;
}
