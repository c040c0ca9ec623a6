/*
 * Triangulates plan points by the Delaunay rule, adding them one at a time, and can then force
 * given edges into the mesh. build starts from one triangle whose three sides border triangles
 * with the vertex kInfinite, so each edge has a neighbour; insert then replaces the triangles in
 * conflict with a new point by a fan around it. The decisions rest on orient2dSign and
 * incircleSign, which fall back to exact sums when rounding could change the sign.
 * insertConstraint needs a built mesh and still reads the caller's point array, which must
 * therefore outlive it.
 */
#include "views3d/terrain/delaunay.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>

namespace terrain {

namespace {

// ---- exact signs ------------------------------------------------------------------------------
// A number as a sum of doubles of increasing magnitude that do not overlap: every sum and
// product below is exact, so the sign is that of the largest term. Only reached when the
// plain double evaluation cannot decide.
using Expansion = std::vector<double>;

// x is the rounded sum and y exactly what rounding lost, whichever operand is larger: 1e16 and 1
// give x = 1e16, y = 1. Letting the compiler reassociate these lines would turn y into 0.
inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    // fma rounds only once, so y is the exact rounding error of the product, as long as nothing
    // underflows.
    y = std::fma(a, b, -x);
}

// Carries b upwards through the terms, smallest first, and writes out each rounding error: {1}
// plus 1e16 gives {1, 1e16}. Zero terms are dropped, but a zero total stays as one 0, so the
// result is never empty.
Expansion growBy(const Expansion& e, double b)
{
    Expansion h;
    h.reserve(e.size() + 1);
    double q = b;
    for (double ei : e) {
        double s, t;
        twoSum(q, ei, s, t);
        if (t != 0.0) h.push_back(t);
        q = s;
    }
    if (q != 0.0 || h.empty()) h.push_back(q);
    return h;
}

Expansion add(const Expansion& e, const Expansion& f)
{
    Expansion h = e;
    for (double fi : f)
        if (fi != 0.0) h = growBy(h, fi);
    return h;
}

Expansion scale(const Expansion& e, double b)
{
    Expansion h;
    if (e.empty() || b == 0.0) return {0.0};
    h.reserve(2 * e.size());
    double q, lo;
    twoProduct(e[0], b, q, lo);
    if (lo != 0.0) h.push_back(lo);
    // Each further term yields a low and a high product. The low part joins the carry before the
    // high part does, so the errors come out in increasing order, at most two per input term.
    for (size_t i = 1; i < e.size(); ++i) {
        double hi, tl;
        twoProduct(e[i], b, hi, tl);
        double s, t;
        twoSum(q, tl, s, t);
        if (t != 0.0) h.push_back(t);
        double s2, t2;
        twoSum(hi, s, s2, t2);
        if (t2 != 0.0) h.push_back(t2);
        q = s2;
    }
    if (q != 0.0 || h.empty()) h.push_back(q);
    return h;
}

Expansion multiply(const Expansion& e, const Expansion& f)
{
    Expansion h{0.0};
    for (double fi : f)
        if (fi != 0.0) h = add(h, scale(e, fi));
    return h;
}

Expansion negate(Expansion e)
{
    for (double& v : e) v = -v;
    return e;
}

// The difference is kept as one or two terms because rounding it here would already spoil the sign
// the callers are after.
Expansion difference(double a, double b)
{
    double x, y;
    twoSum(a, -b, x, y);
    return y != 0.0 ? Expansion{y, x} : Expansion{x};
}

int sign(const Expansion& e)
{
    for (size_t i = e.size(); i-- > 0;)
        if (e[i] != 0.0) return e[i] > 0 ? 1 : -1;
    return 0;
}

int orientExact(double ax, double ay, double bx, double by, double cx, double cy)
{
    const Expansion l = multiply(difference(ax, cx), difference(by, cy));
    const Expansion r = multiply(difference(ay, cy), difference(bx, cx));
    return sign(add(l, negate(r)));
}

// The same determinant as in incircleSign, term for term, so both agree on what a positive sign
// means.
int incircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const Expansion adx = difference(ax, dx), ady = difference(ay, dy);
    const Expansion bdx = difference(bx, dx), bdy = difference(by, dy);
    const Expansion cdx = difference(cx, dx), cdy = difference(cy, dy);
    const Expansion alift = add(multiply(adx, adx), multiply(ady, ady));
    const Expansion blift = add(multiply(bdx, bdx), multiply(bdy, bdy));
    const Expansion clift = add(multiply(cdx, cdx), multiply(cdy, cdy));
    const Expansion bc = add(multiply(bdx, cdy), negate(multiply(bdy, cdx)));
    const Expansion ca = add(multiply(cdx, ady), negate(multiply(cdy, adx)));
    const Expansion ab = add(multiply(adx, bdy), negate(multiply(ady, bdx)));
    return sign(add(add(multiply(alift, bc), multiply(blift, ca)), multiply(clift, ab)));
}

