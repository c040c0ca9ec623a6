// The controls' own behaviour (what the real controls do with keys, clicks and focus) and
// their programming interfaces.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/afxwin.h"
#include "ui/uidriver.h"
#include "ui/uiinternal.h"

using namespace uiint;

namespace {

// The low two style bits hold the combo type. Anything but CBS_DROPDOWNLIST has a text part, so
// typed characters edit d->text and a selection copies its item's text there.
bool isComboEditable(const WndData* d) { return (d->style & 3) != CBS_DROPDOWNLIST; }

// Rows are 13 units high and counted from topIndex: with topIndex 4, a click at y 30 gives 4 + 2 =
// row 6. The result may lie past the last item, so callers compare it with the item count.
int lbRowAt(const WndData* d, int y) { return d->topIndex + y / 13; }

// Returns the length in code points, the unit of selStart, selEnd and limit. Counting walks the
// whole text, so the result is kept in textCp together with the byte size it was counted at, and
// is recounted when that size differs.
int textLength(WndData* d)
{
    if (d->textCpBytes != d->text.size()) {
        d->textCp = codePoints(d->text);
        d->textCpBytes = d->text.size();
    }
    return d->textCp;
}

// Brings both ends of the selection into 0..length. Code that assigns d->text directly, such as a
// combo box selection, leaves the old selection in place, so this has to run before the ends are
// used as text positions.
void clampSel(WndData* d)
{
    int n = textLength(d);
    d->selStart = std::clamp(d->selStart, 0, n);
    d->selEnd = std::clamp(d->selEnd, 0, n);
}

// Replaces the selection of an edit text by `ins`; false when the limit refuses it.
bool editReplace(WndData* d, const std::string& ins)
{
    // The byte offsets below are computed from these positions, so they must lie within the text
    // first.
    clampSel(d);
    const int n = textLength(d);
    // The selection may run backwards, since CEdit::SetSel stores its ends as given; a and b are
    // the ordered ends.
    int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
    const int insCp = codePoints(ins);
    // The limit applies to the resulting length: 10 characters with 3 selected and 5 inserted make
    // 12. A limit of 0 means none, and an empty insertion passes even when the text is already too
    // long, so deleting still works.
    if (d->limit > 0 && n - (b - a) + insCp > d->limit && !ins.empty()) return false;
    // Typing at the end appends: no copy of the whole text.
    size_t ba = a == n ? d->text.size() : byteOffset(d->text, a);
    size_t bb = b == n ? d->text.size() : byteOffset(d->text, b);
    d->text.replace(ba, bb - ba, ins);
    // The new length follows from the old one, which spares a recount. Both cache fields must
    // change together with the text, or textLength would count again or return the old length.
    d->textCp = n - (b - a) + insCp;
    d->textCpBytes = d->text.size();
    // The selection collapses to a caret behind the insertion: replacing 1..3 of "abcd" with "X"
    // gives "aXd" and caret 2.
    d->selStart = d->selEnd = a + insCp;
    d->modified = true;
    return true;
}

// Performs a completed click, reached from a mouse release or the space key. The check state
// changes before BN_CLICKED goes out, so the parent's handler already reads the new state. Types
// without automatic behaviour only notify and leave the state to the parent.
void buttonClicked(CWnd* w)
{
    WndData* d = w->data();
    switch (d->style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
        d->check = d->check ? 0 : 1;
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0.
        d->check = (d->check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        // Within the group, only automatic radio buttons are rewritten, so other controls or
        // manual radio buttons that radioGroup returns keep their state.
        for (CWnd* r : radioGroup(w))
            if ((r->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) r->data()->check = (r == w) ? 1 : 0;
        break;
    default:
        break;
    }
    w->notifyParent(BN_CLICKED);
}

bool isButtonKind(CtlKind k) { return k == CtlKind::Button || k == CtlKind::CheckBox || k == CtlKind::RadioButton; }

// Applies a click or key to one row of a list box. Multiple selection toggles the row, extended
// selection makes it the only selected one, and a plain list box records it in curSel alone. A row
// out of range is ignored without a notice.
void lbSelect(CWnd* w, int row, bool notify)
{
    WndData* d = w->data();
    if (row < 0 || row >= static_cast<int>(d->items.size())) return;
    if (d->style & LBS_MULTIPLESEL) {
        d->items[static_cast<size_t>(row)].selected = !d->items[static_cast<size_t>(row)].selected;
    } else if (d->style & LBS_EXTENDEDSEL) {
        for (auto& it : d->items) it.selected = false;
        d->items[static_cast<size_t>(row)].selected = true;
    }
    d->curSel = row;
    d->caret = row;
    // The notice comes last because its handler may destroy the list box; nothing of it is touched
    // afterwards. Without LBS_NOTIFY the parent hears nothing.
    if (notify && (d->style & LBS_NOTIFY)) w->notifyParent(LBN_SELCHANGE);
}

// Changes the state bits named by mask in one row, asking the parent first and telling it
// afterwards. Both clicks and arrow keys reach it through lvClickSelect.
void lvSetState(CListCtrl* lc, int item, UINT state, UINT mask)
{
    WndData* d = lc->data();
    if (item < 0 || item >= static_cast<int>(d->rows.size())) return;
    LvRow& r = d->rows[static_cast<size_t>(item)];
    UINT old = r.state;
    // Bits outside mask survive: with old 0b101, state 0b010 and mask 0b011 the result is 0b110.
    UINT now = (old & ~mask) | (state & mask);
    // An unchanged state sends no notices, so selecting a row that is already selected and focused
    // stays silent.
    if (now == old) return;
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGING;
    nm.iItem = item;
    nm.uOldState = old;
    nm.uNewState = now;
    nm.uChanged = LVIF_STATE;
    // A nonzero answer to LVN_ITEMCHANGING vetoes the change, so the row keeps its old state and
    // LVN_ITEMCHANGED is not sent.
    if (lc->notifyParent(&nm.hdr)) return; // refused
    if (!CWnd::isAlive(lc)) return;
    r.state = now;
    nm.hdr.code = LVN_ITEMCHANGED;
    lc->notifyParent(&nm.hdr);
}

// Selects one row of a list view as a click does.
void lvClickSelect(CListCtrl* lc, int row)
{
    // The other rows are cleared before the new one is set, so the parent sees the deselections
    // first. A row of -1 matches no index: the loop then clears all rows and nothing is selected
    // after it.
    WndData* d = lc->data();
    for (int i = 0; i < static_cast<int>(d->rows.size()) && CWnd::isAlive(lc); ++i)
        if (i != row) lvSetState(lc, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && CWnd::isAlive(lc)) lvSetState(lc, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Finds the column under x in client coordinates, or -1 beside the columns. The first column
// starts at -hScroll: with widths 50 and 80 and hScroll 20, the columns cover -20..29 and 30..109,
// so x 40 gives column 1.
int lvColumnAt(const WndData* d, int x)
{
    int left = -d->hScroll;
    for (size_t c = 0; c < d->columns.size(); ++c) {
        if (x >= left && x < left + d->columns[c].width) return static_cast<int>(c);
        left += d->columns[c].width;
    }
    return -1;
}

// Moves the tree's selection to n, or clears it when n is null. The parent may refuse through
// TVN_SELCHANGING and hears TVN_SELCHANGED once the change is made; action tells it whether mouse
// or keyboard was the cause.
void treeSelect(CTreeCtrl* t, TreeNode* n, UINT action)
{
    WndData* d = t->data();
    // Choosing the selected node again sends no notices.
    if (d->treeSel == n) return;
    NMTREEVIEW nm;
    nm.action = action;
    nm.itemOld.hItem = d->treeSel;
    nm.itemOld.lParam = d->treeSel ? static_cast<LPARAM>(d->treeSel->data) : 0;
    nm.itemNew.hItem = n;
    nm.itemNew.lParam = n ? static_cast<LPARAM>(n->data) : 0;
    nm.hdr.code = TVN_SELCHANGING;
    if (t->notifyParent(&nm.hdr)) return;
    if (!CWnd::isAlive(t)) return;
    // The TVIS_SELECTED bit and treeSel describe the same selection, so the old node loses the bit
    // before treeSel moves and the new node gains it.
    if (d->treeSel) d->treeSel->state &= ~TVIS_SELECTED;
    d->treeSel = n;
    if (n) n->state |= TVIS_SELECTED;
    nm.hdr.code = TVN_SELCHANGED;
    t->notifyParent(&nm.hdr);
}

// Appends the nodes below n in display order, parent before children, entering only expanded
// nodes. n itself is not added, so a call with the root lists just the rows shown, and a node's
// index in out is its row number.
void treeVisible(TreeNode* n, std::vector<TreeNode*>& out)
{
    for (auto& c : n->children) {
        out.push_back(c.get());
        if (c->state & TVIS_EXPANDED) treeVisible(c.get(), out);
    }
}

// Reports a slider movement to the parent as a scroll message. The code goes in the low word and
// the position in the high word of the WPARAM, and the LPARAM carries the slider's CWnd pointer. A
// slider without a parent reports nothing.
void sliderMoved(CWnd* w, UINT code, int pos)
{
    WndData* d = w->data();
    CWnd* p = d->parent;
    if (!p) return;
    UINT msg = (d->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    p->SendMessage(msg, MAKEWPARAM(code, static_cast<unsigned>(pos)), reinterpret_cast<LPARAM>(w));
}

} // namespace

namespace {

// The default behaviour of the framework's controls, one message at a time. A notification can
// destroy the control, so a step reads w->data() again after notifying.

void focusChanged(CWnd* w, WndData* d, CtlKind k, bool set)
{
    if (k == CtlKind::Edit)
        w->notifyParent(set ? EN_SETFOCUS : EN_KILLFOCUS);
    else if (k == CtlKind::ListBox && (d->style & LBS_NOTIFY))
        w->notifyParent(set ? LBN_SETFOCUS : LBN_KILLFOCUS);
    else if (k == CtlKind::ComboBox)
        w->notifyParent(set ? CBN_SETFOCUS : CBN_KILLFOCUS);
    else if (isButtonKind(k) && (d->style & BS_NOTIFY))
        w->notifyParent(set ? BN_SETFOCUS : BN_KILLFOCUS);
    else if (k == CtlKind::ListCtrl || k == CtlKind::TreeCtrl) {
        // List and tree controls notify with an NMHDR structure instead of a bare code.
        NMHDR h;
        h.code = set ? NM_SETFOCUS : NM_KILLFOCUS;
        w->notifyParent(&h);
    }
}

// The update and change notices of an edit box or of a combo box's edit part.
void textChanged(CWnd* w, CtlKind k)
{
    if (k == CtlKind::Edit) {
        w->notifyParent(EN_UPDATE);
        // The handler of the first notice may have destroyed the control, in which case data() is
        // null and the second notice is dropped.
        if (w->data()) w->notifyParent(EN_CHANGE);
    } else {
        w->notifyParent(CBN_EDITUPDATE);
        if (w->data()) w->notifyParent(CBN_EDITCHANGE);
    }
}

// A character typed into an edit box or an editable combo box.
void editChar(CWnd* w, WndData* d, CtlKind k, UINT ch)
{
    // Read-only concerns the user's typing; CEdit::ReplaceSel does not test this style.
    if (k == CtlKind::Edit && (d->style & ES_READONLY)) return;
    bool changed = false;
    if (ch == VK_BACK) {
        clampSel(d);
        // Without a selection, Backspace first selects the character before the caret and then
        // deletes it like any selection: caret 3 becomes 2..3. At position 0 nothing gets
        // selected, so nothing changes and no notice goes out.
        if (d->selStart == d->selEnd && d->selStart > 0) --d->selStart;
        changed = d->selStart != d->selEnd;
        if (changed) editReplace(d, "");
    } else if (ch == '\r' && k == CtlKind::Edit && (d->style & ES_MULTILINE)) {
        // Enter is stored as a CR LF pair, which counts as two characters towards the limit. In a
        // single-line edit '\r' matches no branch and is dropped.
        changed = editReplace(d, "\r\n");
    } else if (ch >= 0x20 && ch != 0x7F) {
        // A non-digit in an ES_NUMBER edit is dropped without any notice.
        if (k == CtlKind::Edit && (d->style & ES_NUMBER) && (ch < '0' || ch > '9')) return;
        std::string ins = utf8(ch);
        if (k == CtlKind::Edit && (d->style & ES_UPPERCASE))
            ins = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(ins[0]))));
        changed = editReplace(d, ins);
        // A refused insertion means the limit was reached; the parent of an edit box learns it
        // from EN_MAXTEXT in place of the change notices.
        if (!changed && k == CtlKind::Edit) w->notifyParent(EN_MAXTEXT);
    }
    if (changed) textChanged(w, k);
}

// A character typed at a list: the first item starting with it is selected.
void listPrefixChar(CWnd* w, WndData* d, CtlKind k, UINT ch)
{
    std::string pre = utf8(ch);
    for (size_t i = 0; i < d->items.size(); ++i)
        if (uiFoldCase(d->items[i].text).rfind(uiFoldCase(pre), 0) == 0) {
            if (k == CtlKind::ListBox)
                lbSelect(w, static_cast<int>(i), true);
            else {
                // Only curSel changes here, not the text, because controlChar sends the characters
                // of editable combo boxes to editChar instead.
                d->curSel = static_cast<int>(i);
                w->notifyParent(CBN_SELCHANGE);
            }
            // Leaving right after the notice keeps the loop from reading d again, which the
            // handler may have destroyed.
            return;
        }
}

// Routes a typed character by kind. The editable test comes first so that a combo box with a text
// part takes the character as text; only drop-down lists reach the prefix search. Space is kept
// out of that search because it presses buttons and toggles the caret row of a multiple selection
// list box.
void controlChar(CWnd* w, WndData* d, CtlKind k, UINT ch)
{
    if (k == CtlKind::Edit || (k == CtlKind::ComboBox && isComboEditable(d)))
        editChar(w, d, k, ch);
    else if (isButtonKind(k) && ch == ' ')
        buttonClicked(w);
    else if ((k == CtlKind::ListBox || k == CtlKind::ComboBox) && ch > ' ')
        listPrefixChar(w, d, k, ch);
    else if (k == CtlKind::ListBox && ch == ' ' && (d->style & LBS_MULTIPLESEL))
        lbSelect(w, d->caret, true);
}

// Delete and the caret keys in an edit box or an editable combo box.
void editKeyDown(CWnd* w, WndData* d, CtlKind k, UINT vk)
{
    // This length stays valid for the caret keys, since only the Delete case alters the text.
    int n = textLength(d);
    clampSel(d);
    switch (vk) {
    case VK_DELETE:
        if (k == CtlKind::Edit && (d->style & ES_READONLY)) break;
        // The counterpart of Backspace: without a selection the character after the caret is
        // selected and then removed. At the end of the text the selection stays empty and nothing
        // is sent.
        if (d->selStart == d->selEnd && d->selEnd < n) ++d->selEnd;
        if (d->selStart != d->selEnd) {
            editReplace(d, "");
            if (k == CtlKind::Edit) {
                w->notifyParent(EN_UPDATE);
                if (w->data()) w->notifyParent(EN_CHANGE);
            } else
                w->notifyParent(CBN_EDITCHANGE);
        }
        break;
    case VK_LEFT:
        // With a selection, Left only collapses it to its left edge; otherwise it steps back one.
        // Selection 2..5 becomes caret 2, caret 4 becomes 3, and caret 0 stays.
        d->selStart = d->selEnd = std::max(0, std::min(d->selStart, d->selEnd) - (d->selStart == d->selEnd ? 1 : 0));
        break;
    case VK_RIGHT:
        // The mirror of Left: selection 2..5 collapses to 5, and a caret at the end stays there.
        d->selStart = d->selEnd = std::min(n, std::max(d->selStart, d->selEnd) + (d->selStart == d->selEnd ? 1 : 0));
        break;
    case VK_HOME:
        d->selStart = d->selEnd = 0;
        break;
    case VK_END:
        d->selStart = d->selEnd = n;
        break;
    default:
        break;
    }
}

// The row a navigation key moves a list box's caret to; -1 for other keys.
int listBoxKeyTarget(UINT vk, int cur, int n)
{
    switch (vk) {
    case VK_UP:
        return std::max(0, cur - 1);
    case VK_DOWN:
        return std::min(n - 1, cur + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return n - 1;
    case VK_PRIOR:
        return std::max(0, cur - 10);
    case VK_NEXT:
        return std::min(n - 1, cur + 10);
    default:
        return -1;
    }
}

// A key at a list box; with LBS_WANTKEYBOARDINPUT the parent may pick the row (-2: handled).
void listBoxKeyDown(CWnd* w, UINT vk)
{
    WndData* d = w->data();
    int target = -1;
    if (d->style & LBS_WANTKEYBOARDINPUT) {
        CWnd* p = d->parent;
        // The parent's answer decides: -2 means it did all the work, -1 asks for the default
        // movement, and 0 or more names the row to go to. A list box without a parent behaves as
        // if the answer were -1.
        LRESULT r = p ? p->SendMessage(WM_VKEYTOITEM, MAKEWPARAM(vk, static_cast<unsigned>(d->caret)),
                                       reinterpret_cast<LPARAM>(w))
                      : -1;
        // The parent's handler may have destroyed the list box, so its data is fetched again
        // before anything else is read.
        if (!(d = w->data()) || r == -2) return;
        if (r >= 0) target = static_cast<int>(r);
    }
    int n = static_cast<int>(d->items.size());
    if (n == 0) return;
    int cur = d->caret;
    // The default table is consulted only when the parent named no row; keys it doesn't know end
    // here.
    if (target < 0 && (target = listBoxKeyTarget(vk, cur, n)) < 0) return;
    // Rows past the end, which the parent may have named, are dropped. The curSel test matters in
    // a list with nothing selected: the caret is 0 and curSel -1, so Home still selects row 0
    // although the caret doesn't move.
    if (target >= 0 && target < n && (target != cur || d->curSel != target)) {
        // In a multiple selection list the arrows move just the caret; Space then toggles the row
        // there through controlChar.
        if (d->style & LBS_MULTIPLESEL)
            d->caret = target;
        else
            lbSelect(w, target, true);
    }
}

// Steps the selection with Up and Down and ignores other keys. With items present and nothing
// selected, curSel is -1, so Down gives row 0.
void comboKeyDown(CWnd* w, WndData* d, UINT vk)
{
    int n = static_cast<int>(d->items.size());
    int t = d->curSel;
    if (vk == VK_UP)
        t = std::max(0, t - 1);
    else if (vk == VK_DOWN)
        t = std::min(n - 1, t + 1);
    else
        return;
    // At either end of the list the target equals curSel, so no notice is sent.
    if (t != d->curSel && t >= 0) {
        d->curSel = t;
        // The text is replaced before CBN_SELCHANGE so that a handler reading it finds the new
        // item.
        if (isComboEditable(d)) d->text = d->items[static_cast<size_t>(t)].text;
        w->notifyParent(CBN_SELCHANGE);
    }
}

// The parent hears of the key first (LVN_KEYDOWN or TVN_KEYDOWN); false when that destroyed w.
bool keyNotice(CWnd* w, UINT code, UINT vk)
{
    NMLVKEYDOWN nk;
    nk.hdr.code = code;
    nk.wVKey = static_cast<WORD>(vk);
    w->notifyParent(&nk.hdr);
    return w->data() != nullptr;
}

// After the key notice, Up and Down move the single selection and F2 opens the label editor when
// LVS_EDITLABELS is set.
void listCtrlKeyDown(CListCtrl* lc, UINT vk)
{
    if (!keyNotice(lc, LVN_KEYDOWN, vk)) return;
    int n = lc->GetItemCount();
    int cur = lc->GetNextItem(-1, LVNI_FOCUSED);
    // Movement starts from the focused row, or from the first selected one if none has the focus.
    // If neither exists cur is -1, and Down then goes to row 0.
    if (cur < 0) cur = lc->GetNextItem(-1, LVNI_SELECTED);
    int t = -1;
    if (vk == VK_UP)
        t = std::max(0, cur - 1);
    else if (vk == VK_DOWN)
        t = std::min(n - 1, cur + 1);
    else if (vk == VK_F2 && (lc->data()->style & LVS_EDITLABELS) && cur >= 0)
        lc->EditLabel(cur);
    // t is still -1 after F2, so the list is not used again once label editing has started.
    if (t >= 0 && t != cur) lvClickSelect(lc, t);
}

// Moves the selection through the rows as displayed. The row list is built after the key notice,
// because a handler may have expanded, added or removed nodes.
void treeKeyDown(CTreeCtrl* t, UINT vk)
{
    if (!keyNotice(t, TVN_KEYDOWN, vk)) return;
    WndData* d = t->data();
    std::vector<TreeNode*> vis;
    treeVisible(&d->root, vis);
    auto it = std::find(vis.begin(), vis.end(), d->treeSel);
    // The index is -1 when nothing is selected or the selected node lies in a collapsed branch.
    // Down then selects the first row, while Up does nothing.
    long i = it == vis.end() ? -1 : it - vis.begin();
    if (vk == VK_DOWN && i + 1 < static_cast<long>(vis.size()))
        treeSelect(t, vis[static_cast<size_t>(i + 1)], TVC_BYKEYBOARD);
    else if (vk == VK_UP && i > 0)
        treeSelect(t, vis[static_cast<size_t>(i - 1)], TVC_BYKEYBOARD);
    else if (vk == VK_F2 && (d->style & TVS_EDITLABELS) && d->treeSel)
        t->EditLabel(d->treeSel);
}

// Moves a slider by key, reports the movement with the matching TB_ code and then ends it with
// TB_ENDTRACK. Both messages go out even if the slider already stood at its end.
void sliderKeyDown(CWnd* w, WndData* d, UINT vk)
{
    int np = d->pos;
    UINT code;
    if (vk == VK_LEFT || vk == VK_UP)
        np -= d->lineSize, code = TB_LINEUP;
    else if (vk == VK_RIGHT || vk == VK_DOWN)
        np += d->lineSize, code = TB_LINEDOWN;
    else if (vk == VK_HOME)
        np = d->rangeMin, code = TB_TOP;
    else if (vk == VK_END)
        np = d->rangeMax, code = TB_BOTTOM;
    else
        return;
    // The position is stored before the parent is told, so GetPos in the handler gives the new
    // value. With lineSize 5 and rangeMax 100, Right from 98 computes 103 and stores 100.
    d->pos = std::clamp(np, d->rangeMin, d->rangeMax);
    sliderMoved(w, code, d->pos);
    // The handler of the first message may have destroyed the slider or moved it with SetPos, so
    // both the data and the position are read again.
    if (WndData* after = w->data()) sliderMoved(w, TB_ENDTRACK, after->pos);
}

// Up and Down in an editable combo box skip the text keys and fall through to comboKeyDown, which
// steps through the list; its other keys edit the text.
void controlKeyDown(CWnd* w, WndData* d, CtlKind k, UINT vk)
{
    if (k == CtlKind::Edit || (k == CtlKind::ComboBox && isComboEditable(d) && vk != VK_UP && vk != VK_DOWN))
        editKeyDown(w, d, k, vk);
    else if (k == CtlKind::ListBox)
        listBoxKeyDown(w, vk);
    else if (k == CtlKind::ComboBox)
        comboKeyDown(w, d, vk);
    else if (k == CtlKind::ListCtrl)
        listCtrlKeyDown(static_cast<CListCtrl*>(w), vk);
    else if (k == CtlKind::TreeCtrl)
        treeKeyDown(static_cast<CTreeCtrl*>(w), vk);
    else if (k == CtlKind::Slider)
        sliderKeyDown(w, d, vk);
}

// Each coordinate is a signed 16-bit half of the LPARAM. The cast to short keeps points left of or
// above the client area negative: 0xFFFF becomes -1, not 65535.
CPoint pointOf(LPARAM l)
{
    return CPoint(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(l))),
                  static_cast<short>(HIWORD(static_cast<std::uintptr_t>(l))));
}

// A click or double click: buttons take the focus and are pressed; lists select the row hit.
void mouseDown(CWnd* w, WndData* d, CtlKind k, CPoint p, bool dbl)
{
    if (isButtonKind(k)) {
        w->SetFocus();
        // Changing the focus runs handlers that may destroy the button or move the focus
        // elsewhere. The button counts as pressed only if it really got the focus; otherwise the
        // following release does not click it.
        if (WndData* after = w->data()) after->pressed = CWnd::GetFocus() == w;
        return;
    }
    // Statics and pictures never take the focus here, and they report double clicks only with
    // SS_NOTIFY.
    if (k == CtlKind::Static || k == CtlKind::Picture) {
        if (dbl && (d->style & SS_NOTIFY)) w->notifyParent(STN_DBLCLK);
        return;
    }
    if (k == CtlKind::GroupBox) return;
    w->SetFocus();
    // If the focus change destroyed the control or the focus went elsewhere, the click selects
    // nothing.
    if (!w->data() || CWnd::GetFocus() != w) return;
    // The pointer passed in predates the focus handlers, so it is fetched again.
    d = w->data();
    if (k == CtlKind::ListBox) {
        int row = lbRowAt(d, p.y);
        if (row < static_cast<int>(d->items.size())) {
            // The double-click message only notifies; selecting is left to the plain button-down
            // message.
            if (!dbl)
                lbSelect(w, row, true);
            else if (d->style & LBS_NOTIFY)
                w->notifyParent(LBN_DBLCLK);
        }
    } else if (k == CtlKind::ListCtrl) {
        auto lc = static_cast<CListCtrl*>(w);
        int row = lc->HitTest(p);
        // A click on no row becomes -1, which makes lvClickSelect clear the selection.
        if (!dbl) lvClickSelect(lc, row >= 0 ? row : -1);
    } else if (k == CtlKind::TreeCtrl) {
        int row = (p.y) / CListCtrl::kRowHeight;
        std::vector<TreeNode*> vis;
        treeVisible(&d->root, vis);
        // The row number indexes the visible nodes in display order; clicks below the last row do
        // nothing.
        if (row >= 0 && row < static_cast<int>(vis.size()) && !dbl)
            treeSelect(static_cast<CTreeCtrl*>(w), vis[static_cast<size_t>(row)], TVC_BYMOUSE);
    }
}

// The release: a pressed button still under the focus is clicked; statics and lists notify.
void mouseUp(CWnd* w, WndData* d, CtlKind k, CPoint p)
{
    if (isButtonKind(k)) {
        bool was = d->pressed;
        // The mark is cleared before the click is carried out, so it is gone whether or not the
        // click counts, and nothing has to be written to the button after its handler ran.
        d->pressed = false;
        // A click needs all three: the press was accepted, the focus is still here, and the button
        // has not been disabled in between.
        if (was && CWnd::GetFocus() == w && w->IsWindowEnabled()) buttonClicked(w);
        return;
    }
    if ((k == CtlKind::Static || k == CtlKind::Picture) && (d->style & SS_NOTIFY)) {
        w->notifyParent(STN_CLICKED);
        return;
    }
    if (k == CtlKind::ListCtrl || k == CtlKind::TreeCtrl) {
        NMITEMACTIVATE nm;
        nm.hdr.code = NM_CLICK;
        if (k == CtlKind::ListCtrl) {
            nm.iItem = static_cast<CListCtrl*>(w)->HitTest(p);
            // A point beside the columns gives -1, which is reported as column 0.
            nm.iSubItem = std::max(0, lvColumnAt(d, p.x));
        }
        nm.ptAction = p;
        w->notifyParent(&nm.hdr);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
LRESULT CWnd::controlDefault(UINT msg, WPARAM w, LPARAM l)
{
    if (!d_) return 0;
    WndData* d = d_.get();
    const CtlKind k = d->kind;
    switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focusChanged(this, d, k, msg == WM_SETFOCUS);
        return 0;
    case WM_CHAR:
        controlChar(this, d, k, static_cast<UINT>(w));
        return 0;
    case WM_KEYDOWN:
        controlKeyDown(this, d, k, static_cast<UINT>(w));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        mouseDown(this, d, k, pointOf(l), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        mouseUp(this, d, k, pointOf(l));
        return 0;
    case BM_CLICK:
        if (isButtonKind(k)) {
            // A programmed click goes through the same press and release as the mouse, so it also
            // takes the focus and is lost if the focus or enabled test fails. The press may
            // destroy the button, hence the test before the release.
            SendMessage(WM_LBUTTONDOWN);
            if (d_) SendMessage(WM_LBUTTONUP);
        }
        return 0;
    case BM_SETCHECK:
        // Stores the state as given, without a notice and without clearing other radio buttons of
        // the group.
        d->check = static_cast<int>(w);
        return 0;
    case BM_GETCHECK:
        return d->check;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
CWnd* uiCreateFromTemplate(CWnd* parent, const DlgControl& c)
{
    if (!parent || !parent->data()) return nullptr;
    CWnd* w = makeControlObject(c.kind);
    DWORD style = WS_CHILD | WS_VISIBLE | c.style;
    bool interactive = c.kind != CtlKind::Static && c.kind != CtlKind::Picture && c.kind != CtlKind::GroupBox &&
                       c.kind != CtlKind::Header;
    // Controls that accept input become tab stops unless the template opts out; statics, pictures,
    // group boxes and headers don't get the style here.
    if (interactive && !(c.flags & CTLF_NOTABSTOP)) style |= WS_TABSTOP;
    if (c.flags & CTLF_HIDDEN) style &= ~WS_VISIBLE;
    if (c.flags & CTLF_DISABLED) style |= WS_DISABLED;
    switch (c.kind) {
    case CtlKind::CheckBox:
        // A check box, radio button or list control whose type bits are all zero gets a default
        // type; one that names its type keeps it.
        if (!(c.style & BS_TYPEMASK)) style |= BS_AUTOCHECKBOX;
        break;
    case CtlKind::RadioButton:
        if (!(c.style & BS_TYPEMASK)) style |= BS_AUTORADIOBUTTON;
        break;
    case CtlKind::GroupBox:
        style |= BS_GROUPBOX;
        break;
    case CtlKind::Picture:
        style |= SS_BITMAP;
        break;
    case CtlKind::ListCtrl:
        if (!(c.style & LVS_TYPEMASK)) style |= LVS_REPORT;
        break;
    default:
        break;
    }
    // The template gives a size, the rectangle needs edges; MapDialogRect then converts from
    // dialog units to pixels.
    CRect r(c.x, c.y, c.x + c.cx, c.y + c.cy);
    parent->MapDialogRect(&r);
    std::string text = c.text ? c.text : "";
    // A picture's template text is the number of its bitmap resource, not a caption, so it is
    // created with empty text.
    w->createData(c.kind, c.kind == CtlKind::Picture ? std::string() : text, style, r, parent, c.id);
    // From here the parent's owned list holds the object; the flag records that on the control.
    // Callers must not delete the returned pointer.
    parent->data()->owned.emplace_back(w);
    w->ownedByParent_ = true;
    if (c.kind == CtlKind::Picture && !text.empty()) {
        char* end = nullptr;
        long id = std::strtol(text.c_str(), &end, 10);
        // The bitmap loads only if the whole text is a number: "12" is taken, "12a" is not. The
        // empty test above is needed because strtol would also stop at the end of an empty text
        // and yield 0.
        if (end && *end == '\0') w->data()->bitmap = loadResourceBitmap(AfxGetResourceHandle(), static_cast<int>(id));
    }
    return w;
}

// ---------------------------------------------------------------------------------------
BOOL CStatic::Create(const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    CtlKind k = (style & SS_TYPEMASK) == SS_BITMAP ? CtlKind::Picture : CtlKind::Static;
    return CreateControl(k, text, style, rect, parent, id);
}
HBITMAP CStatic::SetBitmap(HBITMAP b)
{
    // Returns the bitmap set before, or null if there was none. The top left corner stays put when
    // the size follows the bitmap.
    if (!d_) return nullptr;
    HBITMAP old = d_->bitmap;
    d_->bitmap = std::move(b);
    // A picture without SS_REALSIZEIMAGE or SS_CENTERIMAGE takes the bitmap's size.
    if (d_->bitmap && !(d_->style & (SS_REALSIZEIMAGE | SS_CENTERIMAGE)))
        d_->rect =
            CRect(d_->rect.left, d_->rect.top, d_->rect.left + d_->bitmap->width, d_->rect.top + d_->bitmap->height);
    Invalidate();
    return old;
}
HBITMAP CStatic::GetBitmap() const { return d_ ? d_->bitmap : nullptr; }

// Derives the kind from the button type. Types not listed, push buttons among them, stay
// CtlKind::Button.
BOOL CButton::Create(const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    CtlKind k = CtlKind::Button;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        k = CtlKind::CheckBox;
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        k = CtlKind::RadioButton;
        break;
    case BS_GROUPBOX:
        k = CtlKind::GroupBox;
        break;
    default:
        break;
    }
    return CreateControl(k, text, style, rect, parent, id);
}
int CButton::GetCheck() const { return checkState(); }
void CButton::SetCheck(int c) { setCheckState(c); }
// Combines the check state in the low bits with 4 while pressed and 8 while focused: a checked
// button with the focus gives 1 | 8 = 9.
UINT CButton::GetState() const
{
    return static_cast<UINT>(checkState()) | (d_ && d_->pressed ? 4u : 0u) | (GetFocus() == this ? 8u : 0u);
}
HBITMAP CButton::SetBitmap(HBITMAP b)
{
    if (!d_) return nullptr;
    HBITMAP old = d_->bitmap;
    d_->bitmap = std::move(b);
    return old;
}
HBITMAP CButton::GetBitmap() const { return d_ ? d_->bitmap : nullptr; }
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
// Replaces only the low 16 bits, which hold the button's own styles; the window styles above them
// stay. The kind chosen in Create does not change with it.
void CButton::SetButtonStyle(UINT style, BOOL)
{
    if (d_) d_->style = (d_->style & 0xFFFF0000u) | (style & 0xFFFF);
}

// ---------------------------------------------------------------------------------------
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::Edit, "", style, rect, parent, id);
}
// Positions count code points. SetSel(0, -1) selects everything, since a negative end means the
// end of the text, and a negative start drops the selection and leaves the caret at its former
// end. Both are clamped, but a start behind the end is kept as given.
void CEdit::SetSel(int s, int e, BOOL)
{
    if (!d_) return;
    int n = codePoints(d_->text);
    if (s < 0) { // -1: remove the selection
        d_->selStart = d_->selEnd = std::clamp(d_->selEnd, 0, n);
        return;
    }
    if (e < 0) e = n;
    d_->selStart = std::clamp(s, 0, n);
    d_->selEnd = std::clamp(e, 0, n);
}
// Each half is sign-extended, so 0xFFFF arrives as -1 and keeps its special meaning.
void CEdit::SetSel(DWORD sel, BOOL ns) { SetSel(static_cast<short>(LOWORD(sel)), static_cast<short>(HIWORD(sel)), ns); }
// Returns the ends in ascending order whichever way the selection was stored, and 0, 0 without
// data.
void CEdit::GetSel(int& s, int& e) const
{
    s = d_ ? std::min(d_->selStart, d_->selEnd) : 0;
    e = d_ ? std::max(d_->selStart, d_->selEnd) : 0;
}
DWORD CEdit::GetSel() const
{
    int s, e;
    GetSel(s, e);
    return MAKELONG(static_cast<unsigned>(s), static_cast<unsigned>(e));
}
// Replaces the selection as typing does and sends the same two notices. Text refused by the limit
// changes nothing and sends nothing, not even EN_MAXTEXT.
void CEdit::ReplaceSel(const std::string& text, BOOL)
{
    if (!d_) return;
    if (editReplace(d_.get(), text)) {
        notifyParent(EN_UPDATE);
        if (d_) notifyParent(EN_CHANGE);
    }
}
void CEdit::Clear() { ReplaceSel(""); }
void CEdit::SetLimitText(UINT m)
{
    if (d_) d_->limit = static_cast<int>(m);
}
// An unset limit is reported as 30000, although editReplace treats 0 as no limit at all.
UINT CEdit::GetLimitText() const { return d_ ? static_cast<UINT>(d_->limit ? d_->limit : 30000) : 0; }
BOOL CEdit::SetReadOnly(BOOL ro)
{
    if (!d_) return FALSE;
    if (ro)
        d_->style |= ES_READONLY;
    else
        d_->style &= ~ES_READONLY;
    return TRUE;
}
BOOL CEdit::GetModify() const { return d_ && d_->modified; }
void CEdit::SetModify(BOOL m)
{
    if (d_) d_->modified = m;
}
// Counts line feeds plus one, so an empty text has one line and "a\r\nb" has two. Wrapping is not
// considered.
int CEdit::GetLineCount() const
{
    if (!d_) return 0;
    return 1 + static_cast<int>(std::count(d_->text.begin(), d_->text.end(), '\n'));
}
int CEdit::LineLength(int) const { return d_ ? codePoints(d_->text) : 0; }

// ---------------------------------------------------------------------------------------
namespace {
// Appends, or inserts by case-folded order when sorted, and returns the row used. List boxes and
// combo boxes share it.
int listAdd(WndData* d, const std::string& text, bool sorted)
{
    ListEntry e{text, 0, false};
    if (!sorted) {
        d->items.push_back(e);
        return static_cast<int>(d->items.size()) - 1;
    }
    std::string f = uiFoldCase(text);
    // The binary search relies on the items already being in folded order. upper_bound places a
    // new item behind equal ones, so duplicates keep the order in which they were added.
    auto it = std::upper_bound(d->items.begin(), d->items.end(), f,
                               [](const std::string& v, const ListEntry& x) { return v < uiFoldCase(x.text); });
    int idx = static_cast<int>(it - d->items.begin());
    d->items.insert(it, e);
    // An item inserted at or before the selected row pushes that row down by one; curSel follows,
    // so the same item stays selected.
    if (d->curSel >= idx) ++d->curSel;
    return idx;
}
// Any index out of range, -1 included, appends. The order of a sorted list is not consulted, and
// the row actually used is returned.
int listInsert(WndData* d, int index, const std::string& text)
{
    if (index < 0 || index > static_cast<int>(d->items.size())) index = static_cast<int>(d->items.size());
    d->items.insert(d->items.begin() + index, ListEntry{text, 0, false});
    if (d->curSel >= index) ++d->curSel;
    return index;
}
// Removes a row and returns how many are left. The index is unsigned, so a negative value arrives
// as a huge one and is refused.
int listDelete(WndData* d, UINT index)
{
    if (index >= d->items.size()) return LB_ERR;
    d->items.erase(d->items.begin() + index);
    int i = static_cast<int>(index);
    // Deleting the selected row leaves nothing selected; deleting one above it shifts curSel up.
    // With curSel 3, deleting row 1 gives 2.
    if (d->curSel == i)
        d->curSel = -1;
    else if (d->curSel > i)
        --d->curSel;
    // The caret may have stood on the last row, so it is pulled back to the new last one, or to 0
    // in an empty list.
    if (d->caret >= static_cast<int>(d->items.size())) d->caret = std::max(0, static_cast<int>(d->items.size()) - 1);
    return static_cast<int>(d->items.size());
}
// Searches from the row after start and wraps round, looking at start itself last: with 4 rows and
// start 2 the order is 3, 0, 1, 2. A start of -1 or one out of range begins at row 0. Case is
// ignored for both exact and prefix matches.
int listFind(const WndData* d, int start, const std::string& text, bool exact)
{
    int n = static_cast<int>(d->items.size());
    if (n == 0) return LB_ERR;
    std::string f = uiFoldCase(text);
    int from = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        std::string t = uiFoldCase(d->items[static_cast<size_t>(i)].text);
        if (exact ? t == f : t.rfind(f, 0) == 0) return i;
    }
    return LB_ERR;
}
} // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::ListBox, "", style, rect, parent, id);
}
int CListBox::AddString(const std::string& t) { return d_ ? listAdd(d_.get(), t, d_->style & LBS_SORT) : LB_ERR; }
int CListBox::InsertString(int i, const std::string& t) { return d_ ? listInsert(d_.get(), i, t) : LB_ERR; }
int CListBox::DeleteString(UINT i) { return d_ ? listDelete(d_.get(), i) : LB_ERR; }
void CListBox::ResetContent()
{
    if (!d_) return;
    d_->items.clear();
    d_->curSel = -1;
    d_->caret = 0;
    d_->topIndex = 0;
}
int CListBox::GetCount() const { return d_ ? static_cast<int>(d_->items.size()) : LB_ERR; }
// For multiple and extended selection the answer is the caret row, whether or not it is selected,
// because curSel has no such meaning there.
int CListBox::GetCurSel() const
{
    if (!d_) return LB_ERR;
    if (d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return d_->items.empty() ? LB_ERR : d_->caret;
    return d_->curSel;
}
// For single selection only. Any invalid index clears the selection, but only -1 counts as a
// deliberate request and returns LB_OKAY. The parent is not notified.
int CListBox::SetCurSel(int i)
{
    if (!d_ || (d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
    if (i < 0 || i >= static_cast<int>(d_->items.size())) {
        d_->curSel = -1;
        return i == -1 ? LB_OKAY : LB_ERR;
    }
    d_->curSel = d_->caret = i;
    return i;
}
int CListBox::GetSel(int i) const
{
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return LB_ERR;
    if (d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return d_->items[static_cast<size_t>(i)].selected ? 1 : 0;
    return d_->curSel == i ? 1 : 0;
}
// For multiple and extended selection only. An index of -1 applies sel to all rows and leaves the
// caret alone; a single row also becomes the caret.
int CListBox::SetSel(int i, BOOL sel)
{
    if (!d_ || !(d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
    if (i == -1) {
        for (auto& e : d_->items) e.selected = sel;
        return LB_OKAY;
    }
    if (i < 0 || i >= static_cast<int>(d_->items.size())) return LB_ERR;
    d_->items[static_cast<size_t>(i)].selected = sel;
    d_->caret = i;
    return LB_OKAY;
}
int CListBox::SelItemRange(BOOL sel, int first, int last)
{
    for (int i = first; i <= last; ++i) SetSel(i, sel);
    return LB_OKAY;
}
int CListBox::GetSelCount() const
{
    if (!d_ || !(d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
    return static_cast<int>(
        std::count_if(d_->items.begin(), d_->items.end(), [](const ListEntry& e) { return e.selected; }));
}
// Writes the selected rows in ascending order, at most max of them, and returns how many were
// written.
int CListBox::GetSelItems(int max, int* out) const
{
    if (!d_ || !out || !(d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
    int n = 0;
    for (size_t i = 0; i < d_->items.size() && n < max; ++i)
        if (d_->items[i].selected) out[n++] = static_cast<int>(i);
    return n;
}
// Returns the length in code points, so an empty item gives 0 and only a bad index gives LB_ERR. t
// is cleared first and never keeps an old value on failure.
int CListBox::GetText(int i, std::string& t) const
{
    t.clear();
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return LB_ERR;
    t = d_->items[static_cast<size_t>(i)].text;
    return codePoints(t);
}
int CListBox::GetTextLen(int i) const
{
    std::string t;
    return GetText(i, t);
}
int CListBox::FindString(int s, const std::string& t) const { return d_ ? listFind(d_.get(), s, t, false) : LB_ERR; }
int CListBox::FindStringExact(int s, const std::string& t) const
{
    return d_ ? listFind(d_.get(), s, t, true) : LB_ERR;
}
int CListBox::SelectString(int s, const std::string& t)
{
    int i = FindString(s, t);
    // FindString also returns LB_ERR when there is no data, so d_ can be used below this line.
    if (i < 0) return LB_ERR;
    if (d_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
        SetSel(i, TRUE);
    else
        SetCurSel(i);
    return i;
}
int CListBox::SetItemData(int i, DWORD_PTR v)
{
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return LB_ERR;
    d_->items[static_cast<size_t>(i)].data = v;
    return LB_OKAY;
}
// The error value is LB_ERR cast to the data type, so an item whose stored data equals it cannot
// be told from a failure.
DWORD_PTR CListBox::GetItemData(int i) const
{
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return static_cast<DWORD_PTR>(LB_ERR);
    return d_->items[static_cast<size_t>(i)].data;
}
int CListBox::GetTopIndex() const { return d_ ? d_->topIndex : 0; }
int CListBox::SetTopIndex(int i)
{
    // The lower bound of 1 lets index 0 succeed on an empty list.
    if (!d_ || i < 0 || i >= std::max(1, static_cast<int>(d_->items.size()))) return LB_ERR;
    d_->topIndex = i;
    return LB_OKAY;
}
int CListBox::GetCaretIndex() const { return d_ ? d_->caret : 0; }
int CListBox::SetCaretIndex(int i, BOOL)
{
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return LB_ERR;
    d_->caret = i;
    return LB_OKAY;
}

// ---------------------------------------------------------------------------------------
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::ComboBox, "", style, rect, parent, id);
}
int CComboBox::AddString(const std::string& t) { return d_ ? listAdd(d_.get(), t, d_->style & CBS_SORT) : CB_ERR; }
int CComboBox::InsertString(int i, const std::string& t) { return d_ ? listInsert(d_.get(), i, t) : CB_ERR; }
int CComboBox::DeleteString(UINT i) { return d_ ? listDelete(d_.get(), i) : CB_ERR; }
void CComboBox::ResetContent()
{
    if (!d_) return;
    d_->items.clear();
    d_->curSel = -1;
    if (isComboEditable(d_.get())) d_->text.clear();
}
int CComboBox::GetCount() const { return d_ ? static_cast<int>(d_->items.size()) : CB_ERR; }
int CComboBox::GetCurSel() const { return d_ ? d_->curSel : CB_ERR; }
// Selects an item and, in an editable combo box, copies its text into the edit part. An invalid
// index, -1 included, clears both and returns CB_ERR, so that result is expected when deselecting.
// No notice is sent.
int CComboBox::SetCurSel(int i)
{
    if (!d_) return CB_ERR;
    if (i < 0 || i >= static_cast<int>(d_->items.size())) {
        d_->curSel = -1;
        if (isComboEditable(d_.get())) d_->text.clear();
        return CB_ERR;
    }
    d_->curSel = i;
    if (isComboEditable(d_.get())) d_->text = d_->items[static_cast<size_t>(i)].text;
    return i;
}
int CComboBox::GetLBText(int i, std::string& t) const
{
    t.clear();
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return CB_ERR;
    t = d_->items[static_cast<size_t>(i)].text;
    return codePoints(t);
}
int CComboBox::GetLBTextLen(int i) const
{
    std::string t;
    return GetLBText(i, t);
}
int CComboBox::FindString(int s, const std::string& t) const { return d_ ? listFind(d_.get(), s, t, false) : CB_ERR; }
int CComboBox::FindStringExact(int s, const std::string& t) const
{
    return d_ ? listFind(d_.get(), s, t, true) : CB_ERR;
}
int CComboBox::SelectString(int s, const std::string& t)
{
    int i = FindString(s, t);
    if (i < 0) return CB_ERR;
    // Going through SetCurSel also updates the text of an editable combo box.
    return SetCurSel(i);
}
int CComboBox::SetItemData(int i, DWORD_PTR v)
{
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return CB_ERR;
    d_->items[static_cast<size_t>(i)].data = v;
    return 0;
}
DWORD_PTR CComboBox::GetItemData(int i) const
{
    if (!d_ || i < 0 || i >= static_cast<int>(d_->items.size())) return static_cast<DWORD_PTR>(CB_ERR);
    return d_->items[static_cast<size_t>(i)].data;
}
// Sets the same limit that editReplace checks when the user types; 0 means none.
BOOL CComboBox::LimitText(int m)
{
    if (!d_) return FALSE;
    d_->limit = m;
    return TRUE;
}
void CComboBox::ShowDropDown(BOOL) {}

// ---------------------------------------------------------------------------------------
BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::ScrollBar, "", style, rect, parent, id);
}
int CScrollBar::GetScrollPos() const { return d_ ? d_->pos : 0; }
int CScrollBar::SetScrollPos(int p, BOOL)
{
    if (!d_) return 0;
    int old = d_->pos;
    // The page takes up room at the end of the range, so the last position is rangeMax - (page -
    // 1): range 0..100 with page 10 stops at 91. A page of 0 or 1 leaves the full range.
    int maxPos = d_->rangeMax - std::max(0, d_->page - 1);
    // A page larger than the range would put maxPos below rangeMin; the inner max keeps the bounds
    // of clamp in order and pins the position to rangeMin.
    d_->pos = std::clamp(p, d_->rangeMin, std::max(d_->rangeMin, maxPos));
    return old;
}
void CScrollBar::GetScrollRange(int* a, int* b) const
{
    if (a) *a = d_ ? d_->rangeMin : 0;
    if (b) *b = d_ ? d_->rangeMax : 0;
}
void CScrollBar::SetScrollRange(int a, int b, BOOL)
{
    if (!d_) return;
    d_->rangeMin = a;
    d_->rangeMax = b;
    // Setting the current position again clamps it to the new range.
    SetScrollPos(d_->pos);
}
BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* si, BOOL)
{
    if (!d_ || !si) return FALSE;
    // Range and page must be stored before the position, because SetScrollPos clamps against both.
    // Without SIF_POS the current position is clamped again instead.
    if (si->fMask & SIF_RANGE) d_->rangeMin = si->nMin, d_->rangeMax = si->nMax;
    if (si->fMask & SIF_PAGE) d_->page = static_cast<int>(si->nPage);
    if (si->fMask & SIF_POS)
        SetScrollPos(si->nPos);
    else
        SetScrollPos(d_->pos);
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* si, UINT) const
{
    if (!d_ || !si) return FALSE;
    // All fields are filled whatever the mask asks for, and the track position is the same as the
    // current one.
    si->nMin = d_->rangeMin;
    si->nMax = d_->rangeMax;
    si->nPage = static_cast<UINT>(d_->page);
    si->nPos = d_->pos;
    si->nTrackPos = d_->pos;
    return TRUE;
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::Slider, "", style, rect, parent, id);
}
void CSliderCtrl::SetRange(int a, int b, BOOL)
{
    if (!d_) return;
    d_->rangeMin = a;
    d_->rangeMax = b;
    // The position follows the new range; max(a, b) keeps the bounds of clamp valid when b is
    // below a. Unlike the slider keys, this tells the parent nothing.
    d_->pos = std::clamp(d_->pos, a, std::max(a, b));
}
void CSliderCtrl::SetRangeMin(int a, BOOL r) { SetRange(a, GetRangeMax(), r); }
void CSliderCtrl::SetRangeMax(int b, BOOL r) { SetRange(GetRangeMin(), b, r); }
int CSliderCtrl::GetRangeMin() const { return d_ ? d_->rangeMin : 0; }
int CSliderCtrl::GetRangeMax() const { return d_ ? d_->rangeMax : 0; }
void CSliderCtrl::GetRange(int& a, int& b) const
{
    a = GetRangeMin();
    b = GetRangeMax();
}
int CSliderCtrl::GetPos() const { return d_ ? d_->pos : 0; }
void CSliderCtrl::SetPos(int p)
{
    if (d_) d_->pos = std::clamp(p, d_->rangeMin, std::max(d_->rangeMin, d_->rangeMax));
}
void CSliderCtrl::SetTicFreq(int f)
{
    if (d_) d_->ticFreq = f;
}
int CSliderCtrl::SetPageSize(int s)
{
    if (!d_) return 0;
    int o = d_->page;
    d_->page = s;
    return o;
}
int CSliderCtrl::SetLineSize(int s)
{
    if (!d_) return 0;
    int o = d_->lineSize;
    d_->lineSize = s;
    return o;
}

// ---------------------------------------------------------------------------------------
BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::Header, "", style, rect, parent, id);
}
int CHeaderCtrl::GetItemCount() const { return hd() ? static_cast<int>(hd()->columns.size()) : 0; }
// Inserts a column, taking only the fields named in the mask and leaving the others at their
// defaults. The position is clamped, so a large one appends and a negative one inserts at the
// front; the position used is returned.
int CHeaderCtrl::InsertItem(int pos, const HDITEM* it)
{
    if (!hd() || !it) return -1;
    LvColumnData c;
    if ((it->mask & HDI_TEXT) && it->pszText) c.title = it->pszText;
    if (it->mask & HDI_WIDTH) c.width = it->cxy;
    if (it->mask & HDI_FORMAT) c.fmt = it->fmt;
    pos = std::clamp(pos, 0, static_cast<int>(hd()->columns.size()));
    hd()->columns.insert(hd()->columns.begin() + pos, c);
    return pos;
}
BOOL CHeaderCtrl::DeleteItem(int pos)
{
    if (!hd() || pos < 0 || pos >= static_cast<int>(hd()->columns.size())) return FALSE;
    hd()->columns.erase(hd()->columns.begin() + pos);
    return TRUE;
}
BOOL CHeaderCtrl::GetItem(int pos, HDITEM* it) const
{
    if (!hd() || !it || pos < 0 || pos >= static_cast<int>(hd()->columns.size())) return FALSE;
    const LvColumnData& c = hd()->columns[static_cast<size_t>(pos)];
    if (it->mask & HDI_WIDTH) it->cxy = c.width;
    if (it->mask & HDI_FORMAT) it->fmt = c.fmt;
    if ((it->mask & HDI_TEXT) && it->pszText && it->cchTextMax > 0) {
        // strncpy writes no terminator when the title fills the buffer, so one byte is held back
        // and set explicitly: with cchTextMax 4, "Name" comes back as "Nam".
        std::strncpy(it->pszText, c.title.c_str(), static_cast<size_t>(it->cchTextMax) - 1);
        it->pszText[it->cchTextMax - 1] = '\0';
    }
    return TRUE;
}
// Changes only the fields named in the mask, so a caller can set a width without supplying the
// title.
BOOL CHeaderCtrl::SetItem(int pos, const HDITEM* it)
{
    if (!hd() || !it || pos < 0 || pos >= static_cast<int>(hd()->columns.size())) return FALSE;
    LvColumnData& c = hd()->columns[static_cast<size_t>(pos)];
    if (it->mask & HDI_WIDTH) c.width = it->cxy;
    if (it->mask & HDI_FORMAT) c.fmt = it->fmt;
    if ((it->mask & HDI_TEXT) && it->pszText) c.title = it->pszText;
    return TRUE;
}
BOOL CHeaderCtrl::GetItemRect(int pos, LPRECT r) const
{
    if (!hd() || !r || pos < 0 || pos >= static_cast<int>(hd()->columns.size())) return FALSE;
    // The left edge is the sum of the widths before pos: with widths 50 and 80, column 1 spans 50
    // to 130. Horizontal scrolling is not subtracted, and the height is that of the whole header.
    int left = 0;
    for (int i = 0; i < pos; ++i) left += hd()->columns[static_cast<size_t>(i)].width;
    *r = CRect(left, 0, left + hd()->columns[static_cast<size_t>(pos)].width, hd()->rect.Height());
    return TRUE;
}
