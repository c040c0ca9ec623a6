/*
 * Runs the storey page of the preferences sheet: a list of storeys with height, visibility and
 * marcapiano, plus section settings bound by a table. The list rows hold the edits as text, and
 * OnOK parses them into the storey table, applies the states to layers or viewport and then has
 * the 3-D faces rebuilt. Adding, copying, moving, deleting and layer assignment write to the
 * storey table at once, without waiting for OnOK. Two notions of current are kept apart: m_current
 * is the row the controls describe, currentLevelText the storey that OnOK stores as current. While
 * m_filling is set, selection notifications are ignored.
 */
#include "projectdata/preferences_storeys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/geom.h"
#include "common/layerutil.h"
#include "common/service_registry.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/panes.h"
#include "projectdata/services/floor_facades3d_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_cmds.h"
#include "projectdata/storeys.h"
#include "projectdata/traslap.h"
#include "projectdata/view_modes.h"
#include "resources/preferences_dialogs.h"

namespace {

constexpr int kSetupSETSEZMODHSEZ = 277;
// The current floor level is matched within this much.
constexpr double kLevelMatch = 1.0 / (1 << 23);

const PrefField kSectionFields[] = {
    {kIdcSezBlocco, 180, PrefKind::Check},
    {kIdcSezColore, 179, PrefKind::Check},
    {kIdcSezTratteggi, 291, PrefKind::Check},
    {kIdcSezVolumi, 272, PrefKind::Check},
    {kIdcSezTrattSez, 273, PrefKind::Check},
    {kIdcSezSporgenza, 292, PrefKind::Real, 2},
    {kIdcSezApprox, 323, PrefKind::Real, 0},
    {kIdcSezScalaHatch, 274, PrefKind::Real, 0},
    {kIdcSezModello, kSetupSETSEZMODHSEZ, PrefKind::Text},
};

// A text that reads whole as a number.
bool readLevel(const std::string& text, double& value)
{
    // Leading blanks are accepted and trailing characters are not: "2.7" reads as 2.7, "2.7m"
    // stops strtod at the m and fails, and "inf" parses but is turned down by isfinite. After a
    // failure value may hold the part that was read, so callers go by the result.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

double numberOr0(const std::string& text)
{
    // An empty cell, as onNew leaves under Marcapiano, counts as 0.
    double v = 0.0;
    return readLevel(text, v) ? v : 0.0;
}

void regenerate() { gcedCommand(RTSTR, "_REGEN", RTNONE); }

// A whole storey moved from `from` to `to`. A storey without objects is not moved by the object
// mover, so its old record would stay beside the new one: it goes here.
void moveWholeStorey(double from, double to, const std::string& fromText)
{
    // Mode 0 moves, where onCopy passes 1 to copy. The caller must have closed the storey object,
    // since it is opened again below.
    copyOrMoveStoreyObjects(0, true, from, to, fromText, {});
    if (!entitiesOfStorey(from).empty()) return;
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        AAR_PIANI& table = piani->storeysForWrite();
        if (findStoreyAtLevel(table, from)) deleteStoreyAtLevel(table, from);
        piani->close();
    }
}

} // namespace

// ---- the list ------------------------------------------------------------------------------

void CImageListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // The row is painted whole here. Selection colours win over the green of the current storey,
    // which is recognised by comparing level texts, so currentLevelText has to be in the same
    // format as the cells.
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int row = static_cast<int>(dis->itemID);
    const bool selected = GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED;
    const bool current = !currentLevelText.empty() && GetItemText(row, 0) == currentLevelText;
    CRect r(dis->rcItem);
    dc->FillSolidRect(&r, selected ? GetSysColor(COLOR_HIGHLIGHT)
                                   : (current ? RGB(15, 240, 0) : GetSysColor(COLOR_WINDOW)));
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&r);
    dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                              : (current ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT)));
    const int w0 = GetColumnWidth(0), w1 = GetColumnWidth(1), w2 = GetColumnWidth(2), w3 = GetColumnWidth(3);
    CRect level(r.left + 2, r.top, r.left + w0, r.bottom);
    dc->DrawText(GetItemText(row, 0), &level, DT_SINGLELINE | DT_VCENTER);
    CRect height(r.left + 2 + w0, r.top, r.left + w0 + w1, r.bottom);
    dc->DrawText(GetItemText(row, 1), &height, DT_SINGLELINE | DT_VCENTER);
    // The state and marcapiano pictures are centred in their columns; their texts stand for them.
    CRect state(r.left + w0 + w1, r.top, r.left + w0 + w1 + w2, r.bottom);
    dc->DrawText(GetItemText(row, 2) == "OFF" ? "OFF" : "ON", &state, DT_SINGLELINE | DT_CENTER);
    CRect marca(state.right, r.top, state.right + w3, r.bottom);
    // Going through numberOr0 turns an empty cell into 0; the current storey with marcapiano 2
    // shows "2 *".
    dc->DrawText(std::to_string(static_cast<int>(numberOr0(GetItemText(row, 3)))) + (current ? " *" : ""), &marca,
                 DT_SINGLELINE | DT_CENTER);
}

