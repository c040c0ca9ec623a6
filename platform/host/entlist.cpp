// Entity lists: entities to and from resbuf lists through the database's list filer, entity
// makes with blocks and complex entities, walks of the drawing, handles, erase and unerase.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFiler.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/entparts.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace {

// Reads three coordinates, so the pointer must hold three doubles. NaN or infinity in one of them
// is enough to refuse the point.
bool isFinitePoint(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Gives the first group with the code, or null. The search ends at -3, so a code that also occurs
// inside xdata is not mistaken for one of the object's own fields; a null list simply finds
// nothing.
const resbuf* findGroup(const resbuf* rb, int code)
{
    for (; rb; rb = rb->rbnext) {
        // This test comes before the comparison, so asking for -3 itself finds nothing; xdataPart
        // serves that purpose.
        if (rb->restype == -3) return nullptr;
        // The type may stand under RTDXF0 instead of plain 0, and a search for 0 accepts both.
        if (rb->restype == code || (code == 0 && rb->restype == RTDXF0)) return rb;
    }
    return nullptr;
}

// The result points into the caller's list and is not a copy: it runs from the -3 node to the end
// and lives as long as that list does.
const resbuf* xdataPart(const resbuf* rb)
{
    for (; rb; rb = rb->rbnext)
        if (rb->restype == -3) return rb;
    return nullptr;
}

// A missing group, a group whose value is not a string and a null string all give an empty text,
// so callers need one test for "no usable name".
std::string groupText(const resbuf* rb)
{
    if (!rb || odGroupValueKind(rb->restype) != kGvString || !rb->resval.rstring) return std::string();
    return rb->resval.rstring;
}

// A copy of the list up to its xdata, for the filer (which reads up to -3 anyway).
OdRbList withoutXData(const resbuf* rb)
{
    OdRbList own;
    for (; rb && rb->restype != -3; rb = rb->rbnext) own.append(odutCopyRb(rb, false));
    return own;
}

// Reads an object's fields from a list, its xdata left out. False when the list does not fit.
bool fieldsFromList(OdDbObject* o, OdDbDatabase* db, const resbuf* list)
{
    OdRbList own = withoutXData(list);
    OdDbResbufDxfFiler f(db, OdDb::kBagFiler);
    f.setReadList(own.get());
    // Both the object and the filer must report success. A failure can leave the object partly
    // read, so callers discard a new object, or restore an existing one as gcdbEntMod does from
    // its snapshot.
    return o->dxfInFields(&f) == eOk && f.filerStatus() == eOk;
}

// Groups that must name something that exists: a list naming a missing linetype, style or
// block, or giving a value of the wrong kind, cannot be applied.
bool checkGroups(OdDbDatabase* db, const resbuf* list)
{
    for (const resbuf* p = list; p && p->restype != -3; p = p->rbnext) {
        int code = p->restype;
        OdGroupValueKind k = odGroupValueKind(code);
        // Coordinates and reals must be finite here, before the object reads them; afterwards
        // entityIsSound looks at a few fields of a few kinds.
        if (k == kGvPoint && !isFinitePoint(p->resval.rpoint)) return false;
        if (k == kGvReal && !std::isfinite(p->resval.rreal)) return false;
        // A null string is refused except in group 0, whose text the callers look at themselves.
        if (k == kGvString && !p->resval.rstring && code != 0) return false;
        if (code == 8) {
            // A layer name must be well formed, but unlike a linetype or text style it need not
            // exist yet in the drawing.
            if (gcdbSNValid(groupText(p).c_str(), 0) != RTNORM) return false;
        } else if (code == 6) {
            std::string n = groupText(p);
            // BYLAYER and BYBLOCK are accepted by name, in either case, before the linetype table
            // is asked.
            if (!odEqualNoCase(n, "BYLAYER") && !odEqualNoCase(n, "BYBLOCK") && db->getLinetypeId(n).isNull())
                return false;
        } else if (code == 7) {
            if (db->getSymbolTableRecordId(db->getTextStyleTableId(), groupText(p)).isNull()) return false;
        } else if (code == 62) {
            // A colour index runs from 0 (by block) to 256 (by layer), both included. So 256
            // passes, while 257 and -1 make the whole list fail.
            int c = k == kGvShort ? p->resval.rint : 0;
            if (k != kGvShort || c < 0 || c > 256) return false;
        }
    }
    return true;
}

// What the kinds need to make sense after their groups were read.
bool entityIsSound(OdDbEntity* e)
{
    // An entity without a layer cannot stand in the drawing. entityFromList therefore fills in the
    // current layer before it calls this.
    if (e->layerId().isNull()) return false;
    if (auto* c = OdDbCircle::cast(e).get()) return c->radius() > 0 && std::isfinite(c->radius());
    if (auto* a = OdDbArc::cast(e).get()) return a->radius() > 0 && std::isfinite(a->radius());
    if (auto* r = OdDbBlockReference::cast(e).get()) {
        OdGeVector3d s = r->scaleFactors();
        // A zero scale factor would flatten the block and leave a transformation without inverse.
        // Negative factors mirror it and are accepted.
        return !r->blockTableRecord().isNull() && s.x != 0 && s.y != 0 && s.z != 0;
    }
    return true;
}

// A dimension naming a picture block that the drawing lacks would lose the name.
bool blockNameResolved(OdDbEntity* e, const resbuf* list)
{
    auto* d = OdDbDimension::cast(e).get();
    // True for anything that is not a dimension, for a dimension whose block was found, and for
    // one whose list gives no name in group 2. What remains is a name that led to no block.
    return !d || !d->dimBlockId().isNull() || groupText(findGroup(list, 2)).empty();
}

// In xdata, group 1001 opens the data of one application, whose name must already be in the
// drawing's table. A null list has nothing to check and passes.
bool xdataAppsRegistered(OdDbDatabase* db, const resbuf* xd)
{
    for (const resbuf* p = xd; p; p = p->rbnext)
        if (p->restype == 1001 && (!p->resval.rstring || db->getRegAppId(p->resval.rstring).isNull())) return false;
    return true;
}

// ---- pending entity makes -----------------------------------------------------------------------

struct Pending {
    // The drawing the pending work belongs to; pending() compares it with the working drawing and
    // drops the work when they differ.
    OdDbDatabase* db = nullptr;
    // True from an accepted BLOCK until ENDBLK or a cancel; meanwhile finished entities are
    // collected here and not put into a space.
    bool inBlock = false;
    std::string blockName;
    int16_t blockFlags = 0;
    OdGePoint3d blockOrigin;
    // Entities read so far but in no database yet. makeBlock appends them in this order once the
    // block record exists.
    std::vector<OdDbEntityPtr> blockEntities;
    // The vertices or attributes of each block entity that has them (empty for the others).
    std::vector<std::vector<OdDbEntityPtr>> blockParts;
    OdDbEntityPtr complexHead; // INSERT waiting for ATTRIB ... SEQEND
    std::vector<OdDbEntityPtr> complexParts;
    OdDbObjectId lastMade;
    // Drops an unfinished insert or polyline with its parts and leaves an open block alone, so one
    // bad attribute does not cost the block collected so far.
    void clearComplex()
    {
        complexHead = OdDbEntityPtr();
        complexParts.clear();
    }
    // Back to "nothing pending". The block's flags and origin may stay, because the next BLOCK
    // sets both before makeBlock reads them; db stays because the drawing has not changed.
    void clear()
    {
        inBlock = false;
        blockName.clear();
        blockEntities.clear();
        blockParts.clear();
        clearComplex();
    }
};
// Gives the one pending state as it is, without asking for the working drawing. forgetPendingMakes
// needs this, since it must not switch the state to another drawing while one goes away.
Pending& rawPending()
{
    static Pending p;
    return p;
}
// The state for the working drawing. When another drawing has become current, a half-made block or
// insert is thrown away, so its entities cannot end up in the wrong drawing.
Pending& pending()
{
    Pending& p = rawPending();
    OdDbDatabase* db = gchWorkingDatabase();
    if (p.db != db) {
        p.clear();
        p.db = db;
        p.lastMade = OdDbObjectId();
    }
    return p;
}

// A new entity (not in a database) from a list; null when the list cannot make one.
OdDbEntityPtr entityFromList(OdDbDatabase* db, const resbuf* list)
{
    std::string type = groupText(findGroup(list, 0));
    if (type.empty() || !checkGroups(db, list)) return OdDbEntityPtr();
    OdDbObjectPtr obj = odDbCreateObjectForDxfName(type, true);
    OdDbEntityPtr ent = OdDbEntity::cast(obj.get());
    // A type for which no real class is found may come back as a proxy; such an object cannot be
    // made from a list.
    if (!ent || ent->isProxy() || OdDbProxyEntity::cast(ent.get()).get()) return OdDbEntityPtr();
    if (!fieldsFromList(ent.get(), db, list)) return OdDbEntityPtr();
    // The groups may have set an owner, for instance when the list came from another entity. The
    // real owner comes when the entity is appended to a block.
    ent->setOwnerId(OdDbObjectId());
    // New entities take the current settings for what the list leaves out.
    if (ent->layerId().isNull()) ent->setLayer(db->getCLAYER());
    // The list is asked, not the entity: a linetype given as BYLAYER is a choice of the caller and
    // must not be replaced by the current setting.
    if (!findGroup(list, 6)) ent->setLinetype(db->getCELTYPE());
    // Group 420 holds a true colour, so a list with either 62 or 420 has chosen its colour and
    // CECOLOR does not apply.
    if (!findGroup(list, 62) && !findGroup(list, 420)) ent->setColor(db->getCECOLOR());
    // Checked after the defaults, because a list without a layer would otherwise be refused before
    // it got the current one.
    if (!entityIsSound(ent.get())) return OdDbEntityPtr();
    if (!blockNameResolved(ent.get(), list)) return OdDbEntityPtr();
    // Xdata was kept from the filer and is attached here. An unregistered application makes the
    // whole entity fail; it is not registered on the way.
    if (const resbuf* xd = xdataPart(list)) {
        if (!xdataAppsRegistered(db, xd) || ent->setXData(xd) != eOk) return OdDbEntityPtr();
    }
    return ent;
}

// Appends to a block and leaves the entity open, so that the caller can still add vertices or
// attributes before closing it. The block record is open for writing only during this call, which
// lets the next call open it again. A null id means that nothing was appended.
OdDbObjectId appendTo(OdDbDatabase* db, const OdDbObjectId& btrId, const OdDbEntityPtr& ent)
{
    OdDbObjectPointer<OdDbBlockTableRecord> btr(btrId, OdDb::kForWrite);
    if (!btr.object()) return OdDbObjectId();
    OdDbObjectId id;
    if (btr->appendOdDbEntity(id, ent.get()) != eOk) return OdDbObjectId();
    (void)db;
    return id;
}

// Appends an INSERT with its attributes (each keeping its own properties), or a polyline with
// its vertices.
OdDbObjectId appendComplex(OdDbDatabase* db, const OdDbObjectId& btrId, const OdDbEntityPtr& head,
                           const std::vector<OdDbEntityPtr>& parts)
{
    // The head goes in first, so that its parts are added to an owner that is already in the
    // block. If that fails, no part is touched.
    OdDbObjectId id = appendTo(db, btrId, head);
    if (id.isNull()) return id;
    if (auto* pl = OdDb2dPolyline::cast(head.get()).get()) {
        for (const OdDbEntityPtr& part : parts) {
            // The cast has no check of its own: it relies on entMakeImpl, which takes a VERTEX
            // list only while a polyline is waiting, and an ATTRIB list only while an insert is.
            auto* v = static_cast<OdDb2dVertex*>(part.get());
            OdDbObjectId vid;
            if (pl->appendVertex(vid, v) == eOk) v->close();
        }
        head->close();
        return id;
    }
    // A head that is not a polyline must be an insert, since entMakeImpl lets no other kind wait
    // for parts.
    auto* ref = static_cast<OdDbBlockReference*>(head.get());
    for (const OdDbEntityPtr& part : parts)
        gch::detail::appendAttributeKeepingProperties(ref, static_cast<OdDbAttribute*>(part.get()));
    head->close();
    return id;
}

// The last step for an entity without parts: into the open block's collection, or into model or
// paper space. Inside a block there is no id yet, so made keeps the value it had.
int finishEntity(OdDbDatabase* db, Pending& p, const OdDbEntityPtr& ent, bool paper, OdDbObjectId* made)
{
    if (p.inBlock) {
        p.blockEntities.push_back(ent);
        // The empty entry keeps blockParts as long as blockEntities; makeBlock reads both with the
        // same index.
        p.blockParts.emplace_back();
        return RTNORM;
    }
    OdDbObjectId space = paper ? db->getPaperSpaceId() : db->getModelSpaceId();
    OdDbObjectId id = appendTo(db, space, ent);
    if (id.isNull()) return RTERROR;
    ent->close();
    p.lastMade = id;
    if (made) *made = id;
    return RTNORM;
}

// Turns the collected block into a record and fills it. The name is settled first, then the record
// is added, then the entities follow in the order they were given. The caller clears the pending
// state whatever the result.
int makeBlock(OdDbDatabase* db, Pending& p)
{
    std::string name = p.blockName;
    bool anonymous = (p.blockFlags & 1) || (!name.empty() && name[0] == '*');
    if (anonymous) {
        // The new name keeps the kind of the given one: "*D5" gives the prefix "*D". A lone "*",
        // or an ordinary name with flag 1, gives "*U".
        std::string prefix = name.size() >= 2 && name[0] == '*' ? name.substr(0, 2) : std::string("*U");
        // The number in the given name is not kept; the drawing supplies a free name, so an
        // anonymous block does not collide with an existing one.
        name = db->nextAnonymousBlockName(prefix);
    } else if (gcdbSNValid(name.c_str(), 0) != RTNORM || !db->getBlockId(name).isNull()) {
        // A named block must have a valid name that the drawing does not use yet: existing blocks
        // are not redefined here.
        return RTERROR;
    }
    OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForWrite);
    if (!bt.object()) return RTERROR;
    OdSmartPtr<OdDbBlockTableRecord> rec = OdDbBlockTableRecord::createObject();
    rec->m_name = name;
    // Flag 1 marks an anonymous block and is added when only the "*" said so: "*U" with flags 2 is
    // stored with flags 3.
    rec->m_flags70 = static_cast<int16_t>(p.blockFlags | (anonymous ? 1 : 0));
    rec->m_origin = p.blockOrigin;
    OdDbObjectId recId;
    if (bt->add(rec.get(), &recId) != eOk) return RTERROR;
    // Closed before the loop, because each entity opens the same record for writing again.
    rec->close();
    for (std::size_t i = 0; i < p.blockEntities.size(); ++i) {
        const OdDbEntityPtr& e = p.blockEntities[i];
        if (!p.blockParts[i].empty()) {
            appendComplex(db, recId, e, p.blockParts[i]);
            continue;
        }
        // Opened anew for each plain entity and closed at the end of the pass, so that
        // appendComplex can open the record in a later pass.
        OdDbObjectPointer<OdDbBlockTableRecord> block(recId, OdDb::kForWrite);
        OdDbObjectId id;
        if (block.object() && block->appendOdDbEntity(id, e.get()) == eOk) e->close();
    }
    // The return code cannot carry the name, and for an anonymous block it differs from the one
    // given; the last input is where the caller can read it.
    gch::setLastInput(name);
    return RTNORM;
}

