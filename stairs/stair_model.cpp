/*
 * Turns the side lines and step lines of a stair into tread rings, side profiles and plan
 * outlines. Arcs are first divided into chords, because the point tests, stations and side paths
 * work on straight pieces. A step is placed by where its ends lie on the two side paths, and each
 * pair of consecutive steps gives one tread ring at its own height. Side profiles are read off
 * those rings by their edge codes, and the outlines are cut from profiles by height. The riser
 * height must be set before the treads are built. The model loads its parameters from the settings
 * when constructed and writes part of them back when destroyed, if marked as changed.
 */
#include "stairs/stair_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "common/contour.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "host/gcdb.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"

namespace {

// Settings items of the stair model.
enum : int {
    // These numbers are the keys passed to the getSetup and setSetup calls, so renumbering one
    // makes the model read and write a different setting.
    kItemSQPAV = 0,
    kItemSFTMTCM = 5,
    kItemCSPESS_SOLAIO = 32,
    kItemLAYERBASE = 149,
    kItemSPECALZA = 150,
    kItemDINTERP = 151,
    kItemLAYERPEDA = 152,
    kItemLAYERALZA = 153,
    kItemLAYERSTRU = 154,
    kItemLAYER2DSC = 155,
    kItemLAYER2DSR = 156,
    kItemLAYER2DSF = 157,
    kItemTIPOSPORG = 158,
    kItemMODINFERI = 159,
    kItemRAPPARTEN = 160,
    kItemRAPARRIVO = 161,
    kItemSPOGRAD = 162,
    kItemSPESSPO = 163,
    kItemDZGRADI = 164,
    kItemDXGRADI = 165,
    kItemSPESPIA = 166,
    kItemSPESRAM = 167,
    kItemQUOSEZ = 168,
    kItemDLINSEZ = 169,
    kItemDIMFREC = 173,
    kItemZPASSAGGI = 174,
    kItemUPEDASUQPA = 175,
    kItemZSCALE = 178,
    kItemMENOA = 202,
    kItemMENOP = 203,
    kItemLAYER2DCC = 205,
    kItemINILPASSO = 207,
    kItemDIMLCER = 208,
    kItemSCALEPP2DDES = 284,
    kItemSCALEPP2DSIN = 285,
    kItemSCALEPP2DDES2 = 286,
    kItemSCALEPP2DSIN2 = 287,
    kItemAINLSEZ = 288,
};

// The result of the call is not looked at: an item it leaves untouched reads as 0. The two readers
// below work alike, with 0.0 and an empty text.
int settingShort(int item)
{
    int v = 0;
    getSetupShort(item, v);
    return v;
}
double settingReal(int item)
{
    double v = 0.0;
    getSetupReal(item, v);
    return v;
}
std::string settingText(int item)
{
    std::string v;
    getSetupString(item, v);
    return v;
}

// An arc divided into more chords than this gets longer chords: a record or a setting with a
// tiny chord length must not make millions of them.
constexpr double kMaxArcChords = 512.0;
// Chords of an arc when no usable chord length is given.
constexpr double kFallbackArcChords = 32.0;

// The angle is in radians and the height is the centre's. Centre (0,0), radius 100 and angle pi/2
// give (0,100).
OdGePoint3d arcPoint(const OdGePoint3d& centre, double radius, double angle)
{
    return OdGePoint3d(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z);
}

// The point turned about the plan point `about` (height 0), at height 0.
OdGePoint3d turnedInPlan(const OdGePoint3d& p, const OdGePoint3d& about, double c, double s)
{
    // The caller passes cosine and sine so that they are worked out once for many points. With c=0
    // and s=1, (15,0) about (10,0) has dx=5 and dy=0 and lands on (10,5).
    const double dx = p.x - about.x, dy = p.y - about.y;
    return OdGePoint3d(about.x + dx * c - dy * s, about.y + dx * s + dy * c, 0.0);
}

bool coincide3d(const OdGePoint3d& a, const OdGePoint3d& b) { return arePointsCoincident(a, b, 1) != 0; }

} // namespace

// ---- small value helpers -----------------------------------------------------------------------

