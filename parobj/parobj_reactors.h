// What the object reactors do: while a command runs the database reactor notes each erased
// opening, pillar, roof accessory, stair symbol and stair (and, during a stretch, each stretched
// dimension) in one queue; when the command ends the editor reactor mends the walls, roof
// elements and dimensions for them, newest record first. The frame's reactors forward here.
#pragma once

#include <vector>

#include "common/vertexlist.h"
#include "db/OdDbDatabase.h"
#include "db/resbuf.h"
#include "walls/faces/apertura.h"

// The reactors' own kinds beside the object classes.
inline constexpr int kRepairStretchedDimension = -100;
inline constexpr int kRepairStairOpening = -500;

// One queued object: the record (kind, entity name, level; for openings everything the tag
// xdata held) and, for roof and stair openings and pillars, the ring or outline.
struct PendingRepair {
    AperturaTag* tag = nullptr;
    VertexNode* ring = nullptr;
    bool edge = false;
};

// The queue, oldest record first (repairs walk it from the back). Shared by all drawings.
const std::vector<PendingRepair>& pendingRepairs();
void freePendingRepairs();

// The host's edit commands that the reactors repair after (erase, stretch, move, rotate and
// copy in English, with underscore, Italian and German), and the stretch commands alone;
// compared without regard to case.
bool isRepairEditCommand(const char* name);
bool isStretchCommand(const char* name);

// The wall faces among `faces` (an empty name is none) get their 3-D faces again where a 3-D
// model is registered, together, in their order; a face the edit erased is skipped.
void regenerateFacades(const ads_name* faces, int count, double level);

// The object is a dimension.
bool isDimensionObject(const OdDbObject* object);

// Database notifications. An opening that the host's MOVE or ROTATE opens, or that its COPY
// appends, is put in its new place when the command ends.
void parObjObjectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object);
void parObjObjectAppended(const OdDbDatabase* db, const OdDbObject* object);
void parObjObjectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased);
void parObjObjectModified(const OdDbDatabase* db, const OdDbObject* object);

// Who ran a command, as the frame tells it.
enum class CommandOrigin {
    Host,   // the host's own command
    Module, // a command of the module: it mends its own walls and roofs
};
// Editor notifications; `view` marks the view-point commands, after which the queue is left
// alone. The end of a cancelled or failed command is handled as its end.
void parObjCommandWillStart(const char* name);
void parObjCommandEnded(const char* name, CommandOrigin origin, bool view);
