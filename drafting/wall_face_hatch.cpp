/*
 * Fills wall faces with pattern hatch, working in a vertical plane where u runs along the wall in
 * plan and z is the world height. A straight face becomes one ring, bounded above by a flat edge
 * or the roof line, then cut and split at its openings; openings still lying inside a piece go in
 * as extra rings. An arc face is walked chord by chord, and each chord is filled as up to four
 * bands around an opening. The walk hands on the chord length already covered, so chords must be
 * taken in order from the arc's start. Vertex and polygon lists are owned by hand and released on
 * early exits too.
 */
#include "drafting/wall_face_hatch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/polygon.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/program_vars.h"
#include "walls/facade/plane_profile.h"

namespace {

// Heights closer than this are one when a ring is clipped at its top.
constexpr double kHeightSlack = 1.0 / 8388608.0; // 2^-23
// An arc chord may not reach the diameter: its angle 2 asin(L / 2r) stays below pi.
constexpr double kLongestChordOverRadius = 1.999;

struct UZ {
    double u, z;
};

// The facade's vertical plane: u along the facade in plan from its start, z the height.
struct FacePlane {
    // Its z is not read: world() takes z as an absolute height, so callers add the level
    // themselves.
    GeomPoint o{};
    // Unit direction in plan. It stays (1, 0) when the two points coincide, which avoids dividing
    // by zero.
    double dx = 1.0, dy = 0.0;
    FacePlane(const GeomPoint& a, const GeomPoint& b) : o(a)
    {
        const double h = std::hypot(b[0] - a[0], b[1] - a[1]);
        if (h > 0) dx = (b[0] - a[0]) / h, dy = (b[1] - a[1]) / h;
    }
    // Signed distance along the facade; any offset square to the plane is dropped. From (2, 1) to
    // (5, 5) the direction is (0.6, 0.8), and the far end gives 3 * 0.6 + 4 * 0.8 = 5.
    double u(double x, double y) const { return (x - o[0]) * dx + (y - o[1]) * dy; }
    GeomPoint world(double u, double z) const { return {o[0] + u * dx, o[1] + u * dy, z}; }
};

// Copies the ring with u as x and the height as y, because the inside test works on flat
// coordinates. The source ring is left as it is and the caller frees the copy.
VertexNode* toLocal(const VertexNode* ring, const FacePlane& pl)
{
    VertexNode* head = nullptr;
    for (const VertexNode* v = ring; v; v = v->next) appendVertex(&head, pl.u(v->x, v->y), v->z, 0.0, v->edge, nullptr, 0);
    return head;
}

// A ring in the plane from (u, z) points, each with the flag of the edge to its successor.
VertexNode* ringInPlane(const FacePlane& pl, const std::vector<UZ>& pts, const std::vector<int>& flags)
{
    VertexNode* head = nullptr;
    // flags must hold at least as many entries as pts. The last flag belongs to the edge that
    // closes the ring.
    for (size_t i = 0; i < pts.size(); ++i) appendVertex(&head, pl.world(pts[i].u, pts[i].z), flags[i], nullptr, 0);
    return head;
}

// Every vertex of the opening's outline lies in the piece or on its border: then it is a hole
// of the piece rather than a notch already cut into it.
bool holdsOutline(VertexNode* localPiece, const VertexNode* outline, const FacePlane& pl)
{
    // One vertex outside settles it. An empty outline would pass, so the caller checks the vertex
    // count first.
    for (const VertexNode* v = outline; v; v = v->next)
        if (!isPointInsideByInsertion(GeomPoint{pl.u(v->x, v->y), v->z, 0.0}, localPiece, 1)) return false;
    return true;
}

// Signed shoelace sum over (u, z), positive when the ring runs counter-clockwise. A face 4 long
// and 3 high, listed from its lower left corner along the bottom, sums to 24 and gives 12.
double computePolygonAreaInPlane(const VertexNode* ring, const FacePlane& pl)
{
    double a = 0.0;
    for (const VertexNode* v = ring; v; v = v->next) {
        // The last vertex pairs with the first, since the list itself is open-ended.
        const VertexNode* w = v->next ? v->next : ring;
        a += pl.u(v->x, v->y) * w->z - pl.u(w->x, w->y) * v->z;
    }
    return a / 2.0;
}

// Takes ownership of the ring: it is freed here or handed to the polygon node, so callers must not
// touch it afterwards.
void hatchRing(VertexNode* ring, const WallHatchStyle& st, const double* shift)
{
    // Must come before the count, because dropping short edges can leave fewer than three
    // vertices.
    ring = removeShortEdges(ring, gTolerance);
    if (countListNodes(ring) < 3) {
        freeVertexList(ring);
        return;
    }
    PolygonNode* rings = newPolygonNode(ring);
    generatePatternHatchAnonymousBlock(rings, st.layer, st.angle, st.scale, st.pattern, shift);
    freePolygonList(rings);
}

// The (u, z) line of a profile between ua and ub, ends interpolated.
std::vector<UZ> profileBetween(const std::vector<UZ>& line, double ua, double ub, double fallback)
{
    auto at = [&](double u, bool fromLeft) {
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const UZ& a = line[i];
            const UZ& b = line[i + 1];
            if (u < a.u - gTolerance || u > b.u + gTolerance) continue;
            if (b.u - a.u <= gTolerance) return fromLeft ? b.z : a.z;
            if (!fromLeft && u >= b.u - gTolerance && i + 2 < line.size()) continue;
            // Linear between the two points: from (0, 3) to (4, 5), u = 1 gives 3 + 2 * 1 / 4 =
            // 3.5.
            return a.z + (b.z - a.z) * (u - a.u) / (b.u - a.u);
        }
        // Reached when u lies outside the line or the line has fewer than two points.
        return fallback;
    };
    std::vector<UZ> out{{ua, at(ua, false)}};
    // Points within tolerance of either end are left out, as the ends are added separately and
    // would otherwise be doubled.
    for (const UZ& p : line)
        if (p.u > ua + gTolerance && p.u < ub - gTolerance) out.push_back(p);
    out.push_back({ub, at(ub, true)});
    return out;
}

} // namespace

