/*
 * Finds where step lines, sides and arcs meet in plan, and builds the segment lists a stair
 * drawing is written from. The free functions rest on two crossing helpers, line with circle and
 * segment with segment. Finished segments go into the start or arrival plan, while side paths are
 * first collected in planWork, where a new segment is offset, joined to the last one and appended.
 * Clipping then shortens planWork, so it has to run after the path is collected. A plan segment
 * keeps an arc in the fields of a line: the first point is the centre, the second holds radius,
 * start angle and end angle.
 */
#include "stairs/stair_geom.h"

#include <cmath>

#include "common/geom.h"
#include "host/gcdb.h"

bool crossLineCircle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& centre, double radius,
                     OdGePoint3d& first, OdGePoint3d& second)
{
    // The results are written on success alone, so after false the caller's points still hold
    // their earlier values.
    GeomPoint x1, x2;
    if (!intersectLineCircle2d(a, b, centre, radius, x1, x2)) return false;
    first = x1.toGePoint();
    second = x2.toGePoint();
    return true;
}

bool crossSegments(const StairSegment& s, const StairSegment& t, OdGePoint3d& out)
{
    return gcdbInters(xyz(s.a), xyz(s.b), xyz(t.a), xyz(t.b), 1, xyz(out)) == RTNORM;
}

void trimSegmentEnds(double a, OdGePoint3d& first, OdGePoint3d& second, double b, double angle)
{
    const double c = std::cos(angle);
    // Negative cosines stop here too, so an angle beyond a right angle leaves both points alone
    // instead of pushing them outwards. At 60 degrees the cosine is 0.5 and a trim of 10 moves the
    // point by 20.
    if (c < gTolerance) return;
    // Both ends are copied first, because the second move takes its direction from the untrimmed
    // first point.
    const OdGePoint3d p = first, q = second;
    first = stairPolar(p, stairAngle(p, q), a / c);
    second = stairPolar(q, stairAngle(q, p), b / c);
}

std::size_t findSideElementAtStep(int index, const StairSegment& step, const StairElementList& side,
                                  OdGePoint3d& result)
{
    const OdGePoint3d& p = index == 0 ? step.a : step.b;
    for (std::size_t i = 0; i < side.size(); ++i) {
        const StairElement& e = side[i];
        if (!e.holds(p)) continue;
        if (!e.isArc()) {
            result = p;
            return i;
        }
        OdGePoint3d x1, x2;
        // The first element holding the point decides. If its circle is missed the search ends as
        // not found, and later elements are not tried.
        if (!crossLineCircle(step.a, step.b, e.def1, e.radius(), x1, x2)) return side.size();
        result = x1.distanceTo(p) <= x2.distanceTo(p) ? x1 : x2;
        // The crossing is a plan one, so the height comes from the step's own point.
        result.z = p.z;
        return i;
    }
    return side.size();
}

std::size_t findPreviousElement(const StairElementList& list, std::size_t element)
{
    // An index past the end, such as the not-found result of findSideElementAtStep, counts as just
    // after the last element. In a list of 4, 2 gives 1, 4 gives 3 and 0 gives kNoElement.
    if (list.empty() || element == 0) return kNoElement;
    return element < list.size() ? element - 1 : list.size() - 1;
}

namespace {

bool onArc(const StairArc& arc, const OdGePoint3d& p)
{
    return isPointOnArc(p, ArcRecord{arc.centre, arc.radius, arc.startAngle, arc.endAngle}, 0) != 0;
}

} // namespace

bool clipArcByLine(const StairSegment& segment, StairArc& arc, int mode, bool flag)
{
    OdGePoint3d x[2];
    if (!crossLineCircle(segment.a, segment.b, arc.centre, arc.radius, x[0], x[1])) return false;
    for (const OdGePoint3d& p : x) {
        OdGePoint3d flat(p.x, p.y, segment.a.z);
        if (!onArc(arc, p) || !isPointOnSegment2d(flat, segment.a, segment.b, gTolerance)) continue;
        const double angle = stairAngle(arc.centre, p);
        // Mode 1 with the flag and mode 2 without it both move the start angle. The first accepted
        // crossing returns, so a line that cuts the arc twice moves one end.
        if (mode == 1) (flag ? arc.startAngle : arc.endAngle) = angle;
        if (mode == 2) (flag ? arc.endAngle : arc.startAngle) = angle;
        return true;
    }
    return false;
}

