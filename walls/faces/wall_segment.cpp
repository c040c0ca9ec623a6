#include "walls/faces/wall_segment.h"

#include "projectdata/layers.h"

#include <cmath>
#include <cstring>

#include "common/geom.h"
#include "common/rbutil.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "walls/faces/wall_faces.h"

EDFX_DEFINE_MODULE_CLASS(EDFX_MUROJ, OdDbEntity)

namespace {

constexpr double kTiny = kWallTiny;
constexpr double kHalfPi = 1.57079632679489661923;

double dist2d(const GeomPoint& a, const GeomPoint& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

bool hasName(const ads_name n) { return n[0] != 0 || n[1] != 0; }

resbuf* findGroup(resbuf* rb, int code)
{
    for (; rb; rb = rb->rbnext) {
        if (rb->restype == -3) return nullptr;
        if (rb->restype == code) return rb;
    }
    return nullptr;
}

void setPoint(resbuf* list, int code, const GeomPoint& p)
{
    if (resbuf* g = findGroup(list, code)) copyPoint(g->resval.rpoint, p);
}
void setReal(resbuf* list, int code, double v)
{
    if (resbuf* g = findGroup(list, code)) g->resval.rreal = v;
}

resbuf* entityWithXdata(const ads_name e)
{
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>("*");
    return gcdbEntGetX(e, &apps);
}

// Directions this close to each other are parallel: such lines are never trimmed against each
// other (their crossing would lie far outside both walls).
constexpr double kParallelSine = 1e-9;

bool parallelLines(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2)
{
    const double ux = a2[0] - a1[0], uy = a2[1] - a1[1], vx = b2[0] - b1[0], vy = b2[1] - b1[1];
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu < kTiny || lv < kTiny) return true;
    return std::fabs(ux * vy - uy * vx) <= kParallelSine * lu * lv;
}

bool crossLines(const GeomPoint& a1, const GeomPoint& a2, const GeomPoint& b1, const GeomPoint& b2, GeomPoint& x)
{
    return !parallelLines(a1, a2, b1, b2) && intersectInfiniteLines(a1, a2, b1, b2, x);
}

// The tolerance of "on the line", "touching".
double meetTolerance() { return std::fmax(gTolerance, kTiny); }

// Where a face line meets a face circle. A line that passes the circle within the tolerance
// touches it (a tangent arc): one point, the foot of the perpendicular from the centre.
int meetLineCircle(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, double r, GeomPoint& x1, GeomPoint& x2)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
    if (len < kTiny || r < kTiny) return 0;
    const double ux = dx / len, uy = dy / len;
    const double t = (c[0] - a[0]) * ux + (c[1] - a[1]) * uy;
    const double fx = a[0] + t * ux, fy = a[1] + t * uy;
    const double d = std::hypot(c[0] - fx, c[1] - fy);
    const double tol = meetTolerance();
    if (d > r + tol) return 0;
    const double h = d >= r - tol ? 0.0 : std::sqrt(r * r - d * d);
    x1[0] = fx - h * ux, x1[1] = fy - h * uy, x1[2] = a[2];
    x2[0] = fx + h * ux, x2[1] = fy + h * uy, x2[2] = a[2];
    return h == 0.0 ? 1 : 2;
}

// The foot of the perpendicular from p on the line a-b, and its parameter (0 at a, 1 at b).
double projectOnLine(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b, GeomPoint& foot)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0.0;
    foot[0] = a[0] + t * dx, foot[1] = a[1] + t * dy, foot[2] = a[2];
    return t;
}

// A point of the line a-b between its ends (within the tolerance).
bool onSegment(const GeomPoint& x, const GeomPoint& a, const GeomPoint& b)
{
    GeomPoint foot;
    const double t = projectOnLine(x, a, b, foot);
    const double len = dist2d(a, b), tol = meetTolerance();
    return len > 0.0 && t * len >= -tol && t * len <= len + tol;
}

