// Object selection of the host's own commands: picks by point, "#handle", W and C windows,
// ALL, L (last), P (previous), ended by Enter. It stands in for the host's selection sets until
// they are on this branch.
#pragma once

#include <vector>

#include "db/OdDbObjectId.h"
#include "ge/OdGe.h"

namespace cadhost {

// RTNORM (possibly nothing selected) or RTCAN.
int selectObjects(std::vector<OdDbObjectId>& ids);

// The model-space entity nearest to a point within the pick distance (null when none).
OdDbObjectId pickEntity(const OdGePoint3d& pt, double pickDistance);
// The pick distance of the drawing: a small part of its extents.
double pickDistance();
// Entities of model space on thawed layers.
std::vector<OdDbObjectId> selectableEntities();

}  // namespace cadhost
