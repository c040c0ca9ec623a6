/*
 * Supplies the dialog layouts for IFC export settings, property sets and object data, plus the
 * caption of the settings sheet. The control tables are gathered in kDialogs, and
 * ifcResourceModule registers them together with kStrings on its first call. Some control ids
 * recur on different pages, so a control is identified only by its dialog and its id together. The
 * module name is the one resources/module_resources.cpp uses for the string table, so both sets of
 * resources are registered under the same name.
 */
#include "resources/ifc_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// The authorising person's field has id 105, which is also the organisation name on the project
// page. The two never meet in one template, but a look-up must start from the right page. There is
// no OK or Cancel here because this is a page of a sheet, and the same holds for the next two
// tables.
const DlgControl kDlg360[] = {
    {CtlKind::Static, -1, "Cartella del file:", 7, 9, 80, 8},
    {CtlKind::Edit, kIdcIfcFolder, "", 90, 7, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcIfcPickFolder, "Selezione cartella", 246, 6, 63, 14},
    {CtlKind::Static, -1, "Nome del file:", 7, 29, 80, 8},
    {CtlKind::Edit, kIdcIfcFileName, "", 90, 27, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Utente:", 7, 59, 80, 8},
    {CtlKind::Edit, kIdcIfcAuthor, "", 90, 57, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Organizzazione:", 7, 79, 80, 8},
    {CtlKind::Edit, kIdcIfcOrganisation, "", 90, 77, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Persona autorizzante:", 7, 99, 80, 8},
    {CtlKind::Edit, kIdcIfcAuthorisation, "", 90, 97, 150, 12, ES_AUTOHSCROLL},
};

// "Nome:" labels the person, the project, the organisation and the building alike, so only the
// edit ids tell these fields apart.
const DlgControl kDlg361[] = {
    {CtlKind::GroupBox, -1, "Progettista", 7, 7, 150, 80},
    {CtlKind::Static, -1, "Codice:", 13, 20, 40, 8},
    {CtlKind::Edit, kIdcIfcPersonCode, "", 55, 18, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Titolo:", 13, 36, 40, 8},
    {CtlKind::Edit, kIdcIfcPersonTitle, "", 55, 34, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Nome:", 13, 52, 40, 8},
    {CtlKind::Edit, kIdcIfcPersonGiven, "", 55, 50, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Cognome:", 13, 68, 40, 8},
    {CtlKind::Edit, kIdcIfcPersonFamily, "", 55, 66, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Progetto:", 163, 7, 150, 64},
    {CtlKind::Static, -1, "Nome:", 169, 20, 40, 8},
    {CtlKind::Edit, kIdcIfcProjectName, "", 211, 18, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Descrizione:", 169, 36, 40, 8},
    {CtlKind::Edit, kIdcIfcProjectDescription, "", 211, 34, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Stato/fase:", 169, 52, 40, 8},
    {CtlKind::Edit, kIdcIfcProjectPhase, "", 211, 50, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Studio/organizzazione", 7, 93, 150, 48},
    {CtlKind::Static, -1, "Nome:", 13, 106, 40, 8},
    {CtlKind::Edit, kIdcIfcOrgName, "", 55, 104, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Descrizione:", 13, 122, 40, 8},
    {CtlKind::Edit, kIdcIfcOrgDescription, "", 55, 120, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Costruzione", 163, 77, 150, 48},
    {CtlKind::Static, -1, "Nome:", 169, 90, 40, 8},
    {CtlKind::Edit, kIdcIfcBuildingName, "", 211, 88, 96, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Descrizione:", 169, 106, 40, 8},
    {CtlKind::Edit, kIdcIfcBuildingDescription, "", 211, 104, 96, 12, ES_AUTOHSCROLL},
};

// Each column is a separate radio group, opened by WS_GROUP on its millimetre button, so length,
// area and volume units are chosen independently. The area ids 1516 to 1518 and the volume ids
// 1519 to 1521 are consecutive, but the length ids are 1514, 1496 and 1515. Code that treats the
// lengths as a range starting at 1514 would miss centimetres and run into the area buttons.
const DlgControl kDlg362[] = {
    {CtlKind::GroupBox, -1, "Lunghezze", 7, 7, 90, 60},
    {CtlKind::RadioButton, kIdcIfcLengthMm, "mm", 15, 20, 60, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcIfcLengthCm, "cm", 15, 34, 60, 10},
    {CtlKind::RadioButton, kIdcIfcLengthM, "mt", 15, 48, 60, 10},
    {CtlKind::GroupBox, -1, "Aree", 107, 7, 90, 60},
    {CtlKind::RadioButton, kIdcIfcAreaMm, "mmq", 115, 20, 60, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcIfcAreaCm, "cmq", 115, 34, 60, 10},
    {CtlKind::RadioButton, kIdcIfcAreaM, "mtq", 115, 48, 60, 10},
    {CtlKind::GroupBox, -1, "Volumi", 207, 7, 90, 60},
    {CtlKind::RadioButton, kIdcIfcVolumeMm, "mmc", 215, 20, 60, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcIfcVolumeCm, "cmc", 215, 34, 60, 10},
    {CtlKind::RadioButton, kIdcIfcVolumeM, "mtc", 215, 48, 60, 10},
};

// Single selection gives the Remove buttons one definite row to act on, and LVS_SHOWSELALWAYS
// keeps that row marked when focus moves to a button. In report view the columns have to be
// inserted at run time, as the template defines none.
constexpr DWORD kPsetListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;

// The left list holds the sets and the right one the properties of the selected set. Both Remove
// buttons have the same caption, so handlers must tell them apart by id. The right list and the
// Cancel button both end at 572, 7 units short of the dialog's width of 579.
const DlgControl kDlg364[] = {
    {CtlKind::Static, -1, "Property Set presenti nel disegno", 7, 7, 180, 8},
    {CtlKind::ListCtrl, kIdcPsetSets, "", 7, 18, 190, 150, kPsetListStyle},
    {CtlKind::Button, kIdcPsetRemoveSet, "&Rimuovi", 7, 172, 50, 14},
    {CtlKind::Button, kIdcPsetNewSet, "&Nuovo", 62, 172, 50, 14},
    {CtlKind::Static, -1, "Proprietà e valori del Property Set selezionato", 205, 7, 250, 8},
    {CtlKind::ListCtrl, kIdcPsetProperties, "", 205, 18, 367, 150, kPsetListStyle},
    {CtlKind::Button, kIdcPsetRemoveProperty, "&Rimuovi", 205, 172, 50, 14},
    {CtlKind::Button, kIdcPsetNewProperty, "&Nuova", 260, 172, 50, 14},
    {CtlKind::Button, IDOK, "&Salva", 467, 187, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 522, 187, 50, 14},
};

// These two lists omit LVS_SINGLESEL, so several rows can be selected at once, unlike in the
// property-set editor. CBS_DROPDOWN lets the user type a class that is not in the list. The combo
// box height of 120 covers the opened list, which is why it reaches over the fields below.
const DlgControl kDlg366[] = {
    {CtlKind::GroupBox, -1, "Attributi oggetti", 7, 7, 255, 100},
    {CtlKind::Static, -1, "Classe:", 13, 22, 50, 8},
    {CtlKind::ComboBox, kIdcIfcObjClass, "", 65, 20, 190, 120, CBS_DROPDOWN},
    {CtlKind::Static, -1, "Nome:", 13, 40, 50, 8},
    {CtlKind::Edit, kIdcIfcObjName, "", 65, 38, 190, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Descrizione:", 13, 56, 50, 8},
    {CtlKind::Edit, kIdcIfcObjDescription, "", 65, 54, 190, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Tipo:", 13, 72, 50, 8},
    {CtlKind::Edit, kIdcIfcObjType, "", 65, 70, 190, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcIfcObjAttributes, "Associa attributi", 165, 88, 90, 14},
    {CtlKind::Static, -1, "Property set", 7, 113, 100, 8},
    {CtlKind::ListCtrl, kIdcIfcObjSetList, "", 7, 123, 255, 70, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER},
    {CtlKind::Button, kIdcIfcObjSets, "Associa Property set", 165, 197, 97, 14},
    {CtlKind::Static, -1, "Valori delle proprietà", 7, 217, 100, 8},
    {CtlKind::ListCtrl, kIdcIfcObjValues, "", 7, 227, 255, 80, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER},
    {CtlKind::Button, kIdcIfcObjUpdate, "Aggiorna valori delle proprietà", 135, 313, 127, 14},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddIfcObjects, "Gestione oggetti", 269, 335, kDlg366),
    makeDlgTemplate(kIddPropertySet, "Gestione Proprietà IFC", 579, 208, kDlg364),
    makeDlgTemplate(kIddIfcFile, "File e utente", 316, 182, kDlg360),
    makeDlgTemplate(kIddIfcProgetto, "Dati progetto", 320, 150, kDlg361),
    makeDlgTemplate(kIddIfcUnita, "Unità di misura", 304, 80, kDlg362),
};

// The id 1018 is registered under the same module name as the string table, so a new string here
// needs an id that is free there too.
const StringResource kStrings[] = {{kIdsIfcSetupCaption, "Dati generali file IFC"}};

} // namespace

HINSTANCE ifcResourceModule()
{
    // This call passes the arrays without their lengths, unlike the registrations that give
    // std::size explicitly.
    static HINSTANCE module = registerResourceModule("edfx20", kDialogs, kStrings);
    return module;
}
