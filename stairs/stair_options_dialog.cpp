/*
 * Shows the stair's settings in a modal dialog and stores them in a CSCALA, with a second dialog
 * for the finer settings and a loop that marks landings by pointing. runStairOptionsDialog opens a
 * new dlgScale each round; OnInitDialog loads the model into the controls, the handlers keep riser
 * and floor-to-floor height in step, and transferToModel writes back once the entries are
 * accepted. All parts work on the caller's one model, so settings survive when the dialog closes
 * for picking and opens again. The two control tables tie each edit's position to its control.
 */
#include "stairs/stair_options_dialog.h"

#include <cmath>
#include <cstring>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/vertexlist.h"
#include "host/gced.h"
#include "parobj/parobj_dialog.h"
#include "resources/stair_options_dialogs.h"
#include "walls/facade/facciate.h"

namespace {

// The numeric edits of the options dialog, in the order of dlgScale::edits_.
constexpr int kEditControls[] = {
    kIdcStairRiserCount,      kIdcStairStartHeight,      kIdcStairFloorToFloor,  kIdcStairRiser,
    kIdcStairNoseRadius,      kIdcStairNoseProjection,   kIdcStairNoseThickness, kIdcStairTreadThickness,
    kIdcStairRiserThickness,  kIdcStairFlightThickness,  kIdcStairLandingThickness, kIdcStairHeadroom,
    kIdcStairSlabThickness,   kIdcStairStartLevel,       kIdcStairArrivalLevel,  kIdcStairSectionHeight,
};
// Sizes and thicknesses are never negative; the riser and the floor-to-floor height divide
// the stair and must be above zero. Heights and levels take any sign.
bool nonNegative(int control)
{
    switch (control) {
    case kIdcStairStartHeight:
    case kIdcStairStartLevel:
    case kIdcStairArrivalLevel:
    case kIdcStairSectionHeight:
        return false;
    default:
        return true;
    }
}
bool positive(int control) { return control == kIdcStairFloorToFloor || control == kIdcStairRiser; }

// The order is shared with the values array in DLGSCALEavan::OnInitDialog and with the fixed
// indices in its OnOK; a control moved or inserted here must move in both.
constexpr int kAdvancedControls[] = {
    kIdcStairRiserSetback,      kIdcStairTreadLowering,      kIdcStairWalkMarkSize,      kIdcStairArrowSize,
    kIdcStairSectionSpacing,    kIdcStairSectionAngle,       kIdcStairStartParapetLeft,  kIdcStairStartParapetRight,
    kIdcStairArrivalParapetLeft, kIdcStairArrivalParapetRight,
};

// The model keeps the section-line angle in radians and the dialog shows degrees: multiplied when
// loaded, divided when stored, so pi/4 appears as 45.
const double kDegreesPerRadian = 180.0 / gPi;

} // namespace

// ---- dlgScale --------------------------------------------------------------------------------------

dlgScale::dlgScale() : CDialog(kIddStairOptions)
{
    // The dependent values are recomputed when an edit loses the focus, so half-typed numbers do
    // not disturb the other fields.
    bindControl(EN_KILLFOCUS, kIdcStairRiser, [this] { riserLeft(); });
    bindControl(EN_KILLFOCUS, kIdcStairFloorToFloor, [this] { floorToFloorLeft(); });
    bindControl(EN_KILLFOCUS, kIdcStairTreadThickness, [this] { treadThicknessLeft(); });
    bindCommand(kIdcStairSpecifyRiser, [this] { specifyRiserClicked(); });
    bindCommand(kIdcStairLastTreadAtFloor, [this] { lastTreadClicked(); });
    bindCommand(kIdcStairNoseRound, [this] { applyNosingEnabling(); });
    bindCommand(kIdcStairNoseRect, [this] { applyNosingEnabling(); });
    for (int id : {kIdcStairSolid, kIdcStairStepped, kIdcStairRamp, kIdcStairTreadsOnly})
        bindCommand(id, [this] { structureClicked(); });
    bindCommand(kIdcStairHelp, [this] { showHelp(); });
    bindCommand(kIdcStairAdvanced, [this] { runAdvanced(); });
    // Stores the entries before closing, because the dialog that opens after the picking is filled
    // from the model again. It ends with IDOK like a confirmation; only result tells the two
    // apart.
    bindCommand(kIdcStairPickLandings, [this] {
        if (!editsAccepted() || !UpdateData(TRUE)) return;
        transferToModel();
        result = StairDialogResult::PickLandings;
        EndDialog(IDOK);
    });
}

