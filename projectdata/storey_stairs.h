// Stairs and storeys: a stair is an INSERT carrying "EDFX6$_$MODE_SCALE-" xdata; its floor
// level is that of the storey layers of the parts inside its block.
#pragma once

#include "db/OdDbObjectId.h"

inline constexpr const char* kStairApp = "EDFX6$_$MODE_SCALE-";

bool isStairEntity(const OdDbObjectId& id);
// mode 0: level receives the level of the first part on a storey layer (0 when none).
// mode 1: every part on a storey layer of level e goes to the stair layer (SETSCA_LAYERBASE,
// through the layer definitions) of level newLevel - level + e.
// mode 2: only checks that the host accepts every layer name mode 1 would give (false, with
// the layer message, at the first it refuses); nothing is changed.
// False when the entity is no stair.
bool getOrSetStairFloorLevel(const OdDbObjectId& id, double& level, int mode, double newLevel);
// A copy of the stair INSERT with its own copy of its block (an anonymous block); null id when
// it cannot be made.
OdDbObjectId duplicateStairInsert(const OdDbObjectId& id);
// Raises the two floor levels the stair keeps in its xdata (the 14th and 15th items).
void shiftStairLevels(const OdDbObjectId& id, double dz);
// Floor level of an entity; with `stairs`, a stair answers with the level of its block.
bool floorLevelOfEntity(const OdDbObjectId& id, double& level, bool stairs);
