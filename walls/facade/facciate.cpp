#include "walls/facade/facciate.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/contour.h"
#include "common/entity_change_watch.h"
#include "common/hostutil.h"
#include "common/polygon.h"
#include "common/entutil.h"
#include "common/layerutil.h"
#include "common/storey_layer.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"
#include "projectdata/storey_layers.h"
#include "projectdata/storeys.h"
#include "walls/facade/facade_index.h"
#include "walls/faces/wall_face_readers.h"
#include "walls/faces/wall_neighbourhood.h"
#include "walls/faces/wall_thresholds.h"

using walls_index::endPointCell;
using walls_index::PointHash;
using walls_index::SegmentIndex;

namespace {

constexpr double kFar = 3.4028234663852886e38;
// A facade end this many drawing tolerances from a pillar's outline lies on it.
constexpr double kOnPillarOutline = 10.0;
// Functional lines are split where they cross farther than this from the ends, in drawing
// tolerances times the unit factor: lines that merely meet near their ends stay whole.
constexpr double kCrossingAwayFromEnds = 10000.0;

bool sameEntity(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

double facadeLength(const Facciata* f) { return getDistance3d(f->first, f->second); }


// Sine and cosine of the angle between the directions a->b and c->d in plan.
void angleBetween(const GeomPoint& a, const GeomPoint& b, const GeomPoint& c, const GeomPoint& d, double& sn, double& cs)
{
    const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
    const double l = std::hypot(ux, uy) * std::hypot(vx, vy);
    if (!(l > 0)) {
        sn = 0;
        cs = 1;
        return;
    }
    cs = (ux * vx + uy * vy) / l;
    sn = (ux * vy - uy * vx) / l;
}

FacciataSegment* defaultFace(const GeomPoint& a, const GeomPoint& b, const CFACCIATE& g)
{
    auto* s = new FacciataSegment();
    s->start = a;
    s->end = b;
    s->bottom = g.floorLevel;
    s->top = g.floorLevel + g.storeyHeight;
    s->edgeVisibility = g.marcapiano;
    return s;
}

Facciata* newStraight(const GeomPoint& a, const GeomPoint& b)
{
    auto* f = new Facciata();
    f->kind = FacadeKind::kStraight;
    f->first = a;
    f->second = b;
    return f;
}

void linkOpening(Facciata* f, AperturaTag* t)
{
    auto* l = new AperturaLink();
    l->tag = t;
    if (!f->openings) {
        f->openings = l;
        return;
    }
    AperturaLink* e = f->openings;
    while (e->next) e = e->next;
    e->next = l;
}

bool isLinked(const Facciata* f, const AperturaTag* t)
{
    for (const AperturaLink* l = f->openings; l; l = l->next)
        if (l->tag == t) return true;
    return false;
}

AperturaLink* copyLinks(const AperturaLink* l)
{
    AperturaLink *head = nullptr, *tail = nullptr;
    for (; l; l = l->next) {
        auto* n = new AperturaLink();
        n->tag = l->tag;
        (tail ? tail->next : head) = n;
        tail = n;
    }
    return head;
}

std::vector<Facciata*> facadeVector(Facciata* head)
{
    std::vector<Facciata*> v;
    for (Facciata* f = head; f; f = f->next) v.push_back(f);
    return v;
}

Facciata* relink(const std::vector<Facciata*>& v)
{
    Facciata* head = nullptr;
    for (size_t i = v.size(); i-- > 0;) {
        v[i]->next = head;
        head = v[i];
    }
    return head;
}

// The items still alive, linked again in their order.
template <class T>
T* relinkAlive(const std::vector<T*>& v, const std::vector<char>& alive)
{
    T* head = nullptr;
    for (size_t i = v.size(); i-- > 0;)
        if (alive[i]) {
            v[i]->next = head;
            head = v[i];
        }
    return head;
}

double leanOf(double taper, double height)
{
    if (taper == 0.0 || !(height > 0.0)) return 0.0;
    return std::asin(std::clamp(taper / height, -1.0, 1.0));
}

} // namespace

FacadeIndex& CFACCIATE::index()
{
    if (!index_) index_ = std::make_unique<FacadeIndex>(*this);
    return *index_;
}

void CFACCIATE::facadesChanged() { index_.reset(); }

// ---- life cycle ------------------------------------------------------------------------------

Facciata::~Facciata()
{
    freeFacciataSegments(faces);
    freeFacciataArcs(arcs);
    freeVertexList(openings);
}

Facciata* freeFacciataList(Facciata* head) { return freeVertexList(head); }

VisitedFacade* freeVisitedFacadeList(VisitedFacade* head) { return freeVertexList(head); }

CFACCIATE::CFACCIATE()
{
    double v = 0.0;
    floorLevel = getSetupReal(kSetupSQPAV, v) ? v : 0.0;
    unitFactor = getSetupReal(kSetupSFTMTCM, v) && v > 0.0 ? v : 1.0;
    storeyHeight = getStoreyHeightAtLevel(floorLevel);
    marcapiano = getStoreyMarcapianoAtLevel(floorLevel);
    chordLength = getPrintScaleFactor(0);
    maxWallDistance = getSetupReal(kSetupDISCMURO, v) ? v : 60.0;
    joinTolerance = wallJoinTolerance();
}

CFACCIATE::~CFACCIATE() { clear(); }

void CFACCIATE::clear()
{
    openings = freeAperturaTagList(openings);
    for (AperturaTag* t : nearbyOpenings_) freeAperturaTagList(t);
    nearbyOpenings_.clear();
    facades = freeFacciataList(facades);
    secondFacades = freeFacciataList(secondFacades);
    holding = freeFacciataList(holding);
    freeFacciataSegments(pendingLines);
    pendingLines = nullptr;
    freeFacciataArcs(pendingArcs);
    pendingArcs = nullptr;
    visited = freeVisitedFacadeList(visited);
    index_.reset();
    pillarNames_.clear();
    pillarsKnown_ = false;
    built_ = PlanBox{};
    aroundStraightFace_ = false;
}

// ---- reading openings ------------------------------------------------------------------------

namespace {

// Every entity carrying the application (or either of two).
template <class Fn>
void forEachEntityWithApp(const char* app, Fn&& fn, const char* orApp = nullptr)
{
    resbuf* filter = orApp ? odutBuildList(-4, "<OR", -3, 1001, app, -3, 1001, orApp, -4, "OR>", RTNONE)
                           : odutBuildList(-3, 1001, app, RTNONE);
    ads_name ss;
    const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (st == RTNORM) forEachInSelectionAndFree(ss, fn);
}

} // namespace

void CFACCIATE::readOpenings(bool allLevels)
{
    AperturaTag* tail = openings;
    while (tail && tail->next) tail = tail->next;
    // One pass over the drawing finds the pillars too: they are kept for the pillar step.
    pillarNames_.clear();
    forEachEntityWithApp(
        kAperturaApp,
        [&](const ads_name e) {
            AperturaTag* t = readAperturaTag(e);
            if (!t) { // a pillar, or an opening whose xdata cannot be read (skipped)
                pillarNames_.push_back({e[0], e[1]});
                return;
            }
            if (!allLevels && std::fabs(t->level - floorLevel) > kGeomEpsilon) {
                freeAperturaTagList(t);
                return;
            }
            (tail ? tail->next : openings) = t;
            tail = t;
        },
        kPilastroApp);
    pillarsKnown_ = true;
}

// ---- chaining straight facades ---------------------------------------------------------------

// The pending LINE faces and the openings' point pairs, by their points.
class PendingIndex {
public:
    PendingIndex(FacciataSegment* head, AperturaTag* tags, double cell) : ends(cell), pairs(cell)
    {
        for (FacciataSegment* s = head; s; s = s->next) {
            const int id = static_cast<int>(faces.size());
            faces.push_back(s);
            ends.insert(id, s->start);
            ends.insert(id, s->end);
        }
        alive.assign(faces.size(), 1);
        for (AperturaTag* t = tags; t; t = t->next) {
            if (t->kind != kAperturaStraight && t->kind != kAperturaCorner) continue;
            const int id = static_cast<int>(tags_.size());
            tags_.push_back(t);
            for (const GeomPoint* p : points(t))
                if (p) pairs.insert(id, *p);
        }
        onSegment.build(
            static_cast<int>(tags_.size()) * 6,
            [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
                const GeomPoint* p = points(tags_[i / 6])[i % 6];
                if (!p) return false;
                a = b = p;
                return true;
            },
            gTolerance * 2.0);
    }
    static std::array<const GeomPoint*, 6> points(const AperturaTag* t)
    {
        if (t->kind == kAperturaCorner) return {&t->A, &t->B, &t->C, &t->D, &t->E, &t->F};
        return {&t->A, &t->B, &t->C, &t->D, nullptr, nullptr};
    }
    std::vector<FacciataSegment*> faces;
    std::vector<char> alive;
    std::vector<AperturaTag*> tags_;
    PointHash ends, pairs;
    SegmentIndex onSegment;
    std::vector<int> scratch;
};

void CFACCIATE::chainStraight(Facciata* f, FacciataSegment* first, bool allLevels, PendingIndex& px)
{
    first->next = nullptr;
    f->faces = first;
    f->first = first->start;
    f->second = first->end;
    FacciataSegment* tail = first;

    auto onLevel = [&](const AperturaTag* t) { return !allLevels || std::fabs(t->level - floorLevel) <= kGeomEpsilon; };

    for (int side = 0; side < 2; ++side) {
        const bool atStart = side == 0;
        for (;;) {
            GeomPoint& end = atStart ? f->first : f->second;   // the end that grows
            GeomPoint& other = atStart ? f->second : f->first; // the fixed one
            // (a) the first pending face, in list order, continuing the facade at this end.
            bool added = false;
            px.ends.near(end, gTolerance * 2.0, px.scratch);
            for (int id : px.scratch) {
                if (!px.alive[id]) continue;
                FacciataSegment* s = px.faces[id];
                GeomPoint c = s->start;
                GeomPoint d = s->end;
                if (!isCollinearContinuation(other, end, c, d, joinTolerance, 0)) continue;
                // c touches; faces run from the facade start toward its end.
                if (atStart) {
                    s->start = d;
                    s->end = c;
                    s->next = f->faces;
                    f->faces = s;
                    f->first = d;
                } else {
                    s->start = c;
                    s->end = d;
                    s->next = nullptr;
                    tail->next = s;
                    tail = s;
                    f->second = d;
                }
                px.alive[id] = 0;
                added = true;
                break;
            }
            // (b) then the first opening, in list order, whose jamb pair continues it.
            bool stop = false, bridged = false;
            px.pairs.near(end, gTolerance * 2.0, px.scratch);
            for (int id : px.scratch) {
                AperturaTag* t = px.tags_[id];
                if (isLinked(f, t) || !onLevel(t)) continue;
                GeomPoint* tried[4][2];
                int n = 0;
                if (t->kind == kAperturaCorner) {
                    GeomPoint* p[4][2] = {{&t->A, &t->B}, {&t->C, &t->B}, {&t->D, &t->E}, {&t->F, &t->E}};
                    std::memcpy(tried, p, sizeof p);
                    n = 4;
                } else if (atStart) {
                    GeomPoint* p[2][2] = {{&t->B, &t->A}, {&t->D, &t->C}};
                    std::memcpy(tried, p, sizeof p);
                    n = 2;
                } else {
                    GeomPoint* p[2][2] = {{&t->A, &t->B}, {&t->C, &t->D}};
                    std::memcpy(tried, p, sizeof p);
                    n = 2;
                }
                for (int k = 0; k < n; ++k)
                    if (isCollinearContinuation(other, end, *tried[k][0], *tried[k][1], joinTolerance, 1)) {
                        end = *tried[k][1];
                        linkOpening(f, t);
                        bridged = true;
                        stop = t->kind == kAperturaCorner;
                        break;
                    }
                if (bridged) break;
            }
            if (stop) break;
            if (!added && !bridged) break;
        }
    }

    // Further openings lying on the final facade.
    auto on = [&](const GeomPoint& p) {
        return allLevels ? isPointOnSegment2d(p, f->first, f->second, gTolerance) != 0
                         : isPointOnSegment(p, f->first, f->second) != 0;
    };
    px.onSegment.along(f->first, f->second, px.scratch);
    int lastTag = -1;
    for (int id : px.scratch) {
        const int tagId = id / 6;
        if (tagId == lastTag) continue;
        lastTag = tagId;
        AperturaTag* t = px.tags_[tagId];
        if (isLinked(f, t)) continue;
        const bool lies = t->kind == kAperturaCorner
                              ? (on(t->A) && on(t->B)) || (on(t->B) && on(t->C)) || (on(t->D) && on(t->E)) ||
                                    (on(t->E) && on(t->F))
                              : (on(t->A) && on(t->B)) || (on(t->C) && on(t->D));
        if (lies) linkOpening(f, t);
    }

    double lean = 0.0;
    for (FacciataSegment* s = f->faces; s; s = s->next) {
        if (s->auto3dType > 0) f->auto3dType = s->auto3dType;
        const double l = leanOf(s->taper, storeyHeight);
        if (std::fabs(l) > std::fabs(lean)) lean = l;
    }
    f->lean = lean;
}

// ---- arc facades -----------------------------------------------------------------------------

namespace {

bool sameAngle(double a, double b)
{
    return std::fabs(std::cos(a) - std::cos(b)) <= gTolerance && std::fabs(std::sin(a) - std::sin(b)) <= gTolerance;
}

bool angleWithin(double a, double start, double end)
{
    const double sweep = getCcwSweep(start, end);
    const double at = getCcwSweep(start, a);
    return at <= sweep + kGeomEpsilon || sameAngle(a, start);
}

struct ArcPending {
    std::vector<FacciataArc*> arcs;
    std::vector<char> alive;
    PointHash centres{1.0};
    std::vector<int> scratch;
};

} // namespace

void CFACCIATE::buildArcFacades(FacciataArc* only, Facciata** onlyResult, AperturaTag* tags)
{
    ArcPending ap;
    ap.centres.reset(std::max(joinTolerance * 2.0, 1e-6));
    for (FacciataArc* a = pendingArcs; a; a = a->next) {
        ap.centres.insert(static_cast<int>(ap.arcs.size()), a->arc.center);
        ap.arcs.push_back(a);
    }
    ap.alive.assign(ap.arcs.size(), 1);
    std::vector<AperturaTag*> arcTags;
    for (AperturaTag* t = tags; t; t = t->next)
        if (t->kind == kAperturaArc) arcTags.push_back(t);

    auto candidates = [&](const GeomPoint& centre) {
        ap.centres.near(centre, gTolerance * 2.0, ap.scratch);
        std::vector<int> out;
        for (int id : ap.scratch)
            if (ap.alive[id] && arePointsCoincident(ap.arcs[id]->arc.center, centre, 1)) out.push_back(id);
        return out;
    };

    // An arc opening not yet linked, centred on the facade, on its radius or on the other face.
    auto onThisArc = [&](const AperturaTag* t, const Facciata* f) {
        if (isLinked(f, t) || !arePointsCoincident(t->insertion, f->first, 1)) return false;
        return std::fabs(t->radius - f->second[0]) <= joinTolerance ||
               std::fabs(t->radius + t->value6 - f->second[0]) <= joinTolerance;
    };

    // From one arc: its neighbours on the circle and the openings between them.
    auto grow = [&](int firstId) {
        auto* f = new Facciata();
        f->kind = FacadeKind::kArc;
        FacciataArc* a = ap.arcs[firstId];
        ap.alive[firstId] = 0;
        a->next = nullptr;
        f->arcs = a;
        f->first = a->arc.center;
        f->second[0] = a->arc.radius;
        f->second[1] = a->arc.startAngle;
        f->second[2] = a->arc.endAngle;
        FacciataArc* tail = a;
        for (bool added = true; added;) {
            added = false;
            for (int id : candidates(f->first)) {
                FacciataArc* c = ap.arcs[id];
                if (std::fabs(c->arc.radius - f->second[0]) > joinTolerance) continue;
                if (sameAngle(c->arc.startAngle, f->second[2])) {
                    c->next = nullptr;
                    tail->next = c;
                    tail = c;
                    f->second[2] = c->arc.endAngle;
                } else if (sameAngle(c->arc.endAngle, f->second[1])) {
                    c->next = f->arcs;
                    f->arcs = c;
                    f->second[1] = c->arc.startAngle;
                } else {
                    continue;
                }
                ap.alive[id] = 0;
                added = true;
            }
            for (AperturaTag* t : arcTags) {
                if (!onThisArc(t, f)) continue;
                if (sameAngle(t->startAngle, f->second[2])) {
                    f->second[2] = t->endAngle;
                } else if (sameAngle(t->endAngle, f->second[1])) {
                    f->second[1] = t->startAngle;
                } else {
                    continue;
                }
                linkOpening(f, t);
                added = true;
            }
        }
        for (AperturaTag* t : arcTags) {
            if (!onThisArc(t, f)) continue;
            if (angleWithin(getAngle2d(f->first, t->C), f->second[1], f->second[2]) &&
                angleWithin(getAngle2d(f->first, t->D), f->second[1], f->second[2]))
                linkOpening(f, t);
        }
        for (FacciataArc* c = f->arcs; c; c = c->next)
            if (c->auto3dType > 0) f->auto3dType = c->auto3dType;
        return f;
    };

    auto overlaps = [](double s1, double e1, double s2, double e2) {
        return angleWithin(s2, s1, e1) || angleWithin(e2, s1, e1) || angleWithin(s1, s2, e2) ||
               angleWithin(e1, s2, e2);
    };

    auto buildFrom = [&](int id, Facciata** opposite) {
        Facciata* f = grow(id);
        int chosen = -1;
        double chosenDiff = 0.0;
        for (int c : candidates(f->first)) {
            const FacciataArc* a = ap.arcs[c];
            if (!overlaps(f->second[1], f->second[2], a->arc.startAngle, a->arc.endAngle)) continue;
            const double diff = a->arc.radius - f->second[0];
            if (chosen < 0 || (std::fabs(diff) < std::fabs(chosenDiff) && std::fabs(chosenDiff) > gTolerance)) {
                chosen = c;
                chosenDiff = diff;
            }
        }
        *opposite = chosen >= 0 ? grow(chosen) : nullptr;
        return f;
    };

    if (only) {
        int id = -1;
        for (size_t i = 0; i < ap.arcs.size(); ++i)
            if (ap.arcs[i] == only) id = static_cast<int>(i);
        if (id >= 0) {
            Facciata* opposite = nullptr;
            *onlyResult = buildFrom(id, &opposite);
            if (opposite) {
                opposite->next = facades;
                facades = opposite;
            }
        }
    } else {
        for (size_t i = 0; i < ap.arcs.size(); ++i) {
            if (!ap.alive[i]) continue;
            Facciata* opposite = nullptr;
            Facciata* f = buildFrom(static_cast<int>(i), &opposite);
            f->next = facades;
            facades = f;
            if (opposite) {
                opposite->next = facades;
                facades = opposite;
            }
        }
    }
    // What was not used stays pending.
    pendingArcs = relinkAlive(ap.arcs, ap.alive);
}

namespace {

StringListNode* copyStrings(const StringListNode* head)
{
    StringListNode* out = nullptr;
    for (; head; head = head->next) out = appendStringNode(head->text, out, head->value);
    return out;
}

FacciataSegment* copySegment(const FacciataSegment& s)
{
    auto* c = new FacciataSegment();
    c->start = s.start;
    c->end = s.end;
    c->edgeVisibility = s.edgeVisibility;
    c->top = s.top;
    c->bottom = s.bottom;
    c->keepHeight = s.keepHeight;
    c->wallType = s.wallType;
    c->externalSide = s.externalSide;
    c->taper = s.taper;
    c->entity[0] = s.entity[0];
    c->entity[1] = s.entity[1];
    c->wallLayerIndex = s.wallLayerIndex;
    c->upperLimit = s.upperLimit;
    c->lowerLimit = s.lowerLimit;
    c->upperLimitFlag = s.upperLimitFlag;
    c->lowerLimitFlag = s.lowerLimitFlag;
    c->upperHandles = copyStrings(s.upperHandles);
    c->lowerHandles = copyStrings(s.lowerHandles);
    c->auto3dType = s.auto3dType;
    c->wallId = s.wallId;
    return c;
}

} // namespace

namespace {

bool sameLevel(const WallFaceLevel& a, const WallFaceLevel& b)
{
    return a.floorLevel == b.floorLevel && a.storeyHeight == b.storeyHeight && a.edgeVisibility == b.edgeVisibility &&
           a.wallLayers == b.wallLayers;
}

// The LINE face records read for the graphs around single faces, by entity, for one storey at a
// time: a record is read again only after its entity changed (a renamed layer, or another
// storey, forgets them all), so the faces of a long row are not read again for each door.
class FaceRecordMemo final : public EntityChangeWatch {
public:
    explicit FaceRecordMemo(OdDbDatabase* db) : EntityChangeWatch(db) {}
    bool fillsWhenMade() const override { return false; }
    // A record holds the index of its layer among the wall layers: a layer renamed forgets them
    // all (a layer's other settings, which the 3-D model sets again and again, do not).
    void objectModified(const OdDbDatabase* db, const OdDbObject* o) override
    {
        EntityChangeWatch::objectModified(db, o);
        if (!o->isKindOf(OdDbLayerTableRecord::desc())) return;
        const std::string& name = static_cast<const OdDbLayerTableRecord*>(o)->getName();
        // A layer not named before is new: no record is on it.
        auto [it, fresh] = layerNames_.try_emplace(o->objectId(), name);
        if (!fresh && it->second != name) records.clear();
        it->second = name;
    }
    // Ready for the storey: what changed since is forgotten.
    void prepare(const WallFaceLevel& level)
    {
        if (!known_) {
            // The names the records were read under.
            OdDbObjectPointer<OdDbLayerTable> table(database()->getLayerTableId(), OdDb::kForRead);
            if (table.object())
                for (const OdDbObjectId& id : table->recordIds()) {
                    OdDbObjectPointer<OdDbLayerTableRecord> layer(id, OdDb::kForRead);
                    if (layer.object()) layerNames_[id] = layer->getName();
                }
        }
        if (!known_ || !sameLevel(level, level_)) {
            records.clear();
            places.clear();
        }
        level_ = level;
        known_ = true;
        for (const OdDbObjectId& id : takeChanged()) {
            ads_name e;
            if (gcdbGetAdsName(e, id) == eOk) records.erase({e[0], e[1]});
        }
    }
    // null: read, and no face.
    std::unordered_map<std::pair<int64_t, int64_t>, std::unique_ptr<FacciataSegment>, EntityNameHash> records;
    // The last facades found from one face, with everything their chains looked at: the place
    // a facade of a face lying along one of them is read over first.
    struct Place {
        GeomPoint first, second;
        PlanBox seen;
    };
    std::vector<Place> places;

private:
    WallFaceLevel level_;
    bool known_ = false;
    std::unordered_map<OdDbObjectId, std::string> layerNames_;
};

EntityWatches<FaceRecordMemo>& faceRecordMemos()
{
    static EntityWatches<FaceRecordMemo> all;
    return all;
}

} // namespace

// The LINE faces of a place widened round by round: each face is read from the drawing once,
// and every round's list is what one read of the whole place gives (faces in front, in the
// reverse of the names' order). The graph writes nothing while it reads but the zero-length
// lines it clears, which are read once.
class FacadeFaceReads {
public:
    explicit FacadeFaceReads(double level) : level_(level)
    {
        if (OdDbDatabase* db = getWorkingDatabase()) {
            memo_ = &faceRecordMemos().of(db);
            memo_->prepare(wallFaceLevel(level));
        }
    }
    FacciataSegment* pending(const EntityNames& names)
    {
        auto& read = memo_ ? memo_->records : own_;
        EntityNames fresh;
        for (const auto& n : names)
            if (read.emplace(n, nullptr).second) fresh.push_back(n);
        for (FacciataSegment* r = readLineFacesOf(fresh, level_, WallFaceReader::kGraph); r;) {
            FacciataSegment* next = r->next;
            r->next = nullptr;
            read[{r->entity[0], r->entity[1]}].reset(r);
            r = next;
        }
        FacciataSegment* head = nullptr;
        for (const auto& n : names)
            if (const FacciataSegment* r = read[n].get()) {
                FacciataSegment* c = copySegment(*r);
                c->next = head;
                head = c;
            }
        return head;
    }
    // Where a facade along the face p-q was last found (empty when none is known). Only a
    // first place to read: the chain's result is the same over any place holding all it looks
    // at, so one that no longer fits the row costs a wider read or another round, no more.
    PlanBox lastPlaceAlong(const GeomPoint& p, const GeomPoint& q) const
    {
        if (memo_)
            for (auto k = memo_->places.rbegin(); k != memo_->places.rend(); ++k) // the latest first
                if (isPointOnSegment2d(p, k->first, k->second, gTolerance) &&
                    isPointOnSegment2d(q, k->first, k->second, gTolerance))
                    return k->seen;
        return PlanBox{};
    }
    void keepPlace(const Facciata& f, const PlanBox& seen)
    {
        if (!memo_) return;
        auto& places = memo_->places;
        std::erase_if(places, [&](const FaceRecordMemo::Place& k) { return k.first == f.first && k.second == f.second; });
        // The facades of a wall's two faces and of those at its ends and across: a few.
        if (places.size() >= 8) places.erase(places.begin());
        places.push_back({f.first, f.second, seen});
    }

private:
    double level_;
    FaceRecordMemo* memo_ = nullptr;
    std::unordered_map<std::pair<int64_t, int64_t>, std::unique_ptr<FacciataSegment>, EntityNameHash> own_;
};

// ---- building ---------------------------------------------------------------------------------

void CFACCIATE::buildFromWallLines(bool linesOnly, bool allLevels)
{
    // A second build starts from an empty graph instead of appending a copy of every facade.
    clear();
    pendingLines = readLineFaces(floorLevel, WallFaceReader::kGraph);
    readOpenings(allLevels);
    chainPendingLines(allLevels);
    if (!linesOnly) {
        pendingArcs = readArcFaces(floorLevel);
        buildArcFacades(nullptr, nullptr, openings);
    }
    index_.reset();
}

void CFACCIATE::chainPendingLines(bool allLevels)
{
    PendingIndex px(pendingLines, openings, endPointCell());
    for (size_t i = 0; i < px.faces.size(); ++i) {
        if (!px.alive[i]) continue;
        px.alive[i] = 0;
        auto* f = new Facciata();
        f->kind = FacadeKind::kStraight;
        chainStraight(f, px.faces[i], allLevels, px);
        f->next = facades;
        facades = f;
    }
    pendingLines = nullptr;
}

void CFACCIATE::buildWithin(const PlanBox& box)
{
    clear();
    const EntityNames lines = wallLinesNear(floorLevel, box);
    pendingLines = reads_ ? reads_->pending(lines) : readLineFacesOf(lines, floorLevel, WallFaceReader::kGraph);
    AperturaTag* tail = nullptr;
    for (const auto& [n0, n1] : openingObjectsNear(box)) {
        const ads_name e{n0, n1};
        AperturaTag* t = readAperturaTag(e);
        if (!t) { // as readOpenings: a pillar, or an opening whose xdata cannot be read
            pillarNames_.push_back({n0, n1});
            continue;
        }
        (tail ? tail->next : openings) = t;
        tail = t;
    }
    pillarsKnown_ = true;
    chainPendingLines(true);
    pendingArcs = readArcFacesOf(wallArcsCentredNear(floorLevel, box), floorLevel);
    buildArcFacades(nullptr, nullptr, openings);
    index_.reset();
}

namespace {

bool linePointsOf(const ads_name e, double* p, double* q)
{
    OdRbList list(gcdbEntGet(e));
    const resbuf* a = nullptr;
    const resbuf* b = nullptr;
    bool isLine = false;
    for (const resbuf* r = list.get(); r; r = r->rbnext) {
        if (r->restype == 0 && r->resval.rstring) isLine = std::strcmp(r->resval.rstring, "LINE") == 0;
        if (r->restype == 10 && !a) a = r;
        if (r->restype == 11 && !b) b = r;
    }
    if (!isLine || !a || !b) return false;
    copyPoint(p, a->resval.rpoint);
    copyPoint(q, b->resval.rpoint);
    return true;
}

// Every point a chain step compared or may compare: the ends it reached, its faces' ends and
// its openings' points, with the reach of the final segment for the openings lying on it.
PlanBox visitedBox(const Facciata* f)
{
    PlanBox seen;
    seen.add(f->first);
    seen.add(f->second);
    for (const FacciataSegment* s = f->faces; s; s = s->next) {
        seen.add(s->start);
        seen.add(s->end);
    }
    for (const AperturaLink* l = f->openings; l; l = l->next)
        for (const GeomPoint* p : PendingIndex::points(l->tag))
            if (p) seen.add(*p);
    seen.grow(planReach(getDistance3d(f->first, f->second)) + 4.0 * gTolerance);
    return seen;
}

} // namespace

AperturaTag* CFACCIATE::readOpeningsNear(const PlanBox& box)
{
    AperturaTag* head = nullptr;
    AperturaTag* tail = nullptr;
    for (const auto& [n0, n1] : openingObjectsNear(box)) {
        ads_name e{n0, n1};
        AperturaTag* t = readAperturaTag(e);
        if (!t) continue; // a pillar, or an opening whose xdata cannot be read
        if (std::fabs(t->level - floorLevel) > kGeomEpsilon) {
            freeAperturaTagList(t);
            continue;
        }
        (tail ? tail->next : head) = t;
        tail = t;
    }
    return head;
}

namespace {

// The openings of the places a facade is read over round by round, each read once: a round's
// list threads the records of its place in drawing order (the list before it is done with).
class OpeningReads {
public:
    explicit OpeningReads(double level) : level_(level) {}
    ~OpeningReads()
    {
        for (auto& [name, t] : read_)
            if (t) delete t;
    }
    OpeningReads(const OpeningReads&) = delete;
    OpeningReads& operator=(const OpeningReads&) = delete;
    AperturaTag* list(const PlanBox& box)
    {
        AperturaTag* head = nullptr;
        AperturaTag* tail = nullptr;
        for (const auto& [n0, n1] : openingObjectsNear(box)) {
            auto [it, fresh] = read_.try_emplace({n0, n1}, nullptr);
            if (fresh) {
                const ads_name e{n0, n1};
                AperturaTag* t = readAperturaTag(e); // null for a pillar, or unreadable xdata
                if (t && std::fabs(t->level - level_) > kGeomEpsilon) t = freeAperturaTagList(t);
                it->second = t;
            }
            if (AperturaTag* t = it->second) {
                t->next = nullptr;
                (tail ? tail->next : head) = t;
                tail = t;
            }
        }
        last_ = head;
        return head;
    }
    // The last list, given away; the other records go with this.
    AperturaTag* release()
    {
        std::unordered_set<const AperturaTag*> kept;
        for (const AperturaTag* t = last_; t; t = t->next) kept.insert(t);
        for (auto& [name, r] : read_)
            if (kept.count(r)) r = nullptr;
        AperturaTag* l = last_;
        last_ = nullptr;
        return l;
    }

private:
    double level_;
    AperturaTag* last_ = nullptr;
    std::unordered_map<std::pair<int64_t, int64_t>, AperturaTag*, EntityNameHash> read_;
};

} // namespace

Facciata* CFACCIATE::buildFacadeOfLine(const ads_name line)
{
    freeFacciataSegments(pendingLines);
    pendingLines = nullptr;
    GeomPoint p, q;
    if (!linePointsOf(line, p.data(), q.data())) return nullptr;
    // The faces and openings around the line, read again over a wider place while the facade
    // reaches the border of what was read: the chain then sees what a storey-wide read gives it.
    PlanBox box;
    box.add(p);
    box.add(q);
    box.grow(planReach(getDistance3d(p, q)) + 4.0 * gTolerance);
    FacadeFaceReads own(floorLevel);
    FacadeFaceReads& reads = reads_ ? *reads_ : own;
    box.add(reads.lastPlaceAlong(p, q));
    // The openings of the last place read stay with the graph: the facade's links point there.
    OpeningReads nearby(floorLevel);
    struct Keep {
        OpeningReads& reads;
        std::vector<AperturaTag*>& into;
        ~Keep()
        {
            if (AperturaTag* l = reads.release()) into.push_back(l);
        }
    } keep{nearby, nearbyOpenings_};
    for (;;) {
        pendingLines = reads.pending(wallLinesNear(floorLevel, box));
        AperturaTag* tags = openings ? openings : nearby.list(box);
        PendingIndex px(pendingLines, tags, endPointCell());
        int id = -1;
        for (size_t i = 0; i < px.faces.size(); ++i)
            if (sameEntity(px.faces[i]->entity, line)) id = static_cast<int>(i);
        if (id < 0) return nullptr;
        px.alive[id] = 0;
        auto* f = new Facciata();
        chainStraight(f, px.faces[id], false, px);
        // The faces not chained stay pending, in their order.
        pendingLines = relinkAlive(px.faces, px.alive);
        const PlanBox seen = visitedBox(f);
        if (box.contains(seen)) {
            reads.keepPlace(*f, seen);
            return f;
        }
        freeFacciataSegments(pendingLines);
        pendingLines = nullptr;
        const PlanBox read = box;
        box.add(seen);
        // Farther only along the facade, past each end that met the border of the place read
        // twice as far as the facade runs: a row of faces is read along its length, never
        // across the storey it crosses, in few rounds. Across, as wide as the reach of a facade
        // filling the place: one that runs to the row's ends in this round needs no further
        // round for its wider reach alone.
        const double length = getDistance3d(f->first, f->second);
        if (length > 0.0) {
            const double k = 2.0 * (length + 1.0) / length;
            for (const auto& [from, to] : {std::pair{f->second, f->first}, std::pair{f->first, f->second}}) {
                PlanBox end;
                end.add(to);
                end.grow(planReach(length) + 4.0 * gTolerance);
                if (!read.contains(end)) box.add(GeomPoint{to[0] + (to[0] - from[0]) * k, to[1] + (to[1] - from[1]) * k, 0.0});
            }
            box.grow(planReach(std::hypot(box.x1 - box.x0, box.y1 - box.y0)) + 4.0 * gTolerance);
        } else {
            box.grow(1.0);
        }
        freeFacciataList(f);
    }
}

Facciata* CFACCIATE::buildFacadeOfArc(const ads_name arc)
{
    freeFacciataArcs(pendingArcs);
    pendingArcs = nullptr;
    ArcRecord a;
    if (!readArcEntity(arc, &a)) return nullptr;
    const GeomPoint& centre = a.center;
    // An arc facade joins only arcs and openings about its centre (each within the tolerance of
    // the arc it grows from): what lies there is what a storey-wide read gives it.
    PlanBox box;
    box.add(centre);
    box.grow(planReach(0.0) + 4.0 * gTolerance);
    pendingArcs = readArcFacesOf(wallArcsCentredNear(floorLevel, box), floorLevel);
    AperturaTag* tags = openings;
    if (!tags) {
        tags = readOpeningsNear(box);
        nearbyOpenings_.push_back(tags);
    }
    FacciataArc* found = nullptr;
    for (FacciataArc* a = pendingArcs; a; a = a->next)
        if (sameEntity(a->entity, arc)) found = a;
    if (!found) return nullptr;
    Facciata* result = nullptr;
    buildArcFacades(found, &result, tags);
    index_.reset();
    return result;
}

Facciata* CFACCIATE::findFacadeOfEntity(const ads_name entity) const
{
    for (Facciata* f = facades; f; f = f->next) {
        for (const FacciataSegment* s = f->faces; s; s = s->next)
            if (sameEntity(s->entity, entity)) return f;
        for (const FacciataArc* a = f->arcs; a; a = a->next)
            if (sameEntity(a->entity, entity)) return f;
    }
    return nullptr;
}

// ---- pillars ----------------------------------------------------------------------------------

namespace {

// Puts face s (near point c, far point d) at one end of f, oriented along f; f's end moves to d.
void mergeSegmentInto(Facciata* f, FacciataSegment* s, const GeomPoint& c, const GeomPoint& d, bool atEnd)
{
    if (!s) return;
    s->next = nullptr;
    if (atEnd) {
        s->start = c;
        s->end = d;
        FacciataSegment* t = f->faces;
        while (t && t->next) t = t->next;
        (t ? t->next : f->faces) = s;
        f->second = d;
    } else {
        s->start = d;
        s->end = c;
        s->next = f->faces;
        f->faces = s;
        f->first = d;
    }
}

using PillarRing = std::vector<GeomPoint>;
using OutlinePiece = std::pair<GeomPoint, GeomPoint>;

// A straight facade that ends on a pillar's outline.
struct Contact {
    Facciata* facade;
    GeomPoint p, q; // on the outline, the other end
    double at = 0.0;   // position along the outline (edge index + fraction)
    int pair = -1;
};

// Position of a point along a closed outline of n vertices; -1 when it lies on no edge.
double outlinePosition(const PillarRing& ring, const GeomPoint& p, double tol)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const GeomPoint& a = ring[i];
        const GeomPoint& b = ring[(i + 1) % n];
        if (isPointOnSegment2d(p, a, b, tol)) {
            const double l = getDistance2d(a, b);
            return static_cast<double>(i) + (l > 0 ? getDistance2d(a, p) / l : 0.0);
        }
    }
    return -1.0;
}

