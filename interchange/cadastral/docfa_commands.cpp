/*
 * Gathers the selected plan, fits it to a sheet and writes it as a DXF file; it also draws or
 * recolours cadastral polygons in the current drawing and saves that drawing again as DXF. Options
 * travel through the settings: the dialog stores them in OnOK and the collector reads them when it
 * is constructed, so the dialog must have finished first. The export then has a fixed order: sheet
 * size from the model name, template search, selection, collection, metres, fit, sheet texts, file
 * name, writing. The polygon and save commands share only kDocfaPolygonLayer, which also tells
 * whether a drawing may be saved over itself.
 */
#include "interchange/cadastral/docfa_commands.h"

#include <cmath>
#include <filesystem>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "interchange/cadastral/docfa_collector.h"
#include "interchange/cadastral/docfa_writer.h"
#include "parobj/parobj_regen.h"
#include "projectdata/layer_defs.h"
#include "projectdata/settings_objects.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "resources/docfa_dialog.h"
#include "roofs/outline_input.h"
#include "rooms/room_calc.h"

namespace {

namespace fs = std::filesystem;

// Each name must suit docfaSheetOf, which takes the sheet size from it, and needs a template of
// the same name plus ".dxf" that gcedFindFile can find.
constexpr const char* kModels[] = {"A4_100", "A4_200", "A4_500", "A3_100", "A3_200", "A3_500"};
constexpr const char* kAppStair = "EDFX6$_$MODE_SCALE-";

constexpr const char* kMsgTemplateMissing = "\nNon trovo il file modello Docfa %s. Non si riesce a procedere.";
constexpr const char* kMsgBadModel =
    "\nModello Docfa %s non valido: il nome deve essere A4_ o A3_ seguito dalla scala. Non si riesce a procedere.";
constexpr const char* kMsgWriteError = " Errore %d nella scrittura del file DXF.";
constexpr const char* kMsgManyNorth = "\nAttenzione, sono stati esportati più di un simbolo Nord";
constexpr const char* kMsgOwnDrawing =
    "\nIl file scelto è il disegno corrente: il file Docfa non viene scritto sopra di esso.";
constexpr const char* kMsgNotDocfa =
    "\nIl disegno corrente non è un file Docfa scritto con EDFXCREADOCFA: non viene salvato sopra sé stesso.";

// A settings item restored when the scope ends, whatever way the command leaves.
class ShortItemScope {
public:
    // Members are initialised in the order they are declared, so old_ gets its 0 before
    // getSetupShort fills it. Declaring old_ after saved_ would wipe the value just read.
    ShortItemScope(int index, int16_t value) : index_(index), saved_(getSetupShort(index, old_))
    {
        setSetupShort(index, value);
    }
    ~ShortItemScope()
    {
        // An item that could not be read has no former value to put back.
        if (saved_) setSetupShort(index_, old_);
    }
    ShortItemScope(const ShortItemScope&) = delete;
    ShortItemScope& operator=(const ShortItemScope&) = delete;

private:
    int index_;
    int16_t old_ = 0;
    bool saved_;
};

// First group with this code among the entity's own data; the search ends at -3, where the
// extended data begins. The result points into the list and must not outlive it.
const resbuf* groupOf(const resbuf* list, int code)
{
    for (const resbuf* r = list; r && r->restype != -3; r = r->rbnext)
        if (r->restype == code) return r;
    return nullptr;
}
// A missing group and an empty one both give "", so callers cannot tell them apart.
std::string textOf(const resbuf* list, int code)
{
    const resbuf* r = groupOf(list, code);
    return r && r->resval.rstring ? r->resval.rstring : "";
}

bool hasXdata(const ads_name e, const char* app)
{
    OdRbList data(getEntityXdata(e, app));
    return data && findXdataApp(data.get(), app);
}

bool askYes(const std::string& question) { return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES; }

// The first snprintf only measures and the second writes; the extra byte holds the terminator and
// is cut off again. `fmt` must take exactly one %s. A formatting error gives an empty string.
std::string format1(const char* fmt, const std::string& arg)
{
    const int n = std::snprintf(nullptr, 0, fmt, arg.c_str());
    std::string s(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    std::snprintf(s.data(), s.size(), fmt, arg.c_str());
    s.resize(static_cast<std::size_t>(std::max(n, 0)));
    return s;
}

// The two passes over the selection: the chosen layer's entities as they are, then every
// other entity by what it is. Returns the north symbols read.
int collectSelection(CdxfOutDocfa& collector, std::vector<OdDbObjectId> ids, const std::string& chosenLayer)
{
    auto nameOf = [](const OdDbObjectId& id, ads_name e) { return gcdbGetAdsName(e, id) == eOk; };
    if (collector.useChosenLayer) {
        std::vector<OdDbObjectId> rest;
        rest.reserve(ids.size());
        for (const OdDbObjectId& id : ids) {
            ads_name e{0, 0};
            if (!nameOf(id, e)) continue;
            OdRbList data(gcdbEntGet(e));
            // Everything on the chosen layer is taken here, walls included, and is kept out of
            // `rest`, so the second pass cannot collect it twice. An entity whose data cannot be
            // read goes to the second pass.
            if (data && equalsNoCase(textOf(data.get(), 8), chosenLayer))
                collector.takeEntity(e, DocfaLayer::Chosen);
            else
                rest.push_back(id);
        }
        ids.swap(rest);
    }
    const AAR_LAYERC noLayers;
    // One target serves every regeneration: it holds just a reference to the collector, where the
    // drawn parts end up.
    DocfaExportTarget target(collector);
    int north = 0;
    const int doors = collector.doorGraphics;
    for (const OdDbObjectId& id : ids) {
        ads_name e{0, 0};
        if (!nameOf(id, e)) continue;
        const int cls = getParametricObjectClassCode(e);
        // These tests run from the most specific to the most general: parametric objects, stairs
        // and room labels are settled before the entity type and block name are looked at.
        if (cls == 11 || cls == 12 || cls == 14 || cls == 15 || cls == 17 || cls == 18 || cls == 50) {
            // Regeneration runs with setting 95 at 200 plus the door choice, so doors = 1 gives
            // 201. The scope ends with this branch, so the former value is back before the next
            // entity.
            ShortItemScope scale(95, static_cast<int16_t>(200 + doors));
            regenerateParObjInsert(e, noLayers, nullptr, 0, nullptr, &target);
            continue;
        }
        if (hasXdata(e, kAppStair)) {
            collector.addStairOutline(e);
            continue;
        }
        if (hasXdata(e, kAppRoomLabel)) {
            collector.addRoomLabel(e);
            continue;
        }
        OdRbList data(gcdbEntGet(e));
        if (!data) continue;
        const std::string type = textOf(data.get(), 0);
        double level = 0.0;
        // A LINE or ARC that fails the wall check falls through to the block name test, where it
        // has no group 2, and so adds nothing.
        if (equalsNoCase(type, "LINE") && checkWallEntity(e, "LINE", false, level, false, false)) {
            collector.takeWallLine(e);
        } else if (equalsNoCase(type, "ARC") && checkWallEntity(e, "ARC", false, level, false, false)) {
            collector.takeWallArc(e);
        } else if (startsWithNoCase(textOf(data.get(), 2), "NORD")) {
            // Group 2 is the block name of an INSERT. The call gives 0 when the block cannot be
            // opened, so the sum counts just the symbols that were read.
            north += collector.addNorthSymbol(e);
        }
    }
    return north;
}

// Horizontal and vertical justification stay 0, so DXF places the text by `point` and the
// alignment point has no effect.
DocfaText sheetText(std::string text, double x, double y, double height)
{
    DocfaText t;
    t.text = std::move(text);
    t.height = height;
    t.point = OdGePoint3d(x, y, 0.0);
    t.alignment = OdGePoint3d::kOrigin;
    return t;
}

} // namespace

// Sheet scale and usable size in metres from a name such as "A4_200"; nullopt when the name does
// not have that form. The prefix is compared without regard to case.
std::optional<DocfaSheet> docfaSheetOf(std::string_view model)
{
    if (model.size() < 4 || (model[2] != '_') || !(startsWithNoCase(model, "A4") || startsWithNoCase(model, "A3")))
        return std::nullopt;
    const std::string_view digits = model.substr(3);
    // At most six digits, at least one because of the length test above, and nothing else after
    // the underscore. "A4_000" passes the loop but is refused by the test for zero.
    if (digits.size() > 6) return std::nullopt;
    double s = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        s = s * 10 + (c - '0');
    }
    if (s <= 0) return std::nullopt;
    const bool a4 = startsWithNoCase(model, "A4");
    // The factors are centimetres on paper; times the scale and divided by 100 they give metres in
    // the plan. A4_200 gives 200 * 19.5 / 100 = 39 by 47, and A3_100 gives 26 by 40.5.
    return DocfaSheet{s, s * (a4 ? 19.5 : 26.0) / 100.0, s * (a4 ? 23.5 : 40.5) / 100.0};
}

