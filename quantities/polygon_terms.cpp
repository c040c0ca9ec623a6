#include "quantities/polygon_terms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/box_grid.h"
#include "common/geom.h"
#include "common/geomindex.h"
#include "common/polygon.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "quantities/quantity_items.h"

namespace {

constexpr double kSmallestRectangle = 5.960464477539063e-8; // 2^-24
constexpr double kRayLength = 100000.0;

struct P2 {
    double x, y;
};
inline double dist(P2 a, P2 b) { return std::hypot(b.x - a.x, b.y - a.y); }
// Within the drawing tolerance of the segment. (Measured as a distance: the test by the sum of
// the distances to the ends grows with the length, and took a vertex half a unit off a long
// side for a point on it, losing the sliver of area.)
inline bool onSegment(P2 p, P2 a, P2 b)
{
    const double l = dist(a, b);
    if (l <= gTolerance) return dist(a, p) <= gTolerance || dist(b, p) <= gTolerance;
    const double ux = (b.x - a.x) / l, uy = (b.y - a.y) / l;
    const double along = (p.x - a.x) * ux + (p.y - a.y) * uy;
    const double across = (p.y - a.y) * ux - (p.x - a.x) * uy;
    return std::fabs(across) <= gTolerance && along >= -gTolerance && along <= l + gTolerance;
}
inline bool coincident(P2 a, P2 b) { return std::fabs(a.x - b.x) <= gTolerance && std::fabs(a.y - b.y) <= gTolerance; }

// The cleaning rule for the vertex v with its two successors: 2 removes both successors (a spike
// out and back), 1 the first (three on a straight run), 0 nothing.
int spikeRule(P2 v, P2 a, P2 b)
{
    if (coincident(v, b)) return 2;
    if (onSegment(a, v, b) || onSegment(v, a, b) || onSegment(b, v, a)) return 1;
    return 0;
}

struct Box {
    double x0, y0, x1, y1;
    void add(P2 p)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    Box grown(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    static Box of(P2 a) { return {a.x, a.y, a.x, a.y}; }
};

// The polygon being cut, as a ring of nodes with an index of its edges (each edge filed by its
// start node) and an order label that grows along the ring from its head, so that "later in
// list order" stays a comparison as nodes come and go.
class Ring {
public:
    struct Node {
        P2 p;
        double z;
        int prev, next;
        bool alive;
        double label;
        LooseBoxGrid<int>::Place place;
    };
    std::vector<Node> n;
    int head = -1;
    int count = 0;
    LooseBoxGrid<int> edges;
    // Edges by the direction of their line (modulo pi), in bins: the rays only meet parallel edges.
    std::unordered_map<int64_t, std::vector<int>> directions;
    double binWidth = 1e-6;
    // The same edges in the cells they pass, for the questions along one segment.
    geomindex::CellLayout layout;
    std::vector<std::vector<int>> cells;
    std::vector<unsigned> stamp;
    unsigned stampNow = 0;

    explicit Ring(const VertexNode* list)
    {
        for (const VertexNode* v = list; v; v = v->next) n.push_back({{v->x, v->y}, v->z, 0, 0, true, 0.0, {}});
        count = static_cast<int>(n.size());
        for (int i = 0; i < count; ++i) {
            n[i].prev = (i + count - 1) % count;
            n[i].next = (i + 1) % count;
            n[i].label = i * 1024.0;
        }
        head = count ? 0 : -1;
        binWidth = std::max(gTolerance, 1e-9);
        geomindex::Box box;
        if (count) box.reset(n[0].p.x, n[0].p.y);
        for (const Node& v : n) box.add(v.p.x, v.p.y);
        layout.init(box, std::max(count, 1), 2 * gTolerance);
        cells.resize(layout.cellCount());
        for (int i = 0; i < count; ++i) fileEdge(i);
    }

    P2 at(int i) const { return n[i].p; }
    int next(int i) const { return n[i].next; }
    int prev(int i) const { return n[i].prev; }

