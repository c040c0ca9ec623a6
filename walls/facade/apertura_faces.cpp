// Face polygons of a facade (its 3-D wall faces, its hatches) notched or split where the face
// outline of an opening crosses them. The polygons and the outlines lie in the vertical plane
// of the facade: the work is done in that plane (distance along the facade, height) and the
// results go back to the world.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/polygon.h"
#include "host/gced.h"
#include "walls/facade/facciate.h"

namespace {

// A frame in which x is the distance from the facade's first point along its plan direction and y
// is the untouched world height. A point off the plane loses its offset in `in`, so `out(in(p))`
// is p projected onto the facade plane.
struct Plane {
    double o[3], d[2];
    explicit Plane(const Facciata* f)
    {
        copyPoint(o, f->first);
        const double dx = f->second[0] - f->first[0], dy = f->second[1] - f->first[1];
        const double h = std::hypot(dx, dy);
        // A facade with no length in plan takes the world x axis as its direction, which avoids a
        // division by zero.
        d[0] = h > 0 ? dx / h : 1.0;
        d[1] = h > 0 ? dy / h : 0.0;
    }
    // With a facade from (10,0) to (10,5), d is (0,1): the point (10,3,2.7) becomes (3,2.7,0), and
    // `out` turns it back into (10,3,2.7).
    GeomPoint in(const GeomPoint& p) const { return {(p[0] - o[0]) * d[0] + (p[1] - o[1]) * d[1], p[2], 0.0}; }
    GeomPoint out(const GeomPoint& q) const { return {o[0] + q[0] * d[0], o[1] + q[0] * d[1], q[1]}; }
};

using Ring = std::vector<GeomPoint>;

// Only the points are carried over, so every edge counts as straight from here on. The source list
// is neither changed nor freed.
Ring toRing(const VertexNode* v, const Plane& pl)
{
    Ring r;
    for (; v; v = v->next) r.push_back(pl.in(v->pt));
    return r;
}

VertexNode* toList(const Ring& r, const Plane& pl)
{
    VertexNode* head = nullptr;
    for (const GeomPoint& q : r) {
        const GeomPoint p = pl.out(q);
        appendVertex(&head, p, kEdgeLineEnd, nullptr, 0);
    }
    return head;
}

// Unlike toList, it keeps the plane coordinates, so that the plan routines can read distance and
// height as x and y. The caller frees the list.
VertexNode* planList(const Ring& r)
{
    VertexNode* head = nullptr;
    for (const GeomPoint& q : r) appendVertex(&head, q, kEdgeLineEnd, nullptr, 0);
    return head;
}

// Edge i runs from vertex i to the next one, the last edge closing the ring; T is the fraction of
// that edge covered at the crossing, 0 at its start.
struct Crossing {
    GeomPoint p;
    int polyEdge;
    double polyT;
    int outEdge;
    double outT;
};

// The fraction comes from lengths alone and has no sign, so p must lie on a-b. An edge without
// length gives 0.
double param(const GeomPoint& a, const GeomPoint& b, const GeomPoint& p)
{
    const double l = getDistance2d(a, b);
    return l > 0 ? getDistance2d(a, p) / l : 0.0;
}

// Distinct crossings of the outline's edges with the polygon's edges.
std::vector<Crossing> crossings(const Ring& poly, const Ring& outline)
{
    std::vector<Crossing> out;
    const size_t n = poly.size(), m = outline.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j) {
            const GeomPoint &a = poly[i], &b = poly[(i + 1) % n], &c = outline[j], &d = outline[(j + 1) % m];
            GeomPoint x;
            if (!intersectLines2d(a, b, c, d, x, gGeTol, 1)) continue;
            const GeomPoint p{x[0], x[1], 0.0};
            bool dup = false;
            // A crossing at a shared vertex turns up on both edges that meet there; only the first
            // one found is kept, with its edge numbers.
            for (const Crossing& k : out)
                if (arePointsCoincident(k.p, p, 0)) dup = true;
            if (!dup)
                out.push_back({p, static_cast<int>(i), param(a, b, p), static_cast<int>(j), param(c, d, p)});
        }
    return out;
}

bool inside(const GeomPoint& p, const Ring& r)
{
    VertexNode* l = planList(r);
    const int in = pointInPolygon(p, l, 0);
    freeVertexList(l);
    return in != 0;
}

