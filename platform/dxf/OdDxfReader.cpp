// The DXF reader: builds a new database from a whole file, or reports the first fault.
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "db/OdDbBlockNesting.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFieldsRead.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"
#include "win/mappedfile.h"

namespace {

// Block records read from BLOCK_RECORD get their BLOCK and ENDBLK from the BLOCKS
// section: until then they point here, so that the database makes none of its own.
OdDbStub s_awaited;
const OdDbObjectId kAwaited(&s_awaited);

struct ClassInfo {
    std::string cppName, appName;
    int32_t proxyFlags = 0;
};

// Stops the reading at once; caught by odDxfReadText.
struct ReadFault {
    OdResult status;
};

template <class Table>
OdDbObjectPtr newTable()
{
    return OdDbObjectPtr(Table::createObject().get());
}

OdDbObjectPtr tableFor(const std::string& name)
{
    if (name == "LAYER") return newTable<OdDbLayerTable>();
    if (name == "LTYPE") return newTable<OdDbLinetypeTable>();
    if (name == "STYLE") return newTable<OdDbTextStyleTable>();
    if (name == "DIMSTYLE") return newTable<OdDbDimStyleTable>();
    if (name == "APPID") return newTable<OdDbRegAppTable>();
    if (name == "BLOCK_RECORD") return newTable<OdDbBlockTable>();
    if (name == "VPORT") return newTable<OdDbViewportTable>();
    if (name == "UCS") return newTable<OdDbUCSTable>();
    if (name == "VIEW") return newTable<OdDbViewTable>();
    return OdDbObjectPtr();
}

class Reader {
public:
    Reader(std::string_view text, bool mapped)
        : m_db(OdDbDatabase::createObject(false)), m_f(m_db.get()), m_mapped(mapped)
    {
        m_f.setText(text);
        m_f.setReleaseBehind(mapped);
        m_f.setAnsiText(true); // until $ACADVER tells otherwise
        m_text = text;
    }
    void run();
    OdDbDatabasePtr& db() { return m_db; }
    OdDxfTextFiler& filer() { return m_f; }

private:
    [[noreturn]] void fault(OdResult r, const std::string& what, int line = -1)
    {
        m_f.fail(r, what, line);
        throw ReadFault{r};
    }
    void check()
    {
        if (m_f.filerStatus() != eOk) throw ReadFault{m_f.filerStatus()};
    }
    int next()
    {
        int c = m_f.nextItem();
        check();
        return c;
    }
    std::string value() { return std::string(m_f.currentValue()); }
    std::string upperValue() { return upperTrimmed(m_f.currentValue()); }
    // upperValue of an object's type, made again only when the file spells it otherwise than the
    // last few (files write types upper-case and trimmed, and mix a handful): stays valid until
    // the type is made again.
    const std::string& typeValue()
    {
        const std::string_view v = m_f.currentValue();
        for (const std::string& t : m_types4)
            if (oddbfld::sameText(v, t)) return t;
        std::string& t = m_types4[m_typesNext++ % std::size(m_types4)];
        t = upperTrimmed(v);
        return t;
    }
    std::string m_types4[4]; // as typeValue gives them
    unsigned m_typesNext = 0;
    static std::string upperTrimmed(std::string_view v)
    {
        size_t b = 0, e = v.size();
        while (b < e && v[b] == ' ') ++b;
        while (e > b && v[e - 1] == ' ') --e;
        std::string s(v.substr(b, e - b));
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return s;
    }
    // Reads up to the next group 0, which becomes the current group.
    void skipToZero()
    {
        for (;;) {
            int c = next();
            if (c == OdDbDxfFiler::kEndOfFile) fault(eEndOfFile, "the file ends inside a section", m_f.nextLine());
            if (c == 0) return;
        }
    }
    int expectZero()
    {
        int c = next();
        while (c == 999) c = next(); // comments
        if (c == OdDbDxfFiler::kEndOfFile) fault(eEndOfFile, "the file ends without ENDSEC and EOF", m_f.nextLine());
        if (c != 0) fault(eBadDxfSequence, "group 0 expected, found group " + std::to_string(c));
        return c;
    }
    // Looks at the groups of the current object without taking them.
    struct Peek {
        OdDbHandle handle;
        bool hasHandle = false;
        std::string name; // group 2
        OdDbHandle owner; // group 330
        bool paper = false;
        int16_t flags = 0;  // group 70
        OdGePoint3d origin; // group 10
    };
    // The groups of the current object that the reader needs first, without taking them.
    Peek peek();
    // The handle when the object's first group is one; the group stays to be read.
    Peek peekHandle()
    {
        Peek p;
        int c = next();
        if (c == 5 || c == 105) {
            p.handle = m_f.rdHandle();
            p.hasHandle = true;
            check();
        }
        if (c != OdDbDxfFiler::kEndOfFile) m_f.pushBackItem();
        return p;
    }
    void ensureNewHandlesFree();
    void ensureStandard();
    OdDbObjectId addObject(OdDbObject* obj, const OdDbHandle& h, const OdDbObjectId& owner, int line);
    // Reads the current object's groups through dxfInFields, then its xdata.
    void readBody(OdDbObject* obj, int line);
    OdDbObjectPtr makeObject(const std::string& type, bool entity, int line);

    void header();
    void classes();
    void tables();
    void table();
    void blocks();
    void prescanBlockNames();
    // Reads one entity (the current group is its 0); btr is the block being read.
    void entity(const std::string& type, const OdDbObjectId& btr);
    void entities();
    void takeCommonGroups(OdDbProxyEntity* e);
    void setFileDefaults(OdDbEntity* e);
    OdDbObject* m_defaultLayer = nullptr; // the records whose kinds were last asked
    OdDbObject* m_defaultLtype = nullptr;
    bool m_defaultsFit = false;
    void objects();
    // The modeler data that drawings of R2013 and later keep apart from their entities.
    void acdsData();
    void finish();
    OdDbBlockTableRecord* btrOf(const OdDbObjectId& id)
    {
        if (id == m_lastBtr && !id.isNull()) return static_cast<OdDbBlockTableRecord*>(id.rawObject());
        OdDbObject* o = id.rawObject();
        if (o && OdDbBlockTableRecord::cast(o)) m_lastBtr = id;
        return o ? static_cast<OdDbBlockTableRecord*>(OdDbBlockTableRecord::cast(o).get()) : nullptr;
    }

