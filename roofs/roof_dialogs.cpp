/*
 * Runs the option dialogs of the roof commands from tables that tie each control to a setting and
 * a kind. The shared base class copies settings into its own value store, fills the controls from
 * it, reads them back on OK and writes the store to the settings. The caller must load before
 * DoModal and save after it, since by then the controls are gone and only the store remains.
 * Derived dialogs supply the table, the enabling rules and the buttons that close with a numbered
 * choice. Slopes are stored as percentages and may be shown in degrees.
 */
#include "roofs/roof_dialogs.h"

#include <cmath>

#include "common/geom.h"
#include "common/hostutil.h"
#include "host/gcdb.h"
#include "projectdata/preferences_fields.h"
#include "projectdata/setup_access.h"
#include "resources/roofs_dialogs.h"
#include "resources/string_table.h"

namespace {

// This and percentOf are inverses: 100 percent is 45 degrees and back again. The tangent grows
// without bound towards 90 degrees, so steep angles give very large percentages.
double degreesOf(double percent) { return std::atan(percent / 100.0) * 180.0 / gPi; }
double percentOf(double degrees) { return std::tan(degrees * gPi / 180.0) * 100.0; }

} // namespace

// Checks only while data is being saved, so an invalid stored name can still be displayed. The
// control is prepared first so that focus returns to it, and the message comes before Fail because
// Fail abandons the exchange by throwing.
void validateLayerNameField(CDataExchange* dx, int control)
{
    if (!dx->m_bSaveAndValidate) return;
    std::string name;
    dx->m_pDlgWnd->GetDlgItemText(control, name);
    if (gcdbSNValid(name.c_str(), 0) == RTNORM) return;
    dx->PrepareEditCtrl(control);
    showResourceMessageBox(kIdsInvalidLayerName, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

void updatePatternPreview(CWnd& dialog, int patternEdit, int picture)
{
    std::string name;
    dialog.GetDlgItemText(patternEdit, name);
    auto* pic = static_cast<CStatic*>(dialog.GetDlgItem(picture));
    if (!pic) return;
    // A name without a picture leaves the previous bitmap on display.
    if (HBITMAP bmp = patternPicture(name)) pic->SetBitmap(bmp);
}

// choice_ starts at the cancel value, so a dialog closed without a bound button reads as
// cancelled.
CRoofOptionsDialog::CRoofOptionsDialog(UINT templateId, std::vector<RoofDialogField> fields, int cancelChoice)
    : CDialog(templateId), fields_(std::move(fields)), choice_(cancelChoice), cancelChoice_(cancelChoice)
{
    // edits_ runs parallel to fields_, with a null entry for each field that is not a number, so
    // one index serves both. The loop reads fields_ because the parameter has already been moved
    // from.
    for (const RoofDialogField& f : fields_)
        edits_.push_back(f.kind == RoofFieldKind::Number ? std::make_unique<CadvNumEdit>() : nullptr);
    bindCommand(kIdcRoofPatternButton, [this] { choosePattern(); });
    bindControl(STN_CLICKED, kIdcRoofPicture, [this] { choosePattern(); });
    bindControl(EN_KILLFOCUS, kIdcRoofPattern, [this] { updatePatternPreview(*this, kIdcRoofPattern, kIdcRoofPicture); });
}

// Finds the stored value of a control, adding an empty one on first use. Don't hold the returned
// reference across a later call that may add an entry.
CRoofOptionsDialog::Value& CRoofOptionsDialog::value(int control)
{
    for (auto& [c, v] : values_)
        if (c == control) return v;
    values_.push_back({control, Value{}});
    return values_.back().second;
}

// The lookup for const callers: it adds nothing and returns null for an unknown control, which the
// readers below turn into 0 or an empty text.
const CRoofOptionsDialog::Value* CRoofOptionsDialog::find(int control) const
{
    for (const auto& [c, v] : values_)
        if (c == control) return &v;
    return nullptr;
}

double CRoofOptionsDialog::number(int control) const
{
    const Value* v = find(control);
    return v ? v->number : 0.0;
}

const std::string& CRoofOptionsDialog::text(int control) const
{
    // Static, so that the returned reference stays valid when the control has no stored value.
    static const std::string none;
    const Value* v = find(control);
    return v ? v->text : none;
}

int CRoofOptionsDialog::check(int control) const
{
    const Value* v = find(control);
    return v ? v->check : 0;
}

void CRoofOptionsDialog::setNumber(int control, double v) { value(control).number = v; }
void CRoofOptionsDialog::setCheck(int control, int v) { value(control).check = v; }

void CRoofOptionsDialog::loadFromSettings()
{
    for (const RoofDialogField& f : fields_) {
        Value& v = value(f.control);
        switch (f.kind) {
        case RoofFieldKind::Number:
            getSetupReal(f.item, v.number);
            break;
        case RoofFieldKind::Text:
            getSetupString(f.item, v.text);
            break;
        case RoofFieldKind::Check:
        case RoofFieldKind::Radio: {
            int s = 0;
            getSetupShort(f.item, s);
            v.check = s;
            break;
        }
        }
    }
    // Converted only after the whole table is loaded, because the degrees check box may come after
    // the slope in the table, as it does in CDlgT3D. A zero degreesControl_ means that the dialog
    // has no such box.
    if (degreesControl_ && check(degreesControl_))
        for (int c : slopeControls_) value(c).number = degreesOf(number(c));
}

// Writes the value store, not the controls, to the settings. Slopes shown in degrees are turned
// back into percentages, so 45 is saved as 100 and the commands can rely on one unit.
void CRoofOptionsDialog::saveToSettings() const
{
    for (const RoofDialogField& f : fields_) {
        const Value* v = find(f.control);
        if (!v) continue;
        switch (f.kind) {
        case RoofFieldKind::Number: {
            const bool slope = isSlope(f.control) && check(degreesControl_);
            setSetupReal(f.item, slope ? percentOf(v->number) : v->number);
            break;
        }
        case RoofFieldKind::Text:
            setSetupString(f.item, v->text);
            break;
        case RoofFieldKind::Check:
        case RoofFieldKind::Radio:
            setSetupShort(f.item, static_cast<int16_t>(v->check != 0));
            break;
        }
    }
}

// Attaches each number box to its control, then validates the layer name. The exchange runs both
// when the dialog opens and when it is accepted.
void CRoofOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (size_t k = 0; k < fields_.size(); ++k)
        if (edits_[k]) DDX_Control(dx, fields_[k].control, *edits_[k]);
    validateLayerNameField(dx, kIdcRoofLayer);
}

BOOL CRoofOptionsDialog::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches the number boxes
    // used in the loop.
    CDialog::OnInitDialog();
    for (size_t k = 0; k < fields_.size(); ++k) {
        const RoofDialogField& f = fields_[k];
        switch (f.kind) {
        case RoofFieldKind::Number:
            edits_[k]->setDecimals(10);
            edits_[k]->setValue(number(f.control));
            break;
        case RoofFieldKind::Text:
            SetDlgItemText(f.control, text(f.control));
            break;
        case RoofFieldKind::Check:
            CheckDlgButton(f.control, check(f.control) ? BST_CHECKED : BST_UNCHECKED);
            break;
        // The table names the first button and the second must have the next identifier. A stored
        // 0 selects the first, 1 the second; OnOK reads only the second.
        case RoofFieldKind::Radio: // the pair "&Gronda" / "&Muro"
            CheckDlgButton(f.control, check(f.control) ? BST_UNCHECKED : BST_CHECKED);
            CheckDlgButton(f.control + 1, check(f.control) ? BST_CHECKED : BST_UNCHECKED);
            break;
        }
    }
    // Must follow the loop, since it reads the state of the check boxes just set.
    applyEnabling();
    updatePatternPreview(*this, kIdcRoofPattern, kIdcRoofPicture);
    return TRUE;
}

