// Property sheets and pages: pages are created when first shown; leaving a page asks it;
// OK and Apply reach every page that was created.
#include <algorithm>

#include "ui/afxdlgs.h"
#include "ui/uidriver.h"
#include "ui/uiinternal.h"

using namespace uiint;

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), captionId_(captionId) {}

// The first activation comes right after WM_INITDIALOG in the sheet's activate, so the refresh is
// skipped then. Later activations reload the controls from the members, which other pages may have
// changed meanwhile.
BOOL CPropertyPage::OnSetActive()
{
    if (firstSetActive_)
        firstSetActive_ = false;
    else
        UpdateData(FALSE);
    return TRUE;
}
// A failed transfer returns FALSE, which keeps the sheet on this page and also stops OK and Apply.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// The sheet looks at all its pages again, so clearing the flag here does not grey Apply while
// another page is still modified.
void CPropertyPage::SetModified(BOOL changed)
{
    modified_ = changed != FALSE;
    if (sheet_) sheet_->pageModified();
}
LRESULT CPropertyPage::QuerySiblings(WPARAM w, LPARAM l) { return sheet_ ? sheet_->querySiblings(w, l) : 0; }
void CPropertyPage::CancelToClose()
{
    if (!sheet_) return;
    if (CWnd* c = sheet_->GetDlgItem(IDCANCEL)) c->SetWindowText("Chiudi");
    if (CWnd* ok = sheet_->GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
}
// Tries the string resource first, then the text of the live window, then the template's caption;
// a page with none of them gets an empty title.
std::string CPropertyPage::caption() const
{
    if (captionId_) {
        std::string s = loadResourceString(captionId_);
        if (!s.empty()) return s;
    }
    if (d_) return d_->text;
    const DlgTemplate* t = findDialogTemplate(AfxGetResourceHandle(), static_cast<int>(m_lpszTemplateName));
    return t && t->caption ? t->caption : "";
}
BOOL CPropertyPage::OnCommand(WPARAM w, LPARAM l)
{
    // IDOK / IDCANCEL inside a page belong to the sheet.
    if (CWnd::OnCommand(w, l)) return TRUE;
    // The command word is passed on unchanged, so the sheet still sees the notification code and
    // treats it as its own button.
    if ((LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) && sheet_) return sheet_->SendMessage(WM_COMMAND, w, 0), TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------------------
CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT startPage)
    : caption_(loadResourceString(captionId)), parent_(parent)
{
    m_psh.nStartPage = startPage;
}
CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, UINT startPage)
    : caption_(caption), parent_(parent)
{
    m_psh.nStartPage = startPage;
}
// The sheet keeps the bare pointer and does not delete the page, so the page must outlive its use
// here.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page) return;
    page->sheet_ = this;
    pages_.push_back(page);
}
void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return;
    CPropertyPage* p = pages_[static_cast<size_t>(index)];
    if (p->m_hWnd) p->DestroyWindow();
    pages_.erase(pages_.begin() + index);
    // Indexes behind the removed page shift down: with page 2 active, removing page 0 makes the
    // active index 1. Removing the active page itself leaves none active until another activation.
    if (active_ == index)
        active_ = -1;
    else if (active_ > index)
        --active_;
}
int CPropertySheet::GetPageCount() const { return static_cast<int>(pages_.size()); }
CPropertyPage* CPropertySheet::GetPage(int i) const
{
    return i >= 0 && i < GetPageCount() ? pages_[static_cast<size_t>(i)] : nullptr;
}
int CPropertySheet::GetPageIndex(const CPropertyPage* p) const
{
    auto it = std::find(pages_.begin(), pages_.end(), p);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}
// Before the window exists the start page stands in for the active one; once it exists, no active
// page means null.
CPropertyPage* CPropertySheet::GetActivePage() const
{
    return active_ >= 0 ? pages_[static_cast<size_t>(active_)]
                        : (d_ ? nullptr : GetPage(static_cast<int>(m_psh.nStartPage)));
}
int CPropertySheet::GetActiveIndex() const
{
    return active_ >= 0 ? active_ : (d_ ? -1 : static_cast<int>(m_psh.nStartPage));
}
BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return FALSE;
    // Without a window only the start page is recorded, and OnInitDialog shows it later.
    if (!d_) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return activate(index) ? TRUE : FALSE;
}
BOOL CPropertySheet::SetActivePage(CPropertyPage* p) { return SetActivePage(GetPageIndex(p)); }
void CPropertySheet::SetTitle(const std::string& t, UINT)
{
    caption_ = t;
    if (d_) d_->setText(t);
}

