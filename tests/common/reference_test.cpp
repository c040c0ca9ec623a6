// The fast forms of the cleaning loops, the ear search and the hole bridging against plain
// restart-from-the-head versions of the same rules, on generated rings.
#include <cmath>
#include <cstdint>
#include <random>

#include "common/polygon.h"
#include "common/triangulate.h"
#include "geom_test_util.h"

namespace {

// Each test gives a library function and a slow counterpart from here the same generated input,
// and compares coordinates, edge flags or yes/no answers exactly, printing the case number k on
// failure. The counterparts fix the order of removals and who wins a tie as well as the final
// shape, so a library change that merely picks another equally good vertex fails here too. Calls
// that alter a list get a list of their own. The cleaning counterparts return the head of what is
// left, for the caller to free, while plainEars frees its list itself. Seeds are fixed, but the
// standard distributions may yield other rings on another standard library.
class Reference : public GeomTest {};

// ---- cleaning, the plain way

VertexNode* at(VertexNode* head, VertexNode* v) { return nextVertexCyclic(head, v); }

// Looks at successive vertices q, r, s and removes the middle one when they are in line. With
// sameFlag, r goes only if q and r carry equal edge flags, because q's flag alone then stands for
// both stretches. Two vertices are left at the least.
VertexNode* plainCollinear(VertexNode* head, int sameFlag)
{
    for (bool again = true; again && countListNodes(head) > 2;) {
        again = false;
        for (VertexNode* q = head; q; q = q->next) {
            VertexNode* r = at(head, q);
            VertexNode* s = at(head, r);
            if (sameFlag && q->edge != r->edge) continue;
            if (arePointsCollinear(q->pt, r->pt, s->pt, gTolerance)) {
                // The head is passed by address because r can be the head itself, when q is the
                // last vertex. The scan then starts afresh, since the triples on both sides of r
                // have changed.
                unlinkVertexNode(&head, r);
                again = true;
                break;
            }
        }
    }
    return head;
}

// Removes a vertex lying between its two neighbours, on the segment joining them. A spike's tip
// stays, as it lies beyond that segment: in (0,0), (4,0), (2,0) the point (4,0) is kept.
VertexNode* plainOnSegments(VertexNode* head)
{
    for (bool again = true; again && countListNodes(head) > 2;) {
        again = false;
        for (VertexNode* v = head; v; v = v->next) {
            if (isPointOnSegment(v->pt, prevVertexCyclic(head, v)->pt, at(head, v)->pt)) {
                unlinkVertexNode(&head, v);
                again = true;
                break;
            }
        }
    }
    return head;
}

// Despite the name, the vertex removed is the tip of a spike: r goes when a neighbour lies on the
// edge joining r to the other one. With q = (0,0), r = (4,0), s = (2,0), s is on q-r and r is
// removed; with r = (2,0), s = (4,0) it stays. Stops at three vertices, where the other loops here
// go on.
VertexNode* plainMiddle(VertexNode* head)
{
    for (bool again = true; again && countListNodes(head) > 3;) {
        again = false;
        for (VertexNode* r = head; r; r = r->next) {
            const GeomPoint& q = prevVertexCyclic(head, r)->pt;
            const GeomPoint& s = at(head, r)->pt;
            if (arePointsCollinear(q, r->pt, s, gTolerance) &&
                (isPointOnSegment(q, r->pt, s) || isPointOnSegment(s, q, r->pt))) {
                unlinkVertexNode(&head, r);
                again = true;
                break;
            }
        }
    }
    return head;
}

// Of two vertices closer than len the first stays and its successor goes, so the place where the
// scan starts decides which points survive.
VertexNode* plainShort(VertexNode* head, double len)
{
    for (bool again = true; again && head;) {
        again = false;
        for (VertexNode* v = head; v; v = v->next) {
            VertexNode* s = at(head, v);
            if (getDistance3d(v->pt, s->pt) < len) {
                // A lone vertex is its own successor at distance 0, so a ring that shrinks to one
                // point is dropped altogether.
                if (s == v) return freeVertexList(head);
                unlinkVertexNode(&head, s);
                again = true;
                break;
            }
        }
    }
    return head;
}

// Rings on a coarse integer grid: collinear runs, spikes and repeated points are common.
std::vector<P3> gridRing(std::mt19937& rng, int n)
{
    // Only 25 grid points exist, so a ring of more than 25 vertices must repeat some. The rings
    // may cross themselves; the cleaning rules look just at neighbours.
    std::uniform_int_distribution<int> u(0, 4);
    std::vector<P3> p;
    for (int i = 0; i < n; ++i) p.push_back({double(u(rng)), double(u(rng)), 0});
    return p;
}

// Coordinates are compared with no tolerance, as the loops drop vertices and compute no new ones.
// A size mismatch leaves this helper before pb is indexed, and the caller still goes on to free
// both lists.
void expectSame(VertexNode* a, VertexNode* b, int k)
{
    auto pa = points(a), pb = points(b);
    ASSERT_EQ(pa.size(), pb.size()) << k;
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].x, pb[i].x) << k << " " << i;
        EXPECT_EQ(pa[i].y, pb[i].y) << k << " " << i;
    }
}

