// Objects and entities of the drawing database.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "db/OdDbFiler.h"
#include "db/OdDbObjectId.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "rx/OdRxObject.h"

class OdDbObject;
class OdDbEntity;
class OdGiWorldDraw;
struct OdDbFieldTable;
// An object's extended data, packed, and its rarely used data: one block, only when present.
struct OdDbObjectExtra;
struct OdDbObjectRare;
struct OdDbObjectExtraFree {
    void operator()(OdDbObjectExtra* e) const;
};
typedef OdSmartPtr<OdDbObject> OdDbObjectPtr;
typedef OdSmartPtr<OdDbEntity> OdDbEntityPtr;
typedef std::vector<OdDbObjectId> OdDbObjectIdArray;

// Transient reactor of one object.
class OdDbObjectReactor : public OdRxObject {
public:
    virtual void openedForModify(const OdDbObject*) {}
    virtual void modified(const OdDbObject*) {}
    virtual void erased(const OdDbObject*, bool /*erasing*/) {}
    virtual void copied(const OdDbObject*, const OdDbObject*) {}
    virtual void goodbye(const OdDbObject*) {}
};

class OdGiDrawable : public OdRxObject {
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    OdRxObject* queryX(const OdRxClass* c) const override;
    virtual bool worldDraw(OdGiWorldDraw* wd) const;

protected:
    virtual bool subWorldDraw(OdGiWorldDraw*) const { return true; }
};

class OdDbObject : public OdGiDrawable {
    ODRX_DECLARE_MEMBERS(OdDbObject);

public:
    OdDbObject();
    // Objects come from the database's pools: no allocator header per object.
    static void* operator new(std::size_t n);
    static void operator delete(void* p, std::size_t n);
    ~OdDbObject() override;

    OdDbObjectId objectId() const { return OdDbObjectId(m_stub); }
    OdDbHandle objectHandle() const { return m_stub ? OdDbHandle(m_stub->handle) : OdDbHandle(); }
    OdDbHandle getDbHandle() const { return objectHandle(); }
    OdDbDatabase* database() const { return m_stub ? m_stub->db : nullptr; }
    OdDbObjectId ownerId() const { return OdDbObjectId(m_owner); }
    void setOwnerId(const OdDbObjectId& id) { m_owner = id.stub(); }

    // Open state.
    bool isReadEnabled() const { return !m_stub || m_readers > 0 || m_write || (m_flags & kNotify); }
    bool isWriteEnabled() const { return !m_stub || m_write; }
    bool isNotifyEnabled() const { return m_flags & (kNotify | kNotifyOver); }
    bool isOpenForRead() const { return m_readers > 0; }
    bool isNewObject() const { return m_flags & kNew; }
    bool isModified() const { return m_flags & kModified; }
    bool isErased() const { return m_flags & kErased; }
    bool isProxy() const { return m_flags & kProxy; }
    // Throws OdError(eNotOpenForRead) when the object is in a database and not open.
    void assertReadEnabled() const;
    // Throws OdError(eNotOpenForWrite) unless open for write; marks the object modified
    // and the database changed.
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    void assertNotifyEnabled() const;
    OdResult upgradeOpen();
    OdResult downgradeOpen();
    // Ends one open, the latest first: a notify open on top of a read or write open ends before
    // it; the last close of a write open sends the modified notifications.
    void close();
    // Marks the object erased (or unerased) and notifies.
    OdResult erase(bool erasing = true);

    // Extended data, per registered application in order. xData(app) gives the groups of
    // that application (or of all when app is null) as a new list beginning with its 1001
    // group; the caller frees it with odutRelRb.
    resbuf* xData(const char* app = nullptr) const;
    // Replaces the data of each application named in the list (1001 groups); an
    // application with no groups after its name is removed. Applications must be in the
    // APPID table of the object's database.
    OdResult setXData(const resbuf* xdata);
    std::vector<std::string> xDataApps() const;
    bool hasXData() const;

    // Extension dictionary.
    OdDbObjectId extensionDictionary() const;
    OdResult createExtensionDictionary();
    OdResult releaseExtensionDictionary();
    // Persistent reactors: ids of objects told of this object's changes.
    void addPersistentReactor(const OdDbObjectId& id);
    void removePersistentReactor(const OdDbObjectId& id);
    OdDbObjectIdArray getPersistentReactors() const;
    bool hasPersistentReactor(const OdDbObjectId& id) const;
    void addReactor(OdDbObjectReactor* r);
    void removeReactor(OdDbObjectReactor* r);

