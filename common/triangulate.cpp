#include "common/triangulate.h"

#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_map>

#include "common/geom.h"
#include "common/geomindex.h"

namespace {

struct Vtx {
    double p[3];
    int order;
    int ring;
};

// The crossing test takes segments within its direction tolerance as parallel, so it never
// sees a crossing at a very shallow angle, however far the ends lie apart across the lines;
// a diagonal through such a crossing cuts a face over the polygon's outline. Each segment's
// ends on opposite sides of the other's line, both further than the point tolerance: a
// crossing, whatever the angle. The margin is far above the rounding of the products.
bool crossesClearly(const double* a, const double* b, const double* c, const double* d, double tol)
{
    const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
    const double tu = tol * std::sqrt(ux * ux + uy * uy), tv = tol * std::sqrt(vx * vx + vy * vy);
    const double oc = ux * (c[1] - a[1]) - uy * (c[0] - a[0]), od = ux * (d[1] - a[1]) - uy * (d[0] - a[0]);
    if (!((oc > tu && od < -tu) || (oc < -tu && od > tu))) return false;
    const double oa = vx * (a[1] - c[1]) - vy * (a[0] - c[0]), ob = vx * (b[1] - c[1]) - vy * (b[0] - c[0]);
    return (oa > tv && ob < -tv) || (oa < -tv && ob > tv);
}

int edgeFlag(const Vtx& u, const Vtx& w, int last)
{
    if (u.ring != w.ring) return 1;
    if (u.order == last) return w.order == 0 ? 0 : 1;
    return std::abs(u.order - w.order) <= 1 ? 0 : 1;
}

class EarClipper {
public:
    EarClipper(std::vector<Vtx> v, int last, bool reversed, const Matrix4x4* M)
        : v_(std::move(v)), last_(last), reversed_(reversed), M_(M)
    {
        n_ = static_cast<int>(v_.size());
        nx_.resize(n_);
        pv_.resize(n_);
        alive_.assign(n_, 1);
        inHeap_.assign(n_, 0);
        blockers_.resize(n_);
        count_ = n_;
        for (int i = 0; i < n_; ++i) {
            nx_[i] = (i + 1) % n_;
            pv_[i] = (i + n_ - 1) % n_;
        }
        geomindex::Box box;
        box.reset(v_[0].p[0], v_[0].p[1]);
        for (const Vtx& x : v_) box.add(x.p[0], x.p[1]);
        double span = std::max(box.maxx - box.minx, box.maxy - box.miny);
        double tol = std::max({gTolerance, gGeTol[0], 1e-9 * span});
        // Fine cells: a diagonal meets few edges even where long edges crowd together.
        grid_.init(box, std::max(1, n_ / 4), tol * 2.0);
        // Edges whose boxes stand further apart than this cannot meet within gGeTol.
        pad_ = tol * 4.0;
        // Far above the rounding of cross products of coordinates within the span.
        slack_ = 1e-12 * span;
        for (int i = 0; i < n_; ++i) grid_.insert(i, v_[i].p, v_[nx_[i]].p);
    }

    PolygonNode* run(bool fanOnly)
    {
        if (!fanOnly)
            for (int i = 0; i < n_; ++i) push(i);
        while (count_ >= 3 && !fanOnly) {
            int found = -1;
            while (!heap_.empty()) {
                int p = heap_.top();
                heap_.pop();
                inHeap_[p] = 0;
                if (!alive_[p]) continue;
                int blocker = -1;
                if (isEar(p, blocker)) {
                    found = p;
                    break;
                }
                // A vertex leaves the heap only as a non-ear and comes back when its corners or
                // the edge recorded as blocking it change: every ear stays in the heap, so each
                // cut takes the lowest-numbered ear, whichever crossing edge was recorded.
                if (blocker >= 0) blockers_[blocker].push_back(p);
            }
            if (found < 0) break;
            cut(found);
        }
        // No ear left: a fan from the head.
        while (count_ >= 3) {
            int h = head();
            emit(h, nx_[h], nx_[nx_[h]]);
            remove(nx_[h]);
        }
        return faces_;
    }

private:
    const double* pt(int i) const { return v_[i].p; }
    int head() const
    {
        while (!alive_[head_]) ++head_;
        return head_;
    }
    void push(int i)
    {
        if (alive_[i] && !inHeap_[i]) {
            inHeap_[i] = 1;
            heap_.push(i);
        }
    }

    // getAngleBetweenDirections of two directions given by their angles.
    static double between(double from, double to)
    {
        double a = to - from;
        if (a < 0.0) a += 2.0 * gPi;
        return a;
    }

