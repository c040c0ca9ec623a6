/*
 * Keeps the objects of a drawing in paged slots addressed by handle, and builds the tables,
 * dictionaries, layouts and header variables a new drawing starts with. An object id wraps the
 * address of a slot, so the slots must stay put; addOdDbObject puts an object into one, and
 * lookups by handle go through stubFor. Name lookups fold case and read the symbol tables
 * directly, and the current layer, linetype and styles are header strings resolved through them at
 * each call. Header changes are recorded for undo before they happen, and reactors hear of both
 * object and header changes. A database made without the standard contents needs setTableIds first
 * and resolveStandardIds after its tables hold their records.
 */
#include "db/OdDbDatabase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbModelExtents.h"
#include "db/OdDbSymbolTable.h"

namespace {
// A page holds 1024 slots. Handle 0x1234 (4660) lies on page 4660 >> 10 = 4, in slot 4660 & 1023 =
// 564.
constexpr unsigned kPageBits = 10;
constexpr uint64_t kPageSize = 1u << kPageBits;

// The databases now alive, by address. odNameToId looks a pointer up here before following it.
std::unordered_set<const OdDbDatabase*>& liveDatabases()
{
    // Allocated and kept for the life of the process, so a database destroyed during static
    // destruction can still erase itself from the set.
    static auto* s = new std::unordered_set<const OdDbDatabase*>();
    return *s;
}
} // namespace

// Handles.
uint64_t OdDbHandle::parse(const char* hex, bool* ok)
{
    // The result stays false through every early return, so a caller can tell a bad string from
    // the handle 0: both return 0, but "0" sets ok to true.
    if (ok) *ok = false;
    if (!hex) return 0;
    uint64_t v = 0;
    int n = 0;
    for (const char* p = hex; *p; ++p, ++n) {
        char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return 0;
        // Sixteen hex digits fill 64 bits; a seventeenth would shift the top digit out, so longer
        // text is refused, leading zeros included.
        if (n >= 16) return 0;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    // An empty string has no digits and counts as a failure.
    if (ok) *ok = n > 0;
    return v;
}

std::string OdDbHandle::ascii() const
{
    // Sixteen digits and the terminator need 17 bytes. The text has no leading zeros, so 31
    // becomes "1F" and 0 becomes "0".
    char buf[20];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(m_v));
    return buf;
}

// False also for a null id and for a slot with no object in it, so false alone does not mean that
// there is an object to open.
bool OdDbObjectId::isErased() const { return m_stub && m_stub->object && m_stub->object->isErased(); }

OdResult OdDbObjectId::openObject(OdDbObject*& obj, OdDb::OpenMode mode, bool openErased) const
{
    return odOpenObject(obj, *this, mode, openErased);
}

// Packs an id into two integers, the handle and the address of its database. The address has a
// meaning only inside this process, so the pair is not fit for storing in a drawing.
void odIdToName(const OdDbObjectId& id, int64_t name[2])
{
    name[0] = static_cast<int64_t>(id.handle().value());
    name[1] = static_cast<int64_t>(reinterpret_cast<intptr_t>(id.database()));
}

OdDbObjectId odNameToId(const int64_t name[2])
{
    auto* db = reinterpret_cast<OdDbDatabase*>(static_cast<intptr_t>(name[1]));
    // The address is only compared with the live set at this point; it is followed on the next
    // line, once it is known to be a database that still exists.
    if (!db || !liveDatabases().count(db) || name[0] == 0) return OdDbObjectId();
    OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(static_cast<uint64_t>(name[0])));
    return id.isValid() ? id : OdDbObjectId();
}

// Folding: ASCII and the Latin-1 letters (two-byte UTF-8 sequences starting 0xC3).
std::string odFoldCase(const std::string& s)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        if (c >= 'a' && c <= 'z') {
            r[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < r.size()) {
            unsigned char d = static_cast<unsigned char>(r[i + 1]);
            // In UTF-8 the small letters from C3 A0 to C3 BE lie 0x20 above their capitals: C3 A9
            // becomes C3 89. C3 B7 is the division sign, which has no case, and C3 BF is left
            // alone because its capital lies outside this block.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) r[i + 1] = static_cast<char>(d - 0x20);
            // Steps over the second byte, so it is never taken for the start of a character.
            ++i;
        }
    }
    return r;
}
bool odEqualNoCase(const std::string& a, const std::string& b)
{
    // Folding never changes the length, so strings of different sizes cannot be equal and need no
    // folding.
    return a.size() == b.size() && odFoldCase(a) == odFoldCase(b);
}

// The database.
OdRxClass* OdDbDatabase::desc()
{
    static OdRxClass* c = odrxRegisterBuiltin("OdDbDatabase", OdRxObject::desc(), nullptr, nullptr);
    return c;
}
OdRxClass* OdDbDatabase::isA() const { return desc(); }

OdSmartPtr<OdDbDatabase> OdDbDatabase::createObject(bool init)
{
    return OdSmartPtr<OdDbDatabase>(new OdDbDatabase(init));
}

