#include "cadhost/drawing_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "db/OdDbDictionary.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

// The platform's DXF reader and writer, when they are part of the build.
#if __has_include("dxf/OdDxf.h")
#include "dxf/OdDxf.h"
#define CADHOST_HAVE_DXF 1
#else
#define CADHOST_HAVE_DXF 0
#endif

namespace cadhost {

#if CADHOST_HAVE_DXF
OdDbDatabasePtr readDxfDrawing(const std::string& path, std::string& error)
{
    OdDbDatabasePtr db;
    OdDxfError e;
    if (odDxfReadFile(path, db, &e) != eOk || !db) {
        error = "cannot open the drawing " + path + (e.message.empty() ? std::string() : ": " + e.message);
        return OdDbDatabasePtr();
    }
    return db;
}
#else
// Without the platform's DXF reader, opening a drawing file reports that plainly.
OdDbDatabasePtr readDxfDrawing(const std::string& path, std::string& error)
{
    error = "cannot open the drawing " + path + ": this build has no DXF reader";
    return OdDbDatabasePtr();
}
#endif

#if !CADHOST_HAVE_DXF
namespace {

// Group-coded text output of the objects' own filer calls. It stands in for the platform's
// DXF writer until that is on this branch.
class TextDxfOut : public OdDbDxfFiler {
public:
    TextDxfOut(OdDbDatabase* db, std::ostream& out) : db_(db), out_(out) {}
    OdResult filerStatus() const override { return status_; }
    void setFilerStatus(OdResult r) override { status_ = r; }
    OdDb::FilerType filerType() const override { return OdDb::kFileFiler; }
    OdDbDatabase* database() const override { return db_; }

    // Reading is not this filer's business.
    int nextItem() override { return kEndOfFile; }
    void pushBackItem() override {}
    bool atEOF() override { return true; }
    bool atEndOfObject() override { return true; }
    bool atSubclassData(const char*) override { return false; }
    std::string rdString() override { return {}; }
    bool rdBool() override { return false; }
    int8_t rdInt8() override { return 0; }
    int16_t rdInt16() override { return 0; }
    int32_t rdInt32() override { return 0; }
    int64_t rdInt64() override { return 0; }
    double rdDouble() override { return 0; }
    double rdAngle() override { return 0; }
    OdGePoint2d rdPoint2d() override { return {}; }
    OdGePoint3d rdPoint3d() override { return {}; }
    OdGeVector3d rdVector3d() override { return {}; }
    OdDbObjectId rdObjectId() override { return {}; }
    OdDbHandle rdHandle() override { return {}; }
    std::vector<uint8_t> rdBinaryChunk() override { return {}; }

    void group(int code, const std::string& value)
    {
        char c[16];
        std::snprintf(c, sizeof c, "%3d\n", code);
        out_ << c << value << "\n";
    }
    void wrSubclassMarker(const char* name) override { group(100, name); }
    void wrString(int code, const std::string& s) override
    {
        // One value per line: control characters travel in caret form.
        std::string v;
        for (char ch : s) {
            if (static_cast<unsigned char>(ch) < 0x20) {
                v += '^';
                v += static_cast<char>(ch + 64);
            } else {
                v += ch;
            }
        }
        group(code, v);
    }
    void wrBool(int code, bool v) override { group(code, v ? "1" : "0"); }
    void wrInt8(int code, int8_t v) override { group(code, std::to_string(v)); }
    void wrInt16(int code, int16_t v) override { group(code, std::to_string(v)); }
    void wrInt32(int code, int32_t v) override { group(code, std::to_string(v)); }
    void wrInt64(int code, int64_t v) override { group(code, std::to_string(v)); }
    void wrDouble(int code, double v, int = -1) override { group(code, real(v)); }
    void wrAngle(int code, double radians, int = -1) override { group(code, real(radians * 180.0 / M_PI)); }
    void wrPoint2d(int code, const OdGePoint2d& p, int = -1) override
    {
        group(code, real(p.x));
        group(code + 10, real(p.y));
    }
    void wrPoint3d(int code, const OdGePoint3d& p, int = -1) override
    {
        group(code, real(p.x));
        group(code + 10, real(p.y));
        group(code + 20, real(p.z));
    }
    void wrVector3d(int code, const OdGeVector3d& v, int = -1) override { wrPoint3d(code, OdGePoint3d(v.x, v.y, v.z)); }
    void wrObjectId(int code, const OdDbObjectId& id) override
    {
        group(code, id.isNull() || id.isErased() ? std::string("0") : id.handle().ascii());
    }
    void wrHandle(int code, const OdDbHandle& h) override { group(code, h.ascii()); }
    void wrBinaryChunk(int code, const uint8_t* data, uint32_t n) override
    {
        static const char* hex = "0123456789ABCDEF";
        for (uint32_t b = 0; b < n || (n == 0 && b == 0); b += 127) {
            std::string v;
            for (uint32_t i = b; i < n && i < b + 127; ++i) {
                v += hex[data[i] >> 4];
                v += hex[data[i] & 15];
            }
            group(code, v);
            if (n == 0)
                break;
        }
    }