    OdDbDatabasePtr m_db;
    OdDxfTextFiler m_f;
    std::string_view m_text;
    bool m_mapped;
    std::unordered_map<std::string, ClassInfo> m_classes;
    std::unordered_map<std::string, OdRxClass*> m_types;
    // The types last made through a registered class: drawings mix a handful of types.
    struct Made {
        std::string type;
        bool entity = false;
        OdRxClass* cls = nullptr;
        uint64_t generation = 0;
    };
    Made m_made[4];
    unsigned m_madeNext = 0;
    // Blocks that received a block reference: the only ones the nesting check must walk.
    std::unordered_set<OdDbObjectId> m_refHolders;
    OdRxClass* m_refClass = nullptr; // the class last asked whether it is a reference
    uint64_t m_refGeneration = 0;
    bool m_refIs = false;
    OdDbObjectId m_lastBtr; // the block record last found as an owner
    bool m_standardDone = false;
    bool m_handlesScanned = false;
    bool m_sawBlockRecords = false;
    bool m_legacy = true; // until $ACADVER tells otherwise
    bool m_inTables = false;
    struct Deferred {
        OdDbObjectId id;
        OdDxfTextFiler::Mark at;
    };
    std::vector<Deferred> m_deferredXData;
    OdDbObjectId m_lastComplex;
    struct Owned {
        OdDbStub* owner;
        int line;
        OdDbObjectId id;
        OdDbObjectId fallback; // where the object was put when its owner is not in the file
    };
    void ownerFallback(const OdDbObjectId& id, const OdDbObjectId& fallback)
    {
        if (!m_pendingOwners.empty() && m_pendingOwners.back().id == id) m_pendingOwners.back().fallback = fallback;
    }
    void repairOwners();
    struct Named {
        OdDbObjectId id;
        OdDxfTextFiler::NamedPointer p;
    };
    std::vector<Named> m_pendingNames;
    void resolveNamedPointers();
public:
    std::vector<std::string> m_repairs;
    const std::unordered_set<OdDbObjectId>& referenceHolders() const { return m_refHolders; }
private:
    std::vector<Owned> m_pendingOwners;
};

void Reader::run()
{
    if (m_text.substr(0, 18) == "AutoCAD Binary DXF")
        fault(eNotImplementedYet, "binary DXF is not read: save the drawing as ASCII DXF", 1);
    for (;;) {
        int c = m_f.nextItem();
        check();
        if (c == OdDbDxfFiler::kEndOfFile)
            fault(eEndOfFile, "the file ends without EOF: it is truncated", m_f.nextLine());
        if (c == 999) continue; // comment
        if (c != 0) fault(eBadDxfSequence, "group 0 expected, found group " + std::to_string(c));
        std::string v = upperValue();
        if (v == "EOF") break;
        if (v != "SECTION") fault(eBadDxfSequence, "SECTION expected, found '" + value() + "'");
        c = next();
        if (c != 2) fault(eBadDxfSequence, "section name (group 2) expected");
        std::string name = upperValue();
        if (name == "HEADER")
            header();
        else if (name == "CLASSES")
            classes();
        else if (name == "TABLES")
            tables();
        else if (name == "BLOCKS")
            blocks();
        else if (name == "ENTITIES")
            entities();
        else if (name == "OBJECTS")
            objects();
        else if (name == "ACDSDATA")
            acdsData();
        else if (name == "THUMBNAILIMAGE") {
            // The preview picture is not kept: a save draws none.
            for (;;) {
                skipToZero();
                if (upperValue() == "ENDSEC") break;
            }
        } else {
            // Skipping a section that is not known (a damaged name, another program's data)
            // would lose what it holds without a word and a save would write the drawing
            // without it.
            fault(eBadDxfSequence, "unknown section '" + value() + "': the drawing is not read", m_f.valueLine());
        }
    }
    finish();
}

void Reader::acdsData()
{
    // A record names its entity (320) and holds the entity's SAB after "ASM_Data" in binary
    // chunks (310); records of other data are passed over.
    bool inRecord = false, inAsm = false;
    OdDbHandle owner;
    std::string bytes;
    auto attach = [&] {
        if (!inRecord || bytes.empty() || owner.isNull()) return;
        const OdDbObjectId id = m_db->getOdDbObjectId(owner);
        OdDbModelerEntity* body = nullptr;
        if (id.isNull() || odOpenObject(body, id, OdDb::kForWrite) != eOk) return;
        if (body->acisData().empty()) body->setSabData(bytes);
        body->close();
    };
    for (;;) {
        const int c = next();
        if (c == OdDbDxfFiler::kEndOfFile) fault(eEndOfFile, "the file ends inside a section", m_f.nextLine());
        if (c == 0) {
            attach();
            const std::string v = upperValue();
            if (v == "ENDSEC") break;
            inRecord = v == "ACDSRECORD";
            inAsm = false;
            owner = OdDbHandle();
            bytes.clear();
        } else if (!inRecord) {
            continue;
        } else if (c == 320) {
            owner = m_f.rdHandle();
        } else if (c == 2) {
            inAsm = upperValue() == "ASM_DATA";
        } else if (c == 310 && inAsm) {
            const std::vector<uint8_t> chunk = m_f.rdBinaryChunk();
            bytes.append(chunk.begin(), chunk.end());
        }
    }
}

Reader::Peek Reader::peek()
{
    Peek p;
    OdDxfTextFiler::Mark m = m_f.mark();
    bool inAppGroup = false; // inside 102 {ACAD_REACTORS ... }
    for (;;) {
        int c = m_f.nextItem();
        if (c == OdDbDxfFiler::kEndOfFile || c == 0 || m_f.filerStatus() != eOk) break;
        if ((c == 5 || c == 105) && !p.hasHandle) {
            p.handle = m_f.rdHandle();
            p.hasHandle = true;
        } else if (c == 102) {
            std::string_view v = m_f.currentValue();
            inAppGroup = !v.empty() && v[0] == '{';
        } else if (c == 330 && p.owner.isNull() && !inAppGroup) {
            p.owner = m_f.rdHandle();
        } else if (c == 2 && p.name.empty()) {
            p.name = m_f.rdString();
        } else if (c == 67) {
            p.paper = m_f.rdInt16() != 0;
        } else if (c == 70) {
            p.flags = m_f.rdInt16();
        } else if (c == 10) {
            p.origin = m_f.rdPoint3d();
        }
    }
    check();
    m_f.reset(m);
    return p;
}

// Objects without a handle in the file get new ones: above every handle of the file.
void Reader::ensureNewHandlesFree()
{
    if (m_handlesScanned) return;
    m_handlesScanned = true;
    OdDxfTextFiler scan(nullptr);
    scan.setText(m_text);
    scan.setReleaseBehind(m_mapped);
    uint64_t top = 0;
    for (;;) {
        int c = scan.nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        // What follows the end of the drawing is no part of it.
        if (c == 0 && upperTrimmed(scan.currentValue()) == "EOF") break;
        if (c == 5 || c == 105) {
            std::string h(scan.currentValue());
            while (!h.empty() && (h.back() == ' ' || h.back() == '\r')) h.pop_back();
            size_t b = h.find_first_not_of(' ');
            uint64_t v = b == std::string::npos ? 0 : OdDbHandle::parse(h.c_str() + b);
            if (v > OdDbHandle::kMax) fault(eInvalidDxfCode, odDxfTooLargeHandle(h), scan.currentLine() + 1);
            if (v > top) top = v;
        }
    }
    m_db->setHandseed(OdDbHandle(top + 1));
}

OdDbObjectId Reader::addObject(OdDbObject* obj, const OdDbHandle& h, const OdDbObjectId& owner, int line)
{
    if (h.isNull()) ensureNewHandlesFree();
    try {
        return m_db->addOdDbObject(obj, owner, h);
    } catch (const OdError& e) {
        if (e.code() == eHandleInUse) fault(eDuplicateKey, "duplicate handle " + h.ascii(), line);
        fault(e.code(), std::string("cannot add the object: ") + e.what(), line);
    }
}

void Reader::readBody(OdDbObject* obj, int line)
{
    OdResult r = eOk;
    m_f.setObjectMode(true);
    // Proxies keep every group of a file without markers as their own.
    m_f.setLegacy(m_legacy && !obj->isProxy());
    try {
        r = obj->dxfInFields(&m_f);
    } catch (const OdError& e) {
        check();
        fault(e.code(), std::string("cannot read the object: ") + e.what(), line);
    }
    check();
    if (r != eOk)
        fault(r,
              "the data of the " + obj->dxfTypeName() + " object could not be read (error " + std::to_string(r) + ")",
              line);
    // Groups its class does not take are skipped; xdata follows the object's own groups.
    for (;;) {
        int c = next();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        if (c == 1001 && m_inTables && obj->database()) {
            // Table records may carry xdata of applications whose APPID comes later: read
            // once every table is in.
            m_f.pushBackItem();
            m_deferredXData.push_back({obj->objectId(), m_f.mark()});
            m_f.nextItem();
        } else if (c == 1001) {
            m_f.pushBackItem();
            OdResult xr = eOk;
            try {
                xr = m_f.readXData(obj);
            } catch (const OdError& e) {
                xr = e.code();
            }
            check();
            if (xr != eOk) fault(xr, "bad extended data", m_f.currentLine());
        }
    }
    m_f.setObjectMode(false);
    m_f.setLegacy(false);
    if (next() == OdDbDxfFiler::kEndOfFile)
        fault(eEndOfFile, "the file ends inside an object: it is truncated", m_f.nextLine());
    m_f.pushBackItem();
    if (OdDbStub* os = obj->ownerId().stub(); os && !os->object) m_pendingOwners.push_back({os, line, obj->objectId(), {}});
    for (OdDxfTextFiler::NamedPointer& n : m_f.namedPointers()) m_pendingNames.push_back({obj->objectId(), std::move(n)});
    m_f.namedPointers().clear();
}

OdDbObjectPtr Reader::makeObject(const std::string& type, bool entity, int line)
{
    // Registered classes by type name, looked up once per file; the types last made skip the
    // map (and the check below, which they passed).
    const uint64_t generation = OdRxClass::hierarchyGeneration();
    for (const Made& k : m_made)
        if (k.cls && k.generation == generation && k.entity == entity && k.type == type) {
            OdRxObjectPtr made = k.cls->create();
            if (made) return OdDbObjectPtr(static_cast<OdDbObject*>(made.get()));
            break;
        }
    // An unknown type is kept under its name and written back with it: a name the file cannot
    // carry back unchanged (empty, a NUL or another control character) would be another type.
    bool writable = !type.empty();
    for (char ch : type)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) writable = false;
    if (!writable) fault(eInvalidDxfCode, "'" + odDxfShownValue(type) + "' is not a type a drawing can hold", line);
    auto known = m_types.find(type);
    if (known == m_types.end()) {
        OdRxClass* c = odrxClassByDxfName(type);
        if (c && (!c->isDerivedFrom(OdDbObject::desc()) || c == OdDbProxyObject::desc() ||
                  c == OdDbProxyEntity::desc() || !c->constructor()))
            c = nullptr;
        known = m_types.emplace(type, c).first;
    }
    if (OdRxClass* c = known->second; c && (!entity || c->isDerivedFrom(OdDbEntity::desc()))) {
        Made& k = m_made[m_madeNext++ % std::size(m_made)];
        k.type = type;
        k.entity = entity;
        k.cls = c;
        k.generation = generation;
        OdRxObjectPtr made = c->create();
        if (made) return OdDbObjectPtr(static_cast<OdDbObject*>(made.get()));
    }
    OdDbObjectPtr o = odDbCreateObjectForDxfName(type, entity);
    if (o && entity && !OdDbEntity::cast(o.get())) o = odDbCreateObjectForDxfName(type + "\x01", true);
    if (!o) return o;
    auto it = m_classes.find(type);
    if (it != m_classes.end()) {
        if (auto* p = OdDbProxyObject::cast(o.get()).get()) {
            p->setClassRecord(it->second.cppName, it->second.appName, it->second.proxyFlags);
        } else if (auto* pe = OdDbProxyEntity::cast(o.get()).get()) {
            pe->setClassRecord(it->second.cppName, it->second.appName, it->second.proxyFlags);
        }
    }
    if (auto* pe = OdDbProxyEntity::cast(o.get()).get()) pe->setOriginalDxfName(type);
    return o;
}

