/*
 * Lets the user draw a stair flight by flight with a live preview, then writes its sides and step
 * lines as entities. The command loop acts on the jig's state: a drag calls the sampler, which
 * turns the cursor into a point or sweep, and update, which rebuilds the flight being dragged and
 * its join with the one before. The flights live in the preview entity, and the last one is still
 * open, so finishing drops it. Keywords change state and settings and rebuild the prompt. Side 1
 * lies to the right of travel and side 2 to the left; joins, alignment and steps depend on that.
 */
#include "stairs/stair_jig.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/geom.h"
#include "common/sysvars.h"
#include "db/OdDbEntities.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "stairs/stair_define.h"
#include "stairs/stair_geom.h"

namespace {

constexpr int kItemSnapDrag = 170; // SETSCA_SNAPDRAG
constexpr int kItemWidth = 171;    // SETSCA_LARSCALA
constexpr int kItemTread = 172;    // SETSCA_PEDSCALA
constexpr int kItemDecimals = 16;  // CIFRE_COMPUTO
// About 1.2e-7; a shorter length, radius or sweep counts as none.
constexpr double kTiny = 1.0 / (1 << 23);
constexpr int kColourSides = 1;
constexpr int kColourSteps = 2;

// Indexed by the StairAlignment value, so the order must stay left, centre, right.
const char* const kAlignmentWords[] = {"Sinistra", "Centro", "Destra"};

OdGePoint3d flat(const OdGePoint3d& p) { return OdGePoint3d(p.x, p.y, 0.0); }

OdGePoint3d moved(const OdGePoint3d& p, double angle, double distance)
{
    // The result lies at z 0 whatever the height of p.
    return OdGePoint3d(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), 0.0);
}

bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(a, b, 1) != 0; }

bool sameSide(const FlightSide& a, const FlightSide& b)
{
    // Start is compared with start and end with end, so a side running the other way is a
    // different one.
    return samePoint(a.start, b.start) && samePoint(a.end, b.end);
}

bool sameSegment(const StairSegment& a, const StairSegment& b)
{
    // Direction is ignored, because a first step runs from side 1 to side 2 and the other steps
    // from side 2 to side 1.
    return (samePoint(a.a, b.a) && samePoint(a.b, b.b)) || (samePoint(a.a, b.b) && samePoint(a.b, b.a));
}

bool makeEntity(resbuf* list, ads_name out)
{
    OdRbList l(list);
    if (gcdbEntMake(l.get()) != RTNORM) return false;
    // Must follow the creation directly, or it would return some other entity.
    return gcdbEntLast(out) == RTNORM;
}

bool makeLine(const OdGePoint3d& a, const OdGePoint3d& b, int colour, ads_name out)
{
    return makeEntity(odutBuildList(RTDXF0, "LINE", 8, "0", 62, colour, 39, 0.0, 10, xyz(a), 11, xyz(b), RTNONE), out);
}

} // namespace

// ---- the preview entity -----------------------------------------------------------------------

EDFX_DEFINE_MODULE_CLASS(EDFX_OBJ_SCALAJ, OdDbEntity)
EDFX_OBJ_SCALAJ::~EDFX_OBJ_SCALAJ() = default;

bool EDFX_OBJ_SCALAJ::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    OdGiGeometry& g = wd->geometry();
    for (const StairFlight& f : flights) {
        // A flight still waiting for points has no usable sides and is not drawn.
        if (!f.valid) continue;
        wd->subEntityTraits().setColor(kColourSides);
        for (const FlightSide* s : {&f.side1, &f.side2}) {
            if (f.kind == 0) {
                const OdGePoint3d pts[2] = {s->start, s->end};
                g.polyline(2, pts);
            } else {
                const StairArc& a = s->arc;
                // The middle point comes from half the sweep, not from the mean of the angles: for
                // 350 and 10 degrees the mean is 180, on the far side of the circle.
                g.circularArc(a.pointAt(a.startAngle), a.pointAt(a.startAngle + a.sweep() / 2), a.pointAt(a.endAngle));
            }
        }
        wd->subEntityTraits().setColor(kColourSteps);
        for (const StairSegment& st : f.steps) {
            const OdGePoint3d pts[2] = {st.a, st.b};
            g.polyline(2, pts);
        }
    }
    return true;
}

// ---- the jig -------------------------------------------------------------------------------------

AJIG_CMD_SCALA::AJIG_CMD_SCALA() : preview(EDFX_OBJ_SCALAJ::createObject())
{
    // The angle variables are set so that angles count anticlockwise from the x axis, and the
    // elevation to 0 because the whole jig works at z 0. The old values are kept for the
    // destructor, which restores them on whichever path the command returns.
    savedAngdir = sysVarInt("ANGDIR", 0);
    setSysVarInt("ANGDIR", 0);
    savedAngbase = sysVarReal("ANGBASE", 0.0);
    setSysVarReal("ANGBASE", 0.0);
    int snapSetting = 0;
    getSetupShort(kItemSnapDrag, snapSetting);
    snap = snapSetting > 0;
    getSetupReal(kItemWidth, width);
    getSetupReal(kItemTread, tread);
    savedElevation = sysVarReal("ELEVATION", 0.0);
    setSysVarReal("ELEVATION", 0.0);
}

