// Storey layers: an element of a storey lies on "EDFX" + base name + "$" + floor level. These are
// the pure rules of the scheme; the callers read the EDFXLAYERQP setting (item 129, non-zero =
// scheme off) and the layer table and pass them in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Two levels name the same storey layer when they differ by less than this.
inline constexpr double kStoreyLevelEpsilon = 1.1920928955078125e-7; // 2^-23

// "%f" without trailing zeros and point: 300 -> "300", 12.5 -> "12.5", -0.5 -> "-0.5".
// A value that prints as minus zero gives "0", so that one storey never gets two names.
std::string formatRealTrimmed(double value);

// The storey layer name of `baseName` at `level`. With `layerQp` (the scheme off) the name is
// the base name. Otherwise the first layer of `layerNames` (the layer table in its order) that
// is "EDFX" + base + "$" + a level within 2^-23 of `level` (compared without regard to case) is
// reused in its own spelling; else "EDFX" + base + "$" + formatRealTrimmed(level).
std::string getStoreyLayerName(std::string_view baseName, double level, bool layerQp,
                               const std::vector<std::string>& layerNames);

// Reads the level of a storey layer name: true, the level and (when given) the text after "$".
// With `layerQp` every name reads as level 0. A name not of the form "EDFX" ... "$" number
// gives false, level 0 and an empty suffix.
bool parseStoreyLayerName(std::string_view name, double& level, std::string* suffix, bool layerQp);

// The base of a storey layer name (between "EDFX" and the first "$"): true. Any other name is
// copied whole: false.
bool getBaseLayerName(std::string_view name, std::string& base);

// "PLAN|2DMURI" gives "2DMURI" and true; a name without "|" before its last character is
// copied whole and gives false.
bool stripXrefPrefix(std::string_view name, std::string& out);

// The base of a layer as the wall-face check compares it: the whole name with the scheme off,
// else the part before the first "$".
std::string storeyLayerPrefix(std::string_view layerName, bool layerQp);

// Whether a layer is a wall layer of `wallLayers` (the EDFX_LAYERMURI base names): its prefix
// equals "EDFX" + base (or the base alone with the scheme off), without regard to case.
bool isWallLayerName(std::string_view layerName, const std::vector<std::string>& wallLayers, bool layerQp);

// The decision of checkWallEntity on what was read of the entity: its type (group 0), its layer
// (group 8) and whether it carries construction-line xdata ("EDFX13CAD$_$RECTANGLINE-").
struct WallFaceCheck {
    bool ok = false;
    double level = 0.0;  // the level argument as the check leaves it
    std::string message; // the message to print when asked ("" for a silent refusal)
};
WallFaceCheck checkWallFaceData(std::string_view entityType, std::string_view wantedType, std::string_view layer,
                                bool hasConstructionLineXdata, bool refuseConstructionLines, bool levelCheck,
                                double level, bool layerQp, const std::vector<std::string>& wallLayers);