// ---- the options dialog ------------------------------------------------------------------------

CDlgDOCFAMODEL::CDlgDOCFAMODEL() : CDialog(kIddDocfaModel)
{
    bindCommand(kIdcDocfaNoLayer, [this] { OnNoLayerClicked(); });
}

// The three numeric fields are only attached as controls here. Their values do not pass through
// UpdateData and are set and read with setValue and getValue.
void CDlgDOCFAMODEL::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcDocfaFloorHeight, floorHeight_);
    DDX_Control(dx, kIdcDocfaWallThickness, wallThickness_);
    DDX_Control(dx, kIdcDocfaFixtureThickness, fixtureThickness_);
    DDX_CBString(dx, kIdcDocfaModel, model_);
    DDX_CBString(dx, kIdcDocfaLayer, layer_);
    DDX_Check(dx, kIdcDocfaNoLayer, noLayer_);
    DDX_Check(dx, kIdcDocfaNoCentreLine, noCentreLine_);
    DDX_Radio(dx, kIdcDocfaDoorsWithArc, doors_);
    DDX_Text(dx, kIdcDocfaDescription, description_);
}

BOOL CDlgDOCFAMODEL::OnInitDialog()
{
    // The base call comes first because it attaches the numeric fields, which are used below.
    CDialog::OnInitDialog();
    auto* models = static_cast<CComboBox*>(GetDlgItem(kIdcDocfaModel));
    for (const char* m : kModels) models->AddString(m);
    model_ = getSetupStringOr(324, "A4_200");
    layer_ = getSetupStringOr(325, "0");
    description_ = getSetupStringOr(335, "Piano primo");
    getSetupShort(326, noLayer_);
    getSetupShort(333, doors_);
    getSetupShort(334, noCentreLine_);
    double level = 0.0;
    getSetupReal(0, level);
    for (CadvNumEdit* e : {&floorHeight_, &wallThickness_, &fixtureThickness_}) e->setDecimals(10);
    // The height is proposed afresh from the storey at the level in setting 0, not from item 336,
    // which OnOK writes.
    floorHeight_.setValue(getStoreyHeightAtLevel(level));
    wallThickness_.setValue(getSetupRealOr(337, 0.04));
    fixtureThickness_.setValue(getSetupRealOr(338, 0.02));
    // A name the list does not hold (set through the settings) shows the usual model.
    if (models->FindStringExact(-1, model_) < 0) model_ = "A4_200";
    auto* layers = static_cast<CComboBox*>(GetDlgItem(kIdcDocfaLayer));
    // The argument 1 starts the layer table from its beginning and 0 goes on from there. Each
    // record is owned by `rec` and released at the end of its turn.
    for (resbuf* r = gcdbTblNext("LAYER", 1); r; r = gcdbTblNext("LAYER", 0)) {
        OdRbList rec(r);
        const std::string name = textOf(r, 2);
        if (!name.empty()) layers->AddString(name);
    }
    if (layers->FindStringExact(-1, layer_) < 0) layer_ = "0";
    if (doors_ < 0 || doors_ > 2) doors_ = 1;
    // Runs once both lists are filled and the values checked, so that the combo boxes can find the
    // strings they are to show.
    UpdateData(FALSE);
    enableLayerList();
    return TRUE;
}

