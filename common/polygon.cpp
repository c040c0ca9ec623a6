#include "common/polygon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>
#include <tuple>
#include <vector>

#include "common/geom.h"
#include "common/geomindex.h"
#include "common/polygon_locate.h"
#include "host/gced.h"

namespace {

// The default tolerance of the geometry library's intersections.
const double kLibraryTol[2] = {1e-10, 1e-10};

// A ring held as arrays so that removals stay O(1) and the scan can step back.
struct Ring {
    std::vector<VertexNode*> v;
    std::vector<int> nx, pv;
    std::vector<char> alive;
    int count = 0;

    explicit Ring(VertexNode* head)
    {
        for (VertexNode* p = head; p; p = p->next) v.push_back(p);
        count = static_cast<int>(v.size());
        nx.resize(count);
        pv.resize(count);
        alive.assign(count, 1);
        for (int i = 0; i < count; ++i) {
            nx[i] = (i + 1) % count;
            pv[i] = (i + count - 1) % count;
        }
    }
    void remove(int i)
    {
        nx[pv[i]] = nx[i];
        pv[nx[i]] = pv[i];
        alive[i] = 0;
        --count;
        delete v[i];
        v[i] = nullptr;
    }
    // Next alive index after i in list order, or -1 past the tail.
    int after(int i) const
    {
        int j = nx[i];
        return j > i ? j : -1;
    }
    int first() const
    {
        for (int i = 0; i < static_cast<int>(v.size()); ++i)
            if (alive[i]) return i;
        return -1;
    }
    VertexNode* relink()
    {
        VertexNode* head = nullptr;
        VertexNode* last = nullptr;
        for (VertexNode* p : v) {
            if (!p) continue;
            if (last)
                last->next = p;
            else
                head = p;
            last = p;
        }
        if (last) last->next = nullptr;
        return head;
    }
};

// Repeatedly removes the first vertex (in list order) that qualifies, restarting the scan
// from the head each time. A removal only changes the test of a few neighbours, so the scan
// resumes at the earliest of them: same result, linear time.
template <class Test, class Victim, class Affected>
VertexNode* relaxRing(VertexNode* head, int minCount, Test test, Victim victim, Affected affected)
{
    if (!head) return head;
    Ring r(head);
    int cur = r.first();
    while (r.count > minCount && cur >= 0) {
        if (!test(r, cur)) {
            cur = r.after(cur);
            continue;
        }
        int gone = victim(r, cur);
        int a1, a2;
        affected(r, cur, gone, a1, a2);
        r.remove(gone);
        if (r.count <= 6) {
            cur = r.first();
        } else {
            int c1 = r.alive[a1] ? a1 : -1, c2 = r.alive[a2] ? a2 : -1;
            if (c1 < 0) c1 = c2;
            if (c2 < 0) c2 = c1;
            cur = std::min(c1, c2);
            if (cur < 0) cur = r.first();
        }
    }
    return r.relink();
}

inline double cross2(const GeomPoint& o, const GeomPoint& a, const GeomPoint& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Two edges meet at a point that is not a shared end (crossing or T-junction).
bool edgesMeetBadly(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2)
{
    GeomPoint x;
    if (!intersectLines2d(a1, a2, b1, b2, x, gGeTol, 1)) return false;
    bool endA = arePointsCoincident(x, a1, 0) || arePointsCoincident(x, a2, 0);
    bool endB = arePointsCoincident(x, b1, 0) || arePointsCoincident(x, b2, 0);
    return !(endA && endB);
}

bool segmentsCross(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2)
{
    GeomPoint x;
    return intersectLines2d(a1, a2, b1, b2, x, gGeTol, 1) != 0;
}

geomindex::Box boxOf(const std::vector<const VertexNode*>& pts)
{
    geomindex::Box b;
    if (pts.empty()) return b;
    b.reset(pts[0]->x, pts[0]->y);
    for (const VertexNode* p : pts) b.add(p->x, p->y);
    return b;
}

double marginFor(const geomindex::Box& b)
{
    double span = std::max(b.maxx - b.minx, b.maxy - b.miny);
    return std::max({gTolerance, gGeTol[0], 1e-9 * span}) * 2.0;
}

double squaredDistanceToSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2, 0.0, 1.0) : 0.0;
    double ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
    return ex * ex + ey * ey;
}

std::vector<const VertexNode*> toVector(const VertexNode* head)
{
    std::vector<const VertexNode*> out;
    for (; head; head = head->next) out.push_back(head);
    return out;
}

} // namespace

// ---------------------------------------------------------------- cleaning

VertexNode* removeShortEdges(VertexNode* head, double length)
{
    // A removal never changes the edges of earlier vertices, so the scan can stay in place.
    VertexNode* v = head;
    while (v && head) {
        VertexNode* s = v->next ? v->next : head;
        if (getDistance3d(v->pt, s->pt) < length) {
            if (s == v) {
                delete v;
                return nullptr;
            }
            if (s == head) {
                head = head->next;
            } else {
                v->next = s->next;
            }
            delete s;
            continue;
        }
        v = v->next;
    }
    return head;
}

VertexNode* removeCollinearVertices(VertexNode* head, int sameFlag)
{
    return relaxRing(
        head, 2,
        [&](Ring& r, int q) {
            int a = r.nx[q], b = r.nx[a];
            if (sameFlag && r.v[q]->edge != r.v[a]->edge) return false;
            return arePointsCollinear(r.v[q]->pt, r.v[a]->pt, r.v[b]->pt, gTolerance) != 0;
        },
        [](Ring& r, int q) { return r.nx[q]; },
        [](Ring& r, int q, int, int& a1, int& a2) {
            a1 = r.pv[q];
            a2 = q;
        });
}

