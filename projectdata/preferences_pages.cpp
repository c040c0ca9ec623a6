/*
 * Implements three pages of a preferences sheet on top of the table-driven CPrefFieldPage. Tables
 * of PrefField rows tie controls to settings items, and the hooks loadExtras and storeExtras
 * handle what a row cannot express: a colour, a pattern picture, a label type. Child controls are
 * attached before the base initialisation, and enabling is worked out after it, from the ticks
 * then shown. The unit page also converts the drawing when its factor was edited, so its OnApply
 * has the later pages store their values first and the sheet reload afterwards.
 */
#include "projectdata/preferences_pages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/geom.h"
#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/unit_change.h"
#include "resources/preferences_dialogs.h"

namespace {

constexpr int kSetupM3D_CLOSECOL = 80, kSetupCHIUSURA_SUP = 78, kSetupINS_PREFISSOCOM = 280;
constexpr int kSetupNOMEFILEUA = 19, kSetupSET_COMP_SP_SI = 242, kSetupMODHATCHPILASTRI = 342;
// Shown in place of a largest SP/SI ratio below 1.
constexpr double kDefaultSpSi = 8.0;

using K = PrefKind;

// The 0 closing the Real row refuses negative numbers. The Inverted row shows its box ticked when
// item 294 holds 0, so it reads the opposite way to item 295 in the row after it.
const PrefField kM3dFields[] = {
    {kIdcM3dVista, 204, K::Check},        {kIdcM3dSpessore, kSetupDISCMURO, K::Real, 0},
    {kIdcM3dOsnapMuri, 214, K::Check},    {kIdcM3dOsnapAperture, 215, K::Check},
    {kIdcM3dInterruzione, 7, K::Check},   {kIdcM3dLibero, 279, K::Check},
    {kIdcM3dSolo3d, 134, K::Check},       {kIdcM3dPrefisso, kSetupINS_PREFISSOCOM, K::Check},
    {kIdcM3dPrefGeneriche, 281, K::Text}, {kIdcM3dPrefFinestre, 283, K::Text},
    {kIdcM3dPrefPorte, 282, K::Text},     {kIdcM3dChiusura, kSetupCHIUSURA_SUP, K::Check},
    {kIdcM3dSpigoli, 79, K::Check},       {kIdcM3dLayerDip, 182, K::Check},
    {kIdcM3dAuto, 296, K::Check},         {kIdcM3dPorte, 294, K::Inverted},
    {kIdcM3dFinestre, 295, K::Check},
};

// In the Radio rows the 2 and false are just the defaults, spelled out to reach the button count:
// 1030 with count 2 covers ids 1030 and 1031, and 1025 with count 3 covers 1025 to 1027. Rows 1016
// and 1019 end in 0, true, so they refuse both negatives and zero.
const PrefField kParamFields[] = {
    {1016, kSetupSFTMTCM, K::Real, 0, true},
    {1083, 113, K::Text},
    {1084, 114, K::Text},
    {1017, kSetupLDEMOCONCAT, K::Text},
    {1030, kSetupLDEMOSUFFIX, K::Radio, 2, false, 2},
    {1025, 6, K::Radio, 2, false, 3},
    {1029, 8, K::Check},
    {1544, kSetupMODHATCHPILASTRI, K::Text},
    {106, 154, K::Text},
    {1160, 152, K::Text},
    {105, 153, K::Text},
    {111, 155, K::Text},
    {107, 205, K::Text},
    {1161, 157, K::Text},
    {1162, 156, K::Text},
    {108, 137, K::Text},
    {109, 148, K::Text},
    {1450, 258, K::Check},
    {1019, 256, K::Real, 0, true},
};

const PrefField kComputoFields[] = {
    {1013, 17, K::Real},
    {1014, 18, K::Real},
    {1017, 14, K::Real, 0},
    {1018, 15, K::Real},
    {1015, 16, K::Integer, 0, true},
    {1016, kSetupSRAPPORTO_UM, K::Real},
    {1079, 119, K::Check},
    {1081, 118, K::Text},
    {1082, 1, K::Check},
    {1149, 130, K::Check},
    {1020, 131, K::Text},
    {1150, 177, K::Check},
    {1151, 176, K::Check},
    {1019, 178, K::Real},
    {1084, 270, K::Check},
    {1361, 297, K::Check},
    {1021, kSetupSET_COMP_SP_SI, K::Real, 0, true},
    {1567, 368, K::Check},
};

void enable(CWnd& page, int control, bool on)
{
    if (CWnd* c = page.GetDlgItem(control)) c->EnableWindow(on ? TRUE : FALSE);
}

} // namespace

// ---- "Aperture e Muri 2D/3D" -------------------------------------------------------------

CDLGPREFM3D::CDLGPREFM3D() : CPrefFieldPage(kIddPrefM3d, kM3dFields, {})
{
    bindCommand(kIdcM3dChiusura, [this] { updateEnabling(); });
    bindCommand(kIdcM3dPrefisso, [this] { updateEnabling(); });
    bindCommand(kIdcM3dColore, [this] { chooseClosureColour(); });
}

