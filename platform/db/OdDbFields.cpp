/*
 * Moves object data between members and filers by walking tables of field descriptions, so that
 * one table serves DXF files, entity lists and binary data. DXF groups are found by code, through
 * an index each table builds on first use; binary values have no codes and depend on the table
 * order alone. Parts that do not fit a single field go through hooks. For classes of several
 * levels, the answer for each code and current level is worked out once and kept in a plan stored
 * on the last table. Indexes and plans point into the tables' fields, which must therefore stay
 * unchanged once reading has begun.
 */
#include "db/OdDbFields.h"
#include "db/OdDbFieldsRead.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"

namespace {
constexpr double kRadToDeg = 180.0 / OdaPI;

// A number that names none of the five tables gives a null id.
OdDbObjectId tableOf(OdDbDatabase* db, int t)
{
    switch (t) {
    case kTblLayer:
        return db->getLayerTableId();
    case kTblLinetype:
        return db->getLinetypeTableId();
    case kTblStyle:
        return db->getTextStyleTableId();
    case kTblDimStyle:
        return db->getDimStyleTableId();
    case kTblBlock:
        return db->getBlockTableId();
    default:
        return OdDbObjectId();
    }
}

// A null id, or an object that is no symbol table record, gives an empty name. recordNamed turns
// an empty name back into a null id, so an unset reference survives the round trip.
std::string recordName(const OdDbObjectId& id)
{
    OdDbObject* o = id.rawObject();
    if (!o) return std::string();
    auto* r = odrxCastPtr<OdDbSymbolTableRecord>(o);
    return r ? r->m_name : std::string();
}

// Decides whether an optional field may be left out. Strings and ids count as default when empty
// or null and do not look at def, because for a Name field def[0] holds the table number. Int16Ex
// reaches the last case and is therefore written even when flagged optional.
bool isDefault(const OdDbField& fd, void* m)
{
    switch (fd.kind) {
    case OdFk::Int8:
        return *static_cast<int8_t*>(m) == static_cast<int8_t>(fd.def[0]);
    case OdFk::Int16:
        return *static_cast<int16_t*>(m) == static_cast<int16_t>(fd.def[0]);
    case OdFk::Int32:
        return *static_cast<int32_t*>(m) == static_cast<int32_t>(fd.def[0]);
    case OdFk::Bool:
        return *static_cast<bool*>(m) == (fd.def[0] != 0);
    case OdFk::Double:
    case OdFk::Angle:
        return *static_cast<double*>(m) == fd.def[0];
    case OdFk::Point2d: {
        auto* p = static_cast<OdGePoint2d*>(m);
        return p->x == fd.def[0] && p->y == fd.def[1];
    }
    case OdFk::Point3d: {
        auto* p = static_cast<OdGePoint3d*>(m);
        return p->x == fd.def[0] && p->y == fd.def[1] && p->z == fd.def[2];
    }
    case OdFk::Vector3d: {
        auto* p = static_cast<OdGeVector3d*>(m);
        // Directions are compared with a small tolerance, so that rounding left by a computation
        // does not force out a normal that is in effect the default.
        return std::fabs(p->x - fd.def[0]) < 1e-12 && std::fabs(p->y - fd.def[1]) < 1e-12 &&
               std::fabs(p->z - fd.def[2]) < 1e-12;
    }
    case OdFk::String:
        return static_cast<std::string*>(m)->empty();
    case OdFk::Id:
    case OdFk::Name:
        return static_cast<OdDbObjectId*>(m)->isNull();
    default:
        return false;
    }
}
} // namespace