    int64_t directionBin(int i) const
    {
        const P2 a = at(i), b = at(next(i));
        double t = std::atan2(b.y - a.y, b.x - a.x);
        if (t < 0) t += gPi;
        if (t >= gPi) t -= gPi;
        return static_cast<int64_t>(std::floor(t / binWidth));
    }
    void fileEdge(int i)
    {
        const P2 a = at(i), b = at(next(i));
        n[i].place = edges.insert(i, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        directions[directionBin(i)].push_back(i);
        const GeomPoint pa{a.x, a.y, 0.0}, pb{b.x, b.y, 0.0};
        layout.forCells(pa, pb, [&](std::size_t c) {
            cells[c].push_back(i);
            return false;
        });
    }
    void unfileEdge(int i)
    {
        const P2 a = at(i), b = at(next(i));
        const GeomPoint pa{a.x, a.y, 0.0}, pb{b.x, b.y, 0.0};
        layout.forCells(pa, pb, [&](std::size_t c) {
            std::vector<int>& v = cells[c];
            auto it = std::find(v.begin(), v.end(), i);
            if (it != v.end()) {
                *it = v.back();
                v.pop_back();
            }
            return false;
        });
        edges.erase(i, n[i].place);
        auto it = directions.find(directionBin(i));
        if (it != directions.end()) {
            std::erase(it->second, i);
            if (it->second.empty()) directions.erase(it);
        }
    }
    // Edges whose boxes may meet the box.
    template <class Fn>
    void edgesNear(const Box& b, Fn&& fn) const
    {
        edges.query(b.x0, b.y0, b.x1, b.y1, [](double) { return 0.0; }, [&](int e) {
            if (!n[e].alive) return;
            const P2 p = at(e), q = at(next(e));
            const Box eb{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
            if (eb.meets(b)) fn(e);
        });
    }
    // Edges in the cells along the segments, each once.
    template <class Fn>
    void edgesAlong(std::initializer_list<std::pair<P2, P2>> segments, Fn&& fn)
    {
        stamp.resize(n.size(), 0);
        ++stampNow;
        for (const auto& [a, b] : segments) {
            const GeomPoint pa{a.x, a.y, 0.0}, pb{b.x, b.y, 0.0};
            layout.forCells(pa, pb, [&](std::size_t c) {
                for (int e : cells[c])
                    if (stamp[e] != stampNow) {
                        stamp[e] = stampNow;
                        if (n[e].alive) fn(e);
                    }
                return false;
            });
        }
    }
    // The other edges whose direction lies within a bin of this one's; stops counting (and
    // gives up the list) beyond `most`.
    int parallelEdges(int i, std::vector<int>& out, std::size_t most) const
    {
        out.clear();
        const int64_t bin = directionBin(i);
        const int64_t wrap = static_cast<int64_t>(std::floor(gPi / binWidth));
        int count = 0;
        for (int64_t shift : {int64_t{0}, int64_t{-wrap}, int64_t{wrap}})
            for (int64_t k = bin + shift - 1; k <= bin + shift + 1; ++k) {
                auto it = directions.find(k);
                if (it == directions.end()) continue;
                for (int e : it->second)
                    if (e != i) {
                        ++count;
                        if (out.size() <= most) out.push_back(e);
                    }
            }
        if (out.size() > most) out.clear();
        return count;
    }

    // Unlinks node i (its edge and the one into it replaced by one edge).
    void remove(int i)
    {
        const int a = prev(i), b = next(i);
        unfileEdge(a);
        unfileEdge(i);
        n[a].next = b;
        n[b].prev = a;
        n[i].alive = false;
        if (head == i) head = b;
        --count;
        fileEdge(a);
    }
    // A new node after `a`, labelled between a and its successor.
    int insertAfter(int a, P2 p, double z)
    {
        const int b = next(a);
        double label = b == head ? n[a].label + 1024.0 : (n[a].label + n[b].label) / 2.0;
        if (!(label > n[a].label) || (b != head && !(label < n[b].label))) {
            relabel();
            label = b == head ? n[a].label + 1024.0 : (n[a].label + n[b].label) / 2.0;
        }
        unfileEdge(a);
        n.push_back({p, z, a, b, true, label, {}});
        const int i = static_cast<int>(n.size()) - 1;
        n[a].next = i;
        n[b].prev = i;
        ++count;
        fileEdge(a);
        fileEdge(i);
        return i;
    }
    void relabel()
    {
        double l = 0.0;
        int i = head;
        for (int k = 0; k < count; ++k, i = next(i), l += 1024.0) n[i].label = l;
        relabelled = true;
    }
    bool relabelled = false;

    // Cleans around the given nodes until no rule applies; every node removed or whose edge
    // changed is reported to `touched` (its position first).
    template <class Touch>
    void clean(std::vector<int> work, Touch&& touched)
    {
        while (!work.empty() && count >= 3) {
            const int v = work.back();
            work.pop_back();
            if (!n[v].alive) continue;
            const int a = next(v), b = next(a);
            const int rule = spikeRule(at(v), at(a), at(b));
            if (rule == 0) continue;
            touched(a);
            remove(a);
            if (rule == 2 && count >= 3 && n[b].alive) {
                touched(b);
                remove(b);
            }
            touched(v);
            // Every triple that held a removed node is looked at again.
            const int p = prev(v);
            work.push_back(prev(p));
            work.push_back(p);
            work.push_back(v);
        }
    }
};

// ---- rectangles --------------------------------------------------------------------------------

struct Candidate {
    bool valid = false;
    double area = 0.0, depth = 0.0;
    P2 a1{}, b1{}; // A' and B'
    Box reach{};   // every point the evaluation looked at
    bool noHit = false;
};

// The rectangle standing on the edge i -> next(i), as the cutting rule finds it.
Candidate evaluateEdge(const Ring& r, int i)
{
    Candidate c;
    const int j = r.next(i);
    const P2 A = r.at(i), B = r.at(j);
    c.reach = Box::of(A);
    c.reach.add(B);
    const double len = dist(A, B);
    if (len <= 0.0) return c;
    // Another vertex on the edge.
    bool vertexOn = false;
    r.edgesNear(c.reach.grown(2 * gTolerance), [&](int e) {
        if (e != i && e != j && onSegment(r.at(e), A, B)) vertexOn = true;
        const int f = r.next(e);
        if (f != i && f != j && onSegment(r.at(f), A, B)) vertexOn = true;
    });
    if (vertexOn) return c;
    // Few parallel edges are tried one by one; many (an orthogonal plan) through the index.
    constexpr std::size_t kFewParallel = 24;
    std::vector<int> parallel;
    const int parallels = r.parallelEdges(i, parallel, kFewParallel);
    if (parallels == 0) {
        c.noHit = true;
        return c;
    }
    const P2 u{(B.x - A.x) / len, (B.y - A.y) / len};
    const P2 nrm{-u.y, u.x};
    const double sinTolerance = std::sin(gTolerance);
    // The nearest parallel edge that the ray from `from` meets; growing boxes along the ray.
    auto castRay = [&](P2 from) {
        double best = HUGE_VAL;
        auto tryEdge = [&](int e) {
            const P2 p = r.at(e), q = r.at(r.next(e));
            if (coincident(p, A) || coincident(p, B) || coincident(q, A) || coincident(q, B)) return;
            const double l = dist(p, q);
            if (l <= 0.0) return;
            const double cross = ((q.x - p.x) * u.y - (q.y - p.y) * u.x) / l;
            if (std::fabs(cross) > sinTolerance) return; // not parallel
            const double t = (p.x - from.x) * nrm.x + (p.y - from.y) * nrm.y;
            if (t < -gTolerance || t > kRayLength + gTolerance) return;
            const P2 hit{from.x + nrm.x * t, from.y + nrm.y * t};
            if (!onSegment(hit, p, q)) return;
            best = std::min(best, std::max(t, 0.0));
        };
        if (!parallel.empty()) {
            for (int e : parallel) tryEdge(e);
            if (best != HUGE_VAL) c.reach.add({from.x + nrm.x * best, from.y + nrm.y * best});
            else c.reach.add({from.x + nrm.x * kRayLength, from.y + nrm.y * kRayLength});
            return best;
        }
        for (double reach = std::max(len, 16 * gTolerance);; reach *= 2) {
            const double lim = std::min(reach, kRayLength);
            const P2 to{from.x + nrm.x * lim, from.y + nrm.y * lim};
            Box b = Box::of(from);
            b.add(to);
            r.edgesNear(b.grown(2 * gTolerance), tryEdge);
            if (best <= lim || lim >= kRayLength) {
                c.reach.add({from.x + nrm.x * std::min(best, lim), from.y + nrm.y * std::min(best, lim)});
                return best;
            }
        }
    };
    const double w = castRay(A);
    const double uB = castRay(B);
    if (w == HUGE_VAL || uB == HUGE_VAL) {
        c.noHit = true;
        return c;
    }
    if (w < gTolerance || uB < gTolerance) return c;
    const double d = std::max(w, uB);
    c.a1 = {A.x + nrm.x * d, A.y + nrm.y * d};
    c.b1 = {B.x + nrm.x * d, B.y + nrm.y * d};
    c.reach.add(c.a1);
    c.reach.add(c.b1);
    auto onSomeEdge = [&](P2 p) {
        bool on = false;
        r.edgesNear(Box::of(p).grown(2 * gTolerance), [&](int e) {
            if (!on && onSegment(p, r.at(e), r.at(r.next(e)))) on = true;
        });
        return on;
    };
    if (!onSomeEdge(c.b1) || !onSomeEdge(c.a1)) return c;
    const double area = len * d;
    if (area < kSmallestRectangle) return c;
    // Empty: no edge end or middle inside, no edge through it other than along a side.
    bool empty = true;
    auto local = [&](P2 p) { return P2{(p.x - A.x) * u.x + (p.y - A.y) * u.y, (p.x - A.x) * nrm.x + (p.y - A.y) * nrm.y}; };
    auto inside = [&](P2 s) { return s.x > gTolerance && s.x < len - gTolerance && s.y > gTolerance && s.y < d - gTolerance; };
    Box rect = Box::of(A);
    rect.add(B);
    rect.add(c.a1);
    rect.add(c.b1);
    r.edgesNear(rect.grown(2 * gTolerance), [&](int e) {
        if (!empty) return;
        const P2 p = local(r.at(e)), q = local(r.at(r.next(e)));
        const P2 m{(p.x + q.x) / 2, (p.y + q.y) / 2};
        if (inside(p) || inside(q) || inside(m)) {
            empty = false;
            return;
        }
        // The part of the edge within the rectangle (parametric clipping).
        double t0 = 0.0, t1 = 1.0;
        const double dx = q.x - p.x, dy = q.y - p.y;
        auto clip = [&](double den, double num) {
            if (den == 0.0) return num >= 0.0;
            const double t = num / den;
            if (den > 0) t1 = std::min(t1, t);
            else t0 = std::max(t0, t);
            return t0 <= t1;
        };
        if (!clip(-dx, p.x) || !clip(dx, len - p.x) || !clip(-dy, p.y) || !clip(dy, d - p.y)) return;
        const P2 s{p.x + dx * t0, p.y + dy * t0}, f{p.x + dx * t1, p.y + dy * t1};
        if (dist(s, f) <= gTolerance) return; // touches at one point
        auto side = [&](double v, double at) { return std::fabs(v - at) <= gTolerance; };
        const bool along = (side(s.y, 0) && side(f.y, 0)) || (side(s.y, d) && side(f.y, d)) ||
                           (side(s.x, 0) && side(f.x, 0)) || (side(s.x, len) && side(f.x, len));
        if (!along) empty = false;
    });
    if (!empty) return c;
    c.valid = true;
    c.area = area;
    c.depth = d;
    return c;
}

void cutRectangles(Ring& r, PolygonDecomposition& out)
{
    struct Entry {
        double area, label;
        int node;
        unsigned version;
        bool operator<(const Entry& o) const { return area != o.area ? area < o.area : label < o.label; }
    };
    std::vector<Candidate> cand(r.n.size());
    std::vector<unsigned> version(r.n.size(), 0);
    std::vector<LooseBoxGrid<int>::Place> place(r.n.size());
    std::vector<char> filed(r.n.size(), 0);
    LooseBoxGrid<int> reach;
    std::unordered_set<int> noHit;
    std::priority_queue<Entry> heap;

    auto grow = [&](std::size_t size) {
        if (cand.size() >= size) return;
        cand.resize(size);
        version.resize(size, 0);
        place.resize(size);
        filed.resize(size, 0);
    };
    auto drop = [&](int i) {
        if (filed[i]) reach.erase(i, place[i]);
        filed[i] = 0;
        noHit.erase(i);
        ++version[i];
    };
    auto evaluate = [&](int i) {
        grow(r.n.size());
        drop(i);
        if (!r.n[i].alive) return;
        cand[i] = evaluateEdge(r, i);
        const Box b = cand[i].reach.grown(2 * gTolerance);
        place[i] = reach.insert(i, b.x0, b.y0, b.x1, b.y1);
        filed[i] = 1;
        if (cand[i].noHit) noHit.insert(i);
        if (cand[i].valid) heap.push({cand[i].area, r.n[i].label, i, version[i]});
    };
    for (int k = 0, i = r.head; k < r.count; ++k, i = r.next(i)) evaluate(i);

    while (r.count >= 4) {
        while (!heap.empty() && (heap.top().version != version[heap.top().node] || !r.n[heap.top().node].alive))
            heap.pop();
        if (heap.empty()) break;
        const int a = heap.top().node;
        heap.pop();
        const Candidate c = cand[a];
        const int b = r.next(a);
        const P2 A = r.at(a), B = r.at(b);
        PolygonTerm t;
        t.width = dist(c.a1, c.b1);
        t.depth = dist(c.b1, B);
        t.corners = {{{c.a1.x, c.a1.y, r.n[a].z}, {c.b1.x, c.b1.y, r.n[b].z}, {B.x, B.y, r.n[b].z}, {A.x, A.y, r.n[a].z}}};
        out.terms.push_back(t);

        // A -> B becomes A -> A' -> B' -> B.
        Box changed = c.reach;
        std::vector<int> touched{a};
        r.relabelled = false;
        const int a1 = r.insertAfter(a, c.a1, r.n[a].z);
        const int b1 = r.insertAfter(a1, c.b1, r.n[b].z);
        touched.push_back(a1);
        touched.push_back(b1);
        r.clean({r.prev(a), a, a1, b1, b, r.prev(r.prev(a))}, [&](int i) {
            changed.add(r.at(i));
            touched.push_back(i);
        });
        grow(r.n.size());
        std::unordered_set<int> again(touched.begin(), touched.end());
        for (int i : touched)
            if (r.n[i].alive) again.insert(r.prev(i));
        const Box q = changed.grown(4 * gTolerance);
        reach.query(q.x0, q.y0, q.x1, q.y1, [](double) { return 0.0; }, [&](int i) {
            if (cand[i].reach.grown(2 * gTolerance).meets(q)) again.insert(i);
        });
        for (int i : noHit) again.insert(i);
        if (r.relabelled) {
            // Labels moved: every entry of the heap is stale.
            for (int k = 0, i = r.head; k < r.count; ++k, i = r.next(i)) again.insert(i);
        }
        for (int i : again) {
            if (r.n[i].alive)
                evaluate(i);
            else
                drop(i);
        }
    }
}

// ---- triangles ---------------------------------------------------------------------------------

// Whether the vertex a starts an ear a, b, c; its sine when it does.
bool isEar(Ring& r, int a, double& sine, Box& looked)
{
    const int b = r.next(a), c = r.next(b);
    const P2 A = r.at(a), B = r.at(b), C = r.at(c);
    looked = Box::of(A);
    looked.add(B);
    looked.add(C);
    const double ab = dist(A, B), bc = dist(B, C);
    if (ab <= 0.0 || bc <= 0.0) return false;
    // Counter-clockwise from B->C to B->A.
    const double ux = (C.x - B.x) / bc, uy = (C.y - B.y) / bc, vx = (A.x - B.x) / ab, vy = (A.y - B.y) / ab;
    sine = ux * vy - uy * vx;
    if (sine < gTolerance) return false;
    // Strictly inside the triangle, beyond the tolerance from each side.
    auto inTriangle = [&](P2 p) {
        auto side = [&](P2 u, P2 v) {
            const double l = dist(u, v);
            return ((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x)) / l;
        };
        return side(A, B) > gTolerance && side(B, C) > gTolerance && side(C, A) > gTolerance;
    };
    // A vertex inside that no edge reaches across a side hangs on A or C: the ring then leaves
    // A backwards, or C forwards, into the triangle. Such a triangle is no ear.
    const double reach = 0.25 * std::min({ab, bc, dist(A, C)});
    auto entersAt = [&](P2 from, P2 to) {
        const double l = dist(from, to);
        if (l <= 0.0) return false;
        const double s = std::min(1.0, reach / l);
        return inTriangle({from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s});
    };
    if (r.count > 3 && (entersAt(A, r.at(r.prev(a))) || entersAt(C, r.at(r.next(c))))) return false;
    bool ok = true;
    r.edgesAlong({{A, B}, {B, C}, {A, C}}, [&](int e) {
        if (!ok) return;
        const int f = r.next(e);
        if (e == b || f == b) return; // touches B
        const P2 p = r.at(e), q = r.at(f);
        if (coincident(p, B) || coincident(q, B)) return;
        if ((onSegment(p, A, B) && onSegment(q, A, B)) || (onSegment(p, B, C) && onSegment(q, B, C))) {
            ok = false;
            return;
        }
        GeomPoint x;
        if (intersectLines2d({A.x, A.y, 0.0}, {C.x, C.y, 0.0}, {p.x, p.y, 0.0}, {q.x, q.y, 0.0}, x, gGeTol, 1)) {
            const P2 hit{x[0], x[1]};
            if (!coincident(hit, A) && !coincident(hit, C)) ok = false;
        }
    });
    return ok;
}

void cutTriangles(Ring& r, PolygonDecomposition& out)
{
    // Vertices not known to fail the ear test, by order label: the search from the first
    // vertex takes the least. A failed vertex watches the cells along its triangle's sides and
    // comes back when an edge there changes or its own neighbours do.
    std::set<std::pair<double, int>> open;
    std::vector<unsigned> failure(r.n.size(), 0); // odd: failed, the count its watch carries
    std::vector<std::vector<std::pair<int, unsigned>>> watch(r.cells.size());
    auto reopen = [&](int i) {
        if (failure[i] & 1u) ++failure[i];
        if (r.n[i].alive) open.insert({r.n[i].label, i});
    };
    auto visitCells = [&](P2 a, P2 b, auto&& fn) {
        const GeomPoint pa{a.x, a.y, 0.0}, pb{b.x, b.y, 0.0};
        r.layout.forCells(pa, pb, [&](std::size_t c) {
            fn(c);
            return false;
        });
    };
    for (int k = 0, i = r.head; k < r.count; ++k, i = r.next(i)) open.insert({r.n[i].label, i});
    while (r.count >= 3) {
        while (!open.empty() && !r.n[open.begin()->second].alive) open.erase(open.begin());
        if (open.empty()) {
            out.complete = false;
            return;
        }
        const int a = open.begin()->second;
        open.erase(open.begin());
        double sine = 0.0;
        Box looked{};
        if (!isEar(r, a, sine, looked)) {
            const unsigned f = ++failure[a] | 1u;
            failure[a] = f;
            const int b = r.next(a), c = r.next(b);
            for (auto [u, v] : {std::pair{a, b}, std::pair{b, c}, std::pair{a, c}})
                visitCells(r.at(u), r.at(v), [&](std::size_t cell) { watch[cell].push_back({a, f}); });
            continue;
        }
        const int b = r.next(a), c = r.next(b);
        const P2 A = r.at(a), B = r.at(b), C = r.at(c);
        const double ab = dist(A, B), bc = dist(B, C);
        const double area = 0.5 * ab * bc * sine;
        if (area > gTolerance) {
            PolygonTerm t;
            t.triangle = true;
            t.width = ab;
            t.depth = 2.0 * area / ab;
            t.corners = {{{A.x, A.y, r.n[a].z}, {B.x, B.y, r.n[b].z}, {C.x, C.y, r.n[c].z}, {A.x, A.y, r.n[a].z}}};
            out.terms.push_back(t);
        }
        std::vector<int> touched{r.prev(a), a, c};
        r.remove(b);
        r.clean({r.prev(r.prev(a)), r.prev(a), a, c}, [&](int i) { touched.push_back(i); });
        std::vector<std::pair<P2, P2>> changed{{A, B}, {B, C}, {A, C}};
        std::vector<int> again;
        for (int i : touched) {
            again.push_back(i);
            if (!r.n[i].alive) continue;
            again.push_back(r.prev(i));
            again.push_back(r.prev(r.prev(i)));
            again.push_back(r.next(i));
            changed.push_back({r.at(r.prev(i)), r.at(i)});
            changed.push_back({r.at(i), r.at(r.next(i))});
        }
        for (const auto& [u, v] : changed)
            visitCells(u, v, [&](std::size_t cell) {
                for (const auto& [i, f] : watch[cell])
                    if (failure[i] == f) again.push_back(i);
                watch[cell].clear(); // those still failing register again
            });
        for (int i : again) reopen(i);
    }
}

} // namespace

VertexNode* removePolygonSpikes(VertexNode* head)
{
    for (bool changed = true; changed && countListNodes(head) >= 3;) {
        changed = false;
        for (VertexNode* v = head; v; v = v->next) {
            VertexNode* a = nextVertexCyclic(head, v);
            VertexNode* b = nextVertexCyclic(head, a);
            const int rule = spikeRule({v->x, v->y}, {a->x, a->y}, {b->x, b->y});
            if (rule == 0) continue;
            unlinkVertexNode(&head, a); // frees the node
            if (rule == 2 && b != v && countListNodes(head) >= 3) unlinkVertexNode(&head, b);
            changed = true;
            break; // the pass starts again from the first vertex
        }
    }
    return head;
}

PolygonDecomposition decomposePolygon(VertexNode*& polygon)
{
    PolygonDecomposition out;
    polygon = removePolygonSpikes(polygon);
    polygon = forcePolygonWinding(1, polygon, nullptr);
    if (countListNodes(polygon) >= 3) {
        Ring ring(polygon);
        cutRectangles(ring, out);
        cutTriangles(ring, out);
    }
    polygon = freeVertexList(polygon);
    return out;
}

std::string formatDecomposition(const PolygonDecomposition& d, double factor, int decimals)
{
    std::string s;
    for (const PolygonTerm& t : d.terms) {
        if (!s.empty()) s += '+';
        s += '(' + formatFixed(t.width * factor, decimals) + '*' + formatFixed(t.depth * factor, decimals) + ')';
        if (t.triangle) s += "/2";
    }
    return s;
}

bool polygonToExpression(VertexNode*& polygon, std::string& expression, double factor, int decimals, bool draw,
                         DecompositionMode mode, std::size_t limit)
{
    expression.clear();
    const PolygonDecomposition d = decomposePolygon(polygon);
    if (!d.complete) gcutPrintf("%s", kMsgNotDecomposable);
    std::string text = formatDecomposition(d, factor, decimals);
    if (text.size() > limit) {
        gcutPrintf("%s", kMsgTermsTooLong);
        return false;
    }
    expression = std::move(text);
    if (draw && !d.terms.empty()) {
        std::string layer = mode == DecompositionMode::Deducted ? "decomposizioni-" : "decomposizioni";
        double level = 0.0;
        getSetupReal(kSetupSQPAV, level);
        AAR_LAYERC defs;
        readSupportLayerDefs(defs);
        if (ensureLayerExists(layer, defs, true, level, false, nullptr)) {
            for (const PolygonTerm& t : d.terms) {
                const int sides = t.triangle ? 3 : 4;
                for (int k = 0; k < sides; ++k) {
                    const double* p = t.corners[k].data();
                    const double* q = t.corners[(k + 1) % sides].data();
                    OdRbList line(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, 256, 10, p, 11, q, 39, 0.0, RTNONE));
                    gcdbEntMake(line.get());
                }
            }
        }
    }
    return true;
}
