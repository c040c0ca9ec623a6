/*
 * Keeps the storey table and the drawing's layers in step. A layer belongs to a storey either
 * because the storey lists it or because its name carries the level, and the lists are asked first
 * where both could answer. On that rule rest the visibility test, the rebuilding of the on flags
 * from frozen layers, the freezing of layers from those flags, and the deletion of a storey with
 * its contents. Table lookups compare levels exactly, whereas levels read from names are mostly
 * compared within a small tolerance. Id lists are taken and their containers closed before the
 * listed objects are opened.
 */
#include "projectdata/storeys.h"

#include <cmath>
#include <set>

#include "common/geom.h"
#include "common/storey_layer.h"
#include "common/textline.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFiler.h"
#include "db/OdDbSymbolTable.h"
#include "host/gced.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"

bool storeyLayerQp()
{
    int v = 0;
    // A setting that cannot be read counts as zero, which leaves the storey-layer scheme in force.
    return getSetupShort(kSetupEDFXLAYERQP, v) && v != 0;
}

double storeyUnitFactor()
{
    double f = 0.0;
    // Without the setting one drawing unit is taken as one centimetre.
    return getSetupReal(kSetupSFTMTCM, f) ? f : 1.0;
}

// 275 cm in drawing units: a factor of 0.01 (metres) gives 2.75, a factor of 10 (millimetres)
// gives 2750.
double defaultStoreyHeight() { return storeyUnitFactor() * 275.0; }

// The match is exact, so a level that went through arithmetic may miss its row. The result points
// into the table and should not be kept while rows are added or removed.
AA_PIANO* findStoreyAtLevel(AAR_PIANI& table, double level)
{
    for (AA_PIANO& s : table)
        if (s.level == level) return &s;
    return nullptr;
}

const AA_PIANO* findStoreyAtLevel(const AAR_PIANI& table, double level)
{
    // The cast only lets both overloads share one search; nothing is written through it.
    return findStoreyAtLevel(const_cast<AAR_PIANI&>(table), level);
}

AA_PIANO& ensureStoreyAtLevel(AAR_PIANI& table, double level)
{
    if (AA_PIANO* s = findStoreyAtLevel(table, level)) return *s;
    // The new row goes to the end whatever its level; sortByLevelDescending puts the table in
    // order.
    table.push_back(AA_PIANO{level, defaultStoreyHeight(), 1, 0, {}});
    return table.back();
}

void getStoreyLayers(const AAR_PIANI& table, double level, std::vector<std::string>& layers)
{
    if (const AA_PIANO* s = findStoreyAtLevel(table, level)) layers = s->layers;
}

void setStoreyLayers(AAR_PIANI& table, double level, const std::vector<std::string>& layers)
{
    if (AA_PIANO* s = findStoreyAtLevel(table, level)) s->layers = layers;
}

// Packs two answers into `count`: its size is the number of listings found, its sign tells whether
// any owner is on. A layer listed by 0 (on), 300 (on) and 600 (off) gives count 3 and level 300,
// the last owner that is on; with all three off it gives -3 and level 600. When nobody lists the
// layer, `level` is left untouched.
bool findStoreysOwningLayer(const AAR_PIANI& table, std::string_view layer, double& level, int& count)
{
    int found = 0;
    bool anyOn = false;
    double lastLevel = 0.0, lastOnLevel = 0.0;
    for (const AA_PIANO& s : table)
        for (const std::string& name : s.layers)
            if (equalsNoCase(name, layer)) {
                ++found;
                lastLevel = s.level;
                if (s.on) {
                    anyOn = true;
                    lastOnLevel = s.level;
                }
            }
    if (found == 0) {
        count = 0;
        return false;
    }
    count = anyOn ? found : -found;
    level = anyOn ? lastOnLevel : lastLevel;
    return true;
}

// Inserts the rows one by one into a new table, highest level first. Of rows with the same level
// the first one stays and later ones are dropped with their data: 0, 300, 0, 600 becomes 600, 300,
// 0.
void sortByLevelDescending(AAR_PIANI& table)
{
    AAR_PIANI sorted;
    for (AA_PIANO& s : table) {
        bool duplicate = false;
        auto at = sorted.end();
        for (auto it = sorted.begin(); it != sorted.end(); ++it) {
            if (it->level == s.level) {
                duplicate = true;
                break;
            }
            // Only the first lower row is kept as the insertion point; without one the row goes to
            // the end.
            if (at == sorted.end() && it->level < s.level) at = it;
        }
        if (!duplicate) sorted.insert(at, std::move(s));
    }
    table = std::move(sorted);
}

