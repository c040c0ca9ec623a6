/*
 * Builds the vertex rings of an outline and its holes, either point by point under a drag or from
 * existing entities. runRingInput drives the loop: each drag ends in the jig's sampler, which
 * moves the floating vertex and leaves its outcome in inputMode, and the loop then places, undoes,
 * closes or picks accordingly. The jig owns the ring list, the preview only points at it, and the
 * floating vertex sits in the last ring until it is dropped. Once the outline is finished,
 * definePitchPlane can put all rings on one plane. The entity pickers return new vertex lists that
 * the caller must take over or free.
 */
#include "roofs/outline_input.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "common/faces3d.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "projectdata/wallutil.h"
#include "db/OdDbEntities.h"
#include "gi/OdGi.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/storeys.h"
#include "roofs/falda.h"
#include "roofs/falda_openings.h"
#include "walls/facade/facciate.h"
#include "walls/faces/wall_thresholds.h"

EDFX_DEFINE_MODULE_CLASS(EDFX_COPJ, OdDbEntity)
EDFX_COPJ::~EDFX_COPJ() = default;

// Each vertex carries the code of the edge that leaves it: 0 draws nothing, a negative code draws
// in colour 3 and a positive one in colour 2. The last vertex has no successor, so its edge runs
// back to the head and closes the ring.
bool EDFX_COPJ::subWorldDraw(OdGiWorldDraw* wd) const
{
    if (!wd) return false;
    OdGiGeometry& g = wd->geometry();
    for (const PolygonNode* r = rings; r; r = r->next) {
        const int n = countListNodes(r->head);
        for (const VertexNode* v = r->head; v; v = v->next) {
            if (v->edge != 0) {
                const VertexNode* w = v->next ? v->next : r->head;
                wd->subEntityTraits().setColor(v->edge < 0 ? 3 : 2);
                const OdGePoint3d pts[2] = {OdGePoint3d(v->x, v->y, v->z), OdGePoint3d(w->x, w->y, w->z)};
                g.polyline(2, pts);
            }
            if (n < 3) break; // a ring still being input shows its first edge only
        }
    }
    return true;
}

namespace {

constexpr double kEps = kGeomEpsilon;

// A missing record or type gives an empty string, which matches none of the type names compared by
// the callers, so they need no null check of their own.
std::string entityType(resbuf* l)
{
    const resbuf* t = l ? findResbufByCode(l, 0) : nullptr;
    return t && t->resval.rstring ? t->resval.rstring : "";
}

OdGePoint3d toGe(const VertexNode* v) { return OdGePoint3d(v->x, v->y, v->z); }

VertexNode* lastOf(VertexNode* head)
{
    while (head && head->next) head = head->next;
    return head;
}

// A closed chain ends on its first point again: once is enough for a ring.
void dropRepeatedClosingVertex(VertexNode* ring)
{
    VertexNode* t = lastOf(ring);
    // A ring of one vertex is its own tail and must stay, otherwise the caller's head pointer
    // would dangle. For the same reason it is the tail that goes and not the head.
    if (!ring || t == ring || !arePointsCoincident(t->pt, ring->pt, 0)) return;
    VertexNode* prev = ring;
    while (prev->next != t) prev = prev->next;
    prev->next = nullptr;
    delete t;
}

PolygonNode* lastRing(PolygonNode* head)
{
    while (head && head->next) head = head->next;
    return head;
}

} // namespace

AJIG_COP::AJIG_COP() : preview(EDFX_COPJ::createObject()) {}

AJIG_COP::~AJIG_COP()
{
    // The preview shares the ring list without owning it, so its pointer is cleared before the
    // list is freed. Otherwise a later draw of the entity would walk deleted nodes.
    if (preview) preview->rings = nullptr;
    freePolygonList(rings);
    rings = nullptr;
    if (osmodeChanged) setSysVarInt("OSMODE", savedOsmode);
}

void AJIG_COP::snapToEndPoints()
{
    // Only the first call saves OSMODE. A second call would otherwise store the 1 set below as the
    // user's value, and the destructor would restore that.
    if (!osmodeChanged) {
        savedOsmode = sysVarInt("OSMODE", 0);
        osmodeChanged = true;
    }
    setSysVarInt("OSMODE", 1);
}

