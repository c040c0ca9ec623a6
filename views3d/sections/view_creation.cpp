/*
 * Turns the visible segments of a view into LINE entities, after tidying the cut lines and
 * removing hidden overlaps. Segments live in e.lists.segments; the stages pass a list of their
 * indexes, and a segment is dropped by clearing `alive`. createViewEntities sets the sequence:
 * optional merging, splitting, grouping and chaining of cut lines into loops, then depth
 * comparison, removal inside the loops, joining and drawing. The geometry stages work in view
 * coordinates, and segments are mapped into the drawing only when written. Code that moves a
 * segment's end refreshes its box, because overlap tests start from it.
 */
#include "views3d/sections/view_creation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "common/geom.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "views3d/sections/cut_outlines.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_geometry.h"

namespace sections {

namespace {

constexpr double kEps = 1.1920928955078125e-7; // 2^-23
constexpr const char* kMeterCreate = "Creazione vista...";
constexpr const char* kLayerView = "EDFXSEZIONE";
constexpr const char* kLayerCut = "EDFXSEZIONE_SEZ";
constexpr const char* kLayerStep = "EDFXSEZIONE_SPZ";

// Kind 0 counts as cut here, while OverlapResolver::isNegative and the choice of layer when
// drawing take only kinds below 0.
bool isCut(const ViewSegment& s) { return s.kind <= 0; }

// The box needs no refresh afterwards, since swapping the ends leaves the extent as it was.
void reverse(ViewSegment& s) { std::swap(s.start, s.end); }

bool onLine2d(const OdGePoint3d& p, const ViewSegment& s, double t) { return isPointOnSegment2d(p, s.start, s.end, t) != 0; }

bool isWallLayer(const CSezione& e, int layer)
{
    // An index for which viewLayerAt gives null, such as a segment without a valid layer, counts
    // as not being a wall.
    const ViewLayer* l = e.viewLayerAt(layer);
    return l && startsWithNoCase(l->name, "EDFX3DMURI");
}

// Where the segments stand in a list, by segment number.
class Positions {
public:
    // The largest size_t, so it can't be mistaken for a real place in a list.
    static constexpr size_t kNone = static_cast<size_t>(-1);
    void set(int id, size_t at)
    {
        // Growing fills the gap with kNone, so numbers that were never set still answer "not in
        // the list".
        if (static_cast<size_t>(id) >= v_.size()) v_.resize(static_cast<size_t>(id) + 1, kNone);
        v_[static_cast<size_t>(id)] = at;
    }
    // A negative id becomes a huge size_t in the cast and so gives kNone rather than a read out of
    // range.
    size_t of(int id) const { return static_cast<size_t>(id) < v_.size() ? v_[static_cast<size_t>(id)] : kNone; }

private:
    std::vector<size_t> v_;
};

// A grid of the segments of a list over the view box.
PlanGrid gridOf(const CSezione& e, const std::vector<int>& ids)
{
    PlanGrid g;
    // The + 1 keeps the last argument above zero for an empty list.
    g.init(e.viewMin.x, e.viewMin.y, e.viewMax.x, e.viewMax.y, ids.size() + 1);
    for (int id : ids) g.insertSegment(id, e.lists.segments[id].start, e.lists.segments[id].end);
    return g;
}

// Merges the collinear cut lines of one layer that overlap or touch, in the list's order, the
// comparison of a line starting again after each change.
void mergeLayerCutLines(CSezione& e, std::vector<int>& lines)
{
    std::vector<ViewSegment>& S = e.lists.segments;
    const double t = e.distanceTolerance;
    // The grid isn't updated when a line grows. That is enough here: a growing line is only the
    // one asked about, and the filter on later positions keeps it from being looked up again.
    PlanGrid grid = gridOf(e, lines);
    Positions pos;
    for (size_t i = 0; i < lines.size(); ++i) pos.set(lines[i], i);
    std::vector<int> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int a = lines[i];
        // Each merge can lengthen the line and bring new neighbours within reach, so the grid is
        // asked again until a pass changes nothing or the line itself is gone.
        for (bool changed = true; changed && S[a].alive;) {
            changed = false;
            found.clear();
            grid.querySegment(S[a].start, S[a].end, [&](int b) {
                const size_t at = pos.of(b);
                // Only later lines are taken, so a pair is met once and the line itself is left
                // out.
                if (at != Positions::kNone && at > i && S[b].alive) found.push_back(b);
            });
            // The grid's order of answers must not decide the result: sorting by place in the list
            // makes the earliest line merge first.
            std::sort(found.begin(), found.end(), [&](int x, int y) { return pos.of(x) < pos.of(y); });
            for (int b : found) {
                ViewSegment& A = S[a];
                ViewSegment& B = S[b];
                if (!B.alive || !areSegmentsCollinear2d(A.start, A.end, B.start, B.end, t)) continue;
                // B lies wholly on A and adds nothing. `changed` starts a new query although A
                // kept its ends.
                if (onLine2d(B.start, A, gTolerance) && onLine2d(B.end, A, gTolerance)) {
                    B.alive = false;
                    changed = true;
                    break;
                }
                // A lies wholly on B, so A goes and B does the merging when its own turn comes.
                // `changed` stays false, which ends A's loop.
                if (onLine2d(A.start, B, gTolerance) && onLine2d(A.end, B, gTolerance)) {
                    A.alive = false;
                    break;
                }
                // The two swaps turn the lines so that B starts on A and A ends on B; one
                // assignment then joins them. With A = 5..10 and B = 3..7, B becomes 7..3 and A
                // becomes 10..5, and the join gives A = 10..3.
                if (onLine2d(B.end, A, t)) reverse(B);
                if (onLine2d(A.start, B, t)) reverse(A);
                if (onLine2d(B.start, A, t)) {
                    // A keeps its own kind, layer and source; only the end point, with its depth,
                    // comes from B.
                    A.end = B.end;
                    setSegmentBox(A, e.cellSize);
                    B.alive = false;
                    changed = true;
                    break;
                }
            }
        }
    }
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](int id) { return !S[id].alive; }), lines.end());
}

