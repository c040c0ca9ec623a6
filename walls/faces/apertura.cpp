/*
 * Turns the extended data of two applications into geometry and answers plan questions about
 * openings. The parser walks the items once in stored order: kind, fixed values, corner points,
 * two jamb outlines, up to four face outlines. From the jamb ends it sets the points A to F, whose
 * roles depend on the kind, and the later functions work from the parsed record without going back
 * to the drawing. The record belongs to the caller, while an outline selected for a face stays the
 * property of its record.
 */
#include "walls/faces/apertura.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <utility>

#include "common/geom.h"
#include "common/storey_layer.h"
#include "host/gcdb.h"
#include "projectdata/storeys.h"

namespace {

// Gives the item after the application's 1001 name, compared without regard to case. Null means
// the name is absent or is the last item.
const resbuf* afterApp(const resbuf* list, const char* app)
{
    for (const resbuf* p = list; p; p = p->rbnext)
        if (p->restype == 1001 && p->resval.rstring && strcasecmp(p->resval.rstring, app) == 0) return p->rbnext;
    return nullptr;
}

// Only the first character of the 1002 string is compared.
bool isBrace(const resbuf* p, char c)
{
    return p && p->restype == 1002 && p->resval.rstring && p->resval.rstring[0] == c;
}

// The xdata of the application in an entity list with all its applications.
resbuf* entityListWithApp(const ads_name e, const char* app)
{
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>(app);
    return gcdbEntGetX(e, &apps);
}

const resbuf* findGroup(const resbuf* rb, int code)
{
    for (; rb; rb = rb->rbnext)
        if (rb->restype == code) return rb;
    return nullptr;
}

// Dropping a point that repeats the previous one means the node count reflects real extent, which
// the parser relies on when it rejects jambs with fewer than two nodes. The tail must start out
// null for a new list.
void appendJambPoint(VertexNode** head, VertexNode** tail, const GeomPoint& p)
{
    if (*tail && arePointsCoincident((*tail)->pt, p, 1)) return;
    VertexNode* n = newVertexNode(p[0], p[1], p[2], kEdgeLineEnd, nullptr, 0, 0);
    if (*tail)
        (*tail)->next = n;
    else
        *head = n;
    *tail = n;
}

VertexNode* lastNode(VertexNode* v)
{
    while (v && v->next) v = v->next;
    return v;
}

// The opening's range runs counter-clockwise from its start angle to its end angle, whichever
// jamb the object lists first: it is the range through the middle of the chord between the
// jambs, as the re-join takes it.
void orderArcOpeningAngles(AperturaTag* t)
{
    double mid[3];
    copyPoint(mid, getMidpoint(t->C, t->D));
    if (getDistance2d(t->insertion, mid) <= gTolerance) return; // half a circle: either way
    const double through = getAngle2d(t->insertion, mid);
    // With jambs at 10 and 350 degrees and the chord's middle at 0, the sweep from 10 to 0 is 350,
    // more than the 340 to the end angle, so the two are swapped and the range becomes 350 to 10.
    if (getCcwSweep(t->startAngle, through) <= getCcwSweep(t->startAngle, t->endAngle)) return;
    std::swap(t->startAngle, t->endAngle);
}

// Whether the point lies, in plan, on the line through a and b.
bool onPlanLine(const double* p, const double* a, const double* b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l = std::hypot(dx, dy);
    // Two coincident points give no line and no divisor for the distance below; written this way
    // the test also turns away NaN.
    if (!(l > 0.0)) return false;
    return std::fabs(dx * (p[1] - a[1]) - dy * (p[0] - a[0])) / l <= gTolerance;
}

// The vertices of the outline on the line through a and b, in order and with their flags.
VertexNode* partOnPlanLine(const VertexNode* outline, const double* a, const double* b, int* kept)
{
    VertexNode* head = nullptr;
    *kept = 0;
    for (const VertexNode* v = outline; v; v = v->next)
        if (onPlanLine(v->pt.data(), a, b)) {
            appendVertex(&head, v->pt, v->edge, nullptr, 0);
            ++*kept;
        }
    return head;
}

// A corner opening gets one outline per face, in the plane of that face: a definition may give
// one outline for each side that turns the corner, or leave the second wall's outlines out.
// Each face takes the part of the outline that lies on its line, its own slot's outline first.
void splitCornerFaceOutlines(AperturaTag* t)
{
    VertexNode* given[4];
    // The outlines are detached first, since the slots are refilled while all four originals are
    // still being searched. The parts are copies, so the originals are freed at the end.
    for (int k = 0; k < 4; ++k) given[k] = std::exchange(t->faceOutline[k], nullptr);
    // Slot order: 0 is A-B, 1 is D-E, 2 is B-C, 3 is E-F. The face selection below uses the same
    // numbering, so the two must change together.
    const double* lines[4][2] = {{t->A.data(), t->B.data()}, {t->D.data(), t->E.data()}, {t->B.data(), t->C.data()}, {t->E.data(), t->F.data()}};
    for (int k = 0; k < 4; ++k) {
        const double* a = lines[k][0];
        const double* b = lines[k][1];
        int best = 0;
        VertexNode* part = partOnPlanLine(given[k], a, b, &best);
        // Three vertices are enough to stop: a face whose own outline has three on its line keeps
        // that part even if another slot offers more. Otherwise the slot with the most vertices
        // wins, the earlier one on a tie.
        for (int g = 0; g < 4 && best < 3; ++g) {
            if (g == k) continue;
            int n = 0;
            VertexNode* other = partOnPlanLine(given[g], a, b, &n);
            if (n > best) {
                freeVertexList(part);
                part = other;
                best = n;
            } else {
                freeVertexList(other);
            }
        }
        // Fewer than three vertices enclose no area, so the slot stays empty.
        if (best < 3) part = freeVertexList(part);
        t->faceOutline[k] = part;
    }
    for (VertexNode* g : given) freeVertexList(g);
}

bool collinearPlan(const GeomPoint& p, const GeomPoint& q, const GeomPoint& a, const GeomPoint& b)
{
    return areFourPointsCollinear2d(p, q, a, b, gTolerance) != 0;
}

} // namespace

