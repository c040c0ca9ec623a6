/*
 * Describes the dialog where the user ticks which drawing corrections to make, and registers it as
 * a resource module. The control table feeds the template, the template list feeds the
 * registration, and callers reach the dialog through the returned handle and its id.
 */
#include "resources/audit_dialog.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// The access letters C, S, O, P, Q and A differ from one another, so a new caption needs a letter
// still free.
const DlgControl kDlg213[] = {
    {CtlKind::Static, -1, "Selezionare le correzioni che si vogliono fare", 7, 7, 200, 8},
    {CtlKind::GroupBox, -1, "Linee ed archi dei muri", 7, 20, 200, 40},
    {CtlKind::CheckBox, kIdcAuditWallLevel, "Con &coordinata z errata", 14, 31, 180, 10},
    {CtlKind::CheckBox, kIdcAuditWallOverlap, "&Sovrapposti", 14, 44, 180, 10},
    {CtlKind::GroupBox, -1, "Linee funzionali", 7, 64, 200, 40},
    {CtlKind::CheckBox, kIdcAuditFunctionalLevel, "Con c&oordinata z errata", 14, 75, 180, 10},
    {CtlKind::CheckBox, kIdcAuditFunctionalOverlap, "Sovra&pposte", 14, 88, 180, 10},
    {CtlKind::GroupBox, -1, "Oggetti parametrici", 7, 108, 200, 27},
    {CtlKind::CheckBox, kIdcAuditObjectLevel, "&Quota inserimento errata", 14, 119, 180, 10},
    {CtlKind::Button, IDOK, "OK", 214, 7, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 214, 25, 50, 14},
};
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddAudit, "Correzione errori", 272, 142, kDlg213)};

} // namespace

HINSTANCE auditResourceModule()
{
    static HINSTANCE module = registerResourceModule("edfx20", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