double stairAngle(const OdGePoint3d& a, const OdGePoint3d& b) { return getAngle2d(a, b); }

OdGePoint3d stairPolar(const OdGePoint3d& base, double angle, double distance)
{
    return getPolarPoint(base, angle, distance).toGePoint();
}

// The new nodes belong to the caller, who must free them or pass them to a function that does. An
// empty ring gives a null list.
VertexNode* stairRingToVertexList(const StairVertexRing& ring)
{
    VertexNode* head = nullptr;
    VertexNode* tail = nullptr;
    for (const StairVertex& v : ring) {
        VertexNode* n = newVertexNode(v.p.x, v.p.y, v.p.z, v.edge, nullptr, v.mark, v.skip ? 1 : 0);
        (tail ? tail->next : head) = n;
        tail = n;
    }
    return head;
}

// Takes over the list and frees it, so the caller's pointer is dead afterwards. The node's mark
// comes back as the skip flag and the node's index as the vertex mark, so the names do not match
// one to one.
StairVertexRing vertexListToStairRing(VertexNode* list)
{
    StairVertexRing out;
    for (const VertexNode* v = list; v; v = v->next)
        out.push_back({OdGePoint3d(v->x, v->y, v->z), v->edge, v->mark != 0, v->index});
    freeVertexList(list);
    return out;
}

// ---- elements ----------------------------------------------------------------------------------

OdGePoint3d StairElement::startAnglePoint() const { return arcPoint(def1, radius(), startAngle()); }
// For an arc, def1 is the centre and def2 is no point at all: it packs radius, start angle and end
// angle, as placeStairElement writes them.
OdGePoint3d StairElement::endAnglePoint() const { return arcPoint(def1, radius(), endAngle()); }

// An arc is stored from start angle to end angle, but the side may be walked the other way.
// Whichever arc end lies nearer to end1 is the entry; a tie counts as the start angle, and a line
// gives false.
bool StairElement::entersAtStartAngle() const
{
    return isArc() && end1.distanceTo(startAnglePoint()) <= end1.distanceTo(endAnglePoint());
}

// Arcs are tested on their chords, not on the true curve, so a point has to come from the chords
// to be found reliably. An arc without chords holds nothing.
bool StairElement::holds(const OdGePoint3d& p) const
{
    if (!isArc()) return isPointOnSegment(p, end1, end2) != 0;
    for (const StairChord& c : chords)
        if (isPointOnSegment(p, c.first, c.second)) return true;
    return false;
}

// Returns list.size() when nothing holds the point, so callers must compare before indexing. At a
// joint of two elements the earlier one wins. Passing a start index keeps a search from going back
// along the side.
std::size_t findHoldingElement(const StairElementList& list, const OdGePoint3d& p, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        if (list[i].holds(p)) return i;
    return list.size();
}

void buildArcChords(StairElement& e, double chordLength)
{
    // Old chords go first, so that an arc which fails the checks below ends up with none rather
    // than with stale ones.
    e.chords.clear();
    const double r = e.radius();
    const double sweep = getCcwSweep(e.startAngle(), e.endAngle());
    const double length = r * sweep;
    // The negated comparisons also catch NaN, which would pass a plain test for values of zero or
    // less.
    if (!(r > 0.0) || !std::isfinite(length) || !(sweep > 0.0)) return;
    // A half circle of radius 100 is 314.16 long. Without a usable chord length its chords are
    // 314.16 / 32 = 9.82 long; a requested 0.1 is raised to 314.16 / 512 = 0.61 by the next line.
    double chord = chordLength > 0.0 && std::isfinite(chordLength) ? chordLength : length / kFallbackArcChords;
    chord = std::max(chord, length / kMaxArcChords);
    VertexNode* pts =
        approximateArcByChords(chord, e.def1, r, e.startAngle(), e.endAngle(), nullptr, 1, std::nullopt);
    std::vector<OdGePoint3d> p;
    for (const VertexNode* v = pts; v; v = v->next) p.emplace_back(v->x, v->y, v->z);
    freeVertexList(pts);
    if (p.size() < 2) return;
    // The chords must run from end1 towards end2, since stations add up their lengths in that
    // order and side paths take each chord's second point as the next vertex.
    if (e.end1.distanceTo(p.back()) < e.end1.distanceTo(p.front())) std::reverse(p.begin(), p.end());
    for (std::size_t i = 0; i + 1 < p.size(); ++i) e.chords.push_back({p[i], p[i + 1]});
}

