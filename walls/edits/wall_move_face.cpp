/*
 * Moves a stretch of one straight wall facade in or out, or to a new wall thickness, and makes
 * corners, openings and 3-D faces follow. The command finds the picked facade and the opposite
 * one, asks for the stretch and drags a preview whose four points then drive the edits: p1 and p2
 * on the old line, p3 and p4 on the moved one. The edits run under a journal and share one failure
 * flag; once it is set, later steps do nothing and the drawing is rolled back. The order of the
 * steps matters, since they read what earlier ones left in the preview, the graph or the drawing.
 */
#include "walls/edits/wall_move_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/drawing_journal.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "db/OdDbDatabase.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/services/parobj_regeneration_service.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/faces/wall_neighbourhood.h"
#include "walls/edits/wall_removal.h" // FacadeFacesService
#include "walls/edits/wall_removal.h" // kMsgNoOppositeFacade
#include "walls/services/facade3d_service.h"

EDFX_DEFINE_MODULE_CLASS(EDFX_EMUROENT, OdDbEntity)

EDFX_EMUROENT::~EDFX_EMUROENT() = default;

// Draws the moved stretch and the two sides that join it to the old line, which is itself not
// drawn. Returning true tells the host that no drawing per viewport is needed.
bool EDFX_EMUROENT::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    wd->subEntityTraits().setColor(2);
    auto pt = [](const GeomPoint& p) { return OdGePoint3d(p[0], p[1], p[2]); };
    const GeomPoint* runs[3][2] = {{&p1, &p3}, {&p3, &p4}, {&p4, &p2}};
    for (const auto& r : runs) {
        OdGePoint3d pts[2] = {pt(*r[0]), pt(*r[1])};
        wd->geometry().polyline(2, pts);
    }
    return true;
}

namespace {

bool isSet(const ads_name e) { return e[0] || e[1]; }
void copyName(ads_name to, const ads_name from)
{
    to[0] = from[0];
    to[1] = from[1];
}
bool same(const GeomPoint& a, const GeomPoint& b) { return arePointsCoincident(a, b, 1) != 0; }
bool onSegment(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b) { return isPointOnSegment(p, a, b) != 0; }
// Tests in plan only, so that a point of an opening's record counts as on the stretch whatever its
// height.
bool onSegmentInPlan(const GeomPoint& p, const GeomPoint& a, const GeomPoint& b)
{
    return isPointOnSegment2d(p, a, b, gTolerance) != 0;
}

// Both points must be present before either output is written; on false p and q keep what they
// held.
bool linePoints(const resbuf* list, double* p, double* q)
{
    const resbuf* a = findResbufByCode(const_cast<resbuf*>(list), 10);
    const resbuf* b = findResbufByCode(const_cast<resbuf*>(list), 11);
    if (!a || !b) return false;
    copyPoint(p, a->resval.rpoint);
    copyPoint(q, b->resval.rpoint);
    return true;
}

bool readLine(const ads_name e, double* p, double* q)
{
    OdRbList l(gcdbEntGet(e));
    const resbuf* t = l.get() ? findResbufByCode(l.get(), 0) : nullptr;
    return t && t->resval.rstring && std::strcmp(t->resval.rstring, "LINE") == 0 && linePoints(l.get(), p, q);
}

// The opening's two faces hold its jambs: the wall LINEs there, in the storey selection's order,
// give the first of the storey holding each pair. The storey is asked only when neither is there.
void findFacesAtOpening(const AperturaTag* tag, double level, ads_name cd, ads_name ab)
{
    cd[0] = cd[1] = ab[0] = ab[1] = 0;
    PlanBox box;
    for (const GeomPoint& p : {tag->A, tag->B, tag->C, tag->D}) box.add(p);
    box.grow(planReach(0.0));
    ads_name lines;
    if (gcedSSAdd(nullptr, nullptr, lines) == RTNORM) {
        for (const auto& [n0, n1] : wallLinesNear(level, box)) {
            const ads_name e{n0, n1};
            gcedSSAdd(e, lines, lines);
        }
        findLineFacesOfAperture(tag, lines, cd, ab);
        gcedSSFree(lines);
    }
    // One face found is enough to skip the search of the whole storey. The other name may then
    // still be zero, so the caller has to check both.
    if (isSet(cd) || isSet(ab)) return;
    if (selectOnWallLayers("LINE", lines, level, false)) {
        findLineFacesOfAperture(tag, lines, cd, ab);
        gcedSSFree(lines);
    }
}

// p moved along the angle by d.
void moved(const GeomPoint& p, double angle, double d, double* out)
{
    out[0] = p[0] + std::cos(angle) * d;
    out[1] = p[1] + std::sin(angle) * d;
    out[2] = p[2];
}

} // namespace