// With init false no tables are made, and whoever fills the database gives their ids through
// setTableIds.
OdDbDatabase::OdDbDatabase(bool init) : m_undo(std::make_unique<OdDbUndoHistory>(this))
{
    // Registered before the contents are built, so ids of this database can already be resolved by
    // odNameToId while initialize runs.
    liveDatabases().insert(this);
    if (init) initialize();
}

OdDbDatabase::~OdDbDatabase()
{
    // Reactors are told first, while the objects are still there to be looked at. The walk is over
    // a copy, so a reactor may remove itself in goodbye.
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->goodbye(this);
    liveDatabases().erase(this);
    // Objects may refer to each other through ids only, so releasing in any order is safe.
    for (auto& page : m_pages)
        for (uint64_t i = 0; i < kPageSize; ++i) {
            OdDbStub& s = page.second[i];
            if (s.object) {
                OdDbObject* o = s.object;
                // The slot is emptied and the object loses its stub before the release, so a
                // destructor that runs here finds no way back into the database being torn down.
                s.object = nullptr;
                o->dbSetStub(nullptr);
                o->release();
            }
        }
}

// Finds the slot of a handle, making the page and the slot when create is set. Without create, a
// handle never seen gives null and changes no slot. Handle 0 is the null handle and has no slot.
OdDbStub* OdDbDatabase::stubFor(uint64_t h, bool create)
{
    if (h == 0) return nullptr;
    uint64_t page = h >> kPageBits;
    // The last two pages used are remembered, so work that alternates between two handle ranges
    // does not search the map each time.
    if (page != m_lastPage) {
        OdDbStub* stubs;
        if (page == m_otherPage) {
            stubs = m_otherPageStubs;
        } else {
            auto it = m_pages.find(page);
            if (it == m_pages.end()) {
                if (!create) return nullptr;
                // Each page is its own heap array, so its slots keep their address when the map
                // grows. Object ids and the remembered page pointers depend on this. The array
                // starts zeroed, which marks its slots as unused.
                it = m_pages.emplace(page, std::make_unique<OdDbStub[]>(kPageSize)).first;
            }
            stubs = it->second.get();
        }
        // The page used before becomes the second one, and the page just found the first. When the
        // page came from second place, the two simply swap.
        m_otherPage = m_lastPage;
        m_otherPageStubs = m_lastPageStubs;
        m_lastPage = page;
        m_lastPageStubs = stubs;
    }
    OdDbStub& slot = m_lastPageStubs[h & (kPageSize - 1)];
    // A zero handle marks a slot that was never given out. It is set once, and the slot then
    // belongs to that handle even while it holds no object.
    if (!slot.handle) {
        if (!create) return nullptr;
        slot.handle = h;
        slot.db = this;
    }
    return &slot;
}

// Works out where the slot of this handle should be and compares addresses, so a copy of a stub
// does not pass. The stub itself is read, so the pointer must be null or point to a readable stub.
bool OdDbDatabase::ownsStub(const OdDbStub* s) const
{
    if (!s || s->db != this) return false;
    uint64_t page = s->handle >> kPageBits;
    auto it = m_pages.find(page);
    return it != m_pages.end() && &it->second[s->handle & (kPageSize - 1)] == s;
}

// With create set, this also makes a slot for an object that has not arrived yet, as a forward
// reference needs; addOdDbObject fills the same slot later, and ids taken before then stay good.
OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& h, bool create)
{
    if (create && h.value() > OdDbHandle::kMax) return OdDbObjectId();
    OdDbStub* s = stubFor(h.value(), create);
    // The seed stays above every handle reserved here: with the seed at 0x30, reserving 0x50 moves
    // it to 0x51.
    if (s && create && h.value() >= m_seed) m_seed = h.value() + 1;
    return OdDbObjectId(s);
}

