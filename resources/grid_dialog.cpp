/*
 * Describes the options dialog of the structural grid as static data and hands it to the dialog
 * framework. The control table feeds a one-entry dialog table, which is registered when
 * gridResourceModule is first called, not at start-up. Callers get back the module handle, and the
 * kIdcMaglia ids of the header identify the fields.
 */
#include "resources/grid_dialog.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// After the caption come x, y, width and height, then an optional style. Labels and group boxes
// share id -1, so they cannot be told apart by id. The swatch has an id of its own and SS_NOTIFY,
// without which a static control reports no clicks.
const DlgControl kMaglia[] = {
    {CtlKind::GroupBox, -1, "Maglia", 7, 4, 150, 100},
    {CtlKind::Static, -1, "Intervallo orizzontale:", 14, 18, 80, 8},
    {CtlKind::Edit, kIdcMagliaHorizontalInterval, "", 100, 16, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Intervallo verticale:", 14, 34, 80, 8},
    {CtlKind::Edit, kIdcMagliaVerticalInterval, "", 100, 32, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Numero colonne:", 14, 50, 80, 8},
    {CtlKind::Edit, kIdcMagliaColumns, "", 100, 48, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Numero righe:", 14, 66, 80, 8},
    {CtlKind::Edit, kIdcMagliaRows, "", 100, 64, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota pavimento:", 14, 82, 80, 8},
    {CtlKind::Edit, kIdcMagliaFloorLevel, "", 100, 80, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, kIdcMagliaSwatch, "", 14, 110, 20, 14, SS_NOTIFY},
    {CtlKind::Button, kIdcMagliaColour, "C&olore maglia...", 40, 110, 70, 14},
    {CtlKind::GroupBox, -1, "Etichette", 164, 4, 170, 100},
    {CtlKind::Static, -1, "Stile testo:", 170, 18, 70, 8},
    {CtlKind::Edit, kIdcMagliaTextStyle, "", 250, 16, 75, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Altezza testo:", 170, 34, 70, 8},
    {CtlKind::Edit, kIdcMagliaTextHeight, "", 250, 32, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Prefisso orizzontale:", 170, 50, 75, 8},
    {CtlKind::Edit, kIdcMagliaColumnPrefix, "", 250, 48, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Prefisso verticale:", 170, 66, 75, 8},
    {CtlKind::Edit, kIdcMagliaRowPrefix, "", 250, 64, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Orizzontale:", 170, 82, 45, 8},
    {CtlKind::Edit, kIdcMagliaColumnStart, "", 215, 80, 20, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Vericale:", 250, 82, 40, 8},
    {CtlKind::Edit, kIdcMagliaRowStart, "", 290, 80, 20, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcMagliaLeft, "Sinistra", 170, 110, 50, 10, BS_AUTOCHECKBOX},
    {CtlKind::CheckBox, kIdcMagliaRight, "Destra", 225, 110, 50, 10, BS_AUTOCHECKBOX},
    {CtlKind::CheckBox, kIdcMagliaBelow, "Sotto", 170, 124, 50, 10, BS_AUTOCHECKBOX},
    {CtlKind::CheckBox, kIdcMagliaAbove, "Sopra", 225, 124, 50, 10, BS_AUTOCHECKBOX},
    {CtlKind::Button, IDOK, "OK", 110, 142, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 170, 142, 50, 14},
};

// The size leaves 7 units beyond the outermost controls: the right-hand group ends at 164 + 170 =
// 334 and the buttons at 142 + 14 = 156.
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddMaglia, "Opzione disegno maglia", 341, 163, kMaglia)};

} // namespace

HINSTANCE gridResourceModule()
{
    // The static local runs the registration once, and later calls return the same handle. The
    // closing nullptr and 0 pass no strings.
    static HINSTANCE module = registerResourceModule("edfx20_grid", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
