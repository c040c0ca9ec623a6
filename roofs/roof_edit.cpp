/*
 * Changes roof elements that already stand in the drawing as block inserts with their data in
 * xdata. A command picks an insert, load() reads it into an Edited, the layers are prepared and
 * the plane of the outer ring is computed. Interactive changes run on an AJIG_COP that holds a
 * copy of the rings, and rewrite() puts the result back into the insert. editElement chooses the
 * change from the action number that CRoofEditDialog leaves when it closes. joinFaldaPair takes a
 * different path: it loads two elements and rebuilds their blocks from separate lower and upper
 * outlines.
 */
#include "roofs/roof_edit.h"

#include <cmath>
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "resources/roofs_dialogs.h"
#include "roofs/falda.h"
#include "roofs/falda_xdata.h"
#include "roofs/outline_input.h"

namespace {

constexpr double kEps = kGeomEpsilon;
constexpr int kSetupSlopeDegrees = 125;
constexpr const char* kMsgNotRoof = "\nL'oggetto selezionato non è un elemento di copertura";
constexpr const char* kMsgNoPlane = "\nNon è possibile calcolare il piano di giacenza dell'elemento di copertura";
constexpr const char* kMsgNotOnEdge = "\nPunto selezionato non si trova sullo spigolo";

// The value starts at 0, so slopes count as percent unless the setting gives something else.
bool slopeInDegrees()
{
    int v = 0;
    getSetupShort(kSetupSlopeDegrees, v);
    return v != 0;
}

// Which elements a pick accepts.
enum class Accept { Roof, Profile, Any };

// The flag word parts the two families: 0 to 15 is a roof element, 16 and above a profile. An
// element that has a name but no flag word is refused as either one, yet passes as Any.
bool accepts(const ads_name e, Accept kind)
{
    OdRbList x(getEntityXdata(e, kAppVFalda));
    if (!x) return false;
    const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
    if (!h.hasName) return false;
    switch (kind) {
    case Accept::Roof:
        return h.hasFlagWord && h.flagWord < 16;
    case Accept::Profile:
        return h.hasFlagWord && h.flagWord > 15;
    case Accept::Any:
        return true;
    }
    return false;
}

// Takes the selection made before the command, and answers true when it holds exactly one entity.
// The set is freed on both outcomes once it has been obtained.
bool onePickFirst(ads_name e)
{
    ads_name ss;
    if (gcedSSGet("_I", nullptr, nullptr, nullptr, ss) != RTNORM) return false;
    int32_t n = 0;
    const bool one = gcedSSLength(ss, &n) == RTNORM && n == 1 && gcedSSName(ss, 0, e) == RTNORM;
    gcedSSFree(ss);
    return one;
}

// Asks until an accepted element is picked (a missed pick asks again, a refused one says why);
// a pick-first set of one accepted entity answers without asking. False on cancel or error.
bool pickElement(const char* prompt, Accept kind, const char* refusal, bool pickFirst, ads_name e,
                 double* point = nullptr)
{
    // A pick-first entity of the wrong kind is passed over without a message, and the prompt below
    // asks as usual.
    if (pickFirst && onePickFirst(e) && accepts(e, kind)) {
        // No point was picked in this case, so the caller gets the origin instead of an unset
        // value.
        if (point) point[0] = point[1] = point[2] = 0;
        return true;
    }
    for (;;) {
        double pt[3] = {0, 0, 0};
        const int rc = gcedEntSel(prompt, e, pt);
        if (rc == RTNORM) {
            if (accepts(e, kind)) {
                if (point) copyPoint(point, {pt[0], pt[1], pt[2]});
                return true;
            }
            gcutPrintf("%s", refusal);
            continue;
        }
        // ERRNO 7 means the pick hit nothing, which asks again. Cancel is tested first so that it
        // ends the loop whatever ERRNO still holds.
        if (rc == RTCAN || sysVarInt("ERRNO") != 7) return false;
    }
}

// The plane is a*x + b*y + c*z + d = 0, taken from the outer ring alone. A vertical plane (c near
// 0) is refused because callers divide by c to get a height from x and y.
bool planeOfOutline(const CFALDA& f, double& a, double& b, double& c, double& d)
{
    return f.rings && computePolygonPlane(f.rings->head, &a, &b, &c, &d) && std::fabs(c) >= kEps;
}

// The element as the editing commands hold it, with the values its dialog shows.
struct Edited {
    ads_name insert = {0, 0};
    CFALDA f;
    // The floor level the element's height is counted from; editElement sets it to 0 when the
    // element is not linked to the floor.
    double level = 0;
    bool horizontal = true;
    FaldaEditValues shown;
};

// The meaning of the number from computeRingSlopePercent depends on kind: with 1 it is the slope
// in percent, with 2 the absolute height. For a level of 300 and an absolute height of 580 the
// dialog shows 280, and editElement adds the 300 again. With another kind both slope and height
// are shown as 0 and the element counts as horizontal.
bool load(Edited& ed)
{
    if (!readFaldaFromInsert(ed.insert, ed.f, ed.level) || !ed.f.rings) return false;
    int kind = -1;
    const double p = computeRingSlopePercent(ed.f.rings->head, kind);
    ed.horizontal = kind != 1;
    FaldaEditValues& v = ed.shown;
    v.name = ed.f.name;
    v.smoothArcs = ed.f.smoothArcs;
    v.sideIndex = ed.f.sideKey;
    v.slopePercent = kind == 1 ? p : 0.0;
    v.height = kind == 2 ? p - ed.level : 0.0;
    v.thickness = ed.f.thickness;
    v.floorLink = ed.f.flag1;
    v.plan2d = ed.f.flag2;
    v.ignoreVariableWalls = ed.f.flag8;
    return true;
}

// The jig holding a copy of the element's rings on its plane.
void loadJig(AJIG_COP& jig, const Edited& ed, double a, double b, double c, double d)
{
    // The jig works on its own copy, so leaving a change halfway keeps ed.f.rings as loaded. The
    // rings it held before are freed first, and the preview points at the same new list, not at a
    // second copy.
    jig.planeMode = ed.f.flag16 ? OutlinePlaneMode::ProfileEditing : OutlinePlaneMode::RoofEditing;
    freePolygonList(jig.rings);
    jig.rings = copyFaldaRings(ed.f.rings);
    jig.a = a;
    jig.b = b;
    jig.c = c;
    jig.d = d;
    jig.preview->rings = jig.rings;
}

// Pass the jig's rings when the copy was edited, or null when the change was made directly in
// ed.f.
int rewrite(Edited& ed, const PolygonNode* rings) { return ed.f.rewriteInsert(ed.insert, ed.level, rings); }

// Keeps x and y of each vertex, holes included, and solves the plane equation for z. It needs a c
// that is not 0.
void putOnPlane(PolygonNode* rings, double a, double b, double c, double d)
{
    for (PolygonNode* r = rings; r; r = r->next)
        for (VertexNode* v = r->head; v; v = v->next) v->z = -(a * v->x + b * v->y + d) / c;
}

// A point: RTNORM, RTNONE on Enter, RTCAN or an error.
int askPoint(const char* prompt, GeomPoint& out, int initget = 0)
{
    // The bits hold for the next input call alone, so they are set again for each question.
    gcedInitGet(initget, nullptr);
    double p[3] = {0, 0, 0};
    const int rc = gcedGetPoint(nullptr, prompt, p);
    // The point is written on RTNORM only; on Enter or cancel the caller's value stays as it was.
    if (rc == RTNORM) out = {p[0], p[1], p[2]};
    return rc;
}

// Slope: the plan direction of the normal kept, the plane through the fixed vertex.
void changeSlope(Edited& ed, double a, double b, double c, double d, double slopePercent)
{
    // A horizontal plane has no downhill direction to keep, so a new slope could not be oriented.
    if (std::fabs(a) < kEps && std::fabs(b) < kEps) {
        gcutPrintf("\n%s", "Pendenza nulla, non è modificabile");
        return;
    }
    AJIG_COP jig;
    loadJig(jig, ed, a, b, c, d);
    VertexNode* fixed = nullptr;
    // Repeats until the point falls on a vertex. RSG_NONULL refuses Enter, so leaving takes a
    // cancel, which changes nothing.
    while (!fixed) {
        GeomPoint p;
        if (askPoint("\nPunto fisso:", p, RSG_NONULL) != RTNORM) return;
        fixed = jig.findVertexAt(p);
    }
    // Turns the plan part to that of an upward normal, since the vertical part computed below is
    // positive for a positive slope. Without this, an outline whose normal points down would come
    // out tilted the opposite way. c needs no turning because nc replaces it.
    if (c < 0) {
        a = -a;
        b = -b;
    }
    double na = a, nb = b, nc;
    // A slope of 0 would divide by zero below, so the normal is set straight up.
    if (std::fabs(slopePercent) < kEps) {
        na = nb = 0;
        nc = 1;
    } else {
        // Slope is horizontal part over vertical part, solved here for the vertical one. With a =
        // 0.6, b = 0 and 50 percent, nc is 0.6 / 0.5 = 1.2, and z falls by 0.5 for each unit of x.
        nc = std::hypot(a, b) / (slopePercent / 100.0);
    }
    // Chosen so that the fixed vertex satisfies the new plane equation and keeps its height while
    // the rest turns about it.
    const double nd = -(na * fixed->x + nb * fixed->y + nc * fixed->z);
    putOnPlane(jig.rings, na, nb, nc, nd);
    rewrite(ed, jig.rings);
}

// A new opening typed, picked as a closed outline or taken from an object, on the plane.
void addHole(Edited& ed, double a, double b, double c, double d, bool profile)
{
    AJIG_COP jig;
    loadJig(jig, ed, a, b, c, d);
    // Replaces the mode set by loadJig, so an opening in a profile is also entered in the roof
    // mode.
    jig.planeMode = OutlinePlaneMode::RoofEditing;
    // Must agree with the first prompt below, which offers Oggetto for roofs but not for profiles.
    jig.objectKeyword = !profile;
    // Rings are numbered from 0 with the outer one first, so the present count is the index of the
    // new ring.
    jig.ringIndex = countListNodes(jig.rings);
    jig.inputMode = outline_mode::kHole;
    jig.startRing();
    const RingInputPrompts prompts = {
        "", "",
        profile ? "\nSpecificare il primo vertice di foratura [Contorno/Invisibile]:"
                : "\nSpecificare il primo vertice di foratura [Contorno/Invisibile/Oggetto]:",
        "\nSpecificare il punto vertice %d o invio per terminare [Invisibile/Annulla]:",
        "\nSelezionare un contorno chiuso per la foratura:",
    };
    // Counted after startRing, so one is taken off for the ring being entered. For an outline with
    // one opening this gives 2, which is also the index of the new ring and is stored in its
    // vertices below.
    const int before = countListNodes(jig.rings) - 1;
    if (!runRingInput(jig, prompts, true)) return;
    if (countListNodes(jig.rings) <= before) return; // Enter at the first vertex: no hole
    PolygonNode* hole = jig.rings;
    while (hole->next) hole = hole->next;
    // The first vertex may itself be dropped, so the head is taken from the result. This comes
    // before the count check, because points lying too close together must not make up the three
    // vertices needed.
    hole->head = removeShortEdges(hole->head, gTolerance);
    for (VertexNode* v = hole->head; v; v = v->next) {
        v->z = -(a * v->x + b * v->y + d) / c;
        setRingIndex(v, before);
    }
    // Fewer than three vertices enclose no area; the element in the drawing is left as it was.
    if (countListNodes(hole->head) <= 2) {
        gcutPrintf("\n%s", "Numero punti non sufficienti");
        return;
    }
    rewrite(ed, jig.rings);
}

// Vertices inserted on the edges one by one, each placement rewriting the element; the hatch
// goes while the outline changes and is made once on the final one.
void insertVertices(Edited& ed, AJIG_COP& jig)
{
    // The mode is remembered and set to 0 so that the rewrite after each vertex does not make a
    // hatch of its own.
    const int hatchMode = ed.f.hatchMode;
    if (hatchMode != 0 && (ed.f.hatchEntity[0] || ed.f.hatchEntity[1])) gcdbEntDel(ed.f.hatchEntity);
    ed.f.hatchMode = 0;
    {
        // 512 is the Nearest object snap, which brings the pick onto an edge.
        SysVarScope snap("OSMODE", 512);
        for (;;) {
            GeomPoint p;
            if (askPoint("\nSelezionare il lato dove si vuole inserire un nuovo vertice:", p) != RTNORM) break;
            VertexNode* v = jig.insertVertexOnEdge(p);
            if (!v) {
                gcutPrintf("\n%s", "Non è stato trovato nessuno spigolo!");
                continue;
            }
            // The jig moves the vertex named by current, and previous keeps the place on the edge
            // where it started.
            jig.current = v;
            jig.previous = OdGePoint3d(v->x, v->y, v->z);
            jig.inputMode = outline_mode::kMoveVertex;
            jig.setDispPrompt("%s", "\nPosizione del nuovo punto:");
            jig.drag();
            jig.current = nullptr;
            // The input mode doubles as the result of the drag: still kMoveVertex means the vertex
            // was placed.
            if (jig.inputMode != outline_mode::kMoveVertex) {
                // Escape while placing: the vertex does not stay on the edge.
                for (PolygonNode* r = jig.rings; r && v; r = r->next)
                    for (VertexNode* w = r->head; w; w = w->next)
                        if (w == v) {
                            // The address of the ring's head is passed so that the ring stays
                            // valid when its first vertex goes. Clearing v afterwards ends the
                            // outer loop as well.
                            unlinkVertexNode(&r->head, v);
                            v = nullptr;
                            break;
                        }
                break;
            }
            // Each placed vertex is written at once, so those already placed remain when a later
            // one is abandoned.
            rewrite(ed, jig.rings);
        }
    }
    if (hatchMode != 0)
        generatePatternHatch(ed.f.rings, ed.f.hatchText, ed.f.hatchAngle, ed.f.hatchScale, ed.f.verticalThickness(),
                             ed.f.patternName, hatchMode, ed.f.thickness);
    // cmdECOPP goes on using the same Edited after this call, so the mode has to be restored for
    // its later rewrites.
    ed.f.hatchMode = hatchMode;
}

// Unlike insertion, removals gather in the jig's copy and are written together on Enter. Cancel
// returns before the rewrite and drops them all. A point with no vertex simply asks again.
void deleteVertices(Edited& ed, AJIG_COP& jig)
{
    {
        // 1 is the Endpoint object snap, which brings the pick onto a corner.
        SysVarScope snap("OSMODE", 1);
        for (;;) {
            GeomPoint p;
            const int rc = askPoint("\nSelezionare il vertice che si vuole eliminare:", p);
            if (rc == RTNONE) break;
            if (rc != RTNORM) return;
            if (VertexNode* v = jig.findVertexAt(p)) jig.removeVertex(v);
        }
    }
    rewrite(ed, jig.rings);
}

// Toggles gather in the jig's copy: Enter writes them, cancel drops them. Picking the same edge
// again toggles it once more.
void toggleEdges(Edited& ed, AJIG_COP& jig)
{
    for (;;) {
        GeomPoint p;
        const int rc = askPoint("\nSelezionare lo spigolo che si vuole rendere visibile/invisibile:", p);
        if (rc == RTNONE) break;
        if (rc != RTNORM) return;
        // The pick can lie above or below the outline, so its height is replaced by that of the
        // plane before an edge is looked for.
        p[2] = jig.heightOnPlane(p[0], p[1], p[2]);
        if (VertexNode* v = findEdgeHolding(jig.rings, p))
            v->edge = toggledEdgeCode(v->edge, EdgeToggle::RoofEditing);
        else
            gcutPrintf("\n%s", "Non è stato trovato nessuno spigolo!");
    }
    const int hatchMode = ed.f.hatchMode;
    ed.f.hatchMode = 0; // the outline does not move: its hatch stays
    rewrite(ed, jig.rings);
    ed.f.hatchMode = hatchMode;
}

void joinWithSecond(const ads_name first)
{
    for (;;) {
        ads_name second;
        double pt[3];
        const int rc = gcedEntSel("\nSelezionare la seconda falda con la quale raccordare:", second, pt);
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue;
            return;
        }
        // An entity name is a pair of numbers and both must match. An element paired with itself
        // would have no crossing line.
        if (second[0] == first[0] && second[1] == first[1]) {
            gcutPrintf("\nSelezionare un elemento di copertura diverso dal primo selezionato");
            continue;
        }
        if (!accepts(second, Accept::Roof)) {
            gcutPrintf("%s", kMsgNotRoof);
            continue;
        }
        joinFaldaPair(first, second);
        return;
    }
}

