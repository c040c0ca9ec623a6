// Windows: creation, destruction, subclassing, state, message dispatch, focus.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "win/codepage.h"
#include "ui/afxdlgs.h"
#include "ui/uidriver.h"
#include "ui/uiinternal.h"

namespace uiint {
// Raw pointer that may outlive its window for a moment, so read it through CWnd::GetFocus, which
// checks isAlive. releaseWindow clears it, and SubclassWindow and UnsubclassWindow move it to the
// object that takes the window over.
CWnd* gFocus = nullptr;
// Objects that hold window data at present. Looking a pointer up here lets CWnd::isAlive answer
// without first reading through it.
std::set<const CWnd*> gLive;
// A target can turn null while its entry waits, because the CWnd destructor blanks it instead of
// erasing the entry.
std::deque<PostedMessage> gPosted;
std::deque<MSG> gInput;
std::vector<std::unique_ptr<CWnd>> gGraveyard;
POINT gMessagePos;

// Raised by CWnd::SendMessage for as long as the handler runs. Above zero, some window method may
// still be on the stack, so nothing in the graveyard may be deleted.
int gDispatchDepth = 0;

void emptyGraveyard()
{
    // Only outside every message: a window destroyed by a handler may still be on the stack.
    if (gDispatchDepth > 0) return;
    // Destroying one may destroy more (their children): take the list first.
    while (!gGraveyard.empty()) {
        auto dead = std::move(gGraveyard);
        // Destructors run by dead.clear() can reach releaseWindow, which appends to gGraveyard.
        // They need a list that is not the one being cleared, and the loop then picks up what they
        // added.
        gGraveyard.clear();
        dead.clear();
    }
}

// Each step passes one lead byte and its continuation bytes (those of the form 10xxxxxx). For
// "aéb", bytes 61 C3 A9 62, cp 2 gives offset 3. A cp past the end gives s.size(), and zero or a
// negative one gives 0.
size_t byteOffset(const std::string& s, int cp)
{
    size_t i = 0;
    int n = 0;
    while (i < s.size() && n < cp) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return i;
}

// Counts the bytes that are not continuation bytes, so the four bytes of "aéb" give 3. The text is
// not validated.
int codePoints(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8(unsigned cp)
{
    std::string r;
    odAppendUtf8(r, cp);
    return r;
}

// The caller owns the new object, which has no window yet: createData or UnsubclassWindow gives it
// its data. Several kinds share one class, so a check box and a push button differ by
// WndData::kind, not by C++ type.
CWnd* makeControlObject(CtlKind kind)
{
    switch (kind) {
    case CtlKind::Static:
    case CtlKind::Picture:
        return new CStatic;
    case CtlKind::Button:
    case CtlKind::CheckBox:
    case CtlKind::RadioButton:
    case CtlKind::GroupBox:
        return new CButton;
    case CtlKind::Edit:
        return new CEdit;
    case CtlKind::ComboBox:
        return new CComboBox;
    case CtlKind::ListBox:
        return new CListBox;
    case CtlKind::ListCtrl:
        return new CListCtrl;
    case CtlKind::TreeCtrl:
        return new CTreeCtrl;
    case CtlKind::Slider:
        return new CSliderCtrl;
    case CtlKind::ScrollBar:
        return new CScrollBar;
    case CtlKind::Header:
        return new CHeaderCtrl;
    case CtlKind::Dialog:
        return new CWnd;
    }
    return new CWnd;
}

// Walks the children depth first in list order, which is creation order. A nested dialog is
// replaced by its own controls: children A, page(B, C), D give A, B, C, D. The visibility of `top`
// itself is not tested.
std::vector<CWnd*> tabOrder(CWnd* top)
{
    std::vector<CWnd*> out;
    if (!top || !top->data()) return out;
    std::function<void(CWnd*)> walk = [&](CWnd* w) {
        for (CWnd* c : w->data()->children) {
            // Tested before the recursion, so a hidden page drops out together with all its
            // controls.
            if (!c->data() || !(c->GetStyle() & WS_VISIBLE)) continue;
            if (c->kind() == CtlKind::Dialog) {
                walk(c);
                continue;
            }
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled()) out.push_back(c);
        }
    };
    walk(top);
    return out;
}

// `previous` is used only if it is alive and outside `top`, since a window inside `top` is going
// too. When it qualifies, SetFocus sends the focus loss to the old control; otherwise the loss is
// sent by hand below. If the focus is already outside `top`, no loss is forced.
void releaseFocusFrom(CWnd* top, CWnd* previous)
{
    CWnd* f = CWnd::GetFocus();
    if (!f || f->GetTopLevelParent() != top) {
        if (previous && CWnd::isAlive(previous) && previous->GetTopLevelParent() != top) previous->SetFocus();
        return;
    }
    if (previous && CWnd::isAlive(previous) && previous->GetTopLevelParent() != top) {
        previous->SetFocus();
        return;
    }
    // Cleared before the message, so a WM_KILLFOCUS handler that asks GetFocus gets null. The zero
    // wParam says that no window gains the focus.
    gFocus = nullptr;
    f->SendMessage(WM_KILLFOCUS, 0);
}

// Steps back from `radio` to the start of its group, then forward to the end. With R1(WS_GROUP),
// R2, R3, R4(WS_GROUP) and `radio` R3, start goes 2, 1, 0 and the result is R1, R2, R3.
std::vector<CWnd*> radioGroup(CWnd* radio)
{
    std::vector<CWnd*> out;
    CWnd* p = radio->GetParent();
    // GetParent can answer the owner of a dialog, whose children do not include this window, so
    // the stored parent is compared as well. A radio without window data stops at the null parent,
    // before data() is read.
    if (!p || !p->data() || radio->data()->parent != p) return {radio};
    auto& kids = p->data()->children;
    auto it = std::find(kids.begin(), kids.end(), radio);
    if (it == kids.end()) return {radio};
    size_t i = static_cast<size_t>(it - kids.begin());
    size_t start = i;
    while (start > 0 && !(kids[start]->GetStyle() & WS_GROUP) && kids[start - 1]->kind() == CtlKind::RadioButton)
        --start;
    for (size_t k = start; k < kids.size(); ++k) {
        // The first button carries WS_GROUP itself, so the flag ends the group only from the
        // second one on.
        if (k > start && (kids[k]->GetStyle() & WS_GROUP)) break;
        if (kids[k]->kind() != CtlKind::RadioButton) break;
        out.push_back(kids[k]);
    }
    return out;
}

} // namespace uiint

using namespace uiint;

namespace {
short gKeyState[256] = {};
}

