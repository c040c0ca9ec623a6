/*
 * Feeds the host's DIM command with a prepared list of answers that draws one dimension for each
 * long enough pair of neighbouring points, and builds the rounded texts those dimensions carry.
 * drawDimensionChain switches style, layer and host variables, collects the whole dialogue in a
 * CommandList, runs it once and then puts the variables back. Each text goes through
 * roundDimensionValue, which splits off the raised fraction, and then formatDimensionText, which
 * writes the number. Both read the same setup unit, and the text height depends on DIMSCALE, so
 * texts must be built while the chain's own scale is set.
 */
#include "projectdata/dimchain_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/dimchain.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"

namespace {

// A missing, zero or negative setting counts as 1, so the callers can divide by the result and
// take its logarithm.
double unitFactor()
{
    double f = 0.0;
    return getSetupReal(kSetupSFTMTCM, f) && f > 0.0 ? f : 1.0;
}

bool setupFlag(int index)
{
    int v = 0;
    return getSetupShort(index, v) && v != 0;
}

// Appends items to a command list under construction.
class CommandList {
public:
    void text(const std::string& s)
    {
        resbuf* rb = odutNewRb(RTSTR);
        odutSetRbString(rb, s.c_str());
        add(rb);
    }
    void point(const double* p)
    {
        resbuf* rb = odutNewRb(RT3DPOINT);
        std::copy(p, p + 3, rb->resval.rpoint);
        add(rb);
    }
    int run() const { return gcedCmd(list_.get()); }

private:
    void add(resbuf* rb) { list_.append(rb); }
    OdRbList list_;
};

// Null when no node carries the number; endPoints then reports failure and the dimension is left
// out.
const VertexNode* findNumbered(const VertexNode* list, int number)
{
    for (; list; list = list->next)
        if (dimensionPointNumber(list) == number) return list;
    return nullptr;
}

// The rounded text of a distance, or "" (the host's measured value) without QNORMDIN.
std::string dimensionText(bool rounded, double distance)
{
    if (!rounded) return std::string();
    double value = 0.0;
    std::string sup, out;
    roundDimensionValue(distance, value, sup);
    formatDimensionText(sysVarReal("DIMTXT", 2.5), value, sup, out, -1.0);
    return out;
}

std::string fixedDecimals(double value, int decimals)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 20), value);
    return buf;
}

} // namespace

// Lengths are measured between the projected points even when an associative dimension is attached
// to the picked ones, so the written text and the short-segment test follow the projection.
void drawDimensionChain(std::string& style, const std::string& layer, const double* dimensionLinePoint,
                        const VertexNode* projected, const VertexNode* picked, const char* kind, double angle,
                        double elevation, double textDistance, double minLength)
{
    const std::string kindText = kind ? kind : "_HOR";
    // Half a turn reverses the side to which short texts and the overall dimension are pushed;
    // only the first four characters count, in either case.
    if (equalsNoCase(kindText.substr(0, 4), "_VER")) angle += gPi;

    const std::string oldStyle = sysVarString("DIMSTYLE");
    resbuf* found = gcdbTblSearch("DIMSTYLE", style.c_str(), 0);
    const bool styleFound = found != nullptr;
    odutRelRb(found);
    if (styleFound)
        gcedCommand(RTSTR, "_-dimstyle", RTSTR, "_restore", RTSTR, style.c_str(), RTNONE);
    else
        style = oldStyle;

    const int oldEcho = getSetIntSysVar("CMDECHO", 0);
    const bool associative =
        startsWithNoCase(style, "EDFXASSOC") && !equalsNoCase(kindText.substr(0, 4), "_ALI") && picked;
    // Set after the style is restored, because restoring a style reloads the dimension variables
    // and would overwrite this scale. formatDimensionText reads it for the height of the raised
    // digits.
    const double oldScale = getSetRealSysVar("DIMSCALE", getPrintScaleFactor(9), 1);
    setLayerVisibility(layer, true, 1);
    std::string oldLayer;
    getSetStringSysVar("CLAYER", layer, oldLayer);
    // Running object snaps would pull the points passed to the command onto nearby geometry.
    const int oldSnap = getSetIntSysVar("OSMODE", 0);
    const double oldElevation = getSetRealSysVar("ELEVATION", elevation, 1);

    const double threshold = getSetupRealOr(26, 30.0), shift = getSetupRealOr(27, 25.0), overallShift = getSetupRealOr(28, 35.0);
    const bool rounded = setupFlag(126);
    const bool overall = askYesNo("Quota complessiva (S/N) <N>:", 0) == 1;

    // Chooses the points a dimension is attached to: the projected ones, or for an associative
    // chain the picked points with the same numbers. False means that a number has no picked
    // partner.
    auto endPoints = [&](const VertexNode* p, const VertexNode* q, const double*& from, const double*& to) {
        from = p->pt.data();
        to = q->pt.data();
        if (!associative) return true;
        const VertexNode* pp = findNumbered(picked, dimensionPointNumber(p));
        const VertexNode* pq = findNumbered(picked, dimensionPointNumber(q));
        if (!pp || !pq) return false;
        from = pp->pt.data();
        to = pq->pt.data();
        return true;
    };
    double line[3] = {dimensionLinePoint[0], dimensionLinePoint[1], dimensionLinePoint[2]};

    CommandList cmd;
    cmd.text("_DIM");
    int count = 0;
    const VertexNode* last = projected;
    // The count takes in the points of skipped segments too, and last ends on the final node; the
    // overall dimension needs both.
    for (const VertexNode* p = projected; p; p = p->next) {
        ++count;
        last = p;
        const VertexNode* q = p->next;
        if (!q) break;
        const double distance = getDistance3d(p->pt, q->pt);
        // A skipped segment leaves a gap in the chain: the next one still starts at q, not at p.
        if (distance < minLength || distance < kGeomEpsilon) continue;
        const double *from = nullptr, *to = nullptr;
        if (!endPoints(p, q, from, to)) continue;
        // The items answer the DIM prompts in turn: kind, two extension line origins, dimension
        // line position, text. Changing their order would shift the answers to the wrong prompts.
        cmd.text(kindText);
        cmd.point(from);
        cmd.point(to);
        cmd.point(line);
        cmd.text(dimensionText(rounded, distance));
        // The first point picks the text just drawn and the second is its new place. With the
        // fallback settings 30 and 25 and a textDistance of 10, a segment of 28 has its text
        // picked 10 from the midpoint and moved to 35 from it.
        if (distance <= threshold + kGeomEpsilon) {
            double mid[3], at[3], to2[3];
            copyPoint(mid, getMidpoint(p->pt, q->pt));
            copyPoint(at, getPolarPoint(mid, angle, textDistance));
            copyPoint(to2, getPolarPoint(at, angle, shift));
            cmd.text("_TEDIT");
            cmd.point(at);
            cmd.point(to2);
        }
    }
    // With two points the overall dimension would only repeat the single segment, so three are
    // needed.
    if (overall && count >= 3) {
        const double *from = nullptr, *to = nullptr;
        if (endPoints(projected, last, from, to)) {
            double moved[3];
            copyPoint(moved, getPolarPoint(line, angle, overallShift));
            cmd.text(kindText);
            cmd.point(from);
            cmd.point(to);
            cmd.point(moved);
            cmd.text(dimensionText(rounded, getDistance3d(projected->pt, last->pt)));
        }
    }
    // DIM keeps prompting until it is left, so the list must end with this before the variables
    // are restored.
    cmd.text("_EXIT");
    cmd.run();

    // Undone in reverse order: the scale belongs to the chain's style, and restoring the former
    // style afterwards brings back that style's own variables.
    getSetRealSysVar("DIMSCALE", oldScale, 1);
    if (styleFound && !oldStyle.empty())
        gcedCommand(RTSTR, "_-dimstyle", RTSTR, "_restore", RTSTR, oldStyle.c_str(), RTNONE);
    getSetIntSysVar("CMDECHO", oldEcho);
    getSetIntSysVar("OSMODE", oldSnap);
    getSetRealSysVar("ELEVATION", oldElevation, 1);
    if (!oldLayer.empty()) setSysVarString("CLAYER", oldLayer);
}

