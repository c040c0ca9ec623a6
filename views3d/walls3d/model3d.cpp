/*
 * Generates the 3-D faces of walls, pillars and top closures for a storey, and regenerates those
 * of single facades after an edit. The entry points share a Model3dContext, which holds the
 * settings, the layer names, the face store and the facade graphs already built; its load must run
 * before faces are generated. From there a level leads to a graph, the graph to its facades, and
 * for each facade the old faces are erased before new ones are written on the layer chosen for it.
 * The automatic paths stop when the regeneration switch is off and pass over facades whose
 * auto3dType is 0, while the two commands at the end work regardless of both.
 */
#include "views3d/walls3d/model3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/layerutil.h"
#include "common/polygon.h"
#include "common/service_registry.h"
#include "common/triangulate.h"
#include "projectdata/storey_layers.h"
#include "projectdata/wallutil.h"
#include "host/gced.h"
#include "host/gcdb.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storeys.h"
#include "views3d/walls3d/facade_faces.h"
#include "views3d/walls3d/wall_triangulation.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_faces.h"
#include "walls/services/covering_planes_service.h"

namespace walls3d {

namespace {

constexpr int kSetupCHIUSURA_SUP = 78;
constexpr int kSetupVIS_MUROCURVO = 79;
constexpr int kSetupM3D_CLOSECOL = 80;
constexpr int kSetupGEN3DPIL = 112;
constexpr int kSetupEDFXLAYERQP = 129;
constexpr int kSetupSETM3D_LDIP2D = 182;
constexpr int kSetupSETOPZM3DAUTO = 296;

constexpr const char* kPromptStorey = "\nSelezionare oggetto sul piano da generare, Invio per piano attuale:";
constexpr const char* kMsgNoStorey = "\nL'oggetto selezionato non individua un piano";
constexpr const char* kPromptFacade = "\nSelezionare linea o arco della facciata da rigenerare, Invio per terminare:";
constexpr const char* kMsgNotFace = "\nEntità non è un arco o linea valida";
constexpr const char* kMsgNoWalls = "\nNon è possibile riconoscere dei muri";
constexpr const char* kMsgNoLayerDefs = "\nFile LAYERC.DEF non trovato: i layer 3D prendono i nomi generici";

int setupInt(int item, int fallback)
{
    int v = 0;
    return getSetupShort(item, v) ? v : fallback;
}

bool layerQpOn() { return setupInt(kSetupEDFXLAYERQP, 0) != 0; }

double currentFloorLevel()
{
    double v = 0.0;
    return getSetupReal(kSetupSQPAV, v) ? v : 0.0;
}

// Whether a face on `layer` may belong to the storey at `level`: a storey layer of that level or
// not a storey layer at all. Without storey suffixes every layer reads as one storey, so the
// height of the face tells the storeys apart.
bool faceOfLevel(const StoredFace& f, const std::string& layer, double level, double storeyHeight, bool qp)
{
    // With level 300 and storey height 300, the lowest corner may lie from 150 up to just below
    // 600, give or take the tolerance. The half storey downwards admits faces that start under the
    // floor level. The layer name is not read in this case.
    if (qp) {
        double zmin = f.corner[0][2];
        for (int k = 1; k < 4; ++k) zmin = std::min(zmin, f.corner[k][2]);
        return zmin >= level - storeyHeight / 2 - gTolerance && zmin < level + storeyHeight - gTolerance;
    }
    double l = 0.0;
    return !parseStoreyLayerName(layer, l, nullptr) || std::fabs(l - level) <= kGeomEpsilon;
}

} // namespace

// A leading 2D is replaced, not kept: 2DMURI gives 3DMURI, and a name without it, such as
// TRAMEZZI, gives 3DTRAMEZZI. An index outside the list gives the generic name.
std::string getWall3dLayerName(int index, const std::vector<std::string>& wallLayers)
{
    if (index < 0 || index >= static_cast<int>(wallLayers.size())) return "3DMURI";
    std::string n = wallLayers[index];
    if (n.size() >= 2 && (n[0] == '2') && (n[1] == 'D' || n[1] == 'd')) n = n.substr(2);
    return "3D" + n;
}

void Model3dContext::load()
{
    layerFrom2d = setupInt(kSetupSETM3D_LDIP2D, 0) != 0;
    // The setting counts the other way round: 0 hides the edges between chords, and they are drawn
    // when nothing is set.
    invisibleChordEdges = setupInt(kSetupVIS_MUROCURVO, 1) == 0;
    pillars = setupInt(kSetupGEN3DPIL, 1) != 0;
    closure = setupInt(kSetupCHIUSURA_SUP, 0) != 0;
    closureColour = setupInt(kSetupM3D_CLOSECOL, 1);
    automatic = setupInt(kSetupSETOPZM3DAUTO, 1) != 0;
    chord = getPrintScaleFactor(0);
    std::string path;
    // A missing definition file is only reported; generation goes on with the layer definitions
    // left as they were.
    if (gcedFindFile("LAYERC.DEF", path) == RTNORM) readLayercDefFileCached(path, layerDefs);
    else gcutPrintf("%s", kMsgNoLayerDefs);
    wallLayers = currentWallLayerList();
    store.loadOnDemand();
}

CFACCIATE& Model3dContext::graph(double level, const double* height, const int* marcapiano)
{
    // A graph is reused only when the caller gives neither height nor marcapiano, because a stored
    // one may have been built with other values. The graphs are held by pointer, so a reference
    // handed out earlier stays good when the list grows.
    for (auto& g : graphs_)
        if (std::fabs(g->floorLevel - level) <= kGeomEpsilon && !height && !marcapiano) return *g;
    auto g = std::make_unique<CFACCIATE>();
    g->floorLevel = level;
    g->storeyHeight = height ? *height : getStoreyHeightAtLevel(level);
    g->marcapiano = marcapiano ? *marcapiano : getStoreyMarcapianoAtLevel(level);
    g->buildFromWallLines(false, true);
    g->insertPilastroOutlines();
    g->orientFacades();
    graphs_.push_back(std::move(g));
    return *graphs_.back();
}

// With layerFrom2d set, the first face of the facade that has a wall layer index decides the layer
// for the whole facade; without such a face it stays 3DMURI. The layer is ensured on every call,
// so the builders can write to it at once.
std::string Model3dContext::facadeLayer(const Facciata* facade, double level)
{
    std::string name = "3DMURI";
    if (layerFrom2d && facade) {
        int index = -1;
        for (const FacciataSegment* s = facade->straight() ? facade->faces : nullptr; s && index < 0; s = s->next)
            if (s->wallLayerIndex >= 0) index = s->wallLayerIndex;
        for (const FacciataArc* a = facade->straight() ? nullptr : facade->arcs; a && index < 0; a = a->next)
            if (a->wallLayerIndex >= 0) index = a->wallLayerIndex;
        if (index >= 0) name = getWall3dLayerName(index, wallLayers);
    }
    ensureLayerExists(name, layerDefs, true, level, false, nullptr);
    return name;
}

// A face goes when it belongs to the storey and all four of its corners lie, in plan, on the
// facade's line or, for a leaning facade, inside a strip around it. Arc facades are left to
// eraseArcFacadeFaces.
void eraseFacadeFaces(Model3dContext& ctx, const Facciata* facade, double level)
{
    if (!facade || !facade->straight()) return;
    GeomPoint a = facade->first;
    GeomPoint b = facade->second;
    const FacciataSegment* first = facade->faces;
    const double height = first ? first->top : 0.0;
    double d[2] = {b[0] - a[0], b[1] - a[1]};
    const double len = std::hypot(d[0], d[1]);
    if (len > 0) d[0] /= len, d[1] /= len;
    // A tapered neighbour leans its faces past the corner by its taper at the top.
    if (first && facade->neighbourStart) {
        // A neighbour leaning by 0.1 radians with a height of 300 moves this end outwards by
        // tan(0.1) * 300, about 30.1; a negative lean moves it inwards.
        const double s = std::tan(facade->neighbourStart->lean) * height;
        a[0] -= d[0] * s, a[1] -= d[1] * s;
    }
    if (first && facade->neighbourEnd) {
        const double s = std::tan(facade->neighbourEnd->lean) * height;
        b[0] += d[0] * s, b[1] += d[1] * s;
    }
    VertexNode* quad = nullptr;
    double minx = std::min(a[0], b[0]), maxx = std::max(a[0], b[0]);
    double miny = std::min(a[1], b[1]), maxy = std::max(a[1], b[1]);
    if (std::fabs(facade->lean) > kGeomEpsilon && first) {
        const double w = std::fabs(std::tan(facade->lean) * height);
        // The strip reaches to both sides, so the sign of the lean does not matter: for a facade
        // along x with w = 30, n is (0, 30) and the strip runs from 30 below the line to 30 above
        // it.
        const double n[2] = {-d[1] * w, d[0] * w};
        const GeomPoint& s = facade->first;
        const GeomPoint& e = facade->second;
        const double pts[4][3] = {{s[0] - n[0], s[1] - n[1], s[2]},
                                  {e[0] - n[0], e[1] - n[1], s[2]},
                                  {e[0] + n[0], e[1] + n[1], s[2]},
                                  {s[0] + n[0], s[1] + n[1], s[2]}};
        for (const auto& p : pts) {
            appendVertex(&quad, p, 1, nullptr, 0);
            minx = std::min(minx, p[0]), maxx = std::max(maxx, p[0]);
            miny = std::min(miny, p[1]), maxy = std::max(maxy, p[1]);
        }
    }
    const bool qp = layerQpOn();
    const double storeyHeight = getStoreyHeightAtLevel(level);
    ctx.store.eraseIn(minx, miny, maxx, maxy, [&](const StoredFace& f, const std::string& layer) {
        if (!faceOfLevel(f, layer, level, storeyHeight, qp)) return false;
        for (int k = 0; k < 4; ++k) {
            // The corner takes the height of the facade's start, so that only its plan position
            // counts and the top corners are judged like the bottom ones.
            const GeomPoint p{f.corner[k][0], f.corner[k][1], a[2]};
            if (quad ? !isPointInsideByInsertion(p, quad, 1) : !isPointOnSegment2d(p, a, b, gTolerance)) return false;
        }
        return true;
    });
    // The test above reads the strip through its pointer, so it can be freed only after eraseIn
    // has returned.
    freeVertexList(quad);
}

void eraseArcFacadeFaces(Model3dContext& ctx, const ArcRecord& arc, double level)
{
    const bool qp = layerQpOn();
    const double storeyHeight = getStoreyHeightAtLevel(level);
    const double r = arc.radius;
    // Tolerance divided by radius is the angle that spans one tolerance along the arc: 0.1 at
    // radius 500 gives 0.0002 radians. This keeps corners that lie a hair past the arc's ends. The
    // lower limit of 1 stops a tiny radius from opening the angle too far.
    const ArcRecord widened{{arc.center[0], arc.center[1], arc.center[2]}, r, arc.startAngle - gTolerance / std::max(r, 1.0),
                            arc.endAngle + gTolerance / std::max(r, 1.0)};
    // The box is that of the full circle, so faces well inside it or on the rest of the circle
    // also reach the test, which has to sort them out.
    ctx.store.eraseIn(arc.center[0] - r, arc.center[1] - r, arc.center[0] + r, arc.center[1] + r,
                      [&](const StoredFace& f, const std::string& layer) {
                          if (!faceOfLevel(f, layer, level, storeyHeight, qp)) return false;
                          double p[4][3];
                          for (int k = 0; k < 4; ++k) {
                              copyPoint(p[k], f.corner[k]);
                              p[k][2] = arc.center[2];
                          }
                          // A quick refusal by distance: when neither of the first two corners is
                          // at the radius, the face cannot be a chord of this arc. Otherwise each
                          // corner is checked against the widened arc.
                          if (std::fabs(getDistance2d(p[0], arc.center) - r) > gTolerance &&
                              std::fabs(getDistance2d(p[1], arc.center) - r) > gTolerance)
                              return false;
                          for (int k = 0; k < 4; ++k)
                              if (!isPointOnArc(p[k], widened, 0)) return false;
                          return true;
                      });
}

// Erasing comes first, as the old faces are found by position and the new ones would lie in the
// same place. The roof planes are collected only for type 2, and the list is freed here once the
// faces are built.
void regenerateFacadeFaces(Model3dContext& ctx, Facciata* facade, CFACCIATE& graph)
{
    if (!facade) return;
    const double level = graph.floorLevel;
    if (facade->straight()) eraseFacadeFaces(ctx, facade, level);
    else eraseArcFacadeFaces(ctx, facade->arc(), level);
    const std::string layer = ctx.facadeLayer(facade, level);
    // A facade raised to the roof follows the covering planes again; with none left it falls
    // back to the storey height rather than being left without faces.
    CoveringPlanesService* roofs = facade->auto3dType == 2 ? findService<CoveringPlanesService>() : nullptr;
    FaldaPlane* planes = roofs ? roofs->collectCoveringPlanesAbove(level, true, true, false, true) : nullptr;
    if (facade->straight()) buildStraightFacade(ctx.store, facade, layer, level, graph.storeyHeight, planes);
    else
        buildArcFacadeFaces(ctx.store, facade, layer, planes ? 1 : 0, ctx.chord, ctx.invisibleChordEdges, level,
                            graph.storeyHeight, planes);
    freeFaldaPlaneList(planes);
}

// Builds at storey height whatever auto3dType says, so a facade that followed the roof loses that
// shape here. An entity that belongs to no facade of the level changes nothing.
void regenerateFacadeOfEntity(Model3dContext& ctx, const ads_name entity, double level)
{
    CFACCIATE& g = ctx.graph(level);
    Facciata* f = g.findFacadeOfEntity(entity);
    if (!f) return;
    if (f->straight()) eraseFacadeFaces(ctx, f, level);
    else eraseArcFacadeFaces(ctx, f->arc(), level);
    const std::string layer = ctx.facadeLayer(f, level);
    if (f->straight()) buildStraightFacadeFaces(ctx.store, f, layer, level, g.storeyHeight);
    else buildArcFacadeFaces(ctx.store, f, layer, 0, ctx.chord, ctx.invisibleChordEdges, level, g.storeyHeight);
}

void buildTopClosureFaces(Model3dContext& ctx, const std::string& layer, int colour, double level,
                          double storeyHeight)
{
    // Pillars: their outline lifted to the storey height.
    resbuf* filter = odutBuildList(-3, 1001, kPilastroApp, RTNONE);
    ads_name ss;
    const int found = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (found == RTNORM) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            double l = 0.0;
            bool known = false;
            VertexNode* outline = readPilastroOutline(e, &l, &known);
            // Outlines of other storeys are freed and passed over, since the selection takes in
            // the whole drawing.
            if (!outline || std::fabs(l - level) > kGeomEpsilon) {
                freeVertexList(outline);
                return;
            }
            outline = forcePolygonWinding(1, outline, nullptr);
            int k = 0;
            // Each vertex carries its number in its data pointer. After the loop k is the number
            // of vertices, so a square is numbered 0 to 3 and the triangulation is given 3 as the
            // last number.
            for (VertexNode* v = outline; v; v = v->next, ++k) {
                v->data = reinterpret_cast<void*>(static_cast<intptr_t>(k));
                v->index = 0;
            }
            Matrix4x4 M;
            const GeomPoint up{0, 0, storeyHeight};
            setTranslationMatrix(&M, up.data());
            PolygonNode* faces = triangulateVertexListToFaceList(outline, k - 1, &M);
            // A colour of 0 is written as 256, which is ByLayer.
            for (const Face3dRecord& r : faceListToRecords(faces)) ctx.store.write(layer, r.corner, r.flags, colour ? colour : 256);
            freePolygonList(faces);
        });
    }
    // Walls: a face across the top of every pair of opposite faces.
    CFACCIATE& g = ctx.graph(level);
    int walls = 0;
    // Both facades of a pair are noted, otherwise the same wall would be covered once from each
    // side. A facade without a straight opposite one gets no face.
    std::vector<const Facciata*> done;
    for (Facciata* f = g.facades; f; f = f->next) {
        if (!f->straight() || std::find(done.begin(), done.end(), f) != done.end()) continue;
        double distance = 0.0, direction = 0.0;
        const GeomPoint mid{(f->first[0] + f->second[0]) / 2, (f->first[1] + f->second[1]) / 2, f->first[2]};
        Facciata* o = g.findOppositeFacade(mid, f, distance, direction, true);
        if (!o || !o->straight() || std::find(done.begin(), done.end(), o) != done.end()) continue;
        done.push_back(f);
        done.push_back(o);
        double c[4][3];
        const double z = level + storeyHeight;
        // The far edge of the face is this facade's own length projected on the opposite line, not
        // the opposite facade's ends. A facade from (0,0) to (400,0) facing a line at y = 30 gives
        // p = (0,30) and q = (400,30).
        GeomPoint p = projectPointOnLine2d(f->first, o->first, o->second);
        GeomPoint q = projectPointOnLine2d(f->second, o->first, o->second);
        // q comes before p so that the corners run round the outline; the other way the two long
        // sides would be joined by crossing edges.
        const double* pts[4] = {f->first.data(), f->second.data(), q.data(), p.data()};
        for (int k = 0; k < 4; ++k) c[k][0] = pts[k][0], c[k][1] = pts[k][1], c[k][2] = z;
        // Flag 10 is 2 + 8, which hides the second and fourth edges. These are the short ones
        // across the wall thickness, so only the two long sides are drawn.
        ctx.store.write(layer, c, 10, colour);
        ++walls;
    }
    if (!walls) gcutPrintf("%s", kMsgNoWalls);
}

