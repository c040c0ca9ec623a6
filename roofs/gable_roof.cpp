// The gable roof (TCAP): two pitches from one eaves side and a point on the opposite eaves, or
// four when small front pitches clip both gable ends; previewed while the points are dragged.
#include <cmath>
#include <string>
#include <vector>

#include "common/geom.h"
#include "common/polygon.h"
#include "host/gced.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "roofs/falda.h"
#include "roofs/outline_input.h"
#include "resources/roofs_dialogs.h"
#include "roofs/roof_dialogs.h"

void cmdTCAP();

inline constexpr const char* kMsgFrontSlopeZero = "\nPendenza delle falde frontali nulla: valore non ammesso.";
inline constexpr const char* kMsgFrontPitchesPastRidge =
    "\nLe falde frontali oltrepasserebbero il colmo: copertura non generata.";

namespace {

const double kTwoPi = 2.0 * gPi;

// Keeps the plan position and replaces the height.
GeomPoint at(const GeomPoint& p, double z) { return {p[0], p[1], z}; }

// Vertex counts and codes of the preview rings before the first drag.
struct SkeletonRing {
    // One edge code per vertex, so the length also sets the vertex count.
    std::vector<int> codes;
};
// The rings must have the order and vertex counts that computeGableRings produces, since the
// preview copies points by position: 4 and 4 without front pitches, else 3, 6, 3 and 6 (front,
// side, front, side).
const std::vector<SkeletonRing>& skeletonOf(bool front)
{
    static const std::vector<SkeletonRing> two = {{{1, 1, 0, 1}}, {{1, 1, 1, 1}}};
    static const std::vector<SkeletonRing> four = {
        {{1, 1, 1}}, {{1, 1, 0, 1, 0, 1}}, {{1, 1, 1}}, {{1, 1, 0, 0, 0, 1}}};
    return front ? four : two;
}

} // namespace

bool computeGableRings(const GableParameters& g, const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& p3,
                       GableRings& out)
{
    // Heights of the picked points are dropped; all heights come from the parameters.
    GeomPoint A = at(p1, 0), B = at(p2, 0);
    const GeomPoint C = at(p3, 0);
    if (getDistance2d(A, B) < kGeomEpsilon) return false;
    const GeomPoint X = projectPointOnLine2d(C, A, B);
    const double D = getDistance2d(X, C);
    double sweep = getAngle2d(X, C) - getAngle2d(A, B);
    // C lies square to the side, so the angle is 90 degrees with the opposite eaves on the left
    // and 270 on the right. After the swap below, the rest can assume the left.
    if (sweep < 0) sweep += kTwoPi;
    // The opposite eaves on the right: the side is taken the other way round.
    if (D > kGeomEpsilon && std::fabs(sweep - gPi / 2) > gTolerance) std::swap(A, B);
    const double theta = getAngle2d(A, B);
    // A third point on the side's own line gives no direction, so the left is taken and the width
    // comes from the overhangs alone.
    const double phi = D > kGeomEpsilon ? getAngle2d(X, C) : theta + gPi / 2;
    const double o = g.overhang, f = g.frontOverhang;
    const double W = D + 2 * o;
    // With the height given at the wall, the eaves lie lower by the fall over the overhang: 300 at
    // the wall, slope 30 and overhang 50 give 285.
    const double zE = g.heightAtWall ? g.eavesHeight - g.slope * o / 100.0 : g.eavesHeight;
    // Slope is a percentage and the ridge lies at half the width, hence 200. A depth of 800 with
    // overhangs of 50 makes W 900, and slope 30 a rise of 135.
    const double r = g.slope * W / 200.0;
    const double zR = zE + r;
    const GeomPoint A1 = at(getPolarPoint(getPolarPoint(A, phi + gPi, o), theta + gPi, f), zE);
    const GeomPoint B1 = at(getPolarPoint(getPolarPoint(B, phi + gPi, o), theta, f), zE);
    const GeomPoint C1 = getPolarPoint(B1, phi, W);
    const GeomPoint D1 = getPolarPoint(A1, phi, W);
    out = GableRings{};
    if (!g.frontPitches) {
        const GeomPoint RA = at(getPolarPoint(A1, phi, W / 2), zR);
        const GeomPoint RB = at(getPolarPoint(B1, phi, W / 2), zR);
        out.rings = {{A1, B1, RB, RA}, {C1, D1, RA, RB}};
        return true;
    }
    int kind = 0;
    double e;
    if (g.imposeFrontWidth) {
        // Height of the front pitch below the ridge, found by similar triangles: a front width of
        // 300 on W = 900 with rise 135 gives 45. In the other branch the height of the clip is
        // given, and e is what remains up to the ridge.
        e = W > 0 ? r * g.frontWidth / W : 0.0;
        if (e > r) kind = 1;
    } else {
        e = zE + r - g.frontHeight;
        if (e > r) kind = 2;
    }
    const bool flatFront = std::fabs(g.frontSlope) < kGeomEpsilon;
    const double c = flatFront ? 0.0 : e * 100.0 / g.frontSlope;
    // The front pitches run c inwards from both gables; beyond half the ridge length each, they
    // would overlap.
    if (kind == 0 && 2 * c > getDistance2d(A1, B1)) kind = 3;
    out.clipKind = kind;
    if (kind == 0) {
        // Past the ridge (a negative clip) or without a rise to clip: nothing sensible to build.
        out.unfit = flatFront || c < 0 || r <= kGeomEpsilon;
        const GeomPoint QA = at(getPolarPoint(getPolarPoint(A1, phi, W / 2), theta, c), zR);
        const GeomPoint QB = at(getPolarPoint(getPolarPoint(B1, phi, W / 2), theta + gPi, c), zR);
        // Distance from the eaves to the clip, measured across the roof. With W = 900, r = 135 and
        // e = 45 it is 300 on both sides, which leaves the front width of 300.
        const double d = r > kGeomEpsilon ? (r - e) * (W / 2) / r : 0.0;
        const double zC = zR - e;
        const GeomPoint EA = at(getPolarPoint(A1, phi, d), zC);
        const GeomPoint FA = at(getPolarPoint(D1, phi + gPi, d), zC);
        const GeomPoint EB = at(getPolarPoint(B1, phi, d), zC);
        const GeomPoint FB = at(getPolarPoint(C1, phi + gPi, d), zC);
        // Neighbouring pitches use the very same points, so their common edges meet exactly.
        out.rings = {{EA, QA, FA}, {A1, B1, EB, QB, QA, EA}, {FB, QB, EB}, {C1, D1, FA, QA, QB, FB}};
        return true;
    }
    // When the front pitches do not fit, the inner points collapse to the centre at eaves height.
    // The vertex counts stay the same, so the preview can still copy the rings, and clipKind tells
    // the reason.
    const GeomPoint M = at(getMidpoint(A1, C1), zE);
    out.rings = {{M, M, M}, {A1, B1, M, M, M, M}, {M, M, M}, {C1, D1, M, M, M, M}};
    return true;
}