TEST_F(Reference, CleaningLoopsRemoveTheSameVertices)
{
    std::mt19937 rng(99);
    for (int k = 0; k < 400; ++k) {
        auto ring = gridRing(rng, 3 + k % 30);
        int flags = k % 3;
        auto withFlags = [&](VertexNode* l) {
            int i = 0;
            // Flags alternate round the ring when flags is not 0. For k = 1 the four vertices get
            // 1, 0, 1, 0, so the run with sameFlag set must remove nothing; for k = 3 they are all
            // 0 and the same check lets removals through.
            for (VertexNode* v = l; v; v = v->next) v->edge = (i++ * 7 + k) % 2 ? flags : 0;
            return l;
        };
        VertexNode* a = removeCollinearVertices(withFlags(makeList(ring)), k % 2);
        VertexNode* b = plainCollinear(withFlags(makeList(ring)), k % 2);
        expectSame(a, b, k);
        freeVertexList(a);
        freeVertexList(b);
        a = removeVerticesOnSegments(makeList(ring));
        b = plainOnSegments(makeList(ring));
        expectSame(a, b, k);
        freeVertexList(a);
        freeVertexList(b);
        a = removeMiddleCollinearVertices(makeList(ring));
        b = plainMiddle(makeList(ring));
        expectSame(a, b, k);
        freeVertexList(a);
        freeVertexList(b);
        // On the integer grid 1.5 catches steps of 1 and diagonal steps of about 1.41, but not
        // steps of 2.
        a = removeShortEdges(makeList(ring), 1.5);
        b = plainShort(makeList(ring), 1.5);
        expectSame(a, b, k);
        freeVertexList(a);
        freeVertexList(b);
    }
}

// ---- ear search, the plain way (the rules as stated, restarting from the head)

struct Tri {
    P3 a, b, c;
    // Flags of the edges a-b, b-c and c-a, in that order.
    int f[3];
};

// Gives the flag of a triangle's edge from u to w: 0 if their numbers, kept in the data pointer,
// are neighbours on the ring, 1 for a cut or for differing index values. The last number is tested
// first, which closes the ring: with last = 5, 5-0 gives 0, 4-5 gives 0 and 0-5 gives 1.
int rule(const VertexNode* u, const VertexNode* w, int last)
{
    int ou = static_cast<int>(reinterpret_cast<std::intptr_t>(u->data));
    int ow = static_cast<int>(reinterpret_cast<std::intptr_t>(w->data));
    if (u->index != w->index) return 1;
    if (ou == last) return ow == 0 ? 0 : 1;
    return std::abs(ou - ow) <= 1 ? 0 : 1;
}

