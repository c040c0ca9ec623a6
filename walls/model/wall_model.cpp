/*
 * Rebuilds walls from the loose wall LINEs of one floor level. The first step reads pillars,
 * openings and LINEs and chains the LINEs into long faces, across openings and short gaps; the
 * second pairs the faces, turns both faces of a pair the same way, links neighbours, joins corners
 * and splits walls at crossings. The second step finds its level in the model's list, so the level
 * has to be entered there first. Faces, LINEs, gaps and openings sit in linked lists, while the
 * hashes and indexes merely point into them and last for one call.
 */
#include "walls/model/wall_model.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/layerutil.h"
#include "common/textline.h"
#include "host/gced.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storey_layers.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "walls/facade/facade_index.h"
#include "walls/faces/wall_face_readers.h"
#include "walls/faces/wall_options_dialog.h"
#include "walls/faces/wall_thresholds.h"
#include "walls/model/wall_pairing.h"

using walls_index::endPointCell;
using walls_index::PointHash;
using walls_index::SegmentIndex;

namespace {

// Two faces nearer than this many drawing tolerances are no wall: it is thinner than any built.
constexpr double kThinnestWall = 500.0;
// A point lies inside a face, not at its end, when it is farther than this many drawing
// tolerances from both ends.
constexpr double kAwayFromEnds = 1000.0;

// Half of a corner opening has no drawing entity of its own, so its entity name is zero; where it
// came from is kept in cornerOf instead.
bool hasEntity(const AperturaTag* t) { return t->entity[0] != 0 || t->entity[1] != 0; }

// The angle in radians by which a face leans, from its sideways offset over the storey height: a
// taper of 30 over 300 gives asin(0.1), about 0.1. The clamp keeps asin defined when the taper
// exceeds the height, and an unknown or zero height counts as upright.
double leanOfLine(const FacciataSegment* s, double storeyHeight)
{
    if (s->taper == 0.0 || !(storeyHeight > 0.0)) return 0.0;
    return std::asin(std::clamp(s->taper / storeyHeight, -1.0, 1.0));
}

// Takes a single node: its next is cleared first, so nodes hanging after it would be lost. The
// walk to the tail makes this linear in the length of the list.
template <class Node>
void appendNode(Node*& head, Node* n)
{
    n->next = nullptr;
    if (!head) {
        head = n;
        return;
    }
    Node* e = head;
    while (e->next) e = e->next;
    e->next = n;
}

bool isLinked(const WallModelFace* f, const AperturaTag* t)
{
    for (const AperturaLink* l = f->openings; l; l = l->next)
        if (l->tag == t) return true;
    return false;
}

void linkOpening(WallModelFace* f, AperturaTag* t)
{
    auto* l = new AperturaLink();
    l->tag = t;
    appendNode(f->openings, l);
}

// Deletes the link, not the opening, which lives on in the list of its level or wall. Going by the
// address of the pointer lets the first link be removed in the same way as a later one.
void unlinkOpening(WallModelFace* f, const AperturaTag* t)
{
    for (AperturaLink** p = &f->openings; *p; p = &(*p)->next)
        if ((*p)->tag == t) {
            AperturaLink* dead = *p;
            *p = dead->next;
            delete dead;
            return;
        }
}

// Leaves the faces after this one alone, so a caller that walks a list must read next before the
// call.
void freeFace(WallModelFace* f)
{
    if (!f) return;
    freeFacciataSegments(f->segments);
    freeFacciataArcs(f->arcs);
    freeVertexList(f->gaps);
    freeVertexList(f->openings);
    delete f;
}

FacciataSegment* lastSegment(FacciataSegment* s)
{
    while (s && s->next) s = s->next;
    return s;
}

// A copy of a vertex list of two points.
VertexNode* twoPoints(const GeomPoint& a, const GeomPoint& b)
{
    VertexNode* head = nullptr;
    appendVertex(&head, a, 1, nullptr, 0);
    appendVertex(&head, b, 1, nullptr, 0);
    return head;
}

// The two straight halves of a corner opening, one per wall, in the kind-11 layout: A and B on
// one face, C and D on the other, jamb 1 from C to A and jamb 2 from D to B.
AperturaTag* splitCornerOpening(const AperturaTag* t)
{
    // A, B, C run along one face of the corner and D, E, F along the other, with B and E at the
    // corner itself. The first half takes A, B and D, E, the second B, C and E, F, so the halves
    // meet at B and E. Both halves are built from copies, and the caller still has to free the
    // original.
    AperturaTag* h[2] = {initAperturaTag(), initAperturaTag()};
    const GeomPoint* pts[2][4] = {{&t->A, &t->B, &t->D, &t->E}, {&t->B, &t->C, &t->E, &t->F}};
    for (int k = 0; k < 2; ++k) {
        AperturaTag* n = h[k];
        n->kind = kAperturaStraight;
        n->cornerOf[0] = t->entity[0];
        n->cornerOf[1] = t->entity[1];
        n->level = t->level;
        n->value1 = 0;
        n->value2 = n->value3 = n->value4 = n->value6 = n->value7 = 0.0;
        n->value5 = 0;
        n->insertion = t->insertion;
        n->A = *pts[k][0];
        n->B = *pts[k][1];
        n->C = *pts[k][2];
        n->D = *pts[k][3];
        // A half has one jamb of the real opening. At the corner there is none, so a straight line
        // from E to B closes it there.
        n->jamb1 = k == 0 ? copyVertexList(t->jamb1) : twoPoints(n->C, n->A);
        n->jamb2 = k == 0 ? twoPoints(n->D, n->B) : copyVertexList(t->jamb2);
        // The inner face's outline first, then the outer one's.
        n->faceOutline[0] = copyVertexList(t->faceOutline[k == 0 ? 0 : 2]);
        n->faceOutline[1] = copyVertexList(t->faceOutline[k == 0 ? 1 : 3]);
    }
    h[0]->next = h[1];
    return h[0];
}

// ---- chaining ---------------------------------------------------------------------------------

// The LINEs still to be chained and the openings' jamb points, by position. Ids are list
// positions, so the first candidate in id order is the one the list scan finds first.
struct ChainState {
    std::vector<FacciataSegment*> lines;
    // lean, foldedType and alive run parallel to lines and share its ids. The first two are worked
    // out once, because sameWall compares them for many candidates. alive drops to 0 as soon as a
    // LINE belongs to a face.
    std::vector<double> lean;
    std::vector<std::string> foldedType;
    std::vector<char> alive;
    std::vector<AperturaTag*> tags; // kinds other than 12, in list order
    // ends finds LINEs that touch a point. farEnds holds the same points but is set up for the
    // largest gap, the radius growAcrossGap searches, and for at least four tolerances if that gap
    // is set to nothing.
    PointHash ends, farEnds, tagPoints;
    SegmentIndex segments, tagOnSegment;
    // One result buffer for all the searches here, so a new search destroys the last result. That
    // is why growAcrossGap calls gapBlocked only after its own loop over the candidates has ended.
    std::vector<int> scratch;
    const PolygonNode* pillars = nullptr;
    double joinTol = 0.0, maxGap = 0.0, storeyHeight = 0.0;

