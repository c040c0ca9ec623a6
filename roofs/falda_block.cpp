// Writing a roof element: the "*U" block of its faces and plan lines, its xdata, the INSERT.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/geom.h"
#include "common/layerutil.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/layers.h"
#include "projectdata/storey_layers.h"
#include "roofs/falda.h"
#include "roofs/falda_writer.h"
#include "roofs/falda_xdata.h"

namespace {

// Below this a cross product counts as zero, a thickness as none and a cosine as that of a
// vertical plane.
constexpr double kTiny = kGeomEpsilon;

void appendPoint(OdRbList& list, int code, const double* p) { list.append(odutBuildList(code, p, RTNONE)); }

AAR_LAYERC layerDefinitions()
{
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    return defs;
}

// A layer that cannot be made is left empty: nothing is written on it.
void ensureOrClear(std::string& layer, const AAR_LAYERC& defs)
{
    if (!ensureLayerExists(layer, defs, false, 0.0, true, nullptr)) layer.clear();
}

// Counter-clockwise angle from direction p->q to direction p->r, in [0, 2 pi).
double ccwAngle(const double* p, const double* q, const double* r)
{
    // The difference of two atan2 results can fall outside the promised range, so full turns are
    // added or removed: q at 350 degrees reads as -10, r at 10, which gives 20.
    double a = std::atan2(r[1] - p[1], r[0] - p[0]) - std::atan2(q[1] - p[1], q[0] - p[0]);
    while (a < 0) a += 2 * gPi;
    while (a >= 2 * gPi) a -= 2 * gPi;
    return a;
}

// Twice the signed plan area of the triangle o, a, b: positive when b lies left of the direction
// o->a, near zero when the three are in line.
double cross(const double* o, const double* a, const double* b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Proper crossing of two segments in plan (touching does not count).
bool segmentsCrossProperly(const double* a, const double* b, const double* c, const double* d)
{
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > kTiny && d2 < -kTiny) || (d1 < -kTiny && d2 > kTiny)) &&
           ((d3 > kTiny && d4 < -kTiny) || (d3 < -kTiny && d4 > kTiny));
}

// Tests the diagonal a-c of a candidate ear against the closed chain. Edges that touch a, b or c
// are skipped by node pointer, so a vertex that a bridge puts in the chain twice is skipped at
// both places.
bool diagonalCrossesChain(const std::vector<VertexNode*>& chain, const VertexNode* a, const VertexNode* b,
                          const VertexNode* c)
{
    const size_t n = chain.size();
    for (size_t i = 0; i < n; ++i) {
        const VertexNode* q = chain[i];
        const VertexNode* r = chain[(i + 1) % n];
        if (q == a || q == b || q == c || r == a || r == b || r == c) continue;
        if (segmentsCrossProperly(a->pt.data(), c->pt.data(), q->pt.data(), r->pt.data())) return true;
    }
    return false;
}

// The chord codes 99 and 101 count as a visible edge here; other codes pass unchanged.
int codeOf(const VertexNode* v) { return v->edge > 90 ? 1 : v->edge; }

// Upper points keyed by vertex node, not by position, so vertices at the same place stay apart. A
// vertex without an entry yields null, and the writers then leave out the faces that need it.
struct Offsets {
    std::unordered_map<const VertexNode*, GeomPoint> at;
    const double* of(const VertexNode* v) const
    {
        auto it = at.find(v);
        return it == at.end() ? nullptr : it->second.data();
    }
};

// Finds the vertex that follows another along its own ring. The heads are taken in list order, so
// the ring index stored in a vertex must equal its ring's place in the list; bridgeRings sorts the
// list back for this reason.
struct RingIndex {
    std::vector<VertexNode*> heads;
    explicit RingIndex(const PolygonNode* rings)
    {
        for (const PolygonNode* p = rings; p; p = p->next) heads.push_back(p->head);
    }
    VertexNode* next(VertexNode* v) const
    {
        const int r = ringIndexOf(v);
        if (v->next) return v->next;
        return r >= 0 && r < static_cast<int>(heads.size()) ? heads[r] : nullptr;
    }
};