short GetKeyState(int vk) { return vk >= 0 && vk < 256 ? gKeyState[vk] : 0; }
void uiSetKeyState(int vk, bool down)
{
    if (vk < 0 || vk >= 256) return;
    // Down is the high bit, which makes the short negative (-32768), so both `< 0` and `& 0x8000`
    // work as tests. The low toggle bit of Windows is not kept.
    gKeyState[vk] = static_cast<short>(down ? 0x8000 : 0);
}
// Each coordinate is cut to 16 bits, so a reader must sign-extend the halves, as the pt helper in
// WindowProc does.
DWORD GetMessagePos() { return MAKELONG(static_cast<unsigned>(gMessagePos.x), static_cast<unsigned>(gMessagePos.y)); }
BOOL GetCursorPos(LPPOINT p)
{
    if (!p) return FALSE;
    *p = gMessagePos;
    return TRUE;
}

// Covers just the five keys below; every other key gives FALSE and queues nothing.
BOOL TranslateMessage(const MSG* m)
{
    if (!m || m->message != WM_KEYDOWN) return FALSE;
    UINT ch = 0;
    switch (m->wParam) {
    case VK_RETURN:
        ch = '\r';
        break;
    case VK_ESCAPE:
        ch = 27;
        break;
    case VK_TAB:
        ch = '\t';
        break;
    case VK_BACK:
        ch = 8;
        break;
    case VK_SPACE:
        ch = ' ';
        break;
    default:
        return FALSE;
    }
    MSG c = *m;
    c.message = WM_CHAR;
    c.wParam = ch;
    // Goes to the front so that the character is handled before keys already waiting. At the back,
    // a later key press would overtake it.
    gInput.push_front(c);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* m)
{
    // The target may have been destroyed while the message waited, so it is looked up before use.
    if (!m || !CWnd::isAlive(m->hwnd)) return 0;
    return m->hwnd->SendMessage(m->message, m->wParam, m->lParam);
}

// ---------------------------------------------------------------------------------------
CWnd::CWnd() = default;

// Unlike DestroyWindow, this sends no WM_DESTROY to the window itself, though its children still
// get theirs. If the window was destroyed earlier, d_ is null and only the posted messages are
// left to tidy.
CWnd::~CWnd()
{
    if (d_) {
        // A copy, because each child removes itself from d_->children in releaseWindow.
        auto kids = d_->children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (isAlive(*it)) (*it)->DestroyWindow();
        unregisterModeless(this);
        releaseWindow();
    }
    // Entries are blanked in place, so the queue keeps its length and order.
    for (auto& p : gPosted)
        if (p.target == this) p.target = nullptr;
}

// The order of the tests matters: d_ is read only once the address is known to be in gLive, so a
// pointer to a deleted window can be passed.
bool CWnd::isAlive(const CWnd* w) { return w && gLive.count(w) && w->d_; }

// Makes the object a live window: data, handle, entry in gLive and a place at the end of the
// parent's children. Creation order therefore decides tab order and radio groups. No message is
// sent here.
void CWnd::createData(CtlKind kind, const std::string& text, DWORD style, const CRect& rect, CWnd* parent, int id)
{
    d_ = std::make_unique<WndData>();
    d_->kind = kind;
    d_->setText(text);
    d_->style = style;
    d_->rect = rect;
    d_->id = id;
    d_->parent = parent;
    m_hWnd = this;
    gLive.insert(this);
    if (parent && parent->d_) parent->d_->children.push_back(this);
}

// Fails if the object already has a window or the parent has none. WM_CREATE goes out after the
// control is linked in, so its handler can already reach the parent and the earlier siblings.
BOOL CWnd::CreateControl(CtlKind kind, const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (d_ || !parent || !parent->d_) return FALSE;
    createData(kind, text, style | WS_CHILD, CRect(rect), parent, static_cast<int>(id));
    SendMessage(WM_CREATE);
    return TRUE;
}

// Takes the window apart without sending messages; DestroyWindow and the destructor do the
// notifying. A second call does nothing. The parent's pointers to this window go first, and d_
// goes last because the earlier steps read from it.
void CWnd::releaseWindow()
{
    if (!d_) return;
    CWnd* parent = d_->parent;
    if (parent && parent->d_) {
        auto& kids = parent->d_->children;
        kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
        if (parent->d_->lastFocus == this) parent->d_->lastFocus = nullptr;
        if (parent->d_->labelEdit == this) parent->d_->labelEdit = nullptr;
        if (ownedByParent_) {
            auto& owned = parent->d_->owned;
            for (auto it = owned.begin(); it != owned.end(); ++it)
                if (it->get() == this) {
                    // The object is moved to the graveyard, not deleted, because this very method
                    // is running on it. emptyGraveyard frees it once no message is being handled.
                    gGraveyard.push_back(std::move(*it));
                    owned.erase(it);
                    break;
                }
            ownedByParent_ = false;
        }
    }
    // Owned child objects must outlive d_ for the same reason: one of them may be further up the
    // call stack.
    for (auto& o : d_->owned) gGraveyard.push_back(std::move(o));
    d_->owned.clear();
    if (gFocus == this) gFocus = nullptr;
    gLive.erase(this);
    // From here a null d_ marks the object as having no window, and the methods that test it turn
    // into no-ops.
    d_.reset();
    m_hWnd = nullptr;
}

// WM_DESTROY comes first, while the children still exist, so OnDestroy can read its controls. Then
// the children go in reverse order, then the window data, and PostNcDestroy comes last because
// nothing may touch the object after it.
BOOL CWnd::DestroyWindow()
{
    if (!d_) return FALSE;
    SendMessage(WM_DESTROY);
    // The handler may itself have destroyed the window; the nested call has then done the rest.
    if (!d_) return TRUE;
    auto kids = d_->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (isAlive(*it)) (*it)->DestroyWindow();
    unregisterModeless(this);
    releaseWindow();
    PostNcDestroy(); // may delete this
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent || !parent->d_) return FALSE;
    CWnd* c = parent->GetDlgItem(static_cast<int>(id));
    if (!c) return FALSE;
    return SubclassWindow(c);
}

