// Two pitches projected onto a destination pitch (U3F): the picked side of each slides along its
// neighbouring sides onto the destination's plane, and the destination takes the footprint of
// the two projected sides as an opening or as a notch in its outline.
#include <cmath>
#include <string>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "roofs/falda.h"
#include "roofs/falda_xdata.h"

// Each source pitch is picked on one side. projectSource moves the two ends of that side along the
// neighbouring sides until they meet the destination's plane, rewrites the source and hands back
// the moved ends. cutFootprint then compares the four ends with the destination's outline in plan
// and rewrites the destination. The destination is changed last because its cut needs both
// projected sides, so a refusal by either source leaves it as it was.
void cmdU3F();

namespace {

constexpr const char* kMsgNotRoof = "\nL'oggetto selezionato non è un elemento di copertura";

// A name, a flag word and a flag word below 16 are all required; an entity without this xdata is
// refused before its header is read.
bool isRoof(const ads_name e)
{
    OdRbList x(getEntityXdata(e, kAppVFalda));
    if (!x) return false;
    const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
    return h.hasName && h.hasFlagWord && h.flagWord < 16;
}

bool same(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

// The highlighted elements lose their highlight when the command ends, whichever way.
struct Highlighted {
    std::vector<std::array<int64_t, 2>> list;
    // Mode 0 turns the highlight on and mode 1 turns it off. There is no destructor, so each way
    // out after an add has to call clear itself.
    void add(const ads_name e)
    {
        highlightEntity(e, 0);
        list.push_back({e[0], e[1]});
    }
    void clear()
    {
        for (const auto& e : list) {
            const ads_name n = {e[0], e[1]};
            highlightEntity(n, 1);
        }
        list.clear();
    }
};

// Picks until an accepted pitch: the entity and the point snapped onto it. False on cancel or
// an error other than a missed pick.
bool pickPitch(const char* prompt, ads_name e, GeomPoint* point, const ads_name* notThis, const char* notThisMsg,
               const ads_name* notFirst)
{
    for (;;) {
        double pt[3];
        const int rc = gcedEntSel(prompt, e, pt);
        if (rc != RTNORM) {
            if (rc != RTCAN && sysVarInt("ERRNO") == 7) continue;
            return false;
        }
        if (notThis && same(e, *notThis)) {
            gcutPrintf("%s", notThisMsg);
            continue;
        }
        if (notFirst && same(e, *notFirst)) {
            gcutPrintf("\nLa prima e seconda falda non possono essere la stessa falda!");
            continue;
        }
        if (!isRoof(e)) {
            gcutPrintf("%s", kMsgNotRoof);
            continue;
        }
        if (point) {
            double snapped[3];
            // projectSource looks for the picked side within gTolerance of this point, and a raw
            // pick can miss the line by more than that. The raw point is kept only when the snap
            // finds nothing.
            if (gcedOsnap(pt, "_NEAR", snapped) == RTNORM)
                *point = {snapped[0], snapped[1], snapped[2]};
            else
                *point = {pt[0], pt[1], pt[2]};
        }
        return true;
    }
}

bool strictlyInside(const GeomPoint& p, const VertexNode* outline) { return pointInPolygon(p, outline, 2) == 1; }

// The source's picked side moved onto the destination's plane: its new outline (the order of
// readFaldaOutlinePoints) and the moved start and end. False after the message.
bool projectSource(const ads_name source, const GeomPoint& pick, const ads_name dest, const VertexNode* destOutline,
                   GeomPoint& start, GeomPoint& end)
{
    OwnedVertexList outline(readFaldaOutlinePoints(source));
    std::vector<VertexNode*> v;
    for (VertexNode* n = outline.get(); n; n = n->next) v.push_back(n);
    const size_t n = v.size();
    // The value n stands for "no side found"; the first side that holds the pick in plan wins.
    size_t side = n;
    for (size_t i = 0; i < n && side == n; ++i)
        if (isPointOnSegment2d(pick, v[i]->pt, v[(i + 1) % n]->pt, gTolerance)) side = i;
    if (n < 3 || side == n) {
        gcutPrintf("\nNon si riesce a riconoscere il lato selezionato della falda evidenziata");
        return false;
    }
    // The side runs from s to t, with the neighbours' far ends before and after. For n = 4 and
    // side = 3 these are v[3], v[0], v[2] and v[1], so the modulo carries the search over the end
    // of the list.
    VertexNode* s = v[side];
    VertexNode* t = v[(side + 1) % n];
    const VertexNode* before = v[(side + n - 1) % n];
    const VertexNode* after = v[(side + 2) % n];
    if (!lineMeetsPitchPlane(dest, s->pt, before->pt, start) || !lineMeetsPitchPlane(dest, t->pt, after->pt, end)) {
        gcutPrintf("\nI punti della falda evidenziata non intersecano la falda di destinazione");
        return false;
    }
    // One end over the destination is enough here, as the other may fall outside when the
    // footprint becomes a notch.
    if (!strictlyInside(start, destOutline) && !strictlyInside(end, destOutline)) {
        gcutPrintf("\nLa falda evidenziata non si estende sulla falda di destinazione");
        return false;
    }
    // The geometric refusals are all behind this point, so they leave the source unchanged. s and
    // t are nodes of outline, which therefore becomes the new outline.
    s->pt = start;
    t->pt = end;
    CFALDA f;
    double level = 0;
    if (!readFaldaFromInsert(source, f, level) || !f.rings) return false;
    // Only the first ring is replaced, by a copy of the moved outline with ring index 0; the
    // openings in the later rings stay.
    freeVertexList(f.rings->head);
    f.rings->head = nullptr;
    for (const VertexNode* w = outline.get(); w; w = w->next)
        setRingIndex(appendVertex(&f.rings->head, w->pt, kFaldaEdgeVisible, nullptr, 0), 0);
    f.prepareLayers();
    f.rewriteInsert(source, level, nullptr);
    return true;
}

bool crossing(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d, GeomPoint& out)
{
    const double tol[2] = {gTolerance, gTolerance};
    return intersectLines2d(a, b, c, d, out, tol, 1) != 0;
}

// The footprint of the two projected sides cut into the destination.
void cutFootprint(const ads_name dest, GeomPoint a1, GeomPoint a2, GeomPoint b1, GeomPoint b2)
{
    // The ends are paired so that a1, a2, b2, b1 is an outline that does not cross itself, with a
    // shared end always at a2 and b2. Take a1 (0,0), a2 (10,0), b1 (10,10), b2 (0,10): a2-b2 and
    // a1-b1 cross at (5,5), so a1 and a2 change places and the links become two parallel edges.
    GeomPoint k;
    if (arePointsCoincident(a1, b1, 1)) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    } else if (arePointsCoincident(a2, b1, 1)) {
        std::swap(b1, b2);
    } else if (arePointsCoincident(a1, b2, 1) || (!arePointsCoincident(a2, b2, 1) && crossing(a2, b2, a1, b1, k))) {
        std::swap(a1, a2);
    }
    CFALDA f;
    double level = 0;
    if (!readFaldaFromInsert(dest, f, level) || !f.rings) return;
    const VertexNode* outline = f.rings->head;
    if (strictlyInside(a1, outline) && strictlyInside(a2, outline) && strictlyInside(b1, outline) &&
        strictlyInside(b2, outline)) {
        // Ring indices follow the position in the list, so the count before appending is the index
        // of the new last ring: 1 when there is only the outline.
        const int ring = countListNodes(f.rings);
        VertexNode* hole = nullptr;
        for (const GeomPoint* p : {&a1, &a2, &b2, &b1}) {
            // Sides that meet at one point give a triangular opening instead of a repeated vertex.
            if (p == &b2 && arePointsCoincident(a2, b2, 1)) continue;
            setRingIndex(appendVertex(&hole, *p, kFaldaEdgeVisible, nullptr, 0), ring);
        }
        PolygonNode* last = f.rings;
        while (last->next) last = last->next;
        last->next = newPolygonNode(hole);
    } else {
        VertexNode* r = nullptr;
        // s and x are overwritten for each side tried. The loop stops at the first side cut by
        // both projected sides at different points, so they end up holding the crossings on r.
        GeomPoint s, x;
        for (VertexNode* v = f.rings->head; v && !r; v = v->next) {
            const VertexNode* u = v->next ? v->next : f.rings->head;
            if (crossing(a1, a2, v->pt, u->pt, s) && crossing(b1, b2, v->pt, u->pt, x) && !arePointsCoincident(s, x, 0))
                r = v;
        }
        if (!r) {
            gcutPrintf("\nNon si riesce a trovare il lato della falda di destinazione da modificare");
            return;
        }
        const VertexNode* u = r->next ? r->next : f.rings->head;
        // The crossings were found in plan, so their height is interpolated along the side: on a
        // side rising from 300 to 400, a crossing at 0.4 of its length gets 340.
        auto onSide = [&](GeomPoint p) {
            const double len = getDistance2d(r->pt, u->pt);
            const double t = len > 0 ? getDistance2d(r->pt, p) / len : 0.0;
            p[2] = r->z + t * (u->z - r->z);
            return p;
        };
        s = onSide(s);
        x = onSide(x);
        // The new vertices go in along the running order from r to u, so the crossing nearer to r
        // must come first. a and b change places whole, which keeps the pairing of their ends.
        if (getDistance2d(r->pt, s) > getDistance2d(r->pt, x)) {
            std::swap(a1, b1);
            std::swap(a2, b2);
            std::swap(s, x);
        }
        std::vector<GeomPoint> inserted;
        if (strictlyInside(a1, outline) && strictlyInside(b1, outline)) {
            inserted = {s, a1};
            if (!arePointsCoincident(a1, b1, 1)) inserted.push_back(b1);
        } else if (strictlyInside(a2, outline) && strictlyInside(b2, outline)) {
            inserted = {s, a2};
            if (!arePointsCoincident(a2, b2, 1)) inserted.push_back(b2);
        } else {
            gcutPrintf("\nNon si riesce a trovare i due punti per la modifica della falda di destinazione");
            return;
        }
        // The outline now enters at s, goes round the one or two inner ends and comes back to the
        // side at x.
        inserted.push_back(x);
        // Moving at forward keeps the order of inserted. When r is the last node the new ones go
        // to the end of the list, which still closes onto the head.
        VertexNode* at = r;
        for (const GeomPoint& p : inserted) {
            VertexNode* n = newVertexNode(p[0], p[1], p[2], kFaldaEdgeVisible, nullptr, 0, 0);
            setRingIndex(n, 0);
            n->next = at->next;
            at->next = n;
            at = n;
        }
    }
    f.prepareLayers();
    f.rewriteInsert(dest, level, nullptr);
}

} // namespace

