/*
 * Removes one stretch of a straight wall drawn as pairs of LINE entities, then joins up what is
 * left around it. A picked point leads to a facade and the one across from it. Both are reduced to
 * one shared stretch on the line midway between them, and openings, covered faces, partly covered
 * faces and neighbouring faces are then edited in that order. The steps pass their results on
 * through the engine's members, above all the stretch, the thickness and four neighbour slots,
 * where slots k and k + 2 belong to the same end of the wall. Line edits are journalled, and the
 * first failure stops the later steps.
 */
#include "walls/edits/wall_removal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/geom.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/storeys.h"
#include "walls/edits/demolition.h"
#include "walls/faces/apertura.h"
#include "walls/faces/wall_faces.h"
#include "walls/services/facade3d_service.h"

namespace {

// A name of two zeros means "no entity"; one nonzero half is enough to make it set.
bool isSet(const ads_name e) { return e[0] || e[1]; }
bool sameName(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }
void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}
void clearName(ads_name e) { e[0] = e[1] = 0; }

// Faces of the removed wall reaching past the stretch by up to this many wall thicknesses are
// erased too...
constexpr double kCoveredReach = 3.0;
// ...at a slanted junction only up to this many thicknesses times the tangent of its angle.
constexpr double kCoveredSlant = 1.7;
// Neighbours are closed on their intersection only when it lies within this many thicknesses
// of the stretch's end; farther, the wall is left open.
constexpr double kHealReach = 2.0;

// A LINE's list for a new entity: every group but the original's identity and owner, the
// two points replaced.
resbuf* newLineList(const resbuf* list, const GeomPoint& a, const GeomPoint& b)
{
    // Ownership leaves the smart pointer here, so the caller has to take the list over; copyLine
    // puts it straight into an OdRbList.
    resbuf* head = copyListWithoutIdentity(list).release();
    if (resbuf* p = findResbufByCode(head, 10)) copyPoint(p->resval.rpoint, a);
    if (resbuf* q = findResbufByCode(head, 11)) copyPoint(q->resval.rpoint, b);
    return head;
}

bool isLine(const resbuf* list)
{
    const resbuf* t = findResbufByCode(const_cast<resbuf*>(list), 0);
    return t && t->resval.rstring && std::string(t->resval.rstring) == "LINE";
}

bool linePoints(resbuf* list, double* p, double* q)
{
    // Both points are looked up before either is copied, so a false return leaves the outputs
    // untouched.
    const resbuf* a = findResbufByCode(list, 10);
    const resbuf* b = findResbufByCode(list, 11);
    if (!a || !b) return false;
    copyPoint(p, a->resval.rpoint);
    copyPoint(q, b->resval.rpoint);
    return true;
}

bool isLinked(const Facciata* f, const AperturaTag* t)
{
    for (const AperturaLink* l = f ? f->openings : nullptr; l; l = l->next)
        if (l->tag == t) return true;
    return false;
}

bool projectsInto(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    // Only the position along a-b counts, not the distance from it: with a = (0,0) and b = (10,0),
    // the point (5,3) projects to (5,0) and passes, while (12,0) fails. This lets faces lying half
    // a thickness away be tested against the stretch on the midline.
    return isPointOnSegment(projectPointOnLine2d(p, a, b), a, b) != 0;
}

void freeTouched(TouchedFace* n) { freeVertexList(n); }

template <class Pred>
bool anyTouched(const TouchedFace* n, Pred&& pred)
{
    for (; n; n = n->next)
        if (pred(*n)) return true;
    return false;
}

void appendTouched(TouchedFace*& head, Facciata* f, const ads_name face)
{
    auto* n = new TouchedFace();
    n->facade = f;
    copyName(n->face, face);
    TouchedFace** tail = &head;
    while (*tail) tail = &(*tail)->next;
    *tail = n;
}

} // namespace

