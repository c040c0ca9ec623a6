// Survey corrections of wall face lines: a line turned perpendicular or parallel to a reference
// line (ROLINEA, RPLINEA), given a new length (NLUNG), or closing a triangle from measured sides
// and diagonal (RTLINEA, RTPUNTI). The end near the pick stays; the other end moves, and every
// other wall line of the storey that ended exactly there follows it.
#include "drafting/line_tools.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"

namespace {

constexpr int kPickMissed = 7;
constexpr const char* kMsgNotTouching = "\nGli estremi non si toccano nel vertice del triangolo";
constexpr const char* kMsgNoIntersection = "\nPunto di intersezione non calcolabile";
constexpr const char* kCaptionSide = "\nLunghezza linea evidenziata";
constexpr const char* kCaptionDiagonal = "\nLunghezza diagonale";

// invariant() and moving() make the same comparison, so they are opposite ends even on equal
// distance. With start (0,0), end (10,0) and pick (3,0), the distances are 3 and 7: the start
// stays and the end moves.
struct PickedLine {
    ads_name ent{0, 0};
    GeomPoint pick{0, 0, 0};
    GeomPoint start{0, 0, 0}, end{0, 0, 0};
    // The end nearer the pick (the start on equal distance) and the other one.
    GeomPoint invariant() const { return getDistance3d(pick, end) < getDistance3d(pick, start) ? end : start; }
    GeomPoint moving() const { return getDistance3d(pick, end) < getDistance3d(pick, start) ? start : end; }
};

// The looping commands ask again on kMissed and kNotWall and end on kCancel and kError; the other
// commands go on only with kLine.
enum class Pick { kLine, kMissed, kNotWall, kCancel, kError };

// A wall LINE picked (at the level when `levelCheck`), the pick point with it.
Pick pickWallLine(const char* prompt, PickedLine& line, double& level, bool levelCheck)
{
    double pt[3] = {0, 0, 0};
    gcedInitGet(RSG_NONULL, nullptr);
    const int st = gcedEntSel(prompt, line.ent, pt);
    if (st == RTCAN) return Pick::kCancel;
    // RTERROR alone does not tell an empty pick from other failures, so ERRNO is read straight
    // after the selection, before another host call can change it.
    if (st == RTERROR && sysVarInt("ERRNO") == kPickMissed) return Pick::kMissed;
    if (st != RTNORM) return Pick::kError;
    // Commands with two picks hand in the same `level` variable twice, first with levelCheck false
    // and then with true, which ties the second line to the storey of the first.
    if (!checkWallEntity(line.ent, "LINE", true, level, levelCheck, false)) return Pick::kNotWall;
    double a[3], b[3];
    if (!readLineEntity(line.ent, a, b)) return Pick::kNotWall;
    line.pick = GeomPoint(pt);
    line.start = GeomPoint(a);
    line.end = GeomPoint(b);
    return Pick::kLine;
}

// The line's end farther from `from` (group 11 when its end is, else 10) moved to `to`.
void moveFartherEnd(const PickedLine& line, const GeomPoint& from, const GeomPoint& to)
{
    // The distances use the points stored at pick time, so `line` must still describe the line as
    // it was. When `from` is the kept end itself, its distance is zero and the other end is chosen
    // however far `to` lies.
    const int code = getDistance3d(line.end, from) > getDistance3d(line.start, from) ? 11 : 10;
    OdRbList all(odutBuildList(RTSTR, "*", RTNONE));
    OdRbList l(gcdbEntGetX(line.ent, all.get()));
    if (!l.get()) return;
    setResbufPoint(l.get(), code, to.data());
    gcdbEntMod(l.get());
}

// A segment shown in inverting colour while a prompt runs; drawn again to take it away.
class Highlight {
public:
    Highlight(const GeomPoint& a, const GeomPoint& b) : a_(a), b_(b) { gcedGrDraw(a_.data(), b_.data(), -1, 1); }
    ~Highlight() { gcedGrDraw(a_.data(), b_.data(), -1, 1); }
    // The segment must be drawn exactly twice; a copy's destructor would draw it a third time and
    // leave it on the screen.
    Highlight(const Highlight&) = delete;
    Highlight& operator=(const Highlight&) = delete;

private:
    GeomPoint a_, b_;
};

// A length from `base` showing `current` with LUPREC decimals: RTNORM with a new value, RTNONE
// when Enter kept the shown one, anything else as the host answered.
int askLength(const char* caption, const GeomPoint& base, double current, double& value)
{
    const int decimals = sysVarInt("LUPREC", 4);
    char format[64], prompt[256];
    // The first pass only builds the format for the second: with LUPREC 2 it yields the caption
    // and "<%.2f>:", and a current length of 3.5 then shows as <3.50>. The caption becomes part of
    // a format, so it must not contain a percent sign.
    std::snprintf(format, sizeof format, "%s<%%.%df>:", caption, decimals);
    std::snprintf(prompt, sizeof prompt, format, current);
    // RSG_NONULL is left out on purpose of the RTNONE answer: Enter must get through to mean that
    // the shown length is kept.
    gcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    const int st = gcedGetDist(base.data(), prompt, &value);
    // The full value is kept, not the rounded one in the prompt, so Enter loses no decimals.
    if (st == RTNONE) value = current;
    return st;
}

// Of the two points at `distance` from `apex` at angle ± phi from alpha, the one nearer `old`
// (the clockwise one on equal distance).
GeomPoint nearerSolution(const GeomPoint& apex, double alpha, double phi, double distance, const GeomPoint& old)
{
    // The two points mirror each other across the line at alpha, so taking the one nearer the old
    // point keeps the triangle on its side. With apex (0,0), alpha 0, phi 90°, distance 4 and old
    // point (0.1,3.9), m1 is (0,4) and wins over (0,-4).
    const GeomPoint m1 = getPolarPoint(apex, alpha + phi, distance), m2 = getPolarPoint(apex, alpha - phi, distance);
    return getDistance3d(m2, old) > getDistance3d(m1, old) ? m1 : m2;
}

// The angle of the triangle at the vertex between sides `a` and `b` opposite `c`; false when
// the three lengths close no triangle.
bool triangleAngle(double a, double b, double c, double& phi)
{
    // Law of cosines: a 3, b 4, c 5 give (16 + 9 - 25) / 24 = 0, a right angle; 1, 1, 3 give -3.5
    // and are refused.
    const double x = (b * b + a * a - c * c) / (2.0 * a * b);
    // Written as a negated range so that a NaN, from 0/0, fails too. Exactly -1 or 1 passes as a
    // flat triangle.
    if (!(x >= -1.0 && x <= 1.0)) {
        gcutPrintf("%s", kMsgNoIntersection);
        return false;
    }
    phi = std::acos(x);
    return true;
}

// Turning or aligning a line against a reference line.
enum class Turn { kPerpendicular, kParallel };

// The kept end and the length come from the picked line, and only its direction is recomputed from
// the reference. Nothing is modified until both picks and the overlap test have passed.
void turnAgainstReference(Turn turn, const char* prompt)
{
    PickedLine ref, line;
    double level = 0;
    if (pickWallLine("\nSelezionare la linea invariante di riferimento:", ref, level, false) != Pick::kLine) return;
    Pick got;
    {
        // The inner block ends the highlight as soon as the second pick returns, whatever its
        // result.
        Highlight shown(ref.start, ref.end);
        got = pickWallLine(prompt, line, level, true);
    }
    if (got != Pick::kLine) return;
    const GeomPoint a = ref.start, b = ref.end, c = line.invariant(), d = line.moving();
    const double refAngle = getAngle2d(a, b);
    const double theta = getAngle2d(c, d) - refAngle;
    double direction;
    if (turn == Turn::kPerpendicular) {
        // The sign of the sine tells on which side of the reference the line points, and the turn
        // stays on that side. For a reference at 0°, a line at 80° goes to 90° and one at -100° to
        // -90°; a line already parallel goes to -90°.
        direction = refAngle + (std::sin(theta) > 0 ? gPi / 2 : -gPi / 2);
    } else {
        // A parallel through a point on the reference would coincide with it, so the kept end must
        // be at least gTolerance away from its foot.
        const GeomPoint foot = projectPointOnLine2d(c, a, b);
        if (getDistance2d(c, foot) < gTolerance) {
            gcutPrintf("\nLe due linee verrebbero sovrapposte: non è possibile");
            return;
        }
        // The line keeps its sense along the reference: against 0°, a line at 10° goes to 0° and
        // one at 170° to 180°.
        direction = std::cos(theta) >= 0 ? refAngle : refAngle + gPi;
    }
    const GeomPoint n = getPolarPoint(c, direction, getDistance3d(c, d));
    // The reference is excluded as well, so it stays put even when one of its ends lies at the
    // point being moved.
    moveJoinedWallLineEnds(level, d, n, line.ent, ref.ent);
    moveFartherEnd(line, c, n);
}

} // namespace

