/*
 * Opens the wall faces where an opening or a pillar stands in them, joins them again when that
 * object is erased, and judges whether an opening fits the walls around it. Faces are LINE and ARC
 * entities, and changing one means copying its group list, deleting it and making new entities
 * from the copy, so entity names do not survive an edit and new ones come back through out
 * parameters. Edits first gather candidate names near the jambs or the outline, then test each
 * against the geometry. An object's record is read before the object is erased, because the
 * rejoining works from that record.
 */
#include "walls/cuts/wall_cuts.h"

#include <algorithm>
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
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/wallutil.h"
#include "walls/faces/wall_neighbourhood.h"

namespace {

// Releases a result buffer list on every way out of the scope. Copying is deleted because a second
// owner would release the list again.
struct ListOwner {
    resbuf* rb;
    explicit ListOwner(resbuf* r) : rb(r) {}
    ~ListOwner() { odutRelRb(rb); }
    ListOwner(const ListOwner&) = delete;
    ListOwner& operator=(const ListOwner&) = delete;
};

// The application name "*" asks for the extended data of every application, which a plain
// gcdbEntGet leaves out. Faces made from this list therefore keep the data attached to the
// original. The caller releases the list.
resbuf* fullList(const ads_name e)
{
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>("*");
    return gcdbEntGetX(e, &apps);
}

// The first group with the code, or null. The result points into the list, so writing through it
// changes the list, and it is valid as long as the list is.
resbuf* group(resbuf* list, int code)
{
    for (resbuf* p = list; p; p = p->rbnext)
        if (p->restype == code) return p;
    return nullptr;
}

// Two zeros stand for "no entity"; a null pointer counts the same.
bool isSet(const ads_name e) { return e && (e[0] || e[1]); }
void clearName(ads_name e)
{
    if (e) e[0] = e[1] = 0;
}
// A null target is skipped, which is what makes the out names of the public functions optional.
// The source must not be null.
void copyName(ads_name to, const ads_name from)
{
    if (!to) return;
    to[0] = from[0];
    to[1] = from[1];
}

// A new entity from a face's list: the same groups without the identity of the original,
// the points or angles changed by `edit`.
template <class Edit>
bool makeFrom(const resbuf* list, Edit&& edit, ads_name made)
{
    OdRbList copy = copyListWithoutIdentity(list);
    edit(copy.get());
    ads_name n{0, 0};
    // gcdbEntLast is asked straight after a successful make, so it names the new entity. On
    // failure `made` keeps its old value.
    const bool ok = gcdbEntMake(copy.get()) == RTNORM && gcdbEntLast(n) == RTNORM;
    if (ok && made) copyName(made, n);
    return ok;
}

bool makeLineFrom(const resbuf* list, const GeomPoint& a, const GeomPoint& b, ads_name made)
{
    return makeFrom(
        list,
        [&](resbuf* l) {
            if (resbuf* p = group(l, 10)) copyPoint(p->resval.rpoint, a);
            if (resbuf* q = group(l, 11)) copyPoint(q->resval.rpoint, b);
        },
        made);
}

// Replaces groups 50 and 51, the start and end angles in radians; centre and radius stay those of
// the original arc.
bool makeArcFrom(const resbuf* list, double start, double end, ads_name made)
{
    return makeFrom(
        list,
        [&](resbuf* l) {
            if (resbuf* p = group(l, 50)) p->resval.rreal = start;
            if (resbuf* q = group(l, 51)) q->resval.rreal = end;
        },
        made);
}

// Both points are written or neither: a list without group 10 or 11 leaves p and q untouched.
bool linePoints(const resbuf* list, double* p, double* q)
{
    const resbuf* a = group(const_cast<resbuf*>(list), 10);
    const resbuf* b = group(const_cast<resbuf*>(list), 11);
    if (!a || !b) return false;
    copyPoint(p, a->resval.rpoint);
    copyPoint(q, b->resval.rpoint);
    return true;
}

// False also for an entity that has been erased meanwhile, so loops over names collected earlier
// can skip it.
bool readLine(const ads_name e, double* p, double* q)
{
    ListOwner l(gcdbEntGet(e));
    return l.rb && linePoints(l.rb, p, q);
}

// Erases the LINE and makes it again from a to b; the new name into `made`.
bool rewriteLine(const ads_name e, const GeomPoint& a, const GeomPoint& b, ads_name made)
{
    // The list must be read before the deletion: an erased entity no longer yields one, and the
    // new LINE is made from it.
    ListOwner l(fullList(e));
    if (!l.rb) return false;
    gcdbEntDel(e);
    return makeLineFrom(l.rb, a, b, made);
}

bool onLine(const GeomPoint& pt, const GeomPoint& p, const GeomPoint& q) { return isPointOnSegment(pt, p, q) != 0; }

// Walks a selection until fn returns true. The count starts at 0, so a selection whose length
// cannot be read is walked as empty.
template <class Fn>
void forEachName(const ads_name ss, Fn&& fn)
{
    int32_t n = 0;
    gcedSSLength(ss, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(ss, i, e) == RTNORM && fn(e)) return;
    }
}

using Names = std::vector<std::pair<int64_t, int64_t>>;

Names namesOf(const ads_name ss)
{
    Names names;
    forEachName(ss, [&](const ads_name e) {
        names.emplace_back(e[0], e[1]);
        return false;
    });
    return names;
}

// The names of a selection, which is freed: edits change the drawing it was made from.
Names takeNames(ads_name ss)
{
    Names names = namesOf(ss);
    gcedSSFree(ss);
    return names;
}

// The first of the LINEs holding both points.
void findLineHoldingIn(const Names& lines, const GeomPoint& a, const GeomPoint& b, ads_name out)
{
    // Cleared first, so "none found" comes back as an unset name. With a equal to b this finds the
    // first LINE holding that single point, as findCornerFacesIn uses it.
    clearName(out);
    for (const auto& [n0, n1] : lines) {
        ads_name e{n0, n1};
        GeomPoint p, q;
        if (!readLine(e, p.data(), q.data()) || !onLine(a, p, q) || !onLine(b, p, q)) continue;
        copyName(out, e);
        return;
    }
}

