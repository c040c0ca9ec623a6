// Blocks inserted in blocks: a cycle check for drawings that are read, and the extents of a
// block with its nested references, each block counted once (no recursion, bounded depth).
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "db/OdDbObjectId.h"
#include "ge/OdGeExtents3d.h"

class OdDbDatabase;

// How deep references may nest in every walk over nested blocks (as deep as drawing goes);
// deeper ones are left out.
constexpr int kOdDbMaxBlockNesting = 64;

// A block that inserts itself, directly or through others, as "A -> B -> A"; empty when there is
// none. References are followed from every block, model and paper space included. A caller that
// knows which blocks hold references (a reader) names them in holders: the others are not walked.
std::string odDbFindBlockCycle(OdDbDatabase* db, const std::unordered_set<OdDbObjectId>* holders = nullptr);

// The extents of a block's entities in its own coordinates, nested references included. Blocks
// already in memo are not walked again; a reference back into a block being walked and references
// nested deeper than kOdDbMaxBlockNesting add nothing (truncated is then set).
struct OdDbBlockExtentsMemo {
    std::unordered_map<OdDbObjectId, OdGeExtents3d> extents;
    bool truncated = false;
};
const OdGeExtents3d& odDbBlockExtents(const OdDbObjectId& block, OdDbBlockExtentsMemo& memo);