// Searches the control table for the edit's position. A control missing from the table yields the
// first edit, the riser count, so every control passed here must be listed.
CadvNumEdit& dlgScale::edit(int control)
{
    for (std::size_t i = 0; i < std::size(kEditControls); ++i)
        if (kEditControls[i] == control) return edits_[i];
    return edits_[0];
}

// The numeric edits are only attached to their controls here; their values travel through setValue
// and getValue. UpdateData therefore moves just the check boxes and the radio indices, which are
// 0-based within their group and -1 when no button is checked.
void dlgScale::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < std::size(kEditControls); ++i) DDX_Control(dx, kEditControls[i], edits_[i]);
    DDX_Check(dx, kIdcStairSpecifyRiser, specifyRiser_);
    DDX_Check(dx, kIdcStairLastTreadAtFloor, lastTreadAtFloor_);
    DDX_Radio(dx, kIdcStairNoseRound, noseRadio_);
    DDX_Radio(dx, kIdcStairSolid, structureRadio_);
    DDX_Radio(dx, kIdcStairStartPlan0, startPlanRadio_);
    DDX_Radio(dx, kIdcStairArrivalPlan0, arrivalPlanRadio_);
}

// Takes one riser off the model's count when the last tread lies at floor level: 17 becomes 16.
// The floor of 1 keeps the divisions by this number valid. The button is read directly because
// lastTreadAtFloor_ is stale until the next UpdateData.
int dlgScale::shownRisers() const
{
    const int n = riserCount_ - (IsDlgButtonChecked(kIdcStairLastTreadAtFloor) ? 1 : 0);
    return n < 1 ? 1 : n;
}

void dlgScale::enable(int control, bool on)
{
    if (CWnd* w = GetDlgItem(control)) w->EnableWindow(on ? TRUE : FALSE);
}

// The range lookup needs the four structure buttons to have consecutive identifiers. The codes
// returned are those of CSCALA::structureKind, and no checked button counts as solid.
int dlgScale::structureKindChecked() const
{
    const int id = GetCheckedRadioButton(kIdcStairSolid, kIdcStairTreadsOnly);
    switch (id) {
    case kIdcStairStepped: return 1;
    case kIdcStairRamp: return 2;
    case kIdcStairTreadsOnly: return 3;
    default: return 0;
    }
}

bool dlgScale::noseRectangular() const { return IsDlgButtonChecked(kIdcStairNoseRect) != 0; }

// Besides guiding the user, this decides what is checked on closing, since editsAccepted passes
// over disabled edits. A solid stair (0) leaves all five controls disabled.
void dlgScale::applyStructureEnabling(int kind)
{
    enable(kIdcStairTreadThickness, kind == 1 || kind == 3);
    enable(kIdcStairRiserThickness, kind == 1);
    enable(kIdcStairFlightThickness, kind == 2);
    enable(kIdcStairLandingThickness, kind == 2);
    enable(kIdcStairPickLandings, kind == 2);
}

// Radius and projection are two views of one model field, so at most one of them is enabled.
// Treads only with a round nosing disables all three edits.
void dlgScale::applyNosingEnabling()
{
    const bool treadsOnly = structureKindChecked() == 3;
    const bool rect = noseRectangular();
    enable(kIdcStairNoseRadius, !rect && !treadsOnly);
    enable(kIdcStairNoseProjection, rect);
    enable(kIdcStairNoseThickness, rect && !treadsOnly);
}

