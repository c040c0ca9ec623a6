/*
 * Reads roof elements back from the extended data on their INSERTs and turns them into planes with
 * outlines for code that needs to know what covers a place. readFaldaHeader decodes the fixed head
 * of the data, and readFaldaRings or readFaldaOutlinePoints the brace groups of points after it.
 * One path fills a CFALDA with rings, slope and hatch; the other builds linked lists of
 * FaldaPlane, adding vault strips and stair planes. Lists are built by prepending, and each
 * outline passes to the plane that takes it or is freed on the spot when refused.
 */
#include "roofs/falda.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/layerutil.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"
#include "projectdata/storey_layers.h"
#include "roofs/falda_xdata.h"

namespace {

constexpr double kTiny = kGeomEpsilon;

// Opening and closing braces share code 1002, so this does not tell them apart; most readers here
// go by position.
bool isBraceItem(const resbuf* rb) { return rb && rb->restype == 1002; }
bool isPointItem(const resbuf* rb) { return rb && odGroupValueKind(rb->restype) == kGvPoint; }

// Selects the INSERTs (or any entity without a type) that carry `app`; false and no set when none.
bool selectCarriers(const char* type, const char* app, ads_name ss)
{
    // The -3 / 1001 part matches entities carrying data of that application. On true the set
    // belongs to the caller, who has to free it.
    OdRbList filter(type ? odutBuildList(0, type, -3, 1001, app, RTNONE) : odutBuildList(-3, 1001, app, RTNONE));
    return gcedSSGet("X", nullptr, nullptr, filter.get(), ss) == RTNORM;
}

std::string entityLayer(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    const resbuf* rb = l ? findResbufByCode(l.get(), 8) : nullptr;
    return rb && rb->resval.rstring ? rb->resval.rstring : "";
}

bool planeOf(const VertexNode* ring, double& a, double& b, double& c, double& d)
{
    // A vertical plane is refused because a height on it would need a division by c.
    return computePolygonPlane(ring, &a, &b, &c, &d) && std::fabs(c) >= kTiny;
}

bool someVertexAbove(const VertexNode* ring, double height)
{
    for (const VertexNode* v = ring; v; v = v->next)
        if (v->z > height) return true;
    return false;
}

FaldaPlane* pushPlane(FaldaPlane* head, VertexNode* outline, double a, double b, double c, double d, bool flatten,
                      double height)
{
    // The coefficients were taken from the real outline and stay so: flattening moves only the
    // vertices. The outline then gives the shape in plan while a, b, c, d still give the true
    // heights. The plane owns the outline from here on.
    auto* p = new FaldaPlane();
    p->a = a, p->b = b, p->c = c, p->d = d;
    p->outline = outline;
    if (flatten)
        for (VertexNode* v = outline; v; v = v->next) v->z = height;
    p->next = head;
    return p;
}

// Vault and stair rings: short edges out, a non-vertical plane, a vertex above the height.
FaldaPlane* pushRing(FaldaPlane* head, VertexNode* ring, bool flatten, double height)
{
    // The ring is consumed either way: owned by the new plane, or freed with the list handed back
    // unchanged. Removing short edges can change the first vertex, so the returned pointer
    // replaces the old one.
    ring = removeShortEdges(ring, gTolerance);
    double a, b, c, d;
    if (!ring || !planeOf(ring, a, b, c, d) || !someVertexAbove(ring, height)) {
        freeVertexList(ring);
        return head;
    }
    return pushPlane(head, ring, a, b, c, d, flatten, height);
}

} // namespace

FaldaPlane* pushStairPlanes(FaldaPlane* head, const ads_name e, bool flatten, double height)
{
    OdRbList x(getEntityXdata(e, kAppInfoScaleSt3d));
    const resbuf* rb = x ? findXdataApp(x.get(), kAppInfoScaleSt3d) : nullptr;
    for (rb = rb ? rb->rbnext : nullptr; rb && rb->restype != 1001; rb = rb->rbnext) {
        if (!isBraceItem(rb) || !rb->resval.rstring || std::strcmp(rb->resval.rstring, "{") != 0) continue;
        VertexNode* ring = nullptr;
        // The ring comes out in reverse order because each point is put in front. The loop stops
        // on the closing brace, which the outer loop then steps over.
        for (rb = rb->rbnext; rb && !isBraceItem(rb) && rb->restype != 1001; rb = rb->rbnext) {
            if (!isPointItem(rb)) continue;
            VertexNode* v = newVertexNode(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2], 0, nullptr, 0, 0);
            v->next = ring;
            ring = v;
        }
        head = pushRing(head, ring, flatten, height);
        // Without this exit the outer loop's step would follow a null pointer, or pass the next
        // application's name and read its data as stairs.
        if (!rb || rb->restype == 1001) break;
    }
    return head;
}

