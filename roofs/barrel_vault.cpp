/*
 * Draws a barrel vault as anonymous blocks of 3DFACEs from two picked generatrix lines and one or
 * two directrix curves. cmdVBOTTE gathers the input in a CVOLTEBOTTE, then calls
 * checkGeneratrices, placeDirectrices and writeVaultPieces in that order, because the later steps
 * read members set by the earlier ones. The curves are divided into equal counts of points, stood
 * upright across the vault and joined point to point; buildStrips extends those joining lines to
 * the two end planes. Plan work is done at z 0, and heights come from the ends of the first line.
 */
#include "roofs/barrel_vault.h"

#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"

namespace {

namespace items {
inline constexpr int kLayer = 198, kDivisions = 199;
}

// About 1.2e-7; a thickness no larger than this gives a vault of single faces.
constexpr double kThick = 1.0 / (1 << 23);
constexpr const char* kMsgBadGeneratrices = "\nLe due linee generatrici non hanno una corretta geometria";
constexpr const char* kMsgNotLine = "\nEntità selezionata deve essere una linea!";
constexpr const char* kMsgNotCurve = "\nEntità selezionata deve essere una linea oppure un arco circolare o ellittico";
constexpr const char* kMsgNotWritten = "\nImpossibile scrivere la volta: il disegno non è stato completato";

OdGePoint3d flat(const OdGePoint3d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
double wrap(double a)
{
    // fmod keeps the sign of its argument, so -90 degrees stays -90 and needs the full turn added
    // to become 270.
    a = std::fmod(a, 2 * gPi);
    return a < 0 ? a + 2 * gPi : a;
}
double planAngle(const OdGePoint3d& a, const OdGePoint3d& b) { return std::atan2(b.y - a.y, b.x - a.x); }
OdGePoint3d toGe(const GeomPoint& p) { return OdGePoint3d(p[0], p[1], p[2]); }

OdGePoint3d projectOnLine(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdGePoint3d q = toGe(projectPointOnLine2d(GeomPoint(p), GeomPoint(a), GeomPoint(b)));
    q.z = 0.0;
    return q;
}

// The point where the infinite line p-q meets the plane; false when parallel or degenerate.
bool meetPlane(const OdGePoint3d& p, const OdGePoint3d& q, const VaultPlane& plane, OdGePoint3d& out)
{
    const OdGeVector3d d = q - p;
    // Both tests guard the division below. The second is scaled by the length of d, so it measures
    // the angle between line and plane however far apart p and q are.
    if (d.length() < gTolerance) return false;
    const double den = plane.normal.dotProduct(d);
    if (std::fabs(den) < 1e-12 * d.length()) return false;
    // t is not limited to 0..1, so the point may lie beyond p or q. With p at x 0, q at x 10 and
    // the plane x = -5, t is -0.5 and the result is x -5.
    const double t = plane.normal.dotProduct(plane.origin - p) / den;
    out = p + d * t;
    return true;
}

// Builds a right-handed frame with its origin at a, x towards b and y on the side of c. Points of
// the plane get z 0 in that frame, which allows offsetVaultPiece to work in two dimensions. Fails
// if a and b coincide or c lies on their line, as no normal exists then.
bool makePlane(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, VaultPlane& plane)
{
    const OdGeVector3d x = b - a, up = c - a;
    OdGeVector3d n = x.crossProduct(up);
    if (x.length() < gTolerance || n.length() < 1e-12) return false;
    n = n / n.length();
    const OdGeVector3d xa = x / x.length();
    const OdGeVector3d ya = n.crossProduct(xa);
    plane.origin = a;
    plane.normal = n;
    plane.toWorld.setCoordSystem(a, xa, ya, n);
    plane.toPlane = plane.toWorld.inverse();
    return true;
}

// The offset direction (radians, in the plane's frame) at the chord's start or end.
double chordAngle(const OdGePoint3d& from, const OdGePoint3d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

OdGePoint3d moved(const OdGePoint3d& p, double angle, double distance)
{
    return OdGePoint3d(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z);
}

bool writeFace(const std::string& layer, const OdGePoint3d& origin, const OdGePoint3d& a, const OdGePoint3d& b,
               const OdGePoint3d& c, const OdGePoint3d& d, int flags)
{
    // Corners are stored relative to the insertion point, because the INSERT at `origin` adds it
    // back.
    const OdGePoint3d p[4] = {a - origin.asVector(), b - origin.asVector(), c - origin.asVector(),
                              d - origin.asVector()};
    // Colour 256 is BYLAYER. Group 70 holds the invisible edges as bits: 1 for a-b, 2 for b-c, 4
    // for c-d and 8 for d-a.
    OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, static_cast<int16_t>(256), 10, &p[0].x, 11,
                             &p[1].x, 12, &p[2].x, 13, &p[3].x, 70, static_cast<int16_t>(flags), RTNONE));
    return gcdbEntMake(l.get()) == RTNORM;
}

// Corners run around the face, since the edge bits in flags depend on their order. A triangle
// repeats its third corner as d; flags 12 then hides the empty edge c-d and the closing edge d-a.
struct Face {
    OdGePoint3d a, b, c, d;
    int flags;
};

// One block of faces and its INSERT at `origin`, tagged with the corners.
bool writeStripInsert(const std::string& layer, const OdGePoint3d& origin, const std::vector<Face>& faces,
                      const std::vector<OdGePoint3d>& corners)
{
    const OdGePoint3d zero(0, 0, 0);
    // "*U" asks the host for an anonymous block, whose final name is not known until the block is
    // closed.
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<int16_t>(65), 10, &zero.x, RTNONE));
    if (gcdbEntMake(block.get()) != RTNORM) return false;
    for (const Face& f : faces)
        if (!writeFace(layer, origin, f.a, f.b, f.c, f.d, f.flags)) {
            // A null entmake drops the half-built block; otherwise the next entity made would
            // still go into it.
            gcdbEntMake(nullptr);
            return false;
        }
    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    std::string name;
    // Closing the block leaves its generated name to be fetched with gcedGetInput, which has to
    // happen before any other call replaces that result.
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(name) != RTNORM || name.empty()) {
        gcdbEntMake(nullptr);
        return false;
    }
    OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, name.c_str(), 8, layer.c_str(), 10, &origin.x, RTNONE));
    // The corners follow the application name as 1011 world points, a kind of extended data that
    // is transformed along with the insert. The application must be registered beforehand, which
    // writeVaultPieces does.
    ins.append(odutBuildList(-3, 1001, kAppVaultObject, RTNONE));
    for (const OdGePoint3d& c : corners) ins.append(odutBuildList(1011, &c.x, RTNONE));
    if (gcdbEntMake(ins.get()) == RTNORM) return true;
    // The block was completed but nothing refers to it, so it is removed again.
    purgeUnreferencedAnonymousBlocks({name});
    return false;
}

