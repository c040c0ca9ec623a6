// One table of DXF fields per class level: group code, value kind, member, default.
// dxfOutFields/dxfInFields of every kind are driven by these tables, so the DXF files
// and the host's entity lists share one definition.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbObject.h"

enum class OdFk : uint8_t {
    Int8,     // int8_t member, written as int16 group
    Int16,    // int16_t
    Int32,    // int32_t
    Bool,     // bool, written as int16 (or 290-series bool)
    Double,   // double
    Angle,    // double in radians; degrees in a file, radians in an entity list
    Point2d,  // OdGePoint2d
    Point3d,  // OdGePoint3d
    Vector3d, // OdGeVector3d
    String,   // std::string
    Id,       // OdDbObjectId (pointer or ownership, by group code)
    Name,     // OdDbObjectId of a symbol table record, carried as its name; def[0] the table
    Int16Ex,  // int16_t written always, even when optional elsewhere
    Hook      // variable part: handled by functions
};

enum : uint8_t {
    kFfOptional = 1,   // written only when not equal to the default
    kFfFileOnly = 2,   // not in entity lists
    kFfListOnly = 4,   // only in entity lists
    kFfNoRead = 8,     // written, ignored on read (derived values)
    kFfNoDxfWrite = 16 // read from groups, written by a hook of the level
};

// The code a hook's reader is called with before the groups of an object are read, so
// that repeated groups (vertices, frozen layers ...) replace what was there.
constexpr int kOdDbReadStart = -32768;
constexpr int16_t kOdDbCodesEnd = 32767;
// A code of a plan not yet resolved.
constexpr int16_t kOdDbUnresolved = -32768;

// Tables of Name fields.
enum : int { kTblLayer = 1, kTblLinetype = 2, kTblStyle = 3, kTblDimStyle = 4, kTblBlock = 5 };

struct OdDbField {
    int16_t code;
    OdFk kind;
    uint8_t flags;
    void* (*member)(OdDbObject*);
    double def[3];
    // Hooks: out writes the whole variable part; in reads one group (and may pull more
    // from the filer), returning false when the group is not its own.
    void (*hookOut)(const OdDbObject*, OdDbDxfFiler*);
    bool (*hookIn)(OdDbObject*, OdDbDxfFiler*, int code);
    void (*hookDwgOut)(const OdDbObject*, OdDbDwgFiler*);
    void (*hookDwgIn)(OdDbObject*, OdDbDwgFiler*);
    // The group codes hookIn may take (kOdDbReadStart among them when it uses the start),
    // ended by kOdDbCodesEnd; null when it may take any.
    const int16_t* inCodes;
};

struct OdDbFieldTable;

// What a read does with each group code of a class's levels while one level is current: built
// once per levels and current level, so that a group costs one look-up.
struct OdDbLevelsPlan {
    static constexpr size_t kMaxLevels = 8;
    size_t n = 0;
    const OdDbFieldTable* tables[kMaxLevels] = {};
    uint64_t serials[kMaxLevels] = {};
    // The hooks called before the groups, in level and table order.
    std::vector<const OdDbField*> startHooks;
    // Per current level (+1, none first): per code 0 nothing, k > 0 plain[k - 1], k < 0 the
    // hooks of hookLists[-k], tried in turn; each code resolved when first met. A list is never
    // changed once made, so its elements stay where they are while more lists are added.
    std::unique_ptr<int16_t[]> at[kMaxLevels + 1];
    std::vector<const OdDbField*> plain;
    std::vector<std::vector<const OdDbField*>> hookLists;
};

struct OdDbFieldTable {
    OdDbFieldTable(const char* sub, std::vector<OdDbField> f);
    const char* subclass; // subclass marker, or null
    std::string_view subclassName;
    std::vector<OdDbField> fields;
    // Built by the first read: per group code the position of its plain field (-1 none).
    mutable std::unique_ptr<int16_t[]> plainAt;
    // Also built then: the hooks that may take a group, in table order, per group code (an
    // index into hookLists; 0 is the empty list), and those for the start and for codes
    // outside the index.
    mutable std::unique_ptr<uint16_t[]> hooksAt;
    mutable std::vector<std::vector<const OdDbField*>> hookLists;
    mutable uint16_t hooksAtStart = 0, hooksElsewhere = 0;
    // Tells this table from one made later at the same address.
    const uint64_t serial;
    // The plans of the levels this table ends.
    mutable std::vector<std::unique_ptr<OdDbLevelsPlan>> plans;
};

