/*
 * Edits the label types kept in a file through three nested dialogs: the list of types, one type
 * with its fields, and one field. Each level works on a copy that its caller takes over only on
 * IDOK, so a cancel discards what was done at that level and below. cmdDEFETI loads the file, runs
 * the outermost dialog and saves after IDOK. Rows in the list of fields match the indexes of
 * `type.fields`, whereas label types are looked up by name.
 */
#include "rooms/label_editor.h"

#include <algorithm>

#include "common/supportutil.h"
#include "host/gced.h"
#include "parobj/parobj_dialog.h"
#include "resources/rooms_dialogs.h"
#include "rooms/label_dialog.h"
#include "rooms/room_commands.h"

namespace {

constexpr const char* kFieldCodes[] = {"$70", "$71", "$72", "$73", "$74", "$75", "$76", "$77",
                                       "$78", "$79", "$80", "$81", "$82", "$83", "$84"};

std::string resourceText(UINT id)
{
    std::string text;
    AfxLoadString(id, text);
    return text;
}

void refuse(UINT id) { AfxMessageBox(resourceText(id), MB_OK | MB_ICONERROR); }

} // namespace

// ---- one field --------------------------------------------------------------------------------

CDlgRecordEti::CDlgRecordEti() : CDialog(kIddLabelField)
{
    bindCommand(kIdcFieldIsList, [this] {
        // Brings `isList` up to date from the box before the rule reads it.
        UpdateData(TRUE);
        applyEnableRule();
    });
    bindCommand(kIdcFieldAddChoice, [this] {
        UpdateData(TRUE);
        // The choice goes into the list box only; `choices` is filled from there in OnOK.
        if (!newChoice.empty()) choiceList_.AddString(newChoice);
    });
}

void CDlgRecordEti::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcFieldCode, codes_);
    DDX_Control(dx, kIdcFieldChoices, choiceList_);
    DDX_Control(dx, kIdcFieldNewChoice, newChoiceEdit_);
    DDX_Text(dx, kIdcFieldPrompt, prompt);
    DDX_Check(dx, kIdcFieldIsList, isList);
    DDX_Text(dx, kIdcFieldNewChoice, newChoice);
}

BOOL CDlgRecordEti::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const char* c : kFieldCodes) codes_.AddString(c);
    // The code is found by its text, not by its place in kFieldCodes. One that is not in the table
    // gives -1, which selects nothing, and OnOK then returns an empty code.
    codes_.SetCurSel(codes_.FindStringExact(-1, code));
    for (const std::string& c : choices) choiceList_.AddString(c);
    applyEnableRule();
    return TRUE;
}

void CDlgRecordEti::applyEnableRule()
{
    for (int id : {kIdcFieldChoices, kIdcFieldNewChoice, kIdcFieldAddChoice})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(isList != 0);
}

void CDlgRecordEti::OnOK()
{
    if (!UpdateData(TRUE)) return;
    code.clear();
    if (const int sel = codes_.GetCurSel(); sel >= 0) codes_.GetLBText(sel, code);
    // The list box is the working copy, so the choices are gathered anew, even when `isList` is
    // off.
    choices.clear();
    for (int i = 0; i < choiceList_.GetCount(); ++i) {
        std::string c;
        choiceList_.GetText(i, c);
        choices.push_back(c);
    }
    EndDialog(IDOK);
}

// ---- one label type ---------------------------------------------------------------------------

CDlgDefEtichette::CDlgDefEtichette() : CDialog(kIddLabelType)
{
    bindCommand(kIdcLabelFieldAdd, [this] { onAdd(); });
    bindCommand(kIdcLabelFieldModify, [this] { onModify(); });
    bindCommand(kIdcLabelFieldDelete, [this] { onDelete(); });
    bindCommand(kIdcLabelFieldTry, [this] { onTry(); });
    bindNotify(NM_DBLCLK, kIdcLabelFieldList, [this](NMHDR*, LRESULT*) { onModify(); });
}

void CDlgDefEtichette::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcLabelFieldList, fieldList_);
    DDX_Text(dx, kIdcLabelTypeName, nameText);
    DDX_Text(dx, kIdcLabelTypeHeader, headerText);
}

BOOL CDlgDefEtichette::OnInitDialog()
{
    // Copied before the base call, because that call moves the two texts into the edits.
    nameText = type.name;
    headerText = type.header;
    CDialog::OnInitDialog();
    fieldList_.InsertColumn(0, resourceText(kIdsFieldColumnVariable), LVCFMT_RIGHT, 60);
    fieldList_.InsertColumn(1, resourceText(kIdsFieldColumnPrompt), LVCFMT_LEFT, 180);
    fieldList_.InsertColumn(2, resourceText(kIdsFieldColumnList), LVCFMT_LEFT, 40);
    for (std::size_t i = 0; i < type.fields.size(); ++i) showRow(static_cast<int>(i), type.fields[i], true);
    return TRUE;
}

