// The computing half of the superimposed state: common parts of the two states' wall lines,
// short bridges, the relation of two openings and the rings followed for the hatches.
#include <algorithm>
#include <cmath>

#include "common/geom.h"
#include "walls/superimposed/stato_sovrapposto.h"

namespace {

bool same(const GeomPoint& p, const GeomPoint& q) { return arePointsCoincident(p, q, 1) != 0; }
double length(const SsSegment& s) { return getDistance3d(s.a, s.b); }

void swapEnds(SsSegment& s)
{
    for (int i = 0; i < 3; ++i) std::swap(s.a[i], s.b[i]);
}

// Collinear within the tolerance and overlapping by more than a point.
bool related(const SsSegment& g, const SsSegment& h)
{
    if (!areFourPointsCollinear(g.a, g.b, h.a, h.b, gTolerance)) return false;
    const GeomPoint* p[4] = {&g.a, &g.b, &h.a, &h.b};
    // Two collinear segments overlap when the widest spread of their four ends is less than the
    // sum of their lengths. With g from 0 to 10 and h from 6 to 14 the spread is 14 against 18, so
    // they are related; with h from 10 to 14 it is 14 against 14 and they only touch.
    double farthest = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) farthest = std::max(farthest, getDistance3d(*p[i], *p[j]));
    return farthest < length(g) + length(h) - kGeomEpsilon;
}

double cosine(const SsSegment& g, const SsSegment& h)
{
    double d = 0.0;
    for (int i = 0; i < 3; ++i) d += (g.b[i] - g.a[i]) * (h.b[i] - h.a[i]);
    const double n = length(g) * length(h);
    // A zero length has no direction; 1.0 makes it count as running the same way, so the caller
    // does not turn it.
    return n > 0.0 ? d / n : 1.0;
}

SsCommonSegment common(const GeomPoint& a, const GeomPoint& b)
{
    SsCommonSegment c;
    c.a = a;
    c.b = b;
    return c;
}

SsSegment segment(const GeomPoint& a, const GeomPoint& b)
{
    SsSegment s;
    s.a = a;
    s.b = b;
    return s;
}

// The lower limit keeps the margin above zero even when gTolerance is zero.
double margin() { return std::max(gTolerance * 2.0, 1e-9); }

} // namespace