// Bounds on the rounding error of the double evaluations, relative to the sums of magnitudes
// (a few times the classic bounds, for margin).
constexpr double kOrientBound = 1e-15;
constexpr double kIncircleBound = 4e-15;

// Position on a Hilbert curve over a 2^16 grid: points close on the curve are close in plan, so
// each walk starts near its point.
uint64_t hilbertKey(uint32_t x, uint32_t y)
{
    constexpr uint32_t kLast = 65535;
    uint64_t d = 0;
    for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const uint32_t rx = (x & s) ? 1 : 0;
        const uint32_t ry = (y & s) ? 1 : 0;
        // Adds the quadrant's place on the curve times the cells in a quadrant: (rx, ry) of (0,0),
        // (0,1), (1,1), (1,0) count as 0, 1, 2, 3.
        d += static_cast<uint64_t>(s) * s * ((3 * rx) ^ ry);
        // Quadrants 0 and 3 are turned so that their part of the curve joins the next one.
        // Mirroring also changes the higher bits, but those have been read already.
        if (ry == 0) {
            if (rx == 1) {
                x = kLast - x;
                y = kLast - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

} // namespace

// Positive when a, b, c turn counter-clockwise: (0,0), (1,0), (0,1) give l = 0 and r = -1, so det
// = 1 and the result is 1. Zero comes only from the exact path, so it means truly collinear.
int orient2dSign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double l = (ax - cx) * (by - cy);
    const double r = (ay - cy) * (bx - cx);
    const double det = l - r;
    const double bound = kOrientBound * (std::fabs(l) + std::fabs(r));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return orientExact(ax, ay, bx, by, cx, cy);
}

// Positive when d lies inside the circle through a, b, c, provided these run counter-clockwise;
// clockwise order flips the sign. For (0,0), (1,0), (0,1) and d = (0.5, 0.5) the three lifts are
// 0.5 and det is 0.5.
int incircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    // The same terms with their magnitudes added, so the error bound grows with the size of the
    // coordinates.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = kIncircleBound * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return incircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

// ---- the mesh ---------------------------------------------------------------------------------

int DelaunayMesh::orient(int a, int b, int c) const
{
    const auto& P = *pts_;
    return orient2dSign(P[a].x, P[a].y, P[b].x, P[b].y, P[c].x, P[c].y);
}

bool DelaunayMesh::inConflict(int t, int p) const
{
    const Tri& T = tris_[t];
    const auto& P = *pts_;
    for (int k = 0; k < 3; ++k) {
        if (T.v[k] != kInfinite) continue;
        // Beyond a hull edge: the open half-plane outside it, and the inside of the edge itself.
        const int a = T.v[(k + 1) % 3], b = T.v[(k + 2) % 3];
        // A triangle with the infinite vertex stores its hull edge with the outside on the left,
        // so a positive turn means p lies outside the hull there.
        const int o = orient(a, b, p);
        if (o != 0) return o > 0;
        // On the edge's line, p conflicts only strictly between the ends: for a = (0,0), b = (4,0)
        // and len = 16, p = (1,0) gives dot = 4 and conflicts, p = (5,0) gives 20 and does not.
        const double dot = (P[p].x - P[a].x) * (P[b].x - P[a].x) + (P[p].y - P[a].y) * (P[b].y - P[a].y);
        const double len = (P[b].x - P[a].x) * (P[b].x - P[a].x) + (P[b].y - P[a].y) * (P[b].y - P[a].y);
        return dot > 0 && dot < len;
    }
    const DelaunayPoint &A = P[T.v[0]], &B = P[T.v[1]], &C = P[T.v[2]], &D = P[p];
    // A point exactly on the circle conflicts too, so cocircular points are joined anew around the
    // latest one.
    return incircleSign(A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y) >= 0;
}

int DelaunayMesh::locate(int p, int t)
{
    const auto& P = *pts_;
    // A start outside the hull steps over the hull edge to the finite triangle behind it, as the
    // walk needs three real vertices.
    for (int k = 0; k < 3; ++k)
        if (tris_[t].v[k] == kInfinite) t = tris_[t].n[k];
    // A walk towards the point; the edge tried first is random, so that no cycle can last.
    const size_t limit = 4 * tris_.size() + 16;
    for (size_t steps = 0; steps < limit; ++steps) {
        const Tri& T = tris_[t];
        // The walk has just crossed a hull edge with the point strictly beyond it, so this
        // triangle is in conflict with the point.
        if (T.v[0] == kInfinite || T.v[1] == kInfinite || T.v[2] == kInfinite) return t;
        // The generator needs a non-zero rng_: from zero it would stay at zero and edge 0 would
        // always be tried first.
        rng_ ^= rng_ << 13;
        rng_ ^= rng_ >> 17;
        rng_ ^= rng_ << 5;
        const int r = static_cast<int>(rng_ % 3);
        int next = -1;
        for (int k = 0; k < 3 && next < 0; ++k) {
            const int i = (r + k) % 3;
            const int a = T.v[(i + 1) % 3], b = T.v[(i + 2) % 3];
            // Only a point strictly to the right of an edge moves the walk on; one lying on an
            // edge stays in the current triangle.
            if (orient2dSign(P[a].x, P[a].y, P[b].x, P[b].y, P[p].x, P[p].y) < 0) next = T.n[i];
        }
        if (next < 0) return t;
        t = next;
    }
    // Not reached with exact signs; a scan keeps the answer right all the same.
    for (size_t i = 0; i < tris_.size(); ++i)
        if (inConflict(static_cast<int>(i), p)) return static_cast<int>(i);
    return t;
}

void DelaunayMesh::insert(int p, int start)
{
    const auto& P = *pts_;
    const int t = locate(p, start);
    // A repeated point adds nothing to the mesh, and its vertexTri_ entry stays at -1.
    for (int v : tris_[t].v)
        if (v != kInfinite && P[v].x == P[p].x && P[v].y == P[p].y) return; // the same point again
    if (!inConflict(t, p)) return;
    // Raising the stamp clears the marks of all earlier cavities at once, without touching the
    // array.
    ++stampNow_;
    cavity_.clear();
    boundary_.clear();
    cavity_.push_back(t);
    stamp_[t] = stampNow_;
    // The cavity grows while it is walked: each conflicting neighbour is appended and examined in
    // turn until only non-conflicting triangles surround it.
    for (size_t k = 0; k < cavity_.size(); ++k) {
        const int s = cavity_[k];
        for (int i = 0; i < 3; ++i) {
            const int nb = tris_[s].n[i];
            if (stamp_[nb] == stampNow_) continue;
            if (inConflict(nb, p)) {
                stamp_[nb] = stampNow_;
                cavity_.push_back(nb);
                continue;
            }
            int back = 0;
            while (tris_[nb].n[back] != s) ++back;
            // The outside triangle and its edge index are packed into one int: triangle 7, edge 2
            // becomes 30, and 30 / 4 and 30 % 4 give them back.
            boundary_.push_back({tris_[s].v[(i + 1) % 3], tris_[s].v[(i + 2) % 3], nb * 4 + back});
        }
    }
    // startOf_ has one entry more than there are points; the last stands for the infinite vertex.
    const int inf = static_cast<int>(startOf_.size()) - 1;
    auto slot = [&](int v) { return v == kInfinite ? inf : v; };
    // A cavity of k triangles has k + 2 border edges, so the fan reuses the cavity's ids and
    // appends two. No triangle is ever removed, and ids stay dense.
    for (size_t k = 0; k < boundary_.size(); ++k) {
        int id;
        if (k < cavity_.size()) {
            id = cavity_[k];
        } else {
            id = static_cast<int>(tris_.size());
            tris_.emplace_back();
            stamp_.push_back(0);
        }
        const Boundary& b = boundary_[k];
        // Taken after emplace_back, which may move the array and leave an earlier reference
        // dangling.
        Tri& T = tris_[id];
        T.v[0] = p;
        T.v[1] = b.a;
        T.v[2] = b.b;
        const int nb = b.outside / 4, back = b.outside % 4;
        T.n[0] = nb;
        // A forced outer edge stays forced in the new triangle as bit 0; the assignment clears the
        // bits of the two new spokes.
        T.fixed = (tris_[nb].fixed >> back) & 1;
        tris_[nb].n[back] = id;
        startOf_[slot(b.a)] = id;
    }
    // The spokes are linked in a second pass because startOf_ must first hold the whole ring.
    // Appended triangles sit at the end: with 12 triangles, 6 border edges and 4 reused ids, k = 4
    // gives 12 - 2 = 10.
    for (size_t k = 0; k < boundary_.size(); ++k) {
        const int id = k < cavity_.size() ? cavity_[k] : static_cast<int>(tris_.size() - (boundary_.size() - k));
        Tri& T = tris_[id];
        // The fan triangle whose outer edge starts where this one ends shares the spoke from p to
        // that vertex.
        const int s = startOf_[slot(T.v[2])];
        T.n[1] = s;
        tris_[s].n[2] = id;
        // The reused ids may no longer touch the vertices that pointed at them, so the ring's
        // vertices are given a new triangle.
        for (int j = 0; j < 3; ++j)
            if (T.v[j] != kInfinite) vertexTri_[T.v[j]] = id;
        last_ = id;
    }
}

bool DelaunayMesh::build(const std::vector<DelaunayPoint>& pts)
{
    pts_ = &pts;
    tris_.clear();
    stamp_.clear();
    stampNow_ = 0;
    const int n = static_cast<int>(pts.size());
    // -1 marks a point that is not in the mesh: non-finite, repeated or not inserted yet.
    vertexTri_.assign(n, -1);
    startOf_.assign(n + 1, -1);
    std::vector<int> order;
    order.reserve(n);
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    for (int i = 0; i < n; ++i) {
        // Non-finite points are passed over but keep their index, so triangle indices still match
        // the caller's array.
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) continue;
        if (order.empty()) minx = maxx = pts[i].x, miny = maxy = pts[i].y;
        minx = std::min(minx, pts[i].x), maxx = std::max(maxx, pts[i].x);
        miny = std::min(miny, pts[i].y), maxy = std::max(maxy, pts[i].y);
        order.push_back(i);
    }
    if (order.size() < 3) return false;
    {
        // One factor for both axes keeps the proportions. When all points coincide w is 0, and f =
        // 0 avoids the division.
        const double w = std::max(maxx - minx, maxy - miny);
        const double f = w > 0 ? 65535.0 / w : 0.0;
        std::vector<std::pair<uint64_t, int>> keyed(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const DelaunayPoint& q = pts[order[k]];
            keyed[k] = {hilbertKey(static_cast<uint32_t>((q.x - minx) * f), static_cast<uint32_t>((q.y - miny) * f)),
                        order[k]};
        }
        // Equal keys are ordered by point index, which makes the insertion order repeatable.
        std::sort(keyed.begin(), keyed.end());
        for (size_t k = 0; k < order.size(); ++k) order[k] = keyed[k].second;
    }
    // The first triangle: the first point, the next one apart from it, the next one off their line.
    const int a = order[0];
    size_t ib = 1;
    while (ib < order.size() && pts[order[ib]].x == pts[a].x && pts[order[ib]].y == pts[a].y) ++ib;
    if (ib == order.size()) return false;
    const int b0 = order[ib];
    size_t ic = ib + 1;
    while (ic < order.size() && orient(a, b0, order[ic]) == 0) ++ic;
    // Points that all lie on one line have no first triangle, so the mesh stays empty.
    if (ic == order.size()) return false;
    int b = b0, c = order[ic];
    if (orient(a, b, c) < 0) std::swap(b, c);
    const int I = kInfinite;
    // The outer triangles hold the edges of a, b, c reversed, which puts the outside on their left
    // as inConflict expects.
    const int first[4][3] = {{a, b, c}, {c, b, I}, {a, c, I}, {b, a, I}};
    tris_.resize(4);
    stamp_.assign(4, 0);
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) tris_[t].v[k] = first[t][k];
    // Each edge u->w of a triangle meets w->u of its neighbour.
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) {
            const int u = tris_[t].v[(k + 1) % 3], w = tris_[t].v[(k + 2) % 3];
            for (int s = 0; s < 4; ++s)
                for (int j = 0; j < 3; ++j)
                    if (s != t && tris_[s].v[(j + 1) % 3] == w && tris_[s].v[(j + 2) % 3] == u) tris_[t].n[k] = s;
        }
    vertexTri_[a] = vertexTri_[b] = vertexTri_[c] = 0;
    last_ = 0;
    // Starts again at the front: points passed over while looking for b and c, being repeated or
    // collinear, get their turn here.
    for (size_t k = 1; k < order.size(); ++k) {
        const int p = order[k];
        if (p == b || p == c) continue;
        insert(p, last_);
    }
    return true;
}

