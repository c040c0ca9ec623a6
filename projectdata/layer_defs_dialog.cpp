/*
 * Edits a copy of the layer definitions in a dialog: a two-level category tree filters the list,
 * and the buttons change the selected records. The records in m_defs are the real data; the list
 * holds just their text and is rebuilt or refreshed after a change. A list row has no link to its
 * record except its position, so row numbers are turned into m_defs indexes through rowRecords,
 * using the current filter. Edits reach the disk through writeFile, which OnOK calls before it
 * closes the dialog. Two further commands copy values between the records and the drawing's layers
 * and then end through OnOK.
 */
#include "projectdata/layer_defs_dialog.h"

#include <algorithm>
#include <cstdio>

#include "common/storey_layer.h"
#include "common/supportutil.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/line_pickers.h"
#include "resources/projectdata_dialogs.h"

namespace {

const char* const kOnlyOneRow = "Selezionare una e una sola riga";

} // namespace

// Paints one whole row from the texts stored in the control, so whatever showRow wrote is what
// appears here. The background is filled first because the cell texts and the colour swatch are
// drawn over it.
void CLayercListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int row = static_cast<int>(dis->itemID);
    const bool selected = GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED;
    CRect r(dis->rcItem);
    dc->FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&r);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    const std::string first = GetItemText(row, 0);
    for (int c = 0; c < columns; ++c) {
        CRect cell;
        GetSubItemRect(row, c, LVIR_BOUNDS, cell);
        // Column 2 holds the colour index as text. It is turned back into a number and shown as a
        // black cell with the colour inset by 3 pixels on each side, so a cell 40 wide gets a
        // swatch 34 wide.
        if (c == 2) {
            int aci = std::atoi(GetItemText(row, 2).c_str());
            dc->FillSolidRect(&cell, RGB(0, 0, 0));
            CRect inner(cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3);
            dc->FillSolidRect(&inner, gcedGetRGB(aci));
            continue;
        }
        CRect text(cell.left + 2, cell.top, cell.right - 4, cell.bottom);
        dc->DrawText(GetItemText(row, c), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (c == 0 && first.starts_with("*")) break; // a category line shows its name only
    }
}

CDlgLayerc::CDlgLayerc(CWnd* parent, int hostVersionFlag) : CDialog(kIddLayerc, parent), m_hostVersionFlag(hostVersionFlag)
{
    // These numbers must agree with the column order built in OnInitDialog. Columns 0 to 2 are the
    // same in both layouts; without the material column, linetype moves from 4 to 3 and lineweight
    // from 5 to 4.
    m_colMaterial = hostVersionFlag ? -1 : 3;
    m_colLinetype = hostVersionFlag ? 3 : 4;
    m_colLineweight = hostVersionFlag ? 4 : 5;
    bindNotify(TVN_SELCHANGED, kIdcLayercTree, [this](NMHDR*, LRESULT*) { onTreeSelection(); });
    bindNotify(NM_CLICK, kIdcLayercList, [this](NMHDR*, LRESULT*) { updateOnListClick(); });
    bindControl(EN_CHANGE, kIdcLayercEdit, [this] { updateOnEditChange(); });
    bindCommand(kIdcLayercAssegna, [this] { onAssign(); });
    bindCommand(kIdcLayercAggiungi, [this] { onAdd(); });
    bindCommand(kIdcLayercElimina, [this] { onDelete(); });
    bindCommand(kIdcLayercAttacca, [] {}); // no material chooser yet
    bindCommand(kIdcLayercStacca, [this] { onDetachMaterial(); });
    bindCommand(kIdcLayercColore, [this] { onColour(); });
    bindCommand(kIdcLayercTipo, [this] { onLinetype(); });
    bindCommand(kIdcLayercSpessore, [this] { onLineweight(); });
    bindCommand(kIdcLayercFileLayer, [this] { onFileToLayers(); });
    bindCommand(kIdcLayercLayerFile, [this] { onLayersToFile(); });
}

