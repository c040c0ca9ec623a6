// List view (report) and tree controls, with in-place label editing.
#include <algorithm>
#include <cstring>

#include "ui/afxwin.h"
#include "ui/uiinternal.h"

using namespace uiint;

namespace {

// The edit box a list view or tree opens over a label: Enter ends, Escape cancels, leaving
// it ends; the owner then gets the end-of-edit notification.
class CLabelEdit : public CEdit {
public:
    // Asks for every key, so a dialog's keyboard handling does not take Enter and Escape before
    // OnChar sees them.
    UINT OnGetDlgCode() override { return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL; }
    void OnChar(UINT ch, UINT r, UINT f) override
    {
        if (ch == '\r') {
            finish(false);
            return;
        }
        // 27 is the Escape character. Neither it nor Enter is passed on to the edit box.
        if (ch == 27) {
            finish(true);
            return;
        }
        CEdit::OnChar(ch, r, f);
    }
    void OnKillFocus(CWnd* nw) override
    {
        // The base class handles the focus loss first, because finish can destroy this window.
        // Losing focus keeps the text, just as Enter does.
        CEdit::OnKillFocus(nw);
        finish(false);
    }
    // The one way out of an edit, shared by Enter, Escape, focus loss and beginLabelEdit. It
    // notifies the owner's parent, stores the text if the parent agrees, then destroys the box.
    void finish(bool cancel)
    {
        if (done_ || !d_) return;
        // Set before anything else, because the notification and the focus change below can both
        // lead back here through OnKillFocus. The second call then returns at once, and the parent
        // is told once per edit.
        done_ = true;
        CWnd* owner = d_->parent;
        // A local copy, so the text outlives whatever the parent's handler does to this window.
        // The notification points into this same buffer.
        std::string text = windowText();
        WndData* od = owner ? owner->data() : nullptr;
        // Detached before the parent is notified, so during the handler GetEditControl already
        // returns null.
        if (od) od->labelEdit = nullptr;
        if (od && owner->kind() == CtlKind::ListCtrl) {
            NMLVDISPINFO di;
            di.hdr.code = LVN_ENDLABELEDITW;
            di.item.mask = LVIF_TEXT;
            di.item.iItem = item_;
            // A null text pointer is how the parent learns that the edit was cancelled.
            di.item.pszText = cancel ? nullptr : text.data();
            di.item.cchTextMax = static_cast<int>(text.size());
            // A nonzero answer accepts the new label. The handler may have destroyed the control,
            // hence the isAlive test before the text is stored in column 0.
            LRESULT keep = owner->notifyParent(&di.hdr);
            if (keep && !cancel && CWnd::isAlive(owner)) static_cast<CListCtrl*>(owner)->SetItemText(item_, 0, text);
        } else if (od && owner->kind() == CtlKind::TreeCtrl) {
            NMTVDISPINFO di;
            di.hdr.code = TVN_ENDLABELEDITW;
            di.item.mask = TVIF_TEXT;
            di.item.hItem = node_;
            di.item.pszText = cancel ? nullptr : text.data();
            di.item.cchTextMax = static_cast<int>(text.size());
            LRESULT keep = owner->notifyParent(&di.hdr);
            if (keep && !cancel && CWnd::isAlive(owner)) static_cast<CTreeCtrl*>(owner)->SetItemText(node_, text);
        }
        if (d_) {
            // Focus goes back to the control only while the box still holds it. If the edit ended
            // because the user moved to another window, focus stays there.
            if (GetFocus() == this && owner && CWnd::isAlive(owner)) owner->SetFocus();
            DestroyWindow();
        }
    }
    // Row being edited in a list view; -1 when the owner is a tree.
    int item_ = -1;
    // Item being edited in a tree; null when the owner is a list view.
    TreeNode* node_ = nullptr;
    bool done_ = false;
};

// The image lists of list and tree controls (normal, small, state).
CImageList* swapImageList(WndData* d, CImageList* list, int type)
{
    // The type is used directly as an index, so only 0 to 2 are accepted. The previous list is
    // handed back, and neither list is freed here.
    if (!d || type < 0 || type > 2) return nullptr;
    CImageList* old = d->images[type];
    d->images[type] = list;
    return old;
}
CImageList* imageListOf(const WndData* d, int type) { return d && type >= 0 && type <= 2 ? d->images[type] : nullptr; }

} // namespace

