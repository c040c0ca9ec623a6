/*
 * Turns the lines, arcs, circles and polylines of a drawing into straight segments and finds the
 * closed region around a point. collectFromDrawing() gathers the segments and ends with clean(),
 * which cuts them where they cross, drops repeats and then removes loose ends.
 * findRegionAroundPoint() depends on that state: it starts at the nearest segment and walks from
 * end to end, so segments must meet at their ends. One tolerance decides throughout when two
 * points are the same.
 */
#include "parobj/outline_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "common/contour.h"
#include "common/entutil.h"
#include "common/geomindex.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "common/vertexinput.h"
#include "host/gced.h"
#include "projectdata/polyline_outline.h"

namespace {

// Points equal within the tolerance share a key of the grid of that size, or one next to it.
struct PointKey {
    int64_t x, y;
    bool operator==(const PointKey&) const = default;
};
struct PointKeyHash {
    // The product is taken before the exclusive or, so swapped coordinates such as (2, 5) and (5,
    // 2) don't simply give the same hash.
    std::size_t operator()(const PointKey& k) const { return std::hash<int64_t>()(k.x * 1000003 ^ k.y); }
};

PointKey keyOf(const double* p, double tol)
{
    // With a tolerance of 0.01, x = 1.2349 gives key 123 and x = 1.2351 gives 124: close points
    // can fall into neighbouring keys. The tolerance must not be zero, as it divides.
    return {static_cast<int64_t>(std::llround(p[0] / tol)), static_cast<int64_t>(std::llround(p[1] / tol))};
}

// A segment as the unordered pair of its ends' keys.
struct SegmentKey {
    PointKey a, b;
    bool operator==(const SegmentKey&) const = default;
};
struct SegmentKeyHash {
    std::size_t operator()(const SegmentKey& k) const
    {
        // The hash depends on which end comes first, so keys must be built by segmentKey(), which
        // puts the ends in order.
        return PointKeyHash()(k.a) * 31 + PointKeyHash()(k.b);
    }
};
SegmentKey segmentKey(const OutlineSegment& s, double tol)
{
    PointKey a = keyOf(s.a, tol), b = keyOf(s.b, tol);
    // The end with the smaller x, or the smaller y at equal x, goes first, so a line drawn from
    // either side gives one key.
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    return {a, b};
}

// Each axis is tested by itself, so the points compared lie within a square and not a circle; a
// difference of exactly the tolerance counts as different.
bool same(const double* p, const double* q, double tol) { return std::fabs(p[0] - q[0]) < tol && std::fabs(p[1] - q[1]) < tol; }

// The points of the drawing's segments by their keys, looked up with the neighbouring keys.
class EndIndex {
public:
    EndIndex(const std::vector<OutlineSegment>& s, double tol) : s_(s), tol_(tol)
    {
        // Segment and end are packed into one number: 7 stands for segment 3, end 1 (its b).
        for (std::size_t i = 0; i < s.size(); ++i) {
            map_[keyOf(s[i].a, tol)].push_back(i * 2);
            map_[keyOf(s[i].b, tol)].push_back(i * 2 + 1);
        }
    }
    // f(segment, end 0 or 1) for every segment end at the point.
    template <class F>
    void at(const double* p, F&& f) const
    {
        // Two points less than the tolerance apart differ by at most one in each key, so nine
        // cells are enough; same() then refuses those that are merely near. An end is stored in
        // one cell, so f is called once for it.
        const PointKey k = keyOf(p, tol_);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = map_.find({k.x + dx, k.y + dy});
                if (it == map_.end()) continue;
                for (std::size_t e : it->second) {
                    const OutlineSegment& s = s_[e / 2];
                    if (same(e % 2 ? s.b : s.a, p, tol_)) f(e / 2, static_cast<int>(e % 2));
                }
            }
    }

private:
    // Held by reference: the list must not change while the index is still being asked.
    const std::vector<OutlineSegment>& s_;
    double tol_;
    std::unordered_map<PointKey, std::vector<std::size_t>, PointKeyHash> map_;
};

double angleOf(double dx, double dy)
{
    // atan2 gives -pi to pi; negative angles are raised by a full turn, so -pi/2 becomes 3pi/2.
    const double a = std::atan2(dy, dx);
    return a < 0 ? a + 2 * M_PI : a;
}
double ccw(double from, double to)
{
    // The counterclockwise turn from one direction to the other, from 0 up to but not including
    // 2pi: from 350 to 10 degrees the difference of -340 becomes 20.
    double d = to - from;
    while (d < 0) d += 2 * M_PI;
    while (d >= 2 * M_PI) d -= 2 * M_PI;
    return d;
}

} // namespace

