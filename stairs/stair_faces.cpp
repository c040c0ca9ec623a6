// The 3-D body of a stair as 3DFACEs, written into the block that is open: tread surfaces,
// nosings and risers, and the structure of its kind (solid, stepped underside, sloping slab,
// treads only) with its side faces. Each operation stops at the first face the host refuses
// and says so by its result.
#include <cmath>

#include "common/faces3d.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/triangulate.h"
#include "stairs/stair_blocks.h"
#include "stairs/stair_geom.h"
#include "stairs/stair_model.h"

namespace {

OdGePoint3d at(const OdGePoint3d& p, double h) { return OdGePoint3d(p.x, p.y, h); }

bool samePlan(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(a, b, 0) != 0; }

// The first two consecutive vertices of the upper step edge (the ring's back edge).
bool backEdge(const StairRing& r, OdGePoint3d& b1, OdGePoint3d& b2)
{
    const std::size_t n = r.v.size();
    // The search wraps, so the last and first vertices can form the pair. Without such a pair the
    // result is false and b1 and b2 keep their old values.
    for (std::size_t i = 0; i < n; ++i)
        if (r.v[i].edge == kRingUpperStep && r.v[(i + 1) % n].edge == kRingUpperStep) {
            b1 = r.v[i].p;
            b2 = r.v[(i + 1) % n].p;
            return true;
        }
    return false;
}

// The height at which the vertical through p meets the plane. A plane parallel to that vertical
// gives no crossing, and p keeps its own height.
double planeHeight(const OdGePlane& plane, const OdGePoint3d& p)
{
    OdGePoint3d out;
    if (!plane.intersectWith(OdGePoint3d(p.x, p.y, 0.0), OdGeVector3d::kZAxis, out)) return p.z;
    return out.z;
}

} // namespace

// Gives the first ring vertex that lies in plan on either end of the step, and the vertex after it
// in ring order, wrapping at the end. An empty ring leaves both outputs untouched.
void cornersAtStep(const StairRing& r, const StairElement& step, OdGePoint3d& first, OdGePoint3d& next)
{
    const std::size_t n = r.v.size();
    if (n == 0) return;
    // The fallback when no vertex matches is the last two vertices: with n = 4, k = 2 gives
    // vertices 2 and 3. A ring of one vertex yields that vertex twice.
    std::size_t k = n >= 2 ? n - 2 : 0;
    for (std::size_t i = 0; i < n; ++i)
        if (samePlan(r.v[i].p, step.def1) || samePlan(r.v[i].p, step.def2)) {
            k = i;
            break;
        }
    first = r.v[k].p;
    next = r.v[(k + 1) % n].p;
}

bool CSCALA::facesFromRings(const StairRingList& rings, const std::string& layer)
{
    for (const StairRing& r : rings) {
        // faceStatus_ is shared by the whole body, so a refusal in an earlier operation also stops
        // this one before it writes anything.
        if (faceStatus_ != RTNORM) return false;
        VertexNode* list = nullptr;
        for (auto it = r.v.rbegin(); it != r.v.rend(); ++it)
            if (!it->skip) appendVertex(&list, it->p.x, it->p.y, it->p.z, it->edge, nullptr, it->mark);
        // The rings already hold block coordinates, hence the identity matrix; writeSidePieces
        // works in a plane's own coordinates and passes the way back instead.
        faceStatus_ = writeRing(layer, list, identityMatrix());
    }
    return faceStatus_ == RTNORM;
}

