/*
 * Fills the table of functions through which calls can be redirected, and adapts the process start
 * to the table's own types. edfxLinks builds one table on first use and returns that same table by
 * reference afterwards, so a rewired entry stays in force until it is set back. edfxDefaultLinks
 * returns a new copy, from which entries can be restored.
 */
#include "frame/links.h"

#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/panes.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/version5.h"
#include "walls/edits/ddmuro.h"
#include "win/winprocess.h"

namespace {

bool unitFactorFromSettings(double& factor) { return getSetupReal(5, factor); }
// Gives an entry a valid target, so that its caller needs no null check.
void nothing() {}

} // namespace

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
    // The empty braces set every pointer to null first, so an entry left out below is null and not
    // an arbitrary address.
    EdfxLinks l{};
    l.readUnitFactor = &unitFactorFromSettings;
    l.addStatusBarPanes = &addStoreyStatusBarPanes;
    l.removeStatusBarPanes = &removeStoreyStatusBarPanes;
    l.refreshStatusBarPanes = &refreshStoreyStatusBarPanes;
    l.convertOlderDrawing = &convertVersion5Drawing;
    l.lispEdfxsetvar = &handleLispEdfxsetvar;
    l.lispEdfxgetvar = &handleLispEdfxgetvar;
    l.closeWallOptions3dDialog = &closeDDMuroDialog;
    l.closeIfcObjectsDialog = &nothing;
    l.ssGet = &gcedSSGet;
    l.ssLength = &gcedSSLength;
    l.ssName = &gcedSSName;
    l.ssFree = &gcedSSFree;
    l.entGetX = &gcdbEntGetX;
    l.entMod = &gcdbEntMod;
    l.startProcess = &edfxSpawnProcess;
    return l;
}

EdfxLinks& edfxLinks()
{
    static EdfxLinks links = edfxDefaultLinks();
    return links;
}
