/*
 * Keeps the layouts of the parametric object dialogs, the user block library and the opening
 * definitions, and registers them as one module. Control ids are written as plain numbers, so a
 * change here must be matched in the code that handles the dialog. Numbers recur with other
 * meanings: 1258 is a layer combo box in one dialog and a check box in another.
 * parObjResourceModule reuses a module already registered under its name, or else registers
 * kDialogs, and keeps the handle for later calls.
 */
#include "resources/parobj_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// The lower part is a grid of seven visible parameter rows, 9 units apart. Row i, counted from 0,
// lies at y = 160 + 9i and uses ids 101 + i for the name, 108 + i and 122 + i for the read-only
// column, and 115 + i and 129 + i for the editable one. Row 3, for example, is at y 187 with ids
// 104, 111, 125, 118 and 132. In both value columns an edit field and a check box overlap, and the
// check box starts hidden, so showing one means hiding the other. The scroll bar starts hidden
// too.
const DlgControl kDlg150[] = {
    {CtlKind::Picture, 1374, "", 3, 3, 120, 100},
    {CtlKind::Static, -1, "&Tipologie", 130, 5, 60, 8},
    {CtlKind::ComboBox, 1025, "", 130, 15, 110, 80, CBS_DROPDOWNLIST},
    {CtlKind::CheckBox, 1024, "&Mostra solo parametri principali", 130, 32, 110, 10},
    {CtlKind::Button, 3, "Da &disegno <", 4, 228, 62, 14},
    {CtlKind::Button, 4, "Da un &oggetto <", 70, 228, 62, 14},
    {CtlKind::Button, 5, "T&utti", 4, 246, 50, 14},
    {CtlKind::Button, 6, "&Seleziona", 58, 246, 50, 14},
    {CtlKind::Button, 7, "A&pplica", 112, 246, 50, 14},
    {CtlKind::Button, 1, "OK", 136, 264, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 190, 264, 50, 14},
    {CtlKind::Header, 137, "", 4, 146, 222, 10},
    {CtlKind::Static, 1070, "", 4, 157, 223, 65},
    {CtlKind::Edit, 101, "", 4, 160, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 108, "", 124, 160, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 122, "", 124, 160, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 115, "", 166, 160, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 129, "", 166, 160, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::Edit, 102, "", 4, 169, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 109, "", 124, 169, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 123, "", 124, 169, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 116, "", 166, 169, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 130, "", 166, 169, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::Edit, 103, "", 4, 178, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 110, "", 124, 178, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 124, "", 124, 178, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 117, "", 166, 178, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 131, "", 166, 178, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::Edit, 104, "", 4, 187, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 111, "", 124, 187, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 125, "", 124, 187, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 118, "", 166, 187, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 132, "", 166, 187, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::Edit, 105, "", 4, 196, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 112, "", 124, 196, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 126, "", 124, 196, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 119, "", 166, 196, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 133, "", 166, 196, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::Edit, 106, "", 4, 205, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 113, "", 124, 205, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 127, "", 124, 205, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 120, "", 166, 205, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 134, "", 166, 205, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::Edit, 107, "", 4, 214, 118, 8, ES_READONLY, CTLF_NOTABSTOP},
    {CtlKind::Edit, 114, "", 124, 214, 38, 8, ES_READONLY | ES_RIGHT, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, 128, "", 124, 214, 9, 8, 0, CTLF_DISABLED | CTLF_HIDDEN},
    {CtlKind::Edit, 121, "", 166, 214, 38, 8, ES_RIGHT | ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 135, "", 166, 214, 9, 8, 0, CTLF_HIDDEN},
    {CtlKind::ScrollBar, 136, "", 229, 146, 9, 76, SBS_VERT, CTLF_HIDDEN},
};

// OK is the only button, as the dialog just shows a picture. Id 1374 also names a picture in the
// parameter and block definition dialogs.
const DlgControl kDlg148[] = {
    {CtlKind::Picture, 1374, "", 3, 4, 236, 148},
    {CtlKind::Button, 1, "OK", 95, 156, 50, 14, BS_DEFPUSHBUTTON},
};

