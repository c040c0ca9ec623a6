// The module's lifecycle: what the host's entry messages do.
#pragma once

#include <string>

class EDFXDocReactor;
class EDFXUI_MODOBJ;

// Messages of gcrxEntryPoint.
enum EdfxEntryMessage {
    kEdfxInitAppMsg = 1,
    kEdfxUnloadAppMsg = 2,
    kEdfxLoadDwgMsg = 3,
    kEdfxUnloadDwgMsg = 4,
    kEdfxInvkSubrMsg = 5,
};

// The module instance (the application id the host passed at load); dialogs are created with
// its resources made current.
extern void* gModuleInstance;
// The host-version flag (common/hostutil.h hostVersionFlag) as the module read it at load.
extern int gHostVersionFlag;
extern EDFXDocReactor* gDocReactor;
extern EDFXUI_MODOBJ* gModObjContextMenu;

// Message 1 and message 2 as a whole.
void edfxLoadModule(void* appId);
void edfxUnloadModule();
// Message 3 and message 4.
void edfxLoadDrawing();
void edfxUnloadDrawing();

// Classes, document reactor, commands and the context menu; unregisterPluginObjects removes
// them again.
void registerPluginObjects(void* appId);
void unregisterPluginObjects();
// Adds every command of the table to the host's command stack in group "EDFX7".
void registerCommands();

// Sets gHostVersionFlag from the host.
void setHostVersionFlag();

// gTolerance, gGeTol and gGeTolSquared from the current drawing's unit factor SFTMTCM
// (0.1 when it cannot be read).
void recomputeTolerance();

// "edfxsetvar" (code 0) and "edfxgetvar" (code 1): RTNORM, or RTERROR after the first
// function that could not be defined (with its message).
int defineLispFunctions();
int undefineLispFunctions();
// Message 5: runs the function the host names by its code inside an UNDO group with command
// echo off. 1 when it answered RTNORM, 3 when it did not, RTERROR for an unknown code.
int invokeLispFunction();

// Clears the "ACAD" xdata of entities whose first "ACAD" text is "ASC_BOUNDS".
void removeAscBoundsXdata();
// Loads "EDIFEX.CUIX" unless the menu group "EDIFEX" is already there.
void loadEdifexMenu();