void CDlgDOCFAMODEL::enableLayerList() { GetDlgItem(kIdcDocfaLayer)->EnableWindow(noLayer_ == 0); }

void CDlgDOCFAMODEL::OnNoLayerClicked()
{
    // Brings the new state of the check box into noLayer_, which enableLayerList reads.
    UpdateData(TRUE);
    enableLayerList();
}

void CDlgDOCFAMODEL::OnOK()
{
    // Nothing is stored until all three numbers are valid; the first bad one gets the focus and
    // the dialog stays open.
    for (CadvNumEdit* e : {&floorHeight_, &wallThickness_, &fixtureThickness_})
        if (!e->validate(true)) {
            GotoDlgCtrl(e);
            return;
        }
    if (!UpdateData(TRUE)) return;
    // Opened just to learn whether the settings can be written, and closed again before the
    // setters below run. On failure the dialog stays open with nothing stored.
    EDFX_SETUP* setup = openSetupObject(false);
    if (!setup) return;
    setup->close();
    setSetupString(335, description_);
    setSetupString(325, layer_);
    setSetupShort(326, static_cast<int16_t>(noLayer_ != 0));
    setSetupShort(334, static_cast<int16_t>(noCentreLine_ != 0));
    // An empty model or a door choice outside 0 to 2 leaves the stored value as it was.
    if (!model_.empty()) setSetupString(324, model_);
    if (doors_ >= 0 && doors_ <= 2) setSetupShort(333, static_cast<int16_t>(doors_));
    setSetupReal(336, floorHeight_.getValue());
    setSetupReal(337, wallThickness_.getValue());
    setSetupReal(338, fixtureThickness_.getValue());
    EndDialog(IDOK);
}