// Puts an object into the database under the given handle, or under the next free one when the
// handle is 0, and returns its id. The object comes back open, so the caller must close it. Null
// objects, objects already in a database, and handles that are too large or taken are refused by
// exception before the object is changed.
OdDbObjectId OdDbDatabase::addOdDbObject(OdDbObject* obj, const OdDbObjectId& ownerId, const OdDbHandle& handle)
{
    if (!obj) throw OdError(eNullObjectPointer);
    if (obj->database()) throw OdError(eAlreadyInDb);
    uint64_t h = handle.value();
    OdDbStub* s;
    if (h > OdDbHandle::kMax) throw OdError(eInvalidInput, "handle " + handle.ascii() + " is too large");
    if (h) {
        s = stubFor(h, true);
        // A slot may already exist because something referred to the handle earlier; only an
        // object in it makes the handle taken.
        if (s->object) throw OdError(eHandleInUse);
        if (h >= m_seed) m_seed = h + 1;
    } else {
        do {
            if (m_seed > OdDbHandle::kMax) throw OdError(eOutOfMemory, "no handle is left");
            s = stubFor(m_seed++, true);
        } while (s->object); // a stub made by a forward reference
    }
    s->object = obj;
    // This reference belongs to the database and is given back in its destructor.
    obj->addRef();
    obj->dbSetStub(s);
    if (!ownerId.isNull()) obj->setOwnerId(ownerId);
    obj->dbSetNew(true);
    obj->dbOpenAsAdded();
    ++m_numObjects;
    m_modified = true;
    // Bits for the kinds that need extra work below. They combine: an object of a text class
    // carries both kAddEntity and kAddText.
    constexpr unsigned kAddEntity = 1, kAddText = 2, kAddMText = 4, kAddDimension = 8, kAddLeader = 16, kAddBlock = 32;
    const OdRxClass* cls = obj->isA();
    const uint64_t generation = OdRxClass::hierarchyGeneration();
    const AddKinds* known = nullptr;
    // Asking isKindOf six times for each object is saved by remembering the answers for a few
    // classes. An answer holds only for the class hierarchy generation it was found under, so a
    // later change of the hierarchy makes the entry miss.
    for (const AddKinds& k : m_addKinds)
        if (k.cls == cls && k.generation == generation) {
            known = &k;
            break;
        }
    if (!known) {
        // The entries are overwritten in turn, the oldest first.
        AddKinds& k = m_addKinds[m_addNext++ % std::size(m_addKinds)];
        k.cls = cls;
        k.generation = generation;
        k.kinds = (obj->isKindOf(OdDbEntity::desc()) ? kAddEntity : 0) |
                  (obj->isKindOf(OdDbText::desc()) ? kAddText : 0) |
                  (obj->isKindOf(OdDbMText::desc()) ? kAddMText : 0) |
                  (obj->isKindOf(OdDbDimension::desc()) ? kAddDimension : 0) |
                  (obj->isKindOf(OdDbLeader::desc()) ? kAddLeader : 0) |
                  (obj->isKindOf(OdDbBlockTableRecord::desc()) ? kAddBlock : 0);
        known = &k;
    }
    const unsigned kinds = known->kinds;
    if (kinds & kAddEntity) {
        // The plain casts here and below rest on the kind bits, which were found with isKindOf for
        // this very class.
        auto* e = static_cast<OdDbEntity*>(obj);
        // One unset id is enough to ask for the defaults; an entity that has both its layer and
        // its linetype is left as it came.
        if (e->layerId().isNull() || e->linetypeId().isNull()) e->setDatabaseDefaults(this);
        // Styles left unset take the current ones.
        if (kinds & kAddText)
            if (auto* t = static_cast<OdDbText*>(obj); t->textStyle().isNull()) t->setTextStyle(getTEXTSTYLE());
        if (kinds & kAddMText)
            if (auto* t = static_cast<OdDbMText*>(obj); t->textStyle().isNull()) t->setTextStyle(getTEXTSTYLE());
        if (kinds & kAddDimension)
            if (auto* d = static_cast<OdDbDimension*>(obj); d->dimensionStyle().isNull())
                d->setDimensionStyle(getDIMSTYLE());
        if (kinds & kAddLeader)
            if (auto* l = static_cast<OdDbLeader*>(obj); l->dimensionStyle().isNull())
                l->setDimensionStyle(getDIMSTYLE());
    }
    // A reader brings the BLOCK and ENDBLK of a record it adds with its handle.
    m_undo->recordAppend(obj);
    if (!h && (kinds & kAddBlock)) static_cast<OdDbBlockTableRecord*>(obj)->dbMakeBeginEnd();
    fireObjectAppended(obj);
    return OdDbObjectId(s);
}

// Calls f for each slot that holds an object, erased ones included, in ascending order of handle.
void OdDbDatabase::forEachObject(const std::function<void(const OdDbObjectId&)>& f) const
{
    // The page numbers are collected and sorted first, which gives the order. Pages created by f
    // during the walk are not visited.
    std::vector<uint64_t> pages;
    pages.reserve(m_pages.size());
    for (auto& p : m_pages) pages.push_back(p.first);
    std::sort(pages.begin(), pages.end());
    for (uint64_t p : pages) {
        const auto& arr = m_pages.at(p);
        for (uint64_t i = 0; i < kPageSize; ++i)
            if (arr[i].object) f(OdDbObjectId(&arr[i]));
    }
}

// Standard contents.
namespace {
// Makes an empty table and adds it. The close is needed because addOdDbObject leaves the object
// open, and addRecord later opens the table for write.
template <class Table>
OdDbObjectId makeTable(OdDbDatabase* db, const OdDbObjectId& owner)
{
    OdSmartPtr<Table> t = Table::createObject();
    OdDbObjectId id = db->addOdDbObject(t, owner);
    t->close();
    return id;
}
// Adds a record to a table and closes both, so the caller may go on only through the id or the raw
// object. If the table cannot be opened, the record is not added or closed and the id is null.
template <class Rec>
OdDbObjectId addRecord(const OdDbObjectId& tableId, OdSmartPtr<Rec> rec)
{
    OdDbSymbolTable* t = nullptr;
    if (odOpenObject(t, tableId, OdDb::kForWrite) != eOk) return OdDbObjectId();
    OdDbObjectId id;
    t->add(rec, &id);
    rec->close();
    t->close();
    return id;
}
// The name is set before the record goes into its table, since records are looked up there by
// name.
template <class Rec>
OdSmartPtr<Rec> named(const char* name)
{
    OdSmartPtr<Rec> r = Rec::createObject();
    r->setName(name);
    return r;
}
} // namespace