// ---- the jig ------------------------------------------------------------------------------------

AJIG_EMURO::AJIG_EMURO() : preview(EDFX_EMUROENT::createObject()) {}

AJIG_EMURO::~AJIG_EMURO() = default;

GcEdJig::DragStatus AJIG_EMURO::sampler()
{
    int controls = kAccept3dCoordinates;
    // A wall cannot be made thinner than nothing.
    if (mode == 0) controls |= kNoZeroResponseAccepted | kNoNegativeResponseAccepted;
    setUserInputControls(controls);
    // The order of the words matters: dragMove sees them only as first and second keyword. In move
    // mode the first changes side and the second goes to thickness; in thickness mode the only
    // word goes back to moving.
    if (mode == 1)
        setKeywordList(side == 1 ? "Interno Spessore" : "Esterno Spessore");
    else
        setKeywordList("Spostamento");
    double d = distance;
    DragStatus st;
    {
        SysVarScope elevation("ELEVATION", floorLevel);
        st = acquireDist(d, OdGePoint3d(basePoint[0], basePoint[1], basePoint[2]));
    }
    // A repeated distance is reported as no change, which spares a redraw of the same preview.
    if (st == kNormal && d == previousDistance) return kNoChange;
    if (st == kNormal) {
        distance = d;
        previousDistance = d;
    }
    return st;
}

bool AJIG_EMURO::update()
{
    EDFX_EMUROENT& e = *preview;
    // The direction runs from the facade toward the opposite one, so a positive amount thins the
    // wall. In thickness mode, 40 given for a wall of 30 yields -(40 - 30) = -10 and the face
    // moves 10 away from the opposite one. In move mode side 1 goes away from it and side 0 toward
    // it.
    const double amount = mode == 1 ? (side == 0 ? distance : -distance) : -(distance - thickness);
    moved(e.p1, direction, amount, e.p3.data());
    moved(e.p2, direction, amount, e.p4.data());
    return true;
}

// Gives 0 for an opening outside the stretch, 2 for one wholly on it and 1 for one partly covered.
// A missing or non-straight opening also gives 1, so that classifyOpenings refuses it. The test
// uses p3 and p4, which lie on the old line only until the drag begins, so the count must be taken
// before that.
int AJIG_EMURO::countJambsInStretch(const AperturaTag* tag) const
{
    if (!tag || tag->kind != kAperturaStraight) return 1;
    const EDFX_EMUROENT& e = *preview;
    // A jamb runs across the wall from one face to the other, so one of its two corners on the
    // stretch is enough.
    auto ends = [&](const GeomPoint& first, const GeomPoint& last) {
        return onSegment(first, e.p3, e.p4) || onSegment(last, e.p3, e.p4);
    };
    return (ends(tag->C, tag->A) ? 1 : 0) + (ends(tag->D, tag->B) ? 1 : 0);
}

// ---- the run ------------------------------------------------------------------------------------

WallFaceMove::WallFaceMove()
{
    // A one-node request list whose "*" makes gcdbEntGetX return the extended data of every
    // application. The node is a member and its string a literal, so the list must not be released
    // like an allocated one.
    xdataRequest.rbnext = nullptr;
    xdataRequest.restype = 1001;
    xdataRequest.resval.rstring = const_cast<char*>("*");
}

