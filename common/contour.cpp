#include "common/contour.h"

#include <cmath>
#include <algorithm>
#include <deque>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "host/gced.h"

namespace {
const double kUp[3] = {0.0, 0.0, 1.0};

double segmentArea(double r, double theta) { return 0.5 * r * r * (theta - std::sin(theta)); }
} // namespace

ContourSegment* initContourSegment(const double* first, const double* second, const double* normal, int kind,
                                   ContourSegment* next)
{
    ContourSegment* s = new ContourSegment;
    s->next = next;
    s->kind = kind;
    s->param = -1.0;
    copyPoint(s->first, first);
    copyPoint(s->second, second);
    copyPoint(s->normal, normal ? normal : kUp);
    s->flag = 0;
    return s;
}

ContourSegment* freeContourSegments(ContourSegment* head) { return freeVertexList(head); }

VertexNode* approximateArcByChords(double maxChord, const double* center, double radius, double startAngle,
                                   double endAngle, double* outArea, int aligned, const double* normal)
{
    double c[3];
    if (normal)
        wcsToEcs(normal, center, c);
    else
        copyPoint(c, center);
    if (radius < kGeomEpsilon) return nullptr;
    double sweep = getCcwSweep(startAngle, endAngle);
    double chord = std::min({maxChord, radius * sweep / 2.0, radius});
    double ratio = chord / (2.0 * radius);
    if (!(ratio > 0.0)) return nullptr;
    double step = 2.0 * std::asin(std::min(ratio, 1.0));
    if (!(step >= kGeomEpsilon)) return nullptr;
    double end = startAngle + sweep;
    // Angles of the vertices: start, the intermediate ones, end.
    std::vector<double> ang;
    ang.push_back(startAngle);
    double first = aligned ? startAngle + step : std::ceil((startAngle + gTolerance) / step) * step;
    if (!aligned && first < startAngle + gTolerance) first += step;
    const double endGuard = 1e-9;
    for (long k = 0;; ++k) {
        double h = first + k * step;
        if (!(h < end - endGuard)) break;
        ang.push_back(h);
    }
    ang.push_back(end);
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    double area = 0.0;
    for (size_t i = 0; i < ang.size(); ++i) {
        double p[3] = {c[0] + radius * std::cos(ang[i]), c[1] + radius * std::sin(ang[i]), c[2]};
        if (normal) ecsToWcs(normal, p, p);
        VertexNode* n = newVertexNode(p[0], p[1], p[2], 0, nullptr, 0, 0);
        if (last)
            last->next = n;
        else
            head = n;
        last = n;
        if (i > 0) area += segmentArea(radius, ang[i] - ang[i - 1]);
    }
    if (outArea) *outArea = area;
    return head;
}

void getContourArcEndPoints(const ContourSegment* arc, double* outStart, double* outEnd)
{
    double c[3];
    wcsToEcs(arc->normal, arc->first, c);
    double r = arc->second[0];
    double s[3] = {c[0] + r * std::cos(arc->second[1]), c[1] + r * std::sin(arc->second[1]), c[2]};
    double e[3] = {c[0] + r * std::cos(arc->second[2]), c[1] + r * std::sin(arc->second[2]), c[2]};
    ecsToWcs(arc->normal, s, outStart);
    ecsToWcs(arc->normal, e, outEnd);
}