VertexNode* removeVerticesOnSegments(VertexNode* head)
{
    return relaxRing(
        head, 2, [](Ring& r, int i) { return isPointOnSegment(r.v[i]->pt, r.v[r.pv[i]]->pt, r.v[r.nx[i]]->pt) != 0; },
        [](Ring&, int i) { return i; },
        [](Ring& r, int i, int, int& a1, int& a2) {
            a1 = r.pv[i];
            a2 = r.nx[i];
        });
}

VertexNode* removeMiddleCollinearVertices(VertexNode* head)
{
    return relaxRing(
        head, 3,
        [](Ring& r, int i) {
            const GeomPoint& q = r.v[r.pv[i]]->pt;
            const GeomPoint& p = r.v[i]->pt;
            const GeomPoint& s = r.v[r.nx[i]]->pt;
            if (!arePointsCollinear(q, p, s, gTolerance)) return false;
            return isPointOnSegment(q, p, s) || isPointOnSegment(s, q, p);
        },
        [](Ring&, int i) { return i; },
        [](Ring& r, int i, int, int& a1, int& a2) {
            a1 = r.pv[i];
            a2 = r.nx[i];
        });
}

VertexNode* removeFlatVertices(VertexNode* head, double threshold)
{
    if (countListNodes(head) <= 2) return head;
    VertexNode* q = head;
    while (q && q->next) {
        VertexNode* r = q->next;
        VertexNode* s = r->next ? r->next : head;
        if (s == q) break;
        double t = getAngleBetweenDirections(r->pt, q->pt, r->pt, s->pt);
        if (std::fabs(std::sin(t)) < threshold && std::fabs(std::cos(t) - 1.0) < threshold) {
            q->next = r->next;
            delete r;
            continue;
        }
        q = q->next;
    }
    return head;
}

// ---------------------------------------------------------------- orientation, plane, area

int getPolygonWinding(const VertexNode* head)
{
    if (!head) return 1;
    const VertexNode* tail = head;
    while (tail->next) tail = tail->next;
    double sa = 0.0, sb = 0.0;
    const VertexNode* prev = tail;
    for (const VertexNode* v = head; v; v = v->next) {
        const VertexNode* next = v->next ? v->next : head;
        // getAngleBetweenDirections both ways, each direction's angle found once.
        const double out = getAngle2d(v->pt, next->pt), back = getAngle2d(v->pt, prev->pt);
        double a = back - out, b = out - back;
        if (a < 0.0) a += 2.0 * gPi;
        if (b < 0.0) b += 2.0 * gPi;
        sa += a;
        sb += b;
        prev = v;
    }
    return sa < sb ? 0 : 1;
}

VertexNode* forcePolygonWinding(int mode, VertexNode* head, int* reversed)
{
    if (reversed) *reversed = 0;
    head = removeShortEdges(head, gTolerance);
    if (countListNodes(head) <= 2) return head;
    if (mode != 0 && mode != 1) return head;
    int w = getPolygonWinding(head);
    if ((mode == 1 && w == 0) || (mode == 0 && w == 1)) return head;
    std::vector<VertexNode*> v;
    for (VertexNode* p = head; p; p = p->next) v.push_back(p);
    size_t n = v.size();
    std::vector<int> oldEdge(n);
    for (size_t i = 0; i < n; ++i) oldEdge[i] = v[i]->edge;
    // New order: v0, v[n-1], ..., v1; each vertex takes the flag of its new successor.
    std::vector<VertexNode*> o;
    o.push_back(v[0]);
    for (size_t i = n - 1; i >= 1; --i) o.push_back(v[i]);
    for (size_t k = 0; k < n; ++k) {
        size_t succOld = k + 1 < n ? n - k - 1 : 0; // index in v of o[k+1]
        o[k]->edge = oldEdge[succOld];
        o[k]->next = k + 1 < n ? o[k + 1] : nullptr;
    }
    if (reversed) *reversed = 1;
    return o[0];
}

int computePolygonPlane(const VertexNode* head, double* a, double* b, double* c, double* d)
{
    if (!head) return 0;
    const VertexNode* best = nullptr;
    double bestLen = -1.0;
    for (const VertexNode* v = head; v; v = v->next) {
        const VertexNode* s = v->next ? v->next : head;
        const VertexNode* t = s->next ? s->next : head;
        double u[3] = {v->x - s->x, v->y - s->y, v->z - s->z};
        double w[3] = {t->x - s->x, t->y - s->y, t->z - s->z};
        double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2], cz = u[0] * w[1] - u[1] * w[0];
        double len = std::sqrt(cx * cx + cy * cy + cz * cz);
        if (len > bestLen) {
            bestLen = len;
            best = v;
        }
    }
    if (bestLen < kGeomEpsilon) return 0;
    const VertexNode* s = best->next ? best->next : head;
    const VertexNode* t = s->next ? s->next : head;
    return getPlaneThroughPointArray({best->pt, s->pt, t->pt}, *a, *b, *c, *d);
}

double signedPolygonArea(const VertexNode* head)
{
    if (!head) return 0.0;
    double s = 0.0;
    const double ox = head->x, oy = head->y; // relative to the first vertex, for precision
    for (const VertexNode* v = head; v; v = v->next) {
        const VertexNode* w = v->next ? v->next : head;
        s += (v->x - ox) * (w->y - oy) - (w->x - ox) * (v->y - oy);
    }
    return s / 2.0;
}

