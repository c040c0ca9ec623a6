/*
 * Shows and hides layers by the wildcard lists on disk, through the layer's off flag in model
 * space and through freezing in the current viewport in a layout. The VXD command and the refresh
 * after a view-point command both go through switchViewMode, which stores the mode and refreshes
 * the panes only once the list has been applied. The two TILEMODE handlers work as a pair: the
 * first saves the old value in the setup, the second compares it with the new one, so they must
 * run in that order.
 */
#include "projectdata/view_modes.h"

#include <cmath>
#include <map>
#include <set>

#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/panes.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"

namespace {

bool wcMatch(std::string_view name, std::string_view wildcard)
{
    // The host wants null-terminated strings, which a string_view does not promise, hence the
    // copies.
    return gcutWcMatch(std::string(name).c_str(), std::string(wildcard).c_str()) == RTNORM;
}

bool findListFile(const std::string& name, std::string& path) { return gcedFindFile(name.c_str(), path) == RTNORM; }

// missingFormat must hold exactly one %s, which receives the Italian "not found" text. The same
// message covers a file that is not found and one that cannot be read.
bool loadVxd(VxdList& list, const char* missingFormat)
{
    std::string path;
    if (!findListFile("VXD.LST", path) || !readVxdListFile(path, list)) {
        gcutPrintf(missingFormat, "Non trovo il File");
        return false;
    }
    return true;
}

void freezeInCurrentViewport(const OdDbObjectIdArray& thaw, const OdDbObjectIdArray& freeze)
{
    OdDbObjectPointer<OdDbViewport> vp(currentFloatingViewportId(), OdDb::kForWrite);
    if (!vp.object()) return;
    if (!thaw.empty()) vp->thawLayersInViewport(thaw);
    if (!freeze.empty()) vp->freezeLayersInViewport(freeze);
}

// Sets the off flag of the layer record, which holds for the whole drawing, not for one viewport.
// A record that cannot be opened is skipped.
void switchLayerOn(OdDbDatabase* db, const std::string& name, bool on)
{
    OdDbObjectPointer<OdDbLayerTableRecord> rec(db->getLayerId(name), OdDb::kForWrite);
    if (rec.object()) rec->setIsOff(!on);
}

// The leading underscore makes the host take the English command name in a localized version too;
// RTNONE ends the argument list.
void runRegen() { gcedCommand(RTSTR, "_REGEN", RTNONE); }

} // namespace

// The value is read back in viewModeSysVarChanged on the return to model space. The three modes
// 50, 51 and 69 fit in 16 bits.
void storeViewMode(int mode) { setSetupShort(kSetupVXDSTATE, static_cast<int16_t>(mode)); }

bool applyViewModeFromVxdList(int modelSpace, int mode, const AAR_PIANI* table)
{
    // CVPORT 1 means that paper space itself is active, so there is no floating viewport to work
    // on.
    if (sysVarInt("CVPORT") == 1) return false;
    VxdList list;
    if (!loadVxd(list, "\n%s:VXD.LST\n")) return false;
    if (!list.hasV2d) {
        gcutPrintf("\nIl file VXD.LST non ha la sezione V2D: vista non cambiata");
        return false;
    }
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return false;
    const std::vector<std::string> names = layerTableNames();
    const auto plan = planViewMode(list, mode, names, wcMatch);

    // The storey table is needed only for a layout viewport, and is opened here only if the caller
    // passed none. table then points into piani, so piani must stay open until the loop below is
    // done.
    EDFX_PIANI* piani = nullptr;
    if (!modelSpace && !table) {
        piani = openPianiObject(true);
        if (piani) table = &piani->storeys();
    }
    const bool qp = storeyLayerQp();
    std::map<double, bool> storeyShown; // one walk of the layer table per level
    // Dereferences table, so it may be called only after table has been tested, as the condition
    // in the loop does.
    auto shown = [&](double level) {
        auto it = storeyShown.find(level);
        if (it == storeyShown.end()) it = storeyShown.emplace(level, isStoreyVisible(*table, 0, level)).first;
        return it->second;
    };
    OdDbObjectIdArray thaw, freeze;
    for (const auto& [name, show] : plan) {
        OdDbObjectId id = db->getLayerId(name);
        if (id.isNull()) continue;
        // Written in plan order, so when two entries name the same layer the last one stands.
        if (modelSpace) {
            OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForWrite);
            if (rec.object()) rec->setIsOff(!show);
            continue;
        }
        // A storey layer listed by no storey follows its storey's state in this viewport.
        double level = 0.0, owner = 0.0;
        // A layer is passed over, neither thawed nor frozen, only if no storey owns it, its name
        // parses as a storey layer and that storey is not shown. The order of the tests matters:
        // parseStoreyLayerName fills level before shown reads it.
        int count = 0;
        if (table && !findStoreysOwningLayer(*table, name, owner, count) &&
            parseStoreyLayerName(name, level, nullptr, qp) && !shown(level))
            continue;
        (show ? thaw : freeze).push_back(id);
    }
    if (piani) piani->close();
    // Without END the model-space switches made stay, as a partly applied mode.
    if (!list.hasEnd) return modelSpace != 0;
    // Reached only for a list with an END line. Without one, the collected ids are dropped and the
    // layout viewport stays as it was.
    if (!modelSpace) freezeInCurrentViewport(thaw, freeze);
    runRegen();
    return true;
}

