/*
 * Lets the user edit the VRML material of each layer: specular colour, reflection, shininess and
 * transparency, plus one headlight switch for the whole scene. The command reads the table and
 * opens the dialog, which copies the table into a list; row i of the list stands for table[i]
 * throughout. Slider moves and colour choices go at once into the table and the list for the
 * selected rows, passing over rows whose name starts with "*". Files and settings are written on
 * OK only, so closing the dialog otherwise drops the changes with it.
 */
#include "views3d/render/vrml_material_dialog.h"

#include <string>

#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "resources/render_dialogs.h"

namespace {

constexpr int kSetupHeadlight = 312; // SETVRML_LOSS

std::string colourText(uint32_t colour) { return std::to_string(colour); }

// The packed value a cell shows (an unsigned decimal); 0 for anything else.
uint32_t colourOfText(const std::string& text)
{
    uint64_t v = 0;
    // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the
    // 64-bit sum. Longer text is refused here, and a larger ten-digit number in the return below.
    if (text.empty() || text.size() > 10) return 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(v);
}

} // namespace

// Paints a whole row from the list's cell texts, not from the table, so code that changes a table
// value must also update its cell. The background goes first because the rest is drawn over it.
void CVrmlMatListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int item = static_cast<int>(dis->itemID);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    CRect row(dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom);
    dc->FillSolidRect(&row, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&row);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int left = row.left;
    const std::string name = GetItemText(item, 0);
    // Leaves two pixels free on each side: a first column 80 wide starting at 0 gets its text
    // between 2 and 78.
    CRect cell(left + 2, row.top, left + 2 + GetColumnWidth(0) - 4, row.bottom);
    dc->DrawText(name, &cell, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // Heading rows show their name alone.
    if (name.starts_with("*")) return;
    left += GetColumnWidth(0);
    CRect swatch(left + 2, row.top, left + 2 + GetColumnWidth(1) - 4, row.bottom);
    dc->FillSolidRect(&swatch, RGB(0, 0, 0));
    const uint32_t c = colourOfText(GetItemText(item, 1));
    // One pixel smaller all round, so the black fill beneath remains as a frame.
    CRect inner(swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1);
    // The stored value has red in its third byte, whereas RGB() puts red in the lowest, so the
    // components are taken apart and repacked. 16711680 (0xFF0000) gives RGB(255, 0, 0), red.
    dc->FillSolidRect(&inner, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    left += GetColumnWidth(1);
    for (int col = 2; col <= 4; ++col) {
        CRect text(left + 2, row.top, left + 2 + GetColumnWidth(col) - 4, row.bottom);
        dc->DrawText(GetItemText(item, col), &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        left += GetColumnWidth(col);
    }
}

CDlgVrmlMat::CDlgVrmlMat(CWnd* parent) : CDialog(kIddVrmlMat, parent)
{
    bindCommand(kIdcVrmlMatSpecular, [this] { onSpecularColour(); });
    bindNotify(NM_CLICK, kIdcVrmlMatList, [this](NMHDR*, LRESULT*) { onClickList(); });
}

void CDlgVrmlMat::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcVrmlMatList, list_);
    DDX_Control(dx, kIdcVrmlMatReflection, reflection_);
    DDX_Control(dx, kIdcVrmlMatShininess, shininess_);
    DDX_Control(dx, kIdcVrmlMatTransparency, transparency_);
    DDX_Check(dx, kIdcVrmlMatHeadlight, headlight);
}

