// The unique codes ($14) of the generic schedule objects of a drawing: an index per drawing
// built on the first question and kept up to date by a watch on the drawing (appends, erases,
// changes, undo and redo), so that checking a new object's code does not read every object.
#pragma once

#include <string_view>
#include <vector>

#include "db/OdDbDatabase.h"

// The objects of the working drawing whose code equals `code` without regard to case, in id
// order (what a whole-drawing selection of the schedule application would find).
std::vector<OdDbObjectId> objectsWithCode(std::string_view code);
