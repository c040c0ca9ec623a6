// The filer interfaces: binary (DWG) and group-coded (DXF, entity lists), and the
// platform's own filers: a binary memory filer and a resbuf-list filer pair.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "db/resbuf.h"
#include "ge/OdGe.h"
#include "rx/OdRxObject.h"

class OdDbDwgFiler : public OdRxObject {
public:
    virtual OdResult filerStatus() const = 0;
    virtual void setFilerStatus(OdResult r) = 0;
    virtual OdDb::FilerType filerType() const = 0;
    virtual OdDbDatabase* database() const = 0;

    virtual bool rdBool() = 0;
    virtual int8_t rdInt8() = 0;
    virtual uint8_t rdUInt8() { return static_cast<uint8_t>(rdInt8()); }
    virtual int16_t rdInt16() = 0;
    virtual int32_t rdInt32() = 0;
    virtual int64_t rdInt64() = 0;
    virtual double rdDouble() = 0;
    virtual std::string rdString() = 0;
    virtual void rdBytes(void* buf, uint32_t n) = 0;
    virtual OdDbHandle rdDbHandle() = 0;
    virtual OdDbObjectId rdSoftOwnershipId() = 0;
    virtual OdDbObjectId rdHardOwnershipId() = 0;
    virtual OdDbObjectId rdSoftPointerId() = 0;
    virtual OdDbObjectId rdHardPointerId() = 0;
    OdGePoint2d rdPoint2d()
    {
        double x = rdDouble();
        double y = rdDouble();
        return {x, y};
    }
    OdGePoint3d rdPoint3d()
    {
        double x = rdDouble();
        double y = rdDouble();
        double z = rdDouble();
        return {x, y, z};
    }
    OdGeVector2d rdVector2d()
    {
        double x = rdDouble();
        double y = rdDouble();
        return {x, y};
    }
    OdGeVector3d rdVector3d()
    {
        double x = rdDouble();
        double y = rdDouble();
        double z = rdDouble();
        return {x, y, z};
    }

    virtual void wrBool(bool v) = 0;
    virtual void wrInt8(int8_t v) = 0;
    virtual void wrUInt8(uint8_t v) { wrInt8(static_cast<int8_t>(v)); }
    virtual void wrInt16(int16_t v) = 0;
    virtual void wrInt32(int32_t v) = 0;
    virtual void wrInt64(int64_t v) = 0;
    virtual void wrDouble(double v) = 0;
    virtual void wrString(const std::string& s) = 0;
    virtual void wrBytes(const void* buf, uint32_t n) = 0;
    virtual void wrDbHandle(const OdDbHandle& h) = 0;
    virtual void wrSoftOwnershipId(const OdDbObjectId& id) = 0;
    virtual void wrHardOwnershipId(const OdDbObjectId& id) = 0;
    virtual void wrSoftPointerId(const OdDbObjectId& id) = 0;
    virtual void wrHardPointerId(const OdDbObjectId& id) = 0;
    void wrPoint2d(const OdGePoint2d& p)
    {
        wrDouble(p.x);
        wrDouble(p.y);
    }
    void wrPoint3d(const OdGePoint3d& p)
    {
        wrDouble(p.x);
        wrDouble(p.y);
        wrDouble(p.z);
    }
    void wrVector2d(const OdGeVector2d& v)
    {
        wrDouble(v.x);
        wrDouble(v.y);
    }
    void wrVector3d(const OdGeVector3d& v)
    {
        wrDouble(v.x);
        wrDouble(v.y);
        wrDouble(v.z);
    }
};
typedef OdSmartPtr<OdDbDwgFiler> OdDbDwgFilerPtr;

class OdDbObject;
struct OdDbFieldTable;

class OdDbDxfFiler : public OdRxObject {
public:
    enum { kEndOfFile = -9999 };
    virtual OdResult filerStatus() const = 0;
    virtual void setFilerStatus(OdResult r) = 0;
    virtual OdDb::FilerType filerType() const = 0;
    virtual OdDbDatabase* database() const = 0;

