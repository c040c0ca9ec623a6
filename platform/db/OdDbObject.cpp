/*
 * Gives database objects their memory, open states, change notices, extended data, common filing
 * and copying. Objects and their side blocks come from one shared pool; a side block holds packed
 * xdata and points to rarer values such as reactors and thickness. An object is opened through
 * odOpenObject. The first write check after that tells reactors a change is coming, and closing or
 * downgrading reports it. Binary filing follows a fixed order of fields, and clone sends an object
 * through the same functions in memory.
 */
#include "db/OdDbObject.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <new>
#include <string_view>

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbXDataRead.h"
#include "gi/OdGi.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature below; in both cases
// the pool falls back to the plain heap.
#define EDFX_ASAN_POOL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EDFX_ASAN_POOL 1
#endif
#endif

namespace {
// Drawings hold many objects of few sizes that live as long as the drawing: size classes of
// 8 bytes carved from 64 KB slabs, freed blocks kept for reuse. Under AddressSanitizer every
// block is a heap block of its own, so a released object read again is reported. The lock is
// a flag: held for a few instructions, and a reader takes it twice per entity.
class ObjectPool {
public:
#ifdef EDFX_ASAN_POOL
    static constexpr bool kPlainHeap = true;
#else
    static constexpr bool kPlainHeap = false;
#endif
    // Rounds the size up to a class, takes the head of that class's free list, and carves from the
    // slab when the list is empty. For n = 20 the class is (20 + 7) / 8 = 3, a block of 24 bytes.
    // Requests over 512 bytes go to the heap without the lock.
    void* get(size_t n)
    {
        if (kPlainHeap || n > kMax) return ::operator new(n);
        size_t c = (n + kStep - 1) / kStep;
        Hold g(m_lock);
        // A freed block holds the pointer to the next free one in its first bytes, so the lists
        // need no memory of their own.
        if (void* p = m_free[c]) {
            m_free[c] = *static_cast<void**>(p);
            return p;
        }
        size_t sz = c * kStep;
        // The rest of the old slab is left unused: with 16 bytes left, a request for 24 starts a
        // new slab. Blocks sit at multiples of 8 from the slab's start, so a type kept here can
        // count on 8-byte alignment and no more.
        if (m_left < sz) {
            m_cur = static_cast<char*>(::operator new(kSlab));
            m_left = kSlab;
        }
        void* p = m_cur;
        m_cur += sz;
        m_left -= sz;
        return p;
    }
    // n must be the size given to get: it decides whether p goes back to the heap or to a free
    // list, and to which one. Slab memory is kept for reuse, not handed back to the system.
    void put(void* p, size_t n)
    {
        if (!p) return;
        if (kPlainHeap || n > kMax) {
            ::operator delete(p);
            return;
        }
        size_t c = (n + kStep - 1) / kStep;
        Hold g(m_lock);
        *static_cast<void**>(p) = m_free[c];
        m_free[c] = p;
    }

private:
    struct Hold {
        std::atomic_flag& f;
        explicit Hold(std::atomic_flag& flag) : f(flag)
        {
            // The acquire pairs with the release in the destructor, so a thread sees the lists as
            // the last holder left them. Waiters spin on a load and yield, which spares the cache
            // line repeated writes.
            while (f.test_and_set(std::memory_order_acquire))
                while (f.test(std::memory_order_relaxed)) std::this_thread::yield();
        }
        ~Hold() { f.clear(std::memory_order_release); }
    };
    static constexpr size_t kStep = 8, kMax = 512, kSlab = 64 * 1024;
    std::atomic_flag m_lock;
    // One list per class: 512 / 8 + 1 = 65 heads, so class 64, for blocks of 512 bytes, still has
    // its place.
    void* m_free[kMax / kStep + 1] = {};
    char* m_cur = nullptr;
    size_t m_left = 0;
};
// Never destroyed: objects may be released by other static destructors.
ObjectPool& pool()
{
    static ObjectPool* p = new ObjectPool();
    return *p;
}
} // namespace

void* OdDbObject::operator new(std::size_t n) { return pool().get(n); }
// The pool keeps no header in a block, so the sized form is needed: the size passed back here
// finds the class that new took the block from.
void OdDbObject::operator delete(void* p, std::size_t n) { pool().put(p, n); }

using XApp = OdDbXApp;

// Values few objects carry, allocated by extra() on first need. The initialisers must match what
// the getters of OdDbEntity answer without this block and what its setters skip: thickness 0,
// normal (0, 0, 1), scale 1.
struct OdDbObjectRare {
    OdDbObjectId xdict;
    std::vector<OdDbObjectId> preactors;
    std::vector<OdDbObjectReactor*> treactors;
    double thickness = 0;
    OdGeVector3d normal{0, 0, 1};
    double ltscale = 1.0;
};

