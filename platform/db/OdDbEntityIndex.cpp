// The entity index: buckets by space, type and layer; a loose grid of plan boxes per space,
// one level per power of two of the box size, each box in the one cell that holds its centre.
#include "db/OdDbEntityIndex.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "db/OdDbBlocks.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDimensions.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"

namespace {
// Boxes smaller than a sixteenth of a unit share the finest level.
constexpr int kMinLevel = -4;
constexpr int kMaxLevel = 60;
constexpr double kMaxCell = 1073741824.0; // 2^30 cells from the origin each way

using StubVec = std::vector<OdDbStub*>;

OdDbEntityIndex::BoundsFn& boundsFn()
{
    static OdDbEntityIndex::BoundsFn f;
    return f;
}

bool defaultBounds(const OdDbEntity* e, OdGeExtents3d& ext)
{
    return e->getGeomExtents(ext) == eOk && ext.isValidExtents();
}

uint64_t cellKey(int64_t ix, int64_t iy)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iy);
}
int64_t cellX(uint64_t k) { return static_cast<int32_t>(static_cast<uint32_t>(k >> 32)); }
int64_t cellY(uint64_t k) { return static_cast<int32_t>(static_cast<uint32_t>(k)); }

// A place in one of the index's vectors, kept so that leaving it costs one swap.
struct Slot {
    StubVec* vec = nullptr;
    uint32_t pos = 0;
};

struct Level {
    std::unordered_map<uint64_t, StubVec> cells;
};

struct Grid {
    std::map<int, Level> levels;
    StubVec unbounded;
};
} // namespace

struct OdDbEntityIndex::Impl {
    struct Entry {
        bool dirty = false;
        uint8_t space = 0; // 0: not placed
        int level = 0;
        uint64_t cell = 0;
        bool boxed = false;
        Slot bucket, geo;
        std::vector<std::string> apps;
    };

    OdDbDatabase* db;
    std::unordered_map<OdDbStub*, Entry> entries;
    StubVec dirty;
    // Space (0 model, 1 paper) -> type name -> layer stub -> entities.
    std::unordered_map<std::string, std::unordered_map<OdDbStub*, StubVec>> buckets[2];
    Grid grids[2];
    // Space -> xdata application -> entities with its data.
    std::unordered_map<std::string, std::unordered_set<OdDbStub*>> byApp[2];
    // Entities whose box follows a block definition (inserts, dimensions), wherever they lie,
    // model space, paper space or inside another block: which block each shows, and who shows
    // each block. A changed block re-places only its users, through every level of nesting.
    struct Ref {
        OdDbStub* block = nullptr;
        OdDbStub* owner = nullptr;
    };
    std::unordered_map<OdDbStub*, Ref> refs;
    std::unordered_map<OdDbStub*, std::unordered_set<OdDbStub*>> usersOf;
    // Blocks whose entities changed since the last question.
    std::unordered_set<OdDbStub*> changedBlocks;
    // Boxes of blocks as the bounds function asked for them, forgotten with every change the
    // reverse index above sees (a changed block and every block showing it).
    struct BlockBox {
        bool has = false;
        OdGeExtents3d ext;
    };
    std::unordered_map<OdDbStub*, BlockBox> blockBoxes;
    // Nothing is filed until the first question: a drawing read or built in bulk and never
    // searched costs no entries, and the first question files every entity at once.
    bool built = false;
    bool filingAll = false;

    explicit Impl(OdDbDatabase* d) : db(d) {}

    void markDirty(OdDbStub* s)
    {
        Entry& e = entries[s];
        if (!e.dirty) {
            e.dirty = true;
            dirty.push_back(s);
        }
    }

    void put(OdDbStub* s, Slot Entry::*which, StubVec* vec)
    {
        Slot& sl = entries[s].*which;
        sl.vec = vec;
        sl.pos = static_cast<uint32_t>(vec->size());
        vec->push_back(s);
    }

    void take(OdDbStub* s, Slot Entry::*which)
    {
        Slot& sl = entries[s].*which;
        if (!sl.vec) return;
        StubVec& v = *sl.vec;
        OdDbStub* moved = v.back();
        v[sl.pos] = moved;
        if (moved != s) (entries[moved].*which).pos = sl.pos;
        v.pop_back();
        sl.vec = nullptr;
    }

