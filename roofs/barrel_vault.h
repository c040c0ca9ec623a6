// Barrel vaults: strips of 3DFACEs between two springing lines, the cross-section given by one
// or two directrix curves (LINE, ARC or ELLIPSE drawn in plan as seen in elevation), cut by
// two end planes. Every strip is an INSERT carrying its world corners in EDFX6$_$VBOTTE_OBJ-,
// which the roof-element queries read back as bounding planes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"

inline constexpr const char* kAppVaultObject = "EDFX6$_$VBOTTE_OBJ-";

// An ELLIPSE in plan: centre, major axis, ratio of the axes and the start and end angles.
struct EllipseData {
    OdGePoint3d center;
    OdGeVector3d majorAxis;
    double ratio = 1.0, startAngle = 0.0, endAngle = 0.0;
};

// n + 1 points dividing the curve into n equal parts, in the order the vault uses: a line from
// its end of smaller x, an arc and an ellipse read from their entity from end to start. An
// ellipse given without its entity runs from start to end, its angles taken as parameters.
std::vector<OdGePoint3d> divideLineIntoPoints(const OdGePoint3d& start, const OdGePoint3d& end, int n);
std::vector<OdGePoint3d> divideArcIntoPoints(const ArcRecord& arc, int n);
std::vector<OdGePoint3d> divideEllipseArcIntoPoints(const EllipseData& ellipse, int n, bool fromEntity);

// A four-corner strip g, h, l, m: g and m on the first end plane, h and l on the second.
using VaultStrip = std::array<OdGePoint3d, 4>;

struct VaultPlane {
    OdGePoint3d origin;
    OdGeVector3d normal;
    OdGeMatrix3d toPlane, toWorld; // the plane's own frame: x across the vault, y upwards
};

class CVOLTEBOTTE {
public:
    CVOLTEBOTTE(); // divisions and layer from the settings

    int divisions = 12;
    std::string layerName = "3DVOLTE";
    std::vector<OdGePoint3d> firstDirectrix, secondDirectrix;
    ads_name firstLine{0, 0}, secondLine{0, 0}, firstCurve{0, 0}, secondCurve{0, 0};
    bool singleDirectrix = false;
    OdGePoint3d line1Start, line1End, line2Start, line2End;
    OdGePoint3d axisStart, axisEnd;
    OdGePoint3d firstApplication, secondApplication;
    double startHeight = 0.0, endHeight = 0.0;
    double firstInclination = 0.0, secondInclination = 0.0;
    double thickness = 0.0;

    bool checkGeneratrices();
    void placeDirectrices();
    // The strips between the end planes (exposed for the cross vaults and for checks).
    std::vector<VaultStrip> buildStrips(VaultPlane& first, VaultPlane& second);
    // Strips and their INSERTs; the number of INSERTs written, -1 when the host refused one.
    int writeVaultPieces();
};

// 1 when the picked entity is acceptable, -1 on cancel.
int pickVaultCurve(const char* prompt, bool linesOnly, int initgetBits, ads_name ent);

// Inner corners t, v, w, a of strip k of the list, `thickness` to the right of the chords in
// each end plane's frame.
std::array<OdGePoint3d, 4> offsetVaultPiece(double thickness, const VaultPlane& first, const VaultPlane& second,
                                            const std::vector<VaultStrip>& strips, std::size_t k);

void cmdVBOTTE();