void OutlineGraph::addSegment(const double* a, const double* b)
{
    // A repeat is dropped by clean(), which keeps the first of equal segments: the same graph as
    // refusing it here, without a walk over the list for each segment.
    segments_.push_back(OutlineSegment{{a[0], a[1]}, {b[0], b[1]}});
}

void OutlineGraph::splitAtCrossings()
{
    // The original count bounds both passes, so pieces appended further down are not cut again.
    const std::size_t n = segments_.size();
    if (n < 2) return;
    geomindex::Box box;
    box.reset(segments_[0].a[0], segments_[0].a[1]);
    for (const OutlineSegment& s : segments_) {
        box.add(s.a[0], s.a[1]);
        box.add(s.b[0], s.b[1]);
    }
    // The grid limits the crossing tests to segments that share a cell, instead of trying each
    // pair of the drawing.
    geomindex::CellLayout grid;
    grid.init(box, static_cast<int>(n), tol_);
    std::vector<std::vector<std::size_t>> cells(grid.cellCount());
    for (std::size_t i = 0; i < n; ++i)
        grid.forCells(GeomPoint(segments_[i].a[0], segments_[i].a[1]), GeomPoint(segments_[i].b[0], segments_[i].b[1]),
                      [&](std::size_t c) {
                          // Segments are entered in index order, so if this one is already in the
                          // cell it must be the last entry there.
                          if (cells[c].empty() || cells[c].back() != i) cells[c].push_back(i);
                          return false;
                      });
    // The cut parameters of each segment, found once per pair that shares a cell.
    std::vector<std::vector<double>> cuts(n);
    std::unordered_set<uint64_t> tried;
    for (const auto& members : cells)
        for (std::size_t x = 0; x < members.size(); ++x)
            for (std::size_t y = x + 1; y < members.size(); ++y) {
                const std::size_t i = std::min(members[x], members[y]), j = std::max(members[x], members[y]);
                // A pair may share several cells; its number i * n + j is unique because j is
                // below n (n = 10, i = 2 and j = 7 give 27). Without this the same cut would be
                // added again.
                if (!tried.insert(static_cast<uint64_t>(i) * n + j).second) continue;
                const OutlineSegment &p = segments_[i], &q = segments_[j];
                const double rx = p.b[0] - p.a[0], ry = p.b[1] - p.a[1], sx = q.b[0] - q.a[0], sy = q.b[1] - q.a[1];
                const double den = rx * sy - ry * sx;
                // Parallel segments have no single crossing point, and the division below needs a
                // denominator away from zero.
                if (std::fabs(den) < 1e-12) continue;
                const double qx = q.a[0] - p.a[0], qy = q.a[1] - p.a[1];
                const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
                if (t < 0 || t > 1 || u < 0 || u > 1) continue;
                const double at[2] = {p.a[0] + t * rx, p.a[1] + t * ry};
                // A segment is cut only inside its length. With p from (0, 0) to (10, 0) and q
                // from (4, 0) to (4, 5), t is 0.4 and u is 0: p is cut at (4, 0), while q already
                // ends there and stays whole.
                if (!same(at, p.a, tol_) && !same(at, p.b, tol_)) cuts[i].push_back(t);
                if (!same(at, q.a, tol_) && !same(at, q.b, tol_)) cuts[j].push_back(u);
            }
    for (std::size_t i = 0; i < n; ++i) {
        if (cuts[i].empty()) continue;
        std::sort(cuts[i].begin(), cuts[i].end());
        // A copy, because slot i is overwritten by the first piece and push_back() may move the
        // list. The cut parameters refer to this uncut segment.
        const OutlineSegment s = segments_[i];
        auto point = [&s](double t, double* out) {
            out[0] = s.a[0] + t * (s.b[0] - s.a[0]);
            out[1] = s.a[1] + t * (s.b[1] - s.a[1]);
        };
        double from[2] = {s.a[0], s.a[1]};
        bool first = true;
        // Cuts at 0.4 and 0.7 of a segment from (0, 0) to (10, 0) leave 0 to 4 in its slot and
        // append 4 to 7 and 7 to 10.
        for (double t : cuts[i]) {
            double to[2];
            point(t, to);
            // Several lines through one point give the same cut more than once; no piece of zero
            // length is made of it.
            if (same(from, to, tol_)) continue;
            OutlineSegment piece{{from[0], from[1]}, {to[0], to[1]}};
            if (first)
                segments_[i] = piece;
            else
                segments_.push_back(piece);
            first = false;
            from[0] = to[0];
            from[1] = to[1];
        }
        if (!same(from, s.b, tol_)) {
            OutlineSegment rest{{from[0], from[1]}, {s.b[0], s.b[1]}};
            if (first)
                segments_[i] = rest;
            else
                segments_.push_back(rest);
        }
    }
}