// Every field is read, disabled ones included, so greyed-out values are saved too. Reading happens
// before the base call because that call validates and then closes the window. If the layer name
// is refused, the dialog stays open with the store already updated.
void CRoofOptionsDialog::OnOK()
{
    for (size_t k = 0; k < fields_.size(); ++k) {
        const RoofDialogField& f = fields_[k];
        Value& v = value(f.control);
        switch (f.kind) {
        case RoofFieldKind::Number:
            v.number = edits_[k]->getValue();
            break;
        case RoofFieldKind::Text:
            GetDlgItemText(f.control, v.text);
            break;
        case RoofFieldKind::Check:
            v.check = IsDlgButtonChecked(f.control) ? 1 : 0;
            break;
        case RoofFieldKind::Radio:
            v.check = IsDlgButtonChecked(f.control + 1) ? 1 : 0;
            break;
        }
    }
    CDialog::OnOK();
}

void CRoofOptionsDialog::OnCancel()
{
    // Also after a choice whose fields were refused.
    choice_ = cancelChoice_;
    CDialog::OnCancel();
}

// Makes a button accept the dialog: DoModal returns IDOK for each bound button, and choice_ tells
// which one was pressed. It is set before OnOK so that it is in place when the dialog closes.
void CRoofOptionsDialog::bindChoice(int control, int choice)
{
    bindCommand(control, [this, choice] {
        choice_ = choice;
        OnOK();
    });
}