// The ring's vertices strictly between two crossings, walking forward (edge index + t order).
Ring between(const Ring& r, int e1, double t1, int e2, double t2)
{
    Ring out;
    const int n = static_cast<int>(r.size());
    // The second crossing lies further along the same edge, so no vertex separates them. With t2
    // not beyond t1 the walk goes all the way round and returns every vertex.
    if (e1 == e2 && t2 > t1) return out;
    // Vertex e2 starts the edge of the second crossing and is therefore the last one before it: in
    // a ring of 4, going from edge 1 to edge 3 gives vertices 2 and 3.
    for (int i = (e1 + 1) % n;; i = (i + 1) % n) {
        out.push_back(r[i]);
        if (i == e2) break;
    }
    return out;
}

// One sample point decides on which side a whole chain lies; a chain without vertices is the
// straight piece a-b, so its midpoint serves.
GeomPoint middle(const Ring& part, const GeomPoint& a, const GeomPoint& b)
{
    if (!part.empty()) return part[part.size() / 2];
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0.0};
}

} // namespace

// Takes over the polygon list: a cut frees it and builds a new one, so callers must go on with the
// returned pointer. Each cut result is the input for the next opening.
VertexNode* cutAperturesFromFacePolygon(VertexNode* polygon, Facciata* facade)
{
    if (!polygon || !facade) return polygon;
    polygon = forcePolygonWinding(1, polygon, nullptr);
    const Plane pl(facade);
    // `link` addresses the pointer that leads to the current opening, so the head is unlinked like
    // any other. It advances only when nothing was cut, since removal already brings the next
    // opening into place.
    for (AperturaLink **link = &facade->openings; *link;) {
        VertexNode* outlineList = selectApertureOutlineForFace(facade->first, facade->second, (*link)->tag);
        const Ring poly = toRing(polygon, pl), outline = toRing(outlineList, pl);
        bool anyInside = false;
        for (const GeomPoint& p : outline) anyInside = anyInside || inside(p, poly);
        std::vector<Crossing> xs;
        if (anyInside && outline.size() > 2 && poly.size() > 2) xs = crossings(poly, outline);
        // An outline lying wholly within the polygon has no crossings, so its opening stays linked
        // to the facade.
        if (xs.size() < 2) {
            link = &(*link)->next;
            continue;
        }
        // The two crossings farthest apart.
        size_t a = 0, b = 1;
        // Starting below zero lets the first pair win even at distance 0.
        double far = -1;
        for (size_t i = 0; i < xs.size(); ++i)
            for (size_t j = i + 1; j < xs.size(); ++j) {
                const double d = getDistance2d(xs[i].p, xs[j].p);
                if (d > far) {
                    far = d;
                    a = i;
                    b = j;
                }
            }
        const Crossing &x1 = xs[a], &x2 = xs[b];
        // Keep the polygon's boundary outside the outline, replace the rest by the outline's
        // part inside the polygon.
        Ring keepFwd = between(poly, x2.polyEdge, x2.polyT, x1.polyEdge, x1.polyT); // x2 -> x1
        Ring keepBack = between(poly, x1.polyEdge, x1.polyT, x2.polyEdge, x2.polyT); // x1 -> x2
        const bool fwdOutside = !inside(middle(keepFwd, x2.p, x1.p), outline);
        // Take a 10 by 3 wall and a door from x 4 to 5, height -0.1 to 2.1. The kept chain is
        // (5,0), (10,0), (10,3), (0,3), (0,0), (4,0); the door then adds (4,2.1), (5,2.1), which
        // closes the notch.
        Ring result;
        if (fwdOutside) {
            result.push_back(x2.p);
            result.insert(result.end(), keepFwd.begin(), keepFwd.end());
            result.push_back(x1.p);
        } else {
            result.push_back(x1.p);
            result.insert(result.end(), keepBack.begin(), keepBack.end());
            result.push_back(x2.p);
        }
        const GeomPoint from = result.back(), to = result.front();
        // The kept chain ends at `cf` and starts at `ct`, so the outline's part has to run from
        // `cf` to `ct` to close the ring.
        const Crossing& cf = fwdOutside ? x1 : x2;
        const Crossing& ct = fwdOutside ? x2 : x1;
        Ring o1 = between(outline, cf.outEdge, cf.outT, ct.outEdge, ct.outT);
        Ring o2 = between(outline, ct.outEdge, ct.outT, cf.outEdge, cf.outT);
        // o2 was collected from `ct` to `cf`; reversed, it runs the same way as o1 and either can
        // be appended.
        std::reverse(o2.begin(), o2.end());
        const bool firstInside = inside(middle(o1, from, to), poly);
        const Ring& path = firstInside ? o1 : o2;
        result.insert(result.end(), path.begin(), path.end());
        freeVertexList(polygon);
        polygon = forcePolygonWinding(1, toList(result, pl), nullptr);
        // The opening is cut: its link leaves the facade.
        AperturaLink* done = *link;
        *link = done->next;
        delete done;
    }
    return polygon;
}

