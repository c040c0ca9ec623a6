/*
 * Runs two commands that share one loop: a layer is chosen once in a dialog, then each pick
 * rebuilds the facade graph of the picked level, finds the facade holding the face, gathers its
 * entities in a selection set and moves that set to the layer for that level. One flag decides
 * whether the set takes the wall lines and arcs or the 3DFACEs lying on them. With the outer
 * option the set covers every facade of the traced contour. Only the chosen layer name carries
 * over from one pick to the next, so the selection sets are freed within each pass.
 */
#include "walls/edits/facade_layers.h"

#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/vertexlist.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "resources/walls_dialogs.h"
#include "ui/uiresource.h"
#include "walls/facade/facciate.h"
#include "walls/faces/layer_pickers.h"
#include "walls/faces/wall_drawing.h"

namespace {

// Both halves zero mean no entity; graph faces with such a name are left out of the selection.
bool named(const ads_name e) { return e[0] != 0 || e[1] != 0; }

// A 3DFACE on a storey layer of the level asked, read once for every facade of a pick.
struct Face3d {
    ads_name name{0, 0};
    double corners[4][3]{};
};

// Entities without a floor level, those of another level and those whose corners cannot be read
// are dropped silently, so the result may be empty.
std::vector<Face3d> read3dFacesAtLevel(const ads_name all, double level)
{
    std::vector<Face3d> v;
    forEachSetMember(all, [&](const ads_name e) {
        double l = 0.0;
        if (!getEntityFloorLevel(e, l, nullptr, false) || std::fabs(l - level) > kGeomEpsilon) return;
        Face3d f;
        if (!read3dFaceCorners(e, f.corners)) return;
        f.name[0] = e[0];
        f.name[1] = e[1];
        v.push_back(f);
    });
    return v;
}

bool belongsToFacade(const Face3d& f, const Facciata* facade)
{
    GeomPoint c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = f.corners[i];
        // The corners are brought to the facade's start height so that only their plan position
        // counts: with the facade at 0, a corner at 300 is tested at 0.
        c[i][2] = facade->first[2];
    }
    if (facade->straight()) {
        for (const GeomPoint& p : c)
            if (!isPointOnSegment(p, facade->first, facade->second)) return false;
        return true;
    }
    const ArcRecord arc = facade->arc();
    auto onCircle = [&](const GeomPoint& p) {
        return std::fabs(getDistance2d(p, arc.center) - arc.radius) <= kGeomEpsilon;
    };
    // One of the first two corners on the circle is enough to go on; the loop below still wants
    // all four within the arc.
    if (!onCircle(c[0]) && !onCircle(c[1])) return false;
    for (const GeomPoint& p : c)
        if (!isPointOnArc(p, arc, 0)) return false;
    return true;
}

void add3dFacesOf(const std::vector<Face3d>& faces, const Facciata* facade, const ads_name out)
{
    for (const Face3d& f : faces)
        if (belongsToFacade(f, facade)) gcedSSAdd(f.name, out, nullptr);
}

// The layer picked in the wall-layer dialog, under its plan or its 3-D name; false when the
// user cancelled or chose nothing.
bool chooseWallLayer(bool planNames, std::string& chosen)
{
    CResourceScope scope(wallsResourceModule());
    CDlgSelezLayer dlg;
    dlg.planNames = planNames ? 1 : 0;
    if (dlg.DoModal() != IDOK) return false;
    if (dlg.chosenName.empty()) {
        gcutPrintf(kMsgFacadeNoLayer);
        return false;
    }
    chosen = dlg.chosenName;
    return true;
}

bool isStoreyLayerName(const std::string& name)
{
    return name.size() >= 4 && strncasecmp(name.c_str(), "EDFX", 4) == 0;
}

// The layer a pick at `level` goes to: the chosen base turned into the storey layer of that
// level; a name already given as a storey layer is kept (it is made when missing).
std::string targetLayerAt(const std::string& chosen, double level, bool keepStoreyNames)
{
    // Without keepStoreyNames even a name starting with EDFX is resolved again for the level. An
    // empty result means failure, and the caller then moves nothing.
    if (!keepStoreyNames || !isStoreyLayerName(chosen)) return resolveWallStoreyLayer(chosen, level);
    std::string name = chosen;
    if (!ensureLayerExists(name, AAR_LAYERC(), false, level, true, nullptr)) return std::string();
    return name;
}

void putOnLayer(const ads_name ss, const std::string& layer)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    const OdDbObjectId layerId = db->getLayerId(layer);
    if (layerId.isNull()) {
        gcutPrintf(kMsgFacadeBadLayer, layer.c_str());
        return;
    }
    forEachSetMember(ss, [&](const ads_name e) {
        // An entity that cannot be opened for writing is passed over and the others still move.
        OdDbObjectPointer<OdDbEntity> ent(objectIdOf(e), OdDb::kForWrite);
        if (ent.object()) ent->setLayer(layerId);
    });
}