void CDlgDefEtichette::showRow(int row, const CDefEti& field, bool insert)
{
    // Without `insert` the row must exist already, and its three texts are replaced. `row` has to
    // be the field's index in `type.fields`, since onModify and onDelete use it as such.
    if (insert) fieldList_.InsertItem(row, field.code);
    fieldList_.SetItemText(row, 0, field.code);
    fieldList_.SetItemText(row, 1, field.prompt);
    fieldList_.SetItemText(row, 2, field.kind == LabelFieldKind::List ? "Si" : "No");
}

bool CDlgDefEtichette::editField(CDefEti& field, int self)
{
    CDlgRecordEti dlg;
    dlg.code = field.code;
    dlg.prompt = field.prompt;
    dlg.isList = field.kind == LabelFieldKind::List ? 1 : 0;
    dlg.choices = field.choices;
    if (dlg.DoModal() != IDOK) return false;
    // No two fields of a type may share a code. `self` leaves the field being modified out of the
    // comparison; -1, for a new field, compares against them all. A refusal drops what was
    // entered, unlike editType, which opens its dialog again.
    for (std::size_t i = 0; i < type.fields.size(); ++i)
        if (static_cast<int>(i) != self && type.fields[i].code == dlg.code) {
            refuse(kIdsVariableUsed);
            return false;
        }
    field.code = dlg.code;
    field.prompt = dlg.prompt;
    field.kind = dlg.isList ? LabelFieldKind::List : LabelFieldKind::Edit;
    // A field that stops being a list keeps its former choices, and they are offered again if the
    // switch is turned back on.
    if (dlg.isList) field.choices = dlg.choices;
    return true;
}

void CDlgDefEtichette::onAdd()
{
    CDefEti field;
    if (!editField(field, -1)) return;
    type.fields.push_back(field);
    showRow(static_cast<int>(type.fields.size()) - 1, field, true);
}

void CDlgDefEtichette::onModify()
{
    // With several rows selected, the first one is edited.
    const int row = fieldList_.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || row >= static_cast<int>(type.fields.size())) return;
    // A copy, so that the stored field and its row change only after the edit is accepted.
    CDefEti field = type.fields[static_cast<std::size_t>(row)];
    if (!editField(field, row)) return;
    type.fields[static_cast<std::size_t>(row)] = field;
    showRow(row, field, false);
}

void CDlgDefEtichette::onDelete()
{
    // From the bottom up, because a deletion shifts the rows after it: with rows 1 and 3 selected,
    // 3 goes first and 1 keeps its index. The list and the vector lose the same index and stay in
    // step.
    for (int row = fieldList_.GetItemCount() - 1; row >= 0; --row) {
        if (!(fieldList_.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
        fieldList_.DeleteItem(row);
        if (row < static_cast<int>(type.fields.size())) type.fields.erase(type.fields.begin() + row);
    }
}

void CDlgDefEtichette::onTry()
{
    // Fetches the header as typed, so the test shows it before the type is confirmed.
    UpdateData(TRUE);
    type.header = headerText;
    // The label dialog as the user will meet it, with the room height's row: values typed in the
    // test stay in the fields (the file keeps none).
    CDlgEtichetta dlg;
    dlg.fields = type;
    dlg.flatCeiling = 1;
    // The result needs no test: the label dialog changes its fields only in OnOK, so after a
    // cancel the copy comes back as it went in.
    runLabelDialog(dlg);
    type = dlg.fields;
}

void CDlgDefEtichette::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // The buttons have already changed the fields in `type`; only the two texts are left to take
    // over.
    type.name = nameText;
    type.header = headerText;
    EndDialog(IDOK);
}

// ---- every label type -------------------------------------------------------------------------

CDlgGestEti::CDlgGestEti() : CDialog(kIddLabelTypes)
{
    bindControl(LBN_SELCHANGE, kIdcLabelTypeList, [this] { onSelectionChanged(); });
    bindControl(LBN_DBLCLK, kIdcLabelTypeList, [this] { onModify(); });
    bindControl(STN_CLICKED, kIdcLabelTypePicture, [this] {
        CDlgSlide preview(this);
        preview.setBitmapName(selectedName);
        preview.DoModal();
    });
    bindCommand(kIdcLabelTypeAdd, [this] { onAdd(CArrayDefEti{}); });
    bindCommand(kIdcLabelTypeCopy, [this] {
        // The name alone is not enough: `selectedName` can hold a name while no row is selected.
        const int index = typeList_.GetCurSel() >= 0 ? types.findByName(selectedName) : -1;
        if (index < 0) return;
        CArrayDefEti copy = types.types[static_cast<std::size_t>(index)];
        // The new name still goes through editType. A second copy of the same type is refused
        // under this name until the user enters another.
        copy.name += " Copia";
        onAdd(copy);
    });
    bindCommand(kIdcLabelTypeModify, [this] { onModify(); });
    bindCommand(kIdcLabelTypeDelete, [this] { onDelete(); });
}

void CDlgGestEti::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcLabelTypeList, typeList_);
    DDX_Control(dx, kIdcLabelTypePicture, picture_);
}

