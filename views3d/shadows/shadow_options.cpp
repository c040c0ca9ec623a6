/*
 * Lets the user edit the drawing's shadow options and converts the light direction between a
 * stored vector and two angles. Opening the dialog reads the setup object and the list of layers
 * into members, which the data exchange passes to and from the controls. OK takes the controls
 * back into the members and writes both objects. If an object cannot be opened, its part is
 * skipped: on opening the dialog, the setup members then keep their defaults.
 */
#include "views3d/shadows/shadow_options.h"

#include <algorithm>
#include <cmath>

#include "common/geom.h"
#include "projectdata/preferences_fields.h"
#include "projectdata/settings_objects.h"
#include "resources/shadow_dialogs.h"
#include "views3d/sections/sezione.h"

namespace {

constexpr const char* kMsgBadLight =
    "La direzione della luce memorizzata non è valida: viene proposta quella predefinita.";
const double kDegrees = 180.0 / gPi;

} // namespace

// For 45 and 45 degrees this gives (0.5, 0.5, 0.7071), whose length is 1.
void lightVectorFromAngles(double a, double e, double out[3])
{
    a /= kDegrees;
    e /= kDegrees;
    out[0] = std::cos(e) * std::cos(a);
    out[1] = std::sin(a) * std::cos(e);
    out[2] = std::sin(e);
}

bool anglesFromLightVector(const double v[3], double& a, double& e)
{
    // The azimuth depends on x and y alone and the elevation on z alone, so the vector's length is
    // not checked. On false both angles are left untouched.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || std::fabs(v[2]) > 1.0) return false;
    a = std::atan2(v[1], v[0]) * kDegrees;
    e = std::asin(v[2]) * kDegrees;
    return true;
}

DLG_COMBREPREF::DLG_COMBREPREF(CWnd* parent)
    : CDlgNameList(kIddShadowOptions, {kIdcShadowLayers, kIdcShadowNewLayer, kIdcShadowAddLayer},
                   kIdsShadowLayerExists, parent)
{
    bindCommand(kIdcShadowPatternButton, [this] { choosePattern(); });
    bindControl(STN_CLICKED, kIdcShadowPreview, [this] { choosePattern(); });
    bindControl(EN_KILLFOCUS, kIdcShadowPattern, [this] { onPatternLeft(); });
    bindCommand(kIdcShadowGradient, [this] { onGradient(); });
}

void DLG_COMBREPREF::DoDataExchange(CDataExchange* dx)
{
    CDlgNameList::DoDataExchange(dx);
    DDX_Control(dx, kIdcShadowPreview, m_preview);
    DDX_Check(dx, kIdcShadowFills, fills);
    DDX_Check(dx, kIdcShadowGradient, gradient);
    DDX_Check(dx, kIdcShadowColours, colours);
    DDX_Text(dx, kIdcShadowAngle, angle);
    DDX_Text(dx, kIdcShadowScale, scale);
    DDX_Text(dx, kIdcShadowPattern, patternName);
    DDX_Text(dx, kIdcShadowNote, note);
    DDX_Text(dx, kIdcShadowAzimuth, azimuth);
    DDX_Text(dx, kIdcShadowElevation, elevation);
}