FaldaPlane* pushLimitPlaneOfElement(FaldaPlane* head, const ads_name e, double baseHeight, bool lower)
{
    OdRbList x(getEntityXdata(e, kAppVFalda));
    if (!x) return head;
    const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
    // A word above 15 has the 16 switch set; such elements, and those without a word, give no
    // plane.
    if (!h.hasFlagWord || h.flagWord > 15) return head;
    VertexNode* outline = readFaldaOutlinePoints(e);
    if (!outline) return head;
    // The outline is raised before its plane is computed, so the shift ends up in d; the vertices
    // themselves are set to baseHeight afterwards in both cases. The angle passed on is in
    // degrees, with 0 for a flat element: a slope of 100 percent gives 45.
    if (lower) {
        int kind = -1;
        const double slope = computeRingSlopePercent(outline, kind);
        const double rise = getSlopeLength(h.thickness, kind == 1 ? std::atan(slope / 100.0) * 180.0 / gPi : 0.0);
        for (VertexNode* v = outline; v; v = v->next) v->z += rise;
    }
    double a, b, c, d;
    if (!planeOf(outline, a, b, c, d)) {
        freeVertexList(outline);
        return head;
    }
    return pushPlane(head, outline, a, b, c, d, true, baseHeight);
}

namespace {

// The ring vertices of edge-flagged openings, whose notches the outline is read without.
std::vector<VertexNode*> edgeOpeningRings()
{
    std::vector<VertexNode*> rings;
    ads_name ss;
    if (!selectCarriers("INSERT", kAppPoligFalda, ss)) return rings;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdRbList x(getEntityXdata(e, kAppPoligFalda));
        if (!x) return;
        bool edge = false;
        VertexNode* r = readPoligFaldaRing(findXdataApp(x.get(), kAppPoligFalda), &edge);
        // Rings kept here belong to the caller, who must free them after the last outline has been
        // compared.
        if (edge && r)
            rings.push_back(r);
        else
            freeVertexList(r);
    });
    return rings;
}

// Each opening vertex removes at most one outline vertex. The comparison is in 3D, so it has to
// come before any flattening. The first vertex may go too, hence the returned head.
VertexNode* withoutNotches(VertexNode* outline, const std::vector<VertexNode*>& openings)
{
    for (const VertexNode* ring : openings)
        for (const VertexNode* o = ring; o; o = o->next)
            for (VertexNode* v = outline; v; v = v->next)
                if (getDistance3d(v->pt, o->pt) < gTolerance) {
                    unlinkVertexNode(&outline, v);
                    // v has just left the list, so the loop must not step on from it.
                    break;
                }
    return outline;
}

} // namespace

CFALDA::~CFALDA() { freePolygonList(rings); }

// For word 13: 13 > 15 fails, 13 > 7 sets flag8 and leaves 5, 5 > 3 sets flag4 and leaves 1, 1 > 1
// fails, and the remaining 1 sets flag1. A word of 31 or more sets all five. Unlike the others,
// flag1 is assigned and can be cleared.
void CFALDA::decodeFlagWord(int word)
{
    // Successive subtraction: a switch already set stays set.
    bool* const switches[] = {&flag16, &flag8, &flag4, &flag2};
    int bit = 16;
    for (bool* on : switches) {
        if (word > bit - 1) {
            *on = true;
            word -= bit;
        }
        bit /= 2;
    }
    flag1 = word > 0;
}

// Inverse of decodeFlagWord for words 0 to 31, provided the switches were clear before decoding.
int CFALDA::flagWord() const
{
    return (flag1 ? 1 : 0) | (flag2 ? 2 : 0) | (flag4 ? 4 : 0) | (flag8 ? 8 : 0) | (flag16 ? 16 : 0);
}