AperturaTag* initAperturaTag() { return new AperturaTag(); }

AperturaTag* freeAperturaTagList(AperturaTag* head) { return freeVertexList(head); }

// Accepts either xdata with application names or a list that starts directly with the items. The
// result is null when the application is missing, its first item is not an integer, or a jamb has
// fewer than two distinct points. `entity` and `layer` may be null.
AperturaTag* parseAperturaTagXdata(const resbuf* xdata, const GeomPoint& insertion, const ads_name entity,
                                   const char* layer)
{
    const resbuf* p = afterApp(xdata, kAperturaApp);
    if (!p && xdata && xdata->restype != 1001) p = xdata; // a bare item list
    if (!p || p->restype != 1070) return nullptr;
    AperturaTag* t = initAperturaTag();
    if (entity) {
        t->entity[0] = entity[0];
        t->entity[1] = entity[1];
    }
    t->insertion = insertion;
    t->level = t->insertion[2];
    double level = 0.0;
    // A level read from the layer name takes precedence over the insertion's z.
    if (layer && parseStoreyLayerName(layer, level, nullptr, storeyLayerQp())) t->level = level;

    t->kind = p->resval.rint;
    p = p->rbnext;
    // The fixed values, each taken only when it has its group.
    auto takeInt = [&](int& v) {
        if (p && p->restype == 1070) {
            v = p->resval.rint;
            p = p->rbnext;
        }
    };
    auto takeReal = [&](double& v) {
        if (p && p->restype == 1040) {
            v = p->resval.rreal;
            p = p->rbnext;
            return true;
        }
        return false;
    };
    takeInt(t->value1);
    takeReal(t->value2);
    takeReal(t->value3);
    takeReal(t->value4);
    takeInt(t->value5);
    takeReal(t->value6);
    // Older or shorter item lists without this value reuse value3, which has to be read by then.
    if (!takeReal(t->value7)) t->value7 = t->value3;
    // The two corner points, which only a corner opening uses.
    double corner[2][3]{};
    // These points are recognised by standing before the first brace.
    for (int k = 0; k < 2 && p && p->restype == 1011; ++k, p = p->rbnext) copyPoint(corner[k], p->resval.rpoint);

    // Jamb outlines: the 1011 points between each pair of braces.
    VertexNode** jambs[2] = {&t->jamb1, &t->jamb2};
    for (VertexNode** jamb : jambs) {
        while (p && !isBrace(p, '{')) p = p->rbnext;
        if (!p) break;
        p = p->rbnext;
        VertexNode* tail = nullptr;
        for (; p && p->restype != 1002; p = p->rbnext)
            if (p->restype == 1011) appendJambPoint(jamb, &tail, p->resval.rpoint);
        if (p) p = p->rbnext; // the closing brace
    }
    if (countListNodes(t->jamb1) < 2 || countListNodes(t->jamb2) < 2) {
        freeAperturaTagList(t);
        return nullptr;
    }
    // Face outlines in the order second, first, fourth, third; a repeated point only updates
    // the flag of the vertex before it.
    static const int order[4] = {1, 0, 3, 2};
    // The first group in the list fills slot 1, the second slot 0, then 3 and 2. An empty pair of
    // braces uses up its turn and leaves its slot null; if the items run out, the remaining slots
    // stay null as well.
    for (int k = 0; k < 4 && p; ++k) {
        if (isBrace(p, '{')) p = p->rbnext;
        VertexNode** outline = &t->faceOutline[order[k]];
        VertexNode* tail = nullptr;
        // A flag applies to the points after it until another one comes. The items P1, flag 2, P1,
        // P2 give P1 the flag 2 through the repeated point, and P2 the flag 2 as well.
        int flag = 0;
        for (; p && p->restype != 1002; p = p->rbnext) {
            if (p->restype == 1070) {
                flag = p->resval.rint;
            } else if (p->restype == 1011) {
                if (tail && arePointsCoincident(tail->pt, p->resval.rpoint, 1)) {
                    tail->edge = flag;
                    continue;
                }
                VertexNode* n = newVertexNode(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2], flag,
                                              nullptr, 0, 0);
                if (tail)
                    tail->next = n;
                else
                    *outline = n;
                tail = n;
            }
        }
        if (p) p = p->rbnext;
    }

    // Both jambs have at least two nodes here, so first and last exist and differ as nodes.
    const GeomPoint& j1first = t->jamb1->pt;
    const GeomPoint& j2first = t->jamb2->pt;
    const GeomPoint& j1last = lastNode(t->jamb1)->pt;
    const GeomPoint& j2last = lastNode(t->jamb2)->pt;
    switch (t->kind) {
    case kAperturaArc:
        t->C = j1first;
        t->D = j2first;
        t->E = j1last;
        t->F = j2last;
        t->startAngle = getAngle2d(t->insertion, j1first);
        t->endAngle = getAngle2d(t->insertion, j2first);
        t->radius = getDistance2d(t->insertion, j1first);
        // Uses C, D and both angles, so it has to follow their assignment.
        orderArcOpeningAngles(t);
        break;
    case kAperturaCorner:
        // One side of the wall runs A-B-C and the other D-E-F, with the stored corner points B and
        // E in the middle. The outlines can be split only after all six points are set.
        t->A = j1last;
        t->B = corner[0];
        t->C = j2last;
        t->D = j1first;
        t->E = corner[1];
        t->F = j2first;
        splitCornerFaceOutlines(t);
        break;
    default:
        // The last jamb points span the face A-B and the first ones the face C-D.
        t->A = j1last;
        t->B = j2last;
        t->C = j1first;
        t->D = j2first;
        break;
    }
    return t;
}

