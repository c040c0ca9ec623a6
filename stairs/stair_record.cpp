/*
 * Turns the model of a stair into the xdata of its INSERT and back. On reading, RecordCursor walks
 * the resbuf chain, parseRecord fills a ParsedRecord, and readModeScaleXdata places the elements,
 * cuts each step line with the two sides and checks the riser count before it assigns settings and
 * lists. On writing, buildModeScaleXdata emits the record in the very order in which parseRecord
 * takes it, so a field added to one must be added to the other at the same place. The outlines and
 * 3-D rings that follow go under their own application names and are not read back here.
 */
#include "stairs/stair_record.h"

#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "stairs/stair_model.h"

namespace {

// The record as read, before anything of the model changes.
struct RecordElement {
    // 0 is a line and 1 an arc; parseRecord refuses the whole record on another value.
    int kind = 0;
    // Counts in the step list alone, where a value above 0 marks a landing; on the two sides it is
    // read and dropped.
    int landing = 0;
    OdGePoint3d p1, p2;
};

// Integers stay raw here: which are flags, and which lie outside their range, is settled when
// readModeScaleXdata copies them to the model.
struct ParsedRecord {
    double chordLength = 0, startHeight = 0, floorToFloor = 0;
    int specifyRiser = 0, noseType = 0, structureKind = 0, lastTreadAtFloor = 0;
    double noseProjection = 0, noseThickness = 0, treadThickness = 0, riserThickness = 0, landingThickness = 0,
           flightThickness = 0, startLevel = 0, arrivalLevel = 0, headroom = 0, slabThickness = 0;
    int startPlanMode = 0, arrivalPlanMode = 0;
    double sectionHeight = 0;
    // In record order: treads, risers, structure, then plan layers 1 to 3.
    std::string layers[6];
    // The groups nest: hasC implies hasB, and hasB implies hasA. Where a flag is false the model
    // keeps its own values for that group.
    bool hasA = false, hasB = false, hasC = false;
    std::string layerPlan4;
    double treadLowering = 0, riserSetback = 0, walkLineMarkSize = 0, arrowSize = 0, sectionLineSpacing = 0;
    int walkLineStart = 0;
    // Start right, start left, arrival right, arrival left.
    double parapets[4] = {0, 0, 0, 0};
    double sectionLineAngle = 0;
    // Index 0 holds the steps, 1 the first side, 2 the second side.
    std::vector<RecordElement> lists[3];
};

// Reads the items of one application in order; any item that is not what the layout wants,
// and the end of the application's items, make the record unreadable.
class RecordCursor {
public:
    explicit RecordCursor(const resbuf* at) : at_(at) {}
    bool ok() const { return ok_; }
    // A 1001 item opens the next application, so a short record can't go on reading into the data
    // of a companion.
    bool atEnd() const { return !at_ || at_->restype == 1001; }
    bool nextIs(int code) const { return !atEnd() && at_->restype == code; }
    bool nextIsBrace(const char* brace) const
    {
        return nextIs(1002) && at_->resval.rstring && std::string(at_->resval.rstring) == brace;
    }
    double real()
    {
        const resbuf* r = take(1040);
        // The value is still returned and the cursor has moved on; the record is refused through
        // ok().
        if (r && !std::isfinite(r->resval.rreal)) ok_ = false;
        return r ? r->resval.rreal : 0.0;
    }
    int integer()
    {
        const resbuf* r = take(1070);
        return r ? r->resval.rint : 0;
    }
    std::string text()
    {
        const resbuf* r = take(1000);
        // A null string reads as empty text and is no failure.
        return r && r->resval.rstring ? r->resval.rstring : "";
    }
    OdGePoint3d point()
    {
        const resbuf* r = take(1010);
        if (!r) return {};
        const double* p = r->resval.rpoint;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) ok_ = false;
        return OdGePoint3d(p[0], p[1], p[2]);
    }
    void brace(const char* b)
    {
        if (!ok_) return;
        if (!nextIsBrace(b)) {
            ok_ = false;
            return;
        }
        at_ = at_->rbnext;
    }

private:
    // The first mismatch is final: the cursor stays where it is and later reads yield 0, empty
    // text or the origin. That lets parseRecord read long runs of fields without a test after each
    // and ask ok() once at the end.
    const resbuf* take(int code)
    {
        if (!ok_ || !nextIs(code)) {
            ok_ = false;
            return nullptr;
        }
        const resbuf* r = at_;
        at_ = at_->rbnext;
        return r;
    }
    const resbuf* at_;
    bool ok_ = true;
};