void writeFace(const std::string& layer, const double* p1, const double* p2, const double* p3, const double* p4,
               int flags, double level)
{
    writeFaldaFace(layer, p1, p2, p3, p4, flags, level);
}

// Fills in the upper point of each vertex from the plane of the outline, holes included. A flagged
// vertex moves square to the plane, the others straight up. Without a plane nothing is filled in,
// and the element gets neither side nor upper faces.
void buildThicknessOffsets(const VertexNode* outline, const std::vector<VertexNode*>& chain, double thickness,
                           double slopeDegrees, Offsets& out)
{
    double a, b, c, d;
    if (!computePolygonPlane(outline, &a, &b, &c, &d)) return;
    // The normal is turned upwards so that a positive thickness always raises the surface,
    // whichever way the outline runs.
    if (c < 0) a = -a, b = -b, c = -c;
    const double cs = std::cos(slopeDegrees * gPi / 180.0);
    // A vertical rise of thickness / cos keeps the distance between the surfaces: 0.2 at 60
    // degrees rises 0.4. Close to vertical the quotient would blow up, so the plain thickness is
    // used.
    const double rise = std::fabs(cs) < kTiny ? thickness : thickness / cs;
    for (const VertexNode* v : chain) {
        GeomPoint p{v->x, v->y, v->z};
        if (v->index) {
            p[0] += thickness * a;
            p[1] += thickness * b;
            p[2] += thickness * c;
        } else {
            p[2] += rise;
        }
        out.at[v] = p;
    }
}

// The bridged contour of the rings; the bridging may reorder the holes, which keep their
// place in the element.
PolygonNode* bridgeRings(PolygonNode*& rings)
{
    PolygonNode* bridged = bridgeHolesIntoContour(rings);
    std::vector<PolygonNode*> order;
    for (PolygonNode* p = rings; p; p = p->next) order.push_back(p);
    // Rings without a vertex have no index to read and go last; the links are then rebuilt in the
    // sorted order and the caller's head pointer is updated.
    std::stable_sort(order.begin(), order.end(), [](const PolygonNode* x, const PolygonNode* y) {
        return (x->head ? ringIndexOf(x->head) : INT_MAX) < (y->head ? ringIndexOf(y->head) : INT_MAX);
    });
    for (size_t i = 0; i < order.size(); ++i) order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
    rings = order.empty() ? nullptr : order[0];
    return bridged;
}

} // namespace

void CFALDA::prepareLayers()
{
    const std::string n = name;
    // With the name "A" the layers are 3DA_L, 3DA_S and 3DA_I, or 3DA for all three when flag4 is
    // set. One that ends up empty makes writeFaldaFace drop its faces without failing the element.
    sideLayer = flag4 ? "3D" + n : "3D" + n + "_L";
    upperLayer = flag4 ? "3D" + n : "3D" + n + "_S";
    lowerLayer = flag4 ? "3D" + n : "3D" + n + "_I";
    planLayer = "2D" + n;
    const AAR_LAYERC defs = layerDefinitions();
    ensureOrClear(sideLayer, defs);
    ensureOrClear(upperLayer, defs);
    ensureOrClear(lowerLayer, defs);
    if (flag2) ensureOrClear(planLayer, defs);
}

void CFALDA::prepareLayersFromName()
{
    sideLayer = upperLayer = lowerLayer = name;
    std::string bare = name;
    // The plan layer swaps the prefix instead of stacking it: "3DA" gives "2DA", and so does plain
    // "A".
    if (bare.size() >= 2 && equalsNoCase(std::string_view(bare).substr(0, 2), "3D")) bare = bare.substr(2);
    planLayer = "2D" + bare;
    const AAR_LAYERC defs = layerDefinitions();
    ensureOrClear(sideLayer, defs);
    if (flag2) ensureOrClear(planLayer, defs);
}

