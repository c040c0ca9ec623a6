/*
 * Asks for a structural grid in a dialog, draws its axis lines and puts labels at the chosen ends.
 * Dialog and command share their data through the numbered setup items: the dialog loads them
 * through GridOptions, its OnOK checks and writes them, and cmdMAGLIA reads them back into a fresh
 * GridOptions. The floor elevation is the exception and travels in the dialog object. The command
 * then prepares the layer, asks for the first node and draws the column axes before the row axes.
 * The label layers are locked last, once the labels are in.
 */
#include "drafting/grid.h"

#include <set>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/sysvars.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "parobj/parobj_generate.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "resources/grid_dialog.h"
#include "rooms/room_tables.h"

namespace {

// The host's value is read with red in the highest of its three bytes, while a COLORREF keeps red
// in the lowest, so the bytes are taken apart and put together again: 0xFF0000 becomes RGB(255, 0,
// 0), which is 0x0000FF.
COLORREF swatchColour(int index)
{
    const uint32_t rgb = gcedGetRGB(index);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Codes outside 1 to 255 give an empty text, so a start code of 0 shows as an empty box, and
// codeOf turns that box back into 0.
std::string codeText(int code) { return code > 0 && code < 256 ? std::string(1, static_cast<char>(code)) : ""; }

// Just the first character counts. The cast through unsigned char keeps characters above 127 from
// becoming negative codes where char is signed.
int codeOf(const std::string& text) { return text.empty() ? 0 : static_cast<unsigned char>(text[0]); }

// The options as the settings hold them.
struct GridOptions {
    double horizontal = 200, vertical = 200, overhang = 10, height = 5;
    int columns = 8, rows = 8, colour = 1;
    std::string columnPrefix, rowPrefix, style;
    int columnStart = 'A', rowStart = '1';
    bool left = true, right = false, above = false, below = true;
    void read()
    {
        getSetupReal(236, horizontal);
        getSetupReal(237, vertical);
        getSetupShort(238, columns);
        getSetupShort(239, rows);
        getSetupReal(240, overhang);
        getSetupShort(245, colour);
        getSetupString(246, columnPrefix);
        getSetupString(247, rowPrefix);
        getSetupString(248, style);
        getSetupShort(249, columnStart);
        getSetupShort(250, rowStart);
        getSetupReal(251, height);
        int v = 0;
        // A side is on when its item can be read and is not zero; a failed read turns it off,
        // whatever the member's default.
        left = getSetupShort(252, v) && v;
        right = getSetupShort(253, v) && v;
        above = getSetupShort(254, v) && v;
        below = getSetupShort(255, v) && v;
    }
};

bool textStyleExists(const std::string& style)
{
    if (style.empty()) return false;
    resbuf* r = gcdbTblSearch("STYLE", style.c_str(), 0);
    if (!r) return false;
    // The search hands over a result list that the caller must release; that it exists is the
    // whole answer here.
    gcutRelRb(r);
    return true;
}

// Measures the prefix followed by two letters, so that the labels of one direction share one width
// whatever their own text. A failed measurement gives 0.
double sampleWidth(const std::string& prefix, const std::string& style, double height)
{
    const std::string text = prefix + "AI";
    // Groups 1, 7, 40 and 50 are text, style, height and rotation; with no rotation the box's X
    // extent is the width of the text.
    resbuf* desc = odutBuildList(1, text.c_str(), 7, style.c_str(), 40, height, 50, 0.0, RTNONE);
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    const bool ok = getTextBoundingBox(desc, lo, hi);
    gcutRelRb(desc);
    return ok ? hi[0] - lo[0] : 0.0;
}

int makeLine(const std::string& layer, const OdGePoint3d& a, const OdGePoint3d& b)
{
    // Colour 256 is ByLayer, so an axis shows the colour of its layer. Groups 10 and 11 get the
    // address of x and read three doubles from it, which relies on x, y and z lying together in
    // the point.
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, &a.x, 11, &b.x, 39, 0.0, 62, 256, RTNONE);
    const int st = gcdbEntMake(l);
    gcutRelRb(l);
    return st;
}

} // namespace

