/*
 * Finds, writes and erases the heads, rows and totals of room tables, which are block inserts
 * recognised by the xdata of their application. Each is generated the same way: tableContext
 * prepares the engine, insertParObj runs the definition, and writeGeneratedInsert writes the
 * insert with the identifying xdata that the searches read back. Heads and rows are looked up in
 * room.tables when an index is attached, otherwise by scanning the drawing, so the functions that
 * write or erase them also update that index. Type and table names are compared without regard to
 * case.
 */
#include "rooms/room_tables.h"

#include <algorithm>
#include <cmath>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_regen.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "rooms/room_calc.h"

namespace {

// A label holds 25 values, variables 60 to 84; a total row receives the first 15, variables 60 to
// 74.
constexpr int kFirstValue = 60, kValues = 25, kSummed = 15;

// Calls fn(entity, list with the application's xdata, the 1001 item) for every INSERT of the
// application until fn answers true.
template <class Fn>
bool findInsertWithApp(const char* app, Fn&& fn)
{
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, app, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return false;
    bool found = false;
    forEachSetMember(ss, [&](const ads_name e) {
        // The walk over the set goes on after a match, so this flag turns the remaining members
        // into no-ops. A callback that returns false throughout therefore visits every insert.
        if (found) return;
        OdRbList list(getEntityXdata(e, app));
        const resbuf* a = findXdataApp(list.get(), app);
        if (a && fn(e, list.get(), a)) found = true;
    });
    gcedSSFree(ss);
    return found;
}

// Gives an empty string for a null item or one of another type, so callers can build a std::string
// from the result or compare it without a check of their own.
const char* textOf(const resbuf* r) { return r && r->restype == 1000 && r->resval.rstring ? r->resval.rstring : ""; }

// Makes the keys of the index and of the sums, so that spellings differing in case share one
// entry.
std::string fold(const std::string& s) { return foldCaseUtf8(s); }

// A head's identity and placement from its entity list with xdata.
struct HeadData {
    std::string labelType, tableName;
    RoomTableIndex::Head head;
};
// Expects label type, table name and number after the 1001 item, the layout insertRoomTableHead
// writes. Fewer than two items fail; a missing number reads as 0, and a missing point or rotation
// leaves the default in out.
bool readHead(const ads_name e, const resbuf* list, const resbuf* app, HeadData& out)
{
    const resbuf* type = app->rbnext;
    const resbuf* name = type ? type->rbnext : nullptr;
    if (!type || !name) return false;
    out.labelType = mapOldLabelAttributeTag(textOf(type));
    out.tableName = textOf(name);
    const resbuf* number = name->rbnext;
    out.head.number = number && number->restype == 1070 ? number->resval.rint : 0;
    out.head.entity = EntityName(e[0], e[1]);
    if (const resbuf* p = findResbufByCode(const_cast<resbuf*>(list), 10))
        out.head.point = OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]);
    if (const resbuf* a = findResbufByCode(const_cast<resbuf*>(list), 50)) out.head.rotation = a->resval.rreal;
    return true;
}

// Leaves room.floorLevel alone, and tableContext takes the height from there rather than from the
// z of the head's point.
void takeHead(CCALCVANI& room, const RoomTableIndex::Head& h)
{
    room.tableNumber = h.number;
    room.tablePoint = h.point;
    room.tableRotation = h.rotation;
}

bool ensureTableLayer(std::string& layer, double level)
{
    layer = kTableLayer;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    return ensureLayerExists(layer, defs, false, level, false, nullptr);
}

// An engine context for one of the table's definitions at the table's point, with the room's
// variables.
std::unique_ptr<ParObjContext> tableContext(CCALCVANI& room, const std::string& definition, bool askParameters)
{
    // Each caller hands the context to freeParObjContext when it has finished with it.
    std::unique_ptr<ParObjContext> c = createParObjContext(definition);
    c->baseElevation = room.floorLevel;
    // The flag runs opposite to the argument: 0 asks for the parameters, 1 does not.
    c->askParametersAtPlacement = askParameters ? 0 : 1;
    c->mode = 4;
    fillSystemVariables(*c);
    room.fillLabelVariables(*c);
    // No point is prompted for by default; insertRoomTableHead puts its own prompt in afterwards.
    c->pointPrompt.clear();
    c->insertionPoint[0] = room.tablePoint.x;
    c->insertionPoint[1] = room.tablePoint.y;
    c->insertionPoint[2] = room.floorLevel;
    c->rotation = room.tableRotation;
    return c;
}

