/*
 * Runs preference pages from a table in which each field ties a control to a settings item and a
 * kind. Opening a page attaches the number edits, sets their rules and loads the values; saving
 * validates them in DoDataExchange, and OnOK then writes them back. m_edits and m_shortItem run
 * parallel to the table, so one index serves all three. Derived pages add their own values in
 * loadExtras and storeExtras, called while the settings object is open.
 */
#include "projectdata/preferences_fields.h"

#include <cmath>
#include <limits>

#include "common/hatch_picker.h"
#include "common/supportutil.h"
#include "projectdata/settings_objects.h"
#include "resources/projectdata_dialogs.h"

int& lastPreferencesPage()
{
    static int page = 0;
    return page;
}

void rememberPreferencesPage(const CPropertyPage& page)
{
    if (page.sheet()) lastPreferencesPage() = page.sheet()->GetActiveIndex();
}

// The name already in the box is offered first. A cancelled dialog or an empty choice returns
// false and leaves the box as it was.
bool choosePatternForBox(CWnd& page, int textControl)
{
    std::string name;
    page.GetDlgItemText(textControl, name);
    CResourceScope scope(projectDataResourceModule());
    CDlgHatch dlg(&page);
    dlg.setPattern(name);
    if (dlg.DoModal() != IDOK) return false;
    dlg.getPattern(name);
    if (name.empty()) return false;
    page.SetDlgItemText(textControl, name);
    return true;
}

// A name without a bitmap of its own gets the NONDISPO picture.
HBITMAP patternPicture(const std::string& name)
{
    if (HBITMAP bmp = loadObjectBitmap("", "IDB_", name)) return bmp;
    return loadObjectBitmap("", "IDB___", "NONDISPO");
}

namespace {

bool numeric(PrefKind k) { return k == PrefKind::Real || k == PrefKind::Integer; }

// A numeric item of either stored type, read as a number.
double numberOf(const SetupItem& it) { return it.typeCode() == kSetupShort ? it.shortValue() : it.real(); }

void setNumber(SetupItem& it, double value)
{
    if (it.typeCode() == kSetupShort) {
        // Cut towards zero and limited before the cast, since converting a double outside the
        // 16-bit range is undefined: 40000 is stored as 32767, -2.9 as -2.
        const double t = std::trunc(value);
        it.setShort(static_cast<int16_t>(t < -32768.0 ? -32768.0 : (t > 32767.0 ? 32767.0 : t)));
    } else {
        it.setReal(value);
    }
}

} // namespace

CPrefFieldPage::CPrefFieldPage(UINT templateId, std::span<const PrefField> fields, std::vector<int> checkedControls)
    : CPropertyPage(templateId), m_fields(fields), m_checked(std::move(checkedControls))
{
    for (const PrefField& f : m_fields) m_edits.push_back(numeric(f.kind) ? std::make_unique<CadvNumEdit>() : nullptr);
    m_shortItem.assign(m_fields.size(), false);
}

// Null for a control outside the table and for one that is not numeric; realOf turns both cases
// into 0.
CadvNumEdit* CPrefFieldPage::numEdit(int control)
{
    for (size_t k = 0; k < m_fields.size(); ++k)
        if (m_fields[k].control == control) return m_edits[k].get();
    return nullptr;
}

double CPrefFieldPage::realOf(int control)
{
    CadvNumEdit* e = numEdit(control);
    return e ? e->getValue() : 0.0;
}

void CPrefFieldPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (size_t k = 0; k < m_fields.size(); ++k)
        if (m_edits[k]) DDX_Control(dx, m_fields[k].control, *m_edits[k]);
    // The exchange also runs when the page is being filled, and the checks below apply only to
    // saving.
    if (!dx->m_bSaveAndValidate) return;
    for (int control : m_checked) {
        CadvNumEdit* e = numEdit(control);
        if (e && !e->validate(false)) {
            // Names the control before failing, so that the focus goes back to the refused field.
            dx->PrepareEditCtrl(control);
            dx->Fail();
            return;
        }
    }
    // A 16-bit item takes no value beyond its range: refused with a word, never cut silently.
    for (size_t k = 0; k < m_fields.size(); ++k) {
        // loadFields sets this flag only where an edit exists, so the pointer used below is not
        // null.
        if (!m_shortItem[k]) continue;
        const double v = m_edits[k]->getValue();
        if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max()) continue;
        AfxMessageBox(m_edits[k]->rangeRefusal(), MB_OK);
        dx->PrepareEditCtrl(m_fields[k].control);
        dx->Fail();
        return;
    }
}