// Where each end of one segment lies against the line of another.
PointOnSegment classify(const ViewSegment& on, const OdGePoint3d& p, double t)
{
    return classifyPointOnSegment2d(on.start, on.end, p, false, t, kEps);
}

// Only x and y of p matter; the depth is the one s has there, whatever p.z says.
double depthOn(const ViewSegment& s, const OdGePoint3d& p) { return interpolateZAlongSegment2d(s.start, s.end, p.x, p.y); }

// The list's segments that overlap collinear pieces of others: the nearer piece stays, a cut
// line over a projected one; pieces made are appended to the list.
class OverlapResolver {
public:
    OverlapResolver(CSezione& e, std::vector<int>& order) : e_(e), S_(e.lists.segments), order_(order)
    {
        // The grid and the positions describe the list as it is now, so the resolver has to be
        // made after the last merge. Segments only get shorter during run(), so the old grid
        // entries still cover them.
        grid_ = gridOf(e, order);
        for (size_t i = 0; i < order.size(); ++i) pos_.set(order[i], i);
    }

    bool run()
    {
        const double t = e_.distanceTolerance;
        std::vector<int> found;
        // order_.size() is read anew on each turn, because pieces appended on the way get their
        // own turn as V.
        for (size_t vi = 0; vi < order_.size(); ++vi) {
            const int total = static_cast<int>(std::max<size_t>(order_.size(), 1));
            // This stage fills the last fifth of the meter: 50 of 100 segments done shows 80 + 10
            // = 90. A false answer stops the work with the segments half compared.
            if (!e_.setProgress(80 + static_cast<int>(20 * vi / total))) return false;
            const int v = order_[vi];
            if (!S_[v].alive) continue;
            found.clear();
            grid_.querySegment(S_[v].start, S_[v].end, [&](int u) {
                const size_t at = pos_.of(u);
                if (at != Positions::kNone && at > vi && S_[u].alive) found.push_back(u);
            });
            std::sort(found.begin(), found.end(), [&](int x, int y) { return pos_.of(x) < pos_.of(y); });
            // `found` was collected before V's comparisons, so pieces made during them are missing
            // from it. They start at this index and are compared in the second loop.
            const size_t snapshotEnd = order_.size();
            for (int u : found) {
                if (!pair(v, u, t)) break;
            }
            // Pieces appended while V was compared come after every other segment of the list.
            for (size_t k = snapshotEnd; k < order_.size() && S_[v].alive; ++k)
                if (!pair(v, order_[k], t)) break;
        }
        return true;
    }

private:
    void append(const ViewSegment& s)
    {
        // push_back may move the whole segment array, so references into S_ are dead after this
        // call. The argument must not be an element of S_ either, as it is read again after the
        // push.
        const int id = static_cast<int>(S_.size());
        S_.push_back(s);
        pos_.set(id, order_.size());
        order_.push_back(id);
        grid_.insertSegment(id, s.start, s.end);
    }

    // Shortened below t it goes, else its box follows.
    void settle(ViewSegment& s)
    {
        // Called after an end was moved; a remainder too short to draw is dropped instead of being
        // compared further.
        if (planDistance(s.start, s.end) < e_.distanceTolerance)
            s.alive = false;
        else
            setSegmentBox(s, e_.cellSize);
    }

    // U within V (or the reverse with the roles exchanged): false when V is gone.
    void contained(ViewSegment& outer, ViewSegment& inner, double t)
    {
        // Both depths are summed over the inner segment's two ends, so the outer one is measured
        // only where they overlap. Greater means farther. With the outer at depth 5 and the inner
        // at 2, the sums are 10 and 4 and the inner stays.
        const double outerDepth = depthOn(outer, inner.start) + depthOn(outer, inner.end);
        // At equal depth the outer segment wins. A negative kind outranks depth: an outer cut line
        // removes a projected inner one even if that is nearer, and an inner cut line is never
        // removed here.
        if ((inner.depthSum() >= outerDepth || isNegative(outer)) && !isNegative(inner)) {
            inner.alive = false;
            return;
        }
        bool identical = false;
        // The inner segment stays, so the outer one gives up that stretch. An outer 0..10 with an
        // inner 3..6 becomes 0..3, and 6..10 comes back as the piece.
        std::optional<ViewSegment> piece = subtractCollinearSegment(outer, inner, t, identical);
        if (identical) {
            // With the same ends nothing of the outer segment would be left, so it goes, unless it
            // is a cut line too.
            if (!isNegative(outer)) outer.alive = false;
            return;
        }
        setSegmentBox(outer, e_.cellSize);
        // This has to stay last: appending may move the array and leave `outer` and `inner`
        // dangling.
        if (piece) append(*piece);
    }

    static bool isNegative(const ViewSegment& s) { return s.kind < 0; }