// An opening splits at most one polygon, and the head of the list changes with each split, so
// callers must take the returned one.
PolygonNode* splitFacePolygonsAtApertures(PolygonNode* polygons, Facciata* facade)
{
    if (!facade) return polygons;
    const Plane pl(facade);
    for (AperturaLink **link = &facade->openings; *link;) {
        VertexNode* outlineList = selectApertureOutlineForFace(facade->first, facade->second, (*link)->tag);
        const Ring outline = toRing(outlineList, pl);
        bool split = false;
        for (PolygonNode* node = polygons; node && outline.size() > 2 && !split; node = node->next) {
            const Ring poly = toRing(node->head, pl);
            if (poly.size() < 3) continue;
            std::vector<Crossing> xs = crossings(poly, outline);
            // Without crossings this polygon is not the one concerned, so it is passed over
            // without a message.
            if (xs.empty()) continue;
            if (xs.size() != 4) {
                gcutPrintf("\n");
                gcutPrintf(kMsgOpeningNotCut, static_cast<int>(xs.size()));
                continue;
            }
            // The crossings arrive in outline order within each polygon edge; sorting puts them in
            // the order met along the boundary, which the pairing below relies on.
            std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) {
                return p.polyEdge != q.polyEdge ? p.polyEdge < q.polyEdge : p.polyT < q.polyT;
            });
            // The outline must pass right through, with two crossings on each of two different
            // edges. Four crossings spread 2, 1 and 1 are reported and left uncut.
            if (xs[0].polyEdge != xs[1].polyEdge || xs[2].polyEdge != xs[3].polyEdge ||
                xs[0].polyEdge == xs[2].polyEdge) {
                gcutPrintf("\n");
                gcutPrintf(kMsgOpeningNotCut, 4);
                continue;
            }
            // Side 1 runs from the second crossing of the first edge to the first of the second
            // edge; side 2 from the second of the second edge round to the first of the first.
            auto side = [&](const Crossing& s, const Crossing& e) {
                Ring r{s.p};
                Ring mid = between(poly, s.polyEdge, s.polyT, e.polyEdge, e.polyT);
                r.insert(r.end(), mid.begin(), mid.end());
                r.push_back(e.p);
                Ring o1 = between(outline, e.outEdge, e.outT, s.outEdge, s.outT);
                Ring o2 = between(outline, s.outEdge, s.outT, e.outEdge, e.outT);
                std::reverse(o2.begin(), o2.end());
                const bool firstIn = inside(middle(o1, e.p, s.p), poly);
                const Ring& path = firstIn ? o1 : o2;
                r.insert(r.end(), path.begin(), path.end());
                return r;
            };
            // For a 10 by 3 wall and an opening from x 4 to 5 that passes both edges, the parts
            // are (5,0), (10,0), (10,3), (5,3) and (4,3), (0,3), (0,0), (4,0).
            const Ring part1 = side(xs[1], xs[2]);
            const Ring part2 = side(xs[3], xs[0]);
            freeVertexList(node->head);
            node->head = part1.size() > 2 ? toList(part1, pl) : nullptr;
            if (!node->head) polygons = removeVertexNode(polygons, node);
            PolygonNode* second = newPolygonNode(toList(part2, pl));
            second->next = polygons;
            // The second part goes to the front of the list, so later openings are tried against
            // both parts.
            polygons = second;
            split = true;
        }
        if (split) {
            AperturaLink* done = *link;
            *link = done->next;
            delete done;
        } else {
            link = &(*link)->next;
        }
    }
    return polygons;
}
