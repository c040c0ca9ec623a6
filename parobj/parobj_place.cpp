#include "parobj/parobj_place.h"

int placeInStraightWall(ParObjContext&, const double*) { return -1; }
int pickCurvedWallHost(ParObjContext&, int) { return -1; }
int placeInCurvedWall(ParObjContext&) { return 0; }
int pickCornerHost(ParObjContext&, int) { return -1; }
int placeAtWallCorner(ParObjContext&) { return -1; }
int placeOnRoofPlane(ParObjContext&) { return -1; }
int pickStairSide(ParObjContext&, int) { return -1; }
int pickStairCorner(ParObjContext&, int) { return -1; }
int pickAccessoryHost(ParObjContext&, int) { return -1; }
bool existsObjectWithCode(const char*) { return false; }
void advanceOpeningCounters(ParObjContext&, int) {}
