// Reading the wall faces of one floor level into FacciataSegment and FacciataArc records: what
// the wall-face graph and the wall model know of a face, with the defaults for every missing
// xdata application or item.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/resbuf.h"
#include "walls/faces/wall_faces.h"

inline constexpr const char* kWallUpperLimitApp = "EDFX11CAD$_$ASSOCFALDESUP-";
inline constexpr const char* kWallLowerLimitApp = "EDFX11CAD$_$ASSOCFALDEINF-";

// Who reads: the graph erases lines shorter than 2^-23, takes the edge visibility and the
// external flag of the 3-D options and the wall-layer index; the wall model drops lines
// shorter than the drawing tolerance without erasing them, and keeps edge visibility and
// wall-layer index at -1.
enum class WallFaceReader { kGraph, kWallModel };

// A roof or stair limit kept on a face: height, flag and the handles of the elements.
struct WallFaceLimit {
    double height = 0.0;
    int flag = 0;
    std::vector<std::string> handles;
};
// The limit of `app` in an entity list (after its -3) or in a bare xdata list; zero and no
// handles when the application is missing.
WallFaceLimit readWallFaceLimit(const resbuf* list, const char* app);

// What the readers need of the storey at the floor level.
struct WallFaceLevel {
    double floorLevel = 0.0;
    double storeyHeight = 0.0;
    int edgeVisibility = 0;              // the storey's marcapiano
    std::vector<std::string> wallLayers; // EDFX_LAYERMURI, for the wall-layer index
};
// The storey at `floorLevel` of the current drawing (height, marcapiano, wall-layer list).
WallFaceLevel wallFaceLevel(double floorLevel);

// One LINE face from its entity list with all its xdata; false (record untouched) when the
// line is too short to be a face for that reader.
bool readLineFaceRecord(const resbuf* entityList, const WallFaceLevel& level, WallFaceReader reader,
                        FacciataSegment& rec);
// One ARC face from its entity list with all its xdata (the graph's reading).
void readArcFaceRecord(const resbuf* entityList, const WallFaceLevel& level, FacciataArc& rec);

// Every LINE face on the wall layers of the floor level, in reverse selection order; the
// caller frees the list with freeFacciataSegments. Null when there is none.
FacciataSegment* readLineFaces(double floorLevel, WallFaceReader reader);
// The same for the given LINEs only (wall LINEs of the level, in selection order).
FacciataSegment* readLineFacesOf(const std::vector<std::pair<int64_t, int64_t>>& lines, double floorLevel,
                                 WallFaceReader reader);
// Every ARC face of the floor level, likewise; freed with freeFacciataArcs.
FacciataArc* readArcFaces(double floorLevel);
// The same for the given ARCs only (wall ARCs of the level, in selection order).
FacciataArc* readArcFacesOf(const std::vector<std::pair<int64_t, int64_t>>& arcs, double floorLevel);
void freeFacciataSegments(FacciataSegment* head);
void freeFacciataArcs(FacciataArc* head);
