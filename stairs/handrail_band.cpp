/*
 * Turns a walked path of straight and arc pieces into a handrail band, a solid strip with
 * thickness, drawn as 3D faces plus optional plan lines and arcs inside one anonymous block. The
 * path is offset sideways first, trimming consecutive offsets against each other and storing the
 * result in each piece's offsetDef. The block writer then reads def and offsetDef together, so the
 * offsetting has to succeed before anything is drawn. Straight pieces also collect their edge
 * points into runs, from which the vertical sides are made afterwards, while arcs write their own
 * sides and ends. A shared status remembers the first failed write and stops later output.
 */
#include "stairs/handrail_band.h"

#include <algorithm>
#include <cmath>

#include "common/contour.h"
#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "stairs/stair_blocks.h"

namespace {

// Below this a plan length or a distance from a plane is nothing (the geometry library's own
// tolerance; gTolerance is a drawing measure and far coarser).
constexpr double kLibraryTolerance = 1e-9;

// Plan geometry is worked out at height 0, and this puts the real height on just before a point
// goes into a face.
OdGePoint3d at(const OdGePoint3d& p, double h) { return OdGePoint3d(p.x, p.y, h); }
OdGePoint3d plan(const OdGePoint3d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGePoint3d polar(const OdGePoint3d& centre, double angle, double r)
{
    return OdGePoint3d(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), 0.0);
}
double planDistance(const OdGePoint3d& a, const OdGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double angleOf(const OdGePoint3d& centre, const OdGePoint3d& p) { return std::atan2(p.y - centre.y, p.x - centre.x); }
// The plan unit direction from a to b (zero for coincident points).
OdGeVector3d planDirection(const OdGePoint3d& a, const OdGePoint3d& b)
{
    const double l = planDistance(a, b);
    // Callers compare the length of this result with exactly 0.0, so the degenerate case must
    // return a true zero vector and not a tiny one.
    return l < kLibraryTolerance ? OdGeVector3d(0, 0, 0) : OdGeVector3d((b.x - a.x) / l, (b.y - a.y) / l, 0.0);
}
// The projection is measured from the drawing origin, so one value means nothing alone; only
// differences between projections on the same u are distances.
double along(const OdGePoint3d& p, const OdGeVector3d& u) { return p.x * u.x + p.y * u.y; }
double cross2(const OdGeVector3d& a, const OdGeVector3d& b) { return a.x * b.y - a.y * b.x; }

// The crossing of two infinite lines in plan; nothing for parallel lines.
std::optional<OdGePoint3d> crossInfiniteLines(const OdGePoint3d& a1, const OdGePoint3d& a2, const OdGePoint3d& b1,
                                              const OdGePoint3d& b2)
{
    const OdGeVector3d a(a2.x - a1.x, a2.y - a1.y, 0), b(b2.x - b1.x, b2.y - b1.y, 0);
    const double den = cross2(a, b);
    // The cross product grows with both lengths, so the limit is scaled by them and the test
    // depends on the angle between the lines, not on how long they are.
    if (std::fabs(den) < kLibraryTolerance * a.length() * b.length()) return std::nullopt;
    // t is a fraction of a1-a2 and is not limited to 0..1: offsets on the outside of a corner must
    // be lengthened to meet, those on the inside shortened.
    const double t = cross2(OdGeVector3d(b1.x - a1.x, b1.y - a1.y, 0), b) / den;
    return OdGePoint3d(a1.x + t * a.x, a1.y + t * a.y, 0.0);
}

// The crossings of two circles in plan (false when they have none).
bool crossCircles(const OdGePoint3d& c1, double r1, const OdGePoint3d& c2, double r2, OdGePoint3d& first,
                  OdGePoint3d& second)
{
    const double d = planDistance(c1, c2);
    // Concentric circles are refused here whatever their radii, because the division by d below
    // needs separate centres. The other two tests reject circles too far apart and one lying
    // inside the other.
    if (d < kLibraryTolerance || d > r1 + r2 + kLibraryTolerance || d < std::fabs(r1 - r2) - kLibraryTolerance)
        return false;
    // Distance from c1 along the line of centres to the chord through both crossings. With both
    // radii 5 and centres 6 apart, a = 36 / 12 = 3 and the half chord h is 4.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    // Tangent circles touch once; rounding must not part them.
    const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
    const OdGeVector3d u((c2.x - c1.x) / d, (c2.y - c1.y) / d, 0);
    const OdGePoint3d m(c1.x + a * u.x, c1.y + a * u.y, 0);
    first = OdGePoint3d(m.x - h * u.y, m.y + h * u.x, 0);
    second = OdGePoint3d(m.x + h * u.y, m.y - h * u.x, 0);
    return true;
}

// The crossings of an infinite line with a circle in plan; a tangent line touches once.
bool crossLineWithCircle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, double r,
                         OdGePoint3d& first, OdGePoint3d& second)
{
    const OdGeVector3d u = planDirection(a, b);
    if (u.length() == 0.0) return false;
    const double t = (c.x - a.x) * u.x + (c.y - a.y) * u.y;
    const OdGePoint3d foot(a.x + t * u.x, a.y + t * u.y, 0.0);
    const double d = planDistance(foot, c);
    // The tolerance admits a line that misses the circle only by rounding; the clamp to 0 in the
    // next step then turns it into a single touching point instead of the root of a negative
    // number.
    if (d > r + kLibraryTolerance * std::max(1.0, r)) return false;
    const double h = std::sqrt(std::max(0.0, r * r - d * d));
    first = foot - u * h;
    second = foot + u * h;
    return true;
}

// A line or circle generally meets a circle twice, and only the crossing close to the original
// joint continues the band. A tie goes to a. The result refers to one of the arguments, so it must
// not outlive them.
const OdGePoint3d& nearerTo(const OdGePoint3d& joint, const OdGePoint3d& a, const OdGePoint3d& b)
{
    return planDistance(joint, a) <= planDistance(joint, b) ? a : b;
}

// The arc's angle at the end where the walk leaves it (or enters it).
double& walkEndAngle(const HandrailBandPiece& p, HandrailGeometry& g) { return p.ccw ? g.endAngle : g.startAngle; }
// Arc angles are stored counter-clockwise whichever way the path is walked, so a clockwise piece
// is entered at its endAngle. Returning a reference lets the join trim the correct end in place.
double& walkStartAngle(const HandrailBandPiece& p, HandrailGeometry& g) { return p.ccw ? g.startAngle : g.endAngle; }

// Joins the offsets of two consecutive pieces where they cross; false when they cannot be
// joined. Lines that run the same way side by side are left as they are; lines that turn back
// on themselves have no crossing that makes a band.
bool joinOffsetPieces(const HandrailBandPiece& pa, HandrailGeometry& A, const HandrailBandPiece& pb, HandrailGeometry& B)
{
    const OdGePoint3d joint = handrailWalkEnd(pa, pa.def);
    if (!pa.isArc() && !pb.isArc()) {
        // The crossing replaces both ends at once, which keeps the two offsets joined at exactly
        // the same point.
        if (auto x = crossInfiniteLines(A.start, A.end, B.start, B.end)) {
            A.end = B.start = *x;
            return true;
        }
        const OdGeVector3d u = planDirection(pa.def.start, pa.def.end), v = planDirection(pb.def.start, pb.def.end);
        return u.x * v.x + u.y * v.y > 0.0;
    }
    OdGePoint3d x1, x2;
    if (pa.isArc() && pb.isArc()) {
        // For arcs, start holds the centre. This case has to come before crossCircles, which
        // refuses coincident centres and would make a smoothly continued arc impossible to offset.
        if (planDistance(A.start, B.start) < kLibraryTolerance && std::fabs(A.radius - B.radius) < kLibraryTolerance) {
            // One circle walked on: the joint stays where it was.
            x1 = x2 = polar(A.start, angleOf(A.start, joint), A.radius);
        } else if (!crossCircles(A.start, A.radius, B.start, B.radius, x1, x2)) {
            return false;
        }
    } else {
        const HandrailGeometry& arc = pa.isArc() ? A : B;
        const HandrailGeometry& line = pa.isArc() ? B : A;
        if (!crossLineWithCircle(line.start, line.end, arc.start, arc.radius, x1, x2)) return false;
    }
    // The choice is measured from the joint of the original path, not of the offsets, since the
    // offset ends have not been trimmed yet.
    const OdGePoint3d x = nearerTo(joint, x1, x2);
    if (pa.isArc())
        walkEndAngle(pa, A) = angleOf(A.start, x);
    else
        A.end = x;
    if (pb.isArc())
        walkStartAngle(pb, B) = angleOf(B.start, x);
    else
        B.start = x;
    return true;
}

// An offset piece that runs against its own piece (a line whose ends changed places, an arc
// whose trimmed angles wrapped round) cannot carry a band.
bool foldsBack(const HandrailBandPiece& p, const HandrailGeometry& g)
{
    if (!p.isArc()) {
        const OdGeVector3d u = planDirection(p.def.start, p.def.end);
        // Compares the ends along the original direction. A piece from 0 to 10 whose offset was
        // trimmed to start at 7 and end at 4 gives 4 < 7 and is refused; one shrunk to a single
        // point is let through.
        return planDistance(g.start, g.end) > kLibraryTolerance && along(plan(g.end), u) < along(plan(g.start), u);
    }
    const double original = getCcwSweep(p.def.startAngle, p.def.endAngle);
    const double moved = getCcwSweep(g.startAngle, g.endAngle);
    // Trimming an arc past its own other end makes the sweep jump by nearly a full turn. An arc of
    // 30 degrees cut back by 40 comes out as 350, a change of 320, well over the half turn
    // allowed.
    return std::fabs(moved - original) > gPi;
}

// The band of a straight piece cut square to it: the corners at its start and end on the path
// side and on the offset side, and the joint point left over at each end for a mitre.
struct BandRect {
    OdGePoint3d pathStart, offsetStart, pathEnd, offsetEnd;
    int leftoverStart = 0, leftoverEnd = 0; // 0 none, 1 the path's point, 2 the offset's point
};

// Cuts the strip to the length that the path side and the offset side have in common; what sticks
// out beyond it at either end becomes a mitre triangle.
BandRect bandRect(const HandrailBandPiece& p)
{
    const OdGeVector3d u = planDirection(p.def.start, p.def.end);
    BandRect r;
    const OdGePoint3d P0 = plan(p.def.start), Q0 = plan(p.offsetDef.start), P1 = plan(p.def.end),
                      Q1 = plan(p.offsetDef.end);
    const double sP = along(P0, u), sQ = along(Q0, u), eP = along(P1, u), eQ = along(Q1, u);
    // Path side 0 to 10 and offset side 1 to 12 give s = 1 and e = 10. The path's start point is
    // then left over at the start (1) and the offset's end point at the end (2).
    const double s = std::max(sP, sQ), e = std::min(eP, eQ);
    r.pathStart = P0 + u * (s - sP);
    r.offsetStart = Q0 + u * (s - sQ);
    r.pathEnd = P1 + u * (e - eP);
    r.offsetEnd = Q1 + u * (e - eQ);
    r.leftoverStart = sP < sQ - kLibraryTolerance ? 1 : (sQ < sP - kLibraryTolerance ? 2 : 0);
    r.leftoverEnd = eP > eQ + kLibraryTolerance ? 1 : (eQ > eP + kLibraryTolerance ? 2 : 0);
    return r;
}

double startHeight(const HandrailBandPiece& p, bool top) { return p.startBottom + (top ? p.startBandHeight : 0.0); }
double endHeight(const HandrailBandPiece& p, bool top) { return p.endBottom + (top ? p.endBandHeight : 0.0); }

struct Quad {
    OdGePoint3d c[4];
};

// The corner order fixes the meaning of the edge flags given to face: 1 is the edge across the
// start, 2 the offset side, 4 the edge across the end, 8 the path side.
Quad bandQuad(const HandrailBandPiece& p, bool top)
{
    const BandRect r = bandRect(p);
    const double h1 = startHeight(p, top), h2 = endHeight(p, top);
    return {{at(r.pathStart, h1), at(r.offsetStart, h1), at(r.offsetEnd, h2), at(r.pathEnd, h2)}};
}

// The unit normal of the plane through three points; zero when they are collinear.
OdGeVector3d normalOf(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
{
    OdGeVector3d n = (b - a).crossProduct(c - a);
    const double l = n.length();
    return l < kLibraryTolerance ? OdGeVector3d(0, 0, 0) : n / l;
}

OdGeVector3d quadNormal(const Quad& q)
{
    OdGeVector3d n = normalOf(q.c[0], q.c[1], q.c[2]);
    // When the first three corners are collinear the other triangle of the quad may still define
    // the plane. A zero result means that the quad has no usable plane.
    if (n.length() == 0.0) n = normalOf(q.c[0], q.c[2], q.c[3]);
    return n;
}

bool inPlane(const OdGePoint3d& origin, const OdGeVector3d& n, const OdGePoint3d& p, double tolerance)
{
    // A zero normal fails the test, so a degenerate quad never counts as coplanar with its
    // neighbour and the edge between them stays visible.
    return n.length() > 0.0 && std::fabs(n.dotProduct(p - origin)) <= tolerance;
}

bool coplanarQuads(const Quad& a, const Quad& b)
{
    const OdGeVector3d n = quadNormal(a);
    for (const OdGePoint3d& p : b.c)
        if (!inPlane(a.c[0], n, p, 1e-7)) return false;
    return true;
}

bool planarQuad(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d)
{
    const Quad q{{a, b, c, d}};
    const OdGeVector3d n = quadNormal(q);
    // A quad without a plane counts as planar here, the reverse of inPlane, so it goes out as one
    // face and is not split into triangles.
    return n.length() == 0.0 || (inPlane(a, n, b, 1e-7) && inPlane(a, n, c, 1e-7) && inPlane(a, n, d, 1e-7));
}

// The angles at which the inner arc is divided into chords no longer than print-scale factor 0,
// counter-clockwise from the first to the last.
std::vector<double> chordAngles(const OdGePoint3d& centre, double radius, double from, double to)
{
    std::vector<double> out;
    const double maxChord = getPrintScaleFactor(0);
    // Without a positive print-scale factor the chord limit is the radius itself, which
    // corresponds to steps of up to 60 degrees.
    VertexNode* list = approximateArcByChords(maxChord > 0 ? maxChord : radius, centre, radius, from, to, nullptr, 1,
                                              std::nullopt);
    double last = from;
    for (VertexNode* v = list; v; v = v->next) {
        // atan2 jumps back by a full turn at 180 degrees; adding turns keeps the list rising, so
        // that the angles can be used in order.
        double a = std::atan2(v->y - centre.y, v->x - centre.x);
        while (a < last - 1e-9) a += 2 * gPi; // unwrapped counter-clockwise from `from`
        out.push_back(a);
        last = a;
    }
    freeVertexList(list);
    // At least two angles are always returned, which the caller relies on when it divides by the
    // count less one.
    if (out.size() < 2) out = {from, to};
    // The ends are set to the exact values asked for, so rounding in the chord points cannot open
    // a gap at the mitres.
    out.front() = from;
    out.back() = to;
    return out;
}

bool make(resbuf* list)
{
    OdRbList l(list);
    return gcdbEntMake(l.get()) == RTNORM;
}

} // namespace

// g may be the piece's own geometry or its offset. A clockwise arc stored from 0 to 90 degrees is
// entered at 90 and left at 0.
OdGePoint3d handrailWalkStart(const HandrailBandPiece& piece, const HandrailGeometry& g)
{
    if (!piece.isArc()) return plan(g.start);
    return polar(g.start, piece.ccw ? g.startAngle : g.endAngle, g.radius);
}

OdGePoint3d handrailWalkEnd(const HandrailBandPiece& piece, const HandrailGeometry& g)
{
    if (!piece.isArc()) return plan(g.end);
    return polar(g.start, piece.ccw ? g.endAngle : g.startAngle, g.radius);
}

// A positive distance moves the piece to the left of the walk, a negative one to the right. The
// ends are not trimmed here; joining with the neighbours does that.
std::optional<HandrailGeometry> offsetHandrailPiece(const HandrailBandPiece& piece, double distance)
{
    HandrailGeometry g = piece.def;
    if (!piece.isArc()) {
        const OdGeVector3d u = planDirection(piece.def.start, piece.def.end);
        if (u.length() == 0.0) return std::nullopt;
        const OdGeVector3d n(-u.y * distance, u.x * distance, 0.0);
        g.start = plan(piece.def.start) + n;
        g.end = plan(piece.def.end) + n;
        return g;
    }
    // The centre lies to the left of a counter-clockwise walk, so moving left shrinks the radius:
    // 100 with distance 10 becomes 90, but 110 when walked clockwise.
    g.radius = piece.ccw ? piece.def.radius - distance : piece.def.radius + distance;
    // An arc offset up to or beyond its centre has no radius left, and the whole path is then
    // refused.
    if (g.radius < gTolerance) return std::nullopt;
    return g;
}

// Fills offsetDef for each piece and keeps the settings that buildHandrailBlock uses later, so it
// must be called first. On failure the pieces already passed keep their new offsetDef, and the
// path should not be drawn.
bool CCorrimano::offsetHandrailPath(HandrailPath& path, bool planLines, const std::string& layer, double width,
                                    bool rightSide)
{
    planFlag = planLines;
    layerName = layer;
    offset = rightSide ? -width : width;
    if (path.empty()) return false;
    std::optional<HandrailGeometry> current = offsetHandrailPiece(path[0], offset);
    if (!current) return false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        std::optional<HandrailGeometry> next = offsetHandrailPiece(path[i + 1], offset);
        // A piece is tested for folding only after the join with its successor, because by then
        // both of its ends have been trimmed. The last piece has no successor and is tested after
        // the loop.
        if (!next || !joinOffsetPieces(path[i], *current, path[i + 1], *next) || foldsBack(path[i], *current))
            return false;
        path[i].offsetDef = *current;
        current = next;
    }
    if (foldsBack(path.back(), *current)) return false;
    path.back().offsetDef = *current;
    return true;
}