BOOL dlgScale::OnInitDialog()
{
    // The members must be set before the base call, which sends them to the controls and attaches
    // the edits; no edit or button may be used ahead of it. Codes outside their range fall back to
    // the first choice.
    CSCALA& m = *model;
    riserCount_ = m.riserCount;
    specifyRiser_ = m.specifyRiser ? 1 : 0;
    lastTreadAtFloor_ = m.lastTreadAtFloor ? 1 : 0;
    noseRadio_ = m.noseType == 1 ? 1 : 0;
    structureRadio_ = m.structureKind >= 0 && m.structureKind <= 3 ? m.structureKind : 0;
    startPlanRadio_ = m.startPlanMode >= 0 && m.startPlanMode <= 2 ? m.startPlanMode : 0;
    arrivalPlanRadio_ = m.arrivalPlanMode >= 0 && m.arrivalPlanMode <= 2 ? m.arrivalPlanMode : 0;
    CDialog::OnInitDialog();

    for (std::size_t i = 0; i < std::size(kEditControls); ++i) {
        // The riser count is a whole number; the other edits keep ten decimals so that a quotient
        // such as the riser loses little when shown.
        edits_[i].setDecimals(kEditControls[i] == kIdcStairRiserCount ? 0 : 10);
        if (nonNegative(kEditControls[i])) edits_[i].setSignRules(0, positive(kEditControls[i]) ? 1 : 0);
    }
    const int n = shownRisers();
    edit(kIdcStairRiserCount).setValue(n);
    edit(kIdcStairStartHeight).setValue(m.startHeight);
    edit(kIdcStairFloorToFloor).setValue(m.floorToFloor);
    // The riser is derived from the height and the risers shown, not taken from riserHeight: 2.88
    // over 16 risers shows 0.18.
    edit(kIdcStairRiser).setValue(m.floorToFloor / n);
    // Exactly one of the pair can be edited; the other follows from it.
    enable(kIdcStairRiser, m.specifyRiser);
    enable(kIdcStairFloorToFloor, !m.specifyRiser);
    edit(kIdcStairNoseRadius).setValue(m.noseProjection);
    edit(kIdcStairNoseProjection).setValue(m.noseProjection);
    edit(kIdcStairNoseThickness).setValue(m.noseThickness);
    edit(kIdcStairTreadThickness).setValue(m.treadThickness);
    edit(kIdcStairRiserThickness).setValue(m.riserThickness);
    edit(kIdcStairFlightThickness).setValue(m.flightThickness);
    edit(kIdcStairLandingThickness).setValue(m.landingThickness);
    edit(kIdcStairHeadroom).setValue(m.headroom);
    edit(kIdcStairSlabThickness).setValue(m.slabThickness);
    edit(kIdcStairStartLevel).setValue(m.startLevel);
    edit(kIdcStairArrivalLevel).setValue(m.arrivalLevel);
    edit(kIdcStairSectionHeight).setValue(m.sectionHeight);
    applyStructureEnabling(structureRadio_);
    applyNosingEnabling();
    return TRUE;
}

// An entry that fails validation leaves the floor-to-floor height as it was. Otherwise a riser of
// 0.17 with 16 risers gives 2.72.
void dlgScale::riserLeft()
{
    if (!edit(kIdcStairRiser).validate(false)) return;
    edit(kIdcStairFloorToFloor).setValue(edit(kIdcStairRiser).getValue() * shownRisers());
}

// The inverse of riserLeft: a height of 3.0 with 16 risers gives a riser of 0.1875.
void dlgScale::floorToFloorLeft()
{
    if (!edit(kIdcStairFloorToFloor).validate(false)) return;
    edit(kIdcStairRiser).setValue(edit(kIdcStairFloorToFloor).getValue() / shownRisers());
}

// Makes the nosing follow the tread: a thickness of 0.04 sets the nose thickness to 0.04 and the
// round nose radius to 0.02, replacing what they held. The rectangular projection is left alone.
void dlgScale::treadThicknessLeft()
{
    if (!edit(kIdcStairTreadThickness).validate(false)) return;
    const double t = edit(kIdcStairTreadThickness).getValue();
    edit(kIdcStairNoseThickness).setValue(t);
    edit(kIdcStairNoseRadius).setValue(t / 2.0);
}

// Before the roles swap, the value that is about to be locked serves to recompute the one that is
// about to open, so the two agree at the moment of the change.
void dlgScale::specifyRiserClicked()
{
    const bool on = IsDlgButtonChecked(kIdcStairSpecifyRiser) != 0;
    if (on)
        edit(kIdcStairRiser).setValue(edit(kIdcStairFloorToFloor).getValue() / shownRisers());
    else
        edit(kIdcStairFloorToFloor).setValue(edit(kIdcStairRiser).getValue() * shownRisers());
    enable(kIdcStairRiser, on);
    enable(kIdcStairFloorToFloor, !on);
}

// The check box changes the number of risers by one, so the value the user controls is kept and
// the other recomputed. With 17 risers and a fixed height of 3.06, checking it turns a riser of
// 0.18 into 0.19125.
void dlgScale::lastTreadClicked()
{
    const int n = shownRisers();
    edit(kIdcStairRiserCount).setValue(n);
    if (IsDlgButtonChecked(kIdcStairSpecifyRiser))
        edit(kIdcStairFloorToFloor).setValue(edit(kIdcStairRiser).getValue() * n);
    else
        edit(kIdcStairRiser).setValue(edit(kIdcStairFloorToFloor).getValue() / n);
}

void dlgScale::structureClicked()
{
    applyStructureEnabling(structureKindChecked());
    applyNosingEnabling();
}

