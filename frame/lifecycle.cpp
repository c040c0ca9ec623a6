/*
 * Sets the module up and takes it down at two levels, once per module load and once per drawing.
 * Loading puts the services in place, then the classes, reactors, commands and menus; unloading
 * closes the dialogs and then withdraws what was registered. Each drawing gets the LISP functions,
 * a database reactor, conversion and clean-up, and a fresh tolerance. The globals keep the objects
 * that unloading must find again, and gServices owns the service objects that the registrations
 * refer to.
 */
#include "frame/lifecycle.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "common/entity_change_watch.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "db/OdDbEntities.h"
#include "drafting/dimension_objects.h"
#include "frame/command_table.h"
#include "frame/context_menu.h"
#include "frame/help.h"
#include "frame/module_classes.h"
#include "frame/reactors.h"
#include "frame/unavailable_commands.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "interchange/cadastral/docfa_collector.h"
#include "interchange/ifc/ifc_object_dialog.h"
#include "parobj/parobj_reactors.h"
#include "parobj/parobj_services.h"
#include "projectdata/host_units.h"
#include "projectdata/panes.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/version5.h"
#include "quantities/opening_schedule.h"
#include "resources/string_table.h"
#include "roofs/falda.h"
#include "roofs/wall_limits.h"
#include "rooms/rooms_services.h"
#include "stairs/handrail_band.h"
#include "views3d/walls3d/model3d.h"
#include "walls/edits/ddmuro.h"
#include "walls/strata/wall_strata.h"
#include "rooms/thermal_export.h"

void* gModuleInstance = nullptr;
int gHostVersionFlag = 0;
EDFXDocReactor* gDocReactor = nullptr;
EDFXUI_MODOBJ* gModObjContextMenu = nullptr;

namespace {

struct LispFunction {
    const char* name;
    int (*handler)();
};

// The row number is the function code the host passes back.
constexpr LispFunction kLispFunctions[] = {
    {"edfxsetvar", &handleLispEdfxsetvar},
    {"edfxgetvar", &handleLispEdfxgetvar},
};
// Bounds the define and undefine loops and the range check in invokeLispFunction, so a new row in
// the table needs no other change here.
constexpr int kLispFunctionCount = static_cast<int>(std::size(kLispFunctions));

// ---- the ASC_BOUNDS clean-up ----

// The 1001 item of an application in an entity list, or null.
const resbuf* appItem(const resbuf* list, const char* app)
{
    // Both the type and the name must match, because every application's section opens with a 1001
    // item. Items without a string are passed over before strcmp sees them.
    for (const resbuf* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == 1001 && rb->resval.rstring && std::strcmp(rb->resval.rstring, app) == 0) return rb;
    return nullptr;
}

// The first text (1000) of that application's xdata, or null when it has none.
const char* firstText(const resbuf* from)
{
    // The walk begins after the 1001 item and ends at the next one, so another application's text
    // is not taken. A null start gives null, while a 1000 item without a string gives an empty
    // text.
    for (const resbuf* rb = from ? from->rbnext : nullptr; rb && rb->restype != 1001; rb = rb->rbnext)
        if (rb->restype == 1000) return rb->resval.rstring ? rb->resval.rstring : "";
    return nullptr;
}

} // namespace

// ---- load and unload ----

void registerCommands()
{
    // The commands are added first because setAvailable finds them by group and global name. The
    // global name built from an unavailable command's local name must therefore equal the one in
    // its table row.
    OdEdCommandStack* stack = odedRegCmds();
    for (const EdfxCommand& c : edfxCommandTable())
        stack->addCommand(kEdfxCommandGroup, c.globalName, c.localName, c.flags, c.handler);
    // The commands still to come keep their names, so that a script names them, but the host
    // knows they cannot run: each run of one fails.
    for (const char* local : edfxUnavailableCommands())
        stack->setAvailable(kEdfxCommandGroup, edfxGlobalCommandName(local).c_str(), false);
}

// The two objects created here belong to the globals until unregisterPluginObjects deletes them. A
// second call without that one in between would lose the first pair while the host still refers to
// it.
void registerPluginObjects(void* appId)
{
    registerModuleClasses();

    gDocReactor = new EDFXDocReactor;
    gcDocManager->addReactor(gDocReactor);

    registerCommands();

    gModObjContextMenu = new EDFXUI_MODOBJ;
    gcedAddObjectContextMenu(OdDbBlockReference::desc(), gModObjContextMenu, appId);
}

void unregisterPluginObjects()
{
    forgetAllEntityWatches();
    unregisterModuleClasses();
    odedRegCmds()->removeGroup(kEdfxCommandGroup);
    // The host has to let go of the reactor before it is deleted, or a later document event would
    // call a freed object. Setting the pointer to null lets a repeated call skip this block.
    if (gDocReactor) {
        gcDocManager->removeReactor(gDocReactor);
        delete gDocReactor;
        gDocReactor = nullptr;
    }
    // The same order holds for the menu, since getMenuContext gave the host an address inside this
    // object.
    if (gModObjContextMenu) {
        gcedRemoveObjectContextMenu(OdDbBlockReference::desc(), gModObjContextMenu);
        delete gModObjContextMenu;
        gModObjContextMenu = nullptr;
    }
}