// LBS_SORT puts the entries in alphabetical order, so a position in the list need not match the
// order in which parameters were added; a selection must be traced back by text or item data.
// LBS_MULTIPLESEL makes a click toggle one entry and leave the others as they are. The label
// breaks at the newline and has a height of 18 to hold two lines.
const DlgControl kDlg263[] = {
    {CtlKind::Static, -1, "Selezionare i parametri i cui valori vanno applicati agli oggetti da \nselezionare:", 7, 7,
     200, 18},
    {CtlKind::ListBox, 1232, "", 7, 28, 200, 110, LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY},
    {CtlKind::Button, 1233, "Seleziona tutti", 7, 142, 70, 14},
    {CtlKind::Button, 1234, "Deseleziona tutti", 81, 142, 70, 14},
    {CtlKind::Button, 1, "OK", 103, 162, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "Annulla", 157, 162, 50, 14},
};

// The buttons are moved under the grid when the dialog opens.
const DlgControl kDlg105[] = {
    {CtlKind::Button, 3, "&Sostituire", 7, 60, 50, 14},
    {CtlKind::Button, 6, "&Inserire", 61, 60, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 5, "&Parametri", 115, 60, 50, 14},
    {CtlKind::Button, 4, "&Tipologie", 169, 60, 50, 14},
    {CtlKind::Button, 2, "&Annulla", 223, 60, 50, 14},
};

// Twenty pictures form five rows of four, with ids rising by row: id = 1394 + 4 * row + column,
// counting from 0. Row 2, column 3 gives 1405, at 298, 98. The spacing is uneven, with rows at 10,
// 57, 98, 139 and 180, so positions cannot be computed from one fixed step. SS_NOTIFY is what
// makes the pictures report clicks. Buttons 3 and 4 go to the previous and next group of pictures.
const DlgControl kDlg359[] = {
    {CtlKind::ListBox, 1001, "", 8, 7, 90, 209, LBS_NOTIFY},
    {CtlKind::Picture, 1394, "", 117, 10, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1395, "", 180, 10, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1396, "", 239, 10, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1397, "", 298, 10, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1398, "", 117, 57, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1399, "", 180, 57, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1400, "", 239, 57, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1401, "", 298, 57, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1402, "", 117, 98, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1403, "", 180, 98, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1404, "", 239, 98, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1405, "", 298, 98, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1406, "", 117, 139, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1407, "", 180, 139, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1408, "", 239, 139, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1409, "", 298, 139, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1410, "", 117, 180, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1411, "", 180, 180, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1412, "", 239, 180, 55, 40, SS_NOTIFY},
    {CtlKind::Picture, 1413, "", 298, 180, 55, 40, SS_NOTIFY},
    {CtlKind::Button, 1, "OK", 117, 230, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 171, 230, 50, 14},
    {CtlKind::Button, 3, "&Precedente", 239, 230, 55, 14},
    {CtlKind::Button, 4, "&Successivo", 298, 230, 55, 14},
};

// The block previews are twenty bitmap buttons in four rows of five, but their ids skip 1036. Cell
// n, counted from 0, has id 1020 + n up to n = 15 and 1021 + n from there on, so cell 16 is 1037.
// A loop over a plain range would be off by one in the last row. Picture 580 is 2 units larger
// than a cell on each side and lies around the first one. The default button is 6, so Enter does
// not produce the usual OK id.
const DlgControl kDlg214[] = {
    {CtlKind::ListBox, 1107, "", 7, 7, 90, 60, LBS_NOTIFY},
    {CtlKind::Edit, 1114, "", 102, 7, 80, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1108, "&Aggiungi", 186, 7, 50, 14},
    {CtlKind::Button, 1109, "&Rinomina", 240, 7, 50, 14},
    {CtlKind::Static, 1113, "Nome:", 102, 26, 190, 8},
    {CtlKind::Static, 1116, "Rotazione:", 102, 36, 190, 8},
    {CtlKind::Static, 1046, "Fatt. di scala:", 102, 46, 190, 8},
    {CtlKind::Static, 1093, "Descrizione:", 102, 56, 250, 8},
    {CtlKind::CheckBox, 1111, "&Ridefinire", 296, 7, 60, 10},
    {CtlKind::CheckBox, 1110, "&Esploso", 296, 19, 60, 10},
    {CtlKind::Button, 1112, "&Layer", 296, 31, 50, 14},
    {CtlKind::Edit, 1041, "", 296, 48, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1020, "", 10, 80, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1021, "", 80, 80, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1022, "", 150, 80, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1023, "", 220, 80, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1024, "", 290, 80, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1025, "", 10, 128, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1026, "", 80, 128, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1027, "", 150, 128, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1028, "", 220, 128, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1029, "", 290, 128, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1030, "", 10, 176, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1031, "", 80, 176, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1032, "", 150, 176, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1033, "", 220, 176, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1034, "", 290, 176, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1035, "", 10, 224, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1037, "", 80, 224, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1038, "", 150, 224, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1039, "", 220, 224, 66, 44, BS_BITMAP},
    {CtlKind::Button, 1040, "", 290, 224, 66, 44, BS_BITMAP},
    {CtlKind::Picture, 580, "", 8, 78, 70, 48},
    {CtlKind::Button, 1115, "&Aggiungi/modifica blocco", 7, 278, 100, 14},
    {CtlKind::Button, 6, "&Inserire", 111, 278, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 1118, "&Multiplo", 165, 278, 50, 14},
    {CtlKind::Button, 2, "&Fine", 219, 278, 50, 14},
};