bool isArcEndAt(const OdGePoint3d& point, const StairArc& arc, int which)
{
    OdGePoint3d q;
    if (which == 0)
        q = arc.centre;
    else if (which == 1)
        q = arc.pointAt(arc.startAngle);
    else if (which == 2)
        q = arc.pointAt(arc.endAngle);
    else
        return false;
    return arePointsCoincident(point, q, 1) != 0;
}

bool isPointOnArcChords(const OdGePoint3d& point, const StairElement& element)
{
    return element.isArc() && element.holds(point);
}

std::array<OdGePoint3d, 3> buildNearestEndSegment(const StairSegment& s, const StairSegment& t)
{
    std::array<OdGePoint3d, 3> r{s.a, s.b, t.a};
    // Each end of t is measured from its counterpart in s, a from a and b from b; on a tie t.a
    // stays.
    if (t.b.distanceTo(s.b) > t.a.distanceTo(s.a)) r[2] = t.b;
    if (arePointsCollinear(r[0], r[1], r[2], gTolerance))
        r[2] = stairPolar(s.a, stairAngle(s.a, s.b) + gPi / 2, 10.0);
    return r;
}

// Vertical distance from the step line down to the underside. The thickness is taken square to the
// slope, hence the division by the cosine, and the setback is horizontal, hence the tangent. With
// riser 3 and tread 4 the tangent is 0.75 and the cosine 0.8: lowering 2, setback 4 and thickness
// 20 give 2 + 3 + 25 = 30. treadDepth must be above zero.
double CSCALA::undersideDrop(double thickness, double treadDepth) const
{
    const double slope = std::atan(riserHeight / treadDepth);
    return treadLowering + riserSetback * std::tan(slope) + thickness / std::cos(slope);
}

// ---- plan and working segments ----------------------------------------------------------------

void CSCALA::addPlanSegment(bool start, const OdGePoint3d& first, const OdGePoint3d& second, int code)
{
    PlanSegment s;
    s.code = code;
    s.first = OdGePoint3d(first.x, first.y, 0.0);
    // Kept as given until the kind is known, since flattening z would destroy an arc's end angle.
    s.second = second;
    if (s.isLine()) {
        s.second.z = 0.0;
        if (s.first.distanceTo(s.second) < gTolerance) return;
    } else if (s.isCircle()) {
        // Written as a negation so that a NaN radius is dropped as well.
        if (!(second.x >= gTolerance)) return;
    } else if (std::fabs(second.z - second.y) < gTolerance || !(second.x >= gTolerance)) {
        return;
    }
    (start ? planStart : planArrival).push_front(s);
}

namespace {

StairArc arcOf(const PlanSegment& s) { return {s.first, s.second.x, s.second.y, s.second.z}; }
void setArc(PlanSegment& s, const StairArc& a) { s.second = OdGePoint3d(a.radius, a.startAngle, a.endAngle); }

} // namespace

void CSCALA::addWorkSegment(const OdGePoint3d& first, const OdGePoint3d& second, int code, double offset, bool left,
                            const StairElementList& list, std::size_t element)
{
    // The predecessor is read before anything is appended; the join below alters it in place, so
    // segments must arrive in path order.
    PlanSegment* previous = planWork.empty() ? nullptr : &planWork.back();
    const StairElement& e = list[element];
    PlanSegment s;
    s.code = code;
    if (code >= 1) {
        const OdGePoint3d a(first.x, first.y, 0.0), b(second.x, second.y, 0.0);
        if (a.distanceTo(b) < gTolerance) return;
        // The line is shifted sideways before it is joined. A line along +x with offset 5 on the
        // left moves up by 5.
        const double side = stairAngle(a, b) + (left ? gPi / 2 : -gPi / 2);
        s.first = stairPolar(a, side, offset);
        s.second = stairPolar(b, side, offset);
        if (previous && previous->isArc()) {
            OdGePoint3d x1, x2;
            if (crossLineCircle(s.first, s.second, previous->first, previous->radius(), x1, x2)) {
                s.first = x1.distanceTo(s.second) <= x2.distanceTo(s.second) ? x1 : x2;
                // The previous arc's exit is moved to the join too, and the list element tells
                // which of its angles is the exit.
                const std::size_t before = findPreviousElement(list, element);
                if (before != kNoElement && list[before].isArc()) {
                    StairArc arc = arcOf(*previous);
                    (list[before].entersAtStartAngle() ? arc.endAngle : arc.startAngle) =
                        stairAngle(previous->first, s.first);
                    setArc(*previous, arc);
                }
            }
        } else if (previous && previous->isLine()) {
            GeomPoint x;
            // Both lines are extended to a common corner; parallel lines have none and keep their
            // ends.
            if (intersectInfiniteLines(s.first, s.second, previous->first, previous->second, x)) {
                s.first = x.toGePoint();
                previous->second = x.toGePoint();
            }
        }
        planWork.push_back(s);
        return;
    }
    StairArc arc{OdGePoint3d(first.x, first.y, 0.0), second.x, second.y, second.z};
    if (arc.sweep() < gTolerance) return;
    const bool forward = e.entersAtStartAngle();
    // The left of a forward arc faces its centre. With radius 100 and offset 5 on the left, a
    // forward arc gets 95 and a backward one 105.
    const bool shrink = left ? forward : !forward;
    arc.radius += shrink ? -offset : offset;
    if (!(arc.radius > gTolerance)) return;
    s.first = arc.centre;
    s.forward = forward;
    if (previous && previous->isLine()) {
        OdGePoint3d x1, x2;
        if (crossLineCircle(previous->first, previous->second, arc.centre, arc.radius, x1, x2)) {
            const OdGePoint3d x = x1.distanceTo(previous->first) <= x2.distanceTo(previous->first) ? x1 : x2;
            previous->second = OdGePoint3d(x.x, x.y, 0.0);
            (forward ? arc.startAngle : arc.endAngle) = stairAngle(arc.centre, x);
        }
    }
    setArc(s, arc);
    planWork.push_back(s);
}

