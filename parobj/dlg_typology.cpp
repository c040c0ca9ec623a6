/*
 * Runs the dialog that edits named sets of parameter values and turns the outcome back into the
 * context's typologies. editTypologies loads the definition, fills the dialog's own array and,
 * after IDOK, rebuilds the context's list and writes the section. In the array the first entry
 * holds the defaults and the later ones are the named sets, found through name_, which ties combo,
 * value list and array together. Edited cells live in the list control until commitTypologyValues
 * copies them into the rows, so onAddParameter, onNew, onInsert and OnOK call it before the list
 * is refilled or the dialog closes.
 */
#include "parobj/dlg_typology.h"

#include <algorithm>

#include "common/supportutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/deffile.h"
#include "parobj/parobj_replace.h"
#include "parobj/varsection.h"
#include "resources/typology_dialog.h"

namespace {

void setUpColumns(CListCtrl& list)
{
    list.InsertColumn(0, loadResourceString(kIdsTypColumnName), LVCFMT_LEFT, 140);
    list.InsertColumn(1, loadResourceString(kIdsTypColumnValue), LVCFMT_RIGHT, 60);
}

} // namespace

CDlgTipologie::CDlgTipologie(CWnd* parent) : CDialog(kIddTypologies, parent)
{
    bindCommand(kIdcTypAddParameter, [this] { onAddParameter(); });
    bindCommand(kIdcTypNew, [this] { onNew(); });
    bindCommand(kIdcTypDelete, [this] { onDelete(); });
    bindCommand(kIdcTypInsert, [this] { onInsert(); });
    bindControl(CBN_SELCHANGE, kIdcTypCombo, [this] { showSelectedTypology(); });
    bindControl(STN_CLICKED, kIdcTypPicture, [this] {
        CDlgSlide preview(this);
        preview.setBitmapName(definitionName_);
        preview.DoModal();
    });
    bindNotify(LVN_ITEMCHANGED, kIdcTypDefaults, [this](NMHDR*, LRESULT*) { updateAddButton(); });
    bindNotify(NM_CLICK, kIdcTypValues, [this](NMHDR*, LRESULT*) { onValueClicked(); });
    // An edited cell changes the list text alone here; the typology row keeps its old value until
    // commitTypologyValues parses the text.
    bindMessage(kEditCellMessage, [this](WPARAM, LPARAM l) -> LRESULT {
        const auto* info = reinterpret_cast<const NMLVDISPINFO*>(l);
        if (info) values_.SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText ? info->item.pszText : "");
        return 0;
    });
}

void CDlgTipologie::fillTypologies(const ParObjContext& context) { typologies_ = buildTypologies(context, false); }

INT_PTR CDlgTipologie::DoModal()
{
    // The scope must outlive the modal loop, because the dialog template and strings are looked up
    // while it is in force.
    CResourceScope scope(typologyResourceModule());
    return CDialog::DoModal();
}

void CDlgTipologie::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcTypCombo, combo_);
    DDX_Control(dx, kIdcTypDefaults, defaults_);
    DDX_Control(dx, kIdcTypValues, values_);
    // This binding makes UpdateData(TRUE) overwrite name_ with the typed text. Handlers that call
    // it therefore save name_ first and put it back before committing.
    DDX_Text(dx, kIdcTypName, name_);
}

BOOL CDlgTipologie::OnInitDialog()
{
    CDialog::OnInitDialog();
    readParameterTextFormat(luprec_, unitDigits_);
    values_.firstEditableColumn = 1;
    setUpColumns(values_);
    setUpColumns(defaults_);
    // The name handed back must fit the typology buffer.
    if (auto* name = static_cast<CEdit*>(GetDlgItem(kIdcTypName))) name->SetLimitText(kTypologyBufferSize - 1);
    GetDlgItem(kIdcTypDelete)->EnableWindow(FALSE);
    GetDlgItem(kIdcTypAddParameter)->EnableWindow(FALSE);
    // Without the defaults entry in front there is nothing to list, so the dialog opens with empty
    // lists and both buttons disabled.
    if (typologies_.empty() || typologies_[0].name != kLastInsertionTypology) return TRUE;

    const CArrayInfoParametri& rows = typologies_[0].rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int item = defaults_.InsertItem(static_cast<int>(i), rows[i].description);
        defaults_.SetItemText(item, 1, currentValueText(rows[i], luprec_, unitDigits_));
    }
    if (!rows.empty()) defaults_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The combo starts at the second entry, so a combo index is not an array index; lookups go by
    // name instead.
    for (std::size_t i = 1; i < typologies_.size(); ++i) combo_.AddString(typologies_[i].name);
    combo_.SetCurSel(typologies_.size() > 1 ? 0 : -1);
    showSelectedTypology();
    if (HBITMAP picture = loadObjectBitmap("_", "IDB__", definitionName_))
        static_cast<CStatic*>(GetDlgItem(kIdcTypPicture))->SetBitmap(picture);
    return TRUE;
}

