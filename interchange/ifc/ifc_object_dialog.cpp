/*
 * Runs a single modeless dialog that shows and edits the IFC data of the selected block
 * references. The command loads the set templates and creates the window; each change of the
 * pickfirst selection then passes through takeSelection, which keeps the dialog's own selection
 * set, and loadPickfirstSelection, which merges the objects' data into the fields. The three
 * buttons write back to that same selection: the head, the whole list of sets, or the values of
 * one set. List rows double as indexes into `templates`, and the combo index as the class code, so
 * their order must match. Closing destroys the window, which deletes the object and clears the
 * global pointer.
 */
#include "interchange/ifc/ifc_object_dialog.h"

#include <cstdio>

#include "common/entutil.h"
#include "common/pickfirst.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "interchange/ifc/ifc_model.h"
#include "interchange/ifc/ifc_propset_dialog.h"
#include "parobj/parobj_dialog.h"
#include "projectdata/settings_objects.h"
#include "resources/ifc_dialogs.h"

CDlgIfcOggetti* gDlgIfcOggetti = nullptr;

namespace {

inline constexpr const char* kDiversi = "DIVERSI";
inline constexpr const char* kLockName = "EDFXPROPOGGETTO";

// A code outside the class table gives the mixed-values text, which is how the -1 of
// loadPickfirstSelection becomes visible.
std::string classEntry(int code)
{
    if (code < 0 || code >= kIfcObjectClassCount) return kDiversi;
    char b[96];
    std::snprintf(b, sizeof b, "%s(%s)", gIfcObjectClasses[code].entity, gIfcObjectClasses[code].description);
    return b;
}

// The names are copied into arrays because ads_name is itself a C array and can't be a vector
// element. A failed length query leaves n at 0 and so gives an empty list.
std::vector<std::array<std::int64_t, 2>> entitiesOf(const ads_name ss)
{
    std::vector<std::array<std::int64_t, 2>> out;
    if (!hasSet(ss)) return out;
    int n = 0;
    gcedSSLength(ss, &n);
    for (int i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) == RTNORM) out.push_back({e[0], e[1]});
    }
    return out;
}

// Compares as sets, whatever the order, case or repeats: {A, B} equals {b, a, A}. Both directions
// are needed, or a subset would pass as equal.
bool sameIds(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    auto in = [](const std::vector<std::string>& l, const std::string& id) {
        for (const std::string& x : l)
            if (equalsNoCase(x, id)) return true;
        return false;
    };
    for (const std::string& x : a)
        if (!in(b, x)) return false;
    for (const std::string& x : b)
        if (!in(a, x)) return false;
    return true;
}

} // namespace

CDlgIfcOggetti::CDlgIfcOggetti() : CDialog(kIddIfcObjects, nullptr)
{
    bindCommand(kIdcIfcObjAttributes, [this] { onAssociaAttributi(); });
    bindCommand(kIdcIfcObjSets, [this] { onAssociaPropertySet(); });
    bindCommand(kIdcIfcObjUpdate, [this] { onAggiornaValori(); });
    bindNotify(LVN_ITEMCHANGED, kIdcIfcObjSetList, [this](NMHDR*, LRESULT*) { onSetListChanged(); });
    bindNotify(NM_DBLCLK, kIdcIfcObjValues, [this](NMHDR*, LRESULT*) {
        // The cursor position is in screen coordinates, while the cell is looked up in those of
        // the list.
        CPoint p;
        GetCursorPos(&p);
        valueList_.ScreenToClient(&p);
        valueList_.editValueCellOnDoubleClick(1, p, kIdcIfcObjValues);
    });
    // The cell editor reports its result here; the text goes only into the list and reaches the
    // object when onAggiornaValori reads the rows.
    bindMessage(kEditCellMessage, [this](WPARAM, LPARAM l) -> LRESULT {
        const auto* info = reinterpret_cast<const NMLVDISPINFO*>(l);
        if (info) valueList_.SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText ? info->item.pszText : "");
        return 0;
    });
}

CDlgIfcOggetti::~CDlgIfcOggetti()
{
    if (hasSet(selection)) gcedSSFree(selection);
}

