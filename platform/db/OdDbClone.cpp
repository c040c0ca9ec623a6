/*
 * Copies entities into a block of the same or another database, together with their sub-entities
 * and the block definitions they need. The work runs in three passes: definitions first, then the
 * entities, then a rewrite of references among the copies. One map from source id to copy id links
 * the passes, so each pass depends on what the earlier ones entered. Within one database a copy is
 * a clone; between two it is filed out and back in through memory, with each id translated on the
 * way. Copying a definition calls the cloning again for its contents, so nested blocks follow by
 * recursion, each level with a map of its own.
 */
#include <unordered_map>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

namespace {
// Source id to the id that stands for it in the target; it holds copied entities, sub-entities and
// block definitions.
typedef std::unordered_map<OdDbObjectId, OdDbObjectId> IdMap;

// A block definition missing from the target is copied there with its entities (an
// anonymous one under a new anonymous name).
OdDbObjectId cloneBlockDefinition(const OdDbBlockTableRecord* src, OdDbDatabase* target)
{
    // Counts nested definitions for each thread, since the recursion passes through
    // odDbDeepCloneInto and has no argument to carry the level.
    static thread_local int depth = 0;
    if (depth > 32) return OdDbObjectId(); // a block that contains itself
    std::string name = src->m_name;
    if (src->isLayout()) return OdDbObjectId();
    // The first two characters keep the kind of anonymous block: a source named *D12 asks the
    // target for the next free name starting with *D.
    if (!name.empty() && name[0] == '*') name = target->nextAnonymousBlockName(name.substr(0, 2));
    OdDbBlockTable* bt = nullptr;
    if (odOpenObject(bt, target->getBlockTableId(), OdDb::kForWrite) != eOk) return OdDbObjectId();
    OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::createObject();
    b->m_name = name;
    b->m_origin = src->m_origin;
    b->m_flags70 = src->m_flags70;
    b->m_descr = src->m_descr;
    OdDbObjectId bid;
    // The record goes into the table before its entities are copied, so a nested reference to the
    // same named block finds it there instead of copying it again.
    OdResult r = bt->add(b, &bid);
    bt->close();
    if (r != eOk) return OdDbObjectId();
    b->close();
    ++depth;
    odDbDeepCloneInto(src->m_entities, bid, nullptr);
    --depth;
    return bid;
}

// An id of the source database in the target: copies made in this clone, records by
// name (layers and applications made when missing, others left null when absent).
OdDbObjectId translate(const OdDbObjectId& src, OdDbDatabase* target, const IdMap& map)
{
    // The map comes first: a copied object must win over a lookup by name, and over the unchanged
    // id that the next test returns.
    auto it = map.find(src);
    if (it != map.end()) return it->second;
    if (src.database() == target) return src;
    OdDbObject* o = src.rawObject();
    auto* rec = o ? odrxCastPtr<OdDbSymbolTableRecord>(o) : nullptr;
    // Only symbol table records can be matched by name; a reference to anything else that was not
    // copied becomes null.
    if (!rec) return OdDbObjectId();
    const std::string& n = rec->m_name;
    if (odrxCastPtr<OdDbLayerTableRecord>(o)) return target->getOrCreateLayer(n);
    if (odrxCastPtr<OdDbRegAppTableRecord>(o)) return target->registerApp(n);
    if (odrxCastPtr<OdDbLinetypeTableRecord>(o)) {
        OdDbObjectId id = target->getLinetypeId(n);
        return id.isNull() ? target->getLinetypeByLayerId() : id;
    }
    if (odrxCastPtr<OdDbTextStyleTableRecord>(o)) {
        OdDbObjectId id = target->getSymbolTableRecordId(target->getTextStyleTableId(), n);
        return id.isNull() ? target->getTextStyleStandardId() : id;
    }
    if (odrxCastPtr<OdDbDimStyleTableRecord>(o)) {
        OdDbObjectId id = target->getSymbolTableRecordId(target->getDimStyleTableId(), n);
        return id.isNull() ? target->getDimStyleStandardId() : id;
    }
    if (odrxCastPtr<OdDbBlockTableRecord>(o)) {
        // Definitions the copies need were brought over before (and are in the map).
        return n.empty() || n[0] == '*' ? OdDbObjectId() : target->getBlockId(n);
    }
    return OdDbObjectId();
}

// Gives a copy not yet in any block. Returns null when the class cannot be created or the fields
// fail to read back, and the caller then skips that object.
OdDbObjectPtr copyFor(const OdDbObject* src, OdDbDatabase* target, const IdMap& map)
{
    if (src->database() == target) {
        OdDbObjectPtr c = src->clone();
        return c;
    }
    OdDbObjectPtr c = OdDbObject::cast(src->isA() ? src->isA()->create().get() : nullptr);
    if (!c) return c;
    OdDbMemDwgFiler f(target, OdDb::kCopyFiler);
    f.setSourceDatabase(src->database());
    f.setIdMap([&](const OdDbObjectId& id) { return translate(id, target, map); });
    src->dwgOutFields(&f);
    f.rewind();
    if (c->dwgInFields(&f) != eOk) return OdDbObjectPtr();
    // The owner that was read belongs to the source's structure; the caller places the copy under
    // its new one.
    c->setOwnerId(OdDbObjectId());
    return c;
}

// References among the copies point at the copies (a leader's annotation copied along).
void remap(OdDbObject* copy, const IdMap& map)
{
    OdDbDatabase* db = copy->database();
    OdDbMemDwgFiler f(db, OdDb::kCopyFiler);
    f.setIdMap([&](const OdDbObjectId& id) {
        auto it = map.find(id);
        // Ids outside the map stay as they are, so references to layers, styles and uncopied
        // entities survive.
        return it == map.end() ? id : it->second;
    });
    copy->dwgOutFields(&f);
    f.rewind();
    copy->dwgInFields(&f);
}
} // namespace