// ECOP and EPROFZ: the dialog, then the change it asks for.
void editElement(bool profile)
{
    Edited ed;
    if (!pickElement(profile ? "\nSelezionare un elemento profilo da modificare:" : "\nSelezionare elemento copertura:",
                     profile ? Accept::Profile : Accept::Roof,
                     profile ? "\nElemento selezionato non è un profilo valido." : kMsgNotRoof, true, ed.insert))
        return;
    if (!load(ed)) return;
    CRoofEditDialog dlg(profile);
    dlg.presetValues(ed.shown);
    dlg.setHorizontal(ed.horizontal);
    {
        CResourceScope scope(roofsResourceModule());
        if (dlg.DoModal() != IDOK) return;
    }
    // Buttons that close without taking the fields leave the preset values here, so the
    // assignments below then keep name, thickness and flags as loaded, and edits typed before
    // pressing such a button are ignored.
    const FaldaEditValues v = dlg.readValues();
    const int action = dlg.getAction();
    // Read before flag1 is overwritten, to tell a link just made from one that already existed.
    const bool wasLinked = ed.f.flag1;
    ed.f.name = v.name;
    // The profile dialog does not handle the side choice, so a profile keeps the key it was loaded
    // with.
    ed.f.sideKey = profile ? ed.f.sideKey : v.sideIndex;
    ed.f.thickness = v.thickness;
    ed.f.smoothArcs = v.smoothArcs;
    ed.f.flag2 = v.plan2d;
    if (!profile) ed.f.flag8 = v.ignoreVariableWalls;
    ed.f.flag1 = v.floorLink;
    if (profile)
        ed.f.prepareLayersFromName();
    else
        ed.f.prepareLayers();
    double a, b, c, d;
    if (!planeOfOutline(ed.f, a, b, c, d)) {
        gcutPrintf("%s", kMsgNoPlane);
        return;
    }
    // The dialog height is relative to the floor for a linked element and absolute otherwise. With
    // level 300 and height 280 the vertices go to 580; with the link unticked the same 280 is the
    // final height. A link just ticked takes its level from the settings, an existing one keeps
    // its own.
    double height = v.height;
    if (v.floorLink) {
        if (!wasLinked) ed.level = getSetupRealOr(kSetupSQPAV, 0.0);
        height += ed.level;
    } else {
        ed.level = 0;
    }
    AJIG_COP jig;
    loadJig(jig, ed, a, b, c, d);
    // The profile dialog numbers its actions apart: mapped onto those of the roof dialog.
    static const int kProfileActions[] = {0, 2, 3, 4, 6, 7};
    // The index is the number passed to close() in the profile branch of the constructor, so table
    // and constructor must change together. The profile's 3, delete hole, becomes 4 here, and its
    // 5, change slope, becomes 7.
    const int act = profile ? kProfileActions[action] : action;
    switch (act) {
    case 0:
        // A sloped element keeps its vertex heights; one height for all of them would flatten it.
        if (ed.horizontal)
            for (PolygonNode* r = ed.f.rings; r; r = r->next)
                for (VertexNode* p = r->head; p; p = p->next) p->z = height;
        rewrite(ed, nullptr);
        break;
    case 1:
        // Both steps must succeed before the element is written.
        if (jig.pickPointsToMovePlain() && jig.movePickedPoints()) rewrite(ed, jig.rings);
        break;
    case 2:
        if (jig.tiltPlaneByTranslation()) {
            // After tilting there is no single height above the floor, so the link and its level
            // are dropped before writing.
            ed.f.flag1 = false;
            ed.level = 0;
            rewrite(ed, jig.rings);
        }
        break;
    case 3:
        addHole(ed, a, b, c, d, profile);
        break;
    case 4:
        if (jig.removeHoleByVertex() == 1) rewrite(ed, jig.rings);
        break;
    case 5:
        insertVertices(ed, jig);
        break;
    case 6:
        deleteVertices(ed, jig);
        break;
    case 7:
        changeSlope(ed, a, b, c, d, v.slopePercent);
        break;
    case 8:
        toggleEdges(ed, jig);
        break;
    case 9:
        joinWithSecond(ed.insert);
        break;
    default:
        break;
    }
}

} // namespace