void CRoofOptionsDialog::bindEnabling(int checkControl, std::vector<int> controls)
{
    enabling_.push_back({checkControl, std::move(controls)});
    // The call is virtual and resolved at the click, so the rules that CDlgTCAP adds in its
    // override run as well.
    bindCommand(checkControl, [this] { applyEnabling(); });
}

// Goes through the rules in the order they were bound, so a control listed under two check boxes
// follows the later one.
void CRoofOptionsDialog::applyEnabling()
{
    for (const auto& [c, list] : enabling_)
        for (int id : list)
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(IsDlgButtonChecked(c) ? TRUE : FALSE);
}

bool CRoofOptionsDialog::isSlope(int control) const
{
    for (int c : slopeControls_)
        if (c == control) return true;
    return false;
}

// Records which boxes hold slopes and converts their displayed numbers in place whenever the
// degrees box is toggled. By then the box has its new state: ticking turns 100 into 45, clearing
// turns 45 back into 100. A second call would replace the first set of controls.
void CRoofOptionsDialog::bindSlopeDegrees(std::vector<int> slopeControls, int degreesControl)
{
    slopeControls_ = std::move(slopeControls);
    degreesControl_ = degreesControl;
    bindCommand(degreesControl, [this] {
        for (size_t k = 0; k < fields_.size(); ++k)
            if (isSlope(fields_[k].control)) {
                const double shown = edits_[k]->getValue();
                edits_[k]->setValue(IsDlgButtonChecked(degreesControl_) ? degreesOf(shown) : percentOf(shown));
            }
    });
}

void CRoofOptionsDialog::choosePattern()
{
    // The preview is refreshed here because text set by the program does not make the box lose
    // focus, which is what refreshes it after typing.
    if (choosePatternForBox(*this, kIdcRoofPattern)) updatePatternPreview(*this, kIdcRoofPattern, kIdcRoofPicture);
}

using namespace roof_items;
using K = RoofFieldKind;