// The block is followed by `size` bytes: per application its name and its groups, each
// a length (seven bits a byte) and the bytes; a group is its code less 1000 in one byte and
// its value. Drawings carry xdata on most entities, so it
// costs one exact allocation and no containers.
struct OdDbObjectExtra {
    // Owned: OdDbObjectExtraFree deletes it, so packXData clears this pointer before it passes the
    // rare data to a new block.
    OdDbObjectRare* rare = nullptr;
    uint32_t size = 0;
    // The packed bytes start right behind the header, so the struct works only inside an
    // allocation of sizeof(OdDbObjectExtra) + size, as newExtra makes it.
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

void OdDbObjectExtraFree::operator()(OdDbObjectExtra* e) const
{
    if (!e) return;
    delete e->rare;
    // Worked out before the destructor runs, because size lies in the object being destroyed, and
    // put needs the full length to find the class.
    size_t n = sizeof(OdDbObjectExtra) + e->size;
    e->~OdDbObjectExtra();
    pool().put(e, n);
}

namespace {
using ExtraPtr = std::unique_ptr<OdDbObjectExtra, OdDbObjectExtraFree>;

// Takes over rare, which may be null, and leaves the bytes after the header unset for packXData to
// fill.
ExtraPtr newExtra(size_t size, OdDbObjectRare* rare)
{
    void* mem = pool().get(sizeof(OdDbObjectExtra) + size);
    auto* e = new (mem) OdDbObjectExtra();
    e->rare = rare;
    e->size = static_cast<uint32_t>(size);
    return ExtraPtr(e);
}

// Lengths in the block: seven bits a byte, low first.
bool readLen(const uint8_t*& p, const uint8_t* end, uint32_t& v)
{
    v = 0;
    // Shifts 0, 7, 14, 21 and 28 allow five bytes, enough for 32 bits. 300 is stored as 0xAC 0x02
    // and comes back as 44 + (2 << 7). A length cut off by the end, or still going on after five
    // bytes, gives false.
    for (int shift = 0; shift < 35 && p < end; shift += 7) {
        uint8_t b = *p++;
        v |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}
// Must agree with writeLen, as packXData allocates by it: 127 takes one byte, 128 takes two.
size_t lenSize(uint32_t v)
{
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}
// The high bit is set while more bytes follow. Returns the place after the last byte, where the
// caller goes on writing; the caller has made the room.
uint8_t* writeLen(uint8_t* p, uint32_t v)
{
    while (v >= 0x80) {
        *p++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
    return p;
}

// Calls f(name, data, length) per application; stops when f returns false.
template <class F>
void forEachXApp(const OdDbObjectExtra* e, F f)
{
    // Name and data are views into the block and end with it, so f must not change this object's
    // xdata. A length that runs past the end stops the walk without an error.
    if (!e) return;
    const uint8_t* p = e->bytes();
    const uint8_t* end = p + e->size;
    while (p < end) {
        uint32_t nl, dl;
        if (!readLen(p, end, nl) || nl > size_t(end - p)) return;
        std::string_view name(reinterpret_cast<const char*>(p), nl);
        p += nl;
        if (!readLen(p, end, dl) || dl > size_t(end - p)) return;
        if (!f(name, p, dl)) return;
        p += dl;
    }
}

// Makes owning copies, so the block can be replaced after the list has been edited, as setXData
// does.
std::vector<XApp> unpackXData(const OdDbObjectExtra* e)
{
    std::vector<XApp> r;
    forEachXApp(e, [&](std::string_view name, const uint8_t* d, uint32_t n) {
        r.push_back({std::string(name), std::vector<uint8_t>(d, d + n)});
        return true;
    });
    return r;
}

// Replaces the packed xdata, keeping the rare data; no block at all when both are empty.
// Applications without groups are left out when skipEmpty is set.
void packXData(ExtraPtr& ex, const XApp* first, size_t count, bool skipEmpty)
{
    const XApp* last = first + count;
    // The first pass finds the exact size. Its test for skipped applications must match that of
    // the writing loop, or the block comes out too small or ends in unset bytes.
    size_t size = 0;
    for (const XApp* a = first; a != last; ++a)
        if (!skipEmpty || !a->data.empty())
            size += lenSize(uint32_t(a->app.size())) + a->app.size() + lenSize(uint32_t(a->data.size())) +
                    a->data.size();
    OdDbObjectRare* rare = ex ? ex->rare : nullptr;
    // Ownership moves to the local first; otherwise replacing ex would delete the rare data along
    // with the old block.
    if (ex) ex->rare = nullptr;
    if (!size && !rare) {
        ex.reset();
        return;
    }
    ExtraPtr e = newExtra(size, rare);
    uint8_t* p = e->bytes();
    for (const XApp* ap = first; ap != last; ++ap) {
        const XApp& a = *ap;
        if (skipEmpty && a.data.empty()) continue;
        p = writeLen(p, uint32_t(a.app.size()));
        std::memcpy(p, a.app.data(), a.app.size());
        p += a.app.size();
        p = writeLen(p, uint32_t(a.data.size()));
        if (!a.data.empty()) std::memcpy(p, a.data.data(), a.data.size());
        p += a.data.size();
    }
    ex = std::move(e);
}
void packXData(ExtraPtr& ex, const std::vector<XApp>& apps) { packXData(ex, apps.data(), apps.size(), false); }
} // namespace

// Creates what is missing, the block and then the rare data in it. Getters use rareData(), which
// allocates nothing. The reference survives a repacking of the xdata, since packXData hands the
// same rare object to the new block.
OdDbObjectRare& OdDbObject::extra()
{
    if (!m_extra) m_extra = newExtra(0, nullptr);
    if (!m_extra->rare) m_extra->rare = new OdDbObjectRare();
    return *m_extra->rare;
}
OdDbObjectRare* OdDbObject::rareData() const { return m_extra ? m_extra->rare : nullptr; }

double OdDbEntity::dbThickness() const { return rareData() ? rareData()->thickness : 0.0; }
void OdDbEntity::dbSetThickness(double t)
{
    // Storing the default on an object without rare data would allocate for nothing. Once rare
    // data exists, 0 has to be written, or an earlier thickness would stay.
    if (t == 0 && !rareData()) return;
    extra().thickness = t;
}
OdGeVector3d OdDbEntity::dbNormal() const { return rareData() ? rareData()->normal : OdGeVector3d(0, 0, 1); }
void OdDbEntity::dbSetNormal(const OdGeVector3d& n)
{
    if (n.x == 0 && n.y == 0 && n.z == 1 && !rareData()) return;
    extra().normal = n;
}

double OdDbEntity::dbLinetypeScale() const { return rareData() ? rareData()->ltscale : 1.0; }
void OdDbEntity::dbSetLinetypeScale(double s)
{
    if (s == 1.0 && !rareData()) return;
    extra().ltscale = s;
}

// OdGiDrawable.
OdRxClass* OdGiDrawable::desc()
{
    static OdRxClass* c = odrxRegisterBuiltin("OdGiDrawable", OdRxObject::desc(), nullptr, nullptr);
    return c;
}
OdRxClass* OdGiDrawable::isA() const { return desc(); }
OdRxObject* OdGiDrawable::queryX(const OdRxClass* c) const { return odrxQueryXImpl(this, isA(), c); }
bool OdGiDrawable::worldDraw(OdGiWorldDraw* wd) const { return wd ? subWorldDraw(wd) : false; }

ODRX_DEFINE_MEMBERS(OdDbObject, OdGiDrawable, "", "")
ODRX_DEFINE_MEMBERS(OdDbEntity, OdDbObject, "", "AcDbEntity")

OdDbObject::OdDbObject() = default;

OdDbObject::~OdDbObject()
{
    // The list is copied because goodbye may call removeReactor, which would change the vector
    // under the loop. The other notice loops copy for the same reason.
    if (rareData())
        for (auto* r : std::vector<OdDbObjectReactor*>(rareData()->treactors)) r->goodbye(this);
}

// Climbs from the object's own class to the first one with a DXF name, so a class registered
// without one answers with its nearest named ancestor's. Empty if none has a name.
std::string OdDbObject::dxfTypeName() const
{
    OdRxClass* c = isA();
    for (; c; c = c->myParent())
        if (!c->dxfName().empty()) return c->dxfName();
    return std::string();
}

// Open state.
void OdDbObject::assertReadEnabled() const
{
    if (!isReadEnabled()) throw OdError(eNotOpenForRead);
}

// Called before a field is changed, so openedForModify reaches reactors while the old values
// stand. kModified limits that notice to the first change of an opening, and fireModified later
// reads it to decide whether there is something to report. Objects without a stub skip the
// notices.
void OdDbObject::assertWriteEnabled(bool, bool recordModified)
{
    if (!isWriteEnabled()) throw OdError(eNotOpenForWrite);
    if (recordModified && m_stub) {
        if (!(m_flags & kModified)) {
            m_flags |= kModified;
            if (m_stub->db) m_stub->db->fireObjectOpenedForModify(this);
            if (rareData())
                for (auto* r : std::vector<OdDbObjectReactor*>(rareData()->treactors)) r->openedForModify(this);
        }
        if (m_stub->db) m_stub->db->setModified(true);
    }
}

// Weaker than the read check: an object opened for notification alone passes too.
void OdDbObject::assertNotifyEnabled() const
{
    if (!(m_flags & kNotify) && !isReadEnabled()) throw OdError(eNotOpenForRead);
}

// A writer excludes readers and the reverse, with at most 255 readers; a conflict is answered with
// the state that stands in the way. The openings are counted in the object itself, so a success
// has to be matched by one close.
OdResult OdDbObject::dbOpen(OdDb::OpenMode mode, bool openErased)
{
    if (isErased() && !openErased) return eWasErased;
    switch (mode) {
    case OdDb::kForRead:
        if (m_write) return eWasOpenForWrite;
        if (m_readers == 255) return eAtMaxReaders;
        ++m_readers;
        return eOk;
    case OdDb::kForWrite:
        if (m_write) return eWasOpenForWrite;
        if (m_readers > 0) return eWasOpenForRead;
        if (m_flags & kNotify) return eWasOpenForNotify;
        m_write = true;
        // A fresh opening starts unmodified, so a close without a change reports nothing. The undo
        // history is told here, before a field can change.
        m_flags &= ~kModified;
        if (m_stub && m_stub->db) m_stub->db->undoHistory().recordOpenForWrite(this);
        return eOk;
    case OdDb::kForNotify:
        // An object open for read or write elsewhere can be looked at, once at a time.
        if (m_flags & (kNotify | kNotifyOver)) return eWasOpenForNotify;
        // kNotifyOver marks a look laid over another opening, so close can end the look and leave
        // the reader or writer in place.
        if (m_write || m_readers > 0)
            m_flags |= kNotifyOver;
        else
            setNotify(true);
        return eOk;
    default:
        return eInvalidInput;
    }
}

// Sets the write state outright, without the conflict checks and the undo record of dbOpen.
void OdDbObject::dbOpenAsAdded()
{
    m_readers = 0;
    m_write = true;
    m_flags &= ~kModified;
}

OdResult OdDbObject::upgradeOpen()
{
    if (m_write || !m_stub) return eOk; // an object outside a database is always writable
    // The caller must be the sole reader. With two, turning one into a writer would change the
    // object under the other.
    if (m_readers != 1) return m_readers == 0 ? eNotOpenForRead : eWasOpenForRead;
    m_readers = 0;
    m_write = true;
    m_flags &= ~kModified;
    if (m_stub->db) m_stub->db->undoHistory().recordOpenForWrite(this);
    return eOk;
}

OdResult OdDbObject::downgradeOpen()
{
    if (!m_stub) return eOk;
    if (!m_write) return eNotOpenForWrite;
    // Reported before the state changes; the writer then becomes the one reader and still owes a
    // close.
    fireModified();
    m_write = false;
    m_readers = 1;
    return eOk;
}

void OdDbObject::fireModified()
{
    if (!(m_flags & kModified)) return;
    // Cleared before the calls, so a nested call during the notices finds nothing to report. The
    // database hears first, then the transient reactors, then the persistent ones that are found,
    // not erased and not this object.
    m_flags &= ~kModified;
    if (!m_stub || !m_stub->db) return;
    OdDbDatabase* db = m_stub->db;
    db->fireObjectModified(this);
    if (rareData()) {
        for (auto* r : std::vector<OdDbObjectReactor*>(rareData()->treactors)) r->modified(this);
        for (const OdDbObjectId& id : std::vector<OdDbObjectId>(rareData()->preactors))
            if (OdDbObject* o = id.rawObject(); o && !o->isErased() && o != this) o->modified(this);
    }
}

void OdDbObject::close()
{
    // The overlaid look ends first: with a writer open and a notification over it, the first close
    // drops the look and the second ends the writing.
    if (m_flags & kNotifyOver) {
        m_flags &= ~kNotifyOver;
        return;
    }
    if (m_write) {
        m_write = false;
        m_flags &= ~kNew;
        // Notified while still readable, so reactors can look at the new state.
        setNotify(true);
        fireModified();
        setNotify(false);
    } else if (m_readers > 0) {
        --m_readers;
    } else {
        setNotify(false);
    }
}

OdResult OdDbObject::erase(bool erasing)
{
    if (!m_stub) return eNotInDatabase;
    if (!m_write) return eNotOpenForWrite;
    // A repeat differs by direction: erasing an erased object is an error, restoring one that is
    // not erased counts as done.
    if (erasing == isErased()) return erasing ? eWasErased : eOk;
    // The standard records and tables cannot go.
    if (erasing && m_stub->db) {
        OdDbDatabase* db = m_stub->db;
        OdDbObjectId me(m_stub);
        if (me == db->getModelSpaceId() || me == db->getPaperSpaceId() || me == db->getLayerZeroId() ||
            me == db->getNamedObjectsDictionaryId() || me == db->getLinetypeByLayerId() ||
            me == db->getLinetypeByBlockId() || me == db->getLinetypeContinuousId() || me == db->getBlockTableId() ||
            me == db->getLayerTableId() || odrxCastPtr<OdDbSymbolTable>(this))
            return eCannotBeErasedByCaller;
    }
    // Marks the change and sends openedForModify while the erased flag still has its old value.
    assertWriteEnabled();
    dbSetErasedFlag(erasing);
    if (m_stub->db) m_stub->db->fireObjectErased(this, erasing);
    if (rareData()) {
        for (auto* r : std::vector<OdDbObjectReactor*>(rareData()->treactors)) r->erased(this, erasing);
        for (const OdDbObjectId& id : std::vector<OdDbObjectId>(rareData()->preactors))
            if (OdDbObject* o = id.rawObject(); o && o != this) o->erased(this, erasing);
    }
    // What the object owns follows it: sub-entities, a block's entities, a dictionary's
    // entries, the extension dictionary.
    OdDbObjectIdArray owned;
    getOwnedIds(owned);
    if (!extensionDictionary().isNull()) owned.push_back(extensionDictionary());
    for (const OdDbObjectId& id : owned) {
        OdDbObject* o = nullptr;
        // Opened with erased objects allowed, since a restore has to reach objects that are
        // erased. Those already in the wanted state are passed over; for others erase goes on into
        // what they own in turn.
        if (odOpenObject(o, id, OdDb::kForWrite, true) == eOk) {
            if (o->isErased() != erasing) o->erase(erasing);
            o->close();
        }
    }
    return eOk;
}

// Extended data.
namespace {
using oddbxd::put;
using oddbxd::putBytes;
using oddbxd::putVar;
// A view of one application's bytes; it must not outlive the block it points into.
struct ByteView {
    const uint8_t* p;
    size_t n;
    size_t size() const { return n; }
    const uint8_t* data() const { return p; }
};
// The coding of readLen, walked by an index, so decodeXApp keeps one position for lengths and
// values alike.
bool getVar(const ByteView& d, size_t& pos, uint32_t& v)
{
    v = 0;
    for (int shift = 0; shift < 35 && pos < d.size(); shift += 7) {
        uint8_t b = d.data()[pos++];
        v |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}
template <class T>
bool get(const ByteView& d, size_t& pos, T& v)
{
    // A value that would run past the end is refused with v and pos unchanged. memcpy is used
    // because packed values have no alignment.
    if (pos + sizeof v > d.size()) return false;
    std::memcpy(&v, d.data() + pos, sizeof v);
    pos += sizeof v;
    return true;
}

// Groups of an application's data, appended to a resbuf list.
void decodeXApp(std::string_view app, const uint8_t* bytes, uint32_t len, OdRbList& out)
{
    // The name is kept outside the group bytes, so the leading 1001 is rebuilt here. A group is
    // one byte of offset and its value: offset 40 becomes 1040, offset 70 becomes 1070. The loop
    // ends when no byte is left for an offset.
    resbuf* head = odutNewRb(1001);
    head->resval.rstring = odutStrDup(std::string(app).c_str());
    out.append(head);
    size_t pos = 0;
    const ByteView d{bytes, len};
    uint8_t offset;
    while (get(d, pos, offset)) {
        int16_t code = static_cast<int16_t>(1000 + offset);
        resbuf* rb = odutNewRb(code);
        out.append(rb);
        switch (odGroupValueKind(code)) {
        case kRbReal:
            get(d, pos, rb->resval.rreal);
            break;
        case kRbPoint:
            for (double& x : rb->resval.rpoint) get(d, pos, x);
            break;
        case kRbShort:
            get(d, pos, rb->resval.rint);
            break;
        case kRbLong:
            get(d, pos, rb->resval.rlong);
            break;
        case kRbBinary: {
            uint32_t n = 0;
            getVar(d, pos, n);
            // clen is a short, so a length over 0x7FFF cannot be given back, and one past the data
            // is damage; both become an empty chunk.
            if (n > 0x7FFF || pos + n > d.size()) n = 0;
            rb->resval.rbinary.clen = static_cast<short>(n);
            // One byte is asked for even when the chunk is empty, because malloc(0) may return
            // null.
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(n ? n : 1));
            if (pos + n <= d.size()) std::memcpy(rb->resval.rbinary.buf, d.data() + pos, n);
            pos += n;
            break;
        }
        default: {
            uint32_t n = 0;
            getVar(d, pos, n);
            if (pos + n > d.size()) n = 0;
            std::string s(reinterpret_cast<const char*>(d.data() + pos), n);
            pos += n;
            rb->resval.rstring = odutStrDup(s.c_str());
            break;
        }
        }
    }
}

// 1001 is left out because it starts an application and is not one of its groups.
bool validXDataCode(int c) { return c >= 1000 && c <= 1071 && c != 1001; }

// The counterpart of decodeXApp: in both, the kind found for a code picks the layout, so a change
// to one needs the same change in the other.
void encodeGroup(std::vector<uint8_t>& d, const resbuf* rb)
{
    int16_t code = rb->restype;
    put(d, static_cast<uint8_t>(code - 1000)); // codes are 1000..1071
    switch (odGroupValueKind(code)) {
    case kRbReal:
        put(d, rb->resval.rreal);
        break;
    case kRbPoint:
        for (double x : rb->resval.rpoint) put(d, x);
        break;
    case kRbShort:
        put(d, static_cast<int16_t>(rb->resval.rint));
        break;
    case kRbLong:
        put(d, rb->resval.rlong);
        break;
    case kRbBinary: {
        // A negative clen counts as 0. With a length but no buffer zeros are stored, so the bytes
        // still match the length written before them.
        uint16_t n = rb->resval.rbinary.clen > 0 ? static_cast<uint16_t>(rb->resval.rbinary.clen) : 0;
        putVar(d, n);
        if (n && rb->resval.rbinary.buf)
            putBytes(d, rb->resval.rbinary.buf, n);
        else
            d.insert(d.end(), n, 0);
        break;
    }
    default: {
        const char* s = rb->resval.rstring ? rb->resval.rstring : "";
        uint32_t n = static_cast<uint32_t>(std::strlen(s));
        putVar(d, n);
        putBytes(d, s, n);
        break;
    }
    }
}
} // namespace

// With a name, gives that application's groups, compared without regard to case; with null, those
// of the applications in stored order. The caller takes over the list.
resbuf* OdDbObject::xData(const char* app) const
{
    assertReadEnabled();
    OdRbList list;
    const size_t appLength = app ? std::strlen(app) : 0;
    forEachXApp(m_extra.get(), [&](std::string_view name, const uint8_t* d, uint32_t n) {
        // Names of other lengths differ without regard to case too: no copies to compare.
        if (app && (name.size() != appLength || !odEqualNoCase(std::string(name), app))) return true;
        decodeXApp(name, d, n, list);
        // With a name the walk ends at the first match; with null it goes on.
        return !app;
    });
    return list.release();
}

// An application named in the list has its data replaced whole, one named without groups is
// removed, and others stay. So 1001 A, 1070 5, 1001 B gives A a single group and drops B.
OdResult OdDbObject::setXData(const resbuf* xd)
{
    assertWriteEnabled();
    // Check everything before changing anything.
    const resbuf* rb = xd;
    while (rb && rb->restype == -3) rb = rb->rbnext;
    if (!rb) return eOk;
    if (rb->restype != 1001) return eInvalidXData;
    OdDbDatabase* db = database();
    // Counts the open braces of 1002 groups. They must close within their own application and may
    // not close before they open: two "{" and one "}" leave 1 and are refused.
    int depth = 0;
    for (const resbuf* p = rb; p; p = p->rbnext) {
        if (p->restype == 1001) {
            if (!p->resval.rstring || !*p->resval.rstring) return eInvalidXData;
            // Registration is tested against the object's database; an object outside one takes
            // the name as it is.
            if (db && db->getRegAppId(p->resval.rstring).isNull()) return eRegappIdNotFound;
            if (depth != 0) return eInvalidXData;
        } else if (!validXDataCode(p->restype)) {
            return eInvalidXData;
        } else if (p->restype == 1002) {
            const char* s = p->resval.rstring ? p->resval.rstring : "";
            if (!std::strcmp(s, "{"))
                ++depth;
            else if (!std::strcmp(s, "}")) {
                if (--depth < 0) return eInvalidXData;
            } else
                return eInvalidXData;
        }
        if (p->rbnext && p->rbnext->restype == 1001 && depth != 0) return eInvalidXData;
    }
    if (depth != 0) return eInvalidXData;
    std::vector<XApp> apps = unpackXData(m_extra.get());
    for (const resbuf* p = rb; p;) {
        // p stands on a 1001 with a name here: the first pass made sure of both, and the inner
        // loop stops at the next 1001.
        std::string app = p->resval.rstring;
        XApp a;
        a.app = app;
        for (p = p->rbnext; p && p->restype != 1001; p = p->rbnext) encodeGroup(a.data, p);
        // A name repeated in the list meets its own earlier entry, so the last one wins.
        auto it = std::find_if(apps.begin(), apps.end(), [&](const XApp& x) { return odEqualNoCase(x.app, app); });
        if (a.data.empty()) {
            if (it != apps.end()) apps.erase(it);
        } else if (it != apps.end()) {
            it->data = std::move(a.data);
        } else {
            apps.push_back(std::move(a));
        }
    }
    packXData(m_extra, apps);
    return eOk;
}

std::vector<std::string> OdDbObject::xDataApps() const
{
    std::vector<std::string> r;
    forEachXApp(m_extra.get(), [&](std::string_view name, const uint8_t*, uint32_t) {
        r.emplace_back(name);
        return true;
    });
    return r;
}
bool OdDbObject::hasXData() const { return m_extra && m_extra->size > 0; }

// Extension dictionary and reactors.
OdDbObjectId OdDbObject::extensionDictionary() const { return rareData() ? rareData()->xdict : OdDbObjectId(); }

OdResult OdDbObject::createExtensionDictionary()
{
    OdDbDatabase* db = database();
    if (!db) return eNoDatabase;
    // An existing dictionary is kept, so a second call changes nothing.
    if (!extensionDictionary().isNull()) return eOk;
    assertWriteEnabled();
    OdDbDictionaryPtr d = OdDbDictionary::createObject();
    d->setTreatElementsAsHard(true);
    // The new dictionary is owned by this object and has it as a persistent reactor, so its
    // changes are reported here. It is closed again before the return; callers open it by its id.
    OdDbObjectId id = db->addOdDbObject(d, objectId());
    d->addPersistentReactor(objectId());
    d->close();
    extra().xdict = id;
    return eOk;
}

OdResult OdDbObject::releaseExtensionDictionary()
{
    OdDbObjectId id = extensionDictionary();
    if (id.isNull()) return eOk;
    OdDbDictionary* d = nullptr;
    OdResult r = odOpenObject(d, id, OdDb::kForWrite);
    if (r != eOk) return r;
    // A dictionary with entries is refused, since erasing it would take what it owns along.
    if (d->numEntries() > 0) {
        d->close();
        return eInvalidInput; // not empty
    }
    assertWriteEnabled();
    d->erase();
    d->close();
    extra().xdict = OdDbObjectId();
    return eOk;
}

void OdDbObject::addPersistentReactor(const OdDbObjectId& id)
{
    // Null and repeated ids are dropped, so a reactor gets one notice per event.
    if (id.isNull()) return;
    assertWriteEnabled();
    auto& v = extra().preactors;
    if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
}
void OdDbObject::removePersistentReactor(const OdDbObjectId& id)
{
    // Without rare data there is nothing to remove, and extra() would allocate it for nothing.
    if (!rareData()) return;
    assertWriteEnabled();
    auto& v = extra().preactors;
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
}
OdDbObjectIdArray OdDbObject::getPersistentReactors() const
{
    return rareData() ? rareData()->preactors : OdDbObjectIdArray();
}
bool OdDbObject::hasPersistentReactor(const OdDbObjectId& id) const
{
    const OdDbObjectRare* r = rareData();
    return r && std::find(r->preactors.begin(), r->preactors.end(), id) != r->preactors.end();
}
// Transient reactors are not filed, and adding one needs no write access. The pointer is not
// owned: whoever owns the reactor must call removeReactor before destroying it.
void OdDbObject::addReactor(OdDbObjectReactor* r)
{
    if (!r) return;
    auto& v = extra().treactors;
    if (std::find(v.begin(), v.end(), r) == v.end()) v.push_back(r);
}
void OdDbObject::removeReactor(OdDbObjectReactor* r)
{
    if (!rareData()) return;
    auto& v = extra().treactors;
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
}

// Filers: the common data.
void OdDbObject::dwgOutFields(OdDbDwgFiler* f) const
{
    assertReadEnabled();
    // The order is the format: owner, extension dictionary, reactor count and ids, application
    // count, then name, length and bytes per application. dwgInFields reads the same sequence with
    // nothing to mark the fields, so both change together.
    f->wrSoftPointerId(ownerId());
    f->wrHardOwnershipId(extensionDictionary());
    const auto& pr = getPersistentReactors();
    f->wrInt32(static_cast<int32_t>(pr.size()));
    for (auto& id : pr) f->wrSoftPointerId(id);
    uint32_t n = 0;
    // The lambda returns the new count, which is not zero, so the walk goes on.
    forEachXApp(m_extra.get(), [&](std::string_view, const uint8_t*, uint32_t) { return ++n; });
    f->wrInt32(static_cast<int32_t>(n));
    forEachXApp(m_extra.get(), [&](std::string_view name, const uint8_t* d, uint32_t len) {
        f->wrString(std::string(name));
        f->wrInt32(static_cast<int32_t>(len));
        f->wrBytes(d, len);
        return true;
    });
}

OdResult OdDbObject::dwgInFields(OdDbDwgFiler* f)
{
    assertWriteEnabled();
    OdDbObjectId owner = f->rdSoftPointerId();
    // When a copy is read into an object that has an owner, that owner stays; otherwise the filed
    // one is taken.
    if (f->filerType() != OdDb::kCopyFiler || !m_owner) m_owner = owner.stub();
    OdDbObjectId xd = f->rdHardOwnershipId();
    int32_t n = f->rdInt32();
    // Counts are bounded before their loops, as a damaged one could ask for two billion entries; 1
    // << 24 is 16,777,216.
    if (f->filerStatus() != eOk || n < 0 || n > (1 << 24))
        return f->filerStatus() != eOk ? f->filerStatus() : eFilerError;
    // Gathered in a local, as the xdata is below, so a failure further on leaves the object's
    // reactors and xdata as they were.
    std::vector<OdDbObjectId> pr;
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) pr.push_back(f->rdSoftPointerId());
    int32_t na = f->rdInt32();
    if (f->filerStatus() != eOk || na < 0 || na > (1 << 20))
        return f->filerStatus() != eOk ? f->filerStatus() : eFilerError;
    std::vector<XApp> xd2;
    for (int32_t i = 0; i < na && f->filerStatus() == eOk; ++i) {
        XApp a;
        a.app = f->rdString();
        int32_t len = f->rdInt32();
        if (len < 0 || len > (1 << 24) || f->filerStatus() != eOk) return eFilerError;
        a.data.resize(len);
        f->rdBytes(a.data.data(), static_cast<uint32_t>(len));
        xd2.push_back(std::move(a));
    }
    if (f->filerStatus() != eOk) return f->filerStatus();
    // An undo puts back the absence of an extension dictionary too.
    if (f->filerType() == OdDb::kUndoFiler ? (!xd.isNull() || rareData())
                                            : (f->filerType() != OdDb::kCopyFiler && !xd.isNull()))
        extra().xdict = xd;
    // An empty list is stored only where rare data exists, to clear older reactors; elsewhere it
    // would cost an allocation. A copy takes the reactor ids but, by the test above, not the
    // extension dictionary, which would otherwise be shared by two objects.
    if (!pr.empty() || rareData()) extra().preactors = std::move(pr);
    packXData(m_extra, xd2);
    return eOk;
}

void OdDbObject::dxfOutCommon(OdDbDxfFiler* f) const
{
    // A bag gets the owner and handle alone, without reactors or extension dictionary.
    bool bag = f->filerType() == OdDb::kBagFiler;
    if (bag) {
        f->wrObjectId(330, ownerId());
        f->wrHandle(5, objectHandle());
        return;
    }
    // Dimension styles carry their handle in group 105.
    f->wrHandle(odrxCastPtr<OdDbDimStyleTableRecord>(this) ? 105 : 5, objectHandle());
    const auto pr = getPersistentReactors();
    if (!pr.empty()) {
        f->wrString(102, "{ACAD_REACTORS");
        for (auto& id : pr) f->wrObjectId(330, id);
        f->wrString(102, "}");
    }
    if (!extensionDictionary().isNull()) {
        f->wrString(102, "{ACAD_XDICTIONARY");
        f->wrObjectId(360, extensionDictionary());
        f->wrString(102, "}");
    }
    f->wrObjectId(330, ownerId());
}

// Takes the common groups in whatever order they come and puts back the first code it does not
// know, where the reader of the next part goes on.
OdResult OdDbObject::dxfInCommon(OdDbDxfFiler* f)
{
    for (;;) {
        int code = f->nextItem();
        if (code == OdDbDxfFiler::kEndOfFile) break;
        if (code == 5 || code == 105) {
            f->rdHandle(); // the handle is the reader's business
        } else if (code == 330) {
            OdDbObjectId id = f->rdObjectId();
            // In a bag a null owner is passed over, so the object keeps the one it has.
            if (f->filerType() != OdDb::kBagFiler || !id.isNull()) m_owner = id.stub();
        } else if (code == -1 || code == 0) {
            f->rdString();
        } else if (code == 102) {
            std::string s = f->rdString();
            if (s == "{ACAD_REACTORS") {
                std::vector<OdDbObjectId> pr;
                for (;;) {
                    int c = f->nextItem();
                    if (c == 330)
                        pr.push_back(f->rdObjectId());
                    else {
                        // The closing 102 is consumed. Another code means the brace was not
                        // closed, and it goes back to be handled by the outer loop.
                        if (c == 102)
                            f->rdString();
                        else
                            f->pushBackItem();
                        break;
                    }
                }
                // Replaces the whole list, so a pair of braces with nothing inside clears it.
                extra().preactors = std::move(pr);
            } else if (s == "{ACAD_XDICTIONARY") {
                for (;;) {
                    int c = f->nextItem();
                    if (c == 360)
                        extra().xdict = f->rdObjectId();
                    else {
                        if (c == 102)
                            f->rdString();
                        else
                            f->pushBackItem();
                        break;
                    }
                }
            } else if (!s.empty() && s[0] == '{') {
                // An application's group: skipped to its end.
                for (;;) {
                    int c = f->nextItem();
                    if (c == OdDbDxfFiler::kEndOfFile) break;
                    // Such a group may hold codes like 330 or 5; skipping it keeps them from being
                    // taken for the owner or handle.
                    if (c == 102) {
                        f->rdString();
                        break;
                    }
                }
            }
        } else {
            f->pushBackItem();
            break;
        }
    }
    return f->filerStatus();
}

void OdDbObject::dxfOutFields(OdDbDxfFiler* f) const
{
    assertReadEnabled();
    dxfOutCommon(f);
}

OdResult OdDbObject::dxfInFields(OdDbDxfFiler* f)
{
    assertWriteEnabled();
    return dxfInCommon(f);
}

void OdDbObject::dxfOutXData(OdDbDxfFiler* f) const
{
    if (!hasXData()) return;
    OdRbList rb(xData(nullptr));
    bool bag = f->filerType() == OdDb::kBagFiler;
    // In a bag -3 stands before the first 1001, the form of list setXData accepts too.
    if (bag) f->wrInt16(-3, 0);
    for (resbuf* p = rb.get(); p; p = p->rbnext) {
        int code = p->restype;
        switch (odGroupValueKind(code)) {
        case kRbReal:
            f->wrDouble(code, p->resval.rreal);
            break;
        case kRbPoint:
            f->wrPoint3d(code, OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]));
            break;
        case kRbShort:
            f->wrInt16(code, p->resval.rint);
            break;
        case kRbLong:
            f->wrInt32(code, p->resval.rlong);
            break;
        case kRbBinary:
            f->wrBinaryChunk(code, reinterpret_cast<const uint8_t*>(p->resval.rbinary.buf),
                             static_cast<uint32_t>(p->resval.rbinary.clen > 0 ? p->resval.rbinary.clen : 0));
            break;
        default:
            f->wrString(code, p->resval.rstring ? p->resval.rstring : "");
            break;
        }
    }
}