void AJIG_COP::buildGableSkeleton()
{
    // Needs gable.frontPitches to be set beforehand, as it selects the skeleton. The zero
    // coordinates are replaced at the first preview update.
    planeMode = OutlinePlaneMode::Gable;
    freePolygonList(rings);
    rings = nullptr;
    PolygonNode* tail = nullptr;
    int index = 0;
    for (const SkeletonRing& s : skeletonOf(gable.frontPitches)) {
        VertexNode* ring = nullptr;
        for (int code : s.codes) setRingIndex(appendVertex(&ring, 0.0, 0.0, 0.0, code, nullptr, 0), index);
        appendRing(rings, tail, ring);
        ++index;
    }
    // The preview shares the list instead of copying it, so later changes to the vertices show
    // without linking it again.
    if (preview) preview->rings = rings;
}

void AJIG_COP::updateGablePreview()
{
    using namespace outline_mode;
    const double u = storeyUnitFactor();
    if (inputMode == kGableFirst) p2 = p1 + OdGeVector3d(200.0 * u, 0, 0);
    if (inputMode == kGableFirst || inputMode == kGableSecond) {
        const GeomPoint q = getPolarPoint({p2.x, p2.y, p2.z}, getAngle2d({p1.x, p1.y, 0}, {p2.x, p2.y, 0}) + gPi / 2,
                                          100.0 * u);
        p3 = OdGePoint3d(q[0], q[1], q[2]);
    }
    GableRings g;
    // With coinciding side points the rings, clipKind and gableUnfit keep their last values.
    if (!computeGableRings(gable, {p1.x, p1.y, p1.z}, {p2.x, p2.y, p2.z}, {p3.x, p3.y, p3.z}, g)) return;
    clipKind = g.clipKind;
    gableUnfit = g.unfit;
    size_t i = 0;
    for (PolygonNode* r = rings; r && i < g.rings.size(); r = r->next, ++i) {
        size_t k = 0;
        for (VertexNode* v = r->head; v && k < g.rings[i].size(); v = v->next, ++k) {
            v->x = g.rings[i][k][0];
            v->y = g.rings[i][k][1];
            v->z = g.rings[i][k][2];
            // The codes set here affect the preview alone; cmdTCAP gives all edges of the final
            // elements the visible code.
            if (gable.frontPitches && i == 1 && g.clipKind != 0)
                v->edge = 0;
            else if (gable.frontPitches && i <= 1)
                v->edge = 1;
        }
    }
}

bool AJIG_COP::update()
{
    using namespace outline_mode;
    if (inputMode == kGableFirst || inputMode == kGableSecond || inputMode == kGableOpposite) updateGablePreview();
    return true;
}

