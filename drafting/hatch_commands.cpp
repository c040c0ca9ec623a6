/*
 * Runs three hatching commands: wall faces, room floors, and free outlines in space. Each one
 * fills a dialog from the numbered setup items, saves it on OK, reads the items back and passes
 * the outlines to a hatch generator. Floors and free outlines share one dialog class, which loads
 * and saves a different set of items for each. The wall and floor commands take their geometry
 * from a facade graph built from the wall lines of a level, while the free one asks for the
 * points. Contours are linked lists that a polygon node takes over, so each ring list is released
 * as a whole after use.
 */
#include "drafting/hatch_commands.h"

#include <cmath>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "common/vertexinput.h"
#include "drafting/wall_face_hatch.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_insert.h"
#include "projectdata/hatch_service.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/preferences_fields.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "resources/drafting_dialogs.h"
#include "rooms/room_objects.h"
#include "walls/facade/facciate.h"
#include "walls/services/covering_planes_service.h"

namespace {

constexpr const char* kWallHatchLayer = "3DMURIT";
// Two levels closer than this, about 0.00000012, count as the same floor, both when a graph is
// reused and when islands are gathered.
constexpr double kLevelSlack = 1.0 / 8388608.0; // 2^-23

void showPreview(CDialog& dlg, const std::string& pattern, HBITMAP& picture)
{
    HBITMAP bmp = patternPicture(pattern);
    if (!bmp) return; // neither the pattern's nor the stand-in picture: left as it was
    // If the control is missing or is not a static, the dialog's member still takes the new
    // picture.
    if (auto* pic = dynamic_cast<CStatic*>(dlg.GetDlgItem(kIdcHatchPicture))) pic->SetBitmap(bmp);
    picture = bmp;
}

// A number field that must lie above a bound: refused with a word, the field focused.
bool refuse(CDataExchange* dx, int control, const char* message)
{
    AfxMessageBox(message, MB_OK);
    // The control has to be named before Fail, which puts the focus back on the one prepared last.
    dx->PrepareEditCtrl(control);
    dx->Fail();
    return false;
}

} // namespace

// ---- CDlgTMuro ----------------------------------------------------------------------------------

CDlgTMuro::CDlgTMuro(CWnd* parent) : CDialog(kIddTMuro, parent)
{
    bindCommand(kIdcHatchChoose, [this] { choosePattern(); });
    bindControl(STN_CLICKED, kIdcHatchPicture, [this] { choosePattern(); });
    // The transfer takes in all the fields, so the check on the two heights runs here too, not
    // just on OK. The pattern is transferred before that check, so the preview shows what was
    // typed.
    bindControl(EN_KILLFOCUS, kIdcHatchPattern, [this] {
        UpdateData(TRUE);
        refreshPreview();
    });
}

void CDlgTMuro::loadSettings()
{
    pattern = getSetupStringOr(60, "PIETRA");
    angle = getSetupRealOr(61, 0.0);
    lower = getSetupRealOr(62, 80.0);
    upper = getSetupRealOr(63, 270.0);
    int16_t v = 0;
    // Variable height is on when the item can be read and is not zero; a failed read means
    // constant height.
    variableHeight = getSetupShort(217, v) && v ? 1 : 0;
}

void CDlgTMuro::saveSettings() const
{
    setSetupString(60, pattern);
    setSetupReal(61, angle);
    setSetupReal(62, lower);
    setSetupReal(63, upper);
    setSetupShort(217, static_cast<int16_t>(variableHeight ? 1 : 0));
}

void CDlgTMuro::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcHatchAngle, angle);
    DDX_Text(dx, kIdcHatchPattern, pattern);
    DDX_Text(dx, kIdcHatchLower, lower);
    DDX_Text(dx, kIdcHatchUpper, upper);
    DDX_Check(dx, kIdcHatchVariable, variableHeight);
    // A face of no height would make no hatch and say nothing.
    if (dx->m_bSaveAndValidate && !(upper > lower)) refuse(dx, kIdcHatchUpper, kMsgUpperNotAboveLower);
}

BOOL CDlgTMuro::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The pattern is already known here because the command calls loadSettings before it opens the
    // dialog.
    refreshPreview();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgTMuro::refreshPreview() { showPreview(*this, pattern, picture); }

