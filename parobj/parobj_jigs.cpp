/*
 * Lets the user place a parametric object by dragging a preview of its outline, then writes the
 * resulting insertion point, rotation and base elevation into the ParObjContext. One entity class
 * draws the outline and two marker crosses. Three jig classes move it, by point and angle, by
 * distance along a straight wall, or by angle about the centre of a curved wall. In each,
 * sampler() records the change since the last sample and update() applies that change to the
 * preview. The run functions loop over drag(), handling keywords between drags, and write the
 * placement only after an answer that is not cancelled.
 */
#include "parobj/parobj_jigs.h"

#include <cmath>

#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "host/jig.h"
#include "parobj/dis_aux.h"
#include "parobj/expr.h"
#include "parobj/parobj_input.h"

// ---- the preview entities ------------------------------------------------------------------------

EDFX_DEFINE_MODULE_CLASS(EDFX_PRJ, OdDbEntity)
EDFX_DEFINE_MODULE_CLASS(EDFX_PRJTRAVE, OdDbEntity)

namespace {

void drawSegment(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
    const OdGePoint3d p[2] = {a, b};
    wd->geometry().polyline(2, p);
}

// Both arms run from -size to +size about the centre, so a size of 20 gives a cross 40 wide. The
// colour set here stays in force for whatever the caller draws next.
void drawCross(OdGiWorldDraw* wd, const OdGePoint3d& at, double size, int16_t colour)
{
    wd->subEntityTraits().setColor(colour);
    for (double a : {0.0, 0.5 * OdaPI}) {
        const OdGeVector3d arm(size * std::cos(a), size * std::sin(a), 0.0);
        drawSegment(wd, at + arm, at - arm);
    }
}

// Plane rotation about c by an angle in radians; z passes through unchanged. The point (1, 0)
// turned by a quarter circle about the origin becomes (0, 1).
OdGePoint3d rotatedAbout(const OdGePoint3d& p, const OdGePoint3d& c, double angle)
{
    const double cs = std::cos(angle), sn = std::sin(angle), dx = p.x - c.x, dy = p.y - c.y;
    return OdGePoint3d(c.x + cs * dx - sn * dy, c.y + sn * dx + cs * dy, p.z);
}

} // namespace

// Entities on a layer that is off do not show, so the current layer is turned on for as long as
// the preview lives. Its name is kept as well as the flag, so that the destructor switches off
// this same layer even if CLAYER has changed meanwhile.
EDFX_PRJ::EDFX_PRJ()
{
    unitFactor = parObjUnitFactor();
    markerSize = 20.0 * unitFactor;
    sysVarString("CLAYER", currentLayer);
    if (currentLayer.size() > 260) currentLayer.resize(260);
    OdDbObjectPointer<OdDbLayerTableRecord> rec;
    if (openLayer(currentLayer, OdDb::kForWrite, rec) && rec->isOff()) {
        layerWasOff = 1;
        rec->setIsOff(false);
    }
}

// Undoes the constructor's change, and only when it made one; a layer that was already on is not
// touched. The layer therefore goes off again when the last smart pointer to the preview is
// released.
EDFX_PRJ::~EDFX_PRJ()
{
    if (!layerWasOff) return;
    OdDbObjectPointer<OdDbLayerTableRecord> rec;
    if (openLayer(currentLayer, OdDb::kForWrite, rec)) rec->setIsOff(true);
}

// The reference marker is left out on purpose of the move: it marks the fixed place measured from,
// while the outline and the moving marker travel together.
void EDFX_PRJ::translate(const OdGeVector3d& by)
{
    for (OdGePoint3d& p : outline) p += by;
    movingMarker += by;
}

// Turns the outline and the moving marker by a relative angle, so callers pass the change since
// the last call and not the total.
void EDFX_PRJ::rotate(const OdGePoint3d& centre, double angle)
{
    if (angle == 0.0) return;
    for (OdGePoint3d& p : outline) p = rotatedAbout(p, centre, angle);
    movingMarker = rotatedAbout(movingMarker, centre, angle);
}

bool EDFX_PRJ::subWorldDraw(OdGiWorldDraw* wd) const
{
    wd->subEntityTraits().setColor(colorIndex());
    // The outline is a list of independent segments, two points each, not a connected polyline:
    // points 0-1, 2-3 and so on. A leftover odd point is not drawn.
    for (std::size_t k = 0; k + 1 < outline.size(); k += 2) drawSegment(wd, outline[k], outline[k + 1]);
    if (showReferenceMarker) drawCross(wd, referenceMarker, markerSize, 3);
    if (showMovingMarker) drawCross(wd, movingMarker, markerSize, 1);
    return true;
}

