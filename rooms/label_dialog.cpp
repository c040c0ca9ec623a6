/*
 * Asks for the values of a room label in a dialog laid out to fit the label's fields. OnInitDialog
 * hands out the template's fixed stock of controls in field order and notes each pairing in
 * `placements_`; OnOK follows the same indexes to bring the values back into `fields`. The imposed
 * surfaces sit in a lower part that appears when the window is enlarged, each edit enabled by its
 * own check box. The caller fills the public members, calls runLabelDialog and takes the results
 * when it returns true.
 */
#include "rooms/label_dialog.h"

#include <algorithm>

#include "common/textline.h"
#include "resources/rooms_dialogs.h"
#include "rooms/room_calc.h"

namespace {

constexpr int kRowStep = 25;
// Parallel to kFixIds: index k joins an edit to the check box that enables it. `imposed_` and the
// values in OnInitDialog and OnOK keep the same order, so a change to one needs all of them.
constexpr int kImposedIds[3] = {kIdcLabelArea, kIdcLabelLighting, kIdcLabelVentilation};
constexpr int kFixIds[3] = {kIdcLabelFixArea, kIdcLabelFixLighting, kIdcLabelFixVentilation};

int readInt(const std::string& text)
{
    int v = 0;
    std::size_t i = 0;
    // A text that scanCInt refuses counts as 0, so its switch starts unticked.
    return scanCInt(text, i, v) ? v : 0;
}

} // namespace

CDlgEtichetta::CDlgEtichetta() : CDialog(kIddLabelEntry)
{
    for (int id : kFixIds) bindCommand(id, [this] { applyEnableRules(); });
    bindCommand(kIdcLabelDetails, [this] { toggleDetails(); });
}

CDlgEtichetta::~CDlgEtichetta() = default;

void CDlgEtichetta::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Only the controls are attached here. Their numbers are set in OnInitDialog and read in OnOK.
    for (int k = 0; k < 3; ++k) DDX_Control(dx, kImposedIds[k], imposed_[k]);
    DDX_Check(dx, kIdcLabelLeader, leaderLine);
    DDX_Check(dx, kIdcLabelFixArea, areaImposed);
    DDX_Check(dx, kIdcLabelFixLighting, lightingImposed);
    DDX_Check(dx, kIdcLabelFixVentilation, ventilationImposed);
}

CRect CDlgEtichetta::placed(int id) const
{
    CRect r;
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while MoveWindow on a child wants those of the
        // dialog's client area.
        ScreenToClient(&r);
    }
    return r;
}

void CDlgEtichetta::moveTo(int id, int x, int y)
{
    if (CWnd* w = GetDlgItem(id)) {
        const CRect r = placed(id);
        w->MoveWindow(x, y, r.Width(), r.Height());
    }
}

