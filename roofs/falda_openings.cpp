/*
 * Cuts openings into roof elements and takes them out again, keeping the opening object's xdata
 * and the element's rings in step. Applying reads the ring from the object, moves it onto the
 * element's plane, joins it to the outline or to the holes and rewrites the element. Removing goes
 * the other way: a per-drawing index of element vertices finds the holder by 3-D distance, the
 * ring is taken out and the element rewritten. That search relies on the object's ring having been
 * projected onto the plane when it was applied. Once cut, a ring belongs to the element; removal
 * merely reads the caller's ring.
 */
#include "roofs/falda_openings.h"

#include <cmath>
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/entity_change_watch.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "roofs/falda.h"
#include "roofs/falda_xdata.h"
#include "walls/faces/wall_ids.h"

namespace {

// Solves the plane equation for z, so c must not be zero; callers rule out vertical planes first.
// With a = -0.5, b = 0, c = 1, d = -3, the point x = 4 gets z = 5. Changing the sign of all four
// coefficients gives the same z, so the winding of the polygon behind the plane does not matter.
double heightOnPlane(double a, double b, double c, double d, double x, double y) { return -(a * x + b * y + d) / c; }

// Cells of one size in 3-D, hashed: the cell of a point and the 27 cells around it.
struct CellGrid {
    // Must be above zero, and no smaller than the distance searched for, or a match could lie
    // beyond the neighbouring cells.
    double size;
    int64_t cell(double x) const
    {
        // Rounds down, not towards zero: with size 1, -0.5 falls in cell -1 and 0.5 in cell 0.
        // Truncation would put both in cell 0 and make it twice as wide.
        const double c = std::floor(x / size);
        // Casting a double outside the range of int64_t is undefined, so far coordinates are
        // clamped and share the outermost cell.
        return c > 1e15 ? INT64_C(1000000000000000) : c < -1e15 ? -INT64_C(1000000000000000) : static_cast<int64_t>(c);
    }
    // A hash, not a unique name: two different cells may give the same key. Users of the grid
    // therefore still measure the real distance to each vertex found under a key.
    static uint64_t key(int64_t x, int64_t y, int64_t z)
    {
        uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return h;
    }
    uint64_t keyOf(const GeomPoint& p) const { return key(cell(p[0]), cell(p[1]), cell(p[2])); }
    template <class Fn>
    void forEachAround(const GeomPoint& p, Fn&& fn) const
    {
        // One cell either way is enough while the tolerance does not exceed the cell size: with
        // size 1 and tolerance 1, a point at 0.95 (cell 0) can match nothing past 1.95, which is
        // in cell 1.
        const int64_t cx = cell(p[0]), cy = cell(p[1]), cz = cell(p[2]);
        for (int64_t i = -1; i <= 1; ++i)
            for (int64_t j = -1; j <= 1; ++j)
                for (int64_t k = -1; k <= 1; ++k) fn(key(cx + i, cy + j, cz + k));
    }
};

// The vertices of one ring hashed by cells of the tolerance: "some vertex within the tolerance"
// asked of every vertex of an element costs one look-up each.
class RingPointIndex {
public:
    // The lower limit on the tolerance keeps the cell size from being zero, which would divide by
    // zero in the grid. Pointers to the ring's vertices are stored, so the ring must outlive the
    // index and stay unchanged meanwhile.
    RingPointIndex(const VertexNode* ring, double tol) : tol_(tol > kGeomEpsilon ? tol : kGeomEpsilon), grid_{tol_}
    {
        for (const VertexNode* v = ring; v; v = v->next) cells_[grid_.keyOf(v->pt)].push_back(v);
    }
    bool near(const GeomPoint& p) const
    {
        bool found = false;
        grid_.forEachAround(p, [&](uint64_t k) {
            // After the first hit the remaining cells are passed over without a look-up.
            auto it = found ? cells_.end() : cells_.find(k);
            if (it == cells_.end()) return;
            for (const VertexNode* v : it->second) found = found || getDistance3d(v->pt, p) <= tol_;
        });
        return found;
    }

private:
    // Declared before grid_, because members are initialised in this order and grid_ takes its
    // size from here.
    double tol_;
    CellGrid grid_;
    std::unordered_map<uint64_t, std::vector<const VertexNode*>> cells_;
};

// Crossing of segments p1-p2 and q1-q2 in plan, ends included.
bool crossing2d(const GeomPoint& p1, const GeomPoint& p2, const GeomPoint& q1, const GeomPoint& q2, double* out)
{
    const double rx = p2[0] - p1[0], ry = p2[1] - p1[1], sx = q2[0] - q1[0], sy = q2[1] - q1[1];
    const double den = rx * sy - ry * sx;
    // Parallel or nearly parallel segments, and those without length, count as not crossing, even
    // when they overlap.
    if (std::fabs(den) < kGeomEpsilon) return false;
    const double qpx = q1[0] - p1[0], qpy = q1[1] - p1[1];
    // Positions of the crossing along each segment, 0 at its start and 1 at its end. For
    // (0,0)-(4,0) and (1,-1)-(1,1), den is 8, t is 0.25 and u is 0.5, which gives the point (1,0).
    const double t = (qpx * sy - qpy * sx) / den, u = (qpx * ry - qpy * rx) / den;
    // Slack for rounding, so that a crossing exactly at an end point is not lost.
    const double e = 1e-9;
    if (t < -e || t > 1 + e || u < -e || u > 1 + e) return false;
    out[0] = p1[0] + t * rx;
    out[1] = p1[1] + t * ry;
    out[2] = 0.0;
    return true;
}

VertexNode* lastOf(VertexNode* head)
{
    while (head && head->next) head = head->next;
    return head;
}

bool elementOutlinePlane(const CFALDA& f, double& a, double& b, double& c, double& d)
{
    // The test on c turns away vertical outlines, so after a true result heightOnPlane can divide
    // by it.
    return f.rings && computePolygonPlane(f.rings->head, &a, &b, &c, &d) && std::fabs(c) >= kGeomEpsilon;
}

// Splices the edge opening into the outline; false when no outline edge is within reach.
bool spliceEdgeOpening(CFALDA& f, VertexNode*& ring, double a, double b, double c, double d)
{
    // The first two vertices are the side that is moved onto the eaves; the caller has made sure
    // of at least three. The ring is left untouched until an outline edge has been chosen, so
    // after a false result it can still be used as a hole.
    VertexNode* v1 = ring;
    VertexNode* v2 = ring->next;
    const double reach = 500.0 * getSetupRealOr(kSetupSFTMTCM, 1.0);
    // A quarter turn clockwise from the side v1-v2: for (0,0)-(4,0) the search runs towards
    // negative y. The order of the stored vertices thus decides on which side the eaves are looked
    // for.
    const double theta = getAngle2d(v1->pt, v2->pt) - gPi / 2;
    GeomPoint e1 = getPolarPoint(v1->pt, theta, reach);
    GeomPoint e2 = getPolarPoint(v2->pt, theta, reach);
    VertexNode* outline = f.rings->head;
    VertexNode* chosen = nullptr;
    double best = 0, at1[3] = {0, 0, 0}, at2[3] = {0, 0, 0};
    for (VertexNode* s = outline; s; s = s->next) {
        // The list is not closed, so the last vertex pairs with the first to cover the closing
        // edge.
        const VertexNode* t = s->next ? s->next : outline;
        GeomPoint x1, x2;
        // Both search lines must meet the same outline edge; an opening that would straddle a
        // corner finds none here.
        if (!crossing2d(v1->pt, e1, s->pt, t->pt, x1.data()) || !crossing2d(v2->pt, e2, s->pt, t->pt, x2.data())) continue;
        const double dist = getDistance2d(v1->pt, x1);
        // Of several edges that qualify, such as the near and far sides of the outline, the one
        // nearest to v1 wins.
        if (!chosen || dist < best) {
            chosen = s;
            best = dist;
            copyPoint(at1, x1);
            copyPoint(at2, x2);
        }
    }
    if (!chosen) return false;
    v1->x = at1[0], v1->y = at1[1];
    v2->x = at2[0], v2->y = at2[1];
    // Moving v1 and v2 may bring them onto their neighbours when the ring already had vertices on
    // the eaves. The duplicates would leave zero-length edges in the outline.
    if (VertexNode* third = v2->next; third && arePointsCoincident(third->pt, v2->pt, 0))
        unlinkVertexNode(&ring, third);
    if (VertexNode* last = lastOf(ring); last && last != v1 && last != v2 && arePointsCoincident(last->pt, v1->pt, 0))
        unlinkVertexNode(&ring, last);
    for (VertexNode* v = ring; v; v = v->next) {
        // Index 0 is the outline's, which these vertices now join.
        setRingIndex(v, 0);
        v->z = heightOnPlane(a, b, c, d, v->x, v->y);
    }
    // The caller has forced the outline to winding 1; the opening gets the opposite one so that
    // the outline runs round the notch instead of crossing itself.
    ring = forcePolygonWinding(0, ring, nullptr);
    VertexNode* tail = lastOf(ring);
    tail->next = chosen->next;
    chosen->next = ring;
    // The vertices now belong to the outline; clearing the caller's pointer prevents a second
    // owner.
    ring = nullptr;
    return true;
}

void appendHole(CFALDA& f, VertexNode* ring, double a, double b, double c, double d)
{
    // Counted before the ring is appended: with the outline alone the count is 1, which becomes
    // the first hole's index. The list must already contain the outline, and it owns the ring
    // afterwards.
    const int index = countListNodes(f.rings);
    for (VertexNode* v = ring; v; v = v->next) {
        setRingIndex(v, index);
        v->z = heightOnPlane(a, b, c, d, v->x, v->y);
    }
    PolygonNode* tail = f.rings;
    while (tail->next) tail = tail->next;
    tail->next = newPolygonNode(ring);
}

void cleanOutlineAndRewrite(CFALDA& f, const ads_name element, double level)
{
    // The first vertex itself may be dropped, so the head is taken anew. Holes are not cleaned
    // here.
    f.rings->head = removeCollinearVertices(f.rings->head, 1);
    f.prepareLayers();
    f.rewriteInsert(element, level, nullptr);
}

// The ring vertices of the drawing's roof elements (profile elements left out) by cells of a
// fixed size, kept up to date by a watch on the drawing: finding the element that holds an
// opening's ring looks at the cells of the ring's vertices, not at every element.
class FaldaVertexIndex : public EntityChangeWatch {
public:
    explicit FaldaVertexIndex(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        // The filter preselects inserts that carry the application's xdata; add() still checks the
        // content of each one.
        OdRbList filter(odutBuildList(0, "INSERT", -3, 1001, kAppVFalda, RTNONE));
        forEachSelected(filter.get(), [&](const OdDbObjectId& id, const ads_name e) { add(id, e); });
    }