BOOL CDlgVrmlMat::OnInitDialog()
{
    // Must come first: the base class runs the data exchange that attaches list_ and the sliders
    // to their windows.
    CDialog::OnInitDialog();
    getSetupShort(kSetupHeadlight, headlight);
    // Reduced to 0 or 1, the two plain states of a check box.
    headlight = headlight != 0;
    list_.InsertColumn(0, "Nome Layer", LVCFMT_LEFT, 80);
    list_.InsertColumn(1, "Col. Speculare", LVCFMT_LEFT, 65);
    list_.InsertColumn(2, "Riflessione", LVCFMT_LEFT, 50);
    list_.InsertColumn(3, "Lucentezza", LVCFMT_LEFT, 50);
    list_.InsertColumn(4, "Trasparenza", LVCFMT_LEFT, 50);
    for (size_t i = 0; i < table.size(); ++i) {
        const AA_LAYERVRML& r = table[i];
        // Inserted at its table index; the other methods use the list index directly on the table,
        // so the two orders must stay the same.
        const int item = list_.InsertItem(static_cast<int>(i), r.name);
        list_.SetItemText(item, 1, colourText(r.colour));
        list_.SetItemText(item, 2, std::to_string(r.reflection));
        list_.SetItemText(item, 3, std::to_string(r.shininess));
        list_.SetItemText(item, 4, std::to_string(r.transparency));
    }
    for (CSliderCtrl* s : {&reflection_, &shininess_, &transparency_}) s->SetRange(0, 10, TRUE);
    reflection_.SetTicFreq(1);
    // An empty table: nothing to select or edit.
    if (!table.empty()) {
        list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        reflection_.SetPos(table[0].reflection);
        shininess_.SetPos(table[0].shininess);
        transparency_.SetPos(table[0].transparency);
    }
    enableEditing(!table.empty());
    // Puts the headlight value on screen, as it was read after the base class had already filled
    // the controls.
    UpdateData(FALSE);
    return TRUE;
}

std::vector<int> CDlgVrmlMat::selectedRows() const
{
    std::vector<int> rows;
    for (int i = list_.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_.GetNextItem(i, LVNI_SELECTED))
        if (i < static_cast<int>(table.size())) rows.push_back(i);
    return rows;
}

void CDlgVrmlMat::enableEditing(bool on)
{
    for (int id : {kIdcVrmlMatSpecular, kIdcVrmlMatReflection, kIdcVrmlMatShininess, kIdcVrmlMatTransparency})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CDlgVrmlMat::onClickList()
{
    UpdateData(TRUE);
    const std::vector<int> rows = selectedRows();
    enableEditing(!rows.empty());
    if (rows.empty()) return;
    const AA_LAYERVRML& r = table[rows.front()];
    // The sliders show the first selected row only. The other rows keep their own values until a
    // slider is moved, since setting a position from code sends no scroll message.
    reflection_.SetPos(r.reflection);
    shininess_.SetPos(r.shininess);
    transparency_.SetPos(r.transparency);
}

void CDlgVrmlMat::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CDialog::OnHScroll(code, pos, bar);
    // For a slider the scroll message carries the slider's own window in place of a scroll bar, so
    // the pointer is only compared with the members, not used as a scroll bar.
    const CWnd* w = reinterpret_cast<CWnd*>(bar);
    int AA_LAYERVRML::*field = nullptr;
    int column = 0;
    const CSliderCtrl* slider = nullptr;
    if (w == &reflection_) field = &AA_LAYERVRML::reflection, column = 2, slider = &reflection_;
    else if (w == &shininess_) field = &AA_LAYERVRML::shininess, column = 3, slider = &shininess_;
    else if (w == &transparency_) field = &AA_LAYERVRML::transparency, column = 4, slider = &transparency_;
    if (!field) return;
    // Read from the control because the message's position is filled in only for some scroll
    // codes.
    const int value = slider->GetPos();
    for (int i : selectedRows()) {
        if (table[i].name.starts_with("*")) continue;
        // The member pointer lets one loop serve the three sliders. Moving transparency to 7 with
        // three layers selected sets 7 in each of them and in column 4.
        table[i].*field = value;
        list_.SetItemText(i, column, std::to_string(value));
    }
}

void CDlgVrmlMat::onSpecularColour()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    uint32_t colour = table[rows.front()].colour;
    // The dialog starts from the first selected row's colour and overwrites it with the choice;
    // when it reports no choice, nothing has been changed yet.
    if (!gcedSetColorDialogTrueColor(colour, false, colour, 2)) return;
    for (int i : rows) {
        if (table[i].name.starts_with("*")) continue;
        table[i].colour = colour;
        list_.SetItemText(i, 1, colourText(colour));
    }
}

void CDlgVrmlMat::OnOK()
{
    // Fetches the check box state before it is stored.
    UpdateData(TRUE);
    setSetupShort(kSetupHeadlight, static_cast<int16_t>(headlight ? 1 : 0));
    table.writeLayerVrmlDefFile();
    CDialog::OnOK();
}

void cmdWRLMAT()
{
    // Declared before the dialog, so the resource module stays set until the dialog has been
    // destroyed.
    CResourceScope scope(renderResourceModule());
    CDlgVrmlMat dlg;
    if (!dlg.table.readLayerVrmlDefFile()) return;
    dlg.DoModal();
}
