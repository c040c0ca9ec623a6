#include "db/OdDbDatabase.h"
#include "db/OdDbEntities2.h"
#include "db/OdDbSymbolTable.h"

namespace {
// A copy of one object for another database: names of layers and the like are looked up
// again there (created when missing).
OdDbObjectPtr copyFor(const OdDbObject* src, OdDbDatabase* target) {
  OdDbObjectPtr c = src->clone();
  if (!c || src->database() == target) return c;
  if (auto* se = OdDbEntity::cast(src).get()) {
    auto* ce = static_cast<OdDbEntity*>(c.get());
    std::string layer = se->layer(), lt = se->linetype();
    ce->m_layer = target->getOrCreateLayer(layer.empty() ? "0" : layer);
    OdDbObjectId ltid = target->getLinetypeId(lt);
    ce->m_ltype = ltid.isNull() ? target->getLinetypeByLayerId() : ltid;
  }
  return c;
}
}  // namespace

OdResult odDbDeepCloneInto(const OdDbObjectIdArray& ids, const OdDbObjectId& ownerBlockId, OdDbObjectIdArray* newIds) {
  OdDbBlockTableRecord* btr = nullptr;
  OdResult r = odOpenObject(btr, ownerBlockId, OdDb::kForWrite);
  if (r != eOk) return r;
  OdDbDatabase* db = btr->database();
  OdResult worst = eOk;
  for (const OdDbObjectId& id : ids) {
    OdDbEntity* src = nullptr;
    r = odOpenObject(src, id, OdDb::kForRead);
    if (r != eOk) {
      worst = r;
      continue;
    }
    OdDbObjectPtr c = copyFor(src, db);
    OdDbEntityPtr ce = OdDbEntity::cast(c.get());
    if (!ce) {
      src->close();
      worst = eNotApplicable;
      continue;
    }
    OdDbObjectId nid;
    btr->appendOdDbEntity(nid, ce);
    // Sub-entities follow their owner.
    OdDbObjectIdArray owned;
    src->getOwnedIds(owned);
    auto* ref = static_cast<OdDbBlockReference*>(OdDbBlockReference::cast(ce.get()).get());
    auto* pl = static_cast<OdDb2dPolyline*>(OdDb2dPolyline::cast(ce.get()).get());
    if (ref && src->database() != db) {
      // The block itself is looked up by name in the target database.
      std::string bname;
      if (auto* b = OdDbBlockTableRecord::cast(static_cast<OdDbBlockReference*>(src)->m_block.rawObject()).get())
        bname = static_cast<OdDbBlockTableRecord*>(b)->m_name;
      ref->m_block = db->getBlockId(bname);
    }
    for (const OdDbObjectId& sid : owned) {
      OdDbObject* sub = nullptr;
      if (odOpenObject(sub, sid, OdDb::kForRead) != eOk) continue;
      OdDbObjectPtr sc = copyFor(sub, db);
      sub->close();
      if (!sc) continue;
      OdDbObjectId scid = db->addOdDbObject(sc, nid);
      sc->close();
      if (OdDbSequenceEnd::cast(sc.get())) {
        if (ref) ref->m_seqend = scid;
        if (pl) pl->m_seqend = scid;
      } else if (ref) {
        ref->m_attribs.push_back(scid);
      } else if (pl) {
        pl->m_vertices.push_back(scid);
      }
    }
    ce->close();
    src->close();
    if (newIds) newIds->push_back(nid);
  }
  btr->close();
  return worst;
}