bool CCorrimano::face(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d,
                      int flags, const std::string* layer)
{
    // After the first failed write nothing more is written, so callers can ignore the result and
    // look at the status once at the end.
    if (status_ != RTNORM) return false;
    // A face with no area shows nothing and only troubles readers.
    const double area = (b - a).crossProduct(c - a).length() + (c - a).crossProduct(d - a).length();
    if (area < kLibraryTolerance) return true;
    status_ = writeQuad(layer ? *layer : layer3d, a, b, c, d, flags);
    return status_ == RTNORM;
}

bool CCorrimano::writeStraightPiece(const HandrailPath& path, std::size_t i, bool top)
{
    const HandrailBandPiece& p = path[i];
    const bool prevStraight = i > 0 && !path[i - 1].isArc();
    const bool nextStraight = i + 1 < path.size() && !path[i + 1].isArc();
    const Quad q = bandQuad(p, top);
    const bool flatWithPrev = prevStraight && coplanarQuads(bandQuad(path[i - 1], top), q);
    const bool flatWithNext = nextStraight && coplanarQuads(q, bandQuad(path[i + 1], top));
    // An edge shared with a coplanar neighbour is hidden, so a flat run looks like one surface
    // without lines across it.
    face(q.c[0], q.c[1], q.c[2], q.c[3], (flatWithPrev ? 1 : 0) | (flatWithNext ? 4 : 0));

    // The mitre triangles: the square end's corner on the joint's side, the one across, the
    // joint point left over.
    const BandRect r = bandRect(p);
    const OdGeVector3d n = quadNormal(q);
    // The triangle is level at height h. Its edges in order are the square cut, the side running
    // out to the joint point, and the line of the joint.
    auto mitre = [&](int leftover, const OdGePoint3d& pathCorner, const OdGePoint3d& offsetCorner,
                     const OdGePoint3d& pathPoint, const OdGePoint3d& offsetPoint, double h, const HandrailBandPiece* other,
                     bool otherAtItsEnd) {
        if (!leftover) return;
        const OdGePoint3d c1 = at(leftover == 1 ? offsetCorner : pathCorner, h);
        const OdGePoint3d c2 = at(leftover == 1 ? pathCorner : offsetCorner, h);
        const OdGePoint3d c3 = at(leftover == 1 ? pathPoint : offsetPoint, h);
        // The fourth edge runs from the first corner back to itself, so it is hidden in every
        // triangle.
        int flags = 8;
        // Hides the square cut when the triangle continues the band's own plane. On a sloping band
        // the level triangle leaves that plane, and the fold stays visible.
        if (inPlane(q.c[0], n, c3, gTolerance)) flags |= 1;
        // The joint line is hidden when the neighbour meets it at the same height: the previous
        // piece is measured at its end, the next one at its start.
        if (other && std::fabs((otherAtItsEnd ? endHeight(*other, top) : startHeight(*other, top)) - h) < gTolerance)
            flags |= 4;
        face(c1, c2, c3, c1, flags);
    };
    const double h1 = startHeight(p, top), h2 = endHeight(p, top);
    mitre(r.leftoverStart, r.pathStart, r.offsetStart, p.def.start, p.offsetDef.start, h1, i > 0 ? &path[i - 1] : nullptr,
          true);
    mitre(r.leftoverEnd, r.pathEnd, r.offsetEnd, p.def.end, p.offsetDef.end, h2,
          i + 1 < path.size() ? &path[i + 1] : nullptr, false);

    // A step in the band's height at the joint with the piece before: closed in the plane of
    // the joint (the mitre's plane), from the earlier band's end to this one's start.
    if (prevStraight && !flatWithPrev) {
        const double before = endHeight(path[i - 1], top);
        if (std::fabs(before - h1) > gTolerance) {
            const OdGePoint3d P = plan(p.def.start), Q = plan(p.offsetDef.start);
            face(at(P, before), at(Q, before), at(Q, h1), at(P, h1), 0);
        }
    }

    auto& pathEdges = top ? topPathEdge : bottomPathEdge;
    auto& offsetEdges = top ? topOffsetEdge : bottomOffsetEdge;
    // A run is an unbroken series of straight pieces, and an arc ends it because arcs write their
    // own sides. Top and bottom passes open runs at the same pieces, so equal indexes belong
    // together.
    if (i == 0 || path[i - 1].isArc() || pathEdges.empty()) {
        pathEdges.emplace_back();
        offsetEdges.emplace_back();
    }
    // Both ends of each piece are stored, so a joint appears twice, possibly at two heights.
    // writeRunSides depends on top and bottom lists matching point for point.
    pathEdges.back().push_back(at(p.def.start, h1));
    pathEdges.back().push_back(at(p.def.end, h2));
    offsetEdges.back().push_back(at(p.offsetDef.start, h1));
    offsetEdges.back().push_back(at(p.offsetDef.end, h2));
    return status_ == RTNORM;
}

