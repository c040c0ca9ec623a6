/*
 * Gives dialog controls their keyboard, focus and painting behaviour. The numeric edit filters
 * characters as they are typed, then checks the whole text when Enter, Tab or a move to a sibling
 * control would leave it; a refusal selects the text and holds the focus. The rules are looked up
 * at that moment, so a dialog has to set them before the user can leave the field. The colour
 * static keeps its brush in step with its background colour and hands it out at painting.
 */
#include "common/advctrl.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "common/hostutil.h"
#include "common/textline.h"
#include "resources/module_resources.h"
#include "ui/afxdlgs.h"

namespace {

// The C library's atof on the text, without its locale: leading blanks, a number, anything
// after it ignored; text that is no number reads as 0.
double readNumber(const std::string& text)
{
    size_t i = 0;
    double v = 0.0;
    if (!scanCReal(text, i, v)) return 0.0;
    return v;
}

// "%g" of the C library: six significant digits.
std::string shortNumber(double value)
{
    // 64 bytes are ample, as six digits with sign, point and exponent take at most 13 characters.
    // to_chars ignores the locale and writes no terminating zero, so the length comes from r.ptr.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

} // namespace

// ---- CadvEdit --------------------------------------------------------------------------------

void CadvEdit::OnEnable(BOOL enable)
{
    CEdit::OnEnable(enable);
    CWnd* parent = GetParent();
    if (!parent) return;
    for (int id : {m_buddy1, m_buddy2}) {
        if (id == 0) continue;
        if (CWnd* buddy = parent->GetDlgItem(id)) buddy->EnableWindow(enable);
    }
}

// ---- CadvNumEdit -----------------------------------------------------------------------------

void CadvNumEdit::setSignRules(int16_t signMode, int32_t zeroRefused)
{
    m_signMode = signMode;
    m_zeroRefused = zeroRefused;
}

bool CadvNumEdit::validate(bool showMessage)
{
    // Empty or unreadable text counts as 0 here, so it passes whenever 0 is in range and not
    // refused by m_zeroRefused.
    const double v = readNumber(windowText());
    const bool inRange = !(v < m_min || v > m_max);
    bool ok = inRange;
    if (m_signMode == 0 && v < 0) ok = false;
    if (m_signMode == 1 && v > 0) ok = false;
    if (m_zeroRefused && v == 0.0) ok = false;
    if (ok || !showMessage) return ok;
    // A value inside the range but refused for its sign or for being zero gets the plain message,
    // since naming the range would not explain the refusal.
    if (m_explainRange && !inRange)
        AfxMessageBox(rangeRefusal(), MB_OK);
    else
        showResourceMessageBox(IDS_VALORE_NON_VALIDO, MB_OK, 0);
    return ok;
}

std::string CadvNumEdit::rangeRefusal() const
{
    std::string text;
    loadResourceString(text, IDS_VALORE_NON_VALIDO);
    return text + ": ammessi i valori da " + shortNumber(m_min) + " a " + shortNumber(m_max);
}

// Text already in the field is not checked again, and m_explainRange keeps its value, so the long
// message stays on after setStoredRange.
void CadvNumEdit::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void CadvNumEdit::setStoredRange(double minimum, double maximum)
{
    setRange(minimum, maximum);
    m_explainRange = true;
}

void CadvNumEdit::getRange(float& minimum, float& maximum) const
{
    minimum = static_cast<float>(m_min);
    maximum = static_cast<float>(m_max);
}

void CadvNumEdit::getRange(double& minimum, double& maximum) const
{
    minimum = m_min;
    maximum = m_max;
}

void CadvNumEdit::setValue(long value) { SetWindowText(std::to_string(value)); }

// Six significant digits are kept: 1234567.0 is shown as 1.23457e+06, while the long overload
// writes every digit.
void CadvNumEdit::setValue(double value) { SetWindowText(shortNumber(value)); }

// Applies no rules, so a caller that needs an accepted value must call validate first.
double CadvNumEdit::getValue() const
{
    std::string text = windowText();
    if (text.size() > 198) text.resize(198);
    return readNumber(text);
}

void CadvNumEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The minus key depends on the range alone, not on the sign mode, and pasted text does not
    // come through here key by key; validate therefore has to check the whole text again.
    bool pass = false;
    if (ch == '-')
        pass = m_min < 0;
    else if (ch == '.')
        pass = m_decimals > 0;
    else if ((ch >= '0' && ch <= '9') || ch == VK_BACK)
        pass = true;
    // Other characters only with Control held, so that the clipboard shortcuts keep working.
    if (!pass) pass = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (pass) CadvEdit::OnChar(ch, repeat, flags);
}