// Returns n + 1 points along the curve in plan, or an empty list if the entity cannot be read, is
// of another type, or n is below 1. An empty directrix later yields no strips.
std::vector<OdGePoint3d> divideCurveEntity(const ads_name ent, int n)
{
    OdRbList l(gcdbEntGet(ent));
    std::string type;
    getEntityTypeAndColor(ent, type, nullptr);
    if (equalsNoCase(type, "LINE")) {
        double a[3], b[3];
        if (!readLineEntity(ent, a, b)) return {};
        return divideLineIntoPoints(OdGePoint3d(a[0], a[1], a[2]), OdGePoint3d(b[0], b[1], b[2]), n);
    }
    if (equalsNoCase(type, "ARC")) {
        ArcRecord arc{};
        if (!readArcEntity(ent, &arc)) return {};
        return divideArcIntoPoints(arc, n);
    }
    if (equalsNoCase(type, "ELLIPSE")) {
        const resbuf* c = findResbufByCode(l.get(), 10);
        const resbuf* m = findResbufByCode(l.get(), 11);
        const resbuf* r = findResbufByCode(l.get(), 40);
        const resbuf* s = findResbufByCode(l.get(), 41);
        const resbuf* e = findResbufByCode(l.get(), 42);
        // Centre, major axis and ratio are indispensable; missing end parameters stand for a whole
        // ellipse.
        if (!c || !m || !r) return {};
        EllipseData d;
        d.center = OdGePoint3d(c->resval.rpoint[0], c->resval.rpoint[1], c->resval.rpoint[2]);
        d.majorAxis = OdGeVector3d(m->resval.rpoint[0], m->resval.rpoint[1], m->resval.rpoint[2]);
        d.ratio = r->resval.rreal;
        d.startAngle = s ? s->resval.rreal : 0.0;
        d.endAngle = e ? e->resval.rreal : 2 * gPi;
        return divideEllipseArcIntoPoints(d, n, true);
    }
    return {};
}