double getJunctionAngleOffset(const GeomPoint& a, const GeomPoint& b, const GeomPoint& faceStart, const GeomPoint& faceEnd)
{
    // The face is read as leaving A, whichever way it was drawn. If its start does not coincide
    // with A, its end is taken to be the one there, so the caller must pass a face that touches A.
    const bool startAtA = arePointsCoincident(faceStart, a, 1) != 0;
    const GeomPoint& p = startAtA ? faceStart : faceEnd;
    const GeomPoint& q = startAtA ? faceEnd : faceStart;
    const double t1 = getAngleBetweenDirections(a, b, p, q);
    const double t2 = getAngleBetweenDirections(p, q, a, b);
    // Taking the smaller of the two measuring orders makes the result independent of which side
    // the face lies on. For A = (0,0), B = (10,0) and a face from A to (-5,5), the angle is 3/4 pi
    // and the offset pi/4.
    return std::min(t1, t2) - gPi / 2.0;
}

CCANCMURO::CCANCMURO(int m) : mode(m)
{
    xdataRequest.rbnext = nullptr;
    // Group 1001 with "*" asks gcdbEntGetX for the extended data of every application, so that a
    // copied line keeps it. The string is a literal and the buffer a member, so this request must
    // never be released as a host-allocated list.
    xdataRequest.restype = 1001;
    xdataRequest.resval.rstring = const_cast<char*>("*");
}

CCANCMURO::~CCANCMURO()
{
    freeTouched(touchedFacades);
    freeTouched(touchedFaces);
    graph.clear();
}

bool CCANCMURO::eraseEntity(const ads_name e) { return gcdbEntDel(e) == RTNORM; }

bool CCANCMURO::makeEntity(const resbuf* list, ads_name made) { return gcdbEntMakeX(list, made) == RTNORM; }

bool CCANCMURO::eraseFace(const ads_name e)
{
    // Once an edit has failed, no further one is attempted, even if a caller forgets to test the
    // flag.
    if (failed_) return false;
    if (!eraseEntity(e)) {
        fail();
        return false;
    }
    // Only an erase that succeeded is journalled. Because undoing is a toggle, an entry for a
    // failed erase would make rollback delete an entity that is still standing.
    journal_.push_back({e[0], e[1]});
    return true;
}

bool CCANCMURO::copyLine(const ads_name e, const GeomPoint& a, const GeomPoint& b, ads_name made)
{
    if (failed_) return false;
    // The data are read together with the extended data; a missing entity or one that is not a
    // LINE fails the whole run.
    OdRbList l(gcdbEntGetX(e, &xdataRequest));
    if (!l.get() || !isLine(l.get())) {
        fail();
        return false;
    }
    OdRbList n(newLineList(l.get(), a, b));
    ads_name m{0, 0};
    if (!makeEntity(n.get(), m)) {
        fail();
        return false;
    }
    journal_.push_back({m[0], m[1]});
    copyName(made, m);
    return true;
}

bool CCANCMURO::rewriteLine(ads_name e, const GeomPoint& a, const GeomPoint& b)
{
    ads_name made{0, 0};
    // The copy comes first because it is made from the original's data. If the erase then fails,
    // the copy is already in the journal and rollback removes it.
    if (!copyLine(e, a, b, made) || !eraseFace(e)) return false;
    // The line lives on under a new entity name, so each place that stores the old one is updated,
    // and then the caller's own variable. A new member that holds face names has to be added to
    // renameFace too.
    renameFace(e, made);
    copyName(e, made);
    return true;
}

void CCANCMURO::renameFace(const ads_name from, const ads_name to)
{
    // `from` may be one of the names changed here.
    const ads_name was{from[0], from[1]};
    for (ads_name& n : neighbour)
        if (sameName(n, was)) copyName(n, to);
    for (TouchedFace* t = touchedFacades; t; t = t->next)
        if (sameName(t->face, was)) copyName(t->face, to);
    for (TouchedFace* t = touchedFaces; t; t = t->next)
        if (sameName(t->face, was)) copyName(t->face, to);
    for (Facciata* f = graph.facades; f; f = f->next)
        for (FacciataSegment* s = f->faces; s; s = s->next)
            if (sameName(s->entity, was)) copyName(s->entity, to);
}

void CCANCMURO::rollback()
{
    // A rewritten line left two entries, the new entity and then the erased original; going
    // backwards restores the original and then erases the copy. The host is called directly, so an
    // override of eraseEntity does not see these calls. Only the drawing goes back: the graph, the
    // neighbour slots, the touched lists and failed_ keep their state, so the engine is not fit
    // for another run.
    for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
        const ads_name e{(*it)[0], (*it)[1]};
        gcdbEntDel(e);
    }
    journal_.clear();
}