// One face of a straight opening: the part between the jambs removed.
void cutLineBetween(const ads_name face, const GeomPoint& j1, const GeomPoint& j2, ads_name lastMade)
{
    if (!isSet(face)) return;
    ListOwner l(fullList(face));
    GeomPoint p, q;
    // Both jambs must lie on the face, otherwise it stays whole.
    if (!l.rb || !linePoints(l.rb, p.data(), q.data()) || !onLine(j1, p, q) || !onLine(j2, p, q)) return;
    // Sorts the jambs by their distance from the face's start. For a face from 0 to 10 with j1 at
    // 6 and j2 at 4, s becomes 4 and t becomes 6, which leaves the pieces 4 to 0 and 6 to 10. Both
    // pieces start at their jamb and end at the far end, the order in which rejoinSide reads them.
    const bool firstNearer = getDistance3d(j1, p) <= getDistance3d(j2, p);
    const GeomPoint& s = firstNearer ? j1 : j2;
    const GeomPoint& t = firstNearer ? j2 : j1;
    gcdbEntDel(face);
    // A jamb at the end of the face leaves no piece on that side. `lastMade` holds the second
    // piece when there is one, else the first, and is not touched when neither is made.
    if (!arePointsCoincident(s, p, 1)) makeLineFrom(l.rb, s, p, lastMade);
    if (!arePointsCoincident(t, q, 1)) makeLineFrom(l.rb, t, q, lastMade);
}

bool readArc(const ads_name e, ArcRecord& arc) { return readArcEntity(e, &arc) == 1; }

// True for an arc about the opening's insertion point with the given radius that holds both jambs,
// that is, one not yet cut there.
bool arcMatches(const ads_name e, const AperturaTag* tag, double radius)
{
    ArcRecord a;
    if (!readArc(e, a)) return false;
    if (!arePointsCoincident(a.center, tag->insertion, 1) || std::fabs(a.radius - radius) > gTolerance) return false;
    return isPointOnArc(tag->jamb1->pt, a, 0) && isPointOnArc(tag->jamb2->pt, a, 0);
}

// The remainder folds the difference into -pi to pi, so 0 and 2 pi count as the same direction
// although they differ as numbers.
bool sameAngle(double a, double b) { return std::fabs(std::remainder(a - b, 2.0 * gPi)) <= gTolerance; }

// Keeps the parts before and after the opening. An arc from 0 to 1.5 with an opening from 0.5 to
// 0.8 becomes 0 to 0.5 and 0.8 to 1.5. Where the opening reaches an end of the arc, no piece is
// made on that side.
void splitArcAtOpening(const ads_name e, const AperturaTag* tag)
{
    if (!isSet(e)) return;
    ListOwner l(fullList(e));
    ArcRecord a;
    if (!l.rb || !readArc(e, a)) return;
    if (!isPointOnArc(tag->jamb1->pt, a, 0) || !isPointOnArc(tag->jamb2->pt, a, 0)) return;
    gcdbEntDel(e);
    if (!sameAngle(a.startAngle, tag->startAngle)) makeArcFrom(l.rb, a.startAngle, tag->startAngle, nullptr);
    if (!sameAngle(tag->endAngle, a.endAngle)) makeArcFrom(l.rb, tag->endAngle, a.endAngle, nullptr);
}

// One face of a corner opening made to run from its jamb point to its end farther from the
// corner.
void shortenFromJamb(const ads_name face, const GeomPoint& jamb, const GeomPoint& corner)
{
    if (!isSet(face)) return;
    GeomPoint p, q;
    if (!readLine(face, p.data(), q.data()) || !onLine(jamb, p, q)) return;
    // With the corner at 0, a face from 0 to 5 and the jamb at 2, the far end is 5 and the face
    // becomes 2 to 5. With the jamb at 5 nothing is left, so the face is deleted.
    const GeomPoint& far = getDistance3d(p, corner) >= getDistance3d(q, corner) ? p : q;
    if (arePointsCoincident(jamb, far, 1)) {
        gcdbEntDel(face);
        return;
    }
    rewriteLine(face, jamb, far, nullptr);
}


// The wall LINEs of the level that may touch the points: those a storey-wide search could take.
Names wallLinesAt(double level, std::initializer_list<GeomPoint> points)
{
    // One box covers all the points, so LINEs that touch none of them can come along; callers test
    // each LINE again.
    PlanBox box;
    for (const GeomPoint& p : points) box.add(p);
    box.grow(planReach(0.0));
    return wallLinesNear(level, box);
}

// The wall ARCs of the level centred at the point: those a storey-wide search could take.
Names wallArcsAt(double level, const GeomPoint& centre)
{
    // Selects by centre alone. Arcs of any radius about the point come back, and callers compare
    // the radius themselves.
    PlanBox box;
    box.add(centre);
    box.grow(planReach(0.0));
    return wallArcsCentredNear(level, box);
}

// The pillar outline's corners in order, closed by its last edge.
std::vector<const VertexNode*> outlineRing(const VertexNode* outline)
{
    // The ring holds pointers into the outline, so it must not be used after the outline is freed.
    // Users reach the closing edge with (i + 1) % size.
    std::vector<const VertexNode*> ring;
    for (const VertexNode* v = outline; v; v = v->next) ring.push_back(v);
    return ring;
}

// The wall LINEs of the level that may cross the outline or end on or inside it: those the
// pillar's storey-wide search could take. A point counts as on an edge within that edge's reach.
Names wallLinesAtOutline(double level, const std::vector<const VertexNode*>& ring)
{
    PlanBox box;
    double longest = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        box.add(ring[i]->pt);
        longest = std::max(longest, getDistance2d(ring[i]->pt, ring[(i + 1) % ring.size()]->pt));
    }
    // The box grows with the longest edge, so for a 30 by 50 pillar the reach is that of 50. The
    // tolerance used for the crossings is added on top.
    box.grow(planReach(longest) + gGeTol[0]);
    return wallLinesNear(level, box);
}