// Takes one list per call and keeps the state between calls in Pending. A plain entity is made at
// once; BLOCK opens a collection that ENDBLK turns into a block; an insert with group 66 = 1 or a
// polyline waits for its parts until SEQEND. made is set only when an entity has gone into model
// or paper space.
int entMakeImpl(const resbuf* list, OdDbObjectId* made)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return RTERROR;
    Pending& p = pending();
    if (!list) {
        // A null list cancels whatever is pending. It succeeds if there was something to cancel
        // and is an error otherwise.
        bool had = p.inBlock || p.complexHead;
        p.clear();
        return had ? RTNORM : RTERROR;
    }
    std::string type = groupText(findGroup(list, 0));
    std::string T = odFoldCase(type);
    if (T == "BLOCK") {
        // Blocks do not nest, and a block cannot begin inside an unfinished insert or polyline.
        // Either case drops everything pending, the outer block included.
        if (p.inBlock || p.complexHead) {
            p.clear();
            return RTERROR;
        }
        const resbuf* n = findGroup(list, 2);
        const resbuf* f = findGroup(list, 70);
        const resbuf* o = findGroup(list, 10);
        // The name group is required, the base point is not: without group 10 the origin is a
        // default point.
        if (!n || (o && !isFinitePoint(o->resval.rpoint))) return RTERROR;
        p.inBlock = true;
        p.blockName = groupText(n);
        p.blockFlags = f && odGroupValueKind(70) == kGvShort ? f->resval.rint : 0;
        p.blockOrigin = o ? OdGePoint3d(o->resval.rpoint[0], o->resval.rpoint[1], o->resval.rpoint[2]) : OdGePoint3d();
        p.blockEntities.clear();
        return RTNORM;
    }
    if (T == "ENDBLK") {
        // An insert or polyline still waiting for SEQEND makes the block incomplete, so the block
        // goes with it.
        if (!p.inBlock || p.complexHead) {
            p.clear();
            return RTERROR;
        }
        int st = makeBlock(db, p);
        // Cleared after failure too: when makeBlock refuses the name, the caller has to start
        // again from BLOCK.
        p.clear();
        return st;
    }
    const resbuf* space = findGroup(list, 67);
    // Group 67 with the value 1 asks for paper space; a missing group or another value means model
    // space.
    bool paper = space && space->resval.rint == 1;
    if (T == "SEQEND") {
        if (!p.complexHead) {
            p.clearComplex();
            return RTERROR;
        }
        if (p.inBlock) {
            // Attributes and vertices follow their insert or polyline into the block when it is made.
            p.blockEntities.push_back(p.complexHead);
            // Pushed together with the head, so that both vectors keep the same length. The
            // moved-from vector is then emptied by clearComplex.
            p.blockParts.push_back(std::move(p.complexParts));
            p.clearComplex();
            return RTNORM;
        }
        OdDbObjectId space2 = paper ? db->getPaperSpaceId() : db->getModelSpaceId();
        OdDbObjectId id = appendComplex(db, space2, p.complexHead, p.complexParts);
        // The head and its parts are released before the result is looked at, so a failed append
        // leaves nothing waiting.
        p.clearComplex();
        if (id.isNull()) return RTERROR;
        p.lastMade = id;
        if (made) *made = id;
        return RTNORM;
    }
    if (T == "ATTRIB" || T == "VERTEX") {
        // Attributes follow an insert, vertices a polyline.
        bool fits = p.complexHead && (T == "ATTRIB" ? OdDbBlockReference::cast(p.complexHead.get()).get() != nullptr
                                                    : OdDb2dPolyline::cast(p.complexHead.get()).get() != nullptr);
        // An attribute without an insert or a vertex without a polyline ends the complex entity,
        // but an open block keeps what it has collected.
        if (!fits) {
            p.clearComplex();
            return RTERROR;
        }
        OdDbEntityPtr att = entityFromList(db, list);
        // One bad part spoils the whole: the head and the parts accepted before it are dropped,
        // and the caller must begin again with the head.
        if (!att) {
            p.clearComplex();
            return RTERROR;
        }
        p.complexParts.push_back(att);
        return RTNORM;
    }
    if (p.complexHead) {
        // Anything else before SEQEND abandons the complex entity.
        p.clearComplex();
        // The entity of this list is not made either. The call fails, and the same list given
        // again would start afresh.
        return RTERROR;
    }
    OdDbEntityPtr ent = entityFromList(db, list);
    if (!ent) return RTERROR;
    // An insert waits for attributes only when group 66 is 1, while a polyline waits for its
    // vertices whatever its list says.
    const resbuf* follow = findGroup(list, 66);
    if ((OdDbBlockReference::cast(ent.get()).get() && follow && follow->resval.rint == 1) ||
        OdDb2dPolyline::cast(ent.get()).get()) {
        // Nothing is in the drawing yet, although the call succeeds: the head is appended at
        // SEQEND, or at ENDBLK inside a block.
        p.complexHead = ent;
        return RTNORM;
    }
    return finishEntity(db, p, ent, paper, made);
}