// Builds the standard contents. The order matters twice over: handles are given out in the order
// of adding, and later steps use ids from earlier ones, such as the Continuous linetype for layer
// 0, the Standard text style for the dimension style and the two layout blocks for the layouts.
void OdDbDatabase::initialize()
{
    // Handles of the standard objects follow the usual layout of a new drawing.
    OdSmartPtr<OdDbDictionary> nod = OdDbDictionary::createObject();
    // Created here but added after the nine tables, so its handle follows theirs.
    nod->setTreatElementsAsHard(true);
    m_blockTable = makeTable<OdDbBlockTable>(this, OdDbObjectId());
    m_layerTable = makeTable<OdDbLayerTable>(this, OdDbObjectId());
    m_styleTable = makeTable<OdDbTextStyleTable>(this, OdDbObjectId());
    m_ltypeTable = makeTable<OdDbLinetypeTable>(this, OdDbObjectId());
    m_viewTable = makeTable<OdDbViewTable>(this, OdDbObjectId());
    m_ucsTable = makeTable<OdDbUCSTable>(this, OdDbObjectId());
    m_vportTable = makeTable<OdDbViewportTable>(this, OdDbObjectId());
    m_appidTable = makeTable<OdDbRegAppTable>(this, OdDbObjectId());
    m_dimstyleTable = makeTable<OdDbDimStyleTable>(this, OdDbObjectId());
    m_nod = addOdDbObject(nod);
    nod->close();

    m_ltByBlock = addRecord(m_ltypeTable, named<OdDbLinetypeTableRecord>("ByBlock"));
    m_ltByLayer = addRecord(m_ltypeTable, named<OdDbLinetypeTableRecord>("ByLayer"));
    {
        auto cont = named<OdDbLinetypeTableRecord>("Continuous");
        cont->setComments("Solid line");
        m_ltContinuous = addRecord(m_ltypeTable, cont);
    }
    {
        auto l0 = named<OdDbLayerTableRecord>("0");
        l0->setLinetypeObjectId(m_ltContinuous);
        m_layer0 = addRecord(m_layerTable, l0);
    }
    {
        auto st = named<OdDbTextStyleTableRecord>("Standard");
        st->setFileName("txt");
        addRecord(m_styleTable, st);
    }
    addRecord(m_appidTable, named<OdDbRegAppTableRecord>("ACAD"));
    {
        // Metric defaults of a new drawing.
        auto ds = named<OdDbDimStyleTableRecord>("Standard");
        // Pairs of the group code of a dimension variable and its value, reals first and integers
        // below.
        const std::pair<int16_t, double> reals[] = {{40, 1.0},  {41, 2.5},  {42, 0.625}, {43, 3.75},  {44, 1.25},
                                                    {140, 2.5}, {141, 2.5}, {144, 1.0},  {147, 0.625}};
        for (auto& r : reals) ds->setReal(r.first, r.second);
        const std::pair<int16_t, int32_t> ints[] = {{73, 0}, {74, 0}, {77, 1}, {78, 8}, {271, 2}, {272, 2}};
        for (auto& i : ints) ds->setInt(i.first, i.second);
        OdDbObjectId dsId = addRecord(m_dimstyleTable, ds);
        // The record was closed by addRecord, so the reference to the text style is written
        // straight into its variables. The Standard text style has to exist by now for the lookup
        // to find it.
        if (auto* rec = odrxCastPtr<OdDbDimStyleTableRecord>(dsId.rawObject()))
            rec->m_vars.push_back({340, 0, 0, {}, getTextStyleStandardId()});
    }
    {
        // The view a new drawing opens in: the plan, an A4 sheet high.
        auto vp = named<OdDbViewportTableRecord>("*Active");
        vp->m_height = 297;
        addRecord(m_vportTable, vp);
    }
    m_modelSpace = addRecord(m_blockTable, named<OdDbBlockTableRecord>("*Model_Space"));
    m_paperSpace = addRecord(m_blockTable, named<OdDbBlockTableRecord>("*Paper_Space"));

    // Dictionaries every drawing has.
    {
        OdDbDictionary* d = nullptr;
        if (odOpenObject(d, m_nod, OdDb::kForWrite) == eOk) {
            for (const char* key : {"ACAD_GROUP", "ACAD_LAYOUT"}) {
                OdDbDictionaryPtr sub = OdDbDictionary::createObject();
                OdDbObjectId sid;
                d->setAt(key, sub, sid);
                sub->close();
            }
            // Plot styles by name, with "Normal" the default.
            OdSmartPtr<OdDbDictionaryWithDefault> ps = OdDbDictionaryWithDefault::createObject();
            OdDbObjectId psid;
            d->setAt("ACAD_PLOTSTYLENAME", ps, psid);
            OdDbPlaceHolderPtr normal = OdDbPlaceHolder::createObject();
            OdDbObjectId nid;
            ps->setAt("Normal", normal, nid);
            normal->close();
            ps->setDefaultId(nid);
            ps->close();
            // Layer 0 was made before this plot style existed, so the link is set now.
            // getOrCreateLayer copies it to the layers it makes.
            if (auto* l0 = odrxCastPtr<OdDbLayerTableRecord>(m_layer0.rawObject())) l0->m_plotStyle = nid;
            d->close();
        }
    }

    // A layout for each layout block, as every drawing of the format has.
    {
        OdDbDictionary* nodp = nullptr;
        if (odOpenObject(nodp, m_nod, OdDb::kForRead) == eOk) {
            OdDbObjectId layoutDict = nodp->getAt("ACAD_LAYOUT");
            nodp->close();
            OdDbDictionary* ld = nullptr;
            if (odOpenObject(ld, layoutDict, OdDb::kForWrite) == eOk) {
                const struct {
                    OdDbObjectId block;
                    const char* name;
                    int16_t tab;
                } layouts[] = {{m_modelSpace, "Model", 0}, {m_paperSpace, "Layout1", 1}};
                // A layout and its block refer to each other. The layout can name its block at
                // once, but the block gets the layout's id only after setAt has added the layout
                // and given it one.
                for (const auto& l : layouts) {
                    OdDbLayoutPtr lay = OdDbLayout::createObject();
                    lay->m_name = l.name;
                    lay->m_tab = l.tab;
                    lay->m_block = l.block;
                    if (l.tab == 0) lay->m_plotFlags = 1712;
                    OdDbObjectId lid;
                    ld->setAt(l.name, lay, lid);
                    lay->close();
                    if (auto* btr = odrxCastPtr<OdDbBlockTableRecord>(l.block.rawObject())) btr->m_layout = lid;
                }
                ld->close();
            }
        }
    }

    // Header variables the module and the writers read.
    setHeaderString("ACADVER", "AC1027", 1);
    setHeaderInt("INSUNITS", 4, 70);
    setHeaderPoint("INSBASE", OdGePoint3d(), 10);
    // The minimum lies above the maximum, which marks the extents as empty until real ones are
    // set.
    setHeaderPoint("EXTMIN", OdGePoint3d(1e20, 1e20, 1e20), 10);
    setHeaderPoint("EXTMAX", OdGePoint3d(-1e20, -1e20, -1e20), 10);
    setHeaderPoint("LIMMIN", OdGePoint3d(), 10);
    setHeaderPoint("LIMMAX", OdGePoint3d(420, 297, 0), 10);
    setHeaderInt("LUNITS", 2, 70);
    setHeaderInt("LUPREC", 4, 70);
    setHeaderInt("AUNITS", 0, 70);
    setHeaderInt("AUPREC", 0, 70);
    setHeaderDouble("ANGBASE", 0, 50);
    setHeaderInt("ANGDIR", 0, 70);
    setHeaderInt("TILEMODE", 1, 70);
    setHeaderInt("MEASUREMENT", 1, 70);
    setHeaderDouble("LTSCALE", 1.0, 40);
    setHeaderDouble("TEXTSIZE", 2.5, 40);
    setHeaderDouble("ELEVATION", 0.0, 40);
    setHeaderDouble("THICKNESS", 0.0, 40);
    setHeaderString("CLAYER", "0", 8);
    setHeaderString("CELTYPE", "ByLayer", 6);
    setHeaderInt("CECOLOR", 256, 62);
    setHeaderDouble("CELTSCALE", 1.0, 40);
    setHeaderInt("CELWEIGHT", -1, 370);
    setHeaderString("TEXTSTYLE", "Standard", 7);
    setHeaderString("DIMSTYLE", "Standard", 2);
    setHeaderInt("PDMODE", 0, 70);
    setHeaderDouble("PDSIZE", 0.0, 40);
    setHeaderString("DWGCODEPAGE", "ANSI_1252", 3);
    // Everything above set the flag through addOdDbObject and setHeaderVar; a drawing just made
    // counts as unchanged.
    m_modified = false;
}