    void unplace(OdDbStub* s, Entry& e)
    {
        if (!e.space) return;
        take(s, &Entry::bucket);
        Grid& g = grids[e.space - 1];
        StubVec* geo = e.geo.vec;
        take(s, &Entry::geo);
        if (e.boxed && geo && geo->empty()) {
            auto lv = g.levels.find(e.level);
            if (lv != g.levels.end()) {
                lv->second.cells.erase(e.cell);
                if (lv->second.cells.empty()) g.levels.erase(lv);
            }
        }
        for (const std::string& app : e.apps) byApp[e.space - 1][app].erase(s);
        e.apps.clear();
        e.space = 0;
        e.boxed = false;
    }

    void dropRef(OdDbStub* s)
    {
        auto r = refs.find(s);
        if (r == refs.end()) return;
        if (auto u = usersOf.find(r->second.block); u != usersOf.end()) {
            u->second.erase(s);
            if (u->second.empty()) usersOf.erase(u);
        }
        refs.erase(r);
    }

    void fileRef(OdDbStub* s, OdDbStub* block, OdDbStub* owner)
    {
        Ref& r = refs[s];
        if (r.block != block) {
            if (r.block)
                if (auto u = usersOf.find(r.block); u != usersOf.end()) {
                    u->second.erase(s);
                    if (u->second.empty()) usersOf.erase(u);
                }
            usersOf[block].insert(s);
            r.block = block;
        }
        r.owner = owner;
    }

    // The block an entity's geometry is drawn from, read without opening it.
    static OdDbStub* shownBlock(OdDbObject* obj)
    {
        if (auto* br = odrxCastPtr<OdDbBlockReference>(obj)) return br->dbBlockId().stub();
        if (auto* dim = odrxCastPtr<OdDbDimension>(obj)) return dim->dbBlockId().stub();
        return nullptr;
    }

    // What an entity outside both spaces changes: the block that holds it, or the entity it is
    // part of (an insert's attribute, a polyline's vertex).
    void ownerChanged(OdDbStub* owner)
    {
        // The first filing places every entity with what its blocks show already.
        if (filingAll || !owner || !owner->object) return;
        if (odrxCastPtr<OdDbBlockTableRecord>(owner->object))
            changedBlocks.insert(owner);
        else if (odrxCastPtr<OdDbEntity>(owner->object))
            markDirty(owner);
    }

    // Places an entity by its current state; false when it cannot be read now.
    bool place(OdDbStub* s)
    {
        OdDbObject* obj = s->object;
        auto* raw = obj ? odrxCastPtr<OdDbEntity>(obj) : nullptr;
        // A block's BLOCK and ENDBLK are owned by it but are not among its entities.
        if (!raw || odrxCastPtr<OdDbBlockBegin>(obj) || odrxCastPtr<OdDbBlockEnd>(obj)) {
            dropRef(s);
            entries.erase(s);
            return true;
        }
        OdDbObjectId owner = raw->ownerId();
        int space = owner.isNull() ? 0 : owner == db->getModelSpaceId() ? 1 : owner == db->getPaperSpaceId() ? 2 : 0;
        // An entity's erasing changes what its block shows as much as its drawing does.
        if (!space) ownerChanged(owner.stub());
        OdDbStub* shown = raw->isErased() ? nullptr : shownBlock(obj);
        if (shown)
            fileRef(s, shown, owner.stub());
        else
            dropRef(s);
        if (!space || raw->isErased()) {
            entries.erase(s);
            return true;
        }
        OdDbObjectPointer<OdDbEntity> ent(OdDbObjectId(s), OdDb::kForRead);
        if (!ent.object()) return false;
        Entry& e = entries[s];
        e.space = static_cast<uint8_t>(space);
        put(s, &Entry::bucket, &buckets[space - 1][ent->dxfTypeName()][ent->layerId().stub()]);
        if (ent->hasXData()) {
            e.apps = ent->xDataApps();
            for (const std::string& app : e.apps) byApp[space - 1][app].insert(s);
        }
        Grid& g = grids[space - 1];
        OdGeExtents3d ext;
        bool ok = boundsFn() ? boundsFn()(ent.object(), ext) : defaultBounds(ent.object(), ext);
        if (ok) {
            const OdGePoint3d &mn = ext.minPoint(), &mx = ext.maxPoint();
            double size = std::max(mx.x - mn.x, mx.y - mn.y);
            int level = kMinLevel;
            if (size > std::ldexp(1.0, kMinLevel)) {
                int exp2 = 0;
                double frac = std::frexp(size, &exp2); // size = frac * 2^exp2, frac in [0.5, 1)
                level = frac == 0.5 ? exp2 - 1 : exp2;
            }
            double cs = std::ldexp(1.0, level);
            double cx = (mn.x + mx.x) / 2 / cs, cy = (mn.y + mx.y) / 2 / cs;
            ok = level <= kMaxLevel && std::isfinite(cx) && std::isfinite(cy) && std::fabs(cx) < kMaxCell &&
                 std::fabs(cy) < kMaxCell;
            if (ok) {
                uint64_t key = cellKey(static_cast<int64_t>(std::floor(cx)), static_cast<int64_t>(std::floor(cy)));
                e.level = level;
                e.cell = key;
                e.boxed = true;
                put(s, &Entry::geo, &g.levels[level].cells[key]);
            }
        }
        if (!ok) put(s, &Entry::geo, &g.unbounded);
        return true;
    }

