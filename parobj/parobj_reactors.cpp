#include "parobj/parobj_reactors.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/entutil.h"
#include "common/layerutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDimensions.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/storey_layers.h"
#include "projectdata/wallutil.h"
#include "parobj/services/dimension_text_service.h"
#include "roofs/falda.h"
#include "roofs/falda_openings.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/faces/wall_neighbourhood.h"
#include "walls/services/facade3d_service.h"

namespace {

std::vector<PendingRepair> gPendingRepairs;
// The entity names queued, so that a dimension is queued once and an object brought back
// within the command loses its record without a walk of the queue.
std::set<std::pair<int64_t, int64_t>> gQueuedNames;

std::pair<int64_t, int64_t> key(const ads_name e) { return {e[0], e[1]}; }

// An opening the host's MOVE or ROTATE took elsewhere (with where its INSERT stood before), or
// one its COPY made (the place found at the end, from the opening it was copied from).
struct MovedOpening {
    ads_name entity{0, 0};
    OdGePoint3d position;
    double rotation = 0.0;
    bool copy = false;
};
std::vector<MovedOpening> gMoved;
std::set<std::pair<int64_t, int64_t>> gMovedNames;
// While the openings are put in their new places the reactors note nothing.
bool gPlacingMoved = false;

bool nameIn(const char* name, std::initializer_list<const char*> names)
{
    if (!name) return false;
    for (const char* n : names)
        if (equalsNoCase(name, n)) return true;
    return false;
}

// The innermost of the running commands and whether another runs around it.
std::string innermostCommand(bool& nested)
{
    const std::string names = sysVarString("CMDNAMES");
    const std::size_t at = names.rfind('\'');
    nested = at != std::string::npos;
    return nested ? names.substr(at + 1) : names;
}

void queue(PendingRepair repair)
{
    gQueuedNames.insert(key(repair.tag->entity));
    gPendingRepairs.push_back(repair);
}

void freeRecord(PendingRepair& r)
{
    r.tag->next = nullptr;
    freeAperturaTagList(r.tag);
    freeVertexList(r.ring);
    r = {};
}

// Takes the queue over (whatever a repair erases is queued afresh and dropped after).
std::vector<PendingRepair> takeQueue()
{
    std::vector<PendingRepair> q;
    q.swap(gPendingRepairs);
    gQueuedNames.clear();
    return q;
}

PendingRepair newRecord(int kind, const ads_name entity)
{
    PendingRepair r;
    r.tag = initAperturaTag();
    r.tag->kind = kind;
    r.tag->entity[0] = entity[0];
    r.tag->entity[1] = entity[1];
    return r;
}

// A pillar's outline from its point items, last item first, at the storey level.
VertexNode* pillarOutline(const resbuf* app, double level)
{
    VertexNode* head = nullptr;
    for (const resbuf* p = app ? app->rbnext : nullptr; p && p->restype != 1001; p = p->rbnext)
        if (p->restype == 1011) {
            VertexNode* n = newVertexNode(p->resval.rpoint[0], p->resval.rpoint[1], level, kEdgeLineEnd, nullptr, 0, 0);
            n->next = head;
            head = n;
        }
    return head;
}

bool firstPointItem(const resbuf* app)
{
    const resbuf* p = app ? app->rbnext : nullptr;
    return p && p->restype == 1011;
}

int16_t firstShort(const resbuf* app)
{
    for (const resbuf* p = app ? app->rbnext : nullptr; p && p->restype != 1001; p = p->rbnext)
        if (p->restype == 1070) return p->resval.rint;
    return 0;
}

// The walls of an opening that left its place joined there again; the faces kept into
// `faces`, their count returned.
int rejoinAtOpening(const AperturaTag* t, ads_name faces[4])
{
    for (int i = 0; i < 4; ++i) faces[i][0] = faces[i][1] = 0;
    switch (t->kind) {
    case kAperturaStraight:
        rejoinWallLinesAtErasedAperture(t, faces[0], faces[1]);
        return 2;
    case kAperturaArc:
        rejoinArcWallsAtErasedAperture(t, faces[0], faces[1]);
        return 2;
    case kAperturaCorner:
        rejoinWallLinesAtErasedCornerAperture(t, faces);
        return 4;
    default:
        return 0;
    }
}

void repair(const PendingRepair& r)
{
    const AperturaTag* t = r.tag;
    ads_name element{0, 0};
    switch (t->kind) {
    case kAperturaStraight:
    case kAperturaArc:
    case kAperturaCorner: {
        ads_name faces[4];
        const int n = rejoinAtOpening(t, faces);
        regenerateFacades(faces, n, t->level);
        break;
    }
    case 14:
    case 15:
    case 19:
    case 48:
        removeOpeningFromFalda(r.ring, element, r.edge);
        break;
    case kPilastroKind:
        rejoinWallLinesAcrossPilastro(r.ring, t->level);
        break;
    case kRepairStairOpening:
        removeOpeningFromFalda(r.ring, element, false);
        break;
    case kRepairStretchedDimension:
        if (auto* drafting = findService<DimensionTextService>()) drafting->refreshDimensionTextOverride(t->entity);
        break;
    default:
        break;
    }
}

// Newest record first; a repair that finds nothing to mend says so itself and the walk goes on.
void repairQueue()
{
    std::vector<PendingRepair> q = takeQueue();
    for (auto it = q.rbegin(); it != q.rend(); ++it) repair(*it);
    for (PendingRepair& r : q) freeRecord(r);
    freePendingRepairs();
}

// The record of an erased object, or none.
bool recordOfErased(const OdDbObject* o, const ads_name name, PendingRepair& out)
{
    OdRbList params(o->xData(kAppParametri));
    if (params) {
        const int objectClass = firstShort(params.get());
        switch (objectClass) {
        case kAperturaStraight:
        case kAperturaArc:
        case kAperturaCorner: {
            OdRbList tag(o->xData(kAperturaApp));
            const auto* insert = odrxCastPtr<OdDbBlockReference>(o);
            if (!tag || !insert) return false;
            const std::string layer = insert->layer();
            AperturaTag* t = parseAperturaTagXdata(tag.get(), insert->position(), name, layer.c_str());
            if (!t) return false;
            t->kind = objectClass;
            out.tag = t;
            return true;
        }
        case 14:
        case 15:
        case 19:
        case 48: {
            OdRbList ring(o->xData(kAppPoligFalda));
            if (!ring) return false;
            out = newRecord(objectClass, name);
            out.ring = readPoligFaldaRing(ring.get(), &out.edge);
            return true;
        }
        case kPilastroKind: {
            const auto* e = odrxCastPtr<OdDbEntity>(o);
            double level = 0.0;
            if (!e || !parseStoreyLayerName(e->layer(), level, nullptr)) return false;
            OdRbList outline(o->xData(kPilastroApp));
            if (!outline || !firstPointItem(outline.get())) return false;
            out = newRecord(kPilastroKind, name);
            out.tag->level = level;
            out.ring = pillarOutline(outline.get(), level);
            return true;
        }
        default:
            return false;
        }
    }
    OdRbList stair(o->xData(kAppModeScale));
    if (!stair) return false;
    OdRbList ring(o->xData(kAppPoligFalda));
    if (!ring) return false;
    out = newRecord(kRepairStairOpening, name);
    out.ring = readPoligFaldaRing(ring.get(), nullptr);
    return true;
}

// An object brought back within the command keeps its walls as they are.
void dropRecordOf(const ads_name name)
{
    if (!gQueuedNames.erase(key(name))) return;
    for (auto it = gPendingRepairs.begin(); it != gPendingRepairs.end(); ++it)
        if (it->tag->entity[0] == name[0] && it->tag->entity[1] == name[1]) {
            freeRecord(*it);
            gPendingRepairs.erase(it);
            return;
        }
}


bool isMoveCommand(const char* name)
{
    return nameIn(name, {"_move", "move", "sposta", "schieben", "_rotate", "rotate", "ruota", "drehen"});
}

bool isCopyCommand(const char* name) { return nameIn(name, {"_copy", "copy", "copia", "kopieren"}); }

// A straight, arched or corner opening INSERT.
bool isOpeningInsert(const OdDbObject* o)
{
    if (!o || !odrxCastPtr<OdDbBlockReference>(o)) return false;
    OdRbList params(o->xData(kAppParametri));
    const int k = params ? firstShort(params.get()) : 0;
    if (k != kAperturaStraight && k != kAperturaArc && k != kAperturaCorner) return false;
    return static_cast<bool>(OdRbList(o->xData(kAperturaApp)));
}

void noteMoved(const OdDbObject* o, bool copy)
{
    ads_name name{0, 0};
    if (gcdbGetAdsName(name, o->objectId()) != eOk || gMovedNames.count(key(name))) return;
    const auto* insert = odrxCastPtr<OdDbBlockReference>(o);
    MovedOpening m;
    m.entity[0] = name[0];
    m.entity[1] = name[1];
    m.position = insert->position();
    m.rotation = insert->rotation();
    m.copy = copy;
    gMovedNames.insert(key(name));
    gMoved.push_back(m);
}

void forgetMoved()
{
    gMoved.clear();
    gMovedNames.clear();
}

struct Placement {
    double x = 0.0, y = 0.0, z = 0.0, rotation = 0.0;
};

bool placementOf(const ads_name e, Placement& out)
{
    OdRbList l(gcdbEntGet(e));
    const resbuf* at = l ? findResbufByCode(l.get(), 10) : nullptr;
    if (!at) return false;
    const resbuf* angle = findResbufByCode(l.get(), 50);
    out = {at->resval.rpoint[0], at->resval.rpoint[1], at->resval.rpoint[2], angle ? angle->resval.rreal : 0.0};
    return true;
}

// Where a point of the INSERT placed at `from` lies with the INSERT placed at `to`.
void carry(double* p, const Placement& from, const Placement& to)
{
    const double a = to.rotation - from.rotation;
    const double dx = p[0] - from.x, dy = p[1] - from.y;
    p[0] = to.x + dx * std::cos(a) - dy * std::sin(a);
    p[1] = to.y + dx * std::sin(a) + dy * std::cos(a);
    p[2] += to.z - from.z;
}

// Rewrites the opening's record for its INSERT at `to`, the record having been made for `from`;
// with `insertToo` the INSERT itself is put back at `to` as well.
bool carryOpening(const ads_name e, const Placement& from, const Placement& to, bool insertToo)
{
    OdRbList l(getEntityXdata(e, kAperturaApp));
    resbuf* app = l ? findXdataApp(l.get(), kAperturaApp) : nullptr;
    if (!app) return false;
    for (resbuf* p = app->rbnext; p && p->restype != 1001; p = p->rbnext)
        if (p->restype == 1011) carry(p->resval.rpoint, from, to);
    if (insertToo) {
        resbuf* at = findResbufByCode(l.get(), 10);
        resbuf* angle = findResbufByCode(l.get(), 50);
        if (!at) return false;
        at->resval.rpoint[0] = to.x;
        at->resval.rpoint[1] = to.y;
        at->resval.rpoint[2] = to.z;
        if (angle) angle->resval.rreal = to.rotation;
    }
    return gcdbEntMod(l.get()) == RTNORM;
}

// The opening the copy was made from: another opening of the same kind whose record has the
// same jambs.
bool originalOf(const ads_name copy, const AperturaTag* tag, Placement& out)
{
    PlanBox box;
    box.add(tag->C);
    box.add(tag->D);
    box.grow(gTolerance);
    for (const auto& [n0, n1] : openingObjectsNear(box)) {
        ads_name e{n0, n1};
        if (e[0] == copy[0] && e[1] == copy[1]) continue;
        AperturaTag* other = readAperturaTag(e);
        const bool same = other && getParametricObjectClassCode(e) == getParametricObjectClassCode(copy) &&
                          arePointsCoincident(other->C, tag->C, 0) && arePointsCoincident(other->D, tag->D, 0) &&
                          arePointsCoincident(other->A, tag->A, 0) && arePointsCoincident(other->B, tag->B, 0);
        freeAperturaTagList(other);
        if (same && placementOf(e, out)) return true;
    }
    return false;
}

void regenerateAt(const ads_name object)
{
    if (!findService<Facade3dService>()) return;
    AperturaTag* tag = readAperturaTag(object);
    if (!tag) return;
    const double level = tag->insertion[2];
    const int kind = getParametricObjectClassCode(object);
    std::vector<std::pair<int64_t, int64_t>> faces;
    if (kind == kAperturaArc) {
        faces = wallArcsCentredNear(level, [&] {
            PlanBox b;
            b.add(tag->insertion);
            b.grow(gTolerance);
            return b;
        }());
    } else {
        PlanBox b;
        for (const GeomPoint& p : {tag->A, tag->B, tag->C, tag->D, tag->E, tag->F}) b.add(p);
        b.grow(gTolerance);
        faces = wallLinesNear(level, b);
    }
    freeAperturaTagList(tag);
    std::vector<ads_name> names(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) names[i][0] = faces[i].first, names[i][1] = faces[i].second;
    regenerateFacades(names.data(), static_cast<int>(names.size()), level);
}

// A moved or turned opening leaves its old place (the walls joined again there) and cuts the
// walls at the new one; a copy cuts them at its own. A new place that is not a valid one is
// refused: the opening goes back where it was, the copy is erased.
void placeMoved(const MovedOpening& m)
{
    ads_name e{m.entity[0], m.entity[1]};
    Placement now;
    if (!placementOf(e, now)) return;
    Placement before;
    if (m.copy) {
        AperturaTag* copied = readAperturaTag(e);
        const bool found = copied && originalOf(e, copied, before);
        freeAperturaTagList(copied);
        if (!found) return;
    } else {
        before = {m.position.x, m.position.y, m.position.z, m.rotation};
    }
    if (std::fabs(now.x - before.x) + std::fabs(now.y - before.y) + std::fabs(now.z - before.z) <= gTolerance &&
        std::fabs(now.rotation - before.rotation) <= 1e-9)
        return;
    // The record still tells the old place, at the old insertion point.
    OdRbList oldXdata(getEntityXdata(e, kAperturaApp));
    const resbuf* oldApp = oldXdata ? findXdataApp(oldXdata.get(), kAperturaApp) : nullptr;
    const double oldAt[3] = {before.x, before.y, before.z};
    const resbuf* layer = oldXdata ? findResbufByCode(oldXdata.get(), 8) : nullptr;
    AperturaTag* old = oldApp ? parseAperturaTagXdata(oldApp, oldAt, e, layer ? layer->resval.rstring : nullptr) : nullptr;
    if (!old) return;
    old->kind = getParametricObjectClassCode(e);
    // Walls moved or copied with the opening hold its gap at the new place already: only the
    // record follows.
    const bool leftGap = m.copy || apertureGapInWalls(old, before.z);
    if (!carryOpening(e, before, now, false)) {
        freeAperturaTagList(old);
        return;
    }
    AperturaTag* moved = readAperturaTag(e);
    if (moved) moved->kind = old->kind;
    const bool gapThere = moved && apertureGapInWalls(moved, now.z);
    if (gapThere && (!leftGap || m.copy)) {
        freeAperturaTagList(old);
        freeAperturaTagList(moved);
        return;
    }
    ads_name joined[4];
    const int nJoined = m.copy ? 0 : rejoinAtOpening(old, joined);
    const double oldLevel = old->level;
    freeAperturaTagList(old);
    const ApertureFit fit = moved ? checkApertureFit(moved, now.z, e) : ApertureFit::kOutsideWall;
    freeAperturaTagList(moved);
    if (fit == ApertureFit::kFits) {
        regenerateFacades(joined, nJoined, oldLevel);
        cutWallsAtObject(e, now.z, false);
        regenerateAt(e);
        return;
    }
    gcutPrintf("%s: %s", apertureFitMessage(fit),
               m.copy ? "la copia dell'apertura non è stata inserita" : "l'apertura torna al suo posto");
    if (m.copy) {
        gcdbEntDel(e);
        return;
    }
    // Back as it was: the walls are cut where they were cut, their 3-D stays.
    carryOpening(e, now, before, true);
    cutWallsAtObject(e, before.z, false);
}

void placeMovedOpenings()
{
    std::vector<MovedOpening> moved;
    moved.swap(gMoved);
    gMovedNames.clear();
    gPlacingMoved = true;
    for (const MovedOpening& m : moved) placeMoved(m);
    gPlacingMoved = false;
}
} // namespace

