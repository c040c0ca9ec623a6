// The commands that build roof elements from an outline: slabs (SOLAIO), profile elements
// (PROFZ), single pitches (T3D) and hip roofs (TPAD).
#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/layerutil.h"
#include "common/polygon.h"
#include "host/gced.h"
#include "host/statusbar.h"
#include "projectdata/hatch_service.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storey_layers.h"
#include "resources/roofs_dialogs.h"
#include "roofs/falda.h"
#include "roofs/hip_solver.h"
#include "roofs/outline_input.h"
#include "roofs/roof_dialogs.h"

void cmdSOLAIO();
void cmdPROFZ();
void cmdT3D();
void cmdTPAD();

namespace {

using namespace roof_items;

// The value starts at the fallback and is handed to the getter, so a getter that leaves it alone
// yields the fallback. The two helpers below work alike, starting from 0 and from an empty string.
double real(int item, double fallback = 0.0)
{
    double v = fallback;
    getSetupReal(item, v);
    return v;
}

int flag(int item)
{
    int v = 0;
    getSetupShort(item, v);
    return v;
}

std::string text(int item)
{
    std::string v;
    getSetupString(item, v);
    return v;
}

// Settings hold the slope as rise per hundred, while CFALDA takes an angle: 100 percent becomes 45
// degrees, 30 percent about 16.7.
double slopeDegrees(double percent) { return std::atan(percent / 100.0) * 180.0 / gPi; }

// Runs an option dialog as a round trip through the settings: load, show, and write back only
// after IDOK. The builders then read their values from the settings rather than from the dialog,
// so they must run after this returns true. On cancel nothing is saved.
template <class Dialog>
bool showOptions(Dialog& dlg)
{
    // The scope lasts until the function returns, so it covers DoModal as well as the load and
    // save steps.
    CResourceScope scope(roofsResourceModule());
    dlg.loadFromSettings();
    if (dlg.DoModal() != IDOK) return false;
    dlg.saveToSettings();
    return true;
}

// A picked outline as the jig's first ring at the element's height, then a hole to come.
void startWithOutline(AJIG_COP& jig, VertexNode* ring)
{
    // Arc chords keep their mark because it carries the curve, while every other edge value is
    // reset to visible. The z of the picked vertices is overwritten, so the outline ends up flat
    // whatever height it was drawn at.
    for (VertexNode* v = ring; v; v = v->next) {
        v->z = jig.eavesHeight + jig.levelOffset;
        v->edge = v->edge == kFaldaArcChord ? kFaldaArcChord : kFaldaEdgeVisible;
        v->index = 0;
        setRingIndex(v, 0);
    }
    jig.rings = newPolygonNode(ring);
    // Ring 0 is the picked outline, so input resumes at ring 1 in hole mode and the user is never
    // asked for outer vertices.
    jig.ringIndex = 1;
    jig.startRing();
    jig.inputMode = outline_mode::kHole;
}

// Slabs and profile elements: one command shape, two option sets.
void buildHorizontalElement(bool profile)
{
    int choice = 0;
    CFALDA f;
    double underside = 0;
    if (profile) {
        CDlgSimilSolaio dlg;
        if (!showOptions(dlg) || dlg.getChoice() == 2) return;
        // The two dialogs number their buttons differently. Here 0 is typed points, 1 an existing
        // contour and 2 cancel, so 1 is mapped to 2, the contour value that the slab dialog uses.
        // The code below can then treat both alike, with 1 left for the outer perimeter.
        choice = dlg.getChoice() == 0 ? 0 : 2;
        f.name = text(kLayerSimil);
        f.thickness = real(kThicknessSimil);
        underside = real(kBaseSimil);
        f.smoothArcs = flag(kSmoothSimil) != 0;
        f.hatchOnCreation = flag(kHatchSimil) != 0;
        f.patternName = text(kPatternSimil);
        f.hatchAngle = real(kAngleSimil);
        f.hatchScale = real(kScaleSimil);
        f.flag1 = flag(kLinkSimil) != 0;
        f.flag2 = flag(kPlan2dSimil) != 0;
        f.flag4 = f.flag8 = f.flag16 = true;
    } else {
        CDlgSolaio dlg;
        if (!showOptions(dlg) || dlg.getChoice() == 3) return;
        choice = dlg.getChoice();
        f.name = text(kLayerSolaio);
        f.thickness = real(kThicknessSolaio);
        underside = real(kUnderside);
        f.smoothArcs = flag(kSmoothArcs) != 0;
        f.hatchOnCreation = flag(kHatch) != 0;
        f.patternName = text(kPatternSolaio);
        f.hatchAngle = real(kAngleSolaio);
        f.hatchScale = getPrintScaleFactor(7);
        f.flag1 = flag(kLinkSolaio) != 0;
        f.flag2 = flag(kPlan2d) != 0;
    }
    f.sideKey = key_nes;
    // Only an element linked to the storey takes the floor level; otherwise its height is
    // absolute. With a level of 300 and an underside of -20, the linked outline lies at 280 and
    // the unlinked one at -20.
    const double level = f.flag1 ? real(kSetupSQPAV) : 0.0;

    AJIG_COP jig;
    jig.planeMode = profile ? OutlinePlaneMode::Profile : OutlinePlaneMode::Slab;
    jig.eavesHeight = level + underside;
    // Must agree with the hole prompt below: Oggetto is offered for slabs and not for profile
    // elements.
    jig.objectKeyword = !profile;
    if (!profile && flag(kSnap) > 0) jig.snapToEndPoints();
    // The order is fixed by position: first outer vertex, further outer vertices, first hole
    // vertex, further hole vertices, and the request to select a closed object. The %d takes the
    // vertex number.
    const RingInputPrompts prompts = {
        profile ? "\nSpecificare il primo vertice oppure [Invisibile]:" : "\nSpecificare il primo vertice solaio o [Invisibile]:",
        "\nSpecificare il vertice numero %d [Invisibile/Annulla]:",
        profile ? "\nSpecificare il primo vertice di foratura [Contorno/Invisibile]:"
                : "\nSpecificare il primo vertice di foratura [Contorno/Invisibile/Oggetto]:",
        "\nSpecificare il punto vertice %d o invio per terminare [Invisibile/Annulla]:",
        "\nSelezionare un contorno chiuso per la foratura del solaio:",
    };
    if (choice == 0) {
        jig.inputMode = outline_mode::kOutline;
        jig.startRing();
    } else {
        VertexNode* ring = choice == 1 ? pickOuterPerimeter(1, -1)
                                       : pickClosedOutline(profile ? "\nSelezionare il contorno chiuso esterno:"
                                                                   : "\nSelezionare un contorno chiuso esterno del solaio:",
                                                           0, 3);
        if (!ring) return;
        startWithOutline(jig, ring);
    }
    // A ring with fewer than three vertices encloses no area, so the command ends before anything
    // is created.
    if (!runRingInput(jig, prompts) || !jig.rings || countListNodes(jig.rings->head) < 3) return;

    f.rings = copyFaldaRings(jig.rings);
    FaldaCreation how;
    how.level = level;
    how.ifcClass = profile ? 16 : 2;
    how.ifcName = profile ? "Marciapiede" : "Solaio";
    how.hatchMode = profile ? kHatchProfile : kHatchHorizontalElement;
    how.layersFromName = profile;
    // The hatch layer is named only for linked elements. A slab called A gives 3DA_H and a profile
    // element called A gives A_H, before the storey naming is applied with the level.
    if (f.flag1) {
        how.hatchLayer = profile ? f.name + "_H" : "3D" + f.name + "_H";
        getStoreyLayerName(how.hatchLayer, level);
    }
    ads_name insert;
    createFaldaElement(f, how, insert);
}

// One pitch: outline, openings, plane. True when a pitch was made.
bool buildSinglePitch()
{
    AJIG_COP jig;
    jig.planeMode = OutlinePlaneMode::SinglePitch;
    jig.inputMode = outline_mode::kOutline;
    CFALDA f;
    f.patternName = text(kPatternRoof);
    f.hatchOnCreation = flag(kHatch) > 0;
    f.name = text(kLayerRoof);
    f.thickness = real(kThicknessRoof);
    f.hatchAngle = real(kAngleRoof);
    const double slope = real(kSlope);
    // The slope is used in two units here: the element stores degrees, while the jig and
    // definePitchPlane receive the percentage as read.
    f.slope = slopeDegrees(slope);
    f.sideKey = flag(kSmoothArcs);
    f.hatchScale = getPrintScaleFactor(8);
    f.flag2 = flag(kPlan2d) > 0;
    jig.imposedSlope = flag(kImposedSlope) > 0;
    jig.slope = slope;
    if (flag(kSnap) > 0) jig.snapToEndPoints();
    jig.startRing();
    const RingInputPrompts prompts = {
        "\nSpecificare il primo vertice della falda o [Invisibile]:",
        "\nSpecificare il vertice numero %d [Invisibile/Annulla]:",
        "\nSpecificare il primo vertice di foratura o invio per terminare [Contorno/Invisibile/Oggetto]:",
        "\nSpecificare il vertice numero %d [Invisibile/Annulla]:",
        "\nSelezionare un contorno chiuso per la foratura della falda:",
    };
    // Returning false also ends the loop in cmdT3D, so finishing without a usable outline is how
    // the user leaves the command.
    if (!runRingInput(jig, prompts) || !jig.rings || countListNodes(jig.rings->head) < 3) return false;
    // The plane is defined before the rings are copied, so that the element receives the vertices
    // as this step leaves them.
    if (!jig.definePitchPlane(slope)) return false;
    f.rings = copyFaldaRings(jig.rings);
    ads_name insert;
    createFaldaElement(f, insert);
    return true;
}

// The host's side of the solver: Escape, the status-bar meter and the command line.
class HostSolverMonitor final : public hiproof::SolverMonitor {
public:
    bool pollUserBreak() override { return gcedUsrBrk() != 0; }
    void meterStart(const char* label, int range) override { gcedSetStatusBarProgressMeter(label, 0, range); }
    void meterPosition(int position) override { gcedSetStatusBarProgressMeterPos(position); }
    void meterEnd() override { gcedRestoreStatusBar(); }
    void message(const char* text) override { gcutPrintf("\n%s", text); }
};

// The hip roof's vertices, typed one by one.
VertexNode* inputHipVertices(AJIG_COP& jig)
{
    using namespace outline_mode;
    jig.inputMode = kHipVertex;
    jig.startRing();
    for (;;) {
        if (jig.vertexNumber == 1)
            jig.setDispPrompt("%s", "\nSpecificare il primo vertice della copertura a padiglione:");
        else
            jig.setDispPrompt("\nSpecificare il vertice numero %d o [Annulla]:", jig.vertexNumber);
        jig.drag();
        // drag() reports its outcome through inputMode, the same field that selects the mode for
        // the next drag. That is why the undo branch must set it back to kHipVertex before the
        // loop goes round.
        const int outcome = jig.inputMode;
        if (outcome == kHipVertex) {
            jig.placeVertex();
        } else if (outcome == kUndo) {
            jig.inputMode = kHipVertex;
            jig.takeBackVertex();
        } else if (outcome == kEnd) {
            // The vertex still following the cursor was never confirmed, so it is dropped before
            // the ring is handed over.
            jig.dropFloatingVertex();
            if (!jig.rings) return nullptr;
            VertexNode* ring = jig.rings->head;
            // Detaching the head passes the vertices to the caller, which puts them in an
            // OwnedVertexList. Left attached, the same list would be held in two places.
            jig.rings->head = nullptr;
            return ring;
        } else {
            return nullptr;
        }
    }
}

// The eaves corners: each vertex's two edges offset outwards by o, intersected; between
// collinear edges the vertex moved by o outwards, on the common offset line.
std::vector<hiproof::Pt> eavesCorners(const VertexNode* ring, double overhang, double z)
{
    std::vector<hiproof::Pt> v;
    for (const VertexNode* p = ring; p; p = p->next) v.push_back({p->x, p->y, z});
    const size_t n = v.size();
    std::vector<hiproof::Pt> out;
    // Shifts an edge to the right of its direction of travel, which is outside only for a
    // counterclockwise ring. The division needs edges of non-zero length, so cmdTPAD removes short
    // edges and fixes the winding first.
    auto rightOf = [overhang](const hiproof::Pt& a, const hiproof::Pt& b, hiproof::Pt& a2, hiproof::Pt& b2) {
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = (b.y - a.y) / len * overhang, ny = -(b.x - a.x) / len * overhang;
        a2 = {a.x + nx, a.y + ny, a.z};
        b2 = {b.x + nx, b.y + ny, b.z};
    };
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero at the
        // first vertex.
        const hiproof::Pt& u = v[(i + n - 1) % n];
        const hiproof::Pt& p = v[i];
        const hiproof::Pt& w = v[(i + 1) % n];
        hiproof::Pt a1, a2, b1, b2;
        rightOf(p, w, a1, a2);
        rightOf(u, p, b1, b2);
        const GeomPoint d1{a1.x, a1.y, 0}, d2{a2.x, a2.y, 0}, e1{b1.x, b1.y, 0}, e2{b2.x, b2.y, 0};
        GeomPoint k;
        // For a counterclockwise square with a corner at (0,0) and an overhang of 50, the two
        // shifted edges lie on y = -50 and x = -50 and meet at (-50,-50). Collinear edges have no
        // single crossing, hence the fallback to the shifted vertex.
        if (intersectInfiniteLines(d1, d2, e1, e2, k))
            out.push_back({k[0], k[1], z});
        else
            out.push_back({a1.x, a1.y, z});
    }
    return out;
}

} // namespace