// Moves the window data from `w` into this object, so text, style, state and children carry over
// and no WM_CREATE is sent. Every pointer to `w` handled below must be redirected, because `w` has
// no window afterwards.
BOOL CWnd::SubclassWindow(HWND w)
{
    if (w == this) return TRUE;
    // An object holds one window at a time, so one that already has data is refused.
    if (!isAlive(w) || d_) return FALSE;
    d_ = std::move(w->d_);
    m_hWnd = this;
    w->m_hWnd = nullptr;
    font_ = w->font_;
    gLive.erase(w);
    gLive.insert(this);
    CWnd* parent = d_->parent;
    if (parent && parent->d_) {
        for (CWnd*& k : parent->d_->children)
            if (k == w) k = this;
        if (parent->d_->lastFocus == w) parent->d_->lastFocus = this;
        if (w->ownedByParent_) {
            auto& owned = parent->d_->owned;
            for (auto it = owned.begin(); it != owned.end(); ++it)
                if (it->get() == w) {
                    // The replaced framework object may be in the middle of a handler, so it waits
                    // in the graveyard.
                    gGraveyard.push_back(std::move(*it));
                    owned.erase(it);
                    break;
                }
            w->ownedByParent_ = false;
        }
    }
    // The children came along with the data but still name `w` as their parent.
    for (CWnd* k : d_->children)
        if (k->d_) k->d_->parent = this;
    if (gFocus == w) gFocus = this;
    // Messages posted before the switch reach the new object.
    for (auto& p : gPosted)
        if (p.target == w) p.target = this;
    return TRUE;
}

// The reverse of SubclassWindow: a plain object of the same kind takes over the data, in the same
// place among the parent's children. This object is left without a window and may be attached
// again.
HWND CWnd::UnsubclassWindow()
{
    if (!d_) return nullptr;
    CWnd* g = makeControlObject(d_->kind);
    g->d_ = std::move(d_);
    g->m_hWnd = g;
    m_hWnd = nullptr;
    gLive.erase(this);
    gLive.insert(g);
    CWnd* parent = g->d_->parent;
    if (parent && parent->d_) {
        for (CWnd*& k : parent->d_->children)
            if (k == this) k = g;
        // The parent now owns the new object. Together with ownedByParent_, this is what sends it
        // to the graveyard when its window goes.
        parent->d_->owned.emplace_back(g);
        g->ownedByParent_ = true;
    }
    for (CWnd* k : g->d_->children)
        if (k->d_) k->d_->parent = g;
    if (gFocus == this) gFocus = g;
    return g;
}

// ---------------------------------------------------------------------------------------
CtlKind CWnd::kind() const { return d_ ? d_->kind : CtlKind::Dialog; }
int CWnd::GetDlgCtrlID() const { return d_ ? d_->id : 0; }
int CWnd::SetDlgCtrlID(int id)
{
    if (!d_) return 0;
    int old = d_->id;
    d_->id = id;
    return old;
}
DWORD CWnd::GetStyle() const { return d_ ? d_->style : 0; }
DWORD CWnd::GetExStyle() const { return d_ ? d_->exStyle : 0; }
// `remove` is applied before `add`, so a bit in both ends up set. Only the bits change: setting
// WS_DISABLED this way sends no WM_ENABLE, unlike EnableWindow.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    if (!d_) return FALSE;
    d_->style = (d_->style & ~remove) | add;
    return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    if (!d_) return FALSE;
    d_->exStyle = (d_->exStyle & ~remove) | add;
    return TRUE;
}

// Has three cases: a drop-down list selects the item with this text, an edit control also resets
// its state and notifies, and other kinds just store the text.
void CWnd::SetWindowText(const std::string& text)
{
    if (!d_) return;
    // The low two style bits hold the combo box type. A drop-down list has no text of its own, so
    // the text is matched against its items without regard to case, and with no match the
    // selection stays.
    if (d_->kind == CtlKind::ComboBox && (d_->style & 3) == CBS_DROPDOWNLIST) {
        for (size_t i = 0; i < d_->items.size(); ++i)
            if (uiCompareNoCase(d_->items[i].text, text) == 0) d_->curSel = static_cast<int>(i);
        return;
    }
    d_->setText(text);
    if (d_->kind == CtlKind::Edit) {
        // Selection and modified flag are reset before the notifications, so handlers see the
        // final state. The parent's handlers run before this call returns, so one that sets the
        // same text again recurses.
        d_->selStart = d_->selEnd = 0;
        d_->modified = false;
        notifyParent(EN_UPDATE);
        notifyParent(EN_CHANGE);
    }
}

void CWnd::GetWindowText(std::string& text) const { text = windowText(); }

// For a drop-down list the text comes from the selected item; the range test turns "no selection"
// (-1) into an empty string.
std::string CWnd::windowText() const
{
    if (!d_) return {};
    if (d_->kind == CtlKind::ComboBox && (d_->style & 3) == CBS_DROPDOWNLIST)
        return d_->curSel >= 0 && d_->curSel < static_cast<int>(d_->items.size())
                   ? d_->items[static_cast<size_t>(d_->curSel)].text
                   : std::string();
    return d_->text;
}

// Counts code points, not bytes, so it must not be used to index the UTF-8 string; byteOffset
// converts.
int CWnd::GetWindowTextLength() const { return codePoints(windowText()); }

// Answers the state before the call, nonzero meaning it was disabled, as on Windows.
BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!d_) return FALSE;
    BOOL wasDisabled = (d_->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        d_->style &= ~WS_DISABLED;
    else
        d_->style |= WS_DISABLED;
    // Equal values mean the state flipped: disabled (1) and now enabled (1), or enabled (0) and
    // now disabled (0). Enabling an enabled window compares 0 with 1 and sends nothing.
    if (wasDisabled == (enable ? TRUE : FALSE)) SendMessage(WM_ENABLE, enable ? 1 : 0);
    return wasDisabled;
}
BOOL CWnd::IsWindowEnabled() const { return d_ && !(d_->style & WS_DISABLED); }

// Every command other than SW_HIDE shows the window. The result is the window's own earlier flag,
// whatever its parents' flags are.
BOOL CWnd::ShowWindow(int cmd)
{
    if (!d_) return FALSE;
    BOOL was = (d_->style & WS_VISIBLE) ? TRUE : FALSE;
    if (cmd == SW_HIDE)
        d_->style &= ~WS_VISIBLE;
    else
        d_->style |= WS_VISIBLE;
    return was;
}