// Clears the old faces of the storey by layer, then builds every facade, the pillars and the top
// closure anew. Without planes everything ends at storey height.
void generateStorey(Model3dContext& ctx, double level, const FaldaPlane* planes)
{
    CFACCIATE& g = ctx.graph(level);
    // The old model of the storey: every 3DFACE on the storey layers of the walls' 3-D names.
    std::vector<std::string> layers;
    for (int i = 0; i < static_cast<int>(ctx.wallLayers.size()); ++i) {
        std::string n = getWall3dLayerName(i, ctx.wallLayers);
        // The name is changed in place into that of the storey's layer, so the erase below finds
        // this level's layers and not those of other storeys.
        getStoreyLayerName(n, level);
        layers.push_back(n);
    }
    // In this mode the layer name does not tell the storeys apart, so erasing by layer alone would
    // also remove the faces of other floors. The height test limits it to this one, and the empty
    // layer name is not read there.
    if (layerQpOn()) {
        const double h = g.storeyHeight;
        ctx.store.eraseOnLayers(layers, [&](const StoredFace& f) { return faceOfLevel(f, "", level, h, true); });
    } else {
        ctx.store.eraseOnLayers(layers);
    }
    for (Facciata* f = g.facades; f; f = f->next) {
        const std::string layer = ctx.facadeLayer(f, level);
        if (f->straight()) buildStraightFacade(ctx.store, f, layer, level, g.storeyHeight, planes);
        else
            buildArcFacadeFaces(ctx.store, f, layer, planes ? 1 : 0, ctx.chord, ctx.invisibleChordEdges, level,
                                g.storeyHeight, planes);
    }
    const bool closure = ctx.closure && !planes; // walls up to the roof need no lid
    if (ctx.pillars || closure) {
        std::string layer = "3DMURI";
        ensureLayerExists(layer, ctx.layerDefs, true, level, false, nullptr);
        if (ctx.pillars) {
            // Pillar faces come from the graph's second list of facades and go on the 3DMURI layer
            // even when the walls take theirs from the 2-D layers. With planes given they follow
            // the roof, with no look at keepHeight.
            for (Facciata* f = g.secondFacades; f; f = f->next) {
                if (planes)
                    buildStraightFacadeFacesUnderPlanes(ctx.store, f, layer, level, g.storeyHeight, planes);
                else
                    buildStraightFacadeFaces(ctx.store, f, layer, level, g.storeyHeight);
            }
        }
        if (closure) buildTopClosureFaces(ctx, layer, ctx.closureColour, level, g.storeyHeight);
    }
}