// ---- walks ---------------------------------------------------------------------------------------

// Position of each entity in its block: kept per block while its entity list does not change,
// so that a walk of the whole drawing stays linear.
struct BlockIndex {
    // The record, the length and the address of its entity list tell which state of which block
    // the positions belong to. All three are compared and none is dereferenced later.
    const OdDbBlockTableRecord* btr = nullptr;
    size_t size = 0;
    const OdDbObjectId* data = nullptr;
    std::unordered_map<OdDbStub*, size_t> pos;
};

BlockIndex& blockIndex()
{
    static BlockIndex idx;
    return idx;
}

// Position of an entity in its block, or the length of the list when it is not there. The table is
// rebuilt in one pass when the list has changed, and later questions cost one lookup.
size_t positionIn(const OdDbBlockTableRecord* btr, const OdDbObjectId& id)
{
    BlockIndex& idx = blockIndex();
    const auto& v = btr->m_entities;
    if (idx.btr != btr || idx.size != v.size() || idx.data != v.data()) {
        idx.btr = btr;
        idx.size = v.size();
        idx.data = v.data();
        idx.pos.clear();
        idx.pos.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) idx.pos[v[i].stub()] = i;
    }
    auto it = idx.pos.find(id.stub());
    return it == idx.pos.end() ? v.size() : it->second;
}

