/*
 * Takes the terrain's input from the user: survey points placed in a prompt loop as block inserts
 * that carry their elevation in an attribute, and runs of LINE entities on the contour or
 * constraint layer. The commands resolve their generic layer name to a layer of the drawing before
 * anything is drawn, and stop when that gives an empty name. The options dialog works directly on
 * the elevation and flag held by the point loop, so a change counts from the next prompt.
 */
#include "views3d/terrain/survey_input.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/deffile.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/settings_link.h"
#include "projectdata/setup_access.h"
#include "resources/terrain_dialogs.h"
#include "ui/uiresource.h"

namespace terrain {

std::string resolveTerrainLayer(const char* generic)
{
    // name goes in as the generic name and comes out as the name to draw on; an empty result is
    // the callers' signal to stop.
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string name = generic;
    if (!ensureLayerExists(name, defs, false, 0.0, false, nullptr)) return {};
    return name;
}

// ---- the options dialog -----------------------------------------------------------------------

CDlgOpzioniPuntiDTM::CDlgOpzioniPuntiDTM(double* elevation, int* askEachPoint, CWnd* parent)
    : CDialog(kIddOpzioniPuntiDTM, parent), elevation_(elevation), askEachPoint_(askEachPoint)
{
}

void CDlgOpzioniPuntiDTM::DoDataExchange(CDataExchange* dx)
{
    // The DDX calls work on the caller's own variables through the two pointers, so both must
    // outlive the dialog. Cancel does no saving exchange in MFC and leaves them as they were.
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcPuntiDTMQuota, *elevation_);
    DDX_Check(dx, kIdcPuntiDTMChiediQuota, *askEachPoint_);
}

BOOL CDlgOpzioniPuntiDTM::OnInitDialog()
{
    CDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(kIdcPuntiDTMQuota));
    // FALSE tells MFC that the focus was set here; TRUE would move it to the first control of the
    // tab order.
    return FALSE;
}

INT_PTR CDlgOpzioniPuntiDTM::DoModal()
{
    CResourceScope scope(terrainResourceModule());
    return CDialog::DoModal();
}

namespace {

std::string formatReal(int decimals, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// One survey point through the host's insertion, with the attribute asked for and no dialog;
// the layer current for it. False when the host did not insert it.
bool insertSurveyPoint(const std::string& layer, const double point[3], double scale, const std::string& elevation)
{
    SysVarScope attdia("ATTDIA", 0);
    SysVarScope attreq("ATTREQ", 1); // the elevation answers the attribute's prompt
    SysVarScope cmdecho("CMDECHO", 0);
    std::string oldLayer;
    const bool hadLayer = sysVarString("CLAYER", oldLayer);
    setSysVarString("CLAYER", layer);
    ads_name before{0, 0};
    const bool hadLast = gcdbEntLast(before) == RTNORM;
    // The arguments answer the command's prompts in their order: block, point, X scale, Y scale,
    // rotation, attribute value. The underscore and hyphen select the English name and the version
    // without a dialog.
    const int st = gcedCommand(RTSTR, "_-INSERT", RTSTR, kSurveyBlockFile, RT3DPOINT, point, RTREAL, scale, RTREAL,
                               scale, RTREAL, 0.0, RTSTR, elevation.c_str(), RTNONE);
    if (hadLayer) setSysVarString("CLAYER", oldLayer);
    ads_name after{0, 0};
    // A normal status alone does not prove an insert, so the last entity must also have changed.
    // With no entity before the command, having one at all is enough.
    const bool made = gcdbEntLast(after) == RTNORM && (!hadLast || after[0] != before[0] || after[1] != before[1]);
    return st == RTNORM && made;
}

} // namespace

} // namespace terrain

using namespace terrain;