EDFX_PRJTRAVE::~EDFX_PRJTRAVE() = default;

// Draws two sides, each a list of point pairs, joined by cross links. With four points a side, k =
// 0 draws A0-A1, A0-B0, B0-B1 and k = 2 draws A2-A3, A2-B2, B2-B3. The bounds tests allow sides of
// different lengths, but points of sideB beyond the length of sideA are not reached.
bool EDFX_PRJTRAVE::subWorldDraw(OdGiWorldDraw* wd) const
{
    const std::size_t n = sideA.size(), m = sideB.size();
    wd->subEntityTraits().setColor(colorIndex());
    for (std::size_t k = 0; k < n; k += 2) {
        if (k + 1 < n) drawSegment(wd, sideA[k], sideA[k + 1]);
        if (k < m) drawSegment(wd, sideA[k], sideB[k]);
        if (k + 1 < m) drawSegment(wd, sideB[k], sideB[k + 1]);
    }
    // Closes the far end, which the loop leaves open because it links only the even points; for
    // four points this is A3-B3. It needs sideB to be at least as long as sideA.
    if (n > 0 && n <= m) drawSegment(wd, sideA[n - 1], sideB[n - 1]);
    wd->subEntityTraits().setColor(3);
    drawSegment(wd, extra[0], extra[1]);
    drawSegment(wd, extra[2], extra[3]);
    // The first link was already drawn in the entity's own colour; it is drawn once more in colour
    // 3, like the extra segments, so that this end stands out.
    if (n > 0 && m > 0) drawSegment(wd, sideA[0], sideB[0]);
    return true;
}

void registerParObjPreviewClasses()
{
    EDFX_PRJTRAVE::rxInit();
    EDFX_PRJ::rxInit();
}

void unregisterParObjPreviewClasses()
{
    EDFX_PRJTRAVE::rxUninit();
    EDFX_PRJ::rxUninit();
}

// ---- the jigs ------------------------------------------------------------------------------------