void CCANCMURO::recordTouchedFace(const ads_name face)
{
    // Demolition draws the stretch again and asks for no 3-D: nothing to follow.
    if (mode != kWallRemovalErase || !isSet(face)) return;
    // The facade is found through the graph's records, so a face must be recorded before its
    // segment is unlinked. Later renames are followed by renameFace. A face unknown to the graph
    // is ignored.
    Facciata* f = graph.findFacadeOfEntity(face);
    if (!f) return;
    // A facade is listed once however many of its faces change, while the second list holds one
    // entry per face.
    if (!anyTouched(touchedFacades, [&](const TouchedFace& n) { return n.facade == f || sameName(n.face, face); }))
        appendTouched(touchedFacades, f, face);
    if (!anyTouched(touchedFaces, [&](const TouchedFace& n) { return sameName(n.face, face); }))
        appendTouched(touchedFaces, f, face);
}

bool CCANCMURO::pickWall(const char* prompt, ads_name face, double& level, double* snapped)
{
    for (;;) {
        GeomPoint pt{0, 0, 0};
        const int r = pickWallFaceNearPoint("LINE", prompt, face, level, false, nullptr, pt.data());
        // Zero asks again and a negative result ends the command; a failed snap below also goes
        // back to the pick.
        if (r == 0) continue;
        if (r < 0) return false;
        GeomPoint s;
        if (gcedOsnap(pt.data(), "_NEAR", s.data()) != RTNORM) continue;
        // The snap may land on a face crossing the picked one; the point is taken on the
        // picked face so that the wall is looked for across it.
        GeomPoint p, q;
        OdRbList l(gcdbEntGet(face));
        // A zero-length line has no direction to project on, so the snapped point is then kept as
        // it is.
        if (l.get() && linePoints(l.get(), p.data(), q.data()) && getDistance2d(p, q) > 0.0) s = projectPointOnLine2d(s, p, q);
        copyPoint(snapped, s);
        break;
    }
    buildGraph(level);
    return true;
}

void CCANCMURO::buildGraph(double level)
{
    // The level and the storey values are stored in the graph before the build, which receives
    // none of them as arguments.
    graph.floorLevel = level;
    graph.storeyHeight = getStoreyHeightAtLevel(level);
    graph.marcapiano = getStoreyMarcapianoAtLevel(level);
    graph.buildFromWallLines(true, false);
}

bool CCANCMURO::findWallFacades(const ads_name face, const GeomPoint& point)
{
    picked = graph.findFacadeOfEntity(face);
    double direction = 0.0;
    // A curved facade, or a face without a facade, ends in the same message as a missing opposite
    // side. This call is also the one place where the engine obtains the thickness that later sets
    // the erasing and healing reaches.
    opposite =
        picked && picked->straight() ? graph.findOppositeFacade(point, picked, thickness, direction, true) : nullptr;
    if (!opposite) {
        gcutPrintf("%s", kMsgNoOppositeFacade);
        return false;
    }
    return true;
}

