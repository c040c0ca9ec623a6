/*
 * Lays out six drafting dialogs, four for dimension options and two for hatching, and registers
 * them together as one resource module. Control tables come first, templates then give them an id,
 * title and size, and draftingResourceModule hands the template list to the registration on its
 * first call. Two macros hold the radio and picture groups that the external and internal point
 * dialogs have in common. Several ids recur from one dialog to another, so an id has a meaning
 * only together with its dialog.
 */
#include "resources/drafting_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// Angle, pattern, picture and choose button have the same ids as in kTratt, so code handling those
// fields can serve both dialogs. A label stands directly before its edit field because a static's
// access key moves the focus to the next control that can take it.
const DlgControl kTMuro[] = {
    {CtlKind::Static, -1, "A&ngolo rotazione:", 7, 9, 80, 8},
    {CtlKind::Edit, kIdcHatchAngle, "", 90, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Tratteggio:", 7, 25, 80, 8},
    {CtlKind::Edit, kIdcHatchPattern, "", 90, 23, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota lato &inferiore:", 7, 41, 80, 8},
    {CtlKind::Edit, kIdcHatchLower, "", 90, 39, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota lato &superiore:", 7, 57, 80, 8},
    {CtlKind::Edit, kIdcHatchUpper, "", 90, 55, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcHatchVariable, "Altezza variabile", 7, 73, 120, 10, BS_AUTOCHECKBOX},
    {CtlKind::Picture, kIdcHatchPicture, "", 170, 7, 40, 40, SS_NOTIFY},
    {CtlKind::Button, kIdcHatchChoose, "Tratteggio ...", 170, 52, 50, 14},
    {CtlKind::Button, IDOK, "OK", 60, 92, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 120, 92, 50, 14},
};
// Layer and scale take the place of the wall dialog's lower and upper heights and its variable
// height box. SS_NOTIFY makes the picture report clicks to the dialog, which a plain static does
// not do.
const DlgControl kTratt[] = {
    {CtlKind::Static, -1, "A&ngolo rotazione:", 7, 9, 80, 8},
    {CtlKind::Edit, kIdcHatchAngle, "", 90, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer tratteggio:", 7, 25, 80, 8},
    {CtlKind::Edit, kIdcHatchLayer, "", 90, 23, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Tratteggio:", 7, 41, 80, 8},
    {CtlKind::Edit, kIdcHatchPattern, "", 90, 39, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Scala tratteggio:", 7, 57, 80, 8},
    {CtlKind::Edit, kIdcHatchScale, "", 90, 55, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Picture, kIdcHatchPicture, "", 170, 7, 40, 40, SS_NOTIFY},
    {CtlKind::Button, kIdcHatchChoose, "Tratteggio ...", 170, 52, 50, 14},
    {CtlKind::Button, IDOK, "OK", 60, 78, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 120, 78, 50, 14},
};
// Expands to a frame, three radio buttons and three pictures, placed relative to y: with y 24 the
// pictures start at 34, the radios at 60 and the frame ends at 74. The pictures take the ids
// picture, picture + 1 and picture + 2, so all three must be free in the dialog. There is no comma
// after the last entry; the place of use adds it.
#define EDFX_ORIENTATION_GROUP(caption, y, picture)                                                                    \
    {CtlKind::GroupBox, -1, caption, 7, y, 200, 50},                                                                   \
        {CtlKind::RadioButton, 1002, "&Orizzontale", 14, y + 36, 60, 10, WS_GROUP},                                    \
        {CtlKind::RadioButton, 1003, "&Verticale", 78, y + 36, 60, 10},                                                \
        {CtlKind::RadioButton, 1004, "A&llineata", 142, y + 36, 60, 10},                                               \
        {CtlKind::Picture, picture, "", 14, y + 10, 24, 24, SS_NOTIFY},                                                \
        {CtlKind::Picture, picture + 1, "", 78, y + 10, 24, 24, SS_NOTIFY},                                            \
        {CtlKind::Picture, picture + 2, "", 142, y + 10, 24, 24, SS_NOTIFY}
// Same geometry as the orientation group, with radio ids 1008 to 1010. WS_GROUP on the first radio
// separates this choice from the orientation radios before it; without it, picking a button here
// would clear the one chosen there.
#define EDFX_POINTS_GROUP(caption, y, picture)                                                                         \
    {CtlKind::GroupBox, -1, caption, 7, y, 200, 50},                                                                   \
        {CtlKind::RadioButton, 1008, "Solo m&uri", 14, y + 36, 60, 10, WS_GROUP},                                      \
        {CtlKind::RadioButton, 1009, "&Mezzeria", 78, y + 36, 60, 10},                                                 \
        {CtlKind::RadioButton, 1010, "&Spalle", 142, y + 36, 60, 10},                                                  \
        {CtlKind::Picture, picture, "", 14, y + 10, 24, 24, SS_NOTIFY},                                                \
        {CtlKind::Picture, picture + 1, "", 78, y + 10, 24, 24, SS_NOTIFY},                                            \
        {CtlKind::Picture, picture + 2, "", 142, y + 10, 24, 24, SS_NOTIFY}

// There is no IDOK: the dialog closes on a choice between two actions, and Enter triggers the
// intersection one because it is the default button. The groups at y 24 and 78 are 50 high, which
// leaves a gap of 4 between them. Radios 1011 and 1012 form a third independent choice.
const DlgControl kQe[] = {
    {CtlKind::Static, -1, "Stile quote esterne:", 7, 9, 80, 8},
    {CtlKind::ComboBox, kIdcQStyle, "", 90, 7, 110, 80, CBS_DROPDOWNLIST},
    EDFX_ORIENTATION_GROUP("Orientamento linea di quota", 24, kIdcQeOrientPicture),
    EDFX_POINTS_GROUP("Opzione facciate", 78, kIdcQePointsPicture),
    {CtlKind::GroupBox, -1, "Opzione intersezione", 7, 132, 200, 36},
    {CtlKind::RadioButton, 1011, "Solo &linee dei muri", 14, 142, 180, 10, WS_GROUP},
    {CtlKind::RadioButton, 1012, "&Tutte le linee, escluse su layer congelati", 14, 154, 180, 10},
    {CtlKind::Static, -1, "Layer per quote esterne:", 7, 176, 80, 8},
    {CtlKind::Edit, kIdcQLayer, "", 90, 174, 80, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcQIntersection, "&Intersezione", 7, 194, 60, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, kIdcQFacades, "&Facciate", 75, 194, 60, 14},
    {CtlKind::Button, IDCANCEL, "&Annulla", 143, 194, 60, 14},
};
// Reuses both macros with other captions and its own picture ids, while the radio ids stay the
// same as in kQe. A change to a macro therefore alters both dialogs.
const DlgControl kQPunto[] = {
    {CtlKind::Static, -1, "Stile quote interne:", 7, 9, 80, 8},
    {CtlKind::ComboBox, kIdcQStyle, "", 90, 7, 110, 80, CBS_DROPDOWNLIST},
    EDFX_ORIENTATION_GROUP("Opzioni di orientamento", 24, kIdcQPuntoOrientPicture),
    EDFX_POINTS_GROUP("Opzioni aperture", 78, kIdcQPuntoPointsPicture),
    {CtlKind::Static, -1, "Layer per quote interne:", 7, 136, 80, 8},
    {CtlKind::Edit, kIdcQLayer, "", 90, 134, 80, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 60, 154, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 120, 154, 50, 14},
};
// Style and layer keep the ids they have in kQe and kQPunto.
const DlgControl kQV[] = {
    {CtlKind::Static, -1, "Stile quote esterne:", 7, 9, 80, 8},
    {CtlKind::ComboBox, kIdcQStyle, "", 90, 7, 110, 80, CBS_DROPDOWNLIST},
    {CtlKind::Static, -1, "Layer per quote esterne:", 7, 27, 80, 8},
    {CtlKind::Edit, kIdcQLayer, "", 90, 25, 80, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 80, 45, 50, 14, BS_DEFPUSHBUTTON},
};
// Here 1008 and 1009 are dimension symbols, not the wall and centre choices they stand for in kQe
// and kQPunto. The four symbol radios have ids 1007, 1008, 1009 and 1014, so the choice cannot be
// worked out as an offset from the first. They have no caption: each sits centred under its
// picture, as with x 20 and width 12 below x 14 and width 24. WS_GROUP on the check box ends their
// group.
const DlgControl kQi[] = {
    {CtlKind::Static, -1, "&Distanza dal muro:", 7, 9, 120, 8},
    {CtlKind::Edit, kIdcQiDistance, "", 140, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Cifre dopo la virgola nelle quote:", 7, 25, 120, 8},
    {CtlKind::Edit, kIdcQiDecimals, "", 140, 23, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Posizione aperture", 7, 40, 200, 26},
    {CtlKind::RadioButton, 1005, "&Quotare aperture", 14, 51, 80, 10, WS_GROUP},
    {CtlKind::RadioButton, 1006, "&Intera parete", 110, 51, 80, 10},
    {CtlKind::GroupBox, -1, "Simbolo quota", 7, 70, 200, 50},
    {CtlKind::Picture, kIdcQiSymbolPicture, "", 14, 80, 24, 24, SS_NOTIFY},
    {CtlKind::Picture, kIdcQiSymbolPicture + 1, "", 62, 80, 24, 24, SS_NOTIFY},
    {CtlKind::Picture, kIdcQiSymbolPicture + 2, "", 110, 80, 24, 24, SS_NOTIFY},
    {CtlKind::Picture, kIdcQiSymbolPicture + 3, "", 158, 80, 24, 24, SS_NOTIFY},
    {CtlKind::RadioButton, 1007, "", 20, 106, 12, 10, WS_GROUP},
    {CtlKind::RadioButton, 1008, "", 68, 106, 12, 10},
    {CtlKind::RadioButton, 1009, "", 116, 106, 12, 10},
    {CtlKind::RadioButton, 1014, "", 164, 106, 12, 10},
    {CtlKind::CheckBox, kIdcQiSkipFunctional, "Trascurare linee funzionali presenti nel disegno", 7, 126, 200, 10,
     BS_AUTOCHECKBOX | WS_GROUP},
    {CtlKind::Button, IDOK, "OK", 60, 142, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 120, 142, 50, 14},
};
#undef EDFX_ORIENTATION_GROUP
#undef EDFX_POINTS_GROUP

// Width and height must follow the tables when controls move. The four dimension dialogs leave 7
// units under the lowest button, so kQe has 194 + 14 + 7 = 215.
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddQe, "Opzioni quote esterne", 214, 215, kQe),
                                makeDlgTemplate(kIddQPunto, "Opzioni quote punto interno", 214, 175, kQPunto),
                                makeDlgTemplate(kIddQV, "Preferenze comando Quota Vertici", 214, 66, kQV),
                                makeDlgTemplate(kIddQi, "Opzioni quote interne", 214, 163, kQi),
                                makeDlgTemplate(kIddTMuro, "Opzioni tratteggio muro", 230, 115, kTMuro),
                                makeDlgTemplate(kIddTratt, "Tratteggio", 230, 100, kTratt)};

} // namespace

HINSTANCE draftingResourceModule()
{
    // The static local makes the registration run once, and std::size keeps the count in step with
    // the list, so a new dialog needs just its entry in kDialogs.
    static HINSTANCE module = registerResourceModule("edfx20_drafting", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