void moveJoinedWallLineEnds(double level, const GeomPoint& oldPoint, const GeomPoint& newPoint, const ads_name line,
                            const ads_name otherLine)
{
    ads_name ss;
    if (!selectOnWallLayers("LINE", ss, level, false)) return;
    OdRbList all(odutBuildList(RTSTR, "*", RTNONE));
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        // An entity name is equal only when both of its halves match; a null name excludes
        // nothing.
        if ((line && e[0] == line[0] && e[1] == line[1]) || (otherLine && e[0] == otherLine[0] && e[1] == otherLine[1]))
            return;
        OdRbList l(gcdbEntGetX(e, all.get()));
        // Both pointers lead into the list itself, so copying a point through them changes what
        // gcdbEntMod receives.
        resbuf* start = findResbufByCode(l.get(), 10);
        resbuf* end = findResbufByCode(l.get(), 11);
        if (!start || !end) return;
        // At most one end per line is changed: when both lie at the old point, only the start
        // moves.
        if (getDistance3d(GeomPoint(start->resval.rpoint), oldPoint) <= kGeomEpsilon)
            copyPoint(start->resval.rpoint, newPoint);
        else if (getDistance3d(GeomPoint(end->resval.rpoint), oldPoint) <= kGeomEpsilon)
            copyPoint(end->resval.rpoint, newPoint);
        else
            return;
        gcdbEntMod(l.get());
    });
}

