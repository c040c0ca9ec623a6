// The band of a handrail, a railing panel or a parapet: a path of line and arc pieces offset
// sideways by the band's width, and the anonymous block of 3DFACEs between the two edges
// (top and bottom faces, mitres at the joints, vertical side and end faces), optionally with
// its plan lines. The stair handrail command and, through HandrailBandService, the parapets
// use it; both insert the block themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "roofs/services/handrail_band_service.h"

class CCorrimano {
public:
    double offset = 0.0; // + width to the left of the path's direction, - to the right
    bool planFlag = false;
    std::string layerName, layer2d, layer3d;
    // The band's top and bottom edges on the path side and on the offset side, one polyline
    // per straight run between arc pieces (working lists of the block writer).
    std::vector<std::vector<OdGePoint3d>> topPathEdge, bottomPathEdge, topOffsetEdge, bottomOffsetEdge;
    std::string blockName;

    // Fills every piece's offsetDef: each piece offset, then joined to the next at the
    // crossing of the two. False when a piece degenerates, folds back over itself or cannot be
    // joined (the pieces before it keep their offsetDef).
    bool offsetHandrailPath(HandrailPath& path, bool planLines, const std::string& layer, double width,
                            bool rightSide);
    // Writes the block (extra faces first, on their own layer) and leaves its name in
    // blockName; false, with nothing left in the drawing, when the host refuses it.
    bool buildHandrailBlock(const HandrailPath& path, const std::vector<HandrailFace>& extraFaces,
                            const std::string& extraFacesLayer, bool parapetMode);

private:
    struct Pass;
    bool writeStraightPiece(const HandrailPath& path, std::size_t i, bool top);
    bool writeArcPiece(const HandrailPath& path, std::size_t i);
    bool writeRunSides(const std::vector<OdGePoint3d>& top, const std::vector<OdGePoint3d>& bottom);
    bool writePlanOfStraightPiece(const HandrailPath& path, std::size_t i);
    bool face(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, int flags,
              const std::string* layer = nullptr);
    int status_ = 0;
};

// The offset of one piece by the signed distance (positive to the left of its direction);
// nothing when it degenerates.
std::optional<HandrailGeometry> offsetHandrailPiece(const HandrailBandPiece& piece, double distance);

// Where the walk along the piece enters and leaves it.
OdGePoint3d handrailWalkStart(const HandrailBandPiece& piece, const HandrailGeometry& g);
OdGePoint3d handrailWalkEnd(const HandrailBandPiece& piece, const HandrailGeometry& g);

class HandrailBandServiceImpl final : public HandrailBandService {
public:
    HandrailBandResult buildBandBlock(HandrailPath& path, const HandrailBandRequest& request,
                                      std::string& blockName) override;
};
