/*
 * Describes six dialogs as constant tables and registers them as a resource module on first
 * request. Each control array lists kind, id, text, position, size and style; kDialogs binds an
 * array to a dialog id, caption and size, and preferencesResourceModule hands the templates and
 * the message strings to the registry under the project-data module's name. Array order matters: a
 * label comes right before its field so that its mnemonic leads there, and WS_GROUP on a radio
 * button starts a new exclusive set. The four preference pages have no OK or Cancel button, while
 * the two small dialogs carry their own.
 */
#include "resources/preferences_dialogs.h"

#include <iterator>

#include "resources/projectdata_dialogs.h"
#include "ui/afxwin.h"

namespace {

// Style for fields that hold a number. It only lets the text scroll past the width of the box and
// does not filter keys, so whoever reads such a field must cope with text that is not a number.
// ES_NUMBER would not fit here, because it accepts digits alone: the drawing-unit field of dialog
// 146 suggests 0.01 for metres, and the decimal point could not be typed.
constexpr DWORD kNum = ES_AUTOHSCROLL;

// "Piani e sezioni": the storey list with its buttons, the selected storey's attributes, the
// options of the generated views.
const DlgControl kDlg147[] = {
    {CtlKind::ListCtrl, kIdcPianiList, "", 7, 7, 200, 110, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS},
    {CtlKind::Button, kIdcPianiCorrente, "&Corrente", 7, 121, 38, 14},
    {CtlKind::Button, kIdcPianiElimina, "&Elimina", 47, 121, 38, 14},
    {CtlKind::Button, kIdcPianiNuovo, "&Nuovo", 87, 121, 38, 14},
    {CtlKind::Button, kIdcPianiCopia, "Co&pia", 127, 121, 38, 14},
    {CtlKind::Button, kIdcPianiTrasla, "&Trasla", 167, 121, 38, 14},
    {CtlKind::GroupBox, -1, "Attributi piano selezionato", 213, 7, 110, 128},
    {CtlKind::Static, -1, "&Altezza Piano:", 219, 20, 50, 8},
    {CtlKind::Edit, kIdcPianiAltezza, "", 271, 18, 46, 12, kNum},
    {CtlKind::CheckBox, kIdcPianiVisibile, "Piano visibile", 219, 36, 98, 10, BS_AUTO3STATE},
    {CtlKind::GroupBox, -1, "Visibilità marcapiano", 219, 50, 98, 60},
    {CtlKind::RadioButton, kIdcPianiMarcaFirst, "Entrambi", 225, 61, 86, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcPianiMarcaFirst + 1, "Sotto", 225, 73, 86, 10},
    {CtlKind::RadioButton, kIdcPianiMarcaFirst + 2, "Sopra", 225, 85, 86, 10},
    {CtlKind::RadioButton, kIdcPianiMarcaFirst + 3, "Nessuno", 225, 97, 86, 10},
    {CtlKind::Button, kIdcPianiLayer, "Visibilità &Layer", 219, 115, 98, 14},
    {CtlKind::GroupBox, -1, "Opzioni generazione viste", 7, 140, 316, 110},
    {CtlKind::CheckBox, kIdcSezBlocco, "Creare un unico &blocco", 13, 152, 140, 10},
    {CtlKind::CheckBox, kIdcSezColore, "C&olore originale dei layer", 13, 164, 140, 10},
    {CtlKind::CheckBox, kIdcSezTratteggi, "&Aggiungere tratteggi alla vista", 13, 176, 140, 10},
    {CtlKind::CheckBox, kIdcSezIntersezioni, "Calcola &intersezioni delle superfici", 13, 188, 140, 10},
    {CtlKind::CheckBox, kIdcSezVolumi, "Riconoscimento &volumi sezionati", 13, 200, 140, 10},
    {CtlKind::CheckBox, kIdcSezTrattSez, "Tratteggio aree &sezionate", 13, 212, 140, 10},
    {CtlKind::Static, -1, "&Sporgenza asse spezzata:", 160, 153, 100, 8},
    {CtlKind::Edit, kIdcSezSporgenza, "", 265, 151, 50, 12, kNum},
    {CtlKind::Static, -1, "&Approssimazione solidi curvi:", 160, 169, 100, 8},
    {CtlKind::Edit, kIdcSezApprox, "", 265, 167, 50, 12, kNum},
    {CtlKind::Static, -1, "Sca&la tratteggio:", 160, 185, 100, 8},
    {CtlKind::Edit, kIdcSezScalaHatch, "", 265, 183, 50, 12, kNum},
    {CtlKind::Button, kIdcSezTratteggio, "&Tratteggio ...", 160, 201, 60, 14},
    {CtlKind::Edit, kIdcSezModello, "", 160, 219, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Picture, kIdcSezPicture, "", 265, 201, 40, 32, SS_BITMAP | SS_NOTIFY},
};

// "Aperture e Muri 2D/3D".
const DlgControl kDlg262[] = {
    {CtlKind::CheckBox, kIdcM3dVista, "Vista 2D/3D in base al punto di vista", 7, 7, 150, 10},
    {CtlKind::Static, -1, "&Spessore massimo muri:", 7, 23, 90, 8},
    {CtlKind::Edit, kIdcM3dSpessore, "", 100, 21, 46, 12, kNum},
    {CtlKind::CheckBox, kIdcM3dOsnapMuri, "Disabilita Osnap durante disegno muri", 7, 39, 150, 10},
    {CtlKind::CheckBox, kIdcM3dOsnapAperture, "Disabilita Osnap durante inserimento aperture", 7, 51, 150, 10},
    {CtlKind::GroupBox, -1, "Opzioni inserimento aperture", 7, 65, 150, 50},
    {CtlKind::CheckBox, kIdcM3dInterruzione, "Interruzione auto&matica", 13, 76, 140, 10},
    {CtlKind::CheckBox, kIdcM3dLibero, "Inseriment&o libero, non vincolato ai muri", 13, 88, 140, 10},
    {CtlKind::CheckBox, kIdcM3dSolo3d, "Inserimento &aperture solo 3D", 13, 100, 140, 10},
    {CtlKind::GroupBox, -1, "Prefisso comune per codici infissi", 7, 120, 150, 70},
    {CtlKind::CheckBox, kIdcM3dPrefisso, "Abilita &prefisso comune", 13, 131, 140, 10},
    {CtlKind::Static, -1, "Aperture generiche:", 13, 146, 70, 8},
    {CtlKind::Edit, kIdcM3dPrefGeneriche, "", 90, 144, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Finestre:", 13, 160, 70, 8},
    {CtlKind::Edit, kIdcM3dPrefFinestre, "", 90, 158, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Porte:", 13, 174, 70, 8},
    {CtlKind::Edit, kIdcM3dPrefPorte, "", 90, 172, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Opzioni disegno muri 3D", 163, 7, 150, 100},
    {CtlKind::CheckBox, kIdcM3dChiusura, "&Chiusura superiore", 169, 18, 140, 10},
    {CtlKind::Button, kIdcM3dColore, "C&olore chiusura...", 169, 31, 70, 14},
    {CtlKind::Static, kIdcM3dSwatch, "", 243, 31, 20, 14, 0, CTLF_NOTABSTOP},
    {CtlKind::CheckBox, kIdcM3dSpigoli, "Spigoli verticali &muro curvo visibili", 169, 50, 140, 10},
    {CtlKind::CheckBox, kIdcM3dLayerDip, "La&yer muri 3D dipendenti dal 2D", 169, 62, 140, 10},
    {CtlKind::CheckBox, kIdcM3dAuto, "Aggiornamento automatico muri 3D", 169, 74, 140, 10},
    {CtlKind::GroupBox, -1, "Allineamento infissi ", 163, 112, 150, 78},
    {CtlKind::Static, -1, "Categoria di infissi per i quali misurare la distanza infisso dal lato interno vano", 169,
     123, 138, 30},
    {CtlKind::CheckBox, kIdcM3dPorte, "&Porte", 169, 158, 60, 10},
    {CtlKind::CheckBox, kIdcM3dFinestre, "&Finestre", 169, 172, 60, 10},
};

// "Parametrico/Layer scale".
const DlgControl kDlg146[] = {
    {CtlKind::GroupBox, -1, "Unità di misura del disegno", 7, 7, 150, 36},
    {CtlKind::Edit, 1016, "", 13, 18, 46, 12, kNum},
    {CtlKind::Static, -1, "1 per centimetri, 0.01 per metri", 63, 20, 90, 8},
    {CtlKind::GroupBox, -1, "Stili testi tabelle vani ed abachi infissi", 7, 47, 150, 44},
    {CtlKind::Static, -1, "Titoli:", 13, 60, 50, 8},
    {CtlKind::Edit, 1083, "", 70, 58, 80, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Dati tabelle:", 13, 75, 50, 8},
    {CtlKind::Edit, 1084, "", 70, 73, 80, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Layer demolizioni", 7, 95, 150, 40},
    {CtlKind::Edit, 1017, "", 13, 106, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::RadioButton, 1030, "&Prefisso", 80, 106, 40, 10, WS_GROUP},
    {CtlKind::RadioButton, 1031, "&Suffisso", 80, 120, 40, 10},
    {CtlKind::GroupBox, -1, "Rappresentazione delle scale in pianta", 7, 139, 150, 40},
    {CtlKind::RadioButton, 1025, "", 13, 150, 40, 24, WS_GROUP | BS_BITMAP},
    {CtlKind::RadioButton, 1026, "", 57, 150, 40, 24, BS_BITMAP},
    {CtlKind::RadioButton, 1027, "", 101, 150, 40, 24, BS_BITMAP},
    {CtlKind::CheckBox, 1029, "Scale parametriche con distanza &interpiano", 7, 183, 150, 10},
    {CtlKind::GroupBox, -1, "Modello tratteggio pilastri", 7, 197, 150, 44},
    {CtlKind::Button, 1543, "", 13, 208, 40, 28, BS_BITMAP},
    {CtlKind::Edit, 1544, "", 60, 215, 80, 12, ES_READONLY | ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Layer entità scale e corrimano", 163, 7, 150, 160},
    {CtlKind::Static, -1, "Struttura s&cala:", 169, 20, 70, 8},
    {CtlKind::Edit, 106, "", 243, 18, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Pedata:", 169, 36, 70, 8},
    {CtlKind::Edit, 1160, "", 243, 34, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "A&lzata:", 169, 52, 70, 8},
    {CtlKind::Edit, 105, "", 243, 50, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Alzate scala in &pianta:", 169, 68, 70, 8},
    {CtlKind::Edit, 111, "", 243, 66, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Lati scala in &pianta:", 169, 84, 70, 8},
    {CtlKind::Edit, 107, "", 243, 82, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Lin&ea di passo:", 169, 100, 70, 8},
    {CtlKind::Edit, 1161, "", 243, 98, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Parte &sezionata:", 169, 116, 70, 8},
    {CtlKind::Edit, 1162, "", 243, 114, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Corrimano:", 169, 132, 70, 8},
    {CtlKind::Edit, 108, "", 243, 130, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Ringhiera:", 169, 148, 70, 8},
    {CtlKind::Edit, 109, "", 243, 146, 64, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1450, "Parametrizzazione iniziale dell'oggetto", 163, 173, 150, 10},
    {CtlKind::Static, -1, "Dimensione simbolo punto fisso:", 163, 189, 100, 8},
    {CtlKind::Edit, 1019, "", 265, 187, 46, 12, kNum},
};

// "Computo".
const DlgControl kDlg141[] = {
    {CtlKind::GroupBox, -1, "Detrazione luce", 7, 7, 150, 44},
    {CtlKind::Static, -1, "&Inferiore (da QP):", 13, 20, 80, 8},
    {CtlKind::Edit, 1013, "", 100, 18, 46, 12, kNum},
    {CtlKind::Static, -1, "S&uperiore:", 13, 36, 80, 8},
    {CtlKind::Edit, 1014, "", 100, 34, 46, 12, kNum},
    {CtlKind::Static, -1, "&Etichetta vani:", 7, 58, 60, 8},
    {CtlKind::ComboBox, 1083, "", 70, 56, 86, 80, CBS_DROPDOWNLIST | CBS_SORT},
    {CtlKind::Picture, 1374, "", 7, 72, 60, 40, SS_BITMAP | SS_NOTIFY},
    {CtlKind::GroupBox, -1, "Detrazioni", 163, 7, 150, 44},
    {CtlKind::Static, -1, "&Apertura minima detraibile:", 169, 20, 90, 8},
    {CtlKind::Edit, 1017, "", 261, 18, 46, 12, kNum},
    {CtlKind::Static, -1, "&Quantità non detraibile:", 169, 36, 90, 8},
    {CtlKind::Edit, 1018, "", 261, 34, 46, 12, kNum},
    {CtlKind::Static, -1, "Ci&fre decimali:", 163, 58, 90, 8},
    {CtlKind::Edit, 1015, "", 261, 56, 46, 12, kNum},
    {CtlKind::Static, -1, "&Rapporto unità di misura:", 163, 74, 90, 8},
    {CtlKind::Edit, 1016, "", 261, 72, 46, 12, kNum},
    {CtlKind::CheckBox, 1079, "Inserimento etichette senza &calcolo", 7, 118, 150, 10},
    {CtlKind::Static, -1, "&Modello abaco infissi:", 7, 134, 80, 8},
    {CtlKind::Edit, 1081, "", 90, 132, 66, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1082, "Ge&nerazione direttrice etichetta", 7, 150, 150, 10},
    {CtlKind::CheckBox, 1149, "&Contorni vani su Layer:", 7, 164, 90, 10},
    {CtlKind::Edit, 1020, "", 100, 162, 56, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1150, "De&trazione aree pilastri interni", 163, 92, 150, 10},
    {CtlKind::CheckBox, 1151, "&Detrazione aree scale", 163, 104, 150, 10},
    {CtlKind::Static, -1, "Det. aree &scale fino a quota:", 163, 120, 90, 8},
    {CtlKind::Edit, 1019, "", 261, 118, 46, 12, kNum},
    {CtlKind::CheckBox, 1084, "Disegna &triangoli vani sottotetto", 163, 136, 150, 10},
    {CtlKind::CheckBox, 1361, "Rotazione etichette e tabelle", 163, 148, 150, 10},
    {CtlKind::Static, -1, "&Massimo rapporto SP/SI:", 163, 164, 90, 8},
    {CtlKind::Edit, 1021, "", 261, 162, 46, 12, kNum},
    {CtlKind::CheckBox, 1567, "Superficie illuminante netta, solo vetro", 163, 180, 150, 10},
};

// A single field with its two buttons. The box takes free text, so checking that it is a usable
// level falls to the code that reads it. IDOK is the default button, so Enter confirms, and
// IDCANCEL answers Escape. The number 148 also stands for kIddSlide in resources/parobj_dialogs.h,
// so a dialog id identifies a template only together with its module. The layout keeps a margin of
// 7 units: the right button ends at 70 + 50 = 120 in a width of 127, and the buttons end at 26 +
// 14 = 40 in a height of 47.
const DlgControl kDlg148[] = {
    {CtlKind::Static, -1, "&Nuova quota:", 7, 9, 50, 8},
    {CtlKind::Edit, kIdcNuovaQuota, "", 60, 7, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 7, 26, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 70, 26, 50, 14},
};

// Two lists face each other with the transfer buttons between them: the left list ends at 7 + 120
// = 127, the right one starts at 180, and the buttons span 131 to 176, which leaves 4 units on
// either side. LBS_EXTENDEDSEL allows several layers to be marked at once, so the selection has to
// be read as a set of items and not as one current index. LBS_SORT places added strings
// alphabetically, so a row index does not follow the order of insertion and can shift after an
// addition; match layers by name. LBS_NOTIFY reports selection changes to the dialog.
const DlgControl kDlg149[] = {
    {CtlKind::Static, -1, "Layer associati alla visibilità del piano:", 7, 7, 120, 8},
    {CtlKind::ListBox, kIdcLayerPianoAssociati, "", 7, 18, 120, 120, LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY},
    {CtlKind::Static, -1, "Elenco di tutti i layer del disegno:", 180, 7, 120, 8},
    {CtlKind::ListBox, kIdcLayerPianoTutti, "", 180, 18, 120, 120, LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY},
    {CtlKind::Button, kIdcLayerPianoAssocia, "&Associare layer selezionati", 131, 40, 45, 24},
    {CtlKind::Button, kIdcLayerPianoDisassocia, "&Disassociare layer selezionato", 131, 70, 45, 24},
    {CtlKind::Button, IDOK, "OK", 196, 144, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 250, 144, 50, 14},
};

// Sizes are in dialog units and must enclose the controls: in "Piani e sezioni" the lowest group
// box ends at 140 + 110 = 250 of 256 and at 7 + 316 = 323 of 330. Enlarge the template when adding
// rows below. Control ids are unique only inside one dialog: 1083 is an edit for a text style in
// kDlg146 but a combo box in kDlg141, and 1017 is a layer name in the first and a number in the
// second. Code shared between pages therefore cannot tell a field by its id alone.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddPrefPiani, "Piani e sezioni", 330, 256, kDlg147),
    makeDlgTemplate(kIddPrefM3d, "Aperture e Muri 2D/3D", 320, 196, kDlg262),
    makeDlgTemplate(kIddPrefParam, "Parametrico/Layer scale", 320, 246, kDlg146),
    makeDlgTemplate(kIddPrefComputi, "Computo", 320, 196, kDlg141),
    makeDlgTemplate(kIddNuovaQpav, "Nuovo piano/impalcato", 127, 47, kDlg148),
    makeDlgTemplate(kIddLayerPiano, "Gestione layer associati ai piani", 307, 165, kDlg149),
};

// Texts for the storey page, looked up by id. String ids are a separate range from control ids, so
// 1017 here does not clash with the edit 1017 in kDlg146 or kDlg141. They do share a module with
// the project-data resources, so a new id should differ from the ones in use there. The accented
// letters, as in "può" or in the captions above, are stored in narrow literals, so saving the file
// in another encoding can change the bytes that reach the screen.
const StringResource kStrings[] = {
    {kIdsPianoNonEliminabile, "Piano non eliminabile"},
    {kIdsQuotaPresente, "Quota pavimento presente!"},
    {kIdsSoloUnCorrente, "Solo un piano può essere quello corrente"},
    {kIdsSoloUnPiano, "Selezionare solo un piano"},
};

} // namespace

// Gives the handle through which these dialogs and strings are found. The first call does the
// registration and later calls return the stored handle, so it can be called before every dialog
// without extra cost. Use this handle, not the project-data one, when opening these dialogs, since
// calling this function is what adds them.
HINSTANCE preferencesResourceModule()
{
    // The lambda runs once, when control first reaches this line, and the language makes
    // concurrent first callers wait for it to finish. Without static, each call would register the
    // same tables again. If the lambda throws, the variable stays uninitialised and the next call
    // tries again.
    static HINSTANCE module = [] {
        // This has to come first: the call obtains the project-data module, whose name is needed
        // for the registration below. The result must point to a module record, because its name
        // is read directly.
        HINSTANCE base = projectDataResourceModule();
        // Reusing the base name instead of a new one is what ties these tables to the project-data
        // resources; a different literal here would break that link. The counts come from
        // std::size, so a row added to kDialogs or kStrings is registered without touching this
        // line. It works on the arrays themselves and would not compile on a plain pointer.
        return registerResourceModule(base->name, kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