namespace {

constexpr const char* kAnglePrompt = "Angolo di rotazione <0.0>:";

OdGePoint3d gp(const double* p) { return OdGePoint3d(p[0], p[1], p[2]); }

// The fixed point turned by the rotation: where it lies relative to the insertion point.
OdGeVector3d turnedFixedPoint(const double* fp, double rotation)
{
    // A fixed point at (100, 0) with a rotation of 90 degrees gives (0, 100). Callers subtract
    // this from the picked point to find where the block's origin must go.
    const double c = std::cos(rotation), s = std::sin(rotation);
    return OdGeVector3d(c * fp[0] - s * fp[1], c * fp[1] + s * fp[0], 0.0);
}

// The DRAG edges as preview points: their own z, ELEVATION for objects based on the floor
// level, or the z given.
void fillOutline(EDFX_PRJ& preview, const ParObjContext& c, const double* z)
{
    // ELEVATION is read only when it will be used. A z passed by the caller still takes precedence
    // over it, and the edge's own z is the last choice.
    const double elevation = c.baseFromFloorLevel ? sysVarReal("ELEVATION") : 0.0;
    preview.outline.clear();
    preview.outline.reserve(c.dragEdges.size());
    for (const auto& e : c.dragEdges)
        preview.outline.emplace_back(e[0], e[1], z ? *z : c.baseFromFloorLevel ? elevation : e[2]);
}

// Moves the preview's outline (not its markers) in the plane.
void shiftOutline(EDFX_PRJ& preview, double dx, double dy)
{
    for (OdGePoint3d& p : preview.outline) p += OdGeVector3d(dx, dy, 0.0);
}

// The first fixed point of a kind made active; false when there is none.
bool activateFirstFixedPointOfKind(ParObjContext& c, int kind)
{
    // Positions count from 1, in list order, since that is what activeFixedPoint holds; n->index
    // is the kind being looked for, not the position.
    int pos = 1;
    for (const VertexNode* n = c.fixedPoints; n; n = n->next, ++pos)
        if (n->index == kind) {
            c.activeFixedPoint = pos;
            return true;
        }
    // With no match the active fixed point stays as it was, so a caller may ignore the result.
    return false;
}

// After the parameter dialog: the calculated values, the fixed points (the active index kept)
// and the outline again. False when the dialog was cancelled or a section no longer reads.
bool askParametersAgain(ParObjContext& c, double unitFactor, bool fixedPointsToo)
{
    // A cancelled dialog ends without a message, unlike a section that cannot be read. In both
    // cases the callers give up the whole placement with -1.
    if (runParObjDialog(0, c) < 0) return false;
    evaluateCalculatedVariables(c.variables, unitFactor);
    // The fixed points are read again only on request, and a failure there skips the DRAG section.
    // After success dragEdges holds the new outline, but a preview filled earlier still shows the
    // old one until the caller fills it again.
    if ((fixedPointsToo && readPfissiSection(c, false) < 0) || readDragSection(c) < 0) {
        gcutPrintf("\nI parametri scelti non danno un oggetto valido: inserimento annullato.");
        return false;
    }
    return true;
}

// An angle about a point: the change since the last sample is kept for update().
GcEdJig::DragStatus sampleAngle(GcEdJig& jig, const OdGePoint3d& about, double& angle, double& change)
{
    // Works on a copy, so that a status other than kNormal leaves both angle and change alone.
    // Going from 0.5 to 0.7 stores a change of 0.2 and an angle of 0.7; an equal angle reports
    // kNoChange.
    double a = angle;
    const GcEdJig::DragStatus s = jig.acquireAngle(a, about);
    if (s != GcEdJig::kNormal) return s;
    change = a - angle;
    angle = a;
    return change == 0.0 ? GcEdJig::kNoChange : GcEdJig::kNormal;
}

// The jig of free placement and of labels: a point, an angle about it, and a point again.
class AJIG_PRJ : public GcEdJig {
public:
    // sPoint, sAngle, sPointAgain is the normal course of free placement; labels start at
    // sLabelPoint or directly at sAngle. sParameters, sFixedPoint and sReplace stand for the
    // keyword answers and are not dragged in.
    enum State { sPoint = 2, sPointAgain = 3, sAngle = 4, sParameters = 5, sFixedPoint = 6, sLabelPoint = 7, sReplace = 8 };

    DragStatus sampler() override
    {
        if (state == sAngle) return sampleAngle(*this, point, angle, angleChange);
        OdGePoint3d p = point;
        setSpecialCursorType(rubberBand ? kRubberBand : kCrosshair);
        const DragStatus s = rubberBand ? acquirePoint(p, bandBase) : acquirePoint(p);
        if (s != kNormal) return s;
        // Only x and y count as movement. The acquired z is kept in point, from which the run
        // function later takes the base elevation, but the outline does not follow it.
        displacement = OdGeVector3d(p.x - point.x, p.y - point.y, 0.0);
        point = p;
        return displacement.x == 0.0 && displacement.y == 0.0 ? kNoChange : kNormal;
    }
    bool update() override
    {
        // The pending change is cleared once applied, so that another update without a new sample
        // does not move or turn the preview twice.
        if (state == sAngle) {
            preview->rotate(point, angleChange);
            angleChange = 0.0;
        } else {
            preview->translate(displacement);
            displacement = OdGeVector3d();
        }
        return true;
    }
    OdDbEntity* entity() const override { return preview.get(); }

    // The prompt, keywords and input controls of the next drag.
    void ask(const char* prompt, const char* keywords, bool accept3d)
    {
        // The text goes through %s so that a percent sign in a prompt is not taken as a format.
        // Null responses are accepted in every state, which is what lets Enter come back as kNull.
        setDispPrompt("\n%s", prompt);
        keywordText = keywords;
        setKeywordList(keywords);
        setUserInputControls(kNullResponseAccepted | (accept3d ? kAccept3dCoordinates : 0));
    }
    void askPoint(const std::string& prompt)
    {
        setDispPrompt("%s", prompt.c_str());
        keywordText.clear();
        setKeywordList("");
        setUserInputControls(kNullResponseAccepted);
    }
    // Takes the angle back to `to`, turning the outline with it.
    void setAngle(double to)
    {
        preview->rotate(point, to - angle);
        angle = to;
    }
    // Moves the outline and the moving marker to `to`.
    void moveTo(const OdGePoint3d& to)
    {
        // Only the plane shift reaches the preview; z is stored in point alone.
        preview->translate(OdGeVector3d(to.x - point.x, to.y - point.y, 0.0));
        point = OdGePoint3d(to.x, to.y, to.z);
    }