// Stands the plan curve up across the vault at S1, its plan x running towards S2.
void standUp(std::vector<OdGePoint3d>& points, const OdGePoint3d& s1, const OdGePoint3d& s2, double height)
{
    if (points.empty()) return;
    // The first curve point is moved onto S1 at the given height, then both turns are made about
    // that point, so it stays put. The first turn points plan x at S2, the second lifts plan y to
    // vertical. For a half circle of radius 5 starting at (-5,0), with S1 (0,0), S2 (10,0) and
    // height 3, the crown (0,5) moves to (5,5,3) and ends at (5,0,8).
    const OdGePoint3d base(s1.x, s1.y, height);
    const OdGeVector3d move(s1.x - points.front().x, s1.y - points.front().y, height);
    const OdGeMatrix3d r1 = OdGeMatrix3d::rotation(planAngle(s1, s2), OdGeVector3d(0, 0, 1), base);
    const OdGeVector3d along(s1.x - s2.x, s1.y - s2.y, 0.0);
    const OdGeMatrix3d r2 = along.length() > 0 ? OdGeMatrix3d::rotation(-gPi / 2, along, base) : OdGeMatrix3d();
    for (OdGePoint3d& p : points) {
        p = p + move;
        p.transformBy(r1);
        p.transformBy(r2);
    }
}

} // namespace

// ---- dividing the directrices ------------------------------------------------------------------

std::vector<OdGePoint3d> divideLineIntoPoints(const OdGePoint3d& startIn, const OdGePoint3d& endIn, int n)
{
    OdGePoint3d start = flat(startIn), end = flat(endIn);
    // Runs from the smaller x to the larger, whichever way the line was drawn, because standUp
    // sets the first point on the first generatrix.
    if (start.x > end.x) std::swap(start, end);
    std::vector<OdGePoint3d> out;
    if (n < 1) return out;
    for (int i = 0; i <= n; ++i) out.push_back(start + (end - start) * (static_cast<double>(i) / n));
    return out;
}

std::vector<OdGePoint3d> divideArcIntoPoints(const ArcRecord& arc, int n)
{
    std::vector<OdGePoint3d> out;
    if (n < 1) return out;
    const double a0 = wrap(arc.startAngle);
    const double step = getCcwSweep(a0, wrap(arc.endAngle)) / n;
    for (int i = 0; i <= n; ++i)
        out.push_back(OdGePoint3d(arc.center[0] + arc.radius * std::cos(a0 + i * step),
                                  arc.center[1] + arc.radius * std::sin(a0 + i * step), arc.center[2]));
    // The arc was walked counter-clockwise; reversed, an upper half circle runs from left to right
    // as standUp expects. Radius 5 in two steps gives (5,0), (0,5), (-5,0), and afterwards (-5,0)
    // comes first.
    std::reverse(out.begin(), out.end());
    return out;
}