std::vector<SsCommonSegment> extractCommonSegments(SsSegments& existing, SsSegments& design)
{
    std::vector<SsCommonSegment> out;
    // Only a design segment whose grid cells meet G's can be related to G; the candidates are
    // taken in list order, so the result is that of a scan of the whole list.
    walls_index::SegmentIndex index;
    index.build(
        static_cast<int>(design.size()),
        [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
            if (design[i].removed) return false;
            a = &design[i].a;
            b = &design[i].b;
            return true;
        },
        margin());
    std::vector<int> candidates;
    // The size is read again on each pass, because a split below appends the leading rest of G to
    // this list; that piece then gets a pass and candidates of its own.
    for (size_t gi = 0; gi < existing.size(); ++gi) {
        if (existing[gi].removed) continue;
        {
            const SsSegment& g = existing[gi];
            index.along(g.a, g.b, candidates);
        }
        // std::unique drops only neighbouring repeats, so this relies on equal indices standing
        // next to each other.
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int hi : candidates) {
            SsSegment& h = design[hi];
            if (h.removed) continue;
            SsSegment g = existing[gi]; // a copy: the list may grow below
            if (!related(g, h)) continue;
            // H is turned to run the way G does before the tests below, so that start can be
            // compared with start and end with end. The turn stays in the design list.
            if (cosine(g, h) < gTolerance) swapEnds(h);
            const bool hStartOnG = isPointOnSegment(h.a, g.a, g.b), hEndOnG = isPointOnSegment(h.b, g.a, g.b);
            const bool gStartOnH = isPointOnSegment(g.a, h.a, h.b), gEndOnH = isPointOnSegment(g.b, h.a, h.b);
            if (same(g.a, h.a) && same(g.b, h.b)) {
                out.push_back(common(g.a, g.b));
                existing[gi].removed = true;
                h.removed = true;
            } else if (hStartOnG && hEndOnG) {
                // H lies within G. With G from 0 to 10 and H from 3 to 6, the part 3 to 6 is
                // common, 0 to 3 is appended to the existing list and G goes on as 6 to 10. When
                // they share an end, G is only shortened.
                out.push_back(common(h.a, h.b));
                h.removed = true;
                if (same(g.a, h.a)) {
                    existing[gi].a = h.b;
                } else if (same(g.b, h.b)) {
                    existing[gi].b = h.a;
                } else {
                    existing.push_back(segment(g.a, h.a));
                    existing[gi].a = h.b;
                }
                // What is left of G lies within the stretch the candidates were gathered for, so
                // the remaining ones can still be tried against it.
                continue;
            } else if (gStartOnH && gEndOnH) {
                // G lies within H and is used up. With H from 0 to 10 and G from 3 to 6, H goes on
                // as 6 to 10 and the piece 0 to 3 is appended to the design list.
                out.push_back(common(g.a, g.b));
                existing[gi].removed = true;
                if (same(h.a, g.a)) {
                    h.a = g.b;
                } else if (same(h.b, g.b)) {
                    h.b = g.a;
                } else {
                    const SsSegment piece = segment(h.a, g.a);
                    // h refers into design, so it must be written before the push_back, which may
                    // move the list's storage; it is not used after that.
                    h.a = g.b;
                    design.push_back(piece);
                    // The new piece is indexed at once so that later existing segments can find
                    // it.
                    index.insert(static_cast<int>(design.size()) - 1, piece.a, piece.b);
                }
            } else if (gEndOnH) {
                // G's end runs into H. With G from 0 to 10 and H from 6 to 14, the part 6 to 10 is
                // common, G keeps 0 to 6 and H keeps 10 to 14.
                out.push_back(common(h.a, g.b));
                const SsSegment oldH = h;
                existing[gi].b = oldH.a;
                h.a = g.b;
                continue;
            } else if (hEndOnG) {
                // The mirrored case: G from 6 to 14 and H from 0 to 10 leave G as 10 to 14 and H
                // as 0 to 6. G's new start is read from h.b before that is overwritten, and g
                // still holds the old start.
                out.push_back(common(g.a, h.b));
                existing[gi].a = h.b;
                h.b = g.a;
                continue;
            } else {
                continue;
            }
            // G was wholly common, so nothing of it remains for further candidates.
            if (existing[gi].removed) break;
        }
    }
    return out;
}

namespace {

// Moves every segment of `from` (among the first `count`) that joins the ends of two different
// segments of `to` to the end of `to`; the ends of `to` are looked up through a hash.
void moveBridges(SsSegments& from, SsSegments& to, size_t count, double maxThickness)
{
    walls_index::PointHash ends(walls_index::endPointCell());
    for (size_t i = 0; i < to.size(); ++i) {
        if (to[i].removed) continue;
        ends.insert(static_cast<int>(i), to[i].a);
        ends.insert(static_cast<int>(i), to[i].b);
    }
    std::vector<int> near;
    // Gives the first segment of `to`, other than `except`, that has an end at p. The hash only
    // proposes entries; removal and coincidence are tested here.
    auto touching = [&](const GeomPoint& p, int except) {
        ends.near(p, gTolerance, near);
        for (int k : near)
            if (k != except && !to[k].removed && (same(to[k].a, p) || same(to[k].b, p))) return k;
        return -1;
    };
    for (size_t i = 0; i < count && i < from.size(); ++i) {
        // A length equal to maxThickness still passes.
        if (from[i].removed || length(from[i]) > maxThickness) continue;
        // The copy is taken before the original is marked removed, so the appended segment is a
        // live one.
        const SsSegment s = from[i];
        const int first = touching(s.a, -1);
        // The second end must meet a different segment from the first; touching one segment twice
        // does not make a bridge.
        if (first < 0 || touching(s.b, first) < 0) continue;
        from[i].removed = true;
        to.push_back(s);
        // The moved segment's ends join the hash, so a later one can rest on it, and the result
        // depends on list order.
        ends.insert(static_cast<int>(to.size()) - 1, s.a);
        ends.insert(static_cast<int>(to.size()) - 1, s.b);
    }
}

} // namespace