bool isLive(const OdDbObjectId& id) { return id.isValid() && !id.isErased(); }

// Searches from a position to the end of the block. A position past the end is allowed and gives a
// null id.
OdDbObjectId firstLiveFrom(const OdDbObjectId& btrId, size_t from)
{
    OdDbObjectPointer<OdDbBlockTableRecord> btr(btrId, OdDb::kForRead);
    if (!btr.object()) return OdDbObjectId();
    const auto& v = btr->m_entities;
    for (size_t i = from; i < v.size(); ++i)
        if (isLive(v[i])) return v[i];
    return OdDbObjectId();
}

// The last live entity of each space of one drawing, found without walking back over the
// erased ones every time: the position found is kept with the length of the list and its last
// id, so that a later question looks only at what was appended since, or walks back from the
// entity found before over those erased since. Nothing erased comes back without the drawing
// saying so: an unerase (undo, redo, OOPS) forgets every position.
class LastLiveEntities : public OdDbDatabaseReactor {
public:
    explicit LastLiveEntities(OdDbDatabase* db) : m_db(db) { db->addReactor(this); }
    ~LastLiveEntities() override
    {
        // After goodbye m_db is null, and the destructor must not call a drawing that is going
        // away.
        if (m_db) m_db->removeReactor(this);
    }
    // The drawing knows this object by its address, so a copy would not be registered and would
    // still try to unregister itself.
    LastLiveEntities(const LastLiveEntities&) = delete;
    LastLiveEntities& operator=(const LastLiveEntities&) = delete;

    void objectErased(const OdDbDatabase*, const OdDbObject*, bool erased) override
    {
        // An erase needs no action, since of() tests the entity it remembered. An unerase does:
        // with entities 3 and 4 of five erased, position 2 is remembered, and bringing 4 back
        // would go unnoticed because of() looks from 2 downwards.
        if (!erased) m_spaces.clear();
    }
    // Defined further down, because it needs the map that owns these objects.
    void goodbye(const OdDbDatabase* db) override;

    OdDbObjectId of(const OdDbBlockTableRecord* btr)
    {
        const std::vector<OdDbObjectId>& v = btr->m_entities;
        // A block asked for the first time gets an empty Space here, which makes the search below
        // cover its whole list.
        Space& s = m_spaces[btr->objectId().stub()];
        // A list that did not only grow since is read again whole.
        if (s.size > v.size() || (s.size > 0 && v[s.size - 1] != s.tail)) s = Space{};
        size_t found = kNone;
        // Looks at the new entries from the back. With 5 seen before and 7 now, it tests 6 and
        // then 5. The index is compared before it is decremented, so an empty list does not wrap
        // around.
        for (size_t i = v.size(); i-- > s.size;)
            if (isLive(v[i])) {
                found = i;
                break;
            }
        // No new entry is live, so the search goes back from the remembered one, itself included:
        // from 2 it tests 2, 1 and 0. If last is kNone, the entries seen before were all erased
        // and need no second look.
        if (found == kNone && s.last != kNone)
            for (size_t i = s.last + 1; i-- > 0;)
                if (isLive(v[i])) {
                    found = i;
                    break;
                }
        s.size = v.size();
        s.tail = v.empty() ? OdDbObjectId() : v.back();
        // Also stored when nothing was found, so that the next call does not walk the erased
        // entries again.
        s.last = found;
        return found == kNone ? OdDbObjectId() : v[found];
    }

private:
    // The largest size_t, which no list position reaches, stands for "no live entity".
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Space {
        size_t size = 0;   // entries looked at
        OdDbObjectId tail; // the last of them
        size_t last = kNone;
    };
    OdDbDatabase* m_db;
    std::unordered_map<OdDbStub*, Space> m_spaces;
};

// Owns one observer for each drawing that was asked about. The entry is made by lastLiveEntity and
// removed by the observer's own goodbye.
std::unordered_map<const OdDbDatabase*, std::unique_ptr<LastLiveEntities>>& lastLiveEntities()
{
    static std::unordered_map<const OdDbDatabase*, std::unique_ptr<LastLiveEntities>> all;
    return all;
}

void LastLiveEntities::goodbye(const OdDbDatabase* db)
{
    m_db = nullptr; // the drawing is going: nothing to remove ourselves from
    // This destroys the very object whose method is running, since the map holds its owning
    // pointer. m_db has to be null by then for the destructor, and no member may be used
    // afterwards.
    lastLiveEntities().erase(db);
}

// The observer is made, and registered with the drawing, at the first question. The caller keeps
// the record open while its list is read.
OdDbObjectId lastLiveEntity(OdDbDatabase* db, const OdDbBlockTableRecord* btr)
{
    auto& cache = lastLiveEntities()[db];
    if (!cache) cache = std::make_unique<LastLiveEntities>(db);
    return cache->of(btr);
}

OdDbObjectId nextAfterInBlock(OdDbDatabase* db, const OdDbObjectId& btrId, const OdDbObjectId& after)
{
    size_t from = 0;
    {
        OdDbObjectPointer<OdDbBlockTableRecord> btr(btrId, OdDb::kForRead);
        if (!btr.object()) return OdDbObjectId();
        // For an id that is not in the block, positionIn gives the length, so with 3 entities the
        // search starts at 4 and finds nothing. The record is closed at the end of this scope
        // before firstLiveFrom opens it again.
        from = positionIn(btr.object(), after) + 1;
    }
    OdDbObjectId id = firstLiveFrom(btrId, from);
    // A walk that reaches the end of model space goes on in paper space. In another block it ends
    // with the last entity of that block.
    if (id.isNull() && btrId == db->getModelSpaceId()) id = firstLiveFrom(db->getPaperSpaceId(), 0);
    return id;
}

