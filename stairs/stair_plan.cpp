// The plan drawing of a stair: for the storey where it starts and, when it climbs to another
// level, for the storey where it arrives. Steps, sides with their parapet lines, the section
// lines and the walking line become plan segments on the four layer slots:
//   1 step lines between the parapet lines, 2 what lies beyond the cut, 3 the walking line with
//   its marks, 4 the outline (sides, parapets, first and last step, section lines).
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/geom.h"
#include "stairs/services/cadastral_collector_service.h"
#include "stairs/stair_geom.h"
#include "stairs/stair_model.h"
#include "common/service_registry.h"
#include "ui/afxwin.h"

namespace {

constexpr int kSlotSteps = 1;
constexpr int kSlotBeyond = 2;
constexpr int kSlotWalk = 3;
constexpr int kSlotOutline = 4;
// Added to a slot to mark a circle, so a circle on the walking line slot has code 13. Arcs are
// marked by a negative slot instead, and plain lines by the bare slot.
constexpr int kCircleCode = 10;

constexpr const char* kMsgSectionMissesSide = "Non trovo intersezione sul lato. Cambiare la quota di sezione scala";

OdGePoint3d middle(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return OdGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

// Packs an arc into the second point of a plan segment: x is the radius, y the start angle, z the
// end angle. Such a point is data, not a position, so it must not be moved or transformed.
OdGePoint3d arcData(const StairArc& a) { return OdGePoint3d(a.radius, a.startAngle, a.endAngle); }

} // namespace

OdGePoint3d StairArc::pointAt(double angle) const { return stairPolar(centre, angle, radius); }

double StairArc::sweep() const { return getCcwSweep(startAngle, endAngle); }

// Kind 0 is straight, 1 is an arc walked counter-clockwise, 2 an arc walked clockwise. The arc
// itself is stored counter-clockwise in both cases, so a clockwise piece begins at its end angle.
OdGePoint3d CSCALA::WalkPiece::startPoint() const
{
    if (kind == 0) return start;
    return arc.pointAt(kind == 1 ? arc.startAngle : arc.endAngle);
}

OdGePoint3d CSCALA::WalkPiece::endPoint() const
{
    if (kind == 0) return end;
    return arc.pointAt(kind == 1 ? arc.endAngle : arc.startAngle);
}

// ---- section lines -----------------------------------------------------------------------------

void CSCALA::buildPlanDrawing()
{
    // Both lists are emptied before the early return, so a stair with fewer than two steps ends
    // with an empty plan rather than the previous one.
    planStart.clear();
    planArrival.clear();
    if (steps.size() < 2) return;
    const int n = riserCount;
    // The integer part of n x sectionHeight / floorToFloor, read safely for any number.
    const double ratio = floorToFloor > gTolerance ? n * sectionHeight / floorToFloor : HUGE_VAL;
    // With 16 risers, a section height of 1.5 and a floor to floor of 3.0 the ratio is 8 and k is
    // 8. A ratio that is not finite or too big for an int becomes n + 1, which the next line turns
    // into n - 2; casting it directly would be undefined.
    int k = std::isfinite(ratio) && std::fabs(ratio) < INT_MAX ? static_cast<int>(ratio) : n + 1;
    if (k > n) k = n - 2;
    k = std::max(k, 2);
    // k counts from 1 and is at least 2, so with two or more steps the index is at least 1 and
    // stays within the list; k = 8 picks index 7.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(k), steps.size()) - 1;

    const OdGePoint3d A = steps[at].def1, B = steps[at].def2;
    const OdGePoint3d M = middle(A, B);
    const double d = A.distanceTo(B) / 2, theta = stairAngle(A, B), alpha = sectionLineAngle;
    auto sectionLine = [&](const OdGePoint3d& m) {
        // A line as long as the step, centred on m and turned by alpha from the step direction.
        // Its ends then move to where it meets each side; an end whose side is not met stays where
        // it was.
        StairSegment l{stairPolar(m, theta + gPi + alpha, d), stairPolar(m, theta + alpha, d)};
        // Both sides are searched with the untouched line, because l.a may already have moved when
        // side 2 is looked up.
        const StairSegment whole = l;
        if (SideStation s = stationOnSidePath(whole, side1); s.found) l.a = s.crossing;
        if (SideStation s = stationOnSidePath(whole, side2); s.found) l.b = s.crossing;
        return l;
    };
    const StairSegment line1 = sectionLine(M);
    // The second line is parallel to the first, shifted at right angles to the cut step, to the
    // left when looking from def1 to def2.
    const StairSegment line2 = sectionLine(stairPolar(M, theta + gPi / 2, sectionLineSpacing));

    buildStoreyPlan(k, startPlanMode, line1, line2, true);
    if (arrivalLevel - startLevel > gTolerance)
        buildStoreyPlan(k, arrivalPlanMode == 0 ? 3 : arrivalPlanMode, line1, line2, false);
}

// ---- one storey --------------------------------------------------------------------------------

void CSCALA::buildStoreyPlan(int k, int mode, const StairSegment& line1, const StairSegment& line2, bool start)
{
    const double wL = start ? startParapetLeft : arrivalParapetLeft;
    const double wR = start ? startParapetRight : arrivalParapetRight;
    // Steps and walking line are cut against these copies, shortened by the parapet widths; the
    // sides need the full lines, which reach them.
    StairSegment t1 = line1, t2 = line2;
    // The angle is passed because a slanted line runs further inside a parapet than the parapet's
    // width; steps pass 0.0 for it.
    trimSegmentEnds(wL, t1.a, t1.b, wR, sectionLineAngle);
    trimSegmentEnds(wL, t2.a, t2.b, wR, sectionLineAngle);

    if (mode == 0 || mode == 2) addPlanSegment(start, line1.a, line1.b, kSlotOutline);
    if (mode == 2 || mode == 3) addPlanSegment(start, line2.a, line2.b, kSlotOutline);

    drawStoreySteps(k, mode, t1, t2, start, wL, wR);
    drawStoreySide(true, mode, line1, line2, start, wL);
    drawStoreySide(false, mode, line1, line2, start, wR);
    drawWalkingLine(mode, t1, t2, start);
}

// Redraws every step from its crossings with the two sides, then keeps, cuts or drops it according
// to the mode. The index i counts steps, while k counts risers from 1.
void CSCALA::drawStoreySteps(int k, int mode, const StairSegment& t1, const StairSegment& t2, bool start, double wL,
                             double wR)
{
    const int n = static_cast<int>(steps.size());
    // Tells which end of a cut step lies on the start side of the section line. At 30 degrees the
    // product is about 0.43, so the start side runs from the crossing to s.b; at -30 degrees it
    // runs to s.a.
    const bool positive = std::cos(sectionLineAngle) * std::sin(sectionLineAngle) > 0;
    // The step between the sides, shortened by the parapets when trimmed; false when the
    // sides do not hold it.
    auto stepLine = [&](int i, bool trimmed, StairSegment& out) {
        const StairSegment s{steps[i].def1, steps[i].def2};
        // The search returns the list size when no side element is met; the step is then skipped,
        // since its ends would have no valid position.
        if (findSideElementAtStep(0, s, side1, out.a) >= side1.size()) return false;
        if (findSideElementAtStep(1, s, side2, out.b) >= side2.size()) return false;
        out.a.z = out.b.z = 0.0;
        if (trimmed) trimSegmentEnds(wL, out.a, out.b, wR, 0.0);
        return true;
    };
    // The start side of line 1 and the arrival side of line 2.
    auto startSide = [&](const StairSegment& s, const OdGePoint3d& h) { return StairSegment{h, positive ? s.b : s.a}; };
    auto arrivalSide = [&](const StairSegment& s, const OdGePoint3d& h) {
        return StairSegment{h, positive ? s.a : s.b};
    };
    auto add = [&](const StairSegment& s, int slot) { addPlanSegment(start, s.a, s.b, slot); };

    // Mode 0 (up to line 1) and mode 3 (from line 2): a crossed step keeps its near part.
    auto drawCut = [&](int i, bool trimmed, int slot, bool onlyCrossed) {
        // With onlyCrossed set, a step that misses the section line is dropped, as it lies past
        // the cut; otherwise it is drawn whole.
        StairSegment s;
        if (!stepLine(i, trimmed, s)) return;
        OdGePoint3d h;
        const bool beyondFirst = mode == 3;
        if (crossSegments(s, beyondFirst ? t2 : t1, h)) {
            add(beyondFirst ? arrivalSide(s, h) : startSide(s, h), slot);
        } else if (!onlyCrossed) {
            add(s, slot);
        }
    };

    if (mode == 0) {
        // With k = 8, indices 0 to 6 are drawn even when uncrossed, and from 7 on only if the
        // slanted line still reaches them. Step 0 is outline and is not shortened by the parapets.
        for (int i = 0; i < n - 1; ++i) {
            if (i + 1 < k)
                drawCut(i, i > 0, i == 0 ? kSlotOutline : kSlotSteps, false);
            else
                drawCut(i, true, kSlotSteps, true);
        }
        StairSegment last;
        // The last step is drawn apart from the loop, on the beyond slot, so the far end of the
        // stair still shows.
        if (stepLine(n - 1, false, last)) add(last, kSlotBeyond);
        return;
    }
    if (mode == 3) {
        int i = n - 1;
        for (int counter = riserCount; counter > k && i >= 1; --counter, --i)
            drawCut(i, i != n - 1, i == n - 1 ? kSlotOutline : kSlotSteps, false);
        for (; i >= 1; --i) drawCut(i, true, kSlotSteps, true);
        StairSegment first;
        if (stepLine(0, false, first)) add(first, kSlotBeyond);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const bool end = i == 0 || i == n - 1;
        StairSegment s;
        if (!stepLine(i, !end, s)) continue;
        const int slot = end ? kSlotOutline : kSlotSteps;
        OdGePoint3d h1, h2;
        // Mode 1 leaves both flags false, so its steps stay whole. In mode 2 a step crossed by
        // both lines gives two pieces, with a gap between the crossings.
        const bool c1 = mode == 2 && crossSegments(s, t1, h1);
        const bool c2 = mode == 2 && crossSegments(s, t2, h2);
        if (!c1 && !c2) {
            add(s, slot);
            continue;
        }
        if (c1) add(startSide(s, h1), slot);
        if (c2) add(arrivalSide(s, h2), slot);
    }
}

void CSCALA::drawStoreySide(bool first, int mode, const StairSegment& line1, const StairSegment& line2, bool start,
                            double width)
{
    const StairElementList& side = first ? side1 : side2;
    const bool left = !first; // the inside of the stair lies left of side 2, right of side 1
    // A width this close to zero counts as no parapet, so no second line is drawn on top of the
    // side.
    const bool parapet = width > 1000 * gTolerance;
    planWork.clear();

    auto drawElement = [&](std::size_t i, int slot) {
        const StairElement& e = side[i];
        if (e.isArc())
            addPlanSegment(start, e.def1, e.def2, -slot);
        else
            addPlanSegment(start, e.def1, e.def2, slot);
    };
    auto parapetOf = [&](std::size_t i) {
        // Parapet lines go to planWork first, because they must be clipped at the section lines
        // before flush copies them into the plan.
        const StairElement& e = side[i];
        addWorkSegment(e.def1, e.def2, e.isArc() ? -kSlotOutline : kSlotOutline, width, left, side, i);
    };
    auto flush = [&]() {
        for (const PlanSegment& s : planWork) addPlanSegment(start, s.first, s.second, s.code);
        planWork.clear();
    };
    auto unsectioned = [&]() {
        for (std::size_t i = 0; i < side.size(); ++i) {
            drawElement(i, kSlotOutline);
            if (parapet) parapetOf(i);
        }
    };

    if (mode == 1 || mode == 2) {
        unsectioned();
        if (mode == 2 && parapet) clipWorkSegments(&line1, &line2);
        flush();
        return;
    }

    const StairSegment& split = mode == 0 ? line1 : line2;
    OdGePoint3d X;
    // u is the element where the section line meets the side and X the meeting point; elements
    // before u lie wholly on the near side, those after it wholly on the far side.
    const std::size_t u = findSideElementAtStep(first ? 0 : 1, split, side, X);
    if (u >= side.size()) {
        // The side is still drawn, whole: losing it would leave the stair open in the plan.
        AfxMessageBox(kMsgSectionMissesSide, MB_OK);
        unsectioned();
        flush();
        return;
    }
    X.z = 0.0;
    // Both parts are always drawn, and only the slots swap: mode 0 outlines the part before the
    // cut, mode 3 the part after it.
    const int nearSlot = mode == 0 ? kSlotOutline : kSlotBeyond;
    const int farSlot = mode == 0 ? kSlotBeyond : kSlotOutline;
    for (std::size_t i = 0; i < u; ++i) drawElement(i, nearSlot);
    const StairElement& U = side[u];
    if (!U.isArc()) {
        addPlanSegment(start, U.end1, X, nearSlot);
        addPlanSegment(start, X, U.end2, farSlot);
    } else {
        // An arc is split by the angle of X seen from its centre. For an arc from 0 to 90 degrees
        // cut at 30, entering at the start angle gives 0 to 30 as near part; entering at the end
        // angle gives 30 to 90.
        const double ax = stairAngle(U.def1, X);
        const bool ccw = U.entersAtStartAngle();
        const OdGePoint3d nearPart(U.radius(), ccw ? U.startAngle() : ax, ccw ? ax : U.endAngle());
        const OdGePoint3d farPart(U.radius(), ccw ? ax : U.startAngle(), ccw ? U.endAngle() : ax);
        addPlanSegment(start, U.def1, nearPart, -nearSlot);
        addPlanSegment(start, U.def1, farPart, -farSlot);
    }
    for (std::size_t i = u + 1; i < side.size(); ++i) drawElement(i, farSlot);

    if (parapet) {
        if (mode == 0) {
            // Element u is included whole, here and in the mode 3 loop, since the clipping that
            // follows cuts it at the line.
            for (std::size_t i = 0; i <= u; ++i) parapetOf(i);
            clipWorkSegments(&split, nullptr);
        } else {
            for (std::size_t i = u; i < side.size(); ++i) parapetOf(i);
            // The part beyond line 2 is the one kept: the line cuts as an element would.
            clipWorkSegments(nullptr, &split);
        }
    }
    flush();
}

// ---- walking line ------------------------------------------------------------------------------

std::vector<CSCALA::WalkPiece> CSCALA::buildWalkPieces() const
{
    // Each pair of consecutive steps adds a straight or an arc from midpoint to midpoint, or
    // extends the last piece. Q is where the current chain has got to; a pair that fails a test
    // closes the chain, and the next good pair starts a new one at its own midpoint.
    std::vector<WalkPiece> pieces;
    bool open = false;
    std::size_t chainStart = 0;
    OdGePoint3d Q;
    for (std::size_t s = 0; s + 1 < steps.size(); ++s) {
        const StairElement& S = steps[s];
        const StairElement& T = steps[s + 1];
        const OdGePoint3d mS = middle(S.def1, S.def2), mT = middle(T.def1, T.def2);
        const GeomPoint F = projectPointOnLine2d(mT, S.def1, S.def2);
        // The next midpoint must project onto this step and lie no further away than the step is
        // wide. Otherwise the two steps do not follow each other directly, and no line joins them.
        if (!isPointOnSegment(F, S.def1, S.def2) ||
            getDistance2d(mS, mT) > getDistance2d(S.def1, S.def2)) {
            open = false;
            continue;
        }
        const double phi = getAngleBetweenDirections(S.def1, S.def2, T.def1, T.def2);
        // Measures the turn between two steps. At 10 degrees c is about 0.015 and the piece is
        // straight; at 15 degrees it is about 0.034 and gives an arc; above 0.8, a turn of more
        // than about 78 degrees, the chain breaks.
        const double c = std::fabs(1.0 - std::cos(phi));
        if (c > 0.8) {
            open = false;
            continue;
        }
        if (!open) {
            open = true;
            chainStart = pieces.size();
            Q = mS;
        }
        // Only pieces of the current chain are candidates for merging, so a new chain never
        // extends one that was closed.
        WalkPiece* last = pieces.size() > chainStart ? &pieces.back() : nullptr;
        if (c < 0.02) {
            if (last && last->kind == 0 && arePointsCoincident(last->end, Q, 1) &&
                arePointsCollinear(last->start, Q, mT, gTolerance)) {
                last->end = mT;
            } else {
                WalkPiece p;
                p.start = Q;
                p.end = mT;
                pieces.push_back(p);
            }
            Q = mT;
            continue;
        }
        GeomPoint j;
        if (!intersectInfiniteLines(S.def1, S.def2, T.def1, T.def2, j)) {
            open = false;
            continue;
        }
        // The two step lines meet at the centre of the turn. J takes the height of Q so that the
        // distance between them is the plan radius.
        OdGePoint3d J = j.toGePoint();
        J.z = Q.z;
        const double r = J.distanceTo(Q), a = stairAngle(J, Q), b = stairAngle(J, mT);
        WalkPiece p;
        // A turn above 180 degrees is a clockwise one: 345 means 15 degrees clockwise. The two
        // angles are then swapped, which keeps the stored arc counter-clockwise.
        p.kind = phi > gPi ? 2 : 1;
        p.arc = {J, r, p.kind == 1 ? a : b, p.kind == 1 ? b : a};
        if (last && last->kind != 0 && arePointsCoincident(last->arc.centre, J, 0)) {
            // Arcs about the same centre merge when they touch: 0 to 15 and 15 to 30 become 0 to
            // 30. A counter-clockwise walk extends the end angle, a clockwise one the start angle.
            if (std::fabs(last->arc.endAngle - p.arc.startAngle) < gTolerance)
                last->arc.endAngle = p.arc.endAngle;
            else if (std::fabs(last->arc.startAngle - p.arc.endAngle) < gTolerance)
                last->arc.startAngle = p.arc.startAngle;
            else {
                open = false;
                continue;
            }
        } else if (last && last->kind == p.kind) {
            open = false;
            continue;
        } else {
            pieces.push_back(p);
        }
        // The chain goes on from the end of the arc rather than from mT, which may lie at another
        // distance from J; starting at mT could leave a gap before the next piece.
        Q = stairPolar(J, b, r);
    }
    return pieces;
}

namespace {

// Whether a walking piece crosses a segment, and where.
bool pieceCrosses(const CSCALA::WalkPiece& p, const StairSegment& line)
{
    if (p.kind == 0) {
        OdGePoint3d h;
        return crossSegments({p.start, p.end}, line, h);
    }
    // The test works on a copy, so the piece itself keeps its angles.
    StairArc a = p.arc;
    return clipArcByLine(line, a, 0, false);
}

// The piece from its start up to the line (keepStart) or from the line on.
CSCALA::WalkPiece cutPiece(const CSCALA::WalkPiece& p, const StairSegment& line, bool keepStart)
{
    CSCALA::WalkPiece q = p;
    if (p.kind == 0) {
        OdGePoint3d h;
        // When the line misses the piece, it is returned unchanged.
        if (crossSegments({p.start, p.end}, line, h)) (keepStart ? q.end : q.start) = OdGePoint3d(h.x, h.y, 0.0);
        return q;
    }
    // A counter-clockwise piece is walked from its start angle, a clockwise one from its end.
    const bool replaceStart = (p.kind == 1) != keepStart;
    // Keeping the start of a counter-clockwise piece replaces its end angle; keeping the start of
    // a clockwise piece replaces its start angle, because that is where its walk ends.
    clipArcByLine(line, q.arc, 1, replaceStart);
    return q;
}

} // namespace

void CSCALA::drawWalkingLine(int mode, const StairSegment& t1, const StairSegment& t2, bool start)
{
    // While this flag is true, the next piece drawn gets a start mark. The mark clears it and each
    // arrow sets it again, so every separate run has its own mark and arrow.
    arrowPending = true;
    const std::vector<WalkPiece> pieces = buildWalkPieces();
    auto draw = [&](const WalkPiece& p, bool arrow) {
        if (arrowPending) addWalkStartMark(p, start);
        if (p.kind == 0)
            addPlanSegment(start, p.start, p.end, kSlotWalk);
        else
            addPlanSegment(start, p.arc.centre, arcData(p.arc), -kSlotWalk);
        if (arrow) addWalkArrow(p, start);
    };
    bool passed = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const WalkPiece& p = pieces[i];
        // A run ends at the last piece or where the next piece starts somewhere else; only there
        // does the arrow go.
        const bool chainEnds =
            i + 1 == pieces.size() || !arePointsCoincident(pieces[i + 1].startPoint(), p.endPoint(), 1);
        if (mode == 1) {
            draw(p, chainEnds);
            continue;
        }
        if (mode == 0) {
            if (pieceCrosses(p, t1)) {
                draw(cutPiece(p, t1, true), true);
                return;
            }
            draw(p, chainEnds);
            continue;
        }
        if (mode == 2) {
            if (!passed && pieceCrosses(p, t1)) {
                passed = true;
                draw(cutPiece(p, t1, true), true);
                if (pieceCrosses(p, t2)) draw(cutPiece(p, t2, false), chainEnds);
                continue;
            }
            draw(p, chainEnds);
            continue;
        }
        // Mode 3.
        if (!passed) {
            if (!pieceCrosses(p, t1)) continue;
            passed = true;
            if (pieceCrosses(p, t2)) draw(cutPiece(p, t2, false), chainEnds);
            continue;
        }
        draw(p, chainEnds);
    }
}