bool switchViewMode(int mode)
{
    const int tilemode = sysVarInt("TILEMODE");
    if (!applyViewModeFromVxdList(tilemode, mode)) return false;
    // Only a mode chosen in model space is stored, so switching a layout viewport does not alter
    // what model space gets back later.
    if (tilemode) storeViewMode(mode);
    refreshStoreyStatusBarPanes();
    return true;
}

// Reads the list from disk at each call. A missing file gives -1, the same result as a name in
// neither family.
int getLayerFamilyVisibility(const std::string& layerName, int value2d, int value3d)
{
    VxdList list;
    if (!loadVxd(list, "\n%s:VXD.LST")) return -1;
    return ::getLayerFamilyVisibility(list, layerName, value2d, value3d, wcMatch, false);
}

// Derives the state from the layers: a family counts as visible once one of its layers is not
// frozen in the current viewport. With one 2-D layer frozen and another not, visible2d is 1. Both
// outputs stay 0 on an early return.
void getViewportFamilyVisibility(int& visible2d, int& visible3d)
{
    visible2d = visible3d = 0;
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return;
    VxdList list;
    if (!loadVxd(list, "\n%s:VXD.LST")) return;
    OdDbObjectPointer<OdDbViewport> vp(currentFloatingViewportId(), OdDb::kForRead);
    if (!vp.object()) return;
    for (const std::string& name : layerTableNames()) {
        double level = 0.0;
        if (parseStoreyLayerName(name, level, nullptr, false)) continue;
        const bool frozenHere = vp->isLayerFrozenInViewport(db->getLayerId(name));
        // 2 and 3 serve only as tags here, telling which family the name fell into.
        int family = ::getLayerFamilyVisibility(list, name, 2, 3, wcMatch, false);
        if (family == 2 && !frozenHere) visible2d = 1;
        if (family == 3 && !frozenHere) visible3d = 1;
        if ((visible2d && visible3d) || !list.hasEnd) break;
    }
}

void applyToCurrentViewport(const AA_PIANO& storey, const AAR_PIANI& table)
{
    if (sysVarInt("CVPORT") == 1) return;
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return;
    int show2d = 0, show3d = 0;
    getViewportFamilyVisibility(show2d, show3d);
    VxdList list;
    std::string path;
    // A missing list does not stop the storey switch; the family test below is simply left out.
    bool haveList = findListFile("VXD.LST", path) && readVxdListFile(path, list);
    const bool qp = storeyLayerQp();
    OdDbObjectIdArray collected;
    for (const std::string& name : layerTableNames()) {
        double owner = 0.0;
        int count = 0;
        bool listed = findStoreysOwningLayer(table, name, owner, count);
        if (listed && !storey.on && count > 1) continue; // shared with a storey that is on
        if (!layerBelongsToStorey(storey, name, qp)) continue;
        // Only 0 skips the layer. With show2d at 0, a layer of the 2-D family gives 0 and is left
        // alone, while a layer in neither family gives -1 and is still thawed.
        if (storey.on && haveList && ::getLayerFamilyVisibility(list, name, show2d, show3d, wcMatch, false) == 0)
            continue; // its family is hidden in this viewport
        collected.push_back(db->getLayerId(name));
    }
    if (storey.on)
        freezeInCurrentViewport(collected, {});
    else
        freezeInCurrentViewport({}, collected);
}