// Continues a ring that already holds the bottom edge from start to end. The profile is therefore
// asked for from end back to start, so the outline closes without crossing itself. The ring passed
// in is taken over, and the caller must use the returned head.
VertexNode* buildWallFaceTopUnderRoofs(const GeomPoint& start, const GeomPoint& end, double top,
                                       const FaldaPlane* planes, VertexNode* ring)
{
    VertexNode* profile = walls3d::buildPlaneTopProfile(end, start, planes, top);
    for (const VertexNode* v = profile; v; v = v->next) appendVertex(&ring, v->x, v->y, v->z, 0, nullptr, 0);
    freeVertexList(profile);
    ring = removeShortEdges(ring, gTolerance);
    // Clip at the top: a vertex where an edge crosses it, then nothing above it.
    for (VertexNode* v = ring; v; v = v->next) {
        const VertexNode* w = v->next ? v->next : ring;
        // Both ends must be clear of the top by more than the slack. A vertex already at the top
        // thus gets no second one beside it, and the division below cannot meet a zero height
        // difference.
        const bool up = v->z < top - kHeightSlack && w->z > top + kHeightSlack;
        const bool down = v->z > top + kHeightSlack && w->z < top - kHeightSlack;
        if (!up && !down) continue;
        // With top = 3 and an edge rising from 2 to 4.5, t = 1 / 2.5 = 0.4 of the way along.
        const double t = (top - v->z) / (w->z - v->z);
        VertexNode* n = newVertexNode(v->x + t * (w->x - v->x), v->y + t * (w->y - v->y), top, 0, nullptr, 0, 0);
        n->next = v->next;
        v->next = n;
        v = n;
    }
    // Walks the links rather than the nodes, so removing the first vertex updates ring itself with
    // no special case.
    VertexNode** link = &ring;
    while (*link) {
        if ((*link)->z > top + kHeightSlack) {
            VertexNode* gone = *link;
            *link = gone->next;
            // Detached first, because freeVertexList releases the whole chain that follows and
            // would take the remaining ring with it.
            gone->next = nullptr;
            freeVertexList(gone);
        } else {
            link = &(*link)->next;
        }
    }
    return ring;
}

// Gives null when the chord has no length in plan. The caller frees the list.
VertexNode* roofProfileAlongChord(const GeomPoint& a, const GeomPoint& b, double top, const FaldaPlane* planes)
{
    const GeomPoint a0{a[0], a[1], 0.0}, b0{b[0], b[1], 0.0};
    if (getDistance2d(a0, b0) < gTolerance) return nullptr;
    VertexNode* line = walls3d::buildPlaneTopProfile(a0, b0, planes, top);
    for (VertexNode* v = line; v; v = v->next) v->z = std::min(v->z, top);
    return line;
}

