/*
 * Supplies the layouts of the four bill-of-quantities dialogs and adds them to the resources of
 * the running module. The control tables are constant data that quantitiesResourceModule() turns
 * into dialog templates on its first call, after which it only returns the stored handle. The
 * module name comes from gModuleResources, so that pointer has to be set before the first call.
 * Many control ids return with another meaning in the next dialog, 1097 in three of them, so they
 * can be read only together with their dialog.
 */
#include "resources/quantities_dialogs.h"

#include <iterator>

#include "resources/module_resources.h"
#include "ui/afxwin.h"

namespace {

// Owner-drawn rows must be painted by the dialog. LVS_NOSORTHEADER keeps the column headings from
// acting as buttons, so a click on them cannot ask for another order.
constexpr DWORD kItemsListStyle =
    LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;
// Shared by the four lists of the description dialog. Sorting means that a new text may land at
// any index, so use the index the list returns and not the last row.
constexpr DWORD kDescListStyle = LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY;

const DlgControl kItemsControls[] = {
    {CtlKind::ListCtrl, kIdcItemsList, "", 7, 7, 300, 160, kItemsListStyle},
    {CtlKind::Button, kIdcItemsExpressions, "Espressioni...", 315, 7, 60, 14},
    {CtlKind::Button, kIdcItemsDescription, "Descrizione...", 315, 25, 60, 14},
    {CtlKind::Button, kIdcItemsNew, "Nuova...", 315, 43, 60, 14},
    {CtlKind::Button, kIdcItemsClear, "Azzera", 315, 61, 60, 14},
    {CtlKind::Button, kIdcItemsDelete, "Cancella", 315, 79, 60, 14},
    {CtlKind::Button, kIdcItemsExtract, "Estrai...", 315, 97, 60, 14},
    {CtlKind::Button, IDOK, "OK", 315, 135, 60, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 315, 153, 60, 14},
};

// Four equal columns, 105 units apart, for the article and its three attributes. Each has a label,
// an edit box, a list and an "Aggiungi" button placed 25 units in, which centres 50 units in a
// width of 100. Keep the offsets equal when one column changes.
const DlgControl kDescriptionControls[] = {
    {CtlKind::Static, -1, "Articolo:", 7, 7, 100, 8},
    {CtlKind::Edit, kIdcDescArticle, "", 7, 17, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::ListBox, kIdcDescArticles, "", 7, 32, 100, 80, kDescListStyle},
    {CtlKind::Button, kIdcDescAddArticle, "Aggiungi", 32, 115, 50, 14},
    {CtlKind::Static, -1, "Attributo 1:", 112, 7, 100, 8},
    {CtlKind::Edit, kIdcDescAttribute1, "", 112, 17, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::ListBox, kIdcDescValues1, "", 112, 32, 100, 80, kDescListStyle},
    {CtlKind::Button, kIdcDescAdd1, "Aggiungi", 137, 115, 50, 14},
    {CtlKind::Static, -1, "Attributo 2:", 217, 7, 100, 8},
    {CtlKind::Edit, kIdcDescAttribute2, "", 217, 17, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::ListBox, kIdcDescValues2, "", 217, 32, 100, 80, kDescListStyle},
    {CtlKind::Button, kIdcDescAdd2, "Aggiungi", 242, 115, 50, 14},
    {CtlKind::Static, -1, "Attributo 3:", 322, 7, 100, 8},
    {CtlKind::Edit, kIdcDescAttribute3, "", 322, 17, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::ListBox, kIdcDescValues3, "", 322, 32, 100, 80, kDescListStyle},
    {CtlKind::Button, kIdcDescAdd3, "Aggiungi", 347, 115, 50, 14},
    {CtlKind::Button, IDOK, "OK", 317, 137, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 372, 137, 50, 14},
};

// The measuring buttons take their ids from kQuantityMeasureButtons, where choice code n stands at
// index n - 1: "Muri m³" is index 8, code 9, id 1081. Reordering that array would move the codes
// to other captions. "Totale:" has an id of its own, unlike the plain labels, so its text can be
// replaced. There is no Annulla button, only OK.
const DlgControl kExpressionControls[] = {
    {CtlKind::ListBox, kIdcExprLines, "", 7, 7, 260, 110, LBS_NOTIFY},
    {CtlKind::Static, -1, "Espressione:", 7, 122, 50, 8},
    {CtlKind::Edit, kIdcExprText, "", 60, 120, 207, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, kIdcExprTotal, "Totale:", 7, 138, 150, 8},
    {CtlKind::CheckBox, kIdcExprDecomposition, "Disegna scomposizione", 160, 137, 107, 10},
    {CtlKind::Button, kIdcExprInsert, "Inserisci", 7, 153, 60, 14},
    {CtlKind::Button, kIdcExprDeleteLine, "Cancella riga", 72, 153, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[0], "Segmenti <", 275, 7, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[1], "Punti <", 275, 24, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[2], "Pavimenti <", 275, 41, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[3], "Battiscopa <", 275, 58, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[4], "Intonaco <", 275, 75, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[5], "Infissi <", 340, 7, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[6], "Oggetti <", 340, 24, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[7], "Coperture <", 340, 41, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[8], "Muri m³", 340, 58, 60, 14},
    {CtlKind::Button, kQuantityMeasureButtons[9], "Muri m²", 340, 75, 60, 14},
    {CtlKind::Button, IDOK, "OK", 340, 153, 60, 14, BS_DEFPUSHBUTTON},
};

// The combo box accepts typed text as well as a choice, and its height of 100 includes the dropped
// list.
const DlgControl kExtractionControls[] = {
    {CtlKind::Static, -1, "Formato:", 7, 9, 60, 8},
    {CtlKind::ComboBox, kIdcExtractFormat, "", 70, 7, 110, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL},
    {CtlKind::Static, -1, "Articoli:", 7, 27, 60, 8},
    {CtlKind::Edit, kIdcExtractArticles, "", 70, 25, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Attributo 1:", 7, 43, 60, 8},
    {CtlKind::Edit, kIdcExtractAttribute1, "", 70, 41, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Attributo 2:", 7, 59, 60, 8},
    {CtlKind::Edit, kIdcExtractAttribute2, "", 70, 57, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Attributo 3:", 7, 75, 60, 8},
    {CtlKind::Edit, kIdcExtractAttribute3, "", 70, 73, 110, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, IDOK, "OK", 75, 95, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 130, 95, 50, 14},
};

} // namespace

HINSTANCE quantitiesResourceModule()
{
    static HINSTANCE module = [] {
        // Static, so the table still exists after the lambda has returned.
        static const DlgTemplate dialogs[] = {
            makeDlgTemplate(kIddQuantityItems, "Voci di computo metrico", 382, 174, kItemsControls),
            makeDlgTemplate(kIddQuantityDescription, "Descrizione voce di computo", 429, 158, kDescriptionControls),
            makeDlgTemplate(kIddQuantityExpressions, "Acquisizioni espressioni", 407, 174, kExpressionControls),
            makeDlgTemplate(kIddQuantityExtraction, "Estrazioni voci di computo", 187, 116, kExtractionControls),
        };
        // The name is read only here; a later change of gModuleResources does not move the
        // dialogs. No string table goes with them, hence the null pointer and the zero count.
        return registerResourceModule(gModuleResources->name, dialogs, std::size(dialogs), nullptr, 0);
    }();
    return module;
}