void moveShortBridges(SsSegments& existing, SsSegments& design, double maxThickness)
{
    // Taken before the first pass, which appends to design: this limit keeps segments that have
    // just come over from being sent back.
    const size_t designBefore = design.size();
    moveBridges(existing, design, existing.size(), maxThickness);
    moveBridges(design, existing, designBefore, maxThickness);
}

// ---- openings ---------------------------------------------------------------------------------

bool areOpeningsEqual(const AperturaTag* x, const AperturaTag* y)
{
    // Outlines are compared point by point in list order, jamb1 with jamb1 and jamb2 with jamb2,
    // so the same opening recorded with its jambs exchanged or its outlines reversed can compare
    // as different.
    const VertexNode* xs[2] = {x->jamb1, x->jamb2};
    const VertexNode* ys[2] = {y->jamb1, y->jamb2};
    for (int k = 0; k < 2; ++k) {
        if (countListNodes(xs[k]) != countListNodes(ys[k])) return false;
        for (const VertexNode *p = xs[k], *q = ys[k]; p && q; p = p->next, q = q->next)
            if (!same(p->pt, q->pt)) return false;
    }
    return true;
}

namespace {

// The opening as one side sees it after normalisation: which outline is 1 and whether the
// faces are swapped (A and B on the far face).
struct OpeningView {
    GeomPoint A, B, C, D;
};

bool inside(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b) { return isPointInsideSegment(p, a, b) != 0; }

int classify(const OpeningView& x, const OpeningView& y)
{
    // A jamb counts as inside only when both of its points are, one between A and B and the other
    // between C and D.
    const bool yJ1inX = inside(y.A, x.A, x.B) && inside(y.C, x.C, x.D);
    const bool yJ2inX = inside(y.B, x.A, x.B) && inside(y.D, x.C, x.D);
    const bool xJ1inY = inside(x.A, y.A, y.B) && inside(x.C, y.C, y.D);
    const bool xJ2inY = inside(x.B, y.A, y.B) && inside(x.D, y.C, y.D);
    // With x from 0 to 10 along the wall, y from 3 to 7 gives 2, y from -2 to 12 gives 3, y from 4
    // to 14 gives 0 and y from -4 to 6 gives 1.
    if (yJ1inX && yJ2inX) return 2;
    if (xJ1inY && xJ2inY) return 3;
    if (yJ1inX && xJ2inY) return 0;
    if (xJ1inY && yJ2inX) return 1;
    return 4;
}

bool onLine(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b) { return arePointsCollinear(a, b, p, gTolerance) != 0; }

void exchangeJambs(AperturaTag* t)
{
    // A and C belong to jamb1, B and D to jamb2, so the points must change places together with
    // the lists.
    std::swap(t->jamb1, t->jamb2);
    for (int i = 0; i < 3; ++i) {
        std::swap(t->A[i], t->B[i]);
        std::swap(t->C[i], t->D[i]);
    }
}

void reverseJambs(AperturaTag* t)
{
    // Reversing gives each list a new head. Exchanging A with C and B with D at the same time
    // keeps an outline running from its C or D point to its A or B point, the order in which
    // around() reads it.
    t->jamb1 = reverseVertexList(t->jamb1);
    t->jamb2 = reverseVertexList(t->jamb2);
    for (int i = 0; i < 3; ++i) {
        std::swap(t->A[i], t->C[i]);
        std::swap(t->B[i], t->D[i]);
    }
}

} // namespace