std::vector<DelaunayTriangle> DelaunayMesh::triangles() const
{
    std::vector<DelaunayTriangle> out;
    out.reserve(tris_.size());
    for (const Tri& T : tris_)
        if (T.v[0] != kInfinite && T.v[1] != kInfinite && T.v[2] != kInfinite) out.push_back({T.v[0], T.v[1], T.v[2]});
    return out;
}

// ---- forced edges -----------------------------------------------------------------------------

void DelaunayMesh::triangulatePseudoPolygon(int u, int w, const std::vector<int>& chain,
                                            std::vector<std::array<int, 3>>& out) const
{
    // The chain runs from u to w on the left of u->w. Each call makes one triangle and splits the
    // rest, so n vertices give n triangles, a count insertConstraint relies on.
    if (chain.empty()) return;
    const auto& P = *pts_;
    // The vertex whose circle with u and w holds no other vertex of the chain.
    size_t best = 0;
    for (size_t j = 1; j < chain.size(); ++j) {
        const DelaunayPoint &U = P[u], &W = P[w], &C = P[chain[best]], &D = P[chain[j]];
        if (incircleSign(U.x, U.y, W.x, W.y, C.x, C.y, D.x, D.y) > 0) best = j;
    }
    const int c = chain[best];
    out.push_back({u, w, c});
    // The vertices before c close the side u-c, those after it the side c-w: chain {3, 5, 8} with
    // c = 5 leaves {3} and {8}.
    triangulatePseudoPolygon(u, c, std::vector<int>(chain.begin(), chain.begin() + static_cast<long>(best)), out);
    triangulatePseudoPolygon(c, w, std::vector<int>(chain.begin() + static_cast<long>(best) + 1, chain.end()), out);
}

