#include "common/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "common/geomindex.h"
#include "common/plain_ring_check.h"
#include "common/polygon.h"

namespace {

struct Vtx {
    GeomPoint p;
    int order;
    int ring;
};

// The crossing test takes segments within its direction tolerance as parallel, so it never
// sees a crossing at a very shallow angle, however far the ends lie apart across the lines;
// a diagonal through such a crossing cuts a face over the polygon's outline. Each segment's
// ends on opposite sides of the other's line, both further than the point tolerance: a
// crossing, whatever the angle. The margin is far above the rounding of the products.
bool crossesClearly(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d, double tol)
{
    const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
    const double tu = tol * std::sqrt(ux * ux + uy * uy), tv = tol * std::sqrt(vx * vx + vy * vy);
    const double oc = ux * (c[1] - a[1]) - uy * (c[0] - a[0]), od = ux * (d[1] - a[1]) - uy * (d[0] - a[0]);
    if (!((oc > tu && od < -tu) || (oc < -tu && od > tu))) return false;
    const double oa = vx * (a[1] - c[1]) - vy * (a[0] - c[0]), ob = vx * (b[1] - c[1]) - vy * (b[0] - c[0]);
    return (oa > tv && ob < -tv) || (oa < -tv && ob > tv);
}

// The bridges and the diagonals are blocked by the same crossings: those intersectLines2d
// sees within its tolerances, and the shallow ones it takes as parallel.
bool segmentsCross(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d)
{
    GeomPoint x;
    return intersectLines2d(a, b, c, d, x, gGeTol, 1) || crossesClearly(a, b, c, d, gGeTol[0]);
}

// Each segment's ends strictly on opposite sides of the other's line, by the plain signs. The
// tolerant tests take an edge whose end lies within the tolerance of a diagonal as touching it,
// on whichever side: a diagonal past such an end on the wrong side cuts a face over the outline
// and leaves a ring that crosses itself.
// (q - p) x (r - p) in plan: positive where p q r turn left.
inline double planTurn(const GeomPoint& p, const GeomPoint& q, const GeomPoint& r)
{
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
}

bool crossesPlainly(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d)
{
    const double sc = planTurn(a, b, c), sd = planTurn(a, b, d), sa = planTurn(c, d, a), sb = planTurn(c, d, b);
    return ((sc > 0 && sd < 0) || (sc < 0 && sd > 0)) && ((sa > 0 && sb < 0) || (sa < 0 && sb > 0));
}

// arePointsCoincident(p, q, 0), inline for the crossing searches.
inline bool samePlanPoint(const GeomPoint& p, const GeomPoint& q)
{
    return !(std::fabs(p[0] - q[0]) > gTolerance || std::fabs(p[1] - q[1]) > gTolerance);
}

// Edges that segmentsCross cannot find crossing the segment a-c: their boxes stand further
// apart than pad (which is above gGeTol), or their ends both lie on one side of its line further
// than twice the point tolerance (and slack, above the rounding of the products), so that they
// meet it beyond their own tolerance.
class ClearOf {
public:
    ClearOf(const GeomPoint& a, const GeomPoint& c, double pad, double slack)
        : ax_(a[0]), ay_(a[1]), lox_(std::min(a[0], c[0]) - pad), hix_(std::max(a[0], c[0]) + pad),
          loy_(std::min(a[1], c[1]) - pad), hiy_(std::max(a[1], c[1]) + pad), ux_(c[0] - a[0]), uy_(c[1] - a[1]),
          side_((2.0 * gGeTol[0] + slack) * std::sqrt(ux_ * ux_ + uy_ * uy_))
    {
    }
    bool clear(double x0, double y0, double x1, double y1) const
    {
        if (std::max(x0, x1) < lox_ || std::min(x0, x1) > hix_ || std::max(y0, y1) < loy_ || std::min(y0, y1) > hiy_)
            return true;
        double ds = ux_ * (y0 - ay_) - uy_ * (x0 - ax_), de = ux_ * (y1 - ay_) - uy_ * (x1 - ax_);
        return (ds > side_ && de > side_) || (ds < -side_ && de < -side_);
    }

    // Every segment with its ends in the box b is clear: the side of the line, as computed, is
    // least and greatest at corners of the box.
    bool clearOfBox(const geomindex::Box& b) const
    {
        if (b.maxx < lox_ || b.minx > hix_ || b.maxy < loy_ || b.miny > hiy_) return true;
        auto side = [&](double x, double y) { return ux_ * (y - ay_) - uy_ * (x - ax_); };
        const double s0 = side(b.minx, b.miny), s1 = side(b.maxx, b.miny), s2 = side(b.minx, b.maxy),
                     s3 = side(b.maxx, b.maxy);
        return std::min({s0, s1, s2, s3}) > side_ || std::max({s0, s1, s2, s3}) < -side_;
    }

private:
    double ax_, ay_, lox_, hix_, loy_, hiy_, ux_, uy_, side_;
};

int edgeFlag(const Vtx& u, const Vtx& w, int last)
{
    if (u.ring != w.ring) return 1;
    if (u.order == last) return w.order == 0 ? 0 : 1;
    return std::abs(u.order - w.order) <= 1 ? 0 : 1;
}

// Lists of ints in one pool: a head per list, entries linked by index, so that many short
// lists cost no allocation each. The order within a list is of no account to its readers.
class PooledLists {
public:
    void init(size_t lists)
    {
        head_.assign(lists, -1);
        pool_.clear();
    }
    void push(size_t list, int value)
    {
        pool_.push_back({value, head_[list]});
        head_[list] = static_cast<int>(pool_.size()) - 1;
    }
    bool empty(size_t list) const { return head_[list] < 0; }
    int front(size_t list) const { return pool_[head_[list]].value; }
    // f(value) for every entry; f returns 0 to go on, 1 to drop the entry and go on, 2 to stop.
    // Returns whether it was stopped.
    template <class F>
    bool visit(size_t list, F&& f)
    {
        for (int* link = &head_[list]; *link >= 0;) {
            Node& x = pool_[*link];
            int what = f(x.value);
            if (what == 2) return true;
            if (what == 1)
                *link = x.next;
            else
                link = &x.next;
        }
        return false;
    }
    void clear(size_t list) { head_[list] = -1; }

private:
    struct Node {
        int value, next;
    };
    std::vector<int> head_;
    std::vector<Node> pool_;
};

// The ring's edges by the cells they cross, as edge ids (an edge by its first vertex). The
// edges of the ring as given sit in one packed array, the diagonals cut later in pooled
// lists per cell. An id stays in the cells of its old edge when the edge changes: readers
// look up each id's current edge, which the ear clipper keeps in one record per id.
class EdgeCells {
public:
    // The cells may differ from the dividing layout's by rounding: edges and diagonals are
    // filed and looked up by the same layout, and the margin is far above the rounding.
    void init(const geomindex::Box& box, int expected, double margin) { layout_.init(box, expected, margin, true); }