// The diagonal P-D crosses an edge (not at P, C or D, no end at P or D) with each one's ends
// strictly on opposite sides of the other's line.
bool crossedPlainly(VertexNode* head, const VertexNode* P, const VertexNode* C, const VertexNode* D)
{
    // Twice the signed area of p, q, r: positive when r is left of the line from p to q, 0 when it
    // is on it.
    auto side = [](const GeomPoint& p, const GeomPoint& q, const GeomPoint& r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    for (VertexNode* q = head; q; q = q->next) {
        const VertexNode* r = at(head, q);
        if (q == P || q == C || q == D || r == P || r == C || r == D) continue;
        // A bridged contour passes through the same point with different nodes, so comparing
        // pointers is not enough; edges that end where P or D lies are skipped by coordinates.
        if (arePointsCoincident(q->pt, P->pt, 0) || arePointsCoincident(q->pt, D->pt, 0) ||
            arePointsCoincident(r->pt, P->pt, 0) || arePointsCoincident(r->pt, D->pt, 0))
            continue;
        if (side(P->pt, D->pt, q->pt) * side(P->pt, D->pt, r->pt) < 0 &&
            side(q->pt, r->pt, P->pt) * side(q->pt, r->pt, D->pt) < 0)
            return true;
    }
    return false;
}

// Cuts n - 2 triangles from a ring of n vertices, in three stages: ears by angles, ears by signs,
// then whatever remains as a fan. Each cut emits P, C, D and unlinks C, so the stages carry on
// with the same shrinking list. Expects an anticlockwise ring, and frees the list at the end.
std::vector<Tri> plainEars(VertexNode* head, int last)
{
    const double pi = std::acos(-1.0);
    std::vector<Tri> out;
    auto emit = [&](VertexNode* p, VertexNode* c, VertexNode* d) {
        out.push_back({{p->x, p->y, p->z},
                       {c->x, c->y, c->z},
                       {d->x, d->y, d->z},
                       {rule(p, c, last), rule(c, d, last), rule(d, p, last)}});
    };
    while (countListNodes(head) >= 3) {
        VertexNode* found = nullptr;
        for (VertexNode* P = head; P && !found; P = P->next) {
            VertexNode* B = prevVertexCyclic(head, P);
            VertexNode* C = at(head, P);
            VertexNode* D = at(head, C);
            VertexNode* E = at(head, D);
            if (!(getAngleBetweenDirections(C->pt, D->pt, C->pt, P->pt) < pi)) continue;
            // The diagonal P-D has to leave P inside the corner between C and B; the next test
            // asks the same at D. With three vertices left B is D, both angles are equal and the
            // strict comparison fails, so this stage never cuts the last triangle.
            if (!(getAngleBetweenDirections(P->pt, C->pt, P->pt, B->pt) >
                  getAngleBetweenDirections(P->pt, C->pt, P->pt, D->pt)))
                continue;
            if (!(getAngleBetweenDirections(D->pt, E->pt, D->pt, C->pt) >
                  getAngleBetweenDirections(D->pt, P->pt, D->pt, C->pt)))
                continue;
            if (segmentCrossesPolygonAwayFromEnds(head, P, C, D) || crossedPlainly(head, P, C, D)) continue;
            found = P;
        }
        if (!found) break;
        VertexNode* C = at(head, found);
        emit(found, C, at(head, C));
        unlinkVertexNode(&head, C);
    }
    // Then ears by the plain signs, walking on from the last one cut.
    auto turn = [](const VertexNode* p, const VertexNode* q, const VertexNode* r) {
        return (q->x - p->x) * (r->y - p->y) - (q->y - p->y) * (r->x - p->x);
    };
    auto same = [](const VertexNode* u, const VertexNode* w) { return u->x == w->x && u->y == w->y; };
    VertexNode* i = head;
    // Ends after a full turn without an ear, or at a triangle. A cut resets misses and lowers n,
    // which must keep step with the list.
    for (int misses = 0, n = countListNodes(head); n > 3 && misses < n;) {
        VertexNode* C = at(head, i);
        VertexNode* D = at(head, C);
        bool ear = turn(i, C, D) > 0;
        // Other vertices inside the triangle or on its border forbid the cut. Those at the same
        // place as a corner do not count, otherwise the doubled vertices of a bridge would block
        // the ears beside it.
        for (VertexNode* v = head; ear && v; v = v->next)
            if (v != i && v != C && v != D && !same(v, i) && !same(v, C) && !same(v, D) && turn(i, C, v) >= 0 &&
                turn(C, D, v) >= 0 && turn(D, i, v) >= 0)
                ear = false;
        if (!ear) {
            i = at(head, i);
            ++misses;
            continue;
        }
        emit(i, C, D);
        unlinkVertexNode(&head, C);
        --n;
        misses = 0;
        // Steps back one vertex, because the cut has changed the corner there and it may now be an
        // ear.
        i = prevVertexCyclic(head, i);
    }
    // Cuts the rest from the head without any test, so the number of faces stays n - 2 even when
    // no proper ear was found.
    while (countListNodes(head) >= 3) {
        emit(head, head->next, head->next->next);
        unlinkVertexNode(&head, head->next);
    }
    freeVertexList(head);
    return out;
}

void expectSameFaces(PolygonNode* faces, const std::vector<Tri>& ref, int k)
{
    std::vector<Tri> got;
    for (PolygonNode* f = faces; f; f = f->next) {
        const VertexNode* v = f->head;
        Tri t{{v->x, v->y, v->z},
              {v->next->x, v->next->y, 0},
              {v->next->next->x, v->next->next->y, 0},
              {v->edge, v->next->edge, v->next->next->edge}};
        // The face list holds the last cut first, so inserting at the front restores the order of
        // cutting used by plainEars.
        got.insert(got.begin(), t);
    }
    ASSERT_EQ(got.size(), ref.size()) << k;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].a.x == ref[i].a.x && got[i].a.y == ref[i].a.y && got[i].b.x == ref[i].b.x &&
                    got[i].b.y == ref[i].b.y && got[i].c.x == ref[i].c.x && got[i].c.y == ref[i].c.y)
            << k << " face " << i;
        for (int e = 0; e < 3; ++e) EXPECT_EQ(got[i].f[e], ref[i].f[e]) << k << " face " << i;
    }
}

