/*
 * Creates, edits and reads back the labels that give a region of an opening its 3-D layer,
 * thickness and distance. A record starts from the settings, goes through the dialog, which stores
 * accepted values as the next defaults, and is written as an anonymous block whose INSERT carries
 * the values as extended data. The modify command reads that data back into a record and replaces
 * the label. readComponentLabels() joins each label with the closed region found around its
 * insertion point.
 */
#include "parobj/opening_labels.h"

#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/expr.h"
#include "parobj/outline_graph.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "resources/parobj_dialogs.h"

namespace {

constexpr int kSetupLayer = 222;      // SETINFI_LAYLET
constexpr int kSetupThickness = 223;  // SETINFI_SPESS
constexpr int kSetupDistance = 224;   // SETINFI_DISTF
constexpr int kSetupShowValues = 226; // SETINFI_VISDIS
constexpr int kSetupShowRegion = 289; // SETINFI_AREAPOLIG

const char* const kLayers[] = {"3DFINESTRE", "3DFINESTRE_V", "3DPORTE", "3DPORTE_V", "3DAPERTURE", "3DAPERTURE_V",
                               kHoleLayer};

std::string realText(double v)
{
    // The two -1 arguments ask for the drawing's current unit format and precision; the plain "%f"
    // form is the fallback when the host can't convert.
    char b[64] = {};
    if (gcdbRToS(v, -1, -1, b, sizeof b) != RTNORM) std::snprintf(b, sizeof b, "%f", v);
    return b;
}

bool makeEntity(resbuf* list)
{
    // Takes over the list, which is freed whether or not the host accepts it, so callers can pass
    // a freshly built one.
    OdRbList owned(list);
    return gcdbEntMake(owned.get()) == RTNORM;
}

resbuf* textList(const std::string& text, const double* at, double height, int horizontal, int vertical)
{
    // The same point goes into groups 10 and 11 because left-baseline text is placed by the first
    // and other justifications by the second. The caller owns the list returned.
    const double width = getTextStyleWidthFactor("STANDARD"), oblique = getTextStyleObliqueAngle("STANDARD");
    return odutBuildList(RTDXF0, "TEXT", 8, "0", 7, "STANDARD", 1, text.c_str(), 10, at, 11, at, 40, height, 41, width,
                         51, oblique, 50, 0.0, 72, horizontal, 73, vertical, RTNONE);
}

// Where the segment from the origin to v leaves the box centred at v: bottom, right, top, left
// are tried in turn; v itself when none is crossed.
void leaderStart(const double* v, double halfW, double halfH, double* out)
{
    // The crossing solves t * v = edge start + u * edge, with t running from the origin (0) to v
    // (1). For v = (10, 0), half width 3 and half height 1, the horizontal edges are parallel and
    // skipped, the right edge gives t = 1.3 and is refused, and the left edge gives t = 0.7, so
    // the leader starts at (7, 0). When the box covers the origin no edge is crossed.
    const double edges[4][4] = {{v[0] - halfW, v[1] - halfH, v[0] + halfW, v[1] - halfH},
                                {v[0] + halfW, v[1] - halfH, v[0] + halfW, v[1] + halfH},
                                {v[0] - halfW, v[1] + halfH, v[0] + halfW, v[1] + halfH},
                                {v[0] - halfW, v[1] - halfH, v[0] - halfW, v[1] + halfH}};
    for (const auto& e : edges) {
        const double rx = v[0], ry = v[1], sx = e[2] - e[0], sy = e[3] - e[1];
        const double den = rx * sy - ry * sx;
        if (std::fabs(den) < 1e-12) continue;
        const double t = (e[0] * sy - e[1] * sx) / den, u = (e[0] * ry - e[1] * rx) / den;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
            out[0] = t * rx;
            out[1] = t * ry;
            out[2] = 0.0;
            return;
        }
    }
    out[0] = v[0];
    out[1] = v[1];
    out[2] = 0.0;
}

void showRegionAround(const double* point)
{
    OutlineGraph graph(gTolerance);
    graph.collectFromDrawing(getPrintScaleFactor(0));
    // Only the drawn outline is wanted here; the vertex list returned still has to be freed.
    freeVertexList(graph.findRegionAroundPoint(point, true));
}

} // namespace

CINFISSIETI::CINFISSIETI()
{
    getSetupString(kSetupLayer, layer);
    getSetupReal(kSetupThickness, thickness);
    getSetupReal(kSetupDistance, distance);
    // A flag that can't be read keeps the default of its member; v is set again so that nothing
    // carries over from the flag before.
    int16_t v = 1;
    if (getSetupShort(kSetupShowValues, v)) showValues = v > 0;
    v = 1;
    if (getSetupShort(kSetupShowRegion, v)) showRegion = v > 0;
}