double computePolygonAreaByEars(const VertexNode* head)
{
    if (countListNodes(head) < 3) return -2.0;
    if (gcedUsrBrk()) return -1.0;
    // For a simple polygon the notch filling and the final fan sum to the plan area.
    return std::fabs(signedPolygonArea(head));
}

// ---------------------------------------------------------------- point location

int pointInPolygon(const GeomPoint& p, const VertexNode* head, int mode)
{
    if (!head) return 0;
    if (mode == 1 || mode == 2) {
        for (const VertexNode* q = head; q; q = q->next) {
            const VertexNode* r = q->next ? q->next : head;
            if (isPointOnSegment2d(p, q->pt, r->pt, gTolerance)) return mode == 1 ? 2 : 0;
        }
    }
    int inside = 0;
    for (const VertexNode* q = head; q; q = q->next) {
        const VertexNode* r = q->next ? q->next : head;
        if ((q->y < p[1] && p[1] <= r->y) || (r->y < p[1] && p[1] <= q->y)) {
            double x = q->x + (p[1] - q->y) * (r->x - q->x) / (r->y - q->y);
            if (p[0] > x) inside ^= 1;
        }
    }
    return inside;
}

namespace {
// All pairs of edges of a ring that meet badly (stops early once `limit` pairs are found).
std::vector<std::pair<int, int>> findBadPairs(const std::vector<const VertexNode*>& v, size_t limit)
{
    std::vector<std::pair<int, int>> out;
    int n = static_cast<int>(v.size());
    if (n < 3) return out;
    geomindex::Box box = boxOf(v);
    geomindex::SegmentGrid grid;
    grid.init(box, n, marginFor(box));
    for (int i = 0; i < n; ++i) grid.insert(i, v[i]->pt, v[(i + 1) % n]->pt);
    for (int i = 0; i < n && out.size() < limit; ++i) {
        const GeomPoint& a1 = v[i]->pt;
        const GeomPoint& a2 = v[(i + 1) % n]->pt;
        grid.query(a1, a2, [&](int j) {
            if (j <= i) return false;
            if (edgesMeetBadly(a1, a2, v[j]->pt, v[(j + 1) % n]->pt)) out.emplace_back(i, j);
            return out.size() >= limit;
        });
    }
    return out;
}
} // namespace

int isSimplePolygon(const VertexNode* head) { return findBadPairs(toVector(head), 1).empty() ? 1 : 0; }

int isPointInsideByInsertion(const GeomPoint& p, VertexNode* head, int onEdgeAnswer)
{
    std::vector<const VertexNode*> v = toVector(head);
    int n = static_cast<int>(v.size());
    if (n <= 2) return 0;
    for (int i = 0; i < n; ++i)
        if (isPointOnSegment(p, v[i]->pt, v[(i + 1) % n]->pt)) return onEdgeAnswer ? 1 : 0;
    double d0 = getDistance2d(v[0]->pt, p);
    bool farther = true;
    for (int i = 1; i < n && farther; ++i)
        if (!(d0 > getDistance2d(v[0]->pt, v[i]->pt))) farther = false;
    if (farther) return 0;
    double area0 = computePolygonAreaByEars(head);
    if (area0 < kGeomEpsilon) return 0;

    // Edges that already meet badly: an insertion is simple only if it replaces an edge that
    // takes part in every such meeting.
    std::vector<std::pair<int, int>> bad = findBadPairs(v, 3);
    std::vector<int> allowed; // empty with bad pairs means no insertion can be simple
    if (!bad.empty()) {
        for (int e : {bad[0].first, bad[0].second}) {
            bool all = true;
            for (auto& pr : bad)
                if (pr.first != e && pr.second != e) all = false;
            if (all) allowed.push_back(e);
        }
        if (allowed.empty()) return 0;
    }

    std::vector<char> marked(n, 0);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        if (arePointsCollinear(v[i]->pt, v[j]->pt, p, gTolerance)) marked[i] = marked[j] = 1;
    }
    std::vector<std::pair<double, int>> order(n);
    for (int i = 0; i < n; ++i) order[i] = {getDistance2d(v[i]->pt, p) + getDistance2d(v[(i + 1) % n]->pt, p), i};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    geomindex::Box box = boxOf(v);
    box.add(p[0], p[1]);
    geomindex::SegmentGrid grid;
    grid.init(box, n, marginFor(box));
    for (int i = 0; i < n; ++i) grid.insert(i, v[i]->pt, v[(i + 1) % n]->pt);

    for (const auto& entry : order) {
        const int e = entry.second; // a plain variable: clang 14 cannot capture a binding
        int f = (e + 1) % n;
        if (marked[e] && marked[f]) continue;
        bool simple = true;
        if (!bad.empty() && std::find(allowed.begin(), allowed.end(), e) == allowed.end()) simple = false;
        const GeomPoint& q = v[e]->pt;
        const GeomPoint& r = v[f]->pt;
        for (int side = 0; side < 2 && simple; ++side) {
            const GeomPoint& s1 = side == 0 ? q : p;
            const GeomPoint& s2 = side == 0 ? p : r;
            grid.query(s1, s2, [&](int k) {
                if (k == e) return false;
                if (edgesMeetBadly(s1, s2, v[k]->pt, v[(k + 1) % n]->pt)) {
                    simple = false;
                    return true;
                }
                return false;
            });
        }
        if (!simple) {
            marked[e] = marked[f] = 1;
            continue;
        }
        double s = 2.0 * signedPolygonArea(head);
        double s2 = s - cross2(v[0]->pt, q, r) + cross2(v[0]->pt, q, p) + cross2(v[0]->pt, p, r);
        return std::fabs(s2) / 2.0 < area0 ? 1 : 0;
    }
    return 0;
}

