/*
 * Runs the quantities command: the bill is read into one CDDCOMP, edited through modal dialogs and
 * written back once the items dialog is accepted. A dialog hands over its longer work by storing a
 * choice code and closing with IDOK; cmdDDCOMP then measures, writes or exports while these
 * dialogs are closed, and shows them again where needed. The CDDCOMP is the shared state, and its
 * currentItem tells the expressions dialog which item to edit. Edits go straight into it, so
 * cancelling the items dialog discards them by returning before writeComputoItems.
 */
#include "quantities/quantity_dialogs.h"

#include <algorithm>

#include "common/entutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "quantities/quantity_export.h"
#include "quantities/quantity_measure.h"
#include "resources/quantities_dialogs.h"
#include "ui/uiresource.h"

namespace {

constexpr int kColumnWidths[5] = {60, 150, 60, 60, 60};
constexpr const char* kMsgArticleNeeded = "E' necessario fornire almeno il codice articolo";
constexpr std::size_t kItemTextLimit = kQuantityFirstTextLimit;

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). "Quantità" takes
// 9 bytes and counts as 8, so accented letters don't use up a limit twice.
std::size_t characters(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string tooLong(std::size_t limit)
{
    return "Testo troppo lungo: al massimo " + std::to_string(limit) + " caratteri";
}

// These four tables run in parallel: index 0 is the article, 1 to 3 the attributes. The same index
// is used by textOf and by q_.descriptions, so the order must stay the same in all of them.
constexpr std::array<int, 4> kDescLists{kIdcDescArticles, kIdcDescValues1, kIdcDescValues2, kIdcDescValues3};
constexpr std::array<int, 4> kDescEdits{kIdcDescArticle, kIdcDescAttribute1, kIdcDescAttribute2, kIdcDescAttribute3};
constexpr std::array<int, 4> kDescAdds{kIdcDescAddArticle, kIdcDescAdd1, kIdcDescAdd2, kIdcDescAdd3};
constexpr std::array<int, 4> kExtractEdits{kIdcExtractArticles, kIdcExtractAttribute1, kIdcExtractAttribute2,
                                           kIdcExtractAttribute3};

// The result refers into the item, so it lasts no longer than the item does. An n outside 0 to 2
// gives the third attribute.
const std::string& textOf(const AA_VOCECOMPUTO& item, int n)
{
    switch (n) {
    case 0: return item.article;
    case 1: return item.attribute1;
    case 2: return item.attribute2;
    default: return item.attribute3;
    }
}

// Copies the texts in list box order, so the caller can go on changing the list or the
// descriptions.
std::vector<std::string> listEntries(const CListBox& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string t;
        list.GetText(i, t);
        out.push_back(t);
    }
    return out;
}

} // namespace

// ---- the items list ------------------------------------------------------------------------

void CDdcompListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int row = static_cast<int>(dis->itemID);
    const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&rect);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect cell = rect;
    for (int col = 0; col < 5; ++col) {
        // Each text keeps 2 pixels clear on both sides of its column. With widths 60 and 150, the
        // first cell runs from 2 to 58 and the next column starts at 60, where the cell runs from
        // 62 to 208.
        cell.left += 2;
        cell.right = cell.left + GetColumnWidth(col) - 4;
        // DT_NOPREFIX shows an "&" in a text as it is, instead of underlining the letter after it.
        dc->DrawText(GetItemText(row, col), &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        cell.left = cell.right + 2;
    }
}

// ---- the items dialog ------------------------------------------------------------------------

CDlgDDCOMP::CDlgDDCOMP(CDDCOMP& q) : CDialog(kIddQuantityItems), q_(q)
{
    bindNotify(LVN_ITEMCHANGED, kIdcItemsList, [this](NMHDR*, LRESULT*) { onSelectionChanged(); });
    bindCommand(kIdcItemsDescription, [this] { onDescription(); });
    bindCommand(kIdcItemsNew, [this] { onNew(); });
    bindCommand(kIdcItemsExpressions, [this] { onExpressions(); });
    bindCommand(kIdcItemsClear, [this] { onClear(); });
    bindCommand(kIdcItemsDelete, [this] { onDelete(); });
    bindCommand(kIdcItemsExtract, [this] { onExtract(); });
}