// Works out which edges of triangle a, b, c are invisible in its lower and upper face. Bridges
// between rings, inner diagonals and edges with a hidden code are hidden in both. A visible
// outline edge follows the side key bits; a visible hole edge stays drawn.
void computeFaceEdgeFlags(int& lower, int& upper, int lowerBit, int upperBit, VertexNode* a, VertexNode* b,
                          VertexNode* c, const PolygonNode* rings)
{
    const RingIndex idx(rings);
    // Bit 8 hides the fourth edge, which has no length because triangles repeat their first
    // corner. With lowerBit 1 and upperBit 0, a visible outline edge a-b and two diagonals give
    // lower 8+1+2+4 = 15 and upper 8+2+4 = 14.
    lower = upper = 8;
    const std::pair<VertexNode*, VertexNode*> edges[3] = {{a, b}, {b, c}, {c, a}};
    const int bits[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        VertexNode* p = edges[i].first;
        VertexNode* q = edges[i].second;
        const int bit = bits[i];
        if (ringIndexOf(p) != ringIndexOf(q)) {
            lower |= bit;
            upper |= bit;
            continue;
        }
        // The code sits on the vertex where the edge starts in ring order. Both directions are
        // tried because the chain may have been reversed for clipping while the ring links were
        // not.
        VertexNode* from = idx.next(p) == q ? p : idx.next(q) == p ? q : nullptr;
        if (from && codeOf(from) == 1) {
            if (ringIndexOf(p) == 0) {
                lower |= lowerBit * bit;
                upper |= upperBit * bit;
            }
            continue;
        }
        lower |= bit;
        upper |= bit;
    }
}

void writeFaldaFace(const std::string& layer, const double* p1, const double* p2, const double* p3, const double* p4,
                    int flags, double level)
{
    if (layer.empty()) return;
    OdRbList f(odutBuildList(RTDXF0, "3DFACE", 8, layer.c_str(), 62, static_cast<short>(256), RTNONE));
    const double* corners[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i) {
        // Block points are relative to the INSERT's height: at level 3 a corner at 3.5 is stored
        // as 0.5, and the insertion point adds the 3 again.
        const double p[3] = {corners[i][0], corners[i][1], corners[i][2] - level};
        appendPoint(f, 10 + i, p);
    }
    f.append(odutBuildList(70, static_cast<short>(flags), RTNONE));
    gcdbEntMake(f.get());
}