BOOL CDlgGestEti::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const CArrayDefEti& t : types.types) typeList_.AddString(t.name);
    typeList_.SetCurSel(typeList_.FindString(-1, selectedName));
    return TRUE;
}

void CDlgGestEti::onSelectionChanged()
{
    const int sel = typeList_.GetCurSel();
    if (sel < 0) return;
    typeList_.GetText(sel, selectedName);
    if (HBITMAP bitmap = loadObjectBitmap("_", "IDB__", selectedName)) picture_.SetBitmap(bitmap);
}

bool CDlgGestEti::editType(CArrayDefEti& type, int self)
{
    // Ends on a cancel or on a name that no other type has; `self` is the index allowed to keep
    // its own name, -1 for a new type. `type` takes the entered data on each round, so it may have
    // changed even when the result is false: callers pass a copy.
    for (;;) {
        CDlgDefEtichette dlg;
        dlg.type = type;
        if (dlg.DoModal() != IDOK) return false;
        type = dlg.type;
        const int other = types.findByName(type.name);
        if (other < 0 || other == self) return true;
        refuse(kIdsLabelTypeExists); // and the dialog again with what was entered
    }
}

void CDlgGestEti::onAdd(const CArrayDefEti& start)
{
    CArrayDefEti type = start;
    if (!editType(type, -1)) return;
    types.types.push_back(type);
    typeList_.AddString(type.name);
}

void CDlgGestEti::onModify()
{
    const int sel = typeList_.GetCurSel();
    // Looked up by name, because list box position and index in `types` can differ: a renamed type
    // is added to the list box again but keeps its index.
    const int index = sel >= 0 ? types.findByName(selectedName) : -1;
    if (index < 0) return;
    CArrayDefEti type = types.types[static_cast<std::size_t>(index)];
    if (!editType(type, index)) return;
    const bool renamed = type.name != selectedName;
    types.types[static_cast<std::size_t>(index)] = type;
    if (!renamed) return;
    // A list box row cannot be given a new text, so it is removed and added again. AddString
    // returns the new position, which is then selected.
    typeList_.DeleteString(static_cast<UINT>(sel));
    typeList_.SetCurSel(typeList_.AddString(type.name));
    selectedName = type.name;
}

void CDlgGestEti::onDelete()
{
    const int sel = typeList_.GetCurSel();
    // The row goes only if the type was really removed, so the two stay in step.
    if (sel < 0 || !types.removeByName(selectedName)) return;
    typeList_.DeleteString(static_cast<UINT>(sel));
    const int count = typeList_.GetCount();
    if (count == 0) return;
    // Selects the row that moved up, or the last one if the end was deleted: with rows 0 to 2,
    // deleting row 2 leaves a count of 2 and selects row 1.
    typeList_.SetCurSel(sel < count ? sel : count - 1);
    // Called by hand, because SetCurSel sends no LBN_SELCHANGE and `selectedName` would keep the
    // deleted name.
    onSelectionChanged();
}

void cmdDEFETI()
{
    // Stays in place for the whole command, because the messages as well as the three dialogs take
    // their resources while it lives.
    CResourceScope scope(roomsResourceModule());
    CArrayUnitaAmb all;
    if (!all.loadFromFile(kLabelFieldsFile)) {
        refuse(kIdsNoLabelTypes);
        gcedFailCommand();
        return;
    }
    CDlgGestEti dlg;
    dlg.selectedName = "TMS_ETI1";
    dlg.types = all;
    // Leaving in any other way than IDOK does not touch the file.
    if (dlg.DoModal() != IDOK) return;
    // A file that cannot be written is said on the command line; the old one stays.
    if (!dlg.types.saveToFile(kLabelFieldsFile)) gcedFailCommand();
}