bool CCANCMURO::computeRemovedStretch()
{
    Facciata* p = picked;
    Facciata* o = opposite;
    const double turn = getAngleBetweenDirections(p->first, p->second, o->first, o->second);
    // Both facades must run the same way, because first is matched with first and second with
    // second from here on, in the midline as well as in the neighbour slots. The segments are
    // turned along with their facade, since cutFacade relies on their direction, and the graph is
    // notified afterwards.
    if (std::cos(turn) < 0.0) {
        swapPoints(p->first, p->second);
        for (FacciataSegment* s = p->faces; s; s = s->next) swapPoints(s->start, s->end);
        graph.facadesChanged();
    }
    // The four facade ends are projected onto the line through the midpoints of the matching ends,
    // so that their positions can be compared along one axis.
    const GeomPoint m1 = getMidpoint(p->first, o->first), m2 = getMidpoint(p->second, o->second);
    const GeomPoint a = projectPointOnLine2d(p->first, m1, m2), b = projectPointOnLine2d(p->second, m1, m2);
    const GeomPoint c = projectPointOnLine2d(o->first, m1, m2), d = projectPointOnLine2d(o->second, m1, m2);
    const GeomPoint* pairs[4][2] = {{&a, &b}, {&c, &d}, {&a, &d}, {&c, &b}};
    int best = 0;
    // The shortest pair is the common part. With the picked facade at 0 to 10 and the opposite at
    // 4 to 14, the lengths are 10, 10, 14 and 6, giving 4 to 10. With 0 to 4 and 6 to 10, the
    // shortest is the gap from 4 to 6, which the overlap test below rejects.
    for (int k = 1; k < 4; ++k)
        if (getDistance3d(*pairs[k][0], *pairs[k][1]) < getDistance3d(*pairs[best][0], *pairs[best][1])) best = k;
    stretchStart = *pairs[best][0];
    stretchEnd = *pairs[best][1];
    // The start has to be the end nearer to the picked facade's first point, so that side 0
    // matches slots 0 and 2 and side 1 matches slots 1 and 3.
    if (getDistance3d(stretchStart, p->first) > getDistance3d(stretchEnd, p->first))
        swapPoints(stretchStart, stretchEnd);
    // Facades that do not face each other give a stretch outside one of them (or none at all):
    // nothing of either lies across the other, so nothing is removed.
    const bool overlap = getDistance3d(stretchStart, stretchEnd) > gTolerance && isPointOnSegment(stretchStart, a, b) &&
                         isPointOnSegment(stretchEnd, a, b) && isPointOnSegment(stretchStart, c, d) &&
                         isPointOnSegment(stretchEnd, c, d);
    if (!overlap) return false;
    extendedStart = stretchStart;
    extendedEnd = stretchEnd;
    if (mode == kWallRemovalDemolish) {
        // The whole facades are the default; cutFacade later replaces the ends at which it really
        // cuts a face.
        copyPoint(demolishedPicked[0], p->first);
        copyPoint(demolishedPicked[1], p->second);
        copyPoint(demolishedOpposite[0], o->first);
        copyPoint(demolishedOpposite[1], o->second);
        // The layer comes from the facade's first face, so it has to be read now, before
        // eraseCoveredOf deletes segments. A facade without faces gives an empty layer.
        auto layerOf = [](const Facciata* f) {
            std::string layer;
            if (!f->faces) return layer;
            OdRbList l(gcdbEntGet(f->faces->entity));
            if (const resbuf* g = l.get() ? findResbufByCode(l.get(), 8) : nullptr; g && g->resval.rstring)
                layer = g->resval.rstring;
            return layer;
        };
        pickedLayer = layerOf(p);
        oppositeLayer = layerOf(o);
    }
    return true;
}

void CCANCMURO::removeOpeningsInStretch()
{
    auto inStretch = [&](const GeomPoint& x, const GeomPoint& y) {
        return projectsInto(x, stretchStart, stretchEnd) && projectsInto(y, stretchStart, stretchEnd);
    };
    // One pair of an opening's points lying on one of the wall's two faces.
    auto pairOnWall = [&](const GeomPoint& x, const GeomPoint& y) {
        // The first of the two faces that carries both points decides; the other is not tried
        // after it, even when the answer is no.
        for (const Facciata* f : {picked, opposite})
            if (isPointOnSegment(x, f->first, f->second) && isPointOnSegment(y, f->first, f->second))
                return inStretch(x, y);
        return false;
    };
    for (AperturaTag* t = graph.openings; t && !failed_; t = t->next) {
        bool inside = false;
        if (t->kind == kAperturaStraight) {
            inside = isLinked(picked, t) && inStretch(t->A, t->B);
        } else if (t->kind == kAperturaCorner) {
            // A corner opening standing in the stretch would be left with half a wall.
            inside =
                pairOnWall(t->A, t->B) || pairOnWall(t->C, t->B) || pairOnWall(t->D, t->E) || pairOnWall(t->F, t->E);
        } else if (t->kind == kAperturaArc) {
            inside = pairOnWall(t->C, t->D) || pairOnWall(t->E, t->F);
        }
        if (!inside || !isSet(t->entity)) continue;
        if (mode == kWallRemovalErase) {
            eraseFace(t->entity);
        } else {
            markObjectDemolished(t->entity);
        }
        if (t->kind == kAperturaCorner) rejoinAtCornerOpening(t);
    }
}

