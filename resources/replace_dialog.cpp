/*
 * Adds the object replacement dialog to the module that already holds the parametric object
 * resources. The first call of replaceDialogResourceModule() obtains that module, registers the
 * template under its name and keeps the resulting handle for later calls.
 */
#include "resources/replace_dialog.h"

#include <iterator>

#include "resources/parobj_dialogs.h"
#include "ui/afxwin.h"

namespace {

constexpr DWORD kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;

// The new objects' list on the left and the old ones' on the right have the same size, with the
// pairing button in the gap between them. Both allow a single selected row, so a pair is always
// one row from each side.
const DlgControl kDlg199[] = {
    {CtlKind::Static, kIdcSostNewLabel, "Nuovo oggetto", 7, 6, 176, 8},
    {CtlKind::ListCtrl, kIdcSostNewList, "", 7, 17, 176, 122, kListStyle},
    {CtlKind::Static, kIdcSostOldLabel, "Vecchio oggetto", 209, 6, 176, 8},
    {CtlKind::ListCtrl, kIdcSostOldList, "", 209, 17, 176, 122, kListStyle},
    {CtlKind::Button, kIdcSostPair, "<---->", 185, 70, 22, 14},
    {CtlKind::Picture, kIdcSostPicture, "", 7, 145, 80, 80, SS_NOTIFY},
    {CtlKind::Static, kIdcSostParameter, "Parametro:", 93, 145, 150, 8},
    {CtlKind::Edit, kIdcSostValue, "", 93, 156, 100, 12, ES_AUTOHSCROLL},
    {CtlKind::GroupBox, -1, "Tipologia", 93, 174, 150, 30},
    {CtlKind::ComboBox, kIdcSostTypologies, "", 99, 185, 138, 80, CBS_DROPDOWNLIST},
    {CtlKind::Button, kIdcSostPairEqual, "A&ssegna uguali", 250, 145, 70, 14},
    {CtlKind::Button, IDOK, "OK", 280, 210, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 335, 210, 50, 14},
    {CtlKind::CheckBox, kIdcSostNewPicture, "Immagine nuovo oggetto", 93, 212, 100, 10},
    {CtlKind::Static, -1, "<<-------- Valore ereditato da un parametro del vecchio oggetto", 250, 166, 135, 16},
    {CtlKind::Static, -1, "------>>   Parametro associato al nuovo oggetto", 250, 186, 135, 16},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddSostituisci, "Sostituzione oggetti", 392, 231, kDlg199),
};

} // namespace

HINSTANCE replaceDialogResourceModule()
{
    static HINSTANCE module = [] {
        // Has to come first: it makes sure the parametric object module exists and supplies the
        // name used for the registration.
        HINSTANCE base = parObjResourceModule();
        return registerResourceModule(base->name, kDialogs, std::size(kDialogs), nullptr, 0);
    }();
    return module;
}
