/*
 * Builds the preferences sheet, supplies its dimension page and runs the sheet for two commands.
 * The page leaves its plain controls to the field table of its base class. What the table cannot
 * express goes through loadExtras and storeExtras: two settings that each pack two radio choices
 * into decimal digits. The text style is loaded there as well but written by OnOK.
 */
#include "projectdata/preferences.h"

#include <cmath>
#include <iterator>

#include "common/service_registry.h"
#include "host/gced.h"
#include "projectdata/services/help_service.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/preferences_dialogs.h"
#include "resources/projectdata_dialogs.h"

namespace {

constexpr int kSallintxtq = 25, kSetoriginAperqu = 322, kStiletquote = 111;

const PrefField kQuoteFields[] = {
    {1022, 22, PrefKind::Real},    {1024, 21, PrefKind::Real},
    {1023, 24, PrefKind::Real},    {1031, 23, PrefKind::Real},
    {1025, 30, PrefKind::Real, 0}, {1026, 29, PrefKind::Real},
    {1027, 26, PrefKind::Real, 0}, {1016, 27, PrefKind::Real},
    {1017, 28, PrefKind::Real},    {1015, 20, PrefKind::Integer, 0, true},
    {1144, 126, PrefKind::Check},  {1145, 128, PrefKind::Check},
    {1146, 127, PrefKind::Check},
};

// digit(21, 10) is 2 and digit(21, 1) is 1; the sign is ignored.
int digit(int value, int place) { return std::abs(value / place) % 10; }

// A radio group from `first`, `count` buttons, set to `index` (none when out of range).
void checkRadio(CWnd& page, int first, int count, int index)
{
    page.CheckRadioButton(first, first + count - 1, index >= 0 && index < count ? first + index : -1);
}

int checkedRadio(const CWnd& page, int first, int count)
{
    const int id = page.GetCheckedRadioButton(first, first + count - 1);
    // With no button checked the id is 0, and the result is the first choice.
    return id >= first ? id - first : 0;
}

} // namespace

// The two controls listed last are the edits validated before the page is saved.
CDlgPrefQuote::CDlgPrefQuote() : CPrefFieldPage(kIddPrefQuote, kQuoteFields, {1025, 1027}) {}

void CDlgPrefQuote::loadExtras(const EDFX_SETUP& setup)
{
    SetDlgItemText(1082, setup.item(kStiletquote)->text());
    // Doors in the tens digit, windows in the units digit.
    const int align = setup.item(kSallintxtq)->shortValue();
    const int origin = setup.item(kSetoriginAperqu)->shortValue();
    // Digits beyond the last button are cut to it, so a stored 25 selects index 2 in both groups.
    checkRadio(*this, 1032, 3, std::min(digit(align, 1), 2));
    checkRadio(*this, 1028, 3, std::min(digit(align, 10), 2));
    checkRadio(*this, 1467, 2, std::min(digit(origin, 1), 1));
    checkRadio(*this, 1469, 2, std::min(digit(origin, 10), 1));
}

void CDlgPrefQuote::storeExtras(EDFX_SETUP& setup)
{
    // The reverse of loadExtras: index 2 for doors and 1 for windows is stored as 21.
    setup.itemForWrite(kSallintxtq)
        ->setShort(static_cast<int16_t>(checkedRadio(*this, 1028, 3) * 10 + checkedRadio(*this, 1032, 3)));
    setup.itemForWrite(kSetoriginAperqu)
        ->setShort(static_cast<int16_t>(checkedRadio(*this, 1469, 2) * 10 + checkedRadio(*this, 1467, 2)));
}

void CDlgPrefQuote::OnOK()
{
    storeFields();
    // The text style goes through the settings accessor, after the settings object is closed.
    std::string style;
    GetDlgItemText(1082, style);
    setSetupString(kStiletquote, style);
    rememberPreferencesPage(*this);
}

CPreferenze::CPreferenze(UINT startPage) : CPropertySheet(kIdsPreferenze, nullptr, startPage)
{
    m_psh.dwFlags |= PSH_HASHELP;
    // The order of these calls sets the page indexes that runPreferences takes; cmdPREFPIANI
    // counts on the storey page being 0.
    AddPage(&storeyPage);
    AddPage(&m3dPage);
    AddPage(&quotePage);
    AddPage(&paramPage);
    AddPage(&computoPage);
}

BOOL CPreferenze::OnCommand(WPARAM w, LPARAM l)
{
    if (LOWORD(w) == ID_HELP && HIWORD(w) == BN_CLICKED) {
        if (auto* help = findService<HelpService>()) help->showHelp();
        // The click counts as handled even when no help service is registered.
        return TRUE;
    }
    return CPropertySheet::OnCommand(w, l);
}

INT_PTR runPreferences(int startPage)
{
    // Declared before the sheet, so the scope is still in force while the sheet is destroyed.
    CResourceScope scope(preferencesResourceModule());
    CPreferenze sheet(0);
    if (startPage < 0 || startPage >= sheet.GetPageCount()) startPage = 0;
    sheet.SetActivePage(startPage);
    return sheet.DoModal();
}

void cmdEDFPREF() { runPreferences(lastPreferencesPage()); }
void cmdPREFPIANI() { runPreferences(0); }
