#include "parobj/parobj_jigs.h"

int runInsertionJig(ParObjContext&, double) { return -1; }
int runWallDistanceJig(ParObjContext&, double, double) { return -1; }
int runArcAngleJig(ParObjContext&, double, double) { return -1; }
int runLabelJig(ParObjContext&, bool) { return -1; }
void registerParObjPreviewClasses() {}
void unregisterParObjPreviewClasses() {}