AJIG_CMD_SCALA::~AJIG_CMD_SCALA()
{
    setSysVarInt("ANGDIR", savedAngdir);
    setSysVarReal("ANGBASE", savedAngbase);
    setSysVarReal("ELEVATION", savedElevation);
    // The settings are stored on cancel too, so a width or tread typed in an abandoned run is the
    // next run's default.
    setSetupShort(kItemSnapDrag, static_cast<int16_t>(snap ? 1 : 0));
    setSetupReal(kItemWidth, width);
    setSetupReal(kItemTread, tread);
}

bool AJIG_CMD_SCALA::askWidth(const char* text, double& value)
{
    int decimals = 2;
    getSetupShort(kItemDecimals, decimals);
    // An out-of-range setting falls back to 2, which keeps the format valid and within its buffer.
    if (decimals < 0 || decimals > 12) decimals = 2;
    char format[32], question[160];
    // Builds a format with a format: with 2 decimals it yields "%s<%.2f>:", which the next call
    // fills with the text and the current value.
    std::snprintf(format, sizeof format, "%%s<%%.%df>:", decimals);
    std::snprintf(question, sizeof question, format, text, value);
    // Bits 2 and 4 refuse zero and negative distances. Enter or cancel leaves value as it was.
    gcedInitGet(6, nullptr);
    double d = 0.0;
    if (gcedGetDist(nullptr, question, &d) != RTNORM) return false;
    value = d;
    return true;
}

// Handles the words common to straight and arc flights. Others, the empty one included, fall
// through without effect, so both callers can pass what they get.
void AJIG_CMD_SCALA::applyCommonKeyword(const std::string& kw)
{
    if (kw == "Larghezza") {
        askWidth("\nNuova larghezza scala", width);
    } else if (kw == "PEdata") {
        askWidth("\nNuovo valore per la pedata", tread);
    } else if (kw == "ALlineamento") {
        char question[120];
        std::snprintf(question, sizeof question, "%s<%s>:", "\nPunti di inserimento a[Sinistra/Centro/Destra]",
                      kAlignmentWords[static_cast<int>(alignment)]);
        gcedInitGet(0, "Sinistra Centro Destra");
        std::string answer;
        if (gcedGetKword(question, answer) == RTNORM)
            for (int i = 0; i < 3; ++i)
                if (answer == kAlignmentWords[i]) alignment = static_cast<StairAlignment>(i);
    } else if (kw == "Disattiva") {
        snap = false;
    } else if (kw == "ATtiva") {
        snap = true;
    } else if (kw == "PIanerottolo") {
        flightMode = false;
    } else if (kw == "Rampa") {
        flightMode = true;
    } else if (kw == "Annulla") {
        // Sets the state and nothing more; the command loop removes the flight.
        state = StairJigState::Undo;
    }
}

// Applies a word and then rebuilds prompt and keyword list, which depend on snap, mode and flight
// kind. The command also passes an empty word just to refresh them.
void AJIG_CMD_SCALA::applyStraightKeyword(const std::string& kw)
{
    applyCommonKeyword(kw);
    if (kw == "Genera") state = StairJigState::Generate;
    if (kw == "Circolare") {
        state = StairJigState::ThreePoints;
        threePoints = true;
        typed.clear();
        // Before the first point there is no flight, and the state alone remembers the choice. An
        // existing flight becomes an arc, hidden until it has geometry.
        if (StairFlight* f = current()) {
            f->kind = 1;
            f->valid = false;
            f->counterClockwise = true;
            f->steps.clear();
        }
        rebuildArcPrompt();
        return;
    }
    const char* snapWord = snap ? "Disattiva" : "ATtiva";
    const char* modeWord = flightMode ? "PIanerottolo" : "Rampa";
    // True when the arc keyword is to be offered: the current flight is straight, or there is none
    // yet.
    const bool circular = !current() || current()->kind == 0;
    // A drag reports a keyword by its place in this list, so the order must match
    // straightKeywordText. Circolare comes last because leaving it out then shifts no other word.
    // The order in the visible prompt does not matter.
    keywords = std::string("Genera Larghezza PEdata ALlineamento ") + snapWord + " " + modeWord + " Annulla" +
               (circular ? " Circolare" : "");
    prompt = std::string("\n[Genera/Larghezza/PEdata/ALlineamento/") + (circular ? "Circolare/" : "") + snapWord +
             " Snap/" + modeWord + "/Annulla]" + (firstPointPending ? "Dal punto:" : "Al punto:");
    setKeywordList(keywords.c_str());
    setDispPrompt("%s", prompt.c_str());
}

// Turns a keyword's position back into its word. Snap and flightMode must be as they were when the
// list was set, or the fifth and sixth words come out wrong. An empty result tells the loop that
// no keyword was chosen.
std::string AJIG_CMD_SCALA::straightKeywordText(DragStatus status) const
{
    switch (status) {
    case kKW1: return "Genera";
    case kKW2: return "Larghezza";
    case kKW3: return "PEdata";
    case kKW4: return "ALlineamento";
    case kKW5: return snap ? "Disattiva" : "ATtiva";
    case kKW6: return flightMode ? "PIanerottolo" : "Rampa";
    case kKW7: return "Annulla";
    case kKW8: return "Circolare";
    default: return "";
    }
}