StairElement CSCALA::newStairElement(const OdGePoint3d& def1, const OdGePoint3d& def2, const OdGePoint3d& end1,
                                     const OdGePoint3d& end2, StairElementKind kind, OdDbObjectId source,
                                     bool landing) const
{
    StairElement e;
    e.kind = kind;
    e.def1 = def1;
    e.def2 = def2;
    e.end1 = end1;
    e.end2 = end2;
    e.source = source;
    e.landing = landing;
    // Comes last because the chord division reads def1, def2 and end1 of the element.
    if (kind != StairElementKind::Line) buildArcChords(e, chordLength);
    return e;
}

// Moves by the insertion point, then turns about it, which equals turning about the origin and
// moving afterwards. With insertion (100,50) and a quarter turn, (10,0) goes to (110,50) and then
// to (100,60). Heights become 0.
void placeStairElement(StairElement& e, const OdGePoint3d& ins, const double rotation)
{
    const double c = std::cos(rotation), s = std::sin(rotation);
    const OdGeVector3d move(ins.x, ins.y, 0.0);
    const OdGePoint3d about(ins.x, ins.y, 0.0);
    auto place = [&](const OdGePoint3d& p) { return turnedInPlan(p + move, about, c, s); };
    e.end1 = place(e.end1);
    e.end2 = place(e.end2);
    // The existing chords are moved instead of being divided again, so their number and direction
    // stay the same.
    for (StairChord& ch : e.chords) {
        ch.first = place(ch.first);
        ch.second = place(ch.second);
    }
    if (!e.isArc()) {
        e.def1 = place(e.def1);
        e.def2 = place(e.def2);
        return;
    }
    // Both arc ends are worked out from def1 and def2, so they must be taken before the centre
    // moves.
    const OdGePoint3d a = place(e.startAnglePoint()), b = place(e.endAnglePoint());
    e.def1 = place(e.def1);
    // The motion is rigid, so the radius is kept, and the two angles are measured again from the
    // new centre to the moved arc ends.
    e.def2 = OdGePoint3d(e.radius(), stairAngle(e.def1, a), stairAngle(e.def1, b));
}

// Subtracts the offset, so the point (dx,dy) becomes the new origin.
void shiftStairElements(StairElementList& list, double dx, double dy)
{
    const OdGeVector3d d(dx, dy, 0.0);
    for (StairElement& e : list) {
        if (!e.isArc()) {
            e.def1 -= d;
            e.def2 -= d;
            // A line leaves with its ends equal to its definition points, whatever they were
            // before.
            e.end1 = e.def1;
            e.end2 = e.def2;
            continue;
        }
        // An arc's def2 stays as it is: it holds radius and angles, which a shift does not change.
        e.def1 -= d;
        e.end1 -= d;
        e.end2 -= d;
        for (StairChord& c : e.chords) {
            c.first -= d;
            c.second -= d;
        }
    }
}

// ---- stations ----------------------------------------------------------------------------------

std::optional<OdGePoint3d> intersectLinesOrTouch(const OdGePoint3d& a1, const OdGePoint3d& a2, const OdGePoint3d& b1,
                                                 const OdGePoint3d& b2)
{
    // Collinear lines have no single crossing. Only a shared end point counts, b1 being tried
    // before b2; segments that overlap without a common end give nothing.
    if (areFourPointsCollinear(a1, a2, b1, b2, gTolerance)) {
        if (coincide3d(a1, b1) || coincide3d(a2, b1)) return b1;
        if (coincide3d(a1, b2) || coincide3d(a2, b2)) return b2;
        return std::nullopt;
    }
    OdGePoint3d out;
    // The 0 asks for the crossing of the unlimited lines, so the result may lie outside both
    // segments. A caller that needs it on a segment has to test that, as stationOnSidePath does.
    if (gcdbInters(xyz(a1), xyz(a2), xyz(b1), xyz(b2), 0, xyz(out)) != RTNORM) return std::nullopt;
    return out;
}

