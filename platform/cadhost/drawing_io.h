// Reading and writing drawing files (DXF) for the console host. The platform's DXF reader and
// writer of a whole database are wired here; the rest of cadhost only calls these two.
#pragma once

#include <ostream>
#include <string>

#include "db/OdDbDatabase.h"

namespace cadhost {

// Reads a DXF file into a new database; null with a message when it cannot be read.
OdDbDatabasePtr readDxfDrawing(const std::string& path, std::string& error);
// Writes the whole database as DXF to a stream; false with a message on failure.
bool writeDxfDrawing(OdDbDatabase* db, std::ostream& out, std::string& error);

} // namespace cadhost