// As in the straight prompt, the order of the words must match the position table, here
// arcKeywordText. The seventh word is the other way of defining the arc, so it depends on
// threePoints.
void AJIG_CMD_SCALA::rebuildArcPrompt()
{
    const char* snapWord = snap ? "Disattiva" : "ATtiva";
    const char* modeWord = flightMode ? "PIanerottolo" : "Rampa";
    keywords = std::string("Inverti Larghezza PEdata ALlineamento ") + snapWord + " " + modeWord + " " +
               (threePoints ? "Centro" : "3punti") + " Annulla";
    const char* ask = state == StairJigState::FinalAngle ? "Angolo finale:"
                      : state == StairJigState::ThirdPoint ? "\nTerzo punto dell'arco:"
                      : threePoints                       ? "Secondo punto dell'arco:"
                                                          : "Centro dell'arco:";
    prompt = std::string("\n[Larghezza/PEdata/ALlineamento/Inverti/") + snapWord + " Snap/" + modeWord + "/" +
             (threePoints ? "Centro/" : "3punti/") + "Annulla]" + ask;
    // The third point shows the bare question, though the keyword list is still set below.
    if (state == StairJigState::ThirdPoint) prompt = ask;
    setKeywordList(keywords.c_str());
    setDispPrompt("%s", prompt.c_str());
}

void AJIG_CMD_SCALA::applyArcKeyword(const std::string& kw)
{
    applyCommonKeyword(kw);
    if (kw == "3punti") {
        threePoints = true;
        state = StairJigState::ThreePoints;
    } else if (kw == "Centro") {
        threePoints = false;
        state = StairJigState::Centre;
    } else if (kw == "!angoloFinale!") {
        // An internal word that the command passes once the centre is known; arcKeywordText does
        // not return it.
        state = StairJigState::FinalAngle;
    } else if (kw == "Inverti") {
        if (StairFlight* f = current()) {
            f->counterClockwise = !f->counterClockwise;
            // The angle direction variable follows the flight, 0 for anticlockwise and 1 for
            // clockwise.
            setSysVarInt("ANGDIR", f->counterClockwise ? 0 : 1);
        }
    }
    rebuildArcPrompt();
}

std::string AJIG_CMD_SCALA::arcKeywordText(DragStatus status) const
{
    switch (status) {
    case kKW1: return "Inverti";
    case kKW2: return "Larghezza";
    case kKW3: return "PEdata";
    case kKW4: return "ALlineamento";
    case kKW5: return snap ? "Disattiva" : "ATtiva";
    case kKW6: return flightMode ? "PIanerottolo" : "Rampa";
    case kKW7: return threePoints ? "Centro" : "3punti";
    case kKW8: return "Annulla";
    default: return "";
    }
}

void AJIG_CMD_SCALA::startStraightFlight(const OdGePoint3d& at)
{
    StairFlight f;
    f.kind = 0;
    f.startPoint = flat(at);
    f.width = width;
    // -1 marks a landing: the step builders add no treads to it, and dropLastFlight reads the mode
    // back from the sign.
    f.tread = flightMode ? tread : -1.0;
    preview->flights.push_back(f);
    // Starts the new drag at the flight's own start, so the previous flight's last point is not
    // taken for it.
    dragged = f.startPoint;
    firstPointPending = false;
}

// Lays both sides parallel to the line from the start to the given point. From (0,0) to (300,0)
// with width 100, Centre puts side 1 at y -50 and side 2 at y 50; Left keeps side 2 on the line
// and puts side 1 at y -100; Right keeps side 1 on it and puts side 2 at y 100.
void AJIG_CMD_SCALA::setStraightSides(StairFlight& f, const OdGePoint3d& to) const
{
    const OdGePoint3d s = f.startPoint, p = flat(to);
    const double a = stairAngle(s, p), w = f.width;
    const double right = a - gPi / 2, left = a + gPi / 2;
    switch (alignment) {
    case StairAlignment::Left:
        f.side2 = {s, p, {}};
        f.side1 = {moved(s, right, w), moved(p, right, w), {}};
        break;
    case StairAlignment::Centre:
        f.side1 = {moved(s, right, w / 2), moved(p, right, w / 2), {}};
        f.side2 = {moved(s, left, w / 2), moved(p, left, w / 2), {}};
        break;
    case StairAlignment::Right:
        f.side1 = {s, p, {}};
        f.side2 = {moved(s, left, w), moved(p, left, w), {}};
        break;
    }
    f.valid = s.distanceTo(p) >= kTiny;
}

void AJIG_CMD_SCALA::buildStraightFlightSteps(StairFlight& f, bool first) const
{
    f.steps.clear();
    // Only the stair's first flight draws its opening line here; it is there even when the flight
    // is too short for treads.
    if (first) f.steps.push_back({f.side1.start, f.side2.start});
    // A landing's tread of -1 also ends here.
    if (f.tread <= 0.0 || f.side1.length() < kTiny || f.side2.length() < kTiny) return;
    // Along side 2 from the later of the two starts to the earlier of the two ends.
    const OdGeVector3d u = (f.side2.end - f.side2.start) / f.side2.length();
    const double length2 = f.side2.length();
    // A join cuts the two sides at different places, so side 1 is projected onto side 2 and the
    // steps stay where both exist. If side 1 begins 40 further on and side 2 is 300 long, treads
    // of 30 start at 40 and the last line is at 280.
    const double from = std::max(0.0, (f.side1.start - f.side2.start).dotProduct(u));
    const double to = std::min(length2, (f.side1.end - f.side2.start).dotProduct(u));
    const double right = stairAngle(f.side2.start, f.side2.end) - gPi / 2;
    // A step line every tread; a flight this long has no more of them than its length allows.
    for (int k = first ? 1 : 0;; ++k) {
        const double t = from + k * f.tread;
        if (t > to - gTolerance) break;
        const OdGePoint3d q = f.side2.start + u * t;
        f.steps.push_back({q, moved(q, right, f.width)});
    }
}