SideStation stationOnSidePath(const StairSegment& segment, const StairElementList& side)
{
    SideStation r;
    // The step line is extended without limit and may cross a winding side several times; the
    // crossing nearest to the middle of the step is taken.
    const OdGePoint3d m((segment.a.x + segment.b.x) / 2, (segment.a.y + segment.b.y) / 2,
                        (segment.a.z + segment.b.z) / 2);
    double best = FLT_MAX;
    double run = 0.0;
    auto test = [&](const OdGePoint3d& p, const OdGePoint3d& q) {
        if (auto x = intersectLinesOrTouch(segment.a, segment.b, p, q);
            x && isPointOnSegment(*x, p, q)) {
            const double d = x->distanceTo(m);
            // The strict comparison keeps the earlier piece when a crossing falls on the corner
            // shared by two pieces.
            if (d < best) {
                best = d;
                r.found = true;
                r.crossing = *x;
                r.station = run + p.distanceTo(*x);
            }
        }
        // Added whether or not the piece was hit, and only after the test, so that run is the
        // length up to the beginning of the piece under test.
        run += p.distanceTo(q);
    };
    for (const StairElement& e : side) {
        if (!e.isArc()) {
            test(e.end1, e.end2);
            continue;
        }
        for (const StairChord& c : e.chords) test(c.first, c.second);
    }
    return r;
}

