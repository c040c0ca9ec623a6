#include "parobj/parobj_generate.h"

int insertParObj(ParObjContext&, const double*, const int64_t*, bool) { return 0; }
int generateParObj(ParObjContext&, const AAR_LAYERC&, const double*) { return -1; }
int placeOnInnerWallFace(ParObjContext&, int) { return -1; }
int placeOnWallFaceAtPoint(ParObjContext&, const double*) { return -1; }
int placeOnRoofElement(ParObjContext&, int) { return -1; }