// True only if this window and each of its ancestors have WS_VISIBLE, so a control on a hidden
// page counts as hidden. tabOrder tests flags from the top down instead.
BOOL CWnd::IsWindowVisible() const
{
    for (const CWnd* w = this; w; w = w->d_ ? w->d_->parent : nullptr) {
        if (!w->d_ || !(w->d_->style & WS_VISIBLE)) return FALSE;
    }
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL)
{
    if (!d_) return;
    // Compared before the rectangle is replaced. WM_SIZE goes out only for a new size, so an
    // OnSize handler that sets the same size again does not loop.
    bool sized = d_->rect.Width() != cx || d_->rect.Height() != cy;
    d_->rect = CRect(x, y, x + cx, y + cy);
    if (sized)
        SendMessage(WM_SIZE, 0, static_cast<LPARAM>(MAKELONG(static_cast<unsigned>(cx), static_cast<unsigned>(cy))));
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint)
{
    if (r) MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags)
{
    if (!d_) return FALSE;
    // Starts from the current rectangle and replaces only what the flags allow. With
    // (10,10,60,30), SWP_NOMOVE and a size of 80 by 40, the result is (10,10,90,50); with
    // SWP_NOSIZE and position 0,0 it is (0,0,50,20).
    CRect r = d_->rect;
    if (!(flags & SWP_NOMOVE)) r = CRect(x, y, x + r.Width(), y + r.Height());
    if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
    MoveWindow(r.left, r.top, r.Width(), r.Height());
    if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
    // Runs after the show flag, so hiding wins if both are given.
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const
{
    if (!d_ || !wp) return FALSE;
    GetWindowRect(&wp->rcNormalPosition);
    wp->showCmd = (d_->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    wp->flags = 0;
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp)
{
    if (!d_ || !wp) return FALSE;
    CRect r(wp->rcNormalPosition);
    // GetWindowPlacement reports screen coordinates, while d_->rect is relative to the parent.
    // Converting here makes a saved placement restore to the same rectangle.
    if (d_->parent) d_->parent->ScreenToClient(&r);
    MoveWindow(r.left, r.top, r.Width(), r.Height());
    ShowWindow(wp->showCmd == SW_HIDE ? SW_HIDE : SW_SHOW);
    return TRUE;
}

namespace {
// Adds up the positions along the parent chain: a control at (5,5) on a page at (10,20) in a
// dialog at (100,50) gives (115,75). No border or caption is counted, so the window origin and the
// client origin are the same point.
CPoint screenOrigin(const CWnd* w)
{
    CPoint p;
    for (; w && w->data(); w = w->data()->parent) {
        p.x += w->data()->rect.left;
        p.y += w->data()->rect.top;
    }
    return p;
}
} // namespace

void CWnd::GetWindowRect(LPRECT r) const
{
    if (!r || !d_) return;
    CPoint o = screenOrigin(this);
    *r = CRect(o.x, o.y, o.x + d_->rect.Width(), o.y + d_->rect.Height());
}
void CWnd::GetClientRect(LPRECT r) const
{
    if (!r || !d_) return;
    *r = CRect(0, 0, d_->rect.Width(), d_->rect.Height());
}
void CWnd::ScreenToClient(LPPOINT p) const
{
    if (!p) return;
    CPoint o = screenOrigin(this);
    p->x -= o.x, p->y -= o.y;
}
void CWnd::ScreenToClient(LPRECT r) const
{
    if (!r) return;
    CPoint o = screenOrigin(this);
    r->left -= o.x, r->right -= o.x, r->top -= o.y, r->bottom -= o.y;
}
void CWnd::ClientToScreen(LPPOINT p) const
{
    if (!p) return;
    CPoint o = screenOrigin(this);
    p->x += o.x, p->y += o.y;
}
void CWnd::ClientToScreen(LPRECT r) const
{
    if (!r) return;
    CPoint o = screenOrigin(this);
    r->left += o.x, r->right += o.x, r->top += o.y, r->bottom += o.y;
}
// Uses a fixed 6 by 13 base unit, with 4 horizontal and 8 vertical dialog units to each.
// (4,8,50,14) becomes (6,13,75,22): 14 * 13 / 8 is 22.75 and the fraction is dropped. Multiplying
// first keeps the precision.
void CWnd::MapDialogRect(LPRECT r) const
{
    if (!r) return;
    r->left = r->left * 6 / 4, r->right = r->right * 6 / 4;
    r->top = r->top * 13 / 8, r->bottom = r->bottom * 13 / 8;
}

// For a dialog without a parent this answers its owner, so the result need not list this window
// among its children. GetTopLevelParent does not follow owners.
CWnd* CWnd::GetParent() const
{
    if (!d_) return nullptr;
    if (d_->parent) return d_->parent;
    if (auto dlg = dynamic_cast<const CDialog*>(this)) return dlg->ownerWindow();
    return nullptr;
}

// Follows stored parents only, so it stops at a dialog even if that has an owner. A window without
// data answers itself, not null.
CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* w = this;
    while (w->d_ && w->d_->parent) w = w->d_->parent;
    return const_cast<CWnd*>(w);
}

// Searches direct children only, not controls on nested pages. Where ids repeat, as with statics
// of id -1, the oldest child wins.
CWnd* CWnd::GetDlgItem(int id) const
{
    if (!d_) return nullptr;
    for (CWnd* c : d_->children)
        if (c->d_ && c->d_->id == id) return c;
    return nullptr;
}

std::vector<CWnd*> CWnd::childWindows() const { return d_ ? d_->children : std::vector<CWnd*>{}; }

CWnd* CWnd::GetNextDlgTabItem(CWnd* ctl, BOOL previous) const
{
    auto order = tabOrder(const_cast<CWnd*>(this));
    if (order.empty()) return nullptr;
    auto it = std::find(order.begin(), order.end(), ctl);
    // A control outside the tab order, such as a null, hidden or disabled one, starts from the end
    // that fits the direction.
    if (it == order.end()) return previous ? order.back() : order.front();
    long i = it - order.begin();
    long n = static_cast<long>(order.size());
    // Wraps at both ends. With three controls, going back from 0 gives (0 + 3 - 1) % 3 = 2, and
    // adding n keeps the remainder from turning negative.
    i = previous ? (i + n - 1) % n : (i + 1) % n;
    return order[static_cast<size_t>(i)];
}

namespace {
CWnd* gGaining = nullptr; // window whose focus gain is in progress
}

// gFocus changes before any message goes out, so both handlers see the new focus. The old window
// gets its loss first, then this one its gain. Returns the earlier focus, or the same window when
// nothing changes.
CWnd* CWnd::SetFocus()
{
    CWnd* old = gFocus;
    if (!d_ || old == this) return old;
    gFocus = this;
    // Saved because a WM_KILLFOCUS handler can call SetFocus again. Say A loses to B and A's
    // handler moves on to C: the nested call finds B still gaining and sends it no loss, C gets
    // its gain, and back here gFocus is no longer B, so B gets no gain either.
    CWnd* savedGaining = gGaining;
    gGaining = this;
    // A window that never received its focus (a handler moved it on at once) gets no loss.
    if (old && isAlive(old) && old != savedGaining) old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(this));
    // Restored before WM_SETFOCUS is sent: from then on this window has really gained the focus,
    // and if its handler moves it on, a loss is due.
    gGaining = savedGaining;
    if (gFocus == this && d_) {
        CWnd* top = GetTopLevelParent();
        // The top-level window remembers its last focused control.
        if (top && top->d_ && top != this) top->d_->lastFocus = this;
        SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
    }
    return old;
}