// The angles are ellipse parameters, so equal steps do not give equal lengths along the curve.
// With fromEntity the points come back reversed, in the same sense as those of an arc; otherwise
// they stay counter-clockwise.
std::vector<OdGePoint3d> divideEllipseArcIntoPoints(const EllipseData& e, int n, bool fromEntity)
{
    std::vector<OdGePoint3d> out;
    if (n < 1) return out;
    double s = e.startAngle, t = e.endAngle;
    if (s < 0) s += 2 * gPi;
    if (t < 0) t += 2 * gPi;
    const double a = std::hypot(e.majorAxis.x, e.majorAxis.y), b = a * e.ratio;
    const double phi = std::atan2(e.majorAxis.y, e.majorAxis.x);
    // An entity's end parameters are subtracted directly, so 0 to 2 pi stays a whole turn. From
    // -90 to 90 degrees the start becomes 270, the difference -180, and the next line corrects it
    // to 180.
    double sweep = fromEntity ? t - s : getCcwSweep(s, t);
    if (sweep < 0) sweep += 2 * gPi;
    if (fromEntity && sweep <= 0) sweep = 2 * gPi; // a whole ellipse
    const double step = sweep / n;
    for (int i = 0; i <= n; ++i) {
        const double u = s + i * step;
        out.push_back(OdGePoint3d(e.center.x + std::cos(phi) * a * std::cos(u) - std::sin(phi) * b * std::sin(u),
                                  e.center.y + std::sin(phi) * a * std::cos(u) + std::cos(phi) * b * std::sin(u), 0.0));
    }
    if (fromEntity) std::reverse(out.begin(), out.end());
    return out;
}

// ---- the record --------------------------------------------------------------------------------

CVOLTEBOTTE::CVOLTEBOTTE()
{
    int n = 12;
    // If the lookup fails or the value is not positive, divisions keeps the value it already has;
    // the local 12 is not copied in that case.
    if (getSetupShort(items::kDivisions, n) && n > 0) divisions = n;
    std::string layer;
    if (getSetupString(items::kLayer, layer) && !layer.empty()) layerName = layer;
}

// Reads the two lines, turns the second to run with the first, and derives the vault axis between
// them. False means an unreadable or too short line, no overlap, directions too far from parallel,
// or an axis without length; members may already have changed by then. Heights come from the first
// line, and the second line's z is ignored.
bool CVOLTEBOTTE::checkGeneratrices()
{
    double a[3], b[3], c[3], d[3];
    if (!readLineEntity(firstLine, a, b) || !readLineEntity(secondLine, c, d)) return false;
    startHeight = a[2];
    endHeight = b[2];
    line1Start = OdGePoint3d(a[0], a[1], 0);
    line1End = OdGePoint3d(b[0], b[1], 0);
    line2Start = OdGePoint3d(c[0], c[1], 0);
    line2End = OdGePoint3d(d[0], d[1], 0);
    const double len1 = line1Start.distanceTo(line1End), len2 = line2Start.distanceTo(line2End);
    if (len1 < gTolerance || len2 < gTolerance) return false;

    // Overlap along the first line.
    const OdGePoint3d p = projectOnLine(line2Start, line1Start, line1End), q = projectOnLine(line2End, line1Start, line1End);
    const auto far = findFarthestPairOfFour(GeomPoint(line1Start), GeomPoint(line1End), GeomPoint(p), GeomPoint(q));
    // Overlapping lines span less than the sum of their lengths. With the first from 0 to 10 and
    // the second from 8 to 20, 20 - 10 - 12 = -2 passes; from 10 to 22 the result is 0 and is
    // refused.
    if (getDistance2d(far[0], far[1]) - len1 - len2 > -gTolerance) return false;

    double angle = getCcwSweep(planAngle(line1Start, line1End), planAngle(line2Start, line2End));
    // 0.707 is the cosine of 45 degrees. The absolute value also admits lines drawn in opposite
    // directions, which the swap below puts right.
    if (std::fabs(std::cos(angle)) < 0.707) return false;
    if (std::cos(angle) < 0) {
        std::swap(line2Start, line2End);
        angle = getCcwSweep(planAngle(line1Start, line1End), planAngle(line2Start, line2End));
    }
    GeomPoint x;
    OdGePoint3d axisA, axisB;
    if (intersectInfiniteLines(GeomPoint(line1Start), GeomPoint(line1End), GeomPoint(line2Start), GeomPoint(line2End),
                               x)) {
        // The bisector through the crossing; an angle just below a full turn halves to the other side.
        const double half = (angle > gPi ? angle - 2 * gPi : angle) / 2;
        const double dir = planAngle(line1Start, line1End) + half;
        // The two points merely fix the axis line for the projections that follow; the distance of
        // 100 has no other meaning.
        axisA = OdGePoint3d(x[0], x[1], 0);
        axisB = OdGePoint3d(x[0] + 100 * std::cos(dir), x[1] + 100 * std::sin(dir), 0);
    } else {
        // Parallel lines have no crossing, so the axis goes through the midpoints of matching
        // ends, which relies on the swap above.
        axisA = OdGePoint3d((line1Start.x + line2Start.x) / 2, (line1Start.y + line2Start.y) / 2, 0);
        axisB = OdGePoint3d((line1End.x + line2End.x) / 2, (line1End.y + line2End.y) / 2, 0);
    }
    axisStart = projectOnLine(line1Start, axisA, axisB);
    axisEnd = projectOnLine(line1End, axisA, axisB);
    return axisStart.distanceTo(axisEnd) >= gTolerance;
}

