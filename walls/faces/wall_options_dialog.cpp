/*
 * Runs the modal dialog that sets how the next wall is drawn, and stores the answers in the
 * drawing's settings. Stored values are loaded into plain members first, the controls are filled
 * from those members when the window opens, and the data exchange brings the user's entries back
 * on confirmation. The three insertion buttons are the only way to confirm, since each one also
 * supplies the side. Nothing is stored unless both thicknesses are valid.
 */
#include "walls/faces/wall_options_dialog.h"

#include <cstdlib>
#include <strings.h>

#include "common/hostutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "resources/module_resources.h"
#include "resources/walls_dialogs.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_faces.h"

namespace {

// A wall thickness: the whole text a number above zero (a zero or unreadable thickness would
// put both faces on the path).
bool readThickness(const std::string& text, double& v)
{
    size_t i = 0;
    if (!scanCReal(text, i, v)) return false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Only blanks may follow the number: "30 " passes, "30cm" and "0" do not.
    return i == text.size() && v > 0.0;
}

// DIMZIN 1 for the formatting, as the drawing's precision wants it.
std::string formatThickness(double v)
{
    SysVarScope dimzin("DIMZIN", 1);
    char buf[64] = "";
    // Mode 2 is decimal, and precision -1 takes the drawing's current linear precision.
    gcdbRToS(v, 2, -1, buf, sizeof buf);
    return buf;
}

} // namespace

// The match is exact. From {30, 10, 15, 20, 40}, 15 gives {15, 10, 30, 20, 40}, while the unlisted
// 25 gives {25, 30, 10, 15, 20} and drops 40.
void updateRecentThicknesses(std::array<double, 5>& recent, double v)
{
    int k = -1;
    for (int i = 0; i < 5; ++i)
        if (recent[i] == v) k = i;
    if (k >= 0) {
        recent[k] = recent[0];
        recent[0] = v;
        return;
    }
    // Runs from the back so that each value is copied before its slot is overwritten.
    for (int i = 4; i > 0; --i) recent[i] = recent[i - 1];
    recent[0] = v;
}

CDlgCmdMuro::CDlgCmdMuro(CWnd* parent) : CDialog(kIddCmdMuro, parent)
{
    bindControl(LBN_SELCHANGE, 1001, [this] { onTypeChanged(); });
    bindControl(CBN_KILLFOCUS, 1066, [this] { onInitialKillFocus(); });
    bindCommand(1072, [this] { confirmWithSide(0); });
    bindCommand(1073, [this] { confirmWithSide(1); });
    bindCommand(1074, [this] { confirmWithSide(2); });
}

void CDlgCmdMuro::loadFromSettings()
{
    if (!getSetupShort(71, autoCut)) autoCut = 0;
    // Any non-zero stored value becomes 1, the checked state of the check box.
    autoCut = autoCut != 0;
    getSetupString(68, preselectType);
    getSetupString(124, preselectLayer);
    // These defaults stand when the object holding the recent values can't be opened.
    std::array<double, 5> recent{30, 10, 15, 20, 40};
    if (EDFX_SPESSMURI* obj = openSpessMuriObject()) {
        recent = obj->thicknesses();
        obj->close();
    }
    for (int i = 0; i < 5; ++i) thicknessTexts[i] = formatThickness(recent[i]);
    wallLayerNames = currentWallLayerList();
}

void CDlgCmdMuro::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1072, leftButton);
    DDX_Control(dx, 1073, centreButton);
    DDX_Control(dx, 1074, rightButton);
    DDX_Control(dx, 1001, typeList);
    DDX_Control(dx, 1051, layerList);
    DDX_Control(dx, 1066, initialCombo);
    DDX_Control(dx, 1067, finalCombo);
    DDX_Check(dx, 1068, autoCut);
    DDX_CBString(dx, 1066, initialText);
    DDX_CBString(dx, 1067, finalText);
    DDX_LBString(dx, 1001, typeText);
    DDX_LBString(dx, 1051, layerText);
}

