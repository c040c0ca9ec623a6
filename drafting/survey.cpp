/*
 * Draws lines from measured triangles, builds 3D faces over a picked polygon and switches the
 * visibility of face edges. cmdTRIANG1 and cmdTRIANG2 settle the layer first, then let askFarEnd
 * collect two lengths, solve them with solveSurveyTriangle and choose a side, and finally draw
 * with makeLine. cmdPSUP flattens its points into the polygon's own plane, triangulates them there
 * and hands over the matrix that leads back to the world. cmdLINV passes each picked edge's
 * midpoint to toggleFaceEdge. The commands share no state beyond the drawing and its settings.
 */
#include "drafting/survey.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "common/entutil.h"
#include "common/faces3d.h"
#include "common/hostutil.h"
#include "common/matrix4x4.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/storey_layer.h"
#include "common/sysvars.h"
#include "common/triangulate.h"
#include "common/vertexinput.h"
#include "common/vertexlist.h"
#include "db/resbuf.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storey_layers.h"

// `b` is measured from `a` and `c` from the other end of the known side, which leaves `a` at angle
// alpha. For a at (0,0), alpha 0, known length 4, b 3 and c 5, the cosine is 0 and the candidates
// are (0,3) and (0,-3), counter-clockwise one first.
bool solveSurveyTriangle(const GeomPoint& a, double alpha, double knownLength, double b, double c,
                         std::array<GeomPoint, 2>& candidates)
{
    // Both lengths are divisors below, so neither may be close to zero.
    if (knownLength < kGeomEpsilon || b < kGeomEpsilon) return false;
    const double x = (b * b + knownLength * knownLength - c * c) / (2 * knownLength * b);
    // The bounds are included: a flat triangle passes, with both candidates at practically the
    // same point.
    if (!(x <= 1 && x >= -1)) return false;
    const double theta = std::acos(x);
    candidates = {getPolarPoint(a, alpha + theta, b), getPolarPoint(a, alpha - theta, b)};
    return true;
}

namespace {

// The layer of the new lines: asked with the storey layer of 2DMURI as default, made ready.
bool askLinesLayer(std::string& layer)
{
    double level = 0;
    getSetupReal(kSetupSQPAV, level);
    std::string def = "2DMURI";
    // Turns the base name into the storey's name in place, so the prompt shows the layer that
    // Enter will use.
    getStoreyLayerName(def, level);
    const std::string prompt = "\nLayer inserimento delle nuove linee<" + def + ">:";
    std::string name;
    while (true) {
        if (gcedGetString(0, prompt.c_str(), name) != RTNORM) return false;
        if (name.empty()) name = def;
        if (gcdbSNValid(name.c_str(), 0) == RTNORM) break;
        gcutPrintf(kMsgInvalidLayerName);
    }
    // The default already carries the storey, so the answer is taken back to its base name before
    // ensureLayerExists receives it along with the level.
    getBaseLayerName(name, layer);
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    return ensureLayerExists(layer, defs, true, level, false, nullptr);
}

int makeLine(const std::string& layer, const GeomPoint& a, const GeomPoint& b)
{
    // Colour 256 means by layer, so the line takes its colour from the layer just made ready.
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, layer.c_str(), 62, 256, 39, 0.0, 10, a.data(), 11, b.data(), RTNONE);
    const int st = gcdbEntMake(l);
    gcutRelRb(l);
    return st;
}

// A length from `from`, negative refused; false on anything but a number.
bool askLength(const GeomPoint& from, const char* prompt, double& out)
{
    // Zero gets through here; as a first length it is refused by solveSurveyTriangle, and
    // askFarEnd asks again.
    gcedInitGet(RSG_NONEG | RSG_NONULL, nullptr);
    return gcedGetDist(from.data(), prompt, &out) == RTNORM;
}