// Binds each button to an action number and to whether the typed fields are taken over. Change
// slope needs them because it uses the slope just typed. The numbers of the two dialogs differ,
// and editElement maps the profile ones.
CRoofEditDialog::CRoofEditDialog(bool profile) : CDialog(profile ? kIddEProfz : kIddEcop), profile_(profile)
{
    if (profile) {
        bindCommand(kIdcEcopMove3d, [this] { close(1, false); });
        bindCommand(kIdcEcopAddHole, [this] { close(2, false); });
        bindCommand(kIdcEcopDeleteHole, [this] { close(3, false); });
        bindCommand(kIdcEcopDeleteVertex, [this] { close(4, false); });
        bindCommand(kIdcEcopChangeSlope, [this] { close(5, true); });
        return;
    }
    bindCommand(kIdcEcopMove2d, [this] { close(1, false); });
    bindCommand(kIdcEcopMove3d, [this] { close(2, false); });
    bindCommand(kIdcEcopAddHole, [this] { close(3, false); });
    bindCommand(kIdcEcopDeleteHole, [this] { close(4, false); });
    bindCommand(kIdcEcopAddVertex, [this] { close(5, false); });
    bindCommand(kIdcEcopDeleteVertex, [this] { close(6, false); });
    bindCommand(kIdcEcopChangeSlope, [this] { close(7, true); });
    bindCommand(kIdcEcopInvisibleSides, [this] { close(8, true); });
    bindCommand(kIdcEcopJoin, [this] { close(9, true); });
    static const int radios[] = {kIdcEcopBoth, kIdcEcopLower, kIdcEcopUpper, kIdcEcopNone};
    // The picture ids must be consecutive and in the order of the radios, which is also the order
    // of sideIndex. The radio table is static, so the handlers can still use it after the
    // constructor has returned.
    for (int i = 0; i < 4; ++i)
        bindControl(STN_CLICKED, kIdcEcopPictureFirst + i, [this, i] {
            for (int k = 0; k < 4; ++k) CheckDlgButton(radios[k], k == i ? BST_CHECKED : BST_UNCHECKED);
        });
}

