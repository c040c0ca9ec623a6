// The hatch of a HATCH record, made once the object's block exists: the hatch service fills the
// boundary in its own plane and the hatch is moved into the block.
#pragma once

#include <string>

#include "parobj/context.h"
#include "parobj/dis_cache.h"

// 1 made; 0 nothing made (a degenerate boundary, an unknown pattern, a bad scale or a pattern
// too dense, each but the first with its message); -1 when the block cannot take it. Whether
// a pattern can be filled is asked once per cache.
int buildDisHatch(const DisDeferredHatch& hatch, const std::string& blockName, DisGenerationCache* cache = nullptr);