bool parseRecord(const resbuf* app, ParsedRecord& r)
{
    // app is the 1001 item that names the application, so the values begin one item later. With a
    // null app the cursor is at its end and the first read fails.
    RecordCursor c(app ? app->rbnext : nullptr);
    r.chordLength = c.real();
    r.startHeight = c.real();
    r.specifyRiser = c.integer();
    r.floorToFloor = c.real();
    r.noseType = c.integer();
    r.structureKind = c.integer();
    r.lastTreadAtFloor = c.integer();
    r.noseProjection = c.real();
    r.noseThickness = c.real();
    r.treadThickness = c.real();
    r.riserThickness = c.real();
    r.landingThickness = c.real();
    r.flightThickness = c.real();
    r.startLevel = c.real();
    r.arrivalLevel = c.real();
    r.headroom = c.real();
    r.slabThickness = c.real();
    r.startPlanMode = c.integer();
    r.arrivalPlanMode = c.integer();
    r.sectionHeight = c.real();
    for (std::string& l : r.layers) l = c.text();
    // Older records stop after any of the optional groups; the step list's brace ends them.
    if (c.ok() && !c.nextIs(1002)) {
        // Once a group has begun, all its items must follow, and a record that stops halfway
        // through one is refused. Running out of items also leads in here, since nextIs is then
        // false, and the next read fails.
        r.hasA = true;
        r.layerPlan4 = c.text();
        if (c.ok() && !c.nextIs(1002)) {
            r.hasB = true;
            r.treadLowering = c.real();
            r.riserSetback = c.real();
            r.walkLineMarkSize = c.real();
            r.walkLineStart = c.integer();
            r.arrowSize = c.real();
            r.sectionLineSpacing = c.real();
            if (c.ok() && !c.nextIs(1002)) {
                r.hasC = true;
                for (double& p : r.parapets) p = c.real();
                r.sectionLineAngle = c.real();
            }
        }
    }
    for (auto& list : r.lists) {
        c.brace("{");
        // Ends on truncated input too: a failed read clears ok(), and the half-filled element it
        // leaves behind is discarded with the record.
        while (c.ok() && !c.nextIsBrace("}")) {
            RecordElement e;
            e.kind = c.integer();
            e.landing = c.integer();
            e.p1 = c.point();
            e.p2 = c.point();
            if (e.kind != 0 && e.kind != 1) return false;
            list.push_back(e);
        }
        c.brace("}");
    }
    return c.ok();
}

// Keeps the current setting when the recorded one is out of range: a noseType of 2, with 0 to 1
// allowed, changes nothing.
int oneOf(int value, int low, int high, int current) { return value >= low && value <= high ? value : current; }

void appendItems(OdRbList& list, resbuf* items) { list.append(items); }

} // namespace