// This only selects the text. The focus is held by the callers: one swallows the key, the other
// calls SetFocus first.
void CadvNumEdit::refuseAndKeepFocus()
{
    SetSel(0, -1); // the whole text, caret in view
}

BOOL CadvNumEdit::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_TAB)) {
        if (!validate(true)) {
            refuseAndKeepFocus();
            return TRUE;
        }
        // Enter is swallowed after moving on, so it never presses the default button. An accepted
        // Tab goes to the base class for the usual dialog navigation.
        if (msg->wParam == VK_RETURN) {
            if (CWnd* parent = GetParent()) parent->SendMessage(WM_NEXTDLGCTL, 0, 0);
            return TRUE;
        }
    }
    return CadvEdit::PreTranslateMessage(msg);
}

void CadvNumEdit::OnKillFocus(CWnd* newWnd)
{
    CadvEdit::OnKillFocus(newWnd);
    // No check when the focus leaves the dialog (a message box, another window) or goes to
    // the Cancel button.
    if (!newWnd || !CWnd::isAlive(newWnd) || newWnd->GetParent() != GetParent() || newWnd->GetDlgCtrlID() == IDCANCEL)
        return;
    if (!validate(true)) {
        SetFocus();
        refuseAndKeepFocus();
    }
}

// ---- CAdvInvioEdit ---------------------------------------------------------------------------

BOOL CAdvInvioEdit::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        if (CWnd* parent = GetParent()) parent->SendMessage(WM_NEXTDLGCTL, 0, 0);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

// ---- CAdvListBox -----------------------------------------------------------------------------

int CAdvListBox::VKeyToItem(UINT key, UINT)
{
    if (key == VK_DELETE) {
        // Step back after each deletion so that adjacent selected rows all go.
        for (int i = 0; i < GetCount(); ++i) {
            // Strictly above 0, because GetSel answers a negative value on error. With rows 2 and
            // 3 selected, deleting row 2 moves the other into its place, and i goes back to 1 so
            // that the loop looks at 2 again.
            if (GetSel(i) > 0) {
                DeleteString(static_cast<UINT>(i));
                --i;
            }
        }
    }
    // -1 asks the list box to carry out its own default action for the key.
    return -1;
}

// ---- CadvColorStatic -------------------------------------------------------------------------

CadvColorStatic::CadvColorStatic() : m_color(GetSysColor(COLOR_BTNFACE)) { m_brush.CreateSolidBrush(m_color); }

CadvColorStatic::~CadvColorStatic() { m_brush.DeleteObject(); }

void CadvColorStatic::chooseColour()
{
    CColorDialog dlg(m_color, 0, GetParent());
    if (dlg.DoModal() == IDOK) setColor(dlg.GetColor());
}

void CadvColorStatic::setColor(COLORREF color)
{
    m_color = color;
    // m_brush holds one GDI brush at a time, so the old one is released before the new one is
    // made.
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(color);
    if (m_hWnd) Invalidate(TRUE);
}

void CadvColorStatic::setTextColor(COLORREF color)
{
    m_textColor = color;
    if (m_hWnd) Invalidate(TRUE);
}

HBRUSH CadvColorStatic::CtlColor(CDC* dc, UINT)
{
    if (dc) {
        dc->SetTextColor(m_textColor);
        dc->SetBkColor(m_color);
    }
    // The brush stays owned by the control and is replaced by the next setColor, so the receiver
    // must not delete or keep it.
    return m_brush.GetSafeHandle();
}

void CadvColorStatic::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_clickable) chooseColour();
    CStatic::OnLButtonDown(flags, point);
}