    // Notifications received as a persistent reactor of another object.
    virtual void modified(const OdDbObject*) {}
    virtual void erased(const OdDbObject*, bool) {}
    virtual void goodbye(const OdDbObject*) {}

    // Filers. The base writes the platform's common data first.
    virtual OdResult dwgInFields(OdDbDwgFiler* filer);
    virtual void dwgOutFields(OdDbDwgFiler* filer) const;
    virtual OdResult dxfInFields(OdDbDxfFiler* filer);
    virtual void dxfOutFields(OdDbDxfFiler* filer) const;
    // The whole object: its fields, then its extended data (what a file or an entity
    // list with all applications carries after the type group).
    OdResult dxfIn(OdDbDxfFiler* filer);
    void dxfOut(OdDbDxfFiler* filer) const;
    // The field table of this class's own level (null when none).
    virtual const OdDbFieldTable* fieldTable() const { return nullptr; }
    // DXF type name ("LINE", "DICTIONARY" ...): the class's DXF name.
    virtual std::string dxfTypeName() const;

    // Objects this one owns (for copies and for writers): sub-entities, entries ...
    virtual void getOwnedIds(OdDbObjectIdArray&) const {}
    // Internal: a file reader hands over a sub-entity (ATTRIB, VERTEX, SEQEND) read after this
    // object and owned by it; false when this kind keeps none.
    virtual bool dbAddSubEntity(const OdDbObjectId&) { return false; }
    // A copy through the binary filer, not in a database.
    virtual OdDbObjectPtr clone() const;

    // Internal: the database calls these.
    void dbSetStub(OdDbStub* s) { m_stub = s; }
    OdDbStub* dbStub() const { return m_stub; }
    OdResult dbOpen(OdDb::OpenMode mode, bool openErased);
    void dbSetNew(bool v) { v ? m_flags |= kNew : m_flags &= ~kNew; }
    void dbSetProxy() { m_flags |= kProxy; }
    void dbSetErasedFlag(bool v) { v ? m_flags |= kErased : m_flags &= ~kErased; }
    void dbOpenAsAdded();
    // Common groups of a text file: handle, reactors, extension dictionary, owner.
    void dxfOutCommon(OdDbDxfFiler* filer) const;
    OdResult dxfInCommon(OdDbDxfFiler* filer);
    // The xdata of a file or entity list (-3 / 1001 groups) after the object's own data.
    void dxfOutXData(OdDbDxfFiler* filer) const;
    OdResult dxfInXData(OdDbDxfFiler* filer);
    // Internal: whether the object holds its xdata / rare block at all.
    bool dbHasExtra() const { return m_extra != nullptr; }
    // Internal: the packed xdata taken apart into apps' first entries (how many it filled), and
    // packed again from the first `used`, applications without groups left out.
    size_t dbUnpackXData(std::vector<struct OdDbXApp>& apps) const;
    void dbPackXData(const std::vector<struct OdDbXApp>& apps, size_t used);

protected:
    OdDbObjectRare& extra();
    OdDbObjectRare* rareData() const;
    void fireModified();

    // kNotifyOver: open for notify while open for read or write as well (a look at an object
    // someone else holds), ended by the next close.
    enum : uint16_t {
        kErased = 1,
        kModified = 2,
        kNew = 4,
        kProxy = 8,
        kNotify = 16,
        kInvisible = 32,
        kNotifyOver = 64,
    };
    uint16_t m_flags = 0;
    uint8_t m_readers = 0;
    bool m_write = false;
    void setNotify(bool v) { v ? m_flags |= kNotify : m_flags &= ~kNotify; }
    OdDbStub* m_stub = nullptr;
    OdDbStub* m_owner = nullptr;
    std::unique_ptr<OdDbObjectExtra, OdDbObjectExtraFree> m_extra;
};