// Looks up again the records whose ids are kept in members. setTableIds replaces only the table
// ids, so until this runs these members still have their earlier values.
void OdDbDatabase::resolveStandardIds()
{
    m_modelSpace = getSymbolTableRecordId(m_blockTable, "*Model_Space");
    m_paperSpace = getSymbolTableRecordId(m_blockTable, "*Paper_Space");
    m_layer0 = getSymbolTableRecordId(m_layerTable, "0");
    m_ltByLayer = getSymbolTableRecordId(m_ltypeTable, "ByLayer");
    m_ltByBlock = getSymbolTableRecordId(m_ltypeTable, "ByBlock");
    m_ltContinuous = getSymbolTableRecordId(m_ltypeTable, "Continuous");
}

OdDbObjectId OdDbDatabase::getTextStyleStandardId() const { return getSymbolTableRecordId(m_styleTable, "Standard"); }
OdDbObjectId OdDbDatabase::getDimStyleStandardId() const { return getSymbolTableRecordId(m_dimstyleTable, "Standard"); }
OdDbObjectId OdDbDatabase::getRegAppAcadId() const { return getSymbolTableRecordId(m_appidTable, "ACAD"); }

// With create set, the root dictionary is opened for write even if the image dictionary turns out
// to exist, because that is known only after the lookup.
OdDbObjectId OdDbDatabase::getImageDictionaryId(bool create)
{
    OdDbDictionary* nod = nullptr;
    if (odOpenObject(nod, m_nod, create ? OdDb::kForWrite : OdDb::kForRead) != eOk) return OdDbObjectId();
    OdDbObjectId id;
    if (nod->getAt("ACAD_IMAGE_DICT", id) != eOk && create) {
        OdDbDictionaryPtr d = OdDbDictionary::createObject();
        nod->setAt("ACAD_IMAGE_DICT", d, id);
        d->close();
    }
    nod->close();
    return id;
}

