/*
 * Joins the engine to the stage functions and the commands to the view generators. SectionStages
 * holds no state: each override passes the engine on to the free function that does the work, so
 * what one stage leaves for the next has to live in the engine. makeViewStages hands out such an
 * object, and the command functions at the end choose which generator to start and with what
 * selection.
 */
#include "views3d/sections/view_stages.h"

#include "views3d/sections/section_view.h"

#include "views3d/sections/cut_outlines.h"
#include "views3d/sections/sezione.h"
#include "views3d/sections/view_cells.h"
#include "views3d/sections/view_creation.h"
#include "views3d/sections/view_perspective.h"
#include "views3d/sections/view_scan.h"
#include "views3d/sections/view_visibility.h"
#include "views3d/shadows/shadow_stage.h"

namespace sections {

namespace {

// The stages of the module's views.
class SectionStages final : public ViewStages {
public:
    // The sections:: qualifier is needed: inside the class the bare name finds the member, which
    // would call itself without end.
    void scanDrawing(CSezione& e, SelectionMode mode) override { sections::scanDrawing(e, mode); }
    void splitSegmentsAtFaces(CSezione& e) override { sections::splitSegmentsAtFaces(e); }
    void distributeExtraSegments(CSezione& e) override { sections::distributeExtraSegments(e); }
    void computeSegmentVisibility(CSezione& e) override { sections::computeSegmentVisibility(e); }
    void createViewEntities(CSezione& e, bool boxMode) override { sections::createViewEntities(e, boxMode); }
    bool readCameraObject(CSezione& e) override { return sections::readCameraObject(e); }
    bool visibleSegmentsExtent(const CSezione& e, OdGePoint2d& min, OdGePoint2d& max) const override
    {
        return visibleExtent(e, min, max);
    }
    void addShadowFills(CSezione& e, const std::string& blockName) override { sections::addShadowFills(e, blockName); }
    void hatchCutOutlines(CSezione& e, const std::string* blockName) override
    {
        sections::hatchCutOutlines(e, blockName);
    }
};

} // namespace

// A fresh object at each call, owned by the caller.
std::unique_ptr<ViewStages> makeViewStages() { return std::make_unique<SectionStages>(); }

} // namespace sections

void cmdGENSEZ() { sections::generateSectionView(sections::SelectionMode::WholeDrawing, false); }
void cmdSELSEZ() { sections::generateSectionView(sections::SelectionMode::UserSelection, false); }
void cmdSEZVISTA() { sections::regenerateSelectedViews(); }
void cmdGENPROSP() { sections::generatePerspectiveView(); }
void cmdGOMBRE() { sections::generateSectionView(sections::SelectionMode::WholeDrawing, true); }