bool CCorrimano::writePlanOfStraightPiece(const HandrailPath& path, std::size_t i)
{
    const HandrailBandPiece& p = path[i];
    auto line = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
        if (status_ != RTNORM) return;
        const OdGePoint3d pa = plan(a), pb = plan(b);
        if (!make(odutBuildList(RTDXF0, "LINE", 8, layer2d.c_str(), 62, 256, 10, &pa.x, 11, &pb.x, RTNONE)))
            status_ = RTERROR;
    };
    auto smoothJoint = [&](std::size_t a, std::size_t b) {
        // The line across a joint is left out only if both the top and the bottom faces continue
        // flat; a change of slope or direction in either keeps it.
        return !path[a].isArc() && !path[b].isArc() && coplanarQuads(bandQuad(path[a], true), bandQuad(path[b], true)) &&
               coplanarQuads(bandQuad(path[a], false), bandQuad(path[b], false));
    };
    line(p.def.start, p.def.end);
    line(p.offsetDef.start, p.offsetDef.end);
    if (i == 0 || !smoothJoint(i - 1, i)) line(p.def.start, p.offsetDef.start);
    if (i + 1 == path.size() || !smoothJoint(i, i + 1)) line(p.def.end, p.offsetDef.end);
    return status_ == RTNORM;
}