WallFaceMove::~WallFaceMove() { graph.clear(); }

// Returns false so that callers can set the flag and leave in one statement. The flag stays set
// until the next apply, which is why apply can ignore the results of its steps.
bool WallFaceMove::fail()
{
    failed_ = true;
    return false;
}

bool WallFaceMove::pickFace()
{
    GeomPoint point{0, 0, 0};
    // A single preselected entity is taken as it is, at the last point, without messages.
    ads_name pre;
    if (gcedSSGet("_I", nullptr, nullptr, nullptr, pre) == RTNORM) {
        int32_t n = 0;
        gcedSSLength(pre, &n);
        ads_name e{0, 0};
        const bool one = n == 1 && gcedSSName(pre, 0, e) == RTNORM;
        gcedSSFree(pre);
        GeomPoint last{0, 0, 0};
        GeomPoint s;
        // If one of these conditions fails, the preselection is dropped without a word and the
        // prompt below takes over.
        if (one && checkWallEntity(e, "LINE", false, level, false, false) == 1 && sysVarPoint("LASTPOINT", last.data()) &&
            gcedOsnap(last.data(), "_NEAR", s.data()) == RTNORM) {
            copyName(face, e);
            point = s;
            return findFacades(face, point, level);
        }
    }
    for (;;) {
        ads_name e;
        GeomPoint pt{0, 0, 0};
        const int st = gcedEntSel(kMsgPickFaceToMove, e, pt.data());
        if (st == RTCAN) return false;
        // ERRNO is read only after RTERROR; with the value 7 the question is asked again, while
        // other failures end the command.
        if (st == RTERROR && sysVarInt("ERRNO") == 7) continue;
        if (st != RTNORM) return false;
        if (checkWallEntity(e, "LINE", true, level, false, false) != 1) continue;
        GeomPoint s;
        if (gcedOsnap(pt.data(), "_NEAR", s.data()) != RTNORM) continue;
        copyName(face, e);
        point = s;
        break;
    }
    return findFacades(face, point, level);
}

bool WallFaceMove::findFacades(const ads_name e, const GeomPoint& point, double lev)
{
    copyName(face, e);
    level = lev;
    // The point is taken on the picked face, so that the wall is looked for across it.
    GeomPoint p, q;
    snapped = point;
    if (readLine(face, p.data(), q.data()) && getDistance2d(p, q) > 0.0) snapped = projectPointOnLine2d(point, p, q);
    graph.floorLevel = level;
    graph.storeyHeight = getStoreyHeightAtLevel(level);
    graph.marcapiano = getStoreyMarcapianoAtLevel(level);
    graph.buildFromWallLines(true, false);
    // A face that no facade holds, an arc facade and a facade with nothing across from it all end
    // with a null opposite and the same message.
    facade = graph.findFacadeOfEntity(face);
    double distance = 0.0, direction = 0.0;
    opposite =
        facade && facade->straight() ? graph.findOppositeFacade(snapped, facade, distance, direction, false) : nullptr;
    if (!opposite) {
        gcutPrintf("%s", kMsgNoOppositeFacade);
        return false;
    }
    jig.direction = direction;
    jig.floorLevel = level;
    return true;
}

// Keeps p1 on the side of facade->first whatever the order of the arguments; findNeighbours and
// apply compare p1 with first and p2 with second. The moved points start on the old ones, so the
// preview is flat until the drag.
void WallFaceMove::setStretch(const GeomPoint& v, const GeomPoint& w)
{
    EDFX_EMUROENT& e = *jig.preview;
    const bool vFirst = getDistance3d(v, facade->first) <= getDistance3d(w, facade->first);
    e.p1 = vFirst ? v : w;
    e.p2 = vFirst ? w : v;
    e.p3 = e.p1;
    e.p4 = e.p2;
}