void odDbWriteFields(const OdDbObject* obj, const OdDbFieldTable& t, OdDbDxfFiler* f)
{
    // The bag filer carries entity lists; the other filer types count as files for the flags
    // below.
    bool bag = f->filerType() == OdDb::kBagFiler;
    if (t.subclass) f->wrSubclassMarker(t.subclass);
    // The member accessors take a non-const object, hence the cast.
    OdDbObject* o = const_cast<OdDbObject*>(obj);
    for (const OdDbField& fd : t.fields) {
        // Hooks come before the flag tests, so flags have no effect on them; a hook without a
        // writer is passed over.
        if (fd.kind == OdFk::Hook) {
            if (fd.hookOut) fd.hookOut(obj, f);
            continue;
        }
        if ((fd.flags & kFfFileOnly) && bag) continue;
        if ((fd.flags & kFfListOnly) && !bag) continue;
        if (fd.flags & kFfNoDxfWrite) continue;
        void* m = fd.member(o);
        if ((fd.flags & kFfOptional) && isDefault(fd, m)) continue;
        int c = fd.code;
        switch (fd.kind) {
        case OdFk::Int8:
            f->wrInt16(c, *static_cast<int8_t*>(m));
            break;
        case OdFk::Int16:
        case OdFk::Int16Ex:
            f->wrInt16(c, *static_cast<int16_t*>(m));
            break;
        case OdFk::Int32:
            f->wrInt32(c, *static_cast<int32_t*>(m));
            break;
        case OdFk::Bool:
            f->wrBool(c, *static_cast<bool*>(m));
            break;
        case OdFk::Double:
            f->wrDouble(c, *static_cast<double*>(m));
            break;
        case OdFk::Angle:
            f->wrAngle(c, *static_cast<double*>(m));
            break;
        case OdFk::Point2d:
            f->wrPoint2d(c, *static_cast<OdGePoint2d*>(m));
            break;
        case OdFk::Point3d:
            f->wrPoint3d(c, *static_cast<OdGePoint3d*>(m));
            break;
        case OdFk::Vector3d:
            f->wrVector3d(c, *static_cast<OdGeVector3d*>(m));
            break;
        case OdFk::String:
            f->wrString(c, *static_cast<std::string*>(m));
            break;
        case OdFk::Id:
            f->wrObjectId(c, *static_cast<OdDbObjectId*>(m));
            break;
        case OdFk::Name:
            f->wrString(c, recordName(*static_cast<OdDbObjectId*>(m)));
            break;
        case OdFk::Hook:
            break;
        }
    }
}


// Looks the name up in the table given by def[0], preferring the filer's database to the object's.
// A layer that is missing is created, while a missing name of another table gives a null id.
OdDbObjectId oddbfld::recordNamed(OdDbObject* obj, const OdDbField& fd, std::string_view name, OdDbDxfFiler* f)
{
    OdDbDatabase* db = f->database() ? f->database() : obj->database();
    if (!db || name.empty()) return OdDbObjectId();
    const int tbl = static_cast<int>(fd.def[0]);
    OdDbObjectId id = db->recordIdByName(tableOf(db, tbl), name);
    if (id.isNull() && tbl == kTblLayer) id = db->getOrCreateLayer(std::string(name));
    return id;
}

// Handles the kinds that need the filer's conversion or a name look-up. The member m points to
// must have the type that belongs to fd.kind, as the casts are not checked.
void oddbfld::readOtherValue(OdDbObject* obj, const OdDbField& fd, void* m, OdDbDxfFiler* f)
{
    switch (fd.kind) {
    case OdFk::Angle:
        *static_cast<double*>(m) = f->rdAngle();
        break;
    case OdFk::Id:
        *static_cast<OdDbObjectId*>(m) = f->rdObjectId();
        break;
    case OdFk::Name:
        *static_cast<OdDbObjectId*>(m) = recordNamed(obj, fd, f->rdString(), f);
        break;
    default:
        break;
    }
}

void odDbReadField(OdDbObject* obj, const OdDbField& fd, OdDbDxfFiler* f) { oddbfld::readField(obj, fd, f); }