// The new vertex starts at the last acquired point and moves with the next sample. The preview
// pointer is set again here because the first ring changes the head of the list.
void AJIG_COP::startRing()
{
    VertexNode* v = newVertexNode(acquired.x, acquired.y, acquired.z, kFaldaEdgeVisible, nullptr, 0, 0);
    setRingIndex(v, ringIndex);
    PolygonNode* p = newPolygonNode(v);
    if (PolygonNode* last = lastRing(rings))
        last->next = p;
    else
        rings = p;
    current = v;
    // vertexNumber counts the floating vertex too, so it is the number of placed vertices plus
    // one. Prompts, keywords and the permission to press Enter all depend on it.
    vertexNumber = 1;
    if (preview) preview->rings = rings;
}

// Placed vertices of the ring stay; only the floating one goes. Afterwards current is null, which
// runRingInput takes as the sign to start a new ring.
void AJIG_COP::dropFloatingVertex()
{
    PolygonNode* r = lastRing(rings);
    if (!r || !current) return;
    unlinkVertexNode(&r->head, current); // frees it
    current = nullptr;
    if (!r->head) {
        // The ring held only the floating vertex: it leaves the list.
        PolygonNode** link = &rings;
        while (*link != r) link = &(*link)->next;
        *link = nullptr;
        delete r;
    }
}

// The new floating vertex starts on top of the placed one, with a visible edge even if the edge
// before it was made invisible. lastPoint becomes the base of the rubber band for the next sample.
void AJIG_COP::placeVertex()
{
    ++vertexNumber;
    VertexNode* v = newVertexNode(current->x, current->y, current->z, kFaldaEdgeVisible, nullptr, 0, 0);
    setRingIndex(v, ringIndex);
    current->next = v;
    lastPoint = toGe(current);
    current = v;
}

// The node of the last placed vertex is reused as the floating one. With A, B and floating F, B
// takes F's position and edge code, F is deleted, vertexNumber falls from 3 to 2 and the rubber
// band starts from A. Taking over the edge code keeps a visibility toggle already made for the
// point being input.
void AJIG_COP::takeBackVertex()
{
    // With no placed vertex there is nothing to take back, and placed would stay null below.
    if (vertexNumber <= 1) return;
    PolygonNode* r = lastRing(rings);
    VertexNode* placed = nullptr;
    VertexNode* before = nullptr;
    // The walk stops before the floating vertex, which is the only one without a successor, so
    // placed ends on the last placed vertex and before on its predecessor, or on null when only
    // one was placed.
    for (VertexNode* v = r->head; v && v->next; v = v->next) {
        before = placed;
        placed = v;
    }
    // The last placed vertex takes the floating position; the floating node goes.
    placed->x = current->x;
    placed->y = current->y;
    placed->z = current->z;
    placed->edge = current->edge;
    placed->next = nullptr;
    delete current;
    current = placed;
    --vertexNumber;
    if (before) lastPoint = toGe(before);
}

// While the outline itself is being input, this count includes its floating vertex.
int AJIG_COP::firstRingCount() const { return rings ? countListNodes(rings->head) : 0; }

// Solves pa*x + pb*y + pc*z + pd = 0 for z at every vertex of all rings, so holes follow the
// outline. A vertical plane has no single z per point, so the heights then stay as they are.
void AJIG_COP::setRingHeightsOnPlane(double pa, double pb, double pc, double pd)
{
    if (std::fabs(pc) < kEps) return;
    for (PolygonNode* r = rings; r; r = r->next)
        for (VertexNode* v = r->head; v; v = v->next) v->z = -(pa * v->x + pb * v->y + pd) / pc;
}

// Takes the plane from the first three vertices of the outline and puts every ring on it, the
// floating vertex included. It runs on each sample, so the preview shows the pitch while the user
// is still dragging.
void AJIG_COP::updatePitchPlane()
{
    if (!rings || firstRingCount() < 3) return;
    VertexNode* v1 = rings->head;
    VertexNode* v2 = v1->next;
    VertexNode* v3 = v2->next;
    double p3[3] = {v3->x, v3->y, v3->z};
    double p2[3] = {v2->x, v2->y, v2->z};
    // With an imposed slope the first two vertices fix a level eaves line at the height of the
    // first. The third is raised by its horizontal distance from that line: with a slope of 30 and
    // a distance of 4 it ends 1.2 above the eaves.
    if (imposedSlope) {
        p2[2] = v1->z;
        p3[2] = v1->z;
        const GeomPoint foot = projectPointOnLine2d(p3, v1->pt, p2);
        const double dist = std::hypot(p3[0] - foot[0], p3[1] - foot[1]);
        // A distance that is not finite would spread into the height of every vertex, so the
        // heights are left alone.
        if (!std::isfinite(dist)) return;
        p3[2] = v1->z + slope / 100.0 * dist;
    }
    double pa, pb, pc, pd;
    if (!getPlaneThroughPoints(v1->pt, p2, p3, pa, pb, pc, pd)) return;
    setRingHeightsOnPlane(pa, pb, pc, pd);
}

