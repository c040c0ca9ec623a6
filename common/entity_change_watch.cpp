/*
 * Gathers the ids of entities touched in one drawing and feeds them back to an index when it next
 * asks. Reactor callbacks pass through note() into m_changed; applyChanges() drains that set,
 * removes each id from the index and adds it again if it can be read. Ids found open for write go
 * back into m_changed, so they wait for a later round. An EntityWatchSetBase owns its watches by
 * database, and a static list of all live sets lets forgetAllEntityWatches() reach each of them.
 */
#include "common/entity_change_watch.h"

#include <algorithm>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"

namespace {

// Built on first use, so a set with static storage can register whatever the initialization order,
// and the vector outlives it because it was complete before that set's constructor ended.
std::vector<EntityWatchSetBase*>& watchSets()
{
    static std::vector<EntityWatchSetBase*> sets;
    return sets;
}

} // namespace

EntityChangeWatch::EntityChangeWatch(OdDbDatabase* db) : m_db(db) { db->addReactor(this); }

EntityChangeWatch::~EntityChangeWatch()
{
    if (m_db) m_db->removeReactor(this);
}

bool EntityChangeWatch::watched(const OdDbObject* o) const { return o->isKindOf(OdDbEntity::desc()); }

void EntityChangeWatch::note(const OdDbObject* o)
{
    // Repeated notices collapse: an append followed by ten modifications leaves one id.
    if (watched(o)) m_changed.insert(o->objectId());
}

void EntityChangeWatch::goodbye(const OdDbDatabase* db)
{
    m_db = nullptr; // the drawing is going: nothing to remove ourselves from
    if (m_set) m_set->erase(db); // deletes this watch
}

std::vector<OdDbObjectId> EntityChangeWatch::takeChanged()
{
    // Taken by exchange: a cleared set keeps the buckets of its largest burst of edits, and
    // every later question would walk them.
    std::unordered_set<OdDbObjectId> taken;
    taken.swap(m_changed);
    std::vector<OdDbObjectId> ids(taken.begin(), taken.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void EntityChangeWatch::forEachSelected(const resbuf* filter, const EntityAdd& add)
{
    ads_name ss;
    if (gcedSSGet("X", nullptr, nullptr, filter, ss) != RTNORM) return;
    forEachInSelectionAndFree(ss, [&](const ads_name e) {
        OdDbObjectId id;
        if (gcdbGetObjectId(id, e) == eOk) add(id, e);
    });
}

void EntityChangeWatch::forEachLayoutEntity(const std::function<void(const OdDbObjectId&, const OdDbEntity*)>& file,
                                            const std::function<void(const OdDbObjectId&)>& held,
                                            const std::function<void(size_t)>& expect)
{
    if (!m_db) return;
    const OdDbObjectIdArray spaces[2] = {entitiesOf(m_db->getModelSpaceId()), entitiesOf(m_db->getPaperSpaceId())};
    // Counts ids before any is opened, so it is an upper bound on the calls to file.
    if (expect) expect(spaces[0].size() + spaces[1].size());
    for (const OdDbObjectIdArray& ids : spaces)
        for (const OdDbObjectId& id : ids) {
            OdDbObjectPointer<OdDbEntity> ent;
            const OdResult status = ent.open(id, OdDb::kForRead);
            if (ent.object()) {
                file(id, ent.object());
            } else if (status == eWasOpenForWrite) {
                // Noted without asking watched(), since the failed open leaves no object to show
                // it.
                m_changed.insert(id);
                if (held) held(id);
            }
        }
}

void EntityChangeWatch::applyChanges(const std::function<void(const OdDbObjectId&)>& remove, const EntityAdd& add)
{
    // The set is emptied before the loop, so an id that heldForWrite() puts back waits for the
    // next call instead of disturbing this one.
    for (const OdDbObjectId& id : takeChanged()) {
        // Removal comes before the tests: an erased entity is only removed, a modified one is
        // removed and re-added. The callback may get an id the index never held.
        remove(id);
        if (heldForWrite(id)) continue;
        ads_name e;
        if (isLayoutEntity(id) && gcdbGetAdsName(e, id) == eOk) add(id, e);
    }
}

bool EntityChangeWatch::heldForWrite(const OdDbObjectId& id)
{
    if (id.isNull() || id.isErased()) return false;
    OdDbObjectPointer<OdDbObject> o(id, OdDb::kForRead);
    if (o.openStatus() != eWasOpenForWrite) return false;
    m_changed.insert(id);
    return true;
}

void EntityChangeWatch::noteHeldForWrite()
{
    if (!m_db) return;
    for (const OdDbObjectId& space : {m_db->getModelSpaceId(), m_db->getPaperSpaceId()})
        for (const OdDbObjectId& id : entitiesOf(space)) {
            OdDbObjectPointer<OdDbObject> o;
            // The read open must fail first, which singles out the entities held for write; the
            // notify open then supplies the object that watched() needs.
            if (o.open(id, OdDb::kForRead) != eWasOpenForWrite || o.open(id, OdDb::kForNotify) != eOk) continue;
            if (watched(o.object())) m_changed.insert(id);
        }
}

OdDbObjectIdArray EntityChangeWatch::entitiesOf(const OdDbObjectId& blockId)
{
    // A block open for write (entities being appended to it) is read too.
    OdDbObjectPointer<OdDbBlockTableRecord> block;
    return openToRead(block, blockId) ? block->entityIds() : OdDbObjectIdArray();
}

// An entity held for write also gives false here, so applyChanges() asks heldForWrite() first.
bool EntityChangeWatch::isLayoutEntity(const OdDbObjectId& id)
{
    if (id.isNull() || id.isErased()) return false;
    OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForRead);
    if (!ent.object()) return false;
    OdDbObjectPointer<OdDbBlockTableRecord> owner(ent->ownerId(), OdDb::kForRead);
    return owner.object() && owner->isLayout();
}

EntityWatchSetBase::EntityWatchSetBase() { watchSets().push_back(this); }

EntityWatchSetBase::~EntityWatchSetBase()
{
    auto& sets = watchSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

EntityChangeWatch* EntityWatchSetBase::find(const OdDbDatabase* db) const
{
    auto it = m_watches.find(db);
    return it == m_watches.end() ? nullptr : it->second.get();
}

EntityChangeWatch& EntityWatchSetBase::add(const OdDbDatabase* db, std::unique_ptr<EntityChangeWatch> w)
{
    w->m_set = this;
    // Done here and not in the watch's constructor, where the virtual calls would not reach the
    // derived overrides.
    if (w->fillsWhenMade()) w->noteHeldForWrite();
    auto& slot = m_watches[db];
    slot = std::move(w);
    return *slot;
}

void forgetAllEntityWatches(const OdDbDatabase* db)
{
    // Each dropped watch takes its reactor off the database, so the drawing must still exist here.
    for (EntityWatchSetBase* s : watchSets()) s->erase(db);
}

void forgetAllEntityWatches()
{
    for (EntityWatchSetBase* s : watchSets()) s->clear();
}
