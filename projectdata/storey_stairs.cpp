/*
 * Reads, changes and copies the storey levels of stairs. A stair's level comes from the layers of
 * the parts inside its block, so changing it means putting those parts on other layers, while the
 * levels noted in the xdata are shifted by a separate call. Inserts of one block share its parts;
 * giving a stair its own block first keeps a change of layers from reaching the other inserts.
 */
#include "projectdata/storey_stairs.h"

#include <array>
#include <string>

#include "common/storey_layer.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbSymbolTable.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/setup_access.h"
#include "projectdata/storey_cmds.h"
#include "projectdata/storeys.h"
#include "projectdata/wallutil.h"

namespace {

constexpr int kSetupSETSCA_LAYERBASE = 149;

std::string layerName(const OdDbObjectId& layerId)
{
    OdDbObjectPointer<OdDbLayerTableRecord> l(layerId, OdDb::kForRead);
    return l.object() ? l->getName() : std::string();
}

OdDbObjectId blockOf(const OdDbObjectId& insertId)
{
    OdDbObjectPointer<OdDbBlockReference> ref(insertId, OdDb::kForRead);
    return ref.object() ? ref->blockTableRecord() : OdDbObjectId();
}

} // namespace

bool isStairEntity(const OdDbObjectId& id)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    if (!e.object()) return false;
    // Only the presence of the xdata counts; neither its contents nor the entity type is looked
    // at.
    resbuf* x = e->xData(kStairApp);
    const bool stair = x != nullptr;
    odutRelRb(x);
    return stair;
}

// `level` is the result in mode 0 but an input in modes 1 and 2, where it must hold the stair's
// present level.
bool getOrSetStairFloorLevel(const OdDbObjectId& id, double& level, int mode, double newLevel)
{
    if (!isStairEntity(id)) return false;
    OdDbDatabase* db = storeyWorkingDatabase();
    if (!db) return false;
    AAR_LAYERC defs;
    if (mode != 0) readSupportLayerDefs(defs);
    const bool qp = storeyLayerQp();
    if (mode == 0) level = 0.0;
    OdDbObjectPointer<OdDbBlockTableRecord> block(blockOf(id), OdDb::kForRead);
    // A stair whose block cannot be opened still answers true, with level 0 in mode 0.
    if (!block.object()) return true;
    const OdDbObjectIdArray parts = block->entityIds();
    block.close();
    std::string base;
    getSetupString(kSetupSETSCA_LAYERBASE, base);
    for (const OdDbObjectId& pid : parts) {
        OdDbObjectPointer<OdDbEntity> part(pid, mode == 1 ? OdDb::kForWrite : OdDb::kForRead);
        if (!part.object()) continue;
        double e = 0.0;
        if (!parseStoreyLayerName(layerName(part->layerId()), e, nullptr, qp)) continue;
        if (mode == 0) {
            level = e;
            break;
        }
        // Starts again from the base name, so that no part builds on the name made for the one
        // before.
        std::string target = base;
        if (mode == 2) {
            LayerSpec spec; // checked only: nothing is made
            if (!ensureLayerExists(target, defs, true, newLevel - level + e, false, &spec)) return false;
            continue;
        }
        // Each part keeps its offset from the stair: with level 300, newLevel 600 and a part at
        // 310 the target is 600 - 300 + 310 = 610. When the layer cannot be had, the part stays
        // where it is and the loop goes on.
        if (ensureLayerExists(target, defs, true, newLevel - level + e, false, nullptr))
            part->setLayer(db->getLayerId(target));
    }
    return true;
}

OdDbObjectId duplicateStairInsert(const OdDbObjectId& id)
{
    ads_name insert;
    gcdbGetAdsName(insert, id);
    // Asking for this application's xdata puts it in the list, so the copy is a stair too.
    resbuf* apps = odutBuildList(RTSTR, kStairApp, RTNONE);
    resbuf* list = gcdbEntGetX(insert, apps);
    odutRelRb(apps);
    if (!list) return OdDbObjectId();
    // The block is built by a sequence of calls: header, parts, ENDBLK. The name "*U" lets the
    // host choose a free anonymous name.
    resbuf* header =
        odutBuildList(RTDXF0, "BLOCK", 8, "0", 70, 65, 2, "*U", 10, std::array<double, 3>{0, 0, 0}.data(), RTNONE);
    bool ok = gcdbEntMake(header) == RTNORM;
    odutRelRb(header);
    OdDbObjectPointer<OdDbBlockTableRecord> block(blockOf(id), OdDb::kForRead);
    OdDbObjectIdArray parts;
    if (block.object()) parts = block->entityIds();
    block.close();
    for (const OdDbObjectId& pid : parts) {
        if (!ok) break;
        ads_name part;
        gcdbGetAdsName(part, pid);
        resbuf* pl = gcdbEntGet(part);
        if (pl) gcdbEntMake(pl);
        odutRelRb(pl);
    }
    std::string name;
    if (ok) {
        resbuf* end = odutBuildList(RTDXF0, "ENDBLK", RTNONE);
        // The chosen name exists only once ENDBLK is accepted, and is then fetched through
        // gcedGetInput.
        ok = gcdbEntMake(end) == RTNORM && gcedGetInput(name) == RTNORM && !name.empty();
        odutRelRb(end);
    } else {
        gcdbEntMake(nullptr);
    }
    OdDbObjectId copy;
    if (ok) {
        // Group 2 of an INSERT is its block name; replacing it ties the copy to the new block.
        for (resbuf* rb = list; rb; rb = rb->rbnext)
            if (rb->restype == 2) odutSetRbString(rb, name.c_str());
        ads_name made;
        if (gcdbEntMakeX(list, made) == RTNORM) gcdbGetObjectId(copy, made);
    }
    odutRelRb(list);
    return copy;
}

void shiftStairLevels(const OdDbObjectId& id, double dz)
{
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForWrite);
    if (!e.object()) return;
    resbuf* x = e->xData(kStairApp);
    if (!x) return;
    int item = 0;
    // The first element is the application name, so item 1 is the one after it.
    for (resbuf* rb = x->rbnext; rb; rb = rb->rbnext) {
        ++item;
        // The type test keeps the addition from overwriting a text or integer stored in the same
        // union.
        if ((item == 14 || item == 15) && (rb->restype == 1040 || rb->restype == 1041 || rb->restype == 1042))
            rb->resval.rreal += dz;
    }
    // The list is a copy, so the shifted values reach the entity only through setXData.
    e->setXData(x);
    odutRelRb(x);
}

bool floorLevelOfEntity(const OdDbObjectId& id, double& level, bool stairs)
{
    level = 0.0;
    // True for any stair, even one with no part on a storey layer; the level is then 0.
    if (stairs && isStairEntity(id)) return getOrSetStairFloorLevel(id, level, 0, 0.0);
    ads_name name;
    gcdbGetAdsName(name, id);
    return getEntityFloorLevel(name, level, nullptr, false) != 0;
}
