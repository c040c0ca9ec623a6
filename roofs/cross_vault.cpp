/*
 * Asks for four plan vertices and a few measures, then builds a groin vault side by side from
 * strips of faces. The command rejects coincident or badly ordered vertices, prepares the layer
 * and the application name, and takes a polyline over each side from crossVaultSideArc. Each
 * polyline point is carried horizontally onto the vertical planes of both diagonals, and the
 * nearer hit is its groin point. Two neighbouring polyline points with their groin points make one
 * face. The setup values are read before the dialog and stored after OK, so a cancelled dialog
 * changes nothing.
 */
#include "roofs/cross_vault.h"

#include <array>
#include <cmath>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "roofs/barrel_vault.h"

namespace {

namespace items {
inline constexpr int kAngle = 195, kRise = 196, kBaseHeight = 197, kLayer = 198;
}

constexpr double kSmall = 1.0 / (1 << 23);
constexpr int kMaxDivisions = 100000;
constexpr const char* kMsgCoincident = "\nAlmeno due punti sono coincidenti. Vertici non validi!";
constexpr const char* kMsgButterfly = "\nGeometria punti a 'farfalla'. Vertici non validi!";
constexpr const char* kMsgNotWritten = "\nImpossibile scrivere la volta: il disegno non è stato completato";

bool segmentsCross(const OdGePoint3d& a1, const OdGePoint3d& a2, const OdGePoint3d& b1, const OdGePoint3d& b2,
                   OdGePoint3d* at = nullptr)
{
    GeomPoint out;
    if (!intersectLines2d(GeomPoint(a1), GeomPoint(a2), GeomPoint(b1), GeomPoint(b2), out, gGeTol, 1)) return false;
    if (at) *at = OdGePoint3d(out[0], out[1], 0.0);
    return true;
}

// The vertical plane through a and b in plan, met by the line from p along u.
bool meetVerticalPlane(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& p, const OdGeVector3d& u,
                       OdGePoint3d& out)
{
    // n is horizontal and square to a-b, so n.(p + t*u - a) = 0 gives t in one division. t may be
    // negative: the whole line counts, not just the side u points to. A horizontal u keeps the
    // height of p. The test below rejects what would divide by almost zero: a and b coincident in
    // plan, or u running along the plane.
    const OdGeVector3d n(-(b.y - a.y), b.x - a.x, 0.0);
    const double den = n.dotProduct(u);
    if (n.length() < gTolerance || std::fabs(den) < 1e-12 * n.length()) return false;
    out = p + u * (n.dotProduct(a - p) / den);
    return true;
}

bool writeTaggedFace(const std::string& layer, const std::vector<OdGePoint3d>& corners, int flags)
{
    const OdGePoint3d& a = corners[0];
    const OdGePoint3d& b = corners[1];
    const OdGePoint3d& c = corners[2];
    // A 3DFACE has four corners, so a triangle repeats its first one here; the tag still lists
    // only the three given.
    const OdGePoint3d& d = corners.size() > 3 ? corners[3] : corners[0];
    // Colour 256 is "by layer". Bit 1 of group 70 hides the edge from the first corner to the
    // second, so the order of the corners decides which edge disappears.
    OdRbList l(odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, static_cast<int16_t>(256), 10, &a.x, 11, &b.x, 12,
                             &c.x, 13, &d.x, 70, static_cast<int16_t>(flags), RTNONE));
    l.append(odutBuildList(-3, 1001, kAppVaultObject, RTNONE));
    for (const OdGePoint3d& p : corners) l.append(odutBuildList(1011, &p.x, RTNONE));
    return gcdbEntMake(l.get()) == RTNORM;
}

} // namespace

dlgVcrociera::dlgVcrociera(CWnd* parent) : CDialog(kIddVcrociera, parent) {}

void dlgVcrociera::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcVcrocieraAngle, angle);
    // At 10 degrees crossVaultSideArc works with h = 85 degrees and at 180 with h = 0, so its
    // cos(h) stays above zero; the least rise keeps the semi-axis b positive. Each DDV call must
    // directly follow the DDX of its own field.
    DDV_MinMaxDouble(dx, angle, 10.0, 180.0);
    DDX_Text(dx, kIdcVcrocieraRise, rise);
    DDV_MinMaxDouble(dx, rise, 0.01, 1000000.0);
    DDX_Text(dx, kIdcVcrocieraHeight, baseHeight);
}