    // The first edges all at once, sorted by cell: the ids below count that live(id).
    template <class Ends>
    void fill(int count, Ends ends)
    {
        fill(count, ends, [](int) { return true; });
    }
    template <class Ends, class Live>
    void fill(int count, Ends ends, Live live)
    {
        const size_t cells = layout_.cellCount();
        std::vector<std::pair<int, int>> filed; // cell, id
        filed.reserve(static_cast<size_t>(count) * 5);
        start_.assign(cells + 1, 0);
        for (int i = 0; i < count; ++i) {
            if (!live(i)) continue;
            auto [a, b] = ends(i);
            layout_.forCells(a, b, [&](size_t c) {
                filed.push_back({static_cast<int>(c), i});
                ++start_[c + 1];
                return false;
            });
        }
        for (size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
        end_.assign(start_.begin() + 1, start_.end());
        base_.resize(filed.size());
        std::vector<int> at(start_.begin(), start_.end() - 1);
        for (const auto& f : filed) base_[at[f.first]++] = f.second;
        added_.init(cells);
    }

    // Files id for the segment of the last query that was not stopped (a diagonal found clear
    // is cut next): the cells are those it visited. A cell whose last id is the same keeps the
    // one it has (at a fan's apex one id's edge keeps moving).
    void insertAtLastQuery(int id)
    {
        for (int c : visited_)
            if (added_.empty(c) ? end_[c] == start_[c] || base_[end_[c] - 1] != id : added_.front(c) != id)
                added_.push(c, id);
    }

    // Files id for the segment a-b, in every cell it meets.
    void insert(int id, const GeomPoint& a, const GeomPoint& b)
    {
        layout_.forCells(a, b, [&](size_t c) {
            added_.push(c, id);
            return false;
        });
    }

    enum Seen { kNext, kDrop, kStop };
    // f(id) for every id in the cells the segment a-b meets, an id once per cell. f says what
    // to do next: go on, go on and forget the id in this cell (its edge is gone), or stop.
    template <class F>
    void query(const GeomPoint& a, const GeomPoint& b, F&& f)
    {
        visited_.clear();
        layout_.forCells(a, b, [&](size_t c) {
            visited_.push_back(static_cast<int>(c));
            for (int k = start_[c]; k < end_[c];) {
                Seen seen = f(base_[k]);
                if (seen == kStop) return true;
                if (seen == kDrop)
                    base_[k] = base_[--end_[c]];
                else
                    ++k;
            }
            return added_.visit(c, [&](int id) { return static_cast<int>(f(id)); });
        });
    }

private:
    geomindex::CellLayout layout_;
    std::vector<int> start_, end_; // a cell's ids in base_: start_[c] .. end_[c]
    std::vector<int> base_;
    PooledLists added_;
    std::vector<int> visited_; // the cells of the last query
};

// The vertices waiting for an ear test, lowest number first: a bit per vertex and a bit per
// word of them.
class LowestFirst {
public:
    void init(int n)
    {
        words_.assign((n + 63) / 64, 0);
        summary_.assign((words_.size() + 63) / 64, 0);
        low_ = 0;
    }
    bool has(int i) const { return words_[i >> 6] >> (i & 63) & 1u; }
    void add(int i)
    {
        size_t w = static_cast<size_t>(i) >> 6;
        words_[w] |= uint64_t{1} << (i & 63);
        summary_[w >> 6] |= uint64_t{1} << (w & 63);
        low_ = std::min(low_, w >> 6);
    }
    // Takes out and returns the lowest; -1 when none is left.
    int take()
    {
        for (; low_ < summary_.size(); ++low_) {
            if (!summary_[low_]) continue;
            size_t w = (low_ << 6) + static_cast<size_t>(__builtin_ctzll(summary_[low_]));
            int bit = __builtin_ctzll(words_[w]);
            words_[w] &= words_[w] - 1;
            if (!words_[w]) summary_[low_] &= summary_[low_] - 1;
            return static_cast<int>((w << 6) + bit);
        }
        return -1;
    }

private:
    std::vector<uint64_t> words_, summary_;
    size_t low_ = 0;
};

// The ring's live vertices by the one cell each falls in, for the ear test of a ring whose edges
// meet only at their ends. The places sit apart from the ids, which only the few points in reach
// are asked for: the walks over the cells read two thirds of the memory.
class PointCells {
public:
    struct Entry {
        double x, y;
    };

    // across: the cells of the plan turned over its diagonal (x for y), where a steep segment
    // runs level; the places keep the points as they are.
    void init(const geomindex::Box& box, double margin, const std::vector<Vtx>& v, bool across = false)
    {
        const int points = static_cast<int>(v.size());
        across_ = across;
        layout_.init(across ? geomindex::Box{box.miny, box.minx, box.maxy, box.maxx} : box, points, margin, true);
        const size_t cells = layout_.cellCount();
        std::vector<int> cellOf(points);
        std::vector<int> start(cells + 1, 0);
        for (int i = 0; i < points; ++i) ++start[(cellOf[i] = static_cast<int>(layout_.cellOf(frame(v[i].p)))) + 1];
        for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        span_.resize(cells);
        for (size_t c = 0; c < cells; ++c) span_[c] = {start[c], start[c]};
        entries_.resize(points);
        ids_.resize(points);
        slot_.resize(points);
        for (int i = 0; i < points; ++i) {
            Span& sp = span_[cellOf[i]];
            slot_[i] = sp.end;
            ids_[sp.end] = i;
            entries_[sp.end++] = {v[i].p[0], v[i].p[1]};
        }
    }
    // The place a point leaves at its cell's end lies beyond every triangle's reach, and holds
    // no id: a run of cells is read straight through, whatever its cells have lost.
    void remove(int i, const GeomPoint& p)
    {
        Span& sp = span_[layout_.cellOf(frame(p))];
        const int last = --sp.end, at = slot_[i], lastId = ids_[last];
        entries_[at] = entries_[last];
        ids_[at] = lastId;
        slot_[lastId] = at;
        constexpr double kGone = std::numeric_limits<double>::infinity();
        entries_[last] = {kGone, kGone};
        ids_[last] = -1;
    }
    const geomindex::CellLayout& layout() const { return layout_; }
    // A point in the frame of the layout's cells.
    GeomPoint frame(const GeomPoint& p) const { return across_ ? GeomPoint{p[1], p[0], p[2]} : p; }
    // f(entry, k) for every place of the cells first .. last of one row, k its place for id(k),
    // those of removed points too (id -1); stops when f returns true, and says so.
    template <class F>
    bool visitRun(size_t first, size_t last, F&& f) const
    {
        const Entry* at = entries_.data();
        for (int k = span_[first].start, end = span_[last].end; k < end; ++k)
            if (f(at[k], k)) return true;
        return false;
    }
    // f(entry, k) for every place of the cells the triangle p q r meets (grown by the margin), k
    // its place for id(k), with the places of points removed from them (id -1); stops when f
    // returns true, and says so. The places of every row, which lie side by side, are listed
    // first, then read in one loop, not one loop per row of a few points, whose end no branch
    // foresees. A short row's places are written eight at a time, whatever its length.
    template <class F>
    bool visitTriangle(const GeomPoint& p, const GeomPoint& q, const GeomPoint& r, F&& f)
    {
        if (places_.size() < 64) places_.resize(64);
        int* out = places_.data();
        int* limit = out + places_.size() - 8;
        const Span* span = span_.data();
        layout_.forTriangleRows(p, q, r, [&](size_t first, size_t last) {
            const int start = span[first].start, count = span[last].end - start;
            if (count > limit - out) {
                const size_t used = static_cast<size_t>(out - places_.data());
                places_.resize(2 * (used + count + 8));
                out = places_.data() + used;
                limit = places_.data() + places_.size() - 8;
            }
            for (int j = 0; j < 8; ++j) out[j] = start + j;
            for (int j = 8; j < count; ++j) out[j] = start + j;
            out += count;
            return false;
        });
        const Entry* at = entries_.data();
        for (const int* k = places_.data(); k < out; ++k)
            if (f(at[*k], *k)) return true;
        return false;
    }
    int id(int k) const { return ids_[k]; }

private:
    struct Span {
        int start, end; // a cell's points: entries_[start .. end)
    };
    geomindex::CellLayout layout_;
    bool across_ = false;
    std::vector<Span> span_;
    std::vector<int> slot_; // each point's place in entries_
    std::vector<Entry> entries_;
    std::vector<int> ids_; // the point at each place
    std::vector<int> places_;
};

class EarClipper {
public:
    EarClipper(std::vector<Vtx> v, int last, bool reversed, const Matrix4x4* M)
        : v_(std::move(v)), last_(last), reversed_(reversed)
    {
        n_ = static_cast<int>(v_.size());
        nx_.resize(n_);
        pv_.resize(n_);
        alive_.assign(n_, 1);
        parkedOn_.assign(n_, -1);
        waiting_.init(n_);
        blockers_.init(n_);
        count_ = n_;
        for (int i = 0; i < n_; ++i) {
            nx_[i] = (i + 1) % n_;
            pv_[i] = (i + n_ - 1) % n_;
        }
        geomindex::Box box;
        box.reset(v_[0].p[0], v_[0].p[1]);
        for (const Vtx& x : v_) box.add(x.p[0], x.p[1]);
        double span = std::max(box.maxx - box.minx, box.maxy - box.miny);
        tol_ = std::max({gTolerance, gGeTol[0], 1e-9 * span});
        box_ = box;
        // Edges whose boxes stand further apart than this cannot meet within gGeTol.
        pad_ = tol_ * 4.0;
        // Far above the rounding of cross products of coordinates within the span.
        slack_ = 1e-12 * span;
        edges_.resize(n_);
        for (int i = 0; i < n_; ++i) setEdge(i, nx_[i]);
        if (edgesCrowdTheCells()) tryPoints();
        if (!plain_) buildEdgeCells();
        // Every corner goes through the matrix once, however many faces share it.
        corner_.resize(n_);
        for (int i = 0; i < n_; ++i) {
            if (M)
                transformPoint(M, pt(i).data(), corner_[i].p.data());
            else
                corner_[i].p = pt(i);
        }
    }