namespace {
// Plain search in table order, used for codes outside the index. When two readable fields share a
// code, the first one wins.
const OdDbField* scanPlain(const OdDbFieldTable& t, int code)
{
    for (const OdDbField& fd : t.fields)
        if (fd.kind != OdFk::Hook && fd.code == code && !(fd.flags & kFfNoRead)) return &fd;
    return nullptr;
}
} // namespace

namespace {
bool mayTake(const OdDbField& h, int code)
{
    // A hook that declares no codes has to be asked about each one.
    if (!h.inCodes) return true;
    for (const int16_t* c = h.inCodes; *c != kOdDbCodesEnd; ++c)
        if (*c == code) return true;
    return false;
}

// The table's hooks that may take a group of the code, as an index into its lists: equal lists
// are kept once.
uint16_t hookListFor(const OdDbFieldTable& t, const std::vector<const OdDbField*>& hooks, bool (*takes)(const OdDbField&, int), int code)
{
    // The hooks keep their table order, so equal sets compare equal. With hook A taking only 10
    // and hook B taking anything, code 10 gets {A, B} and the other codes share the one list {B}.
    std::vector<const OdDbField*> l;
    for (const OdDbField* h : hooks)
        if (takes(*h, code)) l.push_back(h);
    for (size_t i = 0; i < t.hookLists.size(); ++i)
        if (t.hookLists[i] == l) return static_cast<uint16_t>(i);
    // Each list is the hooks of one set of declared codes: far fewer than 2^16 of them.
    t.hookLists.push_back(std::move(l));
    return static_cast<uint16_t>(t.hookLists.size() - 1);
}

// Codes outside the index: every hook that declares no codes or one outside it.
bool takesElsewhere(const OdDbField& h, int)
{
    if (!h.inCodes) return true;
    for (const int16_t* c = h.inCodes; *c != kOdDbCodesEnd; ++c)
        if (*c != kOdDbReadStart && (*c < oddbfld::kFirstCode || *c > oddbfld::kLastCode)) return true;
    // Declaring only indexed codes or the read start does not put a hook in this list, since the
    // start is a call and not a group.
    return false;
}
} // namespace

// The first plain field of the code, as scanPlain finds it, from the table's index.
const OdDbField* oddbfld::findPlainIndexing(const OdDbFieldTable& t, int code)
{
    // plainAt doubles as the sign that the index is built, which is why it is set last: a build
    // cut short by an exception is started again by the next call.
    if (!t.plainAt) {
        constexpr int kCodes = kLastCode - kFirstCode + 1;
        auto at = std::make_unique<int16_t[]>(kCodes);
        for (int c = kFirstCode; c <= kLastCode; ++c) at[c - kFirstCode] = -1;
        std::vector<const OdDbField*> hooks;
        // Goes backwards so that the first field of a code wins, as in scanPlain: if fields 0 and
        // 3 both have code 40, the entry is set to 3 and then overwritten with 0.
        for (size_t i = t.fields.size(); i-- > 0;) {
            const OdDbField& fd = t.fields[i];
            if (fd.kind != OdFk::Hook && !(fd.flags & kFfNoRead) && fd.code >= kFirstCode && fd.code <= kLastCode)
                at[fd.code - kFirstCode] = static_cast<int16_t>(i);
        }
        for (const OdDbField& fd : t.fields)
            if (fd.kind == OdFk::Hook && fd.hookIn) hooks.push_back(&fd);
        // Puts the empty list at index 0, so codes without hooks get 0.
        t.hookLists.assign(1, {});
        auto hooksAt = std::make_unique<uint16_t[]>(kCodes);
        for (int c = kFirstCode; c <= kLastCode; ++c) hooksAt[c - kFirstCode] = hookListFor(t, hooks, mayTake, c);
        t.hooksAtStart = hookListFor(t, hooks, mayTake, kOdDbReadStart);
        t.hooksElsewhere = hookListFor(t, hooks, takesElsewhere, 0);
        t.hooksAt = std::move(hooksAt);
        t.plainAt = std::move(at);
    }
    if (code < kFirstCode || code > kLastCode) return scanPlain(t, code);
    return findPlain(t, code);
}