// The lines of a face: straight only; arcs have none.
void faceLine(const GeomPoint (&face)[2], GeomPoint& a, GeomPoint& b)
{
    a = face[0];
    b = face[1];
}

// The angle slot of an arc face holding the segment's start side or end side.
double& arcStartSide(EDFX_MUROJ& r, GeomPoint (&face)[2]) { return r.ccw ? face[1][1] : face[1][2]; }
double& arcEndSide(EDFX_MUROJ& r, GeomPoint (&face)[2]) { return r.ccw ? face[1][2] : face[1][1]; }

void joinFace(EDFX_MUROJ& later, GeomPoint (&lf)[2], EDFX_MUROJ& earlier, GeomPoint (&ef)[2])
{
    const double z = lf[0][2];
    if (!later.isArc() && !earlier.isArc()) {
        GeomPoint x;
        if (crossLines(lf[0], lf[1], ef[0], ef[1], x)) {
            x[2] = z;
            lf[0] = x;
            ef[1] = x;
        } else {
            lf[0] = ef[1];
        }
    } else if (!later.isArc()) {
        GeomPoint x1, x2;
        if (!meetLineCircle(lf[0], lf[1], ef[0], ef[1][0], x1, x2)) return;
        const GeomPoint& x = dist2d(x1, later.startPoint) <= dist2d(x2, later.startPoint) ? x1 : x2;
        lf[0] = x;
        lf[0][2] = z;
        arcEndSide(earlier, ef) = getAngle2d(ef[0], x);
    } else if (!earlier.isArc()) {
        GeomPoint x1, x2;
        if (!meetLineCircle(ef[0], ef[1], lf[0], lf[1][0], x1, x2)) return;
        const GeomPoint& x = dist2d(x1, ef[0]) <= dist2d(x2, ef[0]) ? x1 : x2;
        const double ez = ef[1][2];
        ef[1] = x;
        ef[1][2] = ez;
        arcStartSide(later, lf) = getAngle2d(lf[0], x);
    }
}

// Moves the line's end (group 11) or start (group 10) to p.
void moveLineEnd(const ads_name line, int code, const GeomPoint& p)
{
    resbuf* list = entityWithXdata(line);
    if (!list) return;
    setPoint(list, code, p);
    gcdbEntMod(list);
    odutRelRb(list);
}

// Both face intersections with the wall line, or false. A crossing off the wall line would
// stretch a face outside the walls: no trim then.
bool faceCrossings(const EDFX_MUROJ& rec, const WallJunction& j, GeomPoint& x1, GeomPoint& x2)
{
    if (rec.isArc() || !j.known() || j.corner) return false;
    GeomPoint a, b;
    faceLine(rec.face1, a, b);
    if (!crossLines(a, b, j.a, j.b, x1)) return false;
    faceLine(rec.face2, a, b);
    if (!crossLines(a, b, j.a, j.b, x2)) return false;
    return onSegment(x1, j.a, j.b) && onSegment(x2, j.a, j.b);
}

// The walls meet as a corner: the faces of the segment and those of the wall met are mitred as
// two consecutive segments, the old wall running into the corner (at the start of the chain) or
// out of it (at its end).
void joinCorner(const WallJunction& j, EDFX_MUROJ& r, bool atStart)
{
    if (!r.isArc() && parallelLines(r.face1[0], r.face1[1], j.a, j.b)) return;
    OdSmartPtr<EDFX_MUROJ> old = EDFX_MUROJ::createObject();
    // Which side of the direction B to A the other face lies on; running out of the corner
    // the sides swap.
    const double side = (j.a[0] - j.b[0]) * (j.partnerA[1] - j.a[1]) - (j.a[1] - j.b[1]) * (j.partnerA[0] - j.a[0]);
    const bool partnerRight = atStart ? side < 0 : side > 0;
    GeomPoint(&lineFace)[2] = partnerRight ? old->face2 : old->face1;
    GeomPoint(&partnerFace)[2] = partnerRight ? old->face1 : old->face2;
    const int at = atStart ? 1 : 0; // the corner end of the old faces
    lineFace[1 - at] = j.b;
    lineFace[at] = j.a;
    partnerFace[1 - at] = j.partnerB;
    partnerFace[at] = j.partnerA;
    if (atStart)
        joinSegmentFaces(r, *old);
    else
        joinSegmentFaces(*old, r);
    lineFace[at][2] = j.a[2];
    partnerFace[at][2] = j.partnerA[2];
    moveLineEnd(j.line, j.aCode, lineFace[at]);
    moveLineEnd(j.partner, j.partnerACode, partnerFace[at]);
}

} // namespace