double CFALDA::verticalThickness() const
{
    // The slope is in degrees: a thickness of 30 at 60 degrees measures 30 / 0.5 = 60 along the
    // vertical. Near 90 degrees the division would blow up, so the plain thickness is returned.
    const double c = std::cos(slope * gPi / 180.0);
    return std::fabs(c) < kTiny ? thickness : thickness / c;
}

const char* faldaSideKeyText(int key)
{
    // The position in the array is the key's value, so the order must follow the enumeration. A
    // key outside 0 to 3 reads as "key_nes".
    static const char* const texts[] = {"key_nes", "key_sup", "key_inf", "key_ent"};
    return key >= 0 && key <= 3 ? texts[key] : texts[0];
}

FaldaHeader readFaldaHeader(resbuf* app)
{
    // The head is read by position: name, side key, thickness, flag word. Reading stops at the
    // first item that does not fit, and the has... fields tell callers how far it got. A null list
    // gives an empty header.
    FaldaHeader h;
    if (app && app->restype == 1001) app = app->rbnext;
    resbuf* rb = app;
    while (rb && rb->restype != 1000 && rb->restype != 1001) rb = rb->rbnext;
    if (!rb || rb->restype != 1000) return h;
    h.hasName = true;
    h.name = rb->resval.rstring ? rb->resval.rstring : "";
    rb = rb->rbnext;
    if (rb && rb->restype != 1001) {
        // The second item is stepped over even when it is no known key; sideKey then keeps its
        // default, which readFaldaFromXdata ignores when negative.
        if (odGroupValueKind(rb->restype) == kGvString && rb->resval.rstring) {
            static const std::pair<const char*, int> keys[] = {
                {"key_nes", key_nes}, {"key_ent", key_ent}, {"key_inf", key_inf}, {"key_sup", key_sup}};
            for (const auto& [text, key] : keys)
                if (equalsNoCase(rb->resval.rstring, text)) h.sideKey = key;
        }
        rb = rb->rbnext;
    }
    if (rb && rb->restype != 1001 && odGroupValueKind(rb->restype) == kGvReal) {
        h.hasThickness = true;
        h.thickness = rb->resval.rreal;
        rb = rb->rbnext;
        if (rb && rb->restype == 1070) {
            h.hasFlagWord = true;
            h.flagWord = rb->resval.rint;
        }
    }
    // Points into the caller's list, so it is valid only as long as that list. It may still stand
    // on the flag word; readFaldaRings skips anything before the first brace.
    h.rest = rb;
    return h;
}

PolygonNode* readFaldaRings(resbuf* rb)
{
    PolygonNode* head = nullptr;
    PolygonNode* tail = nullptr;
    int ring = 0;
    if (rb && rb->restype == 1001) rb = rb->rbnext;
    while (rb && rb->restype != 1001) {
        // Whatever stands outside the braces is passed over, so the remainder of a head does no
        // harm.
        if (!isBraceItem(rb)) {
            rb = rb->rbnext;
            continue;
        }
        rb = rb->rbnext; // the opening brace
        VertexNode* vs = nullptr;
        while (rb && !isBraceItem(rb) && rb->restype != 1001) {
            if (!isPointItem(rb)) {
                rb = rb->rbnext;
                continue;
            }
            const GeomPoint p = rb->resval.rpoint;
            rb = rb->rbnext;
            // A point with no 1070 item after it gets the visible edge code.
            int code = kFaldaEdgeVisible, flag = 0;
            if (rb && rb->restype == 1070) {
                // Codes 10 and 11 mean 0 and 1 with the vertex flag set. The value is reduced in
                // the caller's list itself, which is why the parameter is not const and a list
                // should be read once.
                if (rb->resval.rint == 10 || rb->resval.rint == 11) {
                    rb->resval.rint -= 10;
                    flag = 1;
                }
                code = rb->resval.rint;
                rb = rb->rbnext;
            }
            setRingIndex(appendVertex(&vs, p, code, nullptr, flag), ring);
        }
        if (rb && isBraceItem(rb)) rb = rb->rbnext; // the closing brace
        // An empty group makes no ring and uses no number, so ring indices run without gaps.
        if (!vs) continue;
        appendRing(head, tail, vs);
        ++ring;
    }
    return head;
}