    // The first element (in drawing order) with an outline vertex (`outline`) or a hole vertex
    // within tol of a vertex of the ring; null when none.
    OdDbObjectId firstHolding(const VertexNode* ring, double tol, bool outline)
    {
        // Changes noted by the watch are applied before searching, or the answer could name an
        // element that has since been altered or erased.
        refresh();
        const Element* best = nullptr;
        auto consider = [&](const Vertex& v, const GeomPoint& p) {
            if ((v.ring == 0) != outline || getDistance3d(v.p, p) > tol) return;
            if (!best || v.element->order < best->order) best = v.element;
        };
        for (const VertexNode* r = ring; r; r = r->next) {
            // The 27 cells reach no further than one cell size, so a wider tolerance has to scan
            // the whole index.
            if (tol > kCell) { // wider than a cell: every vertex
                for (const auto& [key, vs] : m_cells)
                    for (const Vertex& v : vs) consider(v, r->pt);
                continue;
            }
            m_grid.forEachAround(r->pt, [&](uint64_t k) {
                if (auto it = m_cells.find(k); it != m_cells.end())
                    for (const Vertex& v : it->second) consider(v, r->pt);
            });
        }
        return best ? best->id : OdDbObjectId();
    }

private:
    static constexpr double kCell = 1.0;
    struct Element {
        OdDbObjectId id;
        uint64_t order = 0;
        // Cells in which the element has vertices, so that remove() need not scan them all. A key
        // is repeated when several vertices share a cell.
        std::vector<uint64_t> keys;
    };
    struct Vertex {
        // Points into m_elements. An unordered_map keeps its elements in place when it grows, so
        // the pointer holds until the entry is erased.
        const Element* element;
        int ring;
        GeomPoint p;
    };

