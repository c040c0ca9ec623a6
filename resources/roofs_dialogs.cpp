/*
 * Supplies the layouts of the roof, slab, parapet, railing, cornice and vault dialogs, and the
 * module that holds them. Four of the option dialogs share a block of hatch controls, produced by
 * a macro, and reuse the same kIdcRoof ids, so common code can read and write those fields in any
 * of them. The captions do differ in places, so an id shared by two dialogs need not mean the same
 * in both. roofsResourceModule() finds or registers the module on its first call and returns the
 * stored handle afterwards.
 */
#include "resources/roofs_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// The lower half repeats the upper one 80 units further down, from the group box at y = 7 and 87
// to the buttons at y = 57 and 137. Only the upper half has the "Da piano" box, so the two halves
// cannot be handled by exactly the same list of fields. The one closing button has its own id
// instead of IDOK or IDCANCEL, so the dialog has to handle it itself.
const DlgControl kDlg310[] = {
    {CtlKind::GroupBox, -1, "Delimitazione superiore", 7, 7, 236, 74},
    {CtlKind::Static, -1, "Quota costante in assenza di limiti:", 14, 21, 120, 8},
    {CtlKind::Edit, kIdcDDFMuroUpperHeight, "", 136, 19, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcDDFMuroFromStorey, "Da piano", 192, 20, 46, 10},
    {CtlKind::CheckBox, kIdcDDFMuroUpperOverlap, "Considerare quello superiore in caso di sovrapposizione", 14, 37, 224,
     10},
    {CtlKind::Button, kIdcDDFMuroUpperAssociate, "Associa", 14, 57, 60, 14},
    {CtlKind::Button, kIdcDDFMuroUpperDetach, "Disassocia tutto", 80, 57, 74, 14},
    {CtlKind::Button, kIdcDDFMuroUpperShow, "Visualizza associati", 160, 57, 78, 14},
    {CtlKind::GroupBox, -1, "Delimitazione inferiore", 7, 87, 236, 74},
    {CtlKind::Static, -1, "Quota costante in assenza di limiti:", 14, 101, 120, 8},
    {CtlKind::Edit, kIdcDDFMuroLowerHeight, "", 136, 99, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcDDFMuroLowerOverlap, "Considerare quello inferiore in caso di sovrapposizione", 14, 117,
     224, 10},
    {CtlKind::Button, kIdcDDFMuroLowerAssociate, "Associa", 14, 137, 60, 14},
    {CtlKind::Button, kIdcDDFMuroLowerDetach, "Disassocia tutto", 80, 137, 74, 14},
    {CtlKind::Button, kIdcDDFMuroLowerShow, "Visualizza associati", 160, 137, 78, 14},
    {CtlKind::Button, kIdcDDFMuroClose, "Chiudi", 97, 168, 56, 14, BS_DEFPUSHBUTTON},
};
// The hatch group every option dialog ends with, at height y.
#define ROOF_HATCH_GROUP(y)                                                                                            \
    {CtlKind::CheckBox, kIdcRoofHatch, "Esecuzione &tratteggio", 14, y, 100, 10},                                      \
        {CtlKind::Static, -1, "Nome:", 14, y + 16, 40, 8},                                                             \
        {CtlKind::Edit, kIdcRoofPattern, "", 60, y + 14, 70, 12, ES_AUTOHSCROLL},                                      \
        {CtlKind::Button, kIdcRoofPatternButton, "Tratteggio ...", 136, y + 13, 60, 14},                               \
        {CtlKind::Static, -1, "&Angolo rotazione:", 14, y + 32, 60, 8},                                                \
        {CtlKind::Edit, kIdcRoofAngle, "", 80, y + 30, 50, 12, ES_AUTOHSCROLL},                                        \
        {CtlKind::Picture, kIdcRoofPicture, "", 202, y, 40, 40}

