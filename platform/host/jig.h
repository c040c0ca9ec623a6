// Drag jigs: a jig acquires a point, distance or angle from the input source in its sampler,
// updates its preview entity, and the host draws that entity through worldDraw.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ge/OdGe.h"
#include "gi/OdGi.h"
#include "host/hostinput.h"

class OdDbEntity;

class GcEdJig {
public:
    enum DragStatus {
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
        kKW1 = 1,
        kKW2,
        kKW3,
        kKW4,
        kKW5,
        kKW6,
        kKW7,
        kKW8,
        kKW9,
    };
    enum UserInputControls {
        kGovernedByOrthoMode = 0x1,
        kNullResponseAccepted = 0x2,
        kDontEchoCancelForCtrlC = 0x4,
        kDontUpdateLastPoint = 0x8,
        kNoDwgLimitsChecking = 0x10,
        kNoZeroResponseAccepted = 0x20,
        kNoNegativeResponseAccepted = 0x40,
        kAccept3dCoordinates = 0x80,
    };
    // The cursor of a point acquired from a base point: a rubber band from the base point to
    // the cursor is drawn with the entity.
    enum CursorType {
        kCrosshair = 0,
        kRubberBand = 1,
    };

    GcEdJig() = default;
    virtual ~GcEdJig();
    GcEdJig(const GcEdJig&) = delete;
    GcEdJig& operator=(const GcEdJig&) = delete;

    // One drag: the sampler takes the next input; on a new value update() runs and entity() is
    // drawn. Returns the sampler's status; a sample equal to the last one (kNoChange) ends the
    // drag as the acquisition did (kNormal), with nothing redrawn.
    DragStatus drag();

    virtual DragStatus sampler() = 0;
    virtual bool update() = 0;
    virtual OdDbEntity* entity() const = 0;

    // printf-style prompt shown by each acquisition.
    void setDispPrompt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& dispPrompt() const { return prompt_; }
    // Blank-separated keywords, as for gcedInitGet; a keyword answers its 1-based position.
    void setKeywordList(const char* keywords);
    const std::string& keywordList() const { return keywordText_; }
    void setUserInputControls(int controls) { controls_ = controls; }
    int userInputControls() const { return controls_; }
    void setSpecialCursorType(CursorType type) { cursor_ = type; }
    CursorType specialCursorType() const { return cursor_; }

    DragStatus acquirePoint(OdGePoint3d& point);
    DragStatus acquirePoint(OdGePoint3d& point, const OdGePoint3d& basePoint);
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const OdGePoint3d& basePoint);
    // An absolute direction in radians (typed angles with ANGBASE and ANGDIR).
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const OdGePoint3d& basePoint);

    // What the last redraw of entity() drew, and how many redraws there were.
    const OdGiRecordingWorldDraw& drawing() const { return draw_; }
    int drawCount() const { return draws_; }
    // The rubber band of the last redraw: false when none was drawn.
    bool rubberBand(OdGePoint3d& from, OdGePoint3d& to) const;

private:
    enum class Want { kPoint, kDist, kAngle };
    DragStatus acquire(Want want, const OdGePoint3d* base, double out[3], double& value);
    std::string prompt_, keywordText_;
    std::vector<gch::Keyword> keywords_;
    int controls_ = 0;
    CursorType cursor_ = kCrosshair;
    OdGiRecordingWorldDraw draw_;
    int draws_ = 0;
    DragStatus lastAcquire_ = kNormal;
    // The base point of the last point acquired from one, for the rubber band.
    bool pointFromBase_ = false;
    OdGePoint3d base_, acquired_;
    bool bandDrawn_ = false;
};

namespace gch {

// Every redraw of every jig, newest last, so that a host or a test can see what was shown
// after the jig has gone. `primitives` keep their `source` pointer, which may dangle by then.
struct JigRedraw {
    std::string prompt;
    std::vector<OdGiPrimitive> primitives;
    bool rubberBand = false;
    OdGePoint3d bandFrom, bandTo;
};
inline constexpr std::size_t kJigRedrawsKept = 256;
// The newest kJigRedrawsKept redraws.
const std::deque<JigRedraw>& jigRedraws();
void clearJigRedraws();

} // namespace gch
