#include "parobj/parobj_regen.h"

void regenerateParObjInsert(const ads_name, const AAR_LAYERC&, const double*, int, const char*, DisExportTarget*) {}