// A single face with keepHeight set holds the whole facade at storey height, since a straight
// facade is built as one piece. Without planes there is nothing to follow, and the faces are not
// searched.
void buildStraightFacade(FaceStore& store, Facciata* facade, const std::string& layer, double level,
                         double storeyHeight, const FaldaPlane* planes)
{
    bool keep = !planes;
    for (const FacciataSegment* s = facade->faces; s && !keep; s = s->next) keep = s->keepHeight != 0.0;
    if (keep) buildStraightFacadeFaces(store, facade, layer, level, storeyHeight);
    else buildStraightFacadeFacesUnderPlanes(store, facade, layer, level, storeyHeight, planes);
}

namespace {

bool isEmptyName(const ads_name e) { return !e || (!e[0] && !e[1]); }

} // namespace

void regenerateFacadeFacesAfterEdit(const ads_name e1, const ads_name e2, double level, const ads_name e3,
                                    const ads_name e4, EditGraph from)
{
    std::vector<const int64_t*> edited;
    // Callers with fewer than four entities pass null or zero names for the rest, and these are
    // dropped here.
    for (const int64_t* e : {e1, e2, e3, e4})
        if (!isEmptyName(e)) edited.push_back(e);
    regenerateFacadeFacesAfterEdit(edited, level, from);
}