// ---- the two small dialogs -----------------------------------------------------------------

CDlgNuovaQpav::CDlgNuovaQpav(CWnd* parent) : CDialog(kIddNuovaQpav, parent) {}

void CDlgNuovaQpav::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcNuovaQuota, level);
}

// The member layers is both input and result: it starts with the storey's names and is replaced in
// OnOK, so a cancelled dialog leaves it unchanged.
CDlgLayerPiano::CDlgLayerPiano(const std::vector<std::string>& storeyLayers, CWnd* parent)
    : CDialog(kIddLayerPiano, parent), layers(storeyLayers)
{
    bindCommand(kIdcLayerPianoAssocia, [this] { associate(); });
    bindCommand(kIdcLayerPianoDisassocia, [this] { dissociate(); });
}

BOOL CDlgLayerPiano::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_storey.SubclassDlgItem(kIdcLayerPianoAssociati, this);
    m_all.SubclassDlgItem(kIdcLayerPianoTutti, this);
    for (const std::string& l : layers) m_storey.AddString(l);
    std::vector<std::string> all;
    getLayerNames(all);
    for (const std::string& l : all) m_all.AddString(l);
    return TRUE;
}

void CDlgLayerPiano::associate()
{
    for (int k = 0; k < m_all.GetCount(); ++k) {
        if (m_all.GetSel(k) <= 0) continue;
        std::string name;
        m_all.GetText(k, name);
        bool present = false;
        // Names are compared without regard to case and against lines just added, so a layer
        // already listed is not listed twice.
        for (int j = 0; j < m_storey.GetCount() && !present; ++j) {
            std::string have;
            m_storey.GetText(j, have);
            present = equalsNoCase(have, name);
        }
        if (!present) m_storey.AddString(name);
    }
}

void CDlgLayerPiano::dissociate()
{
    for (int k = m_storey.GetCount() - 1; k >= 0; --k)
        if (m_storey.GetSel(k) > 0) m_storey.DeleteString(static_cast<UINT>(k));
}

void CDlgLayerPiano::OnOK()
{
    layers.clear();
    for (int k = 0; k < m_storey.GetCount(); ++k) {
        std::string name;
        m_storey.GetText(k, name);
        layers.push_back(name);
    }
    CDialog::OnOK();
}

// ---- the page ------------------------------------------------------------------------------

CDlgPrefDatiPiano::CDlgPrefDatiPiano() : CPrefFieldPage(kIddPrefPiani, kSectionFields, {})
{
    bindNotify(LVN_ITEMCHANGED, kIdcPianiList, [this](NMHDR*, LRESULT*) { onSelectionChanged(); });
    bindCommand(kIdcPianiVisibile, [this] { onVisible(); });
    // The button offset is the value itself, 0 to 3, and k is captured by copy because each
    // handler outlives the loop.
    for (int k = 0; k < 4; ++k) bindCommand(kIdcPianiMarcaFirst + k, [this, k] { onMarcapiano(k); });
    bindControl(EN_KILLFOCUS, kIdcPianiAltezza, [this] { onHeightLeft(); });
    bindCommand(kIdcPianiNuovo, [this] { onNew(); });
    bindCommand(kIdcPianiCopia, [this] { onCopy(); });
    bindCommand(kIdcPianiTrasla, [this] { onMove(); });
    bindCommand(kIdcPianiElimina, [this] { onDelete(); });
    bindCommand(kIdcPianiCorrente, [this] { onCurrent(); });
    bindCommand(kIdcPianiLayer, [this] { onLayers(); });
    bindCommand(kIdcSezTratteggio, [this] { choosePattern(); });
    bindControl(STN_CLICKED, kIdcSezPicture, [this] { choosePattern(); });
    bindControl(EN_KILLFOCUS, kIdcSezModello, [this] { showPattern(); });
}

