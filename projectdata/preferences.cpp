#include "projectdata/preferences.h"

#include <cmath>
#include <iterator>

#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/preferences_dialogs.h"
#include "resources/projectdata_dialogs.h"

namespace {

// The numeric boxes of "Quotature" with their items; the decimals box is the last one.
struct NumBox {
    int control;
    int item;
    bool notNegative;
};
constexpr NumBox kQuoteBoxes[] = {
    {1022, 22, false}, {1024, 21, false}, {1023, 24, false}, {1031, 23, false}, {1025, 30, true}, {1026, 29, false},
    {1027, 26, true},  {1016, 27, false}, {1017, 28, false}, {-1, -1, false},  {1015, 20, true},
};
constexpr int kDecimalsBox = 10;
constexpr int kSallintxtq = 25, kSetoriginAperqu = 322, kQnormdin = 126, kArrotunquarto = 127, kSepdecvirg = 128,
              kStiletquote = 111;

int digit(int value, int place) { return std::abs(value / place) % 10; }

} // namespace

CDlgPrefQuote::CDlgPrefQuote() : CPropertyPage(kIddPrefQuote) {}

void CDlgPrefQuote::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int k = 0; k < static_cast<int>(std::size(kQuoteBoxes)); ++k)
        if (kQuoteBoxes[k].control > 0) DDX_Control(dx, kQuoteBoxes[k].control, m_edits[k]);
    DDX_Check(dx, 1144, m_dinCheck);
    DDX_Check(dx, 1145, m_commaCheck);
    DDX_Check(dx, 1146, m_roundCheck);
    DDX_Radio(dx, 1467, m_winOrigin);
    DDX_Radio(dx, 1469, m_doorOrigin);
    DDX_Radio(dx, 1032, m_winAlign);
    DDX_Radio(dx, 1028, m_doorAlign);
    DDX_Text(dx, 1082, m_textStyle);
    if (!dx->m_bSaveAndValidate) return;
    // The minimum and the move threshold cannot be negative; the first refused keeps the page.
    for (int k : {4, 6})
        if (!m_edits[k].validate(false)) {
            dx->PrepareEditCtrl(kQuoteBoxes[k].control);
            dx->Fail();
            return;
        }
}

BOOL CDlgPrefQuote::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (int k = 0; k < static_cast<int>(std::size(kQuoteBoxes)); ++k) {
        if (kQuoteBoxes[k].control < 0) continue;
        m_edits[k].setDecimals(k == kDecimalsBox ? 0 : 1);
        m_edits[k].setSignRules(kQuoteBoxes[k].notNegative ? 0 : 2, k == kDecimalsBox ? 1 : 0);
    }
    reload(1);
    return TRUE;
}

LRESULT CDlgPrefQuote::reload(WPARAM what)
{
    EDFX_SETUP* setup = openSetupObject(true);
    if (!setup) return 0;
    for (int k = 0; k < static_cast<int>(std::size(kQuoteBoxes)); ++k) {
        if (kQuoteBoxes[k].control < 0) continue;
        const SetupItem* it = setup->item(kQuoteBoxes[k].item);
        if (k == kDecimalsBox)
            m_edits[k].setValue(static_cast<long>(it->shortValue()));
        else
            m_edits[k].setValue(it->real());
    }
    if (what == 1) {
        m_textStyle = setup->item(kStiletquote)->text();
        m_dinCheck = setup->item(kQnormdin)->shortValue() ? 1 : 0;
        m_commaCheck = setup->item(kSepdecvirg)->shortValue() ? 1 : 0;
        m_roundCheck = setup->item(kArrotunquarto)->shortValue() ? 1 : 0;
        const int align = setup->item(kSallintxtq)->shortValue();
        const int origin = setup->item(kSetoriginAperqu)->shortValue();
        m_winAlign = std::min(digit(align, 1), 2);
        m_doorAlign = std::min(digit(align, 10), 2);
        m_winOrigin = std::min(digit(origin, 1), 1);
        m_doorOrigin = std::min(digit(origin, 10), 1);
        setup->close();
        // Only the check boxes, radios and text: the numeric boxes are already set.
        CDataExchange dx(this, FALSE);
        DDX_Check(&dx, 1144, m_dinCheck);
        DDX_Check(&dx, 1145, m_commaCheck);
        DDX_Check(&dx, 1146, m_roundCheck);
        DDX_Radio(&dx, 1467, m_winOrigin);
        DDX_Radio(&dx, 1469, m_doorOrigin);
        DDX_Radio(&dx, 1032, m_winAlign);
        DDX_Radio(&dx, 1028, m_doorAlign);
        DDX_Text(&dx, 1082, m_textStyle);
        return 0;
    }
    setup->close();
    return 0;
}

LRESULT CDlgPrefQuote::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    if (msg == PSM_QUERYSIBLINGS) return reload(w);
    return CPropertyPage::WindowProc(msg, w, l);
}

void CDlgPrefQuote::OnOK()
{
    EDFX_SETUP* setup = openSetupObject(false);
    if (setup) {
        for (int k = 0; k < static_cast<int>(std::size(kQuoteBoxes)); ++k) {
            if (kQuoteBoxes[k].control < 0) continue;
            SetupItem* it = setup->itemForWrite(kQuoteBoxes[k].item);
            if (k == kDecimalsBox)
                it->setShort(static_cast<int16_t>(m_edits[k].getValue()));
            else
                it->setReal(m_edits[k].getValue());
        }
        setup->itemForWrite(kQnormdin)->setShort(static_cast<int16_t>(m_dinCheck));
        setup->itemForWrite(kSepdecvirg)->setShort(static_cast<int16_t>(m_commaCheck));
        setup->itemForWrite(kArrotunquarto)->setShort(static_cast<int16_t>(m_roundCheck));
        setup->itemForWrite(kSallintxtq)->setShort(static_cast<int16_t>(m_doorAlign * 10 + m_winAlign));
        setup->itemForWrite(kSetoriginAperqu)->setShort(static_cast<int16_t>(m_doorOrigin * 10 + m_winOrigin));
        setup->close();
        setSetupString(kStiletquote, m_textStyle);
    }
    rememberPreferencesPage(*this);
}

CPreferenze::CPreferenze(UINT startPage) : CPropertySheet(kIdsPreferenze, nullptr, startPage)
{
    AddPage(&storeyPage);
    AddPage(&m3dPage);
    AddPage(&quotePage);
    AddPage(&paramPage);
    AddPage(&computoPage);
}

INT_PTR runPreferences(int startPage)
{
    CResourceScope scope(preferencesResourceModule());
    CPreferenze sheet(0);
    if (startPage < 0 || startPage >= sheet.GetPageCount()) startPage = 0;
    sheet.SetActivePage(startPage);
    return sheet.DoModal();
}

void cmdEDFPREF() { runPreferences(lastPreferencesPage()); }
void cmdPREFPIANI() { runPreferences(0); }
