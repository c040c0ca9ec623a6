// The tools with which the roof editing commands change the rings held by the outline jig:
// vertices found under a point and marked, moved, inserted and removed, edges made visible or
// invisible, the plane tilted by translating points, openings removed by one of their vertices.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/polygon.h"
#include "common/sysvars.h"
#include "host/gced.h"
#include "projectdata/storeys.h"
#include "roofs/falda.h"
#include "roofs/outline_input.h"

namespace {

// Changes the linked vertex rings of a roof outline: it marks, moves, inserts and removes
// vertices, toggles edges, tilts the plane and deletes openings. Vertices are matched in plan,
// whereas edges are matched in space, so a point is first put on the roof plane before an edge is
// sought. The moving tools work in two steps: a picking method fills the shared list picked, then
// movePickedPoints drags those vertices. picked holds bare pointers into the rings, so the
// removing methods take a node out of it before unlinking it.
constexpr double kEps = kGeomEpsilon;

// Height is ignored, so a point picked at another elevation still finds its vertex.
bool sameXY(const VertexNode* v, const GeomPoint& p) { return std::fabs(v->x - p[0]) < kEps && std::fabs(v->y - p[1]) < kEps; }

// A point from the user: RTNORM with it, RTNONE on Enter, RTKWORD, RTCAN or an error.
int askPoint(const char* prompt, GeomPoint& out, int initget = 0, const char* keywords = nullptr,
             const GeomPoint* base = nullptr)
{
    gcedInitGet(initget, keywords);
    double p[3] = {0, 0, 0};
    const int rc = gcedGetPoint(base ? base->data() : nullptr, prompt, p);
    // out changes only on RTNORM; with other results the caller's point keeps its value.
    if (rc == RTNORM) out = {p[0], p[1], p[2]};
    return rc;
}

// Asks until the point is a ring vertex: the vertex, or null on cancel or an error.
VertexNode* askVertex(const AJIG_COP& jig, const char* prompt, bool allowEnter, bool& enter)
{
    enter = false;
    for (;;) {
        GeomPoint p;
        const int rc = askPoint(prompt, p, allowEnter ? 0 : RSG_NONULL);
        if (rc == RTNONE && allowEnter) {
            enter = true;
            return nullptr;
        }
        // RTNONE passes this test so that an Enter that is not allowed leads to another prompt
        // instead of ending the search.
        if (rc != RTNORM && rc != RTNONE) return nullptr;
        if (rc == RTNORM)
            if (VertexNode* v = jig.findVertexAt(p)) return v;
    }
}

// Compares node addresses, not coordinates, so vertices of two rings at the same place are not
// confused. Null when v is in none of the rings.
PolygonNode* ringOf(PolygonNode* rings, const VertexNode* v)
{
    for (PolygonNode* r = rings; r; r = r->next)
        for (const VertexNode* w = r->head; w; w = w->next)
            if (w == v) return r;
    return nullptr;
}

} // namespace

// Colour -1 draws by inverting the screen, so a second call with the same point and size erases
// the cross. Callers must therefore keep the calls in pairs.
void drawCrossMarker(const GeomPoint& point, double size)
{
    const double l = 15.0 * size;
    // Each pass draws one diagonal through the point, 15 * size to either side.
    for (double a : {gPi / 4, 3 * gPi / 4}) {
        const GeomPoint from = getPolarPoint(point, a, l), to = getPolarPoint(point, a + gPi, l);
        gcedGrDraw(from.data(), to.data(), -1, 1);
    }
}

// Swaps -2 with -1 and 0 with 1. Codes 98 to 101 behave like the same code less 100, and the
// offset is lost: 98 gives -1, and the next call gives -2. Outside the Jig table 100 and 101 stay
// as they are.
int toggledEdgeCode(int code, EdgeToggle table)
{
    switch (code) {
    case -2:
    case 98:
        return -1;
    case -1:
    case 99:
        return -2;
    case 0:
        return 1;
    case 1:
        return 0;
    case 100:
        return table == EdgeToggle::Jig ? 1 : code;
    case 101:
        return table == EdgeToggle::Jig ? 0 : code;
    default:
        return code;
    }
}