void cmdSOLAIO() { buildHorizontalElement(false); }

void cmdPROFZ() { buildHorizontalElement(true); }

void cmdT3D()
{
    CDlgT3D dlg;
    if (!showOptions(dlg)) return;
    // The dialog is shown once, then pitches are drawn one after another with the same settings
    // until buildSinglePitch returns false.
    while (buildSinglePitch()) {}
}

void cmdTPAD()
{
    CDlgTPAD dlg;
    if (!showOptions(dlg) || dlg.outlineSource() == 3) return;
    CFALDA f;
    f.patternName = text(kPatternRoof);
    f.name = text(kLayerRoof);
    f.hatchOnCreation = flag(kHatch) > 0;
    f.thickness = real(kThicknessRoof);
    f.hatchAngle = real(kAngleRoof);
    const double s = real(kSlope);
    f.slope = slopeDegrees(s);
    f.hatchScale = getPrintScaleFactor(8);
    f.flag2 = flag(kPlan2d) > 0;
    f.sideKey = key_nes;
    AJIG_COP jig;
    jig.planeMode = OutlinePlaneMode::HipRoof;
    jig.eavesHeight = real(kEavesHeight);
    jig.overhang = real(kOverhang);
    jig.slope = s;
    jig.heightAtWall = flag(kHeightAtWall) != 0;
    if (flag(kSnap) > 0) jig.snapToEndPoints();

    OwnedVertexList ring;
    switch (dlg.outlineSource()) {
    case 0:
        ring.reset(inputHipVertices(jig));
        break;
    case 1:
        ring.reset(pickOuterPerimeter(5, -1));
        break;
    default:
        ring.reset(pickClosedOutline("\nSelezionare un contorno chiuso per la copertura a padiglione:", 5, 3));
        break;
    }
    if (!ring) return;
    // release() gives up ownership before the call, because the function may drop nodes, including
    // the head, and return a different one. The winding step further down follows the same
    // pattern.
    ring.reset(removeShortEdges(ring.release(), gTolerance));
    const int n = countListNodes(ring.get());
    if (n <= 2) {
        gcutPrintf("\n%s", "Numero punti non sufficienti");
        return;
    }
    // Together with the test above this admits 3 to 23 vertices, counted after short edges have
    // been removed.
    if (n >= 24) {
        gcutPrintf("\n%d:%s", n, "Numero punti eccessivo.");
        return;
    }
    int reversed = 0;
    ring.reset(forcePolygonWinding(1, ring.release(), &reversed));
    // A height given at the wall is carried down the slope to the eaves line. With height 300,
    // slope 30 percent and overhang 50, the eaves lie at 300 - 30 * 50 / 100 = 285. A height given
    // at the eaves is used as it stands.
    const double zE = jig.heightAtWall ? jig.eavesHeight - s * jig.overhang / 100.0 : jig.eavesHeight;
    std::vector<hiproof::Pt> corners = eavesCorners(ring.get(), jig.overhang, zE);
    // The solver works on the normalised polygon, so norm must be kept until each resulting point
    // has been mapped back to drawing coordinates below.
    const hiproof::Normalisation norm = hiproof::normaliseEavesPolygon(corners);

    HostSolverMonitor monitor;
    std::vector<hiproof::Pitch> pitches;
    const hiproof::SolveOutcome outcome = jig.solver.solve(corners, s, gTolerance, &monitor, pitches);
    switch (outcome) {
    case hiproof::SolveOutcome::ParallelPlane:
        return;
    case hiproof::SolveOutcome::Interrupted:
        gcutPrintf("\n%s", hiproof::kMsgRoofInterrupted);
        return;
    case hiproof::SolveOutcome::TooManyRemoved:
        gcutPrintf("\n%s", hiproof::kMsgTooManyRemoved);
        return;
    case hiproof::SolveOutcome::TooManyAlignments:
        gcutPrintf("\n%s", hiproof::kMsgTooManyAlignments);
        return;
    case hiproof::SolveOutcome::Solved:
        break;
    }
    for (const hiproof::Pitch& p : pitches) {
        VertexNode* r = nullptr;
        for (const hiproof::Pt& q : p.ring) {
            const hiproof::Pt w = norm.back(q);
            VertexNode* v = appendVertex(&r, w.x, w.y, w.z, kFaldaEdgeVisible, nullptr, 0);
            setRingIndex(v, 0);
        }
        // One CFALDA serves the whole roof: thickness, layer and hatch stay the same and only the
        // ring changes. The previous pitch's ring is freed before the new one replaces it.
        freePolygonList(f.rings);
        f.rings = newPolygonNode(r);
        ads_name insert;
        createFaldaElement(f, insert);
    }
    jig.solver.freeSolverPlanes();
}