void toggleLayersFromListFile(const std::string& fileName, const char* prompt)
{
    const bool modelSpace = sysVarInt("TILEMODE") != 0;
    if (!modelSpace && sysVarInt("CVPORT") == 1) {
        gcutPrintf("\nNon è possibile usare questo comando nello spazio carta");
        return;
    }
    // Zero flags let the user answer with Enter, which comes back as RTNONE and counts as off, the
    // default shown in the prompts. Other results, such as cancel, leave the layers unchanged.
    gcedInitGet(0, "On oFf");
    std::string kw;
    int st = gcedGetKword(prompt, kw);
    if (st != RTNORM && st != RTNONE) return;
    const bool on = st == RTNORM && equalsNoCase(kw, "On");
    std::string path;
    std::vector<std::string> wildcards;
    if (!findListFile(fileName, path) || !readLayerListFile(path, wildcards)) {
        gcutPrintf("\n%s:%s\n", "Non trovo il File", fileName.c_str());
        return;
    }
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return;
    OdDbObjectIdArray collected;
    for (const std::string& name : layersMatchingList(wildcards, layerTableNames(), wcMatch)) {
        if (modelSpace) {
            switchLayerOn(db, name, on);
        } else {
            // Ids are gathered first so that the viewport is opened once for all the layers.
            collected.push_back(db->getLayerId(name));
        }
    }
    if (!modelSpace) {
        if (on)
            freezeInCurrentViewport(collected, {});
        else
            freezeInCurrentViewport({}, collected);
    }
}

void refreshViewModeAfterCommand()
{
    int on = 0;
    if (!getSetupShort(kSetupSETMODVISTA, on) || on == 0) return;
    double dir[3] = {0, 0, 1};
    sysVarPoint("VIEWDIR", dir);
    // Only x and y are tested, so (0,0,1) and (0,0,-1) both give plan mode, while a slanted
    // direction such as (1,-1,1) gives 3-D.
    const int mode = std::fabs(dir[0]) < kStoreyLevelEpsilon && std::fabs(dir[1]) < kStoreyLevelEpsilon ? kViewModePlan
                                                                                                        : kViewMode3d;
    switchViewMode(mode);
}

// Must run before the change, while TILEMODE still holds its old value.
void viewModeSysVarWillChange(const char* name)
{
    if (!name || !equalsNoCase(name, "tilemode")) return;
    setSetupShort(kSetupAPPOGGIOCOM, static_cast<int16_t>(sysVarInt("TILEMODE")));
}

void viewModeSysVarChanged(const char* name)
{
    if (!name || !equalsNoCase(name, "tilemode")) return;
    int before = 0;
    getSetupShort(kSetupAPPOGGIOCOM, before);
    const int now = sysVarInt("TILEMODE");
    if (now == before) return;
    EDFX_PIANI* piani = openPianiObject(false);
    if (!piani) return;
    AAR_PIANI& table = piani->storeysForWrite();
    // Leaving model space. The first argument 1 selects the off flags although TILEMODE is now 0;
    // a layer that is off would be hidden in the layout viewports too, so both families are asked
    // for.
    if (before == 1 && now == 0) {
        rebuildFromLayerTable(table);
        thawAllStoreyLayers(table);
        applyViewModeFromVxdList(1, kViewModeBoth, &table);
    } else if (before == 0 && now == 1) {
        applyStoreyStatesToLayers(table);
        // Starts as both families, which stands if no stored mode is written into it.
        int mode = kViewModeBoth;
        getSetupShort(kSetupVXDSTATE, mode);
        applyViewModeFromVxdList(1, mode, &table);
    }
    piani->close();
}

// ---- commands ----

void cmdVXD()
{
    // RSG_NONULL refuses an empty answer, so below, a keyword other than 2d and 3d can only be
    // Entrambe.
    gcedInitGet(RSG_NONULL, "2d 3d Entrambe");
    std::string kw;
    if (gcedGetKword("\nVista [2D/3D/Entrambe]:", kw) != RTNORM) return;
    int mode = equalsNoCase(kw, "2d") ? kViewModePlan : equalsNoCase(kw, "3d") ? kViewMode3d : kViewModeBoth;
    switchViewMode(mode);
}

void cmdVSOLAI() { toggleLayersFromListFile("VLSOLAI.LST", "\nVista solai [On oFf]<oFf>:"); }
void cmdVTETTI() { toggleLayersFromListFile("VLTETTI.LST", "\nVista tetti [On oFf]<oFf>:"); }

bool isViewPointCommand(const char* commandName)
{
    if (!commandName) return false;
    for (const char* name : {"view", "-view", "VPOINT", "DDVPOINT", "_VPOINT", "_DDVPOINT"})
        if (equalsNoCase(commandName, name)) return true;
    return false;
}

// Runs once the command is over, so VIEWDIR already holds the new direction when the mode is
// chosen.
void viewModeCommandEnded(const char* commandName)
{
    if (isViewPointCommand(commandName)) refreshViewModeAfterCommand();
}