void CDlgDDCOMP::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcItemsList, list_);
}

// Inserting creates the row with its first column; the other columns can be set only once the row
// exists. The quantity is summed again from the item at every call.
void CDlgDDCOMP::fillRow(int row, const AA_VOCECOMPUTO& item, bool insert)
{
    if (insert)
        list_.InsertItem(row, item.article);
    else
        list_.SetItemText(row, 0, item.article);
    list_.SetItemText(row, 1, item.attribute1);
    list_.SetItemText(row, 2, item.attribute2);
    list_.SetItemText(row, 3, item.attribute3);
    list_.SetItemText(row, 4, q_.formatQuantity(q_.sumItemQuantity(item)));
}

BOOL CDlgDDCOMP::OnInitDialog()
{
    // The base call comes first because it attaches list_ to its control through DoDataExchange.
    CDialog::OnInitDialog();
    // The command shows this same object repeatedly, so the choice, the rows and the columns are
    // rebuilt at each showing. WRITE is what a plain OK then leaves behind.
    choice_ = WRITE;
    rows_.clear();
    // rows_ points into q_.items, so it relies on the items staying at their addresses while the
    // dialog is open. Deleted items get no row but stay in q_.items with their state.
    for (AA_VOCECOMPUTO& item : q_.items)
        if (item.state != VOCE_CANCELLATA) rows_.push_back(&item);
    // The first item decides for the whole bill: a priced one changes the headings and turns off
    // creating items and editing descriptions.
    priced_ = !q_.items.empty() && q_.items.front().priced;
    static const char* const kPlain[5] = {"Articolo", "Attributo 1", "Attributo 2", "Attributo 3", "Quantità"};
    static const char* const kPriced[5] = {"Articolo", "Descrizione", "U. Misura", "Prezzo", "Quantità"};
    // Removes column 0 until none is left, since a second showing would otherwise add five more
    // columns.
    while (list_.DeleteColumn(0)) {
    }
    list_.DeleteAllItems();
    for (int c = 0; c < 5; ++c) list_.InsertColumn(c, priced_ ? kPriced[c] : kPlain[c], LVCFMT_LEFT, kColumnWidths[c]);
    GetDlgItem(kIdcItemsNew)->EnableWindow(!priced_);
    for (std::size_t r = 0; r < rows_.size(); ++r) fillRow(static_cast<int>(r), *rows_[r], true);
    selected_ = rows_.empty() ? -1 : 0;
    if (selected_ == 0) list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    enableItemButtons(!rows_.empty());
    return TRUE;
}

// A priced bill keeps the description button off even when the other buttons are on.
void CDlgDDCOMP::enableItemButtons(bool enable)
{
    GetDlgItem(kIdcItemsExpressions)->EnableWindow(enable);
    GetDlgItem(kIdcItemsClear)->EnableWindow(enable);
    GetDlgItem(kIdcItemsDelete)->EnableWindow(enable);
    GetDlgItem(kIdcItemsDescription)->EnableWindow(enable && !priced_);
}

void CDlgDDCOMP::onSelectionChanged()
{
    const int row = list_.GetNextItem(-1, LVNI_SELECTED);
    // The notification also comes when a row loses its selection. With nothing selected the last
    // row stays in selected_, and the buttons go on acting on it.
    if (row < 0) return;
    selected_ = row;
    enableItemButtons(true);
}

void CDlgDDCOMP::onDescription()
{
    if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size()) || priced_) return;
    CDlgDcompdesc dlg(q_, rows_[selected_]);
    // The dialog has changed the item in place through the pointer, so only the texts of its row
    // need refreshing.
    if (dlg.DoModal() == IDOK) fillRow(selected_, *rows_[selected_], false);
}