// The pillar's outline at its own level without repeated corners; empty when the pillar stands
// on another floor level or has no area.
PillarRing readPillarRing(const ads_name pillar, double floorLevel)
{
    PillarRing ring;
    double level = 0.0;
    bool known = false;
    VertexNode* outline = readPilastroOutline(pillar, &level, &known);
    if (!outline) return ring;
    if (!known) level = outline->z;
    if (std::fabs(level - floorLevel) > gTolerance) {
        freeVertexList(outline);
        return ring;
    }
    for (VertexNode* v = outline; v; v = v->next)
        if (ring.empty() || !arePointsCoincident(ring.back(), v->pt, 0)) ring.push_back({v->x, v->y, level});
    freeVertexList(outline);
    if (ring.size() > 1 && arePointsCoincident(ring.front(), ring.back(), 0)) ring.pop_back();
    if (ring.size() < 3) ring.clear();
    return ring;
}

// The straight facades that end on the outline (within tol), in the graph's list order.
std::vector<Contact> findContacts(const PillarRing& ring, FacadeIndex& ix, double tol)
{
    GeomPoint lo{ring[0][0], ring[0][1], 0}, hi{ring[0][0], ring[0][1], 0};
    for (const GeomPoint& p : ring) {
        lo[0] = std::min(lo[0], p[0]);
        lo[1] = std::min(lo[1], p[1]);
        hi[0] = std::max(hi[0], p[0]);
        hi[1] = std::max(hi[1], p[1]);
    }
    const GeomPoint centre{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0};
    ix.segments.around(centre, getDistance2d(lo, hi) / 2 + tol, ix.scratch);
    std::vector<Contact> contacts;
    for (int id : ix.scratch) {
        Facciata* f = ix.list[id];
        if (!f->straight()) continue;
        const double ps = outlinePosition(ring, f->first, tol), pe = outlinePosition(ring, f->second, tol);
        if (ps < 0 && pe < 0) continue;
        Contact c{f, {}, {}};
        // The first edge in outline order decides which end touches.
        const bool startFirst = ps >= 0 && (pe < 0 || std::floor(ps) <= std::floor(pe));
        c.p = startFirst ? f->first : f->second;
        c.q = startFirst ? f->second : f->first;
        c.at = startFirst ? ps : pe;
        contacts.push_back(c);
    }
    return contacts;
}