// One step of the walk: from an insert or polyline to its live parts, then to its sequence end,
// then to the entity after the owner in the block. A null id starts at the first live entity of
// model space, or of paper space when model space has none.
OdDbObjectId entNextOf(OdDbDatabase* db, const OdDbObjectId& cur)
{
    if (cur.isNull())
        return firstLiveFrom(db->getModelSpaceId(), 0).isNull() ? firstLiveFrom(db->getPaperSpaceId(), 0)
                                                                : firstLiveFrom(db->getModelSpaceId(), 0);
    // Erased entities are opened too, so that a loop which erases as it walks can go on from the
    // entity it has just erased.
    OdDbObjectPointer<OdDbEntity> e(cur, OdDb::kForRead, true);
    if (!e.object()) return OdDbObjectId();
    if (auto* ref = OdDbBlockReference::cast(e.object()).get()) {
        for (const OdDbObjectId& a : ref->attributeIds())
            if (a.isValid() && !a.isErased()) return a;
    }
    if (auto* pl = OdDb2dPolyline::cast(e.object()).get()) {
        for (const OdDbObjectId& v : pl->vertexIds())
            if (v.isValid() && !v.isErased()) return v;
        // A polyline without live vertices still leads to its sequence end, if it has one.
        if (!pl->seqendId().isNull()) return pl->seqendId();
    }
    // Inserts and polylines both end with a sequence end, so the type of the owner decides which
    // of the two branches below applies.
    OdDbObjectId owner = e->ownerId();
    if (OdDb2dVertex::cast(e.object()).get() ||
        (OdDbSequenceEnd::cast(e.object()).get() && OdDb2dPolyline::cast(owner.rawObject()).get())) {
        OdDbObjectPointer<OdDb2dPolyline> pl(owner, OdDb::kForRead, true);
        if (!pl.object()) return OdDbObjectId();
        if (OdDb2dVertex::cast(e.object()).get()) {
            bool seen = false;
            for (const OdDbObjectId& v : pl->vertexIds()) {
                // Tested before the comparison with cur, so that cur itself is not returned; the
                // answer is the first live vertex after it.
                if (seen && v.isValid() && !v.isErased()) return v;
                if (v == cur) seen = true;
            }
            if (!pl->seqendId().isNull()) return pl->seqendId();
        }
        // Both ids are copied before the polyline is closed, since it cannot be asked afterwards.
        // The walk goes on behind the polyline, because its parts are not in the block's entity
        // list.
        OdDbObjectId plId = pl->objectId();
        OdDbObjectId btr = pl->ownerId();
        pl.close();
        return nextAfterInBlock(db, btr, plId);
    }
    if (OdDbAttribute::cast(e.object()).get() || OdDbSequenceEnd::cast(e.object()).get()) {
        OdDbObjectPointer<OdDbBlockReference> ref(owner, OdDb::kForRead, true);
        if (!ref.object()) return OdDbObjectId();
        if (OdDbAttribute::cast(e.object()).get()) {
            const auto& at = ref->attributeIds();
            bool seen = false;
            for (const OdDbObjectId& a : at) {
                if (seen && a.isValid() && !a.isErased()) return a;
                if (a == cur) seen = true;
            }
            // After the last attribute comes the sequence end. An insert without one goes straight
            // on to the entity behind it in the block.
            if (!ref->seqendId().isNull()) return ref->seqendId();
        }
        OdDbObjectId refId = ref->objectId();
        OdDbObjectId btr = ref->ownerId();
        ref.close();
        return nextAfterInBlock(db, btr, refId);
    }
    // A plain entity, and also an insert without live attributes or a polyline with neither live
    // vertices nor a sequence end.
    return nextAfterInBlock(db, owner, cur);
}

} // namespace

namespace gch::detail {
// Lets the copying between drawings use the same rules as an entity make. Layers, linetypes and
// defaults come from db, which there is the target and need not be the working drawing.
OdDbEntityPtr entityFromListIn(OdDbDatabase* db, const resbuf* list) { return entityFromList(db, list); }

// A database goes away: what was pending for it is dropped (its address may be reused).
void forgetPendingMakes(OdDbDatabase* db)
{
    // Dropped for whichever drawing goes: a new record at a reused address could otherwise match
    // the old positions.
    blockIndex() = BlockIndex();
    Pending& p = rawPending();
    // A null drawing drops the pending work whoever it belongs to.
    if (p.db == db || !db) {
        p.clear();
        p.db = nullptr;
    }
}
} // namespace gch::detail

// ---- entity lists -----------------------------------------------------------------------------

namespace gch::detail {
// The list of an object; apps null: no xdata; otherwise the applications matching a pattern.
resbuf* objectList(const OdDbObjectId& id, const resbuf* apps)
{
    // The returned list belongs to the caller, and null means that the object could not be opened.
    OdDbObjectPointer<OdDbObject> o(id, OdDb::kForRead);
    if (!o.object()) return nullptr;
    OdDbResbufDxfFiler f(id.database(), OdDb::kBagFiler);
    // The name and the type come before the fields, so a list starts with -1 and 0 as callers of
    // an entity get expect.
    f.wrObjectId(-1, id);
    f.wrString(0, o->dxfTypeName());
    o->dxfOutFields(&f);
    OdRbList list(f.takeList());
    if (apps && o->hasXData()) {
        // The -3 node is added with the first application that matches. When none does, the list
        // ends without an empty xdata part.
        bool marked = false;
        for (const std::string& app : o->xDataApps()) {
            bool wanted = false;
            // Each string in apps is a wildcard pattern, and one match is enough: "*" takes the
            // xdata of every application, as the copying between drawings asks for.
            for (const resbuf* a = apps; a && !wanted; a = a->rbnext)
                if (odGroupValueKind(a->restype) == kGvString && a->resval.rstring &&
                    gcutWcMatch(app.c_str(), a->resval.rstring) == RTNORM)
                    wanted = true;
            if (!wanted) continue;
            if (!marked) {
                list.append(odutNewRb(-3));
                marked = true;
            }
            list.append(o->xData(app.c_str()));
        }
    }
    return list.release();
}
} // namespace gch::detail

resbuf* gcdbEntGet(const ads_name ent)
{
    OdDbObjectId id = gchNameToId(ent);
    if (id.isNull() || id.isErased()) return nullptr;
    return gch::detail::objectList(id, nullptr);
}

