// Regenerating an existing parametric INSERT from its own xdata.
#pragma once

#include "db/resbuf.h"
#include "projectdata/layer_defs.h"

class DisExportTarget;

// overridePoint/overrideMode: replace the stored class point's x (0), y (1) or both (2) first;
// familyFilter: only openings of that family ("*" or null: every object); exportTarget: DIS
// written there and the INSERT left unchanged.
void regenerateParObjInsert(const ads_name entity, const AAR_LAYERC& layerDefinitions, const double* overridePoint,
                            int overrideMode, const char* familyFilter, DisExportTarget* exportTarget);
