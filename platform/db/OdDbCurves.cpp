/*
 * Stores, files and draws ellipses and splines. Both curves are turned into a list of points, and
 * the same points serve for drawing and for extents, so the two agree with each other but
 * approximate the true curve. An ellipse is evaluated directly from its axes and parameters. A
 * spline is evaluated from control points and knots when these are consistent, else interpolated
 * through its fit points. Field tables drive the filing: the ellipse lists plain fields, while the
 * spline uses hooks because its lists vary in length.
 */
#include "db/OdDbCurves.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "db/OdDbFields.h"
#include "db/OdDbFiler.h"
#include "db/OdDbTableMacros.h"
#include "gi/OdGi.h"

namespace {

// One full turn in radians; also the default end parameter of an ellipse.
constexpr double kTwoPi = 6.283185307179586;

// Points of a whole or partial turn: enough for a plot, a bounded number.
int turnSegments(double sweep)
{
    // A full turn gives 96 segments, a quarter turn 24. A sweep of 0.1 would give 2 and is raised
    // to 4, so short arcs still look curved.
    return std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / kTwoPi * 96)), 4, 96);
}

void addAll(OdGeExtents3d& e, const std::vector<OdGePoint3d>& pts)
{
    // Extends the box point by point; with no points the box stays as the caller made it.
    for (const auto& p : pts) e.addPoint(p);
}

// The cubic curve a spline given by fit points alone passes through them with: parameters by
// chord length, the end tangents where given, else no bending at the ends; 16 points a span.
std::vector<OdGePoint3d> interpolateFitPoints(const std::vector<OdGePoint3d>& given, const OdGeVector3d& startTangent,
                                              const OdGeVector3d& endTangent)
{
    // Consecutive points that coincide are dropped, because each chord length is a divisor below.
    // Equal points that are not neighbours, as in a closed curve, stay.
    std::vector<OdGePoint3d> fit;
    for (const auto& q : given)
        if (fit.empty() || (q - fit.back()).length() > 1e-12) fit.push_back(q);
    const std::size_t n = fit.size();
    // With fewer than two distinct points there is no span to interpolate, so the input goes back
    // unchanged.
    if (n < 2) return given;
    std::vector<double> h(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) h[i] = (fit[i + 1] - fit[i]).length();
    const bool clampStart = !startTangent.isZeroLength(), clampEnd = !endTangent.isZeroLength();
    // The parameter is chord length, so a tangent is a slope per unit of length and only its
    // direction counts.
    const OdGeVector3d d0 = clampStart ? startTangent.normal() : OdGeVector3d();
    const OdGeVector3d d1 = clampEnd ? endTangent.normal() : OdGeVector3d();
    // Second derivatives at the fit points, one tridiagonal system for each coordinate.
    std::array<std::vector<double>, 3> m;
    for (int c = 0; c < 3; ++c) {
        auto y = [&](std::size_t i) { return c == 0 ? fit[i].x : c == 1 ? fit[i].y : fit[i].z; };
        const double t0 = c == 0 ? d0.x : c == 1 ? d0.y : d0.z, t1 = c == 0 ? d1.x : c == 1 ? d1.y : d1.z;
        // The rows start as b = 1 with the rest 0, which makes the second derivative 0. An end
        // without a tangent keeps that row and so has no bending there.
        std::vector<double> a(n, 0), b(n, 1), cc(n, 0), r(n, 0);
        if (clampStart) {
            b[0] = 2 * h[0];
            cc[0] = h[0];
            r[0] = 6 * ((y(1) - y(0)) / h[0] - t0);
        }
        // Each inner row makes the slopes of the two adjoining spans equal at their shared point.
        // For y values 0, 1, 0 with both chords 1 and free ends, b is 4 and r is 6 * (-1 - 1) =
        // -12, so the second derivative in the middle is -3.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            a[i] = h[i - 1];
            b[i] = 2 * (h[i - 1] + h[i]);
            cc[i] = h[i];
            r[i] = 6 * ((y(i + 1) - y(i)) / h[i] - (y(i) - y(i - 1)) / h[i - 1]);
        }
        if (clampEnd) {
            a[n - 1] = h[n - 2];
            b[n - 1] = 2 * h[n - 2];
            r[n - 1] = 6 * (t1 - (y(n - 1) - y(n - 2)) / h[n - 2]);
        }
        // Forward elimination removes the entry left of the diagonal, using the row above in its
        // already reduced form, so the rows must go in rising order. The diagonal outweighs its
        // neighbours in each row, so no pivot becomes zero and no row exchange is needed.
        for (std::size_t i = 1; i < n; ++i) {
            const double k = a[i] / b[i - 1];
            b[i] -= k * cc[i - 1];
            r[i] -= k * r[i - 1];
        }
        m[c].assign(n, 0);
        m[c][n - 1] = r[n - 1] / b[n - 1];
        // Back substitution from the last row but one down to row 0; the test before the decrement
        // keeps the unsigned index from wrapping.
        for (std::size_t i = n - 1; i-- > 0;) m[c][i] = (r[i] - cc[i] * m[c][i + 1]) / b[i];
    }
    constexpr int kSpan = 16;
    std::vector<OdGePoint3d> out;
    out.reserve((n - 1) * kSpan + 1);
    // Only the first point is added here; each span then starts at s = 1, so shared points appear
    // once. Three fit points give 2 * 16 + 1 = 33 points.
    out.push_back(fit[0]);
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int s = 1; s <= kSpan; ++s) {
            // The distances from the start and the end of the span. In the example with y values
            // 0, 1, 0, halfway through the first span both are 0.5 and y is -0.0625 + 0.75 =
            // 0.6875.
            const double u = h[i] * s / kSpan, v = h[i] - u;
            double xyz[3];
            for (int c = 0; c < 3; ++c) {
                const double y0 = c == 0 ? fit[i].x : c == 1 ? fit[i].y : fit[i].z;
                const double y1 = c == 0 ? fit[i + 1].x : c == 1 ? fit[i + 1].y : fit[i + 1].z;
                const double m0 = m[c][i], m1 = m[c][i + 1];
                xyz[c] = (m0 * v * v * v + m1 * u * u * u) / (6 * h[i]) + (y0 / h[i] - m0 * h[i] / 6) * v +
                         (y1 / h[i] - m1 * h[i] / 6) * u;
            }
            out.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
    return out;
}

} // namespace

