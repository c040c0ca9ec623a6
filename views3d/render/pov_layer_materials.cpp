/*
 * Runs the dialog that assigns POV-Ray materials and scales to the layers of a drawing. cmdPOVMAT
 * copies the drawing's table into the dialog and reads the catalogue; the handlers change only
 * that copy, and OnOK writes it back, so leaving the dialog otherwise keeps the drawing's table as
 * it was. Both lists show only the rows that pass the category chosen in their tree, so a list
 * index is no table index: layerRows_ and catalogueRows_ translate it. An insertion or removal in
 * the table must be followed by fillLayerList, which rebuilds list and map together.
 */
#include "views3d/render/pov_layer_materials.h"

#include <cstdio>

#include "common/supportutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "resources/render_dialogs.h"
#include "views3d/render/pov_include.h"

namespace {

std::string scaleText(double v) { return formatCFixed(v, 2); }

std::vector<std::string> pathsOf(const AAR_LAYERPOV& rows)
{
    std::vector<std::string> p;
    for (const AA_LAYERPOV& r : rows) p.push_back(r.category);
    return p;
}

std::vector<std::string> pathsOf(const AAR_TEXTUREPOV& rows)
{
    std::vector<std::string> p;
    for (const AA_TEXTUREPOV& r : rows) p.push_back(r.category);
    return p;
}

std::string gText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string s = buf;
    // The decimal sign that printf writes follows the C locale, so a comma is turned into a point:
    // 1.5 gives "1.5" under an Italian locale too.
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

} // namespace

CDlgPovRayMat::CDlgPovRayMat(CWnd* parent) : CDialog(kIddPovRayMat, parent)
{
    bindControl(LBN_SELCHANGE, kIdcPovMatList, [this] { onMaterialSelected(); });
    bindCommand(kIdcPovMatAttach, [this] { onAttachMaterial(); });
    bindNotify(NM_CLICK, kIdcPovMatLayers, [this](NMHDR*, LRESULT*) { onClickLayerList(); });
    bindControl(EN_KILLFOCUS, kIdcPovMatScale, [this] { onScaleKillFocus(); });
    bindCommand(kIdcPovMatAddLayer, [this] { onAddLayer(); });
    bindControl(EN_CHANGE, kIdcPovMatNewLayer, [this] { onNewLayerNameChanged(); });
    bindCommand(kIdcPovMatDeleteLayer, [this] { onDeleteLayer(); });
    bindNotify(TVN_SELCHANGED, kIdcPovMatLayerTree, [this](NMHDR*, LRESULT*) { onLayerCategoryChanged(); });
    bindNotify(TVN_SELCHANGED, kIdcPovMatCatalogueTree, [this](NMHDR*, LRESULT*) { onMaterialCategoryChanged(); });
    bindCommand(kIdcPovMatExport, [this] { onExport(); });
    bindCommand(kIdcPovMatImport, [this] { onImport(); });
}

CDlgPovRayMat::~CDlgPovRayMat()
{
    // Only the loaded preview is owned here; fallback_ came from the picture control and is not
    // deleted.
    if (shown_) DeleteObject(shown_);
}

void CDlgPovRayMat::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcPovMatLayerTree, layerTree_);
    DDX_Control(dx, kIdcPovMatCatalogueTree, catalogueTree_);
    DDX_Control(dx, kIdcPovMatLayers, list_);
    DDX_Control(dx, kIdcPovMatList, materials_);
    DDX_Control(dx, kIdcPovMatPicture, picture_);
    DDX_Control(dx, kIdcPovMatScale, scale_);
    DDX_Text(dx, kIdcPovMatNewLayer, newLayerName);
}

