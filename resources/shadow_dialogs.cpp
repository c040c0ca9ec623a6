/*
 * Holds the shadow options dialog and its one message as constant tables and registers them as a
 * resource module. shadowResourceModule first looks for a module already known by the same name
 * and registers the tables only when there is none, then keeps the handle for later calls.
 */
#include "resources/shadow_dialogs.h"

#include <iterator>

#include "ui/afxwin.h"

namespace {

// Controls with id -1 are not meant to be reached by id, including the light direction picture,
// which is set by its text "289"; the preview has an id and reports clicks. The layer list is
// sorted and allows several selected items, so code must not rely on insertion order or on a
// single selection.
const DlgControl kDlg288[] = {
    {CtlKind::GroupBox, -1, "Opzioni riempimenti", 7, 7, 140, 150},
    {CtlKind::CheckBox, kIdcShadowFills, "&Generazione riempimenti", 14, 20, 120, 10},
    {CtlKind::CheckBox, kIdcShadowGradient, "&Ombra sfumata", 14, 34, 120, 10},
    {CtlKind::CheckBox, kIdcShadowColours, "&Colorazione differenziata", 14, 48, 120, 10},
    {CtlKind::Static, -1, "&Angolo rotazione:", 14, 64, 70, 8},
    {CtlKind::Edit, kIdcShadowAngle, "", 90, 62, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Static, -1, "&Fattore di scala:", 14, 80, 70, 8},
    {CtlKind::Edit, kIdcShadowScale, "", 90, 78, 50, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcShadowPatternButton, "&Tratteggio ...", 14, 96, 60, 14},
    {CtlKind::Edit, kIdcShadowPattern, "", 14, 114, 60, 12, ES_AUTOHSCROLL},
    {CtlKind::Picture, kIdcShadowPreview, "", 84, 96, 56, 40, SS_BITMAP | SS_NOTIFY},
    {CtlKind::Static, kIdcShadowNote, "", 14, 140, 126, 10},

    {CtlKind::GroupBox, -1, "Direzione luce", 154, 7, 134, 80},
    {CtlKind::Picture, -1, "289", 160, 18, 70, 60},
    {CtlKind::Edit, kIdcShadowAzimuth, "", 236, 30, 44, 12, ES_AUTOHSCROLL},
    {CtlKind::Edit, kIdcShadowElevation, "", 236, 56, 44, 12, ES_AUTOHSCROLL},

    {CtlKind::GroupBox, -1, "Layer superfici da escludere nelle ombre", 154, 92, 134, 96},
    {CtlKind::ListBox, kIdcShadowLayers, "", 160, 104, 122, 56,
     LBS_SORT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOTIFY},
    {CtlKind::Edit, kIdcShadowNewLayer, "", 160, 166, 70, 12, ES_AUTOHSCROLL},
    {CtlKind::Button, kIdcShadowAddLayer, "Aggiungi", 234, 165, 48, 14},

    {CtlKind::Button, IDOK, "OK", 80, 192, 56, 14, BS_DEFPUSHBUTTON},
    {CtlKind::Button, IDCANCEL, "Annulla", 156, 192, 56, 14},
};

const DlgTemplate kDialogs[] = {makeDlgTemplate(kIddShadowOptions, "Opzioni Ombra", 295, 213, kDlg288)};
const StringResource kStrings[] = {{kIdsShadowLayerExists, "Layer esistente"}};

} // namespace

HINSTANCE shadowResourceModule()
{
    // Lookup and registration happen once, on the first call.
    static HINSTANCE module = [] {
        // When the name is already registered, that handle is used and the tables above are not
        // passed on. The name here must match the one in the registration below, or the lookup
        // would miss it.
        if (HINSTANCE m = findResourceModule("edfx20_shadows")) return m;
        return registerResourceModule("edfx20_shadows", kDialogs, std::size(kDialogs), kStrings, std::size(kStrings));
    }();
    return module;
}