// ROOF_HATCH_GROUP(122) expands to seven entries, and the comma after it belongs to the caller. It
// places the pattern name at y = 136 and the angle at y = 152, and its lowest control ends at 122
// + 42 = 164, which leaves room for the buttons at 176. When rows are added above, raise the
// argument, the button positions and the dialog height together.
const DlgControl kDlg118[] = {
    {CtlKind::Static, -1, "&Spessore:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 24, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "P&endenza:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofSlope, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcRoofSmoothArcs, "Spigoli dei contorni curvi &invisibili", 14, 58, 160, 10},
    {CtlKind::CheckBox, kIdcRoofSnap, "Snap ad oggetti &Fine", 14, 70, 160, 10},
    {CtlKind::CheckBox, kIdcRoofImposed, "&Pendenza imposta", 14, 82, 160, 10},
    {CtlKind::CheckBox, kIdcRoofDegrees, "Pendenza in &gradi", 14, 94, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 106, 160, 10},
    ROOF_HATCH_GROUP(122),
    {CtlKind::Button, IDOK, "OK", 60, 176, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 130, 176, 56, 14},
};
// There is no OK: the user goes on through "Punti", "Esterno" or "Contorno", so the dialog code
// must take over the fields on each of those commands. The snap and degrees boxes use kIdcTPAD
// names where the previous dialog uses kIdcRoofSnap and kIdcRoofDegrees, so compare the values
// before treating both dialogs alike. WS_GROUP on "Gronda" ties it to "Muro" as one choice, which
// tells what the height beside it refers to.
const DlgControl kDlg109[] = {
    {CtlKind::Static, -1, "&Spessore:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "P&endenza:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofSlope, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Cornicione ester&no:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofOverhang, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 58, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 56, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota:", 14, 74, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 72, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::RadioButton, kIdcTPADEavesRadio, "&Gronda", 136, 72, 40, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcTPADWallRadio, "&Muro", 180, 72, 40, 10},
    {CtlKind::CheckBox, kIdcTPADSnap, "Snap ad oggetti &Fine", 14, 88, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 100, 160, 10},
    {CtlKind::CheckBox, kIdcTPADDegrees, "Pendenza in &gradi", 14, 112, 160, 10},
    ROOF_HATCH_GROUP(128),
    {CtlKind::Button, kIdcRoofPoints, "&Punti", 14, 182, 50, 14},
    {CtlKind::Button, kIdcRoofOuter, "&Esterno", 70, 182, 50, 14},
    {CtlKind::Button, kIdcRoofContour, "&Contorno", 126, 182, 50, 14},
    {CtlKind::Button, IDCANCEL, "&Annulla", 182, 182, 50, 14},
};
// kIdcRoofImposed is the link to the floor height here, but the imposed slope in the roof pitch
// dialog. Shared code may move the state of the box, yet must not read a fixed meaning into it.
// kIdcRoofHeight is likewise the underside of the slab here, and the base Z in the profile dialog
// that follows.
const DlgControl kDlg152[] = {
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 8, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore solaio:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota intradosso:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcRoofSmoothArcs, "Spigoli contorni curvi &invisibili", 14, 58, 160, 10},
    {CtlKind::CheckBox, kIdcRoofSnap, "Snap ad oggetti &Fine", 14, 70, 160, 10},
    {CtlKind::CheckBox, kIdcRoofImposed, "&Legame con quota pavimento", 14, 82, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 94, 160, 10},
    ROOF_HATCH_GROUP(110),
    {CtlKind::Button, kIdcRoofPoints, "&Punti", 14, 164, 50, 14},
    {CtlKind::Button, kIdcRoofOuter, "&Esterno", 70, 164, 50, 14},
    {CtlKind::Button, kIdcRoofContour, "&Contorno", 126, 164, 50, 14},
    {CtlKind::Button, IDCANCEL, "Annulla", 182, 164, 50, 14},
};
// The hatch block starts at y = 98 and ends at 98 + 42 = 140, so the scale row fits at 144 above
// the buttons. Unlike the slab dialog, this one has no snap box and no "Esterno" button; code
// shared by the two must cope with controls that are not there. It is the last user of the macro,
// which is undefined right after it.
const DlgControl kDlg315[] = {
    {CtlKind::Static, -1, "&Layer delle entità:", 14, 10, 60, 8},
    {CtlKind::Edit, kIdcRoofLayer, "", 80, 8, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore:", 14, 26, 60, 8},
    {CtlKind::Edit, kIdcRoofThickness, "", 80, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Quota Z base:", 14, 42, 60, 8},
    {CtlKind::Edit, kIdcRoofHeight, "", 80, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcRoofSmoothArcs, "Spigoli contorni curvi &invisibili", 14, 58, 160, 10},
    {CtlKind::CheckBox, kIdcRoofImposed, "&Legame con quota pavimento", 14, 70, 160, 10},
    {CtlKind::CheckBox, kIdcRoofPlan2d, "Rappresentazione &2D", 14, 82, 160, 10},
    ROOF_HATCH_GROUP(98),
    {CtlKind::Static, -1, "&Fattore di scala:", 14, 146, 60, 8},
    {CtlKind::Edit, kIdcRoofScale, "", 80, 144, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcRoofPoints, "&Punti", 40, 164, 50, 14},
    {CtlKind::Button, kIdcRoofContour, "&Contorno", 96, 164, 50, 14},
    {CtlKind::Button, IDCANCEL, "Annulla", 152, 164, 50, 14},
};
#undef ROOF_HATCH_GROUP

// Height and base each have a start and an end value, so both can change along the parapet. The
// "Base" box is the "Altezza" box shifted right by 107 units. Annulla is the default button, so
// Enter cancels, and building the parapet takes an explicit "Genera".
const DlgControl kDlg149[] = {
    {CtlKind::Static, -1, "&Nome layer:", 7, 9, 50, 8},
    {CtlKind::Edit, kIdcParaLayer, "", 60, 7, 90, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore:", 7, 25, 50, 8},
    {CtlKind::Edit, kIdcParaThickness, "", 60, 23, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Altezza", 7, 42, 100, 44},
    {CtlKind::Static, -1, "&Iniziale:", 14, 56, 40, 8},
    {CtlKind::Edit, kIdcParaHeightStart, "", 55, 54, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Finale:", 14, 70, 40, 8},
    {CtlKind::Edit, kIdcParaHeightEnd, "", 55, 68, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Base", 114, 42, 100, 44},
    {CtlKind::Static, -1, "Ini&ziale:", 121, 56, 40, 8},
    {CtlKind::Edit, kIdcParaBaseStart, "", 162, 54, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Final&e:", 121, 70, 40, 8},
    {CtlKind::Edit, kIdcParaBaseEnd, "", 162, 68, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcParaInvisible, "Spigoli tratti curvi &invisibili", 7, 92, 150, 10},
    {CtlKind::CheckBox, kIdcParaGen2d, "&Generazione 2D", 7, 104, 150, 10},
    {CtlKind::CheckBox, kIdcParaFloorLink, "&Legame con quota pavimento", 7, 116, 150, 10},
    {CtlKind::CheckBox, kIdcParaRight, "&Spessore verso destra", 7, 128, 150, 10},
    {CtlKind::Button, kIdcParaNext, "S&uccessivo", 7, 146, 46, 14},
    {CtlKind::Button, kIdcParaStore, "&Memorizza", 57, 146, 46, 14},
    {CtlKind::Button, kIdcParaGenerate, "&Genera", 107, 146, 46, 14},
    {CtlKind::Button, IDCANCEL, "&Annulla", 157, 146, 46, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, kIdcParaHelp, "&Aiuto", 207, 146, 40, 14},
};

// The three labels have ids of their own instead of -1, so the dialog can address them as it does
// the edit boxes. IDOK carries the caption "Selezione punti": confirming the values is what leads
// on to picking the points.
const DlgControl kDlg223[] = {
    {CtlKind::Picture, 225, "", 7, 7, 120, 80},
    {CtlKind::Static, 1062, "Angolo arco:", 134, 12, 50, 8},
    {CtlKind::Edit, kIdcVcrocieraAngle, "", 186, 10, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, 1061, "Freccia:", 134, 30, 50, 8},
    {CtlKind::Edit, kIdcVcrocieraRise, "", 186, 28, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, 1060, "Quota Z:", 134, 48, 50, 8},
    {CtlKind::Edit, kIdcVcrocieraHeight, "", 186, 46, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "&Selezione punti", 60, 96, 64, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 132, 96, 56, 14},
};

// Like the hipped roof dialog it has no OK; "Generatrice", "Punti" and "Perimetro" are three ways
// to go on, and each needs the fields to be read first. The two approximation values are separate
// because the generatrix and the profile may both contain curves.
const DlgControl kDlg232[] = {
    {CtlKind::Picture, 237, "", 7, 7, 90, 100},
    {CtlKind::Static, -1, "Approssimazione curve generatrice:", 104, 10, 120, 8},
    {CtlKind::Edit, kIdcCornChordGeneratrix, "", 228, 8, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Approssimazione curve profilo:", 104, 26, 120, 8},
    {CtlKind::Edit, kIdcCornChordProfile, "", 228, 24, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Offset verso destra:", 104, 42, 120, 8},
    {CtlKind::Edit, kIdcCornOffset, "", 228, 40, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Layer delle entità:", 104, 58, 120, 8},
    {CtlKind::Edit, kIdcCornLayer, "", 228, 56, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcCornVerticalAxis, "Asse profilo verticale", 104, 74, 174, 10},
    {CtlKind::CheckBox, kIdcCornFloorLink, "Associare alla quota pavimento corrente", 104, 86, 174, 10},
    {CtlKind::CheckBox, kIdcCornClosure, "Chiusura agli estremi della generatrice aperta", 104, 98, 174, 10},
    {CtlKind::Button, kIdcCornGeneratrix, "Generatrice", 20, 118, 56, 14},
    {CtlKind::Button, kIdcCornPoints, "Punti", 82, 118, 56, 14},
    {CtlKind::Button, kIdcCornPerimeter, "Perimetro", 144, 118, 56, 14},
    {CtlKind::Button, IDCANCEL, "Annulla", 206, 118, 56, 14},
};

// CBS_DROPDOWN lets the user type a block name that is not in the list, so the entered text has to
// be checked and not just the selected index. The height of 80 includes the dropped list, which is
// why the box at y = 72 may reach past the dialog's height of 136; WS_VSCROLL lets a longer list
// scroll.
const DlgControl kDlg261[] = {
    {CtlKind::Picture, 260, "", 7, 7, 90, 100},
    {CtlKind::Static, -1, "Approssimazione archi:", 104, 10, 80, 8},
    {CtlKind::Edit, kIdcGenRsChord, "", 188, 8, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Layer entità profili:", 104, 26, 80, 8},
    {CtlKind::Edit, kIdcGenRsLayer, "", 188, 24, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Distanza dai vertici:", 104, 42, 80, 8},
    {CtlKind::Edit, kIdcGenRsDistance, "", 188, 40, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Interasse tra i blocchi:", 104, 58, 80, 8},
    {CtlKind::Edit, kIdcGenRsSpacing, "", 188, 56, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Nome blocco:", 104, 74, 80, 8},
    {CtlKind::ComboBox, kIdcGenRsBlock, "", 188, 72, 56, 80, CBS_DROPDOWN | WS_VSCROLL},
    {CtlKind::CheckBox, kIdcGenRsFloorLink, "Legame con quota pavimento", 104, 92, 140, 10},
    {CtlKind::Button, IDOK, "OK", 70, 114, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 134, 114, 56, 14},
};

// Only the first dialog passes WS_VISIBLE. A modeless dialog whose template lacks that style stays
// hidden until it is shown explicitly, so the others rely on whoever opens them. The entries have
// another order than the tables above, with the number in the table's name as no guide to
// position; match them by dialog id.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddDDFMuro, "Assegnazione limiti", 250, 190, kDlg310, WS_VISIBLE),
    makeDlgTemplate(kIddT3D, "Dati di costruzione delle falde", 250, 196, kDlg118),
    makeDlgTemplate(kIddTPAD, "Copertura a padiglione", 250, 202, kDlg109),
    makeDlgTemplate(kIddSolaio, "Dati di costruzione del solaio", 250, 184, kDlg152),
    makeDlgTemplate(kIddSimilSolaio, "Dati di costruzione profili", 250, 184, kDlg315),
    makeDlgTemplate(kIddParapetto, "Parapetti", 254, 168, kDlg149),
    makeDlgTemplate(kIddGenRs, "Opzioni generazione ringhiere", 252, 136, kDlg261),
    makeDlgTemplate(kIddCornicioni, "Opzioni generazione cornicioni e profili", 286, 140, kDlg232),
    makeDlgTemplate(kIddVcrociera, "Parametri generazione volta a crociera", 244, 118, kDlg223),
};
// Repeats the title of the first dialog, so a change of wording has to be made in both places.
const StringResource kStrings[] = {{1, "Assegnazione limiti"}};

} // namespace

HINSTANCE roofsResourceModule()
{
    // The lambda runs only at the first call, and threads arriving meanwhile wait for its result.
    static HINSTANCE module = [] {
        // Looking the name up first avoids a second registration. A module found this way is used
        // as it stands, so it must already contain these dialogs and the string.
        if (HINSTANCE m = findResourceModule("edfx20_roofs")) return m;
        // std::size takes the counts from the arrays, so a new dialog or string needs only its
        // entry in the table.
        return registerResourceModule("edfx20_roofs", kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