    void remove(const OdDbObjectId& id)
    {
        auto it = m_elements.find(id);
        if (it == m_elements.end()) return;
        const Element* e = &it->second;
        for (uint64_t k : e->keys) {
            auto c = m_cells.find(k);
            // A repeated key finds its cell already gone if the first pass emptied it.
            if (c == m_cells.end()) continue;
            auto& vs = c->second;
            vs.erase(std::remove_if(vs.begin(), vs.end(), [e](const Vertex& v) { return v.element == e; }), vs.end());
            if (vs.empty()) m_cells.erase(c);
        }
        // Comes last, since the vertices removed above are recognised by the address of this
        // entry.
        m_elements.erase(it);
    }
    void add(const OdDbObjectId& id, const ads_name e)
    {
        OdRbList x(getEntityXdata(e, kAppVFalda));
        if (!x) return;
        const resbuf* type = findResbufByCode(x.get(), 0);
        if (!type || !type->resval.rstring || std::string_view(type->resval.rstring) != "INSERT") return;
        const FaldaHeader h = readFaldaHeader(findXdataApp(x.get(), kAppVFalda));
        // Elements with a flag word above 15 are not indexed; one without a flag word is.
        if (h.hasFlagWord && h.flagWord > 15) return;
        PolygonNode* rings = readFaldaRings(h.rest);
        Element& el = m_elements[id];
        el.id = id;
        // An element that was seen before gets its old number back, so rewriting it does not move
        // it behind the others in firstHolding.
        auto known = m_orders.try_emplace(id, m_orders.size() + 1).first;
        el.order = known->second;
        int ring = 0;
        for (const PolygonNode* p = rings; p; p = p->next, ++ring)
            for (const VertexNode* v = p->head; v; v = v->next) {
                const uint64_t k = m_grid.keyOf(v->pt);
                m_cells[k].push_back({&el, ring, {v->x, v->y, v->z}});
                el.keys.push_back(k);
            }
        freePolygonList(rings);
    }
    void refresh()
    {
        applyChanges([&](const OdDbObjectId& id) { remove(id); },
                     [&](const OdDbObjectId& id, const ads_name e) { add(id, e); });
    }