bool CPropertySheet::activate(int index)
{
    if (index < 0 || index >= GetPageCount() || !d_) return false;
    // Choosing the page already shown succeeds without asking it to leave or activating it again.
    if (index == active_) return true;
    if (active_ >= 0) {
        CPropertyPage* cur = pages_[static_cast<size_t>(active_)];
        // The current page is asked before anything changes, so a refusal leaves it visible and
        // active.
        if (cur->m_hWnd && !cur->OnKillActive()) return false;
        if (cur->m_hWnd) cur->ShowWindow(SW_HIDE);
    }
    CPropertyPage* p = pages_[static_cast<size_t>(index)];
    if (!p->m_hWnd) {
        if (!p->buildFromTemplate(p->templateId(), this, true)) return false;
        // Pages come before the sheet's buttons in tab order.
        auto& kids = d_->children;
        // The page is taken out before it goes in at the front, so that it is listed only once.
        kids.erase(std::remove(kids.begin(), kids.end(), static_cast<CWnd*>(p)), kids.end());
        kids.insert(kids.begin(), p);
        p->MoveWindow(pageArea_.left, pageArea_.top, std::max<LONG>(p->data()->rect.Width(), 1),
                      std::max<LONG>(p->data()->rect.Height(), 1));
        p->ShowWindow(SW_SHOW);
        // Set before WM_INITDIALOG, so that a page's handler asking for the active page already
        // gets this one.
        active_ = index;
        p->SendMessage(WM_INITDIALOG);
    } else {
        p->ShowWindow(SW_SHOW);
        active_ = index;
    }
    // The handlers just run may have destroyed the sheet, so its data is checked again before
    // further use.
    if (!d_) return false;
    p->OnSetActive();
    if (d_ && isAlive(p)) {
        auto order = tabOrder(p);
        // Focus moves to the first tab stop unless it already sits on a live direct child of this
        // page.
        if (!order.empty() && (!GetFocus() || GetFocus()->GetTopLevelParent() != this || !isAlive(GetFocus()) ||
                               GetFocus()->GetParent() != p))
            p->GotoDlgCtrl(order.front());
    }
    return true;
}

BOOL CPropertySheet::OnInitDialog()
{
    // A start page out of range is pulled in: 7 with three pages gives 2. The inner max keeps the
    // upper bound at 0 for an empty sheet, as clamp needs ordered bounds.
    int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, std::max(0, GetPageCount() - 1));
    if (GetPageCount() > 0) activate(start);
    return TRUE;
}