// ---- CREADOCFA ----------------------------------------------------------------------------------

void cmdCREADOCFA()
{
    {
        // The block ends the resource scope and the dialog before the export starts.
        CResourceScope scope(docfaResourceModule());
        CDlgDOCFAMODEL dialog;
        if (dialog.DoModal() != IDOK) return;
    }
    // Constructed after the dialog because it reads the options stored by OnOK. Its destructor
    // restores the engine's layer exclusions on each return below.
    CdxfOutDocfa collector;
    // templatePath holds the bare model name at this point; further down it is replaced by the
    // full path of the template found.
    const std::string model = collector.templatePath;
    const std::optional<DocfaSheet> sheet = docfaSheetOf(model);
    if (!sheet) {
        gcutPrintf(kMsgBadModel, model.c_str());
        return;
    }
    collector.modelScale = sheet->scale;
    collector.sheetWidth = sheet->width;
    collector.sheetHeight = sheet->height;
    std::string found;
    if (gcedFindFile((model + ".dxf").c_str(), found) != RTNORM || found.empty()) {
        gcutPrintf(kMsgTemplateMissing, model.c_str());
        return;
    }
    collector.templatePath = found;

    std::vector<OdDbObjectId> ids;
    if (selectObjects(ids, "\nSelezionare tutti gli oggetti della planimetria da esportare:",
                      "\nSelezionare oggetti da rimuovere dal set di selezione:") != RTNORM)
        return;
    const std::string chosen = getSetupStringOr(325, "0");
    // Set before collecting, since entities carry only the class Chosen and get their output layer
    // through this table.
    collector.layerNames[static_cast<int>(DocfaLayer::Chosen)] = chosen;
    const int north = collectSelection(collector, std::move(ids), chosen);
    if (north > 1) gcutPrintf(kMsgManyNorth);

    // Must precede the size check: the sheet is measured in metres, the drawing may not be.
    const DocfaExtents e = collector.normaliseToMetres();
    const double w = e.width(), h = e.height();
    double angle = 0.0;
    if (w > collector.sheetWidth || h > collector.sheetHeight) {
        // Turning is offered only if the plan fits once its sides are swapped. On A4_200 (39 by
        // 47) a plan of 45 by 30 is too wide, but 45 < 47 and 30 < 39. Refusing the turn goes on
        // unturned, while refusing the other question ends the command.
        if (w < collector.sheetHeight && h < collector.sheetWidth) {
            if (askYes(format1("La larghezza o altezza del disegno è superiore a quella del modello DXF(%s) "
                               "selezionato.\nVuoi che ruoti il disegno di 90 gradi?",
                               model)))
                angle = gPi / 2.0;
        } else if (!askYes(format1("Le dimensioni del disegno sono superiori al modello Docfa (%s) selezionato.\nVuoi "
                                   "continuare ugualmente?",
                                   model))) {
            return;
        }
    }
    collector.fitToSheet(e, angle);
    // Text height of 6 mm on paper: at 1:200 it is 1.2 m, which on a sheet 47 m high puts the two
    // texts at 44.6 and 42.8.
    const double t = collector.modelScale * 6 * 0.001;
    // Added after fitToSheet, as their coordinates are already those of the sheet and must not be
    // moved or turned with the plan.
    collector.add(sheetText(collector.floorDescription, 1.0, collector.sheetHeight - 2 * t, t));
    collector.add(sheetText("H=" + collector.floorHeightText, 1.0, collector.sheetHeight - 3.5 * t, t));

    std::string def = sysVarString("DWGPREFIX") + sysVarString("DWGNAME");
    // Drops a three-letter extension such as ".dwg", so that the dialog can propose its own.
    if (def.size() > 4 && def[def.size() - 4] == '.') def.resize(def.size() - 4);
    resbuf* picked = nullptr;
    const int r = gcedGetFileNavDialog("Nome del file di estrazione", def.c_str(), "DXF", "dxfDocfaOut", 1, &picked);
    OdRbList answer(picked);
    if (r != RTNORM || !picked || picked->restype != RTSTR || !picked->resval.rstring || !*picked->resval.rstring)
        return;
    // The drawing's own file would be lost under the cadastral one.
    std::error_code ec;
    const std::string drawing = sysVarString("DWGPREFIX") + sysVarString("DWGNAME");
    // fs::equivalent compares the files themselves, so another spelling of the same path is caught
    // too. With `ec` nothing is thrown, and a target that does not exist yet counts as different.
    if (fs::exists(drawing, ec) && fs::equivalent(drawing, picked->resval.rstring, ec)) {
        gcutPrintf(kMsgOwnDrawing);
        return;
    }
    const DocfaWriteResult written = writeDocfaDxf(collector, picked->resval.rstring);
    if (written != DocfaWriteResult::Ok) gcutPrintf(kMsgWriteError, static_cast<int>(written));
}