    static std::string real(double v)
    {
        if (!std::isfinite(v))
            v = 0;
        char b[32];
        auto r = std::to_chars(b, b + sizeof b, v);
        std::string s(b, r.ptr);
        if (s.find_first_of(".e") == std::string::npos)
            s += ".0";
        return s;
    }

private:
    OdDbDatabase* db_;
    std::ostream& out_;
    OdResult status_ = eOk;
};

void writeObject(TextDxfOut& f, const OdDbObject* o)
{
    f.group(0, o->dxfTypeName());
    o->dxfOutFields(&f);
    o->dxfOutXData(&f);
}

// An entity and what it owns (attributes and the SEQEND of an INSERT).
void writeEntity(TextDxfOut& f, const OdDbObjectId& id)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object())
        return;
    writeObject(f, e.object());
    OdDbObjectIdArray owned;
    e->getOwnedIds(owned);
    for (const auto& sub : owned) {
        OdDbObjectPointer<OdDbEntity> s(sub, OdDb::kForRead);
        if (s.object())
            writeObject(f, s.object());
    }
}

void writeHeader(TextDxfOut& f, OdDbDatabase* db)
{
    f.group(0, "SECTION");
    f.group(2, "HEADER");
    std::vector<std::string> names = db->headerVarNames();
    // $ACADVER comes first, $HANDSEED from the database.
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "ACADVER"; });
    for (const auto& n : names) {
        if (n == "HANDSEED")
            continue;
        const OdDbHeaderValue* v = db->headerVar(n);
        if (!v)
            continue;
        f.group(9, "$" + n);
        for (const auto& g : *v) {
            switch (odGroupValueKind(g.code)) {
            case kGvReal: f.wrDouble(g.code, g.v[0]); break;
            case kGvPoint: f.wrPoint3d(g.code, OdGePoint3d(g.v[0], g.v[1], g.v[2])); break;
            case kGvShort:
            case kGvLong: f.group(g.code, std::to_string(g.i)); break;
            default: f.wrString(g.code, g.s); break;
            }
        }
    }
    f.group(9, "$HANDSEED");
    f.group(5, db->handseed().ascii());
    f.group(0, "ENDSEC");
}

// Readers expect the plot-style dictionary to name the "Normal" style.
void ensureNormalPlotStyle(OdDbDatabase* db)
{
    OdDbObjectPointer<OdDbDictionary> nod(db->getNamedObjectsDictionaryId(), OdDb::kForRead);
    if (!nod.object())
        return;
    OdDbObjectId psId = nod->getAt("ACAD_PLOTSTYLENAME");
    nod.close();
    OdDbObjectPointer<OdDbDictionary> ps(psId, OdDb::kForWrite);
    if (!ps.object() || !ps->getAt("Normal").isNull())
        return;
    OdDbProxyObjectPtr normal = OdDbProxyObject::createObject();
    normal->setOriginalDxfName("ACDBPLACEHOLDER");
    OdDbObjectId id;
    if (ps->setAt("Normal", normal.get(), id) == eOk)
        normal->close();
}

}  // namespace

#endif

