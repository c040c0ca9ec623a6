/*
 * Supplies the project-data dialogs with their control layouts and texts, gathered in one named
 * resource module. The control tables are constant data: an entry gives kind, id, caption,
 * position, size and optional styles, and the dialog table joins such a list to a dialog id, a
 * title and a size. projectDataResourceModule() is the way in: its first call finds or registers
 * the module, and later calls return the same handle. Control ids need to be unique only inside
 * one dialog, and several numbers are used again in another one, so an id means nothing without
 * its dialog.
 */
#include "resources/projectdata_dialogs.h"

#include <array>
#include <iterator>

#include "ui/afxwin.h"

namespace {

// The list and its page buttons, twenty pictures in five rows of four, OK and Annulla.
constexpr std::array<DlgControl, 25> hatchControls()
{
    // Slots 0 to 2 take the list and the page buttons, 3 to 22 the pictures, 23 and 24 the closing
    // buttons. The size 25 and the loop count have to change together; as the result initialises a
    // constexpr object, an index past the end stops the build.
    std::array<DlgControl, 25> c{};
    c[0] = {CtlKind::ListBox, kIdcHatchList, "", 7, 7, 90, 170, LBS_NOTIFY};
    c[1] = {CtlKind::Button, kIdcHatchPrev, "&Precedente", 7, 180, 43, 14};
    c[2] = {CtlKind::Button, kIdcHatchNext, "&Successivo", 54, 180, 43, 14};
    // k % 4 is the column and k / 4 the row. For k = 6 that gives column 2, row 1: id 1394 + 6 =
    // 1400, x = 104 + 2 * 44 = 192, y = 7 + 36 = 43. The ids run without gaps, so subtracting
    // kIdcHatchFirstSlot from a picture's id gives its slot back. SS_NOTIFY lets a picture report
    // clicks to the dialog.
    for (int k = 0; k < 20; ++k)
        c[3 + k] = {CtlKind::Picture, kIdcHatchFirstSlot + k, "", 104 + (k % 4) * 44, 7 + (k / 4) * 36, 40, 32, SS_NOTIFY};
    c[23] = {CtlKind::Button, 1, "OK", 228, 190, 50, 14, BS_DEFPUSHBUTTON};
    c[24] = {CtlKind::Button, 2, "&Annulla", 174, 190, 50, 14};
    return c;
}
// Held at namespace scope so that the pointer which kDialogs takes from data() stays valid for the
// whole run.
constexpr auto kDlg102 = hatchControls();

// Two mirrored halves, the right one shifted by 136 units: list 1033, edit 101 and button 3 on the
// left match 1034, 102 and 5 on the right. Both lists are sorted, so a row's index follows the
// alphabet and not the order of adding, and both allow several rows to be selected at once.
const DlgControl kDlg134[] = {
    {CtlKind::GroupBox, -1, "Generazione attiva", 7, 7, 130, 130},
    {CtlKind::Static, -1, "Layer da generare", 13, 18, 118, 8},
    {CtlKind::ListBox, 1033, "", 13, 28, 118, 80, LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Edit, 101, "", 13, 112, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 3, "A&ggiungi", 87, 111, 44, 14},
    {CtlKind::GroupBox, -1, "Generazione non attiva", 143, 7, 130, 130},
    {CtlKind::Static, -1, "Layer da non generare", 149, 18, 118, 8},
    {CtlKind::ListBox, 1034, "", 149, 28, 118, 80, LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Edit, 102, "", 149, 112, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 5, "Agg&iungi", 223, 111, 44, 14},
    {CtlKind::Button, 1085, "&Rigenera", 7, 143, 50, 14},
    {CtlKind::Button, 1, "OK", 169, 143, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 223, 143, 50, 14},
};

// LBS_WANTKEYBOARDINPUT passes key presses in the list to the dialog, which can then act on the
// selected rows. List id 1034 is also used by the layer dialog above and by a radio button of the
// "Quotature" page.
const DlgControl kDlg135[] = {
    {CtlKind::Static, -1, "Elenco percorsi di ricerca per librerie:", 7, 7, 200, 8},
    {CtlKind::ListBox, 1034, "", 7, 18, 200, 80, LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Button, 1035, "A&ggiungi", 212, 18, 50, 14},
    {CtlKind::Edit, 1036, "", 7, 100, 200, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1, "OK", 212, 100, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 212, 118, 50, 14},
};

// The list is owner-drawn, so its rows show nothing until the dialog paints them.
// LVS_SHOWSELALWAYS keeps the selected rows marked while the focus is on the edit box or on one of
// the buttons that work beside the list. An entry here has no place for column headings; the
// kIdsCol texts in kStrings hold them.
const DlgControl kDlg178[] = {
    {CtlKind::TreeCtrl, kIdcLayercTree, "", 7, 7, 100, 200},
    {CtlKind::ListCtrl, kIdcLayercList, "", 112, 7, 340, 200, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS},
    {CtlKind::Edit, kIdcLayercEdit, "", 7, 212, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcLayercAssegna, "&Assegna layer", 112, 211, 60, 14},
    {CtlKind::Button, kIdcLayercAggiungi, "Aggiungi layer", 176, 211, 60, 14},
    {CtlKind::Button, kIdcLayercElimina, "Elimina layer", 240, 211, 60, 14},
    {CtlKind::Button, kIdcLayercAttacca, "A&ttacca materiale", 304, 211, 70, 14},
    {CtlKind::Button, kIdcLayercStacca, "Stacca &materiale", 378, 211, 70, 14},
    {CtlKind::Button, kIdcLayercColore, "&Colore", 112, 229, 60, 14},
    {CtlKind::Button, kIdcLayercTipo, "&Tipo di linea", 176, 229, 60, 14},
    {CtlKind::Button, kIdcLayercSpessore, "&Spessore linea", 240, 229, 60, 14},
    {CtlKind::Button, kIdcLayercLayerFile, "&Layer->File", 304, 229, 70, 14},
    {CtlKind::Button, kIdcLayercFileLayer, "&File->Layer", 378, 229, 70, 14},
    {CtlKind::Button, 1, "OK", 344, 247, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 398, 247, 50, 14},
};

// The list starts empty and has to be filled at run time. LBS_NOTIFY reports clicks and double
// clicks to the dialog.
const DlgControl kDlg177[] = {
    {CtlKind::ListBox, kIdcTipoLineaList, "", 7, 7, 200, 90, LBS_NOTIFY},
    {CtlKind::Button, 1, "OK", 7, 102, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 157, 102, 50, 14},
};

const DlgControl kDlg180[] = {
    {CtlKind::ListBox, kIdcSpessLineaList, "", 7, 7, 90, 90, LBS_NOTIFY},
    {CtlKind::Button, 1, "OK", 7, 102, 40, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 57, 102, 40, 14},
};

// A bare chooser without title text, OK or Annulla. The combo box is 60 units high in a dialog of
// only 14 because its height includes the dropped list.
const DlgControl kDlg365[] = {
    {CtlKind::ComboBox, kIdcComboTipo, "", 0, 0, 60, 60, CBS_DROPDOWN},
};

// The preferences page "Quotature": windows and doors side by side, the dimensioning values below.
const DlgControl kDlg142[] = {
    {CtlKind::GroupBox, -1, "Finestre", 7, 7, 150, 118},
    {CtlKind::Static, -1, "&Distanza linea mezzeria:", 13, 20, 88, 8},
    {CtlKind::Edit, 1022, "", 105, 18, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Distanza &testo quota:", 13, 36, 88, 8},
    {CtlKind::Edit, 1024, "", 105, 34, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Riferimento distanza", 13, 50, 138, 24},
    {CtlKind::RadioButton, 1467, "Linea interna", 17, 60, 44, 10, WS_GROUP},
    {CtlKind::RadioButton, 1468, "Linea esterna", 62, 60, 44, 10},
    {CtlKind::GroupBox, -1, "Allineamento testo", 13, 78, 138, 24},
    {CtlKind::RadioButton, 1032, "Sinistra", 17, 90, 44, 10, WS_GROUP},
    {CtlKind::RadioButton, 1033, "Centro", 62, 90, 44, 10},
    {CtlKind::RadioButton, 1034, "Destra", 107, 90, 44, 10},
    {CtlKind::GroupBox, -1, "Porte", 163, 7, 150, 118},
    {CtlKind::Static, -1, "&Distanza linea mezzeria:", 169, 20, 88, 8},
    {CtlKind::Edit, 1023, "", 261, 18, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Distanza &testo quota:", 169, 36, 88, 8},
    {CtlKind::Edit, 1031, "", 261, 34, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Riferimento distanza", 169, 50, 138, 24},
    {CtlKind::RadioButton, 1469, "Linea interna", 173, 60, 44, 10, WS_GROUP},
    {CtlKind::RadioButton, 1470, "Linea esterna", 218, 60, 44, 10},
    {CtlKind::GroupBox, -1, "Allineamento testo", 169, 78, 138, 24},
    {CtlKind::RadioButton, 1028, "Sinistra", 173, 90, 44, 10, WS_GROUP},
    {CtlKind::RadioButton, 1029, "Centro", 218, 90, 44, 10},
    {CtlKind::RadioButton, 1030, "Destra", 263, 90, 44, 10},
    {CtlKind::GroupBox, -1, "Quotature", 7, 130, 306, 100},
    {CtlKind::Static, -1, "&Minimo quotabile:", 13, 143, 88, 8},
    {CtlKind::Edit, 1025, "", 105, 141, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Linea di &estensione:", 13, 159, 88, 8},
    {CtlKind::Edit, 1026, "", 105, 157, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Spostare minore di:", 13, 175, 88, 8},
    {CtlKind::Edit, 1027, "", 105, 173, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spostame&nto:", 13, 191, 88, 8},
    {CtlKind::Edit, 1016, "", 105, 189, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Offset quota complessiva:", 13, 207, 88, 8},
    {CtlKind::Edit, 1017, "", 105, 205, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1144, "&Quotatura a norme DIN", 160, 141, 140, 10},
    {CtlKind::CheckBox, 1145, "&Virgola come separatore decimale", 160, 155, 140, 10},
    {CtlKind::CheckBox, 1146, "&Arrotondamento a 2,5mm", 160, 169, 140, 10},
    {CtlKind::Static, -1, "&Cifre decimali:", 160, 187, 88, 8},
    {CtlKind::Edit, 1015, "", 252, 185, 46, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Stile testo quote aperture:", 7, 240, 100, 8},
    {CtlKind::Edit, 1082, "", 110, 238, 100, 12, ES_AUTOHSCROLL},
};

// The hatch dialog is written out by hand because its controls are a std::array, which supplies
// its own pointer and count; the others pass their plain arrays to makeDlgTemplate. A control
// table has no effect until it is entered here.
const DlgTemplate kDialogs[] = {
    DlgTemplate{kIddHatch, "Modelli di tratteggio", 285, 210, kDlg102.data(), kDlg102.size(), 0},
    makeDlgTemplate(kIddGenGruppi, "Gestione layer da generare nel disegno", 280, 164, kDlg134),
    makeDlgTemplate(kIddLibrerie, "Gestione librerie", 268, 140, kDlg135),
    makeDlgTemplate(kIddLayerc, "Personalizzazione colori e materiali dei layer", 460, 268, kDlg178),
    makeDlgTemplate(kIddTipoLinea, "Tipo di linea", 214, 122, kDlg177),
    makeDlgTemplate(kIddSpessLinea, "Spessore linea", 104, 122, kDlg180),
    makeDlgTemplate(kIddComboTipo, "", 60, 14, kDlg365),
    makeDlgTemplate(kIddPrefQuote, "Quotature", 320, 256, kDlg142),
};

// String ids are counted apart from control ids: 1016 is the preferences title here and an edit
// box in the "Quotature" page.
const StringResource kStrings[] = {
    {kIdsPercorsoEsistente, "Percorso esistente"}, {kIdsColNomeOriginario, "Nome originario"},
    {kIdsColLayer, "Layer"},       {kIdsColColore, "Colore"},
    {kIdsColMateriale, "Materiale"}, {kIdsColTipoLinea, "Tipo di linea"},
    {kIdsColSpessoreLinea, "Spessore linea"},
    {kIdsPreferenze, "Edifex BIM 2020 - Preferenze"},
};

} // namespace

HINSTANCE projectDataResourceModule()
{
    // The initialiser of a local static runs once, at the first call, even when several threads
    // arrive together.
    static HINSTANCE module = [] {
        // A module already registered under this name is taken as it is, and the tables above are
        // then not registered by this call. Such a module must therefore offer the same dialog and
        // string ids.
        if (HINSTANCE m = findResourceModule("edfx20_projectdata")) return m;
        return registerResourceModule("edfx20_projectdata", kDialogs, std::size(kDialogs), kStrings,
                                      std::size(kStrings));
    }();
    return module;
}