bool CSCALA::buildNosingsAndRisers()
{
    auto quad = [&](const std::string& layer, const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                    const OdGePoint3d& d, int flags) {
        // After the first refusal the remaining quads of the step become no-ops, which lets the
        // loop test the status just once per step.
        if (faceStatus_ == RTNORM) faceStatus_ = writeQuad(layer, a, b, c, d, flags);
    };
    const double R = noseProjection;
    // The last step line only closes the top tread and gets no nosing or riser. Writing the test
    // as s + 1 < size also keeps an empty list from wrapping the unsigned count.
    for (std::size_t s = 0; s + 1 < steps.size(); ++s) {
        const int i = static_cast<int>(s) + 1;
        const OdGePoint3d A = steps[s].def1, B = steps[s].def2;
        // t is the tread surface above this step line and p the level one riser below. With
        // riserHeight 17 and startHeight 0, s = 2 gives i = 3, t = 51 and p = 34.
        const double t = i * riserHeight + startHeight, p = (i - 1) * riserHeight + startHeight;
        // The stair climbs to the left of A to B (movedStepLine adds the quarter turn to go up),
        // so subtracting it points the nosing out over the step below.
        const double out = stairAngle(A, B) - gPi / 2;
        if (noseType == 1) {
            const double e = noseThickness;
            const OdGePoint3d A1 = stairPolar(A, out, R), B1 = stairPolar(B, out, R);
            quad(layerTreads, at(A1, t), at(A1, t - e), at(B1, t - e), at(B1, t), 0);
            quad(layerTreads, at(A1, t - e), at(A, t - e), at(B, t - e), at(B1, t - e), 0);
            if (structureKind != 3) quad(layerRisers, at(A, t - e), at(A, p), at(B, p), at(B, t - e), 0);
            quad(layerTreads, at(A, t - e), at(A, t), at(A1, t), at(A1, t - e), 3);
            quad(layerTreads, at(B, t - e), at(B, t), at(B1, t), at(B1, t - e), 3);
        } else {
            // A half cylinder in five facets of 36 degrees: (distance out, depth below t) / R.
            static const double profile[6][2] = {{0.0, 0.0},   {0.588, 1 - 0.809}, {0.951, 1 - 0.309},
                                                 {0.951, 1.309}, {0.588, 1.809},   {0.0, 2.0}};
            // Point j of the profile at end X. With R = 3, j = 1 lies 1.764 out and 0.573 below t;
            // j = 5 is back on the step line at depth 2R, where the riser begins.
            auto P = [&](int j, const OdGePoint3d& X) {
                return at(stairPolar(X, out, profile[j][0] * R), t - profile[j][1] * R);
            };
            for (int j = 0; j < 5; ++j) quad(layerTreads, P(j, A), P(j + 1, A), P(j + 1, B), P(j, B), 0);
            if (structureKind != 3) quad(layerRisers, P(5, A), at(A, p), at(B, p), P(5, B), 0);
            for (const OdGePoint3d& X : {A, B}) {
                // The end cap has six corners and a 3DFACE takes at most four, so it is cut along
                // the line from point 1 to point 4 into two quads.
                quad(layerTreads, P(2, X), P(3, X), P(4, X), P(1, X), 5);
                quad(layerTreads, P(1, X), P(4, X), P(5, X), P(0, X), 5);
            }
        }
        if (faceStatus_ != RTNORM) return false;
    }
    return true;
}

// ---- side faces --------------------------------------------------------------------------------

