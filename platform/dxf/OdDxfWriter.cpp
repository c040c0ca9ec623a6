// The DXF writer: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS of a database.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"
#include "win/atomicfile.h"

namespace {

// Opens an object for read unless it is readable already; closes what it opened.
class ReadOpen {
public:
    explicit ReadOpen(const OdDbObjectId& id)
    {
        OdDbObject* raw = id.rawObject();
        if (!raw) return;
        if (raw->isReadEnabled()) {
            m_o = raw;
        } else if (odOpenObject(m_o, id, OdDb::kForRead, true) == eOk) {
            m_opened = true;
        } else {
            m_o = nullptr;
        }
    }
    ~ReadOpen()
    {
        if (m_opened) m_o->close();
    }
    ReadOpen(const ReadOpen&) = delete;
    ReadOpen& operator=(const ReadOpen&) = delete;
    OdDbObject* get() const { return m_o; }

private:
    OdDbObject* m_o = nullptr;
    bool m_opened = false;
};

const char* const kTableOrder[] = {"VPORT", "LTYPE", "LAYER",    "STYLE",       "VIEW",
                                   "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};

// Header points that files carry in two dimensions.
bool is2dHeaderPoint(const std::string& name)
{
    static const char* const k2d[] = {"LIMMIN",   "LIMMAX",   "PLIMMIN",  "PLIMMAX",
                                      "GRIDUNIT", "SNAPUNIT", "SNAPBASE", "VIEWCTR"};
    for (const char* n : k2d)
        if (name == n) return true;
    return false;
}

// Platform classes that other programs expect listed in CLASSES.
bool platformClassListed(const std::string& dxfName)
{
    static const char* const kListed[] = {"ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "LAYOUT",
                                          "DICTIONARYVAR",       "IMAGE",           "IMAGEDEF",
                                          "IMAGEDEF_REACTOR",    "RASTERVARIABLES"};
    for (const char* n : kListed)
        if (dxfName == n) return true;
    return false;
}

struct ClassEntry {
    std::string dxfName, cppName, appName;
    int32_t proxyFlags = 0;
    int32_t count = 0;
    bool wasProxy = false, isEntity = false;
};

class Writer {
public:
    // With a file, the text goes to it in pieces; without, it is kept whole.
    Writer(OdDbDatabase* db, int fd = -1) : m_db(db), m_f(db), m_fd(fd) {}
    std::string& run();
    // The errno of a failed write to the file, 0 when none.
    int writeError() const { return m_errno; }

private:
    void header();
    void classes();
    void tables();
    void blocks();
    void entities();
    void objects();
    void object(const char* type, OdDbObject* o);
    void entity(const OdDbObjectId& id);
    void entitiesOf(const OdDbObjectId& btrId);

    void flush(bool always);

    OdDbDatabase* m_db;
    OdDxfTextFiler m_f;
    int m_fd;
    int m_errno = 0;
};

void Writer::flush(bool always)
{
    std::string& out = m_f.output();
    if (m_fd < 0 || (!always && out.size() < (1u << 20))) return;
    if (!m_errno && !writeAllToFd(m_fd, out)) m_errno = errno;
    out.clear();
}

std::string& Writer::run()
{
    m_f.output().reserve(m_fd >= 0 ? (1u << 20) + 65536 : 4096 + m_db->numObjects() * 200);
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    m_f.wrRaw(0, "EOF");
    flush(true);
    return m_f.output();
}

void Writer::header()
{
    m_f.wrRaw(0, "SECTION");
    m_f.wrRaw(2, "HEADER");
    m_f.wrRaw(9, "$ACADVER");
    m_f.wrString(1, "AC1027");
    m_f.wrRaw(9, "$DWGCODEPAGE");
    m_f.wrString(3, "ANSI_1252");
    for (const std::string& name : m_db->headerVarNames()) {
        if (name == "ACADVER" || name == "DWGCODEPAGE" || name == "HANDSEED") continue;
        const OdDbHeaderValue* v = m_db->headerVar(name);
        if (!v || v->empty()) continue;
        m_f.wrRaw(9, "$" + name);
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
                m_f.wrRaw(g.code, g.s.empty() ? std::string("0") : g.s);
                break;
            default:
                m_f.wrString(g.code, g.s);
                break;
            }
        }
    }
    // Above every handle in the file.
    m_f.wrRaw(9, "$HANDSEED");
    m_f.wrHandle(5, m_db->handseed());
    m_f.wrRaw(0, "ENDSEC");
}

