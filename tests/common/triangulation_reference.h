// The hole bridging and ear clipping as they were before they were made faster, kept whole as
// the reference their faster versions must match face for face.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "common/geom.h"
#include "common/geomindex.h"
#include "common/polygon.h"
#include "common/triangulate.h"

namespace reference {

// Tells whether the segments a1-a2 and b1-b2 meet by the tolerance rules of intersectLines2d. A
// non-zero result counts as a crossing, and the intersection point is thrown away.
inline bool segmentsCross(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2)
{
    GeomPoint x;
    return intersectLines2d(a1, a2, b1, b2, x, gGeTol, 1) != 0;
}

// The one rule changed since, for the diagonals and the bridges alike: a segment that crosses
// an edge at an angle within the direction tolerance of intersectLines2d, each segment's ends
// beyond the point tolerance on opposite sides of the other's line, is blocked by it (it was
// taken as parallel, no crossing).
inline bool shallowCrossing(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d)
{
    // Twice the signed area of the triangle p, q, r, which equals the distance of r from the line
    // p-q times the length of p-q. It is positive when r lies to the left.
    auto side = [](const GeomPoint& p, const GeomPoint& q, const GeomPoint& r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    auto length = [](const GeomPoint& p, const GeomPoint& q) {
        return std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]));
    };
    // The tolerance is scaled by the segment's length because side() is a distance times that
    // length. For a-b from (0,0) to (1000,0) and an end at (800,0.05), side() gives 50, compared
    // with 1000 * gGeTol[0]. A segment without length gives zeros, which fail the strict
    // comparisons.
    double tab = gGeTol[0] * length(a, b), tcd = gGeTol[0] * length(c, d);
    double sc = side(a, b, c), sd = side(a, b, d), sa = side(c, d, a), sb = side(c, d, b);
    return std::min(sc, sd) < -tab && std::max(sc, sd) > tab && std::min(sa, sb) < -tcd && std::max(sa, sb) > tcd;
}