// With cut alone, the segment it crosses ends there. With cutElement alone, that segment starts
// there. With both, the part before cut is split off and the rest starts at cutElement, leaving a
// gap between them.
void CSCALA::clipWorkSegments(const StairSegment* cut, const StairSegment* cutElement)
{
    if (!cut && !cutElement) return;
    const StairSegment line = cut ? *cut : *cutElement;
    // The list's size stands for no hit; the loop stops at the first segment crossed.
    std::size_t hit = planWork.size();
    OdGePoint3d X;
    for (std::size_t i = 0; i < planWork.size() && hit == planWork.size(); ++i) {
        const PlanSegment& s = planWork[i];
        if (s.isLine()) {
            if (crossSegments({s.first, s.second}, line, X)) hit = i;
            continue;
        }
        if (!s.isArc()) continue;
        OdGePoint3d x[2];
        if (!crossLineCircle(line.a, line.b, s.first, s.radius(), x[0], x[1])) continue;
        for (const OdGePoint3d& p : {x[1], x[0]})
            if (onArc(arcOf(s), p) && isPointOnSegment2d(p, line.a, line.b, gTolerance)) {
                X = p;
                hit = i;
                break;
            }
    }
    if (hit == planWork.size()) return;
    X.z = 0.0;
    // The end of a segment along the side path: a line's second point, a forward arc's end
    // angle, another arc's start angle.
    auto endAt = [](PlanSegment& s, const OdGePoint3d& p) {
        if (s.isLine()) {
            s.second = p;
            return;
        }
        StairArc a = arcOf(s);
        (s.forward ? a.endAngle : a.startAngle) = stairAngle(a.centre, p);
        setArc(s, a);
    };
    auto startAt = [](PlanSegment& s, const OdGePoint3d& p) {
        if (s.isLine()) {
            s.first = p;
            return;
        }
        StairArc a = arcOf(s);
        (s.forward ? a.startAngle : a.endAngle) = stairAngle(a.centre, p);
        setArc(s, a);
    };
    if (!cutElement) {
        endAt(planWork[hit], X);
        return;
    }
    if (cut) {
        // The piece before the cut goes to the front of the list, which shifts the indices by one,
        // so hit must follow.
        PlanSegment copy = planWork[hit];
        endAt(copy, X);
        planWork.push_front(copy);
        ++hit;
    }
    PlanSegment& s = planWork[hit];
    // Falls back to the first crossing when the second line does not meet this segment.
    OdGePoint3d Y = X;
    const StairSegment elementLine = *cutElement;
    if (s.isLine()) {
        OdGePoint3d y;
        if (crossSegments({s.first, s.second}, elementLine, y)) Y = y;
    } else {
        OdGePoint3d y[2];
        if (crossLineCircle(elementLine.a, elementLine.b, s.first, s.radius(), y[0], y[1]))
            for (const OdGePoint3d& p : y)
                if (onArc(arcOf(s), p) &&
                    isPointOnSegment2d(p, elementLine.a, elementLine.b, gTolerance)) {
                    Y = p;
                    break;
                }
    }
    Y.z = 0.0;
    startAt(s, Y);
}
