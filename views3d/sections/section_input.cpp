/*
 * Asks where the section plane lies and leaves the resulting view matrix in the engine's V.
 * askSectionInput chooses the road from the first answer: a point starts a two-point line, Enter
 * asks for a section symbol, and a keyword takes the current screen view or an axonometric section
 * of a symbol. Symbols are first reduced by sectionSymbolOf to origin, x point, y point and
 * observer. All the roads end in the local buildViewMatrixFromPoints, which adds the reference
 * point and distance that the Vista and Prt modes need. Axonometric sections also fill Vinv and W,
 * once V is known.
 */
#include "views3d/sections/section_input.h"

#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/hostutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "views3d/sections/sezione.h"

namespace sections {

namespace {

constexpr const char* kPromptFirst = "\nPrimo punto della linea di sezione, Invio per selezionare oggetto sezione "
                                     "[Vista/Prt/sezione in Assonometria]:";
constexpr const char* kPromptSecond = "\nSecondo punto della linea di sezione:";
constexpr const char* kPromptObserver = "\nPunto di osservazione:";
constexpr const char* kPromptSymbol = "\nSelezionare oggetto sezione:";
constexpr const char* kMsgSamePoints = "\nSelezionare due punti non coincidenti";
constexpr const char* kMsgNoSymbol = "\nOggetto non è un simbolo sezione";
constexpr const char* kMsgBadSymbol = "\nOggetto sezione non valido";
constexpr const char* kMsgEmptyDrawing = "\nIl disegno è vuoto, non è utile usare questo comando";

constexpr double kHalfPi = 1.5707963267948966;

// The point at a plan distance and direction from base, with the base's z.
OdGePoint3d polar(const OdGePoint3d& base, double angle, double distance)
{
    // The address of x is passed as a point of three doubles, which relies on x, y and z lying one
    // after the other in OdGePoint3d.
    OdGePoint3d p;
    gcutPolar(&base.x, angle, distance, &p.x);
    return p;
}

double angleOf(const OdGePoint3d& from, const OdGePoint3d& to) { return gcutAngle(&from.x, &to.x); }

OdGePoint3d raised(const OdGePoint3d& p, double dz) { return {p.x, p.y, p.z + dz}; }

bool isSectionSymbolName(const ParametricObjectData& o)
{
    return o.isDefinition("TMS_SEZ") || o.isDefinition("TMS_SEZ2") || o.isDefinition("TMS_SEZS");
}

// The axes of the current view of the screen in world coordinates: its origin and the ends of
// its x and y unit vectors.
bool currentViewAxes(OdGePoint3d& o, OdGePoint3d& x, OdGePoint3d& y)
{
    resbuf from{nullptr, RTSHORT, {}}, to{nullptr, RTSHORT, {}};
    // Code 2 is the display system of the current viewport and code 0 the world. The fourth
    // argument 0 makes each value a point, not a displacement, so x and y come back as ends of the
    // unit vectors with the origin's offset included.
    from.resval.rint = 2;
    to.resval.rint = 0;
    const double p0[3] = {0, 0, 0}, px[3] = {1, 0, 0}, py[3] = {0, 1, 0};
    return gcedTrans(p0, &from, &to, 0, &o.x) == RTNORM && gcedTrans(px, &from, &to, 0, &x.x) == RTNORM &&
           gcedTrans(py, &from, &to, 0, &y.x) == RTNORM;
}

// W of an axonometric section: the current screen view in front of the whole drawing.
bool buildScreenMatrix(CSezione& engine, OdGePoint3d observer)
{
    // observer is a copy because the matrix builder takes it by non-const reference.
    OdGePoint3d o, x, y;
    return currentViewAxes(o, x, y) && buildViewMatrixFromPoints(o, x, y, observer, ViewMatrixMode::Vista, engine.W);
}

bool setAxonometric(CSezione& engine, const OdGePoint3d& observer)
{
    // V must be built before this call. The flag is raised only when both matrices are there, so
    // after a failure the engine can still be used as a plain section.
    if (!invertMatrix4(&engine.V, &engine.Vinv) || !buildScreenMatrix(engine, observer)) return false;
    engine.axonometric = true;
    return true;
}

// The plane of a stepped symbol: through the end of its line on the side of the deeper part,
// x along the symbol's direction.
bool buildSteppedMatrix(CSezione& engine, SectionSymbol s)
{
    // For a stepped symbol yPoint.x is no coordinate but the signed depth; its sign picks the end
    // of the line the plane goes through.
    const double d = s.yPoint.x;
    engine.stepDepth = d;
    OdGePoint3d base, reference;
    if (d < 0.0) {
        base = s.origin;
        // Both branches give a reference in the symbol's own direction. With insertion point (0,
        // 0), rotation 0 and d = -4, origin is (0, 2), the angle from xPoint is 90 degrees and the
        // reference is (10, 2). With d = 4 the base is (0, -2), the angle is -90 and the reference
        // is (10, -2).
        reference = polar(s.origin, angleOf(s.xPoint, s.origin) - kHalfPi, 10.0);
    } else {
        base = s.xPoint;
        reference = polar(s.xPoint, angleOf(s.origin, s.xPoint) + kHalfPi, 10.0);
    }
    if (!buildViewMatrixFromPoints(base, reference, raised(base, 10.0), s.observer, ViewMatrixMode::Points, engine.V))
        return false;
    engine.stepped = true;
    // The step point is xPoint for either sign of the depth, even when the plane itself goes
    // through origin.
    engine.stepPoint = s.xPoint;
    return true;
}

// The two-point road: the line P1-P2 and the observer's side.
bool sectionFromLine(CSezione& engine, OdGePoint3d p1)
{
    OdGePoint3d p2, e;
    // The settings of gcedInitGet hold for the next input call only, so they are given again
    // before each prompt. Enter is let through here and ends the command, as any answer but a
    // point does.
    gcedInitGet(0, nullptr);
    if (gcedGetPoint(&p1.x, kPromptSecond, &p2.x) != RTNORM) return false;
    // The section line is worked out in plan; heights of the picked points are dropped before the
    // distance test.
    p1.z = p2.z = 0.0;
    if (p1.distanceTo(p2) < kGeomEpsilon) {
        gcutPrintf("%s", kMsgSamePoints);
        return false;
    }
    gcedGrDraw(&p1.x, &p2.x, 1, 0);
    gcedInitGet(0, nullptr);
    if (gcedGetPoint(nullptr, kPromptObserver, &e.x) != RTNORM) return false;
    e.z = 0.0;
    OdGePoint3d foot;
    copyPoint(&foot.x, projectPointOnLine2d(e, p1, p2));
    // An observer on the line, or on its extension, has no side to look from and is refused.
    if (e.distanceTo(foot) < kGeomEpsilon) {
        gcutPrintf("%s", kMsgSamePoints);
        return false;
    }
    // P1 on the observer's left, so that the view is not mirrored.
    if (getAngleBetweenDirections(e, p2, e, p1) > gPi) std::swap(p1, p2);
    // Seen from (5, -5), the line (0, 0)-(10, 0) keeps its order, as p1 lies 90 degrees
    // counter-clockwise from p2. Entered the other way it gives 270 and has been swapped by now.
    // The raised third point makes the plane vertical.
    return buildViewMatrixFromPoints(p1, p2, raised(p1, 100.0), e, ViewMatrixMode::Points, engine.V);
}

bool sectionFromSymbol(CSezione& engine)
{
    SectionSymbol s = readSectionSymbol();
    switch (s.kind) {
    case SectionSymbolKind::None:
        return false;
    case SectionSymbolKind::Stepped:
        return buildSteppedMatrix(engine, s);
    case SectionSymbolKind::Vertical:
        return buildViewMatrixFromPoints(s.origin, s.xPoint, s.yPoint, s.observer, ViewMatrixMode::Points, engine.V);
    case SectionSymbolKind::Inclined:
        if (!buildViewMatrixFromPoints(s.origin, s.xPoint, s.yPoint, s.observer, ViewMatrixMode::Points, engine.V))
            return false;
        // Shown in the current 3-D view when that can be had; else as a plain section.
        setAxonometric(engine, s.observer);
        return true;
    }
    return false;
}

bool axonometricSection(CSezione& engine)
{
    SectionSymbol s = readSectionSymbol();
    if (s.kind == SectionSymbolKind::None) return false;
    if (s.kind == SectionSymbolKind::Stepped) {
        if (!buildSteppedMatrix(engine, s)) return false;
    } else if (!buildViewMatrixFromPoints(s.origin, s.xPoint, s.yPoint, s.observer, ViewMatrixMode::Points,
                                          engine.V)) {
        return false;
    }
    // Without the screen view the view would be drawn through an identity W: refused.
    return setAxonometric(engine, s.observer);
}

// Vista and Prt: the current screen view, the plane in front of the drawing or of PRT_ORIGINE.
bool sectionFromScreen(CSezione& engine, ViewMatrixMode mode)
{
    // Here the screen view becomes V itself, while an axonometric section keeps the symbol's plane
    // in V and puts the screen view in W.
    engine.axonometric = false;
    OdGePoint3d o, x, y, e;
    return currentViewAxes(o, x, y) && buildViewMatrixFromPoints(o, x, y, e, mode, engine.V);
}

} // namespace

SectionSymbol sectionSymbolOf(const ParametricObjectData& object)
{
    SectionSymbol s;
    const OdGePoint3d at(object.position[0], object.position[1], object.position[2]);
    const double r = object.rotation;
    if (object.isDefinition("TMS_SEZ")) {
        // With rotation 0 at (0, 0, 0) the points are x (10, 0, 0), y (0, 0, 100) and observer (0,
        // -10, 0): a vertical plane seen from the right-hand side of its direction.
        s.kind = SectionSymbolKind::Vertical;
        s.origin = at;
        s.xPoint = polar(at, r, 10.0);
        s.observer = polar(at, r - kHalfPi, 10.0);
        s.yPoint = raised(at, 100.0);
    } else if (object.isDefinition("TMS_SEZ2")) {
        // kind is set only after the parameters are found, so this early return still means None.
        if (object.count(42) == 0) {
            gcutPrintf("%s", kMsgBadSymbol);
            return s;
        }
        const double d = object.parameter(42), half = std::fabs(d) / 2.0;
        s.kind = SectionSymbolKind::Stepped;
        s.yPoint = OdGePoint3d(d, 0.0, 0.0);
        s.origin = polar(at, r + kHalfPi, half);
        s.xPoint = polar(at, r - kHalfPi, half);
        // The observer stands at twice the depth from the insertion point, beyond both ends of the
        // line: for a depth of 4 the ends are 2 away and the observer 8.
        s.observer = polar(at, r - kHalfPi, 4.0 * half);
    } else if (object.isDefinition("TMS_SEZS")) {
        double h = 0.0, a = 0.0;
        bool height = false, inclination = false;
        int matches = 0;
        for (const auto& [number, value] : object.parameters) {
            if (number == 38) {
                h = value;
                height = true;
            } else if (number == 39) {
                a = value * gPi / 180.0;
                inclination = true;
            } else {
                continue;
            }
            // The search ends at the second match. If both were the same number, one of the two
            // flags is still false and the symbol is refused below.
            if (++matches == 2) break;
        }
        if (!height || !inclination) {
            gcutPrintf("%s", kMsgBadSymbol);
            return s;
        }
        s.kind = SectionSymbolKind::Inclined;
        s.origin = raised(at, h);
        s.xPoint = polar(s.origin, r, 1.0);
        // The y axis is a unit vector tilted up by the inclination. For 30 degrees and rotation 0
        // it is (0, 0.866, 0.5), and the cross product puts the observer at (0, -0.5, 0.866) from
        // the origin. At 90 degrees the plane is vertical and the observer is on the same side as
        // for TMS_SEZ.
        s.yPoint = polar(s.origin, r + kHalfPi, std::cos(a));
        s.yPoint.z = s.origin.z + std::sin(a);
        s.observer = s.origin + (s.xPoint - s.origin).crossProduct(s.yPoint - s.origin);
    }
    return s;
}

SectionSymbol readSectionSymbol()
{
    for (;;) {
        gcedInitGet(RSG_NONULL, nullptr);
        ads_name ent;
        double picked[3];
        const int st = gcedEntSel(kPromptSymbol, ent, picked);
        // A pick that hits nothing gives RTERROR and the prompt is repeated; any other failure,
        // such as a cancel, ends with kind None.
        if (st == RTERROR) continue;
        if (st != RTNORM) return {};
        ParametricObjectData object;
        if (!readParametricObjectData(ent, object) || !isSectionSymbolName(object)) {
            gcutPrintf("%s", kMsgNoSymbol);
            continue;
        }
        // A symbol of the right name is final: if it lacks parameters, None is returned without
        // asking again.
        return sectionSymbolOf(object);
    }
}

bool buildViewMatrixFromPoints(OdGePoint3d& origin, OdGePoint3d& xPoint, const OdGePoint3d& yPoint,
                               OdGePoint3d& observer, ViewMatrixMode mode, Matrix4x4& out)
{
    ViewPlaneReference reference;
    if (mode == ViewMatrixMode::Vista) {
        OdGePoint3d lo, hi;
        // In an empty drawing EXTMIN is larger than EXTMAX, which the comparison of the x values
        // detects.
        if (getSetPointSysVar("EXTMIN", nullptr, &lo.x) != RTNORM ||
            getSetPointSysVar("EXTMAX", nullptr, &hi.x) != RTNORM || lo.x > hi.x) {
            gcutPrintf("%s", kMsgEmptyDrawing);
            return false;
        }
        reference.point = lo;
        // The distance is the diagonal of the extents: for (0, 0, 0) to (3, 4, 12) it is 13.
        reference.distance = lo.distanceTo(hi);
    } else if (mode == ViewMatrixMode::Prt) {
        SetupPoint p;
        getSetupPoint(kSetupPRT_ORIGINE, p);
        reference.point = OdGePoint3d(p.x, p.y, p.z);
        if (!getSetupReal(kSetupPRITAGLIOZMAX, reference.distance)) reference.distance = 150.0;
    }
    // The leading :: selects the shared builder; without it the function would call itself or not
    // compile. In Points mode the reference is passed as constructed.
    return ::buildViewMatrixFromPoints(origin, xPoint, yPoint, observer, mode, reference, out);
}

bool CSezione::askSectionInput()
{
    // The capitals let V, P and A stand for the keywords. Enter is allowed because no flag forbids
    // it, and it arrives as RTNONE.
    gcedInitGet(0, "Vista Prt Assonometria");
    OdGePoint3d p1;
    const int st = gcedGetPoint(nullptr, kPromptFirst, &p1.x);
    if (st == RTNORM) return sectionFromLine(*this, p1);
    if (st == RTNONE) return sectionFromSymbol(*this);
    if (st != RTKWORD) return false;
    std::string keyword;
    gcedGetInput(keyword);
    if (keyword == "Assonometria") return axonometricSection(*this);
    return sectionFromScreen(*this, keyword == "Vista" ? ViewMatrixMode::Vista : ViewMatrixMode::Prt);
}

} // namespace sections