    // One pair V, U; false when V is no longer there.
    bool pair(int v, int u, double t)
    {
        // An earlier comparison may have dropped U since the list was collected, so both are
        // checked again here.
        if (!S_[u].alive || u == v) return S_[v].alive;
        // Cheap rejection by the boxes, which is why every change of an end above is followed by
        // setSegmentBox or settle.
        if (!overlapXY(S_[v].box, S_[u].box)) return true;
        ViewSegment* V = &S_[v];
        ViewSegment* U = &S_[u];
        const PointOnSegment a = classify(*V, U->start, t), b = classify(*V, U->end, t);
        // One end off V's line is enough to leave the pair alone: segments that merely cross don't
        // hide each other here.
        if (a == PointOnSegment::NotCollinear || b == PointOnSegment::NotCollinear) return true;
        const bool aIn = a == PointOnSegment::Inside, bIn = b == PointOnSegment::Inside;
        const size_t before = S_.size();
        if (aIn && bIn) {
            contained(*V, *U, t);
        } else if (!aIn && !bIn) {
            if (a == b) return true; // wholly beyond one end
            // U's ends lie beyond opposite ends of V, so V is the inner one and may be the one
            // dropped.
            contained(*U, *V, t);   // V within U
        } else {
            // One end of U inside V, the other beyond one of V's ends.
            const bool startInside = aIn;
            const OdGePoint3d inside = startInside ? U->start : U->end;
            const PointOnSegment outside = startInside ? b : a;
            const bool pastEnd = outside == PointOnSegment::Beyond;
            const OdGePoint3d bound = pastEnd ? V->end : V->start;
            // The common part runs from U's inner end to the end of V that U passes, and the
            // depths are compared at its middle. For V = 0..10 and U = 6..15 it is 6..10, compared
            // at 8.
            const OdGePoint3d mid = inside + (bound - inside) * 0.5;
            // The farther one gives up the common part, and at equal depth U does, so the earlier
            // segment of the list stays whole. In the example U becomes 10..15, or else V becomes
            // 0..6.
            if (depthOn(*U, mid) >= depthOn(*V, mid)) {
                // U leaves the common part: its end inside V goes back to V's end.
                OdGePoint3d& moved = startInside ? U->start : U->end;
                moved.x = bound.x;
                moved.y = bound.y;
                settle(*U);
            } else {
                // V leaves it: its end within U goes back to U's end inside V.
                OdGePoint3d& moved = pastEnd ? V->end : V->start;
                moved.x = inside.x;
                moved.y = inside.y;
                settle(*V);
            }
        }
        (void)before;
        // Looked up by index again, since the pointers V and U may be stale after an append.
        return S_[v].alive;
    }

    CSezione& e_;
    std::vector<ViewSegment>& S_;
    std::vector<int>& order_;
    PlanGrid grid_;
    Positions pos_;
};

// Segments of one kind on one line that meet end to end become one.
void absorbTouchingSegments(CSezione& e, std::vector<int>& order)
{
    std::vector<ViewSegment>& S = e.lists.segments;
    const double t = e.distanceTolerance;
    SegmentEnds ends;
    ends.init(e.cellSize);
    Positions pos;
    // Both ends of each segment are entered, so that a neighbour is found whichever way round it
    // runs.
    for (size_t i = 0; i < order.size(); ++i) {
        pos.set(order[i], i);
        ends.add(0, order[i], S[order[i]].start);
        ends.add(0, order[i], S[order[i]].end);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        e.showProgress(static_cast<int>(100 * i / std::max<size_t>(order.size(), 1)));
        ViewSegment& s = S[order[i]];
        if (!s.alive) continue;
        // Too short to draw, and also too short to give a reliable direction for the collinearity
        // test below.
        if (planDistance(s.start, s.end) < t) {
            s.alive = false;
            continue;
        }
        // Each round swallows one later segment and tries again from the new ends, so a chain
        // collapses into its first member. It ends because every round but the last clears one
        // `alive`.
        for (;;) {
            int best = -1;
            size_t bestPos = order.size();
            bool atEnd = true, farIsEnd = true;
            auto look = [&](const OdGePoint3d& p, bool sEnd) {
                ends.near(0, p, [&](int u) {
                    const size_t at = pos.of(u);
                    // Only a later segment placed before the best one so far is taken, so the
                    // choice follows the list and not the order in which ends.near answers. It
                    // also keeps s from finding itself.
                    if (at == Positions::kNone || at <= i || at >= bestPos) return;
                    const ViewSegment& U = S[u];
                    if (!U.alive || U.kind != s.kind) return;
                    if (classifyPointOnSegment2d(s.start, s.end, U.start, true, t, kEps) == PointOnSegment::NotCollinear ||
                        classifyPointOnSegment2d(s.start, s.end, U.end, true, t, kEps) == PointOnSegment::NotCollinear)
                        return;
                    const bool startTouches = planDistance(U.start, p) <= t, endTouches = planDistance(U.end, p) <= t;
                    if (!startTouches && !endTouches) return;
                    best = u;
                    bestPos = at;
                    atEnd = sEnd;
                    // If U's start touches, its end is the far one, and the other way round. With
                    // s = 0..4 and U = 9..4, U's end touches, so s becomes 0..9.
                    farIsEnd = startTouches;
                });
            };
            look(s.end, true);
            look(s.start, false);
            if (best < 0) break;
            const OdGePoint3d far = farIsEnd ? S[best].end : S[best].start;
            (atEnd ? s.end : s.start) = far;
            // The swallowed segment's entries stay in `ends`; the test of `alive` passes over them
            // from now on.
            S[best].alive = false;
            setSegmentBox(s, e.cellSize);
        }
    }
}