void cmdU3F()
{
    Highlighted lit;
    ads_name dest, first, second;
    GeomPoint p1, p2;
    if (!pickPitch("\nSelezionare falda di destinazione:", dest, nullptr, nullptr, nullptr, nullptr)) return;
    lit.add(dest);
    if (!pickPitch("\nSelezionare la prima falda sul lato da proiettare:", first, &p1, &dest,
                   "\nNon è possibile proiettare la falda di destinazione!", nullptr)) {
        lit.clear();
        return;
    }
    lit.add(first);
    if (!pickPitch("\nSelezionare la seconda falda sul lato da proiettare:", second, &p2, &dest,
                   "\nNon è possibile proiettare la falda di destinazione!", &first)) {
        lit.clear();
        return;
    }
    lit.add(second);
    // The highlights go before the projections, so that after a failure only the pitch concerned
    // is lit.
    lit.clear();
    OwnedVertexList destOutline(readFaldaOutlinePoints(dest));
    GeomPoint a1, a2, b1, b2;
    if (!destOutline) return;
    // A failure leaves the pitch concerned highlighted; one projected before stays projected.
    if (!projectSource(first, p1, dest, destOutline.get(), a1, a2)) {
        highlightEntity(first, 0);
        return;
    }
    if (!projectSource(second, p2, dest, destOutline.get(), b1, b2)) {
        highlightEntity(second, 0);
        return;
    }
    cutFootprint(dest, a1, a2, b1, b2);
}