// Each row gives control, setting and kind. The snap, hatch and 2D plan settings are shared with
// CDlgTPAD, CDlgTCAP and CDlgSolaio, so a change made here shows up there.
CDlgT3D::CDlgT3D()
    : CRoofOptionsDialog(kIddT3D,
                         {{kIdcRoofThickness, kThicknessRoof, K::Number},
                          {kIdcRoofLayer, kLayerRoof, K::Text},
                          {kIdcRoofSlope, kSlope, K::Number},
                          {kIdcRoofSmoothArcs, kSmoothArcs, K::Check},
                          {kIdcRoofSnap, kSnap, K::Check},
                          {kIdcRoofImposed, kImposedSlope, K::Check},
                          {kIdcRoofDegrees, kSlopeDegrees, K::Check},
                          {kIdcRoofPlan2d, kPlan2d, K::Check},
                          {kIdcRoofHatch, kHatch, K::Check},
                          {kIdcRoofPattern, kPatternRoof, K::Text},
                          {kIdcRoofAngle, kAngleRoof, K::Number}},
                         1)
{
    bindEnabling(kIdcRoofHatch, {kIdcRoofPatternButton, kIdcRoofPattern, kIdcRoofAngle});
    bindEnabling(kIdcRoofImposed, {kIdcRoofSlope});
    bindSlopeDegrees({kIdcRoofSlope}, kIdcRoofDegrees);
    bindChoice(IDOK, 0);
}

// Choices 0, 1 and 2 are the outline sources that cmdTPAD switches on, with 3 for cancel.
// Renumbering them means changing that switch as well.
CDlgTPAD::CDlgTPAD()
    : CRoofOptionsDialog(kIddTPAD,
                         {{kIdcRoofThickness, kThicknessRoof, K::Number},
                          {kIdcRoofSlope, kSlope, K::Number},
                          {kIdcRoofOverhang, kOverhang, K::Number},
                          {kIdcRoofLayer, kLayerRoof, K::Text},
                          {kIdcRoofHeight, kEavesHeight, K::Number},
                          {kIdcTPADEavesRadio, kHeightAtWall, K::Radio},
                          {kIdcTPADSnap, kSnap, K::Check},
                          {kIdcRoofPlan2d, kPlan2d, K::Check},
                          {kIdcTPADDegrees, kSlopeDegrees, K::Check},
                          {kIdcRoofHatch, kHatch, K::Check},
                          {kIdcRoofPattern, kPatternRoof, K::Text},
                          {kIdcRoofAngle, kAngleRoof, K::Number}},
                         3)
{
    bindEnabling(kIdcRoofHatch, {kIdcRoofPatternButton, kIdcRoofPattern, kIdcRoofAngle});
    bindSlopeDegrees({kIdcRoofSlope}, kIdcTPADDegrees);
    bindChoice(kIdcRoofPoints, 0);
    bindChoice(kIdcRoofOuter, 1);
    bindChoice(kIdcRoofContour, 2);
}

CDlgTCAP::CDlgTCAP()
    : CRoofOptionsDialog(kIddTCAP,
                         {{kIdcRoofThickness, kThicknessRoof, K::Number},
                          {kIdcRoofSlope, kSlope, K::Number},
                          {kIdcTCAPOverhang, kOverhang, K::Number},
                          {kIdcTCAPFrontOverhang, kFrontOverhang, K::Number},
                          {kIdcRoofLayer, kLayerRoof, K::Text},
                          {kIdcRoofHeight, kEavesHeight, K::Number},
                          {kIdcTCAPEavesRadio, kHeightAtWall, K::Radio},
                          {kIdcTCAPSnap, kSnap, K::Check},
                          {kIdcRoofHatch, kHatch, K::Check},
                          {kIdcRoofPattern, kPatternRoof, K::Text},
                          {kIdcRoofAngle, kAngleRoof, K::Number},
                          {kIdcTCAPFrontPitches, kFrontPitches, K::Check},
                          {kIdcTCAPImposeWidth, kImposeFrontWidth, K::Check},
                          {kIdcTCAPFrontWidth, kFrontWidth, K::Number},
                          {kIdcTCAPFrontHeight, kFrontHeight, K::Number},
                          {kIdcTCAPFrontSlope, kFrontSlope, K::Number},
                          {kIdcRoofPlan2d, kPlan2d, K::Check},
                          {kIdcTCAPDegrees, kSlopeDegrees, K::Check}},
                         1)
{
    bindEnabling(kIdcRoofHatch, {kIdcRoofPatternButton, kIdcRoofPattern, kIdcRoofAngle});
    // Bound directly rather than through bindEnabling, because the front controls depend on two
    // boxes at once, which a simple list cannot express.
    bindCommand(kIdcTCAPFrontPitches, [this] { applyEnabling(); });
    bindCommand(kIdcTCAPImposeWidth, [this] { applyEnabling(); });
    // Both slopes follow the one degrees box and are converted together.
    bindSlopeDegrees({kIdcRoofSlope, kIdcTCAPFrontSlope}, kIdcTCAPDegrees);
    bindChoice(IDOK, 0);
}

