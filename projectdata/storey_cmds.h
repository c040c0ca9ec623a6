// Commands on whole storeys and on the floor level of objects: PCORRENTE, DISPIANO, SELPIANO,
// CZ and QZ, and the interactions the floor-level pane reuses.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "db/resbuf.h"

// The entities of the layouts on the layers of the storey at exactly `level`: layers it lists
// and storey layers whose level read from the name equals it. Levels are compared as numbers,
// never through a wildcard built from the level text, so that 12.5 never catches 12.55 or 125.
std::vector<OdDbObjectId> entitiesOfStorey(double level);

// The interactions of PCORRENTE and DISPIANO (also the pane's menu entries).
void makeStoreyCurrentFromPick();
void switchStoreyOffFromPick();
