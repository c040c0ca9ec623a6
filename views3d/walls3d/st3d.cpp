// ST3D: the walls of a storey, or single facades, raised to the roof and slab planes over them
// or to one plane the user gives.
#include <cmath>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "projectdata/wallutil.h"
#include "common/service_registry.h"
#include "host/gced.h"
#include "host/gcdb.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "roofs/falda.h"
#include "views3d/walls3d/facade_faces.h"
#include "views3d/walls3d/model3d.h"
#include "walls/facade/functional_lines.h"
#include "walls/services/covering_planes_service.h"

namespace {

using namespace walls3d;

// Prompts and messages stay in Italian, and the option words in the brackets must match the
// keywords given to gcedInitGet and compared in cmdST3D, or a typed option finds no branch.
constexpr const char* kPromptStorey = "\nSelezionare oggetto del piano da generare, Invio per piano attuale o "
                                      "[definizione Piano/Falda/Singole facciate]:";
constexpr const char* kMsgNoStorey = "\nL'oggetto selezionato non individua un piano";
constexpr const char* kMsgNoCover = "\nNel disegno non ci sono elementi di copertura validi";
constexpr const char* kPromptFirst = "\nSelezionare il primo punto del piano:";
constexpr const char* kPromptNext = "\nSelezionare il punto successivo del piano oppure [Annulla]:";
constexpr const char* kMsgBadPlane = "\nI punti inseriti non definiscono un piano valido";
constexpr const char* kPromptElement = "\nSelezionare un elemento di copertura:";
constexpr const char* kMsgNotElement = "\nL'oggetto selezionato non è un elemento di copertura";

// Owns a list of planes and frees it when the scope ends, on early returns too. Copying is deleted
// because two owners would free the same list twice.
struct PlaneList {
    FaldaPlane* head = nullptr;
    PlaneList() = default;
    explicit PlaneList(FaldaPlane* h) : head(h) {}
    PlaneList(const PlaneList&) = delete;
    PlaneList& operator=(const PlaneList&) = delete;
    ~PlaneList() { freeFaldaPlaneList(head); }
};

// Null when no roof service is registered, which callers treat like a storey without covering
// planes. The caller owns the list and hands it to a PlaneList.
FaldaPlane* coveringPlanesAbove(double level)
{
    CoveringPlanesService* roofs = findService<CoveringPlanesService>();
    return roofs ? roofs->collectCoveringPlanesAbove(level, true, true, false, true) : nullptr;
}

// A plane given by its coefficients alone, allocated here and freed by the PlaneList that receives
// it.
FaldaPlane* unboundedPlane(double a, double b, double c, double d)
{
    auto* p = new FaldaPlane;
    p->a = a, p->b = b, p->c = c, p->d = d;
    return p;
}

// Falls back to level 0.0 when the setting cannot be read.
double currentFloorLevel()
{
    double v = 0.0;
    return getSetupReal(kSetupSQPAV, v) ? v : 0.0;
}

void cmdST3DStorey(double level)
{
    Model3dContext ctx;
    ctx.load();
    // The planes are collected before generateStorey erases anything, so a storey without covering
    // planes keeps its present model.
    PlaneList planes(coveringPlanesAbove(level));
    if (!planes.head) {
        gcutPrintf("%s", kMsgNoCover);
        return;
    }
    generateStorey(ctx, level, planes.head);
}

// Finds the facade through the graph of the level and does nothing when the entity belongs to
// none. The old faces go first, then the new ones are written at the graph's storey height, cut by
// the planes.
void extendFacadeOfEntityToPlanes(Model3dContext& ctx, const ads_name entity, double level, const FaldaPlane* planes)
{
    CFACCIATE& g = ctx.graph(level);
    Facciata* f = g.findFacadeOfEntity(entity);
    if (!f) return;
    const std::string layer = ctx.facadeLayer(f, level);
    if (f->straight()) {
        eraseFacadeFaces(ctx, f, level);
        buildStraightFacade(ctx.store, f, layer, level, g.storeyHeight, planes);
    } else {
        eraseArcFacadeFaces(ctx, f->arc(), level);
        buildArcFacadeFaces(ctx.store, f, layer, 1, ctx.chord, ctx.invisibleChordEdges, level, g.storeyHeight, planes);
    }
}

// Facades picked one by one, each under the given planes or, with none given, under the
// covering planes over its own storey.
void cmdST3DFacades(const FaldaPlane* given)
{
    forEachPickedFacade([given](Model3dContext& ctx, const ads_name e, double level) {
        // One owner per pick: facades picked in turn may lie on different storeys, so their planes
        // are collected anew and freed after the facade is built.
        PlaneList own;
        if (!given) {
            own.head = coveringPlanesAbove(level);
            if (!own.head) {
                gcutPrintf("%s", kMsgNoCover);
                // Returning false ends the picking loop, not just this pick.
                return false;
            }
        }
        extendFacadeOfEntityToPlanes(ctx, e, level, given ? given : own.head);
        return true;
    });
}

// Three points of a plane; "Annulla" takes back the last one. False on cancel or error.
bool askPlanePoints(double* pts)
{
    // n is both the count of points taken and the slot of the next one. With two points stored,
    // "Annulla" makes n 1, so the next pick overwrites pts[3] to pts[5] and is drawn from the
    // first point again.
    int n = 0;
    while (n < 3) {
        int st;
        if (n == 0) {
            gcedInitGet(1, nullptr);
            st = gcedGetPoint(nullptr, kPromptFirst, pts);
        } else {
            // Enter is allowed from the second point on and, being neither a keyword nor a point,
            // ends the input with false.
            gcedInitGet(0, "Annulla");
            st = gcedGetPoint(pts + 3 * (n - 1), kPromptNext, pts + 3 * n);
        }
        if (st == RTKWORD) {
            if (n > 0) --n;
            continue;
        }
        if (st != RTNORM) return false;
        ++n;
    }
    return true;
}

} // namespace