int classifyOpeningPair(AperturaTag* x, AperturaTag* y)
{
    // Without a length x has no line to test y's points against.
    if (same(x->A, x->B) || same(x->C, x->D)) return 4;
    // y's faces: A and B on x's line of A and B as drawn, or on its other face.
    bool reversed = false;
    if (onLine(y->A, x->A, x->B) && onLine(y->B, x->A, x->B) && onLine(y->C, x->C, x->D) &&
        onLine(y->D, x->C, x->D)) {
    } else if (onLine(y->C, x->A, x->B) && onLine(y->D, x->A, x->B) && onLine(y->A, x->C, x->D) &&
               onLine(y->B, x->C, x->D)) {
        reversed = true;
    } else {
        return 4;
    }
    OpeningView xv{x->A, x->B, x->C, x->D};
    // The comparison works on copied points, so a pair without relation returns with y untouched.
    OpeningView yv = reversed ? OpeningView{y->C, y->D, y->A, y->B} : OpeningView{y->A, y->B, y->C, y->D};
    double dot = 0.0;
    // A negative product, taken in plan, means that y runs against x. With x from 0 to 10 and y
    // from 14 to 4 it is -100; the exchanged view runs from 4 to 14 and the code is 0.
    for (int i = 0; i < 2; ++i) dot += (xv.B[i] - xv.A[i]) * (yv.B[i] - yv.A[i]);
    const bool exchanged = dot < 0.0;
    if (exchanged) yv = OpeningView{yv.B, yv.A, yv.D, yv.C};
    const int code = classify(xv, yv);
    if (code == 4) return 4;
    // y now gets the changes already made to its view, so the returned code fits y as the caller
    // will find it.
    if (reversed) reverseJambs(y);
    if (exchanged) exchangeJambs(y);
    return code;
}

// ---- outlines -----------------------------------------------------------------------------------

SsOutlineChainer::SsOutlineChainer(SsSegments& segments, const std::vector<AperturaTag*>& openings, long searchBudget,
                                   long totalBudget)
    : m_segments(segments), m_openings(openings), m_ends(walls_index::endPointCell()),
      m_onPath(segments.size(), 0), m_searchBudget(searchBudget), m_totalLeft(totalBudget)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].removed) continue;
        // Both ends go in under the same index, so turning a segment later needs no change to the
        // hash.
        m_ends.insert(static_cast<int>(i), segments[i].a);
        m_ends.insert(static_cast<int>(i), segments[i].b);
    }
}

void SsOutlineChainer::candidates(const GeomPoint& p, std::vector<int>& out) const
{
    m_ends.near(p, gTolerance, out);
    // A segment may have been marked removed since construction, so its present state is tested
    // again.
    std::erase_if(out, [&](int k) {
        const SsSegment& s = m_segments[k];
        return s.removed || !(same(s.a, p) || same(s.b, p));
    });
}

void SsOutlineChainer::reverse(int s) { swapEnds(m_segments[s]); }

bool SsOutlineChainer::spend()
{
    // The search allowance is refilled by each public chain call, the total one never. Once set,
    // m_gaveUp stays set for the life of the chainer.
    if (m_searchLeft <= 0 || m_totalLeft <= 0) {
        m_gaveUp = true;
        return false;
    }
    --m_searchLeft;
    --m_totalLeft;
    return true;
}

int SsOutlineChainer::segmentStartingAt(const GeomPoint& p, int except)
{
    std::vector<int> c;
    candidates(p, c);
    for (int k : c) {
        if (k == except) continue;
        // The turn is made in the caller's list and remains after the call.
        if (!same(m_segments[k].a, p)) reverse(k);
        return k;
    }
    return -1;
}

// A depth-first search with backtracking: a dead end takes its point off the ring and the next
// free segment is tried. States become -1 only on the way back from a closed ring, so a failed
// search leaves them as they were, though segments it tried may stay turned.
bool SsOutlineChainer::closed(int s, const GeomPoint& p, int depth, std::vector<SsPoint>& ring)
{
    if (depth > kMaxDepth || !spend()) return false;
    const GeomPoint& end = m_segments[s].b;
    ring.push_back(end);
    m_onPath[s] = 1;
    std::vector<int> next;
    candidates(end, next);
    for (int t : next) {
        SsSegment& c = m_segments[t];
        // A segment already on the path would make the ring run over itself.
        if (t == s || c.state != 0 || m_onPath[t]) continue;
        if (same(c.b, m_segments[s].b)) reverse(t);
        if (!same(c.a, m_segments[s].b)) continue;
        if (same(c.a, p) || same(c.b, p)) {
            // For a square walked first from (0,0) to (10,0) the ring is (10,0), (10,10), (0,10),
            // (0,0): the start appears once, as the last point.
            ring.push_back({c.b[0], c.b[1], c.b[2]});
            c.state = -1;
            m_segments[s].state = -1;
            m_onPath[s] = 0;
            return true;
        }
        if (closed(t, p, depth + 1, ring)) {
            m_segments[s].state = -1;
            m_onPath[s] = 0;
            return true;
        }
        if (m_gaveUp) break;
    }
    m_onPath[s] = 0;
    ring.pop_back();
    return false;
}