// The wall that stays at a corner opening gets its faces back up to the corner, so that the
// healing sees them where the removed wall met them.
void CCANCMURO::rejoinAtCornerOpening(const AperturaTag* t)
{
    const GeomPoint* jambs[4] = {&t->A, &t->C, &t->D, &t->F};
    const GeomPoint* corners[4] = {&t->B, &t->B, &t->E, &t->E};
    for (Facciata* f = graph.facades; f && !failed_; f = f->next) {
        // Only walls that stay and are linked to this opening are extended; the two facades being
        // removed are left to the later steps.
        if (f == picked || f == opposite || !isLinked(f, t)) continue;
        for (FacciataSegment* s = f->faces; s && !failed_; s = s->next)
            for (int k = 0; k < 4; ++k) {
                if (!isPointOnSegment(*jambs[k], s->start, s->end)) continue;
                const GeomPoint& corner = *corners[k];
                // The line is redrawn from the corner to its farther end. With the corner at 0 and
                // a face from 1 to 6 whose jamb is at 1, the face becomes 0 to 6.
                const GeomPoint far = getDistance3d(s->start, corner) >= getDistance3d(s->end, corner) ? s->start : s->end;
                recordTouchedFace(s->entity);
                if (!rewriteLine(s->entity, corner, far)) return;
                // The segment must go on running in its facade's direction, so the end nearer to
                // the facade's first point becomes the start.
                const bool cornerFirst = getDistance3d(f->first, corner) <= getDistance3d(f->first, far);
                s->start = cornerFirst ? corner : far;
                s->end = cornerFirst ? far : corner;
                break;
            }
    }
}

void CCANCMURO::findNeighbourFaces(Facciata* facades)
{
    for (int k = 0; k < 4; ++k) {
        clearName(neighbour[k]);
        junctionAngle[k] = 0.0;
    }
    // Each end is paired with the facade's other end, which gives the direction the junction angle
    // is measured against. The index k is the neighbour slot itself, so the order of both tables
    // is fixed.
    const GeomPoint* ends[4] = {&picked->first, &picked->second, &opposite->first, &opposite->second};
    const GeomPoint* others[4] = {&picked->second, &picked->first, &opposite->second, &opposite->first};
    for (Facciata* f = facades; f; f = f->next) {
        if (f == picked || f == opposite) continue;
        for (const FacciataSegment* s = f->faces; s; s = s->next)
            for (int k = 0; k < 4; ++k) {
                // Either end of a face may touch. If several faces touch the same facade end, the
                // last one found keeps the slot.
                if (!arePointsCoincident(s->start, *ends[k], 1) && !arePointsCoincident(s->end, *ends[k], 1)) continue;
                copyName(neighbour[k], s->entity);
                junctionAngle[k] = getJunctionAngleOffset(*ends[k], *others[k], s->start, s->end);
            }
    }
}

void CCANCMURO::eraseCoveredOf(Facciata* f, int startIndex)
{
    const double t = thickness;
    auto allowance = [&](int side) {
        // With no neighbour on either face at this end, the full reach applies. Otherwise the
        // reach follows this face's own angle: for a thickness of 0.3 and an offset of pi/4 it is
        // 1.7 * 0.3 * 1 = 0.51, capped at 0.9. A perpendicular junction gives zero, as does a slot
        // left empty on this face, and an acute one gives a negative value.
        if (!isSet(neighbour[side]) && !isSet(neighbour[side + 2])) return kCoveredReach * t;
        return std::min(kCoveredReach * t, kCoveredSlant * t * std::tan(junctionAngle[startIndex + side]));
    };
    const double len = getDistance3d(stretchStart, stretchEnd);
    auto pushed = [&](const GeomPoint& from, const GeomPoint& away, double d, GeomPoint& out) {
        out = from;
        // A zero or negative reach leaves the end where the stretch has it; the stretch is never
        // shortened. The length test also prevents a division by zero.
        if (!(d > 0.0) || !(len > 0.0)) return;
        for (int k = 0; k < 3; ++k) out[k] = from[k] + (from[k] - away[k]) / len * d;
    };
    pushed(stretchStart, stretchEnd, allowance(0), extendedStart);
    pushed(stretchEnd, stretchStart, allowance(1), extendedEnd);
    // Walking by the address of the link lets a segment be taken out without tracking its
    // predecessor, the head of the list included. A segment goes only if both its ends project
    // into the extended stretch.
    FacciataSegment** link = &f->faces;
    while (*link && !failed_) {
        FacciataSegment* s = *link;
        if (!projectsInto(s->start, extendedStart, extendedEnd) || !projectsInto(s->end, extendedStart, extendedEnd)) {
            link = &s->next;
            continue;
        }
        recordTouchedFace(s->entity);
        if (!eraseFace(s->entity)) return;
        *link = s->next;
        delete s;
    }
}