int crossVaultDivisions(double b, double R, double h, double chord)
{
    if (!(chord > 0.0)) return 10;
    const double q = (b + R) * 0.25 * (gPi - 2 * h) / chord;
    // The negated comparison also catches NaN, and the cap comes before the cast because a double
    // beyond the range of int has no defined conversion. With b = R = 100, h = 0 and a chord of 5,
    // q = 200 * 0.25 * 3.1416 / 5 = 31.4, so 31 divisions; a chord of 20 gives 7.9 and so 10.
    if (!(q >= 10.0)) return 10;
    return q >= kMaxDivisions ? kMaxDivisions : static_cast<int>(q);
}

std::vector<OdGePoint3d> crossVaultSideArc(const OdGePoint3d& from, const OdGePoint3d& to, double angle, double rise,
                                           double baseHeight, double chord)
{
    // h is the angle cut off at each foot of the half ellipse. R makes the half span R * cos(h)
    // equal L / 2, and b makes b - b * sin(h) equal the rise. For 90 degrees, L = 10 and rise 1: h
    // = 45 degrees, R = 7.07, b = 3.41, with the feet at 2.41.
    const double h = (gPi - gPi * angle / 180.0) / 2;
    const double L = std::hypot(to.x - from.x, to.y - from.y);
    const double R = (L / 2) / std::cos(h);
    // This is rise / (1 - sin(h)) written with 1 / sin(h), so an h of zero (180 degrees) needs its
    // own branch, where b is the rise itself.
    const double b = std::fabs(h) < kSmall ? rise : rise / std::sin(h) / (1 / std::sin(h) - 1);
    EllipseData e;
    e.center = OdGePoint3d(L / 2, 0, 0);
    // The major axis must be the longer one, so the ratio stays at most 1. When it lies along y
    // the parameter starts a quarter turn elsewhere; the angles are shifted so that both branches
    // begin at the right-hand foot.
    if (R > b) {
        e.majorAxis = OdGeVector3d(R, 0, 0);
        e.ratio = b / R;
        e.startAngle = h;
        e.endAngle = gPi - h;
    } else {
        e.majorAxis = OdGeVector3d(0, b, 0);
        e.ratio = R / b;
        e.startAngle = 1.5 * gPi + h;
        e.endAngle = 2.5 * gPi - h;
    }
    std::vector<OdGePoint3d> points = divideEllipseArcIntoPoints(e, crossVaultDivisions(b, R, h, chord), false);
    if (points.empty()) return points;
    const OdGePoint3d base(from.x, from.y, 0.0);
    // The first point is moved onto `from`, with the arc running towards -x. r1 turns that
    // direction towards `to`, hence the -pi, and r2 then tips the flat arc upright about the side.
    // r2 needs the side's final direction, so the order matters.
    const OdGeVector3d move(from.x - points.front().x, from.y - points.front().y, 0.0);
    const OdGeMatrix3d r1 =
        OdGeMatrix3d::rotation(std::atan2(to.y - from.y, to.x - from.x) - gPi, OdGeVector3d(0, 0, 1), base);
    const OdGeMatrix3d r2 = OdGeMatrix3d::rotation(gPi / 2, OdGeVector3d(from.x - to.x, from.y - to.y, 0.0), base);
    for (OdGePoint3d& p : points) {
        p = p + move;
        p.transformBy(r1);
        p.transformBy(r2);
        p.z += baseHeight;
    }
    return points;
}