OdDbFieldTable::OdDbFieldTable(const char* sub, std::vector<OdDbField> f)
    : subclass(sub), subclassName(sub ? sub : ""), fields(std::move(f)), serial([] {
          // Counts up from 1 over all tables, so 0 never belongs to a table. The counter is
          // atomic, so tables made on different threads still get different numbers.
          static std::atomic<uint64_t> next{0};
          return ++next;
      }())
{
}

// Finds who handles a code while level cur is current; -1 means no level is. Plain fields are
// tried first, in the current level and then from the last level to the first: with three levels
// and cur = 1 the order is 1, 2, 0. Hooks are collected only when no level has a plain field for
// the code, so a plain field of another level beats a hook of the current one.
oddbfld::Choice oddbfld::choose(const std::vector<const OdDbFieldTable*>& L, int cur, int code, std::vector<const OdDbField*>& hooks)
{
    const int n = static_cast<int>(L.size());
    hooks.clear();
    const OdDbField* fd = cur >= 0 ? findPlain(*L[cur], code) : nullptr;
    for (int k = n - 1; k >= 0 && !fd; --k)
        if (k != cur) fd = findPlain(*L[k], code);
    if (fd) return {fd};
    // The current level's hooks first, then the other levels' (last first).
    if (cur >= 0)
        for (const OdDbField* h : hooksFor(*L[cur], code)) hooks.push_back(h);
    for (int k = n - 1; k >= 0; --k)
        if (k != cur)
            for (const OdDbField* h : hooksFor(*L[k], code)) hooks.push_back(h);
    return {nullptr};
}

// Returns the plan kept for exactly these levels, or makes one. The result is null for no levels
// or more than kMaxLevels, and the caller must then do without a plan.
OdDbLevelsPlan* oddbfld::findPlan(const std::vector<const OdDbFieldTable*>& L)
{
    const size_t n = L.size();
    if (n == 0 || n > OdDbLevelsPlan::kMaxLevels) return nullptr;
    const OdDbFieldTable& last = *L[n - 1];
    // Plans hang on the last level's table, so only class chains ending in the same table are
    // compared here.
    for (const auto& p : last.plans)
        if (planFits(*p, L)) return p.get();
    auto p = std::make_unique<OdDbLevelsPlan>();
    p->n = n;
    for (size_t k = 0; k < n; ++k) {
        p->tables[k] = L[k];
        p->serials[k] = L[k]->serial;
        for (const OdDbField* h : hooksFor(*L[k], kOdDbReadStart)) p->startHooks.push_back(h);
    }
    // Index 0 stays unused for real lists, because an action of 0 already means that nothing takes
    // the code.
    p->hookLists.assign(1, {});
    last.plans.push_back(std::move(p));
    // The vector holds pointers, so a plan keeps its address when further plans are added.
    return last.plans.back().get();
}

int16_t* oddbfld::buildActions(OdDbLevelsPlan& p, int cur)
{
    // Shifted by one so that cur = -1, no current level, uses slot 0.
    std::unique_ptr<int16_t[]>& at = p.at[cur + 1];
    constexpr int kCodes = kLastCode - kFirstCode + 1;
    at = std::make_unique<int16_t[]>(kCodes);
    std::fill(at.get(), at.get() + kCodes, kOdDbUnresolved);
    return at.get();
}

