// Dialogs: creation from templates, modal and modeless life, navigation; data exchange.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ui/afxdlgs.h"
#include "ui/uidriver.h"
#include "ui/uiinternal.h"

using namespace uiint;

// Builds dialog windows from resource templates, runs them modally or modelessly, and moves values
// between their controls and program variables. DoModal and Create both go through
// buildFromTemplate and then runInitDialog, whose WM_INITDIALOG ends in OnInitDialog and so in
// UpdateData. OK, Cancel and closing the window arrive through OnCommand and finish in EndDialog,
// which only records the result in d_. The DDX and DDV functions share a CDataExchange: it holds
// the direction, the last control prepared and a failure flag that turns later exchanges into
// no-ops. A DDV check therefore has to follow the DDX call for its control directly.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(templateId), m_pParentWnd(parent) {}

bool CDialog::buildFromTemplate(UINT id, CWnd* parent, bool child)
{
    // An object holds one window at a time; a second build is refused while d_ exists.
    if (d_) return false;
    const DlgTemplate* t = findDialogTemplate(AfxGetResourceHandle(), static_cast<int>(id));
    if (!t) {
        uiPrint("dialog template " + std::to_string(id) + " not found in the current resources");
        return false;
    }
    CRect r(0, 0, t->cx, t->cy);
    // Template sizes are in dialog units, so they are converted to pixels before the window data
    // is created.
    MapDialogRect(&r);
    if (!child) r.OffsetRect(100, 100);
    DWORD style = (child ? WS_CHILD : (WS_POPUP | WS_CAPTION | WS_SYSMENU)) | t->style;
    // A top-level dialog becomes visible whatever its template says; Create takes the bit away
    // again when the template lacks it.
    if (!child) style |= WS_VISIBLE;
    // Only a child dialog is created with the parent; a top-level one gets a null parent here even
    // if the caller supplied one.
    createData(CtlKind::Dialog, t->caption ? t->caption : "", style, r, child ? parent : nullptr, static_cast<int>(id));
    d_->templateId = static_cast<int>(id);
    for (std::size_t i = 0; i < t->count; ++i) uiCreateFromTemplate(this, t->controls[i]);
    return true;
}

void CDialog::runInitDialog()
{
    LRESULT focusDefault = SendMessage(WM_INITDIALOG);
    // The init handler may have destroyed the window or called EndDialog, so d_ is tested again. A
    // zero return means the handler chose the focus itself, and it stays there.
    if (!d_ || d_->ended || !focusDefault) return;
    auto order = tabOrder(this);
    if (!order.empty()) GotoDlgCtrl(order.front());
}

INT_PTR CDialog::DoModal()
{
    // Taken before the build, because initialisation moves the focus into the new dialog.
    CWnd* previousFocus = GetFocus();
    if (!buildFromTemplate(m_lpszTemplateName, m_pParentWnd, false)) return -1;
    // Must be set before runInitDialog: an EndDialog called from OnInitDialog reads it to decide
    // whether to hide the window.
    d_->modal = true;
    runInitDialog();
    // A dialog that ended during initialisation skips the modal loop altogether and still returns
    // its recorded result.
    if (d_ && !d_->ended) uiRunModal(this);
    // The result lives in d_, so it is copied before DestroyWindow. If the window vanished while
    // running, the answer is IDCANCEL.
    INT_PTR r = d_ ? d_->result : IDCANCEL;
    releaseFocusFrom(this, previousFocus);
    DestroyWindow();
    emptyGraveyard();
    return r;
}