// Needs the axis and line ends from checkGeneratrices. A single directrix is used twice, at the
// two ends of the first line; otherwise the picked points are dropped onto the axis. Each curve
// then stands in the section square to the axis at its point.
void CVOLTEBOTTE::placeDirectrices()
{
    if (singleDirectrix) {
        firstApplication = projectOnLine(line1Start, axisStart, axisEnd);
        secondApplication = projectOnLine(line1End, axisStart, axisEnd);
        secondCurve[0] = firstCurve[0];
        secondCurve[1] = firstCurve[1];
    } else {
        firstApplication = projectOnLine(firstApplication, axisStart, axisEnd);
        secondApplication = projectOnLine(secondApplication, axisStart, axisEnd);
    }
    const double axisAngle = planAngle(axisStart, axisEnd);
    auto section = [&](const OdGePoint3d& at, OdGePoint3d& s1, OdGePoint3d& s2) {
        const OdGePoint3d aux(at.x + 100 * std::cos(axisAngle + gPi / 2), at.y + 100 * std::sin(axisAngle + gPi / 2), 0);
        GeomPoint r;
        // If the section line fails to cross a generatrix, that foot stays at the point on the
        // axis.
        s1 = s2 = at;
        if (intersectInfiniteLines(GeomPoint(at), GeomPoint(aux), GeomPoint(line1Start), GeomPoint(line1End), r))
            s1 = OdGePoint3d(r[0], r[1], 0);
        if (intersectInfiniteLines(GeomPoint(at), GeomPoint(aux), GeomPoint(line2Start), GeomPoint(line2End), r))
            s2 = OdGePoint3d(r[0], r[1], 0);
    };
    auto heightAt = [&](const OdGePoint3d& s) {
        const double dx = line1End.x - line1Start.x, dy = line1End.y - line1Start.y;
        // Dividing by the larger component avoids a near-zero divisor on lines along x or y. A
        // line from x 0 to 10 rising from 3 to 4 gives 3.5 at x 5; beyond the ends the slope
        // simply continues.
        const double t = std::fabs(dx) > std::fabs(dy) ? (s.x - line1Start.x) / dx : (s.y - line1Start.y) / dy;
        return startHeight + t * (endHeight - startHeight);
    };
    OdGePoint3d s1, s2, t1, t2;
    section(firstApplication, s1, s2);
    // The inclinations were entered per curve, but buildStrips takes the first one for the plane
    // at line1Start. If the first curve was placed nearer the other end, they change places.
    if (s1.distanceTo(line1Start) > s1.distanceTo(line1End)) std::swap(firstInclination, secondInclination);
    firstDirectrix = divideCurveEntity(firstCurve, divisions);
    section(secondApplication, t1, t2);
    secondDirectrix = divideCurveEntity(secondCurve, divisions);
    standUp(firstDirectrix, s1, s2, heightAt(s1));
    standUp(secondDirectrix, t1, t2, heightAt(t1));
}