// The far end of the new side: lengths asked (again while they make no triangle), then the
// side point. False when the user gave up.
bool askFarEnd(const GeomPoint& a, const GeomPoint& b, const char* firstPrompt, const char* secondPrompt,
               GeomPoint& far)
{
    const double known = getDistance2d(a, b), alpha = getAngle2d(a, b);
    std::array<GeomPoint, 2> m;
    while (true) {
        double first = 0, second = 0;
        // The order matters: the first length runs from `a`, the second from `b`, as the solver
        // expects.
        if (!askLength(a, firstPrompt, first) || !askLength(b, secondPrompt, second)) return false;
        if (solveSurveyTriangle(a, alpha, known, first, second, m)) break;
        gcutPrintf(kMsgNoTriangle);
    }
    double s[3];
    if (gcedGetPoint(a.data(), "\nSpecificare un punto sul lato giusto:", s) != RTNORM) return false;
    const GeomPoint side(s[0], s[1], s[2]);
    // The candidates mirror each other across the known side, so a point anywhere on the wanted
    // side is nearer to the right one; its exact position does not matter. On equal distance the
    // clockwise candidate is taken.
    far = getDistance2d(m[1], side) > getDistance2d(m[0], side) ? m[0] : m[1];
    return true;
}

const double kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

GeomPoint transformed(const double m[4][4], const double* p)
{
    GeomPoint out;
    // The translation is in the fourth column, the layout in which gcedNEntSelP fills its matrix.
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
    return out;
}

} // namespace

void cmdTRIANG1()
{
    std::string layer;
    if (!askLinesLayer(layer)) return;
    ads_name e;
    double at[3], s[3], t[3];
    while (true) {
        if (gcedEntSel("\nSelezionare linea del lato esistente:", e, at) != RTNORM) return;
        // A picked object that is not a line is asked for again, whereas an empty pick ends the
        // command.
        if (readLineEntity(e, s, t)) break;
        gcutPrintf(kMsgNotALineEntity);
    }
    const GeomPoint pick(at[0], at[1], at[2]), start(s[0], s[1], s[2]), end(t[0], t[1], t[2]);
    // The new side starts at the end nearer the pick. The diagonal is measured from the other end
    // and only helps to find the point; it is not drawn.
    const bool startNearer = getDistance2d(pick, start) <= getDistance2d(pick, end);
    const GeomPoint a = startNearer ? start : end, b = startNearer ? end : start;
    GeomPoint m;
    if (!askFarEnd(a, b, "\nLunghezza nuovo lato:", "\nLunghezza diagonale:", m)) return;
    makeLine(layer, a, m);
}

void cmdTRIANG2()
{
    std::string layer;
    if (!askLinesLayer(layer)) return;
    double p[3], q[3];
    if (gcedGetPoint(nullptr, "\nSpecificare il primo estremo del lato noto:", p) != RTNORM) return;
    if (gcedGetPoint(p, "\nSpecificare il secondo estremo del lato noto:", q) != RTNORM) return;
    const GeomPoint a(p[0], p[1], p[2]), b(q[0], q[1], q[2]);
    GeomPoint m;
    if (!askFarEnd(a, b, "\nLunghezza del primo lato da disegnare:", "\nLunghezza del secondo lato da disegnare:", m))
        return;
    makeLine(layer, a, m);
    makeLine(layer, b, m);
}

void cmdPSUP()
{
    std::string layer;
    while (true) {
        ads_name e;
        double at[3], xform[4][4];
        resbuf* refs = nullptr;
        const int st = gcedNEntSelP(
            "\nSelezionare l'oggetto dal quale ricavare il nome del layer o Invio per layer corrente:", e, at, 0,
            xform, &refs);
        // The list of enclosing blocks is not used here, but it belongs to the caller and must be
        // released.
        if (refs) gcutRelRb(refs);
        if (st == RTNORM) {
            resbuf* l = gcdbEntGet(e);
            const resbuf* g = l ? findResbufByCode(l, 8) : nullptr;
            layer = g && g->resval.rstring ? g->resval.rstring : "0";
            if (l) gcutRelRb(l);
            break;
        }
        if (st == RTCAN) return;
        // ERRNO 7 marks a pick that hit nothing, and the loop asks again; otherwise, as with
        // Enter, the current layer is used.
        if (sysVarInt("ERRNO", 0) != 7) {
            layer = sysVarString("CLAYER");
            break;
        }
    }
    VertexNode* list = nullptr;
    std::string keyword;
    unsigned char closed = 0;
    const int n = inputVertexList("Annulla", "\nIndicare il primo punto della superficie:", "[Annulla]Punto numero ",
                                  keyword, &list, &closed, false, true);
    if (n < 0) {
        freeVertexList(list);
        return;
    }
    if (n < 3 || countListNodes(list) < 3) {
        freeVertexList(list);
        gcutPrintf(kMsgTooFewSurfacePoints);
        return;
    }
    double a = 0, b = 0, c = 0, d = 0;
    if (!computePolygonPlane(list, &a, &b, &c, &d)) {
        freeVertexList(list);
        gcutPrintf(kMsgNoPlane);
        return;
    }
    // The points in the plane's own frame, at z 0; the faces carried back to the world.
    Matrix4x4 toWorld, toPlane;
    setPolygonCoordSystem(list, &toWorld, a, b, c);
    invertMatrix4(&toWorld, &toPlane);
    for (VertexNode* v = list; v; v = v->next) {
        double p[3];
        transformPoint(&toPlane, v->pt.data(), p);
        v->x = p[0], v->y = p[1], v->z = 0;
        v->edge = 0;
    }
    // Winding may hand back a different head, so the result replaces `list`, and the points are
    // counted once more before triangulation.
    list = forcePolygonWinding(1, list, nullptr);
    if (countListNodes(list) < 3) {
        freeVertexList(list);
        gcutPrintf(kMsgTooFewSurfacePoints);
        return;
    }
    int last = -1;
    // Each node carries its position as an integer stored in the pointer field: four points get 0
    // to 3, and `last` ends at 3, the highest index rather than the count.
    for (VertexNode* v = list; v; v = v->next) v->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(++last));
    FaceListNode* faces = triangulateVertexListToFaceList(list, last, &toWorld);
    if (faces) make3dFacesFromList(layer.c_str(), faces, 0);
}