// Orders the ends on each side separately, which uncrosses steps. If step A has stations 10 and 40
// and step B has 30 and 20, only the side 2 ends are exchanged, giving 10 and 20, then 30 and 40.
// Only the points move; the other data of an element stays at its index.
void sortStepEndsAlongSides(StairElementList& steps, const StairElementList& side1, const StairElementList& side2)
{
    // Computed afresh at each comparison, because an exchange changes the step lines and with them
    // their crossings.
    auto station = [](const StairElement& s, const StairElementList& side) {
        return stationOnSidePath({s.def1, s.def2}, side).station;
    };
    // Each exchange puts one pair in order; a bounded number of passes also ends on steps whose
    // lines cross each other, where the order keeps changing.
    const std::size_t maxPasses = steps.size() * steps.size() + 1;
    for (std::size_t pass = 0; pass < maxPasses; ++pass) {
        bool swapped = false;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            StairElement& a = steps[i];
            StairElement& b = steps[i + 1];
            // The tolerance keeps ends at practically equal stations from being exchanged back and
            // forth.
            if (station(a, side1) - station(b, side1) > kGeomEpsilon) {
                std::swap(a.def1, b.def1);
                std::swap(a.end1, b.end1);
                swapped = true;
            }
            if (station(a, side2) - station(b, side2) > kGeomEpsilon) {
                std::swap(a.def2, b.def2);
                std::swap(a.end2, b.end2);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}

// ---- tread polygons ----------------------------------------------------------------------------

StairVertexRing extractSidePath(int code, const StairElementList& side, std::size_t first, std::size_t last,
                                const OdGePoint3d& from, const OdGePoint3d& to, double height)
{
    // Collects just the vertices between the two points; the caller adds the points themselves.
    // The path runs in the side's own direction.
    StairVertexRing out;
    auto add = [&](const OdGePoint3d& p) { out.push_back({OdGePoint3d(p.x, p.y, height), code, false, 0}); };
    auto chordHolding = [](const StairElement& e, const OdGePoint3d& p) -> std::size_t {
        for (std::size_t i = 0; i < e.chords.size(); ++i)
            if (isPointOnSegment(p, e.chords[i].first, e.chords[i].second)) return i;
        return e.chords.size();
    };
    // An index equal to the size is the "not found" of the search, and gives an empty path here.
    if (first >= side.size() || last >= side.size() || last < first) return out;
    if (first == last) {
        const StairElement& e = side[first];
        if (!e.isArc()) return out;
        const std::size_t a = chordHolding(e, from), b = chordHolding(e, to);
        if (a >= e.chords.size() || b >= e.chords.size()) return out;
        // With from on chord 2 and to on chord 5, the ends of chords 2, 3 and 4 are added. Both on
        // the same chord give nothing, as the run between them is straight.
        for (std::size_t i = a; i < b; ++i) add(e.chords[i].second);
        return out;
    }
    const StairElement& f = side[first];
    if (f.isArc()) {
        // If no chord holds the point, the index equals the chord count and the loop adds nothing.
        for (std::size_t i = chordHolding(f, from); i < f.chords.size(); ++i) add(f.chords[i].second);
    } else {
        add(f.def2);
    }
    for (std::size_t k = first + 1; k < last; ++k) {
        const StairElement& e = side[k];
        if (e.isArc())
            for (const StairChord& c : e.chords) add(c.second);
        else
            add(e.def2);
    }
    const StairElement& l = side[last];
    if (l.isArc()) {
        const std::size_t b = chordHolding(l, to);
        for (std::size_t i = 0; i < b && i < l.chords.size(); ++i) add(l.chords[i].second);
    } else {
        // Where two lines meet, the corner comes once as def2 of the first and once as def1 of the
        // last; cleanTreadRing drops the double.
        add(l.def1);
    }
    return out;
}

namespace {

// Removes coincident neighbours from a tread ring; see buildTreadPolygons.
void cleanTreadRing(StairVertexRing& ring)
{
    auto isStep = [](int e) { return e == kRingLowerStep || e == kRingUpperStep; };
    for (;;) {
        const std::size_t n = ring.size();
        // A single vertex would be its own neighbour and always count as coincident.
        if (n < 2) return;
        std::size_t i = 0;
        for (; i < n; ++i)
            if (coincide3d(ring[i].p, ring[(i + 1) % n].p)) break;
        if (i == n) return;
        const std::size_t j = (i + 1) % n;
        StairVertex& a = ring[i];
        StairVertex& b = ring[j];
        // A step corner meeting a side vertex: the side vertex goes, because the step edge codes
        // are needed to find the steps in the ring later.
        if (isStep(a.edge) != isStep(b.edge)) {
            ring.erase(ring.begin() + static_cast<long>(isStep(a.edge) ? j : i));
        } else if (isStep(a.edge) && a.edge != b.edge) {
            (a.edge == kRingUpperStep ? a : b).skip = true;
            // Lower and upper step meet in one point, as on a tread tapering to nothing. Both
            // corners stay so that each step keeps its two, and the upper one is flagged. The pair
            // remains coincident, so another pass would find it again without end.
            return;
        } else {
            ring.erase(ring.begin() + static_cast<long>(j));
        }
    }
}

} // namespace

StairRingList CSCALA::buildTreadPolygons(const StairElementList& list, int noseMode, double lowering) const
{
    StairRingList out;
    // Each pair of consecutive steps gives one tread, so n step lines give at most n - 1 rings.
    for (std::size_t s = 0; s + 1 < list.size(); ++s) {
        const StairElement& lo = list[s];
        const StairElement& up = list[s + 1];
        const int i = static_cast<int>(s) + 1;
        // With riser height 17, start height 0 and lowering 4, the second tread lies at 2 * 17 - 4
        // = 30. The first comes to 13, but the exception below puts it at 0 unless structureKind
        // is 3.
        double h = i * riserHeight + startHeight - lowering;
        if (h < startHeight) h = startHeight;
        if (i == 1 && lowering != 0.0 && structureKind != 3) h = startHeight;

        // The upper step is searched from the lower step's element onwards, so that the path
        // between them never runs backwards.
        const std::size_t a2 = findHoldingElement(side2, lo.def2), b2 = findHoldingElement(side2, up.def2, a2);
        const std::size_t a1 = findHoldingElement(side1, lo.def1), b1 = findHoldingElement(side1, up.def1, a1);
        // Such a tread is left out, so ring positions may differ from step numbers; use ring.step
        // to tell which step a ring belongs to.
        if (a2 >= side2.size() || b2 >= side2.size() || a1 >= side1.size() || b1 >= side1.size()) continue;

        OdGePoint3d A = lo.def1, B = lo.def2;
        if (noseMode == 1) {
            // A quarter turn clockwise from the direction def1 to def2: for a step from (0,0) to
            // (100,0) the nose moves towards negative y.
            const double out = stairAngle(lo.def1, lo.def2) - gPi / 2;
            A = stairPolar(A, out, noseProjection);
            B = stairPolar(B, out, noseProjection);
        }
        StairRing ring;
        ring.step = static_cast<int>(s);
        ring.v.push_back({OdGePoint3d(A.x, A.y, h), kRingLowerStep, false, 0});
        ring.v.push_back({OdGePoint3d(B.x, B.y, h), kRingLowerStep, false, 0});
        // The path starts from the step's own end, not from the projected B, which no longer lies
        // on the side.
        StairVertexRing path = extractSidePath(kRingSide2, side2, a2, b2, lo.def2, up.def2, h);
        ring.v.insert(ring.v.end(), path.begin(), path.end());
        ring.v.push_back({OdGePoint3d(up.def2.x, up.def2.y, h), kRingUpperStep, false, 0});
        ring.v.push_back({OdGePoint3d(up.def1.x, up.def1.y, h), kRingUpperStep, false, 0});
        path = extractSidePath(kRingSide1, side1, a1, b1, lo.def1, up.def1, h);
        // The side 1 path runs from lower to upper step, but the ring comes back down on this
        // side, so it is added in reverse.
        ring.v.insert(ring.v.end(), path.rbegin(), path.rend());
        cleanTreadRing(ring.v);
        out.push_back(std::move(ring));
    }
    return out;
}

// Walks each ring from the lower step to the upper one along the chosen side. In a plain
// four-corner ring side 1 takes vertices 0 and 3, side 2 takes 1 and 2. Heights take part in the
// comparison, so the two points at the foot and the top of a riser are both kept.
std::vector<OdGePoint3d> collectSideProfile(const StairRingList& rings, int side)
{
    std::vector<OdGePoint3d> out;
    auto take = [&](const OdGePoint3d& p) {
        if (out.empty() || !coincide3d(out.back(), p)) out.push_back(p);
    };
    for (const StairRing& r : rings) {
        const std::size_t n = r.v.size();
        if (n < 2) continue;
        // A ring without its upper step edge ends the walk after one turn.
        if (side == kRingSide1) {
            for (std::size_t k = 0; k < n; ++k) {
                // Goes backwards from vertex 0, because side 1 is stored from the upper step down
                // at the end of the ring.
                const std::size_t i = (n - k) % n;
                take(r.v[i].p);
                if (r.v[i].edge == kRingUpperStep && r.v[(i + n - 1) % n].edge == kRingUpperStep) break;
            }
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t i = (1 + k) % n;
                take(r.v[i].p);
                if (r.v[i].edge == kRingUpperStep && r.v[(i + 1) % n].edge == kRingUpperStep) break;
            }
        }
    }
    return out;
}

// ---- outline rings -----------------------------------------------------------------------------

namespace {

StairVertexRing cleanOutline(StairVertexRing ring)
{
    VertexNode* list = stairRingToVertexList(ring);
    // Both functions return the head of the list, which must replace the old one as the first node
    // may go.
    list = removeShortEdges(list, gTolerance);
    list = removeVerticesOnSegments(list);
    return vertexListToStairRing(list);
}

// Side 1 backwards and then side 2 forwards make one closed loop in plan: a1, a2 and b1, b2 give
// a2, a1, b1, b2.
StairVertexRing joinProfiles(const std::vector<OdGePoint3d>& side1, const std::vector<OdGePoint3d>& side2, int edge)
{
    StairVertexRing ring;
    for (auto it = side1.rbegin(); it != side1.rend(); ++it) ring.push_back({OdGePoint3d(it->x, it->y, 0.0), edge});
    for (const OdGePoint3d& p : side2) ring.push_back({OdGePoint3d(p.x, p.y, 0.0), edge});
    return cleanOutline(std::move(ring));
}

} // namespace

void CSCALA::buildStairOutlines(const std::vector<OdGePoint3d>& top2, const std::vector<OdGePoint3d>& top1,
                                const std::vector<OdGePoint3d>& under2, const std::vector<OdGePoint3d>& under1)
{
    // The parameters come with side 2 first, while joinProfiles wants side 1 first.
    hatchFreeRing = joinProfiles(under1, under2, 0);

    auto lowPart = [&](const std::vector<OdGePoint3d>& profile) {
        std::vector<OdGePoint3d> out;
        for (std::size_t i = 0; i < profile.size(); ++i) {
            const OdGePoint3d& p = profile[i];
            if (p.z > deductionHeight) continue;
            out.push_back(p);
            // Where the profile rises through the limit, a point is added exactly there: from
            // height 150 to 250 with limit 200, t is 0.5. The divisor is positive, since p is not
            // above the limit and q is.
            if (i + 1 < profile.size() && profile[i + 1].z > deductionHeight) {
                const OdGePoint3d& q = profile[i + 1];
                const double t = (deductionHeight - p.z) / (q.z - p.z);
                out.emplace_back(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), deductionHeight);
            }
        }
        return out;
    };
    roomDeductionRing = joinProfiles(lowPart(under1), lowPart(under2), 0);

    // From this height up, less than the headroom is left under the slab. With 300 floor to floor,
    // slab 30 and headroom 200, the opening takes the points from height 70 upwards. No point is
    // interpolated here.
    const double openFrom = floorToFloor - (slabThickness + headroom);
    auto highPart = [&](const std::vector<OdGePoint3d>& profile) {
        std::vector<OdGePoint3d> out;
        for (const OdGePoint3d& p : profile)
            if (p.z >= openFrom) out.push_back(p);
        return out;
    };
    slabOpeningRing = joinProfiles(highPart(top1), highPart(top2), 1);
}

