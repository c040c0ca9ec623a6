/*
 * Closes wall cuts left open into outlines and turns outlines into hatches. closeOpenCutChains
 * takes the wall groups one at a time, pairs isolated lines that classifyFacingCutLines finds
 * facing, and has CutJoinLines walk the lines of the non-wall groups from one face to the other
 * and back. The loops gathered this way go into the engine's cutLoops, which hatchCutOutlines
 * draws, so the closing has to run before the hatching for them to be hatched. CutJoinLines points
 * into the engine's groups and lives no longer than one closing run.
 */
#include "views3d/sections/cut_outlines.h"

#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbHatch.h"
#include "projectdata/hatch_service.h"
#include "views3d/sections/sezione.h"

namespace sections {

namespace {

constexpr double kEps = 1.1920928955078125e-7; // 2^-23

double cross2d(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The foot of the perpendicular is found in plan only; it keeps p's own z.
OdGePoint3d footOn(const ViewSegment& o, const OdGePoint3d& p)
{
    const GeomPoint f = projectPointOnLine2d(p, o.start, o.end);
    return OdGePoint3d(f[0], f[1], p.z);
}

bool onSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b, double t)
{
    return isPointOnSegment2d(p, a, b, t) != 0;
}

} // namespace

FacingSide classifyFacingCutLines(const ViewSegment& o, ViewSegment& p, double gap)
{
    const OdGePoint3d f1 = footOn(o, p.start), f2 = footOn(o, p.end);
    if (planDistance(p.start, f1) > gap || planDistance(p.end, f2) > gap) return FacingSide::None;
    // The spans overlap when a foot lies on o or an end of o lies between the feet. The second
    // pair of tests is for a p longer than o at both ends: with o from x = 0 to 10 and p from -5
    // to 15, neither foot is on o.
    if (!onSegment(f1, o.start, o.end, gTolerance) && !onSegment(f2, o.start, o.end, gTolerance) &&
        !onSegment(o.start, f1, f2, gTolerance) && !onSegment(o.end, f1, f2, gTolerance))
        return FacingSide::None;
    const double ox = o.end.x - o.start.x, oy = o.end.y - o.start.y;
    const OdGePoint3d towards = p.start; // the side is taken from p's start as it came
    // The swap is made in the caller's line and stays there even when no outline comes of the
    // pair. f1 is not swapped with it, so it still belongs to the start kept in towards.
    if (ox * (p.end.x - p.start.x) + oy * (p.end.y - p.start.y) < 0.0) std::swap(p.start, p.end);
    // With o from (0, 0) to (10, 0) and p starting at (2, -3), f1 is (2, 0) and the product is 0 *
    // 0 - (-3) * 10 = 30: p lies to the right.
    return cross2d(towards.x - f1.x, towards.y - f1.y, ox, oy) > 0.0 ? FacingSide::Right : FacingSide::Left;
}

// Keeps pointers to the segments, not copies, so the groups' line vectors must not grow or shrink
// while this object lives.
CutJoinLines::CutJoinLines(const CSezione& e)
{
    // The lower bound keeps the value passed at 1e-6 or more, even with a zero tolerance.
    ends_.init(std::max(gTolerance, 1e-9) * 1000.0);
    for (const CutLineGroup& g : e.lists.cutGroups) {
        if (g.wall) continue;
        for (const ViewSegment& s : g.lines) {
            const int id = static_cast<int>(lines_.size());
            lines_.push_back(&s);
            // Both ends go in under the same id, the line's index in lines_, so a lookup leads to
            // the line from either side.
            ends_.add(0, id, s.start);
            ends_.add(0, id, s.end);
        }
    }
}

bool CutJoinLines::walk(OdGePoint3d a, OdGePoint3d b, const OdGePoint3d& goal, bool firstWins,
                        std::vector<unsigned char>& inWalk, std::vector<OdGePoint3d>& out) const
{
    // Each step takes a line of its own, so the walk is as long as the lines at most.
    for (size_t steps = 0; steps <= lines_.size(); ++steps) {
        const double back = getAngle2d(b, a);
        int best = -1;
        double bestAngle = 0.0;
        OdGePoint3d bestFar;
        std::vector<int> near;
        ends_.near(0, b, [&](int id) { near.push_back(id); });
        // A line with both ends near b can be reported twice. Sorting also fixes the order of the
        // candidates, so that ties always go to the lower id.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (int id : near) {
            if (inWalk[static_cast<size_t>(id)]) continue;
            const ViewSegment& c = *lines_[static_cast<size_t>(id)];
            OdGePoint3d from = c.start, far = c.end;
            // The index gives candidates only; the distance decides. The line is then read from
            // the end at b towards its far end, whichever way it was drawn.
            if (planDistance(c.start, b) > gTolerance) {
                if (planDistance(c.end, b) > gTolerance) continue;
                std::swap(from, far);
            }
            // The sweep is measured from the way back, so the smallest one is the sharpest right
            // turn. Arriving along +x, the way back is at 180 degrees: a line going down (270)
            // sweeps 90, one going up (90) sweeps 270, and the first is taken.
            const double angle = getCcwSweep(back, getAngle2d(from, far));
            // The first candidate is taken at any angle. Later ones need a strictly smaller sweep
            // and, without firstWins, one above kEps, so that they do not replace it by folding
            // back along the line just run.
            const bool better = best < 0 || (firstWins ? angle < bestAngle : angle > kEps && angle < bestAngle);
            if (!better) continue;
            best = id;
            bestAngle = angle;
            bestFar = far;
        }
        if (best < 0) return false;
        inWalk[static_cast<size_t>(best)] = 1;
        out.push_back(bestFar);
        // The goal is compared only with the far end of a line just taken, so a successful walk
        // uses at least one joining line.
        if (planDistance(bestFar, goal) <= gTolerance) return true;
        a = b;
        b = bestFar;
    }
    return false;
}