void cmdROLINEA()
{
    turnAgainstReference(Turn::kPerpendicular, "\nSelezionare la linea perpendicolare in un punto vicino all'estremo invariante:");
}

void cmdRPLINEA()
{
    turnAgainstReference(Turn::kParallel, "\nSelezionare la linea parallela in un punto vicino all'estremo invariante:");
}

// Repeats until a pick is cancelled or fails. Only the picked line is rewritten here;
// moveJoinedWallLineEnds is not called.
void cmdNLUNG()
{
    for (;;) {
        PickedLine line;
        double level = 0;
        const Pick got = pickWallLine("\nSelezionare la linea in un punto vicino all'estremo invariante:", line, level, false);
        if (got == Pick::kCancel || got == Pick::kError) return;
        if (got != Pick::kLine) continue;
        const GeomPoint r = line.invariant(), s = line.moving();
        const double current = getDistance3d(r, s);
        double length = 0;
        // Enter, cancel and a line of no length all lead back to the pick; the last would also
        // make the division below impossible.
        if (askLength("\nNuova Lunghezza linea", r, current, length) != RTNORM || current <= 0) continue;
        // Scaling all three coordinates from the kept end preserves the slope: from (0,0) to (4,0)
        // with new length 5, k is 1.25 and the end goes to (5,0).
        const double k = length / current;
        const GeomPoint moved{r[0] + (s[0] - r[0]) * k, r[1] + (s[1] - r[1]) * k, r[2] + (s[2] - r[2]) * k};
        moveFartherEnd(line, line.pick, moved);
    }
}