void regenerateFacades(const ads_name* faces, int count, double level)
{
    Facade3dService* service = findService<Facade3dService>();
    if (!service) return;
    std::vector<const int64_t*> set;
    for (int i = 0; i < count; ++i)
        if (faces[i][0] || faces[i][1]) set.push_back(faces[i]);
    service->regenerateFacadeFacesAfterEdits(set, level);
}

const std::vector<PendingRepair>& pendingRepairs() { return gPendingRepairs; }

void freePendingRepairs()
{
    std::vector<PendingRepair> q = takeQueue();
    for (PendingRepair& r : q) freeRecord(r);
}

bool isRepairEditCommand(const char* name)
{
    return isStretchCommand(name) || isMoveCommand(name) || isCopyCommand(name) || nameIn(name, {"_delete", "delete", "_erase", "erase", "cancella", "löschen",
                                                   "_rotate", "rotate", "ruota"});
}

bool isStretchCommand(const char* name)
{
    return nameIn(name, {"_stretch", "stretch", "stira", "strecken", "grip_stretch"});
}

bool isDimensionObject(const OdDbObject* object)
{
    try {
        return object && odrxCastPtr<OdDbDimension>(object) != nullptr;
    } catch (...) {
        return false;
    }
}

void parObjObjectErased(const OdDbDatabase*, const OdDbObject* object, bool erased)
{
    if (!object) return;
    ads_name name{0, 0};
    if (gcdbGetAdsName(name, object->objectId()) != eOk) return;
    if (!erased) {
        dropRecordOf(name);
        return;
    }
    PendingRepair r;
    if (recordOfErased(object, name, r)) queue(r);
}

