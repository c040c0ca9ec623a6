/*
 * Turns host notifications into calls on the subsystems that follow a command: hatching, object
 * repairs, view modes and modeless dialogs. The handlers keep no state and only forward. A
 * command's start reaches the hatch service and the repairs; its end, cancel or failure runs
 * through commandOver, so both are told of each outcome. The database events feed the repairs
 * alone.
 */
#include "frame/reactors.h"

#include "frame/command_table.h"
#include "frame/lifecycle.h"
#include "host/commands.h"
#include "parobj/parobj_reactors.h"
#include "projectdata/hatch_service.h"
#include "projectdata/panes.h"
#include "projectdata/view_modes.h"
#include "interchange/ifc/ifc_object_dialog.h"
#include "walls/edits/ddmuro.h"
#include "rooms/thermal_export.h"

edfxPrmtReactorED gPrmtReactorED;
edfxPrmtReactorDB gPrmtReactorDB;

EDFXDocReactor::~EDFXDocReactor() = default;

void EDFXDocReactor::documentBecameCurrent(GcApDocument* doc)
{
    // With no current document, the tolerance, dialogs and panes stay as they were.
    if (!doc) return;
    recomputeTolerance();
    // The modeless dialogs hold faces and lines of the drawing that is no longer current.
    closeDDMuroDialog();
    closeIfcObjectsDialog();
    closeThermalRoomDialog();
    refreshStoreyStatusBarPanes();
}

edfxPrmtReactorED::~edfxPrmtReactorED() = default;

namespace {

CommandOrigin originOf(const char* cmdName)
{
    // A null or unregistered name, or one from another command group, counts as a host command, so
    // the repairs get an origin in each case.
    const OdEdCommandEntry* e = cmdName ? odedRegCmds()->lookupCmd(cmdName, true) : nullptr;
    return e && e->group == kEdfxCommandGroup ? CommandOrigin::Module : CommandOrigin::Host;
}

void commandOver(const char* cmdName)
{
    hatchCommandOver();
    parObjCommandEnded(cmdName, originOf(cmdName), isViewPointCommand(cmdName));
}

} // namespace

void edfxPrmtReactorED::commandWillStart(const char* cmdName)
{
    hatchCommandStarted();
    parObjCommandWillStart(cmdName);
}

void edfxPrmtReactorED::commandEnded(const char* cmdName)
{
    // Only a command that ended normally updates the view mode, and it does so before the repairs
    // run.
    viewModeCommandEnded(cmdName);
    commandOver(cmdName);
}

void edfxPrmtReactorED::commandCancelled(const char* cmdName) { commandOver(cmdName); }

void edfxPrmtReactorED::commandFailed(const char* cmdName) { commandOver(cmdName); }

void edfxPrmtReactorED::sysVarWillChange(const char* varName) { viewModeSysVarWillChange(varName); }

void edfxPrmtReactorED::sysVarChanged(const char* varName, bool) { viewModeSysVarChanged(varName); }

void edfxPrmtReactorED::pickfirstModified()
{
    ddmuroPickfirstModified();
    ifcObjectsPickfirstModified();
}

edfxPrmtReactorDB::~edfxPrmtReactorDB() = default;

void edfxPrmtReactorDB::objectModified(const OdDbDatabase* db, const OdDbObject* object)
{
    parObjObjectModified(db, object);
}

void edfxPrmtReactorDB::objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object)
{
    parObjObjectOpenedForModify(db, object);
}

void edfxPrmtReactorDB::objectAppended(const OdDbDatabase* db, const OdDbObject* object)
{
    parObjObjectAppended(db, object);
}

void edfxPrmtReactorDB::objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased)
{
    parObjObjectErased(db, object, erased);
}