std::string gridAxisLabel(const std::string& prefix, int startCode, int index)
{
    if (startCode <= 0) return prefix;
    if (startCode >= '0' && startCode <= '9') return prefix + std::to_string(startCode - '0' + index);
    const bool upper = startCode >= 'A' && startCode <= 'Z', lower = startCode >= 'a' && startCode <= 'z';
    if (!upper && !lower) return prefix + std::string(1, static_cast<char>(startCode + index));
    // Letters as spreadsheet columns: after "Z" come "AA", "AB" ...
    const char base = upper ? 'A' : 'a';
    std::string letters;
    // There is no zero digit in this count, hence the n - 1 in both places. Start 'Y' with index 2
    // gives n = 24 + 2 + 1 = 27: 26 % 26 = 0 writes "A", n becomes 26 / 26 = 1, which puts another
    // "A" in front, and n = 0 ends with "AA".
    for (long n = static_cast<long>(startCode - base) + index + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>(base + (n - 1) % 26));
    return prefix + letters;
}

CDLGPREFABMAGLIA::CDLGPREFABMAGLIA(CWnd* parent) : CDialog(kIddMaglia, parent)
{
    bindCommand(kIdcMagliaColour, [this] { chooseColour(); });
}

BOOL CDLGPREFABMAGLIA::OnInitDialog()
{
    GridOptions o;
    o.read();
    horizontalInterval = o.horizontal;
    verticalInterval = o.vertical;
    columns = o.columns;
    rows = o.rows;
    colorIndex = o.colour;
    columnPrefix = o.columnPrefix;
    rowPrefix = o.rowPrefix;
    textStyle = o.style;
    columnStart = codeText(o.columnStart);
    rowStart = codeText(o.rowStart);
    textHeight = o.height;
    left = o.left, right = o.right, above = o.above, below = o.below;
    // The elevation starts from the current floor level. OnOK does not store it, so a changed
    // value holds for this one grid and leaves the floor level as it was.
    getSetupReal(kSetupSQPAV, elevation);
    CDialog::OnInitDialog();
    swatch.SubclassDlgItem(kIdcMagliaSwatch, this);
    swatch.setColor(swatchColour(colorIndex));
    UpdateData(FALSE);
    return TRUE;
}

void CDLGPREFABMAGLIA::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcMagliaHorizontalInterval, horizontalInterval);
    DDX_Text(dx, kIdcMagliaVerticalInterval, verticalInterval);
    DDX_Text(dx, kIdcMagliaColumns, columns);
    DDX_Text(dx, kIdcMagliaRows, rows);
    DDX_Text(dx, kIdcMagliaFloorLevel, elevation);
    DDX_Text(dx, kIdcMagliaTextStyle, textStyle);
    DDX_Text(dx, kIdcMagliaTextHeight, textHeight);
    DDX_Text(dx, kIdcMagliaColumnPrefix, columnPrefix);
    DDX_Text(dx, kIdcMagliaRowPrefix, rowPrefix);
    DDX_Text(dx, kIdcMagliaColumnStart, columnStart);
    DDX_Text(dx, kIdcMagliaRowStart, rowStart);
    DDX_Check(dx, kIdcMagliaLeft, left);
    DDX_Check(dx, kIdcMagliaRight, right);
    DDX_Check(dx, kIdcMagliaBelow, below);
    DDX_Check(dx, kIdcMagliaAbove, above);
}

void CDLGPREFABMAGLIA::chooseColour()
{
    int c = colorIndex;
    if (!gcedSetColorDialog(c, false, colorIndex)) return;
    // The choice stays in the dialog until OnOK stores it; cancelling the dialog drops it.
    colorIndex = c;
    swatch.setColor(swatchColour(colorIndex));
}

