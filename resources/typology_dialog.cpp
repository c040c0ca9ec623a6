/*
 * Adds the typology editor's dialog and strings to the resource module that already carries the
 * parametric objects' dialogs. The accessor obtains that module first and registers under its
 * name, so one handle serves both sets.
 */
#include "resources/typology_dialog.h"

#include <iterator>

#include "resources/parobj_dialogs.h"
#include "ui/afxwin.h"

namespace {

// The button captioned Salva carries IDOK and is the default, so Enter saves. Both lists are
// single-selection reports that keep the selected row visible when focus moves to the buttons.
const DlgControl kDlg197[] = {
    {CtlKind::Static, -1, "Valori dei parametri della tipologia", 7, 5, 160, 8},
    {CtlKind::ListCtrl, kIdcTypValues, "", 7, 15, 170, 100, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {CtlKind::Picture, kIdcTypPicture, "", 183, 15, 90, 90, SS_NOTIFY},
    {CtlKind::Static, -1, "Valori di default dei parametri dell'oggetto", 280, 5, 170, 8},
    {CtlKind::ListCtrl, kIdcTypDefaults, "List1", 280, 15, 175, 100, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {CtlKind::Button, kIdcTypAddParameter, "A&ggiungi parametro alla tipologia", 280, 119, 175, 14},
    {CtlKind::GroupBox, -1, "Tipologie", 7, 118, 266, 40},
    {CtlKind::ComboBox, kIdcTypCombo, "", 13, 129, 150, 80, CBS_DROPDOWNLIST},
    {CtlKind::Button, kIdcTypDelete, "&Elimina", 169, 128, 50, 14},
    {CtlKind::Edit, kIdcTypName, "", 13, 143, 150, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcTypNew, "&Nuova", 169, 142, 50, 14},
    {CtlKind::Button, kIdcTypInsert, "&Inserire oggetto", 280, 142, 65, 14},
    {CtlKind::Button, IDOK, "&Salva", 350, 142, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 405, 142, 50, 14},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddTypologies, "Gestione tipologie Oggetti", 462, 163, kDlg197),
};

// The first two are column headings for the report lists, which have no columns until code inserts
// them.
const StringResource kStrings[] = {
    {kIdsTypColumnName, "Nome"},
    {kIdsTypColumnValue, "Valore"},
    {kIdsTypExisting, "Tipologia esistente"},
};

} // namespace

HINSTANCE typologyResourceModule()
{
    static HINSTANCE module = [] {
        // Registered after the parameter dialogs, so that they are in the module too.
        HINSTANCE base = parObjResourceModule();
        // The name comes from the base module instead of being repeated here, so the two
        // registrations cannot drift apart.
        return registerResourceModule(base->name, kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