void setHostVersionFlag() { gHostVersionFlag = hostVersionFlag(); }

void loadEdifexMenu()
{
    if (gcedIsMenuGroupLoaded("EDIFEX")) return;
    // With FILEDIA at 0 the command takes the file name from its arguments instead of opening a
    // file dialog.
    SysVarScope fileDia("FILEDIA", 0);
    {
        SysVarScope cmdEcho("CMDECHO", 0);
        // Said only when the host took the file: a missing menu is not reported as loaded.
        if (gcedCommand(RTSTR, "_CUILOAD", RTSTR, "EDIFEX.CUIX", RTNONE) == RTNORM) gcutPrintf("\nMenu loaded");
    }
}

// ---- services ----

namespace {

// What each layer provides to those below it, alive while the module is loaded. The rooms, the
// schedules, the internal dimensions and the dimension texts have no provider yet: their
// callers find them not available.
struct ModuleServices {
    HelpServiceImpl help;
    WallStrataServiceImpl wallStrata;
    ParObjRegenerationServiceImpl parObjRegeneration;
    ParObjInsertionServiceImpl parObjInsertion;
    LayerGenerationFilterServiceImpl layerGenerationFilter;
    AnonymousBlockPurgeServiceImpl anonymousBlockPurge;
    RoomLabelServiceImpl roomLabels;
    LightingDeductionsDialogServiceImpl lightingDeductions;
    OpeningScheduleServiceImpl openingSchedules;
    CoveringPlanesServiceImpl coveringPlanes;
    HandrailBandServiceImpl handrailBand;
    DimensionTextServiceImpl dimensionTexts;
    InternalDimensionServiceImpl internalDimensions;
    walls3d::Facade3dServiceImpl facade3d;
    walls3d::FloorFacades3dServiceImpl floorFacades3d;
    DocfaStairCollectorService docfaStairCollector;
};
// Null until the module is loaded and again after it is unloaded.
std::unique_ptr<ModuleServices> gServices;

void registerModuleServices()
{
    // The objects are created before the first registration and keep their heap address until
    // unregisterModuleServices.
    gServices = std::make_unique<ModuleServices>();
    ModuleServices& s = *gServices;
    // Each registration names the interface explicitly; without it the type would be deduced as
    // the implementation class, which callers do not ask for.
    registerService<HelpService>(s.help);
    registerService<WallStrataService>(s.wallStrata);
    registerService<ParObjRegenerationService>(s.parObjRegeneration);
    registerService<ParObjInsertionService>(s.parObjInsertion);
    registerService<LayerGenerationFilterService>(s.layerGenerationFilter);
    registerService<AnonymousBlockPurgeService>(s.anonymousBlockPurge);
    registerService<RoomLabelService>(s.roomLabels);
    registerService<LightingDeductionsDialogService>(s.lightingDeductions);
    registerService<OpeningScheduleService>(s.openingSchedules);
    registerService<CoveringPlanesService>(s.coveringPlanes);
    registerService<HandrailBandService>(s.handrailBand);
    registerService<DimensionTextService>(s.dimensionTexts);
    registerService<InternalDimensionService>(s.internalDimensions);
    registerService<Facade3dService>(s.facade3d);
    registerService<FloorFacades3dService>(s.floorFacades3d);
    registerService<CadastralCollectorService>(s.docfaStairCollector);
}

void unregisterModuleServices()
{
    // The registry is emptied first, so that no lookup can hand out an object that reset has
    // destroyed.
    clearServices();
    gServices.reset();
}

} // namespace

void edfxLoadModule(void* appId)
{
    // Stored first, so that whatever the later steps create can already use the instance.
    gModuleInstance = appId;
    // Unlocking allows the host to unload the module on request, and the MDI registration declares
    // that it copes with several open documents.
    unlockApplication(appId);
    registerAppMDIAware(appId);

    // Services precede the commands and reactors, whose code may ask for them as soon as the host
    // can call it.
    registerModuleServices();
    registerPluginObjects(appId);
    setHostVersionFlag();
    addStoreyStatusBarPanes();
    // This reactor is not created here, so unloading removes it from the editor without deleting
    // it.
    odedEditor()->addReactor(&gPrmtReactorED);
    loadEdifexMenu();
}

void edfxUnloadModule()
{
    // The dialogs close while the classes, commands and services they may use are still
    // registered.
    closeDDMuroDialog();
    closeDDFMuroDialog();
    closeIfcObjectsDialog();
    closeThermalRoomDialog();
    unregisterPluginObjects();
    odedEditor()->removeReactor(&gPrmtReactorED);
    freePendingRepairs();
    removeStoreyStatusBarPanes();
    // Services were the first to be registered and are the last to go, so the steps above can
    // still reach them.
    unregisterModuleServices();
}