void CDlgDDCOMP::onNew()
{
    if (priced_) return;
    CDlgDcompdesc dlg(q_, nullptr);
    if (dlg.DoModal() != IDOK) return;
    // The new item stands before the deleted ones: the last live item.
    auto it = std::find_if(q_.items.begin(), q_.items.end(), [](const AA_VOCECOMPUTO& i) { return i.state == VOCE_CANCELLATA; });
    // No live item stands at the front, so there is nothing before this position to step back to.
    if (it == q_.items.begin()) return;
    AA_VOCECOMPUTO& item = *std::prev(it);
    const int row = static_cast<int>(rows_.size());
    rows_.push_back(&item);
    fillRow(row, item, true);
    list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selected_ = row;
    enableItemButtons(true);
}

void CDlgDDCOMP::onExpressions()
{
    if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) return;
    // The expressions dialog finds its item through currentItem, so this is set before closing.
    // IDOK keeps the command's loop going.
    q_.currentItem = rows_[selected_];
    choice_ = EXPRESSIONS;
    EndDialog(IDOK);
}

void CDlgDDCOMP::onClear()
{
    if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) return;
    AA_VOCECOMPUTO& item = *rows_[selected_];
    item.expressions.clear();
    // A new item stays new even when emptied; any other is marked as cleared, which keeps the two
    // cases apart when the bill is written.
    if (item.state != VOCE_NUOVA) item.state = VOCE_AZZERATA;
    list_.SetItemText(selected_, 4, q_.formatQuantity(0.0));
}

void CDlgDDCOMP::onDelete()
{
    if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) return;
    AA_VOCECOMPUTO* item = rows_[selected_];
    // Dropped before the deletion, so that the bill is not left with a deleted item as its current
    // one.
    if (q_.currentItem == item) q_.currentItem = nullptr;
    q_.deleteItem(*item);
    // The row leaves rows_ and the list control at the same index; the two must stay in step,
    // because selected_ is used for both.
    rows_.erase(rows_.begin() + selected_);
    list_.DeleteItem(selected_);
    if (rows_.empty()) {
        selected_ = -1;
        enableItemButtons(false);
        return;
    }
    // The selection moves to the row above: deleting row 3 selects row 2, while deleting row 0
    // selects the new row 0.
    selected_ = std::max(0, selected_ - 1);
    list_.SetItemState(selected_, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDlgDDCOMP::onExtract()
{
    CDlgDDcompEstrai dlg;
    if (dlg.DoModal() != IDOK) return;
    if (rows_.empty()) {
        gcedAlert(kMsgNoItemsToExtract);
        return;
    }
    // The choices are copied into the bill because exportComputo reads them there, after both
    // dialogs have gone.
    q_.exportFormat = dlg.format;
    q_.exportFilters = dlg.filters;
    choice_ = EXTRACT;
    EndDialog(IDOK);
}

// ---- the description dialog ------------------------------------------------------------------

CDlgDcompdesc::CDlgDcompdesc(CDDCOMP& q, AA_VOCECOMPUTO* item) : CDialog(kIddQuantityDescription), q_(q), item_(item)
{
    for (int n = 0; n < 4; ++n) {
        bindControl(LBN_SELCHANGE, kDescLists[n], [this, n] { onChoose(n); });
        bindCommand(kDescAdds[n], [this, n] { onAdd(n); });
    }
}

void CDlgDcompdesc::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int n = 0; n < 4; ++n) DDX_Control(dx, kDescLists[n], lists_[n]);
}

BOOL CDlgDcompdesc::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int n = 0; n < 4; ++n) {
        for (const std::string& t : q_.descriptions[n]) lists_[n].AddString(t);
        // For a new item the fields stay blank.
        if (item_) SetDlgItemText(kDescEdits[n], textOf(*item_, n));
    }
    return TRUE;
}

