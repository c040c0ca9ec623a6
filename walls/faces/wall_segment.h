// One segment of a wall being drawn: the record of its two faces (which the drawing jig also
// drags as its preview) and the geometry done on it. Face 1 lies on the right of the direction
// of travel, face 2 on the left.
#pragma once

#include "projectdata/layer_defs.h"

#include <string>
#include <vector>

#include "common/geom.h"
#include "db/OdDbObject.h"
#include "db/resbuf.h"
#include "common/module_class.h"

class EDFX_MUROJ : public OdDbEntity {
    EDFX_DECLARE_MODULE_CLASS(EDFX_MUROJ);

public:
    enum Kind : int32_t { kStraight = 0, kArc = 1 };

    EDFX_MUROJ();
    // The record of the next segment: faces, layer, type and start copied; straight,
    // counter-clockwise, flags off, both thicknesses the previous end thickness.
    explicit EDFX_MUROJ(const EDFX_MUROJ& previous);
    ~EDFX_MUROJ() override;

    int32_t kind = kStraight;
    ads_name face1Name{0, 0};
    ads_name face2Name{0, 0};
    // Straight: start and end. Arc: the centre, then {radius, start angle, end angle}.
    GeomPoint face1[2]{};
    GeomPoint face2[2]{};
    uint8_t ccw = 1;
    uint8_t headAtStart = 0, headAtEnd = 0, closeFlag = 0;
    std::string wallLayer;
    std::string wallType;
    GeomPoint startPoint{};
    double startThickness = 0.0, endThickness = 0.0;

    bool isArc() const { return kind == kArc; }

protected:
    bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// A wall line met at the start or the end of the chain: ends A (nearer to where it was met)
// and B, and the copy made when it was split.
struct WallJunction {
    ads_name line{0, 0};
    ads_name splitCopy{0, 0};
    GeomPoint a{}, b{};
    int aCode = 10; // the group (10 or 11) that holds end A
    // Met at its end A: the walls meet as a corner. The other face of that wall ends beside A
    // (partnerA, its group partnerACode; partnerB its far end); both faces are mitred to the
    // new wall and never split.
    bool corner = false;
    ads_name partner{0, 0};
    GeomPoint partnerA{}, partnerB{};
    int partnerACode = 10;
    bool known() const { return line[0] != 0 || line[1] != 0; }
    bool split() const { return splitCopy[0] != 0 || splitCopy[1] != 0; }
};

// What the segment operations take from the drawing command.
struct WallDrawContext {
    double floorLevel = 0.0;
    int alignment = 1; // 0 path = left face, 1 axis, 2 right face
    bool autoCut = true;
    WallJunction startWall, endWall;
    ads_name headLine{0, 0};
    // Wall layers still to be given their definition once the first faces made them.
    std::vector<LayerSpec> pendingLayers; // wall layers to make, given their definition once made
};

void computeStraightSegmentFaces(const WallDrawContext& ctx, const GeomPoint& endPoint, EDFX_MUROJ& rec);
void computeArcSegmentFaces(const WallDrawContext& ctx, const GeomPoint& startPoint, const GeomPoint& endPoint,
                            EDFX_MUROJ& rec);
// Triangle construction: end point at distance c from s, at distance |d p| from d, on p's side.
bool solveTriangleEndPoint(const GeomPoint& s, const GeomPoint& d, double c, const GeomPoint& p, double* out);
// The joint between a segment and the one before it (mitres for two straight ones).
void joinSegmentFaces(EDFX_MUROJ& later, EDFX_MUROJ& earlier);
// Trim the first (last) segment's faces to the wall line met there; with automatic cut the
// line is opened between them.
void trimFacesToStartWall(WallDrawContext& ctx, EDFX_MUROJ& rec);
void trimFacesToEndWall(WallDrawContext& ctx, EDFX_MUROJ& rec);
// Whether the faces of a straight segment cross the wall line met there, on that line; false
// for an arc and for a segment parallel to the line (parallel lines are never trimmed).
bool facesCrossWallLine(const EDFX_MUROJ& rec, const WallJunction& j);
// For a wall line met at end A: the other face of its wall, parallel to it and ending beside A;
// true when found (the junction becomes a corner).
bool findCornerPartner(const WallDrawContext& ctx, WallJunction& j, double maxWallThickness);
// Gives the faces met at a corner their own ends back.
void restoreCornerFaces(const WallJunction& j);
// With automatic cut: split the wall line met there into two at x (projected onto the line).
bool splitStartWallLine(WallDrawContext& ctx, const GeomPoint& x);
bool splitEndWallLine(WallDrawContext& ctx, const GeomPoint& x);
// Creates the two faces (and the start head when asked); false when the host refused one.
bool writeWallFaceEntity(WallDrawContext& ctx, EDFX_MUROJ& rec);
// Writes the record's face geometry into its existing entities.
void rewriteWallFaceEntities(const EDFX_MUROJ& rec);
// The end points of face 1 and face 2 at the segment's end (arc: on each radius).
void segmentFaceEnds(const EDFX_MUROJ& rec, GeomPoint& f1End, GeomPoint& f2End);
void segmentFaceStarts(const EDFX_MUROJ& rec, GeomPoint& f1Start, GeomPoint& f2Start);
// The xdata list {1001 type app, 1000 name}; the caller releases it.
resbuf* wallTypeXdata(const std::string& wallType);
// A LINE on a layer with the wall type; colour BYLAYER and thickness 0 unless plain.
bool makeWallLine(const std::string& layer, const GeomPoint& from, const GeomPoint& to, const std::string& wallType,
                  bool plain, ads_name made);
