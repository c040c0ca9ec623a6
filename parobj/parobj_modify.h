// Modifying a picked object with new parameters, carried to the other selected objects.
#pragma once

#include <string>

#include "db/resbuf.h"
#include "parobj/context.h"

void modifyParObjs(ParObjContext& context, const ads_name entity);

// After a failed generation: the old object back where it was (an erased INSERT is brought
// back), with the cuts it had made in its walls or roof element.
void restoreObject(const ads_name entity, ParObjContext& context, bool sapriAuto);

// The definition name (the first text of the object's parameters) and its class (the 16-bit
// item two places after it, 0 without one); false when the object names no definition.
bool readParObjIdentity(const ads_name entity, std::string& name, int& objectClass);