void CSCALA::addWalkStartMark(const WalkPiece& piece, bool start)
{
    // Cleared before the style is looked at, so a walkLineStart other than 1 or 2 simply draws no
    // mark.
    arrowPending = false;
    const OdGePoint3d P = piece.startPoint();
    const double m = walkLineMarkSize;
    if (walkLineStart == 2) {
        // The radius travels in the x of the second point, as it does for arcs.
        addPlanSegment(start, P, OdGePoint3d(m, 0.0, 0.0), kCircleCode + kSlotWalk);
        return;
    }
    if (walkLineStart != 1) return;
    if (piece.kind == 0) {
        const double dir = stairAngle(piece.start, piece.end);
        for (double side : {gPi / 2, -gPi / 2}) {
            // Two strokes of length m lie parallel to the walk, 0.3 m to each side: a mark size of
            // 10 puts them 3 off the line.
            const OdGePoint3d a = stairPolar(P, dir + side, 0.3 * m);
            addPlanSegment(start, a, stairPolar(a, dir, m), kSlotWalk);
        }
        return;
    }
    const double radial = stairAngle(piece.arc.centre, P);
    // The walking direction on an arc is at right angles to the radius, ahead of it for a
    // counter-clockwise walk and behind it for a clockwise one.
    const double travel = radial + (piece.kind == 1 ? gPi / 2 : -gPi / 2);
    for (double side : {0.0, gPi}) {
        const OdGePoint3d a = stairPolar(P, radial + side, 0.3 * m);
        addPlanSegment(start, a, stairPolar(a, travel + gPi, m), kSlotWalk);
    }
}