void DelaunayMesh::setNeighbour(int t, int oldNb, int newNb)
{
    for (int k = 0; k < 3; ++k)
        if (tris_[t].n[k] == oldNb) tris_[t].n[k] = newNb;
}

bool DelaunayMesh::insertConstraint(int a, int b)
{
    if (!isVertex(a) || !isVertex(b)) return false;
    const auto& P = *pts_;
    auto isInf = [](const Tri& T) { return T.v[0] == kInfinite || T.v[1] == kInfinite || T.v[2] == kInfinite; };
    // Answers 2 for a vertex the triangle does not have, so callers must pass one it does.
    auto indexOf = [](const Tri& T, int v) { return T.v[0] == v ? 0 : T.v[1] == v ? 1 : 2; };
    // The flag is set in both triangles of the edge, because each side tests only its own bits.
    auto fixEdge = [&](int t, int k) {
        tris_[t].fixed |= static_cast<uint8_t>(1u << k);
        const int nb = tris_[t].n[k];
        for (int j = 0; j < 3; ++j)
            if (tris_[nb].n[j] == t) tris_[nb].fixed |= static_cast<uint8_t>(1u << j);
    };
    // Each round moves a to another vertex on the segment, so the number of points bounds the
    // rounds.
    int guard = static_cast<int>(vertexTri_.size()) + 2;
    while (a != b && guard-- > 0) {
        // Around a: an edge along a->b, or the triangle whose angle at a the segment leaves by.
        int along = -1, alongT = -1, alongK = -1, through = -1;
        const int t0 = vertexTri_[a];
        int t = t0;
        do {
            const Tri& T = tris_[t];
            const int i = indexOf(T, a);
            const int c = T.v[(i + 1) % 3], d = T.v[(i + 2) % 3];
            if (!isInf(T)) {
                // Both edges at a: a hull edge has its finite triangle on one side only.
                auto ahead = [&](int v) {
                    return orient(a, b, v) == 0 &&
                           (P[v].x - P[a].x) * (P[b].x - P[a].x) + (P[v].y - P[a].y) * (P[b].y - P[a].y) > 0;
                };
                if (ahead(c) || ahead(d)) {
                    // An edge is numbered by the vertex opposite: a-c lies opposite d at i + 2,
                    // a-d opposite c at i + 1.
                    along = ahead(c) ? c : d, alongT = t, alongK = ahead(c) ? (i + 2) % 3 : (i + 1) % 3;
                    break;
                }
                // b lies left of a->c and right of a->d, so the segment leaves a between them.
                if (orient(a, c, b) > 0 && orient(a, d, b) < 0) {
                    through = t;
                    break;
                }
            }
            // Crosses the edge a-d, turning counter-clockwise around a. The infinite triangles
            // close the circle for a hull vertex.
            t = T.n[(i + 1) % 3];
        } while (t != t0);
        if (along >= 0) {
            fixEdge(alongT, alongK);
            // A vertex on the segment splits it: from 0 to 10 with a vertex at 4, 0-4 is fixed
            // first and the next round goes on from 4.
            a = along;
            continue;
        }
        if (through < 0) return false;
        // The triangles the segment crosses, and the vertices left and right of it.
        std::vector<int> crossed{through};
        std::vector<int> left, right;
        {
            const Tri& T = tris_[through];
            const int i = indexOf(T, a);
            right.push_back(T.v[(i + 1) % 3]);
            left.push_back(T.v[(i + 2) % 3]);
        }
        int cur = through, end = -1;
        for (;;) {
            // The last entries on each side are the ends of the edge the segment crosses next.
            const int r = right.back(), l = left.back();
            const Tri& T = tris_[cur];
            // The edge r-l is opposite the third vertex of cur.
            int k = 0;
            while (T.v[k] == r || T.v[k] == l) ++k;
            // Refused before this stretch changes any triangle; stretches forced in earlier rounds
            // stay in the mesh.
            if ((T.fixed >> k) & 1) return false; // would cut a forced edge
            const int nx = T.n[k];
            if (isInf(tris_[nx])) return false;
            crossed.push_back(nx);
            const Tri& N = tris_[nx];
            int e = N.v[0];
            for (int v : N.v)
                if (v != r && v != l) e = v;
            const int o = orient(a, b, e);
            // A vertex exactly on the segment ends this stretch as b would, and the rest is left
            // to the next round.
            if (e == b || o == 0) {
                end = e;
                break;
            }
            (o > 0 ? left : right).push_back(e);
            cur = nx;
        }
        // The outer edges of the crossed region with the triangles beyond them.
        std::unordered_map<uint64_t, std::pair<int, int>> outer; // directed edge -> (triangle, index)
        const int nv = static_cast<int>(vertexTri_.size());
        // One number per directed edge: with nv = 10, 2->3 gives 3 * 11 + 4 = 37 and 3->2 gives 4
        // * 11 + 3 = 47.
        auto key = [nv](int u, int w) {
            return static_cast<uint64_t>(u + 1) * static_cast<uint64_t>(nv + 1) + static_cast<uint64_t>(w + 1);
        };
        ++stampNow_;
        for (int c : crossed) stamp_[c] = stampNow_;
        // The links across the region's border are noted before the crossed triangles are
        // overwritten, since they cannot be recovered afterwards.
        for (int c : crossed)
            for (int k = 0; k < 3; ++k) {
                const int nb = tris_[c].n[k];
                if (stamp_[nb] == stampNow_) continue;
                int back = 0;
                while (tris_[nb].n[back] != c) ++back;
                outer[key(tris_[c].v[(k + 1) % 3], tris_[c].v[(k + 2) % 3])] = {nb, back};
            }
        std::vector<std::array<int, 3>> made;
        triangulatePseudoPolygon(a, end, left, made);
        // Reversed so that it runs from end to a and, like the left chain, lies on the left of its
        // base edge.
        std::vector<int> rightBack(right.rbegin(), right.rend());
        triangulatePseudoPolygon(end, a, rightBack, made);
        if (made.size() != crossed.size()) return false; // cannot happen for a simple region
        std::unordered_map<uint64_t, std::pair<int, int>> inner;
        for (size_t m = 0; m < made.size(); ++m) {
            // The counts are equal, so each new triangle takes over the id of a crossed one and
            // none is left unused.
            const int id = crossed[m];
            Tri& T = tris_[id];
            // No crossed edge was forced, so clearing loses only border flags, and the linking
            // below restores these from the outside triangles.
            T.fixed = 0;
            for (int k = 0; k < 3; ++k) T.v[k] = made[m][k];
        }
        for (size_t m = 0; m < made.size(); ++m) {
            const int id = crossed[m];
            Tri& T = tris_[id];
            for (int k = 0; k < 3; ++k) {
                const int u = T.v[(k + 1) % 3], w = T.v[(k + 2) % 3];
                auto o = outer.find(key(u, w));
                if (o != outer.end()) {
                    T.n[k] = o->second.first;
                    tris_[o->second.first].n[o->second.second] = id;
                    if ((tris_[o->second.first].fixed >> o->second.second) & 1) T.fixed |= static_cast<uint8_t>(1u << k);
                    continue;
                }
                // The first triangle at an inner edge leaves it in the map; its partner meets the
                // same edge in the opposite direction and links both.
                auto in = inner.find(key(w, u));
                if (in != inner.end()) {
                    T.n[k] = in->second.first;
                    tris_[in->second.first].n[in->second.second] = id;
                    inner.erase(in);
                } else {
                    inner[key(u, w)] = {id, k};
                }
            }
            for (int v : T.v) vertexTri_[v] = id;
        }
        // The new edge a-end.
        for (int id : crossed) {
            // Two new triangles share this edge and fixEdge marks both sides each time, so finding
            // it twice does no harm.
            const Tri& T = tris_[id];
            for (int k = 0; k < 3; ++k) {
                const int u = T.v[(k + 1) % 3], w = T.v[(k + 2) % 3];
                if ((u == a && w == end) || (u == end && w == a)) fixEdge(id, k);
            }
        }
        last_ = crossed.front();
        a = end;
    }
    return a == b;
}