void OutlineGraph::dropRepeats()
{
    // The first of equal segments is kept and the order stays. Segments whose two ends coincide go
    // as well, since they lead nowhere in the walk.
    std::unordered_set<SegmentKey, SegmentKeyHash> seen;
    std::vector<OutlineSegment> kept;
    kept.reserve(segments_.size());
    for (const OutlineSegment& s : segments_)
        if (!same(s.a, s.b, tol_) && seen.insert(segmentKey(s, tol_)).second) kept.push_back(s);
    segments_.swap(kept);
}

void OutlineGraph::dropLooseEnds()
{
    // Degrees of the ends; a segment with an end that no other segment touches goes, and may
    // leave its neighbour loose in turn.
    const std::size_t n = segments_.size();
    EndIndex ends(segments_, tol_);
    // Counts, for each end, the ends of other segments that meet it, at position 2 * segment +
    // end.
    std::vector<int> degree(2 * n, 0);
    std::vector<bool> gone(n, false);
    for (std::size_t i = 0; i < n; ++i)
        for (int e = 0; e < 2; ++e) ends.at(e ? segments_[i].b : segments_[i].a, [&](std::size_t j, int) {
            if (j != i) ++degree[2 * i + e];
        });
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i < n; ++i)
        if (degree[2 * i] == 0 || degree[2 * i + 1] == 0) queue.push_back(i);
    while (!queue.empty()) {
        const std::size_t i = queue.back();
        queue.pop_back();
        // A segment can be queued twice, once for each end, but must lower its neighbours' counts
        // only once.
        if (gone[i]) continue;
        gone[i] = true;
        for (int e = 0; e < 2; ++e) ends.at(e ? segments_[i].b : segments_[i].a, [&](std::size_t j, int f) {
            if (j == i || gone[j]) return;
            // In a square with a tail of two segments, the outer one goes first, which brings the
            // inner one's far end to 0 and removes it too. The square's corner falls from 2 to 1
            // and the square stays. A segment joining two closed loops also stays.
            if (--degree[2 * j + f] == 0) queue.push_back(j);
        });
    }
    std::vector<OutlineSegment> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (!gone[i]) kept.push_back(segments_[i]);
    segments_.swap(kept);
}

void OutlineGraph::clean()
{
    // The order matters: cutting creates the repeats and the loose tails that the next steps
    // remove. Repeats must go before loose ends, because two copies of one line touch at both ends
    // and would keep each other in.
    splitAtCrossings();
    dropRepeats();
    dropLooseEnds();
}

void OutlineGraph::collectFromDrawing(double maxChord)
{
    OdRbList filter(odutBuildList(-4, "<OR", RTDXF0, "CIRCLE", RTDXF0, "LINE", RTDXF0, "ARC", RTDXF0, "LWPOLYLINE",
                                  -4, "OR>", RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return;
    auto addRing = [this](VertexNode* ring) {
        for (VertexNode* v = ring; v; v = v->next) {
            // The last vertex is joined to the first, so an open polyline is closed too. For two
            // vertices this gives the same edge twice, and dropRepeats() removes one; a single
            // vertex gives none.
            const VertexNode* w = v->next ? v->next : ring;
            if (w == v) break;
            const double a[2] = {v->x, v->y}, b[2] = {w->x, w->y};
            addSegment(a, b);
        }
        freeVertexList(ring);
    };
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        std::string type;
        getEntityTypeAndColor(e, type, nullptr);
        OdRbList list(gcdbEntGet(e));
        const resbuf* layer = findResbufByCode(list.get(), 8);
        if (layer && layer->resval.rstring && equalsNoCase(layer->resval.rstring, "SOLOFORATURA")) return;
        if (type == "LINE") {
            double a[3], b[3];
            if (readLineEntity(e, a, b)) addSegment(a, b);
        } else if (type == "CIRCLE" || type == "ARC") {
            ArcRecord arc{};
            const bool circle = type == "CIRCLE";
            if (!(circle ? readCircleEntity(e, &arc) : readArcEntity(e, &arc))) return;
            // A circle is given the angles of a full turn so that it can share the chord division
            // of the arcs.
            if (circle) {
                arc.startAngle = 0.0;
                arc.endAngle = 2 * M_PI;
            }
            VertexNode* chords = approximateArcByChords(maxChord, arc.center, arc.radius, arc.startAngle,
                                                        arc.endAngle, nullptr, 1, std::nullopt);
            // The chords form an open chain: unlike a polyline, an arc gets no edge from its last
            // point to its first.
            for (VertexNode* v = chords; v && v->next; v = v->next) {
                const double a[2] = {v->x, v->y}, b[2] = {v->next->x, v->next->y};
                addSegment(a, b);
            }
            freeVertexList(chords);
        } else {
            // Only lightweight polylines reach this branch, as the filter lets no other type
            // through.
            const resbuf* first = findResbufByCode(list.get(), 10);
            if (!first) return;
            addRing(polylineToVertexList(e, GeomPoint::at(first->resval.rpoint), 0));
        }
    });
    clean();
}