    std::unordered_map<OdDbObjectId, Element> m_elements;
    std::unordered_map<OdDbObjectId, uint64_t> m_orders; // kept across changes of one element
    std::unordered_map<uint64_t, std::vector<Vertex>> m_cells;
    const CellGrid m_grid{kCell};
};

EntityWatches<FaldaVertexIndex>& faldaIndexes()
{
    static EntityWatches<FaldaVertexIndex> indexes;
    return indexes;
}

} // namespace

VertexNode* readPoligFaldaRing(const resbuf* rb, bool* edge)
{
    if (edge) *edge = false;
    // Accepts the application's item or the one after it. From there on a 1001 item marks the next
    // application's data and ends the reading.
    if (rb && rb->restype == 1001) rb = rb->rbnext;
    while (rb && rb->restype != 1070 && rb->restype != 1001) rb = rb->rbnext;
    if (!rb || rb->restype != 1070) return nullptr;
    // Two 1070 items in a row mean that the first is the edge flag: 1070 1, 1070 0, 1011 has a
    // flag, whereas 1070 0, 1011 starts directly with a vertex, and the flag stays false.
    if (rb->rbnext && rb->rbnext->restype == 1070) {
        if (edge) *edge = rb->resval.rint > 0;
        rb = rb->rbnext;
    }
    VertexNode* head = nullptr;
    for (; rb && rb->restype != 1001; rb = rb->rbnext) {
        if (rb->restype != 1070 || !rb->rbnext || odGroupValueKind(rb->rbnext->restype) != kGvPoint) continue;
        const int code = rb->resval.rint;
        rb = rb->rbnext;
        VertexNode* v =
            newVertexNode(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2], code, nullptr, 0, 0);
        // Putting each vertex in front reverses the stored order and so undoes the reversal made
        // by buildPoligFaldaXdata: A, B, C is stored as C, B, A and read as A, B, C. The caller
        // owns the list.
        v->next = head;
        head = v;
    }
    return head;
}