namespace uiint {
// Opens the edit box over a row (list view) or a node (tree). Callers must have checked that the
// owner has its data and that the item exists. The result is null if the parent refuses with a
// nonzero answer or the control dies in the handler.
CEdit* beginLabelEdit(CWnd* owner, int item, TreeNode* node)
{
    WndData* od = owner->data();
    // A control has one label edit at a time. Starting another ends the open one as Enter would,
    // keeping its text if the parent accepts it.
    if (od->labelEdit && CWnd::isAlive(od->labelEdit)) static_cast<CLabelEdit*>(od->labelEdit)->finish(false);
    std::string text;
    CRect r;
    if (owner->kind() == CtlKind::ListCtrl) {
        auto lc = static_cast<CListCtrl*>(owner);
        NMLVDISPINFO di;
        di.hdr.code = LVN_BEGINLABELEDITW;
        di.item.iItem = item;
        // The parent gets a pointer into this local copy, and the same string later fills the box.
        text = lc->GetItemText(item, 0);
        di.item.pszText = text.data();
        if (owner->notifyParent(&di.hdr)) return nullptr;
        // LVIR_LABEL narrows the rectangle to the first column, so the box covers the label and
        // not the whole row.
        lc->GetItemRect(item, &r, LVIR_LABEL);
    } else {
        NMTVDISPINFO di;
        di.hdr.code = TVN_BEGINLABELEDITW;
        di.item.hItem = node;
        text = node->text;
        di.item.pszText = text.data();
        if (owner->notifyParent(&di.hdr)) return nullptr;
        r = CRect(0, 0, owner->data()->rect.Width(), CListCtrl::kRowHeight);
    }
    // The handler of the begin notification may have destroyed the control, so this is tested
    // before its data is used again.
    if (!CWnd::isAlive(owner)) return nullptr;
    auto* e = new CLabelEdit;
    e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, owner, 1);
    // From here the control's data holds the box in its owned list; the returned pointer is for
    // use only, and callers must not delete it.
    owner->data()->owned.emplace_back(e);
    e->item_ = item;
    e->node_ = node;
    e->data()->setText(text);
    od = owner->data();
    // Recorded, along with the item and text, before SetFocus, since a focus change can run
    // handlers that end the edit and need these values.
    od->labelEdit = e;
    e->SetFocus();
    // Selects the whole label, so typing replaces it.
    e->SetSel(0, -1);
    return e;
}
} // namespace uiint