    int state = sPoint;
    int keywordState = sPoint;
    OdGePoint3d point; // its z is the acquired z
    OdGePoint3d firstPoint;
    std::string keywordText;
    OdGeVector3d displacement;
    double angle = 0.0, angleChange = 0.0;
    bool rubberBand = false;
    OdGePoint3d bandBase;
    bool enterFlag = false;
    OdSmartPtr<EDFX_PRJ> preview = EDFX_PRJ::createObject();
};

} // namespace

// Free placement: a point, an angle about it, then the point once more with the outline already
// turned. Returns 1 when placed, -1 when cancelled, and 1000 when the user asks to replace, in
// which case insertion point and rotation are not written.
int runInsertionJig(ParObjContext& c, double unitFactor)
{
    const double elevation = sysVarReal("ELEVATION");
    AJIG_PRJ jig;
    EDFX_PRJ& preview = *jig.preview;
    preview.showMovingMarker = 1;
    preview.movingMarker = OdGePoint3d(0.0, 0.0, elevation);
    // The jig's point, the moving marker and the active fixed point must coincide at the start,
    // because every later move is a difference from this point. Shifting the outline by the
    // negated fixed point below completes this.
    jig.point = preview.movingMarker;
    double fp[3];
    getActiveFixedPoint(c, fp);
    fillOutline(preview, c, nullptr);
    shiftOutline(preview, -fp[0], -fp[1]);

    const bool offerReplace = c.askParametersAtPlacement && c.mode == 0;
    double lift = 0.0;
    for (;;) {
        switch (jig.state) {
        case AJIG_PRJ::sPoint:
            if (offerReplace)
                jig.ask("Punto di inserimento oppure [Cambia punto fisso/Parametri/Sostituisci]:",
                        "Cambia Parametri Sostituisci", true);
            else
                jig.ask("Punto di inserimento oppure [Cambia punto fisso/Parametri]:", "Cambia Parametri", true);
            break;
        case AJIG_PRJ::sAngle:
            jig.ask(kAnglePrompt, "", false);
            break;
        default:
            jig.ask("Punto di inserimento oppure Invio per terminare:", "", true);
            break;
        }
        const int status = jig.drag();
        if (status == GcEdJig::kCancel) return -1;
        const int state = jig.state;
        if (state == AJIG_PRJ::sPoint) {
            if (status == GcEdJig::kNull) return -1;
            // Relies on the three keyword statuses being consecutive and in the order of the
            // keyword list: Cambia, Parametri, Sostituisci. The third can come back only when it
            // was offered.
            if (status >= GcEdJig::kKW1 && status <= GcEdJig::kKW3) {
                jig.keywordState = state;
                const int next[] = {AJIG_PRJ::sFixedPoint, AJIG_PRJ::sParameters, AJIG_PRJ::sReplace};
                jig.state = next[status - GcEdJig::kKW1];
                if (jig.state == AJIG_PRJ::sReplace) return 1000;
                double old[3];
                getActiveFixedPoint(c, old);
                double now[3] = {old[0], old[1], old[2]};
                if (jig.state == AJIG_PRJ::sFixedPoint) {
                    cycleFixedPoint(old, c, now, 0);
                    // Brings the new fixed point under the cursor without moving the cursor's
                    // point: changing from (0, 0) to (100, 0) shifts the outline by -100 in x. No
                    // turning is needed, as the angle is still zero in this state.
                    shiftOutline(preview, old[0] - now[0], old[1] - now[1]);
                } else {
                    if (!askParametersAgain(c, unitFactor, true)) return -1;
                    // The new outline put back at the last point, on the new fixed point.
                    getActiveFixedPoint(c, now);
                    fillOutline(preview, c, nullptr);
                    shiftOutline(preview, jig.point.x - now[0], jig.point.y - now[1]);
                }
                // Back to the state in which the keyword was given, so the point is asked again
                // with the changed outline.
                jig.state = jig.keywordState;
                continue;
            }
            jig.firstPoint = jig.point;
            // While the angle is asked, the outline is raised to the picked z; lift remembers by
            // how much, so the same amount can be taken off afterwards. Objects based on the floor
            // level keep their base elevation and are not raised.
            if (!c.baseFromFloorLevel) {
                c.baseElevation = jig.point.z;
                lift = jig.point.z;
                for (OdGePoint3d& p : preview.outline) p.z += lift;
            }
            jig.state = AJIG_PRJ::sAngle;
            continue;
        }
        if (state == AJIG_PRJ::sAngle) {
            for (OdGePoint3d& p : preview.outline) p.z -= lift;
            lift = 0.0;
            // Enter means no rotation: the turning shown while dragging is undone and the loop
            // ends without asking for the point again.
            if (status == GcEdJig::kNull) {
                jig.setAngle(0.0);
                break; // placed at the first point, not turned
            }
            jig.state = AJIG_PRJ::sPointAgain;
            continue;
        }
        // The point once more, or Enter for the first one.
        if (status == GcEdJig::kNull) jig.moveTo(jig.firstPoint);
        break;
    }
    if (!c.baseFromFloorLevel) c.baseElevation = jig.point.z;
    getActiveFixedPoint(c, fp);
    // The user places the fixed point, but the context stores the block's origin. With the point
    // at (1000, 0), a fixed point of (100, 0) and 90 degrees, the turned offset is (0, 100) and
    // the insertion point (1000, -100).
    const OdGeVector3d f = turnedFixedPoint(fp, jig.angle);
    c.insertionPoint[0] = jig.point.x - f.x;
    c.insertionPoint[1] = jig.point.y - f.y;
    c.insertionPoint[2] = c.baseElevation;
    c.rotation = jig.angle;
    return 1;
}