// Makes a ring round (cx, cy) with growing angles and radii from 0.35 r to r. The result can have
// fewer than n points, so callers check its size.
std::vector<P3> star(std::mt19937& rng, int n, double cx, double cy, double r, bool integer)
{
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<P3> p;
    for (int i = 0; i < n; ++i) {
        double a = 2 * std::acos(-1.0) * (i + 0.7 * u(rng)) / n;
        double rr = r * (0.35 + 0.65 * u(rng));
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (integer) {
            x = std::round(x);
            y = std::round(y);
        }
        // Rounding can bring neighbours together: (3.2, 4.4) and (2.9, 3.6) both become (3, 4).
        // The closing pair is checked after the loop.
        if (!p.empty() && p.back().x == x && p.back().y == y) continue;
        p.push_back({x, y, 0});
    }
    if (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
    return p;
}

VertexNode* numberedList(const std::vector<P3>& pts)
{
    VertexNode* head = nullptr;
    for (size_t i = 0; i < pts.size(); ++i) {
        GeomPoint q{pts[i].x, pts[i].y, 0};
        // The vertex's number travels as a pointer value that rule() turns back into an integer;
        // it points at nothing.
        appendVertex(&head, q, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)), 0);
    }
    return head;
}

TEST_F(Reference, EarSearchCutsTheSameEarsInTheSameOrder)
{
    std::mt19937 rng(3);
    Matrix4x4 I;
    setIdentityMatrix(&I);
    for (int k = 0; k < 300; ++k) {
        auto ring = star(rng, 4 + k % 70, 0, 0, 50, k % 3 == 0);
        // Rounding may flatten or turn a small ring, and the ear rules need a positive area.
        if (ring.size() < 3 || shoelace(ring) <= 0) continue;
        // Taken from the ring as built, since dropped duplicates make it shorter than the count
        // asked for.
        int last = static_cast<int>(ring.size()) - 1;
        PolygonNode* faces = triangulateVertexListToFaceList(numberedList(ring), last, &I);
        expectSameFaces(faces, plainEars(numberedList(ring), last), k);
        freePolygonList(faces);
    }
}

// ---- inside test by insertion, the plain way (really inserting and testing the whole ring)

int plainInsertion(const GeomPoint& p, VertexNode* head, int onEdge)
{
    int n = countListNodes(head);
    if (n <= 2) return 0;
    for (VertexNode* q = head; q; q = q->next)
        if (isPointOnSegment(p, q->pt, at(head, q)->pt)) return onEdge ? 1 : 0;
    // The point of a polygon farthest from its first vertex is always a vertex, so a p farther off
    // than all of them is outside.
    bool farther = true;
    for (VertexNode* v = head->next; v; v = v->next)
        if (!(getDistance2d(head->pt, p) > getDistance2d(head->pt, v->pt))) farther = false;
    if (farther) return 0;
    double area0 = computePolygonAreaByEars(head);
    if (area0 < kGeomEpsilon) return 0;
    // Inserting p in line with an edge would not give a usable change of area, so both ends are
    // marked. An edge is skipped when both its ends are marked, even if they were marked on
    // account of different edges.
    for (VertexNode* q = head; q; q = q->next)
        if (arePointsCollinear(q->pt, at(head, q)->pt, p, gTolerance)) q->mark = at(head, q)->mark = 1;
    int result = 0;
    for (;;) {
        VertexNode* best = nullptr;
        double bestCost = 0;
        for (VertexNode* q = head; q; q = q->next) {
            VertexNode* r = at(head, q);
            if (q->mark && r->mark) continue;
            double cost = getDistance2d(q->pt, p) + getDistance2d(r->pt, p);
            // The strict comparison keeps the edge nearest the head when costs are equal.
            if (!best || cost < bestCost) {
                best = q;
                bestCost = cost;
            }
        }
        if (!best) break;
        VertexNode* ins = newVertexNode(p[0], p[1], p[2], 0, nullptr, 0, 0);
        ins->next = best->next;
        best->next = ins;
        bool simple = isSimplePolygon(head);
        double area1 = simple ? computePolygonAreaByEars(head) : 0;
        // The trial vertex is taken out before the next round, so each edge is tried on the
        // unchanged ring.
        best->next = ins->next;
        delete ins;
        if (simple) {
            result = area1 < area0 ? 1 : 0;
            break;
        }
        // The insertion made the ring cross itself. At least one end of this edge was unmarked, so
        // each failed round marks a new vertex and the loop ends, with 0 if no edge is left.
        best->mark = at(head, best)->mark = 1;
    }
    // The same list serves for the next point, so no mark may stay behind. The early returns above
    // come before any mark is set.
    for (VertexNode* q = head; q; q = q->next) q->mark = 0;
    return result;
}