bool WallFaceMove::askStretch()
{
    // Distances are measured from the facade end nearer to the pick, and setStretch puts the
    // result back in the facade's own order.
    const bool startNearer = getDistance3d(snapped, facade->first) <= getDistance3d(snapped, facade->second);
    const GeomPoint& s = startNearer ? facade->first : facade->second;
    const GeomPoint& u = startNearer ? facade->second : facade->first;
    const double length = getDistance2d(s, u);
    const double toward = getAngle2d(s, u);
    SysVarScope elevation("ELEVATION", level);
    double d = 0.0;
    for (;;) {
        gcedInitGet(RSG_NONEG, nullptr);
        const int st = gcedGetDist(s.data(), kMsgNicheDistance, &d);
        // Enter at the first question takes the whole facade.
        if (st == RTNONE) {
            setStretch(facade->first, facade->second);
            return true;
        }
        if (st != RTNORM) return false;
        // The start must lie short of the far end by more than the tolerance, so that some width
        // is left. On a facade of 500, a start at 100 accepts a width of 400 and refuses 401.
        if (d < length - gTolerance) break;
        gcutPrintf(kMsgStretchBeyondFacade, length);
    }
    GeomPoint v;
    moved(s, toward, d, v.data());
    v[2] = s[2];
    double width = 0.0;
    for (;;) {
        gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
        if (gcedGetDist(v.data(), kMsgNicheWidth, &width) != RTNORM) return false;
        if (d + width <= length + gTolerance) break;
        gcutPrintf(kMsgStretchBeyondFacade, length);
    }
    GeomPoint w;
    moved(v, toward, width, w.data());
    w[2] = s[2];
    setStretch(v, w);
    return true;
}

void WallFaceMove::findNeighbours()
{
    const EDFX_EMUROENT& e = *jig.preview;
    auto holding = [&](const GeomPoint& end) -> Facciata* {
        for (Facciata* f = graph.facades; f; f = f->next)
            if (f != facade && f->straight() && onSegment(end, f->first, f->second)) return f;
        return nullptr;
    };
    // A neighbour is sought only where the stretch reaches the facade's own end. Elsewhere the
    // pointer stays null, and apply closes the step with a short line instead.
    startNeighbour = same(e.p1, facade->first) ? holding(facade->first) : nullptr;
    endNeighbour = same(e.p2, facade->second) ? holding(facade->second) : nullptr;
}

bool WallFaceMove::classifyOpenings()
{
    openings.clear();
    for (AperturaLink* l = facade->openings; l; l = l->next) {
        const int state = jig.countJambsInStretch(l->tag);
        if (state == 1) {
            gcutPrintf("%s", kMsgPartlyCoveredOpenings);
            return false;
        }
        // The tags are kept by pointer and belong to the facade graph, so the graph must not be
        // cleared or rebuilt while this list is in use.
        openings.emplace_back(l->tag, state);
    }
    return true;
}

void WallFaceMove::measureThickness()
{
    const EDFX_EMUROENT& e = *jig.preview;
    jig.basePoint = getMidpoint(e.p1, e.p2);
    // The thickness is the distance from the middle of the stretch to its foot on the opposite
    // line. It must be known before the drag, because update turns a typed thickness into a move
    // by subtracting it.
    GeomPoint q = projectPointOnLine2d(jig.basePoint, opposite->first, opposite->second);
    jig.thickness = getDistance2d(jig.basePoint, q);
    jig.side = 1;
    jig.mode = 1;
}

bool WallFaceMove::dragMove()
{
    const EDFX_EMUROENT& e = *jig.preview;
    for (;;) {
        jig.setDispPrompt("%s", jig.mode == 0 ? kMsgWallThickness : jig.side == 1 ? kMsgMoveOutward : kMsgMoveInward);
        // The first value of each drag counts, even when it equals one of another mode.
        jig.previousDistance = std::numeric_limits<double>::quiet_NaN();
        const GcEdJig::DragStatus st = jig.drag();
        if (st == GcEdJig::kCancel) return false;
        // The first keyword changes side in move mode. In thickness mode it returns to moving, and
        // the base point goes back to the old face.
        if (st == GcEdJig::kKW1) {
            if (jig.mode == 1) {
                jig.side = 1 - jig.side;
            } else {
                jig.mode = 1;
                jig.basePoint = getMidpoint(e.p1, e.p2);
            }
            continue;
        }
        if (st == GcEdJig::kKW2) {
            jig.mode = 0;
            GeomPoint mid = getMidpoint(e.p1, e.p2);
            // With the base point on the opposite line, the distance dragged is the new thickness
            // itself.
            jig.basePoint = projectPointOnLine2d(mid, opposite->first, opposite->second);
            continue;
        }
        break;
    }
    // A face left where it was gives false, and the command ends without touching the drawing.
    return !same(e.p3, e.p1);
}

