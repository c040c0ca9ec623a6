#include "parobj/parobj_reactors.h"

#include <set>
#include <string>
#include <utility>

#include "common/entutil.h"
#include "common/layerutil.h"
#include "common/service_registry.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbDimensions.h"
#include "host/gcdb.h"
#include "projectdata/storey_layers.h"
#include "projectdata/wallutil.h"
#include "parobj/services/dimension_text_service.h"
#include "roofs/falda.h"
#include "roofs/falda_openings.h"
#include "walls/cuts/wall_cuts.h"
#include "walls/services/facade3d_service.h"

namespace {

std::vector<PendingRepair> gPendingRepairs;
// The entity names queued, so that a dimension is queued once and an object brought back
// within the command loses its record without a walk of the queue.
std::set<std::pair<int64_t, int64_t>> gQueuedNames;

std::pair<int64_t, int64_t> key(const ads_name e) { return {e[0], e[1]}; }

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

void regenerateFacades(const ads_name* faces, int count, double level)
{
    Facade3dService* service = findService<Facade3dService>();
    if (!service) return;
    for (int i = 0; i < count; ++i)
        if (faces[i][0] || faces[i][1]) service->regenerateFacadeFacesAfterEdit(faces[i], level);
}

void repair(const PendingRepair& r)
{
    const AperturaTag* t = r.tag;
    ads_name element{0, 0};
    switch (t->kind) {
    case kAperturaStraight: {
        ads_name faces[2] = {{0, 0}, {0, 0}};
        rejoinWallLinesAtErasedAperture(t, faces[0], faces[1]);
        regenerateFacades(faces, 2, t->level);
        break;
    }
    case kAperturaArc: {
        ads_name faces[2] = {{0, 0}, {0, 0}};
        rejoinArcWallsAtErasedAperture(t, faces[0], faces[1]);
        regenerateFacades(faces, 2, t->level);
        break;
    }
    case kAperturaCorner: {
        ads_name faces[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        rejoinWallLinesAtErasedCornerAperture(t, faces);
        regenerateFacades(faces, 4, t->level);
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

} // namespace

const std::vector<PendingRepair>& pendingRepairs() { return gPendingRepairs; }

void freePendingRepairs()
{
    std::vector<PendingRepair> q = takeQueue();
    for (PendingRepair& r : q) freeRecord(r);
}

bool isRepairEditCommand(const char* name)
{
    return isStretchCommand(name) || nameIn(name, {"_delete", "delete", "_erase", "erase", "cancella", "löschen",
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
    if (isRepairEditCommand(name) || !nested) freePendingRepairs();
}

void parObjCommandEnded(const char* name, CommandOrigin origin, bool view)
{
    if (view) return;
    if (isRepairEditCommand(name)) {
        repairQueue();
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