void CDlgPrefDatiPiano::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kIdcPianiList, m_list);
    DDX_Control(dx, kIdcPianiAltezza, m_height);
    DDX_Control(dx, kIdcSezPicture, m_picture);
    CPrefFieldPage::DoDataExchange(dx);
}

BOOL CDlgPrefDatiPiano::OnInitDialog()
{
    // The columns must exist before fillList writes cells, and SetModified comes last so that
    // filling the page does not count as an edit.
    CPrefFieldPage::OnInitDialog();
    m_height.setDecimals(1);
    m_height.setSignRules(2, 0);
    m_list.InsertColumn(kLevel, "Quota Pav.", LVCFMT_RIGHT, 70);
    m_list.InsertColumn(kHeight, "Alt. Piano", LVCFMT_RIGHT, 60);
    m_list.InsertColumn(kState, "Stato", LVCFMT_CENTER, 45);
    m_list.InsertColumn(kMarca, "Marcapiano", LVCFMT_CENTER, 65);
    fillList();
    SetModified(FALSE);
    return TRUE;
}

void CDlgPrefDatiPiano::loadExtras(const EDFX_SETUP& setup)
{
    m_calcIntSez = setup.item(kSetupCALC_INT_SEZ)->shortValue();
    CheckDlgButton(kIdcSezIntersezioni, (m_calcIntSez & 1) ? 1 : 0);
    showPattern();
}

void CDlgPrefDatiPiano::storeExtras(EDFX_SETUP& setup)
{
    // Bit 0 from the box, bits 1 to 6 kept, the higher bits cleared.
    const int bit0 = IsDlgButtonChecked(kIdcSezIntersezioni) == 1 ? 1 : 0;
    // For a stored 0x85 the mask leaves 0x04, so the result is 5 with the box ticked and 4
    // without.
    setup.itemForWrite(kSetupCALC_INT_SEZ)->setShort(static_cast<int16_t>((m_calcIntSez & 0x7E) | bit0));
}

void CDlgPrefDatiPiano::showHeight(const std::string& text)
{
    // The text is remembered so that onHeightLeft can tell typing from a value placed here by the
    // page.
    m_shownHeight = text;
    SetDlgItemText(kIdcPianiAltezza, text);
}

std::string CDlgPrefDatiPiano::heightText(double height) const
{
    char buf[64] = {};
    // Mode 2 is decimal notation and precision -1 takes the drawing's LUPREC, so the list shows
    // heights with the drawing's own number of decimals.
    gcdbRToS(height, 2, -1, buf, sizeof buf);
    return buf;
}

void CDlgPrefDatiPiano::fillList()
{
    // Inserting and selecting rows sends LVN_ITEMCHANGED; the flag keeps onSelectionChanged from
    // acting on a half-filled list.
    m_filling = true;
    double currentLevel = 0.0;
    getSetupReal(kSetupSQPAV, currentLevel);
    m_current = -1;
    m_list.DeleteAllItems();
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        // The object is opened for writing even though the page is just being filled: rebuilding
        // from the layer table and sorting alter the table.
        AAR_PIANI& table = piani->storeysForWrite();
        rebuildFromLayerTable(table);
        sortByLevelDescending(table);
        const int flag = sysVarInt("TILEMODE", 1);
        for (const AA_PIANO& s : table) {
            const int row = m_list.InsertItem(m_list.GetItemCount(), formatRealTrimmed(s.level));
            m_list.SetItemText(row, kHeight, heightText(s.height));
            m_list.SetItemText(row, kState, isStoreyVisible(table, flag, s.level) ? "ON" : "OFF");
            m_list.SetItemText(row, kMarca, std::to_string(s.marcapiano));
            // The first row within kLevelMatch, about 1.2e-7, of the stored level becomes current;
            // a later row that also matches does not replace it.
            if (m_current < 0 && std::fabs(s.level - currentLevel) <= kLevelMatch) m_current = row;
        }
        piani->close();
    }
    m_list.currentLevelText = m_current >= 0 ? m_list.GetItemText(m_current, kLevel) : std::string();
    // Without a current storey every row is selected.
    for (int k = 0; k < m_list.GetItemCount(); ++k)
        if (m_current < 0 || k == m_current) m_list.SetItemState(k, LVIS_SELECTED, LVIS_SELECTED);
    m_filling = false;
    // The notifications ignored above are made up for here: the current storey's values are shown,
    // or without one the values common to the selected rows.
    if (m_current >= 0)
        showRow(m_current);
    else
        onSelectionChanged();
}