// The new line takes the properties and extended data of the template and only its end points
// differ. The identity is stripped first so that the record makes a new entity and does not refer
// to the old one.
bool WallFaceMove::makeLine(const resbuf* templ, const GeomPoint& a, const GeomPoint& b)
{
    if (failed_ || !changeAllowed()) return fail();
    OdRbList l = copyListWithoutIdentity(templ);
    if (resbuf* p = findResbufByCode(l.get(), 10)) copyPoint(p->resval.rpoint, a);
    if (resbuf* q = findResbufByCode(l.get(), 11)) copyPoint(q->resval.rpoint, b);
    ads_name made{0, 0};
    if (gcdbEntMakeX(l.get(), made) != RTNORM) return fail();
    return true;
}

bool WallFaceMove::changeLine(const ads_name e, const GeomPoint& a, const GeomPoint& b)
{
    // The journal is told of the line before it is written; if it cannot take the note, the run
    // fails with the line unchanged.
    if (failed_ || !changeAllowed() || !journal_->noteModified(e)) return fail();
    OdRbList l(gcdbEntGet(e));
    resbuf* p = l.get() ? findResbufByCode(l.get(), 10) : nullptr;
    resbuf* q = l.get() ? findResbufByCode(l.get(), 11) : nullptr;
    if (!p || !q) return fail();
    copyPoint(p->resval.rpoint, a);
    copyPoint(q->resval.rpoint, b);
    return gcdbEntMod(l.get()) == RTNORM || fail();
}

bool WallFaceMove::moveLineEnd(const ads_name e, const GeomPoint& from, const GeomPoint& to)
{
    GeomPoint p, q;
    if (!readLine(e, p.data(), q.data())) return fail();
    // When the first end is not `from`, the second is replaced without a test, so callers must
    // pass a point that really is one of the two ends.
    if (same(p, from)) return changeLine(e, to, q);
    return changeLine(e, p, to);
}

bool WallFaceMove::eraseLine(const ads_name e)
{
    if (failed_ || !changeAllowed()) return fail();
    return gcdbEntDel(e) == RTNORM || fail();
}

// The neighbour that met the facade's end follows the moved line; `moved` becomes the point
// where the two lines cross.
bool WallFaceMove::joinNeighbour(Facciata* neighbour, const GeomPoint& end, double* movedEnd)
{
    const EDFX_EMUROENT& e = *jig.preview;
    GeomPoint x;
    // Lines that do not cross, such as a neighbour parallel to the moved face, leave both the
    // neighbour and the moved end as they are; this is not a failure.
    if (!intersectInfiniteLines(e.p3, e.p4, neighbour->first, neighbour->second, x)) return true;
    x[2] = movedEnd[2];
    for (FacciataSegment* s = neighbour->faces; s; s = s->next) {
        GeomPoint p, q;
        if (!readLine(s->entity, p.data(), q.data())) continue;
        // Only the first face of the neighbour that ends at the old corner is moved. When the
        // corner falls inside a longer face no line changes, but the moved end still goes to the
        // crossing point.
        if (!same(p, end) && !same(q, end)) continue;
        if (!moveLineEnd(s->entity, same(p, end) ? p : q, x)) return false;
        break;
    }
    copyPoint(movedEnd, x);
    return true;
}