// Colour: ACI (0 BYBLOCK, 256 BYLAYER, 1..255), or true colour.
class OdCmColor {
public:
    enum Method : uint8_t { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3, kNone = 0xC8 };
    OdCmColor() = default;
    static OdCmColor fromIndex(int16_t aci)
    {
        OdCmColor c;
        c.setColorIndex(aci);
        return c;
    }
    Method colorMethod() const { return static_cast<Method>(uint32_t(m_v) >> 24); }
    bool isByLayer() const { return colorMethod() == kByLayer; }
    bool isByBlock() const { return colorMethod() == kByBlock; }
    bool isByColor() const { return colorMethod() == kByColor; }
    bool isByACI() const { return colorMethod() == kByACI; }
    // ACI; a true colour reports its nearest index, set when it was given.
    int16_t colorIndex() const
    {
        switch (colorMethod()) {
        case kByLayer:
            return 256;
        case kByBlock:
            return 0;
        case kByColor:
            return m_aci;
        default:
            return static_cast<int16_t>(uint32_t(m_v) & 0xFF);
        }
    }
    void setColorIndex(int16_t aci)
    {
        if (aci == 256)
            m_v = uint32_t(kByLayer) << 24;
        else if (aci == 0)
            m_v = uint32_t(kByBlock) << 24;
        else
            m_v = (uint32_t(kByACI) << 24) | (uint32_t(aci < 0 ? -aci : aci) & 0xFF);
        m_aci = colorIndex();
    }
    void setRGB(uint8_t r, uint8_t g, uint8_t b)
    {
        int16_t aci = colorIndex();
        m_v = (uint32_t(kByColor) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        m_aci = aci > 0 && aci < 256 ? aci : 7;
    }
    void setColorMethod(Method m) { m_v = (uint32_t(m) << 24) | (uint32_t(m_v) & 0xFFFFFF); }
    uint8_t red() const { return (uint32_t(m_v) >> 16) & 0xFF; }
    uint8_t green() const { return (uint32_t(m_v) >> 8) & 0xFF; }
    uint8_t blue() const { return uint32_t(m_v) & 0xFF; }
    // 0x00RRGGBB, the value of DXF group 420.
    int32_t trueColor() const { return static_cast<int32_t>(uint32_t(m_v) & 0xFFFFFF); }
    uint32_t raw() const { return m_v; }
    void setRaw(uint32_t v) { m_v = v; }
    bool operator==(const OdCmColor& o) const { return raw() == o.raw() && m_aci == o.m_aci; }
    bool operator!=(const OdCmColor& o) const { return !(*this == o); }

private:
    // The value in two halves keeps the colour at 6 bytes inside entities.
    struct Packed {
        uint16_t hi = uint16_t(kByLayer) << 8, lo = 0;
        operator uint32_t() const { return (uint32_t(hi) << 16) | lo; }
        Packed& operator=(uint32_t v)
        {
            hi = uint16_t(v >> 16);
            lo = uint16_t(v & 0xFFFF);
            return *this;
        }
    } m_v;
    int16_t m_aci = 256;
};

class OdDbEntity : public OdDbObject {
    ODRX_DECLARE_MEMBERS(OdDbEntity);

public:
    OdDbObjectId layerId() const
    {
        assertReadEnabled();
        return m_layer;
    }
    std::string layer() const;
    OdResult setLayer(const OdDbObjectId& id);
    // By name; the layer must exist in the entity's database (or in db when given).
    OdResult setLayer(const std::string& name, OdDbDatabase* db = nullptr);
    OdCmColor color() const
    {
        assertReadEnabled();
        return m_color;
    }
    int16_t colorIndex() const
    {
        assertReadEnabled();
        return m_color.colorIndex();
    }
    OdResult setColor(const OdCmColor& c);
    OdResult setColorIndex(int16_t aci);
    OdDbObjectId linetypeId() const
    {
        assertReadEnabled();
        return m_ltype;
    }
    std::string linetype() const;
    OdResult setLinetype(const OdDbObjectId& id);
    OdResult setLinetype(const std::string& name, OdDbDatabase* db = nullptr);
    double linetypeScale() const
    {
        assertReadEnabled();
        return dbLinetypeScale();
    }
    OdResult setLinetypeScale(double s);
    OdDb::LineWeight lineWeight() const
    {
        assertReadEnabled();
        return static_cast<OdDb::LineWeight>(m_lweight);
    }
    OdResult setLineWeight(OdDb::LineWeight w);
    OdDb::Visibility visibility() const
    {
        assertReadEnabled();
        return (m_flags & kInvisible) ? OdDb::kInvisible : OdDb::kVisible;
    }
    bool dbInvisible() const { return m_flags & kInvisible; }
    void dbSetInvisible(bool v) { v ? m_flags |= kInvisible : m_flags &= ~kInvisible; }
    OdResult setVisibility(OdDb::Visibility v);
    // Copies layer, colour, linetype, its scale, lineweight and visibility.
    void setPropertiesFrom(const OdDbEntity* other);
    // Layer, linetype and the rest from the database's current settings.
    void setDatabaseDefaults(OdDbDatabase* db = nullptr);
    OdDbObjectId blockId() const { return ownerId(); }
    // Internal: thickness and normal of kinds that rarely change them (LINE), kept in the
    // rare block, which is allocated only when a value differs from its default.
    double dbThickness() const;
    void dbSetThickness(double t);
    OdGeVector3d dbNormal() const;
    void dbSetNormal(const OdGeVector3d& n);
    // Internal: layer and linetype of a new entity set unchecked (readers that checked the
    // records); the linetype only when none is set.
    void dbSetNewLayer(const OdDbObjectId& layer, const OdDbObjectId& ltype)
    {
        m_layer = layer;
        if (m_ltype.isNull()) m_ltype = ltype;
    }
    // Internal: the linetype scale unchecked (readers), in the rare block when not 1.
    double dbLinetypeScale() const;
    void dbSetLinetypeScale(double s);