VertexNode* OutlineGraph::findRegionAroundPoint(const double* p, bool draw) const
{
    // The nearest segment along a perpendicular from the point.
    double best = 0.0;
    long winner = -1;
    double foot[2]{};
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const OutlineSegment& s = segments_[i];
        const double dx = s.b[0] - s.a[0], dy = s.b[1] - s.a[1], len2 = dx * dx + dy * dy;
        // Also keeps the division by the squared length away from zero.
        if (len2 < tol_ * tol_) continue;
        // Position of the perpendicular's foot along the segment. For (0, 0) to (10, 0) and the
        // point (3, 4), t is 0.3, the foot (3, 0) and the distance 4. A foot beyond either end
        // rules the segment out, however near that end is.
        const double t = ((p[0] - s.a[0]) * dx + (p[1] - s.a[1]) * dy) / len2;
        if (t < 0 || t > 1) continue;
        const double fx = s.a[0] + t * dx, fy = s.a[1] + t * dy;
        const double d = std::hypot(fx - p[0], fy - p[1]);
        if (d > 100000.0) continue;
        if (winner < 0 || d < best) {
            best = d;
            winner = static_cast<long>(i);
            foot[0] = fx;
            foot[1] = fy;
        }
    }
    // A point on an edge has no side to start from, so it gets no region.
    if (winner < 0 || best < tol_) return nullptr;
    // A copy, so that its ends can be swapped. If the edge runs east, a point above it gives a
    // turn of pi/2 and the edge is kept; one below gives 3pi/2 and the edge is reversed.
    OutlineSegment first = segments_[static_cast<std::size_t>(winner)];
    // The point on the left of the first edge.
    if (ccw(angleOf(first.b[0] - first.a[0], first.b[1] - first.a[1]), angleOf(p[0] - foot[0], p[1] - foot[1])) > M_PI)
        std::swap(first.a, first.b);
    EndIndex ends(segments_, tol_);
    std::vector<bool> used(segments_.size(), false);
    // Marked at once, or the walk could go straight back along the first edge and take that for
    // closing.
    used[static_cast<std::size_t>(winner)] = true;
    VertexNode* ring = nullptr;
    appendVertex(&ring, first.a[0], first.a[1], 0.0, 0, nullptr, 0);
    appendVertex(&ring, first.b[0], first.b[1], 0.0, 0, nullptr, 0);
    double prev[2] = {first.a[0], first.a[1]}, at[2] = {first.b[0], first.b[1]};
    // A step uses up one segment, so the number of segments bounds the walk.
    for (std::size_t steps = 0; steps <= segments_.size(); ++steps) {
        long take = -1;
        double takeEnd[2]{};
        double takeTurn = 0.0;
        bool closes = false;
        const double back = angleOf(prev[0] - at[0], prev[1] - at[1]);
        ends.at(at, [&](std::size_t j, int end) {
            if (used[j] || closes) return;
            const OutlineSegment& s = segments_[j];
            // The segment touches here with the given end, so the walk goes on to the other one.
            const double* to = end ? s.a : s.b;
            // A segment leading back to the start ends the walk at once, before turns are
            // compared. The start is not appended again, so the ring is left without a repeated
            // vertex.
            if (same(to, first.a, tol_)) {
                closes = true;
                return;
            }
            // The tightest turn to the left keeps the region the smallest around the point.
            const double turn = ccw(angleOf(to[0] - at[0], to[1] - at[1]), back);
            if (take < 0 || turn < takeTurn) {
                take = static_cast<long>(j);
                takeTurn = turn;
                takeEnd[0] = to[0];
                takeEnd[1] = to[1];
            }
        });
        // The caller owns the ring returned and frees it with freeVertexList().
        if (closes) {
            if (draw) drawPolygonOutline(ring, 3);
            return ring;
        }
        if (take < 0) break;
        used[static_cast<std::size_t>(take)] = true;
        appendVertex(&ring, takeEnd[0], takeEnd[1], 0.0, 0, nullptr, 0);
        prev[0] = at[0];
        prev[1] = at[1];
        at[0] = takeEnd[0];
        at[1] = takeEnd[1];
    }
    // Reached when the walk finds no unused segment to go on with; the path so far is drawn
    // whatever the draw argument says.
    drawPolygonOutline(ring, 1);
    freeVertexList(ring);
    return nullptr;
}