// r is the shared vertex, p and q are the far ends of the first and second line; a, b and c
// measure r-p, r-q and p-q. The first line keeps its direction and changes length, while the
// second is turned to close the triangle.
void cmdRTLINEA()
{
    for (;;) {
        PickedLine first, second;
        double level = 0;
        const Pick got = pickWallLine("\nSelezionare la linea in un punto vicino all'estremo invariante:", first, level, false);
        if (got == Pick::kCancel || got == Pick::kError) return;
        if (got != Pick::kLine) continue;
        highlightEntity(first.ent, 0);
        const Pick next = pickWallLine("\nSelezionare la seconda linea:", second, level, true);
        // Called before the result is looked at, so that no exit skips it.
        highlightEntity(first.ent, 1);
        if (next == Pick::kCancel || next == Pick::kError) return;
        if (next != Pick::kLine) continue;
        const GeomPoint r = first.invariant(), p = first.moving();
        // The vertex end of the second line is found from r and not from the pick, so that line
        // may be picked anywhere.
        const bool startNearer = getDistance3d(second.start, r) <= getDistance3d(second.end, r);
        const GeomPoint s = startNearer ? second.start : second.end, q = startNearer ? second.end : second.start;
        if (getDistance3d(r, s) > kGeomEpsilon) {
            gcutPrintf("%s", kMsgNotTouching);
            continue;
        }
        double a = 0, b = 0, c = 0;
        int kept = 0, st;
        {
            Highlight shown(r, p);
            st = askLength(kCaptionSide, r, getDistance3d(r, p), a);
        }
        if (st != RTNORM && st != RTNONE) continue;
        kept += st == RTNONE;
        {
            Highlight shown(s, q);
            st = askLength(kCaptionSide, s, getDistance3d(s, q), b);
        }
        if (st != RTNORM && st != RTNONE) continue;
        kept += st == RTNONE;
        {
            Highlight shown(p, q);
            st = askLength(kCaptionDiagonal, p, getDistance3d(p, q), c);
        }
        if (st != RTNORM && st != RTNONE) continue;
        kept += st == RTNONE;
        // Three lengths confirmed with Enter describe the triangle as drawn, so there is nothing
        // to change.
        if (kept == 3) continue;
        double phi = 0;
        if (!triangleAngle(a, b, c, phi)) continue;
        const double alpha = getAngle2d(r, p);
        // With r (0,0), p along x and answers 4, 3 and 5, the angle is 90°: q2 is (0,3) or (0,-3),
        // whichever is nearer q, and p2 is (4,0).
        const GeomPoint q2 = nearerSolution(r, alpha, phi, b, q);
        moveJoinedWallLineEnds(level, q, q2, second.ent, first.ent);
        moveFartherEnd(second, s, q2);
        const GeomPoint p2 = getPolarPoint(r, alpha, a);
        moveJoinedWallLineEnds(level, p, p2, first.ent, second.ent);
        moveFartherEnd(first, r, p2);
    }
}

void cmdRTPUNTI()
{
    double pt1[3], pt2[3];
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(nullptr, "\nSelezionare il primo punto del segmento invariante:", pt1) != RTNORM) return;
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetPoint(pt1, "\nSelezionare il secondo punto del segmento invariante:", pt2) != RTNORM) return;
    GeomPoint p1(pt1), p2(pt2);
    const double length = getDistance3d(p1, p2);
    if (length < gTolerance) {
        gcutPrintf("\nValore nullo della distanza non valido.");
        return;
    }
    char format[64];
    std::snprintf(format, sizeof format, "%s%%.%df", "\nLunghezza segmento evidenziato =", sysVarInt("LUPREC", 4));
    gcutPrintf(format, length);
    PickedLine line;
    double level = 0;
    Pick got;
    {
        Highlight shown(p1, p2);
        got = pickWallLine("\nSelezionare la linea del lato da cambiare:", line, level, false);
    }
    if (got != Pick::kLine) return;
    GeomPoint a = line.start, b = line.end;
    // Puts the shared vertex in p1 whichever point was given first; the next swap then makes `a`
    // the line's end at that vertex, and the test after it refuses lines that do not touch.
    if (getDistance3d(p2, a) <= kGeomEpsilon || getDistance3d(p2, b) <= kGeomEpsilon) swapPoints(p1, p2);
    if (getDistance3d(b, p1) < getDistance3d(a, p1)) swapPoints(a, b);
    if (getDistance3d(p1, a) > kGeomEpsilon) {
        gcutPrintf("%s", kMsgNotTouching);
        return;
    }
    double side = 0, diagonal = 0;
    int st1, st2;
    {
        Highlight shown(a, b);
        st1 = askLength(kCaptionSide, a, getDistance3d(a, b), side);
    }
    if (st1 != RTNORM && st1 != RTNONE) return;
    {
        Highlight shown(p2, b);
        st2 = askLength(kCaptionDiagonal, p2, getDistance3d(p2, b), diagonal);
    }
    if (st2 != RTNORM && st2 != RTNONE) return;
    if (st1 == RTNONE && st2 == RTNONE) return;
    double phi = 0;
    // The fixed segment enters with its measured length and is not asked for. With p1 (0,0), p2
    // (4,0), side 3 and diagonal 5 the angle is 90° and the free end lands 3 units from p1.
    if (!triangleAngle(side, length, diagonal, phi)) return;
    const GeomPoint moved = nearerSolution(p1, getAngle2d(p1, p2), phi, side, b);
    // The fixed side is only a pair of points, not an entity, so there is no second line to
    // exclude.
    moveJoinedWallLineEnds(level, b, moved, line.ent, nullptr);
    moveFartherEnd(line, a, moved);
}
