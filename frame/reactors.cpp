#include "frame/reactors.h"

#include "frame/lifecycle.h"
#include "frame/links.h"
#include "projectdata/view_modes.h"
#include "walls/ddmuro.h"

edfxPrmtReactorED gPrmtReactorED;
edfxPrmtReactorDB gPrmtReactorDB;

EDFXDocReactor::~EDFXDocReactor() = default;

void EDFXDocReactor::documentBecameCurrent(GcApDocument* doc)
{
    if (!doc) return;
    recomputeTolerance();
    edfxLinks().closeWallOptions3dDialog();
    edfxLinks().closeIfcObjectsDialog();
    edfxLinks().refreshStatusBarPanes();
}

edfxPrmtReactorED::~edfxPrmtReactorED() = default;

void edfxPrmtReactorED::commandEnded(const char* cmdName) { viewModeCommandEnded(cmdName); }

void edfxPrmtReactorED::sysVarWillChange(const char* varName) { viewModeSysVarWillChange(varName); }

void edfxPrmtReactorED::sysVarChanged(const char* varName, bool) { viewModeSysVarChanged(varName); }

void edfxPrmtReactorED::pickfirstModified() { ddmuroPickfirstModified(); }

edfxPrmtReactorDB::~edfxPrmtReactorDB() = default;