// ---- drawings ----

void recomputeTolerance()
{
    double factor = kDefaultUnitFactor;
    // The fallback is assigned again because a failed read may have changed factor.
    if (!getSetupReal(kSetupSFTMTCM, factor)) factor = kDefaultUnitFactor;
    // A factor that is not a positive number gives the fallback too (no zero tolerance).
    setGeometricTolerance(factor);
}

// Stops at the first failure without undoing earlier rows: if code 1 fails, code 0 stays defined.
int defineLispFunctions()
{
    for (int code = 0; code < kLispFunctionCount; ++code) {
        if (gcedDefun(kLispFunctions[code].name, code) != RTNORM) {
            gcutPrintf(edfxResourceString(kIdsCannotDefine), kLispFunctions[code].name);
            return RTERROR;
        }
    }
    return RTNORM;
}

int undefineLispFunctions()
{
    // Results are ignored, so rows that a partly failed definition left out do not stop the loop.
    for (int code = 0; code < kLispFunctionCount; ++code) gcedUndef(kLispFunctions[code].name, code);
    return RTNORM;
}

int invokeLispFunction()
{
    int code = gcedGetFunCode();
    // Rejected before the UNDO group is opened, so an unknown code leaves no group without its
    // end.
    if (code < 0 || code >= kLispFunctionCount) return RTERROR;
    int status;
    {
        SysVarScope cmdEcho("CMDECHO", 0);
        // The group makes one undo take back all that the handler did. The handler reports failure
        // through its status, so the end of the group is reached in that case too.
        gcedCommand(RTSTR, "_UNDO", RTSTR, "_BEGIN", RTNONE);
        status = kLispFunctions[code].handler();
        gcedCommand(RTSTR, "_REDRAW", RTSTR, "_UNDO", RTSTR, "_END", RTNONE);
    }
    return status == RTNORM ? 1 : 3;
}

void removeAscBoundsXdata()
{
    // One list serves as the selection filter and as the request for xdata in gcdbEntGetX, so it
    // is released after the loop.
    resbuf* apps = odutBuildList(1001, "ACAD", RTNONE);
    if (!apps) return;
    ads_name ss = {0, 0};
    // "X" searches the whole drawing without asking the user. When nothing matches, the block is
    // skipped and just the filter is released.
    if (gcedSSGet("X", nullptr, nullptr, apps, ss) == RTNORM) {
        int32_t count = 0;
        // A failed count becomes 0, so the loop is skipped but the selection set is still freed.
        if (gcedSSLength(ss, &count) != RTNORM) count = 0;
        for (int32_t i = 0; i < count; ++i) {
            ads_name ent = {0, 0};
            if (gcedSSName(ss, i, ent) != RTNORM) continue;
            resbuf* list = gcdbEntGetX(ent, apps);
            resbuf* acad = const_cast<resbuf*>(appItem(list, "ACAD"));
            const char* text = firstText(acad);
            // A non-null text also proves that acad is not null, because firstText answers null
            // for a null start. Other ACAD xdata, with a different first text, stays as it is.
            if (text && std::strcmp(text, "ASC_BOUNDS") == 0) {
                // An application item with nothing after it removes that application's xdata.
                odutRelRb(acad->rbnext);
                // The link is cut because its nodes are already freed; gcdbEntMod and the release
                // of the list would otherwise walk into them. Only ACAD xdata was requested and
                // xdata ends the list, so nothing else is lost.
                acad->rbnext = nullptr;
                gcdbEntMod(list);
            }
            odutRelRb(list);
        }
        gcedSSFree(ss);
    }
    odutRelRb(apps);
}

void edfxLoadDrawing()
{
    // The result is not checked: a function that could not be defined has given its message, and
    // the drawing is still prepared.
    defineLispFunctions();
    if (OdDbDatabase* db = getWorkingDatabase()) db->addReactor(&gPrmtReactorDB);
    // Conversion runs before the tolerance and the panes, so that an older drawing is converted
    // before its settings are read.
    convertVersion5Drawing();
    removeAscBoundsXdata();
    recomputeTolerance();
    keepHostUnitsInStep();
    refreshStoreyStatusBarPanes();
}

void edfxUnloadDrawing()
{
    // The dialogs' faces and lines belong to the drawing that goes.
    closeDDMuroDialog();
    closeDDFMuroDialog();
    closeIfcObjectsDialog();
    closeThermalRoomDialog();
    // Passing the database limits this to the watches of the closing drawing, whereas unloading
    // the module forgets them all. Without a working database the LISP functions are still
    // undefined below.
    if (OdDbDatabase* db = getWorkingDatabase()) {
        db->removeReactor(&gPrmtReactorDB);
        forgetAllEntityWatches(db);
    }
    undefineLispFunctions();
}