// ---------------------------------------------------------------- crossing tests

int segmentCrossesPolygonList(const VertexNode* a, const VertexNode* b, const PolygonNode* list)
{
    for (const PolygonNode* pg = list; pg; pg = pg->next) {
        for (const VertexNode* q = pg->head; q; q = q->next) {
            const VertexNode* r = q->next ? q->next : pg->head;
            if (q == a || q == b || r == a || r == b) continue;
            if (segmentsCross(a->pt, b->pt, q->pt, r->pt)) return 1;
        }
    }
    return 0;
}

int segmentCrossesPolygon(const VertexNode* head, const VertexNode* a, const VertexNode* b, const VertexNode* c)
{
    for (const VertexNode* q = head; q; q = q->next) {
        const VertexNode* r = q->next ? q->next : head;
        if (q == a || q == b || q == c || r == a || r == b || r == c) continue;
        if (segmentsCross(a->pt, c->pt, q->pt, r->pt)) return 1;
    }
    return 0;
}

int segmentCrossesPolygonAwayFromEnds(const VertexNode* head, const VertexNode* a, const VertexNode* b,
                                      const VertexNode* c)
{
    for (const VertexNode* q = head; q; q = q->next) {
        const VertexNode* r = q->next ? q->next : head;
        if (q == a || q == b || q == c || r == a || r == b || r == c) continue;
        if (arePointsCoincident(q->pt, a->pt, 0) || arePointsCoincident(q->pt, c->pt, 0) ||
            arePointsCoincident(r->pt, a->pt, 0) || arePointsCoincident(r->pt, c->pt, 0))
            continue;
        if (segmentsCross(a->pt, c->pt, q->pt, r->pt)) return 1;
    }
    return 0;
}

int segmentCrossesContour(const PolygonNode* refs, const VertexNode* a, const VertexNode* b, const VertexNode* c)
{
    for (const PolygonNode* p = refs; p; p = p->next) {
        const PolygonNode* nq = p->next ? p->next : refs;
        const VertexNode* q = p->head;
        const VertexNode* r = nq->head;
        if (!q || !r) continue;
        if (q == a || q == b || q == c || r == a || r == b || r == c) continue;
        if (segmentsCross(a->pt, c->pt, q->pt, r->pt)) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- point location of many points

namespace {
// A vertex of a ring in plan, for the point functions.
inline GeomPoint inPlan(const std::array<double, 2>& q) { return {q[0], q[1], 0.0}; }
} // namespace

RingPointLocator::RingPointLocator(std::vector<std::array<double, 2>> ring, double tol, Boundary boundary)
    : r_(std::move(ring)), tol_(tol), boundary_(boundary)
{
    int n = static_cast<int>(r_.size());
    if (n == 0) return;
    geomindex::Box b;
    b.reset(r_[0][0], r_[0][1]);
    double maxLen = 0.0, mag = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto& q = r_[i];
        const auto& s = r_[(i + 1) % n];
        b.add(q[0], q[1]);
        maxLen = std::max(maxLen, getDistance2d(inPlan(q), inPlan(s)));
        mag = std::max({mag, std::fabs(q[0]), std::fabs(q[1])});
    }
    // pointInPolygon's on-edge test passes a point up to sqrt(t (2L + t)) / 2 off a segment
    // of length L; the distance test up to t (twice that leaves room for rounding).
    margin_ =
        boundary_ == Boundary::WithinTolerance ? 2.0 * tol_ : std::sqrt(tol_ * (2.0 * maxLen + tol_)) / 2.0 + tol_;
    // Far more than the rounding of an interpolated abscissa: edges decided by their x span
    // alone are decided as the exact test would.
    slack_ = 1e-9 * (mag + 1.0);
    grid_.init(b, n, margin_ + slack_);
    for (int i = 0; i < n; ++i) grid_.insert(i, inPlan(r_[i]), inPlan(r_[(i + 1) % n]));

    for (const auto& q : r_) ys_.push_back(q[1]);
    std::sort(ys_.begin(), ys_.end());
    ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());
    leaves_ = static_cast<int>(ys_.size()) - 1;
    if (leaves_ <= 0) return;
    // Each edge with a y span goes into the nodes that cover its elementary spans exactly.
    auto spanOf = [&](int i, int& lo, int& hi) {
        double y0 = r_[i][1], y1 = r_[(i + 1) % n][1];
        if (y0 == y1) return false;
        lo = static_cast<int>(std::lower_bound(ys_.begin(), ys_.end(), std::min(y0, y1)) - ys_.begin());
        hi = static_cast<int>(std::lower_bound(ys_.begin(), ys_.end(), std::max(y0, y1)) - ys_.begin()) - 1;
        return true;
    };
    auto forNodes = [&](int lo, int hi, auto&& f) {
        for (int l = lo + leaves_, h = hi + leaves_ + 1; l < h; l >>= 1, h >>= 1) {
            if (l & 1) f(l++);
            if (h & 1) f(--h);
        }
    };
    nodeStart_.assign(2 * leaves_ + 1, 0);
    for (int i = 0; i < n; ++i) {
        int lo, hi;
        if (spanOf(i, lo, hi)) forNodes(lo, hi, [&](int k) { ++nodeStart_[k + 1]; });
    }
    for (int k = 0; k < 2 * leaves_; ++k) nodeStart_[k + 1] += nodeStart_[k];
    entries_.resize(nodeStart_[2 * leaves_]);
    std::vector<int> fill(nodeStart_.begin(), nodeStart_.end() - 1);
    for (int i = 0; i < n; ++i) {
        int lo, hi;
        if (!spanOf(i, lo, hi)) continue;
        double x0 = r_[i][0], x1 = r_[(i + 1) % n][0];
        Entry e{std::max(x0, x1), std::min(x0, x1), 0.0, i};
        forNodes(lo, hi, [&](int k) { entries_[fill[k]++] = e; });
    }
    for (int k = 0; k < 2 * leaves_; ++k) {
        auto first = entries_.begin() + nodeStart_[k], last = entries_.begin() + nodeStart_[k + 1];
        std::sort(first, last, [](const Entry& a, const Entry& c) {
            return a.maxx < c.maxx || (a.maxx == c.maxx && a.edge < c.edge);
        });
        double m = std::numeric_limits<double>::infinity();
        for (auto it = last; it != first;) {
            --it;
            m = std::min(m, it->minx);
            it->suffixMin = m;
        }
    }
}