#if CADHOST_HAVE_DXF
bool writeDxfDrawing(OdDbDatabase* db, std::ostream& out, std::string& error)
{
    if (!db) {
        error = "no drawing to write";
        return false;
    }
    std::string text;
    OdDxfError e;
    if (odDxfWriteText(db, text, &e) != eOk) {
        error = "the drawing could not be written" + (e.message.empty() ? std::string() : ": " + e.message);
        return false;
    }
    out << text;
    if (!out) {
        error = "the drawing could not be written";
        return false;
    }
    return true;
}
#else
// Until the platform's writer is part of the build: the whole database through the objects'
// own filer calls.
bool writeDxfDrawing(OdDbDatabase* db, std::ostream& out, std::string& error)
{
    if (!db) {
        error = "no drawing to write";
        return false;
    }
    TextDxfOut f(db, out);
    try {
        ensureNormalPlotStyle(db);
        writeHeader(f, db);
        f.group(0, "SECTION");
        f.group(2, "CLASSES");
        f.group(0, "ENDSEC");

        std::set<OdDbStub*> written;
        f.group(0, "SECTION");
        f.group(2, "TABLES");
        for (const char* t : {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"}) {
            OdDbObjectPointer<OdDbSymbolTable> table(db->getSymbolTableId(t), OdDb::kForRead);
            if (!table.object())
                continue;
            f.group(0, "TABLE");
            f.group(2, t);
            table->dxfOutFields(&f);
            table->dxfOutXData(&f);
            for (const auto& rid : table->recordIds()) {
                OdDbObjectPointer<OdDbSymbolTableRecord> rec(rid, OdDb::kForRead);
                if (rec.object())
                    writeObject(f, rec.object());
            }
            f.group(0, "ENDTAB");
        }
        f.group(0, "ENDSEC");

        // Blocks: every record's BLOCK, its entities (not model space's), ENDBLK.
        f.group(0, "SECTION");
        f.group(2, "BLOCKS");
        {
            OdDbObjectPointer<OdDbBlockTable> bt(db->getBlockTableId(), OdDb::kForRead);
            for (const auto& bid : bt->recordIds()) {
                OdDbObjectPointer<OdDbBlockTableRecord> rec(bid, OdDb::kForRead);
                if (!rec.object())
                    continue;
                OdDbObjectPointer<OdDbEntity> begin(rec->blockBeginId(), OdDb::kForRead);
                if (begin.object())
                    writeObject(f, begin.object());
                if (bid != db->getModelSpaceId())
                    for (const auto& id : rec->entityIds())
                        writeEntity(f, id);
                OdDbObjectPointer<OdDbEntity> end(rec->blockEndId(), OdDb::kForRead);
                if (end.object())
                    writeObject(f, end.object());
            }
        }
        f.group(0, "ENDSEC");

        f.group(0, "SECTION");
        f.group(2, "ENTITIES");
        {
            OdDbObjectPointer<OdDbBlockTableRecord> ms(db->getModelSpaceId(), OdDb::kForRead);
            for (const auto& id : ms->entityIds())
                writeEntity(f, id);
        }
        f.group(0, "ENDSEC");

        // Objects: the named-objects dictionary first, then every other object.
        f.group(0, "SECTION");
        f.group(2, "OBJECTS");
        {
            OdDbObjectPointer<OdDbObject> nod(db->getNamedObjectsDictionaryId(), OdDb::kForRead);
            if (nod.object())
                writeObject(f, nod.object());
        }
        db->forEachObject([&](const OdDbObjectId& id) {
            if (id == db->getNamedObjectsDictionaryId())
                return;
            OdDbObjectPointer<OdDbObject> o(id, OdDb::kForRead);
            if (!o.object() || o->isKindOf(OdDbEntity::desc()) || o->isKindOf(OdDbSymbolTable::desc()) ||
                o->isKindOf(OdDbSymbolTableRecord::desc()))
                return;
            writeObject(f, o.object());
        });
        f.group(0, "ENDSEC");
        f.group(0, "EOF");
    } catch (const std::exception& e) {
        error = std::string("the drawing could not be written: ") + e.what();
        return false;
    } catch (...) {
        error = "the drawing could not be written";
        return false;
    }
    if (!out) {
        error = "the drawing could not be written";
        return false;
    }
    return true;
}

#endif

}  // namespace cadhost