// Must be called straight after a successful write, before anything else is added to the drawing,
// or it names another entity. Stays (0, 0) when the drawing has none.
EntityName lastEntity()
{
    ads_name last{0, 0};
    gcdbEntLast(last);
    return EntityName(last[0], last[1]);
}

} // namespace

// ---- the index --------------------------------------------------------------------------------

void RoomTableIndex::load()
{
    // Cleared first, so that loading again does not list the same entities twice.
    heads_.clear();
    rows_.clear();
    findInsertWithApp(kAppRoomTable, [&](const ads_name e, const resbuf* list, const resbuf* app) {
        HeadData d;
        if (readHead(e, list, app, d)) addHead(d.labelType, d.tableName, d.head);
        return false;
    });
    findInsertWithApp(kAppRoomTableRow, [&](const ads_name e, const resbuf*, const resbuf* app) {
        const resbuf* table = app->rbnext;
        const resbuf* n = table ? table->rbnext : nullptr;
        // A row without an integer number after its table name is left out, since it could not be
        // looked up by number.
        if (table && n && n->restype == 1070) addRow(textOf(table), n->resval.rint, EntityName(e[0], e[1]));
        return false;
    });
}

// Among several heads of the same type and name the first one added wins. A key whose list
// removeHead has emptied counts as not found. The pointer leads into the index's own list, so use
// it before heads are added or removed.
const RoomTableIndex::Head* RoomTableIndex::findHead(const std::string& labelType, const std::string& tableName) const
{
    auto it = heads_.find(Key(fold(labelType), fold(tableName)));
    return it == heads_.end() || it->second.empty() ? nullptr : &it->second.front();
}

void RoomTableIndex::addHead(const std::string& labelType, const std::string& tableName, const Head& head)
{
    heads_[Key(fold(labelType), fold(tableName))].push_back(head);
}

// Only the entity is known here, not its key, so all the lists are searched.
void RoomTableIndex::removeHead(const EntityName& entity)
{
    for (auto& [key, list] : heads_)
        std::erase_if(list, [&](const Head& h) { return h.entity == entity; });
}

// Takes the row out of the index as it hands it over, so calling again yields the next one. With
// rows A and B under number 3 and A in skip, the first call gives B and the second fails; A stays
// listed.
bool RoomTableIndex::takeRow(const std::string& tableName, int number, const std::vector<EntityName>& skip,
                             EntityName& row)
{
    auto it = rows_.find({fold(tableName), number});
    if (it == rows_.end()) return false;
    for (auto r = it->second.begin(); r != it->second.end(); ++r) {
        if (std::find(skip.begin(), skip.end(), *r) != skip.end()) continue;
        row = *r;
        it->second.erase(r);
        return true;
    }
    return false;
}

void RoomTableIndex::removeRow(const std::string& tableName, int number, const EntityName& row)
{
    auto it = rows_.find({fold(tableName), number});
    if (it != rows_.end()) std::erase(it->second, row);
}

void RoomTableIndex::addRow(const std::string& tableName, int number, const EntityName& row)
{
    rows_[{fold(tableName), number}].push_back(row);
}

// ---- heads and rows ---------------------------------------------------------------------------

bool findRoomTable(CCALCVANI& room)
{
    // With an index attached its answer is final and the drawing is not scanned. When no head
    // matches, the room keeps its previous number, point and rotation.
    if (room.tables) {
        const RoomTableIndex::Head* h = room.tables->findHead(room.labelType, room.tableName);
        if (h) takeHead(room, *h);
        return h != nullptr;
    }
    return findInsertWithApp(kAppRoomTable, [&](const ads_name e, const resbuf* list, const resbuf* app) {
        HeadData d;
        if (!readHead(e, list, app, d) || !equalsNoCase(d.labelType, room.labelType) ||
            !equalsNoCase(d.tableName, room.tableName))
            return false;
        takeHead(room, d.head);
        return true;
    });
}