std::vector<OdDbObjectId> layoutEntitiesWhere(const std::function<bool(const OdDbObjectId&)>& keep)
{
    std::vector<OdDbObjectId> ids;
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return ids;
    OdDbObjectPointer<OdDbBlockTable> blocks(db->getBlockTableId(), OdDb::kForRead);
    if (!blocks.object()) return ids;
    const std::vector<OdDbObjectId> blockIds = blocks->recordIds();
    blocks.close();
    for (const OdDbObjectId& bid : blockIds) {
        OdDbObjectPointer<OdDbBlockTableRecord> block(bid, OdDb::kForRead);
        // Only layout blocks are searched, so entities inside ordinary block definitions are not
        // returned.
        if (!block.object() || !block->isLayout()) continue;
        const OdDbObjectIdArray ents = block->entityIds();
        // Closed before `keep` runs, because the callback may open objects itself.
        block.close();
        for (const OdDbObjectId& eid : ents)
            if (!eid.isErased() && keep(eid)) ids.push_back(eid);
    }
    return ids;
}

std::vector<OdDbObjectId> entitiesOnLayers(const std::set<OdDbObjectId>& layers)
{
    // With no layers nothing can match, so the walk through all layouts is spared.
    if (layers.empty()) return {};
    return layoutEntitiesWhere([&layers](const OdDbObjectId& id) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        return e.object() && layers.count(e->layerId()) != 0;
    });
}

bool isStoreyLayerOfLevel(std::string_view layerName, double level, bool layerQp)
{
    double l = 0.0;
    // The level was read back from text, hence a tolerance instead of equality.
    return parseStoreyLayerName(layerName, l, nullptr, layerQp) && std::fabs(l - level) <= kStoreyLevelEpsilon;
}

bool layerBelongsToStorey(const AA_PIANO& storey, std::string_view layerName, bool layerQp)
{
    for (const std::string& name : storey.layers)
        if (equalsNoCase(name, layerName)) return true;
    return isStoreyLayerOfLevel(layerName, storey.level, layerQp);
}

namespace {

// Calls fn(record) for every layer of the table, opened in `mode`.
template <class Fn>
bool forEachLayer(OdDb::OpenMode mode, Fn fn)
{
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return false;
    OdDbObjectPointer<OdDbLayerTable> table(db->getLayerTableId(), OdDb::kForRead);
    if (!table.object()) return false;
    // Working from a copied id list with the table closed lets `fn` change or erase the records it
    // is given. A layer that cannot be opened is skipped without making the result false.
    const std::vector<OdDbObjectId> ids = table->recordIds();
    table.close();
    for (const OdDbObjectId& id : ids) {
        if (!id.isValid() || id.isErased()) continue;
        OdDbObjectPointer<OdDbLayerTableRecord> rec(id, mode);
        if (rec.object()) fn(id, rec.object());
    }
    return true;
}

// The level that a layer belongs to: from the lists (with the owning count), else from its
// name. False for a layer that is neither.
bool owningLevel(const AAR_PIANI& table, const std::string& name, bool layerQp, double& level, int& count)
{
    // A count still at 0 on success tells the caller that the level came from the name and not
    // from a list.
    count = 0;
    if (findStoreysOwningLayer(table, name, level, count)) return true;
    return parseStoreyLayerName(name, level, nullptr, layerQp);
}

// Erases every entity of the layouts that lies on one of `layers`.
void eraseEntitiesOnLayers(const std::set<OdDbObjectId>& layers)
{
    // The id list is complete before the first erase, so erasing does not disturb the search.
    for (const OdDbObjectId& id : entitiesOnLayers(layers)) {
        OdDbObjectPointer<OdDbEntity> ent(id, OdDb::kForWrite);
        if (ent.object()) ent->erase();
    }
}

// Notes every object an entity's data points to (its layer, linetype, text or dimension style,
// the block it inserts or draws from, ...), its owner and what it owns aside.
class ReferenceCollector : public OdDbMemDwgFiler {
public:
    explicit ReferenceCollector(std::set<OdDbObjectId>& out) : m_out(out) {}
    void setOwner(const OdDbObjectId& owner) { m_owner = owner; }
    void wrSoftPointerId(const OdDbObjectId& id) override { note(id); }
    void wrHardPointerId(const OdDbObjectId& id) override { note(id); }

private:
    void note(const OdDbObjectId& id)
    {
        // An entity can point back to the block that holds it; if that counted, a block would seem
        // used merely because it has contents.
        if (!id.isNull() && id != m_owner) m_out.insert(id);
    }
    std::set<OdDbObjectId>& m_out;
    OdDbObjectId m_owner;
};

// Layers and blocks that something still uses: what any entity of any block refers to, the
// current layer, "0".
void collectReferences(OdDbDatabase* db, std::set<OdDbObjectId>& used)
{
    used.insert(db->getCLAYER());
    used.insert(db->getLayerId("0"));
    OdDbObjectPointer<OdDbBlockTable> blocks(db->getBlockTableId(), OdDb::kForRead);
    if (!blocks.object()) return;
    const std::vector<OdDbObjectId> ids = blocks->recordIds();
    blocks.close();
    ReferenceCollector refs(used);
    for (const OdDbObjectId& bid : ids) {
        if (bid.isErased()) continue;
        OdDbObjectPointer<OdDbBlockTableRecord> block(bid, OdDb::kForRead);
        if (!block.object()) continue;
        const OdDbObjectIdArray ents = block->entityIds();
        block.close();
        for (const OdDbObjectId& eid : ents) {
            if (eid.isErased()) continue;
            OdDbObjectPointer<OdDbEntity> ent(eid, OdDb::kForRead);
            if (!ent.object()) continue;
            refs.clear();
            // The owner differs from block to block and has to be set before the entity writes its
            // fields.
            refs.setOwner(ent->ownerId());
            ent->dwgOutFields(&refs);
        }
    }
}

} // namespace