void Reader::header()
{
    std::string name;
    OdDbHeaderValue groups;
    int seedLine = 0;
    auto store = [&]() {
        if (name.empty()) return;
        if (name == "HANDSEED" && !groups.empty()) {
            bool ok = false;
            uint64_t v = OdDbHandle::parse(groups.front().s.c_str(), &ok);
            if (ok && v > OdDbHandle::kMax + 1) fault(eInvalidDxfCode, odDxfTooLargeHandle(groups.front().s), seedLine);
            if (ok) m_db->setHandseed(OdDbHandle(v));
        }
        if (name == "ACADVER" && !groups.empty()) {
            // Before AutoCAD 2007 texts are in the code page; from then on UTF-8.
            m_f.setAnsiText(groups.front().s < "AC1021");
            m_legacy = groups.front().s < "AC1012";
        }
        m_db->setHeaderVar(name, std::move(groups));
        groups.clear();
        name.clear();
    };
    for (;;) {
        int c = next();
        if (c == OdDbDxfFiler::kEndOfFile) fault(eEndOfFile, "the file ends inside the HEADER section", m_f.nextLine());
        if (c == 0) {
            store();
            if (upperValue() != "ENDSEC") fault(eBadDxfSequence, "ENDSEC expected, found '" + value() + "'");
            return;
        }
        if (c == 9) {
            store();
            name = upperValue();
            if (!name.empty() && name[0] == '$') name.erase(0, 1);
            continue;
        }
        if (name.empty()) continue;
        if (name == "HANDSEED") seedLine = m_f.currentLine() + 1;
        OdDbHeaderGroup g;
        g.code = static_cast<int16_t>(c);
        switch (odGroupValueKind(c)) {
        case kRbPoint: {
            OdGePoint3d p = m_f.rdPoint3d();
            g.v[0] = p.x;
            g.v[1] = p.y;
            g.v[2] = p.z;
            break;
        }
        case kRbReal:
            g.v[0] = m_f.rdDouble();
            break;
        case kRbShort:
        case kRbLong:
            g.i = m_f.rdInt64();
            break;
        case kRbName:
            g.s = std::string(m_f.currentValue());
            break;
        default:
            g.s = c == 5 ? std::string(m_f.currentValue()) : m_f.rdString();
            break;
        }
        check();
        groups.push_back(std::move(g));
    }
}

