/*
 * Describes the storey chooser, a sorted list with OK and Cancel, and registers it on first use in
 * the "edfx20" module.
 */
#include "resources/traslap_dialog.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// LBS_SORT orders the storeys by their text, so a row's index need not match the order of
// insertion.
const DlgControl kDlg2170[] = {
    {CtlKind::Static, kIdcTraslap1Label, "Scegliere il piano da traslare:", 7, 7, 120, 8},
    {CtlKind::ListBox, kIdcTraslap1List, "", 7, 18, 120, 90, LBS_SORT | LBS_NOTIFY},
    {CtlKind::Button, IDOK, "OK", 134, 18, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 134, 36, 50, 14},
};
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddTraslap1, "Trasla piano", 190, 115, kDlg2170)};

} // namespace

HINSTANCE traslapResourceModule()
{
    static HINSTANCE module = registerResourceModule("edfx20", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