std::vector<SsPoint> SsOutlineChainer::chainClosedOutline(int s)
{
    std::vector<SsPoint> ring;
    if (s < 0 || static_cast<size_t>(s) >= m_segments.size() || m_segments[s].removed) return ring;
    m_searchLeft = m_searchBudget;
    GeomPoint start = m_segments[s].a;
    if (!closed(s, start, 0, ring)) ring.clear();
    return ring;
}

// Unlike closed(), this walk closes only by crossing a jamb outline from its far point to a near
// point that is the origin's start. Segments already passed are not excluded, so the depth limit
// and the budget are what end a walk round a loop.
bool SsOutlineChainer::around(int s, int origin, int depth, std::vector<SsPoint>& ring, std::vector<int>& taken)
{
    if (depth > kMaxDepth || !spend()) return false;
    GeomPoint end = m_segments[s].b;
    const size_t mark = ring.size();
    ring.push_back({end[0], end[1], end[2]});
    std::vector<int> next;
    candidates(end, next);
    for (int t : next) {
        if (t == s) continue;
        SsSegment& c = m_segments[t];
        if (same(c.b, end)) reverse(t);
        if (!same(c.a, end)) continue;
        // The first segment that goes on decides: no other is tried.
        if (!around(t, origin, depth + 1, ring, taken)) {
            ring.resize(mark);
            return false;
        }
        m_segments[s].state = -1;
        taken.push_back(s);
        return true;
    }
    // No segment goes on: across the jamb outline of the first opening that touches the end.
    const GeomPoint& start = m_segments[origin].a;
    for (const AperturaTag* q : m_openings) {
        if (!q) continue;
        // Each jamb: its outline runs from its far-face point to its near-face point.
        const struct {
            const VertexNode* outline;
            const GeomPoint *far, *nearPoint;
        } jambs[2] = {{q->jamb1, &q->C, &q->A}, {q->jamb2, &q->D, &q->B}};
        for (const auto& j : jambs) {
            const bool atFar = same(end, *j.far), atNear = same(end, *j.nearPoint);
            if (!atFar && !atNear) continue;
            std::vector<SsPoint> points;
            for (const VertexNode* v = j.outline; v; v = v->next) points.push_back({v->x, v->y, v->z});
            if (atNear) std::reverse(points.begin(), points.end());
            // The outline's first point is the end already in the ring, so it is skipped; an empty
            // outline has none to skip.
            ring.insert(ring.end(), points.begin() + (points.empty() ? 0 : 1), points.end());
            bool ok = false;
            if (atFar && same(start, *j.nearPoint)) {
                ok = true;
            } else {
                // The walk goes on from the other point of the jamb, and s is excluded so that it
                // does not turn straight back.
                const int t = segmentStartingAt(atFar ? *j.nearPoint : *j.far, s);
                ok = t >= 0 && around(t, origin, depth + 1, ring, taken);
            }
            if (!ok) {
                ring.resize(mark);
                return false;
            }
            m_segments[s].state = -1;
            // Recorded on the way back, so the list holds the last segment first and the origin
            // last.
            taken.push_back(s);
            return true;
        }
    }
    ring.resize(mark);
    return false;
}

std::vector<SsPoint> SsOutlineChainer::chainOutlineAroundOpening(int s, std::vector<int>& taken)
{
    std::vector<SsPoint> ring;
    taken.clear();
    if (s < 0 || static_cast<size_t>(s) >= m_segments.size() || m_segments[s].removed) return ring;
    m_searchLeft = m_searchBudget;
    if (!around(s, s, 0, ring, taken)) {
        ring.clear();
        taken.clear();
    }
    return ring;
}