    ChainState(FacciataSegment* head, AperturaTag* openings, const PolygonNode* pil, double height, double gap)
        : ends(endPointCell()), farEnds(std::max(gap, gTolerance * 4.0)),
          tagPoints(endPointCell()), pillars(pil), joinTol(wallJoinTolerance()), maxGap(gap),
          storeyHeight(height)
    {
        for (FacciataSegment* s = head; s; s = s->next) {
            const int id = static_cast<int>(lines.size());
            lines.push_back(s);
            lean.push_back(leanOfLine(s, height));
            foldedType.push_back(foldCaseUtf8(s->wallType));
            ends.insert(id, s->start);
            ends.insert(id, s->end);
            farEnds.insert(id, s->start);
            farEnds.insert(id, s->end);
        }
        // Takes the list apart once all of it is in lines. From here on the nodes are single, and
        // addLine links them again, face by face.
        for (FacciataSegment* s : lines) s->next = nullptr;
        alive.assign(lines.size(), 1);
        segments.build(
            static_cast<int>(lines.size()),
            [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
                a = &lines[i]->start;
                b = &lines[i]->end;
                return true;
            },
            gTolerance * 2.0);
        for (AperturaTag* t = openings; t; t = t->next) {
            // Arc openings get no id, so no face is ever linked to them and they stay in the
            // level's own list.
            if (t->kind == kAperturaArc) continue;
            const int id = static_cast<int>(tags.size());
            tags.push_back(t);
            for (const GeomPoint& p : {t->A, t->B, t->C, t->D}) tagPoints.insert(id, p);
        }
        // Four entries for an opening, one per jamb point, entered as segments of no length so
        // that a search along a face finds the points lying on it. Entry 6 is point C of opening
        // 1: 6 / 4 is 1 and 6 % 4 is 2.
        tagOnSegment.build(
            static_cast<int>(tags.size()) * 4,
            [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
                const AperturaTag* t = tags[i / 4];
                const GeomPoint* p[4] = {&t->A, &t->B, &t->C, &t->D};
                a = b = p[i % 4];
                return true;
            },
            gTolerance * 2.0);
    }

    // Callers pass the face's first LINE as ref, not the one added last, so small differences in
    // lean cannot add up along a chain.
    bool sameWall(int id, int ref) const
    {
        return std::fabs(lines[id]->wallId - lines[ref]->wallId) <= kSameWallIdSlack &&
               std::fabs(lean[id] - lean[ref]) <= gTolerance &&
               foldedType[id] == foldedType[ref];
    }

    // The end lies inside a LINE still to be chained, or on a pillar: no gap is bridged there.
    bool gapBlocked(const GeomPoint& p)
    {
        segments.around(p, gTolerance * 2.0, scratch);
        // LINEs already in a face do not block, neither this face's own nor those of faces grown
        // earlier. A LINE that merely ends at the point does not block either.
        for (int id : scratch)
            if (alive[id] && isPointOnSegmentAwayFromEnds(p, lines[id]->start, lines[id]->end, kAwayFromEnds * gTolerance))
                return true;
        for (const PolygonNode* pn = pillars; pn; pn = pn->next)
            for (const VertexNode* v = pn->head; v; v = v->next) {
                // The outline is closed: its last vertex is joined to the first.
                const VertexNode* w = v->next ? v->next : pn->head;
                if (isPointOnSegment2d(p, v->pt, w->pt, gTolerance)) return true;
            }
        return false;
    }
};

// A face being grown from its first LINE, with the tails its lists grow at.
struct FaceGrowth {
    WallModelFace* w;
    int firstId;
    ChainState& cs;
    // Stays right when LINEs are put in front, because the first LINE is in the list before growth
    // starts. gapTail has no such start and is set by the first gap, at whichever end that turns
    // up.
    FacciataSegment* segTail;
    WallModelGap* gapTail = nullptr;

    GeomPoint& end(bool atStart) const { return atStart ? w->start : w->end; }
    const GeomPoint& other(bool atStart) const { return atStart ? w->end : w->start; }

    // LINE id joins the face at one end, oriented along it: `near` its point at the face, `far`
    // its other point, where the face now ends.
    void addLine(int id, const GeomPoint& near, const GeomPoint& far, bool atStart)
    {
        // near and far must not refer to this LINE's own points, or the first assignment below
        // would overwrite the one the second still has to read. The callers pass local copies.
        FacciataSegment* s = cs.lines[id];
        cs.alive[id] = 0;
        // The list runs from the face's start to its end, each LINE turned the same way. At the
        // start the LINE therefore goes in front and begins at its far point; at the end it goes
        // behind and begins at its near one.
        if (atStart) {
            s->start = far;
            s->end = near;
            s->next = w->segments;
            w->segments = s;
        } else {
            s->start = near;
            s->end = far;
            segTail->next = s;
            segTail = s;
        }
        end(atStart) = far;
    }

    // A LINE of the same wall that continues the face at this end; false when none does.
    bool growByLine(bool atStart)
    {
        const GeomPoint& e = end(atStart);
        GeomPoint c, d;
        cs.ends.near(e, gTolerance * 2.0, cs.scratch);
        // The first LINE that fits is taken, in id order, so the outcome follows the order in
        // which the LINEs were read.
        for (int id : cs.scratch) {
            if (!cs.alive[id] || !cs.sameWall(id, firstId)) continue;
            c = cs.lines[id]->start;
            d = cs.lines[id]->end;
            if (isCollinearContinuation(other(atStart), e, c, d, cs.joinTol, 0)) {
                addLine(id, c, d, atStart);
                return true;
            }
        }
        return false;
    }

    enum class Bridged { None, GoOn, Stop };