// WS_GROUP does two jobs here. On "Reale" and on the first "Libero" with id 1125 it opens a set of
// radio buttons, 1117 to 1120 for the scale and 1125 to 1127 for the rotation. On the edit fields
// 1121 and 106 it closes the set before them. Without these marks the two choices would merge and
// could not be made independently. The three fields beside the fixed scale have ids 1121, 1122 and
// 105, which are not consecutive.
const DlgControl kDlg216[] = {
    {CtlKind::Static, -1, "Nome del blocco:", 7, 9, 60, 8},
    {CtlKind::Edit, 1128, "", 70, 7, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Descrizione:", 7, 25, 60, 8},
    {CtlKind::Edit, 1129, "", 70, 23, 180, 12, ES_AUTOHSCROLL},
    {CtlKind::RadioButton, 1117, "Re&ale", 7, 42, 50, 10, WS_GROUP},
    {CtlKind::RadioButton, 1118, "&Simbolo", 7, 54, 50, 10},
    {CtlKind::RadioButton, 1119, "Li&bero", 7, 66, 50, 10},
    {CtlKind::RadioButton, 1120, "F&isso", 7, 78, 50, 10},
    {CtlKind::Edit, 1121, "", 60, 77, 40, 12, ES_AUTOHSCROLL | WS_GROUP},
    {CtlKind::Edit, 1122, "", 104, 77, 40, 12, ES_AUTOHSCROLL},
    {CtlKind::Edit, 105, "", 148, 77, 40, 12, ES_AUTOHSCROLL},
    {CtlKind::RadioButton, 1125, "L&ibero", 7, 96, 60, 10, WS_GROUP},
    {CtlKind::RadioButton, 1126, "&Ortogonale attivo", 7, 108, 80, 10},
    {CtlKind::RadioButton, 1127, "F&isso", 7, 120, 50, 10},
    {CtlKind::Static, -1, "Angolo rot.:", 60, 121, 45, 8},
    {CtlKind::Edit, 106, "", 108, 119, 40, 12, ES_AUTOHSCROLL | WS_GROUP},
    {CtlKind::Edit, 107, "", 7, 138, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1124, "L&ayer...", 111, 137, 50, 14},
    {CtlKind::CheckBox, 1123, "&Inserire sul layer corrente", 7, 156, 120, 10},
    {CtlKind::CheckBox, 1148, "&Inserire sul piano corrente", 7, 168, 120, 10},
    {CtlKind::CheckBox, 1110, "&Inserire esploso", 7, 180, 120, 10},
    {CtlKind::Button, 1115, "&Selezionare oggetti <", 7, 196, 90, 14},
    {CtlKind::Picture, 1374, "", 200, 42, 70, 48},
    {CtlKind::Button, 1, "OK", 160, 216, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 214, 216, 50, 14},
};

// There is no LBS_SORT, so layers appear in the order in which they are inserted. LBS_NOTIFY lets
// the dialog react to a selection or a double click.
const DlgControl kDlg218[] = {
    {CtlKind::ListBox, 1131, "", 7, 7, 120, 120, LBS_NOTIFY},
    {CtlKind::Button, 1, "OK", 7, 132, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 77, 132, 50, 14},
};

// The layer box accepts typed text, so a name that is not in its list can be entered. The first
// label tells the user that the layer VUOTO makes a hole, so that name must stay in step with the
// code that acts on it.
const DlgControl kDlg267[] = {
    {CtlKind::Static, -1, "Scegliere layer VUOTO per realizzare un foro", 7, 7, 180, 8},
    {CtlKind::Static, -1, "Layer entità 3D:", 7, 22, 70, 8},
    {CtlKind::ComboBox, 1258, "", 80, 20, 100, 80, CBS_DROPDOWN | CBS_SORT},
    {CtlKind::GroupBox, -1, "Posizione all'interno del muro", 7, 38, 180, 44},
    {CtlKind::Static, -1, "Spessore:", 14, 51, 70, 8},
    {CtlKind::Edit, 1030, "", 100, 49, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Distanza dalla facciata:", 14, 66, 80, 8},
    {CtlKind::Edit, 1249, "", 100, 64, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1250, "Indicare spessore e distanza", 7, 88, 150, 10},
    {CtlKind::CheckBox, 1348, "Visualizzare area poligono", 7, 100, 150, 10},
    {CtlKind::Button, 1, "OK", 80, 116, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "Annulla", 134, 116, 50, 14},
};

// "Salva" has id 1, the usual OK id, so Enter saves. The group box list is sorted but can be typed
// into, which allows a new group name. Id 1258 is a check box here but the layer combo box in the
// component dialog above.
const DlgControl kDlg269[] = {
    {CtlKind::Static, -1, "Nome del file oggetto:", 7, 9, 100, 8},
    {CtlKind::Edit, 1001, "", 110, 7, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Gruppo infissi di appartenenza:", 7, 26, 100, 8},
    {CtlKind::ComboBox, 1255, "", 110, 24, 110, 80, CBS_DROPDOWN | CBS_SORT},
    {CtlKind::CheckBox, 1251, "Generazione rappresentazione 2D in pianta", 7, 44, 200, 10},
    {CtlKind::CheckBox, 1256, "Presenza muro o soglia sul lato inferiore", 7, 58, 200, 10},
    {CtlKind::CheckBox, 1257, "Le distanze sono relative alla facciata interna", 7, 72, 200, 10},
    {CtlKind::CheckBox, 1258, "Apertura illuminante", 7, 86, 200, 10},
    {CtlKind::Button, 1, "Salva", 116, 104, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "Annulla", 170, 104, 50, 14},
};

// The order of the entries does not follow the numbers in the array names. Each entry pairs a
// dialog id with its own control table, so the pairing has to be kept when entries are moved or
// added.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddDefInfissi, "Definizione infissi", 228, 124, kDlg269),
    makeDlgTemplate(kIddInfissi, "Componente infisso", 194, 136, kDlg267),
    makeDlgTemplate(kIddCatSel, "Libreria di blocchi utente", 364, 300, kDlg214),
    makeDlgTemplate(kIddCatDef, "Aggiungi o modifica blocco", 280, 236, kDlg216),
    makeDlgTemplate(kIddCatLayer, "Layer del disegno", 134, 152, kDlg218),
    makeDlgTemplate(kIddAddMnu, "Caption", 375, 253, kDlg359),
    makeDlgTemplate(kIddMenuObj, "Dialog", 280, 80, kDlg105),
    makeDlgTemplate(kIddAPropPar, "Selezione parametri", 214, 182, kDlg263),
    makeDlgTemplate(kIddParObj, "Dialog", 244, 290, kDlg150),
    makeDlgTemplate(kIddSlide, "Anteprima", 242, 177, kDlg148),
};

} // namespace

HINSTANCE parObjResourceModule()
{
    static HINSTANCE module = [] {
        // The look-up comes first so that a module already registered under this name is shared;
        // only a null result leads to registration.
        if (HINSTANCE m = findResourceModule("edfx20_parobj")) return m;
        return registerResourceModule("edfx20_parobj", kDialogs, std::size(kDialogs), nullptr, 0);
    }();
    return module;
}