// Depending on `from`, works on small graphs around the edited faces or on the graph of the whole
// storey. The small ones are tried first when asked for, and only the faces they cannot settle go
// on to the storey graph.
void regenerateFacadeFacesAfterEdit(std::vector<const int64_t*> edited, double level, EditGraph from)
{
    if (setupInt(kSetupSETOPZM3DAUTO, 1) == 0) return;
    Model3dContext ctx;
    ctx.load();
    if (from == EditGraph::kAroundFaces) {
        // Each face's own neighbourhood, unless that of an earlier face settles it too (the two
        // faces of a wall, read along the same row); two faces of one facade regenerate it once.
        std::vector<std::unique_ptr<CFACCIATE>> graphs;
        // Holds, for each later face, the graph of an earlier one that already covers it. With the
        // two faces A and B of one wall, A builds a graph, B is marked as settled in it, and no
        // second graph is built. The pointers stay good because `graphs` owns the objects until
        // the block ends.
        std::vector<CFACCIATE*> settledIn(edited.size(), nullptr);
        std::vector<std::pair<GeomPoint, GeomPoint>> done;
        std::vector<const int64_t*> unsettled;
        for (size_t i = 0; i < edited.size(); ++i) {
            const int64_t* e = edited[i];
            CFACCIATE* g = settledIn[i];
            if (!g) {
                auto around = std::make_unique<CFACCIATE>();
                around->floorLevel = level;
                around->storeyHeight = getStoreyHeightAtLevel(level);
                around->marcapiano = getStoreyMarcapianoAtLevel(level);
                if (!around->buildAroundFace(e)) {
                    unsettled.push_back(e);
                    continue;
                }
                g = around.get();
                for (size_t j = i + 1; j < edited.size(); ++j)
                    if (!settledIn[j] && g->settlesStraightFace(edited[j])) settledIn[j] = g;
                graphs.push_back(std::move(around));
            }
            Facciata* f = g->findFacadeOfEntity(e);
            if (!f || f->auto3dType == 0) continue;
            // Compared by end points, because the same facade is a different object in each small
            // graph. The storey graph further down is a single one, so pointers are enough there.
            const std::pair<GeomPoint, GeomPoint> ends{f->first, f->second};
            if (std::find(done.begin(), done.end(), ends) != done.end()) continue;
            done.push_back(ends);
            regenerateFacadeFaces(ctx, f, *g);
        }
        edited = unsettled;
    }
    // Leaves before the storey graph is built, which is the work the small graphs are there to
    // spare.
    if (edited.empty()) return;
    CFACCIATE& g = ctx.graph(level);
    std::vector<Facciata*> done;
    for (const int64_t* e : edited) {
        Facciata* f = g.findFacadeOfEntity(e);
        if (!f || f->auto3dType == 0 || std::find(done.begin(), done.end(), f) != done.end()) continue;
        done.push_back(f);
        regenerateFacadeFaces(ctx, f, g);
    }
}