// Joins the two sides of one face of an erased straight opening.
void rejoinSide(const GeomPoint& j1, const GeomPoint& j2, double level, ads_name keptOut)
{
    // Undoes cutLineBetween for one face. With jambs at 4 and 6 and pieces 4 to 0 and 6 to 10, the
    // second piece gives the new end 10, the first the new start 0, and one LINE from 0 to 10
    // replaces them. When just one piece exists, it is lengthened over the opening to the other
    // jamb, for example 4 to 10.
    clearName(keptOut);
    const Names lines = wallLinesAt(level, {j1, j2});
    GeomPoint newStart = j1, newEnd = j2;
    ads_name kept{0, 0}, second{0, 0};
    findLineHoldingIn(lines, j1, j2, kept);
    if (isSet(kept)) { // never cut, or cut by nothing: nothing to join
        copyName(keptOut, kept);
        return;
    }
    for (const auto& [n0, n1] : lines) {
        ads_name e{n0, n1};
        GeomPoint p, q;
        if (!readLine(e, p.data(), q.data())) continue;
        // q is taken as the far end of the piece. The else branch keeps one LINE from serving as
        // both sides.
        if (!isSet(kept) && isCollinearContinuation(j1, j2, p, q, gTolerance, 1)) {
            newEnd = q;
            copyName(kept, e);
        } else if (!isSet(second) && isCollinearContinuation(j2, j1, p, q, gTolerance, 1)) {
            newStart = q;
            copyName(second, e);
        }
        if (isSet(kept) && isSet(second)) break;
    }
    // A single piece is moved into `kept`, because that is the LINE whose groups the joined one
    // inherits.
    if (!isSet(kept) && isSet(second)) {
        copyName(kept, second);
        clearName(second);
    }
    // No piece on either side: nothing is made and `keptOut` stays unset.
    if (!isSet(kept)) return;
    if (isSet(second)) gcdbEntDel(second);
    rewriteLine(kept, newStart, newEnd, keptOut);
}

// The z of group 10, used as the object's storey level; 0.0 when the entity cannot be read or has
// no such group.
double insertionZ(const ads_name e)
{
    ListOwner l(gcdbEntGet(e));
    const resbuf* p = l.rb ? group(l.rb, 10) : nullptr;
    return p ? p->resval.rpoint[2] : 0.0;
}

// Reads the opening's record, erases the opening and joins its faces with `rejoin`.
template <class Rejoin>
bool eraseAndRejoin(const ads_name object, Rejoin&& rejoin)
{
    AperturaTag* tag = readAperturaTag(object);
    // Without a readable record nothing is erased, and the out names of the caller are left as
    // they were.
    if (!tag) return false;
    gcdbEntDel(object);
    rejoin(tag);
    freeAperturaTagList(tag);
    return true;
}

} // namespace

namespace {

// The faces of a straight opening among the LINEs (the first holding each pair of points).
void findLineFacesIn(const AperturaTag* tag, const Names& lines, ads_name faceCD, ads_name faceAB)
{
    findLineHoldingIn(lines, tag->C, tag->D, faceCD);
    findLineHoldingIn(lines, tag->A, tag->B, faceAB);
}

// The inner arc is the first of the opening's radius, the outer one the last of the other.
void findArcFacesIn(const AperturaTag* tag, const Names& arcs, ads_name inner, ads_name outer)
{
    clearName(inner);
    clearName(outer);
    for (const auto& [n0, n1] : arcs) {
        ads_name e{n0, n1};
        // The inner name stays with the first match while the outer one is overwritten by later
        // matches. If value6 is 0 both radii are equal, and a single arc is then returned under
        // both names.
        if (!isSet(inner) && arcMatches(e, tag, tag->radius)) copyName(inner, e);
        if (arcMatches(e, tag, tag->radius + tag->value6)) copyName(outer, e);
    }
}

// The LINEs holding D, A, F and C, in that order; true when one is found.
bool findCornerFacesIn(const AperturaTag* tag, const Names& lines, ads_name faces[4])
{
    const GeomPoint* pts[4] = {&tag->D, &tag->A, &tag->F, &tag->C};
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        // Passing the same point twice asks for the LINE that holds this one point. Names not
        // found come back unset.
        findLineHoldingIn(lines, *pts[k], *pts[k], faces[k]);
        any = any || isSet(faces[k]);
    }
    return any;
}

} // namespace

// For callers that already hold a selection. It is only read here and stays with the caller.
void findLineFacesOfAperture(const AperturaTag* tag, const ads_name lines, ads_name faceCD, ads_name faceAB)
{
    findLineFacesIn(tag, namesOf(lines), faceCD, faceAB);
}

// `faceAB` is both input and output: on return it names the last piece made from that face, or is
// unset when none was made. It is copied first because the cut needs the old name while the result
// is collected separately. The CD side reports nothing.
void cutWallLinesAtAperture(const AperturaTag* tag, const ads_name faceCD, ads_name faceAB)
{
    cutLineBetween(faceCD, tag->C, tag->D, nullptr);
    ads_name ab{0, 0};
    if (faceAB) copyName(ab, faceAB);
    ads_name last{0, 0};
    cutLineBetween(ab, tag->A, tag->B, last);
    if (faceAB) copyName(faceAB, last);
}

void findArcFacesOfAperture(const AperturaTag* tag, const ads_name arcs, ads_name inner, ads_name outer)
{
    findArcFacesIn(tag, namesOf(arcs), inner, outer);
}

// Either name may be unset; that face is then left out and the other is still cut.
void cutArcWallsAtAperture(const AperturaTag* tag, const ads_name inner, const ads_name outer)
{
    splitArcAtOpening(inner, tag);
    splitArcAtOpening(outer, tag);
}

void findCornerApertureFacesInSelection(const AperturaTag* tag, const ads_name lines, ads_name faces[4])
{
    findCornerFacesIn(tag, namesOf(lines), faces);
}

// Returns 0 when the object has no readable record, in which case `faces` is not written.
int findWallLinesAtCornerOpening(const ads_name object, ads_name faces[4])
{
    AperturaTag* tag = readAperturaTag(object);
    if (!tag) return 0;
    const double level = insertionZ(object);
    // Only when nothing is at the jambs does the storey decide whether there are wall LINEs.
    int found = findCornerFacesIn(tag, wallLinesAt(level, {tag->D, tag->A, tag->F, tag->C}), faces) ? 1 : 0;
    ads_name ss;
    if (!found && selectOnWallLayers("LINE", ss, level, false)) {
        findCornerApertureFacesInSelection(tag, ss, faces);
        gcedSSFree(ss);
        // Here 1 says that the storey has wall LINEs, not that one was found at a jamb: the four
        // names may all be unset.
        found = 1;
    }
    freeAperturaTagList(tag);
    return found;
}

