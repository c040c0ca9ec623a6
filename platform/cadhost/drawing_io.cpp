/*
 * Wraps the platform's DXF calls so that a failure comes back as a null pointer or false with a
 * sentence in error; on success error is left untouched.
 */
#include "cadhost/drawing_io.h"

#include <cstdio>

#include "dxf/OdDxf.h"

namespace cadhost {

OdDbDatabasePtr readDxfDrawing(const std::string& path, std::string& error)
{
    OdDbDatabasePtr db;
    OdDxfError e;
    // eOk without a database counts as a failure too, so callers need only test the pointer.
    if (odDxfReadFile(path, db, &e) != eOk || !db) {
        error = "cannot open the drawing " + path + (e.message.empty() ? std::string() : ": " + e.message);
        return OdDbDatabasePtr();
    }
    // Read with something mended: the user is told what.
    for (const std::string& r : e.repairs) std::fprintf(stderr, "cadhost: %s: %s\n", path.c_str(), r.c_str());
    return db;
}

bool writeDxfDrawing(OdDbDatabase* db, std::ostream& out, std::string& error)
{
    if (!db) {
        error = "no drawing to write";
        return false;
    }
    // Built in full before the stream is touched: a failed conversion writes nothing.
    std::string text;
    OdDxfError e;
    if (odDxfWriteText(db, text, &e) != eOk) {
        error = "the drawing could not be written" + (e.message.empty() ? std::string() : ": " + e.message);
        return false;
    }
    out << text;
    if (!out) {
        error = "the drawing could not be written";
        return false;
    }
    return true;
}

} // namespace cadhost