bool CCorrimano::writeArcPiece(const HandrailPath& path, std::size_t i)
{
    const HandrailBandPiece& p = path[i];
    const HandrailGeometry& g = p.def;
    const HandrailGeometry& o = p.offsetDef;
    const OdGePoint3d C = plan(g.start);
    const double a0 = g.startAngle;
    const double S = getCcwSweep(g.startAngle, g.endAngle);
    double o0 = getCcwSweep(a0, o.startAngle);
    // Turns the sweep into a signed difference. An offset arc starting 10 degrees before the path
    // arc is first measured as 350 and becomes -10.
    if (o0 > gPi) o0 -= 2 * gPi;
    const double o1 = o0 + getCcwSweep(o.startAngle, o.endAngle);
    // Only the sweep covered by both arcs gets full band faces. With the path arc at 0 to 90
    // degrees and the offset at 10 to 95, that is 10 to 90, and the rest goes to the mitres.
    const double cs = std::max(0.0, o0), ce = std::min(S, o1);
    const double inner = std::min(g.radius, o.radius), outer = std::max(g.radius, o.radius);
    if (ce - cs <= kLibraryTolerance) return true;

    // The inner arc sets the division, and the outer one uses the same angles, so each inner chord
    // faces exactly one outer chord.
    const std::vector<double> angles = chordAngles(C, inner, a0 + cs, a0 + ce);
    const std::size_t m = angles.size();
    std::vector<double> bottom(m), top(m);
    for (std::size_t k = 0; k < m; ++k) {
        // Heights rise along the walk, which runs clockwise on an arc with ccw 0.
        const double t = static_cast<double>(p.ccw ? k : m - 1 - k) / static_cast<double>(m - 1);
        // Height follows the number of chords passed, not the exact angle. On a clockwise arc with
        // five angles, k = 0 has t = 1 and gets the end height, while k = 4 gets the start height.
        bottom[k] = p.startBottom + t * (p.endBottom - p.startBottom);
        top[k] = p.startBottom + p.startBandHeight +
                 t * ((p.endBottom + p.endBandHeight) - (p.startBottom + p.startBandHeight));
    }
    auto I = [&](std::size_t k, double h) { return at(polar(C, angles[k], inner), h); };
    auto O = [&](std::size_t k, double h) { return at(polar(C, angles[k], outer), h); };
    // A chord's top or bottom face; a sloping one is warped, so it goes as two triangles.
    auto band = [&](std::size_t k, const std::vector<double>& h) {
        const OdGePoint3d a = I(k, h[k]), b = I(k + 1, h[k + 1]), c = O(k + 1, h[k + 1]), d = O(k, h[k]);
        if (planarQuad(a, b, c, d)) {
            face(a, b, c, d, 10);
        } else {
            // Flags 2, 4 and 8 hide the radial edge, the diagonal and the zero-length edge,
            // leaving the inner chord visible. The second triangle in the same way shows only the
            // outer chord.
            face(a, b, c, a, 2 | 4 | 8);
            face(a, c, d, a, 1 | 4 | 8);
        }
    };
    // 10 is 2 + 8, the two upright edges of a side face, so a smooth arc shows no verticals
    // between its chords.
    const int sideFlags = p.smooth ? 10 : 0;
    for (std::size_t k = 0; k + 1 < m; ++k) {
        band(k, bottom);
        band(k, top);
        face(I(k, bottom[k]), I(k + 1, bottom[k + 1]), I(k + 1, top[k + 1]), I(k, top[k]), sideFlags);
        face(O(k, bottom[k]), O(k + 1, bottom[k + 1]), O(k + 1, top[k + 1]), O(k, top[k]), sideFlags);
    }

    // The two ends: the mitres where one arc runs on past the other, and the end face.
    auto end = [&](std::size_t k, bool ccwStart) {
        // With the path arc at 0 to 90 degrees and the offset at 10 to 95, the gap is 10 at the
        // start, where the path arc is longer, and 5 at the end, where the offset is. The sign
        // therefore reads oppositely at the two ends.
        const double gap = ccwStart ? o0 : o1 - S; // where the offset arc ends against the path arc
        // On a clockwise arc the counter-clockwise start is where the walk leaves, so the
        // neighbour there is the next piece and not the previous one.
        const bool walkStart = ccwStart == p.ccw;
        const HandrailBandPiece* other = walkStart ? (i > 0 ? &path[i - 1] : nullptr)
                                               : (i + 1 < path.size() ? &path[i + 1] : nullptr);
        const bool offsetLonger = ccwStart ? gap < -kLibraryTolerance : gap > kLibraryTolerance;
        const bool pathLonger = ccwStart ? gap > kLibraryTolerance : gap < -kLibraryTolerance;
        if (offsetLonger || pathLonger) {
            const double r = offsetLonger ? o.radius : g.radius;
            const double across = offsetLonger ? g.radius : o.radius;
            const double la = offsetLonger ? (ccwStart ? o.startAngle : o.endAngle) : (ccwStart ? g.startAngle : g.endAngle);
            for (int pass = 0; pass < 2; ++pass) {
                const bool isTop = pass == 1;
                const double h = isTop ? top[k] : bottom[k];
                const bool level = isTop ? std::fabs(top.front() - top.back()) < gTolerance
                                         : std::fabs(bottom.front() - bottom.back()) < gTolerance;
                // The square cut is hidden only when the arc's face is level from end to end;
                // otherwise the level triangle meets a sloping surface along it.
                int flags = 8 | (level ? 1 : 0);
                if (other &&
                    std::fabs((walkStart ? endHeight(*other, isTop) : startHeight(*other, isTop)) - h) < gTolerance)
                    flags |= 4;
                const OdGePoint3d c1 = at(polar(C, angles[k], across), h), c2 = at(polar(C, angles[k], r), h),
                                  c3 = at(polar(C, la, r), h);
                face(c1, c2, c3, c1, flags);
            }
        }
        face(I(k, bottom[k]), O(k, bottom[k]), O(k, top[k]), I(k, top[k]), 0);
    };
    end(0, true);
    end(m - 1, false);

    if (planFlag && status_ == RTNORM) {
        // One centre serves both arcs, because offsetting changes only the radius and the trimmed
        // angles.
        for (const HandrailGeometry* arc : {&g, &o})
            if (!make(odutBuildList(RTDXF0, "ARC", 8, layer2d.c_str(), 62, 256, 10, &C.x, 40, arc->radius, 50,
                                    arc->startAngle, 51, arc->endAngle, RTNONE)))
                status_ = RTERROR;
        // Each line joins matching ends of the two arcs after trimming, so it follows the mitre
        // and need not be radial.
        for (bool first : {true, false}) {
            const OdGePoint3d a = polar(C, first ? g.startAngle : g.endAngle, g.radius);
            const OdGePoint3d b = polar(C, first ? o.startAngle : o.endAngle, o.radius);
            if (status_ == RTNORM &&
                !make(odutBuildList(RTDXF0, "LINE", 8, layer2d.c_str(), 62, 256, 10, &a.x, 11, &b.x, RTNONE)))
                status_ = RTERROR;
        }
    }
    return status_ == RTNORM;
}