// The first matching branch wins, so the hip vertex rule applies only when no plane mode above it
// has matched. With no match the vertex keeps the z of the acquired point.
void AJIG_COP::applyHeightRule()
{
    using M = OutlinePlaneMode;
    if (planeMode == M::SinglePitch) {
        // The outline needs more than three vertices because the fourth is still floating: the
        // plane must rest on three placed ones. During a hole the outline is already complete, so
        // three are enough.
        if ((inputMode == outline_mode::kOutline && firstRingCount() > 3) ||
            (inputMode == outline_mode::kHole && firstRingCount() > 2))
            updatePitchPlane();
    } else if (planeMode == M::Slab || planeMode == M::Profile) {
        current->z = eavesHeight + levelOffset;
    } else if (planeMode == M::RoofEditing && inputMode == outline_mode::kHole) {
        // Holes drawn while editing a roof follow the stored plane a, b, c, d and not one derived
        // from the first ring.
        if (std::fabs(c) >= kEps) current->z = -(a * current->x + b * current->y + d) / c;
    } else if (planeMode == M::FlatPolygon && inputMode == outline_mode::kOutline) {
        current->z = 0;
    } else if (inputMode == outline_mode::kHipVertex) {
        current->z = eavesHeight;
    }
}

// One sample of the drag: sets keywords, input controls and cursor for the current mode, acquires
// a point and applies it. A normal point leaves inputMode unchanged, which is how runRingInput
// recognises a placed point; a keyword, Enter or cancel replaces it with an outcome.
GcEdJig::DragStatus AJIG_COP::sampler()
{
    using namespace outline_mode;
    const bool flat = planeMode == OutlinePlaneMode::FlatPolygon;
    std::string keywords;
    int controls = 128;
    bool band = vertexNumber > 1;
    switch (inputMode) {
    case kHole:
        if (vertexNumber == 1) {
            keywords = objectKeyword ? "Invisibile Contorno Oggetto" : "Invisibile Contorno";
            controls = 130;
        } else {
            keywords = "Invisibile Annulla";
            // The bit of value 2 lets Enter through. It is withheld until vertexNumber is 4, that
            // is three placed vertices plus the floating one, so a ring input by points cannot be
            // closed with fewer than three.
            controls = vertexNumber <= 3 ? 128 : 130;
        }
        break;
    case kOutline:
        if (vertexNumber == 1) {
            // The order of the words matters: the index of the returned keyword is turned into an
            // outcome further down by its position in this list.
            keywords = flat ? "" : "Invisibile";
            controls = planeMode == OutlinePlaneMode::SinglePitch ? 130 : (flat ? 2 : 128);
        } else {
            keywords = flat ? "Annulla" : "Invisibile Annulla";
            controls = vertexNumber <= 3 ? 128 : 130;
        }
        break;
    case kHipVertex:
        keywords = vertexNumber == 1 ? "" : "Annulla";
        controls = vertexNumber >= 4 ? 130 : 128;
        break;
    case kMoveVertex:
        controls = 128;
        band = false;
        break;
    case kMovePicked:
        controls = 128;
        band = true;
        break;
    case kGableFirst:
    case kGableSecond:
    case kGableOpposite:
        controls = 128;
        band = inputMode != kGableFirst;
        // The rubber band starts from the gable point picked before: p1 while the second is asked,
        // p2 while the opposite one is.
        lastPoint = inputMode == kGableSecond ? p1 : p2;
        break;
    default: // single picks
        keywords.clear();
        controls = 130;
        band = false;
        break;
    }
    setKeywordList(keywords.c_str());
    setUserInputControls(controls);
    setSpecialCursorType(band ? kRubberBand : kCrosshair);
    OdGePoint3d p;
    const DragStatus s = band ? acquirePoint(p, lastPoint) : acquirePoint(p);
    // inputMode is overwritten by the outcomes below, so the mode that was asked for is kept for
    // the later tests.
    const int mode = inputMode;
    if (mode == kMoveVertex || mode == kMovePicked) {
        if (s != kNormal) {
            inputMode = kCancel;
            return s;
        }
        acquired = p;
        const bool same = p == previous;
        if (mode == kMoveVertex && current) {
            current->x = p.x;
            current->y = p.y;
            current->z = heightOnPlane(p.x, p.y, p.z);
        } else {
            // Picked vertices move by the step since the last sample, not by the whole
            // displacement. With previous at x = 0 and samples at 1 and 3, the steps of 1 and 2
            // add up to 3, so previous must be updated after every sample.
            for (VertexNode* v : picked) {
                v->x += p.x - previous.x;
                v->y += p.y - previous.y;
                v->z = heightOnPlane(v->x, v->y, v->z);
            }
        }
        previous = p;
        // An unmoved cursor reports no change, so that the host need not redraw the preview.
        return same ? kNoChange : kNormal;
    }
    if (mode == kGableFirst || mode == kGableSecond || mode == kGableOpposite) {
        if (s != kNormal) {
            inputMode = kCancel;
            return s;
        }
        (mode == kGableFirst ? p1 : mode == kGableSecond ? p2 : p3) = p;
        acquired = p;
        const bool same = p == previous;
        previous = p;
        return same ? kNoChange : kNormal;
    }
    if (s == kNormal) {
        acquired = p;
        const bool same = p == previous;
        previous = p;
        if ((mode == kHole || mode == kOutline || mode == kHipVertex) && current) {
            current->x = p.x;
            current->y = p.y;
            current->z = p.z;
            applyHeightRule();
        }
        return same ? kNoChange : kNormal;
    }
    if (s >= kKW1 && s <= kKW9) {
        // The mode is remembered because the outcome takes its place; runRingInput returns to it
        // after a visibility toggle or an undo.
        lastMode = mode;
        // Zero-based position in the keyword list. In a hole, position 1 means the contour pick at
        // the first vertex but undo at later ones, and position 2 occurs only at the first vertex.
        // A flat polygon has undo as its sole keyword.
        const int k = s - kKW1;
        if (mode == kHole)
            inputMode = k == 0 ? kInvisible : (vertexNumber == 1 ? (k == 1 ? kContour : kObject) : kUndo);
        else if (mode == kOutline)
            inputMode = flat ? kUndo : (k == 0 ? kInvisible : kUndo);
        else if (mode == kHipVertex)
            inputMode = kUndo;
        return s;
    }
    // Enter before the first vertex of a hole ends the whole input, while later it closes the hole
    // and another may follow. A flat polygon ends at once, since it takes no holes, and so does a
    // single pitch without any vertex.
    if (s == kNull) {
        if (mode == kHole)
            inputMode = vertexNumber == 1 ? kEnd : kCloseRing;
        else if (mode == kOutline)
            inputMode = (flat || (planeMode == OutlinePlaneMode::SinglePitch && vertexNumber == 1)) ? kEnd : kCloseRing;
        else
            inputMode = kEnd;
        return s;
    }
    inputMode = kCancel;
    return s;
}