// Expects the faces in the order D, A, F, C that findCornerFacesIn delivers. D and F belong to
// faces running to corner E, A and C to faces running to corner B; each keeps the part beyond its
// jamb.
void cutWallLinesAtCornerAperture(const AperturaTag* tag, ads_name faces[4])
{
    shortenFromJamb(faces[0], tag->D, tag->E);
    shortenFromJamb(faces[1], tag->A, tag->B);
    shortenFromJamb(faces[2], tag->F, tag->E);
    shortenFromJamb(faces[3], tag->C, tag->B);
}

std::vector<std::pair<int64_t, int64_t>> wallLinesAtPilastro(const VertexNode* outline, double floorLevel)
{
    return wallLinesAtOutline(floorLevel, outlineRing(outline));
}

// Removes from each wall LINE the part covered by the pillar. For a pillar from 4 to 6, a LINE
// from 0 to 10 becomes 0 to 4 and 6 to 10, a LINE from 0 to 5 becomes 0 to 4, and a LINE from 4 to
// 6 is deleted. An outline with fewer than three corners is ignored.
void cutWallLinesAtPilastro(const VertexNode* outline, double floorLevel)
{
    const std::vector<const VertexNode*> ring = outlineRing(outline);
    if (ring.size() < 3) return;
    // A LINE away from the outline is left as it is: the storey has nothing more to give.
    const Names names = wallLinesAtOutline(floorLevel, ring);
    for (const auto& [n0, n1] : names) {
        ads_name e{n0, n1};
        GeomPoint p, q;
        if (!readLine(e, p.data(), q.data())) continue;
        const bool pIn = pointInPolygon(p, outline, 1) == 1;
        const bool qIn = pointInPolygon(q, outline, 1) == 1;
        bool any = false;
        // c is the crossing nearest to the start p and d the one nearest to the end q. A LINE
        // crossing the outline once has c equal to d.
        double c[3] = {0, 0, 0}, d[3] = {0, 0, 0}, dc = 0, dd = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            GeomPoint x;
            if (!intersectLines2d(p, q, ring[i]->pt, ring[(i + 1) % ring.size()]->pt, x, gGeTol, 1)) continue;
            // The crossing lies on the face, at the face's height.
            const double len = getDistance2d(p, q);
            // The crossing is found in plan, so its height is interpolated: on a LINE rising from
            // 0 to 300, a crossing a third of the way along gets 100. The test on len avoids
            // dividing by zero.
            const double t = len > 0 ? getDistance2d(p, x) / len : 0.0;
            x[2] = p[2] + (q[2] - p[2]) * t;
            const double sp = getDistance2d(p, x), sq = getDistance2d(q, x);
            // `any` is still false at the first crossing, which therefore sets both c and d
            // whatever the starting values of dc and dd.
            if (!any || sp < dc) copyPoint(c, x), dc = sp;
            if (!any || sq < dd) copyPoint(d, x), dd = sq;
            any = true;
        }
        if (!pIn && !qIn && !any) continue; // not a candidate
        const bool startAtC = any && arePointsCoincident(p, c, 0);
        const bool endAtD = any && arePointsCoincident(q, d, 0);
        const bool cIsD = any && arePointsCoincident(c, d, 0);
        // Either no edge is crossed although an end is inside, or the LINE runs exactly from one
        // crossing to the other. In both cases it belongs to the pillar and disappears.
        if (!any || (startAtC && endAtD)) {
            gcdbEntDel(e);
        } else if (endAtD) {
            // The LINE ends on the outline. If that is its sole crossing, it either comes from
            // inside and is deleted, or merely touches the pillar and stays: 0 to 4 against a
            // pillar from 4 to 6 is not changed. With a second crossing the part between them is
            // dropped, so 0 to 6 becomes 0 to 4.
            if (cIsD) {
                if (pIn) gcdbEntDel(e);
            } else {
                rewriteLine(e, p, c, nullptr);
            }
        } else if (startAtC) {
            // The mirror case: the LINE starts on the outline, so the end q decides and the kept
            // part runs from d to q.
            if (cIsD) {
                if (qIn) gcdbEntDel(e);
            } else {
                rewriteLine(e, d, q, nullptr);
            }
        } else if (!pIn && !qIn) {
            // The LINE passes through the pillar. One list, read before the deletion, serves for
            // both pieces, so they share the properties of the original.
            ListOwner l(fullList(e));
            if (!l.rb) continue;
            gcdbEntDel(e);
            makeLineFrom(l.rb, p, c, nullptr);
            makeLineFrom(l.rb, d, q, nullptr);
        } else if (!pIn) {
            // From here one end at least is inside the pillar: the LINE is kept between its outer
            // end and the crossing nearest to that end.
            rewriteLine(e, p, c, nullptr);
        } else {
            rewriteLine(e, d, q, nullptr);
        }
    }
}

// Works from the record alone, with the level stored in it, because the opening itself may already
// be erased. Both out names are optional and come back unset for a side that could not be joined.
void rejoinWallLinesAtErasedAperture(const AperturaTag* tag, ads_name keptCD, ads_name keptAB)
{
    if (!tag) return;
    ads_name ab{0, 0}, cd{0, 0};
    rejoinSide(tag->A, tag->B, tag->level, ab);
    rejoinSide(tag->C, tag->D, tag->level, cd);
    if (keptAB) copyName(keptAB, ab);
    if (keptCD) copyName(keptCD, cd);
}

bool eraseApertureAndRejoinWallLines(const ads_name object, ads_name faceCD, ads_name faceAB)
{
    return eraseAndRejoin(object, [&](const AperturaTag* t) { rejoinWallLinesAtErasedAperture(t, faceCD, faceAB); });
}