    // An opening whose jamb pair continues the face at this end: the face ends at its far jamb,
    // and stops there when the opening is half of a corner opening.
    Bridged growByOpening(bool atStart)
    {
        GeomPoint& e = end(atStart);
        AperturaTag* bridged = nullptr;
        cs.tagPoints.near(e, gTolerance * 2.0, cs.scratch);
        for (int id : cs.scratch) {
            AperturaTag* t = cs.tags[id];
            // A face links an opening once. With a second link, pairFacesIntoWalls would take the
            // opening as already claimed by another wall and pull the face's ends back.
            if (isLinked(w, t)) continue;
            // Both sides of the opening are tried, A-B and C-D. Growth at the start runs
            // backwards, so it meets B or D first and goes on to A or C; growth at the end goes
            // the other way. A face ending at (100,0) in line with A (100,0) and B (190,0) then
            // ends at (190,0).
            GeomPoint* tried[2][2] = {{&t->B, &t->A}, {&t->D, &t->C}};
            if (!atStart) {
                tried[0][0] = &t->A, tried[0][1] = &t->B;
                tried[1][0] = &t->C, tried[1][1] = &t->D;
            }
            for (auto& pair : tried)
                if (isCollinearContinuation(other(atStart), e, *pair[0], *pair[1], cs.joinTol, 1)) {
                    // Moves the face's end but adds no LINE. A face that stops at an opening thus
                    // ends where none of its LINEs does, which endsOnLine checks before a corner
                    // is moved.
                    e = *pair[1];
                    bridged = t;
                    break;
                }
            if (bridged) break;
        }
        if (!bridged) return Bridged::None;
        linkOpening(w, bridged);
        return hasEntity(bridged) ? Bridged::GoOn : Bridged::Stop;
    }

    // The nearest LINE of the same wall beyond a short gap at this end, the gap recorded; false
    // when there is none or the gap may not be bridged.
    bool growAcrossGap(bool atStart)
    {
        GeomPoint& e = end(atStart);
        const GeomPoint& o = other(atStart);
        int best = -1;
        double bestGap = 0.0;
        GeomPoint bc{}, bd{}, c, d;
        cs.farEnds.near(e, cs.maxGap, cs.scratch);
        for (int id : cs.scratch) {
            if (!cs.alive[id] || !cs.sameWall(id, firstId)) continue;
            c = cs.lines[id]->start;
            d = cs.lines[id]->end;
            if (!isCollinearWithinGap(o, e, c, d, cs.joinTol, cs.maxGap)) continue;
            // Only beyond this end: a LINE behind it would fold the face back on itself.
            const double ox = e[0] - o[0], oy = e[1] - o[1];
            // The step to the candidate, projected on the run of the face. With the face from
            // (0,0) to (100,0), a LINE at (130,0) gives 30 * 100, which is beyond the end; one at
            // (80,0) gives -20 * 100 and is passed over.
            if ((c[0] - e[0]) * ox + (c[1] - e[1]) * oy <= 0.0) continue;
            const double g = getDistance3d(e, c);
            // Strictly nearer, so of two LINEs at the same distance the one met first is kept.
            if (best < 0 || g < bestGap) {
                best = id;
                bestGap = g;
                bc = c;
                bd = d;
            }
        }
        // Tested once, at the face's own end, and before anything has changed, so a refusal leaves
        // the face as it was.
        if (best < 0 || cs.gapBlocked(e)) return false;
        auto* gap = new WallModelGap();
        // The gap has to be recorded before addLine, because e refers to the face's end and
        // addLine moves it. Gaps run in the sense of the face and are listed from its start to its
        // end; cutFaceAtGap relies on both.
        if (atStart) {
            gap->start = bc;
            gap->end = e;
            gap->next = w->gaps;
            w->gaps = gap;
            if (!gapTail) gapTail = gap;
        } else {
            gap->start = e;
            gap->end = bc;
            (gapTail ? gapTail->next : w->gaps) = gap;
            gapTail = gap;
        }
        addLine(best, bc, bd, atStart);
        return true;
    }