void CDlgTMuro::choosePattern()
{
    // The typed values are taken in first, since the closing UpdateData(FALSE) writes all the
    // members back and would undo edits not yet read. A failed check stops before the chooser
    // opens.
    if (!UpdateData(TRUE)) return;
    if (!choosePatternForBox(*this, kIdcHatchPattern)) return;
    // The chooser leaves its choice in the pattern box, so the member is refreshed from there
    // before the preview uses it.
    GetDlgItemText(kIdcHatchPattern, pattern);
    refreshPreview();
    UpdateData(FALSE);
}

// ---- CDlgTratt ----------------------------------------------------------------------------------

CDlgTratt::CDlgTratt(CWnd* parent) : CDialog(kIddTratt, parent)
{
    bindCommand(kIdcHatchChoose, [this] { choosePattern(); });
    bindControl(STN_CLICKED, kIdcHatchPicture, [this] { choosePattern(); });
    bindControl(EN_KILLFOCUS, kIdcHatchPattern, [this] {
        UpdateData(TRUE);
        refreshPreview();
    });
}

// The four items of a command from `first`: pattern, layer, scale, angle (TRATT3D, 56..59)
// or layer, pattern, angle, scale (TPAV, 64..67).
void CDlgTratt::load(int first)
{
    // A value other than 56 selects the floor items. Scale and angle also change places between
    // the sets (58 and 59 against 67 and 66), so the branches cannot be folded into one with an
    // offset.
    if (first == 56) {
        pattern = getSetupStringOr(56, "ANSI31");
        layer = getSetupStringOr(57, "TRATT3D");
        scale = getSetupRealOr(58, 4.0);
        angle = getSetupRealOr(59, 0.0);
    } else {
        layer = getSetupStringOr(64, "TRATTPAV");
        pattern = getSetupStringOr(65, "ANGLE");
        angle = getSetupRealOr(66, 0.0);
        scale = getSetupRealOr(67, 4.0);
    }
}

// The item order must mirror load, or a scale would come back as an angle at the next run.
void CDlgTratt::save(int first) const
{
    if (first == 56) {
        setSetupString(56, pattern);
        setSetupString(57, layer);
        setSetupReal(58, scale);
        setSetupReal(59, angle);
    } else {
        setSetupString(64, layer);
        setSetupString(65, pattern);
        setSetupReal(66, angle);
        setSetupReal(67, scale);
    }
}

void CDlgTratt::loadFloorSettings()
{
    load(64);
    // OnInitDialog puts this title on the window, so the settings have to be loaded before
    // DoModal.
    title = "Tratteggio Pavimento";
}
void CDlgTratt::load3DSettings()
{
    load(56);
    title = "Tratteggio 3D";
}
// The dialog does not record which set it was loaded with. The caller must save with the method
// that matches the load, or one command's settings would overwrite the other's.
void CDlgTratt::saveFloorSettings() const { save(64); }
void CDlgTratt::save3DSettings() const { save(56); }

void CDlgTratt::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcHatchAngle, angle);
    DDX_Text(dx, kIdcHatchLayer, layer);
    DDX_Text(dx, kIdcHatchPattern, pattern);
    DDX_Text(dx, kIdcHatchScale, scale);
    // A scale of zero or below would reach the hatch as a pattern of no size.
    if (dx->m_bSaveAndValidate && !(scale > 0.0)) refuse(dx, kIdcHatchScale, kMsgScaleNotPositive);
}

BOOL CDlgTratt::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a title the caption of the dialog template stays.
    if (!title.empty()) SetWindowText(title);
    refreshPreview();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgTratt::refreshPreview() { showPreview(*this, pattern, picture); }

void CDlgTratt::choosePattern()
{
    if (!UpdateData(TRUE)) return;
    if (!choosePatternForBox(*this, kIdcHatchPattern)) return;
    GetDlgItemText(kIdcHatchPattern, pattern);
    refreshPreview();
    UpdateData(FALSE);
}

// ---- TMURO --------------------------------------------------------------------------------------