    // Reading: the group code of the next item (kEndOfFile at the end); its value is
    // then read by one rd* call.
    virtual int nextItem() = 0;
    // Gives back the item last returned by nextItem (one item of look-ahead).
    virtual void pushBackItem() = 0;
    virtual bool atEOF() = 0;
    // True at the end of the object's data (next group 0, or no more groups).
    virtual bool atEndOfObject() = 0;
    // True (and the marker consumed) when the next group is 100 with that name.
    virtual bool atSubclassData(const char* name) = 0;
    virtual std::string rdString() = 0;
    virtual bool rdBool() = 0;
    virtual int8_t rdInt8() = 0;
    virtual int16_t rdInt16() = 0;
    virtual int32_t rdInt32() = 0;
    virtual int64_t rdInt64() = 0;
    virtual double rdDouble() = 0;
    // An angle in radians, whichever unit the filer carries.
    virtual double rdAngle() = 0;
    virtual OdGePoint2d rdPoint2d() = 0;
    virtual OdGePoint3d rdPoint3d() = 0;
    virtual OdGeVector3d rdVector3d() = 0;
    virtual OdDbObjectId rdObjectId() = 0;
    virtual OdDbHandle rdHandle() = 0;
    virtual std::vector<uint8_t> rdBinaryChunk() = 0;
    // The groups of an object into the field tables of its levels (odDbReadLevels); a filer
    // whose reading calls are final binds them here without a virtual call per group.
    virtual OdResult readLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& levels);
    // The xdata groups that follow an object's own (odDbReadXData), bound the same way.
    virtual OdResult readXData(OdDbObject* obj);

    virtual void wrSubclassMarker(const char* name) = 0;
    virtual void wrString(int code, const std::string& s) = 0;
    virtual void wrName(int code, const std::string& s) { wrString(code, s); }
    virtual void wrBool(int code, bool v) = 0;
    virtual void wrInt8(int code, int8_t v) = 0;
    virtual void wrInt16(int code, int16_t v) = 0;
    virtual void wrInt32(int code, int32_t v) = 0;
    virtual void wrInt64(int code, int64_t v) = 0;
    virtual void wrDouble(int code, double v, int precision = -1) = 0;
    // An angle given in radians; a file carries degrees, an entity list radians.
    virtual void wrAngle(int code, double radians, int precision = -1) = 0;
    virtual void wrPoint2d(int code, const OdGePoint2d& p, int precision = -1) = 0;
    virtual void wrPoint3d(int code, const OdGePoint3d& p, int precision = -1) = 0;
    virtual void wrVector3d(int code, const OdGeVector3d& v, int precision = -1) = 0;
    virtual void wrObjectId(int code, const OdDbObjectId& id) = 0;
    virtual void wrHandle(int code, const OdDbHandle& h) = 0;
    virtual void wrBinaryChunk(int code, const uint8_t* data, uint32_t n) = 0;
    // Optional groups: written unless equal to the default.
    void wrInt16Opt(int code, int16_t v, int16_t def)
    {
        if (v != def) wrInt16(code, v);
    }
    void wrDoubleOpt(int code, double v, double def)
    {
        if (v != def) wrDouble(code, v);
    }
    void wrStringOpt(int code, const std::string& s)
    {
        if (!s.empty()) wrString(code, s);
    }
    void wrObjectIdOpt(int code, const OdDbObjectId& id)
    {
        if (!id.isNull()) wrObjectId(code, id);
    }
    void wrVector3dOpt(int code, const OdGeVector3d& v, const OdGeVector3d& def)
    {
        if (!v.isEqualTo(def, OdGeTol(0.0))) wrVector3d(code, v);
    }
};
typedef OdSmartPtr<OdDbDxfFiler> OdDbDxfFilerPtr;