// Covers one side of a run with as few upright polygons as possible: each takes in the consecutive
// points that share a vertical plane, slopes and height steps included. The next polygon starts
// from the last point of the one before.
bool CCorrimano::writeRunSides(const std::vector<OdGePoint3d>& top, const std::vector<OdGePoint3d>& bottom)
{
    const std::size_t n = std::min(top.size(), bottom.size());
    std::size_t i = 0;
    while (status_ == RTNORM && i + 1 < n) {
        // The vertical plane through this top point and the first one beside it in plan.
        std::size_t j = i + 1;
        while (j < n && planDistance(top[i], top[j]) < gTolerance) ++j;
        // All the points left coincide in plan, so they define no further vertical plane.
        if (j >= n) break;
        const OdGeVector3d u = planDirection(top[i], top[j]);
        auto offPlane = [&](const OdGePoint3d& p) {
            return std::fabs(cross2(u, OdGeVector3d(p.x - top[i].x, p.y - top[i].y, 0))) > 1e-7;
        };
        std::size_t last = j;
        while (last + 1 < n && !offPlane(top[last + 1])) ++last;

        // A second point straight under the first makes the plane vertical. Lowering it by the
        // plan distance to top[j], which is at least gTolerance, keeps the three points from
        // collapsing.
        const OdGePoint3d below(top[i].x, top[i].y, top[i].z - planDistance(top[i], top[j]));
        double a, b, c, d;
        Matrix4x4 into, back;
        if (!getVerticalPlaneMatrices(&top[i].x, &below.x, &top[j].x, &a, &b, &c, &d, &into, &back)) break;
        std::vector<OdGePoint3d> ring(top.begin() + static_cast<long>(i), top.begin() + static_cast<long>(last) + 1);
        // Walks the bottom points backwards from last to i, so the outline goes out along the top
        // and returns along the bottom without crossing itself.
        for (std::size_t k = last + 1; k-- > i;) ring.push_back(bottom[k]);
        VertexNode* list = nullptr;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            // The distance is taken in space, not in plan: doubled joint points disappear, but two
            // points one above the other at a height step are kept.
            if (k > 0 && ring[k].distanceTo(ring[k - 1]) < gTolerance) continue;
            if (k + 1 == ring.size() && ring.size() > 1 && ring[k].distanceTo(ring[0]) < gTolerance) continue;
            OdGePoint3d q;
            transformPoint(&into, &ring[k].x, &q.x);
            appendVertex(&list, q.x, q.y, q.z, 0, nullptr, 0);
        }
        status_ = writeRing(layer3d, list, back);
        // last is always beyond i, so the loop advances. It stops on the second copy of a doubled
        // joint, which carries the height of the piece that follows.
        i = last;
    }
    return status_ == RTNORM;
}