// False means the height range is empty and a message was printed. A missing facade, coincident
// ends or a face with no area counts as done and returns true.
bool hatchStraightWallFace(Facciata* facade, const WallHatchStyle& st, double level, double lower, double upper,
                           const FaldaPlane* planes)
{
    if (!facade || arePointsCoincident(facade->first, facade->second, 1)) return true;
    if (upper <= lower + gTolerance) {
        gcutPrintf("%s", kMsgWallHatchNoHeight);
        return false;
    }
    const GeomPoint S{facade->first[0], facade->first[1], level}, E{facade->second[0], facade->second[1], level};
    const FacePlane pl(S, E);
    const double length = pl.u(E[0], E[1]);
    // Lower edge from start to end; what is appended next has to run back from end to start.
    VertexNode* ring = ringInPlane(pl, {{0.0, level + lower}, {length, level + lower}}, {0, 0});
    if (planes) {
        ring = buildWallFaceTopUnderRoofs(S, E, level + upper, planes, ring);
        // A roof below the lower edge leaves no face there, rather than one turned upside down.
        for (VertexNode* v = ring->next->next; v; v = v->next) v->z = std::max(v->z, level + lower);
    } else {
        // Far end first, then the start, to keep the ring counter-clockwise in (u, z).
        appendVertex(&ring, pl.world(length, level + upper), 0, nullptr, 0);
        appendVertex(&ring, pl.world(0.0, level + upper), 0, nullptr, 0);
    }
    ring = removeShortEdges(ring, gTolerance);
    // A roof at or below the lower edge flattens the face onto that edge, leaving no area to
    // hatch.
    if (countListNodes(ring) < 3 || std::fabs(computePolygonAreaInPlane(ring, pl)) <= gTolerance) {
        freeVertexList(ring);
        return true;
    }
    PolygonNode* pieces = nullptr;
    if (facade->openings) {
        ring = cutAperturesFromFacePolygon(ring, facade);
        pieces = splitFacePolygonsAtApertures(newPolygonNode(ring), facade);
    } else {
        pieces = newPolygonNode(ring);
    }
    for (PolygonNode* p = pieces; p; p = p->next) {
        if (countListNodes(p->head) < 3) continue;
        VertexNode* local = toLocal(p->head, pl);
        // A copy, because the piece is still owned by pieces and is released with that list at the
        // end.
        PolygonNode* rings = newPolygonNode(copyVertexList(p->head));
        PolygonNode* last = rings;
        for (const AperturaLink* l = facade->openings; l; l = l->next) {
            const VertexNode* outline = selectApertureOutlineForFace(facade->first, facade->second, l->tag);
            // Openings that fail this test add no ring to the piece.
            if (countListNodes(outline) < 3 || !holdsOutline(local, outline, pl)) continue;
            // Reversed on a copy, so the opening's own outline keeps its direction and its edge
            // flags.
            last->next = newPolygonNode(reverseVertexList(copyVertexList(outline)));
            last = last->next;
            for (VertexNode* v = last->head; v; v = v->next) v->edge = 0;
        }
        freeVertexList(local);
        generatePatternHatchAnonymousBlock(rings, st.layer, st.angle, st.scale, st.pattern, nullptr);
        freePolygonList(rings);
    }
    freePolygonList(pieces);
    return true;
}