void CDlgDcompdesc::onChoose(int n)
{
    int index = -1;
    // GetSelItems answers only for a multiple-selection list box; on a single-selection one it
    // fails and GetCurSel gives the row.
    if (lists_[n].GetSelItems(1, &index) != 1) index = lists_[n].GetCurSel();
    if (index < 0) return;
    std::string t;
    lists_[n].GetText(index, t);
    SetDlgItemText(kDescEdits[n], t);
}

// Adds to the list box alone; q_.descriptions changes on OK, so Cancel drops the addition. A text
// that differs from an entry only in case counts as present.
void CDlgDcompdesc::onAdd(int n)
{
    std::string t;
    GetDlgItemText(kDescEdits[n], t);
    if (t.empty()) return;
    for (const std::string& e : listEntries(lists_[n]))
        if (equalsNoCase(e, t)) return;
    lists_[n].AddString(t);
}

void CDlgDcompdesc::OnOK()
{
    std::array<std::string, 4> texts;
    // The fields are read and checked in full before anything changes, so a rejected OK leaves the
    // bill as it was and the dialog open.
    for (int n = 0; n < 4; ++n) GetDlgItemText(kDescEdits[n], texts[n]);
    if (texts[0].empty()) {
        MessageBox(kMsgArticleNeeded);
        return;
    }
    // The article and its price-list code share one stored text.
    for (const std::string& t : texts)
        if (characters(t) > kItemTextLimit) {
            MessageBox(tooLong(kItemTextLimit));
            return;
        }
    // Typed texts join the lists first, so that the step below finds them among the entries to
    // keep.
    for (int n = 0; n < 4; ++n) onAdd(n);
    q_.descriptionsChanged = true;
    for (int n = 0; n < 4; ++n) {
        const std::vector<std::string> kept = listEntries(lists_[n]);
        std::vector<std::string>& list = q_.descriptions[n];
        // Forgets a description only if it is gone from the list box and no item uses it. Use is
        // compared without case and counts deleted items too: "Muro" taken off the list stays
        // while an item has "MURO". The edited item still holds its old texts here.
        std::erase_if(list, [&](const std::string& d) {
            if (std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return k == d; })) return false;
            return !std::any_of(q_.items.begin(), q_.items.end(),
                                [&](const AA_VOCECOMPUTO& i) { return equalsNoCase(textOf(i, n), d); });
        });
        for (const std::string& k : kept) q_.addDescription(n, k);
    }
    if (!item_) {
        q_.addItem(texts[0], texts[1], texts[2], texts[3]);
    } else {
        item_->article = texts[0];
        item_->attribute1 = texts[1];
        item_->attribute2 = texts[2];
        item_->attribute3 = texts[3];
        // Only an item unchanged since reading becomes modified; a new or cleared one keeps its
        // state.
        if (item_->state == VOCE_LETTA) item_->state = VOCE_MODIFICATA;
    }
    EndDialog(IDOK);
}

// ---- the expressions dialog ------------------------------------------------------------------

CDlgDDcompEsp::CDlgDDcompEsp(CDDCOMP& q) : CDialog(kIddQuantityExpressions), q_(q)
{
    bindControl(LBN_SELCHANGE, kIdcExprLines, [this] { onChooseLine(); });
    bindCommand(kIdcExprInsert, [this] { onInsert(); });
    bindCommand(kIdcExprDeleteLine, [this] { onDeleteLine(); });
    // Buttons are numbered from 1 so that 0 can mean no measurement; runMeasurement switches on
    // the same codes.
    for (int code = 1; code <= 10; ++code) bindCommand(kQuantityMeasureButtons[code - 1], [this, code] { close(code); });
}

int CDlgDDcompEsp::getDialogChoice(bool& drawDecomposition) const
{
    drawDecomposition = decomposition_;
    return choice_;
}

