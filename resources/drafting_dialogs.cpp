#include "resources/drafting_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

const DlgControl kTMuro[] = {
    {CtlKind::Static, -1, "A&ngolo rotazione:", 7, 9, 80, 8},
    {CtlKind::Edit, kIdcHatchAngle, "", 90, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Tratteggio:", 7, 25, 80, 8},
    {CtlKind::Edit, kIdcHatchPattern, "", 90, 23, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota lato &inferiore:", 7, 41, 80, 8},
    {CtlKind::Edit, kIdcHatchLower, "", 90, 39, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Quota lato &superiore:", 7, 57, 80, 8},
    {CtlKind::Edit, kIdcHatchUpper, "", 90, 55, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::CheckBox, kIdcHatchVariable, "Altezza variabile", 7, 73, 120, 10, BS_AUTOCHECKBOX},
    {CtlKind::Picture, kIdcHatchPicture, "", 170, 7, 40, 40, SS_NOTIFY},
    {CtlKind::Button, kIdcHatchChoose, "Tratteggio ...", 170, 52, 50, 14},
    {CtlKind::Button, IDOK, "OK", 60, 92, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 120, 92, 50, 14},
};
const DlgControl kTratt[] = {
    {CtlKind::Static, -1, "A&ngolo rotazione:", 7, 9, 80, 8},
    {CtlKind::Edit, kIdcHatchAngle, "", 90, 7, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Layer tratteggio:", 7, 25, 80, 8},
    {CtlKind::Edit, kIdcHatchLayer, "", 90, 23, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "Tratteggio:", 7, 41, 80, 8},
    {CtlKind::Edit, kIdcHatchPattern, "", 90, 39, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Scala tratteggio:", 7, 57, 80, 8},
    {CtlKind::Edit, kIdcHatchScale, "", 90, 55, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Picture, kIdcHatchPicture, "", 170, 7, 40, 40, SS_NOTIFY},
    {CtlKind::Button, kIdcHatchChoose, "Tratteggio ...", 170, 52, 50, 14},
    {CtlKind::Button, IDOK, "OK", 60, 78, 50, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "&Annulla", 120, 78, 50, 14},
};
const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddTMuro, "Opzioni tratteggio muro", 230, 115, kTMuro),
                                makeDlgTemplate(kIddTratt, "Tratteggio", 230, 100, kTratt)};

} // namespace

HINSTANCE draftingResourceModule()
{
    static HINSTANCE module = registerResourceModule("edfx20_drafting", kDialogs, std::size(kDialogs), nullptr, 0);
    return module;
}
