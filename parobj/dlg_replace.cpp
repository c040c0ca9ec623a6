/*
 * Lets the user decide, for each parameter of a new object, whether it takes a value or inherits a
 * variable of the object being replaced. setNames and the two fill methods have to run before
 * DoModal, because OnInitDialog builds the lists from what they stored; returnToRecord then writes
 * the outcome. newRows_ and the new list run side by side: the row holds value and source number,
 * the list shows the text or the inheritance mark. Typologies are applied by applyTypology, and
 * pairing or editing a parameter that the typology sets goes back to the first typology.
 */
#include "parobj/dlg_replace.h"

#include <unordered_set>

#include "common/hostutil.h"
#include "common/supportutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "projectdata/setup_access.h"
#include "resources/replace_dialog.h"
#include "resources/string_table.h"

namespace {

// Just one leading tilde is removed: "~Altezza" becomes "Altezza", and "~~Altezza" keeps one.
std::string withoutTilde(const std::string& description)
{
    return !description.empty() && description[0] == '~' ? description.substr(1) : description;
}

// A typed value is the row's value at once: the current and the new one.
void parseInto(CInfoParametri& row, const std::string& text)
{
    parseParameterText(row.type, text, row.currentValue, row.currentText);
    parseParameterText(row.type, text, row.newValue, row.newText);
}

std::string replacePercent(std::string text, const std::string& word)
{
    // The search resumes behind the inserted word, so a percent sign inside the word is not
    // replaced again. "Telaio %" with "interno" becomes "Telaio interno".
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + word.size()))
        text.replace(at, 1, word);
    return text;
}

int selectedItem(const CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

} // namespace

CDlgSostituisci::CDlgSostituisci(CWnd* parent) : CDialog(kIddSostituisci, parent)
{
    bindControl(CBN_SELCHANGE, kIdcSostTypologies, [this] { applyTypology(); });
    bindCommand(kIdcSostPairEqual, [this] { pairEqualParameters(); });
    bindCommand(kIdcSostPair, [this] { pairByHand(); });
    bindCommand(kIdcSostNewPicture, [this] {
        newPictureShown_ = IsDlgButtonChecked(kIdcSostNewPicture) ? 1 : 0;
        showPicture();
    });
    bindControl(STN_CLICKED, kIdcSostPicture, [this] { openPreview(); });
    bindControl(EN_CHANGE, kIdcSostValue, [this] { onValueEdited(); });
    bindNotify(LVN_ITEMCHANGED, kIdcSostNewList, [this](NMHDR* n, LRESULT* r) {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(n);
        // This notification also comes for focus and text changes, so just the step from
        // unselected to selected counts.
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) onNewSelected();
        *r = 0;
    });
}

void CDlgSostituisci::setNames(const std::string& newName, const std::string& oldName)
{
    newName_ = newPicture_ = newName;
    oldName_ = oldPicture_ = oldName;
}

void CDlgSostituisci::fillNewParameters(const ParObjContext& c)
{
    // The parameter dialog's typologies, each row keeping the old variable its variable inherits.
    typologies_ = buildTypologies(c);
    // Every typology gets the sources, not just the first, because applyTypology takes its rows
    // from whichever is chosen.
    for (CTipologia& t : typologies_)
        for (CInfoParametri& row : t.rows)
            if (const ParObjVariable* v = c.variables.find(row.variableNumber)) row.sourceNumber = v->sourceNumber;
    selected_ = 0;
}

void CDlgSostituisci::fillOldParameters(const ReplaceParameterRecord& record)
{
    const char* word = record.side > 0.5 ? "interno" : "esterno";
    oldRows_.clear();
    for (const ParObjVariable& v : record.variables) {
        CInfoParametri row;
        row.type = v.type;
        row.currentValue = row.newValue = v.value;
        row.currentText = row.newText = v.text;
        row.description = replacePercent(v.description, word);
        row.main = v.main;
        row.sourceNumber = v.sourceNumber;
        row.variableNumber = v.number;
        oldRows_.push_back(std::move(row));
    }
}

INT_PTR CDlgSostituisci::DoModal()
{
    // Has to live through the modal loop, since OnInitDialog still loads strings while the dialog
    // is being set up.
    CResourceScope scope(replaceDialogResourceModule());
    return CDialog::DoModal();
}

void CDlgSostituisci::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcSostOldList, oldList_);
    DDX_Control(dx, kIdcSostNewList, newList_);
    DDX_Control(dx, kIdcSostTypologies, combo_);
    DDX_Check(dx, kIdcSostNewPicture, newPictureShown_);
}

