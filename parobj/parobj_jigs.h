// Dragging a parametric object's outline (its DRAG edges) into place. Each loop writes the
// insertion point and the rotation back into the context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/module_class.h"
#include "db/OdDbObject.h"
#include "parobj/context.h"

// Free placement by point and rotation: 1 placed, -1 cancelled, 1000 "Sostituisci".
int runInsertionJig(ParObjContext& context, double unitFactor);
// What the caller makes of the place an opening's jig has found: it takes it, it has told the
// user why not and the jig asks again, or the object cannot be made at all.
enum class PlaceCheck { kTake, kAskAgain, kStop };
using PlaceChecker = std::function<PlaceCheck()>;
inline constexpr int kJigStopped = -2;

// An opening slid along a straight wall: 1 placed, -1 cancelled, kJigStopped when `check`
// stopped it.
int runWallDistanceJig(ParObjContext& context, double elevation, double unitFactor, const PlaceChecker& check = {});
// An opening turned about the centre of a curved wall: 1 rotation set, -1 cancelled,
// kJigStopped when `check` stopped it.
int runArcAngleJig(ParObjContext& context, double elevation, double unitFactor, const PlaceChecker& check = {});
// Schedules and labels: 1 placed, 0 empty answer, -1 cancelled; 1 at once without a prompt.
int runLabelJig(ParObjContext& context, bool rotationAllowed);

// The preview entity classes, registered at module load and removed at unload.
void registerParObjPreviewClasses();
void unregisterParObjPreviewClasses();

// The outline of an object being placed, with a green reference cross and a red moving cross.
// It never enters a drawing. While it lives, the current layer is on (it is drawn there).
class EDFX_PRJ : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_PRJ);

public:
    EDFX_PRJ();
    ~EDFX_PRJ() override;

    // Taken in pairs: each pair is one segment.
    std::vector<OdGePoint3d> outline;
    OdGePoint3d referenceMarker, movingMarker;
    uint8_t showReferenceMarker = 0;
    uint8_t showMovingMarker = 0;
    uint8_t layerWasOff = 0;
    std::string currentLayer;
    double unitFactor = 1.0;
    double markerSize = 20.0; // half an arm of a cross

    // Outline and moving marker together.
    void translate(const OdGeVector3d& by);
    void rotate(const OdGePoint3d& centre, double angle);

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// A beam preview: pairs of points on two sides joined across, and two extra segments.
class EDFX_PRJTRAVE : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_PRJTRAVE);

public:
    ~EDFX_PRJTRAVE() override;

    std::vector<OdGePoint3d> sideA, sideB;
    OdGePoint3d extra[4];

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};