bool CSCALA::writeSidePieces(const std::vector<OdGePoint3d>& top, const std::vector<OdGePoint3d>* under,
                             bool boundByTop)
{
    // Cuts the side surface into flat pieces. Index i walks the top profile and u the underside;
    // each piece starts at the points where the one before it ended, so neighbours share their
    // edge. Both profiles must run the same way along the side. An empty underside writes nothing.
    const std::size_t n = top.size();
    std::size_t i = 0, u = 0;
    while (faceStatus_ == RTNORM && i + 1 < n && (!under || u < under->size())) {
        // The piece's vertical plane: through the first point and the first one beside it in plan.
        std::size_t j = i + 1;
        while (j < n && top[j].distanceTo(at(top[i], top[j].z)) < gTolerance) ++j;
        // Only points straight above one another are left, and they span no vertical plane.
        if (j >= n) break;
        const OdGePoint3d up(top[i].x, top[i].y, top[i].z + 1.0);
        double a, b, c, d;
        Matrix4x4 into, back;
        if (!getVerticalPlaneMatrices(xyz(top[i]), xyz(up), xyz(top[j]), &a, &b, &c, &d, &into, &back)) break;
        // The plane's coefficients need not be of unit length; dividing by the norm turns the
        // expression into a true distance that can be compared with gTolerance.
        const double norm = std::sqrt(a * a + b * b + c * c);
        auto inPlane = [&](const OdGePoint3d& p) { return std::fabs(a * p.x + b * p.y + c * p.z + d) / norm < gTolerance; };
        auto along = [&](const OdGePoint3d& p) {
            OdGePoint3d q;
            transformPoint(&into, xyz(p), xyz(q));
            return q.x;
        };

        // Top points while they stay in the plane; a riser at the end of the plane goes with
        // the next piece, which starts at its foot.
        std::size_t last = j;
        for (std::size_t e = j + 1; e < n; ++e) {
            if (!inPlane(top[e])) break;
            // With profile points (0,0), (0,17), (30,17), (30,34) and a turn of the side after
            // them, the rise to 34 is held back: this piece ends at (30,17) and the next begins
            // there. A rise directly above its foot fits either plane. A solid body, which has no
            // underside profile, skips this.
            if (under && top[e].z > top[e - 1].z + gTolerance) {
                const bool lastPoint = e + 1 == n;
                const bool leaves = !lastPoint && !inPlane(top[e + 1]);
                const bool stacked = !lastPoint && samePlan(top[e], top[e - 1]) && samePlan(top[e], top[e + 1]);
                if (lastPoint || leaves || stacked) break;
            }
            last = e;
        }

        std::vector<OdGePoint3d> ring(top.begin() + static_cast<long>(i), top.begin() + static_cast<long>(last) + 1);
        std::size_t w = u;
        if (under) {
            // The underside follows while it stays in the plane and, with boundByTop, while it
            // does not run past the end of the top points, so that the next piece still finds its
            // own share.
            const double end = along(top[last]);
            while (w + 1 < under->size() && inPlane((*under)[w + 1]) &&
                   (!boundByTop || along((*under)[w + 1]) <= end + gTolerance))
                ++w;
            // Goes back from w to u inclusive, closing the outline against the direction of the
            // top points. With u = 2 and w = 4 it adds points 4, 3, 2; the test before the
            // decrement keeps it correct for u = 0.
            for (std::size_t k = w + 1; k-- > u;) ring.push_back((*under)[k]);
        } else {
            // Without an underside the piece stands on the level startHeight, so one foot point
            // below each end closes it.
            ring.push_back(at(top[last], startHeight));
            ring.insert(ring.begin(), at(top[i], startHeight));
        }
        VertexNode* list = nullptr;
        for (const OdGePoint3d& p : ring) {
            OdGePoint3d q;
            transformPoint(&into, xyz(p), xyz(q));
            appendVertex(&list, q.x, q.y, q.z, 0, nullptr, 0);
        }
        faceStatus_ = writeRing(layerStructure, list, back);
        if (last == i && w == u) break;
        i = last;
        u = w;
    }
    return faceStatus_ == RTNORM;
}