namespace {
// Divides an arc segment as the chaining does; null when it cannot be divided.
VertexNode* divideArc(const ContourSegment* arc, int n, double maxChord, const double* normal)
{
    double r = arc->second[0], sa = arc->second[1], ea = arc->second[2];
    if (n > 1) {
        double sweep = getCcwSweep(sa, ea);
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
    ContourSegment* t = *out;
    while (t->next) t = t->next;
    t->next = c;
}
} // namespace

namespace {
// Where a segment joins the chain: at E (append) or at S (prepend), by its start or its end.
enum class Join { None = -1, AppendOwn = 0, AppendReversed = 1, PrependReversed = 2, PrependOwn = 3 };

bool joinsAtEnd(Join j) { return j == Join::AppendOwn || j == Join::AppendReversed; }
bool keepsDirection(Join j) { return j == Join::AppendOwn || j == Join::PrependOwn; }

void segmentEnds(const ContourSegment* seg, double* p0, double* p1)
{
    if (seg->kind != 0) {
        getContourArcEndPoints(seg, p0, p1);
    } else {
        copyPoint(p0, seg->first);
        copyPoint(p1, seg->second);
    }
}

Join findJoin(const double* p0, const double* p1, const double* s, const double* e)
{
    if (arePointsCoincident(p0, e, 1)) return Join::AppendOwn;
    if (arePointsCoincident(p1, e, 1)) return Join::AppendReversed;
    if (arePointsCoincident(p0, s, 1)) return Join::PrependReversed;
    if (arePointsCoincident(p1, s, 1)) return Join::PrependOwn;
    return Join::None;
}

// The new points of a segment in chain order (S .. E), without the vertex it shares with the
// chain. False when an arc cannot be divided.
bool newPointsInChainOrder(const ContourSegment* seg, Join join, const double* p0, const double* p1, int n,
                           double maxChord, std::vector<VertexNode*>& pts)
{
    if (seg->kind == 0) {
        const double* far = (join == Join::AppendOwn || join == Join::PrependReversed) ? p1 : p0;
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
    SegmentChain(VertexNode* initial, const double* S, const double* E)
    {
        for (VertexNode* v = initial; v;) {
            VertexNode* nx = v->next;
            v->next = nullptr;
            chain_.push_back(v);
            v = nx;
        }
        copyPoint(s_, S);
        copyPoint(e_, E);
    }

    bool closed() const { return arePointsCoincident(s_, e_, 1) != 0; }
    const double* start() const { return s_; }
    const double* end() const { return e_; }
    int size() const { return static_cast<int>(chain_.size()); }

    // Adds the points at the joining end; a segment that closes the contour does not repeat
    // the vertex it closes on.
    void attach(std::vector<VertexNode*>& pts, bool atEnd)
    {
        const double* other = atEnd ? s_ : e_;
        VertexNode* farNode = atEnd ? (pts.empty() ? nullptr : pts.back()) : (pts.empty() ? nullptr : pts.front());
        double farPt[3];
        if (farNode) copyPoint(farPt, farNode->pt);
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
            if (farNode) copyPoint(e_, farPt);
        } else {
            for (auto it = pts.rbegin(); it != pts.rend(); ++it) chain_.push_front(*it);
            if (farNode) copyPoint(s_, farPt);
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
    double s_[3], e_[3];
};

enum class Step { Added, NoneJoins, ArcFailed };

// Chains the first unused segment (in list order) that joins either end of the chain.
Step chainNextSegment(SegmentChain& chain, ContourSegment* segments, int n, double maxChord,
                      ContourSegment** outChained)
{
    for (ContourSegment* seg = segments; seg; seg = seg->next) {
        if (seg->kind == 2) continue;
        double p0[3], p1[3];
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
        appendCopy(outChained, seg, isArc ? (keepsDirection(join) ? 1 : -1) : 0);
        seg->kind = 2;
        return Step::Added;
    }
    return Step::NoneJoins;
}
} // namespace

VertexNode* chainSegmentsIntoContour(int n, ContourSegment* segments, const double* S, const double* E,
                                     VertexNode* initial, int minCount, double maxChord, ContourSegment** outChained,
                                     int allowOpen)
{
    SegmentChain chain(initial, S, E);
    while (!chain.closed() && chainNextSegment(chain, segments, n, maxChord, outChained) == Step::Added) {}
    bool closed = chain.closed();
    int count = chain.size();
    VertexNode* head = chain.release();
    if (count < minCount || (!allowOpen && !closed)) {
        freeVertexList(head);
        gcutPrintf("%s", kMsgContourNotClosed);
        return nullptr;
    }
    return head;
}

ContourSegment* polylineSegmentsFromVertices(const PolylineVertex* v, int count, int closed, double elevation,
                                             const double* normal, const double* point)
{
    if (!v || count <= 0) return nullptr;
    const double* N = normal ? normal : kUp;
    int segs = closed ? count : count - 1;
    ContourSegment* list = nullptr; // built by putting each segment in front
    for (int i = 0; i < segs; ++i) {
        const PolylineVertex& a = v[i];
        const PolylineVertex& b = v[(i + 1) % count];
        double pa[3] = {a.x, a.y, elevation}, pb[3] = {b.x, b.y, elevation};
        double wa[3], wb[3];
        ecsToWcs(N, pa, wa);
        ecsToWcs(N, pb, wb);
        if (std::fabs(a.bulge) < 1e-12) {
            list = initContourSegment(wa, wb, nullptr, 0, list);
            continue;
        }
        // Arc in the polyline's frame: counter-clockwise from a to b for a positive bulge.
        double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        if (chord < kGeomEpsilon) continue;
        double theta = 4.0 * std::atan(std::fabs(a.bulge));
        double radius = chord / (2.0 * std::sin(theta / 2.0));
        double h = radius * std::cos(theta / 2.0); // centre distance from the chord
        double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        double lx = -dy / chord, ly = dx / chord; // left of a->b
        double sgn = a.bulge > 0 ? 1.0 : -1.0;
        // Centre on the left for a positive bulge; h turns negative beyond a half circle.
        double side = sgn;
        double c[3] = {mx + side * h * lx, my + side * h * ly, elevation};
        double arcN[3] = {N[0] * sgn, N[1] * sgn, N[2] * sgn};
        double wc[3];
        ecsToWcs(N, c, wc);
        const double* ws = wa;
        const double* we = wb;
        if (arcN[2] < 0.0) {
            for (double& x : arcN) x = -x;
            ws = wb;
            we = wa;
        }
        double cs[3], ps[3], pe[3];
        wcsToEcs(arcN, wc, cs);
        wcsToEcs(arcN, ws, ps);
        wcsToEcs(arcN, we, pe);
        double second[3] = {radius, getAngle2d(cs, ps), getAngle2d(cs, pe)};
        list = initContourSegment(wc, second, arcN, 1, list);
    }
    // The first segment through the point goes in front.
    if (point) {
        ContourSegment* prev = nullptr;
        ContourSegment* found = nullptr;
        for (ContourSegment* s = list; s; prev = s, s = s->next) {
            bool on;
            if (s->kind == 0) {
                on = isPointOnSegment(point, s->first, s->second);
            } else {
                double pl[3];
                wcsToEcs(s->normal, point, pl);
                double cl[3];
                wcsToEcs(s->normal, s->first, cl);
                ArcRecord arc{{cl[0], cl[1], cl[2]}, s->second[0], s->second[1], s->second[2]};
                on = isPointOnArc(pl, &arc, 1);
            }
            if (on) found = s; // the list is reversed: the last match is the first in the polyline
            (void)prev;
        }
        if (found && found != list) {
            ContourSegment* p = list;
            while (p->next != found) p = p->next;
            p->next = found->next;
            found->next = list;
            list = found;
        }
    }
    return list;
}

VertexNode* chainContourFromFirstSegment(ContourSegment* segments, int n, double maxChord, int minCount)
{
    if (!segments) return nullptr;
    ContourSegment* first = segments;
    VertexNode* chain = nullptr;
    if (first->kind == 0) {
        appendVertex(&chain, first->first, kEdgeLineEnd, nullptr, 0);
        appendVertex(&chain, first->second, kEdgeLineEnd, nullptr, 0);
    } else {
        chain = divideArc(first, n, maxChord, nullptr);
        if (!chain) {
            gcedAlert(kMsgArcTooFine);
            freeContourSegments(segments);
            return nullptr;
        }
        for (VertexNode* v = chain; v; v = v->next) v->edge = kEdgeArcChord;
    }
    first->kind = 2;
    VertexNode* tail = chain;
    while (tail->next) tail = tail->next;
    double S[3], E[3];
    copyPoint(S, chain->pt);
    copyPoint(E, tail->pt);
    VertexNode* poly = chainSegmentsIntoContour(n, segments, S, E, chain, minCount, maxChord, nullptr, 0);
    freeContourSegments(segments);
    return poly;
}

VertexNode* contourSegmentsToVertexList(ContourSegment* segments, int n, double maxChord)
{
    VertexNode* poly = chainContourFromFirstSegment(segments, n, maxChord, 2);
    poly = removeShortEdges(poly, gTolerance);
    poly = removeVerticesOnSegments(poly);
    return poly;
}
