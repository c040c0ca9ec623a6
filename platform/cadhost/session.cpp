/*
 * Keeps the run's one working drawing, the list of newly made entities and the quit flag, and
 * tells the document, the host's database half and the loaded module when the drawing changes.
 * Opening reads the new drawing first, closes the old one, attaches the new one and then notifies
 * the module; closing notifies first and detaches afterwards.
 */
#include "cadhost/session.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "cadhost/drawing_io.h"
#include "cadhost/module_loader.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "host/docman.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

// The host's database half, when it is part of the build: its commands and entity lists then
// work on this drawing too.
#if __has_include("host/gcdb.h")
#include "host/gcdb.h"
#define CADHOST_HAVE_GCDB 1
#else
#define CADHOST_HAVE_GCDB 0
#endif

namespace fs = std::filesystem;

namespace cadhost {

namespace {
// The owning reference; the document and the host's database half receive the raw pointer and must
// let go of it before this is released.
OdDbDatabasePtr gDb;
std::vector<OdDbObjectId> gNew;
bool gQuit = false;
} // namespace

OdDbDatabase* workingDatabase() { return gDb.get(); }

bool openDrawing(const std::string& path, std::string& error)
{
    // The drawing is read into a local pointer, so a failed read leaves the current drawing open
    // and untouched.
    OdDbDatabasePtr db;
    if (path.empty()) {
        db = OdDbDatabase::createObject(true);
    } else {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            error = "cannot open the drawing " + path + ": no such file";
            return false;
        }
        db = readDxfDrawing(path, error);
        if (!db) return false;
    }
    closeDrawing();
    GcApDocument* doc = gcDocManager->curDocument();
    gDb = db;
    gNew.clear();
    doc->setDatabase(gDb.get());
#if CADHOST_HAVE_GCDB
    gchSetWorkingDatabase(gDb.get());
#endif
    std::string full = path.empty() ? std::string() : fs::absolute(path).lexically_normal().string();
    if (!full.empty()) doc->setFileName(full);
    // The current layer of the drawing is the host's CLAYER.
    {
        OdDbObjectPointer<OdDbLayerTableRecord> layer(gDb->getCLAYER(), OdDb::kForRead);
        if (layer.object()) gch::setSysVarString("CLAYER", layer->getName());
    }
    // Sent last, when the document, its file name and CLAYER already describe the new drawing.
    theModule().send(kLoadDwgMsg);
    return true;
}

void closeDrawing()
{
    if (!gDb) return;
    // Goes out while the drawing is still attached, so the module can still work on it.
    theModule().send(kUnloadDwgMsg);
    GcApDocument* doc = gcDocManager->curDocument();
    if (doc->database() == gDb.get()) doc->setDatabase(nullptr);
#if CADHOST_HAVE_GCDB
    gchSetWorkingDatabase(nullptr);
#endif
    gDb = OdDbDatabasePtr();
    gNew.clear();
}

void noteNewEntity(const OdDbObjectId& id) { gNew.push_back(id); }

OdDbObjectId lastEntity()
{
    // Ids that no longer open are dropped for good on the way to the newest live entity.
    while (!gNew.empty()) {
        OdDbObjectPointer<OdDbEntity> e(gNew.back(), OdDb::kForRead);
        if (e.object()) return gNew.back();
        gNew.pop_back(); // erased since
    }
    return OdDbObjectId();
}

void requestQuit() { gQuit = true; }
bool quitRequested() { return gQuit; }

OdDbObjectId currentLayerId(OdDbDatabase* db)
{
    OdDbObjectId id = db->getLayerId(gch::sysVarString("CLAYER"));
    return id.isNull() ? db->getLayerZeroId() : id;
}

bool saveDrawingAs(const std::string& path, std::string& error)
{
    if (!gDb) {
        error = "no drawing is open";
        return false;
    }
    // The drawing's current layer follows CLAYER.
    gDb->setCLAYER(currentLayerId(gDb.get()));
    if (path == "-") {
        // Standard output is a stream: no temporary, no rename.
        if (!writeDxfDrawing(gDb.get(), std::cout, error)) return false;
        std::cout.flush();
        if (!std::cout) {
            error = "cannot write the drawing to standard output";
            return false;
        }
        // Unlike a save to a file, this leaves the drawing's modified flag alone.
        return true;
    }
    OdDxfError e;
    if (odDxfWriteFile(gDb.get(), path, &e) != eOk) {
        // The 13 characters of "cannot write " are swapped for "cannot save ", so "cannot write
        // a.dxf: disk full" reads "cannot save a.dxf: disk full" instead of stacking two prefixes.
        error = e.message.rfind("cannot write ", 0) == 0 ? "cannot save " + e.message.substr(13)
                                                           : "cannot save " + path + ": " + e.message;
        return false;
    }
    gDb->setModified(false);
    return true;
}

} // namespace cadhost