namespace {

// The wall LINE or ARC picked, or the first found in the search square round the pick point.
bool pickedWallFace(const ads_name picked, const double* at, double searchSide, ads_name face, double& level)
{
    // The picked entity itself is tried first, as a line and then as an arc; the search round the
    // point starts when neither test accepts it. The level comes from the test that succeeds.
    if (checkWallEntity(picked, "LINE", false, level, false, false) ||
        checkWallEntity(picked, "ARC", false, level, false, false)) {
        face[0] = picked[0], face[1] = picked[1];
        return true;
    }
    // The two corners lie at 135 and -45 degrees from the pick, each at a tenth of the search
    // side. A side of 60 gives h = 6, corners about 4.24 away in X and Y, and so a square about
    // 8.5 wide.
    const double h = 0.1 * searchSide;
    const double c1[3] = {at[0] + h * std::cos(3 * gPi / 4), at[1] + h * std::sin(3 * gPi / 4), 0.0};
    const double c2[3] = {at[0] + h * std::cos(-gPi / 4), at[1] + h * std::sin(-gPi / 4), 0.0};
    ads_name ss;
    if (gcedSSGet("_C", c1, c2, nullptr, ss) != RTNORM) return false;
    bool found = false;
    // Lines are looked for in the whole set before arcs, so a line wins when the square holds
    // both.
    for (const char* type : {"LINE", "ARC"}) {
        forEachSetMember(ss, [&](const ads_name e) {
            // Testing found first keeps the first match: later members are not checked and cannot
            // overwrite its level.
            if (!found && checkWallEntity(e, type, false, level, false, false)) {
                face[0] = e[0], face[1] = e[1];
                found = true;
            }
        });
        if (found) break;
    }
    gcedSSFree(ss);
    return found;
}

// Finds the facade that has the entity among its straight faces or its arcs, comparing both halves
// of the entity name. The result points into the graph and lives no longer than it; null means the
// graph does not hold the entity.
Facciata* facadeHolding(const CFACCIATE& graph, const ads_name face)
{
    for (Facciata* f = graph.facades; f; f = f->next) {
        for (const FacciataSegment* s = f->faces; s; s = s->next)
            if (s->entity[0] == face[0] && s->entity[1] == face[1]) return f;
        for (const FacciataArc* a = f->arcs; a; a = a->next)
            if (a->entity[0] == face[0] && a->entity[1] == face[1]) return f;
    }
    return nullptr;
}

// The graph of one floor level, built once and kept for the picks at that level.
struct LevelGraph {
    double level = 0.0;
    std::unique_ptr<CFACCIATE> graph;
    CFACCIATE& at(double l)
    {
        // One graph is kept at a time. A pick at another level replaces it, which ends the life of
        // facades taken from the old one, so a facade must not be kept from one pick to the next.
        if (!graph || std::fabs(l - level) > kLevelSlack) {
            graph = std::make_unique<CFACCIATE>();
            level = l;
            graph->floorLevel = l;
            graph->storeyHeight = getStoreyHeightAtLevel(l);
            graph->buildFromWallLines(false, false);
            graph->insertPilastroOutlines();
        }
        return *graph;
    }
};

} // namespace