BOOL CPrefFieldPage::OnInitDialog()
{
    // The base call runs the data exchange that attaches the edits, so their rules are set after
    // it.
    CPropertyPage::OnInitDialog();
    for (size_t k = 0; k < m_fields.size(); ++k) {
        if (!m_edits[k]) continue;
        m_edits[k]->setDecimals(m_fields[k].kind == PrefKind::Real ? 1 : 0);
        m_edits[k]->setSignRules(m_fields[k].signMode, m_fields[k].zeroRefused ? 1 : 0);
    }
    loadFields(true);
    return TRUE;
}

// With `everything` false only the numeric fields are reloaded; texts, check boxes, radio groups
// and extras keep what the user has entered but not yet saved. False when the settings cannot be
// opened.
bool CPrefFieldPage::loadFields(bool everything)
{
    EDFX_SETUP* setup = openSetupObject(true);
    if (!setup) return false;
    // Stays raised until loadExtras is done, so values set there count as loading too.
    loading = true;
    for (size_t k = 0; k < m_fields.size(); ++k) {
        const PrefField& f = m_fields[k];
        const SetupItem* it = setup->item(f.item);
        if (!it) continue;
        if (m_edits[k] && it->typeCode() == kSetupShort) {
            // The values the sign rules leave of the 16-bit range.
            m_shortItem[k] = true;
            const int zero = f.zeroRefused ? 1 : 0;
            // Sign mode 0 with zero refused allows 1 to 32767, mode 1 allows -32768 to -1, and
            // other modes the whole range.
            m_edits[k]->setStoredRange(f.signMode == 0 ? zero : std::numeric_limits<int16_t>::min(),
                                       f.signMode == 1 ? -zero : std::numeric_limits<int16_t>::max());
        }
        switch (f.kind) {
        case PrefKind::Real:
            m_edits[k]->setValue(shownReal(f.item, numberOf(*it)));
            break;
        case PrefKind::Integer:
            // Decimals follow the unit too: reloaded with the lengths.
            m_edits[k]->setValue(static_cast<long>(numberOf(*it)));
            break;
        case PrefKind::Text:
            if (everything) SetDlgItemText(f.control, it->text());
            break;
        case PrefKind::Check:
        case PrefKind::Inverted:
            // The outer comparison flips the result for Inverted: a stored 0 checks such a box,
            // any other value clears it. storeFields applies the same flip in reverse.
            if (everything)
                CheckDlgButton(f.control, ((it->shortValue() != 0) != (f.kind == PrefKind::Inverted)) ? 1 : 0);
            break;
        case PrefKind::Radio:
            if (everything) {
                const int index = it->shortValue();
                CheckRadioButton(f.control, f.control + f.count - 1,
                                 index >= 0 && index < f.count ? f.control + index : -1);
            }
            break;
        }
    }
    if (everything) loadExtras(*setup);
    setup->close();
    loading = false;
    return true;
}

// The item numbered `skipItem` keeps its stored value, and fields whose item is absent are passed
// over. Nothing is written when the settings cannot be opened.
void CPrefFieldPage::storeFields(int skipItem)
{
    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) return;
    for (size_t k = 0; k < m_fields.size(); ++k) {
        const PrefField& f = m_fields[k];
        if (f.item == skipItem) continue;
        SetupItem* it = setup->itemForWrite(f.item);
        if (!it) continue;
        switch (f.kind) {
        case PrefKind::Real:
        case PrefKind::Integer:
            setNumber(*it, m_edits[k]->getValue());
            break;
        case PrefKind::Text: {
            std::string text;
            GetDlgItemText(f.control, text);
            it->setText(text);
            break;
        }
        case PrefKind::Check:
        case PrefKind::Inverted:
            it->setShort(((IsDlgButtonChecked(f.control) == 1) != (f.kind == PrefKind::Inverted)) ? 1 : 0);
            break;
        case PrefKind::Radio: {
            const int checked = GetCheckedRadioButton(f.control, f.control + f.count - 1);
            // No button checked keeps what was stored.
            if (checked >= f.control) it->setShort(static_cast<int16_t>(checked - f.control));
            break;
        }
        }
    }
    // Called before the close, so a derived page writes through the object it is given.
    storeExtras(*setup);
    setup->close();
}

LRESULT CPrefFieldPage::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    if (msg == PSM_QUERYSIBLINGS) {
        // A first parameter of 1 reloads the whole page, any other only its numbers. Returning 0
        // lets the sheet pass the message on to the remaining pages.
        loadFields(w == 1);
        return 0;
    }
    return CPropertyPage::WindowProc(msg, w, l);
}

void CPrefFieldPage::OnOK()
{
    storeFields();
    rememberPreferencesPage(*this);
}