// ---- ELLIPSE ----------------------------------------------------------------------------------

ODRX_DEFINE_MEMBERS(OdDbEllipse, OdDbCurve, "ELLIPSE", "AcDbEllipse")
template <>
struct OdDbFiling<OdDbEllipse> {
    // The numbers are DXF group codes, followed by the defaults: a unit major axis along X, ratio
    // 1 and a full turn, which together make a unit circle.
    static inline const OdDbFieldTable kEllipse{
        "AcDbEllipse",
        {ODFLD(10, Point3d, &OdDbEllipse::m_center, 0), ODFLD(11, Vector3d, &OdDbEllipse::m_major, 1, 0, 0),
         ODFLDF(210, Vector3d, &OdDbEllipse::m_normal, kFfOptional, 0, 0, 1),
         ODFLD(40, Double, &OdDbEllipse::m_ratio, 1), ODFLD(41, Double, &OdDbEllipse::m_start, 0),
         ODFLD(42, Double, &OdDbEllipse::m_end, kTwoPi)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbEllipse, &OdDbEntity::entityTable(), &OdDbFiling<OdDbEllipse>::kEllipse)

OdResult OdDbEllipse::set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& majorAxis,
                          double radiusRatio, double startParam, double endParam)
{
    // The ratio test is written as a negated range so that a NaN fails it too. A ratio above 1 is
    // refused because the first axis must be the longer one.
    if (majorAxis.isZeroLength() || normal.isZeroLength() || !(radiusRatio > 0 && radiusRatio <= 1) ||
        !std::isfinite(startParam) || !std::isfinite(endParam))
        return eInvalidInput;
    assertWriteEnabled();
    m_center = center;
    m_normal = normal.normal();
    // The major axis lies in the plane of the normal.
    m_major = majorAxis - m_normal * m_normal.dotProduct(majorAxis);
    if (m_major.isZeroLength()) return eInvalidInput;
    m_ratio = radiusRatio;
    m_start = startParam;
    m_end = endParam;
    return eOk;
}

// The parameter is not the angle seen from the centre unless the ratio is 1. With major axis (4,
// 0, 0), ratio 0.5 and normal Z, the minor axis is (0, 2, 0), and a parameter of a quarter of pi
// gives about (2.83, 1.41), not a point on the diagonal.
OdGePoint3d OdDbEllipse::pointAt(double t) const
{
    assertReadEnabled();
    OdGeVector3d minor = m_normal.crossProduct(m_major) * m_ratio;
    return m_center + m_major * std::cos(t) + minor * std::sin(t);
}

bool OdDbEllipse::isClosed() const
{
    assertReadEnabled();
    // Equal start and end parameters count as a full ellipse, not as an empty arc.
    return std::fabs(std::fabs(m_end - m_start) - kTwoPi) < 1e-9 || m_end == m_start;
}

namespace {
std::vector<OdGePoint3d> ellipsePoints(const OdDbEllipse& e)
{
    double a = e.startParam(), b = e.endParam();
    // An arc may run past the zero parameter. From 1.5 pi to 0.5 pi the end becomes 2.5 pi, a
    // sweep of pi, which gives 48 segments and 49 points.
    if (b <= a) b += kTwoPi;
    // Sets an exact full turn, also where the end was one turn below the start and the step above
    // only brought it level.
    if (e.isClosed()) b = a + kTwoPi;
    int n = turnSegments(b - a);
    std::vector<OdGePoint3d> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) pts.push_back(e.pointAt(a + (b - a) * i / n));
    return pts;
}
} // namespace

OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& m)
{
    // Under unequal scaling the two axes would in general no longer be perpendicular, and a major
    // axis with a ratio could not describe the result.
    if (!m.isUniScaledOrtho()) return eCannotScaleNonUniformly;
    assertWriteEnabled();
    // The minor axis is not stored, so it must be worked out from the old normal and major axis
    // before either changes.
    OdGeVector3d minor = m_normal.crossProduct(m_major) * m_ratio;
    OdGeVector3d major2 = m * m_major, minor2 = m * minor;
    m_center = m * m_center;
    m_major = major2;
    // A mirror turns the plane over: the normal follows the axes so parameters keep their points.
    OdGeVector3d n = major2.crossProduct(minor2);
    // Mirroring X for a major axis along X and normal Z gives axes along -X and +Y, whose cross
    // product points to -Z. From that normal and the new major axis, pointAt derives the minor
    // axis along +Y again.
    if (!n.isZeroLength()) m_normal = n.normal();
    return eOk;
}

OdResult OdDbEllipse::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    // The box encloses the sampled points, so it can fall slightly short where an extreme lies
    // between two samples.
    addAll(e, ellipsePoints(*this));
    return e.isValidExtents() ? eOk : eInvalidExtents;
}

bool OdDbEllipse::subWorldDraw(OdGiWorldDraw* wd) const
{
    std::vector<OdGePoint3d> pts = ellipsePoints(*this);
    wd->geometry().polyline(static_cast<int32_t>(pts.size()), pts.data(), &m_normal);
    return true;
}

// ---- SPLINE -----------------------------------------------------------------------------------

ODRX_DEFINE_MEMBERS(OdDbSpline, OdDbCurve, "SPLINE", "AcDbSpline")
template <>
struct OdDbFiling<OdDbSpline> {

    // Knots, weights, control and fit points repeat; their counts come first.
    static void splineOut(const OdDbObject* o, OdDbDxfFiler* f)
    {
        // A zero normal means that no plane is recorded, and the group is then left out.
        auto* s = static_cast<const OdDbSpline*>(o);
        if (!s->m_normal.isZeroLength()) f->wrVector3d(210, s->m_normal);
        // Bit 4 marks weights and is derived here from the list, not stored: flags 1 with weights
        // are written as 5, and the reader strips the bit back to 1.
        f->wrInt16(70, static_cast<int16_t>(s->m_flags | (s->m_weights.empty() ? 0 : 4)));
        f->wrInt16(71, s->m_degree);
        f->wrInt16(72, static_cast<int16_t>(s->m_knots.size()));
        f->wrInt16(73, static_cast<int16_t>(s->m_ctrl.size()));
        f->wrInt16(74, static_cast<int16_t>(s->m_fit.size()));
        f->wrDouble(42, s->m_knotTol);
        f->wrDouble(43, s->m_ctrlTol);
        if (!s->m_fit.empty()) f->wrDouble(44, s->m_fitTol);
        if (!s->m_startTangent.isZeroLength()) f->wrVector3d(12, s->m_startTangent);
        if (!s->m_endTangent.isZeroLength()) f->wrVector3d(13, s->m_endTangent);
        for (double k : s->m_knots) f->wrDouble(40, k);
        for (double w : s->m_weights) f->wrDouble(41, w);
        for (const auto& p : s->m_ctrl) f->wrPoint3d(10, p);
        for (const auto& p : s->m_fit) f->wrPoint3d(11, p);
    }