    PolygonNode* run(bool fanOnly)
    {
        if (!fanOnly)
            for (int i = 0; i < n_; ++i) push(i);
        while (count_ >= 3 && !fanOnly) {
            int found = -1;
            for (int p; (p = waiting_.take()) >= 0;) {
                if (!alive_[p]) continue;
                int blocker = -1;
                if (isEar(p, blocker)) {
                    found = p;
                    break;
                }
                // A vertex leaves the queue only as a non-ear and comes back when its corners or
                // the edge recorded as blocking it change: every ear stays queued, so each cut
                // takes the lowest-numbered ear, whichever crossing edge was recorded.
                if (blocker >= 0) {
                    blockers_.push(blocker, p);
                    parkedOn_[p] = blocker;
                }
            }
            if (found < 0) break;
            cut(found);
        }
        if (!fanOnly) cutPlainEars();
        // A triangle left, or a ring that touches itself with no ear: a fan from the head.
        while (count_ >= 3) {
            int h = head();
            emit(h, nx_[h], nx_[nx_[h]]);
            remove(nx_[h]);
        }
        return faces_;
    }

private:
    const GeomPoint& pt(int i) const { return v_[i].p; }
    int head() const
    {
        while (!alive_[head_]) ++head_;
        return head_;
    }
    void push(int i)
    {
        if (alive_[i] && !waiting_.has(i)) waiting_.add(i);
        parkedOn_[i] = -1;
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
        Dir(const GeomPoint& a, const GeomPoint& b) : dx(b[0] - a[0]), dy(b[1] - a[1]) {}
        double angle() const { return getAngleFromDeltas(dy, dx); }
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

    // One piece with its search loop, whatever the compiler makes of the code around it.
    [[gnu::flatten, gnu::noinline]] bool isEar(int P, int& blocker)
    {
        int C = nx_[P], D = nx_[C];
        // C convex; the diagonal P-D inside the corners at P and at D.
        if (!convexCorner(Dir(pt(C), pt(D)), Dir(pt(C), pt(P)))) return false;
        if (!insideCornerFromOut(Dir(pt(P), pt(C)), Dir(pt(P), pt(pv_[P])), Dir(pt(P), pt(D)))) return false;
        if (!insideCornerFromBack(Dir(pt(D), pt(nx_[D])), Dir(pt(D), pt(C)), Dir(pt(D), pt(P)))) return false;
        // The diagonal P-D must cross no edge away from its ends.
        const GeomPoint& a = pt(P);
        const GeomPoint& c = pt(D);
        const ClearOf diagonal(a, c, pad_, slack_);
        queried_ = false;
        if (plain_ && planTurn(pt(P), pt(C), pt(D)) > 0.0) {
            blocker = nearbyBlocker(P, C, D, diagonal);
            return blocker < 0;
        }
        if (!cellsBuilt_) buildEdgeCells();
        queried_ = true;
        if (++tick_ == 0) {
            for (Edge& x : edges_) x.stamp = 0;
            tick_ = 1;
        }
        cells_.query(a, c, [&](int q) {
            Edge& x = edges_[q];
            if (x.end < 0) return EdgeCells::kDrop;
            if (x.stamp == tick_) return EdgeCells::kNext;
            x.stamp = tick_;
            if (!crossesDiagonal(q, P, C, D, diagonal)) return EdgeCells::kNext;
            blocker = q;
            return EdgeCells::kStop;
        });
        return blocker < 0;
    }

    // Whether the current edge from q crosses the diagonal from P past C to D.
    bool crossesDiagonal(int q, int P, int C, int D, const ClearOf& diagonal) const
    {
        const Edge& x = edges_[q];
        const int r = x.end;
        if (r < 0 || diagonal.clear(x.x0, x.y0, x.x1, x.y1)) return false;
        if (q == P || q == C || q == D || r == P || r == C || r == D) return false;
        const GeomPoint& a = pt(P);
        const GeomPoint& c = pt(D);
        const GeomPoint& s = pt(q);
        const GeomPoint& e = pt(r);
        if (samePlanPoint(s, a) || samePlanPoint(s, c) || samePlanPoint(e, a) || samePlanPoint(e, c)) return false;
        return segmentsCross(a, c, s, e) || crossesPlainly(a, c, s, e);
    }

    // On a ring whose edges meet only at their ends, an edge that the search above finds
    // crossing the diagonal P-D of a triangle P C D turning left either has an end within
    // twice the tolerance of the triangle, or passes within the tolerance of P, C or D: it
    // cannot cross the sides P-C and C-D. Those edges are the ones to test: the edges of the
    // vertices found near the triangle, and those filed as having come near its corners.
    // Returns the first that crosses, -1 for none.
    int nearbyBlocker(int P, int C, int D, const ClearOf& diagonal)
    {
        const GeomPoint &p = pt(P), &c = pt(C), &d = pt(D);
        const double m = pad_;
        auto length = [](const GeomPoint& u, const GeomPoint& w) {
            return std::sqrt((w[0] - u[0]) * (w[0] - u[0]) + (w[1] - u[1]) * (w[1] - u[1]));
        };
        const double lpc = length(p, c), lcd = length(c, d), ldp = length(d, p);
        const double lox = std::min({p[0], c[0], d[0]}) - m, hix = std::max({p[0], c[0], d[0]}) + m;
        const double loy = std::min({p[1], c[1], d[1]}) - m, hiy = std::max({p[1], c[1], d[1]}) + m;
        // Within m of each side's line, on the triangle's side or inside: a superset of the
        // points within m of the triangle. Each side as its start, its run and its least turn,
        // taken by value, so that the walk keeps them at hand whatever the tests write.
        struct Side {
            double x, y, dx, dy, least;
        };
        auto side = [&](const GeomPoint& u, const GeomPoint& w, double len) {
            return Side{u[0], u[1], w[0] - u[0], w[1] - u[1], -m * len};
        };
        const Side s1 = side(p, c, lpc), s2 = side(c, d, lcd), s3 = side(d, p, ldp);
        auto inside = [lox, hix, loy, hiy, s1, s2, s3](double x, double y) {
            auto turn = [&](const Side& s) { return s.dx * (y - s.y) - s.dy * (x - s.x) >= s.least; };
            // All of it at once: hardly a point passes, and which test turns it down is anyone's guess.
            return !(x < lox) & !(x > hix) & !(y < loy) & !(y > hiy) & turn(s1) & turn(s2) & turn(s3);
        };
        // The walk meets every vertex within m of the diagonal too: those the cut files.
        const double ux = p[0] - d[0], uy = p[1] - d[1];
        nearDiagonal_.clear();
        int blocker = -1;
        auto test = [&](int q) {
            if (!crossesDiagonal(q, P, C, D, diagonal)) return false;
            blocker = q;
            return true;
        };
        points_.visitTriangle(p, c, d, [&](const PointCells::Entry& e, int k) {
            if (!inside(e.x, e.y)) return false;
            const int id = points_.id(k);
            if (id < 0 || id == P || id == C || id == D) return false;
            if (std::fabs(ux * (e.y - d[1]) - uy * (e.x - d[0])) <= m * ldp) nearDiagonal_.push_back(id);
            return test(id) || test(pv_[id]);
        });
        for (int corner : {P, C, D}) {
            if (blocker >= 0) break;
            nearEdges_.visit(corner, [&](int q) { return test(q) ? 2 : 0; });
        }
        return blocker;
    }

    // Files the edge from a (to b) with the live vertices within pad_ of it, other than its ends.
    // The edge reads the points of its cells row by row, each row's cells side by side as one
    // run; a steep one reads them in the cells turned over the diagonal, where it runs level,
    // while those are at hand (the first listing of every edge).
    void markNear(int a, int b, const PointCells* across = nullptr)
    {
        const GeomPoint &p = pt(a), &q = pt(b);
        const double h = pad_, len = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]));
        const double lox = std::min(p[0], q[0]) - h, hix = std::max(p[0], q[0]) + h;
        const double loy = std::min(p[1], q[1]) - h, hiy = std::max(p[1], q[1]) + h;
        const double ux = q[0] - p[0], uy = q[1] - p[1];
        const PointCells& cells = across && std::fabs(uy) > std::fabs(ux) ? *across : points_;
        cells.layout().forSegmentRows(cells.frame(p), cells.frame(q), [&](size_t first, size_t last) {
            return cells.visitRun(first, last, [&](const PointCells::Entry& e, int k) {
                // All of it at once: hardly a point passes, and which test turns it down is
                // anyone's guess.
                if (!((e.x >= lox) & (e.x <= hix) & (e.y >= loy) & (e.y <= hiy) &
                      (std::fabs(ux * (e.y - p[1]) - uy * (e.x - p[0])) <= h * len)))
                    return false;
                const int id = cells.id(k);
                if (id >= 0 && id != a && id != b) nearEdges_.push(id, a);
                return false;
            });
        });
    }

