// Finding the host element of an object (wall face, curved wall, corner, roof element, stair
// side, another object) and reading its geometry into the context. Pickers answer 1 host found
// and placed, 0 no host (Enter), -1 cancel or end of a repeated insertion, 1000 "Sostituisci".
#pragma once

#include <string>

#include "parobj/context.h"

// The keywords of a host prompt while the parameters are asked at placement.
inline constexpr const char* kPlacementKeywords = "Parametri Sostituisci";
// A keyword answer of a host prompt: "Parametri" runs the parameter dialog and the host is
// asked again (false); "Sostituisci" ends the placement with kParObjReplaceChosen (true).
bool placementKeywordEndsPick(ParObjContext& context, const std::string& keyword);

// point: the caller's point on the face, or null. 1 placed, 0 no host faces, -1 failed.
int placeInStraightWall(ParObjContext& context, const double* point);
int pickCurvedWallHost(ParObjContext& context, int repetition);
// After the arc jig: 1 placed, 0 refused.
int placeInCurvedWall(ParObjContext& context);
int pickCornerHost(ParObjContext& context, int repetition);
int placeAtWallCorner(ParObjContext& context);
int placeOnRoofPlane(ParObjContext& context);
int placeOnRoofElement(ParObjContext& context, int repetition);
int pickStairSide(ParObjContext& context, int repetition);
int pickStairCorner(ParObjContext& context, int repetition);
int pickAccessoryHost(ParObjContext& context, int repetition);
// True (the object highlighted) when a generic schedule object carries that unique code.
bool existsObjectWithCode(const char* code);
// After an insertion in mode 0: openings (labelFlag 0) or number labels (labelFlag 1).
void advanceOpeningCounters(ParObjContext& context, int labelFlag);