// Needs treads to be built already. Both sides go down to startHeight, and one flat ring closes
// the body below.
bool CSCALA::buildSolidStructure()
{
    const std::vector<OdGePoint3d> top2 = collectSideProfile(treads, kRingSide2);
    const std::vector<OdGePoint3d> top1 = collectSideProfile(treads, kRingSide1);
    if (!writeSidePieces(top2, nullptr) || !writeSidePieces(top1, nullptr)) return false;

    std::vector<OdGePoint3d> bottom2, bottom1;
    for (const OdGePoint3d& p : top2) bottom2.push_back(at(p, startHeight));
    for (const OdGePoint3d& p : top1) bottom1.push_back(at(p, startHeight));
    VertexNode* list = nullptr;
    // Side 1 is taken backwards and side 2 forwards so that the two chains join into one outline
    // that does not cross itself.
    for (auto it = bottom1.rbegin(); it != bottom1.rend(); ++it) appendVertex(&list, *it, 0, nullptr, 0);
    for (const OdGePoint3d& p : bottom2) appendVertex(&list, p, 0, nullptr, 0);
    // The far ends of the base, side 1 in slot 2 and side 2 in slot 3; the other structures fill
    // the same two slots through cornersAtStep.
    if (!bottom1.empty()) closingFace[2] = bottom1.back();
    if (!bottom2.empty()) closingFace[3] = bottom2.back();
    faceStatus_ = writeRing(layerStructure, list, identityMatrix());
    if (faceStatus_ != RTNORM) return false;
    buildStairOutlines(top2, top1, bottom2, bottom1);
    return true;
}

// ---- stepped structure and treads only ---------------------------------------------------------

namespace {

// Step line s moved by the riser thickness up the stair, its ends on the sides; an end that
// misses its side, or lies beyond the next step line's, is that of the next step line.
StairElement movedStepLine(const CSCALA& m, std::size_t s)
{
    // Reads step line s + 1 as well, so s must not be the last one.
    const StairElement& S = m.steps[s];
    const StairElement& T = m.steps[s + 1];
    const double dir = stairAngle(S.def1, S.def2) + gPi / 2;
    const StairSegment line{stairPolar(S.def1, dir, m.riserThickness), stairPolar(S.def2, dir, m.riserThickness)};
    const StairSegment next{T.def1, T.def2};
    auto endOn = [&](const StairElementList& side, const OdGePoint3d& fallback) {
        const SideStation moved = stationOnSidePath(line, side);
        const SideStation limit = stationOnSidePath(next, side);
        // With step lines square to a straight side at stations 30 and 60 and a riser thickness of
        // 3, the end lands at 33 and is kept. With the next line at 32 it would overshoot, and the
        // next line's end is used. Station 0 counts as a miss too.
        if (!moved.found || moved.station == 0.0 || moved.station > limit.station) return fallback;
        return moved.crossing;
    };
    const OdGePoint3d a = endOn(m.side1, T.def1), b = endOn(m.side2, T.def2);
    // The line has no entity in the drawing, hence the null id. Landing flag and planes are
    // carried over because buildRampStructure reads them from its merged list.
    StairElement e = m.newStairElement(a, b, a, b, StairElementKind::Line, OdDbObjectId(), S.landing);
    e.plane1 = S.plane1;
    e.plane2 = S.plane2;
    return e;
}

} // namespace

// Fills rings3d with the underside rings, which buildSideFaces reads afterwards. The first and
// last step lines stay in place; those between move up by the riser thickness, so the structure
// reaches behind each riser.
bool CSCALA::buildSteppedStructure(bool treadsOnly)
{
    if (steps.size() < 2) return true;
    StairElementList temp;
    temp.push_back(steps.front());
    for (std::size_t s = 1; s + 1 < steps.size(); ++s) temp.push_back(movedStepLine(*this, s));
    temp.push_back(steps.back());
    sortStepEndsAlongSides(temp, side1, side2);
    rings3d = buildTreadPolygons(temp, 0, treadThickness);
    if (!rings3d.empty()) cornersAtStep(rings3d.back(), steps.back(), closingFace[3], closingFace[2]);
    if (!facesFromRings(rings3d, layerStructure)) return false;
    for (std::size_t r = 0; r + 1 < rings3d.size(); ++r) {
        OdGePoint3d b1, b2;
        if (!backEdge(rings3d[r], b1, b2)) continue;
        if (treadsOnly) {
            // Separate treads are closed at the back by a vertical face as high as the tread is
            // thick.
            faceStatus_ = writeQuad(layerStructure, b1, b2, at(b2, b2.z + treadThickness),
                                    at(b1, b1.z + treadThickness), 0);
        } else {
            const StairVertexRing& q = rings3d[r + 1].v;
            if (q.size() < 2) continue;
            // Otherwise the back edge is joined to the first two vertices of the next ring, its
            // front edge, which makes the underside continuous from step to step.
            faceStatus_ = writeQuad(layerStructure, b1, b2, q[0].p, q[1].p, 0);
        }
        if (faceStatus_ != RTNORM) return false;
    }
    return true;
}

