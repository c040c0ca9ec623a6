/*
 * Draws a chain of 2D wall segments, straight or arc, and joins it to walls already in the
 * drawing. drawWallsInteractive() loops over jig.step: during each drag() sampler() takes a value
 * and update() recomputes the faces, then the step left behind decides what happens next. The last
 * record in segments is the one being dragged; those before it already have faces in the drawing.
 * At the end finishChain() settles the last corner, or cancelChain() erases the written faces and
 * restores the walls the chain touched. The options must be loaded before the first point is
 * asked.
 */
#include "walls/faces/wall_drawing.h"

#include "projectdata/layers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/geom.h"
#include "common/hostutil.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "db/OdDbEntities.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/wallutil.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_line_watch.h"
#include "walls/faces/wall_thresholds.h"

namespace {

constexpr double kTiny = kWallTiny;
// The other face of a wall met at a corner is looked for this many wall thicknesses around.
constexpr double kCornerPartnerReach = 10.0;
// No lower bound for a value the jig asks.
constexpr double kAnyValue = -std::numeric_limits<double>::infinity();

double dist2d(const GeomPoint& a, const GeomPoint& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }
// A NaN coordinate fails its comparison, so such a point equals nothing, not even itself;
// forgetLastSamples() relies on this.
bool samePoint(const GeomPoint& a, const GeomPoint& b)
{
    return std::fabs(a[0] - b[0]) < 1e-10 && std::fabs(a[1] - b[1]) < 1e-10 && std::fabs(a[2] - b[2]) < 1e-10;
}
OdGePoint3d gp(const GeomPoint& p) { return OdGePoint3d(p[0], p[1], p[2]); }
void fromGp(const OdGePoint3d& g, double* p) { p[0] = g.x, p[1] = g.y, p[2] = g.z; }

// The name is zeroed after the call because gcdbEntDel on an already erased entity brings it back;
// a second eraseName() on the same name therefore does nothing.
void eraseName(ads_name n)
{
    if (n[0] || n[1]) gcdbEntDel(n);
    n[0] = n[1] = 0;
}

// The two ends of a LINE.
bool lineEnds(const ads_name e, double* a, double* b)
{
    // Read from the LINE itself: called for every wall line of a storey at the end of a command.
    OdDbObjectPointer<OdDbLine> line(objectIdOf(e), OdDb::kForRead);
    // Anything that cannot be opened as a LINE leaves a and b as they were.
    if (!line.object()) return false;
    const OdGePoint3d s = line->startPoint(), t = line->endPoint();
    a[0] = s.x, a[1] = s.y, a[2] = s.z;
    b[0] = t.x, b[1] = t.y, b[2] = t.z;
    return true;
}

// Orders the ends so that A is the one nearer to the given point. For a LINE from (0,0) to (400,0)
// and a point at (390,0), B is 10 away and A 390, so they swap: A becomes (400,0) and aCode 11,
// the group code of a LINE's end point. On a tie the line's own order stays.
void storeJunction(WallJunction& j, const ads_name e, const GeomPoint& near)
{
    j = WallJunction();
    j.line[0] = e[0];
    j.line[1] = e[1];
    lineEnds(e, j.a.data(), j.b.data());
    if (dist2d(j.b, near) < dist2d(j.a, near)) {
        GeomPoint t = j.a;
        j.a = j.b;
        j.b = t;
        j.aCode = 11;
    }
}

// A wall line met at (or within the search window of) its end A: the walls meet as a corner
// when the other face of that wall is found.
bool meetsAsCorner(AJIG_MURO& jig, WallJunction& j, const GeomPoint& point)
{
    const double t = jig.current().startThickness;
    const double dx = j.b[0] - j.a[0], dy = j.b[1] - j.a[1], l = std::hypot(dx, dy);
    // A line without length has no direction, and the division below would fail.
    if (l < kTiny) return false;
    // Distance of the point from A measured along the line. With A (0,0), B (400,0) and the point
    // (5,3) it is 5 * 400 / 400 = 5; the 3 to the side does not count, and a point beyond A gives
    // a negative value, which passes the test below.
    const double along = ((point[0] - j.a[0]) * dx + (point[1] - j.a[1]) * dy) / l;
    if (along > kAtWallLineShare * t) return false;
    // The reach follows the thicker end of the new wall: thicknesses 30 and 40 search 400 around.
    return findCornerPartner(jig.ctx, j, kCornerPartnerReach * std::fmax(t, jig.current().endThickness));
}

// Gives a split wall line back its far end and removes the copy.
void restoreJunction(WallJunction& j)
{
    // This comes before the early return because takeStartPoint() does not split a wall it meets
    // as a corner, so the test below would skip it.
    restoreCornerFaces(j);
    if (!j.known() || !j.split()) return;
    gcdbEntDel(j.splitCopy);
    if (resbuf* list = gcdbEntGet(j.line)) {
        for (resbuf* p = list; p; p = p->rbnext)
            if (p->restype == 11) copyPoint(p->resval.rpoint, j.b);
        gcdbEntMod(list);
        odutRelRb(list);
    }
}

bool sameName(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

// The conditions here must match those of pointKeywords(), or the prompt would offer a word the
// host does not accept. Closing is offered from two finished segments on, and only while
// closingAllowed holds.
const char* pointPrompt(const AJIG_MURO& j)
{
    if (j.finished == 0) return "\n[Selezione]Al punto:";
    const bool close = j.finished >= 2 && j.closingAllowed;
    if (j.arcAllowed)
        return close ? "\n[ANnulla/ARco/Chiusura/Opzioni/Selezione/TEstata/TRiangolo]Al punto:"
                     : "\n[ANnulla/ARco/Opzioni/Selezione/TEstata/TRiangolo]Al punto:";
    return close ? "\n[ANnulla/Chiusura/Opzioni/Selezione/TEstata/TRiangolo]Al punto:"
                 : "\n[ANnulla/Opzioni/Selezione/TEstata/TRiangolo]Al punto:";
}

// The order is a contract with stepAfterPathAnswer(), which sees only the position of the chosen
// word. Adding or moving a word here means changing the cases there.
const char* pointKeywords(const AJIG_MURO& j)
{
    if (j.finished == 0) return "Selezione";
    const bool close = j.finished >= 2 && j.closingAllowed;
    if (j.arcAllowed)
        return close ? "Selezione Opzioni ANnulla TEstata TRiangolo ARco Chiusura"
                     : "Selezione Opzioni ANnulla TEstata TRiangolo ARco";
    return close ? "Selezione Opzioni Annulla Testata TRiangolo Chiusura"
                 : "Selezione Opzioni Annulla TEstata TRiangolo";
}

} // namespace

// ---- the jig ---------------------------------------------------------------------------------

AJIG_MURO::AJIG_MURO()
{
    savedAngDir_ = sysVarInt("ANGDIR");
    savedAngBase_ = sysVarReal("ANGBASE");
    // ANGDIR 0 and ANGBASE 0 make the host measure angles counter-clockwise from the X axis, as
    // the polar computations here expect. The arc steps change both while they run.
    setSysVarInt("ANGDIR", 0);
    setSysVarReal("ANGBASE", 0.0);
    segments.push_back(EDFX_MUROJ::createObject());
}

AJIG_MURO::~AJIG_MURO()
{
    // Restoring here covers every way out of drawWallsInteractive(), the early returns included.
    setSysVarInt("ANGDIR", savedAngDir_);
    setSysVarReal("ANGBASE", savedAngBase_);
}

void AJIG_MURO::startNextSegment(const GeomPoint& start)
{
    // A first segment that does not cross the wall line it began on (parallel to it, an arc,
    // beside its end) makes no junction: the line is given back whole.
    WallJunction& sw = ctx.startWall;
    if (finished == 0 && sw.known() && !sw.corner && !facesCrossWallLine(current(), sw)) {
        restoreJunction(sw);
        sw = WallJunction();
        // With the junction gone the chain starts free again, so it may be closed unless it began
        // with a head.
        closingAllowed = !current().headAtStart;
    }
    // The new record is built from the current one, which is how the wall type, layer and
    // thicknesses reach later segments: loadWallDrawingOptions() writes them into a single record.
    OdSmartPtr<EDFX_MUROJ> next(new EDFX_MUROJ(current()));
    next->startPoint = start;
    next->startPoint[2] = ctx.floorLevel;
    segments.push_back(next);
    ++finished;
}

void AJIG_MURO::forgetLastSamples()
{
    // NaN differs from every value, so the first sample of the next drag always counts as new,
    // even when the cursor has not moved since the previous step. With ordinary values left here
    // that sample could be dropped as unchanged and the faces not computed.
    const double none = std::numeric_limits<double>::quiet_NaN();
    lastPoint[0] = lastPoint[1] = lastPoint[2] = none;
    diagonalPoint[0] = diagonalPoint[1] = diagonalPoint[2] = none;
    lastDistance = lastChord = lastRise = lastAngle = lastIncludedAngle = none;
    pointRefused = triangleRefused = false;
}

// Rebuilds the dragged arc from start, direction, chord and rise. From (0,0) with angle 0, chord
// 200 and rise 100 the end is (200,0) and, the rise being half the chord, the centre is (100,0).
void AJIG_MURO::setArcCentreFromChord()
{
    EDFX_MUROJ& r = current();
    GeomPoint end, c;
    end = getPolarPoint(r.startPoint, angle, chord);
    // The order of the two chord ends tells the helper on which side the arc bulges, so it is
    // swapped with the sense of rotation.
    int ok = r.ccw ? getArcCenterFromChordAndRise(end, r.startPoint, rise, c)
                   : getArcCenterFromChordAndRise(r.startPoint, end, rise, c);
    if (!ok) return; // the faces last computed stay
    c[2] = ctx.floorLevel;
    r.face1[0] = c;
    r.face2[0] = c;
    computeArcSegmentFaces(ctx, r.startPoint, end, r);
}

// Each step of the chain asks for one value; the steps share the way a new value is taken.
GcEdJig::DragStatus AJIG_MURO::sampler()
{
    // Points picked during the drag take their height from ELEVATION; the scope keeps them at the
    // floor level for this sample only.
    SysVarScope elevation("ELEVATION", ctx.floorLevel);
    switch (step) {
    case sPoint:
        return samplePathPoint();
    case sEndDistance:
        return sampleEndDistance();
    case sWallLength:
        return sampleWallLengthPoint();
    case sDiagonal:
        return sampleDiagonalPoint();
    case sChord:
        return sampleChord();
    case sRise:
        return sampleArcValue("Inverti", rise, lastRise, kTiny,
                              [this](double& d) { return acquireDist(d, gp(currentPoint)); });
    case sRotation:
        return sampleArcValue("Inverti", angle, lastAngle, kAnyValue,
                              [this](double& a) { return acquireAngle(a, gp(current().startPoint)); });
    case sCentre:
        return sampleCentre();
    case sIncludedAngle:
        // An absolute direction: the host has already added ANGBASE.
        return sampleArcValue("Inverti", includedAngle, lastIncludedAngle, kAnyValue,
                              [this](double& a) { return acquireAngle(a, gp(currentPoint)); });
    default:
        return kCancel;
    }
}

// Accepts a point only when it differs from the last one, after flattening it to the floor level.
// A false return lets the samplers answer kNoChange, so the faces are not recomputed for a still
// cursor.
bool AJIG_MURO::takeDraggedPoint(const OdGePoint3d& p)
{
    GeomPoint q;
    fromGp(p, q.data());
    q[2] = ctx.floorLevel;
    if (samePoint(q, lastPoint)) return false;
    lastPoint = q;
    currentPoint = q;
    return true;
}

void AJIG_MURO::invertArc()
{
    EDFX_MUROJ& rec = current();
    rec.ccw = rec.ccw ? 0 : 1;
    // ANGDIR 1 means clockwise, so it is the opposite of ccw; angles typed from now on run in the
    // arc's own sense.
    setSysVarInt("ANGDIR", rec.ccw ? 0 : 1);
    // The interrupted step is kept in returnStep while sReprompt is set; runArcLoop() puts it back
    // and asks the same value again.
    returnStep = step;
    step = sReprompt;
}

GcEdJig::DragStatus AJIG_MURO::samplePathPoint()
{
    setKeywordList(pointKeywords(*this));
    // Enter is accepted only once a segment is finished, since it ends the chain and there must be
    // something to keep.
    setUserInputControls(kAccept3dCoordinates | (finished > 0 ? kNullResponseAccepted : 0));
    OdGePoint3d p = gp(currentPoint);
    DragStatus s = acquirePoint(p, gp(current().startPoint));
    if (s == kNormal) {
        // A segment back onto its own start has no faces: the point is asked again.
        GeomPoint q;
        fromGp(p, q.data());
        // The flag outlives the drag: the main loop reads it to print the message and ask again.
        // currentPoint keeps its earlier value.
        pointRefused = dist2d(q, current().startPoint) < kTiny;
        if (pointRefused) return kNoChange;
        return takeDraggedPoint(p) ? s : kNoChange;
    }
    stepAfterPathAnswer(s);
    return s;
}

// The keywords in the order of pointKeywords; with no arc listed, the sixth is the closing.
void AJIG_MURO::stepAfterPathAnswer(DragStatus s)
{
    const bool arcListed = finished > 0 && arcAllowed;
    switch (s) {
    case kKW1:
        step = sPickEndWall;
        break;
    case kKW2:
        step = sOptions;
        break;
    case kKW3:
        step = sUndo;
        break;
    case kKW4:
        // The head is noted on the dragged record, which is never placed; finishChain() reads it
        // there and draws the head on the last finished segment.
        current().headAtEnd = 1;
        step = sFinish;
        break;
    case kKW5:
        step = sTriangle;
        break;
    case kKW6:
        if (arcListed)
            step = sChord;
        else
            current().closeFlag = 1, step = sFinish;
        break;
    case kKW7:
        current().closeFlag = 1;
        step = sFinish;
        break;
    // Enter keeps what has been drawn, while the default below, reached by Esc, leads to
    // cancelChain() and removes the whole chain.
    case kNull:
        step = sFinish;
        break;
    default:
        step = sCancel;
        break;
    }
}

GcEdJig::DragStatus AJIG_MURO::sampleEndDistance()
{
    setKeywordList("");
    setUserInputControls(0);
    double d = distance;
    DragStatus s = acquireDist(d, gp(distanceBase));
    if (s != kNormal) {
        step = sCancel;
        return s;
    }
    // An unchanged distance needs no new faces.
    if (d == lastDistance) return kNoChange;
    lastDistance = distance = d;
    // The distance runs along the wall line from its end A towards B: with A (0,0), B (400,0) and
    // a distance of 120 the new wall arrives at (120,0).
    currentPoint = getPolarPoint(ctx.endWall.a, getAngle2d(ctx.endWall.a, ctx.endWall.b), d);
    currentPoint[2] = ctx.floorLevel;
    return s;
}

GcEdJig::DragStatus AJIG_MURO::sampleWallLengthPoint()
{
    setKeywordList("");
    setUserInputControls(kAccept3dCoordinates);
    OdGePoint3d p;
    DragStatus s = acquirePoint(p, gp(current().startPoint));
    if (s != kNormal) return s; // Enter or Esc: the last dragged point stays
    return takeDraggedPoint(p) ? s : kNoChange;
}

// The third corner of the triangle: the wall end lies at the wall length from the start.
GcEdJig::DragStatus AJIG_MURO::sampleDiagonalPoint()
{
    setKeywordList("");
    setUserInputControls(kAccept3dCoordinates);
    OdGePoint3d p;
    DragStatus s = acquirePoint(p, gp(diagonalEnd));
    if (s != kNormal) return s; // Enter or Esc: the last dragged point stays
    GeomPoint q, end;
    fromGp(p, q.data());
    q[2] = ctx.floorLevel;
    // The raw cursor point is compared, not the computed wall end, which is why it has a field of
    // its own beside lastPoint.
    if (samePoint(q, diagonalPoint)) return kNoChange;
    // When the sides make no triangle the previous currentPoint stays, and the flag tells the main
    // loop to ask again instead of placing a segment.
    triangleRefused = !solveTriangleEndPoint(current().startPoint, diagonalEnd, wallLength, q, end.data());
    if (triangleRefused) return kNoChange;
    diagonalPoint = q;
    end[2] = ctx.floorLevel;
    currentPoint = end;
    return s;
}

// Until the rise is asked the arc is shown as a half circle, so a chord of 200 sets a rise of 100.
// The first keyword leaves for the centre and included angle steps, the second reverses the arc; a
// chord shorter than kTiny is ignored.
GcEdJig::DragStatus AJIG_MURO::sampleChord()
{
    setKeywordList("Angolo Inverti");
    setUserInputControls(kAccept3dCoordinates);
    double d = chord;
    DragStatus s = acquireDist(d, gp(current().startPoint));
    if (s == kKW1)
        step = sToCentre;
    else if (s == kKW2)
        invertArc();
    else if (s != kNormal)
        step = sCancel;
    else if (d == lastChord || d < kTiny)
        return kNoChange;
    else
        lastChord = chord = d, rise = d / 2.0;
    return s;
}

GcEdJig::DragStatus AJIG_MURO::sampleArcValue(const char* keywords, double& value, double& last, double below,
                                              const std::function<DragStatus(double&)>& acquire)
{
    setKeywordList(keywords);
    setUserInputControls(kAccept3dCoordinates);
    // Works on a copy, so value and last change only when the answer is accepted; a keyword, Esc,
    // a repeated value or one under the lower bound leaves both alone.
    double v = value;
    DragStatus s = acquire(v);
    if (s == kKW1)
        invertArc();
    else if (s != kNormal)
        step = sCancel;
    else if (v == last || v < below)
        return kNoChange;
    else
        last = value = v;
    return s;
}

// The centre of a half circle: chord and rise follow from its distance to the start.
GcEdJig::DragStatus AJIG_MURO::sampleCentre()
{
    setKeywordList("Inverti");
    setUserInputControls(kAccept3dCoordinates);
    OdGePoint3d p = gp(currentPoint);
    DragStatus s = acquirePoint(p, gp(current().startPoint));
    if (s == kKW1)
        invertArc();
    else if (s != kNormal)
        step = sCancel;
    else {
        if (!takeDraggedPoint(p)) return kNoChange;
        const EDFX_MUROJ& r = current();
        const double d = dist2d(r.startPoint, currentPoint);
        // A centre at (100,0) for a start at (0,0) gives chord 200, rise 100 and angle 0, which
        // setArcCentreFromChord() turns back into a half circle ending at (200,0).
        chord = 2.0 * d;
        rise = d;
        angle = getAngle2d(r.startPoint, currentPoint);
    }
    return s;
}

// Recomputes the dragged faces for the current step and then fits them to what comes before: the
// previous segment, or the start wall for the first one. The previous segment's entities are
// rewritten on every change, so its end follows the dragged one; finishChain() has to undo that
// for a segment that is never placed.
bool AJIG_MURO::update()
{
    EDFX_MUROJ& r = current();
    switch (step) {
    case sPoint:
    case sWallLength:
    case sDiagonal:
        computeStraightSegmentFaces(ctx, currentPoint, r);
        break;
    case sEndDistance:
        computeStraightSegmentFaces(ctx, currentPoint, r);
        trimFacesToEndWall(ctx, r);
        break;
    case sChord:
    case sRise:
    case sRotation:
    case sCentre:
        setArcCentreFromChord();
        break;
    case sIncludedAngle: {
        // The arc's end lies on the circle through the start, so its distance from the centre is
        // the start's distance and only the direction comes from the user.
        GeomPoint end = getPolarPoint(currentPoint, includedAngle, dist2d(currentPoint, r.startPoint));
        r.face1[0] = currentPoint;
        r.face2[0] = currentPoint;
        computeArcSegmentFaces(ctx, r.startPoint, end, r);
        break;
    }
    // Steps without a shape of their own leave the faces, and the previous segment, untouched.
    default:
        return true;
    }
    if (EDFX_MUROJ* prev = previous()) {
        joinSegmentFaces(r, *prev);
        rewriteWallFaceEntities(*prev);
    } else {
        trimFacesToStartWall(ctx, r);
    }
    return true;
}

// ---- options, layers, junctions ------------------------------------------------------------------

std::string resolveWallStoreyLayer(const std::string& base, double level, LayerSpec* spec)
{
    // An empty base falls back to 2DMURI. The call below may alter name, so on failure it is set
    // again from base.
    std::string name = base.empty() ? "2DMURI" : base;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (!ensureLayerExists(name, defs, true, level, true, spec)) name = base.empty() ? "2DMURI" : base;
    return name;
}

// Reads the stored setup values into the jig and into one wall record, with a default for each
// value missing. It returns false for a cancelled dialog, yet the stored values have been loaded
// all the same; an invalid thickness returns earlier and leaves the record's type, thicknesses and
// layer as they were.
bool loadWallDrawingOptions(AJIG_MURO& jig, EDFX_MUROJ& rec, bool showDialog)
{
    bool ok = !showDialog || runWallOptionsDialog();
    double level = 0;
    int align = 1, cut = 1;
    if (!getSetupReal(kSetupSQPAV, level)) level = 0;
    if (!getSetupShort(2, align)) align = 1;
    if (!getSetupShort(71, cut)) cut = 1;
    jig.ctx.floorLevel = level;
    jig.ctx.alignment = align;
    jig.ctx.autoCut = cut != 0;
    std::string type, layer;
    if (!getSetupString(68, type) || type.empty()) type = kGenericWallType;
    if (!getSetupString(124, layer) || layer.empty()) layer = "2DMURI";
    double t1 = 30, t2 = 30;
    if (!getSetupReal(69, t1)) t1 = 30;
    if (!getSetupReal(70, t2)) t2 = 30;
    // A stored thickness of zero (or less) would put both faces on the path.
    if (!(t1 > 0.0) || !(t2 > 0.0)) {
        gcutPrintf("\nSpessore del muro non valido: indicarne uno maggiore di zero in \"Opzioni muro 2D\".");
        return false;
    }
    rec.wallType = type;
    rec.startThickness = t1;
    rec.endThickness = t2;
    LayerSpec spec;
    // The layer depends on the storey, so the level must have been read before this.
    rec.wallLayer = resolveWallStoreyLayer(layer, level, &spec);
    // A layer still to be created goes to the front of the pending list.
    if (spec.needsCreating) jig.ctx.pendingLayers.insert(jig.ctx.pendingLayers.begin(), spec);
    return ok;
}

// Looks for a wall line under a point given freely, without a pick. The junction is stored only
// when exactly one line qualifies; in the other cases the point is treated as lying on no wall.
bool findWallLineAtPoint(AJIG_MURO& jig, bool atEnd, const GeomPoint& point)
{
    GeomPoint c1, c2;
    // The search window grows with the wall's thickness, so a thick wall catches a line from
    // further away.
    crossingWindowAround(point, kAtWallLineShare * jig.current().startThickness, c1, c2);
    resbuf filter{nullptr, 0, {}};
    filter.resval.rstring = const_cast<char*>("LINE");
    ads_name ss;
    if (gcedSSGet("_C", c1.data(), c2.data(), &filter, ss) != RTNORM) return false;
    int32_t n = 0;
    gcedSSLength(ss, &n);
    EDFX_MUROJ* last = atEnd ? jig.previous() : nullptr;
    ads_name found{0, 0};
    int count = 0;
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) != RTNORM) continue;
        // The previous segment's faces end where the dragged one begins, so a short segment would
        // otherwise find its own chain as the wall to end on.
        if (last && (sameName(e, last->face1Name) || sameName(e, last->face2Name))) continue;
        double level = jig.ctx.floorLevel;
        if (!isWallFaceEntity(e, "LINE", true, level, true)) continue;
        found[0] = e[0];
        found[1] = e[1];
        ++count;
    }
    gcedSSFree(ss);
    // Two or more lines in the window leave it open which wall is meant, so none is taken.
    if (count != 1) return false;
    storeJunction(atEnd ? jig.ctx.endWall : jig.ctx.startWall, found, point);
    return true;
}

