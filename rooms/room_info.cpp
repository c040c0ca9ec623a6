/*
 * Shows the measured figures of one room, and lets the user edit two lighting deduction texts. For
 * the figures a point is asked, the wall graph of the floor is built, the room around the point is
 * measured, and the scaled values go as finished strings into a dialog that is displayed and then
 * dropped. For the deductions the caller's texts preset the dialog, its OK handler checks and
 * stores them, and they are copied back only after OK.
 */
#include "rooms/room_info.h"

#include <cstdio>

#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "resources/rooms_dialogs.h"
#include "rooms/room_calc.h"
#include "rooms/room_commands.h"
#include "rooms/rooms_services.h"

namespace {

constexpr double kTiny = 1.1920928955078125e-7; // 2^-23

std::string fixed3(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// A deduction as the dialog takes it: "DIVERSI" in any case, or a number ("%lf" reads one value;
// a decimal comma is read as a point). The accepted text in `out`.
bool readDeduction(const std::string& text, std::string& out)
{
    if (equalsNoCase(text, "DIVERSI")) {
        out = text;
        return true;
    }
    std::string t = text;
    // 1,5 becomes 1.5, while 1.200,5 keeps its comma because a point is already there. The
    // accepted text goes out in full, not the value scanned from it.
    if (t.find('.') == std::string::npos)
        if (const std::size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
    double v = 0.0;
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (!scanCReal(t, i, v)) return false;
    out = t;
    return true;
}

} // namespace

cInfoVani::cInfoVani() : CDialog(kIddRoomInfo) {}

void cInfoVani::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcInfoFloor, floorSurface);
    DDX_Text(dx, kIdcInfoPerimeter, perimeter);
    DDX_Text(dx, kIdcInfoOpenings, openingSurface);
    DDX_Text(dx, kIdcInfoLighting, lightingSurface);
    DDX_Text(dx, kIdcInfoRatio, ratio);
    DDX_Text(dx, kIdcInfoVentilating, ventilatingSurface);
}

CDlgDetLuce::CDlgDetLuce(CWnd* parent) : CDialog(kIddLightingDeductions, parent)
{
    bindCommand(kIdcDeductionOk, [this] { OnOK(); });
}

void CDlgDetLuce::setDeductionTexts(const std::string& upper, const std::string& lower)
{
    upperDeduction_ = upper;
    lowerDeduction_ = lower;
}

void CDlgDetLuce::getDeductionTexts(std::string& upper, std::string& lower) const
{
    upper = upperDeduction_;
    lower = lowerDeduction_;
}

void CDlgDetLuce::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcDeductionUpper, upperDeduction_);
    DDX_Text(dx, kIdcDeductionLower, lowerDeduction_);
}

void CDlgDetLuce::OnOK()
{
    std::string upper, lower;
    GetDlgItemText(kIdcDeductionUpper, upper);
    GetDlgItemText(kIdcDeductionLower, lower);
    std::string u, l;
    // Both texts are checked before either member changes; a refusal leaves the dialog open with
    // what was typed.
    if (!readDeduction(upper, u) || !readDeduction(lower, l)) {
        MessageBox("Inserire solo valori numerici", {}, MB_OK);
        return;
    }
    upperDeduction_ = u;
    lowerDeduction_ = l;
    EndDialog(IDOK);
}

bool runLightingDeductionsDialog(CDlgDetLuce& dialog)
{
    // Must outlive DoModal, which needs the rooms' resources current.
    CResourceScope scope(roomsResourceModule());
    return dialog.DoModal() == IDOK;
}

bool LightingDeductionsDialogServiceImpl::askDeductions(std::string& upper, std::string& lower)
{
    CDlgDetLuce dialog;
    dialog.setDeductionTexts(upper, lower);
    // On cancel the caller's strings stay as they came in.
    if (!runLightingDeductionsDialog(dialog)) return false;
    dialog.getDeductionTexts(upper, lower);
    return true;
}

void cmdINFOVANO()
{
    CCALCVANI room;
    getSetupReal(kSetupSQPAV, room.floorLevel);
    double p[3];
    gcedInitGet(1, nullptr);
    if (gcedGetPoint(nullptr, "\nPunto interno al vano per il quale si desidera visualizzare le informazioni:", p) != RTNORM)
        return;
    CFACCIATE graph;
    // The graph and the point below use the same floor level, and the graph has to be built before
    // the room is measured.
    buildRoomGraph(graph, room.floorLevel);
    if (!room.measureRoomAtPoint(OdGePoint3d(p[0], p[1], room.floorLevel), graph)) return;
    double f = 1.0;
    if (!getSetupReal(kSetupSRAPPORTO_UM, f)) f = 1.0;
    cInfoVani dlg;
    dlg.floorSurface = fixed3(room.netArea * f * f);
    dlg.perimeter = fixed3(room.perimeter * f);
    dlg.openingSurface = fixed3(room.openingArea * f * f);
    dlg.lightingSurface = fixed3(room.lightingSurface * f * f);
    dlg.ventilatingSurface = fixed3(room.ventilatingSurface * f * f);
    // Taken from unscaled areas, since the factor f * f would cancel out: 200000 over 25000 shows
    // 8.000. Without a lighting surface the field stays empty, which avoids a division by zero.
    dlg.ratio = room.lightingSurface > kTiny ? fixed3(room.netArea / room.lightingSurface) : std::string();
    CResourceScope scope(roomsResourceModule());
    dlg.DoModal();
}