// Adds the front pitch rules to the base ones, which still handle the hatch controls. With front
// pitches off, all four controls below are disabled. With them on, the slope is open and the
// impose box decides between width, when ticked, and height, when clear.
void CDlgTCAP::applyEnabling()
{
    CRoofOptionsDialog::applyEnabling();
    const bool front = IsDlgButtonChecked(kIdcTCAPFrontPitches);
    const bool width = IsDlgButtonChecked(kIdcTCAPImposeWidth);
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    enable(kIdcTCAPImposeWidth, front);
    enable(kIdcTCAPFrontSlope, front);
    enable(kIdcTCAPFrontWidth, front && width);
    enable(kIdcTCAPFrontHeight, front && !width);
}

// The choice numbers are used directly by buildHorizontalElement: 0 typed points, 1 outer
// perimeter, 2 contour, 3 cancel. The kIdcRoofImposed control, tied to the imposed slope in
// CDlgT3D, holds the storey link here.
CDlgSolaio::CDlgSolaio()
    : CRoofOptionsDialog(kIddSolaio,
                         {{kIdcRoofLayer, kLayerSolaio, K::Text},
                          {kIdcRoofThickness, kThicknessSolaio, K::Number},
                          {kIdcRoofHeight, kUnderside, K::Number},
                          {kIdcRoofSmoothArcs, kSmoothArcs, K::Check},
                          {kIdcRoofHatch, kHatch, K::Check},
                          {kIdcRoofPattern, kPatternSolaio, K::Text},
                          {kIdcRoofAngle, kAngleSolaio, K::Number},
                          {kIdcRoofSnap, kSnap, K::Check},
                          {kIdcRoofImposed, kLinkSolaio, K::Check},
                          {kIdcRoofPlan2d, kPlan2d, K::Check}},
                         3)
{
    bindEnabling(kIdcRoofHatch, {kIdcRoofPatternButton, kIdcRoofPattern, kIdcRoofAngle});
    bindChoice(kIdcRoofPoints, 0);
    bindChoice(kIdcRoofOuter, 1);
    bindChoice(kIdcRoofContour, 2);
}

// Apart from the pattern button, each control is tied to a setting of its own kind, separate from
// those of the slab dialog. There is no outer perimeter button, so contour is 1 and cancel 2, and
// buildHorizontalElement translates them. The hatch scale is entered here, whereas slabs take it
// from the print scale.
CDlgSimilSolaio::CDlgSimilSolaio()
    : CRoofOptionsDialog(kIddSimilSolaio,
                         {{kIdcRoofLayer, kLayerSimil, K::Text},
                          {kIdcRoofThickness, kThicknessSimil, K::Number},
                          {kIdcRoofHeight, kBaseSimil, K::Number},
                          {kIdcRoofSmoothArcs, kSmoothSimil, K::Check},
                          {kIdcRoofHatch, kHatchSimil, K::Check},
                          {kIdcRoofPattern, kPatternSimil, K::Text},
                          {kIdcRoofAngle, kAngleSimil, K::Number},
                          {kIdcRoofScale, kScaleSimil, K::Number},
                          {kIdcRoofImposed, kLinkSimil, K::Check},
                          {kIdcRoofPlan2d, kPlan2dSimil, K::Check}},
                         2)
{
    bindEnabling(kIdcRoofHatch, {kIdcRoofPatternButton, kIdcRoofPattern, kIdcRoofAngle, kIdcRoofScale});
    bindChoice(kIdcRoofPoints, 0);
    bindChoice(kIdcRoofContour, 1);
}