// ---------------------------------------------------------------------------------------
BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::ListCtrl, "", style, rect, parent, id);
}
// The position is clamped: with three columns, 9 appends at index 3 and -2 inserts at 0. The
// return value is the index really used, and the last parameter is ignored.
int CListCtrl::InsertColumn(int col, const std::string& heading, int format, int width, int)
{
    if (!d_) return -1;
    col = std::clamp(col, 0, static_cast<int>(d_->columns.size()));
    // A negative width means the caller gave none, and the column gets 60.
    d_->columns.insert(d_->columns.begin() + col, LvColumnData{heading, format, width < 0 ? 60 : width});
    // Rows store texts only as far as they were set. Inserting at 1 turns {a, b} into {a, empty,
    // b}, while a row holding just {a} stays as it is, because a missing text reads as empty.
    for (LvRow& r : d_->rows)
        if (static_cast<int>(r.texts.size()) > col) r.texts.insert(r.texts.begin() + col, std::string());
    return col;
}
BOOL CListCtrl::DeleteColumn(int col)
{
    if (!d_ || col < 0 || col >= static_cast<int>(d_->columns.size())) return FALSE;
    d_->columns.erase(d_->columns.begin() + col);
    // Removes the column's text from rows that reach that far, so later texts keep lining up with
    // their columns. Shorter rows have nothing to remove.
    for (LvRow& r : d_->rows)
        if (static_cast<int>(r.texts.size()) > col) r.texts.erase(r.texts.begin() + col);
    return TRUE;
}
BOOL CListCtrl::GetColumn(int col, LVCOLUMN* c) const
{
    if (!d_ || !c || col < 0 || col >= static_cast<int>(d_->columns.size())) return FALSE;
    const LvColumnData& x = d_->columns[static_cast<size_t>(col)];
    // Only the fields named in the mask are filled in; the rest of the caller's structure is left
    // alone.
    if (c->mask & LVCF_FMT) c->fmt = x.fmt;
    if (c->mask & LVCF_WIDTH) c->cx = x.width;
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) {
        std::strncpy(c->pszText, x.title.c_str(), static_cast<size_t>(c->cchTextMax) - 1);
        // strncpy adds no terminator when it truncates, so one is written here. With cchTextMax 4,
        // the heading "Name" comes back as "Nam".
        c->pszText[c->cchTextMax - 1] = '\0';
    }
    return TRUE;
}
int CListCtrl::GetColumnWidth(int col) const
{
    if (!d_ || col < 0 || col >= static_cast<int>(d_->columns.size())) return 0;
    return d_->columns[static_cast<size_t>(col)].width;
}
BOOL CListCtrl::SetColumnWidth(int col, int width)
{
    if (!d_ || col < 0 || col >= static_cast<int>(d_->columns.size())) return FALSE;
    // Any negative width asks for a fitted column: the widest of the heading and all its cells,
    // plus 12. In an owner-data list each cell is fetched from the parent, so this costs one
    // notification per row.
    if (width < 0) {
        int w = textWidth(d_->columns[static_cast<size_t>(col)].title);
        for (int i = 0; i < GetItemCount(); ++i) w = std::max(w, textWidth(GetItemText(i, col)));
        width = w + 12;
    }
    d_->columns[static_cast<size_t>(col)].width = width;
    return TRUE;
}
CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    if (!d_) return nullptr;
    // Attached on each call, so the returned header refers to this list. The header is a member of
    // the list and lives as long as it does.
    header_.attachToList(this);
    return &header_;
}
// An index out of range is clamped, so a large one appends. Rows from the insertion point on move
// up by one, and the return value is the real index. The new row holds text for column 0 only.
int CListCtrl::InsertItem(int item, const std::string& text, int image)
{
    if (!d_) return -1;
    item = std::clamp(item, 0, static_cast<int>(d_->rows.size()));
    LvRow r;
    r.texts.push_back(text);
    r.image = image;
    d_->rows.insert(d_->rows.begin() + item, r);
    return item;
}
int CListCtrl::InsertItem(const LVITEM* it)
{
    if (!it) return -1;
    // Fields missing from the mask get defaults: an empty label and image -1.
    int i = InsertItem(it->iItem, (it->mask & LVIF_TEXT) && it->pszText ? it->pszText : "",
                       (it->mask & LVIF_IMAGE) ? it->iImage : -1);
    if (i >= 0 && (it->mask & LVIF_PARAM)) d_->rows[static_cast<size_t>(i)].data = static_cast<DWORD_PTR>(it->lParam);
    if (i >= 0 && (it->mask & LVIF_STATE)) d_->rows[static_cast<size_t>(i)].state = it->state & it->stateMask;
    return i;
}
BOOL CListCtrl::DeleteItem(int item)
{
    if (!d_ || item < 0 || item >= static_cast<int>(d_->rows.size())) return FALSE;
    d_->rows.erase(d_->rows.begin() + item);
    return TRUE;
}
// Also resets the scroll position and the owner-data count. Columns are kept.
BOOL CListCtrl::DeleteAllItems()
{
    if (!d_) return FALSE;
    d_->rows.clear();
    d_->topIndex = 0;
    d_->ownerDataCount = 0;
    return TRUE;
}
int CListCtrl::GetItemCount() const
{
    // In an owner-data list the count is the one set by SetItemCount; otherwise it is the number
    // of stored rows.
    if (!d_) return 0;
    return (d_->style & LVS_OWNERDATA) ? d_->ownerDataCount : static_cast<int>(d_->rows.size());
}
// Takes effect only with LVS_OWNERDATA. For an ordinary list it returns TRUE and changes nothing.
BOOL CListCtrl::SetItemCount(int count)
{
    if (!d_ || count < 0) return FALSE;
    if (d_->style & LVS_OWNERDATA) {
        d_->ownerDataCount = count;
        d_->rows.resize(static_cast<size_t>(count)); // selection state per row
    }
    return TRUE;
}
BOOL CListCtrl::SetItemText(int item, int sub, const std::string& text)
{
    if (!d_ || item < 0 || item >= static_cast<int>(d_->rows.size()) || sub < 0) return FALSE;
    auto& t = d_->rows[static_cast<size_t>(item)].texts;
    // Grows the row with empty texts up to the column asked for: setting column 3 in a row with
    // one text leaves columns 1 and 2 empty.
    if (static_cast<int>(t.size()) <= sub) t.resize(static_cast<size_t>(sub) + 1);
    t[static_cast<size_t>(sub)] = text;
    return TRUE;
}
std::string CListCtrl::GetItemText(int item, int sub) const
{
    if (!d_ || item < 0 || sub < 0) return {};
    // The texts of an owner-data list belong to the parent, which is asked for each cell as it is
    // needed.
    if (d_->style & LVS_OWNERDATA) {
        if (item >= d_->ownerDataCount || !d_->parent) return {};
        char buf[1024] = {};
        NMLVDISPINFO di;
        di.hdr.code = LVN_GETDISPINFOW;
        di.item.mask = LVIF_TEXT;
        di.item.iItem = item;
        di.item.iSubItem = sub;
        // The handler may write into this buffer or point pszText at a string of its own, so the
        // result is read through pszText. The buffer starts zeroed, which makes an unanswered
        // request read as empty.
        di.item.pszText = buf;
        di.item.cchTextMax = sizeof buf;
        const_cast<CListCtrl*>(this)->notifyParent(&di.hdr);
        buf[sizeof buf - 1] = '\0';
        return di.item.pszText ? std::string(di.item.pszText) : std::string();
    }
    if (item >= static_cast<int>(d_->rows.size())) return {};
    const auto& t = d_->rows[static_cast<size_t>(item)].texts;
    return sub < static_cast<int>(t.size()) ? t[static_cast<size_t>(sub)] : std::string();
}
// Copies at most size - 1 characters, terminates the buffer and returns the length copied without
// the terminator.
int CListCtrl::GetItemText(int item, int sub, char* buf, int size) const
{
    if (!buf || size <= 0) return 0;
    std::string t = GetItemText(item, sub);
    std::strncpy(buf, t.c_str(), static_cast<size_t>(size) - 1);
    buf[size - 1] = '\0';
    return static_cast<int>(std::strlen(buf));
}
BOOL CListCtrl::GetItem(LVITEM* it) const
{
    if (!d_ || !it || it->iItem < 0 || it->iItem >= static_cast<int>(d_->rows.size())) return FALSE;
    const LvRow& r = d_->rows[static_cast<size_t>(it->iItem)];
    if (it->mask & LVIF_IMAGE) it->iImage = r.image;
    if (it->mask & LVIF_PARAM) it->lParam = static_cast<LPARAM>(r.data);
    if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
    if ((it->mask & LVIF_TEXT) && it->pszText) GetItemText(it->iItem, it->iSubItem, it->pszText, it->cchTextMax);
    return TRUE;
}
BOOL CListCtrl::SetItem(const LVITEM* it)
{
    if (!d_ || !it || it->iItem < 0 || it->iItem >= static_cast<int>(d_->rows.size())) return FALSE;
    LvRow& r = d_->rows[static_cast<size_t>(it->iItem)];
    if (it->mask & LVIF_IMAGE) r.image = it->iImage;
    if (it->mask & LVIF_PARAM) r.data = static_cast<DWORD_PTR>(it->lParam);
    // Bits inside stateMask take the new value and the others are kept: state 3 with mask 2 and
    // new value 0 becomes 1.
    if (it->mask & LVIF_STATE) r.state = (r.state & ~it->stateMask) | (it->state & it->stateMask);
    if ((it->mask & LVIF_TEXT) && it->pszText) SetItemText(it->iItem, it->iSubItem, it->pszText);
    return TRUE;
}
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    if (!d_) return FALSE;
    // Index -1 applies the change to all rows at once.
    if (item == -1) {
        for (LvRow& r : d_->rows) r.state = (r.state & ~mask) | (state & mask);
        return TRUE;
    }
    if (item < 0 || item >= static_cast<int>(d_->rows.size())) return FALSE;
    LvRow& r = d_->rows[static_cast<size_t>(item)];
    // With single selection, selecting a row first clears the bit on all rows; the line below then
    // sets it on this one. Changes that do not select leave the other rows alone.
    if ((state & mask & LVIS_SELECTED) && (d_->style & LVS_SINGLESEL))
        for (LvRow& o : d_->rows) o.state &= ~LVIS_SELECTED;
    r.state = (r.state & ~mask) | (state & mask);
    return TRUE;
}
UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    if (!d_ || item < 0 || item >= static_cast<int>(d_->rows.size())) return 0;
    return d_->rows[static_cast<size_t>(item)].state & mask;
}
BOOL CListCtrl::SetItemData(int item, DWORD_PTR v)
{
    if (!d_ || item < 0 || item >= static_cast<int>(d_->rows.size())) return FALSE;
    d_->rows[static_cast<size_t>(item)].data = v;
    return TRUE;
}
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    if (!d_ || item < 0 || item >= static_cast<int>(d_->rows.size())) return 0;
    return d_->rows[static_cast<size_t>(item)].data;
}
// Searches the rows after start, so -1 begins at the first row and passing the last result
// continues from there. If both selected and focused are asked for, a row with either one matches.
int CListCtrl::GetNextItem(int start, UINT flags) const
{
    if (!d_) return -1;
    int n = static_cast<int>(d_->rows.size());
    for (int i = std::max(0, start + 1); i < n; ++i) {
        UINT s = d_->rows[static_cast<size_t>(i)].state;
        // LVNI_ALL is zero, so it has to be compared; a bit test could not detect it.
        if (flags == LVNI_ALL || ((flags & LVNI_SELECTED) && (s & LVIS_SELECTED)) ||
            ((flags & LVNI_FOCUSED) && (s & LVIS_FOCUSED)))
            return i;
    }
    return -1;
}
UINT CListCtrl::GetSelectedCount() const
{
    if (!d_) return 0;
    return static_cast<UINT>(
        std::count_if(d_->rows.begin(), d_->rows.end(), [](const LvRow& r) { return r.state & LVIS_SELECTED; }));
}
// The selection mark has no field of its own: it is the first row with the focused bit.
int CListCtrl::GetSelectionMark() const { return GetNextItem(-1, LVNI_FOCUSED); }
int CListCtrl::SetSelectionMark(int item)
{
    int old = GetSelectionMark();
    // Cleared on all rows first, so that for a valid index the new row is the only one with the
    // bit and GetSelectionMark finds it.
    SetItemState(-1, 0, LVIS_FOCUSED);
    SetItemState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    return old;
}
CImageList* CListCtrl::SetImageList(CImageList* list, int type) { return swapImageList(d_.get(), list, type); }
CImageList* CListCtrl::GetImageList(int type) const { return imageListOf(d_.get(), type); }
DWORD CListCtrl::SetExtendedStyle(DWORD s)
{
    if (!d_) return 0;
    DWORD o = d_->lvExStyle;
    d_->lvExStyle = s;
    return o;
}
DWORD CListCtrl::GetExtendedStyle() const { return d_ ? d_->lvExStyle : 0; }
int CListCtrl::GetTopIndex() const { return d_ ? d_->topIndex : 0; }
int CListCtrl::GetCountPerPage() const
{
    if (!d_) return 0;
    // Counts whole rows below the header. The minimum of 1 keeps the arithmetic in EnsureVisible
    // working when the control is too low for a single row.
    return std::max(1, (d_->rect.Height() - kHeaderHeight) / kRowHeight);
}
// Scrolls no further than needed. With 10 rows per page and top row 0, item 12 gives top row 3,
// showing 3 to 12; an item above the view becomes the top row.
BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    if (!d_ || item < 0 || item >= GetItemCount()) return FALSE;
    int per = GetCountPerPage();
    if (item < d_->topIndex)
        d_->topIndex = item;
    else if (item >= d_->topIndex + per)
        d_->topIndex = item - per + 1;
    return TRUE;
}
BOOL CListCtrl::GetItemRect(int item, LPRECT r, UINT code) const
{
    if (!d_ || !r || item < 0 || item >= GetItemCount()) return FALSE;
    int total = 0;
    for (const auto& c : d_->columns) total += c.width;
    // Coordinates follow the scroll position, so rows above the top one get a top edge less than
    // kHeaderHeight. With columns of 100 and 50 and hScroll 30, a row runs from -30 to 120.
    int top = kHeaderHeight + (item - d_->topIndex) * kRowHeight;
    int left = -d_->hScroll;
    *r = CRect(left, top, left + total, top + kRowHeight);
    if (code == LVIR_LABEL && !d_->columns.empty()) r->right = left + d_->columns[0].width;
    return TRUE;
}
// Takes the vertical extent from GetItemRect and the horizontal one from the column widths: with
// widths 100 and 50 and no scrolling, column 1 spans 100 to 150. The rectangle may already be
// overwritten when the result is FALSE.
BOOL CListCtrl::GetSubItemRect(int item, int sub, int area, CRect& rect) const
{
    if (!GetItemRect(item, &rect, static_cast<UINT>(area)) || sub < 0 || sub >= static_cast<int>(d_->columns.size()))
        return FALSE;
    int left = rect.left;
    for (int c = 0; c < sub; ++c) left += d_->columns[static_cast<size_t>(c)].width;
    rect.left = left;
    rect.right = left + d_->columns[static_cast<size_t>(sub)].width;
    return TRUE;
}
int CListCtrl::HitTest(CPoint p, UINT* flags) const
{
    // Set up front, so a point beside the columns returns -1 with this flag still in place.
    if (flags) *flags = LVHT_NOWHERE;
    if (!d_) return -1;
    if (p.y < kHeaderHeight) {
        if (flags) *flags = LVHT_ABOVE;
        return -1;
    }
    // The reverse of the row formula in GetItemRect; the two must change together.
    int row = d_->topIndex + (p.y - kHeaderHeight) / kRowHeight;
    int total = 0;
    for (const auto& c : d_->columns) total += c.width;
    if (row < 0 || row >= GetItemCount()) {
        if (flags) *flags = LVHT_BELOW;
        return -1;
    }
    if (p.x < -d_->hScroll || p.x >= total - d_->hScroll) return -1;
    if (flags) *flags = LVHT_ONITEMLABEL;
    return row;
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    if (!info) return -1;
    info->iItem = HitTest(CPoint(info->pt), &info->flags);
    return info->iItem;
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const
{
    if (!info || !d_) return -1;
    info->iItem = HitTest(CPoint(info->pt), &info->flags);
    info->iSubItem = 0;
    // Walks the column edges to find the one holding x. Each column includes its left edge but not
    // its right, so a point on a border belongs to the column after it.
    if (info->iItem >= 0) {
        int left = -d_->hScroll;
        for (size_t c = 0; c < d_->columns.size(); ++c) {
            if (info->pt.x >= left && info->pt.x < left + d_->columns[c].width) info->iSubItem = static_cast<int>(c);
            left += d_->columns[c].width;
        }
    }
    return info->iItem;
}
BOOL CListCtrl::Scroll(CSize s)
{
    if (!d_) return FALSE;
    d_->hScroll = std::max(0, d_->hScroll + s.cx);
    int n = GetItemCount();
    // The vertical distance is in pixels and is cut to whole rows, so less than one row height
    // moves nothing. The inner max keeps the range valid for an empty list.
    d_->topIndex = std::clamp(d_->topIndex + s.cy / kRowHeight, 0, std::max(0, n - 1));
    return TRUE;
}
BOOL CListCtrl::RedrawItems(int, int)
{
    // The row range is not used; the whole control is invalidated.
    Invalidate();
    return TRUE;
}
BOOL CListCtrl::Update(int)
{
    Invalidate();
    return TRUE;
}
CEdit* CListCtrl::EditLabel(int item)
{
    if (!d_ || item < 0 || item >= GetItemCount()) return nullptr;
    SetFocus();
    // Moving the focus can run handlers that destroy this control, so its data is tested again.
    if (!d_) return nullptr;
    return beginLabelEdit(this, item, nullptr);
}
CEdit* CListCtrl::GetEditControl() const
{
    return d_ && CWnd::isAlive(d_->labelEdit) ? static_cast<CEdit*>(d_->labelEdit) : nullptr;
}
// A position is the row index plus one, which leaves 0 free to mean that there is none.
CListCtrl::POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    return i < 0 ? 0 : i + 1;
}
// Returns the row at pos and moves pos to the next selected one. With rows 2 and 5 selected, pos
// goes 3, 6, 0 and the calls return 2, then 5. Call it only while pos is nonzero. Deleting rows in
// the loop shifts the indexes that pos relies on.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int cur = static_cast<int>(pos) - 1;
    int next = GetNextItem(cur, LVNI_SELECTED);
    pos = next < 0 ? 0 : next + 1;
    return cur;
}