namespace {

// The picked ring becomes the last ring (in place of the floating vertex) with the ring index.
void takePickedRing(AJIG_COP& jig, VertexNode* ring)
{
    // The empty ring with the floating vertex must leave first, so that the picked ring takes its
    // place and its index. With ringIndex 1, the picked ring gets 1 and the new floating vertex
    // gets 2. The nodes now belong to the jig.
    jig.dropFloatingVertex();
    for (VertexNode* v = ring; v; v = v->next) {
        setRingIndex(v, jig.ringIndex);
        if (jig.planeMode == OutlinePlaneMode::Slab || jig.planeMode == OutlinePlaneMode::Profile)
            v->z = jig.eavesHeight + jig.levelOffset;
    }
    PolygonNode* p = newPolygonNode(ring);
    if (PolygonNode* last = lastRing(jig.rings))
        last->next = p;
    else
        jig.rings = p;
    ++jig.ringIndex;
    // Input goes on with a further hole, so callers that want just one ring have to drop this new
    // floating vertex again.
    jig.startRing();
    jig.inputMode = outline_mode::kHole;
}

} // namespace

// Each pass shows the prompt, runs one drag and acts on the mode it leaves behind. On cancel
// nothing is dropped: the rings, floating vertex included, stay with the jig and are freed by its
// destructor.
bool runRingInput(AJIG_COP& jig, const RingInputPrompts& prompts, bool oneRing)
{
    using namespace outline_mode;
    // A jig that already has a floating vertex goes on from there, so the caller can prepare the
    // first ring itself.
    if (!jig.current) jig.startRing();
    jig.preview->rings = jig.rings;
    for (;;) {
        const bool first = jig.vertexNumber == 1;
        if (jig.inputMode == kOutline)
            first ? jig.setDispPrompt("%s", prompts.outlineFirst) : jig.setDispPrompt(prompts.outlineNext, jig.vertexNumber);
        else
            first ? jig.setDispPrompt("%s", prompts.holeFirst) : jig.setDispPrompt(prompts.holeNext, jig.vertexNumber);
        const int asked = jig.inputMode;
        jig.drag();
        const int outcome = jig.inputMode;
        if (outcome == asked && (outcome == kOutline || outcome == kHole)) {
            // A point given twice is one vertex.
            PolygonNode* r = lastRing(jig.rings);
            VertexNode* prev = nullptr;
            for (VertexNode* v = r->head; v && v != jig.current; v = v->next) prev = v;
            // Compared in plan only, so a point at another height over the previous vertex also
            // counts as a repeat. The vertex then stays floating and the same number is asked
            // again.
            if (prev && std::hypot(prev->x - jig.current->x, prev->y - jig.current->y) <= gTolerance) continue;
            jig.placeVertex();
            continue;
        }
        switch (outcome) {
        case kInvisible:
            // The toggle applies to the edge that will leave the floating vertex, not to the one
            // arriving at it. The input then returns to the same point.
            jig.current->edge = jig.current->edge >= 0 ? -1 : 1;
            jig.inputMode = jig.lastMode;
            break;
        case kUndo:
            jig.inputMode = jig.lastMode;
            jig.takeBackVertex();
            break;
        case kContour:
            // A failed or cancelled pick is not a cancel of the input: the hole's first vertex is
            // asked again.
            if (VertexNode* ring = pickClosedOutline(prompts.contourPick, 0, 3)) {
                takePickedRing(jig, ring);
                if (oneRing) {
                    jig.dropFloatingVertex();
                    return true;
                }
            } else {
                jig.inputMode = kHole;
            }
            break;
        case kObject: {
            ads_name object{0, 0};
            if (VertexNode* ring = pickOpeningObject(object)) {
                // Whatever edge codes the picked object brought along, the edges of an opening all
                // become visible.
                for (VertexNode* v = ring; v; v = v->next) v->edge = kFaldaEdgeVisible;
                takePickedRing(jig, ring);
                if (oneRing) {
                    jig.dropFloatingVertex();
                    return true;
                }
            } else {
                jig.inputMode = kHole;
            }
            break;
        }
        case kCloseRing:
            // Without the floating vertex the ring holds just its placed vertices. Every ring
            // after the first is input as a hole.
            jig.dropFloatingVertex();
            if (oneRing) return true;
            ++jig.ringIndex;
            jig.startRing();
            jig.inputMode = kHole;
            break;
        case kEnd:
            jig.dropFloatingVertex();
            return true;
        default:
            return false;
        }
    }
}

