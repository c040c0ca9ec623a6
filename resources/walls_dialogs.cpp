/*
 * Holds the layouts and message texts of the wall dialogs, from the 2D wall options to the editor
 * of wall types and their layers. Each control table is bound to its dialog number, title and size
 * in the template table, and the accessor registers everything under one name on first use.
 * Control ids are plain numbers that hold within one dialog only: 1002 is an edit box in the 3D
 * wall options and a button in the layer editor.
 */
#include "resources/walls_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// The wall type list has no LBS_SORT and keeps the order of insertion, while the layer list below
// it is sorted. The dialog has no OK button: its default button is Cancel, so both Enter and
// Escape arrive as id 2. The three insertion buttons are BS_BITMAP and need an image set at run
// time, as their captions are not drawn.
const DlgControl kDlg145[] = {
    {CtlKind::Static, -1, "Elenco dei tipi di muro", 7, 7, 120, 8},
    {CtlKind::ListBox, 1001, "", 7, 18, 120, 90, LBS_NOTIFY},
    {CtlKind::Picture, 1374, "", 134, 18, 80, 60},
    {CtlKind::Static, -1, "&Iniziale:", 134, 84, 36, 8},
    {CtlKind::ComboBox, 1066, "", 172, 82, 50, 60, CBS_DROPDOWN},
    {CtlKind::Static, -1, "&Finale:", 134, 100, 36, 8},
    {CtlKind::ComboBox, 1067, "", 172, 98, 50, 60, CBS_DROPDOWN},
    {CtlKind::Static, -1, "Elenco layer dei muri", 7, 114, 120, 8},
    {CtlKind::ListBox, 1051, "", 7, 124, 120, 50, LBS_SORT | LBS_NOTIFY},
    {CtlKind::CheckBox, 1068, "&Taglio automatico dei muri", 134, 118, 100, 10},
    {CtlKind::GroupBox, -1, "Inserimento punti", 134, 132, 100, 34},
    {CtlKind::Button, 1072, "Sinistra", 140, 144, 28, 16, BS_BITMAP},
    {CtlKind::Button, 1073, "Centro", 170, 144, 28, 16, BS_BITMAP},
    {CtlKind::Button, 1074, "Destra", 200, 144, 28, 16, BS_BITMAP},
    {CtlKind::Button, 2, "&Annulla", 134, 172, 50, 14, BS_DEFPUSHBUTTON},
};

// Several layers can be selected at once (LBS_EXTENDEDSEL), so the selection has to be read as a
// set and not as one index. LBS_WANTKEYBOARDINPUT passes key presses in the list to the dialog.
const DlgControl kDlg176[] = {
    {CtlKind::Static, -1, "Elenco layer consentiti per i muri in pianta:", 7, 7, 180, 8},
    {CtlKind::ListBox, 1034, "", 7, 18, 120, 80, LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Button, 1035, "A&ggiungi", 132, 18, 50, 14},
    {CtlKind::Edit, 1036, "", 7, 100, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1, "OK", 132, 100, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 132, 118, 50, 14},
};

// With no button in the template, a choice can reach the dialog only through the list's
// notifications or its forwarded keys, so both styles are needed here.
const DlgControl kDlg345[] = {
    {CtlKind::Static, -1, "Selezionare un layer.\nElenco layer consentiti per i muri:", 7, 7, 150, 16},
    {CtlKind::ListBox, 1452, "", 7, 26, 150, 90, LBS_SORT | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT},
};

// LVS_OWNERDRAWFIXED leaves the drawing of each row to the dialog; without a handler the rows stay
// blank. LVS_NOSORTHEADER makes the column headings unclickable. Fine carries the Cancel id 2, so
// Escape ends the dialog in the same way.
const DlgControl kDlg192[] = {
    {CtlKind::ListCtrl, 1078, "", 7, 7, 236, 120,
     LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS},
    {CtlKind::Picture, 1374, "", 250, 7, 80, 60},
    {CtlKind::Button, 4, "&Assegna", 250, 77, 50, 14},
    {CtlKind::Button, 1061, "&Disegna", 250, 95, 50, 14},
    {CtlKind::Button, 2, "&Fine", 250, 113, 50, 14},
};