// Each segment's ends strictly on opposite sides of the other's line.
inline bool plainCrossing(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d)
{
    auto side = [](const GeomPoint& p, const GeomPoint& q, const GeomPoint& r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    // No tolerance here: an end exactly on the other's line makes its product zero, so touching is
    // not a crossing.
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The bounding box of the points in x and y. An empty list gives a default Box, so callers wanting
// real bounds must pass at least one point.
inline geomindex::Box boxOf(const std::vector<const VertexNode*>& pts)
{
    geomindex::Box b;
    if (pts.empty()) return b;
    b.reset(pts[0]->x, pts[0]->y);
    for (const VertexNode* p : pts) b.add(p->x, p->y);
    return b;
}

// The margin for the grid grows with the drawing: twice the largest of the two tolerances and a
// billionth of the box's longer side. A span of 1000 gives at least 2e-6.
inline double marginFor(const geomindex::Box& b)
{
    double span = std::max(b.maxx - b.minx, b.maxy - b.miny);
    return std::max({gTolerance, gGeTol[0], 1e-9 * span}) * 2.0;
}

// One side of an input ring. The ends are pointers to the ring's own vertices, so a bridge can
// recognise the sides it starts or ends on by identity.
struct Edge {
    const VertexNode* a;
    const VertexNode* b;
};

// A hole waiting to be bridged: its list node, its vertices in list order and its sense. The
// pointers refer to the caller's rings and own nothing.
struct Hole {
    PolygonNode* node;
    std::vector<VertexNode*> v;
    bool clockwise;
    bool done;
};

// Joins the holes to the outer ring, closest visible pair first, and returns the joined contour as
// a list of nodes, one for each visit to a vertex. The vertices still belong to rings, which must
// therefore outlive the result. The rings are changed too: short edges are removed and bridged
// holes are moved forward in the list. Holes that see no reference are left out and counted in
// unbridged.
inline PolygonNode* bridgeHolesIntoContour(PolygonNode* rings, int* unbridged = nullptr)
{
    if (unbridged) *unbridged = 0;
    if (!rings) return nullptr;
    // This must come before any vertex pointer is collected below, because it may change the
    // rings.
    for (PolygonNode* p = rings; p; p = p->next) p->head = removeShortEdges(p->head, gTolerance);
    if (!rings->head) return nullptr;

    // Edges of every input ring, for the crossing tests of the bridges.
    std::vector<Edge> edges;
    std::vector<const VertexNode*> allPts;
    for (PolygonNode* p = rings; p; p = p->next)
        for (VertexNode* q = p->head; q; q = q->next) {
            // The last vertex is joined back to the head, so the closing side blocks bridges like
            // the others.
            edges.push_back({q, q->next ? q->next : p->head});
            allPts.push_back(q);
        }
    geomindex::Box box = boxOf(allPts);
    double margin = marginFor(box);
    geomindex::SegmentGrid edgeGrid;
    edgeGrid.init(box, static_cast<int>(edges.size()), margin);
    for (int i = 0; i < static_cast<int>(edges.size()); ++i) edgeGrid.insert(i, edges[i].a->pt, edges[i].b->pt);
    // Tells whether the bridge g-h is free of the input rings' sides. Sides that have g or h as an
    // end are skipped, since they touch the bridge there and would otherwise block it.
    auto visible = [&](const VertexNode* g, const VertexNode* h) {
        return !edgeGrid.query(g->pt, h->pt, [&](int i) {
            const Edge& e = edges[i];
            if (e.a == g || e.b == g || e.a == h || e.b == h) return false;
            return segmentsCross(g->pt, h->pt, e.a->pt, e.b->pt) || shallowCrossing(g->pt, h->pt, e.a->pt, e.b->pt);
        });
    };

    // The result, as reference ids in order; refVertex maps an id to its vertex.
    std::vector<VertexNode*> refVertex;
    // Ids are used instead of vertices because a bridged vertex is visited twice. Its two ids have
    // different places in the order but the same point.
    std::vector<int> res;
    {
        std::vector<VertexNode*> outer;
        for (VertexNode* q = rings->head; q; q = q->next) outer.push_back(q);
        // Winding 1 is handled as clockwise, here and for the holes. The contour must run
        // counter-clockwise with the holes clockwise, so that the inside stays on the left after
        // each splice. Just the copy is turned round, not the caller's ring.
        if (getPolygonWinding(rings->head) == 1) std::reverse(outer.begin(), outer.end());
        for (VertexNode* q : outer) {
            res.push_back(static_cast<int>(refVertex.size()));
            refVertex.push_back(q);
        }
    }
    // The inverse of res: pos[id] is the id's place in the contour. A splice shifts all later
    // places, so it has to be rebuilt after each one, before ties or successors are looked up.
    std::vector<int> pos;
    auto refreshPositions = [&]() {
        pos.assign(refVertex.size(), 0);
        for (int i = 0; i < static_cast<int>(res.size()); ++i) pos[res[i]] = i;
    };
    refreshPositions();

    std::vector<Hole> holes;
    for (PolygonNode* p = rings->next; p; p = p->next) {
        // A hole left without vertices is passed over here, so it does not count as unbridged.
        if (!p->head) continue;
        Hole h{p, {}, getPolygonWinding(p->head) == 1, false};
        for (VertexNode* q = p->head; q; q = q->next) h.v.push_back(q);
        holes.push_back(std::move(h));
    }

    // Every hole vertex keeps either a lower bound of its distance to the result (the nearest
    // reference, visible or not) or, once evaluated, its nearest visible reference (the earliest
    // in the result on equal distances). A heap on those keys finds the closest pair without
    // evaluating the hole vertices that are far from the result.
    const double inf = std::numeric_limits<double>::infinity();
    struct HoleVertex {
        int k, j;
        bool evaluated;
        double key; // lower bound, or the distance of the best visible reference
        int ref;
        // Entries in a priority_queue cannot be changed in place. A new key gets a new version,
        // and entries with an older one are dropped when they reach the top.
        unsigned version;
    };
    std::vector<HoleVertex> hv;
    for (size_t k = 0; k < holes.size(); ++k)
        for (size_t j = 0; j < holes[k].v.size(); ++j)
            hv.push_back({static_cast<int>(k), static_cast<int>(j), false, 0.0, -1, 0});
    geomindex::SegmentGrid refGrid;
    refGrid.init(box, static_cast<int>(allPts.size()), margin);
    for (int id : res) refGrid.insert(id, refVertex[id]->pt, refVertex[id]->pt);
    // Upper limit for the doubling search radius, which ends a search that finds nothing. The
    // added 1 keeps it positive for a grid without extent.
    const double reach = 4.0 * refGrid.extent() + 1.0;

    // Finds the distance to the nearest reference by doubling the search radius. The grid can
    // report points beyond r, so a distance is accepted only when it is at most r: with r = 1 and
    // a point found at 1.3, another at 1.1 might be unreported, and the search goes on with 2.
    auto nearestDistance = [&](const VertexNode* h) {
        for (double r = std::max(refGrid.cellSize(), 1e-9);; r *= 2.0) {
            double best = inf;
            refGrid.queryRadius(h->pt, r,
                                [&](int id) { best = std::min(best, getDistance3d(refVertex[id]->pt, h->pt)); });
            if (best <= r || r > reach) return best;
        }
    };
    // Marks the references already tried in the current evaluation. Raising testTick makes all old
    // marks void without clearing the array.
    std::vector<unsigned> tested;
    unsigned testTick = 0;
    // Finds the nearest visible reference of a hole vertex by trying candidates from near to far.
    // With none visible, the key becomes infinite and ref stays -1, but references added by a
    // later splice can still give it one.
    auto evaluate = [&](HoleVertex& x) {
        const VertexNode* h = holes[x.k].v[x.j];
        if (tested.size() < refVertex.size()) tested.resize(refVertex.size() * 2, 0);
        ++testTick;
        double bd = inf;
        int bref = -1;
        // No reference is nearer than the lower bound in x.key, so a smaller starting radius would
        // find nothing.
        for (double r = std::max({refGrid.cellSize(), x.key, 1e-9});; r *= 2.0) {
            std::vector<std::pair<double, int>> cand;
            refGrid.queryRadius(h->pt, r, [&](int id) {
                double d = getDistance3d(refVertex[id]->pt, h->pt);
                // Candidates beyond r wait for the next round, since nearer ones may not have been
                // reported yet. Without this test a farther reference could win.
                if (d <= r && tested[id] != testTick) cand.push_back({d, id});
            });
            std::sort(cand.begin(), cand.end(), [&](const auto& a, const auto& b) {
                return a.first < b.first || (a.first == b.first && pos[a.second] < pos[b.second]);
            });
            for (auto& [d, id] : cand) {
                // The candidates are sorted, so after the first visible one nothing farther can be
                // better.
                if (d > bd) break;
                tested[id] = testTick;
                if (d == bd && pos[id] > pos[bref]) continue;
                if (visible(refVertex[id], h)) {
                    bd = d;
                    bref = id;
                }
            }
            if (bref >= 0 || r > reach) break;
        }
        x.evaluated = true;
        x.key = bd;
        x.ref = bref;
    };

    using Entry = std::tuple<double, int, unsigned>; // key, hole vertex, version
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    for (int i = 0; i < static_cast<int>(hv.size()); ++i) {
        // The starting key ignores visibility and is therefore a true lower bound: the nearest
        // visible reference cannot be closer than the nearest one.
        hv[i].key = nearestDistance(holes[hv[i].k].v[hv[i].j]);
        heap.push({hv[i].key, i, hv[i].version});
    }
    auto repush = [&](int i) {
        ++hv[i].version;
        heap.push({hv[i].key, i, hv[i].version});
    };

    size_t remaining = holes.size();
    // Each round bridges one hole. Lower bounds that reach the top of the heap are evaluated and
    // pushed back, until the top is a real distance. With a bound of 2 and an evaluated key of 3,
    // the bound is evaluated first; if it turns out to be 5, then 3 wins.
    while (remaining > 0) {
        // The closest visible pairs; of them the first in the order references, holes, vertices.
        double dstar = inf;
        std::vector<int> ties;
        while (!heap.empty()) {
            // The entry is copied, so key, i and ver stay valid after the pop.
            auto [key, i, ver] = heap.top();
            HoleVertex& x = hv[i];
            if (ver != x.version || holes[x.k].done) {
                heap.pop();
                continue;
            }
            // Keys equal to dstar are still taken, because they may tie. An infinite key at the
            // top means that no remaining hole vertex sees a reference.
            if (key > dstar || key == inf) break;
            heap.pop();
            if (!x.evaluated) {
                evaluate(x);
                repush(i);
                continue;
            }
            dstar = key;
            ties.push_back(i);
        }
        // The tied entries go back with their versions unchanged, since the losers are still valid
        // next round. The winner's entry is dropped later because its hole is done.
        for (int i : ties) heap.push({hv[i].key, i, hv[i].version});
        // No visible pair is left, so the remaining holes stay unbridged.
        if (ties.empty()) break;
        int win = ties[0];
        for (int i : ties) {
            const HoleVertex& a = hv[i];
            const HoleVertex& w = hv[win];
            if (pos[a.ref] < pos[w.ref] || (pos[a.ref] == pos[w.ref] && (a.k < w.k || (a.k == w.k && a.j < w.j))))
                win = i;
        }
        const int hk = hv[win].k, hj = hv[win].j;
        const double bd = hv[win].key;
        Hole& hole = holes[hk];
        VertexNode* h = hole.v[hj];
        int g = hv[win].ref;
        // Among references at the same distance and the same point, the one whose outgoing
        // direction turns least towards the hole vertex.
        {
            std::vector<int> same;
            refGrid.queryRadius(h->pt, bd, [&](int id) {
                // The exact comparison works because bd came from the same distance call on the
                // same points. Looking at later places is enough, since g is the earliest
                // reference at this distance.
                if (id != g && getDistance3d(refVertex[id]->pt, h->pt) == bd && pos[id] > pos[g]) same.push_back(id);
            });
            std::sort(same.begin(), same.end(), [&](int a, int b) { return pos[a] < pos[b]; });
            // The vertex after a reference in the contour, wrapping from the last to the first.
            // Two references at one point differ in this successor, which decides on which side of
            // an earlier bridge the new one leaves.
            auto nextOf = [&](int id) { return refVertex[res[(pos[id] + 1) % res.size()]]; };
            for (int id : same) {
                if (!arePointsCoincident(refVertex[id]->pt, refVertex[g]->pt, 1)) continue;
                if (!visible(refVertex[id], h)) continue;
                double ag = getAngleBetweenDirections(refVertex[g]->pt, nextOf(g)->pt, refVertex[g]->pt, h->pt);
                double ai = getAngleBetweenDirections(refVertex[id]->pt, nextOf(id)->pt, refVertex[id]->pt, h->pt);
                if (ai < ag) g = id;
            }
        }
        // Splice: g, the hole from h round to h (clockwise), a second reference to g, the rest.
        std::vector<int> added;
        int m = static_cast<int>(hole.v.size());
        // Runs to m inclusive, so h is visited at both ends and the hole is closed. For a
        // counter-clockwise hole with m = 4 and hj = 1 the indices are 1, 0, 3, 2, 1. The extra +
        // m is needed because % keeps the sign of a negative number.
        for (int s = 0; s <= m; ++s) {
            int idx = hole.clockwise ? (hj + s) % m : ((hj - s) % m + m) % m;
            added.push_back(static_cast<int>(refVertex.size()));
            refVertex.push_back(hole.v[idx]);
        }
        added.push_back(static_cast<int>(refVertex.size()));
        refVertex.push_back(refVertex[g]);
        // The contour grows by m + 2 places: a square hole in a square outline gives 4 + 4 + 2 =
        // 10 references.
        res.insert(res.begin() + pos[g] + 1, added.begin(), added.end());
        refreshPositions();
        // Joined hole vertices become references themselves, so later holes can be bridged to
        // them.
        for (int id : added) refGrid.insert(id, refVertex[id]->pt, refVertex[id]->pt);
        hole.done = true;
        --remaining;

        // Move the hole's ring to just after the outer contour.
        if (rings->next != hole.node) {
            PolygonNode* p = rings;
            while (p->next != hole.node) p = p->next;
            p->next = hole.node->next;
            hole.node->next = rings->next;
            rings->next = hole.node;
        }

        // The new references can only bring other hole vertices closer.
        geomindex::Box nb;
        nb.reset(h->x, h->y);
        for (int id : added) nb.add(refVertex[id]->x, refVertex[id]->y);
        for (int i = 0; i < static_cast<int>(hv.size()); ++i) {
            HoleVertex& x = hv[i];
            if (holes[x.k].done) continue;
            const VertexNode* q = holes[x.k].v[x.j];
            // Distance to the box along x, zero within its range. For a box from 2 to 4 and q->x =
            // 7 it is max(-5, 0, 3) = 3.
            double dx = std::max({nb.minx - q->x, 0.0, q->x - nb.maxx});
            double dy = std::max({nb.miny - q->y, 0.0, q->y - nb.maxy});
            double boxDist = std::sqrt(dx * dx + dy * dy);
            // Nothing in the box can beat the present key. An equal distance goes on, since a new
            // reference may stand earlier in the contour.
            if (boxDist > x.key) continue;
            bool changed = false;
            if (!x.evaluated) {
                // The box of the new references bounds their distance from below.
                x.key = boxDist;
                changed = true;
            } else {
                for (int id : added) {
                    double d = getDistance3d(refVertex[id]->pt, q->pt);
                    // On equal distances the earlier place wins, the same rule as in evaluate.
                    // x.ref is an id, so it is still valid after the splice moved the places.
                    if (d > x.key || (d == x.key && x.ref >= 0 && pos[id] > pos[x.ref])) continue;
                    if (visible(refVertex[id], q)) {
                        x.key = d;
                        x.ref = id;
                        changed = true;
                    }
                }
            }
            if (changed) repush(i);
        }
    }
    if (unbridged) *unbridged = static_cast<int>(remaining);

    PolygonNode* out = nullptr;
    PolygonNode* last = nullptr;
    // One new node is made for each visit, so a bridged vertex appears in two nodes.
    for (int id : res) {
        PolygonNode* p = newPolygonNode(refVertex[id]);
        if (last)
            last->next = p;
        else
            out = p;
        last = p;
    }
    return out;
}

// A contour corner with its number along the contour and the number of its ring, from which
// edgeFlag tells sides from cuts.
struct Vtx {
    GeomPoint p;
    int order;
    int ring;
};

// Returns 0 for a visible side and 1 for an invisible cut. Sides join neighbouring numbers of one
// ring, or the last number to 0. The direction matters: with last = 3, the edge from 3 to 0 is
// visible but 0 to 3 is not.
inline int edgeFlag(const Vtx& u, const Vtx& w, int last)
{
    if (u.ring != w.ring) return 1;
    if (u.order == last) return w.order == 0 ? 0 : 1;
    return std::abs(u.order - w.order) <= 1 ? 0 : 1;
}

// Cuts a counter-clockwise contour into triangles. The corners form a circular list of indices in
// nx_ and pv_, and an ear is named by its first corner P, with C = nx_[P] cut off and D = nx_[C].
// Corners that failed are not tried again until a neighbouring cut or the loss of their blocking
// edge gives a reason. An object serves for one run, since cutting uses up its lists.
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
        grid_.init(box, std::max(1, n_ / 4), std::max({gTolerance, gGeTol[0], 1e-9 * span}) * 2.0);
        // Grid id i stands for the edge from corner i to its current successor, not for a fixed
        // pair of points.
        for (int i = 0; i < n_; ++i) grid_.insert(i, v_[i].p, v_[nx_[i]].p);
        // Directions of the ring's edges both ways, as getAngleBetweenDirections takes them.
        out_.resize(n_);
        back_.resize(n_);
        for (int i = 0; i < n_; ++i) {
            out_[i] = getAngle2d(pt(i), pt(nx_[i]));
            back_[i] = getAngle2d(pt(i), pt(pv_[i]));
        }
    }

    // Works in three stages: ears by angles and crossings, then ears by plain signs, then a fan
    // for what is left. A contour of n corners always gives n - 2 faces, as each face removes one
    // corner. With fanOnly just the fan is made.
    PolygonNode* run(bool fanOnly)
    {
        if (!fanOnly)
            for (int i = 0; i < n_; ++i) push(i);
        while (count_ >= 3 && !fanOnly) {
            int found = -1;
            while (!heap_.empty()) {
                // The heap gives the lowest index first, so the order of the cuts, and with it the
                // faces, is fixed by the input.
                int p = heap_.top();
                heap_.pop();
                inHeap_[p] = 0;
                if (!alive_[p]) continue;
                int blocker = -1;
                if (isEar(p, blocker)) {
                    found = p;
                    break;
                }
                // The corner waits at the edge that stopped its diagonal and is queued again by
                // wake when that edge goes. A corner refused by the angle tests has no blocker and
                // waits for a cut next to it.
                if (blocker >= 0) blockers_[blocker].push_back(p);
            }
            if (found < 0) break;
            cut(found);
        }
        if (!fanOnly) cutPlainEars();
        // A triangle left, or no ear at all: a fan from the head.
        while (count_ >= 3) {
            int h = head();
            // The head is never removed, so all fan triangles share it: corners 0, 1, 2, 3 give
            // (0, 1, 2) and then (0, 2, 3).
            emit(h, nx_[h], nx_[nx_[h]]);
            remove(nx_[h]);
        }
        return faces_;
    }

private:
    const GeomPoint& pt(int i) const { return v_[i].p; }
    // The first corner still alive. Dead corners never return, so the search can go on from the
    // cached place; at least one corner must be alive.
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

    // getAngleBetweenDirections from the cached directions.
    static double between(double from, double to)
    {
        double a = to - from;
        // Brings the angle into the range from 0 to a full turn: from 3/2 pi to pi/2 gives -pi,
        // which becomes pi.
        if (a < 0.0) a += 2.0 * gPi;
        return a;
    }

    bool isEar(int P, int& blocker) const
    {
        int C = nx_[P], D = nx_[C];
        // C convex; the diagonal P-D inside the corners at P and at D.
        if (!(between(out_[C], back_[C]) < gPi)) return false;
        double pd = getAngle2d(pt(P), pt(D));
        if (!(between(out_[P], back_[P]) > between(out_[P], pd))) return false;
        double dp = getAngle2d(pt(D), pt(P));
        if (!(between(out_[D], back_[D]) > between(dp, back_[D]))) return false;
        // The diagonal P-D must cross no edge away from its ends.
        const GeomPoint& a = pt(P);
        const GeomPoint& c = pt(D);
        auto& grid = const_cast<geomindex::SegmentGrid&>(grid_);
        grid.query(a, c, [&](int q) {
            // Removed corners stay in the grid's cells, so they must be filtered out before their
            // successor is read.
            if (!alive_[q]) return false;
            int r = nx_[q];
            if (q == P || q == C || q == D || r == P || r == C || r == D) return false;
            // The ends of a bridge occur twice under different indices, so comparing indices is
            // not enough. Edges that merely touch the diagonal at such a point must not block it.
            if (arePointsCoincident(pt(q), a, 0) || arePointsCoincident(pt(q), c, 0) ||
                arePointsCoincident(pt(r), a, 0) || arePointsCoincident(pt(r), c, 0))
                return false;
            GeomPoint x;
            if (intersectLines2d(a, c, pt(q), pt(r), x, gGeTol, 1) || shallowCrossing(a, c, pt(q), pt(r)) ||
                plainCrossing(a, c, pt(q), pt(r))) {
                blocker = q;
                return true;
            }
            return false;
        });
        return blocker < 0;
    }

    // No ear by the tests above: ears by the plain signs, a corner turning left whose triangle
    // holds no other vertex (those at one of its corners aside), walking on from the last one.
    void cutPlainEars()
    {
        auto orient = [&](int a, int b, int c) {
            const GeomPoint &p = pt(a), &q = pt(b), &r = pt(c);
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
        };
        auto same = [&](int u, int w) { return pt(u)[0] == pt(w)[0] && pt(u)[1] == pt(w)[1]; };
        int i = head(), misses = 0;
        // A full round of misses means that no plain ear is left. The last three corners are left
        // to the fan in run.
        while (count_ > 3 && misses < count_) {
            int C = nx_[i], D = nx_[C];
            bool ear = orient(i, C, D) > 0;
            // A vertex on the triangle's border blocks the ear too, since zero counts as inside.
            for (int v = nx_[D]; ear && v != i; v = nx_[v])
                if (!same(v, i) && !same(v, C) && !same(v, D) && orient(i, C, v) >= 0 && orient(C, D, v) >= 0 &&
                    orient(D, i, v) >= 0)
                    ear = false;
            if (!ear) {
                i = nx_[i];
                ++misses;
                continue;
            }
            emit(i, C, D);
            // The cached directions and the grid are not updated here, so the angle-based stage
            // must not be resumed after this one.
            remove(C);
            misses = 0;
            i = pv_[i];
        }
    }

    void wake(int edgeStart)
    {
        for (int c : blockers_[edgeStart]) push(c);
        blockers_[edgeStart].clear();
    }

    void cut(int P)
    {
        // The neighbours are read before the removal changes the links.
        int C = nx_[P], D = nx_[C], B = pv_[P], A = pv_[B];
        emit(P, C, D);
        // The edges starting at P and at C both vanish, so the corners waiting on either may now
        // be ears.
        wake(P);
        wake(C);
        remove(C);
        out_[P] = getAngle2d(pt(P), pt(D));
        back_[D] = getAngle2d(pt(D), pt(P));
        // Cells of the old edges keep their ids; the crossing test reads each id's current edge.
        grid_.insertOnce(P, pt(P), pt(D));
        if (count_ <= 8) {
            for (int i = 0; i < n_; ++i) push(i);
        } else {
            // The cut changed the angles at P and D. Ears that start at A, B, P or D use one of
            // these corners, so exactly those four need a new test besides the woken ones.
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

    // In a reversed contour the ends are swapped, so that edgeFlag sees the ring's own direction.
    // With last = 5, the reversed edge from 0 to 5 is tested as 5 to 0 and stays visible.
    int flag(int u, int w) const { return reversed_ ? edgeFlag(v_[w], v_[u], last_) : edgeFlag(v_[u], v_[w], last_); }

    // Adds a face of four vertices, the first repeated at the end. Each flag belongs to the edge
    // leaving its vertex, and the fourth edge is always invisible.
    void emit(int a, int b, int c)
    {
        int corner[4] = {a, b, c, a};
        int flags[4] = {flag(a, b), flag(b, c), flag(c, a), 1};
        VertexNode* headNode = nullptr;
        VertexNode* lastNode = nullptr;
        for (int k = 0; k < 4; ++k) {
            GeomPoint w;
            // The matrix is applied just to the output; all tests run on the untransformed points.
            if (M_)
                transformPoint(M_, pt(corner[k]).data(), w.data());
            else
                w = pt(corner[k]);
            VertexNode* n = newVertexNode(w[0], w[1], w[2], flags[k], nullptr, 0, 0);
            if (lastNode)
                lastNode->next = n;
            else
                headNode = n;
            lastNode = n;
        }
        PolygonNode* f = newPolygonNode(headNode);
        // Faces are put in front, so the list runs from the last cut to the first.
        f->next = faces_;
        faces_ = f;
    }

    std::vector<Vtx> v_;
    int last_;
    bool reversed_;
    const Matrix4x4* M_;
    int n_ = 0, count_ = 0;
    mutable int head_ = 0;
    std::vector<int> nx_, pv_;
    std::vector<double> out_, back_;
    std::vector<char> alive_, inHeap_;
    // For each edge, by its starting corner, the ears whose diagonal it blocked.
    std::vector<std::vector<int>> blockers_;
    std::priority_queue<int, std::vector<int>, std::greater<int>> heap_;
    geomindex::SegmentGrid grid_;
    PolygonNode* faces_ = nullptr;
};

// Takes over the numbered list and frees it, also when fewer than three vertices make it return
// null. Each vertex must carry its order number in data and its ring number in index. M may be
// null, which leaves the corners where they are.
inline PolygonNode* triangulateVertexListToFaceList(VertexNode* list, int lastOrder, const Matrix4x4* M)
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
        const double* a = v[i].p.data();
        const double* b = v[(i + 1) % n].p.data();
        // Twice the signed area, measured from the first vertex so that the products stay small
        // for a ring far from the origin. The clockwise unit square gives -2.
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
            // A left turn in a clockwise ring is a notch, and a fan could run across it.
            if (cr > 0.0) convex = false;
        }
        if (convex) {
            fanOnly = true;
        } else {
            std::vector<Vtx> r;
            r.reserve(n);
            // The first vertex stays first and the others are turned round: 0, 1, 2, 3 becomes 0,
            // 3, 2, 1.
            r.push_back(v[0]);
            for (int i = n - 1; i >= 1; --i) r.push_back(v[i]);
            v.swap(r);
            reversed = true;
        }
    }
    EarClipper clipper(std::move(v), lastOrder, reversed, M);
    return clipper.run(fanOnly);
}

// Turns the references into a new vertex list with running numbers and ring numbers, as the
// triangulation expects. Rings are found by vertex pointer, so it must be called after the
// bridging and while the rings still exist.
inline VertexNode* numberBridgedContour(const PolygonNode* refs, const PolygonNode* rings, int* lastOrder)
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
        // A vertex that belongs to none of the rings gets ring number -1.
        VertexNode* n = newVertexNode(v->x, v->y, v->z, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(order)),
                                      it == ringOf.end() ? -1 : it->second, 0);
        ++order;
        if (last)
            last->next = n;
        else
            head = n;
        last = n;
    }
    // An empty contour gives -1 here.
    if (lastOrder) *lastOrder = order - 1;
    return head;
}

} // namespace reference