bool pickWallLineForJunction(AJIG_MURO& jig, bool atEnd)
{
    const char* prompt = atEnd ? "\nSelezionare il muro dove arrivare:" : "\nSelezionare il muro da dove partire:";
    for (;;) {
        ads_name e;
        GeomPoint pt;
        gcedInitGet(0, nullptr);
        int rc = gcedEntSel(prompt, e, pt.data());
        if (rc == RTCAN) return false;
        if (rc == RTERROR) {
            // A miss asks again; Enter and the end of the input give up.
            if (sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        if (rc != RTNORM) return false;
        double level = jig.ctx.floorLevel;
        // A picked line that is not a wall face is passed over and the question repeated, so the
        // loop ends only with a wall line or when the user gives up.
        if (!isWallFaceEntity(e, "LINE", true, level, false, true)) continue;
        storeJunction(atEnd ? jig.ctx.endWall : jig.ctx.startWall, e, pt);
        return true;
    }
}

void eraseZeroLengthWallLines()
{
    double level = 0;
    if (!getSetupReal(kSetupSQPAV, level)) level = 0;
    // The function passed in selects the LINEs on the wall layers of this level and erases those
    // shorter than kTiny.
    sweepZeroLengthLines(wallLayerNamesOfLevel(level), [level] {
        ads_name ss;
        if (!selectOnWallLayers("LINE", ss, level, false)) return;
        int32_t n = 0;
        gcedSSLength(ss, &n);
        for (int32_t i = 0; i < n; ++i) {
            ads_name e;
            GeomPoint a, b;
            if (gcedSSName(ss, i, e) != RTNORM || !lineEnds(e, a.data(), b.data())) continue;
            if (gcutDistance(a.data(), b.data()) < kTiny) gcdbEntDel(e);
        }
        gcedSSFree(ss);
    });
}

// ---- the drawing interaction ------------------------------------------------------------------

namespace {

// Settles the last placed segment l once no further one follows. h is the dragged record behind
// it, never placed, which carries the head and closing flags; p is the segment before l, null when
// l is the first.
void finishChain(AJIG_MURO& j)
{
    if (j.finished == 0) return;
    EDFX_MUROJ& h = j.current();
    EDFX_MUROJ& l = *j.previous();
    EDFX_MUROJ* p = j.segments.size() > 2 ? j.segments[j.segments.size() - 3].get() : nullptr;
    // While h was dragged, update() kept joining l to it, so l's end is first set back to the
    // point where it was drawn. For an arc that is one angle of each face: slot 2 when it runs
    // counter-clockwise, slot 1 otherwise.
    if (l.isArc()) {
        const double a = getAngle2d(l.face1[0], h.startPoint);
        (l.ccw ? l.face1[1][2] : l.face1[1][1]) = a;
        (l.ccw ? l.face2[1][2] : l.face2[1][1]) = a;
    } else {
        // Recomputing a straight segment also drops the joint at its start, so the join to p, or
        // the trim at the start wall, has to be done again below.
        computeStraightSegmentFaces(j.ctx, h.startPoint, l);
    }
    GeomPoint e1, e2;
    if (p) joinSegmentFaces(l, *p);
    if (j.ctx.endWall.known()) trimFacesToEndWall(j.ctx, l);
    if (!p) trimFacesToStartWall(j.ctx, l);
    rewriteWallFaceEntities(l);
    // The ends are read after the joins and trims, so the head line meets the faces where they
    // really stop.
    segmentFaceEnds(l, e1, e2);
    if (h.headAtEnd) {
        ads_name head;
        makeWallLine(l.wallLayer, e1, e2, l.wallType, true, head);
    }
    if (h.closeFlag) {
        EDFX_MUROJ& f = *j.segments.front();
        if (dist2d(h.startPoint, f.startPoint) < kTiny) {
            // The chain is back on its start: the last and the first segment meet directly.
            joinSegmentFaces(f, l);
            rewriteWallFaceEntities(l);
            rewriteWallFaceEntities(f);
            return;
        }
        // Otherwise h becomes the closing segment, a straight one from the last point to the
        // chain's start. It changes the corners at both ends, so l and f are rewritten, while h
        // has no entities yet and is written for the first time.
        computeStraightSegmentFaces(j.ctx, f.startPoint, h);
        joinSegmentFaces(h, l);
        joinSegmentFaces(f, h);
        rewriteWallFaceEntities(l);
        rewriteWallFaceEntities(f);
        writeWallFaceEntity(j.ctx, h);
    }
}

void cancelChain(AJIG_MURO& j)
{
    // The last record is still being dragged and has no faces of its own, so the loop stops before
    // it.
    for (std::size_t i = 0; i + 1 < j.segments.size(); ++i) {
        eraseName(j.segments[i]->face1Name);
        eraseName(j.segments[i]->face2Name);
    }
    eraseName(j.ctx.headLine);
    // Junctions are restored on cancel only; finishChain() keeps the cut lines.
    restoreJunction(j.ctx.startWall);
    restoreJunction(j.ctx.endWall);
}

void undoSegment(AJIG_MURO& j)
{
    if (j.finished == 0) return;
    GeomPoint end = j.current().startPoint;
    // Dropping the dragged record makes the last finished segment the dragged one again, so its
    // written faces are erased below: they will be written anew when it is placed.
    j.segments.pop_back();
    EDFX_MUROJ& r = j.current();
    // Back at the first segment, the head line held in the context is removed with its faces.
    if (j.segments.size() == 1) eraseName(j.ctx.headLine);
    eraseName(r.face1Name);
    eraseName(r.face2Name);
    r.kind = EDFX_MUROJ::kStraight;
    --j.finished;
    j.currentPoint = end;
    // A finished arc may leave; the next one is again allowed after a straight segment.
    j.arcAllowed = j.segments.size() > 1 && !j.previous()->isArc();
}

void finishSegment(AJIG_MURO& j)
{
    // The faces are written before startNextSegment(), which makes a new record the current one.
    writeWallFaceEntity(j.ctx, j.current());
    j.arcAllowed = true;
    j.startNextSegment(j.currentPoint);
}

// Runs an arc from its first question to its placing, by one of two ways: chord, rise and
// rotation, or centre and included angle. It leaves step at sPoint in either case, so the main
// loop goes on with the chain.
void runArcLoop(AJIG_MURO& j)
{
    EDFX_MUROJ& r = j.current();
    r.kind = EDFX_MUROJ::kArc;
    // The arc first points the way the previous segment went: from (0,0) to (300,0) gives angle 0.
    if (EDFX_MUROJ* prev = j.previous()) j.angle = getAngle2d(prev->startPoint, r.startPoint);
    j.lastChord = j.lastRise = -1;
    while (j.step != AJIG_MURO::sPoint) {
        if (j.step == AJIG_MURO::sCancel) {
            // Esc gives up the arc alone. The record becomes straight and counter-clockwise again,
            // and setting sPoint here keeps the main loop from seeing sCancel and erasing the
            // whole chain.
            r.kind = EDFX_MUROJ::kStraight;
            setSysVarInt("ANGDIR", 0);
            r.ccw = 1;
            j.step = AJIG_MURO::sPoint;
            return;
        }
        switch (j.step) {
        case AJIG_MURO::sChord:
            j.setDispPrompt("%s", "\n[Angolo incluso/Inverti senso di rotazione]Corda:");
            break;
        case AJIG_MURO::sRise:
            j.setDispPrompt("%s", "\n[Inverti senso di rotazione]Freccia dell'arco:");
            break;
        case AJIG_MURO::sRotation:
            j.setDispPrompt("%s", "\n[Inverti senso di rotazione]Angolo rotazione:");
            break;
        case AJIG_MURO::sCentre:
            j.setDispPrompt("%s", "\n[Inverti senso di rotazione]Centro arco:");
            break;
        case AJIG_MURO::sIncludedAngle:
            j.setDispPrompt("%s", "\n[Inverti senso di rotazione]Angolo incluso:");
            // Included angles are counted from the radius through the start. With the centre at
            // (0,0) and the start at (0,100) the base is 90 degrees, so typing 90 in the
            // counter-clockwise sense gives direction 180 and an end at (-100,0).
            setSysVarReal("ANGBASE", getAngle2d(j.currentPoint, r.startPoint));
            break;
        default:
            break;
        }
        const GeomPoint centreBefore{j.currentPoint[0], j.currentPoint[1], j.currentPoint[2]};
        j.forgetLastSamples();
        j.drag();
        switch (j.step) {
        case AJIG_MURO::sChord:
            // The middle of the chord becomes the base point from which sampler() measures the
            // rise.
            j.currentPoint = getPolarPoint(r.startPoint, j.angle, j.chord / 2.0);
            j.step = AJIG_MURO::sRise;
            break;
        case AJIG_MURO::sRise:
            j.step = AJIG_MURO::sRotation;
            break;
        case AJIG_MURO::sRotation:
            // From here on currentPoint is the arc's end, which the code after the loop hands to
            // the next segment as its start.
            j.currentPoint = getPolarPoint(r.startPoint, j.angle, j.chord);
            j.step = AJIG_MURO::sPoint;
            break;
        case AJIG_MURO::sToCentre:
            j.step = AJIG_MURO::sCentre;
            break;
        case AJIG_MURO::sCentre:
            j.step = AJIG_MURO::sIncludedAngle;
            break;
        case AJIG_MURO::sIncludedAngle:
            // currentPoint held the centre up to now; it is replaced by the arc's end for the same
            // reason as in the rotation step.
            j.currentPoint = getPolarPoint(centreBefore, j.includedAngle, dist2d(centreBefore, r.startPoint));
            j.step = AJIG_MURO::sPoint;
            break;
        case AJIG_MURO::sReprompt:
            j.step = j.returnStep;
            break;
        default:
            break;
        }
        j.currentPoint[2] = j.ctx.floorLevel;
    }
    writeWallFaceEntity(j.ctx, r);
    j.startNextSegment(j.currentPoint);
    // An arc may not follow an arc directly; finishSegment() allows it again after a straight
    // segment.
    j.arcAllowed = false;
    j.lastPoint = j.currentPoint;
}

// The first point; false ends the command.
bool takeStartPoint(AJIG_MURO& j)
{
    EDFX_MUROJ& r = j.current();
    GeomPoint p{0, 0, 0};
    int rc;
    {
        SysVarScope elevation("ELEVATION", j.ctx.floorLevel);
        // With no flags set Enter is accepted and comes back as RTNONE, which below means the
        // default, Selezione.
        gcedInitGet(0, "Testata Selezione");
        rc = gcedGetPoint(nullptr, "\n[Testata/<Selezione>]Punto iniziale:", p.data());
    }
    std::string kw;
    if (rc == RTKWORD) gcedGetInput(kw);
    if (rc == RTNORM) {
        p[2] = j.ctx.floorLevel;
        if (findWallLineAtPoint(j, false, p)) {
            // A wall met at its end as a corner keeps its line whole; elsewhere the line is split
            // at the point to open it for the new wall.
            if (!meetsAsCorner(j, j.ctx.startWall, p)) splitStartWallLine(j.ctx, p);
            // A chain that starts on a wall or with a head has no free start to come back to, so
            // closing is not offered.
            j.closingAllowed = false;
        }
    } else if (rc == RTNONE || (rc == RTKWORD && kw == "Selezione")) {
        if (!pickWallLineForJunction(j, false)) return false;
        double d = 0;
        if (gcedGetDist(j.ctx.startWall.a.data(), "\nDistanza:", &d) != RTNORM) return false;
        // The distance counts from the line's end nearer to the pick, the one storeJunction() made
        // A.
        p = getPolarPoint(j.ctx.startWall.a, getAngle2d(j.ctx.startWall.a, j.ctx.startWall.b), d);
        p[2] = j.ctx.floorLevel;
        if (!meetsAsCorner(j, j.ctx.startWall, p)) splitStartWallLine(j.ctx, p);
        j.closingAllowed = false;
    } else if (rc == RTKWORD && kw == "Testata") {
        r.headAtStart = 1;
        j.closingAllowed = false;
        SysVarScope elevation("ELEVATION", j.ctx.floorLevel);
        // Unlike the first question, this one has no default, so Enter is refused.
        gcedInitGet(RSG_NONULL, nullptr);
        if (gcedGetPoint(nullptr, "\nPunto iniziale:", p.data()) != RTNORM) return false;
        p[2] = j.ctx.floorLevel;
    } else {
        return false;
    }
    r.startPoint = p;
    j.currentPoint = p;
    j.lastPoint = p;
    return true;
}

} // namespace

// Each turn shows the prompt for the step, drags, and then acts on the step as the drag left it,
// which may differ from the one it started with because a keyword or Esc changes it. Only sFinish
// and sCancel end the loop.
void drawWallsInteractive(bool showOptionsDialog)
{
    AJIG_MURO jig;
    if (!loadWallDrawingOptions(jig, jig.current(), showOptionsDialog)) return;
    if (!ensureWallTypeAppRegistered()) {
        gcutPrintf("\nApplicazione %s non registrabile.", kWallTypeApp);
        return;
    }
    // Leaving without cancelChain() is enough here: takeStartPoint() changes a wall only after its
    // last question has been answered.
    if (!takeStartPoint(jig)) return;
    jig.step = AJIG_MURO::sPoint;
    while (jig.step != AJIG_MURO::sFinish && jig.step != AJIG_MURO::sCancel) {
        switch (jig.step) {
        case AJIG_MURO::sPoint:
            jig.setDispPrompt("%s", pointPrompt(jig));
            break;
        case AJIG_MURO::sEndDistance:
            jig.setDispPrompt("%s", "\nDistanza:");
            break;
        case AJIG_MURO::sWallLength:
            jig.setDispPrompt("%s", "\nLunghezza del muro:");
            break;
        case AJIG_MURO::sDiagonal:
            jig.setDispPrompt("%s", "\nLunghezza della diagonale:");
            break;
        default:
            break;
        }
        jig.forgetLastSamples();
        jig.drag();
        EDFX_MUROJ& r = jig.current();
        switch (jig.step) {
        case AJIG_MURO::sPoint:
            if (jig.pointRefused) {
                gcutPrintf("\nPunto coincidente con l'inizio del muro: indicarne un altro.");
                break;
            }
            // Back on the chain's own start: its first faces are no wall to end on.
            if (!(jig.finished > 0 && dist2d(jig.currentPoint, jig.segments.front()->startPoint) < kTiny) &&
                findWallLineAtPoint(jig, true, jig.currentPoint)) {
                WallJunction& ew = jig.ctx.endWall;
                if (!meetsAsCorner(jig, ew, jig.currentPoint) && !facesCrossWallLine(r, ew)) {
                    // Parallel to the line, or beside its end: no junction, the chain goes on.
                    ew = WallJunction();
                    finishSegment(jig);
                    break;
                }
                splitEndWallLine(jig.ctx, jig.currentPoint);
                // The trim must come before finishSegment(), which writes the faces and moves on
                // to a new record. Arriving at a wall also ends the chain.
                trimFacesToEndWall(jig.ctx, r);
                finishSegment(jig);
                jig.step = AJIG_MURO::sFinish;
            } else {
                finishSegment(jig);
            }
            break;
        case AJIG_MURO::sPickEndWall:
            if (!pickWallLineForJunction(jig, true)) {
                // Giving up the pick returns to the point question and keeps the chain.
                jig.step = AJIG_MURO::sPoint;
                break;
            }
            {
                // The distance is not known yet, so the line is split at its middle to begin with:
                // (200,0) for a line from (0,0) to (400,0). While the distance is dragged,
                // update() trims the faces to this wall again for each new value.
                GeomPoint mid = getMidpoint(jig.ctx.endWall.a, jig.ctx.endWall.b);
                splitEndWallLine(jig.ctx, mid);
                jig.distanceBase = jig.ctx.endWall.a;
                jig.lastDistance = -1;
            }
            jig.step = AJIG_MURO::sEndDistance;
            break;
        case AJIG_MURO::sEndDistance:
            finishSegment(jig);
            jig.step = AJIG_MURO::sFinish;
            break;
        case AJIG_MURO::sOptions:
            // The result is ignored on purpose of the loop: after a cancelled dialog the chain
            // simply goes on with the stored values.
            loadWallDrawingOptions(jig, r, true);
            jig.step = AJIG_MURO::sPoint;
            break;
        case AJIG_MURO::sUndo:
            undoSegment(jig);
            jig.step = AJIG_MURO::sPoint;
            break;
        case AJIG_MURO::sTriangle:
            jig.step = AJIG_MURO::sWallLength;
            break;
        case AJIG_MURO::sWallLength: {
            // Only the length of this drag is kept; the direction follows from the diagonal asked
            // next.
            jig.wallLength = dist2d(jig.currentPoint, r.startPoint);
            jig.step = AJIG_MURO::sDiagonal;
            for (;;) {
                SysVarScope elevation("ELEVATION", jig.ctx.floorLevel);
                gcedInitGet(RSG_NONULL, nullptr);
                if (gcedGetPoint(nullptr, "\nEstremo diagonale:", jig.diagonalEnd.data()) != RTNORM) {
                    jig.step = AJIG_MURO::sPoint;
                    break;
                }
                jig.diagonalEnd[2] = jig.ctx.floorLevel;
                // A diagonal starting at the wall's own start would leave the triangle without its
                // base, so the point is asked again.
                if (dist2d(jig.diagonalEnd, r.startPoint) >= kTiny) break;
                gcutPrintf("\nPunto selezionato non valido");
            }
            jig.diagonalPoint = GeomPoint{};
            break;
        }
        case AJIG_MURO::sDiagonal:
            if (jig.triangleRefused) {
                // Asked again: no triangle has these sides.
                gcutPrintf("\nTriangolo impossibile: ogni lato deve essere più corto della somma degli altri due.");
                break;
            }
            jig.step = AJIG_MURO::sPoint;
            finishSegment(jig);
            break;
        case AJIG_MURO::sChord:
            runArcLoop(jig);
            break;
        default:
            break;
        }
    }
    if (jig.step == AJIG_MURO::sFinish)
        finishChain(jig);
    else
        cancelChain(jig);
}

namespace {

void runWallCommand(bool showDialog)
{
    int osdisab = 1;
    // Without a stored value, running object snaps are switched off; only a stored zero leaves
    // them on.
    if (!getSetupShort(214, osdisab)) osdisab = 1;
    int oldOsmode = 0;
    const bool changeSnap = osdisab != 0;
    if (changeSnap) {
        oldOsmode = sysVarInt("OSMODE");
        setSysVarInt("OSMODE", 0);
    }
    drawWallsInteractive(showDialog);
    // This runs after a cancelled command too, and sweeps the whole level, not just the lines of
    // this chain.
    eraseZeroLengthWallLines();
    if (changeSnap) setSysVarInt("OSMODE", oldOsmode);
}

} // namespace

void cmdMURO() { runWallCommand(true); }
// Skips the options dialog and draws with the values already stored.
void cmdMUROD() { runWallCommand(false); }