    static bool splineIn(OdDbObject* o, OdDbDxfFiler* f, int code)
    {
        auto* s = static_cast<OdDbSpline*>(o);
        // The start call only arms the flag. The old lists are dropped at the first knot, weight
        // or point, so reading into a used spline does not append to its former data, and input
        // without such groups leaves the lists alone.
        if (code == kOdDbReadStart) {
            s->m_readFresh = true;
            return false;
        }
        if (s->m_readFresh && (code == 40 || code == 41 || code == 10 || code == 11)) {
            s->m_knots.clear();
            s->m_weights.clear();
            s->m_ctrl.clear();
            s->m_fit.clear();
            // Cleared at once, or each later value would wipe out the ones read before it.
            s->m_readFresh = false;
        }
        switch (code) {
        case 210:
            s->m_normal = f->rdVector3d();
            return true;
        case 70:
            s->m_flags = static_cast<int16_t>(f->rdInt16() & ~4);
            return true;
        case 71:
            s->m_degree = f->rdInt16();
            return true;
        case 72:
        case 73:
        case 74:
            f->rdInt16(); // the counts follow from the groups themselves
            return true;
        case 42:
            s->m_knotTol = f->rdDouble();
            return true;
        case 43:
            s->m_ctrlTol = f->rdDouble();
            return true;
        case 44:
            s->m_fitTol = f->rdDouble();
            return true;
        case 12:
            s->m_startTangent = f->rdVector3d();
            return true;
        case 13:
            s->m_endTangent = f->rdVector3d();
            return true;
        case 40:
            s->m_knots.push_back(f->rdDouble());
            return true;
        case 41:
            s->m_weights.push_back(f->rdDouble());
            return true;
        case 10:
            s->m_ctrl.push_back(f->rdPoint3d());
            return true;
        case 11:
            s->m_fit.push_back(f->rdPoint3d());
            return true;
        default:
            // False tells the caller that the group was not consumed here.
            return false;
        }
    }

    // The order of fields must match splineDwgIn exactly, as the stream has no group codes. Each
    // list is preceded by its length.
    static void splineDwgOut(const OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* s = static_cast<const OdDbSpline*>(o);
        f->wrVector3d(s->m_normal);
        f->wrInt16(s->m_flags);
        f->wrInt16(s->m_degree);
        f->wrDouble(s->m_knotTol);
        f->wrDouble(s->m_ctrlTol);
        f->wrDouble(s->m_fitTol);
        f->wrVector3d(s->m_startTangent);
        f->wrVector3d(s->m_endTangent);
        auto reals = [&](const std::vector<double>& v) {
            f->wrInt32(static_cast<int32_t>(v.size()));
            for (double d : v) f->wrDouble(d);
        };
        auto points = [&](const std::vector<OdGePoint3d>& v) {
            f->wrInt32(static_cast<int32_t>(v.size()));
            for (const auto& p : v) f->wrPoint3d(p);
        };
        reals(s->m_knots);
        reals(s->m_weights);
        points(s->m_ctrl);
        points(s->m_fit);
    }