void parObjObjectOpenedForModify(const OdDbDatabase*, const OdDbObject* object)
{
    if (gPlacingMoved || !isOpeningInsert(object)) return;
    // A command of the module that sends the host's edits places what it moves itself.
    bool nested = false;
    if (isMoveCommand(innermostCommand(nested).c_str()) && !nested) noteMoved(object, false);
}

void parObjObjectAppended(const OdDbDatabase*, const OdDbObject* object)
{
    if (gPlacingMoved || !isOpeningInsert(object)) return;
    bool nested = false;
    if (isCopyCommand(innermostCommand(nested).c_str()) && !nested) noteMoved(object, true);
}

void parObjObjectModified(const OdDbDatabase*, const OdDbObject* object)
{
    if (!isDimensionObject(object)) return;
    bool nested = false;
    if (!isStretchCommand(innermostCommand(nested).c_str())) return;
    ads_name name{0, 0};
    if (gcdbGetAdsName(name, object->objectId()) != eOk || gQueuedNames.count(key(name))) return;
    queue(newRecord(kRepairStretchedDimension, name));
}

void parObjCommandWillStart(const char* name)
{
    // Every command that starts on its own, and every edit command, starts with an empty
    // queue: nothing noted before it (outside any command) is mended by it.
    bool nested = false;
    innermostCommand(nested);
    if (isRepairEditCommand(name) || !nested) {
        freePendingRepairs();
        forgetMoved();
    }
}

void parObjCommandEnded(const char* name, CommandOrigin origin, bool view)
{
    if (view) return;
    if (isRepairEditCommand(name)) {
        repairQueue();
        placeMovedOpenings();
        return;
    }
    // Another host command that erased objects (EXPLODE, a LISP erase ...) is mended at its
    // end as well, once the outermost command ends. The module's own commands mend what they
    // erase themselves, and undo and redo give back the repairs with the objects.
    bool nested = false;
    innermostCommand(nested);
    if (nested || gPendingRepairs.empty()) return;
    if (origin == CommandOrigin::Module || nameIn(name, {"U", "UNDO", "REDO", "MREDO", "OOPS"}))
        freePendingRepairs();
    else
        repairQueue();
}