bool facesCrossWallLine(const EDFX_MUROJ& rec, const WallJunction& j)
{
    GeomPoint x1, x2;
    return faceCrossings(rec, j, x1, x2);
}

bool findCornerPartner(const WallDrawContext& ctx, WallJunction& j, double maxWallThickness)
{
    ads_name ss;
    if (!selectOnWallLayers("LINE", ss, ctx.floorLevel, false)) return false;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    const double tol = meetTolerance();
    double best = maxWallThickness;
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM || (e[0] == j.line[0] && e[1] == j.line[1])) continue;
        resbuf* list = gcdbEntGet(e);
        if (!list) continue;
        double p[2][3] = {};
        for (resbuf* g = list; g; g = g->rbnext)
            if (g->restype == 10 || g->restype == 11) copyPoint(p[g->restype - 10], g->resval.rpoint);
        odutRelRb(list);
        if (!parallelLines(p[0], p[1], j.a, j.b)) continue;
        for (int k = 0; k < 2; ++k) {
            // One end beside A (square across the line), the line running the way A-B runs.
            GeomPoint foot;
            projectOnLine(p[k], j.a, j.b, foot);
            const double d = dist2d(foot, p[k]);
            const double along =
                (p[1 - k][0] - p[k][0]) * (j.b[0] - j.a[0]) + (p[1 - k][1] - p[k][1]) * (j.b[1] - j.a[1]);
            if (dist2d(foot, j.a) > tol || d <= tol || d >= best || along <= 0) continue;
            double level = ctx.floorLevel;
            if (!isWallFaceEntity(e, "LINE", true, level, true)) continue;
            best = d;
            found = true;
            j.partner[0] = e[0];
            j.partner[1] = e[1];
            j.partnerA = p[k];
            j.partnerB = p[1 - k];
            j.partnerACode = 10 + k;
        }
    }
    gcedSSFree(ss);
    j.corner = found;
    return found;
}

void restoreCornerFaces(const WallJunction& j)
{
    if (!j.corner) return;
    moveLineEnd(j.line, j.aCode, j.a);
    moveLineEnd(j.partner, j.partnerACode, j.partnerA);
}