// Call it before DoModal: OnInitDialog builds the tree and the rows from m_defs. The dialog works
// on its own copy, so cancelling leaves the caller's definitions as they were.
void CDlgLayerc::setLayerDefs(const AAR_LAYERC& defs) { m_defs = defs; }

// Negative values are the three symbolic weights and are tested first; other values are hundredths
// of a millimetre, so 25 becomes "0.25 mm" and 211 becomes "2.11 mm".
std::string CDlgLayerc::lineweightText(int lw)
{
    if (lw == -3) return "DEFAULT";
    if (lw == -2) return "BLOCK";
    if (lw == -1) return "LAYER";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f mm", lw / 100.0);
    return buf;
}

// Ties the tree and list members to their controls. The handlers read the edit box with
// GetDlgItemText, because editText changes only when an exchange runs.
void CDlgLayerc::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcLayercTree, tree);
    DDX_Control(dx, kIdcLayercList, list);
    DDX_Text(dx, kIdcLayercEdit, editText);
}

BOOL CDlgLayerc::OnInitDialog()
{
    // The base call runs the data exchange that attaches tree and list, so it must come before the
    // first use of either.
    CDialog::OnInitDialog();
    m_root = tree.InsertItem("Tutti i layer");
    // Builds one node per distinct category and one per distinct sub-category below it, in order
    // of first appearance. The linear searches keep that order and stop repeated categories from
    // making repeated nodes.
    for (const AA_LAYERC& rec : m_defs) {
        std::string cat, sub;
        rec.splitCategoryPath(cat, sub);
        // A record without a category gets no node of its own and can be reached only through the
        // root, which shows everything.
        if (cat.empty()) continue;
        auto c = std::find_if(m_cats.begin(), m_cats.end(), [&](const CatNode& n) { return n.text == cat; });
        if (c == m_cats.end()) {
            m_cats.push_back({cat, tree.InsertItem(cat, m_root), {}});
            // push_back may move the vector's storage, so the iterator is taken again before its
            // subs are used.
            c = m_cats.end() - 1;
        }
        if (sub.empty()) continue;
        auto s = std::find_if(c->subs.begin(), c->subs.end(), [&](const SubNode& n) { return n.text == sub; });
        if (s == c->subs.end()) c->subs.push_back({sub, tree.InsertItem(sub, c->item)});
    }
    tree.Expand(m_root, TVE_EXPAND);
    struct Col {
        int title;
        int width;
        int widthFlag1;
        bool material;
    } cols[] = {
        {kIdsColNomeOriginario, 80, 80, false}, {kIdsColLayer, 80, 80, false},        {kIdsColColore, 40, 40, false},
        {kIdsColMateriale, 120, 120, true},      {kIdsColTipoLinea, 100, 120, false}, {kIdsColSpessoreLinea, 80, 100, false},
    };
    // Counts the columns really inserted, not the entries of cols: when the material entry is
    // skipped, the linetype title takes position 3, as m_colLinetype expects.
    int at = 0;
    for (const Col& c : cols) {
        if (c.material && m_hostVersionFlag) continue;
        list.InsertColumn(at++, loadResourceString(c.title), LVCFMT_LEFT, m_hostVersionFlag ? c.widthFlag1 : c.width);
    }
    if (m_hostVersionFlag) {
        GetDlgItem(kIdcLayercAttacca)->EnableWindow(FALSE);
        GetDlgItem(kIdcLayercStacca)->EnableWindow(FALSE);
    }
    m_filterCategory.clear();
    m_filterSub.clear();
    fillList();
    return TRUE;
}

// An empty filter passes every record. With a category alone, records of all its sub-categories
// pass too; with a sub-category, both parts must be equal.
bool CDlgLayerc::passesFilter(const AA_LAYERC& rec) const
{
    if (m_filterCategory.empty() && m_filterSub.empty()) return true;
    std::string cat, sub;
    rec.splitCategoryPath(cat, sub);
    if (cat != m_filterCategory) return false;
    return m_filterSub.empty() || sub == m_filterSub;
}