// Pairs the two faces of each wall that ends on the pillar: both leave the outline in nearly
// the same direction; of the candidates the one nearest across the wall wins.
void pairWallFaces(std::vector<Contact>& contacts)
{
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (contacts[i].pair >= 0) continue;
        int chosen = -1;
        GeomPoint chosenFoot{};
        for (size_t j = i + 1; j < contacts.size(); ++j) {
            if (contacts[j].pair >= 0) continue;
            double sn, cs;
            angleBetween(contacts[i].p, contacts[i].q, contacts[j].p, contacts[j].q, sn, cs);
            if (!(std::fabs(sn) < kSameWallSine && cs > kSameWallCosine)) continue;
            const GeomPoint foot = projectPointOnLine2d(contacts[j].p, contacts[i].p, contacts[i].q);
            if (chosen < 0 || getDistance2d(chosenFoot, foot) > getDistance2d(contacts[j].p, foot)) {
                chosen = static_cast<int>(j);
                chosenFoot = foot;
            }
        }
        if (chosen >= 0) {
            contacts[i].pair = chosen;
            contacts[chosen].pair = static_cast<int>(i);
        }
    }
}

// The pieces of the outline from contact a forward to contact b, those of no length left out.
std::vector<OutlinePiece> outlineStretch(const PillarRing& ring, const Contact& a, const Contact& b)
{
    const size_t n = ring.size();
    std::vector<OutlinePiece> pieces;
    auto put = [&](const GeomPoint& p, const GeomPoint& q) {
        if (getDistance2d(p, q) > gTolerance) pieces.push_back({p, q});
    };
    const int ea = static_cast<int>(std::floor(a.at)) % static_cast<int>(n);
    const int eb = static_cast<int>(std::floor(b.at)) % static_cast<int>(n);
    if (ea == eb && b.at >= a.at) {
        put(a.p, b.p);
        return pieces;
    }
    put(a.p, ring[(ea + 1) % n]);
    for (int i = (ea + 1) % static_cast<int>(n); i != eb; i = (i + 1) % static_cast<int>(n))
        put(ring[i], ring[(i + 1) % n]);
    put(ring[eb], b.p);
    return pieces;
}