namespace {

// Opens the gap in a split wall line: the line stops at the crossing nearer A, the copy starts
// at the one nearer B.
void openGap(const WallDrawContext& ctx, const WallJunction& j, const GeomPoint& x1, const GeomPoint& x2)
{
    if (!ctx.autoCut || !j.split()) return;
    bool firstNearerA = dist2d(x1, j.a) <= dist2d(x2, j.a);
    GeomPoint nearA = firstNearerA ? x1 : x2;
    GeomPoint nearB = firstNearerA ? x2 : x1;
    nearA[2] = nearB[2] = j.a[2];
    moveLineEnd(j.line, 11, nearA);
    moveLineEnd(j.splitCopy, 10, nearB);
}

bool splitLine(WallDrawContext& ctx, WallJunction& j, const GeomPoint& x)
{
    if (!ctx.autoCut || !j.known() || j.corner) return false;
    // The split point lies on the line it splits, and strictly between its ends.
    GeomPoint px;
    const double t = projectOnLine(x, j.a, j.b, px);
    const double len = dist2d(j.a, j.b);
    if (t * len < kTiny || (1.0 - t) * len < kTiny) return false;
    px[2] = j.a[2];
    resbuf* list = entityWithXdata(j.line);
    if (!list) return false;
    setPoint(list, 10, j.a);
    setPoint(list, 11, px);
    bool ok = gcdbEntMod(list) == RTNORM;
    OdRbList copy = copyListWithoutIdentity(list);
    setPoint(copy.get(), 10, px);
    setPoint(copy.get(), 11, j.b);
    ads_name copyName{0, 0};
    if (ok && gcdbEntMake(copy.get()) == RTNORM && gcdbEntLast(copyName) == RTNORM) {
        j.splitCopy[0] = copyName[0];
        j.splitCopy[1] = copyName[1];
    } else {
        ok = false;
    }
    odutRelRb(list);
    return ok;
}

// Makes an entity of a list (released here) with the wall type's xdata after its groups; its
// name in `made`.
bool makeWithWallType(resbuf* list, const std::string& wallType, ads_name made)
{
    OdRbList l(list);
    l.append(wallTypeXdata(wallType));
    return gcdbEntMake(l.get()) == RTNORM && gcdbEntLast(made) == RTNORM;
}

bool makeArcFace(const std::string& layer, const GeomPoint (&face)[2], const std::string& wallType, ads_name made)
{
    return makeWithWallType(odutBuildList(RTDXF0, "ARC", 8, layer.c_str(), 10, face[0].data(), 40, face[1][0], 50, face[1][1],
                                          51, face[1][2], 62, 256, 39, 0.0, 0),
                            wallType, made);
}

} // namespace

EDFX_MUROJ::EDFX_MUROJ() = default;

EDFX_MUROJ::EDFX_MUROJ(const EDFX_MUROJ& p) : OdDbEntity()
{
    std::memcpy(face1, p.face1, sizeof face1);
    std::memcpy(face2, p.face2, sizeof face2);
    wallLayer = p.wallLayer;
    wallType = p.wallType;
    startPoint = p.startPoint;
    startThickness = endThickness = p.endThickness;
}

EDFX_MUROJ::~EDFX_MUROJ() = default;

namespace {
// Both faces' points at the segment's start or end. A straight face holds its two ends; an arc
// face holds centre and (radius, start angle, end angle), its start the segment's start when
// counter-clockwise.
void segmentFacePoints(const EDFX_MUROJ& r, bool atStart, GeomPoint& p1, GeomPoint& p2)
{
    if (!r.isArc()) {
        p1 = r.face1[atStart ? 0 : 1];
        p2 = r.face2[atStart ? 0 : 1];
        return;
    }
    const int angle = atStart == (r.ccw != 0) ? 1 : 2;
    p1 = getPolarPoint(r.face1[0], r.face1[1][angle], r.face1[1][0]);
    p2 = getPolarPoint(r.face2[0], r.face2[1][angle], r.face2[1][0]);
}
} // namespace

void segmentFaceStarts(const EDFX_MUROJ& r, GeomPoint& s1, GeomPoint& s2) { segmentFacePoints(r, true, s1, s2); }
void segmentFaceEnds(const EDFX_MUROJ& r, GeomPoint& e1, GeomPoint& e2) { segmentFacePoints(r, false, e1, e2); }

bool EDFX_MUROJ::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    wd->subEntityTraits().setColor(2);
    OdGiGeometry& g = wd->geometry();
    auto pt = [](const GeomPoint& p) { return OdGePoint3d(p[0], p[1], p[2]); };
    if (!isArc()) {
        for (const auto* f : {&face1, &face2}) {
            OdGePoint3d pts[2] = {pt((*f)[0]), pt((*f)[1])};
            g.polyline(2, pts);
        }
    } else {
        for (const auto* f : {&face1, &face2}) {
            const GeomPoint& c = (*f)[0];
            double r = (*f)[1][0], sa = (*f)[1][1], ea = (*f)[1][2];
            double s = getCcwSweep(sa, ea);
            const GeomPoint p1 = getPolarPoint(c, sa, r), p2 = getPolarPoint(c, sa + s / 2.0, r),
                            p3 = getPolarPoint(c, ea, r);
            g.circularArc(pt(p1), pt(p2), pt(p3));
        }
    }
    if (headAtStart) {
        GeomPoint s1, s2;
        segmentFaceStarts(*this, s1, s2);
        OdGePoint3d pts[2] = {pt(s1), pt(s2)};
        g.polyline(2, pts);
    }
    return true;
}