// Gives the m_defs index for each visible row, in row order. If the filter lets through records 4,
// 5 and 9, row 2 stands for record 9. This holds only while the list shows the current filter, so
// a change of filter, or a record added or removed, must be followed by fillList.
std::vector<size_t> CDlgLayerc::rowRecords() const
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (passesFilter(m_defs[i])) rows.push_back(i);
    return rows;
}

// Rewrites the texts of a row that already exists; column 0 is set by fillList when it inserts the
// row. A category line gets an empty layer name and no further columns.
void CDlgLayerc::showRow(int row, const AA_LAYERC& rec)
{
    list.SetItemText(row, 1, rec.isCategoryLine() ? "" : rec.layerName);
    if (rec.isCategoryLine()) return;
    list.SetItemText(row, 2, std::to_string(rec.colour));
    // A single space is the stored mark for no material, as onDetachMaterial sets it, and is shown
    // as an empty cell. The column test skips the layout that has no material column.
    if (m_colMaterial >= 0) list.SetItemText(row, m_colMaterial, rec.material == " " ? "" : rec.material);
    list.SetItemText(row, m_colLinetype, rec.linetype);
    list.SetItemText(row, m_colLineweight, lineweightText(rec.lineweight));
}

void CDlgLayerc::fillList()
{
    list.DeleteAllItems();
    int row = 0;
    for (size_t i : rowRecords()) {
        list.InsertItem(row, m_defs[i].genericName);
        showRow(row, m_defs[i]);
        ++row;
    }
    // Emptying the list also drops the selection, and these three buttons depend on it, so they
    // stay off until the next click or edit turns them on.
    for (int id : {kIdcLayercAssegna, kIdcLayercAggiungi, kIdcLayercElimina}) GetDlgItem(id)->EnableWindow(FALSE);
}

// Updates texts in place, which keeps the selection. It fits changes to a record's fields; adding
// or deleting records shifts the rows and needs fillList.
void CDlgLayerc::refreshRows()
{
    const std::vector<size_t> recs = rowRecords();
    for (size_t r = 0; r < recs.size(); ++r) showRow(static_cast<int>(r), m_defs[recs[r]]);
}

std::vector<int> CDlgLayerc::selectedRows() const
{
    std::vector<int> rows;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
    return rows;
}

// Turns the selected rows into m_defs indexes and leaves out category lines, so the editing
// commands cannot give a heading a colour, linetype or layer.
std::vector<size_t> CDlgLayerc::selectedRecords() const
{
    const std::vector<size_t> recs = rowRecords();
    std::vector<size_t> out;
    for (int r : selectedRows())
        if (r < static_cast<int>(recs.size()) && !m_defs[recs[r]].isCategoryLine()) out.push_back(recs[r]);
    return out;
}

// Add and Delete work at one position, so they need exactly one selected row, while Assign can act
// on several. onAdd and onDelete count the rows again and do not rely on the button state.
void CDlgLayerc::updateOnListClick()
{
    std::string text;
    GetDlgItemText(kIdcLayercEdit, text);
    const size_t n = selectedRows().size();
    GetDlgItem(kIdcLayercAssegna)->EnableWindow((n == 1 && !text.empty()) || n > 1);
    GetDlgItem(kIdcLayercAggiungi)->EnableWindow(n == 1 && !text.empty());
    GetDlgItem(kIdcLayercElimina)->EnableWindow(n == 1);
}

// Delete is left alone here because it does not depend on the text.
void CDlgLayerc::updateOnEditChange()
{
    std::string text;
    GetDlgItemText(kIdcLayercEdit, text);
    const size_t n = selectedRows().size();
    GetDlgItem(kIdcLayercAssegna)->EnableWindow(!text.empty() && n >= 1);
    GetDlgItem(kIdcLayercAggiungi)->EnableWindow(!text.empty() && n == 1);
}

// Both filters are cleared first, so selecting the root, which matches no node in m_cats, shows
// all the records.
void CDlgLayerc::onTreeSelection()
{
    HTREEITEM sel = tree.GetSelectedItem();
    m_filterCategory.clear();
    m_filterSub.clear();
    for (const CatNode& c : m_cats) {
        if (c.item == sel) m_filterCategory = c.text;
        for (const SubNode& s : c.subs)
            if (s.item == sel) {
                m_filterCategory = c.text;
                m_filterSub = s.text;
            }
    }
    fillList();
}