void dlgScale::showHelp()
{
    CDlgSlide slide(this);
    slide.setBitmapName("scaleHlp");
    std::strncpy(slide.title, "Illustrazione opzioni generazione scala", sizeof slide.title - 1);
    slide.DoModal();
}

void dlgScale::runAdvanced()
{
    // Declared before the dialog so that the resource module stays selected for as long as the
    // dialog exists. The outcome of DoModal is not needed, as the advanced dialog stores its
    // values itself.
    CResourceScope scope(stairOptionsResourceModule());
    DLGSCALEavan advanced(model, this);
    advanced.DoModal();
}

bool dlgScale::editsAccepted()
{
    for (std::size_t i = 0; i < std::size(kEditControls); ++i) {
        CadvNumEdit& e = edits_[i];
        // A disabled edit does not stop the dialog from closing, since the user could not go into
        // it to correct it.
        if (!e.IsWindowEnabled()) continue;
        if (!e.validate(true)) {
            GotoDlgCtrl(&e);
            return false;
        }
    }
    return true;
}

// Call it only after editsAccepted and a successful UpdateData(TRUE), as it reads check boxes and
// radios from the members but numbers straight from the edits. The model's riserCount is not
// written.
void dlgScale::transferToModel()
{
    CSCALA& m = *model;
    m.lastTreadAtFloor = lastTreadAtFloor_ != 0;
    m.startHeight = edit(kIdcStairStartHeight).getValue();
    m.specifyRiser = specifyRiser_ != 0;
    m.floorToFloor = edit(kIdcStairFloorToFloor).getValue();
    // The riser edit shows a rounded quotient; unless the user gives the riser, the stair
    // rises by the exact share of the floor-to-floor height.
    m.riserHeight = m.specifyRiser ? edit(kIdcStairRiser).getValue() : m.floorToFloor / shownRisers();
    m.headroom = edit(kIdcStairHeadroom).getValue();
    m.slabThickness = edit(kIdcStairSlabThickness).getValue();
    m.sectionHeight = edit(kIdcStairSectionHeight).getValue();
    m.startLevel = edit(kIdcStairStartLevel).getValue();
    m.arrivalLevel = edit(kIdcStairArrivalLevel).getValue();
    // A group without a checked button gives -1; the model then keeps its earlier choice.
    if (startPlanRadio_ >= 0 && startPlanRadio_ <= 2) m.startPlanMode = startPlanRadio_;
    if (arrivalPlanRadio_ >= 0 && arrivalPlanRadio_ <= 2) m.arrivalPlanMode = arrivalPlanRadio_;
    if (noseRadio_ == 0 || noseRadio_ == 1) m.noseType = noseRadio_;
    // noseType must already be stored, because it selects which of the two edits supplies the
    // projection.
    m.noseProjection = edit(m.noseType == 1 ? kIdcStairNoseProjection : kIdcStairNoseRadius).getValue();
    m.noseThickness = edit(kIdcStairNoseThickness).getValue();
    if (structureRadio_ >= 0 && structureRadio_ <= 3) m.structureKind = structureRadio_;
    // Treads alone have no risers, so their thickness is forced to zero whatever the disabled edit
    // holds. This relies on structureKind having been set just before.
    m.riserThickness = m.structureKind == 3 ? 0.0 : edit(kIdcStairRiserThickness).getValue();
    m.treadThickness = edit(kIdcStairTreadThickness).getValue();
    m.landingThickness = edit(kIdcStairLandingThickness).getValue();
    m.flightThickness = edit(kIdcStairFlightThickness).getValue();
}

void dlgScale::OnOK()
{
    if (!editsAccepted() || !UpdateData(TRUE)) return;
    transferToModel();
    result = StairDialogResult::Confirmed;
    EndDialog(IDOK);
}

void dlgScale::OnCancel()
{
    // Nothing is transferred, but values stored earlier by the advanced dialog or by a round of
    // landing picking stay in the model.
    result = StairDialogResult::Cancelled;
    CDialog::OnCancel();
}

// ---- DLGSCALEavan -----------------------------------------------------------------------------

DLGSCALEavan::DLGSCALEavan(CSCALA* model, CWnd* parent) : CDialog(kIddStairAdvanced, parent), model_(model) {}

void DLGSCALEavan::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (std::size_t i = 0; i < std::size(kAdvancedControls); ++i) DDX_Control(dx, kAdvancedControls[i], edits_[i]);
    DDX_Radio(dx, kIdcStairWalkNone, walkRadio_);
}