TEST_F(Reference, InsideByInsertionGivesTheSameAnswers)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> u(-12, 12);
    int inside = 0, outside = 0;
    for (int k = 0; k < 200; ++k) {
        auto ring = star(rng, 4 + k % 20, 0, 0, 10, true);
        if (ring.size() < 3) continue;
        if (k % 4 == 1) { // a spur going out and back
            P3 a = ring[1];
            // Follows a with a point off it and then a again, for instance (4,5), (7,6), (4,5), so
            // the ring has two coincident edges.
            ring.insert(ring.begin() + 2, {{a.x + 3, a.y + 1, 0}, a});
        }
        if (k % 2) ring = std::vector<P3>(ring.rbegin(), ring.rend());
        VertexNode* l = makeList(ring);
        for (int j = 0; j < 20; ++j) {
            // Half-integer points against integer rings often fall exactly on edges, vertices or
            // the lines through them.
            GeomPoint p{u(rng) / 2.0, u(rng) / 2.0, 0};
            int expected = plainInsertion(p, l, j % 2);
            EXPECT_EQ(isPointInsideByInsertion(p, l, j % 2), expected) << k << " " << p[0] << "," << p[1];
            (expected ? inside : outside)++;
        }
        freeVertexList(l);
    }
    // Makes sure both answers turn up often enough for the comparison to mean something.
    EXPECT_GT(inside, 300);
    EXPECT_GT(outside, 300);
}

// ---- hole bridging, the plain way

std::vector<VertexNode*> plainBridge(PolygonNode* rings)
{
    for (PolygonNode* p = rings; p; p = p->next) p->head = removeShortEdges(p->head, gTolerance);
    std::vector<VertexNode*> res;
    for (VertexNode* v = rings->head; v; v = v->next) res.push_back(v);
    // Brings the contour to one sense; holes are walked below in the opposite one, whatever sense
    // they came in.
    if (getPolygonWinding(rings->head) == 1) std::reverse(res.begin(), res.end());
    std::vector<PolygonNode*> holes;
    for (PolygonNode* p = rings->next; p; p = p->next)
        if (p->head) holes.push_back(p);
    while (!holes.empty()) {
        int bi = -1;
        size_t bh = 0;
        VertexNode* bv = nullptr;
        double bd = std::numeric_limits<double>::infinity();
        auto angle = [&](int i, VertexNode* h) {
            VertexNode* g = res[i];
            VertexNode* n = res[(i + 1) % res.size()];
            return getAngleBetweenDirections(g->pt, n->pt, g->pt, h->pt);
        };
        for (int i = 0; i < static_cast<int>(res.size()); ++i)
            for (size_t k = 0; k < holes.size(); ++k)
                for (VertexNode* h = holes[k]->head; h; h = h->next) {
                    double d = getDistance3d(res[i]->pt, h->pt);
                    // Among equal distances the first pair found wins, except when the contour
                    // passes the same point several times: then the visit with the smaller angle
                    // from its outgoing edge to the bridge is taken. Testing h == bv first also
                    // keeps res[bi] from being read while bi is still -1.
                    bool better = d < bd;
                    if (!better && d == bd && h == bv && arePointsCoincident(res[i]->pt, res[bi]->pt, 1) &&
                        angle(i, h) < angle(bi, h))
                        better = true;
                    if (!better || segmentCrossesPolygonList(res[i], h, rings)) continue;
                    bd = d;
                    bi = i;
                    bh = k;
                    bv = h;
                }
        // A hole with no uncrossed link stays out of the result.
        if (bi < 0) break;
        std::vector<VertexNode*> hv;
        for (VertexNode* v = holes[bh]->head; v; v = v->next) hv.push_back(v);
        int j = static_cast<int>(std::find(hv.begin(), hv.end(), bv) - hv.begin());
        int m = static_cast<int>(hv.size());
        bool cw = getPolygonWinding(holes[bh]->head) == 1;
        std::vector<VertexNode*> add;
        // Runs to s = m inclusive so the hole closes on its starting vertex, and the contour
        // vertex is then repeated: a hole of m vertices adds m + 2 entries. With m = 4 and j = 1
        // the backward walk is 1, 0, 3, 2, 1; the second modulo lifts -1 to 3.
        for (int s = 0; s <= m; ++s) add.push_back(hv[cw ? (j + s) % m : ((j - s) % m + m) % m]);
        add.push_back(res[bi]);
        res.insert(res.begin() + bi + 1, add.begin(), add.end());
        holes.erase(holes.begin() + static_cast<long>(bh));
    }
    return res;
}