// Takes the table names of the DXF format in either case, so "layer" works. The block table
// answers to "BLOCK_RECORD" only, and an unknown name gives a null id.
OdDbObjectId OdDbDatabase::getSymbolTableId(const std::string& n) const
{
    std::string u = odFoldCase(n);
    if (u == "BLOCK_RECORD") return m_blockTable;
    if (u == "LAYER") return m_layerTable;
    if (u == "LTYPE") return m_ltypeTable;
    if (u == "STYLE") return m_styleTable;
    if (u == "DIMSTYLE") return m_dimstyleTable;
    if (u == "APPID") return m_appidTable;
    if (u == "VPORT") return m_vportTable;
    if (u == "UCS") return m_ucsTable;
    if (u == "VIEW") return m_viewTable;
    return OdDbObjectId();
}

// The counterpart of getSymbolTableId, with the same names. An unknown name is ignored without a
// sign.
void OdDbDatabase::setTableIds(const std::string& n, const OdDbObjectId& id)
{
    std::string u = odFoldCase(n);
    if (u == "BLOCK_RECORD")
        m_blockTable = id;
    else if (u == "LAYER")
        m_layerTable = id;
    else if (u == "LTYPE")
        m_ltypeTable = id;
    else if (u == "STYLE")
        m_styleTable = id;
    else if (u == "DIMSTYLE")
        m_dimstyleTable = id;
    else if (u == "APPID")
        m_appidTable = id;
    else if (u == "VPORT")
        m_vportTable = id;
    else if (u == "UCS")
        m_ucsTable = id;
    else if (u == "VIEW")
        m_viewTable = id;
}

OdDbObjectId OdDbDatabase::recordIdByName(const OdDbObjectId& tableId, std::string_view name) const
{
    // Internal lookups read the table directly: they must work while it is open for write.
    OdDbObject* o = tableId.rawObject();
    if (!o) return OdDbObjectId();
    // Lookups come in runs on one kind of table (an entity's layer): its kind is asked once.
    const OdRxClass* cls = o->isA();
    // As with the kinds in addOdDbObject, the remembered answer is dropped when either the class
    // or the hierarchy generation differs.
    const uint64_t generation = OdRxClass::hierarchyGeneration();
    if (cls != m_lookupClass || generation != m_lookupGeneration) {
        m_lookupClass = cls;
        m_lookupGeneration = generation;
        m_lookupIsTable = odrxCastPtr<OdDbSymbolTable>(o) != nullptr;
    }
    if (!m_lookupIsTable) return OdDbObjectId();
    auto* t = static_cast<OdDbSymbolTable*>(o);
    OdDbObjectId id;
    // A name asked again (an entity's layer, an xdata application) needs no opening.
    if (t->getRecent(name, id)) return id;
    // A table that somebody already has open is used as it is and left open; only an opening made
    // here is closed again.
    bool wasOpen = t->isReadEnabled();
    if (!wasOpen) t->dbOpen(OdDb::kForNotify, true);
    t->getAt(std::string(name), id);
    if (!wasOpen) t->close();
    return id;
}

// Returns the application of that name, adding it when it is new. An empty name never makes a
// record.
OdDbObjectId OdDbDatabase::registerApp(const std::string& name)
{
    OdDbObjectId id = getRegAppId(name);
    if (!id.isNull() || name.empty()) return id;
    auto rec = named<OdDbRegAppTableRecord>(name.c_str());
    return addRecord(m_appidTable, rec);
}

// Returns the layer of that name or adds one with the Continuous linetype and the plot style of
// layer 0. An empty name never makes a layer.
OdDbObjectId OdDbDatabase::getOrCreateLayer(const std::string& name)
{
    OdDbObjectId id = getLayerId(name);
    if (!id.isNull() || name.empty()) return id;
    auto rec = named<OdDbLayerTableRecord>(name.c_str());
    rec->setLinetypeObjectId(m_ltContinuous);
    if (auto* l0 = odrxCastPtr<OdDbLayerTableRecord>(m_layer0.rawObject())) rec->m_plotStyle = l0->m_plotStyle;
    return addRecord(m_layerTable, rec);
}