// Binary filer over a memory buffer: copies of objects and tests of DWG layouts.
// Ids are written as handles; reading maps them through the database (and the
// id map of a deep clone when one is set).
class OdDbMemDwgFiler : public OdDbDwgFiler {
public:
    OdDbMemDwgFiler(OdDbDatabase* db = nullptr, OdDb::FilerType t = OdDb::kCopyFiler) : m_db(db), m_type(t) {}
    OdResult filerStatus() const override { return m_status; }
    void setFilerStatus(OdResult r) override { m_status = r; }
    OdDb::FilerType filerType() const override { return m_type; }
    OdDbDatabase* database() const override { return m_db; }
    void setDatabase(OdDbDatabase* db) { m_db = db; }
    // Translation of ids while reading (deep clone): old id -> new id.
    void setIdMap(const std::function<OdDbObjectId(const OdDbObjectId&)>& f) { m_map = f; }
    // The database the written handles belong to, when it is not the one read into: read
    // ids are looked up there and given to the id map (null without one).
    void setSourceDatabase(OdDbDatabase* db) { m_srcDb = db; }

    bool rdBool() override { return rdInt8() != 0; }
    int8_t rdInt8() override
    {
        int8_t v = 0;
        rd(&v, 1);
        return v;
    }
    int16_t rdInt16() override
    {
        int16_t v = 0;
        rd(&v, 2);
        return v;
    }
    int32_t rdInt32() override
    {
        int32_t v = 0;
        rd(&v, 4);
        return v;
    }
    int64_t rdInt64() override
    {
        int64_t v = 0;
        rd(&v, 8);
        return v;
    }
    double rdDouble() override
    {
        double v = 0;
        rd(&v, 8);
        return v;
    }
    std::string rdString() override;
    void rdBytes(void* buf, uint32_t n) override { rd(buf, n); }
    OdDbHandle rdDbHandle() override { return OdDbHandle(static_cast<uint64_t>(rdInt64())); }
    OdDbObjectId rdSoftOwnershipId() override { return rdId(); }
    OdDbObjectId rdHardOwnershipId() override { return rdId(); }
    OdDbObjectId rdSoftPointerId() override { return rdId(); }
    OdDbObjectId rdHardPointerId() override { return rdId(); }

    void wrBool(bool v) override { wrInt8(v ? 1 : 0); }
    void wrInt8(int8_t v) override { wr(&v, 1); }
    void wrInt16(int16_t v) override { wr(&v, 2); }
    void wrInt32(int32_t v) override { wr(&v, 4); }
    void wrInt64(int64_t v) override { wr(&v, 8); }
    void wrDouble(double v) override { wr(&v, 8); }
    void wrString(const std::string& s) override;
    void wrBytes(const void* buf, uint32_t n) override { wr(buf, n); }
    void wrDbHandle(const OdDbHandle& h) override { wrInt64(static_cast<int64_t>(h.value())); }
    void wrSoftOwnershipId(const OdDbObjectId& id) override { wrId(id); }
    void wrHardOwnershipId(const OdDbObjectId& id) override { wrId(id); }
    void wrSoftPointerId(const OdDbObjectId& id) override { wrId(id); }
    void wrHardPointerId(const OdDbObjectId& id) override { wrId(id); }

    void rewind()
    {
        m_pos = 0;
        m_status = eOk;
    }
    size_t tell() const { return m_pos; }
    void seek(size_t p) { m_pos = p <= m_buf.size() ? p : m_buf.size(); }
    size_t length() const { return m_buf.size(); }
    const std::vector<uint8_t>& buffer() const { return m_buf; }
    std::vector<uint8_t>& buffer() { return m_buf; }
    void clear()
    {
        m_buf.clear();
        m_pos = 0;
        m_status = eOk;
    }

private:
    void rd(void* p, size_t n);
    void wr(const void* p, size_t n);
    OdDbObjectId rdId();
    void wrId(const OdDbObjectId& id);
    OdDbDatabase* m_db;
    OdDb::FilerType m_type;
    OdResult m_status = eOk;
    std::vector<uint8_t> m_buf;
    size_t m_pos = 0;
    std::function<OdDbObjectId(const OdDbObjectId&)> m_map;
    OdDbDatabase* m_srcDb = nullptr;
};

