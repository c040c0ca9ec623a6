/*
 * Draws plain LINEs in two ways. The cutting commands ask for a height above the floor, intersect
 * the covering planes with the horizontal plane at that height and write a LINE per chord found;
 * the plane list handed over by the service is freed here afterwards. The chain commands prepare a
 * layer and pass it to a recursive prompt loop in which a recursion level holds one drawn line, so
 * the call stack itself is the undo history. Both ways share the floor level read from the setup
 * and the same LINE writer.
 */
#include "walls/facade/functional_lines.h"

#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/service_registry.h"
#include "common/textline.h"
#include "ge/OdGe.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_prompt.h"
#include "projectdata/wallutil.h"
#include "resources/walls_dialogs.h"
#include "walls/facade/facciate.h"
#include "walls/faces/layer_pickers.h"
#include "walls/faces/wall_ids.h"
#include "walls/faces/wall_thresholds.h"
#include "walls/services/covering_planes_service.h"

namespace {

constexpr const char* kNoCovering = "\nNel disegno non ci sono elementi di copertura validi";
// Setup item numbers: 69 sizes the snap window, 188 holds the layer name for LTETTI, 189 and 190
// the default heights of LTETTI and TLFUN, which are stored back when the user enters a new one.
constexpr int kSetupMDPLINESTART = 69;
constexpr int kSetupSETCOP_LAYERCOSTR = 188;
constexpr int kSetupSETCOP_ALTLCOSTR = 189;
constexpr int kSetupSETCOP_ALTQLFUN = 190;

// A wall LINE passes in both modes; a LINE that merely lies on `layer` passes when wallsOnly is
// false. The second case also admits lines the running chain has already drawn, since they are
// made on that layer.
bool isSuitableLine(const ads_name e, const std::string& layer, double level, bool wallsOnly)
{
    double at = level;
    if (checkWallEntity(e, "LINE", false, at, true, false)) return true;
    return !wallsOnly && checkEntityTypeAndLayer(e, "LINE", layer, false);
}

// TLFUN and LTETTI: the chords of the covering elements at `height` above the floor, as LINEs at
// the floor level or at the cut height.
void drawCoveringCuts(const char* prompt, int heightItem, const std::string& layerBase, bool storeySuffix,
                      bool atCutHeight)
{
    const double level = getSetupRealOr(kSetupSQPAV, 0.0);
    double height = 0.0;
    // RTNORM brings a height to remember as the next default, RTNONE goes on with the height this
    // call left in the variable, and other results end the command before anything is drawn.
    const int st = getDistanceWithSetupDefault(height, prompt, heightItem);
    if (st == RTNORM)
        setSetupReal(heightItem, height);
    else if (st != RTNONE)
        return;
    // With the floor at 300 and a height of 150 the cut runs at z 450; TLFUN then draws its lines
    // at 300, LTETTI at 450.
    const double z = level + height;
    CoveringPlanesService* roofs = findService<CoveringPlanesService>();
    FaldaPlane* planes = roofs ? roofs->collectCoveringPlanesAbove(z, false, false, true, true) : nullptr;
    if (!planes) {
        gcutPrintf("%s", kNoCovering);
        return;
    }
    // The layer is prepared after planes are known to exist, so a run without coverings ends
    // before this call.
    const std::string layer = ensureCommandLayer(layerBase, storeySuffix, level, false);
    int made = 0;
    for (const FaldaPlane* p = planes; p; p = p->next) {
        GeomPoint a, b;
        // An element that the plane misses, or touches in a single point, has no chord and is
        // passed over.
        if (!cutPlaneWithElement(z, *p, a.data(), b.data())) continue;
        a[2] = b[2] = atCutHeight ? z : level;
        ads_name e;
        made += makeChainLine(e, a, b, layer) ? 1 : 0;
    }
    freeFaldaPlaneList(planes);
    if (made == 0) gcutPrintf("%s", kNoCovering);
}

} // namespace

FaldaPlane* freeFaldaPlaneList(FaldaPlane* head) { return freeVertexList(head); }

