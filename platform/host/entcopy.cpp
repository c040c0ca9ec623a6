// Copies of entities from one drawing into another through their lists: blocks of inserted
// drawing files, and the new drawings that WBLOCK writes.
#include <set>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/entparts.h"
#include "host/gced.h"

namespace gch::detail {
resbuf* objectList(const OdDbObjectId& id, const resbuf* apps);
OdDbEntityPtr entityFromListIn(OdDbDatabase* db, const resbuf* list);

namespace {

std::string textOf(const resbuf* g) { return g && g->resval.rstring ? g->resval.rstring : ""; }

// The list of a source entity made fit for the target: bookkeeping groups dropped, linetypes
// and styles the target lacks left to their defaults, applications registered.
OdRbList portableList(const OdDbObjectId& id, OdDbDatabase* dst)
{
    resbuf star{};
    star.restype = RTSTR;
    star.resval.rstring = const_cast<char*>("*");
    OdRbList list(objectList(id, &star));
    bool inX = false;
    list.removeIf([&](const resbuf* p) {
        int c = p->restype;
        if (c == -3) inX = true;
        if (inX && c == 1001) dst->registerApp(textOf(p));
        return !inX && (c == -1 || c == 5 || c == 330 || c == 100 || c == 102 || c == 66 ||
                        (c == 6 && dst->getLinetypeId(textOf(p)).isNull()) ||
                        (c == 7 && dst->getSymbolTableRecordId(dst->getTextStyleTableId(), textOf(p)).isNull()));
    });
    return list;
}

} // namespace

bool appendAttributeKeepingProperties(OdDbBlockReference* ref, OdDbAttribute* att)
{
    OdDbEntity saved;
    saved.setPropertiesFrom(att);
    OdDbObjectId aid;
    if (ref->appendAttribute(aid, att) != eOk) return false;
    att->setPropertiesFrom(&saved);
    att->close();
    return true;
}

bool copyBlockAcross(OdDbDatabase* src, const OdDbObjectId& srcBtr, OdDbDatabase* dst, const std::string& name,
                     std::set<std::string>& busy);

// Copies one entity (an insert with its attributes, and the block it names) into a block of the
// target. False when it could not be made there.
bool copyEntityAcross(const OdDbObjectId& id, OdDbDatabase* dst, const OdDbObjectId& dstBtr,
                      std::set<std::string>& busy)
{
    OdDbDatabase* src = id.database();
    std::vector<OdDbObjectId> attribs;
    {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (!e.object()) return false;
        if (auto* ref = OdDbBlockReference::cast(e.object()).get()) {
            OdDbObjectPointer<OdDbBlockTableRecord> b(ref->blockTableRecord(), OdDb::kForRead);
            if (!b.object()) return false;
            std::string bn = b->getName();
            if (dst->getBlockId(bn).isNull() && !copyBlockAcross(src, ref->blockTableRecord(), dst, bn, busy))
                return false;
            attribs = ref->attributeIds();
        }
    }
    OdDbEntityPtr ent = entityFromListIn(dst, portableList(id, dst).get());
    if (!ent) return false;
    OdDbObjectPointer<OdDbBlockTableRecord> btr(dstBtr, OdDb::kForWrite);
    OdDbObjectId nid;
    if (!btr.object() || btr->appendOdDbEntity(nid, ent.get()) != eOk) return false;
    if (auto* ref = OdDbBlockReference::cast(ent.get()).get())
        for (const OdDbObjectId& a : attribs) {
            OdDbEntityPtr att = entityFromListIn(dst, portableList(a, dst).get());
            auto* at = att ? OdDbAttribute::cast(att.get()).get() : nullptr;
            if (!at) continue;
            appendAttributeKeepingProperties(ref, at);
        }
    ent->close();
    return true;
}

bool copyBlockAcross(OdDbDatabase* src, const OdDbObjectId& srcBtr, OdDbDatabase* dst, const std::string& name,
                     std::set<std::string>& busy)
{
    // A block that contains itself is not copied forever.
    if (!busy.insert(odFoldCase(name)).second) return false;
    std::vector<OdDbObjectId> ids;
    OdGePoint3d origin;
    int16_t flags = 0;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(srcBtr, OdDb::kForRead);
        if (!b.object()) return false;
        ids = b->entityIds();
        origin = b->m_origin;
        flags = b->m_flags70;
    }
    OdDbObjectPointer<OdDbBlockTable> bt(dst->getBlockTableId(), OdDb::kForWrite);
    if (!bt.object()) return false;
    OdSmartPtr<OdDbBlockTableRecord> rec = OdDbBlockTableRecord::createObject();
    rec->m_name = name;
    rec->m_origin = origin;
    rec->m_flags70 = static_cast<int16_t>(flags & 3);
    OdDbObjectId recId;
    if (bt->add(rec.get(), &recId) != eOk) return false;
    rec->close();
    bt.close();
    for (const OdDbObjectId& id : ids) copyEntityAcross(id, dst, recId, busy);
    (void)src;
    return true;
}

// A block made of the model space of another drawing, with its INSBASE as origin.
bool blockFromDrawing(OdDbDatabase* src, OdDbDatabase* dst, const std::string& name)
{
    std::set<std::string> busy;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(src->getModelSpaceId(), OdDb::kForWrite);
        if (!ms.object()) return false;
        ms->setOrigin(src->getHeaderPoint("INSBASE"));
    }
    return copyBlockAcross(src, src->getModelSpaceId(), dst, name, busy);
}

// The block of that name (made when missing) emptied and filled again from the drawing.
bool redefineBlockFromDrawing(OdDbDatabase* src, OdDbDatabase* dst, const std::string& name)
{
    OdDbObjectId bid = dst->getBlockId(name);
    if (bid.isNull()) return blockFromDrawing(src, dst, name);
    std::vector<OdDbObjectId> old;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> b(bid, OdDb::kForWrite);
        if (!b.object()) return false;
        old = b->entityIds();
        b->setOrigin(src->getHeaderPoint("INSBASE"));
    }
    for (const OdDbObjectId& id : old) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
        if (e.object()) e->erase(true);
    }
    std::set<std::string> busy{odFoldCase(name)};
    OdDbObjectIdArray ids;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> ms(src->getModelSpaceId(), OdDb::kForRead);
        if (!ms.object()) return false;
        ids = ms->entityIds();
    }
    bool all = true;
    for (const OdDbObjectId& id : ids) all = copyEntityAcross(id, dst, bid, busy) && all;
    return all;
}

// Entities copied into the model space of another drawing (moved so that base is its origin).
bool entitiesToDrawing(const std::vector<OdDbObjectId>& ids, OdDbDatabase* dst, const OdGePoint3d& base)
{
    std::set<std::string> busy;
    bool all = true;
    for (const OdDbObjectId& id : ids) all = copyEntityAcross(id, dst, dst->getModelSpaceId(), busy) && all;
    dst->setHeaderPoint("INSBASE", base);
    return all;
}

} // namespace gch::detail