AperturaTag* readAperturaTag(const ads_name entity)
{
    resbuf* list = entityListWithApp(entity, kAperturaApp);
    if (!list) return nullptr;
    const resbuf* at = findGroup(list, 10);
    const resbuf* layer = findGroup(list, 8);
    const resbuf* xd = findGroup(list, -3);
    AperturaTag* t = nullptr;
    if (at && xd && afterApp(xd, kAperturaApp))
        t = parseAperturaTagXdata(xd, at->resval.rpoint, entity, layer ? layer->resval.rstring : nullptr);
    // The record holds copies of the points and numbers and no pointer into this list, so the list
    // can go once parsing is done.
    odutRelRb(list);
    return t;
}

VertexNode* readPilastroOutline(const ads_name entity, double* levelOut, bool* levelKnown)
{
    if (levelKnown) *levelKnown = false;
    resbuf* list = entityListWithApp(entity, kPilastroApp);
    if (!list) return nullptr;
    double level = 0.0;
    const resbuf* layer = findGroup(list, 8);
    const bool known = layer && layer->resval.rstring &&
                       parseStoreyLayerName(layer->resval.rstring, level, nullptr, storeyLayerQp());
    VertexNode* head = nullptr;
    const resbuf* xd = findGroup(list, -3);
    // The walk stops at the next application name, so points of another application are not mixed
    // in.
    for (const resbuf* p = afterApp(xd, kPilastroApp); p && p->restype != 1001; p = p->rbnext)
        if (p->restype == 1011) {
            VertexNode* n =
                newVertexNode(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2], kEdgeLineEnd, nullptr,
                              0, 0);
            n->next = head; // reverse order of the items
            head = n;
        }
    odutRelRb(list);
    // With a level known from the layer name, the whole outline is set to it. Otherwise the stored
    // z values remain, levelOut is left untouched and levelKnown stays false.
    if (head && known) {
        for (VertexNode* v = head; v; v = v->next) v->z = level;
        if (levelOut) *levelOut = level;
        if (levelKnown) *levelKnown = true;
    }
    return head;
}