// ---- the riser rule and the completeness of a model --------------------------------------------

bool CSCALA::applyRiserRule(int riserBase)
{
    int count = static_cast<int>(steps.size());
    // A base below -9 switches the division off: the riser height stays as it was and only the
    // count is set.
    if (riserBase < -9) {
        riserCount = count;
        return true;
    }
    if (lastTreadAtFloor) --count;
    // Refused before anything is written, so the model keeps its earlier count and height.
    if (count - riserBase == 0) return false;
    riserCount = count;
    // With 18 steps, the last tread at floor level, base 0 and 306 floor to floor, the count is 17
    // and the riser 306 / 17 = 18.
    riserHeight = floorToFloor / (count - riserBase);
    return true;
}

// Stops at the first step that misses a side; buildTreadPolygons would leave out the treads next
// to it. The message may be null and is written only on failure, with steps counted from 1. If
// both sides are missed, side 1 is named.
bool CSCALA::stepsMeetSides(std::string* message) const
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool on1 = findHoldingElement(side1, steps[i].def1) < side1.size();
        const bool on2 = findHoldingElement(side2, steps[i].def2) < side2.size();
        if (on1 && on2) continue;
        if (message) {
            char text[160];
            std::snprintf(text, sizeof text, "\nLa linea del gradino %d non incontra il lato %d della scala",
                          static_cast<int>(i) + 1, on1 ? 2 : 1);
            *message = text;
        }
        return false;
    }
    return true;
}

