/*
 * Keeps, for each drawing, an index of the entities that carry xdata of one of four applications,
 * and answers which of them may lie in a plan box. A whole-drawing selection fills the index when
 * it is built; after that a query first refiles the entities reported as changed, then searches.
 * Candidates come from a grid and from a loose list, and both pass the same box test before they
 * are sorted and turned into entity names.
 */
#include "rooms/room_objects.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/box_grid.h"
#include "common/entity_change_watch.h"
#include "common/entutil.h"
#include "common/geom.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "host/gcdb.h"

namespace {

// The order must match RoomObjectKind: near turns the kind into an index into kinds_, which is
// filled by position in this array. StairDeduction, for example, is 1 and goes with kApps[1].
constexpr std::array<const char*, 4> kApps = {kAppPillar, kAppStairDeduction, kAppDetraiPoligoni, kAppRoofOpening};
constexpr std::size_t kKinds = kApps.size();

bool hasApp(const OdDbObject* o, const char* app)
{
    resbuf* x = o->xData(app);
    const bool has = x != nullptr;
    odutRelRb(x);
    return has;
}

// The points a measurement tests of an entity of one kind: every group-10 point of its list and
// every 1011 point of the application's data.
PlanBox pointsBox(const ads_name e, const char* app)
{
    PlanBox b;
    OdRbList list(getEntityXdata(e, app));
    // A 1001 item opens an application's section, so a 1011 point counts only while the last 1001
    // seen names app; a group-10 point counts anywhere in the list.
    bool inApp = false;
    for (const resbuf* r = list.get(); r; r = r->rbnext) {
        if (r->restype == 1001) inApp = r->resval.rstring && std::string_view(r->resval.rstring) == app;
        if (r->restype == 10 || (inApp && r->restype == 1011)) b.add(r->resval.rpoint);
    }
    return b;
}

class RoomObjectIndex : public EntityChangeWatch {
public:
    explicit RoomObjectIndex(OdDbDatabase* db) : EntityChangeWatch(db)
    {
        auto add = [this](const OdDbObjectId& id, const ads_name e) { this->add(id, e); };
        for (const char* app : kApps) forEachSelected(OdRbList(odutBuildList(-3, 1001, app, RTNONE)).get(), add);
        noteHeldForWrite();
    }

    EntityNames near(RoomObjectKind kind, const PlanBox& box)
    {
        update();
        const Kind& k = kinds_[static_cast<std::size_t>(kind)];
        std::vector<std::pair<uint8_t, OdDbObjectId>> found;
        // Drops candidates whose box misses the asked one. The comparisons are strict, so boxes
        // that merely touch stay: a record with x1 = 5 passes for a box with x0 = 5. A record
        // without a box cannot be ruled out and passes.
        auto take = [&](const OdDbObjectId& id) {
            auto it = k.records.find(id);
            if (it == k.records.end()) return;
            const Record& r = it->second;
            if (r.boxed && (r.box.x1 < box.x0 || r.box.x0 > box.x1 || r.box.y1 < box.y0 || r.box.y0 > box.y1))
                return;
            found.emplace_back(r.space, id);
        };
        k.grid.query(box.x0, box.y0, box.x1, box.y1, [](double) { return 0.0; }, take);
        for (const OdDbObjectId& id : k.loose) take(id);
        // Space comes first in the pair, so model space (1) precedes the rest (2); sorting also
        // brings repeated ids together, which unique needs.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        EntityNames out;
        for (const auto& [space, id] : found) {
            ads_name e;
            if (!id.isErased() && gcdbGetAdsName(e, id) == eOk) out.emplace_back(e[0], e[1]);
        }
        return out;
    }

private:
    struct Record {
        PlanBox box;
        LooseBoxGrid<OdDbObjectId>::Place place;
        bool boxed = false;
        uint8_t space = 1;
    };
    // Pillars and stairs are filed by a point and asked about by rooms: cells of about a metre.
    struct Kind : BoxedRecords<OdDbObjectId, Record> {
        Kind() : BoxedRecords(LooseBoxGrid<OdDbObjectId>::levelFor(1e5 * gTolerance)) {}
    };

    void update()
    {
        for (const OdDbObjectId& id : takeChanged()) {
            for (Kind& k : kinds_) k.remove(id);
            ads_name e;
            if (heldForWrite(id)) {
                for (Kind& k : kinds_) k.file(id, Record{}); // asked about every time until closed
            } else if (isLayoutEntity(id) && gcdbGetAdsName(e, id) == eOk) {
                add(id, e);
            }
        }
    }

    void add(const OdDbObjectId& id, const ads_name e)
    {
        // Removing first keeps one record per kind: the constructor meets an entity with two
        // applications in two selections and files it again the second time.
        for (Kind& k : kinds_) k.remove(id);
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
        if (!ent.object()) {
            if (heldForWrite(id))
                for (Kind& k : kinds_) k.file(id, Record{});
            return;
        }
        if (!ent->hasXData()) return;
        Record r;
        r.space = ent->ownerId() == database()->getModelSpaceId() ? 1 : 2;
        std::array<bool, kKinds> carries{};
        // The applications are tested while the object is open, because the points are read after
        // the close.
        for (std::size_t i = 0; i < kKinds; ++i) carries[i] = hasApp(ent.object(), kApps[i]);
        ent.close(); // the points are read through the entity list
        for (std::size_t i = 0; i < kKinds; ++i) {
            if (!carries[i]) continue;
            Record k = r;
            k.box = pointsBox(e, kApps[i]);
            kinds_[i].file(id, k);
        }
    }

    std::array<Kind, kKinds> kinds_;
};

EntityWatches<RoomObjectIndex>& indexes()
{
    static EntityWatches<RoomObjectIndex> all;
    return all;
}

} // namespace

EntityNames roomObjectsNear(RoomObjectKind kind, const PlanBox& box)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db || box.empty) return {};
    return indexes().of(db).near(kind, box);
}