// ---- sloping slab ------------------------------------------------------------------------------

bool CSCALA::buildRampStructure()
{
    // Gives each inner step the plane or planes of its underside, merges steps that continue the
    // same plane, then builds the rings and lifts their vertices onto those planes. The landing
    // flags and planes are set on steps itself and outlast this call.
    if (steps.size() < 2) return true;
    const OdGePlane startPlane(OdGePoint3d(0, 0, startHeight), OdGeVector3d::kZAxis);
    steps.front().landing = true;
    steps.front().plane1 = steps.front().plane2 = startPlane;
    for (std::size_t s = 1; s + 1 < steps.size(); ++s) {
        StairElement& S = steps[s];
        const StairElement& T = steps[s + 1];
        const int v = static_cast<int>(s) + 1;
        const double a = S.def1.distanceTo(T.def1), b = S.def2.distanceTo(T.def2);
        const OdGeVector3d dS = S.def2 - S.def1, dT = T.def2 - T.def1;
        // A step line of zero length has no direction; a cosine of 1 leaves the decision to the
        // end distances.
        const double cosine = dS.length() > 0 && dT.length() > 0 ? dS.dotProduct(dT) / dS.length() / dT.length() : 1;
        // A tread that narrows to a point at one side, or whose lines differ by more than about 78
        // degrees, is treated as a landing: a quarter turn has cosine 0, below 0.2.
        if (a < gTolerance || b < gTolerance || cosine < 0.2) S.landing = true;
        const double level = v * riserHeight + startHeight - landingThickness;
        auto landingPlanes = [&]() {
            const auto p = buildNearestEndSegment({S.def1, S.def2}, {T.def1, T.def2});
            S.plane1 = S.plane2 = OdGePlane(at(p[0], level), at(p[1], level), at(p[2], level));
        };
        if (S.landing) {
            landingPlanes();
            continue;
        }
        const double drop = undersideDrop(flightThickness, (a + b) / 2);
        // The underside climbs one riser across the tread but never goes below startHeight. With
        // riserHeight 17, startHeight 0 and a drop of 25, v = 2 gives h1 = 0 instead of -8, and h2
        // = 9.
        const double h1 = std::max(startHeight, (v - 1) * riserHeight + startHeight - drop);
        const double h2 = std::max(startHeight, v * riserHeight + startHeight - drop);
        const OdGePoint3d p1 = at(S.def1, h1), p2 = at(S.def2, h1), p3 = at(T.def2, h2), p4 = at(T.def1, h2);
        // Three points in a line define no plane, so such a tread gets the flat underside of a
        // landing.
        if (arePointsCollinear(p1, p2, p3, gTolerance) ||
            arePointsCollinear(p4, p3, p1, gTolerance)) {
            landingPlanes();
            continue;
        }
        // The four corners of a winding tread need not lie in one plane, so the underside is two
        // triangles. Both contain p1 and p3 and therefore meet along that diagonal without a gap.
        S.plane1 = OdGePlane(p1, p2, p3);
        S.plane2 = OdGePlane(p4, p3, p1);
    }

    const OdGeTol mergeTol(0.001, 0.001);
    StairElementList merged;
    merged.push_back(steps.front());
    for (std::size_t s = 1; s + 1 < steps.size(); ++s) {
        const StairElement& S = steps[s];
        // A step that carries on the plane of the one before adds no line, so a straight flight of
        // equal treads becomes a single ring.
        if (S.plane1.isCoplanarTo(steps[s - 1].plane2, mergeTol)) continue;
        // Two landings in a row meet in a vertical jump, and that jump is set back by the riser
        // thickness as in the stepped structure.
        if (S.landing && steps[s - 1].landing)
            merged.push_back(movedStepLine(*this, s));
        else
            merged.push_back(S);
    }
    merged.push_back(steps.back());

    rings3d = buildTreadPolygons(merged, 0, 0.0);
    for (StairRing& r : rings3d) {
        // r.step counts in merged, the list the rings were built from, and not in steps.
        const StairElement& e = merged[static_cast<std::size_t>(r.step)];
        const bool flat = e.plane1.isCoplanarTo(e.plane2);
        bool second = false;
        const std::size_t n = r.v.size();
        for (std::size_t i = 0; i < n; ++i) {
            StairVertex& v = r.v[i];
            // From the first vertex of the upper edge onwards the ring lies on plane2. The mark
            // records which of the two planes a vertex belongs to and goes with it to the face
            // writer.
            if (!flat && !second && v.edge == kRingUpperStep && i + 1 < n && r.v[i + 1].edge == kRingUpperStep)
                second = true;
            v.p.z = planeHeight(second ? e.plane2 : e.plane1, v.p);
            v.mark = second ? 1 : 0;
        }
    }
    if (!rings3d.empty()) cornersAtStep(rings3d.back(), steps.back(), closingFace[3], closingFace[2]);
    if (!facesFromRings(rings3d, layerStructure)) return false;
    for (std::size_t r = 0; r + 1 < rings3d.size(); ++r) {
        OdGePoint3d b1, b2;
        const StairVertexRing& q = rings3d[r + 1].v;
        if (!backEdge(rings3d[r], b1, b2) || q.size() < 2) continue;
        // The back edge runs against the next ring's front edge, so b2 faces q[0] and b1 faces
        // q[1]. Slabs that already meet there need no face between them.
        if (b2.distanceTo(q[0].p) > gTolerance && b1.distanceTo(q[1].p) > gTolerance) {
            faceStatus_ = writeQuad(layerStructure, b1, b2, q[0].p, q[1].p, 0);
            if (faceStatus_ != RTNORM) return false;
        }
    }
    return true;
}