    // The openings lying on the grown face that no end reached.
    void linkOpeningsOnFace()
    {
        cs.tagOnSegment.along(w->start, w->end, cs.scratch);
        int last = -1;
        for (int id : cs.scratch) {
            // The hits of one opening follow each other in id order, so the opening is tested once
            // and its other points are skipped.
            if (id / 4 == last) continue;
            last = id / 4;
            AperturaTag* t = cs.tags[last];
            if (isLinked(w, t)) continue;
            auto on = [&](const GeomPoint& p) { return isPointOnSegment(p, w->start, w->end) != 0; };
            // Both jamb points of one side must lie on the face. An opening that touches it with a
            // single point is not linked.
            if ((on(t->A) && on(t->B)) || (on(t->C) && on(t->D))) linkOpening(w, t);
        }
    }
};

// Grows the face from its first LINE at both ends: by LINEs that continue it, across the
// openings that interrupt it and over short gaps of the same wall.
void chainFace(WallModelFace* w, int firstId, ChainState& cs)
{
    FacciataSegment* first = cs.lines[firstId];
    cs.alive[firstId] = 0;
    w->segments = first;
    w->start = first->start;
    w->end = first->end;
    w->wallId = first->wallId;
    w->lean = cs.lean[firstId];
    FaceGrowth grow{w, firstId, cs, first};
    for (bool atStart : {true, false})
        for (;;) {
            if (grow.growByLine(atStart)) continue;
            const FaceGrowth::Bridged b = grow.growByOpening(atStart);
            if (b == FaceGrowth::Bridged::GoOn) continue;
            if (b == FaceGrowth::Bridged::Stop || !grow.growAcrossGap(atStart)) break;
        }
    grow.linkOpeningsOnFace();
    // One external LINE makes the whole face external. Where several LINEs have a positive
    // auto3dType, the last one along the face decides.
    for (FacciataSegment* s = w->segments; s; s = s->next) {
        if (s->externalSide) w->externalSide = 1;
        if (s->auto3dType > 0) w->auto3dType = s->auto3dType;
    }
    // Taken again from the LINE that now comes first, which may be another than the one growth
    // began with; sameWall keeps the two within one tolerance.
    w->lean = leanOfLine(w->segments, cs.storeyHeight);
}

// ---- pairing ----------------------------------------------------------------------------------


// Reverses a list of LINEs or gaps, each turned to run the other way.
template <class Node>
Node* reverseRuns(Node* head)
{
    Node* rev = nullptr;
    while (head) {
        Node* n = head->next;
        swapPoints(head->start, head->end);
        head->next = rev;
        rev = head;
        head = n;
    }
    return rev;
}

// The ends, the LINEs, the gaps and the neighbours have to turn together: firstBeyond and
// endsOnLine read the lists as running from start to end.
void reverseFace(WallModelFace* f)
{
    swapPoints(f->start, f->end);
    f->segments = reverseRuns(f->segments);
    f->gaps = reverseRuns(f->gaps);
    std::swap(f->neighbourStart, f->neighbourEnd);
}

GeomPoint& faceEnd(WallModelFace* f, bool atEnd) { return atEnd ? f->end : f->start; }
WallModelFace*& neighbourAt(WallModelFace* f, bool atEnd) { return atEnd ? f->neighbourEnd : f->neighbourStart; }

// The face end is also the end of its first (start) or last (end) LINE.
bool endsOnLine(WallModelFace* f, bool atEnd)
{
    FacciataSegment* s = atEnd ? lastSegment(f->segments) : f->segments;
    return s && arePointsCoincident(atEnd ? s->end : s->start, faceEnd(f, atEnd), 0);
}

// Moves the face's end and the matching LINE end in plan and leaves their heights alone. The face
// needs a LINE that ends there, so endsOnLine is asked first: without it, a LINE that stops at an
// opening would be stretched across it.
void moveEnd(WallModelFace* f, bool atEnd, const GeomPoint& p)
{
    GeomPoint& e = faceEnd(f, atEnd);
    e[0] = p[0];
    e[1] = p[1];
    FacciataSegment* s = atEnd ? lastSegment(f->segments) : f->segments;
    GeomPoint& q = atEnd ? s->end : s->start;
    q[0] = p[0];
    q[1] = p[1];
}

// Numbers the walls by their place in the list and finds the number of a face's wall. add puts new
// walls at the end, so numbers given earlier stay good while splitCrossings adds walls.
struct WallIndex {
    std::vector<MuroRec*> walls;
    std::unordered_map<const WallModelFace*, int> owner;
    void build(MuroRec* head)
    {
        walls.clear();
        owner.clear();
        for (MuroRec* w = head; w; w = w->next) add(w);
    }
    void add(MuroRec* w)
    {
        const int i = static_cast<int>(walls.size());
        walls.push_back(w);
        owner[w->faceA] = i;
        owner[w->faceB] = i;
    }
    int of(const WallModelFace* f) const
    {
        auto it = owner.find(f);
        return it == owner.end() ? -1 : it->second;
    }
};

// Fills the neighbour slots of faces and gaps with the faces of other walls that have an end at
// the same point. The hash gives the walls near any end of this one, and the exact test in take
// decides.
void linkNeighbours(WallIndex& wi)
{
    PointHash ends(endPointCell());
    for (size_t i = 0; i < wi.walls.size(); ++i)
        for (WallModelFace* f : {wi.walls[i]->faceA, wi.walls[i]->faceB}) {
            ends.insert(static_cast<int>(i), f->start);
            ends.insert(static_cast<int>(i), f->end);
        }
    std::vector<int> near, cands;
    auto coincides = [](const GeomPoint& p, const WallModelFace* f) {
        return arePointsCoincident(p, f->start, 0) || arePointsCoincident(p, f->end, 0);
    };
    for (size_t i = 0; i < wi.walls.size(); ++i) {
        MuroRec* w = wi.walls[i];
        WallModelFace* a = w->faceA;
        cands.clear();
        auto collect = [&](const GeomPoint& p) {
            ends.near(p, gTolerance * 2.0, near);
            for (int j : near)
                if (j != static_cast<int>(i)) cands.push_back(j);
        };
        for (WallModelFace* f : {w->faceA, w->faceB}) {
            collect(f->start);
            collect(f->end);
        }
        // Gaps are looked up on face A alone, both here and when the slots are filled below.
        for (WallModelGap* g = a->gaps; g; g = g->next) {
            collect(g->start);
            collect(g->end);
        }
        // Sorted, so that walls are tried in list order, and without repeats, since one wall can
        // be near several of the points.
        std::sort(cands.begin(), cands.end());
        cands.erase(std::unique(cands.begin(), cands.end()), cands.end());
        auto take = [&](const GeomPoint& p, WallModelFace*& slot, const MuroRec* o) {
            // The first wall found keeps the slot. If both faces of that wall end at the point,
            // face B is the one that stays.
            if (slot) return;
            if (coincides(p, o->faceA)) slot = o->faceA;
            if (coincides(p, o->faceB)) slot = o->faceB;
        };
        for (int j : cands) {
            // Face A decides when the search is over: once both its ends have a neighbour, further
            // walls are not tried for face B either.
            if (a->neighbourStart && a->neighbourEnd) break;
            const MuroRec* o = wi.walls[j];
            for (WallModelFace* f : {w->faceA, w->faceB}) {
                take(f->start, f->neighbourStart, o);
                take(f->end, f->neighbourEnd, o);
            }
            // The gaps are tried only while neither end of face A has a neighbour.
            if (!a->neighbourStart && !a->neighbourEnd)
                for (WallModelGap* g = a->gaps; g; g = g->next) {
                    take(g->start, g->neighbourStart, o);
                    take(g->end, g->neighbourEnd, o);
                }
        }
    }
}

void joinCorners(WallIndex& wi, WallModelJournal* journal)
{
    for (size_t r = 0; r < wi.walls.size(); ++r) {
        MuroRec* R = wi.walls[r];
        std::vector<int> qs;
        for (WallModelFace* n : {R->faceA->neighbourStart, R->faceA->neighbourEnd})
            if (n) qs.push_back(wi.of(n));
        std::sort(qs.begin(), qs.end());
        qs.erase(std::unique(qs.begin(), qs.end()), qs.end());
        for (int q : qs) {
            if (q < 0) continue;
            MuroRec* Q = wi.walls[q];
            // A corner is handled from the wall with the higher priority, so the pair does not
            // come up twice. Walls of equal priority are not joined and keep their ends as drawn.
            if (Q == R || Q->priority >= R->priority) continue;
            for (int eR = 0; eR < 2; ++eR)
                for (int eQ = 0; eQ < 2; ++eQ)
                    for (int y = 0; y < 2; ++y) {
                        WallModelFace* X = R->faceA;
                        WallModelFace* X2 = R->faceB;
                        WallModelFace* Y = y == 0 ? Q->faceA : Q->faceB;
                        WallModelFace* Y2 = y == 0 ? Q->faceB : Q->faceA;
                        // The neighbour links must agree in both directions, for both pairs of
                        // faces and at the same two ends. y chooses which face of Q meets face A
                        // of R; the remaining two faces form the other pair.
                        if (neighbourAt(X, eR) != Y || neighbourAt(Y, eQ) != X || neighbourAt(X2, eR) != Y2 ||
                            neighbourAt(Y2, eQ) != X2)
                            continue;
                        if (!endsOnLine(X, eR) || !endsOnLine(Y, eQ) || !endsOnLine(X2, eR) || !endsOnLine(Y2, eQ))
                            continue;
                        WallCornerEvent ev;
                        ev.first = R;
                        ev.second = Q;
                        GeomPoint p{0, 0, 0};
                        // One pair of faces is moved, not both. The pair with R's face A is taken
                        // if its lines cross more than 1000 tolerances away from both ends of Y,
                        // otherwise the other pair if its lines cross at all. Failing both, the
                        // corner stays as drawn and is still entered in the journal, as not
                        // joined.
                        if (intersectInfiniteLines(X->start, X->end, Y->start, Y->end, p) &&
                            isPointOnSegmentAwayFromEnds(p, Y->start, Y->end, kAwayFromEnds * gTolerance)) {
                            moveEnd(X, eR, p);
                            moveEnd(Y, eQ, p);
                            ev.joined = true;
                        } else if (intersectInfiniteLines(X2->start, X2->end, Y2->start, Y2->end, p)) {
                            moveEnd(X2, eR, p);
                            moveEnd(Y2, eQ, p);
                            ev.joined = true;
                        } else {
                            p = faceEnd(X, eR);
                            gcutPrintf(kMsgParallelCorner, p[0], p[1]);
                        }
                        ev.point = p;
                        if (journal) journal->corners.push_back(ev);
                    }
        }
    }
}

// The gaps of every wall by their end points. A gap belongs to the face whose segment holds
// both its points, so a gap that moves to a new piece of a cut face needs no bookkeeping.
class GapIndex {
public:
    explicit GapIndex(const std::vector<MuroRec*>& walls) : points_(endPointCell())
    {
        for (const MuroRec* w : walls)
            for (const WallModelFace* f : {w->faceA, w->faceB})
                for (WallModelGap* g = f->gaps; g; g = g->next) {
                    const int id = static_cast<int>(gaps_.size());
                    gaps_.push_back(g);
                    ids_[g] = id;
                    points_.insert(id, g->start);
                    points_.insert(id, g->end);
                }
        alive_.assign(gaps_.size(), 1);
    }
    // The gap of the face with an end at p.
    WallModelGap* at(const WallModelFace* f, const GeomPoint& p)
    {
        points_.near(p, gTolerance * 2.0, scratch_);
        for (int id : scratch_) {
            WallModelGap* g = gaps_[id];
            // alive_ has to be tested first: a removed gap has been deleted, and its pointer in
            // gaps_ must not be followed.
            if (!alive_[id] || (!arePointsCoincident(g->start, p, 0) && !arePointsCoincident(g->end, p, 0))) continue;
            // Another face can have a gap ending at the same point, so both ends must lie on this
            // face.
            if (isPointOnSegment2d(g->start, f->start, f->end, gTolerance) &&
                isPointOnSegment2d(g->end, f->start, f->end, gTolerance))
                return g;
        }
        return nullptr;
    }
    // Must be called before the gap is deleted, as in cutFaceAtGap, so that at passes over it from
    // then on.
    void remove(WallModelGap* g)
    {
        auto it = ids_.find(g);
        if (it != ids_.end()) alive_[it->second] = 0;
    }

private:
    PointHash points_;
    std::vector<WallModelGap*> gaps_;
    std::vector<char> alive_;
    std::unordered_map<const WallModelGap*, int> ids_;
    std::vector<int> scratch_;
};

// How far along the face a point lies, measured from its start and negative before it: on a face
// from (0,0) to (10,0), the point (4,3) gives 4. A face of no length gives 0.
double along(const WallModelFace* f, const GeomPoint& p)
{
    const double dx = f->end[0] - f->start[0], dy = f->end[1] - f->start[1];
    const double l = std::hypot(dx, dy);
    return l > 0 ? ((p[0] - f->start[0]) * dx + (p[1] - f->start[1]) * dy) / l : 0.0;
}

// The first LINE of a face that starts at or beyond the gap's end, or null.
FacciataSegment* firstBeyond(WallModelFace* f, const WallModelGap* g)
{
    // The join tolerance lets in a LINE that starts a little before the gap's end. The search
    // needs the LINEs in order and turned along the face.
    const double at = along(f, g->end) - wallJoinTolerance();
    for (FacciataSegment* s = f->segments; s; s = s->next)
        if (along(f, s->start) >= at) return s;
    return nullptr;
}

// Cuts the face at its gap: the part from the gap's end on becomes a new face.
WallModelFace* cutFaceAtGap(WallModelFace* f, WallModelGap* g, FacciataSegment* beyond, GapIndex& gaps)
{
    auto* n = new WallModelFace();
    // The new face takes the far part, so its end is copied before the old one is shortened. A
    // face 0-400 with a gap at 180-210 becomes 0-180, and the new face is 210-400. The far
    // neighbour goes with the new face, and neither side gets a neighbour at the cut.
    n->start = g->end;
    n->end = f->end;
    f->end = g->start;
    n->wallId = f->wallId;
    n->externalSide = f->externalSide;
    n->auto3dType = f->auto3dType;
    n->lean = f->lean;
    n->neighbourEnd = f->neighbourEnd;
    f->neighbourEnd = nullptr;
    // LINEs from `beyond` on, gaps after g.
    for (FacciataSegment** p = &f->segments; *p; p = &(*p)->next)
        if (*p == beyond) {
            n->segments = beyond;
            *p = nullptr;
            break;
        }
    for (WallModelGap** p = &f->gaps; *p; p = &(*p)->next)
        if (*p == g) {
            // The gaps after g go over to the new face. g itself now lies between two walls and is
            // deleted, so the caller's pointer to it is dead after this call.
            n->gaps = g->next;
            *p = nullptr;
            gaps.remove(g);
            delete g;
            break;
        }
    return n;
}

// Point i * 2 + j is where face i of u meets face j of v. All four must exist and be the end of a
// gap on both faces, so walls count as crossing only where the LINEs of both are broken off. On
// false, pts may be partly filled.
bool crossingPoints(const MuroRec* u, const MuroRec* v, GeomPoint pts[4], GapIndex& gaps)
{
    const WallModelFace* uf[2] = {u->faceA, u->faceB};
    const WallModelFace* vf[2] = {v->faceA, v->faceB};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            GeomPoint& p = pts[i * 2 + j];
            if (!intersectLines2d(uf[i]->start, uf[i]->end, vf[j]->start, vf[j]->end, p, gGeTol, 1)) return false;
            if (!gaps.at(uf[i], p) || !gaps.at(vf[j], p))
                return false;
        }
    return true;
}