BOOL CDlgSostituisci::OnInitDialog()
{
    // The base class runs DoDataExchange, which attaches the list and combo members; they cannot
    // be used before this call.
    CDialog::OnInitDialog();
    readParameterTextFormat(luprec_, unitDigits_);

    std::string label;
    formatResourceString(label, kIdsReplaceNewObject, newName_.c_str());
    SetDlgItemText(kIdcSostNewLabel, label);
    formatResourceString(label, kIdsReplaceOldObject, oldName_.c_str());
    SetDlgItemText(kIdcSostOldLabel, label);
    showPicture();

    for (CListCtrl* list : {&newList_, &oldList_}) {
        list->DeleteAllItems();
        while (list->DeleteColumn(0)) {
        }
        list->InsertColumn(0, "Parametri", LVCFMT_LEFT, 150);
    }
    newList_.InsertColumn(1, "Valore", LVCFMT_RIGHT, 80);
    oldList_.InsertColumn(1, "Associato", LVCFMT_RIGHT, 80);
    for (std::size_t i = 0; i < oldRows_.size(); ++i) {
        const int item = oldList_.InsertItem(static_cast<int>(i), oldRows_[i].description);
        oldList_.SetItemText(item, 1, "");
    }
    // The new list must be filled before applyTypology runs, because that method takes the row
    // count and the shown texts from it.
    newRows_ = typologies_.empty() ? CArrayInfoParametri{} : typologies_[0].rows;
    for (std::size_t i = 0; i < newRows_.size(); ++i) {
        const int item = newList_.InsertItem(static_cast<int>(i), newRows_[i].description);
        newList_.SetItemText(item, 1, currentValueText(newRows_[i], luprec_, unitDigits_));
    }
    if (!oldRows_.empty()) oldList_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    combo_.ResetContent();
    for (const CTipologia& t : typologies_) combo_.AddString(t.name);
    if (!typologies_.empty()) {
        combo_.SetCurSel(0);
        // SetCurSel sends no CBN_SELCHANGE, so the typology has to be applied explicitly.
        applyTypology();
        pairEqualParameters();
    }
    return TRUE;
}

void CDlgSostituisci::showPicture()
{
    const std::string& name = newPictureShown_ ? newPicture_ : oldPicture_;
    auto* picture = static_cast<CStatic*>(GetDlgItem(kIdcSostPicture));
    if (picture) picture->SetBitmap(loadObjectBitmap("_", "IDB__", name));
}

void CDlgSostituisci::openPreview()
{
    CDlgSlide preview(this);
    preview.setBitmapName(newPictureShown_ ? newPicture_ : oldPicture_);
    preview.DoModal();
}

void CDlgSostituisci::applyTypology()
{
    const int sel = combo_.GetCurSel();
    if (sel < 0) return;
    std::string name;
    combo_.GetLBText(sel, name);
    // Looked up by name, so the combo box may order its entries differently from typologies_.
    const int found = findTypology(typologies_, name);
    if (found < 0) return;
    selected_ = found;
    CArrayInfoParametri& rows = typologies_[found].rows;
    const int items = newList_.GetItemCount();
    // What the typology does not set keeps what the list shows: a value, or an inheritance.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows correspond by position across typologies. If the list shows 90 for a row the
        // typology leaves open, 90 is parsed into the typology's own stored row, as rows is a
        // reference, and so survives the change.
        if (rows[i].typologyFlag) continue;
        if (i < newRows_.size()) rows[i].sourceNumber = newRows_[i].sourceNumber;
        if (static_cast<int>(i) < items) parseInto(rows[i], newList_.GetItemText(static_cast<int>(i), 1));
    }
    newRows_ = rows;
    for (std::size_t i = 0; i < newRows_.size() && static_cast<int>(i) < items; ++i) {
        CInfoParametri& row = newRows_[i];
        newList_.SetItemText(static_cast<int>(i), 0, row.description);
        if (!row.typologyFlag) continue;
        // A value set by the typology ends any inheritance; this changes newRows_, not the
        // typology's stored row.
        row.sourceNumber = -1;
        newList_.SetItemText(static_cast<int>(i), 1, currentValueText(row, luprec_, unitDigits_));
    }
    refreshOldMarks();
}

void CDlgSostituisci::selectFirstTypology()
{
    combo_.SetCurSel(0);
    applyTypology();
}