CWnd* CWnd::GetFocus() { return isAlive(gFocus) ? gFocus : nullptr; }

// Just clears the painted mark, which the next paint() sets again for the control kinds it asks
// for colours.
void CWnd::Invalidate(BOOL)
{
    if (d_) d_->painted = false;
}

void CWnd::SetFont(CFont* font, BOOL) { font_ = font; }
CFont* CWnd::GetFont() const
{
    static CFont defaultFont;
    return font_ ? font_ : &defaultFont;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM w, LPARAM l)
{
    if (!d_) return 0;
    // A guard object, so the depth also drops if a handler throws. It touches only the global
    // counter and not the window, which the handler may have destroyed.
    struct Depth {
        Depth() { ++gDispatchDepth; }
        ~Depth() { --gDispatchDepth; }
    } depth;
    return WindowProc(msg, w, l);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM w, LPARAM l)
{
    if (!d_) return FALSE;
    gPosted.push_back({this, msg, w, l});
    return TRUE;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT msg, WPARAM w, LPARAM l)
{
    CWnd* c = GetDlgItem(id);
    return c ? c->SendMessage(msg, w, l) : 0;
}

// Records the interval under the id; a second call with the same id replaces it. `id` is also the
// result, and 0 means there is no window.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*)
{
    if (!d_) return 0;
    d_->timers[id] = elapse;
    return id;
}
BOOL CWnd::KillTimer(UINT_PTR id) { return d_ && d_->timers.erase(id) ? TRUE : FALSE; }

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}
int CWnd::GetDlgItemText(int id, std::string& text) const
{
    // Cleared first, so a missing control gives an empty text and 0.
    text.clear();
    if (CWnd* c = GetDlgItem(id)) text = c->windowText();
    return codePoints(text);
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    char buf[32];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(id, buf);
}
// Accepts blanks around a decimal number: " 42 " gives 42, while "42x" and an empty text give 0
// with `translated` FALSE. As 0 is also a valid value, a caller that must tell them apart has to
// pass `translated`.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string t;
    GetDlgItemText(id, t);
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    const char* s = t.c_str() + i;
    char* end = nullptr;
    long long v = isSigned ? std::strtoll(s, &end, 10) : static_cast<long long>(std::strtoull(s, &end, 10));
    // strtoull accepts a minus sign and would wrap the value, so unsigned input that starts with
    // '-' is refused here. The blanks are skipped by hand above so that s[0] is the sign.
    bool ok = end != s && (!isSigned ? s[0] != '-' : true);
    while (ok && end && *end == ' ') ++end;
    ok = ok && end && *end == '\0';
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* c = GetDlgItem(id)) c->setCheckState(static_cast<int>(check));
}
UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* c = GetDlgItem(id);
    return c ? static_cast<UINT>(c->checkState()) : 0;
}
// Covers direct children by id, whatever their kind. A `check` outside the range clears them all.
void CWnd::CheckRadioButton(int first, int last, int check)
{
    if (!d_) return;
    for (CWnd* c : d_->children)
        if (c->d_ && c->d_->id >= first && c->d_->id <= last) c->setCheckState(c->d_->id == check ? 1 : 0);
}
int CWnd::GetCheckedRadioButton(int first, int last) const
{
    if (!d_) return 0;
    for (CWnd* c : d_->children)
        if (c->d_ && c->d_->id >= first && c->d_->id <= last && c->d_->check) return c->d_->id;
    return 0;
}
// Stores the state without notifying the parent, so setting it from code does not run click
// handlers.
void CWnd::setCheckState(int state)
{
    if (d_) d_->check = state;
}
int CWnd::checkState() const { return d_ ? d_->check : 0; }

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    return ::MessageBox(this, text, caption, type);
}

BOOL CWnd::UpdateData(BOOL save)
{
    // `save` gives the direction: TRUE copies from the controls to the members, FALSE the other
    // way. The result is FALSE if the exchange marked itself as failed.
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}
void CWnd::DoDataExchange(CDataExchange*) {}

bool CWnd::isDialogWindow() const { return d_ && d_->kind == CtlKind::Dialog; }

void CWnd::notifyParent(UINT code)
{
    if (!d_) return;
    CWnd* p = d_->parent;
    if (!p || !p->d_) return;
    // The id takes the low word and the code the high word, so id -1 travels as 0xFFFF. The call
    // is synchronous, and the parent's OnCommand first offers the message back to this control.
    p->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(d_->id) & 0xFFFF, code),
                   reinterpret_cast<LPARAM>(this));
}

LRESULT CWnd::notifyParent(NMHDR* hdr)
{
    if (!d_ || !hdr) return 0;
    // Sender and id are filled in here, so a control only has to set the code and its own data.
    // The parent's answer goes back to the control.
    hdr->hwndFrom = this;
    hdr->idFrom = static_cast<UINT_PTR>(d_->id);
    CWnd* p = d_->parent;
    if (!p || !p->d_) return 0;
    return p->SendMessage(WM_NOTIFY, static_cast<WPARAM>(d_->id), reinterpret_cast<LPARAM>(hdr));
}

// ---------------------------------------------------------------------------------------
void CWnd::bindControl(UINT code, UINT id, Handler h)
{
    // Stored as a range of one id, with the id dropped for the handler. OnCommand takes the first
    // match, so an earlier binding wins over a later one for the same code and id.
    commands_.push_back({code, id, id, [h = std::move(h)](UINT) { h(); }});
}
void CWnd::bindControlRange(UINT code, UINT first, UINT last, std::function<void(UINT)> h)
{
    commands_.push_back({code, first, last, std::move(h)});
}
void CWnd::bindNotify(UINT code, UINT id, std::function<void(NMHDR*, LRESULT*)> h)
{
    notifies_.push_back({code, id, id, [h = std::move(h)](UINT, NMHDR* n, LRESULT* r) { h(n, r); }});
}
void CWnd::bindNotifyRange(UINT code, UINT first, UINT last, std::function<void(UINT, NMHDR*, LRESULT*)> h)
{
    notifies_.push_back({code, first, last, std::move(h)});
}
// Kept in a map: binding the same message again replaces the handler, unlike the command and
// notify lists.
void CWnd::bindMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> h) { messages_[msg] = std::move(h); }
void CWnd::bindReflect(UINT code, std::function<BOOL()> h) { reflects_[code] = std::move(h); }