// Finds the facades from the opening's jambs instead of from edited entities. Only straight, arc
// and corner openings are handled; other kinds return before the context is loaded.
void regenerateFacadeFacesForPendingEdit(const AperturaTag* opening)
{
    if (!opening || setupInt(kSetupSETOPZM3DAUTO, 1) == 0) return;
    if (opening->kind != kAperturaStraight && opening->kind != kAperturaArc && opening->kind != kAperturaCorner) return;
    std::vector<const GeomPoint*> points;
    for (const VertexNode* jamb : {opening->jamb1, opening->jamb2}) {
        if (!jamb) continue;
        points.push_back(&jamb->pt);
        // Both the first and the last point of a jamb are taken, so that a facade at either end of
        // it is found.
        const VertexNode* last = jamb;
        while (last->next) last = last->next;
        points.push_back(&last->pt);
    }
    Model3dContext ctx;
    ctx.load();
    CFACCIATE& g = ctx.graph(opening->level);
    for (Facciata* f = g.facades; f; f = f->next) {
        if (f->auto3dType == 0) continue;
        bool touched = false;
        for (const GeomPoint* p : points) {
            // Arc openings are matched with arc facades only, the other two kinds with straight
            // ones only. The loop runs on after a match, so an opening that touches several
            // facades regenerates them all.
            if (opening->kind == kAperturaArc) {
                if (!f->straight()) touched = touched || isPointOnArc(*p, f->arc(), 1);
            } else if (f->straight()) {
                touched = touched || isPointOnSegment2d(*p, f->first, f->second, gTolerance);
            }
        }
        if (touched) regenerateFacadeFaces(ctx, f, g);
    }
}