// A face picked at the prompts: 1 with the face and its level (outer set after "Esterno"),
// -1 when the command ends.
int pickFacadeFace(ads_name face, double& level, bool& outer)
{
    outer = false;
    for (;;) {
        GeomPoint pt;
        std::string keyword;
        const int rc =
            outer ? pickWallFaceNearPoint("TUTTO", kMsgFacadePickOuter, face, level, false, nullptr, pt.data())
                  : pickWallFaceNearPoint("TUTTO", kMsgFacadePick, face, level, false, "Esterno", pt.data(), &keyword);
        if (rc == 1) return 1;
        if (rc == 0) {
            gcutPrintf(kMsgFacadeNoFace);
            continue;
        }
        // At the first prompt -1 switches to the outer pick, whose prompt offers no keyword; there
        // the same value ends the command. The switch also survives a pick that finds no face.
        if (rc == -1 && !outer) {
            outer = true;
            continue;
        }
        return -1;
    }
}

void runFacadeLayerCommand(bool faces3d)
{
    std::string chosen;
    if (!chooseWallLayer(!faces3d, chosen)) return;
    for (;;) {
        ads_name picked{0, 0};
        double level = 0.0;
        bool outer = false;
        if (pickFacadeFace(picked, level, outer) < 0) return;
        ads_name all3d{0, 0};
        if (faces3d && !selectAllOfType("3DFACE", true, all3d)) return;
        // The graph is built again for each pick, because the pick before may have put its faces
        // on another layer and this one may be on another level.
        CFACCIATE graph;
        graph.floorLevel = level;
        graph.storeyHeight = getStoreyHeightAtLevel(level);
        graph.marcapiano = getStoreyMarcapianoAtLevel(level);
        graph.buildFromWallLines(false, false);
        graph.insertPilastroOutlines();
        Facciata* facade = graph.findFacadeOfEntity(picked);
        // A picked entity that no facade holds ends the whole command instead of asking again.
        if (!facade) {
            if (faces3d) gcedSSFree(all3d);
            gcutPrintf(kMsgFacadeNoFace);
            return;
        }
        std::vector<const Facciata*> concerned;
        if (outer) {
            double correction = 0.0;
            bool closed = false;
            // The vertices themselves are not needed: the trace is run for `closed` and for the
            // facades it leaves in graph.holding. An open contour leaves the list empty, so
            // nothing moves and the next pick is asked.
            freeVertexList(graph.traceContourFromFacade(facade, correction, 0, false, -1.0, &closed));
            if (closed)
                for (const Facciata* f = graph.holding; f; f = f->next) concerned.push_back(f);
            else
                gcutPrintf(kMsgFacadeOuterOpen);
        } else {
            concerned.push_back(facade);
        }
        ads_name gathered;
        if (gcedSSAdd(nullptr, nullptr, gathered) != RTNORM) {
            if (faces3d) gcedSSFree(all3d);
            return;
        }
        if (faces3d) {
            const std::vector<Face3d> faces = read3dFacesAtLevel(all3d, level);
            for (const Facciata* f : concerned) add3dFacesOf(faces, f, gathered);
            gcedSSFree(all3d);
        } else {
            for (const Facciata* f : concerned) collectFacadeLines(f, gathered);
        }
        int32_t n = 0;
        gcedSSLength(gathered, &n);
        if (n > 0) {
            const std::string layer = targetLayerAt(chosen, level, !faces3d);
            if (!layer.empty()) putOnLayer(gathered, layer);
        }
        gcedSSFree(gathered);
    }
}

} // namespace

void collectFacadeLines(const Facciata* facade, const ads_name ss)
{
    if (!facade) return;
    if (facade->straight()) {
        for (const FacciataSegment* s = facade->faces; s; s = s->next)
            if (named(s->entity)) gcedSSAdd(s->entity, ss, nullptr);
        return;
    }
    for (const FacciataArc* a = facade->arcs; a; a = a->next)
        if (named(a->entity)) gcedSSAdd(a->entity, ss, nullptr);
}

// Each call reads all the 3DFACEs again; to test many facades of one level, read them once and
// call add3dFacesOf for each, as the command loop does.
void collectFacade3dFaces(double level, const Facciata* facade, const ads_name all3dFaces, const ads_name out)
{
    if (!facade) return;
    add3dFacesOf(read3dFacesAtLevel(all3dFaces, level), facade, out);
}

void cmdMLMURI() { runFacadeLayerCommand(false); }
void cmdXLM3D() { runFacadeLayerCommand(true); }