BOOL CDlgCmdMuro::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches the control
    // members used below.
    CDialog::OnInitDialog();
    initialCombo.ResetContent();
    finalCombo.ResetContent();
    CListMuri library;
    loadWallTypeLibraryForDrawing(library);
    typeList.ResetContent();
    // Both vectors run parallel to the rows of the type list, so every row added needs an entry in
    // each.
    typeLayers.clear();
    pictureNames.clear();
    typeList.AddString(kGenericWallType);
    typeLayers.push_back("2DMURI");
    pictureNames.push_back("genmuro");
    for (const CMuro& t : library) {
        // The generic type already has row 0, so a library entry of that name, in any letter case,
        // is left out.
        if (strcasecmp(t.name.c_str(), kGenericWallType) == 0) continue;
        typeList.AddString(t.name);
        typeLayers.push_back(t.wallLayer);
        pictureNames.push_back(t.storedFileName);
    }
    int sel = preselectType.empty() ? -1 : typeList.FindString(-1, preselectType);
    // With no stored type, or one not found, the generic type is selected.
    if (sel < 0) sel = 0;
    typeList.SetCurSel(sel);
    showPicture(sel);
    for (const std::string& t : thicknessTexts) {
        initialCombo.AddString(t);
        finalCombo.AddString(t);
    }
    initialCombo.SetWindowText(thicknessTexts[0]);
    finalCombo.SetWindowText(thicknessTexts[0]);
    layerList.ResetContent();
    auto addLayer = [this](const std::string& l) {
        if (!l.empty() && layerList.FindString(-1, l) < 0) layerList.AddString(l);
    };
    for (const std::string& l : typeLayers) addLayer(l);
    for (const std::string& l : wallLayerNames) addLayer(l);
    int lsel = preselectLayer.empty() ? -1 : layerList.FindString(-1, preselectLayer);
    layerList.SetCurSel(lsel < 0 ? 0 : lsel);
    // Id 2 is IDCANCEL, so the default button cancels.
    SetDefID(2);
    return TRUE;
}

void CDlgCmdMuro::showPicture(int)
{
    // The wall-type pictures ("IDB_" + picture name) are not among this module's bitmaps:
    // the control keeps the picture it has.
}

void CDlgCmdMuro::onTypeChanged()
{
    int sel = typeList.GetCurSel();
    // Without a selection the index is negative and must not reach the vectors.
    if (sel < 0 || sel >= static_cast<int>(typeLayers.size())) return;
    showPicture(sel);
    int l = layerList.FindString(-1, typeLayers[sel]);
    layerList.SetCurSel(l < 0 ? 0 : l);
}

void CDlgCmdMuro::onInitialKillFocus()
{
    std::string text;
    initialCombo.GetWindowText(text);
    // This replaces whatever the final field held, so a tapering wall needs its final thickness
    // entered after the initial one.
    finalCombo.SetWindowText(text);
}

void CDlgCmdMuro::confirmWithSide(int s)
{
    side = s;
    confirming_ = true;
    OnOK();
}

void CDlgCmdMuro::OnOK()
{
    // Enter reaches here too: only the insertion buttons confirm.
    if (!confirming_) {
        OnCancel();
        return;
    }
    // Cleared before the checks, so that after a refused value Enter can't confirm on the strength
    // of the earlier click.
    confirming_ = false;
    if (!UpdateData(TRUE)) return;
    double t1 = 0.0, t2 = 0.0;
    if (!readThickness(initialText, t1) || !readThickness(finalText, t2)) {
        // Refused as the numeric edit boxes refuse: the dialog stays open, nothing written.
        showResourceMessageBox(IDS_VALORE_NON_VALIDO, MB_OK, 0);
        return;
    }
    EndDialog(IDOK);
    setSetupShort(71, static_cast<int16_t>(autoCut));
    setSetupReal(69, t1);
    setSetupReal(70, t2);
    setSetupString(68, typeText);
    setSetupString(124, layerText);
    setSetupShort(2, static_cast<int16_t>(side));
    if (EDFX_SPESSMURI* obj = openSpessMuriObject()) {
        // Only the final thickness is remembered: a wall going from 30 to 20 puts 20 in front, and
        // the next dialog offers it in both fields.
        updateRecentThicknesses(obj->thicknessesForWrite(), t2);
        obj->close();
    }
}

bool runWallOptionsDialog()
{
    CResourceScope scope(wallsResourceModule());
    CDlgCmdMuro dlg;
    // Must precede DoModal, as the window fills its lists from the members loaded here.
    dlg.loadFromSettings();
    return dlg.DoModal() == IDOK;
}