// Places a label by its own prompt; without a prompt there is nothing to ask and it returns 1 at
// once. Otherwise -1 means cancelled, 0 that the point prompt was answered with Enter, and 1 any
// other end. Even with 0 the position and rotation may have been written.
int runLabelJig(ParObjContext& c, bool rotationAllowed)
{
    if (c.pointPrompt.empty()) return 1;
    AJIG_PRJ jig;
    const double z = c.baseElevation;
    fillOutline(*jig.preview, c, &z);
    jig.firstPoint = gp(c.pointJigBasePoint);
    jig.point = OdGePoint3d(0.0, 0.0, z);
    jig.rubberBand = c.pointJigFlag != 0;
    jig.bandBase = jig.firstPoint;
    jig.enterFlag = false;
    bool pointGiven = false;
    // With a base point and rotation allowed, the base point is taken as the position and the
    // first question is the angle; the point can still be changed afterwards.
    if (rotationAllowed && c.pointJigFlag) {
        jig.moveTo(jig.firstPoint);
        pointGiven = true;
        jig.state = AJIG_PRJ::sAngle;
    } else {
        jig.state = AJIG_PRJ::sLabelPoint;
    }
    for (;;) {
        if (jig.state == AJIG_PRJ::sAngle)
            jig.ask(kAnglePrompt, "", false);
        else
            jig.askPoint(c.pointPrompt);
        const int status = jig.drag();
        if (status == GcEdJig::kCancel) return -1;
        if (jig.state == AJIG_PRJ::sLabelPoint) {
            if (status == GcEdJig::kNull) {
                // Enter takes the base point when there is one; the answer stays "empty".
                jig.enterFlag = true;
                if (c.pointJigFlag) {
                    jig.moveTo(jig.firstPoint);
                    pointGiven = true;
                }
            } else {
                pointGiven = true;
            }
            if (!rotationAllowed) break;
            // After an empty answer the angle is asked once more; the end that follows is final
            // (going back to the angle at every end would never let the loop end).
            jig.state = AJIG_PRJ::sAngle;
            continue;
        }
        if (jig.state == AJIG_PRJ::sAngle) {
            if (status == GcEdJig::kNull) {
                jig.setAngle(0.0);
                break;
            }
            jig.state = AJIG_PRJ::sPointAgain;
            continue;
        }
        if (status == GcEdJig::kNull) jig.moveTo(jig.firstPoint);
        pointGiven = true;
        break;
    }
    // Without a given point, that is after Enter with no base point to fall back on, the context
    // keeps its x and y. The z is not written in either case, since the outline was drawn at
    // baseElevation from the start.
    if (pointGiven) {
        c.insertionPoint[0] = jig.point.x;
        c.insertionPoint[1] = jig.point.y;
    }
    if (rotationAllowed) c.rotation = jig.angle;
    return jig.enterFlag ? 0 : 1;
}