BOOL CDialog::Create(UINT id, CWnd* parent)
{
    // Tested before the members are overwritten, so a refused call leaves the template and parent
    // of the existing window as they were.
    if (d_) return FALSE;
    m_lpszTemplateName = id;
    m_pParentWnd = parent;
    const DlgTemplate* t = findDialogTemplate(AfxGetResourceHandle(), static_cast<int>(id));
    if (!buildFromTemplate(id, parent, false)) return FALSE;
    if (t && !(t->style & WS_VISIBLE)) d_->style &= ~WS_VISIBLE;
    registerModeless(this);
    runInitDialog();
    // Initialisation can destroy the window, which gives FALSE. A dialog that merely ended there
    // is hidden but still has d_, so it gives TRUE.
    return d_ ? TRUE : FALSE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE lets runInitDialog put the focus on the first control in tab order; an override that
    // sets the focus itself returns FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // Failed validation keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Destroys nothing. For a modal dialog DoModal does the destruction after its loop; a modeless one
// is only hidden, and its window stays until DestroyWindow is called.
void CDialog::EndDialog(int result)
{
    if (!d_) return;
    d_->ended = true;
    d_->result = result;
    if (!d_->modal) ShowWindow(SW_HIDE);
}

BOOL CDialog::DestroyWindow() { return CWnd::DestroyWindow(); }

void CDialog::GotoDlgCtrl(CWnd* ctl)
{
    if (!ctl || !isAlive(ctl)) return;
    ctl->SetFocus();
    // SetFocus can run handlers that delete the control or send the focus elsewhere, so both are
    // checked before the text is selected. The range 0 to -1 selects everything.
    if (isAlive(ctl) && GetFocus() == ctl && (ctl->OnGetDlgCode() & DLGC_HASSETSEL) && ctl->kind() == CtlKind::Edit)
        static_cast<CEdit*>(ctl)->SetSel(0, -1);
}

void CWnd::dialogNavigate(CWnd* from, bool previous)
{
    // The tab search starts at the top-level window, so navigation can leave a nested child
    // dialog.
    CWnd* top = GetTopLevelParent();
    CWnd* next = top->GetNextDlgTabItem(from, previous ? TRUE : FALSE);
    if (!next) return;
    next->SetFocus();
    if (isAlive(next) && GetFocus() == next && next->kind() == CtlKind::Edit) static_cast<CEdit*>(next)->SetSel(0, -1);
}

void CDialog::NextDlgCtrl() { dialogNavigate(GetFocus(), false); }
void CDialog::PrevDlgCtrl() { dialogNavigate(GetFocus(), true); }
void CDialog::SetDefID(UINT id)
{
    if (d_) d_->defId = static_cast<int>(id);
}
// Packs the default id into the low word beneath a fixed high word: id 1 gives 0x534B0001. Zero is
// returned only when there is no window.
DWORD CDialog::GetDefID() const { return d_ ? MAKELONG(static_cast<unsigned>(d_->defId), 0x534B) : 0; }
bool CDialog::isModal() const { return d_ && d_->modal; }
bool CDialog::hasEnded() const { return !d_ || d_->ended; }

BOOL CDialog::OnCommand(WPARAM w, LPARAM l)
{
    // The base class goes first, so OnOK and OnCancel run only for clicks it left unhandled.
    if (CWnd::OnCommand(w, l)) return TRUE;
    if (HIWORD(w) != BN_CLICKED) return FALSE;
    if (LOWORD(w) == IDOK) {
        OnOK();
        return TRUE;
    }
    if (LOWORD(w) == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_NEXTDLGCTL:
        // The low word of l decides what w means: nonzero, w is a pointer to the control to focus;
        // zero, w is a flag where nonzero moves backwards.
        if (LOWORD(static_cast<std::uintptr_t>(l))) {
            if (CWnd* t = reinterpret_cast<CWnd*>(w); isAlive(t)) t->SetFocus();
        } else
            dialogNavigate(GetFocus(), w != 0);
        return 0;
    case WM_CLOSE:
        // Closing is sent as a Cancel click, so it passes through OnCommand and reaches an
        // overridden OnCancel too.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_USER:
        return GetDefID(); // DM_GETDEFID
    default:
        return CWnd::DefWindowProc(msg, w, l);
    }
}

// ---------------------------------------------------------------------------------------
CWnd* CDataExchange::PrepareCtrl(int id)
{
    // Remembered because Fail and DDV_MaxChars receive no control id of their own.
    m_idLastControl = id;
    m_bEditLastControl = false;
    return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
}
CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    CWnd* c = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears it.
    m_bEditLastControl = true;
    return c;
}
void CDataExchange::Fail()
{
    m_bFailed = true;
    // The flag is set in either direction, but the focus returns to the offending control only
    // when reading from the dialog.
    if (!m_bSaveAndValidate || !m_pDlgWnd) return;
    CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl);
    if (c) {
        c->SetFocus();
        if (m_bEditLastControl && c->kind() == CtlKind::Edit) static_cast<CEdit*>(c)->SetSel(0, -1);
    }
}

