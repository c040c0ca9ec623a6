// Reading groups into the field tables, for any group filer. A filer whose reading calls are
// final instantiates it for itself (OdDbDxfFiler::readLevels), so the calls per group are
// bound directly; the others read through the interface.
#pragma once
#include <cstdint>
#include <cstring>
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
// The hooks of the table that may take a group of the code (kOdDbReadStart for the start), in
// table order.
inline const std::vector<const OdDbField*>& hooksFor(const OdDbFieldTable& t, int code)
{
    if (!t.plainAt) findPlainIndexing(t, 0);
    if (code >= kFirstCode && code <= kLastCode) return t.hookLists[t.hooksAt[code - kFirstCode]];
    return t.hookLists[code == kOdDbReadStart ? t.hooksAtStart : t.hooksElsewhere];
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

// What a group of the code does while the level cur is current (-1 none yet): a plain field,
// or else the hooks to try in turn (none: the group is skipped).
struct Choice {
    const OdDbField* plain;
};
Choice choose(const std::vector<const OdDbFieldTable*>& L, int cur, int code, std::vector<const OdDbField*>& hooks);
// The plan of the levels (built on first use), null for levels no plan holds; and its actions
// while cur is current.
OdDbLevelsPlan* findPlan(const std::vector<const OdDbFieldTable*>& L);
int16_t* buildActions(OdDbLevelsPlan& p, int cur);
int16_t resolveAction(OdDbLevelsPlan& p, const std::vector<const OdDbFieldTable*>& L, int cur, int code);
inline bool planFits(const OdDbLevelsPlan& p, const std::vector<const OdDbFieldTable*>& L)
{
    if (p.n != L.size()) return false;
    for (size_t k = 0; k < p.n; ++k)
        if (p.tables[k] != L[k] || p.serials[k] != L[k]->serial) return false;
    return true;
}
inline OdDbLevelsPlan* planFor(const std::vector<const OdDbFieldTable*>& L)
{
    if (L.empty()) return nullptr;
    const auto& plans = L.back()->plans;
    if (!plans.empty() && planFits(*plans.front(), L)) return plans.front().get();
    return findPlan(L);
}
inline int16_t* planActions(OdDbLevelsPlan& p, int cur)
{
    if (int16_t* at = p.at[cur + 1].get()) return at;
    return buildActions(p, cur);
}
// What a group of the code does while cur is current (see OdDbLevelsPlan::at).
inline int16_t planAction(OdDbLevelsPlan& p, int16_t* at, const std::vector<const OdDbFieldTable*>& L, int cur, int code)
{
    const int16_t a = at[code - kFirstCode];
    return a != kOdDbUnresolved ? a : resolveAction(p, L, cur, code);
}

// A group the plan does not index: chosen as the plan would be.
template <class Filer>
void readUnplanned(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& L, int cur, int code, Filer* f)
{
    std::vector<const OdDbField*> hooks;
    if (const OdDbField* fd = choose(L, cur, code, hooks).plain) {
        readField(obj, *fd, f);
        return;
    }
    for (const OdDbField* h : hooks)
        if (h->hookIn(obj, f, code)) return;
}

// Short texts compared in place (a library call costs more than a marker's few words).
inline bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    const char *p = a.data(), *q = b.data();
    size_t n = a.size();
    for (; n >= 8; p += 8, q += 8, n -= 8) {
        uint64_t x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y) return false;
    }
    for (; n > 0; ++p, ++q, --n)
        if (*p != *q) return false;
    return true;
}

// The level whose subclass marker the text is, looked for after the current one first; -1 none.
inline int levelNamed(const std::vector<const OdDbFieldTable*>& L, int cur, std::string_view s)
{
    const int n = static_cast<int>(L.size());
    auto same = [&](int k) { return L[k]->subclass && sameText(L[k]->subclassName, s); };
    for (int k = cur + 1; k < n; ++k)
        if (same(k)) return k;
    for (int k = 0; k <= cur && k < n; ++k)
        if (same(k)) return k;
    return -1;
}

// The level of the current group's marker. Markers are plain text, which rdString gives as it
// is: a value that is one needs no conversion.
template <class Filer>
int markerLevel(const std::vector<const OdDbFieldTable*>& L, int cur, Filer* f)
{
    if constexpr (requires { f->currentValue(); }) {
        const int j = levelNamed(L, cur, f->currentValue());
        if (j >= 0) return j;
    }
    std::string owned;
    return levelNamed(L, cur, valueText(f, owned));
}

template <class Filer>
OdResult readLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& L, Filer* f)
{
    int cur = -1;
    OdDbLevelsPlan* plan = planFor(L);
    if (plan) {
        for (const OdDbField* h : plan->startHooks) h->hookIn(obj, f, kOdDbReadStart);
    } else {
        for (const OdDbFieldTable* t : L)
            for (const OdDbField* h : hooksFor(*t, kOdDbReadStart)) h->hookIn(obj, f, kOdDbReadStart);
    }
    int16_t* at = plan ? planActions(*plan, cur) : nullptr;
    for (;;) {
        int code = f->nextItem();
        if (code == OdDbDxfFiler::kEndOfFile) break;
        if (code == 0 || code == -3 || code == 1001) {
            f->pushBackItem();
            break;
        }
        if (code == 100) {
            const int j = markerLevel(L, cur, f);
            if (j >= 0 && j != cur) {
                cur = j;
                if (plan) at = planActions(*plan, cur);
            }
            continue;
        }
        if (!at || code < kFirstCode || code > kLastCode) {
            readUnplanned(obj, L, cur, code, f);
            continue;
        }
        const int16_t a = planAction(*plan, at, L, cur, code);
        if (a > 0) {
            readField(obj, *plan->plain[static_cast<size_t>(a - 1)], f);
        } else if (a < 0) {
            // A hook may read another object, whose plan may gain lists meanwhile.
            const std::vector<const OdDbField*>& hooks = plan->hookLists[static_cast<size_t>(-a)];
            for (const OdDbField *const *h = hooks.data(), *const *e = h + hooks.size(); h != e; ++h)
                if ((*h)->hookIn(obj, f, code)) break;
        }
    }
    return f->filerStatus();
}
} // namespace oddbfld
