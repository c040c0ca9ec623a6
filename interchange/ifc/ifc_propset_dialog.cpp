/*
 * Lets the user edit a drawing's property-set templates in a modal dialog working on a copy.
 * cmdPROPSET copies the sets out of the drawing object, runs the dialog and, on OK, opens the
 * object again to store the result. Typed text lands first in the list controls and reaches the
 * sets member only when rows are written back by position. Lists and vectors must therefore agree
 * row by row whenever a write-back runs, and shown_ records which set the property rows belong to,
 * -1 for none. Handlers that add or remove something write back first, change the vector, reset
 * shown_ and then refill.
 */
#include "interchange/ifc/ifc_propset_dialog.h"

#include <cstdio>

#include "host/gced.h"
#include "interchange/ifc/ifc_model.h"
#include "parobj/parobj_dialog.h"
#include "projectdata/settings_objects.h"
#include "resources/ifc_dialogs.h"

namespace {

inline constexpr const char* kMsgDictionary = "\nErrore nell'apertura del Dictonary";

} // namespace

std::string ifcPropertyValueText(const IfcPropertyNode& p, int minimumDecimals, int decimalsBase)
{
    if (p.type == kIfcText) return p.textValue;
    if (p.type == kIfcReal) return parameterValueText('R', p.realValue, minimumDecimals, decimalsBase);
    // Whatever is neither text nor real comes here, the logical type included, and is read from
    // intValue.
    return parameterValueText('I', p.intValue, minimumDecimals, decimalsBase);
}

CDlgPropertySet::CDlgPropertySet(CWnd* parent) : CDialog(kIddPropertySet, parent)
{
    bindCommand(kIdcPsetNewSet, [this] { onNewSet(); });
    bindCommand(kIdcPsetRemoveSet, [this] { onRemoveSet(); });
    bindCommand(kIdcPsetNewProperty, [this] { onNewProperty(); });
    bindCommand(kIdcPsetRemoveProperty, [this] { onRemoveProperty(); });
    bindNotify(LVN_ITEMCHANGED, kIdcPsetSets, [this](NMHDR* h, LRESULT*) {
        const auto* n = reinterpret_cast<const NMLISTVIEW*>(h);
        // A list reports several state changes for one click; only the step from unselected to
        // selected refills the properties, so focus changes do not.
        if (n && (n->uNewState & LVIS_SELECTED) && !(n->uOldState & LVIS_SELECTED)) showSetProperties(n->iItem);
    });
    auto clickPoint = [](CListCtrl& list) {
        CPoint p;
        GetCursorPos(&p);
        list.ScreenToClient(&p);
        return p;
    };
    bindNotify(NM_DBLCLK, kIdcPsetSets,
               [this, clickPoint](NMHDR*, LRESULT*) { setList_.editCellOnDoubleClick(1, clickPoint(setList_), kIdcPsetSets); });
    bindNotify(NM_DBLCLK, kIdcPsetProperties, [this, clickPoint](NMHDR*, LRESULT*) {
        propertyList_.editPropertyCellOnDoubleClick(1, clickPoint(propertyList_), kIdcPsetProperties);
    });
    // The end of a cell edit: w tells which list it was, l carries row, column and text. Only the
    // control is changed here; the sets learn of it at the next write-back.
    bindMessage(kEditCellMessage, [this](WPARAM w, LPARAM l) -> LRESULT {
        const auto* info = reinterpret_cast<const NMLVDISPINFO*>(l);
        if (!info) return 0;
        CEditListCtrl& list = static_cast<int>(w) == kIdcPsetSets ? setList_ : propertyList_;
        list.SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText ? info->item.pszText : "");
        return 0;
    });
}

INT_PTR CDlgPropertySet::DoModal()
{
    // The scope has to outlive the whole modal run, because the dialog template is looked up in
    // the IFC resource module when the base class creates the window.
    CResourceScope scope(ifcResourceModule());
    return CDialog::DoModal();
}

void CDlgPropertySet::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcPsetSets, setList_);
    DDX_Control(dx, kIdcPsetProperties, propertyList_);
}

