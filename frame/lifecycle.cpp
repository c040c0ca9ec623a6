#include "frame/lifecycle.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "common/contour.h"
#include "common/entity_change_watch.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/sysvars.h"
#include "db/OdDbEntities.h"
#include "frame/command_table.h"
#include "frame/context_menu.h"
#include "frame/links.h"
#include "frame/module_classes.h"
#include "frame/print_scale_services.h"
#include "frame/reactors.h"
#include "host/gced.h"
#include "parobj/parobj_reactors.h"
#include "parobj/parobj_regen.h"
#include "projectdata/preferences.h"
#include "resources/string_table.h"
#include "roofs/falda.h"
#include "roofs/wall_limits.h"
#include "views3d/walls3d/model3d.h"
#include "parobj/dis_interp.h"
#include "parobj/parobj_generate.h"
#include "projectdata/parobj_hooks.h"
#include "walls/edits/ddmuro.h"
#include "walls/edits/demolition.h"
#include "walls/facade/functional_lines.h"
#include "walls/edits/wall_removal.h"

void cmdEDFHELP();

void* gModuleInstance = nullptr;
int gHostVersionFlag = 0;
EDFXDocReactor* gDocReactor = nullptr;
EDFXUI_MODOBJ* gModObjContextMenu = nullptr;

namespace {

struct LispFunction {
    const char* name;
    int (*EdfxLinks::*handler)();
};

// The row number is the function code the host passes back.
constexpr LispFunction kLispFunctions[] = {
    {"edfxsetvar", &EdfxLinks::lispEdfxsetvar},
    {"edfxgetvar", &EdfxLinks::lispEdfxgetvar},
};
constexpr int kLispFunctionCount = static_cast<int>(std::size(kLispFunctions));

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The first four characters of text equal one of the candidates, without regard to case.
template <std::size_t N>
bool firstFourIn(const std::string& text, const char* const (&candidates)[N])
{
    if (text.size() < 4) return false;
    for (const char* c : candidates) {
        bool same = true;
        for (std::size_t i = 0; i < 4 && same; ++i) same = upperAscii(text[i]) == upperAscii(c[i]);
        if (same) return true;
    }
    return false;
}

// ---- message sinks of the geometry library ----

void printToCommandLine(const char* text) { gcutPrintf("%s", text ? text : ""); }

void alertUser(const char* text) { gcedAlert(text ? text : ""); }

// ---- the ASC_BOUNDS clean-up ----

// The 1001 item of an application in an entity list, or null.
const resbuf* appItem(const resbuf* list, const char* app)
{
    for (const resbuf* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == 1001 && rb->resval.rstring && std::strcmp(rb->resval.rstring, app) == 0) return rb;
    return nullptr;
}

// The first text (1000) of that application's xdata, or null when it has none.
const char* firstText(const resbuf* from)
{
    for (const resbuf* rb = from ? from->rbnext : nullptr; rb && rb->restype != 1001; rb = rb->rbnext)
        if (rb->restype == 1000) return rb->resval.rstring ? rb->resval.rstring : "";
    return nullptr;
}

} // namespace

// ---- load and unload ----

void registerCommands()
{
    OdEdCommandStack* stack = odedRegCmds();
    for (const EdfxCommand& c : edfxCommandTable())
        stack->addCommand(kEdfxCommandGroup, c.globalName, c.localName, c.flags, c.handler);
}

void registerPluginObjects(void* appId)
{
    registerModuleClasses();

    gDocReactor = new EDFXDocReactor;
    gcDocManager->addReactor(gDocReactor);

    registerCommands();
    setCoveringPlaneSource(&roofCoveringPlaneSource());

    gModObjContextMenu = new EDFXUI_MODOBJ;
    gcedAddObjectContextMenu(OdDbBlockReference::desc(), gModObjContextMenu, appId);
}

void unregisterPluginObjects()
{
    forgetAllEntityWatches();
    setCoveringPlaneSource(nullptr);
    unregisterModuleClasses();
    odedRegCmds()->removeGroup(kEdfxCommandGroup);
    if (gDocReactor) {
        gcDocManager->removeReactor(gDocReactor);
        delete gDocReactor;
        gDocReactor = nullptr;
    }
    if (gModObjContextMenu) {
        gcedRemoveObjectContextMenu(OdDbBlockReference::desc(), gModObjContextMenu);
        delete gModObjContextMenu;
        gModObjContextMenu = nullptr;
    }
}

int hostVersionFlagFor(const std::string* acadver, const std::string* version)
{
    static const char* const kAcadVersions[] = {"18.1", "18.2", "19.0", "19.1", "20.0", "20.1", "21.0", "22.0", "23.0"};
    static const char* const kYears[] = {"2011", "2012", "2013", "2014", "2015"};
    if (acadver) return firstFourIn(*acadver, kAcadVersions) ? 1 : 0;
    if (version) return firstFourIn(*version, kYears) ? 1 : 0;
    return 0;
}

void setHostVersionFlag()
{
    std::string acadver, version;
    if (sysVarString("ACADVER", acadver))
        gHostVersionFlag = hostVersionFlagFor(&acadver, nullptr);
    else if (sysVarString("VERSION", version))
        gHostVersionFlag = hostVersionFlagFor(nullptr, &version);
    else
        gHostVersionFlag = 0;
}

void loadEdifexMenu()
{
    if (gcedIsMenuGroupLoaded("EDIFEX")) return;
    SysVarScope fileDia("FILEDIA", 0);
    {
        SysVarScope cmdEcho("CMDECHO", 0);
        // Said only when the host took the file: a missing menu is not reported as loaded.
        if (gcedCommand(RTSTR, "_CUILOAD", RTSTR, "EDIFEX.CUIX", RTNONE) == RTNORM) gcutPrintf("\nMenu loaded");
    }
}

