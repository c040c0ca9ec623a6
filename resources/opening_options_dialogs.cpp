/*
 * Adds the four pages of the opening options sheet, and its caption, to the project-data
 * resources. The first call to openingOptionsResourceModule obtains the project-data module, then
 * registers these tables under that module's name instead of a new one. Pages share some control
 * ids, so a field must be looked up on its own page.
 */
#include "resources/opening_options_dialogs.h"

#include <iterator>

#include "resources/projectdata_dialogs.h"
#include "ui/afxwin.h"

namespace {

// Despite the name, this style does not restrict input to digits: it only lets the text scroll.
// Decimals can be typed, and so can letters, so the text has to be checked when it is read.
constexpr DWORD kNum = ES_AUTOHSCROLL;

const DlgControl kDlg220[] = {
    {CtlKind::GroupBox, -1, "Selezionare le opzioni per il disegno delle aperture", 7, 7, 226, 76},
    {CtlKind::CheckBox, kIdcOpzAperTesti, "Generare i testi &quote", 15, 20, 200, 10},
    {CtlKind::CheckBox, kIdcOpzAperDavanzale, "Aggiungere quota &davanzale alle finestre", 15, 34, 200, 10},
    {CtlKind::CheckBox, kIdcOpzAperLineaQuota, "Generare la &linea quota", 15, 48, 200, 10},
    {CtlKind::CheckBox, kIdcOpzAperCodici, "Generare i &codici infissi", 15, 62, 200, 10},
};

// The lower height has id 105, which is the leaf thickness on the door page, and the outline check
// box has the same id as on the next page. The picture ends at 155 + 78 = 233, 7 units inside the
// page width of 240.
const DlgControl kDlg368[] = {
    {CtlKind::Static, -1, "Spessore telaio fisso:", 7, 9, 90, 8},
    {CtlKind::Edit, kIdcFinSpessFisso, "", 100, 7, 46, 12, kNum},
    {CtlKind::Static, -1, "Spessore telaio mobile:", 7, 25, 90, 8},
    {CtlKind::Edit, kIdcFinSpessMobile, "", 100, 23, 46, 12, kNum},
    {CtlKind::Static, -1, "Larghezza telaio mobile:", 7, 41, 90, 8},
    {CtlKind::Edit, kIdcFinLargMobile, "", 100, 39, 46, 12, kNum},
    {CtlKind::Static, -1, "Altezza superiore:", 7, 57, 90, 8},
    {CtlKind::Edit, kIdcFinAltSup, "", 100, 55, 46, 12, kNum},
    {CtlKind::Static, -1, "Altezza inferiore:", 7, 73, 90, 8},
    {CtlKind::Edit, kIdcFinAltInf, "", 100, 71, 46, 12, kNum},
    {CtlKind::CheckBox, kIdcOpzAperIngombri, "Generare ingombri apertura", 7, 91, 140, 10},
    {CtlKind::Picture, 371, "", 155, 7, 78, 94},
};

// Compared with the window page there is one more row, the transom height at y 87. The check box
// therefore moves from 91 to 107 and the picture grows from 94 to 110 units. The fields have their
// own ids, so values are not interchangeable between the two pages by id.
const DlgControl kDlg369[] = {
    {CtlKind::Static, -1, "Spessore telaio fisso:", 7, 9, 90, 8},
    {CtlKind::Edit, kIdcPfinSpessFisso, "", 100, 7, 46, 12, kNum},
    {CtlKind::Static, -1, "Spessore telaio mobile:", 7, 25, 90, 8},
    {CtlKind::Edit, kIdcPfinSpessMobile, "", 100, 23, 46, 12, kNum},
    {CtlKind::Static, -1, "Larghezza telaio mobile:", 7, 41, 90, 8},
    {CtlKind::Edit, kIdcPfinLargMobile, "", 100, 39, 46, 12, kNum},
    {CtlKind::Static, -1, "Altezza superiore:", 7, 57, 90, 8},
    {CtlKind::Edit, kIdcPfinAltSup, "", 100, 55, 46, 12, kNum},
    {CtlKind::Static, -1, "Altezza inferiore:", 7, 73, 90, 8},
    {CtlKind::Edit, kIdcPfinAltInf, "", 100, 71, 46, 12, kNum},
    {CtlKind::Static, -1, "Altezza traversa:", 7, 89, 90, 8},
    {CtlKind::Edit, kIdcPfinAltTraversa, "", 100, 87, 46, 12, kNum},
    {CtlKind::CheckBox, kIdcOpzAperIngombri, "Generare ingombri apertura", 7, 107, 140, 10},
    {CtlKind::Picture, 372, "", 155, 7, 78, 110},
};

// The hint at y 38 belongs to the field above it and pushes the following rows down, so the next
// label is at 53 instead of 41. It promises that 0 suppresses the trim, so the code reading that
// field must accept 0 as a valid width.
const DlgControl kDlg370[] = {
    {CtlKind::Static, -1, "Distanza battuta coprifilo:", 7, 9, 90, 8},
    {CtlKind::Edit, kIdcPorDistBattuta, "", 100, 7, 46, 12, kNum},
    {CtlKind::Static, -1, "Larghezza coprifilo:", 7, 25, 90, 8},
    {CtlKind::Edit, kIdcPorLargCoprifilo, "", 100, 23, 46, 12, kNum},
    {CtlKind::Static, -1, "Per sopprimere coprifilo scrivere 0", 7, 38, 140, 8},
    {CtlKind::Static, -1, "Spessore montante:", 7, 53, 90, 8},
    {CtlKind::Edit, kIdcPorSpessMontante, "", 100, 51, 46, 12, kNum},
    {CtlKind::Static, -1, "Larghezza battuta:", 7, 69, 90, 8},
    {CtlKind::Edit, kIdcPorLargBattuta, "", 100, 67, 46, 12, kNum},
    {CtlKind::Static, -1, "Angolo apertura porte 2D:", 7, 85, 90, 8},
    {CtlKind::Edit, kIdcPorAngolo, "", 100, 83, 46, 12, kNum},
    {CtlKind::Static, -1, "Spessore anta:", 7, 101, 90, 8},
    {CtlKind::Edit, kIdcPorSpessAnta, "", 100, 99, 46, 12, kNum},
    {CtlKind::Picture, 373, "", 155, 7, 78, 110},
};

// All four pages have the same size, 240 by 124, so the sheet need not change size between tabs.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddOpzAperComuni, "Comuni", 240, 124, kDlg220),
    makeDlgTemplate(kIddOpzAperFinestre, "Finestre", 240, 124, kDlg368),
    makeDlgTemplate(kIddOpzAperPfinestre, "Porte finestre", 240, 124, kDlg369),
    makeDlgTemplate(kIddOpzAperPorte, "Porte", 240, 124, kDlg370),
};

const StringResource kStrings[] = {
    {kIdsOpzioniAperture, "Opzioni aperture"},
};

} // namespace

HINSTANCE openingOptionsResourceModule()
{
    static HINSTANCE module = [] {
        // The project-data module has to exist first, because its name is what ties the new
        // templates to it. The handle is dereferenced, so it must not be null.
        HINSTANCE base = projectDataResourceModule();
        return registerResourceModule(base->name, kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