void cmdTMURO()
{
    CDlgTMuro dlg;
    dlg.loadSettings();
    {
        CResourceScope scope(draftingResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    dlg.saveSettings();
    // From here on the values come from the setup items just saved, not from the dialog's members.
    const double searchSide = getSetupRealOr(kSetupDISCMURO, 60.0);
    WallHatchStyle style;
    style.angle = getSetupRealOr(61, 0.0);
    style.scale = getPrintScaleFactor(6);
    style.pattern = getSetupStringOr(60, "PIETRA");
    const double lower = getSetupRealOr(62, 80.0), upper = getSetupRealOr(63, 270.0);
    int16_t variable = 0;
    getSetupShort(217, variable);

    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    LevelGraph graphs;
    for (;;) {
        ads_name picked;
        double at[3] = {0, 0, 0};
        const int st = gcedEntSel("\nSelezionare la linea o l'arco del muro da tratteggiare:", picked, at);
        if (st != RTNORM) {
            // ERRNO 7 means the pick hit nothing, so the prompt is simply repeated; Enter, cancel
            // and other errors end the command.
            if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
            break;
        }
        ads_name face;
        double level = 0.0;
        if (!pickedWallFace(picked, at, searchSide, face, level)) {
            gcutPrintf("%s", kMsgNotAWallFace);
            continue;
        }
        std::string plain = kWallHatchLayer, storey = kWallHatchLayer;
        // Both layers have to be available before anything is hatched, although the hatch itself
        // goes on the second. If either fails, this pick is given up and the next one is asked
        // for.
        if (!ensureLayerExists(plain, defs, false, level, false, nullptr) ||
            !ensureLayerExists(storey, defs, true, level, false, nullptr))
            continue;
        style.layer = storey;
        CFACCIATE& graph = graphs.at(level);
        Facciata* facade = facadeHolding(graph, face);
        if (!facade) continue;
        FaldaPlane* planes = nullptr;
        // With variable height the covering planes above the level of this pick are needed, so
        // they are collected anew each time. If there is no service or no plane, the pick is
        // skipped with a message.
        if (variable) {
            CoveringPlanesService* roofs = findService<CoveringPlanesService>();
            planes = roofs ? roofs->collectCoveringPlanesAbove(level, true, true, false, true) : nullptr;
            if (!planes) {
                gcutPrintf("%s", kMsgNoCoveringPlanes);
                continue;
            }
        }
        if (facade->straight()) hatchStraightWallFace(facade, style, level, lower, upper, planes);
        else hatchArcWallFace(facade, style, level, lower, upper, planes);
        // The list belongs to this loop, not to the hatch functions. The earlier exits leave
        // planes null, so they have nothing to release; with constant height this call itself
        // receives null.
        freeFaldaPlaneList(planes);
    }
}

// ---- TPAV ---------------------------------------------------------------------------------------

void cmdTPAV()
{
    CDlgTratt dlg;
    dlg.loadFloorSettings();
    {
        CResourceScope scope(draftingResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    dlg.saveFloorSettings();
    const std::string pattern = getSetupStringOr(65, "ANGLE");
    std::string layer = getSetupStringOr(64, "TRATTPAV");
    const double scale = getSetupRealOr(67, 4.0), angle = getSetupRealOr(66, 0.0);

    // One graph at the current floor level serves all the picks. Unlike the graph for wall faces,
    // it is also split at the junctions and given the functional lines before contours are traced
    // in it.
    CFACCIATE graph;
    graph.floorLevel = getSetupRealOr(kSetupSQPAV, 0.0);
    graph.storeyHeight = getStoreyHeightAtLevel(graph.floorLevel);
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    graph.splitFacadesAtJunctions();
    graph.addFunctionalLines();
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (!ensureLayerExists(layer, defs, true, graph.floorLevel, false, nullptr)) return;

    // The outlines kept free of floor hatching at this level, read once.
    std::vector<OwnedVertexList> islands;
    {
        ads_name ss;
        // Selects by extended data: group -3 with application name 1001 finds the entities that
        // carry data of this application, whatever their type or layer.
        OdRbList filter(odutBuildList(-3, 1001, kAppIsolTratt, RTNONE));
        if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM) {
            forEachSetMember(ss, [&](const ads_name e) {
                double level = 0.0;
                // The search covers the whole drawing, so entities without a readable level or on
                // another floor are dropped here.
                if (!getEntityFloorLevel(e, level, nullptr, true) || std::fabs(level - graph.floorLevel) > kLevelSlack)
                    return;
                OwnedVertexList ring = pointsOfApp(e, kAppIsolTratt, graph.floorLevel);
                // Fewer than 3 points enclose no area, so such a ring is dropped and released with
                // its owner. A ring that is kept gives up its list through release, and the
                // reversed list belongs to the vector.
                if (countListNodes(ring.get()) >= 3) islands.emplace_back(reverseVertexList(ring.release()));
            });
            gcedSSFree(ss);
        }
    }
    for (;;) {
        double p[3];
        if (gcedGetPoint(nullptr, "\nSelezionare un punto interno al vano o Invio per terminare", p) != RTNORM) break;
        double direction = 0.0;
        Facciata* first = graph.findNearestFacadeFromPoint(GeomPoint{p[0], p[1], p[2]}, direction);
        if (!first) {
            gcutPrintf("%s", kMsgPointNotInClosedRoom);
            continue;
        }
        double correction = 0.0;
        VertexNode* contour = graph.traceContourFromFace(direction, first, correction, 1);
        // When the trace ends with this flag unset, the contour is highlighted instead of hatched.
        // No polygon node has taken it over yet, so it is released here directly.
        if (!graph.visited) {
            drawContourHighlight(contour, 1, true);
            freeVertexList(contour);
            continue;
        }
        // The node takes over the contour, which stays usable for the tests below until
        // freePolygonList releases the rings. The contour must stay first, with the islands behind
        // it.
        PolygonNode* rings = newPolygonNode(contour);
        PolygonNode* last = rings;
        for (const OwnedVertexList& island : islands) {
            // An island joins the hatch when all its points lie inside the contour; one point
            // outside, as with an island reaching into the next room, leaves it out.
            bool inside = true;
            for (const VertexNode* v = island.get(); v && inside; v = v->next)
                inside = isPointInsideByInsertion(v->pt, contour, 1) != 0;
            if (!inside) continue;
            // A copy is linked because the rings are released after each pick, while the stored
            // islands are needed again for the next room.
            last->next = newPolygonNode(copyVertexList(island.get()));
            last = last->next;
        }
        generateFloorHatch(rings, layer, angle, scale, pattern);
        freePolygonList(rings);
    }
}

// ---- TRATT3D ------------------------------------------------------------------------------------

void cmdTRATT3D()
{
    CDlgTratt dlg;
    dlg.load3DSettings();
    {
        CResourceScope scope(draftingResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    dlg.save3DSettings();
    gcutPrintf("Specificare il perimetro esterno del tratteggio:");
    std::string keyword;
    VertexNode* outline = nullptr;
    unsigned char closed = 0;
    const int n = inputVertexList("Annulla", "\nIndicare il primo punto del contorno tratteggio:", "[Annulla]Punto numero",
                                  keyword, &outline, &closed, false, true);
    // Zero and negative results, which stand for no outline or a cancelled one, end the command; a
    // positive result is compared with the 3 points an area needs.
    if (n <= 0) {
        freeVertexList(outline);
        return;
    }
    if (n < 3) {
        gcutPrintf("%s", kMsgTooFewPoints);
        freeVertexList(outline);
        return;
    }
    // The test looks at the first three points alone: a start of (0,0), (1,0), (2,0) is refused
    // even if later points leave that line. It relies on the count check above, as it follows two
    // next pointers.
    if (arePointsCollinear(outline->pt, outline->next->pt, outline->next->next->pt, gTolerance)) {
        gcutPrintf("%s", kMsgCollinearStart);
        freeVertexList(outline);
        return;
    }
    PolygonNode* rings = newPolygonNode(outline);
    // Keeping the tail lets islands be appended in the order they are entered, with the outer
    // outline always first.
    PolygonNode* last = rings;
    gcutPrintf("\nIndicare poligoni interni:");
    for (;;) {
        VertexNode* island = nullptr;
        unsigned char c = 0;
        const int k = inputVertexList("Annulla", "\nIndicare il primo punto dell'isola di tratteggio:",
                                      "[Annulla]Punto numero", keyword, &island, &c, false, true);
        // A result of -1 gives up the whole hatch, releasing the outline and the islands accepted
        // so far. -2 drops the island in progress and asks for it again, and 0 ends the input and
        // goes on to hatch.
        if (k == -1) {
            freePolygonList(rings);
            return;
        }
        if (k == -2) {
            freeVertexList(island);
            continue;
        }
        if (k == 0) {
            freeVertexList(island);
            break;
        }
        // A short island costs only itself: it is released and asked for again, and the rings
        // already linked stay.
        if (k < 3) {
            gcutPrintf("%s", kMsgTooFewPoints);
            freeVertexList(island);
            continue;
        }
        // The node now owns the island's points, so they are released with the rings and not
        // separately.
        last->next = newPolygonNode(island);
        last = last->next;
    }
    // Redraws the viewport, which clears the temporary marks left on screen, before the hatch is
    // made.
    gcedRedraw(nullptr, 1);
    const std::string pattern = getSetupStringOr(56, "ANSI31");
    const std::string layer = getSetupStringOr(57, "TRATT3D");
    const double scale = getSetupRealOr(58, 4.0), angle = getSetupRealOr(59, 0.0);
    generatePatternHatch(rings, layer, angle, scale, 0.0, pattern, kHatchFree3d, 0.0);
    freePolygonList(rings);
}