// Summed again from the item rather than adjusted line by line, so it holds after an insertion or
// a deletion; without a current item it shows zero.
void CDlgDDcompEsp::showTotal()
{
    const double total = q_.currentItem ? q_.sumItemQuantity(*q_.currentItem) : 0.0;
    SetDlgItemText(kIdcExprTotal, "Totale: " + formatCFixed(total, 5));
}

BOOL CDlgDDcompEsp::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Choice and selection start afresh at each showing, and the lines are read again because a
    // measurement may have run in between. The decomposition check box keeps its last value.
    choice_ = 0;
    selected_ = -1;
    auto* lines = static_cast<CListBox*>(GetDlgItem(kIdcExprLines));
    lines->ResetContent();
    const AA_VOCECOMPUTO* item = q_.currentItem;
    if (item) {
        for (const std::string& l : item->expressions) lines->AddString(l);
        SetWindowText("Espressioni della voce:" + item->article + ", " + item->attribute1 + ", " + item->attribute2 +
                      ", " + item->attribute3);
    }
    showTotal();
    CheckDlgButton(kIdcExprDecomposition, decomposition_ ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kIdcExprDeleteLine)->EnableWindow(FALSE);
    SetDlgItemText(kIdcExprText, "");
    return TRUE;
}

void CDlgDDcompEsp::onChooseLine()
{
    auto* lines = static_cast<CListBox*>(GetDlgItem(kIdcExprLines));
    selected_ = lines->GetCurSel();
    if (selected_ < 0) return;
    std::string t;
    lines->GetText(selected_, t);
    SetDlgItemText(kIdcExprText, t);
    GetDlgItem(kIdcExprDeleteLine)->EnableWindow(TRUE);
}

void CDlgDDcompEsp::onInsert()
{
    std::string text;
    GetDlgItemText(kIdcExprText, text);
    // The checks run from cheap to costly, and a refused line leaves both the item and the list
    // box untouched.
    if (text.empty() || !q_.currentItem) return;
    // The measurements keep to the same length, so a bill's lines fit every format's reader.
    if (characters(text) > kQuantityLineLimit) {
        MessageBox(tooLong(kQuantityLineLimit));
        return;
    }
    // A line starting with "*" is a comment and is stored unevaluated; any other must evaluate, or
    // it is not added.
    if (text[0] != '*') {
        double value = 0.0;
        if (q_.evaluateQuantityExpression(text, value) != 1) return;
    }
    q_.appendExpressionToCurrentItem(text);
    // List box and item.expressions must keep the same order, because onDeleteLine uses one index
    // for both.
    static_cast<CListBox*>(GetDlgItem(kIdcExprLines))->AddString(text);
    showTotal();
}

void CDlgDDcompEsp::onDeleteLine()
{
    AA_VOCECOMPUTO* item = q_.currentItem;
    if (!item || selected_ < 0 || selected_ >= static_cast<int>(item->expressions.size())) return;
    item->expressions.erase(item->expressions.begin() + selected_);
    static_cast<CListBox*>(GetDlgItem(kIdcExprLines))->DeleteString(static_cast<UINT>(selected_));
    // A cleared item becomes modified here; a new one stays new.
    if (item->state != VOCE_NUOVA) item->state = VOCE_MODIFICATA;
    // The old index would now point at the following line, so a fresh choice is needed before
    // deleting again.
    selected_ = -1;
    GetDlgItem(kIdcExprDeleteLine)->EnableWindow(FALSE);
    showTotal();
}

void CDlgDDcompEsp::close(int code)
{
    choice_ = code;
    // The check box is read before the dialog ends, while its window still exists.
    decomposition_ = IsDlgButtonChecked(kIdcExprDecomposition) == BST_CHECKED;
    EndDialog(IDOK);
}

// OK and Cancel both return to the items dialog with no measurement. Lines inserted or deleted so
// far stay, since they were applied at once.
void CDlgDDcompEsp::OnOK() { close(0); }
void CDlgDDcompEsp::OnCancel() { close(0); }

// ---- the extraction dialog -------------------------------------------------------------------