BOOL CDlgEtichetta::OnInitDialog()
{
    // Must come first: it runs DoDataExchange, which attaches `imposed_` to its controls.
    CDialog::OnInitDialog();
    const double values[3] = {imposedArea, imposedLighting, imposedVentilation};
    for (int k = 0; k < 3; ++k) {
        imposed_[k].setDecimals(1);
        imposed_[k].setSignRules(0, 0);
        imposed_[k].setValue(values[k]);
    }
    SetWindowText(fields.header);

    // One entry per field at the same index, with Kind::None until a control is given.
    placements_.assign(fields.fields.size(), Placement{});
    // The switches of variables 71 and 73 share the first row, side by side.
    int y = 10, checkX = 10;
    bool checks[2] = {false, false};
    for (std::size_t i = 0; i < fields.fields.size(); ++i) {
        const CDefEti& f = fields.fields[i];
        const int which = f.variable == kVarAreaSwitch ? 0 : f.variable == kVarHeated ? 1 : -1;
        // The first field of each switch variable gets the box. A repeated one gets no control and
        // keeps its value.
        if (which < 0 || checks[which]) continue;
        checks[which] = true;
        const int id = which == 0 ? kIdcLabelNonResidential : kIdcLabelHeated;
        moveTo(id, checkX, 10);
        SetDlgItemText(id, f.prompt);
        CheckDlgButton(id, readInt(f.value) != 0 ? 1 : 0);
        placements_[i] = {Placement::Kind::Check, id};
        checkX += placed(id).Width() + 20;
    }
    // Rows start at 35, below the check boxes, or at 10 when there are none.
    if (checks[0] || checks[1]) y = 35;

    std::size_t caption = 0, edit = 0, list = 0;
    int right = 0, bottom = y;
    // Read before the loop moves the captions, so the template's own caption position decides
    // where the column of edits and lists starts.
    const int x = placed(kLabelCaptionIds[0]).right + 10;
    for (std::size_t i = 0; i < fields.fields.size(); ++i) {
        const CDefEti& f = fields.fields[i];
        if (f.variable == kVarAreaSwitch || f.variable == kVarHeated) continue;
        if (f.variable == kVarRoomHeight && !flatCeiling) continue;
        // Captions, lists and edits are three stocks with separate counters. The test below comes
        // before a counter moves, so a field left out uses up nothing, and a later field of the
        // other kind can still get a row.
        const bool isList = f.kind == LabelFieldKind::List;
        // Past the template's rows a field keeps its value.
        if (caption >= kLabelCaptionIds.size() || (isList ? list >= kLabelListIds.size() : edit >= kLabelEditIds.size()))
            continue;
        const int captionId = kLabelCaptionIds[caption++];
        moveTo(captionId, 10, y + 3);
        SetDlgItemText(captionId, f.prompt);
        const int id = isList ? kLabelListIds[list++] : kLabelEditIds[edit++];
        moveTo(id, x, y);
        if (isList) {
            auto* box = static_cast<CComboBox*>(GetDlgItem(id));
            for (const std::string& c : f.choices) box->AddString(c);
            // A value that is not among the choices is set as the box's text instead of being
            // replaced by a choice.
            const int at = box->FindStringExact(-1, f.value);
            if (at >= 0)
                box->SetCurSel(at);
            else
                box->SetWindowText(f.value);
        } else {
            SetDlgItemText(id, f.value);
        }
        placements_[i] = {isList ? Placement::Kind::List : Placement::Kind::Edit, id};
        const CRect r = placed(id);
        right = std::max<int>(right, r.right);
        bottom = std::max<int>(bottom, r.bottom);
        y += kRowStep;
    }
    // No row was laid out, so the width comes from the check boxes or the column position.
    if (right == 0) right = std::max(checkX, x);
    // The size of the closed state, to which toggleDetails returns. A last row ending at 110 gives
    // a height of 240, with the buttons at 130 and the details button at 170.
    baseWidth = right + 20;
    baseHeight = bottom + 130;
    SetWindowPos(nullptr, 0, 0, baseWidth, baseHeight, SWP_NOMOVE | SWP_NOZORDER);
    const int leaderWidth = placed(kIdcLabelLeader).Width();
    moveTo(kIdcLabelLeader, 10, bottom + 20);
    moveTo(IDOK, leaderWidth + 20, bottom + 20);
    moveTo(IDCANCEL, leaderWidth + placed(IDOK).Width() + 30, bottom + 20);
    moveTo(kIdcLabelDetails, 10, bottom + 60);

    // Each counter now stands at the first unused control of its stock; the rest are hidden.
    for (std::size_t k = caption; k < kLabelCaptionIds.size(); ++k) GetDlgItem(kLabelCaptionIds[k])->ShowWindow(SW_HIDE);
    for (std::size_t k = edit; k < kLabelEditIds.size(); ++k) GetDlgItem(kLabelEditIds[k])->ShowWindow(SW_HIDE);
    for (std::size_t k = list; k < kLabelListIds.size(); ++k) GetDlgItem(kLabelListIds[k])->ShowWindow(SW_HIDE);
    if (!checks[0]) GetDlgItem(kIdcLabelNonResidential)->ShowWindow(SW_HIDE);
    if (!checks[1]) GetDlgItem(kIdcLabelHeated)->ShowWindow(SW_HIDE);
    detailsShown = 0;
    for (int id : {kIdcLabelFixArea, kIdcLabelFixLighting, kIdcLabelFixVentilation, kIdcLabelArea, kIdcLabelLighting,
                   kIdcLabelVentilation})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgEtichetta::applyEnableRules()
{
    // Reads the boxes on screen, because the members follow them only at UpdateData.
    for (int k = 0; k < 3; ++k) GetDlgItem(kImposedIds[k])->EnableWindow(IsDlgButtonChecked(kFixIds[k]) == 1);
}

void CDlgEtichetta::toggleDetails()
{
    if (detailsShown) {
        SetWindowPos(nullptr, 0, 0, baseWidth, baseHeight, SWP_NOMOVE | SWP_NOZORDER);
        SetDlgItemText(kIdcLabelDetails, "Dettagli imposizione superfici");
        for (int k = 0; k < 3; ++k) {
            GetDlgItem(kFixIds[k])->ShowWindow(SW_HIDE);
            GetDlgItem(kImposedIds[k])->ShowWindow(SW_HIDE);
        }
        detailsShown = 0;
        return;
    }
    SetWindowPos(nullptr, 0, 0, baseWidth, baseHeight + 90, SWP_NOMOVE | SWP_NOZORDER);
    SetDlgItemText(kIdcLabelDetails, "Nascondi dettagli");
    for (int k = 0; k < 3; ++k) {
        // With a base height of 240 the three rows come at 215, 240 and 265, in a window enlarged
        // to 330.
        const int yk = baseHeight - 25 + 25 * k;
        moveTo(kFixIds[k], 10, yk);
        moveTo(kImposedIds[k], placed(kFixIds[k]).Width() + 20, yk);
        GetDlgItem(kFixIds[k])->ShowWindow(SW_SHOW);
        GetDlgItem(kImposedIds[k])->ShowWindow(SW_SHOW);
    }
    detailsShown = 1;
    // The edits were only made visible above; whether they accept input depends on the boxes.
    applyEnableRules();
}

void CDlgEtichetta::OnOK()
{
    // A refused surface keeps the dialog open with its message.
    for (CadvNumEdit& e : imposed_)
        if (!e.validate(true)) return;
    // Members change only after all three surfaces have passed, so a refusal leaves them as they
    // were.
    if (!UpdateData(TRUE)) return;
    imposedArea = imposed_[0].getValue();
    imposedLighting = imposed_[1].getValue();
    imposedVentilation = imposed_[2].getValue();
    for (std::size_t i = 0; i < fields.fields.size() && i < placements_.size(); ++i) {
        CDefEti& f = fields.fields[i];
        const Placement& p = placements_[i];
        switch (p.kind) {
        case Placement::Kind::Check:
            // A switch comes back as "1" or "0" whatever it held: "5" shows as ticked and returns
            // as "1".
            f.value = IsDlgButtonChecked(p.control) == 1 ? "1" : "0";
            break;
        case Placement::Kind::List:
        case Placement::Kind::Edit:
            GetDlgItemText(p.control, f.value);
            break;
        case Placement::Kind::None:
            break;
        }
    }
    EndDialog(IDOK);
}

bool runLabelDialog(CDlgEtichetta& dialog)
{
    // Must outlive DoModal, which loads the dialog template.
    CResourceScope scope(roomsResourceModule());
    return dialog.DoModal() == IDOK;
}