resbuf* gcdbEntGetX(const ads_name ent, const resbuf* apps)
{
    OdDbObjectId id = gchNameToId(ent);
    if (id.isNull() || id.isErased()) return nullptr;
    return gch::detail::objectList(id, apps);
}

int gcdbEntMod(const resbuf* list)
{
    // The list must name its object in group -1, as the lists from gcdbEntGet do.
    const resbuf* nameRb = findGroup(list, -1);
    if (!nameRb) return RTERROR;
    OdDbObjectId id = odNameToId(nameRb->resval.rlname);
    OdDbDatabase* db = id.database();
    // An erased object cannot be changed until gcdbEntDel has brought it back.
    if (id.isNull() || !db || id.isErased()) return RTERROR;
    OdDbObjectPointer<OdDbObject> o(id, OdDb::kForWrite);
    if (!o.object()) return RTERROR;
    // The type, handle and owner are the object's own: a list cannot change them.
    if (const resbuf* t = findGroup(list, 0); t && !odEqualNoCase(groupText(t), o->dxfTypeName())) return RTERROR;
    if (const resbuf* h = findGroup(list, 5); h && OdDbHandle(groupText(h)) != o->objectHandle()) return RTERROR;
    if (const resbuf* w = findGroup(list, 330);
        w && odGroupValueKind(330) == kGvName && odNameToId(w->resval.rlname) != o->ownerId())
        return RTERROR;
    if (!checkGroups(db, list)) return RTERROR;
    const resbuf* xd = xdataPart(list);
    if (xd && !xdataAppsRegistered(db, xd)) return RTERROR;
    // Taken after the checks on the list and before the first change. From here on a failure puts
    // the object back as it was, so a refused list leaves no half-applied groups.
    OdDbMemDwgFiler snapshot(db, OdDb::kUndoFiler);
    o->dwgOutFields(&snapshot);
    // The vertices given replace the polyline's own.
    if (auto* pl = OdDbPolyline::cast(o.object()).get(); pl && findGroup(list, 10))
        for (unsigned i = pl->numVerts(); i-- > 0;) pl->removeVertexAt(i);
    bool ok = fieldsFromList(o.object(), db, list);
    // The list may also name an object that is not an entity, such as a table record; the tests
    // for layer, radius or scale do not apply to it.
    if (ok)
        if (auto* e = OdDbEntity::cast(o.object()).get()) ok = entityIsSound(e) && blockNameResolved(e, list);
    if (ok && xd) ok = o->setXData(xd) == eOk;
    if (!ok) {
        // The filer was written to and stands at its end; reading has to begin at the first value
        // again.
        snapshot.rewind();
        o->dwgInFields(&snapshot);
        return RTERROR;
    }
    return RTNORM;
}

int gcdbEntMake(const resbuf* ent) { return entMakeImpl(ent, nullptr); }

int gcdbEntMakeX(const resbuf* list, ads_name result)
{
    OdDbDatabase* db = gchWorkingDatabase();
    // A null list is an error here, whereas gcdbEntMake takes it as a cancel.
    if (!db || !list) return RTERROR;
    std::string type = groupText(findGroup(list, 0));
    // An object made from the type name shows whether the list describes an entity. For an entity
    // it is discarded and entMakeImpl makes its own; otherwise it becomes the new object.
    OdDbObjectPtr probe = odDbCreateObjectForDxfName(type, false);
    // BLOCK, ENDBLK, SEQEND and ATTRIB are named outright, so that they reach the pending state
    // whatever class the type name gives.
    bool entity = OdDbEntity::cast(probe.get()).get() || odEqualNoCase(type, "BLOCK") ||
                  odEqualNoCase(type, "ENDBLK") || odEqualNoCase(type, "SEQEND") || odEqualNoCase(type, "ATTRIB");
    if (entity) {
        OdDbObjectId id;
        int st = entMakeImpl(list, &id);
        // The id stays null when the call only opened or added to something pending, because no
        // entity exists in a space yet.
        if (st == RTNORM && result) gchIdToName(id, result);
        return st;
    }
    // An object without owner (the caller adds it to a dictionary).
    if (!probe || probe->isProxy() || type.empty()) return RTERROR;
    if (!fieldsFromList(probe.get(), db, list)) return RTERROR;
    probe->setOwnerId(OdDbObjectId());
    if (const resbuf* xd = xdataPart(list))
        if (!xdataAppsRegistered(db, xd) || probe->setXData(xd) != eOk) return RTERROR;
    OdDbObjectId id = db->addOdDbObject(probe.get());
    probe->close();
    if (result) gchIdToName(id, result);
    return RTNORM;
}

int gcdbEntDel(const ads_name ent)
{
    OdDbObjectId id = gchNameToId(ent);
    if (id.isNull()) return RTERROR;
    // Opened even when erased, since a second call on the same name is how an entity is brought
    // back.
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite, true);
    if (!e.object()) return RTERROR;
    // Sub-entities go with their owner only.
    if (OdDbAttribute::cast(e.object()).get() || OdDbSequenceEnd::cast(e.object()).get() ||
        OdDb2dVertex::cast(e.object()).get())
        return RTERROR;
    // A toggle: a live entity is erased and an erased one restored.
    return e->erase(!e->isErased()) == eOk ? RTNORM : RTERROR;
}

int gcdbEntNext(const ads_name ent, ads_name result)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db || !result) return RTERROR;
    OdDbObjectId cur;
    // A null name, or one with both halves zero, starts the walk at the beginning of the working
    // drawing.
    if (ent && (ent[0] || ent[1])) {
        cur = gchNameToId(ent);
        if (cur.isNull()) return RTERROR;
        // The walk stays in the drawing of the given entity, even when another one is current.
        db = cur.database();
    }
    OdDbObjectId next = entNextOf(db, cur);
    // The end of the walk is reported as RTERROR, so a loop runs while the result is RTNORM.
    if (next.isNull()) return RTERROR;
    gchIdToName(next, result);
    return RTNORM;
}

int gcdbEntLast(ads_name result)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db || !result) return RTERROR;
    // The last main entity of the current space.
    bool paper = gch::sysVarInt("TILEMODE") == 0 && gch::sysVarInt("CVPORT") == 1;
    // TILEMODE 0 with CVPORT 1 means that paper space itself is current. Inside a viewport of a
    // layout CVPORT is higher, and model space is asked.
    OdDbObjectPointer<OdDbBlockTableRecord> btr(paper ? db->getPaperSpaceId() : db->getModelSpaceId(), OdDb::kForRead);
    if (!btr.object()) return RTERROR;
    const OdDbObjectId last = lastLiveEntity(db, btr.object());
    if (last.isNull()) return RTERROR;
    gchIdToName(last, result);
    return RTNORM;
}