void CSCALA::addWalkArrow(const WalkPiece& piece, bool start)
{
    // Set before the early returns, so the next run still gets its start mark when a piece is too
    // short for an arrow.
    arrowPending = true;
    const double s = arrowSize;
    OdGePoint3d E, W1, W2;
    if (piece.kind == 0) {
        const OdGePoint3d& P = piece.start;
        E = piece.end;
        if (P.distanceTo(E) < gTolerance) return;
        const double dir = stairAngle(P, E);
        // The head is a closed triangle with its tip at E, a length of s and a base of 2s.
        const OdGePoint3d C = stairPolar(E, dir + gPi, s);
        W1 = stairPolar(C, dir + gPi / 2, s);
        W2 = stairPolar(C, dir - gPi / 2, s);
    } else {
        const StairArc& a = piece.arc;
        if (a.sweep() < gTolerance || !(a.radius > 0.0)) return;
        E = piece.endPoint();
        // The angle whose chord is s: with radius 100 and s = 10 it is about 0.1 radians. The
        // limit of 1.0 keeps asin defined when the arrow is large for the radius.
        const double beta = 2.0 * std::asin(std::min(1.0, s / 2.0 / a.radius));
        const double back = stairAngle(a.centre, E) + (piece.kind == 1 ? -beta : beta);
        W1 = stairPolar(a.centre, back, a.radius + s);
        W2 = stairPolar(a.centre, back, a.radius - s);
    }
    addPlanSegment(start, W1, W2, kSlotWalk);
    addPlanSegment(start, W1, E, kSlotWalk);
    addPlanSegment(start, W2, E, kSlotWalk);
}

