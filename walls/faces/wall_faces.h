// Wall faces: the LINE and ARC entities on a storey's wall layer that stand for the two sides
// of a wall, and the xdata applications the wall code keeps on them.
#pragma once

#include "projectdata/settings_link.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"

inline constexpr const char* kWallTypeApp = "EDFX5$_$DATITIPOMURO-";
inline constexpr const char* kWall3dOptionsApp = "EDFX5$_$DDMURO-";
inline constexpr const char* kWallIdentifierApp = "EDFX13CAD$_$RECTANGLINE-";
inline constexpr const char* kGenericWallType = "Muro Generico";
// Lines shorter than this are no faces (2^-23).
inline constexpr double kWallTiny = kGeomEpsilon;

// Position of a layer's base in the wall-layer list (leading "EDFX" skipped, cut at the first
// "$", compared without regard to case); -1 when none matches or the base is too long.
int wallLayerIndexOf(std::string_view layerName, const std::vector<std::string>& wallLayers);
// The same against the EDFX_LAYERMURI list of the current drawing.
int wallLayerIndexOfName(std::string_view layerName);

// The wall-layer list of the current drawing ({"2DMURI"} without a drawing).
std::vector<std::string> currentWallLayerList();

// Registers the wall-type application when the APPID table lacks it; false when it cannot.
bool ensureWallTypeAppRegistered();

// What the readers take from a face's xdata (defaults when an application or item is missing).
struct WallFaceXdata {
    std::string wallType = kGenericWallType;
    int externalSide = 0;
    bool typeExternalGiven = false; // the wall-type application carried the external flag
    bool hasDdmuro = false;
    double height = 0.0; // 0: the storey height
    double base = 0.0;   // below the floor level
    int edgeVisibility = 0;
    double keepHeight = 0.0;
    int ddmuroExternal = 0;
    double taper = 0.0;
    double wallId = -1.0;
    int auto3dType = 0; // EDFX12CAD$_$TIPOM3DAUTOMATICO-
};
// Reads the xdata part (after -3) of an entity list; the storey's default edge visibility is
// passed in. A null list gives the defaults.
WallFaceXdata readWallFaceXdata(const resbuf* entityList, int defaultEdgeVisibility = 0);

// Interactive pick of one wall face ("LINE", "ARC" or "TUTTO"): 1 found, 0 none near the
// pick, -1 keyword (its text in keyword), -2 cancel, -3 other error. With levelCheck the face
// must lie at `level`; without it the face's level is passed out.
int pickWallFaceNearPoint(const char* kind, const char* prompt, ads_name entity, double& level, bool levelCheck,
                          const char* keywords, double* pickedPoint, std::string* keyword = nullptr);

// The corners of the crossing window that looks for lines around a point: the square about it
// whose half-diagonal is `reach`, its upper left and its lower right corner.
void crossingWindowAround(const GeomPoint& point, double reach, GeomPoint& upperLeft, GeomPoint& lowerRight);

// The wall-face check on an entity: a LINE (or ARC) on a wall layer at the level (levelCheck)
// or any level (the level passed out); lines carrying a wall identifier refused when asked.
// With printMessage the check's refusal message goes to the command line.
bool isWallFaceEntity(const ads_name entity, const char* kind, bool levelCheck, double& level, bool refuseIdentified,
                      bool printMessage = false);

// One LINE face as the readers of the wall-face graph and the wall model hold it. The handle
// lists belong to the record.
struct FacciataSegment {
    GeomPoint start{}, end{};
    int edgeVisibility = 0;
    double top = 0.0, bottom = 0.0;
    double keepHeight = 0.0;
    std::string wallType = kGenericWallType;
    int externalSide = 0;
    double taper = 0.0;
    ads_name entity{0, 0};
    int wallLayerIndex = -1;
    double upperLimit = 0.0, lowerLimit = 0.0;
    int upperLimitFlag = 0, lowerLimitFlag = 0;
    StringListNode* upperHandles = nullptr;
    StringListNode* lowerHandles = nullptr;
    int auto3dType = 0;
    double wallId = -1.0;
    FacciataSegment* next = nullptr;

    FacciataSegment() = default;
    FacciataSegment(const FacciataSegment&) = delete;
    FacciataSegment& operator=(const FacciataSegment&) = delete;
    ~FacciataSegment()
    {
        freeStringList(upperHandles);
        freeStringList(lowerHandles);
    }
};

// One ARC face: no limits, taper or wall identifier.
struct FacciataArc {
    ArcRecord arc{};
    int edgeVisibility = 0;
    double top = 0.0, bottom = 0.0;
    double keepHeight = 0.0;
    std::string wallType = kGenericWallType; // at most 59 characters
    int externalSide = 0;
    ads_name entity{0, 0};
    int wallLayerIndex = -1;
    int auto3dType = 0;
    FacciataArc* next = nullptr;
};
