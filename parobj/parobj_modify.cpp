#include "parobj/parobj_modify.h"

void modifyParObjs(ParObjContext&, const ads_name) {}