bool ensureViewLayer(std::string& name, const AAR_LAYERC& defs) { return ensureLayerExists(name, defs, false, 0.0, false, nullptr); }

} // namespace

// Takes b's stretch out of a, where b lies on a and within it, in either direction. The result is
// one of four: the same ends (a untouched, `identical` set), b at a's start, b at a's end, or b in
// the middle, the only case that returns a piece. The caller refreshes a's box.
std::optional<ViewSegment> subtractCollinearSegment(ViewSegment& a, const ViewSegment& b, double t, bool& identical)
{
    identical = false;
    const bool startMeets = planDistance(a.start, b.start) <= t || planDistance(a.start, b.end) <= t;
    const bool endMeets = planDistance(a.end, b.start) <= t || planDistance(a.end, b.end) <= t;
    // Returns a reference on purpose: the middle case finds out which end of b was chosen by
    // comparing addresses, which a copy would break.
    auto nearerTo = [&](const OdGePoint3d& p) -> const OdGePoint3d& {
        return planDistance(p, b.start) <= planDistance(p, b.end) ? b.start : b.end;
    };
    if (startMeets && endMeets) {
        identical = true;
        return std::nullopt;
    }
    if (startMeets) {
        // b covers a's beginning, so a now starts at the end of b that faces a's end: a = 0..10
        // less b = 0..4 leaves 4..10.
        const OdGePoint3d& to = nearerTo(a.end);
        a.start.x = to.x;
        a.start.y = to.y;
        return std::nullopt;
    }
    if (endMeets) {
        const OdGePoint3d& to = nearerTo(a.start);
        a.end.x = to.x;
        a.end.y = to.y;
        return std::nullopt;
    }
    // b inside a: a keeps the part up to b, the part after b is the new piece.
    const OdGePoint3d& first = nearerTo(a.start);
    const OdGePoint3d& second = &first == &b.start ? b.end : b.start;
    // The piece and both cut depths are taken from a while it is still whole; a.end is overwritten
    // only afterwards, or the depths would come from the shortened line.
    ViewSegment piece = a;
    piece.source = a.source;
    piece.start = OdGePoint3d(second.x, second.y, depthOn(a, second));
    const OdGePoint3d cut(first.x, first.y, depthOn(a, first));
    a.end = cut;
    return piece;
}

void collectCutLinesByObject(CSezione& e, std::vector<int>& order)
{
    const std::vector<ViewSegment>& S = e.lists.segments;
    std::vector<int> positives;
    // The extra last slot takes cut lines whose layer number is outside the view's layers, so they
    // are kept and merged among themselves.
    std::vector<std::vector<int>> byLayer(e.viewLayers().size() + 1);
    for (int id : order) {
        if (!S[id].alive) continue;
        if (!isCut(S[id])) {
            positives.push_back(id);
            continue;
        }
        const int layer = S[id].layer;
        byLayer[layer >= 0 && static_cast<size_t>(layer) < e.viewLayers().size() ? layer : e.viewLayers().size()].push_back(id);
    }
    // The list is rebuilt with the cut lines first, layer by layer, and the projected ones behind
    // them in their former order. Segments already dropped fall out.
    order.clear();
    for (std::vector<int>& lines : byLayer) {
        mergeLayerCutLines(e, lines);
        order.insert(order.end(), lines.begin(), lines.end());
    }
    order.insert(order.end(), positives.begin(), positives.end());
}