// Splits the wall s crossing t; the new wall or null when nothing was split.
MuroRec* splitAtCrossing(MuroRec* s, bool sIsFirst, const GeomPoint pts[4], GapIndex& gaps)
{
    // Points on s's faces: for s first, face A holds pts 0 and 1, face B 2 and 3.
    const GeomPoint& onA = pts[0];
    // The points are laid out with the first wall's faces as rows and the second's as columns.
    // Face B of the first wall therefore starts at pts[2], while face B of the second is at
    // pts[1].
    const GeomPoint& onB = sIsFirst ? pts[2] : pts[1];
    WallModelGap* ga = gaps.at(s->faceA, onA);
    WallModelGap* gb = gaps.at(s->faceB, onB);
    if (!ga || !gb) return nullptr;
    FacciataSegment* ba = firstBeyond(s->faceA, ga);
    FacciataSegment* bb = firstBeyond(s->faceB, gb);
    // Both faces need LINEs before and after the gap, or one part would be empty. This is settled
    // before anything is cut, so null means the wall is untouched.
    if (!ba || !bb || ba == s->faceA->segments || bb == s->faceB->segments) return nullptr;
    auto* w = new MuroRec();
    w->wallType = s->wallType;
    w->faceA = cutFaceAtGap(s->faceA, ga, ba, gaps);
    w->faceB = cutFaceAtGap(s->faceB, gb, bb, gaps);
    // The wall's openings lying on the new face A go with it.
    AperturaTag** keep = &s->openings;
    AperturaTag* tail = nullptr;
    // Comes after the cut, since it tests against the shortened range of the new face A. An
    // opening moves if both points of one of its sides lie there, and the openings keep their
    // order in both lists.
    auto on = [&](const GeomPoint& p) { return isPointOnSegment2d(p, w->faceA->start, w->faceA->end, gTolerance) != 0; };
    while (*keep) {
        AperturaTag* t = *keep;
        if ((on(t->A) && on(t->B)) || (on(t->C) && on(t->D))) {
            *keep = t->next;
            t->next = nullptr;
            (tail ? tail->next : w->openings) = t;
            tail = t;
        } else {
            keep = &t->next;
        }
    }
    return w;
}