int RingPointLocator::locate(const GeomPoint& p, int onBoundaryAnswer) const
{
    if (r_.empty()) return 0;
    if (onBoundary(p)) return onBoundaryAnswer;
    return crossingParity(p);
}

bool RingPointLocator::onBoundary(const GeomPoint& p) const
{
    int n = static_cast<int>(r_.size());
    return grid_.query(p, p, [&](int i) {
        const GeomPoint q = inPlan(r_[i]);
        const GeomPoint s = inPlan(r_[(i + 1) % n]);
        double lo = std::min(q[0], s[0]) - margin_, hi = std::max(q[0], s[0]) + margin_;
        if (p[0] < lo || p[0] > hi) return false;
        if (boundary_ == Boundary::AsPointInPolygon) return isPointOnSegment2d(p, q, s, tol_) != 0;
        return squaredDistanceToSegment(p, q, s) <= tol_ * tol_;
    });
}

// The crossing-number test of one edge whose y span holds p[1].
bool RingPointLocator::crossesLeftOf(int edge, const GeomPoint& p) const
{
    const std::array<double, 2>& q = r_[edge];
    const std::array<double, 2>& s = r_[(edge + 1) % r_.size()];
    double x = q[0] + (p[1] - q[1]) * (s[0] - q[0]) / (s[1] - q[1]);
    return p[0] > x;
}

int RingPointLocator::crossingParity(const GeomPoint& p) const
{
    // The elementary span (ys_[i], ys_[i + 1]] that holds p[1]; the edges whose half-open y
    // span (lower, upper] holds it are those of the nodes above that leaf.
    int i = static_cast<int>(std::lower_bound(ys_.begin(), ys_.end(), p[1]) - ys_.begin()) - 1;
    if (i < 0 || i >= leaves_) return 0;
    int inside = 0;
    for (int k = i + leaves_; k >= 1; k >>= 1) {
        auto first = entries_.begin() + nodeStart_[k], last = entries_.begin() + nodeStart_[k + 1];
        // Edges wholly to the left cross the ray; those wholly to the right do not.
        auto mid = std::lower_bound(first, last, p[0] - slack_, [](const Entry& e, double x) { return e.maxx < x; });
        inside ^= static_cast<int>((mid - first) & 1);
        for (auto it = mid; it != last && it->suffixMin <= p[0] + slack_; ++it)
            if (it->minx <= p[0] + slack_ && crossesLeftOf(it->edge, p)) inside ^= 1;
    }
    return inside;
}

// ---------------------------------------------------------------- common area