// Works on the finished outline, whose first three vertices are the default points when the user
// presses Enter. The rings and the stored plane change only after a valid plane has been found, so
// a false return leaves both untouched.
bool AJIG_COP::definePitchPlane(double slopePercent)
{
    if (!rings || countListNodes(rings->head) < 3) return false;
    VertexNode* v1 = rings->head;
    double p[3] = {v1->x, v1->y, v1->z};
    double q[3] = {v1->next->x, v1->next->y, v1->next->z};
    double r[3] = {v1->next->next->x, v1->next->next->y, v1->next->next->z};
    auto askPoint = [](const double* base, const char* prompt, double* out, bool allowNull) {
        // The added 1 refuses an empty answer: Enter is accepted just for the first point, where
        // it confirms the existing vertices.
        gcedInitGet(allowNull ? 128 : 128 | 1, nullptr);
        return gcedGetPoint(base, prompt, out);
    };
    auto farFrom = [](const double* x, const double* y) { return getDistance3d(GeomPoint::at(x), GeomPoint::at(y)) > kEps; };
    if (imposedSlope) {
        double got[3];
        const int rc = askPoint(nullptr, "\nPrimo punto del lato gronda o Invio per confermare i primi due:", got, true);
        if (rc == RTNORM) {
            std::memcpy(p, got, sizeof p);
            // The second point is asked again until it lies apart from the first, since coincident
            // points give no eaves line.
            for (;;) {
                const int r2 = askPoint(p, "\nSecondo punto del lato gronda:", q, false);
                if (r2 != RTNORM) return false;
                if (farFrom(p, q)) break;
            }
        } else if (rc != RTNONE) {
            return false;
        }
        // The vertex farthest from the eaves line gives the rise.
        double best = -gTolerance;
        const VertexNode* farthest = nullptr;
        const double qp[3] = {q[0], q[1], p[2]};
        for (const PolygonNode* ring = rings; ring; ring = ring->next)
            for (const VertexNode* v = ring->head; v; v = v->next) {
                // All points are brought to the height of the first eaves point, so the distance
                // is measured in plan and the present heights of the vertices play no part.
                const double at[3] = {v->x, v->y, p[2]};
                const GeomPoint foot = projectPointOnLine2d(at, p, qp);
                const double dist = std::hypot(at[0] - foot[0], at[1] - foot[1]);
                if (dist > best) {
                    best = dist;
                    farthest = v;
                }
            }
        if (!farthest) return false;
        // The eaves are made level before the rise is added. With a slope of 25 percent and the
        // farthest vertex 4 away, that vertex ends 1 above the eaves.
        q[2] = p[2];
        r[0] = farthest->x;
        r[1] = farthest->y;
        r[2] = slopePercent / 100.0 * best + p[2];
    } else {
        double got[3];
        const int rc = askPoint(nullptr, "\nPrimo punto del piano di giacenza o Invio per confermare i primi tre:", got, true);
        if (rc == RTNORM) {
            std::memcpy(p, got, sizeof p);
            do {
                if (askPoint(p, "\nSecondo punto piano di giacenza:", q, false) != RTNORM) return false;
            } while (!farFrom(p, q));
            // The third point must differ from both others. Three distinct points can still lie on
            // one line, which the plane test below catches.
            do {
                if (askPoint(q, "\nTerzo punto piano di giacenza:", r, false) != RTNORM) return false;
            } while (!farFrom(p, r) || !farFrom(q, r));
        } else if (rc != RTNONE) {
            return false;
        }
    }
    double pa, pb, pc, pd;
    // A vertical plane is refused along with collinear points, because z cannot be computed from
    // it.
    if (!getPlaneThroughPoints(GeomPoint::at(p), GeomPoint::at(q), GeomPoint::at(r), pa, pb, pc, pd) || std::fabs(pc) < kEps) {
        gcedAlert(kMsgCollinearPlanePoints);
        return false;
    }
    // The plane is stored so that holes and vertices edited later can be put on it.
    a = pa;
    b = pb;
    c = pc;
    d = pd;
    setRingHeightsOnPlane(pa, pb, pc, pd);
    return true;
}