BOOL CDlgPropertySet::OnInitDialog()
{
    // Attaches the list members to their controls through DoDataExchange, so it has to come before
    // any column is inserted.
    CDialog::OnInitDialog();
    // Read before the first fill, which already formats real values with these two settings.
    readParameterTextFormat(minimumDecimals_, decimalsBase_);
    setList_.firstEditableColumn = 0;
    propertyList_.firstEditableColumn = 0;
    setList_.InsertColumn(0, "Nome", LVCFMT_LEFT, 130);
    setList_.InsertColumn(1, "Descrizione", LVCFMT_LEFT, 180);
    propertyList_.InsertColumn(0, "Nome", LVCFMT_LEFT, 180);
    propertyList_.InsertColumn(1, "Descrizione", LVCFMT_LEFT, 120);
    propertyList_.InsertColumn(2, "Valore", LVCFMT_LEFT, 140);
    propertyList_.InsertColumn(3, "Tipo", LVCFMT_RIGHT, 60);
    syncAndFillSetList(false, 0);
    return TRUE;
}

// With writeBack the names and descriptions in the list go into the sets. A negative selectRow
// stops there and leaves the list alone; otherwise the list is rebuilt and that row selected.
// Selecting can run showSetProperties at once through the notification, so shown_ has to be right
// for the current order of the sets beforehand.
void CDlgPropertySet::syncAndFillSetList(bool writeBack, int selectRow)
{
    if (writeBack)
        for (int row = 0; row < setList_.GetItemCount() && row < static_cast<int>(sets.size()); ++row) {
            sets[static_cast<std::size_t>(row)].name = setList_.GetItemText(row, 0);
            sets[static_cast<std::size_t>(row)].description = setList_.GetItemText(row, 1);
        }
    if (selectRow < 0) return;
    setList_.DeleteAllItems();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const int item = setList_.InsertItem(static_cast<int>(i), sets[i].name);
        setList_.SetItemText(item, 1, sets[i].description);
    }
    // Also the way out for an empty drawing: row 0 of 0 sets selects nothing.
    if (selectRow >= static_cast<int>(sets.size())) return;
    setList_.SetItemState(selectRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The list may not report a selection made while the dialog opens.
    if (shown_ != selectRow) showSetProperties(selectRow);
}

void CDlgPropertySet::writePropertyRows(int index)
{
    // Callers pass shown_ unchecked; its -1 ends here with nothing written.
    if (index < 0 || index >= static_cast<int>(sets.size())) return;
    std::vector<IfcPropertyNode>& props = sets[static_cast<std::size_t>(index)].properties;
    for (int row = 0; row < propertyList_.GetItemCount() && row < static_cast<int>(props.size()); ++row)
        setIfcPropertyFromTexts(props[static_cast<std::size_t>(row)], propertyList_.GetItemText(row, 0),
                                propertyList_.GetItemText(row, 1), propertyList_.GetItemText(row, 2),
                                propertyList_.GetItemText(row, 3));
}

void CDlgPropertySet::showSetProperties(int index)
{
    if (index == -1) return;
    // What was typed for the set on display is saved before its rows are deleted.
    writePropertyRows(shown_);
    propertyList_.DeleteAllItems();
    // Stays -1 until the rows are complete, so that a half-filled list is never taken for the rows
    // of a set.
    shown_ = -1;
    if (index < 0 || index >= static_cast<int>(sets.size())) return;
    const std::vector<IfcPropertyNode>& props = sets[static_cast<std::size_t>(index)].properties;
    for (std::size_t i = 0; i < props.size(); ++i) {
        const int item = propertyList_.InsertItem(static_cast<int>(i), props[i].name);
        propertyList_.SetItemText(item, 1, props[i].description);
        propertyList_.SetItemText(item, 2, ifcPropertyValueText(props[i], minimumDecimals_, decimalsBase_));
        const char* type = ifcValueTypeName(props[i].type);
        propertyList_.SetItemText(item, 3, type ? type : "");
    }
    shown_ = index;
}

