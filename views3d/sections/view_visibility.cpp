/*
 * Removes from a view's segments the parts its faces hide, in two passes over the lists of a
 * shared CSezione. splitSegmentsAtFaces cuts segments where they go through a face, so that each
 * side of the cut lies wholly before or behind that face. computeSegmentVisibility then empties
 * the segment buckets, trims segments against the faces they may lie behind, and kills them,
 * merges them into an equal visible one or adds them to the visible list. A larger z is farther
 * from the viewer. The second pass judges depth at single points, so it relies on the first having
 * run.
 */
#include "views3d/sections/view_visibility.h"

#include <algorithm>
#include <cmath>

#include "common/geom.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_cells.h"
#include "views3d/sections/view_geometry.h"

namespace sections {

namespace {

// The point of s over the plan point x, its depth read along s.
OdGePoint3d onSegment(const ViewSegment& s, const OdGePoint3d& x)
{
    // Crossings found in plan carry no depth of their own, so z is interpolated between the ends
    // of s; the depth tests need it.
    return OdGePoint3d(x.x, x.y, interpolateZAlongSegment2d(s.start, s.end, x.x, x.y));
}

// The frame of a face's plane: origin its first corner, x along its first edge, z its normal.
struct PlaneFrame {
    // Coordinates within the plane let the plan test isPointInTriangle2d serve a face in any
    // position, even one seen edge-on, whose plan outline has no area. The axes are set only when
    // ok is true.
    OdGePoint3d o;
    OdGeVector3d x, y;
    bool ok = false;
    OdGePoint3d local(const OdGePoint3d& p) const
    {
        const OdGeVector3d v = p - o;
        return OdGePoint3d(v.dotProduct(x), v.dotProduct(y), 0.0);
    }
};

PlaneFrame frameOf(const ViewFace& f)
{
    PlaneFrame fr;
    const OdGeVector3d n(f.a, f.b, f.c);
    fr.o = f.corners[0];
    OdGeVector3d x = f.corners[1] - f.corners[0];
    // This removes the whole normal part only if (a, b, c) has length 1. When the first two
    // corners coincide no length is left and ok stays false; the negated comparison below also
    // catches NaN.
    x -= n * x.dotProduct(n);
    const double len = x.length();
    if (!(len > 0.0)) return fr;
    fr.x = x / len;
    fr.y = n.crossProduct(fr.x);
    fr.ok = true;
    return fr;
}

// The faces that may hide a segment of bucket k or be pierced by it, in the order the engine
// visits them: the buckets met, each from its head.
void sortByBucketOrder(std::vector<int>& ids, int k, const std::vector<ViewFace>& faces)
{
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        const int ra = metBucketRank(k, faces[a].bucket), rb = metBucketRank(k, faces[b].bucket);
        return ra != rb ? ra < rb : a > b;
    });
}

// The visible segments by their ends, for finding one equal to a new visible segment.
class VisibleIndex {
public:
    explicit VisibleIndex(double quantum) { ends_.init(quantum); }
    // Both ends go in under one id, so a lookup around a single point finds the segment whichever
    // way it runs.
    void add(int id, const ViewSegment& s)
    {
        ends_.add(0, id, s.start);
        ends_.add(0, id, s.end);
    }
    // The visible segment equal to s nearest the list's head (the latest made visible): its id
    // and whether it runs the same way; -1 when none.
    int find(const std::vector<ViewSegment>& segs, const ViewSegment& s, double t, bool& sameWay) const
    {
        // Looking around s.start alone is enough, since an equal segment has one of its ends
        // there. The largest matching id wins whatever order the callback is called in. sameWay is
        // written only on a match, so the caller must initialise it.
        int best = -1;
        ends_.near(0, s.start, [&](int id) {
            if (id <= best) return;
            const ViewSegment& v = segs[id];
            if (!overlapXY(v.box, s.box)) return;
            if (equalInPlan(v.start, s.start, t) && equalInPlan(v.end, s.end, t)) {
                best = id;
                sameWay = true;
            } else if (equalInPlan(v.start, s.end, t) && equalInPlan(v.end, s.start, t)) {
                best = id;
                sameWay = false;
            }
        });
        return best;
    }

private:
    SegmentEnds ends_;
};

} // namespace