namespace {

struct WorkVertex {
    GeomPoint p;
    unsigned char mark;
    int index;   // running number over both polygons
    int flag;    // edge to the next vertex lies inside the other polygon
    int partner; // coinciding vertex of the other polygon, or -1
};

using WorkRing = std::vector<WorkVertex>;

struct Crossing {
    double t; // along the edge
    int id;   // the crossing, shared by the two edges that make it
};

bool samePoint2d(const GeomPoint& a, const GeomPoint& b)
{
    return std::fabs(a[0] - b[0]) <= kLibraryTol[0] && std::fabs(a[1] - b[1]) <= kLibraryTol[0];
}

// Inserts the crossings of every edge, in order along the edge, skipping those that are
// already a vertex of the (sub-)edge they fall on; vertexOf[id] receives the vertex that
// stands for each crossing on this ring.
WorkRing insertCrossings(const std::vector<const VertexNode*>& v, std::vector<std::vector<Crossing>>& cross,
                         const std::vector<std::array<double, 2>>& where, std::vector<int>& vertexOf)
{
    WorkRing out;
    int n = static_cast<int>(v.size());
    std::vector<int> startOf(n);
    out.reserve(n + where.size());
    for (int i = 0; i < n; ++i) {
        const GeomPoint& a = v[i]->pt;
        const GeomPoint& b = v[(i + 1) % n]->pt;
        out.push_back({{a[0], a[1], a[2]}, v[i]->mark, 0, 0, -1});
        int startIdx = static_cast<int>(out.size()) - 1;
        startOf[i] = startIdx;
        auto& cs = cross[i];
        std::stable_sort(cs.begin(), cs.end(), [](const Crossing& x, const Crossing& y) { return x.t < y.t; });
        int lastIdx = startIdx;
        for (const Crossing& c : cs) {
            double p[3] = {where[c.id][0], where[c.id][1], 0.0};
            if (samePoint2d(p, out[lastIdx].p)) {
                vertexOf[c.id] = lastIdx;
                continue;
            }
            if (samePoint2d(p, b)) {
                vertexOf[c.id] = -2 - i; // the start of the next edge, resolved below
                continue;
            }
            p[2] = a[2] + std::clamp(c.t, 0.0, 1.0) * (b[2] - a[2]);
            out.push_back({{p[0], p[1], p[2]}, v[i]->mark, 0, 0, -1});
            lastIdx = static_cast<int>(out.size()) - 1;
            vertexOf[c.id] = lastIdx;
        }
    }
    for (int& x : vertexOf)
        if (x <= -2) x = startOf[(-2 - x + 1) % n];
    return out;
}

// An edge is inside when its middle is, and more than the tolerance off O's edges: the
// sum-of-distances test of pointInPolygon passes points up to sqrt(tol L / 2) off an edge of
// length L, and a piece whose edges on F all test as boundary is never traced.
// *along: the edges whose middle lies on O's boundary.
int classifyEdges(WorkRing& f, const WorkRing& o, int* along)
{
    std::vector<std::array<double, 2>> ring;
    ring.reserve(o.size());
    for (const WorkVertex& w : o) ring.push_back({w.p[0], w.p[1]});
    RingPointLocator loc(std::move(ring), gTolerance, RingPointLocator::Boundary::WithinTolerance);
    int n = static_cast<int>(f.size()), inside = 0;
    *along = 0;
    for (int i = 0; i < n; ++i) {
        const GeomPoint& a = f[i].p;
        const GeomPoint& b = f[(i + 1) % n].p;
        double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        int where = loc.locate(m, 2);
        f[i].flag = where == 1 ? 1 : 0;
        inside += f[i].flag;
        *along += where == 2;
    }
    return inside;
}

// For each vertex of `from`, the first vertex of `to` that coincides with it in plan.
void findPartners(WorkRing& from, const WorkRing& to)
{
    // The vertices of `to` sorted by cell (one flat array: a map of small vectors cost more
    // in allocations than the search itself); a vertex looks in its cell and the eight around.
    double cs = std::max(gTolerance, 1e-12) * 4.0;
    struct CellEntry {
        long long cx, cy;
        int j;
        bool operator<(const CellEntry& o) const { return std::tie(cx, cy, j) < std::tie(o.cx, o.cy, o.j); }
    };
    // Far or non-finite coordinates share the outermost cells (no overflow of the cell index, and
    // room for the neighbours' +-1): the exact test below decides.
    auto cell = [&](double v) {
        double q = std::floor(v / cs);
        constexpr double kLimit = 4.0e18;
        if (!(q > -kLimit)) return static_cast<long long>(-kLimit);
        if (!(q < kLimit)) return static_cast<long long>(kLimit);
        return static_cast<long long>(q);
    };
    std::vector<CellEntry> cells;
    cells.reserve(to.size());
    for (int j = 0; j < static_cast<int>(to.size()); ++j) cells.push_back({cell(to[j].p[0]), cell(to[j].p[1]), j});
    std::sort(cells.begin(), cells.end());
    for (WorkVertex& w : from) {
        if (w.partner >= 0) continue;
        long long cx = cell(w.p[0]);
        long long cy = cell(w.p[1]);
        int best = -1;
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                CellEntry first{cx + dx, cy + dy, std::numeric_limits<int>::min()};
                for (auto it = std::lower_bound(cells.begin(), cells.end(), first);
                     it != cells.end() && it->cx == first.cx && it->cy == first.cy; ++it)
                    if ((best < 0 || it->j < best) && arePointsCoincident(w.p, to[it->j].p, 0)) best = it->j;
            }
        w.partner = best;
    }
}

} // namespace