OdResult odDbDeepCloneInto(const OdDbObjectIdArray& ids, const OdDbObjectId& ownerBlockId, OdDbObjectIdArray* newIds)
{
    OdDbBlockTableRecord* btr = nullptr;
    OdResult r = odOpenObject(btr, ownerBlockId, OdDb::kForWrite);
    if (r != eOk) return r;
    OdDbDatabase* db = btr->database();
    // Holds the latest failure, not the gravest; the loop goes on with the remaining ids.
    OdResult worst = eOk;
    IdMap map;
    OdDbObjectIdArray made;
    // Block definitions that references of another database name come first.
    btr->close();
    // The owner block stays closed during this pass, because copying a definition opens the block
    // table and other records for write and enters this function again.
    for (const OdDbObjectId& id : ids) {
        if (id.database() == db) continue;
        OdDbObject* o = id.rawObject();
        OdDbObjectId blk;
        if (auto* ref = odrxCastPtr<OdDbBlockReference>(o))
            blk = ref->dbBlockId();
        else if (auto* dim = odrxCastPtr<OdDbDimension>(o))
            blk = dim->dbBlockId();
        auto* b = odrxCastPtr<OdDbBlockTableRecord>(blk.rawObject());
        // Several references to one block bring its definition over once.
        if (!b || map.count(blk)) continue;
        // A named block already in the target is used as it stands, even if its contents differ.
        // An anonymous name means nothing across databases, so those are always copied.
        OdDbObjectId there = b->m_name.empty() || b->m_name[0] == '*' ? OdDbObjectId() : db->getBlockId(b->m_name);
        if (there.isNull()) there = cloneBlockDefinition(b, db);
        if (!there.isNull()) map[blk] = there;
    }
    r = odOpenObject(btr, ownerBlockId, OdDb::kForWrite);
    if (r != eOk) return r;
    for (const OdDbObjectId& id : ids) {
        OdDbEntity* src = nullptr;
        r = odOpenObject(src, id, OdDb::kForRead);
        if (r != eOk) {
            worst = r;
            continue;
        }
        OdDbObjectPtr c = copyFor(src, db, map);
        OdDbEntityPtr ce = OdDbEntity::cast(c.get());
        if (!ce) {
            src->close();
            worst = eNotApplicable;
            continue;
        }
        if (ce->layerId().isNull()) ce->setLayer(db->getLayerZeroId());
        OdDbObjectId nid;
        btr->appendOdDbEntity(nid, ce);
        // Entered at once, so entities copied later can already refer to this one.
        map[id] = nid;
        made.push_back(nid);
        // Sub-entities follow their owner.
        OdDbObjectIdArray owned;
        src->getOwnedIds(owned);
        auto* ref = odrxCastPtr<OdDbBlockReference>(ce.get());
        auto* pl = odrxCastPtr<OdDb2dPolyline>(ce.get());
        for (const OdDbObjectId& sid : owned) {
            OdDbObject* sub = nullptr;
            if (odOpenObject(sub, sid, OdDb::kForRead) != eOk) continue;
            OdDbObjectPtr sc = copyFor(sub, db, map);
            sub->close();
            if (!sc) continue;
            OdDbObjectId scid = db->addOdDbObject(sc, nid);
            sc->close();
            map[sid] = scid;
            // SEQEND is tested first, as it would otherwise be linked as an attribute or a vertex.
            if (odrxCastPtr<OdDbSequenceEnd>(sc.get())) {
                if (ref) ref->dbSetSeqendId(scid);
                if (pl) pl->dbSetSeqendId(scid);
            } else if (ref) {
                ref->dbAppendAttributeId(scid);
            } else if (pl) {
                pl->dbAppendVertexId(scid);
            }
        }
        ce->close();
        src->close();
        if (newIds) newIds->push_back(nid);
    }
    btr->close();
    // This waits until the map is complete, since an entity may refer to one that was copied after
    // it.
    for (const OdDbObjectId& nid : made) {
        OdDbObject* o = nullptr;
        if (odOpenObject(o, nid, OdDb::kForWrite) != eOk) continue;
        remap(o, map);
        o->close();
    }
    return worst;
}