// Angle whose chord at the mean radius of the two sides equals the tread. A tread of 30 at mean
// radius 30 gives 2 * asin(0.5), or 60 degrees. A tread longer than the diameter has no such chord
// and gives 0, which callers take as no division.
double treadAngle(const StairFlight& f, double tread)
{
    const double mean = (f.side1.arc.radius + f.side2.arc.radius) / 2;
    const double x = tread / 2 / mean;
    return mean > 0.0 && x <= 1.0 ? 2 * std::asin(x) : 0.0;
}

// Angle turned from the flight's start to the given direction, measured the way the flight turns.
// From a base of 350 degrees, 10 degrees is 20 on for an anticlockwise flight and 340 for a
// clockwise one.
double AJIG_CMD_SCALA::arcParam(const StairFlight& f, double angle)
{
    double d = f.counterClockwise ? angle - f.baseAngle : f.baseAngle - angle;
    d = std::fmod(d, 2 * gPi);
    // fmod keeps the sign, so a negative remainder is brought up by one turn; a rounding residue
    // is left near zero.
    if (d < -1e-9) d += 2 * gPi;
    // An angle just short of the start reads as the start, not as a whole turn.
    if (d > 2 * gPi - 1e-9) d = 0.0;
    return d;
}

double AJIG_CMD_SCALA::entryParam(const StairFlight& f, const FlightSide& s)
{
    // A join may move a side's entry a little either way of the flight's start.
    const double d = arcParam(f, f.counterClockwise ? s.arc.startAngle : s.arc.endAngle);
    // An entry 5 degrees before the start must read as -5, not 355, or comparing the two sides
    // would pick the wrong one.
    return d > gPi ? d - 2 * gPi : d;
}

double AJIG_CMD_SCALA::exitParam(const StairFlight& f, const FlightSide& s)
{
    const double e = entryParam(f, s);
    // Adding the sweep keeps the exit after the entry, even beyond a full turn.
    return e + s.arc.sweep();
}

// With the alignment unchanged since setArcSides, the three radii are equal to the walking radius,
// as that method places side 2 on it for Left and side 1 for Right.
OdGePoint3d AJIG_CMD_SCALA::walkPointAt(const StairFlight& f, double param) const
{
    const double angle = f.counterClockwise ? f.baseAngle + param : f.baseAngle - param;
    double r = f.walkRadius;
    if (alignment == StairAlignment::Left) r = f.side2.arc.radius;
    if (alignment == StairAlignment::Right) r = f.side1.arc.radius;
    return moved(f.centre, angle, r);
}

// Side 1, on the right, is the outer one when the flight turns anticlockwise and the inner one
// when it turns clockwise. With walking radius 200, width 100 and Centre, side 1 gets 250 and side
// 2 gets 150 anticlockwise, and the reverse clockwise.
void AJIG_CMD_SCALA::setArcSides(StairFlight& f) const
{
    const double R = f.walkRadius, w = f.width;
    double r1 = 0, r2 = 0;
    const int k = static_cast<int>(alignment);
    if (f.counterClockwise) {
        // Index in the order left, centre, right.
        const double inner[3] = {R, R - w / 2, R - w};
        r2 = inner[k];
        r1 = r2 + w;
    } else {
        const double outer[3] = {R, R + w / 2, R + w};
        r2 = outer[k];
        r1 = r2 - w;
    }
    // The inner side needs a positive radius. Anticlockwise with walking radius 80 and width 100,
    // Left gives 80 and 180, while Right gives -20 and the flight is not valid.
    if (!(std::min(r1, r2) > 0.0) || !(f.sweep >= kTiny)) {
        f.valid = false;
        return;
    }
    // Arcs are stored anticlockwise whatever the travel, so a clockwise flight begins at its end
    // angle. With base 90 and sweep 60 degrees the arc runs from 30 to 90 and the flight starts at
    // 90.
    const double a0 = f.counterClockwise ? f.baseAngle : f.baseAngle - f.sweep;
    const double a1 = f.counterClockwise ? f.baseAngle + f.sweep : f.baseAngle;
    f.side1.arc = {f.centre, r1, a0, a1};
    f.side2.arc = {f.centre, r2, a0, a1};
    for (FlightSide* side : {&f.side1, &f.side2}) {
        const bool ccw = f.counterClockwise;
        side->start = side->arc.pointAt(ccw ? a0 : a1);
        side->end = side->arc.pointAt(ccw ? a1 : a0);
    }
    f.valid = true;
}