BOOL CDLGPREFM3D::OnInitDialog()
{
    // The swatch is attached to its control first, so that a loadExtras run during the base
    // initialisation finds a window to colour. The enabling comes last because it reads the loaded
    // ticks.
    m_swatch.SubclassDlgItem(kIdcM3dSwatch, this);
    m_swatch.setClickable(0);
    CPrefFieldPage::OnInitDialog();
    updateEnabling();
    return TRUE;
}

void CDLGPREFM3D::loadExtras(const EDFX_SETUP& setup)
{
    m_closeColour = setup.item(kSetupM3D_CLOSECOL)->shortValue();
    m_swatch.setColor(gcedGetRGB(m_closeColour));
}

void CDLGPREFM3D::storeExtras(EDFX_SETUP& setup)
{
    setup.itemForWrite(kSetupM3D_CLOSECOL)->setShort(static_cast<int16_t>(m_closeColour));
}

void CDLGPREFM3D::updateEnabling()
{
    enable(*this, kIdcM3dColore, IsDlgButtonChecked(kIdcM3dChiusura) == 1);
    const bool prefix = IsDlgButtonChecked(kIdcM3dPrefisso) == 1;
    for (int c : {kIdcM3dPrefGeneriche, kIdcM3dPrefFinestre, kIdcM3dPrefPorte}) enable(*this, c, prefix);
}

void CDLGPREFM3D::chooseClosureColour()
{
    // The dialog works on a copy, so cancelling leaves m_closeColour as it was. A chosen colour
    // stays in the member until storeExtras writes it.
    int colour = m_closeColour;
    if (!gcedSetColorDialog(colour, false, 7)) return;
    m_closeColour = colour;
    m_swatch.setColor(gcedGetRGB(m_closeColour));
}

// ---- "Parametrico/Layer scale" -----------------------------------------------------------

CDlgPrefParam::CDlgPrefParam() : CPrefFieldPage(kIddPrefParam, kParamFields, {1019, 1016})
{
    // EN_CHANGE also arrives when loadFields fills the box. Without the loading test, reloading
    // the page after a conversion would count as a new unit and start another conversion at the
    // next apply.
    bindControl(EN_CHANGE, 1016, [this] {
        if (loading) return;
        m_unitChanged = true;
        SetModified(TRUE);
    });
    bindCommand(1543, [this] { choosePillarPattern(); });
}

void CDlgPrefParam::DoDataExchange(CDataExchange* dx)
{
    // The pattern button needs its window before showPillarPattern can set a bitmap on it, so it
    // is attached ahead of the base exchange.
    DDX_Control(dx, 1543, m_patternButton);
    CPrefFieldPage::DoDataExchange(dx);
}

BOOL CDlgPrefParam::OnInitDialog()
{
    CPrefFieldPage::OnInitDialog();
    m_unitChanged = false;
    SetModified(FALSE);
    return TRUE;
}

void CDlgPrefParam::loadExtras(const EDFX_SETUP& setup)
{
    showPillarPattern(setup.item(kSetupMODHATCHPILASTRI)->text());
}

void CDlgPrefParam::showPillarPattern(const std::string& name) { m_patternButton.SetBitmap(patternPicture(name)); }

void CDlgPrefParam::choosePillarPattern()
{
    if (!choosePatternForBox(*this, 1544)) return;
    std::string name;
    GetDlgItemText(1544, name);
    showPillarPattern(name);
}

BOOL CDlgPrefParam::OnApply()
{
    if (m_unitChanged) {
        const double factor = realOf(1016);
        // The pages applied after this one would write back what they show in the old unit
        // over the converted values: what the user typed there is stored first and converted.
        CPropertySheet* sh = sheet();
        // A factor below gTolerance stores nothing on the later pages. With this page at index 1
        // of 4, the loop visits pages 2 and 3; a page not yet created has no controls to read and
        // is passed over.
        if (sh && factor >= gTolerance)
            for (int k = sh->GetPageIndex(this) + 1; k < sh->GetPageCount(); ++k)
                if (CPropertyPage* later = sh->GetPage(k); later && later->created()) later->OnApply();
        // The conversion happens whole or not at all; a refused one keeps the sheet open here.
        if (!changeDrawingUnit(factor)) {
            AfxMessageBox("Unità di misura non cambiata: nessun valore convertito.", MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(1016));
            return FALSE;
        }
        // The flag drops before the reload, and the loading guard keeps the refilled unit box from
        // raising it again.
        m_unitChanged = false;
        loadFields(false);
        SetModified(FALSE);
        // The other pages show their lengths in the new unit.
        QuerySiblings(0, 0);
    }
    return CPropertyPage::OnApply();
}

