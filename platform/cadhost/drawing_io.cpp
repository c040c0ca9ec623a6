#include "cadhost/drawing_io.h"

namespace cadhost {

// The platform's DXF reader of a whole database is not on this branch yet; until it is wired
// here, opening a drawing file reports that plainly.
OdDbDatabasePtr readDxfDrawing(const std::string& path, std::string& error)
{
    error = "cannot open the drawing " + path + ": this build has no DXF reader";
    return OdDbDatabasePtr();
}

bool writeDxfDrawing(OdDbDatabase* db, std::ostream& out, std::string& error)
{
    (void)db;
    (void)out;
    error = "this build has no DXF writer";
    return false;
}

}  // namespace cadhost