// Works out the action for one code and stores it, so the search runs once per code and current
// level. The first plain field gets 0 + 1 = 1, the first hook list, at index 1, gets -1, and 0
// means the group is skipped. Needs buildActions to have run for cur, and a code from kFirstCode
// to kLastCode.
int16_t oddbfld::resolveAction(OdDbLevelsPlan& p, const std::vector<const OdDbFieldTable*>& L, int cur, int code)
{
    std::vector<const OdDbField*> hooks;
    int16_t act = 0;
    if (const OdDbField* fd = choose(L, cur, code, hooks).plain) {
        size_t i = std::find(p.plain.begin(), p.plain.end(), fd) - p.plain.begin();
        if (i == p.plain.size()) p.plain.push_back(fd);
        act = static_cast<int16_t>(i + 1);
    } else if (!hooks.empty()) {
        size_t i = std::find(p.hookLists.begin(), p.hookLists.end(), hooks) - p.hookLists.begin();
        if (i == p.hookLists.size()) p.hookLists.push_back(hooks);
        act = static_cast<int16_t>(-static_cast<int>(i));
    }
    p.at[cur + 1][code - kFirstCode] = act;
    return act;
}

OdResult odDbReadFields(OdDbObject* obj, const OdDbFieldTable& t, OdDbDxfFiler* f)
{
    if (t.subclass && !f->atSubclassData(t.subclass)) {
        // Entity lists may leave markers out; files may not.
        if (f->filerType() != OdDb::kBagFiler) return eOk;
    }
    // Lets hooks clear what they are about to collect. This comes after the marker test, so a file
    // without this level's marker leaves the object's values alone.
    for (const OdDbField* h : oddbfld::hooksFor(t, kOdDbReadStart)) h->hookIn(obj, f, kOdDbReadStart);
    for (;;) {
        int code = f->nextItem();
        if (code == OdDbDxfFiler::kEndOfFile) break;
        // A new object, the next subclass marker or extended data ends the level. The group is
        // pushed back because the next reader needs to see it.
        if (code == 0 || code == 100 || code == -3 || code == 1001) {
            f->pushBackItem();
            break;
        }
        // A plain field takes precedence over hooks; after that the hooks are asked in table order
        // until one accepts the group.
        if (const OdDbField* fd = oddbfld::findPlain(t, code)) {
            odDbReadField(obj, *fd, f);
            continue;
        }
        // Unknown groups are skipped.
        for (const OdDbField* h : oddbfld::hooksFor(t, code))
            if (h->hookIn(obj, f, code)) break;
    }
    return f->filerStatus();
}

// Values are written without codes, so the reader knows them only by position. Defaults are
// therefore written too, and of the flags only kFfListOnly counts. A change to the order or kind
// of the fields changes the binary layout.
void odDbWriteFieldsDwg(const OdDbObject* obj, const OdDbFieldTable& t, OdDbDwgFiler* f)
{
    OdDbObject* o = const_cast<OdDbObject*>(obj);
    for (const OdDbField& fd : t.fields) {
        if (fd.kind == OdFk::Hook) {
            if (fd.hookDwgOut) fd.hookDwgOut(obj, f);
            continue;
        }
        // odDbReadFieldsDwg skips the same fields; both tests must agree or the values after them
        // would shift.
        if (fd.flags & kFfListOnly) continue;
        void* m = fd.member(o);
        switch (fd.kind) {
        case OdFk::Int8:
            f->wrInt8(*static_cast<int8_t*>(m));
            break;
        case OdFk::Int16:
        case OdFk::Int16Ex:
            f->wrInt16(*static_cast<int16_t*>(m));
            break;
        case OdFk::Int32:
            f->wrInt32(*static_cast<int32_t*>(m));
            break;
        case OdFk::Bool:
            f->wrBool(*static_cast<bool*>(m));
            break;
        case OdFk::Double:
        case OdFk::Angle:
            f->wrDouble(*static_cast<double*>(m));
            break;
        case OdFk::Point2d:
            f->wrPoint2d(*static_cast<OdGePoint2d*>(m));
            break;
        case OdFk::Point3d:
            f->wrPoint3d(*static_cast<OdGePoint3d*>(m));
            break;
        case OdFk::Vector3d:
            f->wrVector3d(*static_cast<OdGeVector3d*>(m));
            break;
        case OdFk::String:
            f->wrString(*static_cast<std::string*>(m));
            break;
        case OdFk::Id:
        case OdFk::Name: {
            // The group code decides the kind of reference: 360 to 369 own the object, 340 to 349
            // are hard pointers, and other codes, such as 330 or the 8 of a layer, are soft
            // pointers. Name fields go out as ids here, not as text.
            int c = fd.code;
            const OdDbObjectId& id = *static_cast<OdDbObjectId*>(m);
            if (c >= 360 && c <= 369)
                f->wrHardOwnershipId(id);
            else if (c >= 340 && c <= 349)
                f->wrHardPointerId(id);
            else
                f->wrSoftPointerId(id);
            break;
        }
        case OdFk::Hook:
            break;
        }
    }
}