void CDlgIfcOggetti::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcIfcObjClass, classBox_);
    DDX_Control(dx, kIdcIfcObjSetList, setList_);
    DDX_Control(dx, kIdcIfcObjValues, valueList_);
    DDX_Text(dx, kIdcIfcObjClass, classText);
    DDX_Text(dx, kIdcIfcObjName, name);
    DDX_Text(dx, kIdcIfcObjDescription, description);
    DDX_Text(dx, kIdcIfcObjType, objectType);
}

BOOL CDlgIfcOggetti::OnInitDialog()
{
    // The base call attaches the list and combo members through DoDataExchange, so it must come
    // before their first use.
    CDialog::OnInitDialog();
    readParameterTextFormat(minimumDecimals_, decimalsBase_);
    setList_.InsertColumn(0, "Nome", LVCFMT_LEFT, 130);
    setList_.InsertColumn(1, "Descrizione", LVCFMT_LEFT, 90);
    valueList_.firstEditableColumn = 1;
    valueList_.InsertColumn(0, "Nome", LVCFMT_LEFT, 150);
    valueList_.InsertColumn(1, "Valore", LVCFMT_LEFT, 100);
    valueList_.InsertColumn(2, "Tipo", LVCFMT_RIGHT, 60);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const int item = setList_.InsertItem(static_cast<int>(i), templates[i].name);
        setList_.SetItemText(item, 1, templates[i].description);
    }
    for (int c = 0; c < kIfcObjectClassCount; ++c) classBox_.AddString(classEntry(c));
    classText = classEntry(0);
    UpdateData(FALSE);
    GetDlgItem(kIdcIfcObjUpdate)->EnableWindow(FALSE);
    return TRUE;
}

// The caller keeps ownership of `set`; the accepted entities are added to a set of the dialog's
// own, which it frees here on the next change or in its destructor.
void CDlgIfcOggetti::takeSelection(const ads_name set)
{
    if (hasSet(selection)) gcedSSFree(selection);
    // Zeroed so that the freed set is not used again, even when no block reference follows.
    selection[0] = selection[1] = 0;
    if (!hasSet(set)) return;
    // Only block references carry IFC data here.
    for (const auto& e : entitiesOf(set)) {
        const ads_name ent{e[0], e[1]};
        OdRbList data(gcdbEntGet(ent));
        const resbuf* type = data.get();
        while (type && type->restype != 0) type = type->rbnext;
        if (!type || !equalsNoCase(type->resval.rstring ? type->resval.rstring : "", "INSERT")) continue;
        // A null first set makes the host create a new one; later entities are added to it.
        gcedSSAdd(ent, hasSet(selection) ? selection : nullptr, selection);
    }
}

