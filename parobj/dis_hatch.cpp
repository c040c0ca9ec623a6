/*
 * Fills a deferred boundary through the hatch service and moves the result into a finished block.
 * The scale, the angle and the pattern are checked before the service runs, and the pattern's
 * answer is shared through the cache when there is one. Whether a hatch came out is judged by
 * comparing the last entity of the drawing before and after the call.
 */
#include "parobj/dis_hatch.h"

#include <cmath>

#include "common/geom.h"
#include "db/OdDb.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbHatch.h"
#include "db/OdDbSymbolTable.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/hatch_service.h"

namespace {

// A pattern the host can fill with: SOLID, a predefined one, or one of a .pat file found.
bool knownPattern(const std::string& pattern)
{
    if (pattern.empty()) return false;
    if (hasPatternFile(pattern)) return true;
    OdSmartPtr<OdDbHatch> probe = OdDbHatch::createObject();
    return probe->setPattern(OdDbHatch::kPreDefined, pattern) == eOk &&
           (probe->isSolidFill() || probe->evaluateHatch() == eOk);
}

// Moves an entity of model space into a block: a copy goes into the block, the entity is erased.
bool moveIntoBlock(const ads_name entity, const std::string& blockName)
{
    // Until the id is found and the entity opened, a failure leaves the entity where it is; from
    // then on it is erased whether or not the block takes the copy.
    OdDbDatabase* db = gcdbHostApplicationServices()->workingDatabase();
    OdDbObjectId id;
    if (!db || gcdbGetObjectId(id, entity) != eOk) return false;
    OdDbEntityPtr copy;
    {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        if (!e.object()) return false;
        copy = OdDbEntity::cast(e->clone().get());
    }
    OdDbObjectPointer<OdDbBlockTableRecord> block(db->getBlockId(blockName), OdDb::kForWrite);
    OdDbObjectId made;
    if (!copy || !block.object() || block->appendOdDbEntity(made, copy.get()) != eOk) {
        gcdbEntDel(entity);
        return false;
    }
    copy->close();
    gcdbEntDel(entity);
    return true;
}

} // namespace

int buildDisHatch(const DisDeferredHatch& hatch, const std::string& blockName, DisGenerationCache* cache)
{
    if (hatch.boundary.size() < 3) return 0;
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(hatch.scale > 0.0) || !std::isfinite(hatch.scale) || !std::isfinite(hatch.angle)) {
        gcutPrintf("\nScala o angolo del tratteggio %s non validi: tratteggio non creato", hatch.pattern.c_str());
        return 0;
    }
    int fillable = cache ? cache->pattern(hatch.pattern) : -1;
    if (fillable < 0) {
        fillable = knownPattern(hatch.pattern) ? 1 : 0;
        if (cache) cache->keepPattern(hatch.pattern, fillable == 1);
    }
    if (fillable == 0) {
        gcutPrintf("\nModello di tratteggio %s non trovato", hatch.pattern.c_str());
        return 0;
    }
    VertexNode* ring = nullptr;
    for (const auto& p : hatch.boundary) appendVertex(&ring, p, 0, nullptr, 0);
    PolygonNode* rings = newPolygonNode(ring);
    ads_name before{0, 0}, last{0, 0};
    const bool hadLast = gcdbEntLast(before) == RTNORM;
    // The angle is held in radians and the service is given degrees: pi/2 is passed as 90.
    generatePatternHatch(rings, hatch.layer, hatch.angle * 180.0 / gPi, hatch.scale, 0.0, hatch.pattern, kHatchFree3d,
                         0.0);
    freePolygonList(rings);
    // An unchanged last entity means the service added nothing. Without this test an older,
    // unrelated entity would be moved into the block and erased.
    if (gcdbEntLast(last) != RTNORM || (hadLast && last[0] == before[0] && last[1] == before[1])) return 0;
    return moveIntoBlock(last, blockName) ? 1 : -1;
}
