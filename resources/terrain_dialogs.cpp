/*
 * Describes the options dialog for inserting survey points and registers it, on first use, in the
 * resource module named "edfx20".
 */
#include "resources/terrain_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

const DlgControl kDlg302[] = {
    {CtlKind::Static, kIdcPuntiDTMQuotaLabel, "Quota corrente dei punti:", 7, 9, 90, 8},
    {CtlKind::Edit, kIdcPuntiDTMQuota, "", 100, 7, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcPuntiDTMChiediQuota, "Richiesta valore quota ad ogni punto", 7, 26, 153, 10},
    {CtlKind::Button, IDOK, "OK", 60, 44, 50, 14, BS_DEFPUSHBUTTON},
};
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddOpzioniPuntiDTM, "Opzioni inserimento punti", 167, 65, kDlg302)};

} // namespace

HINSTANCE terrainResourceModule()
{
    // No lookup precedes the registration, and the static keeps it to one run; the storey
    // chooser's dialog is registered under the same name.
    static HINSTANCE module = registerResourceModule("edfx20", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