namespace {

// Two faces left at a pillar that run within about 24 degrees of one direction are taken as in
// line and not extended to a corner: |sin| below this (sin 23.6 degrees)...
constexpr double kInLineSine = 0.4;
// ...and cos above this (cos 24.5 degrees).
constexpr double kInLineCosine = 0.91;

// A face of the pillar: its end on the outline first.
struct Stub {
    ads_name e{0, 0};
    GeomPoint a, b;
    // Set once the stub has been merged into another one and its LINE deleted. The entry stays in
    // the vector so that the indices remain valid.
    bool gone = false;
};

// Tells whether the segment from p to q runs through the stub. Meeting it at p or q does not
// count, since a corner point shared by two faces is no obstacle.
bool segmentsCross(const GeomPoint& p, const GeomPoint& q, const Stub& s)
{
    GeomPoint x;
    if (!intersectLines2d(p, q, s.a, s.b, x, gGeTol, 1)) return false;
    return !arePointsCoincident(x, p, 0) && !arePointsCoincident(x, q, 0);
}

} // namespace

// Joins, on the inner and then on the outer radius, the two arcs left by splitArcAtOpening. A side
// with fewer than two such arcs is left alone and its out name stays unset.
void rejoinArcWallsAtErasedAperture(const AperturaTag* tag, ads_name innerOut, ads_name outerOut)
{
    clearName(innerOut);
    clearName(outerOut);
    if (!tag) return;
    const auto names = wallArcsAt(tag->level, tag->insertion);
    GeomPoint mid;
    // The middle between the two jambs marks the gap that the joined arc has to cover.
    for (int k = 0; k < 3; ++k) mid[k] = (tag->jamb1->pt[k] + tag->jamb2->pt[k]) / 2.0;
    for (int side = 0; side < 2; ++side) {
        const double radius = side == 0 ? tag->radius : tag->radius + tag->value6;
        ads_name first{0, 0}, other{0, 0};
        ArcRecord a1{}, a2{};
        for (const auto& [n0, n1] : names) {
            ads_name e{n0, n1};
            ArcRecord a;
            if (!readArc(e, a) || !arePointsCoincident(a.center, tag->insertion, 1) ||
                std::fabs(a.radius - radius) > gTolerance)
                continue;
            // One jamb is enough here, unlike in arcMatches: after the cut each piece reaches only
            // its own side of the opening.
            if (!isPointOnArc(tag->jamb1->pt, a, 0) && !isPointOnArc(tag->jamb2->pt, a, 0)) continue;
            if (!isSet(first)) {
                copyName(first, e), a1 = a;
            } else {
                copyName(other, e), a2 = a;
                break;
            }
        }
        if (!isSet(first) || !isSet(other)) continue;
        ArcRecord joined;
        joinArcsThroughPoint(mid, a1, a2, joined);
        // Read before the deletions. The joined arc takes its groups from the first arc, with the
        // two angles replaced.
        ListOwner l(fullList(first));
        if (!l.rb) continue;
        gcdbEntDel(other);
        gcdbEntDel(first);
        makeArcFrom(l.rb, joined.startAngle, joined.endAngle, side == 0 ? innerOut : outerOut);
    }
}

bool eraseApertureAndRejoinArcWalls(const ads_name object, ads_name inner, ads_name outer)
{
    return eraseAndRejoin(object, [&](const AperturaTag* t) { rejoinArcWallsAtErasedAperture(t, inner, outer); });
}

// Runs each face back from its jamb to its corner: with the corner at 0, a face from 2 to 5
// becomes 0 to 5. The names come back in the order D, A, C, F, which is not the D, A, F, C order
// that cutWallLinesAtCornerAperture takes, so the result cannot be passed on to it unsorted.
void rejoinWallLinesAtErasedCornerAperture(const AperturaTag* tag, ads_name faces[4])
{
    if (faces)
        for (int k = 0; k < 4; ++k) clearName(faces[k]);
    if (!tag) return;
    // Output order D, A, C, F; each jamb with the corner its face runs from again.
    const GeomPoint* jambs[4] = {&tag->D, &tag->A, &tag->C, &tag->F};
    const GeomPoint* corners[4] = {&tag->E, &tag->B, &tag->B, &tag->E};
    for (const auto& [n0, n1] : wallLinesAt(tag->level, {tag->D, tag->A, tag->C, tag->F})) {
        ads_name e{n0, n1};
        GeomPoint p, q;
        if (!readLine(e, p.data(), q.data())) continue;
        for (int k = 0; k < 4; ++k) {
            if (!onLine(*jambs[k], p, q)) continue;
            const GeomPoint& far = getDistance3d(p, *corners[k]) >= getDistance3d(q, *corners[k]) ? p : q;
            ads_name made{0, 0};
            if (rewriteLine(e, *corners[k], far, made) && faces) copyName(faces[k], made);
            // The LINE has been replaced and its old name is dead, so no further jamb may be tried
            // with it.
            break;
        }
    }
}

bool eraseCornerApertureAndRejoinWallLines(const ads_name object, ads_name faces[4])
{
    return eraseAndRejoin(object, [&](const AperturaTag* t) { rejoinWallLinesAtErasedCornerAperture(t, faces); });
}

