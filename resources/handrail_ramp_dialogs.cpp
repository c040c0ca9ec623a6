/*
 * Holds the layouts of the stair handrail and ramp dialogs and registers both under one module
 * name. Two control tables feed kDialogs, and handrailRampResourceModule passes that table on when
 * first called. It looks for a module of that name before registering, so an existing one is
 * reused and its handle kept for later calls.
 */
#include "resources/handrail_ramp_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// WS_GROUP on "Pieno" opens the first set of radio buttons, and WS_GROUP on "Laterale" ends it and
// opens the second. Without the latter, choosing a position could clear the chosen handrail type.
// ES_NUMBER limits typing in the side count to digits, while the measures also accept a decimal
// separator.
const DlgControl kDlg238[] = {
    {CtlKind::GroupBox, -1, "Tipo corrimano", 7, 7, 110, 52},
    {CtlKind::RadioButton, kIdcCorrPieno, "&Pieno", 14, 19, 90, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcCorrSoloCorrimano, "&Solo corrimano", 14, 31, 90, 10},
    {CtlKind::RadioButton, kIdcCorrRinghiera, "Con ringhiera", 14, 43, 90, 10},
    {CtlKind::Static, -1, "Spessore corrimano:", 124, 10, 80, 8},
    {CtlKind::Edit, kIdcCorrThickness, "", 206, 8, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Distanza tra elementi:", 124, 26, 80, 8},
    {CtlKind::Edit, kIdcCorrBarSpacing, "", 206, 24, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Raggio ringhiera:", 124, 42, 80, 8},
    {CtlKind::Edit, kIdcCorrBarRadius, "", 206, 40, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Numero lati ringhiera:", 124, 58, 80, 8},
    {CtlKind::Edit, kIdcCorrBarSides, "", 206, 56, 44, 12, ES_AUTOHSCROLL | ES_NUMBER},
    {CtlKind::GroupBox, -1, "Posizione corrimano sulla scala", 7, 74, 110, 40},
    {CtlKind::RadioButton, kIdcCorrLaterale, "&Laterale", 14, 86, 90, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcCorrInterna, "&Interna", 14, 98, 90, 10},
    {CtlKind::Static, -1, "Larghezza corrimano:", 124, 78, 80, 8},
    {CtlKind::Edit, kIdcCorrWidth, "", 206, 76, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Altezza corrimano:", 124, 94, 80, 8},
    {CtlKind::Edit, kIdcCorrHeight, "", 206, 92, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Pedata massima:", 124, 110, 80, 8},
    {CtlKind::Edit, kIdcCorrMaxTread, "", 206, 108, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 70, 130, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 134, 130, 56, 14},
};

// Only the number of subdivisions has ES_NUMBER, as it is a count; the levels and the thickness
// must allow signs and decimals. The buttons span 40 to 160, centred in the width of 200.
const DlgControl kDlg363[] = {
    {CtlKind::Static, -1, "Quota partenza:", 14, 10, 80, 8},
    {CtlKind::Edit, kIdcScivoloStart, "", 100, 8, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota arrivo:", 14, 26, 80, 8},
    {CtlKind::Edit, kIdcScivoloArrival, "", 100, 24, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spessore scivolo:", 14, 42, 80, 8},
    {CtlKind::Edit, kIdcScivoloThickness, "", 100, 40, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Numero suddivisioni:", 14, 58, 80, 8},
    {CtlKind::Edit, kIdcScivoloParts, "", 100, 56, 60, 12, ES_AUTOHSCROLL | ES_NUMBER},
    {CtlKind::Static, -1, "Layer delle entità:", 14, 74, 80, 8},
    {CtlKind::Edit, kIdcScivoloLayer, "", 100, 72, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcScivolo2d, "Rappresentazione 2D", 14, 90, 120, 10},
    {CtlKind::Button, IDOK, "OK", 40, 110, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 104, 110, 56, 14},
};

// The array names carry the dialog numbers, 238 and 363, that the two kIdd constants stand for. No
// control count is passed, so a control can be added to an array without changing this table.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddCorrimano, "Opzioni corrimano scala", 258, 152, kDlg238),
    makeDlgTemplate(kIddGenScivolo, "Generazione scivolo", 200, 132, kDlg363),
};

} // namespace

HINSTANCE handrailRampResourceModule()
{
    static HINSTANCE module = [] {
        // Registering happens only when the look-up yields a null handle.
        if (HINSTANCE m = findResourceModule("edfx20_handrail_ramp")) return m;
        return registerResourceModule("edfx20_handrail_ramp", kDialogs, std::size(kDialogs), nullptr, 0);
    }();
    return module;
}
