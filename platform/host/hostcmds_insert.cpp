// Host command on inserts and blocks: -INSERT.
#include <string>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/gcdb.h"
#include "host/entparts.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace gch::detail {
// Carries out -INSERT: the block answer becomes a block record id, the point, scales and angle are
// asked, and a block reference is built from them for model space. A block the drawing lacks, or
// one given as name=path, is first brought in from a drawing file through the reader and the two
// functions declared here. An answer after "*" then takes a path that leaves only the exploded
// pieces; the others take a path that also makes attributes. Model space changes only after the
// last question, but a block read from a file is already defined by then, even if a later question
// is cancelled.
const GchDrawingReader& drawingReader();
bool blockFromDrawing(OdDbDatabase* src, OdDbDatabase* dst, const std::string& name);
bool redefineBlockFromDrawing(OdDbDatabase* src, OdDbDatabase* dst, const std::string& name);
} // namespace gch::detail

namespace {

// The block of an -INSERT answer: "name", "path", "name=path" (defined again from the file)
// or any of them after "*" (the pieces are inserted, not the block).
int insertBlockId(OdDbDatabase* db, std::string name, OdDbObjectId& btrId, bool& exploded)
{
    // The star comes off before the "=" is looked for, so both forms combine: "*door=parts/d2.dwg"
    // sets exploded, names the block "door" and looks for "parts/d2.dxf".
    exploded = !name.empty() && name[0] == '*';
    if (exploded) name.erase(0, 1);
    std::string blockName = name;
    auto eq = name.find('=');
    const bool redefine = eq != std::string::npos;
    if (redefine) blockName = name.substr(0, eq);
    // An answer may be a path, so the title is what is checked and looked up as a block name,
    // while the file search below still uses the full text.
    blockName = gch::fileTitle(blockName);
    if (blockName.empty() || gcdbSNValid(blockName.c_str(), 0) != RTNORM) {
        gch::hostWrite("\nInvalid block name.");
        return RTERROR;
    }
    // A null id sends a redefinition to the file even when the block exists. Without "=", the
    // drawing's own definition wins and no file is looked for.
    btrId = redefine ? OdDbObjectId() : db->getBlockId(blockName);
    if (btrId.isNull()) {
        // A drawing file on the support path: its DXF file beside the name given.
        std::string file = redefine ? name.substr(eq + 1) : name;
        // A dot counts as the start of an extension only after the last slash: "lib.v2/door"
        // becomes "lib.v2/door.dxf", "door.dwg" becomes "door.dxf", and "door.dxf" stays.
        auto fdot = file.rfind('.');
        auto fslash = file.find_last_of("/\\");
        if (fdot == std::string::npos || (fslash != std::string::npos && fdot < fslash))
            file += ".dxf";
        else if (odEqualNoCase(file.substr(fdot), ".dwg"))
            file = file.substr(0, fdot) + ".dxf";
        std::string path;
        const GchDrawingReader& reader = gch::detail::drawingReader();
        if (gcedFindFile(file.c_str(), path) == RTNORM && reader) {
            OdDbDatabasePtr src;
            // The id is looked up again only after both the read and the copy succeeded; otherwise
            // it stays null and the "not found" message below reports it.
            if (reader(path, src) && src &&
                (redefine ? gch::detail::redefineBlockFromDrawing(src.get(), db, blockName)
                          : gch::detail::blockFromDrawing(src.get(), db, blockName)))
                btrId = db->getBlockId(blockName);
        } else if (redefine) {
            gch::hostWrite("\nCannot find " + file + ".");
            return RTERROR;
        }
    }
    if (btrId.isNull()) {
        gch::hostWrite("\nBlock \"" + blockName + "\" not found.");
        return RTERROR;
    }
    return RTNORM;
}

// A scale answer; Enter gives the default.
int scaleFactor(const char* prompt, double def, double& out)
{
    // Enter is turned into RTNORM with the default filled in, so callers treat every status but
    // RTNORM as a reason to stop.
    int st = gcedGetReal(prompt, &out);
    if (st == RTNONE) out = def;
    return st == RTNONE ? RTNORM : st;
}

// The scale factors of an insert: one for all axes when its pieces are inserted, else X and Y
// (Z follows X) or, after XYZ, all three.
int askScales(bool exploded, double& sx, double& sy, double& sz)
{
    int st;
    if (exploded) {
        if ((st = scaleFactor("\nSpecify scale factor for XYZ axes <1>: ", 1, sx)) != RTNORM) return st;
        sy = sz = sx;
        return RTNORM;
    }
    gcedInitGet(0, "Corner XYZ");
    st = gcedGetReal("\nEnter X scale factor, specify opposite corner, or [Corner/XYZ] <1>: ", &sx);
    // A keyword arrives only as a status; its text has to be fetched separately. "Corner" is the
    // other keyword offered, and it ends the command with the message.
    if (st == RTKWORD) {
        std::string kw;
        gcedGetInput(kw);
        if (kw != "XYZ") {
            gch::hostWrite("\nOnly typed scale factors are accepted here.");
            return RTERROR;
        }
        // X is asked first because its value is the default of the other two: 2, Enter, 5 gives
        // (2, 2, 5). The chain stops at the first answer that fails, with st holding its status.
        if ((st = scaleFactor("\nSpecify X scale factor <1>: ", 1, sx)) != RTNORM ||
            (st = scaleFactor("\nSpecify Y scale factor <use X scale factor>: ", sx, sy)) != RTNORM ||
            (st = scaleFactor("\nSpecify Z scale factor <use X scale factor>: ", sx, sz)) != RTNORM)
            return st;
        return RTNORM;
    }
    if (st == RTNONE)
        sx = 1;
    else if (st != RTNORM)
        return st;
    if ((st = scaleFactor("\nEnter Y scale factor <use X scale factor>: ", sx, sy)) != RTNORM) return st;
    // Z follows X even when Y differs: X 2 and Y 3 give (2, 3, 2).
    sz = sx;
    return RTNORM;
}

// The pieces of a reference instead of the reference: it is exploded as a member of the
// drawing, then erased.
int insertPieces(OdDbDatabase* db, OdDbBlockReference* ref)
{
    OdDbObjectPointer<OdDbBlockTableRecord> space(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbObjectId rid;
    if (!space.object() || space->appendOdDbEntity(rid, ref) != eOk) return RTERROR;
    std::vector<OdDbEntityPtr> pieces;
    // The result is kept rather than returned at once, so the reference is erased and closed even
    // when the explosion fails and never stays in model space.
    const bool ok = ref->explode(pieces) == eOk;
    ref->erase(true);
    ref->close();
    if (!ok) return RTERROR;
    for (const OdDbEntityPtr& piece : pieces) {
        OdDbObjectId nid;
        // A piece the space refuses is skipped; the others still go in and the command still ends
        // normally.
        if (space->appendOdDbEntity(nid, piece.get()) == eOk) piece->close();
    }
    return RTNORM;
}

int cmdInsert()
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    std::string name;
    if (gcedGetString(1, "\nEnter block name or [?]: ", name) != RTNORM || name.empty()) return RTCAN;
    OdDbObjectId btrId;
    bool exploded = false;
    if (int st = insertBlockId(db, name, btrId, exploded); st != RTNORM) return st;
    double p[3];
    if (gcedGetPoint(nullptr, "\nSpecify insertion point or [Basepoint/Scale/X/Y/Z/Rotate]: ", p) != RTNORM)
        return RTCAN;
    double sx = 1, sy = 1, sz = 1, rot = 0;
    int st = askScales(exploded, sx, sy, sz);
    if (st != RTNORM) return st;
    // The insertion point is the base point of the angle. Enter is no failure here: it gives
    // rotation 0.
    st = gcedGetAngle(p, "\nSpecify rotation angle <0>: ", &rot);
    if (st == RTCAN || st == RTERROR) return st;
    if (st == RTNONE) rot = 0;
    // One test covers every path through askScales, before a reference exists. A zero factor would
    // flatten the block and give a transform without an inverse.
    if (sx == 0 || sy == 0 || sz == 0) {
        gch::hostWrite("\nA scale factor cannot be zero.");
        return RTERROR;
    }
    OdSmartPtr<OdDbBlockReference> ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(btrId);
    ref->setPosition(OdGePoint3d(p[0], p[1], p[2]));
    ref->setScaleFactors(OdGeVector3d(sx, sy, sz));
    ref->setRotation(rot);
    ref->setLayer(db->getCLAYER());
    // The pieces path leaves here, after the layer is set but before colour and attributes, which
    // are only given to a reference that stays.
    if (exploded) return insertPieces(db, ref.get());
    ref->setColor(db->getCECOLOR());
    // Attribute values: asked in order when ATTREQ is on, the defaults otherwise.
    std::vector<OdSmartPtr<OdDbAttribute>> atts;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> btr(btrId, OdDb::kForRead);
        if (!btr.object()) return RTERROR;
        // The transform is taken after position, scales and rotation are set, since it is made
        // from them and places each attribute.
        OdGeMatrix3d xf = ref->blockTransform();
        for (const OdDbObjectId& id : btr->entityIds()) {
            OdDbObjectPointer<OdDbAttributeDefinition> def(id, OdDb::kForRead);
            // Entities of the block that are not attribute definitions give no object here.
            // Constant attributes have no value of their own per insert, so both are passed over.
            if (!def.object() || def->isConstant()) continue;
            OdSmartPtr<OdDbAttribute> att = OdDbAttribute::createObject();
            att->setAttributeFromBlock(def.object(), xf);
            if (gch::sysVarInt("ATTREQ") != 0) {
                std::string value;
                // The tag stands in for an empty prompt: tag NUM with text 1 asks "NUM <1>: ".
                std::string prompt =
                    "\n" + (def->prompt().empty() ? def->tag() : def->prompt()) + " <" + def->textString() + ">: ";
                // Cancelling here is still without trace in model space, as the reference has not
                // been appended yet. An empty answer leaves the text set from the definition.
                if (gcedGetString(1, prompt.c_str(), value) != RTNORM) return RTCAN;
                if (!value.empty()) att->setTextString(value);
            }
            atts.push_back(att);
        }
    }
    OdDbObjectPointer<OdDbBlockTableRecord> space(db->getModelSpaceId(), OdDb::kForWrite);
    OdDbObjectId rid;
    if (!space.object() || space->appendOdDbEntity(rid, ref.get()) != eOk) return RTERROR;
    // The attributes wait in the list until now because they are attached to a reference that is
    // already a member of the drawing.
    for (auto& att : atts) gch::detail::appendAttributeKeepingProperties(ref.get(), att.get());
    ref->close();
    return RTNORM;
}

struct Installer {
    Installer() { gch::registerHostCommand("-INSERT", cmdInsert); }
};
// Constructing this object during static initialisation registers the command; no other call is
// needed.
const Installer gInstaller;

} // namespace
