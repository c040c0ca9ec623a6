/*
 * Lets the user edit wall types in a tree of types, scale variants and strata, with modal dialogs
 * for the fields of one type or one stratum. Tree items hold no pointers: a type is found by its
 * root label, a scale variant by the number in its label, a stratum by the key in its item data,
 * so labels and library must change together. Modify and Copy hand the dialogs a working copy,
 * stored only on IDOK. Adding a scale variant spans two steps, from onNew to onEndLabelEdit,
 * joined by newScalePending. Files are written only in CDlgStrati::OnOK, through saveAllMxtFiles.
 */
#include "walls/types/walltype_editor.h"

#include <cstdio>

#include "host/gced.h"
#include "projectdata/scan_number.h"
#include "projectdata/settings_link.h"
#include "resources/walls_dialogs.h"

namespace {

// These must match the controls in the dialog templates: 1001 to 1011 belong to the tree dialog,
// 1020 to 1024 to CDlgMuro and 1030 to 1034 to CDlgStrato.
enum : int {
    kIdNew = 1001,
    kIdCopy = 1002,
    kIdDelete = 1003,
    kIdModify = 1004,
    kIdTree = 1010,
    kIdInsertAfter = 1011,
    kIdFileName = 1020,
    kIdName = 1021,
    kIdLayers = 1022,
    kIdColour = 1023,
    kIdPriority = 1024,
    kIdMaterial = 1030,
    kIdHatch = 1031,
    kIdHatchScale = 1032,
    kIdLayer = 1033,
    kIdThickness = 1034,
};
// Indices into images_, one for each level of the tree.
constexpr int kImageType = 0, kImageScale = 1, kImageStratum = 2;

// A string of the resource module filled in as printf would (one argument).
template <class Arg>
std::string formatted(UINT id, Arg arg)
{
    const std::string format = loadResourceString(id);
    // The first call only measures. A negative result (format error) gives an empty string, and
    // the second call then has room for the terminator alone.
    const int n = std::snprintf(nullptr, 0, format.c_str(), arg);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, format.c_str(), arg);
    return out;
}

// A scale label read as the plain text-to-integer conversion reads it (no number: 0).
int labelNumber(const std::string& label)
{
    // A label without a number yields 0, which then counts as an ordinary scale number in the
    // lookups.
    int v = 0;
    return scanLeadingInt(label, v) ? v : 0;
}

// The strata a new wall type or scale variant starts with: one "Muro".
CListStrati defaultStrata()
{
    CListStrati strata;
    CStrato s;
    s.material = "Muro";
    strata.insertStratum(strata.end(), s, CListStrati::kHead);
    return strata;
}

// The host packs red in the high byte, while COLORREF wants it in the low one: 0xFF8000 becomes
// RGB(255, 128, 0), that is 0x000080FF.
COLORREF swatchColour(int aci)
{
    const uint32_t rgb = gcedGetRGB(aci);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

// ---- "Strato" ----------------------------------------------------------------------------------

CDlgStrato::CDlgStrato(CStrato& stratum, CWnd* parent) : CDialog(kIddStrato, parent), stratum_(stratum) {}

// The fields are bound straight to the caller's stratum, with no buffer between. A caller that
// must be able to drop the changes has to pass a copy, as onModify does.
void CDlgStrato::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdMaterial, stratum_.material);
    DDX_Text(dx, kIdHatch, stratum_.hatchPattern);
    DDX_Text(dx, kIdHatchScale, stratum_.hatchScale);
    DDX_Text(dx, kIdLayer, stratum_.layer);
    DDX_Text(dx, kIdThickness, stratum_.thickness);
}

// ---- "Muro" ------------------------------------------------------------------------------------

CDlgMuro::CDlgMuro(CListMuri& library, CMuro& type, CWnd* parent)
    : CDialog(kIddMuro, parent), colour(type.colour), priority(type.priority), library_(library), type_(type)
{
    // type is the caller's working object and not the library entry, so comparing its address
    // would not tell whether a name is its own. The entry is therefore looked up here, before the
    // name can be edited, and an unchanged name passes the duplicate check in DoDataExchange.
    auto own = library_.findByName(type.name);
    own_ = own == library_.end() ? nullptr : &*own;
    bindControl(STN_CLICKED, kIdColour, [this] { chooseColour(); });
}

// The host dialog works on a local value, so a cancelled choice leaves colour and swatch alone.
// The new colour reaches the wall type only in OnOK.
void CDlgMuro::chooseColour()
{
    int c = colour;
    if (!gcedSetColorDialog(c, false, 7)) return;
    colour = c;
    swatch_.setColor(swatchColour(colour));
}