void AJIG_CMD_SCALA::arcFromThreePoints(StairFlight& f, const OdGePoint3d& second, const OdGePoint3d& third)
{
    // Cleared first, so that an early return hides the flight instead of showing old geometry.
    f.valid = false;
    const OdGePoint3d s = f.startPoint, p = flat(second), q = flat(third);
    if (s.distanceTo(p) < kTiny || p.distanceTo(q) < kTiny || s.distanceTo(q) < kTiny) return;
    // Positive when the third point lies to the left of the line from the first to the second,
    // which means an anticlockwise arc.
    const double cross = (p.x - s.x) * (q.y - s.y) - (p.y - s.y) * (q.x - s.x);
    if (arePointsCollinear(s, p, q, gTolerance)) return;
    // The crossing of the perpendicular bisectors of s-p and p-q.
    const double ax = p.x - s.x, ay = p.y - s.y, bx = q.x - p.x, by = q.y - p.y;
    // Two linear equations solved by determinants. For (0,0), (1,1) and (2,0), c1 = 1, c2 = 1 and
    // det = -2, giving the centre (1,0); cross is -2, so the arc is clockwise.
    const double c1 = (ax * (s.x + p.x) + ay * (s.y + p.y)) / 2, c2 = (bx * (p.x + q.x) + by * (p.y + q.y)) / 2;
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < kTiny) return;
    f.centre = OdGePoint3d((c1 * by - ay * c2) / det, (ax * c2 - bx * c1) / det, 0.0);
    f.counterClockwise = cross > 0.0;
    setSysVarInt("ANGDIR", f.counterClockwise ? 0 : 1);
    f.walkRadius = f.centre.distanceTo(s);
    f.baseAngle = stairAngle(f.centre, s);
    // arcParam reads the direction and the base angle, so both must be set before this.
    f.sweep = arcParam(f, stairAngle(f.centre, q));
    setArcSides(f);
}

// The angle is the turn from the start, not a direction. Which way it turns is left as the flight
// has it, since a centre and a start do not tell.
void AJIG_CMD_SCALA::arcFromCentreAndAngle(StairFlight& f, const OdGePoint3d& centre, double angle)
{
    f.valid = false;
    if (!(angle >= kTiny)) return;
    f.centre = flat(centre);
    f.walkRadius = f.centre.distanceTo(f.startPoint);
    if (f.walkRadius < kTiny) return;
    f.baseAngle = stairAngle(f.centre, f.startPoint);
    f.sweep = angle;
    setArcSides(f);
}

void AJIG_CMD_SCALA::buildArcFlightSteps(StairFlight& f, bool first) const
{
    f.steps.clear();
    if (!f.valid) return;
    auto radial = [&](double param) {
        const double angle = f.counterClockwise ? f.baseAngle + param : f.baseAngle - param;
        return StairSegment{moved(f.centre, angle, f.side2.arc.radius), moved(f.centre, angle, f.side1.arc.radius)};
    };
    // From the later entry to the earlier exit, so that a radial line meets both sides after a
    // join has shifted one of them.
    const double from = std::max(entryParam(f, f.side1), entryParam(f, f.side2));
    const double to = std::min(exitParam(f, f.side1), exitParam(f, f.side2));
    if (first) {
        const StairSegment start = radial(from);
        f.steps.push_back({start.b, start.a}); // side 1 to side 2, as a straight first step
    }
    const double step = treadAngle(f, f.tread);
    if (f.tread <= 0.0 || !(step > 0.0)) return;
    const double eps = 1e-9;
    // The line at the exit is left out: with steps of 15 degrees and an exit at 60, the last one
    // is at 45.
    for (int k = first ? 1 : 0; from + k * step < to - eps; ++k) f.steps.push_back(radial(from + k * step));
}

// Moves the end of the previous flight and the start of the current one to their common corner,
// side by side, then rebuilds the previous flight's steps. The caller must rebuild the current
// flight's steps afterwards, as its sides have moved too.
void AJIG_CMD_SCALA::joinToPrevious()
{
    StairFlight* f = current();
    StairFlight* p = previous();
    if (!f || !p || !f->valid || !p->valid) return;
    // Two arcs are not joined and keep their own ends.
    if (f->kind == 1 && p->kind == 1) return;
    for (int k = 0; k < 2; ++k) {
        FlightSide& was = k == 0 ? p->side1 : p->side2;
        FlightSide& now = k == 0 ? f->side1 : f->side2;
        if (f->kind == 0 && p->kind == 0) {
            OdGePoint3d x;
            // The 0 lets the lines meet beyond their ends. For width 100 and Centre, a flight
            // along +x to (300,0) followed by one along +y gives corners at (350,-50) on side 1
            // and (250,50) on side 2.
            if (gcdbInters(xyz(was.start), xyz(was.end), xyz(now.start), xyz(now.end), 0, xyz(x)) == RTNORM) {
                was.end = flat(x);
                now.start = flat(x);
            } else {
                // Parallel lines have no corner, so the new side starts where the old one ends.
                now.start = was.end;
            }
            continue;
        }
        // A line meets a circle: the crossing nearer the line's end (line first) or nearer the
        // new flight's start on the walking line (circle first).
        const bool lineFirst = p->kind == 0;
        FlightSide& line = lineFirst ? was : now;
        FlightSide& circle = lineFirst ? now : was;
        const StairFlight& arcFlight = lineFirst ? *f : *p;
        OdGePoint3d x1, x2;
        // A side that misses the circle stays unjoined, while the other side is still tried.
        if (!crossLineCircle(line.start, line.end, circle.arc.centre, circle.arc.radius, x1, x2)) continue;
        const OdGePoint3d& near = lineFirst ? line.end : f->startPoint;
        const OdGePoint3d x = x1.distanceTo(near) <= x2.distanceTo(near) ? x1 : x2;
        const double angle = stairAngle(circle.arc.centre, x);
        // The arc's angle and its stored end point must move together: steps use the angle, and
        // side comparisons use the point.
        if (lineFirst) {
            line.end = flat(x);
            circle.start = flat(x);
            (arcFlight.counterClockwise ? circle.arc.startAngle : circle.arc.endAngle) = angle;
        } else {
            line.start = flat(x);
            circle.end = flat(x);
            (arcFlight.counterClockwise ? circle.arc.endAngle : circle.arc.startAngle) = angle;
        }
    }
    // With two flights in the list, the previous one is the stair's first and needs its opening
    // line.
    const bool first = preview->flights.size() == 2;
    if (p->kind == 0)
        buildStraightFlightSteps(*p, first);
    else
        buildArcFlightSteps(*p, first);
}