// The combo tells whether anything is selected, but name_ tells which typology it is. A name_ that
// still holds freshly typed text would find the wrong entry or none.
int CDlgTipologie::shownTypology() const
{
    const int sel = combo_.m_hWnd ? combo_.GetCurSel() : -1;
    return sel < 0 ? -1 : findTypology(typologies_, name_);
}

void CDlgTipologie::showSelectedTypology()
{
    values_.DeleteAllItems();
    const int sel = combo_.GetCurSel();
    if (sel < 0) {
        GetDlgItem(kIdcTypDelete)->EnableWindow(FALSE);
        updateAddButton();
        return;
    }
    // name_ has to be set before the lookup and before updateAddButton, since both depend on it.
    combo_.GetLBText(sel, name_);
    SetDlgItemText(kIdcTypName, name_);
    if (const int t = findTypology(typologies_, name_); t >= 0) {
        int item = 0;
        for (const CInfoParametri& r : typologies_[static_cast<std::size_t>(t)].rows) {
            // Rows the typology does not set stay in its array but are not shown, so a list index
            // here differs from a row index.
            if (r.typologyFlag != 1) continue;
            values_.InsertItem(item, r.description);
            values_.SetItemText(item++, 1, currentValueText(r, luprec_, unitDigits_));
        }
        if (item) values_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    updateAddButton();
    GetDlgItem(kIdcTypDelete)->EnableWindow(TRUE);
}

void CDlgTipologie::updateAddButton()
{
    // List notifications can arrive when the dialog has no window, and GetDlgItem would then have
    // nothing to work on.
    if (!m_hWnd) return;
    const int t = shownTypology();
    const int i = defaults_.GetNextItem(-1, LVNI_SELECTED);
    bool enable = false;
    if (t >= 0 && i >= 0) {
        const CArrayInfoParametri& rows = typologies_[static_cast<std::size_t>(t)].rows;
        // The selected default and the typology's row share one index: with default 3 selected,
        // row 3 must exist and still be unset for the button to be enabled.
        enable = static_cast<std::size_t>(i) < rows.size() && rows[static_cast<std::size_t>(i)].typologyFlag == 0;
    }
    GetDlgItem(kIdcTypAddParameter)->EnableWindow(enable);
}

void CDlgTipologie::commitTypologyValues()
{
    const int t = shownTypology();
    if (t <= 0) return; // the first entry holds the object's defaults and is never changed
    CArrayInfoParametri& rows = typologies_[static_cast<std::size_t>(t)].rows;
    for (int item = 0; item < values_.GetItemCount(); ++item) {
        const std::string description = values_.GetItemText(item, 0);
        // The value list has no row numbers, so a cell finds its row by description among the rows
        // that are set; the first match takes the value.
        for (CInfoParametri& r : rows)
            if (r.typologyFlag == 1 && r.description == description) {
                parseParameterText(r.type, values_.GetItemText(item, 1), r.currentValue, r.currentText);
                break;
            }
    }
}

void CDlgTipologie::onAddParameter()
{
    const int i = defaults_.GetNextItem(-1, LVNI_SELECTED);
    const int t = shownTypology();
    if (i >= 0 && t > 0) {
        CArrayInfoParametri& rows = typologies_[static_cast<std::size_t>(t)].rows;
        // Setting the flag is enough to add the parameter, as the row already carries a value. It
        // has no list item yet, so the commit below leaves that value alone, while saving the
        // other edits before the list is refilled.
        if (static_cast<std::size_t>(i) < rows.size()) rows[static_cast<std::size_t>(i)].typologyFlag = 1;
    }
    commitTypologyValues();
    showSelectedTypology();
}

void CDlgTipologie::onNew()
{
    // The values of the typology shown are kept before the name text moves on.
    const std::string shown = name_;
    if (!UpdateData(TRUE)) return;
    for (std::size_t i = 1; i < typologies_.size(); ++i)
        if (typologies_[i].name == name_) {
            AfxMessageBox(kIdsTypExisting);
            return;
        }
    const std::string fresh = name_;
    // The cells on screen belong to the typology shown before, so its name must be back in name_
    // for the commit to reach it.
    name_ = shown;
    commitTypologyValues();
    // A new typology starts as a copy of the defaults entry, which keeps its row indexes in step
    // with the defaults list.
    CTipologia t = typologies_.front();
    t.name = fresh;
    typologies_.push_back(std::move(t));
    combo_.SetCurSel(combo_.AddString(fresh));
    showSelectedTypology();
}

void CDlgTipologie::onDelete()
{
    const int sel = combo_.GetCurSel();
    if (sel < 0) return;
    std::string name;
    combo_.GetLBText(sel, name);
    combo_.DeleteString(static_cast<UINT>(sel));
    for (std::size_t i = 1; i < typologies_.size(); ++i)
        if (typologies_[i].name == name) {
            typologies_.erase(typologies_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    const int count = combo_.GetCount();
    // The selection stays at the same position or moves to the new last entry: deleting index 2 of
    // three leaves two, and min(2, 1) selects 1. With none left it is -1, which disables Delete.
    combo_.SetCurSel(count == 0 ? -1 : std::min(sel, count - 1));
    // With an empty combo showSelectedTypology returns before setting the name, so the deleted one
    // is cleared here.
    name_.clear();
    SetDlgItemText(kIdcTypName, name_);
    showSelectedTypology();
}

void CDlgTipologie::onInsert()
{
    const std::string shown = name_;
    if (!UpdateData(TRUE)) return;
    // The typed name is what gets inserted, even if it differs from the typology on display; an
    // empty name stands for the last insertion values.
    typologyBuffer_ = name_.empty() ? std::string(kLastInsertionTypology) : name_;
    insertionRequest_ = 1;
    name_ = shown;
    commitTypologyValues();
    EndDialog(IDOK);
}

void CDlgTipologie::OnOK()
{
    const std::string shown = name_;
    if (!UpdateData(TRUE)) return;
    insertionRequest_ = 0;
    typologyBuffer_.clear();
    name_ = shown;
    commitTypologyValues();
    EndDialog(IDOK);
}

void CDlgTipologie::onValueClicked()
{
    CPoint p;
    GetCursorPos(&p);
    // GetCursorPos gives screen coordinates, while the cell lookup needs them relative to the
    // list.
    values_.ScreenToClient(&p);
    values_.editCellOnDoubleClick(0, p, kIdcTypValues);
}

int editTypologies(ParObjContext& context)
{
    context.mode = 3;
    if (!loadDefinitionSections(context, true, SectionErrorWording::kNameFirst)) return 0;

    CDlgTipologie dlg;
    dlg.setDefinitionName(context.definitionName);
    dlg.fillTypologies(context);
    // The dialog works on its own array, so cancelling leaves the context's typologies as they
    // were.
    if (dlg.DoModal() != IDOK) return 0;

    if (!dlg.typologyToInsert().empty()) context.typologyName = dlg.typologyToInsert();
    // Only named typologies that set at least one parameter are kept.
    std::vector<Typology> kept;
    for (const CTipologia& t : dlg.typologies()) {
        if (equalsNoCase(t.name, kLastInsertionTypology)) continue;
        Typology out;
        out.name = t.name;
        for (const CInfoParametri& r : t.rows) {
            const ParObjVariable* v = r.typologyFlag == 1 ? context.variables.find(r.variableNumber) : nullptr;
            // A row is dropped when it is not set, when its variable is no longer in the
            // definition, or when its number has already been stored in this typology.
            if (!v || out.values.find(v->number)) continue;
            ParObjVariable& copy = out.values.append(v->number);
            // The whole variable is copied first for its type and description, then value and text
            // are replaced by the edited ones; the reverse order would lose the edits.
            copy = *v;
            copy.value = r.currentValue;
            copy.text = r.currentText;
        }
        if (!out.values.empty()) kept.push_back(std::move(out));
    }
    context.typologies = std::move(kept);
    if (!writeTipoSectionBack(context)) return 0;
    return dlg.insertionRequest();
}