// ---- DOCFAPOLIG ---------------------------------------------------------------------------------

std::optional<std::vector<OdGePoint3d>> inputPolygon()
{
    using namespace outline_mode;
    AJIG_COP jig;
    jig.planeMode = OutlinePlaneMode::FlatPolygon;
    jig.inputMode = kOutline;
    jig.startRing();
    jig.preview->rings = jig.rings;
    for (;;) {
        const int n = jig.vertexNumber;
        if (n == 1)
            jig.setDispPrompt("%s", "\nSpecificare il primo vertice del poligono, Invio per uscire:");
        else if (n <= 3)
            jig.setDispPrompt("%s", "\nSpecificare il successivo vertice del poligono [Annulla]:");
        else
            jig.setDispPrompt("\nSpecificare il vertice numero %d INVIO per chiudere [Annulla]:", n);
        jig.drag();
        const int outcome = jig.inputMode;
        if (outcome == kOutline) {
            // A point given twice is one vertex.
            VertexNode* prev = nullptr;
            // Finds the vertex placed just before the floating one, which is still following the
            // cursor. At the first vertex there is none and the test is skipped.
            for (VertexNode* v = jig.rings->head; v && v != jig.current; v = v->next) prev = v;
            if (prev && std::hypot(prev->x - jig.current->x, prev->y - jig.current->y) <= gTolerance) continue;
            jig.current->edge = 1;
            jig.placeVertex();
            continue;
        }
        if (outcome == kUndo) {
            // The undo answer has replaced the input mode, so the former one is put back before
            // the next drag.
            jig.inputMode = jig.lastMode;
            if (jig.vertexNumber > 1) jig.takeBackVertex();
            continue;
        }
        if (outcome != kEnd) return std::nullopt;
        // The floating vertex was never confirmed and must not become a corner.
        jig.dropFloatingVertex();
        std::vector<OdGePoint3d> vertices;
        for (const VertexNode* v = jig.rings ? jig.rings->head : nullptr; v; v = v->next)
            vertices.emplace_back(v->x, v->y, v->z);
        return std::vector<OdGePoint3d>(vertices.rbegin(), vertices.rend());
    }
}