    static void splineDwgIn(OdDbObject* o, OdDbDwgFiler* f)
    {
        auto* s = static_cast<OdDbSpline*>(o);
        s->m_normal = f->rdVector3d();
        s->m_flags = f->rdInt16();
        s->m_degree = f->rdInt16();
        s->m_knotTol = f->rdDouble();
        s->m_ctrlTol = f->rdDouble();
        s->m_fitTol = f->rdDouble();
        s->m_startTangent = f->rdVector3d();
        s->m_endTangent = f->rdVector3d();
        auto count = [&]() {
            int32_t n = f->rdInt32();
            // Bounds a list at 16777216 entries, so a damaged length cannot start a huge read. A
            // bad length sets the filer's error and counts as 0, which leaves this list empty and
            // stops the later ones as well.
            if (n < 0 || n > (1 << 24)) {
                f->setFilerStatus(eFilerError);
                return 0;
            }
            return n;
        };
        auto reals = [&](std::vector<double>& v) {
            v.clear();
            // The status is tested on each turn, so the loop ends as soon as the input fails
            // instead of running through the whole announced length.
            for (int32_t i = 0, n = count(); i < n && f->filerStatus() == eOk; ++i) v.push_back(f->rdDouble());
        };
        auto points = [&](std::vector<OdGePoint3d>& v) {
            v.clear();
            for (int32_t i = 0, n = count(); i < n && f->filerStatus() == eOk; ++i) v.push_back(f->rdPoint3d());
        };
        reals(s->m_knots);
        reals(s->m_weights);
        points(s->m_ctrl);
        points(s->m_fit);
    }

    static inline const OdDbFieldTable kSpline{"AcDbSpline", {ODHOOK(splineOut, splineIn, splineDwgOut, splineDwgIn)}};
};
ODDB_DEFINE_TABLE_MEMBERS(OdDbSpline, &OdDbEntity::entityTable(), &OdDbFiling<OdDbSpline>::kSpline)

OdResult OdDbSpline::setNurbsData(int degree, const std::vector<OdGePoint3d>& ctrl, const std::vector<double>& knots,
                                  const std::vector<double>& weights, bool closed)
{
    // The knot count must be control points plus degree plus 1: a cubic with 4 control points
    // needs 8 knots. Knots may repeat but not decrease. Weights are either absent or one for each
    // control point.
    if (degree < 1 || degree > 25 || ctrl.size() < static_cast<std::size_t>(degree) + 1 ||
        knots.size() != ctrl.size() + static_cast<std::size_t>(degree) + 1 ||
        (!weights.empty() && weights.size() != ctrl.size()) || !std::is_sorted(knots.begin(), knots.end()))
        return eInvalidInput;
    for (double w : weights)
        if (!(w > 0)) return eInvalidInput;
    assertWriteEnabled();
    m_degree = static_cast<int16_t>(degree);
    m_ctrl = ctrl;
    m_knots = knots;
    m_weights = weights;
    // Control data replace the fit points, so a spline holds one definition or the other after a
    // set call.
    m_fit.clear();
    // Bit 1 holds the closed state; the other flags are kept.
    m_flags = static_cast<int16_t>((m_flags & ~1) | (closed ? 1 : 0));
    return eOk;
}

OdResult OdDbSpline::setFitPoints(const std::vector<OdGePoint3d>& fit)
{
    if (fit.size() < 2) return eInvalidInput;
    assertWriteEnabled();
    m_fit = fit;
    // With the control data gone, sample() fails in sampleSpline and turns to interpolation
    // through the fit points.
    m_ctrl.clear();
    m_knots.clear();
    m_weights.clear();
    return eOk;
}