AJIG_CMD_SCALA::DragStatus AJIG_CMD_SCALA::sampler()
{
    StairFlight* f = current();
    if (!f) return kCancel;
    OdGePoint3d p;
    switch (state) {
    case StairJigState::Straight: {
        // Enter is accepted for straight flights, where it finishes the drawing; the arc states
        // below do not accept it.
        setUserInputControls(kNullResponseAccepted);
        const DragStatus st = acquirePoint(p, f->startPoint);
        if (st != kNormal) return st;
        p = flat(p);
        if (snap && tread > 0.0 && flightMode) {
            const double d = f->startPoint.distanceTo(p);
            // Rounds down to whole treads: with a tread of 30, a cursor at 100 gives 90, and one
            // at 20 gives 0, the start itself. The 1e-9 keeps an exact multiple from losing a
            // tread to rounding.
            const double whole = std::floor(d / tread + 1e-9) * tread;
            if (d > 0.0) p = f->startPoint + (p - f->startPoint) * (whole / d);
        }
        // An unmoved point is skipped only once the flight is valid; before that, update still has
        // to build it.
        if (samePoint(p, dragged) && f->valid) return kNoChange;
        dragged = p;
        return kNormal;
    }
    case StairJigState::ThreePoints:
    case StairJigState::Centre:
    case StairJigState::ThirdPoint: {
        setUserInputControls(0);
        const DragStatus st =
            acquirePoint(p, state == StairJigState::ThirdPoint ? previousPoint : f->startPoint);
        if (st == kNormal) dragged = flat(p);
        return st;
    }
    case StairJigState::FinalAngle: {
        setUserInputControls(0);
        double a = 0.0;
        const DragStatus st = acquireAngle(a, previousPoint);
        if (st != kNormal) return st;
        // The angle turned from the start, whole treads of it with snap on.
        double sweep = arcParam(*f, a);
        if (snap && flightMode && tread > 0.0) {
            // The angle of a tread depends on the side radii, which update has not yet set for
            // this centre, so they are worked out on a copy.
            StairFlight probe = *f;
            probe.sweep = sweep;
            probe.centre = previousPoint;
            probe.walkRadius = previousPoint.distanceTo(f->startPoint);
            setArcSides(probe);
            const double step = treadAngle(probe, tread);
            if (step > 0.0) sweep = std::floor(sweep / step + 1e-9) * step;
        }
        if (std::fabs(sweep - draggedAngle) < 1e-12 && f->valid) return kNoChange;
        draggedAngle = sweep;
        return kNormal;
    }
    default:
        return kCancel;
    }
}

// Copies the current width and tread into the flight, so a changed setting shows at once, then
// builds in a fixed order: sides, join, steps. The steps come last because they span what the join
// leaves of the sides.
bool AJIG_CMD_SCALA::update()
{
    StairFlight* f = current();
    if (!f) return false;
    f->width = width;
    f->tread = flightMode ? tread : -1.0;
    const bool first = preview->flights.size() == 1;
    switch (state) {
    case StairJigState::Straight:
        setStraightSides(*f, dragged);
        joinToPrevious();
        buildStraightFlightSteps(*f, first);
        return true;
    case StairJigState::ThirdPoint:
        arcFromThreePoints(*f, previousPoint, dragged);
        break;
    case StairJigState::FinalAngle:
        // A turn too small to draw, or not finite, leaves the flight as it was.
        if (!std::isfinite(draggedAngle) || draggedAngle < gTolerance) return false;
        arcFromCentreAndAngle(*f, previousPoint, draggedAngle);
        break;
    // With the second point or the centre still being chosen, there is no arc to build.
    default:
        return true;
    }
    joinToPrevious();
    buildArcFlightSteps(*f, first);
    return true;
}