VertexNode* readFaldaOutlinePoints(const ads_name entity)
{
    OdRbList x(getEntityXdata(entity, kAppVFalda));
    if (!x) return nullptr;
    const resbuf* rb = findXdataApp(x.get(), kAppVFalda);
    if (rb) rb = rb->rbnext;
    while (rb && rb->restype != 1001 && !isBraceItem(rb)) rb = rb->rbnext;
    // Only the first brace group, the outer outline, is read; later groups and the edge codes are
    // left aside.
    if (!rb || !isBraceItem(rb)) return nullptr;
    VertexNode* out = nullptr;
    bool any = false;
    for (rb = rb->rbnext; rb && !isBraceItem(rb) && rb->restype != 1001; rb = rb->rbnext) {
        if (!isPointItem(rb)) continue;
        any = true;
        bool seen = false;
        // A point coinciding with one already taken is dropped, so a closing point that repeats
        // the first does not become a zero-length edge. The result runs in reverse order and is
        // the caller's to free.
        for (const VertexNode* v = out; v && !seen; v = v->next)
            seen = arePointsCoincident(v->pt, rb->resval.rpoint, 1);
        if (seen) continue;
        VertexNode* n =
            newVertexNode(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2], 1, nullptr, 0, 0);
        n->next = out;
        out = n;
    }
    (void)any;
    return out;
}

double getFaldaThickness(const ads_name entity)
{
    OdRbList x(getEntityXdata(entity, kAppVFalda));
    if (!x) return 0.0;
    const resbuf* rb = findXdataApp(x.get(), kAppVFalda);
    // Takes the first 1040 item wherever it stands, without the positional checks of
    // readFaldaHeader; the result is never negative, and 0 also means that none was found.
    for (rb = rb ? rb->rbnext : nullptr; rb && rb->restype != 1001; rb = rb->rbnext)
        if (rb->restype == 1040) return std::fabs(rb->resval.rreal);
    return 0.0;
}

bool ringsHaveCurveEdgeCodes(const PolygonNode* rings)
{
    for (const PolygonNode* p = rings; p; p = p->next)
        for (const VertexNode* v = p->head; v; v = v->next)
            if (v->edge > 90 && v->edge < 100) return true;
    // Curve codes are 91 to 99; 90 and 100 do not count.
    return false;
}

double computeRingSlopePercent(const VertexNode* ring, int& kind)
{
    double a, b, c, d;
    // The meaning of the result depends on kind: 1 is a slope in percent, 2 a level plane whose
    // height is returned instead, -1 no usable plane and 0. Coefficients 3, 0, 4 give 3 / 4, so
    // 75; a level plane with c = 1 and d = -300 gives 300. Callers must test kind before using the
    // number as a slope.
    kind = -1;
    if (!computePolygonPlane(ring, &a, &b, &c, &d) || std::fabs(c) < kTiny) return 0.0;
    const double e = std::sqrt(a * a + b * b) / std::fabs(c);
    if (e > kTiny) {
        kind = 1;
        return 100.0 * e;
    }
    kind = 2;
    return -d / c;
}

void fillDerivedFaldaFields(CFALDA& f)
{
    f.smoothArcs = ringsHaveCurveEdgeCodes(f.rings);
    int kind = -1;
    const double p = f.rings ? computeRingSlopePercent(f.rings->head, kind) : 0.0;
    // The slope must be set before the hatch search below, since verticalThickness() reads it. A
    // level element returns its height, so anything but kind 1 becomes 0 degrees.
    f.slope = kind == 1 ? std::atan(p / 100.0) * 180.0 / gPi : 0.0;
    f.hatchMode = 0;
    if (!f.rings) return;
    double scale = 0, angle = 0;
    std::string pattern, layer;
    GeomPoint p1{0, 0, 0}, p2{0, 0, 0}, p3{0, 0, 0};
    ads_name hatch = {0, 0};
    const int mode =
        findHatchByOutline(f.rings->head, scale, angle, pattern, p1.data(), p2.data(), p3.data(), 1.1 * f.verticalThickness(), hatch, layer);
    // With no hatch found just the mode is reset; the other hatch fields keep their earlier values
    // and mean something only when hatchMode is not 0.
    if (!mode) return;
    f.hatchMode = mode;
    f.hatchScale = scale;
    f.hatchAngle = angle;
    f.patternName = pattern;
    f.hatchText = layer;
    copyPoint(f.hatchBase[0], p1);
    copyPoint(f.hatchBase[1], p2);
    copyPoint(f.hatchBase[2], p3);
    f.hatchEntity[0] = hatch[0];
    f.hatchEntity[1] = hatch[1];
}