// The old faces under the stretch go; a face running through it keeps its two ends.
bool WallFaceMove::cutAwayOldFaces(const resbuf* templ)
{
    const EDFX_EMUROENT& e = *jig.preview;
    const GeomPoint& p1 = e.p1;
    const GeomPoint& p2 = e.p2;
    // A face under the stretch holds one of its ends or has both of its own on it: near it.
    PlanBox box;
    box.add(p1);
    box.add(p2);
    box.grow(planReach(getDistance3d(p1, p2)));
    for (const auto& [n0, n1] : wallLinesNear(level, box)) {
        if (failed_) return false;
        const ads_name line{n0, n1};
        GeomPoint y, z;
        if (!readLine(line, y.data(), z.data()) || !areFourPointsCollinear(p1, p2, y, z, gTolerance)) continue;
        // A face from 0 to 500 with a stretch from 100 to 300 becomes two lines, 0 to 100 and 300
        // to 500, and is then erased. A remainder of no length is not made. The search stops here,
        // since this face covered the whole stretch.
        if (onSegment(p1, y, z) && onSegment(p2, y, z)) {
            const bool yNearP1 = getDistance3d(y, p1) <= getDistance3d(z, p1);
            const GeomPoint& nearP1 = yNearP1 ? y : z;
            const GeomPoint& nearP2 = yNearP1 ? z : y;
            // The remainders copy the face being cut, extended data included; the template serves
            // only when that record cannot be read.
            OdRbList full(gcdbEntGetX(line, &xdataRequest));
            const resbuf* own = full.get() ? full.get() : templ;
            if (!same(p1, nearP1) && !makeLine(own, nearP1, p1)) return false;
            if (!same(p2, nearP2) && !makeLine(own, p2, nearP2)) return false;
            return eraseLine(line);
        }
        // A face that holds only p1 is cut back to it: 0 to 200 with a stretch from 100 to 300
        // becomes 0 to 100. The points are read again because the tests below must see the
        // shortened line.
        if (onSegment(p1, y, z)) {
            const GeomPoint& towardP2 = getDistance3d(y, p2) <= getDistance3d(z, p2) ? y : z;
            if (!same(towardP2, p1) && !moveLineEnd(line, towardP2, p1)) return false;
            readLine(line, y.data(), z.data());
        }
        if (onSegment(p2, y, z)) {
            const GeomPoint& towardP1 = getDistance3d(y, p1) <= getDistance3d(z, p1) ? y : z;
            if (!same(towardP1, p2) && !moveLineEnd(line, towardP1, p2)) return false;
            readLine(line, y.data(), z.data());
        }
        // This also removes a face that the cuts above shrank to a point: one from 100 to 200,
        // with the stretch starting at 100, is first pulled back to 100 and then erased here.
        if (onSegment(y, p1, p2) && onSegment(z, p1, p2) && !eraseLine(line)) return false;
    }
    return true;
}

