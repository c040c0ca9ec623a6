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

namespace {

int (*gUserBreak)() = nullptr;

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

inline double cross2(const double* o, const double* a, const double* b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Two edges meet at a point that is not a shared end (crossing or T-junction).
bool edgesMeetBadly(const double* a1, const double* a2, const double* b1, const double* b2)
{
    double x[3];
    if (!intersectLines2d(a1, a2, b1, b2, x, gGeTol, 1)) return false;
    bool endA = arePointsCoincident(x, a1, 0) || arePointsCoincident(x, a2, 0);
    bool endB = arePointsCoincident(x, b1, 0) || arePointsCoincident(x, b2, 0);
    return !(endA && endB);
}

bool segmentsCross(const double* a1, const double* a2, const double* b1, const double* b2)
{
    double x[3];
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

double squaredDistanceToSegment(const double* p, const double* a, const double* b)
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

void setUserBreakCheck(int (*check)()) { gUserBreak = check; }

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
            const double* q = r.v[r.pv[i]]->pt;
            const double* p = r.v[i]->pt;
            const double* s = r.v[r.nx[i]]->pt;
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
    double pts[9];
    copyPoint(pts, best->pt);
    copyPoint(pts + 3, s->pt);
    copyPoint(pts + 6, t->pt);
    return getPlaneThroughPointArray(pts, a, b, c, d);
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
    if (gUserBreak && gUserBreak()) return -1.0;
    // For a simple polygon the notch filling and the final fan sum to the plan area.
    return std::fabs(signedPolygonArea(head));
}

// ---------------------------------------------------------------- point location

int pointInPolygon(const double* p, const VertexNode* head, int mode)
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
        const double* a1 = v[i]->pt;
        const double* a2 = v[(i + 1) % n]->pt;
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

int isPointInsideByInsertion(const double* p, VertexNode* head, int onEdgeAnswer)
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
        const double* q = v[e]->pt;
        const double* r = v[f]->pt;
        for (int side = 0; side < 2 && simple; ++side) {
            const double* s1 = side == 0 ? q : p;
            const double* s2 = side == 0 ? p : r;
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
        maxLen = std::max(maxLen, getDistance2d(q.data(), s.data()));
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
    for (int i = 0; i < n; ++i) grid_.insert(i, r_[i].data(), r_[(i + 1) % n].data());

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

int RingPointLocator::locate(const double* p, int onBoundaryAnswer) const
{
    if (r_.empty()) return 0;
    if (onBoundary(p)) return onBoundaryAnswer;
    return crossingParity(p);
}

bool RingPointLocator::onBoundary(const double* p) const
{
    int n = static_cast<int>(r_.size());
    return grid_.query(p, p, [&](int i) {
        const double* q = r_[i].data();
        const double* s = r_[(i + 1) % n].data();
        double lo = std::min(q[0], s[0]) - margin_, hi = std::max(q[0], s[0]) + margin_;
        if (p[0] < lo || p[0] > hi) return false;
        if (boundary_ == Boundary::AsPointInPolygon) return isPointOnSegment2d(p, q, s, tol_) != 0;
        return squaredDistanceToSegment(p, q, s) <= tol_ * tol_;
    });
}

// The crossing-number test of one edge whose y span holds p[1].
bool RingPointLocator::crossesLeftOf(int edge, const double* p) const
{
    const double* q = r_[edge].data();
    const double* s = r_[(edge + 1) % r_.size()].data();
    double x = q[0] + (p[1] - q[1]) * (s[0] - q[0]) / (s[1] - q[1]);
    return p[0] > x;
}

int RingPointLocator::crossingParity(const double* p) const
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
    double p[3];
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

bool samePoint2d(const double* a, const double* b)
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
        const double* a = v[i]->pt;
        const double* b = v[(i + 1) % n]->pt;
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
        const double* a = f[i].p;
        const double* b = f[(i + 1) % n].p;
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
        const double* a1 = va[i]->pt;
        const double* a2 = va[(i + 1) % na]->pt;
        double la2 = (a2[0] - a1[0]) * (a2[0] - a1[0]) + (a2[1] - a1[1]) * (a2[1] - a1[1]);
        grid.query(a1, a2, [&](int j) {
            const double* b1 = vb[j]->pt;
            const double* b2 = vb[(j + 1) % nb]->pt;
            double x[3];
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
    const double* p;
    unsigned char mark;
    int index;
};

// Shoelace area in plan, relative to the first vertex.
double ringArea(const WorkRing& r)
{
    double s = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        const double* a = r[i].p;
        const double* b = r[(i + 1) % r.size()].p;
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
        const double* here = onF ? F_[nxt].p : O_[nxt].p;
        const double* back = onF ? F_[cur].p : O_[cur].p;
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

// ---------------------------------------------------------------- hole bridging

namespace {

struct Edge {
    const VertexNode* a;
    const VertexNode* b;
};

struct Hole {
    PolygonNode* node;
    std::vector<VertexNode*> v;
    bool clockwise;
    bool done;
};

// Points by id in a k-d tree built once: the outer contour's references, which a uniform
// grid serves badly when the holes lie far inside (a search round would cover most cells).
class PointTree {
public:
    void build(const std::vector<int>& ids, const std::vector<VertexNode*>& pts)
    {
        // The points' coordinates beside their ids: the searches read one array, not the nodes.
        nodes_.clear();
        nodes_.reserve(ids.size());
        for (int id : ids) nodes_.push_back({{pts[id]->x, pts[id]->y, pts[id]->z}, id});
        boxes_.assign(nodes_.size(), {});
        split(0, static_cast<int>(nodes_.size()), 0);
    }
    // Calls f(id) for every point whose plan distance from p is at most r (and a few more).
    template <class F>
    void queryRadius(const double* p, double r, F&& f) const
    {
        visit(0, static_cast<int>(nodes_.size()), 0, p, r * (1.0 + 1e-9), f);
    }

    // The least getDistance3d from p to a point (infinity without points).
    double nearestDistance(const double* p) const
    {
        double best = std::numeric_limits<double>::infinity();
        nearest(0, static_cast<int>(nodes_.size()), 0, p, best);
        return best;
    }

private:
    const double* at(int k) const { return nodes_[k].p; }
    void nearest(int lo, int hi, int axis, const double* p, double& best) const
    {
        auto offer = [&](int k) {
            double dx = at(k)[0] - p[0], dy = at(k)[1] - p[1];
            if (dx * dx + dy * dy <= best * best * (1.0 + 1e-9)) best = std::min(best, getDistance3d(at(k), p));
        };
        if (hi - lo <= kLeaf) {
            for (int k = lo; k < hi; ++k) offer(k);
            return;
        }
        int mid = (lo + hi) / 2;
        // A subtree whose box lies further in plan than the best so far holds nothing nearer.
        const geomindex::Box& b = boxes_[mid];
        double bx = std::max({b.minx - p[0], 0.0, p[0] - b.maxx}), by = std::max({b.miny - p[1], 0.0, p[1] - b.maxy});
        if (bx * bx + by * by > best * best * (1.0 + 1e-9)) return;
        offer(mid);
        double d = p[axis] - at(mid)[axis];
        // The near side first; the far side only while the splitting line is within reach.
        if (d <= 0) {
            nearest(lo, mid, 1 - axis, p, best);
            if (-d <= best * (1.0 + 1e-9)) nearest(mid + 1, hi, 1 - axis, p, best);
        } else {
            nearest(mid + 1, hi, 1 - axis, p, best);
            if (d <= best * (1.0 + 1e-9)) nearest(lo, mid, 1 - axis, p, best);
        }
    }
    void split(int lo, int hi, int axis)
    {
        if (hi - lo <= kLeaf) return;
        int mid = (lo + hi) / 2;
        std::nth_element(nodes_.begin() + lo, nodes_.begin() + mid, nodes_.begin() + hi,
                         [&](const Node& a, const Node& b) { return a.p[axis] < b.p[axis]; });
        geomindex::Box& b = boxes_[mid];
        b.reset(nodes_[lo].p[0], nodes_[lo].p[1]);
        for (int k = lo + 1; k < hi; ++k) b.add(nodes_[k].p[0], nodes_[k].p[1]);
        split(lo, mid, 1 - axis);
        split(mid + 1, hi, 1 - axis);
    }
    template <class F>
    void visit(int lo, int hi, int axis, const double* p, double r, F& f) const
    {
        if (hi - lo <= kLeaf) {
            for (int k = lo; k < hi; ++k) {
                double dx = at(k)[0] - p[0], dy = at(k)[1] - p[1];
                if (dx * dx + dy * dy <= r * r) f(nodes_[k].id);
            }
            return;
        }
        int mid = (lo + hi) / 2;
        double d = p[axis] - at(mid)[axis];
        double dx = at(mid)[0] - p[0], dy = at(mid)[1] - p[1];
        if (dx * dx + dy * dy <= r * r) f(nodes_[mid].id);
        if (d <= r) visit(lo, mid, 1 - axis, p, r, f);
        if (-d <= r) visit(mid + 1, hi, 1 - axis, p, r, f);
    }
    static constexpr int kLeaf = 8;
    struct Node {
        double p[3];
        int id;
    };
    std::vector<Node> nodes_;
    std::vector<geomindex::Box> boxes_; // of each subtree, at its middle point
};

// Joins the holes one at a time, each by the closest visible pair of a hole vertex and a
// reference of the contour built so far (the earliest in the contour, then hole, then vertex
// on equal distances), spliced in at that reference.
//
// Every hole vertex keeps either a lower bound of its distance to the result (the nearest
// reference, visible or not) or, once evaluated, its nearest visible reference (the earliest
// in the result on equal distances). A heap on those keys finds the closest pair without
// evaluating the hole vertices that are far from the result.
class HoleBridger {
public:
    explicit HoleBridger(PolygonNode* rings) : rings_(rings)
    {
        startWithOuterContour();
        collectHoles();
        // Without holes there is nothing to bridge: no edge index, no search structures.
        if (hv_.empty()) return;
        indexInputEdges();
        seedHeap();
    }

    // Bridges every hole it can reach; returns how many are left.
    size_t run()
    {
        size_t remaining = holes_.size();
        while (remaining > 0) {
            int win = findHoleBridge();
            if (win < 0) break;
            const int hk = hv_[win].k, hj = hv_[win].j;
            const double bd = hv_[win].key;
            VertexNode* h = holes_[hk].v[hj];
            int g = leastTurningReference(hv_[win].ref, h, bd);
            std::vector<int> added = spliceHole(holes_[hk], hj, g);
            --remaining;
            moveRingAfterOuter(holes_[hk].node);
            offerNewReferences(h, added);
        }
        return remaining;
    }

    // The result as a list of references to the input vertices.
    PolygonNode* contour() const
    {
        PolygonNode* out = nullptr;
        PolygonNode* last = nullptr;
        for (int id : res_) {
            PolygonNode* p = newPolygonNode(refVertex_[id]);
            if (last)
                last->next = p;
            else
                out = p;
            last = p;
        }
        return out;
    }

private:
    struct HoleVertex {
        int k, j;
        bool evaluated;
        double key; // lower bound, or the distance of the best visible reference
        int ref;
        unsigned version;
    };
    using Entry = std::tuple<double, int, unsigned>; // key, hole vertex, version
    static constexpr double kInf = std::numeric_limits<double>::infinity();

    // Edges of every input ring, for the crossing tests of the bridges.
    void indexInputEdges()
    {
        for (PolygonNode* p = rings_; p; p = p->next)
            for (VertexNode* q = p->head; q; q = q->next) {
                edges_.push_back({q, q->next ? q->next : p->head});
                allPts_.push_back(q);
            }
        box_ = boxOf(allPts_);
        margin_ = marginFor(box_);
        // Coarse cells: the edges of a ring are long beside the gaps between rings, and a
        // bridge's visibility test is cheap beside filing an edge in many small cells.
        edgeGrid_.init(box_, static_cast<int>(edges_.size()) / 16 + 1, margin_);
        for (int i = 0; i < static_cast<int>(edges_.size()); ++i) edgeGrid_.insert(i, edges_[i].a->pt, edges_[i].b->pt);
    }

    bool visible(const VertexNode* g, const VertexNode* h)
    {
        return !edgeGrid_.query(g->pt, h->pt, [&](int i) {
            const Edge& e = edges_[i];
            if (e.a == g || e.b == g || e.a == h || e.b == h) return false;
            return segmentsCross(g->pt, h->pt, e.a->pt, e.b->pt);
        });
    }

    // The outer ring counter-clockwise is the first result; refVertex maps an id to its vertex.
    void startWithOuterContour()
    {
        std::vector<VertexNode*> outer;
        for (VertexNode* q = rings_->head; q; q = q->next) outer.push_back(q);
        if (getPolygonWinding(rings_->head) == 1) std::reverse(outer.begin(), outer.end());
        for (VertexNode* q : outer) {
            res_.push_back(static_cast<int>(refVertex_.size()));
            refVertex_.push_back(q);
        }
        refreshPositions();
    }

    // Positions in the result from `from` on (those before it have not moved).
    void refreshPositions(int from = 0)
    {
        pos_.resize(refVertex_.size(), 0);
        for (int i = from; i < static_cast<int>(res_.size()); ++i) pos_[res_[i]] = i;
    }

    void collectHoles()
    {
        for (PolygonNode* p = rings_->next; p; p = p->next) {
            if (!p->head) continue;
            Hole h{p, {}, getPolygonWinding(p->head) == 1, false};
            for (VertexNode* q = p->head; q; q = q->next) h.v.push_back(q);
            holes_.push_back(std::move(h));
        }
        for (size_t k = 0; k < holes_.size(); ++k)
            for (size_t j = 0; j < holes_[k].v.size(); ++j)
                hv_.push_back({static_cast<int>(k), static_cast<int>(j), false, 0.0, -1, 0});
    }

    void seedHeap()
    {
        // The outer contour's references in a tree; those the bridges add, a few per hole, in
        // a grid that takes insertions.
        outerRefs_.build(res_, refVertex_);
        refGrid_.init(box_, static_cast<int>(allPts_.size()), margin_);
        startRadius_ = refGrid_.cellSize();
        reach_ = 4.0 * refGrid_.extent() + 1.0;
        for (int i = 0; i < static_cast<int>(hv_.size()); ++i) {
            hv_[i].key = nearestDistance(holeVertex(hv_[i]));
            heap_.push({hv_[i].key, i, hv_[i].version});
        }
    }

    const VertexNode* holeVertex(const HoleVertex& x) const { return holes_[x.k].v[x.j]; }

    // The distance in plan alone already puts b further than limit from a (getDistance3d is
    // never below it): the searches skip the square root of most references.
    static bool surelyFarther(const double* a, const double* b, double limit)
    {
        double dx = b[0] - a[0], dy = b[1] - a[1];
        return dx * dx + dy * dy > limit * limit * (1.0 + 1e-9);
    }

    // Every reference within r of p in plan (and a few more), each once.
    template <class F>
    void refsWithin(const double* p, double r, F&& f)
    {
        outerRefs_.queryRadius(p, r, f);
        refGrid_.queryRadius(p, r, f);
    }

    // Distance to the nearest reference, visible or not; asked before any bridge, when every
    // reference is in the tree.
    double nearestDistance(const VertexNode* h) const { return outerRefs_.nearestDistance(h->pt); }

    // The nearest visible reference, searched in growing rings from the lower bound.
    void evaluate(HoleVertex& x)
    {
        const VertexNode* h = holeVertex(x);
        if (tested_.size() < refVertex_.size()) tested_.resize(refVertex_.size() * 2, 0);
        ++testTick_;
        double bd = kInf;
        int bref = -1;
        for (double r = std::max({startRadius_, x.key, 1e-9});; r *= 2.0) {
            std::vector<std::pair<double, int>> cand;
            refsWithin(h->pt, r, [&](int id) {
                if (surelyFarther(refVertex_[id]->pt, h->pt, r)) return;
                double d = getDistance3d(refVertex_[id]->pt, h->pt);
                if (d <= r && tested_[id] != testTick_) cand.push_back({d, id});
            });
            std::sort(cand.begin(), cand.end(), [&](const auto& a, const auto& b) {
                return a.first < b.first || (a.first == b.first && pos_[a.second] < pos_[b.second]);
            });
            for (auto& [d, id] : cand) {
                if (d > bd) break;
                tested_[id] = testTick_;
                if (d == bd && pos_[id] > pos_[bref]) continue;
                if (visible(refVertex_[id], h)) {
                    bd = d;
                    bref = id;
                }
            }
            if (bref >= 0 || r > reach_) break;
        }
        x.evaluated = true;
        x.key = bd;
        x.ref = bref;
    }

    void repush(int i)
    {
        ++hv_[i].version;
        heap_.push({hv_[i].key, i, hv_[i].version});
    }

    // The hole vertex of the closest visible pair; of equal pairs the first in the order
    // references, holes, vertices. -1 when no hole vertex sees the result.
    int findHoleBridge()
    {
        double dstar = kInf;
        std::vector<int> ties;
        while (!heap_.empty()) {
            auto [key, i, ver] = heap_.top();
            HoleVertex& x = hv_[i];
            if (ver != x.version || holes_[x.k].done) {
                heap_.pop();
                continue;
            }
            if (key > dstar || key == kInf) break;
            heap_.pop();
            if (!x.evaluated) {
                evaluate(x);
                repush(i);
                continue;
            }
            dstar = key;
            ties.push_back(i);
        }
        for (int i : ties) heap_.push({hv_[i].key, i, hv_[i].version});
        if (ties.empty()) return -1;
        int win = ties[0];
        for (int i : ties) {
            const HoleVertex& a = hv_[i];
            const HoleVertex& w = hv_[win];
            if (pos_[a.ref] < pos_[w.ref] || (pos_[a.ref] == pos_[w.ref] && (a.k < w.k || (a.k == w.k && a.j < w.j))))
                win = i;
        }
        return win;
    }

    // Among references at the same distance and the same point as g, the one whose outgoing
    // direction turns least towards the hole vertex.
    int leastTurningReference(int g, const VertexNode* h, double bd)
    {
        std::vector<int> same;
        refsWithin(h->pt, bd, [&](int id) {
            if (id != g && !surelyFarther(refVertex_[id]->pt, h->pt, bd) &&
                getDistance3d(refVertex_[id]->pt, h->pt) == bd && pos_[id] > pos_[g])
                same.push_back(id);
        });
        std::sort(same.begin(), same.end(), [&](int a, int b) { return pos_[a] < pos_[b]; });
        auto nextOf = [&](int id) { return refVertex_[res_[(pos_[id] + 1) % res_.size()]]; };
        for (int id : same) {
            if (!arePointsCoincident(refVertex_[id]->pt, refVertex_[g]->pt, 1)) continue;
            if (!visible(refVertex_[id], h)) continue;
            double ag = getAngleBetweenDirections(refVertex_[g]->pt, nextOf(g)->pt, refVertex_[g]->pt, h->pt);
            double ai = getAngleBetweenDirections(refVertex_[id]->pt, nextOf(id)->pt, refVertex_[id]->pt, h->pt);
            if (ai < ag) g = id;
        }
        return g;
    }

    // Splice after g: the hole from vertex hj round to it again (clockwise), a second
    // reference to g. Returns the new reference ids.
    std::vector<int> spliceHole(Hole& hole, int hj, int g)
    {
        std::vector<int> added;
        int m = static_cast<int>(hole.v.size());
        for (int s = 0; s <= m; ++s) {
            int idx = hole.clockwise ? (hj + s) % m : ((hj - s) % m + m) % m;
            added.push_back(static_cast<int>(refVertex_.size()));
            refVertex_.push_back(hole.v[idx]);
        }
        added.push_back(static_cast<int>(refVertex_.size()));
        refVertex_.push_back(refVertex_[g]);
        const int at = pos_[g] + 1;
        res_.insert(res_.begin() + at, added.begin(), added.end());
        refreshPositions(at);
        for (int id : added) refGrid_.insert(id, refVertex_[id]->pt, refVertex_[id]->pt);
        hole.done = true;
        return added;
    }

    // Bridged rings move to just after the outer contour, unbridged ones stay at the end.
    void moveRingAfterOuter(PolygonNode* node)
    {
        if (rings_->next == node) return;
        PolygonNode* p = rings_;
        while (p->next != node) p = p->next;
        p->next = node->next;
        node->next = rings_->next;
        rings_->next = node;
    }

    // The new references can only bring other hole vertices closer.
    void offerNewReferences(const VertexNode* h, const std::vector<int>& added)
    {
        geomindex::Box nb;
        nb.reset(h->x, h->y);
        for (int id : added) nb.add(refVertex_[id]->x, refVertex_[id]->y);
        for (int i = 0; i < static_cast<int>(hv_.size()); ++i) {
            HoleVertex& x = hv_[i];
            if (holes_[x.k].done) continue;
            const VertexNode* q = holeVertex(x);
            double dx = std::max({nb.minx - q->x, 0.0, q->x - nb.maxx});
            double dy = std::max({nb.miny - q->y, 0.0, q->y - nb.maxy});
            double boxDist = std::sqrt(dx * dx + dy * dy);
            if (boxDist > x.key) continue;
            bool changed = false;
            if (!x.evaluated) {
                // The box of the new references bounds their distance from below.
                x.key = boxDist;
                changed = true;
            } else {
                for (int id : added) {
                    double d = getDistance3d(refVertex_[id]->pt, q->pt);
                    if (d > x.key || (d == x.key && x.ref >= 0 && pos_[id] > pos_[x.ref])) continue;
                    if (visible(refVertex_[id], q)) {
                        x.key = d;
                        x.ref = id;
                        changed = true;
                    }
                }
            }
            if (changed) repush(i);
        }
    }

    PolygonNode* rings_;
    std::vector<Edge> edges_;
    std::vector<const VertexNode*> allPts_;
    geomindex::Box box_;
    double margin_ = 0.0;
    geomindex::SegmentGrid edgeGrid_, refGrid_;
    PointTree outerRefs_;
    double startRadius_ = 0.0;
    std::vector<VertexNode*> refVertex_;
    std::vector<int> res_, pos_;
    std::vector<Hole> holes_;
    std::vector<HoleVertex> hv_;
    double reach_ = 0.0;
    std::vector<unsigned> tested_;
    unsigned testTick_ = 0;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
};

} // namespace

PolygonNode* bridgeHolesIntoContour(PolygonNode* rings, int* unbridged)
{
    if (unbridged) *unbridged = 0;
    if (!rings) return nullptr;
    for (PolygonNode* p = rings; p; p = p->next) p->head = removeShortEdges(p->head, gTolerance);
    if (!rings->head) return nullptr;
    HoleBridger bridger(rings);
    size_t remaining = bridger.run();
    if (unbridged) *unbridged = static_cast<int>(remaining);
    return bridger.contour();
}