// Order matters: the first ring is the contour, the following ones its holes.
PolygonNode* ringsOf(const std::vector<std::vector<P3>>& r)
{
    PolygonNode* head = nullptr;
    PolygonNode* last = nullptr;
    for (const auto& x : r) {
        PolygonNode* p = newPolygonNode(makeList(x));
        if (last)
            last->next = p;
        else
            head = p;
        last = p;
    }
    return head;
}

TEST_F(Reference, BridgingChoosesTheSameBridges)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0, 1);
    int ties = 0;
    for (int k = 0; k < 150; ++k) {
        bool integer = k % 2 == 0;
        std::vector<std::vector<P3>> rings;
        rings.push_back(star(rng, 6 + k % 25, 0, 0, 100, integer));
        // Squares make equal distances certain: hole corner (-24,-24) is as far from (-60,-60) as
        // (24,24) is from (60,60), so the tie rules decide.
        if (k % 5 == 0) rings[0] = {{-60, -60, 0}, {60, -60, 0}, {60, 60, 0}, {-60, 60, 0}};
        int nh = 1 + k % 6;
        for (int h = 0; h < nh; ++h) {
            double cx = -20 + 40 * (h % 2), cy = -20 + 40 * ((h / 2) % 2) + (h / 4) * 10;
            auto hole = (k % 5 == 0) ? std::vector<P3>{{cx - 4, cy - 4, 0},
                                                       {cx + 4, cy - 4, 0},
                                                       {cx + 4, cy + 4, 0},
                                                       {cx - 4, cy + 4, 0}}
                                     : star(rng, 3 + (k + h) % 7, cx, cy, 8, integer);
            if (hole.size() < 3) continue;
            if (u(rng) < 0.5) hole = std::vector<P3>(hole.rbegin(), hole.rend());
            rings.push_back(hole);
        }
        PolygonNode* mine = ringsOf(rings);
        PolygonNode* plain = ringsOf(rings);
        PolygonNode* refs = bridgeHolesIntoContour(mine);
        std::vector<VertexNode*> expected = plainBridge(plain);
        // Rings are moved around by both; compare coordinates, which identify vertices here.
        ASSERT_EQ(countListNodes(refs), static_cast<int>(expected.size())) << k;
        int i = 0;
        for (PolygonNode* r = refs; r; r = r->next, ++i) {
            EXPECT_EQ(r->head->x, expected[i]->x) << k << " " << i;
            EXPECT_EQ(r->head->y, expected[i]->y) << k << " " << i;
        }
        if (k % 5 == 0) ++ties;
        // The joined contour is cut into the same ears too (bridges repeat vertices).
        int last = 0;
        VertexNode* contour = numberBridgedContour(refs, mine, &last);
        // Copied first, because the triangulation uses up the contour it is given.
        VertexNode* copy = copyVertexList(contour);
        Matrix4x4 I;
        setIdentityMatrix(&I);
        PolygonNode* faces = triangulateVertexListToFaceList(contour, last, &I);
        expectSameFaces(faces, plainEars(copy, last), 1000 + k);
        freePolygonList(faces);
        // Frees just the reference nodes; their vertices belong to mine and go with it.
        freePolygonNodes(refs);
        freePolygonList(mine);
        freePolygonList(plain);
    }
    EXPECT_GT(ties, 0);
}

} // namespace