void cmdDOCFAPOLIG()
{
    // 7 = 1 + 2 + 4 refuses an empty answer, zero and negative numbers, so only the upper limit is
    // left to check.
    gcedInitGet(7, nullptr);
    int colour = 0;
    if (gcedGetInt("\nColore poligono:", &colour) != RTNORM) return;
    if (colour > 8) {
        gcutPrintf("\nValore colore non valido.");
        return;
    }
    for (;;) {
        ads_name e{0, 0};
        double at[3];
        const int r =
            gcedEntSel("\nSelezionare poligono al quale cambiare colore oppure INVIO per crearne uno nuovo:", e, at);
        if (r == RTCAN) return;
        if (r == RTNORM) {
            OdRbList data(gcdbEntGet(e));
            if (!data) return;
            const std::string type = textOf(data.get(), 0);
            if (!equalsNoCase(type, "POLYLINE") && !equalsNoCase(type, "LWPOLYLINE")) {
                gcutPrintf("\nL'entità selezionata non è una polilinea.");
                continue;
            }
            resbuf* layer = findResbufByCode(data.get(), 8);
            if (!layer) continue;
            odutSetRbString(layer, kDocfaPolygonLayer);
            if (resbuf* c = findResbufByCode(data.get(), 62)) {
                c->resval.rint = static_cast<short>(colour);
            } else {
                // An entity coloured by layer has no group 62, so one is linked in after the layer
                // group. From then on it belongs to the list owned by `data`.
                resbuf* c62 = odutNewRb(62);
                c62->resval.rint = static_cast<short>(colour);
                c62->rbnext = layer->rbnext;
                layer->rbnext = c62;
            }
            gcdbEntMod(data.get());
            continue;
        }
        if (r != RTERROR) return;
        // ERRNO 7 means the pick hit nothing, so the question is asked again; Enter also ends in
        // RTERROR but goes on to draw a new polygon.
        if (sysVarInt("ERRNO") == 7) continue;
        const std::optional<std::vector<OdGePoint3d>> polygon = inputPolygon();
        if (!polygon) return;
        if (polygon->size() < 3) {
            gcutPrintf("\nNumero punti insufficienti");
            return;
        }
        const double origin[3] = {0, 0, 0};
        // Group 70 = 1 closes the polyline. The entity is built in steps, header, vertices and
        // SEQEND, and is complete only with the last.
        OdRbList head(odutBuildList(RTDXF0, "POLYLINE", 8, kDocfaPolygonLayer, 10, origin, 62, colour, 70, 1, RTNONE));
        if (gcdbEntMake(head.get()) != RTNORM) return;
        for (const OdGePoint3d& p : *polygon) {
            const double v[3] = {p.x, p.y, p.z};
            OdRbList vertex(odutBuildList(RTDXF0, "VERTEX", 8, kDocfaPolygonLayer, 10, v, 70, 0, RTNONE));
            gcdbEntMake(vertex.get());
        }
        OdRbList end(odutBuildList(RTDXF0, "SEQEND", RTNONE));
        gcdbEntMake(end.get());
        return;
    }
}