void Reader::classes()
{
    std::string dxf;
    ClassInfo info;
    bool inClass = false;
    auto store = [&]() {
        if (inClass && !dxf.empty()) m_classes[dxf] = info;
        inClass = false;
        dxf.clear();
        info = ClassInfo();
    };
    for (;;) {
        int c = next();
        if (c == OdDbDxfFiler::kEndOfFile)
            fault(eEndOfFile, "the file ends inside the CLASSES section", m_f.nextLine());
        if (c == 0) {
            store();
            std::string v = upperValue();
            if (v == "ENDSEC") return;
            if (v != "CLASS") fault(eBadDxfSequence, "CLASS expected, found '" + value() + "'");
            inClass = true;
            continue;
        }
        switch (c) {
        case 1:
            dxf = upperValue();
            break;
        case 2:
            info.cppName = m_f.rdString();
            break;
        case 3:
            info.appName = m_f.rdString();
            break;
        case 90:
            info.proxyFlags = m_f.rdInt32();
            break;
        default:
            break;
        }
        check();
    }
}

void Reader::tables()
{
    m_inTables = true;
    for (;;) {
        expectZero();
        std::string v = upperValue();
        if (v == "ENDSEC") break;
        if (v != "TABLE") fault(eBadDxfSequence, "TABLE expected, found '" + value() + "'");
        table();
    }
    m_inTables = false;
    ensureStandard();
    if (m_deferredXData.empty()) return;
    const OdDxfTextFiler::Mark here = m_f.mark();
    for (const auto& [id, at] : m_deferredXData) {
        m_f.reset(at);
        OdDbObject* o = nullptr;
        if (odOpenObject(o, id, OdDb::kForWrite) != eOk) continue;
        m_f.setObjectMode(true);
        OdResult xr = eOk;
        try {
            xr = m_f.readXData(o);
        } catch (const OdError& e) {
            xr = e.code();
        }
        m_f.setObjectMode(false);
        o->close();
        check();
        if (xr != eOk) fault(xr, "bad extended data", at.line);
    }
    m_deferredXData.clear();
    m_f.reset(here);
}

