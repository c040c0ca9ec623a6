// The DXF writer: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS of a database, and
// ACDSDATA with the modeler data that solids keep apart from their entity.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbModelExtents.h"
#include "db/OdDbModeler.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"
#include "dxf/OdDxfWriterBase.h"
#include "win/atomicfile.h"

namespace {

// tables() walks this list from front to back, so its order is the order of the tables in the
// file. A name the database has no table for leaves nothing in the output, as table() returns
// before writing anything.
const char* const kTableOrder[] = {"VPORT", "LTYPE", "LAYER",    "STYLE",       "VIEW",
                                   "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};

// Header points that files carry in two dimensions.
bool is2dHeaderPoint(const std::string& name)
{
    // Names are compared exactly and without the "$", which header() adds only when it writes
    // group 9.
    static const char* const k2d[] = {"LIMMIN",   "LIMMAX",   "PLIMMIN",  "PLIMMAX",
                                      "GRIDUNIT", "SNAPUNIT", "SNAPBASE", "VIEWCTR"};
    for (const char* n : k2d)
        if (name == n) return true;
    return false;
}

// Platform classes that other programs expect listed in CLASSES.
bool platformClassListed(const std::string& dxfName)
{
    // classes() asks this only about classes whose C++ name begins with "OdDb"; classes from
    // elsewhere are listed without being looked up here.
    static const char* const kListed[] = {"ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "LAYOUT",
                                          "DICTIONARYVAR",       "IMAGE",           "IMAGEDEF",
                                          "IMAGEDEF_REACTOR",    "RASTERVARIABLES"};
    for (const char* n : kListed)
        if (dxfName == n) return true;
    return false;
}

// One CLASS record in the making. classes() keeps one per DXF name and fills it from the first
// live object that carries the name.
struct ClassEntry {
    std::string dxfName, cppName, appName;
    int32_t proxyFlags = 0;
    // Starts at 0 even for the object that creates the entry, because the shared increment in
    // classes() counts that object too.
    int32_t count = 0;
    bool wasProxy = false, isEntity = false;
};

// Serves one run: the filer's text and m_sabBodies only gather and are not reset for a second one.
// The base class walks tables, blocks and entities and calls back here for the filer and for each
// entity.
class Writer : public OdDxfWriterBase {
public:
    // With a file, the text goes to it in pieces; without, it is kept whole.
    Writer(OdDbDatabase* db, int fd = -1, const char* version = kOdDxfVersion2013)
        : OdDxfWriterBase(db, fd), m_f(db), m_version(version)
    {
        // Before AutoCAD 2007 the texts of a file are in its code page.
        m_f.setAnsiOutput(std::strcmp(version, "AC1021") < 0);
    }
    // Gives the filer's own string, which lives only as long as the writer. With a file that
    // string is empty at the end, since the last flush has handed it over.
    std::string& run();

private:
    void header();
    void classes();
    void tables();
    void blocks();
    void entities();
    void objects();
    void acdsData();
    bool writeEntity(OdDbObject* o) override;
    OdDxfTextFiler& filer() override { return m_f; }

    // Built after the base class, so the base constructor must not call filer().
    OdDxfTextFiler m_f;
    // Only the pointer is kept, so the version string must outlive the writer.
    const char* m_version;
    // The solids written whose modeler data goes to ACDSDATA, in the order of the file.
    std::vector<OdDbObjectId> m_sabBodies;
};

std::string& Writer::run()
{
    // A guess at the size that saves repeated growth: 1000 objects reserve 4096 + 200000 = 204096
    // bytes. A larger drawing still fits, as the string grows on demand. With a file the figure is
    // ignored.
    reserveOutput(4096 + m_db->numObjects() * 200);
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    // Has to follow blocks() and entities(), because writeEntity() fills m_sabBodies while they
    // run.
    acdsData();
    endOfFile();
    // The last piece is usually below the size that triggers a normal flush, so it must be forced
    // out or the end of the file would be lost.
    flush(true);
    return m_f.output();
}

void Writer::header()
{
    beginHeader(m_version);
    // The file says where its model space lies now, not what was last stored (an empty drawing
    // keeps the header's values).
    OdGeExtents3d ext;
    // When this is false, EXTMIN and EXTMAX fall through to the stored values like other
    // variables.
    const bool haveExtents = odDbModelSpaceExtents(m_db, ext);
    for (const std::string& name : m_db->headerVarNames()) {
        // The first two were written by beginHeader() and the seed comes last through handseed();
        // without the skip they would stand in the header twice.
        if (name == "ACADVER" || name == "DWGCODEPAGE" || name == "HANDSEED") continue;
        if (haveExtents && (name == "EXTMIN" || name == "EXTMAX")) {
            m_f.wrRaw(9, "$" + name);
            m_f.wrPoint3d(10, name == "EXTMIN" ? ext.minPoint() : ext.maxPoint());
            continue;
        }
        const OdDbHeaderValue* v = m_db->headerVar(name);
        // A variable without a value is left out whole, so that no "$" name stands without a group
        // after it.
        if (!v || v->empty()) continue;
        m_f.wrRaw(9, "$" + name);
        // A variable may hold several groups, and the code of each group, not the variable's name,
        // picks how its value is written. The name matters only for points, where it decides
        // whether z is dropped.
        for (const OdDbHeaderGroup& g : *v) {
            switch (odGroupValueKind(g.code)) {
            case kRbPoint:
                if (is2dHeaderPoint(name))
                    m_f.wrPoint2d(g.code, OdGePoint2d(g.v[0], g.v[1]));
                else
                    m_f.wrPoint3d(g.code, OdGePoint3d(g.v[0], g.v[1], g.v[2]));
                break;
            case kRbReal:
                m_f.wrDouble(g.code, g.v[0]);
                break;
            case kRbShort:
            case kRbLong:
                m_f.wrInt64(g.code, g.i);
                break;
            case kRbName:
                // An empty value becomes "0", so the group still has something on its value line.
                m_f.wrRaw(g.code, g.s.empty() ? std::string("0") : g.s);
                break;
            default:
                m_f.wrString(g.code, g.s);
                break;
            }
        }
    }
    handseed(m_db->handseed());
    endSection();
}

// Walks the whole database before writing anything, because each record carries the number of its
// instances. The map sorts by DXF name, so the records come out in the same order whatever the
// order of the objects.
void Writer::classes()
{
    std::map<std::string, ClassEntry> entries;
    m_db->forEachObject([&](const OdDbObjectId& id) {
        OdDbObject* o = id.rawObject();
        if (!o || o->isErased()) return;
        ClassEntry e;
        // Proxies are tested first: they stand in for objects of another class, so the names and
        // flags must come from what the proxy remembers, while isA() would describe the proxy
        // itself.
        if (auto* p = OdDbProxyObject::cast(o).get()) {
            if (p->originalClassName().empty()) return;
            e = {p->originalDxfName(),
                 p->originalClassName(),
                 p->applicationDescription(),
                 p->proxyFlags(),
                 0,
                 true,
                 false};
        } else if (auto* pe = OdDbProxyEntity::cast(o).get()) {
            if (pe->originalClassName().empty()) return;
            e = {pe->originalDxfName(),
                 pe->originalClassName(),
                 pe->applicationDescription(),
                 pe->proxyFlags(),
                 0,
                 true,
                 true};
        } else {
            OdRxClass* c = o->isA();
            if (!c || c->dxfName().empty()) return;
            // rfind with position 0 can match only at the start, so this tests for a prefix and
            // does not search the rest of the name.
            bool platform = c->name().rfind("OdDb", 0) == 0;
            if (platform && !platformClassListed(c->dxfName())) return;
            // The four letters of the prefix are replaced: "OdDbLayout" gives "Layout" from
            // substr(4) and is listed as "AcDbLayout". Other names are written unchanged.
            std::string cpp = platform ? "AcDb" + c->name().substr(4) : c->name();
            e = {c->dxfName(),
                 cpp,
                 c->appName().empty() ? std::string("ObjectDBX Classes") : c->appName(),
                 c->proxyFlags(),
                 0,
                 false,
                 OdDbEntity::cast(o).get() != nullptr};
        }
        // The DXF name is the key, so a later object with the same name only raises the count; the
        // C++ name, application and flags stay those of the first object met.
        auto it = entries.find(e.dxfName);
        if (it == entries.end()) it = entries.emplace(e.dxfName, e).first;
        ++it->second.count;
    });
    beginSection("CLASSES");
    for (auto& [name, e] : entries) {
        m_f.wrRaw(0, "CLASS");
        m_f.wrString(1, e.dxfName);
        m_f.wrString(2, e.cppName);
        m_f.wrString(3, e.appName);
        m_f.wrInt32(90, e.proxyFlags);
        m_f.wrInt32(91, e.count);
        // Groups 280 and 281 are flags: whether the class was a proxy when the file was written,
        // and whether its instances are entities rather than plain objects.
        m_f.wrInt16(280, e.wasProxy ? 1 : 0);
        m_f.wrInt16(281, e.isEntity ? 1 : 0);
    }
    endSection();
}

void Writer::tables()
{
    beginSection("TABLES");
    for (const char* name : kTableOrder)
        table(name, [&](const OdDbSymbolTable* t) {
            // The table's own groups come first, then its extended data, then the records. table()
            // adds ENDTAB once this function returns, so everything that belongs to the table must
            // be written in here.
            t->dxfOutFields(&m_f);
            // This table alone has a second subclass marker, which must follow the common table
            // fields and precede the extended data.
            if (std::strcmp(name, "DIMSTYLE") == 0) {
                m_f.wrSubclassMarker("AcDbDimStyleTable");
                m_f.wrInt16(71, 0);
            }
            t->dxfOutXData(&m_f);
            // A record's type is the name of its table, so each entry of the LAYER table starts
            // with "0 LAYER".
            forEachRecord(t, [&](const OdDbObjectId&, OdDbObject* r) { record(name, r); });
        });
    endSection();
}

// Called by entity() for block contents, for model and paper space and for sub-entities alike. An
// entity without a DXF type name writes nothing, and the false result keeps its sub-entities out
// as well.
bool Writer::writeEntity(OdDbObject* o)
{
    std::string type = o->dxfTypeName();
    if (type.empty()) return false;
    object(type.c_str(), o);
    // Only the id is noted, not the data, which may be large; acdsData() opens the entity again
    // when it needs the bytes.
    if (const OdDbModelerEntity* body = OdDbModelerEntity::cast(o).get(); body && !body->sabData().empty())
        m_sabBodies.push_back(o->objectId());
    return true;
}

// Each block gives BLOCK, its entities and ENDBLK. The two spaces excepted below still get their
// BLOCK and ENDBLK, just with nothing between them.
void Writer::blocks()
{
    beginSection("BLOCKS");
    forEachBlock([&](OdDbBlockTableRecord* btr) {
        {
            // The inner scope closes the BLOCK entity again before the contents of the block are
            // written.
            OdDxfReadOpen bb(btr->blockBeginId());
            if (bb.get()) object("BLOCK", bb.get());
        }
        // Model space and the active paper space go to ENTITIES.
        if (!odEqualNoCase(btr->m_name, "*Model_Space") && !odEqualNoCase(btr->m_name, "*Paper_Space")) entitiesOf(btr);
        OdDxfReadOpen be(btr->blockEndId());
        if (be.get()) object("ENDBLK", be.get());
    });
    endSection();
}

void Writer::entities()
{
    beginSection("ENTITIES");
    entitiesOf(m_db->getModelSpaceId());
    entitiesOf(m_db->getPaperSpaceId());
    endSection();
}

// The named objects dictionary goes first, as readers take the first dictionary of this section
// for the root. The rest follow in database order.
void Writer::objects()
{
    beginSection("OBJECTS");
    const OdDbObjectId nod = m_db->getNamedObjectsDictionaryId();
    {
        OdDxfReadOpen n(nod);
        if (n.get()) object("DICTIONARY", n.get());
    }
    m_db->forEachObject([&](const OdDbObjectId& id) {
        // Already written above; without this test the root dictionary would appear twice.
        if (id == nod) return;
        OdDbObject* raw = id.rawObject();
        if (!raw || raw->isErased()) return;
        // These have their places in TABLES, BLOCKS and ENTITIES.
        if (OdDbEntity::cast(raw) || OdDbSymbolTable::cast(raw) || OdDbSymbolTableRecord::cast(raw)) return;
        std::string type = raw->dxfTypeName();
        if (type.empty()) return;
        OdDxfReadOpen o(id);
        if (o.get()) object(type.c_str(), o.get());
    });
    endSection();
}

// The schemas that a record of modeler data refers to, as AutoCAD 2013 writes them: the modeler
// data's own (0) and the system's that it and the preview's schema (1) are built on.
void writeAcdsSchemas(OdDxfTextFiler& f)
{
    // The type number also decides which group ends the attribute's record: 282 for type 7, 291
    // for the others.
    struct Attribute {
        const char* name;
        int type;
        bool inSchema; // named by "1 AcDbDs::ID" before its number
    };
    // The position matters: entry a belongs to the system schema numbered a + 2, so
    // "AcDbDs::Legacy" at index 1 refers to schema 3.
    const Attribute attributes[] = {{"AcDbDs::TreatedAsObjectData", 1, false},
                                    {"AcDbDs::Legacy", 1, false},
                                    {"AcDs:Indexable", 1, true},
                                    {"AcDbDs::HandleAttribute", 7, true}};
    // Row k is schema k. The solids' records written by acdsData() use number 0 and the field
    // "ASM_Data", so the first row must agree with them.
    const char* const own[][2] = {{"AcDb3DSolid_ASM_Data", "ASM_Data"}, {"AcDb_Thumbnail_Schema", "Thumbnail_Data"}};
    for (int k = 0; k < 2; ++k) {
        f.wrRaw(0, "ACDSSCHEMA");
        f.wrInt32(90, k);
        f.wrString(1, own[k][0]);
        f.wrString(2, "AcDbDs::ID");
        f.wrInt16(280, 10);
        f.wrInt32(91, 8);
        f.wrString(2, own[k][1]);
        f.wrInt16(280, 15);
        f.wrInt32(91, 0);
        for (int a = 0; a < 4; ++a) {
            f.wrString(101, "ACDSRECORD");
            // The first two attributes point to the schema by its number, the last two to its id
            // field by name. For k = 1 the first attribute writes 95 with 1, while the third
            // writes "AcDbDs::ID" and then 90 with 4.
            if (attributes[a].inSchema)
                f.wrString(1, "AcDbDs::ID");
            else
                f.wrInt32(95, k);
            f.wrInt32(90, a + 2);
            f.wrString(2, attributes[a].name);
            f.wrInt16(280, static_cast<int16_t>(attributes[a].type));
            if (attributes[a].type == 7)
                f.wrInt16(282, 1);
            else
                f.wrInt16(291, 1);
        }
    }
    // Runs parallel to attributes: both are read with the same index below, so they must be
    // reordered together.
    const char* const system[] = {"AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::LegacySchema",
                                  "AcDbDs::IndexedPropertySchema", "AcDbDs::HandleAttributeSchema"};
    for (int a = 0; a < 4; ++a) {
        f.wrRaw(0, "ACDSSCHEMA");
        // Numbers 0 and 1 are taken by the two schemas above, so these four become 2 to 5.
        f.wrInt32(90, a + 2);
        f.wrString(1, system[a]);
        f.wrString(2, attributes[a].name);
        f.wrInt16(280, static_cast<int16_t>(attributes[a].type));
        f.wrInt32(91, attributes[a].type == 7 ? 1 : 0);
        if (attributes[a].type == 7) f.wrInt16(284, 1);
    }
}

void Writer::acdsData()
{
    // Without this section a solid read with its data there would be saved as an empty shell.
    if (m_sabBodies.empty()) return;
    beginSection("ACDSDATA");
    m_f.wrInt16(70, 2);
    m_f.wrInt16(71, 6);
    writeAcdsSchemas(m_f);
    // A text DXF spells each byte as two hex digits, so a full chunk makes a line of 254
    // characters.
    constexpr size_t kChunk = 127;
    for (const OdDbObjectId& id : m_sabBodies) {
        // The entity was closed after its own groups were written, so it is opened again here.
        OdDxfReadOpen o(id);
        const OdDbModelerEntity* body = o.get() ? OdDbModelerEntity::cast(o.get()).get() : nullptr;
        // Tested before the first group, so a solid that cannot be opened leaves no half record.
        if (!body) continue;
        const std::string& sab = body->sabData();
        m_f.wrRaw(0, "ACDSRECORD");
        m_f.wrInt32(90, 0);
        m_f.wrString(2, "AcDbDs::ID");
        m_f.wrInt16(280, 10);
        // This handle ties the data to the entity written earlier in the file.
        m_f.wrHandle(320, id.handle());
        m_f.wrString(2, "ASM_Data");
        m_f.wrInt16(280, 15);
        // The length of the whole data, given ahead of the pieces. 300 bytes write 300 here and
        // then chunks of 127, 127 and 46.
        m_f.wrInt32(94, static_cast<int32_t>(sab.size()));
        for (size_t at = 0; at < sab.size(); at += kChunk)
            m_f.wrBinaryChunk(310, reinterpret_cast<const uint8_t*>(sab.data()) + at,
                              static_cast<uint32_t>(std::min(kChunk, sab.size() - at)));
        // Checked after each solid, so that the data of many solids does not pile up in memory.
        flush(false);
    }
    endSection();
}

} // namespace

// The caller's text changes only on success, because the swap comes after run() has finished; a
// fault leaves it as it was.
OdResult odDxfWriteText(OdDbDatabase* db, std::string& text, OdDxfError* err)
{
    if (!db) return odDxfWriteFailed(err, eNoDatabase, "no drawing to write");
    std::string why;
    const OdResult r = odDxfWriteGuarded(
        [&] {
            Writer w(db);
            text.swap(w.run());
        },
        why);
    if (r != eOk) return odDxfWriteFailed(err, r, why);
    if (err) *err = OdDxfError();
    return eOk;
}

// Can fail in two ways that end differently: a fault in the database sets r, while a failed write
// to the file leaves r at eOk and shows in the writer's saved errno. Both make the inner function
// return false.
OdResult odDxfWriteFile(OdDbDatabase* db, const std::string& path, OdDxfError* err, const char* version)
{
    if (!db) return odDxfWriteFailed(err, eNoDatabase, "no drawing to write");
    OdResult r = eOk;
    std::string error;
    bool ok = writeFileAtomically(path, FdWriter([&](int fd, std::string& why) {
                                      int saved = 0;
                                      r = odDxfWriteGuarded(
                                          [&] {
                                              Writer w(db, fd, version ? version : kOdDxfVersion2013);
                                              w.run();
                                              // Copied out while the writer still exists, as it is
                                              // gone once the guarded body ends.
                                              saved = w.writeError();
                                          },
                                          why);
                                      if (r != eOk) return false;
                                      if (saved) {
                                          // Set again as the last step, since destroying the
                                          // writer may have changed errno after the write failed.
                                          errno = saved;
                                          return false;
                                      }
                                      return true;
                                  }),
                                  error);
    // A database fault keeps its own status; a failure with r still eOk came from the file and is
    // reported as eFilerError.
    if (!ok) return odDxfWriteFailed(err, r != eOk ? r : eFilerError, error);
    if (err) *err = OdDxfError();
    return eOk;
}

// Matches the release name exactly. The result points to a literal, so a writer can hold it for
// any length of time. An unknown name gives null, which odDxfWriteFile takes as a request for its
// default version.
const char* odDxfVersionNamed(std::string_view name)
{
    static const struct {
        const char* name;
        const char* acadver;
    } kVersions[] = {{"R14", "AC1014"},  {"2000", "AC1015"}, {"2004", "AC1018"}, {"2007", "AC1021"},
                     {"2010", "AC1024"}, {"2013", "AC1027"}};
    for (const auto& v : kVersions)
        if (name == v.name) return v.acadver;
    return nullptr;
}