double piecesLength(const std::vector<OutlinePiece>& pieces)
{
    double l = 0;
    for (const auto& [p, q] : pieces) l += getDistance2d(p, q);
    return l;
}

// The stretches of the outline between consecutive contact points that are facades: a stretch
// between the two faces of one wall lies inside the wall, except that with only that pair on the
// pillar the shorter way round is the one inside.
std::vector<OutlinePiece> piecesOutsideWalls(const PillarRing& ring, const std::vector<Contact>& contacts)
{
    std::vector<int> byPos(contacts.size());
    for (size_t i = 0; i < byPos.size(); ++i) byPos[i] = static_cast<int>(i);
    std::stable_sort(byPos.begin(), byPos.end(), [&](int a, int b) { return contacts[a].at < contacts[b].at; });
    std::vector<OutlinePiece> outside;
    const size_t m = byPos.size();
    for (size_t k = 0; k < m; ++k) {
        const int ia = byPos[k], ib = byPos[(k + 1) % m];
        const auto pieces = outlineStretch(ring, contacts[ia], contacts[ib]);
        if (contacts[ia].pair == ib &&
            (m != 2 || piecesLength(pieces) <= piecesLength(outlineStretch(ring, contacts[ib], contacts[ia]))))
            continue;
        outside.insert(outside.end(), pieces.begin(), pieces.end());
    }
    return outside;
}