void CDLGPREFABMAGLIA::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (horizontalInterval <= 0 || verticalInterval <= 0) {
        AfxMessageBox(kMsgGridIntervals, MB_OK);
        return;
    }
    // A count the grid cannot draw is refused like a bad interval.
    if (columns < 1 || rows < 1 || columns > 32767 || rows > 32767) {
        AfxMessageBox("Valore non valido", MB_OK);
        return;
    }
    // Nothing is stored until both checks have passed, so a refused entry leaves the old settings
    // whole and the dialog open. The upper limit of 32767 on the counts is what lets them fit the
    // int16_t casts.
    setSetupReal(236, horizontalInterval);
    setSetupReal(237, verticalInterval);
    setSetupShort(238, static_cast<int16_t>(columns));
    setSetupShort(239, static_cast<int16_t>(rows));
    setSetupShort(245, static_cast<int16_t>(colorIndex));
    setSetupString(246, columnPrefix);
    setSetupString(247, rowPrefix);
    setSetupString(248, textStyle);
    setSetupShort(249, static_cast<int16_t>(codeOf(columnStart)));
    setSetupShort(250, static_cast<int16_t>(codeOf(rowStart)));
    setSetupReal(251, textHeight);
    setSetupShort(252, static_cast<int16_t>(left != 0));
    setSetupShort(253, static_cast<int16_t>(right != 0));
    setSetupShort(254, static_cast<int16_t>(above != 0));
    setSetupShort(255, static_cast<int16_t>(below != 0));
    EndDialog(IDOK);
}

bool placeGridAxisLabel(const OdGePoint3d& at, int side, const std::string& text, const std::string& style,
                        double height, double width, double elevation, std::string& layer)
{
    layer.clear();
    std::unique_ptr<ParObjContext> c = createParObjContext(kGridLabelDefinition);
    c->askParametersAtPlacement = 1;
    fillSystemVariables(*c);
    // Variables 20 to 24 hand the definition the label's side, text, style, height and width. They
    // must be in the context before insertParObj runs on it.
    setVariable(20, kVarReserved, 0, 'R', {}, side, {}, 0, 0, c->variables);
    setVariable(21, kVarReserved, 0, 'S', {}, 0.0, text, 0, 0, c->variables);
    setVariable(22, kVarReserved, 0, 'S', {}, 0.0, style, 0, 0, c->variables);
    setVariable(23, kVarReserved, 0, 'R', {}, height, {}, 0, 0, c->variables);
    setVariable(24, kVarReserved, 0, 'R', {}, width, {}, 0, 0, c->variables);
    c->pointPrompt.clear();
    c->insertionPoint[0] = at.x;
    c->insertionPoint[1] = at.y;
    c->insertionPoint[2] = elevation;
    // The grid's elevation is the floor level while the label is generated.
    double level = 0;
    // The setup item is shared by the whole program, so its value is kept and put back after the
    // insertion. A return added between the two writes would leave the grid's elevation behind as
    // the floor level.
    getSetupReal(kSetupSQPAV, level);
    setSetupReal(kSetupSQPAV, elevation);
    c->baseElevation = elevation;
    insertParObj(*c, nullptr, nullptr, true);
    setSetupReal(kSetupSQPAV, level);
    bool written = false;
    // An empty block name means nothing was generated: the result is false and the layer stays
    // empty. If the block exists but writing the insert fails, the layer is already filled in, so
    // callers must go by the result.
    if (!c->blockName.empty()) {
        layer = c->insertLayer.empty() ? kGridLayer : c->insertLayer;
        written = writeGeneratedInsert(*c, layer, nullptr) == 1;
    }
    freeParObjContext(c);
    return written;
}