// Expects a path already offset by offsetHandrailPath. The layers are secured before the block is
// opened, so a layer failure returns without having started one. blockName is filled only on
// success.
bool CCorrimano::buildHandrailBlock(const HandrailPath& path, const std::vector<HandrailFace>& extraFaces,
                                    const std::string& extraFacesLayer, bool parapetMode)
{
    blockName.clear();
    topPathEdge.clear();
    bottomPathEdge.clear();
    topOffsetEdge.clear();
    bottomOffsetEdge.clear();
    layer2d = parapetMode ? "2D" + layerName : layerName;
    layer3d = parapetMode ? "3D" + layerName : layerName;
    std::string extraLayer = extraFacesLayer;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    for (std::string* l : {&layer2d, &layer3d})
        if (!ensureLayerExists(*l, defs, false, 0.0, false, nullptr)) return false;
    if (!extraFaces.empty() && !ensureLayerExists(extraLayer, defs, false, 0.0, false, nullptr)) return false;

    MadeBlocks made;
    status_ = RTNORM;
    if (!beginAnonymousBlock()) return false;
    // The results of the writers are not tested one by one; the status set here to RTNORM keeps
    // any failure until the check before the block is closed.
    for (const HandrailFace& f : extraFaces) face(f[0], f[1], f[2], f[3], 0, &extraLayer);
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i].isArc()) writeArcPiece(path, i);
    for (bool top : {true, false})
        for (std::size_t i = 0; i < path.size(); ++i)
            if (!path[i].isArc()) writeStraightPiece(path, i, top);
    if (planFlag)
        for (std::size_t i = 0; i < path.size(); ++i)
            if (!path[i].isArc()) writePlanOfStraightPiece(path, i);
    // The edge runs are complete only after the top and bottom passes over the straight pieces, so
    // the sides have to come after both.
    for (std::size_t k = 0; k < topPathEdge.size() && k < bottomPathEdge.size(); ++k) {
        writeRunSides(topPathEdge[k], bottomPathEdge[k]);
        writeRunSides(topOffsetEdge[k], bottomOffsetEdge[k]);
    }
    // Closes the open start of the band. An arc at either end of the path is left out because
    // writeArcPiece already draws its end faces.
    if (!path.empty() && !path.front().isArc()) {
        const HandrailBandPiece& p = path.front();
        face(at(p.def.start, startHeight(p, true)), at(p.offsetDef.start, startHeight(p, true)),
             at(p.offsetDef.start, p.startBottom), at(p.def.start, p.startBottom), 0);
    }
    if (!path.empty() && !path.back().isArc()) {
        const HandrailBandPiece& p = path.back();
        face(at(p.def.end, endHeight(p, true)), at(p.offsetDef.end, endHeight(p, true)),
             at(p.offsetDef.end, p.endBottom), at(p.def.end, p.endBottom), 0);
    }
    if (status_ != RTNORM || !endAnonymousBlock(blockName, made)) {
        blockName.clear();
        return false;
    }
    // Reached only when each entity was written and the block was closed; the failing returns
    // above leave the mark unset.
    made.kept = true;
    return true;
}

// Offsets the path in place, so the caller's pieces carry their offsetDef afterwards. The caller's
// blockName is changed only when the block was made.
HandrailBandResult HandrailBandServiceImpl::buildBandBlock(HandrailPath& path, const HandrailBandRequest& request,
                                                           std::string& blockName)
{
    CCorrimano band;
    if (!band.offsetHandrailPath(path, request.planLines, request.layerName, request.width, request.rightSide))
        return HandrailBandResult::CannotOffset;
    if (!band.buildHandrailBlock(path, request.extraFaces, request.extraFacesLayer, request.parapetMode))
        return HandrailBandResult::NotWritten;
    blockName = band.blockName;
    return HandrailBandResult::Made;
}