// Group-coded filer over a resbuf list. Writing appends groups to a list that the
// caller takes with takeList(); reading walks a list given to it (borrowed).
// Ids travel as entity names (rlname[0] holds the id's stub), points as one group.
class OdDbResbufDxfFiler : public OdDbDxfFiler {
public:
    explicit OdDbResbufDxfFiler(OdDbDatabase* db, OdDb::FilerType t = OdDb::kBagFiler) : m_db(db), m_type(t) {}
    OdResult filerStatus() const override { return m_status; }
    void setFilerStatus(OdResult r) override { m_status = r; }
    OdDb::FilerType filerType() const override { return m_type; }
    OdDbDatabase* database() const override { return m_db; }

    // Reading.
    void setReadList(const resbuf* rb)
    {
        m_read = rb;
        m_cur = nullptr;
        m_pushed = false;
    }
    int nextItem() override;
    void pushBackItem() override
    {
        if (m_cur) m_pushed = true;
    }
    bool atEOF() override;
    bool atEndOfObject() override { return atEOF(); }
    bool atSubclassData(const char* name) override;
    std::string rdString() override;
    bool rdBool() override { return rdInt32() != 0; }
    int8_t rdInt8() override { return static_cast<int8_t>(rdInt32()); }
    int16_t rdInt16() override { return static_cast<int16_t>(rdInt32()); }
    int32_t rdInt32() override;
    int64_t rdInt64() override { return rdInt32(); }
    double rdDouble() override;
    double rdAngle() override { return rdDouble(); }
    OdGePoint2d rdPoint2d() override
    {
        OdGePoint3d p = rdPoint3d();
        return {p.x, p.y};
    }
    OdGePoint3d rdPoint3d() override;
    OdGeVector3d rdVector3d() override { return rdPoint3d().asVector(); }
    OdDbObjectId rdObjectId() override;
    OdDbHandle rdHandle() override;
    std::vector<uint8_t> rdBinaryChunk() override;
    const resbuf* current() const { return m_cur; }

    // Writing.
    void wrSubclassMarker(const char* name) override { wrString(100, name); }
    void wrString(int code, const std::string& s) override;
    void wrBool(int code, bool v) override { wrInt16(code, v ? 1 : 0); }
    void wrInt8(int code, int8_t v) override { wrInt16(code, v); }
    void wrInt16(int code, int16_t v) override;
    void wrInt32(int code, int32_t v) override;
    void wrInt64(int code, int64_t v) override { wrInt32(code, static_cast<int32_t>(v)); }
    void wrDouble(int code, double v, int precision = -1) override;
    void wrAngle(int code, double radians, int precision = -1) override { wrDouble(code, radians, precision); }
    void wrPoint2d(int code, const OdGePoint2d& p, int precision = -1) override;
    void wrPoint3d(int code, const OdGePoint3d& p, int precision = -1) override;
    void wrVector3d(int code, const OdGeVector3d& v, int precision = -1) override
    {
        wrPoint3d(code, OdGePoint3d(v.x, v.y, v.z), precision);
    }
    void wrObjectId(int code, const OdDbObjectId& id) override;
    void wrHandle(int code, const OdDbHandle& h) override { wrString(code, h.ascii()); }
    void wrBinaryChunk(int code, const uint8_t* data, uint32_t n) override;
    // The written list; the caller owns it (odutRelRb).
    resbuf* takeList() { return m_written.release(); }
    const resbuf* list() const { return m_written.get(); }

private:
    resbuf* add(int code);
    OdDbDatabase* m_db;
    OdDb::FilerType m_type;
    OdResult m_status = eOk;
    const resbuf* m_read = nullptr;
    const resbuf* m_cur = nullptr;
    bool m_pushed = false;
    OdRbList m_written;
};

// Entity names in resbufs: the handle in rlname[0] and the database in rlname[1], so
// that a stale or forged name is recognised rather than followed.
void odIdToName(const OdDbObjectId& id, int64_t name[2]);
// The id of a name; null when the database is gone or the handle unknown.
OdDbObjectId odNameToId(const int64_t name[2]);