void cmdMAGLIA()
{
    double elevation = 0;
    {
        CDLGPREFABMAGLIA dlg;
        CResourceScope scope(gridResourceModule());
        if (dlg.DoModal() != IDOK) return;
        elevation = dlg.elevation;
    }
    // OnOK has just written these items, so this reads the values confirmed in the dialog.
    GridOptions o;
    o.read();
    if (o.colour < 1 || o.colour > 249) o.colour = 256;
    if (o.columns < 1 || o.rows < 1 || o.horizontal <= 0 || o.vertical <= 0) return;
    // A style missing from the drawing is replaced before measuring, so the sample widths and the
    // labels use the same style.
    const std::string style = textStyleExists(o.style) ? o.style : "STANDARD";
    const double columnSample = sampleWidth(o.columnPrefix, style, o.height);
    const double rowSample = sampleWidth(o.rowPrefix, style, o.height);
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string layer = kGridLayer;
    if (!ensureLayerExists(layer, defs, true, elevation, false, nullptr)) return;
    {
        SysVarScope regen("REGENMODE", 0), echo("CMDECHO", 0);
        gcedCommand(RTSTR, "_-LAYER", RTSTR, "_LO", RTSTR, layer.c_str(), RTSTR, "_C", RTSHORT, o.colour, RTSTR,
                    layer.c_str(), RTSTR, "", RTNONE);
    }
    double origin[3] = {0, 0, 0};
    gcedInitGet(0, nullptr);
    const int st =
        gcedGetPoint(nullptr, "\nCoordinate del primo nodo in basso a sinistra, invio per origine assi:", origin);
    // Enter puts the first node at 0,0; a cancelled or failed prompt ends the command before an
    // axis is drawn. The Z of a picked point is not used, as the grid lies at the dialog's
    // elevation.
    if (st == RTNONE) {
        origin[0] = origin[1] = 0;
    } else if (st != RTNORM) {
        return;
    }
    const double x0 = origin[0], y0 = origin[1], s = o.overhang, z = elevation;
    // n nodes span n - 1 intervals: 8 columns at 200 from x0 = 0 put the last axis at 1400.
    const double xEnd = x0 + (o.columns - 1) * o.horizontal, yEnd = y0 + (o.rows - 1) * o.vertical;
    // One LINE per interval between the nodes of an axis, the outer ones reaching s beyond.
    const auto axis = [&](bool vertical, double at, double first, double step, int nodes) {
        // With 3 nodes from 0, a step of 200 and an overhang of 10, the lines run from -10 to 200
        // and from 200 to 410. A single node has no interval and gives no line, though the axis
        // still gets its labels.
        for (int k = 0; k + 1 < nodes; ++k) {
            const double a = first + k * step - (k == 0 ? s : 0);
            const double b = first + (k + 1) * step + (k + 2 == nodes ? s : 0);
            vertical ? makeLine(layer, {at, a, z}, {at, b, z}) : makeLine(layer, {a, at, z}, {b, at, z});
        }
    };
    std::set<std::string> labelLayers;
    const auto label = [&](const OdGePoint3d& at, int side, const std::string& text, double sample) {
        std::string l;
        if (placeGridAxisLabel(at, side, text, style, o.height, sample, elevation, l)) labelLayers.insert(l);
    };
    // A column axis is vertical and runs over the row nodes, so it takes the row count and the
    // vertical interval; the row loop below swaps these roles. The side codes are 0 left, 1 right,
    // 2 below and 3 above.
    for (int i = 0; i < o.columns; ++i) {
        const double x = x0 + i * o.horizontal;
        axis(true, x, y0, o.vertical, o.rows);
        const std::string text = gridAxisLabel(o.columnPrefix, o.columnStart, i);
        if (o.below) label({x, y0 - s, z}, 2, text, columnSample);
        if (o.above) label({x, yEnd + s, z}, 3, text, columnSample);
    }
    for (int j = 0; j < o.rows; ++j) {
        const double y = y0 + j * o.vertical;
        axis(false, y, x0, o.horizontal, o.columns);
        const std::string text = gridAxisLabel(o.rowPrefix, o.rowStart, j);
        if (o.left) label({x0 - s, y, z}, 0, text, rowSample);
        if (o.right) label({xEnd + s, y, z}, 1, text, rowSample);
    }
    // The labels' layers locked once, not once a label.
    if (!labelLayers.empty()) {
        SysVarScope regen("REGENMODE", 0), echo("CMDECHO", 0);
        for (const std::string& l : labelLayers)
            gcedCommand(RTSTR, "_-LAYER", RTSTR, "_LO", RTSTR, l.c_str(), RTSTR, "", RTNONE);
    }
}