// ---- the routine on plain arrays --------------------------------------------------------------

int triangulatePointsDelaunay(int nv, DelaunayPoint* pts, DelaunayTriangle* tris, int* ntri)
{
    *ntri = 0;
    if (nv <= 0) return kDelaunayOk;
    try {
        double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
        for (int i = 1; i < nv; ++i) {
            minx = std::min(minx, pts[i].x), maxx = std::max(maxx, pts[i].x);
            miny = std::min(miny, pts[i].y), maxy = std::max(maxy, pts[i].y);
        }
        const double dmax = std::max(maxx - minx, maxy - miny);
        const double xm = (maxx + minx) / 2, ym = (maxy + miny) / 2;
        // These three points go behind the input, so pts needs room for nv + 3. For a square from
        // 0 to 10 they are (-195, -5), (5, 205) and (205, -5).
        pts[nv] = {xm - 20 * dmax, ym - dmax, 0.0};
        pts[nv + 1] = {xm, ym + 20 * dmax, 0.0};
        pts[nv + 2] = {xm + 20 * dmax, ym - dmax, 0.0};
        const std::vector<DelaunayPoint> input(pts, pts + nv);
        DelaunayMesh mesh;
        // Fewer than three usable points, or all on one line, count as success with no triangles.
        if (!mesh.build(input)) return kDelaunayOk;
        const std::vector<DelaunayTriangle> out = mesh.triangles();
        // Checked before the copy, so tris must hold 3 * nv triangles and nothing is written when
        // there are more.
        if (out.size() > static_cast<size_t>(3) * static_cast<size_t>(nv)) return kDelaunayTooManyTris;
        std::copy(out.begin(), out.end(), tris);
        *ntri = static_cast<int>(out.size());
        return kDelaunayOk;
    } catch (const std::bad_alloc&) {
        *ntri = 0;
        return kDelaunayNoFlags;
    }
}