void cmdST3D()
{
    for (;;) {
        gcedInitGet(0, "Piano Falda Singole");
        ads_name e;
        GeomPoint pt;
        const int st = gcedEntSel(kPromptStorey, e, pt.data());
        if (st == RTCAN) return;
        if (st == RTNORM) {
            double level = 0.0;
            if (!getEntityFloorLevel(e, level, nullptr, true)) {
                gcutPrintf("%s", kMsgNoStorey);
                continue;
            }
            cmdST3DStorey(level);
            return;
        }
        if (st == RTKWORD) {
            char kw[64] = {0};
            gcedGetInput(kw);
            const std::string k = kw;
            if (k == "Singole") {
                cmdST3DFacades(nullptr);
                return;
            }
            if (k == "Piano") {
                double pts[9];
                if (!askPlanePoints(pts)) return;
                double a, b, c, d;
                // A vertical plane (c near zero) is refused as well as points that give no plane:
                // it has no single height over a point in plan.
                if (!getPlaneThroughPointArray({GeomPoint::at(pts), GeomPoint::at(pts + 3), GeomPoint::at(pts + 6)}, a,
                                               b, c, d) ||
                    std::fabs(c) < kGeomEpsilon) {
                    gcutPrintf("%s", kMsgBadPlane);
                    return;
                }
                PlaneList planes(unboundedPlane(a, b, c, d));
                cmdST3DFacades(planes.head);
                return;
            }
            if (k == "Falda") {
                ads_name r;
                GeomPoint rp;
                VertexNode* outline = gcedEntSel(kPromptElement, r, rp.data()) == RTNORM ? readFaldaOutlinePoints(r) : nullptr;
                double a = 0, b = 0, c = 0, d = 0;
                const bool ok = outline && computePolygonPlane(outline, &a, &b, &c, &d) && std::fabs(c) >= kGeomEpsilon;
                // The coefficients are all that is needed from here on, so the outline is freed
                // before the result is tested.
                freeVertexList(outline);
                if (!ok) {
                    gcutPrintf("%s", kMsgNotElement);
                    // A wrong pick returns to the first prompt, whereas a bad three-point plane
                    // ends the command.
                    continue;
                }
                PlaneList planes(unboundedPlane(a, b, c, d));
                cmdST3DFacades(planes.head);
                return;
            }
            continue;
        }
        // ERRNO 7 marks a pick that hit nothing, which asks again. Enter falls through to the
        // current storey.
        if (getSetIntSysVar("ERRNO", -1) == 7) continue;
        cmdST3DStorey(currentFloorLevel());
        return;
    }
}
