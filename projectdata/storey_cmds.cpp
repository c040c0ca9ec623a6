/*
 * Carries out the interactive work on whole storeys and on the height of objects. The storey
 * operations start from a picked object whose floor level is read first; a failed pick or an
 * object without a level ends them before anything changes. That level then becomes the current
 * one, switches storeys off, or gathers the layers whose entities are handed to a host command.
 * Where the storey table is needed, its drawing object is opened for the operation and closed on
 * the way out. The height changes skip the storey table and act on the selected entities directly.
 */
#include "projectdata/storey_cmds.h"

#include <cmath>
#include <set>

#include "common/sysvars.h"
#include "projectdata/wallutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/storey_layer.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/panes.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "projectdata/view_modes.h"

namespace {

const char* const kNoStoreyFromPick = "\nL'oggetto selezionato non individua un piano";

// The commands that need the storey-layer scheme refuse to run without it.
bool schemeRefused()
{
    if (!storeyLayerQp()) return false;
    gcutPrintf("\nNon è possibile usare questo comando con il sistema multipiano disattivato");
    return true;
}

// Picks an object and gives its floor level; false (with the message) when it has none.
bool pickFloorLevel(const char* prompt, double& level)
{
    ads_name ent;
    double pt[3];
    if (gcedEntSel(prompt, ent, pt) != RTNORM) return false;
    // Zero means that no level was found and brings the message; a failed pick above stays silent.
    if (!(getEntityFloorLevel(ent, level, nullptr, false) != 0)) {
        gcutPrintf("%s", kNoStoreyFromPick);
        return false;
    }
    return true;
}

void translateZ(const OdDbObjectId& id, double dz)
{
    OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForWrite);
    if (ent.object()) ent->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, dz)));
}

} // namespace

std::vector<OdDbObjectId> entitiesOfStorey(double level)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return {};
    EDFX_PIANI* piani = openPianiObject(true);
    AA_PIANO storey;
    storey.level = level;
    // The row is copied so that the storey object can be closed before the layers are gone
    // through. Without a row the copy lists no layers, and only layer names can match.
    if (piani) {
        if (const AA_PIANO* s = findStoreyAtLevel(piani->storeys(), level)) storey = *s;
        piani->close();
    }
    const bool qp = storeyLayerQp();
    std::set<OdDbObjectId> layers;
    for (const std::string& name : layerTableNames()) {
        double l = 0.0;
        bool listed = false;
        for (const std::string& n : storey.layers) listed = listed || equalsNoCase(n, name);
        // Both tests are needed: a listed layer may bear any name, and a storey layer need not be
        // listed. For level 300, a listed WALLS and a layer whose name reads as 300 both go in.
        if (listed || (parseStoreyLayerName(name, l, nullptr, qp) && l == level)) layers.insert(db->getLayerId(name));
    }
    return entitiesOnLayers(layers);
}

void makeStoreyCurrentFromPick()
{
    double level = 0.0;
    if (!pickFloorLevel("\nSelezionare oggetto del piano da rendere corrente:", level)) return;
    setSetupReal(kSetupSQPAV, level);
    refreshStoreyStatusBarPanes();
}

void switchStoreyOffFromPick()
{
    double level = 0.0;
    if (!pickFloorLevel("\nSelezionare oggetto del piano da disattivare:", level)) return;
    double current = 0.0;
    getSetupReal(kSetupSQPAV, current);
    // The alert only informs; the storey is switched off after it all the same.
    if (std::fabs(level - current) < gTolerance) gcedAlert("Attenzione, verrà disattivato il piano corrente");
    EDFX_PIANI* piani = openPianiObject(false);
    if (!piani) return;
    AAR_PIANI& table = piani->storeysForWrite();
    // A storey that only its layers know of (not yet in the table) is switched off all the same.
    bool known = false;
    // ensureStoreyAtLevel compares exactly, so without this check a level a hair away from an
    // existing row would get a second row.
    for (const AA_PIANO& s : table) known = known || std::fabs(s.level - level) < gTolerance;
    if (!known) ensureStoreyAtLevel(table, level);
    for (AA_PIANO& s : table)
        if (std::fabs(s.level - level) < gTolerance) s.on = 0;
    // TILEMODE is non-zero on the model tab, where the layers themselves are frozen and a
    // regeneration follows. In a layout the layer records are left alone here and the state goes
    // through the viewport call.
    if (sysVarInt("TILEMODE") != 0) {
        applyStoreyStatesToLayers(table);
        gcedCommand(RTSTR, "_REGEN", RTNONE);
    } else {
        for (const AA_PIANO& s : table)
            if (std::fabs(s.level - level) < gTolerance) applyToCurrentViewport(s, table);
    }
    // `table` refers into the opened object, so the close has to come after its last use.
    piani->close();
}