// ---- SALVADOCFA ---------------------------------------------------------------------------------

bool isDocfaDrawingFile(const std::string& path)
{
    std::string bytes;
    if (!readFileBytes(path, bytes)) return false;
    const std::vector<std::string> lines = splitTextLines(bytes);
    bool r12 = false;
    // The header's version, then the layer table: both come before the entities.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string_view code =
            std::string_view(lines[i]).substr(std::min(lines[i].find_first_not_of(' '), lines[i].size()));
        const std::string& value = lines[i + 1];
        // The version stands in the pair after the variable name: "9", "$ACADVER", "1", "AC1009",
        // so it is at i + 3. AC1009 is the R12 format.
        if (code == "9" && equalsNoCase(value, "$ACADVER") && i + 3 < lines.size())
            r12 = equalsNoCase(lines[i + 3], "AC1009");
        // Finding the polygon layer decides the answer; reaching the entities without it means the
        // drawing is something else.
        if (code == "2" && equalsNoCase(value, kDocfaPolygonLayer)) return r12;
        if (code == "2" && equalsNoCase(value, "ENTITIES")) return false;
    }
    return false;
}

void cmdSALVADOCFA()
{
    const std::string path = sysVarString("DWGPREFIX") + sysVarString("DWGNAME");
    std::error_code ec;
    // The file on disk is examined, not the drawing in memory. A drawing never saved has no file
    // and is refused.
    if (!fs::is_regular_file(path, ec) || !isDocfaDrawingFile(path)) {
        gcutPrintf(kMsgNotDocfa);
        return;
    }
    // With FILEDIA at 0 SAVEAS asks on the command line, where the answers below can reach it.
    SysVarScope echo("CMDECHO", 0), dialogs("FILEDIA", 0);
    if (resbuf* layer = gcdbTblSearch("LAYER", kDocfaPolygonLayer, 0)) {
        OdRbList rec(layer);
        const resbuf* colour = groupOf(layer, 62);
        // DXF marks a layer that is off by a negative colour number.
        const bool off = colour && colour->resval.rint < 0;
        const char* question = off ? "Il layer DOCFA_POLIGONI è spento. Vuoi che lo renda attivo prima di salvare?"
                                   : "Il layer DOCFA_POLIGONI è attivo. Vuoi che lo spenga prima di salvare?";
        if (askYes(question))
            gcedCommand(RTSTR, "_-LAYER", RTSTR, off ? "_ON" : "_OFF", RTSTR, kDocfaPolygonLayer, RTSTR, "", RTNONE);
    }
    if (!askYes(format1("Il file %s esiste già. Vuoi sostituirlo?", path))) return;
    // The final "_Y" answers the overwrite question, which is sure to come because the path was
    // found to exist above. Saving as R12 keeps the version that isDocfaDrawingFile looks for, so
    // the command can be used again.
    gcedCommand(RTSTR, "_SAVEAS", RTSTR, "_DXF", RTSTR, "_V", RTSTR, "_R12", RTSTR, "", RTSTR, path.c_str(), RTSTR,
                "_Y", RTNONE);
}