namespace {

// The walk keeps the common area on its left: a clockwise input is taken counter-clockwise
// (first vertex first, each mark moving with its edge), else the walk would trace a union.
std::vector<const VertexNode*> orientedCopy(const VertexNode* head, std::vector<VertexNode>& store)
{
    for (const VertexNode* v = head; v; v = v->next) store.push_back(*v);
    size_t n = store.size();
    if (n >= 3 && signedPolygonArea(head) < 0.0) {
        std::vector<VertexNode> r;
        r.push_back(store[0]);
        for (size_t i = n - 1; i >= 1; --i) r.push_back(store[i]);
        for (size_t k = 0; k < n; ++k) r[k].mark = store[k + 1 < n ? n - k - 1 : 0].mark;
        store.swap(r);
    }
    std::vector<const VertexNode*> out;
    for (const VertexNode& v : store) out.push_back(&v);
    return out;
}

// Crossings of every edge of A with every edge of B, as segments in plan: each edge gets its
// crossings with their parameter along it, `where` the crossing points by id.
void findCrossings(const std::vector<const VertexNode*>& va, const std::vector<const VertexNode*>& vb,
                   std::vector<std::vector<Crossing>>& crossA, std::vector<std::vector<Crossing>>& crossB,
                   std::vector<std::array<double, 2>>& where)
{
    int na = static_cast<int>(va.size()), nb = static_cast<int>(vb.size());
    crossA.assign(na, {});
    crossB.assign(nb, {});
    geomindex::Box box = boxOf(vb);
    geomindex::SegmentGrid grid;
    grid.init(box, nb, marginFor(box));
    for (int j = 0; j < nb; ++j) grid.insert(j, vb[j]->pt, vb[(j + 1) % nb]->pt);
    for (int i = 0; i < na; ++i) {
        const GeomPoint& a1 = va[i]->pt;
        const GeomPoint& a2 = va[(i + 1) % na]->pt;
        double la2 = (a2[0] - a1[0]) * (a2[0] - a1[0]) + (a2[1] - a1[1]) * (a2[1] - a1[1]);
        grid.query(a1, a2, [&](int j) {
            const GeomPoint& b1 = vb[j]->pt;
            const GeomPoint& b2 = vb[(j + 1) % nb]->pt;
            GeomPoint x;
            if (!intersectLines2d(a1, a2, b1, b2, x, kLibraryTol, 1)) return false;
            double lb2 = (b2[0] - b1[0]) * (b2[0] - b1[0]) + (b2[1] - b1[1]) * (b2[1] - b1[1]);
            double ta = ((x[0] - a1[0]) * (a2[0] - a1[0]) + (x[1] - a1[1]) * (a2[1] - a1[1])) / la2;
            double tb = ((x[0] - b1[0]) * (b2[0] - b1[0]) + (x[1] - b1[1]) * (b2[1] - b1[1])) / lb2;
            int id = static_cast<int>(where.size());
            where.push_back({x[0], x[1]});
            crossA[i].push_back({ta, id});
            crossB[j].push_back({tb, id});
            return false;
        });
    }
}

// A crossing's two vertices are partners; other vertices pair by coincidence.
void pairPartners(WorkRing& F, WorkRing& O, const std::vector<int>& twinF, const std::vector<int>& twinO)
{
    for (size_t c = 0; c < twinF.size(); ++c) {
        if (twinF[c] < 0 || twinO[c] < 0) continue;
        if (F[twinF[c]].partner < 0) F[twinF[c]].partner = twinO[c];
        if (O[twinO[c]].partner < 0) O[twinO[c]].partner = twinF[c];
    }
    findPartners(F, O);
    findPartners(O, F);
}

struct PieceVertex {
    GeomPoint p;
    unsigned char mark;
    int index;
};

// Shoelace area in plan, relative to the first vertex.
double ringArea(const WorkRing& r)
{
    double s = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        const GeomPoint& a = r[i].p;
        const GeomPoint& b = r[(i + 1) % r.size()].p;
        s += (a[0] - r[0].p[0]) * (b[1] - r[0].p[1]) - (b[0] - r[0].p[0]) * (a[1] - r[0].p[1]);
    }
    return s / 2.0;
}

VertexNode* pieceToVertexList(const std::vector<PieceVertex>& piece)
{
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    for (const PieceVertex& r : piece) {
        VertexNode* n = newVertexNode(r.p[0], r.p[1], r.p[2], 0, nullptr, r.index, r.mark);
        if (last)
            last->next = n;
        else
            head = n;
        last = n;
    }
    return head;
}

// The common area's boundaries, traced from the flagged edges of F: along F while inside O,
// onto O where the rings meet and O turns further in. seen[] marks the vertices of the walk
// under way, so that a walk that loops is dropped.
class CommonAreaWalk {
public:
    CommonAreaWalk(WorkRing& F, WorkRing& O) : F_(F), O_(O), seen_(F.size() + O.size(), -1) {}

    PolygonNode* run()
    {
        PolygonNode* result = nullptr;
        for (int start = 0; start < static_cast<int>(F_.size()); ++start) {
            if (!F_[start].flag) continue;
            if (!tracePiece(start) || piece_.size() < 3) continue;
            PolygonNode* pg = newPolygonNode(pieceToVertexList(piece_));
            pg->next = result;
            result = pg;
        }
        return result;
    }

private:
    // Follows the boundary from F[start] until it comes back (true) or loops (false).
    bool tracePiece(int start)
    {
        int nF = static_cast<int>(F_.size()), nO = static_cast<int>(O_.size());
        ++walk_;
        piece_.clear();
        bool onF = true;
        int cur = start;
        seen_[F_[cur].index] = walk_;
        piece_.push_back({F_[cur].p, F_[cur].mark, F_[cur].index});
        for (;;) {
            if (onF) F_[cur].flag = 0;
            int nxt = onF ? (cur + 1) % nF : (cur + 1) % nO;
            if (onF && nxt == start) return true;
            if (!onF && (O_[nxt].partner == start ||
                         (O_[nxt].partner < 0 && arePointsCoincident(O_[nxt].p, piece_.front().p, 0))))
                return true;
            int pF = onF ? nxt : O_[nxt].partner;
            int pO = onF ? F_[nxt].partner : nxt;
            if (pF >= 0 && pO >= 0) onF = chooseRing(onF, cur, nxt, pF, pO);
            cur = onF ? pF : pO;
            WorkVertex& w = onF ? F_[cur] : O_[cur];
            if (seen_[w.index] == walk_) return false;
            seen_[w.index] = walk_;
            piece_.push_back({w.p, static_cast<unsigned char>(onF ? w.mark : 0), w.index});
        }
    }

    // At a vertex both rings share, the walk takes the ring whose next edge lies the wider
    // angle counter-clockwise from the way back; on equal angles it takes F.
    bool chooseRing(bool onF, int cur, int nxt, int pF, int pO) const
    {
        int nF = static_cast<int>(F_.size()), nO = static_cast<int>(O_.size());
        const GeomPoint& here = onF ? F_[nxt].p : O_[nxt].p;
        const GeomPoint& back = onF ? F_[cur].p : O_[cur].p;
        double angF = getAngleBetweenDirections(here, back, here, F_[(pF + 1) % nF].p);
        double angO = getAngleBetweenDirections(here, back, here, O_[(pO + 1) % nO].p);
        if (onF) return !(angO > angF);
        return angF >= angO;
    }

    WorkRing& F_;
    WorkRing& O_;
    std::vector<int> seen_;
    int walk_ = 0;
    std::vector<PieceVertex> piece_;
};

} // namespace