void cmdTCAP()
{
    using namespace roof_items;
    CDlgTCAP dlg;
    {
        CResourceScope scope(roofsResourceModule());
        dlg.loadFromSettings();
        // Cancelling the dialog leaves the settings unsaved and creates nothing.
        if (dlg.DoModal() != IDOK) return;
        dlg.saveToSettings();
    }
    const double slope = getSetupRealOr(kSlope, 0.0);
    CFALDA f;
    f.patternName = getSetupStringOr(kPatternRoof, "");
    f.name = getSetupStringOr(kLayerRoof, "");
    int hatch = 0, plan = 0, snap = 0, atWall = 0, front = 0, width = 0;
    getSetupShort(kHatch, hatch);
    getSetupShort(kPlan2d, plan);
    getSetupShort(kSnap, snap);
    getSetupShort(kHeightAtWall, atWall);
    getSetupShort(kFrontPitches, front);
    getSetupShort(kImposeFrontWidth, width);
    f.hatchOnCreation = hatch > 0;
    f.thickness = getSetupRealOr(kThicknessRoof, 0.0);
    f.hatchAngle = getSetupRealOr(kAngleRoof, 0.0);
    // The element takes its slope in degrees, the gable parameters in percent: 100 becomes 45
    // degrees.
    f.slope = std::atan(slope / 100.0) * 180.0 / gPi;
    f.hatchScale = getPrintScaleFactor(8);
    f.flag2 = plan > 0;
    f.sideKey = key_nes;

    AJIG_COP jig;
    GableParameters& g = jig.gable;
    g.overhang = getSetupRealOr(kOverhang, 0.0);
    g.frontOverhang = getSetupRealOr(kFrontOverhang, 0.0);
    g.eavesHeight = getSetupRealOr(kEavesHeight, 0.0);
    g.slope = slope;
    g.heightAtWall = atWall != 0;
    g.frontPitches = front != 0;
    g.imposeFrontWidth = width != 0;
    g.frontWidth = getSetupRealOr(kFrontWidth, 0.0);
    g.frontHeight = getSetupRealOr(kFrontHeight, 0.0);
    g.frontSlope = getSetupRealOr(kFrontSlope, 0.0);
    // The run of a front pitch is its height divided by this slope, so zero is refused before any
    // point is asked for.
    if (g.frontPitches && std::fabs(g.frontSlope) < kGeomEpsilon) {
        gcutPrintf("%s", kMsgFrontSlopeZero);
        return;
    }
    jig.slope = slope;
    jig.overhang = g.overhang;
    jig.eavesHeight = g.eavesHeight;
    jig.heightAtWall = g.heightAtWall;
    if (snap > 0) jig.snapToEndPoints();
    jig.buildGableSkeleton();

    using namespace outline_mode;
    const std::pair<int, const char*> picks[] = {
        {kGableFirst, "\nPrimo estremo di un lato gronda:"},
        {kGableSecond, "\nSecondo estremo dello stesso lato gronda:"},
        {kGableOpposite, "\nSelezionare un punto sulla gronda opposta:"},
    };
    for (const auto& [mode, prompt] : picks) {
        jig.inputMode = mode;
        jig.setDispPrompt("%s", prompt);
        jig.drag();
        // A mode changed during the drag means that the input was broken off; nothing has been
        // created yet.
        if (jig.inputMode != mode) return;
        // A point given where the last one was is no new value to the host: the preview is
        // brought up to date here all the same.
        jig.updateGablePreview();
    }
    // Ends the sharing set up by buildGableSkeleton before the loop below replaces ring heads and
    // frees vertices.
    jig.preview->rings = nullptr;
    // Tested before gableUnfit, which is not updated while the two points coincide.
    if (getDistance2d({jig.p1.x, jig.p1.y, 0}, {jig.p2.x, jig.p2.y, 0}) < kGeomEpsilon) {
        gcutPrintf("\n%s", "I due estremi del lato gronda coincidono.");
        return;
    }
    if (jig.gableUnfit) {
        gcutPrintf("%s", kMsgFrontPitchesPastRidge);
        return;
    }
    for (PolygonNode* r = jig.rings; r; r = r->next) {
        r->head = removeShortEdges(r->head, gTolerance);
        // Pitches that shrank to a point or a line, such as the collapsed front triangles, produce
        // no element.
        if (countListNodes(r->head) < 3) continue;
        VertexNode* ring = nullptr;
        // The ring is copied with index 0, because each pitch becomes an element of its own with
        // this ring as its outline.
        for (const VertexNode* v = r->head; v; v = v->next)
            setRingIndex(appendVertex(&ring, v->x, v->y, v->z, kFaldaEdgeVisible, nullptr, 0), 0);
        // Frees the previous pitch's ring; the other fields of f serve all pitches unchanged.
        freePolygonList(f.rings);
        f.rings = newPolygonNode(ring);
        ads_name insert;
        createFaldaElement(f, insert);
    }
}
