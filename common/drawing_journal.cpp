/*
 * Records database changes as a reactor and undoes them on request. Appends and erasures arrive
 * through the callbacks, but a modification is recorded only when the caller invokes noteModified
 * before changing the entity. Destroying the journal merely detaches it; nothing is undone unless
 * rollback is called.
 */
#include "common/drawing_journal.h"

#include "common/hostutil.h"
#include "db/OdDbEntities.h"
#include "host/gcdb.h"

DrawingJournal::DrawingJournal() : DrawingJournal(getWorkingDatabase()) {}

DrawingJournal::DrawingJournal(OdDbDatabase* db, Scope scope) : m_db(db), m_scope(scope)
{
    if (m_db) m_db->addReactor(this);
}

DrawingJournal::~DrawingJournal() { stop(); }

void DrawingJournal::stop()
{
    // m_db also tells whether the journal is attached, so a second stop does nothing.
    if (m_db) m_db->removeReactor(this);
    m_db = nullptr;
}

void DrawingJournal::objectAppended(const OdDbDatabase*, const OdDbObject* o)
{
    if (m_scope == Scope::kEveryObject || o->isKindOf(OdDbEntity::desc()))
        m_entries.push_back({kAppended, o->objectId(), {}});
}

void DrawingJournal::objectErased(const OdDbDatabase*, const OdDbObject* o, bool erased)
{
    if (m_scope == Scope::kEveryObject || o->isKindOf(OdDbEntity::desc()))
        m_entries.push_back({erased ? kErased : kUnerased, o->objectId(), {}});
}

bool DrawingJournal::noteModified(const ads_name e)
{
    // Group 1001 with "*" asks for the xdata of every application.
    resbuf apps{nullptr, 1001, {}};
    apps.resval.rstring = const_cast<char*>("*");
    resbuf* l = gcdbEntGetX(e, &apps);
    OdDbObjectId id;
    if (!l || gcdbGetObjectId(id, e) != eOk) {
        odutRelRb(l);
        return false;
    }
    m_entries.push_back({kModified, id, std::shared_ptr<resbuf>(l, &odutRelRb)});
    return true;
}

void DrawingJournal::rollback()
{
    // Detaching comes first, or the erasures below would be reported back and grow m_entries
    // during the walk.
    stop();
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->kind == kModified) {
            gcdbEntMod(it->list.get());
            continue;
        }
        OdDbObjectPointer<OdDbObject> o(it->id, OdDb::kForWrite, true);
        if (!o.object()) continue;
        // Appended and unerased objects get erased, erased ones brought back, which is why the
        // open accepts erased objects.
        const bool erase = it->kind != kErased;
        if (o->isErased() != erase) o->erase(erase);
    }
    m_entries.clear();
}