void AJIG_CMD_SCALA::closeCircularFlight()
{
    StairFlight* f = current();
    if (!f) return;
    f->width = width;
    f->tread = flightMode ? tread : -1.0;
    // Kept because dragging the next flight moves this exit at each join; finishFlights puts it
    // back. The exit is the end angle anticlockwise and the start angle clockwise.
    f->savedEndAngle = f->counterClockwise ? f->side1.arc.endAngle : f->side1.arc.startAngle;
    // Must be taken before the next flight is added, which may move the flights in memory and
    // leave f dangling.
    const OdGePoint3d next = walkPointAt(*f, f->sweep);
    setSysVarReal("ANGBASE", 0.0);
    state = StairJigState::Straight;
    startStraightFlight(next);
    applyStraightKeyword("");
}

void AJIG_CMD_SCALA::closeFlight()
{
    StairFlight* f = current();
    if (!f) return;
    f->width = width;
    f->tread = flightMode ? tread : -1.0;
}

void AJIG_CMD_SCALA::dropLastFlight()
{
    auto& list = preview->flights;
    // The first flight stays, so its start point survives repeated undos.
    if (list.size() > 1) list.pop_back();
    StairFlight* f = current();
    if (f) {
        // Width and mode return to those of the reopened flight. A landing holds no tread, so the
        // current tread is kept for it.
        width = f->width;
        flightMode = f->tread >= 0.0;
        if (flightMode) tread = f->tread;
        // Taken up again as a straight flight from its start.
        f->kind = 0;
        f->valid = false;
        f->steps.clear();
        dragged = f->startPoint;
    }
    state = StairJigState::Straight;
}

// Drops the flight still being dragged, which was not confirmed, and undoes what its join did to
// the last confirmed one. False when nothing confirmed is left or the last flight is not valid.
bool AJIG_CMD_SCALA::finishFlights()
{
    auto& list = preview->flights;
    if (list.empty()) return false;
    const OdGePoint3d end = list.back().startPoint;
    list.pop_back();
    if (list.empty()) return false;
    StairFlight& last = list.back();
    const bool first = list.size() == 1;
    if (last.kind == 1) {
        // The join with the dropped flight moved the exit: back to where the arc was closed.
        for (FlightSide* side : {&last.side1, &last.side2}) {
            (last.counterClockwise ? side->arc.endAngle : side->arc.startAngle) = last.savedEndAngle;
            side->end = side->arc.pointAt(last.savedEndAngle);
        }
        buildArcFlightSteps(last, first);
        return last.valid;
    }
    // The last closed flight ends where the dropped one began.
    const StairAlignment savedAlignment = alignment;
    // This resets both ends of the sides, so the join with the flight before has to be made again,
    // and the steps after it.
    setStraightSides(last, end);
    alignment = savedAlignment;
    joinToPrevious();
    buildStraightFlightSteps(last, first);
    return last.valid;
}

bool AJIG_CMD_SCALA::writeDefinitionEntities(ads_name set, ads_name firstStep)
{
    auto& list = preview->flights;
    // A flight that repeats its neighbour's side adds nothing (a zero-length drag).
    for (std::size_t i = 0; i + 1 < list.size();) {
        // After an erase the index stays, so the flight that moved up is compared with the same
        // neighbour.
        if (sameSide(list[i].side1, list[i + 1].side1) || sameSide(list[i].side2, list[i + 1].side2) ||
            !list[i + 1].valid)
            list.erase(list.begin() + static_cast<long>(i + 1));
        else
            ++i;
    }
    if (list.empty() || !list.front().valid) return false;
    auto& first = list.front().steps;
    for (std::size_t i = 1; i < first.size();) {
        if (sameSegment(first[i], first[i - 1]))
            first.erase(first.begin() + static_cast<long>(i));
        else
            ++i;
    }
    set[0] = set[1] = 0;
    firstStep[0] = firstStep[1] = 0;
    bool haveSet = false;
    auto add = [&](const ads_name e) {
        if (!haveSet) {
            // The first entity creates the selection set and later ones join it. If creation
            // fails, the next entity tries again.
            haveSet = gcedSSAdd(e, nullptr, set) == RTNORM;
            return;
        }
        gcedSSAdd(e, set, set);
    };
    // Written backwards, last flight and last step first, so the stair's first step is the last
    // line made.
    for (auto f = list.rbegin(); f != list.rend(); ++f) {
        for (const FlightSide* s : {&f->side1, &f->side2}) {
            // A side that a join shrank to a point (the inner corner of a landing) is no line.
            if (f->kind == 0 && s->length() < gTolerance) continue;
            ads_name e;
            if (f->kind == 0 ? makeLine(s->start, s->end, kColourSides, e)
                             : makeEntity(odutBuildList(RTDXF0, "ARC", 8, "0", 62, kColourSides, 39, 0.0, 10,
                                                        xyz(s->arc.centre), 40, s->arc.radius, 50, s->arc.startAngle,
                                                        51, s->arc.endAngle, RTNONE),
                                          e))
                add(e);
        }
        for (std::size_t i = f->steps.size(); i-- > 0;) {
            ads_name e;
            if (!makeLine(f->steps[i].a, f->steps[i].b, kColourSteps, e)) continue;
            // The very first step is handed back on its own and kept out of the set.
            if (f == std::prev(list.rend()) && i == 0) {
                firstStep[0] = e[0];
                firstStep[1] = e[1];
            } else {
                add(e);
            }
        }
    }
    // Both the set and the first step are needed. The set may exist even when this is false, so
    // the caller frees it by its own test.
    return haveSet && (firstStep[0] != 0 || firstStep[1] != 0);
}

