/*
 * Lets the user edit list cells in place. A double click is mapped to a row and column, and
 * editCell lays an edit box over that cell; while the user types, the box sends its text to the
 * list's parent, which is responsible for storing it. The box lives until it loses the focus, then
 * destroys its window and itself. The type column is the exception: a modal chooser supplies the
 * text and the list writes the cell directly.
 */
#include "common/edit_listctrl.h"

#include <algorithm>

#include "resources/projectdata_dialogs.h"

namespace {

constexpr int kMinEditableWidth = 5;
constexpr int kValueColumn = 1;
constexpr int kTypeColumn = 3;

int columnCount(CListCtrl& list)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    return header ? header->GetItemCount() : 0;
}

// Length in characters of UTF-8 text.
int characterCount(const std::string& text)
{
    // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte accented letter
    // counts as one.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

CEditOnReport* CEditListCtrl::editCell(int row, int column, UINT id)
{
    // The row must be scrolled into view before its rectangle is read below.
    if (!EnsureVisible(row, TRUE)) return nullptr;
    if (column < 0 || column >= columnCount(*this)) return nullptr;
    const int width = GetColumnWidth(column);
    if (width < kMinEditableWidth) return nullptr;
    int offset = 0;
    for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);

    CRect rowRect, client;
    GetItemRect(row, &rowRect, LVIR_BOUNDS);
    GetClientRect(&client);
    // left + offset is the cell's x in the client area. When that lies outside, the list scrolls
    // by the same amount and rowRect follows: left 0 and offset 350 in a client 300 wide make left
    // -350, so the cell starts at 0.
    if (rowRect.left + offset < 0 || rowRect.left + offset > client.right) {
        const int shift = rowRect.left + offset;
        Scroll(CSize(shift, 0));
        rowRect.left -= shift;
    }

    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    LVCOLUMN col;
    col.mask = LVCF_FMT;
    GetColumn(column, &col);
    if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        style |= ES_RIGHT;
    else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        style |= ES_CENTER;

    // A cell from 50 to 150 gets a box from 54 to 151, cut at the client's right edge.
    CRect edit(rowRect.left + offset + 4, rowRect.top, 0, rowRect.bottom);
    edit.right = std::min<int>(client.right, edit.left + width - 3);

    auto* box = new CEditOnReport(row, column, GetItemText(row, column));
    if (!box->Create(style, edit, this, id)) {
        delete box;
        return nullptr;
    }
    // From here the box deletes itself when it loses the focus, so callers must not delete the
    // returned pointer or keep it beyond that.
    box->start();
    return box;
}

int CEditListCtrl::hitTestCell(CPoint point, int& column) const
{
    column = 0;
    int row = HitTest(point);
    // Outside report view there are no columns, so the plain hit test answers with column 0.
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return row;
    auto* self = const_cast<CEditListCtrl*>(this);
    const int columns = columnCount(*self);
    // One row more than a full page is examined, which takes in a partly visible last row.
    const int last = std::min(GetTopIndex() + GetCountPerPage(), GetItemCount() - 1);
    for (row = GetTopIndex(); row <= last; ++row) {
        CRect r;
        GetItemRect(row, &r, LVIR_BOUNDS);
        if (!r.PtInRect(point)) continue;
        int left = r.left;
        for (int c = 0; c < columns; ++c) {
            const int width = GetColumnWidth(c);
            // Both borders count, so a point on a shared one goes to the left column: with two
            // widths of 50 from left 0, x 50 gives column 0.
            if (point.x >= left && point.x <= left + width) {
                column = c;
                return row;
            }
            left += width;
        }
    }
    return -1;
}

bool CEditListCtrl::cellUnder(CPoint point, int& row, int& column)
{
    row = hitTestCell(point, column);
    return row >= 0;
}

