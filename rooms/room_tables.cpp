#include "rooms/room_tables.h"

#include <algorithm>

#include "common/entutil.h"
#include "common/rbutil.h"
#include "common/textline.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/parobj_generate.h"
#include "rooms/room_calc.h"

namespace {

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
        if (found) return;
        OdRbList list(getEntityXdata(e, app));
        const resbuf* a = findXdataApp(list.get(), app);
        if (a && fn(e, list.get(), a)) found = true;
    });
    gcedSSFree(ss);
    return found;
}

const char* textOf(const resbuf* r) { return r && r->restype == 1000 && r->resval.rstring ? r->resval.rstring : ""; }

} // namespace

bool findRoomTable(CCALCVANI& room)
{
    return findInsertWithApp(kAppRoomTable, [&](const ads_name, const resbuf* list, const resbuf* app) {
        const resbuf* type = app->rbnext;
        const resbuf* name = type ? type->rbnext : nullptr;
        if (!equalsNoCase(mapOldLabelAttributeTag(textOf(type)), room.labelType) ||
            !equalsNoCase(textOf(name), room.tableName))
            return false;
        const resbuf* number = name ? name->rbnext : nullptr;
        if (number && number->restype == 1070) room.tableNumber = number->resval.rint;
        if (const resbuf* p = findResbufByCode(const_cast<resbuf*>(list), 10))
            room.tablePoint = OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]);
        if (const resbuf* a = findResbufByCode(const_cast<resbuf*>(list), 50)) room.tableRotation = a->resval.rreal;
        return true;
    });
}

int findAndEraseTableRow(CCALCVANI& room, ads_name row, const std::string* tableName, int number)
{
    const std::string name = tableName ? *tableName : room.tableName;
    const bool explicitNumber = number >= 0;
    const int wanted = explicitNumber ? number : room.roomNumber;
    return findInsertWithApp(kAppRoomTableRow, [&](const ads_name e, const resbuf*, const resbuf* app) {
        const resbuf* table = app->rbnext;
        const resbuf* n = table ? table->rbnext : nullptr;
        if (!equalsNoCase(textOf(table), name) || !n || n->restype != 1070 || n->resval.rint != wanted) return false;
        if (explicitNumber && std::find(room.insertedRows.begin(), room.insertedRows.end(),
                                        EntityName(e[0], e[1])) != room.insertedRows.end())
            return false;
        if (gcdbEntDel(e) != RTNORM) return false;
        row[0] = e[0];
        row[1] = e[1];
        return true;
    }) ? 1 : 0;
}

int insertRoomTableRow(CCALCVANI& room)
{
    gcdbRegApp(kAppRoomTableRow);
    std::unique_ptr<ParObjContext> c = createParObjContext(room.tableRowDefinition);
    c->baseElevation = room.floorLevel;
    c->askParametersAtPlacement = 1;
    c->mode = 4;
    fillSystemVariables(*c);
    room.fillLabelVariables(*c);
    c->insertionPoint[0] = room.tablePoint.x;
    c->insertionPoint[1] = room.tablePoint.y;
    c->insertionPoint[2] = room.tablePoint.z;
    c->rotation = room.tableRotation;
    insertParObj(*c, nullptr, nullptr, true);
    int written = 0;
    if (c->blockName.empty()) {
        gcutPrintf("\nErrore nella generazione del record per la tabella");
    } else {
        resbuf* xdata = odutBuildList(1001, kAppRoomTableRow, 1000, room.tableName.c_str(), 1070, room.roomNumber,
                                      RTNONE);
        written = writeGeneratedInsert(*c, kTableLayer, xdata);
        ads_name last;
        if (written && gcdbEntLast(last) == RTNORM) room.insertedRows.emplace_back(last[0], last[1]);
        if (!written) gcutPrintf("\nErrore nella generazione del record per la tabella");
    }
    freeParObjContext(c);
    return written;
}