    // Where long edges crowd the cells, each search along a diagonal meets hundreds of ids
    // (thousands at 10^6 vertices of a spiky outline), while the vertices near a triangle stay a
    // few: the points answer instead if the ring's edges meet only at their ends. With edges k
    // cells long on average, a cell holds about 4 k ids (a cell for every 4 edges) and a search
    // about 4 k^2 (measured 88, 550 and 4600 on the benchmark's stars of 10^4, 10^5 and 10^6
    // vertices, k about 4, 12 and 33); the points pay from about k = 10.
    bool edgesCrowdTheCells() const
    {
        geomindex::CellLayout layout;
        layout.init(box_, std::max(1, n_ / 4), tol_ * 2.0, true);
        const double inv = 1.0 / layout.cellSide();
        double cells = 0.0;
        for (int i = 0; i < n_; ++i) {
            const GeomPoint &a = pt(i), &b = pt(nx_[i]);
            cells += (std::fabs(b[0] - a[0]) + std::fabs(b[1] - a[1])) * inv + 1.0;
        }
        return cells > 10.0 * n_;
    }

    void tryPoints()
    {
        if (!plainring::meetsOnlyAtEnds(n_, nx_, [&](int i) { return pt(i); })) return;
        points_.init(box_, pad_, v_);
        nearEdges_.init(n_);
        PointCells across;
        across.init(box_, pad_, v_, true);
        for (int i = 0; i < n_; ++i) markNear(i, nx_[i], &across);
        plain_ = true;
    }

    void buildEdgeCells()
    {
        // Fine cells: a diagonal meets few edges even where long edges crowd together.
        cells_.init(box_, std::max(1, n_ / 4), tol_ * 2.0);
        cells_.fill(
            n_, [&](int i) { return std::tie(pt(i), pt(nx_[i])); }, [&](int i) { return alive_[i] != 0; });
        cellsBuilt_ = true;
    }

    // The tolerant tests turn down corners within their tolerances of straight and diagonals
    // that graze an edge: on a ring left with no other ear (runs turning back nearly along
    // themselves beside a bridge) a fan turned faces over. The rest is cut at ears by the plain
    // signs: a corner turning left whose triangle holds no other vertex of the ring (a vertex at
    // one of its corners, a bridge's second end, does not count). Ears are plentiful on a simple
    // ring, so the walk finds one within a few steps of the last.
    void cutPlainEars()
    {
        auto orient = [&](int a, int b, int c) { return planTurn(pt(a), pt(b), pt(c)); };
        auto atCorner = [&](int v, int a) { return pt(v)[0] == pt(a)[0] && pt(v)[1] == pt(a)[1]; };
        auto plainEar = [&](int P) {
            const int C = nx_[P], D = nx_[C];
            if (!(orient(P, C, D) > 0.0)) return false;
            for (int v = nx_[D]; v != P; v = nx_[v]) {
                if (atCorner(v, P) || atCorner(v, C) || atCorner(v, D)) continue;
                if (orient(P, C, v) >= 0.0 && orient(C, D, v) >= 0.0 && orient(D, P, v) >= 0.0) return false;
            }
            return true;
        };
        int i = head(), misses = 0;
        while (count_ > 3 && misses < count_) {
            if (!plainEar(i)) {
                i = nx_[i];
                ++misses;
                continue;
            }
            const int C = nx_[i];
            emit(i, C, nx_[C]);
            remove(C);
            misses = 0;
            i = pv_[i];
        }
    }

    void wake(int edgeStart)
    {
        // An entry whose vertex was tested again since is stale: that test's answer stands.
        blockers_.visit(edgeStart, [&](int c) {
            if (parkedOn_[c] == edgeStart) push(c);
            return 0;
        });
        blockers_.clear(edgeStart);
    }