BOOL DLGSCALEavan::OnInitDialog()
{
    const CSCALA& m = *model_;
    walkRadio_ = m.walkLineStart >= 0 && m.walkLineStart <= 2 ? m.walkLineStart : 0;
    CDialog::OnInitDialog();
    // Listed in the order of kAdvancedControls, with the angle converted to degrees; there must be
    // one value for each edit.
    const double values[] = {m.riserSetback,       m.treadLowering,      m.walkLineMarkSize,
                             m.arrowSize,          m.sectionLineSpacing, m.sectionLineAngle * kDegreesPerRadian,
                             m.startParapetLeft,   m.startParapetRight,  m.arrivalParapetLeft,
                             m.arrivalParapetRight};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i].setDecimals(10);
        // Only the section-line angle may turn either way.
        if (kAdvancedControls[i] != kIdcStairSectionAngle) edits_[i].setSignRules(0, 0);
        edits_[i].setValue(values[i]);
    }
    return TRUE;
}

void DLGSCALEavan::OnOK()
{
    // All edits are validated before the first assignment, so a refused entry leaves the model
    // untouched and the dialog open on that edit.
    for (CadvNumEdit& e : edits_)
        if (!e.validate(true)) {
            GotoDlgCtrl(&e);
            return;
        }
    if (!UpdateData(TRUE)) return;
    CSCALA& m = *model_;
    m.riserSetback = edits_[0].getValue();
    m.treadLowering = edits_[1].getValue();
    if (walkRadio_ >= 0 && walkRadio_ <= 2) m.walkLineStart = walkRadio_;
    m.walkLineMarkSize = edits_[2].getValue();
    m.arrowSize = edits_[3].getValue();
    m.sectionLineSpacing = edits_[4].getValue();
    // Back from degrees to the model's radians.
    m.sectionLineAngle = edits_[5].getValue() / kDegreesPerRadian;
    m.startParapetLeft = edits_[6].getValue();
    m.startParapetRight = edits_[7].getValue();
    m.arrivalParapetLeft = edits_[8].getValue();
    m.arrivalParapetRight = edits_[9].getValue();
    EndDialog(IDOK);
}

// ---- landings ----------------------------------------------------------------------------------

void CSCALA::pickLandings()
{
    // Each pass handles one point; any answer other than a point ends the picking. The tread rings
    // must have been built beforehand, as points are matched only against them.
    for (;;) {
        double p[3];
        if (gcedGetPoint(nullptr, kPromptLandingPoint, p) != RTNORM) return;
        const GeomPoint at{p[0], p[1], p[2]};
        bool found = false;
        for (const StairRing& ring : treads) {
            StairVertexRing plan;
            // The test is made in plan, so the ring is flattened to height 0 and the vertices
            // marked as coinciding with a lower step are dropped.
            for (const StairVertex& v : ring.v)
                if (!v.skip) plan.push_back({OdGePoint3d(v.p.x, v.p.y, 0.0), v.edge, false, 0});
            VertexNode* polygon = stairRingToVertexList(plan);
            const bool inside = polygon && isPointInsideByInsertion(at, polygon, 1) != 0;
            if (inside) {
                // The landing flag belongs to the step line at which the tread begins, so the
                // ring's step index is checked against the list first. Picking only sets the flag,
                // so pointing at the same tread twice changes nothing.
                if (ring.step >= 0 && static_cast<std::size_t>(ring.step) < steps.size())
                    steps[static_cast<std::size_t>(ring.step)].landing = true;
                drawContourHighlight(polygon, 0, false);
            }
            // The list is built anew for each ring and released here whether or not it held the
            // point; inside keeps the answer for the test that follows.
            freeVertexList(polygon);
            if (inside) {
                found = true;
                // The first ring that holds the point wins, so one point marks a single tread.
                break;
            }
        }
        if (!found) gcutPrintf("%s", kMsgPointNotOnStair);
    }
}

// True only when the user confirmed; cancelling and a dialog that could not be created both give
// false.
bool runStairOptionsDialog(CSCALA& model)
{
    CResourceScope scope(stairOptionsResourceModule());
    for (;;) {
        // A new object each round, so the controls are loaded from the model as the previous round
        // left it.
        dlgScale dialog;
        dialog.model = &model;
        if (dialog.DoModal() == -1) return false;
        switch (dialog.result) {
        case StairDialogResult::Confirmed: return true;
        case StairDialogResult::Cancelled: return false;
        // The break leaves only the switch. The dialog is already closed while the user points in
        // the drawing, and the loop then shows it again.
        case StairDialogResult::PickLandings: model.pickLandings(); break;
        }
    }
}