void CDlgPrefDatiPiano::showRow(int row)
{
    if (row < 0 || row >= m_list.GetItemCount()) return;
    showHeight(m_list.GetItemText(row, kHeight));
    CheckDlgButton(kIdcPianiVisibile, m_list.GetItemText(row, kState) == "OFF" ? 0 : 1);
    const int marca = static_cast<int>(numberOr0(m_list.GetItemText(row, kMarca)));
    // An id of -1 matches no button, so a marcapiano outside 0 to 3 leaves the group without a
    // tick.
    CheckRadioButton(kIdcPianiMarcaFirst, kIdcPianiMarcaFirst + 3,
                     marca >= 0 && marca < 4 ? kIdcPianiMarcaFirst + marca : -1);
}

std::vector<int> CDlgPrefDatiPiano::selectedRows() const
{
    std::vector<int> rows;
    for (int k = 0; k < m_list.GetItemCount(); ++k)
        if (m_list.GetItemState(k, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(k);
    return rows;
}

std::vector<int> CDlgPrefDatiPiano::targetRows() const
{
    // Edits go to the whole selection when several rows are selected. With one or none selected
    // they go to m_current, so an edit still lands on the described row after the selection is
    // cleared.
    std::vector<int> rows = selectedRows();
    if (rows.size() > 1) return rows;
    if (m_current >= 0) return {m_current};
    return rows;
}

void CDlgPrefDatiPiano::onSelectionChanged()
{
    if (m_filling) return;
    const std::vector<int> rows = selectedRows();
    // Moving the selection in the list can pass through a moment with nothing selected; the
    // controls keep their values meanwhile.
    if (rows.empty()) return;
    if (rows.size() == 1) {
        if (rows[0] != m_current) {
            m_current = rows[0];
            showRow(m_current);
        }
        return;
    }
    // Several rows: the values they share.
    const std::string height = m_list.GetItemText(rows[0], kHeight);
    const bool off = m_list.GetItemText(rows[0], kState) == "OFF";
    const std::string marca = m_list.GetItemText(rows[0], kMarca);
    bool sameHeight = true, sameState = true, sameMarca = true;
    for (int r : rows) {
        // The cells are compared as numbers, so "2.70" and "2.7" count as the same height.
        sameHeight = sameHeight && numberOr0(m_list.GetItemText(r, kHeight)) == numberOr0(height);
        sameState = sameState && (m_list.GetItemText(r, kState) == "OFF") == off;
        sameMarca = sameMarca && numberOr0(m_list.GetItemText(r, kMarca)) == numberOr0(marca);
    }
    // Heights 2.70 and 3.00 show "0", states ON and OFF show the third check box state, and
    // differing marcapiano values leave the radio group blank. The "0" goes through showHeight, so
    // leaving it untouched does not spread it to the rows.
    showHeight(sameHeight ? height : "0");
    CheckDlgButton(kIdcPianiVisibile, sameState ? (off ? 0 : 1) : 2);
    const int m = static_cast<int>(numberOr0(marca));
    CheckRadioButton(kIdcPianiMarcaFirst, kIdcPianiMarcaFirst + 3,
                     sameMarca && m >= 0 && m < 4 ? kIdcPianiMarcaFirst + m : -1);
}

void CDlgPrefDatiPiano::onVisible()
{
    UINT state = IsDlgButtonChecked(kIdcPianiVisibile);
    // The mixed state counts as off.
    if (state == 2) {
        state = 0;
        CheckDlgButton(kIdcPianiVisibile, 0);
    }
    for (int r : targetRows()) m_list.SetItemText(r, kState, state == 1 ? "ON" : "OFF");
    SetModified(TRUE);
}

void CDlgPrefDatiPiano::onMarcapiano(int value)
{
    SetModified(TRUE);
    for (int r : targetRows()) m_list.SetItemText(r, kMarca, std::to_string(value));
}

void CDlgPrefDatiPiano::onHeightLeft()
{
    std::string typed;
    GetDlgItemText(kIdcPianiAltezza, typed);
    double value = 0.0;
    // Leaving the box untouched changes nothing (several rows may show 0 for differing heights).
    if (typed == m_shownHeight || !readLevel(typed, value)) return;
    // The typed text is brought to the list's format and remembered through showHeight before
    // anything else, so a second loss of focus finds nothing changed.
    const std::string text = heightText(value);
    showHeight(text);
    const std::vector<int> selected = selectedRows();
    if (selected.size() > 1) {
        for (int r : selected) m_list.SetItemText(r, kHeight, text);
        SetModified(TRUE);
        return;
    }
    if (m_current < 0) return;
    // The old height has to be read before the cell is overwritten. From 2.70 to 3.00 the delta is
    // 0.30, and that is the rise offered to the storeys above.
    const double old = numberOr0(m_list.GetItemText(m_current, kHeight));
    m_list.SetItemText(m_current, kHeight, text);
    SetModified(TRUE);
    const double delta = numberOr0(text) - old;
    // Rows are highest first: a row above the current one is a higher storey.
    if (std::fabs(delta) <= gTolerance || m_current == 0) return;
    if (MessageBox("Desideri traslare quota pavimento anche a tutti i piani sovrastanti?", "",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    raiseStoreysAbove(m_current, delta);
}

void CDlgPrefDatiPiano::raiseStoreysAbove(int row, double delta)
{
    const double base = numberOr0(m_list.GetItemText(row, kLevel));
    // With levels 6, 3 and 0, a change on storey 0 with delta 0.3 gives 6.3 and 3.3. Going from
    // the top, a delta of 3 takes storey 6 to 9 before storey 3 arrives at 6.
    for (int r = 0; r < m_list.GetItemCount(); ++r) {
        double level = 0.0;
        if (!readLevel(m_list.GetItemText(r, kLevel), level) || level <= base) continue;
        const double raised = level + delta;
        const std::string oldText = m_list.GetItemText(r, kLevel);
        m_list.SetItemText(r, kLevel, formatRealTrimmed(raised));
        m_list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        // The current storey, when it rises, stays the current one.
        if (m_list.currentLevelText == oldText) m_list.currentLevelText = formatRealTrimmed(raised);
        if (EDFX_PIANI* piani = openPianiObject(false)) {
            AAR_PIANI& table = piani->storeysForWrite();
            // The record is taken by value because the table grows by push_back right after. Its
            // layer list is emptied, and the object is closed before moveWholeStorey opens it
            // again.
            AA_PIANO copy = ensureStoreyAtLevel(table, level);
            copy.level = raised;
            copy.layers.clear();
            table.push_back(copy);
            piani->close();
        }
        moveWholeStorey(level, raised, oldText);
    }
    regenerate();
}

int CDlgPrefDatiPiano::rowOfLevelText(const std::string& text) const
{
    // Comparing texts works because level cells are written with formatRealTrimmed, and callers
    // format the level they look for in the same way.
    for (int k = 0; k < m_list.GetItemCount(); ++k)
        if (m_list.GetItemText(k, kLevel) == text) return k;
    return -1;
}

int CDlgPrefDatiPiano::insertRowInOrder(double level, const std::string& height, const std::string& state,
                                        const std::string& marca)
{
    int at = m_list.GetItemCount();
    // The new row goes before the first lower level: 4 among 6, 3 and 0 lands at row 1, and a
    // level below them all lands at the end.
    for (int k = 0; k < m_list.GetItemCount(); ++k) {
        double l = 0.0;
        if (readLevel(m_list.GetItemText(k, kLevel), l) && l < level) {
            at = k;
            break;
        }
    }
    m_filling = true;
    const int row = m_list.InsertItem(at, formatRealTrimmed(level));
    m_list.SetItemText(row, kHeight, height);
    m_list.SetItemText(row, kState, state);
    m_list.SetItemText(row, kMarca, marca);
    // m_current is an index, so a row inserted at or above it pushes it down by one.
    if (m_current >= row) ++m_current;
    m_filling = false;
    return row;
}

bool CDlgPrefDatiPiano::askLevel(double& level)
{
    CDlgNuovaQpav dlg(this);
    if (dlg.DoModal() != IDOK) return false;
    level = dlg.level;
    return std::isfinite(level);
}

void CDlgPrefDatiPiano::onNew()
{
    double level = 0.0;
    if (!askLevel(level)) return;
    if (rowOfLevelText(formatRealTrimmed(level)) >= 0) {
        AfxMessageBox(kIdsQuotaPresente);
        return;
    }
    const double height = defaultStoreyHeight();
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", height);
    // The empty marcapiano cell reads as 0, in step with the record appended below and the first
    // radio button.
    const int row = insertRowInOrder(level, text, "ON", "");
    // The new storey is the one the attributes now show: it is selected alone.
    m_filling = true;
    for (int k = 0; k < m_list.GetItemCount(); ++k) m_list.SetItemState(k, k == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    m_filling = false;
    m_current = row;
    CheckDlgButton(kIdcPianiVisibile, 1);
    CheckRadioButton(kIdcPianiMarcaFirst, kIdcPianiMarcaFirst + 3, kIdcPianiMarcaFirst);
    showHeight(text);
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        piani->storeysForWrite().push_back(AA_PIANO{level, height, 1, 0, {}});
        piani->close();
    }
}

void CDlgPrefDatiPiano::onCopy()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1) {
        AfxMessageBox("Selezionare solo un piano da copiare");
        return;
    }
    const std::string sourceText = m_list.GetItemText(rows[0], kLevel);
    const std::string marca = m_list.GetItemText(rows[0], kMarca);
    const double source = numberOr0(sourceText);
    double level = 0.0;
    if (!askLevel(level)) return;
    const std::string destText = formatRealTrimmed(level);
    // A new destination storey gets the default height and the source's marcapiano, not the
    // source's height. For an existing one no row or record is added here, and a confirmation is
    // asked instead.
    if (rowOfLevelText(destText) < 0) {
        const double height = defaultStoreyHeight();
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", height);
        insertRowInOrder(level, text, "ON", marca);
        CheckDlgButton(kIdcPianiVisibile, 1);
        const int m = static_cast<int>(numberOr0(marca));
        CheckRadioButton(kIdcPianiMarcaFirst, kIdcPianiMarcaFirst + 3, m >= 0 && m < 4 ? kIdcPianiMarcaFirst + m : -1);
        if (EDFX_PIANI* piani = openPianiObject(false)) {
            piani->storeysForWrite().push_back(AA_PIANO{level, height, 1, m, {}});
            piani->close();
        }
    } else {
        char question[256];
        std::snprintf(question, sizeof question,
                      "Esiste già un piano a QP=%s si vuole comunque copiare l'intero piano da QP=%s ?",
                      destText.c_str(), sourceText.c_str());
        if (MessageBox(question, "", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    copyOrMoveStoreyObjects(1, true, source, level, sourceText, {});
    regenerate();
}

void CDlgPrefDatiPiano::onMove()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1) {
        AfxMessageBox("Selezionare solo un piano da traslare");
        return;
    }
    int row = rows[0];
    const std::string sourceText = m_list.GetItemText(row, kLevel);
    const double source = numberOr0(sourceText);
    double level = 0.0;
    if (!askLevel(level) || std::fabs(level - source) <= gTolerance) return;
    const std::string destText = formatRealTrimmed(level);
    // Looked up before the row takes the new text, which would otherwise be able to match itself.
    const int existing = rowOfLevelText(destText);
    AA_PIANO moved;
    // A record for the new level joins the table before the objects move. The old record is left
    // to moveWholeStorey, which removes it once its level has no objects.
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        AAR_PIANI& table = piani->storeysForWrite();
        moved = ensureStoreyAtLevel(table, source);
        moved.level = level;
        moved.layers.clear();
        table.push_back(moved);
        piani->close();
    }
    m_list.SetItemText(row, kLevel, destText);
    if (m_list.currentLevelText == sourceText) m_list.currentLevelText = destText;
    const int m = moved.marcapiano;
    CheckRadioButton(kIdcPianiMarcaFirst, kIdcPianiMarcaFirst + 3, m >= 0 && m < 4 ? kIdcPianiMarcaFirst + m : -1);
    CheckDlgButton(kIdcPianiVisibile, 1);
    moveWholeStorey(source, level, sourceText);
    regenerate();
    if (existing >= 0) {
        // The storey joined one that was there: one row and one record for it.
        m_filling = true;
        m_list.DeleteItem(row);
        m_filling = false;
        // Deleting the moved row shifts those below it: with row 1 moved onto existing row 3 the
        // joined storey is now row 2, while an existing row 0 stays 0.
        const int kept = existing > row ? existing - 1 : existing;
        m_current = kept;
        m_list.SetItemState(kept, LVIS_SELECTED, LVIS_SELECTED);
        showRow(kept);
        if (EDFX_PIANI* piani = openPianiObject(false)) {
            AAR_PIANI& table = piani->storeysForWrite();
            // This counts on the record appended above still being the last one, so nothing may be
            // added to the table in between.
            if (!table.empty()) table.pop_back();
            piani->close();
        }
    }
}

void CDlgPrefDatiPiano::onDelete()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    // At least one storey has to remain, so a selection of the whole list is refused before
    // anything is deleted.
    if (static_cast<int>(rows.size()) == m_list.GetItemCount()) {
        AfxMessageBox(kIdsPianoNonEliminabile);
        return;
    }
    m_filling = true;
    // Rows go from the bottom up, so the indexes collected beforehand stay right. The current
    // storey is skipped with a message and the others are still deleted.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const std::string text = m_list.GetItemText(*it, kLevel);
        double level = 0.0;
        if (!readLevel(text, level)) continue;
        if (text == m_list.currentLevelText) {
            AfxMessageBox("Il piano corrente non è eliminabile");
            continue;
        }
        m_list.DeleteItem(*it);
        if (EDFX_PIANI* piani = openPianiObject(false)) {
            deleteStoreyAtLevel(piani->storeysForWrite(), level);
            piani->close();
        }
    }
    for (int k = 0; k < m_list.GetItemCount(); ++k) m_list.SetItemState(k, k == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
    m_filling = false;
    m_current = m_list.GetItemCount() > 0 ? 0 : -1;
    showRow(m_current);
    gcedCommand(RTSTR, "_REDRAW", RTNONE);
}

void CDlgPrefDatiPiano::onCurrent()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1) {
        AfxMessageBox(kIdsSoloUnCorrente);
        return;
    }
    m_list.currentLevelText = m_list.GetItemText(rows[0], kLevel);
    m_list.Invalidate(TRUE);
    SetModified(TRUE);
}

