// What an index of entity records of one drawing re-reads before it answers: the entities
// appended, changed, erased or brought back since it last asked, and those it could not read
// because they were open for write (closing one unchanged sends nothing). Each index keeps one
// watch per drawing in an EntityWatches set; every set is dropped for a drawing that closes, and
// for all drawings when the module unloads, by one call.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/resbuf.h"

class EntityWatchSetBase;

class EntityChangeWatch : public OdDbDatabaseReactor {
public:
    explicit EntityChangeWatch(OdDbDatabase* db);
    ~EntityChangeWatch() override;
    EntityChangeWatch(const EntityChangeWatch&) = delete;
    EntityChangeWatch& operator=(const EntityChangeWatch&) = delete;

    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override { note(o); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject* o) override { note(o); }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject* o) override { note(o); }
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override { note(o); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool) override { note(o); }
    void goodbye(const OdDbDatabase* db) override;

protected:
    using EntityAdd = std::function<void(const OdDbObjectId&, const ads_name)>;
    // Which objects count as changed: every entity unless a watch narrows it.
    virtual bool watched(const OdDbObject* o) const;
    // Whether the watch reads the drawing when it is made, so that the entities open for write
    // then (which it cannot read) are noted for a later question; a watch that reads nothing
    // until asked needs no such walk over the drawing.
    virtual bool fillsWhenMade() const { return true; }
    std::vector<OdDbObjectId> takeChanged(); // in id order
    // Noted again, to be taken by a later call.
    void keepChanged(const OdDbObjectId& id) { m_changed.insert(id); }
    // True for a live entity open for write now, which no one can read: it is noted again, to
    // be read by a later question once it is closed.
    bool heldForWrite(const OdDbObjectId& id);
    // Notes every watched entity of model and paper space open for write now: a whole-drawing
    // selection leaves them out, and nothing may come when they are closed.
    void noteHeldForWrite();
    // Every entity of the whole-drawing selection with this filter, handed to add.
    static void forEachSelected(const resbuf* filter, const EntityAdd& add);
    // Every live entity of model and paper space open for read, handed to `file`, in one walk
    // that also sees those open for write: each of them is noted for a later question and
    // handed to `held`; `expect` is told first how many entities the walk will meet. For a
    // watch whose fill reads the drawing this way (it then needs no walk when it is made).
    void forEachLayoutEntity(const std::function<void(const OdDbObjectId&, const OdDbEntity*)>& file,
                             const std::function<void(const OdDbObjectId&)>& held = nullptr,
                             const std::function<void(size_t)>& expect = nullptr);
    // Each changed entity removed, then added again while it lives in a layout (one open for
    // write waits for a later call).
    void applyChanges(const std::function<void(const OdDbObjectId&)>& remove, const EntityAdd& add);
    // What a whole-drawing selection sees: a live entity of model or paper space.
    static bool isLayoutEntity(const OdDbObjectId& id);
    OdDbDatabase* database() const { return m_db; }
    // The live entities of a block, read even while the block is open for write.
    static OdDbObjectIdArray entitiesOf(const OdDbObjectId& block);
    // Opens the object to read it: for read, or, while someone holds it open for write, for
    // notify, which the database allows on top of a write open. False when it cannot be read.
    template <class T>
    static bool openToRead(OdDbObjectPointer<T>& object, const OdDbObjectId& id)
    {
        if (object.open(id, OdDb::kForRead) == eWasOpenForWrite) object.open(id, OdDb::kForNotify);
        return object.object() != nullptr;
    }

private:
    friend class EntityWatchSetBase;
    void note(const OdDbObject* o);
    OdDbDatabase* m_db;
    EntityWatchSetBase* m_set = nullptr; // the set that drops this watch when its drawing goes
    std::unordered_set<OdDbObjectId> m_changed;
};

// The watches of one kind, at most one per drawing.
class EntityWatchSetBase {
public:
    EntityWatchSetBase();
    virtual ~EntityWatchSetBase();
    EntityWatchSetBase(const EntityWatchSetBase&) = delete;
    EntityWatchSetBase& operator=(const EntityWatchSetBase&) = delete;

    void erase(const OdDbDatabase* db) { m_watches.erase(db); }
    bool has(const OdDbDatabase* db) const { return find(db) != nullptr; }
    void clear() { m_watches.clear(); }

protected:
    EntityChangeWatch* find(const OdDbDatabase* db) const;
    EntityChangeWatch& add(const OdDbDatabase* db, std::unique_ptr<EntityChangeWatch> w);

private:
    std::unordered_map<const OdDbDatabase*, std::unique_ptr<EntityChangeWatch>> m_watches;
};

template <class Watch>
class EntityWatches : public EntityWatchSetBase {
public:
    // The drawing's watch, made (and so filled) on first use; what its fill could not read is
    // noted then.
    Watch& of(OdDbDatabase* db)
    {
        if (EntityChangeWatch* w = find(db)) return static_cast<Watch&>(*w);
        return static_cast<Watch&>(add(db, std::make_unique<Watch>(db)));
    }
};

// Drops every watch of the drawing (it closes), or of every drawing (the module unloads).
void forgetAllEntityWatches(const OdDbDatabase* db);
void forgetAllEntityWatches();