namespace {
// After the first failure every later exchange and check returns at once, so the user sees one
// message per pass.
bool skip(CDataExchange* dx) { return !dx || dx->m_bFailed; }

template <class T>
bool parseInteger(const std::string& t, T& out, bool isUnsigned)
{
    const char* s = t.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    // Blanks are skipped by hand above so that this test sees the sign: "  -5" is rejected for an
    // unsigned target.
    if (isUnsigned && *s == '-') return false;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Trailing blanks are accepted, other leftovers are not: "12 " parses, "12a" fails.
    if (*end) return false;
    // Parsing is done in long long and then narrowed. For a short, "40000" parses but exceeds
    // 32767 and is refused.
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}

bool parseReal(const std::string& t, double& out)
{
    const char* s = t.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    // isfinite is needed because strtod accepts the words "inf" and "nan" without reporting an
    // error.
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    out = v;
    return true;
}

template <class T>
void ddxInteger(CDataExchange* dx, int id, T& value, bool isUnsigned)
{
    if (skip(dx)) return;
    CWnd* c = dx->PrepareEditCtrl(id);
    if (!c) return;
    if (dx->m_bSaveAndValidate) {
        // Parsed into a temporary, so the caller's variable keeps its old value when the text is
        // bad.
        T v{};
        if (!parseInteger(c->windowText(), v, isUnsigned)) {
            AfxMessageBox("Immettere un numero intero.", MB_OK | MB_ICONEXCLAMATION);
            dx->Fail();
            return;
        }
        value = v;
    } else {
        c->SetWindowText(std::to_string(value));
    }
}

void ddxReal(CDataExchange* dx, int id, double& value, int digits)
{
    if (skip(dx)) return;
    CWnd* c = dx->PrepareEditCtrl(id);
    if (!c) return;
    if (dx->m_bSaveAndValidate) {
        double v;
        if (!parseReal(c->windowText(), v)) {
            AfxMessageBox("Immettere un numero.", MB_OK | MB_ICONEXCLAMATION);
            dx->Fail();
            return;
        }
        value = v;
    } else {
        char buf[64];
        // digits counts significant digits, not decimals.
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        c->SetWindowText(buf);
    }
}
} // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // UpdateData may run many times; once the control object is attached, later passes leave it
    // alone.
    if (skip(dx) || control.m_hWnd) return;
    CWnd* c = dx->PrepareCtrl(id);
    if (c) control.SubclassWindow(c);
}
void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    if (skip(dx)) return;
    CWnd* c = dx->PrepareEditCtrl(id);
    if (!c) return;
    if (dx->m_bSaveAndValidate)
        value = c->windowText();
    else
        c->SetWindowText(value);
}
void DDX_Text(CDataExchange* dx, int id, int& v) { ddxInteger(dx, id, v, false); }
void DDX_Text(CDataExchange* dx, int id, UINT& v) { ddxInteger(dx, id, v, true); }
void DDX_Text(CDataExchange* dx, int id, long& v) { ddxInteger(dx, id, v, false); }
void DDX_Text(CDataExchange* dx, int id, short& v) { ddxInteger(dx, id, v, false); }
void DDX_Text(CDataExchange* dx, int id, double& v) { ddxReal(dx, id, v, 15); }
void DDX_Text(CDataExchange* dx, int id, float& v)
{
    double d = v;
    // Six digits hide the widening error: 0.1f becomes 0.100000001490116 as a double, yet is shown
    // as 0.1. If parsing fails, d is untouched and v gets its own value back.
    ddxReal(dx, id, d, 6);
    v = static_cast<float>(d);
}
void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (skip(dx)) return;
    CWnd* c = dx->PrepareCtrl(id);
    if (!c) return;
    if (dx->m_bSaveAndValidate)
        value = c->checkState();
    else
        c->setCheckState(value < 0 || value > 2 ? 0 : value);
}
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    if (skip(dx)) return;
    CWnd* c = dx->PrepareCtrl(id);
    if (!c) return;
    auto group = radioGroup(c);
    if (dx->m_bSaveAndValidate) {
        // The value is a zero-based position in the group, not a control id, and -1 means no
        // button is checked.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->checkState()) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        // Every button is written, so the earlier choice is cleared; -1 matches no position and
        // unchecks them all.
        for (size_t i = 0; i < group.size(); ++i) group[i]->setCheckState(static_cast<int>(i) == value ? 1 : 0);
    }
}
namespace {

// The selected row of a list or combo box.
template <class Box>
void exchangeIndex(CDataExchange* dx, int id, int& index)
{
    if (skip(dx)) return;
    // The cast is unchecked, so id must name a control of type Box.
    auto c = static_cast<Box*>(dx->PrepareCtrl(id));
    if (!c) return;
    if (dx->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

// A combo box's text; going in, the item it starts (or, exact, is) gets selected, and an
// editable box shows the text even when no item has it.
void exchangeComboText(CDataExchange* dx, int id, std::string& value, bool exact)
{
    if (skip(dx)) return;
    auto c = static_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (!c) return;
    if (dx->m_bSaveAndValidate)
        value = c->windowText();
    else {
        int i = exact ? c->FindStringExact(-1, value) : c->FindString(-1, value);
        // Without a match the present selection stays.
        if (i >= 0) c->SetCurSel(i);
        // Done after SetCurSel so that the caller's text wins: "Ro" may select "Roma", but an
        // editable box still shows "Ro".
        if ((c->GetStyle() & 3) != CBS_DROPDOWNLIST) c->data()->setText(value);
    }
}

} // namespace

void DDX_CBIndex(CDataExchange* dx, int id, int& index) { exchangeIndex<CComboBox>(dx, id, index); }
void DDX_CBString(CDataExchange* dx, int id, std::string& value) { exchangeComboText(dx, id, value, false); }
void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value) { exchangeComboText(dx, id, value, true); }
void DDX_LBIndex(CDataExchange* dx, int id, int& index) { exchangeIndex<CListBox>(dx, id, index); }
void DDX_LBString(CDataExchange* dx, int id, std::string& value)
{
    if (skip(dx)) return;
    auto c = static_cast<CListBox*>(dx->PrepareCtrl(id));
    if (!c) return;
    if (dx->m_bSaveAndValidate) {
        int i = c->GetCurSel();
        if (i >= 0)
            c->GetText(i, value);
        else
            value.clear();
    } else {
        int i = c->FindStringExact(-1, value);
        // The prefix search is only a fallback; with "Roma" listed before "Rom", the value "Rom"
        // still selects "Rom".
        if (i < 0) i = c->FindString(-1, value);
        c->SetCurSel(i);
    }
}
void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    if (skip(dx)) return;
    auto c = static_cast<CSliderCtrl*>(dx->PrepareCtrl(id));
    if (!c) return;
    if (dx->m_bSaveAndValidate)
        value = c->GetPos();
    else
        c->SetPos(value);
}
void DDX_Scroll(CDataExchange* dx, int id, int& value)
{
    if (skip(dx)) return;
    auto c = static_cast<CScrollBar*>(dx->PrepareCtrl(id));
    if (!c) return;
    if (dx->m_bSaveAndValidate)
        value = c->GetScrollPos();
    else
        c->SetScrollPos(value);
}
void DDV_MinMaxInt(CDataExchange* dx, int v, int lo, int hi)
{
    // Both bounds are inclusive. The preceding DDX call has already stored the number, so the
    // variable holds the rejected value after a failure.
    if (skip(dx) || !dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    AfxMessageBox("Immettere un intero compreso tra " + std::to_string(lo) + " e " + std::to_string(hi) + ".",
                  MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT v, UINT lo, UINT hi)
{
    if (skip(dx) || !dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    AfxMessageBox("Immettere un intero compreso tra " + std::to_string(lo) + " e " + std::to_string(hi) + ".",
                  MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}
void DDV_MinMaxDouble(CDataExchange* dx, const double& v, double lo, double hi)
{
    if (skip(dx) || !dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
    char buf[128];
    std::snprintf(buf, sizeof buf, "Immettere un numero compreso tra %g e %g.", lo, hi);
    AfxMessageBox(buf, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}
void DDV_MaxChars(CDataExchange* dx, const std::string& v, int count)
{
    if (skip(dx)) return;
    CWnd* c = dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl) : nullptr;
    if (!dx->m_bSaveAndValidate) {
        // When filling the dialog, the limit is handed to the edit control so that typing is
        // restricted beforehand.
        if (c && c->kind() == CtlKind::Edit) static_cast<CEdit*>(c)->SetLimitText(static_cast<UINT>(count));
        return;
    }
    // Length is measured in code points rather than bytes, so an accented letter stored as two
    // UTF-8 bytes counts once.
    if (codePoints(v) <= count) return;
    AfxMessageBox("Immettere non più di " + std::to_string(count) + " caratteri.", MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}