std::vector<VaultStrip> CVOLTEBOTTE::buildStrips(VaultPlane& first, VaultPlane& second)
{
    std::vector<VaultStrip> strips;
    double i1 = firstInclination, i2 = secondInclination;
    // The rotation axes below run from the second line to the first, so their sense depends on the
    // side the second line is on. Changing the signs here makes a positive inclination lean both
    // end planes inwards on either side.
    if (getCcwSweep(planAngle(axisStart, axisEnd), planAngle(line1Start, line2Start)) < gPi) {
        i1 = -i1;
        i2 = -i2;
    }
    const double deg = gPi / 180.0;
    const OdGePoint3d A(line1Start.x, line1Start.y, startHeight), B(line2Start.x, line2Start.y, startHeight);
    // A point 100 above A is tilted about the line through the two starts; with inclination 0 the
    // end plane is vertical. At 10 degrees the point moves about 17.4 inwards and drops to about
    // 98.5 above A.
    OdGePoint3d C = A + OdGeVector3d(0, 0, 100);
    C.rotateBy(i1 * deg, line1Start - line2Start, A);
    const OdGePoint3d A2(line1End.x, line1End.y, endHeight), B2(line2End.x, line2End.y, endHeight);
    OdGePoint3d C2 = A2 + OdGeVector3d(0, 0, 100);
    C2.rotateBy(-i2 * deg, line1End - line2End, A2);
    if (!makePlane(A, B, C, first) || !makePlane(A2, B2, C2, second)) return strips;
    for (std::size_t i = 0; i + 1 < firstDirectrix.size() && i + 1 < secondDirectrix.size(); ++i) {
        const OdGePoint3d &p = firstDirectrix[i], &q = secondDirectrix[i];
        const OdGePoint3d &p1 = firstDirectrix[i + 1], &q1 = secondDirectrix[i + 1];
        if (p.distanceTo(q) < gTolerance) continue;
        VaultStrip s;
        // Corners 0 and 3 lie in the first plane, 1 and 2 in the second, going round the strip.
        // offsetVaultPiece and the face tables depend on this order.
        if (!meetPlane(p, q, first, s[0]) || !meetPlane(p, q, second, s[1]) || !meetPlane(p1, q1, second, s[2]) ||
            !meetPlane(p1, q1, first, s[3]))
            continue;
        strips.push_back(s);
    }
    return strips;
}

// Gives the inner corners matching strip corners 0 to 3. In both frames x runs from the first line
// to the second and y upwards, so the right-hand side of a chord is the underside of the vault.
// The outermost strips have a free end, where the offset is square to the chord.
std::array<OdGePoint3d, 4> offsetVaultPiece(double thickness, const VaultPlane& first, const VaultPlane& second,
                                            const std::vector<VaultStrip>& strips, std::size_t k)
{
    // In each plane's frame: the chord's start and end move `thickness` to its right, bisected
    // with the neighbouring chords at the joints.
    auto inPlane = [&](const VaultPlane& plane, int startCorner, int endCorner, OdGePoint3d& outStart,
                       OdGePoint3d& outEnd) {
        auto local = [&](std::size_t i, int c) {
            OdGePoint3d p = strips[i][c];
            return p.transformBy(plane.toPlane);
        };
        const OdGePoint3d g = local(k, startCorner), m = local(k, endCorner);
        const double theta = chordAngle(g, m);
        double atStart = theta - gPi / 2, atEnd = theta - gPi / 2;
        if (k > 0) {
            const OdGePoint3d g1 = local(k - 1, startCorner), m1 = local(k - 1, endCorner);
            const double beta = getCcwSweep(theta, chordAngle(m1, g1));
            // The bisector is reached from either strip at a joint, so neighbouring inner faces
            // meet. If the previous chord points at 90 degrees and this one at 0, beta is 270 and
            // the offset goes to 90 - 135 = -45, midway between the two right-hand normals 0 and
            // -90. The thickness is measured along this bisector.
            atStart = chordAngle(g1, m1) - beta / 2;
        }
        if (k + 1 < strips.size()) {
            const OdGePoint3d g2 = local(k + 1, startCorner), m2 = local(k + 1, endCorner);
            const double beta = getCcwSweep(chordAngle(g2, m2), chordAngle(m, g));
            atEnd = theta - beta / 2;
        }
        outStart = moved(g, atStart, thickness).transformBy(plane.toWorld);
        outEnd = moved(m, atEnd, thickness).transformBy(plane.toWorld);
    };
    std::array<OdGePoint3d, 4> inner; // t, v, w, a
    inPlane(first, 0, 3, inner[0], inner[3]);
    inPlane(second, 1, 2, inner[1], inner[2]);
    return inner;
}