void CCANCMURO::eraseCoveredFaces()
{
    // Each call recomputes extendedStart and extendedEnd for its own facade, so afterwards they
    // hold the picked facade's values.
    eraseCoveredOf(opposite, 2);
    if (!failed_) eraseCoveredOf(picked, 0);
}

void CCANCMURO::cutFacade(Facciata* f, int startIndex, double (*demolished)[3])
{
    const bool demolition = mode == kWallRemovalDemolish;
    auto strictlyInside = [](const GeomPoint& p, const FacciataSegment* s) {
        return isPointInsideSegment(p, s->start, s->end) != 0;
    };
    for (FacciataSegment* s = f->faces; s; s = s->next) {
        GeomPoint ps = projectPointOnLine2d(stretchStart, s->start, s->end);
        GeomPoint pe = projectPointOnLine2d(stretchEnd, s->start, s->end);
        // This is the case of one face running past both ends of the stretch. For a face from 0 to
        // 10 and a stretch from 3 to 7, the line becomes 0 to 3 and a new one is made from 7 to
        // 10.
        if (!strictlyInside(ps, s) || !strictlyInside(pe, s)) continue;
        ads_name piece{0, 0};
        const GeomPoint oldEnd{s->end[0], s->end[1], s->end[2]};
        recordTouchedFace(s->entity);
        if (!copyLine(s->entity, pe, oldEnd, piece) || !rewriteLine(s->entity, s->start, ps)) return;
        s->end = ps;
        // The two pieces replace whatever findNeighbourFaces put in these slots, so healSide works
        // on the cut ends.
        copyName(neighbour[startIndex], s->entity);
        copyName(neighbour[startIndex + 1], piece);
        if (demolition) {
            copyPoint(demolished[0], ps);
            copyPoint(demolished[1], pe);
        }
        return;
    }
    // A face reaching into the stretch from one side keeps the part outside it.
    for (int side = 0; side < 2 && !failed_; ++side) {
        const GeomPoint& at = side == 0 ? stretchStart : stretchEnd;
        for (FacciataSegment* s = f->faces; s; s = s->next) {
            GeomPoint x = projectPointOnLine2d(at, s->start, s->end);
            if (!strictlyInside(x, s)) continue;
            // If the segment's start lies in the stretch, its end is the part to keep. For a
            // stretch from 3 to 7, a face from 5 to 10 is cut at 7 and keeps 7 to 10, while a face
            // from 0 to 5 is cut at 3 and keeps 0 to 3.
            const bool keepEnd = projectsInto(s->start, stretchStart, stretchEnd);
            const GeomPoint kept = keepEnd ? s->end : s->start;
            recordTouchedFace(s->entity);
            if (!rewriteLine(s->entity, kept, x)) return;
            // The record stays oriented along its facade.
            if (keepEnd) {
                s->start = x;
            } else {
                s->end = x;
            }
            copyName(neighbour[startIndex + side], s->entity);
            if (demolition) copyPoint(demolished[side], x);
            break;
        }
    }
}

void CCANCMURO::cutPartlyCoveredFaces()
{
    cutFacade(picked, 0, demolishedPicked);
    if (!failed_) cutFacade(opposite, 2, demolishedOpposite);
}