// Closes the walls where a pillar stood, in three steps: collect the LINEs that end on the
// outline, in their order round it; merge pairs lying on one straight line; extend the remaining
// neighbours to their common corner. With fewer than two LINEs there is nothing to join.
void rejoinWallLinesAcrossPilastro(const VertexNode* outline, double floorLevel)
{
    const std::vector<const VertexNode*> ring = outlineRing(outline);
    if (ring.size() < 3) return;
    const Names names = wallLinesAtOutline(floorLevel, ring);
    // A LINE ending at a pillar corner lies on two edges; the mark makes it count for the first
    // one alone.
    std::vector<bool> taken(names.size(), false);
    std::vector<Stub> stubs;
    for (size_t i = 0; i < ring.size(); ++i) {
        const GeomPoint& v0 = ring[i]->pt;
        const GeomPoint& v1 = ring[(i + 1) % ring.size()]->pt;
        std::vector<std::pair<double, Stub>> onEdge;
        for (size_t k = 0; k < names.size(); ++k) {
            if (taken[k]) continue;
            Stub s;
            s.e[0] = names[k].first;
            s.e[1] = names[k].second;
            GeomPoint p, q;
            if (!readLine(s.e, p.data(), q.data())) continue;
            const bool pOn = isPointOnSegment2d(p, v0, v1, gTolerance), qOn = isPointOnSegment2d(q, v0, v1, gTolerance);
            if (!pOn && !qOn) continue;
            // Turns the stub round if needed so that `a` is the end on the outline; with both ends
            // on the edge the start is taken.
            s.a = pOn ? p : q;
            s.b = pOn ? q : p;
            taken[k] = true;
            onEdge.emplace_back(getDistance2d(v0, s.a), s);
        }
        // Within an edge the stubs are ordered by distance from its first corner, so ends at 35
        // and 5 are stored as 5, 35. Together with the walk over the edges this makes consecutive
        // stubs neighbours round the pillar, on which the corner step relies.
        std::stable_sort(onEdge.begin(), onEdge.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto& [dist, s] : onEdge) stubs.push_back(s);
    }
    if (stubs.size() < 2) return;
    // Collinear pairs become one LINE between their two farthest points.
    for (size_t i = 0; i < stubs.size(); ++i) {
        if (stubs[i].gone) continue;
        for (size_t k = i + 1; k < stubs.size(); ++k) {
            if (stubs[k].gone || !areFourPointsCollinear(stubs[i].a, stubs[i].b, stubs[k].a, stubs[k].b, gTolerance))
                continue;
            // Pieces 0 to 4 and 6 to 10 have 0 and 10 as their farthest points and become one
            // LINE. The partner is deleted and the first stub supplies the properties.
            const std::array<GeomPoint, 2> far =
                findFarthestPairOfFour(stubs[i].a, stubs[i].b, stubs[k].a, stubs[k].b);
            gcdbEntDel(stubs[k].e);
            stubs[k].gone = true;
            ads_name made{0, 0};
            if (!rewriteLine(stubs[i].e, far[0], far[1], made)) break;
            copyName(stubs[i].e, made);
            // The entry now describes the joined LINE from end to end, and still takes part in the
            // corner step below.
            stubs[i].a = far[0];
            stubs[i].b = far[1];
            break;
        }
    }
    // These are pointers into `stubs`, which must not grow or be reordered from here on.
    std::vector<Stub*> left;
    for (Stub& s : stubs)
        if (!s.gone) left.push_back(&s);
    if (left.size() < 2) return;
    const size_t n = left.size();
    // Pairs each stub with the next, the last with the first. With two stubs the second round
    // would treat the same pair again, so one round is made; with three the pairs are 0-1, 1-2 and
    // 2-0.
    for (size_t i = 0; i < (n == 2 ? 1 : n); ++i) {
        Stub& s = *left[i];
        Stub& t = *left[(i + 1) % n];
        const double ux = s.b[0] - s.a[0], uy = s.b[1] - s.a[1], vx = t.b[0] - t.a[0], vy = t.b[1] - t.a[1];
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        // A stub without length in plan has no direction and would divide by zero below.
        if (lu <= 0 || lv <= 0) continue;
        // Cross and dot product of the unit directions. Perpendicular faces give sine 1 and cosine
        // 0 and are taken to a corner; faces 10 degrees apart give about 0.17 and 0.98 and are
        // skipped. Faces pointing in opposite directions have cosine -1, pass this test and need a
        // crossing point to go further.
        const double sine = (ux * vy - uy * vx) / (lu * lv), cosine = (ux * vx + uy * vy) / (lu * lv);
        if (std::fabs(sine) < kInLineSine && cosine > kInLineCosine) continue;
        GeomPoint x;
        if (!intersectInfiniteLines(s.a, s.b, t.a, t.b, x)) continue;
        // The corner is given the height of the first face's end.
        x[2] = s.a[2];
        bool blocked = false;
        for (const Stub* o : left)
            if (o != &s && segmentsCross(x, s.b, *o)) blocked = true;
        if (blocked) continue;
        ads_name ms{0, 0}, mt{0, 0};
        // The new name and end are stored at once, because t is the first partner of the following
        // pair and must be found under its new name.
        if (rewriteLine(s.e, x, s.b, ms)) copyName(s.e, ms), s.a = x;
        if (rewriteLine(t.e, x, t.b, mt)) copyName(t.e, mt), t.a = x;
    }
}

bool erasePilastroAndRejoinWallLines(const ads_name object)
{
    // The z of the insertion point is the starting value, which readPilastroOutline may replace.
    // Outline and level are read before the pillar is erased; without an outline nothing is
    // erased.
    double level = insertionZ(object);
    bool known = false;
    VertexNode* outline = readPilastroOutline(object, &level, &known);
    if (!outline) return false;
    gcdbEntDel(object);
    rejoinWallLinesAcrossPilastro(outline, level);
    freeVertexList(outline);
    return true;
}

