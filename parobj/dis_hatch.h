// The hatch of a HATCH record, made once the object's block exists: the boundary is taken into
// its own plane, hatched there with the pattern and put back in space into the block.
#pragma once

#include <string>

#include "parobj/context.h"

// 1 made; 0 skipped (no plane, a first edge shorter than 2^-23, or a pattern too dense, which
// prints its message); -1 when the block cannot be opened.
int buildDisHatch(const DisDeferredHatch& hatch, const std::string& blockName);
