/*
 * Describes the options dialog of the Docfa export: model, extra layer, door graphics, floor
 * description and measures. The control table is wrapped in a template, and the first call to
 * docfaResourceModule registers it; later calls return the same handle. No values or checks live
 * here, so filling the controls and reading them back is left to the code that opens the dialog.
 */
#include "resources/docfa_dialog.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// CBS_SORT orders both combo lists alphabetically, so an item's position need not match the order
// of insertion. The door radio ids are 1495, 1496 and 1500, not a run: 1497 to 1499 belong to
// other controls.
const DlgControl kDlg350[] = {
    {CtlKind::Static, -1, "Selezionare modello Docfa:", 7, 7, 150, 8},
    {CtlKind::ComboBox, kIdcDocfaModel, "", 7, 18, 150, 80, CBS_DROPDOWNLIST | CBS_SORT},
    {CtlKind::Static, -1, "Selezionare un layer con altre entità da esportare :", 7, 36, 200, 8},
    {CtlKind::ComboBox, kIdcDocfaLayer, "", 7, 47, 150, 100, CBS_DROPDOWNLIST | CBS_SORT},
    {CtlKind::CheckBox, kIdcDocfaNoLayer, "Non usare alcun layer con altre entità da esportare", 7, 64, 200, 10},
    {CtlKind::GroupBox, -1, "Grafica porte", 7, 80, 200, 50},
    {CtlKind::RadioButton, kIdcDocfaDoorsWithArc, "Con arco", 13, 92, 60, 10, WS_GROUP},
    {CtlKind::RadioButton, kIdcDocfaDoorsWithoutArc, "Senza arco", 13, 104, 60, 10},
    {CtlKind::RadioButton, kIdcDocfaDoorsOpeningOnly, "Solo foratura", 13, 116, 60, 10},
    {CtlKind::CheckBox, kIdcDocfaNoCentreLine, "Senza linea mezzeria", 7, 136, 120, 10},
    {CtlKind::Static, -1, "Descrizione piano corrente:", 7, 152, 100, 8},
    {CtlKind::Edit, kIdcDocfaDescription, "", 110, 150, 97, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Altezza piano:", 7, 168, 100, 8},
    {CtlKind::Edit, kIdcDocfaFloorHeight, "", 110, 166, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spessore muri:", 7, 184, 100, 8},
    {CtlKind::Edit, kIdcDocfaWallThickness, "", 110, 182, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Spessore infissi e scale:", 7, 200, 100, 8},
    {CtlKind::Edit, kIdcDocfaFixtureThickness, "", 110, 198, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 157, 216, 50, 14, BS_DEFPUSHBUTTON},
};
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddDocfaModel, "Opzioni Docfa", 214, 237, kDlg350)};

} // namespace

HINSTANCE docfaResourceModule()
{
    static HINSTANCE module = registerResourceModule("edfx20_docfa", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