// The first object gives the starting values and each further one can only keep them or turn them
// into mixed ones. An object without IFC data counts as class 0 with empty texts and no sets.
// Classes 3, 3, 5 give 3, 3, then -1; a name that differs becomes DIVERSI and no longer matches an
// ordinary name.
void CDlgIfcOggetti::loadPickfirstSelection()
{
    for (int i = 0; i < setList_.GetItemCount(); ++i) setList_.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    int code = 0;
    name.clear(), description.clear(), objectType.clear();
    attached.clear();
    std::vector<std::string> ids;
    {
        // The lock covers the reading of the entities and is released before the controls are
        // updated.
        DocumentWriteLock lock(kLockName);
        bool first = true;
        for (const auto& e : entitiesOf(selection)) {
            const ads_name ent{e[0], e[1]};
            IfcObjectData d;
            const bool has = readIfcObjectSets(ent, templates, d);
            if (first) {
                first = false;
                if (has) {
                    code = d.classCode;
                    name = d.name, description = d.description, objectType = d.objectType;
                    ids = d.setIds;
                    attached = d.sets;
                }
                continue;
            }
            // Stored values are shown for a single object only; with more, the value list falls
            // back to the templates.
            attached.clear();
            if (has) {
                if (d.classCode != code) code = -1;
                for (auto [kept, other] : {std::pair{&name, &d.name}, std::pair{&description, &d.description},
                                           std::pair{&objectType, &d.objectType}})
                    if (!equalsNoCase(*kept, *other)) *kept = kDiversi;
                if (!sameIds(ids, d.setIds)) ids.clear();
            } else {
                if (code != 0) code = -1;
                for (std::string* kept : {&name, &description, &objectType})
                    if (!kept->empty()) *kept = kDiversi;
                ids.clear();
            }
        }
    }
    classText = classEntry(code);
    UpdateData(FALSE);
    // Selecting -1 clears the combo's text, so the mixed-values text has to be set after it.
    classBox_.SetCurSel(code >= 0 ? code : -1);
    if (code < 0) classBox_.SetWindowText(kDiversi);
    for (const std::string& id : ids)
        for (std::size_t i = 0; i < templates.size(); ++i)
            if (equalsNoCase(templates[i].globalId, id))
                setList_.SetItemState(static_cast<int>(i), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Called directly because selecting rows sends no notification when there is nothing to
    // select, and the value list must still follow the new objects.
    onSetListChanged();
}

// Gives -1 unless exactly one row is selected, since values can be shown and edited for one set at
// a time.
int CDlgIfcOggetti::chosenSet() const
{
    if (setList_.GetSelectedCount() != 1) return -1;
    const int row = setList_.GetNextItem(-1, LVNI_SELECTED);
    return row >= 0 && row < static_cast<int>(templates.size()) ? row : -1;
}

// By identifier, not by name: two sets of one name stay apart.
const IfcPropertySetNode* CDlgIfcOggetti::attachedSet(const std::string& globalId) const
{
    for (const IfcPropertySetNode& s : attached)
        if (equalsNoCase(s.globalId, globalId)) return &s;
    return nullptr;
}

void CDlgIfcOggetti::onSetListChanged()
{
    const int chosen = chosenSet();
    GetDlgItem(kIdcIfcObjUpdate)->EnableWindow(chosen >= 0);
    valueList_.DeleteAllItems();
    if (chosen < 0) return;
    const IfcPropertySetNode& t = templates[static_cast<std::size_t>(chosen)];
    // The object's own values come first; a set it doesn't carry shows the template's values.
    const IfcPropertySetNode* shown = attachedSet(t.globalId);
    if (!shown) shown = &t;
    int row = 0;
    for (const IfcPropertyNode& p : shown->properties) {
        valueList_.InsertItem(row, p.name);
        valueList_.SetItemText(row, 1, ifcPropertyValueText(p, minimumDecimals_, decimalsBase_));
        const char* type = ifcValueTypeName(p.type);
        valueList_.SetItemText(row++, 2, type ? type : "");
    }
}

void CDlgIfcOggetti::onAssociaAttributi()
{
    UpdateData(TRUE);
    // The mixed-values text would otherwise be written as a real value to every selected object.
    // The test ignores case, so a name typed as "diversi" is refused too.
    for (const std::string* t : {&classText, &name, &description, &objectType})
        if (equalsNoCase(*t, kDiversi)) {
            gcedAlert("Non è possibile associare attributi con valori 'DIVERSI'");
            return;
        }
    const int code = classBox_.GetCurSel();
    if (code < 0) {
        gcedAlert("Selezionare un elemento nella lista delle classi di oggetto");
        return;
    }
    const auto entities = entitiesOf(selection);
    if (entities.empty()) return;
    DocumentWriteLock lock(kLockName);
    // The host accepts xdata only under a registered application name, so this precedes the first
    // write.
    registerAppIfMissing(kAppIfcPropertySet);
    for (const auto& e : entities) {
        const ads_name ent{e[0], e[1]};
        writeIfcObjectHead(ent, code, name, description, objectType);
    }
}

// The chosen templates are written with their own values, so values edited on an object for the
// same set are replaced. With no row selected the list is empty and the objects lose all their
// groups, but keep their head.
void CDlgIfcOggetti::onAssociaPropertySet()
{
    UpdateData(TRUE);
    const auto entities = entitiesOf(selection);
    if (entities.empty()) return;
    IfcPropertySetList chosen;
    for (int row = setList_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = setList_.GetNextItem(row, LVNI_SELECTED))
        if (row < static_cast<int>(templates.size())) chosen.push_back(templates[static_cast<std::size_t>(row)]);
    DocumentWriteLock lock(kLockName);
    registerAppIfMissing(kAppIfcPropertySet);
    for (const auto& e : entities) {
        const ads_name ent{e[0], e[1]};
        replaceIfcObjectSets(ent, chosen);
    }
}

void CDlgIfcOggetti::onAggiornaValori()
{
    const auto entities = entitiesOf(selection);
    if (entities.size() != 1) return;
    const int chosen = chosenSet();
    if (chosen < 0) return;
    UpdateData(TRUE);
    const IfcPropertySetNode& t = templates[static_cast<std::size_t>(chosen)];
    IfcPropertySetNode* set = const_cast<IfcPropertySetNode*>(attachedSet(t.globalId));
    if (!set) {
        // A copy of the template joins `attached`, so the edits below don't change the template
        // and show again when the row is reselected.
        attached.push_back(t);
        set = &attached.back();
    }
    // Row and property match by position, because onSetListChanged filled the rows from this set
    // or from the template just copied. Name and description stay; value and type come from the
    // row's texts.
    for (int row = 0; row < valueList_.GetItemCount() && row < static_cast<int>(set->properties.size()); ++row) {
        IfcPropertyNode& p = set->properties[static_cast<std::size_t>(row)];
        setIfcPropertyFromTexts(p, p.name, p.description, valueList_.GetItemText(row, 1), valueList_.GetItemText(row, 2));
    }
    DocumentWriteLock lock(kLockName);
    registerAppIfMissing(kAppIfcPropertySet);
    const ads_name ent{entities[0][0], entities[0][1]};
    updateIfcObjectSet(ent, *set);
}

// The dialog is modeless, and the base OnCancel would only end it without destroying the window.
void CDlgIfcOggetti::OnCancel() { close(); }

void CDlgIfcOggetti::close()
{
    gcedSSSetFirst(nullptr, nullptr);
    // PostNcDestroy deletes the object during this call, so no member may be used after it.
    DestroyWindow();
}

void CDlgIfcOggetti::PostNcDestroy()
{
    if (gDlgIfcOggetti == this) gDlgIfcOggetti = nullptr;
    delete this;
}

void cmdPROPOGGETTO()
{
    if (gDlgIfcOggetti) {
        gcutPrintf("\nNon è possibile avviare una seconda finestra di Definizione oggetti IFC");
        return;
    }
    registerAppIfMissing(kAppIfcPropertySet);
    gcedSSSetFirst(nullptr, nullptr);
    CResourceScope scope(ifcResourceModule());
    auto* dlg = new CDlgIfcOggetti;
    // The templates must be in place before Create, which runs OnInitDialog and lists them there.
    // If the object can't be opened, the dialog still appears with no sets, and class and texts
    // can still be assigned.
    if (EDFX_IFCPROPERTYSET* object = openIfcPropertySetObject()) {
        dlg->templates = object->sets();
        object->close();
    } else {
        gcutPrintf("\nErrore nell'apertura del Dictonary");
    }
    gDlgIfcOggetti = dlg;
    if (!dlg->Create(kIddIfcObjects)) {
        gDlgIfcOggetti = nullptr;
        delete dlg;
        return;
    }
    dlg->ShowWindow(SW_SHOW);
}

void closeIfcObjectsDialog()
{
    if (gDlgIfcOggetti) gDlgIfcOggetti->close();
}

void ifcObjectsPickfirstModified()
{
    if (!gDlgIfcOggetti) return;
    ads_name picks;
    // On failure the dialog keeps the objects it already shows.
    if (takePickfirstSet(picks) != RTNORM) return;
    gDlgIfcOggetti->takeSelection(picks);
    // takeSelection has put the entities it needs into its own set, so this one can go before the
    // reload.
    if (hasSet(picks)) gcedSSFree(picks);
    gDlgIfcOggetti->loadPickfirstSelection();
}