bool isPointInTriangle2d(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                         double tolerance)
{
    // A vertical probe through p is crossed with the three sides; p is inside when one crossing
    // lies below it and one above. The longest side is reach enough for a point within the
    // triangle. For (0,0), (4,0), (0,3) and p = (1,1) the crossings are at y = 0 and y = 2.25, so
    // p is inside; for p = (1,3) both are below, so it is outside. The tolerance is measured along
    // y.
    const double reach = std::max({planDistance(a, b), planDistance(b, c), planDistance(c, a)});
    const double lo[3] = {p.x, p.y - reach, 0.0}, hi[3] = {p.x, p.y + reach, 0.0};
    const OdGePoint3d* side[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    bool below = false, above = false;
    for (const auto& s : side) {
        GeomPoint x;
        if (!intersectLines2d(lo, hi, *s[0], *s[1], x, gGeTol, 1)) continue;
        if (std::fabs(x[1] - p.y) <= tolerance) return true;
        (x[1] < p.y ? below : above) = true;
    }
    return below && above;
}

bool isPointInViewFace(const OdGePoint3d& p, const ViewFace& f, double tolerance)
{
    // A four-cornered face is split along the diagonal from corner 2 to corner 0, so its corners
    // must be given in order around the outline.
    const auto& c = f.corners;
    if (isPointInTriangle2d(p, c[0], c[1], c[2], tolerance)) return true;
    return !f.triangle && isPointInTriangle2d(p, c[2], c[3], c[0], tolerance);
}

// Crosses the segment with the face's edges in plan, then decides by the number of crossings
// strictly between its ends: none hides all or nothing, one trims the end that lies inside, two
// cut out the middle. Whenever a depth test finds the segment less than the tolerance behind the
// face, it is left as it was, so lines lying on a face survive.
std::optional<ViewSegment> hideSegmentBehindFace(const CSezione& e, const ViewFace& r, ViewSegment& s, bool& hidden)
{
    hidden = false;
    const double t = e.distanceTolerance;
    bool startOnEdge = false, endOnEdge = false;
    int crossings = 0;
    OdGePoint3d x1, x2;
    const int n = r.cornerCount();
    for (int i = 0; i < n && crossings < 2; ++i) {
        GeomPoint x;
        if (!intersectLines2d(r.corners[i], r.corners[(i + 1) % n], s.start, s.end, x, gGeTol, 1))
            continue;
        const OdGePoint3d p(x[0], x[1], 0.0);
        // A crossing at an end of the segment cuts nothing and is only noted. One through a corner
        // of the face turns up on two edges, hence the comparison with x1 before it counts as a
        // second.
        if (equalInPlan(p, s.start, t)) {
            startOnEdge = true;
        } else if (equalInPlan(p, s.end, t)) {
            endOnEdge = true;
        } else if (crossings == 0) {
            x1 = p;
            crossings = 1;
        } else if (!arePointsCoincident(p, x1, 0)) {
            x2 = p;
            crossings = 2;
        }
    }
    // Without an inner crossing the segment does not change sides, and with both ends on the
    // outline it is a chord; in both cases the midpoint speaks for the whole.
    if (crossings == 0 || (startOnEdge && endOnEdge)) {
        const OdGePoint3d m = s.start + (s.end - s.start) * 0.5;
        if (m.z - r.depthAt(m.x, m.y) < t) return std::nullopt;
        hidden = isPointInViewFace(m, r, gTolerance);
        return std::nullopt;
    }
    const OdGePoint3d p1 = onSegment(s, x1);
    if (p1.z - r.depthAt(p1.x, p1.y) < t) return std::nullopt;
    if (crossings == 1) {
        // The end inside the face moves to the crossing: over a face from x = 0 to 10, a segment
        // from 5 to 15 becomes 10 to 15. The wide tolerance lets an end on the outline count as
        // inside. If neither end passes, the segment keeps its length.
        if (isPointInViewFace(s.start, r, 100.0 * t))
            s.start = p1;
        else if (isPointInViewFace(s.end, r, 100.0 * t))
            s.end = p1;
        setSegmentBox(s, e.cellSize);
        return std::nullopt;
    }
    const OdGePoint3d p2 = onSegment(s, x2);
    if (p2.z - r.depthAt(p2.x, p2.y) < t) return std::nullopt;
    const bool firstNearer = planDistance(s.start, p1) <= planDistance(s.start, p2);
    const OdGePoint3d& nearer = firstNearer ? p1 : p2;
    const OdGePoint3d& farther = firstNearer ? p2 : p1;
    // The copy must be taken before s.end moves, since the far piece keeps the original end. Over
    // a face from x = 0 to 10, a segment from -5 to 15 leaves -5 to 0 in s and 10 to 15 in the
    // piece.
    ViewSegment piece = s;
    piece.start = farther;
    setSegmentBox(piece, e.cellSize);
    s.end = nearer;
    setSegmentBox(s, e.cellSize);
    if (planDistance(piece.start, piece.end) < t) return std::nullopt;
    return piece;
}

void splitSegmentsAtFaces(CSezione& e)
{
    ViewLists& L = e.lists;
    const double t = e.distanceTolerance, q = e.cellSize;
    PlanGrid grid;
    grid.init(e.viewMin.x, e.viewMin.y, e.viewMax.x, e.viewMax.y, L.segments.size() + 1);
    for (size_t id = 0; id < L.segments.size(); ++id)
        if (L.segments[id].alive) grid.insertSegment(static_cast<int>(id), L.segments[id].start, L.segments[id].end);
    size_t total = 0;
    for (const auto& b : L.faceBuckets) total += b.size();
    size_t done = 0;
    std::vector<int> found;
    for (int c = 0; c < kBucketCount; ++c) {
        const std::vector<int>& bucket = L.faceBuckets[c];
        for (auto fi = bucket.rbegin(); fi != bucket.rend(); ++fi) {
            ++done;
            // This pass reports 0 to 50 and the visibility pass goes on from 50. A false return
            // stops the work, and the cuts already made stay.
            if (!e.setProgress(static_cast<int>(50 * done / std::max<size_t>(total, 1)))) return;
            const ViewFace& r = L.faces[*fi];
            const PlaneFrame frame = frameOf(r);
            if (!frame.ok) continue;
            const OdGeVector3d normal(r.a, r.b, r.c);
            found.clear();
            // Boxes are held in cells, so they are scaled back to plan units for the query. The
            // ids are gathered first because cutting adds to both the grid and the segment list.
            // Segments of the face's own source and those of negative kind are not cut.
            grid.queryBox(r.box.lo[0] * q, r.box.lo[1] * q, r.box.hi[0] * q, r.box.hi[1] * q, [&](int id) {
                const ViewSegment& s = L.segments[id];
                if (s.alive && bucketsMeet(c, s.bucket) && s.source != r.source && s.kind >= 0) found.push_back(id);
            });
            std::sort(found.begin(), found.end(), [&](int a, int b) {
                const int ra = metBucketRank(c, L.segments[a].bucket), rb = metBucketRank(c, L.segments[b].bucket);
                return ra != rb ? ra < rb : a > b;
            });
            OdGePoint3d corners[4];
            for (int k = 0; k < r.cornerCount(); ++k) corners[k] = frame.local(r.corners[k]);
            for (int id : found) {
                ViewSegment& s = L.segments[id];
                if (!overlap3(s.box, r.box)) continue;
                const OdGeVector3d dir = s.end - s.start;
                const double den = normal.dotProduct(dir);
                if (!(std::fabs(den) > 1e-300)) continue;
                // Solves the plane equation along the segment: for the plane z = 5 (c = 1, d = -5)
                // and ends at z = 2 and z = 8, den is 6 and u is 0.5.
                const double u = -(normal.dotProduct(s.start.asVector()) + r.d) / den;
                const OdGePoint3d x = s.start + dir * u;
                const double d1 = x.distanceTo(s.start), d2 = x.distanceTo(s.end), length = dir.length();
                // The point lies between the ends only if its two distances add up to the length:
                // 2 beyond the end of a segment of length 10 they give 12 + 2. Points within t of
                // an end are refused, so no tiny pieces arise.
                if (!(d1 >= t && d2 >= t && std::fabs(length - d1 - d2) <= t)) continue;
                const OdGePoint3d xl = frame.local(x);
                if (!isPointInTriangle2d(xl, corners[0], corners[1], corners[2], t) &&
                    (r.triangle || !isPointInTriangle2d(xl, corners[2], corners[3], corners[0], t)))
                    continue;
                const size_t before = L.segments.size();
                const ViewSegment old = s; // addViewSegment may grow the list
                addViewSegment(e, x, old.end, old.kind, old.source, old.bucket, old.layer);
                // The list may not have grown, and only a new segment goes into the grid, where
                // the faces still to come will find it.
                if (L.segments.size() > before)
                    grid.insertSegment(static_cast<int>(before), L.segments[before].start, L.segments[before].end);
                ViewSegment& moved = L.segments[id];
                // The index of ends must lose the old end before it changes, or it would keep a
                // stale entry. The grid still has the longer extent, which only yields extra
                // candidates that the refreshed box rejects.
                e.segmentEnds.remove(moved.bucket, id, moved.end);
                moved.end = x;
                e.segmentEnds.add(moved.bucket, id, moved.end);
                setSegmentBox(moved, q);
            }
        }
    }
}

void computeSegmentVisibility(CSezione& e)
{
    ViewLists& L = e.lists;
    const double t = e.distanceTolerance;
    VisibleIndex visible(e.cellSize);
    for (int id : L.visible) visible.add(id, L.segments[id]);
    size_t done = 0;
    std::vector<int> found;
    std::vector<ViewSegment> pieces;
    for (int i = 0; i < kBucketCount; ++i) {
        std::vector<int>& bucket = L.segmentBuckets[i];
        while (!bucket.empty()) {
            const int total = std::max(e.segmentsAdded, 1);
            if (!e.setProgress(50 + static_cast<int>(30 * static_cast<long long>(done) / total))) return;
            const int id = bucket.back();
            bucket.pop_back();
            ++done;
            if (!L.segments[id].alive) continue;
            // Negative kinds are visible without any test, but are indexed so that later equal
            // segments merge into them.
            if (L.segments[id].kind < 0) {
                L.visible.push_back(id);
                visible.add(id, L.segments[id]);
                continue;
            }
            found.clear();
            {
                const ViewSegment& s = L.segments[id];
                // The faces are gathered once for the full segment; trimming only shortens it, so
                // no further face can come into play.
                e.faceGrid.querySegment(s.start, s.end, [&](int f) {
                    const ViewFace& r = L.faces[f];
                    if (bucketsMeet(i, r.bucket) && r.source != s.source) found.push_back(f);
                });
            }
            sortByBucketOrder(found, i, L.faces);
            pieces.clear();
            bool hidden = false;
            for (int f : found) {
                ViewSegment& s = L.segments[id];
                const ViewFace& r = L.faces[f];
                // A face whose nearest depth is beyond the segment's farthest cannot hide it. The
                // segment's box shrinks with each trim, so this rejects more as the loop goes on.
                if (!overlapXY(r.box, s.box) || r.box.lo[2] > s.box.hi[2]) continue;
                std::optional<ViewSegment> piece = hideSegmentBehindFace(e, r, s, hidden);
                if (piece) pieces.push_back(*piece);
                if (hidden) break;
            }
            if (hidden) {
                L.segments[id].alive = false;
            } else {
                ViewSegment& s = L.segments[id];
                bool sameWay = true;
                const int v = visible.find(L.segments, s, t, sameWay);
                if (v < 0) {
                    L.visible.push_back(id);
                    visible.add(id, s);
                } else {
                    ViewSegment& w = L.segments[v];
                    // Of two equal segments the nearer depth is kept in the one already listed. If
                    // they run opposite ways the depths are exchanged: s with z 2 at its start and
                    // 4 at its end gives w 4 at its start and 2 at its end.
                    if (w.depthSum() > s.depthSum() || s.kind < 0) {
                        w.start.z = sameWay ? s.start.z : s.end.z;
                        w.end.z = sameWay ? s.end.z : s.start.z;
                        w.kind = s.kind;
                        setSegmentBox(w, e.cellSize);
                    } else if (std::fabs(w.depthSum() - s.depthSum()) <= t && w.kind >= 0 && w.kind < s.kind) {
                        // A cut line keeps its kind: it is never taken for a projected line.
                        w.kind = s.kind;
                    }
                    s.alive = false;
                }
            }
            // The pieces are tested when their turn comes, the last made first.
            for (ViewSegment& p : pieces) {
                p.bucket = i;
                const int pid = static_cast<int>(L.segments.size());
                L.segments.push_back(p);
                bucket.push_back(pid);
                ++e.segmentsAdded;
            }
        }
    }
}

} // namespace sections