void regenerateFloorFacadeFaces(double level, double storeyHeight, int marcapiano)
{
    // Called when the storey's height or marcapiano changed; like the other services it obeys
    // the automatic-regeneration switch.
    if (setupInt(kSetupSETOPZM3DAUTO, 1) == 0) return;
    Model3dContext ctx;
    ctx.load();
    // The given height and marcapiano override the storey's stored ones, and passing them makes
    // the context build a new graph.
    CFACCIATE& g = ctx.graph(level, &storeyHeight, &marcapiano);
    for (Facciata* f = g.facades; f; f = f->next)
        if (f->auto3dType != 0) regenerateFacadeFaces(ctx, f, g);
}

// Only the face store is prepared, since erasing needs neither the layer definitions nor a graph.
// The namespace in the call is needed: inside this method the bare name would find the method
// itself.
void Facade3dServiceImpl::eraseFacadeFaces(const Facciata& facade, double floorLevel)
{
    Model3dContext ctx;
    ctx.store.loadOnDemand();
    walls3d::eraseFacadeFaces(ctx, &facade, floorLevel);
}

void Facade3dServiceImpl::regenerateFacadeFacesAfterEdit(const ads_name face, double floorLevel)
{
    regenerateFacadeFacesAfterEdits({face}, floorLevel);
}