void Writer::classes()
{
    std::map<std::string, ClassEntry> entries;
    m_db->forEachObject([&](const OdDbObjectId& id) {
        OdDbObject* o = id.rawObject();
        if (!o || o->isErased()) return;
        ClassEntry e;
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
            bool platform = c->name().rfind("OdDb", 0) == 0;
            if (platform && !platformClassListed(c->dxfName())) return;
            std::string cpp = platform ? "AcDb" + c->name().substr(4) : c->name();
            e = {c->dxfName(),
                 cpp,
                 c->appName().empty() ? std::string("ObjectDBX Classes") : c->appName(),
                 c->proxyFlags(),
                 0,
                 false,
                 OdDbEntity::cast(o).get() != nullptr};
        }
        auto it = entries.find(e.dxfName);
        if (it == entries.end()) it = entries.emplace(e.dxfName, e).first;
        ++it->second.count;
    });
    m_f.wrRaw(0, "SECTION");
    m_f.wrRaw(2, "CLASSES");
    for (auto& [name, e] : entries) {
        m_f.wrRaw(0, "CLASS");
        m_f.wrString(1, e.dxfName);
        m_f.wrString(2, e.cppName);
        m_f.wrString(3, e.appName);
        m_f.wrInt32(90, e.proxyFlags);
        m_f.wrInt32(91, e.count);
        m_f.wrInt16(280, e.wasProxy ? 1 : 0);
        m_f.wrInt16(281, e.isEntity ? 1 : 0);
    }
    m_f.wrRaw(0, "ENDSEC");
}

void Writer::object(const char* type, OdDbObject* o)
{
    m_f.wrRaw(0, type);
    o->dxfOutFields(&m_f);
    o->dxfOutXData(&m_f);
    flush(false);
}

void Writer::tables()
{
    m_f.wrRaw(0, "SECTION");
    m_f.wrRaw(2, "TABLES");
    for (const char* name : kTableOrder) {
        OdDbObjectId tid = m_db->getSymbolTableId(name);
        ReadOpen t(tid);
        auto* table = t.get() ? OdDbSymbolTable::cast(t.get()).get() : nullptr;
        if (!table) continue;
        m_f.wrRaw(0, "TABLE");
        m_f.wrRaw(2, name);
        table->dxfOutFields(&m_f);
        const bool dimstyle = std::strcmp(name, "DIMSTYLE") == 0;
        if (dimstyle) {
            m_f.wrSubclassMarker("AcDbDimStyleTable");
            m_f.wrInt16(71, 0);
        }
        table->dxfOutXData(&m_f);
        for (const OdDbObjectId& rid : table->recordIds()) {
            ReadOpen r(rid);
            if (!r.get() || r.get()->isErased()) continue;
            if (dimstyle) m_f.setHandleCode(105);
            object(name, r.get());
            m_f.setHandleCode(5);
        }
        m_f.wrRaw(0, "ENDTAB");
    }
    m_f.wrRaw(0, "ENDSEC");
}

void Writer::entity(const OdDbObjectId& id)
{
    ReadOpen e(id);
    OdDbObject* o = e.get();
    if (!o || o->isErased()) return;
    std::string type = o->dxfTypeName();
    if (type.empty()) return;
    object(type.c_str(), o);
    for (const OdDbObjectId& s : odDxfSubEntitiesToWrite(o)) entity(s);
}

void Writer::entitiesOf(const OdDbObjectId& btrId)
{
    ReadOpen b(btrId);
    auto* btr = b.get() ? OdDbBlockTableRecord::cast(b.get()).get() : nullptr;
    if (!btr) return;
    for (const OdDbObjectId& id : btr->m_entities) entity(id);
}