void roundDimensionValue(double length, double& rounded, std::string& superscript)
{
    const double unit = unitFactor();
    const double v = length / unit, n = std::floor(v), f = v - n;
    double whole = n;
    superscript.clear();
    if (!setupFlag(127)) {
        if (f <= 0.25) {
        } else if (f <= 0.75) {
            superscript = "5";
        } else {
            whole = n + 1;
        }
    } else if (f <= 0.125) {
    } else if (f <= 0.375) {
        superscript = "25";
    } else if (f <= 0.625) {
        superscript = "5";
    } else if (f <= 0.875) {
        superscript = "75";
    } else {
        whole = n + 1;
    }
    rounded = whole * unit;
}

// Below 100 units the number is counted in units; from there on it is the drawing length times
// DIMLFAC. With a unit of 0.01 and a DIMLFAC of 1, 0.85 is written as 85, while 1.25 makes 125
// units and is written as 1.25.
void formatDimensionText(double textHeight, double value, const std::string& superscript, std::string& out,
                         double superscriptHeight)
{
    const double unit = unitFactor();
    const double d = value / unit;
    std::string number;
    if (d < 100.0) {
        // Printed as far as its digits go: a whole value (a rounded one) shows no decimals, and
        // the sign of a negative value is never cut away.
        number = fixedDecimals(d, countNeededDecimals(d, 0, 2));
    } else {
        // Zero is replaced by 1, since its logarithm would not be finite.
        const double lfac = sysVarReal("DIMLFAC", 1.0) != 0.0 ? sysVarReal("DIMLFAC", 1.0) : 1.0;
        // A smaller unit or factor asks for more decimals: unit 0.01 with factor 1 gives 2, unit 1
        // gives 0, and unit 10 would give -1, which is raised to 0.
        int k = static_cast<int>(std::trunc(-std::log10(unit) - std::log10(std::fabs(lfac))));
        if (k < 0) k = 0;
        number = fixedDecimals(lfac * value, countNeededDecimals(lfac * value, k, 2));
    }
    if (setupFlag(128))
        if (auto dot = number.find('.'); dot != std::string::npos) number[dot] = ',';
    if (superscriptHeight < 0.0) superscriptHeight = sysVarReal("DIMSCALE", 1.0) * textHeight * 0.714;
    char height[64];
    std::snprintf(height, sizeof height, "%f", superscriptHeight);
    // MTEXT codes: \H sets the height of what follows, and \S with a trailing ^ stacks the
    // fraction over nothing, which raises it. At text height 2.5 and scale 1, 12 with "5" becomes
    // 12\H1.785000;\S5^.
    out = number + "\\H" + height + ";\\S" + superscript + "^";
}