// A handler set with bindMessage comes first and replaces the built-in routing completely, the
// virtual On... method included. Otherwise the message goes to its virtual method, and what nobody
// handles ends in DefWindowProc.
LRESULT CWnd::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    if (auto it = messages_.find(msg); it != messages_.end()) return it->second(w, l);
    auto pt = [&] {
        // The casts to short restore the sign: a low word of 0xFFFF becomes -1, a point left of
        // the window.
        return CPoint(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(l))),
                      static_cast<short>(HIWORD(static_cast<std::uintptr_t>(l))));
    };
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(w, l)) return 0;
        return DefWindowProc(msg, w, l);
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (OnNotify(w, l, &r)) return r;
        return DefWindowProc(msg, w, l);
    }
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<CWnd*>(w));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<CWnd*>(w));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(w), 1, 0);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(w), 1, 0);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(w), pt());
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(w), pt());
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(w), pt());
        return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(LOWORD(w), GET_WHEEL_DELTA_WPARAM(w), pt());
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(w));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(w));
        return 0;
    case WM_HSCROLL:
        OnHScroll(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(l));
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(l));
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l)));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    case WM_DRAWITEM: {
        auto dis = reinterpret_cast<LPDRAWITEMSTRUCT>(l);
        LRESULT r = 0;
        // The control that is to be drawn gets the message first, through its own DrawItem.
        if (dis && isAlive(dis->hwndItem) && dis->hwndItem->OnChildNotify(msg, w, l, &r)) return TRUE;
        return DefWindowProc(msg, w, l);
    }
    case WM_VKEYTOITEM: {
        CWnd* ctl = reinterpret_cast<CWnd*>(l);
        // -1 is the Windows answer for "key not handled, do the default action".
        LRESULT r = -1;
        if (isAlive(ctl) && ctl->OnChildNotify(msg, w, l, &r)) return r;
        return -1;
    }
    default:
        return DefWindowProc(msg, w, l);
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// The control itself is asked first through OnChildNotify, and if it answers TRUE the parent's
// bindings are skipped. After that the first binding with this code and id runs, and the search
// ends.
BOOL CWnd::OnCommand(WPARAM w, LPARAM l)
{
    UINT id = LOWORD(w), code = HIWORD(w);
    CWnd* ctl = reinterpret_cast<CWnd*>(l);
    if (ctl && ctl != this && isAlive(ctl)) {
        LRESULT r = 0;
        if (ctl->OnChildNotify(WM_COMMAND, w, l, &r)) return TRUE;
    }
    for (auto& b : commands_) {
        // wParam carries just 16 bits of id, so the bound ids are cut the same way; a binding for
        // -1 then matches 0xFFFF.
        UINT lo = b.first & 0xFFFF, hi = b.last & 0xFFFF;
        if (b.code == code && id >= lo && id <= hi) {
            auto fn = b.fn; // a handler may rebind
            fn(id);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM l, LRESULT* result)
{
    auto hdr = reinterpret_cast<NMHDR*>(l);
    if (!hdr) return FALSE;
    if (hdr->hwndFrom && hdr->hwndFrom != this && isAlive(hdr->hwndFrom)) {
        if (hdr->hwndFrom->OnChildNotify(WM_NOTIFY, 0, l, result)) return TRUE;
    }
    for (auto& b : notifies_) {
        UINT id = static_cast<UINT>(hdr->idFrom);
        if (b.code == hdr->code && id >= b.first && id <= b.last) {
            // Copied for the same reason as in OnCommand: a handler that adds a binding can
            // reallocate the list it is being called from.
            auto fn = b.fn;
            fn(id, hdr, result);
            return TRUE;
        }
    }
    return FALSE;
}

// Runs on the control for messages its parent received. A reflect handler's result decides what
// follows: FALSE lets the parent's own bindings run too, TRUE ends the matter.
BOOL CWnd::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result)
{
    switch (msg) {
    case WM_COMMAND: {
        auto it = reflects_.find(HIWORD(w));
        if (it != reflects_.end()) return it->second();
        return FALSE;
    }
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<NMHDR*>(l);
        auto it = reflects_.find(hdr->code);
        if (it != reflects_.end()) return it->second();
        return FALSE;
    }
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        return TRUE;
    case WM_VKEYTOITEM:
        if (result) *result = VKeyToItem(LOWORD(w), HIWORD(w));
        return TRUE;
    default:
        return FALSE;
    }
}

UINT CWnd::OnGetDlgCode()
{
    if (!d_) return 0;
    switch (d_->kind) {
    case CtlKind::Edit: {
        UINT c = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit with ES_WANTRETURN claims every key, so that Enter can make a new line
        // instead of going to the dialog.
        if ((d_->style & ES_MULTILINE) && (d_->style & ES_WANTRETURN)) c |= DLGC_WANTALLKEYS;
        return c;
    }
    case CtlKind::ListBox:
    case CtlKind::ComboBox:
    case CtlKind::ListCtrl:
    case CtlKind::TreeCtrl:
    case CtlKind::Slider:
    case CtlKind::ScrollBar:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CtlKind::Button:
        return DLGC_BUTTON |
               ((d_->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case CtlKind::RadioButton:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case CtlKind::CheckBox:
        return DLGC_BUTTON;
    default:
        return DLGC_STATIC;
    }
}

// The default handlers pass the message on to DefWindowProc, which holds the control's built-in
// behaviour. An override that does not call its base version therefore switches that behaviour
// off.
void CWnd::OnSetFocus(CWnd* old) { DefWindowProc(WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0); }
void CWnd::OnKillFocus(CWnd* nw) { DefWindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(nw), 0); }
void CWnd::OnChar(UINT ch, UINT, UINT) { DefWindowProc(WM_CHAR, ch, 0); }
void CWnd::OnKeyDown(UINT vk, UINT, UINT) { DefWindowProc(WM_KEYDOWN, vk, 0); }
static LPARAM packPoint(CPoint p)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<unsigned>(p.x) & 0xFFFF, static_cast<unsigned>(p.y) & 0xFFFF));
}
void CWnd::OnLButtonDown(UINT f, CPoint p) { DefWindowProc(WM_LBUTTONDOWN, f, packPoint(p)); }
void CWnd::OnLButtonUp(UINT f, CPoint p) { DefWindowProc(WM_LBUTTONUP, f, packPoint(p)); }
void CWnd::OnLButtonDblClk(UINT f, CPoint p) { DefWindowProc(WM_LBUTTONDBLCLK, f, packPoint(p)); }
// An unhandled wheel message climbs from parent to parent until a handler takes it or a window
// that is not a child answers FALSE.
BOOL CWnd::OnMouseWheel(UINT flags, short delta, CPoint p)
{
    const bool child = d_ && d_->parent && (d_->kind != CtlKind::Dialog || (d_->style & WS_CHILD));
    if (!child || !isAlive(d_->parent)) return FALSE;
    return static_cast<BOOL>(d_->parent->SendMessage(
        WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<unsigned short>(delta)), packPoint(p)));
}
void CWnd::OnEnable(BOOL) {}
void CWnd::OnDestroy() {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnClose() { DefWindowProc(WM_CLOSE, 0, 0); }
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT type)
{
    // The colour message is reflected to the control first.
    if (wnd && wnd != this && isAlive(wnd)) return wnd->CtlColor(dc, type);
    return nullptr;
}
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
void CWnd::DrawItem(LPDRAWITEMSTRUCT) {}
int CWnd::VKeyToItem(UINT, UINT) { return -1; }

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM w, LPARAM l) { return controlDefault(msg, w, l); }