namespace {
void regenerateParObjForBelow(const ads_name entity, const AAR_LAYERC& layers, const double* overridePoint,
                              int overrideMode, const char* familyFilter)
{
    regenerateParObjInsert(entity, layers, overridePoint, overrideMode, familyFilter, nullptr);
}

int insertParObjByNameForBelow(const char* definitionName, const double* atPoint)
{
    std::unique_ptr<ParObjContext> context = createParObjContext(definitionName ? definitionName : "");
    if (!context) return -1;
    context->mode = 0;
    fillSystemVariables(*context);
    const int r = insertParObj(*context, atPoint, nullptr, true);
    freeParObjContext(context);
    return r;
}

bool isLayerGeneratedForBelow(const char* layer)
{
    std::string name = layer ? layer : "";
    return resolveGeneratedLayer(true, name, nullptr, false, 0.0);
}
} // namespace

void edfxLoadModule(void* appId)
{
    gModuleInstance = appId;
    unlockApplication(appId);
    registerAppMDIAware(appId);

    setContourMessageSinks(&printToCommandLine, &alertUser);
    setUserBreakCheck(&gcedUsrBrk);
    setPreferencesHelp(&cmdEDFHELP);
    walls3d::connectFacadeServices(true);
    setParObjRegenerator(&regenerateParObjForBelow);
    setParObjInserter(&insertParObjByNameForBelow);
    setLayerGenerationFilter(&isLayerGeneratedForBelow);
    setAnonymousBlockPurger(&purgeUnreferencedAnonymousBlock);
    setMarkObjectDemolished(&markObjectDemolished);
    connectPrintScaleServices(true);

    registerPluginObjects(appId);
    setHostVersionFlag();
    edfxLinks().addStatusBarPanes();
    odedEditor()->addReactor(&gPrmtReactorED);
    loadEdifexMenu();
}

void edfxUnloadModule()
{
    closeDDMuroDialog();
    closeDDFMuroDialog();
    walls3d::connectFacadeServices(false);
    setParObjRegenerator(nullptr);
    setParObjInserter(nullptr);
    setLayerGenerationFilter(nullptr);
    setAnonymousBlockPurger(nullptr);
    setMarkObjectDemolished(nullptr);
    connectPrintScaleServices(false);
    unregisterPluginObjects();
    odedEditor()->removeReactor(&gPrmtReactorED);
    freePendingRepairs();
    edfxLinks().removeStatusBarPanes();
}

// ---- drawings ----

void recomputeTolerance()
{
    double factor = kDefaultUnitFactor;
    if (!edfxLinks().readUnitFactor || !edfxLinks().readUnitFactor(factor)) factor = kDefaultUnitFactor;
    // A factor that is not a positive number gives the fallback too (no zero tolerance).
    setGeometricTolerance(factor);
}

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
    for (int code = 0; code < kLispFunctionCount; ++code) gcedUndef(kLispFunctions[code].name, code);
    return RTNORM;
}

int invokeLispFunction()
{
    int code = gcedGetFunCode();
    if (code < 0 || code >= kLispFunctionCount) return RTERROR;
    int (*handler)() = edfxLinks().*kLispFunctions[code].handler;
    int status;
    {
        SysVarScope cmdEcho("CMDECHO", 0);
        gcedCommand(RTSTR, "_UNDO", RTSTR, "_BEGIN", RTNONE);
        status = handler ? handler() : RTERROR;
        gcedCommand(RTSTR, "_REDRAW", RTSTR, "_UNDO", RTSTR, "_END", RTNONE);
    }
    return status == RTNORM ? 1 : 3;
}

void removeAscBoundsXdata()
{
    const EdfxLinks& host = edfxLinks();
    if (!host.ssGet || !host.ssLength || !host.ssName || !host.ssFree || !host.entGetX || !host.entMod) return;
    resbuf* apps = odutBuildList(1001, "ACAD", RTNONE);
    if (!apps) return;
    ads_name ss = {0, 0};
    if (host.ssGet("X", nullptr, nullptr, apps, ss) == RTNORM) {
        int32_t count = 0;
        if (host.ssLength(ss, &count) != RTNORM) count = 0;
        for (int32_t i = 0; i < count; ++i) {
            ads_name ent = {0, 0};
            if (host.ssName(ss, i, ent) != RTNORM) continue;
            resbuf* list = host.entGetX(ent, apps);
            resbuf* acad = const_cast<resbuf*>(appItem(list, "ACAD"));
            const char* text = firstText(acad);
            if (text && std::strcmp(text, "ASC_BOUNDS") == 0) {
                // An application item with nothing after it removes that application's xdata.
                odutRelRb(acad->rbnext);
                acad->rbnext = nullptr;
                host.entMod(list);
            }
            odutRelRb(list);
        }
        host.ssFree(ss);
    }
    odutRelRb(apps);
}

void edfxLoadDrawing()
{
    defineLispFunctions();
    if (OdDbDatabase* db = getWorkingDatabase()) db->addReactor(&gPrmtReactorDB);
    edfxLinks().convertOlderDrawing();
    removeAscBoundsXdata();
    recomputeTolerance();
    edfxLinks().refreshStatusBarPanes();
}

void edfxUnloadDrawing()
{
    // The dialogs' faces and lines belong to the drawing that goes.
    closeDDMuroDialog();
    closeDDFMuroDialog();
    if (OdDbDatabase* db = getWorkingDatabase()) {
        db->removeReactor(&gPrmtReactorDB);
        forgetAllEntityWatches(db);
    }
    undefineLispFunctions();
}