// A facade along one piece of a pillar's outline, with one face of the storey's default data.
Facciata* pillarFacade(const GeomPoint& a, const GeomPoint& b, const CFACCIATE& g)
{
    Facciata* f = newStraight(a, b);
    f->faces = defaultFace(a, b, g);
    return f;
}

// Merges the new pillar facades into the straight facades they continue in line; a piece that
// bridges two facades joins them into one. Pieces that continue nothing are appended.
class PillarMerge {
public:
    PillarMerge(Facciata* facades, double joinTolerance)
        : list_(facadeVector(facades)), dead_(list_.size(), 0), ends_(endPointCell()),
          joinTolerance_(joinTolerance)
    {
        for (size_t i = 0; i < list_.size(); ++i)
            if (list_[i]->straight()) {
                ends_.insert(static_cast<int>(i), list_[i]->first);
                ends_.insert(static_cast<int>(i), list_[i]->second);
            }
    }

    void add(Facciata* piece)
    {
        bool atEnd = false;
        const int into = mergeIntoContinued(piece, atEnd);
        if (into < 0) {
            append(piece);
            return;
        }
        freeFacciataList(piece);
        GeomPoint& at = atEnd ? list_[into]->second : list_[into]->first;
        absorbFacadeBeyond(into, atEnd);
        ends_.insert(into, at);
    }