// Asks for the drawing as a real paint would, but keeps the outcome in WndData: row texts for
// owner-drawn lists, colours for statics, edits, check boxes and radio buttons. Nested dialogs
// paint their own children.
void CWnd::paint()
{
    if (!d_) return;
    auto kids = d_->children;
    for (CWnd* c : kids) {
        if (!isAlive(c) || !(c->GetStyle() & WS_VISIBLE)) continue;
        // Valid only while `c` is alive. The drawing handlers can destroy the control, hence the
        // isAlive test after each of them and before `cd` is used again.
        WndData* cd = c->d_.get();
        switch (cd->kind) {
        case CtlKind::Dialog:
            c->paint();
            break;
        case CtlKind::ListCtrl:
            if (cd->style & LVS_OWNERDRAWFIXED) {
                cd->paintedRows.clear();
                // Relies on the object being a CListCtrl, so a class that subclasses a list view
                // must derive from it.
                CListCtrl* lc = static_cast<CListCtrl*>(c);
                int n = lc->GetItemCount();
                for (int i = 0; i < n && isAlive(c); ++i) {
                    CDC dc;
                    DRAWITEMSTRUCT dis;
                    dis.CtlType = ODT_LISTVIEW;
                    dis.CtlID = static_cast<UINT>(cd->id);
                    dis.itemID = static_cast<UINT>(i);
                    dis.itemAction = ODA_DRAWENTIRE;
                    dis.itemState = (lc->GetItemState(i, LVIS_SELECTED) ? ODS_SELECTED : 0) |
                                    (lc->GetItemState(i, LVIS_FOCUSED) && GetFocus() == c ? ODS_FOCUS : 0);
                    dis.hwndItem = c;
                    dis.hDC = &dc;
                    lc->GetItemRect(i, &dis.rcItem, LVIR_BOUNDS);
                    dis.itemData = lc->GetItemData(i);
                    // Goes to the parent, as on Windows, and WindowProc hands it on to the list's
                    // DrawItem.
                    SendMessage(WM_DRAWITEM, static_cast<WPARAM>(cd->id), reinterpret_cast<LPARAM>(&dis));
                    if (!isAlive(c)) break;
                    std::string row;
                    // Texts drawn for one row are joined in drawing order: "a" and "b" give "a |
                    // b".
                    for (const std::string& t : dc.texts()) row += (row.empty() ? "" : " | ") + t;
                    cd->paintedRows.push_back(row);
                }
            }
            break;
        case CtlKind::Static:
        case CtlKind::Picture:
        case CtlKind::GroupBox:
        case CtlKind::CheckBox:
        case CtlKind::RadioButton:
        case CtlKind::Edit: {
            CDC dc;
            UINT type = cd->kind == CtlKind::Edit ? CTLCOLOR_EDIT : CTLCOLOR_STATIC;
            HBRUSH b = OnCtlColor(&dc, c, type);
            if (!isAlive(c)) break;
            cd->paintBrush = static_cast<bool>(b);
            // The colour of a returned brush wins; without one, the background set on the device
            // context counts.
            cd->paintBack = b ? b->color : dc.bkColor;
            cd->paintText = dc.textColor;
            cd->painted = true;
            break;
        }
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// GDI stand-ins
BOOL CFont::CreatePointFont(int size, const char* f, CDC*)
{
    // The size is in tenths of a point and is cut to whole points: 85 gives 8.
    pointSize = size / 10;
    face = f ? f : "";
    return TRUE;
}
BOOL CBrush::CreateSolidBrush(COLORREF c)
{
    m_hObject = ::CreateSolidBrush(c);
    return TRUE;
}
BOOL CBrush::DeleteObject() { return ::DeleteObject(m_hObject); }
BOOL CBitmap::LoadBitmap(UINT id)
{
    m_hObject = loadResourceBitmap(AfxGetResourceHandle(), static_cast<int>(id));
    return m_hObject ? TRUE : FALSE;
}
BOOL CBitmap::Attach(HBITMAP b)
{
    // Refuses to replace a bitmap already held; Detach or DeleteObject has to come first.
    if (m_hObject || !b) return FALSE;
    m_hObject = std::move(b);
    return TRUE;
}
HBITMAP CBitmap::Detach()
{
    HBITMAP b = std::move(m_hObject);
    m_hObject.reset();
    return b;
}
BOOL CBitmap::DeleteObject() { return ::DeleteObject(m_hObject); }
CSize CBitmap::GetBitmapDimension() const { return m_hObject ? CSize(m_hObject->width, m_hObject->height) : CSize(); }

COLORREF CDC::SetTextColor(COLORREF c)
{
    COLORREF o = textColor;
    textColor = c;
    return o;
}
COLORREF CDC::SetBkColor(COLORREF c)
{
    COLORREF o = bkColor;
    bkColor = c;
    return o;
}
int CDC::SetBkMode(int m)
{
    int o = bkMode;
    bkMode = m;
    return o;
}
// Drawing calls are recorded in ops instead of producing pixels. The last field is the image
// index, which is -1 for everything but images.
void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    if (r) ops.push_back({"fill", CRect(*r), {}, c, -1});
    // The fill colour stays behind as the background colour, as with the MFC call.
    bkColor = c;
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, c);
}
int CDC::FillRect(LPCRECT r, CBrush* b)
{
    if (r) ops.push_back({"fill", CRect(*r), {}, b && b->m_hObject ? b->m_hObject->color : 0, -1});
    return 1;
}
void CDC::DrawFocusRect(LPCRECT r)
{
    if (r) ops.push_back({"focus", CRect(*r), {}, 0, -1});
}
BOOL CDC::Rectangle(LPCRECT r)
{
    if (r) ops.push_back({"rect", CRect(*r), {}, pen_ ? pen_->color : 0, -1});
    return TRUE;
}
BOOL CDC::MoveTo(int x, int y)
{
    cur_ = POINT{x, y};
    return TRUE;
}
BOOL CDC::LineTo(int x, int y)
{
    ops.push_back({"line", CRect(cur_.x, cur_.y, x, y), {}, pen_ ? pen_->color : 0, -1});
    cur_ = POINT{x, y};
    return TRUE;
}
int CDC::DrawText(const std::string& text, LPRECT r, UINT format)
{
    // With DT_CALCRECT the text is only measured, as a single line, and nothing is recorded.
    if (format & DT_CALCRECT) {
        if (r) r->right = r->left + textWidth(text), r->bottom = r->top + kCharHeight;
        return kCharHeight;
    }
    ops.push_back({"text", r ? CRect(*r) : CRect(), text, textColor, -1});
    return kCharHeight;
}
BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    ops.push_back({"text", CRect(x, y, x + textWidth(text), y + kCharHeight), text, textColor, -1});
    return TRUE;
}
CSize CDC::GetTextExtent(const std::string& text) const { return CSize(textWidth(text), kCharHeight); }
CFont* CDC::SelectObject(CFont* f)
{
    CFont* o = font;
    font = f;
    return o;
}
CBrush* CDC::SelectObject(CBrush* b)
{
    CBrush* o = brush_;
    brush_ = b;
    return o;
}
CPen* CDC::SelectObject(CPen* p)
{
    CPen* o = pen_;
    pen_ = p;
    return o;
}
std::vector<std::string> CDC::texts() const
{
    std::vector<std::string> r;
    for (const Op& o : ops)
        if (o.kind == "text") r.push_back(o.text);
    return r;
}

