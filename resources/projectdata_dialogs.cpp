#include "resources/projectdata_dialogs.h"

#include <array>
#include <iterator>

#include "ui/afxwin.h"

namespace {

// The list and its page buttons, twenty pictures in five rows of four, OK and Annulla.
constexpr std::array<DlgControl, 25> hatchControls()
{
    std::array<DlgControl, 25> c{};
    c[0] = {CtlKind::ListBox, kIdcHatchList, "", 7, 7, 90, 170, LBS_NOTIFY};
    c[1] = {CtlKind::Button, kIdcHatchPrev, "&Precedente", 7, 180, 43, 14};
    c[2] = {CtlKind::Button, kIdcHatchNext, "&Successivo", 54, 180, 43, 14};
    for (int k = 0; k < 20; ++k)
        c[3 + k] = {CtlKind::Picture, kIdcHatchFirstSlot + k, "", 104 + (k % 4) * 44, 7 + (k / 4) * 36, 40, 32, SS_NOTIFY};
    c[23] = {CtlKind::Button, 1, "OK", 228, 190, 50, 14, BS_DEFPUSHBUTTON};
    c[24] = {CtlKind::Button, 2, "&Annulla", 174, 190, 50, 14};
    return c;
}
constexpr auto kDlg102 = hatchControls();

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

const DlgControl kDlg135[] = {
    {CtlKind::Static, -1, "Elenco percorsi di ricerca per librerie:", 7, 7, 200, 8},
    {CtlKind::ListBox, 1034, "", 7, 18, 200, 80, LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Button, 1035, "A&ggiungi", 212, 18, 50, 14},
    {CtlKind::Edit, 1036, "", 7, 100, 200, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1, "OK", 212, 100, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 212, 118, 50, 14},
};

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

const DlgControl kDlg365[] = {
    {CtlKind::ComboBox, kIdcComboTipo, "", 0, 0, 60, 60, CBS_DROPDOWN},
};

const DlgTemplate kDialogs[] = {
    DlgTemplate{kIddHatch, "Modelli di tratteggio", 285, 210, kDlg102.data(), kDlg102.size(), 0},
    makeDlgTemplate(kIddGenGruppi, "Gestione layer da generare nel disegno", 280, 164, kDlg134),
    makeDlgTemplate(kIddLibrerie, "Gestione librerie", 268, 140, kDlg135),
    makeDlgTemplate(kIddLayerc, "Personalizzazione colori e materiali dei layer", 460, 268, kDlg178),
    makeDlgTemplate(kIddTipoLinea, "Tipo di linea", 214, 122, kDlg177),
    makeDlgTemplate(kIddSpessLinea, "Spessore linea", 104, 122, kDlg180),
    makeDlgTemplate(kIddComboTipo, "", 60, 14, kDlg365),
};

const StringResource kStrings[] = {
    {kIdsPercorsoEsistente, "Percorso esistente"}, {kIdsColNomeOriginario, "Nome originario"},
    {kIdsColLayer, "Layer"},       {kIdsColColore, "Colore"},
    {kIdsColMateriale, "Materiale"}, {kIdsColTipoLinea, "Tipo di linea"},
    {kIdsColSpessoreLinea, "Spessore linea"},
};

} // namespace

HINSTANCE projectDataResourceModule()
{
    static HINSTANCE module = [] {
        if (HINSTANCE m = findResourceModule("edfx20_projectdata")) return m;
        return registerResourceModule("edfx20_projectdata", kDialogs, std::size(kDialogs), kStrings,
                                      std::size(kStrings));
    }();
    return module;
}
