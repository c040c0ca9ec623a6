#include "stairs/stair_define.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "stairs/stair_geom.h"
#include "stairs/stair_model.h"
#include "stairs/stair_options_dialog.h"

namespace {

using Name = std::array<int64_t, 2>;

Name nameOf(const ads_name n) { return {n[0], n[1]}; }

OdDbObjectId idOf(const Name& n)
{
    OdDbObjectId id;
    gcdbGetObjectId(id, n.data());
    return id;
}

// A red side candidate as read once from the drawing.
struct SidePiece {
    Name name;
    StairElementKind kind = StairElementKind::Line;
    OdGePoint3d a, b;   // the two ends (an arc: its start-angle and end-angle points)
    ArcRecord arc{};    // arcs only, centre at height 0
    bool used = false;
};

bool coincide(const OdGePoint3d& p, const OdGePoint3d& q) { return arePointsCoincident(p, q, 1) != 0; }

// The side element entered at `from` (one of the piece's two ends).
StairElement sideElement(const CSCALA& m, const SidePiece& s, bool fromA)
{
    const OdGePoint3d& first = fromA ? s.a : s.b;
    const OdGePoint3d& second = fromA ? s.b : s.a;
    if (s.kind == StairElementKind::Line)
        return m.newStairElement(first, second, first, second, StairElementKind::Line, idOf(s.name), false);
    const OdGePoint3d centre(s.arc.center[0], s.arc.center[1], 0.0);
    return m.newStairElement(centre, OdGePoint3d(s.arc.radius, s.arc.startAngle, s.arc.endAngle), first, second,
                             StairElementKind::Arc, idOf(s.name), false);
}

// The direction in which a side leaves its touching end.
double leavingAngle(const SidePiece& s, bool fromA)
{
    const OdGePoint3d& at = fromA ? s.a : s.b;
    if (s.kind == StairElementKind::Line) return stairAngle(at, fromA ? s.b : s.a);
    const double a0 = fromA ? s.arc.startAngle : s.arc.endAngle;
    auto pointAt = [&](double a) {
        return OdGePoint3d(s.arc.center[0] + s.arc.radius * std::cos(a), s.arc.center[1] + s.arc.radius * std::sin(a),
                           0.0);
    };
    OdGePoint3d next = pointAt(a0 + 0.001);
    if (!isPointOnArc(next, s.arc, 0)) next = pointAt(a0 - 0.001);
    return stairAngle(at, next);
}

// An index of the side candidates' ends by plan cell, so that chaining a side costs a look-up
// per piece and not a scan of the selection.
class EndIndex {
public:
    explicit EndIndex(const std::vector<SidePiece>& pieces) : pieces_(pieces)
    {
        cell_ = std::max(gTolerance * 4.0, 1e-9);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            cells_.emplace(key(pieces[i].a), i);
            cells_.emplace(key(pieces[i].b), i);
        }
    }
    // The unused piece of smallest selection order with an end at p; npos when none.
    std::size_t firstAt(const OdGePoint3d& p) const
    {
        std::size_t best = static_cast<std::size_t>(-1);
        const auto k = key(p);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto range = cells_.equal_range({k.first + dx, k.second + dy});
                for (auto it = range.first; it != range.second; ++it) {
                    const SidePiece& s = pieces_[it->second];
                    if (!s.used && it->second < best && (coincide(s.a, p) || coincide(s.b, p))) best = it->second;
                }
            }
        return best;
    }

private:
    std::pair<long long, long long> key(const OdGePoint3d& p) const
    {
        return {std::llround(p.x / cell_), std::llround(p.y / cell_)};
    }
    const std::vector<SidePiece>& pieces_;
    double cell_ = 1.0;
    std::multimap<std::pair<long long, long long>, std::size_t> cells_;
};

} // namespace