void splitCrossings(WallIndex& wi, MuroRec*& head, WallModelJournal* journal)
{
    SegmentIndex index;
    // Two entries per wall, face A at twice its number and face B one higher, so 7 is face B of
    // wall 3. Walls added later follow the same numbering.
    index.build(
        static_cast<int>(wi.walls.size()) * 2,
        [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
            const WallModelFace* f = i % 2 ? wi.walls[i / 2]->faceB : wi.walls[i / 2]->faceA;
            a = &f->start;
            b = &f->end;
            return true;
        },
        gTolerance * 2.0);
    GapIndex gaps(wi.walls);
    std::vector<int> hits, cands;
    MuroRec* tail = head;
    while (tail && tail->next) tail = tail->next;
    // The size is read afresh at each turn because walls are added on the way, and the new ones
    // have to be tested against the walls after them.
    for (size_t i = 0; i < wi.walls.size(); ++i) {
        cands.clear();
        for (const WallModelFace* f : {wi.walls[i]->faceA, wi.walls[i]->faceB}) {
            index.along(f->start, f->end, hits);
            // Only walls with a higher number are taken, so a pair is not tried from both sides.
            for (int h : hits)
                if (static_cast<size_t>(h / 2) > i) cands.push_back(h / 2);
        }
        std::sort(cands.begin(), cands.end());
        cands.erase(std::unique(cands.begin(), cands.end()), cands.end());
        for (int j : cands) {
            MuroRec* u = wi.walls[i];
            MuroRec* v = wi.walls[j];
            GeomPoint pts[4];
            // The index gives candidates by place alone; the real test uses the faces as they
            // stand now, after any earlier cuts.
            if (!crossingPoints(u, v, pts, gaps)) continue;
            // The wall with the lower priority is cut and the other runs through. If they are
            // equal, the wall that comes first in the list is cut.
            const bool uSplits = u->priority <= v->priority;
            MuroRec* s = uSplits ? u : v;
            MuroRec* added = splitAtCrossing(s, uSplits, pts, gaps);
            if (!added) continue;
            (tail ? tail->next : head) = added;
            tail = added;
            const int id = static_cast<int>(wi.walls.size());
            wi.add(added);
            index.insert(id * 2, added->faceA->start, added->faceA->end);
            index.insert(id * 2 + 1, added->faceB->start, added->faceB->end);
            if (journal) {
                WallCrossingEvent ev;
                ev.split = s;
                ev.through = uSplits ? v : u;
                ev.added = added;
                // The middle of the crossing, as the mean of its four corner points.
                for (int k = 0; k < 2; ++k) ev.point[k] = (pts[0][k] + pts[1][k] + pts[2][k] + pts[3][k]) / 4.0;
                journal->crossings.push_back(ev);
            }
        }
    }
}

// A type missing from the library gets priority 0.
int wallTypePriority(const CListMuri& types, const std::string& name)
{
    auto it = types.findByName(name);
    return it == types.end() ? 0 : it->priority;
}

} // namespace

// ---- the model ------------------------------------------------------------------------------------

void freeWallModelLevel(WallModelLevel* level)
{
    if (!level) return;
    freePolygonList(level->contours);
    for (MuroRec* w = level->walls; w;) {
        MuroRec* n = w->next;
        freeFace(w->faceA);
        freeFace(w->faceB);
        freeAperturaTagList(w->openings);
        delete w;
        w = n;
    }
    // These are the openings that no wall took. Pairing moves the others out of this list into the
    // walls' lists, so no opening is freed twice.
    freeAperturaTagList(level->openings);
    for (WallModelFace* f = level->faces; f;) {
        WallModelFace* n = f->next;
        freeFace(f);
        f = n;
    }
    freePolygonList(level->pillars);
    delete level;
}

// Enters the level in the model, which frees it from then on, so the caller must not. Null comes
// back if the level is there already or has fewer than two faces, too few for a wall. quiet
// silences the second message but not the first.
WallModelLevel* addFloorLevelWithFaces(C_WALLMODELDEFMURI& model, double level, bool quiet)
{
    WallModelLevel* lv = model.addFloorLevelModel(level);
    if (!lv) return nullptr;
    if (countListNodes(lv->faces) < 2) {
        if (!quiet) gcutPrintf("%s", kMsgTooFewWallLines);
        freeWallModelLevel(lv);
        return nullptr;
    }
    lv->next = model.levels;
    model.levels = lv;
    return lv;
}

C_WALLMODELDEFMURI::~C_WALLMODELDEFMURI()
{
    while (levels) {
        WallModelLevel* n = levels->next;
        freeWallModelLevel(levels);
        levels = n;
    }
    wallTypes.removeAllWallTypes();
}

