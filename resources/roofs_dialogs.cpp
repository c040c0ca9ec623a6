#include "resources/roofs_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

const DlgControl kDlg310[] = {
    {CtlKind::GroupBox, -1, "Delimitazione superiore", 7, 7, 236, 74},
    {CtlKind::Static, -1, "Quota costante in assenza di limiti:", 14, 21, 120, 8},
    {CtlKind::Edit, kIdcDDFMuroUpperHeight, "", 136, 19, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcDDFMuroFromStorey, "Da piano", 192, 20, 46, 10},
    {CtlKind::CheckBox, kIdcDDFMuroUpperOverlap, "Considerare quello superiore in caso di sovrapposizione", 14, 37, 224,
     10},
    {CtlKind::Button, kIdcDDFMuroUpperAssociate, "Associa", 14, 57, 60, 14},
    {CtlKind::Button, kIdcDDFMuroUpperDetach, "Disassocia tutto", 80, 57, 74, 14},
    {CtlKind::Button, kIdcDDFMuroUpperShow, "Visualizza associati", 160, 57, 78, 14},
    {CtlKind::GroupBox, -1, "Delimitazione inferiore", 7, 87, 236, 74},
    {CtlKind::Static, -1, "Quota costante in assenza di limiti:", 14, 101, 120, 8},
    {CtlKind::Edit, kIdcDDFMuroLowerHeight, "", 136, 99, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcDDFMuroLowerOverlap, "Considerare quello inferiore in caso di sovrapposizione", 14, 117,
     224, 10},
    {CtlKind::Button, kIdcDDFMuroLowerAssociate, "Associa", 14, 137, 60, 14},
    {CtlKind::Button, kIdcDDFMuroLowerDetach, "Disassocia tutto", 80, 137, 74, 14},
    {CtlKind::Button, kIdcDDFMuroLowerShow, "Visualizza associati", 160, 137, 78, 14},
    {CtlKind::Button, kIdcDDFMuroClose, "Chiudi", 97, 168, 56, 14, BS_DEFPUSHBUTTON},
};
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddDDFMuro, "Assegnazione limiti", 250, 190, kDlg310, WS_VISIBLE)};
const StringResource kStrings[] = {{1, "Assegnazione limiti"}};

} // namespace

HINSTANCE roofsResourceModule()
{
    static HINSTANCE module = [] {
        if (HINSTANCE m = findResourceModule("edfx20_roofs")) return m;
        return registerResourceModule("edfx20_roofs", kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