    // The facades left, in their order.
    Facciata* facades() const
    {
        std::vector<Facciata*> live;
        for (size_t i = 0; i < list_.size(); ++i)
            if (!dead_[i]) live.push_back(list_[i]);
        return relink(live);
    }

private:
    // The facades with an end near a or b, by position.
    void around(const GeomPoint& a, const GeomPoint& b)
    {
        ends_.near(a, gTolerance * 2, near_);
        ends_.near(b, gTolerance * 2, more_);
        near_.insert(near_.end(), more_.begin(), more_.end());
        std::sort(near_.begin(), near_.end());
        near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
    }

    // Moves the piece's face onto the first facade it continues in line, at that facade's end
    // (atEnd) or start; the facade's position, or -1 when it continues none.
    int mergeIntoContinued(Facciata* piece, bool& atEnd)
    {
        around(piece->first, piece->second);
        for (int id : near_) {
            Facciata* f = list_[id];
            if (dead_[id] || !f->straight()) continue;
            GeomPoint c = piece->first, d = piece->second;
            if (isCollinearContinuation(f->first, f->second, c, d, joinTolerance_, 1)) {
                atEnd = true;
            } else {
                c = piece->first;
                d = piece->second;
                if (!isCollinearContinuation(f->second, f->first, c, d, joinTolerance_, 1)) continue;
            }
            ends_.erase(id, atEnd ? f->second : f->first);
            mergeSegmentInto(f, piece->faces, c, d, atEnd);
            piece->faces = nullptr;
            return id;
        }
        return -1;
    }

    void append(Facciata* piece)
    {
        const int id = static_cast<int>(list_.size());
        list_.push_back(piece);
        dead_.push_back(0);
        ends_.insert(id, piece->first);
        ends_.insert(id, piece->second);
    }

    // When the grown end of facade `into` now meets another facade in line, that one's faces
    // and openings join it and the other facade goes.
    void absorbFacadeBeyond(int into, bool atEnd)
    {
        Facciata* merged = list_[into];
        GeomPoint& at = atEnd ? merged->second : merged->first;
        const GeomPoint& from = atEnd ? merged->first : merged->second;
        ends_.near(at, gTolerance * 2, near_);
        int otherId = -1;
        for (int id : near_) {
            Facciata* f = list_[id];
            if (id == into || dead_[id] || !f->straight()) continue;
            GeomPoint c = f->first, d = f->second;
            if (isCollinearContinuation(from, at, c, d, joinTolerance_, 1)) {
                otherId = id;
                break;
            }
        }
        if (otherId < 0) return;
        Facciata* other = list_[otherId];
        // The faces of the second facade, in order going away from the joint.
        std::vector<FacciataSegment*> faces;
        for (FacciataSegment* s = other->faces; s; s = s->next) faces.push_back(s);
        const bool outward = arePointsCoincident(other->first, at, 1);
        if (!outward) std::reverse(faces.begin(), faces.end());
        const GeomPoint far = outward ? other->second : other->first;
        const GeomPoint joint = at;
        for (FacciataSegment* s : faces) {
            s->next = nullptr;
            const bool startNear = getDistance3d(s->start, joint) <= getDistance3d(s->end, joint);
            GeomPoint c = startNear ? s->start : s->end;
            GeomPoint d = startNear ? s->end : s->start;
            mergeSegmentInto(merged, s, c, d, atEnd);
        }
        at = far;
        for (AperturaLink* l = other->openings; l; l = l->next)
            if (!isLinked(merged, l->tag)) linkOpening(merged, l->tag);
        other->faces = nullptr;
        ends_.erase(otherId, other->first);
        ends_.erase(otherId, other->second);
        dead_[otherId] = 1;
        other->next = nullptr;
        freeFacciataList(other);
        list_[otherId] = nullptr;
    }

    std::vector<Facciata*> list_;
    std::vector<char> dead_;
    PointHash ends_;
    std::vector<int> near_, more_;
    double joinTolerance_;
};

} // namespace

void CFACCIATE::insertPilastroOutlines()
{
    std::vector<Facciata*> added, rings;
    auto eachPillar = [&](auto&& fn) {
        if (!pillarsKnown_) return forEachEntityWithApp(kPilastroApp, fn);
        for (const auto& n : pillarNames_) {
            const ads_name e{n[0], n[1]};
            fn(e);
        }
    };
    eachPillar([&](const ads_name e) {
        const PillarRing ring = readPillarRing(e, floorLevel);
        if (ring.empty()) return;
        std::vector<Contact> contacts = findContacts(ring, index(), kOnPillarOutline * gTolerance);
        if (contacts.size() < 2) {
            // A free pillar: a closed ring of facades of its own.
            for (size_t i = 0; i < ring.size(); ++i)
                rings.push_back(pillarFacade(ring[i], ring[(i + 1) % ring.size()], *this));
            return;
        }
        pairWallFaces(contacts);
        for (const auto& [p, q] : piecesOutsideWalls(ring, contacts)) added.push_back(pillarFacade(p, q, *this));
    });
    // Rings of free pillars go to the head of the list, each edge in turn.
    for (Facciata* f : rings) {
        f->next = facades;
        facades = f;
    }
    index_.reset();
    if (added.empty()) return;
    PillarMerge merge(facades, joinTolerance);
    for (Facciata* piece : added) merge.add(piece);
    facades = merge.facades();
    index_.reset();
}

// ---- T junctions -------------------------------------------------------------------------------

namespace {

// Cuts S at point x: the faces beyond the point go to the new piece, a straddling face is cut.
void moveFacesBeyond(Facciata* s, Facciata* piece, const GeomPoint& x)
{
    const double at = getDistance3d(s->first, x);
    FacciataSegment* prev = nullptr;
    FacciataSegment* f = s->faces;
    while (f && getDistance3d(s->first, f->end) <= at) {
        prev = f;
        f = f->next;
    }
    if (!f) return;
    (prev ? prev->next : s->faces) = nullptr;
    piece->faces = f;
    if (getDistance3d(s->first, f->start) < at - gTolerance) {
        auto* cut = new FacciataSegment();
        cut->start = f->start;
        cut->end = x;
        cut->top = f->top;
        cut->bottom = f->bottom;
        cut->edgeVisibility = f->edgeVisibility;
        cut->keepHeight = f->keepHeight;
        cut->wallType = f->wallType;
        cut->externalSide = f->externalSide;
        cut->wallLayerIndex = f->wallLayerIndex;
        (prev ? prev->next : s->faces) = cut;
        f->start = x;
    }
}

} // namespace