// Gives an unused block name made of a star, the prefix and a number: "D" gives "*D1" first, and
// an empty prefix gives "*U1". The name is not reserved in the table, but the counter has moved
// on, so the next call gives another.
std::string OdDbDatabase::nextAnonymousBlockName(const std::string& prefix)
{
    std::string p = prefix.empty() ? "*U" : prefix;
    if (p[0] != '*') p = "*" + p;
    // Counters are kept by folded prefix, so "*d" and "*D" count together as their block names
    // would clash. A new counter starts at 0 and is raised before use.
    int& n = m_anonCounters[odFoldCase(p)];
    std::string name;
    // Names already in the drawing, for instance from a file, are passed over: if "*D1" and "*D2"
    // exist, the first call gives "*D3".
    do {
        name = p + std::to_string(++n);
    } while (!getBlockId(name).isNull());
    return name;
}

// Header variables.
namespace {
// Makes names with and without the dollar sign, in either case, reach the same variable: "$clayer"
// and "CLAYER" both become "CLAYER".
std::string hdrKey(const std::string& n)
{
    std::string k = odFoldCase(n);
    if (!k.empty() && k[0] == '$') k.erase(0, 1);
    return k;
}
} // namespace

// Null when the variable is not set. The pointer leads into the map itself, so it must not be kept
// after removeHeaderVar takes the variable out.
const OdDbHeaderValue* OdDbDatabase::headerVar(const std::string& name) const
{
    auto it = m_hdr.find(hdrKey(name));
    return it == m_hdr.end() ? nullptr : &it->second;
}
void OdDbDatabase::setHeaderVar(const std::string& name, OdDbHeaderValue value)
{
    std::string k = hdrKey(name);
    // Recorded and announced while the old value is still in the map, so that undo and reactors
    // can get at it.
    m_undo->recordHeader(k);
    fireHeaderWillChange(k);
    // The search comes after the notification, since a reactor may itself change header variables.
    auto it = m_hdr.find(k);
    if (it == m_hdr.end()) {
        m_hdr.emplace(k, std::move(value));
        // The order list keeps the variables as they were first set; a new value for a known
        // variable does not move it.
        m_hdrOrder.push_back(k);
    } else {
        it->second = std::move(value);
    }
    m_modified = true;
    fireHeaderChanged(k);
}
void OdDbDatabase::removeHeaderVar(const std::string& name)
{
    std::string k = hdrKey(name);
    auto it = m_hdr.find(k);
    // Removing a variable that is not set leaves no undo record and tells no reactor.
    if (it == m_hdr.end()) return;
    m_undo->recordHeader(k);
    fireHeaderWillChange(k);
    m_hdr.erase(it);
    std::erase(m_hdrOrder, k);
    m_modified = true;
    fireHeaderChanged(k);
}
// Reads the first group only. Reals give their value, points their x and integers are converted,
// so an integer 4 reads as 4.0; strings give the default, as does a variable that is missing or
// empty.
double OdDbDatabase::getHeaderDouble(const std::string& n, double def) const
{
    auto* v = headerVar(n);
    if (!v || v->empty()) return def;
    const auto& g = v->front();
    int k = odGroupValueKind(g.code);
    return k == kRbReal || k == kRbPoint ? g.v[0] : k == kRbString ? def : static_cast<double>(g.i);
}
int64_t OdDbDatabase::getHeaderInt(const std::string& n, int64_t def) const
{
    auto* v = headerVar(n);
    if (!v || v->empty()) return def;
    const auto& g = v->front();
    int k = odGroupValueKind(g.code);
    // A real loses its fraction toward zero, 2.9 giving 2. Points and strings give the default.
    return k == kRbShort || k == kRbLong ? g.i : k == kRbReal ? static_cast<int64_t>(g.v[0]) : def;
}
std::string OdDbDatabase::getHeaderString(const std::string& n, const std::string& def) const
{
    auto* v = headerVar(n);
    if (!v || v->empty()) return def;
    // The default stands in only for a missing or empty variable; the kind of the value is not
    // looked at.
    return v->front().s;
}
OdGePoint3d OdDbDatabase::getHeaderPoint(const std::string& n, const OdGePoint3d& def) const
{
    auto* v = headerVar(n);
    if (!v || v->empty()) return def;
    const auto& g = v->front();
    return {g.v[0], g.v[1], g.v[2]};
}
// The four typed setters replace the whole value with one group. A variable that already has a
// value keeps the group code it was set with, and the code argument counts only when there is none
// yet.
void OdDbDatabase::setHeaderDouble(const std::string& n, double v, int16_t code)
{
    auto* cur = headerVar(n);
    setHeaderVar(n, {OdDbHeaderGroup::real(cur && !cur->empty() ? cur->front().code : code, v)});
}
void OdDbDatabase::setHeaderInt(const std::string& n, int64_t v, int16_t code)
{
    auto* cur = headerVar(n);
    setHeaderVar(n, {OdDbHeaderGroup::integer(cur && !cur->empty() ? cur->front().code : code, v)});
}
void OdDbDatabase::setHeaderString(const std::string& n, const std::string& v, int16_t code)
{
    auto* cur = headerVar(n);
    setHeaderVar(n, {OdDbHeaderGroup::text(cur && !cur->empty() ? cur->front().code : code, v)});
}
void OdDbDatabase::setHeaderPoint(const std::string& n, const OdGePoint3d& p, int16_t code)
{
    auto* cur = headerVar(n);
    setHeaderVar(n, {OdDbHeaderGroup::point(cur && !cur->empty() ? cur->front().code : code, p)});
}

