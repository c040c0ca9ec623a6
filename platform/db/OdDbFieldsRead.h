// Reading groups into the field tables, for any group filer. A filer whose reading calls are
// final instantiates it for itself (OdDbDxfFiler::readLevels), so the calls per group are
// bound directly; the others read through the interface.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbFields.h"

namespace oddbfld {
// Group codes a file can carry; others (entity lists' own) are looked up field by field.
constexpr int kFirstCode = -5, kLastCode = 1071;

// The first plain field of the code: builds the table's index on its first use.
const OdDbField* findPlainIndexing(const OdDbFieldTable& t, int code);
inline const OdDbField* findPlain(const OdDbFieldTable& t, int code)
{
    if (code < kFirstCode || code > kLastCode || !t.plainAt) return findPlainIndexing(t, code);
    const int16_t i = t.plainAt[code - kFirstCode];
    return i < 0 ? nullptr : &t.fields[static_cast<size_t>(i)];
}
// Whether a hook of the table may take a group (known once the index is built).
inline bool hasHooksIn(const OdDbFieldTable& t)
{
    if (!t.plainAt) findPlainIndexing(t, 0);
    return t.hooksIn;
}

// The kinds both filers read alike; false for those each reads its own way.
template <class Filer>
inline bool readPlainValue(void* m, OdFk kind, Filer* f)
{
    switch (kind) {
    case OdFk::Int8:
        *static_cast<int8_t*>(m) = f->rdInt8();
        return true;
    case OdFk::Int16:
    case OdFk::Int16Ex:
        *static_cast<int16_t*>(m) = f->rdInt16();
        return true;
    case OdFk::Int32:
        *static_cast<int32_t*>(m) = f->rdInt32();
        return true;
    case OdFk::Bool:
        *static_cast<bool*>(m) = f->rdBool();
        return true;
    case OdFk::Double:
        *static_cast<double*>(m) = f->rdDouble();
        return true;
    case OdFk::Point2d:
        *static_cast<OdGePoint2d*>(m) = f->rdPoint2d();
        return true;
    case OdFk::Point3d:
        *static_cast<OdGePoint3d*>(m) = f->rdPoint3d();
        return true;
    case OdFk::Vector3d:
        *static_cast<OdGeVector3d*>(m) = f->rdVector3d();
        return true;
    case OdFk::String:
        *static_cast<std::string*>(m) = f->rdString();
        return true;
    default:
        return false;
    }
}

// Angles, ids and record names (odDbReadField).
void readOtherValue(OdDbObject* obj, const OdDbField& fd, void* m, OdDbDxfFiler* f);

template <class Filer>
inline void readField(OdDbObject* obj, const OdDbField& fd, Filer* f)
{
    void* m = fd.member(obj);
    if (!readPlainValue(m, fd.kind, f)) readOtherValue(obj, fd, m, f);
}

// The current group's text as rdString gives it; a filer may hand its own text over in place
// (plainValue) when that is what rdString would give.
template <class Filer>
inline std::string_view valueText(Filer* f, std::string& owned)
{
    if constexpr (requires(std::string_view v) { f->plainValue(v); }) {
        std::string_view v;
        if (f->plainValue(v)) return v;
    }
    owned = f->rdString();
    return owned;
}

template <class Filer>
OdResult readLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& L, Filer* f)
{
    int cur = -1;
    const int n = static_cast<int>(L.size());
    for (const OdDbFieldTable* t : L)
        for (const OdDbField& h : t->fields)
            if (h.kind == OdFk::Hook && h.hookIn) h.hookIn(obj, f, kOdDbReadStart);
    for (;;) {
        int code = f->nextItem();
        if (code == OdDbDxfFiler::kEndOfFile) break;
        if (code == 0 || code == -3 || code == 1001) {
            f->pushBackItem();
            break;
        }
        if (code == 100) {
            std::string owned;
            const std::string_view s = valueText(f, owned);
            int j = -1;
            for (int k = cur + 1; k < n && j < 0; ++k)
                if (L[k]->subclass && s == L[k]->subclassName) j = k;
            for (int k = 0; k <= cur && k < n && j < 0; ++k)
                if (L[k]->subclass && s == L[k]->subclassName) j = k;
            if (j >= 0) cur = j;
            continue;
        }
        const OdDbField* fd = cur >= 0 ? findPlain(*L[cur], code) : nullptr;
        for (int k = n - 1; k >= 0 && !fd; --k)
            if (k != cur) fd = findPlain(*L[k], code);
        if (fd) {
            readField(obj, *fd, f);
            continue;
        }
        bool taken = false;
        for (int pass = 0; pass < 2 && !taken; ++pass)
            for (int k = n - 1; k >= 0 && !taken; --k) {
                if ((pass == 0) != (k == cur) || !hasHooksIn(*L[k])) continue;
                for (const OdDbField& h : L[k]->fields)
                    if (h.kind == OdFk::Hook && h.hookIn && h.hookIn(obj, f, code)) {
                        taken = true;
                        break;
                    }
            }
    }
    return f->filerStatus();
}
} // namespace oddbfld