void CDlgLayerc::onAssign()
{
    std::string text;
    GetDlgItemText(kIdcLayercEdit, text);
    for (size_t i : selectedRecords()) m_defs[i].layerName = text;
    refreshRows();
}

// Inserts a record named after the edit text, as both generic and layer name, just before the
// selected one. A generic name already in the table is refused.
void CDlgLayerc::onAdd()
{
    std::string text;
    GetDlgItemText(kIdcLayercEdit, text);
    if (m_defs.findGeneric(text)) {
        AfxMessageBox("Layer già presente nell'elenco", MB_OK);
        return;
    }
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1) {
        AfxMessageBox(kOnlyOneRow, MB_OK);
        return;
    }
    const size_t at = rowRecords()[static_cast<size_t>(rows[0])];
    if (m_defs[at].isCategoryLine()) return;
    AA_LAYERC rec;
    rec.genericName = text;
    rec.layerName = text;
    // Takes the category from the tree filter, joining the two levels with "%": "A" and "B" give
    // "A%B".
    rec.category = m_filterSub.empty() ? m_filterCategory : m_filterCategory + "%" + m_filterSub;
    m_defs.insert(m_defs.begin() + static_cast<std::ptrdiff_t>(at), rec);
    fillList();
}

// Removes the selected record unless it is a category line or the last one of its category. The
// count includes the record itself, so 2 allows the deletion and 1 refuses it.
void CDlgLayerc::onDelete()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1) {
        AfxMessageBox(kOnlyOneRow, MB_OK);
        return;
    }
    const size_t at = rowRecords()[static_cast<size_t>(rows[0])];
    if (m_defs[at].isCategoryLine()) {
        AfxMessageBox("Non è possibile eliminare l'etichetta di categoria", MB_OK);
        return;
    }
    const size_t same = std::count_if(m_defs.begin(), m_defs.end(), [&](const AA_LAYERC& r) {
        return !r.isCategoryLine() && r.category == m_defs[at].category;
    });
    if (same <= 1) {
        AfxMessageBox("Non è possibile eliminare l'unico layer della categoria", MB_OK);
        return;
    }
    m_defs.erase(m_defs.begin() + static_cast<std::ptrdiff_t>(at));
    fillList();
}

// The first selected record supplies the starting value, and the accepted choice goes to all
// selected records; onLinetype and onLineweight work the same way. With nothing selected the
// dialog still opens, but the loop has no record to change.
void CDlgLayerc::onColour()
{
    const std::vector<size_t> recs = selectedRecords();
    int colour = recs.empty() ? 256 : m_defs[recs[0]].colour;
    if (!gcedSetColorDialog(colour, false, 1)) return;
    for (size_t i : recs) m_defs[i].colour = colour;
    refreshRows();
}

void CDlgLayerc::onLinetype()
{
    const std::vector<size_t> recs = selectedRecords();
    CDlgTipoLinea dlg(this);
    dlg.setLinetype(recs.empty() ? std::string() : m_defs[recs[0]].linetype);
    if (dlg.DoModal() != IDOK) return;
    std::string name;
    dlg.getLinetype(name);
    if (name.empty()) return; // no row chosen: nothing to give
    for (size_t i : recs) m_defs[i].linetype = name;
    refreshRows();
}

void CDlgLayerc::onLineweight()
{
    const std::vector<size_t> recs = selectedRecords();
    CDlgSpessLinea dlg(this);
    dlg.setLineweight(recs.empty() ? kLineweightDefault : m_defs[recs[0]].lineweight);
    if (dlg.DoModal() != IDOK) return;
    int16_t lw = 0;
    if (!dlg.getLineweight(lw)) return; // no row was selected
    for (size_t i : recs) m_defs[i].lineweight = lw;
    refreshRows();
}