void CDlgSostituisci::pairEqualParameters()
{
    bool typologyRow = false;
    for (int i = 0; i < newList_.GetItemCount(); ++i) {
        const std::string newText = newList_.GetItemText(i, 0);
        const std::string wanted = withoutTilde(newText);
        for (int k = 0; k < oldList_.GetItemCount(); ++k) {
            const std::string oldText = oldList_.GetItemText(k, 0);
            // The first old row that matches wins, and one old row may serve several new ones. New
            // rows without a match keep their value or source.
            if (!equalsNoCase(oldText, wanted)) continue;
            newList_.SetItemText(i, 1, kInheritsMark);
            oldList_.SetItemText(k, 1, kInheritedMark);
            const int n = findParameterByDescription(newRows_, newText);
            const int o = findParameterByDescription(oldRows_, oldText);
            if (n >= 0 && o >= 0) {
                newRows_[n].sourceNumber = oldRows_[o].variableNumber;
                typologyRow = typologyRow || newRows_[n].typologyFlag;
            }
            break;
        }
    }
    // Waits until the loop is done, because applyTypology replaces newRows_ and rewrites list
    // texts.
    if (typologyRow) selectFirstTypology();
}

void CDlgSostituisci::pairByHand()
{
    const int item = selectedItem(newList_);
    if (item < 0) return;
    newList_.SetItemText(item, 1, kInheritsMark);
    const int oldItem = selectedItem(oldList_);
    if (oldItem >= 0) {
        const int n = findParameterByDescription(newRows_, newList_.GetItemText(item, 0));
        const int o = findParameterByDescription(oldRows_, oldList_.GetItemText(oldItem, 0));
        if (n >= 0 && o >= 0) {
            newRows_[n].sourceNumber = oldRows_[o].variableNumber;
            // A typology no longer describes a parameter that inherits.
            if (newRows_[n].typologyFlag) {
                // applyTypology keeps the text and source of rows the first typology leaves open,
                // so both must be set before this call. It also refreshes the old marks, hence the
                // return.
                selectFirstTypology();
                return;
            }
        }
    }
    refreshOldMarks();
}

void CDlgSostituisci::onNewSelected()
{
    const int item = selectedItem(newList_);
    if (item < 0) return;
    SetDlgItemText(kIdcSostParameter, withoutTilde(newList_.GetItemText(item, 0)));
    const std::string value = newList_.GetItemText(item, 1);
    // SetDlgItemText triggers EN_CHANGE at once. Without the flag, onValueEdited would take the
    // shown text as typed and cut the row's inheritance.
    showingValue_ = true;
    SetDlgItemText(kIdcSostValue, value == kInheritsMark ? std::string() : value);
    showingValue_ = false;
}

void CDlgSostituisci::onValueEdited()
{
    if (showingValue_ || !m_hWnd) return;
    std::string label, text;
    GetDlgItemText(kIdcSostParameter, label);
    GetDlgItemText(kIdcSostValue, text);
    for (int i = 0; i < newList_.GetItemCount(); ++i) {
        const std::string description = newList_.GetItemText(i, 0);
        // The row is found through the parameter label, not the selection; the first description
        // equal to it apart from a tilde is taken.
        if (withoutTilde(description) != label) continue;
        newList_.SetItemText(i, 1, text);
        const int n = findParameterByDescription(newRows_, description);
        if (n < 0) return;
        CInfoParametri& row = newRows_[n];
        // Typing ends the inheritance, even when the field is left empty.
        row.sourceNumber = -1;
        parseInto(row, text);
        if (row.typologyFlag)
            selectFirstTypology();
        else
            refreshOldMarks();
        return;
    }
}

void CDlgSostituisci::refreshOldMarks()
{
    std::unordered_set<int> sources;
    // Marks are rebuilt from all new rows, so an old row stays marked while at least one new row
    // inherits it. Rows without a source add -1, which relies on no old variable having that
    // number.
    for (const CInfoParametri& row : newRows_) sources.insert(row.sourceNumber);
    for (int k = 0; k < oldList_.GetItemCount() && k < static_cast<int>(oldRows_.size()); ++k)
        oldList_.SetItemText(k, 1, sources.count(oldRows_[k].variableNumber) ? kInheritedMark : "");
}

void CDlgSostituisci::returnToRecord(ReplaceParameterRecord& record) const
{
    // The record's previous variables are freed here, so anything needed from them has to be read
    // before.
    freeVariableList(record.variables);
    for (const CInfoParametri& row : newRows_) {
        ParObjVariable& v = setVariable(row.variableNumber, kVarUser, 0, row.type, row.description, row.currentValue,
                                        row.currentText, 0, 0, record.variables);
        // setVariable takes no source number, so it is set on the entry it returns.
        v.sourceNumber = row.sourceNumber;
    }
    record.typologyChosen = 0;
    record.typologyName.clear();
    // The first typology and the one named kLastInsertionTypology count as no choice: the flag
    // stays 0 and the name empty.
    if (selected_ > 0 && selected_ < static_cast<int>(typologies_.size()) &&
        !equalsNoCase(typologies_[selected_].name, kLastInsertionTypology)) {
        record.typologyChosen = 1;
        record.typologyName = typologies_[selected_].name;
    }
}