void cmdVCROCIERA()
{
    dlgVcrociera dlg;
    getSetupReal(items::kAngle, dlg.angle);
    getSetupReal(items::kRise, dlg.rise);
    getSetupReal(items::kBaseHeight, dlg.baseHeight);
    {
        CResourceScope scope(roofsResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    setSetupReal(items::kAngle, dlg.angle);
    setSetupReal(items::kRise, dlg.rise);
    setSetupReal(items::kBaseHeight, dlg.baseHeight);
    const double chord = getPrintScaleFactor(0);
    std::string layer;
    if (!getSetupString(items::kLayer, layer) || layer.empty()) layer = "3DVOLTE";

    static const char* const kPrompts[] = {"\nPrimo vertice della pianta:", "\nSecondo vertice della pianta:",
                                           "\nTerzo vertice della pianta:", "\nUltimo vertice della pianta:"};
    std::array<OdGePoint3d, 4> p;
    for (int i = 0; i < 4; ++i) {
        double pt[3] = {0, 0, 0};
        // Bit 1 refuses an empty Enter. It holds for one input call only, so it is set again for
        // each vertex.
        gcedInitGet(1, nullptr);
        if (gcedGetPoint(i > 0 ? &p[i - 1].x : nullptr, kPrompts[i], pt) != RTNORM) return;
        p[i] = OdGePoint3d(pt[0], pt[1], 0.0);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (arePointsCoincident(GeomPoint(p[i]), GeomPoint(p[j]), 1)) {
                gcutPrintf("%s", kMsgCoincident);
                return;
            }
    OdGePoint3d K;
    // Opposite sides must not cross and the diagonals must, which leaves convex plans taken in
    // order round the outline. The last test also sets K, the crossing of the diagonals, used by
    // all four sides.
    if (segmentsCross(p[0], p[3], p[1], p[2]) || segmentsCross(p[0], p[1], p[2], p[3]) ||
        !segmentsCross(p[0], p[2], p[1], p[3], &K)) {
        gcutPrintf("%s", kMsgButterfly);
        return;
    }
    registerAppIfMissing(kAppVaultObject);
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (!ensureLayerExists(layer, defs, false, 0.0, false, nullptr)) {
        gcutPrintf("%s", kMsgNotWritten);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const OdGePoint3d &a = p[k], &b = p[(k + 1) % 4];
        const std::vector<OdGePoint3d> arc = crossVaultSideArc(a, b, dlg.angle, dlg.rise, dlg.baseHeight, chord);
        // Groins: the diagonal through this side's start, and the one through its end.
        const OdGePoint3d &pa = p[k], &pc = p[(k + 2) % 4], &qa = p[(k + 1) % 4], &qc = p[(k + 3) % 4];
        // u bisects the directions from K to the two ends of the side and is the sweep direction
        // for the whole side. It is kept horizontal, so each groin point has the height of its arc
        // point.
        OdGeVector3d toA = a - K, toB = b - K;
        toA.z = toB.z = 0;
        OdGeVector3d u = toA / toA.length() + toB / toB.length();
        if (u.length() < 1e-12) continue;
        u = u / u.length();
        for (std::size_t i = 0; i + 1 < arc.size(); ++i) {
            const OdGePoint3d &V = arc[i], &W = arc[i + 1];
            OdGePoint3d X1, X2, Y1, Y2;
            if (!meetVerticalPlane(pa, pc, V, u, X1) || !meetVerticalPlane(qa, qc, V, u, X2) ||
                !meetVerticalPlane(pa, pc, W, u, Y1) || !meetVerticalPlane(qa, qc, W, u, Y2))
                continue;
            // The nearer diagonal is the groin. On a square of side 10 with this side along y = 0,
            // an arc point at x = 2 meets the diagonals at y = 2 and y = 8, and takes 2.
            const bool eOnQ = X2.distanceTo(V) <= X1.distanceTo(V);
            const bool fOnQ = Y2.distanceTo(W) <= Y1.distanceTo(W);
            const OdGePoint3d E = eOnQ ? X2 : X1, F = fOnQ ? Y2 : Y1;
            // A strip whose ends fall on different groins spans the centre, and E-F cuts the
            // corner short of K. A triangle up to K fills it, and both faces hide their common
            // edge E-F.
            const bool triangle = eOnQ != fOnQ;
            if (triangle && !writeTaggedFace(layer, {E, F, OdGePoint3d(K.x, K.y, E.z)}, 1)) {
                gcutPrintf("%s", kMsgNotWritten);
                return;
            }
            if (!writeTaggedFace(layer, {E, F, W, V}, triangle ? 1 : 0)) {
                gcutPrintf("%s", kMsgNotWritten);
                return;
            }
        }
    }
}