// ---- the straight wall ---------------------------------------------------------------------------

namespace {

// An opening slid along a wall: a distance from one of four end points (of the two face lines
// or of the two facades) along the wall.
class AJIG_PRJ_APP : public GcEdJig {
public:
    DragStatus sampler() override
    {
        double d = distance;
        // The distance is measured from the reference point of the current mode and index, so both
        // must be set before the drag starts.
        const DragStatus s = acquireDist(d, referencePoint());
        if (s != kNormal) return s;
        if (d == distance) return kNoChange;
        distance = d;
        return kNormal;
    }
    bool update() override
    {
        // Moves by the difference only: distances of 300 and then 500 shift the outline by 300 and
        // then by 200. For this the run function must put the outline at the reference point
        // whenever it resets both distances to zero.
        const double step = distance - previousDistance;
        preview->translate(OdGeVector3d(step * std::cos(direction), step * std::sin(direction), 0.0));
        previousDistance = distance;
        return true;
    }
    OdDbEntity* entity() const override { return preview.get(); }

    OdGePoint3d referencePoint() const { return measuringMode ? facadeEnds[referenceIndex] : lineEnds[referenceIndex]; }
    // Index 0 along the picked face, 1 back along it, 2 and 3 the same along the other face.
    double measuringDirection() const
    {
        // Odd indices are the far ends of their lines, so the direction is reversed by half a turn
        // and a positive distance runs back along the wall from there.
        const double d = referenceIndex < 2 ? pickedDirection : otherDirection;
        return referenceIndex % 2 ? d + OdaPI : d;
    }

    int measuringMode = 0; // 0 the face lines' ends, 1 the facades' ends
    OdGePoint3d facadeEnds[4], lineEnds[4];
    double pickedDirection = 0.0, otherDirection = 0.0;
    int referenceIndex = 0;
    double distance = 0.0, previousDistance = 0.0;
    double direction = 0.0;
    OdSmartPtr<EDFX_PRJ> preview = EDFX_PRJ::createObject();
};

// In radians, from a to b; the order of the points matters, as swapping them turns the result by
// half a circle.
double lineAngle(const double* a, const double* b) { return std::atan2(b[1] - a[1], b[0] - a[0]); }

} // namespace

namespace {

// The point at the jig's distance, less the turned fixed point, brought onto the picked face
// along the opening's own cross direction: the insertion point and the measured point.
void placeAtJigDistance(ParObjContext& c, const AJIG_PRJ_APP& jig)
{
    double fp[3];
    const OdGePoint3d ref = jig.referencePoint();
    getActiveFixedPoint(c, fp);
    const OdGeVector3d f = turnedFixedPoint(fp, c.rotation);
    const double qx = ref.x + jig.distance * std::cos(jig.direction) - f.x;
    const double qy = ref.y + jig.distance * std::sin(jig.direction) - f.y;
    const double* a = c.hostLines[4];
    const double* b = c.hostLines[5];
    const double ux = b[0] - a[0], uy = b[1] - a[1];
    const double vx = std::cos(c.rotation + 0.5 * OdaPI), vy = std::sin(c.rotation + 0.5 * OdaPI);
    // Intersects the picked face a + t(b - a) with the line through q along the cross direction.
    // For a face from (0, 0) to (1000, 0), rotation 0 and q = (400, 120), den is 1000 and t is
    // 0.4, giving (400, 0). t is not limited to 0..1, so the result may lie beyond the ends of the
    // face.
    const double den = ux * vy - uy * vx;
    double x = qx, y = qy;
    // When the cross direction runs along the face, or the face has no length, there is no usable
    // intersection and q is kept as it is. The tolerance is scaled by the face length so that it
    // does not depend on the drawing units.
    if (std::fabs(den) > 1e-12 * std::hypot(ux, uy)) {
        const double t = ((qx - a[0]) * vy - (qy - a[1]) * vx) / den;
        x = a[0] + t * ux;
        y = a[1] + t * uy;
    }
    c.insertionPoint[0] = c.pickPoint[0] = x;
    c.insertionPoint[1] = c.pickPoint[1] = y;
    c.insertionPoint[2] = c.pickPoint[2] = c.baseElevation;
}

// The fixed point of the kind the reference asks for, when the object has none: the reference
// stays.
constexpr const char* kMsgNoReferenceFixedPoint =
    "\nL'oggetto non ha un punto fisso per misurare da quel riferimento: il riferimento non cambia";

} // namespace

