#include "walls/wall_segment.h"

#include "projectdata/layers.h"

#include <cmath>
#include <cstring>

#include "common/geom.h"
#include "common/rbutil.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "walls/wall_faces.h"

EDFX_DEFINE_MODULE_CLASS(EDFX_MUROJ, OdDbEntity)

namespace {

constexpr double kTiny = kWallTiny;
constexpr double kHalfPi = 1.57079632679489661923;

void copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }

double dist2d(const double* a, const double* b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

bool hasName(const ads_name n) { return n[0] != 0 || n[1] != 0; }

resbuf* findGroup(resbuf* rb, int code)
{
    for (; rb; rb = rb->rbnext) {
        if (rb->restype == -3) return nullptr;
        if (rb->restype == code) return rb;
    }
    return nullptr;
}

void setPoint(resbuf* list, int code, const double* p)
{
    if (resbuf* g = findGroup(list, code)) copy3(g->resval.rpoint, p);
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

bool parallelLines(const double* a1, const double* a2, const double* b1, const double* b2)
{
    const double ux = a2[0] - a1[0], uy = a2[1] - a1[1], vx = b2[0] - b1[0], vy = b2[1] - b1[1];
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu < kTiny || lv < kTiny) return true;
    return std::fabs(ux * vy - uy * vx) <= kParallelSine * lu * lv;
}

bool crossLines(const double* a1, const double* a2, const double* b1, const double* b2, double* x)
{
    return !parallelLines(a1, a2, b1, b2) && intersectInfiniteLines(a1, a2, b1, b2, x);
}

// The tolerance of "on the line", "touching".
double meetTolerance() { return std::fmax(gTolerance, kTiny); }

// Where a face line meets a face circle. A line that passes the circle within the tolerance
// touches it (a tangent arc): one point, the foot of the perpendicular from the centre.
int meetLineCircle(const double* a, const double* b, const double* c, double r, double* x1, double* x2)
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
double projectOnLine(const double* p, const double* a, const double* b, double* foot)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0.0;
    foot[0] = a[0] + t * dx, foot[1] = a[1] + t * dy, foot[2] = a[2];
    return t;
}

// A point of the line a-b between its ends (within the tolerance).
bool onSegment(const double* x, const double* a, const double* b)
{
    double foot[3];
    const double t = projectOnLine(x, a, b, foot);
    const double len = dist2d(a, b), tol = meetTolerance();
    return len > 0.0 && t * len >= -tol && t * len <= len + tol;
}

// The lines of a face: straight only; arcs have none.
void faceLine(const double (&face)[2][3], double* a, double* b)
{
    copy3(a, face[0]);
    copy3(b, face[1]);
}

// The angle slot of an arc face holding the segment's start side or end side.
double& arcStartSide(EDFX_MUROJ& r, double (&face)[2][3]) { return r.ccw ? face[1][1] : face[1][2]; }
double& arcEndSide(EDFX_MUROJ& r, double (&face)[2][3]) { return r.ccw ? face[1][2] : face[1][1]; }

void joinFace(EDFX_MUROJ& later, double (&lf)[2][3], EDFX_MUROJ& earlier, double (&ef)[2][3])
{
    const double z = lf[0][2];
    if (!later.isArc() && !earlier.isArc()) {
        double x[3];
        if (crossLines(lf[0], lf[1], ef[0], ef[1], x)) {
            x[2] = z;
            copy3(lf[0], x);
            copy3(ef[1], x);
        } else {
            copy3(lf[0], ef[1]);
        }
    } else if (!later.isArc()) {
        double x1[3], x2[3];
        if (!meetLineCircle(lf[0], lf[1], ef[0], ef[1][0], x1, x2)) return;
        const double* x = dist2d(x1, later.startPoint) <= dist2d(x2, later.startPoint) ? x1 : x2;
        copy3(lf[0], x);
        lf[0][2] = z;
        arcEndSide(earlier, ef) = getAngle2d(ef[0], x);
    } else if (!earlier.isArc()) {
        double x1[3], x2[3];
        if (!meetLineCircle(ef[0], ef[1], lf[0], lf[1][0], x1, x2)) return;
        const double* x = dist2d(x1, ef[0]) <= dist2d(x2, ef[0]) ? x1 : x2;
        const double ez = ef[1][2];
        copy3(ef[1], x);
        ef[1][2] = ez;
        arcStartSide(later, lf) = getAngle2d(lf[0], x);
    }
}

// Moves the line's end (group 11) or start (group 10) to p.
void moveLineEnd(const ads_name line, int code, const double* p)
{
    resbuf* list = entityWithXdata(line);
    if (!list) return;
    setPoint(list, code, p);
    gcdbEntMod(list);
    odutRelRb(list);
}