void CDlgLayerc::onDetachMaterial()
{
    for (size_t i : selectedRecords()) m_defs[i].material = " ";
    refreshRows();
}

// Falls back to the full name when no base name can be taken from it. The pointer leads into
// m_defs, so it must not be kept across an insertion or deletion.
AA_LAYERC* CDlgLayerc::recordOfLayer(const std::string& layerName)
{
    std::string base;
    if (!getBaseLayerName(layerName, base)) base = layerName;
    auto rec = std::find_if(m_defs.begin(), m_defs.end(),
                            [&](const AA_LAYERC& r) { return !r.isCategoryLine() && equalsNoCase(r.layerName, base); });
    return rec == m_defs.end() ? nullptr : &*rec;
}

// Gives the drawing's layers the colour, linetype and lineweight of their records. The linetype
// must be loaded before its id is looked up; if that fails, the layer is skipped whole, colour and
// lineweight included. Ending through OnOK also saves the file.
void CDlgLayerc::onFileToLayers()
{
    if (OdDbDatabase* db = storeyWorkingDatabase()) {
        for (const std::string& name : layerTableNames()) {
            const AA_LAYERC* rec = recordOfLayer(name);
            if (!rec || !loadLinetypeFromFile(rec->linetype)) continue; // the layer keeps its own
            OdDbObjectId ltype = db->getLinetypeId(rec->linetype);
            OdDbObjectPointer<OdDbLayerTableRecord> layer(db->getLayerId(name), OdDb::kForWrite);
            if (ltype.isNull() || !layer.object()) continue;
            layer->setLinetypeObjectId(ltype);
            layer->setColorIndex(static_cast<int16_t>(rec->colour));
            layer->setLineWeight(static_cast<OdDb::LineWeight>(rec->lineweight));
        }
    }
    OnOK();
}

// The reverse copy, from layers into records. Several layers can share one base name and so one
// record; the last of them in the table order then decides its values.
void CDlgLayerc::onLayersToFile()
{
    if (OdDbDatabase* db = storeyWorkingDatabase()) {
        for (const std::string& name : layerTableNames()) {
            AA_LAYERC* rec = recordOfLayer(name);
            if (!rec) continue;
            OdDbObjectPointer<OdDbLayerTableRecord> layer(db->getLayerId(name), OdDb::kForRead);
            if (!layer.object()) continue;
            OdDbObjectPointer<OdDbLinetypeTableRecord> ltype(layer->linetypeObjectId(), OdDb::kForRead);
            // The record keeps its former linetype name when the layer's linetype cannot be
            // opened.
            if (ltype.object()) rec->linetype = ltype->getName();
            rec->colour = layer->colorIndex();
            rec->lineweight = static_cast<int16_t>(layer->lineWeight());
        }
    }
    OnOK();
}

// Looks the file up again at each save and needs it to exist, so a missing file counts as a
// failure just like a failed write.
bool CDlgLayerc::writeFile()
{
    std::string path;
    if (!hostFindFile()(fileName, path) || !m_defs.writeLayercDefFile(path)) {
        // The dialog stays open with the edits: the user may put the file back or cancel.
        AfxMessageBox("Impossibile scrivere il file " + fileName + ": le modifiche non sono state salvate.", MB_OK);
        return false;
    }
    return true;
}

// Does not call the base OnOK, which would close the dialog even after a failed write.
void CDlgLayerc::OnOK()
{
    if (writeFile()) EndDialog(IDOK);
}

void runLayercDialog(int hostVersionFlag)
{
    std::string path;
    AAR_LAYERC defs;
    if (!hostFindFile()("LAYERC.DEF", path) || !defs.readLayercDefFile(path)) return;
    // Must be set up before the dialog, which loads its template and column titles from these
    // resources; being declared first, it is also released after the dialog is destroyed.
    CResourceScope scope(projectDataResourceModule());
    CDlgLayerc dlg(nullptr, hostVersionFlag);
    dlg.setLayerDefs(defs);
    // The result is not needed, since the dialog has already saved the file by the time it returns
    // IDOK.
    dlg.DoModal();
}
