/*
 * Walks the tables, blocks and entities of a database and turns them into DXF groups, which go to
 * the filer supplied by the derived writer. Objects are opened only while their groups are made,
 * and writeEntity() decides what an entity becomes. Text gathers in the filer's string; after each
 * object flush() checks its size and, when there is a file, hands a full piece over and empties
 * the string. The first write error is remembered rather than thrown, while database faults travel
 * as exceptions to odDxfWriteGuarded.
 */
#include "dxf/OdDxfWriterBase.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "db/OdDbEntities.h"
#include "win/atomicfile.h"

namespace {
// The text handed to the file at a time.
constexpr size_t kFilePiece = 1u << 20;

// The sub-entities written after an entity (ATTRIBs, VERTEX entities, then SEQEND): none when
// no live one but the SEQEND is left (every attribute erased).
OdDbObjectIdArray subEntitiesToWrite(const OdDbObject* o)
{
    OdDbObjectIdArray owned, out;
    o->getOwnedIds(owned);
    // An insert whose attributes are all erased still owns its SEQEND; with this flag left false
    // nothing follows it, so no SEQEND stands alone in the file.
    bool any = false;
    for (const OdDbObjectId& s : owned) {
        OdDbObject* so = s.rawObject();
        if (so && !so->isErased() && OdDbEntity::cast(so) && !OdDbSequenceEnd::cast(so)) any = true;
    }
    if (!any) return out;
    for (const OdDbObjectId& s : owned)
        if (OdDbEntity::cast(s.rawObject())) out.push_back(s);
    return out;
}
} // namespace

OdDxfReadOpen::OdDxfReadOpen(const OdDbObjectId& id)
{
    OdDbObject* raw = id.rawObject();
    if (!raw) return;
    // An object readable already is only borrowed: m_opened stays null and the destructor leaves
    // it open for whoever opened it.
    if (raw->isReadEnabled()) {
        m_o = raw;
    } else if (odOpenObject(m_o, id, OdDb::kForRead, true) == eOk) {
        m_opened = m_o;
    } else {
        m_o = nullptr;
    }
}

void OdDxfWriterBase::beginSection(const char* name)
{
    OdDxfTextFiler& f = filer();
    f.wrRaw(0, "SECTION");
    f.wrRaw(2, name);
}

void OdDxfWriterBase::endSection() { filer().wrRaw(0, "ENDSEC"); }

void OdDxfWriterBase::endOfFile() { filer().wrRaw(0, "EOF"); }

void OdDxfWriterBase::beginHeader(const char* acadver)
{
    beginSection("HEADER");
    OdDxfTextFiler& f = filer();
    f.wrRaw(9, "$ACADVER");
    f.wrString(1, acadver);
    f.wrRaw(9, "$DWGCODEPAGE");
    f.wrString(3, "ANSI_1252");
}

void OdDxfWriterBase::handseed(const OdDbHandle& seed)
{
    OdDxfTextFiler& f = filer();
    f.wrRaw(9, "$HANDSEED");
    f.wrRaw(5, seed.ascii());
}

void OdDxfWriterBase::object(const char* type, const OdDbObject* o)
{
    filer().wrRaw(0, type);
    fields(o);
}

void OdDxfWriterBase::fields(const OdDbObject* o)
{
    OdDxfTextFiler& f = filer();
    o->dxfOutFields(&f);
    o->dxfOutXData(&f);
    flush(false);
}

void OdDxfWriterBase::record(const char* table, const OdDbObject* rec)
{
    OdDxfTextFiler& f = filer();
    // Group 5 has another meaning in a DIMSTYLE record, so its handle moves to 105. The code is
    // put back afterwards, or the objects that follow would carry 105 too.
    if (std::strcmp(table, "DIMSTYLE") == 0) f.setHandleCode(105);
    object(table, rec);
    f.setHandleCode(5);
}

void OdDxfWriterBase::table(const char* name, const std::function<void(const OdDbSymbolTable*)>& body)
{
    OdDxfReadOpen t(m_db->getSymbolTableId(name));
    const OdDbSymbolTable* table = t.get() ? OdDbSymbolTable::cast(t.get()).get() : nullptr;
    if (!table) return;
    OdDxfTextFiler& f = filer();
    f.wrRaw(0, "TABLE");
    f.wrRaw(2, name);
    body(table);
    f.wrRaw(0, "ENDTAB");
}

void OdDxfWriterBase::forEachRecord(const OdDbSymbolTable* t,
                                    const std::function<void(const OdDbObjectId&, OdDbObject*)>& fn)
{
    for (const OdDbObjectId& rid : t->recordIds()) {
        OdDxfReadOpen r(rid);
        if (r.get() && !r.get()->isErased()) fn(rid, r.get());
    }
}

void OdDxfWriterBase::forEachBlock(const std::function<void(OdDbBlockTableRecord*)>& fn)
{
    OdDxfReadOpen t(m_db->getBlockTableId());
    const OdDbSymbolTable* table = t.get() ? OdDbSymbolTable::cast(t.get()).get() : nullptr;
    if (!table) return;
    forEachRecord(table, [&](const OdDbObjectId&, OdDbObject* o) {
        if (auto* btr = OdDbBlockTableRecord::cast(o).get()) fn(btr);
    });
}

void OdDxfWriterBase::entitiesOf(const OdDbObjectId& btrId)
{
    OdDxfReadOpen b(btrId);
    if (const auto* btr = b.get() ? OdDbBlockTableRecord::cast(b.get()).get() : nullptr) entitiesOf(btr);
}

void OdDxfWriterBase::entitiesOf(const OdDbBlockTableRecord* btr)
{
    for (const OdDbObjectId& id : btr->m_entities) entity(id);
}

void OdDxfWriterBase::entity(const OdDbObjectId& id)
{
    OdDxfReadOpen e(id);
    OdDbObject* o = e.get();
    if (!o || o->isErased() || !writeEntity(o)) return;
    // Goes through entity() again, so each sub-entity is opened, tested for erasure and passed to
    // writeEntity() like its owner, which stays open meanwhile.
    for (const OdDbObjectId& s : subEntitiesToWrite(o)) entity(s);
}

void OdDxfWriterBase::reserveOutput(size_t wholeSize)
{
    // The 65536 bytes beyond a piece leave room for the object that carries the text over the
    // limit.
    filer().output().reserve(m_fd >= 0 ? kFilePiece + 65536 : wholeSize);
}

void OdDxfWriterBase::flush(bool always)
{
    std::string& out = filer().output();
    if (m_fd < 0 || (!always && out.size() < kFilePiece)) return;
    // errno is taken at once, before another call can change it. After a first failure later
    // pieces are dropped, yet the string is still cleared, so the run ends normally with bounded
    // memory and the caller must ask writeError().
    if (!m_errno && !writeAllToFd(m_fd, out)) m_errno = errno;
    out.clear();
}

OdResult odDxfWriteGuarded(const std::function<void()>& body, std::string& why)
{
    try {
        body();
    } catch (const OdError& e) {
        why = "the drawing could not be written: error " + std::to_string(e.code());
        return e.code();
    } catch (const std::bad_alloc&) {
        why = "out of memory while writing the drawing";
        return eOutOfMemory;
    }
    return eOk;
}

OdResult odDxfWriteFailed(OdDxfError* err, OdResult r, const std::string& message)
{
    if (err) {
        err->status = r;
        err->line = 0;
        err->message = message;
    }
    return r;
}
