// Everything an edit changes in the drawing while the journal is alive, in order: what the
// database reports appended, erased or brought back (by the edit's own calls and by the
// services it calls), and the lists of entities saved before the edit changes them. An edit
// that fails half way takes it all back, walking the journal from its end.
#pragma once

#include <memory>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/resbuf.h"

class DrawingJournal : public OdDbDatabaseReactor {
public:
    enum Kind { kAppended, kErased, kUnerased, kModified };
    struct Entry {
        Kind kind;
        OdDbObjectId id;
        std::shared_ptr<resbuf> list; // kModified: the entity as it was, with all its xdata
    };
    // What is noted of the database's reports: entities only, or every object (layers and
    // blocks made on the way too).
    enum class Scope { kEntities, kEveryObject };

    // The working drawing's entities.
    DrawingJournal();
    explicit DrawingJournal(OdDbDatabase* db, Scope scope = Scope::kEntities);
    ~DrawingJournal() override;
    DrawingJournal(const DrawingJournal&) = delete;
    DrawingJournal& operator=(const DrawingJournal&) = delete;

    void objectAppended(const OdDbDatabase*, const OdDbObject* o) override;
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool erased) override;
    // Nothing of a closed drawing can be taken back: its ids die with it.
    void goodbye(const OdDbDatabase*) override
    {
        m_db = nullptr;
        m_entries.clear();
    }

    // Saves the entity's list before a change; false (nothing noted) when it cannot be read.
    bool noteModified(const ads_name e);
    // Stops noting; the entries stay.
    void stop();
    // Takes back every change noted, last first; the journal stops noting and is emptied.
    void rollback();

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    OdDbDatabase* m_db;
    Scope m_scope;
    std::vector<Entry> m_entries;
};