// Tells how much of the opening belongs to the face p-q, from 0.0 to 1.0. An arc opening counts in
// full for whichever face is asked about.
double apertureShareOnFace(const AperturaTag* tag, const GeomPoint& p, const GeomPoint& q)
{
    if (!tag) return 0.0;
    if (tag->kind == kAperturaArc) return 1.0;
    if (tag->kind == kAperturaCorner) {
        bool onA = isPointOnSegment(tag->A, p, q), onC = isPointOnSegment(tag->C, p, q);
        bool onD = isPointOnSegment(tag->D, p, q), onF = isPointOnSegment(tag->F, p, q);
        // The face that holds A but not C, or D but not F, gets the whole opening; the face round
        // the corner that holds only C or F gets 0.0.
        return ((onA && !onC) || (onD && !onF)) ? 1.0 : 0.0;
    }
    const GeomPoint *a = nullptr, *b = nullptr;
    if (areFourPointsCollinear(p, q, tag->A, tag->B, gTolerance)) {
        a = &tag->A;
        b = &tag->B;
    } else if (areFourPointsCollinear(p, q, tag->C, tag->D, gTolerance)) {
        a = &tag->C;
        b = &tag->D;
    } else {
        return 0.0;
    }
    const double w = getDistance3d(*a, *b);
    const bool onA = isPointOnSegment(*a, p, q), onB = isPointOnSegment(*b, p, q);
    if (onA && onB) return 1.0;
    if (!onA && !onB) return 0.0;
    if (!(w > 0.0)) return 0.0;
    // One end is on the face and the other is past it; the overhang is the distance from the outer
    // end to the nearer face end. For a face from 0 to 5 and an opening from 4 to 6, w is 2, d is
    // 1 and the share 0.5.
    const GeomPoint& off = onA ? *b : *a;
    const double d = std::min(getDistance3d(off, p), getDistance3d(off, q));
    return std::clamp((w - d) / w, 0.0, 1.0);
}