int gcdbHandEnt(const char* handle, ads_name result)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db || !handle || !result) return RTERROR;
    bool ok = false;
    uint64_t h = OdDbHandle::parse(handle, &ok);
    // Text that does not parse is refused, and so is 0, which stands for no object.
    if (!ok || h == 0) return RTERROR;
    OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(h));
    if (!id.isValid()) return RTERROR;
    gchIdToName(id, result);
    return RTNORM;
}

int gcdbEntUpd(const ads_name ent)
{
    OdDbObjectId id = gchNameToId(ent);
    return id.isValid() && !id.isErased() ? RTNORM : RTERROR;
}

int gcdbRegApp(const char* appName)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db || !appName || gcdbSNValid(appName, 0) != RTNORM) return RTERROR;
    // An application that is already registered gives RTERROR too, so callers cannot read the
    // error as "not available".
    if (!db->getRegAppId(appName).isNull()) return RTERROR;
    return db->registerApp(appName).isNull() ? RTERROR : RTNORM;
}

int gcdbSNValid(const char* name, int pipeAllowed)
{
    if (!name || !*name) return RTERROR;
    std::size_t n = std::strlen(name);
    // The length is counted in bytes, from 1 to 255. Spaces are allowed inside the name but not at
    // its ends.
    if (n > 255 || name[0] == ' ' || name[n - 1] == ' ') return RTERROR;
    for (const char* c = name; *c; ++c) {
        // The cast matters where char is signed: the byte 0xE9 would be -23 and count as a control
        // character, while as unsigned it is 233 and passes.
        if (std::strchr("<>/\\\":;?*,=`", *c) || static_cast<unsigned char>(*c) < 32) return RTERROR;
        // The bar separates drawing and name in symbols that come from an external reference, so
        // it is allowed only on request.
        if (*c == '|' && !pipeAllowed) return RTERROR;
    }
    return RTNORM;
}

// ---- tables -------------------------------------------------------------------------------------

namespace {

// Turns a table name in any case into the key used for the table and its cursor. Unknown and null
// names give an empty key, which the callers treat as failure.
std::string tableKey(const char* table)
{
    std::string t = odFoldCase(table ? table : "");
    if (t == "BLOCK") return "BLOCK_RECORD";
    if (t == "LAYER" || t == "LTYPE" || t == "VIEW" || t == "STYLE" || t == "UCS" || t == "APPID" || t == "DIMSTYLE" ||
        t == "VPORT")
        return t;
    return std::string();
}

// The list of a record: its type and groups, without the database's own bookkeeping.
resbuf* recordList(const OdDbObjectId& id, const std::string& key)
{
    if (key == "BLOCK_RECORD") {
        OdDbObjectPointer<OdDbBlockTableRecord> b(id, OdDb::kForRead);
        if (!b.object()) return nullptr;
        OdRbList list;
        // The node is owned by the list as soon as it is appended; the returned pointer is there
        // to fill in its value.
        auto add = [&](int code) {
            resbuf* r = odutNewRb(code);
            list.append(r);
            return r;
        };
        // The strings are copied because the list frees them with its nodes; a pointer to a
        // literal or to the record's own name must not be put here.
        add(0)->resval.rstring = odutStrDup("BLOCK");
        add(2)->resval.rstring = odutStrDup(b->m_name.c_str());
        add(70)->resval.rint = b->m_flags70;
        resbuf* o = add(10);
        o->resval.rpoint[0] = b->m_origin.x;
        o->resval.rpoint[1] = b->m_origin.y;
        o->resval.rpoint[2] = b->m_origin.z;
        // Group -2 names the first live entity, from which gcdbEntNext can walk the block. A block
        // without live entities has no such group.
        for (const OdDbObjectId& e : b->m_entities)
            if (e.isValid() && !e.isErased()) {
                odIdToName(e, add(-2)->resval.rlname);
                break;
            }
        return list.release();
    }
    OdRbList list(gch::detail::objectList(id, nullptr));
    list.removeIf([](const resbuf* p) {
        return p->restype == -1 || p->restype == 5 || p->restype == 330 || p->restype == 100 || p->restype == 102;
    });
    return list.release();
}

// For each table, the index of the record that gcdbTblNext looks at next. gcdbTblSearch can move
// it, so the two functions share this state.
std::map<std::string, size_t>& tableCursor()
{
    static std::map<std::string, size_t> c;
    return c;
}

} // namespace

resbuf* gcdbTblSearch(const char* table, const char* name, int setNext)
{
    OdDbDatabase* db = gchWorkingDatabase();
    std::string key = tableKey(table);
    if (!db || key.empty() || !name) return nullptr;
    OdDbObjectPointer<OdDbSymbolTable> t(db->getSymbolTableId(key), OdDb::kForRead);
    if (!t.object()) return nullptr;
    OdDbObjectId id = t->getAt(name);
    if (id.isNull() || id.isErased()) return nullptr;
    if (setNext) {
        const auto& ids = t->recordIds();
        // The cursor is set behind the record found: a hit at index 2 stores 3, and the next
        // gcdbTblNext continues with the record after it.
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) tableCursor()[key] = i + 1;
    }
    return recordList(id, key);
}

resbuf* gcdbTblNext(const char* table, int rewind)
{
    OdDbDatabase* db = gchWorkingDatabase();
    std::string key = tableKey(table);
    if (!db || key.empty()) return nullptr;
    OdDbObjectPointer<OdDbSymbolTable> t(db->getSymbolTableId(key), OdDb::kForRead);
    if (!t.object()) return nullptr;
    // A reference, so that the increments below last until the next call. A table not walked
    // before starts at 0.
    size_t& cur = tableCursor()[key];
    if (rewind) cur = 0;
    const auto& ids = t->recordIds();
    while (cur < ids.size()) {
        // The cursor moves on before the record is tested, so a skipped record is not looked at
        // again.
        OdDbObjectId id = ids[cur++];
        if (!id.isValid() || id.isErased()) continue;
        // Model and paper space are not records a walk shows.
        if (key == "BLOCK_RECORD" && (id == db->getModelSpaceId() || id == db->getPaperSpaceId())) continue;
        return recordList(id, key);
    }
    // The cursor stays at the end, and further calls give null until a rewind or until records are
    // added.
    return nullptr;
}

// ---- coordinate systems ----------------------------------------------------------------------------