// Hatches one chord of the arc. t0 and t1 are sweeps in radians from the arc's start angle, not
// absolute angles; shift is the length of the chords before this one.
void hatchArcWallChord(const Facciata* facade, const AperturaTag* opening, double t0, double t1,
                       const WallHatchStyle& st, double level, double lower, double upper, bool roof,
                       const FaldaPlane* planes, double shift)
{
    const ArcRecord arc = facade->arc();
    const auto onArc = [&](double t) {
        return GeomPoint{arc.center[0] + arc.radius * std::cos(arc.startAngle + t),
                         arc.center[1] + arc.radius * std::sin(arc.startAngle + t), level};
    };
    const GeomPoint A = onArc(t0), B = onArc(t1);
    const FacePlane pl(A, B);
    const double L = pl.u(B[0], B[1]);
    if (L < gTolerance) return;
    const double lo = level + lower, hi = level + upper;

    // The top of the band along the chord: flat, or the roof line.
    std::vector<UZ> top{{0.0, hi}, {L, hi}};
    if (roof && planes) {
        top.clear();
        VertexNode* line = roofProfileAlongChord(A, B, hi, planes);
        // Raised to the lower edge where the roof dips beneath it, so the band never turns upside
        // down.
        for (const VertexNode* v = line; v; v = v->next) top.push_back({pl.u(v->x, v->y), std::max(v->z, lo)});
        freeVertexList(line);
        // Without a usable roof line the chord falls back to the flat top.
        if (top.size() < 2) top = {{0.0, hi}, {L, hi}};
    }
    // Where the opening's jambs meet the chord: the chord splits into a free part and a
    // covered one.
    double u0 = 0.0, u1 = 0.0, sill = 0.0, head = 0.0;
    if (opening) {
        double os = getCcwSweep(arc.startAngle, opening->startAngle), oe = getCcwSweep(arc.startAngle, opening->endAngle);
        const double sweep = getCcwSweep(arc.startAngle, arc.startAngle + (arc.endAngle - arc.startAngle));
        // A sweep past the arc's end means the opening begins before the arc does, so it is cut at
        // the arc's start. On an arc from 0 to 90 degrees, an opening from 350 to 20 gives 350,
        // which becomes 0, and covers the first 20 degrees.
        if (os > sweep + kGeomEpsilon) os = 0.0;
        // Likewise an end past the arc, or one that wrapped round to before the start, is cut at
        // the arc's end.
        if (oe > sweep + kGeomEpsilon || oe < os) oe = sweep;
        const auto jambU = [&](double t) {
            // The chord met by the radial line through the arc point at sweep t.
            const double c = std::cos(arc.startAngle + t), s = std::sin(arc.startAngle + t);
            const double ex = B[0] - A[0], ey = B[1] - A[1];
            const double den = ex * s - ey * c;
            if (std::fabs(den) < kGeomEpsilon) return 0.0;
            // k is the fraction of the chord at the crossing. For a unit circle with A at 0 and B
            // at 90 degrees, a jamb at 45 gives 0.707 / 1.414 = 0.5, the middle of the chord.
            const double k = ((A[0] - arc.center[0]) * s - (A[1] - arc.center[1]) * c) / -den;
            return std::clamp(k * L, 0.0, L);
        };
        // A jamb outside this chord leaves the opening covering it right up to that end.
        u0 = os > t0 + kGeomEpsilon ? jambU(os) : 0.0;
        u1 = oe < t1 - kGeomEpsilon ? jambU(oe) : L;
        getFacadeVertexZRange(opening, &sill, &head);
        // Too narrow a covered part is ignored, and the chord is hatched as if it had no opening.
        if (u1 - u0 <= gTolerance) opening = nullptr;
    }
    // Each piece of the chord: its vertical edges carry no outline line.
    const auto band = [&](double ua, double ub, double bottom, bool flatTop, double flat) {
        std::vector<UZ> pts{{ua, bottom}, {ub, bottom}};
        // Flag 0 marks the bottom edge, 1 the vertical edge at ub.
        std::vector<int> flags{0, 1};
        if (flatTop) {
            pts.push_back({ub, flat});
            pts.push_back({ua, flat});
            flags.insert(flags.end(), {0, 1});
        } else {
            std::vector<UZ> line = profileBetween(top, ua, ub, hi);
            // The profile runs from ua to ub, so it is read backwards to carry the ring on from
            // the lower right corner.
            for (auto it = line.rbegin(); it != line.rend(); ++it) {
                pts.push_back({it->u, std::max(it->z, bottom)});
                flags.push_back(0);
            }
            // The last top point starts the closing edge down at ua, which is vertical. Three
            // profile points give the flags 0, 1, 0, 0, 1.
            flags.back() = 1;
        }
        VertexNode* ring = ringInPlane(pl, pts, flags);
        // Distance from the arc's start measured along the chords: with 10 already covered, a
        // piece starting at 1.5 gets 11.5.
        const double s = shift + ua;
        hatchRing(ring, st, &s);
    };
    const bool followsRoof = roof && planes;
    if (!opening) {
        band(0.0, L, lo, !followsRoof, hi);
        return;
    }
    if (u0 > gTolerance) band(0.0, u0, lo, !followsRoof, hi);
    // With lo = 0, hi = 3, a sill at 1 and a head at 2.2, flat bands fill 0 to 1 here and 2.2 to 3
    // below. A sill at lo leaves no lower band.
    if (std::min(sill, hi) > lo + gTolerance) band(u0, u1, lo, true, std::min(sill, hi));
    // An opening that ends beneath the band's lower edge must not pull the upper piece down past
    // it.
    const double above = std::max(head, lo);
    if (followsRoof || hi > above + gTolerance) {
        if (!followsRoof) band(u0, u1, above, true, hi);
        else band(u0, u1, above, false, hi);
    }
    if (u1 < L - gTolerance) band(u1, L, lo, !followsRoof, hi);
}