// Returns the vertex where the edge starts, since an edge's code is kept on its first vertex. The
// point must already have the edge's height; the first match in ring order wins.
VertexNode* findEdgeHolding(PolygonNode* rings, const GeomPoint& point)
{
    for (PolygonNode* r = rings; r; r = r->next)
        for (VertexNode* v = r->head; v; v = v->next) {
            const VertexNode* w = v->next ? v->next : r->head;
            // In a ring of one vertex the successor is the vertex itself, which makes no edge.
            if (w != v && isPointOnSegment(point, v->pt, w->pt)) return v;
        }
    return nullptr;
}

// A plane that is nearly vertical has no single height at (x, y), so the caller's value is
// returned instead.
double AJIG_COP::heightOnPlane(double x, double y, double otherwise) const
{
    return std::fabs(c) < kEps ? otherwise : -(a * x + b * y + d) / c;
}

VertexNode* AJIG_COP::findVertexAt(const GeomPoint& point) const
{
    for (PolygonNode* r = rings; r; r = r->next)
        for (VertexNode* v = r->head; v; v = v->next)
            if (sameXY(v, point)) return v;
    return nullptr;
}

// Pass true only while the crosses are on the screen; redrawing ones already erased would make
// them appear again. The vertices stay in their rings.
void AJIG_COP::clearPicked(bool eraseMarkers)
{
    if (eraseMarkers)
        for (const VertexNode* v : picked) drawCrossMarker(v->pt, storeyUnitFactor());
    picked.clear();
}

namespace {

// The picks of both point-moving tools; keywords empty for the plain one. RTNONE, RTKWORD
// (with the keyword), RTCAN or an error.
int collectPoints(AJIG_COP& jig, const char* prompt, const char* keywords, std::string& keyword)
{
    for (;;) {
        GeomPoint p;
        const int rc = askPoint(prompt, p, 0, keywords);
        if (rc == RTKWORD) {
            gcedGetInput(keyword);
            return rc;
        }
        if (rc != RTNORM) return rc;
        // A second pick of the same vertex would erase its cross and list it twice.
        const auto already = std::find_if(jig.picked.begin(), jig.picked.end(),
                                          [&](const VertexNode* v) { return sameXY(v, p); });
        if (already != jig.picked.end()) {
            gcutPrintf("\nIl punto è già stato selezionato");
            continue;
        }
        if (VertexNode* v = jig.findVertexAt(p)) {
            // The latest pick goes to the front. The crosses stay visible on return, so each
            // caller has to erase them.
            jig.picked.insert(jig.picked.begin(), v);
            drawCrossMarker(v->pt, storeyUnitFactor());
        } else {
            gcutPrintf("\nIl punto indicato non è sulla copertura");
        }
    }
}

} // namespace

// True gives result 0 for moving the picked vertices, -1 for Cambia and -2 for Inserisci. False
// means a cancel, an error or Enter with nothing picked.
bool AJIG_COP::pickPointsToMove(int& result)
{
    std::string kw;
    const int rc = collectPoints(
        *this, "\nSelezionare un punto da spostare, Invio per terminare oppure[Cambia falda/Inserisci vertici]:",
        "Cambia Inserisci", kw);
    if (rc == RTKWORD) {
        clearPicked(true);
        result = kw == "Cambia" ? -1 : -2;
        return true;
    }
    if (rc == RTNONE && !picked.empty()) {
        // Erases the crosses but keeps picked, which movePickedPoints needs next.
        for (const VertexNode* v : picked) drawCrossMarker(v->pt, storeyUnitFactor());
        result = 0;
        return true;
    }
    clearPicked(rc != RTNONE);
    return false;
}