// ---- settings ----------------------------------------------------------------------------------

CSCALA::CSCALA()
{
    noseType = settingShort(kItemTIPOSPORG);
    structureKind = settingShort(kItemMODINFERI);
    startPlanMode = settingShort(kItemRAPPARTEN);
    arrivalPlanMode = settingShort(kItemRAPARRIVO);
    walkLineStart = settingShort(kItemINILPASSO);
    deductionHeight = settingReal(kItemZSCALE);
    headroom = settingReal(kItemZPASSAGGI);
    walkLineMarkSize = settingReal(kItemDIMLCER);
    riserSetback = settingReal(kItemMENOA);
    treadLowering = settingReal(kItemMENOP);
    unitFactor = settingReal(kItemSFTMTCM);
    // Comes from the print scale, not from a settings item, and is not written back. It decides
    // how finely newStairElement divides arcs.
    chordLength = getPrintScaleFactor(0);
    arrowSize = settingReal(kItemDIMFREC);
    startLevel = settingReal(kItemSQPAV);
    // Both levels begin equal; the arrival level has no settings item of its own here.
    arrivalLevel = startLevel;
    sectionHeight = settingReal(kItemQUOSEZ);
    sectionLineSpacing = settingReal(kItemDLINSEZ);
    startParapetRight = settingReal(kItemSCALEPP2DDES);
    startParapetLeft = settingReal(kItemSCALEPP2DSIN);
    arrivalParapetRight = settingReal(kItemSCALEPP2DDES2);
    arrivalParapetLeft = settingReal(kItemSCALEPP2DSIN2);
    sectionLineAngle = settingReal(kItemAINLSEZ);
    floorToFloor = settingReal(kItemDINTERP);
    slabThickness = settingReal(kItemCSPESS_SOLAIO);
    noseProjection = settingReal(kItemSPOGRAD);
    noseThickness = settingReal(kItemSPESSPO);
    treadThickness = settingReal(kItemDZGRADI);
    riserThickness = settingReal(kItemDXGRADI);
    landingThickness = settingReal(kItemSPESPIA);
    flightThickness = settingReal(kItemSPESRAM);
    layerBase = settingText(kItemLAYERBASE);
    layerTreads = settingText(kItemLAYERPEDA);
    layerRisers = settingText(kItemLAYERALZA);
    layerStructure = settingText(kItemLAYERSTRU);
    layerPlan1 = settingText(kItemLAYER2DSC);
    layerPlan2 = settingText(kItemLAYER2DSR);
    layerPlan3 = settingText(kItemLAYER2DSF);
    layerPlan4 = settingText(kItemLAYER2DCC);
    specifyRiser = settingShort(kItemSPECALZA) > 0;
    lastTreadAtFloor = settingShort(kItemUPEDASUQPA) > 0;
}