BOOL DLG_COMBREPREF::OnInitDialog()
{
    bool badLight = false;
    if (EDFX_SETUP* s = openSetupObject(true)) {
        fills = s->item(sections::kSetupSETOMBRE_GHATCH)->shortValue() != 0;
        gradient = s->item(sections::kSetupSETOMBRE_SFUMA)->shortValue() != 0;
        colours = s->item(sections::kSetupSETOMBRE_COLOR)->shortValue() != 0;
        patternName = s->item(sections::kSetupSETOMBRE_MHATCH)->text();
        scale = s->item(sections::kSetupSETOMBRE_FSHATCH)->real();
        angle = s->item(sections::kSetupSETOMBRE_ANGHATCH)->real();
        const SetupPoint& p = s->item(sections::kSetupSETOMBRE_DIRLUCE)->point();
        const double v[3] = {p.x, p.y, p.z};
        if (!anglesFromLightVector(v, azimuth, elevation)) {
            // No elevation has a sine beyond 1: the default direction is offered instead.
            const double d[3] = {0.7071067811865476, 0.7071067811865476, 0.7071067811865476};
            // This vector is longer than 1, yet each angle comes out as 45 degrees; OK would store
            // it as (0.5, 0.5, 0.7071).
            anglesFromLightVector(d, azimuth, elevation);
            badLight = true;
        }
        s->close();
    }
    // The names must be in place before the base class's OnInitDialog runs, because it fills the
    // list from them. The preview and the enabling follow it, as they need the controls.
    names.clear();
    if (EDFX_LAYEROMBRA* o = openLayerOmbraObject()) {
        names = o->list();
        o->close();
    }
    CDlgNameList::OnInitDialog(); // fills the list and the controls
    showPreview();
    enablePatternControls();
    if (badLight) AfxMessageBox(kMsgBadLight, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

void DLG_COMBREPREF::showPreview()
{
    // When there is no picture for the name, the previous one stays.
    if (HBITMAP bmp = patternPicture(patternName)) m_preview.SetBitmap(bmp);
}

void DLG_COMBREPREF::enablePatternControls()
{
    // The pattern controls are of use only without a gradient. The state is read from the check
    // box itself, not from the member.
    const BOOL on = IsDlgButtonChecked(kIdcShadowGradient) != 1;
    for (int id : {kIdcShadowAngle, kIdcShadowScale, kIdcShadowPattern, kIdcShadowPatternButton})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void DLG_COMBREPREF::choosePattern()
{
    // What was typed in the other fields is saved first; otherwise the UpdateData(FALSE) below
    // would overwrite it with older values.
    if (!UpdateData(TRUE)) return;
    if (!choosePatternForBox(*this, kIdcShadowPattern)) return;
    GetDlgItemText(kIdcShadowPattern, patternName);
    showPreview();
    UpdateData(FALSE);
}

void DLG_COMBREPREF::onPatternLeft()
{
    if (!UpdateData(TRUE)) return;
    showPreview();
}

void DLG_COMBREPREF::onGradient()
{
    UpdateData(TRUE);
    enablePatternControls();
}

void DLG_COMBREPREF::OnOK()
{
    // Input that fails the exchange keeps the dialog open with nothing written.
    if (!UpdateData(TRUE)) return;
    std::vector<std::string> rows;
    for (int i = 0; i < listBox.GetCount(); ++i) {
        std::string t;
        listBox.GetText(i, t);
        // A repeated name is stored once, at its first position.
        if (std::find(rows.begin(), rows.end(), t) == rows.end()) rows.push_back(t);
    }
    if (EDFX_LAYEROMBRA* o = openLayerOmbraObject()) {
        o->listForWrite() = rows;
        o->close();
    }
    if (EDFX_SETUP* s = openSetupObject(false)) {
        s->itemForWrite(sections::kSetupSETOMBRE_SFUMA)->setShort(gradient ? 1 : 0);
        s->itemForWrite(sections::kSetupSETOMBRE_COLOR)->setShort(colours ? 1 : 0);
        s->itemForWrite(sections::kSetupSETOMBRE_GHATCH)->setShort(fills ? 1 : 0);
        s->itemForWrite(sections::kSetupSETOMBRE_MHATCH)->setText(patternName);
        s->itemForWrite(sections::kSetupSETOMBRE_FSHATCH)->setReal(scale);
        s->itemForWrite(sections::kSetupSETOMBRE_ANGHATCH)->setReal(angle);
        double v[3];
        lightVectorFromAngles(azimuth, elevation, v);
        s->itemForWrite(sections::kSetupSETOMBRE_DIRLUCE)->setPoint({v[0], v[1], v[2]});
        s->close();
    }
    names = rows;
    EndDialog(IDOK);
}

void cmdPREFOMBRE()
{
    // Declared before the dialog, so the scope is still in force when the dialog is destroyed.
    CResourceScope scope(shadowResourceModule());
    DLG_COMBREPREF dlg;
    dlg.DoModal();
}