// Cuts the walls at one opening or pillar. In allMode objects of other storeys are passed over and
// no message is printed for unsuitable ones; otherwise floorLevel is ignored and the object's own
// level counts.
void cutWallsAtObject(const ads_name object, double floorLevel, bool allMode)
{
    const int kind = getParametricObjectClassCode(object);
    if (kind <= 0) {
        if (!allMode) gcutPrintf("\nOggetto non è ne un'apertura ne un pilastro");
        return;
    }
    double level = insertionZ(object);
    // The level is a computed z: a rounding error must not leave the object uncut, nor look
    // for faces on a storey of its own.
    if (allMode) {
        if (std::fabs(level - floorLevel) > gTolerance) return;
        level = floorLevel;
    }
    const bool print = !allMode;
    if (kind == kPilastroKind) {
        double pillarLevel = level;
        bool known = false;
        VertexNode* outline = readPilastroOutline(object, &pillarLevel, &known);
        if (!outline) return;
        // The level from the pillar's record is used only when the reader reports it as known,
        // else the level found above.
        cutWallLinesAtPilastro(outline, known ? pillarLevel : level);
        freeVertexList(outline);
        return;
    }
    if (kind != kAperturaStraight && kind != kAperturaArc && kind != kAperturaCorner) return;
    AperturaTag* tag = readAperturaTag(object);
    if (!tag) return;
    // The faces are at the jambs; only when none is there is the storey asked (for its message).
    if (kind == kAperturaStraight) {
        // The names need no starting value: findLineFacesIn clears both before it searches.
        ads_name cd, ab;
        findLineFacesIn(tag, wallLinesAt(level, {tag->A, tag->B, tag->C, tag->D}), cd, ab);
        if (isSet(cd) || isSet(ab)) {
            cutWallLinesAtAperture(tag, cd, ab);
            freeAperturaTagList(tag);
            return;
        }
    } else if (kind == kAperturaArc) {
        ads_name inner, outer;
        findArcFacesIn(tag, wallArcsAt(level, tag->insertion), inner, outer);
        if (isSet(inner) || isSet(outer)) {
            cutArcWallsAtAperture(tag, inner, outer);
            freeAperturaTagList(tag);
            return;
        }
    } else if (kind == kAperturaCorner) {
        ads_name faces[4];
        if (findCornerFacesIn(tag, wallLinesAt(level, {tag->D, tag->A, tag->F, tag->C}), faces)) {
            cutWallLinesAtCornerAperture(tag, faces);
            freeAperturaTagList(tag);
            return;
        }
    }
    ads_name ss;
    // The storey-wide search runs just when the local one found nothing. The selection exists, and
    // has to be freed, only when this call succeeds.
    if (selectOnWallLayers(kind == kAperturaArc ? "ARC" : "LINE", ss, level, print)) {
        if (kind == kAperturaStraight) {
            ads_name cd, ab;
            findLineFacesOfAperture(tag, ss, cd, ab);
            cutWallLinesAtAperture(tag, cd, ab);
        } else if (kind == kAperturaArc) {
            ads_name inner, outer;
            findArcFacesOfAperture(tag, ss, inner, outer);
            cutArcWallsAtAperture(tag, inner, outer);
        } else {
            ads_name faces[4];
            findCornerApertureFacesInSelection(tag, ss, faces);
            cutWallLinesAtCornerAperture(tag, faces);
        }
        gcedSSFree(ss);
    }
    freeAperturaTagList(tag);
}

namespace {

// Selects the objects in the whole drawing that carry extended data of the application, whatever
// their storey; cutWallsAtObject then drops those of other levels. The names are copied out before
// the first cut, because cutting erases and makes entities.
void cutAllWithApp(const char* app, double floorLevel)
{
    resbuf* filter = odutBuildList(-3, 1001, app, RTNONE);
    ads_name ss;
    const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (st != RTNORM) return;
    for (const auto& [n0, n1] : takeNames(ss)) {
        ads_name e{n0, n1};
        cutWallsAtObject(e, floorLevel, true);
    }
}

} // namespace

// Handles picked objects one after another. "Tutto" treats the current storey, openings first and
// then pillars, and ends the command.
void cmdINTERROMPI()
{
    for (;;) {
        ads_name e;
        GeomPoint pt;
        gcedInitGet(RSG_NONULL, "Tutto");
        const int st = gcedEntSel("\nSelezionare oggetto apertura o pilastro [Tutto il piano corrente]:", e, pt.data());
        if (st == RTNORM) {
            cutWallsAtObject(e, 0.0, false);
            continue;
        }
        // A pick that hit nothing reports ERRNO 7 and asks again; other errors and a cancel leave
        // the loop.
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st == RTKWORD) {
            std::string kw;
            gcedGetInput(kw);
            if (kw != "Tutto") return;
            // The level stays 0.0 if the current storey cannot be read from the settings.
            double level = 0.0;
            getSetupReal(kSetupSQPAV, level);
            cutAllWithApp(kAperturaApp, level);
            cutAllWithApp(kPilastroApp, level);
        }
        return;
    }
}

namespace {

// How a side's two jamb points lie on the level's wall faces.
enum class Sides { kOneFace, kTwoFaces, kOffFaces };

Sides lineSides(const Names& lines, const GeomPoint& a, const GeomPoint& b)
{
    bool aOn = false, bOn = false;
    for (const auto& [n0, n1] : lines) {
        ads_name e{n0, n1};
        GeomPoint p, q;
        if (!readLine(e, p.data(), q.data())) continue;
        const bool onA = onLine(a, p, q), onB = onLine(b, p, q);
        if (onA && onB) return Sides::kOneFace;
        aOn = aOn || onA;
        bOn = bOn || onB;
    }
    return aOn && bOn ? Sides::kTwoFaces : Sides::kOffFaces;
}

// The same on the arcs of one radius about the centre; the arc that holds both must hold the
// opening's middle too (else the opening takes the part the wall has not).
Sides arcSides(const Names& arcs, const GeomPoint& centre, double radius, const GeomPoint& a, const GeomPoint& b,
               const GeomPoint& middle)
{
    bool aOn = false, bOn = false;
    for (const auto& [n0, n1] : arcs) {
        ads_name e{n0, n1};
        ArcRecord arc;
        if (!readArc(e, arc) || !arePointsCoincident(arc.center, centre, 0) || std::fabs(arc.radius - radius) > gTolerance)
            continue;
        const bool onA = isPointOnArc(a, arc, 0) != 0, onB = isPointOnArc(b, arc, 0) != 0;
        // An arc that holds both points but not the middle still marks each point as found, so
        // without a better arc the result is kTwoFaces.
        if (onA && onB && isPointOnArc(middle, arc, 0)) return Sides::kOneFace;
        aOn = aOn || onA;
        bOn = bOn || onB;
    }
    return aOn && bOn ? Sides::kTwoFaces : Sides::kOffFaces;
}

// The worst side decides, whatever the order of the sides: one point off the faces outweighs a
// junction, and a junction outweighs sides that fit.
ApertureFit fitOf(std::initializer_list<Sides> sides)
{
    for (Sides s : sides)
        if (s == Sides::kOffFaces) return ApertureFit::kOutsideWall;
    for (Sides s : sides)
        if (s == Sides::kTwoFaces) return ApertureFit::kAcrossJunction;
    return ApertureFit::kFits;
}

// True as soon as one piece of a overlaps one of b. The test is made in plan on convex pieces, so
// callers must compare the levels themselves.
bool piecesOverlap(const std::vector<std::vector<GeomPoint>>& a, const std::vector<std::vector<GeomPoint>>& b)
{
    for (const auto& p : a)
        for (const auto& q : b)
            if (convexPlanPolygonsOverlap(p.data(), static_cast<int>(p.size()), q.data(), static_cast<int>(q.size()),
                                          gTolerance))
                return true;
    return false;
}

// An opening or pillar of the level near the footprint that it overlaps; kFits when none.
ApertureFit overlapOf(const std::vector<std::vector<GeomPoint>>& footprint, double level, const ads_name standsFor)
{
    PlanBox box;
    for (const auto& piece : footprint)
        for (const GeomPoint& p : piece) box.add(p);
    box.grow(planReach(0.0));
    for (const auto& [n0, n1] : openingObjectsNear(box)) {
        ads_name e{n0, n1};
        // The object that the opening stands for is skipped, or the opening would be reported as
        // overlapping it.
        if (standsFor && isSet(standsFor) && e[0] == standsFor[0] && e[1] == standsFor[1]) continue;
        // No opening record means the object is tried as a pillar below. The record is freed
        // before either way out.
        if (AperturaTag* other = readAperturaTag(e)) {
            const bool sameLevel = std::fabs(other->level - level) <= gTolerance;
            const bool over = sameLevel && piecesOverlap(footprint, apertureFootprint(other));
            freeAperturaTagList(other);
            if (over) return ApertureFit::kOverOpening;
            continue;
        }
        double pillarLevel = insertionZ(e);
        bool known = false;
        VertexNode* outline = readPilastroOutline(e, &pillarLevel, &known);
        if (!outline) continue;
        std::vector<GeomPoint> ring;
        for (const VertexNode* v = outline; v; v = v->next) ring.push_back({v->x, v->y, 0.0});
        freeVertexList(outline);
        if (std::fabs(pillarLevel - level) <= gTolerance && piecesOverlap(footprint, {ring}))
            return ApertureFit::kOverPillar;
    }
    return ApertureFit::kFits;
}

} // namespace