OdResult OdDbObject::dxfInXData(OdDbDxfFiler* f) { return f->readXData(this); }
OdResult OdDbDxfFiler::readXData(OdDbObject* obj) { return odDbReadXData(obj, this, nullptr); }

// One scratch area per thread, kept between calls so its storage can be reused. Nested use on a
// thread would share the same area.
OdDbXDataScratch& odDbXDataScratch()
{
    // The library is loaded with the program, so its thread's copy is found without a call.
    [[gnu::tls_model("initial-exec")]] static thread_local OdDbXDataScratch t_scratch;
    return t_scratch;
}

// Refills entries in place, so their strings and vectors can keep their capacity from object to
// object. Returns how many are in use; entries past that number hold old data and are to be
// ignored.
size_t OdDbObject::dbUnpackXData(std::vector<OdDbXApp>& apps) const
{
    size_t used = 0;
    forEachXApp(m_extra.get(), [&](std::string_view name, const uint8_t* d, uint32_t n) {
        if (used == apps.size()) apps.emplace_back();
        apps[used].app.assign(name);
        apps[used++].data.assign(d, d + n);
        return true;
    });
    return used;
}

void OdDbObject::dbPackXData(const std::vector<OdDbXApp>& apps, size_t used)
{
    // Only the first used entries count, and those left without groups are dropped.
    packXData(m_extra, apps.data(), used, true);
}