bool readFaldaFromXdata(resbuf* xdata, const std::string& layer, CFALDA& f, double& level, bool say)
{
    level = 0.0;
    resbuf* app = findXdataApp(xdata, kAppVFalda);
    FaldaHeader h = readFaldaHeader(app);
    // Both refusals come before f is touched, so a failed read leaves it as it was; only level has
    // been set to 0.
    if (!h.hasName) return false;
    if (!h.hasThickness) {
        // Every writer writes the whole head: a list without its thickness is damaged, and
        // taking it would give a flat element of thickness 0 that rewriting would make real.
        if (say) gcutPrintf("\nElemento di copertura %s danneggiato: manca lo spessore.", h.name.c_str());
        return false;
    }
    f.name = h.name;
    if (h.sideKey >= 0) f.sideKey = h.sideKey;
    f.thickness = h.thickness;
    // Without a flag word the switches of f stay as they are. The level is taken from the layer
    // name only when flag1 is set, and is 0 when that name cannot be parsed.
    if (h.hasFlagWord) {
        f.decodeFlagWord(h.flagWord);
        if (f.flag1 && !parseStoreyLayerName(layer, level, nullptr)) level = 0.0;
    }
    // The old rings are freed before being replaced, and the derived fields come last because they
    // are computed from the new ones.
    freePolygonList(f.rings);
    f.rings = readFaldaRings(h.rest);
    fillDerivedFaldaFields(f);
    return true;
}

bool readFaldaFromInsert(const ads_name entity, CFALDA& f, double& level)
{
    level = 0.0;
    OdRbList x(getEntityXdata(entity, kAppVFalda));
    if (!x) return false;
    // The layer is looked up in the same list as the extended data, so one fetch serves both; the
    // list has to live until the read is done.
    const resbuf* l = findResbufByCode(x.get(), 8);
    return readFaldaFromXdata(x.get(), l && l->resval.rstring ? l->resval.rstring : "", f, level, true);
}

FaldaPlane* collectCoveringPlanesFromDrawing(double height, bool flatten, bool excludeBit8, bool excludeBit4,
                                             bool requireAbove)
{
    FaldaPlane* head = nullptr;
    // Collected once for all elements, and freed only after the last of them has been handled.
    std::vector<VertexNode*> openings = edgeOpeningRings();
    ads_name ss;
    if (selectCarriers("INSERT", kAppVFalda, ss)) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            {
                OdRbList x(getEntityXdata(e, kAppVFalda));
                if (!x) return;
                const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
                if (h.hasFlagWord) {
                    int w = h.flagWord;
                    // Subtracting 8 before the next test matters: a word of 8 would otherwise pass
                    // w > 3 and count as having the 4 switch. With 12, 4 remains and excludeBit4
                    // applies. Elements without a flag word are always considered.
                    if (w > 15) return;
                    if (w > 7) {
                        if (excludeBit8) return;
                        w -= 8;
                    }
                    if (w > 3 && excludeBit4) return;
                }
            }
            VertexNode* outline = withoutNotches(readFaldaOutlinePoints(e), openings);
            double a, b, c, d;
            // requireAbove governs only these elements; vault strips and stairs go through
            // pushRing, which always asks for a vertex above the height.
            if (!outline || !planeOf(outline, a, b, c, d) || (requireAbove && !someVertexAbove(outline, height))) {
                freeVertexList(outline);
                return;
            }
            head = pushPlane(head, outline, a, b, c, d, flatten, height);
        });
    }
    for (VertexNode* r : openings) freeVertexList(r);

    // No entity type is given here, so any carrier of the tag is found, not just INSERTs.
    if (selectCarriers(nullptr, kAppVBotte, ss)) {
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            OdRbList x(getEntityXdata(e, kAppVBotte));
            const resbuf* rb = x ? findXdataApp(x.get(), kAppVBotte) : nullptr;
            while (rb && rb->restype != 1011) rb = rb->rbnext;
            VertexNode* ring = nullptr;
            int n = 0;
            // Up to four consecutive points from the first 1011 item form the strip; fewer than
            // three define no plane.
            for (; rb && n < 4 && isPointItem(rb); rb = rb->rbnext, ++n) {
                VertexNode* v =
                    newVertexNode(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2], 0, nullptr, 0, 0);
                setRingIndex(v, 1);
                v->next = ring;
                ring = v;
            }
            if (n < 3) {
                freeVertexList(ring);
                return;
            }
            head = pushRing(head, ring, flatten, height);
        });
    }

    if (selectCarriers("INSERT", kAppInfoScaleSt3d, ss))
        forEachInSelectionAndFree(ss, [&](const ads_name e) { head = pushStairPlanes(head, e, flatten, height); });
    return head;
}