// Call it before DoModal, since OnInitDialog fills the controls from these values.
void CRoofEditDialog::presetValues(const FaldaEditValues& v) { values_ = v; }

// Ties the three numeric edits to their controls and moves no values; OnInitDialog and takeFields
// do that.
void CRoofEditDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcEcopSlope, slope_);
    DDX_Control(dx, kIdcEcopHeight, height_);
    DDX_Control(dx, kIdcEcopThickness, thickness_);
}

BOOL CRoofEditDialog::OnInitDialog()
{
    // Comes first because the numeric edits must be attached to their controls before they are
    // given decimals and values.
    CDialog::OnInitDialog();
    for (CadvNumEdit* e : {&slope_, &height_, &thickness_}) e->setDecimals(10);
    const bool degrees = slopeInDegrees();
    // The value is held in percent and converted just for display: 100 percent is shown as 45
    // degrees.
    slope_.setValue(degrees ? std::atan(values_.slopePercent / 100.0) * 180.0 / gPi : values_.slopePercent);
    height_.setValue(values_.height);
    thickness_.setValue(values_.thickness);
    SetDlgItemText(kIdcEcopName, values_.name);
    CheckDlgButton(kIdcEcopSmooth, values_.smoothArcs ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcEcopFloorLink, values_.floorLink ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcEcopPlan2d, values_.plan2d ? BST_CHECKED : BST_UNCHECKED);
    auto enable = [this](int id, bool on) {
        // A control absent from the template in use is skipped.
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    enable(kIdcEcopSlope, !horizontal_);
    enable(kIdcEcopChangeSlope, !horizontal_);
    enable(kIdcEcopHeight, horizontal_);
    if (!profile_) {
        enable(kIdcEcopFloorLink, horizontal_);
        CheckDlgButton(kIdcEcopIgnoreWalls, values_.ignoreVariableWalls ? BST_CHECKED : BST_UNCHECKED);
        static const int radios[] = {kIdcEcopBoth, kIdcEcopLower, kIdcEcopUpper, kIdcEcopNone};
        for (int k = 0; k < 4; ++k) CheckDlgButton(radios[k], k == values_.sideIndex ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void CRoofEditDialog::takeFields()
{
    const double shown = slope_.getValue();
    // The inverse of the conversion in OnInitDialog: 45 degrees is stored as 100 percent.
    values_.slopePercent = slopeInDegrees() ? std::tan(shown * gPi / 180.0) * 100.0 : shown;
    values_.height = height_.getValue();
    values_.thickness = thickness_.getValue();
    GetDlgItemText(kIdcEcopName, values_.name);
    values_.smoothArcs = IsDlgButtonChecked(kIdcEcopSmooth) != 0;
    values_.floorLink = IsDlgButtonChecked(kIdcEcopFloorLink) != 0;
    values_.plan2d = IsDlgButtonChecked(kIdcEcopPlan2d) != 0;
    // For a profile the wall flag and side index stay as preset.
    if (!profile_) {
        values_.ignoreVariableWalls = IsDlgButtonChecked(kIdcEcopIgnoreWalls) != 0;
        static const int radios[] = {kIdcEcopBoth, kIdcEcopLower, kIdcEcopUpper, kIdcEcopNone};
        // With no radio ticked, sideIndex keeps its earlier value.
        for (int k = 0; k < 4; ++k)
            if (IsDlgButtonChecked(radios[k])) values_.sideIndex = k;
    }
}

// Each action ends the dialog with IDOK, so the caller tells them apart by getAction(), and
// another result means the dialog was cancelled.
void CRoofEditDialog::close(int action, bool takeOver)
{
    action_ = action;
    if (takeOver) takeFields();
    EndDialog(IDOK);
}

// OK is action 0 and takes the fields over.
void CRoofEditDialog::OnOK() { close(0, true); }

void cmdECOP() { editElement(false); }

void cmdEPROFZ() { editElement(true); }

void cmdECOPP()
{
    // Good for the first round only; otherwise a pre-selected element could be taken again each
    // time the user asks for another.
    bool pickFirst = true;
    for (;;) {
        // A new Edited for each element, so no level, flag or ring carries over from the previous
        // one.
        Edited ed;
        if (!pickElement("\nSelezionare elemento copertura o profilo al quale modificare i vertici:", Accept::Any,
                         kMsgNotRoof, pickFirst, ed.insert))
            return;
        pickFirst = false;
        if (!load(ed)) return;
        if (ed.f.flag16)
            ed.f.prepareLayersFromName();
        else
            ed.f.prepareLayers();
        double a, b, c, d;
        if (!planeOfOutline(ed.f, a, b, c, d)) {
            gcutPrintf("%s", kMsgNoPlane);
            return;
        }
        AJIG_COP jig;
        loadJig(jig, ed, a, b, c, d);
        bool another = false;
        while (!another) {
            // pickPointsToMove returns false to end the command. Otherwise -1 asks for another
            // element, -2 starts inserting vertices, and other values mean that points were picked
            // and are to be moved.
            int result = 0;
            if (!jig.pickPointsToMove(result)) return;
            if (result == -1) {
                another = true;
            } else if (result == -2) {
                insertVertices(ed, jig);
            } else if (jig.movePickedPoints()) {
                rewrite(ed, jig.rings);
                // The same jig serves the next round, so the points just moved must not remain
                // picked.
                jig.clearPicked(false);
            } else {
                return;
            }
        }
    }
}

void cmdEPERP()
{
    // Loops just to repeat a pick that missed or hit something else; the command ends after one
    // edge has been marked or one element cleared.
    for (;;) {
        ads_name e;
        double pt[3] = {0, 0, 0};
        // Makes the keyword valid for the next call, and has to be repeated each round because it
        // does not last longer.
        gcedInitGet(0, "Elimina");
        int rc = gcedEntSel("\nSelezionare lo spigolo gronda che si vuole generare perpendicolare[Elimina]:", e, pt);
        bool clear = false;
        if (rc == RTKWORD) {
            clear = true;
            for (;;) {
                rc = gcedEntSel("\nSelezionare la falda alla quale eliminare spessori perpendicolari:", e, pt);
                if (rc == RTNORM && !accepts(e, Accept::Roof)) {
                    gcutPrintf("%s", kMsgNotRoof);
                    continue;
                }
                // Leaves on a good pick, a cancel or an error; a pick that hit nothing asks again.
                // The checks after the block then treat rc the same way for both prompts.
                if (rc == RTNORM || rc == RTCAN || sysVarInt("ERRNO") != 7) break;
            }
        }
        if (rc == RTCAN) return;
        if (rc != RTNORM) {
            if (sysVarInt("ERRNO") == 7) continue;
            return;
        }
        if (!accepts(e, Accept::Roof)) {
            gcutPrintf("%s", kMsgNotRoof);
            continue;
        }
        Edited ed;
        ed.insert[0] = e[0];
        ed.insert[1] = e[1];
        double snapped[3];
        // A pick falls within the pick box, not exactly on the edge, so it is snapped to the
        // nearest point. Clearing concerns the whole element and needs no point.
        if (!clear && gcedOsnap(pt, "_NEAR", snapped) != RTNORM) {
            gcutPrintf("%s", kMsgNotOnEdge);
            return;
        }
        if (!load(ed)) return;
        ed.f.prepareLayers();
        if (clear) {
            // An index of 0 removes the perpendicular mark from each vertex of the outline and its
            // openings.
            for (PolygonNode* r = ed.f.rings; r; r = r->next)
                for (VertexNode* v = r->head; v; v = v->next) v->index = 0;
            rewrite(ed, nullptr);
            return;
        }
        double a, b, c, d;
        if (!planeOfOutline(ed.f, a, b, c, d)) {
            gcutPrintf("%s", kMsgNotOnEdge);
            return;
        }
        // The snap may have landed on another face of the element, so x and y are kept and the
        // height is taken from the outline's plane, where the edges are searched.
        const GeomPoint p{snapped[0], snapped[1], -(a * snapped[0] + b * snapped[1] + d) / c};
        VertexNode* v = findEdgeHolding(ed.f.rings, p);
        if (!v) {
            gcutPrintf("%s", kMsgNotOnEdge);
            return;
        }
        // The edge runs from v to the next vertex. The last vertex has no next and its edge closes
        // on the head of its own ring, so that ring is searched for.
        VertexNode* w = v->next;
        if (!w)
            for (PolygonNode* r = ed.f.rings; r && !w; r = r->next)
                for (VertexNode* x = r->head; x; x = x->next)
                    if (x == v) w = r->head;
        // Edge codes above 90 stand for curved stretches. The code of the far vertex is checked
        // too, because both ends are marked below.
        if (v->edge > 90 || (w && w->edge > 90)) {
            gcutPrintf("\nNon è possibile generare tratti di copertura curva con superficie laterale perpendicolare");
            return;
        }
        v->index = 1;
        if (w) w->index = 1;
        rewrite(ed, nullptr);
        return;
    }
}

namespace {

// The line where two planes cross: a point and a unit direction; false when they are parallel.
bool planesCross(const double* p, const double* q, GeomPoint& at, GeomPoint& dir)
{
    // The cross product of the two normals runs along both planes, which gives the direction of
    // the line.
    const GeomPoint n{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero product means parallel normals, whether the planes are apart or coincide. The test
    // also protects the division below, since det equals the square of this length.
    if (len < kEps) return false;
    dir = {n[0] / len, n[1] / len, n[2] / len};
    // The point of the line nearest the origin: a combination of the two normals.
    const double pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2], qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    const double pq = p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    const double det = pp * qq - pq * pq;
    // Solves the two plane equations for the weights of the normals. For z = 3, held as (0, 0, 1,
    // -3), and x = 2, held as (1, 0, 0, -2), the weights are 3 and 2, so the point is (2, 0, 3)
    // and the direction (0, 1, 0).
    const double c1 = (-p[3] * qq + q[3] * pq) / det, c2 = (-q[3] * pp + p[3] * pq) / det;
    for (int k = 0; k < 3; ++k) at[k] = c1 * p[k] + c2 * q[k];
    return true;
}

// Projects the vertex onto the line. There is no division by the length of dir, so dir must be a
// unit vector.
GeomPoint closestOnLine(const GeomPoint& at, const GeomPoint& dir, const VertexNode* v)
{
    const double t = (v->x - at[0]) * dir[0] + (v->y - at[1]) * dir[1] + (v->z - at[2]) * dir[2];
    return {at[0] + t * dir[0], at[1] + t * dir[1], at[2] + t * dir[2]};
}

// The vertex of the outline nearest the line, then the nearest of the others, moved onto it.
void moveNearestTwoOntoLine(VertexNode* outline, const GeomPoint& at, const GeomPoint& dir)
{
    VertexNode* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        VertexNode* best = nullptr;
        double bestDist = 0;
        for (VertexNode* v = outline; v; v = v->next) {
            // The vertex moved in the first round now lies on the line at distance 0 and would win
            // again if it were not skipped.
            if (v == first) continue;
            const double dist = getDistance3d(v->pt, closestOnLine(at, dir, v));
            if (!best || dist < bestDist) {
                best = v;
                bestDist = dist;
            }
        }
        // Reached with an empty outline, or in the second round when there is a single vertex.
        if (!best) return;
        best->pt = closestOnLine(at, dir, best);
        first = best;
    }
}

// Accepts vertical planes, unlike planeOfOutline, because the crossing is computed without
// dividing by c.
bool outlinePlane(const PolygonNode* rings, double* plane)
{
    return rings && computePolygonPlane(rings->head, &plane[0], &plane[1], &plane[2], &plane[3]);
}

} // namespace

void joinFaldaPair(const ads_name first, const ads_name second)
{
    Edited ed[2];
    ed[0].insert[0] = first[0];
    ed[0].insert[1] = first[1];
    ed[1].insert[0] = second[0];
    ed[1].insert[1] = second[1];
    // Both elements are loaded and checked before either is changed, so a refusal leaves the
    // drawing as it was.
    for (Edited& e : ed) {
        if (!load(e)) return;
        if (std::fabs(e.f.thickness) < gTolerance) {
            gcutPrintf("\nUna falda non ha spessore. Non è possibile raccordare.");
            return;
        }
    }
    double p0[4], p1[4];
    GeomPoint at, dir;
    if (!outlinePlane(ed[0].f.rings, p0) || !outlinePlane(ed[1].f.rings, p1) || !planesCross(p0, p1, at, dir)) {
        gcutPrintf("\nLe due falde selezionate non ammettono intersezione");
        return;
    }
    OwnedList<PolygonNode> upper[2];
    for (int i = 0; i < 2; ++i) {
        // The lower outline is moved before it is copied, so the upper one starts with the joined
        // vertices directly above.
        moveNearestTwoOntoLine(ed[i].f.rings->head, at, dir);
        upper[i].reset(copyFaldaRings(ed[i].f.rings));
        const double rise = ed[i].f.verticalThickness();
        for (PolygonNode* r = upper[i].get(); r; r = r->next)
            for (VertexNode* v = r->head; v; v = v->next) v->z += rise;
    }
    // The upper faces have a crossing line of their own. Lower faces z = 0.5x and z = 10 - 0.5x
    // meet at x = 10, z = 5; raised by 2 and 4 they meet at x = 12, z = 8. If the raised planes do
    // not cross, the upper outlines stay straight above the lower ones.
    if (outlinePlane(upper[0].get(), p0) && outlinePlane(upper[1].get(), p1) && planesCross(p0, p1, at, dir))
        for (auto& u : upper) moveNearestTwoOntoLine(u.get()->head, at, dir);
    for (int i = 0; i < 2; ++i) {
        CFALDA& f = ed[i].f;
        if (f.hatchMode != 0) {
            if (f.hatchEntity[0] || f.hatchEntity[1]) gcdbEntDel(f.hatchEntity);
            // The rise and the thickness are passed as 0 because the upper rings already include
            // the lift.
            generatePatternHatch(upper[i].get(), f.hatchText, f.hatchAngle, f.hatchScale, 0.0, f.patternName,
                                 f.hatchMode, 0.0);
        }
        // The layer names are rebuilt from the element's name: Tetto gives 3DTetto_L, 3DTetto_S,
        // 3DTetto_I and 2DTetto. They must be set before replaceBlock builds the new block.
        f.sideLayer = "3D" + f.name + "_L";
        f.upperLayer = "3D" + f.name + "_S";
        f.lowerLayer = "3D" + f.name + "_I";
        f.planLayer = "2D" + f.name;
        f.replaceBlock(ed[i].insert, ed[i].level, upper[i].get());
    }
}