namespace oddbfld {
template <class T>
struct MemberClass;
template <class C, class M>
struct MemberClass<M C::*> {
    using type = C;
};
template <auto M>
void* member(OdDbObject* o)
{
    using C = typename MemberClass<decltype(M)>::type;
    return &(static_cast<C*>(o)->*M);
}
template <int... C>
inline constexpr int16_t codes[] = {static_cast<int16_t>(C)..., kOdDbCodesEnd};
} // namespace oddbfld

#define ODFLD(code, kind, mem, ...)                                                                                    \
    OdDbField { code, OdFk::kind, 0, &oddbfld::member<mem>, {__VA_ARGS__}, nullptr, nullptr, nullptr, nullptr, nullptr }
#define ODFLDF(code, kind, mem, flags, ...)                                                                            \
    OdDbField { code, OdFk::kind, flags, &oddbfld::member<mem>, {__VA_ARGS__}, nullptr, nullptr, nullptr, nullptr, nullptr }
#define ODHOOK(out, in, dout, din)                                                                                     \
    OdDbField { 0, OdFk::Hook, 0, nullptr, {0, 0, 0}, out, in, dout, din, nullptr }
// A hook whose reader takes only the group codes given.
#define ODHOOKC(out, in, dout, din, ...)                                                                               \
    OdDbField { 0, OdFk::Hook, 0, nullptr, {0, 0, 0}, out, in, dout, din, oddbfld::codes<__VA_ARGS__> }

// Writes the subclass marker and every field of the table.
void odDbWriteFields(const OdDbObject* obj, const OdDbFieldTable& t, OdDbDxfFiler* f);
// Reads the groups of one level: requires the subclass marker when the table has one
// (an entity list may omit markers), then takes groups until the next marker or
// the end of the object. Unknown groups are skipped.
OdResult odDbReadFields(OdDbObject* obj, const OdDbFieldTable& t, OdDbDxfFiler* f);
// The same tables through the binary filer: every field in table order.
void odDbWriteFieldsDwg(const OdDbObject* obj, const OdDbFieldTable& t, OdDbDwgFiler* f);
void odDbReadFieldsDwg(OdDbObject* obj, const OdDbFieldTable& t, OdDbDwgFiler* f);
// Reads one plain group into the field.
void odDbReadField(OdDbObject* obj, const OdDbField& fd, OdDbDxfFiler* f);

// Reads the groups of every level of a class in one pass: subclass markers select the
// level, a group no level knows is skipped; groups may come in any order and markers
// may be missing (entity lists).
OdResult odDbReadLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& levels, OdDbDxfFiler* f);

// Hook readers and writers shared by the complex entities (INSERT with ATTRIBs, POLYLINE with
// VERTEX): the "entities follow" flag 66, which is derived and only skipped when read, and the
// owned sub-entities with their SEQEND in binary data. A copy gets its own sub-entities from the
// deep clone, so a copy filer leaves the ids as they are.
bool odDbSkipEntitiesFollow(OdDbObject*, OdDbDxfFiler* f, int code);
void odDbWriteSubEntitiesDwg(OdDbDwgFiler* f, const OdDbObjectIdArray& subs, const OdDbObjectId& seqend);
void odDbReadSubEntitiesDwg(OdDbDwgFiler* f, OdDbObjectIdArray& subs, OdDbObjectId& seqend, int32_t maxCount);

// The filers' narrow way in: the field tables and hooks of a kind are the members of its
// OdDbFiling specialization (defined where the kind is), the only code outside the kind that
// sees its fields.
template <class T>
struct OdDbFiling;

// Table-driven classes: the tables of every level below OdDbObject, base first.
#define ODDB_TABLE_MEMBERS()                                                                                           \
    template <class>                                                                                                   \
    friend struct OdDbFiling;                                                                                          \
                                                                                                                       \
public:                                                                                                                \
    OdResult dxfInFields(OdDbDxfFiler* f) override;                                                                    \
    void dxfOutFields(OdDbDxfFiler* f) const override;                                                                 \
    OdResult dwgInFields(OdDbDwgFiler* f) override;                                                                    \
    void dwgOutFields(OdDbDwgFiler* f) const override;                                                                 \
    static const std::vector<const OdDbFieldTable*>& levels()
