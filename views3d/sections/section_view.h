// Sections, elevations and perspectives as regenerable views: what the commands EDFXGENSEZ,
// EDFXSELSEZ, EDFXSEZVISTA and EDFXGENPROSP run. The engine's stages run in order and the view
// is written as an anonymous block and its INSERT, whose EDFXP$_$VISTASEZ- xdata holds what is needed
// to make the view again from the current model, and EDFXP$_$PUNTIQUOTE- its level points.
#pragma once

#include <vector>

#include "common/matrix4x4.h"
#include "db/resbuf.h"
#include "ge/OdGePoint3d.h"
#include "views3d/sections/view_stages.h"

namespace sections {

class CSezione;

inline constexpr const char* kAppVistaSez = "EDFXP$_$VISTASEZ-";
inline constexpr const char* kAppPuntiQuote = "EDFXP$_$PUNTIQUOTE-";
inline constexpr int kMaxLevelPoints = 500;

// Bits of the flags word of EDFXP$_$VISTASEZ-.
inline constexpr int kViewAxonometric = 1;
inline constexpr int kViewStepped = 2;
inline constexpr int kViewPerspective = 4;

// What EDFXP$_$VISTASEZ- holds: the flags, V, the shadows flag and the groups the flags name.
struct SectionViewData {
    int flags = 0;
    Matrix4x4 V{};
    bool shadows = false;
    double pictureDistance = 0.0, fieldOfView = 0.0; // perspective
    bool boxMode = false;
    OdGePoint3d boxCorner;
    Matrix4x4 W{}; // axonometric
    double stepDepth = 0.0; // stepped
    OdGePoint3d stepPoint;
};

SectionViewData viewDataOf(const CSezione& engine);
// The items from the 1001 on: flags, V's three rows and translation column, shadows, then the
// perspective, axonometric and stepped groups as the flags say.
OdRbList buildViewXdata(const SectionViewData& data);
// From the 1001 item of EDFXP$_$VISTASEZ- on; false for data that is missing, of the wrong kind
// or not finite.
bool parseViewXdata(const resbuf* app, SectionViewData& data);
// The 1001 and one 1011 per point: the last kMaxLevelPoints added, in the order they were added.
OdRbList buildLevelPointXdata(const std::vector<OdGePoint3d>& points);

// EDFXGENSEZ (whole drawing) and EDFXSELSEZ (the user's selection, fitted into a box when one
// is given); shadows for EDFXGOMBRE.
void generateSectionView(SelectionMode mode, bool shadows, const ViewStagesFactory& stages = makeViewStages);
// The view of an INSERT made again from the current model; false when the entity carries no
// valid view data (whatever happens afterwards, true otherwise). The old view stays when the
// new one has no line or the user breaks.
bool regenerateSectionView(const ads_name entity, const ViewStagesFactory& stages = makeViewStages);
// EDFXSEZVISTA on the views the user selects.
void regenerateSelectedViews(const ViewStagesFactory& stages = makeViewStages);
// EDFXGENPROSP: a perspective from a camera object.
void generatePerspectiveView(const ViewStagesFactory& stages = makeViewStages);

} // namespace sections