void Facade3dServiceImpl::regenerateFacadeFacesAfterEdits(const std::vector<const int64_t*>& faces, double floorLevel)
{
    std::vector<const int64_t*> edited;
    // A face whose entity data can no longer be read is left out, and when none remains nothing is
    // loaded at all.
    for (const int64_t* face : faces)
        if (OdRbList(gcdbEntGet(face))) edited.push_back(face);
    if (!edited.empty()) walls3d::regenerateFacadeFacesAfterEdit(edited, floorLevel);
}

void FloorFacades3dServiceImpl::regenerateFloorFacadeFaces(double floorLevel, double storeyHeight, int marcapiano)
{
    walls3d::regenerateFloorFacadeFaces(floorLevel, storeyHeight, marcapiano);
}

} // namespace walls3d

using namespace walls3d;

void cmdM3D()
{
    Model3dContext ctx;
    ads_name e;
    GeomPoint pt;
    const int st = gcedEntSel(kPromptStorey, e, pt.data());
    double level = 0.0;
    if (st == RTCAN) return;
    if (st == RTNORM) {
        if (!getEntityFloorLevel(e, level, nullptr, true)) {
            gcutPrintf("%s", kMsgNoStorey);
            return;
        }
    } else {
        // ERRNO 7 means that the pick hit nothing. The command then ends, so that a missed click
        // does not generate the current storey as Enter does.
        if (getSetIntSysVar("ERRNO", -1) == 7) return;
        level = currentFloorLevel();
    }
    ctx.load();
    generateStorey(ctx, level);
}

// Lets the user pick facades one after another and hands each to the callback, until a pick gives
// no valid face or the callback returns false.
void walls3d::forEachPickedFacade(const std::function<bool(Model3dContext&, const ads_name, double)>& each)
{
    Model3dContext ctx;
    bool loaded = false;
    for (;;) {
        ads_name e;
        double level = 0.0;
        const int r = pickWallFaceNearPoint("TUTTO", kPromptFacade, e, level, false, nullptr, nullptr);
        if (r == 0) {
            gcutPrintf("%s", kMsgNotFace);
            return;
        }
        if (r != 1) return;
        // Loading waits for the first valid pick and happens once, so later picks on the same
        // level reuse its graph. A callback that changes the wall lines would therefore find the
        // graph out of date at the next pick.
        if (!loaded) ctx.load(), loaded = true;
        if (!each(ctx, e, level)) return;
    }
}

void cmdM3DF()
{
    forEachPickedFacade([](Model3dContext& ctx, const ads_name e, double level) {
        regenerateFacadeOfEntity(ctx, e, level);
        return true;
    });
}