ContourSegment* buildLineArcPathFromSelection(const ads_name excluded, const ads_name selection)
{
    ContourSegment* head = nullptr;
    // Each record is put in front of the list so far, so the entity added last becomes its head.
    // Records lacking a needed group are skipped.
    auto add = [&head](const ads_name e) {
        OdRbList l(gcdbEntGet(e));
        if (!l) return;
        const std::string type = entityType(l.get());
        if (type == "LINE") {
            const resbuf* s = findResbufByCode(l.get(), 10);
            const resbuf* t = findResbufByCode(l.get(), 11);
            if (!s || !t) return;
            head = initContourSegment(s->resval.rpoint, t->resval.rpoint, std::nullopt, 0, head);
        } else if (type == "ARC") {
            const resbuf* c = findResbufByCode(l.get(), 10);
            const resbuf* r = findResbufByCode(l.get(), 40);
            const resbuf* a = findResbufByCode(l.get(), 50);
            const resbuf* b = findResbufByCode(l.get(), 51);
            const resbuf* n = findResbufByCode(l.get(), 210);
            if (!c || !r || !a || !b) return;
            // An arc passes its centre as first point and packs radius, start angle and end angle
            // into the second argument. The normal is handed over only when the record has one.
            const double second[3] = {r->resval.rreal, a->resval.rreal, b->resval.rreal};
            head = initContourSegment(c->resval.rpoint, second, n ? std::optional<GeomVector>(n->resval.rpoint) : std::nullopt, 1, head);
        }
    };
    int32_t n = 0;
    if (selection && (selection[0] || selection[1])) gcedSSLength(selection, &n);
    for (int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (gcedSSName(selection, i, e) != RTNORM) continue;
        if (excluded && e[0] == excluded[0] && e[1] == excluded[1]) continue;
        add(e);
    }
    // Added last so that the picked entity heads the list, which is where pickClosedOutline's
    // chaining begins.
    if (excluded && (excluded[0] || excluded[1])) add(excluded);
    return head;
}