    // Geometry. transformBy fails with eCannotScaleNonUniformly where the kind cannot
    // take the matrix, and with eNotApplicable for kinds without geometry.
    virtual OdResult transformBy(const OdGeMatrix3d& m);
    virtual OdResult getTransformedCopy(const OdGeMatrix3d& m, OdDbEntityPtr& copy) const;
    virtual OdResult getGeomExtents(OdGeExtents3d& ext) const;
    // Simpler entities that make up this one (not in a database).
    virtual OdResult explode(std::vector<OdDbEntityPtr>& pieces) const;

    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    const OdDbFieldTable* fieldTable() const override;
    static const OdDbFieldTable& entityTable();

private:
    // The field tables of the filers reach the fields directly.
    template <class>
    friend struct OdDbFiling;
    OdDbObjectId m_layer;
    OdDbObjectId m_ltype;
    OdCmColor m_color;
    int16_t m_lweight = OdDb::kLnWtByLayer;
    // The linetype scale lives in the rare block: almost every entity has 1.
};

// Opening and closing.
OdResult odOpenObject(OdDbObject*& obj, const OdDbObjectId& id, OdDb::OpenMode mode, bool openErased = false);
template <class T>
OdResult odOpenObject(T*& obj, const OdDbObjectId& id, OdDb::OpenMode mode, bool openErased = false)
{
    obj = nullptr;
    OdDbObject* o = nullptr;
    OdResult r = odOpenObject(o, id, mode, openErased);
    if (r != eOk) return r;
    if (!o->isKindOf(T::desc())) {
        o->close();
        return eNotThatKindOfClass;
    }
    obj = static_cast<T*>(o);
    return eOk;
}

// Opens in its constructor, closes in its destructor.
template <class T = OdDbObject>
class OdDbObjectPointer {
public:
    OdDbObjectPointer() = default;
    OdDbObjectPointer(const OdDbObjectId& id, OdDb::OpenMode mode, bool openErased = false)
    {
        m_status = odOpenObject(m_p, id, mode, openErased);
    }
    ~OdDbObjectPointer() { close(); }
    OdDbObjectPointer(const OdDbObjectPointer&) = delete;
    OdDbObjectPointer& operator=(const OdDbObjectPointer&) = delete;
    OdResult open(const OdDbObjectId& id, OdDb::OpenMode mode, bool openErased = false)
    {
        close();
        return m_status = odOpenObject(m_p, id, mode, openErased);
    }
    OdResult openStatus() const { return m_status; }
    OdResult close()
    {
        if (!m_p) return eNullObjectPointer;
        m_p->close();
        m_p = nullptr;
        m_status = eNotOpenForRead;
        return eOk;
    }
    T* object() const { return m_p; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
    OdResult m_status = eNullObjectId;
};