// Returns false with a message, and without taking over settings or lists, when the record is
// unreadable, a step line misses a side or the riser count is unusable.
bool CSCALA::readModeScaleXdata(const resbuf* entityData, const OdGePoint3d& ins, double rotation, int riserBase)
{
    ParsedRecord r;
    const resbuf* app = findXdataApp(const_cast<resbuf*>(entityData), kAppModeScaleRecord);
    if (!app || !parseRecord(app, r)) {
        gcutPrintf("%s", kMsgStairRecordDamaged);
        return false;
    }

    // The element lists in drawing coordinates, with the record's chord length.
    const double savedChord = chordLength;
    // Set only for the calls in the loop below and put back after it, because the checks that
    // follow may still refuse the record.
    chordLength = r.chordLength;
    StairElementList lists[3];
    for (int k = 0; k < 3; ++k) {
        for (const RecordElement& re : r.lists[k]) {
            StairElement e;
            e.kind = re.kind ? StairElementKind::Arc : StairElementKind::Line;
            e.landing = k == 0 && re.landing > 0;
            e.def1 = re.p1;
            e.def2 = re.p2;
            e.end1 = re.p1;
            e.end2 = re.p2;
            // An arc's p2 is no end point, so both ends hold p1 until the element is placed; the
            // true ends are then taken from its angles.
            if (e.isArc()) e.end1 = e.end2 = re.p1;
            placeStairElement(e, ins, rotation);
            if (e.isArc()) {
                e.end1 = e.startAnglePoint();
                e.end2 = e.endAnglePoint();
                OdGePoint3d joint;
                bool haveJoint = false;
                // Arc ends come in angle order, not in path order. The arc is turned round if its
                // end2 meets the joint: with the previous element ending at (10,0) and an arc from
                // (20,0) to (10,0), the swap makes it start at (10,0). The first element of a side
                // has no predecessor and takes the first step's end1 for side 1, its end2 for side
                // 2. That is why the steps must be placed before the sides.
                if (!lists[k].empty()) {
                    joint = lists[k].back().end2;
                    haveJoint = true;
                } else if (!lists[0].empty()) {
                    joint = k == 1 ? lists[0].front().end1 : lists[0].front().end2;
                    haveJoint = true;
                }
                if (haveJoint && arePointsCoincident(e.end2, joint, 1)) std::swap(e.end1, e.end2);
            }
            lists[k].push_back(newStairElement(e.def1, e.def2, e.end1, e.end2, e.kind, OdDbObjectId(), e.landing));
        }
    }
    chordLength = savedChord;

    // Each step's definition points on the two sides.
    for (std::size_t i = 0; i < lists[0].size(); ++i) {
        StairElement& s = lists[0][i];
        const StairSegment line{s.def1, s.def2};
        // Both crossings are computed before def1 and def2 are overwritten, so they come from the
        // same recorded line.
        const SideStation on1 = stationOnSidePath(line, lists[1]);
        const SideStation on2 = stationOnSidePath(line, lists[2]);
        if (!on1.found || !on2.found) {
            // Steps are numbered from 1 for the user. If both sides are missed, side 1 is the one
            // named.
            gcutPrintf("\nLa linea del gradino %d non incontra il lato %d della scala: la scala non è stata letta",
                       static_cast<int>(i) + 1, on1.found ? 2 : 1);
            return false;
        }
        s.def1 = on1.crossing;
        s.def2 = on2.crossing;
    }

    int count = static_cast<int>(lists[0].size());
    if (riserBase >= -9) {
        if (r.lastTreadAtFloor > 0) --count;
        // Refuses a count that leaves no risers to share the height. For example, two step lines
        // with the last tread at floor level count as 1, and a riserBase of 1 then gives 0. A
        // riserBase below -9 skips this check.
        if (count - riserBase == 0) {
            gcutPrintf("%s", kMsgStairRiserCount);
            return false;
        }
    }

    // Nothing can fail from here on.
    chordLength = r.chordLength;
    startHeight = r.startHeight;
    specifyRiser = r.specifyRiser > 0;
    floorToFloor = r.floorToFloor;
    noseType = oneOf(r.noseType, 0, 1, noseType);
    structureKind = oneOf(r.structureKind, 0, 3, structureKind);
    lastTreadAtFloor = r.lastTreadAtFloor > 0;
    noseProjection = r.noseProjection;
    noseThickness = r.noseThickness;
    treadThickness = r.treadThickness;
    riserThickness = r.riserThickness;
    landingThickness = r.landingThickness;
    flightThickness = r.flightThickness;
    startLevel = r.startLevel;
    arrivalLevel = r.arrivalLevel;
    headroom = r.headroom;
    slabThickness = r.slabThickness;
    startPlanMode = oneOf(r.startPlanMode, 0, 2, startPlanMode);
    arrivalPlanMode = oneOf(r.arrivalPlanMode, 0, 2, arrivalPlanMode);
    sectionHeight = r.sectionHeight;
    layerTreads = r.layers[0];
    layerRisers = r.layers[1];
    layerStructure = r.layers[2];
    layerPlan1 = r.layers[3];
    layerPlan2 = r.layers[4];
    layerPlan3 = r.layers[5];
    // An older record without a group leaves these members as they were instead of zeroing them.
    if (r.hasA) layerPlan4 = r.layerPlan4;
    if (r.hasB) {
        treadLowering = r.treadLowering;
        riserSetback = r.riserSetback;
        walkLineMarkSize = r.walkLineMarkSize;
        walkLineStart = oneOf(r.walkLineStart, 0, 2, walkLineStart);
        arrowSize = r.arrowSize;
        sectionLineSpacing = r.sectionLineSpacing;
    }
    if (r.hasC) {
        startParapetRight = r.parapets[0];
        startParapetLeft = r.parapets[1];
        arrivalParapetRight = r.parapets[2];
        arrivalParapetLeft = r.parapets[3];
        sectionLineAngle = r.sectionLineAngle;
    }
    steps = std::move(lists[0]);
    side1 = std::move(lists[1]);
    side2 = std::move(lists[2]);
    // Must follow the assignments above, since the rule and the tread polygons are to work on the
    // settings and steps just read.
    applyRiserRule(riserBase);
    treads = buildTreadPolygons(steps, 0, 0.0);
    return true;
}