// Slides an opening along a straight wall. Returns 1 when the place is taken, -1 when cancelled or
// when the parameters cannot be used, and kJigStopped when the checker ends it. Each pass of the
// loop rebuilds the preview from the context, so the keyword branches only have to change the
// state.
int runWallDistanceJig(ParObjContext& c, double elevation, double unitFactor, const PlaceChecker& check)
{
    AJIG_PRJ_APP jig;
    EDFX_PRJ& preview = *jig.preview;
    preview.showReferenceMarker = preview.showMovingMarker = 1;
    for (int k = 0; k < 4; ++k) {
        jig.facadeEnds[k] = OdGePoint3d(c.hostLines[k][0], c.hostLines[k][1], elevation);
        const double* e = k < 2 ? c.hostLines[4 + k] : c.secondLine[k - 2];
        jig.lineEnds[k] = OdGePoint3d(e[0], e[1], elevation);
    }
    jig.pickedDirection = lineAngle(c.hostLines[4], c.hostLines[5]);
    jig.otherDirection = lineAngle(c.secondLine[0], c.secondLine[1]);
    // Starts from the end nearer to the pick: 200 from the start and 800 from the end of a 1000
    // long face choose kind 0. At equal distances the end wins, and if the object has no such
    // fixed point the active one stays.
    if (c.mode == 0) {
        const double toStart = std::hypot(c.pickPoint[0] - c.hostLines[4][0], c.pickPoint[1] - c.hostLines[4][1]);
        const double toEnd = std::hypot(c.pickPoint[0] - c.hostLines[5][0], c.pickPoint[1] - c.hostLines[5][1]);
        activateFirstFixedPointOfKind(c, toStart < toEnd ? 0 : 1);
    }
    bool takeReferenceFromFixedPoint = true;
    double fp[3];
    for (;;) {
        const int kind = getActiveFixedPoint(c, fp);
        // The kind of the fixed point, 0 to 3, doubles as the index of the end to measure from;
        // other kinds fall back to 0. This is done on the first pass and when a branch asks for
        // it, so that a reference chosen by keyword is not overwritten.
        if (takeReferenceFromFixedPoint) jig.referenceIndex = kind >= 0 && kind <= 3 ? kind : 0;
        takeReferenceFromFixedPoint = false;
        // The outline with the fixed point at the reference point, turned as the wall is.
        const OdGePoint3d ref = jig.referencePoint();
        // The order matters: the fixed point is first brought to the origin, the outline turned
        // about it there, and only then moved to the reference point. Turning after the move would
        // need another centre.
        fillOutline(preview, c, &elevation);
        shiftOutline(preview, -fp[0], -fp[1]);
        preview.movingMarker = OdGePoint3d(0.0, 0.0, elevation);
        preview.rotate(OdGePoint3d(0.0, 0.0, elevation), c.rotation);
        preview.translate(OdGeVector3d(ref.x, ref.y, 0.0));
        preview.referenceMarker = ref;
        jig.distance = jig.previousDistance = 0.0;
        jig.direction = jig.measuringDirection();

        if (jig.measuringMode == 0) {
            jig.setDispPrompt("\n%s", "Distanza oppure [Facciata/cambia Riferimento/Cambia punto fisso/Parametri]:");
            jig.setKeywordList("Facciata Riferimento Cambia Parametri");
        } else {
            // Only the first keyword differs between the two modes, and it keeps its place in the
            // list, so one switch serves both.
            jig.setDispPrompt("\n%s", "Distanza oppure [Linea/cambia Riferimento/Cambia punto fisso/Parametri]:");
            jig.setKeywordList("Linea Riferimento Cambia Parametri");
        }
        jig.setUserInputControls(GcEdJig::kNullResponseAccepted);
        const int status = jig.drag();
        if (status == GcEdJig::kCancel) return -1;
        if (status == GcEdJig::kNormal || status == GcEdJig::kNull) {
            // The checker takes no arguments, so the candidate place has to be in the context
            // before it is called. Enter is treated like a given distance and uses the last one
            // sampled, or 0. Without a checker the place is taken.
            placeAtJigDistance(c, jig);
            const PlaceCheck verdict = check ? check() : PlaceCheck::kTake;
            if (verdict == PlaceCheck::kTake) return 1;
            if (verdict == PlaceCheck::kStop) return kJigStopped;
            continue; // told why: the same reference, another distance
        }
        switch (status) {
        case GcEdJig::kKW1:
            jig.measuringMode = jig.measuringMode ? 0 : 1;
            takeReferenceFromFixedPoint = true;
            break;
        case GcEdJig::kKW2: {
            // Going to the other face needs a fixed point of its kind (1 to 3, 2 to 0); without
            // one the measure would start from one end with the fixed point of the other.
            const int active = c.activeFixedPoint;
            const int next = selectFixedPointByKind(c, fp, jig.referenceIndex);
            const bool lacking = (jig.referenceIndex == 1 && next != 3) || (jig.referenceIndex == 2 && next != 0);
            if (lacking) {
                // Restores both the active index and fp, so that the next pass measures as before
                // the keyword.
                c.activeFixedPoint = active;
                getActiveFixedPoint(c, fp);
                gcutPrintf("%s", kMsgNoReferenceFixedPoint);
            } else {
                jig.referenceIndex = next;
            }
            break;
        }
        case GcEdJig::kKW3: {
            // A copy is passed as the old point because fp itself receives the new one.
            const double current[3] = {fp[0], fp[1], fp[2]};
            cycleFixedPoint(current, c, fp, jig.referenceIndex);
            break;
        }
        case GcEdJig::kKW4:
            if (!askParametersAgain(c, unitFactor, true)) return -1;
            takeReferenceFromFixedPoint = true;
            break;
        default:
            break;
        }
    }
}