// ---- the command -------------------------------------------------------------------------------

void cmdDEFSCALA()
{
    // Lives for the whole command; its destructor restores the system variables on the early
    // returns as well.
    AJIG_CMD_SCALA jig;
    jig.applyStraightKeyword("");
    double p[3];
    for (;;) {
        // Holds for the next input alone, so it is repeated on each pass with the keywords just
        // rebuilt.
        gcedInitGet(0, jig.keywords.c_str());
        const int st = gcedGetPoint(nullptr, jig.prompt.c_str(), p);
        if (st == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (jig.state == StairJigState::Straight)
                jig.applyStraightKeyword(kw);
            else
                jig.applyArcKeyword(kw);
            // Nothing is drawn yet to generate or to take back.
            if (jig.state == StairJigState::Generate || jig.state == StairJigState::Undo)
                jig.state = StairJigState::Straight;
            continue;
        }
        if (st != RTNORM) return;
        break;
    }
    // An arc chosen before the first point is applied after it, since the arc keyword needs a
    // flight to convert. The centre method takes a second word, because the first one selects
    // three points.
    const StairJigState wanted = jig.state;
    jig.state = StairJigState::Straight;
    jig.startStraightFlight(OdGePoint3d(p[0], p[1], 0.0));
    jig.applyStraightKeyword(wanted == StairJigState::Straight ? "" : "Circolare");
    if (wanted == StairJigState::Centre) jig.applyArcKeyword("Centro");

    for (bool going = true; going;) {
        switch (jig.state) {
        case StairJigState::Undo:
            jig.dropLastFlight();
            jig.applyStraightKeyword("");
            break;
        case StairJigState::Straight: {
            const GcEdJig::DragStatus st = jig.drag();
            if (st == GcEdJig::kCancel) {
                jig.state = StairJigState::Abort;
                going = false;
                break;
            }
            if (st == GcEdJig::kNull) {
                // Enter writes the lines without making a stair; the Genera keyword does both.
                jig.state = StairJigState::Finish;
                going = false;
                break;
            }
            const std::string kw = jig.straightKeywordText(st);
            if (!kw.empty()) {
                jig.applyStraightKeyword(kw);
                if (jig.state == StairJigState::Generate) going = false;
                break;
            }
            if (st != GcEdJig::kNormal) break;
            // A point given twice ends no flight.
            if (jig.dragged.distanceTo(jig.current()->startPoint) < gTolerance) break;
            jig.closeFlight();
            jig.startStraightFlight(jig.dragged);
            jig.applyStraightKeyword("");
            break;
        }
        case StairJigState::ThreePoints:
        case StairJigState::Centre: {
            const GcEdJig::DragStatus st = jig.drag();
            if (st == GcEdJig::kCancel) {
                jig.state = StairJigState::Abort;
                going = false;
                break;
            }
            const std::string kw = jig.arcKeywordText(st);
            if (!kw.empty()) {
                jig.applyArcKeyword(kw);
                break;
            }
            if (st != GcEdJig::kNormal) break;
            // The reference stays good through the second drag below, as no flight is added before
            // closeCircularFlight.
            StairFlight& f = *jig.current();
            if (jig.dragged.distanceTo(f.startPoint) < gTolerance) break;
            // The second point or the centre, which sampler and update read from here during the
            // next drag.
            jig.previousPoint = jig.dragged;
            if (jig.state == StairJigState::ThreePoints) {
                jig.state = StairJigState::ThirdPoint;
                jig.rebuildArcPrompt();
                const GcEdJig::DragStatus third = jig.drag();
                if (third == GcEdJig::kCancel || third != GcEdJig::kNormal || !f.valid) {
                    // Back to the second point of the same arc.
                    f.steps.clear();
                    f.valid = false;
                    jig.state = StairJigState::ThreePoints;
                    jig.rebuildArcPrompt();
                    break;
                }
            } else {
                f.centre = jig.previousPoint;
                f.baseAngle = stairAngle(f.centre, f.startPoint);
                f.walkRadius = f.centre.distanceTo(f.startPoint);
                // Holds during the angle drag alone: reset below on failure and by
                // closeCircularFlight on success.
                setSysVarReal("ANGBASE", f.baseAngle);
                jig.applyArcKeyword("!angoloFinale!");
                const GcEdJig::DragStatus angle = jig.drag();
                // A keyword given at this point also leads back to the choice of centre.
                if (angle != GcEdJig::kNormal || !f.valid) {
                    f.steps.clear();
                    f.valid = false;
                    setSysVarReal("ANGBASE", 0.0);
                    jig.state = StairJigState::Centre;
                    jig.rebuildArcPrompt();
                    break;
                }
            }
            jig.closeCircularFlight();
            break;
        }
        default:
            going = false;
            break;
        }
    }
    // Cancel writes nothing, even when flights were already confirmed.
    if (jig.state == StairJigState::Abort) return;
    if (!jig.finishFlights()) return;
    ads_name set = {0, 0}, first = {0, 0};
    const bool written = jig.writeDefinitionEntities(set, first);
    if (written && jig.state == StairJigState::Generate) createStairFromDefinition(set, first);
    // Tested by its name, not by the result, so a set from a partly failed write is released too.
    if (set[0] != 0 || set[1] != 0) gcedSSFree(set);
}