PolygonNode* intersectPolygons(VertexNode** pa, VertexNode** pb)
{
    VertexNode* A = pa ? *pa : nullptr;
    VertexNode* B = pb ? *pb : nullptr;
    if (pa) *pa = nullptr;
    if (pb) *pb = nullptr;
    PolygonNode* result = nullptr;
    std::vector<VertexNode> storeA, storeB;
    std::vector<const VertexNode*> va = orientedCopy(A, storeA), vb = orientedCopy(B, storeB);
    if (va.size() >= 3 && vb.size() >= 3) {
        std::vector<std::vector<Crossing>> crossA, crossB;
        std::vector<std::array<double, 2>> where;
        findCrossings(va, vb, crossA, crossB, where);
        std::vector<int> onA(where.size(), -1), onB(where.size(), -1);
        WorkRing ra = insertCrossings(va, crossA, where, onA);
        WorkRing rb = insertCrossings(vb, crossB, where, onB);
        int k = 0;
        for (WorkVertex& w : ra) w.index = k++;
        for (WorkVertex& w : rb) w.index = k++;

        // The walk starts on the ring with edges inside the other: A, else B, else none.
        int alongA = 0, alongB = 0;
        bool fromA = classifyEdges(ra, rb, &alongA) != 0;
        bool any = fromA;
        if (!fromA) {
            for (WorkVertex& w : ra) w.flag = 0;
            any = classifyEdges(rb, ra, &alongB) != 0;
        }
        if (any) {
            WorkRing& F = fromA ? ra : rb;
            WorkRing& O = fromA ? rb : ra;
            pairPartners(F, O, fromA ? onA : onB, fromA ? onB : onA);
            result = CommonAreaWalk(F, O).run();
        } else if (alongA == static_cast<int>(ra.size()) && ringArea(ra) > gTolerance * gTolerance) {
            // Every edge of A runs along B's outline, so the two outlines are one (within the
            // tolerance) and so is the common area; nothing to walk.
            std::vector<PieceVertex> whole;
            for (const WorkVertex& w : ra) whole.push_back({w.p, w.mark, w.index});
            result = newPolygonNode(pieceToVertexList(whole));
        }
    }
    freeVertexList(A);
    freeVertexList(B);
    return result;
}

bool isPolygonInsidePolygon(const VertexNode* a, const VertexNode* b)
{
    if (!a || !b) return false;
    std::vector<const VertexNode*> av, bv;
    for (const VertexNode* v = a; v; v = v->next) av.push_back(v);
    for (const VertexNode* v = b; v; v = v->next) bv.push_back(v);
    for (const VertexNode* v : bv)
        if (pointInPolygon(v->pt, a, 1) == 1) return false;
    bool strictlyInside = false;
    for (const VertexNode* v : av) {
        const int where = pointInPolygon(v->pt, b, 1);
        if (where == 0) return false;
        strictlyInside = strictlyInside || where == 1;
    }
    // Along each edge of A, the stretches between the points where it meets B's boundary.
    const std::size_t na = av.size(), nb = bv.size();
    std::vector<double> at;
    for (std::size_t i = 0; i < na; ++i) {
        const GeomPoint& p = av[i]->pt;
        const GeomPoint& q = av[(i + 1) % na]->pt;
        const double rx = q[0] - p[0], ry = q[1] - p[1], len2 = rx * rx + ry * ry;
        if (len2 <= gTolerance * gTolerance) continue;
        at.assign({0.0, 1.0});
        for (std::size_t j = 0; j < nb; ++j) {
            const GeomPoint& c = bv[j]->pt;
            const GeomPoint& d = bv[(j + 1) % nb]->pt;
            const double sx = d[0] - c[0], sy = d[1] - c[1];
            const double den = rx * sy - ry * sx;
            if (std::fabs(den) > 1e-12) {
                const double qx = c[0] - p[0], qy = c[1] - p[1];
                const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
                if (t > 0 && t < 1 && u >= 0 && u <= 1) at.push_back(t);
            }
            // B's vertices on the edge bound the runs that the edge shares with B.
            if (isPointOnSegment2d(c, p, q, gTolerance)) {
                const double t = ((c[0] - p[0]) * rx + (c[1] - p[1]) * ry) / len2;
                if (t > 0 && t < 1) at.push_back(t);
            }
        }
        std::sort(at.begin(), at.end());
        const double len = std::sqrt(len2);
        for (std::size_t k = 0; k + 1 < at.size(); ++k) {
            if ((at[k + 1] - at[k]) * len <= gTolerance) continue;
            const double t = (at[k] + at[k + 1]) / 2;
            const GeomPoint m{p[0] + t * rx, p[1] + t * ry, 0.0};
            const int where = pointInPolygon(m, b, 1);
            if (where == 0) return false;
            strictlyInside = strictlyInside || where == 1;
        }
    }
    if (strictlyInside) return true;
    // Everything on B's boundary: a point inside A tells whether A covers B's inside or its
    // outside.
    for (std::size_t i = 2; i < na; ++i)
        for (std::size_t j = 0; j + 1 < i; ++j) {
            const GeomPoint m{(av[j]->x + av[j + 1]->x) / 2, (av[j]->y + av[j + 1]->y) / 2, 0.0};
            const GeomPoint p{(av[i]->x + m[0]) / 2, (av[i]->y + m[1]) / 2, 0.0};
            if (pointInPolygon(p, a, 1) == 1) return pointInPolygon(p, b, 1) == 1;
        }
    return true;
}