// Tries the known row, then the index, then a scan, and returns 1 with the name in row once one is
// erased. A negative number means the room's own number. An explicit number passes over rows
// inserted during this run: when 3 becomes 4 and then 4 becomes 5, the new row 4 is in
// insertedRows, so the search for 4 reaches the old one.
int findAndEraseTableRow(CCALCVANI& room, ads_name row, const std::string* tableName, int number)
{
    const std::string name = tableName ? *tableName : room.tableName;
    const bool explicitNumber = number >= 0;
    const int wanted = explicitNumber ? number : room.roomNumber;
    // Static, so that skip can refer to either list without copying it.
    static const std::vector<EntityName> none;
    const std::vector<EntityName>& skip = explicitNumber ? room.insertedRows : none;
    auto erase = [&](const ads_name e) {
        // The block name is read before the erase and recorded only after it succeeds, so a block
        // whose insert remains is not listed as replaced.
        const std::string block = insertBlockName(e);
        if (gcdbEntDel(e) != RTNORM) return false;
        if (!block.empty()) room.replacedBlocks.push_back(block);
        row[0] = e[0];
        row[1] = e[1];
        return true;
    };
    // A known row is used once: it is cleared and taken out of both lists before the erase, and a
    // failure returns 0 without trying the searches below.
    if (room.knownRow != EntityName(0, 0)) {
        const ads_name e{room.knownRow.first, room.knownRow.second};
        room.knownRow = EntityName(0, 0);
        std::erase(room.insertedRows, EntityName(e[0], e[1]));
        if (room.tables) room.tables->removeRow(name, wanted, EntityName(e[0], e[1]));
        return erase(e) ? 1 : 0;
    }
    if (room.tables) {
        EntityName found;
        // A row that cannot be erased has already left the index, so the loop moves on to the next
        // and ends when none remain.
        while (room.tables->takeRow(name, wanted, skip, found)) {
            const ads_name e{found.first, found.second};
            if (erase(e)) return 1;
        }
        return 0;
    }
    return findInsertWithApp(kAppRoomTableRow, [&](const ads_name e, const resbuf*, const resbuf* app) {
        const resbuf* table = app->rbnext;
        const resbuf* n = table ? table->rbnext : nullptr;
        if (!equalsNoCase(textOf(table), name) || !n || n->restype != 1070 || n->resval.rint != wanted) return false;
        if (std::find(skip.begin(), skip.end(), EntityName(e[0], e[1])) != skip.end()) return false;
        return erase(e);
    }) ? 1 : 0;
}

// Undoes findAndEraseTableRow: a second gcdbEntDel on an erased entity brings it back. The index
// lost the row at the erase, so it is listed again under the name and number given.
void restoreTableRow(CCALCVANI& room, const ads_name row, const std::string& tableName, int number)
{
    if (gcdbEntDel(row) != RTNORM) return; // its erasure undone
    if (room.tables) room.tables->addRow(tableName, number, EntityName(row[0], row[1]));
}

int insertRoomTableRow(CCALCVANI& room)
{
    // The application name has to be registered before xdata carrying it can be attached to an
    // entity.
    gcdbRegApp(kAppRoomTableRow);
    std::string layer;
    std::unique_ptr<ParObjContext> c = tableContext(room, room.tableRowDefinition, false);
    insertParObj(*c, nullptr, nullptr, true);
    int written = 0;
    if (!c->blockName.empty() && ensureTableLayer(layer, room.floorLevel)) {
        // Table name, then room number: load and findAndEraseTableRow rely on this order.
        resbuf* xdata = odutBuildList(1001, kAppRoomTableRow, 1000, room.tableName.c_str(), 1070, room.roomNumber,
                                      RTNONE);
        written = writeGeneratedInsert(*c, layer, xdata);
    }
    if (written) {
        const EntityName last = lastEntity();
        // Recorded so that a later search by explicit number does not take this new row for an old
        // one.
        room.insertedRows.push_back(last);
        if (room.tables) room.tables->addRow(room.tableName, room.roomNumber, last);
    } else {
        gcutPrintf("\nErrore nella generazione del record per la tabella");
    }
    freeParObjContext(c);
    return written;
}