void CDlgPrefParam::OnOK()
{
    // The unit factor changes only through the conversion above.
    storeFields(kSetupSFTMTCM);
    rememberPreferencesPage(*this);
}

// ---- "Computo" ---------------------------------------------------------------------------

std::vector<std::string> listLabelTypes()
{
    std::vector<std::string> types;
    std::string folder;
    if (!getDconfigFolder(folder)) return types;
    std::error_code ec;
    // With an error code the iterator's constructor does not throw: a missing "tab" folder gives
    // an empty range, hence an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / "tab", ec)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps size() - 3 from wrapping round below zero on names of one or two
        // characters.
        if (!entry.is_regular_file(ec) || name.size() < 3) continue;
        if (!equalsNoCase(std::string_view(name).substr(name.size() - 3), ".ua")) continue;
        // "Vani.rev.UA" gives "Vani", and a file named just ".ua" gives an empty type, which is
        // dropped. Files that differ after the first dot or in case count once.
        const std::string type = name.substr(0, name.find('.'));
        if (type.empty()) continue;
        if (std::none_of(types.begin(), types.end(), [&](const std::string& t) { return equalsNoCase(t, type); }))
            types.push_back(type);
    }
    std::sort(types.begin(), types.end(),
              [](const std::string& a, const std::string& b) { return uiCompareNoCase(a, b) < 0; });
    return types;
}

CDlgPrefComputi::CDlgPrefComputi() : CPrefFieldPage(kIddPrefComputi, kComputoFields, {1021, 1017})
{
    bindCommand(1149, [this] { enable(*this, 1020, IsDlgButtonChecked(1149) == 1); });
    bindControl(CBN_SELCHANGE, 1083, [this] { onLabelTypeChange(); });
}

BOOL CDlgPrefComputi::OnInitDialog()
{
    m_combo.SubclassDlgItem(1083, this);
    m_picture.SubclassDlgItem(1374, this);
    CPrefFieldPage::OnInitDialog();
    enable(*this, 1020, IsDlgButtonChecked(1149) == 1);
    return TRUE;
}

double CDlgPrefComputi::shownReal(int item, double stored) const
{
    // A stored 0.5 is shown as 8, while 1.0 and above appear unchanged. Nothing is written here;
    // the 8 reaches the settings when the page is stored.
    return item == kSetupSET_COMP_SP_SI && stored < 1.0 ? kDefaultSpSi : stored;
}

void CDlgPrefComputi::loadExtras(const EDFX_SETUP& setup)
{
    m_storedSpSi = setup.item(kSetupSET_COMP_SP_SI)->real();
    m_labelType = setup.item(kSetupNOMEFILEUA)->text();
    m_labelTypes = listLabelTypes();
    m_combo.ResetContent();
    for (const std::string& t : m_labelTypes) m_combo.AddString(t);
    if (m_combo.GetCount() == 0) {
        gcutPrintf("\nNessun tipo di etichetta vani (file .ua) nella cartella \"tab\" della configurazione: "
                   "il tipo resta %s.",
                   m_labelType.c_str());
        return;
    }
    // Row 0 stands when no entry matches the stored type. Reading the text back from the chosen
    // row makes m_labelType agree with the combo, so in that case the first type is what
    // storeExtras writes.
    int row = 0;
    for (int k = 0; k < m_combo.GetCount(); ++k) {
        std::string text;
        m_combo.GetLBText(k, text);
        if (equalsNoCase(text, m_labelType)) {
            row = k;
            break;
        }
    }
    m_combo.SetCurSel(row);
    m_combo.GetLBText(row, m_labelType);
    showLabelPicture();
}

void CDlgPrefComputi::onLabelTypeChange()
{
    const int row = m_combo.GetCurSel();
    if (row < 0) return;
    m_combo.GetLBText(row, m_labelType);
    showLabelPicture();
}

void CDlgPrefComputi::showLabelPicture()
{
    if (HBITMAP bmp = loadObjectBitmap("_", "IDB__", m_labelType)) m_picture.SetBitmap(bmp);
}

void CDlgPrefComputi::storeExtras(EDFX_SETUP& setup)
{
    // A ratio below 1 is shown as 8; writing the 8 over it is said, not done silently.
    const double spsi = setup.item(kSetupSET_COMP_SP_SI)->real();
    // The table's items have been written by now, so spsi is the value just stored from the box.
    // With 0.5 loaded and 8 in the box the message appears; updating m_storedSpSi afterwards keeps
    // a second apply from repeating it.
    if (m_storedSpSi < 1.0 && spsi != m_storedSpSi)
        gcutPrintf("\nMassimo rapporto SP/SI: registrato %g al posto di %g (minore di 1).", spsi, m_storedSpSi);
    m_storedSpSi = spsi;
    // Without any label type to choose from the stored one stays.
    if (m_combo.GetCount() > 0) setup.itemForWrite(kSetupNOMEFILEUA)->setText(m_labelType);
}