VertexNode* selectApertureOutlineForFace(const GeomPoint& p, const GeomPoint& q, const AperturaTag* tag)
{
    if (!tag) return nullptr;
    if (tag->kind == kAperturaCorner) {
        if (collinearPlan(p, q, tag->A, tag->B)) return tag->faceOutline[0];
        if (collinearPlan(p, q, tag->B, tag->C)) return tag->faceOutline[2];
        if (collinearPlan(p, q, tag->D, tag->E)) return tag->faceOutline[1];
        if (collinearPlan(p, q, tag->E, tag->F)) return tag->faceOutline[3];
        return nullptr;
    }
    // Without a corner there are two faces: one on the line A-B gets slot 0, and others get slot 1
    // with no further test.
    return collinearPlan(p, q, tag->A, tag->B) ? tag->faceOutline[0] : tag->faceOutline[1];
}

namespace {

GeomPoint planPoint(const GeomPoint& p) { return {p[0], p[1], 0.0}; }

// Chord pieces of a ring sector: enough that the chords stay within the tolerance of the arcs
// an opening of a few metres spans.
constexpr int kSectorPieces = 8;

} // namespace

// Returns four-sided pieces with z set to 0, their points in order round the piece. The result is
// empty for a null record, an unknown kind or an arc with unusable radii or sweep.
std::vector<std::vector<GeomPoint>> apertureFootprint(const AperturaTag* tag)
{
    std::vector<std::vector<GeomPoint>> pieces;
    if (!tag) return pieces;
    switch (tag->kind) {
    case kAperturaStraight:
        pieces.push_back({planPoint(tag->C), planPoint(tag->D), planPoint(tag->B), planPoint(tag->A)});
        break;
    case kAperturaCorner:
        // A and C run to the inner corner B, D and F to the outer one E.
        pieces.push_back({planPoint(tag->A), planPoint(tag->B), planPoint(tag->E), planPoint(tag->D)});
        pieces.push_back({planPoint(tag->B), planPoint(tag->C), planPoint(tag->F), planPoint(tag->E)});
        break;
    case kAperturaArc: {
        const double inner = tag->radius;
        // The outer radius adds value6 to the inner one when it exceeds the tolerance; otherwise
        // it is measured to E, the far end of the first jamb.
        const double outer = tag->value6 > gTolerance ? inner + tag->value6 : getDistance2d(tag->insertion, tag->E);
        double from = getAngle2d(tag->insertion, tag->C);
        double sweep = getCcwSweep(from, getAngle2d(tag->insertion, tag->D));
        // Takes the shorter way round, whichever jamb comes first. With C at 10 and D at 350
        // degrees the sweep is 340, so the range starts at 350 and covers 20.
        if (sweep > gPi) {
            from += sweep;
            sweep = 2.0 * gPi - sweep;
        }
        // Ring sectors need a positive inner radius, a larger outer one and some sweep; the
        // negated tests also stop NaN.
        if (!(inner > 0.0) || !(outer > inner) || !(sweep > 0.0)) break;
        auto at = [&](double r, double a) -> GeomPoint {
            return {tag->insertion[0] + r * std::cos(a), tag->insertion[1] + r * std::sin(a), 0.0};
        };
        // A sweep of 40 degrees gives eight pieces of 5 degrees, and neighbours share their radial
        // edge.
        for (int i = 0; i < kSectorPieces; ++i) {
            const double a0 = from + sweep * i / kSectorPieces, a1 = from + sweep * (i + 1) / kSectorPieces;
            pieces.push_back({at(inner, a0), at(inner, a1), at(outer, a1), at(outer, a0)});
        }
        break;
    }
    default:
        break;
    }
    return pieces;
}

// Looks at outline slot 0 alone. With no opening or an empty outline, lowest stays FLT_MAX and
// highest -FLT_MAX, so lowest > highest tells the caller nothing was found. Both pointers are
// written unconditionally and must not be null.
void getFacadeVertexZRange(const AperturaTag* opening, double* lowest, double* highest)
{
    *lowest = FLT_MAX;
    *highest = -FLT_MAX;
    if (!opening) return;
    for (const VertexNode* v = opening->faceOutline[0]; v; v = v->next) {
        *lowest = std::min(*lowest, v->z);
        *highest = std::max(*highest, v->z);
    }
}