// The opening follows its face: the points of its record on the stretch move with it, its
// insertion point too when it stands on the stretch, its wall thickness changes by what the
// wall gained; then its block is made again and the faces are cut at it.
bool WallFaceMove::regenerateOpening(const AperturaTag* tag, const AAR_LAYERC& layerDefs)
{
    if (failed_ || !changeAllowed()) return fail();
    const EDFX_EMUROENT& e = *jig.preview;
    const double delta[2] = {e.p3[0] - e.p1[0], e.p3[1] - e.p1[1]};
    // The move measured along the direction, with its sign turned because that direction points
    // into the wall. For direction 0 and a face going from x = 0 to x = -5 the wall gains 5, and a
    // recorded 30 becomes 35.
    const double gained = -(delta[0] * std::cos(jig.direction) + delta[1] * std::sin(jig.direction));
    const ads_name object{tag->entity[0], tag->entity[1]};
    if (!journal_->noteModified(object)) return fail();
    OdRbList list(gcdbEntGetX(object, &xdataRequest));
    if (!list) return fail();
    auto shift = [&](double* p) {
        p[0] += delta[0];
        p[1] += delta[1];
    };
    bool insertMoved = false;
    // An opening inserted on the other face keeps its insertion point, and then its attributes
    // stay too.
    if (resbuf* ins = findResbufByCode(list.get(), 10); ins && onSegmentInPlan(ins->resval.rpoint, e.p1, e.p2)) {
        shift(ins->resval.rpoint);
        insertMoved = true;
    }
    const char* app = nullptr;
    int item = 0;
    bool pairNumberOne = false;
    for (resbuf* r = list.get(); r; r = r->rbnext) {
        if (r->restype == 1001) {
            app = r->resval.rstring;
            item = 0;
            continue;
        }
        if (!app) continue;
        // Items are counted from 1 after each application name, so the positions tested below are
        // relative to that application's own data.
        ++item;
        if (std::strcmp(app, kAperturaApp) == 0) {
            if (item == 7 && r->restype == 1040 && r->resval.rreal > 0.0) r->resval.rreal += gained;
            if (r->restype == 1011 && onSegmentInPlan(r->resval.rpoint, e.p1, e.p2)) shift(r->resval.rpoint);
        } else if (std::strcmp(app, "EDFX5$_$PARAMETRI-") == 0 && item > 8) {
            // Parameter pairs: number 1 is the wall thickness.
            if (pairNumberOne && r->restype == 1040 && r->resval.rreal > 0.0) r->resval.rreal += gained;
            // Pairs start at item 9: an integer 1 there sets the flag, and a positive real at item
            // 10 is then corrected. The flag is set after it has been tested, so it acts on the
            // item that follows.
            pairNumberOne = (item - 8) % 2 == 1 && r->restype == 1070 && r->resval.rint == 1;
        }
    }
    if (gcdbEntMod(list.get()) != RTNORM) return fail();
    if (insertMoved) {
        // Its attributes go with it.
        ads_name sub{object[0], object[1]}, next;
        // The attributes follow their insert in the database; the first entity of another type
        // ends the walk, so an insert without attributes changes nothing here.
        while (gcdbEntNext(sub, next) == RTNORM) {
            copyName(sub, next);
            OdRbList a(gcdbEntGet(sub));
            const resbuf* t = a.get() ? findResbufByCode(a.get(), 0) : nullptr;
            if (!t || !t->resval.rstring || std::strcmp(t->resval.rstring, "ATTRIB") != 0) break;
            if (!journal_->noteModified(sub)) return fail();
            for (int code : {10, 11})
                if (resbuf* g = findResbufByCode(a.get(), code)) shift(g->resval.rpoint);
            if (gcdbEntMod(a.get()) != RTNORM) return fail();
        }
    }
    ParObjRegenerationService* engine = findService<ParObjRegenerationService>();
    if (!engine) {
        gcutPrintf("%s", kMsgNoObjectEngine);
        return fail();
    }
    engine->regenerateParObjInsert(object, layerDefs, {});
    // The tag in the graph still describes the opening before the move, so it is read again from
    // the entity. This copy has to be freed on both ways out.
    AperturaTag* now = readAperturaTag(object);
    if (!now) return fail();
    ads_name cd{0, 0}, ab{0, 0};
    findFacesAtOpening(now, level, cd, ab);
    // Both faces are needed for the cut. The far one is the opposite facade and the near one is
    // the line just made, so this step must come after the new line is in the drawing.
    if (!isSet(cd) || !isSet(ab)) {
        freeAperturaTagList(now);
        gcutPrintf("%s", kMsgOpeningsNotModified);
        return fail();
    }
    cutWallLinesAtAperture(now, cd, ab);
    freeAperturaTagList(now);
    return true;
}