// Overlaps are looked for first, so an opening that lies over another and also leaves the wall is
// reported as overlapping. A missing record or an empty footprint counts as outside the wall.
ApertureFit checkApertureFit(const AperturaTag* tag, double level, const ads_name standsFor)
{
    if (!tag) return ApertureFit::kOutsideWall;
    const std::vector<std::vector<GeomPoint>> footprint = apertureFootprint(tag);
    if (footprint.empty()) return ApertureFit::kOutsideWall;
    if (const ApertureFit over = overlapOf(footprint, level, standsFor); over != ApertureFit::kFits) return over;
    switch (tag->kind) {
    case kAperturaStraight: {
        const Names lines = wallLinesAt(level, {tag->A, tag->B, tag->C, tag->D});
        return fitOf({lineSides(lines, tag->C, tag->D), lineSides(lines, tag->A, tag->B)});
    }
    case kAperturaCorner: {
        const Names lines = wallLinesAt(level, {tag->A, tag->B, tag->C, tag->D, tag->E, tag->F});
        // Each of the four jambs must share a face with its corner, A and C with B, D and F with
        // E.
        return fitOf({lineSides(lines, tag->A, tag->B), lineSides(lines, tag->C, tag->B),
                      lineSides(lines, tag->D, tag->E), lineSides(lines, tag->F, tag->E)});
    }
    case kAperturaArc: {
        // The middle of the opening on each face: the middle of its first piece's far side...
        const auto& mid = footprint[footprint.size() / 2];
        const GeomPoint inner{mid[0][0], mid[0][1], 0.0}, outer{mid[3][0], mid[3][1], 0.0};
        const Names arcs = wallArcsAt(level, tag->insertion);
        // Where value6 is practically zero, the outer radius is measured from the centre to E
        // instead.
        const double outerRadius =
            tag->value6 > gTolerance ? tag->radius + tag->value6 : getDistance2d(tag->insertion, tag->E);
        return fitOf({arcSides(arcs, tag->insertion, tag->radius, tag->C, tag->D, inner),
                      arcSides(arcs, tag->insertion, outerRadius, tag->E, tag->F, outer)});
    }
    default:
        return ApertureFit::kFits;
    }
}

// Tells whether the wall is already open at the opening: some face must end at jamb C or D. With
// jambs at 4 and 6, a LINE from 0 to 4 gives true, while a LINE from 0 to 10 passing through both
// does not. The AB side is not looked at.
bool apertureGapInWalls(const AperturaTag* tag, double level)
{
    if (!tag) return false;
    auto endsAtJamb = [&](const GeomPoint& p, const GeomPoint& q) {
        for (const GeomPoint& j : {tag->C, tag->D})
            if (arePointsCoincident(p, j, 0) || arePointsCoincident(q, j, 0)) return true;
        return false;
    };
    if (tag->kind == kAperturaArc) {
        for (const auto& [n0, n1] : wallArcsAt(level, tag->insertion)) {
            ads_name e{n0, n1};
            ArcRecord arc;
            GeomPoint p, q;
            if (!readArc(e, arc)) continue;
            getArcEndPoints(arc, p, q);
            if (endsAtJamb(p, q)) return true;
        }
        return false;
    }
    for (const auto& [n0, n1] : wallLinesAt(level, {tag->C, tag->D})) {
        ads_name e{n0, n1};
        GeomPoint p, q;
        if (readLine(e, p.data(), q.data()) && endsAtJamb(p, q)) return true;
    }
    return false;
}

// An opening that fits gives an empty string, never null, so the result can be printed without a
// test.
const char* apertureFitMessage(ApertureFit fit)
{
    switch (fit) {
    case ApertureFit::kOutsideWall:
        return "\nL'apertura esce dal muro";
    case ApertureFit::kAcrossJunction:
        return "\nL'apertura attraversa l'incrocio con un altro muro";
    case ApertureFit::kOverOpening:
        return "\nL'apertura si sovrappone a un'altra apertura";
    case ApertureFit::kOverPillar:
        return "\nL'apertura si sovrappone a un pilastro";
    default:
        return "";
    }
}