    // Marks for placing every insert and dimension of the spaces that shows a changed block,
    // directly or through blocks inserted in blocks; each block is walked once.
    void usersOfChangedBlocks()
    {
        StubVec todo(changedBlocks.begin(), changedBlocks.end());
        std::unordered_set<OdDbStub*> seen(changedBlocks.begin(), changedBlocks.end());
        changedBlocks.clear();
        while (!todo.empty()) {
            OdDbStub* b = todo.back();
            todo.pop_back();
            blockBoxes.erase(b);
            auto u = usersOf.find(b);
            if (u == usersOf.end()) continue;
            for (OdDbStub* user : u->second) {
                OdDbStub* owner = refs.at(user).owner;
                if (OdDbObjectId(owner) == db->getModelSpaceId() || OdDbObjectId(owner) == db->getPaperSpaceId())
                    markDirty(user);
                else if (owner && seen.insert(owner).second) {
                    if (owner->object && odrxCastPtr<OdDbBlockTableRecord>(owner->object))
                        todo.push_back(owner);
                    else
                        markDirty(user); // inside an entity of its own: placed, it tells its owner
                }
            }
        }
    }

    void refresh()
    {
        if (!built) {
            built = true;
            db->forEachObject([this](const OdDbObjectId& id) {
                OdDbStub* s = id.stub();
                if (odrxCastPtr<OdDbEntity>(s->object)) markDirty(s);
            });
            filingAll = true;
        }
        while (!dirty.empty() || !changedBlocks.empty()) {
            if (!changedBlocks.empty()) usersOfChangedBlocks();
            StubVec work;
            work.swap(dirty);
            StubVec busy;
            auto placeEach = [&](StubVec::iterator from, StubVec::iterator to) {
                for (auto w = from; w != to; ++w) {
                    OdDbStub* s = *w;
                    auto it = entries.find(s);
                    if (it == entries.end()) continue;
                    it->second.dirty = false;
                    unplace(s, it->second);
                    if (!place(s)) busy.push_back(s);
                }
            };
            // What lies in blocks (or in other entities) first: the blocks it changes are known
            // before the inserts of the same round that show them are placed, so each of those
            // is placed once.
            auto spaced = std::stable_partition(work.begin(), work.end(), [this](OdDbStub* s) {
                auto* e = s->object ? odrxCastPtr<OdDbEntity>(s->object) : nullptr;
                if (!e) return false;
                OdDbObjectId owner = e->ownerId();
                return owner != db->getModelSpaceId() && owner != db->getPaperSpaceId();
            });
            placeEach(work.begin(), spaced);
            if (!changedBlocks.empty()) usersOfChangedBlocks();
            placeEach(spaced, work.end());
            filingAll = false;
            // Entities open for write now are looked at on the next query; until then they are
            // in no answer, as an entity that cannot be opened for read is in no selection.
            if (!busy.empty()) {
                for (OdDbStub* s : busy) markDirty(s);
                if (dirty.size() == busy.size() && changedBlocks.empty()) break;
            }
        }
    }
};

OdDbEntityIndex::OdDbEntityIndex(OdDbDatabase* db) : m(std::make_unique<Impl>(db)) {}
OdDbEntityIndex::~OdDbEntityIndex() = default;

void OdDbEntityIndex::setBoundsFunction(BoundsFn f) { boundsFn() = std::move(f); }

bool OdDbEntityIndex::blockBounds(const OdDbObjectId& block, BlockBoundsFn compute, OdGeExtents3d& ext)
{
    OdDbStub* s = block.stub();
    // Changes are followed only once the index is built; before, nothing is kept.
    if (!s || !m->built) return compute(block, ext);
    auto it = m->blockBoxes.find(s);
    if (it == m->blockBoxes.end()) {
        Impl::BlockBox b;
        b.has = compute(block, b.ext);
        it = m->blockBoxes.emplace(s, b).first;
    }
    if (it->second.has) ext = it->second.ext;
    return it->second.has;
}