void CDlgPropertySet::onNewSet()
{
    IfcPropertySetNode set;
    initIfcPropertySetNode(set, makeIfcGlobalId(), "Nuovo", "");
    // Pending edits in the two lists are saved before the vector grows. The new set then goes last
    // and is selected: with three sets present it becomes row 3.
    syncAndFillSetList(true, -1);
    writePropertyRows(shown_);
    shown_ = -1;
    sets.push_back(std::move(set));
    syncAndFillSetList(false, static_cast<int>(sets.size()) - 1);
}

void CDlgPropertySet::onRemoveSet()
{
    const int row = setList_.getFirstSelectedItem();
    if (row < 0 || row >= static_cast<int>(sets.size())) return;
    syncAndFillSetList(true, -1);
    // The rows of the set being removed need no saving.
    if (shown_ != row) writePropertyRows(shown_); // what was typed for another set is kept
    sets.erase(sets.begin() + row);
    // Positions after the erased one have shifted. With set 2 shown and set 0 removed, the old set
    // 2 is now set 1, and a write-back to index 2 would put its rows into another set.
    shown_ = -1;
    propertyList_.DeleteAllItems();
    if (!sets.empty()) syncAndFillSetList(false, 0);
    else setList_.DeleteAllItems();
}

void CDlgPropertySet::onNewProperty()
{
    const int row = setList_.getFirstSelectedItem();
    if (row < 0 || row >= static_cast<int>(sets.size())) return;
    showSetProperties(row); // the rows typed so far written back
    IfcPropertyNode p;
    initIfcPropertyNode(p, makeIfcGlobalId(), "Nuovo", "", 0, 0.0, "Valore");
    p.type = kIfcText;
    std::vector<IfcPropertyNode>& props = sets[static_cast<std::size_t>(row)].properties;
    props.push_back(std::move(p));
    // The rows were saved above and the list lacks the new property, so the refill starts without
    // a write-back.
    shown_ = -1;
    showSetProperties(row);
    propertyList_.SetItemState(static_cast<int>(props.size()) - 1, LVIS_SELECTED | LVIS_FOCUSED,
                               LVIS_SELECTED | LVIS_FOCUSED);
}

void CDlgPropertySet::onRemoveProperty()
{
    const int row = setList_.getFirstSelectedItem(), prop = propertyList_.getFirstSelectedItem();
    if (row < 0 || prop < 0 || row >= static_cast<int>(sets.size())) return;
    // The other rows' edits reach the set before the list is refilled from it.
    if (shown_ == row) writePropertyRows(row);
    std::vector<IfcPropertyNode>& props = sets[static_cast<std::size_t>(row)].properties;
    if (prop >= static_cast<int>(props.size())) return;
    props.erase(props.begin() + prop);
    // Without this the refill would first write the old rows back. With A, B, C and B removed, row
    // 1 still reads B and would overwrite C, now property 1.
    shown_ = -1;
    showSetProperties(row);
}

void CDlgPropertySet::OnOK()
{
    // The lists are read before the base class ends the dialog, since cmdPROPSET takes the sets as
    // soon as DoModal returns.
    syncAndFillSetList(true, -1);
    const int row = setList_.getFirstSelectedItem();
    if (row >= 0 && row == shown_) writePropertyRows(row);
    CDialog::OnOK();
}

void cmdPROPSET()
{
    CDlgPropertySet dlg;
    EDFX_IFCPROPERTYSET* object = openIfcPropertySetObject();
    if (!object) {
        gcutPrintf(kMsgDictionary);
        return;
    }
    dlg.sets = object->sets();
    // Closed before the dialog runs, so the object is not held open while the user edits; it is
    // opened afresh for writing, and Cancel leaves it untouched.
    object->close();
    if (dlg.DoModal() != IDOK) return;
    object = openIfcPropertySetObject();
    if (!object) {
        gcutPrintf(kMsgDictionary);
        return;
    }
    object->setsForWrite() = std::move(dlg.sets);
    object->close();
}
