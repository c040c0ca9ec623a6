#include "resources/walls_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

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

const DlgControl kDlg176[] = {
    {CtlKind::Static, -1, "Elenco layer consentiti per i muri in pianta:", 7, 7, 180, 8},
    {CtlKind::ListBox, 1034, "", 7, 18, 120, 80, LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Button, 1035, "A&ggiungi", 132, 18, 50, 14},
    {CtlKind::Edit, 1036, "", 7, 100, 120, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, 1, "OK", 132, 100, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 132, 118, 50, 14},
};

const DlgControl kDlg345[] = {
    {CtlKind::Static, -1, "Selezionare un layer.\nElenco layer consentiti per i muri:", 7, 7, 150, 16},
    {CtlKind::ListBox, 1452, "", 7, 26, 150, 90, LBS_SORT | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT},
};

const DlgControl kDlg192[] = {
    {CtlKind::ListCtrl, 1078, "", 7, 7, 236, 120,
     LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS},
    {CtlKind::Picture, 1374, "", 250, 7, 80, 60},
    {CtlKind::Button, 4, "&Assegna", 250, 77, 50, 14},
    {CtlKind::Button, 1061, "&Disegna", 250, 95, 50, 14},
    {CtlKind::Button, 2, "&Fine", 250, 113, 50, 14},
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
};

const StringResource kStrings[] = {{kIdsLayerEsistente, "Layer esistente"}};

} // namespace

HINSTANCE wallsResourceModule()
{
    static HINSTANCE module = [] {
        if (HINSTANCE m = findResourceModule("edfx20_walls")) return m;
        return registerResourceModule("edfx20_walls", kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