namespace {

// The chord length or count of an arc mode: n > 1 equal parts, else chords up to the length.
void arcChords(int arcMode, int& parts, double& maxChord)
{
    parts = 0;
    maxChord = 0;
    if (arcMode >= 2) {
        parts = arcMode;
    } else if (arcMode == -1) {
        if (!getSetupReal(369, maxChord)) maxChord = 4.0;
    } else {
        maxChord = getPrintScaleFactor(0);
    }
}

} // namespace

// Follows the chain with a stack of end points still to be searched. Each newly found entity joins
// the set and pushes its own ends, until no end is left.
void collectJoinedLinesAndArcs(const ads_name picked, ads_name set)
{
    set[0] = set[1] = 0;
    gcedSSAdd(nullptr, nullptr, set);
    // Every entity is followed once, so a closed chain comes to an end. The picked one is entered
    // beforehand, which keeps it out of the resulting set.
    std::set<std::pair<int64_t, int64_t>> seen{{picked[0], picked[1]}};
    std::vector<std::array<double, 3>> ends;
    auto endsOf = [&ends](const ads_name e) {
        OdRbList l(gcdbEntGet(e));
        if (!l) return;
        const std::string type = entityType(l.get());
        if (type == "LINE") {
            for (int code : {10, 11})
                if (const resbuf* p = findResbufByCode(l.get(), code))
                    ends.push_back({p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]});
        } else if (type == "ARC") {
            const resbuf* c = findResbufByCode(l.get(), 10);
            const resbuf* r = findResbufByCode(l.get(), 40);
            if (!c || !r) return;
            for (int code : {50, 51})
                if (const resbuf* a = findResbufByCode(l.get(), code))
                    ends.push_back({c->resval.rpoint[0] + r->resval.rreal * std::cos(a->resval.rreal),
                                    c->resval.rpoint[1] + r->resval.rreal * std::sin(a->resval.rreal), 0});
        }
    };
    endsOf(picked);
    OdRbList filter(odutBuildList(RTDXF0, "LINE,ARC", RTNONE));
    // The window reaches twice the tolerance to each side, so ends that meet only within the
    // tolerance are still found.
    const double m = std::max(gTolerance, kEps) * 2;
    while (!ends.empty()) {
        const std::array<double, 3> e = ends.back();
        ends.pop_back();
        const double c1[3] = {e[0] - m, e[1] - m, 0}, c2[3] = {e[0] + m, e[1] + m, 0};
        ads_name near{0, 0};
        if (gcedSSGet("_C", c1, c2, filter.get(), near) != RTNORM) continue;
        int32_t n = 0;
        gcedSSLength(near, &n);
        for (int32_t i = 0; i < n; ++i) {
            ads_name x;
            if (gcedSSName(near, i, x) != RTNORM || !seen.insert({x[0], x[1]}).second) continue;
            gcedSSAdd(x, set, nullptr);
            endsOf(x);
        }
        // Each search creates a selection set of its own, and the host has a limited number of
        // them, so it is released before the next end is tried.
        gcedSSFree(near);
    }
}