// Returns the number of inserts written, or -1 when the layer or an insert fails; inserts made
// before the failure stay in the drawing. Without strips the result is 0, which the command does
// not report.
int CVOLTEBOTTE::writeVaultPieces()
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string layer = layerName;
    if (!ensureLayerExists(layer, defs, false, 0.0, false, nullptr)) return -1;
    VaultPlane first, second;
    const std::vector<VaultStrip> strips = buildStrips(first, second);
    registerAppIfMissing(kAppVaultObject);
    const bool thick = std::fabs(thickness) > kThick;
    int written = 0;
    for (std::size_t k = 0; k < strips.size(); ++k) {
        const auto& [g, h, l, m] = strips[k];
        const bool isFirst = k == 0, isLast = k + 1 == strips.size();
        std::array<OdGePoint3d, 4> in{};
        if (thick) in = offsetVaultPiece(thickness, first, second, strips, k);
        const auto& [t, v, w, a] = in;
        double pa, pb, pc, pd;
        // A flat strip fits one four-cornered face; if the fourth corner is off the plane by more
        // than the tolerance, the strip is split into two triangles.
        const bool planar = getPlaneThroughPoints(GeomPoint(g), GeomPoint(h), GeomPoint(l), pa, pb, pc, pd) &&
                            std::fabs(pa * m.x + pb * m.y + pc * m.z + pd) <= gTolerance;
        // The default 10 hides both short edges of a side face, as they are joints with
        // neighbouring strips. The first and last strips show the edge at the free border. In face
        // t, a, m, g, bit 2 is a-m and bit 8 is g-t, so the first strip hides 2 and the last hides
        // 8.
        auto endFlag = [&](int firstValue, int lastValue) {
            int f = 10;
            if (isFirst) f = firstValue;
            if (isLast) f = lastValue;
            return f;
        };
        if (planar) {
            std::vector<Face> faces = {{g, h, l, m, 0}};
            if (thick) {
                faces.push_back({t, v, w, a, 0});
                if (isFirst) faces.push_back({t, v, h, g, 0});
                if (isLast) faces.push_back({w, a, m, l, 0});
                faces.push_back({t, a, m, g, endFlag(2, 8)});
                faces.push_back({v, w, l, h, endFlag(2, 8)});
            }
            if (!writeStripInsert(layer, g, faces, {g, h, l, m})) return -1;
            ++written;
            continue;
        }
        // The two triangles share the diagonal g-l, hidden by flags 12 in both, and each becomes
        // an insert of its own with three corners.
        std::vector<Face> one = {{g, h, l, l, 12}}, two = {{l, m, g, g, 12}};
        if (thick) {
            one.push_back({t, v, w, w, 12});
            if (isFirst) one.push_back({t, v, h, g, 0});
            // The corners start at w here, so v-h is bit 2 and l-w bit 8, which is why the two
            // values are exchanged.
            one.push_back({w, v, h, l, endFlag(8, 2)});
            two.push_back({w, a, t, t, 12});
            if (isLast) two.push_back({w, a, m, l, 0});
            two.push_back({t, a, m, g, endFlag(2, 8)});
        }
        if (!writeStripInsert(layer, g, one, {g, h, l}) || !writeStripInsert(layer, g, two, {l, m, g})) return -1;
        written += 2;
    }
    return written;
}

// ---- the command -------------------------------------------------------------------------------