bool CINFISSIETI::writeLabel() const
{
    const double h = getPrintScaleFactor(1);
    // Block coordinates are relative to the internal point, where the INSERT is placed; the text
    // height follows the print scale.
    const double v[3] = {textPoint[0] - internalPoint[0], textPoint[1] - internalPoint[1], 0.0};
    const double origin[3] = {0.0, 0.0, 0.0};
    // Drops any block definition left open by an earlier failed sequence, since the host builds
    // one at a time.
    gcdbEntMake(nullptr);
    if (!makeEntity(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, 1, 10, origin, RTNONE))) return false;
    // This list serves twice: it is measured first, for the leader and the value texts, and then
    // made into the text itself.
    OdRbList name(textList(layer, v, h, 4, 0));
    double lower[3]{}, upper[3]{};
    if (!getTextBoundingBox(name.get(), lower, upper)) {
        // Without a measured box, a square per character of the name is assumed: "3DPORTE" at
        // height 2.5 gets 17.5 by 2.5, hence half sizes of 8.75 and 1.25.
        lower[0] = lower[1] = 0.0;
        upper[0] = h * layer.size();
        upper[1] = h;
    }
    const double halfW = (upper[0] - lower[0]) / 2.0, halfH = (upper[1] - lower[1]) / 2.0;
    bool ok = gcdbEntMake(name.get()) == RTNORM;
    double start[3];
    leaderStart(v, halfW, halfH, start);
    ok = ok && makeEntity(odutBuildList(RTDXF0, "LINE", 8, "0", 10, start, 11, origin, 39, 0.0, RTNONE));
    if (ok && showValues) {
        // Both values stand to the right of the name: the thickness hangs from the top corner and
        // the distance rises from the bottom one. At 0.4 of the height each, they take 0.8 of a
        // text height together.
        const double topRight[3] = {v[0] + halfW, v[1] + halfH, 0.0}, bottomRight[3] = {v[0] + halfW, v[1] - halfH, 0.0};
        ok = makeEntity(textList(realText(thickness), topRight, 0.4 * h, 0, 3)) &&
             makeEntity(textList(realText(distance), bottomRight, 0.4 * h, 0, 0));
    }
    std::string block;
    // The host hands the name of the finished anonymous block back through gcedGetInput() after
    // ENDBLK. After a failure the null call abandons the definition still open.
    if (!ok || !makeEntity(odutBuildList(RTDXF0, "ENDBLK", RTNONE)) || gcedGetInput(block) != RTNORM || block.empty()) {
        gcdbEntMake(nullptr);
        return false;
    }
    // Extended data is refused for an unregistered application, so this comes before the INSERT.
    registerAppIfMissing(kAppInfoEtInfissi);
    // readLabel() tells the two reals apart only by their order, thickness and then distance, so
    // that order must not change.
    return makeEntity(odutBuildList(RTDXF0, "INSERT", 2, block.c_str(), 8, "0", 10, internalPoint, 50, 0.0, -3, 1001,
                                    kAppInfoEtInfissi, 1000, layer.c_str(), 1040, thickness, 1040, distance, 1070,
                                    showValues ? 1 : 0, 1010, textPoint, RTNONE));
}

bool CINFISSIETI::readLabel(const ads_name insert)
{
    // Without the application's data the record is left untouched; a value missing from the data
    // keeps what the record held before.
    OdRbList list(getEntityXdata(insert, kAppInfoEtInfissi));
    resbuf* app = findXdataApp(list.get(), kAppInfoEtInfissi);
    if (!app) return false;
    if (const resbuf* p = findResbufByCode(list.get(), 10))
        for (int k = 0; k < 3; ++k) internalPoint[k] = p->resval.rpoint[k];
    int reals = 0;
    // The next 1001 starts another application's data, so reading stops there.
    for (const resbuf* r = app->rbnext; r && r->restype != 1001; r = r->rbnext) {
        if (r->restype == 1000 && r->resval.rstring) layer = r->resval.rstring;
        // The first real is the thickness and a later one the distance: 6.0 followed by 10.0 gives
        // thickness 6 and distance 10.
        if (r->restype == 1040) (reals++ == 0 ? thickness : distance) = r->resval.rreal;
        if (r->restype == 1070) showValues = r->resval.rint > 0;
        if (r->restype == 1010)
            for (int k = 0; k < 3; ++k) textPoint[k] = r->resval.rpoint[k];
    }
    return true;
}

std::vector<OpeningComponent> readComponentLabels(const OutlineGraph& graph)
{
    std::vector<OpeningComponent> out;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppInfoEtInfissi, RTNONE));
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return out;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        CINFISSIETI label;
        if (!label.readLabel(e)) return;
        VertexNode* region = graph.findRegionAroundPoint(label.internalPoint, false);
        if (!region) return;
        OpeningComponent c;
        // The ring does not repeat its first vertex at the end, and neither does the outline
        // copied from it.
        for (const VertexNode* v = region; v; v = v->next) c.outline.push_back({v->x, v->y});
        freeVertexList(region);
        c.layer = label.layer;
        c.thickness = label.thickness;
        c.distance = label.distance;
        // Inserting at the front reverses the order of the selection.
        out.insert(out.begin(), std::move(c));
    });
    return out;
}

// ---- the dialog --------------------------------------------------------------------------------------