bool AJIG_COP::pickPointsToMovePlain()
{
    std::string kw;
    const int rc = collectPoints(*this, "\nSelezionare un punto da spostare:", nullptr, kw);
    // The crosses go whatever the result, and picked keeps its vertices even when false is
    // returned.
    for (const VertexNode* v : picked) drawCrossMarker(v->pt, storeyUnitFactor());
    return rc == RTNONE && !picked.empty();
}

bool AJIG_COP::movePickedPoints()
{
    GeomPoint from;
    if (askPoint("\nPrimo punto di spostamento:", from, RSG_NONULL) != RTNORM) return false;
    lastPoint = previous = OdGePoint3d(from[0], from[1], from[2]);
    inputMode = outline_mode::kMovePicked;
    setDispPrompt("%s", "\nSecondo punto di spostamento:");
    drag();
    // The mode doubles as the result: if it is no longer kMovePicked after drag(), the move counts
    // as not done.
    return inputMode == outline_mode::kMovePicked;
}

void AJIG_COP::removeVertex(VertexNode* v)
{
    // A first ring of three vertices is already the smallest polygon, so nothing is removed then.
    if (!rings || countListNodes(rings->head) < 4) return;
    PolygonNode* r = ringOf(rings, v);
    if (!r) return;
    picked.erase(std::remove(picked.begin(), picked.end(), v), picked.end());
    unlinkVertexNode(&r->head, v);
    // Two vertices enclose no area, so the ring goes as a whole: a triangular opening disappears
    // when one of its corners is removed.
    if (countListNodes(r->head) > 2) return;
    PolygonNode** link = &rings;
    while (*link != r) link = &(*link)->next;
    *link = r->next;
    // Cut off from its successors first, because freePolygonList would otherwise free the rings
    // behind it as well.
    r->next = nullptr;
    freePolygonList(r);
    renumberFaldaRings(rings);
}

// The height comes from the plane of the first ring, not from the point, so the new vertex keeps
// the outline flat. Null when that plane is missing or vertical, or no edge passes there.
VertexNode* AJIG_COP::insertVertexOnEdge(const GeomPoint& point)
{
    double pa, pb, pc, pd;
    if (!rings || !computePolygonPlane(rings->head, &pa, &pb, &pc, &pd) || std::fabs(pc) < kEps) return nullptr;
    const GeomPoint p{point[0], point[1], -(pa * point[0] + pb * point[1] + pd) / pc};
    VertexNode* v = findEdgeHolding(rings, p);
    if (!v) return nullptr;
    VertexNode* n = newVertexNode(p[0], p[1], p[2], kFaldaEdgeVisible, nullptr, 0, 0);
    setRingIndex(n, ringIndexOf(v));
    n->next = v->next;
    // v keeps its edge code for the part up to n, and the part after n is visible. After the last
    // vertex, n becomes the new end and closes to the head.
    v->next = n;
    return n;
}

bool AJIG_COP::toggleEdgeVisibility()
{
    SysVarScope snap("OSMODE", 512);
    for (;;) {
        GeomPoint p;
        if (askPoint("\nSelezionare lo spigolo che si vuole rendere visibile/invisibile:", p) != RTNORM) return false;
        // A point snapped at another elevation would miss the edge in space, so it takes the
        // height of the roof plane.
        p[2] = heightOnPlane(p[0], p[1], p[2]);
        if (VertexNode* v = findEdgeHolding(rings, p)) {
            v->edge = toggledEdgeCode(v->edge, EdgeToggle::Jig);
            return true;
        }
        gcutPrintf("\n%s", "Non è stato trovato nessuno spigolo!");
    }
}