    // The corner tests compare angles of directions (atan2). Away from the degenerate cases
    // (directions within 1e-9 of parallel) the signs of cross products give the same answers
    // without the angles; there the angles decide, exactly as they always did.
    struct Dir {
        double dx, dy;
        Dir(const double* a, const double* b) : dx(b[0] - a[0]), dy(b[1] - a[1]) {}
        double angle() const { return getAngleFromDeltas(&dy, &dx); }
    };
    // The sign of u x v, or 0 when u and v are too near parallel (or null) for it to be sure.
    static int turn(const Dir& u, const Dir& v)
    {
        double c = u.dx * v.dy - u.dy * v.dx;
        double scale = (u.dx * u.dx + u.dy * u.dy) * (v.dx * v.dx + v.dy * v.dy);
        if (!(c * c > 1e-18 * scale)) return 0;
        return c > 0.0 ? 1 : -1;
    }
    // between(out, back) < pi: the corner from the outgoing to the backward direction is convex.
    static bool convexCorner(const Dir& out, const Dir& back)
    {
        int t = turn(out, back);
        if (t != 0) return t > 0;
        return between(out.angle(), back.angle()) < gPi;
    }
    // between(out, back) > between(out, d): d strictly inside the corner from out round to back.
    static bool insideCornerFromOut(const Dir& out, const Dir& back, const Dir& d)
    {
        int t0 = turn(out, back), t1 = turn(out, d), t2 = turn(d, back);
        if (t0 != 0 && t1 != 0 && t2 != 0) return t0 > 0 ? (t1 > 0 && t2 > 0) : !(t1 < 0 && t2 < 0);
        double o = out.angle();
        return between(o, back.angle()) > between(o, d.angle());
    }
    // between(out, back) > between(d, back): the same corner, as measured from its far side.
    static bool insideCornerFromBack(const Dir& out, const Dir& back, const Dir& d)
    {
        int t0 = turn(out, back), t1 = turn(out, d), t2 = turn(d, back);
        if (t0 != 0 && t1 != 0 && t2 != 0) return t0 > 0 ? (t1 > 0 && t2 > 0) : !(t1 < 0 && t2 < 0);
        double b = back.angle();
        return between(out.angle(), b) > between(d.angle(), b);
    }

    bool isEar(int P, int& blocker) const
    {
        int C = nx_[P], D = nx_[C];
        // C convex; the diagonal P-D inside the corners at P and at D.
        if (!convexCorner(Dir(pt(C), pt(D)), Dir(pt(C), pt(P)))) return false;
        if (!insideCornerFromOut(Dir(pt(P), pt(C)), Dir(pt(P), pt(pv_[P])), Dir(pt(P), pt(D)))) return false;
        if (!insideCornerFromBack(Dir(pt(D), pt(nx_[D])), Dir(pt(D), pt(C)), Dir(pt(D), pt(P)))) return false;
        // The diagonal P-D must cross no edge away from its ends.
        const double* a = pt(P);
        const double* c = pt(D);
        double lox = std::min(a[0], c[0]) - pad_, hix = std::max(a[0], c[0]) + pad_;
        double loy = std::min(a[1], c[1]) - pad_, hiy = std::max(a[1], c[1]) + pad_;
        // An edge whose ends both lie on one side of the diagonal's line, further than twice the
        // point tolerance (and rounding), meets it beyond its own tolerance: no crossing.
        const double ux = c[0] - a[0], uy = c[1] - a[1];
        const double side = (2.0 * gGeTol[0] + slack_) * std::sqrt(ux * ux + uy * uy);
        auto& grid = const_cast<geomindex::SegmentGrid&>(grid_);
        grid.query(a, c, [&](int q) {
            if (!alive_[q]) return false;
            int r = nx_[q];
            if (q == P || q == C || q == D || r == P || r == C || r == D) return false;
            const double* s = pt(q);
            const double* e = pt(r);
            if (std::max(s[0], e[0]) < lox || std::min(s[0], e[0]) > hix || std::max(s[1], e[1]) < loy ||
                std::min(s[1], e[1]) > hiy)
                return false;
            double ds = ux * (s[1] - a[1]) - uy * (s[0] - a[0]), de = ux * (e[1] - a[1]) - uy * (e[0] - a[0]);
            if ((ds > side && de > side) || (ds < -side && de < -side)) return false;
            if (arePointsCoincident(pt(q), a, 0) || arePointsCoincident(pt(q), c, 0) ||
                arePointsCoincident(pt(r), a, 0) || arePointsCoincident(pt(r), c, 0))
                return false;
            double x[3];
            if (intersectLines2d(a, c, pt(q), pt(r), x, gGeTol, 1) || crossesClearly(a, c, s, e, gGeTol[0])) {
                blocker = q;
                return true;
            }
            return false;
        });
        return blocker < 0;
    }

    void wake(int edgeStart)
    {
        for (int c : blockers_[edgeStart]) push(c);
        blockers_[edgeStart].clear();
    }

    void cut(int P)
    {
        int C = nx_[P], D = nx_[C], B = pv_[P], A = pv_[B];
        emit(P, C, D);
        wake(P);
        wake(C);
        remove(C);
        // Cells of the old edges keep their ids (C's is dead, P's now names P-D): taking them
        // out would walk both old edges again for entries the test skips cheaply.
        grid_.insertUnlessLast(P, pt(P), pt(D));
        if (count_ <= 8) {
            for (int i = 0; i < n_; ++i) push(i);
        } else {
            push(A);
            push(B);
            push(P);
            push(D);
        }
    }