namespace {

// Gives the matrix from a coordinate system to world coordinates. The system is a short code (0
// world, 1 UCS, 2 or 3 view), an extrusion direction given as a point, or an entity whose normal
// defines the plane. False when the value names no system.
bool systemMatrix(const resbuf* rb, OdGeMatrix3d& toWorld)
{
    if (!rb) return false;
    toWorld.setToIdentity();
    if (rb->restype == RTSHORT) {
        switch (rb->resval.rint) {
        case 0:
            return true;
        case 1: {
            double o[3], x[3], y[3];
            gch::sysVarPoint("UCSORG", o);
            gch::sysVarPoint("UCSXDIR", x);
            gch::sysVarPoint("UCSYDIR", y);
            OdGeVector3d xa(x[0], x[1], x[2]), ya(y[0], y[1], y[2]);
            // Without usable axis directions the matrix is still the identity, so the UCS counts
            // as the world system.
            if (xa.isZeroLength() || ya.isZeroLength()) return true;
            // Z is computed from X and Y and is not stored separately. The axes are brought to
            // length 1 so that the matrix does not scale.
            toWorld.setCoordSystem(OdGePoint3d(o[0], o[1], o[2]), xa.normal(), ya.normal(),
                                   xa.crossProduct(ya).normal());
            return true;
        }
        case 2:
        case 3: {
            double d[3], t[3];
            gch::sysVarPoint("VIEWDIR", d);
            gch::sysVarPoint("TARGET", t);
            OdGeVector3d n(d[0], d[1], d[2]);
            // A view without direction is taken as a plan view, looking along Z.
            if (n.isZeroLength()) n = OdGeVector3d(0, 0, 1);
            OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(n.normal());
            OdGeMatrix3d tr;
            tr.setToTranslation(OdGeVector3d(t[0], t[1], t[2]));
            // The rotation acts first and the shift to the target second. In the other order the
            // target itself would be rotated.
            toWorld = tr * m;
            return true;
        }
        default:
            return false;
        }
    }
    if (rb->restype == RT3DPOINT || rb->restype == RTPOINT) {
        OdGeVector3d n(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        // A direction of length zero defines no plane and cannot be normalized.
        if (n.isZeroLength()) return false;
        toWorld = OdGeMatrix3d::planeToWorld(n.normal());
        return true;
    }
    if (rb->restype == RTENAME) {
        OdDbObjectPointer<OdDbEntity> e(odNameToId(rb->resval.rlname), OdDb::kForRead);
        if (!e.object()) return false;
        // Entities of the kinds not listed below keep the world Z, which makes their system the
        // world system.
        OdGeVector3d n(0, 0, 1);
        if (auto* c = OdDbCircle::cast(e.object()).get())
            n = c->normal();
        else if (auto* a = OdDbArc::cast(e.object()).get())
            n = a->normal();
        else if (auto* t = OdDbText::cast(e.object()).get())
            n = t->normal();
        else if (auto* r = OdDbBlockReference::cast(e.object()).get())
            n = r->normal();
        else if (auto* p = OdDbPolyline::cast(e.object()).get())
            n = p->normal();
        toWorld = OdGeMatrix3d::planeToWorld(n.normal());
        return true;
    }
    return false;
}

// A point, or a displacement that no translation moves, taken through a matrix.
void transformInto(const OdGeMatrix3d& m, const double* in, bool vec, double* out)
{
    // The result is computed completely before out is written, so in and out may be the same
    // array.
    if (vec) {
        OdGeVector3d v = m * OdGeVector3d(in[0], in[1], in[2]);
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
    } else {
        OdGePoint3d p = m * OdGePoint3d(in[0], in[1], in[2]);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    }
}

} // namespace

int gcedTrans(const double* pt, const resbuf* from, const resbuf* to, int disp, double* result)
{
    if (!pt || !result) return RTERROR;
    OdGeMatrix3d a, b;
    if (!systemMatrix(from, a) || !systemMatrix(to, b)) return RTERROR;
    // From the first system to the world, then into the second. With a UCS at (10,0,0) and world
    // axes, the point (1,2,0) becomes (11,2,0) in the world, while as a displacement it stays
    // (1,2,0).
    transformInto(b.inverse() * a, pt, disp != 0, result);
    return RTNORM;
}

static int ecsConvert(const double* p, const double* normal, bool vec, double* result, bool toWcs)
{
    if (!p || !normal || !result) return RTERROR;
    // The normal may have any length except zero; it is normalized before the plane is built.
    OdGeVector3d n(normal[0], normal[1], normal[2]);
    if (n.isZeroLength()) return RTERROR;
    transformInto(toWcs ? OdGeMatrix3d::planeToWorld(n.normal()) : OdGeMatrix3d::worldToPlane(n.normal()), p, vec,
                  result);
    return RTNORM;
}

int gcdbWcs2Ecs(const double* p, const double* normal, bool vec, double* result)
{
    return ecsConvert(p, normal, vec, result, false);
}
int gcdbEcs2Wcs(const double* p, const double* normal, bool vec, double* result)
{
    return ecsConvert(p, normal, vec, result, true);
}

int gcdbInters(const double* from1, const double* to1, const double* from2, const double* to2, int teston,
               double* result)
{
    // Bad arguments give RTERROR, while "no intersection" is RTNONE, so callers can tell the two
    // apart. result is written only on success.
    if (!from1 || !to1 || !from2 || !to2 || !result) return RTERROR;
    OdGePoint3d p1(from1[0], from1[1], from1[2]), p2(from2[0], from2[1], from2[2]);
    OdGeVector3d d1 = OdGePoint3d(to1[0], to1[1], to1[2]) - p1, d2 = OdGePoint3d(to2[0], to2[1], to2[2]) - p2;
    // A segment whose ends coincide has no direction and defines no line.
    if (d1.isZeroLength() || d2.isZeroLength()) return RTNONE;
    // Closest points of the two lines; they meet when those coincide.
    OdGeVector3d w = p1 - p2;
    double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2), d = d1.dotProduct(w),
           e = d2.dotProduct(w);
    double den = a * c - b * b;
    // den is a * c times the squared sine of the angle between the lines. Comparing it with a * c
    // makes the test independent of their lengths: below about a millionth of a radian they count
    // as parallel.
    if (std::fabs(den) <= 1e-12 * a * c) return RTNONE;
    // s and t are positions along each segment, 0 at its start and 1 at its end. For
    // (0,0,0)-(4,0,0) and (1,-1,0)-(1,1,0), a = 16, b = 0, c = 4, d = -4, e = 2 and den = 64, so s
    // = 0.25 and t = 0.5, and both points are (1,0,0).
    double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    OdGePoint3d q1 = p1 + d1 * s, q2 = p2 + d2 * t;
    // The permitted gap grows with the longer segment, as rounding errors do, but does not fall
    // below 1e-9: a length of 1000 allows 1e-6.
    double scale = std::max({1.0, std::sqrt(a), std::sqrt(c)});
    // Lines in space that pass each other at a distance have closest points too, but these do not
    // coincide.
    if (q1.distanceTo(q2) > 1e-9 * scale) return RTNONE;
    const double eps = 1e-10;
    // With teston the point must lie on both segments, and the small margin keeps a meeting at an
    // end point from being lost to rounding. Without it the lines are taken as endless.
    if (teston && (s < -eps || s > 1 + eps || t < -eps || t > 1 + eps)) return RTNONE;
    result[0] = q1.x, result[1] = q1.y, result[2] = q1.z;
    return RTNORM;
}
