/*
 * Reads and changes layers of the working drawing by name. The single-layer functions go through
 * openLayer, which finds the id in the layer table and opens the record in the mode asked for.
 * Each has its own answer for a layer that does not open.
 */
#include "common/layerutil.h"

#include "common/hostutil.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"

bool openLayer(std::string_view layer, OdDb::OpenMode mode, OdDbObjectPointer<OdDbLayerTableRecord>& rec)
{
    OdDbDatabase* db = getWorkingDatabase();
    if (!db || layer.empty()) return false;
    OdDbObjectId id;
    {
        OdDbObjectPointer<OdDbLayerTable> table(db->getLayerTableId(), OdDb::kForRead);
        if (table.openStatus() != eOk) return false;
        // The block closes the table before the record is opened.
        if (table->getAt(std::string(layer), id) != eOk) return false;
    }
    return rec.open(id, mode) == eOk;
}

void formatRealTrimmed(double value, std::string& out) { out = formatRealTrimmed(value); }

bool isLayerVisible(std::string_view layer)
{
    OdDbObjectPointer<OdDbLayerTableRecord> rec;
    // A layer that cannot be opened counts as visible.
    if (!openLayer(layer, OdDb::kForRead, rec)) return true;
    return !(rec->isFrozen() || rec->isOff());
}

void setLayerVisibility(std::string_view layer, bool show, int mode)
{
    OdDbObjectPointer<OdDbLayerTableRecord> rec;
    if (!openLayer(layer, OdDb::kForWrite, rec)) return;
    // Mode 2 passes both tests; a mode outside 0 to 2 changes nothing.
    if (mode == 0 || mode == 2) rec->setIsOff(!show);
    if (mode == 1 || mode == 2) rec->setIsFrozen(!show);
}

int setLayerColorIndex(std::string_view layer, int colorIndex)
{
    OdDbObjectPointer<OdDbLayerTableRecord> rec;
    if (!openLayer(layer, OdDb::kForWrite, rec)) return 7;
    const int old = rec->colorIndex();
    const bool off = rec->isOff();
    // The same index again would show no change: take the next one.
    rec->setColorIndex(static_cast<int16_t>(old == colorIndex ? colorIndex + 1 : colorIndex));
    // Puts back the on or off state read before the colour change, so recolouring does not alter
    // visibility.
    rec->setIsOff(off);
    return old;
}

void getLayerNames(std::vector<std::string>& names)
{
    // Emptied first, so without a drawing or table the caller gets an empty list.
    names.clear();
    OdDbDatabase* db = getWorkingDatabase();
    if (!db) return;
    OdDbObjectPointer<OdDbLayerTable> table(db->getLayerTableId(), OdDb::kForRead);
    if (table.openStatus() != eOk) return;
    for (const OdDbObjectId& id : table->recordIds()) {
        OdDbObjectPointer<OdDbLayerTableRecord> rec(id, OdDb::kForRead);
        if (rec.openStatus() != eOk) continue; // erased records do not open
        names.push_back(rec->getName());
    }
}
