/*
 * Describes seven room dialogs and a small string table in memory and registers them as one
 * resource module. Six dialogs are constant control arrays; the label entry dialog is assembled in
 * a loop because its rows repeat and take their ids from the arrays in the header. On its first
 * call roomsResourceModule builds that list, wraps the control lists in templates with a caption
 * and a size, and hands dialogs and strings over under the name held by gModuleResources. Later
 * calls only return the stored handle.
 */
#include "resources/rooms_dialogs.h"

#include <vector>

#include "resources/module_resources.h"
#include "ui/afxwin.h"

namespace {

// The rows are laid out by the dialog; the template gives their sizes.
std::vector<DlgControl> labelEntryControls()
{
    std::vector<DlgControl> c;
    // Rows are 14 units apart: row 0 has its edit at y 7, row 19 at y 273, ending at 285, just
    // above the check boxes at 290. A 21st row would start at 287 and overlap them. Raising
    // kLabelRows also needs new entries in the three id arrays, since std::array fills missing
    // ones with 0.
    for (int i = 0; i < kLabelRows; ++i) {
        const int y = 7 + 14 * i;
        c.push_back({CtlKind::Static, kLabelCaptionIds[i], "", 7, y + 2, 110, 8});
        c.push_back({CtlKind::Edit, kLabelEditIds[i], "", 120, y, 120, 12, ES_AUTOHSCROLL});
        // The 11th and the 15th list keep their entries sorted.
        const DWORD sort = (i == 10 || i == 14) ? CBS_SORT : 0;
        // The ids must come from the arrays, not from adding i to a base, because the list ids do
        // not run in sequence: row 9 is 1097, row 10 is 1083 and row 14 is 1099. CBS_DROPDOWN lets
        // the user type a value that is not in the list. In the two sorted lists an added string
        // may land anywhere, so its index does not tell the order of insertion.
        c.push_back({CtlKind::ComboBox, kLabelListIds[i], "", 250, y, 120, 12, CBS_DROPDOWN | CBS_AUTOHSCROLL | sort});
    }
    c.push_back({CtlKind::CheckBox, kIdcLabelNonResidential, "&Superficie Non Residenziale", 7, 290, 110, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelHeated, "Ambiente riscaldato", 120, 290, 90, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelLeader, "Disegnare direttrice", 7, 305, 90, 10});
    c.push_back({CtlKind::Button, IDOK, "OK", 100, 303, 50, 14, BS_DEFPUSHBUTTON});
    c.push_back({CtlKind::Button, IDCANCEL, "&Annulla", 155, 303, 50, 14});
    c.push_back({CtlKind::Button, kIdcLabelDetails, "Dettagli imposizione superfici", 7, 322, 110, 14});
    // Each of these three check boxes pairs with the edit one unit higher, which lines up their
    // centres: the box at 340 is 10 high and the edit at 339 is 12 high, so both centre on 345.
    // Move a pair together.
    c.push_back({CtlKind::CheckBox, kIdcLabelFixArea, "Fissa sup. pavimento:", 7, 340, 90, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelFixLighting, "Fissa sup. illuminante:", 7, 355, 90, 10});
    c.push_back({CtlKind::CheckBox, kIdcLabelFixVentilation, "Fissa sup. ventilante:", 7, 370, 90, 10});
    c.push_back({CtlKind::Edit, kIdcLabelArea, "", 100, 339, 60, 12, ES_AUTOHSCROLL});
    c.push_back({CtlKind::Edit, kIdcLabelLighting, "", 100, 354, 60, 12, ES_AUTOHSCROLL});
    c.push_back({CtlKind::Edit, kIdcLabelVentilation, "", 100, 369, 60, 12, ES_AUTOHSCROLL});
    return c;
}

// Static texts with id -1 are fixed labels and units; those with an id start empty and have to be
// filled at run time. SS_RIGHT aligns the figures against the unit column at x 175. The ratio row
// has no unit.
const DlgControl kRoomInfoControls[] = {
    {CtlKind::Static, -1, "Superfice pavimento:", 7, 9, 110, 8},
    {CtlKind::Static, kIdcInfoFloor, "", 120, 9, 50, 8, SS_RIGHT},
    {CtlKind::Static, -1, "m\u00b2", 175, 9, 20, 8},
    {CtlKind::Static, -1, "Perimetro vano:", 7, 23, 110, 8},
    {CtlKind::Static, kIdcInfoPerimeter, "", 120, 23, 50, 8, SS_RIGHT},
    {CtlKind::Static, -1, "mt", 175, 23, 20, 8},
    {CtlKind::Static, -1, "Superfice aperture:", 7, 37, 110, 8},
    {CtlKind::Static, kIdcInfoOpenings, "", 120, 37, 50, 8, SS_RIGHT},
    {CtlKind::Static, -1, "m\u00b2", 175, 37, 20, 8},
    {CtlKind::Static, -1, "Superfice illuminante:", 7, 51, 110, 8},
    {CtlKind::Static, kIdcInfoLighting, "", 120, 51, 50, 8, SS_RIGHT},
    {CtlKind::Static, -1, "m\u00b2", 175, 51, 20, 8},
    {CtlKind::Static, -1, "Sup.Pavimento/Sup. Illuminante:", 7, 65, 110, 8},
    {CtlKind::Static, kIdcInfoRatio, "", 120, 65, 50, 8, SS_RIGHT},
    {CtlKind::Static, -1, "Superfice ventilante:", 7, 79, 110, 8},
    {CtlKind::Static, kIdcInfoVentilating, "", 120, 79, 50, 8, SS_RIGHT},
    {CtlKind::Static, -1, "m\u00b2", 175, 79, 20, 8},
    {CtlKind::Button, IDOK, "OK", 75, 97, 50, 14, BS_DEFPUSHBUTTON},
};

// The OK button carries its own id, kIdcDeductionOk, instead of IDOK, so a click arrives as
// command 1106 and standard IDOK handling does not see it. Cancel keeps the standard id.
const DlgControl kLightingDeductionControls[] = {
    {CtlKind::Static, -1, "Detrazione &superiore:", 7, 9, 100, 8},
    {CtlKind::Edit, kIdcDeductionUpper, "", 110, 7, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Detrazione &inferiore (da QP):", 7, 25, 100, 8},
    {CtlKind::Edit, kIdcDeductionLower, "", 110, 23, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcDeductionOk, "OK", 30, 45, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 95, 45, 50, 14},
};

// Control ids need to be unique only within one dialog: 1001 is the main list and 5 the add button
// in this dialog and in the two that follow. LBS_SORT means that a list index is not the order of
// insertion, and SS_NOTIFY makes the picture report clicks.
const DlgControl kLabelTypesControls[] = {
    {CtlKind::ListBox, kIdcLabelTypeList, "", 7, 7, 120, 120, LBS_NOTIFY | LBS_SORT | WS_VSCROLL},
    {CtlKind::Picture, kIdcLabelTypePicture, "", 135, 7, 120, 120, SS_BITMAP | SS_NOTIFY},
    {CtlKind::Button, kIdcLabelTypeAdd, "A&ggiungi", 7, 133, 50, 14},
    {CtlKind::Button, kIdcLabelTypeCopy, "&Copia", 60, 133, 50, 14},
    {CtlKind::Button, kIdcLabelTypeModify, "&Modifica", 113, 133, 50, 14},
    {CtlKind::Button, kIdcLabelTypeDelete, "&Elimina", 166, 133, 50, 14},
    {CtlKind::Button, IDOK, "OK", 150, 153, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 205, 153, 50, 14},
};

// The report list has no columns in the template, so they must be inserted at run time before rows
// can show. LVS_SHOWSELALWAYS keeps the chosen row visible when the focus moves to the buttons
// below it.
const DlgControl kLabelTypeControls[] = {
    {CtlKind::Static, -1, "&Nome:", 7, 9, 50, 8},
    {CtlKind::Edit, kIdcLabelTypeName, "", 60, 7, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Intestazione:", 7, 25, 50, 8},
    {CtlKind::Edit, kIdcLabelTypeHeader, "", 60, 23, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::ListCtrl, kIdcLabelFieldList, "", 7, 41, 203, 110, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {CtlKind::Button, kIdcLabelFieldAdd, "A&ggiungi", 7, 157, 48, 14},
    {CtlKind::Button, kIdcLabelFieldDelete, "&Elimina", 58, 157, 48, 14},
    {CtlKind::Button, kIdcLabelFieldModify, "&Modifica", 109, 157, 48, 14},
    {CtlKind::Button, kIdcLabelFieldTry, "&Prova", 160, 157, 48, 14},
    {CtlKind::Button, IDOK, "OK", 105, 177, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 160, 177, 50, 14},
};

// The variable can only be picked, not typed, because its list is CBS_DROPDOWNLIST; its height of
// 120 includes the dropped part. The choices list allows multiple selection, so code reading it
// must expect several selected items, and LBS_WANTKEYBOARDINPUT passes its key presses to the
// dialog.
const DlgControl kLabelFieldControls[] = {
    {CtlKind::Static, -1, "&Variabile:", 7, 9, 50, 8},
    {CtlKind::ComboBox, kIdcFieldCode, "", 60, 7, 60, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL},
    {CtlKind::Static, -1, "&Testo:", 7, 25, 50, 8},
    {CtlKind::Edit, kIdcFieldPrompt, "", 60, 23, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcFieldIsList, "&Lista", 7, 41, 50, 10},
    {CtlKind::ListBox, kIdcFieldChoices, "", 7, 55, 150, 80,
     LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | WS_VSCROLL},
    {CtlKind::Edit, kIdcFieldNewChoice, "", 7, 140, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcFieldAddChoice, "&Aggiungi", 160, 139, 50, 14},
    {CtlKind::Button, IDOK, "OK", 105, 160, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 160, 160, 50, 14},
};

// Shared by both thermal lists. LVS_NOSORTHEADER stops the column headers from acting as buttons,
// so a click on them cannot ask for a sort.
constexpr DWORD kThermalListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
// Display only: the edits are read-only and the check box is disabled, so values change only from
// code. There is no IDOK button; "Chiudi" sends IDCANCEL.
const DlgControl kThermalRoomControls[] = {
    {CtlKind::GroupBox, -1, "Dimensioni", 7, 4, 250, 84},
    {CtlKind::Static, -1, "Altezza netta:", 14, 17, 55, 8},
    {CtlKind::Edit, kIdcThermalNetHeight, "", 72, 15, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Lorda:", 135, 17, 40, 8},
    {CtlKind::Edit, kIdcThermalGrossHeight, "", 180, 15, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Media nel caso  di altezza variabile", 72, 30, 160, 8},
    {CtlKind::Static, -1, "Area netta:", 14, 44, 55, 8},
    {CtlKind::Edit, kIdcThermalNetArea, "", 72, 42, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Lorda:", 135, 44, 40, 8},
    {CtlKind::Edit, kIdcThermalGrossArea, "", 180, 42, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Volume netto:", 14, 60, 55, 8},
    {CtlKind::Edit, kIdcThermalNetVolume, "", 72, 58, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Lordo:", 135, 60, 40, 8},
    {CtlKind::Edit, kIdcThermalGrossVolume, "", 180, 58, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::GroupBox, -1, "Descrizione", 264, 4, 200, 84},
    {CtlKind::Static, -1, "Destinazione d'uso:", 271, 17, 70, 8},
    {CtlKind::Edit, kIdcThermalUse, "", 345, 15, 110, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::Static, -1, "Piano:", 271, 33, 70, 8},
    {CtlKind::Edit, kIdcThermalStorey, "", 345, 31, 55, 12, ES_AUTOHSCROLL | ES_READONLY},
    {CtlKind::CheckBox, kIdcThermalHeated, "Riscaldato:", 271, 49, 70, 10, 0, CTLF_DISABLED},
    {CtlKind::ListCtrl, kIdcThermalElements, "", 7, 94, 457, 110, kThermalListStyle},
    {CtlKind::ListCtrl, kIdcThermalOpenings, "", 7, 210, 310, 60, kThermalListStyle},
    {CtlKind::Button, kIdcThermalPick, "&Seleziona", 340, 256, 55, 14},
    {CtlKind::Button, IDCANCEL, "&Chiudi", 409, 256, 55, 14},
};

// Strings are looked up by these ids, which are separate from control ids: 1028 is a column
// heading here and may also number a control.
const StringResource kRoomStrings[] = {
    {kIdsVariableUsed, "Variabile già utilizzata"},
    {kIdsFieldColumnVariable, "Variabile"},
    {kIdsFieldColumnPrompt, "Descrizione"},
    {kIdsFieldColumnList, "Lista"},
    {kIdsNoLabelTypes, "Non ci sono definizioni valide di etichette!"},
    {kIdsLabelTypeExists, "Identificativo unità esistente!"},
};

} // namespace

// The lambda runs once, on the first call, and whatever handle it yields is kept for the rest of
// the run. gModuleResources must be set before that call, because its name is read here.
HINSTANCE roomsResourceModule()
{
    // With the module's own resources, whose strings the dialog's controls use.
    static HINSTANCE module = [] {
        // Static because the first template below stores controls.data(); a plain local vector
        // would leave that pointer dangling once the lambda returns. It must also be built before
        // the templates.
        static const std::vector<DlgControl> controls = labelEntryControls();
        // The first entry is written out by hand because a vector has to pass its pointer and
        // count explicitly. Sizes follow the controls: the thermal dialog is 471 by 277, 7 units
        // beyond its rightmost edge (409 + 55) and its lowest one (256 + 14).
        static const DlgTemplate dialogs[] = {
            {kIddLabelEntry, "Descrizione vano", 380, 390, controls.data(), controls.size()},
            makeDlgTemplate(kIddThermalRoom, "Proprietà vano", 471, 277, kThermalRoomControls),
            makeDlgTemplate(kIddRoomInfo, "Visualizzazione dati vano", 200, 118, kRoomInfoControls),
            makeDlgTemplate(kIddLightingDeductions, "Detrazioni superfici illuminanti", 180, 66,
                           kLightingDeductionControls),
            makeDlgTemplate(kIddLabelTypes, "Gestione etichette", 262, 174, kLabelTypesControls),
            makeDlgTemplate(kIddLabelType, "Definizione etichette", 217, 198, kLabelTypeControls),
            makeDlgTemplate(kIddLabelField, "Definizione campo", 217, 181, kLabelFieldControls),
        };
        return registerResourceModule(gModuleResources->name, dialogs, std::size(dialogs), kRoomStrings,
                                      std::size(kRoomStrings));
    }();
    return module;
}