// ---- commands ----

void cmdPCORRENTE()
{
    if (schemeRefused()) return;
    makeStoreyCurrentFromPick();
}

void cmdDISPIANO()
{
    if (schemeRefused()) return;
    switchStoreyOffFromPick();
}

void cmdSELPIANO()
{
    if (schemeRefused()) return;
    double level = 0.0;
    if (!pickFloorLevel("\nSelezionare un oggetto appartenente al piano da selezionare:", level)) return;
    {
        EDFX_PIANI* piani = openPianiObject(false);
        if (!piani) return;
        // Exact comparison: a level known only from layer names has no row and ends the command
        // without a selection.
        const bool known = findStoreyAtLevel(piani->storeys(), level) != nullptr;
        piani->close();
        if (!known) return;
    }
    const std::vector<OdDbObjectId> ids = entitiesOfStorey(level);
    gcedInitGet(0, "Sposta Copia");
    std::string kw;
    int st =
        gcedGetKword("\nInvio per creare solo il gruppo di selezione Precedente oppure opzioni [Sposta/Copia]:", kw);
    if (st != RTNORM && st != RTNONE) return;
    // Enter returns RTNONE and runs _SELECT, which leaves the entities as the Previous selection
    // set.
    const char* command = st == RTNONE ? "_SELECT" : equalsNoCase(kw, "Sposta") ? "_MOVE" : "_COPY";
    ads_name ss;
    makeSelectionSet(ids, ss);
    {
        SysVarScope echo("CMDECHO", 0);
        // The empty string ends object selection, so _MOVE or _COPY goes on to ask the user for
        // its points.
        gcedCommand(RTSTR, command, RTPICKS, ss, RTSTR, "", RTNONE);
    }
    gcedSSFree(ss);
}

void cmdCZ()
{
    double amount = 0.0;
    // Enter and zero are refused, but a negative amount is accepted and lowers the objects.
    gcedInitGet(RSG_NONULL | RSG_NOZERO, nullptr);
    if (gcedGetReal("\nAmmontare della traslazione:", &amount) != RTNORM) return;
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids) != RTNORM) return;
    for (const OdDbObjectId& id : ids) translateZ(id, amount);
}

void cmdQZ()
{
    double z = 0.0;
    // Zero stays allowed here, since it is a valid target height.
    gcedInitGet(RSG_NONULL, nullptr);
    if (gcedGetReal("\nQuota Z dove posizionare le entità:", &z) != RTNORM) return;
    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids) != RTNORM) return;
    for (const OdDbObjectId& id : ids) {
        ads_name name;
        gcdbGetAdsName(name, id);
        resbuf* list = gcdbEntGetX(name, nullptr);
        if (!list) continue;
        std::string type;
        for (const resbuf* rb = list; rb; rb = rb->rbnext)
            if (rb->restype == 0 && rb->resval.rstring) type = rb->resval.rstring;
        const bool arc = equalsNoCase(type, "ARC") || equalsNoCase(type, "CIRCLE");
        const bool line = equalsNoCase(type, "LINE");
        if (arc || line) {
            // A line gets z at both ends and so becomes horizontal; an arc or circle needs only
            // its centre changed.
            for (resbuf* rb = list; rb; rb = rb->rbnext)
                if (rb->restype == 10 || (line && rb->restype == 11)) rb->resval.rpoint[2] = z;
            gcdbEntMod(list);
        } else if (equalsNoCase(type, "INSERT")) {
            double insZ = 0.0;
            for (const resbuf* rb = list; rb; rb = rb->rbnext)
                if (rb->restype == 10) insZ = rb->resval.rpoint[2];
            // An insert is moved as a whole by the difference: from 300 to a target of 280 it
            // shifts by -20. Types other than these four are left as they are.
            translateZ(id, z - insZ);
        }
        odutRelRb(list);
    }
}