resbuf* buildPoligFaldaXdata(const VertexNode* ring, int edgeFlag)
{
    // Xdata can be attached only under a registered application name.
    gcdbRegApp(kAppPoligFalda);
    OdRbList x(odutBuildList(-3, 1001, kAppPoligFalda, 1070, static_cast<short>(edgeFlag), RTNONE));
    std::vector<const VertexNode*> vs;
    for (const VertexNode* v = ring; v; v = v->next) vs.push_back(v);
    for (auto it = vs.rbegin(); it != vs.rend(); ++it) {
        x.append(odutBuildList(1070, static_cast<short>((*it)->edge), RTNONE));
        x.append(odutBuildList(1011, (*it)->pt.data(), RTNONE));
    }
    return x.release();
}

void projectOpeningOntoPlane(const ads_name object, double a, double b, double c, double d)
{
    // A vertical plane has no single height at a point, so the object is left as it is.
    if (std::fabs(c) < kGeomEpsilon) return;
    OdRbList l(getEntityXdata(object, kAppPoligFalda));
    resbuf* app = l ? findXdataApp(l.get(), kAppPoligFalda) : nullptr;
    if (!app) return;
    for (resbuf* rb = app->rbnext; rb && rb->restype != 1001; rb = rb->rbnext)
        if (rb->restype == 1011) {
            rb->resval.rpoint[2] = heightOnPlane(a, b, c, d, rb->resval.rpoint[0], rb->resval.rpoint[1]);
            // A point with no 1070 item after it closes the ring; later items keep their values.
            if (!rb->rbnext || rb->rbnext->restype != 1070) break;
        }
    gcdbEntMod(l.get());
}

void applyOpeningToFalda(const ads_name object, const ads_name element)
{
    if (!element || (!element[0] && !element[1])) return;
    bool edge = false;
    VertexNode* ring = nullptr;
    {
        OdRbList x(getEntityXdata(object, kAppPoligFalda));
        if (x) ring = readPoligFaldaRing(findXdataApp(x.get(), kAppPoligFalda), &edge);
    }
    if (countListNodes(ring) < 3) {
        freeVertexList(ring);
        return;
    }
    // Back to the stored order, on which the choice of the first two vertices and the search
    // direction in spliceEdgeOpening depend.
    ring = reverseVertexList(ring);
    CFALDA f;
    double level = 0;
    if (!readFaldaFromInsert(element, f, level) || !f.rings) {
        freeVertexList(ring);
        return;
    }
    // A hole is refused as soon as one vertex fails the test against the outline. An edge opening
    // is exempt, as it may reach past the eaves.
    if (!edge)
        for (const VertexNode* v = ring; v; v = v->next)
            if (pointInPolygon(v->pt, f.rings->head, 1) == 0) {
                freeVertexList(ring);
                return;
            }
    double a, b, c, d;
    if (!elementOutlinePlane(f, a, b, c, d)) {
        freeVertexList(ring);
        return;
    }
    // Gives the object the same heights as the ring in the element, so that a later removal can
    // match the two in 3-D.
    projectOpeningOntoPlane(object, a, b, c, d);
    f.rings->head = forcePolygonWinding(1, f.rings->head, nullptr);
    // An edge opening with no eaves within reach becomes a hole. Either way the ring passes to the
    // element and must not be freed here.
    if (!edge || !spliceEdgeOpening(f, ring, a, b, c, d)) appendHole(f, ring, a, b, c, d);
    cleanOutlineAndRewrite(f, element, level);
}

