// Handles and object ids.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "rx/OdResult.h"

class OdDbDatabase;
class OdDbObject;

namespace OdDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum DuplicateRecordCloning { kDrcNotApplicable = 0, kDrcIgnore = 1, kDrcReplace = 2 };
enum FilerType {
    kFileFiler = 0,
    kCopyFiler = 1,
    kUndoFiler = 2,
    kBagFiler = 3,
    kIdXlateFiler = 4,
    kPageFiler = 5,
    kDeepCloneFiler = 6,
    kIdFiler = 7,
    kPurgeFiler = 8,
    kWblockCloneFiler = 9
};
enum Visibility { kVisible = 0, kInvisible = 1 };
enum LineWeight {
    kLnWt000 = 0,
    kLnWt005 = 5,
    kLnWt009 = 9,
    kLnWt013 = 13,
    kLnWt015 = 15,
    kLnWt018 = 18,
    kLnWt020 = 20,
    kLnWt025 = 25,
    kLnWt030 = 30,
    kLnWt035 = 35,
    kLnWt040 = 40,
    kLnWt050 = 50,
    kLnWt053 = 53,
    kLnWt060 = 60,
    kLnWt070 = 70,
    kLnWt080 = 80,
    kLnWt090 = 90,
    kLnWt100 = 100,
    kLnWt106 = 106,
    kLnWt120 = 120,
    kLnWt140 = 140,
    kLnWt158 = 158,
    kLnWt200 = 200,
    kLnWt211 = 211,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3
};
} // namespace OdDb

// A database handle: 64 bits, written as upper-case hexadecimal.
class OdDbHandle {
public:
    // The largest handle a database holds or gives: far below 2^64, so the counter of new
    // handles never wraps to the null handle.
    static constexpr uint64_t kMax = 0x7FFFFFFFFFFFFFFFull;
    OdDbHandle() = default;
    OdDbHandle(uint64_t v) : m_v(v) {}
    // Parses hexadecimal text of either case; bad text gives the null handle.
    explicit OdDbHandle(const char* hex) { m_v = parse(hex); }
    explicit OdDbHandle(const std::string& hex) { m_v = parse(hex.c_str()); }
    static uint64_t parse(const char* hex, bool* ok = nullptr);
    std::string ascii() const;
    bool isNull() const { return m_v == 0; }
    operator uint64_t() const { return m_v; }
    uint64_t value() const { return m_v; }
    OdDbHandle& operator++()
    {
        ++m_v;
        return *this;
    }

private:
    uint64_t m_v = 0;
};

// The database's record of one handle: created on demand, so that ids of objects
// not yet read (forward references) already exist.
struct OdDbStub {
    uint64_t handle = 0;
    OdDbDatabase* db = nullptr;
    OdDbObject* object = nullptr; // holds one reference
};

class OdDbObjectId {
public:
    OdDbObjectId() = default;
    explicit OdDbObjectId(OdDbStub* s) : m_stub(s) {}
    static const OdDbObjectId kNull;
    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    // Not null and an object is behind it.
    bool isValid() const { return m_stub && m_stub->object; }
    bool isErased() const;
    bool isEffectivelyErased() const { return isErased(); }
    OdDbHandle handle() const { return m_stub ? OdDbHandle(m_stub->handle) : OdDbHandle(); }
    OdDbDatabase* database() const { return m_stub ? m_stub->db : nullptr; }
    OdDbStub* stub() const { return m_stub; }
    OdDbObject* rawObject() const { return m_stub ? m_stub->object : nullptr; }
    // Same as odOpenObject.
    OdResult openObject(OdDbObject*& obj, OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
    bool operator==(const OdDbObjectId& o) const { return m_stub == o.m_stub; }
    bool operator!=(const OdDbObjectId& o) const { return m_stub != o.m_stub; }
    bool operator<(const OdDbObjectId& o) const { return handle().value() < o.handle().value(); }
    explicit operator bool() const { return m_stub != nullptr; }

private:
    OdDbStub* m_stub = nullptr;
};
inline const OdDbObjectId OdDbObjectId::kNull;

template <>
struct std::hash<OdDbObjectId> {
    size_t operator()(const OdDbObjectId& id) const noexcept { return std::hash<const void*>()(id.stub()); }
};