// For first (0, 0)-(10, 0) and second (0, -3)-(10, -3), with a joining line at each end, the loop
// is (0, 0), (10, 0), (10, -3), (0, -3). The second line must run the same way as the first and
// lie to its right, since the walks turn right. The first vertex is not repeated at the end.
std::vector<OdGePoint3d> CutJoinLines::closeCutChain(const ViewSegment& first, const ViewSegment& second) const
{
    std::vector<unsigned char> inWalk(lines_.size(), 0);
    std::vector<OdGePoint3d> loop{first.start, first.end};
    if (!walk(first.start, first.end, second.end, true, inWalk, loop)) return {};
    // The forward walk ends on second's end: the outline goes on back along second.
    loop.back() = second.end;
    loop.push_back(second.start);
    // inWalk is carried over from the first walk, so no joining line serves both ends of the
    // outline.
    if (!walk(second.end, second.start, first.start, false, inWalk, loop)) return {};
    loop.pop_back(); // back at first's start
    return loop;
}

int closeOpenCutChains(CSezione& e, double t)
{
    int open = 0;
    const CutJoinLines joins(e);
    const double gap = e.settings.wallGap;
    for (CutLineGroup& g : e.lists.cutGroups) {
        // The marks are cleared for each group, including those skipped below.
        std::fill(g.used.begin(), g.used.end(), 0);
        if (!g.wall || g.lines.empty()) continue;
        std::vector<ViewSegment>& L = g.lines;
        SegmentEnds ends;
        ends.init(std::max(t, 1e-9) * 1000.0);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (size_t i = 0; i < L.size(); ++i) {
            ends.add(0, static_cast<int>(i), L[i].start);
            ends.add(0, static_cast<int>(i), L[i].end);
            for (const OdGePoint3d& p : {L[i].start, L[i].end}) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
        // Isolated: no other line of the group has an end within t of one of its ends.
        std::vector<unsigned char> isolated(L.size(), 1), done(L.size(), 0);
        for (size_t i = 0; i < L.size(); ++i)
            for (const OdGePoint3d& p : {L[i].start, L[i].end})
                ends.near(0, p, [&](int j) {
                    if (static_cast<size_t>(j) != i &&
                        (planDistance(L[j].start, p) <= t || planDistance(L[j].end, p) <= t))
                        isolated[i] = 0;
                });
        PlanGrid grid;
        grid.init(x0, y0, x1, y1, L.size() + 1);
        // Grid and end index hold line numbers. They stay valid when classifyFacingCutLines turns
        // a line, because its two end points remain the same.
        for (size_t i = 0; i < L.size(); ++i) grid.insertSegment(static_cast<int>(i), L[i].start, L[i].end);
        std::vector<int> partners;
        for (size_t i = 0; i < L.size(); ++i) {
            if (done[i]) continue;
            done[i] = 1;
            if (!isolated[i]) continue;
            // A facing line lies within the gap of this one's span.
            partners.clear();
            grid.queryBox(std::min(L[i].start.x, L[i].end.x) - gap, std::min(L[i].start.y, L[i].end.y) - gap,
                          std::max(L[i].start.x, L[i].end.x) + gap, std::max(L[i].start.y, L[i].end.y) + gap,
                          [&](int j) {
                              // Lines before i are already done, so each pair is tried once at
                              // most, from its lower index.
                              if (static_cast<size_t>(j) > i) partners.push_back(j);
                          });
            std::sort(partners.begin(), partners.end());
            bool closed = false;
            for (int j : partners) {
                if (done[j] || !isolated[j]) continue;
                std::vector<OdGePoint3d> loop;
                switch (classifyFacingCutLines(L[i], L[j], gap)) {
                // This continue goes on to the next partner, while the breaks below only leave the
                // switch.
                case FacingSide::None: continue;
                case FacingSide::Right: loop = joins.closeCutChain(L[i], L[j]); break;
                // With the partner on the left the roles are exchanged, which puts the second line
                // on the right of the first again.
                case FacingSide::Left: loop = joins.closeCutChain(L[j], L[i]); break;
                }
                if (loop.empty()) continue;
                done[j] = 1;
                closed = true;
                e.lists.cutLoops.push_back(std::move(loop));
                break;
            }
            // A partner closed earlier is done and never gets here, so only isolated lines without
            // an outline are counted.
            if (!closed) ++open;
        }
    }
    return open;
}

void hatchCutOutline(const std::string* blockName, const std::vector<OdGePoint3d>& outline, const std::string& layer,
                     const std::string& pattern, double scale, double angleDegrees)
{
    if (outline.size() < 3) return;
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    OdSmartPtr<OdDbHatch> h = OdDbHatch::createObject();
    h->setDatabaseDefaults(db);
    if (db->getLayerId(layer).isNull()) db->getOrCreateLayer(layer);
    h->setLayer(layer, db);
    h->setAssociative(false);
    h->setElevation(0.0);
    // A zero, negative or non-finite scale falls back to 1, and a non-finite angle to 0. The angle
    // comes in degrees and is stored in radians.
    h->setPatternScale(scale > 0.0 && std::isfinite(scale) ? scale : 1.0);
    h->setPatternAngle(std::isfinite(angleDegrees) ? angleDegrees * gPi / 180.0 : 0.0);
    h->setHatchStyle(OdDbHatch::kNormal);
    h->setPattern(hasPatternFile(pattern) ? OdDbHatch::kCustomDefined : OdDbHatch::kPreDefined, pattern);
    std::vector<OdGePoint2d> pts;
    for (const OdGePoint3d& p : outline) pts.push_back({p.x, p.y});
    // The outline comes without its closing vertex, so the first point is repeated here.
    pts.push_back(pts.front());
    if (h->appendLoop(OdDbHatch::kExternal, pts, {}) != eOk || h->evaluateHatch() != eOk) return;
    if (!blockName) {
        appendToModelSpace(h.get());
        return;
    }
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
    // If the block table does not open or has no such name, the id stays null, the record does not
    // open and the hatch is not written.
    const OdDbObjectId recId = bt.openStatus() == eOk ? bt->getAt(*blockName) : OdDbObjectId();
    OdDbObjectPointer<OdDbBlockTableRecord> rec(recId, OdDb::kForWrite);
    OdDbObjectId id;
    if (rec.openStatus() == eOk && rec->appendOdDbEntity(id, h.get()) == eOk) h->close();
}

void hatchCutOutlines(CSezione& e, const std::string* blockName)
{
    const SectionSettings& s = e.settings;
    for (auto it = e.lists.cutLoops.rbegin(); it != e.lists.cutLoops.rend(); ++it)
        hatchCutOutline(blockName, *it, s.cutHatchLayer, s.cutHatchPattern, s.cutHatchScale, s.cutHatchAngle);
}

} // namespace sections
