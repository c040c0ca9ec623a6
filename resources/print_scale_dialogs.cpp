/*
 * Holds the templates of two dialogs about print scale factors, with their two messages, and
 * registers them as a module of their own. The control arrays feed kDialogs, and
 * printScaleResourceModule passes that table and the strings to the registry on first use, unless
 * a module of that name is already there.
 */
#include "resources/print_scale_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// From 1038 down, each check box is paired with the edit on its row, and the ids follow no single
// offset: 1039 goes with 103 and 1043 with 107, but 1048 goes with 108, 1053 with 110 and 1038
// with 1050. Code needs an explicit table of pairs. The curve field 1049 has a plain label and no
// check box. Ids 1 and 2 are the values of IDOK and IDCANCEL. The list has no LBS_SORT, so scales
// stay in the order they are added.
const DlgControl kDlgFScala[] = {
    {CtlKind::GroupBox, -1, "Lista fattori di scala", 7, 7, 90, 170},
    {CtlKind::ListBox, kIdcFsList, "", 13, 19, 78, 110, LBS_NOTIFY},
    {CtlKind::Edit, kIdcFsNewScale, "", 13, 134, 78, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcFsAdd, "Aggiungi", 13, 152, 37, 14},
    {CtlKind::Button, kIdcFsDelete, "Elimina", 54, 152, 37, 14},
    {CtlKind::GroupBox, -1, "Rappresentazioni", 7, 182, 90, 40},
    {CtlKind::CheckBox, kIdcFsWalls, "&Muri", 13, 194, 70, 10},
    {CtlKind::CheckBox, kIdcFsObjects, "&Oggetti", 13, 207, 70, 10},
    {CtlKind::GroupBox, -1, "Valori del fattore di scala corrente", 104, 7, 290, 215},
    {CtlKind::Static, -1, "Approssimazione elementi &curvi", 110, 21, 220, 8},
    {CtlKind::Edit, 1049, "", 335, 19, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1038, "Altezza testo delle &quote infissi e testo simboli quote interne:", 110, 37, 220, 10},
    {CtlKind::Edit, 1050, "", 335, 36, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1048, "Lunghezza linea mezzeria &porte:", 110, 54, 220, 10},
    {CtlKind::Edit, 108, "", 335, 53, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1051, "Lunghezza linea mezzeria &finestre:", 110, 71, 220, 10},
    {CtlKind::Edit, 109, "", 335, 70, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1039, "&Altezza testo vani e abachi:", 110, 88, 220, 10},
    {CtlKind::Edit, 103, "", 335, 87, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1040, "Fattore scala &simboli:", 110, 105, 220, 10},
    {CtlKind::Edit, 104, "", 335, 104, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1041, "Scala &tratteggio muri:", 110, 122, 220, 10},
    {CtlKind::Edit, 105, "", 335, 121, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1042, "Scala t&ratteggio solai:", 110, 139, 220, 10},
    {CtlKind::Edit, 106, "", 335, 138, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1043, "Scala tratteggio &tetti:", 110, 156, 220, 10},
    {CtlKind::Edit, 107, "", 335, 155, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, 1053, "Scala quotatura &interne ed esterne:", 110, 173, 220, 10},
    {CtlKind::Edit, 110, "", 335, 172, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcFsSelectAll, "&Seleziona tutto", 110, 192, 70, 14},
    {CtlKind::Static, -1, "Selezionare la voce che si desidera aggiornare", 186, 195, 200, 8},
    {CtlKind::Button, 1, "OK", 285, 228, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 341, 228, 50, 14},
};

// The list allows one selection, so the height field refers to a single scale at a time.
const DlgControl kDlgAtestoQuote[] = {
    {CtlKind::GroupBox, -1, "Lista fattori di scala", 7, 7, 80, 100},
    {CtlKind::ListBox, kIdcAqList, "", 13, 19, 68, 82, LBS_NOTIFY},
    {CtlKind::Static, -1, "Indicare l'altezza testo su carta per il fattore di scala di stampa", 95, 9, 140, 20},
    {CtlKind::Static, -1, "Altezza testo:", 95, 37, 50, 8},
    {CtlKind::Edit, kIdcAqHeight, "", 150, 35, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcAqUseFactors, "Altezza testo come da impostazioni fattori di scala", 95, 57, 140, 20},
    {CtlKind::Button, 1, "OK", 130, 112, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "Annulla", 185, 112, 50, 14},
};

// A new row moves the lower limit: the buttons of the first dialog end at 228 + 14 = 242 of 248.
const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddFScala, "Fattori di scala stampa", 400, 248, kDlgFScala),
    makeDlgTemplate(kIddAtestoQuote, "Altezza testo quote aperture", 242, 132, kDlgAtestoQuote),
};

// The texts state two rules of the scale list: it may not become empty, and it may not hold
// duplicates.
const StringResource kStrings[] = {
    {kIdsAlmenoUnaScala, "Almeno un fattore di scala deve essere presente"},
    {kIdsScalaPresente, "Fattore di scala già presente"},
};

} // namespace

HINSTANCE printScaleResourceModule()
{
    static HINSTANCE module = [] {
        // Reuses a module already registered under this name, in which case the tables here are
        // not registered. The literal must match the one below, or the lookup would miss it.
        if (HINSTANCE m = findResourceModule("edfx20_print_scale")) return m;
        // No counts are passed, so the arrays must be given as arrays; a pointer would carry no
        // length.
        return registerResourceModule("edfx20_print_scale", kDialogs, kStrings);
    }();
    return module;
}