// A storey is visible as soon as one layer that speaks for it alone is not frozen. A non-zero flag
// asks the layer's own frozen state, zero asks the current floating viewport.
bool isStoreyVisible(const AAR_PIANI& table, int layerStateFlag, double level)
{
    const bool qp = storeyLayerQp();
    OdDbObjectId vpId = layerStateFlag ? OdDbObjectId() : currentFloatingViewportId();
    bool visible = false;
    bool ok = forEachLayer(OdDb::kForRead, [&](const OdDbObjectId& id, OdDbLayerTableRecord* rec) {
        // The walk cannot be stopped early, so the remaining layers are passed over once the
        // answer is known.
        if (visible) return;
        double l = 0.0;
        int count = 0;
        const std::string name = rec->getName();
        // A layer listed more than once (count 2 or -2, say) proves nothing about a single storey
        // and is ignored, even if its name carries the level.
        bool counts = findStoreysOwningLayer(table, name, l, count) ? (count == 1 || count == -1)
                                                                    : parseStoreyLayerName(name, l, nullptr, qp);
        if (!counts || std::fabs(l - level) > kStoreyLevelEpsilon) return;
        if (layerStateFlag) {
            visible = !rec->isFrozen();
            return;
        }
        OdDbObjectPointer<OdDbViewport> vp(vpId, OdDb::kForRead);
        if (vp.object()) visible = !vp->isLayerFrozenInViewport(id);
    });
    return ok && visible;
}

void thawAllStoreyLayers(const AAR_PIANI& table)
{
    const bool qp = storeyLayerQp();
    forEachLayer(OdDb::kForWrite, [&](const OdDbObjectId&, OdDbLayerTableRecord* rec) {
        double l = 0.0;
        int count = 0;
        // Shared layers are thawed too, since the count is not looked at.
        if (owningLevel(table, rec->getName(), qp, l, count)) rec->setIsFrozen(false);
    });
}

void rebuildFromLayerTable(AAR_PIANI& table)
{
    const bool qp = storeyLayerQp();
    const double height = defaultStoreyHeight();
    // Everything starts off, and one thawed layer is enough to switch a storey on again: with two
    // layers at 300, one of them frozen, the storey ends up on. A row for which no layer speaks
    // stays in the table, off.
    for (AA_PIANO& s : table) s.on = 0;
    forEachLayer(OdDb::kForRead, [&](const OdDbObjectId&, OdDbLayerTableRecord* rec) {
        double l = 0.0;
        int count = 0;
        if (!owningLevel(table, rec->getName(), qp, l, count)) return;
        // The sign of count changes as the loop sets flags, so only its size is tested here.
        if (count <= -2 || count >= 2) return;
        if (AA_PIANO* s = findStoreyAtLevel(table, l)) {
            if (!rec->isFrozen()) s->on = 1;
        } else {
            table.push_back(AA_PIANO{l, height, 1, 0, {}});
        }
    });
}