// ---- the curved wall -----------------------------------------------------------------------------

namespace {

// An opening turned about the centre of a curved wall.
class AJIG_PRJ_APA : public GcEdJig {
public:
    DragStatus sampler() override { return sampleAngle(*this, centre, angle, angleChange); }
    // The pending angle is used up here, as in the free placement jig, so a repeated update turns
    // nothing.
    bool update() override
    {
        preview->rotate(centre, angleChange);
        angleChange = 0.0;
        return true;
    }
    OdDbEntity* entity() const override { return preview.get(); }

    double angle = 0.0, angleChange = 0.0;
    OdGePoint3d centre;
    OdSmartPtr<EDFX_PRJ> preview = EDFX_PRJ::createObject();
};

} // namespace

// Turns an opening about the centre of a curved wall, which the caller must already have stored as
// the insertion point. The insertion point stays there and only the rotation is written. The
// results are the same as for the straight wall.
int runArcAngleJig(ParObjContext& c, double elevation, double unitFactor, const PlaceChecker& check)
{
    AJIG_PRJ_APA jig;
    EDFX_PRJ& preview = *jig.preview;
    jig.centre = OdGePoint3d(c.insertionPoint[0], c.insertionPoint[1], elevation);
    // Rebuilds the outline from the unturned DRAG edges, so the full current angle has to be
    // applied again. This keeps the opening where it was dragged when new parameters change its
    // shape.
    auto placeOutline = [&] {
        fillOutline(preview, c, &elevation);
        shiftOutline(preview, jig.centre.x, jig.centre.y);
        preview.rotate(jig.centre, jig.angle);
    };
    placeOutline();
    for (;;) {
        jig.setDispPrompt("%s", "\nAngolo di inserimento dell'apertura o [Parametri]:");
        jig.setKeywordList("Parametri");
        jig.setUserInputControls(GcEdJig::kNullResponseAccepted);
        const int status = jig.drag();
        if (status == GcEdJig::kCancel) return -1;
        if (status == GcEdJig::kNormal || status == GcEdJig::kNull) {
            // Enter stands for an angle of 0 here, not for the last angle dragged. The rotation is
            // stored before the checker runs, which gets no arguments.
            c.rotation = status == GcEdJig::kNormal ? jig.angle : 0.0;
            const PlaceCheck verdict = check ? check() : PlaceCheck::kTake;
            if (verdict == PlaceCheck::kTake) return 1;
            if (verdict == PlaceCheck::kStop) return kJigStopped;
            continue; // told why: another angle
        }
        if (status == GcEdJig::kKW1) {
            // The fixed points need not be read again, because the outline is placed by its own
            // origin at the centre.
            if (!askParametersAgain(c, unitFactor, false)) return -1;
            placeOutline();
        }
    }
}
