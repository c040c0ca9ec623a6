// The stages of a section, elevation or perspective that follow the input: the drawing scan,
// the cutting of segments at faces, the hidden-line pass and the writing of the view's lines,
// the shadow fills and the hatches of cut areas. The engine (CSezione) runs them in its order
// and owns them for one view; each reads and fills the engine's state and sets its cancelled
// flag on a user break or a refused selection. A stage shows its meter through the engine
// (startProgress, setProgress), which restores the status bar on every road.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ge/OdGePoint2d.h"

namespace sections {

class CSezione;

enum class SelectionMode {
    WholeDrawing = 0,  // every 3DFACE, INSERT, 3-D HATCH and LINE, 3DSOLID
    UserSelection = 1, // the objects the user selects; the view may be fitted into a box
};

class ViewStages {
public:
    virtual ~ViewStages() = default;

    // Reads the model into the engine's lists in view coordinates (applying the perspective
    // when the engine's flag says so) and gathers the level points in front of the plane.
    virtual void scanDrawing(CSezione& engine, SelectionMode mode) = 0;
    virtual void splitSegmentsAtFaces(CSezione& engine) = 0;
    virtual void distributeExtraSegments(CSezione& engine) = 0;
    virtual void computeSegmentVisibility(CSezione& engine) = 0;
    // Writes the visible segments as LINEs (into the block being defined, or loose) fitted to
    // the engine's insertion point, and into the box in box mode; maps the level points into
    // the same frame. Sets the engine's linesWritten before the first LINE.
    virtual void createViewEntities(CSezione& engine, bool boxMode) = 0;

    // The camera object of a perspective: sets V, the picture-plane distance and the field
    // of view. False when none was given.
    virtual bool readCameraObject(CSezione& engine) = 0;
    // The plan extent of the visible segments (view coordinates); false when there are none.
    virtual bool visibleSegmentsExtent(const CSezione& engine, OdGePoint2d& min, OdGePoint2d& max) const = 0;

    // One HATCH per polygon of every shadow group into the named block; nothing without
    // shadows.
    virtual void addShadowFills(CSezione& engine, const std::string& blockName) = 0;
    // One HATCH per cut-outline loop, into the named block or, without one, into model space.
    virtual void hatchCutOutlines(CSezione& engine, const std::string* blockName) = 0;
};

using ViewStagesFactory = std::function<std::unique_ptr<ViewStages>()>;

// The stages the module has; null while they are not built in, and the view commands then stay
// unavailable.
std::unique_ptr<ViewStages> makeViewStages();

} // namespace sections
