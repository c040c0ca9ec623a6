// Reading extended data (-3 / 1001 groups) straight into an object's packed form, for any group
// filer. A filer whose reading calls are final instantiates it for itself
// (OdDbDxfFiler::readXData), so the calls per group are bound directly.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/resbuf.h"

// Extended data of one application, encoded compactly: per group its code less 1000 in one
// byte and its value.
struct OdDbXApp {
    std::string app;
    std::vector<uint8_t> data;
};
// What one reading needs between objects: the applications' buffers keep their memory.
struct OdDbXDataScratch {
    std::vector<OdDbXApp> apps;
    std::string name;
    std::string value;
};
// The calling thread's scratch.
OdDbXDataScratch& odDbXDataScratch();

// Applications a reading has found or registered, by the bytes of the name as the file gives
// it: a drawing names its few applications on every entity. An entry serves while its record is
// live in the database's APPID table under that name.
class OdDbXDataAppCache {
public:
    bool has(OdDbDatabase* db, std::string_view name) const
    {
        for (const Entry& e : m_e)
            if (e.db == db && e.name == name && live(db, e)) return true;
        return false;
    }
    void put(OdDbDatabase* db, std::string_view name, const OdDbObjectId& id)
    {
        Entry& e = m_e[m_next++ % kSize];
        e.db = db;
        e.name.assign(name);
        e.id = id;
        e.table = db->getRegAppTableId();
        e.record = odrxCastPtr<OdDbRegAppTableRecord>(id.rawObject());
        e.recordName = e.record ? e.record->m_name : std::string();
    }

private:
    struct Entry {
        OdDbDatabase* db = nullptr;
        std::string name;
        std::string recordName; // as the record spelt it: renaming it ends the entry
        OdDbObjectId id, table;
        const OdDbSymbolTableRecord* record = nullptr;
    };
    static bool live(OdDbDatabase* db, const Entry& e)
    {
        if (!e.record || e.table != db->getRegAppTableId() || e.id.rawObject() != e.record || e.id.isErased())
            return false;
        return e.record->ownerId() == e.table && e.record->m_name == e.recordName;
    }
    static constexpr unsigned kSize = 4;
    Entry m_e[kSize];
    unsigned m_next = 0;
};

namespace oddbxd {
inline void putBytes(std::vector<uint8_t>& d, const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    d.insert(d.end(), b, b + n);
}
template <class T>
inline void put(std::vector<uint8_t>& d, T v)
{
    putBytes(d, &v, sizeof v);
}
// A group of a fixed-size value: its code and the value's bytes at once.
template <class... T>
inline void putGroup(std::vector<uint8_t>& d, int code, T... v)
{
    uint8_t g[1 + (sizeof(T) + ... + 0)];
    g[0] = static_cast<uint8_t>(code - 1000);
    size_t at = 1;
    ((std::memcpy(g + at, &v, sizeof v), at += sizeof v), ...);
    putBytes(d, g, sizeof g);
}
// Lengths take one byte below 128.
inline void putVar(std::vector<uint8_t>& d, uint32_t v)
{
    while (v >= 0x80) {
        d.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    d.push_back(static_cast<uint8_t>(v));
}
// The current value as rdString gives it, without a copy when the filer can tell it is plain.
template <class Filer>
inline std::string_view text(Filer* f, std::string& held)
{
    std::string_view v;
    if constexpr (requires { f->plainValue(v); })
        if (f->plainValue(v)) return v;
    held = f->rdString();
    return held;
}
} // namespace oddbxd

// The groups are checked as setXData checks a list; applications missing from the table are
// registered, as a reader does. Reading stops before the first group that is not xdata.
template <class Filer>
OdResult odDbReadXData(OdDbObject* obj, Filer* f, OdDbXDataAppCache* cache)
{
    using namespace oddbxd;
    obj->assertWriteEnabled();
    OdDbDatabase* db = obj->database();
    OdDbXDataScratch& s = odDbXDataScratch();
    std::vector<OdDbXApp>& apps = s.apps;
    size_t used = obj->dbHasExtra() ? obj->dbUnpackXData(apps) : 0;
    OdDbXApp* cur = nullptr;
    bool any = false;
    int depth = 0;
    OdResult bad = eOk;
    for (;;) {
        int code = f->nextItem();
        if (code == OdDbDxfFiler::kEndOfFile) break;
        if (code == -3) {
            f->rdInt16();
            continue;
        }
        // Extended data begins with an application name.
        if (code < 1000 || code > 1071 || (!any && code != 1001)) {
            f->pushBackItem();
            break;
        }
        any = true;
        if (code == 1001) {
            if (depth != 0) bad = eInvalidXData;
            std::string_view name = text(f, s.value);
            if (name.empty()) {
                bad = eInvalidXData;
                cur = nullptr;
                continue;
            }
            if (db && !(cache && cache->has(db, name))) {
                s.name.assign(name);
                OdDbObjectId id = db->getRegAppId(s.name);
                if (id.isNull()) id = db->registerApp(s.name);
                if (id.isNull())
                    bad = eRegappIdNotFound;
                else if (cache)
                    cache->put(db, name, id);
            }
            auto end = apps.begin() + static_cast<std::ptrdiff_t>(used);
            bool held = false;
            auto it = std::find_if(apps.begin(), end, [&](const OdDbXApp& x) {
                if (x.app == name) return true;
                if (!held) s.name.assign(name);
                held = true;
                return odEqualNoCase(x.app, s.name);
            });
            if (it != end) {
                it->data.clear();
                cur = &*it;
            } else {
                if (used == apps.size()) apps.emplace_back();
                cur = &apps[used++];
                // The slot most often held this application for the object before.
                if (cur->app != name) cur->app.assign(name);
                cur->data.clear();
            }
            continue;
        }
        if (!cur) continue;
        std::vector<uint8_t>& d = cur->data;
        switch (odGroupValueKind(code)) {
        case kRbReal:
            putGroup(d, code, f->rdDouble());
            break;
        case kRbPoint: {
            OdGePoint3d p = f->rdPoint3d();
            putGroup(d, code, p.x, p.y, p.z);
            break;
        }
        case kRbShort:
            putGroup(d, code, f->rdInt16());
            break;
        case kRbLong:
            putGroup(d, code, static_cast<decltype(resbuf{}.resval.rlong)>(f->rdInt32()));
            break;
        case kRbBinary: {
            d.push_back(static_cast<uint8_t>(code - 1000));
            auto b = f->rdBinaryChunk();
            uint16_t n = static_cast<uint16_t>(std::min<size_t>(b.size(), 32767));
            putVar(d, n);
            putBytes(d, b.data(), n);
            break;
        }
        default: {
            d.push_back(static_cast<uint8_t>(code - 1000));
            std::string_view v = text(f, s.value);
            if (code == 1002) {
                if (v == "{")
                    ++depth;
                else if (v == "}" && depth > 0)
                    --depth;
                else
                    bad = eInvalidXData;
            }
            putVar(d, static_cast<uint32_t>(v.size()));
            putBytes(d, v.data(), v.size());
            break;
        }
        }
    }
    if (depth != 0) bad = eInvalidXData;
    if (bad != eOk) return bad;
    if (!any) return eOk;
    // An application named without groups has none.
    obj->dbPackXData(apps, used);
    return eOk;
}