int pickVaultCurve(const char* prompt, bool linesOnly, int initgetBits, ads_name ent)
{
    for (;;) {
        double pt[3];
        // The input flags hold for the next request only, so they are set again on each pass. A
        // miss or an entity of the wrong type asks again; cancelling is the way out without a
        // choice.
        gcedInitGet(initgetBits, nullptr);
        const int rc = gcedEntSel(prompt, ent, pt);
        if (rc == RTCAN) return -1;
        if (rc != RTNORM) continue;
        std::string type;
        getEntityTypeAndColor(ent, type, nullptr);
        if (equalsNoCase(type, "LINE")) return 1;
        if (!linesOnly && (equalsNoCase(type, "ARC") || equalsNoCase(type, "ELLIPSE"))) return 1;
        gcutPrintf("%s", linesOnly ? kMsgNotLine : kMsgNotCurve);
    }
}

// Collects the thickness, lines, curves, points and inclinations, and starts drawing only after
// the last answer, so cancelling a prompt leaves the drawing without new entities.
void cmdVBOTTE()
{
    CVOLTEBOTTE vault;
    std::vector<std::pair<int64_t, int64_t>> lit;
    auto light = [&](const ads_name e) {
        highlightEntity(e, 0);
        lit.push_back({e[0], e[1]});
    };
    // Its destructor resets the highlighting on every return path. It must be declared after
    // `lit`, so that it is destroyed while the list still exists.
    struct Unlight {
        std::vector<std::pair<int64_t, int64_t>>& names;
        ~Unlight()
        {
            for (const auto& n : names) {
                ads_name e = {n.first, n.second};
                highlightEntity(e, 1);
            }
        }
    } unlight{lit};

    double value = 0.0;
    // 6 is 2 + 4: zero and negative values are refused, while Enter is accepted and leaves the
    // record's own thickness.
    gcedInitGet(6, nullptr);
    int rc = gcedGetDist(nullptr, "\nSpessore <0.0>:", &value);
    if (rc == RTCAN) return;
    if (rc == RTNORM) vault.thickness = value;

    if (pickVaultCurve("\nSelezionare la prima linea generatrice:", true, 1, vault.firstLine) < 0) return;
    light(vault.firstLine);
    if (pickVaultCurve("\nSelezionare la seconda linea generatrice:", true, 1, vault.secondLine) < 0) return;
    light(vault.secondLine);
    if (pickVaultCurve("\nSelezionare la prima direttrice:", false, 1, vault.firstCurve) < 0) return;
    light(vault.firstCurve);

    double pt[3] = {0, 0, 0};
    gcedInitGet(0, nullptr);
    rc = gcedGetPoint(nullptr, "\nPunto dove applicare la prima curva direttrice o INVIO se una sola direttrice:", pt);
    if (rc == RTCAN) return;
    // Enter, and any other result except cancel, means a single directrix; the inclinations and
    // the second curve are then not asked for.
    if (rc != RTNORM) {
        vault.singleDirectrix = true;
    } else {
        vault.firstApplication = OdGePoint3d(pt[0], pt[1], 0.0);
        value = 0.0;
        rc = gcedGetReal("\nInclinazione del primo piano di delimitazione <0.0>:", &value);
        if (rc == RTCAN) return;
        vault.firstInclination = rc == RTNORM ? value : 0.0;
        if (pickVaultCurve("\nSelezionare la seconda direttrice:", false, 1, vault.secondCurve) < 0) return;
        light(vault.secondCurve);
        // Flag 1 refuses an empty answer, because the second curve has no default place.
        gcedInitGet(1, nullptr);
        if (gcedGetPoint(nullptr, "\nPunto dove applicare la seconda curva direttrice:", pt) != RTNORM) return;
        vault.secondApplication = OdGePoint3d(pt[0], pt[1], 0.0);
        value = 0.0;
        rc = gcedGetReal("\nInclinazione del secondo piano di delimitazione <0.0>:", &value);
        if (rc == RTCAN) return;
        vault.secondInclination = rc == RTNORM ? value : 0.0;
    }
    if (!vault.checkGeneratrices()) {
        gcutPrintf("%s", kMsgBadGeneratrices);
        return;
    }
    vault.placeDirectrices();
    if (vault.writeVaultPieces() < 0) gcutPrintf("%s", kMsgNotWritten);
}