// Circles are turned into vertices here, while polylines and chains of lines and arcs first become
// segments that are then chained. A pick of another type prints a message and asks again. Arc mode
// 1 is refused before any prompt.
VertexNode* pickClosedOutline(const char* prompt, int arcMode, int segmentsMode)
{
    if (arcMode == 1) return nullptr;
    int parts = 0;
    double maxChord = 0;
    arcChords(arcMode, parts, maxChord);
    for (;;) {
        ads_name e{0, 0};
        double pt[3] = {0, 0, 0};
        const int rc = gcedEntSel(prompt, e, pt);
        if (rc != RTNORM) {
            // ERRNO 7 means that the pick hit nothing, so the question is repeated. Enter and
            // cancel give null.
            if (rc != RTCAN && sysVarInt("ERRNO") == 7) continue;
            return nullptr;
        }
        double snapped[3];
        // The pick may lie a little off the curve within the pick box. The nearest point on it is
        // used when the snap succeeds, and the raw point otherwise.
        if (gcedOsnap(pt, "_NEAR", snapped) == RTNORM) std::memcpy(pt, snapped, sizeof pt);
        OdRbList l(gcdbEntGet(e));
        const std::string type = entityType(l.get());
        if (type == "CIRCLE") {
            const resbuf* c = findResbufByCode(l.get(), 10);
            const resbuf* r = findResbufByCode(l.get(), 40);
            if (!c || !r) return nullptr;
            VertexNode* ring = nullptr;
            if (parts > 1) {
                // The number of parts counts for half a turn, so 8 parts give a ring of 16
                // vertices, 22.5 degrees apart.
                const int n = 2 * parts;
                for (int i = 0; i < n; ++i) {
                    const double a = i * 2 * gPi / n;
                    appendVertex(&ring, c->resval.rpoint[0] + r->resval.rreal * std::cos(a),
                                 c->resval.rpoint[1] + r->resval.rreal * std::sin(a), c->resval.rpoint[2],
                                 kEdgeArcChord, nullptr, 0);
                }
            } else {
                // Two halves: a whole turn has no sweep between equal angles.
                ring = approximateArcByChords(maxChord, c->resval.rpoint, r->resval.rreal, 0, gPi, nullptr, 1, std::nullopt);
                VertexNode* half =
                    approximateArcByChords(maxChord, c->resval.rpoint, r->resval.rreal, gPi, 0, nullptr, 1, std::nullopt);
                if (half) {
                    // The second half begins at angle pi, where the first one ended, so its first
                    // vertex goes. Its last vertex falls on the start of the ring and is removed
                    // after joining.
                    VertexNode* h = half; // the end of the first half again
                    half = half->next;
                    delete h;
                }
                if (VertexNode* tail = lastOf(ring)) tail->next = half;
                dropRepeatedClosingVertex(ring);
            }
            // Two vertices enclose no area. This happens when the chord length is large compared
            // with the radius.
            if (countListNodes(ring) <= 2) {
                freeVertexList(ring);
                gcedAlert(kMsgArcTooFine);
                return nullptr;
            }
            for (VertexNode* v = ring; v; v = v->next) v->edge = kEdgeArcChord;
            return ring;
        }
        ContourSegment* segments = nullptr;
        if (type == "LWPOLYLINE") {
            segments = readPolylineSegments(e, pt);
        } else if (type == "LINE" || type == "ARC") {
            ads_name joined;
            collectJoinedLinesAndArcs(e, joined);
            segments = buildLineArcPathFromSelection(e, joined);
            gcedSSFree(joined);
        } else {
            gcutPrintf("%s", kMsgOnlyCurvesOrPolylines);
            continue;
        }
        VertexNode* ring = chainContourFromFirstSegment(segments, parts, maxChord, segmentsMode);
        if (!ring) return nullptr;
        dropRepeatedClosingVertex(ring);
        return ring;
    }
}

// Asks until a line or arc of a wall is picked, builds the wall graph of the current storey and
// traces the contour from the facade that holds the entity. Gives null on cancel, when no facade
// holds it or when the contour stays open. The caller frees the returned ring.
VertexNode* pickOuterPerimeter(int arcMode, double chordValue, ads_name pickedEntity, double* pickedPoint)
{
    ads_name picked{0, 0};
    double level = 0.0;
    double pt[3] = {0, 0, 0};
    for (;;) {
        const int rc = gcedEntSel(kMsgPerimeterPrompt, picked, pt);
        if (rc != RTNORM) {
            if (rc != RTCAN && sysVarInt("ERRNO") == 7) continue;
            return nullptr;
        }
        if (checkWallEntity(picked, "LINE", false, level, false, false) ||
            checkWallEntity(picked, "ARC", false, level, false, false))
            break;
        gcutPrintf("%s", kMsgNotAWallLine);
    }
    // The optional outputs are filled as soon as a valid wall entity is picked, so they are set
    // even if the tracing then fails.
    if (pickedEntity) {
        pickedEntity[0] = picked[0];
        pickedEntity[1] = picked[1];
    }
    if (pickedPoint) std::memcpy(pickedPoint, pt, sizeof pt);
    double current = 0.0;
    getSetupReal(kSetupSQPAV, current);
    // Level, height and join tolerance are set before the graph is built from the wall lines, and
    // the facade can be looked up only after that.
    CFACCIATE graph;
    graph.floorLevel = current;
    graph.storeyHeight = getStoreyHeightAtLevel(current);
    graph.marcapiano = getStoreyMarcapianoAtLevel(current);
    graph.joinTolerance = wallJoinTolerance();
    graph.buildFromWallLines(false, false);
    graph.insertPilastroOutlines();
    Facciata* facade = graph.findFacadeOfEntity(picked);
    if (!facade) return nullptr;
    double correction = 0.0;
    bool closed = false;
    VertexNode* contour = graph.traceContourFromFacade(facade, correction, arcMode, false, chordValue, &closed);
    // An open contour is of no use as a perimeter, so its vertices are freed here and the caller
    // sees null.
    if (!closed) {
        freeVertexList(contour);
        return nullptr;
    }
    return contour;
}
