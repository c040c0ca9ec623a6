/*
 * Finds the covering plane over a stretch of wall in plan and turns it into heights. A segment is
 * first divided where it crosses the planes' outlines, so that one test at a stretch's midpoint
 * can speak for the whole stretch. The profile then takes the chosen plane's z at both ends of the
 * stretch, or the caller's height where nothing covers it. The planes are read without being
 * changed, and the vertex list returned is a new one.
 */
#include "walls/facade/plane_profile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/geom.h"
#include "common/polygon.h"

namespace walls3d {

namespace {

// A plane that would meet the wall at its own base lifts the top this many drawing tolerances,
// so that no face of no height is made.
constexpr double kLiftOffBase = 3.0;
// Relative slack of the crossing of a segment with a plane's outline edge: edges whose cross
// product is below it are parallel, and a crossing this far past an edge's end still counts.
constexpr double kCrossingSlack = 1e-12;

// A vertical plane has c near zero and no single z over a plan point; planeZ divides by c, so this
// test must come before it.
bool usable(const FaldaPlane* p) { return std::fabs(p->c) >= kGeomEpsilon; }

// Solves the plane equation for z: a = -0.6, b = 0, c = 0.8, d = -2.4 at x = 2 gives 3.6 / 0.8 =
// 4.5.
double planeZ(const FaldaPlane* p, double x, double y) { return -(p->a * x + p->b * y + p->d) / p->c; }

bool holds(const FaldaPlane* p, const GeomPoint& m) { return isPointInsideByInsertion(m, p->outline, 1) != 0; }

const FaldaPlane* pickAtMidpoint(const GeomPoint& p1, const GeomPoint& p2, const FaldaPlane* planes, bool highest)
{
    if (!planes) return nullptr;
    // Only the first record is treated as unbounded; a later one without outline is skipped in the
    // loop.
    if (!planes->outline) return usable(planes) ? planes : nullptr;
    const GeomPoint m{(p1[0] + p2[0]) / 2.0, (p1[1] + p2[1]) / 2.0, 0.0};
    const FaldaPlane* best = nullptr;
    double bestZ = highest ? -FLT_MAX : FLT_MAX;
    for (const FaldaPlane* p = planes; p; p = p->next) {
        if (!p->outline || !usable(p) || !holds(p, m)) continue;
        const double z = planeZ(p, m[0], m[1]);
        // The strict comparison leaves the earlier record in place when two planes have equal
        // heights.
        if (highest ? z > bestZ : z < bestZ) bestZ = z, best = p;
    }
    return best;
}

} // namespace

const FaldaPlane* findLowestFaldaPlaneAtMidpoint(const GeomPoint& p1, const GeomPoint& p2, const FaldaPlane* planes)
{
    return pickAtMidpoint(p1, p2, planes, false);
}

std::vector<double> splitSegmentAtFaldaEdges(const GeomPoint& a, const GeomPoint& b, const FaldaPlane* planes)
{
    std::vector<double> ts = {0.0, 1.0};
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len = std::hypot(dx, dy);
    if (len <= 0) return ts;
    for (const FaldaPlane* p = planes; p; p = p->next)
        for (const VertexNode* v = p->outline; v; v = v->next) {
            const VertexNode* w = v->next ? v->next : p->outline;
            const double ex = w->x - v->x, ey = w->y - v->y;
            const double den = dx * ey - dy * ex;
            if (std::fabs(den) <= kCrossingSlack * len * std::hypot(ex, ey)) continue; // parallel
            const double qx = v->x - a[0], qy = v->y - a[1];
            // t runs along a-b, s along the outline edge. For (0,0)-(10,0) and the edge
            // (4,-1)-(4,3), den is 40, t = 16 / 40 = 0.4 and s = 10 / 40 = 0.25.
            const double t = (qx * ey - qy * ex) / den;
            const double s = (qx * dy - qy * dx) / den;
            if (t > 0.0 && t < 1.0 && s >= -kCrossingSlack && s <= 1.0 + kCrossingSlack) ts.push_back(t);
        }
    std::sort(ts.begin(), ts.end());
    // The drawing tolerance as a share of the segment, so crossings closer together than that
    // merge into one.
    const double step = gTolerance / len;
    std::vector<double> out;
    for (double t : ts)
        if (out.empty() || t - out.back() > step) out.push_back(t);
    // A crossing within one step of the end pushes 1.0 out of the list; moving it to 1.0 keeps the
    // profile reaching the end point.
    if (out.back() < 1.0) out.back() = 1.0;
    return out;
}

VertexNode* buildLimitProfileAlongSegment(const GeomPoint& start, const GeomPoint& end, const FaldaPlane* planes,
                                          double height, bool chooseHighest)
{
    VertexNode* head = nullptr;
    const std::vector<double> ts = splitSegmentAtFaldaEdges(start, end, planes);
    auto at = [&](double t, double* out) {
        for (int k = 0; k < 3; ++k) out[k] = start[k] + t * (end[k] - start[k]);
    };
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        double p[2][3];
        at(ts[i], p[0]);
        at(ts[i + 1], p[1]);
        const FaldaPlane* plane = pickAtMidpoint(p[0], p[1], planes, chooseHighest);
        // Neighbouring stretches both write the point they share. Where their planes differ in
        // height the two vertices form a vertical step; where they agree the edge between them has
        // no length, which is why short edges are removed at the end.
        for (double* q : p) {
            double z = plane ? planeZ(plane, q[0], q[1]) : height;
            if (plane && std::fabs(z - q[2]) < gTolerance) z += kLiftOffBase * gTolerance;
            appendVertex(&head, q[0], q[1], z, 1, nullptr, 0);
        }
    }
    return removeShortEdges(head, gTolerance);
}

VertexNode* buildPlaneTopProfile(const GeomPoint& start, const GeomPoint& end, const FaldaPlane* planes, double height)
{
    return buildLimitProfileAlongSegment(start, end, planes, height, false);
}

} // namespace walls3d
