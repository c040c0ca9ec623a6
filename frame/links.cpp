#include "frame/links.h"

#include "host/docman.h"
#include "host/gced.h"
#include "projectdata/panes.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "win/winprocess.h"

namespace {

bool unitFactorFromSettings(double& factor) { return getSetupReal(5, factor); }
void nothing() {}

// Without the database half there is nothing to select: the clean-up finds nothing.
int noSelection(const char*, const void*, const void*, const resbuf*, ads_name) { return RTERROR; }

OdDbDatabase* currentDocumentDatabase()
{
    GcApDocument* doc = gcDocManager->curDocument();
    return doc ? doc->database() : nullptr;
}

}  // namespace

EdfxProcessResult edfxSpawnProcess(const std::string& program, const std::vector<std::string>& args)
{
    ProcessRequest request;
    request.program = program;
    request.args = args;
    ProcessResult started = startProcess(request);
    EdfxProcessResult r;
    r.started = started.started;
    r.error = static_cast<long>(started.error);
    return r;
}

EdfxLinks edfxDefaultLinks()
{
    EdfxLinks l{};
    l.readUnitFactor = &unitFactorFromSettings;
    l.addStatusBarPanes = &addStoreyStatusBarPanes;
    l.removeStatusBarPanes = &removeStoreyStatusBarPanes;
    l.refreshStatusBarPanes = &refreshStoreyStatusBarPanes;
    l.convertOlderDrawing = &nothing;
    l.lispEdfxsetvar = &handleLispEdfxsetvar;
    l.lispEdfxgetvar = &handleLispEdfxgetvar;
    l.closeWallOptions3dDialog = &nothing;
    l.closeIfcObjectsDialog = &nothing;
    l.ssGet = &noSelection;
    l.ssLength = nullptr;
    l.ssName = nullptr;
    l.ssFree = nullptr;
    l.entGetX = nullptr;
    l.entMod = nullptr;
    l.workingDatabase = &currentDocumentDatabase;
    l.startProcess = &edfxSpawnProcess;
    return l;
}

EdfxLinks& edfxLinks()
{
    static EdfxLinks links = edfxDefaultLinks();
    return links;
}