void Reader::table()
{
    const int line = m_f.currentLine();
    Peek p = peek();
    std::string name = p.name;
    for (char& ch : name)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    OdDbObjectPtr t = tableFor(name);
    if (!t) {
        // A table no program of ours knows: skipped with its records.
        for (;;) {
            skipToZero();
            if (upperValue() == "ENDTAB") return;
        }
    }
    if (!m_db->getSymbolTableId(name).isNull()) fault(eDuplicateKey, "the table " + name + " appears twice", line);
    // A table with a handle joins the database after its records: until then a record's
    // owner is a handle without an object, and the records go in without a lookup each.
    const bool deferred = p.hasHandle;
    OdDbObjectId tid =
        deferred ? m_db->getOdDbObjectId(p.handle, true) : addObject(t.get(), OdDbHandle(), OdDbObjectId(), line);
    if (deferred && tid.rawObject()) fault(eDuplicateKey, "duplicate handle " + p.handle.ascii(), line);
    m_db->setTableIds(name, tid);
    readBody(t.get(), line);
    auto* table = static_cast<OdDbSymbolTable*>(OdDbSymbolTable::cast(t.get()).get());
    OdRxClass* recClass = table->recordClass();
    const bool blocks = name == "BLOCK_RECORD";
    for (;;) {
        expectZero();
        std::string type = upperValue();
        if (type == "ENDTAB") break;
        const int rline = m_f.currentLine();
        if (type != name) fault(eBadDxfSequence, "a " + name + " record expected, found '" + value() + "'");
        Peek rp = peekHandle();
        OdDbObjectPtr rec = OdDbObject::cast(recClass->create().get());
        if (blocks) {
            static_cast<OdDbBlockTableRecord*>(rec.get())->dbSetBeginEnd(kAwaited, kAwaited);
            m_sawBlockRecords = true;
        }
        OdDbObjectId rid = addObject(rec.get(), rp.hasHandle ? rp.handle : OdDbHandle(), tid, rline);
        readBody(rec.get(), rline);
        auto* r = static_cast<OdDbSymbolTableRecord*>(rec.get());
        if (r->ownerId().isNull()) r->setOwnerId(tid);
        ownerFallback(rid, tid);
        if (r->m_name.empty()) fault(eInvalidInput, "a " + name + " record without a name", rline);
        table->dbAppendId(rid, r->m_name);
        rec->close();
    }
    if (deferred) addObject(t.get(), p.handle, OdDbObjectId(), line);
    t->close();
}