CSCALA::~CSCALA()
{
    // An unchanged model must not write, or it would overwrite settings altered elsewhere during
    // its lifetime.
    if (!changed) return;
    // The settings hold 16 bits, so the values passed must fit that range. Layers, start level,
    // unit factor, slab thickness, deduction height and arrow size are read at construction but
    // not saved here.
    auto s16 = [](int item, int v) { setSetupShort(item, static_cast<int16_t>(v)); };
    s16(kItemSPECALZA, specifyRiser ? 1 : 0);
    setSetupReal(kItemDINTERP, floorToFloor);
    s16(kItemTIPOSPORG, noseType);
    s16(kItemMODINFERI, structureKind);
    s16(kItemRAPPARTEN, startPlanMode);
    s16(kItemRAPARRIVO, arrivalPlanMode);
    setSetupReal(kItemSPOGRAD, noseProjection);
    setSetupReal(kItemSPESSPO, noseThickness);
    setSetupReal(kItemDZGRADI, treadThickness);
    setSetupReal(kItemDXGRADI, riserThickness);
    setSetupReal(kItemSPESPIA, landingThickness);
    setSetupReal(kItemSPESRAM, flightThickness);
    setSetupReal(kItemZPASSAGGI, headroom);
    s16(kItemUPEDASUQPA, lastTreadAtFloor ? 1 : 0);
    setSetupReal(kItemMENOA, riserSetback);
    setSetupReal(kItemMENOP, treadLowering);
    s16(kItemINILPASSO, walkLineStart);
    setSetupReal(kItemDIMLCER, walkLineMarkSize);
    setSetupReal(kItemQUOSEZ, sectionHeight);
    setSetupReal(kItemDLINSEZ, sectionLineSpacing);
    setSetupReal(kItemSCALEPP2DDES, startParapetRight);
    setSetupReal(kItemSCALEPP2DSIN, startParapetLeft);
    setSetupReal(kItemSCALEPP2DDES2, arrivalParapetRight);
    setSetupReal(kItemSCALEPP2DSIN2, arrivalParapetLeft);
    setSetupReal(kItemAINLSEZ, sectionLineAngle);
}