// The new plane passes through three vertices: two fixed and one moved, or one fixed and two moved
// if Enter answers the second prompt. With (0, 0, 0) and (10, 0, 0) fixed and (0, 10, 0) raised by
// 5, it becomes z = y / 2.
bool AJIG_COP::tiltPlaneByTranslation()
{
    GeomPoint fixed[2], moving[2];
    int nFixed = 0, nMoving = 0;
    {
        // The vertex snap lasts for this block only, so the translation points below are asked
        // without it.
        SysVarScope snap("OSMODE", 1);
        bool enter = false;
        VertexNode* v = askVertex(*this, "\nPrimo punto fisso:", false, enter);
        if (!v) return false;
        fixed[nFixed++] = v->pt;
        v = askVertex(*this, "\nSecondo punto fisso/Invio:", true, enter);
        if (v) {
            fixed[nFixed++] = v->pt;
        } else if (enter) {
            v = askVertex(*this, "\nPrimo punto da spostare:", false, enter);
            if (!v) return false;
            moving[nMoving++] = v->pt;
        } else {
            return false;
        }
        for (;;) {
            v = askVertex(*this, "\nUltimo punto da spostare:", false, enter);
            if (!v) return false;
            const GeomPoint& p = nFixed == 2 ? fixed[1] : moving[0];
            // Three points in line define no plane; only the last one is asked again.
            if (!arePointsCollinear(fixed[0], p, v->pt, gTolerance)) {
                moving[nMoving++] = v->pt;
                break;
            }
            gcutPrintf("\n%s", "I tre punti che definiscono il piano sono allineati.");
        }
    }
    GeomPoint t1, t2;
    if (askPoint("\nIndicare il primo punto della traslazione:", t1, RSG_NONULL) != RTNORM) return false;
    if (askPoint("\nIndicare il secondo punto della traslazione:", t2, RSG_NONULL, nullptr, &t1) != RTNORM) return false;
    // moving holds copies, so the rings are still unchanged if the plane is refused below.
    for (int i = 0; i < nMoving; ++i)
        for (int k = 0; k < 3; ++k) moving[i][k] += t2[k] - t1[k];
    const GeomPoint& q = nFixed == 2 ? fixed[1] : moving[0];
    const GeomPoint& r = nFixed == 2 ? moving[0] : moving[1];
    double pa, pb, pc, pd;
    // A vertical plane cannot give heights over the plan, so it is refused before the jig's own
    // plane is touched.
    if (!getPlaneThroughPoints(fixed[0], q, r, pa, pb, pc, pd) || std::fabs(pc) <= gTolerance) {
        gcutPrintf("\n%s", "Piano falda non più definibile");
        return false;
    }
    a = pa;
    b = pb;
    c = pc;
    d = pd;
    setRingHeightsOnPlane(pa, pb, pc, pd);
    return true;
}

// Returns 1 after removing an opening and 0 on a cancel, an error or without rings. Other answers,
// including points on no opening, repeat the prompt.
int AJIG_COP::removeHoleByVertex()
{
    if (!rings) return 0;
    SysVarScope snap("OSMODE", 1);
    for (;;) {
        GeomPoint p;
        const int rc = askPoint("\nSelezionare un vertice di una foratura della copertura:", p, RSG_NONULL);
        if (rc == RTCAN || rc == RTERROR) return 0;
        if (rc != RTNORM) continue;
        // Starts after the first ring, so the outer outline cannot be removed here. link addresses
        // the pointer leading to the ring, which lets it be unlinked without tracking its
        // predecessor.
        for (PolygonNode** link = &rings->next; *link; link = &(*link)->next) {
            PolygonNode* r = *link;
            bool hit = false;
            for (const VertexNode* v = r->head; v && !hit; v = v->next) hit = sameXY(v, p);
            if (!hit) continue;
            for (const VertexNode* v = r->head; v; v = v->next)
                picked.erase(std::remove(picked.begin(), picked.end(), v), picked.end());
            *link = r->next;
            r->next = nullptr;
            freePolygonList(r);
            renumberFaldaRings(rings);
            return 1;
        }
        gcutPrintf("\n%s", "Il punto selezionato non è un vertice di una foratura della copertura");
    }
}