// Name and file name travel through locals and are assigned to type_ together, after the last
// check; a refused entry thus leaves type_ as it was. Each check returns at once on failure, so
// the user sees one message at a time.
void CDlgMuro::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdColour, swatch_);
    DDX_Control(dx, kIdLayers, layerList_);
    DDX_LBString(dx, kIdLayers, chosenLayer);
    DDX_Text(dx, kIdPriority, priority);
    std::string name = type_.name;
    DDX_Text(dx, kIdName, name);
    if (dx->m_bSaveAndValidate) {
        if (name.empty()) {
            AfxMessageBox(kMsgEmptyWallTypeName);
            dx->Fail();
            return;
        }
        auto other = library_.findByName(name);
        // A name held by another entry is refused because the tree finds types by name alone. The
        // match is exact: "Muro" and "muro" may coexist.
        if (other != library_.end() && &*other != own_) {
            AfxMessageBox(formatted(kIdsMuroPresente, name.c_str()));
            dx->Fail();
            return;
        }
        DDV_MaxChars(dx, name, 40);
        if (dx->m_bFailed) return;
    }
    std::string file = type_.storedFileName;
    DDX_Text(dx, kIdFileName, file);
    if (dx->m_bSaveAndValidate) {
        DDV_MaxChars(dx, file, 40);
        if (dx->m_bFailed) return;
        // A type whose file cannot be made would be lost at the save.
        if (!isValidMxtFileName(file)) {
            char buf[160];
            std::snprintf(buf, sizeof buf, kMsgBadMxtFileName, file.c_str());
            AfxMessageBox(buf);
            dx->Fail();
            return;
        }
        type_.name = name;
        // The name used on disk and the one stored in the file's second line are set together, so
        // they agree after an edit here.
        type_.storedFileName = type_.fileName = file;
    }
}

// The base call attaches layerList_ and swatch_ through DoDataExchange, so it must come before
// they are filled.
BOOL CDlgMuro::OnInitDialog()
{
    CDialog::OnInitDialog();
    swatch_.setClickable(0); // the dialog's own colour choice answers the click
    swatch_.setColor(swatchColour(colour));
    for (const std::string& l : layers_) layerList_.AddString(l);
    int at = layerList_.FindStringExact(-1, type_.wallLayer);
    // FindStringExact returns a negative index when the type's layer is not among the choices; the
    // first entry is then selected, and OK would store that one.
    layerList_.SetCurSel(at >= 0 ? at : 0);
    return TRUE;
}

// UpdateData has already stored name and file name in type_ when it succeeds; the remaining fields
// follow here. On a failed check the dialog stays open with these fields of type_ untouched.
void CDlgMuro::OnOK()
{
    if (!UpdateData(TRUE)) return;
    type_.colour = colour;
    type_.wallLayer = chosenLayer;
    type_.priority = priority;
    EndDialog(IDOK);
}

// ---- "Stratificazione muro" --------------------------------------------------------------------

CDlgStrati::CDlgStrati(std::string folder, CWnd* parent) : CDialog(kIddStrati, parent), folder_(std::move(folder))
{
    bindCommand(kIdNew, [this] { onNew(); });
    bindCommand(kIdCopy, [this] { onCopy(); });
    bindCommand(kIdDelete, [this] { onDelete(); });
    bindCommand(kIdModify, [this] { onModify(); });
    bindNotify(TVN_BEGINLABELEDIT, kIdTree, [this](NMHDR* h, LRESULT* r) { onBeginLabelEdit(h, r); });
    bindNotify(TVN_ENDLABELEDIT, kIdTree, [this](NMHDR* h, LRESULT* r) { onEndLabelEdit(h, r); });
}

CDlgStrati::~CDlgStrati() { library.removeAllWallTypes(); }

void CDlgStrati::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdTree, tree);
    DDX_Check(dx, kIdInsertAfter, insertAfter);
}