void Writer::blocks()
{
    m_f.wrRaw(0, "SECTION");
    m_f.wrRaw(2, "BLOCKS");
    ReadOpen t(m_db->getBlockTableId());
    if (auto* table = t.get() ? OdDbSymbolTable::cast(t.get()).get() : nullptr) {
        for (const OdDbObjectId& rid : table->recordIds()) {
            ReadOpen r(rid);
            auto* btr = r.get() ? OdDbBlockTableRecord::cast(r.get()).get() : nullptr;
            if (!btr || btr->isErased()) continue;
            {
                ReadOpen bb(btr->blockBeginId());
                if (bb.get()) object("BLOCK", bb.get());
            }
            // Model space and the active paper space go to ENTITIES.
            if (!odEqualNoCase(btr->m_name, "*Model_Space") && !odEqualNoCase(btr->m_name, "*Paper_Space"))
                for (const OdDbObjectId& id : btr->m_entities) entity(id);
            ReadOpen be(btr->blockEndId());
            if (be.get()) object("ENDBLK", be.get());
        }
    }
    m_f.wrRaw(0, "ENDSEC");
}

void Writer::entities()
{
    m_f.wrRaw(0, "SECTION");
    m_f.wrRaw(2, "ENTITIES");
    entitiesOf(m_db->getModelSpaceId());
    entitiesOf(m_db->getPaperSpaceId());
    m_f.wrRaw(0, "ENDSEC");
}

void Writer::objects()
{
    m_f.wrRaw(0, "SECTION");
    m_f.wrRaw(2, "OBJECTS");
    const OdDbObjectId nod = m_db->getNamedObjectsDictionaryId();
    {
        ReadOpen n(nod);
        if (n.get()) object("DICTIONARY", n.get());
    }
    m_db->forEachObject([&](const OdDbObjectId& id) {
        if (id == nod) return;
        OdDbObject* raw = id.rawObject();
        if (!raw || raw->isErased()) return;
        if (OdDbEntity::cast(raw) || OdDbSymbolTable::cast(raw) || OdDbSymbolTableRecord::cast(raw)) return;
        std::string type = raw->dxfTypeName();
        if (type.empty()) return;
        ReadOpen o(id);
        if (o.get()) object(type.c_str(), o.get());
    });
    m_f.wrRaw(0, "ENDSEC");
}

OdResult failWith(OdDxfError* err, OdResult r, const std::string& msg)
{
    if (err) {
        err->status = r;
        err->line = 0;
        err->message = msg;
    }
    return r;
}

} // namespace

OdResult odDxfWriteText(OdDbDatabase* db, std::string& text, OdDxfError* err)
{
    if (!db) return failWith(err, eNoDatabase, "no drawing to write");
    try {
        Writer w(db);
        std::string& out = w.run();
        text.swap(out);
    } catch (const OdError& e) {
        return failWith(err, e.code(), "the drawing could not be written: error " + std::to_string(e.code()));
    } catch (const std::bad_alloc&) {
        return failWith(err, eOutOfMemory, "out of memory while writing the drawing");
    }
    if (err) *err = OdDxfError();
    return eOk;
}

OdResult odDxfWriteFile(OdDbDatabase* db, const std::string& path, OdDxfError* err)
{
    if (!db) return failWith(err, eNoDatabase, "no drawing to write");
    OdResult r = eOk;
    std::string error;
    bool ok = writeFileAtomically(
        path,
        FdWriter([&](int fd, std::string& why) {
            try {
                Writer w(db, fd);
                w.run();
                if (int saved = w.writeError()) {
                    errno = saved;
                    return false;
                }
                return true;
            } catch (const OdError& e) {
                r = e.code();
                why = "the drawing could not be written: error " + std::to_string(e.code());
            } catch (const std::bad_alloc&) {
                r = eOutOfMemory;
                why = "out of memory while writing the drawing";
            }
            return false;
        }),
        error);
    if (!ok) return failWith(err, r != eOk ? r : eFilerError, error);
    if (err) *err = OdDxfError();
    return eOk;
}

OdDbObjectIdArray odDxfSubEntitiesToWrite(const OdDbObject* o)
{
    OdDbObjectIdArray owned, out;
    o->getOwnedIds(owned);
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