CDIAG_INFISSI::CDIAG_INFISSI(CINFISSIETI& record, CWnd* parent) : CDialog(kIddInfissi, parent), record_(record) {}

BOOL CDIAG_INFISSI::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(1258));
    if (combo) {
        for (const char* l : kLayers) combo->AddString(l);
        // SelectString() also accepts a mere beginning, so "3DPORT" would pick "3DPORTE". The
        // exact search catches this, and the record's own name is then written into the box.
        if (combo->SelectString(-1, record_.layer) < 0 || combo->FindStringExact(-1, record_.layer) < 0)
            combo->SetWindowText(record_.layer);
    }
    SetDlgItemText(1030, realText(record_.thickness));
    SetDlgItemText(1249, realText(record_.distance));
    CheckDlgButton(1250, record_.showValues);
    CheckDlgButton(1348, record_.showRegion);
    return TRUE;
}

void CDIAG_INFISSI::OnOK()
{
    std::string layer, thickness, distance;
    GetDlgItemText(1258, layer);
    GetDlgItemText(1030, thickness);
    GetDlgItemText(1249, distance);
    double t = 0, d = 0;
    // Both numbers and the layer name are checked before the record or the settings change, so
    // refused input leaves them alone and the dialog open. The finite test is needed because
    // sscanf also reads "inf" and "nan".
    if (std::sscanf(thickness.c_str(), "%lf", &t) != 1 || std::sscanf(distance.c_str(), "%lf", &d) != 1 ||
        !std::isfinite(t) || !std::isfinite(d)) {
        MessageBox("Valore non valido", {}, MB_OK);
        return;
    }
    // The hole name is accepted in either case without the host's test for symbol names; other
    // names must pass it.
    if (layer.empty() || (!equalsNoCase(layer, kHoleLayer) && gcdbSNValid(layer.c_str(), 0) != RTNORM)) {
        MessageBox("Il nome del layer non è valido", {}, MB_OK);
        return;
    }
    record_.layer = layer;
    record_.thickness = t;
    record_.distance = d;
    record_.showValues = IsDlgButtonChecked(1250) != 0;
    record_.showRegion = IsDlgButtonChecked(1348) != 0;
    // These become the starting values of the next record, also when the dialog was opened to
    // modify an existing label.
    setSetupString(kSetupLayer, layer);
    setSetupReal(kSetupThickness, t);
    setSetupReal(kSetupDistance, d);
    setSetupShort(kSetupShowValues, static_cast<int16_t>(record_.showValues));
    setSetupShort(kSetupShowRegion, static_cast<int16_t>(record_.showRegion));
    CDialog::OnOK();
}

// ---- the commands ---------------------------------------------------------------------------------------

namespace {

bool editRecord(CINFISSIETI& record)
{
    // On Cancel the record keeps its values, because only OnOK() writes to it.
    CResourceScope scope(parObjResourceModule());
    CDIAG_INFISSI dlg(record);
    return dlg.DoModal() == IDOK;
}

} // namespace

void cmdETINF()
{
    CINFISSIETI record;
    if (!editRecord(record)) return;
    for (bool first = true;; first = false) {
        // The first point can't be skipped with Enter; from the second label on, Enter is allowed
        // and ends the command.
        gcedInitGet(first ? 1 : 0, nullptr);
        if (gcedGetPoint(nullptr,
                         first ? "\nPunto interno all'elemento di definizione:"
                               : "\nPunto interno all'elemento di definizione, Invio per terminare:",
                         record.internalPoint) != RTNORM)
            return;
        if (record.showRegion) showRegionAround(record.internalPoint);
        gcedInitGet(1, nullptr);
        if (gcedGetPoint(record.internalPoint, "\nPunto inserimento testo:", record.textPoint) != RTNORM) return;
        if (!record.writeLabel()) {
            gcutPrintf("\nEtichetta non creata");
            return;
        }
    }
}

void cmdMETINF()
{
    ads_name e;
    CINFISSIETI record;
    for (;;) {
        double at[3];
        gcedInitGet(1, nullptr);
        const int rc = gcedEntSel("\nSelezionare etichetta infissi da modificare:", e, at);
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue; // a miss asks again, any other failure ends
            return;
        }
        // The loop is left only with a record filled from the label. Its showRegion flag still
        // comes from the settings, as the label does not store it.
        if (record.readLabel(e)) break;
        gcutPrintf("\nOggetto selezionato non è un'etichetta infissi");
    }
    if (!editRecord(record)) return;
    if (record.showRegion) showRegionAround(record.internalPoint);
    double p[3];
    const int rc = gcedGetPoint(record.internalPoint,
                                "\nNuovo punto inserimento testo o Invio per confermare l'attuale posizione:", p);
    if (rc == RTCAN) return;
    // Enter leaves the text point read from the label, while Escape has already ended the command
    // with the old label in place.
    if (rc == RTNORM)
        for (int k = 0; k < 3; ++k) record.textPoint[k] = p[k];
    // The new label first: the old one goes only once its replacement stands.
    if (!record.writeLabel()) {
        gcutPrintf("\nEtichetta non creata");
        return;
    }
    gcdbEntDel(e);
}