    // P's diagonal is the last one queried, found clear.
    void cut(int P)
    {
        int C = nx_[P], D = nx_[C], B = pv_[P], A = pv_[B];
        emit(P, C, D);
        wake(P);
        wake(C);
        remove(C);
        if (cellsBuilt_) {
            if (queried_)
                cells_.insertAtLastQuery(P);
            else
                cells_.insert(P, pt(P), pt(D));
        }
        if (plain_) {
            // The points' answer to the test just made met the vertices near the new edge.
            if (queried_)
                markNear(P, D);
            else
                for (int v : nearDiagonal_) nearEdges_.push(v, P);
        }
        if (count_ <= 8) {
            for (int i = head(), k = 0; k < count_; i = nx_[i], ++k) push(i);
        } else {
            // B and P have new diagonals. A and D keep theirs, and only their corners changed:
            // one still crossed by an unchanged edge stays no ear, whatever its corners.
            if (parkedOn_[A] < 0) push(A);
            push(B);
            push(P);
            if (parkedOn_[D] < 0) push(D);
        }
    }

    void remove(int i)
    {
        nx_[pv_[i]] = nx_[i];
        pv_[nx_[i]] = pv_[i];
        alive_[i] = 0;
        --count_;
        if (plain_) points_.remove(i, pt(i));
        edges_[i].end = -1;
        setEdge(pv_[i], nx_[i]);
    }

    void setEdge(int q, int r)
    {
        Edge& x = edges_[q];
        x.x0 = pt(q)[0];
        x.y0 = pt(q)[1];
        x.x1 = pt(r)[0];
        x.y1 = pt(r)[1];
        x.end = r;
    }

    int flag(int u, int w) const { return reversed_ ? edgeFlag(v_[w], v_[u], last_) : edgeFlag(v_[u], v_[w], last_); }

    void emit(int a, int b, int c)
    {
        const double* corners[4] = {corner_[a].p.data(), corner_[b].p.data(), corner_[c].p.data(), corner_[a].p.data()};
        const int flags[4] = {flag(a, b), flag(b, c), flag(c, a), 1};
        PolygonNode* f = newPolygonOfPoints(4, corners, flags);
        f->next = faces_;
        faces_ = f;
    }

    struct Corner {
        GeomPoint p;
    };
    // The current edge from a vertex, -1 for its end once the vertex is cut off; the stamp of
    // the last search that looked at it.
    struct Edge {
        double x0, y0, x1, y1;
        int end = -1;
        unsigned stamp = 0;
    };

    std::vector<Vtx> v_;
    int last_;
    bool reversed_;
    double pad_ = 0.0, slack_ = 0.0, tol_ = 0.0;
    geomindex::Box box_;
    int n_ = 0, count_ = 0;
    mutable int head_ = 0;
    std::vector<int> nx_, pv_;
    std::vector<char> alive_;
    // The edge whose crossing made a vertex no ear, while that edge stays as it was; -1 for a
    // vertex waiting or turned down by its corners.
    std::vector<int> parkedOn_;
    LowestFirst waiting_;
    PooledLists blockers_; // by edge, the vertices it was found to block
    EdgeCells cells_;
    bool cellsBuilt_ = false;
    bool queried_ = false; // the last ear test searched cells_
    bool plain_ = false;   // the ring's edges meet only at their ends: the points answer
    PointCells points_;
    std::vector<int> nearDiagonal_; // the vertices within pad_ of the last diagonal found clear by points
    PooledLists nearEdges_;         // by vertex, edges not its own that have come within pad_ of it
    std::vector<Corner> corner_;
    std::vector<Edge> edges_;
    unsigned tick_ = 0;
    PolygonNode* faces_ = nullptr;
};

} // namespace