// Must run before levels are read and paired, which use the wall distance and the wall types set
// here. A setting missing from the drawing gets a default: floor level 0, distance 60, unit factor
// 1, scale 100. A unit factor of zero or less is replaced by 1 as well.
void C_WALLMODELDEFMURI::readDrawingSettings()
{
    double v = 0.0;
    floorLevel = getSetupReal(kSetupSQPAV, v) ? v : 0.0;
    maxWallDistance = getSetupReal(kSetupDISCMURO, v) ? v : 60.0;
    unitFactor = getSetupReal(kSetupSFTMTCM, v) && v > 0.0 ? v : 1.0;
    int scale = 0;
    printScale = getSetupShort(kSetupSFATSCALA, scale) ? scale : 100;
    strataBlockName = kStrataBlockLayerBase;
    // Uses the floor level, so that has to be read before this.
    getStoreyLayerName(strataBlockName, floorLevel);
    wallTypes.removeAllWallTypes();
    loadWallTypeLibraryForDrawing(wallTypes);
}

WallModelLevel* C_WALLMODELDEFMURI::findLevel(double level) const
{
    for (WallModelLevel* l = levels; l; l = l->next)
        if (std::fabs(l->floorLevel - level) <= gTolerance) return l;
    return nullptr;
}

// Reads the level but does not enter it in the model's list: that, or freeing it, is left to the
// caller. Until it is entered, findLevel does not see it.
WallModelLevel* C_WALLMODELDEFMURI::addFloorLevelModel(double level)
{
    if (findLevel(level)) {
        gcutPrintf(kMsgLevelAllocatedTwice, level);
        return nullptr;
    }
    auto* lv = new WallModelLevel();
    lv->floorLevel = level;

    // Runs fn over the entities in the whole drawing that carry extended data of the given
    // application. The filter is released before the result is looked at, so it goes back even if
    // nothing was found.
    auto select = [](const char* app, auto&& fn) {
        resbuf* filter = odutBuildList(-3, 1001, app, RTNONE);
        ads_name ss;
        const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
        odutRelRb(filter);
        if (st == RTNORM) forEachInSelectionAndFree(ss, fn);
    };
    PolygonNode* pillarTail = nullptr;
    select(kPilastroApp, [&](const ads_name e) {
        double at = 0.0;
        bool known = false;
        VertexNode* outline = readPilastroOutline(e, &at, &known);
        if (!outline) return;
        // A pillar that does not state its level counts as standing at 0.
        if (!known) at = 0.0;
        if (std::fabs(at - level) > kGeomEpsilon) {
            freeVertexList(outline);
            return;
        }
        PolygonNode* n = newPolygonNode(outline);
        (pillarTail ? pillarTail->next : lv->pillars) = n;
        pillarTail = n;
    });
    AperturaTag* tail = nullptr;
    select(kAperturaApp, [&](const ads_name e) {
        AperturaTag* t = readAperturaTag(e);
        if (!t) return;
        if (std::fabs(t->level - level) > kGeomEpsilon) {
            freeAperturaTagList(t);
            return;
        }
        // A corner opening belongs to two walls, so each wall gets a straight half that its faces
        // can be linked to. The halves are copies, which is why the original can be freed.
        if (t->kind == kAperturaCorner) {
            AperturaTag* halves = splitCornerOpening(t);
            freeAperturaTagList(t);
            t = halves;
        }
        (tail ? tail->next : lv->openings) = t;
        // A corner opening has just added two tags, so the tail has to walk on to the last one.
        tail = t;
        while (tail->next) tail = tail->next;
    });

    FacciataSegment* lines = readLineFaces(level, WallFaceReader::kWallModel);
    // Needs the finished lists of openings and pillars, because it indexes the openings here and
    // keeps a pointer to the pillars.
    ChainState cs(lines, lv->openings, lv->pillars, getStoreyHeightAtLevel(level), maxWallDistance);
    for (size_t i = 0; i < cs.lines.size(); ++i) {
        // A LINE taken up by an earlier face does not start one of its own. One that nothing
        // continues still becomes a face, so no LINE is left over.
        if (!cs.alive[i]) continue;
        auto* w = new WallModelFace();
        chainFace(w, static_cast<int>(i), cs);
        w->next = lv->faces;
        lv->faces = w;
    }
    return lv;
}

