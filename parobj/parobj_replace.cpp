#include "parobj/parobj_replace.h"

void replaceParObjs(ParObjContext&) {}
void copyPlacementToNewContext(ParObjContext&, ParObjContext&, const ads_name) {}
int refindHostAfterRemoval(ParObjContext&, const ads_name) { return 0; }
