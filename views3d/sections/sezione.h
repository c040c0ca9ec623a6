// The state of one view generation (section, elevation, axonometric section, perspective):
// the settings copied when it starts, the view matrices, the mode flags, the placement of the
// view and the lists its stages fill. One engine lives exactly one command run (one per view
// regenerated); nothing survives it but the entities written.
//
// View coordinates: x to the right and y up in the plane of the drawing to be made, z the depth
// growing away from the observer (who stands on the negative side). The section plane is z = 0:
// what lies at z >= 0 stays in the view.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/matrix4x4.h"
#include "ge/OdGePlane.h"
#include "ge/OdGePoint3d.h"
#include "views3d/sections/view_data.h"
#include "views3d/sections/view_layers.h"
#include "views3d/sections/view_stages.h"
#include "views3d/shadows/shadow_types.h"

namespace sections {

// Settings items the engine copies at its start.
inline constexpr int kSetupCALC_INT_SEZ = 3;
inline constexpr int kSetupDISCMURO = 4;
inline constexpr int kSetupSFTMTCM = 5;
inline constexpr int kSetupPRT_ORIGINE = 103;
inline constexpr int kSetupPRITAGLIOZMAX = 105;
inline constexpr int kSetupSETSEZ_COLLAYER = 179;
inline constexpr int kSetupSETSEZ_GENESPLO = 180;
inline constexpr int kSetupSETOMBRE_COLOR = 262;
inline constexpr int kSetupSETOMBRE_GHATCH = 263;
inline constexpr int kSetupSETOMBRE_MHATCH = 264;
inline constexpr int kSetupSETOMBRE_FSHATCH = 265;
inline constexpr int kSetupSETOMBRE_ANGHATCH = 266;
inline constexpr int kSetupSETOMBRE_DIRLUCE = 267;
inline constexpr int kSetupSETOMBRE_SFUMA = 268;
inline constexpr int kSetupSETOMBRE_SECONDOCOL = 269;
inline constexpr int kSetupSETSEZRIPULSEZ = 272;
inline constexpr int kSetupSETSEZTRATTSEZ = 273;
inline constexpr int kSetupSETSEZSCALAHSEZ = 274;
inline constexpr int kSetupSETSEZANGHSEZ = 275;
inline constexpr int kSetupSETSEZLAYERHSEZ = 276;
inline constexpr int kSetupSETSEZMODHSEZ = 277;
inline constexpr int kSetupSETSEZAGGIUNGITRAT = 291;
inline constexpr int kSetupSETSEZSPORGSPEZZATA = 292;
inline constexpr int kSetupSETSEZAPPROXCURVI = 323;

// The values of those items (their defaults when an item cannot be read).
struct SectionSettings {
    int intersectionLines = 0;      // CALC_INT_SEZ: bit 0, lines where faces meet are computed
    double wallGap = 60.0;          // DISCMURO: largest gap bridged when cut outlines are closed
    double unitFactor = 1.0;        // SFTMTCM: drawing units per centimetre
    bool layerColours = false;      // SETSEZ_COLLAYER: lines take their source layer's colour
    bool asBlock = true;            // SETSEZ_GENESPLO: the view as a block and an INSERT
    int shadowColour = 1;           // SETOMBRE_COLOR
    bool shadowFills = true;        // SETOMBRE_GHATCH
    std::string shadowPattern = "SOLID";  // SETOMBRE_MHATCH
    double shadowPatternScale = 1.0;      // SETOMBRE_FSHATCH
    double shadowPatternAngle = 0.0;      // SETOMBRE_ANGHATCH
    OdGeVector3d lightDirection{0.7071067811865476, 0.7071067811865476, 0.7071067811865476}; // SETOMBRE_DIRLUCE
    bool shadowGradient = false;          // SETOMBRE_SFUMA
    int shadowSecondColour = 7;           // SETOMBRE_SECONDOCOL: first colour of the gradient
    bool cleanCutLines = true;            // SETSEZRIPULSEZ
    bool hatchCutAreas = true;            // SETSEZTRATTSEZ
    double cutHatchScale = 1.0;           // SETSEZSCALAHSEZ
    double cutHatchAngle = 0.0;           // SETSEZANGHSEZ, degrees
    std::string cutHatchLayer = "EDFXSEZIONI_H"; // SETSEZLAYERHSEZ
    std::string cutHatchPattern = "ANSI31";      // SETSEZMODHSEZ
    bool extraSegments = true;            // SETSEZAGGIUNGITRAT: hatches scanned, lines distributed
    double steppedOverhang = 50.0;        // SETSEZSPORGSPEZZATA
    double curveApproximation = 40.0;     // SETSEZAPPROXCURVI
};

// The settings of the working drawing.
SectionSettings readSectionSettings();

// A view layer met by the scan: its view name and its number (order of first appearance from
// 0, negated for a storey's 3-D wall layer). The first layer's number is 0 whatever it is, so
// whether a layer is a wall layer is kept apart.
struct ViewLayer {
    std::string name;
    int number = 0;
    bool wall = false;
};

class CSezione {
public:
    // Reads the settings and EDFXFLU.LST. Without stages the engine can take the input but
    // cannot make a view.
    explicit CSezione(std::unique_ptr<ViewStages> stages);
    ~CSezione();
    CSezione(const CSezione&) = delete;
    CSezione& operator=(const CSezione&) = delete;