bool CSCALA::recogniseFromEntities(const ads_name ss, const ads_name firstStep)
{
    steps.clear();
    side1.clear();
    side2.clear();

    // The first step line.
    double p1[3], p2[3];
    if (!readLineEntity(firstStep, p1, p2)) {
        gcutPrintf("%s", kMsgSidesNotFound);
        return false;
    }
    gcedSSDel(firstStep, ss);
    OdGePoint3d s1(p1[0], p1[1], 0.0), s2(p2[0], p2[1], 0.0);
    steps.push_back(newStairElement(s1, s2, s1, s2, StairElementKind::Line, idOf(nameOf(firstStep)), false));

    // What the set holds, read once: red side candidates and the others.
    std::vector<SidePiece> red;
    std::vector<Name> others;
    bool foreign = false;
    forEachSetMember(ss, [&](const ads_name e) {
        std::string type;
        int colour = 0;
        getEntityTypeAndColor(e, type, &colour);
        if (colour != 1) {
            others.push_back(nameOf(e));
            return;
        }
        SidePiece s;
        s.name = nameOf(e);
        if (type == "LINE") {
            double a[3], b[3];
            if (!readLineEntity(e, a, b)) return;
            s.a = OdGePoint3d(a[0], a[1], 0.0);
            s.b = OdGePoint3d(b[0], b[1], 0.0);
        } else if (type == "ARC") {
            if (!readArcEntity(e, &s.arc)) return;
            s.kind = StairElementKind::Arc;
            s.arc.center[2] = 0.0;
            GeomPoint a, b;
            getArcEndPoints(s.arc, a, b);
            s.a = OdGePoint3d(a[0], a[1], 0.0);
            s.b = OdGePoint3d(b[0], b[1], 0.0);
        } else {
            foreign = true;
        }
        red.push_back(s);
    });
    if (foreign) {
        gcutPrintf("%s", kMsgNotLinesAndArcs);
        return false;
    }

    // The first piece of each side; the first one found fixes the direction of the step.
    bool directionFixed = false;
    for (SidePiece& s : red) {
        if (!side1.empty() && !side2.empty()) break;
        StairElement& step = steps.front();
        bool fromA = true;
        int end = 0;
        if (coincide(s.b, step.def1) || coincide(s.a, step.def1)) {
            fromA = coincide(s.a, step.def1);
            end = 1;
        } else if (coincide(s.b, step.def2) || coincide(s.a, step.def2)) {
            fromA = coincide(s.a, step.def2);
            end = 2;
        }
        if (end == 0) continue;
        if (!directionFixed) {
            directionFixed = true;
            double turn = leavingAngle(s, fromA) - stairAngle(step.def1, step.def2);
            while (turn < 0.0) turn += 2.0 * gPi;
            if (turn > gPi) {
                std::swap(step.def1, step.def2);
                step.end1 = step.def1;
                step.end2 = step.def2;
                end = 3 - end;
            }
        }
        StairElementList& side = end == 1 ? side1 : side2;
        s.used = true;
        if (side.empty()) side.push_back(sideElement(*this, s, fromA));
    }
    if (side1.empty() || side2.empty()) {
        gcutPrintf("%s", kMsgSidesNotFound);
        return false;
    }

    // Each side chained on from its last piece's free end, side 1 first.
    const EndIndex index(red);
    for (;;) {
        const std::size_t a = index.firstAt(side1.back().end2);
        const std::size_t b = index.firstAt(side2.back().end2);
        const std::size_t k = std::min(a, b);
        if (k == static_cast<std::size_t>(-1)) break;
        SidePiece& s = red[k];
        const bool onSide1 = k == a;
        const OdGePoint3d& joint = (onSide1 ? side1 : side2).back().end2;
        s.used = true;
        (onSide1 ? side1 : side2).push_back(sideElement(*this, s, coincide(s.a, joint)));
    }
    // Red entities left over are step candidates like the others.
    for (const SidePiece& s : red)
        if (!s.used) others.push_back(s.name);
        else gcedSSDel(s.name.data(), ss);

    // The step lines, in order of their distance along the sides from the first step.
    struct Candidate {
        Name name;
        double sum;
        OdGePoint3d on1, on2;
    };
    std::vector<Candidate> candidates;
    int missing = 0;
    for (const Name& n : others) {
        std::string type;
        getEntityTypeAndColor(n.data(), type, nullptr);
        double a[3], b[3];
        if (type != "LINE" || !readLineEntity(n.data(), a, b)) {
            gcutPrintf("%s", kMsgStepsOnlyLines);
            return false;
        }
        const StairSegment line{OdGePoint3d(a[0], a[1], 0.0), OdGePoint3d(b[0], b[1], 0.0)};
        const SideStation t1 = stationOnSidePath(line, side1);
        const SideStation t2 = stationOnSidePath(line, side2);
        gcedSSDel(n.data(), ss);
        // A line that misses a side has no place on the stair: told, and left in the drawing.
        if (!t1.found || !t2.found) {
            ++missing;
            continue;
        }
        candidates.push_back({n, t1.station + t2.station, t1.crossing, t2.crossing});
    }
    if (missing) gcutPrintf(kMsgStepMissesSides, missing);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.sum < y.sum; });
    for (const Candidate& c : candidates)
        steps.push_back(newStairElement(c.on1, c.on2, c.on1, c.on2, StairElementKind::Line, idOf(c.name), false));

    sortStepEndsAlongSides(steps, side1, side2);

    // The sides end at the last step line.
    const StairElement& last = steps.back();
    const StairSegment lastLine{last.def1, last.def2};
    for (int k = 0; k < 2; ++k) {
        StairElementList& side = k == 0 ? side1 : side2;
        OdGePoint3d at;
        const std::size_t i = findSideElementAtStep(k, lastLine, side, at);
        if (i >= side.size()) continue;
        StairElement& e = side[i];
        if (!e.isArc()) {
            e.end2 = at;
            e.def2 = at;
            continue;
        }
        const double angle = stairAngle(e.def1, at);
        if (e.entersAtStartAngle())
            e.def2.z = angle;
        else
            e.def2.y = angle;
        e.end2 = at;
        buildArcChords(e, chordLength);
    }
    return true;
}

bool createStairFromDefinition(const ads_name ss, const ads_name firstStep, ads_name made)
{
    if (made) made[0] = made[1] = 0;
    CSCALA stair;
    if (!stair.recogniseFromEntities(ss, firstStep)) return false;
    stair.riserCount = static_cast<int>(stair.steps.size());
    if (stair.riserCount < 2) {
        gcutPrintf("%s", kMsgTwoRisers);
        return false;
    }
    stair.treads = stair.buildTreadPolygons(stair.steps, 0, 0.0);
    if (!runStairOptionsDialog(stair)) return false;
    stair.changed = true;
    // The definition goes only once the stair stands: a stair the host refuses leaves the
    // user's lines as they were.
    std::vector<OdDbObjectId> sources;
    for (const StairElementList* list : {&stair.side2, &stair.side1, &stair.steps})
        for (const StairElement& e : *list) sources.push_back(e.source);
    ads_name insert = {0, 0};
    if (!stair.generateBlockAndInsert(0.0, insert)) return false;
    for (const OdDbObjectId& id : sources) {
        ads_name e;
        if (!id.isNull() && gcdbGetAdsName(e, id) == eOk) gcdbEntDel(e);
    }
    if (made) {
        made[0] = insert[0];
        made[1] = insert[1];
    }
    return true;
}