bool circumcircleContains(double xp, double yp, double x1, double y1, double x2, double y2, double x3, double y3,
                          double& xc, double& yc, double& r)
{
    constexpr double eps = 1.1920928955078125e-7;
    // With all three y values level within eps there is no circle; xc, yc and r are then left
    // unset.
    if (std::fabs(y1 - y2) < eps && std::fabs(y2 - y3) < eps) return false;
    // A level edge has a vertical bisector with no finite slope, so xc is the edge's middle and yc
    // comes from the other bisector: (0,0), (2,0), (0,2) give xc = 1, m2 = 1, yc = 1.
    if (std::fabs(y2 - y1) < eps) {
        const double m2 = -(x3 - x2) / (y3 - y2), mx2 = (x2 + x3) / 2, my2 = (y2 + y3) / 2;
        xc = (x1 + x2) / 2;
        yc = m2 * (xc - mx2) + my2;
    } else {
        const double m1 = -(x2 - x1) / (y2 - y1), mx1 = (x1 + x2) / 2, my1 = (y1 + y2) / 2;
        if (std::fabs(y3 - y2) < eps) {
            xc = (x2 + x3) / 2;
        } else {
            const double m2 = -(x3 - x2) / (y3 - y2), mx2 = (x2 + x3) / 2, my2 = (y2 + y3) / 2;
            xc = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
        }
        yc = m1 * (xc - mx1) + my1;
    }
    const double rsqr = (x2 - xc) * (x2 - xc) + (y2 - yc) * (y2 - yc);
    r = std::sqrt(rsqr);
    // Squared distances are compared, and eps lets a point on the circle count as inside.
    return rsqr + eps >= (xp - xc) * (xp - xc) + (yp - yc) * (yp - yc);
}

int compareX(const void* a, const void* b)
{
    // Compared rather than subtracted, because a difference such as 0.6 - 0.2 cut to int would
    // read as equal.
    const double xa = static_cast<const DelaunayPoint*>(a)->x, xb = static_cast<const DelaunayPoint*>(b)->x;
    return xa < xb ? -1 : xb < xa ? 1 : 0;
}

} // namespace terrain