void splitCutLinesAtJunctions(CSezione& e, std::vector<int>& order)
{
    std::vector<ViewSegment>& S = e.lists.segments;
    std::vector<int> cuts, positives;
    for (int id : order) {
        if (!S[id].alive) continue;
        (isCut(S[id]) ? cuts : positives).push_back(id);
    }
    // The ends of every cut line, each by itself.
    PlanGrid ends;
    ends.init(e.viewMin.x, e.viewMin.y, e.viewMax.x, e.viewMax.y, 2 * cuts.size() + 1);
    for (int id : cuts) {
        ends.insertBox(2 * id, S[id].start.x, S[id].start.y, S[id].start.x, S[id].start.y);
        ends.insertBox(2 * id + 1, S[id].end.x, S[id].end.y, S[id].end.x, S[id].end.y);
    }
    // Fixed before the loop, because the pieces are appended to `cuts`. They need no splitting of
    // their own, as each line is cut at all its junctions at once.
    const size_t count = cuts.size();
    for (size_t i = 0; i < count; ++i) {
        const int x = cuts[i];
        // Wall lines aren't split themselves, but their ends are in the grid and do split lines of
        // other layers.
        if (isWallLayer(e, S[x].layer)) continue;
        std::vector<std::pair<double, OdGePoint3d>> junctions;
        ends.querySegment(S[x].start, S[x].end, [&](int end) {
            const int other = end / 2;
            if (other == x) return;
            const OdGePoint3d p = end % 2 ? S[other].end : S[other].start;
            const ViewSegment& X = S[x];
            // Only points in the line's interior count: a cut at its own end would make a piece
            // without length.
            if (!onLine2d(p, X, gTolerance) || arePointsCoincident(p, X.start, 0) ||
                arePointsCoincident(p, X.end, 0))
                return;
            junctions.emplace_back(planDistance(X.start, p), p);
        });
        if (junctions.empty()) continue;
        // Sorted by distance from the start, so consecutive junctions bound consecutive pieces and
        // equal ones stand side by side for the duplicate test below.
        std::sort(junctions.begin(), junctions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // A copy, because S[x] is shortened next and push_back may move the array. The pieces and
        // the depths at the cuts come from this unshortened line.
        const ViewSegment whole = S[x];
        std::vector<OdGePoint3d> cutsAt;
        for (const auto& j : junctions)
            if (cutsAt.empty() || !arePointsCoincident(cutsAt.back(), j.second, 0))
                cutsAt.push_back(OdGePoint3d(j.second.x, j.second.y, depthOn(whole, j.second)));
        // The line keeps the part up to the first junction and the rest become new segments: 0..10
        // with junctions at 4 and 7 gives 0..4, 4..7 and 7..10.
        S[x].end = cutsAt.front();
        setSegmentBox(S[x], e.cellSize);
        for (size_t k = 0; k < cutsAt.size(); ++k) {
            ViewSegment piece = whole;
            piece.source = -1;
            piece.start = cutsAt[k];
            piece.end = k + 1 < cutsAt.size() ? cutsAt[k + 1] : whole.end;
            setSegmentBox(piece, e.cellSize);
            const int id = static_cast<int>(S.size());
            S.push_back(piece);
            cuts.push_back(id);
        }
    }
    order = cuts;
    order.insert(order.end(), positives.begin(), positives.end());
}

void mergeCollinearCutLines(CSezione& e, std::vector<int>& order)
{
    std::vector<int> cuts, positives;
    for (int id : order) {
        if (!e.lists.segments[id].alive) continue;
        (isCut(e.lists.segments[id]) ? cuts : positives).push_back(id);
    }
    // Unlike in collectCutLinesByObject, the cut lines of all layers go in together, so a merged
    // line keeps the layer of the one that came first. This also rejoins pieces made by
    // splitCutLinesAtJunctions, which still touch in line.
    mergeLayerCutLines(e, cuts);
    order = cuts;
    order.insert(order.end(), positives.begin(), positives.end());
}

void groupConnectedCutLines(CSezione& e, const std::vector<int>& order)
{
    const std::vector<ViewSegment>& S = e.lists.segments;
    const double t = e.distanceTolerance;
    std::vector<std::vector<int>> byLayer(e.viewLayers().size() + 1);
    for (int id : order)
        if (S[id].alive && isCut(S[id])) {
            const int layer = S[id].layer;
            byLayer[layer >= 0 && static_cast<size_t>(layer) < e.viewLayers().size() ? layer : e.viewLayers().size()]
                .push_back(id);
        }
    for (size_t layer = 0; layer < byLayer.size(); ++layer) {
        const std::vector<int>& lines = byLayer[layer];
        if (lines.empty()) continue;
        // The extra slot has no layer of its own, so its groups carry -1.
        const int layerIndex = layer < e.viewLayers().size() ? static_cast<int>(layer) : -1;
        const bool wall = isWallLayer(e, layerIndex);
        auto makeGroup = [&](const std::vector<int>& ids) {
            CutLineGroup g;
            g.layer = layerIndex;
            g.wall = wall;
            // The group holds copies, so later merging or dropping of segments doesn't alter the
            // outlines found from it.
            for (int id : ids) g.lines.push_back(S[id]);
            g.used.assign(g.lines.size(), 0);
            e.lists.cutGroups.push_back(std::move(g));
        };
        if (wall) {
            makeGroup(lines);
            continue;
        }
        // Groups by touching ends: a line joins the first group it touches and merges the
        // others it touches into that one.
        std::vector<int> groupOf(lines.size(), -1), parent;
        std::vector<std::vector<int>> members;
        // Follows the merges to the group that still has members, shortening the path on the way.
        auto root = [&](int g) {
            while (parent[g] != g) g = parent[g] = parent[parent[g]];
            return g;
        };
        SegmentEnds ends;
        ends.init(e.cellSize);
        for (size_t k = 0; k < lines.size(); ++k) {
            const ViewSegment& s = S[lines[k]];
            int target = -1;
            std::vector<int> touched;
            for (const OdGePoint3d& p : {s.start, s.end})
                ends.near(0, p, [&](int j) {
                    const ViewSegment& o = S[lines[j]];
                    // Heights are ignored: ends that meet in plan connect. groupOf[j] is valid
                    // here because a line enters `ends` only after it has its group.
                    if (planDistance(o.start, p) <= t || planDistance(o.end, p) <= t) touched.push_back(root(groupOf[j]));
                });
            if (!touched.empty()) {
                // The first group: the one made first.
                target = *std::min_element(touched.begin(), touched.end());
                for (int g : touched) {
                    // Asked again, as the same group may be listed twice or have been merged a
                    // moment ago.
                    const int r = root(g);
                    if (r == target) continue;
                    members[target].insert(members[target].end(), members[r].begin(), members[r].end());
                    members[r].clear();
                    parent[r] = target;
                }
            } else {
                target = static_cast<int>(members.size());
                members.emplace_back();
                parent.push_back(target);
            }
            members[target].push_back(static_cast<int>(k));
            groupOf[k] = target;
            // Added only after the search, so a line doesn't find itself.
            ends.add(0, static_cast<int>(k), s.start);
            ends.add(0, static_cast<int>(k), s.end);
        }
        for (const std::vector<int>& m : members) {
            // Groups emptied by merging keep their place in `members` so that the numbers stay
            // valid; they are passed over here.
            if (m.empty()) continue;
            std::vector<int> ids;
            for (int k : m) ids.push_back(lines[k]);
            makeGroup(ids);
        }
    }
}

namespace {

// Inside the polygon or on its outline within t (in plan).
bool insideOrOn(const std::vector<CutVertex>& poly, const OdGePoint3d& p, double t)
{
    bool in = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const OdGePoint3d& a = poly[i].point;
        const OdGePoint3d& b = poly[j].point;
        // The outline is tested first, because the crossing count below gives no dependable answer
        // for a point on an edge.
        if (isPointOnSegment2d(p, a, b, t)) return true;
        // Counts the edges crossed by a ray towards greater x; an odd count is inside. The edge's
        // ends must lie on different sides of p.y, which rules out horizontal edges and so a
        // division by zero, and counts a corner passed by the ray once.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

} // namespace

// Depth-first search with backtracking: from the start line it goes on through lines that touch in
// plan, and undoes a line when nothing follows. A closed path is offered to `accept`; if refused,
// the search continues. `out` is written only on success. False means no accepted outline was
// found within `limit` lines and `budget` steps.
bool chainCutContour(const CutLineGroup& group, int start, double t, int limit, const CutContourTest& accept,
                     std::vector<CutVertex>& out, long budget)
{
    const std::vector<ViewSegment>& L = group.lines;
    if (start < 0 || static_cast<size_t>(start) >= L.size() || limit < 1) return false;
    // The lines by their ends, to find those that go on from a point.
    SegmentEnds ends;
    // The lower bound keeps the size above zero when t is 0.
    ends.init(std::max(t, 1e-9) * 1000.0);
    for (size_t i = 0; i < L.size(); ++i) {
        ends.add(0, static_cast<int>(i), L[i].start);
        ends.add(0, static_cast<int>(i), L[i].end);
    }
    auto nextFrom = [&](const OdGePoint3d& p, std::vector<int>& c) {
        c.clear();
        ends.near(0, p, [&](int i) {
            if (planDistance(L[i].start, p) <= t || planDistance(L[i].end, p) <= t) c.push_back(i);
        });
        // A line can be reported once for each of its ends. Sorting and removing doubles leaves it
        // once, in the group's order, so the search is repeatable.
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
    };
    struct Step {
        int line;
        bool reversed;              // entered at its end
        std::vector<int> candidates; // the lines that may follow, in the group's order
        size_t next = 0;
    };
    // A line may stand in the path only once; the mark is taken back when the step is undone, so
    // that another path can use it.
    std::vector<unsigned char> inPath(L.size(), 0);
    std::vector<Step> path;
    auto farEnd = [&](const Step& s) { return s.reversed ? L[s.line].start : L[s.line].end; };
    auto nearEnd = [&](const Step& s) { return s.reversed ? L[s.line].end : L[s.line].start; };
    // The start line is walked from start to end only; its start is the point to come back to.
    path.push_back({start, false, {}, 0});
    inPath[start] = 1;
    nextFrom(farEnd(path.back()), path.back().candidates);
    const OdGePoint3d origin = L[start].start;
    std::vector<CutVertex> contour;
    std::vector<int> lines;
    while (!path.empty()) {
        // Every turn costs one, steps back included, which bounds a search that could otherwise
        // grow exponentially where many lines meet.
        if (--budget < 0) return false;
        Step& top = path.back();
        // Closed: back at the start line's start.
        if (path.size() > 1 && planDistance(farEnd(top), origin) <= t && top.next == 0) {
            contour.clear();
            lines.clear();
            for (const Step& s : path) {
                // Each line gives the corner where it was entered, so the closing corner isn't
                // repeated: a triangle gives three vertices.
                contour.push_back({nearEnd(s), group.used.empty() ? 0 : group.used[s.line]});
                lines.push_back(s.line);
            }
            if (accept(contour, lines)) {
                out = contour;
                return true;
            }
        }
        bool advanced = false;
        while (top.next < top.candidates.size() && static_cast<int>(path.size()) < limit) {
            // `next` moves on before the line is tried, so a return to this step continues with
            // the following candidate.
            const int c = top.candidates[top.next++];
            if (inPath[c]) continue;
            // Taken before the push below, which may move the steps and leave `top` dangling; the
            // loop is left right after it.
            const OdGePoint3d at = farEnd(top);
            const bool reversed = planDistance(L[c].start, at) > t;
            Step s{c, reversed, {}, 0};
            inPath[c] = 1;
            path.push_back(std::move(s));
            nextFrom(farEnd(path.back()), path.back().candidates);
            advanced = true;
            break;
        }
        if (advanced) continue;
        // A step that leads nowhere is undone.
        inPath[path.back().line] = 0;
        path.pop_back();
    }
    return false;
}

bool isCutContourAcceptable(const std::vector<CutVertex>& contour, const std::vector<const ViewSegment*>& others,
                            double t)
{
    // An outline must bring at least two lines not used before, so flags 0, 0, 1 pass and 0, 1, 1
    // don't.
    int fresh = 0;
    for (const CutVertex& v : contour) fresh += v.used == 0;
    if (fresh < 2 || contour.size() < 3) return false;
    // Refuses outlines that hold or are spanned by another line, which leads to the smallest
    // areas. A square with a diagonal is refused as a whole, since the diagonal's ends lie on it;
    // its two triangles pass, the second with two fresh sides and the used diagonal.
    for (const ViewSegment* s : others)
        if (insideOrOn(contour, s->start, t) && insideOrOn(contour, s->end, t)) return false;
    return true;
}

void buildCutContours(CSezione& e, double t)
{
    std::vector<CutLineGroup>& groups = e.lists.cutGroups;
    for (CutLineGroup& g : groups) {
        // The layer's lines of the other groups, for the test of what lies inside.
        std::vector<const ViewSegment*> layerOthers;
        for (const CutLineGroup& h : groups)
            if (&h != &g && h.layer == g.layer)
                for (const ViewSegment& s : h.lines) layerOthers.push_back(&s);
        for (size_t i = 0; i < g.lines.size(); ++i) {
            if (g.used[i]) continue;
            std::vector<CutVertex> contour;
            std::vector<int> taken;
            const CutContourTest accept = [&](const std::vector<CutVertex>& c, const std::vector<int>& lines) {
                std::vector<unsigned char> in(g.lines.size(), 0);
                for (int k : lines) in[static_cast<size_t>(k)] = 1;
                std::vector<const ViewSegment*> others = layerOthers;
                for (size_t k = 0; k < g.lines.size(); ++k)
                    if (!in[k]) others.push_back(&g.lines[k]);
                if (!isCutContourAcceptable(c, others, t)) return false;
                taken = lines;
                return true;
            };
            // On failure the line stays unused and may still become part of an outline begun from
            // another line.
            if (!chainCutContour(g, static_cast<int>(i), t, e.chainLimit, accept, contour)) continue;
            // Every line of the outline counts as used: starting again from one of them would
            // find the same outline, and hatch it twice.
            for (int k : taken) g.used[static_cast<size_t>(k)] = 1;
            std::vector<OdGePoint3d> loop;
            for (const CutVertex& v : contour) loop.push_back(v.point);
            e.lists.cutLoops.push_back(std::move(loop));
        }
    }
}

void removeLinesInsideCutAreas(CSezione& e, std::vector<int>& order)
{
    std::vector<ViewSegment>& S = e.lists.segments;
    const double t = gTolerance;
    for (const std::vector<OdGePoint3d>& loop : e.lists.cutLoops) {
        std::vector<CutVertex> poly;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const OdGePoint3d& p : loop) {
            poly.push_back({p, 0});
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        if (poly.size() < 3) continue;
        for (int id : order) {
            ViewSegment& s = S[id];
            // Kinds below 0 stay, as they draw the outline of the area itself; the others inside
            // it are dropped.
            if (!s.alive || s.kind < 0) continue;
            // The loop's box, widened by t, spares most segments the test against each edge. Loop
            // and segments must be in the same coordinates, so this runs before the loops are
            // mapped.
            if (std::min(s.start.x, s.end.x) < x0 - t || std::max(s.start.x, s.end.x) > x1 + t ||
                std::min(s.start.y, s.end.y) < y0 - t || std::max(s.start.y, s.end.y) > y1 + t)
                continue;
            if (insideOrOn(poly, s.start, t) && insideOrOn(poly, s.end, t)) s.alive = false;
        }
    }
    order.erase(std::remove_if(order.begin(), order.end(), [&](int id) { return !S[id].alive; }), order.end());
}

// lo and hi are set only when the result is true. It reads lists.visible, so the working list has
// to be stored back first.
bool visibleExtent(const CSezione& e, OdGePoint2d& lo, OdGePoint2d& hi)
{
    bool any = false;
    for (int id : e.lists.visible) {
        const ViewSegment& s = e.lists.segments[id];
        if (!s.alive) continue;
        for (const OdGePoint3d& p : {s.start, s.end}) {
            if (!any) {
                lo = hi = OdGePoint2d(p.x, p.y);
                any = true;
            }
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        }
    }
    return any;
}

void createViewEntities(CSezione& e, bool boxMode)
{
    ViewLists& L = e.lists;
    std::vector<int> order;
    // The working list runs opposite to `visible`; storeOrder turns it round again and leaves out
    // what was dropped in between.
    for (auto it = L.visible.rbegin(); it != L.visible.rend(); ++it)
        if (L.segments[*it].alive) order.push_back(*it);
    auto storeOrder = [&] {
        L.visible.assign(order.rbegin(), order.rend());
        L.visible.erase(std::remove_if(L.visible.begin(), L.visible.end(), [&](int id) { return !L.segments[id].alive; }),
                        L.visible.end());
    };
    // The four steps depend on each other: outlines close only where lines end at the junctions,
    // so splitting comes before grouping, and grouping before chaining.
    if (e.settings.cleanCutLines) {
        collectCutLinesByObject(e, order);
        splitCutLinesAtJunctions(e, order);
        groupConnectedCutLines(e, order);
        buildCutContours(e, e.distanceTolerance);
        e.openCutOutlines += closeOpenCutChains(e, e.distanceTolerance);
    }
    mergeCollinearCutLines(e, order);
    OverlapResolver overlaps(e, order);
    const bool done = overlaps.run();
    storeOrder();
    // After a cancel `visible` already matches the segments, but nothing is mapped or drawn.
    if (!done || e.cancelled) return;

    OdGePoint2d lo, hi;
    if (!visibleExtent(e, lo, hi)) return;
    double H = 1.0;
    if (boxMode) {
        const double w = hi.x - lo.x, h = hi.y - lo.y;
        const double hx = w > 0.0 ? (e.boxCorner.x - e.insertionPoint.x) / w : 0.0;
        const double hy = h > 0.0 ? (e.boxCorner.y - e.insertionPoint.y) / h : 0.0;
        // One scale for both directions, the smaller, so the view fits the box undistorted: 10 x 5
        // into 20 x 20 gives ratios 2 and 4, so H = 2. An extent without width or height goes by
        // the other ratio, and a single point keeps 1.
        H = w > 0.0 && h > 0.0 ? std::min(hx, hy) : (w > 0.0 ? hx : (h > 0.0 ? hy : 1.0));
    }
    auto map = [&](const OdGePoint3d& p) {
        // The lower left corner of the visible extent lands on the insertion point, and the depth
        // is dropped.
        return OdGePoint3d((p.x - lo.x) * H + e.insertionPoint.x, (p.y - lo.y) * H + e.insertionPoint.y, 0.0);
    };
    for (OdGePoint3d& p : e.levelPoints) p = map(p);
    // Between the two mappings on purpose: segments and loops are both still in view coordinates
    // here.
    removeLinesInsideCutAreas(e, order);
    storeOrder();
    for (std::vector<OdGePoint3d>& loop : L.cutLoops)
        for (OdGePoint3d& p : loop) p = map(p);
    for (ShadowGroup& g : e.shadowGroups)
        for (ShadowPolygon& poly : g.polygons)
            for (ShadowVertex& v : poly.vertices) {
                const OdGePoint3d p = map({v.x, v.y, v.z});
                v.x = p.x, v.y = p.y, v.z = 0.0;
            }

    e.startProgress(kMeterCreate);
    // Works on unmapped segments, so the distance tolerance keeps its meaning whatever the scale
    // H.
    absorbTouchingSegments(e, order);
    storeOrder();

    bool layersMade = false;
    std::string viewLayer = kLayerView, cutLayer = kLayerCut;
    auto makeLayers = [&] {
        // Called before each entity but acts only once, so a view without anything to draw creates
        // no layers and leaves linesWritten alone.
        if (layersMade) return;
        layersMade = true;
        e.linesWritten = true;
        AAR_LAYERC defs;
        readSupportLayerDefs(defs);
        ensureViewLayer(viewLayer, defs);
        ensureViewLayer(cutLayer, defs);
        if (e.shadows && e.settings.shadowFills) {
            ensureViewLayer(e.shadowFillLayer, defs);
            ensureViewLayer(e.shadowOutlineLayer, defs);
        }
        if (e.settings.hatchCutAreas) ensureViewLayer(e.settings.cutHatchLayer, defs);
    };
    for (int id : order) {
        const ViewSegment& s = L.segments[id];
        if (!s.alive) continue;
        makeLayers();
        const OdGePoint3d a = map(s.start), b = map(s.end);
        // Group 8 is the layer, 62 the colour and 10 and 11 the ends. The colour is the kind
        // without its sign, so kind -3 is drawn in colour 3 on the cut layer.
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, s.kind < 0 ? kLayerCut : kLayerView, 62, std::abs(s.kind), 10,
                                    &a.x, 11, &b.x, RTNONE));
        gcdbEntMake(line.get());
    }
    // Shadow outlines, the bridges of holes left out.
    for (const ShadowGroup& g : e.shadowGroups) {
        // A group's number serves as colour only while it is no greater than ByLayer.
        const int colour = e.settings.shadowColour && g.number <= kByLayer ? g.number : kByLayer;
        for (const ShadowPolygon& poly : g.polygons) {
            const size_t n = poly.vertices.size();
            for (size_t i = 0; i < n; ++i) {
                // The flag on a vertex concerns the edge that leaves it; the remainder below
                // closes the last edge to the first vertex.
                if (poly.vertices[i].bridge) continue;
                makeLayers();
                const ShadowVertex& p = poly.vertices[i];
                const ShadowVertex& q = poly.vertices[(i + 1) % n];
                // Used as they are, since these vertices were mapped above, unlike the segments.
                const double a[3] = {p.x, p.y, 0.0}, b[3] = {q.x, q.y, 0.0};
                OdRbList line(odutBuildList(RTDXF0, "LINE", 8, e.shadowOutlineLayer.c_str(), 62, colour, 10, a, 11, b,
                                            RTNONE));
                gcdbEntMake(line.get());
            }
        }
    }
    // layersMade stands for "something was drawn": an otherwise empty view gets no step line
    // either.
    if (e.stepped && std::fabs(e.settings.steppedOverhang) > kEps && layersMade) {
        OdGePoint3d p;
        transformPoint(e.axonometric ? &e.W : &e.V, &e.stepPoint.x, &p.x);
        std::string stepLayer = kLayerStep;
        AAR_LAYERC defs;
        readSupportLayerDefs(defs);
        ensureViewLayer(stepLayer, defs);
        const double o = e.settings.steppedOverhang;
        // A vertical line through the step point's x in the view, longer than the view box by the
        // overhang at both ends: a box of 0..3 with 0.5 gives -0.5..3.5 before mapping.
        const OdGePoint3d a = map({p.x, e.viewMin.y - o, 0.0}), b = map({p.x, e.viewMax.y + o, 0.0});
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, kLayerStep, 62, kByLayer, 10, &a.x, 11, &b.x, RTNONE));
        gcdbEntMake(line.get());
    }
}

} // namespace sections