// The tree control exists only after the base call has run the data exchange, so filling it must
// wait until then.
BOOL CDlgStrati::OnInitDialog()
{
    CDialog::OnInitDialog();
    fillTree();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgStrati::addStrata(const CListStrati& strata, HTREEITEM parent)
{
    for (const CStrato& s : strata) {
        HTREEITEM i = tree.InsertItem(s.material, kImageStratum, kImageStratum, parent, TVI_LAST);
        // The cast through uint32_t keeps a negative key from being sign-extended into the wider
        // item data. stratumOf narrows it back to the same int32_t.
        tree.SetItemData(i, static_cast<DWORD_PTR>(static_cast<uint32_t>(s.itemKey)));
    }
}

HTREEITEM CDlgStrati::insertScale(const CScala& scale, HTREEITEM typeItem, HTREEITEM after)
{
    // The label must be the plain number, since scaleOf reads it back to find the variant.
    HTREEITEM i = tree.InsertItem(std::to_string(scale.scale), kImageScale, kImageScale, typeItem, after);
    tree.SetItemData(i, kItemScale);
    addStrata(scale.strata, i);
    return i;
}

void CDlgStrati::addScales(const CMuro& type, HTREEITEM parent)
{
    for (const CScala& sc : type.scales) insertScale(sc, parent, TVI_LAST);
}

// Builds the whole branch from type. The name becomes the root label, by which typeOf later finds
// the library entry.
HTREEITEM CDlgStrati::insertType(const CMuro& type)
{
    HTREEITEM i = tree.InsertItem(type.name, kImageType, kImageType, TVI_ROOT, TVI_SORT);
    tree.SetItemData(i, kItemWallType);
    addScales(type, i);
    return i;
}

void CDlgStrati::fillTree()
{
    images_.Create(16, 16, ILC_MASK, 3, 0);
    tree.SetImageList(&images_, TVSIL_NORMAL);
    // The load looks up the folder by itself; folder_ serves the save in OnOK.
    loadWallTypeLibraryForDrawing(library);
    wallLayers = commonWallLayers();
    for (const CMuro& t : library) insertType(t);
}

// A stratum key such as 0x30004 gives 4, kItemStratum, once its upper half is masked off. No item
// counts as a wall type, so New with nothing selected creates a type.
int CDlgStrati::kindOf(HTREEITEM item) const
{
    return item ? static_cast<int>(tree.GetItemData(item) & 0xFFFF) : kItemWallType;
}

// Climbs to the root item and matches its label against the library names. After a root label has
// been changed, this fails until the library entry has the new name too.
CListMuri::iterator CDlgStrati::typeOf(HTREEITEM item)
{
    while (item && tree.GetParentItem(item)) item = tree.GetParentItem(item);
    return item ? library.findByName(tree.GetItemText(item)) : library.end();
}

CListScale::iterator CDlgStrati::scaleOf(HTREEITEM scaleItem, CMuro& type)
{
    return type.scales.findByScale(labelNumber(tree.GetItemText(scaleItem)));
}

// The key is searched only within the variant of the parent item, so keys need to be distinct
// inside one variant. Both iterators are valid only when the result is true.
bool CDlgStrati::stratumOf(HTREEITEM item, CMuro& type, CListScale::iterator& scale, CListStrati::iterator& stratum)
{
    scale = scaleOf(tree.GetParentItem(item), type);
    if (scale == type.scales.end()) return false;
    stratum = scale->strata.findByItemKey(static_cast<int32_t>(tree.GetItemData(item)));
    return stratum != scale->strata.end();
}

// False also covers a selected item whose root label matches no library type, so callers may
// dereference type after true.
bool CDlgStrati::selected(HTREEITEM& item, int& kind, CListMuri::iterator& type)
{
    item = tree.GetSelectedItem();
    if (!item) return false;
    kind = kindOf(item);
    type = typeOf(item);
    return type != library.end();
}

// The selected item's kind decides what is added: a type, a scale variant next to the selected
// one, or a stratum next to the selected one.
void CDlgStrati::onNew()
{
    HTREEITEM sel = tree.GetSelectedItem();
    const int kind = kindOf(sel);
    if (kind == kItemWallType) {
        CMuro type;
        CDlgMuro dlg(library, type);
        dlg.setLayerChoices(wallLayers);
        if (dlg.DoModal() != IDOK) return;
        // The variant is added after the dialog closes, so a cancelled dialog leaves nothing
        // behind. A new type starts with scale 100 and one stratum.
        type.scales.push_back(CScala{100, defaultStrata()});
        library.push_back(type);
        tree.SelectItem(insertType(type));
    } else if (kind == kItemScale) {
        // Only a blank tree item is made here; the library gets the variant in onEndLabelEdit,
        // once its number is known. The flag must be set before EditLabel, because the end of that
        // edit decides by it between creating, renaming and deleting.
        HTREEITEM i = tree.InsertItem("", kImageScale, kImageScale, tree.GetParentItem(sel), TVI_LAST);
        tree.SetItemData(i, kItemScale);
        newScalePending = true;
        tree.SelectItem(i);
        tree.EditLabel(i);
    } else {
        HTREEITEM scaleItem = tree.GetParentItem(sel);
        auto type = typeOf(sel);
        CListScale::iterator scale;
        CListStrati::iterator at;
        if (type == library.end() || !stratumOf(sel, *type, scale, at)) return;
        CStrato s;
        CDlgStrato dlg(s);
        if (dlg.DoModal() != IDOK) return;
        // Fetches the state of the insert-after check box, which is otherwise not yet in
        // insertAfter.
        UpdateData(TRUE);
        HTREEITEM after;
        CListStrati::iterator added;
        if (insertAfter) {
            added = scale->strata.insertStratum(at, s, CListStrati::kAfter);
            after = sel;
        } else {
            added = scale->strata.insertStratum(at, s, CListStrati::kBefore);
            // The tree can insert only after an item, so "before" means after the previous
            // sibling. With strata A and B and B selected, the new item goes after A; with A
            // selected there is no sibling and TVI_FIRST is used.
            HTREEITEM prev = tree.GetPrevSiblingItem(sel);
            after = prev ? prev : TVI_FIRST;
        }
        HTREEITEM i = tree.InsertItem(added->material, kImageStratum, kImageStratum, scaleItem, after);
        // The key comes from the inserted element: insertStratum numbers its own copy, not s.
        tree.SetItemData(i, static_cast<DWORD_PTR>(static_cast<uint32_t>(added->itemKey)));
        tree.SelectItem(i);
    }
}

// A wall type or a scale variant can be copied; with a stratum selected nothing happens.
void CDlgStrati::onCopy()
{
    HTREEITEM sel;
    int kind;
    CListMuri::iterator type;
    if (!selected(sel, kind, type)) return;
    if (kind == kItemWallType) {
        // The copy has scale variants and strata of its own and a file of its own.
        CMuro copy = library.makeCopy(*type);
        CDlgMuro dlg(library, copy);
        dlg.setLayerChoices(wallLayers);
        if (dlg.DoModal() != IDOK) return;
        library.push_back(copy);
        tree.SelectItem(insertType(copy));
    } else if (kind == kItemScale) {
        auto scale = scaleOf(sel, *type);
        if (scale == type->scales.end()) return;
        // The copy needs another number than its source, so 100 is copied as 101 with the same
        // strata. The user can then change it by editing the label.
        CScala copy{scale->scale + 1, scale->strata};
        type->scales.push_back(copy);
        tree.SelectItem(insertScale(copy, tree.GetParentItem(sel), TVI_SORT));
    }
}

// The dialogs edit a copy that replaces the original only on IDOK. A scale variant has no dialog;
// its number is changed through the label.
void CDlgStrati::onModify()
{
    HTREEITEM sel;
    int kind;
    CListMuri::iterator type;
    if (!selected(sel, kind, type)) return;
    if (kind == kItemWallType) {
        CMuro copy = *type;
        CDlgMuro dlg(library, copy);
        dlg.setLayerChoices(wallLayers);
        if (dlg.DoModal() == IDOK) {
            tree.SetItemText(sel, copy.name);
            *type = copy;
        }
    } else if (kind == kItemStratum) {
        CListScale::iterator scale;
        CListStrati::iterator at;
        if (!stratumOf(sel, *type, scale, at)) return;
        CStrato copy = *at;
        CDlgStrato dlg(copy);
        if (dlg.DoModal() == IDOK) {
            // The copy keeps its item key, so the tree item still finds the stratum after the
            // assignment.
            tree.SetItemText(sel, copy.material);
            *at = copy;
        }
    }
    tree.SelectItem(sel);
}

// Removing the last variant of a type removes the type as well, and removing the last stratum
// removes its variant.
void CDlgStrati::onDelete()
{
    HTREEITEM sel;
    int kind;
    CListMuri::iterator type;
    if (!selected(sel, kind, type)) return;
    if (kind == kItemWallType) {
        library.removeWallType(type);
        tree.DeleteItem(sel);
    } else if (kind == kItemScale) {
        auto scale = scaleOf(sel, *type);
        if (scale == type->scales.end()) return;
        type->scales.removeScale(scale);
        if (type->scales.empty()) {
            // The parent handle is fetched while the child still exists. Deleting the type item
            // takes its child items with it, so sel needs no deletion of its own.
            HTREEITEM typeItem = tree.GetParentItem(sel);
            library.removeWallType(type);
            tree.DeleteItem(typeItem);
        } else {
            tree.DeleteItem(sel);
        }
    } else {
        HTREEITEM scaleItem = tree.GetParentItem(sel);
        CListScale::iterator scale;
        CListStrati::iterator at;
        if (!stratumOf(sel, *type, scale, at)) return;
        scale->strata.removeStratum(at);
        if (scale->strata.empty()) {
            // The cascade stops at the scale variant: a type may be left without one.
            type->scales.removeScale(scale);
            tree.DeleteItem(scaleItem);
        } else {
            tree.DeleteItem(sel);
        }
    }
}

// Keeps the old label, which onEndLabelEdit needs to find the entry under its former name or
// number and to restore a refused label. A zero result lets the edit begin.
void CDlgStrati::onBeginLabelEdit(NMHDR* hdr, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
    labelBeforeEdit = tree.GetItemText(info->item.hItem);
    *result = 0;
}

// Carries a finished label edit into the library, or puts the old label back when the new one is
// taken.
void CDlgStrati::onEndLabelEdit(NMHDR* hdr, LRESULT* result)
{
    *result = 0; // the label is set here
    auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
    HTREEITEM item = info->item.hItem;
    // The flag is read and cleared before the first return, so a cancelled edit cannot make the
    // next one look like a new variant.
    const bool pending = newScalePending;
    newScalePending = false;
    // A null text means the edit was cancelled. A pending variant has no library entry yet, so
    // removing its item is enough.
    if (!info->item.pszText) {
        if (pending) tree.DeleteItem(item);
        return;
    }
    const std::string text = info->item.pszText;
    tree.SetItemText(item, text);
    const int kind = kindOf(item);
    if (kind == kItemWallType) {
        if (text == labelBeforeEdit) return;
        if (library.findByName(text) != library.end()) {
            AfxMessageBox(formatted(kIdsMuroPresente, text.c_str()));
            tree.SetItemText(item, labelBeforeEdit);
            return;
        }
        // The tree already shows the new name while the library still has the old one, so typeOf
        // would miss here; the lookup uses the old label.
        auto type = library.findByName(labelBeforeEdit);
        if (type != library.end()) type->name = text;
        return;
    }
    auto type = typeOf(item);
    if (type == library.end()) return;
    if (kind == kItemScale) {
        const int oldNumber = labelNumber(labelBeforeEdit), newNumber = labelNumber(text);
        // A pending item has no earlier number, and its empty label would read as 0, so the lookup
        // is skipped for it.
        auto old = pending ? type->scales.end() : type->scales.findByScale(oldNumber);
        auto same = type->scales.findByScale(newNumber);
        // With variants 50 and 100, changing 100 to 50 is refused, while entering 100 again finds
        // the variant itself and passes.
        if (same != type->scales.end() && same != old) {
            AfxMessageBox(formatted(kIdsScalaPresente, newNumber));
            if (pending)
                tree.DeleteItem(item);
            else
                tree.SetItemText(item, labelBeforeEdit);
            return;
        }
        // The label shows the number the scale now has.
        tree.SetItemText(item, std::to_string(newNumber));
        if (old != type->scales.end()) {
            old->scale = newNumber;
            return;
        }
        // The pending item becomes a real variant with the default strata, whose items are added
        // below the already visible label.
        CScala scale{newNumber, defaultStrata()};
        type->scales.push_back(scale);
        addStrata(scale.strata, item);
        return;
    }
    CListScale::iterator scale;
    CListStrati::iterator at;
    // The stratum is found by key, so its changed label does not matter and two strata may share a
    // material.
    if (stratumOf(item, *type, scale, at)) at->material = text;
}

// Shows the report's messages first, then closes unless nothing could be written.
void CDlgStrati::OnOK()
{
    MxtSaveReport report = library.saveAllMxtFiles(folder_);
    for (const std::string& m : report.messages) AfxMessageBox(m);
    // Nothing was saved: the edits stay in the dialog, to be saved again or given up.
    if (report.nothingWritten) return;
    EndDialog(IDOK);
}

void cmdDEFMXT()
{
    // The scope must outlive DoModal, since the dialogs and their strings are loaded from this
    // module while they run.
    CResourceScope scope(wallsResourceModule());
    const std::string folder = wallTypeFolder(
        [](const std::string& name, std::string& path) { return gcedFindFile(name.c_str(), path) == RTNORM; });
    CDlgStrati dlg(folder);
    dlg.DoModal();
}
