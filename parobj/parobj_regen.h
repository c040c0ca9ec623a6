// Regenerating an existing parametric INSERT from its own xdata.
#pragma once

#include "db/resbuf.h"
#include "projectdata/layer_defs.h"

#include <string>

class DisExportTarget;
class OdDbDatabase;

// overridePoint/overrideMode: replace the stored class point's x (0), y (1) or both (2) first;
// familyFilter: only openings of that family ("*" or null: every object); exportTarget: DIS
// written there and the INSERT left unchanged.
void regenerateParObjInsert(const ads_name entity, const AAR_LAYERC& layerDefinitions, const double* overridePoint,
                            int overrideMode, const char* familyFilter, DisExportTarget* exportTarget);

// The same with its outcome: 1 regenerated (or written to the target), 0 not an object to
// regenerate (no parameters, a temporary or schedule object, another family), -1 failed: the
// reason is printed and the object is left as it was.
int regenerateParObjInsertChecked(const ads_name entity, const AAR_LAYERC& layerDefinitions, const double* overridePoint,
                                  int overrideMode, const char* familyFilter, DisExportTarget* exportTarget);

// The side flag ($16) at the rotation: strictly between the class's thresholds the object faces
// the other way, and a mirrored one the other way again.
double sideFlag(int objectClass, double rotation, bool mirrored);

// Erases an anonymous block of the working drawing that no block reference names any more;
// false when it is still used, named or missing.
bool purgeUnreferencedAnonymousBlock(const std::string& name);