// Returns false just for an empty height range, after its message; a straight or missing facade is
// left alone and returns true.
bool hatchArcWallFace(Facciata* facade, const WallHatchStyle& st, double level, double lower, double upper,
                      const FaldaPlane* planes)
{
    if (!facade || facade->straight()) return true;
    if (upper <= lower + gTolerance) {
        gcutPrintf("%s", kMsgWallHatchNoHeight);
        return false;
    }
    const ArcRecord arc = facade->arc();
    const double r = arc.radius;
    const double d = getPrintScaleFactor(0);
    // A chord of no length would never end the walk round the arc.
    if (r < kHeightSlack || d <= gTolerance || d > kLongestChordOverRadius * r) return true;
    // Angle subtended by a chord of length d: r = 5 and d = 1 give 2 asin(0.1), about 0.2003
    // radians.
    const double delta = 2.0 * std::asin(d / (2.0 * r));
    const double sweep = getCcwSweep(arc.startAngle, arc.endAngle);
    // Breaks on the grid of whole multiples of delta from angle 0, as sweeps from the start.
    double a0 = std::fmod(arc.startAngle, 2.0 * gPi);
    if (a0 < 0) a0 += 2.0 * gPi;
    // Sweep to the first grid angle at or after the start. With delta 0.2003 and a start at 0.3,
    // the second multiple, 0.4007, gives about 0.1007, so the first chord is shorter than the
    // rest. The epsilon keeps rounding from pushing a start already on the grid to the next
    // multiple.
    double t = std::ceil(a0 / delta - kGeomEpsilon) * delta - a0;
    std::vector<double> breaks{0.0};
    for (; t < sweep - kGeomEpsilon; t += delta)
        if (t > kGeomEpsilon) breaks.push_back(t);
    // The arc's end closes the list, so the last chord may be short as well.
    breaks.push_back(sweep);

    double shift = 0.0;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double t0 = breaks[i], t1 = breaks[i + 1];
        const GeomPoint end{arc.center[0] + r * std::cos(arc.startAngle + t1),
                            arc.center[1] + r * std::sin(arc.startAngle + t1), 0.0};
        const GeomPoint mid{arc.center[0] + r * std::cos(arc.startAngle + 0.5 * (t0 + t1)),
                            arc.center[1] + r * std::sin(arc.startAngle + 0.5 * (t0 + t1)), 0.0};
        // The face holding the chord's end point wins; the midpoint is tried when none does.
        const FacciataArc* face = nullptr;
        for (const FacciataArc* f = facade->arcs; f && !face; f = f->next)
            if (isPointOnArc(end, f->arc, 0)) face = f;
        for (const FacciataArc* f = facade->arcs; f && !face; f = f->next)
            if (isPointOnArc(mid, f->arc, 0)) face = f;
        // A face with a non-zero keepHeight gets a flat top even when roofs are given.
        const bool roof = planes && (!face || face->keepHeight == 0.0);
        // The first opening of the facade that reaches into the chord.
        const AperturaTag* opening = nullptr;
        for (const AperturaLink* l = facade->openings; l && !opening; l = l->next) {
            const AperturaTag* o = l->tag;
            if (!o || o->kind != kAperturaArc) continue;
            // These limits must follow the same rules as in hatchArcWallChord, which works them
            // out again for the opening chosen here.
            double os = getCcwSweep(arc.startAngle, o->startAngle), oe = getCcwSweep(arc.startAngle, o->endAngle);
            if (os > sweep + kGeomEpsilon) os = 0.0;
            if (oe > sweep + kGeomEpsilon || oe < os) oe = sweep;
            // Intervals that merely touch at a break do not count, so an opening ending exactly at
            // t0 is not passed on to this chord.
            if (os < t1 - kGeomEpsilon && oe > t0 + kGeomEpsilon) opening = o;
        }
        hatchArcWallChord(facade, opening, t0, t1, st, level, lower, upper, roof, planes, shift);
        // Adds the chord's straight length, not the arc length, to match u, which is measured
        // along the chord.
        shift += 2.0 * r * std::sin(0.5 * (t1 - t0));
    }
    return true;
}