    void remove(int i)
    {
        nx_[pv_[i]] = nx_[i];
        pv_[nx_[i]] = pv_[i];
        alive_[i] = 0;
        --count_;
    }

    int flag(int u, int w) const { return reversed_ ? edgeFlag(v_[w], v_[u], last_) : edgeFlag(v_[u], v_[w], last_); }

    void emit(int a, int b, int c)
    {
        int corner[4] = {a, b, c, a};
        int flags[4] = {flag(a, b), flag(b, c), flag(c, a), 1};
        VertexNode* headNode = nullptr;
        VertexNode* lastNode = nullptr;
        for (int k = 0; k < 4; ++k) {
            double w[3];
            if (M_)
                transformPoint(M_, pt(corner[k]), w);
            else
                copyPoint(w, pt(corner[k]));
            VertexNode* n = newVertexNode(w[0], w[1], w[2], flags[k], nullptr, 0, 0);
            if (lastNode)
                lastNode->next = n;
            else
                headNode = n;
            lastNode = n;
        }
        PolygonNode* f = newPolygonNode(headNode);
        f->next = faces_;
        faces_ = f;
    }

    std::vector<Vtx> v_;
    int last_;
    bool reversed_;
    const Matrix4x4* M_;
    double pad_ = 0.0, slack_ = 0.0;
    int n_ = 0, count_ = 0;
    mutable int head_ = 0;
    std::vector<int> nx_, pv_;
    std::vector<char> alive_, inHeap_;
    std::vector<std::vector<int>> blockers_;
    std::priority_queue<int, std::vector<int>, std::greater<int>> heap_;
    geomindex::SegmentGrid grid_;
    PolygonNode* faces_ = nullptr;
};

} // namespace

PolygonNode* triangulateVertexListToFaceList(VertexNode* list, int lastOrder, const Matrix4x4* M)
{
    std::vector<Vtx> v;
    for (VertexNode* p = list; p; p = p->next)
        v.push_back({{p->x, p->y, p->z}, static_cast<int>(reinterpret_cast<std::intptr_t>(p->data)), p->index});
    freeVertexList(list);
    int n = static_cast<int>(v.size());
    if (n < 3) return nullptr;

    // A clockwise ring has no corner that tests as convex, so it would be cut as a fan from its
    // head; that is right only when the ring is convex. A concave one is cut counter-clockwise.
    double area2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* a = v[i].p;
        const double* b = v[(i + 1) % n].p;
        area2 += (a[0] - v[0].p[0]) * (b[1] - v[0].p[1]) - (b[0] - v[0].p[0]) * (a[1] - v[0].p[1]);
    }
    bool reversed = false, fanOnly = false;
    if (area2 < 0.0) {
        bool convex = true;
        for (int i = 0; i < n && convex; ++i) {
            const double* a = v[(i + n - 1) % n].p;
            const double* b = v[i].p;
            const double* c = v[(i + 1) % n].p;
            double cr = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
            if (cr > 0.0) convex = false;
        }
        if (convex) {
            fanOnly = true;
        } else {
            std::vector<Vtx> r;
            r.reserve(n);
            r.push_back(v[0]);
            for (int i = n - 1; i >= 1; --i) r.push_back(v[i]);
            v.swap(r);
            reversed = true;
        }
    }
    EarClipper clipper(std::move(v), lastOrder, reversed, M);
    return clipper.run(fanOnly);
}

int faceEdgeFlagWord(const FaceListNode* face)
{
    int word = 0, bit = 1;
    for (const VertexNode* v = face ? face->head : nullptr; v && bit <= 8; v = v->next, bit <<= 1)
        if (v->edge) word |= bit;
    return word;
}

std::vector<Face3dRecord> faceListToRecords(const FaceListNode* faces)
{
    std::vector<Face3dRecord> out;
    for (const FaceListNode* f = faces; f; f = f->next) {
        Face3dRecord r{};
        int k = 0;
        const VertexNode* v = f->head;
        for (; v && k < 4; v = v->next, ++k) copyPoint(r.corner[k], v->pt);
        for (; k < 4; ++k) copyPoint(r.corner[k], r.corner[k ? k - 1 : 0]);
        r.flags = faceEdgeFlagWord(f);
        out.push_back(r);
    }
    return out;
}

VertexNode* numberBridgedContour(const PolygonNode* refs, const PolygonNode* rings, int* lastOrder)
{
    std::unordered_map<const VertexNode*, int> ringOf;
    int k = 0;
    for (const PolygonNode* p = rings; p; p = p->next, ++k)
        for (const VertexNode* v = p->head; v; v = v->next) ringOf[v] = k;
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    int order = 0;
    for (const PolygonNode* r = refs; r; r = r->next) {
        const VertexNode* v = r->head;
        if (!v) continue;
        auto it = ringOf.find(v);
        VertexNode* n = newVertexNode(v->x, v->y, v->z, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(order)),
                                      it == ringOf.end() ? -1 : it->second, 0);
        ++order;
        if (last)
            last->next = n;
        else
            head = n;
        last = n;
    }
    if (lastOrder) *lastOrder = order - 1;
    return head;
}