void CEditListCtrl::editCellOnDoubleClick(UINT, CPoint point, UINT id)
{
    int row, column;
    if (!cellUnder(point, row, column) || column < firstEditableColumn) return;
    editCell(row, column, id);
    SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CEditListCtrl::editValueCellOnDoubleClick(UINT, CPoint point, UINT id)
{
    int row, column;
    if (!cellUnder(point, row, column) || column != kValueColumn) return;
    editCell(row, column, id);
    SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CEditListCtrl::editPropertyCellOnDoubleClick(UINT, CPoint point, UINT id)
{
    int row, column;
    if (!cellUnder(point, row, column)) return;
    if (column == kTypeColumn) {
        CRect window;
        GetWindowRect(&window);
        CResourceScope scope(projectDataResourceModule());
        CDlgComboTipo chooser(this);
        // Starting from the cell's own text means that closing the chooser without a choice writes
        // the same text back.
        chooser.resultText = GetItemText(row, column);
        chooser.posX = window.left + point.x;
        chooser.posY = window.top + point.y;
        chooser.DoModal();
        SetItemText(row, column, chooser.resultText);
    } else {
        editCell(row, column, id);
    }
    SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

int CEditListCtrl::getFirstSelectedItem() const { return GetNextItem(-1, LVNI_SELECTED); }

CEditOnReport::CEditOnReport(int row, int column, const std::string& initialText)
    : row_(row), column_(column), initial_(initialText)
{
}

void CEditOnReport::start()
{
    if (CWnd* list = GetParent()) SetFont(list->GetFont());
    SetWindowText(initial_);
    SetFocus();
    SetSel(0, -1);
}

BOOL CEditOnReport::PreTranslateMessage(MSG* msg)
{
    // These keys are translated and dispatched here, then reported as handled, so the dialog's own
    // key handling does not take them. Return and Escape thus reach OnChar as characters.
    if (msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_DELETE || GetKeyState(VK_CONTROL) != 0)) {
        const bool deletion = msg->wParam == VK_DELETE;
        TranslateMessage(msg);
        DispatchMessage(msg);
        // A deletion changes the text as much as a typed character does.
        if (deletion && ::IsWindow(m_hWnd)) reportText();
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

void CEditOnReport::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_ESCAPE) {
        // Makes reportText send the initial text instead of the window's.
        cancelled_ = 1;
        // The cell already holds what was typed: give it back its text of before.
        reportText();
        if (CWnd* list = GetParent()) list->SetFocus();
        return;
    }
    if (ch == VK_RETURN) {
        // Moving the focus runs OnKillFocus, which deletes this object, so no member may be used
        // afterwards.
        if (CWnd* list = GetParent()) list->SetFocus();
        return;
    }
    // The base class inserts the character first; measuring and reporting then see the new text.
    CEdit::OnChar(ch, repeat, flags);
    widenToText();
    reportText();
}

void CEditOnReport::widenToText()
{
    CWnd* list = GetParent();
    if (!list) return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(list->GetFont());
    CSize extent = dc.GetTextExtent(windowText());
    dc.SelectObject(old);
    CRect box, client;
    GetWindowRect(&box);
    // MoveWindow expects a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen ones.
    list->ScreenToClient(&box);
    list->GetClientRect(&client);
    // The box only grows: a text 80 wide needs 85, so a box of 60 is widened and one of 100 stays.
    if (box.Width() >= extent.cx + 5) return;
    box.right = std::min<int>(box.left + extent.cx + 5, client.right);
    MoveWindow(&box);
}

void CEditOnReport::reportText()
{
    CWnd* list = GetParent();
    if (!list) return;
    CWnd* owner = list->GetParent();
    if (!owner) return;
    // info points into this local string, which lives only until SendMessage returns; a receiver
    // that keeps the text must copy it.
    std::string text = cancelled_ ? initial_ : windowText();
    NMLVDISPINFO info;
    info.hdr.hwndFrom = list;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDITW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row_;
    info.item.iSubItem = column_;
    info.item.pszText = text.data();
    info.item.cchTextMax = characterCount(text);
    owner->SendMessage(kEditCellMessage, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
}

void CEditOnReport::OnKillFocus(CWnd* newWnd)
{
    // The base call has to precede DestroyWindow, after which the object is gone.
    CEdit::OnKillFocus(newWnd);
    DestroyWindow(); // deletes this
}

// Requires that the box was allocated with new.
void CEditOnReport::PostNcDestroy() { delete this; }

CDlgComboTipo::CDlgComboTipo(CWnd* parent) : CDialog(kIddComboTipo, parent)
{
    bindControl(CBN_SELCHANGE, kIdcComboTipo, [this] { onSelChange(); });
}

void CDlgComboTipo::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcComboTipo, combo);
    DDX_Text(dx, kIdcComboTipo, comboText);
}

BOOL CDlgComboTipo::OnInitDialog()
{
    // The base call runs the data exchange that attaches combo, so it must come before AddString.
    CDialog::OnInitDialog();
    SetWindowPos(nullptr, posX, posY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Shown by the UpdateData(FALSE) below, once the list has been filled.
    comboText = resultText;
    for (const char* type : {"TESTO", "INTERO", "REALE", "LOGICO"}) combo.AddString(type);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgComboTipo::onSelChange()
{
    // Negative when nothing is selected. Otherwise the choice is stored and the dialog closes at
    // once, with no separate confirmation.
    int i = combo.GetCurSel();
    if (i < 0) return;
    combo.GetLBText(i, resultText);
    EndDialog(IDOK);
}
