/*
 * Describes the single dialog of the superimposed-state options as a constant control table and
 * hands out the resource module holding it, registered under a name of its own.
 */
#include "resources/ssovra_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// Ids 1 and 2 are the standard OK and Cancel commands, so Enter and Escape act on these buttons.
// The labels share id -1 and cannot be told apart by id.
const DlgControl kDlgOpzSovrap[] = {
    {CtlKind::CheckBox, kIdcSsEseguiTratteggio, "Esecuzione trattteggio", 7, 9, 110, 10},
    {CtlKind::Button, kIdcSsScegliTratteggio, "Tratteggio ...", 7, 25, 60, 14},
    {CtlKind::Edit, kIdcSsModello, "", 72, 26, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Picture, kIdcSsAnteprima, "", 150, 7, 40, 32, SS_BITMAP | SS_NOTIFY},
    {CtlKind::Static, -1, "&Scala tratteggio:", 7, 47, 90, 8},
    {CtlKind::Edit, kIdcSsScala, "", 110, 45, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "S&pessore massimo muri:", 7, 63, 90, 8},
    {CtlKind::Edit, kIdcSsSpessoreMassimo, "", 110, 61, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcSsMantieniOpzioni, "Mantenere opzioni disegno aperture", 7, 81, 180, 10},
    {CtlKind::CheckBox, kIdcSsNoInfissi, "Sopprimere la generazione dei dettagli infissi", 7, 95, 180, 10},
    {CtlKind::Button, 1, "OK", 45, 114, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 105, 114, 50, 14},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddOpzSovrap, "Opzioni stato sovrapposto", 200, 136, kDlgOpzSovrap),
};

} // namespace

HINSTANCE ssovraResourceModule()
{
    static HINSTANCE module = [] {
        // A module already registered under this name is reused, which keeps the dialog from being
        // added to it twice.
        if (HINSTANCE m = findResourceModule("edfx20_ssovra")) return m;
        return registerResourceModule("edfx20_ssovra", kDialogs, std::size(kDialogs), nullptr, 0);
    }();
    return module;
}
