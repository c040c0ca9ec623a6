/*
 * Turns picked points into a numbered sequence along a dimension line, and works out how many
 * decimals a value needs. orderDimensionPoints sorts the caller's list, drops points whose
 * projections coincide, then moves the survivors onto the line while building a second list of
 * their original positions. Equal numbers in the data fields tie the two lists together.
 */
#include "common/dimchain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/geom.h"

namespace {

// The number is stored in the pointer itself, so the data field of such a node must not be
// dereferenced or freed.
void setNumber(VertexNode* n, int number) { n->data = reinterpret_cast<void*>(static_cast<intptr_t>(number)); }

} // namespace

int dimensionPointNumber(const VertexNode* node)
{
    return node ? static_cast<int>(reinterpret_cast<intptr_t>(node->data)) : -1;
}

VertexNode* orderDimensionPoints(VertexNode** points, double length, const GeomPoint& a, const GeomPoint& b,
                                 double lineAngle, double* outAngle)
{
    // This value stands when every point lies on the line and no side can be derived.
    double out = lineAngle + gPi / 2.0;
    for (const VertexNode* n = *points; n; n = n->next)
        if (!arePointsCollinear(a, b, n->pt, gTolerance)) {
            out = getPerpendicularAngleToward(a, lineAngle, n->pt);
            break;
        }
    // The far point lies a quarter turn back from out. With lineAngle 0, an out of pi/2 puts it in
    // direction 0 and an out of -pi/2 in direction -pi, which reverses the order.
    if (outAngle) *outAngle = out;
    *points = sortVerticesByDistance(getPolarPoint(a, out - gPi / 2.0, length * 1000000.0), *points);

    // Points whose projections fall together: the one nearer to its projection stays (on a tie
    // the earlier). Ordering the projections along the line brings such points side by side.
    struct Entry {
        VertexNode* node;
        double along;
        GeomPoint proj;
        double off;
        std::size_t order;
    };
    std::vector<Entry> entries;
    const double dir[2] = {std::cos(lineAngle), std::sin(lineAngle)};
    for (VertexNode* n = *points; n; n = n->next) {
        Entry e{n, 0.0, projectPointOnLine2d(n->pt, a, b), 0.0, entries.size()};
        e.proj[2] = n->z;
        e.along = e.proj[0] * dir[0] + e.proj[1] * dir[1];
        e.off = getDistance2d(n->pt, e.proj);
        entries.push_back(e);
    }
    std::vector<std::size_t> byAlong(entries.size());
    for (std::size_t i = 0; i < byAlong.size(); ++i) byAlong[i] = i;
    std::sort(byAlong.begin(), byAlong.end(),
              [&](std::size_t x, std::size_t y) { return entries[x].along < entries[y].along; });
    std::vector<bool> removed(entries.size(), false);
    for (std::size_t i = 0; i < byAlong.size(); ++i) {
        Entry& p = entries[byAlong[i]];
        if (removed[p.order]) continue;
        for (std::size_t j = i + 1; j < byAlong.size(); ++j) {
            Entry& q = entries[byAlong[j]];
            // The entries are visited by ascending along, so once the gap is too wide no later one
            // can be closer.
            if (q.along - p.along > 2.0 * gTolerance) break;
            if (removed[q.order] || !arePointsCoincident(p.proj, q.proj, 0)) continue;
            const Entry& later = p.order > q.order ? p : q;
            const Entry& earlier = p.order > q.order ? q : p;
            // Offsets 5 (earlier) and 3 (later) drop the earlier point; 3 and 3 drop the later.
            const Entry& drop = later.off >= earlier.off ? later : earlier;
            removed[drop.order] = true;
            if (removed[p.order]) break;
        }
    }

    VertexNode* picked = nullptr;
    VertexNode** link = points;
    int number = 0;
    for (Entry& e : entries) {
        VertexNode* n = e.node;
        if (removed[e.order]) {
            *link = n->next;
            delete n;
            continue;
        }
        // The copy has to be made before n->pt is overwritten, as it keeps the picked position.
        // Pushing it at the front leaves the highest number first.
        VertexNode* copy = newVertexNode(n->x, n->y, n->z, n->edge, nullptr, n->index, n->mark);
        setNumber(copy, number);
        copy->next = picked;
        picked = copy;
        setNumber(n, number++);
        n->pt = e.proj;
        link = &n->next;
    }
    return picked;
}

int countNeededDecimals(double value, int minimum, int extra)
{
    // Below 1e20 the integer part has about 20 digits, so with at most 30 decimals the text fits
    // buf.
    if (!std::isfinite(value) || std::fabs(value) >= 1e20) return minimum;
    const int printed = std::clamp(extra + 4, 0, 30);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", printed, value);
    const char* dot = std::strchr(buf, '.');
    // Ends as the position of the last non-zero decimal: 12.5 with extra 2 prints "12.500000" and
    // gives 1, while 3.0 gives 0 and leaves the minimum to decide.
    int needed = 0;
    if (dot)
        for (int i = 1; dot[i]; ++i)
            if (dot[i] != '0') needed = i;
    return std::max(needed, minimum);
}