BOOL CImageList::Create(int w, int h, UINT f, int, int)
{
    cx = w, cy = h, flags = f, created = true;
    images.clear();
    return TRUE;
}
BOOL CImageList::Create(UINT bitmapId, int w, int grow, COLORREF mask)
{
    CBitmap b;
    if (!b.LoadBitmap(bitmapId)) return FALSE;
    // The images take the full height of the bitmap, and ILC_MASK makes Add turn the mask colour
    // transparent.
    Create(w, b.m_hObject->height, ILC_MASK, 0, grow);
    Add(&b, mask);
    return TRUE;
}
// Cuts a horizontal strip into images of width cx and answers the index of the first new one. A
// strip 50 wide with cx 16 gives three images, and the last 2 columns are dropped; a strip
// narrower than cx gives -1.
int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    if (!created || !bitmap || !bitmap->m_hObject || cx <= 0) return -1;
    const Bitmap& src = *bitmap->m_hObject;
    int n = src.width / cx;
    if (n <= 0) return -1;
    int first = GetImageCount();
    // A COLORREF has red in its low byte, while the pixels are ARGB. RGB(255, 0, 255) becomes
    // 0xFFFF00FF, so only fully opaque pixels of exactly that colour match.
    std::uint32_t maskArgb = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(mask)) << 16) |
                             (static_cast<std::uint32_t>(GetGValue(mask)) << 8) | GetBValue(mask);
    for (int k = 0; k < n; ++k) {
        auto img = std::make_shared<Bitmap>();
        img->width = cx;
        // A bitmap lower than the list's height gives lower images, so no row outside the source
        // is read.
        img->height = std::min(cy, src.height);
        img->name = src.name + "#" + std::to_string(k);
        img->pixels.resize(static_cast<size_t>(img->width) * img->height);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < cx; ++x) {
                std::uint32_t p = src.pixel(k * cx + x, y);
                if ((flags & ILC_MASK) && p == maskArgb) p = 0; // transparent
                img->pixels[static_cast<size_t>(y) * cx + x] = p;
            }
        images.push_back(img);
    }
    return first;
}
int CImageList::Add(CBitmap* bitmap, CBitmap*) { return Add(bitmap, RGB(255, 0, 255)); }
BOOL CImageList::Remove(int index)
{
    // -1 empties the list, as on Windows. Removing a single image moves the later ones down by one
    // index.
    if (index == -1) {
        images.clear();
        return TRUE;
    }
    if (index < 0 || index >= GetImageCount()) return FALSE;
    images.erase(images.begin() + index);
    return TRUE;
}
BOOL CImageList::Draw(CDC* dc, int index, POINT p, UINT)
{
    if (!dc || index < 0 || index >= GetImageCount()) return FALSE;
    dc->ops.push_back({"image", CRect(p.x, p.y, p.x + cx, p.y + cy), {}, 0, index});
    return TRUE;
}
BOOL CImageList::DeleteImageList()
{
    images.clear();
    // Add fails until Create is called again.
    created = false;
    return TRUE;
}
HBITMAP CImageList::image(int index) const
{
    return index >= 0 && index < GetImageCount() ? images[static_cast<size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------------------------------
// Case folding: ASCII and the accented Latin letters of U+00C0..U+00DE.
std::string uiFoldCase(const std::string& s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Bytes are replaced one for one, so the result has the same length as the input and
        // offsets stay valid.
        if (c >= 'A' && c <= 'Z')
            r += static_cast<char>(c - 'A' + 'a');
        else if (c == 0xC3 && i + 1 < s.size()) {
            unsigned char n = static_cast<unsigned char>(s[i + 1]);
            // These letters are C3 80 to C3 9E in UTF-8, and adding 0x20 gives the small letter: É
            // (C3 89) becomes é (C3 A9). 0x97 is the multiplication sign, which would turn into
            // the division sign.
            if (n >= 0x80 && n <= 0x9E && n != 0x97) n = static_cast<unsigned char>(n + 0x20);
            r += static_cast<char>(c);
            r += static_cast<char>(n);
            ++i;
        } else
            r += static_cast<char>(c);
    }
    return r;
}

// Compares the folded bytes, not by language rules, so "é" sorts after "z". The result is exactly
// -1, 0 or 1.
int uiCompareNoCase(const std::string& a, const std::string& b)
{
    std::string fa = uiFoldCase(a), fb = uiFoldCase(b);
    return fa < fb ? -1 : (fa > fb ? 1 : 0);
}