// None of the three buttons uses the ids 1 or 2: Enter sends 1230 through the default button,
// while Escape sends Cancel, which has no button here. BS_AUTO3STATE gives the check box a third,
// undetermined state, so its value is not a plain yes or no. Each edge radio is paired with a
// clickable picture on its own row: 1030 with 1031, 1029 with 1032, 1028 with 1033 and 1011 with
// 1019.
const DlgControl kDlg156[] = {
    {CtlKind::Static, -1, "Al&tezza faccia:", 7, 9, 60, 8},
    {CtlKind::Edit, 1036, "", 70, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1228, "Da piano", 126, 8, 50, 10},
    {CtlKind::Static, -1, "&Base faccia:", 7, 25, 60, 8},
    {CtlKind::Edit, 1002, "", 70, 23, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1201, "Mantieni altezza anche sotto le falde", 7, 40, 170, 10, BS_AUTO3STATE},
    {CtlKind::Static, -1, "&Rastremazione:", 7, 57, 60, 8},
    {CtlKind::Edit, 1003, "", 70, 55, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Visibilità spigoli", 7, 72, 170, 62},
    {CtlKind::RadioButton, 1030, "&Entrambi", 14, 84, 60, 10, WS_GROUP},
    {CtlKind::RadioButton, 1029, "&Inferiori", 14, 96, 60, 10},
    {CtlKind::RadioButton, 1028, "&Superiori", 14, 108, 60, 10},
    {CtlKind::RadioButton, 1011, "&Nessuno", 14, 120, 60, 10},
    {CtlKind::Picture, 1031, "", 80, 83, 24, 11, SS_NOTIFY},
    {CtlKind::Picture, 1032, "", 80, 95, 24, 11, SS_NOTIFY},
    {CtlKind::Picture, 1033, "", 80, 107, 24, 11, SS_NOTIFY},
    {CtlKind::Picture, 1019, "", 80, 119, 24, 11, SS_NOTIFY},
    {CtlKind::Button, 1230, "Applica", 7, 140, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 1231, "Perimetro", 67, 140, 50, 14},
    {CtlKind::Button, 1229, "Chiudi", 127, 140, 50, 14},
};

// The order of the tree rows carries meaning, the top row being the outermost layer, so the tree
// has no sorting style. TVS_EDITLABELS lets a row be renamed in place.
const DlgControl kDlg160[] = {
    {CtlKind::Button, 1001, "&Nuovo", 190, 7, 50, 14},
    {CtlKind::Button, 1002, "&Copia", 190, 25, 50, 14},
    {CtlKind::Button, 1003, "&Elimina", 190, 43, 50, 14},
    {CtlKind::Button, 1004, "&Modifica", 190, 61, 50, 14},
    {CtlKind::TreeCtrl, 1010, "", 7, 7, 176, 150,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS},
    {CtlKind::CheckBox, 1011, "&Inserisci dopo", 190, 82, 60, 10},
    {CtlKind::Static, -1, "Importante: Lo strato più esterno è quello più in alto", 7, 162, 176, 8},
    {CtlKind::Button, 1, "OK", 190, 125, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 190, 143, 50, 14},
};

// The colour field 1023 is a static control; SS_NOTIFY is what makes it report clicks. ES_NUMBER
// limits typing in the priority box to digits, so neither a sign nor a decimal separator can be
// typed.
const DlgControl kDlg161[] = {
    {CtlKind::Static, -1, "Nome &File:", 7, 9, 50, 8},
    {CtlKind::Edit, 1020, "", 60, 7, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Descrizione:", 7, 25, 50, 8},
    {CtlKind::Edit, 1021, "", 60, 23, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Layer del muro:", 7, 41, 60, 8},
    {CtlKind::ListBox, 1022, "", 7, 51, 110, 60, LBS_SORT | LBS_NOTIFY},
    {CtlKind::Static, -1, "&Colore:", 124, 51, 40, 8},
    {CtlKind::Static, 1023, "", 124, 61, 46, 14, SS_NOTIFY},
    {CtlKind::Static, -1, "&Priorità:", 124, 81, 40, 8},
    {CtlKind::Edit, 1024, "", 124, 91, 46, 12, ES_AUTOHSCROLL | ES_NUMBER},
    {CtlKind::Button, 1, "OK", 64, 118, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 120, 118, 50, 14},
};

// Scale and thickness are plain text boxes without ES_NUMBER, since that style would shut out
// decimals; the text still has to be parsed.
const DlgControl kDlg162[] = {
    {CtlKind::Static, -1, "&Materiale:", 7, 9, 50, 8},
    {CtlKind::Edit, 1030, "", 60, 7, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Hatch:", 7, 25, 50, 8},
    {CtlKind::Edit, 1031, "", 60, 23, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Scala:", 7, 41, 50, 8},
    {CtlKind::Edit, 1032, "", 60, 39, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer:", 7, 57, 50, 8},
    {CtlKind::Edit, 1033, "", 60, 55, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "S&pessore:", 7, 73, 50, 8},
    {CtlKind::Edit, 1034, "", 60, 71, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1, "OK", 74, 92, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 130, 92, 50, 14},
};

const DlgControl kDlg196[] = {
    {CtlKind::Static, -1, "&Distanza dalla linea esterna:", 7, 9, 110, 8},
    {CtlKind::Edit, 1063, "", 120, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spessore minimo:", 7, 27, 110, 8},
    {CtlKind::Edit, 1064, "", 120, 25, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spessore &massimo:", 7, 45, 110, 8},
    {CtlKind::Edit, 1065, "", 120, 43, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1, "OK", 35, 64, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 95, 64, 50, 14},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddCmdMuro, "Opzioni muro 2D", 240, 192, kDlg145),
    makeDlgTemplate(kIddLstLayer, "Layer del muro", 190, 140, kDlg176),
    makeDlgTemplate(kIddDefMuri, "Assegnazione tipi di muro 2D", 338, 134, kDlg192),
    makeDlgTemplate(kIddDMuri, "Opzioni disegno doppie linee", 180, 86, kDlg196),
    makeDlgTemplate(kIddSelezLayer, "Layer del muro", 164, 122, kDlg345),
    makeDlgTemplate(kIddDDMuro, "Opzioni generazione muri 3D", 184, 160, kDlg156),
    makeDlgTemplate(kIddStrati, "Stratificazione muro", 248, 176, kDlg160),
    makeDlgTemplate(kIddMuro, "Muro", 178, 138, kDlg161),
    makeDlgTemplate(kIddStrato, "Strato", 188, 112, kDlg162),
};

// The two messages are printf formats: the wall text takes a string and the scale text an integer.
// The leading space in the last one separates it from a name placed before it.
const StringResource kStrings[] = {{kIdsLayerEsistente, "Layer esistente"},
                                   {kIdsMuroPresente, "Il muro %s è già presente"},
                                   {kIdsScalaPresente, "La scala %d è già presente"},
                                   {kIdsCopia, " Copia"}};

} // namespace

HINSTANCE wallsResourceModule()
{
    static HINSTANCE module = [] {
        // Looking the name up first avoids adding nine dialogs a second time to a module that
        // already exists.
        if (HINSTANCE m = findResourceModule("edfx20_walls")) return m;
        return registerResourceModule("edfx20_walls", kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