void cmdPDTM()
{
    std::string path;
    if (findDefinitionFile(kSurveyBlockFile, path) != RTNORM) {
        gcutPrintf("\n%s: %s", kSurveyBlockFile, "Non trovo il File");
        return;
    }
    const std::string layer = resolveTerrainLayer(kSurveyLayer);
    if (layer.empty()) return;
    double elevation = 0.0;
    int askEachPoint = 1;
    int decimals = 2;
    // The value is used as a printf precision, and formatReal has a buffer of 64 characters, so
    // anything outside 0 to 12 falls back to 2.
    if (!getSetupShort(kSetupCIFRE_COMPUTO, decimals) || decimals < 0 || decimals > 12) decimals = 2;
    const double scale = getPrintScaleFactor(5);
    bool afterDialog = false;
    for (;;) {
        // The dialog has just offered the elevation, so the question is skipped once after it;
        // afterDialog is cleared below and the next point asks again.
        if (askEachPoint && !afterDialog) {
            const std::string prompt = "\nValore quota <" + formatReal(decimals, elevation) + ">:";
            double value = 0.0;
            const int st = gcedGetReal(prompt.c_str(), &value);
            if (st == RTNORM)
                elevation = value;
            else if (st != RTNONE)
                return;
        }
        afterDialog = false;
        // The keyword list holds for the next input call only, hence its renewal in each pass.
        // Flag 0 lets Enter through as RTNONE, which ends the command.
        gcedInitGet(0, "Impostazioni");
        const std::string prompt = "\n[Impostazioni]Posizione punto quotato (h=" + formatReal(decimals, elevation) + "):";
        double point[3] = {0, 0, 0};
        const int st = gcedGetPoint(nullptr, prompt.c_str(), point);
        if (st == RTNORM) {
            if (!insertSurveyPoint(layer, point, scale, formatReal(decimals, elevation))) {
                gcutPrintf("\nInserimento del punto quotato non riuscito.");
                return;
            }
            continue;
        }
        if (st == RTKWORD) {
            CDlgOpzioniPuntiDTM dialog(&elevation, &askEachPoint);
            dialog.DoModal();
            afterDialog = true;
            continue;
        }
        if (st == RTNONE || st == RTCAN || st == RTERROR) return;
    }
}

namespace terrain {

int drawTerrainLines(const std::string& layer)
{
    gcedInitGet(1, nullptr);
    double first[3];
    int st = gcedGetPoint(nullptr, "\nPunto iniziale:", first);
    if (st != RTNORM) return 10;
    // The points of the run and the line ending at each one after the first.
    std::vector<std::array<double, 3>> points{{first[0], first[1], first[2]}};
    // points holds one entry more than lines at the top of the loop: lines[k] runs from points[k]
    // to points[k + 1]. Undo must therefore pop both. Names are kept as std::array because
    // ads_name, a plain array, cannot be a vector element.
    std::vector<std::array<int64_t, 2>> lines;
    auto eraseAll = [&] {
        for (const auto& l : lines) {
            const ads_name e{l[0], l[1]};
            gcdbEntDel(e);
        }
    };
    for (;;) {
        gcedInitGet(0, "Annulla");
        double p[3];
        st = gcedGetPoint(points.back().data(), "\nPunto successivo oppure [Annulla] Invio per terminare:", p);
        if (st == RTNONE) return 1;
        if (st == RTKWORD) {
            if (lines.empty()) return 100;
            const ads_name e{lines.back()[0], lines.back()[1]};
            gcdbEntDel(e);
            lines.pop_back();
            points.pop_back();
            continue;
        }
        if (st != RTNORM) {
            eraseAll();
            return 10;
        }
        const auto& q = points.back();
        if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) {
            gcutPrintf("\nPunto coincidente con il precedente.");
            continue;
        }
        OdRbList line(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 39, 0.0, 10, q.data(), 11, p, RTNONE));
        ads_name made;
        if (gcdbEntMake(line.get()) != RTNORM || gcdbEntLast(made) != RTNORM) {
            gcutPrintf("\nLinea non creata.");
            eraseAll();
            return 10;
        }
        lines.push_back({made[0], made[1]});
        points.push_back({p[0], p[1], p[2]});
    }
}

} // namespace terrain

namespace {

void drawLinesOn(const char* generic)
{
    SysVarScope osmode("OSMODE", 64); // ends snap to the survey points' insertion points
    const std::string layer = resolveTerrainLayer(generic);
    if (layer.empty()) return;
    drawTerrainLines(layer);
}

} // namespace

void cmdCDTM() { drawLinesOn(kContourLayer); }
void cmdDDTM() { drawLinesOn(kConstraintLayer); }