void CDlgPrefDatiPiano::onLayers()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1) {
        AfxMessageBox(kIdsSoloUnPiano);
        return;
    }
    const double level = numberOr0(m_list.GetItemText(rows[0], kLevel));
    std::vector<std::string> layers;
    // The storey object is closed before the modal dialog and reopened for writing after OK, so it
    // is not held open while the user chooses.
    if (EDFX_PIANI* piani = openPianiObject(true)) {
        getStoreyLayers(piani->storeys(), level, layers);
        piani->close();
    }
    CDlgLayerPiano dlg(layers, this);
    if (dlg.DoModal() != IDOK) return;
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        setStoreyLayers(piani->storeysForWrite(), level, dlg.layers);
        piani->close();
    }
}

void CDlgPrefDatiPiano::choosePattern()
{
    if (choosePatternForBox(*this, kIdcSezModello)) showPattern();
}

void CDlgPrefDatiPiano::showPattern()
{
    std::string name;
    GetDlgItemText(kIdcSezModello, name);
    m_picture.SetBitmap(patternPicture(name));
}

LRESULT CDlgPrefDatiPiano::WindowProc(UINT msg, WPARAM w, LPARAM l)
{
    // After a unit change the heights are shown as the table now holds them.
    if (msg == PSM_QUERYSIBLINGS && w == 0) {
        // A wParam of 0 is what the unit page sends after a conversion. Rows whose level has no
        // record keep their text, and the message still goes to the base class, which reloads the
        // numeric boxes.
        if (EDFX_PIANI* piani = openPianiObject(true)) {
            for (int k = 0; k < m_list.GetItemCount(); ++k) {
                double level = 0.0;
                if (!readLevel(m_list.GetItemText(k, kLevel), level)) continue;
                if (const AA_PIANO* s = findStoreyAtLevel(piani->storeys(), level))
                    m_list.SetItemText(k, kHeight, heightText(s->height));
            }
            piani->close();
        }
        if (m_current >= 0 && selectedRows().size() <= 1) showRow(m_current);
    }
    return CPrefFieldPage::WindowProc(msg, w, l);
}

