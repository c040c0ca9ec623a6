/*
 * Looks up, creates and updates layers in the database that commands work on. Lookups read that
 * database directly, while linetypes are loaded and layers created by passing the host a command
 * as a resbuf list. ensureLayerExists either creates a missing layer at once or hands back its
 * description. Collected descriptions go to applyLayerSpecs once the layers exist. Both paths try
 * to load the linetype before setting up the layer that uses it.
 */
#include "projectdata/layers.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "common/hostutil.h"
#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"

OdDbDatabase* storeyWorkingDatabase() { return getWorkingDatabase(); }

std::vector<std::string> layerTableNames()
{
    std::vector<std::string> names;
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return names;
    OdDbObjectPointer<OdDbLayerTable> table(db->getLayerTableId(), OdDb::kForRead);
    if (!table.object()) return names;
    for (const OdDbObjectId& id : table->recordIds()) {
        if (!id.isValid() || id.isErased()) continue;
        OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForRead);
        if (rec.object()) names.push_back(rec->getName());
    }
    return names;
}

namespace {

int readShortSetting(int index, int fallback)
{
    int v = 0;
    return getSetupShort(index, v) ? v : fallback;
}

// Appends to a dummy head on the stack, so the first node needs no special case and an empty
// argument list gives null. The caller owns the returned nodes and releases them.
resbuf* commandList(const std::vector<LayerCommandArg>& args)
{
    resbuf head{};
    resbuf* tail = &head;
    for (const LayerCommandArg& a : args) {
        resbuf* rb = nullptr;
        switch (a.kind) {
        case LayerCommandArg::Text:
            rb = odutNewRb(RTSTR);
            // The node gets its own heap copy, terminator included (size + 1), so the list does
            // not depend on the argument's std::string.
            rb->resval.rstring = static_cast<char*>(std::malloc(a.text.size() + 1));
            std::memcpy(rb->resval.rstring, a.text.c_str(), a.text.size() + 1);
            break;
        case LayerCommandArg::Real:
            rb = odutNewRb(RTREAL);
            rb->resval.rreal = a.real;
            break;
        case LayerCommandArg::Int:
            rb = odutNewRb(RTSHORT);
            rb->resval.rint = static_cast<short>(a.integer);
            break;
        }
        tail->rbnext = rb;
        tail = rb;
    }
    return head.rbnext;
}

// Runs a host command with CMDECHO and REGENMODE at 0.
void runQuietly(const std::vector<LayerCommandArg>& args)
{
    SysVarScope echo("CMDECHO", 0);
    SysVarScope regen("REGENMODE", 0);
    resbuf* list = commandList(args);
    // The command's result is not looked at; a caller that must know whether it worked checks the
    // drawing afterwards, as loadLinetypeFromFile does.
    gcedCmd(list);
    odutRelRb(list);
}

} // namespace

bool loadLinetypeFromFile(const std::string& linetype)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db || linetype.empty()) return false;
    // Looking first limits the host command to linetypes the drawing lacks; the same lookup after
    // the command tells whether the load worked.
    if (!db->getLinetypeId(linetype).isNull()) return true;
    auto text = [](std::string s) { return LayerCommandArg{LayerCommandArg::Text, std::move(s), 0.0, 0}; };
    runQuietly({text("_-LINETYPE"), text("_Load"), text(linetype), text(kLinetypeFile), text("")});
    if (!db->getLinetypeId(linetype).isNull()) return true;
    gcutPrintf("\nTipo di linea %s non trovato in %s", linetype.c_str(), kLinetypeFile);
    return false;
}

bool ensureLayerExists(std::string& name, const AAR_LAYERC& table, bool storeySuffix, double level, bool viewModeCheck,
                       LayerSpec* spec)
{
    LayerRequest req;
    req.storeySuffix = storeySuffix;
    req.level = level;
    req.layerQp = readShortSetting(kSetupEDFXLAYERQP, 0) != 0;
    req.viewModeCheck = viewModeCheck;
    req.modelSpace = sysVarInt("TILEMODE") != 0;
    // The stored setting counts only in model space with the view-mode check on; otherwise, or
    // when it cannot be read, 69 is passed.
    req.vxdState = viewModeCheck && req.modelSpace ? readShortSetting(kSetupVXDSTATE, 69) : 69;
    LayerSpec described = describeLayer(table, name, req, layerTableNames());
    // The caller's name is replaced before it is validated, so it holds the resolved name even
    // when false is returned.
    name = described.name;
    if (name.empty() || gcdbSNValid(name.c_str(), 0) != RTNORM) {
        gcutPrintf("\nNome del layer non valido:%s", name.c_str());
        return false;
    }
    if (!described.needsCreating) {
        if (spec) spec->needsCreating = false;
        return true;
    }
    // With a spec the creation is left to the caller. applyLayerSpecs skips names that are not in
    // the layer table, so the layer must be created before the spec is applied.
    if (spec) {
        *spec = described;
        return true;
    }
    // The colour and the lineweight are set whatever becomes of the linetype.
    if (!loadLinetypeFromFile(described.linetype)) described.linetype.clear();
    runQuietly(layerCreationCommand(described));
    return true;
}

void applyLayerSpecs(const std::vector<LayerSpec>& specs)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return;
    // Linetypes first: loading one runs a host command on the linetype table.
    std::set<std::string> tried;
    // A linetype shared by several specs is tried once, so a failed load also prints its message
    // once.
    for (const LayerSpec& s : specs)
        if (tried.insert(s.linetype).second) loadLinetypeFromFile(s.linetype);
    OdDbObjectPointer<OdDbLayerTable> layers(db->getLayerTableId(), OdDb::kForWrite);
    if (!layers.object()) return;
    for (const LayerSpec& s : specs) {
        OdDbObjectId id = db->getLayerId(s.name);
        if (id.isNull() || id.isErased()) continue;
        OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForWrite);
        if (!rec.object()) continue;
        // A linetype that could not be loaded leaves the layer's own; the rest is set all the same.
        OdDbObjectId ltype = db->getLinetypeId(s.linetype);
        if (!ltype.isNull()) rec->setLinetypeObjectId(ltype);
        rec->setColorIndex(static_cast<int16_t>(s.colour));
        rec->setLineWeight(static_cast<OdDb::LineWeight>(s.lineweight));
        rec->setIsOff(s.off);
    }
}

OdDbObjectId currentFloatingViewportId()
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db || sysVarInt("TILEMODE") != 0) return OdDbObjectId();
    int number = sysVarInt("CVPORT");
    if (number == 1) return OdDbObjectId();
    OdDbObjectPointer<OdDbBlockTableRecord> space(db->getPaperSpaceId(), OdDb::kForRead);
    if (!space.object()) return OdDbObjectId();
    // Entities that do not open as a viewport are passed over; when no number matches CVPORT, the
    // null id below is returned.
    for (const OdDbObjectId& id : space->entityIds()) {
        OdDbObjectPointer<OdDbViewport> vp(id, OdDb::kForRead);
        if (vp.object() && vp->number() == number) return id;
    }
    return OdDbObjectId();
}