void CCANCMURO::healSide(int side)
{
    ads_name first, second;
    copyName(first, neighbour[side]);
    copyName(second, neighbour[side + 2]);
    // Healing needs a face on both sides of the wall at this end; with one or none, the end stays
    // as it is.
    if (!isSet(first) || !isSet(second)) return;
    if (sameName(first, second)) { // a face closing the wall's end
        recordTouchedFace(first);
        eraseFace(first);
        return;
    }
    GeomPoint p1, q1, p2, q2;
    {
        // The points are read from the drawing because a piece split off by cutFacade has no
        // segment in the graph.
        OdRbList l1(gcdbEntGet(first)), l2(gcdbEntGet(second));
        if (!l1.get() || !l2.get() || !isLine(l1.get()) || !isLine(l2.get())) return;
        if (!linePoints(l1.get(), p1.data(), q1.data()) || !linePoints(l2.get(), p2.data(), q2.data())) return;
    }
    auto at = [](const GeomPoint& x, const GeomPoint& y) { return arePointsCoincident(x, y, 1) != 0; };
    // Two faces that already share an end are both erased. This test precedes the collinear one,
    // so collinear faces touching end to end are erased here and not merged.
    if (at(p1, p2) || at(p1, q2) || at(q1, p2) || at(q1, q2)) {
        recordTouchedFace(first);
        recordTouchedFace(second);
        if (eraseFace(first)) eraseFace(second);
        return;
    }
    if (areFourPointsCollinear(p1, q1, p2, q2, gTolerance)) { // the two pieces of a through wall
        // For pieces from 0 to 3 and from 3.3 to 8, the farthest pair is 0 and 8: one piece is
        // erased and the other redrawn over the whole length, closing the gap the removed wall
        // left.
        const std::array<GeomPoint, 2> far = findFarthestPairOfFour(p1, q1, p2, q2);
        recordTouchedFace(first);
        recordTouchedFace(second);
        if (eraseFace(first)) rewriteLine(second, far[0], far[1]);
        return;
    }
    GeomPoint c;
    // Lines without an intersection are left untouched.
    if (!intersectInfiniteLines(p1, q1, p2, q2, c)) return;
    c[2] = p1[2];
    const GeomPoint& end = side == 0 ? stretchStart : stretchEnd;
    if (!(getDistance3d(c, end) < kHealReach * thickness)) return; // left open
    // Each face keeps its end farther from the intersection and is redrawn to that point, so it
    // may be lengthened or shortened.
    const GeomPoint& kept1 = getDistance3d(p1, c) >= getDistance3d(q1, c) ? p1 : q1;
    const GeomPoint& kept2 = getDistance3d(p2, c) >= getDistance3d(q2, c) ? p2 : q2;
    recordTouchedFace(first);
    recordTouchedFace(second);
    if (rewriteLine(first, kept1, c)) rewriteLine(second, kept2, c);
}

void CCANCMURO::healWallEnds()
{
    healSide(0);
    if (!failed_) healSide(1);
}

bool CCANCMURO::removeWall(const ads_name face, const GeomPoint& point)
{
    // Up to the end of computeRemovedStretch nothing in the drawing has changed, so these early
    // exits need no rollback.
    if (!findWallFacades(face, point)) return false;
    if (!computeRemovedStretch()) {
        gcutPrintf("%s", kMsgFacadesDoNotOverlap);
        return false;
    }
    // The order matters. Faces rejoined at corner openings must be back in place before neighbours
    // are searched, the junction angles must be known before covered faces are erased, and the
    // cuts must have filled their slots before healing.
    removeOpeningsInStretch();
    if (!failed_) findNeighbourFaces(graph.facades);
    if (!failed_) eraseCoveredFaces();
    if (!failed_) cutPartlyCoveredFaces();
    if (!failed_) healWallEnds();
    if (failed_) {
        rollback();
        gcutPrintf("%s", kMsgWallNotRemoved);
        return false;
    }
    return true;
}

void CCANCMURO::regenerate3d()
{
    Facade3dService* model3d = mode == kWallRemovalErase ? findService<Facade3dService>() : nullptr;
    if (!model3d) return;
    // All touched facades are cleared before any face is regenerated. The entries point into the
    // graph, so this has to run while the engine's graph is still intact.
    for (const TouchedFace* t = touchedFacades; t; t = t->next) model3d->eraseFacadeFaces(*t->facade, graph.floorLevel);
    for (const TouchedFace* t = touchedFaces; t; t = t->next)
        model3d->regenerateFacadeFacesAfterEdit(t->face, graph.floorLevel);
}

void cmdCMURO()
{
    CCANCMURO engine(kWallRemovalErase);
    ads_name face{0, 0};
    double level = 0.0, point[3] = {0, 0, 0};
    if (!engine.pickWall(kMsgPickWallToErase, face, level, point)) return;
    // The 3-D step follows success only: after a rollback the touched lists still name lines whose
    // changes were taken back.
    if (engine.removeWall(face, point)) engine.regenerate3d();
}