// In model space the states go to the layers, with a regeneration when onChanged is set. In a
// layout they go to the current viewport, and the on flags are then put back by position, so
// remembered must run in the same order as table.
void CDlgPrefDatiPiano::applyStates(AAR_PIANI& table, const std::vector<uint8_t>& remembered, bool onChanged)
{
    if (sysVarInt("TILEMODE", 1) != 0) {
        applyStoreyStatesToLayers(table);
        if (onChanged) regenerate();
        return;
    }
    // A layout shows the state per viewport; the table keeps the model-space one.
    for (const AA_PIANO& s : table) applyToCurrentViewport(s, table);
    for (size_t k = 0; k < table.size() && k < remembered.size(); ++k) table[k].on = remembered[k];
}

void CDlgPrefDatiPiano::OnOK()
{
    SetModified(FALSE);
    struct Regen {
        double level, height;
        int marca;
    };
    std::vector<Regen> regens;
    if (EDFX_PIANI* piani = openPianiObject(false)) {
        AAR_PIANI& table = piani->storeysForWrite();
        std::vector<uint8_t> remembered;
        // Taken before the loop below overwrites the flags, since applyStates may need to restore
        // them.
        for (const AA_PIANO& s : table) remembered.push_back(s.on);
        bool onChanged = false, missing = false;
        struct Row {
            double level, height;
            uint8_t on;
            int marca;
        };
        std::vector<Row> rows;
        for (int k = 0; k < m_list.GetItemCount(); ++k) {
            Row r{numberOr0(m_list.GetItemText(k, kLevel)), numberOr0(m_list.GetItemText(k, kHeight)),
                  static_cast<uint8_t>(equalsNoCase(m_list.GetItemText(k, kState), "ON") ? 1 : 0),
                  static_cast<int>(numberOr0(m_list.GetItemText(k, kMarca)))};
            rows.push_back(r);
            AA_PIANO* s = findStoreyAtLevel(table, r.level);
            if (!s) {
                missing = true;
                continue;
            }
            // The comparison must come before the assignments: a height going from 2.70 to 3.00
            // queues a rebuild, an unchanged storey does not.
            if (s->height != r.height || s->marcapiano != r.marca) regens.push_back({r.level, r.height, r.marca});
            onChanged = onChanged || s->on != r.on;
            s->height = r.height;
            s->on = r.on;
            s->marcapiano = r.marca;
        }
        applyStates(table, remembered, onChanged);
        if (missing) {
            // The lookup is repeated because two rows may share a level, and then one record is
            // enough. The remembered flags grow with the table to keep both aligned by index.
            for (const Row& r : rows)
                if (!findStoreyAtLevel(table, r.level)) {
                    table.push_back(AA_PIANO{r.level, r.height, r.on, r.marca, {}});
                    remembered.push_back(r.on);
                }
            // Passing false leaves out the regeneration in this second run.
            applyStates(table, remembered, false);
        }
        piani->close();
    }
    storeFields();
    double level = 0.0;
    // Without a current storey the text is empty, readLevel fails, and the stored level stays as
    // it was.
    if (readLevel(m_list.currentLevelText, level)) {
        setSetupReal(kSetupSQPAV, level);
        refreshPaneQpavText();
    }
    // The 3-D model rebuilds the faces of each storey whose height or marcapiano changed.
    if (auto* model3d = findService<FloorFacades3dService>())
        for (const Regen& r : regens) model3d->regenerateFloorFacadeFaces(r.level, r.height, r.marca);
    rememberPreferencesPage(*this);
}