void computeStraightSegmentFaces(const WallDrawContext& ctx, const GeomPoint& e, EDFX_MUROJ& r)
{
    const GeomPoint& s = r.startPoint;
    const double a = getAngle2d(s, e);
    const double t1 = r.startThickness, t2 = r.endThickness;
    switch (ctx.alignment) {
    case 0:
        r.face1[0] = getPolarPoint(s, a - kHalfPi, t1);
        r.face1[1] = getPolarPoint(e, a - kHalfPi, t2);
        r.face2[0] = s;
        r.face2[1] = e;
        break;
    case 2:
        r.face1[0] = s;
        r.face1[1] = e;
        r.face2[0] = getPolarPoint(s, a + kHalfPi, t1);
        r.face2[1] = getPolarPoint(e, a + kHalfPi, t2);
        break;
    default:
        r.face1[0] = getPolarPoint(s, a - kHalfPi, t1 / 2.0);
        r.face1[1] = getPolarPoint(e, a - kHalfPi, t2 / 2.0);
        r.face2[0] = getPolarPoint(s, a + kHalfPi, t1 / 2.0);
        r.face2[1] = getPolarPoint(e, a + kHalfPi, t2 / 2.0);
        break;
    }
    for (auto* f : {&r.face1, &r.face2}) (*f)[0][2] = (*f)[1][2] = ctx.floorLevel;
}

void computeArcSegmentFaces(const WallDrawContext& ctx, const GeomPoint& s, const GeomPoint& e, EDFX_MUROJ& r)
{
    GeomPoint& c = r.face1[0];
    c[2] = ctx.floorLevel;
    const double radius = dist2d(c, s), t = r.startThickness;
    const double sa = r.ccw ? getAngle2d(c, s) : getAngle2d(c, e);
    const double ea = r.ccw ? getAngle2d(c, e) : getAngle2d(c, s);
    double r1, r2;
    const double sign = r.ccw ? 1.0 : -1.0;
    switch (ctx.alignment) {
    case 0:
        r1 = radius + sign * t;
        r2 = radius;
        break;
    case 2:
        r1 = radius;
        r2 = radius - sign * t;
        break;
    default:
        r1 = radius + sign * t / 2.0;
        r2 = radius - sign * t / 2.0;
        break;
    }
    r.face2[0] = c;
    r.face1[1][0] = r1;
    r.face2[1][0] = r2;
    r.face1[1][1] = r.face2[1][1] = sa;
    r.face1[1][2] = r.face2[1][2] = ea;
}

bool solveTriangleEndPoint(const GeomPoint& s, const GeomPoint& d, double c, const GeomPoint& p, double* out)
{
    const double a = dist2d(d, s), b = dist2d(d, p);
    if (a < kTiny || b < kTiny || c + a - b < kTiny || c - a + b < kTiny || a - c + b < kTiny) return false;
    double cosG = (c * c + a * a - b * b) / (2.0 * a * c);
    cosG = std::fmax(-1.0, std::fmin(1.0, cosG));
    const double gamma = std::acos(cosG);
    const double ds = getAngle2d(d, s), dp = getAngle2d(d, p);
    const double side = std::sin(dp - ds);
    const double dir = side < 0.0 ? ds + gPi + gamma : ds + gPi - gamma;
    copyPoint(out, getPolarPoint(s, dir, c));
    return true;
}

void joinSegmentFaces(EDFX_MUROJ& later, EDFX_MUROJ& earlier)
{
    if (later.isArc() && earlier.isArc()) return;
    joinFace(later, later.face1, earlier, earlier.face1);
    joinFace(later, later.face2, earlier, earlier.face2);
}