// Runs after the structure, since it reads the rings3d left by it. The outlines are built from the
// full profiles in either mode.
bool CSCALA::buildSideFaces(bool perTread)
{
    const std::vector<OdGePoint3d> top2 = collectSideProfile(treads, kRingSide2);
    const std::vector<OdGePoint3d> top1 = collectSideProfile(treads, kRingSide1);
    const std::vector<OdGePoint3d> under2 = collectSideProfile(rings3d, kRingSide2);
    const std::vector<OdGePoint3d> under1 = collectSideProfile(rings3d, kRingSide1);
    if (perTread) {
        if (!buildTreadSideFaces()) return false;
    } else if (!writeSidePieces(top2, &under2) || !writeSidePieces(top1, &under1)) {
        return false;
    }
    buildStairOutlines(top2, top1, under2, under1);
    return true;
}

bool CSCALA::buildTreadSideFaces()
{
    for (const StairRing& t : treads) {
        const StairRing* under = nullptr;
        // Treads and underside rings are paired by step number, not by position; a tread without a
        // partner gets no side faces and is no failure.
        for (const StairRing& r : rings3d)
            if (r.step == t.step) under = &r;
        if (!under) continue;
        for (int side : {kRingSide2, kRingSide1}) {
            const std::vector<OdGePoint3d> top = collectSideProfile({t}, side);
            const std::vector<OdGePoint3d> bottom = collectSideProfile({*under}, side);
            // The underside may run past the tread's end, its step line having been moved up the
            // stair, so it is not bounded by the top points here.
            if (!writeSidePieces(top, &bottom, false)) return false;
        }
    }
    return true;
}