// The junction points found inside one facade when it is first examined, ordered along it,
// with the list position of the facade that ends there (start before end of one facade).
struct JunctionSet {
    struct Point {
        double t;     // distance from the facade's start
        long key;     // 2 x list position, + 1 for an end point
        GeomPoint p;
    };
    std::vector<Point> pts;
    std::vector<std::vector<int>> minAt; // sparse table of the smallest key over ranges

    void prepare()
    {
        std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.t < b.t; });
        const int n = static_cast<int>(pts.size());
        minAt.assign(1, std::vector<int>(n));
        for (int i = 0; i < n; ++i) minAt[0][i] = i;
        for (int k = 1; (1 << k) <= n; ++k) {
            minAt.emplace_back(n - (1 << k) + 1);
            for (int i = 0; i + (1 << k) <= n; ++i) {
                const int x = minAt[k - 1][i], y = minAt[k - 1][i + (1 << (k - 1))];
                minAt[k][i] = pts[x].key <= pts[y].key ? x : y;
            }
        }
    }
    int smallest(int lo, int hi) const // inclusive, lo <= hi
    {
        int k = 0;
        while ((2 << k) <= hi - lo + 1) ++k;
        const int x = minAt[k][lo], y = minAt[k][hi - (1 << k) + 1];
        return pts[x].key <= pts[y].key ? x : y;
    }
};

void CFACCIATE::splitFacadesAtJunctions()
{
    std::vector<Facciata*> list = facadeVector(facades);
    // End points in a segment grid so that the points inside one facade come out of one query.
    SegmentIndex pts;
    std::vector<std::pair<int, int>> endOf; // point id -> (facade id, 0 start / 1 end)
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->straight()) continue;
        endOf.push_back({static_cast<int>(i), 0});
        endOf.push_back({static_cast<int>(i), 1});
    }
    pts.build(
        static_cast<int>(endOf.size()),
        [&](int i, const GeomPoint*& a, const GeomPoint*& b) {
            a = b = endOf[i].second ? &list[endOf[i].first]->second : &list[endOf[i].first]->first;
            return true;
        },
        gTolerance * 2.0);
    // A piece made by a split keeps the junctions of its facade that lie beyond the split: the
    // piece is examined in its turn on those alone, which are the points strictly inside it.
    struct Pending {
        std::shared_ptr<JunctionSet> set;
        int lo = 0, hi = -1;
        bool none = false; // a piece beyond the last junction of its facade
    };
    std::vector<Pending> inherited(list.size());
    std::vector<int> found;
    for (size_t si = 0; si < list.size(); ++si) {
        Facciata* s = list[si];
        if (!s->straight()) continue;
        Pending work = inherited[si];
        if (work.none) continue;
        if (!work.set) {
            // First examination: every other straight facade with its start, or else its end,
            // strictly inside S.
            auto set = std::make_shared<JunctionSet>();
            pts.along(s->first, s->second, found);
            for (int pid : found) {
                const int fid = endOf[pid].first;
                Facciata* o = list[fid];
                if (o == s) continue;
                const GeomPoint& p = endOf[pid].second ? o->second : o->first;
                if (!isPointInsideSegment(p, s->first, s->second)) continue;
                JunctionSet::Point q{getDistance3d(s->first, p), 2L * fid + endOf[pid].second, {p[0], p[1], p[2]}};
                set->pts.push_back(q);
            }
            if (set->pts.empty()) continue;
            set->prepare();
            work = {set, 0, static_cast<int>(set->pts.size()) - 1};
        }
        const JunctionSet& js = *work.set;
        int lo = work.lo, hi = work.hi;
        while (lo <= hi) {
            const int m = js.smallest(lo, hi);
            const double tm = js.pts[m].t;
            GeomPoint x = js.pts[m].p;
            Facciata* piece = newStraight(x, s->second);
            piece->openings = copyLinks(s->openings);
            piece->auto3dType = s->auto3dType;
            piece->lean = s->lean;
            moveFacesBeyond(s, piece, x);
            s->second = x;
            // Points at the split itself lie inside neither part.
            int after = m + 1, before = m - 1;
            while (after <= hi && js.pts[after].t - tm <= gTolerance) ++after;
            while (before >= lo && tm - js.pts[before].t <= gTolerance) --before;
            list.push_back(piece);
            inherited.push_back(after <= hi ? Pending{work.set, after, hi, false} : Pending{nullptr, 0, -1, true});
            hi = before;
        }
    }
    facades = relink(list);
    index_.reset();
}

// ---- functional lines --------------------------------------------------------------------------

void CFACCIATE::addFunctionalLines()
{
    std::string layer = kFunctionalLayerBase;
    getStoreyLayerName(layer, floorLevel);
    // No such layer, no functional line: the scan of the drawing is spared.
    resbuf* rec = gcdbTblSearch("LAYER", layer.c_str(), 0);
    if (!rec) return;
    odutRelRb(rec);
    std::vector<Facciata*> fun;
    ads_name ss;
    if (selectAllOfTypeOnLayer("LINE", layer, false, ss, false))
        forEachInSelectionAndFree(ss, [&](const ads_name e) {
            double a[3], b[3];
            if (readLineEntity(e, a, b) && getDistance3d(a, b) >= kGeomEpsilon) {
                fun.push_back(newStraight(a, b));
                fun.back()->functional = 1;
            }
        });
    if (fun.empty()) return;
    // Crossings among the functional lines (few per storey: plain pairs).
    const double away = unitFactor * kCrossingAwayFromEnds * gTolerance;
    for (size_t j = 1; j < fun.size(); ++j)
        for (size_t i = 0; i < j; ++i) {
            Facciata *a = fun[i], *b = fun[j];
            GeomPoint x;
            if (!intersectLines2d(a->first, a->second, b->first, b->second, x, gGeTol, 1)) continue;
            x[2] = a->first[2];
            Facciata* cut = nullptr;
            if (getDistance2d(x, b->first) > away && getDistance2d(x, b->second) > away)
                cut = b;
            else if (getDistance2d(x, a->first) > away && getDistance2d(x, a->second) > away)
                cut = a;
            if (!cut) continue;
            fun.push_back(newStraight(x, cut->second));
            fun.back()->functional = 1;
            cut->second = x;
        }
    // Wall facades split where a functional line ends inside them.
    std::vector<Facciata*> list = facadeVector(facades);
    SegmentIndex walls;
    indexStraightFacades(walls, list, gTolerance * 2.0);
    std::vector<int> found;
    for (Facciata* f : fun)
        for (const GeomPoint* end : {&f->first, &f->second}) {
            walls.around(*end, gTolerance * 2.0, found);
            for (int id : found) {
                Facciata* w = list[id];
                if (!isPointInsideSegment(*end, w->first, w->second)) continue;
                GeomPoint x;
                if (!intersectLines2d(w->first, w->second, f->first, f->second, x, gGeTol, 1)) continue;
                x[2] = w->first[2];
                Facciata* piece = newStraight(x, w->second);
                piece->openings = copyLinks(w->openings);
                walls.erase(id, w->first, w->second);
                w->second = x;
                walls.insert(id, w->first, w->second);
                list.push_back(piece);
                walls.insert(static_cast<int>(list.size()) - 1, piece->first, piece->second);
                break;
            }
        }
    list.insert(list.end(), fun.begin(), fun.end());
    facades = relink(list);
    index_.reset();
}

// ---- orientation -------------------------------------------------------------------------------