// Both face intersections with the wall line, or false. A crossing off the wall line would
// stretch a face outside the walls: no trim then.
bool faceCrossings(const EDFX_MUROJ& rec, const WallJunction& j, double* x1, double* x2)
{
    if (rec.isArc() || !j.known() || j.corner) return false;
    double a[3], b[3];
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
    double(&lineFace)[2][3] = partnerRight ? old->face2 : old->face1;
    double(&partnerFace)[2][3] = partnerRight ? old->face1 : old->face2;
    const int at = atStart ? 1 : 0; // the corner end of the old faces
    copy3(lineFace[1 - at], j.b);
    copy3(lineFace[at], j.a);
    copy3(partnerFace[1 - at], j.partnerB);
    copy3(partnerFace[at], j.partnerA);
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
    double x1[3], x2[3];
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
            if (g->restype == 10 || g->restype == 11) copy3(p[g->restype - 10], g->resval.rpoint);
        odutRelRb(list);
        if (!parallelLines(p[0], p[1], j.a, j.b)) continue;
        for (int k = 0; k < 2; ++k) {
            // One end beside A (square across the line), the line running the way A-B runs.
            double foot[3];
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
            copy3(j.partnerA, p[k]);
            copy3(j.partnerB, p[1 - k]);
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
void openGap(const WallDrawContext& ctx, const WallJunction& j, const double* x1, const double* x2)
{
    if (!ctx.autoCut || !j.split()) return;
    bool firstNearerA = dist2d(x1, j.a) <= dist2d(x2, j.a);
    double nearA[3], nearB[3];
    copy3(nearA, firstNearerA ? x1 : x2);
    copy3(nearB, firstNearerA ? x2 : x1);
    nearA[2] = nearB[2] = j.a[2];
    moveLineEnd(j.line, 11, nearA);
    moveLineEnd(j.splitCopy, 10, nearB);
}

bool splitLine(WallDrawContext& ctx, WallJunction& j, const double* x)
{
    if (!ctx.autoCut || !j.known() || j.corner) return false;
    // The split point lies on the line it splits, and strictly between its ends.
    double px[3];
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

bool makeArcFace(const std::string& layer, const double (&face)[2][3], const std::string& wallType, ads_name made)
{
    return makeWithWallType(odutBuildList(RTDXF0, "ARC", 8, layer.c_str(), 10, face[0], 40, face[1][0], 50, face[1][1],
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
    copy3(startPoint, p.startPoint);
    startThickness = endThickness = p.endThickness;
}

EDFX_MUROJ::~EDFX_MUROJ() = default;

namespace {
// Both faces' points at the segment's start or end. A straight face holds its two ends; an arc
// face holds centre and (radius, start angle, end angle), its start the segment's start when
// counter-clockwise.
void segmentFacePoints(const EDFX_MUROJ& r, bool atStart, double* p1, double* p2)
{
    if (!r.isArc()) {
        copy3(p1, r.face1[atStart ? 0 : 1]);
        copy3(p2, r.face2[atStart ? 0 : 1]);
        return;
    }
    const int angle = atStart == (r.ccw != 0) ? 1 : 2;
    getPolarPoint(r.face1[0], r.face1[1][angle], r.face1[1][0], p1);
    getPolarPoint(r.face2[0], r.face2[1][angle], r.face2[1][0], p2);
}
} // namespace

void segmentFaceStarts(const EDFX_MUROJ& r, double* s1, double* s2) { segmentFacePoints(r, true, s1, s2); }
void segmentFaceEnds(const EDFX_MUROJ& r, double* e1, double* e2) { segmentFacePoints(r, false, e1, e2); }

bool EDFX_MUROJ::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    wd->subEntityTraits().setColor(2);
    OdGiGeometry& g = wd->geometry();
    auto pt = [](const double* p) { return OdGePoint3d(p[0], p[1], p[2]); };
    if (!isArc()) {
        for (const auto* f : {&face1, &face2}) {
            OdGePoint3d pts[2] = {pt((*f)[0]), pt((*f)[1])};
            g.polyline(2, pts);
        }
    } else {
        for (const auto* f : {&face1, &face2}) {
            const double* c = (*f)[0];
            double r = (*f)[1][0], sa = (*f)[1][1], ea = (*f)[1][2];
            double s = getCcwSweep(sa, ea);
            double p1[3], p2[3], p3[3];
            getPolarPoint(c, sa, r, p1);
            getPolarPoint(c, sa + s / 2.0, r, p2);
            getPolarPoint(c, ea, r, p3);
            g.circularArc(pt(p1), pt(p2), pt(p3));
        }
    }
    if (headAtStart) {
        double s1[3], s2[3];
        segmentFaceStarts(*this, s1, s2);
        OdGePoint3d pts[2] = {pt(s1), pt(s2)};
        g.polyline(2, pts);
    }
    return true;
}

void computeStraightSegmentFaces(const WallDrawContext& ctx, const double* e, EDFX_MUROJ& r)
{
    const double* s = r.startPoint;
    const double a = getAngle2d(s, e);
    const double t1 = r.startThickness, t2 = r.endThickness;
    switch (ctx.alignment) {
    case 0:
        getPolarPoint(s, a - kHalfPi, t1, r.face1[0]);
        getPolarPoint(e, a - kHalfPi, t2, r.face1[1]);
        copy3(r.face2[0], s);
        copy3(r.face2[1], e);
        break;
    case 2:
        copy3(r.face1[0], s);
        copy3(r.face1[1], e);
        getPolarPoint(s, a + kHalfPi, t1, r.face2[0]);
        getPolarPoint(e, a + kHalfPi, t2, r.face2[1]);
        break;
    default:
        getPolarPoint(s, a - kHalfPi, t1 / 2.0, r.face1[0]);
        getPolarPoint(e, a - kHalfPi, t2 / 2.0, r.face1[1]);
        getPolarPoint(s, a + kHalfPi, t1 / 2.0, r.face2[0]);
        getPolarPoint(e, a + kHalfPi, t2 / 2.0, r.face2[1]);
        break;
    }
    for (auto* f : {&r.face1, &r.face2}) (*f)[0][2] = (*f)[1][2] = ctx.floorLevel;
}

void computeArcSegmentFaces(const WallDrawContext& ctx, const double* s, const double* e, EDFX_MUROJ& r)
{
    double* c = r.face1[0];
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
    copy3(r.face2[0], c);
    r.face1[1][0] = r1;
    r.face2[1][0] = r2;
    r.face1[1][1] = r.face2[1][1] = sa;
    r.face1[1][2] = r.face2[1][2] = ea;
}

bool solveTriangleEndPoint(const double* s, const double* d, double c, const double* p, double* out)
{
    const double a = dist2d(d, s), b = dist2d(d, p);
    if (a < kTiny || b < kTiny || c + a - b < kTiny || c - a + b < kTiny || a - c + b < kTiny) return false;
    double cosG = (c * c + a * a - b * b) / (2.0 * a * c);
    cosG = std::fmax(-1.0, std::fmin(1.0, cosG));
    const double gamma = std::acos(cosG);
    const double ds = getAngle2d(d, s), dp = getAngle2d(d, p);
    const double side = std::sin(dp - ds);
    const double dir = side < 0.0 ? ds + gPi + gamma : ds + gPi - gamma;
    getPolarPoint(s, dir, c, out);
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
    double x1[3], x2[3];
    if (!faceCrossings(r, wall, x1, x2)) return;
    x1[2] = x2[2] = ctx.floorLevel;
    const int end = atStart ? 0 : 1;
    copy3(r.face1[end], x1);
    copy3(r.face2[end], x2);
    openGap(ctx, wall, x1, x2);
}
} // namespace

void trimFacesToStartWall(WallDrawContext& ctx, EDFX_MUROJ& r) { trimFacesToWall(ctx, ctx.startWall, r, true); }
void trimFacesToEndWall(WallDrawContext& ctx, EDFX_MUROJ& r) { trimFacesToWall(ctx, ctx.endWall, r, false); }

bool splitStartWallLine(WallDrawContext& ctx, const double* x) { return splitLine(ctx, ctx.startWall, x); }
bool splitEndWallLine(WallDrawContext& ctx, const double* x) { return splitLine(ctx, ctx.endWall, x); }

resbuf* wallTypeXdata(const std::string& wallType)
{
    resbuf* xd = odutNewRb(-3);
    xd->rbnext = odutBuildList(1001, kWallTypeApp, 1000, wallType.c_str(), 0);
    return xd;
}

bool makeWallLine(const std::string& layer, const double* from, const double* to, const std::string& wallType,
                  bool plain, ads_name made)
{
    return makeWithWallType(
        plain ? odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, from, 11, to, 0)
              : odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, from, 11, to, 62, 256, 39, 0.0, 0),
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
        double s1[3], s2[3];
        segmentFaceStarts(r, s1, s2);
        ok = makeWallLine(r.wallLayer, s1, s2, r.wallType, false, ctx.headLine) && ok;
    }
    return ok;
}

void rewriteWallFaceEntities(const EDFX_MUROJ& r)
{
    const ads_name* names[2] = {&r.face1Name, &r.face2Name};
    const double(*faces[2])[2][3] = {&r.face1, &r.face2};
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