resbuf* CFALDA::buildElementBlock(std::string& blockName, PolygonNode* bridged, double level,
                                  const PolygonNode* upperRings)
{
    blockName.clear();
    gcdbRegApp(kAppVFalda);
    // The codes are normalised in the rings themselves, before any face is written, so the xdata
    // built at the end carry the same values. Every code above 89 becomes 99 or 101 according to
    // smoothArcs.
    for (PolygonNode* p = rings; p; p = p->next)
        for (VertexNode* v = p->head; v; v = v->next) {
            if (v->edge < 0) v->edge = 0;
            if (v->edge > 89) v->edge = smoothArcs ? kFaldaSmoothChord : kFaldaArcChord;
        }
    // key_inf hides the lower outline edges, key_sup the upper ones, key_ent both and key_nes
    // neither.
    const int lowerBit = sideKey == key_inf || sideKey == key_ent ? 1 : 0;
    const int upperBit = sideKey == key_sup || sideKey == key_ent ? 1 : 0;

    // The bridged list holds one node per contour corner, whose head is a vertex of the rings.
    // Only the nodes are released, as the vertices are used to the end.
    std::vector<VertexNode*> chain;
    for (PolygonNode* p = bridged; p; p = p->next) chain.push_back(p->head);
    freePolygonNodes(bridged);
    if (!rings || chain.size() < 3) return nullptr;

    // From here to ENDBLK each entity made goes into the open block, so an early return in between
    // must first abandon it with gcdbEntMake(nullptr).
    OdRbList block(odutBuildList(RTDXF0, "BLOCK", 2, "*U", 8, "0", 70, static_cast<short>(1), RTNONE));
    const double origin[3] = {0, 0, 0};
    appendPoint(block, 10, origin);
    if (gcdbEntMake(block.get()) != RTNORM) return nullptr;

    Offsets off;
    if (upperRings) {
        const PolygonNode* u = upperRings;
        // Upper points are paired by position in the lists, so both sets of rings need the same
        // order and vertex counts; a vertex left without a partner gets no upper point.
        for (PolygonNode* p = rings; p && u; p = p->next, u = u->next) {
            const VertexNode* w = u->head;
            for (VertexNode* v = p->head; v && w; v = v->next, w = w->next) off.at[v] = w->pt;
        }
    }
    // With no thickness and no given upper rings the element is a single surface: only the lower
    // faces are written.
    if (upperRings || std::fabs(thickness) > kTiny) {
        std::vector<VertexNode*> all;
        for (PolygonNode* p = rings; p; p = p->next)
            for (VertexNode* v = p->head; v; v = v->next) all.push_back(v);
        if (!upperRings) buildThicknessOffsets(rings->head, all, thickness, slope, off);
        int ring = 0;
        for (PolygonNode* p = rings; p; p = p->next, ++ring)
            for (VertexNode* v = p->head; v; v = v->next) {
                VertexNode* w = v->next ? v->next : p->head;
                const double* v2 = off.of(v);
                const double* w2 = off.of(w);
                if (!v2 || !w2) continue;
                int flags;
                if (v->edge == 0) {
                    // The corners run v, w, w2, v2, so 5 = 1 + 4 hides the lower and the upper
                    // edge and leaves the two verticals drawn.
                    flags = 5;
                } else {
                    flags = ring == 0 ? lowerBit + 4 * upperBit : 0;
                    // 10 = 2 + 8 hides both verticals between consecutive smooth chords, so a
                    // rounded edge shows no ribs; with key_ent the sum is 15 and nothing of the
                    // face is outlined.
                    if (v->edge == kFaldaSmoothChord && w->edge == kFaldaSmoothChord) flags += 10;
                }
                writeFace(sideLayer, v->pt.data(), w->pt.data(), w2, v2, flags, level);
            }
    }

    // Ear clipping, counter-clockwise in plan; every ear restarts the search.
    double area = 0.0;
    for (size_t i = 0; i < chain.size(); ++i) {
        const VertexNode* v = chain[i];
        const VertexNode* w = chain[(i + 1) % chain.size()];
        area += (v->x - chain[0]->x) * (w->y - chain[0]->y) - (w->x - chain[0]->x) * (v->y - chain[0]->y);
    }
    // The ear tests below measure interior angles counter-clockwise, so a clockwise chain has to
    // be turned round first.
    if (area < 0) std::reverse(chain.begin(), chain.end());
    auto triangle = [&](VertexNode* a, VertexNode* b, VertexNode* c) {
        // Bridges put the same vertex in the chain more than once; a triple that names one twice
        // has no area.
        if (a == b || b == c || c == a) return;
        int lw, up;
        computeFaceEdgeFlags(lw, up, lowerBit, upperBit, a, b, c, rings);
        writeFace(lowerLayer, a->pt.data(), b->pt.data(), c->pt.data(), a->pt.data(), lw, level);
        const double *a2 = off.of(a), *b2 = off.of(b), *c2 = off.of(c);
        if (a2 && b2 && c2) writeFace(upperLayer, a2, b2, c2, a2, up, level);
    };
    while (chain.size() > 2) {
        const size_t n = chain.size();
        bool ear = false;
        for (size_t i = 0; i < n && !ear; ++i) {
            // b is the candidate ear between a and c; z and d are the neighbours beyond them,
            // needed to tell on which side the diagonal a-c leaves.
            VertexNode* z = chain[(i + n - 1) % n];
            VertexNode* a = chain[i];
            VertexNode* b = chain[(i + 1) % n];
            VertexNode* c = chain[(i + 2) % n];
            VertexNode* d = chain[(i + 3) % n];
            if (a == c) { // a spike of a bridge: no area
                chain.erase(chain.begin() + static_cast<long>((i + 1) % n));
                ear = true;
                break;
            }
            // The interior angle at b must be below 180 degrees; a straight or reflex corner is no
            // ear.
            if (ccwAngle(b->pt.data(), c->pt.data(), a->pt.data()) >= gPi) continue;
            // The diagonal must run inside the contour at both ends: at a between b and z, and on
            // the next line at c between d and b.
            if (ccwAngle(a->pt.data(), b->pt.data(), c->pt.data()) >= ccwAngle(a->pt.data(), b->pt.data(), z->pt.data())) continue;
            if (ccwAngle(c->pt.data(), a->pt.data(), b->pt.data()) >= ccwAngle(c->pt.data(), d->pt.data(), b->pt.data())) continue;
            if (diagonalCrossesChain(chain, a, b, c)) continue;
            triangle(a, b, c);
            chain.erase(chain.begin() + static_cast<long>((i + 1) % n));
            ear = true;
        }
        if (gcedUsrBrk()) {
            gcdbEntMake(nullptr);
            return nullptr;
        }
        // The rest is fanned from chain[0]. The last triangle always comes this way: with three
        // vertices z is c, so the test at a compares equal angles and refuses it. A square thus
        // gives one ear and one fan triangle. It also ends the loop on a contour where no ear is
        // found.
        if (!ear) {
            while (chain.size() > 2) {
                triangle(chain[0], chain[1], chain[2]);
                chain.erase(chain.begin() + 1);
            }
        }
    }

    if (flag2 && !planLayer.empty())
        for (PolygonNode* p = rings; p; p = p->next)
            for (VertexNode* v = p->head; v; v = v->next) {
                const VertexNode* w = v->next ? v->next : p->head;
                OdRbList line(
                    odutBuildList(RTDXF0, "LINE", 8, planLayer.c_str(), 62, static_cast<short>(256), 39, 0.0, RTNONE));
                // Plan lines lie at height 0 of the block, without regard to level or edge codes,
                // and the last vertex joins back to the head.
                const double s[3] = {v->x, v->y, 0.0}, e[3] = {w->x, w->y, 0.0};
                appendPoint(line, 10, s);
                appendPoint(line, 11, e);
                gcdbEntMake(line.get());
            }

    OdRbList end(odutBuildList(RTDXF0, "ENDBLK", 8, "0", RTNONE));
    // The name given to the "*U" block is available from gcedGetInput only once ENDBLK has been
    // made.
    if (gcdbEntMake(end.get()) != RTNORM || gcedGetInput(blockName) != RTNORM || blockName.empty()) {
        gcdbEntMake(nullptr);
        blockName.clear();
        return nullptr;
    }
    return buildFaldaXdata(*this);
}

