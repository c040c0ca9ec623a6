// The band block of handrails, railings and parapets: a band swept along a path in plan of
// lines and arcs, written as an anonymous block of 3DFACEs. The stairs (a later layer) own it;
// the parapets of the roofs ask findService<HandrailBandService>() and say "not available"
// without it. The stair handrail command uses the same types directly.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ge/OdGe.h"

enum class HandrailPieceKind : int { Line = 0, Arc = 1 };

// A piece in plan: a line from `start` to `end`, or an arc about `start` (the centre) of
// `radius` from `startAngle` counter-clockwise to `endAngle`.
struct HandrailGeometry {
    OdGePoint3d start, end;
    double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
};

// One piece of a path. Plan coordinates are relative to the point where the block will be
// inserted; heights are band bottoms and band heights above them at the piece's two ends.
struct HandrailBandPiece {
    HandrailPieceKind kind = HandrailPieceKind::Line;
    bool ccw = true;     // arcs: walked from the start angle to the end angle
    bool smooth = false; // arcs: the edges between the chords of the side faces hidden
    HandrailGeometry def;
    HandrailGeometry offsetDef; // the band's second edge, filled by the offset
    double startBandHeight = 0.0, endBandHeight = 0.0;
    double startBottom = 0.0, endBottom = 0.0;
    double riseAfter = 0.0; // the stair's rise at the piece's end (handrails of stairs)
    double baseLevel = 0.0; // the walking surface at the piece's start (handrails of stairs)

    bool isArc() const { return kind == HandrailPieceKind::Arc; }
};
using HandrailPath = std::vector<HandrailBandPiece>;

// Four corners of a face written as it is (a triangle repeats its first corner).
using HandrailFace = std::array<OdGePoint3d, 4>;

enum class HandrailBandResult {
    Made,
    CannotOffset, // a piece degenerates, folds back or cannot be joined to the next one
    NotWritten,   // the host refused the block or a layer
};

struct HandrailBandRequest {
    double width = 0.0;     // of the band, measured in plan
    bool rightSide = false; // the second edge to the right of the path (else to the left)
    bool planLines = false; // also the plan lines of the band
    std::string layerName;  // parapets: "2D"/"3D" + name; otherwise every entity on the name
    bool parapetMode = false;
    std::vector<HandrailFace> extraFaces; // written first, on extraFacesLayer
    std::string extraFacesLayer;
};

class HandrailBandService {
public:
    virtual ~HandrailBandService() = default;
    // Offsets the path (filling offsetDef) and writes the block; its name in blockName when made.
    virtual HandrailBandResult buildBandBlock(HandrailPath& path, const HandrailBandRequest& request,
                                              std::string& blockName) = 0;
};