void CFACCIATE::orientFacades()
{
    std::vector<Facciata*> list = facadeVector(facades);
    PointHash ends(endPointCell());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->straight()) {
            ends.insert(static_cast<int>(i), list[i]->first);
            ends.insert(static_cast<int>(i), list[i]->second);
        }
    SegmentIndex segs;
    indexStraightFacades(segs, list, maxWallDistance + gTolerance);
    std::vector<int> found;
    for (size_t i = 0; i < list.size(); ++i) {
        Facciata* s = list[i];
        if (!s->straight()) continue;
        ends.near(s->first, gTolerance * 2, found);
        for (int id : found)
            if (list[id] != s && (arePointsCoincident(s->first, list[id]->first, 1) ||
                                  arePointsCoincident(s->first, list[id]->second, 1)))
                s->neighbourStart = list[id];
        ends.near(s->second, gTolerance * 2, found);
        for (int id : found)
            if (list[id] != s && (arePointsCoincident(s->second, list[id]->first, 1) ||
                                  arePointsCoincident(s->second, list[id]->second, 1)))
                s->neighbourEnd = list[id];
    }
    auto frameOf = [](Facciata* s) {
        s->lean = 0.0;
        GeomPoint d{s->second[0] - s->first[0], s->second[1] - s->first[1], s->second[2] - s->first[2]};
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double h = std::hypot(d[0], d[1]);
        for (int k = 0; k < 3; ++k) s->direction[k] = l > 0 ? d[k] / l : 0.0;
        s->normal[0] = h > 0 ? -d[1] / h : 0.0;
        s->normal[1] = h > 0 ? d[0] / h : 0.0;
        s->normal[2] = 0.0;
    };
    for (Facciata* s : list) {
        if (!s->straight()) continue;
        const double len = facadeLength(s);
        segs.along(s->first, s->second, found);
        Facciata* best = nullptr;
        double bestOverlap = -kFar;
        for (int id : found) {
            Facciata* l = list[id];
            if (l == s || !l->straight()) continue;
            double sn, cs;
            angleBetween(s->first, s->second, l->first, l->second, sn, cs);
            if (std::fabs(cs) < kSameWallCosine) continue;
            double f1[3], f2[3];
            copyPoint(f1, projectPointOnLine2d(l->first, s->first, s->second));
            copyPoint(f2, projectPointOnLine2d(l->second, s->first, s->second));
            if (getDistance2d(f1, l->first) > maxWallDistance || getDistance2d(f2, l->second) > maxWallDistance)
                continue;
            const std::array<GeomPoint, 2> far = findFarthestPairOfFour(s->first, s->second, f1, f2);
            const double overlap = len + getDistance2d(f1, f2) - getDistance2d(far[0], far[1]);
            if (overlap >= bestOverlap) {
                bestOverlap = overlap;
                best = l;
            }
        }
        if (best && bestOverlap > maxWallDistance && std::fabs(s->lean) >= kGeomEpsilon) {
            double sn, cs;
            angleBetween(s->first, s->second, s->first, best->first, sn, cs);
            const GeomPoint& from = sn > 0 ? s->second : s->first;
            const GeomPoint& to = sn > 0 ? s->first : s->second;
            GeomPoint d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int k = 0; k < 3; ++k) s->direction[k] = l > 0 ? d[k] / l : 0.0;
            const double ux = s->second[0] - s->first[0], uy = s->second[1] - s->first[1];
            const double h = std::hypot(ux, uy);
            double nx = h > 0 ? -uy / h : 0.0, ny = h > 0 ? ux / h : 0.0; // left of start -> end
            if (sn < 0) {
                nx = -nx;
                ny = -ny;
            }
            s->normal[0] = nx * std::cos(s->lean);
            s->normal[1] = ny * std::cos(s->lean);
            s->normal[2] = -std::sin(s->lean);
        } else {
            frameOf(s);
        }
    }
    for (Facciata* s = secondFacades; s; s = s->next)
        if (s->straight()) frameOf(s);
}

// ---- the storey's result around one face -------------------------------------------------------

namespace {

// How far the points of an opening spread: a facade can pass a place only through an opening's
// gap, with its faces farther off than the place by less than that.
double openingSpan(const AperturaTag* t)
{
    PlanBox b;
    for (const GeomPoint* p : PendingIndex::points(t))
        if (p) b.add(*p);
    b.add(t->insertion);
    return b.size();
}

} // namespace

bool CFACCIATE::buildAroundFace(const ads_name face)
{
    ArcRecord arc;
    if (readArcEntity(face, &arc)) {
        // Arc facades join only arcs and openings about their centre, and neither pillars nor
        // the orientation step look at them.
        PlanBox box;
        box.add(arc.center);
        box.grow(planReach(0.0) + 4.0 * gTolerance);
        buildWithin(box);
        built_ = box;
        return true;
    }
    // Where the facade runs: the facade of the face alone, read along it as far as it goes; the
    // openings it met tell how wide a gap beside it may be.
    PlanBox box;
    double span = 0.0;
    // The rounds below read the faces of the places before them again: each is read once.
    FacadeFaceReads reads(floorLevel);
    reads_ = &reads;
    struct Forget {
        FacadeFaceReads*& r;
        ~Forget() { r = nullptr; }
    } forget{reads_};
    if (Facciata* alone = buildFacadeOfLine(face)) {
        box = visitedBox(alone);
        freeFacciataList(alone);
    } else {
        return true; // no wall face of this level: the storey has no facade of it either
    }
    for (const AperturaTag* list : nearbyOpenings_)
        for (const AperturaTag* t = list; t; t = t->next) span = std::max(span, openingSpan(t));
    box.grow(maxWallDistance + gTolerance + span + planReach(box.size()));
    for (int round = 0; round < 6; ++round) {
        buildWithin(box);
        insertPilastroOutlines();
        orientFacades();
        built_ = box;
        aroundStraightFace_ = true;
        if (!findFacadeOfEntity(face)) return true;
        PlanBox required;
        if (settles(face, required)) return true;
        box.add(required);
    }
    return false;
}

bool CFACCIATE::settlesStraightFace(const ads_name face)
{
    const Facciata* f = aroundStraightFace_ ? findFacadeOfEntity(face) : nullptr;
    PlanBox required;
    return f && f->straight() && settles(face, required);
}

bool CFACCIATE::settles(const ads_name face, PlanBox& required)
{
    if (built_.empty) return false;
    Facciata* f = findFacadeOfEntity(face);
    if (!f) return false;
    if (!f->straight()) {
        PlanBox centre;
        centre.add(f->first);
        centre.grow(planReach(0.0) + 4.0 * gTolerance);
        return built_.contains(centre);
    }
    // The facades whose storey result decides this one's: those at its ends (their taper
    // leans its faces), those across it and across its neighbours (its orientation and
    // theirs), and every facade that ends on a pillar touching one of them (the pillar's
    // pieces).
    FacadeIndex& ix = index();
    SegmentIndex across;
    indexStraightFacades(across, ix.list, maxWallDistance + gTolerance);
    std::vector<Facciata*> members{f};
    auto add = [&](Facciata* m) {
        if (m->straight() && std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
    };
    for (const GeomPoint* end : {&f->first, &f->second}) {
        ix.ends.near(*end, gTolerance * 2, ix.scratch);
        for (int id : ix.scratch)
            if (arePointsCoincident(*end, ix.list[id]->first, 1) || arePointsCoincident(*end, ix.list[id]->second, 1))
                add(ix.list[id]);
    }
    std::vector<int> found;
    for (size_t i = 0, n = members.size(); i < n; ++i) {
        across.along(members[i]->first, members[i]->second, found);
        for (int id : found) add(ix.list[id]);
    }
    std::vector<PlanBox> reach;
    for (const Facciata* m : members) reach.push_back(visitedBox(m));
    PlanBox need;
    for (const auto& n : pillarNames_) {
        const ads_name e{n[0], n[1]};
        const PillarRing ring = readPillarRing(e, floorLevel);
        if (ring.empty()) continue;
        PlanBox rb;
        for (const GeomPoint& p : ring) rb.add(p);
        rb.grow(kOnPillarOutline * gTolerance);
        bool touches = false;
        for (const PlanBox& r : reach)
            touches = touches || (rb.x0 <= r.x1 && r.x0 <= rb.x1 && rb.y0 <= r.y1 && r.y0 <= rb.y1);
        if (!touches) continue;
        need.add(rb);
        const GeomPoint centre{(rb.x0 + rb.x1) / 2, (rb.y0 + rb.y1) / 2, 0};
        ix.segments.around(centre, std::hypot(rb.x1 - rb.x0, rb.y1 - rb.y0) / 2, found);
        for (int id : found) add(ix.list[id]);
    }
    for (const Facciata* m : members) need.add(visitedBox(m));
    double span = 0.0;
    for (const AperturaTag* t = openings; t; t = t->next) span = std::max(span, openingSpan(t));
    // Whatever could have chained with them, faced them or bridged a gap beside them.
    need.grow(maxWallDistance + gTolerance + span + planReach(need.size()));
    required = need;
    return built_.contains(need);
}