// Builds the complete chain, optional groups included, so a record written here reads back with
// hasA, hasB and hasC set.
resbuf* CSCALA::buildModeScaleXdata(const OdGePoint3d& ins)
{
    // An application name has to be registered in the drawing before xdata under it can be
    // attached.
    for (const char* a : {kAppModeScaleRecord, kAppIsolTratt, kAppDetCompScale, kAppPoligFalda,
                          kAppInfoScaleSt3d})
        gcdbRegApp(a);

    // The arguments are variadic and not converted: a 1040 needs a double and a 1070 an integer,
    // hence the explicit 1 or 0 for flags. RTNONE ends each call.
    OdRbList x(odutBuildList(-3, 1001, kAppModeScaleRecord, 1040, chordLength, 1040, startHeight, 1070,
                             specifyRiser ? 1 : 0, 1040, floorToFloor, 1070, noseType, 1070, structureKind, 1070,
                             lastTreadAtFloor ? 1 : 0, RTNONE));
    for (double v : {noseProjection, noseThickness, treadThickness, riserThickness, landingThickness, flightThickness,
                     startLevel, arrivalLevel, headroom, slabThickness})
        appendItems(x, odutBuildList(1040, v, RTNONE));
    appendItems(x, odutBuildList(1070, startPlanMode, 1070, arrivalPlanMode, 1040, sectionHeight, RTNONE));
    for (const std::string* l :
         {&layerTreads, &layerRisers, &layerStructure, &layerPlan1, &layerPlan2, &layerPlan3, &layerPlan4})
        appendItems(x, odutBuildList(1000, l->c_str(), RTNONE));
    appendItems(x, odutBuildList(1040, treadLowering, 1040, riserSetback, 1040, walkLineMarkSize, 1070, walkLineStart,
                                 1040, arrowSize, 1040, sectionLineSpacing, RTNONE));
    for (double v : {startParapetRight, startParapetLeft, arrivalParapetRight, arrivalParapetLeft, sectionLineAngle})
        appendItems(x, odutBuildList(1040, v, RTNONE));
    for (const StairElementList* list : {&steps, &side1, &side2}) {
        appendItems(x, odutBuildList(1002, "{", RTNONE));
        for (const StairElement& e : *list) {
            // Lines are flattened to z 0, while arcs keep the z of both definition points. End
            // points are not stored, as the reader derives them again.
            const OdGePoint3d p1(e.def1.x, e.def1.y, e.isArc() ? e.def1.z : 0.0);
            const OdGePoint3d p2 = e.isArc() ? e.def2 : OdGePoint3d(e.def2.x, e.def2.y, 0.0);
            // Code 1010 is a plain point that stays as written when the INSERT is moved, which
            // suits block coordinates. The rings below use 1011, a world position that is
            // transformed along with the entity.
            appendItems(x, odutBuildList(1070, e.isArc() ? 1 : 0, 1070, e.landing ? 1 : 0, 1010, xyz(p1), 1010,
                                         xyz(p2), RTNONE));
        }
        appendItems(x, odutBuildList(1002, "}", RTNONE));
    }

    // The outline rings go to drawing coordinates (plan only), written last vertex first.
    for (StairVertexRing* ring : {&hatchFreeRing, &roomDeductionRing, &slabOpeningRing})
        for (StairVertex& v : *ring) {
            // The members themselves are shifted, so after this call the three rings hold drawing
            // coordinates; z is left alone.
            v.p.x += ins.x;
            v.p.y += ins.y;
        }
    auto outline = [&](const char* appName, const StairVertexRing& ring, bool withFlags) {
        // An empty ring writes nothing, not even its application name.
        if (ring.empty()) return;
        appendItems(x, odutBuildList(1001, appName, RTNONE));
        for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
            if (withFlags) appendItems(x, odutBuildList(1070, 1, RTNONE));
            appendItems(x, odutBuildList(1011, xyz(it->p), RTNONE));
        }
    };
    outline(kAppIsolTratt, hatchFreeRing, false);
    outline(kAppDetCompScale, roomDeductionRing, false);
    outline(kAppPoligFalda, slabOpeningRing, true);

    if (!rings3d.empty()) {
        appendItems(x, odutBuildList(1001, kAppInfoScaleSt3d, RTNONE));
        // Unlike the outlines, these rings move in z as well, and on a copy of each vertex, so
        // rings3d stays as it was.
        const OdGeVector3d move = ins.asVector();
        auto group = [&](const std::vector<const StairVertex*>& vs) {
            appendItems(x, odutBuildList(1002, "{", RTNONE));
            for (const StairVertex* v : vs) {
                const OdGePoint3d p = v->p + move;
                appendItems(x, odutBuildList(1011, xyz(p), RTNONE));
            }
            appendItems(x, odutBuildList(1002, "}", RTNONE));
        };
        for (const StairRing& r : rings3d) {
            const std::size_t n = r.v.size();
            if (n == 0) continue;
            // k becomes the first vertex with a nonzero mark, or n if there is none.
            std::size_t k = 0;
            while (k < n && r.v[k].mark == 0) ++k;
            std::vector<const StairVertex*> g;
            if (k == n) {
                // A ring without a mark makes one group, last vertex first.
                for (std::size_t i = n; i-- > 0;) g.push_back(&r.v[i]);
                group(g);
                continue;
            }
            // A marked ring is split into two groups at vertex 0 and vertex k. With n = 5 and k =
            // 2 the first is 2, 1, 0 and the second 0, 4, 3, 2, so together they run once round
            // the ring.
            for (std::size_t i = k + 1; i-- > 0;) g.push_back(&r.v[i]);
            group(g);
            g.clear();
            g.push_back(&r.v[0]);
            // The test i > 0 keeps the unsigned index from wrapping when k is 0. Vertex 0 is then
            // added by the next line, giving 0, 4, 3, 2, 1, 0 for five vertices.
            for (std::size_t i = n - 1; i >= k && i > 0; --i) g.push_back(&r.v[i]);
            if (k == 0) g.push_back(&r.v[0]);
            group(g);
        }
    }
    // The chain leaves its local holder here and becomes the caller's to free.
    return x.release();
}