bool cutPlaneWithElement(double height, const FaldaPlane& element, double* start, double* end)
{
    // The line where the planes meet runs along n x (0, 0, 1) at z = height.
    const double a = element.a, b = element.b, c = element.c, d = element.d;
    // Squared length of the horizontal part of the normal. It is the divisor of k below, so a
    // level element, where it is close to zero, has to leave first.
    const double h2 = a * a + b * b;
    if (std::sqrt(h2) <= gTol.equalVector()) return false; // a horizontal element
    // Puts l0 on both planes. For a = -0.6, b = 0, c = 0.8, d = 0 and height 3: h2 = 0.36, k =
    // -2.4 / 0.36 = -6.67, so x = a * k = 4, and the element's z there is 0.75 * 4 = 3.
    const double k = -(d + c * height) / h2;
    const GeomPoint l0{a * k, b * k, height};
    const GeomPoint l1{l0[0] - b, l0[1] + a, height};
    bool haveA = false, haveB = false;
    GeomPoint A{}, B{};
    for (const VertexNode* v = element.outline; v; v = v->next) {
        // The outline does not repeat its first vertex, so the last one is joined back to the
        // head.
        const VertexNode* w = v->next ? v->next : element.outline;
        GeomPoint x;
        if (!intersectInfiniteLines(l0, l1, v->pt, w->pt, x)) continue;
        x[2] = height;
        if (!isPointOnSegment(x, v->pt, w->pt)) continue;
        if (!haveA) {
            A = x;
            haveA = true;
        } else if (!haveB) {
            // A line through an outline vertex meets both edges that share it; without this test
            // the same point would serve as both ends.
            if (arePointsCoincident(x, A, 1)) continue;
            B = x;
            haveB = true;
        } else {
            // A further crossing replaces the end it is nearer to, provided that lengthens the
            // chord. With A at 0 and B at 4, a crossing at 10 has da 10, db 6, ab 4 and becomes B;
            // one at 3 changes nothing.
            const double da = getDistance3d(x, A), db = getDistance3d(x, B), ab = getDistance3d(A, B);
            if (db < da && da > ab)
                B = x;
            else if (da < db && db > ab)
                A = x;
        }
    }
    // Fewer than two distinct crossings: start and end have not been written, so the caller must
    // not read them after false.
    if (!haveB) return false;
    copyPoint(start, A);
    copyPoint(end, B);
    return true;
}

bool makeChainLine(ads_name entity, const GeomPoint& start, const GeomPoint& end, const std::string& layer)
{
    // The entity name is fetched as the last entity of the drawing, so the fetch must directly
    // follow the make. It is meaningful when the function returns true.
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 10, start.data(), 11, end.data(), 39, 0.0, RTNONE));
    return gcdbEntMake(l.get()) == RTNORM && gcdbEntLast(entity) == RTNORM;
}

int pickWallOrFunctionalLine(const std::string& layer, ads_name entity, double* point, double level, bool wallsOnly)
{
    const char* prompt =
        wallsOnly ? "\nSelezionare una linea dei muri:" : "\nSelezionare una linea dei muri o una linea funzionale:";
    const char* refusal = wallsOnly ? "\nL'entità non è una linea o non appartiene ai muri."
                                    : "\nL'entità non è una linea o non appartiene ai muri e alle linee funzionali";
    for (;;) {
        const int st = gcedEntSel(prompt, entity, point);
        if (st == RTNORM) {
            if (isSuitableLine(entity, layer, level, wallsOnly)) return RTNORM;
            gcutPrintf("%s", refusal);
            continue;
        }
        // A missed pick and a cancel both arrive as RTERROR, and ERRNO tells them apart.
        if (st == RTERROR && getSetIntSysVar("ERRNO", -1) == 7) continue; // a miss asks again
        return RTCAN;
    }
}

int snapPointToSingleLine(GeomPoint& point, const std::string& layer, double level, bool wallsOnly)
{
    GeomPoint c1, c2;
    // With the fallback of 30.0 and a share of 0.3, the window size passed is 9 drawing units.
    crossingWindowAround(point, kAtWallLineShare * getSetupRealOr(kSetupMDPLINESTART, 30.0), c1, c2);
    ads_name ss;
    if (gcedSSGet("_C", c1.data(), c2.data(), nullptr, ss) != RTNORM) return RTCAN;
    int count = 0;
    GeomPoint a{}, b{};
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        // Once two suitable lines are counted the result is already ambiguous, so the rest are not
        // checked. The end points are kept from the first one.
        if (count > 1 || !isSuitableLine(e, layer, level, wallsOnly)) return;
        if (++count == 1) readLineEntity(e, a.data(), b.data());
    });
    if (count != 1) return RTCAN;
    const GeomPoint foot = projectPointOnLine2d(point, a, b);
    point[0] = foot[0];
    point[1] = foot[1];
    return RTNORM;
}