void odDbReadFieldsDwg(OdDbObject* obj, const OdDbFieldTable& t, OdDbDwgFiler* f)
{
    for (const OdDbField& fd : t.fields) {
        // Stops at the first filer error, so the remaining members keep their values.
        if (f->filerStatus() != eOk) return;
        if (fd.kind == OdFk::Hook) {
            if (fd.hookDwgIn) fd.hookDwgIn(obj, f);
            continue;
        }
        if (fd.flags & kFfListOnly) continue;
        void* m = fd.member(obj);
        // The common kinds are read here; the switch deals with those readPlainValue does not
        // take. Angles are stored in radians, with no conversion on either side.
        if (oddbfld::readPlainValue(m, fd.kind, f)) continue;
        switch (fd.kind) {
        case OdFk::Angle:
            *static_cast<double*>(m) = f->rdDouble();
            break;
        case OdFk::Id:
        case OdFk::Name:
            *static_cast<OdDbObjectId*>(m) = f->rdSoftPointerId();
            break;
        default:
            break;
        }
    }
    (void)kRadToDeg;
}

OdResult OdDbDxfFiler::readLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& levels)
{
    return oddbfld::readLevels(obj, levels, this);
}

OdResult odDbReadLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& L, OdDbDxfFiler* f)
{
    return f->readLevels(obj, L);
}

bool odDbSkipEntitiesFollow(OdDbObject*, OdDbDxfFiler* f, int code)
{
    if (code != 66) return false;
    // The value is read and dropped so that the filer moves past it. Returning true tells the
    // caller that the group is taken.
    f->rdInt16();
    return true;
}

// The layout is the count, the ids and then the SEQEND id: three sub-entities give the number 3
// followed by four ids. odDbReadSubEntitiesDwg relies on this order.
void odDbWriteSubEntitiesDwg(OdDbDwgFiler* f, const OdDbObjectIdArray& subs, const OdDbObjectId& seqend)
{
    f->wrInt32(static_cast<int32_t>(subs.size()));
    for (const OdDbObjectId& id : subs) f->wrHardOwnershipId(id);
    f->wrHardOwnershipId(seqend);
}

void odDbReadSubEntitiesDwg(OdDbDwgFiler* f, OdDbObjectIdArray& subs, OdDbObjectId& seqend, int32_t maxCount)
{
    int32_t n = f->rdInt32();
    // The count is checked before any id is read, so a damaged value cannot start a huge loop. In
    // that case subs and seqend stay as they were.
    if (n < 0 || n > maxCount) {
        f->setFilerStatus(eFilerError);
        return;
    }
    OdDbObjectIdArray ids;
    for (int32_t i = 0; i < n && f->filerStatus() == eOk; ++i) ids.push_back(f->rdHardOwnershipId());
    OdDbObjectId se = f->rdHardOwnershipId();
    // The ids were read even for a copy, to keep the filer in step with what was written, but
    // there they are discarded.
    if (f->filerType() != OdDb::kCopyFiler) {
        subs = std::move(ids);
        seqend = se;
    }
}