CDlgDDcompEstrai::CDlgDDcompEstrai() : CDialog(kIddQuantityExtraction) {}

void CDlgDDcompEstrai::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBString(dx, kIdcExtractFormat, format);
    for (int n = 0; n < 4; ++n) DDX_Text(dx, kExtractEdits[n], filters[n]);
}

BOOL CDlgDDcompEstrai::OnInitDialog()
{
    // Defaults and combo entries are set before the base call, which copies the members into the
    // controls: "TXT" must already be in the list to be selected. The names must match the
    // export's format table.
    format = "TXT";
    filters = {"*", "*", "*", "*"};
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcExtractFormat));
    for (const char* f : {"TXT", "FMT", "ECplus", "CasapWin", "Concant", "Quorvo", "PrimusWin", "Il Metro", "Euclide 2000"})
        combo->AddString(f);
    CDialog::OnInitDialog();
    return TRUE;
}

void CDlgDDcompEstrai::OnOK()
{
    // Brings the typed values into the members, which the checks below and the caller read. A text
    // over the limit keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    for (const std::string* t : {&format, &filters[0], &filters[1], &filters[2], &filters[3]})
        if (characters(*t) > kExportTextLimit) {
            MessageBox(tooLong(kExportTextLimit));
            return;
        }
    EndDialog(IDOK);
}

// ---- the command -----------------------------------------------------------------------------

namespace {

void runMeasurement(CDDCOMP& q, int code)
{
    switch (code) {
    case 1: measureSegments(q); break;
    case 2: measurePoints(q); break;
    case 3: measureRooms(q, RoomMeasure::Floor); break;
    case 4: measureRooms(q, RoomMeasure::Skirting); break;
    case 5: measureRooms(q, RoomMeasure::Plaster); break;
    case 6: measureObjects(q, true); break;
    case 7: measureObjects(q, false); break;
    case 8: measureRoofElements(q); break;
    case 9: measureWalls(q, WallMeasure::Volume); break;
    case 10: measureWalls(q, WallMeasure::Surface); break;
    // Any other code measures nothing; the caller has already left its loop for those.
    default: break;
    }
}

} // namespace

void cmdDDCOMP()
{
    registerAppIfMissing(kAppQuantityItem);
    registerAppIfMissing(kAppQuantityDescriptionLists);
    CDDCOMP q;
    q.readComputoItems();
    // The description lists always offer every value in use (not a change to store).
    for (const AA_VOCECOMPUTO& item : q.items) {
        // In a priced item the attributes hold description, unit and price, as the list's headings
        // show, so they are kept out of the attribute lists.
        if (item.priced) continue;
        for (int n = 0; n < 4; ++n) q.addDescription(n, textOf(item, n));
    }
    // Stays alive until the command returns, since each dialog shown in the loop takes its
    // resources from this module.
    CResourceScope scope(quantitiesResourceModule());
    CDlgDDCOMP items(q);
    for (;;) {
        // Any result but IDOK leaves without writing, and the edits go with q.
        if (items.DoModal() != IDOK) return;
        switch (items.getDialogChoice()) {
        case CDlgDDCOMP::EXPRESSIONS: {
            // Created outside the inner loop, so that the check box survives from one measurement
            // to the next.
            CDlgDDcompEsp expressions(q);
            for (;;) {
                // Each measurement runs with the dialog closed and then brings it back. A code
                // outside 1 to 10 ends this loop and returns to the items dialog.
                expressions.DoModal();
                const int code = expressions.getDialogChoice(q.drawDecomposition);
                if (code < 1 || code > 10) break;
                runMeasurement(q, code);
            }
            break;
        }
        case CDlgDDCOMP::EXTRACT:
            // The bill is stored before the export, so a cancelled or refused extraction does not
            // lose the edits.
            q.writeComputoItems();
            exportComputo(q);
            return;
        default:
            q.writeComputoItems();
            return;
        }
    }
}