// ---------------------------------------------------------------------------------------
BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(CtlKind::TreeCtrl, "", style, rect, parent, id);
}

namespace {
// These handles are markers, not nodes, and must not be dereferenced.
bool isSpecial(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }
bool treeContains(const TreeNode* root, const TreeNode* n)
{
    if (!n || isSpecial(const_cast<HTREEITEM>(n))) return false;
    // Climbs the parent links, so a node counts as contained in itself. The links are read from
    // the node, so the handle must refer to a node that still exists.
    for (const TreeNode* p = n; p; p = p->parent)
        if (p == root) return true;
    return false;
}
} // namespace

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(text, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int image, int selImage, HTREEITEM parent, HTREEITEM after)
{
    if (!d_) return nullptr;
    // Top-level items are children of a hidden root node; TVI_ROOT and null both stand for it.
    TreeNode* p = (parent == TVI_ROOT || !parent) ? &d_->root : parent;
    if (p != &d_->root && !treeContains(&d_->root, p)) return nullptr;
    auto n = std::make_unique<TreeNode>();
    n->text = text;
    n->image = image;
    n->selImage = selImage;
    n->parent = p;
    // Taken before the node is moved into the child list. It serves as the item's handle, and
    // stays valid when siblings come and go because the list holds pointers to nodes.
    TreeNode* raw = n.get();
    auto& ch = p->children;
    if (after == TVI_FIRST)
        ch.insert(ch.begin(), std::move(n));
    else if (after == TVI_SORT) {
        // Goes before the first child with a greater label, ignoring case, so equal labels keep
        // insertion order. This gives a sorted result only if the children were already in order.
        auto it = std::find_if(ch.begin(), ch.end(), [&](const auto& c) { return uiCompareNoCase(c->text, text) > 0; });
        ch.insert(it, std::move(n));
    } else if (after == TVI_LAST || !after)
        ch.push_back(std::move(n));
    else {
        auto it = std::find_if(ch.begin(), ch.end(), [&](const auto& c) { return c.get() == after; });
        // If the given sibling is not a child of this parent, the item is appended.
        ch.insert(it == ch.end() ? ch.end() : it + 1, std::move(n));
    }
    return raw;
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (!d_) return FALSE;
    if (item == TVI_ROOT) return DeleteAllItems();
    if (!treeContains(&d_->root, item) || item == &d_->root) return FALSE;
    // Must come before the erase: it climbs from the selected node through parents that the erase
    // frees. It also covers a selection deeper inside the deleted branch.
    if (treeContains(item, d_->treeSel)) d_->treeSel = nullptr;
    auto& ch = item->parent->children;
    ch.erase(std::remove_if(ch.begin(), ch.end(), [&](const auto& c) { return c.get() == item; }), ch.end());
    return TRUE;
}
BOOL CTreeCtrl::DeleteAllItems()
{
    if (!d_) return FALSE;
    d_->root.children.clear();
    d_->treeSel = nullptr;
    return TRUE;
}
HTREEITEM CTreeCtrl::GetRootItem() const
{
    return d_ && !d_->root.children.empty() ? d_->root.children.front().get() : nullptr;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (!d_) return nullptr;
    TreeNode* p = (item == TVI_ROOT || !item) ? &d_->root : item;
    if (p != &d_->root && !treeContains(&d_->root, p)) return nullptr;
    return p->children.empty() ? nullptr : p->children.front().get();
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!d_ || !treeContains(&d_->root, item) || !item->parent) return nullptr;
    auto& ch = item->parent->children;
    for (size_t i = 0; i + 1 < ch.size(); ++i)
        if (ch[i].get() == item) return ch[i + 1].get();
    return nullptr;
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    if (!d_ || !treeContains(&d_->root, item) || !item->parent) return nullptr;
    auto& ch = item->parent->children;
    for (size_t i = 1; i < ch.size(); ++i)
        if (ch[i].get() == item) return ch[i - 1].get();
    return nullptr;
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    if (!d_ || !treeContains(&d_->root, item)) return nullptr;
    // The hidden root is not shown to callers, so a top-level item reports no parent.
    return item->parent == &d_->root ? nullptr : item->parent;
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    switch (code) {
    case TVGN_ROOT:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(item);
    case TVGN_PARENT:
        return GetParentItem(item);
    case TVGN_CHILD:
        return GetChildItem(item);
    case TVGN_CARET:
        return GetSelectedItem();
    default:
        return nullptr;
    }
}
HTREEITEM CTreeCtrl::GetSelectedItem() const { return d_ ? d_->treeSel : nullptr; }
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    return d_ && treeContains(&d_->root, item) && !item->children.empty();
}
std::string CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return d_ && treeContains(&d_->root, item) ? item->text : std::string();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, const std::string& t)
{
    if (!d_ || !treeContains(&d_->root, item)) return FALSE;
    item->text = t;
    return TRUE;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const { return d_ && treeContains(&d_->root, item) ? item->data : 0; }
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR v)
{
    if (!d_ || !treeContains(&d_->root, item)) return FALSE;
    item->data = v;
    return TRUE;
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& img, int& sel) const
{
    if (!d_ || !treeContains(&d_->root, item)) return FALSE;
    img = item->image;
    sel = item->selImage;
    return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int img, int sel)
{
    if (!d_ || !treeContains(&d_->root, item)) return FALSE;
    item->image = img;
    item->selImage = sel;
    return TRUE;
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    return d_ && treeContains(&d_->root, item) ? item->state & mask : 0;
}
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    if (!d_ || !treeContains(&d_->root, item)) return FALSE;
    item->state = (item->state & ~mask) | (state & mask);
    return TRUE;
}
// Null clears the selection. Selecting the current item again succeeds without notifying anyone.
BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    if (!d_ || (item && !treeContains(&d_->root, item))) return FALSE;
    if (d_->treeSel == item) return TRUE;
    // A selection made by the program still notifies the parent (action unknown).
    NMTREEVIEW nm;
    nm.action = TVC_UNKNOWN;
    nm.itemOld.hItem = d_->treeSel;
    nm.itemNew.hItem = item;
    nm.itemNew.lParam = item ? static_cast<LPARAM>(item->data) : 0;
    nm.hdr.code = TVN_SELCHANGING;
    // The parent can veto the change with a nonzero answer; nothing has been modified yet at this
    // point.
    if (notifyParent(&nm.hdr)) return FALSE;
    // The handler may have destroyed the control.
    if (!d_) return FALSE;
    if (d_->treeSel) d_->treeSel->state &= ~TVIS_SELECTED;
    d_->treeSel = item;
    if (item) {
        item->state |= TVIS_SELECTED;
        // Expands all ancestors so the new item is not hidden in a collapsed branch. No expand
        // notification is sent for them.
        for (TreeNode* p = item->parent; p && p != &d_->root; p = p->parent) p->state |= TVIS_EXPANDED;
    }
    // Sent once the new state is complete, so a handler that calls GetSelectedItem sees the new
    // item. Its answer is ignored.
    nm.hdr.code = TVN_SELCHANGED;
    notifyParent(&nm.hdr);
    return TRUE;
}
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (!d_ || !treeContains(&d_->root, item)) return FALSE;
    if (code == TVE_EXPAND)
        item->state |= TVIS_EXPANDED;
    else if (code == TVE_COLLAPSE)
        item->state &= ~TVIS_EXPANDED;
    else if (code == TVE_TOGGLE)
        item->state ^= TVIS_EXPANDED;
    return TRUE;
}
BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    if (!d_) return FALSE;
    TreeNode* p = (item == TVI_ROOT || !item) ? &d_->root : item;
    // Sorts direct children only, ignoring case; equal labels keep their order. Only the owning
    // pointers move, so handles remain valid.
    std::stable_sort(p->children.begin(), p->children.end(),
                     [](const auto& a, const auto& b) { return uiCompareNoCase(a->text, b->text) < 0; });
    return TRUE;
}
UINT CTreeCtrl::GetCount() const
{
    if (!d_) return 0;
    // Counts all descendants at every depth, collapsed ones included. The hidden root is not
    // counted. A std::function is used because the lambda has to call itself.
    std::function<UINT(const TreeNode&)> count = [&](const TreeNode& n) {
        UINT c = 0;
        for (auto& k : n.children) c += 1 + count(*k);
        return c;
    };
    return count(d_->root);
}
CImageList* CTreeCtrl::SetImageList(CImageList* list, int type) { return swapImageList(d_.get(), list, type); }
CImageList* CTreeCtrl::GetImageList(int type) const { return imageListOf(d_.get(), type); }
CEdit* CTreeCtrl::EditLabel(HTREEITEM item)
{
    if (!d_ || !treeContains(&d_->root, item)) return nullptr;
    SetFocus();
    if (!d_) return nullptr;
    return beginLabelEdit(this, -1, item);
}
CEdit* CTreeCtrl::GetEditControl() const
{
    return d_ && CWnd::isAlive(d_->labelEdit) ? static_cast<CEdit*>(d_->labelEdit) : nullptr;
}
HTREEITEM CTreeCtrl::findItem(const std::string& path) const
{
    if (!d_) return nullptr;
    // A path "a/b/c" from the top, else the first item (depth first) with that label.
    TreeNode* cur = &d_->root;
    size_t start = 0;
    // Only text with a slash is tried as a path.
    bool ok = path.find('/') != std::string::npos;
    // For "a/b" the first pass looks up "a" at the top level and the second looks up "b" among its
    // children. Labels must match exactly, and among equal siblings the first is taken with no
    // going back to try the others.
    while (ok && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        TreeNode* next = nullptr;
        for (auto& c : cur->children)
            if (c->text == part) {
                next = c.get();
                break;
            }
        if (!next) {
            // A failed path still goes on to the label search below, which uses the whole string,
            // so a label that itself contains a slash can be found.
            ok = false;
            break;
        }
        cur = next;
        start = end + 1;
        if (end == path.size()) break;
    }
    if (ok && cur != &d_->root) return cur;
    std::function<TreeNode*(TreeNode*)> find = [&](TreeNode* n) -> TreeNode* {
        for (auto& c : n->children) {
            // An item is tested before its children, and its whole branch before its next sibling.
            if (c->text == path) return c.get();
            if (TreeNode* f = find(c.get())) return f;
        }
        return nullptr;
    };
    return find(&d_->root);
}