namespace {
// The faces' ends at the wall met (start or end of the segment): mitred at a corner, else cut
// at the crossings with a gap opened in the wall met.
void trimFacesToWall(WallDrawContext& ctx, const WallJunction& wall, EDFX_MUROJ& r, bool atStart)
{
    if (wall.corner) {
        joinCorner(wall, r, atStart);
        return;
    }
    GeomPoint x1, x2;
    if (!faceCrossings(r, wall, x1, x2)) return;
    x1[2] = x2[2] = ctx.floorLevel;
    const int end = atStart ? 0 : 1;
    r.face1[end] = x1;
    r.face2[end] = x2;
    openGap(ctx, wall, x1, x2);
}
} // namespace

void trimFacesToStartWall(WallDrawContext& ctx, EDFX_MUROJ& r) { trimFacesToWall(ctx, ctx.startWall, r, true); }
void trimFacesToEndWall(WallDrawContext& ctx, EDFX_MUROJ& r) { trimFacesToWall(ctx, ctx.endWall, r, false); }

bool splitStartWallLine(WallDrawContext& ctx, const GeomPoint& x) { return splitLine(ctx, ctx.startWall, x); }
bool splitEndWallLine(WallDrawContext& ctx, const GeomPoint& x) { return splitLine(ctx, ctx.endWall, x); }

resbuf* wallTypeXdata(const std::string& wallType)
{
    resbuf* xd = odutNewRb(-3);
    xd->rbnext = odutBuildList(1001, kWallTypeApp, 1000, wallType.c_str(), 0);
    return xd;
}

bool makeWallLine(const std::string& layer, const GeomPoint& from, const GeomPoint& to, const std::string& wallType,
                  bool plain, ads_name made)
{
    return makeWithWallType(
        plain ? odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, from.data(), 11, to.data(), 0)
              : odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, from.data(), 11, to.data(), 62, 256, 39, 0.0, 0),
        wallType, made);
}

bool writeWallFaceEntity(WallDrawContext& ctx, EDFX_MUROJ& r)
{
    bool ok;
    if (!r.isArc()) {
        for (auto* f : {&r.face1, &r.face2}) (*f)[0][2] = (*f)[1][2] = ctx.floorLevel;
        ok = makeWallLine(r.wallLayer, r.face1[0], r.face1[1], r.wallType, false, r.face1Name);
        ok = makeWallLine(r.wallLayer, r.face2[0], r.face2[1], r.wallType, false, r.face2Name) && ok;
    } else {
        r.face1[0][2] = r.face2[0][2] = ctx.floorLevel;
        ok = makeArcFace(r.wallLayer, r.face1, r.wallType, r.face1Name);
        ok = makeArcFace(r.wallLayer, r.face2, r.wallType, r.face2Name) && ok;
    }
    // The layer exists now: its definition is applied once.
    if (!ctx.pendingLayers.empty()) {
        applyLayerSpecs(ctx.pendingLayers);
        ctx.pendingLayers.clear();
    }
    if (r.headAtStart) {
        GeomPoint s1, s2;
        segmentFaceStarts(r, s1, s2);
        ok = makeWallLine(r.wallLayer, s1, s2, r.wallType, false, ctx.headLine) && ok;
    }
    return ok;
}

void rewriteWallFaceEntities(const EDFX_MUROJ& r)
{
    const ads_name* names[2] = {&r.face1Name, &r.face2Name};
    const GeomPoint(*faces[2])[2] = {&r.face1, &r.face2};
    for (int i = 0; i < 2; ++i) {
        if (!hasName(*names[i])) continue;
        resbuf* list = entityWithXdata(*names[i]);
        if (!list) continue;
        const auto& f = *faces[i];
        if (!r.isArc()) {
            setPoint(list, 10, f[0]);
            setPoint(list, 11, f[1]);
        } else {
            setPoint(list, 10, f[0]);
            setReal(list, 40, f[1][0]);
            setReal(list, 50, f[1][1]);
            setReal(list, 51, f[1][2]);
        }
        gcdbEntMod(list);
        odutRelRb(list);
    }
}