BOOL CDlgPovRayMat::OnInitDialog()
{
    // In MFC the base call runs DoDataExchange, which ties the members to their controls, so the
    // trees and lists can be filled only after it.
    CDialog::OnInitDialog();
    layerCats_.build(layerTree_, "Tutti i layer", pathsOf(layers));
    catalogueCats_.build(catalogueTree_, "Tutti i materiali", pathsOf(catalogue));
    supportFolder = povSupportFolder();
    scale_.setDecimals(1);
    list_.InsertColumn(0, "Nome Layer", LVCFMT_LEFT, 80);
    list_.InsertColumn(1, "Materiale", LVCFMT_LEFT, 110);
    list_.InsertColumn(2, "Scala", LVCFMT_LEFT, 36);
    fallback_ = picture_.GetBitmap();
    fillLayerList();
    fillMaterialList();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgPovRayMat::enable(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

std::string CDlgPovRayMat::displayNameOf(const std::string& identifier) const
{
    // The first match counts. An identifier that the catalogue does not hold gives an empty text,
    // and the layer's material column stays blank.
    for (const AA_TEXTUREPOV& t : catalogue)
        if (t.identifier == identifier) return t.displayName;
    return {};
}

void CDlgPovRayMat::fillLayerList()
{
    list_.DeleteAllItems();
    layerRows_.clear();
    for (size_t i = 0; i < layers.size(); ++i) {
        const AA_LAYERPOV& r = layers[i];
        if (!layerCats_.passes(r.category)) continue;
        const int at = list_.InsertItem(list_.GetItemCount(), r.layerName);
        list_.SetItemText(at, 1, displayNameOf(r.materialName));
        list_.SetItemText(at, 2, scaleText(r.scale));
        // Pushed once for each inserted line, in the same order: if only table rows 3 and 5 pass
        // the filter, layerRows_ is {3, 5} and list index 1 means row 5.
        layerRows_.push_back(static_cast<int>(i));
    }
    fallback_ = fallback_ ? fallback_ : picture_.GetBitmap();
    // The second line is selected, not the first; with fewer than two lines nothing is, and
    // showPicture then leaves the picture as it is.
    if (list_.GetItemCount() > 1) list_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    showPicture(false);
    enable(kIdcPovMatAddLayer, false);
    enable(kIdcPovMatDeleteLayer, false);
}

void CDlgPovRayMat::fillMaterialList()
{
    materials_.ResetContent();
    catalogueRows_.clear();
    for (size_t i = 0; i < catalogue.size(); ++i) {
        if (!catalogueCats_.passes(catalogue[i].category)) continue;
        materials_.AddString(catalogue[i].displayName);
        catalogueRows_.push_back(static_cast<int>(i));
    }
}

int CDlgPovRayMat::layerRowOfListIndex(int index) const
{
    // An index of -1, as the list box gives without a selection, also ends as -1, so callers need
    // only one test.
    return index >= 0 && index < static_cast<int>(layerRows_.size()) ? layerRows_[index] : -1;
}

int CDlgPovRayMat::catalogueRowOfListIndex(int index) const
{
    return index >= 0 && index < static_cast<int>(catalogueRows_.size()) ? catalogueRows_[index] : -1;
}

std::vector<int> CDlgPovRayMat::selectedListRows() const
{
    std::vector<int> rows;
    for (int i = list_.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

void CDlgPovRayMat::setPicture(HBITMAP bitmap)
{
    // The control gets its new bitmap before the old one is deleted, so it is not left with a
    // deleted handle. The dialog owns `bitmap` from here on; null shows the fallback and leaves
    // nothing to delete.
    picture_.SetBitmap(bitmap ? bitmap : fallback_);
    if (shown_) DeleteObject(shown_);
    shown_ = bitmap;
}

void CDlgPovRayMat::showPicture(bool materialList)
{
    if (materialList) {
        const int row = catalogueRowOfListIndex(materials_.GetCurSel());
        if (row < 0 || catalogue[row].identifier.starts_with("*")) return;
        setPicture(loadPovMaterialPreview(supportFolder, catalogue[row].identifier));
        // This changes only the field. A layer takes the scale through onAttachMaterial, or
        // through onScaleKillFocus when the field loses the focus.
        scale_.SetWindowText(gText(catalogue[row].scale));
        return;
    }
    const std::vector<int> sel = selectedListRows();
    if (sel.size() != 1) return;
    const int row = layerRowOfListIndex(sel[0]);
    if (row < 0 || layers[row].layerName.starts_with("*")) return;
    setPicture(loadPovMaterialPreview(supportFolder, layers[row].materialName));
}

void CDlgPovRayMat::onClickLayerList()
{
    UpdateData(TRUE);
    const std::vector<int> sel = selectedListRows();
    const int row = sel.size() == 1 ? layerRowOfListIndex(sel[0]) : -1;
    if (sel.empty() || (sel.size() == 1 && (row < 0 || layers[row].layerName.starts_with("*")))) {
        enable(kIdcPovMatAttach, false);
        enable(kIdcPovMatScale, false);
    } else if (sel.size() > 1) {
        enable(kIdcPovMatAttach, true);
        enable(kIdcPovMatScale, false);
        enable(kIdcPovMatAddLayer, false);
        enable(kIdcPovMatDeleteLayer, false);
    } else {
        for (int id : {kIdcPovMatAttach, kIdcPovMatScale, kIdcPovMatAddLayer, kIdcPovMatDeleteLayer}) enable(id, true);
        scale_.SetWindowText(gText(layers[row].scale));
    }
    showPicture(false);
}

void CDlgPovRayMat::onMaterialSelected() { showPicture(true); }

void CDlgPovRayMat::onAttachMaterial()
{
    const int row = catalogueRowOfListIndex(materials_.GetCurSel());
    if (row < 0 || catalogue[row].identifier.starts_with("*")) return;
    const AA_TEXTUREPOV& m = catalogue[row];
    for (int i : selectedListRows()) {
        const int l = layerRowOfListIndex(i);
        if (l < 0 || layers[l].layerName.starts_with("*")) continue;
        // The material's scale replaces one typed for the layer before. Only the cells are
        // rewritten, not the list, so the selection stays for a further choice.
        layers[l].materialName = m.identifier;
        layers[l].mappingType = m.mappingType;
        layers[l].scale = m.scale;
        list_.SetItemText(i, 1, m.displayName);
        list_.SetItemText(i, 2, scaleText(m.scale));
    }
}

void CDlgPovRayMat::onScaleKillFocus()
{
    UpdateData(TRUE);
    const double value = scale_.getValue();
    char text[64] = {};
    // -1 for unit and precision takes the drawing's current settings, so this text can have other
    // decimals than the two of scaleText. If the formatting fails, no layer is changed.
    if (gcdbRToS(value, -1, -1, text, sizeof text) != RTNORM) return;
    for (int i : selectedListRows()) {
        const int l = layerRowOfListIndex(i);
        if (l < 0 || layers[l].layerName.starts_with("*")) continue;
        layers[l].scale = value;
        list_.SetItemText(i, 2, text);
    }
}

void CDlgPovRayMat::onNewLayerNameChanged()
{
    UpdateData(TRUE);
    enable(kIdcPovMatAddLayer, !newLayerName.empty() && selectedListRows().size() == 1);
}

void CDlgPovRayMat::onAddLayer()
{
    UpdateData(TRUE);
    // Searched in the whole table, not just the category shown, and without regard to case: "MURI"
    // is refused when "Muri" exists.
    for (const AA_LAYERPOV& r : layers)
        if (equalsNoCase(r.layerName, newLayerName)) {
            AfxMessageBox(kMsgLayerPresent, MB_OK);
            return;
        }
    const std::vector<int> sel = selectedListRows();
    if (sel.size() != 1) {
        AfxMessageBox(kMsgOneRow, MB_OK);
        return;
    }
    const int row = layerRowOfListIndex(sel[0]);
    if (row < 0 || startsWithNoCase(layers[row].layerName, "**")) return;
    // The new layer goes before the selected one: inserted at row 4, it moves the old row 4 to 5,
    // and layerRows_ is out of date until fillLayerList has run.
    layers.insert(layers.begin() + row, AA_LAYERPOV{layerCats_.currentPath(), newLayerName, "", 0.0, 0});
    fillLayerList();
}

void CDlgPovRayMat::onDeleteLayer()
{
    const std::vector<int> sel = selectedListRows();
    if (sel.size() != 1) {
        AfxMessageBox(kMsgOneRow, MB_OK);
        return;
    }
    const int row = layerRowOfListIndex(sel[0]);
    if (row < 0) return;
    if (layers[row].layerName.starts_with("**")) {
        AfxMessageBox(kMsgCategoryLabel, MB_OK);
        return;
    }
    int same = 0;
    // The selected row counts itself, so a count of 1 means that its category would lose its last
    // row.
    for (const AA_LAYERPOV& r : layers) same += r.category == layers[row].category;
    if (same < 2) {
        AfxMessageBox(kMsgOnlyLayer, MB_OK);
        return;
    }
    layers.erase(layers.begin() + row);
    fillLayerList();
}

void CDlgPovRayMat::onLayerCategoryChanged()
{
    UpdateData(FALSE);
    // The filter must know the new category before the list is filled, since fillLayerList asks
    // layerCats_ about each row.
    layerCats_.select(layerTree_.GetSelectedItem());
    fillLayerList();
}

void CDlgPovRayMat::onMaterialCategoryChanged()
{
    UpdateData(FALSE);
    catalogueCats_.select(catalogueTree_.GetSelectedItem());
    fillMaterialList();
}

void CDlgPovRayMat::onExport() { layers.writeLayerPovDefFile(); }

void CDlgPovRayMat::onImport()
{
    // Only a file that is there replaces the table: a missing one would leave it empty.
    AAR_LAYERPOV read;
    if (!read.readLayerPovDefFile()) return;
    layers = std::move(read);
    fillLayerList();
}

void CDlgPovRayMat::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (EDFX_MATPOV* m = openMatPovObject()) {
        m->rowsForWrite() = layers;
        m->close();
    }
    EndDialog(IDOK);
}

void cmdPOVMAT()
{
    CResourceScope scope(renderResourceModule());
    CDlgPovRayMat dlg;
    // The object is closed again before DoModal, so it is not held open while the user works; OnOK
    // opens it anew. Without the object the dialog starts from an empty table.
    if (EDFX_MATPOV* m = openMatPovObject()) {
        dlg.layers = m->rows();
        m->close();
    }
    if (!dlg.catalogue.readTexturePovDefFile()) return;
    dlg.DoModal();
}