void C_WALLMODELDEFMURI::pairFacesIntoWalls(double level, WallModelJournal* journal)
{
    WallModelLevel* lv = findLevel(level);
    if (!lv) {
        gcutPrintf(kMsgNoFacesAtLevel, level);
        return;
    }
    // A second pairing is refused, since the faces of the first now belong to its walls.
    if (lv->walls) {
        gcutPrintf(kMsgModelExists, level);
        return;
    }
    std::vector<WallModelFace*> faces;
    for (WallModelFace* f = lv->faces; f; f = f->next) faces.push_back(f);
    // faces, pf and paired share one numbering, which is also what pairFaces returns in its pairs.
    std::vector<PairingFace> pf(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        for (int k = 0; k < 2; ++k) {
            pf[i].start[k] = faces[i]->start[k];
            pf[i].end[k] = faces[i]->end[k];
        }
        pf[i].wallId = faces[i]->wallId;
        // The first LINE speaks for the whole face, as chaining let in only LINEs of the same
        // type, letter case aside.
        pf[i].typeName = faces[i]->segments ? faces[i]->segments->wallType : std::string(kGenericWallType);
    }
    const PairingLimits limits{kThinnestWall * gTolerance, maxWallDistance};
    const auto pairs = pairFaces(pf, limits);

    // Noted down before pairing, because moving tags into walls rewrites their next pointers and
    // destroys the level's list.
    std::vector<AperturaTag*> levelTags;
    for (AperturaTag* t = lv->openings; t; t = t->next) levelTags.push_back(t);
    std::unordered_set<const AperturaTag*> taken;
    std::vector<char> paired(faces.size(), 0);
    for (const auto& [pi, qi] : pairs) {
        WallModelFace* P = faces[pi];
        WallModelFace* Q = faces[qi];
        paired[pi] = paired[qi] = 1;
        auto* w = new MuroRec();
        std::vector<AperturaTag*> both;
        // Gathered first and handled afterwards: unlinkOpening deletes links of the very list this
        // loop walks.
        for (AperturaLink* l = P->openings; l; l = l->next)
            if (isLinked(Q, l->tag)) both.push_back(l->tag);
        AperturaTag* tail = nullptr;
        for (AperturaTag* t : both) {
            // The first wall that claims an opening owns it. Any later pair has its faces drawn
            // back from it: an end at one jamb goes to the other, so a face that had grown from A
            // at 100 to B at 190 ends at 100 again.
            if (taken.insert(t).second) {
                // Moved out of the level's list when the list is rebuilt below.
                (tail ? tail->next : w->openings) = t;
                tail = t;
            } else {
                for (WallModelFace* f : {P, Q})
                    for (GeomPoint* e : {&f->start, &f->end}) {
                        const std::pair<const GeomPoint*, const GeomPoint*> swaps[4] = {
                            {&t->A, &t->B}, {&t->B, &t->A}, {&t->C, &t->D}, {&t->D, &t->C}};
                        for (const auto& [on, to] : swaps)
                            if (arePointsCoincident(*e, *on, 0)) {
                                *e = *to;
                                // Without this, a later entry could swap the end straight back.
                                break;
                            }
                    }
            }
            unlinkOpening(P, t);
            unlinkOpening(Q, t);
        }
        // The last tag still points into the level's old list, which would otherwise hang on to
        // this wall.
        if (tail) tail->next = nullptr;
        // Openings on both faces were unlinked above, so whatever is left lies on one face alone.
        if (P->openings || Q->openings) gcutPrintf("%s", kMsgOpeningsNotInBothFaces);
        w->faceA = P;
        w->faceB = Q;
        w->wallType = pf[pi].typeName; // the reader kept at most 259 characters
        w->priority = wallTypePriority(wallTypes, w->wallType);
        w->next = lv->walls;
        lv->walls = w;
    }
    // The level keeps the openings and faces that no wall took, in their order.
    {
        std::vector<AperturaTag*> rest;
        for (AperturaTag* t : levelTags)
            if (!taken.count(t)) rest.push_back(t);
        lv->openings = nullptr;
        // Putting them in front from last to first restores the old order. Testing before counting
        // down lets the unsigned index reach 0 without wrapping round.
        for (size_t i = rest.size(); i-- > 0;) {
            rest[i]->next = lv->openings;
            lv->openings = rest[i];
        }
        lv->faces = nullptr;
        for (size_t i = faces.size(); i-- > 0;)
            if (!paired[i]) {
                faces[i]->next = lv->faces;
                lv->faces = faces[i];
            }
        // These faces now belong to their walls and must not lead back into the level's list.
        for (size_t i = 0; i < faces.size(); ++i)
            if (paired[i]) faces[i]->next = nullptr;
    }

    for (MuroRec* w = lv->walls; w; w = w->next) {
        const double ax = w->faceA->end[0] - w->faceA->start[0], ay = w->faceA->end[1] - w->faceA->start[1];
        const double bx = w->faceB->end[0] - w->faceB->start[0], by = w->faceB->end[1] - w->faceB->start[1];
        // A negative product means the faces run opposite ways: A from (0,0) to (100,0) and B from
        // (100,30) to (0,30) give -10000, so B is turned. Start and end then mean the same end of
        // the wall on both faces, which joining and splitting rely on.
        if (ax * bx + ay * by < 0.0) reverseFace(w->faceB);
        // If either face is external, face A is afterwards.
        if (w->faceB->externalSide) std::swap(w->faceA, w->faceB);
    }
    WallIndex wi;
    wi.build(lv->walls);
    // The order matters: neighbours are found by coinciding ends, which joinCorners then moves,
    // and splitCrossings works on the walls with their corners settled.
    linkNeighbours(wi);
    joinCorners(wi, journal);
    splitCrossings(wi, lv->walls, journal);
}

// The mean distance of face B's two ends from the line through face A, so faces slightly out of
// parallel give a middle value: ends at 30 and 32 make 31. If face A has no length, the distance
// between the two starts is used; a missing wall or face gives 0.
double wallThickness(const MuroRec* wall)
{
    if (!wall || !wall->faceA || !wall->faceB) return 0.0;
    const WallModelFace* a = wall->faceA;
    const double l = getDistance2d(a->start, a->end);
    if (!(l > 0.0)) return getDistance2d(a->start, wall->faceB->start);
    auto dist = [&](const GeomPoint& p) {
        return std::fabs((a->end[0] - a->start[0]) * (p[1] - a->start[1]) -
                         (a->end[1] - a->start[1]) * (p[0] - a->start[0])) /
               l;
    };
    return (dist(wall->faceB->start) + dist(wall->faceB->end)) / 2.0;
}

// The journal must come from the pairing of this same level. Its events point to walls, and one
// that is not in the level's list would be printed as number 0. Numbers follow the list as it is
// now, with the walls added at crossings at its end.
void reportWallModelLevel(const WallModelLevel& level, const WallModelJournal& journal)
{
    std::unordered_map<const MuroRec*, int> number;
    std::unordered_map<const WallModelFace*, int> ofFace;
    int n = 0;
    for (const MuroRec* w = level.walls; w; w = w->next) {
        number[w] = ++n;
        ofFace[w->faceA] = n;
        ofFace[w->faceB] = n;
    }
    auto wallAt = [&](const WallModelFace* f) -> std::string {
        auto it = ofFace.find(f);
        return it == ofFace.end() ? std::string("nessuno") : "muro " + std::to_string(it->second);
    };
    gcutPrintf("\nMuri riconosciuti a quota pavimento %.2lf: %d", level.floorLevel, n);
    for (const MuroRec* w = level.walls; w; w = w->next) {
        const WallModelFace* a = w->faceA;
        const WallModelFace* b = w->faceB;
        gcutPrintf("\nMuro %d: %s, priorità %d, spessore %.2lf, aperture %d", number[w], w->wallType.c_str(),
                   w->priority, wallThickness(w), countListNodes(w->openings));
        gcutPrintf("\n  faccia A %.2lf,%.2lf - %.2lf,%.2lf%s; faccia B %.2lf,%.2lf - %.2lf,%.2lf", a->start[0],
                   a->start[1], a->end[0], a->end[1], a->externalSide ? " (esterna)" : "", b->start[0], b->start[1],
                   b->end[0], b->end[1]);
        gcutPrintf("\n  all'inizio: %s; alla fine: %s", wallAt(a->neighbourStart).c_str(),
                   wallAt(a->neighbourEnd).c_str());
    }
    for (const WallCornerEvent& c : journal.corners)
        gcutPrintf("\nAngolo tra muro %d e muro %d in %.2lf,%.2lf: %s", number[c.first], number[c.second], c.point[0],
                   c.point[1], c.joined ? "unito" : "non unito, facce parallele");
    for (const WallCrossingEvent& c : journal.crossings)
        gcutPrintf("\nIncrocio in %.2lf,%.2lf: muro %d diviso dal muro %d, nuovo muro %d", c.point[0], c.point[1],
                   number[c.split], number[c.through], number[c.added]);
    gcutPrintf("\nFacciate senza muro: %d", countListNodes(level.faces));
}
