// State of one cadhost run shared by its parts: the drawing, the loaded module and the
// end-of-session requests of QUIT.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbObjectId.h"

namespace cadhost {

// The working drawing of the current document (null before one is opened).
OdDbDatabase* workingDatabase();

// Opens a new drawing from the host's defaults (path empty) or reads a DXF file; it becomes
// the current document's database. false with a message when the file cannot be read.
bool openDrawing(const std::string& path, std::string& error);
// Closes the current drawing (the module gets message 4 first).
void closeDrawing();

// Entities of the drawing made by the host commands, oldest first (selection "L" takes the last).
void noteNewEntity(const OdDbObjectId& id);
OdDbObjectId lastEntity();

// QUIT asks the command loop to stop.
void requestQuit();
bool quitRequested();

// The layer new entities go on (CLAYER when it names a layer of the drawing, else "0").
OdDbObjectId currentLayerId(OdDbDatabase* db);

// Registers LINE, CIRCLE, ARC, PLINE, TEXT, ERASE, MOVE, COPY, ROTATE, -LAYER, -INSERT, SAVE,
// SAVEAS, QUIT and LIST with the host.
void registerDrawingCommands();

// Writes the drawing to path atomically (a temporary file beside it, then a rename).
bool saveDrawingAs(const std::string& path, std::string& error);

} // namespace cadhost