int removeOpeningFromFalda(const VertexNode* ring, ads_name element, bool edgeFlag)
{
    if (!ring) return 0;
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return 0;
    FaldaVertexIndex& index = faldaIndexes().of(db);
    // An edge opening that found no eaves within reach was cut as a hole: look for it as one
    // when no outline holds it, or erasing its object would leave the hole behind.
    OdDbObjectId id = index.firstHolding(ring, gTolerance, edgeFlag);
    // The assignment inside the call also switches the code below to the branch for holes.
    if (id.isNull() && edgeFlag) id = index.firstHolding(ring, gTolerance, edgeFlag = false);
    ads_name e;
    if (id.isNull() || gcdbGetAdsName(e, id) != eOk) return 0;

    CFALDA f;
    double level = 0;
    double a, b, c, d;
    if (!readFaldaFromInsert(e, f, level) || !elementOutlinePlane(f, a, b, c, d)) return 0;
    // Written after the checks, so the caller's name is unchanged when 0 is returned.
    element[0] = e[0];
    element[1] = e[1];
    const RingPointIndex near(ring, gTolerance);
    if (edgeFlag) {
        // Vertices that spliceEdgeOpening moved onto the eaves may no longer match the object's
        // ring. They then remain on a straight side, for the collinear clean-up to remove.
        for (const VertexNode* r = ring; r; r = r->next)
            for (VertexNode* v = f.rings->head; v; v = v->next)
                if (getDistance3d(v->pt, r->pt) <= gTolerance) {
                    unlinkVertexNode(&f.rings->head, v);
                    // The vertex has just been unlinked, so its next pointer must not be followed.
                    break;
                }
    } else {
        // The first hole with a vertex near the ring.
        PolygonNode* hole = nullptr;
        for (PolygonNode* p = f.rings->next; p && !hole; p = p->next)
            for (const VertexNode* v = p->head; v && !hole; v = v->next)
                if (near.near(v->pt)) hole = p;
        if (hole) {
            PolygonNode* prev = f.rings;
            while (prev->next != hole) prev = prev->next;
            prev->next = hole->next;
            // Without this, freeing the hole would free the holes after it too.
            hole->next = nullptr;
            freePolygonList(hole);
        }
        // Holes behind the removed one move up: of holes 1, 2 and 3, taking out 1 leaves 2 and 3
        // to become 1 and 2.
        renumberFaldaRings(f.rings);
    }
    cleanOutlineAndRewrite(f, e, level);
    return 1;
}

int eraseFaldaOpeningObject(const ads_name object, ads_name element)
{
    bool edge = false;
    VertexNode* ring = nullptr;
    {
        OdRbList x(getEntityXdata(object, kAppPoligFalda));
        if (x) ring = readPoligFaldaRing(findXdataApp(x.get(), kAppPoligFalda), &edge);
    }
    // The ring has to be read before this point, as the xdata goes with the object. An object
    // without a ring is erased as well.
    gcdbEntDel(object);
    if (!ring) return 0;
    // The result is ignored: the return value tells that the object had a ring, not that an
    // element was changed.
    removeOpeningFromFalda(ring, element, edge);
    freeVertexList(ring);
    return 1;
}

VertexNode* pickOpeningObject(ads_name object)
{
    for (;;) {
        ads_name e;
        GeomPoint pt;
        const int st = gcedEntSel("\nSelezionare scala o oggetto che definisce una foratura per le coperture:", e, pt.data());
        if (st == RTCAN) return nullptr;
        if (st != RTNORM) {
            resbuf rb{};
            // With ERRNO at 7 the prompt is repeated; any other failure ends the selection with
            // null.
            if (gcedGetVar("ERRNO", &rb) == RTNORM && rb.restype == RTSHORT && rb.resval.rint == 7) continue;
            return nullptr;
        }
        OdRbList x(getEntityXdata(e, kAppPoligFalda));
        if (x) {
            VertexNode* ring = readPoligFaldaRing(findXdataApp(x.get(), kAppPoligFalda), nullptr);
            if (ring) {
                if (object) object[0] = e[0], object[1] = e[1];
                // The caller takes over the list and has to free it.
                return removeShortEdges(ring, gTolerance);
            }
        }
        gcutPrintf("\nL'oggetto non definisce un'apertura per coperture.");
    }
}