// Writes a head and, on success, copies what the engine settled on back into the room and the
// index. On failure the room's table fields and the index stay as they were.
int insertRoomTableHead(CCALCVANI& room, bool askParameters, bool takeDefaults)
{
    std::unique_ptr<ParObjContext> c = tableContext(room, room.tableHeadDefinition, askParameters);
    c->pointPrompt = room.tablePrompt;
    c->pointJigFlag = 0;
    insertParObj(*c, nullptr, nullptr, takeDefaults);
    const ParObjVariable* number = c->variables.find(40);
    // The table number comes from variable 40, cut to an integer, so 2.9 gives 2. A missing
    // variable or a value that cuts to 0 means no head is written.
    const int tableNumber = number ? static_cast<int>(std::trunc(number->value)) : 0;
    std::string layer;
    int written = 0;
    if (tableNumber != 0 && !c->blockName.empty() && ensureTableLayer(layer, room.floorLevel)) {
        gcdbRegApp(kAppRoomTable);
        resbuf* xdata = odutBuildList(1001, kAppRoomTable, 1000, room.labelType.c_str(), 1000,
                                      room.tableName.c_str(), 1070, tableNumber, RTNONE);
        written = writeGeneratedInsert(*c, layer, xdata);
    }
    if (written) {
        room.tableNumber = tableNumber;
        // Read back from the context rather than kept from the room, since placement may have
        // changed the point and rotation.
        room.tablePoint = OdGePoint3d(c->insertionPoint[0], c->insertionPoint[1], c->insertionPoint[2]);
        room.tableRotation = c->rotation;
        if (room.tables)
            room.tables->addHead(room.labelType, room.tableName,
                                 {lastEntity(), room.tablePoint, room.tableRotation, tableNumber});
    }
    freeParObjContext(c);
    return written;
}

// ---- totals -----------------------------------------------------------------------------------

RoomTableSums sumRoomLabelsByTable(const std::string& labelType)
{
    // Adds up the values of the labels of one type, grouped by folded table name. An empty map
    // means the drawing has no labels; the entry under the empty name below makes the map
    // non-empty even if none is of this type, and rebuildRoomTableTotal depends on that
    // difference.
    RoomTableSums sums;
    ads_name ss;
    OdRbList filter(odutBuildList(RTDXF0, "INSERT", -3, 1001, kAppRoomLabel, RTNONE));
    if (gcedSSGet("X", nullptr, nullptr, filter.get(), ss) != RTNORM) return sums;
    sums.emplace(std::string(), std::vector<double>()); // the drawing has labels
    forEachSetMember(ss, [&](const ads_name e) {
        OdRbList list(getEntityXdata(e, kAppRoomLabel));
        const resbuf* app = findXdataApp(list.get(), kAppRoomLabel);
        if (!app || !app->rbnext || !equalsNoCase(mapOldLabelAttributeTag(textOf(app->rbnext)), labelType)) return;
        std::vector<double> values(kValues, 0.0);
        std::string table;
        bool named = false;
        // Items are identified by position: the first after the label type is variable 60, the
        // third is 62 and lands in values[2]. Text items are not summed but still take up a
        // position. Reading stops at a 1011 point, at the next application or after variable 84.
        int n = kFirstValue;
        for (const resbuf* r = app->rbnext->rbnext; r && r->restype != 1011 && r->restype != 1001 && n < kFirstValue + kValues;
             r = r->rbnext, ++n) {
            if (r->restype == 1000) {
                if (n == kVarTableName) {
                    table = textOf(r);
                    named = true;
                }
                continue;
            }
            values[static_cast<std::size_t>(n - kFirstValue)] =
                r->restype == 1040 ? r->resval.rreal : r->restype == 1070 ? r->resval.rint : 0.0;
        }
        // A label without a text item in the table-name position belongs to no table and adds
        // nothing.
        if (!named) return;
        std::vector<double>& sum = sums[fold(table)];
        // The entry may be new or the marker made above, and both hold an empty vector that needs
        // its size before the addition.
        if (sum.empty()) sum.assign(kValues, 0.0);
        for (int k = 0; k < kValues; ++k) sum[static_cast<std::size_t>(k)] += values[static_cast<std::size_t>(k)];
    });
    gcedSSFree(ss);
    return sums;
}