// ---- the cadastral export -----------------------------------------------------------------------

bool CSCALA::addPlanOutlineToCollector()
{
    CadastralCollectorService* collector = findService<CadastralCollectorService>();
    if (!collector || steps.empty()) return false;
    // Taken as a copy, because shifting the steps changes the very point the offset comes from;
    // sides and steps must all move by the same amount.
    const OdGePoint3d o = steps.front().def1;
    shiftStairElements(side2, o.x, o.y);
    shiftStairElements(side1, o.x, o.y);
    shiftStairElements(steps, o.x, o.y);
    // The plan holds coordinates of its own, so it has to be rebuilt after the shift and before
    // planStart is read.
    buildPlanDrawing();
    const Matrix4x4 m = collector->transformation();
    auto moved = [&](const OdGePoint3d& p) {
        OdGePoint3d q;
        transformPoint(&m, xyz(p), xyz(q));
        return q;
    };
    for (const PlanSegment& s : planStart) {
        if (s.isCircle())
            collector->addCircle(moved(s.first), s.radius(), kCadastralStairClass);
        else if (s.isLine())
            collector->addLine(moved(s.first), moved(s.second), kCadastralStairClass);
        else
            collector->addArc(moved(s.first), s.radius(), s.second.y, s.second.z, kCadastralStairClass);
    }
    return true;
}