bool sampleSpline(int p, const std::vector<OdGePoint3d>& ctrl, const std::vector<double>& knots,
                  const std::vector<double>& weights, std::vector<OdGePoint3d>& out)
{
    // Checks the sizes here again, because data that came from a file did not pass through
    // setNurbsData. On false the output is untouched, and the caller chooses another way.
    const std::size_t n = ctrl.size();
    const bool usable = p >= 1 && n >= static_cast<std::size_t>(p) + 1 && knots.size() == n + p + 1 &&
                        (weights.empty() || weights.size() == n) && knots[p] < knots[n];
    if (!usable) return false;
    // de Boor's algorithm, homogeneous for rational splines, over the knots' own range.
    const double t0 = knots[p], t1 = knots[n];
    // Eight steps for each control point, at least 16 and at most 4096: 4 control points give 32
    // steps and 33 points, and the ceiling is reached at 512 control points.
    const std::size_t steps = std::min<std::size_t>(4096, std::max<std::size_t>(16, n * 8));
    out.clear();
    out.reserve(steps + 1);
    std::vector<double> dx(p + 1), dy(p + 1), dz(p + 1), dw(p + 1);
    for (std::size_t s = 0; s <= steps; ++s) {
        double t = t0 + (t1 - t0) * static_cast<double>(s) / static_cast<double>(steps);
        // Finds the knot span that contains t. The search stops at n - 1, so the end parameter is
        // evaluated in the last span and not beyond it.
        std::size_t k = p;
        while (k + 1 < n && knots[k + 1] <= t) ++k;
        for (int j = 0; j <= p; ++j) {
            const std::size_t i = k - p + j;
            // Coordinates are multiplied by their weight first; plain splines use weight 1 and
            // take the same path.
            double w = weights.empty() ? 1 : weights[i];
            dx[j] = ctrl[i].x * w;
            dy[j] = ctrl[i].y * w;
            dz[j] = ctrl[i].z * w;
            dw[j] = w;
        }
        // Each round blends neighbouring values, and the point ends up in slot p. The inner index
        // runs downwards because slot j needs slot j - 1 from the previous round.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const std::size_t i = k - p + j;
                double den = knots[i + p - r + 1] - knots[i];
                // Repeated knots can make the interval zero; the factor 0 then avoids a division
                // by zero. For degree 1, knots 0, 0, 1, 1 and x values 0 and 10, t = 0.25 gives a
                // = 0.25 and x = 2.5.
                double a = den > 0 ? (t - knots[i]) / den : 0;
                dx[j] = (1 - a) * dx[j - 1] + a * dx[j];
                dy[j] = (1 - a) * dy[j - 1] + a * dy[j];
                dz[j] = (1 - a) * dz[j - 1] + a * dz[j];
                dw[j] = (1 - a) * dw[j - 1] + a * dw[j];
            }
        // Dividing by the blended weight returns from homogeneous to ordinary coordinates.
        double w = dw[p] != 0 ? dw[p] : 1;
        out.emplace_back(dx[p] / w, dy[p] / w, dz[p] / w);
    }
    return true;
}

std::vector<OdGePoint3d> OdDbSpline::sample() const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> out;
    // Control data win over fit points when both are present, as they may be after reading. With
    // neither usable knots nor fit points, the control points themselves stand in for the curve.
    if (!sampleSpline(m_degree, m_ctrl, m_knots, m_weights, out))
        return m_fit.empty() ? m_ctrl : interpolateFitPoints(m_fit, m_startTangent, m_endTangent);
    return out;
}

OdResult OdDbSpline::transformBy(const OdGeMatrix3d& m)
{
    assertWriteEnabled();
    // Moving the control points moves the whole curve, so knots and weights stay as they are, even
    // under unequal scaling.
    for (auto& q : m_ctrl) q = m * q;
    for (auto& q : m_fit) q = m * q;
    m_startTangent = m * m_startTangent;
    m_endTangent = m * m_endTangent;
    if (!m_normal.isZeroLength()) {
        OdGeVector3d n = m * m_normal;
        // Under unequal scaling a transformed normal need not stay perpendicular to the plane, so
        // it is reset to zero, which the DXF writer treats as no normal.
        m_normal = m.isUniScaledOrtho() && !n.isZeroLength() ? n.normal() : OdGeVector3d();
    }
    return eOk;
}

OdResult OdDbSpline::getGeomExtents(OdGeExtents3d& e) const
{
    assertReadEnabled();
    e = OdGeExtents3d();
    addAll(e, sample());
    return e.isValidExtents() ? eOk : eInvalidExtents;
}

bool OdDbSpline::subWorldDraw(OdGiWorldDraw* wd) const
{
    std::vector<OdGePoint3d> pts = sample();
    // A spline with fewer than two points draws nothing but still counts as drawn.
    if (pts.size() >= 2) wd->geometry().polyline(static_cast<int32_t>(pts.size()), pts.data());
    return true;
}

void odDbRegisterCurveClasses()
{
    // The array only serves to call desc() for both classes; its contents are not used.
    OdRxClass* all[] = {OdDbEllipse::desc(), OdDbSpline::desc()};
    (void)all;
}