// Returns -1 without opening anything when the sheet is already open, has no pages or lacks a
// page's template. Otherwise it blocks until the sheet has ended and returns the result given to
// EndDialog.
INT_PTR CPropertySheet::DoModal()
{
    if (d_ || pages_.empty()) return -1;
    CWnd* previousFocus = GetFocus();
    // Page area: the largest page template.
    int w = 200, h = 120;
    // All templates are measured before the window is made, so a missing one needs no clean-up.
    // They come from the current module, which must therefore be the one holding them.
    for (CPropertyPage* p : pages_) {
        const DlgTemplate* t = findDialogTemplate(AfxGetResourceHandle(), static_cast<int>(p->templateId()));
        if (!t) {
            uiPrint("property page template " + std::to_string(p->templateId()) + " not found");
            return -1;
        }
        CRect r(0, 0, t->cx, t->cy);
        MapDialogRect(&r);
        w = std::max<int>(w, r.Width());
        h = std::max<int>(h, r.Height());
    }
    // For a largest page of 400 by 200, the page area is (7, 28) to (407, 228) and the sheet
    // measures 414 by 268, which leaves 40 pixels below the pages for the buttons.
    pageArea_ = CRect(7, 28, 7 + w, 28 + h);
    CRect sheetRect(100, 100, 100 + w + 14, 100 + h + 28 + 40);
    createData(CtlKind::Dialog, caption_, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, sheetRect, nullptr, 0);
    d_->modal = true;
    if (!(m_psh.dwFlags & PSH_NOCONTEXTHELP)) d_->exStyle |= WS_EX_CONTEXTHELP;
    int by = pageArea_.bottom + 10;
    int right = sheetRect.Width() - 7;
    struct B {
        UINT id;
        const char* text;
        bool shown;
        bool enabled;
    } buttons[] = {{IDOK, "OK", true, true},
                   {IDCANCEL, "Annulla", true, true},
                   {ID_APPLY_NOW, "&Applica", !(m_psh.dwFlags & PSH_NOAPPLYNOW), false},
                   {ID_HELP, "?", (m_psh.dwFlags & PSH_HASHELP) != 0, true}};
    // Four slots of 80 pixels are counted back from the right margin: in a sheet 414 wide, right
    // is 407 and the buttons start at 87, 167, 247 and 327. Hidden buttons are created too and
    // keep their slot.
    int x = right - 4 * 80;
    for (auto& b : buttons) {
        auto* btn = new CButton;
        DWORD style = WS_CHILD | WS_TABSTOP | (b.shown ? WS_VISIBLE : 0) | (b.enabled ? 0 : WS_DISABLED) |
                      (b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        btn->Create(b.text, style, CRect(x, by, x + 75, by + 23), this, b.id);
        d_->owned.emplace_back(btn);
        x += 80;
    }
    // Shows the start page through OnInitDialog. A handler may end or destroy the sheet here, in
    // which case the modal loop is skipped.
    SendMessage(WM_INITDIALOG);
    if (d_ && !d_->ended) uiRunModal(this);
    // A sheet whose window is already gone counts as cancelled.
    INT_PTR r = d_ ? d_->result : IDCANCEL;
    releaseFocusFrom(this, previousFocus);
    if (d_) DestroyWindow();
    active_ = -1;
    // Lets the same sheet and page objects be shown again, with each page's next activation
    // treated as its first.
    for (CPropertyPage* p : pages_) {
        p->firstSetActive_ = true;
        p->modified_ = false;
    }
    emptyGraveyard();
    return r;
}

// Only marks the sheet as ended; DoModal destroys the window once the loop returns, so the handler
// that called this can still use it.
void CPropertySheet::EndDialog(int result)
{
    if (!d_) return;
    d_->ended = true;
    d_->result = result;
}
bool CPropertySheet::hasEnded() const { return !d_ || d_->ended; }

// The active page must first agree to be left, then each created page applies in page order. If
// page 1 of three refuses, page 0 stays applied, page 1 is brought forward and page 2 is not
// asked.
bool CPropertySheet::doApply()
{
    CPropertyPage* cur = active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr;
    if (cur && cur->m_hWnd && !cur->OnKillActive()) return false;
    for (size_t i = 0; i < pages_.size(); ++i) {
        CPropertyPage* p = pages_[i];
        if (!p->m_hWnd) continue;
        if (!p->OnApply()) {
            activate(static_cast<int>(i));
            return false;
        }
        p->modified_ = false;
        // OnApply may have destroyed the sheet.
        if (!d_) return false;
    }
    if (CWnd* a = GetDlgItem(static_cast<int>(ID_APPLY_NOW))) a->EnableWindow(FALSE);
    return true;
}

// Sends the same command as a real click, so the usual checks run. TRUE means only that the button
// is known, not that the pages accepted.
BOOL CPropertySheet::PressButton(int button)
{
    UINT id = 0;
    switch (button) {
    case PSBTN_OK:
        id = IDOK;
        break;
    case PSBTN_CANCEL:
        id = IDCANCEL;
        break;
    case PSBTN_APPLYNOW:
        id = ID_APPLY_NOW;
        break;
    case PSBTN_HELP:
        id = ID_HELP;
        break;
    default:
        return FALSE;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM w, LPARAM l)
{
    if (CWnd::OnCommand(w, l)) return TRUE;
    UINT id = LOWORD(w), code = HIWORD(w);
    if (code == BN_CLICKED && id == IDOK) {
        // A refusing page keeps the sheet open.
        if (doApply()) EndDialog(IDOK);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDCANCEL) {
        // Only the active page can veto the cancel, but every created page is then reset,
        // including hidden ones.
        CPropertyPage* cur = active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr;
        if (cur && cur->m_hWnd && !cur->OnQueryCancel()) return TRUE;
        for (CPropertyPage* p : pages_)
            if (p->m_hWnd) p->OnReset();
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (code == BN_CLICKED && id == ID_APPLY_NOW) {
        doApply();
        return TRUE;
    }
    // Other commands of the sheet's own buttons reach the active page.
    CPropertyPage* cur = active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr;
    if (cur && cur->m_hWnd) return static_cast<CWnd*>(cur)->OnCommand(w, l);
    return FALSE;
}

LRESULT CPropertySheet::DefWindowProc(UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_CLOSE:
        // Closing the window takes the Cancel path, so the active page can veto that as well.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_NEXTDLGCTL:
        dialogNavigate(GetFocus(), w != 0);
        return 0;
    default:
        return CWnd::DefWindowProc(msg, w, l);
    }
}

// Asks the created pages in order and stops at the first non-zero answer. The asking page is not
// left out, so it may receive its own query.
LRESULT CPropertySheet::querySiblings(WPARAM w, LPARAM l)
{
    for (CPropertyPage* p : pages_) {
        if (!p->m_hWnd) continue;
        LRESULT r = p->SendMessage(PSM_QUERYSIBLINGS, w, l);
        if (r) return r;
    }
    return 0;
}

void CPropertySheet::pageModified()
{
    bool any = std::any_of(pages_.begin(), pages_.end(), [](CPropertyPage* p) { return p->isModified(); });
    if (CWnd* a = GetDlgItem(static_cast<int>(ID_APPLY_NOW))) a->EnableWindow(any ? TRUE : FALSE);
}