// Carries the on flags over to the layers. A layer shared by storeys 0 (on) and 300 (off) comes
// back with level 0 and count 2 and is thawed; once both are off the count is -2, which is below
// 2, and it is frozen.
void applyStoreyStatesToLayers(const AAR_PIANI& table)
{
    const bool qp = storeyLayerQp();
    forEachLayer(OdDb::kForWrite, [&](const OdDbObjectId&, OdDbLayerTableRecord* rec) {
        double l = 0.0;
        int count = 0;
        if (!owningLevel(table, rec->getName(), qp, l, count)) return;
        const AA_PIANO* s = findStoreyAtLevel(table, l);
        if (!s) return;
        if (s->on)
            rec->setIsFrozen(false);
        else if (count < 2)
            rec->setIsFrozen(true);
    });
}

// The order of steps matters: the layers are chosen while the row still exists, their entities are
// erased, the row goes, and only then are references gathered, so that erased entities hold
// nothing back. Unused anonymous blocks follow, and the layers come last because those blocks may
// have kept them in use. Without a row at exactly this level nothing happens.
void deleteStoreyAtLevel(AAR_PIANI& table, double level)
{
    AA_PIANO* storey = findStoreyAtLevel(table, level);
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!storey || !db) return;
    const bool qp = storeyLayerQp();
    std::set<OdDbObjectId> doomed;
    forEachLayer(OdDb::kForRead, [&](const OdDbObjectId& id, OdDbLayerTableRecord* rec) {
        const std::string name = rec->getName();
        for (const std::string& listed : storey->layers) {
            if (!equalsNoCase(listed, name)) continue;
            double l = 0.0;
            int count = 0;
            findStoreysOwningLayer(table, name, l, count);
            // A layer that another storey lists as well keeps its entities, as its count is then
            // at least 2 in size.
            if (count == 1 || count == -1) doomed.insert(id);
        }
        double l = 0.0;
        if (name.size() >= 4 && equalsNoCase(std::string_view(name).substr(0, 4), "EDFX") &&
            parseStoreyLayerName(name, l, nullptr, qp) && std::fabs(l - level) < kStoreyLevelEpsilon)
            doomed.insert(id);
    });
    eraseEntitiesOnLayers(doomed);
    storey->layers.clear();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->level == level) {
            table.erase(it);
            break;
        }

    std::set<OdDbObjectId> used;
    // Blocks inserted only by the entities just erased are absent from this set and can go.
    collectReferences(db, used);
    // Anonymous blocks that nothing refers to any more (inserts, dimensions, ...).
    {
        OdDbObjectPointer<OdDbBlockTable> blocks(db->getBlockTableId(), OdDb::kForRead);
        std::vector<OdDbObjectId> ids;
        if (blocks.object()) ids = blocks->recordIds();
        blocks.close();
        for (const OdDbObjectId& bid : ids) {
            if (bid.isErased() || used.count(bid)) continue;
            OdDbObjectPointer<OdDbBlockTableRecord> block(bid, OdDb::kForWrite);
            if (block.object() && block->isAnonymous()) block->erase();
        }
    }
    // The entities of erased blocks no longer hold their layers.
    used.clear();
    collectReferences(db, used);
    forEachLayer(OdDb::kForWrite, [&](const OdDbObjectId& id, OdDbLayerTableRecord* rec) {
        const std::string name = rec->getName();
        // Only layers whose name carries the level are erased; a layer that was merely listed is
        // emptied but stays in the drawing.
        if (!isStoreyLayerOfLevel(name, level, qp)) return;
        // A layer still in use, for instance by an entity inside a named block, is kept and
        // reported to the user.
        if (used.count(id)) {
            std::string msg = "Non riesco a eliminare il layer " + name + ", cancellare o modifcare l'oggetto";
            gcedAlert(msg.c_str());
            return;
        }
        rec->erase();
    });
}

double getStoreyHeightAtLevel(double level)
{
    const double fallback = defaultStoreyHeight();
    EDFX_PIANI* piani = openPianiObject(false);
    if (!piani) return fallback;
    double height = fallback;
    // Takes the first row within gTolerance, unlike the exact findStoreyAtLevel; without one the
    // default height is returned.
    for (const AA_PIANO& s : piani->storeys())
        if (std::fabs(s.level - level) < gTolerance) {
            height = s.height;
            break;
        }
    piani->close();
    return height;
}

int getStoreyMarcapianoAtLevel(double level)
{
    EDFX_PIANI* piani = openPianiObject(true);
    if (!piani) return 0;
    // Stays 0 when no row lies within the tolerance, the same answer as when the storey object
    // cannot be opened.
    int value = 0;
    for (const AA_PIANO& s : piani->storeys())
        if (std::fabs(s.level - level) < gTolerance) {
            value = s.marcapiano;
            break;
        }
    piani->close();
    return value;
}