// Returns the index of the switched edge, 0 to 3, or -1 when the entity or one of its corners
// cannot be read. `mid` must be in world coordinates, as the corners are brought there through
// `blockTransform`.
int toggleFaceEdge(const ads_name face, const GeomPoint& mid, const double blockTransform[4][4])
{
    resbuf* l = gcdbEntGet(face);
    if (!l) return -1;
    GeomPoint c[4];
    for (int i = 0; i < 4; ++i) {
        const resbuf* g = findResbufByCode(l, 10 + i);
        if (!g) {
            gcutRelRb(l);
            return -1;
        }
        c[i] = transformed(blockTransform, g->resval.rpoint);
    }
    int best = 0;
    double bestDeviation = 0;
    for (int i = 0; i < 4; ++i) {
        const GeomPoint& p = c[i];
        const GeomPoint& q = c[(i + 1) % 4];
        // The detour through `mid` is zero when the point lies on the edge. For an edge from (0,0)
        // to (4,0) and mid (2,0) it is 2 + 2 - 4 = 0, while the parallel edge at y 3 gives about
        // 3.2. Comparing for the smallest value avoids a tolerance.
        const double dev = getDistance3d(mid, p) + getDistance3d(mid, q) - getDistance3d(p, q);
        if (i == 0 || dev < bestDeviation) best = i, bestDeviation = dev;
    }
    const resbuf* flags = findResbufByCode(l, 70);
    // Each bit of group 70 hides one edge, so XOR shows a hidden edge and hides a visible one:
    // edge 2 has value 4, which turns 5 into 1. A missing group counts as 0.
    const int word = (flags ? flags->resval.rint : 0) ^ (1 << best);
    setResbufInt(l, 70, word);
    gcdbEntMod(l);
    gcutRelRb(l);
    return best;
}

void cmdLINV()
{
    while (true) {
        ads_name e;
        double at[3], xform[4][4];
        resbuf* refs = nullptr;
        if (gcedNEntSelP("\nSelezionare lo spigolo della superficie:", e, at, 0, xform, &refs) != RTNORM) return;
        // Recorded before the list is released; only for an entity inside a block is the returned
        // matrix applied.
        const bool nested = refs != nullptr;
        if (refs) gcutRelRb(refs);
        double mid[3];
        // The pick only lies near the edge; the midpoint snap supplies a point on it, from which
        // toggleFaceEdge can tell the edges apart.
        if (gcedOsnap(at, "_MID", mid) != RTNORM) {
            gcutPrintf(kMsgNoEdgeMidpoint);
            return;
        }
        std::string type;
        getEntityTypeAndColor(e, type, nullptr);
        if (type != "3DFACE") {
            gcutPrintf(kMsgNotAFace);
            continue;
        }
        toggleFaceEdge(e, GeomPoint(mid[0], mid[1], mid[2]), nested ? xform : kIdentity);
        if (nested) {
            SysVarScope echo("CMDECHO", 0);
            // A change inside a block definition shows in its inserts only after a regeneration.
            gcedCommand(RTSTR, "_REGEN", RTNONE);
        }
    }
}