// Ring points are written at their full height, not reduced by the level as in the block. The
// vertex flag adds 10 to the code: 1 becomes 11, 101 becomes 111. The caller owns the returned
// list.
resbuf* buildFaldaXdata(const CFALDA& f)
{
    OdRbList x(odutBuildList(-3, 1001, kAppVFalda, 1000, f.name.c_str(), 1000, faldaSideKeyText(f.sideKey), 1040,
                             f.thickness, 1070, static_cast<short>(f.flagWord()), RTNONE));
    for (const PolygonNode* p = f.rings; p; p = p->next) {
        x.append(odutBuildList(1002, "{", RTNONE));
        for (const VertexNode* v = p->head; v; v = v->next) {
            appendPoint(x, 1011, v->pt.data());
            x.append(odutBuildList(1070, static_cast<short>(v->edge + (v->index ? 10 : 0)), RTNONE));
        }
        x.append(odutBuildList(1002, "}", RTNONE));
    }
    return x.release();
}

// With flag1 the name is turned into the storey's layer for this level; otherwise the INSERT lies
// on the name itself.
std::string faldaInsertLayer(const CFALDA& f, double level)
{
    std::string layer = f.name;
    if (f.flag1) getStoreyLayerName(layer, level);
    return layer;
}

bool createFaldaElement(CFALDA& f, ads_name insert) { return createFaldaElement(f, FaldaCreation{}, insert); }