PolygonNode* triangulateVertexListToFaceList(VertexNode* list, int lastOrder, const Matrix4x4* M)
{
    std::vector<Vtx> v;
    v.reserve(static_cast<size_t>(countListNodes(list)));
    for (VertexNode* p = list; p; p = p->next)
        v.push_back({{p->x, p->y, p->z}, static_cast<int>(reinterpret_cast<std::intptr_t>(p->data)), p->index});
    freeVertexList(list);
    int n = static_cast<int>(v.size());
    if (n < 3) return nullptr;

    // A clockwise ring has no corner that tests as convex, so it would be cut as a fan from its
    // head; that is right only when the ring is convex. A concave one is cut counter-clockwise.
    double area2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const GeomPoint& a = v[i].p;
        const GeomPoint& b = v[(i + 1) % n].p;
        area2 += (a[0] - v[0].p[0]) * (b[1] - v[0].p[1]) - (b[0] - v[0].p[0]) * (a[1] - v[0].p[1]);
    }
    bool reversed = false, fanOnly = false;
    if (area2 < 0.0) {
        bool convex = true;
        for (int i = 0; i < n && convex; ++i) {
            const GeomPoint& a = v[(i + n - 1) % n].p;
            const GeomPoint& b = v[i].p;
            const GeomPoint& c = v[(i + 1) % n].p;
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
    // Ring numbers by vertex in an open-addressed table: one allocation, not one per vertex. The
    // first ring's vertices, most of them as a rule, are those the table does not hold: it stays
    // small enough to be read from the cache.
    const PolygonNode* holes = rings ? rings->next : nullptr;
    size_t count = 0;
    for (const PolygonNode* p = holes; p; p = p->next)
        for (const VertexNode* v = p->head; v; v = v->next) ++count;
    int bits = 4;
    while ((size_t{1} << bits) < 2 * count) ++bits;
    const size_t mask = (size_t{1} << bits) - 1;
    std::vector<std::pair<const VertexNode*, int>> table(mask + 1, {nullptr, -1});
    auto slot = [&](const VertexNode* v) {
        size_t h =
            static_cast<size_t>((reinterpret_cast<std::uintptr_t>(v) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - bits));
        while (table[h].first && table[h].first != v) h = (h + 1) & mask;
        return h;
    };
    int k = 1;
    for (const PolygonNode* p = holes; p; p = p->next, ++k)
        for (const VertexNode* v = p->head; v; v = v->next) table[slot(v)] = {v, k};
    VertexNode* head = nullptr;
    VertexNode* last = nullptr;
    int order = 0;
    for (const PolygonNode* r = refs; r; r = r->next) {
        const VertexNode* v = r->head;
        if (!v) continue;
        const auto& filed = table[slot(v)];
        VertexNode* n = newVertexNode(v->x, v->y, v->z, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(order)),
                                      filed.first ? filed.second : rings ? 0 : -1, 0);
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

// ---------------------------------------------------------------- hole bridging

// getPolygonWinding's answer without its two atan2 per vertex where the ring's turning is sure.
// That answer compares the sums of each corner's angle measured both ways, which differ by twice
// the ring's total turn, 2 pi times its rotation index; the index is counted exactly from the
// quadrants of the edges' directions. Where a corner turns back on itself within rounding, an
// edge has no length, or the index is 0, the sums decide as they always did.
int ringWinding(const VertexNode* head)
{
    if (!head || !head->next) return getPolygonWinding(head);
    auto quadrant = [](double x, double y) {
        return x > 0 && y >= 0 ? 0 : x <= 0 && y > 0 ? 1 : x < 0 && y <= 0 ? 2 : 3;
    };
    const VertexNode* tail = head;
    while (tail->next) tail = tail->next;
    double ux = head->x - tail->x, uy = head->y - tail->y;
    long quarters = 0;
    for (const VertexNode* v = head; v; v = v->next) {
        const VertexNode* next = v->next ? v->next : head;
        const double wx = next->x - v->x, wy = next->y - v->y;
        if ((wx == 0 && wy == 0) || (ux == 0 && uy == 0)) return getPolygonWinding(head);
        const double cross = ux * wy - uy * wx, dot = ux * wx + uy * wy;
        if (!(dot >= 0) && !(cross * cross > 1e-18 * (ux * ux + uy * uy) * (wx * wx + wy * wy)))
            return getPolygonWinding(head);
        int d = (quadrant(wx, wy) - quadrant(ux, uy)) & 3;
        if (d == 3)
            d = -1;
        else if (d == 2)
            d = cross > 0 ? 2 : -2;
        quarters += d;
        ux = wx;
        uy = wy;
    }
    if (quarters == 0 || quarters % 4 != 0) return getPolygonWinding(head);
    return quarters > 0 ? 0 : 1;
}

namespace {

struct RefPoint {
    double p[2]; // in plan
};

// Items in their given order under a tree of boxes, kLeaf to a leaf: runs of neighbours in a
// ring lie close together, so the boxes are tight without sorting anything. Node i's children
// are 2i and 2i+1, the leaves from leaves() on; a leaf past the items has an empty box.
class OrderBoxTree {
public:
    static constexpr int kLeaf = 8;

    // add(k, box) grows box by item k.
    template <class Add>
    void build(int count, Add add)
    {
        count_ = count;
        const int leaves = std::max(1, (count + kLeaf - 1) / kLeaf);
        size_ = 1;
        while (size_ < leaves) size_ *= 2;
        const double inf = std::numeric_limits<double>::infinity();
        boxes_.assign(2 * static_cast<size_t>(size_), {inf, inf, -inf, -inf});
        for (int k = 0; k < count; ++k) add(k, boxes_[size_ + k / kLeaf]);
        for (int i = size_ - 1; i >= 1; --i) {
            const geomindex::Box &l = boxes_[2 * i], &r = boxes_[2 * i + 1];
            boxes_[i] = {std::min(l.minx, r.minx), std::min(l.miny, r.miny), std::max(l.maxx, r.maxx),
                         std::max(l.maxy, r.maxy)};
        }
    }
    bool empty() const { return count_ == 0; }
    int leaves() const { return size_; }
    const geomindex::Box& box(int node) const { return boxes_[node]; }
    // The items of a leaf: first .. end.
    int first(int leaf) const { return (leaf - size_) * kLeaf; }
    int end(int leaf) const { return std::min(first(leaf) + kLeaf, count_); }

    // f(k) for the items of every leaf whose box and those above it pass keep(box), the boxes
    // nearer p first where p is given; f returns true to stop, and visit says whether it was
    // stopped.
    template <class Keep, class F>
    bool visit(Keep&& keep, F&& f, const double* p = nullptr) const
    {
        return count_ > 0 && visit(1, keep, f, p);
    }

    // The square of the plan distance from p to the box b.
    static double distance2(const geomindex::Box& b, const double* p)
    {
        double dx = std::max({b.minx - p[0], 0.0, p[0] - b.maxx}), dy = std::max({b.miny - p[1], 0.0, p[1] - b.maxy});
        return dx * dx + dy * dy;
    }

private:
    template <class Keep, class F>
    bool visit(int node, Keep& keep, F& f, const double* p) const
    {
        if (!keep(boxes_[node])) return false;
        if (node >= size_) {
            for (int k = first(node), e = end(node); k < e; ++k)
                if (f(k)) return true;
            return false;
        }
        int a = 2 * node, b = a + 1;
        if (p && distance2(boxes_[b], p) < distance2(boxes_[a], p)) std::swap(a, b);
        return visit(a, keep, f, p) || visit(b, keep, f, p);
    }

    std::vector<geomindex::Box> boxes_;
    int size_ = 1, count_ = 0;
};

// The outer ring's references, in ring order, under a tree of boxes.
class RingPointTree {
public:
    void build(std::vector<RefPoint> pts)
    {
        pts_ = std::move(pts);
        tree_.build(static_cast<int>(pts_.size()), [&](int k, geomindex::Box& b) {
            b.minx = std::min(b.minx, pts_[k].p[0]);
            b.miny = std::min(b.miny, pts_[k].p[1]);
            b.maxx = std::max(b.maxx, pts_[k].p[0]);
            b.maxy = std::max(b.maxy, pts_[k].p[1]);
        });
    }

    // The least plan distance from p to a point (infinity without points).
    double nearestPlanDistance(const double* p) const
    {
        // The nearer box first; a box further than the best so far holds nothing nearer.
        double best2 = std::numeric_limits<double>::infinity();
        tree_.visit([&](const geomindex::Box& b) { return OrderBoxTree::distance2(b, p) < best2; },
                    [&](int k) {
                        const double dx = pts_[k].p[0] - p[0], dy = pts_[k].p[1] - p[1];
                        best2 = std::min(best2, dx * dx + dy * dy);
                        return false;
                    },
                    p);
        return std::sqrt(best2);
    }

    // f(id) for every point whose plan distance from p is at most r (and a few more).
    template <class F>
    void queryRadius(const double* p, double r, F&& f) const
    {
        const double r2 = r * r * (1.0 + 1e-9);
        tree_.visit([&](const geomindex::Box& b) { return OrderBoxTree::distance2(b, p) <= r2; },
                    [&](int k) {
                        double dx = pts_[k].p[0] - p[0], dy = pts_[k].p[1] - p[1];
                        if (dx * dx + dy * dy <= r2) f(k);
                        return false;
                    });
    }

private:
    std::vector<RefPoint> pts_;
    OrderBoxTree tree_;
};

struct Hole {
    PolygonNode* node;
    std::vector<VertexNode*> v;
    bool clockwise;
    bool done;
    geomindex::Box box;  // in plan
    int first = 0;       // its first vertex in the bridger's waiting list
    double keyBound = 0; // at least the key of every vertex of the hole
    int edge = 0;        // the input edge from its first vertex
};

// Joins the holes one at a time, each by the closest visible pair of a hole vertex and a
// reference of the contour built so far (the earliest in the contour, then hole, then vertex
// on equal distances), spliced in at that reference.
//
// Every hole vertex keeps either a lower bound of its distance to the result or, once
// evaluated, its nearest visible reference (the earliest in the result on equal distances).
// Any true lower bound gives the same bridges; a tighter one only evaluates fewer vertices. A heap on those keys finds the closest pair without
// evaluating the hole vertices that are far from the result.
//
// The contour is a linked list of reference ids; "earlier in the contour" compares labels that
// grow along it, spread out so that a splice seldom has to relabel.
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
            int g = leastTurningReference(hv_[win].ref, hv_[win], bd);
            int first = static_cast<int>(refVertex_.size());
            spliceHole(holes_[hk], hj, g);
            --remaining;
            moveRingAfterOuter(holes_[hk].node);
            offerNewReferences(h, first);
        }
        return remaining;
    }

    // The result as a list of references to the input vertices.
    PolygonNode* contour() const
    {
        PolygonNode* out = nullptr;
        PolygonNode* last = nullptr;
        int id = 0;
        for (size_t k = 0; k < refVertex_.size(); ++k, id = next_[id]) {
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
    struct InputEdge {
        const VertexNode* a;
        const VertexNode* b;
    };
    // A vertex of a hole not bridged yet, with its plan position.
    struct Waiting {
        double x, y;
        int i;
    };
    using Entry = std::tuple<double, int, unsigned>; // key, hole vertex, version
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    using Label = unsigned __int128;
    static constexpr int kBeside = 16; // the edges asked first on either side of a bridge's end
    static constexpr Label kSpacing = Label{1} << 64;

    bool before(int a, int b) const { return label_[a] < label_[b]; }
    const GeomPoint& refPt(int id) const { return refVertex_[id]->pt; }

    // Edges of every input ring, for the crossing tests of the bridges.
    void indexInputEdges()
    {
        size_t count = 0;
        for (PolygonNode* p = rings_; p; p = p->next) count += static_cast<size_t>(countListNodes(p->head));
        edges_.reserve(count);
        box_.reset(rings_->head->x, rings_->head->y);
        for (PolygonNode* p = rings_; p; p = p->next)
            for (VertexNode* q = p->head; q; q = q->next) {
                edges_.push_back({q, q->next ? q->next : p->head});
                box_.add(q->x, q->y);
            }
        double span = std::max(box_.maxx - box_.minx, box_.maxy - box_.miny);
        margin_ = std::max({gTolerance, gGeTol[0], 1e-9 * span}) * 2.0;
        pad_ = margin_ * 2.0;
        slack_ = 1e-12 * span;
        pointCount_ = static_cast<int>(edges_.size());
        // In ring order: a bridge reads the few boxes along it, and filing the edges costs one
        // pass, where cells cost as many entries as cells crossed by the long edges of a ring.
        edgeTree_.build(pointCount_, [&](int i, geomindex::Box& b) {
            const InputEdge& e = edges_[i];
            b.minx = std::min({b.minx, e.a->x, e.b->x});
            b.miny = std::min({b.miny, e.a->y, e.b->y});
            b.maxx = std::max({b.maxx, e.a->x, e.b->x});
            b.maxy = std::max({b.maxy, e.a->y, e.b->y});
        });
    }

    // Whether the bridge from the reference ref to the hole vertex x crosses no input edge.
    // Where it is blocked, mostly an edge a few steps from either end along its ring blocks it:
    // those are asked first. The boxes of a ring's spikes running along the bridge all meet it.
    bool visible(int ref, const HoleVertex& x) const
    {
        const VertexNode* g = refVertex_[ref];
        const VertexNode* h = holeVertex(x);
        const ClearOf bridge(g->pt, h->pt, pad_, slack_);
        auto blocks = [&](int i) {
            const InputEdge& e = edges_[i];
            if (bridge.clear(e.a->x, e.a->y, e.b->x, e.b->y)) return false;
            if (e.a == g || e.b == g || e.a == h || e.b == h) return false;
            return segmentsCross(g->pt, h->pt, e.a->pt, e.b->pt);
        };
        const int count = static_cast<int>(edges_.size());
        for (int end : {refEdge_[ref], holes_[x.k].edge + x.j})
            for (int i = std::max(0, end - kBeside), stop = std::min(count, end + kBeside + 1); i < stop; ++i)
                if (blocks(i)) return false;
        return !edgeTree_.visit([&](const geomindex::Box& b) { return !bridge.clearOfBox(b); }, blocks);
    }

    // The outer ring counter-clockwise is the first result.
    void startWithOuterContour()
    {
        std::vector<VertexNode*> outer;
        for (VertexNode* q = rings_->head; q; q = q->next) outer.push_back(q);
        const bool reversed = ringWinding(rings_->head) == 1;
        if (reversed) std::reverse(outer.begin(), outer.end());
        const int n = static_cast<int>(outer.size());
        refVertex_ = std::move(outer);
        // The input edges list the outer ring first, as given.
        refEdge_.resize(n);
        for (int i = 0; i < n; ++i) refEdge_[i] = reversed ? n - 1 - i : i;
        next_.resize(n);
        label_.resize(n);
        for (int i = 0; i < n; ++i) {
            next_[i] = (i + 1) % n;
            label_[i] = static_cast<Label>(i) * kSpacing;
        }
        outerCount_ = n;
    }

    void collectHoles()
    {
        int edge = outerCount_;
        for (PolygonNode* p = rings_->next; p; p = p->next) {
            if (!p->head) continue;
            Hole h{p, {}, ringWinding(p->head) == 1, false, {}, 0, 0.0, edge};
            h.box.reset(p->head->x, p->head->y);
            for (VertexNode* q = p->head; q; q = q->next) {
                h.v.push_back(q);
                h.box.add(q->x, q->y);
            }
            edge += static_cast<int>(h.v.size());
            holes_.push_back(std::move(h));
        }
        for (size_t k = 0; k < holes_.size(); ++k) {
            holes_[k].first = static_cast<int>(waiting_.size());
            open_.push_back(static_cast<int>(k));
            for (size_t j = 0; j < holes_[k].v.size(); ++j) {
                waiting_.push_back({holes_[k].v[j]->x, holes_[k].v[j]->y, static_cast<int>(hv_.size())});
                hv_.push_back({static_cast<int>(k), static_cast<int>(j), false, 0.0, -1, 0});
            }
        }
    }

    void seedHeap()
    {
        // The outer contour's references in a tree; those the bridges add, a few per hole, in
        // a grid that takes insertions.
        std::vector<RefPoint> pts(outerCount_);
        for (int i = 0; i < outerCount_; ++i) pts[i] = {{refPt(i)[0], refPt(i)[1]}};
        outerRefs_.build(std::move(pts));
        refLayout_.init(box_, pointCount_, margin_);
        addedRefs_.init(refLayout_.cellCount());
        startRadius_ = refLayout_.cellSize();
        reach_ = 4.0 * refLayout_.extent() + 1.0;
        std::vector<Entry> seeds;
        seeds.reserve(hv_.size());
        // A hole's vertex lies at most its distance from the middle of the hole's box nearer to
        // a reference than that middle does (getDistance3d is never below the plan distance):
        // one search per hole, not per vertex.
        double mid[2] = {0.0, 0.0}, reach = 0.0;
        for (int i = 0, k = -1; i < static_cast<int>(hv_.size()); ++i) {
            if (hv_[i].k != k) {
                k = hv_[i].k;
                const geomindex::Box& b = holes_[k].box;
                mid[0] = (b.minx + b.maxx) / 2;
                mid[1] = (b.miny + b.maxy) / 2;
                reach = outerRefs_.nearestPlanDistance(mid);
            }
            const GeomPoint& q = holeVertex(hv_[i])->pt;
            double off = std::hypot(q[0] - mid[0], q[1] - mid[1]);
            hv_[i].key = std::max(0.0, (reach - off) - 1e-9 * (reach + off));
            holes_[k].keyBound = std::max(holes_[k].keyBound, hv_[i].key);
            seeds.push_back({hv_[i].key, i, hv_[i].version});
        }
        heap_ = decltype(heap_)(std::greater<Entry>(), std::move(seeds));
    }

    const VertexNode* holeVertex(const HoleVertex& x) const { return holes_[x.k].v[x.j]; }

    // The distance in plan alone already puts b further than limit from a (getDistance3d is
    // never below it): the searches skip the square root of most references.
    static bool surelyFarther(const GeomPoint& a, const GeomPoint& b, double limit)
    {
        double dx = b[0] - a[0], dy = b[1] - a[1];
        return dx * dx + dy * dy > limit * limit * (1.0 + 1e-9);
    }

    // Every reference within r of p in plan (and a few more), each once.
    template <class F>
    void refsWithin(const GeomPoint& p, double r, F&& f)
    {
        outerRefs_.queryRadius(p.data(), r, f);
        refLayout_.forCellsAround(p, r, [&](size_t c) {
            addedRefs_.visit(c, [&](int id) {
                f(id);
                return 0;
            });
        });
    }

    // The nearest visible reference, searched in growing rings from the lower bound.
    void evaluate(HoleVertex& x)
    {
        const VertexNode* h = holeVertex(x);
        if (tested_.size() < refVertex_.size()) tested_.resize(refVertex_.size() * 2, 0);
        ++testTick_;
        double bd = kInf;
        int bref = -1;
        for (double r = std::max({startRadius_, x.key, 1e-9});; r *= 2.0) {
            cand_.clear();
            refsWithin(h->pt, r, [&](int id) {
                if (surelyFarther(refPt(id), h->pt, r)) return;
                double d = getDistance3d(refPt(id), h->pt);
                if (d <= r && tested_[id] != testTick_) cand_.push_back({d, id});
            });
            std::sort(cand_.begin(), cand_.end(), [&](const auto& a, const auto& b) {
                return a.first < b.first || (a.first == b.first && before(a.second, b.second));
            });
            for (auto& [d, id] : cand_) {
                if (d > bd) break;
                tested_[id] = testTick_;
                if (d == bd && before(bref, id)) continue;
                if (visible(id, x)) {
                    bd = d;
                    bref = id;
                }
            }
            if (bref >= 0 || r > reach_) break;
        }
        x.evaluated = true;
        x.key = bd;
        Hole& hole = holes_[x.k];
        if (!(hole.keyBound >= bd)) hole.keyBound = bd;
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
        ties_.clear();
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
            ties_.push_back(i);
        }
        for (int i : ties_) heap_.push({hv_[i].key, i, hv_[i].version});
        if (ties_.empty()) return -1;
        int win = ties_[0];
        for (int i : ties_) {
            const HoleVertex& a = hv_[i];
            const HoleVertex& w = hv_[win];
            if (before(a.ref, w.ref) || (a.ref == w.ref && (a.k < w.k || (a.k == w.k && a.j < w.j)))) win = i;
        }
        return win;
    }

    // Among references at the same distance and the same point as g, the one whose outgoing
    // direction turns least towards the hole vertex.
    int leastTurningReference(int g, const HoleVertex& x, double bd)
    {
        const VertexNode* h = holeVertex(x);
        std::vector<int> same;
        refsWithin(h->pt, bd, [&](int id) {
            if (id != g && !surelyFarther(refPt(id), h->pt, bd) && getDistance3d(refPt(id), h->pt) == bd &&
                before(g, id))
                same.push_back(id);
        });
        std::sort(same.begin(), same.end(), [&](int a, int b) { return before(a, b); });
        auto nextOf = [&](int id) { return refPt(next_[id]); };
        for (int id : same) {
            if (!arePointsCoincident(refPt(id), refPt(g), 1)) continue;
            if (!visible(id, x)) continue;
            double ag = getAngleBetweenDirections(refPt(g), nextOf(g), refPt(g), h->pt);
            double ai = getAngleBetweenDirections(refPt(id), nextOf(id), refPt(id), h->pt);
            if (ai < ag) g = id;
        }
        return g;
    }

    // Splice after g: the hole from vertex hj round to it again (clockwise), a second
    // reference to g. The new references take ids from the current count on.
    void spliceHole(Hole& hole, int hj, int g)
    {
        const int m = static_cast<int>(hole.v.size());
        const int first = static_cast<int>(refVertex_.size()), count = m + 2;
        for (int s = 0; s <= m; ++s) {
            const int j = hole.clockwise ? (hj + s) % m : ((hj - s) % m + m) % m;
            refVertex_.push_back(hole.v[j]);
            refEdge_.push_back(hole.edge + j);
        }
        refVertex_.push_back(refVertex_[g]);
        refEdge_.push_back(refEdge_[g]);
        const int after = next_[g];
        for (int k = 0; k < count; ++k) next_.push_back(k + 1 < count ? first + k + 1 : after);
        next_[g] = first;
        // Labels between g's and its old successor's (the end of the labels after the last).
        const Label lo = label_[g], hi = after == 0 ? ~Label{0} : label_[after];
        const Label step = (hi - lo) / static_cast<Label>(count + 1);
        label_.resize(refVertex_.size());
        if (step == 0) {
            Label at = 0;
            for (int id = 0, k = 0; k < static_cast<int>(refVertex_.size()); ++k, id = next_[id], at += kSpacing)
                label_[id] = at;
        } else {
            for (int k = 0; k < count; ++k) label_[first + k] = lo + step * static_cast<Label>(k + 1);
        }
        for (int k = 0; k < count; ++k) addedRefs_.push(refLayout_.cellOf(refPt(first + k)), first + k);
        hole.done = true;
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

    // The new references (ids from first on) can only bring other hole vertices closer.
    void offerNewReferences(const VertexNode* h, int first)
    {
        const int end = static_cast<int>(refVertex_.size());
        geomindex::Box nb;
        nb.reset(h->x, h->y);
        for (int id = first; id < end; ++id) nb.add(refPt(id)[0], refPt(id)[1]);
        size_t kept = 0;
        for (int k : open_) {
            Hole& hole = holes_[k];
            if (hole.done) continue; // dropped from the list
            open_[kept++] = k;
            // The hole's box lies no further from the new references' box than any of its
            // vertices: where even it is beyond every key of the hole, no vertex can change.
            double hx = std::max({nb.minx - hole.box.maxx, 0.0, hole.box.minx - nb.maxx});
            double hy = std::max({nb.miny - hole.box.maxy, 0.0, hole.box.miny - nb.maxy});
            if (std::sqrt(hx * hx + hy * hy) > hole.keyBound) continue;
            const int stop = hole.first + static_cast<int>(hole.v.size());
            for (int at = hole.first; at < stop; ++at) offerTo(waiting_[at], nb, first, end);
        }
        open_.resize(kept);
    }

    void offerTo(const Waiting& w, const geomindex::Box& nb, int first, int end)
    {
        const int i = w.i;
        HoleVertex& x = hv_[i];
        double dx = std::max({nb.minx - w.x, 0.0, w.x - nb.maxx});
        double dy = std::max({nb.miny - w.y, 0.0, w.y - nb.maxy});
        double boxDist = std::sqrt(dx * dx + dy * dy);
        if (boxDist > x.key) return;
        const VertexNode* q = holeVertex(x);
        bool changed = false;
        if (!x.evaluated) {
            // The box of the new references bounds their distance from below.
            x.key = boxDist;
            changed = true;
        } else {
            for (int id = first; id < end; ++id) {
                double d = getDistance3d(refPt(id), q->pt);
                if (d > x.key || (d == x.key && x.ref >= 0 && before(x.ref, id))) continue;
                if (visible(id, x)) {
                    x.key = d;
                    x.ref = id;
                    changed = true;
                }
            }
        }
        if (changed) repush(i);
    }

    PolygonNode* rings_;
    std::vector<InputEdge> edges_;
    geomindex::Box box_;
    double margin_ = 0.0, pad_ = 0.0, slack_ = 0.0; // as the ear clipper's
    int pointCount_ = 0, outerCount_ = 0;
    OrderBoxTree edgeTree_; // edges_ in ring order
    RingPointTree outerRefs_;
    geomindex::CellLayout refLayout_;
    PooledLists addedRefs_; // by cell of refLayout_, the references the bridges added
    double startRadius_ = 0.0;
    std::vector<VertexNode*> refVertex_;
    std::vector<int> refEdge_; // the input edge from each reference's vertex
    std::vector<int> next_; // the contour's order: the reference after each, from id 0 on
    std::vector<Label> label_;
    std::vector<Hole> holes_;
    std::vector<HoleVertex> hv_;
    std::vector<Waiting> waiting_; // in hv_'s order
    std::vector<int> open_;        // the holes not bridged yet
    double reach_ = 0.0;
    std::vector<unsigned> tested_;
    unsigned testTick_ = 0;
    std::vector<std::pair<double, int>> cand_;
    std::vector<int> ties_;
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