// previousPoint: the chain's last point (depth above 0).
int drawLineChain(const GeomPoint& previousPoint, int depth, const std::string& layer, double level, bool wallsOnly)
{
    // A level asks for one point and draws the line from previousPoint to it, then recurses for
    // the next. After P0, P1, P2 and "Annulla", the level that drew P1-P2 receives kChainUndo,
    // erases that line and asks again from P1. kChainFinished keeps the lines on its way up;
    // kChainCancelled makes the levels erase theirs.
    for (;;) {
        GeomPoint pt{};
        int st;
        if (depth == 0) {
            // Keywords hold for the next input call alone, so they are set again on each turn of
            // the loop.
            gcedInitGet(0, "Selezione");
            st = gcedGetPoint(nullptr, "\nPunto iniziale oppure [Selezione o Invio]:", pt.data());
        } else {
            gcedInitGet(0, "Selezione Annulla");
            st = gcedGetPoint(previousPoint.data(), "\nPunto finale oppure [Selezione/Annulla]", pt.data());
        }
        // Enter on the first point means the same as "Selezione"; on later points it ends the
        // chain and keeps what was drawn.
        bool selection = st == RTNONE && depth == 0;
        if (st == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (equalsNoCase(kw, "Annulla")) return kChainUndo;
            selection = true;
        }
        if (st == RTNORM) {
            pt[2] = level;
            // The snap runs at depth 0 too, where it moves the start onto a line without ending
            // anything. The level is set beforehand because the snap leaves z alone.
            if (snapPointToSingleLine(pt, layer, level, wallsOnly) == RTNORM && depth > 0) {
                ads_name e;
                makeChainLine(e, previousPoint, pt, layer);
                return kChainFinished; // the chain ends on a line
            }
        } else if (st == RTNONE && depth > 0) {
            return kChainFinished;
        } else if (selection) {
            ads_name line;
            GeomPoint picked;
            if (pickWallOrFunctionalLine(layer, line, picked.data(), level, wallsOnly) != RTNORM) return kChainCancelled;
            GeomPoint a, b;
            if (!readLineEntity(line, a.data(), b.data())) return kChainCancelled;
            // The distance is measured from the end nearer to the pick towards the other; a tie
            // takes the first end. On a line from (0,0) to (400,0) picked near x = 390, a distance
            // of 50 gives (350,0).
            const bool aNearer = getDistance2d(picked, a) <= getDistance2d(picked, b);
            const GeomPoint& base = aNearer ? a : b;
            const GeomPoint& other = aNearer ? b : a;
            gcedInitGet(RSG_NONULL, nullptr);
            double along = 0.0;
            if (gcedGetDist(base.data(), "\nDistanza dal vertice più vicino della linea selezionata:", &along) != RTNORM)
                return kChainCancelled;
            pt = getPolarPoint(base, getAngle2d(base, other), along);
            pt[2] = level;
            if (depth > 0) {
                ads_name e;
                makeChainLine(e, previousPoint, pt, layer);
                return kChainFinished;
            }
        } else {
            return kChainCancelled;
        }
        // The start point has no line of its own, so this level has nothing to erase and just
        // passes the result on.
        if (depth == 0) return drawLineChain(pt, 1, layer, level, wallsOnly);
        ads_name mine;
        if (!makeChainLine(mine, previousPoint, pt, layer)) return kChainCancelled;
        const int r = drawLineChain(pt, depth + 1, layer, level, wallsOnly);
        if (r == kChainFinished) return r;
        // Reached after undo or cancel: the line of this level goes in both cases, but after an
        // undo the loop asks for its end again.
        gcdbEntDel(mine);
        if (r != kChainUndo) return kChainCancelled;
    }
}

void cmdTLFUN()
{
    drawCoveringCuts("\nAltezza dalla quota pavimento dove calcolare le linee funzionali", kSetupSETCOP_ALTQLFUN,
                     kFunctionalLayerBase, true, false);
}

// The layer name comes from the setup, with a fixed name when it is absent or empty, and gets no
// storey suffix, unlike the layer of TLFUN.
void cmdLTETTI()
{
    std::string layer;
    if (!getSetupString(kSetupSETCOP_LAYERCOSTR, layer) || layer.empty()) layer = "LCOSTRUZIONE";
    drawCoveringCuts("\nAltezza dalla quota pavimento dove calcolare le linee di costruzione", kSetupSETCOP_ALTLCOSTR,
                     layer, false, true);
}

void cmdLFUN()
{
    const double level = getSetupRealOr(kSetupSQPAV, 0.0);
    const std::string layer = ensureCommandLayer(kFunctionalLayerBase, true, level, true);
    drawLineChain(GeomPoint{}, 0, layer, level, false);
}

void cmdLNMURO()
{
    std::string chosen;
    {
        CResourceScope scope(wallsResourceModule());
        CDlgSelezLayer picker;
        picker.planNames = 1;
        if (picker.DoModal() != IDOK) return;
        chosen = picker.chosenName;
    }
    if (chosen.empty()) return;
    const double level = getSetupRealOr(kSetupSQPAV, 0.0);
    const std::string layer = ensureCommandLayer(chosen, true, level, true);
    drawLineChain(GeomPoint{}, 0, layer, level, true);
}