// Records and tables every drawing has, for files that leave them out (R12 and others).
void Reader::ensureStandard()
{
    if (m_standardDone) return;
    m_standardDone = true;
    auto needTable = [&](const char* name) {
        if (!m_db->getSymbolTableId(name).isNull()) return;
        ensureNewHandlesFree();
        OdDbObjectPtr t = tableFor(name);
        m_db->setTableIds(name, m_db->addOdDbObject(t.get()));
        t->close();
    };
    for (const char* n : {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"})
        needTable(n);
    auto needRecord = [&](const OdDbObjectId& tableId, const char* name, OdDbObjectPtr rec) {
        if (!m_db->getSymbolTableRecordId(tableId, name).isNull()) return;
        ensureNewHandlesFree();
        OdDbSymbolTable* t = nullptr;
        if (odOpenObject(t, tableId, OdDb::kForWrite) != eOk) return;
        auto* r = static_cast<OdDbSymbolTableRecord*>(rec.get());
        r->m_name = name;
        OdDbObjectId id;
        if (t->add(r, &id) == eOk) r->close();
        t->close();
    };
    needRecord(m_db->getLinetypeTableId(), "ByBlock", OdDbLinetypeTableRecord::createObject().get());
    needRecord(m_db->getLinetypeTableId(), "ByLayer", OdDbLinetypeTableRecord::createObject().get());
    {
        OdDbLinetypeTableRecordPtr c = OdDbLinetypeTableRecord::createObject();
        c->m_descr = "Solid line";
        needRecord(m_db->getLinetypeTableId(), "Continuous", c.get());
    }
    m_db->resolveStandardIds();
    {
        OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
        l->m_ltype = m_db->getLinetypeContinuousId();
        needRecord(m_db->getLayerTableId(), "0", l.get());
    }
    needRecord(m_db->getTextStyleTableId(), "Standard", OdDbTextStyleTableRecord::createObject().get());
    needRecord(m_db->getRegAppTableId(), "ACAD", OdDbRegAppTableRecord::createObject().get());
    needRecord(m_db->getDimStyleTableId(), "Standard", OdDbDimStyleTableRecord::createObject().get());
    needRecord(m_db->getBlockTableId(), "*Model_Space", OdDbBlockTableRecord::createObject().get());
    needRecord(m_db->getBlockTableId(), "*Paper_Space", OdDbBlockTableRecord::createObject().get());
    m_db->resolveStandardIds();
}

// R12 files have no block records: one is made for every BLOCK first, so that an INSERT
// may name a block defined further on.
void Reader::prescanBlockNames()
{
    OdDxfTextFiler::Mark m = m_f.mark();
    OdDxfTextFiler scan(nullptr);
    scan.setText(m_text);
    scan.reset(m);
    bool inBlock = false;
    std::vector<std::string> names;
    for (;;) {
        int c = scan.nextItem();
        if (c == OdDbDxfFiler::kEndOfFile) break;
        if (c == 0) {
            std::string v(scan.currentValue());
            if (v == "ENDSEC" || v == "EOF") break;
            inBlock = v == "BLOCK";
        } else if (c == 2 && inBlock) {
            names.push_back(scan.rdString());
            inBlock = false;
        }
    }
    OdDbBlockTable* t = nullptr;
    if (odOpenObject(t, m_db->getBlockTableId(), OdDb::kForWrite) != eOk) return;
    for (const std::string& n : names) {
        if (n.empty() || !t->getAt(n).isNull()) continue;
        ensureNewHandlesFree();
        OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::createObject();
        btr->m_name = n;
        btr->dbSetBeginEnd(kAwaited, kAwaited);
        OdDbObjectId id;
        if (t->add(btr.get(), &id) == eOk) btr->close();
    }
    t->close();
}

void Reader::blocks()
{
    ensureStandard();
    if (!m_sawBlockRecords) prescanBlockNames();
    for (;;) {
        expectZero();
        std::string v = upperValue();
        if (v == "ENDSEC") return;
        if (v != "BLOCK") fault(eBadDxfSequence, "BLOCK expected, found '" + value() + "'");
        const int line = m_f.currentLine();
        Peek p = peek();
        OdDbObjectId btrId;
        if (!p.owner.isNull()) {
            OdDbObjectId o = m_db->getOdDbObjectId(p.owner);
            if (btrOf(o)) btrId = o;
        }
        if (btrId.isNull() && !p.name.empty()) {
            btrId = m_db->getBlockId(p.name);
            if (!btrId.isNull() && !p.owner.isNull())
                m_repairs.push_back("line " + std::to_string(line) + ": the owner " + p.owner.ascii() + " of BLOCK " +
                                    p.name + " is not its block record; it is owned by " + p.name + " instead");
        }
        if (btrId.isNull()) fault(eBadDxfSequence, "BLOCK '" + p.name + "' has no block record", line);
        OdDbBlockTableRecord* btr = btrOf(btrId);
        OdSmartPtr<OdDbBlockBegin> b = OdDbBlockBegin::createObject();
        OdDbObjectId bid = addObject(b.get(), p.hasHandle ? p.handle : OdDbHandle(), btrId, line);
        readBody(b.get(), line);
        if (b->ownerId() != btrId) b->setOwnerId(btrId);
        if (m_legacy) {
            // Without markers the BLOCK's own groups are the ones seen ahead.
            btr->m_flags70 = p.flags;
            btr->m_origin = p.origin;
        }
        b->close();
        btr->dbSetBeginEnd(bid, btr->blockEndId());
        m_lastComplex = OdDbObjectId();
        for (;;) {
            expectZero();
            const std::string& type = typeValue();
            if (type == "ENDBLK") break;
            if (type == "ENDSEC" || type == "BLOCK") fault(eBadDxfSequence, "ENDBLK missing before '" + type + "'");
            entity(type, btrId);
        }
        const int eline = m_f.currentLine();
        Peek ep = peekHandle();
        OdSmartPtr<OdDbBlockEnd> e = OdDbBlockEnd::createObject();
        OdDbObjectId eid = addObject(e.get(), ep.hasHandle ? ep.handle : OdDbHandle(), btrId, eline);
        readBody(e.get(), eline);
        if (e->ownerId() != btrId) e->setOwnerId(btrId);
        e->close();
        btr->dbSetBeginEnd(btr->blockBeginId(), eid);
    }
}

void Reader::entity(const std::string& type, const OdDbObjectId& btrId)
{
    const int line = m_f.currentLine();
    // Only names starting with these letters can be a section's or a block's own markers.
    const bool marker = !type.empty() && (type[0] == 'B' || type[0] == 'E' || type[0] == 'S' || type[0] == 'T');
    if (marker && (type == "BLOCK" || type == "ENDBLK" || type == "SECTION" || type == "ENDSEC" || type == "EOF" ||
                   type == "TABLE" || type == "ENDTAB")) {
        if (type == "ENDSEC" || type == "EOF") return; // handled by the callers
        fault(eBadDxfSequence, "'" + type + "' is not an entity here");
    }
    OdDxfTextFiler::Mark start = m_f.mark();
    Peek p = peekHandle();
    OdDbObjectPtr o = makeObject(type, true, line);
    if (!o) fault(eInvalidInput, "cannot make an entity of type " + type);
    // What a file's entity without groups 8 and 6 means; the database need not look it up.
    if (auto* e = static_cast<OdDbEntity*>(o.get()); e->layerId().isNull()) setFileDefaults(e);
    OdDbObjectId id = addObject(o.get(), p.hasHandle ? p.handle : OdDbHandle(), OdDbObjectId(), line);
    readBody(o.get(), line);
    if (m_legacy && o->isProxy()) takeCommonGroups(static_cast<OdDbProxyEntity*>(o.get()));
    OdDbObject* owner = o->ownerId().rawObject();
    const bool sub = !type.empty() && (type[0] == 'A' || type[0] == 'S' || type[0] == 'V') &&
                     (type == "ATTRIB" || type == "SEQEND" || type == "VERTEX");
    OdDbObject* complex = m_lastComplex.rawObject();
    bool placed = false;
    if (owner && !btrOf(o->ownerId())) {
        // Owned by another entity: an INSERT's ATTRIB, a POLYLINE's VERTEX, their SEQEND.
        placed = owner->dbAddSubEntity(id);
    } else if (sub && complex && (!owner || btrOf(o->ownerId()))) {
        // Files without owners, and files that give the block as their owner: sub-entities
        // belong to the entity they follow.
        if (complex->dbAddSubEntity(id)) {
            o->setOwnerId(m_lastComplex);
            placed = true;
        }
    }
    if (!placed) {
        OdDbObjectId target = btrOf(o->ownerId()) ? o->ownerId() : btrId;
        if (target.isNull()) {
            OdDxfTextFiler::Mark after = m_f.mark();
            m_f.reset(start);
            Peek full = peek();
            m_f.reset(after);
            target = full.paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId();
        }
        if (o->ownerId().isNull()) o->setOwnerId(target);
        ownerFallback(id, target);
        // Sub-entities of kinds kept as proxies (VERTEX of a POLYLINE) stay in file order.
        if (OdDbBlockTableRecord* b = btrOf(target)) {
            b->dbAppendEntityId(id);
            if (o->isA() != m_refClass || m_refGeneration != OdRxClass::hierarchyGeneration()) {
                m_refClass = o->isA();
                m_refGeneration = OdRxClass::hierarchyGeneration();
                m_refIs = o->isKindOf(OdDbBlockReference::desc());
            }
            if (m_refIs) m_refHolders.insert(target);
        }
    }
    if (!sub)
        m_lastComplex = id;
    else if (type == "SEQEND")
        m_lastComplex = OdDbObjectId();
    o->close();
}

// Layer 0 and linetype ByLayer, as setLayer and setLinetype give them to a new entity: the
// kinds of the two records are asked once per read.
void Reader::setFileDefaults(OdDbEntity* e)
{
    const OdDbObjectId layer = m_db->getLayerZeroId(), ltype = m_db->getLinetypeByLayerId();
    OdDbObject* lo = layer.rawObject();
    OdDbObject* to = ltype.rawObject();
    if (lo != m_defaultLayer || to != m_defaultLtype) {
        m_defaultLayer = lo;
        m_defaultLtype = to;
        m_defaultsFit = lo && to && odrxCastPtr<OdDbLayerTableRecord>(lo) && odrxCastPtr<OdDbLinetypeTableRecord>(to);
    }
    if (m_defaultsFit && !lo->isErased() && !to->isErased() && e->isWriteEnabled() && !e->database()) {
        e->dbSetNewLayer(layer, ltype);
        return;
    }
    e->setLayer(layer);
    if (e->linetypeId().isNull()) e->setLinetype(ltype);
}

// A proxy of a file without markers holds every group: the common ones are the entity's.
void Reader::takeCommonGroups(OdDbProxyEntity* e)
{
    std::vector<OdDbProxyGroup> all = e->groups(), rest;
    rest.reserve(all.size());
    for (OdDbProxyGroup& g : all) {
        switch (g.code) {
        case 8:
            e->setLayer(m_db->getOrCreateLayer(g.s.empty() ? std::string("0") : g.s));
            break;
        case 6: {
            OdDbObjectId lt = m_db->getLinetypeId(g.s);
            if (!lt.isNull()) e->setLinetype(lt);
            break;
        }
        case 62: {
            OdCmColor c = e->color();
            c.setColorIndex(static_cast<int16_t>(g.i < 0 ? -g.i : g.i));
            e->setColor(c);
            break;
        }
        case 48:
            e->dbSetLinetypeScale(g.v[0]);
            break;
        case 60:
            e->dbSetInvisible(g.i != 0);
            break;
        case 67:
            break; // the owner tells the space
        default:
            rest.push_back(std::move(g));
            break;
        }
    }
    e->setGroups(std::move(rest));
}

void Reader::entities()
{
    ensureStandard();
    m_lastComplex = OdDbObjectId();
    for (;;) {
        expectZero();
        const std::string& type = typeValue();
        if (type == "ENDSEC") return;
        entity(type, OdDbObjectId());
    }
}

void Reader::objects()
{
    ensureStandard();
    for (;;) {
        expectZero();
        std::string type = upperValue();
        if (type == "ENDSEC") return;
        const int line = m_f.currentLine();
        Peek p = peekHandle();
        OdDbObjectPtr o = makeObject(type, false, line);
        if (!o) fault(eInvalidInput, "cannot make an object of type " + type);
        OdDbObjectId id = addObject(o.get(), p.hasHandle ? p.handle : OdDbHandle(), OdDbObjectId(), line);
        readBody(o.get(), line);
        // The first dictionary is the named-objects dictionary.
        if (m_db->getNamedObjectsDictionaryId().isNull() && OdDbDictionary::cast(o.get()))
            m_db->setNamedObjectsDictionaryId(id);
        o->close();
    }
}

void Reader::finish()
{
    ensureStandard();
    // Blocks whose BLOCK or ENDBLK the file lacks get new ones.
    {
        OdDbSymbolTable* t = nullptr;
        if (odOpenObject(t, m_db->getBlockTableId(), OdDb::kForRead) == eOk) {
            std::vector<OdDbObjectId> ids = t->recordIds();
            t->close();
            for (const OdDbObjectId& rid : ids) {
                OdDbBlockTableRecord* btr = btrOf(rid);
                if (!btr) continue;
                OdDbObjectId b = btr->blockBeginId(), e = btr->blockEndId();
                if (b != kAwaited && e != kAwaited) continue;
                ensureNewHandlesFree();
                if (b == kAwaited) {
                    OdSmartPtr<OdDbBlockBegin> nb = OdDbBlockBegin::createObject();
                    nb->setLayer(m_db->getLayerZeroId());
                    b = m_db->addOdDbObject(nb.get(), rid);
                    nb->close();
                }
                if (e == kAwaited) {
                    OdSmartPtr<OdDbBlockEnd> ne = OdDbBlockEnd::createObject();
                    ne->setLayer(m_db->getLayerZeroId());
                    e = m_db->addOdDbObject(ne.get(), rid);
                    ne->close();
                }
                btr->dbSetBeginEnd(b, e);
            }
        }
    }
    if (m_db->getNamedObjectsDictionaryId().isNull()) {
        ensureNewHandlesFree();
        OdDbDictionaryPtr nod = OdDbDictionary::createObject();
        nod->setTreatElementsAsHard(true);
        OdDbObjectId nid = m_db->addOdDbObject(nod.get());
        m_db->setNamedObjectsDictionaryId(nid);
        for (const char* key : {"ACAD_GROUP", "ACAD_LAYOUT"}) {
            OdDbDictionaryPtr sub = OdDbDictionary::createObject();
            OdDbObjectId sid;
            nod->setAt(key, sub.get(), sid);
            sub->close();
        }
        nod->close();
    }
    repairOwners();
    resolveNamedPointers();
    m_db->setModified(false);
}

// An owner named in the file but not in it (as some writers give a block's): the object goes
// to the place it was read into (its table, its block, the named-objects dictionary), said so.
void Reader::repairOwners()
{
    for (const Owned& o : m_pendingOwners) {
        OdDbObject* obj = o.id.rawObject();
        if (o.owner->object || !obj || obj->ownerId().stub() != o.owner) continue;
        OdDbObjectId to = o.fallback.isNull() ? m_db->getNamedObjectsDictionaryId() : o.fallback;
        obj->setOwnerId(to);
        std::string where;
        if (auto* rec = OdDbSymbolTableRecord::cast(to.rawObject()).get())
            where = rec->m_name;
        else if (OdDbObject* t = to.rawObject())
            where = t->dxfTypeName();
        std::string m = "line " + std::to_string(o.line) + ": the owner " + OdDbHandle(o.owner->handle).ascii() +
                        " of " + obj->dxfTypeName() + " " + obj->objectId().handle().ascii() +
                        " is not in the file; it is owned by " + (where.empty() ? std::string("the drawing") : where) +
                        " instead";
        m_repairs.push_back(std::move(m));
    }
}

namespace {
// The table whose record a pointer group of this kind of object names, and what the record is.
struct PointerTable {
    OdDbObjectId table;
    const char* what = nullptr;
};
PointerTable pointerTable(OdDbDatabase* db, const OdDbObject* o, int code)
{
    if (OdDbDimStyleTableRecord::cast(o).get()) {
        if (code == 340) return {db->getTextStyleTableId(), "text style"};
        if (code >= 341 && code <= 344) return {db->getBlockTableId(), "block"};
        if (code >= 345 && code <= 347) return {db->getLinetypeTableId(), "linetype"};
    }
    return {};
}
} // namespace

// A pointer given by a name (as some writers give a dimension style's text style) points to
// the record of that name when its kind has a table and the name is there; otherwise it is
// none. Either is said; a pointer left blank is simply none.
void Reader::resolveNamedPointers()
{
    for (Named& n : m_pendingNames) {
        if (n.p.name.empty()) continue;
        OdDbObject* obj = n.id.rawObject();
        if (!obj) continue;
        PointerTable t = pointerTable(m_db.get(), obj, n.p.code);
        OdDbObjectId to = t.what ? m_db->getSymbolTableRecordId(t.table, n.p.name) : OdDbObjectId();
        auto* rec = OdDbSymbolTableRecord::cast(obj).get();
        std::string m = "line " + std::to_string(n.p.line) + ": group " + std::to_string(n.p.code) + " of " +
                        obj->dxfTypeName() + " " + odDxfShownValue(rec ? rec->m_name : n.id.handle().ascii()) + " gives '" +
                        odDxfShownValue(n.p.name) + "', not a handle; ";
        if (!to.isNull()) {
            OdDbDimStyleTableRecord* d = nullptr;
            if (odOpenObject(d, n.id, OdDb::kForWrite) == eOk) {
                d->setId(static_cast<int16_t>(n.p.code), to);
                d->close();
            }
            m += std::string("it points to the ") + t.what + " of that name";
        } else if (t.what) {
            m += std::string("no ") + t.what + " has that name, so it points to none";
        } else {
            m += "it points to none";
        }
        m_repairs.push_back(std::move(m));
    }
}

} // namespace

namespace {
OdResult readText(std::string_view text, bool mapped, OdDbDatabasePtr& db, OdDxfError* err)
{
    Reader r(text, mapped);
    OdResult status = eOk;
    try {
        r.run();
    } catch (const ReadFault& f) {
        status = f.status;
    } catch (const OdError& e) {
        r.filer().fail(e.code(), std::string("cannot read the drawing: ") + e.what());
        status = e.code();
    } catch (const std::bad_alloc&) {
        r.filer().fail(eOutOfMemory, "out of memory");
        status = eOutOfMemory;
    }
    if (status == eOk && r.filer().filerStatus() != eOk) status = r.filer().filerStatus();
    if (status != eOk) {
        if (err) {
            err->status = status;
            err->message = r.filer().errorMessage();
            err->line = 0;
            if (err->message.rfind("line ", 0) == 0) err->line = std::atoi(err->message.c_str() + 5);
        }
        return status;
    }
    // The drawing format forbids a block that inserts itself: every walk over it would not end.
    std::string cycle = odDbFindBlockCycle(r.db().get(), &r.referenceHolders());
    if (!cycle.empty()) {
        if (err) {
            err->status = eSelfReference;
            err->line = 0;
            err->message = "a block inserts itself: " + cycle;
        }
        return eSelfReference;
    }
    if (err) {
        *err = OdDxfError();
        err->repairs = std::move(r.m_repairs);
    }
    db = r.db();
    return eOk;
}

} // namespace

OdResult odDxfReadText(std::string_view text, OdDbDatabasePtr& db, OdDxfError* err)
{
    return readText(text, false, db, err);
}

namespace {
OdResult fileFault(OdDxfError* err, const std::string& message)
{
    if (err) {
        err->status = eFilerError;
        err->line = 0;
        err->message = message;
    }
    return eFilerError;
}

// A file read whole into memory: what cannot be mapped (pipes, devices).
bool readWhole(int fd, std::string& text)
{
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(buf, static_cast<size_t>(n));
    }
}
} // namespace

OdResult odDxfReadFile(const std::string& path, OdDbDatabasePtr& db, OdDxfError* err)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fileFault(err, "cannot open " + path);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return fileFault(err, "cannot read " + path);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fileFault(err, "cannot open " + path + ": it is a folder");
    }
    // A regular file is read through a mapping: its text is never copied into memory. Another
    // program shortening the file meanwhile must not kill us, nor may the zeros it leaves be
    // taken for the drawing.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        std::string why;
        auto map = MappedFile::map(fd, static_cast<size_t>(st.st_size), why);
        ::close(fd);
        if (!map) return fileFault(err, "cannot read " + path + ": " + why);
        ::madvise(const_cast<char*>(map->text().data()), map->text().size(), MADV_SEQUENTIAL);
        OdResult r = readText(map->text(), true, db, err);
        if (map->truncated()) {
            db.release();
            return fileFault(err, "cannot read " + path + ": the file was shortened by another program while it was read");
        }
        return r;
    }
    std::string text;
    bool ok = readWhole(fd, text);
    ::close(fd);
    if (!ok) return fileFault(err, "cannot read " + path);
    return readText(text, false, db, err);
}