// Erases all matching totals, not just the first, and appends their names to erased, so that the
// caller can bring them back with a second gcdbEntDel.
void eraseRoomTableTotals(const std::string& labelType, const std::string& tableName, std::vector<EntityName>& erased)
{
    findInsertWithApp(kAppRoomTableTotal, [&](const ads_name e, const resbuf*, const resbuf* app) {
        const resbuf* type = app->rbnext;
        const resbuf* name = type ? type->rbnext : nullptr;
        if (equalsNoCase(mapOldLabelAttributeTag(textOf(type)), labelType) && equalsNoCase(textOf(name), tableName) &&
            gcdbEntDel(e) == RTNORM)
            erased.emplace_back(e[0], e[1]);
        return false;
    });
}

// Erases the first matching total, then generates a new one from the sums. If there are no labels
// or nothing gets written, the old total is brought back and the result is false. With
// onlyIfExisting, a table that had no total is left without one.
bool rebuildRoomTableTotal(CCALCVANI& room, bool onlyIfExisting, const RoomTableSums* given)
{
    EntityName old{0, 0};
    std::string oldBlock;
    const bool erased =
        findInsertWithApp(kAppRoomTableTotal, [&](const ads_name e, const resbuf*, const resbuf* app) {
            const resbuf* type = app->rbnext;
            const resbuf* name = type ? type->rbnext : nullptr;
            if (!equalsNoCase(mapOldLabelAttributeTag(textOf(type)), room.labelType) ||
                !equalsNoCase(textOf(name), room.tableName))
                return false;
            oldBlock = insertBlockName(e);
            if (gcdbEntDel(e) != RTNORM) return false;
            old = EntityName(e[0], e[1]);
            return true;
        });
    if (onlyIfExisting && !erased) return false;
    auto restore = [&] {
        if (!erased) return;
        const ads_name e{old.first, old.second};
        gcdbEntDel(e);
    };
    // Sums passed in spare a scan of the drawing, which helps a caller rebuilding several tables.
    // The reference avoids copying the caller's map.
    const RoomTableSums own = given ? RoomTableSums() : sumRoomLabelsByTable(room.labelType);
    const RoomTableSums& sums = given ? *given : own;
    if (sums.empty()) { // no label in the drawing
        restore();
        return false;
    }
    auto it = sums.find(fold(room.tableName));
    // A table with no labels left still gets a total row, made of zeros.
    const std::vector<double> sum = it != sums.end() && !it->second.empty() ? it->second : std::vector<double>(kValues, 0.0);

    std::unique_ptr<ParObjContext> c = tableContext(room, room.tableTotalDefinition, false);
    // Has to come after tableContext has filled the variables and before insertParObj uses them; k
    // = 0 sets variable 60 and k = 14 sets 74.
    for (int k = 0; k < kSummed; ++k)
        setVariable(kFirstValue + k, kVarReserved, 0, 'R', {}, sum[static_cast<std::size_t>(k)], {}, 0, 0, c->variables);
    insertParObj(*c, nullptr, nullptr, true);
    std::string layer;
    int written = 0;
    if (!c->blockName.empty() && ensureTableLayer(layer, room.floorLevel)) {
        gcdbRegApp(kAppRoomTableTotal);
        // Type and name are what the searches for totals match on; unlike heads and rows, a total
        // carries no number.
        resbuf* xdata = odutBuildList(1001, kAppRoomTableTotal, 1000, room.labelType.c_str(), 1000,
                                      room.tableName.c_str(), RTNONE);
        written = writeGeneratedInsert(*c, layer, xdata);
    }
    freeParObjContext(c);
    if (!written) {
        restore();
        return false;
    }
    // Listed only once the new total stands, because a restored total still uses its block.
    if (!oldBlock.empty()) room.replacedBlocks.push_back(oldBlock);
    return true;
}