FaldaPlane* collectRoofElementsAbove(double height)
{
    FaldaPlane* head = nullptr;
    ads_name ss;
    if (!selectCarriers("INSERT", kAppVFalda, ss)) return nullptr;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        double level = 0;
        // Elements on a layer whose name parses as a storey layer are left out.
        if (parseStoreyLayerName(entityLayer(e), level, nullptr)) return;
        VertexNode* outline = readFaldaOutlinePoints(e);
        bool above = false;
        for (const VertexNode* v = outline; v && !above; v = v->next) above = v->z - height > kTiny;
        double a, b, c, d;
        // Vertical elements are accepted here, since planeOf and its test on c are not used. The
        // heights are checked first because pushPlane sets every outline to 0.
        if (!outline || !above || !computePolygonPlane(outline, &a, &b, &c, &d)) {
            freeVertexList(outline);
            return;
        }
        head = pushPlane(head, outline, a, b, c, d, true, 0.0);
        // head is the plane just added, so the entity name goes with its own outline.
        head->entity[0] = e[0];
        head->entity[1] = e[1];
    });
    return head;
}

FaldaPlane* faldaPlaneOfElement(const ads_name e)
{
    OdRbList x(getEntityXdata(e, kAppVFalda));
    if (!x) return nullptr;
    const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
    // The same limit as in the collecting functions, but an element without a flag word is
    // accepted. The outline keeps its real heights, and the caller gets a list of one.
    if (h.hasFlagWord && h.flagWord > 15) return nullptr;
    VertexNode* outline = readFaldaOutlinePoints(e);
    double a, b, c, d;
    if (!outline || !planeOf(outline, a, b, c, d)) {
        freeVertexList(outline);
        return nullptr;
    }
    FaldaPlane* p = pushPlane(nullptr, outline, a, b, c, d, false, 0.0);
    p->entity[0] = e[0];
    p->entity[1] = e[1];
    return p;
}

FaldaPlane* CoveringPlanesServiceImpl::collectCoveringPlanesAbove(double height, bool flatten, bool leaveOutBit8,
                                                                  bool leaveOutBit4, bool heightTest)
{
    return collectCoveringPlanesFromDrawing(height, flatten, leaveOutBit8, leaveOutBit4, heightTest);
}

PolygonNode* copyFaldaRings(const PolygonNode* rings)
{
    PolygonNode* head = nullptr;
    PolygonNode* tail = nullptr;
    for (const PolygonNode* p = rings; p; p = p->next) {
        VertexNode* vs = copyVertexList(p->head);
        for (VertexNode* v = vs; v; v = v->next)
            if (v->edge < 0) v->edge = 0;
        appendRing(head, tail, vs);
    }
    return head;
}

void appendRing(PolygonNode*& head, PolygonNode*& tail, VertexNode* ring)
{
    // head and tail must both start null and be passed on together. The tail keeps the rings in
    // reading order without walking the list, and the new node takes over the vertices.
    PolygonNode* n = newPolygonNode(ring);
    if (tail)
        tail->next = n;
    else
        head = n;
    tail = n;
}

void renumberFaldaRings(PolygonNode* rings)
{
    // Numbers follow the position in the list from 0, as readFaldaRings assigns them, so this
    // restores the indices after rings have been added or removed.
    int i = 0;
    for (PolygonNode* p = rings; p; p = p->next, ++i)
        for (VertexNode* v = p->head; v; v = v->next) setRingIndex(v, i);
}
