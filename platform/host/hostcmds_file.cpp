// Host commands that write drawing files: SAVEAS and WBLOCK.
#include <filesystem>
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace gch::detail {
// The writer is a callable that may be empty, so it has to be tested before the call, as save()
// does.
const GchDrawingWriter& drawingWriter();
bool entitiesToDrawing(const std::vector<OdDbObjectId>& ids, OdDbDatabase* dst, const OdGePoint3d& base);
// Defined in hostcmds_edit.cpp; it fills the list that OOPS reads.
void setLastErased(const std::vector<OdDbObjectId>& ids);
} // namespace gch::detail

namespace {

// Passes database and format to the installed writer. A missing writer and a failed write are both
// reported to the user and give RTERROR, which WBLOCK relies on to keep its objects.
int save(const std::string& path, OdDbDatabase* db, const std::string& format)
{
    const GchDrawingWriter& w = gch::detail::drawingWriter();
    if (!w) {
        gch::hostWrite("\nNo drawing writer is available.");
        return RTERROR;
    }
    if (!w(path, db, format)) {
        gch::hostWrite("\nCannot write " + path + ".");
        return RTERROR;
    }
    return RTNORM;
}

// An existing file is replaced only when the user says so (EXPERT 2 and more do not ask).
int confirmReplace(const std::string& path)
{
    // The error code overload does not throw; a path that cannot be checked counts as not
    // existing, and the write goes ahead without a question.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || gch::sysVarInt("EXPERT") >= 2) return RTNORM;
    gcedInitGet(0, "Yes No");
    std::string kw;
    int st = gcedGetKword("\nA drawing with this name already exists.\nDo you want to replace it? [Yes/No] <N>: ", kw);
    if (st == RTNORM && kw == "Yes") return RTNORM;
    // No and Enter both become RTCAN, so callers go on only with RTNORM.
    return st == RTNORM || st == RTNONE ? RTCAN : st;
}

// Asks for format, version and path, then hands them to save(). The format is a plain string:
// answering _DXF, then V, then _2004 gives "DXF 2004", and without a version it is just "DXF".
int cmdSaveas()
{
    OdDbDatabase* db = gchWorkingDatabase();
    std::string fmt, ans, version, path;
    if (gcedGetString(0, "\nEnter file format [R14/2000/2004/2007/2010/2013/DXF/Template] <2013>: ", fmt) != RTNORM)
        return RTCAN;
    std::string f = fmt;
    // A leading underscore marks a keyword in its language-independent form and is not part of the
    // name.
    if (!f.empty() && f[0] == '_') f.erase(0, 1);
    if (odEqualNoCase(f, "DXF")) {
        for (;;) {
            if (gcedGetString(0, "\nSpecify decimal places of accuracy (0 to 16) or [Binary/Version] <16>: ", ans) !=
                RTNORM)
                return RTCAN;
            std::string a = !ans.empty() && ans[0] == '_' ? ans.substr(1) : ans;
            if (odEqualNoCase(a, "V") || odEqualNoCase(a, "Version")) {
                if (gcedGetString(0, "\nEnter version [R12/2000/2004/2007/2010/2013] <2013>: ", version) != RTNORM)
                    return RTCAN;
                if (!version.empty() && version[0] == '_') version.erase(0, 1);
                // After a version the accuracy question comes again; any other answer, Enter
                // included, ends the loop.
                continue;
            }
            break;
        }
        f = version.empty() ? "DXF" : "DXF " + version;
    }
    // The 1 lets the input contain spaces, so paths with blanks can be typed.
    if (gcedGetString(1, "\nSave drawing as: ", path) != RTNORM || path.empty()) return RTCAN;
    // A name without an extension is a drawing file all the same.
    if (std::filesystem::path(path).extension().empty()) path += ".dxf";
    if (int st = confirmReplace(path); st != RTNORM) return st;
    return save(path, db, f);
}

// Writes the whole drawing, a named block or a fresh selection, depending on the second answer.
// Permission to replace a file is asked first, so a refusal ends the command before anything is
// built or selected.
int cmdWblock()
{
    OdDbDatabase* db = gchWorkingDatabase();
    std::string path, what;
    if (gcedGetString(1, "\nEnter name of output file: ", path) != RTNORM || path.empty()) return RTCAN;
    if (int st = confirmReplace(path); st != RTNORM) return st;
    if (gcedGetString(
            1, "\nEnter name of existing block or [= (block=output file)/* (whole drawing)] <define new drawing>: ",
            what) != RTNORM)
        return RTCAN;
    if (what == "*") return save(path, db, "DXF");
    // A new drawing of selected objects; the objects leave this one (OOPS brings them back).
    double base[3];
    // The new database is held by a smart pointer and is released on every return below, whether
    // or not it was written.
    OdDbDatabasePtr out = OdDbDatabase::createObject(true);
    if (what.empty()) {
        if (gcedGetPoint(nullptr, "\nSpecify insertion base point: ", base) != RTNORM) return RTCAN;
        std::vector<OdDbObjectId> ids;
        if (gchSelectObjects(ids) != RTNORM) return RTCAN;
        if (ids.empty()) {
            gch::hostWrite("\nNothing selected; no file written.");
            return RTERROR;
        }
        gch::detail::entitiesToDrawing(ids, out.get(), OdGePoint3d(base[0], base[1], base[2]));
        int st = save(path, out.get(), "DXF");
        // The objects leave this drawing only after the file has been written; a failed save keeps
        // them in place.
        if (st == RTNORM) {
            std::vector<OdDbObjectId> erased;
            for (const OdDbObjectId& id : ids) {
                OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
                // Only objects that were really erased are listed, so OOPS restores just those.
                if (e.object() && e->erase(true) == eOk) erased.push_back(id);
            }
            gch::detail::setLastErased(erased);
        }
        return st;
    }
    // "=" looks for a block with the same name as the output file; any other text is the block
    // name itself.
    const std::string blockName = what == "=" ? gch::fileTitle(path) : what;
    OdDbObjectId bid = db->getBlockId(blockName);
    if (bid.isNull()) {
        gch::hostWrite("\nBlock \"" + blockName + "\" not found.");
        return RTERROR;
    }
    OdDbObjectPointer<OdDbBlockTableRecord> btr(bid, OdDb::kForRead);
    if (!btr.object()) {
        gch::hostWrite("\nCannot read block \"" + blockName + "\".");
        return RTERROR;
    }
    // Ids and origin are copied out so that the block can be closed before its entities are
    // copied. The block's origin takes the place of the picked base point.
    std::vector<OdDbObjectId> ids = btr->entityIds();
    OdGePoint3d origin = btr->m_origin;
    btr.close();
    gch::detail::entitiesToDrawing(ids, out.get(), origin);
    return save(path, out.get(), "DXF");
}

// Registers both commands from a static object at program start. The unnamed namespace keeps this
// type apart from the Installer in hostcmds_edit.cpp.
struct Installer {
    Installer()
    {
        gch::registerHostCommand("SAVEAS", cmdSaveas);
        gch::registerHostCommand("WBLOCK", cmdWblock);
    }
};
const Installer gInstaller;

} // namespace
