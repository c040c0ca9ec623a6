// Drawing walls: MURO (after the options dialog) and MUROD (with the stored options). The user
// gives the path point after point; each finished segment leaves its two faces in the drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "db/OdDbObject.h"
#include "host/jig.h"
#include "walls/faces/wall_segment.h"

class AJIG_MURO : public GcEdJig {
public:
    enum Step {
        sPoint,
        sPickEndWall,
        sEndDistance,
        sOptions,
        sUndo,
        sTriangle,
        sWallLength,
        sDiagonal,
        sChord,
        sRise,
        sRotation,
        sToCentre,
        sCentre,
        sIncludedAngle,
        sReprompt,
        sFinish,
        sCancel,
    };

    AJIG_MURO();
    ~AJIG_MURO() override;

    DragStatus sampler() override;
    bool update() override;
    OdDbEntity* entity() const override { return dragged().get(); }

    EDFX_MUROJ& current() { return *segments.back(); }
    const OdSmartPtr<EDFX_MUROJ>& dragged() const { return segments.back(); }
    // The newest finished segment (null when none).
    EDFX_MUROJ* previous() { return segments.size() > 1 ? segments[segments.size() - 2].get() : nullptr; }
    // Makes the copy of the dragged record the new dragged one, starting at `start`.
    void startNextSegment(const GeomPoint& start);
    // Before each drag: the first sample of a drag always counts, so that a typed value equal
    // to one of an earlier step is used and not taken for "no change".
    void forgetLastSamples();

    int step = sPoint;
    int returnStep = sPoint;
    int finished = 0;
    bool arcAllowed = false;
    bool closingAllowed = true;
    WallDrawContext ctx;
    GeomPoint currentPoint{}, lastPoint{};
    // Finished segments first (oldest first), the dragged one last.
    std::vector<OdSmartPtr<EDFX_MUROJ>> segments;
    double distance = 0, lastDistance = 0;
    GeomPoint distanceBase{};
    double chord = 0, lastChord = -1, rise = 0, lastRise = -1, angle = 0, lastAngle = 0;
    double includedAngle = 0, lastIncludedAngle = 0;
    GeomPoint diagonalEnd{}, diagonalPoint{};
    double wallLength = 0;
    // The last sample was refused: a point on the segment's own start, a triangle that cannot
    // be built.
    bool pointRefused = false, triangleRefused = false;

private:
    void setArcCentreFromChord();
    // The steps of sampler(), one per kind of value asked.
    DragStatus samplePathPoint();
    void stepAfterPathAnswer(DragStatus s);
    DragStatus sampleEndDistance();
    DragStatus sampleWallLengthPoint();
    DragStatus sampleDiagonalPoint();
    DragStatus sampleChord();
    DragStatus sampleCentre();
    // Rise, rotation and included angle: "Inverti" turns the arc round, a value below `below`
    // or equal to the last one changes nothing.
    DragStatus sampleArcValue(const char* keywords, double& value, double& last, double below,
                              const std::function<DragStatus(double&)>& acquire);
    // The dragged point at the floor level; false when it did not move.
    bool takeDraggedPoint(const OdGePoint3d& p);
    // "Inverti": the other way round, asked again from the same step.
    void invertArc();
    double savedAngBase_ = 0;
    int savedAngDir_ = 0;
};

void cmdMURO();
void cmdMUROD();
void drawWallsInteractive(bool showOptionsDialog);
bool loadWallDrawingOptions(AJIG_MURO& jig, EDFX_MUROJ& rec, bool showDialog);
bool findWallLineAtPoint(AJIG_MURO& jig, bool atEnd, const GeomPoint& point);
bool pickWallLineForJunction(AJIG_MURO& jig, bool atEnd);
void eraseZeroLengthWallLines();

// The storey layer of a wall layer base at a floor level, through the layer definitions. Given a
// layer description, a missing layer is only described (the faces make it, then the description
// is applied); without one it is created at once.
std::string resolveWallStoreyLayer(const std::string& base, double level, LayerSpec* spec = nullptr);

// The wall options dialog, run modally; false when the user cancelled it.
bool runWallOptionsDialog();