    ViewStages* stages() const { return stages_.get(); }

    SectionSettings settings;

    // Derived from the unit factor u.
    double distanceTolerance = 0.0;       // u x 0.0001: shortest segment, equal end points
    double cellSize = 0.0;                // u x 0.1: quantum of the integer boxes
    double collinearCornerTolerance = 0.0; // gTolerance x 0.1: degenerate faces after the scan
    double parallelPointTolerance = 0.0;   // faces intersected: points and vectors (taken x 10)
    double parallelVectorTolerance = 0.0;
    int chainLimit = 150;                  // depth of the cut-contour search
    int openCutOutlines = 0;               // wall cuts left open: no hatch
    std::string shadowFillLayer = "2DOMBRE_H";
    std::string shadowOutlineLayer = "2DOMBRE_L";

    // Mode flags.
    bool axonometric = false;
    bool stepped = false;
    bool perspective = false;
    bool shadows = false;
    bool noBlock = false;
    bool cancelled = false;
    bool linesWritten = false;

    // V world to view; W world to the current screen view (axonometric); Vinv the inverse of V
    // (axonometric and stepped); P the perspective projection applied after S, the depth flip.
    Matrix4x4 V, W, Vinv, P, S;
    // The planes of view coordinates the faces are cut at.
    OdGePlane cutPlane{OdGePoint3d::kOrigin, OdGeVector3d::kZAxis};
    OdGePlane splitPlane{OdGePoint3d::kOrigin, OdGeVector3d::kXAxis};

    // Stepped section: the signed depth d and the symbol's second point (world).
    double stepDepth = 0.0;
    OdGePoint3d stepPoint;
    // Perspective: picture-plane distance and field of view (radians).
    double pictureDistance = 0.0;
    double fieldOfView = 0.0;

    // Placement: insertion point (z 0), block base point, box corner (box mode).
    OdGePoint3d insertionPoint, blockBase, boxCorner;
    bool boxMode = false;

    // Level points of EDFXP$_$PUNTIQUOTE- in front of the plane, in the order they were added
    // (the latest counts first); view coordinates until the view creation maps them.
    std::vector<OdGePoint3d> levelPoints;

    // View box over the scanned faces and extra segments, and the cell boundaries placed in it.
    OdGePoint3d viewMin{3.4028234663852886e38, 3.4028234663852886e38, 3.4028234663852886e38};
    OdGePoint3d viewMax{-3.4028234663852886e38, -3.4028234663852886e38, -3.4028234663852886e38};
    std::array<double, 4> cellX{}, cellY{};
    double lightAngle = 0.0;
    int facesProcessed = 0, segmentsAdded = 0, progressPosition = 0;

    // The faces and segments of the view between the scan and the LINEs, and their indexes
    // (made once the view box is known).
    ViewLists lists;
    // The shadows of the view by receiving plane (view coordinates until the view creation maps
    // them into the view's frame).
    std::vector<ShadowGroup> shadowGroups;
    SegmentEnds segmentEnds;
    PlanGrid faceGrid;

    // The first prompt of a section: a section line, a symbol or the current view. True when V
    // (and W, Vinv and the stepped data as the road says) is built.
    bool askSectionInput();

    // Layer pairs of EDFXFLU.LST (read at construction) and the view form of a layer name.
    void readFluLayerPairs();
    int mapViewLayerName(std::string& name) const;
    ViewLayerMap& layerMap() { return layerMap_; }
    // The number in the view-layer list of an entity's layer, its view name added when new.
    int viewLayerNumber(const std::string& entityLayer);
    // Where the list holds the view layer of an entity's layer (its position, from 0): the
    // segments carry positions, for numbers collide (0 for any first layer, -1 both for "no
    // layer" and a wall layer in second place). -1 when the list does not hold it.
    int findViewLayerIndex(const std::string& entityLayer) const;
    const std::vector<ViewLayer>& viewLayers() const { return viewLayers_; }
    // The layer at a position, null for -1 or a position outside the list.
    const ViewLayer* viewLayerAt(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < viewLayers_.size() ? &viewLayers_[index] : nullptr;
    }

    // The status-bar meter of a pass. setProgress shows a new position only when it changes
    // and polls the user break then: a break sets the cancelled flag. False once cancelled.
    void startProgress(const char* label);
    bool setProgress(int position);
    // Moves the meter without polling the break (the writing of a view is not interrupted).
    void showProgress(int position);
    void restoreStatusBar();

private:
    std::unique_ptr<ViewStages> stages_;
    ViewLayerMap layerMap_;
    std::vector<ViewLayer> viewLayers_;
    std::unordered_map<std::string, size_t> viewLayerIndex_; // folded view name -> list position
    std::unordered_map<std::string, int> sourceLayerNumbers_; // entity layer as spelt -> number
    bool meterShown_ = false;
};

} // namespace sections