void OdDbEntityIndex::refresh()
{
    m_built = true;
    m->refresh();
}

void OdDbEntityIndex::touchBuilt(const OdDbObject* o)
{
    OdDbStub* s = o ? o->dbStub() : nullptr;
    if (!s || !m->built) return;
    if (odrxCastPtr<OdDbEntity>(o))
        m->markDirty(s);
    else if (odrxCastPtr<OdDbBlockTableRecord>(o))
        m->changedBlocks.insert(s);
}

namespace {
void byHandle(StubVec& v)
{
    std::sort(v.begin(), v.end(), [](const OdDbStub* a, const OdDbStub* b) { return a->handle < b->handle; });
}
std::vector<OdDbObjectId> ids(const StubVec& v)
{
    std::vector<OdDbObjectId> out;
    out.reserve(v.size());
    // An object gone without a word (a replay that bypassed the notifications) is left out.
    for (OdDbStub* s : v)
        if (s->object && !s->object->isErased()) out.emplace_back(s);
    return out;
}
} // namespace

std::vector<OdDbObjectId> OdDbEntityIndex::byTypeAndLayer(int spaces, const std::function<bool(const std::string&)>& type,
                                                          const std::function<bool(const OdDbObjectId&)>& layer)
{
    refresh();
    StubVec all;
    for (int sp = 0; sp < 2; ++sp) {
        if (!(spaces & (1 << sp))) continue;
        StubVec found;
        for (auto& [name, layers] : m->buckets[sp]) {
            if (type && !type(name)) continue;
            for (auto& [lay, v] : layers)
                if (!v.empty() && (!layer || layer(OdDbObjectId(lay)))) found.insert(found.end(), v.begin(), v.end());
        }
        byHandle(found);
        all.insert(all.end(), found.begin(), found.end());
    }
    return ids(all);
}

std::vector<OdDbObjectId> OdDbEntityIndex::withXData(int spaces, const std::function<bool(const std::string&)>& app)
{
    refresh();
    StubVec all;
    for (int sp = 0; sp < 2; ++sp) {
        if (!(spaces & (1 << sp))) continue;
        std::unordered_set<OdDbStub*> found;
        for (auto& [name, set] : m->byApp[sp])
            if (!set.empty() && app(name)) found.insert(set.begin(), set.end());
        StubVec v(found.begin(), found.end());
        byHandle(v);
        all.insert(all.end(), v.begin(), v.end());
    }
    return ids(all);
}

std::vector<OdDbObjectId> OdDbEntityIndex::nearBox(Space space, double x0, double y0, double x1, double y1)
{
    refresh();
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    double pad = 1e-9 * std::max({1.0, std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
    Grid& g = m->grids[space == kPaper ? 1 : 0];
    StubVec found(g.unbounded);
    for (auto& [level, lv] : g.levels) {
        double cs = std::ldexp(1.0, level);
        // A box lies within half a cell of the cell holding its centre.
        auto lo = [cs](double v) { return std::clamp(std::floor(v / cs - 1.5), -kMaxCell - 1, kMaxCell + 1); };
        auto hi = [cs](double v) { return std::clamp(std::floor(v / cs + 0.5), -kMaxCell - 1, kMaxCell + 1); };
        double ix0 = lo(x0), ix1 = hi(x1), iy0 = lo(y0), iy1 = hi(y1);
        double span = (ix1 - ix0 + 1) * (iy1 - iy0 + 1);
        if (span > static_cast<double>(lv.cells.size())) {
            for (auto& [key, v] : lv.cells) {
                double cx = static_cast<double>(cellX(key)), cy = static_cast<double>(cellY(key));
                if (cx >= ix0 && cx <= ix1 && cy >= iy0 && cy <= iy1) found.insert(found.end(), v.begin(), v.end());
            }
        } else {
            for (auto ix = static_cast<int64_t>(ix0); ix <= static_cast<int64_t>(ix1); ++ix)
                for (auto iy = static_cast<int64_t>(iy0); iy <= static_cast<int64_t>(iy1); ++iy) {
                    auto it = lv.cells.find(cellKey(ix, iy));
                    if (it != lv.cells.end()) found.insert(found.end(), it->second.begin(), it->second.end());
                }
        }
    }
    byHandle(found);
    return ids(found);
}

size_t OdDbEntityIndex::size()
{
    refresh();
    size_t n = 0;
    for (auto& sp : m->buckets)
        for (auto& [name, layers] : sp)
            for (auto& [lay, v] : layers) n += v.size();
    return n;
}