// The header holds the layer's name, not its id, so it is looked up at each call. A name with no
// layer falls back to layer 0.
OdDbObjectId OdDbDatabase::getCLAYER() const
{
    OdDbObjectId id = getLayerId(getHeaderString("CLAYER", "0"));
    return id.isNull() ? m_layer0 : id;
}
OdResult OdDbDatabase::setCLAYER(const OdDbObjectId& layer)
{
    OdDbObject* o = layer.rawObject();
    auto* rec = o ? odrxCastPtr<OdDbLayerTableRecord>(o) : nullptr;
    // Refuses null ids, objects that are not layers and layers of another database, whose name
    // could mean a different layer here or none.
    if (!rec || layer.database() != this) return eInvalidInput;
    if (rec->isErased()) return eWasErased;
    setHeaderString("CLAYER", rec->m_name, 8);
    return eOk;
}
OdDbObjectId OdDbDatabase::getCELTYPE() const
{
    OdDbObjectId id = getLinetypeId(getHeaderString("CELTYPE", "ByLayer"));
    return id.isNull() ? m_ltByLayer : id;
}
OdCmColor OdDbDatabase::getCECOLOR() const
{
    return OdCmColor::fromIndex(static_cast<int16_t>(getHeaderInt("CECOLOR", 256)));
}
// The current style by name, or Standard when no such style is found. addOdDbObject gives it to
// texts that come without a style.
OdDbObjectId OdDbDatabase::getTEXTSTYLE() const
{
    OdDbObjectId id = getSymbolTableRecordId(m_styleTable, getHeaderString("TEXTSTYLE", "Standard"));
    return id.isNull() ? getTextStyleStandardId() : id;
}
OdDbObjectId OdDbDatabase::getDIMSTYLE() const
{
    OdDbObjectId id = getSymbolTableRecordId(m_dimstyleTable, getHeaderString("DIMSTYLE", "Standard"));
    return id.isNull() ? getDimStyleStandardId() : id;
}

// Reactors.
void OdDbDatabase::addReactor(OdDbDatabaseReactor* r)
{
    // A reactor is kept once however often it is added, so it hears each event once. Only the
    // pointer is stored; the database does not delete its reactors.
    if (r && std::find(m_reactors.begin(), m_reactors.end(), r) == m_reactors.end()) m_reactors.push_back(r);
}
void OdDbDatabase::removeReactor(OdDbDatabaseReactor* r)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), r), m_reactors.end());
}
// Each notification walks a copy: a reactor may remove itself.
void OdDbDatabase::fireObjectAppended(const OdDbObject* o)
{
    // The index is told before the early return, so it follows the changes even when no reactor is
    // listening.
    m_index->touch(o);
    if (m_reactors.empty()) return; // a reader's drawing has none
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->objectAppended(this, o);
}
void OdDbDatabase::fireObjectModified(const OdDbObject* o)
{
    m_index->touch(o);
    if (m_reactors.empty()) return; // a reader's drawing has none
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->objectModified(this, o);
}
void OdDbDatabase::fireObjectOpenedForModify(const OdDbObject* o)
{
    // The object is only about to change here, so the index is left alone until
    // fireObjectModified.
    if (m_reactors.empty()) return;
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->objectOpenedForModify(this, o);
}
void OdDbDatabase::fireObjectErased(const OdDbObject* o, bool e)
{
    m_index->touch(o);
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->objectErased(this, o, e);
}
void OdDbDatabase::fireHeaderWillChange(const std::string& n)
{
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->headerSysVarWillChange(this, n);
}
void OdDbDatabase::fireHeaderChanged(const std::string& n)
{
    for (auto* r : std::vector<OdDbDatabaseReactor*>(m_reactors)) r->headerSysVarChanged(this, n);
}

// Joins the extents of the entities in model space: boxes from 0 to 10 and from 5 to 20 along x
// give 0 to 20. Returns false when there is no database, model space cannot be opened or no entity
// gives extents.
bool odDbModelSpaceExtents(const OdDbDatabase* db, OdGeExtents3d& ext)
{
    // Cleared first, so a box left over from an earlier call never mixes into the result.
    ext = OdGeExtents3d();
    if (!db) return false;
    OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
    if (!ms.object()) return false;
    for (const OdDbObjectId& id : ms->entityIds()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        OdGeExtents3d x;
        // Entities that cannot be opened or have no extents are passed over and do not fail the
        // whole call.
        if (e.object() && e->getGeomExtents(x) == eOk) ext.addExt(x);
    }
    return ext.isValidExtents();
}