OdResult OdDbObject::dxfIn(OdDbDxfFiler* f)
{
    OdResult r = dxfInFields(f);
    // A failure in the fields returns at once. One in the xdata is returned after the rest has
    // been skipped, so the filer then stands at the next object.
    if (r != eOk) return r;
    r = dxfInXData(f);
    // What neither took (groups of a newer layout) is skipped to the object's end.
    for (;;) {
        int c = f->nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        if (c == 0) {
            f->pushBackItem();
            break;
        }
    }
    return r;
}

void OdDbObject::dxfOut(OdDbDxfFiler* f) const
{
    dxfOutFields(f);
    dxfOutXData(f);
}

// Copies by filing: a new object of the same class reads what this one writes into memory, so a
// field that a class leaves out of its binary functions is not copied. Null means that no object
// could be created or that reading failed.
OdDbObjectPtr OdDbObject::clone() const
{
    assertReadEnabled();
    OdRxObjectPtr o = isA() ? isA()->create() : OdRxObjectPtr();
    OdDbObjectPtr copy = OdDbObject::cast(o.get());
    if (!copy) return OdDbObjectPtr();
    OdDbMemDwgFiler filer(database(), OdDb::kCopyFiler);
    dwgOutFields(&filer);
    // Writing leaves the filer at its end; reading has to start at the front.
    filer.rewind();
    if (copy->dwgInFields(&filer) != eOk) return OdDbObjectPtr();
    // The new object had no owner, so dwgInFields took the source's; the copy has to start without
    // one.
    copy->m_owner = nullptr;
    return copy;
}

// Opening.
OdResult odOpenObject(OdDbObject*& obj, const OdDbObjectId& id, OdDb::OpenMode mode, bool openErased)
{
    // obj stays null on failure, so a caller may test either it or the result. A success has to be
    // matched by close().
    obj = nullptr;
    if (id.isNull()) return eNullObjectId;
    OdDbObject* o = id.rawObject();
    if (!o) return ePermanentlyErased;
    OdResult r = o->dbOpen(mode, openErased);
    if (r != eOk) return r;
    obj = o;
    return eOk;
}