bool WallFaceMove::apply()
{
    OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
    journal_ = std::make_unique<DrawingJournal>(db, DrawingJournal::Scope::kEveryObject);
    failed_ = false;
    touched.clear();
    EDFX_EMUROENT& e = *jig.preview;
    // The template is read before the first change, because the face it comes from may be altered
    // or erased by the steps below.
    OdRbList templ(facade->faces ? gcdbEntGetX(facade->faces->entity, &xdataRequest) : nullptr);
    if (!templ) fail();
    for (const auto& [tag, state] : openings) {
        // Only openings wholly on the stretch are handled; those in state 0 stay untouched, and a
        // partly covered one has already stopped the command.
        if (failed_ || state != 2) continue;
        if (!changeAllowed()) {
            fail();
            break;
        }
        ads_name cd{0, 0}, ab{0, 0};
        // The wall lines are closed across the opening first, so that the old face can be cut as a
        // whole; regenerateOpening opens them again at the new place.
        rejoinWallLinesAtErasedAperture(tag, cd, ab);
        if (!isSet(cd) || !isSet(ab)) {
            gcutPrintf("%s", kMsgOpeningsNotModified);
            fail();
        }
    }
    if (!failed_) {
        // A stretch that starts inside the facade gets a short line back to the old face. One that
        // starts at the facade's end extends or trims the neighbour instead, and with no neighbour
        // nothing is drawn there.
        if (!same(e.p1, facade->first))
            makeLine(templ.get(), e.p3, e.p1);
        else if (startNeighbour)
            joinNeighbour(startNeighbour, facade->first, e.p3.data());
    }
    if (!failed_) {
        if (!same(e.p2, facade->second))
            makeLine(templ.get(), e.p4, e.p2);
        else if (endNeighbour)
            joinNeighbour(endNeighbour, facade->second, e.p4.data());
    }
    // This must follow the two joins, because they slide p3 and p4 along the moved line to the
    // corners with the neighbours.
    if (!failed_) makeLine(templ.get(), e.p3, e.p4);
    if (!failed_) cutAwayOldFaces(templ.get());
    // The layer definitions are read once for all the openings that follow the face.
    AAR_LAYERC layerDefs;
    bool layerDefsRead = false;
    for (const auto& [tag, state] : openings)
        if (!failed_ && state == 2) {
            if (!layerDefsRead) layerDefsRead = (readSupportLayerDefs(layerDefs), true);
            regenerateOpening(tag, layerDefs);
        }
    // The journal was opened before the first edit, so the rollback covers all the steps and no
    // half-moved wall stays behind.
    if (failed_) {
        journal_->rollback();
        journal_.reset();
        touched.clear();
        gcutPrintf("%s", kMsgFacadeNotMoved);
        return false;
    }
    journal_->stop();
    // The faces made or changed that are still there, those the door cuts made included.
    for (const DrawingJournal::Entry& j : journal_->entries()) {
        ads_name n;
        // Entries whose object is gone or has no usable name are skipped, and readLine drops what
        // is not a LINE. An object noted more than once is kept once, so its 3-D faces are not
        // regenerated twice.
        if (j.kind == DrawingJournal::kErased || j.id.isErased() || gcdbGetAdsName(n, j.id) != eOk) continue;
        GeomPoint p, q;
        if (!readLine(n, p.data(), q.data())) continue;
        const std::array<int64_t, 2> key{n[0], n[1]};
        if (std::find(touched.begin(), touched.end(), key) == touched.end()) touched.push_back(key);
    }
    journal_.reset();
    return true;
}

void WallFaceMove::regenerate3d()
{
    Facade3dService* service = findService<Facade3dService>();
    if (!service) return;
    // These facade records still hold the positions from before the edit, which is where the old
    // 3-D faces stand. The lines in `touched` then get theirs from the new geometry.
    for (const Facciata* f : {facade, startNeighbour, endNeighbour})
        if (f) service->eraseFacadeFaces(*f, level);
    for (const auto& n : touched) {
        const ads_name e{n[0], n[1]};
        service->regenerateFacadeFacesAfterEdit(e, level);
    }
}

// The wall is edited only in apply; leaving at one of the questions before it needs no rollback.
// The 3-D faces are regenerated only after an edit that was kept.
void cmdEMURO()
{
    WallFaceMove run;
    if (!run.pickFace()) return;
    if (!run.askStretch()) return;
    run.findNeighbours();
    if (!run.classifyOpenings()) return;
    run.measureThickness();
    if (!run.dragMove()) return;
    if (run.apply()) run.regenerate3d();
}
