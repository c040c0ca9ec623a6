#include "resources/projectdata_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

const DlgControl kDlg177[] = {
    {CtlKind::ListBox, kIdcTipoLineaList, "", 7, 7, 200, 90, LBS_NOTIFY},
    {CtlKind::Button, 1, "OK", 7, 102, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 157, 102, 50, 14},
};

const DlgControl kDlg180[] = {
    {CtlKind::ListBox, kIdcSpessLineaList, "", 7, 7, 90, 90, LBS_NOTIFY},
    {CtlKind::Button, 1, "OK", 7, 102, 40, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, 2, "&Annulla", 57, 102, 40, 14},
};

const DlgControl kDlg365[] = {
    {CtlKind::ComboBox, kIdcComboTipo, "", 0, 0, 60, 60, CBS_DROPDOWN},
};

const DlgTemplate kDialogs[] = {
    makeDlgTemplate(kIddTipoLinea, "Tipo di linea", 214, 122, kDlg177),
    makeDlgTemplate(kIddSpessLinea, "Spessore linea", 104, 122, kDlg180),
    makeDlgTemplate(kIddComboTipo, "", 60, 14, kDlg365),
};

} // namespace

HINSTANCE projectDataResourceModule()
{
    static HINSTANCE module = [] {
        if (HINSTANCE m = findResourceModule("edfx20_projectdata")) return m;
        return registerResourceModule("edfx20_projectdata", kDialogs, std::size(kDialogs), nullptr, 0);
    }();
    return module;
}