bool createFaldaElement(CFALDA& f, const FaldaCreation& how, ads_name insert)
{
    insert[0] = insert[1] = 0;
    if (!f.rings || f.name.empty()) return false;
    // The layers must be settled before the block is built, because faces with an empty layer name
    // are skipped.
    if (how.layersFromName)
        f.prepareLayersFromName();
    else
        f.prepareLayers();
    std::string block;
    OdRbList xd(f.buildElementBlock(block, bridgeRings(f.rings), how.level));
    if (!xd) return false;
    const std::string layer = faldaInsertLayer(f, how.level);
    OdRbList ins(odutBuildList(RTDXF0, "INSERT", 2, block.c_str(), 8, layer.c_str(), RTNONE));
    const double origin[3] = {0, 0, how.level};
    appendPoint(ins, 10, origin);
    ins.append(odutBuildList(50, 0.0, RTNONE));
    ins.append(xd.release());
    ins.append(buildIfcPropertySetXdata(how.ifcClass, how.ifcName, "", ""));
    if (gcdbEntMakeX(ins.get(), insert) != RTNORM) return false;
    // The hatch comes after the INSERT and its outcome is not looked at: the element counts as
    // created either way.
    if (f.hatchOnCreation)
        generatePatternHatch(f.rings, how.hatchLayer.empty() ? f.name : how.hatchLayer, f.hatchAngle, f.hatchScale,
                             f.verticalThickness(), f.patternName, how.hatchMode, f.thickness);
    return true;
}

bool CFALDA::replaceBlock(const ads_name insert, double level, const PolygonNode* upperRings)
{
    if (!rings) return false;
    std::string block;
    // The returned xdata only tell that the block was made and are dropped here. The layer names
    // must already be prepared, as this method does not do so.
    OdRbList xd(buildElementBlock(block, bridgeRings(rings), level, upperRings));
    if (!xd) return false;
    OdRbList l(gcdbEntGet(insert));
    if (!l) return false;
    replaceResbufItem(l.get(), 2, block);
    return gcdbEntMod(l.get()) == RTNORM;
}

int CFALDA::rewriteInsert(const ads_name insert, double level, const PolygonNode* replacement)
{
    if (replacement) {
        // The old rings are freed before the copy is made, so the replacement must not share nodes
        // with them. Without a replacement the present rings are used.
        freePolygonList(rings);
        rings = copyFaldaRings(replacement);
    }
    if (!rings) return 0;
    std::string block;
    OdRbList xd(buildElementBlock(block, bridgeRings(rings), level));
    if (!xd) return 0;
    OdRbList l(gcdbEntGet(insert));
    if (!l) return 0;
    replaceResbufItem(l.get(), 2, block);
    replaceResbufItem(l.get(), 8, faldaInsertLayer(*this, level));
    // The block's plan coordinates are those of the drawing, so the INSERT goes back to (0, 0,
    // level) without rotation and with unit scale; any other placement would shift the faces away
    // from the ring points in the xdata.
    const double at[3] = {0, 0, level};
    setResbufPoint(l.get(), 10, at);
    setResbufReal(l.get(), 50, 0.0);
    for (int code : {41, 42, 43})
        if (findResbufByCode(l.get(), code)) setResbufReal(l.get(), code, 1.0);
    l.append(xd.release());
    if (gcdbEntMod(l.get()) != RTNORM) return 0;
    // Reached only when the INSERT has been changed, so a failure above leaves the old hatch in
    // place.
    if (hatchMode != 0) {
        if (hatchEntity[0] || hatchEntity[1]) gcdbEntDel(hatchEntity);
        generatePatternHatch(rings, hatchText, hatchAngle, hatchScale, verticalThickness(), patternName, hatchMode,
                             thickness);
    }
    return 1;
}
